// A PlotSurface that records every drawing call, for tests that check what a user would see:
// which lines and points were drawn, where, in which colour and in which order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <vector>

#include "analysis/plot_surface.h"
#include "redraw/redraw.h"

namespace sonteva::testing {

struct DrawOp {
    enum class Kind { Line, Point };
    Kind kind = Kind::Line;
    // A line runs from (x1, y1) to (x2, y2), also when it was drawn from the current
    // position; a point sits at (x2, y2) with x1 = x2 and y1 = y2.
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
    // Empty for a point in the surface's foreground colour.
    std::optional<Rgb> colour;
    bool fromCurrentPosition = false;  // LineTo rather than Line

    bool IsVertical() const { return kind == Kind::Line && x1 == x2 && y1 != y2; }
    bool IsHorizontal() const { return kind == Kind::Line && y1 == y2 && x1 != x2; }
};

class RecordingSurface final : public PlotSurface {
public:
    RecordingSurface() = default;
    RecordingSurface(float left, float top, float width, float height) {
        SetScaleLeft(left);
        SetScaleTop(top);
        SetScaleWidth(width);
        SetScaleHeight(height);
    }

    void Clear() override {
        ops_.clear();
        ++clears_;
    }

    void Line(float x1, float y1, float x2, float y2, Rgb colour) override {
        ops_.push_back({DrawOp::Kind::Line, x1, y1, x2, y2, colour, false});
        MoveTo(x2, y2);
    }
    void LineTo(float x, float y, Rgb colour) override {
        ops_.push_back({DrawOp::Kind::Line, cx_, cy_, x, y, colour, true});
        MoveTo(x, y);
    }
    void SetPoint(float x, float y, Rgb colour) override {
        ops_.push_back({DrawOp::Kind::Point, x, y, x, y, colour, false});
        MoveTo(x, y);
    }
    void SetPoint(float x, float y) override {
        ops_.push_back({DrawOp::Kind::Point, x, y, x, y, std::nullopt, false});
        MoveTo(x, y);
    }
    void SetPenWidth(int width) override { penWidth_ = width; }

    const std::vector<DrawOp>& Ops() const { return ops_; }
    int Clears() const { return clears_; }
    int PenWidth() const { return penWidth_; }

    // Positions of the vertical lines of one colour, in drawing order.
    std::vector<float> VerticalLinesAt(Rgb colour) const {
        std::vector<float> xs;
        for (const DrawOp& op : ops_) {
            if (op.IsVertical() && op.colour == colour && !op.fromCurrentPosition) {
                xs.push_back(op.x1);
            }
        }
        return xs;
    }

    // Heights of the horizontal lines of one colour, in drawing order.
    std::vector<float> HorizontalLinesAt(Rgb colour) const {
        std::vector<float> ys;
        for (const DrawOp& op : ops_) {
            if (op.IsHorizontal() && op.colour == colour && !op.fromCurrentPosition) {
                ys.push_back(op.y1);
            }
        }
        return ys;
    }

    // The curve calls: every point and every line drawn from the current position.
    std::vector<DrawOp> CurveOps() const {
        std::vector<DrawOp> curve;
        std::copy_if(ops_.begin(), ops_.end(), std::back_inserter(curve), [](const DrawOp& op) {
            return op.kind == DrawOp::Kind::Point || op.fromCurrentPosition;
        });
        return curve;
    }

    // Whether every recorded coordinate is a finite float.
    bool AllFinite() const {
        return std::all_of(ops_.begin(), ops_.end(), [](const DrawOp& op) {
            return std::isfinite(op.x1) && std::isfinite(op.y1) && std::isfinite(op.x2) &&
                   std::isfinite(op.y2);
        });
    }

private:
    void MoveTo(float x, float y) {
        cx_ = x;
        cy_ = y;
    }

    std::vector<DrawOp> ops_;
    float cx_ = 0;
    float cy_ = 0;
    int clears_ = 0;
    int penWidth_ = 1;
};

// The three plots with the vertical scales the window starts with (the group delay plot's is
// replaced by every redraw), recorded.
struct RecordedPlots {
    RecordingSurface freq{0, 1, 1, -6};
    RecordingSurface phase{0, 182, 1, -364};
    RecordingSurface grpDelay{0, 1E-3F, 1, -1E-3F};
    PlotSurfaces surfaces{freq, phase, grpDelay};
};

}  // namespace sonteva::testing
