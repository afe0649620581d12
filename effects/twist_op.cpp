// "Twist": the photo swirled about its centre; the slider position p gives the amount
// 201 - 2p, and the preview shows the busy cursor while it computes.

#include "document/operation.h"
#include "effects/twist.h"

#include <new>

using namespace borderlux;

BORDERLUX_OPERATIONS(twist_op)
{
    return { {
        .command = "acTwist",
        .cliStep = "--twist",
        .help = "swirl the photo about its centre, P from 0 (weakest) to 100 (strongest) as the "
                "Twist slider",
        .undoCaption = "Twist",
        .params
        = { { .name = "twist", .cli = "P", .min = 0, .max = 100, .def = 20, .label = "Twist:" } },
        .mode = OperationMode::WorkingBitmap,
        .call =
            [](TIEBitmap& bmp, const ParamValues& v) {
                // Every pixel reads anywhere in the photo, so the result goes to a raster of
                // its own, made with the photo's storage settings and moved in at the end: a
                // shortage of memory leaves the photo as it was.
                TIEBitmap result;
                result.SetPreferFileStorage(bmp.PreferFileStorage());
                result.SetLargeRasterThreshold(bmp.LargeRasterThreshold());
                result.SetPlatformBitmapStorage(bmp.PlatformBitmapStorage());
                if (!TwistBitmap(bmp, result, 201 - 2 * v.Int(0)))
                    throw std::bad_alloc();
                bmp = std::move(result);
            },
        .dialog = { .className = "TfrmTwist",
            .caption = "Twist",
            .width = 337,
            .height = 340,
            .previewCaption = "旋纽效果：",
            .busyPreview = true },
    } };
}
