// Formats of Qt's image plugins (GIF, TIFF, TGA, ICO/CUR, WBMP and whatever else is installed),
// and the PDF writer. Qt decodes into a QImage, which is then copied into the raster.

#include "document/ie_bitmap_qimage.h"
#include "platform/image_io/codecs.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace borderlux::imageio {

namespace {

QByteArray qtFormatFor(std::string_view ext)
{
    switch (FormatForExtension(ext)) {
    case ImageFormat::Tiff:
        return "tiff";
    case ImageFormat::Tga:
        return "tga";
    case ImageFormat::Jpeg2000:
        return "jp2";
    case ImageFormat::Ico:
        return ext == "cur" ? "cur" : "ico";
    default:
        return QByteArray(ext.data(), qsizetype(ext.size()));
    }
}

// A QImage of the raster for Qt's writers: a read-only view of the rows when there is nothing
// to keep of the alpha plane, else an ARGB copy.
QImage imageFor(const TIEBitmap& bmp, bool keepAlpha)
{
    if (keepAlpha && HasTransparency(bmp))
        return ToQImage(bmp);
    return QImage(
        bmp.Bits(), bmp.Width(), bmp.Height(), qsizetype(bmp.RowLength()), QImage::Format_BGR888);
}

// The formats this program reads through Qt's plugins. Other plugins that happen to be
// installed (SVG, MNG, XPM, XBM and the like) are never handed a file, even one whose content
// they would claim.
bool readThroughQt(const QByteArray& format)
{
    static const char* const kFormats[] = { "tiff", "tif", "gif", "tga", "ico", "cur", "wbmp",
        "webp", "icns", "jp2", "j2k", "psd" };
    for (const char* f : kFormats)
        if (format == f)
            return true;
    return false;
}

uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Qt's ICNS reader reads each icon with a buffer of the length its block (or the table of
// contents) declares, before knowing the bytes are there. Every such length is checked against
// the file first; empty when all fit.
std::string icnsLengthFault(const uint8_t* data, size_t size)
{
    if (size < 8)
        return "the file ends inside its header";
    size_t pos = 8;
    while (size - pos >= 8) {
        const uint32_t length = be32(data + pos + 4);
        if (length < 8 || length > size - pos)
            return "an icon block declares " + std::to_string(length) + " bytes, but only "
                + std::to_string(size - pos) + " are left in the file";
        if (std::memcmp(data + pos, "TOC ", 4) == 0) {
            // The icons follow the table in its order, each as long as its entry says.
            uint64_t end = pos + uint64_t(length);
            for (size_t e = pos + 8; e + 8 <= pos + length; e += 8) {
                const uint32_t entry = be32(data + e + 4);
                end += entry;
                if (entry < 8 || end > size)
                    return "the table of contents declares an icon of " + std::to_string(entry)
                        + " bytes beyond the end of the file";
            }
        }
        pos += length;
    }
    return {};
}

// Qt's Targa reader neither tells its size before reading nor stops at the end of the data:
// it allocates the declared picture and reads it pixel by pixel, so a 40-byte file declaring
// 6000 x 16000 pixels kept it busy for seconds. The size is checked here, and an uncompressed
// picture (the only kind Qt reads) must be in the file whole.
ImageIOResult tgaFault(const uint8_t* data, size_t size, const ReadOptions& options)
{
    if (size < 18)
        return ImageIOResult::failure("not a readable Targa file: the file ends inside its header");
    const int64_t w = data[12] | (data[13] << 8), h = data[14] | (data[15] << 8);
    if (!SizeAllowed(w, h, options))
        return ImageIOResult::failure(TooLargeReason(w, h, options));
    const int type = data[2];
    if (type == 1 || type == 2 || type == 3) {
        const uint64_t mapBytes
            = data[1] ? uint64_t(data[5] | (data[6] << 8)) * ((data[7] + 7) / 8) : 0;
        const uint64_t needed
            = 18 + uint64_t(data[0]) + mapBytes + uint64_t(w) * uint64_t(h) * ((data[16] + 7) / 8);
        if (needed > size)
            return ImageIOResult::failure("not a readable Targa file: truncated pixel data");
    }
    return ImageIOResult::success();
}

} // namespace

