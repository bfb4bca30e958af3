// Request framing, execution on the local instrument layer, and reply building of the server.
#include "signalhub/hub_session.h"

#include "instrument/acquisition_buffers.h"
#include "instrument/data.h"
#include "instrument/instrument_operations.h"
#include "instrument/instrument_state.h"
#include "wire/command_table.h"
#include "wire/little_endian.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

namespace k740 {

namespace {

// A chat request has a 4-byte header: opcode, sequence byte, then a u16 count of the text bytes
// that follow, which includes the terminating NUL.
constexpr size_t kChatHeaderSize = 4;

// Reply for requests with a 16-bit result: opcode, the echoed sequence byte, then the u16 result.
void AppendResult(std::vector<uint8_t>& replies, uint8_t op, uint8_t sequence, uint16_t result) {
    uint8_t frame[4] = {op, sequence};
    PutU16(frame + 2, result);
    replies.insert(replies.end(), frame, frame + 4);
}

// A status reply echoes the opcode and sequence, then carries the encoded ScopeStatus record.
void AppendStatus(std::vector<uint8_t>& replies, uint8_t op, uint8_t sequence) {
    auto record = EncodeScopeStatus(ScopeStatus);
    replies.push_back(op);
    replies.push_back(sequence);
    replies.insert(replies.end(), record.begin(), record.end());
}

// Chat text is shown as a line on the operator's console: control characters from the network
// must not reach the terminal.
std::string PrintableText(const uint8_t* text, size_t length) {
    // Reading stops at the first NUL, so the terminator ChatFrame adds, and anything after it, is
    // dropped. Bytes below 0x20 and 0x7F become '?'; bytes of 0x80 and up pass unchanged.
    std::string line;
    for (size_t i = 0; i < length && text[i] != 0; ++i) {
        uint8_t c = text[i];
        line.push_back(c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c));
    }
    return line;
}

// The bytes of each trace buffer that a record filled, as the local retrieval left them: a roll
// step's length word and the samples it counts, a whole HT record, or the blocks of a normal
// record. The client unpacks at most kTraceUnpackLimit bytes.
size_t RecordBytes(uint16_t lengthCode) {
    // Roll mode (2) sends the 2-byte length word plus the count it holds. HT mode (1) sends the
    // whole trace capacity. Otherwise length code 0 counts as one block and code 3 as three blocks
    // of kBlockSamples.
    size_t length;
    switch (InstrumentState.HardwareMode) {
    case 2:
        length = 2 + size_t{ReadTraceLengthWord(TraceBufferA)};
        break;
    case 1:
        length = kTraceCapacity;
        break;
    default:
        length = size_t{std::max<uint16_t>(lengthCode, 1)} * kBlockSamples;
        break;
    }
    return std::min(length, kTraceUnpackLimit);
}

} // namespace

HubSession::HubSession(HubInstrument instrument) : instrument_(instrument) {
    // Each buffer is sized once to the largest compressed block. Acquire gives the packer the full
    // size, and packedLength_ records how much of it was used.
    for (std::vector<uint8_t>& block : packed_)
        block.resize(kMaxCompressedBlock);
}

void HubSession::Reset() {
    // Generations, status_ and the packed record survive. Clearing prepared_ makes the next Data
    // request acquire afresh rather than send a record prepared for the previous client.
    pending_.clear();
    prepared_ = false;
    dataWasLast_ = false;
}

void HubSession::SetRecordObserver(std::function<void(const HubRecordInfo&)> observer) {
    recordObserver_ = std::move(observer);
}

std::vector<uint8_t> HubSession::ChatFrame(const std::string& text) {
    // The text is cut to 65534 bytes so that length+1 fits a u16. The extra byte is the NUL left
    // by the vector's zero fill. A 10-byte text gives a 15-byte frame with 11 in its length field.
    size_t length = std::min<size_t>(text.size(), 65534);
    std::vector<uint8_t> frame(kChatHeaderSize + length + 1);
    frame[0] = kOpChatText;
    PutU16(frame.data() + 2, static_cast<uint16_t>(length + 1));
    for (size_t i = 0; i < length; ++i)
        frame[kChatHeaderSize + i] = static_cast<uint8_t>(text[i]);
    return frame;
}

