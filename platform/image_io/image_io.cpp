#include "platform/image_io/image_io.h"

#include "platform/image_io/codecs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace borderlux {

namespace {

struct ExtensionEntry {
    std::string_view ext;
    ImageFormat format;
    bool accepted; ///< in the table of files the reader accepts
};

// The file types of the reader, in the order of the accepted-types table, followed by the
// photo formats read beyond it and the write-only ones.
constexpr ExtensionEntry kExtensions[] = {
    { "tif", ImageFormat::Tiff, true },
    { "tiff", ImageFormat::Tiff, true },
    { "fax", ImageFormat::Tiff, true },
    { "g3n", ImageFormat::Tiff, true },
    { "g3f", ImageFormat::Tiff, true },
    { "xif", ImageFormat::Tiff, true },
    { "gif", ImageFormat::Gif, true },
    { "jpg", ImageFormat::Jpeg, true },
    { "jpeg", ImageFormat::Jpeg, true },
    { "jpe", ImageFormat::Jpeg, true },
    { "jif", ImageFormat::Jpeg, true },
    { "pcx", ImageFormat::Pcx, true },
    { "dcx", ImageFormat::Pcx, true },
    { "bmp", ImageFormat::Bmp, true },
    { "dib", ImageFormat::Bmp, true },
    { "rle", ImageFormat::Bmp, true },
    { "ico", ImageFormat::Ico, true },
    { "cur", ImageFormat::Ico, true },
    { "png", ImageFormat::Png, true },
    { "dcm", ImageFormat::Other, true },
    { "dic", ImageFormat::Other, true },
    { "dicom", ImageFormat::Other, true },
    { "wmf", ImageFormat::Other, true },
    { "emf", ImageFormat::Other, true },
    { "tga", ImageFormat::Tga, true },
    { "targa", ImageFormat::Tga, true },
    { "vda", ImageFormat::Tga, true },
    { "icb", ImageFormat::Tga, true },
    { "vst", ImageFormat::Tga, true },
    { "pix", ImageFormat::Tga, true },
    { "pxm", ImageFormat::Pnm, true },
    { "ppm", ImageFormat::Pnm, true },
    { "pgm", ImageFormat::Pnm, true },
    { "pbm", ImageFormat::Pnm, true },
    { "wbmp", ImageFormat::Wbmp, true },
    { "jp2", ImageFormat::Jpeg2000, true },
    { "j2k", ImageFormat::Jpeg2000, true },
    { "jpc", ImageFormat::Jpeg2000, true },
    { "j2c", ImageFormat::Jpeg2000, true },
    { "crw", ImageFormat::Other, true },
    { "cr2", ImageFormat::Other, true },
    { "nef", ImageFormat::Other, true },
    { "raw", ImageFormat::Other, true },
    { "pef", ImageFormat::Other, true },
    { "raf", ImageFormat::Other, true },
    { "x3f", ImageFormat::Other, true },
    { "bay", ImageFormat::Other, true },
    { "orf", ImageFormat::Other, true },
    { "srf", ImageFormat::Other, true },
    { "mrw", ImageFormat::Other, true },
    { "dcr", ImageFormat::Other, true },
    { "sr2", ImageFormat::Other, true },
    { "psd", ImageFormat::Psd, true },
    { "iev", ImageFormat::Other, true },
    { "lyr", ImageFormat::Other, true },
    { "all", ImageFormat::Other, true },
    { "heic", ImageFormat::Heif, false },
    { "heif", ImageFormat::Heif, false },
    { "hif", ImageFormat::Heif, false },
    { "avif", ImageFormat::Heif, false },
    { "webp", ImageFormat::WebP, false },
    { "ps", ImageFormat::PostScript, false },
    { "eps", ImageFormat::PostScript, false },
    { "pdf", ImageFormat::Pdf, false },
};

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

const ExtensionEntry* findExtension(std::string_view ext)
{
    const std::string lower = lowered(ext);
    for (const ExtensionEntry& e : kExtensions)
        if (e.ext == lower)
            return &e;
    return nullptr;
}

std::string errnoText(int error)
{
    return std::strerror(error);
}

// The vector, layer and combined picture files: listed among the readable types, but without
// a public description of their contents they can be neither read nor written.
bool isUndescribedFormat(std::string_view ext)
{
    return ext == "iev" || ext == "lyr" || ext == "all";
}

constexpr const char* kUndescribedFormats
    = "the vector, layer and combined picture files (.iev, .lyr, .all) have no public "
      "description";

// A file named for one of our own formats but holding another is read by what it holds:
// photos renamed by hand are common, and the signatures cannot be mistaken for each other.
ImageFormat sniff(const uint8_t* data, size_t size)
{
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageFormat::Jpeg;
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return ImageFormat::Png;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return ImageFormat::Bmp;
    if (imageio::IsJpeg2000(data, size))
        return ImageFormat::Jpeg2000;
    if (imageio::LooksLikeHeif(data, size))
        return ImageFormat::Heif;
    return ImageFormat::Unknown;
}

// For data without a file name: an extension naming the format, so that Qt picks the plugin of
// formats without a signature (TGA, WBMP).
std::string_view defaultExtension(ImageFormat format)
{
    for (const ExtensionEntry& e : kExtensions)
        if (e.format == format && format != ImageFormat::Other)
            return e.ext;
    return {};
}

ImageIOResult decodeFromMemory(const uint8_t* data, size_t size, ImageFormat format,
    std::string_view ext, TIEBitmap& bmp, const ReadOptions& options, PhotoMetadata* metadata)
{
    switch (format) {
    case ImageFormat::Jpeg:
        return imageio::ReadJpeg(data, size, bmp, options);
    case ImageFormat::Png:
        return imageio::ReadPng(data, size, bmp, options);
    case ImageFormat::Bmp:
        return imageio::ReadBmp(data, size, bmp, options);
    case ImageFormat::Pnm:
        return imageio::ReadPnm(data, size, bmp, options);
    case ImageFormat::Pcx:
        return imageio::ReadPcx(data, size, bmp, options);
    case ImageFormat::Jpeg2000:
        return imageio::ReadJpeg2000(data, size, bmp, options);
    case ImageFormat::Heif: {
        imageio::MetadataBlocks blocks;
        ImageIOResult result
            = imageio::ReadHeif(data, size, bmp, options, metadata ? &blocks : nullptr);
        if (result && metadata)
            *metadata
                = PhotoMetadata::FromBlocks(blocks.exif, blocks.xmp, blocks.icc, result.reason);
        return result;
    }
    case ImageFormat::Pdf:
    case ImageFormat::PostScript:
        return ImageIOResult::failure("PostScript and PDF files can only be written");
    default:
        if (isUndescribedFormat(ext))
            return ImageIOResult::failure(
                "cannot read ." + std::string(ext) + " files: " + kUndescribedFormats);
        return imageio::ReadWithQt(
            data, size, ext.empty() ? defaultExtension(format) : ext, bmp, options);
    }
}

ImageIOResult readFromMemory(const uint8_t* data, size_t size, ImageFormat format,
    std::string_view ext, TIEBitmap& bmp, const ReadOptions& options, PhotoMetadata* metadata)
{
    bmp.Clear();
    if (metadata)
        *metadata = PhotoMetadata();
    if (!data || size == 0)
        return ImageIOResult::failure("empty file");
    const ImageFormat detected = sniff(data, size);
    if (detected != ImageFormat::Unknown)
        format = detected;
    ImageIOResult result = decodeFromMemory(data, size, format, ext, bmp, options, metadata);
    if (result && metadata && format != ImageFormat::Heif) {
        std::string warning;
        *metadata = imageio::ReadMetadata(data, size, format, warning);
        if (!warning.empty())
            result.reason += (result.reason.empty() ? "" : "; ") + warning;
    }
    return result;
}

// The bytes of a file being read: an anonymous mapping (with huge pages when large), so a big
// photo costs a few page faults instead of thousands. Reading instead of mapping the file keeps
// a file that shrinks under us from faulting.
class FileBuffer {
public:
    explicit FileBuffer(size_t size)
        : m_size(std::max<size_t>(size, 1))
    {
        void* p
            = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            m_data = static_cast<uint8_t*>(p);
            imageio::AdviseHugePages(m_data, m_size);
        }
    }
    ~FileBuffer()
    {
        if (m_data)
            ::munmap(m_data, m_size);
    }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    uint8_t* get() const { return m_data; }

private:
    uint8_t* m_data = nullptr;
    size_t m_size;
};

