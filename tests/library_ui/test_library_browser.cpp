// The library panel's controller: start-up fill, category changes (including one arriving in
// the middle of a fill), the preview, and favourites with their naming.

#include "library/ui/favourites.h"
#include "library/ui/img_m_view.h"
#include "library/ui/library_browser.h"
#include "library/ui/preview_view.h"
#include "tests/util/qt_test_util.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <set>

using namespace borderlux;
using namespace borderlux::test;

namespace {

// Writes a 30 x 20 picture of one colour. QVERIFY2 returns only from this helper, so a failed
// write marks the test failed while the caller carries on.
void writePicture(const QString& path, QColor colour = QColor(10, 20, 30))
{
    QVERIFY2(WriteFilledPicture(path, { 30, 20 }, colour, "PNG"), qPrintable(path));
}

// True only for exactly eight digits, all different, with no leading zero. This is the shape
// RandomDigits(8) must give and that a favourite's file name carries after its first letter.
bool eightDistinctDigits(const QString& digits)
{
    const std::set<QChar> distinct(digits.begin(), digits.end());
    return digits.size() == 8 && distinct.size() == 8 && digits[0] != '0'
        && digits.toLongLong() > 0;
}

} // namespace

// A program folder with frame categories free (2 pictures), my favorite, fancy (1), empty and
// big (40), and stamp categories animals (2), my favorite, flowers (1).
class LibraryFixture {
public:
    // Builds the program tree and clears the user data folder, which initTestCase moves into a
    // temporary folder when XDG_DATA_HOME is unset. It then runs the browser's start-up order:
    // grid setup, the start folder fill, then the category lists. The icon provider records every
    // requested index in icons, so tests can check which images the selectors asked for.
    LibraryFixture()
    {
        program = dir.path() + "/program/";
        userData
            = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Borderlux/";
        // The favourites tests depend on the user data folder being absent until they create it
        // themselves.
        QDir(userData).removeRecursively();
        for (const char* sub : { "frames/free", "frames/fancy", "frames/empty", "frames/big",
                 "stamps/animals", "stamps/flowers" })
            QDir().mkpath(program + sub);
        // The frame list lacks a final CRLF and the stamp list has one; they still give five and
        // three entries.
        QVERIFY(WriteFileBytes(
            program + "frames/f.dat", "free\r\nmy favorite\r\nfancy\r\nempty\r\nbig"));
        QVERIFY(WriteFileBytes(program + "stamps/s.dat", "animals\r\nmy favorite\r\nflowers\r\n"));
        writePicture(program + "frames/free/a01.png", Qt::red);
        writePicture(program + "frames/free/c07.png", Qt::green);
        writePicture(program + "frames/fancy/b01.png", Qt::blue);
        // big gets a00.png to a39.png; it is the folder whose fill
        // categoryChangeDuringFillShowsOneFolder interrupts.
        for (int i = 0; i < 40; ++i)
            writePicture(program + QString("frames/big/a%1.png").arg(i, 2, 10, QChar('0')));
        writePicture(program + "stamps/animals/s01.png");
        writePicture(program + "stamps/animals/s02.png");
        writePicture(program + "stamps/flowers/s10.png", Qt::yellow);

        // 450 pixels wide gives four columns under the width-divided-by-100 rule checked in
        // test_thumbnail_grid, and transitions are set to zero duration.
        grid.resize(450, 120);
        grid.setTransitionDuration(0);
        browser.setProgramFolder([this] { return program; });
        browser.setUserDataFolder(userData);
        browser.setIconProvider([this](int index) {
            icons.push_back(index);
            return QIcon();
        });
        // No menu object is passed, only the two actions whose enabled state PopupMenu2Popup sets.
        browser.setPopupMenu(nullptr, &acFavFrame, &acDelFav);
        browser.SetupGrid();
        browser.FillStartFolder();
        browser.LoadCategoryLists();
    }
    ~LibraryFixture() { QDir(userData).removeRecursively(); }

    // What the user does: pick an entry of a selector.
    void choose(QComboBox& selector, int index)
    {
        // In Qt, setCurrentIndex alone never emits activated, which only user interaction does.
        // Emitting it by hand makes the browser's handler run just as for a real pick.
        selector.setCurrentIndex(index);
        Q_EMIT selector.activated(index);
    }

