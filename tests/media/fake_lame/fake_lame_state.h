#pragma once

// What the stand-in encoder module records and the tests read back through its exported
// fakeLameState(). Module and tests share this one layout across the dlopen boundary.

#include "platform/lame/blade_enc.h"

struct FakeLameState {
    BE_CONFIG lastConfig;
    int initCalls;
    int encodeCalls;
    int deinitCalls;
    int closeCalls;
    BE_ERR deinitResult;
    BE_ERR initResult;
};
