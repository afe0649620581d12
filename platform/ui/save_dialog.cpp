/*
 * Shows Qt's own file dialog for choosing a name to save a picture under. Its filters come from
 * the format table below, kept to what the writer supports, with an optional extra filter appended
 * last. GetSavePictureFileName runs it modally and returns the chosen path, or an empty string
 * when cancelled.
 */
#include "platform/ui/save_dialog.h"

#include "platform/image_io/image_io.h"
#include "platform/ui/picture_filters.h"

namespace borderlux {

namespace {

constexpr PictureFormatGroup kFormats[] = {
    { "JPEG", "*.jpg *.jpeg *.jpe *.jif" },
    { "PNG", "*.png" },
    { "Bitmap", "*.bmp *.dib" },
    { "TIFF", "*.tif *.tiff" },
    { "GIF", "*.gif" },
    { "Portable any-map", "*.pbm *.pgm *.ppm *.pxm" },
    { "Targa", "*.tga" },
    { "PCX", "*.pcx *.dcx" },
    { "JPEG 2000", "*.jp2 *.j2k *.jpc *.j2c" },
    { "Photoshop", "*.psd" },
    { "Icon", "*.ico" },
    { "WBMP", "*.wbmp" },
    { "WebP", "*.webp" },
    { "PostScript", "*.ps *.eps" },
    { "PDF", "*.pdf" },
};

} // namespace

QStringList SavePictureDialog::Filters()
{
    return PictureFilters(kFormats, &CanWriteExtension);
}

SavePictureDialog::SavePictureDialog(
    QWidget* parent, const QString& folder, const QString& fileName, const QString& extraFilter)
    : QFileDialog(parent)
{
    setObjectName(QStringLiteral("SavePictureDialog"));
    setOption(QFileDialog::DontUseNativeDialog, true);
    // AnyFile lets the user type a name that does not exist yet.
    setFileMode(QFileDialog::AnyFile);
    setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters = Filters();
    // The extra filter goes last, so the selection below still starts on the first picture filter.
    if (!extraFilter.isEmpty())
        filters << extraFilter;
    setNameFilters(filters);
    selectNameFilter(filters.constFirst());
    // An empty folder keeps the dialog's default folder.
    if (!folder.isEmpty())
        setDirectory(folder);
    selectFile(fileName);
}

QString GetSavePictureFileName(
    QWidget* parent, const QString& folder, const QString& fileName, const QString& extraFilter)
{
    SavePictureDialog dialog(parent, folder, fileName, extraFilter);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}

} // namespace borderlux
