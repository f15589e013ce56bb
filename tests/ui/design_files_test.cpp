// Designs in files on the real window: a design made by hand, saved and opened in a new
// window, is the same design bit for bit, listed and drawn alike; a failed save leaves the old
// file; the question before closing comes exactly when a design from a file changed; a
// dropped file opens; a bad file changes nothing and says what is wrong in one line. And the
// command-line designer prints the window's listing and "Copy as" texts byte for byte.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "export/export.h"
#include "tests/app/designer_run.h"
#include "tests/ui/full_disk.h"
#include "tests/ui/window_invariants.h"
#include "ui/design_files.h"
#include "ui/screen_fit.h"

namespace sonteva::window_test {
namespace {

// Every double of the record, bit for bit.
bool SameBits(const DesignState& x, const DesignState& y) {
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const auto& [p, q] : {std::pair{&x.a, &y.a}, {&x.b, &y.b}, {&x.c, &y.c}, {&x.d, &y.d}})
        for (std::size_t i = 0; i < p->cells.size(); ++i)
            if (!same(p->cells[i], q->cells[i])) return false;
    return same(x.Fc, y.Fc) && same(x.Fs, y.Fs) && same(x.ChebydB, y.ChebydB) && same(x.g, y.g) &&
           same(x.FLeft, y.FLeft) && same(x.ATop, y.ATop) && same(x.ASpan, y.ASpan);
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// What a user sees of a window: every label, box, button and the order box, by name.
std::vector<std::string> Shown(const SontevaWindow& w, const std::set<std::string>& typed = {}) {
    std::vector<std::string> shown;
    for (const QWidget* c : w.findChildren<QWidget*>()) {
        const std::string name = c->objectName().toStdString();
        if (name.empty()) continue;
        std::string line = name + (c->isVisibleTo(&w) ? " shown" : " hidden") +
                           (c->isEnabled() ? "" : " disabled") + (c->font().bold() ? " bold" : "");
        if (const auto* label = qobject_cast<const QLabel*>(c)) line += " \"" + label->text().toStdString() + "\"";
        if (const auto* box = qobject_cast<const QLineEdit*>(c)) {
            // A text the user typed shows, after the opening, as the number it read as.
            const std::string text = box->text().toStdString();
            line += " \"" + (typed.count(name) ? NumToText(TextToNum(text)) : text) + "\"";
            line += IsRed(box) ? " red" : "";
        }
        if (const auto* b = qobject_cast<const QAbstractButton*>(c)) line += b->isChecked() ? " on" : "";
        if (const auto* g = qobject_cast<const QGroupBox*>(c)) line += " \"" + g->title().toStdString() + "\"";
        if (const auto* cb = qobject_cast<const QComboBox*>(c)) line += " \"" + cb->currentText().toStdString() + "\"";
        shown.push_back(line);
    }
    return shown;
}

void ExpectShownAlike(const SontevaWindow& w, const SontevaWindow& like,
                      const std::set<std::string>& typed = {}) {
    QApplication::processEvents();  // the text boxes lay out their scroll bars
    const std::vector<std::string> shown = Shown(w, typed);
    const std::vector<std::string> expected = Shown(like, typed);
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], expected[i]);
}

QImage Pixels(const SontevaWindow& w, std::string_view plot) {
    return w.Control(plot)->grab().toImage();
}

// The file dialogs, the question before closing and the warning, replaced for the life of a
// test: the dialogs give the names the test sets, the question the answer it sets.
class FileDialogs {
public:
    FileDialogs()
        : open_(DesignFiles::OpenFileName()),
          save_(DesignFiles::SaveFileName()),
          ask_(DesignFiles::AskToSave()),
          warn_(SontevaWindow::ShowWarning()) {
        DesignFiles::OpenFileName() = [this](QWidget*, const QString&, const QString&,
                                             const QString& filters) {
            filters_ = filters;
            return openName;
        };
        DesignFiles::SaveFileName() = [this](QWidget*, const QString&, const QString& start,
                                             const QString&) {
            saveStart = start;
            return saveName;
        };
        DesignFiles::AskToSave() = [this](QWidget*, const QString& text) {
            ++asked;
            question = text;
            return answer;
        };
        SontevaWindow::ShowWarning() = [this](QWidget*, const QString& text, const QString&) {
            warnings.push_back(text.toStdString());
        };
    }
    ~FileDialogs() {
        DesignFiles::OpenFileName() = open_;
        DesignFiles::SaveFileName() = save_;
        DesignFiles::AskToSave() = ask_;
        SontevaWindow::ShowWarning() = warn_;
    }
    FileDialogs(const FileDialogs&) = delete;
    FileDialogs& operator=(const FileDialogs&) = delete;

