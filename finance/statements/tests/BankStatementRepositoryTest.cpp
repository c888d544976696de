/*
 * Runs the bank statement repository against real databases: it imports statements, reads the
 * operations back singly and in lists, and moves them between open, settled and skipped. Most
 * tests use a fixture that has a user signed in, a company added and the schema created before the
 * first import, an order the repository depends on. Plain SQL through StoreText and StoreCount
 * looks at the tables beside the repository, so a mistake shared by its writing and reading would
 * still show. Refusals are compared by their message, and two tests build their schema apart from
 * the fixture, one in a new SQLite file and one on SQL Server.
 */
#include "finance/statements/tests/BankStatementTestSupport.h"
#include "db/uSessionUser.h"
#include "finance/statements/uBankStatementCsv.h"
#include "finance/statements/uBankStatementRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/testing/SqlServerTest.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "users/uUsers.h"

#include <gtest/gtest.h>

namespace {

// A constant at namespace scope, so the registration runs as the program starts, before a fixture
// builds its database and schema.
const bool kStatementStoreRegistered = RegisterBankStatementMigrations();

// Gives the first column of the first row as text. Both no row and a NULL column come back as the
// text NULL, so a test can compare with one string, but cannot tell the two apart.
QString StoreText(TDbConnection& C, const QString& ASql)
{
    TDbQuery q(C, ASql);
    q.Open();
    return q.Eof() || q.Fields(0).IsNull() ? QStringLiteral("NULL") : q.Fields(0).AsString();
}

// Reads the first row without asking whether there is one, so the query has to yield a row, as
// COUNT does. ImportHand uses it to fetch ids too, after the import has put the rows there.
int StoreCount(TDbConnection& C, const QString& ASql)
{
    TDbQuery q(C, ASql);
    q.Open();
    return q.Fields(0).AsInteger();
}

// The format that was found is dropped, since the tests here care about the statements alone.
TBankStatements SampleStatements(const char* AName)
{
    QString format;
    return ParseStatementFile(StatementSamplePath(AName), format);
}

// The key is given and not worked out from the contents, so a test decides which operations count
// as the same. A booking date of 0 means none; the value date then becomes 2025-03-01, so the
// operation still has a day.
TBankOperation HandOperation(const char* AKey, const char* AAmount, TDateTime ABooking)
{
    TBankOperation op;
    op.Key = QLatin1String(AKey);
    op.ValueDate = ABooking != 0 ? ABooking : StatementDay(2025, 3, 1);
    op.BookingDate = ABooking;
    op.Amount = Currency::FromString(QLatin1String(AAmount));
    op.Title = QStringLiteral("Tytuł ") + QLatin1String(AKey);
    op.CounterpartyName = QStringLiteral("Kontrahent");
    return op;
}

class BankStatementStoreTest : public ::testing::Test {
protected:
    BankStatementStoreTest()
    {
        (void)kStatementStoreRegistered;
        // The repository is bound to one company and refuses the id 0, so the company is added
        // first.
        Company = Db.AddCompany();
        Store = std::make_unique<TBankStatementRepository>(&Db.Connection(), Company);
        // The tables must exist before the first import, and creating them needs the company
        // tables that the test database already holds.
        Store->CreateSchema();
    }

    // Operations imported by hand, returned by their keys' order.
    std::vector<qint32> ImportHand(std::initializer_list<TBankOperation> AOperations)
    {
        // The statement has neither number nor balances nor dates, so tests that need those build
        // their own.
        TBankStatement s;
        s.Account = QStringLiteral("61109010140000071219812874");
        s.CurrencyCode = QStringLiteral("PLN");
        s.Operations.assign(AOperations.begin(), AOperations.end());
        // A full path is passed on purpose: just its last part, wyciag.csv, should be stored, and
        // OperationsComeBackAsStored looks at that.
        Store->Import({s}, QStringLiteral("/home/jan/wyciag.csv"), QStringLiteral("jan"));
        std::vector<qint32> ids;
        // The ids are fetched in the order of the operations given, so ids[0] belongs to the first
        // of them. The query looks across companies, which works because the keys within one test
        // differ.
        for (const TBankOperation& op : s.Operations)
            ids.push_back(StoreCount(Db.Connection(), QStringLiteral("SELECT id FROM wyciag_operacja WHERE klucz = '%1'").arg(op.Key)));
        return ids;
    }

    // The order of these members matters. Admin is signed in before Db is built and stays until Db
    // is gone, and Store, which holds the connection of Db, is destroyed before it.
    TSignedInAdmin Admin;
    TTestDatabase Db;
    int Company = 0;
    std::unique_ptr<TBankStatementRepository> Store;
};

} // namespace

