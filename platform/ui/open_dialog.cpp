/*
 * Shows Qt's own file dialog for picking one existing picture, with a column added on its right
 * that previews whichever file is highlighted. The name filters come from the format table below,
 * kept to what the image reader accepts. Each change of the highlighted file runs showPreview,
 * which decodes the file, shows it scaled into a fixed square and writes its pixel size and its
 * size in kilobytes beneath it. GetOpenPictureFileName builds the dialog, optionally points it at
 * a folder, runs it modally and returns the chosen path.
 */
#include "platform/ui/open_dialog.h"

#include "document/ie_bitmap_qimage.h"
#include "platform/image_io/image_io.h"
#include "platform/ui/picture_filters.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>

namespace borderlux {

namespace {

constexpr int kPreviewSize = 200;

constexpr PictureFormatGroup kFormats[] = {
    { "JPEG", "*.jpg *.jpeg *.jpe *.jfif" },
    { "PNG", "*.png" },
    { "Bitmap", "*.bmp *.dib" },
    { "TIFF", "*.tif *.tiff" },
    { "GIF", "*.gif" },
    { "Portable any-map", "*.pbm *.pgm *.ppm *.pxm" },
    { "Targa", "*.tga" },
    { "PCX", "*.pcx *.dcx" },
    { "JPEG 2000", "*.jp2 *.j2k *.jpc *.j2c" },
    { "Icon", "*.ico *.cur" },
    { "WBMP", "*.wbmp" },
    { "HEIC, HEIF, AVIF", "*.heic *.heif *.avif" },
    { "WebP", "*.webp" },
};

} // namespace

QStringList OpenPictureDialog::Filters()
{
    // Each group of patterns goes through PictureFilters together with CanReadExtension, which
    // decides which extensions the reader handles.
    return PictureFilters(kFormats, &CanReadExtension);
}

OpenPictureDialog::OpenPictureDialog(QWidget* parent)
    : QFileDialog(parent)
{
    setObjectName(QStringLiteral("OpenPictureDialog"));
    // The widget-based dialog is needed because the preview column is added to its grid layout
    // below; a native dialog has no such layout to add to.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters(Filters());
    selectNameFilter(Filters().constFirst());

    auto* pane = new QWidget(this);
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(6, 0, 0, 0);
    m_preview = new QLabel(pane);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setFixedSize(kPreviewSize, kPreviewSize);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_info = new QLabel(pane);
    m_info->setObjectName(QStringLiteral("PreviewInfo"));
    m_info->setAlignment(Qt::AlignHCenter);
    paneLayout->addWidget(m_preview);
    paneLayout->addWidget(m_info);
    paneLayout->addStretch(1);

    // Qt's own file dialog lays itself out in a grid; the pane becomes a column on its right.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);

    // currentChanged fires as the highlight moves, before any file is accepted, so the preview
    // follows the cursor.
    connect(this, &QFileDialog::currentChanged, this, &OpenPictureDialog::showPreview);
}

void OpenPictureDialog::showPreview(const QString& path)
{
    m_preview->clear();
    m_info->clear();
    QFileInfo info(path);
    // Folders and entries that no longer exist leave both labels empty, as cleared above.
    if (!info.isFile())
        return;
    ReadOptions options;
    // Asks the reader for a picture of at least 200 by 200, the pane's size, so the decoded bitmap
    // may be smaller than the file, as the note below says.
    options.minWidth = kPreviewSize;
    options.minHeight = kPreviewSize;
    TIEBitmap bmp;
    if (!ReadImage(path.toStdString(), bmp, options) || bmp.IsEmpty())
        return;
    const QImage image = ToQImage(bmp);
    // Scaled to at most 196 pixels each way, keeping the proportion: a 400 x 100 picture shows as
    // 196 x 49 inside the 200-pixel framed label.
    m_preview->setPixmap(QPixmap::fromImage(image.scaled(
        kPreviewSize - 4, kPreviewSize - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // A JPEG is decoded at a reduced scale for the pane and a HEIF photo from its thumbnail,
    // so the pixel size comes from the file's header where Qt reads one.
    QSize size = QImageReader(path).size();
    // When the header gives no size, the decoded bitmap's size is used, except for HEIF, whose
    // decoded bitmap is the thumbnail; there the size stays invalid and only the kilobytes are
    // shown.
    if (!size.isValid()
        && FormatForExtension(LowerExtension(path.toStdString())) != ImageFormat::Heif)
        size = QSize(bmp.Width(), bmp.Height());
    // Kilobytes are rounded up: 1025 bytes gives (1025 + 1023) / 1024 = 2 KB, and an empty file
    // gives 0 KB.
    const QString kb = QStringLiteral("%1 KB").arg((info.size() + 1023) / 1024);
    m_info->setText(size.isValid()
            ? QStringLiteral("%1 x %2, %3").arg(size.width()).arg(size.height()).arg(kb)
            : kb);
}

QString GetOpenPictureFileName(QWidget* parent, const QString& folder)
{
    OpenPictureDialog dialog(parent);
    // A folder that is empty or is no longer a directory is ignored, so the dialog keeps its
    // default folder.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

} // namespace borderlux
