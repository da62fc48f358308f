// The exit window: a five-second countdown, then the chosen way out of the
// game. Kind 0 leaves the program (the logo stage frees the data), kind 1
// returns to the login screen, kind 2 to the character selection over the
// open connection (after telling the server with 64/64).
#pragma once

class ExitMenu {
 public:
  static void Open(int kind, int flag);
  // Once a frame in the game: the countdown, and the exit when it ends.
  static void Update();
  static void Free();
  static bool IsOpen();
  static int OpenKind();
};