// Starts with no database file and imports three files in turn: the intraday statement, the
// evening statement with the same operations, and a later one that does not add up. Together they
// show when a statement gets a new row, when it fills in an old one and when it warns.
TEST(BankStatementStoreSchema, FreshFileTakesIntradayThenEveningStatement)
{
    TSignedInAdmin admin;
    TTempDir dir;
    auto c = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
    c->SetDatabase(dir.FilePath(QStringLiteral("nowa.db")));
    // SQLite is told to create the file, since the temporary directory is empty.
    c->SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c->Open();
    // The registration has already run at program start, so this is a repeat, and the version list
    // below shows that it does not double the migrations.
    RegisterBankStatementMigrations();
    QString error;
    // The company tables come from another module and have to be there before the company is
    // saved.
    ASSERT_TRUE(TDbMigrator::Global().MigrateModule(*c, QStringLiteral("Firmy"), error)) << error.toStdString();
    TCompanyRepository companies(c.get());
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    company.ShortName = QStringLiteral("Firma");
    company.Name = QStringLiteral("Firma sp. z o.o.");
    company.Nip = QStringLiteral("5260250274");
    {
        TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
        companies.Save(company);
    }

    // Save has filled in company.Id by now; a repository for company 0 would throw.
    TBankStatementRepository store(c.get(), company.Id);
    store.CreateSchema();
    // The second call must find the schema complete and change nothing: the versions below are
    // listed once each.
    store.CreateSchema();
    // The inner query sorts the versions because GROUP_CONCAT has no order of its own.
    EXPECT_EQ(StoreText(*c, QStringLiteral("SELECT GROUP_CONCAT(wersja) FROM (SELECT wersja FROM wersja_bazy "
                                           "WHERE modul = 'WyciagiBankowe' ORDER BY wersja)")),
              QStringLiteral("1,2,3,4,5"));

    const TBankImportResult intraday = store.Import(SampleStatements("mt942.sta"), dir.FilePath(QStringLiteral("mt942.sta")), QStringLiteral("jan"));
    EXPECT_EQ(BankImportResultText(intraday), QStringLiteral("Wczytano operacji: 3 (wyciągów: 1)."));
    // An intraday statement has no closing balance, and that is stored as NULL and not as zero.
    EXPECT_EQ(StoreText(*c, QStringLiteral("SELECT saldo_koncowe FROM wyciag")), QStringLiteral("NULL"));

    // All three keys are known from the intraday file, so nothing is added and no statement is
    // counted. The import still has an effect: it brings the balances 0.4 and 0.43 to the row that
    // is already there.
    const TBankImportResult evening = store.Import(SampleStatements("mt940.sta"), QStringLiteral("mt940.sta"), QStringLiteral("jan"));
    EXPECT_EQ(BankImportResultText(evening), QStringLiteral("Brak nowych operacji, pominięto wczytane wcześniej: 3."));
    EXPECT_EQ(evening.Statements, 0);
    EXPECT_EQ(StoreCount(*c, QStringLiteral("SELECT COUNT(*) FROM wyciag")), 1) << "no new row";
    EXPECT_EQ(StoreText(*c, QStringLiteral("SELECT numer || ' ' || referencja || ' ' || waluta || ' ' || saldo_poczatkowe || ' ' || "
                                           "saldo_koncowe || ' ' || data_od || ' ' || plik FROM wyciag")),
              QStringLiteral("1/1 ST170119CYC/1 PLN 0.4 0.43 2017-01-19 00:00:00.000 mt942.sta"))
        << "the evening's balances reach the intraday row, whose file name stays";

    // The path is in Windows form wherever the test runs, so the backslash must count as a
    // separator for wyciag.sta to remain. A statement that does not add up is stored all the same;
    // the warning is put after the usual text.
    const TBankImportResult next = store.Import(SampleStatements("with_newline_in_tnr.sta"), QStringLiteral("c:\\bank\\wyciag.sta"), QStringLiteral("jan"));
    EXPECT_EQ(BankImportResultText(next),
              QStringLiteral("Wczytano operacji: 2 (wyciągów: 1). Wyciąg 3/1: saldo początkowe i operacje nie dają salda końcowego - "
                             "sprawdź, czy plik jest kompletny."));
    EXPECT_EQ(StoreText(*c, QStringLiteral("SELECT plik FROM wyciag WHERE numer = '3/1'")), QStringLiteral("wyciag.sta"));
    // Two statement rows share this account, which is listed once.
    EXPECT_EQ(store.Accounts(), QStringList{QStringLiteral("29114010810000267002001002")});
}

