// The trace display: its picture, the live and loaded traces, graticule, markers and watermarks,
// drawn incrementally with XOR so that drawing an element twice removes it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "display/display_links.h"
#include "display/raster.h"

namespace k740 {

constexpr int ScreenWidth = 500;
constexpr int ScreenHeight = 256;
constexpr int kChannels = 4;   // A, B live; C, D computed
constexpr int kCursors = 5;    // H1, H2, V1, V2, Ref
constexpr int kLevelMarks = 4; // trigger sources 0..3
constexpr int kMemorySamples = 32256;
constexpr int kBufferBytes = 32768;

enum Cursor { CursorH1 = 0, CursorH2 = 1, CursorV1 = 2, CursorV2 = 3, CursorRef = 4 };

// Entries of the display colour table, in table order.
enum ColourEntry {
    ColourTraceA = 0,
    ColourCursorH1 = 4,
    ColourCursorH2 = 5,
    ColourCursorV1 = 6,
    ColourCursorV2 = 7,
    ColourCursorRef = 8,
    ColourGrid = 9,
    ColourBackground = 10,
    ColourLoadedA = 11,
    kColourEntries = 15
};
using DisplayColours = std::array<Rgb, kColourEntries>;

// Function numbers the display itself treats specially.
namespace fn {
constexpr int kAverage = 5;
constexpr int kXY = 6;
constexpr int kFft = 7;
constexpr int kMultiWave = 8;
constexpr int kVoltmeter = 10;
} // namespace fn

// Cursor and trigger-marker positions kept in the settings file.
struct DisplayPositions {
    std::array<int, kCursors> Cursor{20, 235, 20, 380, 127};
    std::array<int, kLevelMarks> LevelMark{127, 127, 127, 127};
};

struct TraceStats {
    int Minimum;
    int Maximum;
    int Mean;
    bool Shown;
};

// Five process-wide 32768-byte buffers; a trace paint of channel n leaves its 500 samples in the
// first 500 bytes of buffer n. The FFT display reads them.
uint8_t* const* SampleCopy();

// The record length code last computed by BlocksToRead, read by the acquisition.
int CurrentBlocksToRead();

// The memory window marker now drawn, (0, 0) when none.
struct MemoryWindowMark {
    int Start = 0;
    int Zoom = 0;
};

class TDisplay {
public:
    TDisplay(const DisplayLinks& links, const DisplayColours& colours,
             const DisplayPositions& positions);

    const Raster& Picture() const { return raster_; }
    Raster& Picture() { return raster_; }

    // Takes a record: both data buffers hold kBufferBytes bytes and stay valid until the next
    // call. `status` is the Data status after the cycle consumed it (0 = a new record).
    void SetData(uint8_t* dataA, uint8_t* dataB, int descriptor1, int descriptor2, int status,
                 bool status5);
    // The acquisition has delivered a record. Until then the traces are the empty buffers of the
    // start, and GetTraceStats reports them as not shown.
    void NoteRecordAcquired() { recordAcquired_ = true; }
    bool SetFunction(int function, int channel);
    TraceStats GetTraceStats(int channel) const;
    void SetLineMode(bool on);
    void SetOverrangeVisible(bool on);
    void SetPeakMode(int mode);
    void SetZoom(int zoom);
    void SetScroll(int offset, bool erase);
    int BlocksToRead();
    void SetReadFullMemory(bool on);
    // `data` = nullptr redraws the held trace.
    void LoadTrace(int channel, const uint8_t* data);
    void DropLoadedTrace(int channel);
    void SetLoadedVisible(int channel, bool visible);
    void UseCopyDraw(int channel);
    void SetXorDraw(int channel);
    void MarkMemoryWindow(int start, int zoom);

    // Channel switches: show or hide a trace at the next paint.
    void ShowChannel(int channel, bool on);
    void SetGrid(bool on);
    void SetHtMode(bool on);
    void SetHtMarkSample(int sample);
    // Trigger panel: the marker of a source is enabled or disabled (toggled at the next paint).
    void ShowLevelMark(int source, bool on);
    // Moves the marker of a source to display row y.
    void MoveLevelMark(int source, int y);
    // The roll chart scrolls under the markers: they are stamped again in their plain colours
    // over its oldest columns (an inverted stamp would undo the one scrolled beside it).
    void StampLevelMarks();

