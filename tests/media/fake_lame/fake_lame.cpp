// A stand-in encoder module for the binding's tests: it records what it is given and answers as
// the test asks. Built as a complete module, as one without beCloseStream, and as a static
// archive that is no shared library at all.

#include "platform/lame/blade_enc.h"
#include "fake_lame_state.h"

#include <cstring>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

static FakeLameState g_state;

FAKE_EXPORT FakeLameState* fakeLameState() {
    return &g_state;
}

FAKE_EXPORT BE_ERR beInitStream(BE_CONFIG* config, std::uint32_t* samples,
                                std::uint32_t* bufferSize, HBE_STREAM* stream) {
    ++g_state.initCalls;
    std::memcpy(&g_state.lastConfig, config, sizeof *config);
    *samples = 1152;
    *bufferSize = 8640;
    *stream = 7;
    return g_state.initResult;
}

FAKE_EXPORT BE_ERR beEncodeChunk(HBE_STREAM, std::uint32_t, std::int16_t*, std::uint8_t*,
                                 std::uint32_t* outputBytes) {
    ++g_state.encodeCalls;
    *outputBytes = 0;
    return BE_ERR_SUCCESSFUL;
}

FAKE_EXPORT BE_ERR beDeinitStream(HBE_STREAM, std::uint8_t*, std::uint32_t* outputBytes) {
    ++g_state.deinitCalls;
    *outputBytes = 0;
    return g_state.deinitResult;
}

#ifndef FAKE_LAME_WITHOUT_CLOSE
FAKE_EXPORT BE_ERR beCloseStream(HBE_STREAM) {
    ++g_state.closeCalls;
    return BE_ERR_SUCCESSFUL;
}
#endif
