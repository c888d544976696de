#pragma once
// Installs the transfer module into the program shell: its migration steps, the session's transfer store
// and service (over the session's white list), the refresh of the built-in file formats, and the
// signed-in user's login as the service's current user.
void InstallTransferHooks();
