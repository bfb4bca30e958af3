// :WAVeform:SOURce, :FORMat, :PREamble? and :DATA?: the last record of a channel as levels with
// the scale that turns them into volts, volts = (level - yref) x yinc + yorig.
#include "control/scope_command_groups.h"

#include <charconv>

#include "display/sample_scale.h"
#include "panels/time_base_bar.h"
#include "panels/vertical_panel.h"

namespace k740 {

namespace {

// The error that refuses a record query, or 0: it takes no arguments, and roll mode streams
// samples to the recordings, so there is no record to give.
int RecordQueryRefusal(const ScpiCall& call, const ScopeWindow& window) {
    // An argument-count error takes precedence over the roll-mode conflict.
    if (const int e = call.Expect(0))
        return e;
    return window.RollModeActive() ? kScpiSettingsConflict : 0;
}

} // namespace

// SOURce and FORMat only change the WaveformChoice kept in scope. PREamble? and DATA? read it, so
// a choice lasts for later lines.
void AddWaveformCommands(CommandTable& table, ScopeContext& scope) {
    WaveformChoice& choice = scope.waveform;
    VerticalPanel& vertical = scope.models.vertical;
    TimeBaseBar& bar = scope.models.timeBase;
    ScopeWindow& window = scope.window;

    table.Add(
        ":WAVeform:SOURce",
        [&choice](const ScpiCall& call) {
            if (const int e = call.Expect(1))
                return ScpiOutcome::Error(e);
            const int source = call.Choice(0, {"CHANnel1", "CHAN1", "CHANnel2", "CHAN2"});
            if (source < 0)
                return ScpiOutcome::Error(kScpiIllegalParameterValue);
            // The long and short form of each channel sit side by side, so the index halved gives
            // channel 0 or 1.
            choice.source = source / 2;
            return ScpiOutcome::Done();
        },
        [&choice](const ScpiCall& call) {
            if (const int e = call.Expect(0))
                return ScpiOutcome::Error(e);
            return ScpiOutcome::Reply(choice.source == 0 ? "CHAN1" : "CHAN2");
        });

    table.Add(
        ":WAVeform:FORMat",
        [&choice](const ScpiCall& call) {
            if (const int e = call.Expect(1))
                return ScpiOutcome::Error(e);
            const int format = call.Choice(0, {"BYTE", "ASCii"});
            if (format < 0)
                return ScpiOutcome::Error(kScpiIllegalParameterValue);
            // BYTE is index 0 and ASCii index 1.
            choice.ascii = format == 1;
            return ScpiOutcome::Done();
        },
        [&choice](const ScpiCall& call) {
            if (const int e = call.Expect(0))
                return ScpiOutcome::Error(e);
            return ScpiOutcome::Reply(choice.ascii ? "ASC" : "BYTE");
        });

    table.Add(":WAVeform:PREamble", {}, [&choice, &vertical, &bar, &window](const ScpiCall& call) {
        if (const int e = RecordQueryRefusal(call, window))
            return ScpiOutcome::Error(e);
        const int ch = choice.source;
        const RecordView record = window.Record(ch);
        const SampleScale scale = ScaleOf(vertical.Range(ch), vertical.Probe(ch), bar.Position());
        // The fields in order are count, seconds per sample, 0, volts per level (yinc), 0 (yorig),
        // zero level (yref). With zero level 128 and 0.02 V per level, a sample of 178 reads as 1
        // V.
        return ScpiOutcome::Reply(
            std::to_string(record.count) + "," + ReplyNumber(scale.secondsPerSample) + ",0," +
            ReplyNumber(scale.voltsPerLevel) + ",0," + ReplyNumber(window.ZeroLevel(ch)));
    });

    table.Add(":WAVeform:DATA", {}, [&choice, &vertical, &bar, &window](const ScpiCall& call) {
        if (const int e = RecordQueryRefusal(call, window))
            return ScpiOutcome::Error(e);
        const int ch = choice.source;
        const RecordView record = window.Record(ch);
        // A record without samples is refused here, while PREamble? still answers with its count.
        if (record.samples == nullptr)
            return ScpiOutcome::Error(kScpiSettingsConflict);
        const auto count = static_cast<size_t>(record.count);
        std::string reply;
        if (choice.ascii) {
            // The ASCII values use the preamble formula, each printed with six significant digits
            // and separated by commas. The 24-byte buffer holds the longest such text, such as
            // "-1.23457e-05".
            const double zero = window.ZeroLevel(ch);
            const double step =
                ScaleOf(vertical.Range(ch), vertical.Probe(ch), bar.Position()).voltsPerLevel;
            reply.reserve(count * 8);
            for (size_t i = 0; i < count; ++i) {
                if (i > 0)
                    reply += ',';
                char text[24];
                const auto end =
                    std::to_chars(text, text + sizeof text, (record.samples[i] - zero) * step,
                                  std::chars_format::general, 6);
                reply.append(text, end.ptr);
            }
        } else {
            // Byte format is a definite-length block: '#', the number of digits in the length, the
            // length, then count raw bytes of the record. For 1000 samples the header is "#41000".
            const std::string length = std::to_string(count);
            reply = '#';
            reply += std::to_string(length.size());
            reply += length;
            reply.append(reinterpret_cast<const char*>(record.samples), count);
        }
        return ScpiOutcome::Reply(std::move(reply));
    });
}

} // namespace k740
