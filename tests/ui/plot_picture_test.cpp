// The plots' right-click menu and "Save picture…" on the real window: the menu on each plot,
// entries added from outside, clicks and read-outs as before; the picture is what the screen
// shows of the plot and its axis captions, pixel for pixel in PNG at scale 1, sharp at scale 2,
// vectors in SVG; a failed save says why and leaves nothing behind.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/ui/full_disk.h"
#include "tests/ui/window_invariants.h"
#include "ui/plot_menu.h"
#include "ui/save_picture.h"

namespace sonteva::window_test {
namespace {

// The plots with their view buttons and the labels that caption their axes.
struct PlotView {
    const char* button;
    const char* plot;
    std::vector<const char*> captions;
};
const std::vector<PlotView>& Plots() {
    static const std::vector<PlotView> plots{
        {"cmdAmplResp", "pbFrequResp", {"lblFLeft", "lblFRight", "lblATop", "lblABottom"}},
        {"cmdPhaseResp",
         "pbPhaseResp",
         {"lblFLeft", "lblFRight", "lblPTop", "lblPpos90", "lblPnull", "lblPneg90", "lblPBottom"}},
        {"cmdGrpDelay",
         "pbGrpDelay",
         {"lblFLeft", "lblFRight", "lblGD10", "lblGD9", "lblGD6", "lblGD5", "lblGD4", "lblGD1",
          "lblGD0"}},
    };
    return plots;
}

// Colours closer than this in every channel count as the same (anti-aliased edges).
bool Close(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Whether c is s laid with at least `coverage` over `under`: an anti-aliased edge of s.
bool BlendOf(QRgb c, QRgb s, QRgb under, double coverage = 0) {
    const double d[3] = {double(qRed(s) - qRed(under)), double(qGreen(s) - qGreen(under)),
                         double(qBlue(s) - qBlue(under))};
    const double e[3] = {double(qRed(c) - qRed(under)), double(qGreen(c) - qGreen(under)),
                         double(qBlue(c) - qBlue(under))};
    const double norm = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double t =
        norm == 0 ? 0 : std::clamp((e[0] * d[0] + e[1] * d[1] + e[2] * d[2]) / norm, 0.0, 1.0);
    for (int i = 0; i < 3; ++i)
        if (std::abs(e[i] - t * d[i]) > 40) return false;
    return norm == 0 || t >= coverage;
}

// The share of the pixels of `a` that differ from `background` and find a pixel of nearly
// their colour in `b` within `radius` pixels of the same place (b may be k times larger), or
// one that is their colour smoothed over the plot's white or the background by at least a third.
double Found(const QImage& a, const QImage& b, QRgb background, int radius) {
    const int k = b.width() / a.width();
    long inked = 0;
    long found = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb c = a.pixel(x, y);
            if (Close(c, background, 24)) continue;
            ++inked;
            bool hit = false;
            for (int dy = -radius; dy <= radius + k - 1 && !hit; ++dy)
                for (int dx = -radius; dx <= radius + k - 1 && !hit; ++dx) {
                    const int bx = x * k + dx;
                    const int by = y * k + dy;
                    hit =
                        b.valid(bx, by) && (Close(b.pixel(bx, by), c, 64) ||
                                            BlendOf(b.pixel(bx, by), c, qRgb(255, 255, 255), 0.3) ||
                                            BlendOf(b.pixel(bx, by), c, background, 0.3));
                }
            found += hit;
        }
    }
    return inked == 0 ? 0.0 : double(found) / double(inked);
}

// The share of the pixels of `drawn` (other than `background`) that the screen explains: a
// pixel of nearly their colour within `radius`, or one whose anti-aliased edge over the screen's
// pixel at that place they are. screen: of the same size as drawn.
double Explained(const QImage& drawn, const QImage& screen, QRgb background, int radius) {
    long inked = 0;
    long explained = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb c = drawn.pixel(x, y);
            if (Close(c, background, 24)) continue;
            ++inked;
            const QRgb under = screen.pixel(x, y);
            bool hit = false;
            for (int dy = -radius; dy <= radius && !hit; ++dy)
                for (int dx = -radius; dx <= radius && !hit; ++dx)
                    hit = screen.valid(x + dx, y + dy) &&
                          BlendOf(c, screen.pixel(x + dx, y + dy), under);
            explained += hit;
        }
    }
    return inked == 0 ? 0.0 : double(explained) / double(inked);
}

class PlotPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        savedDialog = PictureDialog();
        savedMessage = ShowPictureMessage();
        PictureDialog() = [this](QWidget*,
                                 const QString& suggested) -> std::optional<PictureChoice> {
            suggestions.push_back(suggested);
            return answer;
        };
        ShowPictureMessage() = [this](QWidget*, const QString& text) { messages.push_back(text); };
        ShowAndActivate(w);
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        QToolTip::hideText();
        PictureDialog() = savedDialog;
        ShowPictureMessage() = savedMessage;
    }

    QtPlotSurface* Plot(const PlotView& v) const { return Find<QtPlotSurface>(w, v.plot); }

    // Right-clicks the plot, as a mouse does, and returns the menu that opens.
    QMenu* RightClick(QWidget* plot) {
        const QPoint at(60, 50);
        QTest::mousePress(plot, Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, plot->mapToGlobal(at));
        QApplication::sendEvent(plot, &event);
        QTest::mouseRelease(plot, Qt::RightButton, {}, at);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    static QAction* Entry(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    }

    // The plot and its visible captions where the window shows them: the picture's frame.
    QRect PictureFrame(const PlotView& v) const {
        QRect frame = Plot(v)->geometry();
        for (const char* caption : v.captions)
            if (w.Control(caption)->isVisibleTo(&w)) frame |= w.Control(caption)->geometry();
        return frame;
    }

    // The screen inside the picture's frame with every other control taken away: what the
    // picture must show.
    QImage ScreenOfPlot(const PlotView& v) {
        const QRect frame = PictureFrame(v);
        std::vector<QWidget*> hidden;
        for (QWidget* child : w.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible() || !child->geometry().intersects(frame) || child == Plot(v))
                continue;
            bool caption = false;
            for (const char* c : v.captions) caption = caption || child == w.Control(c);
            if (!caption) {
                child->hide();
                hidden.push_back(child);
            }
        }
        const QImage screen = w.grab(frame).toImage().convertToFormat(QImage::Format_RGB32);
        for (QWidget* child : hidden) child->show();
        return screen;
    }

    QRgb Background() const { return w.palette().color(QPalette::Window).rgb(); }

    QString Path(const QString& name) const { return folder.filePath(name); }

    static QImage Read(const QString& path) {
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    static QImage RenderSvg(const QString& path, QSize size) {
        QSvgRenderer svg(path);
        QImage out(size, QImage::Format_RGB32);
        out.fill(Qt::magenta);
        QPainter p(&out);
        svg.render(&p);
        return out;
    }

    CountedWarnings warnings;
    SontevaWindow w;
    QTemporaryDir folder;
    PictureDialogFunction savedDialog;
    PictureMessageFunction savedMessage;
    std::optional<PictureChoice> answer;
    std::vector<QString> suggestions;
    std::vector<QString> messages;
};

TEST_F(PlotPictureTest, EveryPlotHasTheMenuWithSavePictureAndTheEntriesAddedToIt) {
    QAction extra(QStringLiteral("Extra entry"));
    int extraChosen = 0;
    QObject::connect(&extra, &QAction::triggered, [&] { ++extraChosen; });
    w.PlotContextMenu().AddAction(&extra);
    for (const PlotView& v : Plots()) {
        Click(w.Control(v.button));
        QMenu* menu = RightClick(Plot(v));
        ASSERT_NE(menu, nullptr) << v.plot;
        EXPECT_EQ(w.PlotContextMenu().CurrentPlot(), Plot(v)) << v.plot;
        ASSERT_NE(Entry(menu, QStringLiteral("Save picture\u2026")), nullptr) << v.plot;
        ASSERT_NE(Entry(menu, QStringLiteral("Extra entry")), nullptr) << v.plot;
        Entry(menu, QStringLiteral("Extra entry"))->trigger();
        menu->close();

        // "Save picture…" asks where, then writes this plot's picture there.
        answer = PictureChoice{Path(QString::fromLatin1(v.plot) + ".png"), 1};
        menu = RightClick(Plot(v));
        ASSERT_NE(menu, nullptr) << v.plot;
        Entry(menu, QStringLiteral("Save picture\u2026"))->trigger();
        menu->close();
        ASSERT_FALSE(suggestions.empty());
        EXPECT_TRUE(suggestions.back().endsWith(".png")) << suggestions.back().toStdString();
        EXPECT_EQ(Read(answer->path), ScreenOfPlot(v)) << v.plot;
    }
    EXPECT_EQ(extraChosen, 3);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PlotPictureTest, RightClickLeavesTheLeftClickRedrawAndTheReadOutAsTheyWere) {
    QtPlotSurface* amplitude = Find<QtPlotSurface>(w, "pbFrequResp");
    QLabel* brand = Find<QLabel>(w, "lblTesk");
    ASSERT_TRUE(brand->isVisible());  // shown until the next redraw
    QMenu* menu = RightClick(amplitude);
    ASSERT_NE(menu, nullptr);
    menu->close();
    EXPECT_TRUE(brand->isVisible()) << "a right click redrew";
    Click(amplitude);
    EXPECT_FALSE(brand->isVisible()) << "a left click did not redraw";

    const QPoint at = amplitude->contentsRect().topLeft() + QPoint(200, 100);
    QTest::mouseMove(amplitude, at);
    QHelpEvent rest(QEvent::ToolTip, at, amplitude->mapToGlobal(at));
    QApplication::sendEvent(amplitude, &rest);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Hz"))) << QToolTip::text().toStdString();
}

