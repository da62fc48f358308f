// The book check's forging steps.
#include "tests/windows/HeroBookRun.h"

namespace herobook {

std::vector<Step> ForgeSteps() { return {}; }

}  // namespace herobook
