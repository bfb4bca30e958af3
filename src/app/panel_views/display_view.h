// The trace display's widget: it owns the display, is the surface the display is shown on and
// only copies the display's picture to the screen.
#pragma once
#include <QImage>
#include <QWidget>
#include <utility>

#include "app/widgets/frame_pacer.h"
#include "display/tdisplay.h"
#include "panels/settings_broadcast.h"

namespace k740 {

class TDisplayView : public QWidget, public DisplaySurface, public SettingsReceiver {
public:
    // Reads the cursor and trigger-marker positions from the current settings file. The other
    // roles around the display are played by the main window (or a test's stand-in).
    TDisplayView(QWidget* parent, const DisplayColours& colours, const FunctionEngine& functions,
                 const WindowState& window, DisplayEvents& events);
    // Writes the positions to the current settings file.
    ~TDisplayView() override;

    TDisplay& Display() { return display_; }
    // The settings messages: cursor and trigger-marker positions from and to the current
    // settings file.
    void LoadSettings() override;
    void SaveSettings() override;

    // The pointer over the display by system pointer id (ids/bitmap_ids.h): the arrow is the
    // resource library's display pointer, the hourglass the busy pointer.
    void SetChildCursor(int pointerId);

    void RequestRepaint() override;
    // True when the display asked for a repaint since the last call.
    bool TakeChange() { return std::exchange(changed_, false); }
    void DrawText(Raster& raster, int x, int y, const std::string& text, Rgb colour) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    DisplayPositions StoredPositions() const;
    void PaintWhatTheMouseChanged();
    // An image over the display's own pixels, made for one use: an image kept longer could be
    // shared by the screen and then copied when painted on, losing the link to the pixels.
    QImage PictureImage();

    TDisplay display_;
    bool changed_ = false;
    // Records that come faster than frames are still drawn into the picture one by one; the next
    // frame shows it as the last of them left it.
    FramePacer frames_{this, qOverload<>(&QWidget::update)};
};

} // namespace k740
