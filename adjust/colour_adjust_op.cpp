// Color Adjust: the operations of the colour adjustment pages, each a borderlux-cli step with the
// page's values (slider positions, as the page shows them). They act on the current layer (the
// photo unless a frame or stamp layer is current) without the prepare step and without an undo
// snapshot, restricted to the selection's rectangle when there is one, as the window's preview
// dialog writes its result back.
//
// The window's command acAdjustColor opens the preview dialog with all eight pages
// (adjust/ui/colour_adjust_dialog.cpp), which applies the page active at OK itself; it hangs on
// the Contrast description because that page is the one active when the dialog opens.

#include "adjust/colour_adjust.h"
#include "adjust/equalize.h"
#include "adjust/fft_filter.h"
#include "document/img_proc.h"
#include "document/layer_view.h"
#include "document/operation.h"

#include <charconv>
#include <cmath>

using namespace borderlux;

namespace {

// Builds an integer slider parameter: the int bounds and default (0 unless given) are stored as
// doubles, and no widget is attached.
OperationParam slider(const char* name, const char* cli, int min, int max, int def = 0)
{
    return { .name = name,
        .cli = cli,
        .min = double(min),
        .max = double(max),
        .def = double(def),
        .widget = ParamWidget::None };
}

// A frame operation on the current layer's 24-bit raster.
OperationDef layerOperation(const char* step, const char* help, const char* caption,
    std::vector<OperationParam> params, std::function<void(TIEBitmap&, const ParamValues&)> call)
{
    // Every description made here acts on the current layer and lists ie24RGB as its only accepted
    // format, so `call` receives the 24-bit raster together with the parsed values.
    return {
        .cliStep = step,
        .help = help,
        .undoCaption = caption,
        .params = std::move(params),
        .mode = OperationMode::CurrentLayer,
        .accepted = { ie24RGB },
        .call = std::move(call),
    };
}

// --- Equalization's channel triples: "V" for all three channels or "R,G,B" -----------------------

bool parseByte(std::string_view text, int& value)
{
    // from_chars must consume the whole view, so text such as "12x", " 12" or an empty view fails,
    // as does any value outside 0..255.
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= 0 && value <= 255;
}

// Either one value for all three channels ("40" gives (40, 40, 40)) or exactly three separated by
// two commas; "1,2" and "1,2,3,4" fail because the last part would be missing or would still hold
// a comma. On failure `t` may already hold some parsed channels.
bool parseTriple(const std::string& text, ChannelTriple& t)
{
    const size_t a = text.find(',');
    if (a == std::string::npos) {
        int v = 0;
        if (!parseByte(text, v))
            return false;
        t = { v, v, v };
        return true;
    }
    const size_t b = text.find(',', a + 1);
    if (b == std::string::npos)
        return false;
    const std::string_view s(text);
    return parseByte(s.substr(0, a), t.r) && parseByte(s.substr(a + 1, b - a - 1), t.g)
        && parseByte(s.substr(b + 1), t.b);
}

// A free-text parameter whose default text is `def`; its content is checked later by parseTriple.
OperationParam triple(const char* name, const char* cli, const char* def)
{
    return { .name = name,
        .cli = cli,
        .kind = ParamKind::Text,
        .defText = def,
        .widget = ParamWidget::None };
}

// Gamma's channel letters: any of r, g and b, each at most once.
bool parseChannels(const std::string& text, unsigned& channels)
{
    // `channels` is reset first, so on failure it may hold the letters read before the bad one;
    // "rb" gives 1 | 4 = 5, while "rr", "x" and the empty text fail.
    channels = 0;
    for (char c : text) {
        const unsigned bit = c == 'r' ? unsigned(gcRed)
            : c == 'g'            ? unsigned(gcGreen)
            : c == 'b'            ? unsigned(gcBlue)
                                  : 0u;
        if (!bit || (channels & bit))
            return false;
        channels |= bit;
    }
    return channels != 0;
}

unsigned channelsOf(const ParamValues& v, size_t i)
{
    unsigned channels = gcAll;
    if (v.Given(i))
        parseChannels(v.Text(i), channels);
    return channels;
}

// A mask picture's light pixels (grey 128 or more) as the marks of an ie8g mask.
void marksOf(const TIEBitmap& picture, TIEBitmap& mask)
{
    // If Allocate fails the mask is left as it was; the FFT step's fresh mask then stays empty and
    // is passed on as nullptr.
    const int w = picture.Width(), h = picture.Height();
    if (!mask.Allocate(w, h, ie8g))
        return;
    for (int y = 0; y < h; ++y) {
        uint8_t* out = mask.Row(y);
        for (int x = 0; x < w; ++x) {
            const TRGB c = picture.PixelAsRGB(x, y);
            // Threshold on GreyOf: white (255, 255, 255) gives grey 255 and is marked, pure red
            // (255, 0, 0) gives 21 x 255 div 100 = 53 and is not.
            out[x] = GreyOf(c.r, c.g, c.b) >= 128 ? 255 : 0;
        }
    }
}

} // namespace

