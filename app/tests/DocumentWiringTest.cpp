// The document modules joined through the documents hub: the purchase list's and the KSeF inbox's
// callbacks, the supplier check, the bank statement's purchase editor, the cash-method checks of the invoice
// list, the program-wide hooks and the reminders after start.

#include "app/tests/AppTestSupport.h"

#include "app/uVerbilDocumentWiring.h"
#include "assets/register/uFixedAssetRepository.h"
#include "contractors/register/uContractorCheckHistory.h"
#include "corrections/uCorrectionLinks.h"
#include "finance/settlements/uArrearsInterestForm.h"
#include "finance/settlements/uArrearsInterestRates.h"
#include "finance/statements/uBankStatementForm.h"
#include "finance/statements/uBankStatementRepository.h"
#include "invoices/recurring/uRecurringInvoiceRepository.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "invoices/windows/uInvoicesForm.h"
#include "invoices/windows/ufrmInvoice.h"
#include "invoices/windows/ufrmInvoicePayments.h"
#include "db/testing/FixedSessionUser.h"
#include "db/uDbTransaction.h"
#include "ksef/inbox/uKsefInboxRepository.h"
#include "ksef/inbox/uKsefInvoiceWindows.h"
#include "ksef/inbox/ufrmKsefInbox.h"
#include "ksef/uKsefSettingsRepository.h"
#include "ledger/core/uKr.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/links/uKrLinkContext.h"
#include "platform/net/HttpClient.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/LoopbackTrickleServer.h"
#include "platform/widgets/DateEdit.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uPurchaseForm.h"
#include "purchases/windows/uPurchasesForm.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatSettingsRepository.h"
#include "platform/testing/MessageOf.h"
#include "ui/testing/uAppPrzerwijPresser.h"

#include <QDeadlineTimer>
#include <QMdiArea>
#include <QThread>

#include <atomic>
#include <QMdiSubWindow>

// Tests the closures that the documents hub puts between the modules. A test prepares rates,
// settings or rows in the fixture's database, usually opens the main window so that the hub
// installs its hooks, and then calls a hook or a window's callback and compares the answer, the
// dialogs or the log. The hooks and DocumentWiringSlots are shared by the whole program, so they
// have to be gone or reset when a test ends. Rights and company come from the session given to the
// hub, so a changed Session is handed over again with SetSession. Modal windows are driven by
// steps queued beforehand.
class DocumentWiringTest : public AppTest {
protected:
    // Slots filled by a test hold lambdas that refer to its local variables, which are gone by
    // now. They are emptied before the base class cleans up, so nothing done there can call them.
    void TearDown() override
    {
        DocumentWiringSlots() = TDocumentWiringSlots();
        AppTest::TearDown();
    }

    // Main has to exist: call OpenMain first, and do not use the hub after Main.reset().
    TVerbilDocuments* Hub() { return Main->Documents(); }

    // Changes the fixture's session and hands it to the hub again, so windows opened afterwards
    // follow the new rights. A later SetSession(Session) in the same test keeps this user.
    void SignInAs(const TUser& AUser)
    {
        Session.User = AUser;
        Hub()->SetSession(Session);
    }

    void SaveRate(const char* ACurrency, TDateTime ADay, double ARate, const char* ATable)
    {
        TExchangeRate stored;
        stored.CurrencyCode = QLatin1String(ACurrency);
        stored.RateDate = ADay;
        stored.Rate = ARate;
        stored.TableNo = QLatin1String(ATable);
        Session.ExchangeRates->SaveManualRate(stored);
    }

    // Saves a purchase of 100 net and 23 tax, 123 gross, and returns it with the id that later
    // rows refer to. The schema is created here because the purchase list may not have been opened
    // yet. Numbers run FZ/1, FZ/2 and so on within a test, and the bank payment below relies on
    // its purchase being the second.
    TPurchaseInvoice SavedPurchase(const QString& ACountry, const QString& ATaxId)
    {
        TPurchaseRepository repository(&Session.Database->UniConnection(), Session.Company.Id);
        repository.CreateSchema();
        TPurchaseInvoice p = NewPurchaseInvoice(Session.Company.Id, EncodeDate(2026, 3, 2));
        p.Number = QStringLiteral("FZ/%1").arg(++FPurchases);
        p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
        p.SupplierCountry = ACountry;
        p.SupplierTaxId = ATaxId;
        p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Currency::FromInt(100), Currency::FromInt(23), false)};
        repository.Save(p, QStringLiteral("Admin"));
        return p;
    }

    // Compares the title as it was set, not the effective one, and keeps the order of the dialogs,
    // so a result can be compared with a whole list.
    QStringList MessagesTitled(const QString& ATitle) const
    {
        QStringList result;
        for (const TAppDialogOptions& d : Dialogs)
            if (d.Title == ATitle) result << d.Message;
        return result;
    }

    int FPurchases = 0;
};

