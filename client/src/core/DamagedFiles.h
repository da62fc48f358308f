// Data files found damaged while the game loads them. A loader that meets a
// file it cannot use names it here and goes on; the start-up (or the map
// entry) then refuses to go further with one clear message naming the file,
// instead of running on half a table. Only the name is kept, never the
// file's bytes.
#pragma once
#include <string>

void ReportDamagedFile(const char* name);
// The first file reported since the last clear ("" when none).
std::string FirstDamagedFile();
void ClearDamagedFiles();
// The message shown for a damaged file (GBK text).
std::string DamagedFileMessage(const std::string& name);
