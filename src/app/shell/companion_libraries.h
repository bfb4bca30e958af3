// The companion libraries of scope for the length of a run: the text and resource libraries and
// the function plug-in, opened by their file names and bound, and released in reverse order.
#pragma once

#include "app/shell/oscilloscope_app.h"

namespace k740 {

class CompanionLibraries {
public:
    CompanionLibraries();
    ~CompanionLibraries();
    CompanionLibraries(const CompanionLibraries&) = delete;
    CompanionLibraries& operator=(const CompanionLibraries&) = delete;

    // Which of them loaded, and the plug-in's handle, for the application.
    const CompanionStatus& Status() const { return status_; }

private:
    CompanionStatus status_;
};

} // namespace k740