// The proposal is the start of the books, or without books the first day of the previous month,
// and in either case no earlier than 1 February 2026. On 20 February 2026 without books the
// previous month would be January, so the limit lifts it to 1 February; on 5 January 2027 the
// month goes back over the year's end to 1 December 2026.
TEST_F(DocumentWiringTest, KsefInboxProposesItsFirstDownloadFromTheBooksNeverBeforeFebruary2026)
{
    struct TCase {
        const char* Name;
        TDateTime Books, Today, Expected;
    };
    const TCase cases[] = {
        {"books from 2025", EncodeDate(2025, 1, 1), EncodeDate(2026, 4, 10), EncodeDate(2026, 2, 1)},
        {"books later than February", EncodeDate(2026, 6, 1), EncodeDate(2026, 7, 3), EncodeDate(2026, 6, 1)},
        {"no books: the previous month", 0, EncodeDate(2026, 4, 10), EncodeDate(2026, 3, 1)},
        {"no books in February 2026", 0, EncodeDate(2026, 2, 20), EncodeDate(2026, 2, 1)},
        {"no books in January", 0, EncodeDate(2027, 1, 5), EncodeDate(2026, 12, 1)},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(KsefInboxDefaultFrom(c.Books, c.Today), c.Expected) << c.Name;

    // The window takes the books' start through the ledger: a fiscal year of 2025.
    TKrYear year;
    // A year starting on 1 January 2025 lies before the limit, so the window has to show 1
    // February 2026 whatever day the test runs on.
    InitKrYear(year, Session.Company.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    Session.Books->Books().CreateYear(year, QStringLiteral("Admin"));
    TKsefSettingsRepository settings(&Session.Database->UniConnection());
    settings.SetEnvironment(Session.Company.Id, TKsefEnvironment::keProduction, QStringLiteral("Admin"));
    OpenMain();
    Hub()->Show(QStringLiteral("KSEF_INBOX"));
    auto* inbox = qobject_cast<TfrmKsefInbox*>(TAppMdi::FindWindow(QStringLiteral("KSEF_INBOX")));
    ASSERT_TRUE(inbox);
    EXPECT_EQ(inbox->DateFromEdit()->Date(), QDate(2026, 2, 1));
    // Its callbacks reach the other windows and the hub's shared objects.
    EXPECT_TRUE(inbox->OnTransferred);
    EXPECT_TRUE(inbox->OnContractorsAdded);
    EXPECT_TRUE(inbox->PlnAmount);
    // The same objects as the hub's, compared by address: a check made in the inbox is then known
    // to the other windows too.
    EXPECT_EQ(inbox->CheckHistory, Hub()->CheckHistory());
    EXPECT_EQ(inbox->ContractorRegistry, Hub()->ContractorRegistry());
}

TEST_F(DocumentWiringTest, KsefInboxOpensItsDocumentsOnlyWithTheViewRightOfTheirWindow)
{
    OpenMain();
    SignInAs(Clerk({{QStringLiteral("KSEF_INBOX"), {upView}}}));
    // True means the request was dealt with, here by telling the user why nothing opens. False is
    // the answer for a document that is gone, as with id 7 further down.
    EXPECT_TRUE(OpenKsefInboxDocument(*Hub(), TKsefInboxKind::kikPurchase, 5));
    EXPECT_TRUE(OpenKsefInboxDocument(*Hub(), TKsefInboxKind::kikSales, 6));
    EXPECT_EQ(MessagesTitled(QStringLiteral("Faktury z KSeF")),
              QStringList({QStringLiteral("Brak uprawnienia do okna „Dokumenty zakupu” - dokumentu nie można otworzyć."),
                           QStringLiteral("Brak uprawnienia do okna „Faktury sprzedaży” - dokumentu nie można otworzyć.")}));
    EXPECT_FALSE(TAppMdi::FindWindow(QStringLiteral("PURCHASES")));

    // With the right the purchase list opens on the document; one deleted meanwhile answers False, and the
    // inbox comes back to the front.
    ASSERT_TRUE(Session.Users->FindByLogin(QStringLiteral("Admin"), Session.User));
    Hub()->SetSession(Session);
    TKsefSettingsRepository settings(&Session.Database->UniConnection());
    settings.SetEnvironment(Session.Company.Id, TKsefEnvironment::keProduction, QStringLiteral("Admin"));
    Hub()->Show(QStringLiteral("KSEF_INBOX"));
    auto* inbox = qobject_cast<TfrmKsefInbox*>(TAppMdi::FindWindow(QStringLiteral("KSEF_INBOX")));
    ASSERT_TRUE(inbox);
    // No purchase has been saved yet, so id 7 cannot exist. The list opens all the same and says
    // so in its status line, and then the inbox is brought back in front of it.
    EXPECT_FALSE(OpenKsefInboxDocument(*Hub(), TKsefInboxKind::kikPurchase, 7));
    auto* list = qobject_cast<TfrmPurchases*>(TAppMdi::FindWindow(QStringLiteral("PURCHASES")));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->StatusText(), QStringLiteral("Dokument zakupu o identyfikatorze 7 nie istnieje - mógł zostać usunięty na innym stanowisku."));
    ASSERT_TRUE(TAppMdi::MdiArea()->activeSubWindow());
    EXPECT_EQ(TAppMdi::MdiArea()->activeSubWindow()->widget(), inbox);

    // Documents the inbox transferred show in the open purchase list at once.
    EXPECT_TRUE(list->Items().isEmpty());
    // Written past the open list, which goes on showing no rows until the callback makes it read
    // again.
    SavedPurchase(QStringLiteral("PL"), QStringLiteral("1234567890"));
    ASSERT_TRUE(inbox->OnTransferred);
    inbox->OnTransferred();
    EXPECT_EQ(list->Items().size(), 1);
}

TEST_F(DocumentWiringTest, PurchaseListGetsContractorCreationOnlyWithTheAddRightOnContractors)
{
    OpenMain();
    SignInAs(Clerk({{QStringLiteral("PURCHASES"), {upView}}, {QStringLiteral("CONTRACTORS"), {upView}}}));
    Hub()->ShowPurchases();
    auto* list = qobject_cast<TfrmPurchases*>(TAppMdi::FindWindow(QStringLiteral("PURCHASES")));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->SupplierCheck);
    ASSERT_TRUE(list->VatProportionFunc);
    EXPECT_NO_THROW(list->VatProportionFunc(2026));
    EXPECT_FALSE(list->ContractorCreator);
    EXPECT_FALSE(list->OnSuppliersLinked);
    EXPECT_FALSE(list->ContractorRepository());
    list->close();
    // Closing may finish only in a later turn of the event loop. Without the wait the next
    // ShowPurchases could find the clerk's list and bring it back without the administrator's
    // callbacks.
    ASSERT_TRUE(QTest::qWaitFor([] { return !TAppMdi::FindWindow(QStringLiteral("PURCHASES")); }, 2000));

    ASSERT_TRUE(Session.Users->FindByLogin(QStringLiteral("Admin"), Session.User));
    Hub()->SetSession(Session);
    Hub()->ShowPurchases();
    list = qobject_cast<TfrmPurchases*>(TAppMdi::FindWindow(QStringLiteral("PURCHASES")));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->ContractorCreator);
    EXPECT_TRUE(list->OnSuppliersLinked);
    EXPECT_EQ(list->ContractorRepository(), Hub()->ContractorRepository());
}

