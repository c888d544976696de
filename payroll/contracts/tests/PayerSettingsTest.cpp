/*
 * Runs the payer settings of a contract store against a real database, from the first read through
 * saving to the refusals. Each test reads settings with GetPayerSettings, edits them and hands
 * them to SavePayerSettings, which writes the id, version and audit fields back into the object it
 * was given. Refusals are compared by message, and an empty message counts as a save that went
 * through. Rows changed by plain SQL or over a second connection stand for other users and for odd
 * stored values.
 */
#include "payroll/contracts/tests/CivilContractTestSupport.h"

#include "payroll/model/uPayrollValidation.h"
#include "users/uUsers.h"

namespace {

// Counts the rows of the whole table, with no filter by company, so the expected 0 or 1 holds only
// while a test saves settings for a single company.
int PayerRows(TDbConnection& C)
{
    TDbQuery q(C, QStringLiteral("SELECT COUNT(*) FROM umowa_platnik"));
    q.Open();
    return q.Fields(0).AsInteger();
}

} // namespace

TEST_F(CivilContractStoreTest, PayerSettingsAreInsertedThenGuardedByTheirVersion)
{
    TContractPayerSettings s = Store.GetPayerSettings(Company);
    EXPECT_EQ(s.Id, 0);
    EXPECT_EQ(s.CompanyId, Company);
    EXPECT_EQ(s.PayDay, 0);
    EXPECT_EQ(s.BenefitsPayer, bpAuto);

    // A fixed clock lets ModifiedAt be compared exactly.
    Store.SetClock([] { return EncodeDateTime(2025, 3, 5, 12, 30, 0, 0); });
    // Taken before the save, because saving changes s itself. The copy keeps Id 0, like a window
    // opened before the settings had a row.
    const TContractPayerSettings copy = s;
    Store.SavePayerSettings(s, QStringLiteral("  anna "));
    EXPECT_GT(s.Id, 0);
    EXPECT_EQ(s.Version, 0);
    EXPECT_EQ(s.ModifiedBy, QStringLiteral("anna"));
    EXPECT_EQ(s.ModifiedAt, EncodeDateTime(2025, 3, 5, 12, 30, 0, 0));

    TContractPayerSettings stale = copy;
    // The stale copy has Id 0 although a row now exists. It must end as a conflict naming the last
    // user, not as a second row.
    EXPECT_EQ(MessageOf<ECivilContractConflictError>([&] { Store.SavePayerSettings(stale, QStringLiteral("jan")); }),
              QStringLiteral("Ustawienia płatnika zmienił w międzyczasie inny użytkownik (anna) - zamknij okno i otwórz je ponownie."));

    s.PayDay = 10;
    s.PayNextMonth = true;
    // The same object can be saved again because the first save left its id and version in it; the
    // version goes from 0 to 1 and the table still has one row.
    Store.SavePayerSettings(s, QStringLiteral("jan"));
    EXPECT_EQ(s.Version, 1);
    EXPECT_EQ(s.PayDay, 10);
    EXPECT_TRUE(s.PayNextMonth);
    EXPECT_EQ(PayerRows(Db.Connection()), 1);

    // Another workstation saved between our read and our write.
    TContractPayerSettings mine = Store.GetPayerSettings(Company);
    auto second = Db.OpenConnection();
    // The row moves to version 2 while mine still holds 1, so the save below has to be refused.
    second->ExecSQL(QStringLiteral("UPDATE umowa_platnik SET wersja = wersja + 1, zmienil = 'ewa'"));
    EXPECT_EQ(MessageOf<ECivilContractConflictError>([&] { Store.SavePayerSettings(mine, QStringLiteral("jan")); }),
              QStringLiteral("Ustawienia płatnika zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz je ponownie."));
}

