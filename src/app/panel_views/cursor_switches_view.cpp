// Cursor switch views: bitmap faces for the two pairs and the grid, captions for the modes, two
// columns of three in the cursor area.
#include "app/panel_views/cursor_switches_view.h"

#include <QPushButton>

#include "app/widgets/tbswitch.h"
#include "app/widgets/tswitch.h"

namespace k740 {

namespace {
constexpr int kBitmapH = 30001;
constexpr int kBitmapV = 30002;
constexpr int kBitmapGrid = 30030;
constexpr int kWidth = 30;
constexpr int kHeight = 23;

// A template item for the switch to take its place and caption from.
void Place(QWidget* area, int id, int column, int row, const char* caption) {
    auto* item = new QPushButton(caption, area);
    item->setObjectName(QStringLiteral("id%1").arg(id));
    item->setGeometry(3 + column * (kWidth + 1), 4 + row * (kHeight + 1), kWidth, kHeight);
}
} // namespace

CursorSwitchesView::CursorSwitchesView(QWidget* area, CursorSwitches& model) : area_(area) {
    if (area == nullptr) {
        return;
    }
    Place(area, kCursorHSwitchId, 0, 0, "");
    Place(area, kCursorVSwitchId, 1, 0, "");
    Place(area, kCursorXSwitchId, 0, 1, "X");
    Place(area, kCursorRefSwitchId, 1, 1, "Ref");
    Place(area, kCursorTrcSwitchId, 0, 2, "Trc");
    Place(area, kGridSwitchId, 1, 2, "");
    const SwitchColour colour = SwitchColour::Grey();
    switches_ = {
        new TBSwitch(area, kCursorHSwitchId, &model.CursorH(), colour, kBitmapH),
        new TBSwitch(area, kCursorVSwitchId, &model.CursorV(), colour, kBitmapV),
        new TSmallSwitch(area, kCursorXSwitchId, &model.CursorX(), colour),
        new TSmallSwitch(area, kCursorRefSwitchId, &model.CursorRef(), colour),
        new TSmallSwitch(area, kCursorTrcSwitchId, &model.CursorTrc(), colour),
        new TBSwitch(area, kGridSwitchId, &model.Grid(), colour, kBitmapGrid),
    };
}

CursorSwitchesView::~CursorSwitchesView() {
    for (const QPointer<TSwitch>& sw : switches_) {
        delete sw.data();
    }
}

TSwitch* CursorSwitchesView::Switch(int id) const {
    return area_ ? area_->findChild<TSwitch*>(QStringLiteral("id%1").arg(id)) : nullptr;
}

} // namespace k740