TEST_F(BankStatementStoreTest, TheSameFileTwiceAddsNothingAndAFailedImportNothingAtAll)
{
    const TBankStatements s = SampleStatements("with_newline_in_tnr.sta");
    EXPECT_EQ(Store->Import(s, QStringLiteral("a.sta"), QStringLiteral("jan")).Added, 2);
    // A warning depends on the statement and not on whether something was added, so it comes again
    // although both operations are duplicates.
    const TBankImportResult again = Store->Import(s, QStringLiteral("a.sta"), QStringLiteral("jan"));
    EXPECT_EQ(again.Statements, 0);
    EXPECT_EQ(again.Duplicates, 2);
    EXPECT_TRUE(again.Warnings.startsWith(QStringLiteral("Wyciąg 3/1:"))) << "an unbalanced statement warns though nothing is new";

    // The second statement repeats the first one's operation; a third brings a key twice and fails the unique index.
    TBankStatement first;
    first.Number = QStringLiteral("1");
    first.Operations = {HandOperation("k1", "10", StatementDay(2025, 3, 1))};
    // The copy is taken before k2 is added, so the second statement holds k1 and k2. Of the three
    // operations in the two statements k1 and k2 are added and the second k1 is a duplicate; both
    // statements count, since each brought something new.
    TBankStatement second = first;
    second.Operations.push_back(HandOperation("k2", "5", StatementDay(2025, 3, 2)));
    const TBankImportResult two = Store->Import({first, second}, QStringLiteral("b.sta"), QStringLiteral("jan"));
    EXPECT_EQ(two.Added, 2);
    EXPECT_EQ(two.Duplicates, 1);
    EXPECT_EQ(two.Statements, 2);

    // Here the key is repeated inside one statement, which is an error, while a repeat in a later
    // statement of the same import was counted as a duplicate above.
    TBankStatement broken;
    broken.Operations = {HandOperation("k3", "1", StatementDay(2025, 3, 3)), HandOperation("k3", "1", StatementDay(2025, 3, 3))};
    TBankStatement good;
    good.Operations = {HandOperation("k4", "1", StatementDay(2025, 3, 4))};
    const int before = StoreCount(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM wyciag_operacja"));
    // The good statement goes first, so k4 is already written when k3 fails. The count stays as it
    // was, and k4 is not found, only if the whole import is one transaction.
    EXPECT_ANY_THROW(Store->Import({good, broken}, QStringLiteral("c.sta"), QStringLiteral("jan")));
    EXPECT_EQ(StoreCount(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM wyciag_operacja")), before);
    EXPECT_FALSE(Store->OperationExists(QStringLiteral("k4")));
}

TEST_F(BankStatementStoreTest, OperationsComeBackAsStored)
{
    TBankOperation op = HandOperation("k1", "-1234.565", StatementDay(2025, 3, 5));
    op.Reversal = true;
    op.SplitPayment = true;
    op.SplitVat = Currency::FromString(QStringLiteral("23.10"));
    op.SplitInvoice = QStringLiteral("FV/1/2025");
    op.ForeignAmount = Currency::FromInt(-300);
    // The currency comes back trimmed and in capitals, as EUR.
    op.ForeignCurrency = QStringLiteral(" eur ");
    // The text has a quote and an SQL statement in it, so it would break an insert that pasted
    // values into the command. It has to come back unchanged.
    op.Details = QStringLiteral("a'); DROP TABLE wyciag; --");
    TBankOperation noCurrency = HandOperation("k2", "5", 0);
    noCurrency.ForeignAmount = Currency::FromInt(7);
    const std::vector<qint32> ids = ImportHand({op, noCurrency});

    TStoredBankOperation s;
    ASSERT_TRUE(Store->FindById(ids[0], s));
    // Half a grosz is rounded away from zero: -1234.565 becomes -1234.57, where rounding to the
    // even digit would give -1234.56.
    EXPECT_EQ(s.Operation.Amount, Currency::FromString(QStringLiteral("-1234.57"))) << "rounded to the column's two places";
    EXPECT_TRUE(s.Operation.Reversal);
    EXPECT_EQ(s.Operation.SplitVat, Currency::FromString(QStringLiteral("23.10")));
    EXPECT_EQ(s.Operation.SplitInvoice, QStringLiteral("FV/1/2025"));
    EXPECT_EQ(s.Operation.ForeignAmount, Currency::FromInt(-300));
    EXPECT_EQ(s.Operation.ForeignCurrency, QStringLiteral("EUR"));
    EXPECT_EQ(s.Operation.Details, op.Details);
    EXPECT_EQ(s.Account, QStringLiteral("61109010140000071219812874"));
    EXPECT_EQ(s.State, bosOpen);
    EXPECT_EQ(s.Caption(), QStringLiteral("Wyciąg bankowy 2025-03-05: -1 234,57 PLN, Kontrahent"));
    // Seven days on from the operation's 2025-03-05.
    EXPECT_EQ(s.ZawNrDeadline(), StatementDay(2025, 3, 12));
    EXPECT_EQ(StoreText(Db.Connection(), QStringLiteral("SELECT plik FROM wyciag")), QStringLiteral("wyciag.csv"));

    // The same variable is filled a second time, so this also shows that a read replaces what the
    // last one left: the -300 EUR of the first operation must not stay.
    ASSERT_TRUE(Store->FindById(ids[1], s));
    EXPECT_TRUE(s.Operation.ForeignAmount.IsZero()) << "a foreign amount without its currency is not stored";
    EXPECT_TRUE(Store->OperationsSince(StatementDay(2025, 1, 1)).size() == 1) << "no booking date, not in OperationsSince";
    // Operations still lists the one without a booking date, unlike OperationsSince.
    EXPECT_EQ(Store->Operations(false).size(), 2u);

    // Another company sees none of it and cannot touch it.
    TBankStatementRepository other(&Db.Connection(), Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("1132853869")));
    // Both repositories use one connection, so it is the company id in the queries that keeps the
    // rows apart. For the other company the operation does not exist, and the message says just
    // that.
    EXPECT_TRUE(other.Operations(false).empty());
    EXPECT_FALSE(other.FindById(ids[0], s));
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { other.MarkSkipped(ids[0], QStringLiteral("ewa"), QStringLiteral("x")); }),
              QStringLiteral("Operacja o identyfikatorze %1 nie istnieje w tej firmie.").arg(ids[0]));
}

// Every column of a stored operation as text, to compare two reads of it.
QStringList StoredColumns(const TStoredBankOperation& S)
{
    // A field added to the stored operation has to be added to this list as well, or the tests
    // that compare lists with single reads would not notice a difference in it.
    const TBankOperation& o = S.Operation;
    // Six decimals of a day are under a tenth of a second, so the time of day is compared too and
    // not just the date.
    const auto day = [](TDateTime D) { return QString::number(D, 'f', 6); };
    // The raw value is compared, so no rounding or format can hide a difference.
    const auto money = [](Currency C) { return QString::number(C.Raw()); };
    return {QString::number(S.Id), QString::number(S.StatementId), S.Account, S.CurrencyCode, day(o.ValueDate), day(o.BookingDate),
            money(o.Amount), QString::number(o.Reversal), o.TransactionType, o.Reference, o.BankReference, o.Code, o.Title,
            o.CounterpartyName, o.CounterpartyAddress, o.CounterpartyAccount, o.Details, QString::number(o.SplitPayment),
            money(o.SplitVat), o.SplitTaxId, o.SplitInvoice, money(o.ForeignAmount), o.ForeignCurrency, o.Key,
            QString::number(static_cast<int>(S.State)), QString::number(static_cast<int>(S.DocumentKind)), QString::number(S.DocumentId),
            QString::number(S.PaymentId), QString::number(S.Linked), S.DocumentText, S.SettledBy, day(S.SettledAt),
            QString::number(static_cast<int>(S.WhiteList.Status)), S.WhiteList.TaxId, money(S.WhiteList.Value), day(S.WhiteList.CheckedAt),
            S.WhiteList.Evidence, S.WhiteList.Message, S.WhiteList.CheckedBy, day(S.WhiteList.ZawNrDate), S.WhiteList.ZawNrBy,
            S.StatementNumber, day(S.StatementDateFrom), day(S.StatementDateTo), S.CollectiveId, QString::number(S.DocumentCount),
            money(S.CollectiveAmount), QString::number(S.SurplusCount), money(S.SurplusAmount)};
}

