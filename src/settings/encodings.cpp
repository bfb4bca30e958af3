// Value encodings of the settings file.
#include "settings/encodings.h"

#include "platform/profile.h"

namespace k740 {

std::string_view SwitchText(int state) {
    // Any non-zero state, such as 2 or -1, is written as "On", so writing it and reading it back
    // gives 1.
    return state != 0 ? "On" : "Off";
}

int SwitchState(std::string_view text) {
    return EqualNoCase(text, "On") ? 1 : 0;
}

std::string_view PolarityText(int state) {
    return state == 0 ? "HiLow" : "LowHi";
}

int PolarityState(std::string_view text) {
    // Only "HiLow", in any case, gives 0. Every other text reads as 1, including an empty one or
    // one cut short.
    return EqualNoCase(text, "HiLow") ? 0 : 1;
}

std::string_view ProbeRatioText(int ratio) {
    switch (ratio) {
    case 0:
        return "1:1";
    case 1:
        return "1:10";
    default:
        return "1:100";
    }
}

int ProbeRatioIndex(std::string_view text) {
    if (EqualNoCase(text, "1:1"))
        return 0;
    if (EqualNoCase(text, "1:10"))
        return 1;
    // Every text other than "1:1" and "1:10" reads as 2, the largest ratio, and that includes an
    // empty text.
    return 2;
}

} // namespace k740
