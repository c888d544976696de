/*
 * Exercises the checks, the collecting and the writing of a yearly books file in XML. Accounts and
 * documents are saved through the repositories and approved, and a generator reads them back as
 * plain data. That data becomes XML by one of two routes: built in memory from the full
 * collection, or streamed to a device from a head without documents or lines while the journal
 * repository supplies them. Both routes also fill the file record with counts, totals, hash and
 * name, so the tests compare the records as well as the bytes. The checks run on hand-made data
 * without a database, and the last test compares validation in pieces with validation of the whole
 * text.
 */
#include "KrJpkTestSupport.h"
#include "ledger/core/testing/KrBooksTestBase.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrMarkers.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "ledger/statements/uKrJpkXml.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tuple>

namespace {

Currency GenAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }
// Amounts in messages use the program's format with thousands separators.
QString GenText(const char* AText) { return FormatCurr(QStringLiteral(",0.00"), GenAmount(AText)); }

// The contractor register as the books hand it over: codes with leading zeros, a tax number for 42 only.
class TGenFakeParties : public IKrJpkParties {
public:
    // Ids in the order they were asked for, unknown ones included, so a test can see that a
    // contractor on two documents is looked up once.
    QList<qint32> Asked;
    bool Find(qint32, qint32 AContractorId, TKrJpkParty& AParty) override
    {
        Asked << AContractorId;
        // An unknown contractor: the answer is false and AParty is left as the caller passed it.
        if (AContractorId == 404)
            return false;
        // Reset first, so a record reused by the caller keeps no tax number from an earlier
        // contractor.
        AParty = TKrJpkParty();
        // Padded to five digits, so 42 becomes "00042" and can be told apart from the bare id used
        // when no register answers.
        AParty.Code = QStringLiteral("%1").arg(AContractorId, 5, 10, QLatin1Char('0'));
        AParty.Name = QStringLiteral("Kontrahent %1").arg(AContractorId);
        if (AContractorId == 42)
            AParty.TaxId = QStringLiteral("5260250274");
        return true;
    }
};

// Holds the tax office and a Polish address without a country code, which the checks accept. Ids
// and dates of the year stay unset; tests that write a file add them.
TKrJpkFile GenSubject()
{
    TKrJpkFile f;
    const std::pair<const char*, const char*> subject[] = {
        {"Naglowek.KodUrzedu", "1471"}, {"Podmiot.Wojewodztwo", "mazowieckie"}, {"Podmiot.Powiat", "Warszawa"}, {"Podmiot.Gmina", "Warszawa"},
        {"Podmiot.NrDomu", "12"},       {"Podmiot.Miejscowosc", "Warszawa"},     {"Podmiot.KodPocztowy", "00-950"}};
    for (const auto& [key, value] : subject)
        KrJpkSetValue(f.Data, QString::fromLatin1(key), QString::fromUtf8(value));
    return f;
}

// A clean data set for the checks: one balanced document, one marked account each side.
TKrJpkData GenClean()
{
    TKrJpkData d;
    d.Company.Name = QStringLiteral("Alfa sp. z o.o.");
    d.Company.Nip = QStringLiteral("5260250274");
    d.Year.UnitType = kutSmall;
    TKrTurnover cash;
    cash.AccountNumber = QStringLiteral("100");
    cash.AccountName = QStringLiteral("Kasa");
    cash.CumulativeDebit = GenAmount("10.00");
    cash.MarkerS12_1 = QStringLiteral("BAD");
    // Copied after the cash row is filled, so the debit must be cleared below and both the marker
    // and the credit set anew.
    TKrTurnover sales = cash;
    sales.AccountNumber = QStringLiteral("700");
    sales.AccountName = QString::fromUtf8("Sprzedaż");
    sales.CumulativeDebit = Currency();
    sales.CumulativeCredit = GenAmount("10.00");
    sales.MarkerS12_1 = QStringLiteral("RPAI_RKAI_POZ");
    d.Turnovers = {cash, sales};
    TKrDocumentRow doc;
    doc.Id = 1;
    doc.DocumentKind = QStringLiteral("KP");
    d.Documents = {doc};
    TKrJournalLine wn;
    wn.DocumentId = 1;
    wn.Amount = GenAmount("10.00");
    TKrJournalLine ma = wn;
    ma.Side = ksCredit;
    d.Lines = {wn, ma};
    // The totals are stored beside the lists and the checks go by them: a case below sets the
    // count to 0 while the document stays in the list and still gets the "no approved documents"
    // error.
    d.DocumentCount = 1;
    d.LineDebit = d.LineCredit = GenAmount("10.00");
    return d;
}

} // namespace

