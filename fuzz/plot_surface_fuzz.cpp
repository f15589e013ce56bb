// Fuzzes the window's drawing surface, which writes the pixels of its QImage through raw
// pointers: any image size, any user scale and any float coordinates (NaN, infinities,
// subnormals, the largest floats). AddressSanitizer catches a write outside the buffer; the
// checks here also catch one that lands inside the buffer but outside the segment (a
// negative column wraps into the row above), a pixel changed by a segment without a
// position, and a segment inside the image that misses its own end points.
#include <fuzzer/FuzzedDataProvider.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/qt_plot_surface.h"

namespace {

sonteva::QtPlotSurface* g_surface = nullptr;

[[noreturn]] void Fail(const char* what, int px, int py) {
    std::fprintf(stderr, "plot surface: %s at pixel (%d, %d)\n", what, px, py);
    std::abort();
}

// Any float, bit for bit: NaN, infinities and subnormals included.
float AnyFloat(FuzzedDataProvider& in) {
    const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t Argb(sonteva::Rgb c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Device position of a user coordinate, as the surface maps it: the fraction of the scale
// extent times the image size.
double Device(float v, float origin, float extent, int pixels) {
    return (double{v} - double{origin}) / double{extent} * pixels;
}

// Compares the image after one segment from (x1, y1) to (x2, y2), user coordinates, with the
// image before it.
void CheckSegment(const QImage& before, const QImage& after, const sonteva::PlotSurface& s,
                  float x1, float y1, float x2, float y2, sonteva::Rgb colour) {
    const int w = after.width();
    const int h = after.height();
    if (before.size() != after.size()) Fail("the image changed its size while drawing", w, h);
    const double ax = Device(x1, s.ScaleLeft(), s.ScaleWidth(), w);
    const double ay = Device(y1, s.ScaleTop(), s.ScaleHeight(), h);
    const double bx = Device(x2, s.ScaleLeft(), s.ScaleWidth(), w);
    const double by = Device(y2, s.ScaleTop(), s.ScaleHeight(), h);
    const bool placed = std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) &&
                        std::isfinite(by);
    // The pixels a segment may touch: its bounding box, one pixel wider for the rounding of a
    // cut end onto the edge (the surfaces draw one device pixel wide at this ratio).
    const double left = placed ? std::floor(std::min(ax, bx)) - 1 : 0;
    const double right = placed ? std::floor(std::max(ax, bx)) + 1 : -1;
    const double top = placed ? std::floor(std::min(ay, by)) - 1 : 0;
    const double bottom = placed ? std::floor(std::max(ay, by)) + 1 : -1;
    const std::uint32_t ink = Argb(colour);
    for (int py = 0; py < h; ++py) {
        const auto* was = reinterpret_cast<const std::uint32_t*>(before.constScanLine(py));
        const auto* now = reinterpret_cast<const std::uint32_t*>(after.constScanLine(py));
        for (int px = 0; px < w; ++px) {
            if (was[px] == now[px]) continue;
            if (!placed) Fail("a segment without a position changed a pixel", px, py);
            if (px < left || px > right || py < top || py > bottom) {
                std::fprintf(stderr, "segment (%g, %g) - (%g, %g) in device pixels of %d x %d\n",
                             ax, ay, bx, by, w, h);
                Fail("a pixel outside the segment changed", px, py);
            }
            if (now[px] != ink) Fail("a pixel took another colour than the segment's", px, py);
        }
    }
    // Both ends inside the image: both end pixels carry the colour.
    const auto inside = [&](double x, double y) { return x >= 0 && x < w && y >= 0 && y < h; };
    if (placed && inside(ax, ay) && inside(bx, by)) {
        for (const auto& [x, y] : {std::pair{ax, ay}, std::pair{bx, by}}) {
            const int px = static_cast<int>(std::floor(x));
            const int py = static_cast<int>(std::floor(y));
            if (reinterpret_cast<const std::uint32_t*>(after.constScanLine(py))[px] != ink)
                Fail("an end of a segment inside the image was not drawn", px, py);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // No display: Qt's offscreen platform, at a device pixel ratio of 1.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application and the surface live for the whole run (their allocations are made
    // once, before the first input, and stay reachable).
    new QApplication(*argc, *argv);
    g_surface = new sonteva::QtPlotSurface;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using sonteva::Rgb;
    FuzzedDataProvider in(data, size);
    sonteva::QtPlotSurface& s = *g_surface;
    // A drawing area from one pixel up to the plots' own 533 x 229, mostly small and fast.
    const int w = in.ConsumeBool() ? 533 : in.ConsumeIntegralInRange(1, 64);
    const int h = in.ConsumeBool() ? 229 : in.ConsumeIntegralInRange(1, 64);
    const int border = s.frameWidth();
    s.resize(w + 2 * border, h + 2 * border);
    s.Clear();
    if (s.Image().width() != w || s.Image().height() != h) Fail("image size", w, h);
    s.SetScaleLeft(AnyFloat(in));
    s.SetScaleTop(AnyFloat(in));
    s.SetScaleWidth(AnyFloat(in));
    s.SetScaleHeight(AnyFloat(in));

    float posX = 0;
    float posY = 0;
    bool positioned = false;  // the surface's position before the first call of this input
    for (int op = 0; op < 64 && in.remaining_bytes() > 0; ++op) {
        const int kind = in.ConsumeIntegralInRange(0, 5);
        const Rgb colour{in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>(),
                         0x40};  // never white, so that every drawn pixel shows
        const QImage before = s.Image().copy();
        switch (kind) {
            case 0: {
                const float x1 = AnyFloat(in), y1 = AnyFloat(in), x2 = AnyFloat(in),
                            y2 = AnyFloat(in);
                s.Line(x1, y1, x2, y2, colour);
                CheckSegment(before, s.Image(), s, x1, y1, x2, y2, colour);
                posX = x2;
                posY = y2;
                positioned = true;
                break;
            }
            case 1: {
                const float x = AnyFloat(in), y = AnyFloat(in);
                s.LineTo(x, y, colour);
                if (positioned) CheckSegment(before, s.Image(), s, posX, posY, x, y, colour);
                posX = x;
                posY = y;
                positioned = true;
                break;
            }
            case 2: {
                const float x = AnyFloat(in), y = AnyFloat(in);
                s.SetPoint(x, y, colour);
                CheckSegment(before, s.Image(), s, x, y, x, y, colour);
                posX = x;
                posY = y;
                positioned = true;
                break;
            }
            case 3: {
                const float x = AnyFloat(in), y = AnyFloat(in);
                s.SetPoint(x, y);
                CheckSegment(before, s.Image(), s, x, y, x, y, sonteva::colours::kForeground);
                posX = x;
                posY = y;
                positioned = true;
                break;
            }
            case 4:
                // A new scale between drawing calls, as the frame sets its own.
                switch (in.ConsumeIntegralInRange(0, 3)) {
                    case 0: s.SetScaleLeft(AnyFloat(in)); break;
                    case 1: s.SetScaleTop(AnyFloat(in)); break;
                    case 2: s.SetScaleWidth(AnyFloat(in)); break;
                    default: s.SetScaleHeight(AnyFloat(in)); break;
                }
                break;
            default:
                s.Clear();
                for (int py = 0; py < h; ++py) {
                    const auto* row = reinterpret_cast<const std::uint32_t*>(
                        s.Image().constScanLine(py));
                    for (int px = 0; px < w; ++px)
                        if (row[px] != 0xFFFFFFFFu) Fail("a pixel not white after clearing", px, py);
                }
                break;
        }
    }
    return 0;
}
