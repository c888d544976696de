#pragma once
// Installs the VAT white list and the registry service into the program shell: the white-list migration
// steps, the session's white-list repository and service (flat files from the Ministry's server into the
// folder of the settings), the signed-in user's login as the service's current user, and the registry
// service with the CEIDG token of the program parameters as its second source.
void InstallWhiteListHooks();
