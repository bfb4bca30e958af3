// Fuzzes the profile parser and key edits: any file must parse, reads stay inside their buffers,
// an accepted edit reads back, and raw blocks survive edits of other keys.
#include "platform/profile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using k740::ProfileDocument;

// The names include a lowercase variant, an empty name and one containing a bracket, so Set meets
// names it may refuse.
constexpr const char* kSections[] = {
    "Vertical", "Channel_A", "Oscilloscope", "Device_1", "channel_a", "C", "", "bad]name"};
constexpr const char* kKeys[] = {"Lenght", "Range_A", "Name", "Use", "=", "k", "", " x"};
// Values with padding, an embedded newline and block-marker-like lines test what Set accepts and
// what reads back.
constexpr const char* kValues[] = {
    "", "1", "On", "  spaced  ", "3bc", "a\nb", "--- begin ---", "---  end  ---"};

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Gathers the bytes of each listed section's first raw block, trapping if a block reaches past the
// document's bytes.
std::vector<std::string> BlockContents(const ProfileDocument& document) {
    std::vector<std::string> contents;
    for (const char* section : kSections) {
        if (const auto block = document.FirstBlock(section)) {
            Check(block->offset + block->size <= document.Bytes().size());
            contents.push_back(document.Bytes().substr(block->offset, block->size));
        }
    }
    return contents;
}

// Only spaces and tabs are stripped, from both ends. For example, "  spaced  " becomes "spaced",
// the form an accepted value must read back as.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const char* section = kSections[data[0] % std::size(kSections)];
    const char* key = kKeys[data[1] % std::size(kKeys)];
    const char* value = kValues[data[2] % std::size(kValues)];
    ProfileDocument document(std::string(reinterpret_cast<const char*>(data) + 3, size - 3));

    for (const char* s : kSections) {
        for (const char* k : kKeys) {
            // A cut of n allows at most n-1 characters, and a cut of 0 allows none. Even the
            // "default" fallback must then come back shortened; with cut 5 at most four characters
            // return.
            for (std::size_t cut : {0u, 1u, 5u, 15u}) {
                const std::string text = document.ReadString(s, k, "default", cut);
                Check(text.size() <= (cut == 0 ? 0 : cut - 1));
            }
            document.ReadInt(s, k, -1);
        }
    }
    const std::vector<std::string> blocks = BlockContents(document);

    // Edits that Set refuses end the run, so only accepted edits are checked.
    if (!document.Set(section, key, value))
        return 0;
    const auto found = document.Find(section, key);
    Check(found.has_value() && *found == Trimmed(value));
    // Reparsing the edited bytes must find the same value, so the edit has to live in the text
    // itself.
    const ProfileDocument reparsed(document.Bytes());
    Check(reparsed.Find(section, key) == found);
    // An edit of "Lenght" may change a block, so only edits of other keys must leave every block's
    // bytes unchanged.
    if (!k740::EqualNoCase(key, "Lenght"))
        Check(BlockContents(document) == blocks);
    return 0;
}
