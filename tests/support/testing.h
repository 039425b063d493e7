/// What every test includes: GoogleTest, checks of result codes, and the client's side of COM.
#pragma once

#include <gtest/gtest.h>

#include "oxar/com/interface_list.h"
#include "oxar/com/properties.h"
#include "oxar/com/runtime.h"
#include "oxar/com/text.h"

namespace oxar::test {

/// On a mismatch, shows both codes in hexadecimal, with the thread's error text.
testing::AssertionResult HasResult(const char* expected_text, const char* actual_text, HRESULT expected,
                                   HRESULT actual);

}  // namespace oxar::test

#define EXPECT_RESULT(expected, ...) EXPECT_PRED_FORMAT2(::oxar::test::HasResult, expected, (__VA_ARGS__))
#define ASSERT_RESULT(expected, ...) ASSERT_PRED_FORMAT2(::oxar::test::HasResult, expected, (__VA_ARGS__))
#define EXPECT_OK(...) EXPECT_RESULT(S_OK, __VA_ARGS__)
#define ASSERT_OK(...) ASSERT_RESULT(S_OK, __VA_ARGS__)

namespace oxar {

inline void PrintTo(const BString& text, std::ostream* out) {
    *out << '"' << ToUtf8(text.View()) << '"';
}

}  // namespace oxar
