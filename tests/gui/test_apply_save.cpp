// Apply and the output commands in the real main window, started by the program's start-up
// sequence over the shipped library: every route to Apply, what it adds for a frame and a
// stamp, Undo of applied layers, "Save as...", "Save", "Share with friends", their silent
// cases and their failed writes.

#include "app/gui/frm_main.h"
#include "app/gui/main_window_factory.h"
#include "library/ui/img_m_view.h"
#include "library/ui/library_browser.h"
#include "library/ui/preview_view.h"
#include "platform/ui/img_vect.h"
#include "tests/util/qt_test_util.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorSpace>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <new>
#include <sys/resource.h>

using namespace borderlux;
using namespace borderlux::test;

namespace {

// The photo under one full-size frame layer with alpha, composited by hand: each channel d
// under the frame's s with coverage a becomes d + floor((s - d) * a / 256).
TIEBitmap composite(const TIEBitmap& photo, const TIEBitmap& frame)
{
    // The loops read the frame at the photo's own coordinates, so the frame must be at least as
    // large as the photo; in these tests it is the applied frame layer, which matches the 201 x
    // 151 photo.
    TIEBitmap out;
    out.Allocate(photo.Width(), photo.Height(), ie24RGB);
    // Without an alpha plane the frame counts as coverage 255 everywhere, which still leaves a
    // trace of the photo: d = 0, s = 200 gives 0 + floor(200 * 255 / 256) = 199, not 200.
    const TIEBitmap* alpha = frame.ExistingAlphaPlane();
    auto blend = [](int d, int s, int a) {
        // Flooring, not truncating, matters when the frame is darker than the photo: d = 100, s =
        // 0, a = 100 gives floor(-39.06) = -40 and so 60, where truncation would give 61. With a
        // at most 255 the result lies between d and s, so the cast to uint8_t never wraps.
        return uint8_t(d + int(std::floor(double((s - d) * a) / 256.0)));
    };
    for (int y = 0; y < photo.Height(); ++y)
        for (int x = 0; x < photo.Width(); ++x) {
            const TRGB d = photo.ReadRGB(x, y);
            const TRGB s = frame.ReadRGB(x, y);
            // The alpha plane holds one byte per pixel, read from row y at column x.
            const int a = alpha ? alpha->Row(y)[x] : 255;
            *out.PixelPtr(x, y)
                = TRGB { blend(d.b, s.b, a), blend(d.g, s.g, a), blend(d.r, s.r, a) };
        }
    return out;
}

// exiv2's command line on a file: its standard output, empty when it fails; ok tells which.
QByteArray exiv2(const QStringList& arguments, bool* ok = nullptr)
{
    // If exiv2 cannot be started, waitForFinished returns false, so a missing tool reads as a
    // failed run.
    QProcess process;
    process.start("exiv2", arguments);
    // A run counts as done only if it ends within 30 seconds with exit code 0; otherwise the
    // caller gets empty output, which never equals a non-empty ICC profile.
    const bool done = process.waitForFinished(30000) && process.exitCode() == 0;
    if (ok)
        *ok = done;
    return done ? process.readAllStandardOutput() : QByteArray();
}

// One message box as the test saw it; buttons is 1 for a recorded call and the real box's button
// count otherwise, so a test can demand a box with a single button.
struct Message {
    QString text;
    QString caption;
    int buttons = 0;
};

// The five ways a user can trigger Apply; apply() drives each one.
enum class Route { Button, AltA, ContextMenu, DoubleClick, Drop };

} // namespace

// Needed so Route can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Route)