// The lists of a window read their rows another way than one operation is read: both give every column alike.
TEST_F(BankStatementStoreTest, ListsReadEveryColumnAsTheOperationAlone)
{
    // Nearly every column gets a value of its own, so that two columns swapped in one of the two
    // ways of reading would show. The other operations cover the rest: one with links and a
    // surplus, one with little beyond the amount and no booking date.
    TBankOperation full = HandOperation("full", "-1234.565", StatementDay(2025, 3, 5));
    // A day before the booking date, so that one of the two cannot stand in for the other
    // unnoticed.
    full.ValueDate = StatementDay(2025, 3, 4);
    full.TransactionType = QStringLiteral("N641");
    full.Reference = QStringLiteral("REF/1");
    full.BankReference = QStringLiteral("BANK/1");
    full.Code = QStringLiteral("641");
    full.CounterpartyAddress = QStringLiteral("ul. Żółta 1, Łódź");
    full.CounterpartyAccount = QStringLiteral("27114020040000300201355387");
    full.Details = QStringLiteral("szczegóły\nw dwóch wierszach");
    full.SplitPayment = true;
    full.SplitVat = Currency::FromString(QStringLiteral("23.10"));
    full.SplitTaxId = QStringLiteral("5260250274");
    full.SplitInvoice = QStringLiteral("FV/1/2025");
    full.ForeignAmount = Currency::FromString(QStringLiteral("-300.05"));
    full.ForeignCurrency = QStringLiteral("EUR");
    TBankStatement statement;
    statement.Account = QStringLiteral("61109010140000071219812874");
    statement.CurrencyCode = QStringLiteral("EUR");
    statement.Number = QStringLiteral("3/2025");
    statement.OpeningDate = StatementDay(2025, 3, 1);
    statement.ClosingDate = StatementDay(2025, 3, 31);
    statement.Operations = {full, HandOperation("collective", "100", StatementDay(2025, 3, 10)), HandOperation("bare", "5", 0)};
    Store->Import({statement}, QStringLiteral("wyciag.sta"), QStringLiteral("jan"));
    std::vector<qint32> ids;
    // Keeps the order of the keys in this list: ids[0] is the full operation, ids[1] the
    // collective one, ids[2] the bare one.
    for (const char* key : {"full", "collective", "bare"})
        ids.push_back(StoreCount(Db.Connection(), QStringLiteral("SELECT id FROM wyciag_operacja WHERE klucz = '%1'").arg(QLatin1String(key))));
    TBankWhiteListInfo info;
    info.Status = bwsNotListed;
    info.TaxId = QStringLiteral("5260250274");
    info.Value = Currency::FromString(QStringLiteral("20000.01"));
    info.CheckedAt = StatementDay(2025, 3, 5);
    info.Evidence = QStringLiteral("dowód");
    info.Message = QStringLiteral("rachunku nie ma na wykazie");
    info.CheckedBy = QStringLiteral("jan");
    Store->SaveWhiteList(ids[0], info);
    Store->SetZawNr(ids[0], StatementDay(2025, 3, 6), QStringLiteral("jan"));
    TBankOperationLink a;
    a.Kind = bdkSale;
    a.DocumentId = 11;
    a.PaymentId = 110;
    a.Amount = Currency::FromString(QStringLiteral("60.01"));
    a.DocumentText = QStringLiteral("FS/11");
    Store->MarkSettledCollective(ids[1], QStringLiteral("ZB-1"), {a}, QStringLiteral("1 faktura"), QStringLiteral("jan"));
    // Of the 100 received, 60.01 is covered by the document and 10 by this refund. That leaves
    // 29.99 open, so the operation still belongs to the list to settle.
    TBankOperationLink surplus;
    surplus.Amount = Currency::FromInt(10);
    surplus.Surplus = bskRefund;
    Store->AddSurplusLink(ids[1], surplus, QStringLiteral("1 faktura, zwrot"), QStringLiteral("ewa"));

    const TStoredBankOperations all = Store->Operations(false), toSettle = Store->OperationsToSettle();
    ASSERT_EQ(all.size(), 3u);
    for (const qint32 id : ids) {
        TStoredBankOperation alone;
        ASSERT_TRUE(Store->FindById(id, alone));
        // The position is searched by id, since the lists are sorted in their own order; -1 means
        // the operation is missing.
        const int at = IndexOfStoredOperation(all, id);
        ASSERT_GE(at, 0);
        EXPECT_EQ(StoredColumns(all[static_cast<size_t>(at)]), StoredColumns(alone)) << id;
        // An operation missing from the list to settle is passed over here, and the size checked
        // after the loop makes sure that all three are in it.
        if (const int open = IndexOfStoredOperation(toSettle, id); open >= 0) {
            EXPECT_EQ(StoredColumns(toSettle[static_cast<size_t>(open)]), StoredColumns(alone)) << id;
        }
    }
    // It stands first because it was booked on 2025-03-10, the latest of the three; the full one
    // is from 2025-03-05 and the bare one has no booking date.
    EXPECT_EQ(IndexOfStoredOperation(toSettle, ids[1]), 0) << "29,99 of the collective settlement left";
    EXPECT_EQ(toSettle.size(), 3u);
    EXPECT_EQ(all.front().StatementNumber, QStringLiteral("3/2025"));
    EXPECT_EQ(all.front().CurrencyCode, QStringLiteral("EUR"));
}

