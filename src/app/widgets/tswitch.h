// The switch family's base and its caption classes. A switch takes the place of the template
// item with its id, draws its model (a raised or pressed frame, a caption or bitmap face, an
// indicator, the focus frame) and forwards clicks and the space bar to the model's Toggle.
#pragma once
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "app/widgets/switch_colour.h"
#include "panels/switch_model.h"

namespace k740 {

// How a caption is set in its place: on one line when it fits; otherwise broken at its blanks
// and, while it still does not fit, in a smaller font down to kLeastCaptionPixels. A caption is
// made smaller rather than cut at the sides ("TF A" on a switch 28 pixels wide).
struct CaptionSetting {
    QFont font;
    int flags;
};
constexpr int kLeastCaptionPixels = 6;
CaptionSetting FitCaption(const QFont& font, const QRect& area, const QString& text);

class TSwitch : public QWidget {
public:
    // Attaches to the item "id<id>" below form: the switch takes its parent, place, size and
    // text, and the item goes. Without such an item the switch is a new child of form.
    // The model (the click action and keys) belongs to the caller and must outlive the switch;
    // without one the switch keeps a plain on/off model of its own.
    TSwitch(QWidget* form, int id, SwitchModel* model = nullptr,
            SwitchColour colour = SwitchColour::Grey());

    int Id() const { return id_; }
    SwitchModel& Model() { return *model_; }
    const SwitchModel& Model() const { return *model_; }
    int State() const { return model_->State(); }
    // The click's action, then a repaint.
    void Toggle();
    void SetState(int x) { model_->SetState(x); }
    // A three-position switch reaches position p through its click action; a switch without
    // positions is left as it is.
    void SetPosition(int p);
    QColor Color() const { return colour_.Value(); }
    void SetColor(SwitchColour colour);
    QString Caption() const { return caption_; }

    enum class Indicator { None, RedGreen, Slide, SlideUpperFixed, Bit };

protected:
    // A subclass that makes its own model passes it here (it owns it from then on).
    TSwitch(QWidget* form, int id, std::unique_ptr<SwitchModel> own, SwitchModel* model,
            SwitchColour colour);

    virtual Indicator IndicatorKind() const { return Indicator::RedGreen; }
    // The face picture; a null picture draws the caption.
    virtual QPixmap FaceBitmap(bool /*pressed*/) const { return {}; }
    virtual QString FaceText() const { return caption_; }
    // Where the caption is centred: the face left of the indicator.
    virtual QRect TextRect(const QRect& faceArea) const { return faceArea; }
    // The 2-pixel black frame of the focused item; the dotted rectangle is drawn by all.
    virtual bool FocusFrame() const { return true; }
    virtual bool DottedFocus() const { return true; }
    virtual void DrawExtra(QPainter& /*painter*/, const QRect& /*face*/, bool /*pressed*/) {}

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    void SetCaption(const QString& caption) { caption_ = caption; }

private:
    void Attach(QWidget* form);
    void DrawIndicator(QPainter& painter, bool pressed) const;

    int id_;
    std::unique_ptr<SwitchModel> own_;
    SwitchModel* model_;
    SwitchColour colour_;
    QString caption_;
    bool pressed_ = false;
    QPoint lastMouse_;
};

// Caption and two-segment slide indicator; the caption is the item's text, at most 11 characters.
class TSmallSwitch : public TSwitch {
public:
    TSmallSwitch(QWidget* form, int id, SwitchModel* model = nullptr,
                 SwitchColour colour = SwitchColour::Grey());

protected:
    Indicator IndicatorKind() const override { return Indicator::Slide; }
};

// Caption, red/green indicator and, when on, a round lamp in the switch's colour.
class TPSwitch : public TSwitch {
public:
    using TSwitch::TSwitch;

protected:
    bool FocusFrame() const override { return false; }
    // The caption keeps left of the lamp.
    QRect TextRect(const QRect& faceArea) const override;
    void DrawExtra(QPainter& painter, const QRect& face, bool pressed) override;
};

// Caption only.
class TSwitchButton : public TSwitch {
public:
    using TSwitch::TSwitch;

protected:
    Indicator IndicatorKind() const override { return Indicator::None; }
    bool FocusFrame() const override { return false; }
};

} // namespace k740
