// TInOutFile: the writer of one roll-mode recording file. Samples are escaped, records are
// appended with the record count at offset 0 kept equal to the records really in the file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace k740 {

class TInOutFile {
public:
    TInOutFile() = default;
    ~TInOutFile();
    TInOutFile(const TInOutFile&) = delete;
    TInOutFile& operator=(const TInOutFile&) = delete;

    // Creates the file or cuts it to length 0 and writes the count 0. A file that cannot be
    // created is reported (text 1030) and leaves the writer without a file: later writes fail.
    bool Create(const std::string& name);
    void Close();
    bool IsOpen() const { return handle_ >= 0; }

    // Appends n samples, escaping 0xFF and 0xFE.
    bool AppendSamples(const uint8_t* samples, size_t n);

    // Appends one record; the first record of the file carries offset 0, later ones their own
    // start offset. The count at offset 0 is raised only after the record is in the file.
    bool AppendRecord(uint16_t type, uint32_t value);

    uint32_t RecordCount() const { return records_; }
    uint64_t Size() const { return end_; }

private:
    // Writes the bytes at the end of what was written so far. A short or failing write is cut
    // off again so that later appends never land behind a torn piece.
    bool AppendBytes(const uint8_t* bytes, size_t n);
    bool WriteAt(uint64_t offset, const uint8_t* bytes, size_t n);
    void ReportWriteError();

    int handle_ = -1;
    uint64_t end_ = 0;
    uint32_t records_ = 0;
    bool errorReported_ = false;
    std::vector<uint8_t> encoded_;
};

// Escapes n samples into out (which is cleared first).
void EncodeRollSamples(const uint8_t* samples, size_t n, std::vector<uint8_t>& out);

} // namespace k740
