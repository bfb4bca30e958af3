// Writes a recording for the viewer's end-to-end tests through the recorder's own writer:
// BASE.dta (a slow sine) and BASE.dtb (a square), with a range and a time-base record; then,
// when asked, keeps appending to both files as a running recorder does.
// Usage: roll_fixture_writer BASE SAMPLES [GROW_STEPS [STEP_MS]]
#include "files/in_out_file.h"
#include "files/roll_format.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

void Fill(std::vector<uint8_t>& a, std::vector<uint8_t>& b, uint64_t first, size_t n) {
    a.resize(n);
    b.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(first + i);
        a[i] = static_cast<uint8_t>(128 + 90 * std::sin(t / 40.0) + 20 * std::sin(t / 3.0));
        b[i] = static_cast<uint8_t>(((first + i) / 150) % 2 == 0 ? 70 : 190);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BASE SAMPLES [GROW_STEPS [STEP_MS]]\n", argv[0]);
        return 2;
    }
    const std::string base = argv[1];
    const size_t samples = std::strtoull(argv[2], nullptr, 10);
    const int steps = argc > 3 ? std::atoi(argv[3]) : 0;
    const int stepMs = argc > 4 ? std::atoi(argv[4]) : 500;
    k740::TInOutFile a;
    k740::TInOutFile b;
    if (!a.Create(base + ".dta") || !b.Create(base + ".dtb")) {
        return 1;
    }
    for (k740::TInOutFile* f : {&a, &b}) {
        f->AppendRecord(k740::RollMarkRange, 6);
        f->AppendRecord(k740::RollMarkTimeBase, 16);
    }
    std::vector<uint8_t> sa;
    std::vector<uint8_t> sb;
    uint64_t written = 0;
    Fill(sa, sb, written, samples);
    a.AppendSamples(sa.data(), sa.size());
    b.AppendSamples(sb.data(), sb.size());
    written += samples;
    for (int step = 0; step < steps; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
        Fill(sa, sb, written, samples);
        if (!a.AppendSamples(sa.data(), sa.size()) || !b.AppendSamples(sb.data(), sb.size())) {
            return 1;
        }
        written += samples;
    }
    return 0;
}
