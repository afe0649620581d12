// What a desktop user expects of the main window beyond its commands: the open and save
// dialogs start where they were last used (kept in the form-settings file between runs),
// Ctrl + mouse wheel zooms around the pointer by the Zoom+ / Zoom- step, a photo file dropped
// from a file manager opens as with "Open...", and a long command shows its progress in the
// status bar.

#include "adjust/ui/command_progress.h"
#include "app/gui/frm_main.h"
#include "platform/image_io/image_io.h"
#include "platform/ui/img_vect.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLayout>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>

namespace borderlux {

namespace {

constexpr double kZoomStep = 10; // the percentage points of Zoom+ and Zoom-
constexpr int kProgressBarWidth = 160;

QString folderKey(const QString& dialog)
{
    return dialog + QStringLiteral("/LastFolder");
}

} // namespace

void TfrmMain::installDesktopHabits()
{
    m_view->SetWheelZoomStep(kZoomStep);
    m_view->OnFileDragOver = [](const QString& path) {
        const QFileInfo info(path);
        return info.isFile()
            && IsAcceptedReadExtension(LowerExtension(info.fileName().toStdString()));
    };
    m_view->OnFileDrop = [this](const QString& path) { OpenPhotoFile(path); };
}

QString TfrmMain::lastDialogFolder(const QString& dialog) const
{
    const QSettings s(FormSettingsPath(), QSettings::IniFormat);
    const QString folder = s.value(folderKey(dialog)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void TfrmMain::rememberDialogFolder(const QString& dialog, const QString& chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    QSettings s(FormSettingsPath(), QSettings::IniFormat);
    s.setValue(folderKey(dialog), QFileInfo(chosenPath).absolutePath());
    s.sync();
}

void TfrmMain::ShowCommandProgress(int percent)
{
    if (percent == kCommandStarts) {
        // A repaint of the bar paints every waiting part of the window with it, the main view
        // too, whose layers the command is changing (on several threads, maybe). So what waits
        // is painted now, before the command changes anything (paint requests only, no input),
        // and while the command runs only the status bar is painted.
        QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w != statusBar() && !w->isWindow() && w->updatesEnabled()) {
                w->setUpdatesEnabled(false);
                m_frozenForProgress << w;
            }
        }
        return;
    }
    if (percent < 0) {
        if (m_progressBar)
            m_progressBar->hide();
        // Painted again, as they now are, by the message loop.
        for (const QPointer<QWidget>& w : std::as_const(m_frozenForProgress))
            if (w)
                w->setUpdatesEnabled(true);
        m_frozenForProgress.clear();
        return;
    }
    QStatusBar* bar = statusBar();
    if (!m_progressBar) {
        // A permanent widget stands right of the two panels and leaves them as they are.
        m_progressBar = new QProgressBar(bar);
        m_progressBar->setObjectName(QStringLiteral("ProgressBar_Command"));
        m_progressBar->setRange(0, 100);
        m_progressBar->setFixedWidth(kProgressBarWidth);
        // As high as the panels' text, so the status bar keeps its height.
        m_progressBar->setFixedHeight(bar->fontMetrics().height());
        m_progressBar->setTextVisible(false);
        m_progressBar->hide();
        bar->addPermanentWidget(m_progressBar);
    }
    m_progressBar->setValue(percent);
    if (!m_progressBar->isVisible()) {
        m_progressBar->show();
        // The status bar would lay out its new widget on an event, and none is handled until
        // the command ends: lay it out and paint it now.
        if (QLayout* layout = bar->layout())
            layout->activate();
        bar->repaint();
    } else {
        m_progressBar->repaint();
    }
}

} // namespace borderlux
