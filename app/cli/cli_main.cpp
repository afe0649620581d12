// borderlux-cli: the command-line face of Borderlux. Reads a photo, runs steps on it in the
// order given, and writes the result as "Save as..." would (format by extension). In batch
// mode it does the same for many photos, several at once (batch_jobs.h), writing each as
// "framed-" + its name.
//
// Every step is an operation of the registry (document/operation.h): its arguments are parsed
// and checked from the operation's description, and it runs on a Photo document set up as the
// main window's (no snapshots of the processor's own, at most 10), exactly as the command does
// in the window.

#include "app/cli/batch_jobs.h"
#include "app/photo/photo_document.h"
#include "document/layer_view.h"
#include "document/operation.h"
#include "document/parallel_rows.h"
#include "output/flat_picture.h"
#include "output/save_share.h"
#include "platform/image_io/image_io.h"
#include "text/text_objects.h"

#include <QGuiApplication>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

using namespace borderlux;

namespace {

const char* const kVersion = "borderlux-cli 6.71 Build0601";

void printHelp()
{
    std::printf("Usage: borderlux-cli INPUT [STEP...] OUTPUT\n"
                "       borderlux-cli --out-dir DIR [STEP...] PHOTO...\n"
                "Reads INPUT as the photo, runs the steps in order and writes OUTPUT in the\n"
                "format of its extension (JPEG at quality 80 unless --quality says otherwise).\n"
                "With --out-dir every PHOTO is processed and written to DIR/framed-NAME, the\n"
                "name \"Save as...\" proposes. Several photos are processed at once\n"
                "(--jobs); each file is byte for byte what a run of its photo alone writes.\n"
                "A line on stderr reports each photo as it is finished, and a last line sums\n"
                "up. A photo that fails is reported and skipped, and the exit status is 1\n"
                "when any failed. Ctrl+C starts no further photo, finishes those in progress\n"
                "(no half-written file is left) and ends with status 130.\n"
                "The photo's EXIF, IPTC, XMP and colour profile are written with the result\n"
                "where its format holds them (JPEG, PNG, TIFF, WebP), with the orientation\n"
                "set to upright, the new pixel size and no thumbnail.\n\n"
                "Options:\n"
                "  --help                 this text\n"
                "  --version              the program's version\n"
                "  --timings              print the time of each step on stderr\n"
                "  --quality N            JPEG quality of the output, 1..100 (default 80)\n"
                "  --strip-metadata       write no EXIF, IPTC, XMP nor colour profile\n"
                "  --keep-alpha           a PNG output keeps the photo's transparency (the\n"
                "                         corners of --round, the shadow of --shadow) instead\n"
                "                         of showing it on the background colour\n"
                "  --jobs N               photos framed at once with --out-dir (default: one\n"
                "                         per core, fewer when memory is short)\n"
                "\nSteps:\n");
    for (const OperationDef& op : Operations()) {
        if (op.cliStep.empty())
            continue;
        const std::string head = StepSynopsis(op);
        // A long synopsis gets a line of its own, the description below it.
        if (head.size() > 22)
            std::printf("  %s\n  %-22s %s\n", head.c_str(), "", op.help.c_str());
        else
            std::printf("  %-22s %s\n", head.c_str(), op.help.c_str());
    }
}

int fail(const std::string& message, int code = 1)
{
    std::fprintf(stderr, "borderlux-cli: %s\n", message.c_str());
    return code;
}

// Options that hold for the whole run.
struct RunOptions {
    WriteOptions write;
    bool keepMetadata = true;
    bool keepAlpha = false;
    int jobs = 0; ///< photos a batch frames at once; 0: chosen for the batch
};

struct Timer {
    bool enabled = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    void lap(const std::string& what)
    {
        auto now = std::chrono::steady_clock::now();
        if (enabled)
            std::fprintf(stderr, "%-28s %8.1f ms\n", what.c_str(),
                std::chrono::duration<double, std::milli>(now - start).count());
        start = now;
    }
};

struct Planned {
    const OperationDef* op;
    ParamValues values;
};

// Parses steps from args[first] on. In a single run they end before `last`; in batch mode
// (last == args.size()) they end at the first argument that is not a step name.
bool parseSteps(const std::vector<std::string>& args, size_t& i, size_t last, bool batch,
    std::vector<Planned>& plan, std::string& error)
{
    while (i < last) {
        if (batch && !args[i].starts_with("--"))
            return true;
        const OperationDef* op = FindOperationByStep(args[i]);
        if (!op) {
            error = "unknown step '" + args[i] + "'; see --help";
            return false;
        }
        ++i;
        Planned p { op, {} };
        std::string reason;
        if (!ParseStepArguments(*op, args, i, last, p.values, reason)) {
            // "--select needs 4 parameter(s)" names the step already.
            error = reason.starts_with(op->cliStep) ? reason : op->cliStep + ": " + reason;
            return false;
        }
        plan.push_back(std::move(p));
    }
    return true;
}

// Qt's image plugins and its painting need a QGuiApplication; starting one costs tens of
// milliseconds, so it is made only when a file of this run goes through Qt. main() owns it, so
// it is gone before the program's static objects are.
std::unique_ptr<QGuiApplication>* g_qtApp = nullptr;

void ensureQt(char* argv0)
{
    if (!g_qtApp || *g_qtApp || QCoreApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's own chatter (the offscreen platform's missing runtime folder and the like) is not
    // for the user of a command-line tool; our errors are reported by us.
    if (!std::getenv("BORDERLUX_QT_MESSAGES"))
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "borderlux-cli: %s\n", msg.toLocal8Bit().constData());
        });
    static int argc = 1;
    static char* argv[] = { argv0, nullptr };
    *g_qtApp = std::make_unique<QGuiApplication>(argc, argv);
}

