// A private directory per test, inside the build's test directory, so parallel runs never meet.
#pragma once
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace k740::test {

// A fresh directory under the build's test directory.
inline std::string PrivateDirectory() {
    const char* base = std::getenv("K740_TEST_TMP");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zulepbd-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

} // namespace k740::test