TEST_F(DocumentWiringTest, SupplierCheckLooksUpTheTaxIdAndPutsAWhiteListWarningFirst)
{
    OpenMain();
    TContractorCheckHistory* history = Hub()->CheckHistory();
    ASSERT_TRUE(history);
    TContractorCheck vat;
    vat.TaxId = QStringLiteral("1234567890");
    vat.Name = QStringLiteral("Dostawca sp. z o.o.");
    vat.CheckedAt = EncodeDate(2026, 3, 1);
    vat.VatStatus = TVatStatus::vsActive;
    TContractorCheck account = vat;
    // Four days newer than the plain VAT check. A lookup that simply took the latest entry would
    // show 05.03.2026 instead of the expected 01.03.2026.
    account.CheckedAt = EncodeDate(2026, 3, 5);
    account.Account = QStringLiteral("61109010140000071219812874");
    account.AccountStatus = TWhiteListStatus::wlListed;
    history->Add({vat, account});

    // Written with the PL prefix, blanks and hyphens: found by its ten digits; the account check does not count.
    const TPurchaseInvoice checked = SavedPurchase(QStringLiteral(" pl "), QStringLiteral("PL 123-456-78-90"));
    EXPECT_EQ(PurchaseSupplierCheckText(*Hub(), checked, EncodeDate(2026, 3, 20)),
              vat.StatusText() + QStringLiteral(" (sprawdzono 01.03.2026, nie przy tej fakturze)"));
    // The same ten digits under another country must not find the Polish supplier's check.
    const TPurchaseInvoice foreign = SavedPurchase(QStringLiteral("DE"), QStringLiteral("1234567890"));
    EXPECT_EQ(PurchaseSupplierCheckText(*Hub(), foreign, EncodeDate(2026, 3, 20)), QStringLiteral("status VAT nie był sprawdzany"));

    // A payment of it not checked on the white list: the warning leads, the supplier's status follows.
    TBankStatementRepository statements(&Session.Database->UniConnection(), Session.Company.Id);
    statements.CreateSchema();
    TBankStatement statement;
    statement.Account = QStringLiteral("61109010140000071219812874");
    statement.CurrencyCode = QStringLiteral("PLN");
    TBankOperation op;
    op.Key = QStringLiteral("k1");
    op.BookingDate = op.ValueDate = EncodeDate(2026, 3, 10);
    // Negative because the money leaves the account: 100 net and 23 tax of the purchase FZ/2, the
    // second one saved in this test.
    op.Amount = Currency::FromInt(-123);
    op.Title = QStringLiteral("FZ/2");
    op.CounterpartyName = QStringLiteral("Dostawca");
    statement.Operations = {op};
    statements.Import({statement}, QStringLiteral("wyciag.csv"), QStringLiteral("Admin"));
    const TStoredBankOperations stored = statements.Operations(false);
    ASSERT_EQ(stored.size(), 1u);
    // This link leads from the purchase to the operation whose white list result is saved next.
    statements.MarkSettled(stored[0].Id, bdkPurchase, foreign.Id, 0, QStringLiteral("Faktura zakupu FZ/2"), QStringLiteral("Admin"), true);
    TBankWhiteListInfo unchecked;
    unchecked.Status = bwsUnchecked;
    unchecked.Message = QStringLiteral("brak połączenia");
    statements.SaveWhiteList(stored[0].Id, unchecked);
    const QString text = PurchaseSupplierCheckText(*Hub(), foreign, EncodeDate(2026, 3, 20));
    EXPECT_TRUE(text.startsWith(QStringLiteral("UWAGA: zapłata"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(". Dostawca: status VAT nie był sprawdzany"))) << text.toStdString();
}

// A foreign gross amount is turned into zloty at the last rate before the day of issue. For an
// invoice of 13 March 100 EUR becomes 100 × 4.2615 = 426.15, since the rate of 13 March itself
// (430.00) does not count. The answer -1 says that there is no converted amount, either because
// none is needed or because no earlier rate is stored.
TEST_F(DocumentWiringTest, SupplierCheckWeighsForeignAmountsInZlotyAndPlnOnesNot)
{
    SaveRate("EUR", EncodeDate(2026, 3, 12), 4.2615, "050/A/NBP/2026");
    SaveRate("EUR", EncodeDate(2026, 3, 13), 4.3000, "051/A/NBP/2026");
    OpenMain();
    struct TCase {
        const char* Name;
        const char* Currency;
        TDateTime Issued;
        const char* Expected;
    };
    const TCase cases[] = {
        {"PLN", "PLN", EncodeDate(2026, 3, 13), "-1"},
        {"no currency", "", EncodeDate(2026, 3, 13), "-1"},
        {"euro: the last table before the issue", " eur ", EncodeDate(2026, 3, 13), "426.15"},
        {"euro without a rate", "EUR", EncodeDate(2026, 3, 1), "-1"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SupplierCheckPlnGross(*Hub(), QLatin1String(c.Currency), c.Issued, Currency::FromInt(100)),
                  Currency::FromString(QLatin1String(c.Expected)))
            << c.Name;
}

TEST_F(DocumentWiringTest, IssueHookStaysOneHubClosureInFrontOfTheContractorChecks)
{
    OpenMain();
    // If every SetSession wrapped the hook it finds, ten more rounds would leave a chain that
    // handles one issued invoice many times over.
    for (int i = 0; i < 10; ++i)
        Hub()->SetSession(Session);
    const auto hook = std::dynamic_pointer_cast<TVerbilIssuedInvoiceHook>(InvoiceIssueHook());
    ASSERT_TRUE(hook);
    ASSERT_TRUE(hook->Previous());
    // What lies behind must be of another type: one more hub hook there would mean a chain.
    EXPECT_FALSE(std::dynamic_pointer_cast<TVerbilIssuedInvoiceHook>(hook->Previous()));

    // The hooks are shared by the program, so they have to go with the window; one left behind
    // would outlive the hub it serves.
    Main.reset();
    EXPECT_FALSE(InvoiceIssueHook());
    EXPECT_FALSE(PurchaseRateHook());
    EXPECT_FALSE(CorrectionDocumentOpener());
    EXPECT_FALSE(InvoiceVatDefaultsLookup());
}

// The outer hook calls the one behind it first, and the cash register check must run even if that
// one raises. The exception still reaches the caller afterwards. The hook is built by hand here,
// so no main window is needed.
TEST_F(DocumentWiringTest, IssuedInvoiceIsCheckedForTheCashRegisterAlsoWhenTheFirstHookRaised)
{
    struct TRaisingHook : TInvoiceStateHook {
        void InvoiceStateChanged(TInvoiceRepository&, const TInvoice&, bool, const QString&) override
        {
            throw Exception(QStringLiteral("rejestr niedostępny"));
        }
    };
    QList<int> asked;
    DocumentWiringSlots().FiscalObligationAfterInvoice = [&](TDbConnection&, const TCompany& ACompany, int AInvoiceId, TDateTime) {
        EXPECT_EQ(ACompany.Id, Session.Company.Id);
        asked << AInvoiceId;
        if (AInvoiceId == 4)
            throw Exception(QStringLiteral("brak danych kasy"));
        return QStringLiteral("Sprzedaż wymaga kasy rejestrującej.");
    };
    TInvoiceRepository repository(&Session.Database->UniConnection(), Session.Company.Id);
    TInvoice invoice;
    invoice.Id = 3;
    invoice.Number = QStringLiteral("FV/3");
    TVerbilIssuedInvoiceHook hook(std::make_shared<TRaisingHook>());
    EXPECT_THROW(hook.InvoiceStateChanged(repository, invoice, false, QStringLiteral("Admin")), Exception);
    EXPECT_EQ(asked, QList<int>({3}));
    EXPECT_EQ(MessagesTitled(QStringLiteral("Obowiązek kasy rejestrującej")), QStringList({QStringLiteral("Sprzedaż wymaga kasy rejestrującej.")}));

    // A removed invoice is not checked; a failing check is logged with the number and goes no further.
    EXPECT_THROW(hook.InvoiceStateChanged(repository, invoice, true, QStringLiteral("Admin")), Exception);
    EXPECT_EQ(asked.size(), 1);
    invoice.Id = 4;
    invoice.Number = QStringLiteral("FV/4");
    // With no hook behind it, an exception could come only from the failing check, and that one
    // must stay inside.
    TVerbilIssuedInvoiceHook quiet(nullptr);
    EXPECT_NO_THROW(quiet.InvoiceStateChanged(repository, invoice, false, QStringLiteral("Admin")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Obowiązek kasy rejestrującej po wystawieniu faktury FV/4: brak danych kasy")));
}

// The hook leaves out the table of the day itself: asked for 13 March it answers with the rate of
// 12 March, its date and its table number. A currency without any stored rate gives rate 0 and no
// exception.
TEST_F(DocumentWiringTest, PurchaseRateIsTheInvoiceRateOfTheLastTableBeforeTheDay)
{
    SaveRate("EUR", EncodeDate(2026, 3, 12), 4.2615, "050/A/NBP/2026");
    SaveRate("EUR", EncodeDate(2026, 3, 13), 4.3000, "051/A/NBP/2026");
    OpenMain();
    ASSERT_TRUE(PurchaseRateHook());
    const TInvoiceRate rate = PurchaseRateHook()(QStringLiteral("EUR"), EncodeDate(2026, 3, 13));
    EXPECT_DOUBLE_EQ(rate.Rate, 4.2615);
    EXPECT_EQ(rate.RateDate, EncodeDate(2026, 3, 12));
    EXPECT_EQ(rate.TableNo, QStringLiteral("050/A/NBP/2026"));
    EXPECT_EQ(PurchaseRateHook()(QStringLiteral("USD"), EncodeDate(2026, 3, 13)).Rate, 0);
}

TEST_F(DocumentWiringTest, CorrectionSourcesOpenOnlyPurchasesThatStillExist)
{
    OpenMain();
    ASSERT_TRUE(CorrectionDocumentOpener());
    // Calls the opener and returns the text of the ECorrectionError it raises, so each refusal can
    // be compared as a message.
    const auto refusal = [&](TCorrectionSourceKind AKind, int AId) {
        return MessageOf<ECorrectionError>([&] { CorrectionDocumentOpener()(AKind, AId); });
    };
    EXPECT_EQ(refusal(TCorrectionSourceKind::cskNone, 7),
              QStringLiteral("Otwieranie tego rodzaju dokumentu z listy korekt nie jest dostępne w programie."));
    EXPECT_EQ(refusal(TCorrectionSourceKind::cskPurchase, 7),
              QStringLiteral("Dokument zakupu o identyfikatorze 7 nie istnieje - mógł zostać usunięty na innym stanowisku."));
    EXPECT_TRUE(TAppMdi::FindWindow(QStringLiteral("PURCHASES")));

    // The id is as missing as before, but the answer now names the right: it is checked before the
    // document is looked for.
    SignInAs(Clerk({{QStringLiteral("CORRECTIONS"), {upView}}}));
    EXPECT_EQ(refusal(TCorrectionSourceKind::cskPurchase, 7),
              QStringLiteral("Brak uprawnienia do okna „Dokumenty zakupu” - dokumentu nie można otworzyć."));
}

// The payment reminder is made to raise; it may only leave a line in the log, while the recurring
// invoices and the cash register still get their dialogs.
TEST_F(DocumentWiringTest, RemindersAskAboutDueRecurringInvoicesAndAFailureLeavesTheNextToRun)
{
    // Fixes today at 15 February 2026. With the first date 10 January and issue day 10 the
    // invoices of 10 January and 10 February are due and that of 10 March is not, which makes the
    // 2 expected below.
    TFakeClock clock(QDateTime(QDate(2026, 2, 15), QTime(9, 0)));
    Session.Database->UniConnection().ExecSQL(
        QStringLiteral("UPDATE firma SET adres_linia1 = 'ul. Polna 1', adres_linia2 = '00-950 Warszawa'"));
    TInvoiceRepository invoices(&Session.Database->UniConnection(), Session.Company.Id);
    invoices.CreateSchema();
    invoices.EnsureDefaultSeries();
    TInvoice source = DraftInvoice(Session.Company.Id);
    source.IssueDate = source.SaleDate = EncodeDate(2025, 12, 10);
    TInvoiceSeries series;
    ASSERT_TRUE(invoices.FindDefaultSeries(TInvoiceKind::ikVat, series));
    source.SeriesId = series.Id;
    invoices.Save(source, QStringLiteral("Admin"));
    TRecurringInvoiceRepository recurring(&invoices);
    TRecurringTemplate t;
    t.Name = QStringLiteral("Abonament");
    // The template refers to an issued invoice, so the draft is issued here and the id taken from
    // the result.
    t.SourceInvoiceId = invoices.Issue(source.Id, QStringLiteral("Admin")).Id;
    t.FirstDate = EncodeDate(2026, 1, 10);
    t.IssueDay = 10;
    t.LastDate = TRecurringSchedule::EndlessDate();
    recurring.Save(t, QStringLiteral("Admin"));
    ASSERT_EQ(TRecurringInvoiceRepository::DueCount(&Session.Database->UniConnection(), Session.Company.Id, Date()), 2);

    DocumentWiringSlots().PendingPaymentReminders = [](TInvoiceRepository&, const TCompany&, TDateTime) -> int {
        throw Exception(QStringLiteral("brak tabeli przypomnień"));
    };
    DocumentWiringSlots().FiscalObligationReminder = [](TDbConnection&, const TCompany&, TDateTime) {
        return QStringLiteral("Przekroczysz limit sprzedaży bez kasy.");
    };
    OpenMain();
    // Opening the window may have asked already; from here the dialogs belong to the one explicit
    // check.
    Dialogs.clear();
    Hub()->CheckReminders();
    // Two dialogs and no third: the failed payment count neither asks nor shows its error.
    ASSERT_EQ(Dialogs.size(), 2);
    EXPECT_EQ(Dialogs[0].Message, QStringLiteral("Faktury cykliczne do wystawienia (także zaległe): 2. Otworzyć listę „Do wystawienia”?"));
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("Faktury cykliczne"));
    EXPECT_EQ(Dialogs[1].Message, QStringLiteral("Przekroczysz limit sprzedaży bez kasy."));
    EXPECT_EQ(Dialogs[1].Title, QStringLiteral("Obowiązek kasy rejestrującej"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Przypomnienie o płatnościach do wysłania: brak tabeli przypomnień")));

    // Without the view right on invoices nothing is asked about them.
    SignInAs(Clerk({{QStringLiteral("FISCAL"), {upView}}}));
    // The clerk holds only FISCAL, so the two invoices that are still due stay unmentioned while
    // the cash register reminder goes on.
    Dialogs.clear();
    Hub()->CheckReminders();
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("Obowiązek kasy rejestrującej"));
}

// The start-up count of payment reminders runs on a worker with its own connection: while it counts, the
// window thread goes on handling its events, and the question comes once the count is in.
TEST_F(DocumentWiringTest, PaymentReminderCountRunsOffTheWindowThread)
{
    // Written by the window thread and read by the counting worker, hence atomic.
    std::atomic<bool> windowHandled{false};
    QStringList events;
    QThread* countThread = nullptr;
    bool ownConnection = false;
    DocumentWiringSlots().PendingPaymentReminders = [&](TInvoiceRepository& AInvoices, const TCompany& ACompany, TDateTime) {
        countThread = QThread::currentThread();
        ownConnection = &AInvoices.Connection() != &Session.Database->UniConnection() && ACompany.Id == Session.Company.Id;
        events << QStringLiteral("count started");
        // qApp lives on the window thread, so this queued call is carried out only if that thread
        // handles events while the count is still waiting here.
        QMetaObject::invokeMethod(qApp, [&windowHandled] { windowHandled = true; }, Qt::QueuedConnection);
        // Bounded only against a hang: the window thread answers long before.
        QDeadlineTimer limit(20000);
        // Sleeps in steps of 1 ms until the flag is set or the 20 s are over. A thread that stood
        // waiting for the count would not set it, and the next entry would read "window blocked".
        while (!windowHandled && !limit.hasExpired())
            QThread::msleep(1);
        events << (windowHandled ? QStringLiteral("window handled an event") : QStringLiteral("window blocked"));
        return 3;
    };
    OpenMain();
    // Opening the company counted once already; the check is followed from here.
    events.clear();
    // Reset with the rest: a flag left true by the count at opening would end the wait at once and
    // prove nothing.
    windowHandled = false;
    countThread = nullptr;
    Dialogs.clear();
    Hub()->CheckReminders();
    for (const TAppDialogOptions& d : Dialogs)
        if (d.Title == QStringLiteral("Przypomnienia o płatnościach"))
            events << d.Message;
    EXPECT_NE(countThread, nullptr);
    EXPECT_NE(countThread, QThread::currentThread());
    EXPECT_TRUE(ownConnection);
    EXPECT_EQ(events, QStringList({QStringLiteral("count started"), QStringLiteral("window handled an event"),
                                   QStringLiteral("Przypomnienia o płatnościach do wysłania: 3. Otworzyć listę?")}))
        << events.join(u'|').toStdString();
}

TEST_F(DocumentWiringTest, InvoiceListChecksCashMethodPaymentsAndTheInvoiceWindowTakesTheExemptionDefaults)
{
    OpenMain();
    ASSERT_TRUE(InvoiceVatDefaultsLookup());
    EXPECT_NO_THROW(InvoiceVatDefaultsLookup()(EncodeDate(2026, 3, 1)));
    Hub()->ShowInvoices();
    auto* list = qobject_cast<TfrmInvoices*>(TAppMdi::FindWindow(QStringLiteral("INVOICES")));
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->PaymentCheck());
    ASSERT_TRUE(list->OnPaymentsChanged());
    // An invoice outside the cash method: its payments are free and nothing is rebuilt.
    TInvoiceReceivedPayment payment;
    payment.InvoiceId = 12345;
    payment.PaymentDate = EncodeDate(2026, 3, 3);
    EXPECT_EQ(list->PaymentCheck()(payment), QString());
    EXPECT_EQ(list->OnPaymentsChanged()(12345), QString());

    // A cash-method invoice: no payment may be added or removed in a month whose JPK was accepted.
    TDbConnection& connection = Session.Database->UniConnection();
    TDbQuery invoice(connection, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, "
                                                "data_sprzedazy, suma_brutto, metoda_kasowa) VALUES (:f, 'VAT', 2, 'FV/1/03/2026', "
                                                "'2026-03-02 00:00:00.000', '2026-03-02 00:00:00.000', 123, 1)"));
    invoice.ParamByName(QStringLiteral("f")).SetAsInteger(Session.Company.Id);
    invoice.ExecSQL();
    // Taken before the next insert on this connection replaces it.
    payment.InvoiceId = static_cast<int>(connection.LastInsertId());
    // Makes March 2026 a month with an accepted file that has not been reopened, so March answers
    // vplAccepted while April stays free.
    TDbQuery jpk(connection, QStringLiteral("INSERT INTO rejestr_vat_jpk (id_firma, rok, miesiac, wariant, cel, srodowisko, nazwa_pliku, "
                                            "plik_xml, skrot_pliku, numer_referencyjny, kod_statusu, data_utworzenia, korekta_otwarta) "
                                            "VALUES (:f, 2026, 3, 1, 1, 'PROD', 'JPK.xml', '<JPK/>', 'skrot', 'R1', 200, "
                                            "'2026-04-10 10:00:00.000', 0)"));
    jpk.ParamByName(QStringLiteral("f")).SetAsInteger(Session.Company.Id);
    jpk.ExecSQL();
    EXPECT_EQ(list->PaymentCheck()(payment), QStringLiteral("Faktura z metodą kasową VAT - zapłaty z tego okresu nie można dodać ani usunąć. ")
                                                 + TVatRegisterRepository::LockedMessage(TVatPeriodLock::vplAccepted, 2026, 3));
    payment.PaymentDate = EncodeDate(2026, 4, 3);
    EXPECT_EQ(list->PaymentCheck()(payment), QString()) << "an open month";
    // The recalculation is part of the payment's write: inside its transaction.
    QString recalculated;
    RunInTransaction(connection, [&] { recalculated = list->OnPaymentsChanged()(payment.InvoiceId); });
    EXPECT_TRUE(recalculated.startsWith(QStringLiteral("Ewidencja VAT (metoda kasowa) przeliczona.")));

    // Without a company the invoice window goes without the defaults.
    TVerbilSession none = Session;
    none.Company = TCompany();
    Hub()->SetSession(none);
    EXPECT_FALSE(InvoiceVatDefaultsLookup());
}

TEST_F(DocumentWiringTest, BankStatementGetsThePurchaseEditorOnlyWithTheSettleRight)
{
    OpenMain();
    struct TCase {
        const char* Name;
        TUser User;
        bool Editor;
    };
    TUser admin;
    ASSERT_TRUE(Session.Users->FindByLogin(QStringLiteral("Admin"), admin));
    // The editor needs both upEdit on SETTLEMENTS and upAdd on PURCHASES. The second case has only
    // the latter and the third only the former, so the lack of either right is tried on its own.
    const TCase cases[] = {
        {"administrator", admin, true},
        {"view on settlements", Clerk({{QStringLiteral("SETTLEMENTS"), {upView}}, {QStringLiteral("PURCHASES"), {upAdd}}}), false},
        {"settles, may not add purchases", Clerk({{QStringLiteral("SETTLEMENTS"), {upEdit}}, {QStringLiteral("PURCHASES"), {upView}}}), false},
    };
    for (const TCase& c : cases) {
        SignInAs(c.User);
        // seen tells a window that never came from one that came without the editor; for the two
        // clerks both would leave editor false.
        bool seen = false, editor = false;
        // Queued before Run, because Run does not return while the modal window is open; the
        // window's own event loop carries out the step.
        QTimer::singleShot(0, [&] {
            static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmBankStatement*>(QApplication::activeModalWidget()); }, 3000));
            if (auto* form = qobject_cast<TfrmBankStatement*>(QApplication::activeModalWidget())) {
                seen = true;
                editor = static_cast<bool>(form->PurchaseEditor());
                form->reject();
            }
        });
        Hub()->Run(QStringLiteral("ShowBankStatement"));
        EXPECT_TRUE(seen) << c.Name;
        EXPECT_EQ(editor, c.Editor) << c.Name;
    }
    SignInAs(admin);
    ExpectModalFromRibbonPasses<TfrmBankStatement>(QStringLiteral("ShowBankStatement"));
}

