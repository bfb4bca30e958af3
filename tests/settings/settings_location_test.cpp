// Where the settings directory is, how bare names are resolved in it, and the file-name swap.
#include "settings/pfile.h"
#include "settings_fixture.h"

#include <sys/stat.h>

namespace k740 {
namespace {

// True only when stat succeeds and the path is a directory.
bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Sets the variable, or unsets it when the value is null, and restores the old value on
// destruction. An old value that was empty is restored as unset.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedVariable() { old_.empty() ? unsetenv(name_) : setenv(name_, old_.c_str(), 1); }

private:
    const char* name_;
    std::string old_;
};

// The settings home is looked up in this order: K740_HOME, then XDG_CONFIG_HOME/k740, then
// HOME/.config/k740 when XDG_CONFIG_HOME is empty. Each directory is created, including missing
// parents such as a/b.
TEST_F(SettingsTest, DirectoryComesFromTheEnvironmentAndIsCreated) {
    const std::string nested = root_ + "/a/b/k740home";
    {
        ScopedVariable home("K740_HOME", nested.c_str());
        EXPECT_EQ(SettingsDirectory(), nested);
        EXPECT_TRUE(IsDirectory(nested));
    }
    {
        ScopedVariable home("K740_HOME", nullptr);
        ScopedVariable config("XDG_CONFIG_HOME", (root_ + "/config").c_str());
        EXPECT_EQ(SettingsDirectory(), root_ + "/config/k740");
        EXPECT_TRUE(IsDirectory(root_ + "/config/k740"));
    }
    {
        ScopedVariable home("K740_HOME", nullptr);
        ScopedVariable config("XDG_CONFIG_HOME", "");
        ScopedVariable user("HOME", (root_ + "/user").c_str());
        EXPECT_EQ(SettingsDirectory(), root_ + "/user/.config/k740");
        EXPECT_TRUE(IsDirectory(root_ + "/user/.config/k740"));
    }
}

// Before the file exists, a bare name resolves into the settings directory. Afterwards, a name in
// other letter case resolves to the existing file, while a full path is used unchanged.
TEST_F(SettingsTest, BareNamesResolveInTheSettingsDirectoryWithoutRegardToCase) {
    EXPECT_EQ(ResolveSettingsPath("SCOPE.INI"), PathOf("SCOPE.INI"));
    Store("SCOPE.INI", "[TimeBase]\nTimeBase=5\n");
    const std::string canonical = ResolveSettingsPath("SCOPE.INI");
    EXPECT_EQ(ResolveSettingsPath("scope.ini"), canonical);
    EXPECT_EQ(TPFile("TimeBase", "scope.ini").ReadInt("TimeBase", 0), 5);

    const std::string elsewhere = root_ + "/other.ini";
    EXPECT_EQ(ResolveSettingsPath(elsewhere), elsewhere) << "a path is used as it stands";
    TPFile("Window", elsewhere).WriteInt("Left", 3);
    EXPECT_EQ(TPFile("Window", elsewhere).ReadInt("Left", 0), 3);
}

// The fixture's SetUp already set SCOPE.INI. Each swap returns the name it replaced, so swapping
// the saved name back restores the earlier state.
TEST_F(SettingsTest, SwapHandsBackThePreviousName) {
    EXPECT_EQ(ProfileFileName(), "SCOPE.INI");
    const std::string saved = SwapProfileFileName("mine.ini");
    EXPECT_EQ(saved, "SCOPE.INI");
    EXPECT_EQ(ProfileFileName(), "mine.ini");
    EXPECT_EQ(SwapProfileFileName(saved), "mine.ini");
    EXPECT_EQ(ProfileFileName(), "SCOPE.INI");
}

// The result is true only when a non-empty string was delivered. An empty stored value beats the
// default and gives false. A missing key delivers the default, or gives false when the default is
// empty.
TEST_F(SettingsTest, StringReadReportsWhetherSomethingWasDelivered) {
    Store("SCOPE.INI", "[S]\nFull=text\nEmpty=\n");
    const TPFile file("S", "SCOPE.INI");
    char buffer[5];
    EXPECT_TRUE(file.ReadString("Full", buffer, sizeof buffer, ""));
    EXPECT_STREQ(buffer, "text");
    EXPECT_FALSE(file.ReadString("Empty", buffer, sizeof buffer, "dflt"));
    EXPECT_TRUE(file.ReadString("Missing", buffer, sizeof buffer, "dflt"));
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_FALSE(file.ReadString("Missing", buffer, sizeof buffer, ""));
}

} // namespace
} // namespace k740
