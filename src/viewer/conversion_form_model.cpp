// The toolkit-free model behind the conversion form and its unit forms.
#include "viewer/conversion_form_model.h"

namespace k740 {

// Used both for the conversion form's unit lists and for the select form's list, so the two show
// each entry alike.
std::string UnitListItem(const UnitDefinition& unit) {
    return unit.Name + " (" + unit.Letter + ")";
}

UnitDefinition NewUnitDefaults() {
    return BuiltInUnit();
}

SelectUnitModel::SelectUnitModel(const UnitTable& units) {
    // Starts at 1 so entry 0, the built-in unit, is never offered; with a table holding only that
    // entry the list is empty, Ok stays off and Selected is -1.
    for (size_t i = 1; i < units.size(); ++i) {
        Items.push_back(UnitListItem(units[i]));
    }
    OkEnabled = !Items.empty();
    Selected = OkEnabled ? 0 : -1;
}

std::optional<size_t> SelectUnitModel::Chosen() const {
    if (!OkEnabled || Selected < 0 || static_cast<size_t>(Selected) >= Items.size()) {
        return std::nullopt;
    }
    // List position back to table entry: with entries 0..3 the list holds three items and position
    // 1 gives entry 2.
    return static_cast<size_t>(Selected) + 1;
}

ConversionFormModel::ConversionFormModel(UnitState& state) : state_(state) {
    RefillItems();
    for (int ch = 0; ch < 2; ++ch) {
        // RefillItems must run first, because the letter lookup in SelectUnit is bounded by
        // items_; the stored edit texts are assigned after the selection.
        SelectUnit(ch, state_.Channels[ch].UnitIndex);
        const ChannelConversion& c = state_.Channels[ch];
        channels_[ch].Edits = {c.VoltText1, c.VoltText2, c.UnitText1, c.UnitText2};
    }
}

void ConversionFormModel::RefillItems() {
    items_.clear();
    for (const UnitDefinition& u : state_.Units) {
        items_.push_back(UnitListItem(u));
    }
}

void ConversionFormModel::RefreshLetters() {
    for (ChannelView& view : channels_) {
        // items_ has one item per entry of state_.Units, so this bound also guards the Units
        // lookup; a selection outside it shows no letter.
        const bool valid = view.Selected >= 0 && static_cast<size_t>(view.Selected) < items_.size();
        view.Letter = valid ? state_.Units[view.Selected].Letter : std::string();
    }
}

void ConversionFormModel::SelectUnit(int channel, int index) {
    ChannelView& view = channels_[channel];
    view.Selected = index;
    view.EditsEnabled = index != 0;
    if (index == 0) {
        view.Edits.fill("N/A");
    }
    RefreshLetters();
}

bool ConversionFormModel::Accept() {
    // Works on a copy so that any failure below returns with state_ unchanged; only a full pass
    // over both channels stores the result.
    std::array<ChannelConversion, 2> result = state_.Channels;
    for (int ch = 0; ch < 2; ++ch) {
        const ChannelView& view = channels_[ch];
        ChannelConversion& c = result[ch];
        if (view.Selected < 0 || static_cast<size_t>(view.Selected) >= state_.Units.size()) {
            return false;
        }
        c.UnitIndex = view.Selected;
        if (view.Selected == 0) {
            c.Factor = 1.0;
            c.Offset = 0.0;
            continue;
        }
        const auto x1 = ParseWithPrefix(view.Edits[Volts1]);
        const auto x2 = ParseWithPrefix(view.Edits[Volts2]);
        const auto y1 = ParseWithPrefix(view.Edits[Value1]);
        const auto y2 = ParseWithPrefix(view.Edits[Value2]);
        // Equal volts would make the slope a division by zero. Example: 1 V = 10 and 3 V = 30 give
        // Factor (10 - 30) / (1 - 3) = 10 and Offset 30 - 3 x 10 = 0.
        if (!x1 || !x2 || !y1 || !y2 || *x1 == *x2) {
            return false;
        }
        c.Factor = (*y1 - *y2) / (*x1 - *x2);
        c.Offset = *y2 - *x2 * c.Factor;
        c.VoltText1 = CutText(view.Edits[Volts1], kUnitNameLength);
        c.VoltText2 = CutText(view.Edits[Volts2], kUnitNameLength);
        c.UnitText1 = CutText(view.Edits[Value1], kUnitNameLength);
        c.UnitText2 = CutText(view.Edits[Value2], kUnitNameLength);
    }
    state_.Channels = result;
    return true;
}

void ConversionFormModel::AddUnit(const UnitDefinition& unit) {
    UnitDefinition added = unit;
    added.Name = CutText(unit.Name, kUnitNameLength);
    added.Letter = CutText(unit.Letter, kUnitLetterLength);
    state_.Units.push_back(added);
    RefillItems();
    RefreshLetters();
}

void ConversionFormModel::EditUnit(size_t entry, const UnitDefinition& unit) {
    // Entry 0, the built-in unit, and entries past the table are left as they are.
    if (entry == 0 || entry >= state_.Units.size()) {
        return;
    }
    UnitDefinition& target = state_.Units[entry];
    target = unit;
    target.Name = CutText(unit.Name, kUnitNameLength);
    target.Letter = CutText(unit.Letter, kUnitLetterLength);
    RefillItems();
    RefreshLetters();
}

void ConversionFormModel::DeleteUnit(size_t entry) {
    k740::DeleteUnit(state_, entry);
    RefillItems();
    // Re-selects each channel from the UnitIndex that DeleteUnit left in the state, which also
    // refreshes the letters; a channel left on the built-in unit gets "N/A" in its edits.
    for (int ch = 0; ch < 2; ++ch) {
        SelectUnit(ch, state_.Channels[ch].UnitIndex);
    }
}

} // namespace k740