// The statement's matching asks KSeF as the program's other KSeF calls do: the exchange on a worker, the main
// thread going on, and "Przerwij" ending the lookup with a note instead of a frozen window.
TEST_F(DocumentWiringTest, BankStatementAsksKsefForCollectiveIdsOffTheMainThread)
{
    OpenMain();
    TLoopbackTrickleServer silent(1, 60000);
    // Stands in for KSeF but sends a real request over the program's HTTP client, so the waiting,
    // the worker and the interruption are those of a genuine exchange. The response timeout of 10
    // s bounds the wait if the interruption should fail.
    struct TSilentKsef : IKsefCollectiveIdProvider {
        QUrl Url;
        QString Generate(const TKsefCollectiveInvoices&) override { return {}; }
        QStringList InvoicesOf(const QString&) override
        {
            THttpRequest request;
            request.Url = Url;
            request.ResponseTimeoutMs = 10000;
            THttpClient::Send(request);
            return {};
        }
    };
    auto ksef = std::make_shared<TSilentKsef>();
    ksef->Url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.Port()));
    // A reference to the program-wide entry, so assigning to it replaces the service for every
    // hub. The registered function is kept to be put back.
    auto& create = VerbilDocumentServices().CreateKsefCollectiveIds;
    const auto registered = create;
    create = [ksef](TVerbilDocuments&) -> IKsefCollectiveIdProviderPtr { return ksef; };

    // found starts as true, so that false afterwards can come only from the lookup's own answer.
    bool seen = false, found = true, pressed = false, wentOn = false;
    QString note;
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmBankStatement*>(QApplication::activeModalWidget()); }, 3000));
        if (auto* form = qobject_cast<TfrmBankStatement*>(QApplication::activeModalWidget())) {
            seen = true;
            TBankCollectiveLookup lookup(form->Settlement()->CollectiveIds());
            QStringList invoices;
            // Has to exist before the lookup, since TryInvoicesOf holds up this step until the
            // exchange ends or is interrupted.
            TAppPrzerwijPresser presser(500);
            found = lookup.TryInvoicesOf(QStringLiteral("IDZ-1234567890-ABC"), invoices);
            pressed = presser.Pressed();
            wentOn = presser.ThreadWentOn();
            note = lookup.Error();
            form->reject();
        }
    });
    Hub()->Run(QStringLiteral("ShowBankStatement"));
    // Put back before the first ASSERT: a failed one leaves the test at once and the replacement
    // would stay for the tests after it.
    create = registered;
    ASSERT_TRUE(seen);
    EXPECT_TRUE(pressed) << "no progress window with Przerwij";
    EXPECT_TRUE(wentOn) << "the main thread stood still during the exchange";
    EXPECT_FALSE(found);
    EXPECT_FALSE(note.isEmpty());
}

