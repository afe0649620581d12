// JPEG 2000 through OpenJPEG: JP2 files and bare codestreams (J2K, JPC, J2C), told apart by
// their signature, not by the extension.
//
// Reading takes the first four components of any precision (1 to 31 bits) and sign: grey,
// grey + alpha, RGB, RGBA, YCC (converted to RGB) and CMYK (converted to RGB). A component
// sampled more coarsely than the image (subsampled chroma) is stretched over it by repeating
// samples. Thumbnails are decoded at a reduced resolution level when ReadOptions asks for a
// minimum size, which skips most of the work.
//
// Writing is lossless: the reversible 5/3 wavelet and the reversible colour transform, one
// quality layer, 8 bits per channel RGB, the whole picture as one tile.

#include "platform/image_io/codecs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <openjpeg.h>
#include <thread>
#include <vector>

namespace borderlux::imageio {

namespace {

constexpr uint8_t kJp2Signature[12]
    = { 0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A };
constexpr uint8_t kCodestreamSignature[4] = { 0xFF, 0x4F, 0xFF, 0x51 };

// Files at least this large are decoded with worker threads; small ones (thumbnails of small
// frames, fuzzing inputs) are not worth starting them.
constexpr size_t kThreadedBytes = size_t(1) << 20;
constexpr int64_t kThreadedPixels = int64_t(1) << 20;

struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};
using Codec = std::unique_ptr<opj_codec_t, CodecDeleter>;
using Stream = std::unique_ptr<opj_stream_t, StreamDeleter>;
using Image = std::unique_ptr<opj_image_t, ImageDeleter>;

// The library's first error message, for the reason of a failure. A fixed buffer: the handler
// runs inside C code, where nothing may throw.
struct Messages {
    char error[160] = {};
};

void keepFirstError(const char* message, void* user)
{
    auto* m = static_cast<Messages*>(user);
    if (m->error[0] || !message)
        return;
    std::strncpy(m->error, message, sizeof m->error - 1);
    for (char* p = m->error; *p; ++p)
        if (*p == '\n')
            *p = ' ';
    for (size_t n = std::strlen(m->error); n > 0 && m->error[n - 1] == ' '; --n)
        m->error[n - 1] = '\0';
}

void ignoreMessage(const char*, void*) { }

void setHandlers(opj_codec_t* codec, Messages& messages)
{
    opj_set_info_handler(codec, ignoreMessage, nullptr);
    opj_set_warning_handler(codec, ignoreMessage, nullptr);
    opj_set_error_handler(codec, keepFirstError, &messages);
}

int workerThreads()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// --- Reading --------------------------------------------------------------------------------

struct MemoryInput {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

OPJ_SIZE_T readInput(void* buffer, OPJ_SIZE_T bytes, void* user)
{
    auto* in = static_cast<MemoryInput*>(user);
    if (in->pos >= in->size)
        return OPJ_SIZE_T(-1);
    const size_t n = std::min<size_t>(bytes, in->size - in->pos);
    std::memcpy(buffer, in->data + in->pos, n);
    in->pos += n;
    return n;
}

OPJ_OFF_T skipInput(OPJ_OFF_T bytes, void* user)
{
    auto* in = static_cast<MemoryInput*>(user);
    if (bytes < 0) {
        const size_t back = std::min<size_t>(size_t(-bytes), in->pos);
        in->pos -= back;
        return -OPJ_OFF_T(back);
    }
    const size_t n = std::min<size_t>(size_t(bytes), in->size - in->pos);
    in->pos += n;
    return OPJ_OFF_T(n);
}

OPJ_BOOL seekInput(OPJ_OFF_T to, void* user)
{
    auto* in = static_cast<MemoryInput*>(user);
    if (to < 0 || uint64_t(to) > in->size)
        return OPJ_FALSE;
    in->pos = size_t(to);
    return OPJ_TRUE;
}

uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The codestream's image and tile layout, read from its SIZ segment before OpenJPEG sees the
// file: OpenJPEG's header reader allocates a few kilobytes per tile and per tile and component,
// so a few hostile bytes claiming 65535 tiles or thousands of components would cost gigabytes
// before any check of ours could run.
struct Layout {
    int64_t width = 0, height = 0;
    int64_t tiles = 0;
    int64_t components = 0;
};

bool readLayout(const uint8_t* data, size_t size, bool jp2, Layout& layout)
{
    size_t at = 0;
    if (jp2) {
        // The codestream is the contents of the first "jp2c" box among the top-level boxes.
        bool found = false;
        while (!found && size - at >= 8) {
            uint64_t length = be32(data + at);
            const uint32_t type = be32(data + at + 4);
            size_t header = 8;
            if (length == 1) {
                if (size - at < 16)
                    return false;
                length = uint64_t(be32(data + at + 8)) << 32 | be32(data + at + 12);
                header = 16;
            } else if (length == 0) {
                length = size - at; // the last box runs to the end of the file
            }
            found = type == 0x6A703263; // "jp2c"
            if (found)
                at += header;
            else if (length < header || length > size - at)
                return false;
            else
                at += size_t(length);
        }
        if (!found)
            return false;
    }
    // SOC, then SIZ: marker, length, capabilities, eight 32-bit sizes and offsets, components.
    constexpr size_t kSizBytes = 42;
    if (size - at < kSizBytes || be32(data + at) != 0xFF4FFF51)
        return false;
    const uint8_t* siz = data + at + 8;
    const int64_t xsiz = be32(siz), ysiz = be32(siz + 4);
    const int64_t xosiz = be32(siz + 8), yosiz = be32(siz + 12);
    const int64_t xtsiz = be32(siz + 16), ytsiz = be32(siz + 20);
    const int64_t xtosiz = be32(siz + 24), ytosiz = be32(siz + 28);
    layout.components = int64_t(siz[32]) << 8 | siz[33];
    if (xsiz <= xosiz || ysiz <= yosiz || xtsiz < 1 || ytsiz < 1 || xtosiz > xosiz
        || ytosiz > yosiz)
        return false;
    layout.width = xsiz - xosiz;
    layout.height = ysiz - yosiz;
    layout.tiles = ((xsiz - xtosiz + xtsiz - 1) / xtsiz) * ((ysiz - ytosiz + ytsiz - 1) / ytsiz);
    return true;
}

uint32_t ceilDivPow2(uint32_t value, uint32_t shift)
{
    return uint32_t((uint64_t(value) + (uint64_t(1) << shift) - 1) >> shift);
}

// One component on its way to 8 bits: where its samples lie and how a sample becomes a byte.
struct Channel {
    const int32_t* data = nullptr;
    uint32_t width = 0;
    std::vector<uint32_t> column; ///< sample column of each output column; empty: the same
    std::vector<uint32_t> row; ///< sample row of each output row
    int32_t offset = 0; ///< added first, so signed samples start at 0
    int32_t max = 0; ///< largest sample after the offset; larger ones are clamped
    int shift = 0; ///< for precisions above 16 bits: the bits dropped
    std::vector<uint8_t> table; ///< for up to 16 bits: byte of each sample 0..max

