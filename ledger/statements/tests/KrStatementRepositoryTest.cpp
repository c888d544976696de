/*
 * Runs the statement repository against a real test database, from the schema through to the
 * printed figures. The fixture signs in an administrator, creates the schemas and prepares one
 * small company with the year 2025. Tests then follow a statement's life: Ensure creates the
 * draft, the Save methods change it, Calculate reads it together with the books, and Prepare,
 * Approve and MarkFiled carry it forward. Saves raise the stored version, so a copy read earlier
 * is stale and must be reloaded before calls that take the statement itself. Raw SQL is used where
 * the repository would hide a constraint or a stored value.
 */
#include "db/testing/FixedSessionUser.h"
#include "ledger/core/testing/KrBooksTestBase.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/statements/uKrStatementDefinitions.h"
#include "platform/rtl/Format.h"
#include "ledger/statements/uKrStatementRepository.h"
#include "ledger/statements/uKrStatementPrint.h"
#include "ledger/statements/uKrStatementXml.h"
#include "platform/testing/MessageOf.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <barrier>
#include <thread>

namespace {

const QString KrStUser = QStringLiteral("anna");
// The message of the one check that a fresh, empty draft fails. Prepare quotes it in its refusal
// and Calculate lists it among the issues, so both tests share this text.
const QString KrStNoNote =
    QStringLiteral("Brak informacji dodatkowej - struktura e-Sprawozdania wymaga co najmniej jednej pozycji (zakładka „Informacja dodatkowa”).");

Currency KrStAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// A stand-in of the CIT module: fixed amounts for the years it knows.
class TKrStFixedTax : public IKrStatementTaxSource {
public:
    // The year ids asked for, in call order, so a test can prove that one calculation consults the
    // source exactly once and for the right year.
    QList<qint32> Asked;
    bool GetTaxData(qint32, qint32 AYearId, TKrStatementTaxData& AData) override
    {
        Asked.append(AYearId);
        AData.GrossResult = KrStAmount("300.00");
        AData.Tax = KrStAmount("57.00");
        return true;
    }
};

} // namespace

// Members are built in the order they are declared and destroyed in reverse. That order matters:
// the repositories keep pointers to the connection and to one another, so each must come after
// what it points to.
class KrStatementRepositoryTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn;
    // Registration runs as a member initialiser and therefore happens before the database and the
    // repositories below are built. TearDown undoes it.
    bool FRegistered = RegisterKrStatementModule();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    TKrJournalRepository Journals{&Repo};
    // The turnover source is what brings posted amounts into a calculation. A repository built
    // with nullptr in its place still calculates, but its accounts carry no amounts.
    TKrStatementRepository Statements{&Repo, Journals.TurnoverSource()};
    qint32 Firm = 0;
    TKrYear Year;

    void SetUp() override
    {
        // The tables have to exist before the company and the year are added, since AddFirm
        // already writes the default journals.
        Journals.CreateSchema();
        Statements.CreateSchema();
        // Pins the books' clock to a moment after the end of 2025, so the results do not depend on
        // the day the tests are run.
        Repo.SetClock([] { return EncodeDateTime(2026, 2, 10, 9, 30, 0, 0); });
        Firm = AddFirm(QStringLiteral("Alfa"));
        Year = AddYear(Firm, 2025, kutSmall);
    }
    void TearDown() override
    {
        // Registration outlives a single fixture object, so both modules are taken out here to
        // give the next test a clean start.
        UnregisterKrStatementModule();
        UnregisterKrJournalModule();
    }

    // Saves a company with its default journals, among them the PK journal that Post relies on.
    // The town in the second address line is the one a new draft is expected to carry as its
    // MIEJSCOWOSC text.
    qint32 AddFirm(const QString& AName, const QString& ANip = QStringLiteral("5260250274"))
    {
        TCompany company;
        InitCompany(company, TCompanyKind::ckBusiness);
        company.ShortName = AName;
        company.Name = AName + QStringLiteral(" sp. z o.o.");
        company.Nip = ANip;
        company.AddressLine1 = QStringLiteral("ul. Polna 7");
        company.AddressLine2 = QStringLiteral("00-950 Warszawa");
        Companies.Save(company);
        Journals.EnsureDefaultJournals(company.Id, QStringLiteral("test"));
        return company.Id;
    }
    // Creates a calendar year and returns it with the id assigned on saving. Years of one company
    // should be added in order: the test with 2024 and 2025 expects the later one to point to the
    // earlier one.
    TKrYear AddYear(qint32 AFirm, int AYear, TKrUnitType AUnit)
    {
        TKrYear y;
        InitKrYear(y, AFirm, EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31));
        y.UnitType = AUnit;
        Repo.CreateYear(y, QStringLiteral("test"));
        return y;
    }
    // AMarker is the code that ties an account to a statement position. Accounts created without
    // it are enough for tests that look only at cash counterparts.
    TKrAccount AddAccount(qint32 AYearId, const QString& ANumber, TKrAccountKind AKind, const QString& AMarker = {})
    {
        TKrAccount a;
        InitKrAccount(a, 0, AYearId);
        a.Number = ANumber;
        a.Name = QStringLiteral("Konto ") + ANumber;
        a.Kind = AKind;
        a.MarkerS12_1 = AMarker;
        Repo.SaveAccount(a, QStringLiteral("test"));
        return a;
    }
    // Posts a document with a single debit and credit pair and returns its id. With AApprove false
    // the document stays in the buffer, which the cash item test needs.
    qint32 Post(const TKrYear& AYear, TDateTime ADate, const QString& ADebit, const QString& ACredit, const char* AAmount, bool AApprove)
    {
        TKrDocument d;
        InitKrDocument(d, AYear.CompanyId, AYear.Id);
        d.PostingDate = ADate;
        d.JournalCode = QStringLiteral("PK");
        d.DocumentKind = QStringLiteral("PK");
        KrAddEntryPair(d, ADebit, ACredit, KrStAmount(AAmount));
        Journals.Save(d, QStringLiteral("test"));
        if (AApprove)
            Journals.Approve(d.Id, QStringLiteral("test"));
        return d.Id;
    }
    // Returns the first column of the first row, so the query has to yield at least one row, as
    // COUNT and MAX do.
    qint64 Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInt64();
    }
    QString Text(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsString();
    }
    // An empty result means that the statement succeeded, and its change then stays in the
    // database. Otherwise the engine's own message is returned, in which tests look for the name
    // of the violated constraint.
    QString EngineText(const QString& ASql)
    {
        try {
            Db.Connection().ExecSQL(ASql);
        } catch (const EDatabaseError& e) {
            return e.EngineText();
        }
        return {};
    }
    // The returned note carries the id assigned on saving. Adding it also raises the version of
    // the statement, so a copy the caller read before is stale afterwards.
    TKrStatementNote AddNote(qint32 AStatementId, const QString& ADescription)
    {
        TKrStatementNote n;
        n.StatementId = AStatementId;
        n.Description = ADescription;
        Statements.SaveNote(n, KrStUser);
        return n;
    }
    // Only builds the record; nothing is stored. The statement id is left out because SaveAmount
    // and SetPreviousAmounts take it as a separate argument.
    TKrStatementAmount Amount(TKrStatementPart APart, const QString& AElement, const char* ACorrection, const QString& ANote = {})
    {
        TKrStatementAmount a;
        a.Part = APart;
        a.Element = AElement;
        a.Correction = KrStAmount(ACorrection);
        a.CorrectionNote = ANote;
        return a;
    }
    // A leaf element of the part in the structure (the first one).
    static QString LeafOf(TKrStatementStructure AStructure, TKrStatementPart APart, const QString& APrefix = {})
    {
        // An empty prefix matches any element. When no leaf fits, the result is an empty string,
        // so tests that depend on a leaf assert that it is not empty.
        for (const TKrStatementPosition& p : StatementPositions(AStructure, APart))
            if (p.Leaf && !p.Container && p.Element.startsWith(APrefix))
                return p.Element;
        return {};
    }
};

