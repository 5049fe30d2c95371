#pragma once

// A DVD title as libavformat's input: the title's bytes (TitleReader) through a custom
// AVIOContext, read by the MPEG program stream demultiplexer, with the IFO's languages on the
// streams.

#include "platform/av/av_handles.h"
#include "platform/dvd/dvd_source.h"
#include "platform/result/result_code.h"

#include <string>

namespace dvd {

// Opens the title into `format`, a context the caller allocated (with its interrupt callback);
// on failure `format` is freed and null, and error says why (an encrypted disc, damaged blocks).
// The streams found are listed (avformat_find_stream_info); each sound and subtitle stream
// carries its language from the IFO, and the title's first sound track is the default one.
ResultCode OpenTitleInput(const TitleRef& ref, AVFormatContext*& format, std::string& error);

// Why the title cannot be converted (an encrypted disc, damaged IFOs or blocks, no such title);
// empty when it can be read.
std::string TitleProblem(const TitleRef& ref);

} // namespace dvd
