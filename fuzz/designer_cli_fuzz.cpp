// Fuzzes the command-line designer: the bytes, split at NUL, as its argument vector. Whatever
// the arguments, it either writes output and no message (status 0) or one message line and no
// output (status 2); anything else, an escaping exception or a sanitizer finding, is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/designer_cli.h"

namespace {

[[noreturn]] void Fail(const char* what, int status, const std::string& out,
                       const std::string& err) {
    std::fprintf(stderr, "%s: status %d, %zu bytes out, err \"%s\"\n", what, status, out.size(),
                 err.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A handful of arguments is enough to reach every option and combination; the design and
    // response behind them are fuzzed by their own tests.
    constexpr std::size_t kMaxArguments = 16;
    std::vector<std::string> args{"sonteva-design"};
    std::string current;
    for (std::size_t i = 0; i < size && args.size() < kMaxArguments; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (args.size() < kMaxArguments && !current.empty()) args.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());

    std::ostringstream out;
    std::ostringstream err;
    const int status = sonteva::RunDesigner(static_cast<int>(argv.size()), argv.data(), out, err);
    const std::string o = out.str();
    const std::string e = err.str();
    if (status == sonteva::kDesignerOk) {
        if (!e.empty()) Fail("message on success", status, o, e);
    } else if (status == sonteva::kDesignerBadUsage) {
        if (!o.empty()) Fail("output on refusal", status, o, e);
        if (e.empty() || e.find('\n') != e.size() - 1) Fail("not one message line", status, o, e);
    } else {
        Fail("unexpected status", status, o, e);
    }
    return 0;
}
