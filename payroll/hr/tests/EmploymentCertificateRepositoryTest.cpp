// The employment certificate register: its step, the period text both ways, numbering, the checks of a save
// in their order, versions, corrections and their chains, deletion, the person check and the rights; a
// second connection stands in for another station.

#include "payroll/hr/tests/ParentalTestSupport.h"
#include "payroll/hr/uEmploymentCertificateRepository.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Runs the certificate register against a real SQLite database and checks the outcome both through
// the register and with plain SQL. The fixture enters two people with one contract each, from
// which NewCertificate and NewCorrection build unsaved records. SaveCertificate then stores such a
// record and updates the caller's copy with its id, version and users, so later steps can refer to
// it. Corrections point to the certificate they correct, and that link governs both period
// skipping and deletion order. A hook set with SetBeforeSaveTransaction lets a test slip another
// connection's work in between the first checks and the write.
class EmploymentCertificateRepositoryTest : public TParentalStoreTest {
protected:
    EmploymentCertificateRepositoryTest()
    {
        // The people come first because each contract needs the id that AddWoman returns. Anna's
        // contract ends on 2025-01-31 and Ewa's on 2025-06-30, the days on which many certificates
        // below are issued.
        Anna = AddWoman(u"Nowak"_s, u"Anna"_s);
        Ewa = AddWoman(u"Lis"_s, u"Ewa"_s);
        AddContract(Anna, {u"UP/1"_s, u"2019-03-01"_s, u"2025-01-31"_s});
        AddContract(Ewa, {u"UP/2"_s, u"2024-01-01"_s, u"2025-06-30"_s});
    }

    // A new certificate of the person built from the data, saved under the number (empty: the next one).
    TSavedCertificate Saved(qint32 APerson, TDateTime AIssue, const QString& ANumber = {})
    {
        // NewCertificate already proposes a number, so leaving ANumber empty keeps that proposal.
        // The last argument is the pay switch, read back elsewhere as IncludePay.
        TSavedCertificate s = Register.NewCertificate(APerson, AIssue, false);
        if (!ANumber.isEmpty())
            s.Number = ANumber;
        Register.SaveCertificate(s, u"anna"_s);
        return s;
    }
    // Takes the certificate by value, so whatever the save writes into it stays out of the
    // caller's record. The result is the text of the EPayrollError raised.
    QString SaveError(TSavedCertificate ACertificate) { return MessageOf<EPayrollError>([&] { Register.SaveCertificate(ACertificate, u"ewa"_s); }); }
    // The table name is pasted into the SQL as it stands, so pass a literal name.
    QString Count(const char* ATable) { return Scalar(u"SELECT COUNT(*) FROM "_s + QString::fromUtf8(ATable)); }

    qint32 Anna = 0, Ewa = 0;
    // Initialised before the constructor body runs, on top of Repo from the base class, which
    // outlives it.
    TEmploymentCertificateRepository Register{&Repo};
};

// %1 takes the refused number as trimmed, in the user's own letter case; %2 takes the name of the
// person whose certificate already holds it.
const QString Duplicate = u"Świadectwo pracy o numerze %1 jest już zapisane (%2) - podaj inny numer."_s;

} // namespace

