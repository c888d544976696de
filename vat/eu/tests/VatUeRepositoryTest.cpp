/*
 * Tests the storage of VAT-UE data: manual items, generated and external files with their sending
 * state, and corrections moved to an earlier month. The fixture creates the schema in a test
 * database with an administrator signed in, because writes check the session's rights. A file is
 * added first, then marked as sent with a reference number, and after that its status can be
 * updated; the tests also try these steps out of order and compare the exact refusal texts. One
 * test repeats an insert on SQL Server, and another checks the state texts without a database.
 */
#include "vat/eu/uVatUeRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/SqlServerTest.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Reads the first column of the first row, so the query must return a row, as SELECT COUNT(*) does
// even when nothing matches.
int RepoCount(TDbConnection& AConnection, const QString& ASql)
{
    TDbQuery q(AConnection, ASql);
    q.Open();
    return q.Fields(0).AsInteger();
}

// Makes an unsent file that AddFile accepts; its id stays unset until then. The month is padded to
// two digits in the name, so March 2025 gives VAT-UE_2025-03_5260250274.xml.
TVatUeFile RepoFile(int ACompany, int AYear, int AMonth)
{
    TVatUeFile f;
    f.CompanyId = ACompany;
    f.Year = AYear;
    f.Month = AMonth;
    f.FileName = QStringLiteral("VAT-UE_%1-%2_5260250274.xml").arg(AYear).arg(AMonth, 2, 10, QLatin1Char('0'));
    f.Xml = QStringLiteral("<Deklaracja/>");
    f.State = QStringLiteral("C;DE;123456789;100;1;;0\r\n");
    f.ItemCount = 1;
    return f;
}

class VatUeRepositoryTest : public TTestDatabaseTest {
protected:
    // Members are initialised in the order of declaration and before SetUp runs, so the migrations
    // are registered by the time CreateSchema needs them. Company and Repo use Db, which the base
    // class has already built.
    bool FRegistered = RegisterVatUeMigrations();
    TSignedInAdmin Admin;
    int Company = Db.AddCompany();
    TVatUeRepository Repo{&Db.Connection()};
    void SetUp() override { Repo.CreateSchema(); }

    // Takes a file through the steps of a real sending: add, mark as sent with status 301, then
    // update the status. The update is left out when the file is to stay at 301 without a receipt.
    // Reading the file back at the end makes the returned record show what the database holds, not
    // what was passed in.
    TVatUeFile Sent(int AYear, int AMonth, TEDeclarationEnvironment AEnvironment, int AStatus, const QString& AUpo = QString())
    {
        TVatUeFile f = RepoFile(Company, AYear, AMonth);
        Repo.AddFile(f);
        Repo.MarkSent(f.Id, AEnvironment, {QStringLiteral("REF-%1").arg(f.Id), 301, QString(), QString()}, QStringLiteral("ewa"));
        if (AStatus != 301 || !AUpo.isEmpty())
            Repo.UpdateStatus(f.Id, {QString(), AStatus, QStringLiteral("opis"), AUpo});
        Repo.FindFile(f.Id, f);
        return f;
    }
};

} // namespace

