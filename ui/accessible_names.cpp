/*
 * Gives widgets the names and descriptions a screen reader announces, taken from a fixed table for
 * the layout's controls and from the caller's words for combo boxes, scroll bars and menus. The
 * table pass asks the caller's lookup for each widget and builds the stage number into some names,
 * so it has to run again when the shown stage changes. Combo boxes need one step more: a dynamic
 * property marks the box, and a factory registered once with Qt answers marked boxes with an
 * interface that keeps name and entry apart.
 */
#include "ui/accessible_names.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QScrollBar>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

#include <array>

namespace sonteva {

namespace {

using A = AccessibleText;

// Each row is layout name, spoken name, description and, where true, the stage suffix: "tbb1" at
// stage 2 is read as "Digital numerator coefficient b1 of stage 2". The first field must match the
// name the caller's lookup knows, or the row has no effect. The views point at string literals, so
// they stay valid for the whole run.
constexpr auto kTexts = std::to_array<AccessibleText>({
    // Preset analog coefficients
    A{"frmPresetAnalogCoefficients", "Preset analog coefficients", ""},
    A{"tbFc", "Corner frequency Fc in hertz", ""},
    A{"cbOrder", "Filter order n", "Pick 1 to 10 from the list; a typed order is not applied"},
    A{"optLHPass(0)", "Low-pass design", ""},
    A{"optLHPass(1)", "High-pass design", ""},
    A{"cmdNone", "Preset None, H = 1", "Every stage passes the signal unchanged"},
    A{"cmdBessel", "Preset Bessel", "Flattest group delay"},
    A{"cmdButterw", "Preset Butterworth", "Flattest amplitude"},
    A{"cmdCheby", "Preset Chebycheff", "Steepest transition, with ripple in the pass band"},
    A{"tbChebydB", "Chebycheff ripple in decibels", "Above 3 dB only at filter order 2"},
    // Stage shown in the coefficient boxes
    A{"Frame3", "Display stage", ""},
    A{"optStage(0)", "Show stage 1", ""},
    A{"optStage(1)", "Show stage 2", ""},
    A{"optStage(2)", "Show stage 3", ""},
    A{"optStage(3)", "Show stage 4", ""},
    A{"optStage(4)", "Show stage 5", ""},
    // Analog stage H(w) = (d0 + d1 jw - d2 w^2) / (c0 + c1 jw - c2 w^2)
    A{"frmAnalogCoefficients", "Analog coefficients", "", true},
    A{"tbd0", "Analog numerator coefficient d0", "", true},
    A{"tbd1", "Analog numerator coefficient d1", "", true},
    A{"tbd2", "Analog numerator coefficient d2", "", true},
    A{"tbc0", "Analog denominator coefficient c0", "", true},
    A{"tbc1", "Analog denominator coefficient c1", "", true},
    A{"tbc2", "Analog denominator coefficient c2", "", true},
    // Bilinear transformation
    A{"tbFs", "Sample frequency Fs in hertz", ""},
    A{"cmdClearDigital", "Clear the digital coefficients",
      "Every digital stage becomes b = 1, 0, 0 and a = 1, 0, 0"},
    A{"cmdReCalc", "Recalculate the digital coefficients",
      "Bilinear transformation of the analog stages"},
    A{"chkAutoCalc", "Recalculate the digital coefficients after analog changes", ""},
    // Digital stage H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
    A{"frmDigitalCoefficients", "Digital coefficients", "", true},
    A{"tbb0", "Digital numerator coefficient b0", "", true},
    A{"tbb1", "Digital numerator coefficient b1", "", true},
    A{"tbb2", "Digital numerator coefficient b2", "", true},
    A{"tba1", "Digital denominator coefficient a1", "", true},
    A{"tba2", "Digital denominator coefficient a2", "", true},
    A{"tbk", "Gain k", "Factored form: k = b0", true},
    A{"tbbk1", "Factored numerator coefficient b1/b0", "", true},
    A{"tbbk2", "Factored numerator coefficient b2/b0", "", true},
    A{"tbak1", "Factored denominator coefficient a1", "", true},
    A{"tbak2", "Factored denominator coefficient a2", "", true},
    // Views
    A{"cmdAmplResp", "Show the amplitude response", ""},
    A{"cmdPhaseResp", "Show the phase response", ""},
    A{"cmdGrpDelay", "Show the group delay", ""},
    A{"cmdBlkDiagram", "Show the block diagram", ""},
    A{"cmdCoeffTxt", "Show the coefficient listing", ""},
    A{"pbFrequResp", "Amplitude plot",
      "Analog response in green, digital in blue; click to redraw"},
    A{"pbPhaseResp", "Phase plot", "Analog response in green, digital in blue"},
    A{"pbGrpDelay", "Group delay plot", "Analog response in green, digital in blue"},
    A{"pbBlkDiag", "Block diagram", "One digital stage in direct form II with the gain in front",
      true},
    A{"tbCoeffTxt", "Coefficient listing", "All stages as text, ready to copy"},
    // Scales
    A{"cmdATopUp", "Move the amplitude plot's top up", ""},
    A{"cmdATopDn", "Move the amplitude plot's top down", ""},
    A{"cmd15dB", "Amplitude range +5 dB to -15 dB", ""},
    A{"cmd120dB", "Amplitude range +20 dB to -100 dB", ""},
    A{"cmdASpanDn", "Make the amplitude plot shorter", "The bottom moves up"},
    A{"cmdASpanUp", "Make the amplitude plot taller", "The bottom moves down"},
    A{"cmdGDTopUp", "Larger group delay full scale", ""},
    A{"cmdGDTopDn", "Smaller group delay full scale", ""},
    A{"cmdGDFit", "Fit the group delay scale to the curves", ""},
    // Frequency axis
    A{"cmdFLeftDn", "Move the frequency axis to lower frequencies", ""},
    A{"cmdFLeftUp", "Move the frequency axis to higher frequencies", ""},
    A{"cmdFcCenter", "Center the frequency axis on Fc", ""},
    A{"cmdFSpanDn", "Narrow the frequency axis by one decade", ""},
    A{"cmdFSpanUp", "Widen the frequency axis by one decade", ""},
});

// Passes the length along because a string_view need not end in a zero byte. The QString holds its
// own decoded copy.
QString FromView(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// On Linux Qt's own interface of a combo box gives its current entry as its name and leaves the
// name to a label relation; a reader that asks for the name of the order box then hears "3".
// This one answers the name it was given and keeps the entry as the value.
const char* const kNamedComboProperty = "sontevaNamedCombo";

// The casts of widget() below rely on the constructor, which accepts nothing but a QComboBox.
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        const QComboBox* box = static_cast<const QComboBox*>(widget());
        // With the name "Filter order n" and the entry "3", Name gives "Filter order n" and Value
        // gives "3". A box whose name is empty falls through to the next line and answers its
        // entry for both.
        if (t == QAccessible::Name && !box->accessibleName().isEmpty())
            return box->accessibleName();
        if (t == QAccessible::Name || t == QAccessible::Value) return box->currentText();
        return QAccessibleWidget::text(t);
    }

