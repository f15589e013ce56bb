#include "ui/design_files.h"

#include <QAction>
#include <QDir>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>

#include <filesystem>

#include "document/coefficient_import.h"
#include "document/design_document.h"
#include "document/same_design.h"
#include "document/text_file.h"
#include "ui/sonteva_window.h"
#include "ui/whole_file.h"
#include "ui/window_layout.h"

namespace sonteva {

namespace {

const QString kOpenTitle = QStringLiteral("Open design");
const QString kSaveTitle = QStringLiteral("Save design");
const QString kDocumentFilter = QStringLiteral("Design documents (*.json)");
// The import readers go by the text, not by the name; these are the names such texts carry.
const QString kCoefficientPatterns = QStringLiteral("*.txt *.csv *.h *.c *.m *.py *.dat");

QString OpenFilters() {
    return QStringLiteral("Designs and coefficient texts (*.json ") + kCoefficientPatterns +
           QStringLiteral(");;") + kDocumentFilter + QStringLiteral(";;Coefficient texts (") +
           kCoefficientPatterns + QStringLiteral(");;All files (*)");
}

// The first local file of a drag, or an empty text.
QString DraggedFile(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls()) return {};
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

// A text that is one of this program's design documents (not a `json` export, which Save
// must not overwrite with another kind of text).
bool IsDesignDocument(const std::string& text) {
    const std::string_view name = kDocumentFormatName;
    return text.find("\"" + std::string(name) + "\"") != std::string::npos;
}

// Bytes that are not UTF-8: a picture, a binary. UTF-16 and a stray NUL byte in a text are
// left to the readers, which name them.
bool IsBinary(std::string_view bytes) {
    if (EncodingProblem(bytes).find("UTF-16") != std::string::npos) return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))));
    return utf8.hasError();
}

}  // namespace

DesignFiles::FileDialog& DesignFiles::OpenFileName() {
    static FileDialog dialog = [](QWidget* parent, const QString& caption, const QString& start,
                                  const QString& filters) {
        return QFileDialog::getOpenFileName(parent, caption, start, filters);
    };
    return dialog;
}

DesignFiles::FileDialog& DesignFiles::SaveFileName() {
    static FileDialog dialog = [](QWidget* parent, const QString& caption, const QString& start,
                                  const QString& filters) {
        return QFileDialog::getSaveFileName(parent, caption, start, filters);
    };
    return dialog;
}

DesignFiles::CloseQuestion& DesignFiles::AskToSave() {
    static CloseQuestion ask = [](QWidget* parent, const QString& text) {
        QMessageBox box(QMessageBox::Question, parent->window()->windowTitle(), text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
        box.setDefaultButton(QMessageBox::Save);
        switch (box.exec()) {
            case QMessageBox::Save: return CloseChoice::Save;
            case QMessageBox::Discard: return CloseChoice::Discard;
            default: return CloseChoice::Cancel;
        }
    };
    return ask;
}

DesignFiles::DesignFiles(SontevaWindow& window) : QObject(&window), window_(window) {
    setObjectName(QStringLiteral("designFiles"));
    const auto action = [this](const QString& text, QKeyCombination key, auto handler) {
        auto* a = new QAction(text, this);
        a->setShortcut(QKeySequence(key));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, handler);
        window_.addAction(a);
        return a;
    };
    open_ = action(QStringLiteral("Open\u2026"), Qt::CTRL | Qt::Key_O, [this] { Open(); });
    save_ = action(QStringLiteral("Save"), Qt::CTRL | Qt::Key_S, [this] { Save(); });
    saveAs_ = action(QStringLiteral("Save As\u2026"), Qt::CTRL | Qt::SHIFT | Qt::Key_S,
                     [this] { SaveAs(); });
    WatchDrops();
    window_.installEventFilter(this);
    WatchTopLevel();
    window_.Session().AddListener(*this);
}

DesignFiles::~DesignFiles() {
    if (!sessionGone_) window_.Session().RemoveListener(*this);
}

void DesignFiles::KeepCurrent() {
    kept_ = window_.Session().Document();
    ShowHeld();
}

