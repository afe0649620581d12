// The thumbnail grid and FillThumbnails: which files a folder lists, the column rule, lazy
// thumbnails dropping unreadable files, user-only selection events, and the reduction that
// makes the thumbnails.

#include "library/ui/img_m_view.h"
#include "library/ui/library_browser.h"
#include "library/ui/thumbnail_loader.h"
#include "tests/util/qt_test_util.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace borderlux;
using namespace borderlux::test;

namespace {

// Writes one picture in the given format, filled with (200, 40, 10); the JPEG thumbnail test
// checks that colour at the centre.
void writePicture(const QString& path, const char* format, QSize size = { 40, 30 })
{
    QVERIFY2(WriteFilledPicture(path, size, QColor(200, 40, 10), format), qPrintable(path));
}

// The grid's item file names in grid order, without their folders.
QStringList listedNames(const TImgMView& grid)
{
    QStringList names;
    for (int i = 0; i < grid.imageCount(); ++i)
        names << QFileInfo(grid.imageFileName(i)).fileName();
    return names;
}

} // namespace

class TestThumbnailGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillListsAcceptedPlainFiles_data();
    void fillListsAcceptedPlainFiles();
    void fillStopsAt150Items();
    void damagedFileDisappearsWhenDrawn_data();
    void damagedFileDisappearsWhenDrawn();
    void onlyRowsNeedingDrawingAreDecoded();
    void columnRule_data();
    void columnRule();
    void selectionEventsAreUserOnly();
    void dragStartsAfterFivePixels();
    void reduceAveragesCoveredPixels();
    void largeJpegThumbnailFitsTheBox();
};

// Only plain, non-hidden files are listed, and only when their extension, in any case, is
// admitted; contents are never looked at. So b.dat holding JPEG bytes is skipped, a file named
// just "png" is skipped, pdf and eps are left out, and a PNG named .bmp is listed.
void TestThumbnailGrid::fillListsAcceptedPlainFiles_data()
{
    // Each file is "name:kind"; kind png / jpg write a picture of that format, txt a line of
    // text, dir a sub-folder.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("png, text file, sub-folder") << QStringList { "frame.png:png", "notes.txt:txt",
        "sub.png:dir" } << QStringList { "frame.png" };
    QTest::newRow("extension case and contents ignored") << QStringList { "A.JPG:jpg", "b.dat:jpg",
        "c.Png:png" } << QStringList { "A.JPG", "c.Png" };
    QTest::newRow("hidden files skipped")
        << QStringList { ".hidden.png:png", "shown.png:png" } << QStringList { "shown.png" };
    QTest::newRow("no extension, write-only formats") << QStringList { "png:png", "x.pdf:txt",
        "y.eps:txt", "z.bmp:png" } << QStringList { "z.bmp" };
}

// After a fill the first listed file is selected, and every item gets the background (208, 239,
// 239).
void TestThumbnailGrid::fillListsAcceptedPlainFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);
    QTemporaryDir dir;
    for (const QString& spec : files) {
        const QString name = spec.section(':', 0, 0), kind = spec.section(':', 1);
        const QString path = dir.filePath(name);
        if (kind == "dir")
            QVERIFY(QDir().mkdir(path));
        else if (kind == "txt")
            QVERIFY(WriteFileBytes(path, "not a picture\n"));
        else
            writePicture(path, kind == "png" ? "PNG" : "JPEG");
    }
    TImgMView grid;
    LibraryBrowser browser(&grid, nullptr, nullptr, nullptr);
    QVERIFY(browser.FillThumbnails(dir.path())); // no trailing "/": the fill adds it
    QCOMPARE(listedNames(grid), listed);
    QCOMPARE(grid.selectedImage(), 0);
    QCOMPARE(grid.imageFileName(0), dir.path() + "/" + listed.first());
    QCOMPARE(grid.imageBackground(0), QColor(208, 239, 239));
}

