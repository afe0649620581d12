// "Print" and "Print Area" in the real main window, started by the program's start-up sequence
// over the shipped library: what reaches the print dialog, that the document stays as it was,
// and the print-area window.

#include "app/core/app_paths.h"
#include "app/core/options.h"
#include "app/gui/frm_main.h"
#include "app/gui/main_window_factory.h"
#include "library/ui/img_m_view.h"
#include "library/ui/library_browser.h"
#include "output/ui/frm_print_info.h"
#include "platform/image_io/image_io.h"
#include "platform/ui/img_vect.h"
#include "tests/util/qt_test_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace borderlux;
using namespace borderlux::test;

namespace {

// A colour that names its place on a photo up to 1024 x 1024: red and green the low bits of x
// and y, blue their high bits.
TRGB coded(int x, int y)
{
    // The three parts are one byte of high bits with 0x80 always set, then y's low byte, then x's
    // low byte; x = 300, y = 10 gives 0x80 | 1 << 4 | 0 = 144, then 10, then 44.
    return { uint8_t(((x >> 8) << 4) | (y >> 8) | 0x80), uint8_t(y & 255), uint8_t(x & 255) };
}

// What the tests compare of the document: every layer's place, size, raster and alpha, the
// current layer and the undo history.
QStringList documentState(TIELayerView& v)
{
    // One line per layer and a last line for the current layer and snapshot count; two states are
    // equal only when all lines match in order.
    QStringList state;
    for (int i = 0; i < v.LayerCount(); ++i) {
        const TIELayer& l = v.LayerAt(i);
        // The checksum is order-sensitive and wraps modulo 2^64: pixels packed as 1 then 2 give 1
        // * 31 + 2 = 33, swapped they give 2 * 31 + 1 = 63, so a moved pixel changes it as well as
        // a changed one.
        quint64 sum = 0;
        for (int y = 0; y < l.Bitmap.Height(); ++y)
            for (int x = 0; x < l.Bitmap.Width(); ++x) {
                const TRGB p = l.Bitmap.ReadRGB(x, y);
                sum = sum * 31 + p.r * 65536u + p.g * 256u + p.b;
            }
        // Only whether an alpha plane exists is recorded, not its contents.
        const TIEBitmap* alpha = l.Bitmap.ExistingAlphaPlane();
        state << QStringLiteral("%1: %2,%3 %4x%5 shown %6x%7 alpha %8 sum %9 T%10")
                     .arg(i)
                     .arg(l.OffsetX)
                     .arg(l.OffsetY)
                     .arg(l.Bitmap.Width())
                     .arg(l.Bitmap.Height())
                     .arg(l.DisplayWidth)
                     .arg(l.DisplayHeight)
                     .arg(alpha ? 1 : 0)
                     .arg(sum)
                     .arg(l.Transparency);
    }
    // Including the snapshot count makes a hidden undo step show up as a difference.
    state << QStringLiteral("current %1 snapshots %2")
                 .arg(v.CurrentLayer())
                 .arg(v.Proc().SnapshotCount());
    return state;
}

// One message box the window asked for, recorded instead of shown.
struct Message {
    QString text;
    QString caption;
};

} // namespace

