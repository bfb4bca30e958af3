// The roll screen: layout, drawing of the panes and axes, zoom, pan, cursors and the mouse.
#include "viewer/roll_screen.h"

#include "files/roll_format.h"
#include "viewer/roll_labels.h"
#include "viewer/roll_time.h"

#include <algorithm>
#include <set>
#include <utility>

namespace k740 {

using namespace roll_colour;

namespace {

// Indexed by channel number, A then B.
constexpr std::array<uint32_t, 2> kChannelColour = {kGreen, kYellow};
// Indexed by cursor number: three horizontal cursors, two vertical ones.
constexpr std::array<uint32_t, 3> kHorizontalColour = {kFuchsia, kAqua, kWhite};
constexpr std::array<uint32_t, 2> kVerticalColour = {kFuchsia, kAqua};
constexpr int kArrowLength = 15;

} // namespace

// Two axis strips of a 18th of the height each, an overview of a sixth, and the rest for the
// detail pane. Example: height 360 gives axes 20, overview 60, detail 260.
RollLayout LayoutFor(int width, int height) {
    RollLayout l;
    l.width = std::max(0, width);
    l.axisHeight = height / 18;
    l.overviewHeight = height / 6;
    l.detailHeight = std::max(0, height - 2 * l.axisHeight - l.overviewHeight);
    return l;
}

// previous starts equal to value, so a cursor's first move reports a meaningful earlier position.
RollScreen::RollScreen() {
    horizontal_[0].value = 64;
    horizontal_[1].value = 192;
    horizontal_[2].value = 128;
    for (Cursor& c : horizontal_) {
        c.previous = c.value;
    }
    // Label widths are estimated at six pixels per character while this function stays in place.
    // DrawAxis uses it to space labels.
    TextWidthOf = [](const std::string& text) { return static_cast<int>(text.size()) * 6; };
    // Sizes the pictures for the initial width_ and height_ before anything is attached.
    Relayout();
}

// Only redraws. timeSource_ and the window stay as they were until Attach runs.
void RollScreen::SetDataSources(TRollDataSource* a, TRollDataSource* b) {
    sources_ = {a, b};
    if (attached_) {
        DrawAll();
    }
}

TRollDataSource* RollScreen::Source(int channel) const {
    return sources_[static_cast<size_t>(channel)];
}

// With no time source the screen behaves as if the recording were empty.
int64_t RollScreen::SampleCount() const {
    return timeSource_ != nullptr ? static_cast<int64_t>(timeSource_->SampleCount()) : 0;
}

void RollScreen::Report(bool fromScreen, bool vertical, int which) {
    if (OnCursorMove) {
        OnCursorMove(fromScreen, vertical, which);
    }
}

void RollScreen::ReportProgress(int64_t max, int64_t done) {
    if (ProgressHandle) {
        ProgressHandle(max, done);
    }
}

void RollScreen::Relayout() {
    layout_ = LayoutFor(width_, height_);
    // One column per pixel, or fewer when the recording has fewer samples than the pane has
    // pixels.
    columns_ = std::min<int64_t>(width_, SampleCount());
    detailPicture_.Resize(width_, layout_.detailHeight);
    detailAxis_.Resize(width_, layout_.axisHeight);
    overviewPicture_.Resize(width_, layout_.overviewHeight);
    overviewAxis_.Resize(width_, layout_.axisHeight);
    composed_.Resize(width_, layout_.Height());
}

void RollScreen::Attach() {
    TRollDataSource* a = Source(kChannelA);
    TRollDataSource* b = Source(kChannelB);
    // Channel A gives the time base when it is ready, else B. With neither ready the screen stays
    // detached.
    timeSource_ = a != nullptr && a->Ready() ? a : (b != nullptr && b->Ready() ? b : nullptr);
    if (timeSource_ == nullptr) {
        attached_ = false;
        return;
    }
    attached_ = true;
    shown_ = {a != nullptr && a->Ready(), b != nullptr && b->Ready()};
    detailStart_ = 0;
    // The starting window shows one sample per pixel from the first sample.
    detailEnd_ = std::min<int64_t>(width_, SampleCount());
    origin_ = 0;
    timeSource_->SetOrigin(0);
    vertical_[0].value = vertical_[0].previous = 10;
    vertical_[1].value = vertical_[1].previous = detailEnd_ - 10;
    Relayout();
    UpdateVisibleRanges();
    // Each channel starts with the first range entry visible in the new window.
    for (int channel : {kChannelA, kChannelB}) {
        ranges_[static_cast<size_t>(channel)].inForce = ranges_[static_cast<size_t>(channel)].first;
    }
    DrawAll();
    Report(true, true, kAttached);
}

void RollScreen::Refresh() {
    if (!attached_) {
        Attach();
        return;
    }
    const int64_t count = SampleCount();
    // A window still at the start and narrower than the screen grows with newly arrived samples.
    if (detailStart_ == 0 && detailEnd_ < width_) {
        detailEnd_ = std::min<int64_t>(count, width_);
    }
    // The recording got shorter than the window: fall back to the start, and move vertical cursors
    // that lie past the new end to sample 0.
    if (count < detailEnd_) {
        detailStart_ = 0;
        detailEnd_ = std::min<int64_t>(count, width_);
        for (Cursor& c : vertical_) {
            if (c.value >= detailEnd_) {
                c.value = 0;
            }
        }
    }
    timeSource_->SetOrigin(origin_);
    Relayout();
    UpdateVisibleRanges();
    DrawAll();
}

void RollScreen::ShowChannels() {
    TRollDataSource* a = Source(kChannelA);
    TRollDataSource* b = Source(kChannelB);
    shown_ = {a != nullptr && a->Ready(), b != nullptr && b->Ready()};
    Relayout();
    if (attached_) {
        UpdateVisibleRanges();
        DrawAll();
    }
    Report(true, true, kWindowChanged);
}

void RollScreen::SetDisplayType(TDisplayType type) {
    displayType_ = type;
}

void RollScreen::Redraw() {
    Relayout();
    if (attached_) {
        DrawAll();
    }
}

// Keeps the span, limited to the sample count, and slides the window inside [0, count). Example:
// count 1000, window 900..1100 becomes 800..1000.
void RollScreen::ShiftDetailInside() {
    const int64_t count = SampleCount();
    const int64_t span = std::min(detailEnd_ - detailStart_, count);
    detailStart_ = std::clamp<int64_t>(detailStart_, 0, count - span);
    detailEnd_ = detailStart_ + span;
}

void RollScreen::WindowChanged() {
    UpdateVisibleRanges();
    DrawTracePane(true);
    DrawAxis(true);
    Report(true, true, kWindowChanged);
}

void RollScreen::SetDetailWindow(int64_t start, int64_t end) {
    if (!attached_ || end <= start) {
        return;
    }
    detailStart_ = start;
    detailEnd_ = end;
    ShiftDetailInside();
    WindowChanged();
}

// Halves the span around its centre. This is refused once that would give fewer samples than
// pixels. Example: width 1000, 0..4000 becomes 1000..3000.
void RollScreen::ZoomIn() {
    const int64_t span = detailEnd_ - detailStart_;
    if (!attached_ || span / 2 < width_) {
        return;
    }
    detailStart_ += span / 4;
    detailEnd_ = detailStart_ + span / 2;
    WindowChanged();
}

void RollScreen::ZoomOut() {
    const int64_t span = detailEnd_ - detailStart_;
    // Doubling needs at least twice the span in samples. The window then grows by half a span on
    // each side before being shifted inside.
    if (!attached_ || SampleCount() < 2 * span) {
        return;
    }
    detailStart_ -= span / 2;
    detailEnd_ = detailStart_ + 2 * span;
    ShiftDetailInside();
    WindowChanged();
}

void RollScreen::SetGrid(bool on) {
    grid_ = on;
    if (attached_) {
        DrawTracePane(true);
    }
}

void RollScreen::SetHorizontalVisible(bool on, int cursor) {
    horizontal_[static_cast<size_t>(cursor)].visible = on;
}

void RollScreen::SetVerticalVisible(bool on, int cursor) {
    vertical_[static_cast<size_t>(cursor)].visible = on;
}

void RollScreen::Resize(int width, int height) {
    if (width == width_ && height == height_) {
        return;
    }
    const int oldWidth = width_;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    if (attached_ && oldWidth > 0) {
        // Same samples per pixel after the change.
        const int64_t span = (detailEnd_ - detailStart_) * width_ / oldWidth;
        detailEnd_ = detailStart_ + std::max<int64_t>(1, std::min(span, SampleCount()));
        ShiftDetailInside();
    }
    Relayout();
    if (attached_) {
        UpdateVisibleRanges();
        DrawAll();
    }
}

void RollScreen::SetTimeOrigin() {
    if (!attached_) {
        return;
    }
    // The popup position chooses the pane: either axis follows its trace pane's window.
    const Pane pane = PaneAt(popupY_);
    const PaneWindow window =
        pane == Pane::Detail || pane == Pane::DetailAxis ? DetailWindow() : OverviewWindow();
    const int64_t sample = ClampSample(window.SampleAt(popupX_));
    // The time shown at the chosen sample, plus the source's current origin, becomes the new
    // origin.
    origin_ = timeSource_->TimeOfMicroseconds(sample) + timeSource_->Origin();
    timeSource_->SetOrigin(origin_);
    // Only the axes are redrawn: the trace panes do not read the origin.
    DrawAxis(true);
    DrawAxis(false);
    Report(true, true, kWindowChanged);
}

double RollScreen::VoltsPerStepOf(int channel) const {
    const TRollDataSource* source = Source(channel);
    if (source == nullptr || !source->Ready()) {
        return 0.0;
    }
    const size_t entry = ranges_[static_cast<size_t>(channel)].inForce;
    // Gives 0 when the entry in force does not exist on the source.
    return entry < source->RangeCount() ? VoltsPerStep(source->RangeEntry(entry).range) : 0.0;
}

// --- ranges ---

size_t RollScreen::RangeEntryAt(int channel, int64_t sample) const {
    // Finds the last entry whose sampleIndex is at most sample, stopping at the first later one.
    // Example: entries at 0, 500 and 900 with sample 700 give entry 1. Entry 0 is returned when
    // none start that early.
    const TRollDataSource* source = Source(channel);
    size_t entry = 0;
    for (size_t i = 0; i < source->RangeCount(); ++i) {
        if (static_cast<int64_t>(source->RangeEntry(i).sampleIndex) > sample) {
            break;
        }
        entry = i;
    }
    return entry;
}

// An entry's extent runs to the next entry's start, or to the end of the recording for the last
// entry.
int64_t RollScreen::RangeEnd(int channel, size_t entry) const {
    const TRollDataSource* source = Source(channel);
    return entry + 1 < source->RangeCount()
               ? static_cast<int64_t>(source->RangeEntry(entry + 1).sampleIndex)
               : SampleCount();
}

// Hidden channels keep their old range state.
void RollScreen::UpdateVisibleRanges() {
    for (int channel : {kChannelA, kChannelB}) {
        RangeState& r = ranges_[static_cast<size_t>(channel)];
        if (!shown_[static_cast<size_t>(channel)]) {
            continue;
        }
        const PaneWindow w = DetailWindow();
        r.first = RangeEntryAt(channel, detailStart_);
        r.last = RangeEntryAt(channel, ClampSample(w.SampleAt(w.columns - 1)));
        // The entry in force is kept within the entries visible in the detail window. std::max
        // keeps the bounds ordered if last came out below first.
        r.inForce = std::clamp(r.inForce, r.first, std::max(r.first, r.last));
    }
}

void RollScreen::SetRangeAt(int64_t sample) {
    for (int channel : {kChannelA, kChannelB}) {
        if (shown_[static_cast<size_t>(channel)]) {
            RangeState& r = ranges_[static_cast<size_t>(channel)];
            // The entry under the pointer becomes the one in force, limited to the visible
            // entries.
            r.inForce = std::clamp(RangeEntryAt(channel, sample), r.first, r.last);
        }
    }
    Report(false, true, kWindowChanged);
}

// Draws a double line over the in-force entry's extent, with an arrow at each end, in the channel
// colour by Xor.
void RollScreen::DrawRangeMarker(RollPicture& picture, int top, int height, bool detail,
                                 int channel) const {
    const size_t entry = ranges_[static_cast<size_t>(channel)].inForce;
    const PaneWindow w = detail ? DetailWindow() : OverviewWindow();
    const int64_t startX =
        w.XOf(static_cast<int64_t>(Source(channel)->RangeEntry(entry).sampleIndex));
    const int64_t endX = w.XOf(RangeEnd(channel, entry));
    // Extents shorter than two arrows get arrows pointing outward from the ends. Example: 20
    // pixels against 30.
    const bool outward = endX - startX < 2 * kArrowLength;
    // Channel A along the top edge, B along the bottom one; in the overview inside the bottom
    // strip under the white line.
    const int barb = detail ? 3 : 2;
    // An extent may reach millions of pixels past the pane (a long recording seen sample by
    // sample): an end that far out is drawn just beyond the edge, where neither it nor its
    // arrow shows.
    const int64_t margin = kArrowLength + barb + 1;
    // Clamping keeps the loops below to about the pane width plus two margins.
    const int x0 = static_cast<int>(std::clamp<int64_t>(startX, -margin, width_ - 1 + margin));
    const int x1 = static_cast<int>(std::clamp<int64_t>(endX, -margin, width_ - 1 + margin));
    int centre = 0;
    if (detail) {
        centre = channel == kChannelA ? top + 2 : top + height - 3;
    } else {
        centre = channel == kChannelA ? top + height - 8 : top + height - 3;
    }
    // A set, so each pixel is flipped once. The barbs at centre ± 1 fall on the double line, and a
    // second Xor would erase them.
    std::set<std::pair<int, int>> pixels;
    for (int x = x0; x <= x1; ++x) {
        pixels.insert({x, centre - 1});
        pixels.insert({x, centre + 1});
    }
    // x0 has inward direction +1 and x1 has -1. Each end gets a shaft of kArrowLength pixels to a
    // tip, with barbs stepping back from the tip.
    for (const auto& [end, inward] : {std::pair{x0, 1}, std::pair{x1, -1}}) {
        const int direction = outward ? -inward : inward;
        const int tip = end + direction * kArrowLength;
        for (int x = std::min(end, tip); x <= std::max(end, tip); ++x) {
            pixels.insert({x, centre});
        }
        for (int i = 1; i <= barb; ++i) {
            pixels.insert({tip - direction * i, centre - i});
            pixels.insert({tip - direction * i, centre + i});
        }
    }
    for (const auto& [x, y] : pixels) {
        picture.Set(x, y, kChannelColour[static_cast<size_t>(channel)], PenMode::Xor);
    }
}

// --- drawing ---

void RollScreen::DrawTracePane(bool detail) {
    RollPicture& picture = detail ? detailPicture_ : overviewPicture_;
    const int height = picture.Height();
    // The overview keeps kMarkerRows at its bottom free for range markers.
    const int reserved = detail ? 0 : kMarkerRows;
    picture.Fill(kBlack);
    if (detail && grid_) {
        // Seven dotted grid rows at values 32, 64, ..., 224, using every second pixel.
        for (int v = 32; v <= 224; v += 32) {
            const int y = ValueToY(v, height, 0);
            for (int x = 0; x < width_; x += 2) {
                picture.Set(x, y, kGrey, PenMode::Copy);
            }
        }
    }
    const PaneWindow window = detail ? DetailWindow() : OverviewWindow();
    const std::vector<TraceColumn> columns = TraceColumns(window, width_);
    // Progress counts the window's samples once per shown channel, and before carries channel A's
    // share. Example: a window of 1e6 with both channels shown reports B's progress as 1e6 + done
    // out of 2e6.
    const int64_t channelsShown = (shown_[0] ? 1 : 0) + (shown_[1] ? 1 : 0);
    const int64_t total = window.Span() * channelsShown;
    int64_t before = 0;
    for (int channel : {kChannelA, kChannelB}) {
        if (!shown_[static_cast<size_t>(channel)]) {
            continue;
        }
        TRollDataSource& source = *Source(channel);
        const ColumnProgress progress = [&](int64_t done) { ReportProgress(total, before + done); };
        // usePyramid_ chooses between the summary-based and the sample-walking column statistics.
        const std::vector<SampleStats> stats = usePyramid_
                                                   ? PyramidColumns(source, columns, progress)
                                                   : WalkColumns(source, columns, progress);
        before += window.Span();
        const uint32_t colour = kChannelColour[static_cast<size_t>(channel)];
        int lastX = 0;
        int lastY = 0;
        for (size_t k = 0; k < columns.size(); ++k) {
            const SampleStats& s = stats[k];
            // Empty columns are skipped; in line mode the next segment starts from the last column
            // drawn.
            if (s.count == 0) {
                continue;
            }
            const int x = columns[k].x;
            // Max/min mode draws one vertical bar per column. The other mode joins column means.
            // Line leaves out its end point, so joined Xor segments do not cancel at shared
            // points.
            if (displayType_ == TDisplayType::dtMaxMin) {
                picture.VerticalLine(x, ValueToY(s.max, height, reserved),
                                     ValueToY(s.min, height, reserved), colour, PenMode::Xor);
            } else {
                const int y = ValueToY(static_cast<int>(s.sum / s.count), height, reserved);
                if (k > 0) {
                    picture.Line(lastX, lastY, x, y, colour, PenMode::Xor);
                }
                lastX = x;
                lastY = y;
            }
        }
    }
    // Records of the time source inside the window.
    const int recordBottom = detail ? height - 1 : height - 1 - kMarkerRows;
    // Gap and time-base records are drawn red, position and range records blue, and other types
    // not at all. They use copy mode over the traces.
    for (size_t i = 0; i < timeSource_->RecordCount(); ++i) {
        const RollRecord& r = timeSource_->Record(i);
        const int64_t at = static_cast<int64_t>(r.sampleIndex);
        if (at < window.start || at >= window.end) {
            continue;
        }
        uint32_t colour = 0;
        if (r.type == RollMarkGap || r.type == RollMarkTimeBase) {
            colour = kRed;
        } else if (r.type == RollMarkPosition || r.type == RollMarkRange) {
            colour = kBlue;
        } else {
            continue;
        }
        picture.VerticalLine(static_cast<int>(window.XOf(at)), 0, recordBottom, colour,
                             PenMode::Copy);
    }
    if (!detail) {
        picture.HorizontalLine(0, width_ - 1, height - 1 - kMarkerRows, kWhite, PenMode::Copy);
    }
    ReportProgress(1, 2);
}

void RollScreen::DrawAxis(bool detail) {
    RollPicture& picture = detail ? detailAxis_ : overviewAxis_;
    std::vector<RollLabel>& labels = detail ? detailLabels_ : overviewLabels_;
    const int height = picture.Height();
    picture.Fill(kBlack);
    picture.HorizontalLine(0, width_ - 1, 0, kWhite, PenMode::Copy);
    picture.HorizontalLine(0, width_ - 1, height - 1, kWhite, PenMode::Copy);
    labels.clear();
    const PaneWindow window = detail ? DetailWindow() : OverviewWindow();
    if (window.Span() <= 0) {
        return;
    }
    // Labels stand a round step apart, so that their times are even; the step leaves room for
    // the widest label a quarter of its width apart. Where the sample period changes inside the
    // window, a label that would touch the one before is left out.
    const int64_t count = SampleCount();
    // The width of a sample label, "59:59.111", sets the spacing.
    const int widest = std::max(1, TextWidthOf("59:59.111"));
    const int64_t first = timeSource_->TimeOfMicroseconds(window.start);
    const int64_t last = timeSource_->TimeOfMicroseconds(window.end - 1);
    // The time per pixel times 1.25 label widths gives the smallest step, which LabelStep turns
    // into the step used. Example: 10 s over 1000 pixels with labels 54 wide asks for 67 pixels,
    // or 670000 µs.
    const int64_t step = LabelStep((last - first) * (widest * 5 / 4) / std::max(1, width_));
    const OriginSegment segment = timeSource_->Segment();
    // freeFrom is the first x where the next label may begin.
    int64_t freeFrom = INT64_MIN;
    for (int64_t time = FirstLabelTime(first, step); time <= last; time += step) {
        const int64_t at = timeSource_->IndexOfMicroseconds(time);
        // Times are mapped back to samples; labels past the recording end the loop.
        if (at >= count) {
            break;
        }
        const int64_t labelX = window.XOf(at);
        std::string text = FormatRollTime(time, false);
        const int halfWidth = TextWidthOf(text) / 2;
        // A label is skipped if it falls before the window, overlaps the previous one, or would be
        // cut at either edge.
        if (at < window.start || labelX - halfWidth < freeFrom || labelX - halfWidth < 0 ||
            labelX + halfWidth >= width_) {
            continue;
        }
        RollLabel label;
        label.x = static_cast<int>(labelX);
        label.text = std::move(text);
        // Labels outside the source's origin segment are marked red.
        label.red = at < segment.first || at > segment.last;
        picture.VerticalLine(label.x, 1, 3, kWhite, PenMode::Copy);
        picture.VerticalLine(label.x, height - 4, height - 2, kWhite, PenMode::Copy);
        // The next label must keep a quarter of the widest label's width clear, at least one
        // pixel.
        freeFrom = labelX + halfWidth + std::max(1, widest / 4);
        labels.push_back(std::move(label));
    }
    // Time-base records cross the whole axis strip in red.
    for (size_t i = 0; i < timeSource_->RecordCount(); ++i) {
        const RollRecord& r = timeSource_->Record(i);
        const int64_t at = static_cast<int64_t>(r.sampleIndex);
        if (r.type == RollMarkTimeBase && at >= window.start && at < window.end) {
            picture.VerticalLine(static_cast<int>(window.XOf(at)), 0, height - 1, kRed,
                                 PenMode::Copy);
        }
    }
}

void RollScreen::DrawAll() {
    if (!attached_) {
        return;
    }
    DrawTracePane(true);
    DrawAxis(true);
    DrawTracePane(false);
    DrawAxis(false);
}

// Horizontal cursors cross both panes at their value. A vertical cursor is drawn in the detail
// pane only while inside its window, but always in the overview.
void RollScreen::DrawCursors(RollPicture& picture) const {
    const int overviewTop = layout_.OverviewTop();
    for (size_t i = 0; i < horizontal_.size(); ++i) {
        if (!horizontal_[i].visible) {
            continue;
        }
        const int v = static_cast<int>(horizontal_[i].value);
        picture.HorizontalLine(0, width_ - 1, ValueToY(v, layout_.detailHeight, 0),
                               kHorizontalColour[i], PenMode::Xor);
        picture.HorizontalLine(0, width_ - 1,
                               overviewTop + ValueToY(v, layout_.overviewHeight, kMarkerRows),
                               kHorizontalColour[i], PenMode::Xor);
    }
    for (size_t i = 0; i < vertical_.size(); ++i) {
        if (!vertical_[i].visible) {
            continue;
        }
        const int64_t sample = vertical_[i].value;
        if (sample >= detailStart_ && sample < detailEnd_) {
            picture.VerticalLine(static_cast<int>(DetailWindow().XOf(sample)), 0,
                                 layout_.detailHeight - 1, kVerticalColour[i], PenMode::Xor);
        }
        picture.VerticalLine(static_cast<int>(OverviewWindow().XOf(sample)), overviewTop,
                             overviewTop + layout_.overviewHeight - 1, kVerticalColour[i],
                             PenMode::Xor);
    }
}

void RollScreen::DrawFrame(RollPicture& picture) const {
    const PaneWindow w = OverviewWindow();
    // left is capped and right pushed at least two pixels past it, so a detail window narrower
    // than a pixel still shows.
    int left = static_cast<int>(std::min<int64_t>(w.XOf(detailStart_), width_ - 2));
    int right = static_cast<int>(std::max<int64_t>(w.XOf(detailEnd_), left + 2));
    left = std::max(left, 0);
    const int top = layout_.OverviewTop() + 1;
    const int bottom = layout_.OverviewTop() + layout_.overviewHeight - 2;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x < right; ++x) {
            // A checkerboard of silver Xor pixels, so the traces under the frame stay visible.
            if ((x + y) % 2 == 0) {
                picture.Set(x, y, kSilver, PenMode::Xor);
            }
        }
    }
}

