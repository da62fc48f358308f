// Files read by handle: what the pack file system and the start-up spine
// need of the host's files. Handles are small non-negative integers; -1 is
// no file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::fs {

// A game path opened for reading (through the resolver); -1 when it cannot
// be opened or is not a regular file. The size goes to *size when given.
int OpenForReading(std::string_view gamePath, uint64_t* size);
// Exactly n bytes at the offset; false on an error or the end of the file.
bool ReadAt(int file, void* out, size_t n, uint64_t at);
// Moves the file's position for sequential reads.
bool SeekTo(int file, uint64_t at);
void CloseFile(int file);
// Closes and tells whether the file's last writes reached the system.
bool CloseFileChecked(int file);

// The size of the file at a host path; -1 when it cannot be told.
int64_t HostFileSize(const std::string& hostPath);
// The current folder as a host path; empty when it cannot be told.
std::string CurrentFolder();
bool ChangeFolder(const std::string& hostPath);
// Whether two host paths name the same file (links included).
bool SameFile(const std::string& hostA, const std::string& hostB);

// Files opened for reading and writing by handle, for byte streams.
enum class Access { kRead, kWrite, kReadWrite };
enum class Create { kMustExist, kIfMissing, kTruncate, kOnlyNew };
// A game path opened through the resolver (no text translation; new files
// readable and writable); -1 when it cannot be opened.
int OpenHandle(std::string_view gamePath, Access access, Create create);
// Bytes read or written at the file's position; -1 on an error.
int64_t ReadSome(int file, void* out, size_t n);
int64_t WriteSome(int file, const void* in, size_t n);
// Moves the position; the new position or -1.
int64_t SeekHandle(int file, int64_t at);
// Moves the position from the start (0), the current position (1) or the
// end (2); the new position or -1.
int64_t SeekHandleFrom(int file, int64_t delta, int origin);
// What a game path names: 0 nothing, 1 a file, 2 a folder.
int PathKind(std::string_view gamePath);
// The file's length; -1 when it cannot be told.
int64_t HandleLength(int file);
bool TruncateHandle(int file, uint64_t length);

}  // namespace plat::fs
