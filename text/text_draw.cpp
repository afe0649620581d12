/*
 * Lays out and paints the text of a text-box object with Qt. LayOutTextBox builds a Qt font per
 * character format, measures every character and hands the widths to LayOutText. DrawTextBox then
 * paints the box fill, the border and each character at the positions in that layout. Both take
 * the same box and scale, usually from ObjectBoxAt and FontOfFormat, and the layout must come from
 * the object being drawn.
 */
#include "text/text_draw.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>

namespace borderlux {

namespace {

constexpr char32_t kLineBreak = 10;

// Control characters are measured with the width of a space, so they still take room on a line.
bool measuredAsSpace(char32_t c)
{
    return c < 31 || c == 127;
}

bool drawable(char32_t c)
{
    return c >= 32 && c != 127;
}

QColor colourOf(uint32_t c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

QString charText(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

} // namespace

QFont FontOfFormat(const TIECharFormat& format, double scale, bool antialias)
{
    QFont font(QString::fromStdString(format.faceName));
    font.setStyleStrategy(antialias
            ? QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias)
            : QFont::NoAntialias);
    font.setBold(format.style & fsBold);
    font.setItalic(format.style & fsItalic);
    font.setUnderline(format.style & fsUnderline);
    font.setStrikeOut(format.style & fsStrikeOut);
    // A positive height is a cell height. The font is probed at 100 px and scaled in proportion:
    // height 20 at scale 1.5 with a probe cell of 117 gives lround(3000 / 117) = 26 px.
    if (format.height > 0) {
        // A cell height: the pixel size whose ascent + descent comes closest to it.
        QFont probe = font;
        probe.setPixelSize(100);
        const int cell = std::max(1, QFontMetrics(probe).height());
        font.setPixelSize(std::max(1, int(std::lround(format.height * scale * 100.0 / cell))));
    } else {
        // A negative height is the pixel size itself. Zero falls back to 11, so at scale 2 it
        // gives 22 px.
        const int height = format.height < 0 ? -format.height : 11;
        font.setPixelSize(std::max(1, int(std::lround(height * scale))));
    }
    return font;
}

QRect ObjectBoxAt(const TIEVObject& object, double scale, double originX, double originY)
{
    // The corners may be stored in either order. Width and height add 1 because both corners are
    // inclusive. With x1 = 10, x2 = 4, origin 0 and scale 2, left is 8 and width is (6 + 1) * 2 =
    // 14.
    const int left = int(std::lround((std::min(object.x1, object.x2) - originX) * scale));
    const int top = int(std::lround((std::min(object.y1, object.y2) - originY) * scale));
    const int w = std::max(1, int(std::lround((std::abs(object.x2 - object.x1) + 1) * scale)));
    const int h = std::max(1, int(std::lround((std::abs(object.y2 - object.y1) + 1) * scale)));
    return QRect(left, top, w, h);
}

TextBoxLayout LayOutTextBox(const TIEVObject& object, const QRect& box, double scale,
    bool antialias, const TIECharFormat* emptyFormat)
{
    TextBoxLayout laid;
    laid.box = box;
    laid.scale = scale;
    const size_t n = object.text.size();
    if (object.singleFormat || object.formats.empty())
        laid.formats.push_back(object.ObjectFormat());
    else
        laid.formats = object.formats;
    const bool single = object.singleFormat || object.formats.empty();
    laid.slot.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // A character past the end of formatIndex, or with an index outside the format list, falls
        // back to format 0.
        const int k = single || i >= object.formatIndex.size() ? 0 : object.formatIndex[i];
        laid.slot[i] = k >= 0 && size_t(k) < laid.formats.size() ? k : 0;
    }

