#pragma once

// The store file on disk: read under a shared lock, changed under an exclusive lock and written
// atomically (temporary file, flush, rename). The lock is an flock on "<file>.lock", so the
// store file itself can be replaced while others wait.

#include "platform/registry/reg_text.h"

#include <functional>
#include <string>

namespace registry::detail {

// A missing file reads as an empty store, and so does one that is not a plain file of a sane
// size (a FIFO, a device, a folder, also through a link), which ModifyStore then refuses to
// replace (result::AccessDenied).
ResultCode LoadStore(const std::string& file, StoreData& data);

// Loads, lets change() modify the data, and saves when it returns result::Ok (a failing result
// is passed back with nothing saved).
ResultCode ModifyStore(const std::string& file,
                       const std::function<ResultCode(StoreData&)>& change);

} // namespace registry::detail
