// The time-base bar, the time base and sweep panel and the trigger panel in the main window.
#include "app/panel_views/time_trigger_panels.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include "app/cycle/cycle_flags.h"
#include "app/resources/resource_library.h"
#include "app/widgets/help_bubble_hook.h"
#include "app/widgets/tbswitch.h"
#include "app/widgets/tled.h"
#include "app/widgets/txedit.h"
#include "display/tdisplay.h"
#include "ids/bitmap_ids.h"
#include "ids/control_ids.h"
#include "texts/texts.h"

namespace k740 {

namespace {

// The B-sweep switch shows the step label of its step as its caption.
class TBSweep : public TSwitch {
public:
    // The switch's model is the panel's B-sweep switch, and the caption is re-read from the step
    // label at each paint.
    TBSweep(QWidget* form, SweepPanel& panel)
        : TSwitch(form, kControlBSweep, &panel.BSweep()), panel_(panel) {}

protected:
    QString FaceText() const override { return QString::fromStdString(panel_.StepLabel()); }

private:
    SweepPanel& panel_;
};

// The trigger mode switch shows the text of the mode its last click applied.
class TTMSSwitch : public TSmallSwitch {
public:
    TTMSSwitch(QWidget* form, TriggerPanel& panel)
        : TSmallSwitch(form, kControlTriggerMode, &panel.Mode()), panel_(panel) {}

protected:
    QString FaceText() const override {
        // The mode text is cut to 11 characters, so a 15-character text shows only its first 11.
        return QString::fromLatin1(TextById(panel_.ModeTextId())).left(11);
    }

private:
    TriggerPanel& panel_;
};

} // namespace

// ---- time-base bar ----

TTimeSBar::TTimeSBar(QWidget* form, TimeBaseBar& model)
    : QScrollBar(Qt::Horizontal), model_(model) {
    TakeItemPlace(this, form, kControlTimeBaseBar);
    setPageStep(1);
    Show();
    // `actionTriggered` fires only for user actions, not for the `setValue` calls in `Show`, so
    // showing the model never moves it. Each move also hides the help bubble.
    connect(this, &QScrollBar::actionTriggered, this, [this](int) {
        // The action has moved the slider position; the value follows after this signal.
        model_.MoveTo(sliderPosition());
        HideHelpBubble();
    });
}

// The range is set before the value because `setValue` clamps. If the model's position is 30 and
// the old maximum was 20, setting the value first would leave the bar at 20.
void TTimeSBar::Show() {
    const QSignalBlocker block(this);
    setRange(0, model_.RangeMaximum());
    setValue(model_.Position());
    setSliderPosition(model_.Position());
}

// ---- sweep scroll bar ----

TSweepScrollBar::TSweepScrollBar(QWidget* form, SweepScroll& model)
    : QScrollBar(Qt::Horizontal), model_(model) {
    TakeItemPlace(this, form, kControlSweepBar);
    // The range runs from 0 to `kSweepEnd`, and each page step is `kSweepPage` positions.
    setRange(0, kSweepEnd);
    setPageStep(kSweepPage);
    Show();
    // Arrow, page and end actions become notifications, and the model picks the new position.
    // `Show` is queued with a zero-delay timer so that it runs after the scroll bar has applied
    // its own step, which would otherwise override the model's position.
    connect(this, &QScrollBar::actionTriggered, this, [this](int action) {
        using N = SweepScroll::Notification;
        switch (action) {
        case SliderSingleStepAdd:
            model_.Notify(N::LineDown);
            break;
        case SliderSingleStepSub:
            model_.Notify(N::LineUp);
            break;
        case SliderPageStepAdd:
            model_.Notify(N::PageDown);
            break;
        case SliderPageStepSub:
            model_.Notify(N::PageUp);
            break;
        case SliderToMinimum:
            model_.Notify(N::Top);
            break;
        case SliderToMaximum:
            model_.Notify(N::Bottom);
            break;
        case SliderMove:
            // While dragging, the position is only tracked, with no `Show`, so the thumb stays
            // under the mouse. Other actions are ignored.
            model_.Track(sliderPosition());
            return;
        default:
            return;
        }
        QTimer::singleShot(0, this, [this] { Show(); });
    });
    // On release, the final thumb position is notified and then shown as the model settled it.
    connect(this, &QScrollBar::sliderReleased, this, [this] {
        model_.Notify(SweepScroll::Notification::ThumbPosition, sliderPosition());
        Show();
    });
}

void TSweepScrollBar::Show() {
    const QSignalBlocker block(this);
    setValue(model_.Position());
    setSliderPosition(model_.Position());
}

// Start and End send the same notifications as the Top and Bottom actions. `exec` blocks until a
// choice is made or the menu is dismissed.
void TSweepScrollBar::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Start"), this, [this] {
        model_.Notify(SweepScroll::Notification::Top);
        Show();
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("End"), this, [this] {
        model_.Notify(SweepScroll::Notification::Bottom);
        Show();
    });
    menu.exec(event->globalPos());
}

