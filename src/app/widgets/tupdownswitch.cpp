// The spin button of a numeric edit.
#include "app/widgets/tupdownswitch.h"
#include "ids/bitmap_ids.h"

namespace k740 {

// The click action is an ActionSwitch model owned by this switch; it ignores its argument and
// advances the edit. Only steps -1 and -512 get the down arrow.
TUpDownSwitch::TUpDownSwitch(QWidget* form, int id, int step, TXEdit* edit, int min, int max)
    : TBitmapSwitch(form, id, std::make_unique<ActionSwitch>([this, edit](int) { Advance(edit); }),
                    nullptr, SwitchColour::Grey(),
                    step == -1 || step == -512 ? kBitmapDownArrow : kBitmapUpArrow, 0),
      step_(step), min_(min), max_(max) {}

void TUpDownSwitch::Advance(TXEdit* edit) {
    if (edit == nullptr) {
        return;
    }
    // A null edit is ignored. The new number comes from UpDownStep, given the edit's text as
    // Latin-1 with step_, min_ and max_. The text is written before SetValue, so it already shows
    // the number when the edit's action runs.
    const int value = UpDownStep(edit->text().toLatin1().constData(), step_, min_, max_);
    edit->setText(QString::number(value));
    edit->SetValue(value);
}

} // namespace k740
