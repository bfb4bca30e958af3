// The shape prediction sensitivity dialog: its template with the level list and the button that
// selects the middle level.
#pragma once

class QWidget;

namespace k740 {

class ShapePrediction;

// Runs the dialog modally over parent; OK sends the chosen level.
void RunShpDialog(QWidget* parent, ShapePrediction& shp);

} // namespace k740
