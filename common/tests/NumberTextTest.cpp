// The number-text settings of a locale, read without changing the process's.
#include "common/NumberText.h"
#include "common/testing/Locales.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

using talvane::common::NumberTextSettings;
using talvane::common::ReadNumberTextSettings;

// The C locale gives no thousands separator and no digit groups, and a locale
// that is not installed gives nothing: the defaults stand for what is missing.
TEST(NumberText, WhatALocaleLeavesOutTakesTheDefaults)
{
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"C", "POSIX", "xx_NOWHERE.UTF-8"}) {
        const NumberTextSettings s = ReadNumberTextSettings(name);
        EXPECT_EQ(s.decimalSeparator, ".") << name;
        EXPECT_EQ(s.thousandsSeparator, ",") << name;
        EXPECT_EQ(s.groupSizes, (std::array<int, 4>{3, 3, 3, 3})) << name;
    }
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
}

// A locale with a decimal comma, named or taken from the environment as the
// user's; the process's own locale stays "C" throughout.
TEST(NumberText, ReadsTheUserLocaleFromTheEnvironment)
{
    const std::string comma = talvane::testing::installedCommaLocale();
    if (comma.empty())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const NumberTextSettings named = ReadNumberTextSettings(comma.c_str());
    EXPECT_EQ(named.decimalSeparator, ",");
    EXPECT_NE(named.thousandsSeparator, ",");
    {
        const talvane::testing::ScopedEnv all("LC_ALL", comma);
        const NumberTextSettings user = ReadNumberTextSettings();
        EXPECT_EQ(user.decimalSeparator, named.decimalSeparator);
        EXPECT_EQ(user.thousandsSeparator, named.thousandsSeparator);
    }
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
}

} // namespace
