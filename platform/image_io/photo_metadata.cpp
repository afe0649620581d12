// Photo metadata through exiv2: read from the photo's bytes (or from the blocks libheif hands
// over) and adjusted for the written picture. For JPEG and PNG exiv2 writes it into an empty
// picture of the format and its segments are spliced into the encoder's stream; TIFF and WebP
// files are encoded into memory and rewritten by exiv2. Either way the writer's atomic file
// handling stays as it is.

#include "platform/image_io/photo_metadata.h"

#include "platform/image_io/codecs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string_view>

namespace borderlux {

struct PhotoMetadata::Data {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::vector<uint8_t> icc;
    /// The byte order of the photo's EXIF; maker notes are only valid in it.
    Exiv2::ByteOrder byteOrder = Exiv2::invalidByteOrder;
};

namespace {

// exiv2 reports what it skips through a global log; while one of our calls runs its messages
// are collected for the reason text of the result instead of going to stderr.
thread_local std::string* t_log = nullptr;

void collectLog(int level, const char* message)
{
    if (!t_log || level < Exiv2::LogMsg::warn || !message)
        return;
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (text.empty() || t_log->find(text) != std::string::npos)
        return;
    if (!t_log->empty())
        *t_log += "; ";
    *t_log += text;
}

void initExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        Exiv2::LogMsg::setHandler(collectLog);
    });
}

class LogScope {
public:
    explicit LogScope(std::string& into)
        : m_previous(t_log)
    {
        t_log = &into;
    }
    ~LogScope() { t_log = m_previous; }
    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;

private:
    std::string* m_previous;
};

void appendWarning(std::string& warning, const std::string& text)
{
    if (text.empty())
        return;
    if (!warning.empty())
        warning += "; ";
    warning += text;
}

bool hasIcc(const PhotoMetadata::Data& d)
{
    return !d.icc.empty();
}

template <class Container, class Pred> void eraseIf(Container& data, Pred pred)
{
    for (auto it = data.begin(); it != data.end();)
        it = pred(*it) ? data.erase(it) : std::next(it);
}

// The formats whose files exiv2 can write every kind of metadata the photo may have into.
bool carries(ImageFormat format)
{
    return format == ImageFormat::Jpeg || format == ImageFormat::Png || format == ImageFormat::Tiff
        || format == ImageFormat::WebP;
}

// Keys that would be wrong for the written picture: it is upright and has its own size.
void fitToPicture(Exiv2::ExifData& exif, Exiv2::XmpData& xmp, int width, int height)
{
    if (!exif.empty()) {
        const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (orientation != exif.end())
            *orientation = uint16_t(1);
        exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
        Exiv2::ExifThumb(exif).erase();
    }
    const auto setIfPresent = [&xmp](const char* key, const std::string& value) {
        const auto it = xmp.findKey(Exiv2::XmpKey(key));
        if (it != xmp.end())
            it->setValue(value);
    };
    setIfPresent("Xmp.tiff.Orientation", "1");
    setIfPresent("Xmp.exif.PixelXDimension", std::to_string(width));
    setIfPresent("Xmp.exif.PixelYDimension", std::to_string(height));
    setIfPresent("Xmp.tiff.ImageWidth", std::to_string(width));
    setIfPresent("Xmp.tiff.ImageLength", std::to_string(height));
}

enum Part : unsigned { kExif = 1, kIptc = 2, kXmp = 4, kIcc = 8 };

const char* partName(unsigned part)
{
    switch (part) {
    case kExif:
        return "EXIF data";
    case kIptc:
        return "IPTC data";
    case kXmp:
        return "XMP data";
    default:
        return "colour profile";
    }
}

// Writes the parts of d into a copy of the encoded file; throws what exiv2 throws.
Exiv2::Image::AutoPtr embed(const std::vector<uint8_t>& encoded, const PhotoMetadata::Data& d,
    unsigned parts, int width, int height)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(encoded.data(), long(encoded.size()));
    if (!image.get())
        throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType);
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    if (parts & kExif)
        exif = d.exif;
    if (parts & kXmp)
        xmp = d.xmp;
    fitToPicture(exif, xmp, width, height);
    // exiv2's own list of what a format supports leaves out some it writes (WebP, the ICC
    // profile of JPEG files); its writers skip what their format cannot hold.
    if (parts & kExif) {
        image->setExifData(exif);
        if (d.byteOrder != Exiv2::invalidByteOrder)
            image->setByteOrder(d.byteOrder);
    }
    if (parts & kIptc)
        image->setIptcData(d.iptc);
    if (parts & kXmp)
        image->setXmpData(xmp);
    if (parts & kIcc) {
        Exiv2::DataBuf icc(d.icc.data(), long(d.icc.size()));
        image->setIccProfile(icc, true);
    }
    image->writeMetadata();
    return image;
}

