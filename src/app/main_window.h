// The main window: the client of the frame, built from dialog template 3000. It owns the trace
// display, the read-out labels, the device lists and the acquisition cycle with its link test.
#pragma once
#include <QTimer>
#include <QWidget>
#include <memory>

#include "app/acquisition_cycle.h"
#include "devices/device_registry.h"
#include "display/readout.h"

class QComboBox;

namespace k740 {

class TDisplayView;

class TMainWindow : public QWidget, private CyclePanels {
public:
    explicit TMainWindow(DeviceRegistry& registry);
    // Writes the device registry back.
    ~TMainWindow() override;

    // Builds the display, the read-out labels and the device lists inside the template.
    void CreateChildren(const DisplayColours& colours);
    // Starts the link test, loads the stored settings and checks the dialog font; false when
    // the font is missing and the program cannot go on.
    bool SetUp();

    // One acquisition step; true when it brought something new (see AcquisitionCycle::Step).
    bool AcquisitionStep();
    void LinkCheck();
    void SetAcquisitionEnabled(bool on) { cycle_->SetAcquisitionEnabled(on); }
    bool AcquisitionEnabled() const { return cycle_ && cycle_->AcquisitionEnabled(); }
    uint64_t RecordsTaken() const { return cycle_ ? cycle_->RecordsTaken() : 0; }
    TDisplayView* DisplayView() const { return view_; }
    ReadoutModel& Readout() { return readout_; }

    // Applies the stored vertical settings, time base and channel switches of A and B the way
    // their panels do when they are set up.
    void ApplyStoredSettings();

private:
    void SwitchDevice(int index);
    void BindReadoutLabels();
    void FillDeviceLists();

    DeviceRegistry& registry_;
    QWidget* form_ = nullptr;
    TDisplayView* view_ = nullptr;
    QComboBox* deviceList_ = nullptr;
    std::unique_ptr<AcquisitionCycle> cycle_;
    ReadoutModel readout_;
    QTimer linkTimer_;
    bool linkCheckBusy_ = false;
};

} // namespace k740
