// Ids of the frame's menu commands: the frame's menu table, the handlers bound to it and the
// toolkit-free decisions about them all name a command by these constants.
#pragma once

namespace k740 {

// File menu.
constexpr int kCommandLoadDefaultSettings = 111;
constexpr int kCommandLoadSettingsFromFile = 115;
constexpr int kCommandSaveSettingsToFile = 102;
constexpr int kCommandPrintProtocol = 104;
constexpr int kCommandPrintPreview = 123;
constexpr int kCommandPrintSetUp = 114;
constexpr int kCommandCopyTraceValues = 121;
constexpr int kCommandSaveDisplayBitmap = 124;
constexpr int kCommandSaveDisplayBitmapWhite = 125; // the same picture on a white ground
constexpr int kCommandExportWaveformCsv = 151;
constexpr int kCommandOpenRollDataFile = 135;
constexpr int kCommandOpenCurrentRecording = 136;
constexpr int kCommandExit = 105;

// Device menu.
constexpr int kCommandChangeDevice = 106;
constexpr int kCommandAddDevice = 107;
constexpr int kCommandDeleteDevice = 122;
constexpr int kCommandDetectDevices = 117;
constexpr int kCommandTestInstrument = 112;
constexpr int kCommandShielding = 120;

// Options menu.
constexpr int kCommandColours = 113;
constexpr int kCommandHelpBubbles = 119;
constexpr int kCommandCompensationGenerator = 134;
constexpr int kCommandShapePrediction = 137;
constexpr int kCommandCalculator = 133;
constexpr int kCommandMeasurements = 150;
constexpr int kCommandChat = 138;
constexpr int kCommandRemoteControl = 140;

// Help menu.
constexpr int kCommandHelpContents = 108;
constexpr int kCommandHelpKeywordSearch = 127;
constexpr int kCommandHelpOnUsingHelp = 109;
constexpr int kCommandInformation = 126;
constexpr int kCommandTechnicalSupport = 118;
constexpr int kCommandWebPage = 132;
constexpr int kCommandAbout = 110;

} // namespace k740