    QString openName;
    QString saveName;
    QString saveStart;  // where the last Save As dialog started
    DesignFiles::CloseChoice answer = DesignFiles::CloseChoice::Cancel;
    int asked = 0;
    QString question;  // the last one asked
    std::vector<std::string> warnings;
    const QString& Filters() const { return filters_; }

private:
    DesignFiles::FileDialog open_, save_;
    DesignFiles::CloseQuestion ask_;
    SontevaWindow::WarningFunction warn_;
    QString filters_;
};

// A key pressed in the window, where its shortcuts take it. The offscreen platform leaves a
// closed list of the order box as the application's active window, which takes no shortcuts
// of the window: the window is made the active one first, as clicking into it would.
void Shortcut(SontevaWindow& w, QKeyCombination key) {
    if (QApplication::activeWindow() != w.window()) QApplication::setActiveWindow(w.window());
    QTest::keyClick(w.Control("tbFc"), key.key(), key.keyboardModifiers());
}

// A hand-made design: the user's steps, and the boxes whose typed text they leave.
struct HandMadeDesign {
    const char* name;
    std::function<void(SontevaWindow&)> steps;
    std::set<std::string> typed;
};

void ClickView(SontevaWindow& w, View view) {
    for (const ViewButton& b : ViewButtons())
        if (b.view == view) Click(w.Control(b.control));
}

const std::vector<HandMadeDesign>& HandMadeDesigns() {
    static const std::vector<HandMadeDesign> designs = {
        {"analog cell of stage 2, Chebycheff .5 dB of order 6",
         [](SontevaWindow& w) {
             PickOrder(Find<QComboBox>(w, "cbOrder"), QStringLiteral("6"));
             Type(Box(w, "tbChebydB"), QStringLiteral(".5"));
             Click(w.Control("optStage(1)"));
             Type(Box(w, "tbc1"), QStringLiteral("1.2345678901234567E-4"));
         },
         {"tbChebydB", "tbc1"}},
        {"digital cell, high-pass, auto-recalc off, phase view",
         [](SontevaWindow& w) {
             Click(w.Control("optLHPass(1)"));
             Click(w.Control("chkAutoCalc"));
             Type(Box(w, "tbFc"), QStringLiteral("777.125"));
             Type(Box(w, "tbb1"), QStringLiteral("-.333333333333333314829616256247"));
             ClickView(w, View::Phase);
             Click(w.Control("cmdFSpanUp"));
         },
         {"tbFc", "tbb1"}},
        {"factored cells of stage 5, Bessel of order 10, group delay fitted",
         [](SontevaWindow& w) {
             Click(w.Control("cmdBessel"));
             PickOrder(Find<QComboBox>(w, "cbOrder"), QStringLiteral("10"));
             Click(w.Control("optStage(4)"));
             Type(Box(w, "tbbk1"), QStringLiteral("1.75"));
             Type(Box(w, "tbak2"), QStringLiteral(".25"));
             ClickView(w, View::GroupDelay);
             Click(w.Control("cmdGDFit"));
         },
         {"tbbk1", "tbak2", "tbbk2", "tbk", "tbak1"}},
        {"analog and digital cells, 6 dB of order 2, listing view",
         [](SontevaWindow& w) {
             PickOrder(Find<QComboBox>(w, "cbOrder"), QStringLiteral("2"));
             Type(Box(w, "tbChebydB"), QStringLiteral("6"));
             Type(Box(w, "tbFs"), QStringLiteral("44100.5"));
             Type(Box(w, "tbd0"), QStringLiteral("2"));
             Type(Box(w, "tba2"), QStringLiteral(".5"));
             Click(w.Control("cmdATopDn"));
             ClickView(w, View::Coefficients);
         },
         {"tbChebydB", "tbFs", "tbd0", "tba2"}},
    };
    return designs;
}

class DesignFilesTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }

    FileDialogs dialogs;
    QTemporaryDir dir;
};

TEST_F(DesignFilesTest, ADesignSavedAndOpenedInANewWindowIsTheSameDesignBitForBit) {
    for (const HandMadeDesign& design : HandMadeDesigns()) {
        SCOPED_TRACE(design.name);
        const QString path = Path(QStringLiteral("hand-made.json"));
        {
            SontevaWindow made;
            ShowAndActivate(made);
            design.steps(made);
            dialogs.saveName = path;
            Shortcut(made, Qt::CTRL | Qt::SHIFT | Qt::Key_S);  // Save As
            ASSERT_TRUE(QFile::exists(path));

            SontevaWindow opened;
            ShowAndActivate(opened);
            dialogs.openName = path;
            Shortcut(opened, Qt::CTRL | Qt::Key_O);
            EXPECT_TRUE(SameBits(opened.State(), made.State()));
            EXPECT_EQ(opened.State(), made.State());
            EXPECT_EQ(opened.Listing(), made.Listing());
            ExpectShownAlike(opened, made, design.typed);
            for (std::string_view plot : {"pbFrequResp", "pbPhaseResp", "pbGrpDelay"})
                EXPECT_TRUE(Pixels(opened, plot) == Pixels(made, plot)) << plot;
            EXPECT_EQ(CheckInvariants(opened), "");
            EXPECT_TRUE(dialogs.warnings.empty()) << dialogs.warnings.front();
        }
        QFile::remove(path);
    }
    EXPECT_TRUE(dialogs.Filters().contains(QStringLiteral("*.json")));
    EXPECT_TRUE(dialogs.Filters().contains(QStringLiteral("*.txt")));
}

// For the time of a save, this process writes as an ordinary user would: root's override of
// folder permissions would make any folder writable.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() : root_(geteuid() == 0) {
        if (root_) {
            EXPECT_EQ(seteuid(65534), 0);
        }
    }
    ~AsOrdinaryUser() {
        if (root_) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool root_;
};

// Every name and byte under `root` (a folder as "name/"), but the filler of a full disk:
// what a failed save must leave as it was.
std::vector<std::string> Tree(const QString& root) {
    std::vector<std::string> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.fileName() == QLatin1String(FullDisk::kFiller)) continue;
        const std::string name = QDir(root).relativeFilePath(entry.filePath()).toStdString();
        tree.push_back(entry.isDir() ? name + "/"
                                     : name + ": " + FileBytes(entry.filePath()).toStdString());
    }
    std::sort(tree.begin(), tree.end());
    return tree;
}

