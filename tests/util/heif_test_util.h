#pragma once

// HEIC and AVIF fixtures made at test time: with libheif's command-line tools (heif-enc,
// heif-convert) where they have an option for it, else with libheif's encoding API (an
// orientation transform, a colour profile, EXIF and XMP blocks as a phone writes them).

#include "document/ie_bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <libheif/heif.h>
#include <string>
#include <vector>

namespace borderlux::test {

/// True when the command-line tool is on the PATH (scripts/setup installs libheif-examples).
inline bool HaveTool(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

/// Runs a shell command with its output discarded; its exit status.
inline int RunQuiet(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

struct HeifFixture {
    heif_compression_format format = heif_compression_HEVC;
    heif_orientation orientation = heif_orientation_normal;
    int quality = 90;
    std::vector<uint8_t> icc; ///< written as a "prof" colour profile when not empty
    std::vector<uint8_t> exif; ///< TIFF-structured EXIF, when not empty
    std::string xmp;
};

/// Encodes src (8-bit, its alpha plane when it has one) into path; the reason on failure.
inline std::string EncodeHeif(const TIEBitmap& src, const std::string& path, const HeifFixture& f)
{
    const int w = src.Width(), h = src.Height();
    const TIEBitmap* plane = src.ExistingAlphaPlane();
    const bool alpha = plane && !plane->IsEmpty();
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_image_handle* handle = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    std::string error;
    auto check = [&error](heif_error e) {
        if (e.code != heif_error_Ok && error.empty())
            error = e.message;
        return error.empty();
    };
    if (check(heif_context_get_encoder_for_format(ctx, f.format, &encoder))
        && check(heif_encoder_set_lossy_quality(encoder, f.quality))
        && check(heif_image_create(w, h, heif_colorspace_RGB,
            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image))
        && check(heif_image_add_plane(image, heif_channel_interleaved, w, h, 8))) {
        int stride = 0;
        uint8_t* rows = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        const int n = alpha ? 4 : 3;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const TRGB p = src.ReadRGB(x, y);
                uint8_t* q = rows + size_t(y) * size_t(stride) + size_t(x) * size_t(n);
                q[0] = p.r;
                q[1] = p.g;
                q[2] = p.b;
                if (alpha)
                    q[3] = plane->Row(y)[x];
            }
        if (!f.icc.empty())
            check(heif_image_set_raw_color_profile(image, "prof", f.icc.data(), f.icc.size()));
        options->image_orientation = f.orientation;
        if (check(heif_context_encode_image(ctx, image, encoder, options, &handle))) {
            if (!f.exif.empty())
                check(
                    heif_context_add_exif_metadata(ctx, handle, f.exif.data(), int(f.exif.size())));
            if (!f.xmp.empty())
                check(heif_context_add_XMP_metadata(ctx, handle, f.xmp.data(), int(f.xmp.size())));
            check(heif_context_write_to_file(ctx, path.c_str()));
        }
    }
    if (handle)
        heif_image_handle_release(handle);
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_encoding_options_free(options);
    heif_context_free(ctx);
    return error;
}

} // namespace borderlux::test
