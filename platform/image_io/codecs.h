#pragma once

// The codecs behind ReadImage / WriteImage. Not for use outside platform/image_io.
//
// Shared rules:
// - Readers decode a complete file held in memory into an ie24RGB raster (plus an alpha plane
//   when the file has alpha, with FullyOpaque set). On failure they leave the raster 0 x 0.
//   They check the declared size against ReadOptions::maxPixels before allocating.
// - Writers append the encoded file to a ByteSink; they never touch the file system.

#include "platform/image_io/image_io.h"
#include "platform/image_io/photo_metadata.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace borderlux::imageio {

/// Where writers put their bytes. The default keeps them in memory; WriteImage uses a sink
/// that streams to the temporary file.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    /// Appends size bytes. After a failure further writes are ignored and failed() is true.
    virtual void write(const void* data, size_t size) = 0;
    virtual bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }
    void write(std::string_view text) { write(text.data(), text.size()); }

protected:
    std::string m_error;
};

class MemorySink final : public ByteSink {
public:
    void write(const void* data, size_t size) override;
    using ByteSink::write;
    std::vector<uint8_t> bytes;
};

/// True when width x height is a size a reader may allocate under the options.
bool SizeAllowed(int64_t width, int64_t height, const ReadOptions& options);
/// The reason given for a refused size.
std::string TooLargeReason(int64_t width, int64_t height, const ReadOptions& options);

/// Asks the kernel for huge pages over the 2 MiB-aligned part of a large block.
void AdviseHugePages(void* data, size_t bytes);

/// Allocates bmp as ie24RGB width x height with an alpha plane when withAlpha; failure text in
/// reason when storage cannot be had.
bool AllocateOutput(TIEBitmap& bmp, int width, int height, bool withAlpha, std::string& reason);

ImageIOResult ReadJpeg(
    const uint8_t* data, size_t size, TIEBitmap& bmp, const ReadOptions& options);
ImageIOResult ReadPng(const uint8_t* data, size_t size, TIEBitmap& bmp, const ReadOptions& options);
ImageIOResult ReadBmp(const uint8_t* data, size_t size, TIEBitmap& bmp, const ReadOptions& options);
ImageIOResult ReadPnm(const uint8_t* data, size_t size, TIEBitmap& bmp, const ReadOptions& options);
ImageIOResult ReadPcx(const uint8_t* data, size_t size, TIEBitmap& bmp, const ReadOptions& options);
/// JP2 files and bare J2K codestreams, told apart by their signature.
ImageIOResult ReadJpeg2000(
    const uint8_t* data, size_t size, TIEBitmap& bmp, const ReadOptions& options);
/// True when data starts with the signature of a JP2 file or a J2K codestream.
bool IsJpeg2000(const uint8_t* data, size_t size);
/// Any format of Qt's image plugins; ext picks the plugin (lower case, no dot).
ImageIOResult ReadWithQt(const uint8_t* data, size_t size, std::string_view ext, TIEBitmap& bmp,
    const ReadOptions& options);

/// Metadata blocks of a HEIF file as libheif hands them over: TIFF-structured EXIF (the
/// file's 4-byte header offset removed), the XMP packet and the raw ICC profile.
struct MetadataBlocks {
    std::vector<uint8_t> exif;
    std::string xmp;
    std::vector<uint8_t> icc;
};

/// True when the bytes start like a HEIF or AVIF file (an ISO media "ftyp" box of its brands).
bool LooksLikeHeif(const uint8_t* data, size_t size);
/// HEIC, HEIF and AVIF: the primary image, upright, 8 bits per sample. When blocks is given it
/// also receives the image's metadata blocks (only on success).
ImageIOResult ReadHeif(const uint8_t* data, size_t size, TIEBitmap& bmp, const ReadOptions& options,
    MetadataBlocks* blocks);

/// True when files of the format can carry photo metadata (JPEG, PNG, TIFF, WebP).
bool CarriesMetadata(ImageFormat format);
/// The metadata of a whole file of the given format (after sniffing); empty for formats that
/// do not carry any. Problems go to warning; what could be read is kept.
PhotoMetadata ReadMetadata(
    const uint8_t* data, size_t size, ImageFormat format, std::string& warning);