TEST_F(VatUeRepositoryTest, SchemaIsCreatedOnceWithItsTablesAndIndexes)
{
    // SetUp has already created the schema, so this second call must change nothing; the counts
    // below would show a version row written twice.
    Repo.CreateSchema();
    EXPECT_TRUE(Repo.SchemaExists());
    EXPECT_EQ(RepoCount(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'InformacjaVatUE' AND wersja = 1")), 1);
    EXPECT_EQ(RepoCount(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'InformacjaVatUE' AND wersja = 2")), 1);
    for (const char* name : {"vat_ue_pozycja", "vat_ue_plik", "vat_ue_przeniesienie", "ix_vat_ue_pozycja_okres", "ix_vat_ue_plik_okres",
                             "ix_vat_ue_przeniesienie_okres"})
        EXPECT_EQ(RepoCount(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(QLatin1String(name))), 1)
            << name;
    // The unique key of a moved entry is a table constraint: SQLite names its index after the table.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'vat_ue_przeniesienie'"));
    q.Open();
    EXPECT_TRUE(q.Fields(0).AsString().contains(QStringLiteral("CONSTRAINT uq_vat_ue_przeniesienie_wpis UNIQUE (id_firma, id_wpisu)")));
    // The connection is checked in the constructor, so a repository without one can't come into
    // being and fail later on its first query.
    EXPECT_THROW(TVatUeRepository(nullptr), EArgumentNilException);
}

TEST_F(VatUeRepositoryTest, ManualItemsAreCheckedCutAndUpdatedInPlace)
{
    // No amount is set: a call-off item is accepted without one, while the supply below is refused
    // until it has a value.
    TVatUeItem callOff;
    callOff.Section = TVatUeSection::vusCallOff;
    callOff.CountryCode = QStringLiteral("de");
    callOff.VatNumber = QStringLiteral("DE 123 456 789");
    Repo.SaveManualItem(Company, 2025, 3, callOff, QStringLiteral("ewa"));
    EXPECT_GT(callOff.Id, 0);
    // Saving writes the cleaned values back to the caller's item. The country prefix and the
    // spaces are dropped, so "DE 123 456 789" becomes "123456789".
    EXPECT_EQ(callOff.VatNumber, QStringLiteral("123456789"));
    EXPECT_TRUE(callOff.Manual);

    TVatUeItem supply;
    supply.Section = TVatUeSection::vusSupply;
    supply.CountryCode = QStringLiteral("FR");
    supply.VatNumber = QStringLiteral("12345678901");
    supply.CounterpartyName = QString(300, u'ż');
    EXPECT_EQ(MessageOf<EVatUeRepositoryError>([&] { Repo.SaveManualItem(Company, 2025, 3, supply, QString()); }),
              QStringLiteral("Podaj wartość pozycji (kwota różna od zera)."));
    supply.Amount = Currency::FromString(QStringLiteral("1234.56"));
    // The amount is valid by now, so the refusal can come from the year alone; both years lie
    // outside the accepted range.
    for (const int year : {2020, 2101})
        EXPECT_EQ(MessageOf<EVatUeRepositoryError>([&] { Repo.SaveManualItem(Company, year, 3, supply, QString()); }),
                  QStringLiteral("Nieprawidłowy okres informacji VAT-UE: %1-3.").arg(year));
    Repo.SaveManualItem(Company, 2025, 3, supply, QStringLiteral("ewa"));
    EXPECT_EQ(supply.CounterpartyName.size(), 240);

    // The save above gave the item its id, so the next save updates that row instead of adding
    // another.
    supply.Amount = Currency::FromString(QStringLiteral("99.99"));
    Repo.SaveManualItem(Company, 2030, 7, supply, QStringLiteral("jan")); // an update keeps the item's own month
    const TVatUeItems items = Repo.GetManualItems(Company, 2025, 3);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].Amount, Currency::FromString(QStringLiteral("99.99")));
    EXPECT_EQ(items[1].CounterpartyName, QString(240, u'ż'));
    EXPECT_EQ(items[0].Section, TVatUeSection::vusCallOff);
    // The update passed 07.2030 but the row stayed in 03.2025, so nothing may turn up in the later
    // month.
    EXPECT_TRUE(Repo.GetManualItems(Company, 2030, 7).empty());

    // An id other than zero asks for an update. With no such row the save must fail, not insert
    // the item under a new id.
    TVatUeItem missing = supply;
    missing.Id = 9999;
    EXPECT_EQ(MessageOf<EVatUeRepositoryError>([&] { Repo.SaveManualItem(Company, 2025, 3, missing, QString()); }),
              QStringLiteral("Pozycja VAT-UE o identyfikatorze 9999 nie istnieje."));
    Repo.DeleteManualItem(callOff.Id);
    // Deleting an id that does not exist is no error, and the count that follows shows that the
    // supply was left alone.
    Repo.DeleteManualItem(9999);
    EXPECT_EQ(Repo.GetManualItems(Company, 2025, 3).size(), 1u);
}

TEST_F(VatUeRepositoryTest, FileStatesDecideWhatIsPendingFiledAndDeletable)
{
    // Four sent files with different outcomes: still being verified (301), refused twice in the
    // same month (415 and 100) and accepted by the test gateway (200). The first is the sole one
    // that still waits for an answer.
    const TVatUeFile verifying = Sent(2025, 1, TEDeclarationEnvironment::edeProduction, 301);
    const TVatUeFile refused415 = Sent(2025, 2, TEDeclarationEnvironment::edeProduction, 415);
    const TVatUeFile refused100 = Sent(2025, 2, TEDeclarationEnvironment::edeProduction, 100);
    const TVatUeFile testAccepted = Sent(2025, 3, TEDeclarationEnvironment::edeTest, 200, QStringLiteral("<UPO/>"));
    const TVatUeFiles pending = Repo.GetPendingFiles(Company);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].Id, verifying.Id);
    // Zero as the company lifts the company filter, so the same waiting file is found.
    EXPECT_EQ(Repo.GetPendingFiles(0).size(), 1u);
    EXPECT_TRUE(verifying.IsInProgress());
    EXPECT_TRUE(refused415.IsRejected());
    EXPECT_TRUE(refused100.IsRejected());

    TVatUeFile found;
    EXPECT_FALSE(Repo.FindReported(Company, 2025, 3, found)); // the test gateway files nothing
    // A search without a result also resets the output record, so a caller can't go on with data
    // from an earlier search.
    EXPECT_EQ(found.Id, 0);
    TVatUeFile external = RepoFile(Company, 2025, 4);
    external.External = true;
    // The test environment is set on purpose: an external file was filed outside the program and
    // must be stored as a production one, as the check on the found file shows.
    external.Environment = TEDeclarationEnvironment::edeTest;
    Repo.AddFile(external);
    ASSERT_TRUE(Repo.FindReported(Company, 2025, 4, found));
    EXPECT_EQ(found.Id, external.Id);
    EXPECT_EQ(found.Environment, TEDeclarationEnvironment::edeProduction);
    // The month now has both an external file and one accepted by the production gateway; the
    // search must return the accepted one.
    const TVatUeFile accepted = Sent(2025, 4, TEDeclarationEnvironment::edeProduction, 200, QStringLiteral("<UPO>1</UPO>"));
    ASSERT_TRUE(Repo.FindReported(Company, 2025, 4, found));
    EXPECT_EQ(found.Id, accepted.Id);

    // An answer without a receipt keeps the stored one.
    Repo.UpdateStatus(accepted.Id, {QString(), 200, QStringLiteral("ponownie"), QString()});
    ASSERT_TRUE(Repo.FindFile(accepted.Id, found));
    EXPECT_EQ(found.Upo, QStringLiteral("<UPO>1</UPO>"));
    EXPECT_EQ(found.StatusDescription, QStringLiteral("ponownie"));
    EXPECT_EQ(found.SentBy, QStringLiteral("ewa"));

    // Month 0 asks for the whole year. Six files were added so far: one for January, two for
    // February, one for March and two for April. The list starts with the one added last, in the
    // latest month.
    EXPECT_EQ(Repo.GetFiles(Company, 2025, 0).size(), 6u);
    EXPECT_EQ(Repo.GetFiles(Company, 2025, 0).front().Id, accepted.Id);
    // Sending to the test gateway is enough to protect a file from deletion. The external file
    // below has no reference number and can be deleted, which leaves one file in April.
    EXPECT_EQ(MessageOf<EVatUeRepositoryError>([&] { Repo.DeleteFile(testAccepted.Id); }), QStringLiteral("Nie można usunąć pliku wysłanego do urzędu skarbowego."));
    Repo.DeleteFile(99999);
    Repo.DeleteFile(external.Id);
    EXPECT_EQ(Repo.GetFiles(Company, 2025, 4).size(), 1u);

    // A second sending must not replace the reference number already stored, since the status and
    // the receipt are asked for by that number. The message therefore names the first reference,
    // not X.
    EXPECT_EQ(MessageOf<EVatUeRepositoryError>([&] { Repo.MarkSent(accepted.Id, TEDeclarationEnvironment::edeProduction, {QStringLiteral("X"), 301, {}, {}}, {}); }),
              QStringLiteral("Plik %1 został już wysłany (numer referencyjny REF-%2).").arg(accepted.FileName).arg(accepted.Id));
    TVatUeFile fresh = RepoFile(Company, 2025, 5);
    Repo.AddFile(fresh);
    // A reference of blanks is refused and the file remains unsent, which the status check that
    // follows relies on.
    EXPECT_EQ(MessageOf<EVatUeRepositoryError>([&] { Repo.MarkSent(fresh.Id, TEDeclarationEnvironment::edeProduction, {QStringLiteral("  "), 301, {}, {}}, {}); }),
              QStringLiteral("Brak numeru referencyjnego wysyłki."));
    EXPECT_EQ(MessageOf<EVatUeRepositoryError>([&] { Repo.UpdateStatus(fresh.Id, {}); }), QStringLiteral("Plik nie został wysłany - brak stanu do sprawdzenia."));
    EXPECT_EQ(MessageOf<EVatUeRepositoryError>([&] { Repo.UpdateStatus(4242, {}); }), QStringLiteral("Plik VAT-UE o identyfikatorze 4242 nie istnieje."));
    TVatUeFile blank = RepoFile(Company, 2025, 5);
    blank.Xml = QStringLiteral("  ");
    EXPECT_EQ(MessageOf<EVatUeRepositoryError>([&] { Repo.AddFile(blank); }), QStringLiteral("Plik VAT-UE jest pusty."));
}