// The office comes from the VAT settings in force today, and missing settings give an empty code
// and no error. That is asked twice: before the schema is created here and with a schema that
// holds no settings.
TEST_F(DocumentWiringTest, HubGivesTheTaxOfficeOfTodaysVatSettings)
{
    TFakeClock clock(QDateTime(QDate(2026, 4, 10), QTime(9, 0)));
    OpenMain();
    EXPECT_EQ(Hub()->CompanyTaxOfficeCode(), QString());
    TVatSettingsRepository vat(&Session.Database->UniConnection());
    vat.CreateSchema();
    EXPECT_EQ(Hub()->CompanyTaxOfficeCode(), QString()) << "no settings yet";
    TVatSettings settings;
    TVatSettings::Init(settings, Session.Company.Id, EncodeDate(2026, 1, 1));
    settings.TaxOfficeCode = QStringLiteral("1471");
    TVatSettingsContext context = TVatSettingsContext::Create(EncodeDate(2026, 1, 1));
    context.HasPreviousYearData = true;
    vat.SaveVat(settings, context);
    EXPECT_EQ(Hub()->CompanyTaxOfficeCode(), QStringLiteral("1471"));
}

TEST_F(DocumentWiringTest, SupplierCheckOfAPurchaseFromKsefTakesTheChecksOfItsEntryInZloty)
{
    // The entry's 4 000 EUR become 4 000 × 4.30 = 17 200 zł. Read as a plain number, 4 000 would
    // stay below 15 000, and so would the purchase itself with its 123 gross, so the warning shows
    // both the conversion and the use of the entry's amount.
    SaveRate("EUR", EncodeDate(2026, 3, 12), 4.30, "050/A/NBP/2026");
    OpenMain();
    const TPurchaseInvoice purchase = SavedPurchase(QStringLiteral("PL"), QStringLiteral("1234567890"));
    TKsefInboxRepository inbox(&Session.Database->UniConnection(), Session.Company.Id);
    inbox.CreateSchema();
    // id_faktura_zakupu joins the inbox entry to the saved purchase; FindByPurchase follows it
    // below. The currency is stored as ' eur' to show that blanks and case do not matter.
    TDbQuery q(Session.Database->UniConnection(),
               QStringLiteral("INSERT INTO ksef_faktura (id_firma, srodowisko, kierunek, numer_ksef, data_wystawienia, brutto, waluta, "
                              "id_faktura_zakupu) VALUES (:f, 'PROD', 2, '1234567890-20260313-010203040506-07', "
                              "'2026-03-13 00:00:00.000', 4000, ' eur', :p)"));
    q.ParamByName(QStringLiteral("f")).SetAsInteger(Session.Company.Id);
    q.ParamByName(QStringLiteral("p")).SetAsInteger(purchase.Id);
    q.ExecSQL();
    TKsefInboxItem entry;
    ASSERT_TRUE(inbox.FindByPurchase(purchase.Id, entry));

    TContractorCheck taxId;
    taxId.TaxId = QStringLiteral("1234567890");
    taxId.CheckedAt = EncodeDate(2026, 3, 1);
    taxId.VatStatus = TVatStatus::vsActive;
    TContractorCheck account = taxId;
    account.Account = QStringLiteral("61109010140000071219812874");
    account.AccountStatus = TWhiteListStatus::wlNotListed;
    // Kind and id tie the account check to the inbox entry, not to the purchase made from it. The
    // supplier check therefore has to go from the purchase to its entry to find it.
    account.DocumentKind = QStringLiteral("KSEF");
    account.DocumentId = entry.Id;
    Hub()->CheckHistory()->Add({taxId, account});

    // 4 000 EUR at the rate of 12 March is over 15 000 zł, paid to an account off the list.
    const QString text = PurchaseSupplierCheckText(*Hub(), purchase, EncodeDate(2026, 3, 20));
    EXPECT_TRUE(text.startsWith(QStringLiteral("UWAGA: płatność powyżej 15 000 zł (") + FormatCurr(QStringLiteral(",0.00"), Currency::FromInt(17200))
                                + QStringLiteral(" zł po kursie NBP) na rachunek spoza wykazu")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("nie przy tej fakturze"))) << text.toStdString();
}