bool DesignFiles::Changed() const {
    return kept_ && !sessionGone_ && !SameDesign(window_.Session().Document(), *kept_);
}

// The caption, then the file the design came from or was saved to, and a star while it holds
// changes that no file has: on the window and on the host that scrolls it on a small screen.
void DesignFiles::ShowHeld() {
    if (sessionGone_) return;
    QString title = QString::fromUtf8(layout::kWindowCaption.data(),
                                      static_cast<qsizetype>(layout::kWindowCaption.size()));
    if (!heldName_.isEmpty())
        title += QStringLiteral(" - ") + heldName_ +
                 (imported_ ? QStringLiteral(" (imported)") : QString());
    if (Changed()) title += QStringLiteral(" *");
    if (window_.windowTitle() != title) window_.setWindowTitle(title);
    QWidget* top = window_.window();
    if (top != &window_ && top->windowTitle() != title) top->setWindowTitle(title);
}

void DesignFiles::AddEntries(QMenu& menu) const {
    menu.addSeparator();
    menu.addAction(open_);
    menu.addAction(save_);
    menu.addAction(saveAs_);
}

// A file dropped anywhere on the window opens, also over a box or the listing, which would
// otherwise take the file's name as text.
void DesignFiles::WatchDrops() {
    window_.setAcceptDrops(true);
    for (QWidget* w : window_.findChildren<QWidget*>())
        if (w->acceptDrops()) w->installEventFilter(this);
}

// The close event goes to the top-level window, which is the host of the window where the
// screen is too small for it.
void DesignFiles::WatchTopLevel() {
    QWidget* top = window_.window();
    if (top == topLevel_) return;
    if (topLevel_ != nullptr && topLevel_ != &window_) topLevel_->removeEventFilter(this);
    topLevel_ = top;
    if (topLevel_ != &window_) topLevel_->installEventFilter(this);
}

bool DesignFiles::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (DraggedFile(drag->mimeData()).isEmpty()) break;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = DraggedFile(drop->mimeData());
            if (path.isEmpty()) break;
            drop->acceptProposedAction();
            if (MayReplace(QFileInfo(path).fileName())) OpenFile(path);
            return true;
        }
        case QEvent::Close:
            if (watched != topLevel_) break;
            if (!MayClose()) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::ParentChange:
        case QEvent::Show:
            if (watched == &window_) {
                WatchTopLevel();
                ShowHeld();
            }
            break;
        default: break;
    }
    return QObject::eventFilter(watched, event);
}

void DesignFiles::Warn(const QString& title, const std::string& text) const {
    SontevaWindow::ShowWarning()(&window_, QString::fromStdString(OneLineMessage(text)), title);
}

std::string DesignFiles::CurrentText() const {
    return WriteDesignDocument(window_.Session().Document());
}

bool DesignFiles::OpenFile(const QString& path) {
    const std::string name = QFileInfo(path).fileName().toStdString();
    // Read without Qt's file: a named pipe or a device is refused before it is opened, so
    // that the window never waits on one.
#ifdef Q_OS_WIN
    const std::filesystem::path local(path.toStdWString());
#else
    const std::filesystem::path local(QFile::encodeName(path).toStdString());
#endif
    const ReadResult<std::string> file = ReadTextFile(local);
    if (!file) {
        Warn(kOpenTitle, name + ": cannot be read (" + file.error + ")");
        return false;
    }
    const std::string& text = *file.value;
    if (IsBinary(text)) {
        Warn(kOpenTitle, name + ": not a text file (neither a design document nor coefficients)");
        return false;
    }
    ReadResult<DesignDocument> doc;
    const bool document = IsDesignDocument(text);
    if (document) {
        doc = ReadDesignDocument(text);
    } else {
        const ReadResult<ImportedCoefficients> imported = ImportCoefficients(text);
        if (imported) {
            doc = ImportedDesign(*imported.value);
            if (!doc) doc.error = imported.value->source + ": " + doc.error;
        } else {
            doc.error = imported.error;
        }
    }
    if (!doc) {
        Warn(kOpenTitle, name + ": " + doc.error);
        return false;
    }
    window_.Restore(*doc.value);
    // Save writes back only to a design document; an imported text is saved under a new name.
    documentPath_ = document ? path : QString();
    heldName_ = QFileInfo(path).fileName();
    folder_ = QFileInfo(path).absolutePath();
    imported_ = !document;
    KeepCurrent();
    return true;
}

