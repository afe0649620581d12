// The Color Adjust command's dialog step: the preview dialog (platform/ui/previews.h) over the
// main view's processor with the pages "Contrast", "HSV", "HSL", "RGB", "Equalization",
// "FFT", "Gamma Correction" and "Sharpen", in this order, "Contrast" active when it opens. It
// acts on the current layer (or the selection's rectangle) without the prepare step and
// without an undo snapshot, and writes the active page's result back itself on OK; nothing
// happens for a picture smaller than 2 x 2.

#include "adjust/ui/colour_pages.h"
#include "adjust/ui/equalization_page.h"
#include "adjust/ui/fft_page.h"
#include "adjust/ui/operation_dialog.h"

namespace borderlux {

namespace {

class ColourAdjustCommand : public OperationDialog {
public:
    explicit ColourAdjustCommand(const OperationHost& host)
        : m_host(host)
    {
    }

    bool Run(ParamValues&) override
    {
        TContrastPage contrast;
        THsvPage hsv;
        THslPage hsl;
        TRgbPage rgb;
        TEqualizationPage equalization;
        TFftPage fft;
        TGammaPage gamma;
        TSharpenPage sharpen;
        TPreviewsPage* pages[]
            = { &contrast, &hsv, &hsl, &rgb, &equalization, &fft, &gamma, &sharpen };
        DoPreviews(m_host.document->View().Proc(), pages, m_host.parent);
        return false;
    }

private:
    OperationHost m_host;
};

} // namespace

} // namespace borderlux

using namespace borderlux;

BORDERLUX_OPERATION_DIALOGS(colour_adjust_dialog)
{
    return { { "acAdjustColor",
        [](const OperationHost& host, const OperationDef&) -> std::unique_ptr<OperationDialog> {
            return std::make_unique<ColourAdjustCommand>(host);
        } } };
}
