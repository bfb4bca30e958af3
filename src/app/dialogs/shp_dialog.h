// The shape prediction sensitivity dialog: template 3029 with the level list 101 and the
// button 102 that selects the middle level.
#pragma once

class QWidget;

namespace k740 {

class ShapePrediction;

// Runs the dialog modally over parent; OK sends the chosen level.
void RunShpDialog(QWidget* parent, ShapePrediction& shp);

} // namespace k740
