// The front panel's second half in the main window: the time-base bar with its two captions,
// the time base and sweep panel and the trigger panel. It owns their models, wires them to the
// instrument, the display, the read-out and the acquisition cycle, and keeps the widgets that draw
// them in areas area_timebase and area_trigger of the main template.
#pragma once
#include <QObject>
#include <QScrollBar>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "panels/sweep_panel.h"
#include "panels/time_base_bar.h"
#include "panels/trigger_panel.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace k740 {

class ReadoutModel;
class TDisplay;
class TLed;
class TSwitch;
class TXEdit;

// The display's time-base scroll bar (kControlTimeBaseBar): it forwards the user's moves to its
// model and shows the position the model applied.
class TTimeSBar : public QScrollBar {
public:
    TTimeSBar(QWidget* form, TimeBaseBar& model);
    // Range and position from the model, without a change notification.
    void Show();

private:
    TimeBaseBar& model_;
};

// The sweep scroll bar (kControlSweepBar) over the acquisition memory, with its Start/End popup
// menu.
class TSweepScrollBar : public QScrollBar {
public:
    TSweepScrollBar(QWidget* form, SweepScroll& model);
    void Show();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    SweepScroll& model_;
};

// What the panels need of the main window beyond the instrument and the display.
struct PanelShell {
    std::function<void(bool)> setAcquisitionEnabled;
    std::function<void()> autoCentrePending;
    // The recordings of roll mode; none until the roll view gives them.
    RollEvents* roll = nullptr;
    // Roll mode: the roll speed worked out again after a time-base change, and roll mode ended
    // by the HT switch.
    std::function<void()> followRollSpeed;
    std::function<void()> endRollMode;
};

class TimeTriggerPanels final : public QObject,
                                private TimeBaseHooks,
                                private SweepHooks,
                                private TriggerHooks {
public:
    TimeTriggerPanels(QWidget* form, TDisplay& display, ReadoutModel* readout, PanelShell shell);
    // Writes every key of the three, as each control does when it is destroyed.
    ~TimeTriggerPanels() override;

    // Set-up in the order of construction: the bar, the sweep panel, the trigger panel.
    void SetUp();
    // The settings messages reach the bar and the panels' switches through these receivers.
    std::vector<SettingsReceiver*> Receivers();

    // The acquisition cycle's view of the trigger panel.
    int TriggerMode() const { return trigger_.ModeInForce(); }
    int StartButtonState() const { return trigger_.StartState(); }
    void SetStartButtonState(int state) { trigger_.SetStartState(state); }
    void SetStatusLed(int code);
    // Once per idle cycle: the trigger lamp from the equivalent-time fill.
    void RefreshTriggerLamp();

    TimeBaseBar& Bar() { return bar_; }
    // Moves the bar to the position, applies it and shows it.
    void MoveTimeBar(int position);
    SweepPanel& Sweep() { return sweep_; }
    TriggerPanel& Trigger() { return trigger_; }
    // Shows every control as its model now stands.
    void Show();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // TimeBaseHooks, SweepHooks, TriggerHooks
    void TimeBaseIndexSet(int position) override;
    bool RollModeActive() const override;
    void CloseHelpBubble() override;
    void FollowRollSpeed(int position) override;
    void ShowViewLength(int samples) override;
    void HideHelpBubble() override;
    void EndRollMode() override;
    void ShowEquivalentTimeItems(bool on) override;
    void SetAcquisitionEnabled(bool on) override;
    void SetHoldActive(bool on) override;
    void SetAutoCenterPending() override;

    void BuildTimeBase(QWidget* form);
    void BuildTrigger(QWidget* form);
    TXEdit* Edit(QWidget* form, int id, int maxLength);
    TSwitch* Arrow(QWidget* form, int id, bool up, std::function<void()> step);
    void Watch(QWidget* widget);

    PanelShell shell_;
    NoRollEvents noRoll_;
    InstrumentLayerOperations instrument_;
    TDisplay& display_;
    TimeBaseBar bar_;
    SweepPanel sweep_;
    TriggerPanel trigger_;

    TTimeSBar* timeBar_ = nullptr;
    TSweepScrollBar* sweepBar_ = nullptr;
    QLineEdit* memoryLength_ = nullptr;
    TSwitch* normalText_ = nullptr;
    TSwitch* rollText_ = nullptr;
    TXEdit* htEdit_ = nullptr;
    TXEdit* filterEdit_ = nullptr;
    TXEdit* counterEdit_ = nullptr;
    TXEdit* timeEdit_ = nullptr;
    QComboBox* filterUnit_ = nullptr;
    TLed* triggerLamp_ = nullptr;
    TLed* statusLamp_ = nullptr;
    QWidget* etsItem_ = nullptr;
    std::vector<QWidget*> rollOnly_;
    TSwitch* hold_ = nullptr;
    std::vector<QWidget*> widgets_;
    // The spin buttons' switches: each click is one step of its edit.
    std::array<PanelSwitch, 8> arrows_;
    std::size_t arrowsUsed_ = 0;
};

} // namespace k740
