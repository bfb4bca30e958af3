// The lamp of the switch family: a round light in one colour, or two colours (right half),
// chosen by colour code.
#pragma once
#include "app/widgets/tswitch.h"

namespace k740 {

// Colour codes 1..10: black, grey, blue, cyan, light grey, green, magenta, red, yellow, white;
// any other code is red.
QColor LedColour(int code);

class TLed : public TSwitch {
public:
    TLed(QWidget* form, int id, SwitchModel* model = nullptr);

    int ColorCode() const { return colorCode_; }
    int SecondColorCode() const { return secondColorCode_; }
    // A changed code repaints at once; a second code of 0 clears it without repainting.
    void ChangeColors(int code, int second);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int colorCode_ = 8;
    int secondColorCode_ = 0;
};

} // namespace k740