BORDERLUX_OPERATIONS(colour_adjust_op)
{
    OperationDef contrast = layerOperation("--contrast",
        "Color Adjust, Contrast: contrast C around the channel means, then brightness B "
        "(each -100..100)",
        "Contrast", { slider("contrast", "C", -100, 100), slider("brightness", "B", -100, 100) },
        [](TIEBitmap& bmp, const ParamValues& v) {
            // Here the means are taken from the very raster the step changes, not from a larger
            // picture.
            ContrastBitmap(bmp, v.Int(0), v.Int(1), ChannelMeansOf(bmp));
        });
    contrast.command = "acAdjustColor";

    // A real parameter, 0.1..10 with one decimal, whose default gamma of 1 leaves every channel as
    // it is.
    OperationParam gamma { .name = "gamma",
        .cli = "G",
        .kind = ParamKind::Real,
        .min = 0.1,
        .max = 10,
        .def = 1,
        .decimals = 1,
        .widget = ParamWidget::None };
    OperationParam channels { .name = "channels",
        .cli = "CHANNELS",
        .kind = ParamKind::Text,
        .defText = "rgb",
        .optional = true,
        .widget = ParamWidget::None };
    OperationDef gammaStep = layerOperation("--gamma",
        "Color Adjust, Gamma Correction: gamma G (0.1..10.0, one decimal) on the channels "
        "given as letters (rgb, r, g, b, rg, ...; all three unless given)",
        "GammaCorrect", { gamma, channels }, [](TIEBitmap& bmp, const ParamValues& v) {
            // The page's slider holds gamma x 10.
            const int position = int(std::lround(v.Real(0) * 10));
            // Rounding to the slider position first snaps the value to one decimal, as the page
            // does: 2.34 becomes position 23 and gamma 2.3.
            GammaCorrectBitmap(bmp, position / 10.0, channelsOf(v, 1));
        });
    // Only the optional channel letters need checking; when they are absent the step uses all
    // three channels.
    gammaStep.validate = [](const ParamValues& v, std::string& error) {
        unsigned c = 0;
        if (v.Given(1) && !parseChannels(v.Text(1), c)) {
            error = "channels '" + v.Text(1) + "' are not letters r, g and b (each at most once)";
            return false;
        }
        return true;
    };

    OperationDef equalize = layerOperation("--equalize",
        "Color Adjust, Equalization: values at or below T0 to 0 and above T1 to 255, levels "
        "from E0 to E1, then with --equalize-on histogram equalisation; each a value 0..255 for "
        "all three channels or R,G,B",
        "Equalization",
        { triple("lower threshold", "T0", "0"), triple("upper threshold", "T1", "255"),
            triple("low level", "E0", "0"), triple("high level", "E1", "255"),
            { .name = "equalize",
                .cli = "--equalize-on",
                .kind = ParamKind::Flag,
                .widget = ParamWidget::None } },
        [](TIEBitmap& bmp, const ParamValues& v) {
            // The results of parseTriple are not checked here; equalize.validate rejects any of
            // the four texts that fails to parse.
            EqualizeParams p;
            parseTriple(v.Text(0), p.lowThreshold);
            parseTriple(v.Text(1), p.highThreshold);
            parseTriple(v.Text(2), p.lowLevel);
            parseTriple(v.Text(3), p.highLevel);
            p.equalize = v.Flag(4);
            EqualizeBitmap(bmp, p);
        });
    // Stops at the first text that fails and names that parameter in the error.
    equalize.validate = [](const ParamValues& v, std::string& error) {
        static const char* const names[]
            = { "lower threshold", "upper threshold", "low level", "high level" };
        for (size_t i = 0; i < 4; ++i) {
            ChannelTriple t;
            if (!parseTriple(v.Text(i), t)) {
                error = std::string(names[i]) + " '" + v.Text(i)
                    + "' is not an integer from 0 to 255, nor three of them as R,G,B";
                return false;
            }
        }
        return true;
    };

    // A Document-mode step rather than a layer operation: it first reads the mask picture through
    // the target and then runs the filter through the view's processing with its own list of
    // accepted formats.
    OperationDef fft {
        .cliStep = "--fft",
        .help = "Color Adjust, FFT: transform to frequencies and back, the frequencies that the "
                "light pixels of MASK mark removed (the mask laid over the centred spectrum, "
                "nearest pixel), each channel then stretched to 0..255; a grey photo unless "
                "--fft-color",
        .undoCaption = "FFT",
        .params = { { .name = "colour",
                        .cli = "--fft-color",
                        .kind = ParamKind::Flag,
                        .widget = ParamWidget::None },
            { .name = "mask",
                .cli = "--fft-mask",
                .kind = ParamKind::File,
                .placeholder = "MASK",
                .widget = ParamWidget::None } },
        .mode = OperationMode::Document,
        .document =
            [](OperationTarget& target, const ParamValues& v, std::string& error) {
                TIEBitmap mask;
                if (v.Given(1)) {
                    TIEBitmap picture;
                    // A mask file that cannot be read ends the step with false; the message comes
                    // from ReadPicture.
                    if (!target.ReadPicture(v.Text(1), picture, error))
                        return false;
                    marksOf(picture, mask);
                }
                static constexpr TIEPixelFormat kAccepted[] = { ie24RGB };
                // Without --fft-color the filter is asked for a grey result.
                const bool grey = !v.Flag(0);
                target.View().Proc().Process("FFT", kAccepted, true, [&](TIEBitmap& bmp) {
                    FftFilterBitmap(bmp, grey, mask.IsEmpty() ? nullptr : &mask);
                });
                return true;
            },
    };

    // Contrast, equalize, FFT and gamma are built beforehand because fields are set after
    // construction (command, validate); the list order is contrast, HSV, HSL, RGB, equalize, FFT,
    // gamma, sharpen.
    return {
        std::move(contrast),
        layerOperation("--hsv",
            "Color Adjust, HSV: hue H (-180..180 degrees), saturation S and value V "
            "(-100..100) shifted on a 0..99 scale",
            "HSV",
            { slider("hue", "H", -180, 180), slider("saturation", "S", -100, 100),
                slider("value", "V", -100, 100) },
            [](TIEBitmap& bmp, const ParamValues& v) {
                HsvShiftBitmap(bmp, v.Int(0), v.Int(1), v.Int(2));
            }),
        layerOperation("--hsl",
            "Color Adjust, HSL: hue H (-180..180 degrees), saturation S and luminosity L "
            "(-100..100) shifted",
            "HSL",
            { slider("hue", "H", -180, 180), slider("saturation", "S", -100, 100),
                slider("luminosity", "L", -100, 100) },
            [](TIEBitmap& bmp, const ParamValues& v) {
                HslShiftBitmap(bmp, v.Int(0), v.Int(1), v.Int(2));
            }),
        layerOperation("--rgb",
            "Color Adjust, RGB: add R, G and B (each -255..255) to the red, green and blue",
            "RGB",
            { slider("red", "R", -255, 255), slider("green", "G", -255, 255),
                slider("blue", "B", -255, 255) },
            [](TIEBitmap& bmp, const ParamValues& v) {
                RgbOffsetBitmap(bmp, v.Int(0), v.Int(1), v.Int(2));
            }),
        std::move(equalize),
        std::move(fft),
        std::move(gammaStep),
        layerOperation("--sharpen",
            "Color Adjust, Sharpen: amplitude A (1..50, A / 10 of the difference to the "
            "neighbourhood's mean added) over a window of W pixels (1..64)",
            "Sharpen", { slider("amplitude", "A", 1, 50, 1), slider("window size", "W", 1, 64, 4) },
            [](TIEBitmap& bmp, const ParamValues& v) { SharpenBitmap(bmp, v.Int(0), v.Int(1)); }),
    };
}
