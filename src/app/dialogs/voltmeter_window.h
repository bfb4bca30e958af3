// The voltmeter window: a modeless dialog from its template holding the large read-out TLCD with
// the peak-to-peak voltage of one channel, in the channel's colour or red when clipped.
#pragma once
#include <QDialog>
#include <functional>

#include "analysis/voltmeter.h"

namespace k740 {

class TLCD : public QWidget {
public:
    TLCD(QWidget* parent, const VoltmeterReadout& readout, std::function<QColor()> channelColour);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const VoltmeterReadout& readout_;
    std::function<QColor()> channelColour_;
};

class TVoltmeter : public QDialog {
public:
    // channelColour gives the channel's trace colour at each paint; closed is told when the
    // operator closes the window (the window then deletes itself).
    TVoltmeter(QWidget* owner, int channel, std::function<QColor()> channelColour,
               std::function<void()> closed);

    int Channel() const { return readout_.Channel(); }
    const VoltmeterReadout& Readout() const { return readout_; }
    // A new reading; the read-out repaints only when text or clipped flag changed.
    void SetVoltmeterText(const std::string& text, bool clipped);
    TLCD* Lcd() const { return lcd_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    VoltmeterReadout readout_;
    TLCD* lcd_;
    std::function<void()> closed_;
};

} // namespace k740
