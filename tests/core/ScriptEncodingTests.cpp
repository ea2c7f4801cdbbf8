/*
 * Checks the short label shown for each encoding value; the none value gives an empty string
 * rather than a name.
 */
#include "core/ScriptEncoding.h"

#include <gtest/gtest.h>

using namespace tovix::core;

TEST(ScriptEncoding, DisplayNames)
{
    EXPECT_EQ(encodingDisplayName(ScriptEncoding::None), QString());
    EXPECT_EQ(encodingDisplayName(ScriptEncoding::Ansi), QStringLiteral("ANSI"));
    EXPECT_EQ(encodingDisplayName(ScriptEncoding::Utf8), QStringLiteral("UTF-8"));
    EXPECT_EQ(encodingDisplayName(ScriptEncoding::Utf16Be), QStringLiteral("UTF-16B"));
    EXPECT_EQ(encodingDisplayName(ScriptEncoding::Utf16Le), QStringLiteral("UTF-16L"));
}
