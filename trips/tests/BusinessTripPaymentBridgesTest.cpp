// Trip payments as cash documents and transfer orders, written by the cash and transfer stores of the same
// database, with their own rights.

#include "trips/uBusinessTripCash.h"
#include "trips/uBusinessTripTransfer.h"

#include "TripStoreSupport.h"

#include "finance/cash/uCashDeskRepository.h"
#include "finance/transfers/uTransferService.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "db/uAppDateText.h"
#include "db/uDbMigrations.h"
#include "platform/testing/MessageOf.h"

namespace {

// Two different numbers, so a test can tell the payer's account from the recipient's.
const QString kPersonNrb = QStringLiteral("61109010140000071219812874");
const QString kCompanyNrb = QStringLiteral("10105000997603123456789123");

// Gives both bridges real stores on one test database. Cash documents and transfers are read back
// through the same stores that the bridges write to.
class BusinessTripPaymentBridgesTest : public TPayrollStoreTest {
protected:
    BusinessTripPaymentBridgesTest()
    {
        // Both sets of migrations must be registered before Migrate runs, or their tables would
        // not be created.
        RegisterCashDeskMigrations();
        RegisterTransferMigrations();
        QString error;
        if (!TDbMigrator::Global().Migrate(Db.Connection(), error))
            ADD_FAILURE() << error.toStdString();
        Cash.CreateSchema();
        // A fixed today of 12 June 2025 makes the execution dates predictable.
        Transfers.SetClock([] { return EncodeDateTime(2025, 6, 12, 9, 0, 0, 0); });
        Transfers.SetCurrentUser(QStringLiteral("anna"));
    }
    // The hooks are global and may point to this fixture's connection and service, so they must
    // not outlive the test.
    ~BusinessTripPaymentBridgesTest() override { ClearTripHooks(); }

    // Returns the desk with the id given by the first save. An inactive desk is saved twice: the
    // second save changes the same desk instead of adding another.
    TCashDesk Desk(const char* ASymbol, const char* ACurrency, bool AActive = true)
    {
        TCashDesk d = TCashDesk::NewDesk(Company, EncodeDate(2025, 1, 1));
        d.Symbol = QString::fromLatin1(ASymbol);
        d.Name = QStringLiteral("Kasa %1").arg(d.Symbol);
        d.CurrencyCode = QString::fromLatin1(ACurrency);
        d.OpeningBalance = Currency::FromInt(5000);
        Cash.SaveDesk(d, QStringLiteral("anna"));
        if (!AActive) {
            d.Active = false;
            Cash.SaveDesk(d, QStringLiteral("anna"));
        }
        return d;
    }
    // A positive amount goes to the person and a negative one comes back from them. No desk,
    // account or description is set, so the bridges have to find or compose these themselves
    // unless a test fills them in.
    TTripPaymentRequest Request(const char* AAmount, const char* ACurrency = "PLN", bool AAdvance = false)
    {
        TTripPaymentRequest r;
        r.CompanyId = Company;
        r.TripNumber = QStringLiteral("DS/4/2025");
        r.PersonKind = tpkEmployee;
        r.PersonId = 7;
        r.PersonName = QStringLiteral("Nowak Anna");
        // The hour is there on purpose: the cash document is expected to carry the bare day.
        r.Date = EncodeDateTime(2025, 6, 12, 14, 0, 0, 0);
        r.Amount = Currency::FromString(QString::fromLatin1(AAmount));
        r.Currency = QString::fromLatin1(ACurrency);
        r.IsAdvance = AAdvance;
        return r;
    }
    // Calls the cash bridge directly, without the registered hooks, so these tests need no
    // Register call.
    bool ByCash(const TTripPaymentRequest& ARequest, TTripPaymentResult& AResult, QString& AError)
    {
        return CreateTripCashDocument(&Db.Connection(), ARequest, QStringLiteral("anna"), AResult, AError);
    }
    // Returns the message for the caller to compare, and checks on the way that a refused payment
    // leaves the document id at 0.
    QString CashRefusal(const TTripPaymentRequest& ARequest)
    {
        TTripPaymentResult result;
        QString error;
        EXPECT_FALSE(ByCash(ARequest, result, error));
        EXPECT_EQ(result.DocumentId, 0);
        return error;
    }
    // The same contract as CashRefusal, but through the transfer service, whose clock the fixture
    // has fixed.
    QString TransferRefusal(const TTripPaymentRequest& ARequest)
    {
        TTripPaymentResult result;
        QString error;
        EXPECT_FALSE(CreateTripTransfer(Transfers, ARequest, result, error));
        EXPECT_EQ(result.DocumentId, 0);
        return error;
    }
    // Sets up the default account that transfers are paid from; tests that create a transfer
    // expect it as the payer.
    void CompanyAccount()
    {
        TCompanyBankAccount account;
        NewCompanyAccount(account, Company);
        account.Name = QStringLiteral("Główny");
        account.AccountNumber = kCompanyNrb;
        account.IsDefault = true;
        TransferStore.SaveAccount(account);
    }