// 200 copies f000 to f199 are made; only 150 reach the grid, f000 through f149, so the fill stops
// at kMaxGridItems.
void TestThumbnailGrid::fillStopsAt150Items()
{
    QTemporaryDir dir;
    writePicture(dir.filePath("seed.png"), "PNG");
    for (int i = 0; i < 200; ++i)
        QVERIFY(QFile::copy(
            dir.filePath("seed.png"), dir.filePath(QString("f%1.png").arg(i, 3, 10, QChar('0')))));
    QVERIFY(QFile::remove(dir.filePath("seed.png")));
    TImgMView grid;
    LibraryBrowser browser(&grid, nullptr, nullptr, nullptr);
    browser.FillThumbnails(dir.path() + "/");
    QCOMPARE(grid.imageCount(), kMaxGridItems);
    QCOMPARE(listedNames(grid).first(), QString("f000.png"));
    QCOMPARE(listedNames(grid).last(), QString("f149.png"));
}

// Each row gives a file that its extension admits but whose bytes cannot be decoded; the last row
// is simply empty.
void TestThumbnailGrid::damagedFileDisappearsWhenDrawn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("damaged PNG") << "a-damaged.png"
                                 << QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x');
    QTest::newRow("damaged JPEG") << "a-damaged.jpg"
                                  << QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(64, 'x');
    QTest::newRow("empty JPEG") << "a-empty.jpg" << QByteArray();
}

// Listing accepts both files and decoding waits for drawing. Once shown, the bad file is removed
// with exactly one thumbnailFailed. Its "a-" name sorts first, so b-good.png moves from index 1 to
// 0 and stays selected.
void TestThumbnailGrid::damagedFileDisappearsWhenDrawn()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    // Accepted by its extension, unreadable when drawn.
    QVERIFY(WriteFileBytes(dir.filePath(name), bytes));
    writePicture(dir.filePath("b-good.png"), "PNG");
    TImgMView grid;
    grid.resize(300, 120);
    LibraryBrowser browser(&grid, nullptr, nullptr, nullptr);
    browser.FillThumbnails(dir.path());
    QCOMPARE(grid.imageCount(), 2);
    QSignalSpy failed(&grid, &TImgMView::thumbnailFailed);
    grid.show();
    QTRY_COMPARE(grid.imageCount(), 1);
    QCOMPARE(listedNames(grid), QStringList { "b-good.png" });
    QCOMPARE(failed.count(), 1);
    QTRY_VERIFY(grid.hasThumbnail(0));
    QCOMPARE(grid.thumbnail(0).size(), QSize(40, 30)); // small pictures are not enlarged
    QCOMPARE(grid.selectedImage(), 0);
}

// 40 copies plus the seed give 41 items. At 400 x 92 with four columns only one row shows. Nothing
// decodes before drawing; then only the visible row and at most one more load. Scrolling to item
// 40 loads it without decoding everything in between, fewer than 20 in all.
void TestThumbnailGrid::onlyRowsNeedingDrawingAreDecoded()
{
    QTemporaryDir dir;
    writePicture(dir.filePath("seed.png"), "PNG");
    for (int i = 0; i < 40; ++i)
        QVERIFY(QFile::copy(
            dir.filePath("seed.png"), dir.filePath(QString("p%1.png").arg(i, 2, 10, QChar('0')))));
    TImgMView grid;
    grid.resize(400, 92); // one row of four visible
    grid.setGridWidth(4);
    LibraryBrowser browser(&grid, nullptr, nullptr, nullptr);
    browser.FillThumbnails(dir.path());
    QCOMPARE(grid.imageCount(), 41);
    auto loaded = [&] {
        int n = 0;
        for (int i = 0; i < grid.imageCount(); ++i)
            n += grid.hasThumbnail(i);
        return n;
    };
    QCOMPARE(loaded(), 0); // nothing is decoded before the grid is drawn
    grid.show();
    // Waiting for no decodes in flight keeps loaded() from still rising while it is counted.
    QTRY_VERIFY(grid.hasThumbnail(3) && grid.decodesInFlight() == 0);
    QVERIFY2(loaded() <= 8, "the visible row and one row ahead");
    grid.ensureVisible(40);
    QTRY_VERIFY(grid.hasThumbnail(40));
    QVERIFY(loaded() < 20);
}

// Columns are the width divided by 100, rounded down: 799 gives 7, 800 gives 8, and 99 gives 0.
void TestThumbnailGrid::columnRule_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("750") << 750 << 7;
    QTest::newRow("799") << 799 << 7;
    QTest::newRow("800") << 800 << 8;
    QTest::newRow("narrower than a thumbnail") << 99 << 0;
}

