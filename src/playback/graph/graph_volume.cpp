/*
 * Converts a 0..10000 slider volume to hundredths of a decibel, logarithmically.
 */
#include "playback/graph/graph_volume.h"

#include <cmath>

int SetBasicAudioVolume(int volume) {
    return static_cast<int>(std::lround(std::log(volume + 1.0) * 1085.73)) - 10000;
}