TEST(KrJpkCheckTest, FindingsOfTheDataAndTheSubjectInTheirOrder)
{
    // The starting point must give neither errors nor warnings, or each case below would show
    // findings it did not cause.
    EXPECT_TRUE(TKrJpkGenerator::Check(GenClean(), GenSubject()).isEmpty());

    // Each case spoils the clean data in one respect and names the full lists of errors and
    // warnings expected, so an extra finding or a changed order fails as well as a missing one.
    const struct {
        const char* Case;
        std::function<void(TKrJpkData&, TKrJpkFile&)> Change;
        QStringList Errors;
        QStringList Warnings;
    } cases[] = {
        {"only the buffer",
         [](TKrJpkData& D, TKrJpkFile&) {
             // Journal totals and turnovers go to zero together. With 10.00 left on one side the
             // comparison of journal and turnovers would add an error of its own.
             D.DocumentCount = 0;
             D.LineDebit = D.LineCredit = Currency();
             D.Turnovers.clear();
             D.BufferCount = 2;
         },
         {QString::fromUtf8("Brak zatwierdzonych dokumentów roku - dziennik pliku JPK_KR_PD musi mieć co najmniej jeden zapis."),
          QString::fromUtf8("Dokumenty w buforze: 2 - zatwierdź je albo usuń przed utworzeniem pliku JPK_KR_PD.")},
         {}},
        {"markers",
         [](TKrJpkData& D, TKrJpkFile&) {
             // The first account loses its required marker and gets an unknown second one, giving
             // two errors. The PD1 on the other account is a known value and gives none.
             D.Turnovers[0].MarkerS12_1.clear();
             D.Turnovers[0].MarkerS12_2 = QStringLiteral("XYZ");
             D.Turnovers[1].MarkerS12_3 = QStringLiteral("PD1");
         },
         {QStringLiteral("Konto 100 Kasa: brak znacznika S_12_1 (plan kont)."),
          QString::fromUtf8("Konto 100 Kasa: Znacznika S_12_2 „XYZ” nie ma w słowniku „%1” (schemat JPK_KR_PD).")
              .arg(MarkerDictionaryCaption(kmdOther))},
         {}},
        {"sides and the ZOiS",
         [](TKrJpkData& D, TKrJpkFile&) { D.LineCredit = GenAmount("1234.5"); },
         {QString::fromUtf8("Zapisy dziennika: Wn %1, Ma %2 - sumy stron niezgodne.").arg(GenText("10"), GenText("1234.5")),
          QStringLiteral("Obroty dziennika (Wn %1, Ma %2) niezgodne z obrotami ZOiS (Wn %1, Ma %1).").arg(GenText("10"), GenText("1234.5"))},
         {}},
        {"no contractor provider",
         [](TKrJpkData& D, TKrJpkFile&) {
             // PartiesAdapter stays false, so one general warning stands for both contractors
             // instead of one for each missing tax number.
             D.Parties = {TKrJpkParty{42, QStringLiteral("42"), {}, {}, {}}, TKrJpkParty{43, QStringLiteral("43"), {}, {}, {}}};
         },
         {},
         {QString::fromUtf8("Program nie przekazał kartoteki kontrahentów - kody kontrahentów to ich identyfikatory, bez numerów "
                            "identyfikacji podatkowej.")}},
        {"contractor without a tax number",
         [](TKrJpkData& D, TKrJpkFile&) {
             // With a provider present the warning is given per contractor: 42 has no number and
             // is named, 43 has one and is not.
             D.PartiesAdapter = true;
             D.Parties = {TKrJpkParty{42, QStringLiteral("00042"), {}, {}, QStringLiteral("Beta")},
                          TKrJpkParty{43, QStringLiteral("00043"), QStringLiteral("PL"), QStringLiteral("5260250274"), QStringLiteral("Gamma")}};
         },
         {},
         {QString::fromUtf8("Kontrahent 00042 Beta: brak numeru identyfikacji podatkowej (T_3).")}},
        {"company",
         [](TKrJpkData& D, TKrJpkFile&) {
             // Ten digits are not enough. With the weights 6, 5, 7, 2, 3, 4, 5, 6, 7 the first
             // nine digits sum to 230, which leaves 10 modulo 11, and no check digit can equal
             // that. The clean number sums to 169, leaves 4 and ends in 4.
             D.Company.Nip = QStringLiteral("1234567890");
             D.Company.Name = QStringLiteral("  ");
         },
         {QStringLiteral("Niepoprawny NIP firmy (1234567890) - popraw dane firmy."),
          QString::fromUtf8("Brak pełnej nazwy firmy - uzupełnij dane firmy.")},
         {}},
        {"tax office code with a line end",
         [](TKrJpkData&, TKrJpkFile& F) { KrJpkSetValue(F.Data, QStringLiteral("Naglowek.KodUrzedu"), QStringLiteral("1234\n")); },
         {QString::fromUtf8("Wybierz urząd skarbowy (dane podmiotu).")},
         {}},
        {"lower-case pl is Polish",
         [](TKrJpkData&, TKrJpkFile& F) {
             // The lower-case code must not switch the address to the looser foreign rules: a
             // blank commune and a postal code without its dash are still errors.
             KrJpkSetValue(F.Data, QStringLiteral("Podmiot.KodKraju"), QStringLiteral("pl"));
             KrJpkSetValue(F.Data, QStringLiteral("Podmiot.Gmina"), QStringLiteral(" "));
             KrJpkSetValue(F.Data, QStringLiteral("Podmiot.KodPocztowy"), QStringLiteral("00950"));
         },
         {QString::fromUtf8("Adres podmiotu: brak pola „gmina” (dane podmiotu)."),
          QString::fromUtf8("Adres podmiotu: kod pocztowy w postaci 00-000 (dane podmiotu).")},
         {}},
        {"a foreign address needs the city only",
         [](TKrJpkData&, TKrJpkFile& F) {
             // Clearing drops all the address fields. The tax office code is put back so that its
             // own error does not join the one about the city.
             F.Data.clear();
             KrJpkSetValue(F.Data, QStringLiteral("Naglowek.KodUrzedu"), QStringLiteral("1471"));
             KrJpkSetValue(F.Data, QStringLiteral("Podmiot.KodKraju"), QStringLiteral("DE"));
         },
         {QString::fromUtf8("Adres podmiotu: brak miejscowości (dane podmiotu).")},
         {}},
        {"document without kind",
         [](TKrJpkData& D, TKrJpkFile&) { D.WithoutKindCount = 1; },
         {},
         {QString::fromUtf8("Dokumenty bez rodzaju dowodu: 1 - w pliku (D_5) skrót dziennika.")}},
    };
    for (const auto& c : cases) {
        // Fresh copies for each case, so one case's change cannot reach the next.
        TKrJpkData data = GenClean();
        TKrJpkFile file = GenSubject();
        c.Change(data, file);
        const TKrJpkIssues issues = TKrJpkGenerator::Check(data, file);
        // The flag picks the severity: true gives the texts of the errors, false those of the
        // warnings.
        EXPECT_EQ(KrJpkTextsOf(issues, true), c.Errors) << c.Case;
        EXPECT_EQ(KrJpkTextsOf(issues, false), c.Warnings) << c.Case;
    }
}

