// The help menu's table, the menu-help topic, the about box's driver line, the support contacts
// and the viewer's command line, without a screen.
#include <gtest/gtest.h>

#include "app/menu/help_menu.h"
#include "app/menu/viewer_launch.h"
#include "ids/command_ids.h"

namespace k740 {
namespace {

// A help command maps to its HelpTarget; any other command gives an empty result, which tests
// false.
TEST(HelpMenu, EachHelpCommandOpensItsPlaceAndNoOtherCommandOpensHelp) {
    EXPECT_EQ(HelpForCommand(kCommandHelpContents), (HelpTarget{HelpRequest::Contents, {}}));
    EXPECT_EQ(HelpForCommand(kCommandHelpOnUsingHelp), (HelpTarget{HelpRequest::UsingHelp, {}}));
    EXPECT_EQ(HelpForCommand(kCommandHelpKeywordSearch), (HelpTarget{HelpRequest::Index, {}}))
        << "keyword search starts with an empty keyword";
    for (int command :
         {0, kCommandExit, kCommandAbout, kCommandTechnicalSupport, kCommandInformation,
          kCommandWebPage, kCommandOpenRollDataFile, kCommandOpenCurrentRecording}) {
        EXPECT_FALSE(HelpForCommand(command)) << command;
    }
}

TEST(HelpMenu, InMenuHelpModeOnlyExitShowsATopicInsteadOfActing) {
    // In menu-help mode, Exit gives a topic with the id "6012"; the other commands listed give
    // nothing and act as if chosen.
    EXPECT_EQ(MenuHelpFor(kCommandExit), (HelpTarget{HelpRequest::Topic, "6012"}));
    for (int command : {0, kCommandSaveSettingsToFile, kCommandHelpContents, kCommandAbout,
                        kCommandLoadDefaultSettings, kCommandOpenRollDataFile}) {
        EXPECT_FALSE(MenuHelpFor(command)) << command << " acts as if chosen";
    }
}

TEST(HelpMenu, DriverLineNamesTheBackEndAndPadsTheMinorVersion) {
    struct {
        bool usb;
        uint8_t major, minor;
        const char* line;
    } cases[] = {
        {true, 1, 2, "Driver: ZULUSB   version: 1.02"},
        {false, 3, 15, "Driver: ZULEPB   version: 3.15"},
        {false, 255, 255, "Driver: ZULEPB   version: 255.255"},
        {true, 0, 0, "Driver: ZULUSB   version: 0.00"},
    };
    // The minor version is padded to two digits (2 gives "02"), and 255 keeps all three digits.
    for (auto c : cases) {
        EXPECT_EQ(DriverLine({c.major, c.minor, c.usb}), c.line);
    }
    EXPECT_EQ(DriverLine(DriverVersionInfo{}), "Driver: ZULEPB   version: 1.00")
        << "a failed parallel-port query reads as version 1.00";
}

TEST(HelpMenu, SupportContactsAreSetAndTheAddressBecomesAMailLink) {
    const SupportContacts& contacts = Support();
    EXPECT_NE(contacts.address.find('@'), std::string::npos);
    // rfind with start 0 equals 0 only when the page starts with "http".
    EXPECT_EQ(contacts.webPage.rfind("http", 0), 0u);
    EXPECT_EQ(contacts.MailUrl(), "mailto:" + contacts.address);
}

TEST(ViewerLaunch, TheViewerComesFromTheProgramsDirectoryWithTheFileAsOneArgument) {
    struct {
        const char* directory;
        const char* file;
        const char* program;
    } cases[] = {
        {"/opt/k740/lib/k740", "/data/run.dta", "/opt/k740/lib/k740/K740Prw"},
        {"/opt/k740/lib/k740/", "/data/run.dta", "/opt/k740/lib/k740/K740Prw"},
        {"/home/u/my tools", "/data/no extension", "/home/u/my tools/K740Prw"},
        {"/usr/lib/k740", "rel; rm -rf ~ $(x).dtb", "/usr/lib/k740/K740Prw"},
    };
    // With or without a trailing slash, the directory gives the same program path, and the file is
    // passed as a single argument exactly as given, spaces and shell characters included.
    for (auto c : cases) {
        EXPECT_EQ(LaunchViewerOn(c.directory, c.file), (ViewerLaunch{c.program, {c.file}}))
            << c.directory << " " << c.file;
    }
}

TEST(ViewerLaunch, TheCurrentRecordingIsTheNameFieldWithDtaInTheDataDirectory) {
    // The data directory, the name field and ".dta" are joined; an empty name gives an empty path.
    EXPECT_EQ(CurrentRecordingFile("/home/u/data/", "ABCD"), "/home/u/data/ABCD.dta");
    EXPECT_EQ(CurrentRecordingFile("/home/u/data/", "FOURTEEN_CHARS"),
              "/home/u/data/FOURTEEN_CHARS.dta");
    EXPECT_EQ(CurrentRecordingFile("/home/u/data/", ""), "") << "no name, no recording";
}

} // namespace
} // namespace k740
