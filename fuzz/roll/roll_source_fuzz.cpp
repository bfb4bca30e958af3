// Fuzz target: the viewer's data source over a recording that is written while it is read. The
// file is opened part-written with a small window, grows to the whole body, then shrinks to or
// is replaced by another recording; every read and the index are checked against a one-pass decode.
#include "files/roll_format.h"
#include "support/roll_body.h"
#include "viewer/roll_data_source.h"
#include "viewer/roll_index.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace k740;

constexpr uint64_t kPiece = TRollDataSource::kWindowPiece;
constexpr uint64_t kChunk = TRollDataSource::kWindowChunk;

void Check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

uint64_t U16(const uint8_t* p) {
    return static_cast<uint64_t>(p[0]) | (static_cast<uint64_t>(p[1]) << 8);
}

// splitmix64: the accesses follow from the input alone.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    uint64_t Below(uint64_t n) { return n == 0 ? 0 : Next() % n; }
    // A small signed offset around a boundary.
    int64_t Near() { return static_cast<int64_t>(Below(9)) - 4; }

private:
    uint64_t state_;
};

// The window limit: below a piece, below a chunk, a few chunks and a remainder, or none (the
// memory budget, which holds these bodies whole).
uint64_t WindowLimit(uint64_t v) {
    const uint64_t r = v >> 2;
    switch (v & 3) {
    case 0:
        return 1 + r % kPiece;
    case 1:
        return 1 + (r * 5) % kChunk;
    case 2:
        return (1 + r % 3) * kChunk + (r * 13) % kChunk;
    default:
        return 0;
    }
}

// How many plain samples precede the fuzzed bytes: few, or some just around a piece, block or
// chunk boundary or the end of the window.
uint64_t PrefixLength(uint64_t w, uint64_t limit) {
    const uint64_t r = w >> 2;
    const int64_t delta = static_cast<int64_t>((w >> 10) % 33) - 16;
    uint64_t boundary = 0;
    switch (w & 3) {
    case 0:
        return r % 64;
    case 1:
        boundary = kPiece * (1 + r % 20);
        break;
    case 2:
        boundary = kChunk * (1 + r % 3);
        break;
    default:
        boundary = limit % (3 * kChunk) + kRollBlockSamples * (r % 2);
        break;
    }
    return static_cast<uint64_t>(std::max<int64_t>(0, static_cast<int64_t>(boundary) + delta));
}

// Plain samples, never an escape or a record start, as many as the longest prefix.
const std::vector<uint8_t>& PlainSamples() {
    static const std::vector<uint8_t> samples = [] {
        std::vector<uint8_t> v(4 * kChunk);
        for (size_t i = 0; i < v.size(); ++i) {
            v[i] = static_cast<uint8_t>(i % 251);
        }
        return v;
    }();
    return samples;
}

// The recording file held in memory and named through /proc, as the data source opens it.
class MemoryFile {
public:
    enum class Change {
        Append,  // the file grows
        Rewrite, // the file is cut and written again
        Replace, // another file takes its name
    };

    MemoryFile() : fd_(::memfd_create("roll", MFD_CLOEXEC)) { Check(fd_ >= 0); }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string Name() const { return "/proc/self/fd/" + std::to_string(fd_); }
    // The file becomes bytes [0, size) of `bytes`.
    void Show(const std::vector<uint8_t>& bytes, uint64_t size, Change change) {
        if (change == Change::Replace) {
            const int fresh = ::memfd_create("roll", MFD_CLOEXEC);
            Check(fresh >= 0 && ::dup3(fresh, fd_, O_CLOEXEC) == fd_);
            ::close(fresh);
            shown_ = 0;
        }
        if (change == Change::Rewrite) {
            Check(::ftruncate(fd_, static_cast<off_t>(size)) == 0);
        }
        const uint64_t from = change == Change::Append ? shown_ : 0;
        if (size > from) {
            const size_t n = static_cast<size_t>(size - from);
            Check(::pwrite(fd_, bytes.data() + from, n, static_cast<off_t>(from)) ==
                  static_cast<ssize_t>(n));
        }
        shown_ = size;
    }

private:
    int fd_;
    uint64_t shown_ = 0;
};

