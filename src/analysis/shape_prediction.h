// The shape prediction sensitivity: one of five levels, read from the settings and sent to the
// instrument at start-up, chosen in a small dialog, written back at the end.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace k740 {

class ShapePrediction {
public:
    static constexpr int kLevels = 5;
    static constexpr int kDefaultLevel = 3;
    // Texts of the five list items, level 0 first.
    static constexpr std::array<int, kLevels> kItemTexts{1035, 1036, 1037, 1038, 1039};
    // The item the dialog's button 102 selects.
    static constexpr int kButtonItem = 2;

    // The level as the instrument operation's byte: a level it cannot carry becomes 255, which
    // the instrument ignores like every level above 4, instead of wrapping onto a valid one.
    static uint8_t InstrumentArgument(int level) {
        return level >= 0 && level <= 255 ? static_cast<uint8_t>(level) : 255;
    }

    // send: the instrument operation ShapePredictionSensitivity.
    explicit ShapePrediction(std::function<void(int level)> send) : send_(std::move(send)) {}

    // Start-up: takes the stored level and sends it, also one the instrument does not know.
    void LoadShpLevel(int stored);
    int ShpLevel() const { return level_; }
    int ShpChoice() const { return choice_; }

    // The dialog opens: the item to select.
    int DialogOpened();
    // The dialog closed with `selected` as the list's item (-1 when none); OK takes it and
    // sends it, even when unchanged.
    void DialogClosed(int selected, bool ok);

private:
    void Send() const;

    std::function<void(int)> send_;
    int level_ = kDefaultLevel;
    int choice_ = kDefaultLevel;
};

} // namespace k740
