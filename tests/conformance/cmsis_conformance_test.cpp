// The bit-true models beside the library they model: every CMSIS-DSP export of a table of
// designs, read back from its text, runs through the library's own biquad cascades and through
// target::RunTarget on the same inputs, and every output sample must carry the same bits.
//
// The library is compiled at test time from the pinned sources in the folder that
// SONTEVA_TARGET_LIBS names (else ../shared/target-libs beside the checkout), together with
// cmsis_driver.c, once for each build below: with gcc for the host, where the library takes its
// generic C paths, and with arm-none-eabi-gcc for a Cortex-M4F run under QEMU (mps2-an386),
// where the q15 cascade takes its DSP-extension path and the default -O2 fuses float
// multiply-adds. One jobs file holds every run, so the emulator boots once per build. Where the
// folder, the compiler or the emulator is missing, the build's test is skipped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "export/ef_kernel.h"
#include "export/export.h"
#include "export/optimize.h"
#include "export/export_test_support.h"
#include "target/target_model.h"

#ifndef SONTEVA_SOURCE_DIR
#error "SONTEVA_SOURCE_DIR must name the source tree"
#endif

namespace sonteva {
namespace {

namespace fs = std::filesystem;
using target::Arithmetic;
using target::FloatContraction;
using testing::Request;

// Longer than the slowest design's step response needs to settle into its tail, and not a
// multiple of 4 or 16: the library's unrolled loops finish every run with a remainder.
constexpr std::size_t kSamples = 4099;
constexpr std::uint32_t kDoneMark = 0x454E4F44;  // cmsis_driver.c's

// ---- what runs ---------------------------------------------------------------------------------

struct Design {
    const char* label;
    DesignRequest request;
};

const Design kDesigns[] = {
    {"Chebycheff_0p1dB_LP10", Request(kPresetChebyshev, 10, true, 3500, 48000, 0.1)},
    {"Butterworth_LP4_FcFs0p001", Request(kPresetButterworth, 4, true, 48, 48000)},
    {"Butterworth_LP2_FcFs0p001", Request(kPresetButterworth, 2, true, 8, 8000)},
    {"Bessel_HP5", Request(kPresetBessel, 5, false, 1000, 48000)},
    {"Bessel_LP8", Request(kPresetBessel, 8, true, 6000, 48000)},
    {"Chebycheff_1dB_HP6", Request(kPresetChebyshev, 6, false, 10000, 44100, 1)},
    {"Chebycheff_0p5dB_HP7_low", Request(kPresetChebyshev, 7, false, 500, 48000, 0.5)},
    {"Chebycheff_6dB_LP2", Request(kPresetChebyshev, 2, true, 2000, 48000, 6)},
    {"StartUp_Chebycheff_3dB_LP3", DesignRequest{}},
    {"Butterworth_LP1", Request(kPresetButterworth, 1, true, 200, 8000)},
    {"Butterworth_HP9", Request(kPresetButterworth, 9, false, 9600, 48000)},
    {"Butterworth_HP2_nearNyquist", Request(kPresetButterworth, 2, false, 20000, 48000)},
};

// The arrays compared: as designed, with the peak headroom, and as --optimize arranges them
// (its own order and numerator scaling for each format).
struct Variant {
    Headroom headroom;
    const char* label;
    bool optimized;
};
const Variant kVariants[] = {
    {Headroom::None, "as designed", false},
    {Headroom::Peak, "headroom peak", false},
    {Headroom::None, "optimized", true},
};

struct Format {
    ExportFormat format;
    const char* function;  // the library's, as the driver names it
    Arithmetic arithmetic;
    std::size_t perStage;  // values per stage in the array
    const char* kind;      // the sample type: f32, q31, q15
};

const Format kFormats[] = {
    {ExportFormat::CmsisF32, "arm_biquad_cascade_df1_f32", Arithmetic::Float32Df1, 5, "f32"},
    {ExportFormat::CmsisF32Df2T, "arm_biquad_cascade_df2T_f32", Arithmetic::Float32Df2T, 5, "f32"},
    {ExportFormat::CmsisQ31, "arm_biquad_cascade_df1_q31", Arithmetic::Q31Df1, 5, "q31"},
    {ExportFormat::CmsisQ31x64, "arm_biquad_cas_df1_32x64_q31", Arithmetic::Q31x64Df1, 5, "q31"},
    {ExportFormat::CmsisQ15, "arm_biquad_cascade_df1_q15", Arithmetic::Q15Df1, 6, "q15"},
};

bool IsFloat(const Format& f) { return std::string_view(f.kind) == "f32"; }

// An input as whole steps of Q1.15 (-32768..32767): each format's own type holds it exactly.
struct Input {
    std::string label;
    std::vector<std::int32_t> steps;
    bool perDesign = false;  // the design's own, else the same for every design
};

std::vector<Input> InputsFor(const DesignRequest& r) {
    std::vector<Input> inputs(4);
    inputs[0] = {"impulse", std::vector<std::int32_t>(kSamples, 0)};
    inputs[0].steps[0] = 32767;
    inputs[1] = {"step 0.5", std::vector<std::int32_t>(kSamples, 16384)};
    // Uniform on [-16384, 16384] from a fixed xorshift seed: the same draw on every machine.
    inputs[2] = {"noise peak 0.5", {}};
    std::uint64_t seed = 0x9E3779B97F4A7C15u;
    for (std::size_t i = 0; i < kSamples; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        inputs[2].steps.push_back(static_cast<std::int32_t>((seed >> 11) % 32769) - 16384);
    }
    // At the corner frequency, where a Chebyshev pass band peaks: without headroom the fixed
    // formats saturate or wrap, and those must match too.
    inputs[3] = {"sine 32767/32768 at Fc", {}, true};
    const double w = 2 * std::numbers::pi * r.Fc / r.Fs;
    for (std::size_t i = 0; i < kSamples; ++i) {
        inputs[3].steps.push_back(
            static_cast<std::int32_t>(std::lround(32767 * std::sin(w * static_cast<double>(i)))));
    }
    return inputs;
}

// The 32-bit pattern a sample of `kind` has for `steps` / 32768.
std::uint32_t SampleBits(std::string_view kind, std::int32_t steps) {
    if (kind == "f32") return std::bit_cast<std::uint32_t>(static_cast<float>(steps) / 32768.0f);
    if (kind == "q31") return static_cast<std::uint32_t>(steps) << 16;
    return static_cast<std::uint32_t>(steps);
}

// ---- reading an exported array -----------------------------------------------------------------

// The numbers of an exported array as the driver is to read them, and what they mean.
struct PrintedArray {
    std::vector<std::string> tokens;    // each value as printed; (-N - 1) as its value
    std::vector<std::uint32_t> bits;    // the value: float bits, or the integer
    std::size_t stages = 0;
    int postShift = 0;
};

std::string Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// The value N of a "#define <NAME> N" line whose NAME ends with `suffix`, or -1.
long long DefineEndingWith(std::string_view text, std::string_view suffix) {
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string define, name;
        long long value = 0;
        if (words >> define >> name >> value && define == "#define" &&
            name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return value;
        }
    }
    return -1;
}

// The values between "= {" and "};", whatever the array and its macros are called. An empty
// string on success, else what is wrong.
std::string ReadArray(std::string_view text, const Format& f, PrintedArray& out) {
    const auto open = text.find("= {");
    const auto close = text.find("};", open);
    if (open == std::string_view::npos || close == std::string_view::npos) return "no array";
    std::string body(text.substr(open + 3, close - open - 3));
    for (auto c = body.find("/*"); c != std::string::npos; c = body.find("/*", c)) {
        const auto e = body.find("*/", c);
        if (e == std::string::npos) return "unclosed comment";
        body.erase(c, e + 2 - c);
    }
    std::istringstream items(body);
    std::string item;
    while (std::getline(items, item, ',')) {
        std::string token = Trimmed(item);
        if (token.empty()) continue;
        if (token.front() == '(') {  // "(-2147483647 - 1)": the most negative value
            long long most = 0;
            char sign = 0, minus = 0, one = 0, paren = 0, close_paren = 0;
            std::istringstream expr(token);
            if (!(expr >> paren >> sign >> most >> minus >> one >> close_paren) || paren != '(' ||
                sign != '-' || minus != '-' || one != '1' || close_paren != ')') {
                return "unreadable value " + token;
            }
            token = std::to_string(-most - 1);
        }
        const char* first = token.data();
        const char* last = token.data() + token.size();
        if (IsFloat(f)) {
            if (token.back() == 'f') --last;
            float v = 0;
            const auto r = std::from_chars(first, last, v);
            if (r.ec != std::errc() || r.ptr != last) return "not a float: " + token;
            out.bits.push_back(std::bit_cast<std::uint32_t>(v));
        } else {
            std::int64_t v = 0;
            const auto r = std::from_chars(first, last, v);
            const std::int64_t limit =
                std::string_view(f.kind) == "q15" ? 32768 : std::int64_t{1} << 31;
            if (r.ec != std::errc() || r.ptr != last || v < -limit || v >= limit) {
                return "not a value of the type: " + token;
            }
            out.bits.push_back(static_cast<std::uint32_t>(static_cast<std::int32_t>(v)));
        }
        out.tokens.push_back(token);
    }
    if (out.tokens.empty() || out.tokens.size() % f.perStage != 0) {
        return "the array holds " + std::to_string(out.tokens.size()) + " values";
    }
    out.stages = out.tokens.size() / f.perStage;
    const long long stages = DefineEndingWith(text, "NUM_STAGES");
    if (stages >= 0 && static_cast<std::size_t>(stages) != out.stages) {
        return "NUM_STAGES " + std::to_string(stages) + " for an array of " +
               std::to_string(out.stages) + " stages";
    }
    if (!IsFloat(f)) {
        const long long shift = DefineEndingWith(text, "POST_SHIFT");
        if (shift < 0) return "no POST_SHIFT";
        out.postShift = static_cast<int>(shift);
    }
    return {};
}

// The cascade the array holds, for the model.
target::TargetCascade CascadeOf(const Format& f, const PrintedArray& a) {
    target::TargetCascade c;
    c.arithmetic = f.arithmetic;
    c.fixed.postShift = a.postShift;
    for (std::size_t k = 0; k < a.stages; ++k) {
        const std::uint32_t* v = a.bits.data() + k * f.perStage;
        if (IsFloat(f)) {
            auto fl = [&](int i) { return std::bit_cast<float>(v[i]); };
            c.floats.push_back({fl(0), fl(1), fl(2), fl(3), fl(4)});
        } else {
            auto in = [&](int i) { return static_cast<std::int32_t>(v[i]); };
            if (f.perStage == 6) {  // {b0, 0, b1, b2, -a1, -a2}
                EXPECT_EQ(in(1), 0) << "the q15 pad of stage " << k + 1;
                c.fixed.stages.push_back({in(0), in(2), in(3), in(4), in(5)});
            } else {
                c.fixed.stages.push_back({in(0), in(1), in(2), in(3), in(4)});
            }
        }
    }
    return c;
}

// ---- the batch of jobs -------------------------------------------------------------------------

struct Job {
    const Format* format;
    std::size_t signal;
    PrintedArray array;
};

// One comparison: an exported array on one input, against the model of one contraction.
struct Check {
    std::string design;  // label and headroom
    const Format* format;
    FpContract contract;  // of the export, and of the builds it is compared on
    const Input* input;
    std::size_t job;
    target::TargetCascade cascade;
};

struct Batch {
    std::vector<std::vector<Input>> inputs;  // per design
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> signals;  // kind, bits
    std::vector<Job> jobs;
    std::vector<Check> checks;
    std::string text;  // the jobs file
};

Batch MakeBatch() {
    Batch b;
    std::map<std::string, std::size_t> signalIndex;
    std::map<std::string, std::size_t> jobIndex;
    b.inputs.reserve(std::size(kDesigns));
    for (const Design& d : kDesigns) {
        b.inputs.push_back(InputsFor(d.request));
        const DesignState state = DesignFilter(d.request);
        const DesignMarks marks = testing::MarksFor(d.request);
        for (const Variant& v : kVariants) {
            for (const Format& f : kFormats) {
                for (FpContract contract : {FpContract::Off, FpContract::On}) {
                    const std::string label = std::string(d.label) + " (" + v.label + ")";
                    std::string text;
                    if (v.optimized) {
                        OptimizedDesign o = OptimizeForFormat(f.format, state, v.headroom, contract);
                        text = ExportText(f.format, o.state, marks, {o.headroom, contract, std::move(o.lines)});
                    } else {
                        text = ExportText(f.format, state, marks, {v.headroom, contract, {}});
                    }
                    PrintedArray array;
                    if (const std::string error = ReadArray(text, f, array); !error.empty()) {
                        ADD_FAILURE() << label << ", " << ExportFormatInfoOf(f.format).name << ": "
                                      << error << "\n" << text;
                        continue;
                    }
                    for (const Input& input : b.inputs.back()) {
                        std::string signalKey = std::string(f.kind) + ' ' + input.label;
                        if (input.perDesign) signalKey += std::string(" of ") + d.label;
                        auto [s, newSignal] = signalIndex.try_emplace(signalKey, b.signals.size());
                        if (newSignal) {
                            std::vector<std::uint32_t> bits;
                            for (std::int32_t v : input.steps) {
                                bits.push_back(SampleBits(f.kind, v));
                            }
                            b.signals.emplace_back(f.kind, std::move(bits));
                        }
                        std::string jobKey = std::string(f.function) + ' ' +
                                             std::to_string(s->second) + ' ' +
                                             std::to_string(array.postShift);
                        for (const std::string& t : array.tokens) jobKey += ' ' + t;
                        auto [j, newJob] = jobIndex.try_emplace(jobKey, b.jobs.size());
                        if (newJob) b.jobs.push_back({&f, s->second, array});
                        b.checks.push_back(
                            {label, &f, contract, &input, j->second, CascadeOf(f, array)});
                    }
                }
            }
        }
    }
    std::ostringstream out;
    out << "cmsis-jobs 1\n" << std::hex << std::setfill('0');
    for (const auto& [kind, bits] : b.signals) {
        out << "signal " << kind << ' ' << std::dec << bits.size() << std::hex << '\n';
        for (std::size_t i = 0; i < bits.size(); ++i) {
            out << std::setw(8) << bits[i] << (i % 8 == 7 ? '\n' : ' ');
        }
        out << '\n';
    }
    out << std::dec;
    for (const Job& job : b.jobs) {
        out << "job " << job.format->function << ' ' << job.signal << ' ' << job.array.stages << ' '
            << job.array.postShift << ' ' << job.array.tokens.size() << '\n';
        for (const std::string& t : job.array.tokens) out << ' ' << t;
        out << '\n';
    }
    out << "end\n";
    b.text = out.str();
    return b;
}

// ---- the builds --------------------------------------------------------------------------------

struct Build {
    const char* name;
    bool cortexM4;
    const char* flags;
    FloatContraction contraction;  // of the models it must match
};

void PrintTo(const Build& build, std::ostream* os) { *os << build.name; }

// The host's default -O2 contracts (-ffp-contract=fast), but x86-64 without -mfma has no fused
// multiply-add to contract into: it must match the unfused models like -ffp-contract=off.
const Build kBuilds[] = {
    {"HostGccO2FpContractOff", false, "-O2 -ffp-contract=off", FloatContraction::Off},
    {"HostGccO2", false, "-O2", FloatContraction::Off},
    {"CortexM4O2FpContractOff", true, "-O2 -ffp-contract=off", FloatContraction::Off},
    {"CortexM4O2", true, "-O2", FloatContraction::On},
    {"CortexM4O2LoopUnroll", true, "-O2 -DARM_MATH_LOOPUNROLL", FloatContraction::On},
};

const char* const kLibrarySources[] = {
    "arm_biquad_cascade_df1_f32.c",      "arm_biquad_cascade_df1_init_f32.c",
    "arm_biquad_cascade_df2T_f32.c",     "arm_biquad_cascade_df2T_init_f32.c",
    "arm_biquad_cascade_df1_q31.c",      "arm_biquad_cascade_df1_init_q31.c",
    "arm_biquad_cascade_df1_32x64_q31.c", "arm_biquad_cascade_df1_32x64_init_q31.c",
    "arm_biquad_cascade_df1_q15.c",      "arm_biquad_cascade_df1_init_q15.c",
};

fs::path TargetLibs() {
    if (const char* env = std::getenv("SONTEVA_TARGET_LIBS"); env && *env) return env;
    return fs::path(SONTEVA_SOURCE_DIR) / ".." / "shared" / "target-libs";
}

// What keeps the build from running here, or nothing.
std::string Missing(const Build& build, const fs::path& libs) {
    for (const char* source : kLibrarySources) {
        if (!fs::exists(libs / "cmsis-dsp" / "Source" / "FilteringFunctions" / source)) {
            return "no pinned CMSIS-DSP sources at " + libs.string() + " (set SONTEVA_TARGET_LIBS)";
        }
    }
    if (build.cortexM4 && !fs::exists(libs / "cmsis-core" / "CMSIS" / "Core" / "Include")) {
        return "no pinned CMSIS core headers at " + libs.string();
    }
    std::vector<std::string> tools = {build.cortexM4 ? "arm-none-eabi-gcc" : "gcc", "timeout"};
    if (build.cortexM4) tools.emplace_back("qemu-system-arm");
    for (const std::string& tool : tools) {
        const std::string probe = "command -v " + tool + " >/dev/null 2>&1";
        if (std::system(probe.c_str()) != 0) return tool + " is not installed";
    }
    return {};
}

std::string Quoted(const fs::path& p) {
    std::string out = "'";
    for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A shell command's exit status, or -1 when it did not exit.
int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string CompileCommand(const Build& build, const fs::path& libs, const fs::path& dir) {
    const fs::path here = SONTEVA_CONFORMANCE_DIR;
    const fs::path dsp = libs / "cmsis-dsp";
    std::string cmd = build.cortexM4
        ? "arm-none-eabi-gcc -mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16 "
        : "gcc -D__GNUC_PYTHON__ ";
    cmd += std::string(build.flags) + " -I" + Quoted(dsp / "Include") + " -I" +
           Quoted(dsp / "PrivateInclude");
    if (build.cortexM4) cmd += " -I" + Quoted(libs / "cmsis-core" / "CMSIS" / "Core" / "Include");
    cmd += ' ' + Quoted(here / "cmsis_driver.c");
    for (const char* source : kLibrarySources) {
        cmd += ' ' + Quoted(dsp / "Source" / "FilteringFunctions" / source);
    }
    if (build.cortexM4) {
        cmd += ' ' + Quoted(here / "mps2_an386_startup.c") + " --specs=rdimon.specs -T " +
               Quoted(here / "mps2_an386.ld") + " -o " + Quoted(dir / "driver.elf");
    } else {
        cmd += " -lm -o " + Quoted(dir / "driver");
    }
    return cmd + " >" + Quoted(dir / "build.log") + " 2>&1";
}

std::string RunCommand(const Build& build, const fs::path& dir) {
    // The timeout ends a hung emulator (a lost exit, a loop in a fault) well before ctest would.
    std::string cmd = "cd " + Quoted(dir) + " && timeout -k 10 600 ";
    // The emulated driver opens its default files, jobs.txt and outputs.bin, in the emulator's
    // working directory.
    cmd += build.cortexM4 ? "qemu-system-arm -M mps2-an386 -cpu cortex-m4 -nographic "
                            "-semihosting-config enable=on,target=native -kernel driver.elf"
                          : "./driver jobs.txt outputs.bin";
    return cmd + " </dev/null >run.log 2>&1";
}

std::string SampleText(const Format& f, std::uint32_t bits) {
    std::ostringstream s;
    if (IsFloat(f)) {
        s << std::setprecision(9) << std::bit_cast<float>(bits) << " (0x" << std::hex
          << std::setw(8) << std::setfill('0') << bits << ')';
    } else {
        s << static_cast<std::int32_t>(bits);
    }
    return s.str();
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

class CmsisConformance : public ::testing::TestWithParam<Build> {};

TEST_P(CmsisConformance, EverySampleOfEveryExportMatchesTheModel) {
    const Build& build = GetParam();
#if !defined(__x86_64__)
    if (!build.cortexM4 && build.contraction == FloatContraction::Off &&
        std::string_view(build.flags).find("-ffp-contract=off") == std::string_view::npos) {
        GTEST_SKIP() << "the host's default -O2 may fuse multiply-adds on this machine";
    }
#endif
    const fs::path libs = TargetLibs();
    if (const std::string missing = Missing(build, libs); !missing.empty()) GTEST_SKIP() << missing;

    const Batch batch = MakeBatch();
    ASSERT_FALSE(::testing::Test::HasFailure());

    std::string dirTemplate = (fs::temp_directory_path() / "sonteva-conformance-XXXXXX").string();
    ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
    const fs::path dir = dirTemplate;
    {
        std::ofstream jobs(dir / "jobs.txt", std::ios::binary);
        jobs << batch.text;
        ASSERT_TRUE(jobs.good());
    }

    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Shell(CompileCommand(build, libs, dir)), 0)
        << "building the driver failed:\n" << FileText(dir / "build.log");
    const double buildSeconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    const int status = Shell(RunCommand(build, dir));
    const double runSeconds = Seconds(start);
    ASSERT_EQ(status, 0) << (status == 124 ? "the driver timed out" : "the driver failed")
                         << " (kept in " << dir << "):\n" << FileText(dir / "run.log");

    const std::string raw = FileText(dir / "outputs.bin");
    std::vector<std::uint32_t> words(raw.size() / 4);
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = static_cast<std::uint32_t>(static_cast<unsigned char>(raw[4 * i])) |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(raw[4 * i + 1])) << 8 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(raw[4 * i + 2])) << 16 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(raw[4 * i + 3])) << 24;
    }
    std::vector<std::size_t> offsets;
    std::size_t expected = 0;
    for (const Job& job : batch.jobs) {
        offsets.push_back(expected);
        expected += job.array.bits.size() + batch.signals[job.signal].second.size();
    }
    ASSERT_EQ(raw.size(), 4 * (expected + 2)) << "outputs of the driver (kept in " << dir << ")";
    ASSERT_EQ(words[expected], batch.jobs.size());
    ASSERT_EQ(words[expected + 1], kDoneMark);

    const FpContract contract =
        build.contraction == FloatContraction::On ? FpContract::On : FpContract::Off;
    std::size_t checks = 0, samples = 0, differing = 0, reported = 0;
    target::TargetSamples model;
    for (const Check& check : batch.checks) {
        if (check.contract != contract) continue;
        const Job& job = batch.jobs[check.job];
        const std::uint32_t* coefficients = words.data() + offsets[check.job];
        const std::uint32_t* outputs = coefficients + job.array.bits.size();
        const std::string where = std::string(build.name) + ", " + check.design + ", " +
                                  std::string(ExportFormatInfoOf(check.format->format).name) +
                                  ", " + check.input->label;
        for (std::size_t i = 0; i < job.array.bits.size(); ++i) {
            ASSERT_EQ(coefficients[i], job.array.bits[i])
                << where << ": the driver read coefficient " << i << " (" << job.array.tokens[i]
                << ") otherwise";
        }
        std::vector<double> x;
        for (std::int32_t v : check.input->steps) x.push_back(v / 32768.0);
        target::TargetCascade cascade = check.cascade;
        cascade.contraction = build.contraction;
        target::RunTargetInto(cascade, x.data(), x.size(), model);
        std::size_t first = x.size(), count = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const std::uint32_t ours = IsFloat(*check.format)
                ? std::bit_cast<std::uint32_t>(model.floats.at(i))
                : static_cast<std::uint32_t>(model.fixed.at(i));
            if (ours != outputs[i]) {
                if (count++ == 0) first = i;
            }
        }
        ++checks;
        samples += x.size();
        differing += count;
        if (count > 0 && reported++ < 20) {
            ADD_FAILURE() << where << ": " << count << " of " << x.size()
                          << " samples differ; the first at index " << first << " (input "
                          << check.input->steps[first] << "/32768): library "
                          << SampleText(*check.format, outputs[first]) << ", model "
                          << SampleText(*check.format,
                                        IsFloat(*check.format)
                                            ? std::bit_cast<std::uint32_t>(model.floats[first])
                                            : static_cast<std::uint32_t>(model.fixed[first]));
        }
    }
    std::cout << "[ conformance ] " << build.name << ": " << std::size(kDesigns) << " designs x "
              << std::size(kVariants) << " arrangements (as designed, headroom peak, optimized), " << batch.jobs.size() << " library runs, "
              << checks << " comparisons, " << samples << " samples, " << differing
              << " differing; driver built in " << std::fixed << std::setprecision(1)
              << buildSeconds << " s, ran in " << runSeconds << " s\n";
    EXPECT_EQ(differing, 0u) << "kept in " << dir;
    if (differing == 0) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Builds, CmsisConformance, ::testing::ValuesIn(kBuilds),
                         [](const ::testing::TestParamInfo<Build>& info) {
                             return std::string(info.param.name);
                         });

