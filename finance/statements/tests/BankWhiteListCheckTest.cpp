/*
 * Exercises the check of outgoing bank payments against the VAT white list, together with the
 * texts and the printout built from its results. The fixture wires the checker to a test database,
 * a flat file written to a temporary directory and a fake online client, so no network is
 * involved. In the database tests a statement is imported, Check judges the stored operations and
 * saves an outcome on each it handles, and ByKey reads the rows back for the assertions. The
 * sources are attached test by test, so contractors, flat files and registries have to be set up
 * before Check runs. The text tests need no database: they fill an operation by hand and compare
 * wording around the 15 000 zł limit and the seven-day ZAW-NR deadline.
 */
#include "finance/statements/tests/BankStatementTestSupport.h"
#include "finance/statements/uBankWhiteListCheck.h"

#include "contractors/register/uContractorRepository.h"
#include "contractors/registries/uOnlineRegistryService.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "contractors/whitelist/uWhiteListStore.h"
#include "db/uCompany.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <gtest/gtest.h>

namespace {

// The accounts are bare 26-digit numbers, while one test passes a number with a PL prefix and
// spaces and another expects it printed in groups. FlatFile puts kExemptNip in the exempt section
// whatever its arguments are.
const QString kNip = QStringLiteral("1234563218");
const QString kAccount = QStringLiteral("61109010140000071219812874");
const QString kOtherAccount = QStringLiteral("27114020040000300201355387");
const QString kExemptNip = QStringLiteral("5260250274");
const QString kSplitNip = QStringLiteral("7740001454");

// Amounts are given as text with a decimal point, which keeps cases one grosz apart, such as
// 15000.00 and 15000.01, exact.
Currency WlZl(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// Answers the VAT list by NIP from a table; every batch is counted with its day.
class TFakeVatList : public IVatWhiteListClient {
public:
    // Keyed by NIP. A NIP without an entry yields a default-constructed one, which is how a test
    // plays a taxpayer absent from the list.
    QHash<QString, TVatWhiteListEntry> Entries;
    QList<QPair<TDateTime, QStringList>> Batches;
    // May be switched on in the middle of a test, because the registry shares this same object
    // with the fixture.
    bool Fail = false;

    // Goes through the batch call, so a single lookup is recorded in Batches too, as a list of
    // one.
    TVatWhiteListEntry SearchByNip(const QString& ANip, TDateTime ADay) override { return SearchByNips({ANip}, ADay).value(0); }
    TVatWhiteListEntries SearchByNips(const QStringList& ANips, TDateTime ADay) override
    {
        // Recorded before the failure check, so a request that throws is still counted.
        Batches.append({ADay, ANips});
        if (Fail)
            throw ERegistryServiceError(QStringLiteral("Serwer nie odpowiada."));
        TVatWhiteListEntries r;
        for (const QString& nip : ANips) {
            // The NIP and request id are filled in for unknown taxpayers as well. The id is what
            // the checker stores as evidence of an online answer, for example "req-1234563218".
            TVatWhiteListEntry e = Entries.value(nip);
            e.Nip = nip;
            e.RequestId = QStringLiteral("req-") + nip;
            r.append(e);
        }
        return r;
    }
};

// Does its work in the constructor so that it can be a fixture member, which lets the declaration
// order place the registrations ahead of the database.
struct TWhiteListSteps {
    TWhiteListSteps()
    {
        RegisterInvoiceMigrations();
        RegisterProjectRevenueMigrations();
        RegisterTransferMigrations();
        RegisterPurchaseMigrations();
        RegisterContractorMigrations();
        RegisterContractorCheckMigrations();
        RegisterWhiteListMigrations();
        RegisterBankStatementMigrations();
    }
};

class BankWhiteListCheckTest : public ::testing::Test {
protected:
    TInvoiceTestSignIn SignIn;
    // Must stay above Db: members are constructed in declaration order, so the migrations are
    // registered before the test database is created.
    TWhiteListSteps Steps;
    // The company and the repositories below are initialised from this object and keep pointers to
    // its connection, so it has to be declared before them and is destroyed after them.
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TTempDir Temp;
    TBankStatementRepository Statements{&Db.Connection(), Company};
    TPurchaseRepository Purchases{&Db.Connection(), Company};
    TContractorRepository Contractors{&Db.Connection(), Company};
    TContractorCheckHistory History{&Db.Connection(), Company};
    TWhiteListRepository WhiteListStore{&Db.Connection()};
    // A pointer because the service is built in the constructor body, once the schemas exist.
    std::unique_ptr<TWhiteListService> WhiteList;
    // Shared with Registry, so entries added after construction are visible to the checker's next
    // query.
    std::shared_ptr<TFakeVatList> VatList = std::make_shared<TFakeVatList>();
    std::unique_ptr<TOnlineRegistryService> Registry;
    // Holds raw pointers to the repositories and, once a test attaches them, to the services
    // above. Being declared after them, it is destroyed first.
    std::unique_ptr<TBankWhiteListChecker> Checker;
    // Default payment day, two days before the fixed clock, so its deadline of 17 March is still
    // open when the check runs.
    const TDateTime Day = StatementDay(2026, 3, 10);

    BankWhiteListCheckTest()
    {
        Statements.CreateSchema();
        WhiteListStore.CreateSchema();
        WhiteList = std::make_unique<TWhiteListService>(&WhiteListStore, nullptr, Temp.FilePath(QStringLiteral("BialaLista/")));
        // Both clocks are pinned to the same moment, which makes the outcomes independent of the
        // day the tests are run.
        WhiteList->SetClock([] { return EncodeDateTime(2026, 3, 12, 10, 0, 0, 0); });
        // Only the VAT list client is supplied; the other registry clients are null, so a test
        // here can ask for nothing but the white list.
        Registry = std::make_unique<TOnlineRegistryService>(nullptr, VatList, nullptr, std::make_shared<TNoOnlineRegistryCredentials>());
        Checker = std::make_unique<TBankWhiteListChecker>(&Statements, &Purchases, &Contractors);
        // Neither the flat file service nor the registry is attached here. Each test picks its
        // sources, so it can tell which of them decided an outcome.
        Checker->SetHistory(&History);
        Checker->SetClock([] { return EncodeDateTime(2026, 3, 12, 10, 0, 0, 0); });
    }

    // A flat file of the day: the listed (NIP, account) pairs and taxpayers, one exempt taxpayer, and masks.
    void FlatFile(TDateTime ADay, const QList<QPair<QString, QString>>& AActive, const QStringList& AMasks = {})
    {
        // The day and the number 3 appear both in the header and in each hash. They have to agree,
        // or a lookup would compute different hashes from those stored.
        TWhiteListStoreBuilder b;
        b.SetHeader(ADay, 3);
        // A pair with an empty account hashes the NIP alone: the taxpayer is known as active, but
        // a payment to any concrete account of theirs comes out as not listed.
        for (const auto& p : AActive)
            b.AddHash(TWhiteListSection::wssActive, WhiteListHash(ADay, p.first, p.second, 3));
        b.AddHash(TWhiteListSection::wssExempt, WhiteListHash(ADay, kExemptNip, QString(), 3));
        for (const QString& m : AMasks)
            b.AddMask(m);
        // The data directory lies inside the temporary directory and may not exist yet, so it is
        // created before saving.
        QDir().mkpath(WhiteList->DataDir());
        // The service itself names the file for the day, so its later lookup finds it. A day
        // without such a call has no flat file.
        b.SaveToFile(WhiteList->StoreFileName(ADay));
    }

    // Takes a positive amount and stores it negated, since a negative amount is what makes an
    // operation an expense. Leaving out ADay, or passing 0, means Day. AKey must be unique within
    // a test because ByKey finds the row by it.
    TBankOperation Expense(const char* AKey, const char* AAmount, const QString& AAccount, TDateTime ADay = 0)
    {
        TBankOperation op;
        op.Key = QLatin1String(AKey);
        op.ValueDate = op.BookingDate = ADay > 0 ? ADay : Day;
        op.Amount = -WlZl(AAmount);
        op.Title = QStringLiteral("FV ") + QLatin1String(AKey);
        op.CounterpartyName = QStringLiteral("Dostawca ") + QLatin1String(AKey);
        op.CounterpartyAccount = AAccount;
        return op;
    }

    // The currency belongs to the statement, not to the operation, so a test that mixes currencies
    // calls this once for each. The return value covers whatever the database holds by then, not
    // just the operations passed in.
    TStoredBankOperations Imported(const TBankOperations& AOperations, const QString& ACurrency = QStringLiteral("PLN"))
    {
        TBankStatement s;
        s.Account = QStringLiteral("83109010140000071219812875");
        s.CurrencyCode = ACurrency;
        s.Operations = AOperations;
        Statements.Import({s}, QStringLiteral("wyciag.sta"), QStringLiteral("jan"));
        return Stored();
    }

    // Reads the database anew, so the assertions see what Check saved and not an object left in
    // memory.
    TStoredBankOperations Stored() { return Statements.Operations(false); }

    // Returns a copy from a fresh read. An unknown key is recorded as a non-fatal failure and an
    // empty operation comes back, so the test runs on and later assertions may fail as a
    // consequence.
    TStoredBankOperation ByKey(const char* AKey)
    {
        for (const TStoredBankOperation& s : Stored())
            if (s.Operation.Key == QLatin1String(AKey))
                return s;
        ADD_FAILURE() << AKey;
        return {};
    }

    // Links an account to a NIP, which is how the checker identifies the payee when the transfer
    // names no NIP. The contractor is saved first because the bank account needs the id assigned
    // by that save.
    void AddContractor(const QString& ANip, const QString& AAccount)
    {
        TContractor c;
        c.ShortName = c.Name = QStringLiteral("Kontrahent ") + ANip;
        c.TaxIdType = TTaxIdType::tiNip;
        c.TaxId = ANip;
        c.TaxIdCountry = QStringLiteral("PL");
        c.Address.CountryCode = QStringLiteral("PL");
        c.Address.Line1 = QStringLiteral("ul. Prosta 1, 00-001 Warszawa");
        TContractorBankAccount a;
        a.AccountNumber = AAccount;
        a.Currency = QStringLiteral("PLN");
        Contractors.Save(c, QStringLiteral("test"));
        Contractors.SaveBankAccount(c.Id, a, QStringLiteral("test"));
    }

    // Counts the check history rows recorded for bank statements. There is no company filter,
    // which is enough here because the fixture creates a single company.
    int HistoryRows()
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie WHERE rodzaj_dokumentu = 'WYCIAG'"));
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

// Builds an operation in memory without a database. The amount keeps its sign, unlike in Expense,
// and an empty currency is treated as PLN by the functions under test.
TStoredBankOperation WlItem(const char* AAmount, const QString& ACurrency = QString(), bool AReversal = false)
{
    TStoredBankOperation s;
    s.CurrencyCode = ACurrency;
    s.Operation.Amount = WlZl(AAmount);
    s.Operation.Reversal = AReversal;
    s.Operation.BookingDate = s.Operation.ValueDate = StatementDay(2026, 3, 10);
    return s;
}

TEST(BankWhiteListTexts, ExpensesAndAttention)
{
    // An expense is a negative amount that is not a reversal. The limit is exclusive: 15 000.00
    // needs no attention, 15 000.01 does. An unchecked foreign payment raises no attention however
    // large its nominal amount.
    struct {
        TStoredBankOperation Item;
        bool Expense;
        bool Attention;
        const char* Case;
    } cases[] = {
        {WlItem("20000.00"), false, false, "income"},
        {WlItem("-20000.00", QString(), true), false, false, "reversal"},
        {WlItem("-15000.00"), true, false, "exactly the limit"},
        {WlItem("-15000.01"), true, true, "above the limit"},
        {WlItem("-90000.00", QStringLiteral("eur")), true, false, "foreign currency never checked"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TBankWhiteListChecker::IsExpense(c.Item), c.Expense) << c.Case;
        EXPECT_EQ(TBankWhiteListChecker::NeedsAttention(c.Item), c.Attention) << c.Case;
    }
    // These two lines pick rows by position, 3 being the payment above the limit and 0 the income,
    // so reordering the table changes what they test.
    EXPECT_EQ(BankWhiteListColumnText(cases[3].Item, StatementDay(2026, 3, 12)), QStringLiteral("nie sprawdzono"));
    EXPECT_EQ(BankWhiteListHintText(cases[0].Item, StatementDay(2026, 3, 12)), QString());

    // All counters at zero mean there was nothing to check, which has its own sentence.
    TBankWhiteListRun run;
    EXPECT_EQ(BankWhiteListRunText(run), QStringLiteral("Biała lista: brak wydatków powyżej 15 000 zł do sprawdzenia."));
    run.Checked = 3;
    run.Listed = 2;
    run.NotListed = 1;
    EXPECT_EQ(BankWhiteListRunText(run),
              QStringLiteral("Biała lista - wydatki powyżej 15 000 zł: na wykazie 2, SPOZA WYKAZU 1 (złóż ZAW-NR w 7 dni od przelewu)."));
    // Outcomes with a zero count are left out of the sentence, so these two parts appear only now.
    // The errors follow after the full stop.
    run.NotActive = 1;
    run.Unchecked = 2;
    run.Errors = QStringLiteral("Błąd zapisu.");
    EXPECT_EQ(BankWhiteListRunText(run), QStringLiteral("Biała lista - wydatki powyżej 15 000 zł: na wykazie 2, SPOZA WYKAZU 1 (złóż ZAW-NR "
                                                        "w 7 dni od przelewu), odbiorca nie jest czynnym podatnikiem VAT 1, bez "
                                                        "sprawdzenia 2. Błąd zapisu."));
}

// Day one is the day after the payment: 10 March plus 7 gives 17 March. That day still counts as
// in time, and the wording changes on the 18th.
TEST(BankWhiteListTexts, TheZawNrDeadlineIsTheSeventhDay)
{
    TStoredBankOperation s = WlItem("-20000.00");
    // The outcome is set by hand, so these texts are tested without running the checker.
    s.WhiteList.Status = bwsNotListed;
    s.WhiteList.TaxId = kNip;
    s.WhiteList.Message = QStringLiteral("rachunku nie ma na wykazie z dnia 2026-03-10");
    EXPECT_EQ(BankWhiteListColumnText(s, StatementDay(2026, 3, 17)), QStringLiteral("SPOZA WYKAZU - ZAW-NR do 17.03.2026"));
    EXPECT_EQ(BankWhiteListColumnText(s, StatementDay(2026, 3, 18)), QStringLiteral("SPOZA WYKAZU - termin ZAW-NR minął 17.03.2026"));
    EXPECT_TRUE(BankWhiteListHintText(s, StatementDay(2026, 3, 17)).contains(QStringLiteral(" Złóż ZAW-NR do 17.03.2026 (7 dni od przelewu)")));
    EXPECT_TRUE(BankWhiteListHintText(s, StatementDay(2026, 3, 18)).contains(QStringLiteral(" Termin ZAW-NR minął 17.03.2026")));
    EXPECT_TRUE(BankPaymentsWhiteListText({s}, StatementDay(2026, 3, 12)).startsWith(QStringLiteral("UWAGA: zapłata 20 000,00 PLN z 10.03.2026")));

    // A notice filed on the last day counts as in time: the warning wording disappears and the
    // payment no longer needs attention, although its status stays bwsNotListed.
    s.WhiteList.ZawNrDate = StatementDay(2026, 3, 17);
    s.WhiteList.ZawNrBy = QStringLiteral("anna");
    EXPECT_TRUE(BankWhiteListHintText(s, StatementDay(2026, 3, 20)).endsWith(QStringLiteral(" ZAW-NR złożone 17.03.2026 (anna) - wydatek pozostaje kosztem.")));
    EXPECT_EQ(BankWhiteListColumnText(s, StatementDay(2026, 3, 20)), QStringLiteral("spoza wykazu - ZAW-NR złożone 17.03.2026"));
    EXPECT_FALSE(TBankWhiteListChecker::NeedsAttention(s));
    EXPECT_EQ(BankPaymentsWhiteListText({s}, StatementDay(2026, 3, 20)),
              QStringLiteral("Wyciąg: zapłata 20 000,00 PLN z 10.03.2026 na rachunek spoza białej listy - ZAW-NR złożone 17.03.2026."));
    // One day later the notice is still shown as filed, but the texts mark it as late and say that
    // it does not lift the sanction.
    s.WhiteList.ZawNrDate = StatementDay(2026, 3, 18);
    EXPECT_TRUE(BankWhiteListHintText(s, StatementDay(2026, 3, 20))
                    .endsWith(QStringLiteral(" ZAW-NR złożone 18.03.2026 (anna) - po terminie 17.03.2026, zawiadomienie nie usuwa sankcji.")));
    EXPECT_EQ(BankWhiteListColumnText(s, StatementDay(2026, 3, 20)), QStringLiteral("spoza wykazu - ZAW-NR złożone 18.03.2026 (po terminie)"));
}

// A company keeping books of account is pointed to the CIT act, a KPiR one to the PIT act, in every text on the same payment.
TEST(BankWhiteListTexts, TheCostRuleFollowsTheBooksOfTheCompany)
{
    TStoredBankOperation s = WlItem("-20000.00");
    s.WhiteList.Status = bwsNotListed;
    s.WhiteList.TaxId = kNip;
    const QString pit = QStringLiteral("art. 22p ustawy o PIT");
    const QString cit = QStringLiteral("art. 15d ust. 1 pkt 2 ustawy o CIT");
    // A ZawNr of 0 means no notice was filed. Hint tells whether the hint quotes the act; after a
    // late notice it does not, while the payments text still does.
    struct {
        TDateTime Today;
        TDateTime ZawNr;
        bool Hint;
        const char* Case;
    } cases[] = {
        {StatementDay(2026, 3, 12), 0, true, "before the ZAW-NR deadline"},
        {StatementDay(2026, 3, 20), 0, true, "after the deadline without ZAW-NR"},
        {StatementDay(2026, 3, 20), StatementDay(2026, 3, 18), false, "ZAW-NR filed late"},
    };
    for (const auto& c : cases) {
        s.WhiteList.ZawNrDate = c.ZawNr;
        for (const bool books : {false, true}) {
            const QString rule = books ? cit : pit;
            const QString other = books ? pit : cit;
            // Reset on each pass, so a day left over from the previous round cannot satisfy the
            // check below if the callback is not called.
            TDateTime asked = 0;
            const QString payments = BankPaymentsWhiteListText({s}, c.Today, [&](TDateTime ADay) {
                asked = ADay;
                return books;
            });
            EXPECT_TRUE(payments.contains(u'(' + rule + u')')) << c.Case << books << payments.toStdString();
            // The other act must be absent as well, since a text quoting both would pass the check
            // above.
            EXPECT_FALSE(payments.contains(other)) << c.Case << books;
            EXPECT_EQ(asked, StatementDay(2026, 3, 10)) << "the books are those of the payment's day: " << c.Case;
            const QString hint = BankWhiteListHintText(s, c.Today, books);
            EXPECT_EQ(hint.contains(u'(' + rule + u')'), c.Hint) << c.Case << books << hint.toStdString();
            EXPECT_FALSE(hint.contains(other)) << c.Case << books;
        }
    }
    // Without a rule the payments text keeps the KPiR company's wording.
    s.WhiteList.ZawNrDate = 0;
    EXPECT_TRUE(BankPaymentsWhiteListText({s}, StatementDay(2026, 3, 12)).contains(pit));

    const TBankZawNrPayer payer{QStringLiteral("Firma sp. z o.o."), QStringLiteral("5260250274"), QString()};
    // The last argument selects the act: false for a KPiR company, true for one keeping books of
    // account.
    const QString kpir = BuildZawNrDocument(s, payer, false).Text();
    const QString full = BuildZawNrDocument(s, payer, true).Text();
    EXPECT_TRUE(kpir.contains(QStringLiteral("art. 22p ust. 4 ustawy o PIT"))) << kpir.toStdString();
    EXPECT_TRUE(full.contains(QStringLiteral("art. 15d ust. 4 ustawy o CIT"))) << full.toStdString();
    EXPECT_FALSE(full.contains(QStringLiteral("PIT"))) << full.toStdString();
}

TEST_F(BankWhiteListCheckTest, TheFlatFileDecidesWhatItKnowsAndTheRestIsNamed)
{
    // Digits 3 to 10 of the virtual account, 10901014, match the fixed digits of this mask. The
    // flat file stores the hash of the masked form, so the account is found only by way of the
    // mask.
    const QString mask = QStringLiteral("XX10901014XXXXYYYYYYYYYYYY");
    const QString virtualAccount = QStringLiteral("34109010140000071219812875");
    FlatFile(Day, {{kNip, kAccount}, {kSplitNip, QString()}, {QStringLiteral("9542751368"), ApplyWhiteListMask(virtualAccount, mask)}},
             {mask});
    AddContractor(kNip, kAccount);
    AddContractor(kExemptNip, kOtherAccount);
    AddContractor(QStringLiteral("9542751368"), virtualAccount);
    Checker->SetWhiteList(WhiteList.get());

    // No contractor has this account, so the NIP can come only from SplitTaxId. The number is the
    // same as in the "nonip" payment apart from the prefix and spaces, yet that payment stays
    // without a NIP.
    TBankOperation split = Expense("split", "16000.00", QStringLiteral("PL 96 1140 2004 0000 3102 7777 7777"));
    split.SplitTaxId = kSplitNip;
    // Dated a day for which no flat file was written, and no registry is attached yet, so no
    // source can answer.
    TBankOperation noFile = Expense("nofile", "17000.00", kAccount, StatementDay(2026, 3, 9));
    // The NIP is given, which leaves the missing account as the only reason this payment cannot be
    // checked.
    TBankOperation noAccount = Expense("noaccount", "19000.00", QString());
    noAccount.SplitTaxId = kNip;
    Imported({Expense("listed", "20000.00", kAccount), split, Expense("exempt", "30000.00", kOtherAccount),
              Expense("virtual", "18000.00", virtualAccount), Expense("limit", "15000.00", kAccount),
              Expense("nonip", "25000.00", QStringLiteral("96114020040000310277777777")), noAccount, noFile});

    // With false the check covers the whole list passed in; true, used further down, limits it to
    // payments without a definite outcome.
    const TBankWhiteListRun run = Checker->Check(Stored(), QStringLiteral("anna"), false);
    struct {
        const char* Key;
        TBankWhiteListStatus Status;
        const char* Message;
    } expected[] = {
        {"listed", bwsListed, ""},
        {"split", bwsNotListed, "rachunku nie ma na wykazie z dnia 2026-03-10"},
        {"exempt", bwsNotActive, "podatnik VAT zwolniony - sankcja nie dotyczy"},
        {"virtual", bwsListed, "rachunek wirtualny (maska XX10901014XXXXYYYYYYYYYYYY)"},
        {"limit", bwsNone, ""},
        {"nonip", bwsNoTaxId, "brak NIP-u odbiorcy - rozlicz z fakturą zakupu albo dopisz rachunek do kontrahenta w kartotece"},
        {"noaccount", bwsUnchecked, "brak rachunku odbiorcy w wyciągu"},
        {"nofile", bwsUnchecked, "brak pliku płaskiego MF z dnia 2026-03-09 i dostępu do API Wykazu VAT"},
    };
    for (const auto& e : expected) {
        const TStoredBankOperation s = ByKey(e.Key);
        EXPECT_EQ(s.WhiteList.Status, e.Status) << e.Key;
        EXPECT_EQ(s.WhiteList.Message, QString::fromUtf8(e.Message)) << e.Key;
    }
    const TStoredBankOperation listed = ByKey("listed");
    EXPECT_EQ(listed.WhiteList.TaxId, kNip);
    EXPECT_EQ(listed.WhiteList.CheckedBy, QStringLiteral("anna"));
    EXPECT_TRUE(listed.WhiteList.Evidence.startsWith(QStringLiteral("Plik płaski 2026-03-10 nr "))) << listed.WhiteList.Evidence.toStdString();
    EXPECT_EQ(ByKey("split").WhiteList.TaxId, kSplitNip);
    EXPECT_EQ(BankWhiteListColumnText(ByKey("split"), StatementDay(2026, 3, 12)), QStringLiteral("SPOZA WYKAZU - ZAW-NR do 17.03.2026"));
    EXPECT_EQ(ByKey("limit").WhiteList.CheckedAt, 0.0) << "a never-checked PLN payment at the limit stores nothing";
    // Of the eight payments, "listed" and "virtual" are on the list, "split" is not and "exempt"
    // is not active, which makes 4 checked. "nonip", "noaccount" and "nofile" make 3 unchecked,
    // and "limit" is in neither count.
    EXPECT_EQ(run.Listed, 2);
    EXPECT_EQ(run.NotListed, 1);
    EXPECT_EQ(run.NotActive, 1);
    EXPECT_EQ(run.Checked, 4);
    EXPECT_EQ(run.Unchecked, 3);
    EXPECT_EQ(run.Errors, QString());
    EXPECT_EQ(HistoryRows(), 4) << "only definite outcomes reach the history";

    // A pending check leaves the definite outcomes and retries the rest, now with the online list.
    Checker->SetRegistry(Registry.get());
    // Entered under kNip, the payee of "nofile", with the paid account among its numbers, so the
    // retry can end as listed.
    TVatWhiteListEntry active;
    active.Found = true;
    active.Status = TVatListStatus::vlsActive;
    active.AccountNumbers = {kAccount};
    VatList->Entries.insert(kNip, active);
    const TBankWhiteListRun again = Checker->Check(Stored(), QStringLiteral("piotr"), true);
    EXPECT_EQ(ByKey("listed").WhiteList.CheckedBy, QStringLiteral("anna"));
    EXPECT_EQ(ByKey("nofile").WhiteList.Status, bwsListed);
    EXPECT_EQ(ByKey("nofile").WhiteList.Evidence, QStringLiteral("req-") + kNip);
    EXPECT_EQ(ByKey("noaccount").WhiteList.Status, bwsUnchecked);
    // Only "nofile" has both a NIP and an account, so it alone leads to a query. The counters
    // below cover this run only: 1 newly listed, with "nonip" and "noaccount" still unchecked.
    EXPECT_EQ(VatList->Batches.size(), 1);
    EXPECT_EQ(again.Listed, 1);
    EXPECT_EQ(again.Unchecked, 2);
}

TEST_F(BankWhiteListCheckTest, TheOnlineListIsAskedOncePerDate)
{
    // No flat file service is attached, so the outcomes rest on the online answers alone.
    Checker->SetRegistry(Registry.get());
    const QString nipB = QStringLiteral("9542751368"), nipC = QStringLiteral("5213017228");
    AddContractor(kNip, kAccount);
    AddContractor(nipB, kOtherAccount);
    AddContractor(nipC, QStringLiteral("96114020040000310277777777"));
    TVatWhiteListEntry active;
    active.Found = true;
    active.Status = TVatListStatus::vlsActive;
    active.Name = QStringLiteral("Czynny sp. z o.o.");
    VatList->Entries.insert(kNip, active);
    // The hash already holds its own copy for kNip, so this flag affects only the entry inserted
    // next. Neither entry lists any accounts.
    active.HasVirtualAccounts = true;
    VatList->Entries.insert(nipB, active);
    Imported({Expense("a", "20000.00", kAccount), Expense("b", "21000.00", kOtherAccount),
              Expense("c", "22000.00", QStringLiteral("96114020040000310277777777"), StatementDay(2026, 3, 11))});

    const TBankWhiteListRun run = Checker->Check(Stored(), QStringLiteral("anna"), false);
    // Fatal on purpose, because the next lines index into Batches. Two payments of 10 March share
    // one query and the one of 11 March needs another, since the list is asked as of the payment
    // day.
    ASSERT_EQ(VatList->Batches.size(), 2);
    EXPECT_EQ(VatList->Batches[0].first, Day);
    QStringList firstBatch = VatList->Batches[0].second;
    // Sorted so that the test does not depend on the order of the NIPs within a batch.
    firstBatch.sort();
    EXPECT_EQ(firstBatch, (QStringList{kNip, nipB}));
    EXPECT_EQ(VatList->Batches[1].second, QStringList{nipC});
    EXPECT_EQ(ByKey("a").WhiteList.Status, bwsNotListed);
    EXPECT_EQ(ByKey("a").WhiteList.Message, QStringLiteral("rachunku nie ma na wykazie z dnia 2026-03-10"));
    // The same empty account list that makes "a" not listed is inconclusive here: with virtual
    // accounts in use, the online answer cannot rule the account out.
    EXPECT_EQ(ByKey("b").WhiteList.Status, bwsUnchecked);
    EXPECT_EQ(ByKey("b").WhiteList.Message,
              QStringLiteral("odbiorca ma rachunki wirtualne - sprawdź rachunek w pliku płaskim MF (biała lista)"));
    // This NIP has no entry in the fake list, so the payee counts as not an active taxpayer. That
    // is a definite outcome and is included in Checked.
    EXPECT_EQ(ByKey("c").WhiteList.Status, bwsNotActive);
    EXPECT_EQ(ByKey("c").WhiteList.Message, VatListStatusText(TVatListStatus::vlsNotFound) + QStringLiteral(" - sankcja nie dotyczy"));
    EXPECT_EQ(run.Checked, 2);
    EXPECT_EQ(run.Unchecked, 1);

    // A full check also repeats definite outcomes, so "a" falls back from not listed to unchecked.
    // The client's exception does not escape Check; it ends up in the message of the payment.
    VatList->Fail = true;
    Checker->Check(Stored(), QStringLiteral("anna"), false);
    EXPECT_EQ(ByKey("a").WhiteList.Status, bwsUnchecked);
    EXPECT_TRUE(ByKey("a").WhiteList.Message.startsWith(QStringLiteral("Wykaz VAT: "))) << ByKey("a").WhiteList.Message.toStdString();
}

TEST_F(BankWhiteListCheckTest, ForeignAndPartialPaymentsAreValuedByTheWholeTransaction)
{
    // Stands in for the exchange rates: EUR is converted at 4.25 and another currency gives -1,
    // which the checker takes as no rate available.
    Checker->SetPlnAmount([](const QString& ACurrency, TDateTime, Currency AAmount) {
        return ACurrency == QStringLiteral("EUR") ? Currency::Multiply(AAmount, WlZl("4.25"), TRoundingMode::HalfAwayFromZero).Round(2)
                                                  : Currency::FromInt(-1);
    });
    Imported({Expense("eur", "3000.00", kAccount)}, QStringLiteral("EUR"));
    Imported({Expense("usd", "3000.00", QString())}, QStringLiteral("USD"));
    Checker->Check(Stored(), QStringLiteral("anna"), false);
    // 3 000 EUR times 4.25 is 12 750 zł, below 15 000 zł, so the payment is settled by value and
    // needs no source.
    EXPECT_EQ(ByKey("eur").WhiteList.Status, bwsBelowLimit);
    EXPECT_EQ(ByKey("eur").WhiteList.Message, QStringLiteral("wartość transakcji 12 750,00 zł"));
    // Without a rate the limit cannot be applied, so the payment is examined anyway. It then stops
    // at the missing NIP, and the message mentions both.
    EXPECT_EQ(ByKey("usd").WhiteList.Status, bwsNoTaxId);
    EXPECT_TRUE(ByKey("usd").WhiteList.Message.endsWith(QStringLiteral("; brak kursu NBP - sprawdzono bez progu")));

    // 10 000 zł paid on a 20 000 zł purchase of a Polish supplier: the invoice's NIP and value count.
    TPurchaseInvoice p = NewPurchaseInvoice(Company, Day);
    p.Number = QStringLiteral("FZ/7/2026");
    p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
    // Written with dashes to show that the NIP is normalised before it is stored with the outcome.
    p.SupplierTaxId = QStringLiteral("123-456-32-18");
    // 16 260.16 net plus 3 739.84 VAT gives the 20 000.00 expected as the transaction value.
    p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), WlZl("16260.16"), WlZl("3739.84"), false)};
    p.Lines.clear();
    Purchases.Save(p, QStringLiteral("jan"));
    Imported({Expense("part", "10000.00", kAccount)});
    // Ties the payment to the purchase, using the id assigned by the save above. No contractor has
    // this account, so the invoice is the only place the NIP can come from.
    Statements.MarkSettled(ByKey("part").Id, bdkPurchase, p.Id, 0, p.Number, QStringLiteral("jan"), false);
    // The operation is read again after the settlement, so the object passed in carries the link
    // to the purchase.
    Checker->Check({ByKey("part")}, QStringLiteral("anna"), false);
    const TStoredBankOperation part = ByKey("part");
    EXPECT_EQ(part.WhiteList.Value, WlZl("20000.00"));
    EXPECT_EQ(part.WhiteList.TaxId, kNip);
    // The payment of 10 000 zł alone would be under the limit. Ending as unchecked shows that the
    // invoice value brought it into the check, where no source was attached to answer.
    EXPECT_EQ(part.WhiteList.Status, bwsUnchecked);
}

