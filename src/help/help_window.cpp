// The help window over QHelpEngine. Its collection lives in the user's cache directory, where
// the engine may write its search index, and registers the installed read-only book.
#include "help/help_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace k740 {

namespace {

// Maps Scope to scope.qch and any other book to k740prw.qch. The same name is used to search for
// the file and in the message shown when it is missing.
const char* BookFile(HelpBook book) {
    return book == HelpBook::Scope ? "scope.qch" : "k740prw.qch";
}

// Pages of the book shown from the help engine's own storage.
class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {}

    // Links from the contents, index and search panes are qthelp URLs. They are read from the
    // compressed book through the engine. Any other scheme goes to the default loader.
    QVariant loadResource(int type, const QUrl& url) override {
        if (url.scheme() == "qthelp") {
            return engine_->fileData(url);
        }
        return QTextBrowser::loadResource(type, url);
    }

private:
    QHelpEngine* engine_;
};

class HelpWindow : public QWidget {
public:
    // The window is a top-level child of owner and deletes itself when closed, which nulls the
    // pointer ShowHelp keeps for it.
    HelpWindow(HelpBook book, const QString& qch, QWidget* owner) : QWidget(owner, Qt::Window) {
        setAttribute(Qt::WA_DeleteOnClose);
        const QString title = book == HelpBook::Scope ? "scope Help" : "K740Prw Help";
        setWindowTitle(title);
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QDir().mkpath(cache);
        // Each book gets its own collection named after the file's base name. For example,
        // scope.qch becomes <cache>/scope.qhc.
        engine_ = new QHelpEngine(cache + "/" + QFileInfo(qch).completeBaseName() + ".qhc", this);
        // The engine must be writable so that setupData can create the collection and registration
        // and indexing can change it.
        engine_->setReadOnly(false);
        engine_->setupData();
        const QString ns = QHelpEngineCore::namespaceName(qch);
        // If the namespace was registered from another path, such as the build tree and then the
        // install, the old entry is dropped. Without this the book would stay bound to the stale
        // file.
        if (engine_->registeredDocumentations().contains(ns) &&
            engine_->documentationFileName(ns) != qch) {
            engine_->unregisterDocumentation(ns);
        }
        if (!engine_->registeredDocumentations().contains(ns)) {
            engine_->registerDocumentation(qch);
        }
        // A second setupData picks up the registration changes before the widgets are taken from
        // the engine.
        engine_->setupData();

        auto* splitter = new QSplitter(this);
        tabs_ = new QTabWidget(splitter);
        // Tab order fixes the indexes Show uses: 0 is Contents, 1 is Index and 2 is Search.
        tabs_->addTab(engine_->contentWidget(), "Contents");
        auto* indexPage = new QWidget(tabs_);
        auto* indexLayout = new QVBoxLayout(indexPage);
        filter_ = new QLineEdit(indexPage);
        filter_->setPlaceholderText("Type a keyword");
        filter_->setObjectName("IndexFilter");
        indexLayout->addWidget(filter_);
        indexLayout->addWidget(engine_->indexWidget());
        tabs_->addTab(indexPage, "Index");
        auto* searchPage = new QWidget(tabs_);
        auto* searchLayout = new QVBoxLayout(searchPage);
        searchLayout->addWidget(engine_->searchEngine()->queryWidget());
        searchLayout->addWidget(engine_->searchEngine()->resultWidget());
        tabs_->addTab(searchPage, "Search");
        browser_ = new HelpBrowser(engine_, splitter);
        browser_->setObjectName("HelpPage");
        browser_->document()->setDocumentMargin(12);
        splitter->addWidget(tabs_);
        splitter->addWidget(browser_);
        // Only the page has a stretch factor, so width gained on resize goes to the page rather
        // than the tabs.
        splitter->setStretchFactor(1, 3);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(splitter);
        resize(900, 600);

        // The title names the page shown, as the window's caption says where the reader is.
        connect(browser_, &QTextBrowser::sourceChanged, this, [this, title] {
            // Example: a page titled "Trigger" gives the caption "scope Help - Trigger". An
            // untitled page falls back to the bare title.
            const QString page = browser_->documentTitle();
            setWindowTitle(page.isEmpty() ? title : title + " - " + page);
        });
        connect(engine_->contentWidget(), &QHelpContentWidget::linkActivated, browser_,
                [this](const QUrl& url) { browser_->setSource(url); });
        connect(engine_->indexWidget(), &QHelpIndexWidget::documentActivated, browser_,
                [this](const QHelpLink& link, const QString&) { browser_->setSource(link.url); });
        connect(filter_, &QLineEdit::textChanged, engine_->indexWidget(),
                [this](const QString& text) { engine_->indexWidget()->filterIndices(text); });
        // The index is built in the background: a keyword typed before it is ready applies
        // when it arrives.
        connect(engine_->indexModel(), &QHelpIndexModel::indexCreated, this,
                [this] { engine_->indexWidget()->filterIndices(filter_->text()); });
        // Enter in the filter opens the item the index currently has selected, as a double click
        // would.
        connect(filter_, &QLineEdit::returnPressed, engine_->indexWidget(),
                &QHelpIndexWidget::activateCurrentItem);
        QHelpSearchEngine* search = engine_->searchEngine();
        // The query widget only signals. The search is started here with its input, and results
        // come back through requestShowLink.
        connect(search->queryWidget(), &QHelpSearchQueryWidget::search, search,
                [search] { search->search(search->queryWidget()->searchInput()); });
        connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, browser_,
                [this](const QUrl& url) { browser_->setSource(url); });
        // The contents model is built asynchronously, so the top level is expanded once it
        // arrives.
        connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, this,
                [this] { engine_->contentWidget()->expandToDepth(0); });
        // Rebuilds the full-text index in the writable collection each time a window is created,
        // so Search works with the current book.
        search->reindexDocumentation();
    }

    // Picks a tab or page for the request, then shows, raises and activates the window so an
    // existing window comes to the front.
    void Show(HelpRequest request, const QString& topic) {
        switch (request) {
        case HelpRequest::Index:
            tabs_->setCurrentIndex(1);
            filter_->clear();
            filter_->setFocus();
            break;
        case HelpRequest::Search:
            tabs_->setCurrentIndex(2);
            break;
        case HelpRequest::Topic:
            ShowPage(topic);
            break;
        case HelpRequest::UsingHelp:
            ShowPage("help");
            break;
        case HelpRequest::Contents:
            tabs_->setCurrentIndex(0);
            ShowPage("contents");
            break;
        }
        // An Index or Search request on a fresh window, or a topic id that is not found, leaves no
        // page loaded, so the contents page is shown instead.
        if (browser_->source().isEmpty()) {
            ShowPage("contents");
        }
        show();
        raise();
        activateWindow();
    }

