// The measuring protocol's one page, laid out as text and line elements in device units so that
// any painter (printer, PDF, preview) only has to draw them.
#pragma once
#include <array>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "display/raster.h"
#include "display/readout.h"
#include "display/tdisplay.h"

namespace k740 {

constexpr int kTextProtocolTitle = 1011;
constexpr int kTextProtocolSubtitle = 1012;
constexpr int kTextProtocolTime = 1013;
constexpr int kTextProtocolChannelA = 1014; // + channel for B, C and D
constexpr int kFunctionNameTexts = 5900;    // + function number

// What the protocol dialog chose to put on the page.
struct PrintOptions {
    std::array<bool, kChannels> trace{};
    std::array<bool, kChannels> loaded{};
    bool verticalCursors = false;
    bool horizontalCursors = false;
    bool referenceCursor = false;
    bool grid = false;
    bool colour = false;
};

// The cursor and grid switches of the panels.
struct CursorSwitchStates {
    bool vertical = false;
    bool horizontal = false;
    bool reference = false;
    bool grid = false;
};

// The switches as the display shows them: a cursor pair when its first cursor is shown, the
// grid when it is drawn.
CursorSwitchStates DisplayedSwitches(const TDisplay& display);

// The dialog's boxes when it opens: traces of the switched-on channels, loaded traces that are
// present and visible, the cursors and grid whose switches are on.
PrintOptions InitialPrintOptions(const TDisplay& display, const CursorSwitchStates& switches,
                                 bool colour);

struct PageText {
    int x = 0;
    int y = 0; // top of the text
    std::string text;
    Rgb colour = 0;
};

struct PageLine {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width = 1;
    Rgb colour = 0;
    bool dashed = false;
};

struct ProtocolPage {
    std::vector<PageText> texts;
    std::vector<PageLine> lines; // in drawing order
};

// "Wednesday, 16. December 2026,  9:05:07": hour without, minutes and seconds with a leading 0.
std::string ProtocolDateLine(const std::tm& when);

struct PageGeometry {
    int width = 0;      // W in device units
    int height = 0;     // H
    int textHeight = 0; // h of the 12-point font
    std::function<int(const std::string&)> textWidth;
};

// Lays out the page from the display, the read-out model and the options at the given time.
ProtocolPage BuildProtocolPage(const PageGeometry& page, const PrintOptions& options,
                               const TDisplay& display, const ReadoutModel& readout,
                               const DisplayColours& colours, const std::tm& when);

} // namespace k740