// PNG at scale 1 is the screen; at scale 2 twice the size and the same drawing, redrawn.
TEST_F(PlotPictureTest, PngIsTheScreenAtScaleOneAndTheSameDrawingAtScaleTwo) {
    for (const PlotView& v : Plots()) {
        Click(w.Control(v.button));
        QString error;
        ASSERT_TRUE(WritePicture(*Plot(v), Path("one.png"), 1, &error)) << error.toStdString();
        ASSERT_TRUE(WritePicture(*Plot(v), Path("two.png"), 2, &error)) << error.toStdString();
        const QImage screen = ScreenOfPlot(v);
        const QImage one = Read(Path("one.png"));
        const QImage two = Read(Path("two.png"));
        EXPECT_EQ(one, screen) << v.plot;
        EXPECT_EQ(two.size(), screen.size() * 2) << v.plot;
        // Every curve and grid pixel of the screen is there at twice the place, and nothing
        // else is drawn (the captions' glyphs are drawn afresh, hence one pixel of slack).
        EXPECT_GT(Found(screen, two, Background(), 1), 0.99) << v.plot;
        EXPECT_GT(Explained(two, screen.scaled(two.size()), Background(), 2), 0.96) << v.plot;
        // Redrawn, not enlarged: in an enlargement every 2 x 2 block of the drawing area would
        // be of one colour.
        const QRect area = Plot(v)->contentsRect().translated(Plot(v)->geometry().topLeft() -
                                                              PictureFrame(v).topLeft());
        int split = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                split += two.pixel(2 * x, 2 * y) != two.pixel(2 * x + 1, 2 * y + 1);
        EXPECT_GT(split, 0) << v.plot;
    }
}

