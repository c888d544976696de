/*
 * Tests the rules of the bookkeeping journal: which entries may be posted, how document numbers
 * and period captions are built, which rights a user gets, and what the database schema holds. The
 * first three tests work on values in memory and compare results with the exact Polish texts a
 * user would read, so a reworded message fails here. The last one creates a real SQLite file in a
 * temporary directory and follows it from an empty database, through schema creation run twice, to
 * a saved company with its default journals. Its steps build on one another and cannot be
 * reordered.
 */
#include "KrTestSupport.h"
#include "db/uSessionUser.h"
#include "db/testing/FixedSessionUser.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrJournal.h"
#include "ledger/core/uKrJournalRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"

#include <QScopeGuard>

namespace {

// Gives an active account that passes the account checks, so that a case changes only what it is
// about. An empty currency means the account is not tied to one; whether it has children is told
// to the validator separately.
TKrAccount KrLeaf(const QString& ANumber, const QString& ACurrency = {})
{
    TKrAccount a;
    a.Id = 5;
    a.Number = ANumber;
    a.CurrencyCode = ACurrency;
    a.Active = true;
    return a;
}

// Position 2 and account 201-1 are fixed, which is why the expected messages begin with "Zapis 2".
// With the defaults the entry is a plain złoty one: no currency code, zero currency amount, zero
// rate. Amounts come as text so a case can state an exact number of decimals, such as 1.005.
TKrEntry KrEntryOf(const QString& AAmount, const QString& ACurrency = {}, const QString& ACurrencyAmount = QStringLiteral("0"),
                   double ARate = 0)
{
    TKrEntry e;
    e.Lp = 2;
    e.AccountNumber = QStringLiteral("201-1");
    e.Amount = Currency::FromString(AAmount);
    e.CurrencyCode = ACurrency;
    e.CurrencyAmount = Currency::FromString(ACurrencyAmount);
    e.Rate = ARate;
    return e;
}

} // namespace