// exiv2 0.27 writes a WebP file's ICC chunk under the name of the chunk before it ("VP8X"),
// which makes the file unreadable; the chunk right after the VP8X header that holds exactly
// the profile gets its proper name back.
void mendWebpIccChunk(Exiv2::byte* file, size_t size, const std::vector<uint8_t>& icc)
{
    constexpr size_t kSecondChunk = 12 + 8 + 10; // RIFF header, the VP8X chunk
    if (icc.empty() || size < kSecondChunk + 8 + icc.size()
        || std::memcmp(file + 12, "VP8X", 4) != 0
        || std::memcmp(file + kSecondChunk, "VP8X", 4) != 0)
        return;
    const Exiv2::byte* length = file + kSecondChunk + 4;
    const uint32_t chunkSize = uint32_t(length[0]) | uint32_t(length[1]) << 8
        | uint32_t(length[2]) << 16 | uint32_t(length[3]) << 24;
    if (chunkSize == icc.size()
        && std::memcmp(file + kSecondChunk + 8, icc.data(), icc.size()) == 0)
        std::memcpy(file + kSecondChunk, "ICCP", 4);
}

// The bytes of an empty picture of the format as exiv2 makes it, to write metadata into when
// only the metadata's own segments or chunks are wanted.
std::vector<uint8_t> blankFile(ImageFormat format)
{
    Exiv2::Image::AutoPtr blank = Exiv2::ImageFactory::create(
        format == ImageFormat::Png ? Exiv2::ImageType::png : Exiv2::ImageType::jpeg);
    Exiv2::BasicIo& io = blank->io();
    if (io.open() != 0)
        return {};
    const Exiv2::byte* bytes = io.mmap();
    std::vector<uint8_t> file(bytes, bytes + io.size());
    io.munmap();
    io.close();
    return file;
}

uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The metadata segments (JPEG APP1 EXIF and XMP, APP2 ICC, APP13 IPTC) or chunks (PNG iCCP,
// text chunks, eXIf) of a file exiv2 wrote, complete with their markers, lengths and checks.
std::vector<uint8_t> metadataParts(const Exiv2::byte* file, size_t size, ImageFormat format)
{
    std::vector<uint8_t> parts;
    if (format == ImageFormat::Jpeg) {
        size_t pos = 2;
        while (pos + 4 <= size && file[pos] == 0xFF && file[pos + 1] != 0xDA) {
            const uint8_t marker = file[pos + 1];
            const size_t length = size_t(file[pos + 2]) << 8 | file[pos + 3];
            if (length < 2 || pos + 2 + length > size)
                break;
            if (marker == 0xE1 || marker == 0xE2 || marker == 0xED)
                parts.insert(parts.end(), file + pos, file + pos + 2 + length);
            pos += 2 + length;
        }
        return parts;
    }
    size_t pos = 8;
    while (pos + 12 <= size) {
        const size_t length = bigEndian32(file + pos);
        const std::string_view type(reinterpret_cast<const char*>(file + pos + 4), 4);
        if (length > size - pos - 12 || type == "IDAT")
            break;
        if (type == "iCCP" || type == "iTXt" || type == "zTXt" || type == "tEXt" || type == "eXIf")
            parts.insert(parts.end(), file + pos, file + pos + 12 + length);
        pos += 12 + length;
    }
    return parts;
}

} // namespace

bool PhotoMetadata::IsEmpty() const
{
    return !m_data
        || (m_data->exif.empty() && m_data->iptc.empty() && m_data->xmp.empty()
            && m_data->icc.empty());
}

bool PhotoMetadata::HasExif() const
{
    return m_data && !m_data->exif.empty();
}

bool PhotoMetadata::HasIptc() const
{
    return m_data && !m_data->iptc.empty();
}

bool PhotoMetadata::HasXmp() const
{
    return m_data && !m_data->xmp.empty();
}

const std::vector<uint8_t>& PhotoMetadata::IccProfile() const
{
    static const std::vector<uint8_t> none;
    return m_data ? m_data->icc : none;
}

