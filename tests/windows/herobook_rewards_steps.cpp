// The book check's rewards steps.
#include "tests/windows/HeroBookRun.h"

namespace herobook {

std::vector<Step> RewardSteps() { return {}; }

}  // namespace herobook
