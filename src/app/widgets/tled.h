// The lamp of the switch family: a round light in one colour, or two colours (right half),
// chosen by colour code.
#pragma once
#include "app/widgets/frame_pacer.h"
#include "app/widgets/tswitch.h"

#include <QPixmap>

namespace k740 {

// Colour codes 1..10: black, grey, blue, cyan, light grey, green, magenta, red, yellow, white;
// any other code is red.
QColor LedColour(int code);

class TLed : public TSwitch {
public:
    TLed(QWidget* form, int id, SwitchModel* model = nullptr);

    int ColorCode() const { return colorCode_; }
    int SecondColorCode() const { return secondColorCode_; }
    // A changed code repaints at once (or with the next frame, when the lamp changes faster than
    // frames are shown); a second code of 0 clears it without repainting.
    void ChangeColors(int code, int second);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The lamp as last drawn, with the codes and size it was drawn for: the status lamp changes
    // with every acquisition step, mostly between the same few pictures.
    struct Picture {
        QPixmap pixmap;
        int code = -1;
        int second = -1;
        QSize size;
        qreal ratio = 0;
    };
    // Draws the lamp of the current codes at the current size.
    QPixmap DrawLamp() const;

    int colorCode_ = 8;
    int secondColorCode_ = 0;
    FramePacer frames_{this, qOverload<>(&QWidget::repaint)};
    Picture pictures_[2];
    int lastPicture_ = 0;
};

} // namespace k740
