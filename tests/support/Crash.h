// Pieces of the crash handlers' tests: a child process that crashes for
// real, and a check that a report holds its parts in order.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// Forks a child that runs install() and then reads through a null pointer.
// The child's status as waitpid gives it; -1 when no child could be made.
int CrashChild(void (*install)());

// Reads through a null pointer (the crash CrashChild's child makes).
int ReadThroughNull();

// Each part stands in text after the one before, and the last ends the text.
::testing::AssertionResult PartsInOrder(const std::string& text, const std::vector<std::string>& parts);

}  // namespace testsupport