// Streams a writer's bytes into the temporary file through a buffer.
class FileSink final : public imageio::ByteSink {
public:
    explicit FileSink(int fd)
        : m_fd(fd)
    {
        m_buffer.reserve(kBufferSize);
    }
    void write(const void* data, size_t size) override
    {
        if (failed())
            return;
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (m_buffer.size() + size > kBufferSize) {
            flush();
            if (size >= kBufferSize) {
                writeAll(bytes, size);
                return;
            }
        }
        m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    }
    using ByteSink::write;
    void flush()
    {
        if (!m_buffer.empty() && !failed())
            writeAll(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }

private:
    static constexpr size_t kBufferSize = size_t(1) << 18;
    void writeAll(const uint8_t* data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                m_error = errnoText(errno);
                return;
            }
            data += n;
            size -= size_t(n);
        }
    }
    int m_fd;
    std::vector<uint8_t> m_buffer;
};

ImageIOResult encode(imageio::ByteSink& sink, const TIEBitmap& bmp, std::string_view ext,
    ImageFormat format, const WriteOptions& options)
{
    switch (format) {
    case ImageFormat::Jpeg:
        return imageio::WriteJpeg(sink, bmp, options);
    case ImageFormat::Png:
        return imageio::WritePng(sink, bmp);
    case ImageFormat::Bmp:
        return imageio::WriteBmp(sink, bmp);
    case ImageFormat::Pnm:
        return imageio::WritePnm(sink, bmp, ext);
    case ImageFormat::Gif:
        return imageio::WriteGif(sink, bmp);
    case ImageFormat::Pcx:
        return ext == "dcx" ? imageio::WriteDcx(sink, bmp) : imageio::WritePcx(sink, bmp);
    case ImageFormat::Jpeg2000:
        return imageio::WriteJpeg2000(sink, bmp, ext != "jp2");
    case ImageFormat::Psd:
        return imageio::WritePsd(sink, bmp);
    case ImageFormat::Tga:
        return imageio::WriteTga(sink, bmp);
    case ImageFormat::PostScript:
        return imageio::WritePostScript(sink, bmp, ext == "eps");
    case ImageFormat::Pdf:
        return imageio::WritePdf(sink, bmp);
    case ImageFormat::Tiff:
        return imageio::WriteWithQt(sink, bmp, "tiff");
    case ImageFormat::Ico:
        return imageio::WriteWithQt(sink, bmp, "ico");
    case ImageFormat::Wbmp:
        return imageio::WriteWithQt(sink, bmp, "wbmp");
    case ImageFormat::WebP:
        return imageio::WriteWithQt(sink, bmp, "webp");
    default:
        return ImageIOResult::failure("cannot write this file type");
    }
}

