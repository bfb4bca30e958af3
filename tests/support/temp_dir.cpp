// Making and removing the temporary directories of tests and benchmarks.
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace k740::test {

// The owner's pid is recorded so that the destructor can tell a forked copy from the maker.
TempDir::TempDir(std::string_view prefix) : owner_(getpid()) {
    const char* base = std::getenv("K740_TEST_TMP");
    // An empty K740_TEST_TMP counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/";
    pattern.append(prefix).append("-XXXXXX");
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()))
        path_ = buffer.data();
}

TempDir::~TempDir() {
    if (path_.empty() || getpid() != owner_)
        return;
    std::error_code ignored;
    // This overload reports failure through the error code instead of throwing, so destruction
    // cannot throw.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

} // namespace k740::test
