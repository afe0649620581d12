// TfrmMain's scanner commands: "Select Scanner" and "Acquire". The scanner access sits behind
// platform/scanner/scanner.h (SANE by default); the window makes it on first use and keeps it,
// with the device chosen, for the rest of the session.

#include "app/gui/frm_main.h"
#include "platform/scanner/scanner.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/img_vect.h"

#include <QApplication>
#include <QProgressDialog>

namespace borderlux {

namespace {

QString fromUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

Scanner* TfrmMain::scanner()
{
    if (!m_scanner && CreateScanner)
        m_scanner = CreateScanner();
    return m_scanner.get();
}

void TfrmMain::acSelectScannerExecute()
{
    std::vector<ScannerDevice> devices;
    std::string error;
    {
        BusyCursor busy;
        if (Scanner* s = scanner())
            devices = s->Devices(&error);
    }
    if (devices.empty()) {
        QString text = QStringLiteral("No scanner was found.");
        if (!error.empty())
            text += QStringLiteral("\n") + fromUtf8(error);
        ShowMessageBox(text, QStringLiteral("Info"));
        return;
    }
    QStringList captions;
    int current = 0;
    for (size_t i = 0; i < devices.size(); ++i) {
        captions << fromUtf8(devices[i].Caption());
        if (fromUtf8(devices[i].name) == m_scannerDevice)
            current = int(i);
    }
    const int chosen = SelectScannerDialog ? SelectScannerDialog(captions, current) : -1;
    if (chosen >= 0 && chosen < int(devices.size()))
        m_scannerDevice = fromUtf8(devices[size_t(chosen)].name);
}

void TfrmMain::acAcquireExecute()
{
    Scanner* s = scanner();
    if (!s) {
        ShowMessageBox(QStringLiteral("No scanner was found."), QStringLiteral("Info"));
        return;
    }
    QProgressDialog progress(
        QStringLiteral("Scanning..."), QStringLiteral("Cancel"), 0, 1000, this);
    progress.setObjectName(QStringLiteral("ScanProgress"));
    progress.setWindowTitle(QStringLiteral("Acquire"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    // The scan runs on the GUI thread; each piece of data lets the window repaint and the
    // Cancel button be pressed.
    const ScanProgress report = [&progress](double fraction) {
        if (fraction < 0) {
            if (progress.maximum() != 0)
                progress.setRange(0, 0);
        } else {
            if (progress.maximum() == 0)
                progress.setRange(0, 1000);
            progress.setValue(int(fraction * 1000));
        }
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    ScanResult result = s->Scan(m_scannerDevice.toStdString(), report);
    progress.close();

    if (result.status != ScanResult::Status::Scanned || result.picture.IsEmpty()) {
        const QString text = result.message.empty() ? QStringLiteral("The scan failed.")
                                                    : fromUtf8(result.message);
        ShowMessageBox(text, QStringLiteral("Info"));
        return;
    }
    // The scan replaces the raster of the current layer; the layer keeps its place, the photo
    // path and the other layers stay. A scanned photo layer is no longer the photo whose date,
    // camera and position were read with it, so that metadata is not written with it.
    if (m_photo.View().CurrentLayer() == 0)
        m_photo.SetMetadata(PhotoMetadata());
    m_photo.View().Bitmap() = std::move(result.picture);
    m_photo.View().Changed();
    m_view->viewport()->update();
}

} // namespace borderlux
