// "Select Scanner" and "Acquire" in the real main window: with a scanner of the test's own
// for the window's side (choice, progress, cancel, failures) and with SANE's test backend,
// configured in a private SANE_CONFIG_DIR, for the whole way from the device to the layer.

#include "app/core/app_paths.h"
#include "app/core/options.h"
#include "app/gui/frm_main.h"
#include "app/gui/main_window_factory.h"
#include "platform/image_io/image_io.h"
#include "platform/scanner/scanner.h"
#include "platform/ui/img_vect.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace borderlux;

namespace {

// A 24-bit raster of the given size filled with one colour.
TIEBitmap solid(int w, int h, TRGB colour)
{
    TIEBitmap bmp;
    bmp.Allocate(w, h, ie24RGB);
    bmp.Fill(RGBColor(colour.r, colour.g, colour.b));
    return bmp;
}

// A scanner that answers as told and records what it was asked.
struct FakeScanner : Scanner {
    // What Devices() answers; the error text argument is left untouched.
    std::vector<ScannerDevice> devices;
    ScanResult::Status status = ScanResult::Status::Scanned;
    std::string message;
    QStringList scanned; ///< device names of the scans asked for
    std::function<void()> duringScan; ///< runs between two progress reports
    bool lastReport = true; ///< what the last progress report answered

    // Returns a copy of the list, so later changes to devices are seen on the next call.
    std::vector<ScannerDevice> Devices(std::string*) override { return devices; }
    ScanResult Scan(const std::string& device, const ScanProgress& progress) override
    {
        // Every call is recorded, including those that end cancelled.
        scanned << QString::fromStdString(device);
        ScanResult r;
        // The 0.75 report is made only if the 0.25 report answered true; a false answer at either
        // point makes the result Cancelled with its own message, whatever status was set.
        if (progress)
            lastReport = progress(0.25);
        if (duringScan)
            duringScan();
        if (progress && lastReport)
            lastReport = progress(0.75);
        if (!lastReport) {
            r.status = ScanResult::Status::Cancelled;
            r.message = "The scan was cancelled.";
            return r;
        }
        r.status = status;
        r.message = message;
        // Only a successful scan carries a picture, 64 x 48 in one colour; the other statuses
        // return none.
        if (status == ScanResult::Status::Scanned)
            r.picture = solid(64, 48, { 30, 160, 220 });
        return r;
    }
};

// One message box the window asked for, recorded instead of shown.
struct Message {
    QString text;
    QString caption;
};

// Layer count, the current layer, each layer's place and raster size and a pixel of it.
QStringList documentState(TIELayerView& v)
{
    // Only the first pixel of each layer is compared; an empty raster counts as a zero pixel
    // instead of being read.
    QStringList state;
    for (int i = 0; i < v.LayerCount(); ++i) {
        const TIELayer& l = v.LayerAt(i);
        const TRGB p = l.Bitmap.IsEmpty() ? TRGB {} : l.Bitmap.ReadRGB(0, 0);
        state << QStringLiteral("%1: %2,%3 %4x%5 shown %6x%7 rgb %8 %9 %10")
                     .arg(i)
                     .arg(l.OffsetX)
                     .arg(l.OffsetY)
                     .arg(l.Bitmap.Width())
                     .arg(l.Bitmap.Height())
                     .arg(l.DisplayWidth)
                     .arg(l.DisplayHeight)
                     .arg(p.r)
                     .arg(p.g)
                     .arg(p.b);
    }
    state << QStringLiteral("current %1").arg(v.CurrentLayer());
    return state;
}

} // namespace

