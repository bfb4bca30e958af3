// Drawing and input of the switch family's base and caption classes.
#include "app/widgets/tswitch.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "app/widgets/help_bubble_hook.h"

namespace k740 {

// FitCaption tries the given font on one line first. Otherwise it steps down from that font's
// actual pixel size to kLeastCaptionPixels, and at each size tries one line and then word wrap;
// the first setting that fits wins. For example, a 12-pixel caption that fits only at 9 pixels on
// one line is tried at 12 wrapped, then 11 and 10 both ways, and is returned at 9 on one line.
CaptionSetting FitCaption(const QFont& font, const QRect& area, const QString& text) {
    constexpr int kOneLine = Qt::AlignCenter | Qt::TextSingleLine;
    constexpr int kLines = Qt::AlignCenter | Qt::TextWordWrap;
    // The bounding rectangle is measured inside area with the same flags used for drawing; it fits
    // only if it is no wider and no taller than area.
    const auto fits = [&area, &text](const QFont& f, int flags) {
        const QRect needed = QFontMetrics(f).boundingRect(area, flags, text);
        return needed.width() <= area.width() && needed.height() <= area.height();
    };
    if (fits(font, kOneLine)) {
        return {font, kOneLine};
    }
    QFont smaller = font;
    for (int pixels = QFontInfo(font).pixelSize(); pixels >= kLeastCaptionPixels; --pixels) {
        smaller.setPixelSize(pixels);
        for (const int flags : {kOneLine, kLines}) {
            if (fits(smaller, flags)) {
                return {smaller, flags};
            }
        }
    }
    // Nothing fit: when the loop ran, smaller is at kLeastCaptionPixels, and the caption is
    // wrapped even if it still overflows. When the font was already below that size, the loop
    // never ran and smaller is the unchanged font.
    return {smaller, kLines};
}

// With no model given, a fresh SwitchModel is handed over as owned; with a model, ownership stays
// with the caller and only the pointer is passed.
TSwitch::TSwitch(QWidget* form, int id, SwitchModel* model, SwitchColour colour)
    : TSwitch(form, id, model ? nullptr : std::make_unique<SwitchModel>(), model, colour) {}

TSwitch::TSwitch(QWidget* form, int id, std::unique_ptr<SwitchModel> own, SwitchModel* model,
                 SwitchColour colour)
    : id_(id), own_(std::move(own)), model_(model ? model : own_.get()), colour_(colour) {
    Attach(form);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The model may outlive the widget, and the widget the model (the main window's models go
    // before its child widgets): the repaint checks that the widget is still there.
    model_->SetRepaint([widget = QPointer<TSwitch>(this)] {
        if (widget) {
            widget->update();
        }
    });
}

// findChild searches the whole tree below form and takes the first widget with the name. The
// switch copies that item's parent, geometry, font, visibility and the text of a button or label,
// then deletes the item.
void TSwitch::Attach(QWidget* form) {
    const QString name = QStringLiteral("id%1").arg(id_);
    QWidget* item = form ? form->findChild<QWidget*>(name) : nullptr;
    setObjectName(name);
    if (item == nullptr) {
        setParent(form);
        return;
    }
    setParent(item->parentWidget());
    setGeometry(item->geometry());
    setFont(item->font());
    if (auto* button = qobject_cast<QAbstractButton*>(item)) {
        caption_ = button->text();
    } else if (auto* label = qobject_cast<QLabel*>(item)) {
        caption_ = label->text();
    }
    // isHidden reads only the item's own hide flag, not its ancestors', so a template that is not
    // on screen yet still gives a visible switch; setParent above leaves the switch hidden until
    // this call.
    setVisible(!item->isHidden());
    // The item must still exist as the reference for stackUnder, so the switch takes its place in
    // the sibling order before the item is deleted.
    stackUnder(item);
    delete item;
}

void TSwitch::Toggle() {
    model_->Toggle();
    update();
}

// The dynamic_cast gives null for any model that is not a ThreePositionSwitch, and then nothing
// changes and no repaint is asked for.
void TSwitch::SetPosition(int p) {
    if (auto* three = dynamic_cast<ThreePositionSwitch*>(model_)) {
        three->SetPosition(p);
        update();
    }
}

void TSwitch::SetColor(SwitchColour colour) {
    colour_ = colour;
    update();
}

// The strip is 4 pixels wide, 4 pixels in from the right and 4 from top and bottom. On a 40 x 24
// switch it spans x 32..35 and y 4..19; drawRect adds a pixel right and below, hence the -1
// adjustment, and the inner fill covers x 33..34, y 5..18.
void TSwitch::DrawIndicator(QPainter& painter, bool pressed) const {
    const Indicator kind = IndicatorKind();
    if (kind == Indicator::None) {
        return;
    }
    const int w = width();
    const int h = height();
    const QRect strip(w - 8, 4, 4, h - 8);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(strip.adjusted(0, 0, -1, -1));
    const QRect inner = strip.adjusted(1, 1, -1, -1);
    const QColor colour = Color();
    if (pressed) {
        // Pressed, a red/green indicator shows grey and every other kind shows the switch's
        // colour, whatever the state.
        painter.fillRect(inner, kind == Indicator::RedGreen ? kGrey : colour);
        return;
    }
    switch (kind) {
    case Indicator::RedGreen:
        painter.fillRect(inner, State() == 0 ? QColor(255, 0, 0) : QColor(0, 255, 0));
        break;
    case Indicator::Bit:
        painter.fillRect(inner, colour);
        break;
    case Indicator::Slide:
    case Indicator::SlideUpperFixed: {
        // Two segments of the slide, each half the strip's height.
        const int half = (h - 8) / 2;
        const QRect upper(QPoint(w - 7, 5), QPoint(w - 6, h - 6 - half));
        const QRect lower(QPoint(w - 7, 5 + half), QPoint(w - 6, h - 6));
        // SlideUpperFixed always lights the upper segment; Slide lights the upper one in state 0
        // and the lower one otherwise.
        const bool upperLit = kind == Indicator::SlideUpperFixed || State() == 0;
        painter.fillRect(upper, upperLit ? colour : kLightGrey);
        painter.fillRect(lower, upperLit ? kLightGrey : colour);
        break;
    }
    case Indicator::None:
        break;
    }
}

namespace {

// The part of a face bitmap that holds its drawing: the bounding box of its opaque pixels.
QPixmap WithoutEmptyMargins(const QPixmap& bitmap) {
    // Converting to ARGB32 lets qAlpha read each pixel's alpha whatever the pixmap's format;
    // coordinates are device pixels, the same units copy() takes.
    const QImage image = bitmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                // A default QRect is null, and uniting a null rectangle with another gives the
                // other, so the first opaque pixel starts the box.
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    // A fully transparent bitmap has no ink and is returned unchanged.
    return ink.isEmpty() ? bitmap : bitmap.copy(ink);
}

} // namespace

void TSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const bool pressed = pressed_;
    // Layers are painted in order: background, bevel, face (bitmap or caption), indicator, the
    // subclass extra and the focus marks, each over the one before.
    painter.fillRect(rect(), kLightGrey);
    if (!pressed) {
        painter.setPen(Qt::white);
        painter.drawLine(1, 1, w - 2, 1);
        painter.drawLine(1, 1, 1, h - 2);
        painter.setPen(kGrey);
        painter.drawLine(1, h - 2, w - 2, h - 2);
        painter.drawLine(w - 2, 1, w - 2, h - 2);
        painter.setPen(Qt::black);
        painter.drawLine(0, h - 1, w - 1, h - 1);
        painter.drawLine(w - 1, 0, w - 1, h - 1);
    } else {
        painter.setPen(kGrey);
        painter.drawLine(0, 0, w - 1, 0);
        painter.drawLine(0, 0, 0, h - 1);
    }
    const int inset = pressed ? 5 : 4;
    // Unpressed, the face is the rectangle shrunk by 4 on each side; pressed, it is the same size
    // moved one pixel right and down. On 40 x 24 this gives (4,4)-(35,19) and (5,5)-(36,20).
    QRect face = rect().adjusted(inset, inset, -4 + (pressed ? 1 : 0), -4 + (pressed ? 1 : 0));
    // With an indicator, 5 pixels are kept free on the right, so a face right edge of 35 becomes
    // 30, short of the strip at x 32.
    const QRect faceArea = IndicatorKind() == Indicator::None ? face : face.adjusted(0, 0, -5, 0);
    QPixmap bitmap = FaceBitmap(pressed);
    if (!bitmap.isNull()) {
        // Sizes are compared in logical pixels so that a high-DPI pixmap is not taken as too
        // large.
        QSize size = bitmap.deviceIndependentSize().toSize();
        if (size.width() > faceArea.width() || size.height() > faceArea.height()) {
            // A face wider than a narrow switch is shown whole rather than cut, and without its
            // empty margins, so that the drawing keeps as much of its size as the switch allows.
            bitmap = WithoutEmptyMargins(bitmap);
            size = bitmap.deviceIndependentSize().toSize();
            size.scale(faceArea.size(), Qt::KeepAspectRatio);
            bitmap = bitmap.scaled(size * bitmap.devicePixelRatio(), Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation);
        }
        // The bitmap is centred in faceArea; a bitmap as large as or larger than the area starts
        // at its top-left corner.
        const QPoint at(faceArea.left() + std::max(0, (faceArea.width() - size.width()) / 2),
                        faceArea.top() + std::max(0, (faceArea.height() - size.height()) / 2));
        // The clip keeps the face off the indicator strip and bevel; it is dropped before the
        // indicator and focus marks, which lie outside faceArea.
        painter.setClipRect(faceArea);
        painter.drawPixmap(at, bitmap);
        painter.setClipping(false);
    } else {
        painter.setPen(Qt::black);
        const QRect textArea = TextRect(faceArea);
        const CaptionSetting setting = FitCaption(painter.font(), textArea, FaceText());
        painter.setFont(setting.font);
        painter.drawText(textArea, setting.flags, FaceText());
    }
    DrawIndicator(painter, pressed);
    // DrawExtra gets the whole face, not faceArea, so a subclass can draw over the part kept for
    // the indicator.
    DrawExtra(painter, face, pressed);
    if (hasFocus()) {
        if (FocusFrame()) {
            painter.setPen(QPen(Qt::black, 2));
            painter.setBrush(Qt::NoBrush);
            // With a 2-pixel pen centred on this rectangle, the frame covers the outermost two
            // pixels on every side, over the bevel.
            painter.drawRect(QRectF(1, 1, w - 2, h - 2));
        }
        if (DottedFocus()) {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            // Because drawRect adds a pixel right and below, this dotted outline runs one pixel
            // outside face on all four sides.
            painter.drawRect(face.adjusted(-1, -1, 0, 0));
        }
    }
}

// A press only shows the pressed face and takes focus; the model changes on release.
void TSwitch::mousePressEvent(QMouseEvent* event) {
    HideHelpBubble();
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        setFocus(Qt::MouseFocusReason);
        update();
    }
}