// A save that fails, for whatever reason, leaves the old file byte for byte and nothing
// beside it, names the file and the system's reason, and does not count as saved: closing
// still asks.
TEST_F(DesignFilesTest, AFailedSaveKeepsTheOldFileSaysWhyAndLeavesTheDesignUnsaved) {
    const QString folder = Path(QStringLiteral("designs"));
    const QString path = folder + QStringLiteral("/filter.json");
    struct Failure {
        const char* name;
        bool onFullDisk;
        // Breaks the next save after the design was saved; the reason the message gives.
        std::function<std::string(FullDisk*)> breaks;
        bool asOrdinaryUser = false;
    };
    const std::vector<Failure> failures = {
        {"a full disk", true,
         [](FullDisk* disk) {
             disk->Fill();
             return std::string(std::strerror(disk->Errno()));
         }},
        {"a read-only folder", false,
         [&](FullDisk*) {
             EXPECT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);
             return std::string(std::strerror(EACCES));
         },
         true},
        {"the folder removed", false,
         [&](FullDisk*) {
             EXPECT_TRUE(QDir(folder).removeRecursively());
             return std::string(std::strerror(ENOENT));
         }},
        {"the file replaced by a folder", false,
         [&](FullDisk*) {
             EXPECT_TRUE(QFile::remove(path));
             EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
             return std::string("Filename refers to a directory");
         }},
    };
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        ASSERT_TRUE(QDir().mkpath(folder));
        std::optional<FullDisk> disk;
        if (failure.onFullDisk) disk.emplace(folder);
        SontevaWindow w;
        ShowAndActivate(w);
        dialogs.saveName = path;
        ASSERT_TRUE(w.Files().SaveAs());
        const QByteArray old = FileBytes(path);
        ASSERT_FALSE(old.isEmpty());
        Type(Box(w, "tbFc"), QStringLiteral("1000"));

        const std::string reason = failure.breaks(disk ? &*disk : nullptr);
        const std::vector<std::string> before = Tree(dir.path());
        dialogs.warnings.clear();
        {
            std::optional<AsOrdinaryUser> user;
            if (failure.asOrdinaryUser) user.emplace();
            Shortcut(w, Qt::CTRL | Qt::Key_S);
        }
        if (disk) disk->Release();
        chmod(QFile::encodeName(folder).constData(), 0755);
        EXPECT_EQ(Tree(dir.path()), before);
        if (failure.onFullDisk || failure.asOrdinaryUser) {
            EXPECT_EQ(FileBytes(path), old);
        }
        ASSERT_EQ(dialogs.warnings.size(), 1u);
        EXPECT_EQ(dialogs.warnings[0], "filter.json: cannot be saved (" + reason + ")");
        EXPECT_EQ(w.Files().DocumentPath(), path);
        dialogs.asked = 0;
        dialogs.answer = DesignFiles::CloseChoice::Cancel;
        EXPECT_FALSE(w.close());
        EXPECT_EQ(dialogs.asked, 1);
        disk.reset();
        QDir(folder).removeRecursively();
    }
}

// Closing asks only for a design that came from a file or was saved and changed since.
TEST_F(DesignFilesTest, ClosingAsksToSaveOnlyAChangedDesign) {
    using Choice = DesignFiles::CloseChoice;
    const QString path = Path(QStringLiteral("kept.json"));
    struct Case {
        const char* name;
        bool fromFile;
        std::function<void(SontevaWindow&)> change;
        Choice answer;
        bool asked;
        bool closes;
        bool fileHasTheChange;
    };
    const auto typeFc = [](SontevaWindow& w) { Type(Box(w, "tbFc"), QStringLiteral("1000")); };
    const auto viewAndBack = [](SontevaWindow& w) {
        ClickView(w, View::Phase);
        ClickView(w, View::Amplitude);
    };
    const auto nothing = [](SontevaWindow&) {};
    const std::vector<Case> cases = {
        {"no file, unchanged", false, nothing, Choice::Cancel, false, true, false},
        {"no file, changed, cancel", false, typeFc, Choice::Cancel, true, false, false},
        {"no file, changed, discard", false, typeFc, Choice::Discard, true, true, false},
        {"from a file, unchanged", true, nothing, Choice::Cancel, false, true, false},
        {"from a file, changed and back", true, viewAndBack, Choice::Cancel, false, true, false},
        {"from a file, changed, cancel", true, typeFc, Choice::Cancel, true, false, false},
        {"from a file, changed, discard", true, typeFc, Choice::Discard, true, true, false},
        {"from a file, changed, save", true, typeFc, Choice::Save, true, true, true},
    };
    for (bool hosted : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (hosted ? ", in the scrolling host" : ""));
            auto* w = new SontevaWindow;
            const std::unique_ptr<QWidget> top =
                hosted ? std::unique_ptr<QWidget>(new ScreenFitHost(w)) : std::unique_ptr<QWidget>(w);
            top->show();
            (void)QTest::qWaitForWindowExposed(top.get());
            QByteArray before;
            if (c.fromFile) {
                dialogs.saveName = path;
                ASSERT_TRUE(w->Files().SaveAs());
                before = FileBytes(path);
            }
            c.change(*w);
            dialogs.asked = 0;
            dialogs.answer = c.answer;
            EXPECT_EQ(top->close(), c.closes);
            EXPECT_EQ(dialogs.asked, c.asked ? 1 : 0);
            if (c.fromFile) {
                EXPECT_EQ(FileBytes(path) != before, c.fileHasTheChange);
                EXPECT_EQ(FileBytes(path).toStdString() ==
                              WriteDesignDocument(w->Session().Document()),
                          !c.asked || c.fileHasTheChange);
            }
            QFile::remove(path);
        }
    }
    EXPECT_TRUE(dialogs.warnings.empty());
}

