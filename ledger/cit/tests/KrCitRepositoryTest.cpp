/*
 * Runs the CIT repository against a test database and checks its schema steps, year settings,
 * adjustments, losses, provider switches, advances and CIT-8 returns. The fixture creates the
 * schema, one company and one open 2025 year, and the helper methods build unsaved records tied to
 * them. A test saves such a record, then reads it back through the repository, counts rows with
 * raw SQL, or compares the exact text of the exception caught by MessageOf. Saving writes the new
 * Id and Version into the record passed in, so a copy taken before a later save is stale and must
 * raise EKrConflictError. GoogleTest builds a new fixture for each test, so rows do not carry
 * over.
 */
#include "ledger/cit/uKrCitRepository.h"

#include "CitTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "ledger/core/uKrAccess.h"
#include "platform/testing/MessageOf.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Amounts are parsed from text, not from a double, so a value such as 1000.005 reaches the
// repository with its third decimal and the rounding to 1000.01 can be tested.
Currency M(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

class KrCitRepositoryTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn;
    TTestDatabase Db;
    // The declaration order matters: C++ builds members from top to bottom and destroys them in
    // reverse, and the three repositories hold pointers to the members above them. Moving Db below
    // them would hand out the address of a connection not yet built.
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Books{&Db.Connection(), &Companies};
    TKrCitRepository Cit{&Books};
    // Firm and Year are filled in by SetUp, and the record helpers below copy their ids, so
    // calling a helper earlier would build a record for company 0.
    qint32 Firm = 0;
    TKrYear Year;

    void SetUp() override
    {
        Cit.CreateSchema();
        // The clock is pinned to 10 March 2026, 9:00, after the end of the 2025 test year, so time
        // taken from Books does not depend on the day the tests run.
        Books.SetClock([] { return EncodeDateTime(2026, 3, 10, 9, 0, 0, 0); });
        Firm = Db.AddCompany(QStringLiteral("Alfa"));
        InitKrYear(Year, Firm, D(2025, 1, 1), D(2025, 12, 31));
        Books.CreateYear(Year, QStringLiteral("test"));
    }

    // Reads the first column of the first row as a number, so the query must return at least one
    // row with a numeric value there. It goes around the repository, which lets a test see rows
    // the repository should not have left behind.
    qint64 Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInt64();
    }

    // The period is passed on unchecked on purpose: tests hand in 13 to be refused and 0 to be
    // corrected by the repository.
    TKrCitAdjustment Adjustment(qint32 APeriod, const char* AAmount)
    {
        TKrCitAdjustment a;
        InitKrCitAdjustment(a, Firm, Year.Id, APeriod);
        a.Amount = M(AAmount);
        a.Description = QStringLiteral("Nota 1/2025");
        return a;
    }

    // The period and the calendar month are separate arguments so that a bad period can go with
    // valid dates, as in Advance(13, 12). AMonth itself must be 1 to 12, since the last day comes
    // from QDate: month 3 gives 1 to 31 March.
    TKrCitAdvance Advance(qint32 APeriod, int AMonth)
    {
        TKrCitAdvance a;
        a.YearId = Year.Id;
        a.PeriodNumber = APeriod;
        a.DateFrom = D(2025, AMonth, 1);
        a.DateTo = D(2025, AMonth, QDate(2025, AMonth, 1).daysInMonth());
        a.RevenueOperating = M("1000.005");
        a.ToPay = M("190");
        return a;
    }

    // P_148 is the value that TaxDue() reads back as 38000 in the test of the whole path of a
    // return. The record is not stored until SaveReturn is called.
    TKrCit8Return NewReturn()
    {
        TKrCit8Return r = InitKrCit8Return(Firm, Year.Id, QStringLiteral("CIT-8 (34)"), Year.DateFrom, Year.DateTo);
        KrCit8SetValue(r.Values, QStringLiteral("P_148"), QStringLiteral("38000"));
        return r;
    }

    // Takes a return through the real path, save first and then mark as sent, because
    // SetReturnSent works on a stored id. The final read gives the caller the stored record, not
    // the draft built in memory.
    TKrCit8Return SentReturn(const QString& AReference, TKrGateway AGateway = kgwProduction, TDateTime AAt = D(2026, 3, 1))
    {
        TKrCit8Return r = NewReturn();
        Cit.SaveReturn(r, QStringLiteral("ania"));
        Cit.SetReturnSent(r.Id, AReference, AAt, QStringLiteral("ania"), AGateway, ksmAuthData);
        // EXPECT is used because GoogleTest's ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_TRUE(Cit.FindReturn(r.Id, r));
        return r;
    }
};

} // namespace

