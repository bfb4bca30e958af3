// The roll screen's decisions without a toolkit: the detail pane and the overview of a
// recording with their time axes, zoom and pan, cursors, range markers, the time origin and
// the mouse. The widget hands it sizes and mouse events and shows its picture and labels.
#pragma once
#include "viewer/roll_columns.h"
#include "viewer/roll_data_source.h"
#include "viewer/roll_picture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace k740 {

enum class TDisplayType { dtAverage, dtMaxMin };

// A time label of an axis strip: centred at x, red outside the origin's segment.
struct RollLabel {
    int x = 0;
    std::string text;
    bool red = false;

    bool operator==(const RollLabel&) const = default;
};

// The four parts stacked top to bottom.
struct RollLayout {
    int width = 0;
    int detailHeight = 0;
    int axisHeight = 0;
    int overviewHeight = 0;

    int DetailAxisTop() const { return detailHeight; }
    int OverviewTop() const { return detailHeight + axisHeight; }
    int OverviewAxisTop() const { return OverviewTop() + overviewHeight; }
    int Height() const { return OverviewAxisTop() + axisHeight; }
};

RollLayout LayoutFor(int width, int height);

class RollScreen {
public:
    // Rows at the bottom of the overview that hold the range markers.
    static constexpr int kMarkerRows = 10;
    static constexpr int kGrabPixels = 4;
    static constexpr int kChannelA = 0;
    static constexpr int kChannelB = 1;
    // Which of OnCursorMove's numbers stands for "the window or everything changed".
    static constexpr int kWindowChanged = 100;
    static constexpr int kAttached = 1000;

    // (sent by the screen itself rather than a marker change, vertical, which)
    using CursorMove = std::function<void(bool fromScreen, bool vertical, int which)>;
    using TextWidth = std::function<int(const std::string&)>;

    RollScreen();

    void SetDataSources(TRollDataSource* a, TRollDataSource* b);
    TProgressHandle ProgressHandle;
    CursorMove OnCursorMove;
    // Pixel width of a label text in the widget's font.
    TextWidth TextWidthOf;

    TDisplayType DisplayType() const { return displayType_; }
    void SetDisplayType(TDisplayType type);
    // The pyramid draws the same picture as walking every sample, only faster; tests compare.
    void SetUsePyramid(bool on) { usePyramid_ = on; }

    void Attach();
    void Refresh();
    void ShowChannels();
    void ZoomIn();
    void ZoomOut();
    void SetGrid(bool on);
    void SetHorizontalVisible(bool on, int cursor);
    void SetVerticalVisible(bool on, int cursor);
    void SetPopupPoint(int x, int y) { popupX_ = x, popupY_ = y; }
    void SetTimeOrigin();
    void Resize(int width, int height);
    // Shows [start, end) in the detail pane, shifted inside the recording.
    void SetDetailWindow(int64_t start, int64_t end);
    // Redraws everything (after a display type change).
    void Redraw();

    int HorizontalValue(int i) const {
        return static_cast<int>(horizontal_[static_cast<size_t>(i)].value);
    }
    int64_t VerticalSample(int i) const { return vertical_[static_cast<size_t>(i)].value; }
    bool HorizontalVisible(int i) const { return horizontal_[static_cast<size_t>(i)].visible; }
    bool VerticalVisible(int i) const { return vertical_[static_cast<size_t>(i)].visible; }
    double VoltsPerStepOf(int channel) const;
    int64_t TimeOrigin() const { return origin_; }

    bool Attached() const { return attached_; }
    bool Shown(int channel) const { return shown_[static_cast<size_t>(channel)]; }
    TRollDataSource* TimeSource() const { return timeSource_; }
    int64_t SampleCount() const;
    PaneWindow DetailWindow() const { return PaneWindow{detailStart_, detailEnd_, columns_}; }
    PaneWindow OverviewWindow() const { return PaneWindow{0, SampleCount(), columns_}; }
    const RollLayout& Layout() const { return layout_; }

    // Mouse, in the control's coordinates.
    void MousePress(int x, int y);
    void MouseMove(int x, int y);
    void MouseRelease();

    // The whole control's picture: the four parts, the range markers, cursors and the detail
    // window frame. Labels are drawn on top by the widget.
    const RollPicture& Paint();
    const std::vector<RollLabel>& DetailLabels() const { return detailLabels_; }
    const std::vector<RollLabel>& OverviewLabels() const { return overviewLabels_; }
    // The trace parts alone, for comparing the two ways of drawing them.
    const RollPicture& DetailTraces() const { return detailPicture_; }
    const RollPicture& OverviewTraces() const { return overviewPicture_; }

private:
    enum class Drag { None, MoveWindow, Pan, Horizontal, Vertical };
    enum class Pane { Detail, DetailAxis, Overview, OverviewAxis };
    struct Cursor {
        int64_t value = 0;
        int64_t previous = 0;
        bool visible = true;
    };
    struct RangeState {
        size_t inForce = 0;
        size_t first = 0;
        size_t last = 0;
    };

    TRollDataSource* Source(int channel) const;
    void Relayout();
    void DrawTracePane(bool detail);
    void DrawAxis(bool detail);
    void DrawAll();
    void WindowChanged();
    void UpdateVisibleRanges();
    void SetRangeAt(int64_t sample);
    size_t RangeEntryAt(int channel, int64_t sample) const;
    int64_t RangeEnd(int channel, size_t entry) const;
    void DrawRangeMarker(RollPicture& picture, int top, int height, bool detail, int channel) const;
    void DrawCursors(RollPicture& picture) const;
    void DrawFrame(RollPicture& picture) const;
    Pane PaneAt(int y) const;
    int64_t ClampSample(int64_t sample) const;
    void ShiftDetailInside();
    void Report(bool fromScreen, bool vertical, int which);
    void ReportProgress(int64_t max, int64_t done);

    std::array<TRollDataSource*, 2> sources_{};
    TRollDataSource* timeSource_ = nullptr;
    TDisplayType displayType_ = TDisplayType::dtMaxMin;
    bool usePyramid_ = true;
    bool attached_ = false;
    std::array<bool, 2> shown_{};
    int width_ = 500;
    int height_ = 250;
    RollLayout layout_;
    int64_t detailStart_ = 0;
    int64_t detailEnd_ = 0;
    int64_t columns_ = 0;
    std::array<Cursor, 3> horizontal_;
    std::array<Cursor, 2> vertical_;
    bool grid_ = true;
    std::array<RangeState, 2> ranges_{};
    int64_t origin_ = 0;
    Drag drag_ = Drag::None;
    Pane dragPane_ = Pane::Detail;
    int dragCursor_ = 0;
    PaneWindow savedWindow_;
    int64_t anchor_ = 0;
    int popupX_ = 0;
    int popupY_ = 0;

    RollPicture detailPicture_;
    RollPicture detailAxis_;
    RollPicture overviewPicture_;
    RollPicture overviewAxis_;
    RollPicture composed_;
    std::vector<RollLabel> detailLabels_;
    std::vector<RollLabel> overviewLabels_;
};

} // namespace k740
