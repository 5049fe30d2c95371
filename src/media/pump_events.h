#pragma once

#include <functional>

// Called by the writers every 100000 bytes of source data: processes the user interface's pending
// events, then returns true when the run has been asked to stop (cancelled or window closing).
using PumpEvents = std::function<bool()>;