// ---- the panels ----

TimeTriggerPanels::TimeTriggerPanels(QWidget* form, TDisplay& display, ReadoutModel* readout,
                                     PanelShell shell)
    : shell_(std::move(shell)), display_(display),
      bar_(instrument_, *this, shell_.roll != nullptr ? *shell_.roll : noRoll_, readout, &display),
      sweep_(display, bar_, *this, readout),
      trigger_(instrument_, *this, display, bar_, sweep_.Scroll()) {
    // The bar, sweep and trigger members are built before this body in their declaration order,
    // and that order matters because the trigger panel takes both the bar and the sweep's scroll.
    // The bar falls back to `noRoll_` when the shell gives no roll events.
    BuildTimeBase(form);
    BuildTrigger(form);
}

TimeTriggerPanels::~TimeTriggerPanels() {
    // All three models save their settings before any widget is deleted.
    bar_.Save();
    sweep_.SaveSettings();
    trigger_.SaveAll();
    // The widgets draw the models: they go first.
    for (QWidget* widget : widgets_) {
        // Only watched widgets are deleted here; the template labels kept in `rollOnly_` and
        // `etsItem_` are not.
        delete widget;
    }
}

// Every watched widget triggers a `Show` after user input, is repainted by `Show`, and is deleted
// by the destructor.
void TimeTriggerPanels::Watch(QWidget* widget) {
    widget->installEventFilter(this);
    widgets_.push_back(widget);
}

TXEdit* TimeTriggerPanels::Edit(QWidget* form, int id, int maxLength) {
    auto* edit = new TXEdit(form, id);
    edit->setMaxLength(maxLength);
    Watch(edit);
    return edit;
}

TSwitch* TimeTriggerPanels::Arrow(QWidget* form, int id, bool up, std::function<void()> step) {
    // Each arrow takes the next of the 8 switch models; `at` throws if more are asked for.
    // `BuildTrigger` uses all 8: two each for the HT length, filter constant, counter constant and
    // time length.
    PanelSwitch& model = arrows_.at(arrowsUsed_++);
    model.SetAction(std::move(step));
    auto* arrow = new TBitmapSwitch(form, id, &model, SwitchColour::Grey(),
                                    up ? kBitmapUpArrow : kBitmapDownArrow);
    Watch(arrow);
    return arrow;
}

void TimeTriggerPanels::BuildTimeBase(QWidget* form) {
    timeBar_ = new TTimeSBar(form, bar_);
    Watch(timeBar_);
    normalText_ = new TSwitchButton(form, kControlNormalTimeLabel);
    rollText_ = new TSwitchButton(form, kControlRollTimeLabel);
    Watch(normalText_);
    Watch(rollText_);
    Watch(new TBSweep(form, sweep_));
    Watch(new TSwitchButton(form, kControlSweepStepPlus, &sweep_.Plus()));
    Watch(new TSwitchButton(form, kControlSweepStepMinus, &sweep_.Minus()));
    sweepBar_ = new TSweepScrollBar(form, sweep_.Scroll());
    Watch(sweepBar_);
    Watch(new TBitmapSwitch(form, kControlPeak[0], &sweep_.Peak(0), SwitchColour::Grey(),
                            kBitmapPeakMaximumOn, kBitmapPeakMaximumOff));
    Watch(new TBitmapSwitch(form, kControlPeak[1], &sweep_.Peak(1), SwitchColour::Grey(),
                            kBitmapPeakMeanOn, kBitmapPeakMeanOff));
    Watch(new TBitmapSwitch(form, kControlPeak[2], &sweep_.Peak(2), SwitchColour::Grey(),
                            kBitmapPeakMinimumOn, kBitmapPeakMinimumOff));
    // The memory length field is display-only, up to 7 characters, and its text is filled in by
    // `Show`.
    memoryLength_ = new QLineEdit;
    TakeItemPlace(memoryLength_, form, kControlMemoryLength);
    memoryLength_->setMaxLength(7);
    memoryLength_->setReadOnly(true);
    Watch(memoryLength_);
    Watch(new TSwitch(form, kControlFullMemory, &sweep_.FullMemory()));
}

