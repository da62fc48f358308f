/*
 * Converts both UTF-16 texts to narrow ones for the platform's modal box and returns its answer; a
 * null conversion shows as empty text.
 */
#include "launcher/app/LauncherDialogs.h"

#include <string>

#include "launcher/app/DebugLog.h"

int ShowMessageBox(const char16_t* text, const char16_t* caption, plat::MsgBoxButtons buttons) {
  TextConverter textConverter, captionConverter;
  const char* narrowText = textConverter.ToNarrow(text);
  const char* narrowCaption = captionConverter.ToNarrow(caption);
  return plat::MessageBox(nullptr, narrowText ? narrowText : "", narrowCaption ? narrowCaption : "", buttons);
}
