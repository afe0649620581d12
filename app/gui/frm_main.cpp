/*
 * Builds and runs the main window. The constructor makes one disabled QAction per command-table
 * entry, builds the menus, tool bar, button row and context menus from the table's place lists,
 * lays out the view, library grid and preview, and enables only the commands wired through
 * WireCommand. Each command runs through its QAction, so row buttons, popups and drops share its
 * enabled state and its shortage-of-memory guard. The window filters every event of the
 * application for F1, status tips and grid resizes, and keeps its geometry, maximised state and
 * view background in an INI file read at the end of construction and written on close.
 */
#include "app/gui/frm_main.h"

#include "app/core/web_links.h"
#include "app/gui/command_table.h"
#include "app/gui/text_tool.h"
#include "library/ui/img_m_view.h"
#include "library/ui/library_browser.h"
#include "library/ui/preview_view.h"
#include "platform/ui/img_vect.h"
#include "platform/ui/message_box.h"
#include "platform/ui/open_dialog.h"
#include "platform/ui/save_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <new>

namespace borderlux {

namespace {

// The window's starting size; a geometry saved by an earlier run replaces it in
// restoreFormSettings.
constexpr int kDesignWidth = 890;
constexpr int kDesignHeight = 493;
constexpr int kToolBarHeight = 33;
constexpr int kToolButtonSize = 25;
constexpr int kButtonRowHeight = 38;
// Fixed height of the library panel, also the first height Hide/Show restores.
constexpr int kLibraryHeight = 120;
constexpr int kPreviewWidth = 110;

// Takes the length explicitly because a string_view need not end in a zero byte.
QString qstr(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Turns a QColor into the packed colour the layer view's Background and SetBackground use; alpha
// is dropped.
uint32_t toBgr(const QColor& c)
{
    return RGBColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}
// The inverse of toBgr; the result is always opaque, since QColor(r, g, b) sets alpha to 255.
QColor fromBgr(uint32_t c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// A label that keeps its whole text and shows as much of it as its width allows, ending in
// "...": the status bar's address panel is narrower than the address.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's own painting: the text is cut to the contents width with a trailing "...",
    // so the 50-pixel address panel shows only its start.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = contentsRect();
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft,
            fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

} // namespace

// The member-initialiser list copies the start-up context; m_photo receives the user data folder
// as a std::string.
TfrmMain::TfrmMain(const StartupContext& context, QWidget* parent)
    : QMainWindow(parent)
    , m_programFolder(context.programFolder)
    , m_userDataFolder(context.userDataFolder)
    , m_arguments(context.arguments)
    , m_photo(context.userDataFolder.toStdString())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Borderlux 6.71 Build0601"));
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    // Set before the dialog hooks and widgets; restoreFormSettings may move or maximise the window
    // afterwards.
    resize(kDesignWidth, kDesignHeight);

    // A cancelled dialog returns an empty path, and rememberDialogFolder ignores that, so the
    // stored folder stays the last one actually used.
    OpenDialog = [this] {
        const QString path = GetOpenPictureFileName(this, lastDialogFolder("OpenPictureDialog"));
        rememberDialogFolder("OpenPictureDialog", path);
        return path;
    };
    // The non-native Qt dialog; cancelling gives an invalid QColor, which acBackgroundExecute
    // treats as no change.
    ColorDialog = [this](const QColor& initial) {
        return QColorDialog::getColor(initial, this, QString(), QColorDialog::DontUseNativeDialog);
    };
    OpenWebPage = [](const QUrl& url) { borderlux::OpenWebPage(url); };
    // A non-empty folder from the caller wins; only an empty one falls back to the remembered
    // folder.
    SaveDialog = [this](const QString& folder, const QString& fileName, const QString& extra) {
        // Without a photo's folder to propose, the dialog starts where it was last used.
        const QString path = GetSavePictureFileName(this,
            folder.isEmpty() ? lastDialogFolder("SavePictureDialog") : folder, fileName, extra);
        rememberDialogFolder("SavePictureDialog", path);
        return path;
    };
    ShowMessageBox
        = [this](const QString& text, const QString& caption) { ShowMessage(this, text, caption); };

    // Order matters: the menus, tool bar and button row look actions up by name, so the actions
    // come first; createMenus makes PopupMenu2 before createCentralArea hands it to the browser;
    // wiring and desktop habits need the view and browser that createCentralArea makes.
    createCommands();
    createMenus();
    createToolBar();
    createCentralArea();
    createStatusBar();
    wireOwnCommands();
    initPrintScanWelcome();
    installDesktopHabits();
    // The view's and the grid's menus are the only context menus; the toolkit's own popup
    // for hiding the tool bar stays off.
    setContextMenuPolicy(Qt::NoContextMenu);

    // The document tells the view which mouse mode applies, e.g. move and resize after Apply.
    m_photo.OnMouseInteraction = [this](TMouseInteraction mi) { m_view->SetMouseInteraction(mi); };
    // The view paints the document's layers through this pointer; the destructor clears it again.
    m_view->SetLayerView(&m_photo.View());

    // The window sees key releases before its controls (F1 anywhere in it opens the help) and
    // the grid's resizes (see eventFilter).
    qApp->installEventFilter(this);
    // Last, so the saved background goes into a view that already exists and the saved geometry
    // applies to the finished layout.
    restoreFormSettings();
}

TfrmMain::~TfrmMain()
{
    // The filter was installed on the whole application; removing it stops later events reaching a
    // window being destroyed.
    qApp->removeEventFilter(this);
    m_view->SetLayerView(nullptr);
}

// --- Commands -------------------------------------------------------------------------------

void TfrmMain::createCommands()
{
    // Every action is parented to the window and stored under its object name, which is the key
    // Command() looks up.
    for (const CommandDef& def : Commands()) {
        auto* a = new QAction(qstr(def.caption), this);
        a->setObjectName(qstr(def.name));
        // Hints are tool tips only: a status tip would replace the status bar's panels.
        if (!def.hint.empty())
            a->setToolTip(qstr(def.hint));
        if (def.image >= 0)
            a->setIcon(QIcon(IconPath(def.image)));
        a->setCheckable(def.checkable);
        // Commands without a standard shortcut get an empty list and so no keys.
        a->setShortcuts(ShortcutKeys(def.name));
        // Until a handler is wired the command cannot be chosen.
        a->setEnabled(false);
        m_commands.insert(a->objectName(), a);
    }
}

// Returns null for a name not in the command table; callers such as PopupMenu1Popup dereference it
// directly, so they pass only table names.
QAction* TfrmMain::Command(std::string_view name) const
{
    return m_commands.value(qstr(name), nullptr);
}

// Ignores names not in the table. Wiring a command again disconnects the previous handler first,
// so each command runs one handler, and enabling it updates every button and menu entry bound to
// the action.
void TfrmMain::WireCommand(std::string_view name, std::function<void()> handler)
{
    QAction* a = Command(name);
    if (!a)
        return;
    const QString key = qstr(name);
    if (auto it = m_handlers.find(key); it != m_handlers.end())
        disconnect(*it);
    m_handlers.insert(
        key, connect(a, &QAction::triggered, this, [this, handler = std::move(handler)] {
            if (!handler)
                return;
            // The one place a command's shortage of memory is caught: it must not cross the
            // signal that ran the command, and the window stays usable for the next one.
            try {
                handler();
            } catch (const std::bad_alloc&) {
                ShowMessageBox(QStringLiteral("Not enough memory to finish the command."),
                    QStringLiteral("Borderlux"));
            }
        }));
    a->setEnabled(true);
}

// Commands not wired here, such as acApply or the Save commands, stay disabled until some
// WireCommand call for them.
void TfrmMain::wireOwnCommands()
{
    WireCommand("acOpenFile", [this] { acOpenFileExecute(); });
    WireCommand("acExit", [this] { acExitExecute(); });
    WireCommand("acZoomB", [this] { acZoomBExecute(); });
    WireCommand("acZoomS", [this] { acZoomSExecute(); });
    WireCommand("acFullImage", [this] { acFullImageExecute(); });
    WireCommand("acFitImage", [this] { acFitImageExecute(); });
    WireCommand("acUndo", [this] { acUndoExecute(); });
    WireCommand("acCancel", [this] { acCancelExecute(); });
    WireCommand("acMerge", [this] { acMergeExecute(); });
    WireCommand("acDeleteLayer", [this] { acDeleteLayerExecute(); });
    WireCommand("acHide", [this] { acHideExecute(); });
    WireCommand("acBackground", [this] { acBackgroundExecute(); });
    WireCommand("acHelp", [this] { acHelpExecute(); });
    WireCommand("acSupport", [this] { acSupportExecute(); });
    WireCommand("acViewSamples", [this] { acViewSamplesExecute(); });
    WireCommand("acWebSite", [this] { acWebSiteExecute(); });
    WireCommand("acFavFrame", [this] { m_browser->acFavFrameExecute(); });
    WireCommand("acDelFav", [this] { m_browser->acDelFavExecute(); });
}

// Table names the command table lacks are skipped; the menu is returned so a new QMenu can be
// built and stored in one expression.
QMenu* TfrmMain::buildMenu(QMenu* menu, std::span<const std::string_view> entries)
{
    for (std::string_view e : entries) {
        if (e == kSeparator)
            menu->addSeparator();
        else if (QAction* a = Command(e))
            menu->addAction(a);
    }
    return menu;
}

void TfrmMain::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    for (const MenuDef& def : MainMenu()) {
        QMenu* menu = bar->addMenu(qstr(def.title));
        menu->setObjectName(qstr(def.objectName));
        buildMenu(menu, def.entries);
    }
    m_popup1 = buildMenu(new QMenu(this), ViewPopupEntries());
    m_popup1->setObjectName(QStringLiteral("PopupMenu1"));
    // Delete and Merge are re-enabled or disabled each time the view's popup is about to show.
    connect(m_popup1, &QMenu::aboutToShow, this, &TfrmMain::PopupMenu1Popup);
    m_popup2 = buildMenu(new QMenu(this), LibraryPopupEntries());
    m_popup2->setObjectName(QStringLiteral("PopupMenu2"));
}

// A fixed, unmovable bar with 16-pixel icons on 25-pixel buttons inside a 33-pixel height.
void TfrmMain::createToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar_Main"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setFixedHeight(kToolBarHeight);
    // PreventContextMenu keeps the toolkit's hide-toolbar popup from opening on a right click.
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    for (std::string_view e : ToolBarEntries()) {
        if (e == kSeparator) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* a = Command(e);
        m_toolBar->addAction(a);
        // Separators get no widget here, so only command buttons are sized.
        if (QWidget* w = m_toolBar->widgetForAction(a))
            w->setFixedSize(kToolButtonSize, kToolButtonSize);
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);
}