void TimeTriggerPanels::BuildTrigger(QWidget* form) {
    // There is one slope colour per slot, in slot order: trace A, trace B, then black.
    const SwitchColour slopeColour[kTriggerSlots] = {SwitchColour::Table(ColourSlot::TraceA),
                                                     SwitchColour::Table(ColourSlot::TraceB),
                                                     SwitchColour::Black()};
    for (int slot = 0; slot < kTriggerSlots; ++slot) {
        Watch(new TBSmallSwitch(form, kControlFirstSlope[slot],
                                &trigger_.Slope(kFirstCondition, slot), slopeColour[slot],
                                kBitmapRisingSlope, kBitmapFallingSlope));
    }
    for (int slot = 0; slot < kTriggerSlots; ++slot) {
        Watch(
            new TSwitch(form, kControlFirstSource[slot], &trigger_.Source(kFirstCondition, slot)));
    }
    Watch(new TSwitch(form, kControlTriggerFilter[0], &trigger_.TriggerFilter(0)));
    Watch(new TSwitch(form, kControlTriggerFilter[1], &trigger_.TriggerFilter(1)));
    Watch(new TBitmapSwitch(form, kControlStart, &trigger_.Start(), SwitchColour::Grey(),
                            kBitmapStartRunning, kBitmapStartStopped));
    Watch(new TTMSSwitch(form, trigger_));
    Watch(new TBitmapSwitch(form, kControlLevelToMiddle, &trigger_.Level(), SwitchColour::Grey(),
                            kBitmapLevelToMiddle));
    Watch(new TSwitch(form, kControlHtMode, &trigger_.Ht()));
    // The HT edit passes each key to the model and is refreshed at once by `Show`. Leaving the
    // edit finishes the entry.
    htEdit_ = Edit(form, kControlHtLength, 4);
    connect(htEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { trigger_.HtLengthTyped(text.toStdString()); });
    connect(htEdit_, &QLineEdit::editingFinished, this, [this] { trigger_.HtLengthFinished(); });
    Arrow(form, kControlHtLengthUp, true, [this] { trigger_.HtLengthStep(true); });
    Arrow(form, kControlHtLengthDown, false, [this] { trigger_.HtLengthStep(false); });
    for (int slot = 0; slot < kTriggerSlots; ++slot) {
        Watch(new TBSmallSwitch(form, kControlSecondSlope[slot],
                                &trigger_.Slope(kSecondCondition, slot), slopeColour[slot],
                                kBitmapRisingSlope, kBitmapFallingSlope));
    }
    for (int slot = 0; slot < kTriggerSlots; ++slot) {
        Watch(new TSwitch(form, kControlSecondSource[slot],
                          &trigger_.Source(kSecondCondition, slot)));
    }
    Watch(new TSwitch(form, kControlFilter, &trigger_.Filter()));
    // Each key of the filter constant is passed on as typed, but only Enter commits it. Clearing
    // the modified flag lets `Show` replace the text with the model's value afterwards.
    filterEdit_ = Edit(form, kControlFilterConstant, 6);
    connect(filterEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { trigger_.FilterConstantTyped(text.toStdString()); });
    connect(filterEdit_, &QLineEdit::returnPressed, this, [this] {
        trigger_.FilterConstantEntered(filterEdit_->text().toStdString());
        filterEdit_->setModified(false);
    });
    // A value given by the program (the instrument test's set-up) is applied as if typed.
    filterEdit_->SetValueAction([this](int value) {
        trigger_.FilterConstantEntered(std::to_string(value));
        Show();
    });
    Arrow(form, kControlFilterConstantUp, true, [this] { trigger_.FilterConstantStep(true); });
    Arrow(form, kControlFilterConstantDown, false, [this] { trigger_.FilterConstantStep(false); });
    // Unit indices 0 to 3 stand for ns, us, ms and s. `activated` fires only on a user choice.
    filterUnit_ = new QComboBox;
    TakeItemPlace(filterUnit_, form, kControlFilterTimeUnit);
    filterUnit_->addItems({"ns", "us", "ms", "s"});
    connect(filterUnit_, &QComboBox::activated, this, [this](int unit) {
        trigger_.SelectFilterUnit(unit);
        Show();
    });
    Watch(filterUnit_);
    Watch(new TSwitch(form, kControlCounter, &trigger_.Counter()));
    // The counter edit follows the same Enter rule as the filter constant.
    counterEdit_ = Edit(form, kControlCounterConstant, 6);
    connect(counterEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { trigger_.CounterConstantTyped(text.toStdString()); });
    connect(counterEdit_, &QLineEdit::returnPressed, this, [this] {
        trigger_.CounterConstantEntered(counterEdit_->text().toStdString());
        counterEdit_->setModified(false);
    });
    counterEdit_->SetValueAction([this](int value) {
        trigger_.CounterConstantEntered(std::to_string(value));
        Show();
    });
    Arrow(form, kControlCounterConstantUp, true, [this] { trigger_.CounterConstantStep(true); });
    Arrow(form, kControlCounterConstantDown, false,
          [this] { trigger_.CounterConstantStep(false); });
    triggerLamp_ = new TLed(form, kControlTriggerLamp);
    statusLamp_ = new TLed(form, kControlStatusLamp);
    Watch(triggerLamp_);
    Watch(statusLamp_);
    // The ETS item is looked up by the object name `"id"` plus its control number. It may be
    // missing, which `ShowEquivalentTimeItems` allows for.
    etsItem_ = form != nullptr
                   ? form->findChild<QWidget*>(QStringLiteral("id%1").arg(kControlEtsLabel))
                   : nullptr;
    // The time-length label joins the roll-only widgets only when the template has it.
    if (QWidget* label = form != nullptr ? form->findChild<QWidget*>(
                                               QStringLiteral("id%1").arg(kControlTimeLengthLabel))
                                         : nullptr) {
        rollOnly_.push_back(label);
    }
    // The time-length edit and its two arrows are shown only in roll mode, and the hold switch
    // only outside it.
    timeEdit_ = Edit(form, kControlTimeLength, 10);
    connect(timeEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { trigger_.TimeLengthTyped(text.toStdString()); });
    rollOnly_.push_back(timeEdit_);
    rollOnly_.push_back(
        Arrow(form, kControlTimeLengthUp, true, [this] { trigger_.TimeLengthStep(true); }));
    rollOnly_.push_back(
        Arrow(form, kControlTimeLengthDown, false, [this] { trigger_.TimeLengthStep(false); }));
    hold_ = new TSwitch(form, kControlHold, &trigger_.Hold());
    Watch(hold_);
}

