// Shape prediction sensitivity level and its dialog's choice.
#include "analysis/shape_prediction.h"

namespace k740 {

void ShapePrediction::LoadShpLevel(int stored) {
    level_ = stored;
    Send();
}

int ShapePrediction::DialogOpened() {
    choice_ = level_;
    return choice_;
}

void ShapePrediction::DialogClosed(int selected, bool ok) {
    choice_ = selected;
    if (ok) {
        level_ = choice_;
        Send();
    }
}

void ShapePrediction::Send() const {
    if (send_) {
        send_(level_);
    }
}

} // namespace k740