bool runNeedsQt(const std::vector<std::string>& inputs, const std::string& outputExt,
    const std::vector<Planned>& plan)
{
    if (UsesQtCodec(outputExt, true))
        return true;
    for (const std::string& in : inputs)
        if (UsesQtCodec(LowerExtension(in), false))
            return true;
    // Steps that paint text need Qt's fonts; files named by steps (a frame to apply, a mask)
    // are read by the same reader.
    for (const Planned& p : plan)
        if (p.op->usesQtGui)
            return true;
    for (const Planned& p : plan)
        for (size_t k = 0; k < p.op->params.size(); ++k)
            if (p.op->params[k].kind == ParamKind::File && p.values.Given(k)
                && UsesQtCodec(LowerExtension(p.values.Text(k)), false))
                return true;
    return false;
}

// True when the document shows nothing but layer 0's raster with its alpha plane: one visible
// 24-bit layer at its own place and size, fully covering, no text. Then the raster itself,
// plane included, is the picture with its transparency.
bool photoAloneWithAlpha(const TIELayerView& view)
{
    if (view.LayerCount() != 1 || view.OnDrawObjects)
        return false;
    const TIELayer& l = view.LayerAt(0);
    const TIEBitmap& b = l.Bitmap;
    const TIEBitmap* plane = b.ExistingAlphaPlane();
    return l.Visible && b.PixelFormat() == ie24RGB && !b.IsEmpty() && l.OffsetX == 0
        && l.OffsetY == 0 && l.EffectiveWidth() == b.Width() && l.EffectiveHeight() == b.Height()
        && l.Transparency >= 255 && plane && plane->Width() == b.Width()
        && plane->Height() == b.Height();
}