// The composite is rebuilt on each call. The Xor overlays land on composed_ only, so the pane
// pictures stay clean and moving a cursor needs just another Paint.
const RollPicture& RollScreen::Paint() {
    // Re-lays out and redraws whenever the composite's size no longer matches the layout.
    if (composed_.Width() != width_ || composed_.Height() != layout_.Height()) {
        Relayout();
        DrawAll();
    }
    composed_.Fill(kBlack);
    if (!attached_) {
        return composed_;
    }
    composed_.Place(detailPicture_, 0);
    composed_.Place(detailAxis_, layout_.DetailAxisTop());
    composed_.Place(overviewPicture_, layout_.OverviewTop());
    composed_.Place(overviewAxis_, layout_.OverviewAxisTop());
    for (int channel : {kChannelA, kChannelB}) {
        if (shown_[static_cast<size_t>(channel)]) {
            DrawRangeMarker(composed_, 0, layout_.detailHeight, true, channel);
            DrawRangeMarker(composed_, layout_.OverviewTop(), layout_.overviewHeight, false,
                            channel);
        }
    }
    DrawCursors(composed_);
    DrawFrame(composed_);
    return composed_;
}

// --- mouse ---

RollScreen::Pane RollScreen::PaneAt(int y) const {
    // Bands from the top: detail, detail axis, overview, overview axis.
    if (y < layout_.DetailAxisTop()) {
        return Pane::Detail;
    }
    if (y < layout_.OverviewTop()) {
        return Pane::DetailAxis;
    }
    if (y < layout_.OverviewAxisTop()) {
        return Pane::Overview;
    }
    return Pane::OverviewAxis;
}

