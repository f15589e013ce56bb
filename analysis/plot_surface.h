// The abstract drawing surface of the three plots: a user coordinate system of four
// single-precision values, clearing, one-pixel lines and points in RGB colours.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace sonteva {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const Rgb&) const = default;
};

namespace colours {
inline constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};
inline constexpr Rgb kGrey{0x80, 0x80, 0x80};        // decade lines, 10 dB lines
inline constexpr Rgb kLightGrey{0xE0, 0xE0, 0xE0};   // 2..9 lines, fine grids
inline constexpr Rgb kLightRed{0xFF, 0xC0, 0xC0};    // Fc marker, -3 dB, 45 degree lines
inline constexpr Rgb kLightBlue{0x00, 0xE0, 0xFF};   // Fs/2 marker, digital curve above Fs/2
inline constexpr Rgb kDarkRed{0xC0, 0x00, 0x00};     // 0 dB, 0/180 degree, zero delay lines
inline constexpr Rgb kGreen{0x00, 0xC0, 0x00};       // analog curves
inline constexpr Rgb kDarkBlue{0x00, 0x00, 0xC0};    // digital curves up to Fs/2
inline constexpr Rgb kForeground{0x00, 0x00, 0x00};  // surface foreground colour, never set
}  // namespace colours

// Coordinates reach the surfaces in single precision. A double beyond the float range
// saturates to the largest float of its sign instead of overflowing; NaN stays NaN.
inline float ToSingle(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax) return std::numeric_limits<float>::max();
    if (v < -kMax) return -std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

class PlotSurface {
public:
    virtual ~PlotSurface() = default;

    // Erases the persistent image to white.
    virtual void Clear() = 0;

    // User coordinates: x grows right from ScaleLeft over ScaleWidth, y from ScaleTop over
    // ScaleHeight (negative: y grows upwards). Plain stored values, held in single precision;
    // drawing already made does not move when they change.
    void SetScaleLeft(float v) { scaleLeft_ = v; }
    void SetScaleTop(float v) { scaleTop_ = v; }
    void SetScaleWidth(float v) { scaleWidth_ = v; }
    void SetScaleHeight(float v) { scaleHeight_ = v; }
    float ScaleLeft() const { return scaleLeft_; }
    float ScaleTop() const { return scaleTop_; }
    float ScaleWidth() const { return scaleWidth_; }
    float ScaleHeight() const { return scaleHeight_; }

    // One-pixel line; the current position becomes (x2, y2). Clipped silently.
    virtual void Line(float x1, float y1, float x2, float y2, Rgb colour) = 0;
    // Line from the current position; the position becomes (x, y).
    virtual void LineTo(float x, float y, Rgb colour) = 0;
    // One pixel in the given colour; the position becomes (x, y).
    virtual void SetPoint(float x, float y, Rgb colour) = 0;
    // One pixel in the surface's foreground colour; the position becomes (x, y).
    virtual void SetPoint(float x, float y) = 0;
    virtual void SetPenWidth(int width) = 0;

private:
    float scaleLeft_ = 0;
    float scaleTop_ = 0;
    float scaleWidth_ = 1;
    float scaleHeight_ = -1;
};

// A line from double-precision user coordinates, drawn only when every coordinate is finite:
// a marker at the logarithm of 0, say, or a scale that overflowed, has no place on a plot.
inline void LineIfFinite(PlotSurface& surface, double x1, double y1, double x2, double y2,
                         Rgb colour) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
        return;
    }
    surface.Line(ToSingle(x1), ToSingle(y1), ToSingle(x2), ToSingle(y2), colour);
}

}  // namespace sonteva
