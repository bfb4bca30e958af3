// k740roll: writes a roll-mode recording as CSV for scripts and spreadsheets.
#include "viewer/roll_recording.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint64_t kWindowSamples = 4 << 20;

const char kUsage[] =
    "Usage: k740roll csv NAME\n"
    "       k740roll --help\n"
    "\n"
    "Writes the roll-mode recording NAME to standard output as CSV. NAME may be given with or\n"
    "without its extension .dta (channel A) or .dtb (channel B); both files of the recording are\n"
    "read, and a recording with only one of them is written with the other channel's field left\n"
    "empty. When both are present the longer one is cut to the length of the shorter.\n"
    "\n"
    "The first line is the header \"index,time_s,A,B\"; then one line per sample: the sample\n"
    "index, the time of the sample from the start of the recording in seconds with six decimals\n"
    "(following the time-base changes stored in the recording), and the raw sample values 0..255\n"
    "of channels A and B.\n"
    "\n"
    "Exit status: 0 on success, 1 when the recording cannot be read or the output cannot be\n"
    "written, 2 on a usage error.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 3 || std::strcmp(argv[1], "csv") != 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string name = argv[2];
    if (name.empty()) {
        std::fputs("k740roll: the recording name is empty\n", stderr);
        return 2;
    }
    k740::TRollDataSource a;
    k740::TRollDataSource b;
    // The samples are read in order through windows of a few MiB and the index holds no
    // summaries, so memory stays bounded whatever the recording's size.
    for (k740::TRollDataSource* source : {&a, &b}) {
        source->SetWindowLimit(kWindowSamples);
        source->SetSummaries(k740::RollSummaries::Skipped);
    }
    const std::string base = k740::RecordingBaseName(name);
    if (!k740::OpenRecording(base, a, b)) {
        std::fprintf(stderr, "k740roll: cannot open %s.dta or %s.dtb\n", base.c_str(),
                     base.c_str());
        return 1;
    }
    if (!k740::WriteRecordingCsv(a, b, stdout)) {
        std::fputs("k740roll: writing the output failed\n", stderr);
        return 1;
    }
    return 0;
}
