// Reading, selecting, editing and writing the device registry.
#include "devices/device_registry.h"

#include "platform/profile.h"
#include "settings/settings_location.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace k740 {
namespace {

constexpr const char* kOscilloscope = "Oscilloscope";
// Length limits passed to ReadString for names, codes and server texts.
constexpr std::size_t kShortText = 15;
constexpr std::size_t kCodeText = 26;
constexpr std::size_t kServerText = 256;
constexpr int kDefaultEppBase = 0x378;

// The eight accepted base addresses; a base read from the file that is not among them becomes the
// first.
constexpr std::array<int, 8> kBases = {0x100, 0x108, 0x110, 0x118, 0x120, 0x128, 0x130, 0x138};

std::string DeviceSection(int number) {
    return "Device_" + std::to_string(number);
}

std::string BaseText(int base) {
    char text[8];
    // The base is written in lower-case hex with a 0x prefix, such as "0x108". ParseBase compares
    // without regard to case, so "0X108" is read back as 0x108.
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(base));
    return text;
}

int ParseBase(std::string_view text) {
    for (int base : kBases) {
        if (EqualNoCase(text, BaseText(base)))
            return base;
    }
    return kBases[0];
}

// Hexadecimal digits without a prefix; anything else keeps the usual port base.
int ParseEppBase(std::string_view text) {
    // "378" gives 0x378. "0x378" has an 'x' and gives the default. At most seven digits keep the
    // value below 2^28, so the int cannot overflow.
    if (text.empty() || text.size() > 7)
        return kDefaultEppBase;
    int value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return kDefaultEppBase;
        value = value * 16 + digit;
    }
    return value;
}

std::string HexText(int value) {
    char text[16];
    // The text has no prefix, the form ParseEppBase reads back: 0x278 gives "278".
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}

TDevice ReadDevice(const ProfileDocument& file, const std::string& section) {
    // Every key has a default, so a missing section yields a complete record. EPP_version "1.7" in
    // any case gives 1 and any other text gives 2; Remote is true only for "ON". SetMode, SetCode
    // and the links are not set here.
    TDevice device;
    device.Name = file.ReadString(section, "Name", "Default", kShortText);
    device.Type = file.ReadString(section, "Type", "Oscilloscope", kShortText);
    device.Version = file.ReadString(section, "Version", "QX 350", kShortText);
    device.Base = ParseBase(file.ReadString(section, "Base", "0x100", kCodeText));
    device.Code = LeadingInteger(file.ReadString(section, "Code", "7", kCodeText));
    device.EppBase = ParseEppBase(file.ReadString(section, "EPP", "378", kCodeText));
    device.EppVersion =
        EqualNoCase(file.ReadString(section, "EPP_version", "1.9", kCodeText), "1.7") ? 1 : 2;
    device.Server = file.ReadString(section, "Server", "<no server>", kServerText);
    device.Port = file.ReadInt(section, "Port", kDefaultServerPort);
    device.Remote = EqualNoCase(file.ReadString(section, "Remote", "OFF", kCodeText), "ON");
    return device;
}

// Each key is written on its own, so a refused value (say a name with a line break) leaves
// that key's previous value and still writes the rest.
void WriteDevice(ProfileDocument& file, const std::string& section, const TDevice& device) {
    file.Set(section, "Name", device.Name);
    file.Set(section, "Type", device.Type);
    file.Set(section, "Version", device.Version);
    // A base outside kBases is not written, so the file keeps its earlier value. EppVersion,
    // SetMode and SetCode are never written.
    if (std::find(kBases.begin(), kBases.end(), device.Base) != kBases.end())
        file.Set(section, "Base", BaseText(device.Base));
    file.Set(section, "Code", std::to_string(device.Code));
    file.Set(section, "EPP", HexText(device.EppBase));
    file.Set(section, "Server", device.Server);
    file.Set(section, "Port", std::to_string(device.Port));
    file.Set(section, "Remote", device.Remote ? "ON" : "OFF");
}

} // namespace

// Assignment copies the listed fields but not Next and Previous, so a copy starts unlinked;
// AppendDevice links it.
TDevice::TDevice(const TDevice& other) {
    *this = other;
}

TDevice& TDevice::operator=(const TDevice& other) {
    Name = other.Name;
    Type = other.Type;
    Version = other.Version;
    Base = other.Base;
    Code = other.Code;
    EppBase = other.EppBase;
    EppVersion = other.EppVersion;
    Remote = other.Remote;
    Server = other.Server;
    Port = other.Port;
    SetMode = other.SetMode;
    SetCode = other.SetCode;
    return *this;
}