// The validator reports one problem at a time, so an entry with several faults shows which check
// runs first. An entry of 0 with the currency "eur" gets the message about the zero amount, though
// the lower-case code would be refused too, as the later case with amount 1 shows.
TEST(KrJournalModel, PostingChecksInOrder)
{
    TKrAccount inactive = KrLeaf(QStringLiteral("201-1"));
    inactive.Active = false;
    TKrEntry longText = KrEntryOf(QStringLiteral("1"));
    longText.Description = QString(500, u'x');
    // Copied from the 500-character text before one more is added, giving a pair on both sides of
    // the limit: 500 passes, 501 is refused.
    TKrEntry tooLong = longText;
    tooLong.Description += u'x';
    const struct {
        TKrEntry Entry;
        TKrAccount Account;
        // Passed beside the account because the account record does not carry it. The case with
        // true uses account 201 while the entry still says 201-1, so the number in that message
        // must come from the account.
        bool HasChildren;
        // Lets a currency amount of zero through: 4 zł with 0 EUR at rate 4 is refused with false
        // and accepted with true.
        bool AllowZero;
        // UTF-8 text of the message; an empty string means the entry is accepted, because Qt
        // treats a null and an empty QString as equal.
        const char* Expected;
    } cases[] = {
        {KrEntryOf(QStringLiteral("1")), TKrAccount(), false, false, "Zapis 2: nie wskazano konta."},
        {KrEntryOf(QStringLiteral("1")), KrLeaf(QStringLiteral("201")), true, false,
         "Zapis 2: konto 201 ma analitykę - księguje się tylko na kontach najniższego poziomu."},
        {KrEntryOf(QStringLiteral("1")), inactive, false, false, "Zapis 2: konto 201-1 jest nieaktywne."},
        // A zero amount is reported before anything about the currency.
        {KrEntryOf(QStringLiteral("0"), QStringLiteral("eur")), KrLeaf(QStringLiteral("201-1")), false, false,
         "Zapis 2 (konto 201-1): kwota musi być różna od zera."},
        {KrEntryOf(QStringLiteral("1.005")), KrLeaf(QStringLiteral("201-1")), false, false,
         "Zapis 2 (konto 201-1): kwota może mieć najwyżej dwa miejsca po przecinku."},
        {longText, KrLeaf(QStringLiteral("201-1")), false, false, ""},
        {tooLong, KrLeaf(QStringLiteral("201-1")), false, false, "Zapis 2: opis może mieć najwyżej 500 znaków."},
        {KrEntryOf(QStringLiteral("1"), QStringLiteral("eur"), QStringLiteral("1"), 4), KrLeaf(QStringLiteral("201-1")), false, false,
         "Zapis 2 (konto 201-1): kod waluty ma 3 wielkie litery (np. EUR)."},
        {KrEntryOf(QStringLiteral("1"), QStringLiteral("pln"), QStringLiteral("0")), KrLeaf(QStringLiteral("201-1")), false, false, ""},
        {KrEntryOf(QStringLiteral("4"), QStringLiteral("EUR"), QStringLiteral("1"), 0), KrLeaf(QStringLiteral("201-1")), false, false,
         "Zapis 2 (konto 201-1): podaj kurs waluty EUR większy od zera."},
        {KrEntryOf(QStringLiteral("4"), QStringLiteral("EUR"), QStringLiteral("0"), 4), KrLeaf(QStringLiteral("201-1")), false, false,
         "Zapis 2 (konto 201-1): podaj kwotę w walucie EUR."},
        {KrEntryOf(QStringLiteral("4"), QStringLiteral("EUR"), QStringLiteral("0"), 4), KrLeaf(QStringLiteral("201-1")), false, true, ""},
        {KrEntryOf(QStringLiteral("4"), QStringLiteral("EUR"), QStringLiteral("1.001"), 4), KrLeaf(QStringLiteral("201-1")), false,
         false, "Zapis 2 (konto 201-1): kwota w walucie może mieć najwyżej dwa miejsca po przecinku."},
        // A red storno line: both amounts negative.
        {KrEntryOf(QStringLiteral("-4"), QStringLiteral("EUR"), QStringLiteral("-1"), 4), KrLeaf(QStringLiteral("201-1")), false, false,
         ""},
        {KrEntryOf(QStringLiteral("-4"), QStringLiteral("EUR"), QStringLiteral("1"), 4), KrLeaf(QStringLiteral("201-1")), false, false,
         "Zapis 2 (konto 201-1): kwota w walucie i kwota w złotych muszą mieć ten sam znak."},
        {KrEntryOf(QStringLiteral("4"), {}, QStringLiteral("1")), KrLeaf(QStringLiteral("201-1")), false, false,
         "Zapis 2 (konto 201-1): kwota w walucie bez kodu waluty."},
        {KrEntryOf(QStringLiteral("4"), QStringLiteral("EUR"), QStringLiteral("1"), 4), KrLeaf(QStringLiteral("201-1"), QStringLiteral("USD")),
         false, false, "Zapis 2: konto 201-1 jest prowadzone w walucie USD - podaj kwotę i kurs tej waluty."},
        {KrEntryOf(QStringLiteral("4")), KrLeaf(QStringLiteral("201-1"), QStringLiteral("USD")), false, false,
         "Zapis 2: konto 201-1 jest prowadzone w walucie USD - podaj kwotę i kurs tej waluty."},
        {KrEntryOf(QStringLiteral("4"), QStringLiteral("EUR"), QStringLiteral("1"), 4), KrLeaf(QStringLiteral("201-1")), false, false, ""},
    };
    int i = 0;
    for (const auto& c : cases)
        EXPECT_EQ(ValidateKrEntry(c.Entry, c.Account, c.HasChildren, c.AllowZero), QString::fromUtf8(c.Expected)) << "case " << i++;
}