// A file dropped on a box, a plot or the listing opens; the box does not take its name.
TEST_F(DesignFilesTest, AFileDroppedAnywhereOnTheWindowOpens) {
    const QString path = Path(QStringLiteral("dropped.json"));
    SontevaWindow made;
    ShowAndActivate(made);
    HandMadeDesigns()[2].steps(made);
    dialogs.saveName = path;
    ASSERT_TRUE(made.Files().SaveAs());
    for (std::string_view target : {"tbFc", "pbPhaseResp", "lblg", "tbCoeffTxt"}) {
        SCOPED_TRACE(target);
        SontevaWindow w;
        ShowAndActivate(w);
        QWidget* on = w.Control(target);
        if (auto* text = qobject_cast<QPlainTextEdit*>(on)) on = text->viewport();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        mime.setText(path);
        const QPoint at = on->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_TRUE(SameBits(w.State(), made.State()));
        EXPECT_EQ(w.Listing(), made.Listing());
        EXPECT_EQ(CheckInvariants(w), "");
    }
    EXPECT_TRUE(dialogs.warnings.empty());
}

// A bad file: one line that names the file and the field, and the window as it was.
TEST_F(DesignFilesTest, ABadFileChangesNothingAndSaysWhatIsWrongInOneLine) {
    SontevaWindow good;
    ShowAndActivate(good);
    const std::string document = WriteDesignDocument(good.Session().Document());
    const auto replaced = [&document](const std::string& from, const std::string& to) {
        std::string text = document;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Files that are not texts of ours, made the way the test needs them.
    enum class Make { Text, Nothing, Folder, Pipe };
    struct Case {
        const char* file;
        std::string text;  // for a text
        std::string message;
        Make make = Make::Text;
    };
    const std::string tooLarge(kMaxDocumentBytes + 1, ' ');
    const std::vector<Case> cases = {
        {"fc.json", replaced("\"fc_hz\": 3500.0", "\"fc_hz\": -1"),
         "fc.json: design.fc_hz: -1 is not above 0 Hz"},
        {"cell.json", replaced("\"b\": [", "\"b\": [\"x\", "),
         "cell.json: stages[0].digital.b: is not an array of 3 numbers"},
        {"version.json", replaced("\"version\": 1", "\"version\": 7"),
         "version.json: version: 7 is not a version this program reads (1 to 1)"},
        {"key.json", replaced("\"window\": {", "\"window\": {\"a\\nb\": 1, \"a\\nb\": 2,"),
         "key.json: window.a\\x0Ab: the key \"a\\x0Ab\" appears twice in one object"},
        {"letter.txt", "Dear colleague,\nthe coefficients follow.\n", ""},
        {"nul.json", document + std::string("\0{", 2),
         "nul.json: document: byte " + std::to_string(document.size() + 1) + " (line " +
             std::to_string(std::count(document.begin(), document.end(), '\n') + 1) +
             ") is a NUL byte, which no text holds"},
        {"picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20),
         "picture.png: not a text file"},
        {"random.bin", std::string("\xc3\x28\xa0\xa1\xe2\x28\xa1[1,2,3]\xf0\x90\x28\xbc", 17),
         "random.bin: not a text file"},
        {"utf16.txt", std::string("\xFF\xFE[\0[\0" "1\0]\0]\0", 10),
         "utf16.txt: the text is UTF-16; save it as UTF-8"},
        {"large.txt", tooLarge,
         "large.txt: cannot be read (it holds 1048577 bytes, more than the limit of 1 MB "
         "(1048576 bytes))"},
        {"missing.json", "", "missing.json: cannot be read (No such file or directory)",
         Make::Nothing},
        {"folder.json", "", "folder.json: cannot be read (it is a folder)", Make::Folder},
        // Opened, a pipe would wait for a writer that never comes.
        {"pipe.json", "", "pipe.json: cannot be read (it is a named pipe (FIFO))", Make::Pipe},
    };
    SontevaWindow w;
    ShowAndActivate(w);
    HandMadeDesigns()[0].steps(w);
    dialogs.answer = DesignFiles::CloseChoice::Discard;  // Open asks first: the design changed
    const DesignState state = w.State();
    const std::string listing = w.Listing();
    const std::vector<std::string> shown = Shown(w);
    const QImage amplitude = Pixels(w, "pbFrequResp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = Path(QString::fromUtf8(c.file));
        switch (c.make) {
            case Make::Text: ASSERT_TRUE(WriteFile(path, QByteArray::fromStdString(c.text))); break;
            case Make::Nothing: break;
            case Make::Folder: ASSERT_TRUE(QDir().mkpath(path)); break;
            case Make::Pipe: ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); break;
        }
        dialogs.warnings.clear();
        dialogs.openName = path;
        Shortcut(w, Qt::CTRL | Qt::Key_O);
        ASSERT_EQ(dialogs.warnings.size(), 1u);
        const std::string& message = dialogs.warnings.front();
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        if (c.message.empty())
            EXPECT_EQ(message.rfind(std::string(c.file) + ": the text matches no format", 0), 0u)
                << message;
        else
            EXPECT_EQ(message.substr(0, c.message.size()), c.message);
        EXPECT_TRUE(SameBits(w.State(), state));
        EXPECT_EQ(w.State(), state);
        EXPECT_EQ(w.Listing(), listing);
        EXPECT_EQ(Shown(w), shown);
        EXPECT_TRUE(Pixels(w, "pbFrequResp") == amplitude);
        EXPECT_TRUE(w.Files().DocumentPath().isEmpty());
    }
    EXPECT_EQ(dialogs.asked, static_cast<int>(cases.size()));
    EXPECT_TRUE(w.close());  // no file was opened: the changed design is still to be saved
    EXPECT_EQ(dialogs.asked, static_cast<int>(cases.size()) + 1);
}