TEST_F(BankWhiteListCheckTest, TheZawNrPrintoutCarriesTheOperationAndThePayer)
{
    // The statement repository is mandatory, and its absence is reported by the constructor
    // instead of during a later check.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TBankWhiteListChecker(nullptr, nullptr, nullptr); }),
              QStringLiteral("Kontrola białej listy wymaga repozytorium wyciągów."));
    // The payee is active but has no account in the file, which yields the not-listed outcome that
    // the printout is about.
    FlatFile(Day, {{kNip, QString()}});
    AddContractor(kNip, kAccount);
    Checker->SetWhiteList(WhiteList.get());
    Imported({Expense("z", "20000.00", kAccount)});
    Checker->Check(Stored(), QStringLiteral("anna"), false);
    const TStoredBankOperation s = ByKey("z");
    // Stops the test here if the outcome differs, as the rest describes a payment to an unlisted
    // account.
    ASSERT_EQ(s.WhiteList.Status, bwsNotListed);

    TCompany company;
    company.Id = Company;
    company.Name = QStringLiteral("Firma Testowa sp. z o.o.");
    company.Nip = QStringLiteral("5260250274");
    // No tax office is recorded for this company, so the field is empty and the printout falls
    // back to a general description of the competent office, checked below.
    const TBankZawNrPayer payer = LoadBankZawNrPayer(&Db.Connection(), company, Day);
    EXPECT_EQ(payer.TaxOffice, QString());
    const TPrintDocument doc = BuildZawNrDocument(s, payer);
    EXPECT_EQ(doc.Title, QStringLiteral("Zawiadomienie ZAW-NR - dane do złożenia"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Firma Testowa sp. z o.o., NIP 5260250274"));
    // An empty string means that validation found nothing to report.
    EXPECT_EQ(doc.Validate(), QString());
    const QString text = doc.Text();
    // The fragments cover the fallback for the tax office, the account regrouped as two digits and
    // then fours, the deadline of 10 March plus 7 days, and the evidence saved by the check.
    for (const QString& part : {QStringLiteral("właściwy dla składającego (płacącego)"), QStringLiteral("61 1090 1014 0000 0712 1981 2874"),
                                QStringLiteral("2026.03.17 (7 dni od dnia zlecenia przelewu)"), QStringLiteral("Plik płaski 2026-03-10 nr ")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
}

} // namespace
