// The developer console drawn over the game: an output list, watched values
// and a command line with registered commands. Draw shows nothing while the
// console is closed.
#pragma once
#include <string>

struct PtrArray;

namespace Console {

using CommandHandler = bool (*)(const char* rest);

struct Command {
  char* name;
  CommandHandler handler;
};

struct Watch {
  const int* value;
  int width;  // pixels
  char* format;
};

// Creates the three lists and registers "CLS" and "Show All Command".
void RegisterCommands();
void RegisterCommand(const char* name, CommandHandler handler);
void Shutdown();
void Open();
void Close();
bool IsOpen();
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The first command whose name is a prefix of the line (any letter case)
// runs with the rest of the line; false when none matches or it refuses.
bool RunCommand(const char* line);
// Once a frame: the caret blink and a finished command line.
void Execute();
void Draw();

// A watch's text: the first "%d" of its format takes the value, "%%" is a
// percent sign, the rest stands as written; without "%d" the value follows.
std::string FormatWatch(const char* format, int value);

bool CmdCls(const char* rest);
bool CmdShowAllCommands(const char* rest);

// The console's state, for its tests.
PtrArray* OutputLines();
int FirstVisibleLine();
char* CommandLine();  // 1,024 columns wide

}  // namespace Console
