// Which help book and which place in it a request opens; shared by the programs' Qt-free command
// logic and the help window.
#pragma once

namespace k740 {

enum class HelpBook { Scope, Viewer };
// Index: the keyword list with an empty keyword; Topic: the page with a topic id.
enum class HelpRequest { Contents, Index, Search, UsingHelp, Topic };

} // namespace k740