// Another tool's coefficients open as the digital stages, marked as hand edits; Save then
// asks for a name instead of writing over the foreign text.
TEST_F(DesignFilesTest, ACoefficientTextOpensAsHandEditedDigitalStages) {
    const QString sos = Path(QStringLiteral("sos.txt"));
    const QByteArray text("[[0.1, 0.2, 0.1, 1.0, -1.2, 0.5],\n [1.0, -2.0, 1.0, 1.0, -1.5, 0.75]]\n");
    ASSERT_TRUE(WriteFile(sos, text));
    SontevaWindow w;
    ShowAndActivate(w);
    ASSERT_TRUE(w.Files().OpenFile(sos));
    const DesignState& s = w.State();
    EXPECT_EQ(s.Order, 4);
    EXPECT_EQ(s.b(1, 1), 0.2);
    EXPECT_EQ(s.a(2, 2), 0.75);
    EXPECT_TRUE(MarksOf(w).digitalModified);
    EXPECT_EQ(Box(w, "tbb1")->text().toStdString(), NumToText(0.2));
    EXPECT_EQ(CheckInvariants(w), "");
    const DesignerRun cli = Designer({"--import", sos.toStdString()});
    EXPECT_EQ(w.Listing(), cli.out);

    dialogs.saveName = Path(QStringLiteral("from-sos"));
    EXPECT_TRUE(w.Files().Save());
    EXPECT_EQ(FileBytes(sos), text);
    EXPECT_EQ(w.Files().DocumentPath(), Path(QStringLiteral("from-sos.json")));
}