// Checks the state texts on records in memory. The external flag outweighs the reference number
// and the status; without a reference a file counts as unsent. Status 411 advises sending a
// correction when the file is an information, but not when it is a correction itself.
TEST(VatUeFileTest, StateTexts)
{
    struct TCase {
        bool External;
        QString Reference;
        int Status;
        TEDeclarationEnvironment Environment;
        TVatUeKind Kind;
        QString Text;
    };
    const auto prod = TEDeclarationEnvironment::edeProduction;
    const auto info = TVatUeKind::vukInformation;
    const QList<TCase> cases = {
        {true, QStringLiteral("R"), 200, prod, info, QStringLiteral("Złożony w poprzednim programie (UPO)")},
        {true, QString(), 0, prod, info, QStringLiteral("Złożony poza programem")},
        {false, QString(), 0, prod, info, QStringLiteral("Niewysłany")},
        {false, QStringLiteral("R"), 200, prod, info, QStringLiteral("Przyjęty (UPO)")},
        {false, QStringLiteral("R"), 200, TEDeclarationEnvironment::edeTest, info, QStringLiteral("Przyjęty (UPO) - bramka testowa")},
        {false, QStringLiteral("R"), 411, prod, info, QStringLiteral("Odrzucony: duplikat - informację za ten miesiąc już złożono, wyślij korektę")},
        {false, QStringLiteral("R"), 411, prod, TVatUeKind::vukCorrection, QStringLiteral("Odrzucony: duplikat")},
        {false, QStringLiteral("R"), 303, prod, info, QStringLiteral("W trakcie weryfikacji: duplikat")},
    };
    for (const TCase& c : cases) {
        TVatUeFile f;
        f.External = c.External;
        f.ReferenceNumber = c.Reference;
        f.StatusCode = c.Status;
        f.Environment = c.Environment;
        f.Kind = c.Kind;
        // The same description is given to each case, so the table also shows where it is left
        // out: the accepted, unsent and external texts must not repeat it.
        f.StatusDescription = QStringLiteral("duplikat");
        EXPECT_EQ(f.StateText(), c.Text) << c.Status;
    }
    TVatUeFile empty;
    EXPECT_EQ(empty.StateText(), QStringLiteral("Niewysłany"));
    empty.Month = 3;
    empty.Year = 2025;
    EXPECT_EQ(empty.PeriodText(), QStringLiteral("03.2025"));
}

