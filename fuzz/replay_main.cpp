// Replays every file of a seed corpus (files or folders given on the command
// line) through the fuzz target, so the corpus doubles as a regression test.
//
// "-timeout=N" (as libFuzzer spells it) limits every input to N seconds of
// processor time: an input that runs longer ends the replay with a failure
// naming it. Processor time rather than wall time, so that a busy machine
// does not fail the replay.
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// What the signal handler reports: the input being run and the limit.
char gCurrent[4096] = "(none)";
char gLimitText[32] = "";
double gLimit = 0; // seconds; 0: no limit

void WriteAll(const char* s)
{
    size_t n = std::strlen(s);
    while (n > 0) {
        const ssize_t w = ::write(2, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

void OnTimeout(int)
{
    WriteAll("replay: ");
    WriteAll(gCurrent);
    WriteAll(" ran over the limit of ");
    WriteAll(gLimitText);
    WriteAll(" s of processor time\n");
    ::_exit(1);
}

void Arm(double seconds)
{
    itimerval t{};
    const auto whole = static_cast<time_t>(seconds);
    t.it_value.tv_sec = whole;
    t.it_value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(whole)) * 1e6);
    ::setitimer(ITIMER_PROF, &t, nullptr);
}

void RunOne(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::snprintf(gCurrent, sizeof gCurrent, "%s", p.c_str());
    if (gLimit > 0) Arm(gLimit);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (gLimit > 0) Arm(0);
}

} // namespace

int main(int argc, char** argv)
{
    size_t n = 0;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg.starts_with("-timeout=")) {
            const std::string_view v = arg.substr(9);
            if (std::from_chars(v.data(), v.data() + v.size(), gLimit).ec != std::errc() || gLimit < 0) {
                std::fprintf(stderr, "replay: bad limit: %s\n", argv[i]);
                return 2;
            }
            std::snprintf(gLimitText, sizeof gLimitText, "%.*s", static_cast<int>(v.size()), v.data());
            continue;
        }
        inputs.emplace_back(arg);
    }
    if (gLimit > 0) {
        struct sigaction sa {};
        sa.sa_handler = OnTimeout;
        ::sigaction(SIGPROF, &sa, nullptr);
    }
    for (const auto& arg : inputs) {
        if (std::filesystem::is_directory(arg)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(arg))
                if (e.is_regular_file()) { RunOne(e.path()); ++n; }
        } else if (std::filesystem::is_regular_file(arg)) {
            RunOne(arg); ++n;
        } else {
            std::fprintf(stderr, "replay: no such corpus: %s\n", arg.c_str());
            return 2;
        }
    }
    // The empty input is always worth a run.
    std::snprintf(gCurrent, sizeof gCurrent, "(the empty input)");
    if (gLimit > 0) Arm(gLimit);
    LLVMFuzzerTestOneInput(nullptr, 0);
    std::printf("replayed %zu inputs\n", n);
    return 0;
}
