// The README's examples of the command-line designer, run: every output it shows is what the
// program prints, so the examples cannot drift from the program.
//
// An example is a line "    $ sonteva-design ARGS" followed by the lines it shows (after a
// blank line or not), up to a blank line or the next "$". "..." stands for lines left out: the shown runs must appear in the
// output in order, the first at its start unless a "..." comes before it. "> FILE" keeps the
// output in FILE for later examples; "$ cat FILE" followed by lines makes FILE of them. Examples
// that need a file the README does not make, or one the window changed, are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "designer_run.h"

namespace sonteva {
namespace {

namespace fs = std::filesystem;

struct Example {
    int line = 0;                    // in README.md, from 1
    std::string command;             // after "$ "
    std::vector<std::string> shown;  // the lines below it, without their indent
};

std::vector<Example> Examples(const std::string& readme) {
    std::vector<Example> examples;
    std::istringstream in(readme);
    std::string line;
    int number = 0;
    Example* open = nullptr;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("    $ ", 0) == 0) {
            examples.push_back({number, line.substr(6), {}});
            open = &examples.back();
        } else if (open != nullptr && line.rfind("    ", 0) == 0) {
            open->shown.push_back(line.substr(4));
        } else if (open != nullptr && line.empty() && open->shown.empty()) {
            continue;  // a blank line between a command and its output
        } else {
            open = nullptr;
        }
    }
    return examples;
}

std::vector<std::string> Words(const std::string& command) {
    std::istringstream in(command);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // the listing's CR LF
        lines.push_back(line);
    }
    return lines;
}

// Where the shown lines differ from the output, or "".
std::string Mismatch(const std::vector<std::string>& shown, const std::vector<std::string>& out) {
    std::size_t at = 0;  // the next output line a run may start at
    bool anchored = true;
    std::vector<std::string> run;
    const auto place = [&]() -> std::string {
        if (run.empty()) return "";
        for (std::size_t start = at; start + run.size() <= out.size(); ++start) {
            if (std::equal(run.begin(), run.end(), out.begin() + static_cast<long>(start))) {
                at = start + run.size();
                run.clear();
                return "";
            }
            if (anchored) break;
        }
        // Anchored at `at`, the first line that differs; else the run's first line.
        std::size_t k = 0;
        while (anchored && k < run.size() && at + k < out.size() && run[k] == out[at + k]) ++k;
        if (!anchored) k = 0;
        return "not in the output: \"" + run[std::min(k, run.size() - 1)] + "\"" +
               (at + k < out.size() ? " (the output has \"" + out[at + k] + "\" there)" : "");
    };
    for (const std::string& line : shown) {
        if (line == "...") {
            if (std::string e = place(); !e.empty()) return e;
            anchored = false;
            continue;
        }
        run.push_back(line);
    }
    return place();
}

TEST(ReadmeExamples, EveryShownOutputIsWhatTheProgramPrints) {
    std::ifstream file(fs::path(SONTEVA_SOURCE_DIR) / "README.md", std::ios::binary);
    ASSERT_TRUE(file) << "README.md";
    const std::string readme{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

    const fs::path dir = fs::temp_directory_path() / ("sonteva-readme-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::set<std::string> unusable;  // files the window changed in an example
    int checked = 0;
    for (const Example& e : Examples(readme)) {
        std::vector<std::string> words = Words(e.command);
        if (words.empty()) continue;
        if (words[0] == "cat" && words.size() == 2) {
            std::ofstream made(dir / words[1], std::ios::binary);
            for (const std::string& line : e.shown) made << line << '\n';
            continue;
        }
        if (words[0] != "sonteva-design") {
            for (std::size_t i = 1; i < words.size(); ++i) unusable.insert(words[i]);
            continue;
        }
        std::string keepIn;
        if (words.size() >= 2 && words[words.size() - 2] == ">") {
            keepIn = words.back();
            words.resize(words.size() - 2);
        }
        bool runnable = true;
        for (std::size_t i = 1; i + 1 < words.size(); ++i) {
            if (words[i] != "--design" && words[i] != "--import") continue;
            const std::string& name = words[i + 1];
            if (unusable.count(name) > 0 || !fs::exists(dir / name)) runnable = false;
            words[i + 1] = (dir / name).string();
        }
        if (!runnable) continue;
        words.erase(words.begin());
        const DesignerRun run = Designer(words);
        SCOPED_TRACE("README.md:" + std::to_string(e.line) + ": $ " + e.command);
        if (!keepIn.empty()) {
            EXPECT_EQ(run.status, kDesignerOk) << run.err;
            std::ofstream(dir / keepIn, std::ios::binary) << run.out;
        }
        // Error messages name the file as the README's reader typed it.
        std::string printed = run.out + run.err;
        for (std::size_t at; (at = printed.find(dir.string() + "/")) != std::string::npos;)
            printed.erase(at, dir.string().size() + 1);
        EXPECT_EQ(Mismatch(e.shown, Lines(printed)), "");
        ++checked;
    }
    fs::remove_all(dir);
    EXPECT_GE(checked, 8) << "the README's examples were not found";
}

}  // namespace
}  // namespace sonteva