void TSwitch::mouseReleaseEvent(QMouseEvent* event) {
    HideHelpBubble();
    if (event->button() == Qt::LeftButton) {
        // The release toggles wherever the press began and wherever the pointer now is.
        pressed_ = false;
        Toggle();
    }
}

void TSwitch::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    HideHelpBubbleOnMove(lastMouse_.rx(), lastMouse_.ry(), at.x(), at.y());
}

void TSwitch::keyPressEvent(QKeyEvent* event) {
    HideHelpBubble();
    // Auto-repeat is ignored, so holding space toggles once; other keys go to QWidget's handler,
    // which passes them on to the parent.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        Toggle();
        return;
    }
    QWidget::keyPressEvent(event);
}

TSmallSwitch::TSmallSwitch(QWidget* form, int id, SwitchModel* model, SwitchColour colour)
    : TSwitch(form, id, model, colour) {
    // The caption is filled in by Attach in the base constructor, so it can only be cut to 11
    // characters afterwards.
    SetCaption(Caption().left(11));
}

QRect TPSwitch::TextRect(const QRect& faceArea) const {
    QRect r = faceArea;
    // The right edge moves 13 pixels left of faceArea, which is 18 left of face because of the
    // indicator. With face right at 35, text ends at 17, clear of the lamp at 19, and never left
    // of its own left edge.
    r.setRight(std::max(r.left(), faceArea.right() + 5 - 17 - 1));
    return r;
}

void TPSwitch::DrawExtra(QPainter& painter, const QRect& face, bool) {
    if (State() == 0) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color());
    // Drawn twice, one pixel apart, so the small lamp reads as round and full.
    const QRect lamp(face.right() + 1 - 17, face.top() + 3, 8, 8);
    painter.drawEllipse(lamp);
    painter.drawEllipse(lamp.translated(1, 0));
}

} // namespace k740
