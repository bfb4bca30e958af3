// Parser of the service's settings file.
#include "virtual-instrument/signals_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace k740 {

namespace {

// The whole word must parse as one finite double. strtod overflow sets errno and is rejected, and
// "inf" or "nan" fail the isfinite test.
bool ParseNumber(const std::string& text, double* value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool ParseInteger(const std::string& text, long min, long max, long* value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 lets strtol read "0x21" as hex (33) and "010" as octal (8). The limits min and max
    // are inclusive.
    const long v = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < min || v > max)
        return false;
    *value = v;
    return true;
}

// words[0] is the channel name, which ParseLine has already resolved. Fields are updated in place,
// so keys not named keep whatever the target already held, including values from an earlier line
// for the same channel. A repeated key takes its last value.
bool ParseChannel(const std::vector<std::string>& words, SignalSettings* s, std::string* why) {
    if (words.size() < 2 || !ParseSignalShape(words[1], &s->shape)) {
        *why = "expected a shape: sine, square, triangle, noise, dc or comp";
        return false;
    }
    for (size_t i = 2; i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        const std::string key = words[i].substr(0, eq);
        double v = 0;
        if (eq == std::string::npos || !ParseNumber(words[i].substr(eq + 1), &v)) {
            *why = "expected key=number, got \"" + words[i] + "\"";
            return false;
        }
        // offset is the only key that may be negative.
        if (key == "offset") {
            s->offset = v;
            continue;
        }
        // The sign test runs before the key is looked up, so "bogus=-1" reports a negative value
        // rather than an unknown setting.
        if (v < 0) {
            *why = key + " must not be negative";
            return false;
        }
        if (key == "frequency")
            s->frequency = v;
        else if (key == "amplitude")
            s->amplitude = v;
        else if (key == "noise")
            s->noise = v;
        else {
            *why = "unknown setting \"" + key + "\"";
            return false;
        }
    }
    return true;
}

bool ParseLine(const std::vector<std::string>& words, InstrumentOptions* o, std::string* why) {
    const std::string& key = words[0];
    long n = 0;
    // The caller never passes an empty word list.
    if (key == "A" || key == "B" || key == "EXT") {
        SignalSettings* s = key == "A"   ? &o->channels[0]
                            : key == "B" ? &o->channels[1]
                                         : &o->external;
        return ParseChannel(words, s, why);
    }
    if (key == "identification" && words.size() == 2 && ParseInteger(words[1], 0, 255, &n)) {
        o->identification = static_cast<uint8_t>(n);
        return true;
    }
    if (key == "failed-port-tests" && words.size() == 2 && ParseInteger(words[1], 0, 3, &n)) {
        o->failed_port_tests = static_cast<int>(n);
        return true;
    }
    if (key == "seed" && words.size() == 2 && ParseInteger(words[1], 0, 0x7FFFFFFF, &n)) {
        o->seed = static_cast<uint64_t>(n);
        return true;
    }
    // Flag keywords take no arguments. Extra words, wrong argument counts and out-of-range
    // integers all fall through to "not understood".
    if (key == "corrupt-calibration" && words.size() == 1) {
        o->corrupt_calibration = true;
        return true;
    }
    if (key == "failing-fpga" && words.size() == 1) {
        o->fail_fpga = true;
        return true;
    }
    *why = "not understood";
    return false;
}

} // namespace

InstrumentOptions SignalsFile::ForDevice(unsigned address) const {
    const auto it = devices.find(address);
    // Returns a copy: the device's own section if one was given, otherwise the top-level defaults.
    return it == devices.end() ? defaults : it->second;
}

bool ParseSignalsFile(const std::string& text, SignalsFile* file, std::string* error) {
    *file = SignalsFile{};
    InstrumentOptions* target = &file->defaults;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // A '#' anywhere, even inside a word, ends the line.
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string w; split >> w;)
            words.push_back(w);
        if (words.empty())
            continue;
        std::string why;
        long address = 0;
        // A repeated [usb] header copies the defaults again, dropping the earlier [usb] lines.
        // Sections copy the defaults only when their header is read.
        if (words.size() == 1 && words[0] == "[usb]") {
            file->usb = true;
            file->usb_options = file->defaults;
            target = &file->usb_options;
            continue;
        }
        // "[device 5]" splits into the words "[device" and "5]". "[device5]" and "[device 5 ]"
        // both miss this test and fail as bracketed lines.
        if (words.size() == 2 && words[0] == "[device" && words[1].size() > 1 &&
            words[1].back() == ']' &&
            ParseInteger(words[1].substr(0, words[1].size() - 1), 0, 15, &address)) {
            // emplace leaves an existing entry untouched, so a repeated [device N] section keeps
            // adding to the same options.
            target = &file->devices.emplace(address, file->defaults).first->second;
            continue;
        }
        if (words[0].starts_with("[")) {
            why = "expected [device N] with N 0..15, or [usb]";
        } else if (ParseLine(words, target, &why)) {
            continue;
        }
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    }
    return true;
}

bool LoadSignalsFile(const std::string& path, SignalsFile* file, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    // The whole file is read into memory before parsing.
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSignalsFile(text.str(), file, error);
}

} // namespace k740