TEST_F(EmploymentCertificateRepositoryTest, TheStepCreatesBothTablesAndIsRecorded)
{
    // Joining the count and the text in one value catches both a step recorded twice and a wrong
    // description.
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) || ':' || MAX(opis) FROM wersja_bazy WHERE modul = 'Place' AND wersja = 40"_s),
              u"1:Pelvan i płace: rejestr świadectw pracy (zapis, sprostowanie)"_s);
    // SQLite keeps the text of the CREATE statement, so a change in column order, type, default or
    // constraint name shows up here.
    EXPECT_EQ(Scalar(u"SELECT sql FROM sqlite_master WHERE name = 'swiadectwo_pracy'"_s),
              u"CREATE TABLE swiadectwo_pracy (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, id_firma INTEGER NOT NULL, "
              "id_umowa_wykonawca INTEGER NOT NULL, numer VARCHAR(50) NOT NULL, data_wystawienia TIMESTAMP NOT NULL, data_doreczenia "
              "TIMESTAMP, okres_od TIMESTAMP, okres_do TIMESTAMP, okresy TEXT, id_sprostowane INTEGER, wynagrodzenie SMALLINT DEFAULT 0 "
              "NOT NULL, uwagi VARCHAR(500), utworzyl VARCHAR(100), data_utworzenia TIMESTAMP, zmienil VARCHAR(100), data_modyfikacji "
              "TIMESTAMP, wersja INTEGER DEFAULT 0 NOT NULL, CONSTRAINT fk_swiadectwo_pracy_firma FOREIGN KEY (id_firma) REFERENCES firma "
              "(id), CONSTRAINT fk_swiadectwo_pracy_osoba FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id))"_s);
    EXPECT_EQ(Scalar(u"SELECT GROUP_CONCAT(name, ',') FROM pragma_table_info('swiadectwo_pracy_pozycja')"_s),
              u"id,id_swiadectwo,kolejnosc,klucz,pkt,opis,tresc,wyliczona,czesc"_s);
    EXPECT_EQ(Scalar(u"SELECT GROUP_CONCAT(sql, '; ') FROM sqlite_master WHERE type = 'index' AND name LIKE 'ix_swiadectwo%'"_s),
              u"CREATE INDEX ix_swiadectwo_pracy_osoba ON swiadectwo_pracy (id_umowa_wykonawca); "
              "CREATE INDEX ix_swiadectwo_pozycja ON swiadectwo_pracy_pozycja (id_swiadectwo)"_s);
}

TEST_F(EmploymentCertificateRepositoryTest, BeforeTheStepEverythingReadsEmpty)
{
    // The positions go first because they refer to certificates through id_swiadectwo.
    Exec(u"DROP TABLE swiadectwo_pracy_pozycja"_s);
    Exec(u"DROP TABLE swiadectwo_pracy"_s);
    // The tables were dropped behind the cache's back, so what it holds for this connection has to
    // be forgotten before the register is asked again.
    TDbTableCache::Forget(Db.Connection());
    EXPECT_TRUE(Register.GetCertificates(Company, 0).isEmpty());
    TSavedCertificate s;
    EXPECT_FALSE(Register.FindCertificate(1, s));
    // With no table to look in, numbering starts from 1 instead of failing.
    EXPECT_EQ(Register.NextNumber(Company, 2025), u"SP/1/2025"_s);
    EXPECT_TRUE(Register.IssuedPeriods(Anna, 0).isEmpty());
    EXPECT_EQ(TEmploymentCertificateRepository::PersonUsage(Db.Connection(), Anna), QString());
}

