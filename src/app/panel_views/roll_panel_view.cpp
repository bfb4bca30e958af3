// The roll controls' widgets: each forwards its input to the roll panel.
#include "app/panel_views/roll_panel_view.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include "app/resources/resource_library.h"
#include "app/widgets/tswitch.h"
#include "files/roll_speed.h"
#include "ids/control_ids.h"
#include "panels/roll_panel.h"

namespace k740 {

namespace {

// The display-mode switch shows " R" in roll mode and " N" otherwise.
class TDisplayModeSwitch final : public TSmallSwitch {
public:
    // The switch's model is the panel's mode switch. Its caption is asked of the panel at each
    // paint, so a repaint is enough to show a mode change.
    TDisplayModeSwitch(QWidget* form, RollPanel& panel)
        : TSmallSwitch(form, kControlRollMode, &panel.ModeSwitch()), panel_(panel) {}

protected:
    QString FaceText() const override { return QString::fromStdString(panel_.ModeCaption()); }

private:
    RollPanel& panel_;
};

} // namespace

RollPanelView::RollPanelView(QWidget* form, RollPanel& panel) : panel_(panel) {
    mode_ = new TDisplayModeSwitch(form, panel_);
    // The speed bar is taken from the template, or else created and put in the template item's
    // place.
    speed_ = ControlById<QScrollBar>(form, kControlRollSpeed);
    if (speed_ == nullptr) {
        speed_ = new QScrollBar(Qt::Horizontal);
        TakeItemPlace(speed_, form, kControlRollSpeed);
    }
    speed_->setRange(0, kRollSpeedLimit);
    // With a page step of 1, a page click moves the speed by a single step, the same as an arrow.
    speed_->setPageStep(1);
    // Each move goes to the panel, then `Show` writes back the speed the panel kept.
    connect(speed_, &QScrollBar::valueChanged, this, [this](int value) {
        panel_.SpeedMoved(value);
        Show();
    });
    // The recording box and the name edit are optional; a missing one is simply not wired.
    record_ = ControlById<QCheckBox>(form, kControlRollRecord);
    if (record_ != nullptr) {
        connect(record_, &QCheckBox::toggled, this, [this](bool on) { panel_.SetRecording(on); });
    }
    name_ = ControlById<QLineEdit>(form, kControlRollRecordName);
    if (name_ != nullptr) {
        name_->setMaxLength(kRollNameLength);
        connect(name_, &QLineEdit::textChanged, this,
                [this](const QString& text) { panel_.SetRecordingName(text.toStdString()); });
    }
    Show();
}

// Every write is done under a signal blocker, so showing the model never feeds back into the panel
// as user input.
void RollPanelView::Show() {
    {
        const QSignalBlocker block(speed_);
        speed_->setValue(panel_.Speed());
    }
    if (record_ != nullptr) {
        const QSignalBlocker block(record_);
        record_->setChecked(panel_.Recording());
    }
    // The name is written only when it differs, so an edit that already matches what is being
    // typed is left alone.
    if (name_ != nullptr && name_->text().toStdString() != panel_.Name()) {
        const QSignalBlocker block(name_);
        name_->setText(QString::fromStdString(panel_.Name()));
    }
    // Repainting the mode switch refreshes its caption.
    mode_->update();
}

} // namespace k740