TEST_F(KrStatementRepositoryTest, SchemaRunsOnceWidensThePartsAndGuardsTheYear)
{
    // SetUp has already created the schema, so this second call must find both steps recorded and
    // add no further rows.
    Statements.CreateSchema();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilSprawozdania' AND wersja = 1"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilSprawozdania' AND wersja = 2"), 1);
    EXPECT_EQ(Text("SELECT opis FROM wersja_bazy WHERE modul = 'VerbilSprawozdania' AND wersja = 2"),
              QStringLiteral("Księgi rachunkowe: sprawozdania finansowe - rachunek przepływów, zmiany w kapitale, rozliczenie podatku "
                             "(zakres części 1..20)"));
    EXPECT_TRUE(Statements.SchemaExists());
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrStatementRepository none(nullptr, nullptr); }),
              QStringLiteral("Repozytorium sprawozdań wymaga repozytorium ksiąg."));

    const TKrStatement s = Statements.Ensure(Year.Id, KrStUser);
    // QString::arg replaces each occurrence of a marker, so the part number fills both the part
    // and the element name. Part 8 gives (id, 8, 'X8'), and inserting it again breaks the unique
    // key, while 21 breaks the range check.
    const QString insert = QStringLiteral("INSERT INTO kr_sprawozdanie_kwota (id_kr_sprawozdanie, czesc, pozycja) VALUES (%1, %2, 'X%2')");
    EXPECT_EQ(EngineText(insert.arg(s.Id).arg(8)), QString());
    EXPECT_TRUE(EngineText(insert.arg(s.Id).arg(21)).contains("ck_kr_sprawozdanie_kwota_czesc"));
    EXPECT_TRUE(EngineText(insert.arg(s.Id).arg(8)).contains("UNIQUE", Qt::CaseInsensitive));

    // A year that has a statement cannot be deleted, and the reason given is the text that
    // KrStatementYearUsage returns. The year without a statement gets an empty reason.
    TKrYear doomed = AddYear(Firm, 2026, kutSmall);
    Statements.Ensure(doomed.Id, KrStUser);
    EXPECT_TRUE(MessageOf<EKrError>([&] { Repo.DeleteYear(doomed.Id); }).contains("ma sprawozdanie finansowe"));
    EXPECT_EQ(KrStatementYearUsage(Db.Connection(), Year.Id), QStringLiteral("ma sprawozdanie finansowe"));
    TKrYear free = AddYear(Firm, 2027, kutSmall);
    EXPECT_EQ(KrStatementYearUsage(Db.Connection(), free.Id), QString());
}

TEST_F(KrStatementRepositoryTest, WideningStepKeepsStoredAmountsOfTheFirstForm)
{
    TDbConnection& c = Db.Connection();
    const TKrStatement s = Statements.Ensure(Year.Id, KrStUser);
    // The current tables are replaced by their first form to get a genuine starting point for the
    // widening step. The child tables go first and the statement table last, because the children
    // refer to it.
    c.ExecSQL(QStringLiteral("DROP TABLE kr_sprawozdanie_kwota"));
    c.ExecSQL(QStringLiteral("DROP TABLE kr_sprawozdanie_tekst"));
    c.ExecSQL(QStringLiteral("DROP TABLE kr_sprawozdanie_informacja"));
    c.ExecSQL(QStringLiteral("DROP TABLE kr_sprawozdanie"));
    CreateKrStatementTablesV1(c);
    // The tables were swapped by raw SQL behind the repository's back, so the table cache is told
    // to forget this connection before work goes on.
    TDbTableCache::Forget(c);
    c.ExecSQL(QStringLiteral("INSERT INTO kr_sprawozdanie (id_firma, id_kr_rok, struktura, wersja) VALUES (%1, %2, 2, 1)").arg(Firm).arg(Year.Id));
    const qint32 id = static_cast<qint32>(Count("SELECT MAX(id) FROM kr_sprawozdanie"));
    for (const char* element : {"Aktywa_A", "Aktywa_B", "Pasywa_A"})
        c.ExecSQL(QStringLiteral("INSERT INTO kr_sprawozdanie_kwota (id_kr_sprawozdanie, czesc, pozycja, korekta, opis_korekty) "
                                 "VALUES (%1, 1, '%2', 12.34, 'ręcznie')")
                      .arg(id)
                      .arg(QLatin1String(element)));
    // Proves that the narrow range is really in force. If part 5 were accepted already, the checks
    // after the migration would say nothing about the step.
    EXPECT_TRUE(EngineText(QStringLiteral("INSERT INTO kr_sprawozdanie_kwota (id_kr_sprawozdanie, czesc, pozycja) VALUES (%1, 5, 'X')").arg(id))
                    .contains("ck_kr_sprawozdanie_kwota_czesc"));

    TDbMigrator m;
    // The step runs under a module name of its own, because the schema version table already lists
    // it as done for the real module.
    m.AddRebuildProc(QStringLiteral("SprawozdaniaTest"), 1, QStringLiteral("zakres części"), WidenKrStatementPartsV2);
    QString error;
    ASSERT_TRUE(m.Migrate(c, error)) << error.toStdString();
    // All three rows must come through with their amount and description intact, not merely with
    // the right count.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_sprawozdanie_kwota WHERE czesc = 1 AND korekta = 12.34 AND opis_korekty = 'ręcznie'"), 3);
    EXPECT_EQ(EngineText(QStringLiteral("INSERT INTO kr_sprawozdanie_kwota (id_kr_sprawozdanie, czesc, pozycja) VALUES (%1, 8, 'X')").arg(id)),
              QString());
    EXPECT_TRUE(EngineText(QStringLiteral("INSERT INTO kr_sprawozdanie_kwota (id_kr_sprawozdanie, czesc, pozycja) VALUES (%1, 21, 'Y')").arg(id))
                    .contains("ck_kr_sprawozdanie_kwota_czesc"));
    // A rebuilt table could lose its constraints without any error, so the unique key is tried
    // again with a row that was copied over.
    EXPECT_TRUE(EngineText(QStringLiteral("INSERT INTO kr_sprawozdanie_kwota (id_kr_sprawozdanie, czesc, pozycja) VALUES (%1, 1, 'Aktywa_A')").arg(id))
                    .contains("UNIQUE", Qt::CaseInsensitive));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
    EXPECT_EQ(Text("PRAGMA integrity_check"), QStringLiteral("ok"));
    // Reads the table definition stored by SQLite to confirm the widened range and the named
    // foreign key. The match is on text, so a different spelling of the check in the migration
    // would fail here.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'kr_sprawozdanie_kwota' AND sql LIKE '%czesc BETWEEN 1 AND 20)%' "
                    "AND sql LIKE '%fk_kr_sprawozdanie_kwota_spr%'"),
              1);
    Q_UNUSED(s);
}