    QTemporaryDir dir;
    QString program, userData;
    TImgMView grid;
    TImgViewPreview preview;
    QComboBox frames, stamps;
    QAction acFavFrame, acDelFav;
    std::vector<int> icons;
    // Declared last, so it is constructed after, and destroyed before, every widget it is handed a
    // pointer to.
    LibraryBrowser browser { &grid, &preview, &frames, &stamps };
};

class TestLibraryBrowser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startupFillsGridAndSelectors();
    void categoryChanges();
    void categoryChangeDuringFillShowsOneFolder();
    void randomDigits();
    void favouriteNames_data();
    void favouriteNames();
    void favouritesMenuAndDelete();
    void addingFavouriteRefusals();
};

void TestLibraryBrowser::initTestCase()
{
    // The fixture empties the user data folder: never let that be the real one.
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME")) {
        // Static, so the folder outlives every test function and is removed only when the program
        // exits.
        static QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    }
}

// At start-up the grid holds free's two pictures with the first selected, but the preview stays
// empty until a choice or a click. icons holds the five frame lookups, then the three stamp ones.
// The entry at index 1 in each list gets 62, every other entry 61 for frames and 6 for stamps.
void TestLibraryBrowser::startupFillsGridAndSelectors()
{
    LibraryFixture f;
    QCOMPARE(f.grid.gridWidth(), 4);
    QCOMPARE(f.grid.imageCount(), 2);
    QCOMPARE(f.grid.imageFileName(0), f.program + "frames/free/a01.png");
    QCOMPARE(f.grid.selectedImage(), 0);
    QVERIFY(f.preview.fileName().isEmpty());
    QVERIFY(f.preview.IEBitmap().IsEmpty());
    QCOMPARE(f.frames.count(), 5);
    QCOMPARE(f.stamps.count(), 3);
    QCOMPARE(f.frames.currentIndex(), 0);
    QCOMPARE(f.stamps.currentIndex(), 0);
    QCOMPARE(f.frames.itemText(1), QString("my favorite"));
    QCOMPARE(f.icons, (std::vector<int> { 61, 62, 61, 61, 61, 6, 62, 6 }));
}

void TestLibraryBrowser::categoryChanges()
{
    LibraryFixture f;
    f.choose(f.frames, 2); // fancy
    QCOMPARE(f.grid.imageCount(), 1);
    // Choosing a category also loads its first picture into the preview; 30 is the width
    // writePicture gave it.
    QCOMPARE(f.preview.fileName(), f.program + "frames/fancy/b01.png");
    QCOMPARE(f.preview.IEBitmap().Width(), 30);

    // An empty folder empties the grid but keeps the preview.
    f.choose(f.frames, 3);
    QCOMPARE(f.grid.imageCount(), 0);
    QCOMPARE(f.preview.fileName(), f.program + "frames/fancy/b01.png");
    QCOMPARE(f.preview.IEBitmap().Width(), 30);

    // A stamp category shows the stamps and puts the frame selector back to its first entry
    // without its handler refilling the grid with that entry's frames.
    f.choose(f.frames, 2);
    f.choose(f.stamps, 2); // flowers
    QCOMPARE(f.frames.currentIndex(), 0);
    QCOMPARE(f.stamps.currentIndex(), 2);
    QCOMPARE(f.grid.imageCount(), 1);
    QCOMPARE(f.grid.imageFileName(0), f.program + "stamps/flowers/s10.png");
    QCOMPARE(f.preview.fileName(), f.program + "stamps/flowers/s10.png");

    // And back: a frame category resets the stamp selector.
    f.choose(f.frames, 0);
    QCOMPARE(f.stamps.currentIndex(), 0);
    QCOMPARE(f.grid.imageCount(), 2);

    // A user click loads the preview; a damaged file leaves the last good picture there.
    f.grid.show();
    // Cell 1 holds c07.png, the second file of free.
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.cellRect(1).center());
    QCOMPARE(f.preview.fileName(), f.program + "frames/free/c07.png");
    // f.dat is a list file, not a picture, so readFile fails and fileName keeps its previous
    // value.
    QVERIFY(!f.preview.readFile(f.program + "frames/f.dat"));
    QCOMPARE(f.preview.fileName(), f.program + "frames/free/c07.png");
}

