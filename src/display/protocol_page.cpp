// Layout of the measuring protocol: header, date, settings lines, graticule, traces, cursors.
#include "display/protocol_page.h"

#include "texts/texts.h"

#include <cstdio>

namespace k740 {

namespace {

constexpr Rgb kBlack = 0x000000;
// These are indexed by the normalised tm_wday in ProtocolDateLine.
constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
// Indexed by Cursor values, so the entries follow the order of that enumeration.
constexpr int kCursorColour[kCursors] = {ColourCursorH1, ColourCursorH2, ColourCursorV1,
                                         ColourCursorV2, ColourCursorRef};

// The page's scale from display pixels to device units, computed in single precision and
// truncated like the rest of the graticule.
struct Scale {
    int left, top, width, height;
    int X(int x) const {
        // 0.002 is 1/500, so display pixel 500 lands at left + width. The product is truncated,
        // matching the grid lines.
        return left + static_cast<int>(static_cast<float>(x) * 0.002f * static_cast<float>(width));
    }
    // Level 0 maps to the top of the box. Integer division puts level 255 just above top + height.
    int Y(int v) const { return top + v * height / 256; }
};

} // namespace

CursorSwitchStates DisplayedSwitches(const TDisplay& display) {
    CursorSwitchStates switches;
    switches.vertical = display.CursorVisible(CursorV1);
    switches.horizontal = display.CursorVisible(CursorH1);
    switches.reference = display.CursorVisible(CursorRef);
    switches.grid = display.GridOn();
    return switches;
}

PrintOptions InitialPrintOptions(const TDisplay& display, const CursorSwitchStates& switches,
                                 bool colour) {
    PrintOptions options;
    for (int channel = 0; channel < kChannels; ++channel) {
        options.trace[channel] = display.ChannelShown(channel);
        options.loaded[channel] = display.LoadedShown(channel);
    }
    options.verticalCursors = switches.vertical;
    options.horizontalCursors = switches.horizontal;
    options.referenceCursor = switches.reference;
    options.grid = switches.grid;
    options.colour = colour;
    return options;
}

std::string ProtocolDateLine(const std::tm& when) {
    char line[96];
    // The double modulo keeps both indexes in range even for negative fields. For example, tm_wday
    // -1 gives (-1 + 7) % 7 = 6, which is Saturday. tm_year counts from 1900.
    std::snprintf(line, sizeof line, "%s, %d. %s %d,  %d:%02d:%02d",
                  kWeekdays[(when.tm_wday % 7 + 7) % 7], when.tm_mday,
                  kMonths[(when.tm_mon % 12 + 12) % 12], when.tm_year + 1900, when.tm_hour,
                  when.tm_min, when.tm_sec);
    return line;
}

ProtocolPage BuildProtocolPage(const PageGeometry& page, const PrintOptions& options,
                               const TDisplay& display, const ReadoutModel& readout,
                               const DisplayColours& colours, const std::tm& when) {
    ProtocolPage out;
    const int W = page.width;
    const int H = page.height;
    const int h = page.textHeight;
    auto centred = [&](const std::string& text, int y) {
        // textWidth is called for every centred text, so an empty std::function would throw
        // bad_function_call.
        out.texts.push_back({W / 2 - page.textWidth(text) / 2, y, text, kBlack});
    };
    centred(TextById(kTextProtocolTitle), h);
    centred(TextById(kTextProtocolSubtitle), 4 * h);
    out.texts.push_back({W / 10, 8 * h, ProtocolDateLine(when), kBlack});

    // B is three quarters of the height. The time line sits one text height below it, and channel
    // k two heights further each: channel 1 lands at B + 5h.
    const int B = 3 * (H / 4);
    out.texts.push_back(
        {W / 10, B + h,
         std::string(TextById(kTextProtocolTime)) + readout.TimeLine(options.verticalCursors),
         kBlack});
    for (int k = 0; k < kChannels; ++k) {
        if (!display.ChannelShown(k) || !options.trace[k]) {
            continue;
        }
        const int y = B + (3 + 2 * k) * h;
        const int function = display.ChannelFunction(k);
        std::string line = TextById(kTextProtocolChannelA + k);
        // Function 0 shows the channel's own readings. Any other function replaces them with the
        // function's name text.
        if (function == 0) {
            line += readout.ChannelLine(k, options.horizontalCursors, options.referenceCursor);
        } else {
            line += std::string("  ") + FunctionTextById(kFunctionNameTexts + function);
        }
        out.texts.push_back({W / 10, y, line, kBlack});
        if (options.colour) {
            // The colour marker sits at W/12, left of the line's text at W/10.
            out.texts.push_back({W / 12, y, "#", colours[ColourTraceA + k]});
        }
    }

    // The graticule box leaves W/14 at each side and H/4 above and below, so the settings lines
    // start below it.
    const int L = W / 14;
    const int T = H / 4;
    const int right = W - L;
    const int bottom = H - T;
    const float spanX = static_cast<float>(W - 2 * L);
    const float spanY = static_cast<float>(H - 2 * T);
    auto line = [&](int x0, int y0, int x1, int y1, int width, Rgb colour, bool dashed) {
        out.lines.push_back({x0, y0, x1, y1, width, colour, dashed});
    };
    line(L, T, right, T, 1, kBlack, true);
    line(right, T, right, bottom, 1, kBlack, true);
    line(right, bottom, L, bottom, 1, kBlack, true);
    line(L, bottom, L, T, 1, kBlack, true);
    // The grid divides the box into 8 rows and 10 columns: 7 inner horizontal lines and 9 vertical
    // ones.
    if (options.grid) {
        for (int i = 1; i <= 7; ++i) {
            const int y = T + static_cast<int>(static_cast<float>(i) * spanY * 0.125f);
            line(L, y, right, y, 1, kBlack, true);
        }
        for (int i = 1; i <= 9; ++i) {
            const int x = L + static_cast<int>(static_cast<float>(i) * 0.1f * spanX);
            line(x, T, x, bottom, 1, kBlack, true);
        }
    }
    const int tickX = L / 20;
    const int tickY = T / 50;
    // There are ten ticks per division: 79 at 1/80 of the height and 99 at 1/100 of the width.
    // They are drawn inward from both opposite edges.
    for (int i = 1; i <= 79; ++i) {
        const int y = T + static_cast<int>(0.0125f * static_cast<float>(i) * spanY);
        line(L, y, L + tickX, y, 1, kBlack, false);
        line(right, y, right - tickX, y, 1, kBlack, false);
    }
    for (int i = 1; i <= 99; ++i) {
        const int x = L + static_cast<int>(0.01f * static_cast<float>(i) * spanX);
        line(x, T, x, T + tickY, 1, kBlack, false);
        line(x, bottom, x, bottom - tickY, 1, kBlack, false);
    }

    const Scale scale{L, T, W - 2 * L, H - 2 * T};
    // In dot mode each x gets a 2-wide stub from Y + 1 to Y. In line mode each point joins the
    // previous one, and x = 0 only seeds px and py.
    auto trace = [&](auto valueAt, Rgb colour) {
        int px = scale.X(0);
        int py = scale.Y(valueAt(0));
        for (int x = 0; x < ScreenWidth; ++x) {
            const int X = scale.X(x);
            const int Y = scale.Y(valueAt(x));
            if (!display.LineMode()) {
                line(X, Y + 1, X, Y, 2, colour, false);
            } else if (x > 0) {
                line(px, py, X, Y, 2, colour, false);
            }
            px = X;
            py = Y;
        }
    };
    // Monochrome pages draw every trace and cursor in black.
    auto penColour = [&](int entry) { return options.colour ? colours[entry] : kBlack; };
    for (int k = 0; k < kChannels; ++k) {
        if (display.ChannelShown(k) && options.trace[k]) {
            const uint8_t* values = display.CurrentTrace(k);
            // The lambda reads values[x] for each x below ScreenWidth, so the current trace must
            // hold that many bytes.
            trace([values](int x) { return static_cast<int>(values[x]); },
                  penColour(ColourTraceA + k));
        }
    }
    for (int k = 0; k < kChannels; ++k) {
        const uint8_t* loaded = display.LoadedData(k);
        // Unlike live traces, a loaded trace needs only its option and its data, not the channel
        // switch.
        if (options.loaded[k] && loaded != nullptr) {
            const int offset = display.ScrollOffset();
            const int zoom = display.Zoom();
            trace(
                [loaded, offset, zoom](int x) {
                    // Each pixel takes every zoom-th sample from the scroll offset. Indexes past
                    // the buffer draw level 0.
                    const int index = offset + x * zoom;
                    return index < kBufferBytes ? static_cast<int>(loaded[index]) : 0;
                },
                penColour(ColourLoadedA + k));
        }
    }

    // Cursors are appended after the traces, so they are painted over them.
    if (options.verticalCursors) {
        for (int c : {CursorV1, CursorV2}) {
            const int x = scale.X(display.CursorPos(c));
            line(x, T, x, bottom, 2, penColour(kCursorColour[c]), false);
        }
    }
    if (options.horizontalCursors) {
        for (int c : {CursorH1, CursorH2}) {
            const int y = scale.Y(display.CursorPos(c));
            line(L, y, right, y, 2, penColour(kCursorColour[c]), false);
        }
    }
    if (options.referenceCursor) {
        const int y = scale.Y(display.CursorPos(CursorRef));
        line(L, y, right, y, 2, penColour(kCursorColour[CursorRef]), false);
    }
    return out;
}

} // namespace k740
