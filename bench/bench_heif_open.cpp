// Opening a HEIC photo through our reader against libheif's own decode of the same file into
// memory (read the file, decode the primary image to interleaved 8-bit RGB, as libheif's
// command-line decoder does before it writes anything), and against reading a JPEG of the same
// size; then the cost of writing the photo's metadata into a saved JPEG.
// Run: bench_heif_open PHOTO.heic PHOTO.jpg [ROUNDS]   (bench/heif_bench.sh makes the files)
// The measurements take turns within each round, so a slower moment of the machine falls on all
// of them alike; the table shows medians.

#include "platform/image_io/codecs.h"
#include "platform/image_io/image_io.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <libheif/heif.h>
#include <string>
#include <vector>

using namespace borderlux;

namespace {

double nowMs()
{
    return std::chrono::duration<double, std::milli>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// libheif alone: what any program using it pays to have the picture's pixels in memory.
bool libheifDecode(const std::string& path)
{
    heif_context* ctx = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    bool ok = heif_context_read_from_file(ctx, path.c_str(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok
        && heif_decode_image(
               handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
                .code
            == heif_error_Ok;
    if (image)
        heif_image_release(image);
    if (handle)
        heif_image_handle_release(handle);
    heif_context_free(ctx);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_heif_open PHOTO.heic PHOTO.jpg [ROUNDS]\n");
        return 2;
    }
    const std::string heic = argv[1], jpeg = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    const std::string folder
        = (std::filesystem::temp_directory_path() / "borderlux-bench-heif").string();
    std::filesystem::create_directories(folder);

    TIEBitmap photo;
    PhotoMetadata metadata;
    if (!ReadImage(jpeg, photo, metadata) || !libheifDecode(heic)) {
        std::fprintf(stderr, "bench_heif_open: cannot read the photos\n");
        return 1;
    }
    int written = 0;
    // Each save goes to a new file, as "Save as..." usually does (replacing a file adds a
    // flush to disk that would drown what is measured here).
    auto save = [&](const PhotoMetadata& m) {
        const std::string path = folder + "/out" + std::to_string(written++) + ".jpg";
        const bool ok = bool(WriteImage(path, photo, WriteOptions(), m));
        std::filesystem::remove(path);
        return ok;
    };

    struct Measure {
        const char* name;
        std::function<bool()> run;
        std::vector<double> times;
    };
    std::vector<Measure> measures = {
        { "libheif decode (file to RGB in memory)", [&] { return libheifDecode(heic); }, {} },
        { "ReadImage HEIC",
            [&] {
                TIEBitmap bmp;
                return bool(ReadImage(heic, bmp));
            },
            {} },
        { "ReadImage HEIC with metadata",
            [&] {
                TIEBitmap bmp;
                PhotoMetadata m;
                return bool(ReadImage(heic, bmp, m));
            },
            {} },
        { "ReadImage JPEG, same size",
            [&] {
                TIEBitmap bmp;
                return bool(ReadImage(jpeg, bmp));
            },
            {} },
        { "WriteImage JPEG q80", [&] { return save(PhotoMetadata()); }, {} },
        { "WriteImage JPEG q80 with metadata", [&] { return save(metadata); }, {} },
    };
    for (int r = 0; r <= rounds; ++r)
        for (size_t k = 0; k < measures.size(); ++k) {
            // The two saves swap places every round, so that what one leaves behind (pages
            // still being written back) weighs on both alike.
            Measure& m = measures[k < 4 || r % 2 == 0 ? k : 9 - k];
            const double start = nowMs();
            if (!m.run()) {
                std::fprintf(stderr, "bench_heif_open: %s failed\n", m.name);
                return 1;
            }
            if (r > 0) // round 0 warms the caches
                m.times.push_back(nowMs() - start);
        }
    std::filesystem::remove_all(folder);

    std::printf("photo %d x %d; HEIC %.1f MB, JPEG %.1f MB; medians of %d rounds\n", photo.Width(),
        photo.Height(), double(std::filesystem::file_size(heic)) / 1e6,
        double(std::filesystem::file_size(jpeg)) / 1e6, rounds);
    for (const Measure& m : measures)
        std::printf("  %-40s %8.1f ms\n", m.name, median(m.times));
    const double peer = median(measures[0].times);
    std::printf("ReadImage HEIC / libheif decode:                %.3fx (target at most 1.2x)\n",
        median(measures[1].times) / peer);
    std::printf("ReadImage HEIC with metadata / libheif decode:  %.3fx\n",
        median(measures[2].times) / peer);
    std::printf("ReadImage HEIC / ReadImage JPEG:                %.2fx\n",
        median(measures[1].times) / median(measures[3].times));
    // The metadata's own cost per save, paired round by round; on a busy machine the noise of
    // a whole save is larger than that cost, so the work the writer adds for it (exiv2 making
    // the segments that are spliced into the JPEG stream) is also timed alone.
    std::vector<double> extra;
    for (size_t i = 0; i < measures[4].times.size(); ++i)
        extra.push_back(measures[5].times[i] - measures[4].times[i]);
    std::string segmentWarning;
    const size_t segmentBytes = imageio::MetadataSegments(
        ImageFormat::Jpeg, metadata, photo.Width(), photo.Height(), segmentWarning)
                                    .size();
    std::vector<double> segments;
    for (int i = 0; i < 50; ++i) {
        std::string warning;
        const double start = nowMs();
        imageio::MetadataSegments(
            ImageFormat::Jpeg, metadata, photo.Width(), photo.Height(), warning);
        segments.push_back(nowMs() - start);
    }
    std::printf("metadata copy on save: %+.2f ms (median of per-round differences of a whole "
                "save); the metadata work alone %.3f ms for %zu bytes of segments (median of "
                "50)%s; target under 5 ms\n",
        median(extra), median(segments), segmentBytes,
        segmentWarning.empty() ? "" : (" WARNING: " + segmentWarning).c_str());
    return 0;
}
