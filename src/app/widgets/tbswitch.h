// The bitmap classes of the switch family: faces from the resource library's bitmaps by id.
#pragma once
#include "app/widgets/tswitch.h"

namespace k740 {

// Red/green indicator; the face is Bitmap2 if present, else Bitmap1, whatever the state.
class TBSwitch : public TSwitch {
public:
    // Bitmap ids 0 mean none.
    TBSwitch(QWidget* form, int id, SwitchModel* model, SwitchColour colour, int bitmap1,
             int bitmap2 = 0);

    const QPixmap& Bitmap1() const { return bitmap1_; }
    const QPixmap& Bitmap2() const { return bitmap2_; }

protected:
    TBSwitch(QWidget* form, int id, std::unique_ptr<SwitchModel> own, SwitchModel* model,
             SwitchColour colour, int bitmap1, int bitmap2);
    void SetBitmap1(int bitmapId);

    QPixmap FaceBitmap(bool pressed) const override;
    // State 0: Bitmap2 if present, else Bitmap1; on: Bitmap1.
    QPixmap StateBitmap() const;

private:
    QPixmap bitmap1_;
    QPixmap bitmap2_;
};

// Bitmap face by state, no indicator.
class TBitmapSwitch : public TBSwitch {
public:
    TBitmapSwitch(QWidget* form, int id, SwitchModel* model, SwitchColour colour, int bitmap1,
                  int bitmap2 = 0);

protected:
    using TBSwitch::TBSwitch;
    Indicator IndicatorKind() const override { return Indicator::None; }
    QPixmap FaceBitmap(bool) const override { return StateBitmap(); }
    bool DottedFocus() const override { return height() > 10; }
};

// Bitmap face by state and a slide indicator in the switch's colour.
class TBSmallSwitch : public TBSwitch {
public:
    using TBSwitch::TBSwitch;

protected:
    Indicator IndicatorKind() const override { return Indicator::Slide; }
    QPixmap FaceBitmap(bool pressed) const override { return pressed ? Bitmap1() : StateBitmap(); }
};

// Bitmap face by state and an indicator always filled with the switch's colour.
class TBitSwitch : public TBSwitch {
public:
    using TBSwitch::TBSwitch;

protected:
    Indicator IndicatorKind() const override { return Indicator::Bit; }
    bool FocusFrame() const override { return false; }
    QPixmap FaceBitmap(bool pressed) const override { return pressed ? Bitmap1() : StateBitmap(); }
};

// Three faces chosen by Position (0, 1, 2), advanced by each click.
class TBSmall3Switch : public TBSwitch {
public:
    // Without a model the switch keeps a plain three-position model of its own.
    TBSmall3Switch(QWidget* form, int id, ThreePositionSwitch* model, SwitchColour colour,
                   int bitmap1, int bitmap2, int bitmap3);

    const QPixmap& Bitmap3() const { return bitmap3_; }

protected:
    Indicator IndicatorKind() const override { return Indicator::SlideUpperFixed; }
    bool FocusFrame() const override { return false; }
    QPixmap FaceBitmap(bool pressed) const override;

private:
    QPixmap bitmap3_;
};

} // namespace k740
