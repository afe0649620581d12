/*
 * Builds the preview dialog, which runs the operation of the chosen tab over a private copy of the
 * processor's picture, and DoPreviews, which runs that operation for real once the dialog ends
 * with OK. The constructor copies the raster, or its clipped selection, into the source layer view
 * and the same pixels into the result view. It then wires the pages and buttons so that, with Lock
 * Preview ticked, each page change, tab switch or Reset recomputes the result through ShowPreview.
 * Pages are started lazily, once each, when their tab is first shown, and only started pages are
 * asked to remember their values on OK. The pages are borrowed, and the destructor hands them back
 * without a parent.
 */
#include "platform/ui/previews.h"

#include "platform/ui/busy_cursor.h"
#include "platform/ui/img_vect.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace borderlux {

namespace {

// A reduced preview is at most this many pixels on its longer side: more than the result view
// shows even maximised on a large screen, and quick to compute on every change.
constexpr int kReducedSide = 1200;

// A 24-bit copy of `bitmap` (its alpha plane too), or of its rectangle `r` (inclusive).
void copyForSource(const TIEBitmap& bitmap, const IERect* r, TIEBitmap& out)
{
    // The whole raster is copied and brought to 24 bits first, so the rectangle's rows below can
    // be copied at three bytes per pixel.
    out.Assign(bitmap);
    if (out.PixelFormat() != ie24RGB)
        out.ConvertTo24Bit();
    if (!r)
        return;
    // The rectangle is inclusive: left 10 to right 19 is 10 pixels wide.
    const int w = r->right - r->left + 1, h = r->bottom - r->top + 1;
    TIEBitmap part;
    part.SetPlatformBitmapStorage(out.PlatformBitmapStorage());
    // When allocation fails, out keeps the whole converted raster instead of the rectangle.
    if (!part.Allocate(w, h, ie24RGB))
        return;
    for (int y = 0; y < h; ++y)
        std::memcpy(part.Row(y), out.Row(r->top + y) + 3 * r->left, size_t(3 * w));
    // The alpha plane is cut the same way at one byte per pixel. The target plane is taken from
    // the cut-out and filled only when it is not empty, and it keeps the source's fully-opaque
    // flag.
    if (const TIEBitmap* plane = out.ExistingAlphaPlane()) {
        TIEBitmap& cut = part.AlphaPlane();
        if (!cut.IsEmpty()) {
            for (int y = 0; y < h; ++y)
                std::memcpy(cut.Row(y), plane->Row(r->top + y) + r->left, size_t(w));
            cut.SetFullyOpaque(plane->FullyOpaque());
        }
    }
    // The cut-out replaces the full copy only after both planes are filled from it.
    out = std::move(part);
}

} // namespace

// --- TPreviewsPage ------------------------------------------------------------------------------

TPreviewsPage::TPreviewsPage(QWidget* parent)
    : QWidget(parent)
{
}

// The tab caption defaults to the object name each page sets.
QString TPreviewsPage::Caption() const
{
    return objectName();
}

void TPreviewsPage::Start(const TPreviewsMemory&, const TIEBitmap&) { }

void TPreviewsPage::Remember(TPreviewsMemory&) const { }

// --- TfPreviews ---------------------------------------------------------------------------------

