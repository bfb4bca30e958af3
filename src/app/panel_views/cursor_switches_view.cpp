// Cursor switch views: bitmap faces for the two pairs and the grid, captions for the modes, two
// columns of three in the cursor area.
#include "app/panel_views/cursor_switches_view.h"

#include <QPushButton>

#include "app/widgets/tbswitch.h"
#include "app/widgets/tswitch.h"
#include "ids/bitmap_ids.h"
#include "ids/control_ids.h"

namespace k740 {

namespace {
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
    Place(area, kControlHorizontalCursors, 0, 0, "");
    Place(area, kControlVerticalCursors, 1, 0, "");
    Place(area, kControlLinkCursors, 0, 1, "X");
    Place(area, kControlReferenceCursor, 1, 1, "Ref");
    Place(area, kControlTrackCursors, 0, 2, "Trc");
    Place(area, kControlGrid, 1, 2, "");
    const SwitchColour colour = SwitchColour::Grey();
    switches_ = {
        new TBSwitch(area, kControlHorizontalCursors, &model.CursorH(), colour,
                     kBitmapHorizontalCursors),
        new TBSwitch(area, kControlVerticalCursors, &model.CursorV(), colour,
                     kBitmapVerticalCursors),
        new TSmallSwitch(area, kControlLinkCursors, &model.CursorX(), colour),
        new TSmallSwitch(area, kControlReferenceCursor, &model.CursorRef(), colour),
        new TSmallSwitch(area, kControlTrackCursors, &model.CursorTrc(), colour),
        new TBSwitch(area, kControlGrid, &model.Grid(), colour, kBitmapGrid),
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
