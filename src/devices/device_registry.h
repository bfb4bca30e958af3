// The device registry: the instruments the program knows, kept in ZUL.INI, as a circular list of
// TDevice records with one device in use.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace k740 {

// One registry entry. Copying a record copies its settings only: a copy starts unlinked, and
// assigning to a linked record keeps its place in the list.
struct TDevice {
    std::string Name;    // at most 14 characters
    std::string Type;    // at most 14 characters
    std::string Version; // at most 14 characters
    std::int32_t Base = 0;
    std::int32_t Code = 0; // device address on its port, 0..15
    std::int32_t EppBase = 0;
    std::int32_t EppVersion = 0; // 1 or 2
    bool Remote = false;
    std::string Server; // host of the remote server, at most 255 characters
    std::int32_t Port = 0;
    // Set only by the device set dialog; neither read from nor written to the file.
    std::int32_t SetMode = 0;
    std::int32_t SetCode = 0;

    TDevice* Previous = nullptr;
    TDevice* Next = nullptr;

    TDevice() = default;
    TDevice(const TDevice& other);
    TDevice& operator=(const TDevice& other);
};

// What selecting a device asks of the instrument layer, bound by the application.
struct InstrumentSelection {
    std::function<void()> DeInitHardware;
    std::function<void(int base)> SetEPPBase;
};

inline constexpr const char* kRegistryFile = "ZUL.INI";
// The TCP port the remote server listens on unless it is told another.
inline constexpr int kDefaultServerPort = 3456;
// More device sections than any port and server list needs; a larger "Number" is damage.
inline constexpr int kMaxDevices = 256;

class DeviceRegistry {
public:
    explicit DeviceRegistry(InstrumentSelection instrument = {});
    ~DeviceRegistry();
    DeviceRegistry(const DeviceRegistry&) = delete;
    DeviceRegistry& operator=(const DeviceRegistry&) = delete;

    // Replaces the list by the file's devices and selects the one in use. A file without
    // devices (or none at all) gives one device at address 0 with the keys' defaults. A "Use"
    // outside the list selects nothing and leaves the instrument layer alone.
    void ReadRegistry(const std::string& file = kRegistryFile);

    // Writes the devices as sections "Device_1".. in list order, then "Number" and "Use".
    bool WriteRegistry(const std::string& file = kRegistryFile) const;

    // Makes the device's Code the device address in use and hands its port base to the
    // instrument layer; false for no device.
    bool SelectDevice(const TDevice* device);

    // The device index steps from the head, or nullptr outside 0..Count() - 1.
    TDevice* DeviceAt(int index) const;

    // Appends a copy of the record at the end of the list.
    TDevice* AppendDevice(const TDevice& device);

    // Unlinks and frees the device at index unless it is the only one. The head moves to the
    // next device when it is removed; the index in use follows its device, and becomes 0 when
    // the device in use itself was removed (the caller then selects the head).
    bool RemoveDevice(int index);

    // The names in list order, for the device drop-down lists.
    std::vector<std::string> DeviceNames() const;

    TDevice* Head() const { return head_; }
    int Count() const { return count_; }
    int IndexInUse() const { return indexInUse_; }
    void SetIndexInUse(int index) { indexInUse_ = index; }
    TDevice* DeviceInUse() const { return DeviceAt(indexInUse_); }
    int DeviceAddress() const { return deviceAddress_; }

private:
    void Clear();

    InstrumentSelection instrument_;
    TDevice* head_ = nullptr;
    int count_ = 0;
    int indexInUse_ = 0;
    int deviceAddress_ = 0;
};

} // namespace k740
