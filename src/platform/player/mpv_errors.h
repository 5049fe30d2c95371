#pragma once

#include "platform/result/result_code.h"

namespace player {

// The platform result code for a libmpv error code (0 and positive values are success).
ResultCode ResultFromMpvError(int mpvError);

} // namespace player