class TestApplySave : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_programFolder;
    QString m_photo; // 201 x 151 PNG pattern, copied afresh for every test
    // Owns the window that the start-up sequence returned; m_w is the same object cast to the main
    // window type, and it does not own it.
    std::unique_ptr<QWidget> m_window;
    TfrmMain* m_w = nullptr;
    // Filled by the replaced ShowMessageBox or, with real boxes, by closeOpenMessageBox.
    QList<Message> m_messages;
    // Polls every 20 ms for a modal message box; it runs only while start() was asked for real
    // boxes.
    QTimer m_boxCloser;
    // The folder, proposed name and filter of each SaveDialog call, in order.
    QList<QStringList> m_dialogCalls;
    // What the replaced save dialog returns; an empty answer stands for a cancelled dialog.
    QString m_dialogAnswer;

    // Layer 0 is the photo; each Apply adds a layer above it.
    TIELayerView& view() const { return m_w->Photo().View(); }
    TImgMView* grid() const { return m_w->ImgMViewMain(); }

    // The window as the program starts it, with `photo` on the command line (none when empty).
    // The save dialog answers m_dialogAnswer. Message boxes are recorded instead of shown,
    // unless realBoxes: then the program's own boxes open and are read and closed as they do.
    void start(const QString& photo, bool realBoxes = false)
    {
        // Destroys any earlier window first, so a test can call start() twice and only one window
        // exists.
        m_window.reset();
        QStringList arguments { "borderlux" };
        if (!photo.isEmpty())
            arguments << photo;
        StartupResult started = RunStartupSequence(m_programFolder, arguments, &CreateMainWindow);
        QVERIFY(started.libraryOk);
        m_window = std::move(started.window);
        m_w = qobject_cast<TfrmMain*>(m_window.get());
        QVERIFY(m_w);
        // Either the program's own boxes open and the timer closes them, or ShowMessageBox is
        // replaced and records each box with one button.
        if (realBoxes)
            m_boxCloser.start();
        else
            m_w->ShowMessageBox = [this](const QString& text, const QString& caption) {
                m_messages << Message { text, caption, 1 };
            };
        // The save dialog is replaced in both modes, so no real file dialog ever opens.
        m_w->SaveDialog = [this](const QString& folder, const QString& name, const QString& extra) {
            m_dialogCalls << QStringList { folder, name, extra };
            return m_dialogAnswer;
        };
        m_w->setWindowState(Qt::WindowNoState);
        // A normal state and a fixed size give every test the same grid cell positions.
        m_w->setGeometry(0, 0, 1000, 700);
        m_w->show();
        // Later clicks at cell positions need a shown, exposed viewport.
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
    }

    void closeOpenMessageBox()
    {
        // activeModalWidget may be absent or not a message box; the cast then yields null and the
        // tick does nothing.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        m_messages << Message { box->text(), box->windowTitle(), int(box->buttons().size()) };
        // Clicking Ok ends the box's modal loop, so the program code that opened it can go on.
        box->button(QMessageBox::Ok)->click();
    }

    // Matches on the file name alone and returns the first hit, or -1 when the name is not in the
    // current category.
    int gridIndexOf(const QString& fileName) const
    {
        for (int i = 0; i < grid()->imageCount(); ++i)
            if (QFileInfo(grid()->imageFileName(i)).fileName() == fileName)
                return i;
        return -1;
    }

    // The user clicks the thumbnail of fileName in the grid; the preview follows.
    void pick(const QString& fileName)
    {
        const int i = gridIndexOf(fileName);
        QVERIFY2(i >= 0, qPrintable(fileName));
        // Scrolls so that the cell's centre lies inside the viewport before it is clicked.
        grid()->ensureVisible(i);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->cellRect(i).center());
        QCOMPARE(grid()->selectedImage(), i);
        // The click must both select the cell and load the same file into the preview.
        QCOMPARE(m_w->ImgViewPreView()->fileName(), grid()->imageFileName(i));
    }

    void showStampCategory(const QString& category)
    {
        QComboBox* stamps = m_w->ComboBoxEx2();
        // findText returns -1 for an unknown category, which clears the selector; the next check
        // catches that.
        stamps->setCurrentIndex(stamps->findText(category));
        QVERIFY(stamps->currentIndex() >= 0);
        // Called directly so the grid is refilled with the chosen stamp category.
        m_w->Browser()->ComboBox2Change();
    }

    // Runs Apply the way the route says, for the grid's selected item.
    void apply(Route route)
    {
        const int selected = grid()->selectedImage();
        // The cell centre serves the context-menu and double-click routes; with nothing selected,
        // as in the no-photo case, (5, 5) near the viewport's corner is used.
        const QPoint cell = selected >= 0 ? grid()->cellRect(selected).center() : QPoint(5, 5);
        switch (route) {
        case Route::Button:
            QTest::mouseClick(m_w->findChild<QPushButton*>("Button_Apply"), Qt::LeftButton);
            break;
        case Route::AltA:
            // The Alt mnemonic only reaches the button while the window is active.
            m_w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_w));
            QTest::keyClick(m_w, Qt::Key_A, Qt::AltModifier);
            // The mnemonic presses the button and clicks it a moment later.
            QVERIFY(m_w->findChild<QPushButton*>("Button_Apply")->isDown());
            QTRY_VERIFY(!m_w->findChild<QPushButton*>("Button_Apply")->isDown());
            break;
        case Route::ContextMenu: {
            // The grid's menu opens modally; its "Apply" entry is clicked once it shows.
            bool clicked = false;
            // Queued before the event is sent: the menu's own event loop runs it while the popup
            // shows, and only if that popup is the grid's menu is the entry clicked.
            QTimer::singleShot(0, this, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (menu != m_w->PopupMenu2())
                    return;
                QAction* entry = m_w->Command("acApply");
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
                clicked = true;
            });
            QContextMenuEvent e(
                QContextMenuEvent::Mouse, cell, grid()->viewport()->mapToGlobal(cell));
            // Returns only after the menu has closed, so clicked is already set when it is
            // checked.
            QApplication::sendEvent(grid()->viewport(), &e);
            QVERIFY(clicked);
            break;
        }
        case Route::DoubleClick:
            QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell);
            break;
        case Route::Drop: {
            // No real drag runs: the view's drag handlers are called directly with the grid as
            // source, and the drop is made only after OnDragOver accepts it.
            TImgVect* v = m_w->ImgView_Main();
            QObject* source = grid();
            QVERIFY(v->OnDragOver(source, QPoint(10, 10)));
            v->OnDragDrop(source, QPoint(10, 10));
            break;
        }
        }
    }

