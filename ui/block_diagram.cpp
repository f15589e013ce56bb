#include "ui/block_diagram.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace sonteva {
namespace {

// Places are pixel centres; the painter is shifted by half a pixel so that a 1-pixel line through
// a place covers exactly one row or column of pixels (crisp at any integer device pixel ratio).
constexpr qreal kRowSignal = 37;
constexpr qreal kRowDelay1 = 116;
constexpr qreal kRowDelay2 = 195;

constexpr qreal kColInput = 21;
constexpr qreal kColGain = 79;
constexpr qreal kColFeedbackAdder = 150;
constexpr qreal kColFeedbackCoeff = 231;
constexpr qreal kColDelayLine = 300;
constexpr qreal kColForwardCoeff = 368;
constexpr qreal kColForwardAdder = 452;
constexpr qreal kColOutput = 509;

constexpr qreal kRadiusTerminal = 3;
constexpr qreal kRadiusCoeff = 24;
constexpr qreal kRadiusAdder = 12;
constexpr qreal kRadiusNode = 3.5;

// Outlines lie inside the nominal radius (pixels r-2..r from the centre), so the circles of the
// top and bottom rows end exactly on rows 13 and 219.
constexpr qreal kOutlineWidth = 3;

// Delay boxes: 33 x 33 pixels including their outline.
constexpr qreal kDelayHalf = 16;
constexpr qreal kDelay1Top = 59;
constexpr qreal kDelay2Top = 138;

constexpr qreal kArrowLength = 8;
constexpr qreal kArrowHalfWidth = 3.5;

// Letter sizes: a coefficient name, and the smaller names stacked in a fraction.
struct LetterSize {
    int main;
    int subscript;
    qreal subscriptDrop;  // baseline of a subscript below the main baseline
};
constexpr LetterSize kNameSize{18, 12, 4};
constexpr LetterSize kFractionSize{16, 11, 3};

// Distance from a shape's centre to its outer edge, where arrows end and lines start.
constexpr qreal Edge(qreal radius) { return radius + 0.5; }
constexpr qreal kTerminalEdge = kRadiusTerminal + kOutlineWidth / 2;

QFont LabelFont(int pixelSize, bool italic) {
    QFont font;
    font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                      QStringLiteral("DejaVu Serif")});
    font.setStyleHint(QFont::Serif, QFont::PreferAntialias);
    font.setPixelSize(pixelSize);
    font.setItalic(italic);
    return font;
}

// A piece of a formula label: main-size or subscript text, italic for variable names.
struct Run {
    QString text;
    bool subscript = false;
    bool italic = false;
};

// A formula label laid out along one baseline (origin at the start of the main baseline).
class Label {
public:
    Label(QPainter& painter, std::initializer_list<Run> runs, LetterSize size = kNameSize) {
        qreal x = 0;
        for (const Run& run : runs) {
            Piece piece{run.text, LabelFont(run.subscript ? size.subscript : size.main, run.italic),
                        QPointF(x, run.subscript ? size.subscriptDrop : 0)};
            const QFontMetricsF metrics(piece.font, painter.device());
            bounds_ = bounds_.united(metrics.tightBoundingRect(run.text).translated(piece.at));
            x += metrics.horizontalAdvance(run.text);
            // A small gap after an italic letter keeps its overhang off an upright subscript.
            if (run.italic && !run.subscript) x += 1;
            pieces_.push_back(std::move(piece));
        }
    }

    const QRectF& Bounds() const { return bounds_; }

    void DrawAt(QPainter& painter, QPointF origin) const {
        for (const Piece& piece : pieces_) {
            painter.setFont(piece.font);
            painter.drawText(origin + piece.at, piece.text);
        }
    }

    void DrawCentredOn(QPainter& painter, QPointF centre) const {
        DrawAt(painter, centre - bounds_.center());
    }

private:
    struct Piece {
        QString text;
        QFont font;
        QPointF at;
    };
    std::vector<Piece> pieces_;
    QRectF bounds_;
};

class Sketch {
public:
    explicit Sketch(QPainter& painter) : painter_(painter) {}

    // A circle of the given radius whose 3-pixel outline lies just inside that radius.
    void Circle(QPointF centre, qreal radius) {
        painter_.setPen(Pen(kOutlineWidth));
        painter_.setBrush(Qt::NoBrush);
        const qreal penRadius = Edge(radius) - kOutlineWidth / 2;
        painter_.drawEllipse(centre, penRadius, penRadius);
    }

    // An open terminal: the 3-pixel outline is centred on the radius, leaving a visible hole.
    void Terminal(QPointF centre) {
        painter_.setPen(Pen(kOutlineWidth));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawEllipse(centre, kRadiusTerminal, kRadiusTerminal);
    }

    void Node(QPointF centre) {
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(Qt::black);
        painter_.drawEllipse(centre, kRadiusNode, kRadiusNode);
    }

