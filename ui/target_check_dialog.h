// A small read-only window with the target check of every rounded export format of the design:
// the figures in a table, with the SNR of each format's best arrangement (--optimize) beside
// them, the WARNING lines below it in red; everything can be selected and copied.
#pragma once

#include <QDialog>

#include <vector>

#include "export/target_check.h"

class QPlainTextEdit;
class QTableWidget;
class QTextEdit;

namespace sonteva {

class TargetCheckDialog : public QDialog {
public:
    TargetCheckDialog(const std::vector<TargetCheck>& checks, QWidget* parent);

    // The table's column headings.
    static QStringList Headings();

    // The whole check as plain text: the table as tab-separated lines, then the warnings.
    QString PlainText() const;

private:
    QTableWidget* table_ = nullptr;
    QTextEdit* warnings_ = nullptr;
};

// Opens the dialog for the design as it is now; it closes itself and is deleted on close.
void ShowTargetCheck(const DesignState& s, QWidget* parent);

}  // namespace sonteva
