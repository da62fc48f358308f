// The client program: the game's entry and nothing more.
#include "client/src/core/SystemClock.h"
#include "client/src/app/GameApp.h"

// Built before the entry runs; its 1 ms timer lives as long as the process.
static SystemClock s_systemClock;

int main() { return WinMain(); }