    // TransferStore must stay declared before Transfers, which keeps a pointer to it: members are
    // built in this order and destroyed in reverse.
    TCashDeskRepository Cash{&Db.Connection(), Company};
    TTransferRepository TransferStore{&Db.Connection()};
    TTransferService Transfers{&TransferStore, nullptr};
};

TEST_F(BusinessTripPaymentBridgesTest, ABalanceBecomesAKwOrAKpOfItsAmount)
{
    const TCashDesk pln = Desk("KG", "PLN");
    // The sign picks the kind and the document holds the absolute amount: -120.50 becomes a
    // receipt of 120.50. An advance changes only the title.
    const struct {
        const char* Name;
        const char* Amount;
        bool Advance;
        TCashDocumentKind Kind;
        const char* Title;
    } cases[] = {
        {"paid out", "120.50", false, cdkPayment, "Rozliczenie delegacji DS/4/2025"},
        {"returned", "-120.50", false, cdkReceipt, "Rozliczenie delegacji DS/4/2025"},
        {"advance", "300", true, cdkPayment, "Zaliczka na delegację DS/4/2025"},
    };
    for (const auto& c : cases) {
        TTripPaymentResult result;
        QString error;
        // The empty currency stands for PLN, so the only desk is found without being named in the
        // request.
        ASSERT_TRUE(ByCash(Request(c.Amount, "", c.Advance), result, error)) << c.Name << ": " << error.toStdString();
        const TCashDocument d = Cash.LoadDocument(result.DocumentId);
        EXPECT_EQ(result.Document, d.Number) << c.Name;
        EXPECT_FALSE(d.Number.isEmpty()) << c.Name;
        EXPECT_EQ(d.Kind, c.Kind) << c.Name;
        EXPECT_EQ(d.Amount, Currency::FromString(QString::fromLatin1(c.Amount)).Abs()) << c.Name;
        EXPECT_EQ(d.DeskId, pln.Id) << c.Name;
        EXPECT_EQ(d.Date, EncodeDate(2025, 6, 12)) << c.Name;
        EXPECT_EQ(d.Category, ccEmployee) << c.Name;
        EXPECT_EQ(d.EmployeeId, 7) << c.Name;
        EXPECT_EQ(d.ContractorName, QStringLiteral("Nowak Anna")) << c.Name;
        EXPECT_EQ(d.Title, QString::fromUtf8(c.Title)) << c.Name;
        EXPECT_EQ(d.Notes, QStringLiteral("Delegacje/DS/4/2025")) << c.Name;
        EXPECT_EQ(d.CreatedBy, QStringLiteral("anna")) << c.Name;
    }
    // The request still has person id 7, but for an owner it must not be stored as an employee id,
    // hence the 0 expected below.
    TTripPaymentRequest owner = Request("80");
    owner.PersonKind = tpkOwner;
    // A description replaces the composed title and is trimmed.
    owner.Description = QStringLiteral("  Dopłata za hotel  ");
    TTripPaymentResult result;
    QString error;
    ASSERT_TRUE(ByCash(owner, result, error)) << error.toStdString();
    const TCashDocument d = Cash.LoadDocument(result.DocumentId);
    EXPECT_EQ(d.Category, ccPartner);
    EXPECT_EQ(d.EmployeeId, 0);
    EXPECT_EQ(d.Title, QStringLiteral("Dopłata za hotel"));
}

TEST_F(BusinessTripPaymentBridgesTest, TheDeskMustBeActiveAndInThePaymentsCurrency)
{
    const TCashDesk pln = Desk("KG", "PLN");
    // The only EUR desk is inactive, so the search by currency must come back with nothing.
    Desk("KE", "EUR", false);
    const TCashDesk closed = Desk("KZ", "PLN", false);
    // Lower case on purpose: the message shows the code as EUR. The desk named in the request is
    // not swapped for another when its currency differs.
    TTripPaymentRequest fromSettings = Request("100", "eur", true);
    fromSettings.CashDeskId = pln.Id;
    TTripPaymentRequest inactive = Request("100");
    inactive.CashDeskId = closed.Id;
    TTripPaymentRequest missing = Request("100");
    missing.CashDeskId = 999;
    TTripPaymentRequest undated = Request("100");
    // A zero date counts as no day given.
    undated.Date = 0;
    // Whole messages are compared. The desk appears as symbol, dash and name, which is why "Kasa
    // KG - Kasa KG" repeats itself.
    const struct {
        const char* Name;
        TTripPaymentRequest Request;
        const char* Error;
    } cases[] = {
        {"no active EUR desk", Request("100", "EUR", true), "Brak aktywnej kasy firmy w walucie EUR - dodaj kasę w module Kasa."},
        {"settings desk in PLN", fromSettings, "Kasa KG - Kasa KG prowadzi walutę PLN, a wypłata jest w EUR."},
        {"inactive settings desk", inactive, "Kasa KZ - Kasa KZ jest nieaktywna - wybierz inną kasę w ustawieniach delegacji."},
        {"unknown settings desk", missing, "Nie znaleziono kasy z ustawień delegacji - wybierz kasę w ustawieniach delegacji."},
        {"zero", Request("0"), "Kwota rozliczenia wynosi 0 zł - dowód kasowy nie jest potrzebny."},
        {"no day", undated, "Podaj dzień wypłaty."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CashRefusal(c.Request), QString::fromUtf8(c.Error)) << c.Name;

    // The cash store's own refusal: the person's name is required, and "CASH" rights are checked there.
    TTripPaymentRequest nameless = Request("100");
    // Blanks count as no name. This has to run before the sign-in below, otherwise the refusal
    // could come from the rights instead.
    nameless.PersonName = QStringLiteral("  ");
    EXPECT_FALSE(CashRefusal(nameless).isEmpty());
    // From here on the user has only this one right. It is not enough to write a document, and the
    // store's reason follows the bridge's own prefix.
    SignInWith({QString::fromUtf8("CASH:podglad")});
    EXPECT_TRUE(CashRefusal(Request("100")).startsWith(QString::fromUtf8("Dowód kasowy nie powstał: ")));
    // Reading still works with this right, and shows that none of the refusals above left a
    // document on the desk.
    EXPECT_EQ(Cash.GetDocuments(TCashDocumentFilter::Create(pln.Id, 0, 0), false).size(), 0);
}

TEST_F(BusinessTripPaymentBridgesTest, TheRegisteredHooksListTheDesksAndTakeTheUsersName)
{
    // Register throws on a null connection at once, rather than leaving the failure to the first
    // payment.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TBusinessTripCash::Register(nullptr, {}); }),
              QString::fromUtf8("Most delegacji do kasy wymaga połączenia z bazą danych."));
    EXPECT_TRUE(ActiveCashDesks(&Db.Connection(), 0).empty());
    const TCashDesk pln = Desk("KG", "PLN");
    Desk("KE", "EUR");
    Desk("KZ", "PLN", false);
    // The user name is asked for through a callback; a blank answer falls back to "delegacje" as
    // the author of the document.
    TBusinessTripCash::Register(&Db.Connection(), [] { return QStringLiteral("  "); });
    const TTripCashDesks desks = TripCashDesks(Company);
    // An ASSERT, because the lines below index the list. KZ is left out as inactive, while desks
    // of both currencies are listed, KE before KG although it was saved later.
    ASSERT_EQ(desks.size(), 2u);
    EXPECT_EQ(desks[0].Name, QStringLiteral("KE - Kasa KE (EUR)"));
    EXPECT_EQ(desks[1].Id, pln.Id);
    TTripPaymentResult result;
    QString error;
    // The first argument chooses the way of payment: false goes to the cash hook, true to the
    // transfer hook.
    ASSERT_TRUE(CreateTripPayment(false, Request("50"), result, error)) << error.toStdString();
    EXPECT_EQ(Cash.LoadDocument(result.DocumentId).CreatedBy, QStringLiteral("delegacje"));
}

TEST_F(BusinessTripPaymentBridgesTest, ATransferPaysOutInZlotyToTheFoundAccount)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TBusinessTripTransfer::Register(nullptr); }),
              QString::fromUtf8("Most delegacji do przelewów wymaga usługi przelewów."));
    CompanyAccount();
    // The request carries no account, so the bridge has to take it from the person list, matching
    // person 7. The blanks around the number check that it is trimmed.
    TripPersonsHook = [](qint32, TTripPersonKind AKind) {
        TTripPersonOption o = TTripPersonOption::Make(AKind, 7, QStringLiteral("Nowak Anna"), QString());
        o.BankAccount = QStringLiteral(" ") + kPersonNrb + QStringLiteral(" ");
        return TTripPersonOptions{o};
    };
    TBusinessTripTransfer::Register(&Transfers);
    // A transfer cannot be executed in the past: with today at 12 June, a payment dated 9 June
    // moves to the 12th, while 19 June stays as it is.
    const struct {
        const char* Name;
        TDateTime Day;
        TDateTime Executed;
    } days[] = {
        {"three days ago", EncodeDate(2025, 6, 9), EncodeDate(2025, 6, 12)},
        {"next week", EncodeDate(2025, 6, 19), EncodeDate(2025, 6, 19)},
    };
    for (const auto& c : days) {
        TTripPaymentRequest r = Request("250", "", true);
        r.Date = c.Day;
        TTripPaymentResult result;
        QString error;
        ASSERT_TRUE(CreateTripPayment(true, r, result, error)) << c.Name << ": " << error.toStdString();
        TTransfer t;
        ASSERT_TRUE(TransferStore.FindTransfer(result.DocumentId, t)) << c.Name;
        EXPECT_EQ(t.ExecutionDate, c.Executed) << c.Name;
        // The document text carries the execution date, not the day asked for in the request.
        EXPECT_EQ(result.Document, QStringLiteral("Przelew ") + DateToText(c.Executed)) << c.Name;
        EXPECT_EQ(t.RecipientAccount, kPersonNrb) << c.Name;
        EXPECT_EQ(t.Amount, Currency::FromInt(250)) << c.Name;
        EXPECT_EQ(t.CurrencyCode, QStringLiteral("PLN")) << c.Name;
        EXPECT_EQ(t.Title, QString::fromUtf8("Zaliczka na delegację DS/4/2025")) << c.Name;
        EXPECT_EQ(t.Notes, QStringLiteral("Delegacje/DS/4/2025")) << c.Name;
        EXPECT_EQ(t.PayerAccount, kCompanyNrb) << c.Name;
    }
    // Long texts are cut to what the bank takes.
    TTripPaymentRequest longer = Request("10");
    // One name and one title longer than the limits: 90 characters are cut to 70 and 150 to 140.
    longer.PersonName = QString(90, u'N');
    longer.Description = QString(150, u'T');
    // The person list still offers kPersonNrb for person 7, so a different number here proves
    // which source wins.
    longer.BankAccount = kCompanyNrb;
    // Builds the transfer in memory only, so the cut texts are checked without saving.
    const TTransfer t = NewTripTransfer(Transfers.NewTransfer(Company), longer, TripRecipientAccount(longer), Transfers.Today());
    EXPECT_EQ(t.RecipientName.size(), 70);
    EXPECT_EQ(t.Title.size(), 140);
    EXPECT_EQ(t.RecipientAccount, kCompanyNrb) << "the trip's own account first";
}