    void setUp(const opj_image_comp_t& comp, uint32_t outWidth, uint32_t outHeight)
    {
        data = comp.data;
        width = comp.w;
        if (comp.w != outWidth) {
            column.resize(outWidth);
            for (uint32_t x = 0; x < outWidth; ++x)
                column[x] = uint32_t(uint64_t(x) * comp.w / outWidth);
        }
        row.resize(outHeight);
        for (uint32_t y = 0; y < outHeight; ++y)
            row[y] = uint32_t(uint64_t(y) * comp.h / outHeight);
        const int prec = int(comp.prec);
        offset = comp.sgnd ? int32_t(1u << (prec - 1)) : 0;
        max = int32_t((uint64_t(1) << prec) - 1);
        if (prec > 16) {
            shift = prec - 8;
            return;
        }
        table.resize(size_t(max) + 1);
        for (int32_t v = 0; v <= max; ++v)
            table[size_t(v)]
                = prec >= 8 ? uint8_t(v >> (prec - 8)) : uint8_t((v * 255 + max / 2) / max);
    }

    // The bytes of output row y into out (outWidth of them, stride apart).
    void convertRow(uint32_t y, uint32_t outWidth, uint8_t* out, int stride) const
    {
        const int32_t* src = data + size_t(row[y]) * width;
        if (table.empty())
            convert(src, outWidth, out, size_t(stride),
                [this](int64_t v) { return uint8_t(v >> shift); });
        else
            convert(
                src, outWidth, out, size_t(stride), [this](int64_t v) { return table[size_t(v)]; });
    }