void TimeTriggerPanels::SetUp() {
    // The bar's range is set for the current roll flag before its stored position is loaded. The
    // bar's reactions are attached only after the trigger panel is set up, and then the bar's
    // position is applied.
    bar_.SetRangeForMode(k740::RollModeActive);
    bar_.Load();
    sweep_.SetUp();
    trigger_.SetUp();
    bar_.SetReactions(&trigger_);
    bar_.Change();
    Show();
}

std::vector<SettingsReceiver*> TimeTriggerPanels::Receivers() {
    // The settings messages reach the bar, the sweep and the trigger through these three
    // receivers.
    return {&bar_, &sweep_, &trigger_};
}

void TimeTriggerPanels::Show() {
    timeBar_->Show();
    sweepBar_->Show();
    memoryLength_->setText(QString::fromStdString(sweep_.MemoryLengthText()));
    // Edits read at every key show their model's text at once (a clamped number replaces what
    // was typed); edits read at Enter keep what is being typed until then.
    const auto showText = [](QLineEdit* edit, const std::string& text, bool readAtEnter) {
        const QString shown = QString::fromStdString(text);
        // An edit read at Enter keeps the text being typed while it has focus and is modified. For
        // example, a focused filter edit keeps "12" even though the model holds "10", whereas the
        // HT edit is overwritten at once.
        if (edit->text() != shown && !(readAtEnter && edit->hasFocus() && edit->isModified())) {
            edit->setText(shown);
        }
    };
    showText(htEdit_, trigger_.HtLengthText(), false);
    showText(filterEdit_, trigger_.FilterConstant().text, true);
    showText(counterEdit_, trigger_.CounterText(), true);
    showText(timeEdit_, trigger_.TimeLengthText(), false);
    {
        const QSignalBlocker block(filterUnit_);
        // The unit is set under a signal blocker so that showing it does not re-select it.
        filterUnit_->setCurrentIndex(trigger_.FilterUnit());
    }
    triggerLamp_->ChangeColors(trigger_.TriggerLampCode(), trigger_.TriggerLampSecondCode());
    // The roll flag is the global `RollModeActive`, and it chooses between the normal and roll
    // captions.
    const bool roll = k740::RollModeActive;
    normalText_->setVisible(!roll);
    rollText_->setVisible(roll);
    for (QWidget* widget : rollOnly_) {
        widget->setVisible(roll);
    }
    hold_->setVisible(!roll);
    for (QWidget* widget : widgets_) {
        widget->update();
    }
}