// The object name drops the first two characters of the action's name, e.g. "acApply" gives
// "Button_Apply". m_panelBottomTop must exist before this is called.
QPushButton* TfrmMain::makeRowButton(QAction* action, const QString& caption)
{
    auto* b = new QPushButton(m_panelBottomTop);
    b->setObjectName(QStringLiteral("Button_") + action->objectName().mid(2));
    b->setAutoDefault(false);
    // TabFocus only: a click does not take focus from the view.
    b->setFocusPolicy(Qt::TabFocus);
    // Text, icon, tool tip and enabled state follow the action; a non-empty caption overrides the
    // action's text.
    auto sync = [b, action, caption] {
        b->setText(caption.isEmpty() ? action->text() : caption);
        b->setIcon(action->icon());
        b->setToolTip(action->toolTip());
        b->setEnabled(action->isEnabled());
    };
    sync();
    // Re-run on every change of the action, so the "Show"/"Hide" text set by acHideExecute and the
    // enabling done by WireCommand reach the button.
    connect(action, &QAction::changed, b, sync);
    // A click triggers the action rather than a handler, so a disabled or rewired command behaves
    // the same from the button.
    connect(b, &QPushButton::clicked, action, &QAction::trigger);
    return b;
}

void TfrmMain::createCentralArea()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_panelMain = new QWidget(central);
    m_panelMain->setObjectName(QStringLiteral("Panel_Main"));
    auto* mainColumn = new QVBoxLayout(m_panelMain);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);

    m_view = new TImgVect(m_panelMain);
    m_view->setObjectName(QStringLiteral("ImgView_Main"));
    m_view->OnDrawLayerBox
        = [this](TImgVect& v, QPainter& p, int layer) { ImgView_MainDrawLayerBox(v, p, layer); };
    m_view->OnDrawLayerGrip
        = [this](TImgVect& v, QPainter& p, int layer, int grip, const QRect& r) {
              ImgView_MainDrawLayerGrip(v, p, layer, grip, r);
          };
    m_view->OnDragOver
        = [this](QObject* source, const QPoint&) { return ImgView_MainDragOver(source); };
    m_view->OnDragDrop = [this](QObject* source, const QPoint&) { ImgView_MainDragDrop(source); };
    // Opens the view's popup modally at the given global position; aboutToShow updates Delete and
    // Merge first.
    m_view->OnContextPopup = [this](const QPoint& global) { m_popup1->exec(global); };
    mainColumn->addWidget(m_view, 1);

    m_panelBottomTop = new QWidget(m_panelMain);
    m_panelBottomTop->setObjectName(QStringLiteral("Panel_BottomTop"));
    m_panelBottomTop->setFixedHeight(kButtonRowHeight);
    auto* row = new QHBoxLayout(m_panelBottomTop);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(6);
    auto* frameLabel = new QLabel(QStringLiteral("Frame Style:"), m_panelBottomTop);
    frameLabel->setObjectName(QStringLiteral("Label_FrameStyle"));
    m_comboFrames = new QComboBox(m_panelBottomTop);
    m_comboFrames->setObjectName(QStringLiteral("ComboBoxEx1"));
    m_comboFrames->setFixedWidth(94);
    m_comboFrames->setEditable(false);
    auto* stampLabel = new QLabel(QStringLiteral("Stamps: "), m_panelBottomTop);
    stampLabel->setObjectName(QStringLiteral("Label_Stamps"));
    m_comboStamps = new QComboBox(m_panelBottomTop);
    m_comboStamps->setObjectName(QStringLiteral("ComboBoxEx2"));
    m_comboStamps->setFixedWidth(107);
    m_comboStamps->setEditable(false);
    row->addWidget(frameLabel);
    row->addWidget(m_comboFrames);
    row->addWidget(stampLabel);
    row->addWidget(m_comboStamps);
    row->addSpacing(8);
    for (std::string_view e : ButtonRowEntries()) {
        QAction* a = Command(e);
        // Apply alone gets an explicit "&Apply", marking A as its mnemonic; the other buttons show
        // the action's text.
        QPushButton* b
            = e == "acApply" ? makeRowButton(a, QStringLiteral("&Apply")) : makeRowButton(a);
        if (e == "acApply")
            b->setFont(QFont(QStringLiteral("Times New Roman"), 12));
        row->addWidget(b);
    }
    row->addStretch(1);
    mainColumn->addWidget(m_panelBottomTop);
    column->addWidget(m_panelMain, 1);

    m_panelBottom = new QWidget(central);
    m_panelBottom->setObjectName(QStringLiteral("Panel_Bottom"));
    m_panelBottom->setFixedHeight(kLibraryHeight);
    // Remembered separately because a hidden panel no longer reports the height Show must restore.
    m_libraryHeight = kLibraryHeight;
    auto* lib = new QHBoxLayout(m_panelBottom);
    lib->setContentsMargins(0, 0, 0, 0);
    lib->setSpacing(0);
    m_grid = new TImgMView(m_panelBottom);
    m_grid->setObjectName(QStringLiteral("ImgMViewMain"));
    m_preview = new TImgViewPreview(m_panelBottom);
    m_preview->setObjectName(QStringLiteral("ImgViewPreView"));
    m_preview->setFixedWidth(kPreviewWidth);
    lib->addWidget(m_grid, 1);
    lib->addWidget(m_preview);
    column->addWidget(m_panelBottom);

    m_browser = new LibraryBrowser(m_grid, m_preview, m_comboFrames, m_comboStamps, this);
    // A function rather than a copied string: the browser reads m_programFolder each time it asks.
    m_browser->setProgramFolder([this] { return m_programFolder; });
    m_browser->setUserDataFolder(m_userDataFolder);
    m_browser->setIconProvider([](int i) { return QIcon(IconPath(i)); });
    m_browser->setPopupMenu(m_popup2, Command("acFavFrame"), Command("acDelFav"));
    // A thumbnail the browser asks to apply goes through RunApply and so through the Apply
    // command.
    connect(m_browser, &LibraryBrowser::applyRequested, this, &TfrmMain::RunApply);
    connect(this, &TfrmMain::FormResize, m_browser, &LibraryBrowser::FormResize);

    setCentralWidget(central);
}

