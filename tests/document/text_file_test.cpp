// Files as the readers get them: an ordinary file's bytes, and for anything else the reason in
// words, found before anything is read, so that a pipe or a device never keeps the program
// waiting or reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "document/text_file.h"

namespace sonteva {
namespace {

namespace fs = std::filesystem;

TEST(TextFile, ReadsAnOrdinaryFileAndSaysWhyForAnythingElse) {
    const fs::path dir = fs::path(::testing::TempDir()) / "text-file-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        const char* name;
        std::function<fs::path()> make;
        std::string bytes;  // read, or
        std::string why;    // refused
    };
    const std::vector<Case> cases = {
        {"an ordinary file",
         [&] {
             std::ofstream(dir / "sos.txt", std::ios::binary) << std::string("1 2\0 3", 6);
             return dir / "sos.txt";
         },
         std::string("1 2\0 3", 6), ""},
        {"a missing file", [&] { return dir / "missing.txt"; }, "", "No such file or directory"},
        {"a folder", [&] { return dir; }, "", "it is a folder"},
        // Sparse: 200 MB on the disk in name only.
        {"a file above the limit",
         [&] {
             std::ofstream(dir / "large.txt");
             fs::resize_file(dir / "large.txt", 200u << 20);
             return dir / "large.txt";
         },
         "", "it holds 209715200 bytes, more than the limit of 1 MB (1048576 bytes)"},
#ifndef _WIN32
        // Opened, a pipe waits for a writer; a device such as /dev/zero never ends.
        {"a named pipe",
         [&] {
             ::mkfifo((dir / "pipe").c_str(), 0600);
             return dir / "pipe";
         },
         "", "it is a named pipe (FIFO)"},
        {"a device", [] { return fs::path("/dev/zero"); }, "", "it is a device"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult<std::string> read = ReadTextFile(c.make());
        if (c.why.empty()) {
            ASSERT_TRUE(read) << read.error;
            EXPECT_EQ(*read.value, c.bytes);
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(read.error, c.why);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sonteva
