/*
 * Builds and runs, modally, a small list dialog for picking one scanner caption; OK or a
 * double-click accepts, and Cancel returns -1.
 */
#include "platform/ui/scanner_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace borderlux {

int ChooseScannerDialog(QWidget* parent, const QStringList& captions, int current)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SelectScannerDialog"));
    dialog.setWindowTitle(QStringLiteral("Select Scanner"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Scanners:"), &dialog));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("ScannerList"));
    list->addItems(captions);
    // An out-of-range current, such as -1 or the list's size, selects the first caption.
    list->setCurrentRow(current >= 0 && current < captions.size() ? current : 0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    dialog.resize(360, 220);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    // With no captions there is no current row, so currentRow gives -1 even after OK.
    return list->currentRow();
}

} // namespace borderlux
