/*
 * Translates libmpv error codes into the platform's result codes. Every non-negative value counts
 * as success, and each negative code is mapped through a fixed table to a result code. Codes not
 * in the table become Fail.
 */
#include "platform/player/mpv_errors.h"

#include <mpv/client.h>

namespace player {

ResultCode ResultFromMpvError(int mpvError) {
    if (mpvError >= 0) {
        return result::Ok;
    }
    // Several option and property format errors share one result, so callers see InvalidArgument
    // without the detail.
    switch (mpvError) {
    case MPV_ERROR_NOMEM:
        return result::OutOfMemory;
    case MPV_ERROR_INVALID_PARAMETER:
    case MPV_ERROR_OPTION_FORMAT:
    case MPV_ERROR_OPTION_ERROR:
    case MPV_ERROR_PROPERTY_FORMAT:
        return result::InvalidArgument;
    case MPV_ERROR_PROPERTY_UNAVAILABLE:
        return result::WrongState;
    case MPV_ERROR_UNKNOWN_FORMAT:
        return result::UnknownFileType;
    case MPV_ERROR_NOTHING_TO_PLAY:
        return result::UnsupportedStream;
    case MPV_ERROR_LOADING_FAILED:
        return result::InvalidFileFormat;
    case MPV_ERROR_AO_INIT_FAILED:
        return result::NoAudioHardware;
    case MPV_ERROR_UNSUPPORTED:
    case MPV_ERROR_NOT_IMPLEMENTED:
        return result::NotImplemented;
    default:
        return result::Fail;
    }
}

} // namespace player
