#pragma once

// Turns the frames a scanner sends into one 24-bit picture. A scan arrives as one frame
// (grey, or red-green-blue interleaved) or as three frames of one colour band each, in any
// order; samples are 1, 8 or 16 bits deep, 16-bit samples in the machine's byte order, 1-bit
// samples eight to a byte with the leftmost pixel in the most significant bit. A 1-bit grey
// sample of 1 is black, every other sample counts upwards from black. The number of lines may
// be unknown until the data ends (hand-held scanners). The data of a frame can arrive in
// pieces of any size.

#include "document/ie_bitmap.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace borderlux {

struct ScanFrameFormat {
    enum class Band { Gray, RGB, Red, Green, Blue };
    Band band = Band::Gray;
    int depth = 8; ///< bits per sample: 1, 8 or 16
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1; ///< -1: unknown until the frame ends
};

class ScanAssembler {
public:
    /// The largest picture accepted, in pixels.
    explicit ScanAssembler(int64_t maxPixels);

    /// Starts a frame. Fails (with a reason) for a format it cannot take: an unknown depth,
    /// lines too short for their pixels, a picture above the limit, or a band frame whose
    /// size differs from the first frame's.
    bool BeginFrame(const ScanFrameFormat& format, std::string& error);
    /// Takes the next bytes of the current frame. Fails when a frame of unknown length grows
    /// beyond the limit; bytes beyond a known length are ignored.
    bool Feed(const uint8_t* data, size_t size, std::string& error);
    /// Ends the current frame; a last partial line is dropped.
    void EndFrame();

    /// Bytes of the current frame received so far, and expected (0 when unknown).
    int64_t FrameBytesReceived() const { return m_received; }
    int64_t FrameBytesExpected() const;

    /// The picture: ie24RGB, no alpha plane. Bands that never arrived stay black. Empty when
    /// no complete line arrived. The assembler is empty afterwards.
    TIEBitmap TakePicture();

private:
    void convertLine(const uint8_t* line);
    bool ensureRows(int rows);
    uint8_t* rowAt(int y);

    int64_t m_maxPixels;
    ScanFrameFormat m_format;
    bool m_inFrame = false;
    int m_width = 0; ///< set by the first frame
    int m_rows = 0; ///< complete rows of the picture so far (the longest frame)
    int m_row = 0; ///< next row of the current frame
    int64_t m_received = 0;
    /// The rows: straight in the picture when the first frame said how long it is, else in
    /// m_pixels (m_width x 3 bytes per row, blue, green, red), growing as lines arrive.
    bool m_direct = false;
    TIEBitmap m_picture;
    std::vector<uint8_t> m_pixels;
    std::vector<uint8_t> m_line; ///< a partial line carried to the next Feed
};

} // namespace borderlux
