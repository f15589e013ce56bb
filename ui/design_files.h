// Designs in files, in the window: Open (Ctrl+O), Save (Ctrl+S) and Save As (Ctrl+Shift+S),
// a file dropped on the window, and the question to save before a design changed since it was
// started, opened or saved is closed or replaced by another. The window's title names the file
// it holds and marks unsaved changes. Saving is atomic: a failed save says why and
// leaves the old file as it was. Open takes a design document or any coefficient text the
// import readers know (its stages become the digital stages, marked as hand edits).
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "document/design_document.h"
#include "session/design_session.h"

class QAction;
class QMenu;
class QWidget;

namespace sonteva {

class SontevaWindow;

class DesignFiles : public QObject, private DesignListener {
    Q_OBJECT

public:
    // Becomes a child of the window: its shortcuts, drops and closing.
    explicit DesignFiles(SontevaWindow& window);
    ~DesignFiles() override;

    // The design in the window now is the one started, unless a file was opened before (the
    // window calls this once its first design is drawn): closing or replacing it asks only
    // once it changes.
    void DesignStarted() {
        if (!kept_) KeepCurrent();
    }
    // The design differs from the one last started, opened or saved (the view and the
    // fifteen-digit echo of a shown stage are no change).
    bool Changed() const;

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
    // Where Save As starts: the file held, else a name after the design ("butterworth-4-
    // lowpass-1000Hz.json") in the folder last opened or saved from, else the documents folder.
    QString SuggestedPath() const;

    // Whether the window may close now: asks to save a design that changed since it was
    // started, opened or saved.
    bool MayClose();
    // The same before another design replaces it: the file `name` to be opened, or empty
    // when the Open dialog is still to come.
    bool MayReplace(const QString& name);

    // The dialogs, replaceable so that tests and tools never block on one. The file dialogs
    // start at `start` (a folder, or a suggested file in one) and return the chosen path or an
    // empty text.
    enum class CloseChoice { Save, Discard, Cancel };
    using FileDialog = std::function<QString(QWidget* parent, const QString& caption,
                                             const QString& start, const QString& filters)>;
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
    bool MayDiscard(const QString& question);
    QString StartFolder() const;
    void KeepCurrent();
    void ShowHeld();
    void Redrawn() override { ShowHeld(); }
    void SessionClosing() override { sessionGone_ = true; }

    SontevaWindow& window_;
    QAction* open_ = nullptr;
    QAction* save_ = nullptr;
    QAction* saveAs_ = nullptr;
    QWidget* topLevel_ = nullptr;
    QString documentPath_;
    QString heldName_;
    QString folder_;  // of the last file opened or saved  // the file the design came from or went to (an import's too)
    bool imported_ = false;
    // The design as last started, opened or saved: the window asks before closing or
    // replacing it only once the design differs from it.
    std::optional<DesignDocument> kept_;
    bool sessionGone_ = false;
};

// Adds the three file entries of the window that holds `widget` to `menu` (nothing when the
// widget is in no Sonteva window): for the right-click menus of the window's controls.
void AddDesignFileEntries(QMenu& menu, const QWidget& widget);

}  // namespace sonteva
