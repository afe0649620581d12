// HEIC, HEIF and AVIF through libheif. The primary image is decoded with libheif's own
// transformations (rotation, mirror, clean aperture) applied, so the photo stands as its maker
// meant it; colour is converted to 8-bit interleaved RGB(A) by libheif, deeper samples reduced
// to 8 bits there, and copied row by row into the raster.

#include "platform/image_io/codecs.h"

#include <algorithm>
#include <climits>
#include <libheif/heif.h>
#include <memory>
#include <vector>

namespace borderlux::imageio {

namespace {

// libheif's own guard, a bound on either side of an image; the pixel count is ours to check.
constexpr int64_t kMaxSide = 65536;
// A metadata block or profile larger than this is not kept (no camera writes one).
constexpr size_t kMaxMetadataBlock = size_t(16) << 20;

struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

std::string reasonOf(const heif_error& error)
{
    std::string text = error.message && *error.message ? error.message : "unknown error";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (error.subcode == heif_suberror_Security_limit_exceeded)
        return "the image is too large (" + text + ")";
    return text;
}

void readBlocks(const heif_image_handle* handle, MetadataBlocks& blocks)
{
    // EXIF: a 4-byte offset to the TIFF header, then usually "Exif\0\0" and the TIFF data.
    heif_item_id ids[8];
    const int exifCount = heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", ids, 8);
    for (int i = 0; i < exifCount && blocks.exif.empty(); ++i) {
        const size_t size = heif_image_handle_get_metadata_size(handle, ids[i]);
        if (size < 4 + 8 || size > kMaxMetadataBlock)
            continue;
        std::vector<uint8_t> raw(size);
        if (heif_image_handle_get_metadata(handle, ids[i], raw.data()).code != heif_error_Ok)
            continue;
        const size_t skip
            = (size_t(raw[0]) << 24 | size_t(raw[1]) << 16 | size_t(raw[2]) << 8 | size_t(raw[3]))
            + 4;
        if (skip < size)
            blocks.exif.assign(raw.begin() + ptrdiff_t(skip), raw.end());
    }
    const int mimeCount = heif_image_handle_get_list_of_metadata_block_IDs(handle, "mime", ids, 8);
    for (int i = 0; i < mimeCount && blocks.xmp.empty(); ++i) {
        const char* type = heif_image_handle_get_metadata_content_type(handle, ids[i]);
        if (!type || std::string_view(type) != "application/rdf+xml")
            continue;
        const size_t size = heif_image_handle_get_metadata_size(handle, ids[i]);
        if (size == 0 || size > kMaxMetadataBlock)
            continue;
        std::string xmp(size, '\0');
        if (heif_image_handle_get_metadata(handle, ids[i], xmp.data()).code == heif_error_Ok)
            blocks.xmp = std::move(xmp);
    }
    const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(handle);
    if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size > 0 && size <= kMaxMetadataBlock) {
            std::vector<uint8_t> icc(size);
            if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
                blocks.icc = std::move(icc);
        }
    }
}

// RGB(A) rows to BGR rows and an alpha plane. Premultiplied colour is divided back out so the
// raster holds straight colour, as every other reader gives it.
void copyRows(const uint8_t* src, int stride, bool alpha, bool premultiplied, TIEBitmap& bmp)
{
    const int w = bmp.Width(), h = bmp.Height();
    TIEBitmap* plane = alpha ? &bmp.AlphaPlane() : nullptr;
    uint8_t all = 255;
    for (int y = 0; y < h; ++y, src += stride) {
        uint8_t* dst = bmp.Row(y);
        if (!alpha) {
            for (int x = 0; x < w; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
            continue;
        }
        uint8_t* a = plane->Row(y);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = src + 4 * x;
            const int av = p[3];
            int r = p[0], g = p[1], b = p[2];
            if (premultiplied && av > 0 && av < 255) {
                r = std::min(255, (r * 255 + av / 2) / av);
                g = std::min(255, (g * 255 + av / 2) / av);
                b = std::min(255, (b * 255 + av / 2) / av);
            }
            dst[3 * x] = uint8_t(b);
            dst[3 * x + 1] = uint8_t(g);
            dst[3 * x + 2] = uint8_t(r);
            a[x] = uint8_t(av);
            all &= uint8_t(av);
        }
    }
    if (plane)
        plane->SetFullyOpaque(all == 255);
}

