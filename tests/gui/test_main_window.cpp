// The main window driven as the user drives it: its command table, the view commands, the
// library panel's Hide/Show, the document commands Open, Undo, Cancel, Merge and Delete, the
// context menu's enabling, F1, the form settings, and layer handles on the real view.

#include "app/core/web_links.h"
#include "app/gui/frm_main.h"
#include "app/gui/main_window_factory.h"
#include "library/ui/img_m_view.h"
#include "platform/image_io/image_io.h"
#include "platform/ui/img_vect.h"
#include "tests/util/qt_test_util.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>

using namespace borderlux;
using namespace borderlux::test;

namespace {

// Turns a tool bar's or menu's action list into names in order, with "-" for each separator, so an
// expected layout can be written as one string list and compared with QCOMPARE; an action without
// an object name gives an empty string.
QStringList entryNames(const QList<QAction*>& actions)
{
    QStringList names;
    for (QAction* a : actions)
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return names;
}

// A stamp-like layer of w x h in one colour, current, at (x, y).
int addLayer(TIELayerView& view, int x, int y, int w, int h, uint32_t colour)
{
    // The index AddLayer returns is kept and handed back so callers can reach the layer later. The
    // size, fill and offsets are set first and Changed() is called last, so whatever it triggers
    // sees the finished layer. Tests such as mergeEnabledOnlyByTheContextMenu rely on the new
    // layer being current.
    const int i = view.AddLayer();
    TIELayer& layer = view.LayerAt(i);
    layer.Bitmap.Allocate(w, h, ie24RGB);
    layer.Bitmap.Fill(colour);
    layer.OffsetX = x;
    layer.OffsetY = y;
    view.Changed();
    return i;
}

} // namespace

// Each test slot gets a fresh, shown window from init() and loses it in cleanup(). The two coded
// pictures and the temporary folder made in initTestCase are shared by every test.
class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    // Paths of the coded pictures written once in initTestCase: m_jpg is 120 x 90 and m_png is 200
    // x 150.
    QString m_jpg;
    QString m_png;
    // Owned by the test: created in init(), deleted in cleanup(), and replaced mid-test by
    // backgroundAndWindowStateKeptAcrossRuns.
    TfrmMain* m_w = nullptr;
    // Every URL the window hands to its OpenWebPage hook, in order; cleared before each test so
    // counts start at zero.
    QList<QUrl> m_opened;

    // The same folder makeWindow passes as userDataFolder. It ends in a slash, so names such as
    // "workfile.png" can be appended directly.
    QString userData() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + "/Borderlux/";
    }
    PhotoDocument& photo() const { return m_w->Photo(); }
    TIELayerView& view() const { return m_w->Photo().View(); }
    // Looks a command up by its object name through the window's command table.
    QAction* cmd(const char* name) const { return m_w->Command(name); }

    // The window as start-up leaves it, with the document's start-up steps run.
    TfrmMain* makeWindow()
    {
        // Builds the start-up context by hand. The only argument is the program name, so no photo
        // is opened at start, and the program folder is the test binary's own folder.
        StartupContext context;
        context.programFolder = QCoreApplication::applicationDirPath() + "/";
        context.userDataFolder = userData();
        context.arguments = QStringList { "borderlux" };
        auto* w = new TfrmMain(context);
        StartupHooks hooks = w->OwnStartupHooks();
        // The document's start-up steps run in the order start-up uses: blank view, processor
        // set-up, photo layer locked, then the pristine copy, taken last so it holds the blank,
        // locked start state.
        hooks.blankMainView();
        hooks.configureMainProcessor();
        hooks.lockPhotoLayer();
        hooks.createPristineCopy();
        // Link and help commands record their URL here instead of opening anything. The lambda
        // captures the test object, which outlives every window it makes.
        w->OpenWebPage = [this](const QUrl& url) { m_opened << url; };
        return w;
    }

    void openPhoto(const QString& path)
    {
        // Stands in for the file dialog with the given path, so acOpenFile runs its real open path
        // without user input. The hook stays set, so a later trigger opens the same file until the
        // hook is replaced, as cancellingTheOpenDialogChangesNothing does.
        m_w->OpenDialog = [path] { return path; };
        cmd("acOpenFile")->trigger();
    }