// SVG: the lines are paths, not an embedded image, and rendered they look like the screen.
TEST_F(PlotPictureTest, SvgIsVectorsThatRenderLikeTheScreen) {
    for (const PlotView& v : Plots()) {
        Click(w.Control(v.button));
        const QImage screen = ScreenOfPlot(v);
        for (const double scale : {1.0, 2.0}) {
            QString error;
            ASSERT_TRUE(WritePicture(*Plot(v), Path("plot.svg"), scale, &error))
                << error.toStdString();
            QFile file(Path("plot.svg"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            EXPECT_FALSE(text.contains("<image")) << v.plot;
            EXPECT_TRUE(text.contains("<polyline")) << v.plot;
            QSvgRenderer svg(Path("plot.svg"));
            ASSERT_TRUE(svg.isValid()) << v.plot;
            EXPECT_EQ(svg.viewBox().size(), screen.size()) << v.plot;
            const QImage rendered = RenderSvg(Path("plot.svg"), screen.size() * scale);
            EXPECT_GT(Found(screen, rendered, Background(), 1), 0.97) << v.plot << " x" << scale;
            // The renderer smooths every edge, and where two curves cross their blend is
            // nobody's colour: some slack for those.
            EXPECT_GT(Explained(rendered, screen.scaled(rendered.size()), Background(), 2), 0.92)
                << v.plot << " x" << scale;
        }
    }
}

// A picture for a report: the screen's picture whole inside it, and around it the axes named,
// a number at each decade (and every 20 dB), the curves' legend, and a description of the
// picture rather than of the control ("click to redraw").
TEST_F(PlotPictureTest, AReportPictureNamesItsAxesAndCurves) {
    for (const PlotView& v : Plots()) {
        Click(w.Control(v.button));
        const QImage screen = ScreenOfPlot(v);
        QString error;
        ASSERT_TRUE(WritePicture(*Plot(v), Path("report.png"), 1, &error, true)) << error.toStdString();
        const QImage report = Read(Path("report.png"));
        ASSERT_GT(report.width(), screen.width()) << v.plot;
        ASSERT_GT(report.height(), screen.height()) << v.plot;
        // The plot as the screen shows it stands in it unchanged (the numbers between the
        // captions go beside it).
        const QRect plot(Plot(v)->geometry().topLeft() - PictureFrame(v).topLeft(), Plot(v)->size());
        const QImage drawn = screen.copy(plot);
        bool inside = false;
        for (int y = 0; y <= report.height() - drawn.height() && !inside; ++y)
            for (int x = 0; x <= report.width() - drawn.width() && !inside; ++x)
                inside = report.copy(x, y, drawn.width(), drawn.height()) == drawn;
        EXPECT_TRUE(inside) << v.plot;
        if (const char* dir = std::getenv("SONTEVA_SCREENSHOT_DIR"))
            report.save(QString::fromUtf8(dir) + QStringLiteral("/report-") +
                        QString::fromLatin1(v.plot) + QStringLiteral(".png"));
        // The legend's colours are drawn.
        int green = 0;
        for (int y = 0; y < report.height(); ++y)
            for (int x = 0; x < report.width(); ++x) green += report.pixel(x, y) == qRgb(0, 0xC0, 0);
        EXPECT_GT(green, 0) << v.plot;

        ASSERT_TRUE(WritePicture(*Plot(v), Path("report.svg"), 1, &error, true)) << error.toStdString();
        QFile file(Path("report.svg"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const char* words : {"Frequency (Hz, logarithmic)", ">analog<", ">digital<", ">1 kHz<",
                                  ">10 kHz<"})
            EXPECT_TRUE(text.contains(QLatin1String(words))) << v.plot << " " << words;
        if (std::string_view(v.plot) == "pbFrequResp") {
            EXPECT_TRUE(text.contains(QStringLiteral("Amplitude (dB)")));
            EXPECT_TRUE(text.contains(QStringLiteral(">-40 dB<"))) << "the values between the ends";
        }
        EXPECT_FALSE(text.contains(QStringLiteral("click"))) << v.plot;
        EXPECT_TRUE(text.contains(QStringLiteral("from 100 Hz to 100 kHz"))) << v.plot;
    }
}

// A folder nobody may write to: made read-only, or, for a process that writes anywhere (root),
// sysfs.
QString ReadOnlyFolder(const QTemporaryDir& base) {
    const QString path = base.filePath(QStringLiteral("read-only"));
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0) return path;
    return QStringLiteral("/sys");
}

TEST_F(PlotPictureTest, AFailedSaveSaysWhyAndLeavesNothingBehind) {
    QDir().mkpath(Path("taken.png"));  // a folder where the file should go
    const QString readOnly = ReadOnlyFolder(folder);
    struct Case {
        QString path;
        const char* why;
    };
    const Case cases[] = {
        {QDir(readOnly).filePath("plot.png"), "a read-only folder"},
        {QDir(readOnly).filePath("plot.svg"), "a read-only folder, SVG"},
        {Path("missing/plot.png"), "a folder that does not exist"},
        {Path("taken.png"), "a folder of that name"},
        {Path("plot.jpg"), "neither PNG nor SVG"},
    };
    QtPlotSurface* plot = Find<QtPlotSurface>(w, "pbFrequResp");
    for (const Case& c : cases) {
        const QDir dir = QFileInfo(c.path).absoluteDir();
        const QStringList before = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        QString error;
        EXPECT_FALSE(WritePicture(*plot, c.path, 1, &error)) << c.why;
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(c.path)))
            << c.why << ": " << error.toStdString();
        EXPECT_GT(error.section('\n', 1).trimmed().size(), 3)
            << c.why << ": " << error.toStdString();
        EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before) << c.why;
    }
    EXPECT_TRUE(QFileInfo(Path("taken.png")).isDir());

    // Through the menu: the message comes up with the reason.
    answer = PictureChoice{cases[0].path, 2};
    QMenu* menu = RightClick(plot);
    ASSERT_NE(menu, nullptr);
    Entry(menu, QStringLiteral("Save picture\u2026"))->trigger();
    menu->close();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages.front().contains(QDir::toNativeSeparators(cases[0].path)));
}