void TfrmMain::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar_Main"));
    bar->setSizeGripEnabled(false);
    auto* name = new QLabel(QStringLiteral("Borderlux"), bar);
    name->setObjectName(QStringLiteral("StatusPanel0"));
    // Both panels have fixed widths; the address label at 50 pixels is elided by ElidedLabel.
    name->setFixedWidth(100);
    auto* site = new ElidedLabel(QString::fromLatin1(kWebSiteCaption), bar);
    site->setObjectName(QStringLiteral("StatusPanel1"));
    site->setFixedWidth(50);
    bar->addWidget(name);
    bar->addWidget(site);
}

// --- Start-up -------------------------------------------------------------------------------

StartupHooks TfrmMain::OwnStartupHooks()
{
    // Each hook forwards one start-up step to the document or the library browser.
    StartupHooks h;
    h.setUpThumbnailGrid = [this] { m_browser->SetupGrid(); };
    // The folder argument is ignored; the browser fills its own start folder.
    h.fillThumbnailGrid = [this](const QString&) { m_browser->FillStartFolder(); };
    h.blankMainView = [this] { m_photo.StartUpBlankView(); };
    h.configureMainProcessor = [this] { m_photo.StartUpConfigureProcessor(); };
    h.lockPhotoLayer = [this] { m_photo.StartUpLockPhotoLayer(); };
    h.fillCategorySelectors
        = [this](const std::vector<SelectorItem>& frames, const std::vector<SelectorItem>& stamps) {
              m_browser->LoadCategoryLists(CategorySelectors { frames, stamps });
          };
    h.setDefaultTextFont = [this](const DefaultTextFont& font) { SetDefaultTextFont(font); };
    h.createPristineCopy = [this] { m_photo.StartUpCreatePristine(); };
    h.openCommandLinePhoto = [this](const QString& path) {
        // Passed as an argument list: a program name first, then the photo path.
        m_photo.StartUpOpenCommandLine({ std::string("borderlux"), path.toStdString() });
    };
    return h;
}

