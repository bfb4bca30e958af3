// The five measuring cursors of the trace display: grabbing and dragging them and the
// trigger-level markers with the mouse, the automatic placements, and their XOR lines.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "display/tdisplay.h"

namespace k740 {

namespace {

// A press grabs a cursor or marker less than this many pixels away.
constexpr int kGrabDistance = 5;
// A press grabs a trigger-level marker only left of this column.
constexpr int kMarkerColumns = 10;
// Automatic vertical placement: how close to the extremes counts as top or bottom.
constexpr int kNearExtreme = 5;
// Display values at which a trace touches the converter limits.
constexpr int kClippedTop = 2;
constexpr int kClippedBottom = 253;

bool Horizontal(int cursor) {
    return cursor != CursorV1 && cursor != CursorV2;
}

bool Near(int a, int b) {
    return std::abs(a - b) < kGrabDistance;
}

} // namespace

bool TDisplay::VoltmeterOnAOrB() const {
    return channelFunction_[0] == fn::kVoltmeter || channelFunction_[1] == fn::kVoltmeter;
}

void TDisplay::ReportCursor(int cursor) {
    const int p = cursorPos_[cursor];
    events_.StoreCursor(cursor, Horizontal(cursor) ? 255 - p : p);
}

void TDisplay::DrawCursorLine(int cursor, int p) {
    const Rgb colour = colours_[ColourCursorH1 + cursor];
    if (Horizontal(cursor)) {
        raster_.Line(0, p, ScreenWidth, p, colour, RasterOp::Xor);
    } else {
        raster_.Line(p, 0, p, ScreenHeight - 1, colour, RasterOp::Xor);
    }
}

// cursorOld_ holds where the line is on the screen now, so a paint removes exactly what is
// there, however often the cursor moved or was switched since the last paint.
void TDisplay::DrawCursor(int cursor) {
    if (cursorOld_[cursor] != -1) {
        DrawCursorLine(cursor, cursorOld_[cursor]);
        cursorOld_[cursor] = -1;
    }
    const int p = cursorPos_[cursor];
    const int limit = Horizontal(cursor) ? ScreenHeight : ScreenWidth;
    if (cursorVisible_[cursor] && p >= 0 && p < limit) {
        DrawCursorLine(cursor, p);
        cursorOld_[cursor] = p;
    }
    ReportCursor(cursor);
}

void TDisplay::MoveCursor(int cursor, int position) {
    cursorPos_[cursor] = position;
    cursorPending_[cursor] = true;
}

void TDisplay::KeepApart(int moved, int other, int last) {
    if (cursorPos_[moved] == cursorPos_[other]) {
        // One row below, or one above on the last row, so the cursor stays on the screen.
        cursorPos_[moved] += cursorPos_[moved] < last ? 1 : -1;
    }
}

// ---- mouse ----

void TDisplay::MousePress(int x, int y) {
    for (int i = 0; i < kLevelMarks; ++i) {
        if (levelMarkShown_[i] && !levelMarkDragging_[i] && Near(y, levelMark_[i]) &&
            x < kMarkerColumns) {
            levelMarkDragging_[i] = true;
            return;
        }
    }
    auto grab = [&](int cursor, int at) {
        if (cursorEnabled_[cursor] && !cursorDragging_[cursor] && Near(at, cursorPos_[cursor])) {
            cursorDragging_[cursor] = true;
            return true;
        }
        return false;
    };
    if (grab(CursorRef, y)) {
        return;
    }
    const bool horizontal = grab(CursorH1, y) || grab(CursorH2, y);
    if (horizontal && !linkCursors_) {
        return;
    }
    if (!grab(CursorV1, x)) {
        grab(CursorV2, x);
    }
}

void TDisplay::MouseMove(int x, int y, bool leftButton) {
    if (!leftButton) {
        cursorDragging_.fill(false);
        return;
    }
    x = std::clamp(x, 0, ScreenWidth - 1);
    y = std::clamp(y, 0, ScreenHeight - 1);
    for (int i = 0; i < kLevelMarks; ++i) {
        if (levelMarkDragging_[i]) {
            if (!levelMarkPending_[i]) {
                MoveLevelMark(i, y);
            }
            break;
        }
    }
    if (cursorDragging_[CursorRef]) {
        if (!cursorPending_[CursorRef]) {
            MoveCursor(CursorRef, y);
            Invalidate(false);
        }
        return;
    }
    DragHorizontal(y);
    if (cursorDragging_[CursorH1] || cursorDragging_[CursorH2]) {
        if (!linkCursors_ && !(trackCursors_ && cursorDragging_[CursorH1])) {
            Invalidate(false);
            return;
        }
    }
    DragVertical(x);
    Invalidate(false);
}

void TDisplay::DragHorizontal(int y) {
    int& h1 = cursorPos_[CursorH1];
    int& h2 = cursorPos_[CursorH2];
    if (cursorDragging_[CursorH1]) {
        if (cursorPending_[CursorH1]) {
            return;
        }
        if (trackCursors_) {
            const int h2New = h2 - h1 + y;
            if (h2New >= 0 && h2New < ScreenHeight) {
                MoveCursor(CursorH2, h2New);
                MoveCursor(CursorH1, y);
            }
            return;
        }
        MoveCursor(CursorH1, y);
        KeepApart(CursorH1, CursorH2, ScreenHeight - 1);
    } else if (cursorDragging_[CursorH2] && !cursorPending_[CursorH2]) {
        MoveCursor(CursorH2, y);
        KeepApart(CursorH2, CursorH1, ScreenHeight - 1);
    }
}

void TDisplay::DragVertical(int x) {
    int& v1 = cursorPos_[CursorV1];
    int& v2 = cursorPos_[CursorV2];
    if (cursorDragging_[CursorV1]) {
        if (cursorPending_[CursorV1]) {
            return;
        }
        if (trackCursors_) {
            const int v2New = v2 - v1 + x;
            if (v2New >= 0 && v2New < ScreenWidth) {
                MoveCursor(CursorV2, v2New);
                MoveCursor(CursorV1, x);
            }
            return;
        }
        MoveCursor(CursorV1, x);
        KeepApart(CursorV1, CursorV2, ScreenWidth - 1);
    } else if (cursorDragging_[CursorV2] && !cursorPending_[CursorV2]) {
        MoveCursor(CursorV2, x);
        KeepApart(CursorV2, CursorV1, ScreenWidth - 1);
    }
}

void TDisplay::MouseRelease() {
    levelMarkDragging_.fill(false);
    cursorDragging_.fill(false);
}

// ---- automatic placement ----

int TDisplay::AutoChannel(int channel) const {
    if (channel >= 0 && channel < kChannels) {
        return channel;
    }
    if (channel == -1) {
        if (channelShown_[0]) {
            return 0;
        }
        if (channelShown_[1]) {
            return 1;
        }
    }
    return -1;
}

void TDisplay::PlaceHorizontalAuto(int channel) {
    if (fullPaint_) {
        return;
    }
    channel = AutoChannel(channel);
    if (channel < 0) {
        return;
    }
    const Row& v = currentTrace_[channel];
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    const int smallest = *low;
    const int largest = *high;
    bool ran = false;
    bool clipped = false;
    bool moved = false;
    auto place = [&](int cursor, int value, bool atLimit) {
        if (cursorDragging_[cursor]) {
            return;
        }
        ran = true;
        if (cursorEnabled_[cursor] && cursorVisible_[cursor] && cursorPos_[cursor] != value) {
            MoveCursor(cursor, value);
            moved = true;
        }
        clipped = clipped || atLimit;
    };
    place(CursorH1, smallest, smallest < kClippedTop);
    place(CursorH2, largest, largest > kClippedBottom);
    if (ran) {
        events_.VoltmeterReading(channel, 255 - smallest, 255 - largest, clipped);
    }
    if (moved) {
        Invalidate(false);
    }
}

void TDisplay::PlaceVerticalAuto(int channel) {
    channel = AutoChannel(channel);
    if (channel < 0) {
        return;
    }
    const Row& v = currentTrace_[channel];
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    const int top = *low + kNearExtreme;
    const int bottom = *high - kNearExtreme;
    // A search that finds nothing stops on the last column.
    auto find = [&](int from, auto condition) {
        int k = from;
        while (k < ScreenWidth - 1 && !condition(v[k])) {
            ++k;
        }
        return k;
    };
    const auto nearTop = [&](int value) { return value <= top; };
    const auto nearBottom = [&](int value) { return value >= bottom; };
    // A trace that begins near its top entered it before the screen: V1 waits for the next
    // arrival there, so that V2 - V1 is a whole period and not the rest of one.
    const int i = nearTop(v[0]) ? find(find(0, nearBottom), nearTop) : find(0, nearTop);
    const int j = find(find(i, nearBottom), nearTop);

    bool ran = false;
    auto place = [&](int cursor, int column) {
        if (cursorDragging_[cursor]) {
            return;
        }
        ran = true;
        if (cursorEnabled_[cursor] && cursorVisible_[cursor] && cursorPos_[cursor] != column) {
            MoveCursor(cursor, column);
        }
    };
    place(CursorV1, i);
    place(CursorV2, j);
    if (ran) {
        events_.StoreCursor(CursorV1, i);
        events_.StoreCursor(CursorV2, j);
    }
    Invalidate(false);
}

void TDisplay::ShrinkHorizontalPair() {
    int& h1 = cursorPos_[CursorH1];
    int& h2 = cursorPos_[CursorH2];
    const float d = static_cast<float>(std::abs(h1 - h2)) * 0.1f;
    int& upper = h1 < h2 ? h1 : h2;
    int& lower = h1 < h2 ? h2 : h1;
    if (h1 != h2) {
        upper = static_cast<int>(static_cast<float>(upper) + d);
        lower = static_cast<int>(static_cast<float>(lower) - d);
    }
    Invalidate(true);
}

// ---- switches ----

void TDisplay::EnableHorizontalCursors(bool on) {
    if (cursorEnabled_[CursorH1] != on) {
        for (int c : {CursorH1, CursorH2}) {
            cursorEnabled_[c] = on;
            cursorVisible_[c] = on;
            cursorPending_[c] = true;
        }
    }
    if (on && VoltmeterOnAOrB()) {
        // The voltmeter's placement starts afresh on the next record.
        for (int c : {CursorH1, CursorH2}) {
            cursorPos_[c] = -1;
        }
    }
    Invalidate(true);
}

void TDisplay::EnableVerticalCursors(bool on) {
    if (cursorEnabled_[CursorV1] != on) {
        for (int c : {CursorV1, CursorV2}) {
            cursorEnabled_[c] = on;
            cursorVisible_[c] = on;
            cursorPending_[c] = true;
        }
        Invalidate(false);
    }
}

void TDisplay::EnableReferenceCursor(bool on) {
    cursorEnabled_[CursorRef] = on;
    cursorVisible_[CursorRef] = on;
    cursorPending_[CursorRef] = true;
    Invalidate(false);
}

} // namespace k740
