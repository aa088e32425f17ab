/*
 * Checks that the shared test GL context draws: a red clear reads back as full red with full
 * alpha.
 */
#include "GlContext.hpp"

#include <gtest/gtest.h>

namespace {

TEST(GlContext, ClearColourReadsBack) {
    testsupport::ensureGlContext();
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    auto px = testsupport::readPixelsRGBA(10, 10, 1, 1);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[3], 255);
}

}  // namespace