// A save over an existing picture replaces it whole.
TEST_F(PlotPictureTest, ASaveReplacesAnOlderPicture) {
    QFile old(Path("plot.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older picture");
    old.close();
    QString error;
    ASSERT_TRUE(WritePicture(*Find<QtPlotSurface>(w, "pbFrequResp"), Path("plot.png"), 1, &error));
    EXPECT_EQ(Read(Path("plot.png")), ScreenOfPlot(Plots().front()));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"plot.png"});
}

// "Save picture\u2026" over an older picture on a full disk, as PNG or SVG: the older
// picture stays byte for byte, nothing is left beside it, and the message names the file and
// the system's reason.
TEST_F(PlotPictureTest, ASaveOnAFullDiskKeepsTheOlderPictureAndSaysWhy) {
    const QString disk = Path("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    FullDisk full(disk);
    QtPlotSurface* plot = Find<QtPlotSurface>(w, "pbFrequResp");
    for (const char* name : {"plot.png", "plot.svg"}) {
        SCOPED_TRACE(name);
        const QString path = QDir(disk).filePath(QString::fromLatin1(name));
        QString error;
        ASSERT_TRUE(WritePicture(*plot, path, 1, &error)) << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray old = file.readAll();
        file.close();
        Click(w.Control("cmdFSpanUp"));  // another picture
        full.Fill();
        answer = PictureChoice{path, 2};
        messages.clear();
        QMenu* menu = RightClick(plot);
        ASSERT_NE(menu, nullptr);
        Entry(menu, QStringLiteral("Save picture\u2026"))->trigger();
        menu->close();
        full.Release();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
        file.close();
        EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QString::fromLatin1(name)}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages.front().toStdString(),
                  QStringLiteral("The picture could not be saved to %1:\n%2")
                      .arg(QDir::toNativeSeparators(path),
                           QString::fromLocal8Bit(std::strerror(full.Errno())))
                      .toStdString());
        QFile::remove(path);
    }
}

// Qt's own save dialog, driven as a user does: the SVG type, the 2x scale, a name typed in.
TEST_F(PlotPictureTest, TheSaveDialogOffersPngSvgAndTheScale) {
    PictureDialog() = savedDialog;  // the real one
    QtPlotSurface* plot = Find<QtPlotSurface>(w, "pbFrequResp");
    QStringList filters;
    QStringList scales;
    bool annotatedByDefault = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        filters = dialog->nameFilters();
        QComboBox* scale = nullptr;
        for (QComboBox* c : dialog->findChildren<QComboBox*>())
            if (c->accessibleName() == QStringLiteral("Scale of the picture")) scale = c;
        if (scale != nullptr) {
            for (int i = 0; i < scale->count(); ++i) scales << scale->itemText(i);
            scale->setCurrentIndex(1);
        }
        // A picture for a report is the default; this one is the screen's alone.
        if (auto* report = dialog->findChild<QCheckBox*>(QStringLiteral("pictureAnnotated"))) {
            annotatedByDefault = report->isChecked();
            QTest::mouseClick(report, Qt::LeftButton, {}, QPoint(8, report->height() / 2));
        }
        // The file type picked with the keyboard, as a user does; then a name without suffix.
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            QTest::keyClick(types, Qt::Key_Down);
        dialog->selectFile(Path("typed"));
        static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    });
    SavePictureWithDialog(*plot, &w);
    EXPECT_EQ(filters, (QStringList{"PNG picture (*.png)", "SVG drawing (*.svg)"}));
    EXPECT_EQ(scales.size(), 3);
    EXPECT_TRUE(annotatedByDefault);
    ASSERT_TRUE(QFileInfo::exists(Path("typed.svg"))) << "the type's suffix is added";
    QSvgRenderer svg(Path("typed.svg"));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox().size(), PictureFrame(Plots().front()).size());
    QFile file(Path("typed.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Twice the size on the screen, in millimetres at 96 dots an inch.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("<svg width=\"([0-9.]+)mm\""))
            .match(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(size.hasMatch());
    EXPECT_NEAR(size.captured(1).toDouble(), PictureFrame(Plots().front()).width() * 2 * 25.4 / 96,
                0.01);
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace sonteva::window_test