    // Cursors and the mouse. Coordinates are display pixels; a drag outside the picture moves
    // to its edge.
    void MousePress(int x, int y);
    void MouseMove(int x, int y, bool leftButton);
    void MouseRelease();
    // Puts H1 and H2 on the highest and lowest point of a channel's trace (-1: A when shown,
    // else B when shown), V1 and V2 one period apart.
    void PlaceHorizontalAuto(int channel);
    void PlaceVerticalAuto(int channel);
    // Moves H1 and H2 towards each other by a tenth of their distance each.
    void ShrinkHorizontalPair();
    // The cursor switches.
    void EnableHorizontalCursors(bool on);
    void EnableVerticalCursors(bool on);
    void EnableReferenceCursor(bool on);
    void SetLinkCursors(bool on) { linkCursors_ = on; }
    void SetTrackCursors(bool on) { trackCursors_ = on; }

    // Settings messages: positions of the cursors and trigger-level markers.
    void LoadPositions(const DisplayPositions& positions);
    DisplayPositions SavedPositions() const;

    // Marks the control for repainting; with erase the background is cleared first.
    void Invalidate(bool erase);
    // Runs a pending erase and paint; the host calls it before showing the picture.
    void Refresh();
    bool PaintPending() const { return paintPending_; }

    void EraseBackground();
    void Paint();

    // Read-only state for the acquisition cycle, the panels and the file writer.
    int Zoom() const { return zoom_; }
    int ScrollOffset() const { return scrollOffset_; }
    int PeakMode() const { return peakMode_; }
    bool LineMode() const { return lineMode_; }
    bool ChannelShown(int channel) const { return channelShown_[channel]; }
    int ChannelFunction(int channel) const { return channelFunction_[channel]; }
    bool CopyDraw(int channel) const { return copyDraw_[channel]; }
    int CursorPos(int cursor) const { return cursorPos_[cursor]; }
    bool CursorEnabled(int cursor) const { return cursorEnabled_[cursor]; }
    bool CursorDragging(int cursor) const { return cursorDragging_[cursor]; }
    bool LevelMarkDragging(int source) const { return levelMarkDragging_[source]; }
    bool LinkCursors() const { return linkCursors_; }
    bool TrackCursors() const { return trackCursors_; }
    int LevelMark(int source) const { return levelMark_[source]; }
    bool LevelMarkShown(int source) const { return levelMarkShown_[source]; }
    const uint8_t* CurrentTrace(int channel) const { return currentTrace_[channel].data(); }
    const uint8_t* InputTrace(int channel) const { return inputTrace_[channel].data(); }
    // The loaded trace of A or B in display values while one is present, else nullptr.
    const uint8_t* LoadedData(int channel) const {
        return channel < 2 && loadedPresent_[channel] ? loadedData_[channel].data() : nullptr;
    }
    bool GridOn() const { return gridOn_; }
    bool CursorVisible(int cursor) const { return cursorVisible_[cursor]; }
    bool LoadedShown(int channel) const {
        return loadedPresent_[channel] && loadedVisible_[channel];
    }
    const uint8_t* LastDataA() const { return lastDataA_; }
    const uint8_t* LastDataB() const { return lastDataB_; }
    int HtMarkX() const { return htMarkX_; }
    int HtMarkSample() const { return htMarkSample_; }
    bool HtMode() const { return htMode_; }
    bool LoadedPresent(int channel) const { return loadedPresent_[channel]; }
    bool ReadFullMemory() const { return readFullMemory_; }
    static MemoryWindowMark CurrentMemoryWindowMark();

private:
    using Row = std::array<uint8_t, ScreenWidth>;

