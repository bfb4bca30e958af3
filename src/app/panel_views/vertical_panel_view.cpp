// Control ids, classes, bitmaps and colours of the vertical panel's widgets.
#include "app/panel_views/vertical_panel_view.h"

#include "app/widgets/tbswitch.h"
#include "app/widgets/tslider1.h"

namespace k740 {

namespace {

struct ChannelIds {
    int probe, acdc, autoVertical, minus, plus, shield, ground, fine, coarse;
    int fineX, coarseX;
    ColourSlot colour;
};
constexpr ChannelIds kIds[2] = {
    {5011, 5015, 5043, 5095, 5096, 5103, 5156, 5035, 5036, 581, 594, ColourSlot::TraceA},
    {5012, 5016, 5044, 5098, 5097, 5104, 5157, 5037, 5038, 609, 621, ColourSlot::TraceB},
};
constexpr int kSliderTop = 140;

} // namespace

void CreateVerticalPanelView(QWidget* form, VerticalPanel& panel) {
    for (int ch = 0; ch < 2; ++ch) {
        const ChannelIds& id = kIds[ch];
        VerticalPanel::Channel& c = panel.Controls(ch);
        const SwitchColour colour = SwitchColour::Table(id.colour);
        new TBSmall3Switch(form, id.probe, c.probe.get(), colour, 30011, 30010, 30050);
        new TBSmallSwitch(form, id.acdc, c.acdc.get(), colour, 30008, 30007);
        new TBSmallSwitch(form, id.autoVertical, c.autoVertical.get(), colour, 30003, 30004);
        new TBitSwitch(form, id.minus, c.minus.get(), colour, 30013, 30013);
        new TBitSwitch(form, id.plus, c.plus.get(), colour, 30012, 30012);
        new TBSmallSwitch(form, id.shield, c.shield.get(), colour, 30019, 30020);
        new TBitmapSwitch(form, id.ground, c.ground.get(), SwitchColour::Grey(), 30056, 30055);
        new TSlider1(form, id.fine, QPoint(id.fineX, kSliderTop), *c.fine, colour);
        new TSlider1(form, id.coarse, QPoint(id.coarseX, kSliderTop), *c.coarse, colour);
    }
    for (auto* slider : form->findChildren<TSlider1*>(Qt::FindDirectChildrenOnly)) {
        slider->raise();
        slider->show();
    }
}

} // namespace k740