// Permission bits a newly created file gets under the process's umask.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool g_unnamedTemporaryFiles = true;

// Encodes the picture into the open temporary file fd and makes it ready to take the target's
// place: flushed, with the old file's permission bits (and owner where we may), and, when it
// replaces a file, on disk.
ImageIOResult encodeInto(int fd, const TIEBitmap& bmp, const PhotoMetadata& metadata,
    std::string_view ext, ImageFormat format, const WriteOptions& options, bool replacing,
    const struct stat& old)
{
    FileSink sink(fd);
    ImageIOResult result;
    try {
        // The encoders read 24-bit rows; other formats are converted on a copy.
        TIEBitmap converted;
        const TIEBitmap* source = &bmp;
        if (bmp.PixelFormat() != ie24RGB) {
            converted.Assign(bmp);
            if (!converted.ConvertTo24Bit())
                return ImageIOResult::failure("out of memory");
            source = &converted;
        }
        if (metadata.IsEmpty() || !imageio::CarriesMetadata(format)) {
            result = encode(sink, *source, ext, format, options);
        } else if (format == ImageFormat::Jpeg || format == ImageFormat::Png) {
            // The metadata's segments are made apart from the picture and spliced in behind
            // the header as the encoder streams, so the picture is never copied for them.
            std::string warning;
            imageio::SpliceSink splice(sink,
                imageio::MetadataSegments(
                    format, metadata, source->Width(), source->Height(), warning));
            result = encode(splice, *source, ext, format, options);
            splice.finish();
            if (result && !warning.empty())
                result.reason += (result.reason.empty() ? "" : "; ") + warning;
        } else {
            // exiv2 edits whole files, so this picture is encoded into memory first.
            imageio::MemorySink encoded;
            result = encode(encoded, *source, ext, format, options);
            if (result && encoded.failed())
                result = ImageIOResult::failure(encoded.error());
            if (result)
                imageio::WriteWithMetadata(sink, encoded.bytes, format, metadata, source->Width(),
                    source->Height(), result.reason);
        }
    } catch (const std::bad_alloc&) {
        result = ImageIOResult::failure("out of memory");
    }
    if (!result)
        return ImageIOResult::failure(
            result.reason.empty() ? "cannot encode the picture" : result.reason);
    sink.flush();
    if (sink.failed())
        return ImageIOResult::failure(sink.error());
    if (::fchmod(fd, replacing ? (old.st_mode & 07777) : newFileMode()) != 0)
        return ImageIOResult::failure(errnoText(errno));
    if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Keep the owner where we may (root, or our own group); otherwise the new owner is us.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!::fchown(fd, uid_t(-1), old.st_gid);
    }
    // Replacing a file: its new contents must be on disk before they become the only copy, or a
    // crash could leave neither picture. A new file has nothing to lose, and waiting for the
    // disk would be most of a small save's time.
    if (replacing && ::fsync(fd) != 0)
        return ImageIOResult::failure(errnoText(errno));
    return result;
}

