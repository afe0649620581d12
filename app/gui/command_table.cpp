/*
 * Holds the main window's commands, their standard shortcuts and the place lists of the menu bar,
 * tool bar, button row and two context menus as constexpr arrays, and hands them out as spans over
 * those static arrays, so callers neither copy nor own them. The window first makes one action per
 * entry of Commands(), asking ShortcutKeys and IconPath for each, then walks the place lists and
 * looks every name up among those actions. FindCommand searches the same command array.
 */
#include "command_table.h"

#include <algorithm>
#include <array>

namespace borderlux {

namespace {

using namespace std::string_view_literals;

// One entry per command: name, caption, hint, icon index, checkable. An empty hint gives no tool
// tip and -1 gives no icon. An icon index may be shared: 41 serves Cancel, Delete and Delete from
// my favorite. The caption, not the name, is what the user reads, so "acSaveAs" shows "Save".
constexpr std::array kCommands = {
    // File
    CommandDef { "acOpenFile", "Open...", "Open...", 1 },
    CommandDef { "acSaveAs", "Save", "Save", 0 },
    CommandDef { "acSaveFile", "Save as...", "Save as...", 18 },
    CommandDef { "acSelectScanner", "Select Scanner", "Select Scanner", -1 },
    CommandDef { "acAcquire", "Acquire", "Acquire", -1 },
    CommandDef { "acPrint", "Print", "Print", 11 },
    CommandDef { "acPrintArea", "Print Area", "Print Area", 12 },
    CommandDef { "acExit", "Exit", "Exit", -1 },
    // View
    CommandDef { "acZoomB", "Zoom+", "Zoom+", 42 },
    CommandDef { "acZoomS", "Zoom-", "Zoom-", 43 },
    CommandDef { "acFullImage", "Full size", "Full size", 55, true },
    CommandDef { "acFitImage", "Fit the screen", "Fit the screen", 54, true },
    // Edit
    CommandDef { "acUndo", "Undo", "Undo", 3 },
    CommandDef { "acCrop", "Crop", "Crop", 46 },
    CommandDef { "acResize", "Resize", "Resize", 48 },
    CommandDef { "acRotate", "Rotate", "Rotate", 49 },
    CommandDef { "acRemoveRedEye", "Remove Red Eye", "Remove Red Eye", 47 },
    CommandDef { "acLightDarkness", "Lightness Adjust", "Lightness Adjust", 50 },
    CommandDef { "acAdjustColor", "Color Adjust", "Color Adjust", 45 },
    CommandDef { "AddText1", "Add Text", "Add Text", 44, true },
    CommandDef { "acMerge", "Merge", "Merge all objects", 56 },
    // Effect
    CommandDef { "acGray", "Gray", "Gray", 16 },
    CommandDef { "acWave", "Wave", "Wave", 21 },
    CommandDef { "acShadow", "Shadow", "Shadow", 22 },
    CommandDef { "acBlur", "Blur", "Blur", 24 },
    CommandDef { "acLens", "Lens", "Lens", 25 },
    CommandDef { "acRoundConer", "Round Corner", "Round Corner", 26 },
    CommandDef { "acTile", "Tile", "Tile", 28 },
    CommandDef { "acMosac", "Mosaic", "Mosaic", 29 },
    CommandDef { "acTwist", "Twist", "Twist", 30 },
    CommandDef { "acEdgeDelect", "Edge Detect", "Edge Detect", 32 },
    // Options
    CommandDef { "acBackground", "Background", "Background", 57 },
    CommandDef { "acShowNavigation", "Show Welcome Screen", "", -1, true },
    // Help
    CommandDef { "acHelp", "Online tour", "Borderlux Help", 38 },
    CommandDef { "acSupport", "Borderlux Support", "Borderlux Support", -1 },
    CommandDef { "acViewSamples", "View samples of Borderlux", "", 58 },
    CommandDef { "acWebSite", "Borderlux Website", "Borderlux Website", 10 },
    // Tool bar only
    CommandDef { "ToolButtonTextCuror", "Insert text", "Text Curor", 44, true },
    CommandDef { "acFlipLeft", "Rotate-Left", "Rotate-Left", 52 },
    CommandDef { "acFlipRight", "Rotate-Right", "Rotate-Right", 53 },
    CommandDef { "acTrans", "Transparency", "Transparency", 51 },
    // Button row
    CommandDef { "acApply", "Apply", "Apply", 2 },
    CommandDef { "acCancel", "Cancel", "Cancel", 41 },
    CommandDef { "acHide", "Hide", "Hide Frame Style", 40 },
    // Context menus
    CommandDef { "acDeleteLayer", "Delete", "Delet object", 41 },
    CommandDef { "acSharePhoto", "Share with friends", "", 63 },
    CommandDef { "acFavFrame", "Add to my favorite", "Add to my favorite frames", 62 },
    CommandDef { "acDelFav", "Delete from my favorite", "Delete from my favorite", 41 },
};

// Ties a command name to a QKeySequence::StandardKey; only the commands listed in
// kStandardShortcuts get keys.
struct StandardShortcutDef {
    std::string_view name;
    // Resolved per platform when asked, through QKeySequence::keyBindings, so the same entry can
    // give different keys on different desktops.
    QKeySequence::StandardKey key;
    /// The keys where the platform's theme binds none to `key`.
    const char* fallback = nullptr;
};

// The desktop's own keys for the commands every application has. F1 also runs the help when
// released anywhere in the window (the window's key handling); the window keeps it at that.
constexpr std::array kStandardShortcuts = {
    StandardShortcutDef { "acOpenFile", QKeySequence::Open },
    StandardShortcutDef { "acSaveAs", QKeySequence::Save }, // caption "Save"
    StandardShortcutDef { "acSaveFile", QKeySequence::SaveAs, "Ctrl+Shift+S" }, // "Save as..."
    StandardShortcutDef { "acPrint", QKeySequence::Print },
    StandardShortcutDef { "acExit", QKeySequence::Quit, "Ctrl+Q" },
    StandardShortcutDef { "acZoomB", QKeySequence::ZoomIn },
    StandardShortcutDef { "acZoomS", QKeySequence::ZoomOut },
    StandardShortcutDef { "acUndo", QKeySequence::Undo },
    StandardShortcutDef { "acHelp", QKeySequence::HelpContents },
};

// Every place list holds string_views, kSeparator included, so std::array deduces one element
// type. Each name is looked up in the command table when the window builds its widgets.
constexpr std::array kFileMenu
    = { "acOpenFile"sv, "acSaveAs"sv, "acSaveFile"sv, kSeparator, "acSelectScanner"sv,
          "acAcquire"sv, kSeparator, "acPrint"sv, "acPrintArea"sv, kSeparator, "acExit"sv };
constexpr std::array kViewMenu = { "acZoomB"sv, "acZoomS"sv, "acFullImage"sv, "acFitImage"sv };
constexpr std::array kEditMenu = { "acUndo"sv, kSeparator, "acCrop"sv, "acResize"sv, "acRotate"sv,
    "acRemoveRedEye"sv, "acLightDarkness"sv, "acAdjustColor"sv, "AddText1"sv, "acMerge"sv };
constexpr std::array kEffectMenu = { "acGray"sv, "acWave"sv, "acShadow"sv, "acBlur"sv, "acLens"sv,
    "acRoundConer"sv, "acTile"sv, "acMosac"sv, "acTwist"sv, "acEdgeDelect"sv };
constexpr std::array kOptionsMenu = { "acBackground"sv, "acShowNavigation"sv };
constexpr std::array kHelpMenu
    = { "acHelp"sv, "acSupport"sv, kSeparator, "acViewSamples"sv, "acWebSite"sv };

// Each MenuDef keeps a span over one of the arrays above; they are constexpr at namespace scope,
// so the spans never dangle.
constexpr std::array kMainMenu = {
    MenuDef { "File1", "&File", kFileMenu },
    MenuDef { "View1", "&View", kViewMenu },
    MenuDef { "Edit1", "&Edit", kEditMenu },
    MenuDef { "Effect1", "Effe&ct", kEffectMenu },
    MenuDef { "Options1", "&Options", kOptionsMenu },
    MenuDef { "Help1", "&Help", kHelpMenu },
};

// Names appear here that no menu holds, such as acFlipLeft, acTrans and ToolButtonTextCuror; the
// same action is shared wherever a name recurs.
constexpr std::array kToolBar = { "acOpenFile"sv, "acSaveAs"sv, "acSaveFile"sv, kSeparator,
    "acZoomB"sv, "acZoomS"sv, "acFullImage"sv, "acFitImage"sv, "acUndo"sv, kSeparator,
    "acFlipLeft"sv, "acFlipRight"sv, "ToolButtonTextCuror"sv, "acCrop"sv, "acRotate"sv,
    "acResize"sv, "acLightDarkness"sv, "acTrans"sv, "acRemoveRedEye"sv, "acAdjustColor"sv,
    kSeparator, "acPrint"sv, "acPrintArea"sv, kSeparator, "acWebSite"sv };

// acUndo sits both here and in the Edit menu and tool bar: one QAction, so its enabled state shows
// the same in all three.
constexpr std::array kButtonRow = { "acApply"sv, "acUndo"sv, "acCancel"sv, "acHide"sv };

constexpr std::array kViewPopup
    = { "acFlipLeft"sv, "acFlipRight"sv, "acRotate"sv, kSeparator, "acTrans"sv, "acAdjustColor"sv,
          kSeparator, "acDeleteLayer"sv, "acMerge"sv, kSeparator, "acSharePhoto"sv };

// acApply is the same action the button row triggers, so the popup, the button and a drop on the
// view share its enabled state.
constexpr std::array kLibraryPopup = { "acApply"sv, kSeparator, "acFavFrame"sv, "acDelFav"sv };

} // namespace

std::span<const CommandDef> Commands()
{
    return kCommands;
}

const CommandDef* FindCommand(std::string_view name)
{
    // Compares the whole name; the first entry that matches wins, and an unknown name gives null.
    auto it = std::find_if(
        kCommands.begin(), kCommands.end(), [&](const CommandDef& c) { return c.name == name; });
    return it == kCommands.end() ? nullptr : &*it;
}

std::span<const MenuDef> MainMenu()
{
    return kMainMenu;
}
std::span<const std::string_view> ToolBarEntries()
{
    return kToolBar;
}
std::span<const std::string_view> ButtonRowEntries()
{
    return kButtonRow;
}
std::span<const std::string_view> ViewPopupEntries()
{
    return kViewPopup;
}
std::span<const std::string_view> LibraryPopupEntries()
{
    return kLibraryPopup;
}

// Scans kStandardShortcuts for the first entry of that name; a name with no entry gives an empty
// list.
QList<QKeySequence> ShortcutKeys(std::string_view name)
{
    for (const StandardShortcutDef& s : kStandardShortcuts) {
        if (s.name != name)
            continue;
        // An empty list here means the platform theme binds no key to that standard action.
        QList<QKeySequence> keys = QKeySequence::keyBindings(s.key);
        // Only then is the fallback used, e.g. SaveAs with no binding becomes Ctrl+Shift+S. An
        // entry without a fallback keeps the empty list.
        if (keys.isEmpty() && s.fallback)
            keys << QKeySequence(QString::fromLatin1(s.fallback));
        return keys;
    }
    return {};
}

QString IconPath(int image)
{
    // Any negative index gives an empty string; 42 gives ":/icons/42.svg".
    return image < 0 ? QString() : QStringLiteral(":/icons/%1.svg").arg(image);
}

} // namespace borderlux
