// The welcome screen's side of TfrmMain: start-up step 13 and "Show Welcome Screen", and the
// defaults of the window's replaceable print, scan and welcome calls.

#include "app/core/app_paths.h"
#include "app/core/options.h"
#include "app/gui/frm_main.h"
#include "app/gui/frm_navigation.h"
#include "output/ui/print_preview_dialog.h"
#include "platform/scanner/scanner.h"
#include "platform/ui/scanner_dialog.h"

namespace borderlux {

void TfrmMain::initPrintScanWelcome()
{
    PrintDialog = [this](const QImage& picture) { ShowPrintDialog(this, picture); };
    CreateScanner = [] { return CreateSaneScanner(); };
    SelectScannerDialog = [this](const QStringList& captions, int current) {
        return ChooseScannerDialog(this, captions, current);
    };
}

TfrmNavigation* TfrmMain::Navigation() const
{
    return m_navigation;
}

void TfrmMain::ShowWelcomeScreen()
{
    if (m_navigation)
        return;
    m_navigation = new TfrmNavigation(m_programFolder, OptionFilePath(m_userDataFolder), this);
    m_navigation->OpenWebPage = [this](const QUrl& url) {
        if (OpenWebPage)
            OpenWebPage(url);
    };
    m_navigation->OnChoiceRecorded
        = [this](bool doNotShow) { Command("acShowNavigation")->setChecked(!doNotShow); };
    m_navigation->show();
    Command("acShowNavigation")->setChecked(true);
}

void TfrmMain::acShowNavigationExecute()
{
    // The command is checkable: its check mark has already moved when this runs, so it shows
    // the new choice.
    const bool show = Command("acShowNavigation")->isChecked();
    WriteOption(OptionFilePath(m_userDataFolder), QString::fromLatin1(kOptionSection),
        QString::fromLatin1(kShowAtStartKey), show ? QStringLiteral("yes") : QStringLiteral("no"));
}

} // namespace borderlux
