// libFuzzer target of the JPEG 2000 reader (JP2 files and bare codestreams through OpenJPEG).
// The pixel limit is lower than the program's so that a declared size within it still fits the
// fuzzer's memory limit. Odd sizes also ask for a thumbnail, which decodes at a reduced
// resolution level.

#include "platform/image_io/image_io.h"

#include <cstddef>
#include <cstdint>

using namespace borderlux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadOptions options;
    options.maxPixels = int64_t(1) << 20;
    if (size % 2) {
        options.minWidth = 40;
        options.minHeight = 30;
    }
    TIEBitmap bmp;
    const ImageIOResult result
        = ReadImageFromMemory(data, size, ImageFormat::Jpeg2000, bmp, options);
    if (result && !bmp.IsEmpty()) {
        // Touch the first and last row, and the alpha plane's, so that a wrong size shows up as
        // an overflow.
        volatile uint8_t sink = bmp.Row(0)[0];
        sink = bmp.Row(bmp.Height() - 1)[bmp.Width() * 3 - 1];
        if (const TIEBitmap* alpha = bmp.ExistingAlphaPlane())
            sink = alpha->Row(alpha->Height() - 1)[alpha->Width() - 1];
        (void)sink;
    }
    return 0;
}
