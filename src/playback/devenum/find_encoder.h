#pragma once

// The lookup of the chosen MPEG-4 encoder among the installed video compressors.

#include "playback/devenum/sys_dev_enum.h"

#include <string>

// Finds XviD (or DivX) among the installed video compressors by the words of its friendly name
// ("xvid" and "mpeg-4", or "divx" and "codec", both anywhere, in any case) and binds the first
// match into filter. Returns "" when found, else "Can't found xvid codec" or
// "Can't found divx codec".
std::string FindEncoder(bool divx, TBaseFilter& filter);