    // The action added here has to be handled in doAction under the same string, since a reader
    // sends back what this list offers.
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << showMenuAction();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction())
            static_cast<QComboBox*>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Qt offers objects of many classes to an installed factory; nullptr declines one and lets Qt look
// further. The class name is tested first, so the property is read only for combo boxes. Qt takes
// ownership of the returned interface.
QAccessibleInterface* NamedComboFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QComboBox") || !object->property(kNamedComboProperty).toBool())
        return nullptr;
    return new NamedComboBox(static_cast<QComboBox*>(object));
}

void AnswerNameOf(QComboBox& box) {
    // The table pass can reach the same box many times. A marked box has already had its old
    // interface dropped, and doing so again would discard the one readers are using.
    if (box.property(kNamedComboProperty).toBool()) return;
    // The static initialiser runs on the first call only, so the factory is registered once
    // however many boxes are marked.
    static const bool installed = [] {
        QAccessible::installFactory(NamedComboFactory);
        return true;
    }();
    (void)installed;
    // The mark goes on before the query because the factory reads it when an interface is made.
    // Whatever the query returns is deleted, and Qt builds a new one at the next request.
    box.setProperty(kNamedComboProperty, true);
    // An interface made before this one was in place would keep answering the entry.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&box))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace

std::span<const AccessibleText> AccessibleTexts() { return kTexts; }

void NameControlsForScreenReaders(const std::function<QWidget*(std::string_view)>& control,
                                  int stage) {
    for (const AccessibleText& t : kTexts) {
        QWidget* w = control(t.control);
        // A control the lookup does not find is passed over, and the rest are still named.
        if (w == nullptr) continue;
        QString name = FromView(t.name);
        if (t.ofStage) name += QStringLiteral(" of stage ") + QString::number(stage);
        // Setting a name can notify accessibility clients, so an unchanged one is not written
        // again.
        if (w->accessibleName() != name) w->setAccessibleName(name);
        w->setAccessibleDescription(FromView(t.description));
        // The order box's text part takes the focus for it, so it is what a reader announces.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->lineEdit()) {
            // lineEdit() is null unless the combo is editable; other combos keep just the name and
            // description set on the widget above.
            AnswerNameOf(*combo);
            combo->lineEdit()->setAccessibleName(name);
            combo->lineEdit()->setAccessibleDescription(FromView(t.description));
        }
    }
}