private:
    // The page with this keyword id; the page shown stays when there is none.
    void ShowPage(const QString& id) {
        // Pages are found by keyword id. When several match, the first is taken.
        const QList<QHelpLink> links = engine_->documentsForIdentifier(id);
        if (!links.isEmpty()) {
            browser_->setSource(links.first().url);
        }
    }

    // All four are children of this window and are deleted with it.
    QHelpEngine* engine_;
    QTabWidget* tabs_;
    QLineEdit* filter_;
    HelpBrowser* browser_;
};

} // namespace

// The build-tree location is tried before the installed one.
QString HelpFilePath(HelpBook book) {
    const QString dir = QCoreApplication::applicationDirPath();
    // Beside the program in the build tree; installed, the programs live in lib/k740 and the
    // books in share/k740/help.
    for (const QString& candidate :
         {dir + "/help/" + BookFile(book), dir + "/../../share/k740/help/" + BookFile(book)}) {
        if (QFileInfo::exists(candidate)) {
            // The canonical path makes the same file compare equal to the registered name in
            // HelpWindow even when it is reached through "../..".
            return QFileInfo(candidate).canonicalFilePath();
        }
    }
    return {};
}

void ShowHelp(QWidget* owner, HelpBook book, HelpRequest request, const QString& topic) {
    // One guarded pointer per book, slot 0 for Scope and 1 for Viewer. After the window is closed
    // and deleted the pointer reads null, so the next call builds a new window.
    static QPointer<HelpWindow> windows[2];
    QPointer<HelpWindow>& window = windows[book == HelpBook::Scope ? 0 : 1];
    if (window.isNull()) {
        const QString qch = HelpFilePath(book);
        if (qch.isEmpty()) {
            QMessageBox::information(
                owner, "Help",
                QString("The help file %1 was not found beside the program.").arg(BookFile(book)));
            return;
        }
        // The window keeps the owner of the call that created it. Later calls with another owner
        // reuse it.
        window = new HelpWindow(book, qch, owner);
    }
    window->Show(request, topic);
}

} // namespace k740