private slots:
    void initTestCase()
    {
        const QString program = qEnvironmentVariable("BORDERLUX_PROGRAM_DIR");
        // Without the program folder the whole test case is skipped.
        if (program.isEmpty())
            QSKIP("BORDERLUX_PROGRAM_DIR is not set");
        m_programFolder = program + "/";
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // Emptied so the program starts with no user data left by an earlier run.
        QDir(data).removeRecursively();
        QVERIFY(QDir().mkpath(data));
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath("photos")));
        // The home folder, where "Share with friends" writes.
        QVERIFY(QDir().mkpath(m_dir.filePath("home")));
        // Points the home folder into the temporary folder; the failed-write test changes HOME and
        // restores it here.
        qputenv("HOME", QFile::encodeName(m_dir.filePath("home")));
        m_boxCloser.setInterval(20);
        // The timer is only connected here; start() decides whether it runs.
        connect(&m_boxCloser, &QTimer::timeout, this, &TestApplySave::closeOpenMessageBox);
    }

    void init()
    {
        m_messages.clear();
        m_dialogCalls.clear();
        m_dialogAnswer.clear();
        m_photo = m_dir.filePath("photos/holiday.png");
        // Removed first so each test starts from a freshly written photo, also after "Save" has
        // overwritten it.
        QFile::remove(m_photo);
        // A photo whose pixel (x, y) has red x, green y and blue 7: any pixel names its place.
        QVERIFY(WritePicture(m_photo, 201, 151, Coded));
    }

    void cleanup()
    {
        // Stopped before the window goes, so the timer does not poll while the window is
        // destroyed.
        m_boxCloser.stop();
        m_window.reset();
        m_w = nullptr;
        // Clears the photos folder, including saved pictures, the camera files and the
        // "not-a-folder" blocker.
        for (const QString& name : QDir(m_dir.filePath("photos")).entryList(QDir::Files))
            QFile::remove(m_dir.filePath("photos/" + name));
    }

    // --- Apply --------------------------------------------------------------------------

    void everyRouteAppliesTheSelectedFrameOrStamp_data()
    {
        // Each row runs the whole test below through one route.
        QTest::addColumn<Route>("route");
        QTest::newRow("Apply button") << Route::Button;
        QTest::newRow("Alt+A") << Route::AltA;
        QTest::newRow("grid context menu") << Route::ContextMenu;
        QTest::newRow("double-click in the grid") << Route::DoubleClick;
        QTest::newRow("drop on the main view") << Route::Drop;
    }

    void everyRouteAppliesTheSelectedFrameOrStamp()
    {
        QFETCH(Route, route);

        // No photo read yet: the message box and nothing else.
        start(QString(), true);
        apply(route);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QString("Please open a image file first."));
        QCOMPARE(m_messages[0].caption, QString("Info"));
        QCOMPARE(m_messages[0].buttons, 1);
        // Even without a photo the view holds one layer, and Apply adds none.
        QCOMPARE(view().LayerCount(), 1);
        QCOMPARE(m_w->Photo().MouseInteraction(), kMouseNone);
        m_messages.clear();

        // With the photo open, an "a" frame: the file scaled to the photo, alpha from its red,
        // covering the photo's rectangle exactly.
        m_w->OpenDialog = [this] { return m_photo; };
        m_w->Command("acOpenFile")->trigger();
        pick("a001.png");
        apply(route);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(view().LayerCount(), 2);
        {
            const TIELayer& frame = view().LayerAt(1);
            QCOMPARE(frame.Bitmap.Width(), 201);
            QCOMPARE(frame.Bitmap.Height(), 151);
            QCOMPARE(frame.DisplayWidth, 201);
            QCOMPARE(frame.DisplayHeight, 151);
            QCOMPARE(frame.OffsetX, 0);
            QCOMPARE(frame.OffsetY, 0);
            const TIEBitmap* alpha = frame.Bitmap.ExistingAlphaPlane();
            QVERIFY(alpha);
            // Every alpha byte equals the red channel of the same pixel.
            for (int y = 0; y < 151; ++y)
                for (int x = 0; x < 201; ++x)
                    QCOMPARE(alpha->Row(y)[x], frame.Bitmap.ReadRGB(x, y).r);
            // A frame, not a wash: nearly opaque at the rim, see-through in the middle.
            QVERIFY(alpha->Row(3)[3] > 200);
            // (100, 75) is the centre pixel of the 201 x 151 photo.
            QCOMPARE(int(alpha->Row(75)[100]), 0);
        }
        // After Apply the new layer can be moved and resized with the mouse, in the document and
        // in the view, and no busy cursor is left over.
        QCOMPARE(m_w->Photo().MouseInteraction(), kMouseMoveResize);
        QCOMPARE(m_w->ImgView_Main()->MouseInteraction(), kMouseMoveResize);
        QVERIFY(!QApplication::overrideCursor());

        // An "s" stamp over it: the preview's picture at its own size, centred on the photo,
        // the half of the size difference truncated towards zero (-109.5 -> -109).
        showStampCategory("fun");
        pick("s002.png");
        apply(route);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(view().LayerCount(), 3);
        const TIELayer& stamp = view().LayerAt(2);
        const TIEBitmap file = ReadPicture(m_programFolder + "stamps/fun/s002.png");
        QCOMPARE(file.Width(), 420);
        QCOMPARE(file.Height(), 240);
        QVERIFY(SamePixels(stamp.Bitmap, file));
        QCOMPARE(stamp.DisplayWidth, 420);
        QCOMPARE(stamp.DisplayHeight, 240);
        // Worked values: (201 - 420) / 2 = -109.5 gives -109, and (151 - 240) / 2 = -44.5 gives
        // -44.
        QCOMPARE(stamp.OffsetX, int(std::trunc((201 - 420) / 2.0)));
        QCOMPARE(stamp.OffsetY, int(std::trunc((151 - 240) / 2.0)));
        QCOMPARE(stamp.OffsetX, -109);
        // The stamp becomes the current layer.
        QCOMPARE(view().CurrentLayer(), 2);
        QCOMPARE(m_w->Photo().MouseInteraction(), kMouseMoveResize);
        QVERIFY(!QApplication::overrideCursor());
    }

    void undoTakesAppliedLayersBackOneByOne()
    {
        start(m_photo);
        pick("a001.png");
        m_w->Command("acApply")->trigger();
        showStampCategory("fun");
        pick("s001.png");
        m_w->Command("acApply")->trigger();
        QCOMPARE(view().LayerCount(), 3);

        m_w->Command("acUndo")->trigger();
        QCOMPARE(view().LayerCount(), 2);
        // The layer left is the frame, 201 wide; the stamp was 420 wide.
        QCOMPARE(view().LayerAt(1).Bitmap.Width(), 201); // the frame stays
        QCOMPARE(m_w->Photo().MouseInteraction(), kMouseMoveResize);
        m_w->Command("acUndo")->trigger();
        QCOMPARE(view().LayerCount(), 1);
        // With only the photo left, mouse interaction returns to none and the photo's pixels are
        // untouched.
        QCOMPARE(m_w->Photo().MouseInteraction(), kMouseNone);
        QVERIFY(SamePixels(view().LayerAt(0).Bitmap, ReadPicture(m_photo)));
    }

    void aCommandOutOfMemoryIsReportedAndTheWindowGoesOn()
    {
        start(m_photo);
        // The command's handler is replaced by one that throws; the window must report it through
        // the recorded message box and stay usable, as the Apply that follows shows.
        m_w->WireCommand("acSharePhoto", [] { throw std::bad_alloc(); });
        m_w->Command("acSharePhoto")->trigger();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].text.contains("memory"));
        pick("a001.png");
        m_w->Command("acApply")->trigger();
        QCOMPARE(view().LayerCount(), 2);
    }

    // --- Output -------------------------------------------------------------------------

    void saveAsProposesFramedNameAndWritesTheFramedPicture()
    {
        start(m_photo);
        pick("a001.png");
        m_w->Command("acApply")->trigger();
        TIEBitmap frame;
        // A copy of the frame as applied, so later checks do not depend on the layer itself.
        frame.Assign(view().LayerAt(1).Bitmap);
        m_dialogAnswer = m_dir.filePath("photos/framed-holiday.png");
        m_w->Command("acSaveFile")->trigger();

        QCOMPARE(m_dialogCalls.size(), 1);
        // The proposed folder ends with "/", the name is "framed-" plus the photo's name, and the
        // filter follows the photo's extension.
        QCOMPARE(m_dialogCalls[0],
            (QStringList { m_dir.filePath("photos") + "/", "framed-holiday.png", "*.png" }));
        QVERIFY(m_messages.isEmpty());
        const TIEBitmap saved = ReadPicture(m_dialogAnswer);
        QVERIFY(SamePixels(saved, composite(ReadPicture(m_photo), frame)));
        // The document keeps its layers as they were.
        QCOMPARE(view().LayerCount(), 2);
        QVERIFY(SamePixels(view().LayerAt(1).Bitmap, frame));
        QVERIFY(view().LayerAt(1).Bitmap.HasAlphaPlane());
    }

    void saveReplacesThePhotoAndKeepsTheLayers()
    {
        start(m_photo);
        const TIEBitmap original = ReadPicture(m_photo);
        pick("a001.png");
        m_w->Command("acApply")->trigger();
        TIEBitmap frame;
        frame.Assign(view().LayerAt(1).Bitmap);
        // "acSaveAs" is the plain "Save": it writes over the opened photo without asking, so no
        // dialog call is recorded.
        m_w->Command("acSaveAs")->trigger();

        QVERIFY(m_dialogCalls.isEmpty());
        QVERIFY(m_messages.isEmpty());
        QVERIFY(SamePixels(ReadPicture(m_photo), composite(original, frame)));
        QCOMPARE(view().LayerCount(), 2);
        // The file now holds the composite while layer 0 still holds the unframed photo.
        QVERIFY(SamePixels(view().LayerAt(0).Bitmap, original));
        QVERIFY(SamePixels(view().LayerAt(1).Bitmap, frame));
    }

    void shareWritesTheJpegShareFile()
    {
        start(m_photo);
        pick("a001.png");
        m_w->Command("acApply")->trigger();
        const QString share = m_dir.filePath("home/borderluxshare.jpg");
        QFile old(share);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // A non-JPEG file in the share's place shows that sharing replaces it.
        old.write("an earlier share file");
        old.close();
        m_w->Command("acSharePhoto")->trigger();
        QVERIFY(m_messages.isEmpty());
        // FF D8 FF is the start of every JPEG stream, so the old content is gone.
        QVERIFY(FileBytes(share).startsWith("\xFF\xD8\xFF"));
        const TIEBitmap shared = ReadPicture(share);
        QCOMPARE(shared.Width(), 201);
        QCOMPARE(shared.Height(), 151);
        QCOMPARE(view().LayerCount(), 2);
    }

    void saveAsAndShareKeepThePhotosMetadata()
    {
        // A camera JPEG stored sideways (orientation 6) with date taken, camera, GPS position
        // and serial number, and a Display P3 profile, all put in by exiv2's command line.
        const QString camera = m_dir.filePath("photos/camera.jpg");
        QVERIFY(WritePicture(camera, 201, 151, Coded));
        // exiv2's -iC inserts the profile from the file of the same base name ending in .icc,
        // which is why it is written there.
        const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
        QFile profile(m_dir.filePath("photos/camera.icc"));
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write(icc);
        profile.close();
        bool ok = false;
        exiv2({ "-M", "set Exif.Image.Model Ascii Camera 5", "-M",
                  "set Exif.Image.Orientation Short 6", "-M",
                  "set Exif.Photo.DateTimeOriginal Ascii 2023:07:14 10:20:30", "-M",
                  "set Exif.Photo.BodySerialNumber Ascii BODY-123", "-M",
                  "set Exif.GPSInfo.GPSLatitude Rational 48/1 51/1 24/1", "-M",
                  "set Exif.GPSInfo.GPSLatitudeRef Ascii N", camera },
            &ok);
        QVERIFY2(ok, "exiv2 (scripts/setup installs it) could not tag the photo");
        exiv2({ "-iC", camera }, &ok);
        QVERIFY(ok);
        // The profile must come back byte for byte before the program ever sees the photo.
        QCOMPARE(exiv2({ "-pC", camera }), icc);

        start(camera);
        // Orientation 6 turns the stored 201 x 151 picture upright, so it reads 151 wide.
        QCOMPARE(view().LayerAt(0).Bitmap.Width(), 151); // upright
        pick("a001.png");
        m_w->Command("acApply")->trigger();
        m_dialogAnswer = m_dir.filePath("photos/framed-camera.jpg");
        m_w->Command("acSaveFile")->trigger();
        QVERIFY(m_messages.isEmpty());
        const QByteArray listing = exiv2({ "-pa", m_dialogAnswer });
        // In each line "+" allows exiv2's runs of spaces between columns; the saved pixels are
        // upright, so orientation becomes top-left and the dimensions are 151 x 201.
        for (const char* line : { "Exif.Photo.DateTimeOriginal +Ascii +20 +2023:07:14 10:20:30\n",
                 "Exif.Image.Model +Ascii +9 +Camera 5\n",
                 "Exif.GPSInfo.GPSLatitude +Rational +3 +48deg 51' 24\"\n",
                 "Exif.Image.Orientation +Short +1 +top, left\n",
                 "Exif.Photo.PixelXDimension +Long +1 +151\n",
                 "Exif.Photo.PixelYDimension +Long +1 +201\n" })
            QVERIFY2(QRegularExpression(line).match(QString::fromUtf8(listing)).hasMatch(), line);
        // The saved file keeps the same profile bytes.
        QCOMPARE(exiv2({ "-pC", m_dialogAnswer }), icc);

        // "Share with friends": the date stays, the position and the serial number do not.
        m_w->Command("acSharePhoto")->trigger();
        const QString share = m_dir.filePath("home/borderluxshare.jpg");
        const QString shared = QString::fromUtf8(exiv2({ "-pa", share }));
        QVERIFY2(shared.contains("2023:07:14 10:20:30"), qPrintable(shared));
        QVERIFY2(!shared.contains("GPS"), qPrintable(shared));
        QVERIFY2(!shared.contains("BODY-123"), qPrintable(shared));
        QCOMPARE(exiv2({ "-pC", share }), icc);
    }

    void nothingToWriteSaysNothing()
    {
        // A cancelled dialog writes nothing.
        start(m_photo);
        const QStringList before = QDir(m_dir.filePath("photos")).entryList(QDir::Files);
        // An empty answer cancels the dialog.
        m_dialogAnswer.clear();
        m_w->Command("acSaveFile")->trigger();
        QCOMPARE(m_dialogCalls.size(), 1);
        QCOMPARE(QDir(m_dir.filePath("photos")).entryList(QDir::Files), before);

        // Without a photo: "Save" has no target, "Save as..." proposes "framed-" in the
        // dialog's default folder.
        start(QString());
        m_dialogCalls.clear();
        m_w->Command("acSaveAs")->trigger();
        m_w->Command("acSaveFile")->trigger();
        // Only "Save as..." asked: "Save" made no call, and without a photo the folder is empty,
        // the name is "framed-" and the filter is "*".
        QCOMPARE(m_dialogCalls, (QList<QStringList> { { "", "framed-", "*" } }));
        QCOMPARE(QDir(m_dir.filePath("photos")).entryList(QDir::Files), before);
        QVERIFY(m_messages.isEmpty());

        // A photo the reader cannot read is never overwritten by the blank view "Save" has.
        const QString damaged = m_dir.filePath("photos/damaged.jpg");
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Starts like a JPEG but holds text, so the reader fails on it.
        file.write("\xFF\xD8\xFF not really a photo");
        file.close();
        const QByteArray bytes = FileBytes(damaged);
        start(damaged);
        m_w->Command("acSaveAs")->trigger();
        QCOMPARE(FileBytes(damaged), bytes);
        QVERIFY(m_messages.isEmpty());
    }

    void aFailedWriteIsReportedAndLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("command");
        // "not-a-folder" is a regular file, so a path under it cannot be created.
        QTest::addColumn<QString>("target"); // relative to the test folder
        QTest::newRow("Save as... under a regular file")
            << "acSaveFile"
            << "photos/not-a-folder/framed-holiday.png";
        QTest::newRow("Save beyond the file-size limit") << "acSaveAs"
                                                         << "photos/holiday.png";
        QTest::newRow("Share with a regular file as home")
            << "acSharePhoto"
            << "photos/not-a-folder/borderluxshare.jpg";
    }

    void aFailedWriteIsReportedAndLeavesTheOldFile()
    {
        QFETCH(QString, command);
        QFETCH(QString, target);
        // Created before the program starts, for all three rows.
        QFile blocker(m_dir.filePath("photos/not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("a file where a folder is expected");
        blocker.close();
        start(m_photo);
        pick("a001.png");
        m_w->Command("acApply")->trigger();
        const QByteArray photoBytes = FileBytes(m_photo);
        const QStringList before = QDir(m_dir.filePath("photos")).entryList(QDir::Files);
        m_dialogAnswer = m_dir.filePath(target);
        // With HOME pointing at a regular file, the share file's path below it cannot be written.
        qputenv("HOME", QFile::encodeName(m_dir.filePath("photos/not-a-folder")));

        // As root no permission stops a write; a file-size limit does.
        rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        // With SIGXFSZ ignored, passing the size limit makes the write fail instead of ending the
        // process.
        void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        if (command == "acSaveAs") {
            rlimit low = saved;
            // Only "Save" gets the 1024-byte limit, since neither of its paths is blocked.
            low.rlim_cur = 1024;
            setrlimit(RLIMIT_FSIZE, &low);
        }
        m_w->Command(command.toStdString())->trigger();
        // Restored right after the command, before any check can end the test early, so later
        // tests write normally.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        qputenv("HOME", QFile::encodeName(m_dir.filePath("home")));

        // Exactly one "Info" message, naming the target path.
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].caption, QString("Info"));
        QVERIFY2(
            m_messages[0].text.contains(m_dir.filePath(target)), qPrintable(m_messages[0].text));
        // The photo, the folder's file list and the layers are all left as they were.
        QCOMPARE(FileBytes(m_photo), photoBytes);
        QCOMPARE(QDir(m_dir.filePath("photos")).entryList(QDir::Files), before);
        QCOMPARE(view().LayerCount(), 2);
    }
};

// QTEST_MAIN creates the application and runs the private slots in order; the moc include is
// needed because Q_OBJECT sits in a .cpp file.
QTEST_MAIN(TestApplySave)
#include "test_apply_save.moc"