// Gives the unnamed file fd the name path; false with errno set when it cannot.
bool linkUnnamed(int fd, const std::string& path)
{
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Without the right to link by descriptor, the descriptor's entry in /proc still works.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Six random letters and digits for a temporary name.
std::string randomSuffix()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 generator { std::random_device {}() };
    std::uniform_int_distribution<int> pick(0, int(sizeof kChars) - 2);
    std::string out(6, 'x');
    for (char& c : out)
        c = kChars[pick(generator)];
    return out;
}

// Writes through an unnamed temporary file in the target's folder (O_TMPFILE): a write that is
// killed or fails leaves nothing behind, since the file only gets a name once it is complete.
// A new file is linked in under its name at once. Linux cannot link a file over an existing
// one, so a replacement is linked under a hidden name and renamed over the target straight
// away; only a kill between those two calls can leave the hidden name behind. cannotLink is set
// when the folder has no unnamed files or they cannot be linked, before anything is in place.
ImageIOResult writeThroughUnnamedFile(const TIEBitmap& bmp, const PhotoMetadata& metadata,
    const WriteOptions& options, std::string_view ext, ImageFormat format,
    const std::string& folder, const std::string& target, const std::string& hiddenPrefix,
    bool exists, const struct stat& old, bool& cannotLink)
{
    cannotLink = false;
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        cannotLink = true; // not supported here, or the named way gives the same error
        return ImageIOResult::failure(errnoText(errno));
    }
    ImageIOResult result = encodeInto(fd, bmp, metadata, ext, format, options, exists, old);
    if (!result) {
        ::close(fd);
        return result;
    }
    bool linked = !exists && linkUnnamed(fd, target);
    if (!linked && (exists || errno == EEXIST)) {
        // Replacing (or the target appeared meanwhile): a hidden name, then the rename.
        std::string hidden;
        for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
            hidden = hiddenPrefix + randomSuffix();
            linked = linkUnnamed(fd, hidden);
            if (!linked && errno != EEXIST)
                break;
        }
        if (linked && ::rename(hidden.c_str(), target.c_str()) != 0) {
            const int error = errno;
            ::unlink(hidden.c_str());
            ::close(fd);
            return ImageIOResult::failure(errnoText(error));
        }
    }
    if (!linked) {
        const int error = errno;
        ::close(fd);
        // Links refused as such (no right to link by descriptor, no /proc): the named way.
        cannotLink = error == EPERM || error == ENOENT || error == EACCES || error == EINVAL
            || error == EOPNOTSUPP || error == EXDEV;
        return ImageIOResult::failure(errnoText(error));
    }
    if (::close(fd) != 0)
        return ImageIOResult::failure(errnoText(errno));
    return result;
}

} // namespace

