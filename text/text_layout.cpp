/*
 * Breaks measured characters into lines and places them, in two passes. The first pass walks the
 * characters, gives each its x on its line and closes a line at a line break, after the line's
 * last space, or before the character that reaches the edge. The second pass gives each line its
 * top, height, width and alignment, then marks the lines that still fit. The final endLine(n,
 * true) always runs, so there is at least one line.
 */
#include "text/text_layout.h"

#include <algorithm>

namespace borderlux {

namespace {

constexpr char32_t kLineBreak = 10;
constexpr char32_t kSpace = 32;

// C++ division rounds towards zero, so -5 / 2 is -2; this rounds down instead, so -5 gives -((5 +
// 1) / 2) = -3. That matters when centring a line wider than the usable area.
int floorDiv2(int v)
{
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

} // namespace

int TextLayout::LineOf(int index) const
{
    // Lines may be empty (first == end), so the first line whose end lies past index is the one
    // holding it.
    for (size_t i = 0; i < lines.size(); ++i)
        if (index < lines[i].end)
            return int(i);
    return int(lines.size()) - 1;
}

TextLayout LayOutText(std::span<const LayoutChar> chars, const LayoutBox& box)
{
    TextLayout layout;
    const int n = int(chars.size());
    layout.x.assign(size_t(n), 0);

    // Breaking: the characters' x on their line before alignment.
    std::vector<LayoutLine>& lines = layout.lines;
    int first = 0;
    int x = 0;
    int lastSpace = -1;
    auto endLine = [&](int end, bool paragraph) {
        LayoutLine line;
        line.first = first;
        line.end = end;
        line.endsParagraph = paragraph;
        lines.push_back(line);
        first = end;
        x = 0;
        lastSpace = -1;
    };
    for (int i = 0; i < n;) {
        const LayoutChar& c = chars[size_t(i)];
        if (c.code == kLineBreak) {
            layout.x[size_t(i)] = x;
            endLine(i + 1, true);
            ++i;
            continue;
        }
        // The test i > first lets every line take at least one character. For example, with usable
        // width 100, x 90 and width 8, 90 + 8 + 2 = 100 >= 100, so the line ends here.
        if (i > first && x + c.width + 2 >= box.usableWidth) {
            if (c.code == kSpace) {
                layout.x[size_t(i)] = x;
                endLine(i + 1, false);
                ++i;
            } else if (lastSpace >= first) {
                const int next = lastSpace + 1;
                endLine(next, false);
                // Rewinds to the character after the space, so the rest of the word is placed
                // again from x 0 on the new line.
                i = next;
            } else {
                // i does not advance, and first now equals i, so this character starts the next
                // line.
                endLine(i, false);
            }
            continue;
        }
        layout.x[size_t(i)] = x;
        if (c.code == kSpace)
            lastSpace = i;
        x += c.width;
        ++i;
    }
    // The last line: the rest of the text, or the empty line after a final break (where the
    // caret goes).
    endLine(n, true);

    // Heights, widths, alignment and what fits.
    int top = 0;
    bool fits = true;
    for (LayoutLine& line : lines) {
        int height = 0;
        if (line.first < line.end) {
            for (int i = line.first; i < line.end; ++i)
                height = std::max(height, chars[size_t(i)].height);
        } else {
            // An empty line after a final break is as high as the break before it; an empty text
            // uses emptyLineHeight.
            height = line.first > 0 ? chars[size_t(line.first - 1)].height : box.emptyLineHeight;
        }
        if (box.fixedLineHeight != 0)
            height = box.fixedLineHeight;
        line.top = top;
        line.height = height;

        int last = line.end - 1;
        while (last >= line.first
            && (chars[size_t(last)].code == kLineBreak || chars[size_t(last)].code == kSpace))
            --last;
        line.width = last >= line.first ? layout.x[size_t(last)] + chars[size_t(last)].width : 0;

        // The empty line after a break takes the break's alignment through line.end - 1; only an
        // empty text falls back to emptyAlignment.
        const uint8_t align
            = line.end > 0 ? chars[size_t(line.end - 1)].alignment : box.emptyAlignment;
        switch (align) {
        case iejRight:
            // For example, usable width 100 and width 40 give offset 59.
            line.offset = box.usableWidth - line.width - 1;
            break;
        case iejCenter:
            line.offset = floorDiv2(box.usableWidth - line.width);
            break;
        case iejJustified:
            if (!line.endsParagraph) {
                // For example, width 79 in 100 gives a factor of 1.25, so x 40 becomes 50; the
                // offset stays 0.
                const double factor = double(box.usableWidth) / double(line.width + 1);
                for (int i = line.first; i < line.end; ++i)
                    layout.x[size_t(i)] = int(double(layout.x[size_t(i)]) * factor);
            }
            break;
        default:
            break;
        }
        for (int i = line.first; i < line.end; ++i)
            layout.x[size_t(i)] += line.offset;

        // Once a line fails, fits stays false, so no later line is drawn.
        fits = fits && (box.autoHeight || top + height <= box.usableHeight);
        line.drawn = fits;
        top += height + box.lineSpacing;
    }
    const LayoutLine& lastLine = lines.back();
    layout.contentHeight = lastLine.top + lastLine.height;
    return layout;
}

} // namespace borderlux
