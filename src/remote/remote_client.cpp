// The instrument layer's remote link implemented by the client protocol: settings commands,
// requests with replies, the Data step and the client copy of the scope status.
#include "remote/remote_client.h"

#include "instrument/data.h"
#include "instrument/instrument_state.h"
#include "instrument/remote_seam.h"
#include "remote/client_protocol.h"
#include "remote/receive_queue.h"
#include "remote/transport.h"
#include "wire/little_endian.h"

#include <algorithm>

namespace k740 {

namespace {

// Implements the instrument layer's remote link through the client protocol functions. Its one
// instance, protocolLink, is installed by StartRemoteClient and keeps no state of its own.
class ProtocolRemoteLink : public RemoteLink {
public:
    // The command's numeric value is sent as the opcode. ReplyCarriesStatus chooses between the
    // send that waits for a status reply and the plain settings send.
    void Send(RemoteCommand command, std::span<const uint8_t> payload) override {
        uint8_t op = static_cast<uint8_t>(command);
        if (ReplyCarriesStatus(op))
            SendSettingsCommandAwaitStatus(op, payload.data(), payload.size());
        else
            SendSettingsCommand(op, payload.data(), payload.size());
    }

    uint32_t Request(RemoteCommand command, std::span<const uint8_t> payload,
                     std::span<uint8_t> reply) override {
        // Reply layout: a 16-bit result in bytes 0..1, then, for GetAllDevices only, 16 two-byte
        // device entries (2 + 32 = 34 bytes). Every other command fills only the first 2 bytes.
        uint8_t bytes[2 + 16 * 2] = {};
        size_t length = 2;
        uint16_t result = 0;
        switch (command) {
        case RemoteCommand::GetAllDevices: {
            std::array<uint16_t, 16> list{};
            result = RemoteGetAllDevices(list);
            for (size_t i = 0; i < list.size(); ++i)
                PutU16(bytes + 2 + 2 * i, list[i]);
            // The whole 34 bytes are offered. The copy below clips to reply.size(), so a 4-byte
            // reply gets the result and the first device entry.
            length = sizeof bytes;
            break;
        }
        case RemoteCommand::SetHardwareMode:
            result = RemoteSetHardwareMode(payload.empty() ? 0 : payload[0]);
            break;
        case RemoteCommand::InitHardware:
            result = RemoteInitHardware(payload.size() > 0 ? payload[0] : 0,
                                        payload.size() > 1 ? payload[1] : 0);
            break;
        // The status record goes to the caller as it is, with no 16-bit result header. The return
        // value is the record's first byte.
        case RemoteCommand::GetScopeStatus: {
            const auto& record = RemoteGetScopeStatus();
            std::copy_n(record.begin(), std::min(reply.size(), record.size()), reply.begin());
            return record[0];
        }
        // Commands without a reply go out as settings commands. The reply buffer is left untouched
        // and 0 is returned.
        default:
            Send(command, payload);
            return 0;
        }
        PutU16(bytes, result);
        std::copy_n(bytes, std::min(reply.size(), length), reply.begin());
        return result;
    }

    // Reads the protocol's ServerConnected flag, which the connection-change handler maintains.
    bool Connected() const override { return RemoteState().ServerConnected; }
};

ProtocolRemoteLink protocolLink;

// Packs the three descriptor bytes for RemoteData and copies back whatever it changed. The trace
// buffers are bound again before every step so the step unpacks into TraceBufferA and
// TraceBufferB.
uint16_t RemoteDataStep(uint16_t lengthCode, uint8_t cycleState, DataOutputs& out) {
    BindTraceBuffers(TraceBufferA, TraceBufferB);
    uint8_t descriptor[3] = {out.ResultByte, out.Phase, out.InterleaveFactor};
    uint16_t status = RemoteData(lengthCode, cycleState, descriptor);
    out.ResultByte = descriptor[0];
    out.Phase = descriptor[1];
    out.InterleaveFactor = descriptor[2];
    return status;
}

// Turns each status record from the server into the decoded ScopeStatus the instrument layer
// reads.
void StoreScopeStatus(const std::array<uint8_t, kStatusRecordSize>& record) {
    ScopeStatus = DecodeScopeStatus(std::span<const uint8_t, kScopeStatusSize>(record));
}

} // namespace

// Sets up the queue, link, Data handler, buffers and status handler before LinkStart creates the
// transport threads. This way nothing received can reach a handler that is not yet installed.
int StartRemoteClient(const std::string& host, uint16_t port) {
    QueueInit();
    InstallRemoteLink(&protocolLink);
    InstallRemoteDataHandler(RemoteDataStep);
    BindTraceBuffers(TraceBufferA, TraceBufferB);
    SetStatusRecordHandler(StoreScopeStatus);
    // Until the server's first status reply, the client's copy is the record as it stands.
    RemoteState().StatusRecord = EncodeScopeStatus(ScopeStatus);
    // Remote is set even when LinkStart then fails. The caller goes by the returned code.
    InstrumentState.Remote = true;
    return LinkStart(host, port, OnConnectionChange);
}

// LinkStop joins the threads without reporting the loss, so the disconnection is reported here
// once the threads have ended.
void StopRemoteClient() {
    LinkStop();
    OnConnectionChange(false);
    InstrumentState.Remote = false;
}

} // namespace k740
