#include "util/TextForm.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TextForm, FloatForms) {
    struct Case {
        float x;
        const char* text;
    } cases[] = {
        {0.0f, "0.0"},        {-0.0f, "-0.0"},       {0.25f, "0.25"},     {1.0f, "1.0"},
        {0.1f, "0.1"},        {0.0625f, "6.25e-2"},  {1234567.0f, "1234567.0"}, {1e7f, "1.0e7"},
        {-2.5f, "-2.5"},      {0.95238097f, "0.95238096"}, {3.5762787e-7f, "3.5762787e-7"},
        {100.0f, "100.0"},    {0.099999994f, "9.9999994e-2"},
    };
    for (const Case& c : cases) EXPECT_EQ(textform::showFloat(c.x), c.text) << c.x;
}

TEST(TextForm, DoubleUsesItsOwnShortestDigits) {
    EXPECT_EQ(textform::showDouble(0.1), "0.1");
    EXPECT_EQ(textform::showDouble(static_cast<double>(0.1f)), "0.10000000149011612");
    EXPECT_EQ(textform::showDouble(1e-3), "1.0e-3");
    EXPECT_EQ(textform::showFloat(std::numeric_limits<float>::quiet_NaN()), "NaN");
}

}  // namespace
