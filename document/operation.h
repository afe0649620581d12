#pragma once

// Image operations described as data.
//
// Every command that changes the picture (an effect, an adjustment, a document command such as
// Undo or Merge) is one OperationDef, written beside its algorithm in a file named *_op.cpp:
//
//     BORDERLUX_OPERATIONS(mosaic_op)   // the file's base name
//     {
//         return { OperationDef { .command = "acMosac", .cliStep = "--mosaic", ... } };
//     }
//
// The build collects every *_op.cpp of the folders that register operations (see
// cmake/Operations.cmake) into one registry, Operations(). From a description come, with no
// further code per operation:
// - the borderlux-cli step: its --help line, its arguments parsed and range-checked
//   (ParseStepArguments), and the run (RunOperation);
// - the main window's command: wired by name, the prepare-for-effect step when the mode asks
//   for it, a parameter dialog (a generic one built from the parameters and the dialog layout,
//   or one registered for the command), then the call on the photo;
// - the dialog's preview: the same call on the preview view (ApplyToView).
//
// Shared rules of this header:
// - Parameter values are kept as the user gives them (a dialog's slider position, the CLI's
//   number); the operation's call maps them to the algorithm's arguments, so the CLI and the
//   dialog mean the same.
// - Everything runs on the calling thread; nothing here keeps state besides the registry.

#include "document/ie_bitmap.h"
#include "document/resample.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace borderlux {

class TIELayerView;
class TIEVectObjects;

/// What a document offers to the operations that run on it: the main view's layers and
/// processor, the prepare-for-effect step (flatten layers and text into layer 0, merge its
/// alpha onto the background, mouse interaction off, one undo snapshot), and the text boxes
/// over the view.
class OperationTarget {
public:
    virtual TIELayerView& View() = 0;
    virtual void PrepareForEffect() = 0;
    /// The main view's text boxes (text/text_objects.h); null when the document keeps none.
    virtual TIEVectObjects* VectObjects() { return nullptr; }
    /// Reads a picture file that an operation names (a mask) with the program's reader; false
    /// with a one-line reason when it cannot be read or the document has no reader.
    virtual bool ReadPicture(const std::string& path, TIEBitmap& picture, std::string& error)
    {
        (void)picture;
        error = "cannot read '" + path + "' here";
        return false;
    }

protected:
    ~OperationTarget() = default;
};

enum class ParamKind {
    Integer, ///< whole decimal number in min..max
    Real, ///< decimal number in min..max, kept to `decimals` places (truncated)
    Colour, ///< RRGGBB in hexadecimal; the value is 0x00BBGGRR (RGBColor)
    Choice, ///< one of `choices`; the value is its index
    Text, ///< any text
    File, ///< a file path
    Flag, ///< an option that is present or not (only as a named option)
};

/// How a generic dialog shows a parameter.
enum class ParamWidget {
    Slider, ///< a horizontal slider over min..max
    Edit, ///< an edit box; text that is not a whole number is the conversion error
    None, ///< not in the dialog (command line only, or set by the command)
};

struct OperationParam {
    /// Named in error messages: "block size '30' is not an integer from 0 to 20".
    std::string name;
    /// The command line's word for it: a placeholder ("P") for a positional parameter, or the
    /// option itself ("--flip-h", "--font") for a named option that follows the step.
    std::string cli;
    ParamKind kind = ParamKind::Integer;
    double min = INT_MIN;
    double max = INT_MAX;
    /// The value used when the parameter is not given, and the dialog's initial value.
    double def = 0;
    /// Text, File: the value when not given; Choice: the names.
    std::string defText;
    std::vector<std::string> choices;
    int decimals = 0;
    /// A positional parameter that may be left out (only at the end of the positional ones).
    bool optional = false;
    /// --help's word for a named option's value ("RRGGBB"); empty: the name in capitals.
    std::string placeholder;
    /// The dialog's caption of the control ("Mosaic:"), and how it is shown.
    std::string label;
    ParamWidget widget = ParamWidget::Slider;

    bool IsNamedOption() const { return cli.starts_with("--"); }
    /// True when min..max is narrower than the whole int range: errors then name the range.
    bool HasRange() const { return min > INT_MIN || max < INT_MAX; }
};

