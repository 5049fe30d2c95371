#pragma once

// The in-process stand-in for "regedit /s file": imports a registry file in the registry
// editor's text format, version 5.00, into a store.
//
// Understood: the header line "Windows Registry Editor Version 5.00" (also REGEDIT4), key lines
// "[HKEY_CURRENT_USER\Path]" (HKCU too; "[-...]" deletes the key), values "name"=dword:8hex,
// "name"="text" with \\ and \" escapes, "name"=hex:aa,bb,... (also hex(N):, stored as bytes)
// continued over lines that end in a backslash, "name"=- (deletes), @ for the default value,
// ";" comments, CR LF or LF line ends, a UTF-8 byte-order mark. Keys under other roots than the
// current user are skipped, as are lines it does not understand, like the registry editor in
// silent mode. All changes are written in one atomic save.

#include "platform/registry/registry_store.h"

#include <string>

namespace registry {

// result::FileNotFound for a missing file, result::InvalidFileFormat when the header line is
// missing; otherwise the outcome of the save.
ResultCode ImportRegFile(const RegistryStore& store, const std::string& regFilePath);
ResultCode ImportRegText(const RegistryStore& store, const std::string& text);

} // namespace registry