// Markers are matched after trimming and without regard to case, and a suffix such as _1 or _PB
// counts towards the number before it. Amounts typed by hand replace the ones derived from the
// books.
TEST(KrJpkCheckTest, TheRpdComesFromTheTaxMarkersUnlessEnteredByHand)
{
    TKrJpkData data = GenClean();
    const auto row = [](const char* AMarker, const char* ADebit, const char* ACredit) {
        TKrTurnover t;
        t.MarkerS12_3 = QString::fromLatin1(AMarker);
        t.CumulativeDebit = GenAmount(ADebit);
        t.CumulativeCredit = GenAmount(ACredit);
        return t;
    };
    // The first amount is credit less debit, 110 - 10 from PD1 plus 1 from pd1_1, so 101. The
    // second is 4 from PD2_PB. The fourth turns the sides round, 70 - 20 = 50. PD7, PD8_1 and the
    // bare PD have turnovers too but must leave their places at zero.
    data.Turnovers = {row("PD1", "10", "110"), row(" pd4_1 ", "70", "20"), row("PD7", "5", "0"), row("PD8_1", "0", "3"),
                      row("PD", "1", "0"),     row("PD2_PB", "0", "4"),   row("pd1_1", "0", "1")};
    const TKrJpkRpd books = TKrJpkGenerator::RpdFromBooks(data);
    const TKrJpkRpd expected{GenAmount("101"), GenAmount("4"), Currency(), GenAmount("50"), Currency(), Currency(), Currency(), Currency()};
    EXPECT_EQ(books, expected);

    // All eight amounts are entered and seven of them are zero. A typed zero counts as an entry,
    // so the 101 of the books must not show through.
    TKrJpkFile manual;
    for (int n = 1; n <= 8; ++n)
        KrJpkSetAmount(manual.Data, QStringLiteral("RPD.K_%1").arg(n), n == 7 ? GenAmount("12.5") : Currency());
    const TKrJpkRpd typed = TKrJpkGenerator::Rpd(data, manual);
    EXPECT_EQ(typed, (TKrJpkRpd{Currency(), Currency(), Currency(), Currency(), Currency(), Currency(), GenAmount("12.5"), Currency()}));
    // A file with nothing typed falls back to the amounts of the books.
    EXPECT_EQ(TKrJpkGenerator::Rpd(data, TKrJpkFile()), expected);
}

class KrJpkGeneratorTest : public ::testing::Test {
protected:
    // Members are built in the order written, so the migrations are registered before the database
    // object exists, and each repository gets pointers to objects built above it. Moving one of
    // these lines can hand a constructor something not yet built.
    TSignedInAdmin SignedIn;
    bool FRegistered = RegisterKrJournalMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Books{&Db.Connection(), &Companies};
    TKrJournalRepository Journals{&Books};
    TCompany Firm;
    TKrYear Year;