TEST_F(VatUeRepositoryTest, MovesGoOnlyBackAndOnce)
{
    TVatUeMove m;
    m.CompanyId = Company;
    m.EntryId = 17;
    m.DocumentNumber = QStringLiteral(" KOR/1/2025 ");
    m.SourceYear = 2025;
    m.SourceMonth = 3;
    // Works on a copy, so each attempt starts from the same unsaved move and a success leaves no
    // id in m. The result is the error text, or an empty string when the move was stored.
    const auto moveTo = [&](int AYear, int AMonth) {
        TVatUeMove copy = m;
        copy.TargetYear = AYear;
        copy.TargetMonth = AMonth;
        return MessageOf<EVatUeRepositoryError>([&] { Repo.AddMove(copy); });
    };
    const QString back = QStringLiteral("Korektę przenosi się do wcześniejszego okresu - okresu pierwotnej transakcji.");
    EXPECT_EQ(moveTo(2025, 3), back);
    EXPECT_EQ(moveTo(2025, 4), back);
    // December 2024 lies before March 2025 although 12 is greater than 3, so the periods have to
    // be compared by year first. This is the one attempt that succeeds.
    EXPECT_EQ(moveTo(2024, 12), QString());
    // An entry can be moved once. The message names the stored target, 12.2024, and not the month
    // asked for here.
    EXPECT_EQ(moveTo(2024, 11), QStringLiteral("Dokument KOR/1/2025 przeniesiono już do informacji za 12.2024."));
    // Entry 17 is already moved, yet the message is about the period: the source month is checked
    // before the search for an earlier move.
    m.SourceMonth = 13;
    EXPECT_EQ(moveTo(2024, 1), QStringLiteral("Nieprawidłowy okres ujęcia wpisu ewidencji VAT."));

    // The flag picks the side to search by: true finds moves by the month they leave, false by the
    // month they go to.
    ASSERT_EQ(Repo.GetMoves(Company, 2025, 3, true).size(), 1u);
    ASSERT_EQ(Repo.GetMoves(Company, 2024, 12, false).size(), 1u);
    EXPECT_TRUE(Repo.GetMoves(Company, 2025, 3, false).empty());
    TVatUeMove stored;
    ASSERT_TRUE(Repo.FindMove(Company, 17, stored));
    EXPECT_EQ(stored.DocumentNumber, QStringLiteral("KOR/1/2025"));
    EXPECT_GT(stored.ChangedAt, 0);
    Repo.DeleteMove(Company, 17);
    // A repeated deletion passes without an error, so undoing a move twice is harmless.
    Repo.DeleteMove(Company, 17);
    EXPECT_FALSE(Repo.FindMove(Company, 17, stored));
}