// Limited to [0, count - 1], and 0 for an empty recording.
int64_t RollScreen::ClampSample(int64_t sample) const {
    return std::clamp<int64_t>(sample, 0, std::max<int64_t>(0, SampleCount() - 1));
}

// Decides what a drag does, in order of priority: moving the detail window (overview only), a
// horizontal cursor, a vertical cursor, then panning (detail only). A press on an axis starts no
// drag.
void RollScreen::MousePress(int x, int y) {
    if (!attached_) {
        return;
    }
    const Pane pane = PaneAt(y);
    dragPane_ = pane;
    drag_ = Drag::None;
    const bool detail = pane == Pane::Detail;
    if (!detail && pane != Pane::Overview) {
        return;
    }
    const PaneWindow window = detail ? DetailWindow() : OverviewWindow();
    const int top = detail ? 0 : layout_.OverviewTop();
    const int height = detail ? layout_.detailHeight : layout_.overviewHeight;
    const int reserved = detail ? 0 : kMarkerRows;
    if (!detail) {
        const int64_t left = window.XOf(detailStart_);
        const int64_t right = window.XOf(detailEnd_);
        // The grab area is the window's whole extent in the overview, widened by kGrabPixels on
        // each side.
        if (x >= left - kGrabPixels && x <= right + kGrabPixels) {
            drag_ = Drag::MoveWindow;
            return;
        }
    }
    for (size_t i = 0; i < horizontal_.size(); ++i) {
        const int cy = top + ValueToY(static_cast<int>(horizontal_[i].value), height, reserved);
        if (horizontal_[i].visible && std::abs(cy - y) <= kGrabPixels) {
            drag_ = Drag::Horizontal;
            dragCursor_ = static_cast<int>(i);
            break;
        }
    }
    if (drag_ == Drag::None) {
        for (size_t i = 0; i < vertical_.size(); ++i) {
            const int64_t cx = window.XOf(vertical_[i].value);
            if (vertical_[i].visible && std::abs(cx - x) <= kGrabPixels) {
                drag_ = Drag::Vertical;
                dragCursor_ = static_cast<int>(i);
                break;
            }
        }
    }
    if (drag_ == Drag::None && detail) {
        drag_ = Drag::Pan;
        savedWindow_ = window;
        // The sample under the press becomes the anchor that panning keeps under the pointer.
        anchor_ = ClampSample(window.SampleAt(x));
    }
    if (detail) {
        // A press in the detail pane also selects the range entry under it.
        SetRangeAt(ClampSample(window.SampleAt(x)));
    }
}

