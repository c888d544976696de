// The executable: the modules built above the shell register themselves, then the main block runs.

#include "app/uVerbilWiring.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "shell/uVerbilApp.h"

int main(int argc, char** argv)
{
    WireVerbilModules();
    const int code = ProgramMain(argc, argv);
    UnregisterKrSettlementModule();
    return code;
}