    void Adder(QPointF centre) {
        Circle(centre, kRadiusAdder);
        // The plus is drawn as two strokes, so it sits exactly in the middle at any scale.
        const qreal arm = kRadiusAdder - 6;
        painter_.setPen(Pen(1.5));
        painter_.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
        painter_.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
    }

    void CoefficientCircle(QPointF centre, const Label& label) {
        Circle(centre, kRadiusCoeff);
        painter_.setPen(Qt::black);
        label.DrawCentredOn(painter_, centre);
    }

    // numerator over denominator, centred on the circle's centre.
    void FractionCircle(QPointF centre, const Label& numerator, const Label& denominator) {
        Circle(centre, kRadiusCoeff);
        constexpr qreal gap = 2;
        const qreal barHalf = std::max(numerator.Bounds().width(), denominator.Bounds().width()) / 2 + 1;
        painter_.setPen(Pen(1));
        painter_.drawLine(centre - QPointF(barHalf, 0), centre + QPointF(barHalf, 0));
        painter_.setPen(Qt::black);
        const QRectF& top = numerator.Bounds();
        numerator.DrawAt(painter_, QPointF(centre.x() - top.center().x(), centre.y() - gap - top.bottom()));
        const QRectF& bottom = denominator.Bounds();
        denominator.DrawAt(painter_,
                           QPointF(centre.x() - bottom.center().x(), centre.y() + gap + 0.5 - bottom.top()));
    }

