// Texts as they come from files, for the readers of design documents and coefficient texts:
// the bytes of a file, read only when it is an ordinary file of a size a design can have, and
// the checks of an encoding that no reader takes (UTF-16, NUL bytes), with the reasons.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "document/design_document.h"

namespace sonteva {

// The text without the UTF-8 byte order mark that some editors and spreadsheets put first.
std::string_view WithoutByteOrderMark(std::string_view text);

// Why the bytes are not a text the readers take: UTF-16 (by its byte order mark or by the NUL
// bytes of its ASCII letters), or a NUL byte, by its place. Empty when they are.
std::string EncodingProblem(std::string_view text);

// "is larger than 1 MB, the limit (1048576 bytes) of a design or coefficient text: it holds N
// bytes".
std::string TooLargeMessage(std::uintmax_t bytes);

// The bytes of the file at `path`, or why they cannot be read: the system's reason ("No such
// file or directory", "Permission denied"); "it is a folder", "it is a named pipe (FIFO)" or
// "it is a device", found before the file is opened for reading, so that nothing waits on a
// pipe; or the size of a file larger than kMaxDocumentBytes, with the limit.
ReadResult<std::string> ReadTextFile(const std::filesystem::path& path);

}  // namespace sonteva
