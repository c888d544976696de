/*
 * Checks how dated versions of a company's VAT settings are stored, looked up by day, locked once
 * their month is settled, unlocked and deleted. Each test saves through the repository, then looks
 * at the object handed back, the table and sometimes the log. The outcome depends on three things
 * the tests set themselves: the signed-in user, the clock, and the day given in the context. The
 * user decides on rights and unlocking, the clock supplies the stored times, and the context's day
 * decides whether a period is locked.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/testing/LogText.h"
#include "db/uSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "db/uLogger.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "vat/register/uVatSettingsRepository.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace {

TDateTime SetD(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

// The members are built in the order of their declaration, and Company and Repo use Db in their
// initialisers, so Db must stay above them.
class VatSettingsRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log goes to a directory of the test's own, so the checks on log lines see nothing
        // from other runs.
        qputenv("QEV_LOG_DIRECTORY", Logs.Path().toUtf8());
        Repo.CreateSchema();
        SetClock(QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
    }
    void TearDown() override
    {
        // The clock and the environment variable belong to the process and not to the fixture;
        // left in place, they would reach the tests that run afterwards.
        SetNowProvider({});
        qunsetenv("QEV_LOG_DIRECTORY");
    }

    // The clock stands still: each reading gives the same moment until the next call, which is why
    // the tests can compare stored times exactly. The moment is captured by value because the
    // provider outlives this call.
    static void SetClock(const QDateTime& AAt)
    {
        SetNowProvider([AAt] { return AAt; });
    }

    // Zero stands for the fixture's company, while any other number is passed on as it is, so -1
    // can play a company that does not exist. The office code is padded with spaces on purpose: a
    // stored "0202" proves that saving trims it.
    TVatSettings Version(TDateTime AFrom, qint32 ACompany = 0)
    {
        TVatSettings s;
        TVatSettings::Init(s, ACompany ? ACompany : Company, AFrom);
        s.TaxOfficeCode = QStringLiteral(" 0202 ");
        return s;
    }

    QVariant Scalar(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        // No row gives an invalid QVariant, which toInt() turns into 0 and toString() into an
        // empty text.
        return q.Eof() ? QVariant() : q.Fields(0).Value();
    }
    int Rows() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ustawienie_vat")).toInt(); }

    QStringList LogLinesWith(const QString& AText) const
    {
        return TestLogLines(AText);
    }

    TTempDir Logs;
    TTestDatabase Db;
    TSignedInAdmin Admin;
    int Company = Db.AddCompany(QStringLiteral("Alfa"));
    TVatSettingsRepository Repo{&Db.Connection()};
};

} // namespace

TEST_F(VatSettingsRepositoryTest, VersionsAreStoredNormalisedAndReadBackByDay)
{
    // SetUp has already created the schema, so this is the repeated call, and the version must
    // still be recorded once.
    Repo.CreateSchema();
    EXPECT_TRUE(Repo.SchemaExists());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'UstawieniaVat' AND wersja = 1")).toInt(), 1);

    // Exempt, yet sent as quarterly with the cash method: stored as monthly without it, so the check holds.
    TVatSettings exempt = Version(SetD(2025, 1, 1));
    exempt.Status = TVatPayerStatus::vpsExemptSubjective;
    exempt.Period = TVatPeriod::vpQuarterly;
    exempt.CashMethod = true;
    exempt.UnlockedBy = QStringLiteral("podstawiony");
    Repo.SaveVat(exempt, TVatSettingsContext::Create(SetD(2026, 1, 10)));
    // SaveVat writes its result back into the object passed in: the new Id, the trimmed code, the
    // cleared unlock fields and the times. The checks below read that object as well as the table.
    ASSERT_GT(exempt.Id, 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT okres_vat FROM ustawienie_vat")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT metoda_kasowa FROM ustawienie_vat")).toInt(), 0);
    EXPECT_EQ(exempt.TaxOfficeCode, QStringLiteral("0202"));
    EXPECT_TRUE(exempt.UnlockedBy.isEmpty()) << "unlock fields come only from an unlock";
    EXPECT_EQ(exempt.CreatedAt, exempt.ModifiedAt);

    TVatSettings active = Version(SetD(2026, 1, 1));
    active.VatRegistrationDate = SetD(2025, 12, 3);
    Repo.SaveVat(active, TVatSettingsContext::Create(SetD(2026, 1, 10)));

    TVatSettings found;
    // A version holds from its start until the next one begins. With starts on 1 January 2025 and
    // 1 January 2026, 31 December 2024 finds nothing and leaves the Id at 0, 31 December 2025
    // still finds the first, and 1 March 2026 finds the second.
    EXPECT_FALSE(Repo.FindVatAt(Company, SetD(2024, 12, 31), found));
    EXPECT_EQ(found.Id, 0);
    ASSERT_TRUE(Repo.FindVatAt(Company, SetD(2025, 12, 31), found));
    EXPECT_EQ(found.Id, exempt.Id);
    ASSERT_TRUE(Repo.FindVatAt(Company, SetD(2026, 3, 1), found));
    EXPECT_EQ(found.Id, active.Id);
    EXPECT_EQ(found.VatRegistrationDate, SetD(2025, 12, 3));
    EXPECT_EQ(found.Status, TVatPayerStatus::vpsActive);
    const TVatSettingsList all = Repo.GetVatSettings(Company);
    ASSERT_EQ(all.size(), 2u);
    // The list runs from the oldest start to the newest.
    EXPECT_EQ(all[0].Id, exempt.Id);

    // A normal save keeps the creation time and renews the modification time.
    SetClock(QDateTime(QDate(2026, 1, 20), QTime(12, 0)));
    active.CashMethodNoticeDate = 0;
    active.TaxOfficeCode = QStringLiteral("1471");
    // On 20 January the period from 1 January is not settled yet, so the office code can change
    // without an unlock.
    Repo.SaveVat(active, TVatSettingsContext::Create(SetD(2026, 1, 20)));
    EXPECT_EQ(active.TaxOfficeCode, QStringLiteral("1471"));
    EXPECT_EQ(DateOf(active.CreatedAt), SetD(2026, 1, 10));
    EXPECT_EQ(DateOf(active.ModifiedAt), SetD(2026, 1, 20));
}

TEST_F(VatSettingsRepositoryTest, RefusalsWriteNothing)
{
    TVatSettings first = Version(SetD(2025, 1, 1));
    Repo.SaveVat(first, TVatSettingsContext::Create(SetD(2026, 1, 10)));
    const int other = Db.AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    TCompanyRepository companies(&Db.Connection());
    TCompany person;
    InitCompany(person, TCompanyKind::ckRevenueRecords);
    person.ShortName = QStringLiteral("Jan Nowak");
    person.Name = QStringLiteral("Jan Nowak");
    person.Email = QStringLiteral("jan.nowak@example.com");
    {
        TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
        companies.Save(person);
    }

    const TVatSettingsContext ctx = TVatSettingsContext::Create(SetD(2026, 1, 10));
    // Each action owns a copy of the settings. SaveVat changes its argument, so the lambda is
    // mutable, and the originals stay as they were for the cases that follow.
    auto save = [&](TVatSettings S) { return [this, S, ctx]() mutable { Repo.SaveVat(S, ctx); }; };
    TVatSettings moved = first;
    moved.CompanyId = other;
    // An object with an Id is taken as a change to a stored version, so 999 is reported as deleted
    // meanwhile and is not inserted as new.
    TVatSettings unknown = first;
    unknown.Id = 999;
    TVatSettings badCode = Version(SetD(2026, 1, 1));
    badCode.TaxOfficeCode = QStringLiteral("12");
    // The messages are compared word for word, since each case must fail for its own reason and
    // not through an earlier check. "Same start" is a new version dated like the stored one, which
    // has to be changed instead.
    const struct {
        const char* Case;
        std::function<void()> Action;
        QString Message;
    } cases[] = {
        {"no company", save(Version(SetD(2026, 1, 1), -1)), QStringLiteral("Firma o identyfikatorze -1 nie istnieje - wybierz firmę.")},
        {"revenue records", save(Version(SetD(2026, 1, 1), person.Id)),
         QStringLiteral("Jan Nowak prowadzi ewidencję przychodów bez rozliczeń z urzędem skarbowym - ustawienia VAT jej nie dotyczą.")},
        {"moved to another company", save(moved), QStringLiteral("Nie można przenieść ustawień podatkowych do innej firmy.")},
        {"deleted meanwhile", save(unknown), QStringLiteral("Ustawienia VAT o identyfikatorze 999 nie istnieją - mogły zostać usunięte.")},
        {"same start", save(Version(SetD(2025, 1, 1))),
         QStringLiteral("Ustawienia VAT od 01.01.2025 już istnieją - zmień je zamiast dodawać nowe.")},
        {"validation", save(badCode), QStringLiteral("Kod urzędu skarbowego to 4 cyfry, np. 1471.")},
        {"delete unknown", [&] { Repo.DeleteVat(999, ctx); }, QStringLiteral("Ustawienia VAT o identyfikatorze 999 nie istnieją.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EVatSettingsError>(c.Action), c.Message) << c.Case;
    // Only the version saved at the start of the test is left.
    EXPECT_EQ(Rows(), 1);

    // Rights of the signed-in user as stored now, for every write.
    TFixedSessionUser::InstallGranted(QStringLiteral("anna"), {QStringLiteral("TAX_SETTINGS:podglad")});
    // The right to view covers neither adding, changing nor deleting, and having no session user
    // at all is refused in the same way.
    EXPECT_THROW(save(Version(SetD(2026, 1, 1)))(), ESessionRights);
    EXPECT_THROW(save(first)(), ESessionRights);
    EXPECT_THROW(Repo.DeleteVat(first.Id, ctx), ESessionRights);
    SetSessionUser(nullptr);
    EXPECT_THROW(save(Version(SetD(2026, 1, 1)))(), ESessionRights);
    EXPECT_EQ(Rows(), 1);
    // With the right to add, the save refused above goes through, which shows that the missing
    // right was the reason.
    TFixedSessionUser::InstallGranted(QStringLiteral("anna"), {QStringLiteral("TAX_SETTINGS:dodawanie")});
    save(Version(SetD(2026, 1, 1)))();
    EXPECT_EQ(Rows(), 2);

    EXPECT_THROW(TVatSettingsRepository(nullptr), EArgumentNilException);
    TDbConnection odbc(QStringLiteral("ODBC"));
    EXPECT_EQ(MessageOf<EVatSettingsError>([&] { TVatSettingsRepository r(&odbc); }),
              QStringLiteral("Ustawienia VAT są obsługiwane w bazach SQL Server i SQLite (wybrano: ODBC)."));
}

TEST_F(VatSettingsRepositoryTest, OnlyAnAdministratorSignedInNowUnlocksASettledMonth)
{
    TVatSettings first = Version(SetD(2025, 1, 1));
    Repo.SaveVat(first, TVatSettingsContext::Create(SetD(2026, 1, 10)));
    TVatSettings second = Version(SetD(2026, 1, 1));
    Repo.SaveVat(second, TVatSettingsContext::Create(SetD(2026, 1, 10)));

    // The version starts in January 2026 and its deadline is 25 February, so 26 February is the
    // first day on which the change is locked.
    SetClock(QDateTime(QDate(2026, 2, 26), QTime(10, 30)));
    const TVatSettingsContext late = TVatSettingsContext::Create(SetD(2026, 2, 26));
    TVatSettings change = second;
    change.TaxOfficeCode = QStringLiteral("1471");
    const QString lockMessage = QStringLiteral("Okres od 01.01.2026 jest już rozliczony - ustawień VAT nie można zmienić wstecz. Termin minął "
                                               "25.02.2026 - zmianę może odblokować administrator, podając powód.");
    // Every attempt works on a fresh copy of the change, so a refused save cannot affect the next.
    // The deadline is filled in only when the lock is thrown, and a save that goes through returns
    // a marker that equals none of the expected messages.
    auto lockedError = [&](const TVatSettingsUnlock& AUnlock, TDateTime& ADeadline) {
        try {
            TVatSettings s = change;
            Repo.SaveVat(s, late, AUnlock);
        } catch (const EVatSettingsLocked& e) {
            ADeadline = e.Deadline();
            return e.Message();
        }
        return QStringLiteral("<no error>");
    };

    TDateTime deadline = 0;
    EXPECT_EQ(lockedError(TVatSettingsUnlock(), deadline), lockMessage);
    EXPECT_EQ(deadline, SetD(2026, 2, 25));
    // A reason made only of spaces counts as none and gives the same message as no unlock at all.
    EXPECT_EQ(lockedError(TVatSettingsUnlock::Create(QStringLiteral("   ")), deadline), lockMessage);

    // A user who is no administrator cannot unlock, whatever the reason.
    TFixedSessionUser::InstallGranted(QStringLiteral("anna"), {QStringLiteral("TAX_SETTINGS:edycja")});
    // The right to edit gets this user past the rights check, so it is the unlock itself that is
    // refused. The usual lock message follows the explanation.
    EXPECT_EQ(lockedError(TVatSettingsUnlock::Create(QStringLiteral("korekta")), deadline),
              QStringLiteral("Zmianę po terminie może odblokować tylko administrator. ") + lockMessage);
    // The row is read back from the database, because the object used in the attempt says nothing
    // about what was stored.
    TVatSettings stored;
    ASSERT_TRUE(Repo.FindVatById(second.Id, stored));
    EXPECT_EQ(stored.TaxOfficeCode, QStringLiteral("0202"));
    EXPECT_TRUE(LogLinesWith(QStringLiteral("po terminie")).isEmpty());

    // An administrator signed in unlocks; the login stored is his.
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    TVatSettings s = change;
    // The reason is trimmed before it is stored and logged. The login comes from the session and
    // the time from the clock; the caller supplies neither.
    Repo.SaveVat(s, late, TVatSettingsUnlock::Create(QStringLiteral("  zmiana urzędu po VAT-R  ")));
    EXPECT_EQ(s.TaxOfficeCode, QStringLiteral("1471"));
    EXPECT_EQ(s.UnlockedBy, QStringLiteral("admin"));
    EXPECT_EQ(s.UnlockReason, QStringLiteral("zmiana urzędu po VAT-R"));
    EXPECT_EQ(DateOf(s.UnlockedAt), SetD(2026, 2, 26));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT powod_odblokowania FROM ustawienie_vat WHERE id = %1").arg(s.Id)).toString(),
              QStringLiteral("zmiana urzędu po VAT-R"));
    const QStringList lines = LogLinesWith(QStringLiteral("zmienione po terminie: odblokował"));
    // Exactly one line: the refused attempts above must have left none.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Ustawienia VAT firmy Alfa od 2026-01-01 zmienione po terminie: odblokował admin, "
                                                 "powód: zmiana urzędu po VAT-R")))
        << lines[0].toStdString();

    // A later save that changes nothing compared needs no unlock and keeps the last one.
    SetClock(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    // The deadline is long past on 2 March, yet the lock applies only when a compared field
    // differs. The modification time moves on while the unlock's login, reason and time stay from
    // 26 February.
    Repo.SaveVat(s, TVatSettingsContext::Create(SetD(2026, 3, 2)));
    EXPECT_EQ(s.UnlockedBy, QStringLiteral("admin"));
    EXPECT_EQ(s.UnlockReason, QStringLiteral("zmiana urzędu po VAT-R"));
    EXPECT_EQ(DateOf(s.UnlockedAt), SetD(2026, 2, 26));
    EXPECT_EQ(DateOf(s.ModifiedAt), SetD(2026, 3, 2));
}

TEST_F(VatSettingsRepositoryTest, DeletingBesideOtherVersionsOfASettledMonthNeedsTheUnlock)
{
    TVatSettings first = Version(SetD(2025, 1, 1));
    Repo.SaveVat(first, TVatSettingsContext::Create(SetD(2026, 1, 10)));
    TVatSettings second = Version(SetD(2026, 1, 1));
    Repo.SaveVat(second, TVatSettingsContext::Create(SetD(2026, 1, 10)));
    // The clock still stands at 10 January; it is the context's day, 2 March, that puts the
    // version past its deadline.
    const TVatSettingsContext late = TVatSettingsContext::Create(SetD(2026, 3, 2));

    // Without a reason the deletion is locked. With one, the right to delete is still not enough,
    // because only an administrator can unlock.
    EXPECT_THROW(Repo.DeleteVat(second.Id, late), EVatSettingsLocked);
    TFixedSessionUser::InstallGranted(QStringLiteral("anna"), {QStringLiteral("TAX_SETTINGS:kasowanie")});
    EXPECT_THROW(Repo.DeleteVat(second.Id, late, TVatSettingsUnlock::Create(QStringLiteral("błąd"))),
                 EVatSettingsLocked);
    EXPECT_EQ(Rows(), 2);

    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    Repo.DeleteVat(second.Id, late, TVatSettingsUnlock::Create(QStringLiteral(" wpis omyłkowy ")));
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(LogLinesWith(QStringLiteral("Ustawienia VAT firmy Alfa od 2026-01-01 usunięte po terminie: odblokował admin, powód: wpis "
                                          "omyłkowy"))
                  .size(),
              1);
    // The only version left is never locked.
    Repo.DeleteVat(first.Id, late);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(VatSettingsRepositoryTest, SaveJoinsTheCallersTransactionAndLogsOnlyWhatWasWritten)
{
    const TVatSettingsContext ctx = TVatSettingsContext::Create(SetD(2026, 1, 10));
    // A save inside a transaction that is already open must neither commit nor close it. The
    // transaction is still open afterwards, and the caller's rollback takes the new row away.
    Db.Connection().StartTransaction();
    TVatSettings first = Version(SetD(2025, 1, 1));
    Repo.SaveVat(first, ctx);
    EXPECT_TRUE(Db.Connection().InTransaction());
    Db.Connection().Rollback();
    EXPECT_EQ(Rows(), 0);

    // The object is built again because the first save gave it an Id. After the rollback that row
    // is gone, and saving with the old Id would be refused as a version deleted meanwhile.
    first = Version(SetD(2025, 1, 1));
    Repo.SaveVat(first, ctx);
    TVatSettings second = Version(SetD(2026, 1, 1));
    Repo.SaveVat(second, ctx);
    // A write the database refuses: the unlocked change is neither stored nor logged.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER tr_odmowa BEFORE UPDATE ON ustawienie_vat BEGIN SELECT RAISE(ABORT, 'odmowa'); END"));
    second.TaxOfficeCode = QStringLiteral("1471");
    EXPECT_ANY_THROW(Repo.SaveVat(second, TVatSettingsContext::Create(SetD(2026, 3, 2)),
                                  TVatSettingsUnlock::Create(QStringLiteral("korekta"))));
    // Here SaveVat had no caller's transaction to join, so none may be left open once the error is
    // out. The old code is still stored, and no log line tells of a change that never happened.
    EXPECT_FALSE(Db.Connection().InTransaction());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT kod_urzedu FROM ustawienie_vat WHERE id = %1").arg(second.Id)).toString(), QStringLiteral("0202"));
    EXPECT_TRUE(LogLinesWith(QStringLiteral("po terminie")).isEmpty());
}
