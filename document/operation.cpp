/*
 * Turns an operation's description into behaviour: parameter lookup, default values, parsing and
 * range-checking command-line text into ParamValues, the --help synopsis, and the run on a
 * document or a preview view. ParseStepArguments starts from DefaultValues, fills each value
 * through ParseParamValue, then asks the description's validate. RunOperation adds the
 * prepare-for-effect step when NeedsPrepareStep says so and hands over to ApplyOperation.
 * ApplyOperation and ApplyToView share applyCall, which works either straight on the view's raster
 * (WorkingBitmap) or inside the processor's processing frame.
 */
#include "document/operation.h"

#include "document/layer_view.h"

#include <cassert>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace borderlux {

// Linear search by exact name; if two parameters share a name the first one wins.
size_t OperationDef::Param(std::string_view name) const
{
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name)
            return i;
    assert(!"no parameter of that name");
    return 0;
}

// Every value starts with given false, so Given later tells a default from a value the user typed.
ParamValues DefaultValues(const OperationDef& def)
{
    std::vector<ParamValues::Value> values;
    values.reserve(def.params.size());
    for (const OperationParam& p : def.params)
        values.push_back({ p.def, p.defText, false });
    return ParamValues(std::move(values));
}

namespace {

// With no decimals the bound is cut toward zero through int64_t (20.7 gives "20"); otherwise it is
// printed to that many places (2.5 with 2 gives "2.50").
std::string formatBound(double v, int decimals)
{
    if (decimals <= 0)
        return std::to_string(int64_t(v));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Empty when the parameter spans the whole int range, so such messages end at "is not an integer";
// min 0, max 20 gives " from 0 to 20".
std::string rangeText(const OperationParam& p)
{
    return p.HasRange()
        ? " from " + formatBound(p.min, p.decimals) + " to " + formatBound(p.max, p.decimals)
        : std::string();
}

// from_chars takes no leading '+', so it is skipped here; an empty text or a lone "+" fails, as do
// trailing characters ("12px") and values outside int.
bool parseInteger(const std::string& text, int& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last;
}

// from_chars would reject leading space anyway, but the explicit test keeps " 5" and "+ 5" out
// alike; inf and nan are refused by the isfinite test.
bool parseReal(const std::string& text, double& value)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return false;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last && std::isfinite(value);
}

// Exactly six hex digits, either case, no '#': "FF8000" gives 0xFF8000, split into red 0xFF, green
// 0x80, blue 0x00 and packed by RGBColor.
bool parseColour(const std::string& text, uint32_t& colour)
{
    if (text.size() != 6)
        return false;
    unsigned value = 0;
    for (char c : text) {
        const int digit = (c >= '0' && c <= '9') ? c - '0'
            : (c >= 'a' && c <= 'f')             ? c - 'a' + 10
            : (c >= 'A' && c <= 'F')             ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return false;
        value = value * 16 + unsigned(digit);
    }
    colour = RGBColor(uint8_t(value >> 16), uint8_t((value >> 8) & 0xFF), uint8_t(value & 0xFF));
    return true;
}

} // namespace

bool ParseParamValue(const OperationParam& param, const std::string& text,
    ParamValues::Value& value, std::string& error)
{
    // The common head of every error, e.g. "block size '30'".
    const std::string quoted = param.name + " '" + text + "'";
    switch (param.kind) {
    case ParamKind::Integer: {
        int v = 0;
        if (!parseInteger(text, v) || v < param.min || v > param.max) {
            error = quoted + " is not an integer" + rangeText(param);
            return false;
        }
        value.number = v;
        break;
    }
    case ParamKind::Real: {
        double v = 0;
        if (!parseReal(text, v) || v < param.min || v > param.max) {
            error = quoted + " is not a number" + rangeText(param);
            return false;
        }
        if (param.decimals > 0) {
            // Kept to the given places as an edit box of that precision keeps it: cut, not
            // rounded, so 12.345 stays 12.34.
            const double scale = std::pow(10.0, param.decimals);
            // The sign-matched nudge keeps values whose binary form sits just below a place: 0.29
            // * 100 is 28.999999999999996 and would otherwise be cut to 0.28.
            v = std::trunc(v * scale + (v < 0 ? -1e-9 : 1e-9)) / scale;
        }
        value.number = v;
        break;
    }
    case ParamKind::Colour: {
        uint32_t c = 0;
        if (!parseColour(text, c)) {
            error = quoted + " is not a colour RRGGBB";
            return false;
        }
        value.number = c;
        break;
    }
    case ParamKind::Choice: {
        // Case-sensitive exact match; the stored number is the index, and the error lists all
        // names comma-separated.
        size_t k = 0;
        while (k < param.choices.size() && param.choices[k] != text)
            ++k;
        if (k == param.choices.size()) {
            std::string known;
            for (const std::string& c : param.choices)
                known += (known.empty() ? "" : ", ") + c;
            error = "unknown " + quoted + " (known: " + known + ")";
            return false;
        }
        value.number = double(k);
        break;
    }
    case ParamKind::Text:
    case ParamKind::File:
        value.text = text;
        break;
    // A flag has no text; its presence alone sets 1, so giving it twice changes nothing.
    case ParamKind::Flag:
        value.number = 1;
        break;
    }
    // Only reached on success; a failed parse leaves the value, and its given flag, as they were.
    value.given = true;
    return true;
}