std::string LowerExtension(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return {};
    return lowered(name.substr(dot + 1));
}

ImageFormat FormatForExtension(std::string_view ext)
{
    const ExtensionEntry* e = findExtension(ext);
    return e ? e->format : ImageFormat::Unknown;
}

bool IsAcceptedReadExtension(std::string_view ext)
{
    const ExtensionEntry* e = findExtension(ext);
    return e && e->accepted;
}

bool CanReadExtension(std::string_view ext)
{
    const ExtensionEntry* e = findExtension(ext);
    return e && (e->accepted || e->format == ImageFormat::Heif || e->format == ImageFormat::WebP);
}

bool CanWriteExtension(std::string_view ext)
{
    const std::string lower = lowered(ext);
    switch (FormatForExtension(lower)) {
    case ImageFormat::Jpeg:
    case ImageFormat::Png:
    case ImageFormat::Bmp:
    case ImageFormat::Pnm:
    case ImageFormat::Gif:
    case ImageFormat::Tga:
    case ImageFormat::PostScript:
    case ImageFormat::Pdf:
    case ImageFormat::Pcx:
    case ImageFormat::Jpeg2000:
    case ImageFormat::Psd:
        return true;
    case ImageFormat::Tiff:
        return imageio::QtCanWrite("tiff");
    case ImageFormat::Ico:
        return lower == "ico" && imageio::QtCanWrite("ico");
    case ImageFormat::Wbmp:
        return imageio::QtCanWrite("wbmp");
    case ImageFormat::WebP:
        return imageio::QtCanWrite("webp");
    default:
        return false;
    }
}

std::string WriteRefusal(std::string_view ext)
{
    const std::string lower = lowered(ext);
    if (lower.empty())
        return "the file name has no extension";
    if (CanWriteExtension(lower))
        return {};
    if (isUndescribedFormat(lower))
        return std::string(kUndescribedFormats) + "; choose another type, such as .png or .jpg";
    if (IsAcceptedReadExtension(lower))
        return "." + lower + " files can only be read";
    return "unknown file type ." + lower;
}

bool UsesQtCodec(std::string_view ext, bool forWriting)
{
    switch (FormatForExtension(lowered(ext))) {
    case ImageFormat::Jpeg:
    case ImageFormat::Png:
    case ImageFormat::Bmp:
    case ImageFormat::Pnm:
    case ImageFormat::Pcx:
    case ImageFormat::Jpeg2000:
    case ImageFormat::Heif:
        return false;
    case ImageFormat::Gif:
    case ImageFormat::Tga:
    case ImageFormat::PostScript:
    case ImageFormat::Psd:
        return !forWriting;
    default:
        return true;
    }
}