TfPreviews::TfPreviews(TImgProc& proc, std::span<TPreviewsPage* const> pages, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
            | Qt::WindowCloseButtonHint)
    , m_proc(proc)
    , m_pages(pages.begin(), pages.end())
    , m_started(pages.size(), false)
{
    setObjectName(QStringLiteral("fPreviews"));
    setWindowTitle(QStringLiteral("Previews"));
    setSizeGripEnabled(true);

    // The picture: the raster, or the selected rectangle of it.
    TIELayerView& view = proc.View();
    if (const TIEBitmap* bmp = proc.Bitmap()) {
        IERect r = view.SelectionRect();
        const bool selected = view.HasSelection();
        // The selection rectangle is clipped to the raster, so a selection partly outside it cuts
        // out only existing pixels.
        if (selected) {
            r.left = std::max(r.left, 0);
            r.top = std::max(r.top, 0);
            r.right = std::min(r.right, bmp->Width() - 1);
            r.bottom = std::min(r.bottom, bmp->Height() - 1);
        }
        // A selection lying wholly outside clips to an empty rectangle, and the whole raster is
        // then used. For example, left 120 on a 100-wide raster stays 120 while right becomes 99.
        const bool cut = selected && r.right >= r.left && r.bottom >= r.top;
        copyForSource(*bmp, cut ? &r : nullptr, m_source.LayerAt(0).Bitmap);
    }
    m_source.SetBackground(view.Background());
    m_result.SetBackground(view.Background());
    // The result view starts with the same pixels, so both views match before the first preview.
    m_result.LayerAt(0).Bitmap.Assign(m_source.LayerAt(0).Bitmap);

    auto* column = new QVBoxLayout(this);
    auto* views = new QHBoxLayout;
    m_sourceWidget = new TImgVect(this);
    m_sourceWidget->setObjectName(QStringLiteral("SourceView"));
    m_resultWidget = new TImgVect(this);
    m_resultWidget->setObjectName(QStringLiteral("ResultView"));
    for (TImgVect* w : { m_sourceWidget, m_resultWidget }) {
        w->setMinimumSize(120, 90);
        // Both views always show their whole picture: nothing to scroll.
        w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        w->SetAutoShrink(true);
        views->addWidget(w, 1);
    }
    m_sourceWidget->SetLayerView(&m_source);
    m_resultWidget->SetLayerView(&m_result);
    column->addLayout(views, 1);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    for (TPreviewsPage* page : m_pages)
        m_tabs->addTab(page, page->Caption());
    column->addWidget(m_tabs);

    auto* buttons = new QHBoxLayout;
    m_lock = new QCheckBox(QStringLiteral("Lock Preview"), this);
    m_lock->setObjectName(QStringLiteral("chkLockPreview"));
    m_lock->setChecked(proc.PreviewsMemory().lockPreview);
    m_preview = new QPushButton(QStringLiteral("&Preview"), this);
    m_preview->setObjectName(QStringLiteral("btnPreview"));
    // Only OK is a default button, so Enter accepts the dialog instead of pressing Preview or
    // Reset.
    m_preview->setAutoDefault(false);
    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    reset->setObjectName(QStringLiteral("btnReset"));
    reset->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(m_lock);
    buttons->addWidget(m_preview);
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    // 536 x 421 at 96 dots per inch, as many inches on any screen, centred on it.
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const int dpi = int(screen->logicalDotsPerInch());
        // At 144 dots per inch the window becomes 804 x 631: 536 x 144 / 96 = 804, and 421 x 144 /
        // 96 = 631.5, cut.
        resize(536 * dpi / 96, 421 * dpi / 96);
        const QRect area = screen->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    } else {
        resize(536, 421);
    }

    for (TPreviewsPage* page : m_pages) {
        connect(page, &TPreviewsPage::Changed, this, &TfPreviews::pageChanged);
        // A page's own preview request counts only while its tab is active, whether or not the
        // lock is ticked.
        connect(page, &TPreviewsPage::PreviewRequested, this, [this, page] {
            if (page == ActivePage())
                ShowPreview();
        });
    }
    // Switching tabs starts the newly shown page if needed and, when the lock is ticked,
    // recomputes the result with it.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        startPage(index);
        if (m_lock->isChecked())
            ShowPreview();
    });
    connect(m_lock, &QCheckBox::toggled, this, [this](bool on) {
        updatePreviewButton();
        if (on)
            ShowPreview();
    });
    connect(m_preview, &QPushButton::clicked, this, &TfPreviews::ShowPreview);
    connect(reset, &QPushButton::clicked, this, [this] {
        if (TPreviewsPage* page = ActivePage())
            page->Reset();
        if (m_lock->isChecked())
            ShowPreview();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The tab made current while the tabs were added emitted currentChanged before the connection
    // above existed, so it is started here.
    startPage(m_tabs->currentIndex());
    updatePreviewButton();
    if (m_lock->isChecked())
        ShowPreview();
}

TfPreviews::~TfPreviews()
{
    // The pages belong to the caller: handed back before the tabs would delete them.
    for (TPreviewsPage* page : m_pages) {
        // Disconnecting first keeps signals from a page from reaching this dialog while it is
        // being destroyed.
        disconnect(page, nullptr, this, nullptr);
        page->hide();
        page->setParent(nullptr);
    }
    // The view widgets are children, deleted only after the m_source and m_result members are
    // destroyed, so they are unhooked from those models here.
    m_sourceWidget->SetLayerView(nullptr);
    m_resultWidget->SetLayerView(nullptr);
}

TPreviewsPage* TfPreviews::ActivePage() const
{
    const int i = m_tabs->currentIndex();
    // currentIndex is -1 when there are no tabs, which gives null.
    return i >= 0 && i < int(m_pages.size()) ? m_pages[size_t(i)] : nullptr;
}

void TfPreviews::startPage(int index)
{
    // Start runs at most once per page during the dialog's life, and never for an index outside
    // the pages.
    if (index < 0 || index >= int(m_pages.size()) || m_started[size_t(index)])
        return;
    m_started[size_t(index)] = true;
    // The page's values are set once, before any change of them counts as a change.
    const QSignalBlocker quiet(m_pages[size_t(index)]);
    m_pages[size_t(index)]->Start(m_proc.PreviewsMemory(), m_source.LayerAt(0).Bitmap);
}

void TfPreviews::pageChanged()
{
    // Changes from a page on a hidden tab are ignored; its values are used once that tab becomes
    // active.
    if (m_lock->isChecked() && sender() == ActivePage())
        ShowPreview();
}

void TfPreviews::updatePreviewButton()
{
    m_preview->setVisible(!m_lock->isChecked());
}

void TfPreviews::ShowPreview()
{
    TPreviewsPage* page = ActivePage();
    if (!page)
        return;
    TIEBitmap& source = m_source.LayerAt(0).Bitmap;
    TIEBitmap& result = m_result.LayerAt(0).Bitmap;
    const BusyCursor busy;
    // A reduced copy is used only when the page allows it and the longer side is over 1200 pixels;
    // a 1000 x 800 source is always processed at full size.
    if (page->PreviewOnReducedCopy() && std::max(source.Width(), source.Height()) > kReducedSide) {
        // The source does not change while the dialog is open, so the reduction is made on the
        // first preview that needs it and reused. A 4000 x 3000 source becomes 1200 wide and 900
        // high.
        if (m_reduced.IsEmpty()) {
            // Reduced once per use, keeping the proportion.
            const bool wide = source.Width() >= source.Height();
            ResampleTo(source, m_reduced, wide ? kReducedSide : -1, wide ? -1 : kReducedSide,
                rfFastLinear);
        }
        result.Assign(m_reduced);
    } else {
        result.Assign(source);
    }
    // Apply works in place on the result view's copy, never on the source.
    page->Apply(result, m_source.Background());
    // The result model is told that its picture changed, so the result widget repaints.
    m_result.Changed();
}

void TfPreviews::RememberSettings()
{
    TPreviewsMemory& memory = m_proc.PreviewsMemory();
    memory.lockPreview = m_lock->isChecked();
    // Pages never started in this use keep what earlier uses stored.
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_started[i])
            m_pages[i]->Remember(memory);
}

// --- DoPreviews ---------------------------------------------------------------------------------

bool DoPreviews(TImgProc& proc, std::span<TPreviewsPage* const> pages, QWidget* parent)
{
    const TIEBitmap* bmp = proc.Bitmap();
    // A 1 x 1 raster is refused while a 1 x 5 raster passes, since only one side needs 2 pixels.
    if (!bmp || (bmp->Width() < 2 && bmp->Height() < 2) || pages.empty())
        return false;
    TfPreviews dialog(proc, pages, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Null when no tab was current.
    TPreviewsPage* page = dialog.ActivePage();
    if (!page)
        return false;
    // The full-size result, written back through the selection as the processing frame does.
    static constexpr TIEPixelFormat kAccepted[] = { ie24RGB };
    const uint32_t background = proc.View().Background();
    {
        const BusyCursor busy;
        // The same page object that made the last preview now runs on the full raster with its
        // current control values.
        proc.Process(page->OperationName().toStdString(), kAccepted, true,
            [&](TIEBitmap& b) { page->Apply(b, background); });
    }
    // Settings are stored only after processing and only on this OK path; each early return above
    // leaves the memory as it was.
    dialog.RememberSettings();
    return true;
}

} // namespace borderlux