bool ParseStepArguments(const OperationDef& def, const std::vector<std::string>& args, size_t& i,
    size_t last, ParamValues& values, std::string& error)
{
    // Reset to defaults first, so anything the line leaves out keeps its default with given false.
    values = DefaultValues(def);
    size_t required = 0;
    for (const OperationParam& p : def.params)
        required += !p.IsNamedOption() && !p.optional;
    // No value of a positional parameter starts with "--": that is the next step or option.
    bool enough = i + required <= last;
    for (size_t k = i; enough && k < i + required; ++k)
        enough = !args[k].starts_with("--");
    if (!enough) {
        error = def.cliStep + " needs " + std::to_string(required) + " parameter(s)";
        return false;
    }
    for (size_t k = 0; k < def.params.size(); ++k) {
        const OperationParam& p = def.params[k];
        if (p.IsNamedOption())
            continue;
        // An optional positional is skipped, not consumed, when the arguments end or the next one
        // starts with "--".
        if (p.optional && (i >= last || args[i].starts_with("--")))
            continue;
        if (!ParseParamValue(p, args[i], values[k], error))
            return false;
        ++i;
    }
    // Named options, in any order, until an argument that is none of them.
    while (i < last) {
        // An unknown word ends the step and is left at i for the caller, as the next step or an
        // error there; a repeated non-flag option keeps its last value.
        size_t k = 0;
        while (k < def.params.size()
            && !(def.params[k].IsNamedOption() && def.params[k].cli == args[i]))
            ++k;
        if (k == def.params.size())
            break;
        const OperationParam& p = def.params[k];
        ++i;
        if (p.kind == ParamKind::Flag) {
            // ParseParamValue cannot fail for a Flag, so its result is not checked.
            ParseParamValue(p, std::string(), values[k], error);
            continue;
        }
        if (i >= last || args[i].starts_with("--")) {
            error = p.cli + " needs a value";
            return false;
        }
        if (!ParseParamValue(p, args[i], values[k], error))
            return false;
        ++i;
    }
    // validate sees the values only after all parsed; an empty validate passes.
    return !def.validate || def.validate(values, error);
}

// A named option without placeholder shows its name in capitals with dashes ("font name" gives
// "[--font FONT-NAME]"); flags show bare ("[--flip-h]"), optional positionals in brackets.
std::string StepSynopsis(const OperationDef& def)
{
    std::string s = def.cliStep;
    for (const OperationParam& p : def.params) {
        std::string word = p.cli;
        if (p.IsNamedOption() && p.kind != ParamKind::Flag) {
            std::string placeholder = p.placeholder.empty() ? p.name : p.placeholder;
            if (p.placeholder.empty())
                for (char& c : placeholder)
                    c = c == ' ' ? '-' : char(std::toupper(static_cast<unsigned char>(c)));
            word += " " + placeholder;
        }
        s += (p.optional || p.IsNamedOption()) ? " [" + word + "]" : " " + word;
    }
    return s;
}

std::string FrameCaption(const OperationDef& def, const ParamValues& values)
{
    return def.frameCaption ? def.frameCaption(values) : def.undoCaption;
}

bool RunOperation(
    OperationTarget& target, const OperationDef& def, const ParamValues& values, std::string& error)
{
    if (def.NeedsPrepareStep())
        target.PrepareForEffect();
    return ApplyOperation(target, def, values, error);
}

namespace {

void applyCall(TIELayerView& view, const OperationDef& def, const ParamValues& values)
{
    if (!def.call)
        return;
    if (def.mode == OperationMode::WorkingBitmap) {
        // The working bitmap is the photo's raster itself: after the prepare step it is 24-bit
        // without alpha, exactly the copy a separate working bitmap would hold, and the
        // algorithms that need a second bitmap make their destination and move it in at the
        // end, so a failure leaves the photo as the prepare step left it. Copying the photo
        // out and back would only cost two passes over it.
        TIEBitmap& bmp = view.Bitmap();
        // An empty raster is left alone, so the call never sees one and the view is not marked
        // changed.
        if (bmp.IsEmpty())
            return;
        // These two steps keep the mode's 24-bit, no-alpha rule also on a raster the prepare step
        // did not touch, as on a preview reached through ApplyToView.
        if (bmp.PixelFormat() != ie24RGB)
            bmp.ConvertTo24Bit();
        if (bmp.HasAlphaPlane())
            bmp.DropAlphaPlane(true, view.Background());
        def.call(bmp, values);
        view.Changed();
        return;
    }
    // ProcessingFrame and CurrentLayer both go here; they differ only in whether RunOperation ran
    // the prepare step first.
    view.Proc().Process(FrameCaption(def, values), def.accepted, def.honourSelection,
        [&](TIEBitmap& bmp) { def.call(bmp, values); });
}

} // namespace

bool ApplyOperation(
    OperationTarget& target, const OperationDef& def, const ParamValues& values, std::string& error)
{
    // An empty document callback counts as success; the other modes always return true, since call
    // reports nothing.
    if (def.mode == OperationMode::Document)
        return !def.document || def.document(target, values, error);
    applyCall(target.View(), def, values);
    return true;
}

void ApplyToView(TIELayerView& view, const OperationDef& def, const ParamValues& values)
{
    // Document operations need the whole target, so a preview simply skips them.
    if (def.mode != OperationMode::Document)
        applyCall(view, def, values);
}

} // namespace borderlux
