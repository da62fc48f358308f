// The launcher's start: crash handler, daily log, and (later) its window.
#pragma once

int LauncherMain(int argc, char** argv);
