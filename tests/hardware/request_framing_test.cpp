// The service's request framing: whole requests only, presets reach the output buffer, replies
// carry at most the output length, malformed headers end the stream.
#include "port_requests.h"
#include "zulepbd/request_framing.h"

#include <gtest/gtest.h>

namespace k740 {
namespace {

using test::Words;

// Records what it was asked and answers with a fixed verdict and claimed length.
class RecordingDevice : public ZulepbDevice {
public:
    bool IoControl(uint32_t code, const uint8_t* input, uint32_t input_length, uint8_t* output,
                   uint32_t output_length, uint32_t* returned) override {
        last_code = code;
        last_input.assign(input, input + input_length);
        last_output.assign(output, output + output_length);
        for (uint32_t i = 0; i < output_length; ++i)
            output[i] = static_cast<uint8_t>(output[i] + 1);
        *returned = claimed;
        ++calls;
        return verdict;
    }
    uint32_t last_code = 0;
    std::vector<uint8_t> last_input, last_output;
    uint32_t claimed = 0;
    bool verdict = true;
    int calls = 0;
};

TEST(RequestFraming, ServesWholeRequestsWithTheirPresetAndKeepsTheRest) {
    RecordingDevice device;
    device.claimed = 3;
    std::vector<uint8_t> in = Words({0x77, 2, 4, 3});
    in.insert(in.end(), {0xA1, 0xA2, 0xB1, 0xB2, 0xB3});
    const std::vector<uint8_t> next = {0x55, 0x66};
    std::vector<uint8_t> reply, scratch;
    // Byte by byte, the request is incomplete until its last preset byte arrives.
    std::vector<uint8_t> partial;
    for (size_t i = 0; i + 1 < in.size(); ++i) {
        partial.push_back(in[i]);
        EXPECT_EQ(ServeOneRequest(device, partial, reply, scratch), FrameResult::Incomplete);
    }
    EXPECT_EQ(device.calls, 0);
    in.insert(in.end(), next.begin(), next.end());
    EXPECT_EQ(ServeOneRequest(device, in, reply, scratch), FrameResult::Served);
    EXPECT_EQ(device.last_code, 0x77u);
    EXPECT_EQ(device.last_input, (std::vector<uint8_t>{0xA1, 0xA2}));
    EXPECT_EQ(device.last_output, (std::vector<uint8_t>{0xB1, 0xB2, 0xB3, 0x00}));
    EXPECT_EQ(reply, (std::vector<uint8_t>{1, 0, 0, 0, 3, 0, 0, 0, 0xB2, 0xB3, 0xB4}));
    EXPECT_EQ(in, next) << "the following bytes stay for the next request";
}

TEST(RequestFraming, RepliesNeverExceedTheOutputAndFailuresCarryNoBytes) {
    struct Case {
        bool verdict;
        uint32_t claimed;
        uint32_t output_length;
        uint32_t expected_length;
    };
    for (const Case& c :
         {Case{true, 100, 4, 4}, Case{true, 2, 4, 2}, Case{false, 4, 4, 0}, Case{true, 5, 0, 0}}) {
        RecordingDevice device;
        device.verdict = c.verdict;
        device.claimed = c.claimed;
        std::vector<uint8_t> in = Words({1, 0, c.output_length, 0}), reply, scratch;
        ASSERT_EQ(ServeOneRequest(device, in, reply, scratch), FrameResult::Served);
        ASSERT_EQ(reply.size(), 8 + c.expected_length);
        EXPECT_EQ(reply[0], c.verdict ? 1 : 0);
        EXPECT_EQ(reply[4], c.expected_length);
    }
}

TEST(RequestFraming, HeadersThatCannotBeFollowedAreRefused) {
    const std::vector<uint8_t> bad[] = {
        Words({1, kZulepbMaxInput + 1, 0, 0}),
        Words({1, 0, kZulepbMaxOutput + 1, 0}),
        Words({1, 0, 8, 9}),
        Words({1, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}),
    };
    for (const auto& header : bad) {
        RecordingDevice device;
        std::vector<uint8_t> in = header, reply, scratch;
        in.push_back(0x42);
        EXPECT_EQ(ServeOneRequest(device, in, reply, scratch), FrameResult::Malformed);
        EXPECT_EQ(reply, Words({0, 0}));
        EXPECT_TRUE(in.empty());
        EXPECT_EQ(device.calls, 0);
    }
}

} // namespace
} // namespace k740
