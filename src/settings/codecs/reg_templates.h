#pragma once

// The encoders' built-in settings profiles, as the lines of registry import files (registry
// editor text format 5.00). They are imported only when an encoder has no usable profile of its
// own; every line is written followed by CR LF.

#include <string>
#include <vector>

// The XviD profile for "\Software\GNU\XviD".
const std::vector<std::string>& XvidRegMemo();

// The DivX profile for "\Software\DivXNetworks\DivX4Windows".
const std::vector<std::string>& DivxRegMemo();

// Writes the lines of a template as a registry import file, each line followed by CR LF,
// replacing an older file. False when the file could not be written whole.
bool WriteRegFile(const std::string& path, const std::vector<std::string>& lines);
