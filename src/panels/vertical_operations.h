// The instrument operations the vertical panel calls, as one interface: the program passes the
// instrument layer's, tests a recording stand-in.
#pragma once
#include <cstdint>

namespace k740 {

class VerticalOperations {
public:
    virtual ~VerticalOperations() = default;
    virtual void Set110(int channel, std::uint8_t position) = 0;
    virtual void SetDC(int channel, std::uint8_t on) = 0;
    virtual void SetGround(int channel, std::uint8_t on) = 0;
    virtual void SetShielding(int channel, std::uint8_t on) = 0;
    virtual void SetRange(int channel, int range) = 0;
    virtual void SetVert1(int channel, std::uint8_t value) = 0;
    virtual void SetVert2(int channel, std::uint8_t value) = 0;
    // The applied positions as the instrument reports them (ScopeStatus bytes 1..4).
    virtual int FinePosition(int channel) const = 0;
    virtual int CoarseOffset(int channel) const = 0;
};

// The instrument layer's operations.
class InstrumentVerticalOperations final : public VerticalOperations {
public:
    void Set110(int channel, std::uint8_t position) override;
    void SetDC(int channel, std::uint8_t on) override;
    void SetGround(int channel, std::uint8_t on) override;
    void SetShielding(int channel, std::uint8_t on) override;
    void SetRange(int channel, int range) override;
    void SetVert1(int channel, std::uint8_t value) override;
    void SetVert2(int channel, std::uint8_t value) override;
    int FinePosition(int channel) const override;
    int CoarseOffset(int channel) const override;
};

} // namespace k740