    // The loops of convertRow, one per layout, so that none of them branches per sample.
    template <typename ToByte>
    void convert(const int32_t* src, uint32_t n, uint8_t* out, size_t stride, ToByte toByte) const
    {
        auto clamped = [this](int32_t sample) {
            return std::clamp<int64_t>(int64_t(sample) + offset, 0, max);
        };
        if (column.empty()) {
            for (uint32_t x = 0; x < n; ++x)
                out[x * stride] = toByte(clamped(src[x]));
        } else {
            for (uint32_t x = 0; x < n; ++x)
                out[x * stride] = toByte(clamped(src[column[x]]));
        }
    }
};

uint8_t clampByte(double v)
{
    return uint8_t(std::clamp(v + 0.5, 0.0, 255.0));
}

// The resolution levels a thumbnail may skip: the most that still leaves at least
// minWidth x minHeight, and fewer than every component has.
uint32_t reductionFor(opj_codec_t* codec, const opj_image_t& image, const ReadOptions& options)
{
    if (options.minWidth <= 0 && options.minHeight <= 0)
        return 0;
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
    if (!info)
        return 0;
    uint32_t levels = 32;
    if (info->m_default_tile_info.tccp_info) {
        for (uint32_t c = 0; c < info->nbcomps; ++c)
            levels = std::min(levels, info->m_default_tile_info.tccp_info[c].numresolutions);
    } else {
        levels = 1;
    }
    opj_destroy_cstr_info(&info);
    uint32_t r = 0;
    while (r + 1 < levels
        && int64_t(ceilDivPow2(image.x1, r + 1)) - ceilDivPow2(image.x0, r + 1)
            >= std::max(options.minWidth, 1)
        && int64_t(ceilDivPow2(image.y1, r + 1)) - ceilDivPow2(image.y0, r + 1)
            >= std::max(options.minHeight, 1))
        ++r;
    return r;
}

ImageIOResult fail(const Messages& m, const char* what)
{
    std::string why = std::string("not a readable JPEG 2000 file: ") + what;
    if (m.error[0])
        why += std::string(" (") + m.error + ")";
    return ImageIOResult::failure(why);
}

// Decodes at the given reduction. reductionRefused is set when a reduction failed where the
// full size might not (a tile with fewer resolution levels than the main header said).
ImageIOResult decode(const uint8_t* data, size_t size, OPJ_CODEC_FORMAT format, bool tryReduce,
    TIEBitmap& bmp, const ReadOptions& options, bool& reductionRefused)
{
    reductionRefused = false;
    Messages messages;
    Layout layout;
    if (!readLayout(data, size, format == OPJ_CODEC_JP2, layout))
        return fail(messages, "no image header");
    if (!SizeAllowed(layout.width, layout.height, options))
        return ImageIOResult::failure(TooLargeReason(layout.width, layout.height, options));
    // Tiles of 64 x 64 pixels on average and four components per tile are plenty for any
    // picture; more is a hostile file, not a photo.
    const int64_t tileBudget = 1 + layout.width * layout.height / 4096;
    if (layout.tiles > tileBudget || layout.tiles * layout.components > 4 * tileBudget)
        return fail(messages, "too many tiles or components for the picture's size");

    Codec codec(opj_create_decompress(format));
    if (!codec)
        return ImageIOResult::failure("out of memory");
    setHandlers(codec.get(), messages);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return fail(messages, "the decoder refused its set-up");
    if (size >= kThreadedBytes)
        opj_codec_set_threads(codec.get(), workerThreads());

    MemoryInput input { data, size, 0 };
    Stream stream(opj_stream_create(size_t(1) << 16, OPJ_TRUE));
    if (!stream)
        return ImageIOResult::failure("out of memory");
    opj_stream_set_read_function(stream.get(), readInput);
    opj_stream_set_skip_function(stream.get(), skipInput);
    opj_stream_set_seek_function(stream.get(), seekInput);
    opj_stream_set_user_data(stream.get(), &input, nullptr);
    opj_stream_set_user_data_length(stream.get(), size);

    opj_image_t* raw = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &raw))
        return fail(messages, "damaged header");
    Image image(raw);
    if (image->numcomps < 1 || !image->comps || image->x1 <= image->x0 || image->y1 <= image->y0)
        return fail(messages, "no pixels");
    const int64_t fullWidth = int64_t(image->x1) - image->x0;
    const int64_t fullHeight = int64_t(image->y1) - image->y0;
    if (!SizeAllowed(fullWidth, fullHeight, options))
        return ImageIOResult::failure(TooLargeReason(fullWidth, fullHeight, options));
    // Every component is decoded into 32-bit samples: refuse what would need more than four
    // full-size channels of the allowed size.
    int64_t samples = 0;
    for (uint32_t c = 0; c < image->numcomps; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        if (comp.dx < 1 || comp.dy < 1 || comp.prec < 1 || comp.prec > 31)
            return fail(messages, "unsupported component");
        samples += ((fullWidth + comp.dx - 1) / comp.dx) * ((fullHeight + comp.dy - 1) / comp.dy);
    }
    if (samples > 4 * options.maxPixels)
        return ImageIOResult::failure(TooLargeReason(fullWidth, fullHeight, options));