TEST_F(KrCitRepositoryTest, SchemaStepsOnceAndTheRateCheckRebuiltWithItsRows)
{
    // SetUp has already created the schema, so this is a second run; it must find the steps
    // recorded and add nothing.
    Cit.CreateSchema();
    // The two counts work as a pair: five rows with five distinct versions means that no step was
    // recorded twice.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE UPPER(modul) = 'VERBILCIT'")), 5);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT wersja) FROM wersja_bazy WHERE UPPER(modul) = 'VERBILCIT'")), 5);
    TDbQuery d(Db.Connection(), QStringLiteral("SELECT opis FROM wersja_bazy WHERE UPPER(modul) = 'VERBILCIT' AND wersja = 1"));
    d.Open();
    EXPECT_EQ(d.Fields(0).AsString(),
              QString::fromUtf8("Księgi rachunkowe: CIT - ustawienia roku, zaliczki, korekty, straty z lat ubiegłych"));
    // SQLite keeps the CREATE TABLE text in sqlite_master, which is the direct way to see which
    // rates the rebuilt check allows.
    TDbQuery sql(Db.Connection(), QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'kr_cit_rok'"));
    sql.Open();
    EXPECT_TRUE(sql.Fields(0).AsString().contains(QStringLiteral("stawka IN (9, 19, 22)")));
    const QString insert = QStringLiteral("INSERT INTO kr_cit_rok (id_firma, id_kr_rok, stawka) VALUES (%1, %2, %3)");
    // Rate 22 must really be accepted, not only appear in the table text. The row also makes the
    // final count meaningful: it must still be 1 after rate 15 is refused.
    Db.Connection().ExecSQL(insert.arg(Firm).arg(Year.Id).arg(22));
    TKrYear next;
    InitKrYear(next, Firm, D(2026, 1, 1), D(2026, 12, 31));
    Books.CreateYear(next, QStringLiteral("test"));
    // the check, not the one row a year, refuses it
    EXPECT_EQ(MessageOf([&] { Db.Connection().ExecSQL(insert.arg(Firm).arg(next.Id).arg(15)); }),
              QString::fromUtf8("Nie można zapisać zmian: wartość nie spełnia warunków poprawności."));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_cit_rok")), 1);
}

TEST_F(KrCitRepositoryTest, TheRebuildKeepsARowWrittenBeforeIt)
{
    // A database that went through the first four steps only, with a row in every column of kr_cit_rok.
    TTestDatabase old;
    // These repositories belong to the second database. The fixture's Books and Cit stay bound to
    // Db, so using them here would test the wrong file.
    TCompanyRepository companies{&old.Connection()};
    TKrRepository books{&old.Connection(), &companies};
    books.CreateSchema();
    const qint32 firm = old.AddCompany();
    TKrYear year;
    InitKrYear(year, firm, D(2024, 1, 1), D(2024, 12, 31));
    books.CreateYear(year, QStringLiteral("test"));
    // The program's migrator brought this file up to date: take the CIT module back out of it.
    for (const char* table : {"kr_cit_zaliczka_korekta", "kr_cit_dostawca", "kr_cit_zeznanie", "kr_cit_korekta", "kr_cit_zaliczka",
                              "kr_cit_strata", "kr_cit_rok"})
        old.Connection().ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + QString::fromLatin1(table));
    // The migrator goes by the recorded versions. If these rows stayed, it would take the steps as
    // done and not create the tables just dropped.
    old.Connection().ExecSQL(QStringLiteral("DELETE FROM wersja_bazy WHERE UPPER(modul) = 'VERBILCIT'"));
    // The tables were dropped with raw SQL, so what the table cache holds for this connection may
    // no longer match the file.
    TDbTableCache::Forget(old.Connection());
    TDbMigrator m;
    // Only steps 1 to 4 are registered at first, so the first MigrateModule call stops at version
    // 4 and leaves kr_cit_rok in its form before the rebuild.
    m.AddProc(QStringLiteral("VerbilCit"), 1, QStringLiteral("1"), CreateKrCitTablesV1);
    m.AddProc(QStringLiteral("VerbilCit"), 2, QStringLiteral("2"), CreateKrCitTablesV2);
    m.AddProc(QStringLiteral("VerbilCit"), 3, QStringLiteral("3"), CreateKrCitTablesV3);
    m.AddProc(QStringLiteral("VerbilCit"), 4, QStringLiteral("4"), UpdateKrCitTablesV4);
    QString error;
    ASSERT_TRUE(m.MigrateModule(old.Connection(), QStringLiteral("VerbilCit"), error)) << error.toStdString();
    // The values differ from the defaults where these are known: rate 9 against 19, quarterly
    // against monthly, accounts 871 and 221 against 870 and 220. A column lost in the copy and
    // filled with its default would therefore show up below.
    old.Connection().ExecSQL(QStringLiteral("INSERT INTO kr_cit_rok (id_firma, id_kr_rok, stawka, maly_podatnik, sposob_zaliczek, "
                                            "kwota_uproszczona, limit_przychodow, odliczac_strate, estonski_od, utworzyl, wersja, "
                                            "dekret_zaliczki, konto_podatku, konto_zobowiazania) VALUES (%1, %2, 9, 1, 2, 12.5, "
                                            "8600000, 0, '2024-06-01', 'ania', 3, 1, '871', '221')")
                                 .arg(firm)
                                 .arg(year.Id));
    // Step 5 is registered only after the row exists. Steps 1 to 4 are already recorded, so the
    // second call runs just the rebuild, over a table that holds data.
    m.AddRebuildProc(QStringLiteral("VerbilCit"), 5, QStringLiteral("5"), UpdateKrCitTablesV5);
    ASSERT_TRUE(m.MigrateModule(old.Connection(), QStringLiteral("VerbilCit"), error)) << error.toStdString();

    TKrCitRepository cit{&books};
    const TKrCitSettings s = cit.GetSettings(year.Id);
    EXPECT_EQ(s.Rate, 9);
    EXPECT_TRUE(s.SmallTaxpayer);
    EXPECT_EQ(s.AdvanceMode, kamQuarterly);
    EXPECT_EQ(s.SimplifiedAmount, M("12.5"));
    EXPECT_EQ(s.RevenueLimit, M("8600000"));
    EXPECT_FALSE(s.DeductLosses);
    EXPECT_EQ(s.EstonianFrom, D(2024, 6, 1));
    EXPECT_EQ(s.Version, 3);
    EXPECT_TRUE(s.PostAdvance);
    EXPECT_EQ(s.TaxAccount, QStringLiteral("871"));
    EXPECT_EQ(s.TaxLiabilityAccount, QStringLiteral("221"));
    // foreign_key_check returns one row for each broken reference, so an empty result means the
    // rebuild left no orphans.
    TDbQuery fk(old.Connection(), QStringLiteral("PRAGMA foreign_key_check"));
    fk.Open();
    EXPECT_TRUE(fk.Eof());
    // In SQLite, enforcement of foreign keys is a setting of the connection. A rebuild commonly
    // has to switch it off, and leaving it off would let later writes on this connection break
    // references unnoticed.
    TDbQuery on(old.Connection(), QStringLiteral("PRAGMA foreign_keys"));
    on.Open();
    EXPECT_EQ(on.Fields(0).AsInteger(), 1);
    // The step-3 columns stay after the audit columns.
    QStringList columns;
    TDbQuery info(old.Connection(), QStringLiteral("PRAGMA table_info(kr_cit_rok)"));
    for (info.Open(); !info.Eof(); info.Next())
        columns << info.FieldByName(QStringLiteral("name")).AsString();
    // table_info lists columns in table order, so this asks for dekret_zaliczki directly after
    // wersja. Were both names absent, indexOf would give -1 for each and the comparison 0 to -1
    // would still fail.
    EXPECT_EQ(columns.indexOf(QStringLiteral("wersja")) + 1, columns.indexOf(QStringLiteral("dekret_zaliczki")));
}