bool TimeTriggerPanels::eventFilter(QObject* watched, QEvent* event) {
    // Mouse release, key release and focus loss queue a `Show` that runs after the control has
    // acted. The base result is returned, so the event still reaches the widget.
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::FocusOut:
        // After the control has acted: every control shows what its model now holds.
        QTimer::singleShot(0, this, [this] { Show(); });
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TimeTriggerPanels::SetStatusLed(int code) {
    // The status lamp is set with 0 as its second code.
    statusLamp_->ChangeColors(code, 0);
}

void TimeTriggerPanels::RefreshTriggerLamp() {
    // The lamp changes only at equivalent-time sampling: the status is not asked otherwise.
    if (bar_.Position() <= kTimeBaseHtLimit) {
        return;
    }
    trigger_.RefreshTriggerLamp(instrument_.GetScopeStatus());
    triggerLamp_->ChangeColors(trigger_.TriggerLampCode(), trigger_.TriggerLampSecondCode());
}

// ---- what the models ask of the window ----

void TimeTriggerPanels::MoveTimeBar(int position) {
    // The bar is moved and applied first, then every control is shown.
    bar_.MoveTo(position);
    Show();
}

void TimeTriggerPanels::TimeBaseIndexSet(int position) {
    // The time-base position is stored in the global `TimeBaseIndex`.
    k740::TimeBaseIndex = position;
}
bool TimeTriggerPanels::RollModeActive() const {
    return k740::RollModeActive;
}
void TimeTriggerPanels::CloseHelpBubble() {
    k740::HideHelpBubble();
}
// The position is unused; the shell's hook, when set, works out the roll speed again.
void TimeTriggerPanels::FollowRollSpeed(int) {
    if (shell_.followRollSpeed) {
        shell_.followRollSpeed();
    }
}
// The samples in view are told by the sweep bar's help bubble.
void TimeTriggerPanels::ShowViewLength(int samples) {
    // For example, 2500 samples sets the note to "2500 samples in view".
    SetHelpBubbleNote(kControlSweepBar, std::to_string(samples) + " samples in view");
}
void TimeTriggerPanels::HideHelpBubble() {
    k740::HideHelpBubble();
}
// The HT switch ends roll mode through the display-mode switch; without it only the flag goes.
void TimeTriggerPanels::EndRollMode() {
    if (shell_.endRollMode) {
        shell_.endRollMode();
    } else {
        k740::RollModeActive = false;
    }
}
void TimeTriggerPanels::ShowEquivalentTimeItems(bool on) {
    // The ETS item and the trigger lamp are shown or hidden together.
    if (etsItem_ != nullptr) {
        etsItem_->setVisible(on);
    }
    if (triggerLamp_ != nullptr) {
        triggerLamp_->setVisible(on);
    }
}
void TimeTriggerPanels::SetAcquisitionEnabled(bool on) {
    // Without a shell hook, this does nothing.
    if (shell_.setAcquisitionEnabled) {
        shell_.setAcquisitionEnabled(on);
    }
}
void TimeTriggerPanels::SetHoldActive(bool on) {
    // The hold state is written to the global `HoldActive`.
    k740::HoldActive = on;
}
void TimeTriggerPanels::SetAutoCenterPending() {
    // Without a shell hook, the pending auto-centre is dropped.
    if (shell_.autoCentrePending) {
        shell_.autoCentrePending();
    }
}

} // namespace k740