TEST_F(DocumentWiringTest, AnInvoiceClerkWithoutVatRightsPaysACashInvoiceAndTheRegisterHoldsWhatFellDue)
{
    TDbConnection& connection = Session.Database->UniConnection();
    TVatSettingsRepository vat(&connection);
    vat.CreateSchema();
    TVatSettings settings;
    TVatSettings::Init(settings, Session.Company.Id, EncodeDate(2026, 1, 1));
    settings.Period = TVatPeriod::vpQuarterly;
    settings.CashMethod = true;
    settings.CashMethodNoticeDate = EncodeDate(2025, 12, 1);
    settings.TaxOfficeCode = QStringLiteral("0202");
    // The context is of 10 December 2025: after the notice of 1 December and before the settings
    // start on 1 January.
    vat.SaveVat(settings, TVatSettingsContext::Create(EncodeDate(2025, 12, 10)));
    OpenMain();
    Hub()->ShowInvoices();
    auto* list = qobject_cast<TfrmInvoices*>(TAppMdi::FindWindow(QStringLiteral("INVOICES")));
    ASSERT_TRUE(list);

    // An issued cash-method invoice of 123,00 to a buyer from abroad (no status query), supplied in March.
    TDbQuery invoice(connection, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, "
                                                "data_sprzedazy, suma_brutto, metoda_kasowa) VALUES (:f, 'VAT', 2, 'FV/2/03/2026', "
                                                "'2026-03-02 00:00:00.000', '2026-03-02 00:00:00.000', 123, 0)"));
    invoice.ParamByName(QStringLiteral("f")).SetAsInteger(Session.Company.Id);
    invoice.ExecSQL();
    const int id = static_cast<int>(connection.LastInsertId());
    // Base 100 and tax 23 make up the gross of 123, which the one payment later covers in full;
    // the whole tax falls due with it.
    connection.ExecSQL(QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto, podatek) VALUES (%1, '1', 100, 23)").arg(id));
    connection.ExecSQL(QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, nazwa, kraj_identyfikatora, identyfikator_podatkowy) "
                                      "VALUES (%1, 2, 'Käufer GmbH', 'DE', 'DE123456789')")
                           .arg(id));
    TInvoiceRepository invoices(&connection, Session.Company.Id);
    TInvoiceListItem item;
    for (const TInvoiceListItem& it : invoices.List(TInvoiceListFilter()))
        if (it.Id == id)
            item = it;
    ASSERT_EQ(item.Id, id);

    // The clerk may record payments on invoices and holds no right to the VAT register.
    TFixedSessionUser::InstallGranted(QStringLiteral("anna"), {QStringLiteral("INVOICES:podglad"), QStringLiteral("INVOICES:dodawanie"),
                                                               QStringLiteral("INVOICES:edycja")}, 77);
    // Records one full payment through the payments window without showing it. The window is made
    // by hand, so it gets the two callbacks of the invoice list, which carry the link to the VAT
    // register. Returned are the result and the status text.
    const auto pay = [&](TDateTime ADay) {
        TfrmInvoicePayments form(nullptr);
        form.Initialize(&invoices, item, QStringLiteral("anna"), true);
        form.PaymentCheck() = list->PaymentCheck();
        form.OnPaymentsChanged() = list->OnPaymentsChanged();
        const bool paid = form.AddPayment(ADay, Currency::FromInt(123), TPaymentForm::pfTransfer, QStringLiteral("przelew"));
        return std::make_pair(paid, form.StatusText());
    };
    const auto entries = [&] {
        // With no rows group_concat gives NULL, read as an empty string; otherwise the months come
        // as 2026/4, without a leading zero.
        TDbQuery q(connection, QStringLiteral("SELECT group_concat(rok || '/' || miesiac, ',') FROM rejestr_vat WHERE id_faktura = :id"));
        q.ParamByName(QStringLiteral("id")).SetAsInteger(id);
        q.Open();
        return q.Fields(0).AsString();
    };
    const auto payments = [&] {
        TDbQuery q(connection, QStringLiteral("SELECT COUNT(*) FROM faktura_wplata WHERE id_faktura = :id"));
        q.ParamByName(QStringLiteral("id")).SetAsInteger(id);
        q.Open();
        return q.Fields(0).AsInteger();
    };

    // A register that cannot take the entry takes the payment back with it, with the register's message.
    connection.ExecSQL(QStringLiteral("CREATE TRIGGER test_rejestr_odmowa BEFORE INSERT ON rejestr_vat BEGIN SELECT RAISE(ABORT, 'dysk pełny'); END"));
    // The trigger stops the insert into rejestr_vat after the payment has been written, so only a
    // transaction around both can leave no payment behind.
    const auto refused = pay(EncodeDate(2026, 4, 3));
    EXPECT_FALSE(refused.first) << refused.second.toStdString();
    EXPECT_FALSE(refused.second.isEmpty());
    EXPECT_EQ(payments(), 0) << "no payment without its VAT entry";
    EXPECT_EQ(entries(), QString());
    connection.ExecSQL(QStringLiteral("DROP TRIGGER test_rejestr_odmowa"));

    const auto paid = pay(EncodeDate(2026, 4, 3));
    ASSERT_TRUE(paid.first) << paid.second.toStdString();
    EXPECT_TRUE(paid.second.contains(QStringLiteral("Ewidencja VAT (metoda kasowa) przeliczona."))) << paid.second.toStdString();
    EXPECT_EQ(payments(), 1);
    // One entry, in April and not in March, although the invoice was issued in March and the
    // settings are quarterly.
    EXPECT_EQ(entries(), QStringLiteral("2026/4")) << "the VAT fell due in the month of the payment";

    // Nobody signed in: the recalculation asks the payment's own right and refuses.
    SetSessionUser(nullptr);
    // The callback alone, without the payments window, so the refusal comes from the recalculation
    // and not from the window's own check.
    EXPECT_THROW(RunInTransaction(connection, [&] { list->OnPaymentsChanged()(id); }), ESessionRights);
}

