// TColorDialog: a swatch and a chooser button for every entry of the colour table; a change takes
// effect at once and there is no undo.
#pragma once
#include <QColor>
#include <functional>

#include "settings/colour_table.h"

class QWidget;

namespace k740 {

// The platform's colour chooser: the initial colour in, the chosen colour out (the initial one
// after a cancel).
using ColourChooser = std::function<QColor(const QColor& initial, QWidget* parent)>;
QColor ChooseWithPlatformDialog(const QColor& initial, QWidget* parent);

// The entries a colour button sets: two for the cursor pairs, one otherwise.
struct ColourButton {
    int button;
    int swatch; // 0: none
    ColourSlot entries[2];
    int entryCount;
};
inline constexpr ColourButton kColourButtons[] = {
    {101, 109, {ColourSlot::TraceA}, 1},
    {102, 110, {ColourSlot::TraceB}, 1},
    {103, 111, {ColourSlot::TraceC}, 1},
    {104, 112, {ColourSlot::TraceD}, 1},
    {105, 113, {ColourSlot::CursorH1, ColourSlot::CursorV1}, 2},
    {106, 114, {ColourSlot::CursorH2, ColourSlot::CursorV2}, 2},
    {107, 115, {ColourSlot::CursorRef}, 1},
    {108, 116, {ColourSlot::Grid}, 1},
    {122, 117, {ColourSlot::LoadedA}, 1},
    {123, 118, {ColourSlot::LoadedB}, 1},
    {124, 119, {ColourSlot::LoadedC}, 1},
    {125, 121, {ColourSlot::LoadedD}, 1},
};

// Runs the colour dialog on the table; the caller repaints the display afterwards.
void RunColourDialog(QWidget* parent, ColourValues& table,
                     const ColourChooser& choose = ChooseWithPlatformDialog);

} // namespace k740
