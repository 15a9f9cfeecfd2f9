/*
 * Checks kalixo::navigation_for against a table of URIs, one parameterised test per row, so each
 * URI is reported on its own when its verdict differs from the expected one.
 */
#include <gtest/gtest.h>

#include "core/navigation.hpp"

namespace {

using kalixo::Navigation;

// One table row: the URI handed to navigation_for and the verdict it must return.
struct Case {
  const char* uri;
  Navigation expected;
};

class NavigationRule : public ::testing::TestWithParam<Case> {};

TEST_P(NavigationRule, OnlyTheInterfaceStaysInTheWebView) {
  EXPECT_EQ(kalixo::navigation_for(GetParam().uri), GetParam().expected) << GetParam().uri;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NavigationRule,
    ::testing::Values(Case{"kalixo://app/index.html", Navigation::Stay}, Case{"kalixo://app/#/vaccins", Navigation::Stay},
                      Case{"blob:kalixo://app/0b6c-4f", Navigation::Stay}, Case{"about:blank", Navigation::Stay},
                      Case{"data:application/pdf;base64,JVBE", Navigation::Stay},
                      Case{"kalixo://autre/index.html", Navigation::Refuse},
                      Case{"blob:https://evil.example/1", Navigation::Refuse},
                      Case{"https://wa.me/242?text=x", Navigation::OpenOutside},
                      Case{"https://www.kalixo.app/aide", Navigation::OpenOutside},
                      Case{"http://www.kalixo.app/", Navigation::Refuse},
                      Case{"https://evil.example/", Navigation::Refuse}, Case{"file:///etc/passwd", Navigation::Refuse},
                      Case{"http://127.0.0.1:47820/", Navigation::Refuse}));

}  // namespace
