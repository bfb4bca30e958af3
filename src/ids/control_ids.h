// Ids of the resource library's dialog templates and of the controls in them (a control is the
// template item named "id<number>"). The code finds a template or control only through these
// names, and the template checks in tests/app use them too.
#pragma once

namespace k740 {

// Templates.
constexpr int kTemplateMainWindow = 3000;
constexpr int kTemplateColours = 3001;
constexpr int kTemplateAbout = 3002;
constexpr int kTemplateDevice = 3003;
constexpr int kTemplateTechnicalSupport = 3004;
constexpr int kTemplateExit = 3005;
constexpr int kTemplateShielding = 3007;
constexpr int kTemplateDetection = 3008;
constexpr int kTemplateDeviceMode = 3009;
constexpr int kTemplateDeleteDevice = 3010;
constexpr int kTemplateInstrumentTest = 3011;
constexpr int kTemplateWait = 3014;
constexpr int kTemplatePrintProtocol = 3015;
constexpr int kTemplateInformation = 3017;
constexpr int kTemplateCableCheck = 3020;
constexpr int kTemplateCalculator = 3026;
constexpr int kTemplateShapePrediction = 3029;
constexpr int kTemplateRemoteControl = 3140;
constexpr int kTemplateSplash = 3030;
constexpr int kTemplateChat = 3031;
constexpr int kTemplateConnect = 3032;
constexpr int kTemplateConnecting = 3033;
constexpr int kTemplateVoltmeter = 3034;

// Main window (kTemplateMainWindow). Arrays are indexed by channel (A, B, ...) unless they say
// otherwise.
constexpr int kControlDisplay = 6000;      // made by the program, not in the template
constexpr int kControlDisplayPlace = 6001; // the item of the display's size at its place
constexpr int kControlEtsLabel = 29029;    // shown while sampling in equivalent time

// Cursors (made by the program in the cursor area, not in the template).
constexpr int kControlGrid = 5000;
constexpr int kControlHorizontalCursors = 5001;
constexpr int kControlLinkCursors = 5002;
constexpr int kControlReferenceCursor = 5003;
constexpr int kControlVerticalCursors = 5004;
constexpr int kControlTrackCursors = 5129;

// Channels. The function plug-in's "Set to" dialog gives its channel buttons the same ids.
constexpr int kControlChannel[4] = {5005, 5006, 5007, 5008};
constexpr int kControlLineMode = 5009;
constexpr int kControlConverterLimits = 5010;

// Vertical panel.
constexpr int kControlProbeRatio[2] = {5011, 5012};
constexpr int kControlCoupling[2] = {5015, 5016}; // AC/DC
constexpr int kControlAutoVertical[2] = {5043, 5044};
constexpr int kControlRangeMinus[2] = {5095, 5098};
constexpr int kControlRangePlus[2] = {5096, 5097};
constexpr int kControlShielding[2] = {5103, 5104};
constexpr int kControlGround[2] = {5156, 5157};
// The position sliders are placed by the program in pixels, not from the template.
constexpr int kControlFinePosition[2] = {5035, 5037};
constexpr int kControlCoarseOffset[2] = {5036, 5038};

// Time base and sweep.
constexpr int kControlTimeBaseBar = 5058;
constexpr int kControlNormalTimeLabel = 29015; // labels the time-base bar outside roll mode
constexpr int kControlRollTimeLabel = 29057;   // and in roll mode
constexpr int kControlSweepBar = 5059;
constexpr int kControlSweepStepMinus = 5060;
constexpr int kControlSweepStepPlus = 5061;
constexpr int kControlBSweep = 5062;
constexpr int kControlPeak[3] = {5128, 5126, 5127}; // maximum, mean, minimum
constexpr int kControlFullMemory = 5167;
constexpr int kControlMemoryLength = 5148;

// Trigger. Slope and source arrays are indexed by source: A, B, E.
constexpr int kControlFirstSlope[3] = {5047, 5048, 5049};
constexpr int kControlFirstSource[3] = {5050, 5051, 5052};
constexpr int kControlSecondSlope[3] = {5130, 5131, 5132};
constexpr int kControlSecondSource[3] = {5133, 5134, 5135};
constexpr int kControlTriggerFilter[2] = {5158, 5159};
constexpr int kControlStart = 5053;
constexpr int kControlTriggerMode = 5054;
constexpr int kControlLevelToMiddle = 5055;
constexpr int kControlHtMode = 5057;
constexpr int kControlHtLength = 5145;
constexpr int kControlHtLengthUp = 5146;
constexpr int kControlHtLengthDown = 5147;
constexpr int kControlFilter = 5056;
constexpr int kControlFilterConstant = 5137;
constexpr int kControlFilterConstantUp = 5138;
constexpr int kControlFilterConstantDown = 5139;
constexpr int kControlFilterTimeUnit = 5165;
constexpr int kControlCounter = 5141;
constexpr int kControlCounterConstant = 5140;
constexpr int kControlCounterConstantUp = 5143;
constexpr int kControlCounterConstantDown = 5144;
constexpr int kControlTriggerLamp = 5150;
constexpr int kControlStatusLamp = 5151;
constexpr int kControlTimeLengthLabel = 5161;
constexpr int kControlTimeLength = 5162;
constexpr int kControlTimeLengthUp = 5163;
constexpr int kControlTimeLengthDown = 5164;
constexpr int kControlHold = 5166;

// Data file panel.
constexpr int kControlBrowseSave = 5067;
constexpr int kControlBrowseLoad = 5068;
constexpr int kControlSaveName = 5118;
constexpr int kControlLoadName = 5119;
constexpr int kControlSaveNumber = 5116;
constexpr int kControlLoadNumber = 5117;
constexpr int kControlSaveNumberUp = 5113;
constexpr int kControlSaveNumberDown = 5112;
constexpr int kControlLoadNumberUp = 5115;
constexpr int kControlLoadNumberDown = 5114;
constexpr int kControlSave = 5124;
constexpr int kControlLoad = 5125;
constexpr int kControlAutoSave = 5160;

// Roll mode.
constexpr int kControlRollMode = 5168;
constexpr int kControlRollSpeed = 5169;
constexpr int kControlRollRecord = 5170;
constexpr int kControlRollRecordName = 5171;

// Read-out: four texts per channel from the first id (coupling, volts per division, reference
// reading, difference reading), then four time texts from kControlTimeTexts (time per division,
// time of V1, time difference, frequency).
constexpr int kControlChannelTexts[2] = {5069, 5073};
constexpr int kControlTimeTexts = 5085;
constexpr int kControlChannelColour[2] = {5110, 5109};

// Devices.
constexpr int kControlDeviceInUse = 5120;
constexpr int kControlOtherDevices = 5121;

// Every template dialog: its OK and Cancel buttons.
constexpr int kControlOk = 1;
constexpr int kControlCancel = 2;

// About (kTemplateAbout) and technical support (kTemplateTechnicalSupport).
constexpr int kControlAboutDriverLine = 101;
constexpr int kControlSupportMail = 101;
constexpr int kControlSupportWebPage = 102;

// Colours (kTemplateColours): the button that puts the default colours back. Each colour's
// button and swatch are in the colour dialog's own table.
constexpr int kControlColoursDefaults = 120;

// Device (kTemplateDevice), its mode (kTemplateDeviceMode) and deleting one
// (kTemplateDeleteDevice).
constexpr int kControlDeviceName = 101;
constexpr int kControlDeviceType = 102;
constexpr int kControlDeviceVersion = 103;
constexpr int kControlDevicePortBase = 104;
constexpr int kControlDeviceCode = 105;
constexpr int kControlDeviceModeButton = 106;
constexpr int kControlDeviceServer = 109;
constexpr int kControlDevicePort = 110;
constexpr int kControlDeviceRemote = 111;
constexpr int kControlModeStandard = 101;
constexpr int kControlModeExtended = 102;
constexpr int kControlModeCode = 103;
constexpr int kControlDeleteDeviceList = 101;

// Detection (kTemplateDetection), shielding (kTemplateShielding) and the instrument test
// (kTemplateInstrumentTest).
constexpr int kControlDetectionList = 101;
constexpr int kControlDetectionFirstPortMode = 102; // checked when no port test failed
constexpr int kControlDetectionSecondPortMode = 103;
constexpr int kControlShieldingDepth = 101;
constexpr int kControlTestApply = 100;
constexpr int kControlTestInstructions = 101;

// Printing the protocol (kTemplatePrintProtocol): a box per trace and per loaded trace (channels
// A..D from the first id), the parts of the page, black or colour, and the preview.
constexpr int kControlPrintFirstTrace = 101;
constexpr int kControlPrintFirstLoadedTrace = 105;
constexpr int kControlPrintVertical = 109;
constexpr int kControlPrintHorizontal = 110;
constexpr int kControlPrintReference = 111;
constexpr int kControlPrintGrid = 112;
constexpr int kControlPrintBlack = 113;
constexpr int kControlPrintColour = 114;
constexpr int kControlPrintPreview = 115;

// Remote control (kTemplateRemoteControl).
constexpr int kControlRemoteControlOn = 101;
constexpr int kControlRemoteControlPort = 102;
constexpr int kControlRemoteControlState = 103;

// Shape prediction (kTemplateShapePrediction).
constexpr int kControlShapePredictionLevel = 101;
constexpr int kControlShapePredictionMiddle = 102;

// Calculator (kTemplateCalculator): the read-out; each key's id is its character code.
constexpr int kControlCalculatorReadOut = 400;

// Chat (kTemplateChat): the history is made by the program in the window.
constexpr int kControlChatHistory = 101;
constexpr int kControlChatLine = 102;
constexpr int kControlChatSend = 103;

// Connecting to a server (kTemplateConnect, then kTemplateConnecting).
constexpr int kControlConnectServer = 101;
constexpr int kControlConnectPort = 102;
constexpr int kControlConnectEdit = 103;
constexpr int kControlConnectingProgress = 101;

// Voltmeter (kTemplateVoltmeter): the read-out.
constexpr int kControlVoltmeterReadOut = 101;

} // namespace k740
