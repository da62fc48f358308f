// The launcher program: its entry and nothing more.
#include "launcher/app/LauncherApp.h"

int main(int argc, char** argv) { return LauncherMain(argc, argv); }