std::string PhotoMetadata::Value(const std::string& key) const
{
    if (!m_data)
        return {};
    try {
        if (key.starts_with("Exif.")) {
            const auto it = m_data->exif.findKey(Exiv2::ExifKey(key));
            return it == m_data->exif.end() ? std::string() : it->toString();
        }
        if (key.starts_with("Iptc.")) {
            const auto it = m_data->iptc.findKey(Exiv2::IptcKey(key));
            return it == m_data->iptc.end() ? std::string() : it->toString();
        }
        if (key.starts_with("Xmp.")) {
            const auto it = m_data->xmp.findKey(Exiv2::XmpKey(key));
            return it == m_data->xmp.end() ? std::string() : it->toString();
        }
    } catch (const Exiv2::AnyError&) {
        // An unknown key is an absent entry.
    }
    return {};
}

PhotoMetadata PhotoMetadata::ForSharing() const
{
    if (!m_data)
        return {};
    initExiv2();
    auto d = std::make_shared<Data>(*m_data);
    static const std::array<const char*, 7> exifKeys = {
        "Exif.Photo.BodySerialNumber",
        "Exif.Photo.LensSerialNumber",
        "Exif.Photo.CameraOwnerName",
        "Exif.Image.CameraSerialNumber",
        "Exif.Photo.MakerNote",
        // Copies of the XMP and IPTC blocks inside EXIF, which may hold the same details.
        "Exif.Image.XMLPacket",
        "Exif.Image.ImageResources",
    };
    eraseIf(d->exif, [](const Exiv2::Exifdatum& e) {
        const std::string group = e.groupName();
        return group == "GPSInfo" || Exiv2::ExifTags::isMakerGroup(group)
            || std::find(exifKeys.begin(), exifKeys.end(), e.key()) != exifKeys.end();
    });
    static const std::array<const char*, 6> xmpKeys = {
        "Xmp.exifEX.BodySerialNumber",
        "Xmp.exifEX.LensSerialNumber",
        "Xmp.exifEX.CameraOwnerName",
        "Xmp.aux.SerialNumber",
        "Xmp.aux.LensSerialNumber",
        "Xmp.aux.OwnerName",
    };
    eraseIf(d->xmp, [](const Exiv2::Xmpdatum& x) {
        const std::string key = x.key();
        return key.starts_with("Xmp.exif.GPS")
            || std::find(xmpKeys.begin(), xmpKeys.end(), key) != xmpKeys.end();
    });
    return PhotoMetadata(std::move(d));
}

PhotoMetadata PhotoMetadata::FromBlocks(const std::vector<uint8_t>& exif, const std::string& xmp,
    const std::vector<uint8_t>& icc, std::string& warning)
{
    if (exif.empty() && xmp.empty() && icc.empty())
        return {};
    initExiv2();
    auto d = std::make_shared<Data>();
    std::string log;
    LogScope scope(log);
    if (!exif.empty()) {
        const uint8_t* p = exif.data();
        size_t n = exif.size();
        if (n >= 6 && std::memcmp(p, "Exif\0\0", 6) == 0) {
            p += 6;
            n -= 6;
        }
        try {
            if (n < 8 || n > UINT32_MAX)
                throw Exiv2::Error(Exiv2::kerNotAnImage, "Exif");
            d->byteOrder = Exiv2::ExifParser::decode(d->exif, p, uint32_t(n));
        } catch (const std::exception& e) {
            d->exif.clear();
            appendWarning(warning,
                std::string("the EXIF data is damaged and was left out (") + e.what() + ")");
        }
    }
    if (!xmp.empty()) {
        bool ok = false;
        try {
            ok = Exiv2::XmpParser::decode(d->xmp, xmp) == 0;
        } catch (const std::exception&) {
        }
        if (!ok) {
            d->xmp.clear();
            appendWarning(warning, "the XMP data is damaged and was left out");
        }
    }
    d->icc = icc;
    appendWarning(warning, log.empty() ? std::string() : "metadata: " + log);
    return PhotoMetadata(std::move(d));
}