TEST_F(EmploymentCertificateRepositoryTest, PeriodTextBothWays)
{
    using R = TEmploymentCertificateRepository;
    // The second period has no end; in the text that leaves nothing between its two bars.
    const TZ3Periods two{TZ3Period{Day(3, 1, 2019), Day(6, 30, 2021), u"1/1"_s}, TZ3Period{Day(7, 1, 2021), 0, u"1/2"_s}};
    const QString text = u"2019-03-01|2021-06-30|1/1;2021-07-01||1/2"_s;
    EXPECT_EQ(R::PeriodsToText(two), text);
    EXPECT_EQ(R::PeriodsToText({}), QString());
    // The bar and the semicolon separate parts and periods, so they are taken out of the code on
    // writing: "a|b;c" becomes "abc". Left in, they would split the period wrongly when read back.
    EXPECT_EQ(R::PeriodsToText({TZ3Period{Day(1, 1, 2024), 0, u"a|b;c"_s}}), u"2024-01-01||abc"_s);
    EXPECT_EQ(R::PeriodsToText(R::PeriodsFromText(text)), text);

    // Each text is read and written out again, so Read shows what survived. A bad end date becomes
    // an open end and a fourth part is dropped; spaces are trimmed from dates but kept in the
    // code; slashes and dots are accepted in dates; an unreadable period is skipped without losing
    // the next one.
    const struct {
        const char* Text;
        const char* Read; // PeriodsToText of what was read
    } cases[] = {
        {"", ""},
        {"2024-02-30|2024-03-31|x", ""},     // no valid start
        {"2024-01-01", ""},                  // one part
        {"2024-01-01|bad|1/1|more", "2024-01-01||1/1"},
        {" 2024-01-01 | 2024-01-31 | 1/2 ", "2024-01-01|2024-01-31| 1/2 "},
        {"2024/01/05|2024.02.10|", "2024-01-05|2024-02-10|"},
        {"xx;2024-03-01|2024-03-02|1/1", "2024-03-01|2024-03-02|1/1"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(R::PeriodsToText(R::PeriodsFromText(QString::fromUtf8(k.Text))), QString::fromUtf8(k.Read)) << k.Text;
}

TEST_F(EmploymentCertificateRepositoryTest, NumbersRestartEachYearAndSkipNumbersInUse)
{
    EXPECT_EQ(Register.NextNumber(Company, 2025), u"SP/1/2025"_s);
    // Both certificates are issued in 2025, which leaves 3 as the next number for that year and 1
    // for 2026.
    Saved(Anna, Day(2, 3), u"SP/1/2025"_s);
    Saved(Ewa, Day(6, 30), u"SP/2/2025"_s);
    EXPECT_EQ(Register.NextNumber(Company, 2025), u"SP/3/2025"_s);
    EXPECT_EQ(Register.NextNumber(Company, 2026), u"SP/1/2026"_s);

    // This correction is issued in 2024 but carries a 2025 number, which separates the year of
    // issue from the year written in the number.
    TSavedCertificate hand = Register.NewCorrection(Register.GetCertificates(Company, Anna).first().Id, Day(2, 10, 2024));
    hand.Number = u"sp/3/2025 "_s; // typed by hand, issued in 2024
    Register.SaveCertificate(hand, u"anna"_s);
    // Saving trims the number but leaves its letter case alone.
    EXPECT_EQ(hand.Number, u"sp/3/2025"_s);
    // Number 3 is taken by "sp/3/2025", which matches without regard to case, so the proposal
    // moves on to 4.
    EXPECT_EQ(Register.NextNumber(Company, 2025), u"SP/4/2025"_s);
    // The hand-numbered correction is the one certificate issued in 2024, so that year goes on
    // from 2 although SP/1/2024 is not in use.
    EXPECT_EQ(Register.NextNumber(Company, 2024), u"SP/2/2024"_s);
}

TEST_F(EmploymentCertificateRepositoryTest, ASaveIsCheckedInOrderAndWritesNothingOnARefusal)
{
    // Ewa's certificate serves twice: it holds the number for the duplicate case, and it is the
    // single row that must remain after each refusal.
    Saved(Ewa, Day(6, 30), u"SP/1/2025"_s);
    const TSavedCertificate good = Register.NewCertificate(Anna, Day(1, 31), false);
    // Each case spoils one thing in an otherwise good certificate, so the message tells which
    // check answered. A person outside the given company gets the same message as no person at
    // all.
    const struct {
        const char* Case;
        std::function<void(TSavedCertificate&)> Change;
        QString Message;
    } cases[] = {
        {"no person", [](TSavedCertificate& S) { S.PersonId = 0; }, u"Wybierz pracownika firmy."_s},
        {"another company", [](TSavedCertificate& S) { S.CompanyId += 100; }, u"Wybierz pracownika firmy."_s},
        {"no number", [](TSavedCertificate& S) { S.Number = u"  "_s; }, u"Podaj numer świadectwa pracy."_s},
        {"51 characters", [](TSavedCertificate& S) { S.Number = QString(51, u'N'); }, u"Numer świadectwa: najwyżej 50 znaków."_s},
        {"501 characters", [](TSavedCertificate& S) { S.Notes = QString(501, u'u'); }, u"Uwagi: najwyżej 500 znaków."_s},
        {"no issue day", [](TSavedCertificate& S) { S.IssueDate = 0; }, u"Podaj dzień wystawienia świadectwa pracy."_s},
        {"delivered before issue", [](TSavedCertificate& S) { S.DeliveryDate = S.IssueDate - 1; },
         u"Dzień doręczenia świadectwa nie może być wcześniejszy niż dzień wystawienia."_s},
        {"no positions", [](TSavedCertificate& S) { S.Fields.clear(); }, u"Świadectwo nie ma pozycji - przelicz je z danych programu."_s},
        {"no periods", [](TSavedCertificate& S) { S.Periods.clear(); },
         u"Brak okresów zatrudnienia objętych świadectwem - przelicz je z danych programu."_s},
        {"another person's number in other case", [](TSavedCertificate& S) { S.Number = u" sp/1/2025"_s; }, Duplicate.arg(u"sp/1/2025"_s, u"Lis Ewa"_s)},
        {"a correction of someone else's", [&](TSavedCertificate& S) { S.CorrectsId = Register.GetCertificates(Company, Ewa).first().Id; },
         u"Nie znaleziono prostowanego świadectwa pracownika - mogło zostać usunięte."_s},
        {"a stored one gone", [](TSavedCertificate& S) { S.Id = 999; }, u"Nie znaleziono świadectwa pracy - mogło zostać usunięte."_s},
    };
    for (const auto& k : cases) {
        // A fresh copy for each case keeps one case's damage out of the next.
        TSavedCertificate s = good;
        k.Change(s);
        EXPECT_EQ(SaveError(s), k.Message) << k.Case;
        EXPECT_EQ(Count("swiadectwo_pracy"), u"1"_s) << k.Case;
    }

    // Sits exactly on the limits: 50 characters in the number, 500 in the notes, and delivery on
    // the day of issue. One step further is refused in the cases above.
    TSavedCertificate edge = good;
    edge.Number = QString(50, u'N');
    edge.Notes = QString(500, u'u');
    edge.DeliveryDate = edge.IssueDate;
    // The spaces around the user name are trimmed, as CreatedBy shows below.
    Register.SaveCertificate(edge, u" anna "_s);
    // A first save stores version 0; each later save of the same record adds one.
    EXPECT_EQ(edge.Version, 0);
    EXPECT_EQ(edge.CreatedBy, u"anna"_s);
    EXPECT_EQ(edge.PersonName, u"Nowak Anna"_s);
    // Two certificates with 34 positions each give 68.
    EXPECT_EQ(Count("swiadectwo_pracy_pozycja"), u"68"_s);
    edge.Notes = u"doręczono osobiście"_s;
    Register.SaveCertificate(edge, u"ewa"_s); // its own unchanged number
    EXPECT_EQ(edge.Version, 1);
    // A later save leaves the creator as it was and records the new user in ModifiedBy.
    EXPECT_EQ(edge.CreatedBy, u"anna"_s);
    EXPECT_EQ(edge.ModifiedBy, u"ewa"_s);
    // Still 68: saving again does not add a second set of positions to the certificate.
    EXPECT_EQ(Count("swiadectwo_pracy_pozycja"), u"68"_s);
}

TEST_F(EmploymentCertificateRepositoryTest, StoredPositionsReadBackWithTheirRewording)
{
    TSavedCertificate s = Register.NewCertificate(Anna, Day(1, 31), true);
    // The index is used again after reading, so this also checks that the positions come back in
    // the order in which they were saved.
    const int temp = TCertificateFieldArrayHelper::IndexOf(s.Fields, u"pkt2"_s);
    s.Fields[temp].Value = u"Beta SA, 2020"_s;
    s.Notes = u"  "_s;
    Register.SaveCertificate(s, u"anna"_s);

    TSavedCertificate read;
    ASSERT_TRUE(Register.FindCertificate(s.Id, read));
    EXPECT_EQ(read.Number, u"SP/1/2025"_s);
    EXPECT_TRUE(read.IncludePay);
    EXPECT_EQ(TEmploymentCertificateRepository::PeriodsToText(read.Periods), u"2019-03-01|2025-01-31|1/1"_s);
    ASSERT_EQ(read.Fields.size(), 34);
    EXPECT_EQ(read.Fields.at(temp).Value, u"Beta SA, 2020"_s);
    // The computed text is stored beside the reworded value. A later merge needs both, since their
    // difference marks the position as reworked.
    EXPECT_EQ(read.Fields.at(temp).Computed, u"nie dotyczy"_s);
    // Index 3 is the first position after the three heading entries, and it is a heading of its
    // own.
    EXPECT_TRUE(read.Fields.at(3).Part);
    // Notes of spaces alone are stored as NULL. Joining with || gives NULL if either date is
    // missing, so this also proves that both range columns are filled.
    EXPECT_EQ(Scalar(u"SELECT COALESCE(uwagi, 'NULL') || okres_od || okres_do FROM swiadectwo_pracy"_s),
              u"NULL2019-03-01 00:00:00.0002025-01-31 00:00:00.000"_s);
    // Headings have no value, yet they are stored as empty text and not as NULL.
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM swiadectwo_pracy_pozycja WHERE tresc IS NULL OR wyliczona IS NULL"_s), u"0"_s);

    Register.Recompute(read);
    EXPECT_EQ(read.Fields.at(temp).Value, u"Beta SA, 2020"_s); // its own periods are not hidden by itself
    EXPECT_EQ(TEmploymentCertificateRepository::PeriodsToText(read.Periods), u"2019-03-01|2025-01-31|1/1"_s);
}

TEST_F(EmploymentCertificateRepositoryTest, AStaleCopyIsRefusedWithTheUserOfTheFirstSave)
{
    const TSavedCertificate saved = Saved(Anna, Day(1, 31));
    // Both copies carry version 0, as if two users had opened the same certificate.
    TSavedCertificate first = saved, second = saved;
    first.Notes = u"pierwsza"_s;
    Register.SaveCertificate(first, u"ewa"_s);
    second.Notes = u"druga"_s;
    // The first save raised the stored version to 1, so a copy still at 0 no longer matches. The
    // conflict has its own exception type, and the message names the user of the stored change.
    EXPECT_EQ(MessageOf<EPayrollConflictError>([&] { Register.SaveCertificate(second, u"jan"_s); }),
              u"Świadectwo zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz je ponownie."_s);
    // The refused record keeps the user's text and its old version, so nothing typed is lost.
    EXPECT_EQ(second.Notes, u"druga"_s);
    EXPECT_EQ(second.Version, 0);
    // Reads as notes "pierwsza", version 1, changed by "ewa": nothing of the second save got in.
    EXPECT_EQ(Scalar(u"SELECT uwagi || wersja || zmienil FROM swiadectwo_pracy"_s), u"pierwsza1ewa"_s);
}

TEST_F(EmploymentCertificateRepositoryTest, CorrectionsChainAndAreDeletedNewestFirst)
{
    const TSavedCertificate first = Saved(Anna, Day(1, 31));
    TSavedCertificate fix = Register.NewCorrection(first.Id, Day(2, 14));
    EXPECT_EQ(fix.CorrectsNumber, first.Number);
    EXPECT_EQ(fix.Number, u"SP/2/2025"_s);
    // A correction takes over the periods of the certificate it corrects, although a certificate
    // has already been issued for them.
    EXPECT_EQ(TEmploymentCertificateRepository::PeriodsToText(fix.Periods), u"2019-03-01|2025-01-31|1/1"_s);
    Register.SaveCertificate(fix, u"anna"_s);
    EXPECT_EQ(fix.CorrectsNumber, u"SP/1/2025"_s);
    // This corrects the correction, which gives the chain SP/1/2025, SP/2/2025, SP/3/2025.
    TSavedCertificate again = Register.NewCorrection(fix.Id, Day(2, 20));
    Register.SaveCertificate(again, u"anna"_s);

    // Another certificate of Anna for a later employment.
    AddContract(Anna, {u"UP/3"_s, u"2025-03-01"_s, u"2025-04-30"_s});
    // Only the new employment is covered, because the earlier period already has certificates. The
    // save takes the next number, SP/4/2025.
    const TSavedCertificate later = Saved(Anna, Day(4, 30));
    EXPECT_EQ(TEmploymentCertificateRepository::PeriodsToText(later.Periods), u"2025-03-01|2025-04-30|1/1"_s);
    // value(0) gives empty text when no warning matches, so the check below fails with a message
    // instead of reading past the list. The numbers in the warning run from the newest to the
    // oldest.
    const QString skipped = later.Warnings.filter(u"Pkt 1: pominięto okresy"_s).value(0);
    EXPECT_TRUE(skipped.endsWith(u" - wydano za nie świadectwo pracy (SP/3/2025, SP/2/2025, SP/1/2025; art. 97 § 1 KP)."_s))
        << skipped.toStdString();

    const TSavedCertificates list = Register.GetCertificates(Company, Anna);
    ASSERT_EQ(list.size(), 4);
    // The certificates are looked up by id, so the order of the list does not matter.
    const TSavedCertificate& root = list.at(TSavedCertificateArrayHelper::IndexOf(list, first.Id));
    EXPECT_EQ(root.CorrectedBy, u"SP/2/2025"_s);
    EXPECT_EQ(list.at(TSavedCertificateArrayHelper::IndexOf(list, again.Id)).CorrectsNumber, u"SP/2/2025"_s);
    // The number of each certificate stands beside its periods, as the builder names them.
    EXPECT_EQ(TEmploymentCertificateRepository::PeriodsToText(Register.IssuedPeriods(Anna, fix.Id)), u"2025-03-01|2025-04-30|SP/4/2025"_s);
    EXPECT_EQ(Register.IssuedPeriods(Anna, 0).size(), 4);

    EXPECT_EQ(MessageOf<EPayrollError>([&] { Register.DeleteCertificate(first.Id); }),
              u"Świadectwo SP/1/2025 ma sprostowanie (SP/2/2025) - najpierw usuń sprostowanie."_s);
    // Each deletion frees the certificate before it, which then has no correction left.
    Register.DeleteCertificate(again.Id);
    Register.DeleteCertificate(fix.Id);
    Register.DeleteCertificate(first.Id);
    EXPECT_EQ(Count("swiadectwo_pracy"), u"1"_s);
    // The positions go with their certificates: the 34 left belong to the later employment.
    EXPECT_EQ(Count("swiadectwo_pracy_pozycja"), u"34"_s);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Register.NewCorrection(first.Id, 0); }),
              u"Nie znaleziono prostowanego świadectwa - mogło zostać usunięte."_s);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Register.DeleteCertificate(first.Id); }), u"Nie znaleziono świadectwa pracy - mogło zostać usunięte."_s);
}

