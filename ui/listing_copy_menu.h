// The listing box's right-click menu: Qt's own entries, then "Copy as" with every export
// format, each putting the design's text in that format on the clipboard, "Copy as, optimized"
// with the rounded formats in their best arrangement (--optimize), and "Target check…", which
// shows the target check of every rounded format.
#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

#include "core/design_marks.h"
#include "core/design_state.h"

class QMenu;
class QPlainTextEdit;

namespace sonteva {

class ListingCopyMenu : public QObject {
public:
    // state and box must outlive this object; marks gives the window's marks at the moment
    // an entry is chosen; moreEntries, when given, adds the window's own entries at the end.
    ListingCopyMenu(QPlainTextEdit& box, const DesignState& state,
                    std::function<DesignMarks()> marks,
                    std::function<void(QMenu&)> moreEntries = {});

private:
    void Open(QPoint viewportPosition);
    void AddCopyAs(QMenu& menu) const;

    QPlainTextEdit& box_;
    const DesignState& state_;
    std::function<DesignMarks()> marks_;
    std::function<void(QMenu&)> moreEntries_;
};

}  // namespace sonteva