// What a file of `size` bytes holds, decoded in one pass.
struct Expected {
    RollIndex index;
    std::vector<uint8_t> samples;

    Expected(const std::vector<uint8_t>& file, uint64_t size) {
        const uint8_t* body = file.data() + kRollHeaderSize;
        const size_t n = size > kRollHeaderSize ? static_cast<size_t>(size - kRollHeaderSize) : 0;
        index = IndexRollBody(body, n, kRollHeaderSize);
        samples = test::DecodeRollBody(body, n);
        Check(samples.size() == index.sampleCount);
    }
};

// A position worth reading at: anywhere, on and around the window's pieces and chunks and its
// end, the recording's end and block boundaries, where the fuzzed bytes begin.
uint64_t PickPosition(Rng& rng, const TRollDataSource& source, uint64_t prefix) {
    const uint64_t count = source.SampleCount();
    const uint64_t start = source.WindowStart();
    const uint64_t length = source.WindowLength();
    uint64_t at = 0;
    switch (rng.Below(7)) {
    case 0:
        return rng.Below(count + 3);
    case 1:
        at = start + kPiece * rng.Below(length / kPiece + 2);
        break;
    case 2:
        at = start + kChunk * rng.Below(length / kChunk + 2);
        break;
    case 3:
        at = start + length;
        break;
    case 4:
        at = count;
        break;
    case 5:
        at = kRollBlockSamples * rng.Below(count / kRollBlockSamples + 2);
        break;
    default:
        at = prefix;
        break;
    }
    return static_cast<uint64_t>(std::max<int64_t>(0, static_cast<int64_t>(at) + rng.Near()));
}

uint64_t PickLength(Rng& rng, const TRollDataSource& source, uint64_t first) {
    switch (rng.Below(4)) {
    case 0:
        return rng.Below(9);
    case 1:
        return 1 + rng.Below(kPiece + 8);
    case 2:
        return 1 + rng.Below(2 * kChunk + 8);
    default: {
        // To the window's end, give or take a little.
        const uint64_t end = source.WindowStart() + source.WindowLength();
        const int64_t n = static_cast<int64_t>(end) - static_cast<int64_t>(first) + rng.Near();
        return static_cast<uint64_t>(std::clamp<int64_t>(n, 0, 3 * kChunk));
    }
    }
}

// Reads that fill the window, or pass it by taking only what it holds decoded.
TRollDataSource::WindowFill PickFill(Rng& rng) {
    return rng.Below(2) == 0 ? TRollDataSource::WindowFill::Fill
                             : TRollDataSource::WindowFill::Pass;
}

// Accesses in any order; each returns what the one-pass decode holds, 0 past the end.
void CheckAccesses(Rng& rng, TRollDataSource& source, const Expected& want, uint64_t prefix,
                   uint64_t limit) {
    const uint64_t count = want.samples.size();
    Check(source.SampleCount() == count);
    Check(source.Index() == want.index);
    const auto sampleAt = [&](uint64_t i) { return i < count ? want.samples[i] : uint8_t{0}; };
    std::vector<uint8_t> got;
    std::vector<uint8_t> expected;
    const uint64_t accesses = 8 + rng.Below(16);
    for (uint64_t k = 0; k < accesses; ++k) {
        const uint64_t first = PickPosition(rng, source, prefix);
        switch (rng.Below(3)) {
        case 0:
            Check(source.Sample(first) == sampleAt(first));
            break;
        case 1: {
            // A walk, which moves a small window along.
            const uint64_t n = rng.Below(300);
            for (uint64_t i = first; i < first + n; ++i) {
                Check(source.Sample(i) == sampleAt(i));
            }
            break;
        }
        default: {
            const uint64_t n = PickLength(rng, source, first);
            got.assign(static_cast<size_t>(n) + 1, 0x55); // never a null buffer
            const bool whole = first < count && n <= count - first;
            const bool ok = source.ReadSamples(first, n, got.data(), PickFill(rng));
            Check(n == 0 || ok == whole);
            // What lies past the last sample reads as 0.
            expected.assign(got.size(), 0x55);
            std::fill_n(expected.begin(), n, uint8_t{0});
            if (first < count) {
                const uint64_t valid = std::min(n, count - first);
                std::copy_n(want.samples.begin() + static_cast<ptrdiff_t>(first), valid,
                            expected.begin());
            }
            Check(got == expected);
            break;
        }
        }
        const uint64_t length = source.WindowLength();
        Check(source.WindowStart() + length <= count);
        Check(limit == 0 || length <= limit);
    }
}