// Each test starts its own main window through start() and cleanup() destroys it, so no window
// carries over from one test to the next.
class TestPrintCommands : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Ends in a slash, since apply() and RunStartupSequence join it with relative paths directly.
    QString m_programFolder;
    // Owns the window; m_w is the same object cast to TfrmMain and does not own it.
    std::unique_ptr<QWidget> m_window;
    TfrmMain* m_w = nullptr;
    // Every picture handed to the print hook, in the order printed.
    QList<QImage> m_printed;
    QList<Message> m_messages;
    // What the save dialog hook answers; init() empties it.
    QString m_saveAs;

    TIELayerView& view() const { return m_w->Photo().View(); }

    // The window as the program starts it with `photo` on the command line (none when empty);
    // the print dialog records the picture it is given, unless realDialog.
    void start(const QString& photo, bool realDialog = false)
    {
        // The previous window is destroyed before the start-up sequence builds the next one.
        m_window.reset();
        // The first argument is the program name, as in a real command line; the photo, if any,
        // follows.
        QStringList arguments { "borderlux" };
        if (!photo.isEmpty())
            arguments << photo;
        StartupResult started = RunStartupSequence(m_programFolder, arguments, &CreateMainWindow);
        // A missing or unreadable library makes every later step meaningless, so the start stops
        // here.
        QVERIFY(started.libraryOk);
        m_window = std::move(started.window);
        // qobject_cast yields null if the factory made some other widget, which the next check
        // catches.
        m_w = qobject_cast<TfrmMain*>(m_window.get());
        QVERIFY(m_w);
        if (!realDialog)
            m_w->PrintDialog = [this](const QImage& picture) { m_printed << picture; };
        m_w->ShowMessageBox = [this](const QString& text, const QString& caption) {
            m_messages << Message { text, caption };
        };
        // The folder, name and filter the window proposes are ignored; the save goes to m_saveAs.
        m_w->SaveDialog
            = [this](const QString&, const QString&, const QString&) { return m_saveAs; };
        // A fixed, non-maximised 1000 x 700 window keeps results that depend on the view's size
        // the same on every screen.
        m_w->setWindowState(Qt::WindowNoState);
        m_w->setGeometry(0, 0, 1000, 700);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
    }

    // The user picks a library file in its category and applies it.
    void apply(const QString& relative)
    {
        const QFileInfo file(m_programFolder + relative);
        // Paths under "stamps/" go to the stamp selector, every other path to the frame selector.
        const bool stamp = relative.startsWith("stamps/");
        QComboBox* selector = stamp ? m_w->ComboBoxEx2() : m_w->ComboBoxEx1();
        // The category is the name of the file's folder: "frames/free/a001.png" selects "free"; an
        // unknown name gives index -1, which the next check rejects.
        selector->setCurrentIndex(selector->findText(file.dir().dirName()));
        QVERIFY(selector->currentIndex() >= 0);
        // The browser's change handler is called directly so the grid is refilled for the chosen
        // category before it is searched.
        if (stamp)
            m_w->Browser()->ComboBox2Change();
        else
            m_w->Browser()->ComboBox1Change();
        TImgMView* grid = m_w->ImgMViewMain();
        int item = -1;
        // Grid items are matched by file name only; if several match, the last one wins.
        for (int i = 0; i < grid->imageCount(); ++i)
            if (QFileInfo(grid->imageFileName(i)).fileName() == file.fileName())
                item = i;
        QVERIFY2(item >= 0, qPrintable(relative));
        // Both the grid's selection and the browser's select handler are set, as a click would,
        // before Apply is triggered.
        grid->setSelectedImage(item);
        m_w->Browser()->ImgMViewMainImageSelect(item);
        m_w->Command("acApply")->trigger();
    }

    // Every print-area window that is still a child of the main window, visible or not.
    QList<TfrmPrintInfo*> printInfoWindows() const { return m_w->findChildren<TfrmPrintInfo*>(); }