// SetupGrid takes the columns from the current width, and FormResize recomputes them after a
// resize; for example, 750 + 300 = 1050 gives 10.
void TestThumbnailGrid::columnRule()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    TImgMView grid;
    grid.resize(width, 120);
    LibraryBrowser browser(&grid, nullptr, nullptr, nullptr);
    browser.SetupGrid();
    QCOMPARE(grid.gridWidth(), columns);
    grid.resize(width + 300, 120);
    browser.FormResize();
    QCOMPARE(grid.gridWidth(), (width + 300) / 100);
}

// Six items in four columns fill row 0 and half of row 1. setSelectedImage changes the selection
// silently; only clicks and the wheel emit ImageSelect.
void TestThumbnailGrid::selectionEventsAreUserOnly()
{
    TImgMView grid;
    grid.setTransitionDuration(0);
    grid.resize(400, 200);
    grid.setGridWidth(4);
    for (int i = 0; i < 6; ++i)
        grid.appendImage(QString("/nowhere/%1.png").arg(i), Qt::white);
    QSignalSpy select(&grid, &TImgMView::ImageSelect);
    QSignalSpy apply(&grid, &TImgMView::ImageDblClick);

    grid.setSelectedImage(2);
    QCOMPARE(select.count(), 0);

    const QPoint item5 = grid.cellRect(5).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, item5);
    QCOMPARE(grid.selectedImage(), 5);
    QCOMPARE(select.count(), 1);
    QCOMPARE(select.last().first().toInt(), 5);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, item5);
    QCOMPARE(apply.count(), 1);

    // One notch up selects the previous item; a click on empty space changes nothing.
    QWheelEvent up(QPointF(item5), grid.viewport()->mapToGlobal(QPointF(item5)), {}, { 0, 120 },
        Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid.viewport(), &up);
    QCOMPARE(grid.selectedImage(), 4);
    QCOMPARE(select.last().first().toInt(), 4);
    const int before = int(select.count());
    // Cell 7 holds no item, since only six were added.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.cellRect(7).center());
    QCOMPARE(grid.selectedImage(), 4);
    QCOMPARE(select.count(), before);
}

void TestThumbnailGrid::dragStartsAfterFivePixels()
{
    TImgMView grid;
    grid.resize(400, 200);
    grid.setGridWidth(4);
    grid.appendImage("/nowhere/a.png", Qt::white);
    grid.appendImage("/nowhere/b.png", Qt::white);
    grid.show();
    QSignalSpy starting(&grid, &TImgMView::dragStarting);
    const QPoint at = grid.cellRect(1).center();
    auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
                    Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent event(
            type, QPointF(pos), grid.viewport()->mapToGlobal(QPointF(pos)), button, buttons, {});
        QCoreApplication::sendEvent(grid.viewport(), &event);
    };
    // The threshold is measured on each axis alone. (4, -4) starts nothing although its
    // straight-line length exceeds 5, while (5, 0) does, and dragStarting carries item 1.
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseMove, at + QPoint(4, -4), Qt::LeftButton);
    QCOMPARE(starting.count(), 0);

    send(QEvent::MouseMove, at + QPoint(5, 0), Qt::LeftButton);
    QCOMPARE(starting.count(), 1);
    QCOMPARE(starting.first().first().toInt(), 1);
    send(QEvent::MouseButtonRelease, at + QPoint(5, 0), Qt::NoButton);

    // A press on empty grid space starts a drag as well; it carries the item still selected,
    // which a drop on the view then applies. The right button starts none.
    const QPoint empty = grid.cellRect(3).center();
    QCOMPARE(grid.imageAt(empty), -1);
    send(QEvent::MouseButtonPress, empty, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, empty + QPoint(0, 9), Qt::RightButton, Qt::NoButton);
    send(QEvent::MouseButtonRelease, empty + QPoint(0, 9), Qt::NoButton, Qt::RightButton);
    QCOMPARE(starting.count(), 1);
    // A left press on empty space, then 5 pixels up, starts a drag carrying item 1, which is still
    // selected.
    send(QEvent::MouseButtonPress, empty, Qt::LeftButton);
    send(QEvent::MouseMove, empty + QPoint(0, -5), Qt::LeftButton);
    QCOMPARE(starting.count(), 2);
    QCOMPARE(starting.last().first().toInt(), 1);
    QCOMPARE(grid.selectedImage(), 1);

    // What the main view receives on a drop.
    const std::unique_ptr<QMimeData> mime(TImgMView::thumbnailMimeData("/nowhere/b.png"));
    QVERIFY(TImgMView::isThumbnailDrag(mime.get()));
    QCOMPARE(QString::fromUtf8(mime->data(ThumbnailMimeType)), QString("/nowhere/b.png"));
    QCOMPARE(mime->urls(), QList<QUrl> { QUrl::fromLocalFile("/nowhere/b.png") });
    QVERIFY(!TImgMView::isThumbnailDrag(nullptr));
}