TEST_F(BusinessTripPaymentBridgesTest, ATransferIsRefusedForReturnsForeignCurrenciesAndWithoutAnAccount)
{
    // With a payer account in place, the refusals below cannot be blamed on the company's side.
    CompanyAccount();
    // Without a person id or an account of its own, this request leaves the bridge nothing to pay
    // to.
    TTripPaymentRequest unknown = Request("100");
    unknown.PersonId = 0;
    unknown.PersonName = QStringLiteral("Kowal Jan");
    // The other requests have no recipient account either, yet get their own messages, so amount
    // and currency are checked before the account. The code " eur " is trimmed and put in upper
    // case before it is compared and shown.
    const struct {
        const char* Name;
        TTripPaymentRequest Request;
        const char* Error;
    } cases[] = {
        {"returned", Request("-40"), "Zwrot od osoby nie jest przelewem wychodzącym - przyjmij go dowodem KP w kasie albo wpisz numer wyciągu "
                                     "bankowego ręcznie."},
        {"zero", Request("0"), "Kwota rozliczenia wynosi 0 zł - przelew nie jest potrzebny."},
        {"EUR", Request("100", " eur "), "Przelew delegacji tylko w złotych (wypłata w EUR) - wpisz dokument ręcznie."},
        {"no account", unknown, "Brak rachunku bankowego osoby Kowal Jan - wpisz rachunek w delegacji (zakładka „Podróż”) albo w kartotece osoby."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferRefusal(c.Request), QString::fromUtf8(c.Error)) << c.Name;

    // With its own account this request passes the bridge's checks, so what stops it is the user's
    // rights in the transfer service.
    TTripPaymentRequest withAccount = Request("100");
    withAccount.BankAccount = kPersonNrb;
    SignInWith({QString::fromUtf8("TRANSFERS:podglad")});
    EXPECT_TRUE(TransferRefusal(withAccount).startsWith(QString::fromUtf8("Przelew nie powstał: ")));
    TTransferFilter all;
    all.CompanyId = Company;
    // Covers the whole test: no refused request may leave a transfer behind.
    EXPECT_TRUE(TransferStore.GetTransfers(all).empty());
}

} // namespace
