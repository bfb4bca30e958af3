// The help window on the built books: each request opens its page, and a keyword typed into the
// index finds the page that explains it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QHelpIndexWidget>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>

#include "help/help_window.h"
#include "support/qt_test_environment.h"

namespace k740 {
namespace {

// The help engine keeps its collection and search index in the cache directory, which the
// environment makes private.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Libraries::None));

QWidget* HelpWindowTitled(const QString& title) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle().startsWith(title)) {
            return window;
        }
    }
    return nullptr;
}

// The file name of the page the window shows.
QString PageShown(QWidget* window) {
    auto* page = window ? window->findChild<QTextBrowser*>("HelpPage") : nullptr;
    return page ? page->source().fileName() : QString();
}

// Lets the help engine work until the window shows the page; false after five seconds.
bool WaitForPage(QWidget* window, const QString& page) {
    QDeadlineTimer deadline(5000);
    while (PageShown(window) != page) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(20);
    }
    return true;
}

TEST(HelpWindow, BothBooksAreBuiltBesideThePrograms) {
    EXPECT_TRUE(HelpFilePath(HelpBook::Scope).endsWith("/help/scope.qch"));
    EXPECT_TRUE(HelpFilePath(HelpBook::Viewer).endsWith("/help/k740prw.qch"));
}

TEST(HelpWindow, EachRequestOpensItsPage) {
    struct {
        HelpBook book;
        HelpRequest request;
        const char* topic;
        const char* title;
        const char* page;
    } cases[] = {
        {HelpBook::Scope, HelpRequest::Topic, "6012", "scope Help", "menuhelp.html"},
        {HelpBook::Scope, HelpRequest::UsingHelp, "", "scope Help", "usinghelp.html"},
        {HelpBook::Viewer, HelpRequest::UsingHelp, "", "K740Prw Help", "usinghelp.html"},
        {HelpBook::Viewer, HelpRequest::Contents, "", "K740Prw Help", "index.html"},
    };
    for (auto c : cases) {
        ShowHelp(nullptr, c.book, c.request, c.topic);
        QWidget* window = HelpWindowTitled(c.title);
        ASSERT_NE(window, nullptr) << c.title;
        EXPECT_TRUE(WaitForPage(window, c.page))
            << c.title << " " << c.topic << " shows " << PageShown(window).toStdString();
    }
}

TEST(HelpWindow, AKeywordTypedIntoTheIndexOpensThePageThatExplainsIt) {
    struct {
        const char* keyword;
        const char* page;
    } cases[] = {{"zulepbd", "connecting.html"},
                 {"signalhub", "remote.html"},
                 {"voltmeter", "cursors.html"},
                 {".dta", "files.html"}};
    for (auto c : cases) {
        ShowHelp(nullptr, HelpBook::Scope, HelpRequest::Index);
        QWidget* window = HelpWindowTitled("scope Help");
        ASSERT_NE(window, nullptr);
        auto* filter = window->findChild<QLineEdit*>("IndexFilter");
        ASSERT_NE(filter, nullptr);
        EXPECT_TRUE(filter->text().isEmpty()) << "the keyword search starts empty";
        filter->setText(c.keyword);
        // As a user would: Enter once the index lists the keyword (it may still be building).
        auto* index = window->findChild<QHelpIndexWidget*>();
        ASSERT_NE(index, nullptr);
        QDeadlineTimer deadline(5000);
        while (!index->currentIndex().isValid() && !deadline.hasExpired()) {
            QTest::qWait(20);
        }
        ASSERT_TRUE(index->currentIndex().isValid()) << c.keyword << " is not in the index";
        EXPECT_EQ(index->currentIndex().data().toString(), c.keyword);
        QTest::keyClick(filter, Qt::Key_Return);
        EXPECT_TRUE(WaitForPage(window, c.page))
            << c.keyword << " shows " << PageShown(window).toStdString();
    }
}

} // namespace
} // namespace k740