    bool AnyFunction() const;
    bool Live(int channel) const { return channelShown_[channel] || showRequest_[channel]; }
    void BuildGroupExtremes(int channel, const uint8_t* data);
    void FillInputTrace(int channel, const uint8_t* data);
    void DrawTrace(int channel);
    void ComputeCurrentTrace(int channel);
    void DrawBlocks(int channel);
    void DrawEnvelope(int channel);
    void DrawEnvelopeColumn(int x, int top, int bottom, Rgb colour, RasterOp op);
    void DrawLoadedTrace(int channel);
    void DrawGrid();
    void DrawHtMark();
    void DrawLevelMark(int source);
    void DrawLevelMarkAt(int source, int y, RasterOp op = RasterOp::Xor);
    void DrawMemoryWindowLines(int start, int zoom);
    void DrawWatermarks();
    void DrawCursor(int cursor);
    void DrawCursorLine(int cursor, int position);
    void ReportCursor(int cursor);
    bool VoltmeterOnAOrB() const;
    int AutoChannel(int channel) const;
    // Moves a cursor to a position and schedules its drawing.
    void MoveCursor(int cursor, int position);
    // Moves the first cursor of a pair off the row or column of the second.
    void KeepApart(int moved, int other, int last);
    void DragHorizontal(int y);
    void DragVertical(int x);
    int LineY(uint8_t value, bool inLeadingRun) const;

    DisplaySurface& surface_;
    const FunctionEngine& functions_;
    const WindowState& window_;
    DisplayEvents& events_;
    const DisplayColours& colours_;
    Raster raster_;

    std::array<int, kChannels> channelFunction_{};
    std::array<Row, kChannels> inputTrace_{};
    std::array<Row, kChannels> previousTrace_{};
    std::array<Row, kChannels> currentTrace_{};
    std::array<std::vector<uint8_t>, 2> loadedData_;
    std::array<bool, kChannels> loadedVisible_{};
    std::array<int, kCursors> cursorPos_{};
    std::array<int, kCursors> cursorOld_{};
    std::array<int, kLevelMarks> levelMark_{};
    std::array<int, kLevelMarks> levelMarkOld_{};
    std::array<int, kLevelMarks> sentTriggerLevel_{};
    std::array<bool, kChannels> showRequest_{};
    std::array<bool, kChannels> hideRequest_{};
    std::array<bool, kChannels> channelShown_{};
    bool recordAcquired_ = false;
    std::array<bool, kChannels> loadedPending_{};
    std::array<bool, kChannels> loadedPresent_{};
    bool gridPending_ = false;
    bool gridOn_ = false;
    bool htMarkPending_ = false;
    std::array<bool, kCursors> cursorPending_{};
    std::array<bool, kCursors> cursorVisible_{};
    std::array<bool, kCursors> cursorEnabled_{};
    std::array<bool, kCursors> cursorDragging_{};
    bool linkCursors_ = false;
    bool trackCursors_ = false;
    std::array<bool, kLevelMarks> levelMarkDragging_{};
    bool lineMode_ = false;
    bool overrangeVisible_ = false;
    std::array<bool, kLevelMarks> levelMarkShown_{};
    std::array<bool, kLevelMarks> levelMarkPending_{};
    std::array<bool, kLevelMarks> levelMarkSaved_{};
    int zoom_ = 1;
    std::array<Point, ScreenWidth + 1> newPoints_{};
    std::array<Point, ScreenWidth + 1> oldPoints_{};
    int peakMode_ = 1;
    bool htMode_ = false;
    std::array<bool, kChannels> copyDraw_{};
    std::array<std::vector<uint8_t>, kChannels> maxBuffer_;
    std::array<std::vector<uint8_t>, kChannels> minBuffer_;
    int scrollOffset_ = 0;
    int htMarkSample_ = 0;
    int htMarkX_ = -1;
    bool readFullMemory_ = false;
    std::array<Row, kChannels> envelopeTop_{};
    std::array<Row, kChannels> envelopeBottom_{};
    uint8_t* lastDataA_ = nullptr;
    uint8_t* lastDataB_ = nullptr;
    bool fullRedrawPending_ = true;
    bool fullPaint_ = false;

    bool paintPending_ = false;
    bool erasePending_ = false;
};

} // namespace k740