TEST(KrJournalModel, NumberPatternsAndNumbers)
{
    // Exactly at the limit: 4 characters of "{nr}" plus 46 make 50, and one more is refused below.
    // The lower-case placeholder also shows that case does not matter when the pattern is checked.
    const QString fifty = QStringLiteral("{nr}") + QString(46, u'x');
    EXPECT_EQ(ValidateNumberPattern(fifty), QString());
    EXPECT_EQ(ValidateNumberPattern(fifty + u'x'), QString::fromUtf8("Wzór numeru może mieć najwyżej 50 znaków."));
    EXPECT_EQ(ValidateNumberPattern(QStringLiteral("{KOD}/{RRRR}")), QString::fromUtf8("Wzór numeru musi zawierać kolejny numer {NR}."));
    // A blank pattern is valid although it has no {NR}, because formatting falls back to a default
    // when the pattern is empty.
    EXPECT_EQ(ValidateNumberPattern(QStringLiteral("   ")), QString());

    const TDateTime march14 = EncodeDate(2025, 3, 14);
    EXPECT_EQ(FormatJournalNumber(QStringLiteral("{KOD}/{NR}/{MM}/{RR}"), QStringLiteral("BANK"), 7, march14), QStringLiteral("BANK/7/03/25"));
    // With no pattern the number becomes code, number and four-digit year, and the spaces around
    // the code are trimmed: " PK ", 12 and 2025 give PK/12/2025.
    EXPECT_EQ(FormatJournalNumber(QString(), QStringLiteral(" PK "), 12, march14), QStringLiteral("PK/12/2025"));
    // The year 2007 checks that the two-digit form keeps its leading zero, 07 and not 7.
    // Placeholders are recognised in mixed case here.
    EXPECT_EQ(FormatJournalNumber(QStringLiteral("{kod}-{Nr}-{rrrr}-{rr}"), QStringLiteral("KASA"), 3, EncodeDate(2007, 1, 2)),
              QStringLiteral("KASA-3-2007-07"));
    // A zero date means no date: the year placeholder stays in the text instead of turning into a
    // made-up year.
    EXPECT_EQ(FormatJournalNumber(QString(), QStringLiteral("PK"), 1, 0), QStringLiteral("PK/1/{RRRR}"));

    // Periods 0 and 99 are the opening balance and the closing of the year, so their captions
    // carry no month; period 3 reads as 03/2025.
    EXPECT_EQ(KrPeriodCaptionOf(0, march14), QStringLiteral("BO"));
    EXPECT_EQ(KrPeriodCaptionOf(99, march14), QString::fromUtf8("Zamknięcie roku"));
    EXPECT_EQ(KrPeriodCaptionOf(3, march14), QStringLiteral("03/2025"));
    EXPECT_EQ(KrJournalKindPeriodNumber(kjkOpening), 0);
    EXPECT_EQ(KrJournalKindPeriodNumber(kjkClosing), 99);
    // A bank journal is not bound to a special period, and -1 says so; 0 could not, since it is
    // the opening period.
    EXPECT_EQ(KrJournalKindPeriodNumber(kjkBank), -1);

    EXPECT_EQ(KrPeriodActionFromDb(2), kpaReopen);
    // An unknown code ends in an error naming the number, rather than being taken for some action.
    EXPECT_EQ(MessageOf([] { KrPeriodActionFromDb(3); }), QString::fromUtf8("Nieznany kod zdarzenia okresu: 3."));
    EXPECT_EQ(KrStateFilterCaptions(), QStringList({QStringLiteral("Wszystkie"), QStringLiteral("Bufor"), QStringLiteral("Zatwierdzone")}));
    TKrLedger empty;
    empty.OpeningDebit = Currency::FromInt(10);
    empty.PriorCredit = Currency::FromInt(3);
    // With no turnover the closing balance equals the opening one, which is debit minus credit: 10
    // - 3 = 7.
    EXPECT_EQ(empty.ClosingBalance(), empty.OpeningBalance());
    EXPECT_EQ(empty.OpeningBalance(), Currency::FromInt(7));
}

TEST(KrJournalModel, AccessFromTheUsersRights)
{
    RegisterKrFunctions(QString::fromUtf8("Księgi rachunkowe"));
    TUser user;
    user.Id = 12;
    user.Login = QStringLiteral("ewa");
    user.FullName = QStringLiteral("Ewa Nowak");
    // Rights are given per function: view and edit on closing are enough to close periods, while
    // view and add on the journal allow new documents but neither editing nor approving.
    SetFunctionPermissions(user.Permissions, KrFunctionClosing, {upView, upEdit});
    SetFunctionPermissions(user.Permissions, KrFunctionJournal, {upView, upAdd});
    TKrJournalAccess a = KrJournalAccessFor(user);
    EXPECT_EQ(a.UserId, 12);
    EXPECT_EQ(a.UserName, user.DisplayName());
    EXPECT_TRUE(a.CanClosePeriods());
    EXPECT_FALSE(a.CanReopenPeriods()); // only an administrator
    EXPECT_TRUE(a.CanAddDocuments());
    EXPECT_FALSE(a.CanEditJournal());
    EXPECT_FALSE(a.CanApprove());
    user.IsAdmin = true;
    // The access is worked out again after the user changes; only the administrator flag differs
    // from the first call, so reopening periods depends on it.
    a = KrJournalAccessFor(user);
    EXPECT_TRUE(a.CanReopenPeriods());
    // The company comes from the argument, while the user and the administrator flag come from the
    // access. The station is left empty.
    const TDocumentDraftOwner owner = a.DraftOwner(4);
    EXPECT_EQ(owner.CompanyId, 4);
    EXPECT_EQ(owner.UserId, 12);
    EXPECT_TRUE(owner.IsAdministrator);
    EXPECT_TRUE(owner.Station.isEmpty());
}

