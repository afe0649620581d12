// One libFuzzer target per reader: the build picks the format with BL_FUZZ_FORMAT_<NAME>.
// The pixel limit is lower than the program's so that a declared size within it still fits
// the fuzzer's memory limit.
//
// BL_FUZZ_FORMAT_QT is the path through Qt's image plugins (TIFF, GIF, Targa, ICO/CUR, WBMP and
// whatever else is installed, found by content when the announced format does not fit): the
// first byte of the input picks the format the file is announced as, the rest is the file.
//
// libFuzzer sees the edges of instrumented code only, and libpng, libjpeg and Qt's plugins are
// the system's uninstrumented builds. Each distinct outcome (the reason text of the result with
// its numbers left out, and the shape of the picture) therefore counts as a feature of its own,
// as do the messages Qt's plugins print, so an input that reaches a new error or warning inside
// a library is kept in the corpus.

#include "platform/image_io/image_io.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#if defined(BL_FUZZ_FORMAT_QT)
#include <QGuiApplication>
#include <QString>
#endif

using namespace borderlux;

namespace {

#if defined(BL_FUZZ_FORMAT_JPEG)
constexpr ImageFormat kFormat = ImageFormat::Jpeg;
#elif defined(BL_FUZZ_FORMAT_PNG)
constexpr ImageFormat kFormat = ImageFormat::Png;
#elif defined(BL_FUZZ_FORMAT_BMP)
constexpr ImageFormat kFormat = ImageFormat::Bmp;
#elif defined(BL_FUZZ_FORMAT_PNM)
constexpr ImageFormat kFormat = ImageFormat::Pnm;
#elif defined(BL_FUZZ_FORMAT_PCX)
constexpr ImageFormat kFormat = ImageFormat::Pcx;
#elif defined(BL_FUZZ_FORMAT_HEIF)
constexpr ImageFormat kFormat = ImageFormat::Heif;
#elif defined(BL_FUZZ_FORMAT_QT)
// Indexed by the first input byte (modulo the count); make_seeds.cpp writes the same bytes.
// Unknown announces no format at all, so Qt picks the plugin by the file's content.
constexpr ImageFormat kQtFormats[]
    = { ImageFormat::Tiff, ImageFormat::Gif, ImageFormat::Tga, ImageFormat::Ico, ImageFormat::Wbmp,
          ImageFormat::Jpeg2000, ImageFormat::Psd, ImageFormat::Unknown };
#else
#error "define BL_FUZZ_FORMAT_<NAME>"
#endif

__attribute__((used, section("__libfuzzer_extra_counters"))) uint8_t g_outcomes[8192];

// FNV-1a over the words of a message that name a kind of fault, not a value: words with a
// digit or an odd character (sizes, offsets, escaped bytes) and four-letter words (chunk names
// such as "IDAT" or "zTXt", which a mutation changes at will) are left out, so that a message
// does not make a new outcome of every value it quotes.
uint32_t textHash(std::string_view text, uint32_t h = 2166136261u)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const size_t begin = i;
        bool plain = true;
        for (; i < text.size() && text[i] != ' '; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (!std::isalpha(c) && !std::strchr(".,:;()'_-", c))
                plain = false;
        }
        std::string_view word = text.substr(begin, i - begin);
        while (!word.empty() && std::strchr(".,:;", word.back()))
            word.remove_suffix(1);
        if (!plain || word.size() == 4)
            continue;
        for (const char c : word)
            h = (h ^ uint8_t(c)) * 16777619u;
        h = (h ^ uint8_t(' ')) * 16777619u;
    }
    return h;
}

void countOutcome(uint32_t hash)
{
    uint8_t& counter = g_outcomes[hash % sizeof g_outcomes];
    if (counter < 255)
        ++counter;
}

int log2Bucket(int v)
{
    int b = 0;
    while (v > 1 && b < 15) {
        v >>= 1;
        ++b;
    }
    return b;
}

#if defined(BL_FUZZ_FORMAT_QT)
void qtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    countOutcome(textHash(message.toStdString(), 0x51u + uint32_t(type)));
}
#endif

} // namespace

#if defined(BL_FUZZ_FORMAT_QT)
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(qtMessage); // also keeps the plugins' chatter off the fuzzer's log
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#if defined(BL_FUZZ_FORMAT_QT)
    if (size < 1)
        return 0;
    const ImageFormat kFormat = kQtFormats[data[0] % (sizeof kQtFormats / sizeof kQtFormats[0])];
    ++data;
    --size;
#endif
    ReadOptions options;
    options.maxPixels = int64_t(1) << 20;
    // Odd sizes try the reduced decoding of thumbnails (scaled JPEG, embedded HEIF thumbnails)
    // and the as-stored orientation; even sizes read the photo with its metadata, as opening
    // a photo does.
    TIEBitmap bmp;
    PhotoMetadata metadata;
    ImageIOResult result;
    if (size % 2) {
        options.minWidth = 40;
        options.minHeight = 30;
        options.applyExifOrientation = false;
        result = ReadImageFromMemory(data, size, kFormat, bmp, options);
    } else {
        result = ReadImageFromMemory(data, size, kFormat, bmp, metadata, options);
        if (!metadata.IsEmpty())
            (void)metadata.ForSharing().Value("Exif.Image.Model");
    }
    uint32_t shape = result ? 1u : 0u;
    if (result && !bmp.IsEmpty()) {
        shape |= uint32_t(log2Bucket(bmp.Width())) << 1 | uint32_t(log2Bucket(bmp.Height())) << 5
            | uint32_t(bmp.HasAlphaPlane()) << 9;
        // Touch the first and last row so that a wrong size shows up as an overflow.
        volatile uint8_t sink = bmp.Row(0)[0];
        sink = bmp.Row(bmp.Height() - 1)[bmp.Width() * 3 - 1];
        (void)sink;
    }
    countOutcome(textHash(result.reason, 2166136261u ^ shape));
    return 0;
}
