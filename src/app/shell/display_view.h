// The trace display's widget: it owns the display, answers what the display asks of the program
// and only copies the display's picture to the screen.
#pragma once
#include <QImage>
#include <QWidget>
#include <functional>
#include <utility>

#include "display/tdisplay.h"
#include "panels/settings_broadcast.h"

namespace k740 {

class TDisplayView : public QWidget, public DisplayHost, public SettingsReceiver {
public:
    // Reads the cursor and trigger-marker positions from the current settings file.
    TDisplayView(QWidget* parent, const DisplayColours& colours);
    // Writes the positions to the current settings file.
    ~TDisplayView() override;

    TDisplay& Display() { return display_; }
    // The settings messages: cursor and trigger-marker positions from and to the current
    // settings file.
    void LoadSettings() override;
    void SaveSettings() override;

    // Set by the main window: its acquisition-enabled flag, and a run of its acquisition step.
    std::function<bool()> acquisitionRunning;
    std::function<void()> runAcquisitionStep;
    // Set by the main window: the coarse offset of channel A or B.
    std::function<int(int channel)> coarseOffset;
    // Set by the main window: the function library, the read-out panel's cursor values and the
    // voltmeter's reading.
    std::function<bool(int, uint8_t*, const uint8_t* const*, int, int)> applyFunction;
    std::function<void(int slot, int value)> storeCursor;
    std::function<void(int channel, int high, int low, bool clipped)> voltmeterReading;

    // The pointer over the display by system pointer id (ids/bitmap_ids.h): the arrow is the
    // resource library's display pointer, the hourglass the busy pointer.
    void SetChildCursor(int pointerId);

    void RequestRepaint() override;
    // True when the display asked for a repaint since the last call.
    bool TakeChange() { return std::exchange(changed_, false); }
    void DrawText(Raster& raster, int x, int y, const std::string& text, Rgb colour) override;
    bool DemoMode() const override;
    bool InternalMode() const override;
    bool CompensationGeneratorOn() const override;
    std::string CompensationText() const override;
    bool HoldActive() const override;
    bool RollModeActive() const override;
    bool AcquisitionRunning() const override;
    void SetTriggerLevel(int source, int level) override;
    int CoarseOffset(int channel) const override;
    void RunAcquisitionStep() override;
    bool ApplyFunction(int function, uint8_t* destination, const uint8_t* const* inputRows,
                       int channel, int parameter) override;
    void StoreCursor(int slot, int value) override;
    void VoltmeterReading(int channel, int high, int low, bool clipped) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    DisplayPositions StoredPositions() const;
    // An image over the display's own pixels, made for one use: an image kept longer could be
    // shared by the screen and then copied when painted on, losing the link to the pixels.
    QImage PictureImage();

    TDisplay display_;
    bool changed_ = false;
};

} // namespace k740
