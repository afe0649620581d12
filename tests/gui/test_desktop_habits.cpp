// The main window's desktop habits, in the window as the program starts it over the shipped
// library: the standard shortcuts (Ctrl+O opens the open dialog, Ctrl+Z undoes an Apply, F1
// opens the help once), Ctrl + wheel zooming around the pointer, a photo file dropped from a
// file manager, the dialogs' remembered folders, and the progress of a long command (busy
// cursor at once, the status bar's bar after the delay, nothing else running meanwhile).

#include "adjust/ui/command_progress.h"
#include "adjust/ui/operation_dialog.h"
#include "app/gui/command_table.h"
#include "app/gui/frm_main.h"
#include "app/gui/main_window_factory.h"
#include "library/ui/img_m_view.h"
#include "platform/image_io/image_io.h"
#include "platform/ui/img_vect.h"
#include "platform/ui/open_dialog.h"
#include "tests/util/qt_test_util.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <thread>

using namespace borderlux;
using namespace borderlux::test;

namespace {

void wheel(QWidget* w, const QPoint& pos, int angle, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent e(QPointF(pos), w->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, angle),
        Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Drags `urls` in from another program (no source widget) and drops them; whether the view
// accepted the drag, and the drop action it chose.
std::pair<bool, Qt::DropAction> dropFromOutside(QWidget* target, const QList<QUrl>& urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint pos(40, 40);
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return { false, Qt::IgnoreAction };
    QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    return { drop.isAccepted(), drop.dropAction() };
}

} // namespace

class TestDesktopHabits : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_programFolder;
    QString m_photo; // 201 x 151
    QString m_bigPhoto; // 1600 x 1200, larger than the view
    std::unique_ptr<QWidget> m_window;
    TfrmMain* m_w = nullptr;
    QList<QUrl> m_opened;

    TIELayerView& view() const { return m_w->Photo().View(); }

    void start()
    {
        m_window.reset();
        StartupResult started
            = RunStartupSequence(m_programFolder, { "borderlux" }, &CreateMainWindow);
        QVERIFY(started.libraryOk);
        m_window = std::move(started.window);
        m_w = qobject_cast<TfrmMain*>(m_window.get());
        QVERIFY(m_w);
        m_w->OpenWebPage = [this](const QUrl& url) { m_opened << url; };
        m_w->setWindowState(Qt::WindowNoState);
        m_w->setGeometry(0, 0, 1000, 700);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w));
    }

    // Runs `act` on the modal dialog of type T once it shows, then closes it.
    template <typename T> void whenModal(std::function<void(T&)> act, bool& seen)
    {
        QTimer::singleShot(0, this, [act, &seen] {
            auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!d)
                return;
            seen = true;
            act(*d);
            d->reject();
        });
    }

