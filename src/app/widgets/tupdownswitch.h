// The spin button of a numeric edit: each click adds Step to the edit's number, kept within
// Min..Max, writes it back and hands it to the edit's SetValue. Step -1 or -512 shows the down
// arrow (kBitmapDownArrow), any other the up arrow (kBitmapUpArrow).
#pragma once
#include "app/widgets/tbswitch.h"
#include "app/widgets/txedit.h"

namespace k740 {

class TUpDownSwitch : public TBitmapSwitch {
public:
    TUpDownSwitch(QWidget* form, int id, int step, TXEdit* edit, int min, int max);

    int Step() const { return step_; }

private:
    void Advance(TXEdit* edit);

    int step_;
    int min_;
    int max_;
};

} // namespace k740