std::unique_ptr<heif_image_handle, HandleDeleter> smallestThumbnail(
    const heif_image_handle* primary, int minWidth, int minHeight, heif_item_id& chosen)
{
    std::unique_ptr<heif_image_handle, HandleDeleter> best;
    heif_item_id ids[4];
    const int n = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids, 4);
    for (int i = 0; i < n; ++i) {
        heif_image_handle* raw = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[i], &raw).code != heif_error_Ok)
            continue;
        std::unique_ptr<heif_image_handle, HandleDeleter> candidate(raw);
        const int w = heif_image_handle_get_width(raw), h = heif_image_handle_get_height(raw);
        if (w < minWidth || h < minHeight)
            continue;
        if (!best
            || int64_t(w) * h < int64_t(heif_image_handle_get_width(best.get()))
                    * heif_image_handle_get_height(best.get())) {
            best = std::move(candidate);
            chosen = ids[i];
        }
    }
    return best;
}

// A bounded big-endian reader over part of the file; every read past its end fails.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool ok() const { return m_ok; }
    size_t left() const { return m_ok ? m_size - m_pos : 0; }
    const uint8_t* here() const { return m_data + m_pos; }
    uint64_t read(int bytes)
    {
        if (!m_ok || bytes < 0 || bytes > 8 || m_size - m_pos < size_t(bytes)) {
            m_ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = v << 8 | m_data[m_pos++];
        return v;
    }
    void skip(uint64_t bytes)
    {
        if (!m_ok || bytes > m_size - m_pos)
            m_ok = false;
        else
            m_pos += size_t(bytes);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

constexpr uint32_t fourcc(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16
        | uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

// Finds the first box of the type among the boxes of the range; its body, or an empty range.
ByteReader findBox(ByteReader range, uint32_t type)
{
    while (range.ok() && range.left() >= 8) {
        const uint8_t* start = range.here();
        const size_t available = range.left();
        uint64_t size = range.read(4);
        const uint32_t boxType = uint32_t(range.read(4));
        size_t header = 8;
        if (size == 1) {
            size = range.read(8);
            header = 16;
        } else if (size == 0) {
            size = available;
        }
        if (!range.ok() || size < header || size > available)
            break;
        if (boxType == type)
            return ByteReader(start + header, size_t(size) - header);
        range.skip(size - header);
    }
    return ByteReader(nullptr, 0);
}

struct Canvas {
    int64_t width = 0, height = 0;
    bool readable = true; ///< false: the descriptor could not be found or read whole
};

// A grid ('grid') or overlay ('iovl') image item of the file.
struct DerivedItem {
    uint64_t id = 0;
    bool grid = false;
};

// Every grid and overlay item the item-info box lists.
std::vector<DerivedItem> derivedItems(const uint8_t* metaBody, size_t metaSize)
{
    std::vector<DerivedItem> items;
    ByteReader iinf = findBox(ByteReader(metaBody, metaSize), fourcc("iinf"));
    const int iinfVersion = int(iinf.read(1));
    iinf.skip(3);
    iinf.skip(iinfVersion == 0 ? 2 : 4);
    while (iinf.ok() && iinf.left() >= 8) {
        ByteReader rest = iinf;
        ByteReader infe = findBox(rest, fourcc("infe"));
        if (!infe.ok() || infe.left() == 0)
            break;
        const int version = int(infe.read(1));
        infe.skip(3);
        if (version >= 2) {
            const uint64_t id = infe.read(version == 2 ? 2 : 4);
            infe.skip(2); // protection index
            const uint32_t itemType = uint32_t(infe.read(4));
            if (infe.ok() && (itemType == fourcc("grid") || itemType == fourcc("iovl")))
                items.push_back({ id, itemType == fourcc("grid") });
        }
        // Move past this entry: its box header and body.
        const size_t consumed = size_t(infe.here() - iinf.here()) + infe.left();
        iinf.skip(consumed);
    }
    return items;
}

// The output size a grid or overlay item declares in its descriptor: its first extent, in the
// file or in the idat box. Not readable when the descriptor cannot be found or is cut short:
// libheif might then take other bytes for it.
Canvas descriptorCanvas(
    const uint8_t* data, size_t size, const uint8_t* metaBody, size_t metaSize, DerivedItem item)
{
    ByteReader iloc = findBox(ByteReader(metaBody, metaSize), fourcc("iloc"));
    const int version = int(iloc.read(1));
    iloc.skip(3);
    const int sizes = int(iloc.read(1));
    const int sizes2 = int(iloc.read(1));
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = sizes2 >> 4;
    const int indexSize = version >= 1 ? sizes2 & 15 : 0;
    const uint64_t count = iloc.read(version < 2 ? 2 : 4);
    for (uint64_t i = 0; i < count && iloc.ok(); ++i) {
        const uint64_t id = iloc.read(version < 2 ? 2 : 4);
        const int method = version >= 1 ? int(iloc.read(2) & 15) : 0;
        iloc.skip(2); // data reference index
        const uint64_t base = iloc.read(baseSize);
        const uint64_t extents = iloc.read(2);
        uint64_t firstOffset = 0, firstLength = 0;
        for (uint64_t e = 0; e < extents && iloc.ok(); ++e) {
            iloc.skip(uint64_t(indexSize));
            const uint64_t offset = iloc.read(offsetSize);
            const uint64_t length = iloc.read(lengthSize);
            if (e == 0)
                firstOffset = offset, firstLength = length;
        }
        if (!iloc.ok() || id != item.id || extents == 0)
            continue;
        ByteReader source(nullptr, 0);
        if (method == 0) {
            source = ByteReader(data, size);
        } else if (method == 1) {
            source = findBox(ByteReader(metaBody, metaSize), fourcc("idat"));
        } else {
            return { 0, 0, false };
        }
        source.skip(base);
        source.skip(firstOffset);
        source.read(1); // version
        const int flags = int(source.read(1));
        source.skip(item.grid ? 2 : 8); // rows and columns, or the fill colour
        const int fieldSize = (flags & 1) ? 4 : 2;
        // A descriptor split over extents is read by libheif from pieces this walk does not
        // join (a length of 0 means up to the end of the data).
        const uint64_t needed = uint64_t(item.grid ? 4 : 10) + 2 * uint64_t(fieldSize);
        if (firstLength != 0 && firstLength < needed)
            return { 0, 0, false };
        Canvas canvas;
        canvas.width = int64_t(source.read(fieldSize));
        canvas.height = int64_t(source.read(fieldSize));
        return source.ok() ? canvas : Canvas { 0, 0, false };
    }
    return { 0, 0, false };
}

// What the grid and overlay items of the file declare: each one's output size, and the pixels
// of the canvases their inputs declare, counted once per reference. libheif allocates such a
// canvas before decoding a single tile and does not weigh it against the size the file states
// elsewhere; and not only for the primary item: a grid's tile may itself be an overlay or a
// grid, decoded with a canvas of its own, as often as the grid names it. Empty when there is
// none or the boxes cannot be walked (libheif then refuses the file or decodes coded images
// whose size was checked).
struct DeclaredCanvases {
    std::vector<Canvas> items;
    int64_t nestedPixels = 0;
};

DeclaredCanvases declaredCanvases(const uint8_t* data, size_t size)
{
    DeclaredCanvases declared;
    ByteReader meta = findBox(ByteReader(data, size), fourcc("meta"));
    meta.skip(4); // version, flags
    if (!meta.ok() || meta.left() == 0)
        return declared;
    const uint8_t* metaBody = meta.here();
    const size_t metaSize = meta.left();
    const std::vector<DerivedItem> derived = derivedItems(metaBody, metaSize);
    for (const DerivedItem& item : derived)
        declared.items.push_back(descriptorCanvas(data, size, metaBody, metaSize, item));

    // The inputs of derived items ('dimg' references) that are derived items themselves.
    ByteReader iref = findBox(ByteReader(metaBody, metaSize), fourcc("iref"));
    const int idSize = iref.read(1) == 0 ? 2 : 4;
    iref.skip(3);
    constexpr int64_t kCap = int64_t(1) << 62;
    while (iref.ok() && iref.left() >= 8) {
        const uint64_t boxSize = iref.read(4);
        const uint32_t type = uint32_t(iref.read(4));
        if (!iref.ok() || boxSize < 8 || boxSize - 8 > iref.left())
            break;
        ByteReader body(iref.here(), size_t(boxSize - 8));
        iref.skip(boxSize - 8);
        if (type != fourcc("dimg"))
            continue;
        body.read(idSize); // the derived item itself
        const uint64_t count = body.read(2);
        for (uint64_t i = 0; i < count && body.ok(); ++i) {
            const uint64_t input = body.read(idSize);
            for (size_t k = 0; k < derived.size(); ++k)
                if (body.ok() && derived[k].id == input) {
                    const Canvas& c = declared.items[k];
                    const int64_t pixels = std::min(c.width, int64_t(INT32_MAX))
                        * std::min(c.height, int64_t(INT32_MAX));
                    declared.nestedPixels = std::min(kCap, declared.nestedPixels + pixels);
                }
        }
    }
    return declared;
}

} // namespace

bool LooksLikeHeif(const uint8_t* data, size_t size)
{
    if (size < 12)
        return false;
    const heif_filetype_result r = heif_check_filetype(data, int(std::min<size_t>(size, INT_MAX)));
    return r == heif_filetype_yes_supported || r == heif_filetype_yes_unsupported;
}

ImageIOResult ReadHeif(const uint8_t* data, size_t size, TIEBitmap& bmp, const ReadOptions& options,
    MetadataBlocks* blocks)
{
    if (!LooksLikeHeif(data, size))
        return ImageIOResult::failure("not a HEIF or AVIF file");
    std::unique_ptr<heif_context, ContextDeleter> ctx(heif_context_alloc());
    if (!ctx)
        return ImageIOResult::failure("out of memory");
    heif_context_set_maximum_image_size_limit(
        ctx.get(), int(std::clamp<int64_t>(options.maxPixels, 1, kMaxSide)));
    // The bytes outlive the context: ReadImage's buffer is freed only after we return.
    heif_error err = heif_context_read_from_memory_without_copy(ctx.get(), data, size, nullptr);
    if (err.code != heif_error_Ok)
        return ImageIOResult::failure("not a readable HEIF file: " + reasonOf(err));

    heif_image_handle* rawHandle = nullptr;
    err = heif_context_get_primary_image_handle(ctx.get(), &rawHandle);
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    if (err.code != heif_error_Ok || !handle)
        return ImageIOResult::failure("not a readable HEIF file: " + reasonOf(err));

    // A caller that asks for a small picture (a preview) gets the smallest embedded thumbnail
    // that still covers it, when there is one.
    heif_item_id item = 0;
    heif_context_get_primary_image_ID(ctx.get(), &item);
    std::unique_ptr<heif_image_handle, HandleDeleter> thumbnail;
    if (options.minWidth > 0 || options.minHeight > 0)
        thumbnail = smallestThumbnail(handle.get(), options.minWidth, options.minHeight, item);
    const heif_image_handle* source = thumbnail ? thumbnail.get() : handle.get();

    // Both the coded size and the size after cropping and rotation must pass before anything
    // of that size is decoded: a clean aperture may show a small part of a huge coded image.
    const int64_t w = heif_image_handle_get_width(source);
    const int64_t h = heif_image_handle_get_height(source);
    const int64_t codedW = heif_image_handle_get_ispe_width(source);
    const int64_t codedH = heif_image_handle_get_ispe_height(source);
    if (!SizeAllowed(w, h, options))
        return ImageIOResult::failure(TooLargeReason(w, h, options));
    if ((codedW > 0 || codedH > 0) && !SizeAllowed(codedW, codedH, options))
        return ImageIOResult::failure(TooLargeReason(codedW, codedH, options));

    const DeclaredCanvases declared = declaredCanvases(data, size);
    for (const Canvas& canvas : declared.items) {
        if (!canvas.readable)
            return ImageIOResult::failure(
                "not a readable HEIF file: the description of a grid or overlay is missing or "
                "cut short");
        if ((canvas.width > 0 || canvas.height > 0)
            && !SizeAllowed(canvas.width, canvas.height, options))
            return ImageIOResult::failure(TooLargeReason(canvas.width, canvas.height, options));
    }
    if (declared.nestedPixels > options.maxPixels)
        return ImageIOResult::failure("not a readable HEIF file: its grids and overlays take "
            + std::to_string(declared.nestedPixels) + " pixels from other grids and overlays");

    const bool alpha = heif_image_handle_has_alpha_channel(source) != 0;
    std::unique_ptr<heif_decoding_options, OptionsDeleter> decoding(heif_decoding_options_alloc());
    if (!decoding)
        return ImageIOResult::failure("out of memory");
    decoding->convert_hdr_to_8bit = 1;
    heif_image* rawImage = nullptr;
    err = heif_decode_image(source, &rawImage, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, decoding.get());
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
    if (err.code != heif_error_Ok || !image)
        return ImageIOResult::failure("not a readable HEIF file: " + reasonOf(err));

    const int outW = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int outH = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* pixels
        = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!pixels || outW < 1 || outH < 1 || !SizeAllowed(outW, outH, options)
        || stride < outW * (alpha ? 4 : 3))
        return ImageIOResult::failure("not a readable HEIF file: no decoded picture");

    std::string reason;
    if (!AllocateOutput(bmp, outW, outH, alpha, reason))
        return ImageIOResult::failure(reason);
    copyRows(pixels, stride, alpha, alpha && heif_image_is_premultiplied_alpha(image.get()), bmp);
    if (blocks)
        readBlocks(handle.get(), *blocks);
    return ImageIOResult::success();
}

} // namespace borderlux::imageio
