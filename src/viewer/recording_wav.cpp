// Writing the WAV export: a RIFF header sized from the run's sample count, then the samples
// interleaved a piece at a time.
#include "viewer/recording_wav.h"

#include <fcntl.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/roll_format.h"
#include "platform/socket_io.h"
#include "viewer/roll_recording.h"
#include "wire/little_endian.h"

namespace k740 {

namespace {

// The 44 bytes are the standard PCM WAV layout: the 12-byte RIFF header, the 24-byte "fmt " chunk
// and the 8-byte header of the "data" chunk.
constexpr size_t kHeaderSize = 44;
// In unsigned 8-bit PCM the midpoint 128 is the zero level. It stands in for a channel that has no
// samples.
constexpr uint8_t kSilence = 128;
// The RIFF size fields are 32 bits.
constexpr uint64_t kLargestData = 0xFFFFFFFFull - (kHeaderSize - 8);

// Two channels of one byte each make `samples * 2` data bytes. The caller limits a run to
// kLargestData / 2 frames, so the cast to 32 bits loses nothing and `data + 36` still fits the
// RIFF size field.
std::array<uint8_t, kHeaderSize> Header(uint64_t samples, uint32_t rate) {
    std::array<uint8_t, kHeaderSize> h{};
    const uint32_t data = static_cast<uint32_t>(samples * 2);
    std::memcpy(&h[0], "RIFF", 4);
    PutU32(&h[4], data + kHeaderSize - 8);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    PutU32(&h[16], 16);       // size of the format chunk
    PutU16(&h[20], 1);        // PCM
    PutU16(&h[22], 2);        // channels
    PutU32(&h[24], rate);     // samples per second
    PutU32(&h[28], rate * 2); // bytes per second
    PutU16(&h[32], 2);        // bytes per frame
    PutU16(&h[34], 8);        // bits per sample
    std::memcpy(&h[36], "data", 4);
    PutU32(&h[40], data);
    return h;
}

// Frames of A and B side by side: out[2i] = a[i], out[2i + 1] = b[i]. The export's inner loop,
// sixteen frames at a time.
void Interleave(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n) {
    // `i` is shared by both loops. Whatever the SSE2 loop leaves over (n % 16 frames, or all n
    // without SSE2) is done by the scalar tail. For example, n = 20 does frames 0..15 in one
    // vector step and frames 16..19 one by one.
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        // unpacklo pairs the low eight bytes as a0 b0 a1 b1 ... a7 b7 into out[2i..2i+15].
        // unpackhi does the same for bytes 8..15 into the next 16 output bytes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(va, vb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(va, vb));
    }
#endif
    for (; i < n; ++i) {
        out[2 * i] = a[i];
        out[2 * i + 1] = b[i];
    }
}

std::string Failure(const std::string& path, int error) {
    return "writing " + path + " failed: " + std::strerror(error);
}

// Writes one WAV file of the samples [first, first + count) at `rate`. `created` tells whether the
// file was made by this call (so that only such files are removed after a failure).
std::string WriteRun(ExportRecording& recording, const std::string& path, bool force,
                     uint64_t first, uint64_t count, uint32_t rate, bool& created) {
    // Without `force`, O_EXCL makes the open fail on an existing file, so it is never overwritten.
    // With `force`, O_TRUNC empties it. In both cases a successful open counts as `created`.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (force ? O_TRUNC : O_EXCL), 0644);
    created = fd >= 0;
    if (fd < 0) {
        return "cannot create " + path + ": " + std::strerror(errno);
    }
    const auto header = Header(count, rate);
    // The errno is kept at once so that the later calls cannot change it. A failed header write
    // also skips ForEachPiece through the `&&`.
    int writeError = WriteAll(fd, header.data(), header.size()) ? 0 : errno;
    std::vector<uint8_t> frames;
    std::vector<uint8_t> silence;
    const bool read =
        writeError == 0 &&
        ForEachPiece(recording, first, count,
                     [&](uint64_t, uint64_t n, const uint8_t* a, const uint8_t* b) {
                         // A missing channel is fed from one buffer of 128s. The buffer only grows
                         // and is reused for smaller pieces. `frames` is resized to the 2n bytes
                         // of each piece.
                         if ((a == nullptr || b == nullptr) && silence.size() < n) {
                             silence.assign(n, kSilence);
                         }
                         frames.resize(n * 2);
                         Interleave(a != nullptr ? a : silence.data(),
                                    b != nullptr ? b : silence.data(), frames.data(), n);
                         // On a write failure the lambda returns false, which also makes `read`
                         // false. writeError is therefore tested first, so a write error is never
                         // reported as a read error.
                         if (WriteAll(fd, frames.data(), frames.size())) {
                             return true;
                         }
                         writeError = errno;
                         return false;
                     });
    std::string error;
    if (writeError != 0) {
        error = Failure(path, writeError);
    } else if (!read) {
        error = "reading the recording failed while writing " + path +
                " (was it changed or cut short?)";
    }
    // The descriptor is closed on every path after a successful open. A close failure is reported
    // only when nothing failed before it.
    if (::close(fd) != 0 && error.empty()) {
        return Failure(path, errno);
    }
    return error;
}

} // namespace