private slots:
    void initTestCase()
    {
        const QString program = qEnvironmentVariable("BORDERLUX_PROGRAM_DIR");
        QVERIFY2(!program.isEmpty(), "BORDERLUX_PROGRAM_DIR is not set");
        m_programFolder = program + "/";
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QDir(data).removeRecursively();
        QVERIFY(QDir().mkpath(data));
        QFile::remove(TfrmMain::FormSettingsPath());
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath("photos")));
        m_photo = m_dir.filePath("photos/holiday.png");
        m_bigPhoto = m_dir.filePath("photos/big.png");
        QVERIFY(WritePicture(m_photo, 201, 151, Coded));
        QVERIFY(WritePicture(m_bigPhoto, 1600, 1200, Coded));
    }

    void init()
    {
        m_opened.clear();
        start();
    }

    void cleanup() { m_window.reset(); }

    // The desktop's standard keys on the commands every application has, shown in the menus.
    void standardShortcuts_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("key");
        auto row = [](const char* name, QKeySequence::StandardKey key) {
            QTest::newRow(name) << QString(name) << int(key);
        };
        row("acOpenFile", QKeySequence::Open);
        row("acSaveAs", QKeySequence::Save);
        row("acSaveFile", QKeySequence::SaveAs);
        row("acPrint", QKeySequence::Print);
        row("acExit", QKeySequence::Quit);
        row("acZoomB", QKeySequence::ZoomIn);
        row("acZoomS", QKeySequence::ZoomOut);
        row("acUndo", QKeySequence::Undo);
        row("acHelp", QKeySequence::HelpContents);
    }
    void standardShortcuts()
    {
        QFETCH(QString, command);
        QFETCH(int, key);
        QAction* a = m_w->Command(command.toStdString());
        QVERIFY(a);
        // The platform's own keys where its theme has them (not every theme binds Save as
        // and Quit; those get Ctrl+Shift+S and Ctrl+Q).
        const QList<QKeySequence> platform
            = QKeySequence::keyBindings(QKeySequence::StandardKey(key));
        QVERIFY(!a->shortcut().isEmpty());
        if (!platform.isEmpty())
            QCOMPARE(a->shortcuts(), platform);
        // In a menu of the main menu, where the menu shows the key beside the caption.
        bool inMenu = false;
        for (QAction* top : m_w->menuBar()->actions())
            inMenu = inMenu || (top->menu() && top->menu()->actions().contains(a));
        QVERIFY(inMenu);
    }

    void ctrlOOpensTheOpenDialogInTheLastFolder()
    {
        // A folder chosen in an earlier run.
        {
            QSettings s(TfrmMain::FormSettingsPath(), QSettings::IniFormat);
            s.setValue("OpenPictureDialog/LastFolder", m_dir.filePath("photos"));
        }
        bool seen = false;
        QString folder;
        whenModal<OpenPictureDialog>(
            [&](OpenPictureDialog& d) { folder = d.directory().absolutePath(); }, seen);
        QTest::keyClick(m_w, Qt::Key_O, Qt::ControlModifier);
        QVERIFY(seen);
        QCOMPARE(folder, QDir(m_dir.filePath("photos")).absolutePath());
    }

    void openAndSaveDialogsRememberTheirFolders()
    {
        // A file chosen in the open dialog: the next run's dialog starts in its folder.
        QTemporaryDir other;
        const QString photo = other.filePath("elsewhere.png");
        QVERIFY(WritePicture(photo, 20, 10, Coded));
        QTimer::singleShot(0, this, [photo] {
            auto* d = qobject_cast<OpenPictureDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->selectFile(photo);
            static_cast<QDialog*>(d)->accept();
        });
        m_w->Command("acOpenFile")->trigger();
        QCOMPARE(QString::fromStdString(m_w->Photo().CurrentPhotoPath()), photo);
        start();
        bool seen = false;
        QString folder;
        whenModal<OpenPictureDialog>(
            [&](OpenPictureDialog& d) { folder = d.directory().absolutePath(); }, seen);
        m_w->Command("acOpenFile")->trigger();
        QVERIFY(seen);
        QCOMPARE(folder, QDir(other.path()).absolutePath());

        // "Save as..." with no photo to take a folder from starts where it last saved.
        const QString saved = other.filePath("saved.png");
        QTimer::singleShot(0, this, [saved] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->selectFile(saved);
            static_cast<QDialog*>(d)->accept();
        });
        QCOMPARE(m_w->SaveDialog(QString(), "framed-", "*.png"), saved);
        start();
        seen = false;
        whenModal<QFileDialog>(
            [&](QFileDialog& d) { folder = d.directory().absolutePath(); }, seen);
        QVERIFY(m_w->SaveDialog(QString(), "framed-", "*.png").isEmpty());
        QVERIFY(seen);
        QCOMPARE(folder, QDir(other.path()).absolutePath());
    }

    void ctrlZUndoesAnApply()
    {
        m_w->OpenPhotoFile(m_photo);
        TImgMView* grid = m_w->ImgMViewMain();
        QVERIFY(grid->imageCount() > 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(0).center());
        QTest::mouseClick(m_w->findChild<QPushButton*>("Button_Apply"), Qt::LeftButton);
        const int applied = view().LayerCount();
        QVERIFY(applied > 1);
        QTest::keyClick(m_w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view().LayerCount(), applied - 1);
    }

    void f1OpensTheHelpOnce()
    {
        QTest::keyClick(m_w->ImgView_Main()->viewport(), Qt::Key_F1);
        QCOMPARE(m_opened.size(), 1);
    }

    void ctrlWheelZoomsAroundThePointer()
    {
        m_w->OpenPhotoFile(m_bigPhoto);
        TImgVect* v = m_w->ImgView_Main();
        m_w->Command("acFullImage")->trigger();
        QCOMPARE(v->Zoom(), 100.0);
        const QPoint pointer(v->viewport()->width() / 3, v->viewport()->height() / 4);
        const QPointF under = v->ClientToImage(QPointF(pointer));

        wheel(v->viewport(), pointer, 120, Qt::ControlModifier);
        QCOMPARE(v->Zoom(), 110.0);
        const QPointF after = v->ClientToImage(QPointF(pointer));
        QVERIFY2(qAbs(after.x() - under.x()) < 1 && qAbs(after.y() - under.y()) < 1,
            qPrintable(QString("(%1, %2) moved to (%3, %4)")
                           .arg(under.x())
                           .arg(under.y())
                           .arg(after.x())
                           .arg(after.y())));
        wheel(v->viewport(), pointer, -240, Qt::ControlModifier);
        QCOMPARE(v->Zoom(), 90.0);
        // A touchpad's small steps add up to a notch.
        wheel(v->viewport(), pointer, 60, Qt::ControlModifier);
        QCOMPARE(v->Zoom(), 90.0);
        wheel(v->viewport(), pointer, 60, Qt::ControlModifier);
        QCOMPARE(v->Zoom(), 100.0);
        // Zoom- refuses 0 and below; without Ctrl the wheel scrolls.
        v->SetZoom(5);
        wheel(v->viewport(), pointer, -120, Qt::ControlModifier);
        QCOMPARE(v->Zoom(), 5.0);
        v->SetZoom(100);
        const int scrolled = v->verticalScrollBar()->value();
        wheel(v->viewport(), pointer, -120, Qt::NoModifier);
        QCOMPARE(v->Zoom(), 100.0);
        QVERIFY(v->verticalScrollBar()->value() > scrolled);
    }

    void aDroppedPhotoFileOpens()
    {
        QWidget* target = m_w->ImgView_Main()->viewport();
        const auto [accepted, action] = dropFromOutside(target, { QUrl::fromLocalFile(m_photo) });
        QVERIFY(accepted);
        // Copied, never moved: a file manager deletes a file whose move was accepted.
        QCOMPARE(action, Qt::CopyAction);
        QCOMPARE(QString::fromStdString(m_w->Photo().CurrentPhotoPath()), m_photo);
        QCOMPARE(view().LayerAt(0).Bitmap.Width(), 201);
        QVERIFY(QFile::exists(m_photo));

        // Not a picture, two files at once, a folder: refused, the photo stays.
        QTemporaryDir other;
        const QString text = other.filePath("notes.txt");
        QVERIFY(WriteFileBytes(text, "not a photo"));
        const QList<QList<QUrl>> refused = { { QUrl::fromLocalFile(text) },
            { QUrl::fromLocalFile(m_photo), QUrl::fromLocalFile(m_bigPhoto) },
            { QUrl::fromLocalFile(other.path()) }, { QUrl("https://borderlux.example/a.jpg") } };
        for (const QList<QUrl>& urls : refused)
            QVERIFY(!dropFromOutside(target, urls).first);
        QCOMPARE(QString::fromStdString(m_w->Photo().CurrentPhotoPath()), m_photo);
    }

    // A long command: the busy cursor from its start, the bar in the status bar only after
    // the delay and then from the operation's reports, painted while no event is handled;
    // the status bar's panels stay where they are, and everything is gone at the end.
    void longCommandShowsItsProgress()
    {
        m_w->OpenPhotoFile(m_photo);
        QStatusBar* bar = m_w->statusBar();
        QWidget* panel0 = bar->findChild<QWidget*>("StatusPanel0");
        QWidget* panel1 = bar->findChild<QWidget*>("StatusPanel1");
        QVERIFY(panel0 && panel1);
        const QRect panel0Before = panel0->geometry();
        const QRect panel1Before = panel1->geometry();

        bool eventHandled = false;
        QTimer::singleShot(0, this, [&] { eventHandled = true; });
        QElapsedTimer clock;
        struct Shown {
            qint64 ms;
            int percent;
            bool visible;
            QRect geometry;
            int value;
        };
        QList<Shown> shown;
        int paints = 0;
        QList<int> cursors;
        auto* counter = new QObject(this);
        struct PaintCounter : QObject {
            int* count;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    ++*count;
                return false;
            }
        };
        auto* paintCounter = new PaintCounter;
        paintCounter->count = &paints;
        paintCounter->setParent(counter);

        OperationDef slow;
        slow.command = "acSlowForTest";
        slow.undoCaption = "Slow";
        slow.mode = OperationMode::CurrentLayer;
        // Like an effect, it changes the photo as it goes; the view is told, and must not paint
        // a picture that is half done.
        int viewPaints = 0;
        auto* viewPaintCounter = new PaintCounter;
        viewPaintCounter->count = &viewPaints;
        viewPaintCounter->setParent(counter);
        m_w->ImgView_Main()->viewport()->installEventFilter(viewPaintCounter);
        int viewPaintsBeforeChanges = -1;
        slow.call = [&](TIEBitmap& bmp, const ParamValues&) {
            viewPaintsBeforeChanges = viewPaints;
            const QCursor* c = QApplication::overrideCursor();
            cursors << (c ? int(c->shape()) : -1);
            for (int band = 1; band <= 50; ++band) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                bmp.Row(0)[0] = uint8_t(band);
                m_w->Photo().View().Changed();
                ReportProgress(band, 50);
            }
        };
        OperationHost host;
        host.parent = m_w;
        host.document = &m_w->Photo();
        host.showProgress = [&](int percent) {
            m_w->ShowCommandProgress(percent);
            if (percent == kCommandStarts)
                return;
            QProgressBar* p = m_w->CommandProgressBar();
            if (p && paintCounter->parent() == counter) {
                p->installEventFilter(paintCounter);
                paintCounter->setParent(p);
            }
            shown << Shown { clock.elapsed(), percent, p && p->isVisible(),
                p ? p->geometry() : QRect(), p ? p->value() : -1 };
        };
        clock.start();
        RunOperationCommand(host, slow, nullptr);

        QCOMPARE(cursors, QList<int> { int(Qt::WaitCursor) });
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!eventHandled);
        QVERIFY(shown.size() >= 2);
        QVERIFY2(
            shown.front().ms >= kProgressDelayMs, qPrintable(QString::number(shown.front().ms)));
        QCOMPARE(shown.back().percent, -1);
        QVERIFY(!shown.back().visible);
        shown.removeLast();
        QCOMPARE(shown.back().percent, 100);
        int previous = -1;
        for (const Shown& s : shown) {
            QVERIFY(s.visible);
            QCOMPARE(s.value, s.percent);
            QVERIFY(s.percent > previous);
            previous = s.percent;
            QVERIFY(s.geometry.width() > 0 && s.geometry.height() > 0);
            QVERIFY(s.geometry.left() >= panel1Before.right());
        }
        // Painted from the reports themselves, not later by the message loop.
        QVERIFY2(paints >= shown.size() - 1, qPrintable(QString::number(paints)));
        QCOMPARE(viewPaints, viewPaintsBeforeChanges);
        QCOMPARE(panel0->geometry(), panel0Before);
        QCOMPARE(panel1->geometry(), panel1Before);
        QVERIFY(!m_w->CommandProgressBar()->isVisible());
        QTRY_VERIFY(eventHandled);
        // The view shows the finished picture once the loop runs again.
        QTRY_VERIFY(viewPaints > viewPaintsBeforeChanges);
    }

    // A short command shows nothing but the busy cursor.
    void shortCommandShowsNoBar()
    {
        QList<int> calls;
        CommandProgress* progress = new CommandProgress([&](int p) { calls << p; });
        ReportProgress(1, 2);
        ReportProgress(2, 2);
        QVERIFY(QApplication::overrideCursor());
        delete progress;
        QCOMPARE(calls, (QList<int> { kCommandStarts, kCommandEnds }));
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestDesktopHabits)
#include "test_desktop_habits.moc"