    // Fonts and their metrics once per format; widths once per character.
    std::vector<QFontMetrics> metrics;
    laid.fonts.reserve(laid.formats.size());
    metrics.reserve(laid.formats.size());
    for (const TIECharFormat& f : laid.formats) {
        laid.fonts.push_back(FontOfFormat(f, scale, antialias));
        metrics.emplace_back(laid.fonts.back());
        laid.ascents.push_back(metrics.back().ascent());
    }
    laid.chars.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = object.text[i];
        const int k = laid.slot[i];
        const QFontMetrics& m = metrics[size_t(k)];
        LayoutChar& lc = laid.chars[i];
        lc.code = c;
        lc.width = measuredAsSpace(c) ? m.horizontalAdvance(QLatin1Char(' '))
                                      : m.horizontalAdvance(charText(c));
        lc.height = m.height();
        lc.alignment = single ? object.alignment : laid.formats[size_t(k)].alignment;
    }

    LayoutBox lb;
    // Leaves one pixel on each side of the box for the text.
    lb.usableWidth = box.width() - 2;
    lb.usableHeight = box.height() - 2;
    lb.lineSpacing = int(std::lround(object.lineSpacing * scale));
    lb.fixedLineHeight = int(std::lround(object.fixedLineHeight * scale));
    lb.autoHeight = object.autoHeight;
    // The line height and alignment used for empty lines come from emptyFormat when one is given,
    // else from the object's own format.
    const TIECharFormat empty = emptyFormat ? *emptyFormat : object.ObjectFormat();
    lb.emptyLineHeight = QFontMetrics(FontOfFormat(empty, scale, antialias)).height();
    lb.emptyAlignment = object.singleFormat ? object.alignment : empty.alignment;
    laid.layout = LayOutText(laid.chars, lb);
    return laid;
}

void DrawTextBox(
    QPainter& painter, const TIEVObject& object, const TextBoxLayout& laid, bool antialias)
{
    const QRect& box = laid.box;
    // A box of zero width or height paints nothing and leaves the painter untouched.
    if (box.isEmpty())
        return;
    painter.save();
    // Intersecting keeps any clip the caller already set. save() and restore() put it back
    // afterwards.
    painter.setClipRect(box, Qt::IntersectClip);
    // A transparency of 255 is opaque and leaves the opacity as it is. A value of 128 gives about
    // 0.502.
    if (object.transparency < 255)
        painter.setOpacity(std::clamp(object.transparency, 0, 255) / 255.0);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, antialias);

    if (object.boxFillStyle == bsSolid)
        painter.fillRect(box, colourOf(object.brushColour));
    if (object.borderStyle == psSolid) {
        painter.setPen(QPen(colourOf(object.borderColour), 1));
        painter.setBrush(Qt::NoBrush);
        // With a 1-pixel pen, drawRect covers one pixel past the right and bottom edges, so
        // shrinking by one keeps the border inside the box.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }

    const QPoint origin = laid.Origin();
    int currentFont = -1;
    for (const LayoutLine& line : laid.layout.lines) {
        // Once a line is not drawn, the loop stops, and no later line is painted.
        if (!line.drawn)
            break;
        for (int i = line.first; i < line.end; ++i) {
            const LayoutChar& c = laid.chars[size_t(i)];
            if (c.code == kLineBreak)
                continue;
            const int k = laid.slot[size_t(i)];
            const TIECharFormat& f = laid.formats[size_t(k)];
            const int left = origin.x() + laid.layout.x[size_t(i)];
            const int top = origin.y() + line.top;
            // The background is filled even for control characters, because they have a width.
            // Line breaks are skipped before this and get none.
            if (f.backStyle == bsSolid)
                painter.fillRect(QRect(left, top, c.width, c.height), colourOf(f.backColour));
            if (!drawable(c.code))
                continue;
            // The font and pen change only when the format differs from the previous character's.
            if (k != currentFont) {
                painter.setFont(laid.fonts[size_t(k)]);
                painter.setPen(colourOf(f.colour));
                currentFont = k;
            }
            // drawText takes a baseline point, so the ascent of the character's font is added to
            // the line's top.
            painter.drawText(QPoint(left, top + laid.ascents[size_t(k)]), charText(c.code));
        }
    }
    painter.restore();
}

} // namespace borderlux
