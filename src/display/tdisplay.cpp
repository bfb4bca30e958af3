// Trace display: record intake, group extremes, and the incremental XOR paint of traces,
// graticule, markers and watermarks.
#include "display/tdisplay.h"

#include <algorithm>
#include <cstring>

namespace k740 {

namespace {

// Columns per block that DrawBlocks compares and redraws as a unit. A block's polyline takes one
// column more, so the segment into the next block is drawn as well.
constexpr int kBlockColumns = 10;
// 63 blocks of 512 samples (32256 samples) is the most that BlocksToRead asks for.
constexpr int kMaxBlocks = 63;
constexpr int kBlockSamples = 512;
constexpr Rgb kPureRed = 0xFF0000;

// Level copies of the shown traces, published through SampleCopy. DrawTrace refills the first
// ScreenWidth bytes of a channel's row each time it draws that channel.
std::array<std::array<uint8_t, kBufferBytes>, 5> g_sampleCopy{};
// The last result of BlocksToRead, read back by CurrentBlocksToRead. Every call of BlocksToRead
// updates it, including calls made only to size a record.
int g_blocksToRead = 1;
// The memory-window marker now on the screen. Zoom 0 means none is drawn. MarkMemoryWindow needs
// the stored start and zoom to XOR the old lines away.
MemoryWindowMark g_memoryWindowMark;

// Keeps each derived memory index inside the buffers. A view that reaches past the memory repeats
// the last byte instead of reading beyond it.
int MemoryIndex(int index) {
    return std::clamp(index, 0, kBufferBytes - 1);
}

} // namespace

// Built once from the static buffers, so the returned pointers stay valid for the program's life.
uint8_t* const* SampleCopy() {
    static uint8_t* const table[5] = {g_sampleCopy[0].data(), g_sampleCopy[1].data(),
                                      g_sampleCopy[2].data(), g_sampleCopy[3].data(),
                                      g_sampleCopy[4].data()};
    return table;
}

int CurrentBlocksToRead() {
    return g_blocksToRead;
}

MemoryWindowMark TDisplay::CurrentMemoryWindowMark() {
    return g_memoryWindowMark;
}

TDisplay::TDisplay(const DisplayLinks& links, const DisplayColours& colours,
                   const DisplayPositions& positions)
    : surface_(links.surface), functions_(links.functions), window_(links.window),
      events_(links.events), colours_(colours) {
    for (auto& buffer : loadedData_) {
        buffer.assign(kBufferBytes, 0);
    }
    for (int ch = 0; ch < kChannels; ++ch) {
        maxBuffer_[ch].assign(kBufferBytes, 0);
        minBuffer_[ch].assign(kBufferBytes, 0);
    }
    // -1 marks a cursor or level mark with nothing drawn to remove, and a trigger level not yet
    // sent.
    cursorOld_.fill(-1);
    levelMarkOld_.fill(-1);
    sentTriggerLevel_.fill(-1);
    cursorPos_ = positions.Cursor;
    levelMark_ = positions.LevelMark;
    for (int i = 0; i < kCursors; ++i) {
        ReportCursor(i);
    }
    raster_.Fill(colours_[ColourBackground]);
}

bool TDisplay::AnyFunction() const {
    return std::any_of(channelFunction_.begin(), channelFunction_.end(),
                       [](int f) { return f != 0; });
}

// Requests accumulate until Refresh. An erase asked for by any caller survives later requests
// without one.
void TDisplay::Invalidate(bool erase) {
    paintPending_ = true;
    erasePending_ = erasePending_ || erase;
    surface_.RequestRepaint();
}

// Erasing comes before painting, because EraseBackground resets the pending flags that Paint then
// acts on.
void TDisplay::Refresh() {
    if (!paintPending_) {
        return;
    }
    paintPending_ = false;
    if (erasePending_) {
        erasePending_ = false;
        EraseBackground();
    }
    Paint();
}

// ---- record intake ----

void TDisplay::SetData(uint8_t* dataA, uint8_t* dataB, int, int, int status, bool status5) {
    // The XOR bookkeeping needs the previous record on the screen before the next one arrives.
    Refresh();
    // Calling BlocksToRead here also updates the global read count for the current zoom and
    // scroll.
    const int samples = BlocksToRead() * kBlockSamples;
    // Unless the record is held or flagged, the memory beyond the part just read is zeroed. This
    // way nothing from an earlier, longer read remains behind the new record.
    if (status == 0 && !status5 && !window_.HoldActive()) {
        for (uint8_t* data : {dataA, dataB}) {
            if (data != nullptr && samples < kMemorySamples) {
                std::memset(data + samples, 0, kMemorySamples - samples);
            }
        }
    }
    lastDataA_ = dataA;
    lastDataB_ = dataB;
    // Set by SetZoom: the first record after a zoom change erases the background once more.
    if (fullRedrawPending_) {
        fullRedrawPending_ = false;
        Invalidate(true);
    }
    const bool anyFunction = AnyFunction();
    uint8_t* data[2] = {dataA, dataB};
    // At zoom 1 each column reads a sample directly. Otherwise the group extremes must be built
    // before FillInputTrace reads them. Only A and B bring data.
    if (zoom_ != 1) {
        for (int ch = 0; ch < 2; ++ch) {
            if ((Live(ch) || anyFunction) && data[ch] != nullptr) {
                BuildGroupExtremes(ch, data[ch]);
            }
        }
    }
    for (int ch = 0; ch < kChannels; ++ch) {
        if (!Live(ch) && !anyFunction) {
            continue;
        }
        // The trace now on the screen becomes the one the next paint removes. The current trace is
        // recomputed from the new input at that paint.
        previousTrace_[ch] = currentTrace_[ch];
        if (ch < 2 && data[ch] != nullptr) {
            FillInputTrace(ch, data[ch]);
        }
    }
    Invalidate(false);
}

// Splits the read samples into groups of zoom_ from sample 0. Each group's maximum and minimum are
// written into every byte it covers, so any index in the group yields its extremes. Example: with
// zoom 4 and samples 8..11 holding 10, 40, 20, 30, maxima[8..11] become 40 and minima[8..11]
// become 10. A short last group stops at n.
void TDisplay::BuildGroupExtremes(int channel, const uint8_t* data) {
    const int n = BlocksToRead() * kBlockSamples;
    uint8_t* maxima = maxBuffer_[channel].data();
    uint8_t* minima = minBuffer_[channel].data();
    for (int g = 0; g < n; g += zoom_) {
        const int end = std::min(g + zoom_, n);
        uint8_t lo = 255;
        uint8_t hi = 0;
        for (int i = g; i < end; ++i) {
            lo = std::min(lo, data[i]);
            hi = std::max(hi, data[i]);
        }
        std::memset(maxima + g, hi, end - g);
        std::memset(minima + g, lo, end - g);
    }
}

// Turns levels into screen rows (255 - level), so high levels lie near the top. At zoom 1, column
// x shows sample scrollOffset_ + x. Otherwise it shows the group holding sample scrollOffset_ + x
// * zoom_. Example: zoom 4 and offset 0 put sample 12 in column 3.
void TDisplay::FillInputTrace(int channel, const uint8_t* data) {
    Row& row = inputTrace_[channel];
    if (zoom_ == 1) {
        for (int x = 0; x < ScreenWidth; ++x) {
            row[x] = 255 - data[MemoryIndex(scrollOffset_ + x)];
        }
        return;
    }
    const uint8_t* maxima = maxBuffer_[channel].data();
    const uint8_t* minima = minBuffer_[channel].data();
    for (int x = 0; x < ScreenWidth; ++x) {
        const int i = MemoryIndex(scrollOffset_ + x * zoom_);
        int v;
        // Peak mode 0 takes the group maximum, mode 2 the minimum, and any other mode the integer
        // mean of both.
        if (peakMode_ == 0) {
            v = maxima[i];
        } else if (peakMode_ == 2) {
            v = minima[i];
        } else {
            v = (maxima[i] + minima[i]) / 2;
        }
        row[x] = static_cast<uint8_t>(255 - v);
    }
}

// ---- settings of the display ----

bool TDisplay::SetFunction(int function, int channel) {
    if (channel < 0 || channel >= kChannels) {
        return false;
    }
    // A channel that has a function accepts only 0 next. One function cannot directly replace
    // another.
    if (channelFunction_[channel] != 0 && function != 0) {
        return false;
    }
    // The voltmeter reads the channel it sits on: C and D have no input of their own, so a
    // voltmeter there would never show a reading.
    if ((function == fn::kAverage || function == fn::kMultiWave || function == fn::kVoltmeter) &&
        channel >= 2) {
        return false;
    }
    channelFunction_[channel] = function;
    return true;
}

// Minimum and Maximum start outside 0..255, so the first row value replaces both. The values are
// screen rows, not levels. Mean is the sum truncated by integer division over ScreenWidth columns.
TraceStats TDisplay::GetTraceStats(int channel) const {
    // Before the first record the trace is the empty buffer: its middle is no trigger level.
    TraceStats stats{256, -1, 0, channelShown_[channel] && recordAcquired_};
    int sum = 0;
    for (uint8_t v : currentTrace_[channel]) {
        stats.Minimum = std::min<int>(stats.Minimum, v);
        stats.Maximum = std::max<int>(stats.Maximum, v);
        sum += v;
    }
    stats.Mean = sum / ScreenWidth;
    return stats;
}

// XOR traces can only be removed in the style they were drawn in. A change of drawing style
// therefore erases the background and draws everything afresh.
void TDisplay::SetLineMode(bool on) {
    lineMode_ = on;
    Invalidate(true);
}

void TDisplay::SetOverrangeVisible(bool on) {
    overrangeVisible_ = on;
    Invalidate(true);
}

void TDisplay::SetPeakMode(int mode) {
    peakMode_ = mode;
    Invalidate(true);
}

// Besides the immediate erase, the pending full redraw makes the next SetData erase again once a
// record with the new grouping arrives.
void TDisplay::SetZoom(int zoom) {
    zoom_ = zoom;
    events_.RecordLengthChanged(BlocksToRead() * kBlockSamples);
    fullRedrawPending_ = true;
    Invalidate(true);
}

// Reports the new record length and re-places the HT mark. Loaded traces that are present are
// redrawn at the new offset by the next paint.
void TDisplay::SetScroll(int offset, bool erase) {
    scrollOffset_ = offset;
    events_.RecordLengthChanged(BlocksToRead() * kBlockSamples);
    htMarkPending_ = true;
    for (int ch = 0; ch < 2; ++ch) {
        loadedPending_[ch] = loadedPresent_[ch];
    }
    events_.RunAcquisitionStep();
    Invalidate(erase);
}

// Covers the samples up to scrollOffset_ + zoom_ * ScreenWidth with whole 512-sample blocks plus
// one. Example: a sum of 1500 gives 1500 / 512 + 1 = 3 blocks (1536 samples). The full-memory
// setting always takes 63.
int TDisplay::BlocksToRead() {
    g_blocksToRead = readFullMemory_
                         ? kMaxBlocks
                         : std::min(kMaxBlocks, (zoom_ * ScreenWidth + scrollOffset_) / 512 + 1);
    return g_blocksToRead;
}

void TDisplay::SetReadFullMemory(bool on) {
    readFullMemory_ = on;
}

// Only a real change is requested: showing a shown channel or hiding a hidden one sets no request.
// DrawTrace applies the request.
void TDisplay::ShowChannel(int channel, bool on) {
    if (on) {
        showRequest_[channel] = !channelShown_[channel];
        hideRequest_[channel] = false;
    } else {
        hideRequest_[channel] = channelShown_[channel];
        showRequest_[channel] = false;
    }
    Invalidate(false);
}

void TDisplay::SetGrid(bool on) {
    if (on == gridOn_) {
        return;
    }
    gridOn_ = on;
    // The grid is XOR-drawn, so a pending draw toggles it. Two changes before a paint cancel out.
    gridPending_ = !gridPending_;
    Invalidate(false);
}

void TDisplay::SetHtMode(bool on) {
    htMode_ = on;
    htMarkPending_ = true;
    Invalidate(false);
}

void TDisplay::SetHtMarkSample(int sample) {
    htMarkSample_ = sample;
    htMarkPending_ = true;
    Invalidate(false);
}

void TDisplay::ShowLevelMark(int source, bool on) {
    if (levelMarkShown_[source] == on) {
        return;
    }
    levelMarkShown_[source] = on;
    levelMarkSaved_[source] = on;
    // The marker is drawn in XOR: a pending draw toggles it.
    levelMarkPending_[source] = !levelMarkPending_[source];
    Invalidate(false);
}

// Keeps the XOR marker consistent. A hidden marker whose removal is still pending is removed at
// once, at its old place, before the place changes.
void TDisplay::MoveLevelMark(int source, int y) {
    if (!levelMarkShown_[source]) {
        if (levelMarkPending_[source]) {
            // Still on the screen with its removal pending: remove it at the old place now.
            DrawLevelMarkAt(source, levelMark_[source]);
            levelMarkPending_[source] = false;
            surface_.RequestRepaint();
        }
    } else if (!levelMarkPending_[source]) {
        levelMarkOld_[source] = levelMark_[source];
        levelMarkPending_[source] = true;
    }
    levelMark_[source] = y;
    Invalidate(false);
}

// Level marks move through MoveLevelMark, so their XOR bookkeeping holds. The cursors are replaced
// wholesale and then redrawn by the erase.
void TDisplay::LoadPositions(const DisplayPositions& positions) {
    cursorPos_ = positions.Cursor;
    for (int i = 0; i < kLevelMarks; ++i) {
        if (positions.LevelMark[i] != levelMark_[i]) {
            MoveLevelMark(i, positions.LevelMark[i]);
        }
    }
    for (int i = 0; i < kCursors; ++i) {
        ReportCursor(i);
    }
    Invalidate(true);
}

DisplayPositions TDisplay::SavedPositions() const {
    DisplayPositions positions;
    positions.Cursor = cursorPos_;
    positions.LevelMark = levelMark_;
    return positions;
}

// ---- loaded traces ----

void TDisplay::LoadTrace(int channel, const uint8_t* data) {
    if (channel < 0 || channel >= 2) {
        return;
    }
    // With nullptr the earlier loaded data stays and is drawn again.
    if (data != nullptr) {
        loadedPresent_[channel] = true;
        for (int i = 0; i < kBufferBytes; ++i) {
            loadedData_[channel][i] = 255 - data[i];
        }
    }
    DrawLoadedTrace(channel);
    loadedPending_[channel] = false;
    surface_.RequestRepaint();
}

void TDisplay::DropLoadedTrace(int channel) {
    if (channel < 0 || channel >= 2 || !loadedPresent_[channel]) {
        return;
    }
    // Loaded traces are copy-drawn and cannot be XORed off, so the erase removes them. That erase
    // runs after loadedPresent_ is cleared, so EraseBackground does not queue the trace again.
    if (loadedVisible_[channel]) {
        DrawLoadedTrace(channel);
        Invalidate(true);
    }
    loadedPresent_[channel] = false;
}

// Takes effect at the next erase or scroll, which decide whether a present loaded trace is
// redrawn.
void TDisplay::SetLoadedVisible(int channel, bool visible) {
    loadedVisible_[channel] = visible;
}

void TDisplay::UseCopyDraw(int channel) {
    // Copy drawing turns line mode off, which erases and redraws through SetLineMode.
    copyDraw_[channel] = true;
    if (lineMode_) {
        SetLineMode(false);
    }
}

void TDisplay::SetXorDraw(int channel) {
    // Pixels drawn in copy mode cannot be removed by XOR, so switching back erases the background.
    if (copyDraw_[channel]) {
        copyDraw_[channel] = false;
        Invalidate(true);
    }
}

// ---- erase and paint ----

void TDisplay::EraseBackground() {
    fullPaint_ = true;
    // Shown channels get a show request. DrawBlocks then draws their current trace without
    // removing an old one that the fill has already cleared.
    for (int ch = 0; ch < kChannels; ++ch) {
        if (channelShown_[ch]) {
            showRequest_[ch] = true;
        }
        if (loadedPresent_[ch]) {
            loadedPending_[ch] = loadedVisible_[ch];
        }
    }
    // The grid is set, not toggled, because the cleared background holds none. htMarkX_ = -1
    // likewise leaves no HT column to remove.
    gridPending_ = gridOn_;
    htMarkPending_ = true;
    htMarkX_ = -1;
    levelMarkPending_ = levelMarkSaved_;
    // A marker half-way through a move is gone with the background: nothing left to remove.
    levelMarkOld_.fill(-1);
    // The cursors went with the background: each visible one is drawn afresh.
    cursorOld_.fill(-1);
    cursorPending_ = cursorVisible_;
    raster_.Fill(colours_[ColourBackground]);
    // Drawn right after the fill, so everything the paint adds lies over them.
    DrawWatermarks();
}

void TDisplay::DrawWatermarks() {
    const Rgb colour = colours_[ColourGrid];
    if (window_.DemoMode()) {
        for (const Point p : {Point{0, 0}, Point{457, 0}, Point{0, 241}, Point{457, 241}}) {
            surface_.DrawText(raster_, p.x, p.y, "DEMO ", colour);
        }
    }
    if (window_.InternalMode()) {
        surface_.DrawText(raster_, 0, 0, "FOR", colour);
        surface_.DrawText(raster_, 430, 0, "INTERNAL", colour);
        surface_.DrawText(raster_, 0, 241, "USE", colour);
        surface_.DrawText(raster_, 457, 241, "ONLY", colour);
    }
    if (window_.CompensationGeneratorOn()) {
        surface_.DrawText(raster_, 100, 45, window_.CompensationText(), kPureRed);
    }
}

void TDisplay::Paint() {
    // Nothing is drawn while roll mode is active. The pending flags stay set for a later paint.
    if (window_.RollModeActive()) {
        return;
    }
    for (int ch = 0; ch < kChannels; ++ch) {
        if (Live(ch)) {
            DrawTrace(ch);
        }
        if (loadedPending_[ch]) {
            DrawLoadedTrace(ch);
            loadedPending_[ch] = false;
        }
    }
    // Grid, markers and cursors each draw only when their pending flag is set, then clear it. A
    // paint without changes leaves them untouched.
    if (gridPending_) {
        DrawGrid();
        gridPending_ = false;
    }
    for (int i = 0; i < kLevelMarks; ++i) {
        if (levelMarkPending_[i]) {
            DrawLevelMark(i);
            levelMarkPending_[i] = false;
        }
    }
    if (htMarkPending_) {
        DrawHtMark();
        htMarkPending_ = false;
    }
    for (int i = 0; i < kCursors; ++i) {
        if (cursorPending_[i]) {
            DrawCursor(i);
            cursorPending_[i] = false;
        }
    }
    for (int ch = 0; ch < 2; ++ch) {
        if (channelFunction_[ch] == fn::kVoltmeter) {
            PlaceHorizontalAuto(ch);
        }
    }
    fullPaint_ = false;
}

void TDisplay::DrawTrace(int channel) {
    // The copy holds levels again (255 - row) of the input before any function is applied.
    uint8_t* copy = SampleCopy()[channel];
    for (int x = 0; x < ScreenWidth; ++x) {
        copy[x] = 255 - inputTrace_[channel][x];
    }
    ComputeCurrentTrace(channel);
    const int function = channelFunction_[channel];
    // The envelope is drawn only at zoom above 1, in peak modes above 2, and with no function on
    // the channel.
    if (zoom_ == 1 || peakMode_ <= 2 || function != 0) {
        DrawBlocks(channel);
    } else {
        DrawEnvelope(channel);
    }
    // What is on the screen now is what the next paint removes, also when no record comes first.
    previousTrace_[channel] = currentTrace_[channel];
    // Requests are applied only after drawing. The draw routines read them to skip removing a
    // trace not yet shown, or drawing one being hidden.
    if (showRequest_[channel]) {
        channelShown_[channel] = true;
        showRequest_[channel] = false;
    }
    if (hideRequest_[channel]) {
        channelShown_[channel] = false;
        hideRequest_[channel] = false;
    }
}

void TDisplay::ComputeCurrentTrace(int channel) {
    const int function = channelFunction_[channel];
    // Function 0 and FFT pass the input straight through, as does a function whose ApplyFunction
    // returns false. The function sees all four input rows.
    if (function != 0 && function != fn::kFft) {
        const uint8_t* rows[kChannels] = {inputTrace_[0].data(), inputTrace_[1].data(),
                                          inputTrace_[2].data(), inputTrace_[3].data()};
        int parameter = 0;
        // Functions 3 and 4 get the reference cursor. Other functions on A or B get 2 * coarse
        // offset - 256, so offset 128 gives 0 and offset 200 gives 144.
        if (function == 3 || function == 4) {
            parameter = cursorPos_[CursorRef];
        } else if (channel < 2) {
            parameter = 2 * window_.CoarseOffset(channel) - 256;
        }
        if (functions_.ApplyFunction(function, currentTrace_[channel].data(), rows, channel,
                                     parameter)) {
            return;
        }
    }
    currentTrace_[channel] = inputTrace_[channel];
}

// With overrange hidden, row 254 goes to 256 below the screen, and rows 0 and 1 go to -1 above it,
// so a line leaves the screen there. With overrange shown, only leading-run columns move off.
int TDisplay::LineY(uint8_t value, bool inLeadingRun) const {
    if (!overrangeVisible_) {
        if (value == 254) {
            return 256;
        }
        if (value <= 1) {
            return -1;
        }
        return value;
    }
    return inLeadingRun ? -1 : value;
}

void TDisplay::DrawBlocks(int channel) {
    const Row& current = currentTrace_[channel];
    const Row& previous = previousTrace_[channel];
    const bool show = showRequest_[channel];
    const bool hide = hideRequest_[channel];
    const bool lines = lineMode_ && channelFunction_[channel] != fn::kXY;
    const Rgb colour = colours_[ColourTraceA + channel];
    const RasterOp op = copyDraw_[channel] ? RasterOp::Copy : RasterOp::Xor;

    // In HT mode the memory before the first sample reads 0: that run stays off the screen.
    int leadingCurrent = 0;
    int leadingPrevious = 0;
    // Leading runs are counted only for HT line drawing with overrange shown. Otherwise both stay
    // 0 and every block is compared by bytes alone.
    if (lines && overrangeVisible_ && htMode_) {
        while (leadingCurrent < ScreenWidth && current[leadingCurrent] == 0) {
            ++leadingCurrent;
        }
        while (leadingPrevious < ScreenWidth && previous[leadingPrevious] == 0) {
            ++leadingPrevious;
        }
    }

    // Columns that are in one leading run but not in the other have equal bytes and different
    // points: a block holding any of them is redrawn, or its old line would stay on the screen.
    const int runDiffersFrom = std::min(leadingCurrent, leadingPrevious);
    const int runDiffersTo = std::max(leadingCurrent, leadingPrevious);

    // Example: block b = 10 compares and joins columns 10..20. The last block holds whatever
    // columns remain.
    for (int b = 0; b < ScreenWidth; b += kBlockColumns) {
        const int count = std::min(kBlockColumns + 1, ScreenWidth - b);
        // Leading runs of 3 and 25 columns mark columns 3..24 as changed, so the blocks at 0, 10
        // and 20 are redrawn.
        const bool runChanged = b < runDiffersTo && b + count > runDiffersFrom;
        if (!show && !hide && !runChanged && std::memcmp(&previous[b], &current[b], count) == 0) {
            continue;
        }
        if (lines) {
            for (int i = 0; i < count; ++i) {
                const int x = b + i;
                newPoints_[i] = {x, LineY(current[x], x < leadingCurrent)};
                oldPoints_[i] = {x, LineY(previous[x], x < leadingPrevious)};
            }
        }
        // Dots stop after 10 columns, so no column is dotted by two blocks.
        const int dotEnd = std::min(b + kBlockColumns, ScreenWidth);
        auto dots = [&](const Row& row) {
            for (int x = b; x < dotEnd; ++x) {
                const uint8_t v = row[x];
                if (!overrangeVisible_ && (v == 0 || v == 254)) {
                    continue;
                }
                raster_.SetPixel(x, v, colour, op);
            }
        };
        // The old trace is drawn again to XOR it away, unless it was never shown. The new one is
        // drawn unless the channel is being hidden.
        if (!show) {
            if (lines) {
                raster_.Polyline(oldPoints_.data(), count, colour, op);
            } else {
                dots(previous);
            }
        }
        if (!hide) {
            if (lines) {
                raster_.Polyline(newPoints_.data(), count, colour, op);
            } else {
                dots(current);
            }
        }
    }
}

void TDisplay::DrawEnvelopeColumn(int x, int top, int bottom, Rgb colour, RasterOp op) {
    if (top == bottom) {
        raster_.SetPixel(x, top, colour, op);
    } else {
        raster_.Line(x, top, x, bottom, colour, op);
    }
}

// Every column is redrawn without comparison. The stored top and bottom of each column are drawn
// again to remove them, then replaced from the group extremes of the new record.
void TDisplay::DrawEnvelope(int channel) {
    const bool show = showRequest_[channel];
    const bool hide = hideRequest_[channel];
    const Rgb colour = colours_[ColourTraceA + channel];
    const RasterOp op = copyDraw_[channel] ? RasterOp::Copy : RasterOp::Xor;
    Row& tops = envelopeTop_[channel];
    Row& bottoms = envelopeBottom_[channel];
    const uint8_t* maxima = maxBuffer_[channel].data();
    const uint8_t* minima = minBuffer_[channel].data();
    for (int x = 0; x < ScreenWidth; ++x) {
        if (!show) {
            DrawEnvelopeColumn(x, tops[x], bottoms[x], colour, op);
        }
        if (!hide) {
            const int i = MemoryIndex(scrollOffset_ + x * zoom_);
            tops[x] = 255 - maxima[i];
            bottoms[x] = 255 - minima[i];
            DrawEnvelopeColumn(x, tops[x], bottoms[x], colour, op);
        }
    }
}

// Loaded data is already in screen rows and is drawn in copy mode. Each column takes zoom_ bytes
// from scrollOffset_ + x * zoom_.
void TDisplay::DrawLoadedTrace(int channel) {
    if (channel >= 2) {
        return;
    }
    const uint8_t* data = loadedData_[channel].data();
    const Rgb colour = colours_[ColourLoadedA + channel];
    const bool lines = lineMode_ && channelFunction_[channel] != fn::kXY;
    for (int x = 0; x < ScreenWidth; ++x) {
        int largest = 0;
        int smallest = 255;
        int sum = 0;
        for (int k = 0; k < zoom_; ++k) {
            const int v = data[MemoryIndex(scrollOffset_ + x * zoom_ + k)];
            largest = std::max(largest, v);
            smallest = std::min(smallest, v);
            sum += v;
        }
        // The smallest row is the highest level, so peak mode 0 shows maxima and mode 2 minima, as
        // for live traces.
        const int value = peakMode_ == 0 ? smallest : peakMode_ == 2 ? largest : sum / zoom_;
        // Peak mode 5 at zoom above 1 draws each column as a vertical bar over its whole range,
        // with no polyline.
        if (peakMode_ == 5 && zoom_ != 1) {
            raster_.Line(x, largest, x, smallest, colour, RasterOp::Copy);
        } else if (lines) {
            int y = value;
            if (!overrangeVisible_ && value == 255) {
                y = 256;
            } else if (!overrangeVisible_ && value == 0) {
                y = -1;
            }
            newPoints_[x] = {x, y};
        } else if (overrangeVisible_ || (value != 0 && value != 255)) {
            raster_.SetPixel(x, value, colour, RasterOp::Copy);
        }
    }
    if (lines && !(peakMode_ == 5 && zoom_ != 1)) {
        raster_.Polyline(newPoints_.data(), ScreenWidth, colour, RasterOp::Copy);
    }
}

// ---- graticule and markers ----

void TDisplay::DrawGrid() {
    const Rgb colour = colours_[ColourGrid];
    for (int x = 50; x <= 450; x += 50) {
        for (int y = 0; y <= 252; y += 4) {
            raster_.SetPixel(x, y, colour, RasterOp::Xor);
        }
    }
    for (int y = 32; y <= 224; y += 32) {
        for (int x = 0; x <= 496; x += 4) {
            raster_.SetPixel(x, y, colour, RasterOp::Xor);
        }
    }
}

void TDisplay::DrawHtMark() {
    const Rgb colour = colours_[ColourCursorH1];
    auto column = [&](int x) {
        for (int y = 0; y <= 254; y += 2) {
            raster_.SetPixel(x, y, colour, RasterOp::Xor);
        }
    };
    // First the column drawn last is XORed away. The new one is drawn only in HT mode when the
    // sample lies in the view.
    if (htMarkX_ != -1) {
        column(htMarkX_);
        htMarkX_ = -1;
    }
    if (!htMode_ || htMarkSample_ < scrollOffset_ ||
        htMarkSample_ > scrollOffset_ + ScreenWidth * zoom_) {
        return;
    }
    // Example: sample 1200 with offset 1000 and zoom 4 lands in column 50.
    htMarkX_ = (htMarkSample_ - scrollOffset_) / zoom_;
    column(htMarkX_);
}

// Copy-draws every shown level mark over whatever lies beneath. It leaves the pending and
// old-position state alone.
void TDisplay::StampLevelMarks() {
    for (int source = 0; source < kLevelMarks; ++source) {
        if (levelMarkShown_[source]) {
            DrawLevelMarkAt(source, levelMark_[source], RasterOp::Copy);
        }
    }
}

void TDisplay::DrawLevelMarkAt(int source, int y, RasterOp op) {
    // A 5-pixel pen from x = 0 to 4 with round ends: a short bar 5 rows high.
    const Rgb colour = colours_[ColourTraceA + source];
    for (int dy = -2; dy <= 2; ++dy) {
        // The outer rows end one column short, which rounds the bar's ends.
        const int right = (dy == -2 || dy == 2) ? 5 : 6;
        for (int x = 0; x <= right; ++x) {
            raster_.SetPixel(x, y + dy, colour, op);
        }
    }
}

void TDisplay::DrawLevelMark(int source) {
    if (levelMarkOld_[source] != -1) {
        DrawLevelMarkAt(source, levelMarkOld_[source]);
        levelMarkOld_[source] = -1;
    }
    DrawLevelMarkAt(source, levelMark_[source]);
    // The mark's row becomes a converter level: y = 100 gives 155. The level is sent only while
    // acquisition runs and only when it changed.
    const int level = 255 - levelMark_[source];
    if (window_.AcquisitionRunning() && level != sentTriggerLevel_[source]) {
        events_.SetTriggerLevel(source, level);
        sentTriggerLevel_[source] = level;
    }
}

void TDisplay::DrawMemoryWindowLines(int start, int zoom) {
    const Rgb colour = colours_[ColourGrid];
    // The memory overview shows one pixel per 64 samples. Example: start 6400 puts the left line
    // at x = 100.
    const int x1 = start / 64;
    const int x2 = x1 + (ScreenWidth * zoom) / 64;
    raster_.Line(x1, 0, x1, 255, colour, RasterOp::Xor);
    raster_.Line(x2, 0, x2, 255, colour, RasterOp::Xor);
}

void TDisplay::MarkMemoryWindow(int start, int zoom) {
    // Start is capped at 32000 - ScreenWidth * zoom, so the window's right line stays at or before
    // sample 32000.
    start = std::min(start, 32000 - ScreenWidth * zoom);
    // A marker at sample 0 is a drawn marker too: only a zoom of 0 means none.
    if (g_memoryWindowMark.Zoom != 0) {
        DrawMemoryWindowLines(g_memoryWindowMark.Start, g_memoryWindowMark.Zoom);
    }
    g_memoryWindowMark = {start, zoom};
    if (zoom != 0) {
        DrawMemoryWindowLines(start, zoom);
    }
    surface_.RequestRepaint();
}

} // namespace k740
