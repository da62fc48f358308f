// The client program: the game's entry and nothing more.
#include "client/src/core/app/GameApp.h"

int main() { return WinMain(); }