void HubSession::Receive(const uint8_t* bytes, size_t count, std::vector<uint8_t>& replies,
                         std::vector<std::string>& chats) {
    // New bytes follow whatever the previous call left unfinished, and parsing starts again at the
    // front of pending_.
    pending_.insert(pending_.end(), bytes, bytes + count);
    size_t start = 0;
    while (start < pending_.size()) {
        const uint8_t* frame = pending_.data() + start;
        size_t available = pending_.size() - start;
        uint8_t op = frame[0];
        if (!IsKnownOpcode(op)) {
            ++start; // not a request: look for one at the next byte
            continue;
        }
        // A fixed request is the 2 bytes of opcode and sequence plus the table's payload length. A
        // chat request takes its length from its own header once all four header bytes have
        // arrived.
        size_t length = 2 + RequestPayloadLength(op);
        if (op == kOpChatText && available >= kChatHeaderSize)
            length = kChatHeaderSize + GetU16(frame + 2);
        // A partial request ends the loop; its bytes stay in pending_ for the next Receive.
        if (available < length)
            break;
        // Requests run in arrival order, and each appends its reply before the next one runs, so
        // replies keep the order of their requests.
        Execute(op, frame[1], frame + 2, length - 2, replies, chats);
        start += length;
    }
    // What stays is less than one request (at most the 4-byte chat header and 65535 text bytes).
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
}