TEST_F(KrStatementRepositoryTest, EnsureCreatesOneDraftFromTheYear)
{
    const TKrStatement first = Statements.Ensure(Year.Id, KrStUser);
    // Ensure finds the existing statement instead of adding another. The second call comes from a
    // different user, and the creator checked below must still be the first one.
    const TKrStatement again = Statements.Ensure(Year.Id, QStringLiteral("ewa"));
    EXPECT_EQ(first.Id, again.Id);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_sprawozdanie"), 1);
    EXPECT_EQ(first.Version, 1);
    EXPECT_EQ(first.State, kstDraft);
    EXPECT_EQ(first.Structure, kssSmall);
    EXPECT_EQ(first.CompanyId, Firm);
    // A new draft is not blank: it comes with a default for BADANIE and with the town taken from
    // the company's address.
    EXPECT_EQ(TKrStatementTextArrayHelper::TextOf(Statements.GetTexts(first.Id), QStringLiteral("BADANIE")), QStringLiteral("2"));
    EXPECT_EQ(TKrStatementTextArrayHelper::TextOf(Statements.GetTexts(first.Id), QStringLiteral("MIEJSCOWOSC")), QStringLiteral("Warszawa"));
    EXPECT_EQ(Text("SELECT utworzyl FROM kr_sprawozdanie"), KrStUser);
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.Ensure(9999, KrStUser); }),
              QStringLiteral("Nie znaleziono roku obrotowego (id 9999)."));
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.GetStatement(9999); }),
              QStringLiteral("Nie znaleziono sprawozdania finansowego (id 9999)."));
}

TEST_F(KrStatementRepositoryTest, PreparationApprovalFilingAndReopening)
{
    TKrStatement s = Statements.Ensure(Year.Id, KrStUser);
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Sprawozdanie>Zażółć gęślą jaźń</Sprawozdanie>\r\n");
    // The refusals are provoked one after another, each call mending the fault before it: blank
    // XML, then no date, then a date within the year, and last the errors found in the statement's
    // content.
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.Prepare(s, QStringLiteral("  "), EncodeDate(2026, 1, 2), KrStUser); }),
              QStringLiteral("Brak pliku XML sprawozdania."));
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.Prepare(s, xml, 0, KrStUser); }),
              QStringLiteral("Podaj datę sporządzenia sprawozdania."));
    // At 18:00 on the last day of the year the value is numerically later than the year's end
    // date, yet it is refused. Only the day counts, and it has to be after the end of the year.
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.Prepare(s, xml, EncodeDateTime(2025, 12, 31, 18, 0, 0, 0), KrStUser); }),
              QStringLiteral("Data sporządzenia musi być późniejsza niż koniec roku obrotowego."));
    // The count of 1 shows that an empty draft has no fault other than the missing note. AddNote
    // removes this obstacle below.
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.Prepare(s, xml, EncodeDate(2026, 1, 2), KrStUser); }),
              QStringLiteral("Sprawozdanie ma błędy kontroli (1) - pierwszy: ") + KrStNoNote);
    EXPECT_EQ(Statements.GetStatement(s.Id).State, kstDraft);

    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.Approve(s, EncodeDate(2026, 3, 1), KrStUser); }),
              QStringLiteral("Zatwierdzić można tylko sprawozdanie sporządzone."));
    const TKrStatementNote note = AddNote(s.Id, QStringLiteral("Zasady rachunkowości"));
    // Adding the note raised the stored version, so s is now out of date. The attempt uses a copy,
    // and s is reloaded afterwards before it is used again.
    TKrStatement stale = s;
    EXPECT_EQ(MessageOf<EKrConflictError>([&] { Statements.Prepare(stale, xml, EncodeDate(2026, 1, 2), KrStUser); }),
              QStringLiteral("Sprawozdanie zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."));
    s = Statements.GetStatement(s.Id);
    // Both sides corrected alike: the balance still balances.
    Statements.SaveAmount(s.Id, Amount(kspBalance, LeafOf(kssSmall, kspBalance, QStringLiteral("Aktywa")), "10.00", QStringLiteral("korekta")), KrStUser);
    Statements.SaveAmount(s.Id, Amount(kspBalance, LeafOf(kssSmall, kspBalance, QStringLiteral("Pasywa")), "10.00", QStringLiteral("korekta")), KrStUser);
    Statements.SaveTexts(s.Id, {{QStringLiteral("OPIS"), QStringLiteral("tekst")}}, KrStUser);
    s = Statements.GetStatement(s.Id);
    // The three saves raised the version as well. It is read again here so that the check below
    // can isolate the single step made by Prepare.
    const qint32 before = s.Version;
    // The time of day is passed in on purpose: PreparedAt must come back as the bare date.
    Statements.Prepare(s, xml, EncodeDateTime(2026, 1, 2, 15, 45, 0, 0), KrStUser);
    EXPECT_EQ(s.State, kstPrepared);
    EXPECT_EQ(Count("SELECT stan FROM kr_sprawozdanie"), 2);
    EXPECT_EQ(s.Version, before + 1);
    EXPECT_EQ(s.PreparedAt, EncodeDate(2026, 1, 2));
    EXPECT_EQ(s.Xml, xml);
    // The hash is taken over the UTF-8 bytes of the stored XML. The sample has Polish letters and
    // CRLF line ends, so a change of encoding or line ends would give another digest. SHA-256 has
    // 32 bytes, hence 64 hex digits.
    EXPECT_EQ(s.XmlHash, QString::fromLatin1(QCryptographicHash::hash(xml.toUtf8(), QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(s.XmlHash.size(), 64);

    // A prepared statement accepts no edits.
    const QString draftOnly =
        QStringLiteral("Sprawozdanie jest w stanie „Sporządzone” - zmiany tylko w sprawozdaniu roboczym (przywróć stan roboczy).");
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.DeleteNote(note.Id); }), draftOnly);
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.Delete(s.Id); }), draftOnly);
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.SaveTexts(s.Id, {{QStringLiteral("RPP"), QStringLiteral("1")}}, KrStUser); }), draftOnly);

    // Going back to a draft drops what Prepare produced, namely the date, the XML and its hash,
    // but keeps the user's work: both amounts, the note and the texts.
    Statements.Reopen(s, KrStUser);
    EXPECT_EQ(s.State, kstDraft);
    EXPECT_EQ(s.PreparedAt, 0);
    EXPECT_TRUE(s.Xml.isEmpty());
    EXPECT_TRUE(s.XmlHash.isEmpty());
    // The columns must really be NULL. An empty string would look the same through the Xml and
    // XmlHash fields checked above.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_sprawozdanie WHERE plik_xml IS NULL AND skrot IS NULL"), 1);
    EXPECT_EQ(Statements.GetAmounts(s.Id).size(), 2);
    EXPECT_EQ(Statements.GetNotes(s.Id).size(), 1);
    EXPECT_EQ(TKrStatementTextArrayHelper::TextOf(Statements.GetTexts(s.Id), QStringLiteral("OPIS")), QStringLiteral("tekst"));

    // No reload is needed before this call, because Reopen has brought s itself up to date.
    Statements.Prepare(s, xml, EncodeDate(2026, 3, 10), KrStUser);
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.Approve(s, EncodeDate(2026, 3, 9), KrStUser); }),
              QStringLiteral("Data zatwierdzenia nie może być wcześniejsza niż data sporządzenia."));
    // The day before was refused, while the day of preparation itself is accepted. The time of
    // 12:00 is dropped, as it was for Prepare.
    Statements.Approve(s, EncodeDateTime(2026, 3, 10, 12, 0, 0, 0), KrStUser);
    EXPECT_EQ(s.State, kstApproved);
    EXPECT_EQ(s.ApprovedAt, EncodeDate(2026, 3, 10));
    EXPECT_TRUE(MessageOf<EKrStatementError>([&] { Statements.Reopen(s, KrStUser); }).startsWith("Do stanu roboczego można przywrócić tylko"));
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.MarkFiled(s, EncodeDate(2026, 3, 9), {}, KrStUser); }),
              QStringLiteral("Data złożenia nie może być wcześniejsza niż data zatwierdzenia."));
    // With its two spaces the text has 1 + 499 + 1 = 501 characters, and it is refused although
    // 499 would remain after trimming. The limit therefore applies to the text as passed in.
    const QString longNotes = QStringLiteral(" ") + QString(499, QLatin1Char('u')) + QStringLiteral(" ");
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.MarkFiled(s, EncodeDate(2026, 4, 1), longNotes, KrStUser); }),
              QStringLiteral("Uwagi mogą mieć najwyżej 500 znaków."));
    Statements.MarkFiled(s, EncodeDate(2026, 4, 1), QStringLiteral("  złożone w KRS  "), KrStUser);
    EXPECT_EQ(s.State, kstFiled);
    EXPECT_EQ(s.Notes, QStringLiteral("złożone w KRS"));
    EXPECT_EQ(s.FiledAt, EncodeDate(2026, 4, 1));
    // Filing works from the approved state only, so a statement that is already filed cannot be
    // filed a second time.
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.MarkFiled(s, EncodeDate(2026, 4, 2), {}, KrStUser); }),
              QStringLiteral("Złożone może być tylko sprawozdanie zatwierdzone."));
}

