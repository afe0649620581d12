// The timed parts of printing and scanning, for bench/print_scan_bench.sh.
//
//   print_scan_probe render PHOTO      Save-as render, Print render, Print Area render of PHOTO
//                                      under a full-size frame layer with alpha; then the
//                                      print to a PDF file (Letter, fitted): one line each,
//                                      "name seconds"
//   print_scan_probe scan [DEVICE]     one scan through SANE (SANE_CONFIG_DIR as set):
//                                      "scan seconds width height"

#include "document/layer_view.h"
#include "output/flat_picture.h"
#include "output/print_picture.h"
#include "platform/image_io/image_io.h"
#include "platform/scanner/scanner.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace borderlux;

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int render(const char* photo)
{
    TIELayerView view;
    if (!ReadImage(photo, view.LayerAt(0).Bitmap).ok)
        return 1;
    const int w = view.LayerAt(0).Bitmap.Width();
    const int h = view.LayerAt(0).Bitmap.Height();
    view.AddLayer();
    TIEBitmap& frame = view.LayerAt(1).Bitmap;
    frame.Fill(RGBColor(230, 180, 40));
    TIEBitmap& alpha = frame.AlphaPlane();
    for (int y = 0; y < h; ++y)
        std::memset(alpha.Row(y), (y < h / 10 || y > h - h / 10) ? 255 : 0, size_t(w));

    auto t = std::chrono::steady_clock::now();
    {
        const FlatPicture flat = RenderFlatPicture(view);
    }
    std::printf("save-as-render %.4f\n", seconds(t));
    t = std::chrono::steady_clock::now();
    const QImage picture = RenderPrintPicture(view);
    std::printf("print-render %.4f\n", seconds(t));
    view.SelectRect(w / 4, h / 4, w * 3 / 4 - 1, h * 3 / 4 - 1);
    t = std::chrono::steady_clock::now();
    {
        const QImage area = RenderPrintAreaPicture(view);
    }
    std::printf("print-area-render %.4f\n", seconds(t));

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("print.pdf"));
    t = std::chrono::steady_clock::now();
    if (!PrintPicture(printer, picture, PrintPlacement {}))
        return 1;
    std::printf("print-pdf %.4f\n", seconds(t));
    return 0;
}

int scan(const char* device)
{
    const auto scanner = CreateSaneScanner();
    const auto t = std::chrono::steady_clock::now();
    const ScanResult r = scanner->Scan(device ? device : "", {});
    if (r.status != ScanResult::Status::Scanned) {
        std::fprintf(stderr, "%s\n", r.message.c_str());
        return 1;
    }
    std::printf("scan %.4f %d %d\n", seconds(t), r.picture.Width(), r.picture.Height());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "render") == 0) {
        QGuiApplication app(argc, argv);
        return render(argv[2]);
    }
    // No toolkit for a scan, so the whole process compares with scanimage's.
    if (argc >= 2 && std::strcmp(argv[1], "scan") == 0)
        return scan(argc >= 3 ? argv[2] : nullptr);
    std::fprintf(stderr, "usage: print_scan_probe render PHOTO | scan [DEVICE]\n");
    return 2;
}