/// How an operation meets the document.
enum class OperationMode {
    /// The prepare-for-effect step, then the call on layer 0's raster as the working bitmap:
    /// 24-bit, no alpha, the whole photo (the selection plays no part).
    WorkingBitmap,
    /// The prepare-for-effect step, then the call inside the processor's processing frame
    /// (TImgProc::Process): restricted to the selection when honourSelection.
    ProcessingFrame,
    /// No prepare step: the call inside the processing frame on the current layer's raster
    /// (the main view takes no snapshot there), other layers staying separate.
    CurrentLayer,
    /// The document as a whole (selection, layers, undo): the `document` call.
    Document,
};

/// One value per parameter of the description, in its order.
class ParamValues {
public:
    struct Value {
        double number = 0;
        std::string text;
        bool given = false;
    };

    ParamValues() = default;
    explicit ParamValues(std::vector<Value> values)
        : m_values(std::move(values))
    {
    }

    size_t Size() const { return m_values.size(); }
    Value& operator[](size_t i) { return m_values[i]; }
    const Value& operator[](size_t i) const { return m_values[i]; }

    int Int(size_t i) const { return int(m_values[i].number); }
    double Real(size_t i) const { return m_values[i].number; }
    /// 0x00BBGGRR.
    uint32_t Colour(size_t i) const { return uint32_t(m_values[i].number); }
    /// The index of the choice.
    int Choice(size_t i) const { return int(m_values[i].number); }
    const std::string& Text(size_t i) const { return m_values[i].text; }
    bool Flag(size_t i) const { return m_values[i].number != 0; }
    /// Whether the user gave it (an optional parameter or a named option).
    bool Given(size_t i) const { return m_values[i].given; }

private:
    std::vector<Value> m_values;
};

/// Layout data of a generic parameter dialog (the dialog itself lives in adjust/ui).
struct DialogLayout {
    std::string className; ///< object name of the window, e.g. "TfrmMosaic"
    std::string caption; ///< window title
    int width = 0; ///< client area; 0: as the controls need
    int height = 0;
    /// The width and height above are the outer size of a sizeable window.
    bool sizeable = false;
    /// Caption above the preview view; empty: the dialog has no preview.
    std::string previewCaption;
    int previewWidth = 321;
    int previewHeight = 241;
    /// The preview is computed on every change of the first slider instead of by a
    /// "Preview" button (which the dialog then does not have).
    bool previewOnChange = false;
    /// The busy cursor while a preview is computed.
    bool busyPreview = false;
    std::string fontFamily = "Times New Roman";
    int fontPixelHeight = 11;
    /// The preview shows the whole picture reduced to fit; false: at full size (scrolled).
    bool previewShrink = true;
    /// Object names of the buttons "Preview", "Ok" and "Cancel".
    std::string previewButton = "Button1";
    std::string okButton = "Button2";
    std::string cancelButton = "Button3";
    /// Initial values that the command takes from the photo (a size twice the photo's), set
    /// over the defaults when the dialog opens; may be empty.
    std::function<void(const TIEBitmap& photo, ParamValues& values)> initialValues;
};

struct OperationDef {
    /// The main window's command (action name, e.g. "acMosac"); empty: command line only.
    std::string command;
    /// The borderlux-cli step with its dashes ("--mosaic"); empty: window only.
    std::string cliStep;
    /// The one-line description of --help.
    std::string help;
    /// Name of the operation inside the processing frame: the undo caption of the snapshot a
    /// view with AutoUndo takes.
    std::string undoCaption;
    /// The frame's name when it tells the values ("Blur 2"); empty: undoCaption.
    std::function<std::string(const ParamValues& values)> frameCaption;
    std::vector<OperationParam> params;
    OperationMode mode = OperationMode::ProcessingFrame;
    /// ProcessingFrame, CurrentLayer: formats the call accepts (empty: all); others are
    /// converted to 24-bit first.
    std::vector<TIEPixelFormat> accepted;
    bool honourSelection = true;
    /// The call paints with the toolkit's painter and fonts (text): a program must start Qt's
    /// GUI application before running it.
    bool usesQtGui = false;
    /// Document: the prepare-for-effect step runs first (a command that flattens the photo
    /// before it works on the document as a whole, e.g. on the selection).
    bool prepare = false;

