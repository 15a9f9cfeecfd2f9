#include <gtest/gtest.h>

#include "common/sanitize.hpp"

namespace {

struct Case {
  const char* given;
  const char* expected;  // nullptr: the default
};

class SanitizeName : public ::testing::TestWithParam<Case> {};

TEST_P(SanitizeName, KeepsSafeCharactersOrFallsBack) {
  const auto& c = GetParam();
  EXPECT_EQ(kalixo::sanitize_name(c.given, "DEFAUT"), c.expected ? c.expected : "DEFAUT") << "given: " << c.given;
}

const Case kCases[] = {
    {"Mon Bébé / 2025", "Mon B_b_ _ 2025"},
    {"..rapport..", "rapport"},
    {"a..b", nullptr},
    {"../../x.pdf", nullptr},
    {"", nullptr},
    {"   ", nullptr},
    {"...", nullptr},
    {"  fiche.pdf  ", "fiche.pdf"},
    {"KALIXO Nidora Pro", "KALIXO Nidora Pro"},
    {"Mon_Dossier-2.v1", "Mon_Dossier-2.v1"},
    {"a\\b:c*d?e", "a_b_c_d_e"},
    {"tab\there", "tab_here"},
    {"\xF0\x9F\x91\xB6 bébé", "_ b_b_"},          // a 4-byte emoji is one character
    {"x\xFF\xFEy", "x__y"},                          // stray bytes count one each
    {". caché .", " cach_ "},                        // dots go after the trim, spaces inside stay
    {"/etc/passwd", "_etc_passwd"},
};

INSTANTIATE_TEST_SUITE_P(Table, SanitizeName, ::testing::ValuesIn(kCases));

}  // namespace
