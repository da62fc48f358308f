// Reading and writing one key of a sectioned text file ("[Section]" lines
// and "key=value" lines), the way the game keeps small counters beside its
// own data. Sections and keys are matched without regard to case; a write
// changes the key's line where it stands, or adds the key at the end of its
// section, or the section at the end of the file, and creates the file when
// it is missing. Lines end with CR LF.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plat::fs {

// The value of the key (spaces around it trimmed), or `fallback` when the
// file, the section or the key is missing. At most size - 1 bytes go to
// `out`, always terminated; the number of bytes copied is returned.
size_t GetProfileString(std::string_view section, std::string_view key, std::string_view fallback, char* out,
                        size_t size, std::string_view gamePath);

// Writes "key=value" into the section; false when the file cannot be
// written. CR and LF inside the value become blanks (one value, one line).
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view gamePath);

}  // namespace plat::fs
