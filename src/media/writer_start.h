#pragma once

// How both writers begin: the output file was created, the encoder accepts the sound format, and
// the intermediate opens with chunk counts that cover all of it.

#include "media/avi_reader.h"
#include "media/output_file.h"

// openEncoder opens the writer's encoder stream and says whether it could.
template <class OpenEncoder>
bool StartFromIntermediate(CAviFile* aviFile, const OutputFile& output, OpenEncoder&& openEncoder) {
    if (aviFile == nullptr || output.Handle() < 0) {
        return false;
    }
    if (!openEncoder() || !aviFile->Open()) {
        return false;
    }
    // Counts that miss the later RIFF forms of a long file would leave their sound and pictures
    // out: refuse rather than write a shortened file as if it were complete.
    return aviFile->CountsCoverEveryForm;
}
