#pragma once

// How both writers begin: the output file was created, the sound's MP3 chunks can be had (coded
// in advance, or by an encoder that accepts the sound format), and the intermediate opens with
// chunk counts that cover all of it.

#include "media/avi_reader.h"
#include "media/mp3_chunk_encoder.h"
#include "media/mp3_chunk_spool.h"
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

// Starts a writer whose MP3 chunks come from preEncoded (coded while the render ran) when it
// stands for the intermediate's sound chunk by chunk, and from its own encoder otherwise; the
// encoder is opened only when it is needed, so sound coded in advance needs no encoder module.
// Returns where the chunks come from, or null when the writer cannot start.
template <class OpenEncoder>
Mp3ChunkSource* StartWithSound(CAviFile* aviFile, const OutputFile& output,
                               Mp3ChunkSpool* preEncoded, Mp3ChunkEncoder& encoder,
                               OpenEncoder&& openEncoder) {
    if (!StartFromIntermediate(aviFile, output,
                               [&] { return preEncoded != nullptr || openEncoder(); })) {
        return nullptr;
    }
    if (preEncoded == nullptr) {
        return &encoder;
    }
    if (preEncoded->Covers(*aviFile)) {
        return preEncoded;
    }
    return openEncoder() ? &encoder : nullptr;
}
