/*
 * Turns a result code into a readable English sentence. It scans a fixed table of code and text
 * pairs, and a code missing from the table gets a generic sentence chosen by its sign. The
 * sentences are returned as stored and do not pass through the translator.
 */
#include "platform/result/result_code.h"

namespace result {

namespace {

struct CodeText {
    ResultCode code;
    const char* text;
};

// The scan stops at the first matching entry, so the order of the table does not change any
// result.
constexpr CodeText kTexts[] = {
    {Ok, "The operation completed successfully"},
    {False, "The operation completed, with nothing to do"},
    {Fail, "Unspecified error"},
    {NotImplemented, "Not implemented"},
    {NoInterface, "No such interface supported"},
    {Pointer, "Invalid pointer"},
    {Abort, "Operation aborted"},
    {Unexpected, "Catastrophic failure"},
    {OutOfMemory, "Not enough memory is available to complete this operation"},
    {InvalidArgument, "The parameter is incorrect"},
    {FileNotFound, "The system cannot find the file specified"},
    {PathNotFound, "The system cannot find the path specified"},
    {AccessDenied, "Access is denied"},
    {DiskFull, "There is not enough space on the disk"},
    {InvalidFileFormat, "The file format is invalid"},
    {UnknownFileType, "The media type of this file is not recognized"},
    {UnsupportedStream, "Cannot play back the file: the format is not supported"},
    {NoDecoder, "Cannot play back the file: no decoder is available for this stream"},
    {NotConnected, "The operation cannot be performed because the pins are not connected"},
    {WrongState, "The operation could not be performed because the filter is in the wrong state"},
    {Timeout, "This operation timed out"},
    {NoAudioHardware, "Cannot play back the audio stream: no audio hardware is available"},
    {NotFound, "An object or name was not found"},
};

} // namespace

std::string Text(ResultCode code) {
    for (const CodeText& entry : kTexts) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    // A code of 2, which is not in the table, gives "Success", while any negative code missing
    // from the table gives "Unknown error".
    return Failed(code) ? "Unknown error" : "Success";
}

} // namespace result
