/*
 * Lays out text with the installed fonts and checks the outcome mostly through relations (twice
 * the size, no wider than, same glyph count), so few numbers depend on the exact font.
 * BuildTextLayout turns text, settings and a rectangle into lines that index into a shared glyph
 * list; LayoutText gives the same kind of result through a shared cache, and ParseRichText is
 * tested on its own. Settings are fresh for each test, but the font registry and the layout cache
 * live for the whole process.
 */
#include "engine/render/text_layout.h"

#include "render_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Engine {
namespace {

class TextLayoutTest : public RenderTest::RenderFixture {
protected:
    // The base call comes first because it registers the fonts that Find looks up. If the font is
    // missing, the fatal assertion ends the setup and the test body is not run, so tests may use
    // the font without checking it.
    void SetUp() override {
        RenderFixture::SetUp();
        font = FontRegistry::Shared().Find(kDefaultFontName);
        ASSERT_TRUE(font) << "DejaVu Sans must be installed (fonts-dejavu-core)";
        settings.font = font;
        settings.fontSize = 20;
    }

    // Gives the widest line, or 0 when there are no lines.
    static float MaxLineWidth(const TextLayout& l) {
        float w = 0;
        for (const TextLine& line : l.lines) {
            w = std::max(w, line.width);
        }
        return w;
    }

