// A stand-in text and function library with texts that test the cutting and empty-text rules.
#include <string>

namespace {

const std::string kLong(200, 'x');
// 100 two-byte characters: cutting at byte 127 would split the 64th.
const std::string kWide = [] {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "\xC3\xA9";
    return text;
}();
const std::string kLongName(60, 'n');

} // namespace

extern "C" __attribute__((visibility("default"))) const char* k740txt_string(unsigned int id) {
    switch (id) {
    case 1:
        return kLong.c_str();
    case 2:
        return "";
    case 3:
        return kWide.c_str();
    case 4:
        return "short";
    default:
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) const char* k740fnc_string(unsigned int id) {
    return id == 5901 ? kLongName.c_str() : nullptr;
}
