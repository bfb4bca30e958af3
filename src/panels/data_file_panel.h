// The data file panel: number fields with their up/down buttons, browse results, saving and
// loading waveform files and the once-a-second automatic save.
#pragma once
#include <cstdint>
#include <string>

namespace k740 {

constexpr int kTextNoWaveform = 1051;
constexpr int kCaptionNoWaveform = 1052;

// What the panel reads from and applies to the rest of the main window.
class DataFilePanelHost {
public:
    virtual ~DataFilePanelHost() = default;
    virtual bool ChannelShown(int channel) const = 0; // channel switches of A and B
    virtual int Range(int channel) const = 0;
    virtual int TimeBasePosition() const = 0;
    virtual int BSweepState() const = 0;
    virtual int SweepStep() const = 0;
    // The display's last data of channel A or B and its record length in 512-sample blocks.
    virtual const uint8_t* LastData(int channel) const = 0;
    virtual int BlocksToRead() = 0;
    virtual bool RollModeActive() const = 0;
    virtual int TriggerMode() const = 0;

    // Loading: the time-base bar takes and applies the position, the B-sweep switch its state
    // and step, a range control its range; the display shows or hides a loaded trace.
    virtual void ApplyTimeBase(int position) = 0;
    virtual void ApplyBSweep(int state, int step) = 0;
    virtual void ApplyRange(int channel, int range) = 0;
    virtual void ShowLoadedTrace(int channel, const uint8_t* samples) = 0;
    virtual void HideLoadedTrace(int channel) = 0;
    virtual void Repaint() = 0;
};

// The number field after a button: its first three characters read as a number (text that is
// not a number counts as 0), plus delta; below 0 or above 999 wraps to 0; three digits.
std::string StepFileNumber(const std::string& text, int delta);

struct DataFileFields {
    std::string saveName = "data";
    std::string saveNumber = "001";
    std::string loadName = "data";
    std::string loadNumber = "001";
    bool autoSave = false;
};

class DataFilePanel {
public:
    explicit DataFilePanel(DataFilePanelHost& host) : host_(host) {}

    DataFileFields& Fields() { return fields_; }
    const DataFileFields& Fields() const { return fields_; }

    void SaveNumberUp() { fields_.saveNumber = StepFileNumber(fields_.saveNumber, 1); }
    void SaveNumberDown() { fields_.saveNumber = StepFileNumber(fields_.saveNumber, -1); }
    void LoadNumberUp() { fields_.loadNumber = StepFileNumber(fields_.loadNumber, 1); }
    void LoadNumberDown() { fields_.loadNumber = StepFileNumber(fields_.loadNumber, -1); }

    // A path chosen in a browse dialog: the data directory, name and number fields of its side.
    void BrowsedForSave(const std::string& path);
    void BrowsedForLoad(const std::string& path);

    // A new session saves after the files an earlier one saved under the save name: the save
    // number becomes one past the highest that exists (unchanged when none does, or .999 does),
    // so that the first save does not overwrite an earlier waveform.
    void ContinueAfterSavedFiles();

    std::string SaveFileName() const;
    std::string LoadFileName() const;

    // Saves the shown channels under the save fields, then advances the save number. A file
    // that could not be written is reported; returns whether it was written.
    bool Save();
    // Loads the file of the load fields. Neither channel found: message 1051 and nothing
    // changes. Returns the found bits (bit 0 A, bit 1 B).
    int Load();
    // The 1000 ms timer: saves when auto-save is ticked, roll mode is off and trigger mode 0 runs.
    void TimerTick();
    // Whether each new record of the acquisition cycle is saved: auto-save ticked in single or
    // manual trigger mode, where records come one at a time. In auto mode the timer saves once a
    // second instead: a file per record would run through the 999 numbers within seconds and
    // overwrite what it saved.
    bool SavesEachRecord() const;

private:
    DataFilePanelHost& host_;
    DataFileFields fields_;
};

} // namespace k740