TEST_F(DocumentWiringTest, InterestCalculatorOpensFromTheSettlementsGroupForAUserWhoMayViewSettlements)
{
    // Given before OpenMain, since the ribbon leaves out items the user has no right to, as the
    // second half shows with INVOICES alone.
    Session.User = Clerk({{QStringLiteral("SETTLEMENTS"), {upView}}});
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QStringLiteral("Rozrachunki")).contains(QStringLiteral("Kalkulator odsetek")));
    ASSERT_TRUE(ArrearsInterestViewer());
    // The timeline built from the session's indicators at this opening reaches the window.
    ASSERT_TRUE(Session.Indicators);
    const QList<TArrearsRateItem> built = BuildArrearsRateTimeline(Session.Indicators.get()).Items();
    // Guards the comparison below: two empty or badly shortened timelines would also be equal.
    ASSERT_GT(built.size(), BuiltInArrearsRateTimeline().Count() / 2);
    ExpectModalFromRibbonPasses<TfrmArrearsInterest>(QStringLiteral("ArrearsInterest"), [&built](TfrmArrearsInterest* AForm) {
        EXPECT_EQ(AForm->Request().Kind, TArrearsInterestKind::aikStatutory);
        EXPECT_EQ(AForm->Request().CalculationDate, Date());
        const QList<TArrearsRateItem> shown = AForm->Rates().Items();
        ASSERT_EQ(shown.size(), built.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].Code, built[i].Code);
            EXPECT_EQ(shown[i].ValidFrom, built[i].ValidFrom);
            EXPECT_EQ(shown[i].Value, built[i].Value);
        }
        EXPECT_FALSE(AForm->RateInfoLabel()->text().startsWith(QStringLiteral("Brak stawki")));
    });
    // The viewer is installed for the whole program and has to go with the main window.
    Main.reset();
    EXPECT_FALSE(ArrearsInterestViewer());

    Session.User = Clerk({{QStringLiteral("INVOICES"), {upView}}});
    OpenMain();
    EXPECT_FALSE(ItemCaptions(QStringLiteral("Rozrachunki")).contains(QStringLiteral("Kalkulator odsetek")));
}