void RollScreen::MouseMove(int x, int y) {
    if (!attached_) {
        return;
    }
    if (PaneAt(y) == Pane::Detail) {
        // Hovering over the detail pane keeps selecting the range entry under the pointer, even
        // with no drag.
        SetRangeAt(ClampSample(DetailWindow().SampleAt(x)));
    }
    switch (drag_) {
    case Drag::None:
        return;
    case Drag::MoveWindow: {
        const int64_t span = detailEnd_ - detailStart_;
        // The detail window is centred on the overview sample under the pointer, then shifted
        // inside.
        const int64_t centre = ClampSample(OverviewWindow().SampleAt(x));
        detailStart_ = centre - span / 2;
        detailEnd_ = detailStart_ + span;
        ShiftDetailInside();
        WindowChanged();
        return;
    }
    case Drag::Pan: {
        const int64_t span = savedWindow_.Span();
        // Puts the anchor at pixel x: start = anchor − x·span/columns. Example: anchor 5000, span
        // 2000, 1000 columns, x = 300 gives start 4400.
        detailStart_ = anchor_ - RoundHalfEven(int64_t{x} * span, std::max<int64_t>(1, columns_));
        detailEnd_ = detailStart_ + span;
        ShiftDetailInside();
        WindowChanged();
        return;
    }
    case Drag::Horizontal: {
        // The pointer maps through the overview's scale while over the overview, and through the
        // detail pane's scale anywhere else.
        const Pane pane = PaneAt(y) == Pane::Overview ? Pane::Overview : Pane::Detail;
        Cursor& c = horizontal_[static_cast<size_t>(dragCursor_)];
        // previous holds the value from before this move when Report runs.
        c.previous = c.value;
        c.value = pane == Pane::Detail
                      ? YToValue(y, layout_.detailHeight, 0)
                      : YToValue(y - layout_.OverviewTop(), layout_.overviewHeight, kMarkerRows);
        Report(true, false, dragCursor_);
        return;
    }
    case Drag::Vertical: {
        // The window of the pane where the drag began is used, wherever the pointer is now.
        const PaneWindow window = dragPane_ == Pane::Detail ? DetailWindow() : OverviewWindow();
        Cursor& c = vertical_[static_cast<size_t>(dragCursor_)];
        c.previous = c.value;
        c.value = ClampSample(window.SampleAt(x));
        Report(true, true, dragCursor_);
        return;
    }
    }
}

// Ends any drag. dragPane_ stays until the next press.
void RollScreen::MouseRelease() {
    drag_ = Drag::None;
}

} // namespace k740