/// For JPEG and PNG: the metadata, adjusted to the written picture (width x height, upright),
/// as the complete segments or chunks exiv2 writes for it, to be spliced into the encoded file
/// right after its header (SpliceSink). A part that cannot be written is left out and named in
/// warning. Empty for other formats, or when nothing could be written.
std::vector<uint8_t> MetadataSegments(
    ImageFormat format, const PhotoMetadata& metadata, int width, int height, std::string& warning);

/// Passes a writer's bytes on to target with `insert` spliced in after the file's header: a
/// JPEG's SOI and JFIF segment, a PNG's signature and IHDR chunk.
class SpliceSink final : public ByteSink {
public:
    SpliceSink(ByteSink& target, std::vector<uint8_t> insert);
    void write(const void* data, size_t size) override;
    using ByteSink::write;
    bool failed() const override { return m_target.failed(); }
    /// Passes on what is still held back (a file shorter than its header).
    void finish();

private:
    void splice();
    ByteSink& m_target;
    std::vector<uint8_t> m_insert;
    std::vector<uint8_t> m_head;
    bool m_done = false;
};

/// Writes the encoded file to sink with metadata adjusted to the written picture
/// (width x height, upright) when the format carries it. A part of the metadata that cannot be
/// written is left out and named in warning; the picture itself is always written.
void WriteWithMetadata(ByteSink& sink, const std::vector<uint8_t>& encoded, ImageFormat format,
    const PhotoMetadata& metadata, int width, int height, std::string& warning);

/// The EXIF orientation (1..8) of a JPEG APP1 payload, or 1 when there is none or it is damaged.
int ExifOrientation(const uint8_t* data, size_t size);
/// Turns bmp (ie24RGB, no plane) upright for the EXIF orientation; false when out of memory.
bool ApplyOrientation(TIEBitmap& bmp, int orientation);

ImageIOResult WriteJpeg(ByteSink& sink, const TIEBitmap& bmp, const WriteOptions& options);
ImageIOResult WritePng(ByteSink& sink, const TIEBitmap& bmp);
ImageIOResult WriteBmp(ByteSink& sink, const TIEBitmap& bmp);
/// ext is "ppm"/"pxm" (P6), "pgm" (P5) or "pbm" (P4).
ImageIOResult WritePnm(ByteSink& sink, const TIEBitmap& bmp, std::string_view ext);
ImageIOResult WriteGif(ByteSink& sink, const TIEBitmap& bmp);
ImageIOResult WritePcx(ByteSink& sink, const TIEBitmap& bmp);
/// A DCX holding one page, the PCX WritePcx writes.
ImageIOResult WriteDcx(ByteSink& sink, const TIEBitmap& bmp);
/// Lossless JPEG 2000: a JP2 file, or a bare codestream when codestream is set.
ImageIOResult WriteJpeg2000(ByteSink& sink, const TIEBitmap& bmp, bool codestream);
/// A flat Photoshop document: 8-bit RGB, PackBits-coded, no layers.
ImageIOResult WritePsd(ByteSink& sink, const TIEBitmap& bmp);
ImageIOResult WriteTga(ByteSink& sink, const TIEBitmap& bmp);
/// eps selects the EPSF header.
ImageIOResult WritePostScript(ByteSink& sink, const TIEBitmap& bmp, bool eps);
ImageIOResult WritePdf(ByteSink& sink, const TIEBitmap& bmp);
/// TIFF (LZW), ICO, WBMP through Qt's plugins; format is the plugin's name.
ImageIOResult WriteWithQt(ByteSink& sink, const TIEBitmap& bmp, const char* format);
/// True when Qt has a plugin writing format.
bool QtCanWrite(const char* format);

/// WriteImage writes through an unnamed temporary file where the file system allows (the
/// default); false makes it use the named temporary file everywhere (for tests).
void SetUnnamedTemporaryFiles(bool use);

/// True when bmp has an alpha plane with a byte below 255 (FullyOpaque may be stale).
bool HasTransparency(const TIEBitmap& bmp);

/// Grey value (21 R + 71 G + 8 B) div 100.
inline uint8_t GreyOf(uint8_t r, uint8_t g, uint8_t b)
{
    return uint8_t((21 * r + 71 * g + 8 * b) / 100);
}

} // namespace borderlux::imageio
