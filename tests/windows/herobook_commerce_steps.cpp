// The book check's commerce steps.
#include "tests/windows/HeroBookRun.h"

namespace herobook {

std::vector<Step> CommerceSteps() { return {}; }

}  // namespace herobook