    const uint32_t reduce = tryReduce ? reductionFor(codec.get(), *image, options) : 0;
    if (reduce > 0 && !opj_set_decoded_resolution_factor(codec.get(), reduce)) {
        reductionRefused = true;
        return fail(messages, "cannot reduce");
    }
    if (!opj_decode(codec.get(), stream.get(), image.get())
        || !opj_end_decompress(codec.get(), stream.get())) {
        reductionRefused = reduce > 0;
        return fail(messages, "damaged image data");
    }

    const uint32_t width = ceilDivPow2(image->x1, reduce) - ceilDivPow2(image->x0, reduce);
    const uint32_t height = ceilDivPow2(image->y1, reduce) - ceilDivPow2(image->y0, reduce);
    if (width < 1 || height < 1)
        return fail(messages, "no pixels");

    // Which components carry colour and which alpha: the file's channel definitions when it
    // has them, else the usual layouts (grey + alpha, RGB + alpha).
    const uint32_t used = std::min<uint32_t>(image->numcomps, 4);
    std::vector<uint32_t> colour;
    int alpha = -1;
    for (uint32_t c = 0; c < used; ++c) {
        if (image->comps[c].alpha && alpha < 0)
            alpha = int(c);
        else
            colour.push_back(c);
    }
    const bool cmyk = image->color_space == OPJ_CLRSPC_CMYK && colour.size() == 4;
    if (alpha < 0 && !cmyk && (used == 2 || used == 4)) {
        alpha = int(used - 1);
        colour.pop_back();
    }
    if (colour.empty())
        return fail(messages, "no colour component");
    const bool grey = colour.size() < 3;
    // Bare codestreams say nothing of colour; subsampled chroma means YCC all the same.
    const bool ycc = !grey
        && (image->color_space == OPJ_CLRSPC_SYCC || image->color_space == OPJ_CLRSPC_EYCC
            || (image->color_space == OPJ_CLRSPC_UNSPECIFIED
                && (image->comps[colour[1]].dx > image->comps[colour[0]].dx
                    || image->comps[colour[1]].dy > image->comps[colour[0]].dy)));

    std::vector<uint32_t> sources(colour.begin(), colour.begin() + (grey ? 1 : cmyk ? 4 : 3));
    if (alpha >= 0)
        sources.push_back(uint32_t(alpha));
    std::vector<Channel> channels(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        const opj_image_comp_t& comp = image->comps[sources[i]];
        if (!comp.data || comp.w < 1 || comp.h < 1)
            return fail(messages, "a component has no samples");
        channels[i].setUp(comp, width, height);
    }