    /// WorkingBitmap, ProcessingFrame, CurrentLayer: the algorithm on the bitmap, with the
    /// parameter values. Must do nothing harmful on a 1 x 1 raster.
    std::function<void(TIEBitmap& bitmap, const ParamValues& values)> call;
    /// Document: the command on the document; false with a one-line reason when it cannot run.
    std::function<bool(OperationTarget& target, const ParamValues& values, std::string& error)>
        document;
    /// Checks the values together after each was parsed (e.g. "width and height cannot both be
    /// negative"); may be empty.
    std::function<bool(const ParamValues& values, std::string& error)> validate;

    /// The generic dialog's layout; empty className: no generic dialog (the command runs with
    /// the defaults, or a registered dialog takes over).
    DialogLayout dialog;

    /// Index of the parameter named `name`; asserts that it exists.
    size_t Param(std::string_view name) const;
    bool NeedsPrepareStep() const
    {
        return mode == OperationMode::WorkingBitmap || mode == OperationMode::ProcessingFrame
            || (mode == OperationMode::Document && prepare);
    }
};

/// Every registered operation, in the build's order, and the lookups by command and by step
/// (null when none has it). Defined by the generated registry compiled into each program.
std::span<const OperationDef> Operations();
const OperationDef* FindOperationByCommand(std::string_view command);
const OperationDef* FindOperationByStep(std::string_view step);

/// The values when nothing is given: each parameter's default.
ParamValues DefaultValues(const OperationDef& def);

/// Parses one value of `param` from text into value; false with "NAME 'TEXT' is not ..."
/// naming the range when there is one.
bool ParseParamValue(const OperationParam& param, const std::string& text,
    ParamValues::Value& value, std::string& error);

/// Parses the arguments of one step from args[i] (the first argument after the step's name)
/// up to, not including, args[last]: the positional parameters (optional ones taken while the
/// next argument does not start with "--"), then any of the step's named options in any order.
/// Advances i past what it took. On failure the error names the fault without the step.
bool ParseStepArguments(const OperationDef& def, const std::vector<std::string>& args, size_t& i,
    size_t last, ParamValues& values, std::string& error);

/// "--mosaic P" / "--shadow R DX DY [RRGGBB]": the step with its parameters, as --help shows it.
std::string StepSynopsis(const OperationDef& def);

/// The name the processing frame runs the operation under with these values: frameCaption's,
/// else undoCaption.
std::string FrameCaption(const OperationDef& def, const ParamValues& values);

/// Runs the operation on the document: the prepare-for-effect step when its mode asks for one,
/// then ApplyOperation. False with a reason when a Document call refuses.
bool RunOperation(OperationTarget& target, const OperationDef& def, const ParamValues& values,
    std::string& error);
/// The operation without the prepare step (the window has run it before its dialog).
bool ApplyOperation(OperationTarget& target, const OperationDef& def, const ParamValues& values,
    std::string& error);
/// The operation's call on another view (a dialog's preview): as ApplyOperation without the
/// prepare step, on the view's current raster. Document operations do nothing here.
void ApplyToView(TIELayerView& view, const OperationDef& def, const ParamValues& values);

/// The common part of the steps that give the photo a new size W x H (ResampleTargetSize's
/// rules): a size beyond 2^28 pixels is refused before any memory is asked for, the view's
/// current raster is resampled with filter, and a resample that could not get its memory is
/// reported. False with a reason.
bool ResampleCurrentLayer(
    TIELayerView& view, int width, int height, TResampleFilter filter, std::string& error);
/// The validate call of those steps: W and H may not both be negative.
bool ValidateResampleSize(const ParamValues& values, std::string& error);

} // namespace borderlux

/// Defines the operations of a *_op.cpp file; `file` is the file's base name (mosaic_op).
#define BORDERLUX_OPERATIONS(file)                                                                 \
    std::vector<::borderlux::OperationDef> BorderluxOperations_##file()
