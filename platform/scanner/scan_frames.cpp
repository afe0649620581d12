/*
 * Collects the bytes of one frame, or of three band frames, into a 24-bit picture stored blue,
 * green, red. Per frame a caller runs BeginFrame, any number of Feed calls and EndFrame;
 * TakePicture hands over the result and resets the assembler. BeginFrame checks the format and
 * picks the storage: rows go straight into m_picture when the first frame states its line count,
 * else into the growing m_pixels. Feed cuts bytes into lines, carrying a partial line in m_line,
 * and convertLine writes each line as one row; band frames each fill one channel of the same rows.
 */
#include "platform/scanner/scan_frames.h"

#include "platform/image_io/codecs.h"

#include <algorithm>
#include <cstring>

namespace borderlux {

namespace {

int channelsOf(ScanFrameFormat::Band band)
{
    return band == ScanFrameFormat::Band::RGB ? 3 : 1;
}

int64_t bytesNeeded(const ScanFrameFormat& f)
{
    // 10 pixels of 1-bit grey need (10 + 7) / 8 = 2 bytes. 100 RGB pixels at 16 bits need 300
    // samples x 2 = 600 bytes. BeginFrame rejects a bytesPerLine below this.
    const int64_t samples = int64_t(f.pixelsPerLine) * channelsOf(f.band);
    return f.depth == 1 ? (samples + 7) / 8 : samples * (f.depth / 8);
}

// Sample i of a line, scaled to 0..255. A 1-bit sample of 1 is ink (black) in a grey frame and
// full intensity in a colour band, as scanners send them.
template <int Depth> inline uint8_t sample(const uint8_t* line, int64_t i, bool inkIsOne)
{
    if constexpr (Depth == 8) {
        (void)inkIsOne;
        return line[i];
    } else if constexpr (Depth == 16) {
        (void)inkIsOne;
        // The sample is copied rather than cast, because a line may lie at any alignment. Only the
        // high byte is kept, so 0x1234 gives 0x12.
        uint16_t v;
        std::memcpy(&v, line + 2 * i, 2);
        return uint8_t(v >> 8);
    } else {
        // Pixel i lies in byte i / 8, with the leftmost pixel in the top bit: i = 9 reads byte 1,
        // mask 0x40. With inkIsOne a set bit gives 0 and a clear bit 255; without it the reverse.
        const bool bit = (line[i >> 3] >> (7 - (i & 7))) & 1;
        return (bit != inkIsOne) ? 255 : 0;
    }
}

// The common case, 8-bit red-green-blue lines, as a plain loop the compiler can vectorise.
void swapRedBlue(const uint8_t* __restrict s, uint8_t* __restrict d, int n)
{
    for (int x = 0; x < n; ++x, s += 3, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
    }
}

template <int Depth>
void convert(const uint8_t* line, uint8_t* row, int width, ScanFrameFormat::Band band)
{
    using Band = ScanFrameFormat::Band;
    switch (band) {
    case Band::Gray:
        for (int x = 0; x < width; ++x) {
            const uint8_t v = sample<Depth>(line, x, true);
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
        }
        break;
    case Band::RGB:
        for (int x = 0; x < width; ++x) {
            // The source is red, green, blue, and the row takes the samples in reverse to match
            // its blue-green-red order.
            row[3 * x + 2] = sample<Depth>(line, 3 * int64_t(x), false);
            row[3 * x + 1] = sample<Depth>(line, 3 * int64_t(x) + 1, false);
            row[3 * x] = sample<Depth>(line, 3 * int64_t(x) + 2, false);
        }
        break;
    case Band::Red:
    case Band::Green:
    case Band::Blue: {
        // Pixels are stored blue, green, red.
        const int c = band == Band::Red ? 2 : band == Band::Green ? 1 : 0;
        // Only this band's channel is written. The other two keep what earlier frames or the zero
        // fill left there.
        for (int x = 0; x < width; ++x)
            row[3 * x + c] = sample<Depth>(line, x, false);
        break;
    }
    }
}

} // namespace

ScanAssembler::ScanAssembler(int64_t maxPixels)
    : m_maxPixels(maxPixels)
{
}

int64_t ScanAssembler::FrameBytesExpected() const
{
    // A frame of unknown (-1) or zero length reports 0, which makes the caller's progress
    // negative.
    return m_format.lines > 0 ? int64_t(m_format.bytesPerLine) * m_format.lines : 0;
}

bool ScanAssembler::BeginFrame(const ScanFrameFormat& f, std::string& error)
{
    using Band = ScanFrameFormat::Band;
    // Cleared first, so after a failed BeginFrame any Feed ignores its data.
    m_inFrame = false;
    if (f.depth != 1 && f.depth != 8 && f.depth != 16) {
        error
            = "the scanner sends " + std::to_string(f.depth) + "-bit samples, which cannot be read";
        return false;
    }
    if (f.pixelsPerLine < 1 || f.bytesPerLine < bytesNeeded(f) || f.lines < -1) {
        error = "the scanner sent an impossible picture size";
        return false;
    }
    // Only a known length can be checked here; Feed checks unknown lengths line by line. With a
    // limit of 100 million, 10000 x 12000 = 120 million pixels is refused.
    if (f.lines > 0 && int64_t(f.pixelsPerLine) * f.lines > m_maxPixels) {
        error = "the scanned picture is too large (" + std::to_string(f.pixelsPerLine) + " x "
            + std::to_string(f.lines) + " pixels)";
        return false;
    }
    const bool band = f.band == Band::Red || f.band == Band::Green || f.band == Band::Blue;
    // m_width is non-zero once any frame has begun since the last TakePicture.
    if (m_width != 0) {
        // Only the single-band frames of a three-pass scan come after a first frame.
        const bool firstWasBand = m_format.band != Band::Gray && m_format.band != Band::RGB;
        // In-place storage needs the band to have the picture's line count. With growing storage a
        // different count passes, and TakePicture keeps the longest frame.
        if (!band || !firstWasBand || f.pixelsPerLine != m_width
            || (m_direct && f.lines != m_picture.Height())) {
            error = "the scanner sent frames that do not fit together";
            return false;
        }
    } else {
        m_width = f.pixelsPerLine;
        // A picture of known length is written in place; only a band frame leaves the other
        // bands to later frames, which start out black.
        if (f.lines > 0) {
            if (!m_picture.Allocate(m_width, f.lines, ie24RGB)) {
                error = "not enough memory for the scanned picture";
                return false;
            }
            imageio::AdviseHugePages(m_picture.Bits(), size_t(m_picture.ByteSize()));
            // A band frame writes one channel only, so the picture starts black. A full frame
            // overwrites every byte, so no fill is needed.
            if (band)
                m_picture.Fill(0);
            m_direct = true;
        }
    }
    m_format = f;
    m_row = 0;
    m_received = 0;
    m_line.clear();
    // In place, this only checks the count against the picture. With growing storage of known
    // length, it sizes m_pixels for every line at once.
    if (f.lines > 0 && !ensureRows(f.lines)) {
        error = "not enough memory for the scanned picture";
        return false;
    }
    m_inFrame = true;
    return true;
}

uint8_t* ScanAssembler::rowAt(int y)
{
    // Row y of the growing storage starts y x width x 3 bytes in.
    return m_direct ? m_picture.Row(y) : m_pixels.data() + size_t(y) * size_t(m_width) * 3;
}

bool ScanAssembler::ensureRows(int rows)
{
    // The in-place picture cannot grow, so asking for more rows than it has fails.
    if (m_direct)
        return rows <= m_picture.Height();
    const size_t bytes = size_t(rows) * size_t(m_width) * 3;
    if (bytes > m_pixels.size()) {
        try {
            // Grows geometrically when the length is unknown, so a long hand-held scan does
            // not copy its rows over and over.
            if (bytes > m_pixels.capacity())
                m_pixels.reserve(std::max(bytes, m_pixels.capacity() * 3 / 2));
            // Capacity grows by half each time: a capacity of 3000 bytes with a need of 3300
            // reserves 4500. New bytes are zero, which is black for bands that arrive later. A
            // failed allocation returns false instead of throwing.
            m_pixels.resize(bytes, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return true;
}

void ScanAssembler::convertLine(const uint8_t* line)
{
    uint8_t* row = rowAt(m_row);
    // 8-bit RGB goes through the plain swap loop. Every other depth and band goes through the
    // templated sample path.
    if (m_format.depth == 8 && m_format.band == ScanFrameFormat::Band::RGB) {
        swapRedBlue(line, row, m_width);
        ++m_row;
        return;
    }
    switch (m_format.depth) {
    case 1:
        convert<1>(line, row, m_width, m_format.band);
        break;
    case 8:
        convert<8>(line, row, m_width, m_format.band);
        break;
    default:
        convert<16>(line, row, m_width, m_format.band);
        break;
    }
    ++m_row;
}

bool ScanAssembler::Feed(const uint8_t* data, size_t size, std::string& error)
{
    if (!m_inFrame)
        return true;
    // Counted before any bytes are dropped, so bytes past a known length still add to the
    // progress.
    m_received += int64_t(size);
    const size_t lineBytes = size_t(m_format.bytesPerLine);
    while (size > 0) {
        if (m_format.lines >= 0 && m_row >= m_format.lines)
            return true;
        // With width 1000 and a limit of 1000000, rows 0 to 999 pass. The next row would make 1001
        // x 1000 pixels and fails with "more than 1000 lines".
        if (m_format.lines < 0 && (int64_t(m_row) + 1) * m_width > m_maxPixels) {
            error = "the scanned picture is too large (more than " + std::to_string(m_row)
                + " lines)";
            return false;
        }
        // A whole line with nothing carried over is converted straight from the caller's bytes,
        // without a copy into m_line.
        if (m_line.empty() && size >= lineBytes) {
            if (!ensureRows(m_row + 1)) {
                error = "not enough memory for the scanned picture";
                return false;
            }
            convertLine(data);
            data += lineBytes;
            size -= lineBytes;
            continue;
        }
        // Otherwise bytes fill m_line up to exactly one line; whatever is left stays in size for
        // the next round.
        const size_t take = std::min(size, lineBytes - m_line.size());
        m_line.insert(m_line.end(), data, data + take);
        data += take;
        size -= take;
        if (m_line.size() == lineBytes) {
            if (!ensureRows(m_row + 1)) {
                error = "not enough memory for the scanned picture";
                return false;
            }
            convertLine(m_line.data());
            m_line.clear();
        }
    }
    return true;
}

void ScanAssembler::EndFrame()
{
    if (!m_inFrame)
        return;
    // m_rows keeps the longest frame, so a band frame that ends early does not shorten the
    // picture.
    m_rows = std::max(m_rows, m_row);
    m_line.clear();
    m_inFrame = false;
}

TIEBitmap ScanAssembler::TakePicture()
{
    EndFrame();
    TIEBitmap picture;
    // The picture is moved out only when it was written in place and every row arrived. A
    // known-length scan that stopped at 800 of 1000 rows is copied out with 800 rows.
    if (m_direct && m_rows == m_picture.Height()) {
        picture = std::move(m_picture);
    } else if (m_width > 0 && m_rows > 0 && picture.Allocate(m_width, m_rows, ie24RGB)) {
        // A scan that ended early, or one of unknown length: its rows are copied out.
        const size_t rowBytes = size_t(m_width) * 3;
        for (int y = 0; y < m_rows; ++y)
            std::memcpy(picture.Row(y), rowAt(y), rowBytes);
    }
    // With every field reset and m_width zero again, the next BeginFrame starts a new picture.
    m_picture.Clear();
    m_direct = false;
    m_pixels = {};
    m_width = 0;
    m_rows = 0;
    m_row = 0;
    return picture;
}

} // namespace borderlux