// A zero-delay timer runs only from the event loop, so ranInside being true shows the fill of big
// yields to events while it lists. The nested stamp choice must win: only the flowers stamp is in
// the grid and in the preview. The frame selector is back at 0, the paint lock is released and no
// fill is left running.
void TestLibraryBrowser::categoryChangeDuringFillShowsOneFolder()
{
    LibraryFixture f;
    bool ranInside = false;
    // The stamp change arrives while the 40-file frame folder is being listed.
    QTimer::singleShot(0, &f.browser, [&] {
        ranInside = f.browser.isFilling();
        f.choose(f.stamps, 2);
    });
    f.choose(f.frames, 4); // big
    QVERIFY(ranInside);
    QCOMPARE(f.grid.imageCount(), 1);
    QCOMPARE(f.grid.imageFileName(0), f.program + "stamps/flowers/s10.png");
    QCOMPARE(f.preview.fileName(), f.program + "stamps/flowers/s10.png");
    QCOMPARE(f.stamps.currentIndex(), 2);
    QCOMPARE(f.frames.currentIndex(), 0);
    QVERIFY(!f.grid.isPaintLocked());
    QVERIFY(!f.browser.isFilling());
}

// RandomDigits(8) is sampled 2000 times to exercise the distinct-digit and no-leading-zero rules.
// Ten digits must use each digit once, and one digit lies in 1..9. 0, -1 and 11 all give -1;
// eleven distinct digits cannot exist.
void TestLibraryBrowser::randomDigits()
{
    for (int i = 0; i < 2000; ++i)
        QVERIFY(eightDistinctDigits(QString::number(RandomDigits(8))));
    const QString ten = QString::number(RandomDigits(10));
    QCOMPARE(std::set<QChar>(ten.begin(), ten.end()).size(), size_t(10));
    const int64_t one = RandomDigits(1);
    QVERIFY(one >= 1 && one <= 9);
    for (int n : { 0, -1, 11 })
        QCOMPARE(RandomDigits(n), int64_t(-1));
}

// Each row gives the source below the program folder, the favourites folder the copy must land in,
// and the first letter and extension its name keeps. The stem shrinks to its first letter, so
// "frame-a.png" becomes "f" + eight digits + ".png". A letter outside the BMP is kept whole as a
// surrogate pair. A path under stamps/frames/ goes to the stamp favourites.
void TestLibraryBrowser::favouriteNames_data()
{
    QTest::addColumn<QString>("source"); // below the program folder
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("extension");
    QTest::newRow("colour-key frame") << "frames/free/c07.png"
                                      << "my frame favorite"
                                      << "c"
                                      << ".png";
    QTest::newRow("frame-a loses its a") << "frames/free/frame-a.png"
                                         << "my frame favorite"
                                         << "f"
                                         << ".png";
    QTest::newRow("stamp") << "stamps/animals/s01.png"
                           << "my stamp favorite"
                           << "s"
                           << ".png";
    QTest::newRow("non-ASCII first letter") << "frames/free/éclat.jpg"
                                            << "my frame favorite"
                                            << "é"
                                            << ".jpg";
    QTest::newRow("letter outside the BMP") << "frames/free/\U0001D49Cb.png"
                                            << "my frame favorite"
                                            << "\U0001D49C"
                                            << ".png";
    QTest::newRow("stamps wins over frames") << "stamps/frames/s02.png"
                                             << "my stamp favorite"
                                             << "s"
                                             << ".png";
}