void HubSession::Execute(uint8_t op, uint8_t sequence, const uint8_t* p, size_t length,
                         std::vector<uint8_t>& replies, std::vector<std::string>& chats) {
    // Payload bytes are read at fixed offsets because Receive has already checked that the whole
    // payload is present. Settings commands append nothing here; queries append their own frames.
    switch (op) {
    case kOpSet110:
        Set110(p[0], p[1]);
        break;
    case kOpSetShapePrediction:
        SetShapePrediction(p[0]);
        break;
    case kOpSetEPPBase:
        SetEPPBase(GetU16(p));
        break;
    case kOpShapePredictionSensitivity:
        ShapePredictionSensitivity(p[0]);
        break;
    case kOpSetHT:
        SetHT(p[0]);
        break;
    case kOpSetTriggerMode:
        SetTriggerMode(p[0]);
        break;
    case kOpStartManualTrigger:
        StartManualTrigger();
        break;
    case kOpStartSingleTrigger:
        StartSingleTrigger();
        break;
    case kOpSetRollModeTimeLength:
        SetRollModeTimeLength(GetU16(p));
        break;
    case kOpSetHTModeDataLength:
        SetHTModeDataLength(GetU16(p));
        break;
    case kOpCompensationGenerator:
        CompensationGenerator(p[0]);
        break;
    case kOpSetGround:
        SetGround(p[0], p[1]);
        break;
    case kOpAutoCenter:
        AutoCenter();
        break;
    case kOpSetTF:
        SetTF(p[0], p[1]);
        break;
    case kOpDeInitHardware:
        DeInitHardware();
        break;
    case kOpSetTimeBase:
        SetTimeBase(p[0]);
        break;
    case kOpSetVert1:
        SetVert1(p[0], p[1]);
        break;
    case kOpSetVert2:
        SetVert2(p[0], p[1]);
        break;
    case kOpSetTrigger:
        SetTrigger(p[0], p[1]);
        break;
    case kOpSetRange:
        SetRange(p[0], p[1]);
        break;
    case kOpSetDC:
        SetDC(p[0], p[1]);
        break;
    case kOpSetShielding:
        SetShielding(p[0], p[1]);
        break;
    case kOpSetShieldingDepth:
        SetShieldingDepth(p[0]);
        break;
    case kOpSetTriggerSource:
        SetTriggerSource(p[0], p[1], p[2]);
        break;
    case kOpSetTriggerLogic:
        SetTriggerLogic(p[0], p[1], p[2]);
        break;
    case kOpSetExtendedTriggerMode:
        SetExtendedTriggerMode(p[0], p[1]);
        break;
    // The selector travels after the constant.
    case kOpSetExtendedTriggerConstant:
        SetExtendedTriggerConstant(p[2], GetU16(p));
        break;
    case kOpSetTimeTriggerConstant:
        SetTimeTriggerConstant(GetU32(p));
        break;
    case kOpActivatePrinterPort: {
        // Boolean queries reply with 3 bytes: opcode, sequence, and one result byte.
        uint8_t frame[3] = {op, sequence, static_cast<uint8_t>(ActivatePrinterPort(p[0]))};
        replies.insert(replies.end(), frame, frame + 3);
        break;
    }
    case kOpIsScopeCommunicationOK: {
        uint8_t frame[3] = {op, sequence, static_cast<uint8_t>(IsScopeCommunicationOK())};
        replies.insert(replies.end(), frame, frame + 3);
        break;
    }
    case kOpRestoreCommunication:
        AppendResult(replies, op, sequence, static_cast<uint16_t>(RestoreCommunication()));
        break;
    // The reply is the result frame followed by every word of the list as a u16. The simulation
    // searches no hardware.
    case kOpGetAllDevices: {
        DeviceWords list{};
        uint16_t result;
        if (instrument_ == HubInstrument::Simulation) {
            list[0] = kOscilloscopeId; // the simulated instrument answers at address 0
            result = kResultOk;
        } else {
            result = static_cast<uint16_t>(GetAllDevices(list));
        }
        AppendResult(replies, op, sequence, result);
        for (uint16_t word : list) {
            uint8_t bytes[2];
            PutU16(bytes, word);
            replies.insert(replies.end(), bytes, bytes + 2);
        }
        break;
    }
    case kOpSetHardwareMode:
        AppendResult(replies, op, sequence, static_cast<uint16_t>(SetHardwareMode(p[0])));
        break;
    case kOpData:
        ReplyData(sequence, p, replies);
        break;
    case kOpInitHardware: {
        uint16_t result;
        // On the simulation only the initialised flag is set and success is reported; both payload
        // bytes are ignored.
        if (instrument_ == HubInstrument::Simulation) {
            InstrumentState.HardwareInitialised = true;
            result = kResultOk;
        } else {
            result = static_cast<uint16_t>(InitHardware(p[0], p[1]));
        }
        AppendResult(replies, op, sequence, result);
        break;
    }
    case kOpChatText:
        chats.push_back(PrintableText(p + 2, length - 2));
        break;
    default:
        break; // the error opcode, the printer base and the status request: no action
    }
    // The status record comes after any reply frame the operation appended itself.
    if (ReplyCarriesStatus(op))
        AppendStatus(replies, op, sequence);
    // Any request other than Data drops a prepared record, so the next Data request acquires under
    // the settings just applied. After a Data request, ReplyData manages prepared_ itself.
    dataWasLast_ = op == kOpData;
    if (!dataWasLast_)
        prepared_ = false;
    // Only commands the table marks as stepping the generation store their sequence byte. It later
    // tags records through recordGeneration_, which lets the client tell which settings a record
    // reflects.
    if (CommandTable[op].stepsGeneration)
        appliedGeneration_ = sequence;
}

