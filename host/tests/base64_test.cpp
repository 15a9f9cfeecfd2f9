/*
 * Checks decode_base64 against a table of inputs and expected bytes, and checks that characters
 * outside the alphabet are refused. The rows show how lenient it is: padding may be missing, the
 * leftover bits of an incomplete group are dropped, white space is skipped anywhere, and reading
 * stops at the first "=", even in the middle of a group.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base64.hpp"

namespace {

struct Case {
  std::string name;
  std::string text;
  std::string expected;
};

class DecodeBase64 : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeBase64, Decodes) {
  const auto& c = GetParam();
  auto out = kalixo::decode_base64(c.text);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, c.expected);
}

// Every byte value from 0 to 255 once, in order: the expected result of kAllBytes76.
std::string all_bytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

// The 256 bytes 0..255 as standard Base64, cut into lines of 76 characters.
const std::string kAllBytes76 =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\n"
    "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx\r\n"
    "cnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmq\r\n"
    "q6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj\r\n"
    "5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeBase64,
    ::testing::Values(Case{"empty", "", ""}, Case{"padded", "S0FMSVhP", "KALIXO"},
                      Case{"one_pad", "YWI=", "ab"}, Case{"two_pads", "YQ==", "a"},
                      Case{"missing_padding", "YQ", "a"}, Case{"missing_one_pad", "YWI", "ab"},
                      Case{"leftover_bits_dropped", "YWJjZ", "abc"},
                      Case{"white_space_everywhere", " Y W\tI\n=\f", "ab"},
                      Case{"stops_at_first_equals", "YQ==!!!garbage", "a"},
                      Case{"stops_at_equals_mid_quantum", "YW=JjZA", "a"},
                      Case{"lines_of_76", kAllBytes76, all_bytes()},
                      Case{"plus_and_slash", "+/+/", "\xFB\xFF\xBF"}),
    [](const auto& row) { return row.param.name; });

// Before the first "=", one character that is neither in the standard alphabet nor white space
// fails the whole decode. Examples are the URL-safe "-" and "_", a non-ASCII letter, a control
// byte and a vertical tab; a form feed, by contrast, is accepted above.
TEST(DecodeBase64Invalid, RefusesCharactersOutsideTheAlphabetBeforeTheFirstEquals) {
  for (const char* text : {"YW-I", "YW_I", "é", "YWI.", "YW\vI", "Y\x01WI"}) {
    EXPECT_FALSE(kalixo::decode_base64(text).has_value()) << text;
  }
  // After the first "=" nothing is read any more.
  EXPECT_TRUE(kalixo::decode_base64("YQ==-_.").has_value());
}

}  // namespace