// Each test starts its own window, with the fake scanner or with SANE, and cleanup() destroys it.
class TestScannerCommands : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_programFolder;
    // The photo written in initTestCase with EXIF, opened by every window.
    QString m_photo;
    std::unique_ptr<QWidget> m_window;
    TfrmMain* m_w = nullptr;
    FakeScanner* m_fake = nullptr; ///< owned by the window once made
    QList<Message> m_messages;
    // One entry per opening of the scanner list: its captions, then the current index as the last
    // string.
    QList<QStringList> m_dialogCalls;
    // The index the list answers; -1 leaves the list without a choice.
    int m_dialogAnswer = -1;

    TIELayerView& view() const { return m_w->Photo().View(); }

    // The window with the photo open; with `fake` its scanner is a FakeScanner, else SANE.
    void start(bool fake)
    {
        m_window.reset(); // a SANE scanner of an earlier window is closed first
        // The photo is always passed on the command line, so every test starts with it open.
        StartupResult started
            = RunStartupSequence(m_programFolder, { "borderlux", m_photo }, &CreateMainWindow);
        QVERIFY(started.libraryOk);
        m_window = std::move(started.window);
        m_w = qobject_cast<TfrmMain*>(m_window.get());
        QVERIFY(m_w);
        m_fake = nullptr;
        if (fake) {
            // The window makes its scanner on first use and owns it from then on.
            auto made
                = std::make_shared<std::unique_ptr<FakeScanner>>(std::make_unique<FakeScanner>());
            // The raw pointer is kept before ownership moves, so tests can set and read the fake
            // after the window takes it.
            m_fake = made->get();
            // Only the first call hands over the scanner; after it the captured pointer is empty.
            m_w->CreateScanner = [made] { return std::unique_ptr<Scanner>(std::move(*made)); };
        }
        m_w->ShowMessageBox = [this](const QString& text, const QString& caption) {
            m_messages << Message { text, caption };
        };
        // The list is not shown; its captions and current index are recorded and m_dialogAnswer is
        // returned.
        m_w->SelectScannerDialog = [this](const QStringList& captions, int current) {
            m_dialogCalls << (QStringList(captions) << QString::number(current));
            return m_dialogAnswer;
        };
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
    }

    // Writes the backend list and the test backend's options into the folder SANE was pointed at;
    // truncating replaces what an earlier test wrote.
    void configureSane(const QString& extra, const QString& backends = "test\n")
    {
        const QString dir = qEnvironmentVariable("SANE_CONFIG_DIR");
        QFile dll(dir + "/dll.conf");
        QVERIFY(dll.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An empty list enables no backend, so SANE then finds no device.
        dll.write(backends.toUtf8());
        QFile conf(dir + "/test.conf");
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write("number_of_devices 2\nmode Gray\ndepth 8\nresolution_min 1.0\n"
                   "resolution_max 1200.0\nresolution_quant 1.0\nresolution 50.0\n"
                   "test-picture \"Color pattern\"\ngeometry_min 0.0\ngeometry_max 200.0\n"
                   "geometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n");
        // Extra lines come after the defaults.
        conf.write(extra.toUtf8());
    }

private slots:
    void initTestCase()
    {
        const QString program = qEnvironmentVariable("BORDERLUX_PROGRAM_DIR");
        QVERIFY2(!program.isEmpty(), "BORDERLUX_PROGRAM_DIR is not set");
        m_programFolder = program + "/";
        QVERIFY(m_dir.isValid());
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .removeRecursively();
        WriteOption(OptionFilePath(UserDataFolder(GetAppDataFolder())), kOptionSection,
            kShowAtStartKey, "no");
        // SANE reads the name of its configuration folder once per process.
        QVERIFY(QDir().mkpath(m_dir.filePath("sane")));
        // Set before any window exists, so the first SANE use in the process already reads this
        // folder.
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_dir.filePath("sane")));
        m_photo = m_dir.filePath("photo.png");
        // The photo carries EXIF (one orientation entry), which a scan over it must not inherit.
        const std::vector<uint8_t> exif = { 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1,
            0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
        std::string warning;
        // The warning text is not checked; HasExif below is what matters.
        const PhotoMetadata metadata = PhotoMetadata::FromBlocks(exif, "", {}, warning);
        QVERIFY(metadata.HasExif());
        QVERIFY(WriteImage(
            m_photo.toStdString(), solid(120, 90, { 200, 100, 50 }), WriteOptions(), metadata)
                    .ok);
    }

    void init()
    {
        m_messages.clear();
        m_dialogCalls.clear();
        m_dialogAnswer = -1;
    }

    void cleanup()
    {
        m_window.reset();
        m_w = nullptr;
    }

    void acquireReplacesTheCurrentLayersRaster()
    {
        start(true);
        // The scan must not change the document's file path.
        const std::string path = m_w->Photo().CurrentPhotoPath();
        QVERIFY(m_w->Photo().Metadata().HasExif());
        m_w->Command("acAcquire")->trigger();
        QVERIFY(m_w->Photo().Metadata().IsEmpty()); // the scan is not the photo that had it
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(m_fake->scanned, QStringList { "" }); // no choice made: the first device
        QCOMPARE(view().LayerCount(), 1);
        // The layer now has the fake scanner's 64 x 48 picture in place of the 120 x 90 photo.
        QCOMPARE(view().Bitmap().Width(), 64);
        QCOMPARE(view().Bitmap().Height(), 48);
        QCOMPARE(view().Bitmap().ReadRGB(10, 10).g, uint8_t(160));
        QCOMPARE(m_w->Photo().CurrentPhotoPath(), path);
        // The progress dialog is gone once the scan has finished.
        QVERIFY(!m_w->findChild<QProgressDialog*>("ScanProgress"));
    }

    void failuresLeaveTheDocumentAndSaySo_data()
    {
        // The status is kept as an int and converted back with ScanResult::Status in the test.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no device") << int(ScanResult::Status::NoDevice) << "No scanner was found.";
        QTest::newRow("device error")
            << int(ScanResult::Status::Failed) << "The scanner reported: Document feeder jammed.";
    }

    void failuresLeaveTheDocumentAndSaySo()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        start(true);
        m_fake->status = ScanResult::Status(status);
        m_fake->message = message.toStdString();
        // Layers, places and first pixels must be the same after a failed scan.
        const QStringList before = documentState(view());
        m_w->Command("acAcquire")->trigger();
        QCOMPARE(documentState(view()), before);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, message);
        QCOMPARE(m_messages[0].caption, QString("Info"));
    }

    void cancelInTheProgressDialogStopsTheScan()
    {
        start(true);
        const QStringList before = documentState(view());
        bool dialogSeen = false;
        // This runs between the fake's 0.25 and 0.75 reports, while the progress dialog is open.
        m_fake->duringScan = [&] {
            auto* progress = m_w->findChild<QProgressDialog*>("ScanProgress");
            QVERIFY(progress);
            dialogSeen = progress->isVisible();
            // The dialog runs from 0 to 1000, so a report of 0.25 shows as 250.
            QCOMPARE(progress->value(), 250);
            progress->cancel();
        };
        m_w->Command("acAcquire")->trigger();
        QVERIFY(dialogSeen);
        // After cancel, the window answered false to the 0.75 report, which ended the scan.
        QVERIFY(!m_fake->lastReport);
        QCOMPARE(documentState(view()), before);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QString("The scan was cancelled."));
    }

    void selectScannerRemembersTheChoiceForAcquire()
    {
        start(true);
        m_fake->devices = { { "epson:usb:001", "Seiko", "Perfection", "flatbed scanner" },
            { "test:1", "Noname", "frontend-tester", "virtual device" } };
        m_dialogAnswer = 1;
        m_w->Command("acSelectScanner")->trigger();
        QCOMPARE(m_dialogCalls.size(), 1);
        // Each caption is vendor, model and, in brackets, the device name; the current index is 0
        // while nothing has been chosen yet.
        QCOMPARE(m_dialogCalls[0],
            (QStringList {
                "Seiko Perfection (epson:usb:001)", "Noname frontend-tester (test:1)", "0" }));
        QCOMPARE(m_w->SelectedScanner(), QString("test:1"));
        // Cancelling the list keeps the choice; the list opens on it.
        m_dialogAnswer = -1;
        m_w->Command("acSelectScanner")->trigger();
        // The list opens on the remembered choice, index 1.
        QCOMPARE(m_dialogCalls[1].last(), QString("1"));
        QCOMPARE(m_w->SelectedScanner(), QString("test:1"));
        m_w->Command("acAcquire")->trigger();
        // Acquire scans the chosen device by its name.
        QCOMPARE(m_fake->scanned, QStringList { "test:1" });

        // No scanner at all: a message instead of the list.
        m_fake->devices.clear();
        m_w->Command("acSelectScanner")->trigger();
        // With no devices the list is not opened, so the call count stays at two.
        QCOMPARE(m_dialogCalls.size(), 2);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QString("No scanner was found."));
    }

    void saneTestBackendScanLandsInTheCurrentLayer()
    {
        configureSane(QString());
        start(false);
        // Index 1 is the second of the two devices the test backend makes, "test:1".
        m_dialogAnswer = 1;
        m_w->Command("acSelectScanner")->trigger();
        QCOMPARE(m_dialogCalls.size(), 1);
        QCOMPARE(m_dialogCalls[0].size(), 3); // two devices and the current index
        QCOMPARE(m_w->SelectedScanner(), QString("test:1"));
        m_w->Command("acAcquire")->trigger();
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
        // 80 x 100 mm at the backend's 50 pixels per inch: 157.5 x 196.9, cut to whole pixels.
        QCOMPARE(view().LayerCount(), 1);
        QCOMPARE(view().Bitmap().Width(), 157);
        QCOMPARE(view().Bitmap().Height(), 196);
        bool colour = false;
        // The test passes as soon as one pixel in the middle row has unequal channels.
        for (int x = 0; x < 157 && !colour; ++x) {
            const TRGB p = view().Bitmap().ReadRGB(x, 98);
            colour = p.r != p.g || p.g != p.b;
        }
        QVERIFY(colour);
    }

    void saneWithoutDevicesLeavesTheDocument()
    {
        // An empty backend list leaves SANE without any device.
        configureSane(QString(), QString());
        start(false);
        const QStringList before = documentState(view());
        m_w->Command("acAcquire")->trigger();
        QCOMPARE(documentState(view()), before);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QString("No scanner was found."));
        m_w->Command("acSelectScanner")->trigger();
        // With no device the list never opens; a second message says so.
        QVERIFY(m_dialogCalls.isEmpty());
        QCOMPARE(m_messages.size(), 2);
    }
};

QTEST_MAIN(TestScannerCommands)
#include "test_scanner_commands.moc"