// --- Document commands ----------------------------------------------------------------------

void TfrmMain::acOpenFileExecute()
{
    // With no dialog set the path is empty and the command does nothing.
    const QString path = OpenDialog ? OpenDialog() : QString();
    // A cancelled dialog leaves the document, its photo path and its pristine copy alone, so
    // Save keeps writing to the photo still on screen.
    if (path.isEmpty())
        return;
    OpenPhotoFile(path);
}

// Shared by "Open..." and files dropped from a file manager; the view fits the new photo to its
// size.
void TfrmMain::OpenPhotoFile(const QString& path)
{
    m_photo.OpenPhoto(path.toStdString());
    m_view->Fit();
}

void TfrmMain::acUndoExecute()
{
    m_photo.Undo();
    // Repaints the whole window after the document steps back.
    update();
}

void TfrmMain::acCancelExecute()
{
    m_photo.Cancel();
}
void TfrmMain::acMergeExecute()
{
    m_photo.Merge();
}
void TfrmMain::acDeleteLayerExecute()
{
    m_photo.DeleteLayer();
}

// Sets Delete and Merge by whether the current layer is an upper layer. The Edit menu's Merge is
// the same action, so it keeps the state the last popup left.
void TfrmMain::PopupMenu1Popup()
{
    const bool upper = m_photo.CurrentIsUpperLayer();
    Command("acDeleteLayer")->setEnabled(upper);
    Command("acMerge")->setEnabled(upper);
}