TEST_F(KrStatementRepositoryTest, RefreshSettingsAndDeleteOfADraft)
{
    TKrStatement s = Statements.Ensure(Year.Id, KrStUser);
    AddNote(s.Id, QStringLiteral("Nota"));
    Statements.SaveAmount(s.Id, Amount(kspBalance, LeafOf(kssSmall, kspBalance), "5.00", QStringLiteral("x")), KrStUser);
    // This copy dates from before the note and the amount were saved. It must cause a conflict
    // below, while the reloaded s goes through.
    TKrStatement stale = s;
    s = Statements.GetStatement(s.Id);
    Year.UnitType = kutOther;
    Year.InThousands = true;
    // The statement keeps the structure it was created with until RefreshSettings is called, so
    // changing the year alone is not enough.
    Repo.SaveYear(Year, QStringLiteral("test"));
    EXPECT_THROW(Statements.RefreshSettings(stale, KrStUser), EKrConflictError);
    Statements.RefreshSettings(s, KrStUser);
    EXPECT_EQ(s.Structure, kssOther);
    EXPECT_TRUE(s.InThousands);
    // The correction was entered for the small structure and is kept when the statement moves to
    // the other one.
    EXPECT_EQ(Statements.GetAmounts(s.Id).size(), 1);
    Statements.Delete(s.Id);
    // Deleting a draft must leave no orphans: its amounts, texts and notes have to go with it,
    // including the default texts that Ensure added.
    for (const char* table : {"kr_sprawozdanie", "kr_sprawozdanie_kwota", "kr_sprawozdanie_tekst", "kr_sprawozdanie_informacja"})
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0) << table;
}

