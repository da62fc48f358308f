// What the least forms of subsystems still to come were asked. Each such
// operation records one line ("SkillsMenu::Toggle", "ShortCutMenu::UseSlot 3,1,0")
// and gives its neutral answer; the debug console and the tests read the lines.
#pragma once
#include <string>
#include <vector>

void RecordServiceCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The lines recorded so far, oldest first (at most the last 1000).
const std::vector<std::string>& ServiceCalls();
void ClearServiceCalls();
// How many recorded lines are exactly this text.
int CountServiceCalls(const char* line);
