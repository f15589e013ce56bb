// The plots' read-out on the real window: the mouse rests over a plot, the tooltip shows the
// frequency under it and both responses there; the values agree with the evaluator at that
// frequency and with the curve drawn in that column, and reading changes nothing.
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/plot_readout.h"
#include "analysis/response.h"
#include "tests/ui/window_invariants.h"

namespace sonteva::window_test {
namespace {

class PlotReadoutWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ShowAndActivate(w); }
    void TearDown() override { QToolTip::hideText(); }

    // Moves the mouse to the column of the plot's drawing area (row 100) and lets it rest
    // there: the tooltip event that Qt sends after the rest, at once.
    QString RestOn(QtPlotSurface* plot, int column) {
        const QPoint at = plot->contentsRect().topLeft() + QPoint(column, 100);
        QTest::mouseMove(plot, at);
        QHelpEvent rest(QEvent::ToolTip, at, plot->mapToGlobal(at));
        QApplication::sendEvent(plot, &rest);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // The frequency of a column's centre on the plot's logarithmic axis, in Hz.
    static double ColumnFrequency(const QtPlotSurface* plot, int column) {
        return std::pow(10.0, double{plot->ScaleLeft()} + (column + 0.5) / plot->DrawingSize().width() *
                                                              double{plot->ScaleWidth()});
    }

    CountedWarnings warnings;
    SontevaWindow w;
};

using ValueText = std::string (*)(const CascadeResponse&);

struct PlotCase {
    const char* view;
    const char* plot;
    ValueText text;
};

TEST_F(PlotReadoutWindowTest, ShowsTheEvaluatorsValuesAtTheFrequencyUnderTheMouse) {
    const PlotCase cases[] = {
        {"cmdAmplResp", "pbFrequResp",
         [](const CascadeResponse& r) { return DecibelText(r.magnitude); }},
        {"cmdPhaseResp", "pbPhaseResp", [](const CascadeResponse& r) { return DegreeText(r.phase); }},
        {"cmdGrpDelay", "pbGrpDelay", [](const CascadeResponse& r) { return DelayText(r.delay); }},
    };
    for (const PlotCase& c : cases) {
        Click(w.Control(c.view));
        auto* plot = Find<QtPlotSurface>(w, c.plot);
        for (int column : {0, 140, 266, 400, 532}) {
            const double f = ColumnFrequency(plot, column);
            DesignState all = w.State();
            all.AR = all.PR = all.GD = true;
            const double x = std::log10(f);
            const std::string analog = c.text(AnalogCascadeResponseAt(all, x, f));
            const std::string digital = c.text(DigitalCascadeResponseAt(all, x, f));
            const std::string expected = FormatEng(f) + "Hz\nanalog: " + analog +
                                         (f > w.State().Fs / 2 ? "\ndigital (mirror image above Fs/2): "
                                                               : "\ndigital: ") +
                                         digital;
            EXPECT_EQ(RestOn(plot, column).toStdString(), expected) << c.plot << " column " << column;
        }
    }
}

// The read-out's amplitudes lie on the curves drawn in the same column: the digital one on the
// dark blue curve, the analog one on the green curve (or on the blue one drawn over it where
// the two agree).
TEST_F(PlotReadoutWindowTest, AmplitudeReadOutLiesOnTheDrawnCurves) {
    auto* plot = Find<QtPlotSurface>(w, "pbFrequResp");
    const QImage image = plot->Image().convertToFormat(QImage::Format_RGB32);
    const QRgb green = qRgb(0x00, 0xC0, 0x00);
    const QRgb darkBlue = qRgb(0x00, 0x00, 0xC0);
    const auto valueAfter = [](const QString& text, const QString& key) {
        const qsizetype from = text.indexOf(key) + key.size();
        return text.mid(from, text.indexOf(QStringLiteral(" dB"), from) - from).toDouble();
    };
    const auto onCurve = [&](int column, double dB, std::initializer_list<QRgb> colours) {
        const double row = (dB / 20 - plot->ScaleTop()) / plot->ScaleHeight() * image.height();
        for (int y = 0; y < image.height(); ++y)
            for (QRgb colour : colours)
                if (image.pixel(column, y) == colour && std::abs(y + 0.5 - row) <= 2) return true;
        return false;
    };
    for (int column : {60, 200, 290, 330}) {
        const QString text = RestOn(plot, column);
        EXPECT_TRUE(onCurve(column, valueAfter(text, QStringLiteral("analog: ")), {green, darkBlue}))
            << "column " << column << ": " << text.toStdString();
        EXPECT_TRUE(onCurve(column, valueAfter(text, QStringLiteral("digital: ")), {darkBlue}))
            << "column " << column << ": " << text.toStdString();
    }
}

TEST_F(PlotReadoutWindowTest, ReadingChangesNoPixelNorTheFitAndAClickStillRedraws) {
    Click(w.Control("cmdGrpDelay"));
    auto* delayPlot = Find<QtPlotSurface>(w, "pbGrpDelay");
    auto* amplitudePlot = Find<QtPlotSurface>(w, "pbFrequResp");
    const QImage before = delayPlot->Image();
    const DesignState state = w.State();
    for (int column = 0; column < 533; column += 13) ASSERT_FALSE(RestOn(delayPlot, column).isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(delayPlot->Image(), before);
    EXPECT_EQ(w.State(), state);  // the group delay extremes that "Fit" reads included

    Click(w.Control("cmdAmplResp"));
    auto* brand = Find<QLabel>(w, "lblTesk");
    brand->show();  // the full redraw hides it
    ASSERT_FALSE(RestOn(amplitudePlot, 100).isEmpty());
    Click(amplitudePlot);
    EXPECT_TRUE(brand->isHidden());
}

}  // namespace
}  // namespace sonteva::window_test
