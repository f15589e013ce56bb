// What a screen reader says for each control: a name that tells what the control is (for a
// coefficient box, which coefficient of which stage) and, where it helps, a description.
#pragma once

#include <functional>
#include <span>
#include <string_view>

class QAbstractScrollArea;
class QComboBox;
class QMenu;
class QString;
class QWidget;

namespace sonteva {

struct AccessibleText {
    std::string_view control;      // name in the layout table
    std::string_view name;
    std::string_view description;  // empty: none
    bool ofStage = false;          // the name ends in " of stage n", n the shown stage
};

// Every control of the layout table that takes the focus, is read out, or is drawn on (all
// but the labels, which read as their captions, and the drawn lines).
std::span<const AccessibleText> AccessibleTexts();

// Gives the controls their names and descriptions for the shown stage (1..5); control finds
// a control by its layout name.
void NameControlsForScreenReaders(const std::function<QWidget*(std::string_view)>& control,
                                  int stage);

// Names a list box for screen readers: the reader hears `name` as its name and the entry shown
// as its value (Qt's own interface answers the entry as the name on Linux).
void NameComboForScreenReaders(QComboBox& box, const QString& name);

// Names the scroll bars of a scrolled control after it ("Scroll the listing up and down",
// "... sideways"), `what` being "the listing".
void NameScrollBarsForScreenReaders(QAbstractScrollArea& area, const QString& what);

// Names a right-click menu for screen readers, and lets each entry (submenus too) be read as
// its words alone: Qt reads an entry's whole text, so a shortcut written after a tab
// ("Copy\tCtrl+C") moves to the entry's shortcut, where the menu still shows it and a reader
// finds it as the entry's accelerator.
void NameMenuForScreenReaders(QMenu& menu, const QString& name);

}  // namespace sonteva