    // The order follows the ids: the company is saved before its journals and year are made with
    // Firm.Id, and the year before the accounts that carry Year.Id. Accounts 700 and 400 have tax
    // markers, so they alone feed the derived tax amounts.
    void SetUp() override
    {
        Journals.CreateSchema();
        InitCompany(Firm, TCompanyKind::ckBusiness);
        Firm.ShortName = QStringLiteral("Alfa");
        Firm.Name = QStringLiteral("Alfa sp. z o.o.");
        Firm.Nip = QStringLiteral("5260250274");
        Companies.Save(Firm);
        Journals.EnsureDefaultJournals(Firm.Id, QStringLiteral("test"));
        InitKrYear(Year, Firm.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        Books.CreateYear(Year, QStringLiteral("test"));
        Account("100", kakAsset, "BAD");
        Account("200", kakAsset, "BABII1a_D12");
        Account("700", kakRevenue, "RPAI_RKAI_POZ", "PD1");
        Account("400", kakCost, "RPBI", "pd4_1");
    }
    // Undoes the registration made by the FRegistered initialiser. Google Test calls this before
    // the fixture's members are destroyed, so the database still exists here.
    void TearDown() override { UnregisterKrJournalModule(); }

    void Account(const char* ANumber, TKrAccountKind AKind, const char* AS12_1, const char* AS12_3 = "")
    {
        TKrAccount a;
        InitKrAccount(a, 0, Year.Id);
        a.Number = QString::fromLatin1(ANumber);
        a.Name = QStringLiteral("Konto ") + a.Number;
        a.Kind = AKind;
        a.MarkerS12_1 = QString::fromLatin1(AS12_1);
        a.MarkerS12_3 = QString::fromLatin1(AS12_3);
        Books.SaveAccount(a, QStringLiteral("test"));
    }
    // Saves a document with one debit and one credit entry of the same amount and returns its id.
    // Without AApprove it stays in the buffer, and a test may approve it later to choose its place
    // in the journal.
    qint32 Post(const char* AJournal, TDateTime ADate, const char* ADebit, const char* ACredit, const char* AAmount, bool AApprove,
                qint32 AContractor = 0, const QString& ADescription = {})
    {
        TKrDocument d;
        InitKrDocument(d, Firm.Id, Year.Id);
        d.PostingDate = ADate;
        d.DocumentDate = ADate;
        d.JournalCode = QString::fromLatin1(AJournal);
        d.DocumentKind = QString::fromLatin1(AJournal);
        // The counter is raised here and read again for the default description, so the two agree:
        // the second document posted, if in KASA, is "KASA/2" and "Dokument 2".
        d.DocumentNumber = QStringLiteral("%1/%2").arg(d.JournalCode).arg(++FNumber);
        d.ContractorId = AContractor;
        d.Description = ADescription.isEmpty() ? QStringLiteral("Dokument %1").arg(FNumber) : ADescription;
        // The source sets this document apart as the opening balance; such documents are left out
        // of the file's journal and totals.
        if (d.JournalCode == QStringLiteral("BO"))
            d.Source = kskOpeningBalance;
        KrAddEntryPair(d, QString::fromLatin1(ADebit), QString::fromLatin1(ACredit), GenAmount(AAmount));
        Journals.Save(d, QStringLiteral("test"));
        // Approval goes by the id, so it has to come after the save.
        if (AApprove)
            Journals.Approve(d.Id, QStringLiteral("test"));
        return d.Id;
    }
    // The subject's file of the fixture's year, before it is written.
    TKrJpkFile YearFile() const
    {
        TKrJpkFile f = GenSubject();
        f.CompanyId = Firm.Id;
        f.YearId = Year.Id;
        f.DateFrom = Year.DateFrom;
        f.DateTo = Year.DateTo;
        return f;
    }
    // One counter for all journals of a test, so numbers do not restart when the journal changes.
    int FNumber = 0;
};

// Covers who may be collected, what counts as the year's journal, and how contractors come out
// with and without a register.
TEST_F(KrJpkGeneratorTest, CollectReadsTheApprovedYearAndItsContractors)
{
    // The two repositories are required, while the contractor register may be null, as in the
    // generator built next.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TKrJpkGenerator g(nullptr, &Journals, nullptr); }),
              QString::fromUtf8("Plik JPK_KR_PD wymaga repozytoriów ksiąg i dziennika."));
    TKrJpkGenerator plain(&Books, &Journals, nullptr);
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { plain.Collect(Firm, 9999); }), QStringLiteral("Nie znaleziono roku obrotowego (id 9999)."));
    TCompany other = Firm;
    // The id differs from the year's owner, so the year is found but refused. An unknown year id
    // gets a different message.
    other.Id = Firm.Id + 100;
    EXPECT_EQ(MessageOf<EKrJpkError>([&] { plain.Collect(other, Year.Id); }), QString::fromUtf8("Rok obrotowy należy do innej firmy."));

    // Approved, yet absent from the ids, counts and line totals expected below, because it is the
    // opening balance.
    Post("BO", EncodeDate(2025, 1, 1), "100", "200", "500.00", true);
    const qint32 first = Post("KASA", EncodeDate(2025, 3, 1), "100", "700", "1230.00", true, 42);
    const qint32 second = Post("KASA", EncodeDate(2025, 3, 1), "400", "100", "70.00", true, 43);
    const qint32 third = Post("PK", EncodeDate(2025, 3, 2), "200", "700", "10.00", true, 42);
    // Left in the buffer on purpose: it raises BufferCount to 1 and must keep its 99.00 and
    // contractor 44 out of everything else.
    Post("PK", EncodeDate(2025, 3, 3), "200", "700", "99.00", false, 44);

    const TKrJpkData d = plain.Collect(Firm, Year.Id);
    QList<qint32> ids;
    for (const TKrDocumentRow& r : d.Documents)
        ids << r.Id;
    EXPECT_EQ(ids, (QList<qint32>{first, second, third}));
    EXPECT_EQ(d.BufferCount, 1);
    // Three documents with two entries each.
    EXPECT_EQ(d.Lines.size(), 6);
    // The streamed file's head gives the checks the same figures without holding the journal.
    const TKrJpkData head = plain.CollectHead(Firm, Year.Id);
    EXPECT_TRUE(head.Documents.isEmpty());
    EXPECT_EQ(head.DocumentCount, 3);
    EXPECT_EQ(head.BufferCount, d.BufferCount);
    // 1230.00 + 70.00 + 10.00, without the opening 500.00 and the buffered 99.00.
    EXPECT_EQ(head.LineDebit, GenAmount("1310.00"));
    EXPECT_EQ(head.LineCredit, d.LineCredit);
    EXPECT_EQ(head.LineDebit, d.LineDebit);
    EXPECT_EQ(head.WithoutKindCount, d.WithoutKindCount);
    // The opening balance feeds only the opening columns.
    for (const TKrTurnover& t : d.Turnovers)
        if (t.AccountNumber == QStringLiteral("200")) {
            EXPECT_EQ(t.OpeningCredit, GenAmount("500.00"));
            // The 10.00 comes from the third document; with the buffered one included it would be
            // 109.00.
            EXPECT_EQ(t.CumulativeDebit, GenAmount("10.00"));
        }
    // Contractor 42 stands on two documents and is listed once; 44 is on the buffered document and
    // is not listed.
    ASSERT_EQ(d.Parties.size(), 2);
    // Without a register the code is the id as text, the country is empty and PartiesAdapter is
    // false, which is what leads the checks to their general warning.
    EXPECT_EQ(d.Parties[0].Code, QStringLiteral("42"));
    EXPECT_EQ(d.Parties[0].CountryCode, QString());
    EXPECT_FALSE(d.PartiesAdapter);

    TGenFakeParties fake;
    TKrJpkGenerator withParties(&Books, &Journals, &fake);
    const TKrJpkData p = withParties.Collect(Firm, Year.Id);
    EXPECT_EQ(fake.Asked, (QList<qint32>{42, 43}));
    ASSERT_EQ(p.Parties.size(), 2);
    EXPECT_EQ(p.Parties[0].Code, QStringLiteral("00042"));
    // The fake sets no country. The generator supplies PL for the contractor with a Polish tax
    // number and leaves it empty for the one without.
    EXPECT_EQ(p.Parties[0].CountryCode, QStringLiteral("PL"));
    EXPECT_EQ(p.Parties[1].CountryCode, QString());
    EXPECT_TRUE(p.PartiesAdapter);

    // Sales on PD1 credit minus debit, costs on pd4_1 debit minus credit.
    const TKrJpkRpd rpd = TKrJpkGenerator::RpdFromBooks(p);
    // 1230.00 + 10.00 credited to account 700; the 70.00 below is the debit of account 400.
    EXPECT_EQ(rpd[0], GenAmount("1240.00"));
    EXPECT_EQ(rpd[3], GenAmount("70.00"));
}

