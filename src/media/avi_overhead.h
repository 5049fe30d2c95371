#pragma once

// What an output AVI spends per second besides the encoded picture and sound, for the size
// budget of a part.

#include <cstdint>

// In the kbit (1024 bits) of the size budget, rounded up. Every frame is one video chunk; the
// render writes the sound a second per chunk, which the remux turns into one MP3 chunk a second.
std::int32_t AviContainerKbitPerSecond(double framesPerSecond);
