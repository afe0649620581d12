/*
 * Wraps a QPrintPreviewDialog for one picture and adds a row of placement controls. Each time the
 * dialog asks for pages through paintRequested, the picture is printed again with the placement
 * read from the position combo, the size combo and the enlarge box. Changing any of them triggers
 * a refresh, so the preview follows the controls.
 */
#include "output/ui/print_preview_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

#include <algorithm>
#include <array>
#include <utility>

namespace borderlux {

namespace {

struct PositionChoice {
    const char* caption;
    Qt::Alignment alignment;
};

// The position combo is filled in this order, and Placement maps its index back through this
// array, so the two stay in step; the first entry, centre, is the combo's starting choice.
constexpr std::array kPositions = {
    PositionChoice { "Centre", Qt::AlignCenter },
    PositionChoice { "Top left", Qt::AlignTop | Qt::AlignLeft },
    PositionChoice { "Top", Qt::AlignTop | Qt::AlignHCenter },
    PositionChoice { "Top right", Qt::AlignTop | Qt::AlignRight },
    PositionChoice { "Left", Qt::AlignVCenter | Qt::AlignLeft },
    PositionChoice { "Right", Qt::AlignVCenter | Qt::AlignRight },
    PositionChoice { "Bottom left", Qt::AlignBottom | Qt::AlignLeft },
    PositionChoice { "Bottom", Qt::AlignBottom | Qt::AlignHCenter },
    PositionChoice { "Bottom right", Qt::AlignBottom | Qt::AlignRight },
};

} // namespace

TPrintPreview::TPrintPreview(const QImage& picture, QWidget* parent)
    : m_picture(picture)
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    m_printer->setDocName(QStringLiteral("Borderlux"));
    // A landscape picture starts on a landscape page, so it fills the paper.
    m_printer->setPageOrientation(
        picture.width() > picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The dialog is given the printer it previews, so the printer has to exist first.
    m_dialog = std::make_unique<QPrintPreviewDialog>(m_printer.get(), parent);
    m_dialog->setObjectName(QStringLiteral("PrintPreviewDialog"));
    // The preview widget is looked up among the dialog's children so that refresh can repaint it;
    // if none is found, m_preview stays null and refresh skips that step.
    m_preview = m_dialog->findChild<QPrintPreviewWidget*>();

    auto* row = new QWidget(m_dialog.get());
    row->setObjectName(QStringLiteral("PlacementRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 2, 6, 2);
    m_position = new QComboBox(row);
    m_position->setObjectName(QStringLiteral("Position"));
    for (const PositionChoice& p : kPositions)
        m_position->addItem(QString::fromLatin1(p.caption));
    m_size = new QComboBox(row);
    m_size->setObjectName(QStringLiteral("PictureSize"));
    m_size->addItem(QStringLiteral("Fit to page"));
    m_size->addItem(QStringLiteral("Actual size (96 pixels per inch)"));
    m_enlarge = new QCheckBox(QStringLiteral("Enlarge a small picture to fill the page"), row);
    m_enlarge->setObjectName(QStringLiteral("EnlargeSmall"));
    layout->addWidget(new QLabel(QStringLiteral("Position:"), row));
    layout->addWidget(m_position);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("Size:"), row));
    layout->addWidget(m_size);
    layout->addSpacing(12);
    layout->addWidget(m_enlarge);
    layout->addStretch(1);
    // A second tool bar row under the dialog's own, above the preview.
    if (auto* inner = m_dialog->findChild<QMainWindow*>()) {
        auto* bar = new QToolBar(inner);
        bar->setObjectName(QStringLiteral("PlacementBar"));
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->addWidget(row);
        inner->addToolBarBreak();
        inner->addToolBar(bar);
    } else {
        m_dialog->layout()->addWidget(row);
    }

    auto refresh = [this] {
        // Enlarge only matters for Fit to page, which is index 0, so it is greyed out for Actual
        // size. Its checked state is kept and still read by Placement, but PlacePicture ignores it
        // for Actual.
        m_enlarge->setEnabled(m_size->currentIndex() == 0);
        if (m_preview)
            m_preview->updatePreview();
    };
    // The dialog is the context of each connection, so the connections end when the dialog is
    // destroyed.
    QObject::connect(m_position, &QComboBox::currentIndexChanged, m_dialog.get(), refresh);
    QObject::connect(m_size, &QComboBox::currentIndexChanged, m_dialog.get(), refresh);
    QObject::connect(m_enlarge, &QCheckBox::toggled, m_dialog.get(), refresh);
    QObject::connect(m_dialog.get(), &QPrintPreviewDialog::paintRequested, m_dialog.get(),
        [this](QPrinter* printer) { PrintPicture(*printer, m_picture, Placement()); });
}

TPrintPreview::~TPrintPreview() = default;

PrintPlacement TPrintPreview::Placement() const
{
    PrintPlacement p;
    // The clamp keeps the index into kPositions in range even when the combo reports -1, as an
    // empty combo does.
    const int position = std::clamp(m_position->currentIndex(), 0, int(kPositions.size()) - 1);
    p.alignment = kPositions[size_t(position)].alignment;
    // pixelsPerInch keeps its default of 96, the value the Actual size caption names.
    p.size = m_size->currentIndex() == 1 ? PrintPlacement::Size::Actual
                                         : PrintPlacement::Size::FitPage;
    p.enlarge = m_enlarge->isChecked();
    return p;
}

int TPrintPreview::Exec()
{
    return m_dialog->exec();
}

void ShowPrintDialog(QWidget* parent, const QImage& picture)
{
    // A null or 1 x 1 picture opens no dialog at all.
    if (!PrintablePicture(picture))
        return;
    // The preview lives on this stack frame: Exec blocks until the dialog is closed, and the
    // printer and the dialog are destroyed after it returns.
    TPrintPreview preview(picture, parent);
    preview.Exec();
}

} // namespace borderlux