TEST_F(KrJpkGeneratorTest, TheFileOfTheBooksIsValidForTheProgramAndForXmllint)
{
    Post("BO", EncodeDate(2025, 1, 1), "100", "200", "500.00", true);
    // The ampersand and angle brackets would break the XML if the description were written
    // unescaped.
    Post("KASA", EncodeDate(2025, 3, 1), "100", "700", "1230.00", true, 42, QStringLiteral("Sprzedaż & <zwrot>"));
    Post("KASA", EncodeDate(2025, 3, 1), "400", "100", "70.00", true, 404);
    TGenFakeParties fake;
    TKrJpkGenerator generator(&Books, &Journals, &fake);
    const TKrJpkData data = generator.Collect(Firm, Year.Id);
    TKrJpkFile file = GenSubject();
    file.CompanyId = Firm.Id;
    file.YearId = Year.Id;
    file.DateFrom = Year.DateFrom;
    file.DateTo = Year.DateTo;
    EXPECT_EQ(KrJpkTextsOf(TKrJpkGenerator::Check(data, file), true), QStringList());
    // Building also fills the file record, and the totals and the file name used below exist only
    // after this call. The creation time is passed in, so the output does not depend on the clock.
    const QString xml = BuildKrJpkXml(data, file, EncodeDateTime(2026, 3, 15, 10, 0, 0, 0));
    EXPECT_EQ(CheckKrJpkXml(xml), QString());
    // Two documents, since the opening balance is not counted, with two entries each and 1230.00 +
    // 70.00 on the debit side.
    EXPECT_EQ(file.DocumentCount, 2);
    EXPECT_EQ(file.EntryCount, 4);
    EXPECT_EQ(file.DebitTotal, GenAmount("1300.00"));
    // The register does not know contractor 404, so no padded code may be listed for it, and the
    // document refers to it by its bare id.
    EXPECT_TRUE(xml.contains(QStringLiteral("<T_1>00404</T_1>")) == false);
    EXPECT_TRUE(xml.contains(QStringLiteral("<D_3>404</D_3>")));

    QTemporaryDir dir;
    const QString path = dir.filePath(file.FileName);
    SaveKrJpkXml(xml, path);
    QProcess lint;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The catalog lets xmllint resolve schema references to local copies. It is needed because
    // --nonet forbids fetching them.
    env.insert(QStringLiteral("XML_CATALOG_FILES"), QStringLiteral(ARDENO_SCHEMA_DIR "/catalog.xml"));
    lint.setProcessEnvironment(env);
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                                           QStringLiteral(ARDENO_SCHEMA_DIR "/jpk-kr-pd/Schemat_JPK_KR_PD(1)_v1-1.xsd"), path});
    // Also false when xmllint cannot be started, so a machine without the tool fails here and does
    // not pass unnoticed.
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST_F(KrJpkGeneratorTest, TheStreamedFileIsTheBuiltFileByteForByte)
{
    // Contractor 41 appears on the opening balance alone, so it must not reach the contractor list
    // counted below.
    Post("BO", EncodeDate(2025, 1, 1), "100", "200", "500.00", true, 41);
    // Approved out of date order: the journal position, not the date, orders the file.
    const qint32 late = Post("KASA", EncodeDate(2025, 5, 1), "100", "700", "1230.00", false, 42, QStringLiteral("Sprzedaż & <zwrot>"));
    Post("KASA", EncodeDate(2025, 3, 1), "400", "100", "70.00", true, 404);
    // Approved after the March document, so the May document follows it in the file.
    Journals.Approve(late, QStringLiteral("test"));
    TKrDocument many;
    InitKrDocument(many, Firm.Id, Year.Id);
    many.PostingDate = many.DocumentDate = EncodeDate(2025, 4, 2);
    many.JournalCode = QStringLiteral("PK");
    many.ContractorId = 42;
    // Each call adds two entries: 0 and 1 hold the pair of 10.01, 2 and 3 the pair of 0.35.
    KrAddEntryPair(many, QStringLiteral("200"), QStringLiteral("700"), GenAmount("10.01"));
    KrAddEntryPair(many, QStringLiteral("400"), QStringLiteral("200"), GenAmount("0.35"));
    for (const int i : {0, 1}) {
        // The code is given in lower case and must appear as EUR in the file. The figures fit the
        // entry: 2.33 at 4.2961 is 10.0099, rounded to 10.01.
        many.Entries[i].CurrencyCode = QStringLiteral("eur");
        many.Entries[i].CurrencyAmount = GenAmount("2.33");
        many.Entries[i].Rate = 4.2961;
    }
    // A tab inside the text, which both routes must write alike and the schema must accept.
    many.Entries[3].Description = QStringLiteral("Korekta\tstawki");
    Journals.Save(many, QStringLiteral("test"));
    Journals.Approve(many.Id, QStringLiteral("test"));
    Post("PK", EncodeDate(2025, 3, 3), "200", "700", "99.00", false, 44);

    TGenFakeParties fake;
    TKrJpkGenerator generator(&Books, &Journals, &fake);
    TKrJpkFile built = YearFile();
    // Copied before either route runs, so each writer fills its own record and a result of one
    // cannot hide a gap in the other.
    TKrJpkFile streamed = built;
    // Shared by both calls, since the files could not match byte for byte with different creation
    // times.
    const TDateTime at = EncodeDateTime(2026, 3, 15, 10, 0, 0, 0);
    const QString xml = BuildKrJpkXml(generator.Collect(Firm, Year.Id), built, at);
    const TKrJpkData head = generator.CollectHead(Firm, Year.Id);
    EXPECT_TRUE(head.Lines.isEmpty() && head.Documents.isEmpty());
    ASSERT_EQ(head.Parties.size(), 2) << "the opening balance's contractor is not in the file";

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // The head has no documents or lines, so they are read through Journals while the file is
    // being written.
    const qint64 bytes = WriteKrJpkXml(head, Journals, out, streamed, at);
    EXPECT_EQ(out.data(), xml.toUtf8());
    EXPECT_EQ(bytes, out.data().size());
    EXPECT_EQ(CheckKrJpkXml(xml), QString());
    EXPECT_TRUE(xml.contains(QStringLiteral("<Z_6>EUR</Z_6>")) && xml.contains(QStringLiteral("<Z_9>EUR</Z_9>")));
    // The streaming route leaves the text out of the record; hash, name and totals are still
    // filled in.
    EXPECT_EQ(streamed.Xml, QString());
    EXPECT_EQ(streamed.Sha256, built.Sha256);
    EXPECT_EQ(streamed.FileName, built.FileName);
    EXPECT_EQ(streamed.SchemaVersion, built.SchemaVersion);
    // Entries are 2 + 2 + 4, and each side is 1230.00 + 70.00 + 10.01 + 0.35 = 1310.36.
    EXPECT_EQ(std::tuple(streamed.DocumentCount, streamed.EntryCount, streamed.DebitTotal, streamed.CreditTotal),
              std::tuple(3, 8, GenAmount("1310.36"), GenAmount("1310.36")));
    EXPECT_EQ(std::tuple(built.DocumentCount, built.EntryCount, built.DebitTotal, built.CreditTotal),
              std::tuple(3, 8, GenAmount("1310.36"), GenAmount("1310.36")));

    // Never opened, so the write has to raise a stream error instead of returning as if the file
    // were written.
    QBuffer closed;
    EXPECT_FALSE(MessageOf<EStreamError>([&] { WriteKrJpkXml(head, Journals, closed, streamed, at); }).isEmpty());
}

