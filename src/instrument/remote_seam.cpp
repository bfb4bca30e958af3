// The one installed remote link.
#include "instrument/remote_seam.h"

namespace k740 {

namespace {
RemoteLink* installed_link = nullptr;
}

void InstallRemoteLink(RemoteLink* link) {
    installed_link = link;
}

RemoteLink* InstalledRemoteLink() {
    return installed_link;
}

} // namespace k740
