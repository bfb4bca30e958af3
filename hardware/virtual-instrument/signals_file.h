// The service's settings file: which signals the virtual instruments see and how they misbehave.
//
//   # comment
//   A sine frequency=1000 amplitude=1.0 offset=0 noise=0.02
//   B square frequency=500 amplitude=0.5
//   EXT square frequency=1000 amplitude=2.5 offset=2.5
//   identification 0x21
//   failed-port-tests 1
//   corrupt-calibration
//   failing-fpga
//   seed 7
//   [device 5]
//   B triangle frequency=2000 amplitude=0.2
//   [usb]
//   A comp
//
// A channel line names A, B or EXT, a shape (sine, square, triangle, noise, dc, comp) and any of
// frequency (Hz), amplitude (V, peak), offset (V), noise (V, peak of added noise); unnamed values
// keep their defaults. Lines before the first section apply to every instrument; a "[device N]"
// section (N 0..15) starts from those and applies to device address N only; a "[usb]" section
// configures the virtual USB instrument.
#pragma once
#include "virtual-instrument/virtual_instrument.h"

#include <map>
#include <string>

namespace k740 {

struct SignalsFile {
    InstrumentOptions defaults;
    std::map<unsigned, InstrumentOptions> devices;
    bool usb = false;
    InstrumentOptions usb_options;

    // The options of device address N: its section or the defaults.
    InstrumentOptions ForDevice(unsigned address) const;
};

// False with a message naming the line when the text is not a valid settings file.
bool ParseSignalsFile(const std::string& text, SignalsFile* file, std::string* error);
bool LoadSignalsFile(const std::string& path, SignalsFile* file, std::string* error);

} // namespace k740