// The texts as stored by any program, read by the lists as by one operation alone: well-formed UTF-8 of one to
// four bytes a character and what Qt mends (a stray byte, an encoded surrogate, an overlong or cut sequence), a
// byte order mark, empty and NULL; texts long enough to fill several blocks, and two statements in turn.
TEST_F(BankStatementStoreTest, ListsReadEveryTextAsTheOperationAlone)
{
    // These are SQL expressions, not values: they are pasted into the UPDATE below, so that SQLite
    // itself makes the bytes. A QString could not carry the malformed sequences there.
    const char* const texts[] = {
        "'Zapłata za FV/1/2025'",           "'Żółć € 😀 na końcu 😀'", "CAST(X'41C32842' AS TEXT)", "CAST(X'EDA0805A' AS TEXT)",
        "CAST(X'C0AF41' AS TEXT)",          "CAST(X'41E282' AS TEXT)", "CAST(X'EFBBBF41' AS TEXT)", "CAST(X'F4908080' AS TEXT)",
        "''",                               "NULL",                    "' spacja '",
        "replace(hex(zeroblob(4500)), '0', 'ą')", // beyond what a block takes
    };
    constexpr int count = static_cast<int>(std::size(texts));
    TBankStatement first, second;
    first.Account = QStringLiteral("61109010140000071219812874");
    first.CurrencyCode = QStringLiteral("PLN");
    first.Number = QStringLiteral("1/2025");
    second.Account = QStringLiteral("27114020040000300201355387");
    second.CurrencyCode = QStringLiteral("EUR");
    // The number comes back as 2/2025, without the spaces around it.
    second.Number = QStringLiteral(" 2/2025 ");
    // Even numbers go to the first statement and odd ones to the second, on days one apart. A list
    // sorted by day therefore changes statement with each row, and a reader that kept the last
    // row's statement would be caught.
    for (int i = 0; i < count; ++i)
        (i % 2 == 0 ? first : second).Operations.push_back(HandOperation(qPrintable(QStringLiteral("k%1").arg(i)), "10", StatementDay(2025, 3, 1 + i)));
    Store->Import({first, second}, QStringLiteral("wyciag.sta"), QStringLiteral("jan"));
    for (int i = 0; i < count; ++i) {
        // Takes the text five places further on, round the end of the list, so that neighbouring
        // columns hold different texts: row 11 is paired with text 4.
        const QString text = QLatin1String(texts[i]), other = QLatin1String(texts[(i + 5) % count]);
        // The rows are changed past the repository, as another program might do. 4000 zero bytes
        // make 8000 hex digits, so the details are 8000 letters k with the row's number at the
        // end, long enough to fill blocks and different in each row. The call of arg with two
        // texts fills %1 and %2 in one pass and leaves %3 for the number.
        TDbQuery q(Db.Connection(), QStringLiteral("UPDATE wyciag_operacja SET tytul = %1, kontrahent = %2, adres = %1, szczegoly = "
                                                   "replace(hex(zeroblob(4000)), '0', 'k') || %3, dokument = %2, rozliczyl = %1, "
                                                   "bl_opis = %2 WHERE klucz = 'k%3'")
                                        .arg(text, other)
                                        .arg(i));
        q.ExecSQL();
    }

    // Declared outside the block below, so that they are still there when the list has been
    // destroyed.
    std::vector<qint32> ids;
    QString title, details;
    {
        const TStoredBankOperations all = Store->Operations(false);
        ASSERT_EQ(all.size(), static_cast<size_t>(count));
        for (const TStoredBankOperation& listed : all) {
            TStoredBankOperation alone;
            ASSERT_TRUE(Store->FindById(listed.Id, alone));
            EXPECT_EQ(StoredColumns(listed), StoredColumns(alone)) << listed.Operation.Key.toStdString();
            // A QString promises a zero after its last character, and code that passes utf16() on
            // relies on it. A text taken from a larger block has to keep that promise too.
            for (const QString& text : {listed.Operation.Title.toString(), listed.Operation.Key.toString()})
                EXPECT_EQ(text.utf16()[text.size()], 0) << "ended as a QString is: " << listed.Operation.Key.toStdString();
            ids.push_back(listed.Id);
        }
        // There are 12 rows, so the latest is number 11, an odd one and thus of the second
        // statement; the row after it is number 10, of the first.
        EXPECT_EQ(all.front().StatementNumber, QStringLiteral("2/2025")) << "the latest operation, of the second statement";
        EXPECT_EQ(all[1].StatementNumber, QStringLiteral("1/2025"));
        EXPECT_EQ(all[1].Account, first.Account);
        // A text taken from one operation and changed leaves the others as they were.
        QString changed = all[0].Operation.Title.toString();
        changed.append(u'!');
        changed[0] = u'#';
        TStoredBankOperation alone;
        ASSERT_TRUE(Store->FindById(all[0].Id, alone));
        // The single read comes from the database, so equality shows that the change stayed in the
        // copy.
        EXPECT_EQ(all[0].Operation.Title, alone.Operation.Title);
        title = all[1].Operation.Title.toString();
        details = all[1].Operation.Details.toString();
    }
    // Texts outlive the list they were read with and can still grow.
    TStoredBankOperation alone;
    ASSERT_TRUE(Store->FindById(ids[1], alone));
    EXPECT_EQ(details, alone.Operation.Details.toString());
    // Appending forces the text to grow after the list is gone, which would go wrong if it still
    // leaned on the memory of the list.
    title += QStringLiteral(" dopisane");
    EXPECT_EQ(title, alone.Operation.Title.toString() + QStringLiteral(" dopisane"));
}

