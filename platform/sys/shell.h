// Opening web pages in the desktop's browser.
#pragma once
#include <string>

namespace plat::sys {

// Opens an http or https address with the URL opener ("xdg-open"), given as
// its one argument and never through a shell. Other schemes are refused.
// Returns true when the opener was started.
bool OpenUrl(const std::string& url);

// Replaces the opener program (tests); empty restores "xdg-open".
void SetUrlOpener(const std::string& program);

}  // namespace plat::sys