TEST_F(KrCitRepositoryTest, SettingsDefaultsConflictsAndClosedYears)
{
    // A year without a stored row yields a filled record with Id 0, so callers need no separate
    // case for it. Reading does not create the row.
    TKrCitSettings s = Cit.GetSettings(Year.Id);
    EXPECT_EQ(s.Id, 0);
    EXPECT_EQ(s.CompanyId, Firm);
    EXPECT_EQ(s.Rate, 19);
    EXPECT_EQ(s.AdvanceMode, kamMonthly);
    EXPECT_EQ(s.TaxAccount, QStringLiteral("870"));
    EXPECT_EQ(s.TaxLiabilityAccount, QStringLiteral("220"));

    s.TaxAccount = QStringLiteral(" 8 70 ");
    // The fraction of a TDateTime is the time of day, here 0.6 for 14:24. The save must cut it
    // off, and does so in the caller's record too, as the check on s shows.
    s.EstonianFrom = D(2025, 4, 1) + 0.6;
    s.RevenueLimit = M("8600000.005");
    Cit.SaveSettings(s, QStringLiteral("ania"));
    EXPECT_EQ(s.Version, 1);
    EXPECT_EQ(s.EstonianFrom, D(2025, 4, 1));
    EXPECT_EQ(Cit.GetSettings(Year.Id).RevenueLimit, M("8600000.01")); // to the grosz before binding
    const QString conflict = QString::fromUtf8(
        "Ustawienia CIT roku zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");
    // The copy keeps version 1 while the next save raises the stored row to 2. Saving the copy
    // must then fail, or it would silently undo the SmallTaxpayer change.
    TKrCitSettings stale = s;
    s.SmallTaxpayer = true;
    Cit.SaveSettings(s, QStringLiteral("ania"));
    EXPECT_EQ(s.Version, 2);
    EXPECT_EQ(MessageOf<EKrConflictError>([&] { Cit.SaveSettings(stale, QStringLiteral("ola")); }), conflict);
    TKrCitSettings fresh;
    InitKrCitSettings(fresh, Firm, Year.Id); // Id 0 over a stored row
    // Id 0 means a new record, but the year already has a row. This counts as a conflict and does
    // not overwrite, because the caller never saw the stored settings.
    EXPECT_EQ(MessageOf<EKrConflictError>([&] { Cit.SaveSettings(fresh, QStringLiteral("ola")); }), conflict);
    EXPECT_TRUE(Cit.GetSettings(Year.Id).SmallTaxpayer);

    Books.SetYearState(Year.Id, kysClosed, QStringLiteral("test"));
    const QString closed = QString::fromUtf8("Rok obrotowy 2025 jest zamknięty - zmiany CIT nie są możliwe.");
    // The record s still carries the current version 2, so the refusal comes from the closed year
    // and not from a version conflict.
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Cit.SaveSettings(s, QStringLiteral("ania")); }), closed);
    TKrCitAdjustment a = Adjustment(3, "10");
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Cit.SaveAdjustment(a, QStringLiteral("ania")); }), closed);
    TKrCitAdvance advance = Advance(3, 3);
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Cit.SaveAdvance(advance, QStringLiteral("ania")); }), closed);
    TKrCitLoss loss;
    InitKrCitLoss(loss, Firm);
    loss.LossYear = 2023;
    loss.Amount = M("1000");
    Cit.SaveLoss(loss, QStringLiteral("ania")); // losses belong to the company, not to a year
    EXPECT_EQ(loss.Version, 1);
}