private slots:
    void initTestCase()
    {
        const QString program = qEnvironmentVariable("BORDERLUX_PROGRAM_DIR");
        QVERIFY2(!program.isEmpty(), "BORDERLUX_PROGRAM_DIR is not set");
        m_programFolder = program + "/";
        // Stored user data from earlier runs is removed so each run starts from the same options.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QDir(data).removeRecursively();
        // No welcome window over the tests.
        WriteOption(OptionFilePath(UserDataFolder(GetAppDataFolder())), kOptionSection,
            kShowAtStartKey, "no");
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        m_printed.clear();
        m_messages.clear();
        m_saveAs.clear();
    }

    void cleanup()
    {
        // Resetting also clears the window's hooks, which capture this test object; m_w is cleared
        // so it cannot dangle.
        m_window.reset();
        m_w = nullptr;
    }

    // --- Print --------------------------------------------------------------------------

    void printIsTheSaveAsPictureAndTheDocumentStaysAsItWas()
    {
        const QString photo = m_dir.filePath("beach.png");
        // Odd sizes make any off-by-one in the printed picture's size visible.
        QVERIFY(WritePicture(photo, 201, 151, coded));
        start(photo);
        // An undo history to keep: one snapshot of the photo.
        m_w->Photo().Proc().SaveSnapshot();
        // Applying a frame and then a stamp adds two layers over the photo.
        apply("frames/free/a001.png");
        apply("stamps/fun/s002.png");
        QCOMPARE(view().LayerCount(), 3);
        // Text boxes are drawn over the layers by the objects hook; a stand-in draws a bar.
        view().OnDrawObjects = [](TIEBitmap& target, const ObjectDrawContext& c) {
            // The bar covers photo columns 30 to 119 and rows 20 to 29.
            for (int y = 20; y < 30; ++y)
                for (int x = 30; x < 120; ++x) {
                    // Photo coordinates are moved to the target through the context's origin and
                    // zoom; at origin 0, 0 and zoom 1 a pixel stays where it is.
                    const int tx = int((x - c.originX) * c.zoom);
                    const int ty = int((y - c.originY) * c.zoom);
                    // Pixels that fall outside the target are skipped, so a small or offset target
                    // is not written past its edges.
                    if (tx >= 0 && ty >= 0 && tx < target.Width() && ty < target.Height())
                        *target.PixelPtr(tx, ty) = { 255, 0, 0 };
                }
        };
        const QStringList before = documentState(view());
        // Printing must not leave the mouse mode changed either.
        const TMouseInteraction interaction = m_w->Photo().MouseInteraction();

        m_w->Command("acPrint")->trigger();
        QCOMPARE(m_printed.size(), 1);
        QCOMPARE(documentState(view()), before);
        QCOMPARE(m_w->Photo().MouseInteraction(), interaction);

        m_saveAs = m_dir.filePath("framed-beach.png");
        // Saving through the hook writes the flattened document to m_saveAs so it can be read back
        // and compared with the printed picture.
        m_w->Command("acSaveFile")->trigger();
        TIEBitmap saved;
        QVERIFY(ReadImage(m_saveAs.toStdString(), saved).ok);
        const QImage& printed = m_printed.front();
        QCOMPARE(printed.size(), QSize(saved.Width(), saved.Height()));
        QVERIFY(ImageMatchesRaster(printed, saved));
        // Frame, stamp and text are all in it.
        QCOMPARE(QColor(printed.pixel(50, 25)), QColor(0, 0, 255));
        // The frame covers the top-left corner, so the printed corner must differ from the bare
        // photo there.
        QVERIFY(!ImageMatchesRaster(printed.copy(0, 0, 4, 4), view().LayerAt(0).Bitmap));

        // Undo still takes the stamp, then the frame, then the snapshot.
        m_w->Command("acUndo")->trigger();
        // Each undo removes one step, newest first, which shows printing added no step of its own.
        QCOMPARE(view().LayerCount(), 2);
        m_w->Command("acUndo")->trigger();
        QCOMPARE(view().LayerCount(), 1);
        QCOMPARE(view().Proc().SnapshotCount(), 1);
        m_w->Command("acUndo")->trigger();
        QCOMPARE(view().Proc().SnapshotCount(), 0);
    }

    void printOpensNoDialogForTheBlankDocument()
    {
        // An empty path passes no photo on the command line, so the window starts with the blank
        // document.
        start(QString());
        m_w->Command("acPrint")->trigger();
        QVERIFY(m_printed.isEmpty());
        QVERIFY(m_messages.isEmpty());
    }

    void realPrintDialogPrintsThePicture()
    {
        const QString photo = m_dir.filePath("lake.png");
        QVERIFY(WritePicture(photo, 240, 120, coded));
        start(photo, true);
        // Any earlier PDF is removed first, so the checks below only see what this print wrote.
        const QString pdf = m_dir.filePath("lake.pdf");
        QFile::remove(pdf);
        bool seen = false;
        // A zero-delay timer fires inside the modal dialog's own event loop, so the lambda runs
        // while the dialog is open; if something else is the active modal widget it returns and
        // seen stays false.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            // The placement starts centred, fitted to the page and never enlarged unasked;
            // a wide picture starts on a landscape page.
            QCOMPARE(dialog->findChild<QComboBox*>("Position")->currentText(), QString("Centre"));
            QCOMPARE(dialog->findChild<QComboBox*>("PictureSize")->currentText(),
                QString("Fit to page"));
            QVERIFY(!dialog->findChild<QCheckBox*>("EnlargeSmall")->isChecked());
            QCOMPARE(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
            auto* preview = dialog->findChild<QPrintPreviewWidget*>();
            QVERIFY(preview);
            QCOMPARE(preview->pageCount(), 1);
            // Printing to a PDF file makes the output checkable without a printer.
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            preview->print();
            // Rejecting closes the dialog, and the command's trigger call returns only after that.
            dialog->reject();
        });
        m_w->Command("acPrint")->trigger();
        QVERIFY(seen);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The PDF holds one image whose size is the photo's own 240 x 120, so the picture is
        // embedded at its pixel size.
        QVERIFY(bytes.contains("/Subtype /Image"));
        QVERIFY(bytes.contains("/Width 240"));
        QVERIFY(bytes.contains("/Height 120"));
    }

    // --- Print Area ---------------------------------------------------------------------

    void printAreaSelectsTheMiddleHalfAndPrintsItEachTime()
    {
        const QString photo = m_dir.filePath("wide.png");
        QVERIFY(WritePicture(photo, 1000, 600, coded));
        start(photo);
        // At 100% zoom view pixels and photo pixels coincide, which the selection check below
        // relies on.
        m_w->Command("acFullImage")->trigger();
        QCOMPARE(m_w->ImgView_Main()->Zoom(), 100.0);
        const QStringList before = documentState(view());

        m_w->Command("acPrintArea")->trigger();
        QCOMPARE(m_w->Photo().MouseInteraction(), TMouseInteraction(miSelect));
        QVERIFY(view().HasSelection());
        // From (250, 150), the view position of the quarter point, 500 x 300 view pixels:
        // columns 250 up to 750 and rows 150 up to 450, right and bottom edge excluded.
        QCOMPARE(view().SelectionRect(), (IERect { 250, 150, 749, 449 }));

        const QList<TfrmPrintInfo*> windows = printInfoWindows();
        QCOMPARE(windows.size(), 1);
        TfrmPrintInfo* info = windows.front();
        QVERIFY(info->isVisible());
        QCOMPARE(info->windowTitle(), QString("Info"));
        QCOMPARE(info->size(), QSize(253, 90));
        QVERIFY(info->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(info->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QCOMPARE(info->Label1()->text(),
            QString("Please select the area to print,\nThen click button [Ok]"));
        QCOMPARE(info->palette().color(QPalette::Window), QColor(240, 251, 255));
        QCOMPARE(info->focusWidget(), static_cast<QWidget*>(info->Button1()));
        // The window is placed 100 pixels below the screen's top, and its right edge is 30 pixels
        // in from the screen's right edge: on a 1920-wide screen at x 0 the frame's last column is
        // 1889.
        const QRect screen = info->screen()->geometry();
        QCOMPARE(info->frameGeometry().top(), screen.top() + 100);
        QCOMPARE(info->frameGeometry().right() + 1, screen.right() + 1 - 30);

        // Each OK prints the current selection again, and the window, the selection and the mode
        // stay as they are for the next round.
        for (int round = 1; round <= 2; ++round) {
            QTest::mouseClick(info->Button1(), Qt::LeftButton);
            QCOMPARE(m_printed.size(), round);
            const QImage& area = m_printed.back();
            QCOMPARE(area.size(), QSize(500, 300));
            // The printed area is the photo layer's raster read from column 250, row 150 on.
            QVERIFY(ImageMatchesRaster(area, view().LayerAt(0).Bitmap, 250, 150));
            QVERIFY(info->isVisible());
            QVERIFY(view().HasSelection());
            QCOMPARE(m_w->Photo().MouseInteraction(), TMouseInteraction(miResizeLayers));
        }
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(documentState(view()), before);

        // The close box and Escape do nothing.
        QVERIFY(!info->close());
        QTest::keyClick(info, Qt::Key_Escape);
        QVERIFY(info->isVisible());

        // Cancel: no selection, resize only, the window gone.
        QPointer<TfrmPrintInfo> gone = info;
        QTest::mouseClick(info->Button2(), Qt::LeftButton);
        // The window is removed with deferred deletion, so posted deletes are run before its
        // pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gone.isNull());
        QVERIFY(!view().HasSelection());
        QCOMPARE(m_w->Photo().MouseInteraction(), TMouseInteraction(miResizeLayers));
        QCOMPARE(m_printed.size(), 2);
    }

    void printAreaOkWithoutSelectionSaysSoAndStays()
    {
        const QString photo = m_dir.filePath("small.png");
        QVERIFY(WritePicture(photo, 120, 80, coded));
        start(photo);
        m_w->Command("acPrintArea")->trigger();
        TfrmPrintInfo* info = printInfoWindows().value(0);
        QVERIFY(info);
        // With the selection gone, OK has nothing to print.
        view().Deselect(); // as a click beside the selection leaves it
        QTest::mouseClick(info->Button1(), Qt::LeftButton);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QString("Please select the area to print"));
        QCOMPARE(m_messages[0].caption, QString("Info"));
        QVERIFY(m_printed.isEmpty());
        QVERIFY(info->isVisible());
        // The selection mode is kept so the user can select an area and press OK again.
        QCOMPARE(m_w->Photo().MouseInteraction(), TMouseInteraction(miSelect));
    }

    void printAreaWithAStampCurrentSelectsOnThePhoto()
    {
        const QString photo = m_dir.filePath("stamped.png");
        QVERIFY(WritePicture(photo, 400, 300, coded));
        start(photo);
        m_w->Command("acFullImage")->trigger();
        apply("stamps/fun/s002.png");
        // The applied stamp becomes the current layer.
        QVERIFY(view().CurrentLayer() != 0);
        m_w->Command("acPrintArea")->trigger();
        QCOMPARE(view().CurrentLayer(), 0);
        // Print Area makes the photo layer current and selects its middle half: for 400 x 300,
        // columns 100 to 299 and rows 75 to 224.
        QCOMPARE(view().SelectionRect(), (IERect { 100, 75, 299, 224 }));
        QTest::mouseClick(printInfoWindows().value(0)->Button1(), Qt::LeftButton);
        QCOMPARE(m_printed.size(), 1);
        QCOMPARE(m_printed[0].size(), QSize(200, 150));
    }

    void eachPrintAreaWindowActsOnItself()
    {
        const QString photo = m_dir.filePath("two.png");
        QVERIFY(WritePicture(photo, 120, 80, coded));
        start(photo);
        m_w->Command("acPrintArea")->trigger();
        // Triggering twice opens a second window instead of reusing the first.
        m_w->Command("acPrintArea")->trigger();
        const QList<TfrmPrintInfo*> windows = printInfoWindows();
        QCOMPARE(windows.size(), 2);
        QPointer<TfrmPrintInfo> first = windows[0];
        QPointer<TfrmPrintInfo> second = windows[1];
        // Cancel in one window deletes only that window; the other stays open and visible.
        QTest::mouseClick(first->Button2(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(!second.isNull());
        QVERIFY(second->isVisible());
    }
};

QTEST_MAIN(TestPrintCommands)
#include "test_print_commands.moc"
