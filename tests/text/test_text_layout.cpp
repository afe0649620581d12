// The layout rules of a text box on measured characters. Every character here is 10 pixels
// wide and 18 high, as the test font (Liberation Mono at 16 pixels) measures them, so the
// expected positions are worked by hand beside each case.

#include "text/text_layout.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace borderlux;

namespace {

std::vector<LayoutChar> chars(const std::u32string& text, uint8_t align = iejLeft)
{
    std::vector<LayoutChar> out;
    for (char32_t c : text)
        out.push_back({ c, 10, 18, align });
    return out;
}

LayoutBox box(int usableWidth, int usableHeight = 1000)
{
    LayoutBox b;
    b.usableWidth = usableWidth;
    b.usableHeight = usableHeight;
    b.emptyLineHeight = 18;
    return b;
}

struct LineCase {
    const char* what;
    std::u32string text;
    uint8_t align;
    int usableWidth;
    // Per line: first, end, offset.
    std::vector<std::array<int, 3>> lines;
    std::vector<int> x;
};

} // namespace

TEST(TextLayout, BreaksAndAlignsLines)
{
    const LineCase cases[] = {
        // (99 - 20) div 2 = 39.
        { "centred line of width 20 in 99", U"AB", iejCenter, 99, { { 0, 2, 39 } }, { 39, 49 } },
        // Odd room rounds down: (99 - 30) div 2 = 34.
        { "centred, odd room", U"ABC", iejCenter, 99, { { 0, 3, 34 } }, { 34, 44, 54 } },
        // 99 - 20 - 1 = 78.
        { "right", U"AB", iejRight, 99, { { 0, 2, 78 } }, { 78, 88 } },
        { "left", U"AB", iejLeft, 99, { { 0, 2, 0 } }, { 0, 10 } },
        // x + 10 + 2 >= 42 first for D at x = 30: three characters a line; 43 takes four.
        { "edge rule at 42", U"ABCD", iejLeft, 42, { { 0, 3, 0 }, { 3, 4, 0 } }, { 0, 10, 20, 0 } },
        { "edge rule at 43", U"ABCD", iejLeft, 43, { { 0, 4, 0 } }, { 0, 10, 20, 30 } },
        // E would reach 52 >= 50 with no space on the line: the word is cut there.
        { "long word cut at the edge", U"ABCDEFGHIJ", iejLeft, 50,
            { { 0, 4, 0 }, { 4, 8, 0 }, { 8, 10, 0 } }, { 0, 10, 20, 30, 0, 10, 20, 30, 0, 10 } },
        // E would reach 50 + 12 >= 62: the line breaks after the space at 3, which ends it;
        // "DEF" moves down and starts at 0 with no space before it.
        { "break after the last space", U"ABC DEF", iejLeft, 62, { { 0, 4, 0 }, { 4, 7, 0 } },
            { 0, 10, 20, 30, 0, 10, 20 } },
        // The space itself would reach the edge (30 + 12 >= 42): it ends the line.
        { "space at the edge", U"ABC DEF", iejLeft, 42, { { 0, 4, 0 }, { 4, 7, 0 } },
            { 0, 10, 20, 30, 0, 10, 20 } },
        // Right alignment ignores the trailing space: 62 - 30 - 1 = 31 on both lines.
        { "right without the trailing space", U"ABC DEF", iejRight, 62,
            { { 0, 4, 31 }, { 4, 7, 31 } }, { 31, 41, 51, 61, 31, 41, 51 } },
        // A line break ends the line and a paragraph; the empty last line holds the caret.
        { "line breaks", U"A\nB\n", iejLeft, 99, { { 0, 2, 0 }, { 2, 4, 0 }, { 4, 4, 0 } },
            { 0, 10, 0, 10 } },
        // Line width 30 ("AAA" without its space): factor 62 / 31 = 2, x 0, 20, 40, 60; the
        // last line of the paragraph stays left-aligned.
        { "justified", U"AAA BBB", iejJustified, 62, { { 0, 4, 0 }, { 4, 7, 0 } },
            { 0, 20, 40, 60, 0, 10, 20 } },
        // 60 / 31 = 1.935...: 19.35 -> 19, 38.7 -> 38, 58.06 -> 58.
        { "justified positions truncate", U"AAA BBB", iejJustified, 60,
            { { 0, 4, 0 }, { 4, 7, 0 } }, { 0, 19, 38, 58, 0, 10, 20 } },
        // A character wider than the line still takes it; centring it floors -2.5 to -3.
        { "over-wide character centred", U"W", iejCenter, 5, { { 0, 1, -3 } }, { -3 } },
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TextLayout layout = LayOutText(chars(c.text, c.align), box(c.usableWidth));
        ASSERT_EQ(layout.lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(layout.lines[i].first, c.lines[i][0]) << "line " << i;
            EXPECT_EQ(layout.lines[i].end, c.lines[i][1]) << "line " << i;
            EXPECT_EQ(layout.lines[i].offset, c.lines[i][2]) << "line " << i;
        }
        EXPECT_EQ(layout.x, c.x);
    }
}