// Open and a dropped file ask before they replace a design changed since it was started,
// opened or saved; a new view is no change. The title names the file and marks changes.
TEST_F(DesignFilesTest, ReplacingAChangedDesignAsksFirstAndTheTitleSaysWhatIsHeld) {
    using Choice = DesignFiles::CloseChoice;
    const QString caption = QStringLiteral("Sonteva - Multistage - V0.8");
    const QString other = Path(QStringLiteral("other.json"));
    {
        SontevaWindow made;
        ShowAndActivate(made);
        HandMadeDesigns()[2].steps(made);
        dialogs.saveName = other;
        ASSERT_TRUE(made.Files().SaveAs());
    }
    const auto drop = [](SontevaWindow& w, const QString& path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QWidget* on = w.Control("pbFrequResp");
        const QPoint at = on->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &enter);
        QDropEvent event(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &event);
    };
    SontevaWindow w;
    ShowAndActivate(w);
    EXPECT_EQ(w.windowTitle(), caption);
    dialogs.openName = other;

    // Views, scales and stages shown are no change: nothing is asked.
    ClickView(w, View::Phase);
    Click(w.Control("cmdFSpanUp"));
    Click(w.Control("optStage(1)"));
    EXPECT_FALSE(w.Files().Changed());
    EXPECT_EQ(w.windowTitle(), caption);

    Type(Box(w, "tbFc"), QStringLiteral("1k"));
    EXPECT_TRUE(w.Files().Changed());
    // Save As suggests a name after the design.
    EXPECT_TRUE(w.Files().SuggestedPath().endsWith(QStringLiteral("/chebyshev-3-lowpass-1000Hz.json")))
        << w.Files().SuggestedPath().toStdString();
    EXPECT_EQ(w.windowTitle(), caption + QStringLiteral(" *"));
    const DesignState changed = w.State();

    dialogs.answer = Choice::Cancel;
    Shortcut(w, Qt::CTRL | Qt::Key_O);
    drop(w, other);
    EXPECT_EQ(dialogs.asked, 2);
    EXPECT_EQ(dialogs.question,
              QStringLiteral("The design has changed since it was started. Save it before "
                             "opening \u201cother.json\u201d?"));
    EXPECT_EQ(w.State(), changed);

    dialogs.answer = Choice::Discard;
    drop(w, other);
    EXPECT_EQ(dialogs.asked, 3);
    EXPECT_EQ(w.State().Order, 10);
    EXPECT_EQ(w.windowTitle(), caption + QStringLiteral(" - other.json"));
    EXPECT_EQ(w.Files().SuggestedPath(), other);  // the file held
    // Opened and unchanged: Open asks nothing.
    Shortcut(w, Qt::CTRL | Qt::Key_O);
    EXPECT_EQ(dialogs.asked, 3);

    // Changed again, saved through the question under a new name.
    Type(Box(w, "tbFc"), QStringLiteral("2k"));
    EXPECT_EQ(w.windowTitle(), caption + QStringLiteral(" - other.json *"));
    dialogs.answer = Choice::Save;
    dialogs.saveName = Path(QStringLiteral("kept"));
    Click(w.Control("cmdCoeffTxt"));
    EXPECT_TRUE(w.close());
    EXPECT_EQ(dialogs.asked, 4);
    EXPECT_EQ(dialogs.question,
              QStringLiteral("The design has changed since it was last opened or saved. Save it "
                             "before closing?"));
    EXPECT_EQ(w.windowTitle(), caption + QStringLiteral(" - other.json"));
    EXPECT_EQ(FileBytes(other).toStdString(), WriteDesignDocument(w.Session().Document()));
    EXPECT_TRUE(dialogs.warnings.empty());
}

TEST_F(DesignFilesTest, TheListingsMenuHoldsTheFileEntries) {
    SontevaWindow w;
    ShowAndActivate(w);
    Click(w.Control("cmdCoeffTxt"));
    auto* listing = Find<QPlainTextEdit>(w, "tbCoeffTxt");
    const QPoint at(40, 40);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, listing->viewport()->mapToGlobal(at));
    QApplication::sendEvent(listing->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* a : menu->actions()) entries << a->text() + QLatin1Char(' ') + a->shortcut().toString();
    menu->close();
    const QStringList last = entries.mid(entries.size() - 3);
    EXPECT_EQ(last, (QStringList{QStringLiteral("Open\u2026 Ctrl+O"), QStringLiteral("Save Ctrl+S"),
                                 QStringLiteral("Save As\u2026 Ctrl+Shift+S")}));
    // The same entries for any other menu of the window.
    QMenu other;
    AddDesignFileEntries(other, *w.Control("pbGrpDelay"));
    EXPECT_EQ(other.actions().size(), 4);
}