    void DelayBox(qreal top, const Label& label) {
        const qreal inset = kOutlineWidth / 2 - 0.5;  // outline inside the box's outer pixels
        const QRectF outline(QPointF(kColDelayLine - kDelayHalf + inset, top + inset),
                             QPointF(kColDelayLine + kDelayHalf - inset, top + 2 * kDelayHalf - inset));
        QPen pen = Pen(kOutlineWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter_.setPen(pen);
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(outline);
        painter_.setPen(Qt::black);
        label.DrawCentredOn(painter_, QPointF(kColDelayLine, top + kDelayHalf));
    }

    // A 1-pixel connection through the given points, without a head.
    void Line(std::initializer_list<QPointF> points) {
        QPainterPath path;
        path.moveTo(*points.begin());
        for (auto it = points.begin() + 1; it != points.end(); ++it) path.lineTo(*it);
        QPen pen = Pen(1);
        pen.setJoinStyle(Qt::MiterJoin);
        painter_.setPen(pen);
        painter_.setBrush(Qt::NoBrush);
        painter_.drawPath(path);
    }

    // A connection through the given points ending in a filled triangle whose tip is the last point.
    void Arrow(std::initializer_list<QPointF> points) {
        std::vector<QPointF> shaft(points);
        const QPointF tip = shaft.back();
        const QPointF from = shaft[shaft.size() - 2];
        const QPointF delta = tip - from;
        const qreal length = std::hypot(delta.x(), delta.y());
        const QPointF along = delta / length;
        const QPointF across(-along.y(), along.x());
        const QPointF base = tip - along * kArrowLength;
        // The shaft runs one pixel into the head so that no seam shows between them.
        shaft.back() = base + along;
        QPainterPath path;
        path.moveTo(shaft.front());
        for (std::size_t n = 1; n < shaft.size(); ++n) path.lineTo(shaft[n]);
        QPen pen = Pen(1);
        pen.setJoinStyle(Qt::MiterJoin);
        painter_.setPen(pen);
        painter_.setBrush(Qt::NoBrush);
        painter_.drawPath(path);

        painter_.setPen(Qt::NoPen);
        painter_.setBrush(Qt::black);
        painter_.drawPolygon(QPolygonF({tip, base + across * kArrowHalfWidth, base - across * kArrowHalfWidth}));
    }

private:
    static QPen Pen(qreal width) {
        QPen pen(Qt::black, width);
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    }

    QPainter& painter_;
};

void DrawStage(QPainter& painter) {
    Sketch sketch(painter);
    const Label k(painter, {{"k", false, true}, {"i", true, true}});
    const Label minusA1(painter, {{QString(QChar(0x2212)), false, false}, {"a", false, true},
                                  {"1", true, false}, {"i", true, true}});
    const Label minusA2(painter, {{QString(QChar(0x2212)), false, false}, {"a", false, true},
                                  {"2", true, false}, {"i", true, true}});
    const Label b0(painter, {{"b", false, true}, {"0", true, false}, {"i", true, true}}, kFractionSize);
    const Label b1(painter, {{"b", false, true}, {"1", true, false}, {"i", true, true}}, kFractionSize);
    const Label b2(painter, {{"b", false, true}, {"2", true, false}, {"i", true, true}}, kFractionSize);
    const Label delay(painter, {{"T", false, true}});

    const QPointF input(kColInput, kRowSignal);
    const QPointF gain(kColGain, kRowSignal);
    const QPointF inputAdder(kColFeedbackAdder, kRowSignal);
    const QPointF tap0(kColDelayLine, kRowSignal);
    const QPointF outputAdder(kColForwardAdder, kRowSignal);
    const QPointF output(kColOutput, kRowSignal);
    const QPointF feedbackAdder(kColFeedbackAdder, kRowDelay1);
    const QPointF a1(kColFeedbackCoeff, kRowDelay1);
    const QPointF tap1(kColDelayLine, kRowDelay1);
    const QPointF b1Circle(kColForwardCoeff, kRowDelay1);
    const QPointF forwardAdder(kColForwardAdder, kRowDelay1);
    const QPointF a2(kColFeedbackCoeff, kRowDelay2);
    const QPointF tap2(kColDelayLine, kRowDelay2);
    const QPointF b2Circle(kColForwardCoeff, kRowDelay2);

    const QPointF right(1, 0);
    const QPointF down(0, 1);

    // x[n] through the gain into the input adder; w[n] to the tap, through "1" to the output.
    sketch.Terminal(input);
    sketch.Arrow({input + right * kTerminalEdge, gain - right * Edge(kRadiusCoeff)});
    sketch.CoefficientCircle(gain, k);
    sketch.Arrow({gain + right * Edge(kRadiusCoeff), inputAdder - right * Edge(kRadiusAdder)});
    sketch.Adder(inputAdder);
    sketch.Line({inputAdder + right * Edge(kRadiusAdder), tap0});
    sketch.Line({tap0, outputAdder - right * Edge(kRadiusAdder)});
    sketch.Adder(outputAdder);
    sketch.Arrow({outputAdder + right * Edge(kRadiusAdder), output - right * kTerminalEdge});
    sketch.Terminal(output);

    // The delay line: w[n] -> T -> w[n-1] -> T -> w[n-2].
    sketch.Arrow({tap0, QPointF(kColDelayLine, kDelay1Top - 0.5)});
    sketch.DelayBox(kDelay1Top, delay);
    sketch.Arrow({QPointF(kColDelayLine, kDelay1Top + 2 * kDelayHalf + 0.5), tap1 - down * kRadiusNode});
    sketch.Arrow({tap1, QPointF(kColDelayLine, kDelay2Top - 0.5)});
    sketch.DelayBox(kDelay2Top, delay);
    sketch.Arrow({QPointF(kColDelayLine, kDelay2Top + 2 * kDelayHalf + 0.5), tap2 - down * kRadiusNode});

    // Feedback: -a1 w[n-1] and -a2 w[n-2] summed into the input adder.
    sketch.Arrow({tap1, a1 + right * Edge(kRadiusCoeff)});
    sketch.CoefficientCircle(a1, minusA1);
    sketch.Arrow({a1 - right * Edge(kRadiusCoeff), feedbackAdder + right * Edge(kRadiusAdder)});
    sketch.Adder(feedbackAdder);
    sketch.Arrow({feedbackAdder - down * Edge(kRadiusAdder), inputAdder + down * Edge(kRadiusAdder)});
    sketch.Arrow({tap2, a2 + right * Edge(kRadiusCoeff)});
    sketch.CoefficientCircle(a2, minusA2);
    sketch.Arrow({a2 - right * Edge(kRadiusCoeff), QPointF(kColFeedbackAdder, kRowDelay2),
                  feedbackAdder + down * Edge(kRadiusAdder)});

    // Feed-forward: (b1/b0) w[n-1] and (b2/b0) w[n-2] summed into the output adder.
    sketch.Arrow({tap1, b1Circle - right * Edge(kRadiusCoeff)});
    sketch.FractionCircle(b1Circle, b1, b0);
    sketch.Arrow({b1Circle + right * Edge(kRadiusCoeff), forwardAdder - right * Edge(kRadiusAdder)});
    sketch.Adder(forwardAdder);
    sketch.Arrow({forwardAdder - down * Edge(kRadiusAdder), outputAdder + down * Edge(kRadiusAdder)});
    sketch.Arrow({tap2, b2Circle - right * Edge(kRadiusCoeff)});
    sketch.FractionCircle(b2Circle, b2, b0);
    sketch.Arrow({b2Circle + right * Edge(kRadiusCoeff), QPointF(kColForwardAdder, kRowDelay2),
                  forwardAdder + down * Edge(kRadiusAdder)});

    // Branch nodes last, so the lines leaving them start under a clean dot.
    sketch.Node(tap0);
    sketch.Node(tap1);
    sketch.Node(tap2);
}

}  // namespace

QImage BlockDiagramPicture(qreal devicePixelRatio) {
    const qreal ratio =
        std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? std::min<qreal>(devicePixelRatio, 8) : 1.0;
    QImage image(qRound(kBlockDiagramWidth * ratio), qRound(kBlockDiagramHeight * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(0.5, 0.5);
    DrawStage(painter);
    return image;
}

}  // namespace sonteva
