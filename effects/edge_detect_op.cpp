// The Edge Detect command: no parameters, no dialog. It always takes the whole photo, which
// becomes a 1-bit picture; the next prepare step turns it back into 24-bit.

#include "document/operation.h"
#include "effects/edge_detect.h"

using namespace borderlux;

BORDERLUX_OPERATIONS(edge_detect_op)
{
    return { {
        .command = "acEdgeDelect",
        .cliStep = "--edge",
        .help = "Edge Detect: black edge lines on white over the whole photo (a 1-bit picture)",
        .undoCaption = "EdgeDetect",
        .mode = OperationMode::ProcessingFrame,
        .accepted = { ie24RGB },
        .honourSelection = false,
        .call = [](TIEBitmap& bmp, const ParamValues&) { EdgeDetectBitmap(bmp); },
    } };
}