// ---- --self-test ---------------------------------------------------------------------------------

// One program holds the self-test of every export below, each header in its own translation
// unit (the function is static, as a header's must be); main prints each one's result.
struct SelfTestUnit {
    std::string label;
    std::string text;  // the header
    bool spoiled;      // a coefficient or the postShift changed by hand: must not pass
};

// The header with the first value of its array, or its postShift, changed by hand.
std::string Spoiled(std::string text, bool postShift) {
    if (postShift) {
        const std::string key = "_POST_SHIFT ";
        const std::size_t at = text.find(key);
        const std::size_t end = text.find('\n', at);
        const int shift = std::stoi(text.substr(at + key.size(), end - at - key.size()));
        return text.replace(at + key.size(), end - at - key.size(), std::to_string(shift + 1));
    }
    const std::size_t open = text.find("= {\n") + 4;
    const std::size_t first = text.find_first_not_of(' ', open);
    const std::size_t comma = text.find(',', first);
    std::string value = text.substr(first, comma - first);
    value = value.back() == 'f' ? "0.5f" : "16384";  // no design's first coefficient here
    return text.replace(first, comma - first, value);
}

std::vector<SelfTestUnit> SelfTestUnits(FpContract contract) {
    std::vector<SelfTestUnit> units;
    const std::pair<const char*, DesignRequest> designs[] = {
        {"cheb10", Request(kPresetChebyshev, 10, true, 3500, 48000, 0.1)},
        {"bess5hp", Request(kPresetBessel, 5, false, 1000, 48000)},
    };
    for (const auto& [label, request] : designs) {
        const DesignState s = DesignFilter(request);
        for (const Format& f : kFormats) {
            std::string name = std::string(label) + "_" + f.kind + (f.format == ExportFormat::CmsisF32Df2T ? "_df2t" : "") +
                               (f.format == ExportFormat::CmsisQ31x64 ? "x64" : "");
            units.push_back({name, ExportText(f.format, s, testing::MarksFor(request),
                                              {Headroom::Peak, contract, {}, 600}),
                             false});
        }
    }
    // The error-feedback kernels have no library to match but their own C: every design of the
    // conformance table, and a 48 Hz high-pass, where they matter most.
    std::vector<std::pair<std::string, DesignRequest>> efDesigns;
    for (const Design& d : kDesigns) efDesigns.emplace_back(d.label, d.request);
    efDesigns.emplace_back("Butterworth_HP4_48Hz", Request(kPresetButterworth, 4, false, 48, 48000));
    for (const auto& [label, request] : efDesigns) {
        const DesignState s = DesignFilter(request);
        for (const auto& [format, suffix] : {std::pair{ExportFormat::CQ15ErrorFeedback, "_q15_ef"},
                                             std::pair{ExportFormat::CQ31ErrorFeedback, "_q31_ef"}})
            units.push_back({label + suffix,
                             ExportText(format, s, testing::MarksFor(request), {Headroom::Peak, contract, {}, 600}),
                             false});
    }
    // The arrangement --optimize exports carries the test of its own array.
    const DesignRequest& cheb10 = designs[0].second;
    units.push_back({"cheb10_q15_optimized",
                     OptimizedExportText(ExportFormat::CmsisQ15, DesignFilter(cheb10), testing::MarksFor(cheb10),
                                         Headroom::None, contract, 600),
                     false});
    // A wrong coefficient in q31 and in float, a wrong postShift in q15.
    const auto text = [&units](std::string_view label) {
        return std::find_if(units.begin(), units.end(), [&](const SelfTestUnit& u) { return u.label == label; })->text;
    };
    units.push_back({"wrong_q31", Spoiled(text("cheb10_q31"), false), true});
    units.push_back({"wrong_f32", Spoiled(text("cheb10_f32"), false), true});
    units.push_back({"wrong_q15_shift", Spoiled(text("cheb10_q15"), true), true});
    return units;
}