ImageIOResult ReadWithQt(const uint8_t* data, size_t size, std::string_view ext, TIEBitmap& bmp,
    const ReadOptions& options)
{
    if (size > size_t(std::numeric_limits<qsizetype>::max()))
        return ImageIOResult::failure("file too large");
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The plugin of the name when it recognises the content, else the one that does (a file
    // named for one format often holds another; formats without a signature go by the name).
    QByteArray format = qtFormatFor(ext);
    {
        QImageReader named(&buffer, format);
        named.setAutoDetectImageFormat(false);
        if (!named.canRead()) {
            const QByteArray byContent = QImageReader::imageFormat(&buffer);
            if (!byContent.isEmpty())
                format = byContent;
        }
    }
    buffer.seek(0);
    if (!readThroughQt(format))
        return ImageIOResult::failure(format.isEmpty()
                ? std::string("unknown file type")
                : "cannot read " + format.toStdString() + " files");
    if (format == "icns")
        if (const std::string fault = icnsLengthFault(data, size); !fault.empty())
            return ImageIOResult::failure("not a readable ICNS file: " + fault);
    if (format == "tga")
        if (ImageIOResult fault = tgaFault(data, size, options); !fault)
            return fault;
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(options.applyExifOrientation);
    // Qt's own guard against huge allocations, in MiB of a 32-bit image of maxPixels.
    const int64_t mib
        = std::clamp<int64_t>((options.maxPixels * 4 + (1 << 20) - 1) >> 20, 1, INT32_MAX);
    QImageReader::setAllocationLimit(int(mib));
    const QSize declared = reader.size();
    if (declared.isValid() && !SizeAllowed(declared.width(), declared.height(), options))
        return ImageIOResult::failure(TooLargeReason(declared.width(), declared.height(), options));
    const QImage image = reader.read();
    if (image.isNull()) {
        const QString why = reader.errorString();
        return ImageIOResult::failure(
            "cannot read the file" + (why.isEmpty() ? std::string() : ": " + why.toStdString()));
    }
    if (!SizeAllowed(image.width(), image.height(), options))
        return ImageIOResult::failure(TooLargeReason(image.width(), image.height(), options));
    AssignFromQImage(bmp, image);
    if (bmp.IsEmpty())
        return ImageIOResult::failure("out of memory");
    return ImageIOResult::success();
}

bool QtCanWrite(const char* format)
{
    static std::once_flag once;
    static QList<QByteArray> formats;
    std::call_once(once, [] { formats = QImageWriter::supportedImageFormats(); });
    return formats.contains(QByteArray(format));
}

ImageIOResult WriteWithQt(ByteSink& sink, const TIEBitmap& bmp, const char* format)
{
    if (std::string_view(format) == "ico" && (bmp.Width() > 256 || bmp.Height() > 256))
        return ImageIOResult::failure("icons hold at most 256 x 256 pixels");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    const bool tiff = std::string_view(format) == "tiff";
    if (tiff)
        writer.setCompression(1); // LZW
    if (!writer.write(imageFor(bmp, tiff || std::string_view(format) == "ico")))
        return ImageIOResult::failure(writer.errorString().toStdString());
    sink.write(buffer.data().constData(), size_t(buffer.data().size()));
    return ImageIOResult::success();
}

ImageIOResult WritePdf(ByteSink& sink, const TIEBitmap& bmp)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // One page of exactly the picture's size: at 72 dots per inch a pixel is a point.
        QPdfWriter writer(&buffer);
        writer.setCreator("Borderlux");
        writer.setResolution(72);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setPageSize(QPageSize(
            QSizeF(bmp.Width(), bmp.Height()), QPageSize::Point, QString(), QPageSize::ExactMatch));
        QPainter painter;
        if (!painter.begin(&writer))
            return ImageIOResult::failure("cannot start the PDF document");
        painter.drawImage(QRectF(0, 0, bmp.Width(), bmp.Height()), imageFor(bmp, false));
        painter.end();
    }
    if (buffer.data().isEmpty())
        return ImageIOResult::failure("the PDF writer produced nothing");
    sink.write(buffer.data().constData(), size_t(buffer.data().size()));
    return ImageIOResult::success();
}

} // namespace borderlux::imageio