    std::string reason;
    if (!AllocateOutput(bmp, int(width), int(height), alpha >= 0, reason))
        return ImageIOResult::failure(reason);
    const size_t colourChannels = sources.size() - (alpha >= 0 ? 1 : 0);
    std::vector<uint8_t> planes(size_t(width) * colourChannels);
    uint8_t allAlpha = 255;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* dst = bmp.Row(int(y));
        if (grey) {
            channels[0].convertRow(y, width, dst, 3);
            for (uint32_t x = 0; x < width; ++x)
                dst[3 * x + 1] = dst[3 * x + 2] = dst[3 * x];
        } else if (!ycc && !cmyk) {
            // Rows are blue, green, red.
            channels[0].convertRow(y, width, dst + 2, 3);
            channels[1].convertRow(y, width, dst + 1, 3);
            channels[2].convertRow(y, width, dst, 3);
        } else {
            for (size_t i = 0; i < colourChannels; ++i)
                channels[i].convertRow(y, width, planes.data() + i * width, 1);
            const uint8_t* p0 = planes.data();
            const uint8_t* p1 = p0 + width;
            const uint8_t* p2 = p1 + width;
            const uint8_t* p3 = cmyk ? p2 + width : nullptr;
            for (uint32_t x = 0; x < width; ++x) {
                if (cmyk) {
                    const int k = 255 - p3[x];
                    dst[3 * x + 2] = uint8_t((255 - p0[x]) * k / 255);
                    dst[3 * x + 1] = uint8_t((255 - p1[x]) * k / 255);
                    dst[3 * x] = uint8_t((255 - p2[x]) * k / 255);
                } else {
                    const double luma = p0[x], cb = p1[x] - 128.0, cr = p2[x] - 128.0;
                    dst[3 * x + 2] = clampByte(luma + 1.402 * cr);
                    dst[3 * x + 1] = clampByte(luma - 0.344136 * cb - 0.714136 * cr);
                    dst[3 * x] = clampByte(luma + 1.772 * cb);
                }
            }
        }
        if (alpha >= 0) {
            uint8_t* a = bmp.AlphaPlane().Row(int(y));
            channels.back().convertRow(y, width, a, 1);
            for (uint32_t x = 0; x < width; ++x)
                allAlpha &= a[x];
        }
    }
    if (alpha >= 0)
        bmp.AlphaPlane().SetFullyOpaque(allAlpha == 255);
    return ImageIOResult::success();
}

// --- Writing --------------------------------------------------------------------------------

// The encoder seeks back to fill in box lengths, so it writes into memory first.
struct MemoryOutput {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    bool failed = false;

    bool reach(size_t end)
    {
        try {
            if (end > bytes.size())
                bytes.resize(end);
            return true;
        } catch (const std::bad_alloc&) {
            failed = true;
            return false;
        }
    }
};

OPJ_SIZE_T writeOutput(void* buffer, OPJ_SIZE_T n, void* user)
{
    auto* out = static_cast<MemoryOutput*>(user);
    if (!out->reach(out->pos + n))
        return OPJ_SIZE_T(-1);
    std::memcpy(out->bytes.data() + out->pos, buffer, n);
    out->pos += n;
    return n;
}

OPJ_OFF_T skipOutput(OPJ_OFF_T n, void* user)
{
    auto* out = static_cast<MemoryOutput*>(user);
    if (n < 0 || !out->reach(out->pos + size_t(n)))
        return -1;
    out->pos += size_t(n);
    return n;
}

OPJ_BOOL seekOutput(OPJ_OFF_T to, void* user)
{
    auto* out = static_cast<MemoryOutput*>(user);
    if (to < 0 || !out->reach(size_t(to)))
        return OPJ_FALSE;
    out->pos = size_t(to);
    return OPJ_TRUE;
}

} // namespace

bool IsJpeg2000(const uint8_t* data, size_t size)
{
    return (size >= sizeof kJp2Signature
               && std::memcmp(data, kJp2Signature, sizeof kJp2Signature) == 0)
        || (size >= sizeof kCodestreamSignature
            && std::memcmp(data, kCodestreamSignature, sizeof kCodestreamSignature) == 0);
}

