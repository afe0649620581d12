// The text step of borderlux-cli: one text box added as the insert-text tool adds it (per-
// character formats, no border, the font and colour given, the characters' background clear
// unless a colour is given for it). The box stays over the picture and is drawn into the
// output when the document is rendered, or into the photo by the prepare step of a later
// effect, as in the window.

#include "document/operation.h"
#include "text/text_objects.h"

#include <QString>

namespace borderlux {

namespace {

// The alignments a step may name, in the order of the choice.
constexpr TIEAlignment kAlignments[] = { iejLeft, iejCenter, iejRight, iejJustified };

OperationParam corner(std::string name, std::string cli)
{
    return { .name = std::move(name), .cli = std::move(cli), .widget = ParamWidget::None };
}

OperationParam option(std::string name, std::string cli, ParamKind kind)
{
    return {
        .name = std::move(name), .cli = std::move(cli), .kind = kind, .widget = ParamWidget::None
    };
}

} // namespace

std::u32string DecodeStepText(const std::string& text)
{
    // "\n" is a line break and "\\" a backslash, so a shell line can hold several lines.
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            plain += text[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            plain += text[i];
        }
    }
    return QString::fromUtf8(plain.data(), qsizetype(plain.size())).toStdU32String();
}

namespace {

OperationDef textStep()
{
    OperationParam text = corner("text", "TEXT");
    text.kind = ParamKind::Text;
    OperationParam face = option("face", "--font", ParamKind::Text);
    face.defText = "Arial";
    OperationParam size = option("size", "--size", ParamKind::Integer);
    size.placeholder = "PT";
    size.min = 1;
    size.max = 1000;
    size.def = 14;
    OperationParam colour = option("colour", "--color", ParamKind::Colour);
    colour.placeholder = "RRGGBB";
    colour.def = RGBColor(255, 0, 0);
    OperationParam align = option("alignment", "--align", ParamKind::Choice);
    align.placeholder = "left|center|right|justify";
    align.choices = { "left", "center", "right", "justify" };
    OperationParam background = option("background", "--char-bg", ParamKind::Colour);
    background.placeholder = "RRGGBB";
    background.def = RGBColor(255, 255, 255);
    return {
        .cliStep = "--text",
        .help = "add a text box from X1,Y1 to X2,Y2 (image pixels; one point gives the last "
                "box's size, 63 x 63 at first) holding TEXT (\\n breaks the line), drawn over "
                "the picture: font Arial 14 red unless given, characters on a clear background "
                "unless --char-bg gives its colour",
        .params = { corner("x1", "X1"), corner("y1", "Y1"), corner("x2", "X2"), corner("y2", "Y2"),
            text, face, size, colour, option("bold", "--bold", ParamKind::Flag),
            option("italic", "--italic", ParamKind::Flag),
            option("underline", "--underline", ParamKind::Flag), align, background },
        .mode = OperationMode::Document,
        .usesQtGui = true,
        .document =
            [](OperationTarget& target, const ParamValues& v, std::string& error) {
                TIEVectObjects* objects = target.VectObjects();
                if (!objects) {
                    error = "the document keeps no text boxes";
                    return false;
                }
                // The template as the tool's button sets it up, with the step's font.
                objects->SetSingleFormat(-1, false);
                objects->SetBorderStyle(-1, psClear);
                const bool cells = v.Given(12);
                objects->SetCharBackgroundStyle(-1, cells ? bsSolid : bsClear);
                if (cells)
                    objects->Template().brushColour = v.Colour(12);
                TIEFont font;
                font.name = v.Text(5);
                font.SetSize(v.Int(6));
                font.colour = v.Colour(7);
                font.style = uint8_t((v.Flag(8) ? fsBold : 0) | (v.Flag(9) ? fsItalic : 0)
                    | (v.Flag(10) ? fsUnderline : 0));
                objects->SetObjectFont(-1, font);
                objects->Template().alignment = kAlignments[v.Choice(11)];

                // The box as the mouse makes it: pressed at X1, Y1 and released at X2, Y2.
                const int index = objects->CreateObject(v.Int(0), v.Int(1), v.Int(2), v.Int(3));
                objects->SetText(index, DecodeStepText(v.Text(4)));
                return true;
            },
    };
}

} // namespace

} // namespace borderlux

using namespace borderlux;

BORDERLUX_OPERATIONS(text_op)
{
    return { textStep() };
}