private slots:
    void initTestCase()
    {
        // The test's own XDG folders start empty. The data folder itself exists, as on any
        // desktop; opening a photo creates only the user data folder inside it.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // Clearing the data and config folders removes work files and form settings left by
        // earlier runs, so the first window sees a first run: maximised, white background, no
        // saved geometry.
        QDir(data).removeRecursively();
        QVERIFY(QDir().mkpath(data));
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .removeRecursively();
        // The temporary folder must exist before any picture path is built inside it.
        QVERIFY(m_files.isValid());
        m_jpg = m_files.filePath("holiday.jpg");
        m_png = m_files.filePath("pattern.png");
        // Photos whose pixel (x, y) has red x, green y and blue 7: any pixel names its place.
        QVERIFY(WritePicture(m_jpg, 120, 90, Coded));
        // Both pictures use the same coding. For example, pixel (60, 40) of the PNG reads red 60
        // and green 40, which the undo and cancel tests check after restoring a snapshot.
        QVERIFY(WritePicture(m_png, 200, 150, Coded));
    }

    // A window is shown and exposed before each test, since grabs, geometry and hover checks need
    // a mapped window.
    void init()
    {
        m_opened.clear();
        m_w = makeWindow();
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
    }

    // Resetting the pointer lets a test that deletes and remakes the window leave cleanup a valid
    // window to delete.
    void cleanup()
    {
        delete m_w;
        m_w = nullptr;
    }

    // --- Command table ------------------------------------------------------------------

    void windowLayout()
    {
        // Checks the first-run layout: title, maximised state, font, and the pixel sizes of the
        // fixed panels and selectors.
        QCOMPARE(m_w->windowTitle(), QString("Borderlux 6.71 Build0601"));
        QVERIFY(m_w->isMaximized());
        QCOMPARE(m_w->font().family(), QString("Tahoma"));
        QCOMPARE(m_w->font().pointSize(), 9);
        // Every named part must exist; the name doubles as the failure message.
        for (const char* name :
            { "ToolBar_Main", "Panel_Main", "ImgView_Main", "Panel_BottomTop", "ComboBoxEx1",
                "ComboBoxEx2", "Panel_Bottom", "ImgMViewMain", "ImgViewPreView", "StatusBar_Main" })
            QVERIFY2(m_w->findChild<QWidget*>(name), name);
        QCOMPARE(m_w->findChild<QWidget*>("ToolBar_Main")->height(), 33);
        QCOMPARE(m_w->findChild<QWidget*>("Panel_BottomTop")->height(), 38);
        QCOMPARE(m_w->findChild<QWidget*>("Panel_Bottom")->height(), 120);
        QCOMPARE(m_w->findChild<QWidget*>("ComboBoxEx1")->width(), 94);
        QCOMPARE(m_w->findChild<QWidget*>("ComboBoxEx2")->width(), 107);
        QCOMPARE(m_w->findChild<QWidget*>("ImgViewPreView")->width(), 110);
        auto* apply = m_w->findChild<QPushButton*>("Button_Apply");
        QVERIFY(apply);
        QCOMPARE(apply->text(), QString("&Apply"));
        QCOMPARE(apply->font().family(), QString("Times New Roman"));
        QCOMPARE(apply->font().pointSize(), 12);
    }

    // One row per command: object name, caption, expected tool tip and whether it carries an icon.
    // An empty hint means the tool tip is not checked (see the test below).
    void commandCaptionsHintsAndIcons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("icon");
        auto row = [](const char* n, const char* c, const char* h, bool i) {
            QTest::newRow(n) << QString(n) << QString(c) << QString(h) << i;
        };
        row("acOpenFile", "Open...", "Open...", true);
        row("acSaveAs", "Save", "Save", true);
        row("acSaveFile", "Save as...", "Save as...", true);
        row("acSelectScanner", "Select Scanner", "Select Scanner", false);
        row("acAcquire", "Acquire", "Acquire", false);
        row("acPrint", "Print", "Print", true);
        row("acPrintArea", "Print Area", "Print Area", true);
        row("acExit", "Exit", "Exit", false);
        row("acZoomB", "Zoom+", "Zoom+", true);
        row("acZoomS", "Zoom-", "Zoom-", true);
        row("acFullImage", "Full size", "Full size", true);
        row("acFitImage", "Fit the screen", "Fit the screen", true);
        row("acUndo", "Undo", "Undo", true);
        row("acCrop", "Crop", "Crop", true);
        row("acResize", "Resize", "Resize", true);
        row("acRotate", "Rotate", "Rotate", true);
        row("acRemoveRedEye", "Remove Red Eye", "Remove Red Eye", true);
        row("acLightDarkness", "Lightness Adjust", "Lightness Adjust", true);
        row("acAdjustColor", "Color Adjust", "Color Adjust", true);
        row("AddText1", "Add Text", "Add Text", true);
        row("acMerge", "Merge", "Merge all objects", true);
        row("acGray", "Gray", "Gray", true);
        row("acEdgeDelect", "Edge Detect", "Edge Detect", true);
        row("acRoundConer", "Round Corner", "Round Corner", true);
        row("acMosac", "Mosaic", "Mosaic", true);
        row("acBackground", "Background", "Background", true);
        row("acShowNavigation", "Show Welcome Screen", "", false);
        row("acHelp", "Online tour", "Borderlux Help", true);
        row("acSupport", "Borderlux Support", "Borderlux Support", false);
        row("acViewSamples", "View samples of Borderlux", "", true);
        row("acWebSite", "Borderlux Website", "Borderlux Website", true);
        row("ToolButtonTextCuror", "Insert text", "Text Curor", true);
        row("acFlipLeft", "Rotate-Left", "Rotate-Left", true);
        row("acFlipRight", "Rotate-Right", "Rotate-Right", true);
        row("acTrans", "Transparency", "Transparency", true);
        row("acApply", "Apply", "Apply", true);
        row("acCancel", "Cancel", "Cancel", true);
        row("acHide", "Hide", "Hide Frame Style", true);
        row("acDeleteLayer", "Delete", "Delet object", true);
        row("acSharePhoto", "Share with friends", "", true);
        row("acFavFrame", "Add to my favorite", "Add to my favorite frames", true);
        row("acDelFav", "Delete from my favorite", "Delete from my favorite", true);
    }

    void commandCaptionsHintsAndIcons()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(bool, icon);
        QAction* a = m_w->Command(name.toStdString());
        QVERIFY(a);
        QCOMPARE(a->objectName(), name);
        QCOMPARE(a->text(), caption);
        // Hints are tool tips only: a status tip would replace the status bar's fixed panels.
        QVERIFY(a->statusTip().isEmpty());
        if (!hint.isEmpty())
            QCOMPARE(a->toolTip(), hint);
        // Compared both ways: a row marked without an icon fails if the command has one.
        QCOMPARE(!a->icon().isNull(), icon);
        if (icon) {
            // The shipped pictures render at 16 x 16 and at twice that for high-DPI screens.
            const QImage small = a->icon().pixmap(16, 16).toImage();
            const QImage large = a->icon().pixmap(32, 32).toImage();
            QCOMPARE(small.size(), QSize(16, 16));
            QCOMPARE(large.size(), QSize(32, 32));
            // A rendered icon counts as drawn when the centre or either diagonal quarter point is
            // not fully transparent; a picture transparent at all three fails.
            QVERIFY(small.pixelColor(8, 8).alpha() > 0 || small.pixelColor(4, 4).alpha() > 0
                || small.pixelColor(12, 12).alpha() > 0);
        }
    }

    // The same QAction objects fill the tool bar, the menus and both popups. Each list is compared
    // in order, separators included.
    void placesAreBuiltFromTheTable()
    {
        const QStringList toolBar { "acOpenFile", "acSaveAs", "acSaveFile", "-", "acZoomB",
            "acZoomS", "acFullImage", "acFitImage", "acUndo", "-", "acFlipLeft", "acFlipRight",
            "ToolButtonTextCuror", "acCrop", "acRotate", "acResize", "acLightDarkness", "acTrans",
            "acRemoveRedEye", "acAdjustColor", "-", "acPrint", "acPrintArea", "-", "acWebSite" };
        QCOMPARE(entryNames(m_w->findChild<QToolBar*>("ToolBar_Main")->actions()), toolBar);

        QStringList titles;
        for (QAction* a : m_w->menuBar()->actions())
            titles << a->text().remove('&');
        QCOMPARE(titles, (QStringList { "File", "View", "Edit", "Effect", "Options", "Help" }));
        // The Effect menu also holds commands such as acWave and acBlur that the caption table
        // does not list; only their place is checked here.
        const QList<QPair<const char*, QStringList>> menus {
            { "File1",
                { "acOpenFile", "acSaveAs", "acSaveFile", "-", "acSelectScanner", "acAcquire", "-",
                    "acPrint", "acPrintArea", "-", "acExit" } },
            { "View1", { "acZoomB", "acZoomS", "acFullImage", "acFitImage" } },
            { "Edit1",
                { "acUndo", "-", "acCrop", "acResize", "acRotate", "acRemoveRedEye",
                    "acLightDarkness", "acAdjustColor", "AddText1", "acMerge" } },
            { "Effect1",
                { "acGray", "acWave", "acShadow", "acBlur", "acLens", "acRoundConer", "acTile",
                    "acMosac", "acTwist", "acEdgeDelect" } },
            { "Options1", { "acBackground", "acShowNavigation" } },
            { "Help1", { "acHelp", "acSupport", "-", "acViewSamples", "acWebSite" } },
        };
        for (const auto& [name, entries] : menus)
            QCOMPARE(entryNames(m_w->findChild<QMenu*>(name)->actions()), entries);
        // The first popup holds the layer commands and the second the Apply and favourite
        // commands.
        QCOMPARE(entryNames(m_w->PopupMenu1()->actions()),
            (QStringList { "acFlipLeft", "acFlipRight", "acRotate", "-", "acTrans", "acAdjustColor",
                "-", "acDeleteLayer", "acMerge", "-", "acSharePhoto" }));
        QCOMPARE(entryNames(m_w->PopupMenu2()->actions()),
            (QStringList { "acApply", "-", "acFavFrame", "acDelFav" }));
        // The button row follows the commands' state.
        auto* hide = m_w->findChild<QPushButton*>("Button_Hide");
        QVERIFY(hide);
        QCOMPARE(hide->text(), QString("Hide"));
        // Apply's button is disabled because acApply has no handler yet.
        // laterCommandsStayDisabledUntilWired shows it enabling once one is wired.
        QVERIFY(!m_w->findChild<QPushButton*>("Button_Apply")->isEnabled());
    }

    void statusBarPanelsNeverChange()
    {
        // Checks that no hover or tip ever replaces the two fixed panels with a temporary message.
        QStatusBar* bar = m_w->statusBar();
        auto* name = bar->findChild<QLabel*>("StatusPanel0");
        auto* site = bar->findChild<QLabel*>("StatusPanel1");
        QVERIFY(name);
        QVERIFY(site);
        // Run after each kind of hover. It needs an empty current message, both labels visible,
        // and their fixed texts and widths; the argument names the step in failure messages.
        auto expectPanels = [&](const char* after) {
            QVERIFY2(bar->currentMessage().isEmpty(), after);
            QVERIFY2(name->isVisible() && site->isVisible(), after);
            QCOMPARE(name->text(), QString("Borderlux"));
            QCOMPARE(name->width(), 100);
            // The address keeps its full text and is elided in the panel's 50 pixels.
            QCOMPARE(site->text(), QString::fromLatin1(kWebSiteCaption));
            QCOMPARE(site->width(), 50);
        };
        expectPanels("at start");

        // Hovering a tool button and a menu entry, as the toolkit reports them.
        auto* toolBar = m_w->findChild<QToolBar*>("ToolBar_Main");
        QWidget* button = toolBar->widgetForAction(cmd("acOpenFile"));
        QVERIFY(button);
        // Local, scene and global positions are given explicitly; sending the event straight to
        // the button mimics a hover without moving the real cursor.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &enter);
        expectPanels("entering a tool button");
        // showStatusText is what a menu entry uses on hover; it sends the command's status tip
        // towards the given widget.
        cmd("acSaveFile")->showStatusText(m_w->menuBar());
        expectPanels("hovering a menu entry");
        QApplication::sendEvent(m_w->findChild<QPushButton*>("Button_Hide"), &enter);
        expectPanels("entering a button of the row");
        // Not even a status tip set by someone else gets through.
        QStatusTipEvent tip(QStringLiteral("a passing hint"));
        QApplication::sendEvent(button, &tip);
        expectPanels("a stray status tip");
    }

    void onlyTheTwoContextMenus()
    {
        // Right-clicks on the menu bar, the tool bar, a tool button and the status bar open no
        // menu: the toolkit's own popup for showing and hiding bars is switched off.
        auto* toolBar = m_w->findChild<QToolBar*>("ToolBar_Main");
        // Each place is hit 3 pixels in from its right edge, halfway down, inside the widget.
        const QList<QWidget*> places { m_w->menuBar(), toolBar,
            toolBar->widgetForAction(cmd("acZoomB")), m_w->statusBar() };
        for (QWidget* w : places) {
            QVERIFY(w);
            const QPoint at(w->width() - 3, w->height() / 2);
            QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
            QApplication::sendEvent(w, &e);
            // Any popup is closed before the check, so a failing step does not leave a menu
            // grabbing input for the steps and tests after it.
            QWidget* popup = QApplication::activePopupWidget();
            if (popup)
                popup->close();
            QVERIFY2(!popup, qPrintable(w->objectName() + " opened a menu"));
        }
    }

    void laterCommandsStayDisabledUntilWired()
    {
        // Commands without a handler yet start disabled; the second list starts enabled.
        for (const char* name : { "acSaveAs", "acSaveFile", "acCrop", "acGray", "acApply",
                 "acPrint", "acSharePhoto", "acSelectScanner" })
            QVERIFY2(!cmd(name)->isEnabled(), name);
        for (const char* name : { "acOpenFile", "acZoomB", "acUndo", "acCancel", "acMerge",
                 "acHide", "acBackground", "acHelp", "acExit", "acFavFrame" })
            QVERIFY2(cmd(name)->isEnabled(), name);
        int runs = 0;
        // Wiring a handler enables both the command and its button in the row; runs counts how
        // often the handler fires.
        m_w->WireCommand("acApply", [&] { ++runs; });
        QVERIFY(cmd("acApply")->isEnabled());
        QVERIFY(m_w->findChild<QPushButton*>("Button_Apply")->isEnabled());
        QTest::mouseClick(m_w->findChild<QPushButton*>("Button_Apply"), Qt::LeftButton);
        QCOMPARE(runs, 1);
        // A thumbnail dropped from the grid applies; drags from elsewhere are refused.
        QVERIFY(m_w->ImgView_MainDragOver(static_cast<QObject*>(m_w->ImgMViewMain())));
        QVERIFY(!m_w->ImgView_MainDragOver(m_w->ImgView_Main()));
        QVERIFY(!m_w->ImgView_MainDragOver(nullptr));
        // A drop from the grid runs the same wired Apply handler, so runs goes from 1 to 2.
        m_w->ImgView_MainDragDrop(static_cast<QObject*>(m_w->ImgMViewMain()));
        QCOMPARE(runs, 2);
    }

    // --- View commands ------------------------------------------------------------------

    void zoomCommands()
    {
        openPhoto(m_png);
        TImgVect* v = m_w->ImgView_Main();
        // Full size and Fit act as a checked pair: setting one clears the other.
        cmd("acFullImage")->trigger();
        QCOMPARE(v->Zoom(), 100.0);
        QVERIFY(cmd("acFullImage")->isChecked());
        QVERIFY(!cmd("acFitImage")->isChecked());
        // Zoom+ steps by 10 points: three steps from 100 give 130.
        for (int i = 0; i < 3; ++i)
            cmd("acZoomB")->trigger();
        QCOMPARE(v->Zoom(), 130.0);
        cmd("acFitImage")->trigger();
        // Fitting uses the view's own FitZoom. For a 200 x 150 photo in the maximised window, that
        // differs from 130.
        QCOMPARE(v->Zoom(), v->FitZoom());
        QVERIFY(v->Zoom() != 130.0);
        QVERIFY(cmd("acFitImage")->isChecked());
        QVERIFY(!cmd("acFullImage")->isChecked());
        // Ten points from whatever fitting chose, the fitting flag left on.
        const double fitted = v->Zoom();
        cmd("acZoomB")->trigger();
        QCOMPARE(v->Zoom(), fitted + 10);
        QVERIFY(v->AutoFit());
        // Zoom- refuses 0 and below.
        v->SetZoom(10);
        cmd("acZoomS")->trigger();
        QCOMPARE(v->Zoom(), 10.0);
        v->SetZoom(25);
        cmd("acZoomS")->trigger();
        QCOMPARE(v->Zoom(), 15.0);
    }

    void hideAndShowTheLibraryPanel()
    {
        // Hide toggles only the library panel. The row above it stays visible, and the caption of
        // both the command and its button flips between Hide and Show.
        QWidget* panel = m_w->Panel_Bottom();
        QWidget* row = m_w->findChild<QWidget*>("Panel_BottomTop");
        QVERIFY(panel->isVisible());
        cmd("acHide")->trigger();
        QVERIFY(!panel->isVisible());
        QVERIFY(row->isVisible());
        QCOMPARE(cmd("acHide")->text(), QString("Show"));
        QCOMPARE(m_w->findChild<QPushButton*>("Button_Hide")->text(), QString("Show"));
        cmd("acHide")->trigger();
        QVERIFY(panel->isVisible());
        QCOMPARE(cmd("acHide")->text(), QString("Hide"));
        // The height is settled by layout after the event loop runs, hence the retrying compare
        // back to 120.
        QTRY_COMPARE(panel->height(), 120);
    }

    void helpAndLinks()
    {
        // F1 released anywhere in the main window opens the manual.
        QTest::keyRelease(m_w->ImgView_Main()->viewport(), Qt::Key_F1);
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened[0].toLocalFile().endsWith("/help.html"));
        // In a dialog of the program it does nothing.
        QDialog dialog(m_w);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyRelease(&dialog, Qt::Key_F1);
        QCOMPARE(m_opened.size(), 1);
        dialog.hide();
        cmd("acSupport")->trigger();
        cmd("acViewSamples")->trigger();
        cmd("acWebSite")->trigger();
        // Support, samples and website each add one URL, and all four recorded URLs are distinct.
        QCOMPARE(m_opened.size(), 4);
        QCOMPARE(QSet<QUrl>(m_opened.begin(), m_opened.end()).size(), 4);
    }

    void formResizeHook()
    {
        // FormResize is expected after a resize. showNormal comes first because a maximised window
        // keeps its maximised size.
        QSignalSpy spy(m_w, &TfrmMain::FormResize);
        m_w->showNormal();
        m_w->resize(700, 500);
        QTRY_VERIFY(spy.count() > 0);
    }

    void backgroundAndWindowStateKeptAcrossRuns()
    {
        // An invalid colour, as a cancelled colour dialog returns, leaves the background white.
        m_w->ColorDialog = [](const QColor&) { return QColor(); };
        cmd("acBackground")->trigger();
        QCOMPARE(view().Background(), RGBColor(255, 255, 255));
        // The dialog returns (10, 20, 30) only when it is seeded with the current white
        // background; a wrong seed gives (1, 1, 1) and fails the compare.
        m_w->ColorDialog = [](const QColor& initial) {
            return initial == QColor(255, 255, 255) ? QColor(10, 20, 30) : QColor(1, 1, 1);
        };
        cmd("acBackground")->trigger();
        QCOMPARE(view().Background(), RGBColor(10, 20, 30));
        m_w->showNormal();
        m_w->setGeometry(40, 50, 800, 520);
        QTRY_VERIFY(!m_w->isMaximized());
        // Exit hides the window and writes the form settings to borderlux.ini under the user data
        // folder.
        cmd("acExit")->trigger();
        QVERIFY(!m_w->isVisible());
        QVERIFY(QFile::exists(TfrmMain::FormSettingsPath()));
        QVERIFY(TfrmMain::FormSettingsPath().endsWith("/Borderlux/borderlux.ini"));
        delete m_w;

        // The background is restored while the new window is still hidden, and once shown it comes
        // back in its normal 800 x 520 state rather than maximised.
        m_w = makeWindow();
        QCOMPARE(view().Background(), RGBColor(10, 20, 30));
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
        QVERIFY(!m_w->isMaximized());
        QCOMPARE(m_w->size(), QSize(800, 520));
        // Back to the first-run state for the other tests.
        m_w->close();
        QFile::remove(TfrmMain::FormSettingsPath());
    }

    void startUpWithAPhotoOnTheCommandLine_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("existing photo") << true;
        QTest::newRow("missing file") << false;
    }

    void startUpWithAPhotoOnTheCommandLine()
    {
        QFETCH(bool, exists);
        // This test runs the real start-up sequence, which needs the shipped program folder named
        // by this variable, so it is skipped when the variable is unset.
        const QString program = qEnvironmentVariable("BORDERLUX_PROGRAM_DIR");
        if (program.isEmpty())
            QSKIP("BORDERLUX_PROGRAM_DIR is not set");
        const QString path = exists ? m_png : m_files.filePath("nothing-here.png");
        StartupResult started
            = RunStartupSequence(program + "/", { "borderlux", path }, &CreateMainWindow);
        QVERIFY(started.libraryOk);
        // qobject_cast yields null if the window built by CreateMainWindow is not a TfrmMain,
        // which QVERIFY then reports.
        auto* w = qobject_cast<TfrmMain*>(started.window.get());
        QVERIFY(w);
        TIELayerView& v = w->Photo().View();
        // Start-up leaves automatic undo off, the undo limit at 10 and a single photo layer that
        // cannot be selected, whether or not the file exists.
        QVERIFY(!w->Photo().Proc().AutoUndo());
        QCOMPARE(w->Photo().Proc().UndoLimit(), 10);
        QCOMPARE(v.LayerCount(), 1);
        QVERIFY(!v.LayerAt(0).Selectable);
        // No fit follows the command-line photo.
        QCOMPARE(w->ImgView_Main()->Zoom(), 100.0);
        if (exists) {
            QCOMPARE(QString::fromStdString(w->Photo().CurrentPhotoPath()), m_png);
            QCOMPARE(v.LayerAt(0).Bitmap.Width(), 200);
            QVERIFY(!v.LayerAt(0).Locked);
            QVERIFY(SamePixels(w->Photo().Pristine().LayerAt(0).Bitmap, v.LayerAt(0).Bitmap));
        } else {
            QVERIFY(w->Photo().CurrentPhotoPath().empty());
            QCOMPARE(v.LayerAt(0).Bitmap.Width(), 1);
            QVERIFY(v.LayerAt(0).Locked);
            QVERIFY(w->Photo().Pristine().LayerAt(0).Bitmap.IsEmpty());
        }
        // The selectors were filled from the shipped lists, item 0 selected.
        QVERIFY(w->ComboBoxEx1()->count() > 1);
        QCOMPARE(w->ComboBoxEx1()->currentIndex(), 0);
        QVERIFY(!w->ComboBoxEx1()->itemIcon(1).isNull());
    }

    // --- Document commands --------------------------------------------------------------

    void openPhotoCopiesToTheWorkFileAndFits()
    {
        // Opening the 120 x 90 JPEG gives one unlocked, unselectable layer of width 120, fitted to
        // the view, with the pristine copy equal to it.
        openPhoto(m_jpg);
        QCOMPARE(QString::fromStdString(photo().CurrentPhotoPath()), m_jpg);
        QCOMPARE(view().LayerCount(), 1);
        QCOMPARE(view().LayerAt(0).Bitmap.Width(), 120);
        QVERIFY(!view().LayerAt(0).Selectable);
        QVERIFY(!view().LayerAt(0).Locked);
        QCOMPARE(m_w->ImgView_Main()->Zoom(), m_w->ImgView_Main()->FitZoom());
        QVERIFY(SamePixels(photo().Pristine().LayerAt(0).Bitmap, view().LayerAt(0).Bitmap));
        // Opening a second photo of another type adds a second work file; the JPEG's work file is
        // still there. The PNG's work file has the source's byte size.
        openPhoto(m_png);
        QVERIFY(QFile::exists(userData() + "workfile.jpg"));
        QVERIFY(QFile::exists(userData() + "workfile.png"));
        QCOMPARE(QFileInfo(userData() + "workfile.png").size(), QFileInfo(m_png).size());
    }

    void cancellingTheOpenDialogChangesNothing()
    {
        openPhoto(m_png);
        addLayer(view(), 10, 10, 30, 20, RGBColor(0, 0, 255));
        // An empty string from the dialog counts as cancel: the path, both layers and the pristine
        // copy stay as they were.
        m_w->OpenDialog = [] { return QString(); };
        cmd("acOpenFile")->trigger();
        QCOMPARE(QString::fromStdString(photo().CurrentPhotoPath()), m_png);
        QCOMPARE(view().LayerCount(), 2);
        // The pristine copy is still the photo as opened, without the layer.
        TIEBitmap photoOnly;
        ReadImage(m_png.toStdString(), photoOnly);
        QVERIFY(SamePixels(photo().Pristine().LayerAt(0).Bitmap, photoOnly));
    }

    void openPhotoWithoutPathRetakesThePristineCopy()
    {
        openPhoto(m_png);
        addLayer(view(), 10, 10, 30, 20, RGBColor(0, 0, 255));
        // Opening with no path clears the path, keeps the layers and retakes the pristine copy
        // from the current composition. Pixel (15, 15) lies in the blue stamp at (10, 10), 30 x 20
        // in size, so it reads blue 255 and red 0 instead of the coded red 15.
        photo().OpenPhoto("");
        QVERIFY(photo().CurrentPhotoPath().empty());
        QCOMPARE(view().LayerCount(), 2);
        const TRGB p = photo().Pristine().LayerAt(0).Bitmap.ReadRGB(15, 15);
        QCOMPARE(int(p.b), 255);
        QCOMPARE(int(p.r), 0);
    }

    void unreadablePhotoLeavesTheViewBlank()
    {
        const QString bad = m_files.filePath("broken.jpg");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        // A file that cannot be decoded leaves a 1 x 1 blank layer and no read file name.
        openPhoto(bad);
        QCOMPARE(view().LayerAt(0).Bitmap.Width(), 1);
        QCOMPARE(view().LayerAt(0).Bitmap.Height(), 1);
        QVERIFY(photo().ReadFileName().empty());
    }

    void mergeEnabledOnlyByTheContextMenu()
    {
        openPhoto(m_png);
        QMenu* popup = m_w->PopupMenu1();
        // popup() followed by hide() runs the menu's update on showing without leaving it open.
        // With only the photo, Merge and Delete stay disabled.
        popup->popup(QPoint(10, 10));
        popup->hide();
        QVERIFY(!cmd("acMerge")->isEnabled());
        QVERIFY(!cmd("acDeleteLayer")->isEnabled());
        // A frame layer becomes current: the Edit menu's Merge stays disabled...
        addLayer(view(), 0, 0, 200, 150, RGBColor(0, 255, 0));
        QCOMPARE(view().CurrentLayer(), 1);
        // Adding a layer does not update Merge by itself; only showing the context menu again
        // does.
        QVERIFY(!cmd("acMerge")->isEnabled());
        // ...until the context menu opens again.
        popup->popup(QPoint(10, 10));
        popup->hide();
        QVERIFY(cmd("acMerge")->isEnabled());
        QVERIFY(cmd("acDeleteLayer")->isEnabled());
        // Merge flattens to one layer, resets mouse interaction to none on both the document and
        // the view, and takes no snapshot. The green frame covers pixel (5, 5).
        m_w->ImgView_Main()->SetMouseInteraction(kMouseMoveResize);
        cmd("acMerge")->trigger();
        QCOMPARE(view().LayerCount(), 1);
        QCOMPARE(photo().MouseInteraction(), kMouseNone);
        QCOMPARE(m_w->ImgView_Main()->MouseInteraction(), kMouseNone);
        QCOMPARE(view().LayerAt(0).Bitmap.ReadRGB(5, 5).g, uint8_t(255));
        QCOMPARE(photo().Proc().SnapshotCount(), 0);
    }

    void rightClickOnTheViewOpensItsMenu()
    {
        openPhoto(m_png);
        addLayer(view(), 0, 0, 50, 50, RGBColor(0, 255, 0));
        QMenu* shown = nullptr;
        // The zero timer fires inside the menu's own event loop. This relies on the view showing
        // the menu modally: the timer records the active popup and closes it, and only then does
        // sendEvent return.
        QTimer::singleShot(0, this, [&] {
            shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (shown)
                shown->close();
        });
        QWidget* vp = m_w->ImgView_Main()->viewport();
        QContextMenuEvent e(
            QContextMenuEvent::Mouse, QPoint(20, 20), vp->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(vp, &e);
        QCOMPARE(shown, m_w->PopupMenu1());
        QVERIFY(cmd("acMerge")->isEnabled());
        QVERIFY(cmd("acDeleteLayer")->isEnabled());
    }

    void undoRemovesLayersNewestFirstThenRestoresSnapshots()
    {
        openPhoto(m_png);
        // Sets up a snapshot, a blacked-out photo standing for an effect, then a frame and a
        // stamp, each added on top.
        photo().PrepareForEffect();
        QCOMPARE(photo().Proc().SnapshotCount(), 1);
        view().LayerAt(0).Bitmap.Fill(RGBColor(0, 0, 0)); // the effect
        addLayer(view(), 0, 0, 200, 150, RGBColor(0, 255, 0));
        addLayer(view(), 50, 50, 20, 20, RGBColor(0, 0, 255));
        photo().SetMouseInteraction(kMouseMoveResize);

        // First Undo removes the newest layer, the blue stamp. Mouse interaction and the snapshot
        // stay.
        cmd("acUndo")->trigger();
        QCOMPARE(view().LayerCount(), 2);
        QCOMPARE(view().LayerAt(1).Bitmap.Width(), 200);
        QCOMPARE(photo().MouseInteraction(), kMouseMoveResize);
        QCOMPARE(photo().Proc().SnapshotCount(), 1);

        // Second Undo removes the frame. With no layer left above the photo, interaction resets to
        // none and the photo is unselectable again, but the snapshot is untouched, so pixel (60,
        // 40) still reads black.
        cmd("acUndo")->trigger();
        QCOMPARE(view().LayerCount(), 1);
        QCOMPARE(photo().MouseInteraction(), kMouseNone);
        QVERIFY(!view().LayerAt(0).Selectable);
        QCOMPARE(photo().Proc().SnapshotCount(), 1);
        QCOMPARE(view().LayerAt(0).Bitmap.ReadRGB(60, 40).r, uint8_t(0));

        // Third Undo restores the snapshot: the count drops to 0 and pixel (60, 40) reads red 60
        // and green 40 again.
        cmd("acUndo")->trigger();
        QCOMPARE(photo().Proc().SnapshotCount(), 0);
        const TRGB p = view().LayerAt(0).Bitmap.ReadRGB(60, 40);
        QCOMPARE(int(p.r), 60);
        QCOMPARE(int(p.g), 40);

        // Nothing left to undo: nothing happens.
        cmd("acUndo")->trigger();
        QCOMPARE(view().LayerCount(), 1);
        QCOMPARE(int(view().LayerAt(0).Bitmap.ReadRGB(60, 40).r), 60);
    }

    void cancelReturnsToThePhotoAsOpened()
    {
        openPhoto(m_png);
        // A copy of the photo as opened, before any edit, to compare against after Cancel.
        TIEBitmap opened;
        opened.Assign(view().LayerAt(0).Bitmap);
        addLayer(view(), 20, 20, 40, 40, RGBColor(255, 0, 255));
        photo().PrepareForEffect(); // flattens the stamp in and takes the snapshot
        view().LayerAt(0).Bitmap.Fill(RGBColor(9, 9, 9));
        addLayer(view(), 0, 0, 10, 10, RGBColor(0, 255, 0));
        photo().SetMouseInteraction(kMouseMoveResize);

        // Cancel drops every added layer and returns the photo to its pixels as opened, locked and
        // selectable, keeping the path and the move/resize interaction.
        cmd("acCancel")->trigger();
        QCOMPARE(view().LayerCount(), 1);
        QVERIFY(SamePixels(view().LayerAt(0).Bitmap, opened));
        QVERIFY(view().LayerAt(0).Locked);
        QVERIFY(view().LayerAt(0).Selectable);
        QCOMPARE(QString::fromStdString(photo().CurrentPhotoPath()), m_png);
        QCOMPARE(photo().MouseInteraction(), kMouseMoveResize);

        // The history survives: Undo brings back the state before the effect, stamp included.
        cmd("acUndo")->trigger();
        const TRGB p = view().LayerAt(0).Bitmap.ReadRGB(30, 30);
        QCOMPARE(int(p.r), 255);
        QCOMPARE(int(p.b), 255);
        QCOMPARE(int(view().LayerAt(0).Bitmap.ReadRGB(100, 100).r), 100);
    }

    void deleteNeverRemovesThePhoto()
    {
        openPhoto(m_png);
        // With the photo current, Delete leaves the single 200-pixel layer alone.
        cmd("acDeleteLayer")->trigger();
        QCOMPARE(view().LayerCount(), 1);
        QCOMPARE(view().LayerAt(0).Bitmap.Width(), 200);
        addLayer(view(), 0, 0, 10, 10, RGBColor(0, 255, 0));
        addLayer(view(), 0, 0, 20, 20, RGBColor(0, 0, 255));
        // With the 10-pixel green layer made current, Delete removes it, leaving the 20-pixel blue
        // layer at index 1.
        view().SetCurrentLayer(1);
        cmd("acDeleteLayer")->trigger();
        QCOMPARE(view().LayerCount(), 2);
        QCOMPARE(view().LayerAt(1).Bitmap.Width(), 20);
        // With the photo current again nothing is deleted.
        view().DeleteLayer(1);
        QCOMPARE(view().CurrentLayer(), 0);
        cmd("acDeleteLayer")->trigger();
        QCOMPARE(view().LayerCount(), 1);
    }

    // --- Layer handles on the real view -------------------------------------------------

    void outlineLiesOutsideTheLayerAndGripsAreSolidDiscs()
    {
        openPhoto(m_png);
        const QColor stampColour(0, 0, 255);
        // At 100 percent zoom the 60 x 40 stamp at (60, 40) has a screen rectangle 60 pixels wide.
        const int stamp = addLayer(view(), 60, 40, 60, 40, RGBColor(0, 0, 255));
        photo().SetMouseInteraction(kMouseMoveResize);
        TImgVect* v = m_w->ImgView_Main();
        v->SetZoom(100);
        const QColor outline(0, 128, 0), fill(0, 255, 0);

        // A locked layer shows the outline alone: a 2-pixel ring just outside ScreenRect
        // (right and bottom exclusive), and not one of its pixels inside.
        view().LayerAt(stamp).Locked = true;
        QImage shot = v->viewport()->grab().toImage();
        const IERect r = view().LayerAt(stamp).ScreenRect;
        QCOMPARE(r.right - r.left, 60);
        // The scan reaches 3 pixels beyond the rectangle. Because right and bottom are exclusive,
        // the ring covers columns left-2 and left-1 and columns right and right+1, and likewise
        // for rows. The third pixel out must not be outline-coloured.
        for (int y = r.top - 3; y <= r.bottom + 2; ++y)
            for (int x = r.left - 3; x <= r.right + 2; ++x) {
                const bool inside = r.contains(x, y);
                const bool ring = !inside && x >= r.left - 2 && x <= r.right + 1 && y >= r.top - 2
                    && y <= r.bottom + 1;
                const QColor c = shot.pixelColor(x, y);
                if (inside)
                    QVERIFY2(c == stampColour, qPrintable(QString("inside %1,%2").arg(x).arg(y)));
                else if (ring)
                    QVERIFY2(c == outline, qPrintable(QString("ring %1,%2").arg(x).arg(y)));
                else
                    QVERIFY2(c != outline, qPrintable(QString("beyond %1,%2").arg(x).arg(y)));
            }

        // Unlocked, the grips come too: each a 13-pixel disc on its point, a 2-pixel rim of
        // the outline colour around the fill, drawn without antialiasing. The centre grip
        // lies on the stamp's own colour, so every pixel of it tells.
        view().LayerAt(stamp).Locked = false;
        shot = v->viewport()->grab().toImage();
        // Grip 8 is the centre: for a 60 x 40 rectangle it sits 30 and 20 pixels in from the
        // top-left corner.
        const QPoint c = TImgVect::GripRect(r, 8).center();
        QCOMPARE(c, QPoint(r.left + 30, r.top + 20));
        int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
        // Every pixel of a 19 x 19 square around the centre must be exactly one of three colours,
        // so any antialiased blend fails. The pixels that differ from the stamp must bound a 13 x
        // 13 box centred on the grip point.
        for (int y = c.y() - 9; y <= c.y() + 9; ++y)
            for (int x = c.x() - 9; x <= c.x() + 9; ++x) {
                const QColor p = shot.pixelColor(x, y);
                QVERIFY2(p == stampColour || p == outline || p == fill,
                    qPrintable(QString("blended %1,%2: %3").arg(x).arg(y).arg(p.name())));
                if (p != stampColour) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
            }
        QCOMPARE(
            QRect(QPoint(minX, minY), QPoint(maxX, maxY)), QRect(c - QPoint(6, 6), QSize(13, 13)));
        // Along both axes, offsets 5 and 6 from the centre are the 2-pixel rim and offsets up to 4
        // are the fill.
        for (int d = -6; d <= 6; ++d) {
            const QColor expected = std::abs(d) >= 5 ? outline : fill;
            QCOMPARE(shot.pixelColor(c.x() + d, c.y()), expected);
            QCOMPARE(shot.pixelColor(c.x(), c.y() + d), expected);
        }
        // The corner grips are drawn over the outline.
        QCOMPARE(shot.pixelColor(r.right, r.bottom), fill);
        QCOMPARE(shot.pixelColor(r.right + 6, r.bottom), outline);
    }

    void layerHandlesOnTheMainView_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("100%") << 100.0;
        QTest::newRow("50%") << 50.0;
    }

    void layerHandlesOnTheMainView()
    {
        QFETCH(double, zoom);
        openPhoto(m_png);
        const int stamp = addLayer(view(), 60, 40, 60, 40, RGBColor(255, 0, 0));
        photo().SetMouseInteraction(kMouseMoveResize);
        TImgVect* v = m_w->ImgView_Main();
        // Run at 100 and 50 percent, so the screen rectangle is 60 or 30 pixels wide.
        v->SetZoom(zoom);
        QWidget* vp = v->viewport();
        const QImage shot = vp->grab().toImage();
        const IERect r = view().LayerAt(stamp).ScreenRect;
        QCOMPARE(r.right - r.left, int(60 * zoom / 100));
        // The outline lies just outside the layer, the grips are green discs on its corners.
        QCOMPARE(shot.pixelColor(r.left + 7, r.top - 1), QColor(0, 128, 0));
        QCOMPARE(shot.pixelColor(r.right + 3, r.bottom + 3), QColor(0, 255, 0));

        // Image point (75, 48) lies inside the stamp, which spans 60 to 120 across and 40 to 80
        // down, so the drag moves rather than resizes.
        const QPoint inside = v->ImageToClient(QPointF(75, 48)).toPoint();
        Drag(vp, inside, inside + QPoint(20, 10), 1);
        // A screen drag of (20, 10) moves the layer by 20 * 100 / zoom image pixels. At 50 percent
        // that is 40 and 20, giving offsets 100 and 60.
        QCOMPARE(view().LayerAt(stamp).OffsetX, 60 + int(20 * 100 / zoom));
        QCOMPARE(view().LayerAt(stamp).OffsetY, 40 + int(10 * 100 / zoom));
        // Screen rectangles are recomputed after the move so the grip is looked up where the layer
        // now is.
        view().UpdateScreenRects();
        const QPoint corner = TImgVect::GripRect(view().LayerAt(stamp).ScreenRect, 2).center();
        // Dragging grip 2 by (-10, 5) shrinks the width and grows the height, so that grip moves
        // the right and bottom edges. At 50 percent the width becomes 60 - 20 = 40 and the height
        // 40 + 10 = 50.
        Drag(vp, corner, corner + QPoint(-10, 5), 1);
        QCOMPARE(view().LayerAt(stamp).DisplayWidth, 60 - int(10 * 100 / zoom));
        QCOMPARE(view().LayerAt(stamp).DisplayHeight, 40 + int(5 * 100 / zoom));
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class lives in this source file.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