DeviceRegistry::DeviceRegistry(InstrumentSelection instrument)
    : instrument_(std::move(instrument)) {}

DeviceRegistry::~DeviceRegistry() {
    // The registry owns every record in its list and frees them here.
    Clear();
}

void DeviceRegistry::Clear() {
    // The list is circular and never reaches null, so the loop counts count_ records instead of
    // testing for nullptr; head_ is cleared afterwards.
    while (count_ > 0) {
        TDevice* next = head_->Next;
        delete head_;
        head_ = next;
        --count_;
    }
    head_ = nullptr;
}

void DeviceRegistry::ReadRegistry(const std::string& file) {
    Clear();
    const ProfileDocument registry(ReadWholeFile(ResolveSettingsPath(file)).value_or(""));
    // A missing or unreadable file gives an empty document, Number 0, and so the
    // fresh-installation path below.
    const int number = std::clamp(registry.ReadInt(kOscilloscope, "Number", 0), 0, kMaxDevices);
    // Any "Use" outside the list selects nothing; clamping keeps the arithmetic in range.
    indexInUse_ = std::clamp(registry.ReadInt(kOscilloscope, "Use", 1), 0, kMaxDevices + 1) - 1;
    for (int i = 1; i <= number; ++i)
        AppendDevice(ReadDevice(registry, DeviceSection(i)));
    if (number == 0) {
        // A fresh installation: the program runs on address 0 of the usual port, so the lists
        // show that device, and it is written back at the end.
        TDevice device = ReadDevice(ProfileDocument(""), DeviceSection(1));
        device.Code = 0;
        AppendDevice(device);
        indexInUse_ = 0;
    }
    SelectDevice(DeviceInUse());
}

bool DeviceRegistry::WriteRegistry(const std::string& file) const {
    // Sections Device_1..Device_count_ are written in list order. Sections left over from a longer
    // list are not removed. The result depends only on writing Number and Use.
    return EditProfile(ResolveSettingsPath(file), [this](ProfileDocument& registry) {
        TDevice* device = head_;
        for (int k = 1; k <= count_; ++k, device = device->Next)
            WriteDevice(registry, DeviceSection(k), *device);
        return registry.Set(kOscilloscope, "Number", std::to_string(count_)) &&
               registry.Set(kOscilloscope, "Use", std::to_string(indexInUse_ + 1));
    });
}

// The address code is stored even when no hardware callbacks are set. Hardware is torn down before
// the EPP base changes, and each callback runs only when present.
bool DeviceRegistry::SelectDevice(const TDevice* device) {
    if (device == nullptr)
        return false;
    deviceAddress_ = device->Code;
    if (instrument_.DeInitHardware)
        instrument_.DeInitHardware();
    if (instrument_.SetEPPBase)
        instrument_.SetEPPBase(device->EppBase);
    return true;
}

// A linear walk from head_, so each lookup costs index steps.
TDevice* DeviceRegistry::DeviceAt(int index) const {
    if (index < 0 || index >= count_)
        return nullptr;
    TDevice* device = head_;
    while (index-- > 0)
        device = device->Next;
    return device;
}

// Inserting before head_ puts the new record at the tail of the circular list, and a first record
// links to itself. The registry owns the returned record.
TDevice* DeviceRegistry::AppendDevice(const TDevice& record) {
    TDevice* device = new TDevice(record);
    if (head_ == nullptr) {
        device->Previous = device;
        device->Next = device;
        head_ = device;
    } else {
        TDevice* last = head_->Previous;
        device->Next = head_;
        device->Previous = last;
        last->Next = device;
        head_->Previous = device;
    }
    ++count_;
    return device;
}

bool DeviceRegistry::RemoveDevice(int index) {
    TDevice* device = DeviceAt(index);
    // The last remaining record cannot be removed, so a list that was read never becomes empty.
    if (device == nullptr || count_ < 2)
        return false;
    if (device == head_)
        head_ = device->Next;
    device->Previous->Next = device->Next;
    device->Next->Previous = device->Previous;
    delete device;
    --count_;
    // Removing the record in use moves the selection to the first. Removing an earlier one shifts
    // the index down so it names the same record: in use 3, remove 1, gives 2. SelectDevice is not
    // called here.
    if (index == indexInUse_)
        indexInUse_ = 0;
    else if (index < indexInUse_)
        --indexInUse_;
    return true;
}

std::vector<std::string> DeviceRegistry::DeviceNames() const {
    // Names come in list order, the same order as the indices and the Device_k sections.
    std::vector<std::string> names;
    TDevice* device = head_;
    for (int i = 0; i < count_; ++i, device = device->Next)
        names.push_back(device->Name);
    return names;
}

} // namespace k740