// Follows one operation from open to settled, back to open and on to skipped. At each stop a
// second desk tries a change that does not start from the current state and gets a message naming
// that state.
TEST_F(BankStatementStoreTest, StateChangesStartOnlyFromTheirState)
{
    const std::vector<qint32> ids = ImportHand({HandOperation("k1", "100", StatementDay(2025, 3, 1))});
    const qint32 id = ids[0];
    Store->MarkSettled(id, bdkPurchase, 7, 70, QStringLiteral("Faktura zakupu FZ/1"), QStringLiteral("jan"), true);

    // Another workstation settles the same operation a moment later.
    std::unique_ptr<TDbConnection> second = Db.OpenConnection();
    // This repository has a connection of its own, so what refuses it is the state in the database
    // and not something the first one remembers.
    TBankStatementRepository otherDesk(second.get(), Company);
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>(
                  [&] { otherDesk.MarkSettled(id, bdkSale, 9, 90, QStringLiteral("Faktura sprzedaży FS/9"), QStringLiteral("ewa"), false); }),
              QStringLiteral("Operacja jest już rozliczona."));
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { otherDesk.MarkSkipped(id, QStringLiteral("ewa"), QStringLiteral("x")); }),
              QStringLiteral("Operacja jest już rozliczona."));
    TStoredBankOperation s;
    ASSERT_TRUE(Store->FindById(id, s));
    // The refused attempts have left the first settlement as it was: document 7 and not 9.
    EXPECT_EQ(s.DocumentId, 7);
    EXPECT_EQ(s.DocumentKind, bdkPurchase);
    EXPECT_EQ(s.PaymentId, 70);
    EXPECT_TRUE(s.Linked);
    EXPECT_EQ(s.SettledBy, QStringLiteral("jan"));
    // The operation can also be found from its document, by kind and id together.
    EXPECT_EQ(Store->ForDocument(bdkPurchase, 7).size(), 1u);

    Store->Reopen(id);
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { otherDesk.Reopen(id); }),
              QStringLiteral("Operacja jest już do rozliczenia."));
    ASSERT_TRUE(Store->FindById(id, s));
    EXPECT_EQ(s.State, bosOpen);
    // Reopening clears the settlement itself: document, link mark and time go back to their empty
    // values.
    EXPECT_EQ(s.DocumentId, 0);
    EXPECT_FALSE(s.Linked);
    EXPECT_EQ(s.SettledAt, 0);

    Store->MarkSkipped(id, QStringLiteral("jan"), QStringLiteral("prywatne"));
    // One empty link is passed because a list without links is refused for another reason, and the
    // state is what this call is about.
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>(
                  [&] { otherDesk.MarkSettledCollective(id, QStringLiteral("ZB1"), {TBankOperationLink{}}, QStringLiteral("x"), QStringLiteral("ewa")); }),
              QStringLiteral("Operacja jest już pominięta."));
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Store->Reopen(999); }),
              QStringLiteral("Operacja o identyfikatorze 999 nie istnieje w tej firmie."));
}

// Takes a payment of 100 over two documents through its whole course: settled in part, the rest
// given out as a surplus, the surplus taken back, and the operation reopened.
TEST_F(BankStatementStoreTest, CollectiveSettlementAndItsSurplus)
{
    const std::vector<qint32> ids = ImportHand({HandOperation("k1", "100", StatementDay(2025, 3, 10)),
                                                HandOperation("k2", "50", StatementDay(2025, 3, 11))});
    TBankOperationLink a;
    a.Kind = bdkSale;
    a.DocumentId = 11;
    a.PaymentId = 110;
    a.Amount = Currency::FromInt(60);
    a.DocumentText = QStringLiteral("FS/11");
    // Copies the kind and text of the first link; the payment id of 0 means that this document has
    // no payment row.
    TBankOperationLink b = a;
    b.DocumentId = 12;
    b.PaymentId = 0;
    b.Amount = Currency::FromInt(30);
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>(
                  [&] { Store->MarkSettledCollective(ids[0], QStringLiteral("ZB"), {}, QStringLiteral("x"), QStringLiteral("jan")); }),
              QStringLiteral("Rozliczenie zbiorcze wymaga co najmniej jednego dokumentu."));
    // The links cover 60 and 30 of the 100, so 10 is left as a surplus.
    Store->MarkSettledCollective(ids[0], QStringLiteral("ZB-1"), {a, b}, QStringLiteral("2 faktury"), QStringLiteral("jan"));
    Store->MarkSettled(ids[1], bdkSale, 12, 120, QStringLiteral("FS/12"), QStringLiteral("jan"), false);

    TStoredBankOperation s;
    ASSERT_TRUE(Store->FindById(ids[0], s));
    EXPECT_EQ(s.DocumentId, 11) << "the first document";
    EXPECT_EQ(s.CollectiveId, QStringLiteral("ZB-1"));
    EXPECT_EQ(s.DocumentCount, 2);
    EXPECT_EQ(s.UnsettledSurplus(), Currency::FromInt(10));
    // A settled operation stays in this list as long as part of its amount is not covered.
    EXPECT_EQ(IndexOfStoredOperation(Store->OperationsToSettle(), ids[0]), 0) << "ten not covered";
    EXPECT_EQ(Store->ForDocument(bdkSale, 12).size(), 2u) << "through a link row and through its own columns, each once";
    // The day is an upper bound that counts itself: the operation of 2025-03-10 is found for that
    // day and not for the day before.
    EXPECT_EQ(Store->SurplusOperations(StatementDay(2025, 3, 10)).size(), 1u) << "booked on the day";
    EXPECT_TRUE(Store->SurplusOperations(StatementDay(2025, 3, 9)).empty());

    // The kind of surplus is not set yet, and the call is refused without adding a row, as the
    // three links below show.
    TBankOperationLink surplus;
    surplus.Amount = Currency::FromInt(10);
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Store->AddSurplusLink(ids[0], surplus, QStringLiteral("x"), QStringLiteral("jan")); }),
              QStringLiteral("Rozliczenie nadwyżki wymaga rodzaju: zaliczenie na fakturę, zwrot albo odsetki / inne."));
    surplus.Surplus = bskRefund;
    Store->AddSurplusLink(ids[0], surplus, QStringLiteral("2 faktury, zwrot"), QStringLiteral("ewa"));
    const TBankOperationLinks links = Store->Links(ids[0]);
    ASSERT_EQ(links.size(), 3u);
    // The surplus row comes after the document rows. Its date was not given here, so the
    // repository has set it.
    EXPECT_EQ(links[2].Surplus, bskRefund);
    EXPECT_EQ(links[2].SettledBy, QStringLiteral("ewa"));
    EXPECT_NE(links[2].SurplusDate, 0);
    // The key is made of the kind, the document id and the payment id, so the second link ends in
    // 12 and 0.
    EXPECT_EQ(links[1].Key(), QStringLiteral("1:12:0"));
    EXPECT_EQ(LinksAmount(links), Currency::FromInt(100));
    EXPECT_EQ(IndexOfStoredOperation(Store->OperationsToSettle(), ids[0]), -1) << "covered by the surplus row";
    ASSERT_TRUE(Store->FindById(ids[0], s));
    EXPECT_EQ(s.DocumentText, QStringLiteral("2 faktury, zwrot"));
    // The total is what the documents left over, 100 less 90, and does not shrink when the refund
    // is entered; UnsettledSurplus is the part that still waits.
    EXPECT_EQ(s.TotalSurplus(), Currency::FromInt(10));
    EXPECT_EQ(s.SurplusCount, 1);

    // The caller passes the new text of the settlement, since the old one still speaks of the
    // refund.
    Store->DeleteSurplusLinks(ids[0], QStringLiteral("2 faktury"));
    EXPECT_EQ(Store->Links(ids[0]).size(), 2u) << "document rows stay";
    // Reopening removes the document links too, and from then on the operation counts as not
    // settled, so the call below is refused.
    Store->Reopen(ids[0]);
    EXPECT_TRUE(Store->Links(ids[0]).empty());
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Store->DeleteSurplusLinks(ids[0], QStringLiteral("x")); }),
              QStringLiteral("Operacja o identyfikatorze %1 nie jest rozliczona w tej firmie.").arg(ids[0]));
}