TEST_F(EmploymentCertificateRepositoryTest, AnotherStationsSaveBetweenTheChecksAndTheWriteIsSeen)
{
    // A second connection to the same database with its own repository and register, so its writes
    // reach the first one through the database alone.
    auto station = Db.OpenConnection();
    TPayrollRepository otherPayroll{station.get(), Rates, {}};
    TEmploymentCertificateRepository other{&otherPayroll};
    TSavedCertificate mine = Register.NewCertificate(Anna, Day(1, 31), false);
    // The other station saves under the number already proposed to mine. A check made solely
    // before the transaction would miss it, so the refusal shows that the number is looked up
    // again at the write.
    Register.SetBeforeSaveTransaction([&] {
        TSavedCertificate theirs = other.NewCertificate(Ewa, Day(6, 30), false);
        theirs.Number = mine.Number;
        other.SaveCertificate(theirs, u"ewa"_s);
    });
    EXPECT_EQ(SaveError(mine), Duplicate.arg(mine.Number, u"Lis Ewa"_s));
    // The single row belongs to Ewa, so the other station's save stayed and this one wrote
    // nothing.
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) || ':' || MAX(id_umowa_wykonawca) FROM swiadectwo_pracy"_s), u"1:%1"_s.arg(Ewa));
    EXPECT_EQ(mine.Id, 0);

    // The corrected certificate deleted meanwhile.
    Register.SetBeforeSaveTransaction({});
    const TSavedCertificate first = Saved(Anna, Day(1, 31), u"SP/7/2025"_s);
    TSavedCertificate fix = Register.NewCorrection(first.Id, Day(2, 14));
    Register.SetBeforeSaveTransaction([&] { other.DeleteCertificate(first.Id); });
    EXPECT_EQ(SaveError(fix), u"Nie znaleziono prostowanego świadectwa pracownika - mogło zostać usunięte."_s);
    // Ewa's certificate is what remains: the corrected one was deleted and the correction refused.
    EXPECT_EQ(Count("swiadectwo_pracy"), u"1"_s);

    // A correction saved meanwhile keeps the corrected certificate from being deleted.
    Register.SetBeforeSaveTransaction({});
    const TSavedCertificate second = Saved(Anna, Day(1, 31), u"SP/8/2025"_s);
    // Deletion runs this hook too. The correction appears after the deletion has begun, and the
    // certificate must still be found corrected.
    Register.SetBeforeSaveTransaction([&] {
        TSavedCertificate theirs = other.NewCorrection(second.Id, Day(2, 14));
        theirs.Number = u"SP/9/2025"_s;
        other.SaveCertificate(theirs, u"ewa"_s);
    });
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Register.DeleteCertificate(second.Id); }),
              u"Świadectwo SP/8/2025 ma sprostowanie (SP/9/2025) - najpierw usuń sprostowanie."_s);
    // Ewa's certificate, SP/8/2025 and its correction SP/9/2025.
    EXPECT_EQ(Count("swiadectwo_pracy"), u"3"_s);
}