ImageIOResult ReadJpeg2000(
    const uint8_t* data, size_t size, TIEBitmap& bmp, const ReadOptions& options)
{
    OPJ_CODEC_FORMAT format;
    if (size >= sizeof kJp2Signature && std::memcmp(data, kJp2Signature, sizeof kJp2Signature) == 0)
        format = OPJ_CODEC_JP2;
    else if (size >= sizeof kCodestreamSignature
        && std::memcmp(data, kCodestreamSignature, sizeof kCodestreamSignature) == 0)
        format = OPJ_CODEC_J2K;
    else
        return ImageIOResult::failure("not a readable JPEG 2000 file: no JP2 or J2K signature");
    bool reductionRefused = false;
    ImageIOResult result = decode(data, size, format, true, bmp, options, reductionRefused);
    if (!result && reductionRefused)
        result = decode(data, size, format, false, bmp, options, reductionRefused);
    if (!result)
        bmp.Clear();
    return result;
}

ImageIOResult WriteJpeg2000(ByteSink& sink, const TIEBitmap& bmp, bool codestream)
{
    const uint32_t w = uint32_t(bmp.Width()), h = uint32_t(bmp.Height());
    const uint64_t planeBytes = uint64_t(w) * h;
    if (3 * planeBytes > UINT32_MAX)
        return ImageIOResult::failure("the picture is too large for the JPEG 2000 writer");

    opj_image_cmptparm_t components[3];
    std::memset(components, 0, sizeof components);
    for (opj_image_cmptparm_t& c : components) {
        c.dx = c.dy = 1;
        c.w = w;
        c.h = h;
        c.prec = 8;
        c.sgnd = 0;
    }
    Image image(opj_image_tile_create(3, components, OPJ_CLRSPC_SRGB));
    if (!image)
        return ImageIOResult::failure("out of memory");
    image->x0 = image->y0 = 0;
    image->x1 = w;
    image->y1 = h;

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0; // lossless
    parameters.cp_disto_alloc = 1;
    parameters.irreversible = 0;
    parameters.tcp_mct = 1;
    // Each resolution level halves the picture; a level may not fall below one pixel.
    int levels = 1;
    while (levels < 6 && (std::min(w, h) >> levels) > 0)
        ++levels;
    parameters.numresolution = levels;

    Messages messages;
    Codec codec(opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    if (!codec)
        return ImageIOResult::failure("out of memory");
    setHandlers(codec.get(), messages);
    auto failure = [&](const char* what) {
        return ImageIOResult::failure(std::string("cannot encode JPEG 2000: ") + what
            + (messages.error[0] ? std::string(" (") + messages.error + ")" : std::string()));
    };
    if (!opj_setup_encoder(codec.get(), &parameters, image.get()))
        return failure("the encoder refused its set-up");
    if (int64_t(planeBytes) >= kThreadedPixels)
        opj_codec_set_threads(codec.get(), workerThreads());

    // The encoder takes the tile as planes: all red, then all green, then all blue.
    std::vector<uint8_t> planes(size_t(3 * planeBytes));
    uint8_t* red = planes.data();
    uint8_t* green = red + planeBytes;
    uint8_t* blue = green + planeBytes;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* src = bmp.Row(int(y));
        const size_t at = size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            blue[at + x] = src[3 * x];
            green[at + x] = src[3 * x + 1];
            red[at + x] = src[3 * x + 2];
        }
    }

    MemoryOutput output;
    Stream stream(opj_stream_create(size_t(1) << 20, OPJ_FALSE));
    if (!stream)
        return ImageIOResult::failure("out of memory");
    opj_stream_set_write_function(stream.get(), writeOutput);
    opj_stream_set_skip_function(stream.get(), skipOutput);
    opj_stream_set_seek_function(stream.get(), seekOutput);
    opj_stream_set_user_data(stream.get(), &output, nullptr);

    if (!opj_start_compress(codec.get(), image.get(), stream.get()))
        return failure("cannot start");
    if (!opj_write_tile(codec.get(), 0, planes.data(), OPJ_UINT32(planes.size()), stream.get()))
        return failure(output.failed ? "out of memory" : "cannot write the tile");
    if (!opj_end_compress(codec.get(), stream.get()))
        return failure(output.failed ? "out of memory" : "cannot finish");
    if (output.failed)
        return ImageIOResult::failure("out of memory");
    sink.write(output.bytes.data(), output.bytes.size());
    return ImageIOResult::success();
}

} // namespace borderlux::imageio
