// k740roll: writes a roll-mode recording as CSV for scripts and spreadsheets, as HDF5 for NumPy
// and h5py, or as WAV audio.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/recording_export.h"
#include "viewer/recording_h5.h"
#include "viewer/recording_wav.h"
#include "viewer/roll_recording.h"

namespace {

// Printed to standard output for --help or -h, and to standard error on a usage error.
const char kUsage[] =
    "Usage: k740roll csv NAME\n"
    "       k740roll h5 [--force] NAME OUT.h5\n"
    "       k740roll wav [--force] NAME OUT.wav\n"
    "       k740roll --help\n"
    "\n"
    "Reads the roll-mode recording NAME. NAME may be given with or without its extension .dta\n"
    "(channel A) or .dtb (channel B); both files of the recording are read, and a recording with\n"
    "only one of them is written without the other channel. When both are present the longer\n"
    "one is cut to the length of the shorter. Memory stays bounded whatever the recording's size.\n"
    "\n"
    "csv: writes to standard output the header \"index,time_s,A,B\", then one line per sample:\n"
    "the sample index, the time of the sample from the start of the recording in seconds with six\n"
    "decimals (following the time-base changes stored in the recording), and the raw sample\n"
    "values 0..255 of channels A and B.\n"
    "\n"
    "h5: writes an HDF5 file: datasets A and B of the raw 8-bit samples (chunked, deflate-\n"
    "compressed) with the attributes volts_per_level, offset_level and range of the range at the\n"
    "start (volts = (sample - offset_level) x volts_per_level; range records in events say where\n"
    "it changes); events, every record of both files (channel 0 = A, 1 = B, sample_index, type,\n"
    "value; types: 0 none, 1 gap, 2 time base, 3 position, 4 range); time_bases, the sample rate\n"
    "in force from each sample_index on; root attributes sample_count and sample_rate.\n"
    "\n"
    "wav: writes two channels (A left, B right) of 8-bit unsigned PCM at the roll sample rate; a\n"
    "channel not recorded is silence (128). A time-base change starts a new file at its own rate:\n"
    "OUT.wav holds the samples up to the first change, OUT-2.wav the next run, and so on; the\n"
    "files written are listed on standard error. Limitations: WAV holds only whole sample rates,\n"
    "so 2.5 S/s is written as 3 and rates below 1 S/s as 1; a gap of lost samples cannot be shown\n"
    "and the samples on both sides follow each other (a note says how many gaps there were).\n"
    "\n"
    "An existing output file is not replaced unless --force is given.\n"
    "\n"
    "Exit status: 0 on success, 1 when the recording cannot be read or is damaged or the output\n"
    "cannot be written, 2 on a usage error.\n";

// Prints the message with the program's prefix on standard error and gives exit status 1, the
// status for read and write failures.
int Fail(const std::string& what) {
    std::fprintf(stderr, "k740roll: %s\n", what.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Help is taken only as the sole argument; in any other position "--help" counts as a command
    // or an operand and ends as a usage error.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::string command = argc > 1 ? argv[1] : "";
    bool force = false;
    std::vector<std::string> operands;
    for (int i = 2; i < argc; ++i) {
        // --force may stand anywhere after the command, as in "h5 rec --force out.h5"; for csv it
        // is kept as an operand, so "csv --force NAME" has two operands and is refused.
        if (std::strcmp(argv[i], "--force") == 0 && command != "csv") {
            force = true;
        } else {
            operands.emplace_back(argv[i]);
        }
    }
    // csv takes only the recording name; h5 and wav take the name and an output file. No command,
    // an unknown one or a wrong operand count prints the usage and exits with 2.
    const size_t wanted = command == "csv" ? 1 : 2;
    if ((command != "csv" && command != "h5" && command != "wav") || operands.size() != wanted) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    for (const std::string& operand : operands) {
        // An empty operand is refused before any file is opened.
        if (operand.empty()) {
            std::fputs("k740roll: a name is empty\n", stderr);
            return 2;
        }
    }
    k740::ExportRecording recording;
    // OpenForExport reports failure as a message and success as an empty string; the h5 and wav
    // writers below follow the same convention.
    const std::string opened = k740::OpenForExport(operands[0], recording);
    if (!opened.empty()) {
        return Fail(opened);
    }
    if (command == "csv") {
        // The CSV goes to standard output, so csv has no output name and --force plays no part.
        if (!k740::WriteRecordingCsv(recording.a, recording.b, stdout)) {
            return Fail("writing the output failed");
        }
        return 0;
    }
    if (command == "h5") {
        const std::string error = k740::WriteRecordingH5(recording, operands[1], force);
        return error.empty() ? 0 : Fail(error);
    }
    std::vector<std::string> notes;
    const std::string error = k740::WriteRecordingWav(recording, operands[1], force, notes);
    // The notes, such as the files written and the count of gaps, are printed even when writing
    // failed, and before the failure message.
    for (const std::string& note : notes) {
        std::fprintf(stderr, "k740roll: %s\n", note.c_str());
    }
    return error.empty() ? 0 : Fail(error);
}