TEST_F(EmploymentCertificateRepositoryTest, RightsAreCheckedBeforeAnything)
{
    // Saved before signing in with fewer rights, since that user may not add certificates.
    const TSavedCertificate stored = Saved(Anna, Day(1, 31));
    SignInWith({u"EMPLOYMENT_CONTRACTS:podglad"_s});
    // The id decides which right a save needs: 0 is a new certificate and asks for upAdd, a stored
    // id asks for upEdit.
    const struct {
        const char* Case;
        std::function<void()> Write;
        TUserPermission Right;
    } writes[] = {
        {"a new certificate", [&] { TSavedCertificate s = stored; s.Id = 0; s.Number = u"X"_s; Register.SaveCertificate(s, u"jan"_s); }, upAdd},
        {"a stored certificate", [&] { TSavedCertificate s = stored; Register.SaveCertificate(s, u"jan"_s); }, upEdit},
        {"a deletion", [&] { Register.DeleteCertificate(stored.Id); }, upDelete},
    };
    for (const auto& w : writes)
        EXPECT_EQ(MessageOf<EPayrollError>(w.Write), NoPermissionMessage(w.Right)) << w.Case;
    // One row still at version 0 shows that neither the edit nor the deletion went through.
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) || ':' || MAX(wersja) FROM swiadectwo_pracy"_s), u"1:0"_s);
}

TEST_F(EmploymentCertificateRepositoryTest, APersonWithACertificateCannotBeDeleted)
{
    Saved(Anna, Day(1, 31));
    // Returns the name of what keeps the person in use, or empty text when nothing does. It needs
    // a connection alone, not a register.
    EXPECT_EQ(TEmploymentCertificateRepository::PersonUsage(Db.Connection(), Anna), u"świadectwa pracy"_s);
    EXPECT_EQ(TEmploymentCertificateRepository::PersonUsage(Db.Connection(), Ewa), QString());
    // The refusal comes from the person register, with its own exception type, and must carry the
    // usage text in its message.
    const QString refused = MessageOf<ECivilContractError>([&] { Repo.Persons().DeletePerson(Anna); });
    EXPECT_TRUE(refused.contains(u"świadectwa pracy"_s)) << refused.toStdString();
}