// A disabled or unwired Apply makes this a no-op.
void TfrmMain::RunApply()
{
    // Through the command, so every route to Apply shares its enabled state and its guard.
    if (QAction* a = Command("acApply"); a && a->isEnabled())
        a->trigger();
}

// --- View commands --------------------------------------------------------------------------

void TfrmMain::acZoomBExecute()
{
    // Ten percentage points per step with no upper limit here.
    m_view->SetZoom(m_view->Zoom() + 10);
}

void TfrmMain::acZoomSExecute()
{
    // A step that would reach zero or below is skipped: at zoom 10, 10 - 10 = 0, so it stays 10;
    // at 15 it becomes 5.
    const double z = m_view->Zoom() - 10;
    if (z > 0)
        m_view->SetZoom(z);
}

void TfrmMain::acFullImageExecute()
{
    // Auto-fit goes off first so it cannot undo the 100 percent zoom.
    m_view->SetAutoFit(false);
    m_view->SetZoom(100);
    // Both checkable actions are set by hand, since they are in no exclusive action group.
    Command("acFullImage")->setChecked(true);
    Command("acFitImage")->setChecked(false);
}

void TfrmMain::acFitImageExecute()
{
    m_view->SetAutoFit(true);
    Command("acFitImage")->setChecked(true);
    Command("acFullImage")->setChecked(false);
}