TEST_F(KrCitRepositoryTest, WritesNeedTheUsersCitRights)
{
    // The user may view and edit but not add. Saving a new record needs the add right, so edit
    // alone is not enough for the adjustment or the return below.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("KR_CIT:podglad"), QStringLiteral("KR_CIT:edycja")});
    TKrCitAdjustment a = Adjustment(3, "10");
    EXPECT_EQ(MessageOf<EKrError>([&] { Cit.SaveAdjustment(a, QStringLiteral("ola")); }), NoPermissionMessage(upAdd));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_cit_korekta")), 0);
    TKrCit8Return r = NewReturn();
    EXPECT_EQ(MessageOf<EKrError>([&] { Cit.SaveReturn(r, QStringLiteral("ola")); }), NoPermissionMessage(upAdd));
    // No return is stored at this point, yet the answer is about permission: rights are checked
    // before the row is looked up. DeleteLoss below shows the same order.
    EXPECT_EQ(MessageOf<EKrError>([&] { Cit.SetReturnSent(1, QStringLiteral("R"), 1, QStringLiteral("ola"), kgwTest, ksmAuthData); }),
              NoPermissionMessage(upSend));
    EXPECT_EQ(MessageOf<EKrError>([&] { Cit.DeleteLoss(1); }), NoPermissionMessage(upDelete));
    // With no session user, reading the settings still works but saving must be refused. Only a
    // non-empty message is required here, not its exact wording.
    SetSessionUser(nullptr);
    TKrCitSettings s = Cit.GetSettings(Year.Id);
    EXPECT_FALSE(MessageOf<EKrError>([&] { Cit.SaveSettings(s, QStringLiteral("nikt")); }).isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_cit_rok")), 0);
}

TEST_F(KrCitRepositoryTest, AdjustmentsLossesAndProviderSwitches)
{
    TKrCitAdjustment a = Adjustment(13, "10");
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Cit.SaveAdjustment(a, QStringLiteral("ania")); }),
              QString::fromUtf8("Rok obrotowy 2025 ma 12 miesięcy."));
    a = Adjustment(3, "10.005");
    a.Description = QStringLiteral("  Nota 1/2025  ");
    Cit.SaveAdjustment(a, QStringLiteral("ania"));
    EXPECT_EQ(a.Description, QStringLiteral("Nota 1/2025"));
    // Saved after the March line but for month 1, so sorting by month gives a different order from
    // sorting by Id.
    TKrCitAdjustment second = Adjustment(1, "5");
    Cit.SaveAdjustment(second, QStringLiteral("ania"));
    const TKrCitAdjustments stored = Cit.GetAdjustments(Year.Id);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].Id, second.Id); // by month
    EXPECT_EQ(stored[1].Amount, M("10.01"));
    TKrYear other;
    InitKrYear(other, Firm, D(2026, 1, 1), D(2026, 12, 31));
    Books.CreateYear(other, QStringLiteral("test"));
    // The copy has a valid Id and version and differs only in its year, which shows that an
    // existing adjustment cannot be moved to another year by saving it.
    TKrCitAdjustment moved = a;
    moved.YearId = other.Id;
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Cit.SaveAdjustment(moved, QStringLiteral("ania")); }),
              QString::fromUtf8("Korekta należy do innego roku obrotowego."));
    TKrCitAdjustment stale = a;
    a.Amount = M("11");
    Cit.SaveAdjustment(a, QStringLiteral("ania"));
    EXPECT_EQ(MessageOf<EKrConflictError>([&] { Cit.SaveAdjustment(stale, QStringLiteral("ola")); }),
              QString::fromUtf8("Korektę CIT zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."));
    Cit.DeleteAdjustment(second.Id);
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Cit.DeleteAdjustment(second.Id); }),
              QStringLiteral("Nie znaleziono korekty CIT (id %1).").arg(second.Id));

    TKrCitLoss loss;
    InitKrCitLoss(loss, Firm);
    loss.LossYear = 2023;
    loss.Amount = M("1000");
    Cit.SaveLoss(loss, QStringLiteral("ania"));
    // Clearing the Id turns the copy into a new loss for the same year and source, which is
    // refused as a duplicate. Changing only IncomeSource makes it acceptable, so a company can
    // have one loss per source for a year.
    TKrCitLoss again = loss;
    again.Id = 0;
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Cit.SaveLoss(again, QStringLiteral("ania")); }),
              QString::fromUtf8("Strata za rok 2023 (Przychody inne niż z zysków kapitałowych) jest już wpisana."));
    again.IncomeSource = kisCapitalGains;
    Cit.SaveLoss(again, QStringLiteral("ania"));
    EXPECT_EQ(Cit.GetLosses(Firm).size(), 2);

    // Codes are trimmed and put in upper case before they are stored. " place " and "PLACE"
    // therefore land on one row, and the later "place" switches that same row back on.
    Cit.SetProviderEnabled(Year.Id, QStringLiteral(" place "), false, QStringLiteral("ania"));
    Cit.SetProviderEnabled(Year.Id, QStringLiteral("PLACE"), false, QStringLiteral("ania"));
    const TKrCitProviderSettings switches = Cit.GetProviderSettings(Year.Id);
    ASSERT_EQ(switches.size(), 1);
    EXPECT_EQ(switches[0].Code, QStringLiteral("PLACE"));
    EXPECT_FALSE(switches[0].Enabled);
    Cit.SetProviderEnabled(Year.Id, QStringLiteral("place"), true, QStringLiteral("ania"));
    EXPECT_TRUE(Cit.GetProviderSettings(Year.Id)[0].Enabled);
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Cit.SetProviderEnabled(Year.Id, QString(31, u'A'), true, QStringLiteral("ania")); }),
              QStringLiteral("Niepoprawny kod dostawcy korekt automatycznych."));
}

