// One time-response plot of the companion window: the double run of the cascade as a broad
// line and, overlaid, a target's run of the same stages as a thin one, against the sample number; a dashed
// line at the value the response settles at. Long runs are drawn one pixel column at a time
// (a stroke over every sample of the column), so no sample is lost and the cost of drawing
// does not grow with the samples.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace sonteva {

class TimeResponsePlot : public QWidget {
    Q_OBJECT

public:
    TimeResponsePlot(const QString& title, QWidget* parent = nullptr);

    struct Curves {
        std::vector<double> exact;   // the double run
        std::vector<double> target;  // empty without a target
        QString targetName;
        int samples = 0;             // the run's length (the curves may stop earlier)
        std::optional<double> level; // dashed reference line (the final value), if any
        std::optional<int> growsFrom;  // the double run leaves the drawable range there
    };
    void SetCurves(std::shared_ptr<const Curves> curves);
    const Curves* CurvesShown() const { return curves_.get(); }

    // The vertical range drawn, bottom and top, and the framed area it fills (for tests).
    std::pair<double, double> ValueRange() const { return {bottom_, top_}; }
    QRectF PlotArea() const;

    static QColor ExactColour() { return {0x00, 0x40, 0xC0}; }
    static QColor TargetColour() { return {0xE0, 0x60, 0x00}; }

    QSize sizeHint() const override { return {560, 250}; }
    QSize minimumSizeHint() const override { return {260, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString TitleLine() const;
    QStringList LegendNames() const;
    bool LegendBelowTitle() const;
    double LeftMargin() const;
    void FindRange();
    void DrawFrame(QPainter& p, const QRectF& area, int samples) const;
    // Texts of the frame, laid out once and kept.
    const QStaticText& Laid(const QString& text) const;
    double Width(const QString& text) const;
    void DrawText(QPainter& p, QPointF baseline, const QString& text) const;

    QString title_;
    std::shared_ptr<const Curves> curves_;
    double bottom_ = -1;
    double top_ = 1;

    struct FrameKey {
        double bottom = 0;
        double top = 0;
        int samples = 0;
        QSize size;
        qreal ratio = 1;
        QString targetName;  // empty without a target curve
        std::optional<int> growsFrom;
        bool operator==(const FrameKey&) const = default;
    };
    std::optional<FrameKey> frameKey_;
    QPixmap frame_;
    mutable QHash<QString, QStaticText> laidTexts_;
};

}  // namespace sonteva
