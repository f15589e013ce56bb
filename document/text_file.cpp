/*
 * Fetches a file's bytes within a size limit and tells which texts have an encoding that is
 * refused. ReadTextFile returns the bytes as they stand, with the byte order mark still in place
 * and the encoding unchecked; EncodingProblem and WithoutByteOrderMark are separate steps on a
 * view of the text. Both platform branches keep one order: the kind of file, its size, then the
 * reading. A failure comes back as a message with no value.
 */
#include "document/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sonteva {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

// "1 MB" is fixed wording while the byte count comes from kMaxDocumentBytes, so a new limit needs
// the words changed here and in TooLargeMessage.
std::string FileTooLarge(std::uintmax_t bytes) {
    return "it holds " + std::to_string(bytes) + " bytes, more than the limit of 1 MB (" +
           std::to_string(kMaxDocumentBytes) + " bytes)";
}

#ifndef _WIN32
// What a file of this mode is when it is no ordinary file; empty for an ordinary file.
std::string NotAFile(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a named pipe (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISSOCK(mode)) return "it is a socket";
    return "it is not an ordinary file";
}
#endif

}  // namespace

// substr stops at the end of the text, so one shorter than the mark comes back whole. The result
// points into the caller's bytes and must not outlive them.
std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) text.remove_prefix(kUtf8Mark.size());
    return text;
}

std::string EncodingProblem(std::string_view text) {
    const std::string_view utf16 = "the text is UTF-16; save it as UTF-8";
    // Tested before the NUL search, because marked UTF-16 without ASCII letters may hold no NUL
    // byte at all.
    if (text.size() >= 2 &&
        ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF')))
        return std::string(utf16);
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return {};
    // UTF-16 without its mark: the ASCII letters of its start each with a NUL byte beside them,
    // all on the same side.
    const std::size_t n = std::min<std::size_t>(text.size() & ~std::size_t{1}, 256);
    // For "{" and a line feed in little-endian UTF-16, n is 4 and the NULs stand at 1 and 3: odd
    // is 2, which is n / 2, and even is 0.
    std::size_t even = 0;
    std::size_t odd = 0;
    for (std::size_t i = 0; i < n; ++i) (i % 2 == 0 ? even : odd) += text[i] == '\0';
    if (n >= 4 && ((even == n / 2 && odd == 0) || (odd == n / 2 && even == 0)))
        return std::string(utf16);
    const std::size_t line =
        1 + static_cast<std::size_t>(
                std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n'));
    return "byte " + std::to_string(nul + 1) + " (line " + std::to_string(line) +
           ") is a NUL byte, which no text holds";
}

std::string TooLargeMessage(std::uintmax_t bytes) {
    return "is larger than 1 MB, the limit (" + std::to_string(kMaxDocumentBytes) +
           " bytes) of a design or coefficient text: it holds " + std::to_string(bytes) + " bytes";
}

ReadResult<std::string> ReadTextFile(const std::filesystem::path& path) {
#ifndef _WIN32
    // Looked at first, so that a pipe or a device is never opened; opened without waiting,
    // and looked at again, in case the name was given to something else in between.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {std::nullopt, (Reason(errno))};
    if (std::string what = NotAFile(info.st_mode); !what.empty()) return {std::nullopt, what};
    // O_NONBLOCK keeps open from waiting if a pipe has taken the name since stat, and O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {std::nullopt, (Reason(errno))};
    // Closes the descriptor on each return below, the failures included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &info) != 0) return {std::nullopt, (Reason(errno))};
    if (std::string what = NotAFile(info.st_mode); !what.empty()) return {std::nullopt, what};
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxDocumentBytes)
        return {std::nullopt, FileTooLarge(static_cast<std::uintmax_t>(info.st_size))};
    // One byte more than a text may hold, for a file that grew since it was looked at.
    std::string text(kMaxDocumentBytes + 1, '\0');
    std::size_t got = 0;
    // read may give fewer bytes than asked, so the loop runs to the end of the file or a full
    // buffer, and a full buffer means the limit is passed.
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {std::nullopt, (Reason(errno))};
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > kMaxDocumentBytes) return {std::nullopt, FileTooLarge(got)};
    text.resize(got);
    return {std::move(text), {}};
#else
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec) return {std::nullopt, (ec.message())};
    switch (status.type()) {
        case std::filesystem::file_type::regular: break;
        case std::filesystem::file_type::directory: return {std::nullopt, "it is a folder"};
        default: return {std::nullopt, "it is not an ordinary file"};
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return {std::nullopt, (ec.message())};
    if (size > kMaxDocumentBytes) return {std::nullopt, FileTooLarge(size)};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, (Reason(errno))};
    std::string text(kMaxDocumentBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case here, so
    // only badbit counts as a failure; gcount then gives the length.
    if (in.bad()) return {std::nullopt, (Reason(errno))};
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxDocumentBytes) return {std::nullopt, FileTooLarge(text.size())};
    return {std::move(text), {}};
#endif
}

}  // namespace sonteva
