// The SAP icon images: codes and indexes agree, every image has the cell's size, the two
// themes differ, artwork and generated glyphs both draw something.
#include "shell/icons/IconImages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tovix::shell {
namespace {

// Counts every pixel with any alpha above zero, so the drawn-something checks depend on coverage
// only and not on the ink colour of a theme.
int opaquePixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

// The cases fit two base-36 digits between the @ signs, 0 to 9 then A to Z: 31 is V, 36 is 10,
// 1253 = 34 × 36 + 29 is YT, and 1295 = 36 × 36 − 1 is ZZ, so 1296 is the first index without a
// code.
TEST(IconImages, CodesAndIndexesAgree)
{
    const struct
    {
        int index;
        const char16_t *code;
    } cases[] = {{0, u"@00@"}, {31, u"@0V@"}, {36, u"@10@"}, {1253, u"@YT@"}, {1295, u"@ZZ@"}};
    for (const auto &c : cases) {
        EXPECT_EQ(IconCode(c.index), QString::fromUtf16(c.code));
        EXPECT_EQ(IconIndexOfCode(QString::fromUtf16(c.code)), c.index);
    }
    // Each of these gives −1: empty text, a missing closing @, a lowercase digit, other
    // delimiters, trailing text after the code, and a character outside the digit set.
    for (const char16_t *bad : {u"", u"@0V", u"@0v@", u"#0V#", u"@0V@x", u"@?0@"})
        EXPECT_EQ(IconIndexOfCode(QString::fromUtf16(bad)), -1)
            << QString::fromUtf16(bad).toStdString();
    EXPECT_TRUE(IconCode(-1).isEmpty());
    EXPECT_TRUE(IconCode(1296).isEmpty());
}

TEST(IconImages, EveryImageHasTheCellSizeAndIsDrawn)
{
    for (int theme : {0, 1}) {
        const QImage &strip = IconImages::strip(theme);
        EXPECT_EQ(strip.size(), QSize(kIconImageWidth * kIconCount, kIconImageHeight));
        // Compares addresses, not pixels: the second call must hand back the very same cached
        // image.
        EXPECT_EQ(&strip, &IconImages::strip(theme)) << "drawn once, then cached";
        for (int n : {0, 31, 600, kIconCount - 1}) {
            const QImage image = IconImages::image(n, theme);
            ASSERT_EQ(image.size(), QSize(kIconImageWidth, kIconImageHeight));
            EXPECT_GT(opaquePixels(image), 20) << "icon " << n << " theme " << theme;
        }
    }
    EXPECT_TRUE(IconImages::image(-1, 0).isNull());
    EXPECT_TRUE(IconImages::image(kIconCount, 0).isNull());
    // An unknown theme number shares the pixel buffer of theme 0, so it falls back to that theme
    // instead of drawing another strip.
    EXPECT_EQ(IconImages::strip(7).constBits(), IconImages::strip(0).constBits());
}

TEST(IconImages, ThemesDifferAndArtworkIsNotTheGlyph)
{
    EXPECT_TRUE(IconImages::hasArtwork(IconIndexOfCode(u"@0V@")));  // OK: a check mark
    EXPECT_FALSE(IconImages::hasArtwork(IconIndexOfCode(u"@YT@"))); // no artwork: glyph
    for (int n : {31, 1253})
        EXPECT_NE(IconImages::image(n, 0), IconImages::image(n, 1)) << n;
    // The theme 1 ink is blue: its strongest channel is blue.
    const QImage blue = IconImages::image(31, 1);
    int blueDominant = 0, inked = 0;
    for (int y = 0; y < blue.height(); ++y)
        for (int x = 0; x < blue.width(); ++x) {
            const QRgb p = blue.pixel(x, y);
            // Only nearly opaque pixels count, so blended edge pixels cannot break the rule;
            // blueDominant must then equal inked, which means every counted pixel has blue above
            // both red and green.
            if (qAlpha(p) < 200)
                continue;
            ++inked;
            blueDominant += qBlue(p) > qRed(p) && qBlue(p) > qGreen(p);
        }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(blueDominant, inked);
    EXPECT_THAT(IconImages::themeNames(),
                ::testing::ElementsAre("Corbu Theme", "Blue Crystal Theme"));
}

} // namespace
} // namespace tovix::shell