TEST_F(KrCitRepositoryTest, AdvancesReplacedPaidAndDeletedFromTheLast)
{
    TKrCitAdvance march = Advance(3, 3);
    TKrCitAdjustment line = Adjustment(2, "7");
    line.ProviderCode = QStringLiteral("PLACE");
    TKrCitAdjustment zero = Adjustment(2, "0");
    march.AutoAdjustments = {line, zero, line};
    Cit.SaveAdvance(march, QStringLiteral("ania"));
    const qint32 firstId = march.Id;
    // Of the three lines sent, 0 and -1 are dropped and only 3 is stored. The fixture line for
    // period 0 is also moved to month 1.
    march.AutoAdjustments = {zero, line};
    march.AutoAdjustments[1].Amount = M("-1");
    march.AutoAdjustments.append(Adjustment(0, "3"));
    Cit.SaveAdvance(march, QStringLiteral("ania"));
    // Saving an advance again replaces the stored row: the Id changes and the version starts again
    // at 1. Code that keeps the old Id after a save would point at a row that is gone.
    EXPECT_NE(march.Id, firstId);
    EXPECT_EQ(march.Version, 1);
    EXPECT_EQ(march.State, kasSaved);
    TKrCitAdvances saved = Cit.GetAdvances(Year.Id);
    ASSERT_EQ(saved.size(), 1);
    ASSERT_EQ(saved[0].AutoAdjustments.size(), 1);
    EXPECT_EQ(saved[0].AutoAdjustments[0].Amount, M("3"));
    EXPECT_EQ(saved[0].AutoAdjustments[0].PeriodNumber, 1); // at least month 1
    EXPECT_EQ(saved[0].RevenueOperating, M("1000.01"));
    EXPECT_EQ(Count(QStringLiteral("SELECT MIN(lp) FROM kr_cit_zaliczka_korekta")), 1);

    Cit.SetAdvancePaid(march.Id, D(2025, 4, 20) + 0.5, QStringLiteral("ania"));
    saved = Cit.GetAdvances(Year.Id);
    EXPECT_EQ(saved[0].State, kasPaid);
    EXPECT_EQ(saved[0].PaidAt, D(2025, 4, 20));
    const QString paid = QString::fromUtf8("Zaliczka za 03/2025 jest zapłacona - najpierw cofnij zapłatę.");
    // This advance has no Id, which over a saved period is normally a conflict. For a paid one the
    // payment message comes first, since that tells the user what to undo.
    TKrCitAdvance over = Advance(3, 3);
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Cit.SaveAdvance(over, QStringLiteral("ania")); }), paid);
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Cit.DeleteAdvance(march.Id); }), paid);
    // A payment date of 0 takes the payment back, and March can then be touched again.
    Cit.SetAdvancePaid(march.Id, 0, QStringLiteral("ania"));

    // A saved June advance blocks deleting March: advances are removed from the last period
    // backwards, which is why June goes first at the end of this test.
    TKrCitAdvance june = Advance(6, 6);
    Cit.SaveAdvance(june, QStringLiteral("ania"));
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Cit.DeleteAdvance(march.Id); }),
              QString::fromUtf8("Najpierw usuń zapis zaliczki za późniejszy okres (06/2025)."));
    TKrCitAdvance bad = Advance(13, 12);
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Cit.SaveAdvance(bad, QStringLiteral("ania")); }), QStringLiteral("Niepoprawny okres zaliczki."));

    // A line the database refuses rolls the whole save back: June keeps its advance and its lines.
    june.AutoAdjustments = {line};
    Cit.SaveAdvance(june, QStringLiteral("ania"));
    TKrCitAdvance broken = Advance(6, 6);
    TKrCitAdjustment refused = line;
    refused.Kind = static_cast<TKrCitAdjustmentKind>(7);
    broken.AutoAdjustments = {line, refused};
    EXPECT_THROW(Cit.SaveAdvance(broken, QStringLiteral("ania")), Exception);
    saved = Cit.GetAdvances(Year.Id);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[1].Id, june.Id);
    EXPECT_EQ(saved[1].AutoAdjustments.size(), 1);

    Cit.SetAdvanceDocument(june.Id, 77, QStringLiteral("ania"));
    EXPECT_EQ(Cit.GetAdvances(Year.Id)[1].DocumentId, 77);
    Cit.DeleteAdvance(june.Id);
    Cit.DeleteAdvance(march.Id);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_cit_zaliczka_korekta")), 0);
}

