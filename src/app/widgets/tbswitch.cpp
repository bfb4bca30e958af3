// Faces of the bitmap classes of the switch family.
#include "app/widgets/tbswitch.h"

#include "app/resources/resource_library.h"

namespace k740 {

namespace {
QPixmap Load(int id) {
    // Ids of 0 or less give a null pixmap, which the face functions treat as no bitmap.
    return id > 0 ? BitmapById(id) : QPixmap();
}
} // namespace

// Without a model a new SwitchModel is made and passed on as owned; with one, nothing is owned
// here.
TBSwitch::TBSwitch(QWidget* form, int id, SwitchModel* model, SwitchColour colour, int bitmap1,
                   int bitmap2)
    : TBSwitch(form, id, model ? nullptr : std::make_unique<SwitchModel>(), model, colour, bitmap1,
               bitmap2) {}

TBSwitch::TBSwitch(QWidget* form, int id, std::unique_ptr<SwitchModel> own, SwitchModel* model,
                   SwitchColour colour, int bitmap1, int bitmap2)
    : TSwitch(form, id, std::move(own), model, colour), bitmap1_(Load(bitmap1)),
      bitmap2_(Load(bitmap2)) {}

void TBSwitch::SetBitmap1(int bitmapId) {
    bitmap1_ = Load(bitmapId);
    update();
}

QPixmap TBSwitch::FaceBitmap(bool pressed) const {
    if (pressed) {
        return bitmap1_;
    }
    // When released, a missing second bitmap falls back to the first, so a one-bitmap switch shows
    // the same face pressed or not.
    return bitmap2_.isNull() ? bitmap1_ : bitmap2_;
}

QPixmap TBSwitch::StateBitmap() const {
    // Only state 0 shows the second bitmap; every other state, and state 0 without a second
    // bitmap, shows the first.
    if (State() == 0 && !bitmap2_.isNull()) {
        return bitmap2_;
    }
    return bitmap1_;
}

TBitmapSwitch::TBitmapSwitch(QWidget* form, int id, SwitchModel* model, SwitchColour colour,
                             int bitmap1, int bitmap2)
    : TBSwitch(form, id, model, colour, bitmap1, bitmap2) {}

TBSmall3Switch::TBSmall3Switch(QWidget* form, int id, ThreePositionSwitch* model,
                               SwitchColour colour, int bitmap1, int bitmap2, int bitmap3)
    : TBSwitch(form, id, model ? nullptr : std::make_unique<ThreePositionSwitch>(), model, colour,
               bitmap1, bitmap2),
      bitmap3_(Load(bitmap3)) {}

QPixmap TBSmall3Switch::FaceBitmap(bool pressed) const {
    if (pressed) {
        return Bitmap1();
    }
    // Positions 1 and 2 show the second and third bitmaps, and 0 or any other value shows the
    // first; a missing second or third bitmap has no fallback to the first here.
    switch (Model().Position()) {
    case 1:
        return Bitmap2();
    case 2:
        return bitmap3_;
    default:
        return Bitmap1();
    }
}

} // namespace k740