namespace {

ImageIOResult readFile(
    const std::string& path, TIEBitmap& bmp, const ReadOptions& options, PhotoMetadata* metadata)
{
    if (metadata)
        *metadata = PhotoMetadata();
    bmp.Clear();
    if (path.empty())
        return ImageIOResult::failure("no file name");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ImageIOResult::failure(errnoText(errno));
    struct stat st { };
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return ImageIOResult::failure(errnoText(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ImageIOResult::failure("not a regular file");
    }
    size_t size = size_t(st.st_size);
    FileBuffer data(size);
    if (!data.get()) {
        ::close(fd);
        return ImageIOResult::failure("out of memory");
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data.get() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return ImageIOResult::failure(errnoText(error));
        }
        if (n == 0)
            break; // the file shrank while we read it: decode what is there
        done += size_t(n);
    }
    ::close(fd);
    const std::string ext = LowerExtension(path);
    return readFromMemory(data.get(), done, FormatForExtension(ext), ext, bmp, options, metadata);
}

} // namespace

ImageIOResult ReadImage(const std::string& path, TIEBitmap& bmp, const ReadOptions& options)
{
    return readFile(path, bmp, options, nullptr);
}

ImageIOResult ReadImage(
    const std::string& path, TIEBitmap& bmp, PhotoMetadata& metadata, const ReadOptions& options)
{
    return readFile(path, bmp, options, &metadata);
}

ImageIOResult ReadImageFromMemory(const uint8_t* data, size_t size, ImageFormat format,
    TIEBitmap& bmp, const ReadOptions& options)
{
    return readFromMemory(data, size, format, {}, bmp, options, nullptr);
}

ImageIOResult ReadImageFromMemory(const uint8_t* data, size_t size, ImageFormat format,
    TIEBitmap& bmp, PhotoMetadata& metadata, const ReadOptions& options)
{
    return readFromMemory(data, size, format, {}, bmp, options, &metadata);
}

ImageIOResult WriteImage(const std::string& path, const TIEBitmap& bmp, const WriteOptions& options)
{
    return WriteImage(path, bmp, options, PhotoMetadata());
}

ImageIOResult WriteImage(const std::string& path, const TIEBitmap& bmp, const WriteOptions& options,
    const PhotoMetadata& metadata)
{
    if (path.empty())
        return ImageIOResult::failure("no file name");
    if (bmp.IsEmpty())
        return ImageIOResult::failure("the picture is empty");
    const std::string ext = LowerExtension(path);
    if (!CanWriteExtension(ext))
        return ImageIOResult::failure(ext.empty()
                ? WriteRefusal(ext)
                : "cannot write ." + ext + " files: " + WriteRefusal(ext));
    const ImageFormat format = FormatForExtension(ext);

    // Write through a symbolic link to the file it names, so the link survives.
    std::string target = path;
    struct stat st { };
    bool exists = ::stat(path.c_str(), &st) == 0;
    struct stat lst { };
    if (exists && ::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved) {
            target = resolved;
            std::free(resolved);
        }
    }
    if (exists && S_ISDIR(st.st_mode))
        return ImageIOResult::failure(errnoText(EISDIR));

    const size_t slash = target.find_last_of('/');
    const std::string folder
        = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty())
        return ImageIOResult::failure("no file name");
    const std::string hiddenPrefix
        = (slash == std::string::npos ? std::string() : folder) + "." + name + ".";
    if (g_unnamedTemporaryFiles) {
        bool cannotLink = false;
        ImageIOResult result = writeThroughUnnamedFile(bmp, metadata, options, ext, format, folder,
            target, hiddenPrefix, exists, st, cannotLink);
        if (!cannotLink)
            return result;
        // Here unnamed files can be made but not given a name: write again the named way.
    }

    std::string temp = hiddenPrefix + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return ImageIOResult::failure(errnoText(errno));
    ImageIOResult result = encodeInto(fd, bmp, metadata, ext, format, options, exists, st);
    if (!result) {
        ::close(fd);
        ::unlink(temp.c_str());
        return result;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return ImageIOResult::failure(errnoText(error));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return ImageIOResult::failure(errnoText(error));
    }
    return result;
}