TEST_F(KrStatementRepositoryTest, AmountsOfPositions)
{
    const TKrStatement s = Statements.Ensure(Year.Id, KrStUser);
    const QString leaf = LeafOf(kssSmall, kspBalance);
    ASSERT_FALSE(leaf.isEmpty());
    // Spaces alone do not explain a correction, so the note is trimmed before it is checked.
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.SaveAmount(s.Id, Amount(kspBalance, leaf, "1.00", QStringLiteral("  ")), KrStUser); }),
              QStringLiteral("Podaj opis korekty pozycji sprawozdania."));
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.SaveAmount(s.Id, Amount(kspBalance, QStringLiteral("Nic_X"), "1.00", QStringLiteral("x")), KrStUser); }),
              Format(QStringLiteral("Pozycji Nic_X nie ma w części „%s” sprawozdania (%s)."), KrStatementPartCaption(kspBalance),
                     KrStatementStructureCaption(kssSmall)));
    EXPECT_EQ(MessageOf<EKrStatementError>([&] {
                  Statements.SaveAmount(s.Id, Amount(kspBalance, leaf, "1.00", QString(501, QLatin1Char('o'))), KrStUser);
              }),
              QStringLiteral("Opis korekty może mieć najwyżej 500 znaków."));
    // Amounts keep grosze only; the note is trimmed.
    Statements.SaveAmount(s.Id, Amount(kspBalance, leaf, "12.3456", QStringLiteral("  z inwentaryzacji  ")), KrStUser);
    TKrStatementAmounts stored = Statements.GetAmounts(s.Id);
    ASSERT_EQ(stored.size(), 1);
    // 12.3456 is rounded to the nearest grosz, 12.35, and not cut to 12.34.
    EXPECT_EQ(stored[0].Correction, KrStAmount("12.35"));
    EXPECT_EQ(stored[0].CorrectionNote, QStringLiteral("z inwentaryzacji"));
    EXPECT_FALSE(stored[0].HasPrevious);
    // The draft starts at version 1 and there has been one successful save, which gives 2. The
    // three refused saves before it must not have raised the version.
    EXPECT_EQ(Statements.GetStatement(s.Id).Version, 2);
    // An empty amount removes the entry.
    Statements.SaveAmount(s.Id, Amount(kspBalance, leaf, "0", QStringLiteral(" ")), KrStUser);
    EXPECT_TRUE(Statements.GetAmounts(s.Id).isEmpty());

    // Extra parts are stored too (part codes above 4).
    const QString cashLeaf = LeafOf(kssSmall, kspCashFlowIndirect);
    ASSERT_FALSE(cashLeaf.isEmpty());
    Statements.SaveAmount(s.Id, Amount(kspCashFlowIndirect, cashLeaf, "7.00", QStringLiteral("ręcznie")), KrStUser);
    // Picks the last leaf of the balance, so that the second previous amount belongs to another
    // position than the first leaf used above.
    const QString second = [&] {
        QString last;
        for (const TKrStatementPosition& p : StatementPositions(kssSmall, kspBalance))
            if (p.Leaf && !p.Container)
                last = p.Element;
        return last;
    }();
    TKrStatementAmount prev1 = Amount(kspBalance, leaf, "0");
    // Half a grosz is rounded up: 100.005 is stored as 100.01.
    prev1.Previous = KrStAmount("100.005");
    TKrStatementAmount prev2 = Amount(kspBalance, second, "0");
    prev2.Previous = KrStAmount("50.00");
    // An element that the part does not have. SaveAmount refuses such an element, but this bulk
    // call passes over it and stores the rest.
    TKrStatementAmount unknown = Amount(kspBalance, QStringLiteral("Nic_X"), "0");
    unknown.Previous = KrStAmount("1.00");
    // This position already has a correction of 7.00. The previous amount has to join that row
    // without overwriting the correction.
    TKrStatementAmount onCash = Amount(kspCashFlowIndirect, cashLeaf, "0");
    onCash.Previous = KrStAmount("3.00");
    Statements.SetPreviousAmounts(s.Id, {prev1, unknown, prev2, onCash}, KrStUser);
    stored = Statements.GetAmounts(s.Id);
    // Four amounts were passed and the unknown one was skipped, which leaves two balance positions
    // and the cash flow one.
    ASSERT_EQ(stored.size(), 3);
    const int i1 = TKrStatementAmountArrayHelper::IndexOf(stored, kspBalance, leaf);
    const int ic = TKrStatementAmountArrayHelper::IndexOf(stored, kspCashFlowIndirect, cashLeaf);
    ASSERT_GE(i1, 0);
    ASSERT_GE(ic, 0);
    EXPECT_EQ(stored[i1].Previous, KrStAmount("100.01"));
    EXPECT_TRUE(stored[i1].HasPrevious);
    EXPECT_EQ(stored[ic].Correction, KrStAmount("7.00"));
    EXPECT_EQ(stored[ic].Previous, KrStAmount("3.00"));
    // Rows that held nothing but a previous amount disappear. The cash flow row remains because of
    // its correction, with HasPrevious switched off.
    Statements.ClearPreviousAmounts(s.Id, KrStUser);
    stored = Statements.GetAmounts(s.Id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Correction, KrStAmount("7.00"));
    EXPECT_EQ(stored[0].CorrectionNote, QStringLiteral("ręcznie"));
    EXPECT_FALSE(stored[0].HasPrevious);
}

TEST_F(KrStatementRepositoryTest, TextsAndNotes)
{
    const TKrStatement s = Statements.Ensure(Year.Id, KrStUser);
    // Keys are trimmed and put in upper case, so " rpp " is stored as RPP, and values are trimmed
    // too. A blank value deletes the entry, as for BADANIE, while keys not in the list, such as
    // MIEJSCOWOSC, stay as they were.
    Statements.SaveTexts(s.Id, {{QStringLiteral(" rpp "), QStringLiteral(" 1 ")}, {QStringLiteral("BADANIE"), QStringLiteral(" ")}}, KrStUser);
    const TKrStatementTexts texts = Statements.GetTexts(s.Id);
    EXPECT_EQ(TKrStatementTextArrayHelper::TextOf(texts, QStringLiteral("RPP")), QStringLiteral("1"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_sprawozdanie_tekst WHERE klucz = 'BADANIE'"), 0);
    EXPECT_EQ(TKrStatementTextArrayHelper::TextOf(texts, QStringLiteral("MIEJSCOWOSC")), QStringLiteral("Warszawa"));
    // Exactly 3500 characters are still accepted; the call below fails with one more.
    Statements.SaveTexts(s.Id, {{QStringLiteral("OPIS"), QString(3500, QLatin1Char('t'))}}, KrStUser);
    const qint64 rows = Count("SELECT COUNT(*) FROM kr_sprawozdanie_tekst");
    // The first text in this list is valid and the second is too long. The row count compared
    // further down shows that nothing of the list was saved, not even the valid entry.
    EXPECT_EQ(MessageOf<EKrStatementError>([&] {
                  Statements.SaveTexts(s.Id, {{QStringLiteral("A"), QStringLiteral("a")}, {QStringLiteral("rpp"), QString(3501, QLatin1Char('t'))}},
                                       KrStUser);
              }),
              QStringLiteral("Tekst „RPP” może mieć najwyżej 3500 znaków (struktura e-Sprawozdania)."));
    // Both ends of the allowed key length: a key with nothing left after trimming, and one of 41
    // characters.
    for (const QString& key : {QStringLiteral("  "), QString(41, QLatin1Char('K'))})
        EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.SaveTexts(s.Id, {{key, QStringLiteral("a")}}, KrStUser); }),
                  QStringLiteral("Klucz tekstu sprawozdania ma 1-40 znaków."));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_sprawozdanie_tekst"), rows);

    for (const char* d : {"Pierwsza", "Druga", "Trzecia"})
        AddNote(s.Id, QString::fromUtf8(d));
    // Lp is left unset, so SaveNote assigns the next number, 4 after the three notes above, and
    // writes it and the new id back into the record.
    TKrStatementNote fourth;
    fourth.StatementId = s.Id;
    fourth.Description = QStringLiteral("  Czwarta  ");
    fourth.FileName = QStringLiteral("zalacznik.pdf");
    fourth.Content = QStringLiteral("  JVBERi0xLjQK  ");
    Statements.SaveNote(fourth, KrStUser);
    EXPECT_EQ(fourth.Lp, 4);
    EXPECT_NE(fourth.Id, 0);
    TKrStatementNotes notes = Statements.GetNotes(s.Id);
    ASSERT_EQ(notes.size(), 4);
    EXPECT_EQ(notes[3].Description, QStringLiteral("Czwarta"));
    // The description is trimmed but the attachment content is kept exactly as given, outer spaces
    // included.
    EXPECT_EQ(notes[3].Content, QStringLiteral("  JVBERi0xLjQK  "));
    // Notes are listed by Lp, so raising the first one to 9 moves it behind 2, 3 and 4.
    notes[0].Lp = 9;
    notes[0].Description = QStringLiteral("Pierwsza, poprawiona");
    Statements.SaveNote(notes[0], KrStUser);
    EXPECT_EQ(Statements.GetNotes(s.Id).last().Description, QStringLiteral("Pierwsza, poprawiona"));
    // The id belongs to a note of the first statement while StatementId names another. The save
    // must be refused and must not move the note across.
    TKrStatementNote foreign = notes[1];
    foreign.StatementId = Statements.Ensure(AddYear(Firm, 2026, kutSmall).Id, KrStUser).Id;
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.SaveNote(foreign, KrStUser); }),
              QStringLiteral("Nie znaleziono pozycji informacji dodatkowej w tym sprawozdaniu."));
    TKrStatementNote blank;
    blank.StatementId = s.Id;
    blank.Description = QStringLiteral("   ");
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.SaveNote(blank, KrStUser); }), QStringLiteral("Podaj opis pozycji informacji dodatkowej."));
    Statements.DeleteNote(notes[1].Id);
    EXPECT_EQ(Statements.GetNotes(s.Id).size(), 3);
    // The local list still holds the deleted note, so its id can be used to show that a second
    // deletion is reported as an error.
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { Statements.DeleteNote(notes[1].Id); }),
              Format(QStringLiteral("Nie znaleziono pozycji informacji dodatkowej (id %d)."), notes[1].Id));
}