TEST(TextLayout, LineWidthLeavesOutTrailingSpacesAndBreaks)
{
    const TextLayout layout = LayOutText(chars(U"AB  \nC"), box(99));
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].width, 20);
    EXPECT_EQ(layout.lines[1].width, 10);
    EXPECT_TRUE(layout.lines[0].endsParagraph);
}

TEST(TextLayout, AlignmentComesFromTheLinesLastCharacter)
{
    std::vector<LayoutChar> text = chars(U"AB\nCD");
    text[1].alignment = iejCenter; // B: the first line's last visible character...
    text[2].alignment = iejRight; // ...but the line ends with the break, which is right
    text[4].alignment = iejCenter;
    const TextLayout layout = LayOutText(text, box(99));
    EXPECT_EQ(layout.lines[0].offset, 99 - 20 - 1);
    EXPECT_EQ(layout.lines[1].offset, (99 - 20) / 2);
}

TEST(TextLayout, OnlyLinesThatFitAreDrawn)
{
    // Lines of 18 with 2 between: tops 0, 20, 40. In a usable height of 57 the third line
    // would end at 58: it and every later line are not drawn. Auto height draws them all.
    LayoutBox b = box(99, 57);
    b.lineSpacing = 2;
    const std::vector<LayoutChar> text = chars(U"A\nB\nC\nD");
    TextLayout layout = LayOutText(text, b);
    ASSERT_EQ(layout.lines.size(), 4u);
    EXPECT_EQ(layout.lines[2].top, 40);
    EXPECT_TRUE(layout.lines[1].drawn);
    EXPECT_FALSE(layout.lines[2].drawn);
    EXPECT_FALSE(layout.lines[3].drawn);
    EXPECT_EQ(layout.contentHeight, 60 + 18);

    b.usableHeight = 58;
    EXPECT_TRUE(LayOutText(text, b).lines[2].drawn);

    b.usableHeight = 10;
    b.autoHeight = true;
    layout = LayOutText(text, b);
    EXPECT_TRUE(layout.lines[3].drawn);

    // A fixed line height replaces the characters' own.
    b.fixedLineHeight = 30;
    layout = LayOutText(text, b);
    EXPECT_EQ(layout.lines[1].top, 32);
    EXPECT_EQ(layout.lines[1].height, 30);
}

TEST(TextLayout, EmptyTextHasOneEmptyLine)
{
    LayoutBox b = box(99, 17);
    b.emptyAlignment = iejCenter;
    const TextLayout layout = LayOutText({}, b);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].height, 18);
    EXPECT_EQ(layout.lines[0].offset, 49);
    EXPECT_FALSE(layout.lines[0].drawn);
    EXPECT_EQ(layout.LineOf(0), 0);
}