TEST_F(VatUeRepositoryTest, CorrectedPeriodComesFromTheRegisterOrTheIssueDate)
{
    EXPECT_FALSE(Repo.IsCorrectionInvoice(5)); // no correction rows
    // Starting from -1 shows that a failed search clears the outputs instead of leaving the
    // caller's values.
    qint32 y = -1, m = -1;
    EXPECT_FALSE(Repo.CorrectedPeriod(Company, 5, y, m));
    EXPECT_EQ(y, 0);
    // Rows of invoices that are not there: only the correction rows are read.
    Db.Connection().ExecSQL(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // The row with kolejnosc 2 is inserted first and has the later date, so the expected 11.2024
    // proves that kolejnosc decides and not the insertion order. The rows link to no invoice,
    // which leaves the issue date as the source of the month.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_korygowana (id_faktura, kolejnosc, id_faktura_korygowana, numer, data_wystawienia) "
                                           "VALUES (5, 2, NULL, 'FV/9/2024', '2024-12-01 00:00:00.000'), "
                                           "(5, 1, NULL, 'FV/1/2024', '2024-11-20 00:00:00.000')"));
    Db.Connection().ExecSQL(QStringLiteral("PRAGMA foreign_keys = ON"));
    EXPECT_TRUE(Repo.IsCorrectionInvoice(5));
    EXPECT_FALSE(Repo.IsCorrectionInvoice(6));
    EXPECT_FALSE(Repo.IsCorrectionInvoice(0));
    ASSERT_TRUE(Repo.CorrectedPeriod(Company, 5, y, m));
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(m, 11);
    EXPECT_FALSE(Repo.CorrectedPeriod(Company, 6, y, m));
}

TEST_F(VatUeRepositoryTest, WritesNeedTheEditRight)
{
    // Replaces the administrator with a user who may only view. The item and the file are
    // otherwise valid, so a refusal can come from nothing but the missing right.
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("JPK_VAT:podglad")});
    TVatUeItem item;
    item.Section = TVatUeSection::vusCallOff;
    item.CountryCode = QStringLiteral("DE");
    item.VatNumber = QStringLiteral("123456789");
    const QString refusal = NoPermissionMessage(TUserPermission::upEdit);
    EXPECT_EQ(refusal, QStringLiteral("Brak uprawnienia „Edycja” do tej funkcji - nadaje je administrator w oknie użytkownika (zakładka "
                                      "„Uprawnienia”) albo w roli."));
    EXPECT_EQ(MessageOf<ESessionRights>([&] { Repo.SaveManualItem(Company, 2025, 3, item, QString()); }), refusal);
    TVatUeFile f = RepoFile(Company, 2025, 3);
    EXPECT_EQ(MessageOf<ESessionRights>([&] { Repo.AddFile(f); }), refusal);
    EXPECT_EQ(RepoCount(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM vat_ue_pozycja")), 0);
    EXPECT_EQ(RepoCount(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM vat_ue_plik")), 0);
}

using VatUeRepositorySqlServer = TSqlServerTest;

// Runs against a real server because identity values are read back there by other means than in
// SQLite. The schema is created before the transaction starts; the file itself is added inside it
// and rolled back at the end.
TEST_F(VatUeRepositorySqlServer, InsertsReadTheIdentityBack)
{
    TDbConnection* c = ConnectionPtr();
    TVatUeRepository repo(c);
    repo.CreateSchema();
    TDbQuery f(*c, QStringLiteral("SELECT MIN(id) FROM firma"));
    f.Open();
    if (f.Fields(0).IsNull())
        GTEST_SKIP() << "no company on the server";
    const int company = f.Fields(0).AsInteger();
    f.Close();
    StartRolledBack();
    TVatUeFile file = RepoFile(company, 2099, 12);
    repo.AddFile(file);
    TVatUeFile read;
    // These checks don't stop the test on failure, so the rollback below is reached and the added
    // file does not stay on the server.
    EXPECT_TRUE(repo.FindFile(file.Id, read));
    EXPECT_EQ(read.FileName, file.FileName);
    c->Rollback();
}