void HubSession::Acquire(uint16_t lengthCode, uint8_t pollCode) {
    // The record delivered is the one started by the latest call with poll code 0, or on the
    // simulated instrument by this very call (it takes a whole record each time).
    if (pollCode == kDataStart || InstrumentState.NoHardware)
        recordGeneration_ = appliedGeneration_;
    // status_ and descriptor_ are stored whatever the status, so a reply that is not ready still
    // reports them.
    DataOutputs out;
    status_ = Data(lengthCode, pollCode, out);
    descriptor_[0] = out.ResultByte;
    descriptor_[1] = out.Phase;
    descriptor_[2] = out.InterleaveFactor;
    lengthCode_ = lengthCode;
    pollCode_ = pollCode;
    // Only a ready record is measured and packed. Otherwise packed_ keeps older contents, which
    // ReplyData never sends because it returns before the data block.
    if (status_ != kDataReady)
        return;
    length_ = RecordBytes(lengthCode);
    // Both channels are packed over the same length_ bytes, each into its own buffer, and Pack
    // writes back each block's used size.
    RecordPacker::Block blocks[2] = {{TraceBufferA, packed_[0].data(), packed_[0].size()},
                                     {TraceBufferB, packed_[1].data(), packed_[1].size()}};
    packer_.Pack(blocks[0], blocks[1], length_);
    packedLength_[0] = blocks[0].packed;
    packedLength_[1] = blocks[1].packed;
}

void HubSession::PrepareNextRecord() {
    // Prefetching happens only on the simulation, only right after a Data request, only once, and
    // only when that request delivered a record.
    if (instrument_ != HubInstrument::Simulation || !dataWasLast_ || prepared_ ||
        status_ != kDataReady)
        return;
    // The last request's length and poll codes are reused, so the record matches what an identical
    // next Data request would ask for.
    Acquire(lengthCode_, pollCode_);
    prepared_ = status_ == kDataReady;
}

void HubSession::ReplyData(uint8_t sequence, const uint8_t* p, std::vector<uint8_t>& replies) {
    // Only the low 6 bits of the first payload word are the length code; the poll code is the
    // third payload byte.
    uint16_t lengthCode = GetU16(p) & 0x3F;
    // A prepared record is used only when the length codes match. For example, a record prepared
    // with code 4 is dropped for a request with code 8. The poll code is not compared.
    if (!prepared_ || lengthCode != lengthCode_)
        Acquire(lengthCode, p[2]);
    // Cleared in every case, so a prepared record is sent at most once.
    prepared_ = false;
    // The reply is 7 bytes: opcode, sequence, the u16 status, then the three descriptor bytes.
    uint8_t frame[7] = {kOpData, sequence, 0, 0, descriptor_[0], descriptor_[1], descriptor_[2]};
    PutU16(frame + 2, status_);
    replies.insert(replies.end(), frame, frame + 7);
    if (status_ != kDataReady)
        return;

    // Data block header: the record's generation, a zero byte, then the packed sizes of A and B as
    // u32. The packed bytes follow, A first.
    uint8_t header[kDataBlockHeaderSize] = {recordGeneration_, 0};
    PutU32(header + 2, static_cast<uint32_t>(packedLength_[0]));
    PutU32(header + 6, static_cast<uint32_t>(packedLength_[1]));
    replies.insert(replies.end(), header, header + kDataBlockHeaderSize);
    for (int channel = 0; channel < 2; ++channel)
        replies.insert(replies.end(), packed_[channel].begin(),
                       packed_[channel].begin() +
                           static_cast<std::ptrdiff_t>(packedLength_[channel]));
    // The observer gets CRCs of the unpacked bytes, that is, the first length_ bytes of each trace
    // buffer, not of the packed form.
    if (recordObserver_) {
        // RecordBytes keeps the length within kTraceUnpackLimit: zlib's length type holds it.
        static_assert(kTraceUnpackLimit <= std::numeric_limits<uInt>::max());
        const auto bytes = static_cast<uInt>(length_);
        recordObserver_({length_, static_cast<uint32_t>(crc32(0, TraceBufferA, bytes)),
                         static_cast<uint32_t>(crc32(0, TraceBufferB, bytes)), recordGeneration_});
    }
}

} // namespace k740
