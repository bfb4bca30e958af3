// Layout scaling of the main template: the item that marks the display's place is measured, and
// every other item is scaled by the factors that make that place exactly the display's
// 500 x 256 pixels, whatever the template's font made of it.
#pragma once

namespace k740 {

struct LayoutScale {
    double sx = 1.0;
    double sy = 1.0;
};

struct LayoutRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const LayoutRect&) const = default;
};

// The factors for a display place of width x height pixels; 1.0 for an empty place.
LayoutScale MeasureDisplayPlace(int width, int height);
// Left and right times sx, top and bottom times sy, each truncated.
LayoutRect ScaleRect(const LayoutRect& r, LayoutScale scale);

} // namespace k740
