// Photoshop documents, written flat: one 8-bit RGB image without layers, its three channels
// one after the other, each row PackBits-coded. Programs that read Photoshop files take this
// merged image as the picture.

#include "platform/image_io/codecs.h"

#include <vector>

namespace borderlux::imageio {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

// PackBits: a header byte n of 0..127 copies the next n + 1 bytes, one of -1..-127 repeats
// the next byte 1 - n times.
void packBits(const uint8_t* src, size_t n, std::vector<uint8_t>& out)
{
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && src[i + run] == src[i])
            ++run;
        if (run >= 2) {
            out.push_back(uint8_t(1 - int(run)));
            out.push_back(src[i]);
            i += run;
            continue;
        }
        // A literal stretch ends where a run of two or more begins.
        size_t literal = 1;
        while (i + literal < n && literal < 128
            && !(i + literal + 1 < n && src[i + literal] == src[i + literal + 1]))
            ++literal;
        out.push_back(uint8_t(literal - 1));
        out.insert(out.end(), src + i, src + i + literal);
        i += literal;
    }
}

} // namespace

ImageIOResult WritePsd(ByteSink& sink, const TIEBitmap& bmp)
{
    const int w = bmp.Width(), h = bmp.Height();
    if (w > 30000 || h > 30000)
        return ImageIOResult::failure("Photoshop documents hold at most 30000 x 30000 pixels");

    std::vector<uint8_t> header;
    header.insert(header.end(), { '8', 'B', 'P', 'S' });
    put16(header, 1); // version
    header.insert(header.end(), 6, 0); // reserved
    put16(header, 3); // channels
    put32(header, uint32_t(h));
    put32(header, uint32_t(w));
    put16(header, 8); // bits per channel
    put16(header, 3); // RGB
    put32(header, 0); // no colour mode data
    put32(header, 0); // no image resources
    put32(header, 0); // no layers
    put16(header, 1); // image data PackBits-coded
    sink.write(header.data(), header.size());

    // The coded rows of all channels, red, green, blue, follow a table of their lengths.
    std::vector<uint8_t> counts;
    counts.reserve(size_t(3) * size_t(h) * 2);
    std::vector<uint8_t> coded;
    std::vector<uint8_t> plane(static_cast<size_t>(w));
    for (int c = 2; c >= 0; --c) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = bmp.Row(y);
            for (int x = 0; x < w; ++x)
                plane[size_t(x)] = src[3 * x + c];
            const size_t before = coded.size();
            packBits(plane.data(), plane.size(), coded);
            put16(counts, uint32_t(coded.size() - before));
        }
    }
    sink.write(counts.data(), counts.size());
    sink.write(coded.data(), coded.size());
    return ImageIOResult::success();
}

} // namespace borderlux::imageio
