// The data file panel's actions over the waveform file reader and writer.
#include "panels/data_file_panel.h"

#include "files/data_directory.h"
#include "files/waveform_file.h"
#include "platform/message_hook.h"
#include "texts/texts.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace k740 {

namespace {

// Only the first three characters of a number field count. File numbers run from 0 to 999. A
// record block is 512 bytes long.
constexpr int kNumberDigits = 3;
constexpr int kLargestNumber = 999;
constexpr int kBlockBytes = 512;

// Zero-padded to three digits: 7 gives "007" and 42 gives "042".
std::string FileNumberText(int number) {
    char formatted[8];
    std::snprintf(formatted, sizeof formatted, "%03d", number);
    return formatted;
}

} // namespace

// Worked examples: "998" plus 1 gives "999"; "999" plus 1 gives 1000, which wraps to "000"; "000"
// minus 1 gives "000"; "12a" plus 1 reads 12 and gives "013".
std::string StepFileNumber(const std::string& text, int delta) {
    const std::string digits = text.substr(0, kNumberDigits);
    int number = std::atoi(digits.c_str()) + delta;
    if (number < 0 || number > kLargestNumber) {
        number = 0;
    }
    return FileNumberText(number);
}

// All 1000 numbers are checked on each call. A failed existence check counts as absent, because
// the error_code overload does not throw.
void DataFilePanel::ContinueAfterSavedFiles() {
    int highest = -1;
    for (int number = 0; number <= kLargestNumber; ++number) {
        std::error_code error;
        const std::string name =
            WaveformFileName(DataDirectory(), fields_.saveName, FileNumberText(number));
        if (std::filesystem::exists(name, error)) {
            highest = number;
        }
    }
    if (highest >= 0 && highest < kLargestNumber) {
        fields_.saveNumber = FileNumberText(highest + 1);
    }
}

void DataFilePanel::BrowsedForSave(const std::string& path) {
    SetDataDirectoryFromPath(path);
    const FileNameParts parts = SplitChosenPath(path);
    fields_.saveName = parts.base;
    // The chosen file's extension goes into the number field as it is, without being stepped or
    // padded.
    fields_.saveNumber = parts.extension;
}

void DataFilePanel::BrowsedForLoad(const std::string& path) {
    SetDataDirectoryFromPath(path);
    const FileNameParts parts = SplitChosenPath(path);
    fields_.loadName = parts.base;
    fields_.loadNumber = parts.extension;
}

std::string DataFilePanel::SaveFileName() const {
    return WaveformFileName(DataDirectory(), fields_.saveName, fields_.saveNumber);
}

std::string DataFilePanel::LoadFileName() const {
    return WaveformFileName(DataDirectory(), fields_.loadName, fields_.loadNumber);
}

bool DataFilePanel::Save() {
    // The path is taken before the number steps on. With saveNumber "005", the file is written as
    // number 005 and the field becomes "006", even if the write then fails.
    const std::string path = SaveFileName();
    SaveNumberUp();
    WaveformSave save;
    for (int channel = 0; channel < 2; ++channel) {
        save.shown[channel] = host_.ChannelShown(channel);
        save.range[channel] = host_.Range(channel);
        save.data[channel] = host_.LastData(channel);
    }
    save.timeBase = host_.TimeBasePosition();
    save.bSweep = host_.BSweepState();
    save.sweepStep = host_.SweepStep();
    // The record length is in bytes: 4 blocks give 2048.
    save.length = host_.BlocksToRead() * kBlockBytes;
    if (!SaveWaveformFile(path, save)) {
        // Reported in plain words: a save that silently failed would look like a kept trace.
        ShowMessage("Save waveform", "The waveform file \"" + path + "\" could not be written.",
                    MessageIcon::Exclamation);
        return false;
    }
    return true;
}

int DataFilePanel::Load() {
    const WaveformLoad load = LoadWaveformFile(LoadFileName());
    if (load.found == 0) {
        ShowMessage(CaptionById(kCaptionNoWaveform), TextById(kTextNoWaveform), MessageIcon::Error);
        return 0;
    }
    // The time base and B sweep are applied once at least one channel was found, before any range
    // or trace.
    host_.ApplyTimeBase(load.timeBase);
    host_.ApplyBSweep(load.bSweep, load.sweepStep);
    // C and D are always hidden, because a file holds only A and B. With found = 2, A is hidden, B
    // gets its range and trace, and C and D are hidden.
    for (int channel = 0; channel < 4; ++channel) {
        if (channel < 2 && (load.found & (1 << channel)) != 0) {
            host_.ApplyRange(channel, load.range[channel]);
            host_.ShowLoadedTrace(channel, load.samples[channel].data());
        } else {
            host_.HideLoadedTrace(channel);
        }
    }
    host_.Repaint();
    return load.found;
}

bool DataFilePanel::SavesEachRecord() const {
    const int mode = host_.TriggerMode();
    // Trigger modes 2 and 3 save every record; mode 0 is left to TimerTick.
    return fields_.autoSave && !host_.RollModeActive() && (mode == 2 || mode == 3);
}

void DataFilePanel::TimerTick() {
    if (fields_.autoSave && !host_.RollModeActive() && host_.TriggerMode() == 0) {
        Save();
    }
}

} // namespace k740