void TfrmMain::acHideExecute()
{
    QAction* a = Command("acHide");
    if (m_panelBottom->isVisible()) {
        // The current height is kept before hiding, so Show brings the panel back at that height.
        m_libraryHeight = m_panelBottom->height();
        m_panelBottom->hide();
        // The row button follows this text through QAction::changed.
        a->setText(QStringLiteral("Show"));
    } else {
        m_panelBottom->setFixedHeight(m_libraryHeight);
        m_panelBottom->show();
        a->setText(QStringLiteral("Hide"));
    }
}

void TfrmMain::acBackgroundExecute()
{
    const QColor chosen
        = ColorDialog ? ColorDialog(fromBgr(m_photo.View().Background())) : QColor();
    // Cancelling, or having no dialog, leaves the background as it is.
    if (!chosen.isValid())
        return;
    m_photo.View().SetBackground(toBgr(chosen));
    // Tells the view its background changed so it paints again.
    m_photo.View().Changed();
}

void TfrmMain::acExitExecute()
{
    // close() runs closeEvent, which saves the form settings, before the loop is told to quit.
    close();
    QCoreApplication::quit();
}

void TfrmMain::acHelpExecute()
{
    // Each help command opens its page's address, built from the program folder.
    OpenWebPage(WebPageUrl(WebPage::Help, m_programFolder));
}
void TfrmMain::acSupportExecute()
{
    OpenWebPage(WebPageUrl(WebPage::Support, m_programFolder));
}
void TfrmMain::acViewSamplesExecute()
{
    OpenWebPage(WebPageUrl(WebPage::Samples, m_programFolder));
}
void TfrmMain::acWebSiteExecute()
{
    OpenWebPage(WebPageUrl(WebPage::Home, m_programFolder));
}

// --- Layer handles and drag and drop --------------------------------------------------------