// The picture is put alone in the grid and selected, so acFavFrameExecute copies it. The result
// must sit in userData + folder, be named first + eight distinct digits + extension, and have the
// source's exact bytes. Both favourites folders exist afterwards, whichever one was used.
void TestLibraryBrowser::favouriteNames()
{
    QFETCH(QString, source);
    QFETCH(QString, folder);
    QFETCH(QString, first);
    QFETCH(QString, extension);
    LibraryFixture f;
    QVERIFY(QDir().mkpath(f.userData));
    const QString path = f.program + source;
    QDir().mkpath(QFileInfo(path).path());
    writePicture(path, Qt::magenta);
    f.grid.clear();
    f.grid.appendImage(path, Qt::white);
    f.grid.setSelectedImage(0);

    const QString target = f.browser.acFavFrameExecute();
    QVERIFY(!target.isEmpty());
    QCOMPARE(QFileInfo(target).path() + "/", f.userData + folder + "/");
    const QString name = QFileInfo(target).fileName();
    QVERIFY2(name.startsWith(first) && name.endsWith(extension), qPrintable(name));
    QVERIFY2(eightDistinctDigits(name.mid(first.size(), 8)), qPrintable(name));
    // QString sizes count UTF-16 units, so the non-BMP row's first takes two of them; e.g. 2 + 8 +
    // 4 = 14 for ".png".
    QCOMPARE(name.size(), first.size() + 8 + extension.size());
    QFile a(path), b(target);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
    QVERIFY(QDir(f.userData + "my frame favorite").exists());
    QVERIFY(QDir(f.userData + "my stamp favorite").exists());
}

void TestLibraryBrowser::favouritesMenuAndDelete()
{
    LibraryFixture f;
    QVERIFY(QDir().mkpath(f.userData));
    // Outside the favourites category the popup enables adding and disables deleting; inside it,
    // the reverse.
    f.browser.PopupMenu2Popup();
    QVERIFY(f.acFavFrame.isEnabled());
    QVERIFY(!f.acDelFav.isEnabled());
    const QString first = f.browser.acFavFrameExecute();
    f.grid.setSelectedImage(1);
    const QString second = f.browser.acFavFrameExecute();
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QCOMPARE(f.grid.imageCount(), 2); // the shown category is not refilled

    // Both copies went into my frame favorite, so choosing it lists two pictures.
    f.choose(f.frames, 1); // my favorite
    QCOMPARE(f.grid.imageCount(), 2);
    f.browser.PopupMenu2Popup();
    QVERIFY(!f.acFavFrame.isEnabled());
    QVERIFY(f.acDelFav.isEnabled());

    // Deleting removes the selected file and its grid item, but leaves the preview unchanged.
    const QString doomed = f.browser.selectedPath();
    const QString keptPreview = f.preview.fileName();
    f.browser.acDelFavExecute();
    QVERIFY(!QFile::exists(doomed));
    QCOMPARE(f.grid.imageCount(), 1);
    QVERIFY(f.grid.imageFileName(0) != doomed);
    QCOMPARE(f.preview.fileName(), keptPreview);

    // A file that cannot be deleted still leaves the grid.
    f.grid.appendImage(f.userData + "my frame favorite/gone.png", Qt::white);
    f.grid.setSelectedImage(1);
    f.browser.acDelFavExecute();
    QCOMPARE(f.grid.imageCount(), 1);
}

void TestLibraryBrowser::addingFavouriteRefusals()
{
    LibraryFixture f;
    // No user data folder yet: nothing is created, nothing copied.
    QVERIFY(!QFileInfo::exists(f.userData));
    QCOMPARE(f.browser.acFavFrameExecute(), QString());
    QVERIFY(!QFileInfo::exists(f.userData));

    // A file from neither library tree has no target.
    QVERIFY(QDir().mkpath(f.userData));
    // This path lies outside both the program tree and the user data folder, so no target folder
    // is found, even though the name fits the frame rules.
    const QString elsewhere = f.dir.path() + "/a01.png";
    writePicture(elsewhere);
    f.grid.appendImage(elsewhere, Qt::white);
    f.grid.setSelectedImage(f.grid.imageCount() - 1);
    QCOMPARE(f.browser.acFavFrameExecute(), QString());
    QVERIFY(QDir(f.userData + "my frame favorite").isEmpty());
    QVERIFY(QDir(f.userData + "my stamp favorite").isEmpty());
}

QTEST_MAIN(TestLibraryBrowser)
#include "test_library_browser.moc"