    // Kept apart from settings.font so that a test can measure with it directly.
    std::shared_ptr<Font> font;
    // Size 20 with the default overflow modes, which wrap at the width and drop lines below the
    // height. Tests change single fields from there.
    TextSettings settings;
};

constexpr const char* kPangram = "the quick brown fox jumps over the lazy dog";

TEST_F(TextLayoutTest, FontsAreRegisteredByName) {
    for (std::string_view name :
         {kDefaultFontName, kDefaultBoldFontName, kArabicFontName, kArabicBoldFontName}) {
        EXPECT_TRUE(FontRegistry::Shared().FindOrNull(name)) << name;
    }
    EXPECT_TRUE(FontRegistry::Shared().Find(kDefaultBoldFontName)->isBold());
    // An unknown name gives a null font and one logged error that contains the name.
    EXPECT_FALSE(FontRegistry::Shared().Find("NoSuchFont"));
    EXPECT_EQ(Errors("NoSuchFont"), 1);
    EXPECT_FALSE(Font::FromFile("/nonexistent.ttf", "x").ok());
    const std::vector<uint8_t> notAFont(64, 1);
    EXPECT_FALSE(Font::FromBytes(notAFont, "junk").ok());
}

TEST_F(TextLayoutTest, AdvancesArePositiveAndScaleWithSize) {
    for (char32_t c : {U'A', U'W', U'i', U' ', U'7'}) {
        auto a10 = font->GetAdvance(c, 10);
        auto a20 = font->GetAdvance(c, 20);
        ASSERT_TRUE(a10 && a20);
        EXPECT_GT(*a10, 0);
        // The tight tolerance rules out advances rounded to whole pixels: 5.7 and 11.4 would round
        // to 6 and 11, which is not double.
        EXPECT_NEAR(*a20, 2 * *a10, 1e-4);
    }
    EXPECT_GT(*font->GetAdvance(U'W', 20), *font->GetAdvance(U'i', 20));
    // A missing glyph gives an empty result instead of the width of a placeholder box, which lets
    // a caller tell the two apart.
    EXPECT_FALSE(font->GetAdvance(0x10FFFD, 20)) << "a private-use code point has no glyph";
    EXPECT_GT(font->LineHeight(20), font->Ascent(20));

    const Vec2 small = MeasureText("Hello", settings);
    settings.fontSize = 40;
    const Vec2 big = MeasureText("Hello", settings);
    EXPECT_GT(small.x, 0);
    EXPECT_NEAR(big.x, 2 * small.x, 0.01);
    EXPECT_NEAR(big.y, 2 * small.y, 0.01);
}

TEST_F(TextLayoutTest, WrappingKeepsLinesWithinTheWidth) {
    // A width of 2000 leaves the sentence on one line, which makes this the unwrapped reference
    // for the checks below.
    const TextLayout one = BuildTextLayout(kPangram, settings, {2000, 500});
    ASSERT_EQ(one.lines.size(), 1u);
    const TextLayout wrapped = BuildTextLayout(kPangram, settings, {120, 500});
    EXPECT_GE(wrapped.lines.size(), 3u);
    EXPECT_LE(MaxLineWidth(wrapped), 120.0f);
    // Spaces get no glyph, so a break that falls on a space does not change the count; only a lost
    // or repeated letter would.
    EXPECT_EQ(wrapped.glyphs.size(), one.glyphs.size()) << "every letter is still there";
    for (size_t i = 1; i < wrapped.lines.size(); ++i) {
        EXPECT_GT(wrapped.lines[i].baseline, wrapped.lines[i - 1].baseline);
    }
    EXPECT_NEAR(wrapped.preferredWidth, one.lines[0].width, 0.01) << "preferred width is the unwrapped width";
    // Unlike the preferred width, the preferred height depends on the width given, since more
    // lines need more room.
    EXPECT_GT(wrapped.preferredHeight, one.preferredHeight);

    // Measuring a text and then giving it exactly that width must be stable. A rounding error in
    // the comparison would push the last word onto a second line.
    const TextLayout exact = BuildTextLayout(kPangram, settings, {one.preferredWidth, 500});
    EXPECT_EQ(exact.lines.size(), 1u) << "a label as wide as its preferred width does not wrap";
}

// Right-to-left text arrives in visual order: its beginning is at the right end, so the first
// line must hold the rightmost words. Latin words stand in for the shaped ones.
TEST_F(TextLayoutTest, RightToLeftLinesAreTakenFromTheRightEnd) {
    const std::string visual = "ccc bbb aaa"; // reads aaa, bbb, ccc from right to left
    // Room for two words plus one pixel of slack, so the third word has to go to another line.
    const float twoWords = MeasureText("bbb aaa", settings).x;
    settings.rightToLeftLines = true;
    const TextLayout rtl = BuildTextLayout(visual, settings, {twoWords + 1, 500});
    ASSERT_EQ(rtl.lines.size(), 2u);
    EXPECT_EQ(rtl.lines[0].glyphCount, 6) << "bbb aaa (the space is not drawn)";
    EXPECT_EQ(rtl.lines[1].glyphCount, 3) << "ccc";
    // The first line's glyphs are those of the text's right end.
    const TextLayout ltrWhole =
        BuildTextLayout(visual, TextSettings{settings.font, settings.fontSize}, {2000, 500});
    EXPECT_EQ(rtl.lines[0].glyphCount + rtl.lines[1].glyphCount, static_cast<int>(ltrWhole.glyphs.size()));
    // In the unwrapped text, glyphs 0 to 2 are ccc, 3 to 5 are bbb and 6 to 8 are aaa. The second
    // line therefore starts with glyph 0 and the first with glyph 3: lines are picked from the
    // right, but glyphs inside a line still run from left to right.
    EXPECT_EQ(rtl.glyphs[rtl.lines[1].firstGlyph].glyph, ltrWhole.glyphs[0].glyph);
    EXPECT_EQ(rtl.glyphs[rtl.lines[0].firstGlyph].glyph, ltrWhole.glyphs[3].glyph);

    // The same text and width with the flag off fills the first line from the left end.
    settings.rightToLeftLines = false;
    const TextLayout ltr = BuildTextLayout(visual, settings, {twoWords + 1, 500});
    ASSERT_EQ(ltr.lines.size(), 2u);
    EXPECT_EQ(ltr.lines[0].glyphCount, 6) << "ccc bbb";
}

TEST_F(TextLayoutTest, WordLongerThanTheLineBreaksBetweenLetters) {
    // With no space to break at, the word is split where the width runs out. The count of 26 shows
    // that no letter is lost and no hyphen is added.
    const TextLayout l = BuildTextLayout("abcdefghijklmnopqrstuvwxyz", settings, {60, 500});
    EXPECT_GE(l.lines.size(), 4u);
    EXPECT_LE(MaxLineWidth(l), 60.0f);
    EXPECT_EQ(l.glyphs.size(), 26u);
}

TEST_F(TextLayoutTest, OverflowKeepsOneLineAndLineFeedsBreak) {
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    const TextLayout l = BuildTextLayout(kPangram, settings, {50, 500});
    EXPECT_EQ(l.lines.size(), 1u);
    EXPECT_GT(l.lines[0].width, 50.0f);
    // A carriage return followed by a line feed counts as one break; counted as two, it would give
    // a fourth, empty line.
    EXPECT_EQ(BuildTextLayout("one\ntwo\r\nthree", settings, {500, 500}).lines.size(), 3u);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInTheRectangle) {
    const Vec2 rect{300, 200};
    // The remainder by 3 picks left, centre or right and the quotient picks top, middle or bottom.
    // Anchor 5, for example, has remainder 2 and quotient 1: right edge, middle row.
    for (int anchor = 0; anchor < 9; ++anchor) {
        settings.alignment = static_cast<TextAnchor>(anchor);
        const TextLayout l = BuildTextLayout("Hi", settings, rect);
        ASSERT_EQ(l.lines.size(), 1u);
        const TextLine& line = l.lines[0];
        const float left = l.glyphs.front().x;
        const float wantLeft =
            anchor % 3 == 0 ? 0 : (anchor % 3 == 1 ? (rect.x - line.width) / 2 : rect.x - line.width);
        const float top = line.baseline - font->Ascent(20);
        // A block of one line is as high as ascent plus descent; no line gap is added below the
        // last line.
        const float blockHeight = font->Ascent(20) + font->Descent(20);
        const float wantTop =
            anchor / 3 == 0 ? 0 : (anchor / 3 == 1 ? (rect.y - blockHeight) / 2 : rect.y - blockHeight);
        EXPECT_NEAR(left, wantLeft, 1.5) << "anchor " << anchor; // the first glyph's side bearing
        EXPECT_NEAR(top, wantTop, 0.01) << "anchor " << anchor;
    }
}

TEST_F(TextLayoutTest, TruncateDropsLinesBelowTheRectangle) {
    // Both layouts have the same width and so break at the same places; only the height decides
    // how many lines stay.
    const TextLayout all = BuildTextLayout(kPangram, settings, {120, 1000});
    const TextLayout cut = BuildTextLayout(kPangram, settings, {120, 50});
    EXPECT_LT(cut.lines.size(), all.lines.size());
    EXPECT_TRUE(cut.truncated);
    // A line is kept only if its descenders fit too, not just its baseline. The 0.01 is slack for
    // float rounding.
    EXPECT_LE(cut.lines.back().baseline + font->Descent(20), 50.01f);
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(BuildTextLayout(kPangram, settings, {120, 50}).lines.size(), all.lines.size());
}

TEST_F(TextLayoutTest, BestFitShrinksUntilTheTextFits) {
    // The size is now searched for between the two bounds, and the fontSize of 20 from the setup
    // no longer decides it: the short text comes out at 60.
    settings.bestFit = true;
    settings.bestFitMinSize = 6;
    settings.bestFitMaxSize = 60;
    const TextLayout shortText = BuildTextLayout("Hi", settings, {300, 100});
    EXPECT_EQ(shortText.fontSize, 60) << "text that fits at the largest size keeps it";

    const Vec2 rect{150, 60};
    const TextLayout fitted = BuildTextLayout(kPangram, settings, rect);
    EXPECT_LT(fitted.fontSize, 60);
    EXPECT_GE(fitted.fontSize, 6);
    EXPECT_FALSE(fitted.truncated);
    EXPECT_LE(fitted.preferredHeight, rect.y + 0.01f);
    EXPECT_LE(MaxLineWidth(fitted), rect.x);
    // One size larger would not fit: the fit is the largest.
    TextSettings larger = settings;
    // Best fit must be off or the search would replace the size set here. Vertical overflow keeps
    // every line, so the width check sees them all.
    larger.bestFit = false;
    larger.fontSize = fitted.fontSize + 1;
    larger.verticalOverflow = VerticalWrapMode::Overflow;
    const TextLayout tooBig = BuildTextLayout(kPangram, larger, rect);
    EXPECT_TRUE(tooBig.preferredHeight > rect.y || MaxLineWidth(tooBig) > rect.x);

    // When even the lower bound is too large, the search settles on it instead of failing or going
    // below it.
    const TextLayout nothingFits = BuildTextLayout(kPangram, settings, {10, 5});
    EXPECT_EQ(nothingFits.fontSize, 6) << "the smallest size when none fits";
}

TEST_F(TextLayoutTest, RichTextTagsColourTheirText) {
    const ColorRGBA base = ColorRGBA::Black();
    struct Case {
        const char* what;
        const char* source;
        bool richText;
        const char32_t* shown;
        const char* colours; // per shown code point: 0 base, else the tag's number; "" all base
    };
    // The expected digits follow the order in which tags open. In the nested case a is in tag 1, b
    // in tag 2, and c is back in tag 1 once the inner tag closes, which gives 121.
    const Case cases[] = {
        {"plain text has the base colour", "abc", true, U"abc", "000"},
        {"a tag colours its content", "a<color=#FF0000FF>bc</color>d", true, U"abcd", "0110"},
        {"six hex digits work too", "<color=#00ff00>x</color>", true, U"x", "1"},
        {"tags nest", "<color=#FF0000>a<color=#00FF00>b</color>c</color>", true, U"abc", "121"},
        {"an unclosed tag stays as text", "<color=#FF0000>ab", true, U"<color=#FF0000>ab", ""},
        {"a stray closing tag stays as text", "a</color>", true, U"a</color>", ""},
        {"bad hex stays as text", "<color=#GG0000>x</color>", true, U"<color=#GG0000>x</color>", ""},
        {"bad UTF-8 bytes become replacement characters", "a\xff\xc3(b", true, U"a\uFFFD\uFFFD(b", ""},
        {"rich text off shows tags", "<color=#FF0000>x</color>", false, U"<color=#FF0000>x</color>", ""},
    };
    for (const Case& c : cases) {
        const StyledText s = ParseRichText(c.source, base, c.richText);
        EXPECT_EQ(s.text, std::u32string(c.shown)) << c.what;
        ASSERT_EQ(s.colorIndex.size(), s.text.size()) << c.what;
        const std::string want = *c.colours ? c.colours : std::string(s.text.size(), '0');
        // Guards the loop below, which reads want at every index of the text.
        ASSERT_EQ(want.size(), s.text.size()) << c.what;
        for (size_t i = 0; i < s.colorIndex.size(); ++i) {
            EXPECT_EQ(s.colorIndex[i], want[i] - '0') << c.what << " at " << i;
        }
    }
    // Entry 0 is the base colour and each opened tag adds one, hence three entries. The last two
    // hex digits are alpha: 80 is 128, or about 0.5.
    const StyledText nested = ParseRichText("<color=#FF0000>a<color=#00FF0080>b</color></color>", base);
    ASSERT_EQ(nested.colors.size(), 3u);
    EXPECT_EQ(nested.colors[1], ColorRGBA::Red());
    EXPECT_NEAR(nested.colors[2].a, 128 / 255.0f, 1e-6);
}

TEST_F(TextLayoutTest, MalformedTagIsLaidOutAsText) {
    const TextLayout l = BuildTextLayout("<color=#12>x", settings, {1000, 100});
    EXPECT_EQ(l.glyphs.size(), 12u) << "every character of the tag gets a glyph";
}

TEST_F(TextLayoutTest, CacheReturnsTheSameLayoutWithoutReshaping) {
    TextLayoutCache& cache = TextLayoutCache::Shared();
    // The cache is shared by the process, so it is emptied first to make the next call a real
    // miss. The shape count is read only after that call and serves as the baseline.
    cache.Clear();
    auto first = LayoutText("cached label", settings, {200, 50});
    const uint64_t shapes = cache.shapeCalls();
    auto again = LayoutText("cached label", settings, {200, 50});
    EXPECT_EQ(first, again);
    EXPECT_EQ(cache.shapeCalls(), shapes);

    auto narrower = LayoutText("cached label", settings, {60, 50});
    EXPECT_NE(narrower, first);
    EXPECT_GT(narrower->lines.size(), first->lines.size());
    EXPECT_EQ(cache.shapeCalls(), shapes) << "a new width re-breaks lines but reuses the shaped run";

    // Layouts are shared between colours, so the colour must not be part of what tells entries
    // apart. The font size must be, because it changes every position.
    settings.color = ColorRGBA::Red();
    EXPECT_EQ(LayoutText("cached label", settings, {200, 50}), first) << "colour is applied when drawing";
    settings.fontSize = 30;
    EXPECT_NE(LayoutText("cached label", settings, {200, 50}), first);
}

TEST_F(TextLayoutTest, MissingGlyphsFallBackToAnotherRegisteredFont) {
    auto arabic = FontRegistry::Shared().Find(kArabicFontName);
    ASSERT_TRUE(arabic) << "Noto Sans Arabic must be installed (fonts-noto-core)";
    // The test means something only if the chosen font really lacks the letter; otherwise no
    // fallback would take place.
    ASSERT_FALSE(arabic->HasGlyph(U'Q')) << "the Arabic font has no Latin letters";
    settings.font = arabic;
    const TextLayout l = BuildTextLayout(RenderTest::Utf8(U"Q\uFE8D"), settings, {500, 100});
    ASSERT_EQ(l.glyphs.size(), 2u);
    ASSERT_EQ(l.fonts.size(), 2u);
    // A glyph stores an index into the layout's own font list, so one line can mix fonts.
    EXPECT_EQ(l.fonts[l.glyphs[0].font]->name(), kDefaultFontName) << "the Latin letter comes from DejaVu";
    EXPECT_EQ(l.fonts[l.glyphs[1].font], arabic);
    // Glyph 0 is the font's missing-glyph box.
    for (const LaidOutGlyph& g : l.glyphs) {
        EXPECT_NE(g.glyph, 0u) << "no missing-glyph boxes";
    }
}

} // namespace
} // namespace Engine