TEST_F(KrCitRepositoryTest, AStaleCopyOfAnAdvanceIsNotSavedOverTheStoredOne)
{
    const QString conflict = QString::fromUtf8("Zaliczkę CIT za 03/2025 zmienił w międzyczasie inny użytkownik. Odśwież dane i "
                                               "wprowadź zmiany ponownie.");
    // The lambdas capture this variable by reference, so they see the value assigned in each round
    // of the loop and not the empty record of this moment.
    TKrCitAdvance read; // the copy both workstations read
    const struct {
        const char* Case;
        std::function<void(TKrCitAdvance&)> Meanwhile; // what another workstation did after this copy was read
    } cases[] = {
        {"calculated over a saved period", [&](TKrCitAdvance& A) { A = Advance(3, 3); }},
        {"saved again meanwhile", [&](TKrCitAdvance&) {
             TKrCitAdvance other = read;
             Cit.SaveAdvance(other, QStringLiteral("ola"));
         }},
        {"posted meanwhile", [&](TKrCitAdvance&) { Cit.SetAdvanceDocument(read.Id, 91, QStringLiteral("ola")); }},
        {"paid and taken back meanwhile", [&](TKrCitAdvance&) {
             Cit.SetAdvancePaid(read.Id, D(2025, 4, 20), QStringLiteral("ola"));
             Cit.SetAdvancePaid(read.Id, 0, QStringLiteral("ola"));
         }},
        {"deleted meanwhile", [&](TKrCitAdvance&) { Cit.DeleteAdvance(read.Id); }},
    };
    for (const auto& c : cases) {
        // Every case starts from one advance saved afresh and read by both workstations.
        for (const TKrCitAdvance& a : Cit.GetAdvances(Year.Id))
            Cit.DeleteAdvance(a.Id);
        TKrCitAdvance fresh = Advance(3, 3);
        Cit.SaveAdvance(fresh, QStringLiteral("ania"));
        read = Cit.GetAdvances(Year.Id)[0];
        TKrCitAdvance copy = read;
        // The changed amount marks the stale copy: had it been stored, the check below would find
        // 250 and not 190. In the first case the copy is rebuilt with 190, and there the unchanged
        // Id is what proves that nothing was replaced.
        copy.ToPay = M("250");
        c.Meanwhile(copy);
        const TKrCitAdvances before = Cit.GetAdvances(Year.Id);
        EXPECT_EQ(MessageOf<EKrConflictError>([&] { Cit.SaveAdvance(copy, QStringLiteral("ania")); }), conflict) << c.Case;
        const TKrCitAdvances after = Cit.GetAdvances(Year.Id);
        // In the deleted case both lists are empty and the loop checks nothing, so this size check
        // is what shows that the stale save did not bring the advance back.
        ASSERT_EQ(after.size(), before.size()) << c.Case;
        for (int i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].Id, before[i].Id) << c.Case;
            EXPECT_EQ(after[i].ToPay, M("190")) << c.Case;
            EXPECT_EQ(after[i].DocumentId, before[i].DocumentId) << c.Case;
        }
    }
}

TEST_F(KrCitRepositoryTest, AnAdvanceIsLinkedToOneDocumentOnly)
{
    TKrCitAdvance march = Advance(3, 3);
    Cit.SaveAdvance(march, QStringLiteral("ania"));
    Cit.SetAdvanceDocument(march.Id, 77, QStringLiteral("ania"));
    // An advance that has document 77 refuses 78, so two workstations posting at once cannot both
    // attach their own document.
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Cit.SetAdvanceDocument(march.Id, 78, QStringLiteral("ola")); }),
              QString::fromUtf8("Zaliczka za 03/2025 została już zaksięgowana na innym stanowisku."));
    EXPECT_EQ(Cit.GetAdvances(Year.Id)[0].DocumentId, 77);
    // The save gives version 1 and the first link raises it to 2. The refused link must not count,
    // otherwise other users would get conflicts without any change.
    EXPECT_EQ(Cit.GetAdvances(Year.Id)[0].Version, 2);
    // Taking the link away is always possible; then another document may be linked.
    Cit.SetAdvanceDocument(march.Id, 0, QStringLiteral("ania"));
    Cit.SetAdvanceDocument(march.Id, 78, QStringLiteral("ola"));
    EXPECT_EQ(Cit.GetAdvances(Year.Id)[0].DocumentId, 78);
    EXPECT_EQ(MessageOf<EKrCitError>([&] { Cit.SetAdvanceDocument(march.Id + 100, 79, QStringLiteral("ola")); }),
              QStringLiteral("Nie znaleziono zapisanej zaliczki (id %1).").arg(march.Id + 100));
}

