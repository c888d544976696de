/*
 * Checks how the shell's program functions get into the registry shared by the whole process. The
 * first test registers a module's function and a ledger hook ahead of the shell, then runs the
 * registration twice to show that the first entry for a code wins and that repeating changes
 * nothing. The second compares groups and rights with a fixed table. Registrations outlive a test,
 * so the tests may see each other's entries when they run in one process.
 */
#include "shell/uProgramFunctions.h"
#include "shell/uVerbilApp.h"

#include <gtest/gtest.h>

namespace {

// Compares by position, so the same functions in another order count as different.
bool SameFunctions(const QList<TAppFunction>& A, const QList<TAppFunction>& B)
{
    if (A.size() != B.size())
        return false;
    for (int i = 0; i < A.size(); ++i) {
        if (A[i].Code != B[i].Code || A[i].Caption != B[i].Caption || A[i].Group != B[i].Group
            || !(A[i].Available == B[i].Available))
            return false;
    }
    return true;
}

} // namespace

TEST(ProgramFunctionsTest, SecondRegistrationChangesNothingAndModulesKeepTheirFirstRegistration)
{
    // A module registered INVOICES before the shell: its caption, group and rights stay.
    RegisterAppFunction(QStringLiteral("INVOICES"), QStringLiteral("Faktury modułu"), QStringLiteral("Moduł"),
                        TUserPermissions{upView, upPrint});
    int ledgerCalls = 0;
    VerbilModules().RegisterLedgerFunctions = [&] {
        ++ledgerCalls;
        // The hook runs on each RegisterProgramFunctions call, twice here, so it has to skip what
        // it has already registered.
        if (!IsAppFunctionRegistered(QStringLiteral("KR_ACCOUNTS")))
            RegisterAppFunction(QStringLiteral("KR_ACCOUNTS"), QStringLiteral("Plan kont"),
                                QStringLiteral("Księgi rachunkowe"), TUserPermissions{upView, upEdit});
    };
    RegisterProgramFunctions();
    const QList<TAppFunction> first = GetAppFunctions();
    RegisterProgramFunctions();
    EXPECT_TRUE(SameFunctions(first, GetAppFunctions()));
    EXPECT_EQ(ledgerCalls, 2);
    // The hook refers to the local ledgerCalls and no fixture clears it here, so it is dropped
    // before an ASSERT can leave the test early.
    VerbilModules() = TVerbilModuleHooks();

    TAppFunction invoices;
    ASSERT_TRUE(FindAppFunction(QStringLiteral("INVOICES"), invoices));
    EXPECT_EQ(invoices.Caption, QStringLiteral("Faktury modułu"));
    EXPECT_EQ(invoices.Group, QStringLiteral("Moduł"));
    // The module registered only upView and upPrint; upSend here would mean that the shell had
    // widened its rights.
    EXPECT_FALSE(invoices.Available.Contains(upSend));

    // The ledger's functions come before the shell's own.
    EXPECT_LT(IndexOfAppFunction(first, QStringLiteral("KR_ACCOUNTS")), IndexOfAppFunction(first, QStringLiteral("CONTRACTORS")));
}

TEST(ProgramFunctionsTest, RightsOfferedAreThoseOfTheTable)
{
    RegisterProgramFunctions();
    const TUserPermissions standard{upView, upAdd, upEdit, upDelete, upPrint};
    struct Row {
        const char* Code;
        const char* Group;
        TUserPermissions Rights;
    };
    // INVOICES has no row, because the test above leaves its own version of it in the registry.
    // JPK_VAT adds upSend to the five standard rights and KSEF_INBOX adds upReceive, while
    // CORRECTIONS keeps only viewing and editing.
    const Row rows[] = {
        {"CONTRACTORS", "Kartoteki", standard},
        {"VEHICLES", "Kartoteki", standard},
        {"TAX_SETTINGS", "Rozliczenia", standard},
        {"JPK_VAT", "Rozliczenia", standard | TUserPermissions{upSend}},
        {"WHITE_LIST", "Kartoteki", standard},
        {"TRANSFERS", "Rozliczenia", standard},
        {"KSEF_SETTINGS", "Sprzedaż", standard},
        {"PURCHASES", "Zakupy", standard},
        {"FIXED_ASSETS", "Kartoteki", standard},
        {"KSEF_INBOX", "Zakupy", standard | TUserPermissions{upReceive}},
        {"FISCAL", "Sprzedaż", standard},
        {"PROJECTS", "Sprzedaż", standard},
        {"CORRECTIONS", "Rozliczenia", TUserPermissions{upView, upEdit}},
    };
    for (const Row& r : rows) {
        TAppFunction f;
        ASSERT_TRUE(FindAppFunction(QString::fromLatin1(r.Code), f)) << r.Code;
        // Group names hold Polish letters, so they are read as UTF-8; the codes are plain ASCII.
        EXPECT_EQ(f.Group, QString::fromUtf8(r.Group)) << r.Code;
        EXPECT_EQ(f.Available, r.Rights) << r.Code;
    }
    // A role cannot grant adding, deleting or printing of corrections.
    for (TUserPermission p : {upAdd, upDelete, upPrint, upSend, upReceive})
        EXPECT_FALSE(AvailablePermissions(QStringLiteral("CORRECTIONS")).Contains(p));
    const QList<TShellFunction> table = ShellFunctions();
    // A new shell function changes this count, and the first and last codes below pin the order of
    // the table.
    ASSERT_EQ(table.size(), 14);
    EXPECT_EQ(table.front().Code, QStringLiteral("CONTRACTORS"));
    EXPECT_EQ(table.back().Code, QStringLiteral("CORRECTIONS"));
    EXPECT_EQ(table[2].Caption, QStringLiteral("Ustawienia podatkowe (VAT)"));
}
