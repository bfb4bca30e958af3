// Fuzz target: Units.dat records, the number parser and the formatter on arbitrary bytes.
#include "viewer/units.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace k740;
    // Each whole record must decode, encode and decode again to the same unit. Trailing bytes
    // shorter than a record are skipped.
    for (size_t at = 0; at + kUnitRecordSize <= size; at += kUnitRecordSize) {
        const UnitDefinition unit = DecodeUnit(data + at);
        if (!(DecodeUnit(EncodeUnit(unit).data()) == unit)) {
            __builtin_trap();
        }
        double x = 0;
        // Any eight-byte pattern, including NaN and infinities, reaches the formatter as a raw
        // double.
        std::memcpy(&x, data + at + 30, sizeof x);
        FormatInUnit(unit, x);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The whole input is also read as text, and any number it yields is formatted in the built-in
    // unit.
    if (const auto v = ParseWithPrefix(text)) {
        FormatInUnit(BuiltInUnit(), *v);
    }
    return 0;
}