TEST_F(KrStatementRepositoryTest, CalculationOfPreviousYearsAndExtraParts)
{
    // A first year in the program.
    TKrStatement s = Statements.Ensure(Year.Id, KrStUser);
    TKrStatementResult r = Statements.Calculate(s);
    EXPECT_FALSE(r.HasPrevious);
    EXPECT_EQ(r.PreviousSource,
              QStringLiteral("Brak danych roku poprzedniego (pierwszy rok w programie) - kwoty 0 albo import e-Sprawozdania poprzedniego roku."));
    // The missing note is reported once, as an issue of the calculation. Calculate still returns a
    // result, whereas Prepare refuses over the same fault.
    EXPECT_EQ(TKrStatementIssueArrayHelper::Texts(r.Issues).count(KrStNoNote), 1);
    EXPECT_TRUE(r.CashFlow.isEmpty());
    EXPECT_TRUE(r.Equity.isEmpty());
    EXPECT_TRUE(r.Tax.isEmpty());
    // One entered previous amount is enough to count as previous-year data, even though the
    // company has no earlier year in the books.
    TKrStatementAmount entered = Amount(kspBalance, LeafOf(kssSmall, kspBalance), "0");
    entered.Previous = KrStAmount("40.00");
    Statements.SetPreviousAmounts(s.Id, {entered}, KrStUser);
    r = Statements.Calculate(Statements.GetStatement(s.Id));
    EXPECT_TRUE(r.HasPrevious);
    EXPECT_EQ(r.PreviousSource, QStringLiteral("Kwoty roku poprzedniego wpisane albo z importu e-Sprawozdania poprzedniego roku."));
    EXPECT_EQ(TKrStatementLineArrayHelper::PreviousOf(r.Balance, entered.Element), KrStAmount("40.00"));

    // The tax reconciliation without the CIT module, then with it.
    Statements.SaveTexts(s.Id, {{QStringLiteral("ROZLICZENIE_PODATKU"), QStringLiteral("1")}}, KrStUser);
    // The lines of the tax part appear as soon as the text switches it on. Without a source they
    // come with an issue that says why the tax data is missing.
    r = Statements.Calculate(Statements.GetStatement(s.Id));
    EXPECT_FALSE(r.Tax.isEmpty());
    EXPECT_FALSE(r.HasTaxData);
    EXPECT_EQ(r.TaxData.Info, QStringLiteral("program nie przekazał modułu CIT"));
    EXPECT_TRUE(TKrStatementIssueArrayHelper::Texts(r.Issues).join('\n').contains("program nie przekazał modułu CIT"));
    EXPECT_EQ(r.Lines(kspIncomeTax).size(), r.Tax.size());
    // The test keeps its own shared pointer to the source, so it can still read Asked after
    // handing it over.
    auto tax = std::make_shared<TKrStFixedTax>();
    Statements.SetTaxSource(tax);
    r = Statements.Calculate(Statements.GetStatement(s.Id));
    EXPECT_TRUE(r.HasTaxData);
    EXPECT_EQ(r.TaxData.Tax, KrStAmount("57.00"));
    EXPECT_EQ(tax->Asked, QList<qint32>{Year.Id});
    // The source is detached again so that the calculations below run without tax data.
    Statements.SetTaxSource(nullptr);

    // An audited other unit that switched the equity statement off.
    const qint32 beta = AddFirm(QStringLiteral("Beta"), QStringLiteral("1234563218"));
    // The earlier year is created first, so that 2025 links to it. The assertion below guards
    // this, because the expected source of the previous amounts depends on the link.
    const TKrYear y2024 = AddYear(beta, 2024, kutOther);
    const TKrYear y2025 = AddYear(beta, 2025, kutOther);
    ASSERT_EQ(y2025.PreviousYearId, y2024.Id);
    TKrStatement other = Statements.Ensure(y2025.Id, KrStUser);
    EXPECT_EQ(other.Structure, kssOther);
    Statements.SaveTexts(other.Id, {{QStringLiteral("BADANIE"), QStringLiteral("1")}, {QStringLiteral("ZZWK"), QStringLiteral("2")}}, KrStUser);
    r = Statements.Calculate(Statements.GetStatement(other.Id));
    // Nothing was posted or typed in for 2024. The existence of the year in the books is enough
    // for the previous amounts to be taken from there.
    EXPECT_TRUE(r.HasPrevious);
    EXPECT_EQ(r.PreviousSource, QStringLiteral("Kwoty roku poprzedniego z ksiąg roku ") + y2024.DisplayName() + QStringLiteral("."));
    EXPECT_EQ(TKrStatementIssueArrayHelper::Texts(r.Issues)
                  .count(QStringLiteral("Sprawozdanie jednostki podlegającej badaniu obejmuje także rachunek przepływów pieniężnych i zestawienie "
                                        "zmian w kapitale (funduszu) własnym (art. 45 ust. 3 ustawy o rachunkowości).")),
              1);
    // The cash flow statement was not switched on here, yet it is produced by the indirect method,
    // while the equity statement stays off as requested. The issue above is therefore raised for
    // the missing equity part.
    EXPECT_EQ(r.Options.CashFlow, kcmIndirect);
    EXPECT_FALSE(r.CashFlow.isEmpty());
    EXPECT_TRUE(r.Equity.isEmpty());
    EXPECT_TRUE(r.Lines(kspCashFlowDirect).isEmpty());
}