TEST(KrJournalSchema, CreateSchemaOnAFreshFile)
{
    TSignedInAdmin signedIn;
    // Declared before the connection, so it is destroyed after it and the directory outlives the
    // open database file.
    TTempDir dir;
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(dir.FilePath(QStringLiteral("ksiegi.db")));
    // The directory is new and holds no database yet, so the connection is told to create the
    // file.
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    TCompanyRepository companies(&c);
    TKrRepository core(&c, &companies);
    TKrJournalRepository journal(&core);
    // Runs on any way out of the test, before the repositories and the connection declared above
    // it are destroyed, so the registration does not carry over into other tests.
    const auto unregister = qScopeGuard([] { UnregisterKrJournalModule(); });
    EXPECT_FALSE(journal.SchemaExists());
    journal.CreateSchema();
    journal.CreateSchema(); // nothing left to do
    EXPECT_TRUE(journal.SchemaExists());

    TDbQuery q(c, QStringLiteral("SELECT modul, wersja FROM wersja_bazy WHERE modul IN ('DokumentyRobocze', 'VerbilDziennik') "
                                 "ORDER BY modul, wersja"));
    QStringList steps;
    for (q.Open(); !q.Eof(); q.Next())
        steps << q.Fields(0).AsString() + u' ' + q.Fields(1).AsString();
    // One row per module and version. The exact list also proves that the second CreateSchema call
    // recorded nothing twice.
    EXPECT_EQ(steps, QStringList({QStringLiteral("DokumentyRobocze 1"), QStringLiteral("VerbilDziennik 1"),
                                  QStringLiteral("VerbilDziennik 2"), QStringLiteral("VerbilDziennik 3"),
                                  QStringLiteral("VerbilDziennik 4")}));
    // The next number in a journal comes from the index, not from a walk over the year's documents.
    TDbQuery plan(c, QStringLiteral("EXPLAIN QUERY PLAN SELECT MAX(numer_w_dzienniku) FROM kr_dokument WHERE id_kr_rok = 1 "
                                    "AND id_kr_dziennik = 2"));
    QString details;
    for (plan.Open(); !plan.Eof(); plan.Next())
        details += plan.FieldByName(QStringLiteral("detail")).AsString();
    // COVERING INDEX is SQLite's wording for a query answered from the index alone, without
    // reading the table.
    EXPECT_TRUE(details.contains(QStringLiteral("COVERING INDEX ix_kr_dokument_dziennik"))) << details.toStdString();

    TDbQuery cols(c, QStringLiteral("SELECT name FROM pragma_table_info('kr_zapis_rob')"));
    QStringList names;
    for (cols.Open(); !cols.Eof(); cols.Next())
        names << cols.Fields(0).AsString();
    for (const char* n : {"id_dokument_roboczy", "id_zrodlowy", "id_nadrzedny_roboczy", "id_kr_dokument", "kwota"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
    TDbQuery due(c, QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('kr_dokument_rob') WHERE name = 'termin'"));
    due.Open();
    EXPECT_EQ(due.Fields(0).AsInteger(), 1);

    TDbQuery index(c, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'uq_kr_dokument_lp'"));
    index.Open();
    // The condition makes this a partial index: documents whose lp_dziennika is still NULL stay
    // outside it. SQLite keeps the text of the CREATE statement, so the spelling must match.
    EXPECT_TRUE(index.Fields(0).AsString().contains(QStringLiteral("WHERE lp_dziennika IS NOT NULL")));

    TCompany firm;
    InitCompany(firm, TCompanyKind::ckBusiness);
    firm.ShortName = QStringLiteral("Alfa");
    firm.Name = QStringLiteral("Alfa sp. z o.o.");
    firm.Nip = QStringLiteral("5260250274");
    {
        TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
        companies.Save(firm);
    }
    EXPECT_TRUE(journal.EnsureDefaultJournals(firm.Id, QStringLiteral("test")));
    // The result tells whether journals were added, so a second call for the same company returns
    // false. The list below then confirms there are no duplicates.
    EXPECT_FALSE(journal.EnsureDefaultJournals(firm.Id, QStringLiteral("test")));
    QStringList codes;
    // The order of the journals is checked as well as their codes, and the default pattern is
    // stored in full rather than left blank.
    for (const TKrJournal& j : journal.GetJournals(firm.Id, false))
        codes << j.Code + u'=' + j.NumberPattern;
    EXPECT_EQ(codes, QStringList({QStringLiteral("ZAK={KOD}/{NR}/{RRRR}"), QStringLiteral("SPR={KOD}/{NR}/{RRRR}"),
                                  QStringLiteral("BANK={KOD}/{NR}/{RRRR}"), QStringLiteral("KASA={KOD}/{NR}/{RRRR}"),
                                  QStringLiteral("PK={KOD}/{NR}/{RRRR}"), QStringLiteral("PL={KOD}/{NR}/{RRRR}"),
                                  QStringLiteral("ST={KOD}/{NR}/{RRRR}"), QStringLiteral("MAG={KOD}/{NR}/{RRRR}"),
                                  QStringLiteral("BO={KOD}/{NR}/{RRRR}"), QStringLiteral("ZAM={KOD}/{NR}/{RRRR}")}));
}