TEST_F(CivilContractStoreTest, PayerSettingsAreNormalisedAndValidatedBeforeAnythingIsWritten)
{
    TContractPayerSettings s = Store.GetPayerSettings(Company);
    s.TaxOfficeCode = QStringLiteral(" 1471 ");
    s.ZusAccount = QStringLiteral(" 83 1010 1023 0000 2613 9510 0000 ");
    s.OwnerIdDocumentType = 1;
    s.OwnerIdDocumentNumber = QStringLiteral("abc-123 456");
    Store.SavePayerSettings(s, QStringLiteral("anna"));
    EXPECT_EQ(s.TaxOfficeCode, QStringLiteral("1471"));
    EXPECT_EQ(s.ZusAccount, QStringLiteral("83101010230000261395100000"));
    EXPECT_EQ(s.OwnerIdDocumentNumber, QStringLiteral("ABC123456"));

    // PayDay 0 means the last day of the month. With payment in the next month the 10th passes
    // while the 15th and the last day are refused; within the same month 31 passes and 32 does
    // not.
    struct TCase {
        const char* Name;
        int PayDay;
        bool NextMonth;
        bool Refused;
    };
    const TCase cases[] = {
        {"the 15th of the next month", 15, true, true},
        {"the last day of the next month", 0, true, true},
        {"the 10th of the next month", 10, true, false},
        {"the 31st", 31, false, false},
        {"the 32nd", 32, false, true},
    };
    for (const TCase& c : cases) {
        // Read afresh in every pass, since an accepted save raises the version and an older copy
        // would then fail for the wrong reason.
        TContractPayerSettings edit = Store.GetPayerSettings(Company);
        edit.PayDay = c.PayDay;
        edit.PayNextMonth = c.NextMonth;
        const QString message = MessageOf<ECivilContractError>([&] { Store.SavePayerSettings(edit, QStringLiteral("anna")); });
        EXPECT_EQ(!message.isEmpty(), c.Refused) << c.Name << ": " << message.toStdString();
        const TContractPayerSettings stored = Store.GetPayerSettings(Company);
        // A refused save must leave the row alone: after 32 is refused, the stored day is still
        // the 31 of the case before.
        EXPECT_EQ(stored.PayDay == c.PayDay && stored.PayNextMonth == c.NextMonth, !c.Refused) << c.Name;
    }

    TContractPayerSettings absent = NewContractPayerSettings(Company + 40);
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.SavePayerSettings(absent, QStringLiteral("anna")); }),
              QStringLiteral("Nie znaleziono firmy (id %1).").arg(Company + 40));

    // An unknown code, here 7, is read as bpAuto instead of failing the read, while 2 is read as
    // bpZus.
    Exec(QStringLiteral("UPDATE umowa_platnik SET zasilki = 7"));
    EXPECT_EQ(Store.GetPayerSettings(Company).BenefitsPayer, bpAuto);
    Exec(QStringLiteral("UPDATE umowa_platnik SET zasilki = 2"));
    EXPECT_EQ(Store.GetPayerSettings(Company).BenefitsPayer, bpZus);
}

TEST_F(CivilContractStoreTest, PayerSettingsNeedTheRightOfOneOfTheWindowsThatEditThem)
{
    const QString edit = PermissionCode(upEdit);
    const QString add = PermissionCode(upAdd);
    const QString view = PermissionCode(upView);
    struct TCase {
        QStringList Granted;
        bool Saves;
    };
    // View rights to all four windows together are not enough. The edit right to one of them is,
    // but the add right counts only for the declarations.
    const TCase cases[] = {
        {{CivilContractDeclarationsFunction + u':' + view, CivilContractsFunction + u':' + view, EmploymentContractsFunction + u':' + view,
          PayrollsFunction + u':' + view},
         false},
        {{CivilContractsFunction + u':' + add, EmploymentContractsFunction + u':' + add}, false},
        {{CivilContractDeclarationsFunction + u':' + add}, true},
        {{CivilContractDeclarationsFunction + u':' + edit}, true},
        {{CivilContractsFunction + u':' + edit}, true},
        {{EmploymentContractsFunction + u':' + edit}, true},
        {{PayrollsFunction + u':' + edit}, true},
    };
    for (const TCase& c : cases) {
        // Without a row each pass starts from an insert, so a count of 1 or 0 shows whether
        // anything was written.
        Exec(QStringLiteral("DELETE FROM umowa_platnik"));
        TSessionUserScope user(std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), c.Granted));
        TContractPayerSettings s = Store.GetPayerSettings(Company);
        s.PayDay = 5;
        const QString message = MessageOf<ECivilContractError>([&] { Store.SavePayerSettings(s, QStringLiteral("jan")); });
        EXPECT_EQ(message.isEmpty(), c.Saves) << c.Granted.join(u' ').toStdString();
        if (!c.Saves) {
            EXPECT_EQ(message, NoPermissionMessage(upEdit));
        }
        EXPECT_EQ(PayerRows(Db.Connection()), c.Saves ? 1 : 0) << c.Granted.join(u' ').toStdString();
    }
    SetSessionUser(nullptr);
    TContractPayerSettings s = Store.GetPayerSettings(Company);
    EXPECT_FALSE(MessageOf<ECivilContractError>([&] { Store.SavePayerSettings(s, QStringLiteral("jan")); }).isEmpty())
        << "nobody signed in";
}
