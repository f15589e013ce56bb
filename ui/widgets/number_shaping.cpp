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

// Whether the two characters side by side lay out in `font` without shaping exactly as with
// it: the same glyphs at the same places (no kerning, no ligature). Worked out once per face
// and pair.
bool PairLaysOutAlike(const QFont& font, char16_t a, char16_t b) {
    struct Known {
        QFont font;
        std::unordered_map<std::uint32_t, bool> pairs;
    };
    thread_local std::vector<Known> known;
    const QFont shaped = WithShaping(font, true);
    auto face = std::find_if(known.begin(), known.end(),
                             [&shaped](const Known& k) { return k.font == shaped; });
    if (face == known.end()) {
        constexpr std::size_t kMostFaces = 16;  // the window uses a handful
        if (known.size() >= kMostFaces) known.clear();
        known.push_back({shaped, {}});
        face = known.end() - 1;
    }
    const std::uint32_t key = (std::uint32_t{a} << 16) | b;
    if (const auto it = face->pairs.find(key); it != face->pairs.end()) return it->second;
    const QString pair = QString(QChar(a)) + QChar(b);
    const bool alike = GlyphsOf(pair, shaped) == GlyphsOf(pair, WithShaping(font, false));
    face->pairs.emplace(key, alike);
    return alike;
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
    for (qsizetype i = 1; i < text.size(); ++i)
        if (!PairLaysOutAlike(font, text[i - 1].unicode(), text[i].unicode())) return false;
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
