// Text in the encodings a user's files may be in, for tests of decoding.
#pragma once

#include <string>

namespace testsupport {

// `utf8` converted to the ICU charset `charset` (no byte order mark is added).
std::string encode_text(const std::string& utf8, const char* charset);

}  // namespace testsupport
