// The desktop host of skinned windows on GTK 3: an undecorated, shaped
// window showing the owner's canvas through cairo, dragged by its
// background, with timers and posted messages on the GTK thread, an embedded
// WebKit web view and message boxes that worker threads may ask for.
#pragma once

namespace plat::gtkhost {

// Starts GTK (false without a display) and makes every skinned window and
// every message box a GTK one. Call on the thread that will run the windows.
bool Install(int* argc, char*** argv);

}  // namespace plat::gtkhost