TEST_F(KrCitRepositoryTest, ReturnsFromDraftToReceipt)
{
    TKrCit8Return r = NewReturn();
    // Only the record in memory claims to be sent; the save looks at the state it is given and
    // refuses. Back in draft state, the same record is accepted.
    r.State = c8sSent;
    EXPECT_EQ(MessageOf<EKrCit8Error>([&] { Cit.SaveReturn(r, QStringLiteral("ania")); }),
              QString::fromUtf8("Zeznanie w stanie „Wysłane” nie może być zmieniane - złóż korektę."));
    r.State = c8sDraft;
    KrCit8SetValue(r.Values, QStringLiteral("Podmiot.NIP"), QStringLiteral("5260250274"));
    Cit.SaveReturn(r, QStringLiteral("ania"));
    EXPECT_EQ(r.CreatedBy, QStringLiteral("ania"));
    TKrCit8Return read;
    ASSERT_TRUE(Cit.FindReturn(r.Id, read));
    EXPECT_EQ(read.Values.size(), 2);
    EXPECT_EQ(read.TaxDue(), M("38000"));
    EXPECT_EQ(read.Gateway, kgwProduction);
    // The return holds two values but only Podmiot.NIP comes back: P_148 is an amount, not
    // taxpayer data to carry into the next return.
    EXPECT_EQ(Cit.LatestTaxpayer(Firm).size(), 1);
    TKrCit8Return stale = read;
    Cit.SaveReturn(read, QStringLiteral("ania"));
    EXPECT_EQ(MessageOf<EKrConflictError>([&] { Cit.SaveReturn(stale, QStringLiteral("ola")); }),
              QString::fromUtf8("Zeznanie CIT-8 zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."));

    // A reference of spaces counts as missing, because without one the answer of the gateway could
    // not be matched to the return.
    EXPECT_EQ(MessageOf<EKrCit8Error>([&] { Cit.SetReturnSent(r.Id, QStringLiteral("  "), 1, QStringLiteral("ania"), kgwProduction, ksmAuthData); }),
              QStringLiteral("Brak numeru referencyjnego wysyłki."));
    Cit.SetReturnSent(r.Id, QStringLiteral(" REF-1 "), D(2026, 3, 1), QStringLiteral("ania"), kgwProduction, ksmQualified);
    // a second station sending the same return
    auto other = Db.OpenConnection();
    // This repository works over its own connection to the same database, so the refusal must come
    // from the stored state and not from something the first repository remembers.
    TKrRepository otherBooks{other.get(), &Companies};
    TKrCitRepository otherCit{&otherBooks};
    EXPECT_EQ(MessageOf<EKrCit8Error>([&] { otherCit.SetReturnSent(r.Id, QStringLiteral("REF-2"), D(2026, 3, 1), QStringLiteral("ola"), kgwProduction, ksmAuthData); }),
              QString::fromUtf8("Zeznanie w stanie „Wysłane” zostało już wysłane."));

    TKrCit8State state{};
    QString text;
    TKrSubmissionResult status;
    status.State = kssError;
    status.Message = QStringLiteral("brak sieci");
    // An error in asking for the status is no answer about the return: the call gives false and
    // passes the message on in text.
    EXPECT_FALSE(Cit.ApplyReturnStatus(r.Id, status, QStringLiteral("ania"), state, text));
    EXPECT_EQ(text, QStringLiteral("brak sieci"));
    status.State = kssInProgress;
    status.Code = 301;
    // The message is longer than what is kept: 1200 characters go in and 1000 are read back. An
    // answer still in progress leaves the return in the sent state but stores its code.
    status.Message = QString(1200, u'x');
    EXPECT_TRUE(Cit.ApplyReturnStatus(r.Id, status, QStringLiteral("ania"), state, text));
    ASSERT_TRUE(Cit.FindReturn(r.Id, read));
    EXPECT_EQ(read.State, c8sSent);
    EXPECT_EQ(read.StatusMessage.size(), 1000);
    EXPECT_EQ(read.StatusCode, 301);
    status.State = kssAccepted;
    status.Code = 200;
    status.Message = QStringLiteral("Przyjęto");
    // Acceptance without the UPO receipt is refused and the return stays sent, so the status can
    // be applied again once the receipt is there.
    EXPECT_EQ(MessageOf<EKrCit8Error>([&] { Cit.ApplyReturnStatus(r.Id, status, QStringLiteral("ania"), state, text); }),
              QString::fromUtf8("Zeznanie przyjęte wymaga UPO."));
    ASSERT_TRUE(Cit.FindReturn(r.Id, read));
    EXPECT_EQ(read.State, c8sSent);
    status.Upo = QStringLiteral("<UPO/>");
    EXPECT_TRUE(Cit.ApplyReturnStatus(r.Id, status, QStringLiteral("ania"), state, text));
    EXPECT_EQ(state, c8sAccepted);
    // A late rejection of an accepted return is no error, but it changes nothing: state reports
    // accepted and the receipt is kept.
    status.State = kssRejected;
    EXPECT_TRUE(Cit.ApplyReturnStatus(r.Id, status, QStringLiteral("ania"), state, text)); // final stays
    EXPECT_EQ(state, c8sAccepted);
    ASSERT_TRUE(Cit.FindReturn(r.Id, read));
    EXPECT_EQ(read.Upo, QStringLiteral("<UPO/>"));
    EXPECT_EQ(MessageOf<EKrCit8Error>([&] { Cit.DeleteReturn(r.Id); }),
              QString::fromUtf8("Zeznania w stanie „Przyjęte (UPO)” nie można usunąć."));

    // a rejection with code 411: a filing is told to send a correction, a correction is not
    TKrSubmissionResult rejected;
    rejected.State = kssRejected;
    rejected.Code = 411;
    rejected.Message = QStringLiteral("Odrzucono");
    TKrCit8Return filing = SentReturn(QStringLiteral("REF-3"));
    EXPECT_TRUE(Cit.ApplyReturnStatus(filing.Id, rejected, QStringLiteral("ania"), state, text));
    ASSERT_TRUE(Cit.FindReturn(filing.Id, read));
    EXPECT_EQ(read.StatusMessage, QString::fromUtf8("411 - Odrzucono - zeznanie za ten rok już złożono, wyślij korektę"));
    TKrCit8Return correction = NewReturn();
    correction.Purpose = c8pCorrection;
    correction.CorrectedId = r.Id;
    Cit.SaveReturn(correction, QStringLiteral("ania"));
    Cit.SetReturnSent(correction.Id, QStringLiteral("REF-4"), D(2026, 3, 2), QStringLiteral("ania"), kgwProduction, ksmAuthData);
    // The same answer is applied as to the filing above, so the shorter message comes from the
    // purpose of the return alone.
    EXPECT_TRUE(Cit.ApplyReturnStatus(correction.Id, rejected, QStringLiteral("ania"), state, text));
    ASSERT_TRUE(Cit.FindReturn(correction.Id, read));
    EXPECT_EQ(read.StatusMessage, QStringLiteral("411 - Odrzucono"));
    // rejected is editable: sending again clears the old answer
    Cit.SetReturnSent(correction.Id, QStringLiteral("REF-5"), D(2026, 3, 3), QStringLiteral("ania"), kgwProduction, ksmAuthData);
    ASSERT_TRUE(Cit.FindReturn(correction.Id, read));
    EXPECT_TRUE(read.StatusMessage.isEmpty());
    EXPECT_EQ(read.StatusCode, 0);
    EXPECT_EQ(read.StatusAt, 0);
}

