#pragma once

// The print dialog of both printing commands: Qt's print preview (page set-up with paper,
// orientation and margins, the printer choice with copies, the preview itself) for one picture,
// with a row of its own for the placement of the picture on the page: position, size (fit to
// page or actual size) and whether a small picture may be enlarged to fill the page.

#include "output/print_picture.h"

#include <QImage>

#include <memory>

class QCheckBox;
class QComboBox;
class QPrintPreviewDialog;
class QPrintPreviewWidget;
class QPrinter;
class QWidget;

namespace borderlux {

class TPrintPreview {
public:
    /// Builds the dialog (not shown yet) for picture; the printer is the system's default.
    TPrintPreview(const QImage& picture, QWidget* parent);
    ~TPrintPreview();
    TPrintPreview(const TPrintPreview&) = delete;
    TPrintPreview& operator=(const TPrintPreview&) = delete;

    QPrintPreviewDialog& Dialog() { return *m_dialog; }
    QPrinter& Printer() { return *m_printer; }
    QPrintPreviewWidget* Preview() const { return m_preview; }
    /// The placement the controls show now.
    PrintPlacement Placement() const;

    /// Shows the dialog modally; returns when the user prints or closes it.
    int Exec();

private:
    QImage m_picture;
    std::unique_ptr<QPrinter> m_printer; // outlives the dialog, which refers to it
    std::unique_ptr<QPrintPreviewDialog> m_dialog;
    QPrintPreviewWidget* m_preview = nullptr;
    QComboBox* m_position = nullptr;
    QComboBox* m_size = nullptr;
    QCheckBox* m_enlarge = nullptr;
};

/// The print dialog for one picture, modal; nothing opens for a picture of at most 1 x 1
/// pixels (PrintablePicture).
void ShowPrintDialog(QWidget* parent, const QImage& picture);

} // namespace borderlux
