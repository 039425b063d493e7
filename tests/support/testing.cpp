/*
 * Compares result codes for the EXPECT and ASSERT macros, and words the failure.
 */
#include "support/testing.h"

#include "oxar/com/errors.h"

namespace oxar::test {

testing::AssertionResult HasResult(const char* expected_text, const char* actual_text, HRESULT expected,
                                   HRESULT actual) {
    if (actual == expected) return testing::AssertionSuccess();
    testing::Message message;
    message << actual_text << " gave 0x" << std::hex << actual << ", not " << expected_text << " (0x" << expected
            << ")";
    // The error text is fetched only on a mismatch; a match returns before it.
    return testing::AssertionFailure(message << ' ' << ToUtf8(ErrorText()));
}

}  // namespace oxar::test