// Reads that land anywhere while the file is shorter than its index says: whatever comes back,
// nothing is read out of bounds.
void TouchStale(Rng& rng, TRollDataSource& source, uint64_t prefix) {
    std::vector<uint8_t> got;
    for (int k = 0; k < 4; ++k) {
        const uint64_t first = PickPosition(rng, source, prefix);
        source.Sample(first);
        const uint64_t n = PickLength(rng, source, first);
        got.resize(static_cast<size_t>(n) + 1);
        source.ReadSamples(first, n, got.data(), PickFill(rng));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes 0-1 choose the window limit, 2-3 the plain prefix, 4-5 where the file is cut when
    // first opened, 6-7 seed the accesses, 8-11 are the header; the rest ends the body.
    constexpr size_t kSetup = 8;
    if (size < kSetup + kRollHeaderSize) {
        return 0;
    }
    const uint64_t limit = WindowLimit(U16(data));
    const uint64_t prefix = PrefixLength(U16(data + 2), limit);
    const uint64_t cut = U16(data + 4);
    Rng rng(U16(data + 6) * 0x2545F4914F6CDD1DULL + size);

    std::vector<uint8_t> file(data + kSetup, data + kSetup + kRollHeaderSize);
    const std::vector<uint8_t>& plain = PlainSamples();
    file.insert(file.end(), plain.begin(), plain.begin() + static_cast<ptrdiff_t>(prefix));
    file.insert(file.end(), data + kSetup + kRollHeaderSize, data + size);
    const uint64_t total = file.size();
    const uint64_t tail = total - kRollHeaderSize - prefix;

    // First seen: whole, inside the header, inside the fuzzed bytes, or anywhere.
    uint64_t opened = total;
    switch (cut & 3) {
    case 1:
        opened = (cut >> 2) % (kRollHeaderSize + 1);
        break;
    case 2:
        opened = kRollHeaderSize + prefix + (cut >> 2) % (tail + 1);
        break;
    case 3:
        opened = (cut >> 2) * total / 16384;
        break;
    default:
        break;
    }
    const uint64_t middle = opened + rng.Below(total - opened + 1);

    MemoryFile memory;
    memory.Show(file, opened, MemoryFile::Change::Rewrite);
    TRollDataSource source;
    // Virtual time: no pacing sleeps, whatever the file does.
    source.Pacer().SetTime([] { return int64_t{0}; }, [](int64_t) {});
    source.SetWindowLimit(limit);
    Check(source.Open(memory.Name(), false, false));
    CheckAccesses(rng, source, Expected(file, opened), prefix, limit);

    // Growth in two steps, each seen by a reload only when the size changed.
    for (const uint64_t grown : {middle, total}) {
        const bool changed = grown != source.FileSizeAtOpen();
        memory.Show(file, grown, MemoryFile::Change::Append);
        Check(source.ReloadIfGrown() == changed);
        CheckAccesses(rng, source, Expected(file, grown), prefix, limit);
    }

    // A shorter recording written in place, or another file of any length under the same
    // name: another cut of the same bytes.
    const uint64_t skip = std::min<uint64_t>(rng.Below(64), total - kRollHeaderSize);
    std::vector<uint8_t> other(file.begin(), file.begin() + kRollHeaderSize);
    other.insert(other.end(), file.begin() + static_cast<ptrdiff_t>(kRollHeaderSize + skip),
                 file.end());
    const bool replace = rng.Below(2) == 0;
    const uint64_t shown = replace ? rng.Below(other.size() + 1) : rng.Below(total - skip);
    memory.Show(other, shown, replace ? MemoryFile::Change::Replace : MemoryFile::Change::Rewrite);
    TouchStale(rng, source, prefix);
    Check(source.ReloadIfGrown());
    CheckAccesses(rng, source, Expected(other, shown), prefix, limit);
    return 0;
}