namespace imageio {

bool CarriesMetadata(ImageFormat format)
{
    return carries(format);
}

PhotoMetadata ReadMetadata(
    const uint8_t* data, size_t size, ImageFormat format, std::string& warning)
{
    if (!carries(format) || size == 0 || size > size_t(LONG_MAX))
        return {};
    initExiv2();
    std::string log;
    LogScope scope(log);
    auto d = std::make_shared<PhotoMetadata::Data>();
    Exiv2::Image::AutoPtr image;
    try {
        image = Exiv2::ImageFactory::open(data, long(size));
        if (!image.get())
            return {};
        image->readMetadata();
    } catch (const std::exception& e) {
        appendWarning(warning,
            std::string("the metadata could not be read completely (") + e.what()
                + "); what came before the damage is kept");
    }
    // exiv2 fills its containers as it reads, so after damage they hold what came before it.
    if (image.get()) {
        d->exif = image->exifData();
        d->iptc = image->iptcData();
        d->xmp = image->xmpData();
        const Exiv2::DataBuf* icc = image->iccProfile();
        if (icc && icc->size_ > 0)
            d->icc.assign(icc->pData_, icc->pData_ + icc->size_);
        d->byteOrder = image->byteOrder();
    }
    appendWarning(warning, log.empty() ? std::string() : "metadata: " + log);
    return PhotoMetadata(std::move(d));
}

namespace {

// Writes the metadata into a copy of `file` (a picture of the format) with exiv2; on failure
// finds the part that cannot be written, leaves it out and says so in warning. Empty when no
// part could be written.
Exiv2::Image::AutoPtr writeInto(const std::vector<uint8_t>& file, const PhotoMetadata::Data& d,
    int width, int height, std::string& warning)
{
    unsigned present = 0;
    present |= d.exif.empty() ? 0u : unsigned(kExif);
    present |= d.iptc.empty() ? 0u : unsigned(kIptc);
    present |= d.xmp.empty() ? 0u : unsigned(kXmp);
    present |= hasIcc(d) ? unsigned(kIcc) : 0u;

    std::string log;
    LogScope scope(log);
    auto attempt = [&](unsigned parts, std::string& error) -> Exiv2::Image::AutoPtr {
        try {
            return embed(file, d, parts, width, height);
        } catch (const std::exception& e) {
            error = e.what();
        }
        return Exiv2::Image::AutoPtr();
    };

    std::string error;
    Exiv2::Image::AutoPtr image = attempt(present, error);
    if (!image.get()) {
        // Find the part that cannot be written by trying each alone, and write the rest.
        unsigned good = 0;
        std::string dropped;
        for (const unsigned part : { kExif, kIptc, kXmp, kIcc }) {
            if (!(present & part))
                continue;
            std::string why;
            if (attempt(part, why).get())
                good |= part;
            else
                appendWarning(dropped, std::string("its ") + partName(part) + " (" + why + ")");
        }
        if (good != 0 && good != present)
            image = attempt(good, error);
        if (!image.get()) {
            appendWarning(warning, "the picture was written without metadata (" + error + ")");
            return image;
        }
        appendWarning(warning, "the picture was written without " + dropped);
    }
    appendWarning(warning, log.empty() ? std::string() : "metadata: " + log);
    if (image->io().open() != 0) {
        appendWarning(warning, "the picture was written without metadata");
        return Exiv2::Image::AutoPtr();
    }
    return image;
}

} // namespace

std::vector<uint8_t> MetadataSegments(
    ImageFormat format, const PhotoMetadata& metadata, int width, int height, std::string& warning)
{
    const PhotoMetadata::Data* d = metadata.data();
    if (!d || metadata.IsEmpty() || (format != ImageFormat::Jpeg && format != ImageFormat::Png))
        return {};
    initExiv2();
    std::vector<uint8_t> blank;
    try {
        blank = blankFile(format);
    } catch (const std::exception& e) {
        appendWarning(
            warning, std::string("the picture was written without metadata (") + e.what() + ")");
        return {};
    }
    Exiv2::Image::AutoPtr image = writeInto(blank, *d, width, height, warning);
    if (!image.get())
        return {};
    Exiv2::BasicIo& io = image->io();
    std::vector<uint8_t> parts = metadataParts(io.mmap(), io.size(), format);
    io.munmap();
    io.close();
    return parts;
}

void WriteWithMetadata(ByteSink& sink, const std::vector<uint8_t>& encoded, ImageFormat format,
    const PhotoMetadata& metadata, int width, int height, std::string& warning)
{
    const PhotoMetadata::Data* d = metadata.data();
    if (!d || metadata.IsEmpty() || !carries(format)) {
        sink.write(encoded.data(), encoded.size());
        return;
    }
    initExiv2();
    Exiv2::Image::AutoPtr image = writeInto(encoded, *d, width, height, warning);
    if (!image.get()) {
        sink.write(encoded.data(), encoded.size());
        return;
    }
    Exiv2::BasicIo& io = image->io();
    Exiv2::byte* bytes = io.mmap(true);
    if (format == ImageFormat::WebP)
        mendWebpIccChunk(bytes, io.size(), d->icc);
    sink.write(bytes, io.size());
    io.munmap();
    io.close();
}

} // namespace imageio

} // namespace borderlux