TEST_F(KrStatementRepositoryTest, CashItemsCountTheBufferAndLeaveOutOpeningAndClosing)
{
    AddAccount(Year.Id, QStringLiteral("100"), kakAsset, QStringLiteral("BABIII1c1_SPKR"));
    AddAccount(Year.Id, QStringLiteral("700"), kakRevenue);
    AddAccount(Year.Id, QStringLiteral("401"), kakCost);
    // Cash account 100 is one side of each posting, and the cash items are expected under the
    // opposite account: 700 for money in and 401 for money out.
    Post(Year, EncodeDate(2025, 2, 1), QStringLiteral("100"), QStringLiteral("700"), "1000.00", true);
    Post(Year, EncodeDate(2025, 3, 1), QStringLiteral("100"), QStringLiteral("700"), "250.00", false); // in the buffer
    Post(Year, EncodeDate(2025, 4, 1), QStringLiteral("401"), QStringLiteral("100"), "300.00", true);
    const qint32 opening = Post(Year, EncodeDate(2025, 5, 1), QStringLiteral("100"), QStringLiteral("700"), "7000.00", false);
    const qint32 closing = Post(Year, EncodeDate(2025, 6, 1), QStringLiteral("100"), QStringLiteral("700"), "9000.00", false);
    TKrPeriod p0, p99;
    ASSERT_TRUE(Repo.FindPeriodByNumber(Year.Id, 0, p0));
    ASSERT_TRUE(Repo.FindPeriodByNumber(Year.Id, 99, p99));
    // Both documents were posted on ordinary dates and are moved by SQL into periods 0 and 99, the
    // opening and the closing one. Their dates still fall within the year, so only the period can
    // exclude them.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_dokument SET id_kr_okres = %1 WHERE id = %2").arg(p0.Id).arg(opening));
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_dokument SET id_kr_okres = %1 WHERE id = %2").arg(p99.Id).arg(closing));

    const TKrStatementCashItems items = Statements.CashItems(Year, kssSmall);
    const int revenue = TKrStatementCashItemArrayHelper::IndexOf(items, QStringLiteral("700"));
    const int costs = TKrStatementCashItemArrayHelper::IndexOf(items, QStringLiteral("401"));
    ASSERT_GE(revenue, 0);
    ASSERT_GE(costs, 0);
    // 1000 approved plus 250 in the buffer gives 1250. Had the 7000 and 9000 of the two moved
    // documents been counted, the result would be 17250.
    EXPECT_EQ(items[revenue].Inflow, KrStAmount("1250.00"));
    EXPECT_EQ(items[revenue].Outflow, Currency());
    EXPECT_EQ(items[costs].Outflow, KrStAmount("300.00"));

    // The direct method of a calculation reads them; without turnovers the accounts carry nothing.
    TKrStatement s = Statements.Ensure(Year.Id, KrStUser);
    Statements.SaveTexts(s.Id, {{QStringLiteral("RPP"), QStringLiteral("2")}}, KrStUser);
    s = Statements.GetStatement(s.Id);
    TKrStatementResult r = Statements.Calculate(s);
    EXPECT_EQ(r.Options.CashFlow, kcmDirect);
    EXPECT_FALSE(r.Lines(kspCashFlowDirect).isEmpty());
    EXPECT_TRUE(r.Lines(kspCashFlowIndirect).isEmpty());
    EXPECT_TRUE(std::any_of(r.Accounts.begin(), r.Accounts.end(), [](const TKrStatementAccount& a) { return a.HasAmounts(); }));
    // Same books, same statement, but no turnover source: the calculation still runs, and no
    // account in the result has amounts.
    TKrStatementRepository bare(&Repo, nullptr);
    r = bare.Calculate(s);
    EXPECT_FALSE(std::any_of(r.Accounts.begin(), r.Accounts.end(), [](const TKrStatementAccount& a) { return a.HasAmounts(); }));
}

TEST_F(KrStatementRepositoryTest, WritesAskTheirRightFirst)
{
    TKrStatement s = Statements.Ensure(Year.Id, KrStUser);
    const TKrStatementNote note = AddNote(s.Id, QStringLiteral("Nota"));
    s = Statements.GetStatement(s.Id);
    // A year without a statement, so that the "ensure" case would really create one if the right
    // were not checked.
    const qint32 other = AddYear(Firm, 2026, kutSmall).Id;
    // Pairs a write with the single right it must ask for. Name labels a failure.
    struct Case {
        const char* Name;
        TUserPermission Right;
        std::function<void()> Write;
    };
    // The lambdas hold the fixture and locals by reference. Calls that update their argument work
    // on a copy, so one case cannot alter the record used by the next.
    const Case cases[] = {
        {"ensure", upAdd, [&] { Statements.Ensure(other, KrStUser); }},
        {"delete", upDelete, [&] { Statements.Delete(s.Id); }},
        {"texts", upEdit, [&] { Statements.SaveTexts(s.Id, {{QStringLiteral("RPP"), QStringLiteral("1")}}, KrStUser); }},
        {"amount", upEdit, [&] { Statements.SaveAmount(s.Id, Amount(kspBalance, LeafOf(kssSmall, kspBalance), "0"), KrStUser); }},
        {"previous", upEdit, [&] { Statements.ClearPreviousAmounts(s.Id, KrStUser); }},
        {"note", upEdit, [&] { TKrStatementNote n = note; Statements.SaveNote(n, KrStUser); }},
        {"delete note", upEdit, [&] { Statements.DeleteNote(note.Id); }},
        {"refresh", upEdit, [&] { TKrStatement c = s; Statements.RefreshSettings(c, KrStUser); }},
        {"prepare", upEdit, [&] { TKrStatement c = s; Statements.Prepare(c, QStringLiteral("<x/>"), EncodeDate(2026, 1, 5), KrStUser); }},
        {"reopen", upEdit, [&] { TKrStatement c = s; Statements.Reopen(c, KrStUser); }},
    };
    const QStringList all = {"KR_STATEMENTS:dodawanie", "KR_STATEMENTS:edycja", "KR_STATEMENTS:kasowanie"};
    for (const Case& c : cases) {
        // Everything is granted except the one right under test. A write that asked for a
        // different right would get through and be caught.
        QStringList granted = all;
        granted.removeAll(QStringLiteral("KR_STATEMENTS:") + (c.Right == upAdd ? "dodawanie" : c.Right == upEdit ? "edycja" : "kasowanie"));
        TFixedSessionUser::InstallGranted(QStringLiteral("jan"), granted);
        // The expected text comes from the permission check itself. Comparing it in full tells a
        // refusal for lack of rights from one caused by the data or the state of the statement.
        const QString expected = MessageOf<EKrError>([&] { RequireKrPermission(KrFunctionStatements, c.Right); });
        // Guards the comparison below: two empty texts would be equal without any refusal having
        // taken place.
        EXPECT_FALSE(expected.isEmpty()) << c.Name;
        EXPECT_EQ(MessageOf<EKrError>(c.Write), expected) << c.Name;
    }
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    // With full rights back, the data shows that the refused writes left no trace: same version,
    // still one statement and no RPP text.
    EXPECT_EQ(Statements.GetStatement(s.Id).Version, s.Version);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_sprawozdanie"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_sprawozdanie_tekst WHERE klucz = 'RPP'"), 0);
    // Reading and calculating need no right.
    TFixedSessionUser::InstallGranted(QStringLiteral("jan"), {});
    EXPECT_NO_THROW(Statements.Calculate(s));
    EXPECT_EQ(Statements.GetNotes(s.Id).size(), 1);
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
}

