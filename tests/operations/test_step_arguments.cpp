// Parsing a step's arguments from its description: positional, optional and named parameters,
// every kind of value, and the one wording of range errors.

#include "document/operation.h"

#include <gtest/gtest.h>

using namespace borderlux;

namespace {

// A step with one parameter of every kind.
OperationDef everyKind()
{
    // Parameters are read back by index, so this order fixes the indices: size, angle and width
    // are required positionals (0 to 2), colour an optional positional (3), then the flag, choice
    // and text named options (4 to 6). Width has no min or max, so its refusals below carry no
    // range.
    return {
        .cliStep = "--every",
        .params = {
            { .name = "size", .cli = "N", .min = 0, .max = 20 },
            { .name = "angle", .cli = "A", .kind = ParamKind::Real, .min = -180, .max = 180,
                .decimals = 2 },
            { .name = "width", .cli = "W" },
            { .name = "colour", .cli = "RRGGBB", .kind = ParamKind::Colour, .optional = true },
            { .name = "flip", .cli = "--flip", .kind = ParamKind::Flag },
            { .name = "align", .cli = "--align", .kind = ParamKind::Choice, .def = 1,
                .choices = { "left", "center", "right" } },
            { .name = "font", .cli = "--font", .kind = ParamKind::Text, .defText = "Arial" },
        },
    };
}

// Outcome of one parse; next starts at the index after the step's name and is left at the first
// argument the parser did not take.
struct Parsed {
    bool ok;
    std::string error;
    ParamValues values;
    size_t next;
};

// Takes the arguments by value because it wraps them with the step's name in front and a following
// step behind.
Parsed parse(std::vector<std::string> args)
{
    // The step's name and a following step stand around the arguments, as on a command line.
    args.insert(args.begin(), "--every");
    // A trailing step shows that parsing stops there rather than taking it as a value, and next
    // must end on its index.
    args.push_back("--next-step");
    Parsed p { false, {}, {}, 1 };
    p.ok = ParseStepArguments(everyKind(), args, p.next, args.size(), p.values, p.error);
    return p;
}

} // namespace

TEST(StepArguments, ValuesOfEveryKind)
{
    // Named options follow the positionals here in an order unlike their declaration, so they are
    // matched by name, not by place.
    const Parsed p = parse({ "7", "-12.345", "-3", "ff8000", "--font", "DejaVu Sans", "--flip",
        "--align", "right" });
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.values.Int(0), 7);
    // -12.345 is cut toward zero at two decimals, giving -12.34 rather than a rounded -12.35.
    EXPECT_DOUBLE_EQ(p.values.Real(1), -12.34); // kept to two places, cut
    EXPECT_EQ(p.values.Int(2), -3);
    EXPECT_EQ(p.values.Colour(3), RGBColor(0xFF, 0x80, 0x00));
    EXPECT_TRUE(p.values.Flag(4));
    // "right" is at index 2 of the choices, and the value kept is that index.
    EXPECT_EQ(p.values.Choice(5), 2);
    EXPECT_EQ(p.values.Text(6), "DejaVu Sans");
    EXPECT_EQ(p.next, 10u); // stops at the next step
}

TEST(StepArguments, LeftOutParametersTakeTheirDefaults)
{
    // "+20" is accepted and equals the maximum of size, and 180 the maximum of angle, so both
    // bounds are inclusive. Arguments sit at 1 to 3, leaving next on the following step at 4.
    const Parsed p = parse({ "+20", "180", "0" });
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.values.Int(0), 20);
    EXPECT_FALSE(p.values.Given(3));
    EXPECT_FALSE(p.values.Flag(4));
    // The choice's def of 1 selects "center".
    EXPECT_EQ(p.values.Choice(5), 1);
    EXPECT_EQ(p.values.Text(6), "Arial");
    EXPECT_EQ(p.next, 4u);
}

// Each case expects the whole error text. Only required positionals are counted in the last one,
// since colour is optional.
TEST(StepArguments, RefusalsNameTheParameterAndItsRange)
{
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        { { "21", "0", "0" }, "size '21' is not an integer from 0 to 20" },
        { { "-1", "0", "0" }, "size '-1' is not an integer from 0 to 20" },
        { { "1.5", "0", "0" }, "size '1.5' is not an integer from 0 to 20" },
        { { "", "0", "0" }, "size '' is not an integer from 0 to 20" },
        { { "1", "180.01", "0" }, "angle '180.01' is not a number from -180.00 to 180.00" },
        { { "1", "nan", "0" }, "angle 'nan' is not a number from -180.00 to 180.00" },
        { { "1", "0", "ten" }, "width 'ten' is not an integer" },
        { { "1", "0", "99999999999" }, "width '99999999999' is not an integer" },
        { { "1", "0", "0", "12345g" }, "colour '12345g' is not a colour RRGGBB" },
        { { "1", "0", "0", "--align", "middle" },
            "unknown align 'middle' (known: left, center, right)" },
        { { "1", "0", "0", "--font" }, "--font needs a value" },
        { { "1", "0" }, "--every needs 3 parameter(s)" },
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.error;
        EXPECT_EQ(p.error, c.error);
    }
}

// Required positionals show their cli text, optional ones are bracketed, and named options other
// than the flag show their name in capitals as the value.
TEST(StepArguments, SynopsisShowsOptionalAndNamedParameters)
{
    EXPECT_EQ(StepSynopsis(everyKind()),
        "--every N A W [RRGGBB] [--flip] [--align ALIGN] [--font FONT]");
}

TEST(StepArguments, ValidationSeesAllValues)
{
    OperationDef def = everyKind();
    // The check runs once every value is parsed, so it can compare two of them; the text it sets
    // is returned unchanged.
    def.validate = [](const ParamValues& v, std::string& error) {
        if (v.Int(0) == 0 && v.Int(2) == 0)
            error = "size and width cannot both be 0";
        return error.empty();
    };
    std::vector<std::string> args { "0", "0", "0" };
    // Here there is no step name before the values, so parsing starts at index 0.
    size_t i = 0;
    ParamValues values;
    std::string error;
    EXPECT_FALSE(ParseStepArguments(def, args, i, args.size(), values, error));
    EXPECT_EQ(error, "size and width cannot both be 0");
}