// Marks the box whether or not it is editable, and leaves the name of a line edit inside it alone.
void NameComboForScreenReaders(QComboBox& box, const QString& name) {
    box.setAccessibleName(name);
    AnswerNameOf(box);
}

// A scroll area has both bar objects even while they are hidden, so neither pointer needs a test.
// A bar installed later in place of one of these would not carry its name.
void NameScrollBarsForScreenReaders(QAbstractScrollArea& area, const QString& what) {
    area.verticalScrollBar()->setAccessibleName(QStringLiteral("Scroll ") + what +
                                                QStringLiteral(" up and down"));
    area.horizontalScrollBar()->setAccessibleName(QStringLiteral("Scroll ") + what +
                                                  QStringLiteral(" sideways"));
}

void NameMenuForScreenReaders(QMenu& menu, const QString& name) {
    menu.setAccessibleName(name);
    for (QAction* action : menu.actions()) {
        const qsizetype tab = action->text().indexOf(QLatin1Char('\t'));
        // For "Copy\tCtrl+C" the tab is at 4: mid(5) gives "Ctrl+C" and left(4) gives "Copy". The
        // keys are read before setText cuts them off. A second run finds no tab and leaves the
        // entry as it is.
        if (tab >= 0) {
            const QKeySequence keys =
                QKeySequence::fromString(action->text().mid(tab + 1), QKeySequence::NativeText);
            action->setText(action->text().left(tab));
            // A shortcut the action already has wins over the one written in its text.
            if (action->shortcut().isEmpty() && !keys.isEmpty()) {
                // Only while the menu has the keyboard: the box keeps its own keys.
                action->setShortcutContext(Qt::WidgetShortcut);
                action->setShortcut(keys);
            }
        }
        // The text is read again here, after the cut, so a submenu's name has no shortcut in it;
        // removing the mnemonic mark turns "&Scale" into "Scale".
        if (QMenu* sub = action->menu())
            NameMenuForScreenReaders(*sub, QString(action->text()).remove(QLatin1Char('&')));
    }
}

}  // namespace sonteva
