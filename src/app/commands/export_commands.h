// Commands 121, 124 and 125: the samples to the clipboard, the display picture to a file.
#pragma once

class QWidget;

namespace k740 {

class TDisplayView;

// Asks for a file and saves the display as BMP, or PNG when the name ends in ".png"; with
// whiteBackground pure black becomes white. A failed write is reported in a message box.
void SaveWindowBitmap(QWidget* frame, TDisplayView& view, bool whiteBackground);

// Copies the first record-length samples of both trace buffers as text lines to the clipboard,
// with the wait dialog shown for a moment.
void CopySamplesText(QWidget* frame, TDisplayView& view);

} // namespace k740
