// Windows-style game paths on a case-sensitive file system. The game names
// files like "data\videomodeconfig.ini" or ".\Servers.cfg"; the resolver
// turns backslashes into slashes, drops ".\" and matches each component
// case-insensitively (ASCII) against the directory, caching what it read.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace plat::fs {

// The host path of a game path. Components that do not exist keep the
// spelling given (so a file can be created under that name).
std::string ResolvePath(std::string_view gamePath);

// fopen through the resolver. A file it creates joins the kept listing of
// its directory (which is not read again for it).
FILE* OpenFile(std::string_view gamePath, const char* mode);

// Deletes a file through the resolver, keeping its directory's listing in
// step; false when it cannot.
bool RemoveFile(std::string_view gamePath);

// Creates one directory (an existing one is fine).
bool MakeDirectory(std::string_view gamePath);

bool FileExists(std::string_view gamePath);

// Forgets cached directory listings (after files were made outside the resolver).
void ClearPathCache();

// A path from outside (server, update list, pack, patch) that stays inside
// the game folder: relative, no drive, no ".." component, not empty.
bool IsSafeRelativePath(std::string_view gamePath);

// Equal when A-Z and a-z are taken as the same (names on the game's paths).
bool EqualNoCase(std::string_view a, std::string_view b);
// Orders texts with A-Z and a-z taken as the same (strcmp's sign); the second
// form compares at most n bytes.
int CompareNoCase(const char* a, const char* b);
int CompareNoCaseN(const char* a, const char* b, size_t n);

}  // namespace plat::fs
