// Printing: the picture handed to the print dialog is the flat picture "Save as..." writes,
// the print area is the selected part of it, and the picture lands on the page unchanged
// (printed to a PDF file through QPrinter and read back out of the file).

#include "document/layer_view.h"
#include "output/flat_picture.h"
#include "output/print_picture.h"
#include "tests/util/qt_test_util.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>
#include <gtest/gtest.h>

namespace borderlux {
namespace {

// A colour that names its place: no two pixels of a picture up to 256 x 256 alike, and never
// grey, so a PDF writer cannot store it as a grey or two-colour image.
TRGB Coded(int x, int y)
{
    return { uint8_t(40 + (x ^ y) % 200), uint8_t(y), uint8_t(x) };
}

// Pixel (x, y) of a picture equals pixel (x + dx, y + dy) of the raster.
::testing::AssertionResult SamePixels(
    const QImage& image, const TIEBitmap& bmp, int dx = 0, int dy = 0)
{
    QPoint at;
    if (test::ImageMatchesRaster(image, bmp, dx, dy, &at))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << at.x() << ", " << at.y() << ") differs";
}

// Photo 120 x 90 (coded), a frame layer with alpha over all of it, a stamp moved past the
// right edge (so the picture is wider than the photo), and a text stand-in drawn on top by the
// objects hook, as the text boxes will be.
struct FramedDocument {
    TIELayerView view;
    FramedDocument()
    {
        view.Proc().SetAutoUndo(false);
        view.LayerAt(0).Bitmap.Assign(test::MakeRaster(120, 90, Coded));
        view.AddLayer();
        TIELayer& frame = view.LayerAt(1);
        frame.Bitmap.Assign(test::MakeSolid(60, 45, test::Rgb(250, 200, 20)));
        TIEBitmap& alpha = frame.Bitmap.AlphaPlane();
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 60; ++x)
                alpha.Row(y)[x] = (x < 6 || y < 6 || x >= 54 || y >= 39) ? 255 : 0;
        frame.DisplayWidth = 120;
        frame.DisplayHeight = 90;
        view.AddLayer();
        TIELayer& stamp = view.LayerAt(2);
        stamp.Bitmap.Assign(test::MakeSolid(30, 20, test::Rgb(10, 90, 250)));
        stamp.OffsetX = 100;
        stamp.OffsetY = 35;
        view.OnDrawObjects = [](TIEBitmap& target, const ObjectDrawContext& c) {
            for (int y = 10; y < 18; ++y)
                for (int x = 10; x < 50; ++x) {
                    const int tx = int((x - c.originX) * c.zoom);
                    const int ty = int((y - c.originY) * c.zoom);
                    if (tx >= 0 && ty >= 0 && tx < target.Width() && ty < target.Height())
                        *target.PixelPtr(tx, ty) = { 0, 0, 255 };
                }
        };
    }
};

TEST(PrintPicture, IsTheSaveAsPictureAndLeavesTheDocumentAlone)
{
    FramedDocument doc;
    const FlatPicture flat = RenderFlatPicture(doc.view);
    ASSERT_EQ(flat.Bitmap().Width(), 130); // the stamp reaches x = 130
    ASSERT_EQ(flat.Bitmap().Height(), 90);

    const QImage picture = RenderPrintPicture(doc.view);
    ASSERT_EQ(picture.size(), QSize(130, 90));
    EXPECT_TRUE(SamePixels(picture, flat.Bitmap()));
    EXPECT_EQ(QColor(picture.pixel(20, 12)), QColor(255, 0, 0)); // the text stand-in
    EXPECT_EQ(doc.view.LayerCount(), 3);
    EXPECT_EQ(doc.view.CurrentLayer(), 2);
    EXPECT_TRUE(doc.view.LayerAt(1).Bitmap.HasAlphaPlane());
    EXPECT_EQ(doc.view.LayerAt(0).Bitmap.ReadRGB(20, 12).r, Coded(20, 12).r);

    // A plain photo is printed from a copy of its own layer.
    TIELayerView plain;
    plain.LayerAt(0).Bitmap.Assign(test::MakeRaster(40, 30, Coded));
    const QImage copy = RenderPrintPicture(plain);
    EXPECT_TRUE(SamePixels(copy, plain.LayerAt(0).Bitmap));
    EXPECT_NE(copy.constBits(), plain.LayerAt(0).Bitmap.Row(0));
}

TEST(PrintPicture, NothingToPrintForAPictureOfOnePixel)
{
    struct Case {
        QSize size;
        bool printable;
    } cases[] = { { { 0, 0 }, false }, { { 1, 1 }, false }, { { 2, 1 }, true }, { { 1, 2 }, true },
        { { 300, 200 }, true } };
    for (const Case& c : cases) {
        const QImage image = c.size.isEmpty() ? QImage() : QImage(c.size, QImage::Format_RGB888);
        EXPECT_EQ(PrintablePicture(image), c.printable) << c.size.width() << "x" << c.size.height();
    }
    TIELayerView blank; // as at start-up: a 1 x 1 photo layer
    blank.BlankCurrent();
    EXPECT_FALSE(PrintablePicture(RenderPrintPicture(blank)));
}

TEST(PrintArea, SelectionMapsThroughTheCurrentLayerIntoThePicture)
{
    FramedDocument doc;
    struct Case {
        const char* what;
        int layer;
        IERect selected; ///< in pixels of that layer's raster, inclusive
        QRect expected; ///< in picture pixels
    } cases[] = {
        // The photo: its pixels are the picture's.
        { "photo", 0, { 30, 20, 89, 69 }, QRect(QPoint(30, 20), QPoint(89, 69)) },
        // The frame's raster is shown at twice its size: raster pixel 10 covers picture 20..21.
        { "frame", 1, { 10, 5, 19, 14 }, QRect(QPoint(20, 10), QPoint(39, 29)) },
        // The stamp sits at (100, 35); its right part lies beyond the photo but inside the
        // picture, which the stamp widens to 130.
        { "stamp", 2, { 0, 0, 29, 19 }, QRect(QPoint(100, 35), QPoint(129, 54)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.view.SetCurrentLayer(c.layer);
        ASSERT_EQ(doc.view.CurrentLayer(), c.layer);
        doc.view.SelectRect(c.selected.left, c.selected.top, c.selected.right, c.selected.bottom);
        EXPECT_EQ(SelectionInPicture(doc.view, 130, 90), c.expected);
        const QImage area = RenderPrintAreaPicture(doc.view);
        ASSERT_EQ(area.size(), c.expected.size());
        const FlatPicture flat = RenderFlatPicture(doc.view);
        EXPECT_TRUE(SamePixels(area, flat.Bitmap(), c.expected.left(), c.expected.top()));
    }
    // Cut to the picture, and nothing without a selection.
    EXPECT_EQ(SelectionInPicture(doc.view, 110, 40), QRect(QPoint(100, 35), QPoint(109, 39)));
    doc.view.Deselect();
    EXPECT_TRUE(SelectionInPicture(doc.view, 130, 90).isNull());
    EXPECT_TRUE(RenderPrintAreaPicture(doc.view).isNull());
}

TEST(PrintPlacement, FitsCentresAndNeverEnlargesUnasked)
{
    using Size = PrintPlacement::Size;
    // A printable area of 8 x 10 inches at 600 dots per inch: 4800 x 6000 dots, at (100, 200).
    const QRectF area(100, 200, 4800, 6000);
    struct Case {
        const char* what;
        QSize picture;
        Size size;
        bool enlarge;
        Qt::Alignment alignment;
        QRectF expected;
    } cases[] = {
        // 2400 x 1200 at 96 per inch would be 25 x 12.5 inches: shrunk by 4800 / 2400 = 2
        // dots per pixel to 4800 x 2400, centred: y = 200 + (6000 - 2400) / 2.
        { "large photo", { 2400, 1200 }, Size::FitPage, false, Qt::AlignCenter,
            { 100, 200 + 1800, 4800, 2400 } },
        // 300 x 200 fits at 96 per inch (600 / 96 = 6.25 dots a pixel: 1875 x 1250) and is
        // not blown up to the page.
        { "small picture", { 300, 200 }, Size::FitPage, false, Qt::AlignCenter,
            { 100 + 1462.5, 200 + 2375, 1875, 1250 } },
        // Asked to, it fills the width: 4800 / 300 = 16 dots a pixel.
        { "small picture enlarged", { 300, 200 }, Size::FitPage, true, Qt::AlignCenter,
            { 100, 200 + 1400, 4800, 3200 } },
        { "top left", { 300, 200 }, Size::FitPage, false, Qt::AlignTop | Qt::AlignLeft,
            { 100, 200, 1875, 1250 } },
        { "bottom right", { 300, 200 }, Size::FitPage, false, Qt::AlignBottom | Qt::AlignRight,
            { 100 + 2925, 200 + 4750, 1875, 1250 } },
        // Actual size may run over the area (the painter cuts it).
        { "actual size", { 960, 96 }, Size::Actual, false, Qt::AlignTop | Qt::AlignLeft,
            { 100, 200, 6000, 600 } },
        { "empty picture", { 0, 0 }, Size::FitPage, false, Qt::AlignCenter, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintPlacement p;
        p.size = c.size;
        p.enlarge = c.enlarge;
        p.alignment = c.alignment;
        const QRectF r = PlacePicture(c.picture, area, 600, p);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-3);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-3);
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-3);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-3);
    }
}