class CmsisSelfTest : public ::testing::TestWithParam<Build> {};

// Each CMSIS export's own test, compiled with -DSONTEVA_SELF_TEST (C99, -Wall -Wextra -Werror)
// against the library in the build, returns 0; a header with a wrong coefficient or postShift
// returns how many of its outputs that spoils.
TEST_P(CmsisSelfTest, EveryExportsOwnTestPassesAndAWrongArrayFails) {
    const Build& build = GetParam();
    const fs::path libs = TargetLibs();
    if (const std::string missing = Missing(build, libs); !missing.empty()) GTEST_SKIP() << missing;
    const FpContract contract = build.contraction == FloatContraction::On ? FpContract::On : FpContract::Off;
    const std::vector<SelfTestUnit> units = SelfTestUnits(contract);

    std::string dirTemplate = (fs::temp_directory_path() / "sonteva-self-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
    const fs::path dir = dirTemplate;
    const fs::path dsp = libs / "cmsis-dsp";
    std::string compiler = build.cortexM4
        ? "arm-none-eabi-gcc -mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16 "
        : "gcc -D__GNUC_PYTHON__ ";
    compiler += std::string(build.flags) + " -I" + Quoted(dsp / "Include") + " -I" + Quoted(dsp / "PrivateInclude");
    if (build.cortexM4) compiler += " -I" + Quoted(libs / "cmsis-core" / "CMSIS" / "Core" / "Include");
    std::string main = "#include <stdio.h>\n";
    std::string calls, objects;
    for (const SelfTestUnit& u : units) {
        std::ofstream(dir / (u.label + ".h"), std::ios::binary) << u.text;
        std::ofstream(dir / (u.label + ".c"), std::ios::binary)
            << "#define SONTEVA_SELF_TEST\n#include \"" << u.label << ".h\"\nint self_test_" << u.label
            << "(void);\nint self_test_" << u.label << "(void) { return sonteva_self_test(); }\n";
        main += "int self_test_" + u.label + "(void);\n";
        calls += "    printf(\"" + u.label + " %d\\n\", self_test_" + u.label + "());\n";
        // The export's own code as strict C99: no warning at all.
        const std::string object = Quoted(dir / (u.label + ".o"));
        ASSERT_EQ(Shell(compiler + " -std=c99 -Wall -Wextra -Werror -c " + Quoted(dir / (u.label + ".c")) + " -o " +
                        object + " >" + Quoted(dir / "build.log") + " 2>&1"),
                  0)
            << u.label << ":\n" << FileText(dir / "build.log");
        objects += ' ' + object;
    }
    std::ofstream(dir / "main.c", std::ios::binary) << main << "int main(void) {\n" << calls << "    return 0;\n}\n";
    std::string link = compiler + ' ' + Quoted(dir / "main.c") + objects;
    for (const char* source : kLibrarySources) link += ' ' + Quoted(dsp / "Source" / "FilteringFunctions" / source);
    const fs::path here = SONTEVA_CONFORMANCE_DIR;
    link += build.cortexM4 ? ' ' + Quoted(here / "mps2_an386_startup.c") + " --specs=rdimon.specs -T " +
                                 Quoted(here / "mps2_an386.ld") + " -o " + Quoted(dir / "driver.elf")
                           : " -lm -o " + Quoted(dir / "driver");
    ASSERT_EQ(Shell(link + " >" + Quoted(dir / "build.log") + " 2>&1"), 0) << FileText(dir / "build.log");
    std::string run = "cd " + Quoted(dir) + " && timeout -k 10 300 ";
    run += build.cortexM4 ? "qemu-system-arm -M mps2-an386 -cpu cortex-m4 -nographic "
                            "-semihosting-config enable=on,target=native -kernel driver.elf"
                          : "./driver";
    ASSERT_EQ(Shell(run + " </dev/null >run.log 2>&1"), 0) << FileText(dir / "run.log");

    std::map<std::string, int> results;
    std::istringstream lines(FileText(dir / "run.log"));
    std::string label;
    int differing = 0;
    while (lines >> label >> differing) results[label] = differing;
    std::cout << "[ self-test ] " << build.name << ":";
    for (const auto& [name, count] : results) std::cout << ' ' << name << '=' << count;
    std::cout << '\n';
    for (const SelfTestUnit& u : units) {
        ASSERT_TRUE(results.count(u.label)) << u.label << " printed nothing:\n" << FileText(dir / "run.log");
        if (u.spoiled) {
            EXPECT_GT(results[u.label], 0) << u.label;
        } else {
            EXPECT_EQ(results[u.label], 0) << u.label;
        }
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// The host with every sum rounded, and the Cortex-M4F with the fused multiply-adds of its -O2.
INSTANTIATE_TEST_SUITE_P(Builds, CmsisSelfTest, ::testing::Values(kBuilds[0], kBuilds[3]),
                         [](const ::testing::TestParamInfo<Build>& info) {
                             return std::string(info.param.name);
                         });

// Every rounded export of one design in one C file, as a program that keeps them all (to compare
// them) includes them: their arrays and macros must not clash, and the pinned library's headers
// must take them without a warning.
TEST(ExportsTogether, EveryRoundedExportOfOneDesignCompilesInOneCFile) {
    const fs::path libs = TargetLibs();
    const fs::path dsp = libs / "cmsis-dsp";
    if (!fs::exists(dsp / "Include" / "arm_math.h")) {
        GTEST_SKIP() << "no pinned CMSIS-DSP headers at " << libs.string()
                     << " (set SONTEVA_TARGET_LIBS)";
    }
    if (std::system("command -v gcc >/dev/null 2>&1") != 0) GTEST_SKIP() << "gcc is not installed";
    DesignRequest r;
    r.filter = kPresetChebyshev;
    r.order = 7;
    r.ChebydB = 0.5;
    const DesignState s = DesignFilter(r);
    const fs::path dir = fs::temp_directory_path() /
                         ("sonteva-exports-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string program;
    for (const ExportFormatInfo& info : kExportFormats) {
        if (info.format != ExportFormat::CDouble && !IsRoundedFormat(info.format)) continue;
        const std::string name = std::string(info.name) + ".h";
        std::ofstream(dir / name, std::ios::binary) << ExportText(info.format, s, DesignMarks{});
        program += "#include \"" + name + "\"\n";
    }
    // Each array and its count used once, so that -Wunused-variable has nothing to say.
    program +=
        "#include <stdio.h>\n"
        "int main(void) {\n"
        "    printf(\"%g %g %g %g %d %d %d %d\\n\", sonteva_sos_double[0][0], sonteva_sos_float[0][0],\n"
        "           sonteva_coeffs_f32[0], sonteva_coeffs_f32_df2t[0], (int)sonteva_coeffs_q31[0],\n"
        "           (int)sonteva_coeffs_q31x64[0], (int)sonteva_coeffs_q15[0],\n"
        "           SONTEVA_DOUBLE_STAGES + SONTEVA_FLOAT_STAGES + SONTEVA_F32_NUM_STAGES +\n"
        "           SONTEVA_F32_DF2T_NUM_STAGES + SONTEVA_Q31_NUM_STAGES + SONTEVA_Q31X64_NUM_STAGES +\n"
        "           SONTEVA_Q15_NUM_STAGES + SONTEVA_Q31_POST_SHIFT + SONTEVA_Q31X64_POST_SHIFT +\n"
        "           SONTEVA_Q15_POST_SHIFT);\n"
        "    return 0;\n"
        "}\n";
    std::ofstream(dir / "all.c", std::ios::binary) << program;
    const std::string cmd = "gcc -std=c99 -Wall -Wextra -Werror -D__GNUC_PYTHON__ -I" +
                            Quoted(dsp / "Include") + " -I" + Quoted(dsp / "PrivateInclude") +
                            " -c " + Quoted(dir / "all.c") + " -o " + Quoted(dir / "all.o") +
                            " >" + Quoted(dir / "gcc.log") + " 2>&1";
    const int status = Shell(cmd);
    EXPECT_EQ(status, 0) << FileText(dir / "gcc.log") << program;
    if (status == 0) fs::remove_all(dir);
}

// The error-feedback kernels alone, used as their interface says: strict C99 and C++17, no
// warning, with gcc and g++.
TEST(ErrorFeedbackKernels, CompileAsC99AndCpp17WithoutAWarning) {
    if (std::system("command -v gcc >/dev/null 2>&1 && command -v g++ >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gcc or g++ is not installed";
    const DesignState s = DesignFilter(Request(kPresetButterworth, 5, false, 48, 48000));
    const fs::path dir = fs::temp_directory_path() / ("sonteva-ef-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    bool clean = true;
    for (const auto& [format, name] : {std::pair{ExportFormat::CQ15ErrorFeedback, "q15"},
                                       std::pair{ExportFormat::CQ31ErrorFeedback, "q31"}}) {
        const std::string type = std::string_view(name) == "q15" ? "int16_t" : "int32_t";
        std::ofstream(dir / (std::string(name) + "_ef.h"), std::ios::binary) << ExportText(format, s, DesignMarks{});
        std::ofstream(dir / (std::string(name) + "_use.c"), std::ios::binary)
            << "#include \"" << name << "_ef.h\"\n"
            << "int run(const " << type << " *in, " << type << " *out, uint32_t n);\n"
            << "int run(const " << type << " *in, " << type << " *out, uint32_t n)\n{\n"
            << "    static sonteva_" << name << "_ef filter;\n"
            << "    sonteva_" << name << "_ef_init(&filter);\n"
            << "    sonteva_" << name << "_ef_process(&filter, in, out, n);\n"
            << "    return out[0];\n}\n";
        for (const std::string compiler : {"gcc -std=c99 -pedantic", "g++ -x c++ -std=c++17 -pedantic"}) {
            const std::string cmd = compiler + " -Wall -Wextra -Werror -c " + Quoted(dir / (std::string(name) + "_use.c")) +
                                    " -o " + Quoted(dir / "use.o") + " >" + Quoted(dir / "cc.log") + " 2>&1";
            const int status = Shell(cmd);
            EXPECT_EQ(status, 0) << compiler << ", " << name << ":\n" << FileText(dir / "cc.log");
            clean = clean && status == 0;
        }
    }
    if (clean) fs::remove_all(dir);
}

}  // namespace
}  // namespace sonteva
