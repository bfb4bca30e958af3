// Ids of the resource library's bitmaps, icon and pointers, and of the system pointers the
// display is given. The code, the program that draws the library's pictures and the checks of
// the library name a picture only through these constants.
#pragma once

namespace k740 {

// The library's bitmaps: kBitmapFirst..kBitmapLast, each 24 x 18 pixels except the help bubble's
// ground. Where a switch shows one face when on and another when off, the pair is named so.
constexpr int kBitmapFirst = 30001;
constexpr int kBitmapLast = 30056;

constexpr int kBitmapHorizontalCursors = 30001;
constexpr int kBitmapVerticalCursors = 30002;
constexpr int kBitmapGrid = 30030;
constexpr int kBitmapAutoVerticalOn = 30003;
constexpr int kBitmapAutoVerticalOff = 30004;
constexpr int kBitmapRisingSlope = 30005;
constexpr int kBitmapFallingSlope = 30006;
constexpr int kBitmapAcCoupling = 30007;
constexpr int kBitmapDcCoupling = 30008;
constexpr int kBitmapLevelToMiddle = 30009;
constexpr int kBitmapProbe1To1 = 30011;
constexpr int kBitmapProbe1To10 = 30010;
constexpr int kBitmapProbe1To100 = 30050;
constexpr int kBitmapRangePlus = 30012;
constexpr int kBitmapRangeMinus = 30013;
constexpr int kBitmapHelpBubbleGround = 30017;
constexpr int kBitmapStartRunning = 30018;
constexpr int kBitmapStartStopped = 30039;
constexpr int kBitmapShieldingOn = 30019;
constexpr int kBitmapShieldingOff = 30020;
constexpr int kBitmapBrowse = 30022;
constexpr int kBitmapPeakMaximumOn = 30031;
constexpr int kBitmapPeakMaximumOff = 30032;
constexpr int kBitmapPeakMeanOn = 30033;
constexpr int kBitmapPeakMeanOff = 30034;
constexpr int kBitmapPeakMinimumOn = 30035;
constexpr int kBitmapPeakMinimumOff = 30036;
constexpr int kBitmapUpArrow = 30048;
constexpr int kBitmapDownArrow = 30049;
constexpr int kBitmapGroundOn = 30056;
constexpr int kBitmapGroundOff = 30055;

// The frame's icon.
constexpr int kIconFrame = 3000;

// Pointers: the library's pointer over the display, and the system's arrow and hourglass by the
// ids the display's pointer is chosen with.
constexpr int kPointerDisplay = 30000;
constexpr int kPointerArrow = 32512;
constexpr int kPointerHourglass = 32514;

} // namespace k740