bool DesignFiles::SaveTo(const QString& path) {
    const std::string text = CurrentText();
    // Written beside the old file and renamed over it only once complete: a failed save
    // leaves the old file as it was, and the design counts as unsaved.
    const QString why = WriteWholeFile(path, QByteArray::fromStdString(text));
    if (!why.isEmpty()) {
        Warn(kSaveTitle, QFileInfo(path).fileName().toStdString() + ": cannot be saved (" +
                             why.toStdString() + ")");
        return false;
    }
    documentPath_ = path;
    heldName_ = QFileInfo(path).fileName();
    folder_ = QFileInfo(path).absolutePath();
    imported_ = false;
    KeepCurrent();
    return true;
}

void DesignFiles::Open() {
    if (!MayReplace({})) return;
    const QString path = OpenFileName()(&window_, kOpenTitle, StartFolder(), OpenFilters());
    if (!path.isEmpty()) OpenFile(path);
}

bool DesignFiles::Save() { return documentPath_.isEmpty() ? SaveAs() : SaveTo(documentPath_); }

bool DesignFiles::SaveAs() {
    QString path = SaveFileName()(&window_, kSaveTitle, SuggestedPath(),
                                  kDocumentFilter + QStringLiteral(";;All files (*)"));
    if (path.isEmpty()) return false;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".json");
    return SaveTo(path);
}

// The folder of the last file opened or saved, the documents folder before any.
QString DesignFiles::StartFolder() const {
    return folder_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             : folder_;
}

QString DesignFiles::SuggestedPath() const {
    if (!documentPath_.isEmpty()) return documentPath_;
    const QString folder = StartFolder();
    const DesignState& s = window_.State();
    QString family = QString::fromStdString(s.Filter).toLower();
    if (family == QLatin1String("chebycheff")) family = QStringLiteral("chebyshev");
    family.replace(QLatin1Char(' '), QLatin1Char('-'));
    if (family.isEmpty()) family = QStringLiteral("hand-edited");
    const char* kind = "lowpass";
    if (s.band) kind = "band";
    else if (!window_.Session().Marks().lowPass) kind = "highpass";
    const QString name = family + QLatin1Char('-') + QString::number(s.Order) + QLatin1Char('-') +
                         QLatin1String(kind) + QLatin1Char('-') + QString::number(s.Fc, 'g', 6) +
                         QStringLiteral("Hz.json");
    return QDir(folder).filePath(name);
}

bool DesignFiles::MayClose() {
    return MayDiscard(QStringLiteral("Save it before closing?"));
}

bool DesignFiles::MayReplace(const QString& name) {
    return MayDiscard(name.isEmpty() ? QStringLiteral("Save it before opening another?")
                                     : QStringLiteral("Save it before opening \u201c") + name +
                                           QStringLiteral("\u201d?"));
}

// Save, Discard or Cancel for a changed design; true when it may go (saved or discarded).
bool DesignFiles::MayDiscard(const QString& question) {
    if (!Changed()) return true;
    const QString since = kept_ && heldName_.isEmpty()
                              ? QStringLiteral("The design has changed since it was started. ")
                              : QStringLiteral("The design has changed since it was last "
                                               "opened or saved. ");
    switch (AskToSave()(&window_, since + question)) {
        case CloseChoice::Save: return Save();
        case CloseChoice::Discard: return true;
        case CloseChoice::Cancel: return false;
    }
    return false;
}

void AddDesignFileEntries(QMenu& menu, const QWidget& widget) {
    for (const QObject* o = &widget; o != nullptr; o = o->parent()) {
        if (const auto* window = qobject_cast<const SontevaWindow*>(o)) {
            if (const auto* files = window->findChild<DesignFiles*>(QString(),
                                                                    Qt::FindDirectChildrenOnly))
                files->AddEntries(menu);
            return;
        }
    }
}

}  // namespace sonteva