namespace imageio {

void SetUnnamedTemporaryFiles(bool use)
{
    g_unnamedTemporaryFiles = use;
}

void MemorySink::write(const void* data, size_t size)
{
    if (failed())
        return;
    // Writers call this from inside C libraries, which an exception must not cross.
    try {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    } catch (const std::bad_alloc&) {
        m_error = "out of memory";
    }
}

SpliceSink::SpliceSink(ByteSink& target, std::vector<uint8_t> insert)
    : m_target(target)
    , m_insert(std::move(insert))
{
}

void SpliceSink::write(const void* data, size_t size)
{
    if (m_done) {
        m_target.write(data, size);
        return;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    m_head.insert(m_head.end(), p, p + size);
    // Both headers fit in 33 bytes: SOI and a 16-byte JFIF segment, or the PNG signature and
    // IHDR.
    if (m_head.size() >= 64)
        splice();
}

void SpliceSink::finish()
{
    if (!m_done)
        splice();
}

void SpliceSink::splice()
{
    const std::vector<uint8_t>& h = m_head;
    size_t at = 0;
    if (h.size() >= 2 && h[0] == 0xFF && h[1] == 0xD8) {
        at = 2;
        if (h.size() >= 6 && h[2] == 0xFF && h[3] == 0xE0)
            at = std::min(h.size(), 4 + (size_t(h[4]) << 8 | h[5]));
    } else if (h.size() >= 33 && std::memcmp(h.data(), "\x89PNG\r\n\x1a\n", 8) == 0
        && std::memcmp(h.data() + 12, "IHDR", 4) == 0) {
        at = 33;
    }
    m_target.write(h.data(), at);
    if (at > 0) // a header we do not know gets nothing spliced in
        m_target.write(m_insert.data(), m_insert.size());
    m_target.write(h.data() + at, h.size() - at);
    m_head.clear();
    m_done = true;
}

bool SizeAllowed(int64_t width, int64_t height, const ReadOptions& options)
{
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
        return false;
    // Rows must also stay addressable with int RowLength arithmetic.
    if (width * 3 > INT32_MAX - 32)
        return false;
    return width * height <= options.maxPixels;
}

std::string TooLargeReason(int64_t width, int64_t height, const ReadOptions& options)
{
    if (width < 1 || height < 1)
        return "the image has no pixels (" + std::to_string(width) + " x " + std::to_string(height)
            + ")";
    return "the image is too large (" + std::to_string(width) + " x " + std::to_string(height)
        + " pixels, at most " + std::to_string(options.maxPixels) + " allowed)";
}

void AdviseHugePages(void* data, size_t bytes)
{
    // Decoders touch every page of a fresh raster once; on large pictures taking them 2 MiB at a
    // time instead of 4 KiB saves most of the page-fault time (a third of a JPEG read).
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    if (bytes < 2 * kHuge)
        return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

bool AllocateOutput(TIEBitmap& bmp, int width, int height, bool withAlpha, std::string& reason)
{
    if (!bmp.Allocate(width, height, ie24RGB)) {
        reason = "out of memory";
        return false;
    }
    if (bmp.Location() != ieFile)
        AdviseHugePages(bmp.Bits(), size_t(bmp.ByteSize()));
    if (withAlpha) {
        TIEBitmap& plane = bmp.AlphaPlane();
        if (plane.IsEmpty()) {
            bmp.Clear();
            reason = "out of memory";
            return false;
        }
    }
    return true;
}

bool HasTransparency(const TIEBitmap& bmp)
{
    const TIEBitmap* plane = bmp.ExistingAlphaPlane();
    if (!plane || plane->IsEmpty())
        return false;
    if (plane->FullyOpaque())
        return false;
    const int w = std::min(plane->Width(), bmp.Width());
    const int h = std::min(plane->Height(), bmp.Height());
    for (int y = 0; y < h; ++y) {
        const uint8_t* a = plane->Row(y);
        uint8_t all = 255;
        for (int x = 0; x < w; ++x)
            all &= a[x];
        if (all != 255)
            return true;
    }
    return false;
}

} // namespace imageio

} // namespace borderlux