namespace {

// A device that takes the first ALimit bytes and refuses the rest.
class TGenShortDevice : public QIODevice {
public:
    // Opens itself, so it is ready for writing as soon as it is built.
    explicit TGenShortDevice(qint64 ALimit) : FLimit(ALimit) { open(QIODevice::WriteOnly); }
    qint64 Taken = 0;

protected:
    // Required because QIODevice declares it pure virtual; nothing can be read from this device.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 ASize) override
    {
        // A block that would pass the limit is refused whole, not cut short, so Taken can stop
        // below FLimit but not go above it.
        if (Taken + ASize > FLimit) {
            // This text must reach the caller: the test expects it at the end of the writer's
            // message.
            setErrorString(QStringLiteral("dysk pełny"));
            return -1;
        }
        Taken += ASize;
        return ASize;
    }

private:
    qint64 FLimit;
};

} // namespace

// Documents are read and written on two threads in batches: a year of many batches comes out in the journal's
// order byte for byte, and a device refusing the middle of the journal stops both with the write's error.
TEST_F(KrJpkGeneratorTest, AStreamedYearOfManyBatchesKeepsItsOrderAndStopsOnARefusedWrite)
{
    Db.Connection().StartTransaction();
    // Months cycle by 12, so the dates fall back to January again and again, and sorting by date
    // would give another order than the journal. Days stay within 1 to 28 and so exist in February
    // too.
    for (int i = 0; i < 3000; ++i)
        Post(i % 3 ? "KASA" : "PK", EncodeDate(2025, 1 + i % 12, 1 + i % 28), "100", "700", i % 2 ? "12.34" : "0.05", true, 0,
             QStringLiteral("Pozycja %1").arg(i));
    Db.Connection().Commit();
    TKrJpkGenerator generator(&Books, &Journals, nullptr);
    TKrJpkFile built = YearFile();
    TKrJpkFile streamed = built;
    const TDateTime at = EncodeDateTime(2026, 3, 15, 10, 0, 0, 0);
    const QByteArray xml = BuildKrJpkXml(generator.Collect(Firm, Year.Id), built, at).toUtf8();
    const TKrJpkData head = generator.CollectHead(Firm, Year.Id);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(WriteKrJpkXml(head, Journals, out, streamed, at), xml.size());
    // Compared as a plain truth value, so a mismatch does not print two whole files.
    EXPECT_TRUE(out.data() == xml);
    EXPECT_EQ(streamed.Sha256, built.Sha256);
    EXPECT_EQ(streamed.DocumentCount, 3000);

    // The refusal comes at the first write, early in the file, halfway through, and within the
    // last ten bytes.
    for (const qint64 limit : {qint64(0), qint64(200 * 1024), xml.size() / 2, xml.size() - 10}) {
        TGenShortDevice device(limit);
        TKrJpkFile again = built;
        // The error is caught around the call itself, so a failed write has to surface on the
        // calling thread whichever thread met it.
        EXPECT_EQ(MessageOf<EStreamError>([&] { WriteKrJpkXml(head, Journals, device, again, at); }),
                  QStringLiteral("Nie można zapisać pliku JPK: dysk pełny"))
            << limit;
        EXPECT_LE(device.Taken, limit);
    }
}

