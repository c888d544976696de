/*
 * Holds the table of the shell's own program functions, each with a code, caption, group and the
 * rights that can be granted for it, and registers them together with the functions of the
 * modules. RegisterProgramFunctions fixes the order: ledger, shell table, then cash desk, document
 * archive, stock and payroll. The module part is reached through hooks, so a module that set no
 * hook is simply left out.
 */
#include "shell/uProgramFunctions.h"

#include "shell/uVerbilApp.h"

// The list is built anew at each call. Most entries share the five standard rights; sending is
// added for JPK_VAT and INVOICES, receiving for KSEF_INBOX, and CORRECTIONS offers just viewing
// and editing.
QList<TShellFunction> ShellFunctions()
{
    const TUserPermissions standard{upView, upAdd, upEdit, upDelete, upPrint};
    const TUserPermissions withSend = standard | TUserPermissions{upSend};
    const TUserPermissions withReceive = standard | TUserPermissions{upReceive};
    const QString records = QStringLiteral("Kartoteki");
    const QString settlements = QStringLiteral("Rozliczenia");
    const QString sales = QStringLiteral("Sprzedaż");
    const QString purchases = QStringLiteral("Zakupy");
    return {
        {QStringLiteral("CONTRACTORS"), QStringLiteral("Kontrahenci"), records, standard},
        {QStringLiteral("VEHICLES"), QStringLiteral("Pojazdy (także elektryczne)"), records, standard},
        {QStringLiteral("TAX_SETTINGS"), QStringLiteral("Ustawienia podatkowe (VAT)"), settlements, standard},
        {QStringLiteral("JPK_VAT"), QStringLiteral("Ewidencja VAT i JPK_VAT"), settlements, withSend},
        {QStringLiteral("WHITE_LIST"), QStringLiteral("Biała lista (plik płaski MF)"), records, standard},
        {QStringLiteral("INVOICES"), QStringLiteral("Faktury sprzedaży"), sales, withSend},
        {QStringLiteral("TRANSFERS"), QStringLiteral("Przelewy (pliki dla banku)"), settlements, standard},
        {QStringLiteral("KSEF_SETTINGS"), QStringLiteral("Ustawienia KSeF (środowisko, dane dostępowe)"), sales, standard},
        {QStringLiteral("PURCHASES"), QStringLiteral("Dokumenty zakupu"), purchases, standard},
        {QStringLiteral("FIXED_ASSETS"), QStringLiteral("Środki trwałe i amortyzacja"), records, standard},
        {QStringLiteral("KSEF_INBOX"), QStringLiteral("Faktury z KSeF (pobieranie zakupów i sprzedaży)"), purchases,
         withReceive},
        {QStringLiteral("FISCAL"), QStringLiteral("Kasa fiskalna (raporty dobowe, paragony)"), sales, standard},
        {QStringLiteral("PROJECTS"), QStringLiteral("Projekty (zadania, koszty, rozliczenia z klientem)"), sales, standard},
        {QStringLiteral("CORRECTIONS"), QStringLiteral("Korekty do zrobienia (zamknięte okresy)"), settlements,
         TUserPermissions{upView, upEdit}},
    };
}

void RegisterProgramFunctions()
{
    const TVerbilModuleHooks& hooks = VerbilModules();
    if (hooks.RegisterLedgerFunctions)
        hooks.RegisterLedgerFunctions();
    for (const TShellFunction& f : ShellFunctions()) {
        // The ledger hook has already run, so a code it registered is skipped here and keeps the
        // ledger's caption and rights.
        if (!IsAppFunctionRegistered(f.Code))
            RegisterAppFunction(f.Code, f.Caption, f.Group, f.Available);
    }
    // The order in this list is the order of registration, so a new module's place is decided
    // here.
    for (const auto* step : {&hooks.RegisterCashDeskFunction, &hooks.RegisterDocumentArchiveFunction,
                             &hooks.RegisterStockFunctions, &hooks.RegisterPayrollFunctions}) {
        if (*step)
            (*step)();
    }
}