// One photo through the plan into output. Returns an empty string on success, else the reason.
std::string processPhoto(const std::string& input, const std::string& output,
    const std::vector<Planned>& plan, const RunOptions& run, Timer& timer)
{
    PhotoDocument document;
    document.StartUpConfigureProcessor();
    // The window keeps an undo snapshot of the photo before each change; a run without an
    // --undo step never goes back to one, so it takes none (each is a copy of the photo into a
    // temporary file).
    if (std::none_of(
            plan.begin(), plan.end(), [](const Planned& p) { return p.op->cliStep == "--undo"; }))
        document.View().Proc().SetUndoLimit(0);
    // The text boxes live with the document, as the main view's do: rendering draws them, the
    // prepare step of an effect draws them into the photo, Cancel removes them.
    TIEVectObjects objects(document.View());
    document.SetVectObjects(&objects);
    document.RemoveAllObjects = [&objects] { objects.RemoveAllObjects(); };
    document.UnselectAllObjects = [&objects] { objects.UnselectAllObjects(); };
    document.CopyObjectsToBack
        = [&objects](bool antialias) { objects.CopyObjectsToBack(antialias); };
    // Cancel returns to the photo as read from the input file, whatever ran before; the copy
    // is read only when a Cancel needs it.
    document.SetPristineSource([input](TIEBitmap& pristine) { ReadImage(input, pristine); });
    // Straight into layer 0's raster: no copy of the photo on the way in. Its metadata stays
    // with the document for the output, unless none is to be written.
    TIEBitmap& photo = document.View().LayerAt(0).Bitmap;
    PhotoMetadata metadata;
    const ImageIOResult read
        = run.keepMetadata ? ReadImage(input, photo, metadata) : ReadImage(input, photo);
    document.SetMetadata(std::move(metadata));
    if (!read)
        return "cannot read '" + input + "': " + read.reason;
    if (!read.reason.empty())
        std::fprintf(
            stderr, "borderlux-cli: warning: '%s': %s\n", input.c_str(), read.reason.c_str());
    timer.lap("read " + input);

    for (const Planned& p : plan) {
        std::string error;
        if (!RunOperation(document, *p.op, p.values, error))
            return p.op->cliStep + ": " + error;
        timer.lap(p.op->cliStep);
    }

    // The render step of "Save as...": a single opaque photo layer is written as it is. With
    // --keep-alpha a PNG keeps what the photo's alpha plane says instead.
    const bool keepAlpha
        = run.keepAlpha && LowerExtension(output) == "png" && photoAloneWithAlpha(document.View());
    FlatPicture flat;
    if (!keepAlpha) {
        // The document is not used after this: a lone photo layer is flattened in place.
        flat = RenderFlatPictureInPlace(document.View());
        if (flat.IsEmpty())
            return "cannot render the picture: out of memory";
        timer.lap("render");
    }
    const ImageIOResult written
        = WriteImage(output, keepAlpha ? document.View().LayerAt(0).Bitmap : flat.Bitmap(),
            run.write, document.Metadata());
    if (!written)
        return "cannot write '" + output + "': " + written.reason;
    if (!written.reason.empty())
        std::fprintf(
            stderr, "borderlux-cli: warning: '%s': %s\n", output.c_str(), written.reason.c_str());
    timer.lap("write " + output);
    return {};
}

int runSingle(
    const std::vector<std::string>& args, const RunOptions& run, Timer& timer, char* argv0)
{
    if (args.size() < 2)
        return fail("expected INPUT [STEP...] OUTPUT; see --help", 2);
    const std::string input = args.front();
    const std::string output = args.back();
    if (input.starts_with("--"))
        return fail("the first argument must be the input photo, not '" + input + "'", 2);
    if (output.starts_with("--"))
        return fail("the last argument must be the output file, not '" + output + "'", 2);

    // Parse every step before doing any work, so a typo costs nothing.
    std::vector<Planned> plan;
    std::string error;
    size_t i = 1;
    if (!parseSteps(args, i, args.size() - 1, false, plan, error))
        return fail(error, 2);
    const std::string outputExt = LowerExtension(output);
    if (runNeedsQt({ input }, outputExt, plan))
        ensureQt(argv0);
    if (!CanWriteExtension(outputExt))
        return fail("cannot write '" + output + "': " + WriteRefusal(outputExt), 2);

    error = processPhoto(input, output, plan, run, timer);
    return error.empty() ? 0 : fail(error);
}