struct PdfImage {
    int width = 0;
    int height = 0;
    QByteArray rgb; ///< width x height x 3 bytes, red, green, blue
};

// The colour images of a PDF file as Qt writes them: an XObject dictionary with /Width,
// /Height, /ColorSpace /DeviceRGB, 8 bits, and a Flate stream.
QList<PdfImage> ImagesOfPdf(const QByteArray& pdf)
{
    QList<PdfImage> images;
    qsizetype at = 0;
    while ((at = pdf.indexOf("/Subtype /Image", at)) >= 0) {
        const qsizetype start = pdf.lastIndexOf("<<", at);
        const qsizetype stream = pdf.indexOf("stream\n", at);
        if (start < 0 || stream < 0)
            break;
        const QString dict = QString::fromLatin1(pdf.mid(start, stream - start));
        at = stream;
        const auto number = [&dict](const char* key) {
            const QRegularExpression re(QStringLiteral("/%1 (\\d+)").arg(QLatin1String(key)));
            const QRegularExpressionMatch m = re.match(dict);
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        };
        if (!dict.contains("/DeviceRGB") || number("BitsPerComponent") != 8)
            continue;
        const qsizetype end = pdf.indexOf("endstream", stream);
        QByteArray data = pdf.mid(stream + 7, end - stream - 7);
        if (data.endsWith('\n'))
            data.chop(1);
        PdfImage image { number("Width"), number("Height"), {} };
        const quint32 expected = quint32(image.width * image.height * 3);
        if (dict.contains("/FlateDecode")) {
            // qUncompress wants the size first, big-endian.
            QByteArray sized(4, '\0');
            for (int i = 0; i < 4; ++i)
                sized[i] = char((expected >> (24 - 8 * i)) & 0xFF);
            data = qUncompress(sized + data);
        }
        image.rgb = data;
        images << image;
    }
    return images;
}

TEST(PrintPicture, ReachesThePdfPagePixelForPixel)
{
    int argc = 1;
    char name[] = "test_output";
    char* argv[] = { name, nullptr };
    const QGuiApplication app(argc, argv); // the PDF engine needs the toolkit
    FramedDocument doc;
    const QImage picture = RenderPrintPicture(doc.view);
    QTemporaryDir dir;
    const QString path = dir.filePath("print.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(PrintPicture(printer, picture, PrintPlacement {}));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<PdfImage> images = ImagesOfPdf(file.readAll());
    ASSERT_EQ(images.size(), 1);
    const PdfImage& printed = images.front();
    ASSERT_EQ(printed.width, 130);
    ASSERT_EQ(printed.height, 90);
    ASSERT_EQ(printed.rgb.size(), 130 * 90 * 3);
    const FlatPicture flat = RenderFlatPicture(doc.view);
    int differing = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 130; ++x) {
            const auto* p
                = reinterpret_cast<const uint8_t*>(printed.rgb.constData()) + (y * 130 + x) * 3;
            const TRGB q = flat.Bitmap().ReadRGB(x, y);
            differing += (p[0] != q.r || p[1] != q.g || p[2] != q.b);
        }
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace borderlux
