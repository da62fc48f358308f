// File and folder utilities of the launcher. Paths are Windows-style game
// paths ("resource\common\data.pak") resolved against the current folder,
// which the launcher never changes while it runs.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// CRC-32 (IEEE 802.3, as zip and PNG) of a whole file and its size.
// Returns 0, or 1 when the file cannot be opened (outputs untouched).
int FileCrc32(const char* path, uint32_t* crc, uint32_t* size);
// CRC-32 of bytes in memory.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

// True when a file or folder of that path exists.
bool FileExists(const char* path);
// The text after the last '.', or null when there is none.
const char* LastExtension(const char* name);
// Creates every folder along the path ('\' separates folders). Inside the
// launcher's folder a link found where a folder of the path should stand is
// removed (and logged) and a folder made in its place.
void MakeFolderPath(const char* path);
// Makes the folders above a file's path as MakeFolderPath does; true when
// they all stand as folders of their own afterwards.
bool MakeParentFolders(const char* path);
// True when a file or folder exists at the path and, inside the launcher's
// folder, no part of the path is a link.
bool OwnFileExists(const char* path);
// Writes a whole file: a new file next to the target, created exclusively
// and never through a link, then renamed over the target (a link standing
// there is replaced, not followed). A link standing for a folder above is
// replaced by a folder; a missing folder fails the write.
bool WriteWholeFile(const char* path, const void* data, size_t size);

// Walks one folder (and its subfolders when recursive); extension without
// or with its leading '.', null for every file. Single failures are ignored.
void CopyAllFiles(const char* source, const char* target, bool overwrite, bool recursive, const char* ext);
// keep false replaces a file already at the target; true leaves it there.
void MoveAllFiles(const char* source, const char* target, bool keep, bool recursive, const char* ext);
void DeleteAllFiles(const char* folder, const char* ext, bool recursive, bool removeFolder);
void CopyAllFilesIfExists(const char* source, const char* target, const char* ext, bool overwrite, bool recursive);
void MoveAllFilesIfExists(const char* source, const char* target, const char* ext, bool keep, bool recursive);
void DeleteAllFilesIfExists(const char* folder, const char* ext, bool recursive, bool removeFolder);

// Opens a file of the launcher's folder for appending (created when
// missing); a link standing there is removed first, never written through.
// Logs nothing: the launcher's log and its crash dumps open their files so.
FILE* OpenOwnFileToAppend(const char* path);

// Deletes a folder with everything in it. A file that cannot be deleted
// keeps its folder and every folder above it. Links are removed as links and
// never entered; a folder reached through a link is left alone.
void RemoveWholeDir(const char* folder);
// Copies a whole folder tree, replacing files at the target; entries named
// exactly like skip (when given) are left out.
void CopyFolderTree(const char* source, const char* target, const char* skip);
// The absolute path of a relative one, written into out (260 bytes, cleared
// by the caller). An empty path leaves out untouched.
void ResolvePath(const char* relative, char* out);

// Single-file operations of the platform.
bool CopyOneFile(const char* source, const char* target, bool failIfExists);
bool MoveOneFile(const char* source, const char* target, bool replace);
bool DeleteOneFile(const char* path);
// Lets a file be run as a program (rwxr-xr-x); true on success.
bool SetRunBit(const char* path);

// Where each byte of a GBK text stands: true for the trail byte of a
// double-byte character (which may equal '\\' or '/').
bool IsTrailByte(const char* text, size_t index);
// True when the text holds '\\' or '/' as a character of its own.
bool HasSeparator(const std::string& text);

// Safe copy into a fixed buffer: at most size - 1 bytes, always terminated.
void CopyText(char* dest, const char* src, size_t size);
