// Writes a launcher patch file: the tag "pKLa", the unpacked size and the
// packed size (both 32-bit little-endian), then the LZARI stream (which
// itself begins with the unpacked size).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> MakePatchFile(const uint8_t* data, size_t size);
// Writes the patch of data to a host path; false when it cannot be written.
bool WritePatchFile(const std::string& hostPath, const std::string& data);
