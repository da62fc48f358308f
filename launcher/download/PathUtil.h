// Path and file helpers of the download engine. Paths are Windows-style
// ANSI texts in code page 936: the trail byte of a double-byte character
// may equal '\' or '/', so every search for a separator skips such
// characters.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace plat::sock {
class Thread;
}

constexpr size_t kPathSize = 260;

// Replaces both bytes of every double-byte character by mask.
void MaskDoubleByteChars(std::string& text, char mask);
// First/last position of c outside double-byte characters, or npos.
size_t FindCharFirst(std::string_view text, char c);
size_t FindCharLast(std::string_view text, char c);

// Splits a path into file name and folder (the folder keeps its trailing
// separator). An existing folder gives the folder and no name. False only
// when the folder does not fit into size bytes.
bool SplitPath(std::string_view path, std::string* name, std::string* folder, size_t size = kPathSize);
// Splits a name at its last '.' after the last separator. False only when
// the base does not fit into size bytes.
bool SplitExtension(std::string_view name, std::string* base, std::string* extension, size_t size = kPathSize);
// SplitPath then SplitExtension; name is returned without its extension.
bool SplitPathParts(std::string_view path, std::string* folder, std::string* name, std::string* extension);

// Creates every missing folder along path (at each '\'); returns false as
// soon as one cannot be made. name receives the text after the last '\'.
bool MakeParentFolders(std::string_view path, std::string* name = nullptr);
// Appends separator when missing and cleans in folder mode, keeping at
// most size characters. An empty text stays empty.
void NormalizeFolderPath(std::string& path, size_t size, char separator);
// Replaces ':', '*', '?', '"', '<', '>' and '|' by '_'. Name mode also turns
// '\' and '/' into '_'; folder mode keeps a drive, a leading and a trailing
// separator.
std::string SanitizePath(std::string_view path, bool nameMode);
// A cleaned file name that may be used in a folder: not empty, not "." or
// "..", no control characters.
bool IsAcceptableFileName(std::string_view name);

// The host path of an engine path ('\' separators, found double-byte safely).
std::string ToHostPath(std::string_view path);
FILE* OpenHostFile(std::string_view path, const char* mode);
bool PathExists(std::string_view path);
bool IsFolder(std::string_view path);

// Deletes the file, creates it empty and gives it the length (above 0).
bool CreateFileOfLength(std::string_view path, int64_t length);
// True when there is no thread or it ends within ms. A thread still
// running is not ended by force (threads stop cooperatively): false.
bool WaitThreadOrTerminate(const plat::sock::Thread* thread, uint32_t ms);

bool CopyFileInto(std::string_view source, std::string_view target, int64_t offset);
bool DeleteFolderTree(std::string_view path);
int WriteFileAt(std::string_view path, const void* bytes, int count, const char* mode, int64_t offset);
int ReadFileAt(std::string_view path, void* buffer, int count, int64_t offset);