TEST_F(KrCitRepositoryTest, PendingReturnsAndDeletion)
{
    // The test-gateway return has the earliest date, so if it were wrongly taken as pending it
    // would stand first in the list.
    const TKrCit8Return test = SentReturn(QStringLiteral("T-1"), kgwTest, D(2026, 2, 1));
    const TKrCit8Return late = SentReturn(QStringLiteral("P-2"), kgwProduction, D(2026, 3, 5));
    // Stored after P-2 but sent four days before it, so the expected order proves sorting by
    // sending time and not by Id.
    const TKrCit8Return early = SentReturn(QStringLiteral("P-1"), kgwProduction, D(2026, 3, 1));
    // A row with no gateway must count as production. Otherwise it would drop out of the pending
    // list and its status would not be asked for.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_cit_zeznanie SET bramka = NULL WHERE id = %1").arg(late.Id));
    // Company 0 means no filter by company, and false leaves out the test gateway: two of the
    // three returns remain. With true all three come back.
    std::vector<TKrCit8Return> pending = Cit.GetPendingReturns(0, false);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].Id, early.Id);
    EXPECT_EQ(pending[1].Id, late.Id);
    EXPECT_EQ(pending[1].Gateway, kgwProduction);
    EXPECT_EQ(Cit.GetPendingReturns(Firm, true).size(), 3u);
    EXPECT_EQ(Cit.GetPendingReturns(Firm + 1, true).size(), 0u);

    TKrCit8Return correction = NewReturn();
    correction.Purpose = c8pCorrection;
    correction.CorrectedId = test.Id;
    Cit.SaveReturn(correction, QStringLiteral("ania"));
    EXPECT_EQ(MessageOf<EKrCit8Error>([&] { Cit.DeleteReturn(test.Id); }), QString::fromUtf8("Zeznanie ma korektę - najpierw usuń korektę."));
    // The correction must go first because it refers to the return. After that the sent return can
    // be deleted, but only because it went through the test gateway; the production one below is
    // refused.
    Cit.DeleteReturn(correction.Id);
    Cit.DeleteReturn(test.Id); // sent through the test gateway
    EXPECT_EQ(MessageOf<EKrCit8Error>([&] { Cit.DeleteReturn(early.Id); }), QString::fromUtf8("Zeznania w stanie „Wysłane” nie można usunąć."));
    EXPECT_EQ(Cit.GetReturns(Year.Id).size(), 2);
    EXPECT_EQ(MessageOf<EKrCit8Error>([&] { Cit.DeleteReturn(test.Id); }), QStringLiteral("Nie znaleziono zeznania CIT-8 (id %1).").arg(test.Id));
}
