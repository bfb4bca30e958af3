// The vertical panel's widgets: their classes, bitmaps, colours and the sliders' places.
#include "app/panel_views/vertical_panel_view.h"

#include "app/widgets/tbswitch.h"
#include "app/widgets/tslider1.h"
#include "ids/bitmap_ids.h"
#include "ids/control_ids.h"

namespace k740 {

namespace {

// The position sliders' left edges and the channels' colours.
constexpr int kFineX[2] = {581, 609};
// Indexed by the loop's ch, 0 or 1, like kColour. Each channel's fine slider sits left of its
// coarse one: 581 is left of 594, and 609 is left of 621.
constexpr int kCoarseX[2] = {594, 621};
// Channel 0's switches and sliders take the TraceA colour and channel 1's take TraceB, so each
// control matches its trace.
constexpr ColourSlot kColour[2] = {ColourSlot::TraceA, ColourSlot::TraceB};
// Both channels' four sliders share this top edge; only their x positions differ.
constexpr int kSliderTop = 140;

} // namespace

// Both channels get the same set of widgets, told apart by the per-channel control ids and colour.
// The pointers from new are not kept, so later code reaches the widgets through form, as the loop
// at the end does.
void CreateVerticalPanelView(QWidget* form, VerticalPanel& panel) {
    for (int ch = 0; ch < 2; ++ch) {
        VerticalPanel::Channel& c = panel.Controls(ch);
        const SwitchColour colour = SwitchColour::Table(kColour[ch]);
        new TBSmall3Switch(form, kControlProbeRatio[ch], c.probe.get(), colour, kBitmapProbe1To1,
                           kBitmapProbe1To10, kBitmapProbe1To100);
        new TBSmallSwitch(form, kControlCoupling[ch], c.acdc.get(), colour, kBitmapDcCoupling,
                          kBitmapAcCoupling);
        new TBSmallSwitch(form, kControlAutoVertical[ch], c.autoVertical.get(), colour,
                          kBitmapAutoVerticalOn, kBitmapAutoVerticalOff);
        // The same bitmap is passed for both states, so the range buttons look the same pressed or
        // released.
        new TBitSwitch(form, kControlRangeMinus[ch], c.minus.get(), colour, kBitmapRangeMinus,
                       kBitmapRangeMinus);
        new TBitSwitch(form, kControlRangePlus[ch], c.plus.get(), colour, kBitmapRangePlus,
                       kBitmapRangePlus);
        new TBSmallSwitch(form, kControlShielding[ch], c.shield.get(), colour, kBitmapShieldingOn,
                          kBitmapShieldingOff);
        // Only the ground switch ignores the channel colour and uses grey for both channels.
        new TBitmapSwitch(form, kControlGround[ch], c.ground.get(), SwitchColour::Grey(),
                          kBitmapGroundOn, kBitmapGroundOff);
        // c.fine and c.coarse are dereferenced, so the channel's models must exist before the view
        // is built.
        new TSlider1(form, kControlFinePosition[ch], QPoint(kFineX[ch], kSliderTop), *c.fine,
                     colour);
        new TSlider1(form, kControlCoarseOffset[ch], QPoint(kCoarseX[ch], kSliderTop), *c.coarse,
                     colour);
    }
    // This runs after both channels are made, and raise() lifts each direct-child slider above
    // overlapping template items. show() makes it visible whatever state it was created in.
    for (auto* slider : form->findChildren<TSlider1*>(Qt::FindDirectChildrenOnly)) {
        slider->raise();
        slider->show();
    }
}

} // namespace k740