namespace {

// Outline and grips: a solid 2-pixel pen in the outline colour, copied without antialiasing.
void setHandlePen(QPainter& canvas)
{
    // Antialiasing off keeps the 2-pixel line on whole pixels.
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.setPen(QPen(QColor(0, 128, 0), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
}

} // namespace

void TfrmMain::ImgView_MainDrawLayerBox(TImgVect& view, QPainter& canvas, int layer)
{
    // ScreenRect is in view coordinates with right and bottom exclusive.
    const IERect r = view.LayerView()->LayerAt(layer).ScreenRect;
    canvas.save();
    setHandlePen(canvas);
    canvas.setBrush(Qt::NoBrush);
    // ScreenRect's right and bottom are exclusive. The 2-pixel pen straddles the path by a pixel
    // on each side, so a path one pixel out on every side paints the two pixels just outside
    // the layer and none of the layer's own.
    canvas.drawRect(QRectF(r.left - 1, r.top - 1, r.right - r.left + 2, r.bottom - r.top + 2));
    canvas.restore();
}

void TfrmMain::ImgView_MainDrawLayerGrip(TImgVect&, QPainter& canvas, int, int, const QRect& rect)
{
    canvas.save();
    setHandlePen(canvas);
    // Solid green fill inside the dark green outline.
    canvas.setBrush(QColor(0, 255, 0));
    // The grip rectangle is 11 x 11 around its point; with the pen reaching a pixel beyond the
    // path the disc covers 13 x 13, centred on the point.
    canvas.drawEllipse(QRectF(rect));
    canvas.restore();
}

bool TfrmMain::ImgView_MainDragOver(QObject* source)
{
    // Only thumbnails dragged from the grid are accepted; the grid starts its drags itself.
    auto* w = qobject_cast<QWidget*>(source);
    // Accepted when the source is the grid itself or any widget inside it; any other source, or a
    // non-widget, is refused.
    return w && (w == m_grid || m_grid->isAncestorOf(w));
}

void TfrmMain::ImgView_MainDragDrop(QObject*)
{
    // The drop position plays no part: frames cover the photo, stamps are centred.
    RunApply();
}

// --- Window ---------------------------------------------------------------------------------

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    // The base class handles the resize first; then listeners such as the browser re-read the new
    // size.
    QMainWindow::resizeEvent(event);
    emit FormResize();
}

// Installed on the application, so it sees events of every object, other windows included; most
// checks are limited to widgets of this window.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The grid's width follows the window's only once the layout has run, which for the first
    // show is after the window's own resize; the column count is set from the grid's final size.
    if (watched == m_grid && event->type() == QEvent::Resize)
        emit FormResize();
    // The status bar's two panels never change: no hint or status tip from inside the window
    // may put a message over them.
    if (event->type() == QEvent::StatusTip) {
        // Returning true drops the status tip before any widget or the status bar sees it.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this)
            return true;
    }
    // F1 is Help's shortcut in the menu, but the help opens when F1 is released (below):
    // taking the key from the shortcut keeps it to one opening.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        if (key->key() == Qt::Key_F1 && w && w->window() == this) {
            // Accepting the override and stopping it keeps the F1 press from firing Help's
            // shortcut.
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        // Auto-repeat releases are ignored, so holding F1 opens the help once.
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat() && w && w->window() == this) {
            acHelpExecute();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Closing is never refused; the document is discarded without a question.
    saveFormSettings();
    // Accepted unconditionally after the settings are written.
    event->accept();
}

QString TfrmMain::FormSettingsPath()
{
    // GenericConfigLocation is the per-user config folder, e.g. ~/.config on Linux.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Borderlux/borderlux.ini");
}

void TfrmMain::restoreFormSettings()
{
    QSettings s(FormSettingsPath(), QSettings::IniFormat);
    const QByteArray geometry = s.value(QStringLiteral("frmMain/Geometry")).toByteArray();
    // With no saved value the window starts maximised.
    const bool maximised = s.value(QStringLiteral("frmMain/Maximized"), true).toBool();
    // With no saved geometry the window keeps its size and is centred on the primary screen's
    // available area.
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    // Only the maximised flag changes; other window-state flags are kept.
    setWindowState(
        maximised ? (windowState() | Qt::WindowMaximized) : (windowState() & ~Qt::WindowMaximized));
    // Stored as a colour name such as "#rrggbb"; a missing or unreadable value leaves the view's
    // background as it is.
    const QColor background(s.value(QStringLiteral("ImgView_Main/Background")).toString());
    if (background.isValid())
        m_photo.View().SetBackground(toBgr(background));
}

void TfrmMain::saveFormSettings()
{
    QSettings s(FormSettingsPath(), QSettings::IniFormat);
    s.setValue(QStringLiteral("frmMain/Geometry"), saveGeometry());
    // The maximised flag is stored apart from the geometry so restoreFormSettings can apply it
    // with setWindowState.
    s.setValue(QStringLiteral("frmMain/Maximized"), isMaximized());
    s.setValue(
        QStringLiteral("ImgView_Main/Background"), fromBgr(m_photo.View().Background()).name());
    // Writes the file now rather than when the settings object is destroyed.
    s.sync();
}

} // namespace borderlux
