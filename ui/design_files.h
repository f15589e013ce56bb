// Designs in files, in the window: Open (Ctrl+O), Save (Ctrl+S) and Save As (Ctrl+Shift+S),
// a file dropped on the window, and the question to save before closing a design that came
// from a file or was saved and changed since. Saving is atomic: a failed save says why and
// leaves the old file as it was. Open takes a design document or any coefficient text the
// import readers know (its stages become the digital stages, marked as hand edits).
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace sonteva {

class SontevaWindow;

class DesignFiles : public QObject {
    Q_OBJECT

public:
    // Becomes a child of the window: its shortcuts, drops and closing.
    explicit DesignFiles(SontevaWindow& window);

    // Adds a separator and the three entries (Open…, Save, Save As…) to a right-click menu.
    void AddEntries(QMenu& menu) const;

    // Opens a file as the Open entry does once the file is chosen. False (after the one-line
    // message) when the file cannot be read or holds no design the window can take; the
    // window is then unchanged.
    bool OpenFile(const QString& path);
    // Saves to a file as Save As does once the name is chosen; false after the message.
    bool SaveTo(const QString& path);

    // The entries' handlers.
    void Open();
    bool Save();
    bool SaveAs();

    // The design document file that Save writes to (empty: none; Save asks for a name).
    const QString& DocumentPath() const { return documentPath_; }

    // Whether the window may close now: asks to save a design from a file that changed since.
    bool MayClose();

    // The dialogs, replaceable so that tests and tools never block on one. The file dialogs
    // return the chosen path or an empty text.
    enum class CloseChoice { Save, Discard, Cancel };
    using FileDialog = std::function<QString(QWidget* parent, const QString& caption,
                                             const QString& filters)>;
    using CloseQuestion = std::function<CloseChoice(QWidget* parent, const QString& text)>;
    static FileDialog& OpenFileName();
    static FileDialog& SaveFileName();
    static CloseQuestion& AskToSave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchDrops();
    void WatchTopLevel();
    void Warn(const QString& title, const std::string& text) const;
    std::string CurrentText() const;

    SontevaWindow& window_;
    QAction* open_ = nullptr;
    QAction* save_ = nullptr;
    QAction* saveAs_ = nullptr;
    QWidget* topLevel_ = nullptr;
    QString documentPath_;
    // The document as last opened or saved: the window asks before closing only when it
    // holds one and the design differs from it.
    std::optional<std::string> lastKept_;
};

// Adds the three file entries of the window that holds `widget` to `menu` (nothing when the
// widget is in no Sonteva window): for the right-click menus of the window's controls.
void AddDesignFileEntries(QMenu& menu, const QWidget& widget);

}  // namespace sonteva
