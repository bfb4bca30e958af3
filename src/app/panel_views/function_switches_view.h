// The row of fourteen function switches (ids 5901..5914) in the main window's function area:
// faces, names and drag pointer from the function plug-in; a release over a channel button
// puts the function on that channel, a key on a switch that is off opens the "Set to" dialog.
#pragma once
#include <QCursor>
#include <QPointer>
#include <array>
#include <memory>

#include "analysis/function_switches.h"
#include "app/widgets/tswitch.h"

namespace k740 {

class FNCSwitchClass;

// The switch's state shows the host's; its click is the host's release.
class FunctionSwitchModel : public SwitchModel {
public:
    FunctionSwitchModel(FunctionSwitches& host, int n, std::function<int()> channelUnderPointer,
                        std::function<void()> changed);
    void Toggle() override;
    void LoadState() override {}
    void Sync() { SetStateValue(host_.On(n_) ? 1 : 0); }

private:
    FunctionSwitches& host_;
    int n_;
    std::function<int()> channelUnderPointer_;
    std::function<void()> changed_;
};

class FunctionSwitchesView {
public:
    // plugin: the opened function library (nullptr: no faces, every switch disabled).
    FunctionSwitchesView(QWidget* area, FunctionSwitches& host, void* plugin);
    // The switches go before their models.
    ~FunctionSwitchesView();

    // Shows the host's states again (after a channel switch or window changed them).
    void Sync();
    FNCSwitchClass* Switch(int n) const { return switches_[n - 1].data(); }
    // The channel (0..3) whose channel button is under the global point, -1 when none.
    static int ChannelAt(const QPoint& global);

private:
    FunctionSwitches& host_;
    std::array<std::unique_ptr<FunctionSwitchModel>, kFunctionCount> models_;
    std::array<QPointer<FNCSwitchClass>, kFunctionCount> switches_{};
};

class FNCSwitchClass : public TSwitch {
public:
    FNCSwitchClass(QWidget* area, int n, FunctionSwitchModel& model, QPixmap face,
                   QCursor dragPointer, std::function<void()> keyDialog);

protected:
    Indicator IndicatorKind() const override { return Indicator::RedGreen; }
    QPixmap FaceBitmap(bool) const override { return face_; }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap face_;
    QCursor dragPointer_;
    std::function<void()> keyDialog_;
};

} // namespace k740