// -- the command-line designer gives the window's texts ---------------------------------------

struct Parameters {
    const char* prototype;  // as --prototype takes it
    const char* button;
    int order;
    bool lowPass;
    const char* fc;
    const char* fs;
    const char* ripple;
};

// Sets the parameters in the window as the designer does in its session: the order picked,
// the ripple, Fs and Fc typed, the pass type and the preset clicked, each only where it
// changes the start-up value.
void SetInWindow(SontevaWindow& w, const Parameters& p) {
    if (p.order != 3) PickOrder(Find<QComboBox>(w, "cbOrder"), QString::number(p.order));
    if (std::string(p.ripple) != "3") Type(Box(w, "tbChebydB"), QString::fromUtf8(p.ripple));
    if (std::string(p.fs) != "48000") Type(Box(w, "tbFs"), QString::fromUtf8(p.fs));
    if (std::string(p.fc) != "3500") Type(Box(w, "tbFc"), QString::fromUtf8(p.fc));
    if (!p.lowPass) Click(w.Control("optLHPass(1)"));
    if (std::string(p.button) != "cmdCheby") Click(w.Control(p.button));
}

std::vector<std::string> Arguments(const Parameters& p) {
    return {"--prototype", p.prototype, "--order", std::to_string(p.order),
            "--type",      p.lowPass ? "lowpass" : "highpass",
            "--fc",        p.fc,        "--fs", p.fs, "--ripple", p.ripple};
}

TEST(DesignerAndWindow, TheDesignerPrintsTheWindowsListingAndCopyAsTextsByteForByte) {
    CountedWarnings warnings;
    const std::vector<Parameters> designs = {
        {"chebyshev", "cmdCheby", 3, true, "3500", "48000", "3"},
        {"chebyshev", "cmdCheby", 10, true, "1000", "44100", "0.1"},
        {"chebyshev", "cmdCheby", 2, true, "3500", "48000", "6"},
        {"chebyshev", "cmdCheby", 7, false, "1500", "44100", "0.5"},
        {"butterworth", "cmdButterw", 4, false, "1000", "48000", "3"},
        {"bessel", "cmdBessel", 5, true, "50", "8000", "3"},
        {"bessel", "cmdBessel", 9, false, "15000", "44100", "3"},
        {"none", "cmdNone", 1, true, "3500", "48000", "3"},
    };
    for (const Parameters& p : designs) {
        const std::vector<std::string> args = Arguments(p);
        SCOPED_TRACE(testing::PrintToString(args));
        SontevaWindow w;
        ShowAndActivate(w);
        SetInWindow(w, p);
        ASSERT_EQ(warnings.Count(), 0);
        const DesignerRun listing = Designer(args);
        ASSERT_EQ(listing.status, kDesignerOk) << listing.err;
        EXPECT_EQ(listing.out, w.Listing());
        // The box shows the listing with the line ends of the platform's text box.
        Click(w.Control("cmdCoeffTxt"));
        QString shown = QString::fromStdString(listing.out);
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(Find<QPlainTextEdit>(w, "tbCoeffTxt")->toPlainText(), shown);

        auto* box = Find<QPlainTextEdit>(w, "tbCoeffTxt");
        for (const ExportFormatInfo& info : kExportFormats) {
            std::vector<std::string> formatArgs = args;
            formatArgs.insert(formatArgs.end(), {"--format", std::string(info.name)});
            const DesignerRun run = Designer(formatArgs);
            ASSERT_EQ(run.status, kDesignerOk) << run.err;
            const QPoint at(40, 40);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->viewport()->mapToGlobal(at));
            QApplication::sendEvent(box->viewport(), &event);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QMenu* copyAs = nullptr;
            for (QAction* a : menu->actions())
                if (a->menu() != nullptr && a->text() == QStringLiteral("Copy as")) copyAs = a->menu();
            ASSERT_NE(copyAs, nullptr);
            for (QAction* a : copyAs->actions())
                if (a->text().toStdString() == info.title) a->trigger();
            menu->close();
            EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), run.out) << info.name;
        }
    }
}

}  // namespace
}  // namespace sonteva::window_test
