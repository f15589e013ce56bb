#include "ui/widgets/number_shaping.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>

namespace sonteva {

bool IsPlainNumberText(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.' ||
                           u == u'E' || u == u'e' || u == u' ';
        if (!plain) return false;
    }
    return true;
}

void ShapeForText(QWidget& w, QStringView text) {
    const bool plain = IsPlainNumberText(text);
    QFont f = w.font();
    const bool unshaped = (f.styleStrategy() & QFont::PreferNoShaping) != 0;
    if (plain == unshaped) return;
    const int others = f.styleStrategy() & ~QFont::PreferNoShaping;
    const int shaping = plain ? QFont::PreferNoShaping : 0;
    f.setStyleStrategy(static_cast<QFont::StyleStrategy>(others | shaping));
    w.setFont(f);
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
