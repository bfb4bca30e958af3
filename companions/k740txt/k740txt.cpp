// The wording of the program: messages and captions (1000..1056) and the help bubbles of the
// panel controls, which use the control's id (5000..5167).
#include "k740txt.h"

#include <algorithm>
#include <iterator>

namespace {

// One entry of the lookup table. The text is a string literal, so the pointer k740txt_string
// returns keeps pointing at it for as long as the library stays loaded.
struct Text {
    // The search key. Entries must be strictly ascending by id, and SortedAndShort checks this.
    // The ids have gaps (1006..1009, 1032, 1048..1050 and others), and an id that falls in a gap
    // has no text.
    unsigned int id;
    // A NUL-terminated string. Its length is counted without the terminator, the same way
    // SortedAndShort counts it.
    const char* text;
};

// Sorted by id. Every text fits the program's 127-character text buffer.
constexpr Text kTexts[] = {
    // Frame, help bubbles, trigger mode captions.
    {1000, "Digital Storage Oscilloscope"},
    {1001, "No help is available for this control."},
    {1002, "Single"},
    {1003, "Auto"},
    {1004, "Normal"},
    {1005, "Manual"},

    // Instrument errors at start-up and when the device is switched.
    {1010, "Instrument error"},

    // Measuring protocol.
    {1011, "Measuring Protocol"},
    {1012, "Two-channel digital storage oscilloscope"},
    {1013, "Time base:  "},
    {1014, "Channel A:  "},
    {1015, "Channel B:  "},
    {1016, "Channel C:  "},
    {1017, "Channel D:  "},

    {1020, "The instrument reported a problem while starting. It runs on, but check the results "
           "carefully."},
    {1021, "The instrument's calibration memory failed its check. The instrument runs "
           "uncalibrated, so measured values may be off."},
    {1022, "The instrument could not be started. Simulated traces are shown (demo mode)."},
    {1023, "The instrument did not respond while starting. Simulated traces are shown (demo "
           "mode)."},
    {1024, "The instrument could not be set up. Simulated traces are shown (demo mode)."},
    {1025, "No instrument was found. Check the cable, the power and the device settings. "
           "Simulated traces are shown (demo mode)."},
    {1026, "No instrument answers at device address 0 of the port. Simulated traces are shown "
           "(demo mode)."},
    {1027, "The device is not an oscilloscope, or it could not be configured. Simulated traces "
           "are shown (demo mode)."},

    // Roll-mode recording files.
    {1028, "Recording error"},
    {1029, "Writing to the recording file failed; the disk may be full. Data recorded from now "
           "on may be lost."},
    {1030, "The recording file could not be created. Check that the data directory exists and "
           "can be written."},
    {1031, "Recording file"},

    // Device detection.
    {1033, "Oscilloscope"},
    {1034, "in use"},

    // Shape prediction sensitivity, level 0..4.
    {1035, "Very low"},
    {1036, "Low"},
    {1037, "Medium"},
    {1038, "High"},
    {1039, "Very high"},

    {1040, "Compensation generator on"},

    // Instrument test instructions, shown one after the other.
    {1041, "Instrument test\n\n"},
    {1042, "1. Connect the probe of channel A to the compensation output of the instrument.\n"},
    {1043, "2. Set the switch on the probe to 1:10.\n"},
    {1044, "3. Press the set-up button: the panels are set for the test and the compensation "
           "generator is switched on.\n"},
    {1045, "4. A square wave of about 1 kHz should appear on channel A.\n"},
    {1046, "5. If its corners overshoot or are rounded, turn the trimmer of the probe until "
           "they are square.\n"},
    {1047, "If no trace appears, check the probe, the cable and the device settings."},

    // Waveform files.
    {1051, "The file holds no trace of channel A or channel B."},
    {1052, "Load waveform"},

    {1053, "Connecting to the remote instrument"},
    {1054, "Starting the oscilloscope..."},
    {1055, "Chat"},
    {1056, "Chat with "},
    {1057, "(No server is connected: the line was not sent.)"},

    // Help bubbles by control id.
    {5000, "Grid on or off"},
    {5001, "Horizontal cursors: measure voltages on channels A and B"},
    {5002, "Link the cursors: horizontal and vertical cursors move together"},
    {5003, "Reference cursor: measure voltages against a reference level"},
    {5004, "Vertical cursors: measure time and frequency"},
    {5005, "Show channel A"},
    {5006, "Show channel B"},
    {5007, "Show channel C (a function result)"},
    {5008, "Show channel D (a function result)"},
    {5009, "Join the samples with lines (also turns shape prediction on)"},
    {5010, "Mark samples that reach the converter limits"},
    {5011, "Probe ratio of channel A: 1:1, 1:10 or 1:100"},
    {5012, "Probe ratio of channel B: 1:1, 1:10 or 1:100"},
    {5015, "Coupling of channel A: AC or DC"},
    {5016, "Coupling of channel B: AC or DC"},
    {5035, "Vertical position of channel A (fine)"},
    {5036, "Vertical offset of channel A (coarse)"},
    {5037, "Vertical position of channel B (fine)"},
    {5038, "Vertical offset of channel B (coarse)"},
    {5043, "Keep channel A centred automatically"},
    {5044, "Keep channel B centred automatically"},
    {5047, "Trigger slope of channel A: rising or falling"},
    {5048, "Trigger slope of channel B: rising or falling"},
    {5049, "Trigger slope of the external input: rising or falling"},
    {5050, "Trigger on channel A"},
    {5051, "Trigger on channel B"},
    {5052, "Trigger on the external input"},
    {5053, "Start: a single or manual record, or centre the traces in Auto mode"},
    {5054, "Trigger mode: Auto, Normal, Single or Manual"},
    {5055, "Set the trigger level to the middle of the signal"},
    {5056, "Filter trigger: trigger only when the condition lasts the filter time"},
    {5057, "HT mode: record the signal before the trigger"},
    {5058, "Time per division"},
    {5059, "Move the view through the acquired record"},
    {5060, "Smaller zoom step"},
    {5061, "Larger zoom step"},
    {5062, "Zoom into the acquired record (B sweep)"},
    {5067, "Choose the file to save to"},
    {5068, "Choose the file to load from"},
    {5069, "Coupling and probe ratio of channel A"},
    {5070, "Volts per division of channel A"},
    {5071, "Voltage of cursor H1 against the reference cursor, channel A"},
    {5072, "Voltage between the horizontal cursors, channel A"},
    {5073, "Coupling and probe ratio of channel B"},
    {5074, "Volts per division of channel B"},
    {5075, "Voltage of cursor H1 against the reference cursor, channel B"},
    {5076, "Voltage between the horizontal cursors, channel B"},
    {5085, "Time per division"},
    {5086, "Time at cursor V1"},
    {5087, "Time between the vertical cursors"},
    {5088, "Frequency for the time between the vertical cursors"},
    {5095, "Smaller volts per division for channel A"},
    {5096, "Larger volts per division for channel A"},
    {5097, "Larger volts per division for channel B"},
    {5098, "Smaller volts per division for channel B"},
    {5103, "Shielding of channel A: average several records"},
    {5104, "Shielding of channel B: average several records"},
    {5109, "Colour of channel B"},
    {5110, "Colour of channel A"},
    {5112, "Previous save number"},
    {5113, "Next save number"},
    {5114, "Previous load number"},
    {5115, "Next load number"},
    {5116, "Number added to the save name"},
    {5117, "Number added to the load name"},
    {5118, "Name of the waveform file to save"},
    {5119, "Name of the waveform file to load"},
    {5120, "Instrument in use"},
    {5121, "Instruments"},
    {5124, "Save the traces to a waveform file"},
    {5125, "Load traces from a waveform file"},
    {5126, "Show the mean of the samples of each pixel"},
    {5127, "Show the minimum of the samples of each pixel"},
    {5128, "Show the maximum of the samples of each pixel"},
    {5129, "Track: the second cursor of a pair follows the first"},
    {5130, "Trigger slope of channel A, second condition"},
    {5131, "Trigger slope of channel B, second condition"},
    {5132, "Trigger slope of the external input, second condition"},
    {5133, "Second condition: trigger on channel A"},
    {5134, "Second condition: trigger on channel B"},
    {5135, "Second condition: trigger on the external input"},
    {5137, "Filter time"},
    {5138, "Longer filter time"},
    {5139, "Shorter filter time"},
    {5140, "Number of events to count before triggering"},
    {5141, "Counter trigger: trigger after a number of events"},
    {5143, "More events"},
    {5144, "Fewer events"},
    {5145, "HT mode: samples recorded before the trigger"},
    {5146, "More samples before the trigger"},
    {5147, "Fewer samples before the trigger"},
    {5148, "Samples read per record"},
    {5150, "Equivalent-time sampling: how full the record is (red, yellow, green)"},
    {5151, "Acquisition state of the instrument"},
    {5156, "Connect the input of channel A to ground"},
    {5157, "Connect the input of channel B to ground"},
    {5158, "Trigger filter of channel A"},
    {5159, "Trigger filter of channel B"},
    {5160, "Save the traces automatically once a second"},
    {5161, "Roll mode: length of the recording"},
    {5162, "Length of the recording in seconds"},
    {5163, "Longer recording"},
    {5164, "Shorter recording"},
    {5165, "Unit of the filter time"},
    {5166, "Hold: stop acquiring and keep the traces shown"},
    {5167, "Read the whole acquisition memory"},
    {5168, "Display mode: N normal records, R roll mode (a chart that scrolls to the left)"},
    {5169, "Roll mode: how fast the chart scrolls"},
    {5170, "Record the roll-mode chart to disk"},
    {5171, "Name of the roll-mode recording files (.dta for A, .dtb for B)"},
    {7080, "Another program is using the instrument. Simulated traces are shown (demo mode)."},
    // Measurements window, its log and the waveform export.
    {7200, "Measurements"},
    {7201, "Log to file..."},
    {7202, "Stop log"},
    {7203, "Measurements shown"},
    {7204, "Measurement log"},
    {7205, "Writing the measurement log failed; the disk may be full. Logging has stopped, the "
           "acquisition goes on."},
    {7206, "The measurement log could not be created."},
    {7207, "Waveform export"},
    {7208, "The waveform could not be written."},
    {7209, "Logging to"},
    {7210, "There is no record yet to export."},
};

// The static_assert below runs this at compile time. A table that is out of order, holds a
// duplicate id or has an over-long text therefore stops the build. The binary search in
// k740txt_string would otherwise return wrong or missing texts without any warning.
constexpr bool SortedAndShort() {
    // Both rules are checked in one pass. Entry 0 has nothing before it, so the order check starts
    // from i = 1.
    for (size_t i = 0; i < std::size(kTexts); ++i) {
        // The test is ">=", not ">", so duplicates fail as well as descending pairs. With two
        // entries for 1002, lower_bound would only ever reach the first one. Equal texts under
        // different ids, such as 5058 and 5085, are allowed.
        if (i > 0 && kTexts[i - 1].id >= kTexts[i].id)
            return false;
        // The length is counted by hand so the function stays usable in a constant expression. The
        // count stops at the first NUL, so it excludes the terminator.
        size_t length = 0;
        while (kTexts[i].text[length] != '\0')
            ++length;
        // The limit is inclusive: a text of exactly 127 characters passes, and one of 128 fails
        // the build.
        if (length > 127)
            return false;
    }
    // This is reached only when every entry has passed both the order check and the length check.
    return true;
}
// A failure here is a compile error that carries this message, so no binary is built from a bad
// table.
static_assert(SortedAndShort(), "texts must be sorted by id and at most 127 characters long");

} // namespace

// C linkage gives the function the unmangled name declared in k740txt.h. The lookup is a binary
// search over the sorted table, so its cost grows only with the logarithm of the number of
// entries.
extern "C" const char* k740txt_string(unsigned int id) {
    // The comparator takes an element and the key, in that order, as lower_bound requires. It
    // yields the first entry whose id is not less than the key. For example, id 1006 lands on
    // entry 1010, and 7211 lands on end.
    const auto found =
        std::lower_bound(std::begin(kTexts), std::end(kTexts), id,
                         [](const Text& text, unsigned int key) { return text.id < key; });
    // Both tests are needed. End means the id is above 7210. A different id means the key fell
    // into a gap, as 1006 does when it lands on 1010. Either case returns nullptr, while 1055
    // returns "Chat".
    return found != std::end(kTexts) && found->id == id ? found->text : nullptr;
}
