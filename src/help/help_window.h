// The help window of both programs: a Qt Help book with contents, index and full-text search,
// opened at its contents, at the keyword search or at a topic id.
#pragma once
#include <QString>

#include "help/help_request.h"

class QWidget;

namespace k740 {

// The compressed help file of a book, found beside the program (build tree) or in the
// installed data directory; empty when there is none.
QString HelpFilePath(HelpBook book);

// Shows the book's window (one per book and program, raised when it exists). A topic request
// opens the page with that id. When the book cannot be found the user is told.
void ShowHelp(QWidget* owner, HelpBook book, HelpRequest request, const QString& topic = {});

} // namespace k740
