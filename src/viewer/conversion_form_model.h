// What the conversion form and its unit forms decide, without the toolkit: the two channels'
// unit choices and calibration points, adding, editing and deleting units.
#pragma once
#include "viewer/units.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace k740 {

// "Name (Letter)" as the unit lists show an entry.
std::string UnitListItem(const UnitDefinition& unit);

// The entry a new unit starts from in the add form.
UnitDefinition NewUnitDefaults();

// The list of the select form: entries 1..n-1. Ok is possible only when it is not empty, and the
// item at position p stands for entry p + 1, so the built-in entry can never be chosen.
struct SelectUnitModel {
    std::vector<std::string> Items;
    bool OkEnabled = false;
    int Selected = -1;

    explicit SelectUnitModel(const UnitTable& units);
    std::optional<size_t> Chosen() const;
};

class ConversionFormModel {
public:
    // The edits of one channel: first volts, second volts, first value, second value.
    enum Edit { Volts1 = 0, Volts2 = 1, Value1 = 2, Value2 = 3 };

    struct ChannelView {
        int Selected = 0;
        std::array<std::string, 4> Edits;
        bool EditsEnabled = false;
        std::string Letter;
    };

    // Fills the form from the state it edits.
    explicit ConversionFormModel(UnitState& state);

    const std::vector<std::string>& Items() const { return items_; }
    ChannelView& Channel(int channel) { return channels_[channel]; }
    const ChannelView& Channel(int channel) const { return channels_[channel]; }

    // A new selection in a channel's unit list: the edits are enabled except for the built-in
    // unit, which shows "N/A" in all four.
    void SelectUnit(int channel, int index);

    // "Ok": true when both channels' conversions were computed and stored; false leaves the state
    // untouched (the form shows "Invalid number").
    bool Accept();

    void AddUnit(const UnitDefinition& unit);
    void EditUnit(size_t entry, const UnitDefinition& unit);
    void DeleteUnit(size_t entry);

private:
    void RefillItems();
    void RefreshLetters();

    UnitState& state_;
    std::vector<std::string> items_;
    std::array<ChannelView, 2> channels_;
};

} // namespace k740
