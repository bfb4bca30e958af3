// The voltmeter read-out's text feed.
#include "analysis/voltmeter.h"

namespace k740 {

bool VoltmeterReadout::SetVoltmeterText(const std::string& text, bool clipped) {
    const std::string cut = text.substr(0, kTextLength);
    if (cut == text_ && clipped == clipped_) {
        return false;
    }
    text_ = cut;
    clipped_ = clipped;
    return true;
}

} // namespace k740
