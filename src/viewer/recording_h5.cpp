// Writing the HDF5 export through the library's C interface: the samples stream into chunked,
// compressed datasets of known length a piece at a time, so memory stays bounded. The chunks are
// compressed here (ChunkDeflater, A and B side by side) and stored as they are: the datasets
// declare HDF5's deflate filter and any reader inflates them as usual.
#include "viewer/recording_h5.h"

#include <hdf5.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <future>
#include <vector>

#include "viewer/chunk_deflate.h"
#include "viewer/roll_time.h"

namespace k740 {

namespace {

constexpr hsize_t kChunkSamples = 1 << 18;
// Samples read and compressed at a time: whole chunks.
constexpr uint64_t kPieceSamples = 4 * kChunkSamples;
constexpr double kCentreLevel = 128.0;

// Closes an HDF5 handle of any kind when it goes out of scope.
class Handle {
public:
    Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
    ~Handle() {
        if (id_ >= 0) {
            close_(id_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    operator hid_t() const { return id_; }
    bool Valid() const { return id_ >= 0; }

private:
    hid_t id_;
    herr_t (*close_)(hid_t);
};

struct EventRow {
    uint8_t channel;
    uint64_t sample_index;
    uint16_t type;
    uint32_t value;
};

struct TimeBaseRow {
    uint64_t sample_index;
    uint32_t position;
    double sample_rate;
};

bool Attribute(hid_t object, const char* name, hid_t type, const void* value) {
    Handle space(H5Screate(H5S_SCALAR), H5Sclose);
    Handle attribute(H5Acreate2(object, name, type, space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    return attribute.Valid() && H5Awrite(attribute, type, value) >= 0;
}

// A one-dimensional dataset of `count` rows of `type`, written whole.
bool SmallDataset(hid_t file, const char* name, hid_t type, hsize_t count, const void* rows) {
    Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
    Handle dataset(H5Dcreate2(file, name, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
                   H5Dclose);
    return dataset.Valid() &&
           (count == 0 || H5Dwrite(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, rows) >= 0);
}

bool WriteEvents(hid_t file, ExportRecording& recording) {
    std::vector<EventRow> rows;
    const TRollDataSource* sources[2] = {&recording.a, &recording.b};
    for (uint8_t ch = 0; ch < 2; ++ch) {
        const TRollDataSource& s = *sources[ch];
        if (!s.IsOpen()) {
            continue;
        }
        for (size_t i = 0; i < s.RecordCount(); ++i) {
            const RollRecord& r = s.Record(i);
            rows.push_back({ch, r.sampleIndex, r.type, r.value});
        }
    }
    Handle type(H5Tcreate(H5T_COMPOUND, sizeof(EventRow)), H5Tclose);
    H5Tinsert(type, "channel", HOFFSET(EventRow, channel), H5T_NATIVE_UINT8);
    H5Tinsert(type, "sample_index", HOFFSET(EventRow, sample_index), H5T_NATIVE_UINT64);
    H5Tinsert(type, "type", HOFFSET(EventRow, type), H5T_NATIVE_UINT16);
    H5Tinsert(type, "value", HOFFSET(EventRow, value), H5T_NATIVE_UINT32);
    return SmallDataset(file, "events", type, rows.size(), rows.data());
}

bool WriteTimeBases(hid_t file, const std::vector<TimeBaseRun>& runs) {
    std::vector<TimeBaseRow> rows;
    for (const TimeBaseRun& run : runs) {
        rows.push_back({run.first, run.position, SampleRate(run.periodUs)});
    }
    Handle type(H5Tcreate(H5T_COMPOUND, sizeof(TimeBaseRow)), H5Tclose);
    H5Tinsert(type, "sample_index", HOFFSET(TimeBaseRow, sample_index), H5T_NATIVE_UINT64);
    H5Tinsert(type, "position", HOFFSET(TimeBaseRow, position), H5T_NATIVE_UINT32);
    H5Tinsert(type, "sample_rate", HOFFSET(TimeBaseRow, sample_rate), H5T_NATIVE_DOUBLE);
    return SmallDataset(file, "time_bases", type, rows.size(), rows.data());
}

// The range in force at sample 0: the last range entry that stands there.
uint32_t StartRange(const TRollDataSource& source) {
    uint32_t range = source.RangeEntry(0).range;
    for (size_t i = 1; i < source.RangeCount() && source.RangeEntry(i).sampleIndex == 0; ++i) {
        range = source.RangeEntry(i).range;
    }
    return range;
}

hid_t SampleDataset(hid_t file, const char* name, const TRollDataSource& source, hsize_t count) {
    const hsize_t unlimited = H5S_UNLIMITED;
    Handle space(H5Screate_simple(1, &count, &unlimited), H5Sclose);
    Handle properties(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    const hsize_t chunk = kChunkSamples;
    // The level is what the file declares; the chunks are compressed by ChunkDeflater.
    if (H5Pset_chunk(properties, 1, &chunk) < 0 || H5Pset_deflate(properties, 1) < 0) {
        return -1;
    }
    const hid_t dataset =
        H5Dcreate2(file, name, H5T_STD_U8LE, space, H5P_DEFAULT, properties, H5P_DEFAULT);
    if (dataset < 0) {
        return -1;
    }
    const uint32_t range = StartRange(source);
    const double volts = VoltsPerStep(range);
    const double offset = kCentreLevel;
    const int32_t rangeValue = static_cast<int32_t>(range);
    if (!Attribute(dataset, "volts_per_level", H5T_NATIVE_DOUBLE, &volts) ||
        !Attribute(dataset, "offset_level", H5T_NATIVE_DOUBLE, &offset) ||
        !Attribute(dataset, "range", H5T_NATIVE_INT32, &rangeValue)) {
        H5Dclose(dataset);
        return -1;
    }
    return dataset;
}

// One channel's piece as stored chunks: each a zlib stream, what HDF5's deflate filter writes.
class ChunkPacker {
public:
    ChunkPacker() : bound_(deflater_.Bound(kChunkSamples)) {}

    // Compresses samples [0, n) chunk by chunk. A last chunk short of the chunk size is padded
    // with zeros: every stored chunk holds a whole chunk, the reader ignores what lies past the
    // end of the dataset.
    bool Pack(const uint8_t* samples, uint64_t n) {
        const size_t chunks = static_cast<size_t>((n + kChunkSamples - 1) / kChunkSamples);
        packed_.resize(chunks * bound_);
        sizes_.assign(chunks, 0);
        for (size_t k = 0; k < chunks; ++k) {
            const uint64_t first = k * kChunkSamples;
            const uint8_t* chunk = samples + first;
            if (n - first < kChunkSamples) {
                padded_.assign(kChunkSamples, 0);
                std::memcpy(padded_.data(), chunk, static_cast<size_t>(n - first));
                chunk = padded_.data();
            }
            sizes_[k] = deflater_.Deflate(chunk, kChunkSamples, packed_.data() + k * bound_);
            if (sizes_[k] == 0) {
                return false;
            }
        }
        return true;
    }

    // Stores the chunks packed last as those from sample `first` on (a multiple of the chunk
    // size) of `dataset`.
    bool Write(hid_t dataset, uint64_t first) const {
        for (size_t k = 0; k < sizes_.size(); ++k) {
            const hsize_t offset = first + k * kChunkSamples;
            if (H5Dwrite_chunk(dataset, H5P_DEFAULT, 0, &offset, sizes_[k],
                               packed_.data() + k * bound_) < 0) {
                return false;
            }
        }
        return true;
    }

private:
    ChunkDeflater deflater_;
    size_t bound_;                // the most a compressed chunk can take
    std::vector<uint8_t> packed_; // chunk k at k x bound_
    std::vector<size_t> sizes_;
    std::vector<uint8_t> padded_;
};

bool WriteFile(hid_t file, ExportRecording& recording) {
    const uint64_t count = recording.SampleCount();
    const std::vector<TimeBaseRun> runs = TimeBaseRuns(recording.TimeSource());
    const double rate = SampleRate(runs.front().periodUs);
    if (!Attribute(file, "sample_count", H5T_NATIVE_UINT64, &count) ||
        !Attribute(file, "sample_rate", H5T_NATIVE_DOUBLE, &rate) ||
        !WriteEvents(file, recording) || !WriteTimeBases(file, runs)) {
        return false;
    }
    Handle a(recording.a.IsOpen() ? SampleDataset(file, "A", recording.a, count) : -2, H5Dclose);
    Handle b(recording.b.IsOpen() ? SampleDataset(file, "B", recording.b, count) : -2, H5Dclose);
    if (a == -1 || b == -1) {
        return false;
    }
    ChunkPacker packA;
    ChunkPacker packB;
    return ForEachPiece(
        recording, 0, count,
        [&](uint64_t first, uint64_t n, const uint8_t* sa, const uint8_t* sb) {
            // The two channels are compressed side by side; HDF5 is called from this thread only.
            std::future<bool> packedB =
                std::async(std::launch::async, [&] { return sb == nullptr || packB.Pack(sb, n); });
            const bool packedA = sa == nullptr || packA.Pack(sa, n);
            return packedB.get() && packedA && (sa == nullptr || packA.Write(a, first)) &&
                   (sb == nullptr || packB.Write(b, first));
        },
        kPieceSamples);
}

} // namespace

std::string WriteRecordingH5(ExportRecording& recording, const std::string& path, bool force) {
    const std::string exists = CheckOutputs({path}, force);
    if (!exists.empty()) {
        return exists;
    }
    // The library's own error stack goes to standard error otherwise; the sentence says it.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    bool written = false;
    {
        Handle file(
            H5Fcreate(path.c_str(), force ? H5F_ACC_TRUNC : H5F_ACC_EXCL, H5P_DEFAULT, H5P_DEFAULT),
            H5Fclose);
        if (!file.Valid()) {
            return "cannot create " + path;
        }
        written = WriteFile(file, recording) && H5Fflush(file, H5F_SCOPE_GLOBAL) >= 0;
    }
    if (!written) {
        std::remove(path.c_str());
        return "writing " + path + " failed (reading the recording or writing the file)";
    }
    return {};
}

} // namespace k740