// The result of the account check and the ZAW-NR notice belong to the payment itself and not to
// its settlement, so skipping and reopening must leave them alone.
TEST_F(BankStatementStoreTest, WhiteListAndZawNrSurviveReopening)
{
    const qint32 id = ImportHand({HandOperation("k1", "-20000", StatementDay(2025, 3, 1))})[0];
    TBankWhiteListInfo info;
    info.Status = bwsNotListed;
    info.TaxId = QStringLiteral("5260250274");
    info.Value = Currency::FromInt(20000);
    info.CheckedAt = StatementDay(2025, 3, 1);
    info.CheckedBy = QStringLiteral("jan");
    Store->SaveWhiteList(id, info);
    Store->SetZawNr(id, StatementDay(2025, 3, 6), QStringLiteral("jan"));
    Store->MarkSkipped(id, QStringLiteral("jan"), QStringLiteral("x"));
    Store->Reopen(id);
    TStoredBankOperation s;
    ASSERT_TRUE(Store->FindById(id, s));
    EXPECT_EQ(s.WhiteList.Status, bwsNotListed);
    EXPECT_EQ(s.WhiteList.Value, Currency::FromInt(20000));
    EXPECT_EQ(s.WhiteList.ZawNrBy, QStringLiteral("jan"));
    // An account that is not listed is pending until the notice has a date, and it is pending
    // again once the date is taken away below.
    EXPECT_FALSE(s.WhiteList.IsPending());
    // The deadline is 2025-03-08, seven days after the payment, and the notice of 2025-03-06 is
    // within it; against 2025-03-05 it would be late.
    EXPECT_TRUE(s.WhiteList.ZawNrInTime(s.ZawNrDeadline()));
    EXPECT_FALSE(s.WhiteList.ZawNrInTime(StatementDay(2025, 3, 5)));

    // A date of 0 withdraws the notice, and the name of the user goes with it, although one is
    // passed.
    Store->SetZawNr(id, 0, QStringLiteral("jan"));
    ASSERT_TRUE(Store->FindById(id, s));
    EXPECT_EQ(s.WhiteList.ZawNrDate, 0);
    EXPECT_TRUE(s.WhiteList.ZawNrBy.isEmpty());
    EXPECT_TRUE(s.WhiteList.IsPending());
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Store->SaveWhiteList(999, info); }),
              QStringLiteral("Operacja o identyfikatorze 999 nie istnieje w tej firmie."));
}