namespace {

// Where the n-th (from 0; -1: the last) occurrence of ANeedle from AFrom begins; -1 when there is none.
qsizetype GenFindAt(const QByteArray& AText, const QByteArray& ANeedle, qsizetype AFrom, int AOccurrence)
{
    // A negative occurrence searches the whole text from its end and ignores AFrom.
    qsizetype at = AOccurrence < 0 ? AText.lastIndexOf(ANeedle) : AText.indexOf(ANeedle, AFrom);
    // Each step starts one byte after the previous hit, and the loop stops at the first miss so
    // that -1 is returned and not used as a position.
    for (int i = 0; i < AOccurrence && at >= 0; ++i)
        at = AText.indexOf(ANeedle, at + 1);
    return at;
}

// That occurrence replaced by a text of the same length, so the file's cuts stay where the writer made them.
void GenReplaceAt(QByteArray& AText, const char* ANeedle, const char* AWith, qsizetype AFrom = 0, int AOccurrence = 0)
{
    const QByteArray with(AWith);
    // One byte more or less would shift all later cuts. A failed ASSERT leaves this helper only,
    // not the test that called it, and needs a function returning void.
    ASSERT_EQ(qstrlen(ANeedle), with.size());
    const qsizetype at = GenFindAt(AText, ANeedle, AFrom, AOccurrence);
    ASSERT_GE(at, 0) << ANeedle;
    AText.replace(at, with.size(), with);
}

// The character after that occurrence made an "x": a value of the wrong type.
void GenSpoilAfter(QByteArray& AText, const char* ANeedle, qsizetype AFrom = 0, int AOccurrence = 0)
{
    const qsizetype at = GenFindAt(AText, ANeedle, AFrom, AOccurrence);
    ASSERT_GE(at, 0) << ANeedle;
    // Overwrites one byte, so the length holds here too: after "<D_6>" the date 2025-… becomes
    // x025-….
    AText[at + qstrlen(ANeedle)] = 'x';
}

} // namespace

