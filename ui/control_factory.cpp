#include "ui/control_factory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

#include "ui/qt_plot_surface.h"
#include "ui/text_colours.h"
#include "ui/widgets/backed_label.h"
#include "ui/widgets/cached_box_panel.h"
#include "ui/widgets/etched_frame.h"
#include "ui/widgets/number_shaping.h"
#include "ui/widgets/order_text_edit.h"
#include "ui/widgets/wrapping_button.h"
#include "ui/widgets/wrapping_check_box.h"

namespace sonteva {

QString ToQString(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

namespace {

// The faces the layout was made with. Liberation Sans and Mono have the widths of the Windows
// faces the layout names, so every caption fits its place; DejaVu, wider, only stands in where
// nothing else is installed. The triangles come from DejaVu Sans, which has all four.
QStringList FamiliesFor(layout::Face face) {
    switch (face) {
#ifdef Q_OS_WIN
        // On Windows the named faces themselves. The captions keep their omega and triangles
        // as Unicode characters, which Windows draws from a face that has them where the
        // symbol faces do not.
        case layout::Face::SansSerif:
            return {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")};
        case layout::Face::Symbol:
            return {QStringLiteral("Symbol")};
        case layout::Face::Webdings:
            return {QStringLiteral("Webdings")};
        case layout::Face::Verdana:
            return {QStringLiteral("Verdana")};
        case layout::Face::Courier:
            return {QStringLiteral("Courier New")};
#else
        case layout::Face::SansSerif:
        case layout::Face::Symbol:  // only its omega is used; the sans serif has one
            return {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                    QStringLiteral("DejaVu Sans")};
        case layout::Face::Webdings:  // only its triangles are used
            return {QStringLiteral("DejaVu Sans")};
        case layout::Face::Verdana:
            return {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")};
        case layout::Face::Courier:
            return {QStringLiteral("Liberation Mono"), QStringLiteral("Courier New"),
                    QStringLiteral("DejaVu Sans Mono")};
#endif
    }
    return {};
}

}  // namespace

QFont FontFor(const layout::Font& font) {
    // Every property named, none taken from the desktop's default font: another default
    // font (family, slant, spacing) must not change the window.
    QFont f;
    f.setFamilies(FamiliesFor(font.face));
    f.setStyleHint(font.face == layout::Face::Courier ? QFont::Monospace : QFont::SansSerif);
    f.setPixelSize(static_cast<int>(std::lround(font.points * 96.0 / 72.0)));
    f.setWeight(font.bold ? QFont::Bold : QFont::Normal);
    f.setStyle(QFont::StyleNormal);
    f.setStretch(QFont::Unstretched);
    f.setLetterSpacing(QFont::PercentageSpacing, 100);
    f.setWordSpacing(0);
    f.setUnderline(false);
    f.setStrikeOut(false);
    f.setOverline(false);
    f.setCapitalization(QFont::MixedCase);
    f.setKerning(true);
    f.setHintingPreference(QFont::PreferDefaultHinting);
    return f;
}

// "3", "4", "5", "6" in Webdings are triangles pointing left, right, up and down ("56": up
// above down).
QString CaptionFor(const layout::Control& c) {
    QString text = ToQString(c.caption);
    if (c.font.face == layout::Face::Symbol) {
        text.replace(QLatin1Char('w'), QChar(0x03C9));
    } else if (c.font.face == layout::Face::Webdings) {
        QString shown;
        for (QChar ch : text) {
            if (!shown.isEmpty()) shown += QLatin1Char('\n');
            switch (ch.unicode()) {
                case '3': shown += QChar(0x25C0); break;
                case '4': shown += QChar(0x25B6); break;
                case '5': shown += QChar(0x25B2); break;
                case '6': shown += QChar(0x25BC); break;
                default: shown += ch; break;
            }
        }
        text = shown;
    }
    return text;
}

// The substitute font's blanks are narrower than the original's, so the omega label laid
// over "H  (  ) =" would cover the closing parenthesis. Widen the blanks of the formula until
// omega fits between the parentheses, and centre omega in that gap.
void FitBetweenParentheses(QLabel* formula, QLabel* inner) {
    const QString text = formula->text();
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    if (open < 0 || close <= open) return;
    const qreal innerWidth = QFontMetricsF(inner->font()).horizontalAdvance(inner->text());
    QFont font = formula->font();
    for (qreal spacing = 0; spacing <= 8; spacing += 0.25) {
        font.setWordSpacing(spacing);
        const QFontMetricsF fm(font);
        const qreal openEnd = formula->x() + fm.horizontalAdvance(text.left(open + 1));
        const qreal closeStart = formula->x() + fm.horizontalAdvance(text.left(close));
        if (closeStart - openEnd < innerWidth + 1) continue;
        formula->setFont(font);
        formula->resize(formula->size().expandedTo(formula->sizeHint()));
        inner->move(qRound(openEnd + (closeStart - openEnd - innerWidth) / 2), inner->y());
        return;
    }
}

void FitWrappedCaption(QCheckBox* box) {
    const QStyle* style = box->style();
    const int textWidth = box->width() - style->pixelMetric(QStyle::PM_IndicatorWidth) -
                          style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    const int needed = box->fontMetrics()
                           .boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, box->text())
                           .height();
    const int extra = needed - box->height();
    if (extra > 0) box->setGeometry(box->geometry().adjusted(0, -extra / 2, 0, extra - extra / 2));
}

namespace {

QLabel* CreateLabel(const layout::Control& c, const QString& caption, QWidget* parent,
                    QRect& place) {
    // Only labels marked clear let what lies behind their caption show through.
    QLabel* label = (c.flags & layout::kClear) ? new QLabel(caption, parent)
                                               : new BackedLabel(caption, parent);
    label->setFont(FontFor(c.font));
    Qt::Alignment align = Qt::AlignTop;
    if (c.flags & layout::kCentred)
        align |= Qt::AlignHCenter;
    else if (c.flags & layout::kRightAligned)
        align |= Qt::AlignRight;
    else
        align |= Qt::AlignLeft;
    label->setAlignment(align);
    label->setWordWrap((c.flags & layout::kWrap) != 0);
    if (c.flags & layout::kRed) KeepCaptionRed(label);
    if (c.flags & layout::kWhiteBack) {
        // Black on its own white, whatever the desktop's palette.
        QPalette p = label->palette();
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::WindowText, kBlack);
        label->setPalette(p);
        label->setAutoFillBackground(true);
    }
    if (c.flags & layout::kAutoSize) {
        place.setSize(label->sizeHint());
    } else if (!(c.flags & layout::kWrap)) {
        // The substitute fonts run a little wider or taller than the originals: grow rather
        // than clip.
        place.setSize(place.size().expandedTo(label->sizeHint()));
    }
    // Labels never take the mouse: a click on lblTesk is a click on the plot.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QComboBox* CreateOrderBox(const QString& caption, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    // Our own edit, so the end of a typed edit can be told apart from a pick.
    combo->setLineEdit(new OrderTextEdit(combo));
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    for (std::string_view entry : layout::OrderEntries()) combo->addItem(ToQString(entry));
    combo->setMaxVisibleItems(static_cast<int>(layout::OrderEntries().size()));
    combo->setCurrentIndex(-1);
    combo->setEditText(caption);
    return combo;
}

QWidget* CreateLine(const layout::Control& c, QWidget* parent, QRect& place) {
    // Drawn in the text colour of the palette, as the formula around it.
    auto* line = new QWidget(parent);
    line->setBackgroundRole(QPalette::WindowText);
    line->setAutoFillBackground(true);
    const QPoint a(layout::ToPixels(c.left), layout::ToPixels(c.top));
    const QPoint b(layout::ToPixels(c.width), layout::ToPixels(c.height));
    place = QRect(a, b).normalized();
    return line;
}

QWidget* CreateControl(const layout::Control& c, QWidget* parent, QRect& place) {
    const QString caption = CaptionFor(c);
    switch (c.kind) {
        case layout::Kind::Frame:
            return new EtchedFrame(caption, parent);
        case layout::Kind::Label:
            return CreateLabel(c, caption, parent, place);
        case layout::Kind::TextBox: {
            auto* box = new QLineEdit(caption, parent);
            if (QStyle* style = CachedBoxPanelStyleFor(box)) box->setStyle(style);
            return box;
        }
        case layout::Kind::Button: {
            QPushButton* button = (c.flags & layout::kWrap) ? new WrappingButton(caption, parent)
                                                            : new QPushButton(caption, parent);
            button->setAutoDefault(false);
            return button;
        }
        case layout::Kind::Option: {
            auto* option = new QRadioButton(caption, parent);
            option->setChecked((c.flags & layout::kSelected) != 0);
            return option;
        }
        case layout::Kind::CheckBox: {
            QCheckBox* box = (c.flags & layout::kWrap) ? new WrappingCheckBox(caption, parent)
                                                       : new QCheckBox(caption, parent);
            box->setChecked((c.flags & layout::kSelected) != 0);
            return box;
        }
        case layout::Kind::ComboBox:
            return CreateOrderBox(caption, parent);
        case layout::Kind::Line:
            return CreateLine(c, parent, place);
        case layout::Kind::PlotSurface:
        case layout::Kind::Picture:
            return new QtPlotSurface(parent);
        case layout::Kind::ListingBox: {
            auto* box = new QPlainTextEdit(caption, parent);
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            // Tab and Shift+Tab move the focus as in every other box, rather than typing.
            box->setTabChangesFocus(true);
            return box;
        }
    }
    return nullptr;
}

}  // namespace

std::unordered_map<std::string_view, QWidget*> CreateControls(QWidget& window) {
    std::unordered_map<std::string_view, QWidget*> byName;
    for (const layout::Control& c : layout::Controls()) {
        QWidget* parent = c.parent.empty() ? &window : byName.at(c.parent);
        // Children of a picture surface are placed inside its border.
        QPoint origin;
        if (auto* surface = qobject_cast<QtPlotSurface*>(parent))
            origin = surface->contentsRect().topLeft();
        QRect place(origin.x() + layout::ToPixels(c.left), origin.y() + layout::ToPixels(c.top),
                    layout::ToPixels(c.width), layout::ToPixels(c.height));
        QWidget* w = CreateControl(c, parent, place);
        w->setObjectName(ToQString(c.name));
        if (c.kind != layout::Kind::Label) w->setFont(FontFor(c.font));
        if (auto* box = qobject_cast<QLineEdit*>(w)) KeepNumbersUnshaped(*box);
        w->setGeometry(place);
        if (c.flags & layout::kHidden) w->hide();
        if (c.flags & layout::kDisabled) w->setEnabled(false);
        byName.emplace(c.name, w);
    }
    // A painted caption background must not cover a neighbour that the substitute fonts
    // pushed into it: every such label goes beneath its siblings, keeping the order among the
    // labels themselves.
    const auto controls = layout::Controls();
    for (auto c = controls.rbegin(); c != controls.rend(); ++c)
        if (c->kind == layout::Kind::Label && !(c->flags & layout::kClear))
            byName.at(c->name)->lower();
    const auto get = [&byName](std::string_view name) { return byName.at(name); };
    FitBetweenParentheses(qobject_cast<QLabel*>(get("Label6")),
                          qobject_cast<QLabel*>(get("Label55")));
    FitWrappedCaption(qobject_cast<QCheckBox*>(get("chkAutoCalc")));
    for (const auto& [name, w] : byName)
        if (auto* label = dynamic_cast<BackedLabel*>(w)) label->LeaveOverlapsToNeighbours();
    return byName;
}

}  // namespace sonteva
