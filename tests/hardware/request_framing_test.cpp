// The service's request framing: whole requests only, presets reach the output buffer, replies
// carry at most the output length, malformed headers end the stream.
#include "port_requests.h"
#include "wire/little_endian.h"
#include "wire/transfer_trim.h"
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

// Several requests sent in one message: served in order, one reply each in the same order, a
// failed one answered as failed without disturbing the others; the reply limit and a malformed
// header stop the run, an incomplete request waits.
TEST(RequestFraming, ServesRequestsThatArriveTogetherInOrderWithTheirOwnReplies) {
    class CountingDevice : public ZulepbDevice {
    public:
        bool IoControl(uint32_t code, const uint8_t*, uint32_t, uint8_t* output,
                       uint32_t output_length, uint32_t* returned) override {
            codes.push_back(code);
            if (output_length > 0)
                output[0] = static_cast<uint8_t>(code);
            *returned = output_length;
            return code != 2;
        }
        std::vector<uint32_t> codes;
    };
    std::vector<uint8_t> message;
    for (uint32_t code : {1u, 2u, 3u}) {
        const auto request = Words({code, 0, code == 3 ? 1u : 0u, 0});
        message.insert(message.end(), request.begin(), request.end());
    }
    const auto partial = Words({4, 0, 0});
    message.insert(message.end(), partial.begin(), partial.end());

    CountingDevice device;
    std::vector<uint8_t> in = message, reply, scratch;
    ServedRequests served = ServeRequests(device, in, reply, scratch, 1 << 20);
    EXPECT_EQ(served.count, 3);
    EXPECT_FALSE(served.malformed);
    EXPECT_EQ(device.codes, (std::vector<uint32_t>{1, 2, 3}));
    std::vector<uint8_t> expected = Words({1, 0, 0, 0, 1, 1});
    expected.push_back(3);
    EXPECT_EQ(reply, expected);
    EXPECT_EQ(in, partial) << "the incomplete request waits for its rest";

    // A limit of one reply byte serves one request per call.
    CountingDevice limited;
    in = message;
    reply.clear();
    EXPECT_EQ(ServeRequests(limited, in, reply, scratch, 1).count, 1);
    EXPECT_EQ(limited.codes, (std::vector<uint32_t>{1}));

    // A malformed header after a good request: the good one is answered, then the error reply.
    CountingDevice stopped;
    in = Words({1, 0, 0, 0, 9, kZulepbMaxInput + 1, 0, 0});
    reply.clear();
    served = ServeRequests(stopped, in, reply, scratch, 1 << 20);
    EXPECT_EQ(served.count, 1);
    EXPECT_TRUE(served.malformed);
    EXPECT_EQ(reply, Words({1, 0, 0, 0}));
    EXPECT_TRUE(in.empty());
}

// A whole transfer buffer travels without the zeros that end each channel's half and is restored
// exactly: zeros inside a half stay, a half may be empty or full to its last byte. Other requests,
// and a transfer request with a shorter output, travel as they are.
TEST(RequestFraming, WholeTransferBuffersTravelTrimmedAndAreRestoredExactly) {
    class FillingDevice : public ZulepbDevice {
    public:
        bool IoControl(uint32_t, const uint8_t*, uint32_t, uint8_t* output, uint32_t output_length,
                       uint32_t* returned) override {
            std::copy_n(fill.begin(), std::min<size_t>(output_length, fill.size()), output);
            *returned = output_length;
            return true;
        }
        std::vector<uint8_t> fill;
    };
    struct Case {
        const char* name;
        size_t used_a, used_b; // the halves' lengths up to their last non-zero byte
    };
    for (const Case& c : {Case{"empty", 0, 0}, Case{"one screen", 512, 512}, Case{"only B", 0, 300},
                          Case{"full halves", kTransferHalf, kTransferHalf},
                          Case{"last byte of A", kTransferHalf, 1}}) {
        SCOPED_TRACE(c.name);
        FillingDevice device;
        device.fill.assign(kTransferLength, 0);
        for (size_t i = 0; i < c.used_a; i += 7)
            device.fill[i] = static_cast<uint8_t>(i | 1);
        for (size_t i = 0; i < c.used_b; i += 5)
            device.fill[kTransferHalf + i] = 0x80;
        if (c.used_a > 0)
            device.fill[c.used_a - 1] = 0xFF;
        if (c.used_b > 0)
            device.fill[kTransferHalf + c.used_b - 1] = 0x01;
        for (uint32_t code : {kRequestScopeData, kRequestPreTriggerData, kRequestRollData}) {
            std::vector<uint8_t> in = Words({code, 0, kTransferLength, 0}), reply, scratch;
            ASSERT_EQ(ServeOneRequest(device, in, reply, scratch), FrameResult::Served);
            const uint32_t length = GetU32(reply.data() + 4);
            EXPECT_EQ(GetU32(reply.data()), kReplyDoneTrimmed);
            EXPECT_EQ(length, 4 + c.used_a + c.used_b);
            ASSERT_EQ(reply.size(), 8 + length);
            std::vector<uint8_t> restored(kTransferLength, 0xEE);
            ASSERT_TRUE(RestoreTrimmedTransfer(reply.data() + 8, length, restored.data()));
            EXPECT_EQ(restored, device.fill);
        }
    }
    FillingDevice device;
    device.fill.assign(kTransferLength, 0);
    for (const auto& [code, output] :
         {std::pair{0x77u, kTransferLength}, std::pair{kRequestScopeData, 100u}}) {
        std::vector<uint8_t> in = Words({code, 0, output, 0}), reply, scratch;
        ASSERT_EQ(ServeOneRequest(device, in, reply, scratch), FrameResult::Served);
        EXPECT_EQ(GetU32(reply.data()), 1u);
        EXPECT_EQ(GetU32(reply.data() + 4), output) << "travels whole";
    }
}

TEST(RequestFraming, DamagedTrimmedTransfersAreNotRestored) {
    struct Case {
        const char* name;
        std::vector<uint8_t> form;
    };
    std::vector<uint8_t> a_too_long = Words({kTransferHalf + 1});
    a_too_long.resize(4 + kTransferHalf + 1, 1);
    std::vector<uint8_t> b_too_long = Words({0});
    b_too_long.resize(4 + kTransferHalf + 1, 1);
    std::vector<uint8_t> a_beyond_the_form = Words({10});
    a_beyond_the_form.resize(4 + 9, 1);
    const Case cases[] = {{"no length field", {0, 0, 0}},
                          {"A longer than its half", a_too_long},
                          {"B longer than its half", b_too_long},
                          {"A longer than the form", a_beyond_the_form}};
    for (const Case& c : cases) {
        std::vector<uint8_t> transfer(kTransferLength, 0xEE);
        EXPECT_FALSE(RestoreTrimmedTransfer(c.form.data(), c.form.size(), transfer.data()))
            << c.name;
        EXPECT_EQ(transfer, std::vector<uint8_t>(kTransferLength, 0xEE)) << c.name;
    }
}

} // namespace
} // namespace k740
