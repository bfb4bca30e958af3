// Painting of the spectrum window.
#include "fft_window.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace k740::fft {

namespace {
constexpr int kDivisionsDown = 10;
// Ten divisions over the kScaleSpanDb span give the step between grid lines; with the 100 dB span
// in frequency_analysis.h that is 10 dB per division.
constexpr double kDbPerDivision = kScaleSpanDb / kDivisionsDown;
constexpr int kDivisionsAcross = 10;
// Index 0 colours channel A and index 1 channel B, both for the traces and for the legend texts.
const QColor kTraceColours[2] = {QColor(0, 255, 0), QColor(255, 255, 0)};
} // namespace

// Divides by 1000 until the magnitude is under 1000 or GHz is reached, then prints three
// significant digits: 12500 becomes 12.5 with unit 1, giving "12.5 kHz".
QString FrequencyText(double hertz) {
    const char* units[] = {"Hz", "kHz", "MHz", "GHz"};
    int unit = 0;
    while (std::abs(hertz) >= 1000 && unit < 3) {
        hertz /= 1000;
        ++unit;
    }
    return QString::number(hertz, 'g', 3) + " " + units[unit];
}

SpectrumWindow::SpectrumWindow() {
    setWindowTitle("Spectrum (FFT)");
    setMinimumSize(420, 260);
    resize(620, 360);
    // paintEvent fills its whole rectangle black before drawing, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString PeakText(const Spectrum& spectrum, int channel) {
    const int peak = PeakLine(spectrum);
    // PeakLine uses 0 both for an empty spectrum and for one with nothing above the floor, so the
    // DC line is never reported and the channel adds no text to the legend.
    if (peak == 0) {
        return {};
    }
    return QString("%1: peak %2, %3 dBV   ")
        .arg(QChar('A' + channel))
        .arg(FrequencyText(peak * spectrum.binHz))
        .arg(spectrum.dbv[peak], 0, 'f', 1);
}

void SpectrumWindow::SetSpectra(Spectrum a, Spectrum b, QString spanText, double topDbv) {
    spectra_[0] = std::move(a);
    spectra_[1] = std::move(b);
    spanText_ = std::move(spanText);
    topDbv_ = topDbv;
    // The legend is also what assistive tools read of the window.
    setAccessibleDescription((PeakText(spectra_[0], 0) + PeakText(spectra_[1], 1)).trimmed());
    // Stays set until the next paintEvent starts; k740fft_redraw reads it through PaintPending and
    // hands over no new spectra until this one has been painted.
    paintPending_ = true;
    update();
}

void SpectrumWindow::paintEvent(QPaintEvent*) {
    // Cleared before the size check below, so a window too small to draw in still counts as
    // painted and does not block further spectra.
    paintPending_ = false;
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QFontMetrics fm = p.fontMetrics();
    // Levels count down from the top: with topDbv_ 20, division 0 reads "20 dBV" and division 10
    // reads "-80 dBV".
    const auto levelLabel = [this](int division) {
        return QString("%1 dBV").arg(topDbv_ - division * kDbPerDivision);
    };
    // Room for the dB labels on the left and half a frequency label on the right.
    const int left = std::max(fm.horizontalAdvance(levelLabel(0)),
                              fm.horizontalAdvance(levelLabel(kDivisionsDown))) +
                     10;
    // The last frequency label is centred on the plot's right edge, so only half of a wide label
    // must fit past it.
    const int right = fm.horizontalAdvance("999 MHz") / 2 + 6;
    // The top margin holds the legend line; the bottom margin holds the frequency labels and the
    // span text, one line each.
    const QRect plot(left, fm.height() + 8, width() - left - right,
                     height() - 3 * fm.height() - 16);
    // Only the black fill is drawn when the plot would be narrower or lower than 50 pixels.
    if (plot.width() < 50 || plot.height() < 50) {
        return;
    }

    // Graticule and scale texts.
    p.setPen(QColor(128, 128, 128));
    for (int i = 0; i <= kDivisionsDown; ++i) {
        const int y = plot.top() + plot.height() * i / kDivisionsDown;
        p.setPen(QPen(QColor(90, 90, 90), 1,
                      i == 0 || i == kDivisionsDown ? Qt::SolidLine : Qt::DotLine));
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(QColor(170, 170, 170));
        p.drawText(QRect(0, y - fm.height() / 2, plot.left() - 6, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, levelLabel(i));
    }
    // The axis runs from 0 to the frequency of channel A's last line. If A is empty, no frequency
    // labels are drawn, even when B has a spectrum.
    const double nyquist =
        spectra_[0].dbv.empty()
            ? 0
            : spectra_[0].binHz * static_cast<double>(spectra_[0].dbv.size() - 1);
    for (int i = 0; i <= kDivisionsAcross; ++i) {
        const int x = plot.left() + plot.width() * i / kDivisionsAcross;
        p.setPen(QPen(QColor(90, 90, 90), 1,
                      i == 0 || i == kDivisionsAcross ? Qt::SolidLine : Qt::DotLine));
        p.drawLine(x, plot.top(), x, plot.bottom());
        // Labels only every second division: 0, 2, ... 10, so six labels.
        if (nyquist > 0 && i % 2 == 0) {
            p.setPen(QColor(170, 170, 170));
            p.drawText(QRect(x - 60, plot.bottom() + 4, 120, fm.height()), Qt::AlignHCenter,
                       FrequencyText(nyquist * i / kDivisionsAcross));
        }
    }

    // The two spectra.
    p.setRenderHint(QPainter::Antialiasing);
    for (int ch = 0; ch < 2; ++ch) {
        const Spectrum& s = spectra_[ch];
        // A trace needs two lines to draw. With only one, last below would be zero.
        if (s.dbv.size() < 2) {
            continue;
        }
        QPainterPath path;
        const double last = static_cast<double>(s.dbv.size() - 1);
        for (size_t k = 0; k < s.dbv.size(); ++k) {
            // 0 is the top edge and 1 the bottom. With topDbv_ 20, a line at -30 dBV gives 0.5 and
            // is drawn halfway down; lines above the top or below top - 100 stick to the edges.
            const double level = std::clamp((topDbv_ - s.dbv[k]) / kScaleSpanDb, 0.0, 1.0);
            const QPointF point(plot.left() + plot.width() * (static_cast<double>(k) / last),
                                plot.top() + plot.height() * level);
            if (k == 0) {
                path.moveTo(point);
            } else {
                path.lineTo(point);
            }
        }
        p.setPen(QPen(kTraceColours[ch], 1));
        p.drawPath(path);
    }
    p.setRenderHint(QPainter::Antialiasing, false);

    // Legend: peak of each channel, and the span.
    int x = plot.left();
    for (int ch = 0; ch < 2; ++ch) {
        const QString text = PeakText(spectra_[ch], ch);
        p.setPen(kTraceColours[ch]);
        // Each channel's text starts where the previous one ended; an empty text takes no room.
        p.drawText(x, fm.ascent() + 4, text);
        x += fm.horizontalAdvance(text);
    }
    p.setPen(QColor(170, 170, 170));
    p.drawText(QRect(plot.left(), plot.bottom() + fm.height() + 6, plot.width(), fm.height()),
               Qt::AlignHCenter, spanText_);
}

} // namespace k740::fft