int runBatch(const std::vector<std::string>& args, const RunOptions& run, Timer& timer, char* argv0)
{
    // args[0] is --out-dir.
    if (args.size() < 3)
        return fail("expected --out-dir DIR [STEP...] PHOTO...; see --help", 2);
    std::string dir = args[1];
    if (dir.empty() || dir.starts_with("--"))
        return fail("--out-dir needs a folder", 2);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return fail("cannot make the folder '" + dir + "': " + ec.message());
    if (dir.back() != '/')
        dir += '/';
    std::vector<Planned> plan;
    std::string error;
    size_t i = 2;
    if (!parseSteps(args, i, args.size(), true, plan, error))
        return fail(error, 2);
    const std::vector<std::string> photos(args.begin() + long(i), args.end());
    if (photos.empty())
        return fail("no photos given after the steps", 2);

    bool qt = false;
    for (const std::string& photo : photos)
        qt = qt || runNeedsQt({ photo }, LowerExtension(photo), plan);
    if (qt)
        ensureQt(argv0);

    const size_t n = photos.size();
    const int cores = int(std::max(std::thread::hardware_concurrency(), 1u));
    const int jobs = int(std::min<size_t>(
        size_t(run.jobs > 0 ? run.jobs : DefaultBatchJobs(n, cores, AvailableMemory())), n));
    // The photos share the cores: each one's row loops get its share of the threads (the
    // results do not depend on the number of threads).
    if (jobs > 1)
        SetWorkerThreadCount(std::max(1, WorkerThreadCount() / jobs));

    const BatchInterruptGuard interrupt(
        "borderlux-cli: interrupted; finishing the photos in progress\n");
    const auto start = std::chrono::steady_clock::now();
    size_t finishedCount = 0;
    const BatchCounts counts = RunBatchJobs(
        n, jobs,
        [&](size_t k) {
            const std::string output = dir + ProposeSaveAs(photos[k]).fileName;
            if (!CanWriteExtension(LowerExtension(output)))
                return "cannot write '" + output + "': " + WriteRefusal(LowerExtension(output));
            Timer jobTimer { timer.enabled };
            return processPhoto(photos[k], output, plan, run, jobTimer);
        },
        [&](size_t k, const std::string& reason) {
            const std::string counter
                = "[" + std::to_string(++finishedCount) + "/" + std::to_string(n) + "] ";
            if (reason.empty())
                std::fprintf(stderr, "borderlux-cli: %s%s -> %s\n", counter.c_str(),
                    photos[k].c_str(), (dir + ProposeSaveAs(photos[k]).fileName).c_str());
            else
                std::fprintf(stderr, "borderlux-cli: %s%s failed: %s\n", counter.c_str(),
                    photos[k].c_str(), reason.c_str());
        },
        BatchInterruptGuard::Interrupted());
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::string summary
        = std::to_string(counts.done) + " done, " + std::to_string(counts.failed) + " failed";
    if (counts.skipped)
        summary += ", " + std::to_string(counts.skipped) + " not started";
    char tail[64];
    std::snprintf(tail, sizeof tail, " in %.2f s (%d job%s)", seconds, jobs, jobs == 1 ? "" : "s");
    std::fprintf(stderr, "borderlux-cli: %s%s of %zu photos%s\n",
        counts.interrupted ? "interrupted: " : "", summary.c_str(), n, tail);
    if (counts.interrupted)
        return 130;
    return counts.failed ? 1 : 0;
}

int run(std::vector<std::string> args, char* argv0)
{
    Timer timer;
    RunOptions options;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--quality") {
            // An option of the output, wherever it stands among the steps.
            int q = 0;
            const std::string text = it + 1 != args.end() ? *(it + 1) : std::string();
            const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), q);
            if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || q < 1
                || q > 100)
                return fail("--quality: '" + text + "' is not a quality between 1 and 100", 2);
            options.write.jpegQuality = q;
            it = args.erase(it, it + 2);
            continue;
        }
        if (*it == "--jobs") {
            const std::string text = it + 1 != args.end() ? *(it + 1) : std::string();
            const auto [ptr, ec]
                = std::from_chars(text.data(), text.data() + text.size(), options.jobs);
            if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()
                || options.jobs < 1 || options.jobs > 256)
                return fail("--jobs: '" + text + "' is not a number of jobs from 1 to 256", 2);
            it = args.erase(it, it + 2);
            continue;
        }
        if (*it == "--help") {
            printHelp();
            return 0;
        }
        if (*it == "--version") {
            std::printf("%s\n", kVersion);
            return 0;
        }
        if (*it == "--timings") {
            timer.enabled = true;
            it = args.erase(it);
        } else if (*it == "--keep-alpha") {
            options.keepAlpha = true;
            it = args.erase(it);
        } else if (*it == "--strip-metadata") {
            options.keepMetadata = false;
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    if (!args.empty() && args.front() == "--out-dir")
        return runBatch(args, options, timer, argv0);
    if (options.jobs)
        return fail("--jobs is for batches (--out-dir)", 2);
    return runSingle(args, options, timer, argv0);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::unique_ptr<QGuiApplication> qtApp;
    g_qtApp = &qtApp;
    try {
        return run(std::move(args), argv[0]);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
}
