#pragma once

// Looks at a source's pictures before a render: whether they are interlaced, and where black
// bars burnt into them lie. Both decode a few seconds of the source.

#include "platform/engine/picture_graph.h"
#include "platform/result/result_code.h"

#include <atomic>
#include <string>

// Interlaced when the container or the decoder marks the pictures so; where nothing is marked
// either way, when libavfilter's idet finds most of the first seconds' pictures interlaced.
ResultCode SurveyInterlace(const std::string& path, double from, const std::atomic<bool>* stop,
                           bool* interlaced, std::string& error);

// The picture inside the black bars: the widest window cropdetect sees in a few short looks
// spread over [from, to), so that a dark scene never narrows it. Empty when there are no bars
// (or nothing but black was seen).
ResultCode SurveyBars(const std::string& path, double from, double to,
                      const std::atomic<bool>* stop, PictureRect* bars, std::string& error);