// The limit of 2025 depends on the euro rate of October 2024. Asked before any rate is stored it
// is 0, and after the two rates are saved the same configured function gives 216 000, so it reads
// the rates at each call.
TEST_F(DocumentWiringTest, FixedAssetRegisterTakesTheSessionsSchemasAndTheDeMinimisLimitOfItsRates)
{
    TFixedAssetRepository assets(&Session.Database->UniConnection());
    ConfigureFixedAssetRepository(Session, assets);
    EXPECT_EQ(assets.Schemas(), Session.Schemas.get());
    ASSERT_TRUE(assets.DeMinimisLimitFunc());
    EXPECT_EQ(assets.DeMinimisLimitFunc()(2025), Currency());
    SaveRate("EUR", EncodeDate(2024, 10, 2), 4.31, "191/A/NBP/2024");
    SaveRate("EUR", EncodeDate(2024, 10, 1), 4.33, "190/A/NBP/2024");
    EXPECT_EQ(assets.DeMinimisLimitFunc()(2025), Currency::FromInt(216000));

    TVerbilSession bare = Session;
    // Only the copy loses its rate repository; Session keeps it. The limit falls back to 0
    // although the rates are still stored, because the assets repository was configured anew from
    // the bare session.
    bare.ExchangeRateRepository.reset();
    ConfigureFixedAssetRepository(bare, assets);
    EXPECT_EQ(assets.DeMinimisLimitFunc()(2025), Currency());
}
