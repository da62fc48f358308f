// A watcher told of every glyph the fonts draw with ink: the top-left and
// size of its ink on the back buffer. Tools that measure where texts land set
// it around a draw; null stops it.
#pragma once

using GlyphObserver = void (*)(int x, int y, int w, int h, void* user);
void SetGlyphObserver(GlyphObserver observer, void* user);
