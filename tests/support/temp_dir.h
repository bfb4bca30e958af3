// Temporary directories for tests and benchmarks: fresh and private, under the build's test
// directory ($K740_TEST_TMP, else /tmp), and removed with everything in them when the object goes.
#pragma once
#include <string>
#include <string_view>
#include <sys/types.h>

namespace k740::test {

class TempDir {
public:
    // A new directory named prefix-XXXXXX; Path() is empty when it could not be made.
    explicit TempDir(std::string_view prefix = "k740");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // A name inside the directory.
    std::string operator/(std::string_view name) const;

private:
    std::string path_;
    // Only the process that made the directory removes it: a forked child that ends through
    // exit() must not take its parent's directory away.
    pid_t owner_;
};

} // namespace k740::test