// Tries the writing methods with too few rights, with nobody signed in and, for the import, with
// the right one. A new method that writes belongs in the list below, or nothing would check its
// right.
TEST_F(BankStatementStoreTest, EveryWriteNeedsTheEditRightOnSettlements)
{
    // Imported while the fixture's user is signed in, because the import needs the right as well.
    const qint32 id = ImportHand({HandOperation("k1", "10", StatementDay(2025, 3, 1))})[0];
    // Has both a document and a kind of surplus, so that one link fits the collective settlement
    // and the surplus call alike.
    TBankOperationLink link;
    link.DocumentId = 1;
    link.Amount = Currency::FromInt(10);
    link.Surplus = bskOther;
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"Import", [&] { Store->Import(SampleStatements("mt940.sta"), QStringLiteral("mt940.sta"), QStringLiteral("jan")); }},
        {"MarkSettled", [&] { Store->MarkSettled(id, bdkSale, 1, 1, QStringLiteral("x"), QStringLiteral("jan"), false); }},
        {"MarkSettledCollective", [&] { Store->MarkSettledCollective(id, QStringLiteral("Z"), {link}, QStringLiteral("x"), QStringLiteral("jan")); }},
        {"MarkSkipped", [&] { Store->MarkSkipped(id, QStringLiteral("jan"), QStringLiteral("x")); }},
        {"Reopen", [&] { Store->Reopen(id); }},
        {"AddSurplusLink", [&] { Store->AddSurplusLink(id, link, QStringLiteral("x"), QStringLiteral("jan")); }},
        {"DeleteSurplusLinks", [&] { Store->DeleteSurplusLinks(id, QStringLiteral("x")); }},
        {"SaveWhiteList", [&] { Store->SaveWhiteList(id, TBankWhiteListInfo{}); }},
        {"SetZawNr", [&] { Store->SetZawNr(id, StatementDay(2025, 3, 2), QStringLiteral("jan")); }},
    };
    // The same text is expected from each write. Some would be refused for other reasons too, as
    // reopening an operation that is already open, so the right has to be checked before the
    // state.
    const QString refused = QStringLiteral("Brak uprawnienia „Edycja” do tej funkcji - nadaje je administrator w oknie użytkownika "
                                           "(zakładka „Uprawnienia”) albo w roli.");
    EXPECT_EQ(NoPermissionMessage(upEdit), refused);
    // Number of operations, state and date of the notice in one text; as there is a single
    // operation, this shows whether one of the calls got through.
    const QString before = StoreText(Db.Connection(), QStringLiteral("SELECT COUNT(*) || ' ' || stan || ' ' || COALESCE(zaw_nr_data, '-') "
                                                                     "FROM wyciag_operacja"));
    // Two near misses: settlements may be viewed and purchases edited, but settlements may not be
    // edited.
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("SETTLEMENTS:podglad"), QStringLiteral("PURCHASES:edycja")});
    for (const auto& [name, write] : writes)
        EXPECT_EQ(MessageOf<EBankStatementRepositoryError>(write), refused) << name;
    // Without a user the answer is a refusal as well, not free access.
    SetSessionUser(nullptr);
    for (const auto& [name, write] : writes)
        EXPECT_EQ(MessageOf<EBankStatementRepositoryError>(write), refused) << name << " without anyone signed in";
    EXPECT_EQ(StoreText(Db.Connection(), QStringLiteral("SELECT COUNT(*) || ' ' || stan || ' ' || COALESCE(zaw_nr_data, '-') FROM wyciag_operacja")),
              before);
    EXPECT_EQ(Store->Operations(true).size(), 1u) << "reading needs no right";

    // The edit right on settlements is enough alone, without the right to view them.
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("SETTLEMENTS:edycja")});
    EXPECT_EQ(Store->Import(SampleStatements("mt940.sta"), QStringLiteral("mt940.sta"), QStringLiteral("ewa")).Added, 3);
}

TEST(BankStatementStoreUnit, TextsOfResultsAndStates)
{
    // The numbers in braces are statements, operations added and duplicates, then the warnings.
    // The part about duplicates is left out when there are none, and the warnings come last.
    struct Case {
        TBankImportResult Result;
        const char* Text;
    } cases[] = {
        {{1, 3, 0, {}}, "Wczytano operacji: 3 (wyciągów: 1)."},
        {{0, 0, 0, {}}, "Brak nowych operacji."},
        {{2, 4, 1, QStringLiteral("Uwaga.")}, "Wczytano operacji: 4 (wyciągów: 2), pominięto wczytane wcześniej: 1. Uwaga."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BankImportResultText(c.Result), QString::fromUtf8(c.Text));
    EXPECT_EQ(BankSurplusKindText(bskRefund, true), QStringLiteral("zwrot do kontrahenta"));
    EXPECT_EQ(BankSurplusKindText(bskRefund, false), QStringLiteral("zwrot od kontrahenta"));
    EXPECT_EQ(BankWhiteListStatusText(bwsBelowLimit), QStringLiteral("poniżej 15 000 zł"));
    // An unknown code of a document kind reads as a sale, while an unknown state, as the 7 below,
    // throws.
    EXPECT_EQ(BankDocumentKindOfCode(9), bdkSale);
    EXPECT_EQ(BankDocumentKindCode(bdkZus), 4);
    EXPECT_THROW(BankOperationStateText(static_cast<TBankOperationState>(7)), EBankStatementRepositoryError);
    // The connection and the company are checked in the constructor, so a wrong one shows at once
    // and not at the first query.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TBankStatementRepository(nullptr, 1); }),
              QStringLiteral("Wyciągi bankowe wymagają połączenia z bazą danych."));
    TTestDatabase db;
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { TBankStatementRepository(&db.Connection(), 0); }),
              QStringLiteral("Wybierz firmę - wyciągi bankowe dotyczą wybranej firmy."));
}

using BankStatementStoreSqlServer = TSqlServerTest;

// Repeats the basic course on SQL Server, where the migrations and statements of the SQLite tests
// could behave differently: schema twice, the same file twice, then a read.
TEST_F(BankStatementStoreSqlServer, ImportTwiceOnSqlServer)
{
    TDbConnection* c = ConnectionPtr();
    QString error;
    // As with the SQLite file, the company tables come before the company and the statements after
    // it.
    ASSERT_TRUE(TDbMigrator::Global().MigrateModule(*c, QStringLiteral("Firmy"), error)) << error.toStdString();
    TCompanyRepository& companies = Companies();
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    // The time in milliseconds makes the name differ from run to run, so the company does not meet
    // one of the same name from an earlier run.
    company.ShortName = QStringLiteral("Wyciągi ") + QString::number(QDateTime::currentMSecsSinceEpoch());
    company.Name = company.ShortName;
    company.Nip = QStringLiteral("5260250274");
    {
        TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
        companies.Save(company);
    }
    TBankStatementRepository store(c, company.Id);
    store.CreateSchema();
    store.CreateSchema();
    EXPECT_EQ(StoreCount(*c, QStringLiteral("SELECT COUNT(DISTINCT wersja) FROM wersja_bazy WHERE modul = 'WyciagiBankowe'")), 5);
    EXPECT_EQ(store.Import(SampleStatements("mt940.sta"), QStringLiteral("mt940.sta"), QStringLiteral("jan")).Added, 3);
    // The second import adds nothing: the three operations are found by their keys, and the list
    // below still has three.
    EXPECT_EQ(store.Import(SampleStatements("mt940.sta"), QStringLiteral("mt940.sta"), QStringLiteral("jan")).Duplicates, 3);
    EXPECT_EQ(store.Operations(false).size(), 3u);
}
