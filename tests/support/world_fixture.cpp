#include "tests/support/world_fixture.h"

#include <algorithm>

namespace testing_support {

bool WorldTest::transcriptHas(const std::string& text) const {
    return std::any_of(transcript.begin(), transcript.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace testing_support
