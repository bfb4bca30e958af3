// The spectrum window: a frequency axis from the time base and a dBV scale, with the spectra of
// channels A and B over the span between the vertical cursors.
#pragma once
#include <QString>
#include <QWidget>

#include "frequency_analysis.h"

namespace k740::fft {

class SpectrumWindow : public QWidget {
public:
    SpectrumWindow();

    // topDbv: the top of the amplitude scale (ScaleTopDbv of the traces' ranges).
    void SetSpectra(Spectrum a, Spectrum b, QString spanText, double topDbv);
    // A spectrum was handed over and has not been painted yet.
    bool PaintPending() const { return paintPending_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Spectrum spectra_[2];
    QString spanText_;
    double topDbv_ = 20;
    bool paintPending_ = false;
};

// "12.5 kHz" and the like.
QString FrequencyText(double hertz);
// "A: peak 800 Hz, -9.0 dBV   " for channel 0; empty for a spectrum without a peak.
QString PeakText(const Spectrum& spectrum, int channel);

} // namespace k740::fft