std::vector<std::string> WavPaths(const std::string& path, size_t runs) {
    // The first path is always `path` itself. With 0 or 1 runs it is the only one. For "out.wav"
    // and 3 runs the result is out.wav, out-2.wav, out-3.wav.
    std::vector<std::string> paths{path};
    const std::string stem = RemoveExtension(path);
    const std::string extension = path.substr(stem.size());
    for (size_t k = 2; k <= runs; ++k) {
        paths.push_back(stem + "-" + std::to_string(k) + extension);
    }
    return paths;
}

uint32_t WavRate(int64_t periodUs) {
    // std::round sends halves away from zero, so 2.5 S/s gives 3. Anything under 1, such as 0.4,
    // becomes 1, because a WAV rate of 0 is useless.
    const double rate = std::round(SampleRate(periodUs));
    return rate < 1 ? 1 : static_cast<uint32_t>(rate);
}

std::string WriteRecordingWav(ExportRecording& recording, const std::string& path, bool force,
                              std::vector<std::string>& notes) {
    const uint64_t count = recording.SampleCount();
    const std::vector<TimeBaseRun> runs = TimeBaseRuns(recording.TimeSource());
    const std::vector<std::string> paths = WavPaths(path, runs.size());
    const std::string exists = CheckOutputs(paths, force);
    if (!exists.empty()) {
        return exists;
    }
    // Every run is checked before any file is written, so an oversized later run fails the export
    // without leaving earlier files behind. The limit is kLargestData / 2 frames, because each
    // frame takes 2 bytes.
    for (size_t k = 0; k < runs.size(); ++k) {
        const uint64_t first = runs[k].first;
        const uint64_t end = k + 1 < runs.size() ? runs[k + 1].first : count;
        if (end - first > kLargestData / 2) {
            return paths[k] + " would exceed the 4 GiB limit of a WAV file";
        }
    }
    for (size_t k = 0; k < runs.size(); ++k) {
        const uint64_t first = runs[k].first;
        const uint64_t end = k + 1 < runs.size() ? runs[k + 1].first : count;
        const uint32_t rate = WavRate(runs[k].periodUs);
        bool created = false;
        const std::string error =
            WriteRun(recording, paths[k], force, first, end - first, rate, created);
        if (!error.empty()) {
            // Only the files this export made: one that appeared meanwhile is somebody else's.
            for (size_t j = 0; j < k + (created ? 1 : 0); ++j) {
                std::remove(paths[j].c_str());
            }
            return error;
        }
        // The range is printed inclusive, so a run ending at `end` reports `end - 1`. An empty run
        // shows `first` to `first`.
        std::string note = paths[k] + ": samples " + std::to_string(first) + " to " +
                           std::to_string(end == first ? first : end - 1) + ", " +
                           std::to_string(rate) + " samples/s";
        // This note appears only when rounding changed the rate, for example 2.5 S/s written as 3.
        if (std::fabs(SampleRate(runs[k].periodUs) - rate) > 1e-9) {
            note += " (the recording's rate is no whole number: times stretch)";
        }
        notes.push_back(note);
    }
    size_t gaps = 0;
    // Gaps are counted over every record of the time source. Only a count is reported, not where
    // the gaps lie.
    for (size_t i = 0; i < recording.TimeSource().RecordCount(); ++i) {
        gaps += recording.TimeSource().Record(i).type == RollMarkGap ? 1 : 0;
    }
    if (gaps > 0) {
        notes.push_back(std::to_string(gaps) +
                        " gap(s) of lost samples: WAV cannot show them, the samples on both sides "
                        "follow each other");
    }
    return {};
}

} // namespace k740