// The file checked as pieces at once (each with the file's head and a closing) answers as the whole file's
// check: the same errors, lines and messages for a valid year and for errors in the head, in the first, a middle
// and the last Dziennik, right at a cut, in the tail, across pieces, in the content model and in the XML itself.
TEST_F(KrJpkGeneratorTest, AYearCheckedAsPiecesAnswersAsTheWholeFile)
{
    Db.Connection().StartTransaction();
    for (int i = 0; i < 1500; ++i)
        Post(i % 3 ? "KASA" : "PK", EncodeDate(2025, 1 + i % 12, 1 + i % 28), "100", "700", i % 2 ? "12.34" : "0.05", true, 0,
             QStringLiteral("Pozycja %1").arg(i));
    Db.Connection().Commit();
    TKrJpkGenerator generator(&Books, &Journals, nullptr);
    const TKrJpkData head = generator.CollectHead(Firm, Year.Id);
    TKrJpkFile file = YearFile();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    std::vector<qint64> cuts;
    // The callback gets the byte offset of each cut, and a cut falls after every 200 documents.
    // For 1500 documents that makes seven, after 200 up to 1400, and the head's end is reported
    // first.
    WriteKrJpkXml(head, Journals, out, file, EncodeDateTime(2026, 3, 15, 10, 0, 0, 0), [&](qint64 AAt) { cuts.push_back(AAt); }, 200);
    const QByteArray valid = out.data();
    ASSERT_EQ(cuts.size(), 8u) << "the head's end and seven cuts";
    // A cut has to lie exactly where a Dziennik begins. The 14 bytes are two spaces, the ten of
    // the tag and the line end.
    for (const qint64 cut : cuts)
        EXPECT_EQ(valid.mid(cut, 14), QByteArrayLiteral("  <Dziennik>\r\n")) << cut;
    // Index 0 is the head's end, so index 3 is the cut after 600 documents.
    const qint64 cut = cuts[3];

    // Below the minimum the answer is 0, meaning no pieces; from it upwards a piece holds at least
    // that many documents.
    SetKrJpkMinPieceDocuments(100);
    EXPECT_EQ(KrJpkPieceDocuments(99), 0);
    EXPECT_GE(KrJpkPieceDocuments(2100), 100);
    // The setting outlives the call, so the test leaves it at zero. Zero does not mean "no
    // minimum": 15000 documents are still not divided.
    SetKrJpkMinPieceDocuments(0);
    EXPECT_EQ(KrJpkPieceDocuments(15000), 0) << "a small year is checked whole";

    const TKrJpkSchemaSet schemas = KrJpkSchemaSet();
    ASSERT_EQ(schemas.Error, QString());
    const QTemporaryDir folder;
    struct TCase {
        const char* Name;
        std::function<void(QByteArray&)> Spoil;
        int Errors; // -1: not XML
    };
    // The spoiling functions keep the length of the text, so the offsets in cuts hold for all
    // cases. Occurrences are counted from 0.
    const std::vector<TCase> cases = {
        {"valid", [](QByteArray&) {}, 0},
        {"head", [](QByteArray& AText) { GenReplaceAt(AText, "<DataOd>2025-", "<DataOd>2025/"); }, 1},
        {"first Dziennik", [](QByteArray& AText) { GenReplaceAt(AText, "<D_6>2025-", "<D_6>2025/"); }, 1},
        {"at a cut", [&](QByteArray& AText) { GenSpoilAfter(AText, "<D_6>", cut); }, 1},
        {"middle", [](QByteArray& AText) { GenReplaceAt(AText, "<D_8>2025-", "<D_8>2025/", 0, 750); }, 1},
        {"content model", [](QByteArray& AText) {
             // Opening and closing tags are renamed together, so the text stays well-formed and
             // the one fault is an element the schema does not allow there.
             GenReplaceAt(AText, "<D_5>", "<D_Q>", 0, 900);
             // Searched from the renamed opening tag, which makes it the closing tag of the same
             // element.
             GenReplaceAt(AText, "</D_5>", "</D_Q>", AText.indexOf("<D_Q>"));
         }, 1},
        {"last Dziennik", [](QByteArray& AText) { GenSpoilAfter(AText, "<Z_4>", 0, -1); }, 1},
        {"tail", [](QByteArray& AText) { GenSpoilAfter(AText, "<C_1>"); }, 1},
        {"across pieces", [&](QByteArray& AText) {
             GenReplaceAt(AText, "<D_7>2025-", "<D_7>2025/", 0, 3);
             GenSpoilAfter(AText, "<D_11>", cut - 600);
             GenReplaceAt(AText, "<D_7>2025-", "<D_7>2025/", cut);
             // The two D_7 dates changed above no longer match the needle, so with one per
             // document this hits the document at index 1402, still in the last piece, which
             // begins at 1400.
             GenReplaceAt(AText, "<D_7>2025-", "<D_7>2025/", 0, 1400);
             GenSpoilAfter(AText, "<K_3>");
         }, 5},
        {"not XML in a middle piece", [&](QByteArray& AText) { GenReplaceAt(AText, "</D_9>", "</D_9<", cut + 5000); }, -1},
    };
    for (const TCase& c : cases) {
        QByteArray text = valid;
        c.Spoil(text);
        const QString name = folder.filePath(QString::fromLatin1(c.Name) + QStringLiteral(".xml"));
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
        // Closed before the check, which opens the file by its name and must find all the bytes
        // written.
        f.close();
        // Replays what a writer would have recorded: the size reached, then the cuts, then the
        // end. The cuts come from the unspoiled file and fit because the size has not changed.
        TKrJpkWrittenFile written;
        written.Grew(text.size());
        for (const qint64 at : cuts)
            written.Cut(at);
        written.Close();
        const TXmlSchemaValidationResult pieces = CheckKrJpkXmlPieces(name, written, schemas, true);
        // The reference answer: the same text, the same schemas, one pass. Errors are compared as
        // whole lists, so their order and line numbers must match as well.
        const TXmlSchemaValidationResult whole = TXmlSchemaValidator::ValidateSetStreaming(QString::fromUtf8(text), schemas.Files, QString(), true);
        EXPECT_EQ(pieces.Error, whole.Error) << c.Name;
        EXPECT_EQ(pieces.Errors, whole.Errors) << c.Name;
        // Text that is not XML is reported through Error and not as a list of schema errors, so
        // its count is not tested.
        if (c.Errors < 0)
            EXPECT_TRUE(whole.Error.startsWith(QStringLiteral("Dokument nie jest poprawnym XML"))) << c.Name << whole.Error.toStdString();
        else
            EXPECT_EQ(whole.Errors.size(), c.Errors) << c.Name << whole.Errors.join(u'\n').toStdString();
    }
}
