#include "ui/widgets/number_shaping.h"

#include <QFont>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QTextLayout>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sonteva {

namespace {

QFont WithShaping(QFont f, bool shaped) {
    const int others = f.styleStrategy() & ~QFont::PreferNoShaping;
    const int shaping = shaped ? 0 : QFont::PreferNoShaping;
    f.setStyleStrategy(static_cast<QFont::StyleStrategy>(others | shaping));
    return f;
}

// The glyphs of `text` laid out in `font` and where they stand.
std::vector<std::pair<quint32, QPointF>> GlyphsOf(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::vector<std::pair<quint32, QPointF>> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> places = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < places.size(); ++i)
            glyphs.emplace_back(indexes[i], places[i]);
    }
    return glyphs;
}

// Which pairs of characters side by side lay out in one face without shaping exactly as with
// it: the same glyphs at the same places (no kerning, no ligature). Each pair is tried once.
class FacePairs {
public:
    explicit FacePairs(const QFont& shaped) : shaped_(shaped) {}

    const QFont& Shaped() const { return shaped_; }

    bool Alike(char16_t a, char16_t b) {
        const std::uint32_t key = (std::uint32_t{a} << 16) | b;
        if (const auto it = pairs_.find(key); it != pairs_.end()) return it->second;
        const QString pair = QString(QChar(a)) + QChar(b);
        const bool alike = GlyphsOf(pair, shaped_) == GlyphsOf(pair, WithShaping(shaped_, false));
        pairs_.emplace(key, alike);
        return alike;
    }

private:
    QFont shaped_;
    std::unordered_map<std::uint32_t, bool> pairs_;
};

// The pairs known for the face of `font`, with or without shaping.
FacePairs& PairsOf(const QFont& font) {
    thread_local std::vector<FacePairs> known;
    const QFont shaped = WithShaping(font, true);
    const auto face = std::find_if(known.begin(), known.end(),
                                   [&shaped](const FacePairs& k) { return k.Shaped() == shaped; });
    if (face != known.end()) return *face;
    constexpr std::size_t kMostFaces = 16;  // the window uses a handful
    if (known.size() >= kMostFaces) known.clear();
    return known.emplace_back(shaped);
}

}  // namespace

bool IsPlainNumberText(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.' ||
                           u == u'E' || u == u'e' || u == u' ';
        if (!plain) return false;
    }
    return true;
}

bool LaysOutAlikeUnshaped(const QFont& font, QStringView text) {
    if (IsPlainNumberText(text)) return true;
    // Latin letters and signs only (a unit's "kHz", "dB", "\u00b5s"): every other script
    // keeps its shaping, whatever the font says.
    for (QChar c : text)
        if (c.unicode() < u' ' || c.unicode() >= 0x0250 || (c.isSpace() && c != u' '))
            return false;
    FacePairs& face = PairsOf(font);
    for (qsizetype i = 1; i < text.size(); ++i)
        if (!face.Alike(text[i - 1].unicode(), text[i].unicode())) return false;
    return true;
}

void ShapeForText(QWidget& w, QStringView text) {
    const bool plain = LaysOutAlikeUnshaped(w.font(), text);
    const bool unshaped = (w.font().styleStrategy() & QFont::PreferNoShaping) != 0;
    if (plain != unshaped) w.setFont(WithShaping(w.font(), !plain));
}

void KeepNumbersUnshaped(QLineEdit& box) {
    ShapeForText(box, box.text());
    QObject::connect(&box, &QLineEdit::textChanged, &box,
                     [&box](const QString& text) { ShapeForText(box, text); });
}

void SetLabelText(QLabel& label, const QString& text) {
    ShapeForText(label, text);
    label.setText(text);
}

}  // namespace sonteva