void TestThumbnailGrid::reduceAveragesCoveredPixels()
{
    // 4 x 2 source reduced into a 2 x 1 box: each destination pixel is the mean of a 2 x 2 block.
    TIEBitmap bmp;
    QVERIFY(bmp.Allocate(4, 2, ie24RGB));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            *bmp.PixelPtr(x, y) = TRGB { uint8_t(10 * x + 100 * y), 0, uint8_t(x < 2 ? 255 : 0) };
    // A 4 x 2 picture in a 2 x 2 box keeps its shape and comes out 2 x 1; with no alpha the result
    // is RGB32.
    QImage out = ReduceToFit(bmp, 2, 2);
    QCOMPARE(out.size(), QSize(2, 1));
    QCOMPARE(out.format(), QImage::Format_RGB32);
    QCOMPARE(QColor(out.pixel(0, 0)), QColor(255, 0, 55)); // blue (0 + 10 + 100 + 110) / 4
    // The right block's blue is (20 + 30 + 120 + 130) / 4 = 75, and its red is 0.
    QCOMPARE(QColor(out.pixel(1, 0)), QColor(0, 0, 75));

    // With alpha the colour is weighted by coverage: an opaque red beside a transparent green
    // gives half-covered pure red.
    TIEBitmap two;
    QVERIFY(two.Allocate(2, 1, ie24RGB));
    *two.PixelPtr(0, 0) = TRGB { 0, 0, 255 };
    *two.PixelPtr(1, 0) = TRGB { 0, 255, 0 };
    // Alpha 0 makes the green pixel fully transparent, so it adds coverage of 0 and no colour to
    // the average.
    two.WriteAlpha(1, 0, 0);
    out = ReduceToFit(two, 1, 1);
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    const QColor c = QColor::fromRgba(out.convertToFormat(QImage::Format_ARGB32).pixel(0, 0));
    // Coverage (255 + 0) / 2 rounds to 128. Dividing the premultiplied red back out can land on
    // 254, hence the tolerance on red.
    QCOMPARE(c.alpha(), 128);
    QCOMPARE(c.green(), 0);
    QVERIFY(c.red() >= 254);
}

// Pictures shrink to fit 100 x 80, keep their shape and are never enlarged. 1600 x 1200 is limited
// by width to 100 x 75, 400 x 1000 by height to 32 x 80, and 90 x 60 already fits. The centre
// colour is allowed a difference below 8 because JPEG is lossy.
void TestThumbnailGrid::largeJpegThumbnailFitsTheBox()
{
    struct Case {
        QSize picture, thumbnail;
    };
    const Case cases[] = {
        { { 1600, 1200 }, { 100, 75 } },
        { { 400, 1000 }, { 32, 80 } },
        { { 90, 60 }, { 90, 60 } },
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path
            = dir.filePath(QString("p%1x%2.jpg").arg(c.picture.width()).arg(c.picture.height()));
        writePicture(path, "JPEG", c.picture);
        const QImage thumb = LoadThumbnail(path, 100, 80);
        QCOMPARE(thumb.size(), c.thumbnail);
        const QColor centre = thumb.pixelColor(thumb.width() / 2, thumb.height() / 2);
        QVERIFY2(qAbs(centre.red() - 200) < 8 && qAbs(centre.green() - 40) < 8, qPrintable(path));
    }
}

QTEST_MAIN(TestThumbnailGrid)
#include "test_thumbnail_grid.moc"
