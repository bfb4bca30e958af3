// The template's scale factors and the scaled rectangles.
#include "app/startup/layout_scale.h"

#include "display/tdisplay.h"

namespace k740 {

LayoutScale MeasureDisplayPlace(int width, int height) {
    // A zero or negative size would divide by zero or flip the layout, so the default factors of
    // 1.0 are returned.
    if (width <= 0 || height <= 0) {
        return {};
    }
    return {static_cast<double>(ScreenWidth) / width, static_cast<double>(ScreenHeight) / height};
}

LayoutRect ScaleRect(const LayoutRect& r, LayoutScale s) {
    // static_cast truncates toward zero: left 101 with sx 0.5 becomes 50.
    return {static_cast<int>(r.left * s.sx), static_cast<int>(r.top * s.sy),
            static_cast<int>(r.right * s.sx), static_cast<int>(r.bottom * s.sy)};
}

} // namespace k740