TEST_F(KrStatementRepositoryTest, TwoWorkstationsEnsuringAtOnceShareOneStatement)
{
    // The clash depends on timing, so it is tried four times, each round with a year that has no
    // statement yet.
    for (int round = 0; round < 4; ++round) {
        const TKrYear year = AddYear(Firm, 2026 + round, kutSmall);
        qint32 ids[2] = {0, 0};
        QString errors[2];
        // Holds both threads until each has its connection and repositories ready, so that the two
        // Ensure calls start as close together as possible.
        std::barrier start(2);
        auto run = [&](int AIndex) {
            // Each thread works like a separate workstation, with a connection and repositories of
            // its own. Nothing is shared but the database and the two result arrays.
            auto connection = Db.OpenConnection();
            TCompanyRepository companies(connection.get());
            TKrRepository books(connection.get(), &companies);
            TKrStatementRepository store(&books, nullptr);
            start.arrive_and_wait();
            // An exception leaving a thread function would end the whole process, so the message
            // is kept and checked after the join. Each thread writes only to its own slot, which
            // needs no lock.
            try {
                ids[AIndex] = store.Ensure(year.Id, KrStUser).Id;
            } catch (const Exception& e) {
                errors[AIndex] = e.Message();
            }
        };
        std::thread a(run, 0), b(run, 1);
        a.join();
        b.join();
        EXPECT_EQ(errors[0], QString());
        EXPECT_EQ(errors[1], QString());
        EXPECT_NE(ids[0], 0);
        // Both callers must get the same id, which means that the one who loses the race reads the
        // winner's row and reports no error.
        EXPECT_EQ(ids[0], ids[1]);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_sprawozdanie WHERE id_kr_rok = %1").arg(year.Id)), 1);
    }
}

// A supplier paid 81 807,55 zł ahead is owed that by the supplier: a receivable, not lower trade liabilities,
// and the cash it took away shows below zero with a warning.
TEST_F(KrStatementRepositoryTest, SupplierDebitBalanceIsAReceivable)
{
    AddAccount(Year.Id, QStringLiteral("100"), kakAsset, QStringLiteral("BABIII1c1_SPKR"));
    AddAccount(Year.Id, QStringLiteral("202"), kakAssetLiability, QStringLiteral("BPBIII3d_D12"));
    // Two suppliers with the same marker, one with a debit balance and one with a credit balance.
    // Setting them off against each other would hide the receivable.
    AddAccount(Year.Id, QStringLiteral("202-1"), kakAssetLiability, QStringLiteral("BPBIII3d_D12"));
    AddAccount(Year.Id, QStringLiteral("202-2"), kakAssetLiability, QStringLiteral("BPBIII3d_D12"));
    AddAccount(Year.Id, QStringLiteral("801"), kakLiability, QStringLiteral("BPAI"));
    AddAccount(Year.Id, QStringLiteral("401"), kakCost, QStringLiteral("RPBI"));
    // Cash ends at 50000.00 - 81807.55 = -31807.55, supplier 202-1 owes 81807.55, supplier 202-2
    // is owed 10000.00, and the cost makes a loss of 10000.00.
    Post(Year, EncodeDate(2025, 1, 2), QStringLiteral("100"), QStringLiteral("801"), "50000.00", true);
    Post(Year, EncodeDate(2025, 3, 1), QStringLiteral("202-1"), QStringLiteral("100"), "81807.55", true);
    Post(Year, EncodeDate(2025, 4, 1), QStringLiteral("401"), QStringLiteral("202-2"), "10000.00", true);

    const TKrStatement s = Statements.Ensure(Year.Id, KrStUser);
    const TKrStatementResult r = Statements.Calculate(s);
    const auto value = [&](const char* AElement) { return TKrStatementLineArrayHelper::ValueOf(r.Balance, QLatin1String(AElement)); };
    EXPECT_EQ(value("Aktywa_B_II_A_1"), KrStAmount("81807.55"));
    EXPECT_EQ(value("Aktywa_B_II"), KrStAmount("81807.55"));
    EXPECT_EQ(value("Pasywa_B_III_B_1"), KrStAmount("10000.00"));
    EXPECT_EQ(value("Aktywa_B_III_A_1"), KrStAmount("-31807.55"));
    // Assets: 81807.55 - 31807.55 = 50000.00. Liabilities: 50000.00 of capital less the loss of
    // 10000.00, plus 10000.00 owed to the second supplier, which is 50000.00 as well.
    EXPECT_EQ(value("Aktywa"), KrStAmount("50000.00"));
    EXPECT_EQ(value("Pasywa"), KrStAmount("50000.00"));
    const QStringList texts = TKrStatementIssueArrayHelper::Texts(r.Issues);
    EXPECT_EQ(texts.filter(QStringLiteral("Bilans się nie bilansuje")).size(), 0) << texts.join('\n').toStdString();
    // The amount in the warning may be grouped with a plain or a no-break space. Both spellings
    // are counted, and together they must give exactly one warning.
    EXPECT_EQ(texts.filter(QStringLiteral("ma wartość ujemną -31 807,55")).size() +
                  texts.filter(QString::fromUtf8("ma wartość ujemną -31\u00a0807,55")).size(),
              1)
        << texts.join('\n').toStdString();
    // The printout shows the same receivable.
    TKrStatementXmlInput in;
    // The print input is put together by hand from the calculated result, so the printout is
    // checked against the same lines as above.
    in.Statement = s;
    in.Year = r.Year;
    Companies.FindById(s.CompanyId, in.Company);
    in.Balance = r.Balance;
    in.Income = r.Income;
    in.Options = r.Options;
    QString printed;
    const TPrintDocument document = TKrStatementPrint::Document(in); // kept: the loop reads its rows
    // Looks for the row marked B.II in the second section. If there is none, printed stays empty
    // and the comparison below fails.
    for (const TPrintRow& row : document.Sections[1].Rows)
        if (row.Cells.value(0) == u"B.II")
            printed = row.Cells.value(2);
    // Grouping spaces of either kind are removed first, so the check depends on the digits and the
    // decimal comma alone.
    EXPECT_EQ(QString(printed).remove(u' ').remove(QChar(0xa0)), QStringLiteral("81807,55"));
}
