/*
 * Takes finished business documents of March 2026 into the ledger and back out, driving the
 * posting window and the repositories together. A shared fixture issues one sale and approves one
 * purchase; the window turns them into a plan and, when the plan is executed, into ledger
 * documents whose account turnovers are compared with expected amounts. Other cases add VAT, bank
 * or cash documents, withdraw the purchase approval, or approve the period so that the settlement
 * reports can read it. Cases that register a ledger or a source also unregister it, since the
 * registration is not tied to a fixture object.
 */
#include "ledger/links/testing/KrBooksFlowSupport.h"

#include "finance/cash/uCashDeskRepository.h"
#include "finance/settlements/uSettlementReport.h"
#include "finance/settlements/uSettlementsForm.h"
#include "finance/statements/uBankStatementRepository.h"
#include "finance/transfers/uTransferRepository.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "ledger/links/uKrLinkPurchaseRevert.h"
#include "ledger/links/uKrLinkSourceSchemes.h"
#include "ledger/links/uKrSettlementSource.h"
#include "ledger/windows/uKrPostingForm.h"
#include "ledger/links/uVerbilVatCompanyData.h"
#include "platform/testing/MessageOf.h"
#include "purchases/windows/uPurchaseApproval.h"
#include "vat/jpk/uJpkVatService.h"
#include "vat/register/uVatRegisterRepository.h"

#include <QLabel>

namespace {

// A revert ledger that lets the approval be withdrawn and then refuses to remove its entries.
class TKrRefusingLedger : public IPurchaseRevertLedger {
public:
    // An empty blocker means no objection, so the revert gets past the check and fails only once
    // removal has begun.
    QString Blocker(const TPurchaseInvoice&) override { return {}; }
    QStringList Remove(const TPurchaseInvoice&, const QString&) override
    {
        // The exception text is compared word for word in the test that registers this ledger, so
        // both have to change together.
        throw EPurchaseLinkError(QStringLiteral("Drugi rejestr nie oddaje wpisów."));
    }
};

} // namespace

// Starting point of the posting tests: two contractors, an issued sale and an approved purchase,
// none of them in the ledger yet. A test decides itself when to post, either with PostMarch or by
// holding the window from OpenPosting.
class KrBooksPostingTest : public KrBooksFlowTest {
protected:
    // The net amounts and VAT set here feed the expected turnovers below: the sale of 1000.00
    // becomes 1230.00 gross, the purchase of 400.50 plus 92.12 becomes 492.62. Changing one of
    // them means recalculating those tables.
    void SetUp() override
    {
        Alfa = SavedContractor(QStringLiteral("Alfa"), QStringLiteral("7251801126"));
        Beta = SavedContractor(QStringLiteral("Beta"), QStringLiteral("1234563218"));
        Sale = IssuedInvoice(EncodeDate(2026, 3, 10), Alfa, QString::fromUtf8("Usługa doradztwa"), QString::fromUtf8("usł"),
                             "1000.00");
        Purchase = PurchaseToCheck(EncodeDate(2026, 3, 5), EncodeDate(2026, 3, 6), Beta, QString::fromUtf8("Usługa serwisowa"),
                                   "400.50", "92.12");
        // The purchase has to be approved before it counts for posting. A fatal failure here makes
        // the test framework skip the test body, so no case runs on an unapproved purchase.
        const TPurchaseApprovalResult approved = TPurchaseApproval::Approve(Purchases.get(), {Purchase.Id}, {}, Admin.Login);
        ASSERT_EQ(approved.Changed, 1) << approved.Errors.join(QLatin1Char('\n')).toStdString();
        // Approve works on the stored row by its id, so the local copy is read again to carry the
        // approved state that the revert tests start from.
        Purchase = Purchases->Load(Purchase.Id);
    }

    // The catalog's "Zaksięguj okres" on March 2026, its confirmation answered yes.
    std::unique_ptr<TfrmKrPosting> OpenPosting()
    {
        // The window is created through the catalog entry and not by its constructor, so the tests
        // also cover the KR_POSTING key and the form factory behind it.
        const TKrWindowEntries entries = TKrWindowCatalog::Entries();
        const int index = TKrWindowCatalog::IndexOf(entries, QStringLiteral("KR_POSTING"));
        // The fatal ASSERT macros need a function returning void; this one returns the form, hence
        // the EXPECT variants.
        EXPECT_GE(index, 0);
        std::unique_ptr<TfrmKrPosting> form(qobject_cast<TfrmKrPosting*>(entries[index].CreateForm(Context)));
        EXPECT_TRUE(form);
        // Without a replaced confirmation the window would wait for a person to answer. The period
        // is chosen last, and the caller still has to prepare the plan.
        form->Confirm() = [](const QString&) { return true; };
        form->SelectPeriod(Year.Id, 3);
        return form;
    }

    // Posts whatever March offers at the time of the call and then drops the window. A failed
    // assertion ends only this helper, not the calling test, which is why callers check the booked
    // documents themselves.
    void PostMarch()
    {
        auto form = OpenPosting();
        ASSERT_TRUE(form->PreparePlan()) << form->StatusText().toStdString();
        ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();
    }

    // Builds the analytical account of a contractor by padding the id with zeros to five digits:
    // synthetic 201 and id 7 give 201-00007.
    QString Account(const char* ASynthetic, int AContractor)
    {
        return QString::fromLatin1(ASynthetic) + QLatin1Char('-') + QStringLiteral("%1").arg(AContractor, 5, 10, QLatin1Char('0'));
    }

    // Contractor ids, not objects; they become the analytical part of the settlement accounts.
    int Alfa = 0, Beta = 0;
    TInvoice Sale;
    TPurchaseInvoice Purchase;
};

// Runs plan, execution and plan again on the same window. The second round proves that a posted
// document is recognised by its source and not posted twice.
TEST_F(KrBooksPostingTest, MonthOfSalesAndPurchasesIsPostedOnceIntoTheBuffer)
{
    auto form = OpenPosting();
    // These two messages would mean that the document sources were not connected to the window;
    // the plan could then be empty for the wrong reason, so they are ruled out first.
    EXPECT_FALSE(form->StatusText().contains(QString::fromUtf8("nie zarejestrował źródła")));
    EXPECT_FALSE(form->StatusText().contains(QString::fromUtf8("Program nie przekazał źródeł dokumentów do dekretacji.")));
    ASSERT_TRUE(form->PreparePlan()) << form->StatusText().toStdString();
    EXPECT_EQ(form->Plan().Items.size(), 2);
    EXPECT_EQ(form->Plan().CountOf(kpaNew), 2);
    ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE stan = 1")), 2);

    // The sale debits the customer with 1230.00 against 1000.00 of revenue and 230.00 of VAT. The
    // purchase debits 400.50 of cost and 92.12 of VAT against 492.62 owed to the supplier. Both
    // documents balance.
    const TKrTurnovers t = MarchTurnovers();
    const struct {
        QString Account;
        const char *Debit, *Credit;
    } expected[] = {
        {Account("201", Alfa), "1230.00", "0"}, {QStringLiteral("700"), "0", "1000.00"}, {QStringLiteral("222"), "0", "230.00"},
        {QStringLiteral("402"), "400.50", "0"}, {QStringLiteral("221"), "92.12", "0"},     {Account("202", Beta), "0", "492.62"},
    };
    // Both sides are compared for each account, so an amount booked on the wrong side fails even
    // when the balance of the account would look plausible.
    for (const auto& e : expected) {
        const TKrTurnover turnover = KrTurnoverOf(t, e.Account);
        EXPECT_EQ(turnover.PeriodDebit, KrMoney(e.Debit)) << e.Account.toStdString();
        EXPECT_EQ(turnover.PeriodCredit, KrMoney(e.Credit)) << e.Account.toStdString();
    }

    const qint64 documents = Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument"));
    // The plan must be prepared again to see the new state of the ledger. Both documents now need
    // no action, execution returns false, and the document count stays as it was.
    ASSERT_TRUE(form->PreparePlan());
    EXPECT_EQ(form->Plan().CountOf(kpaNone), 2);
    EXPECT_EQ(form->Plan().CountOf(kpaNew), 0);
    EXPECT_FALSE(form->ExecutePlan()) << "nothing left to post";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument")), documents);
}

// Withdrawing the approval must remove the ledger document of that purchase and report it, while
// the sale posted in the same run is left alone.
TEST_F(KrBooksPostingTest, WithdrawnApprovalTakesOnlyThePurchaseOutOfTheBuffer)
{
    PostMarch();
    const TKrDocuments booked = Context.Journals().FindDocumentsBySource(Firm.Id, kskPurchaseInvoice, Purchase.Id);
    ASSERT_EQ(booked.size(), 1);
    // The revert takes the invoice with its target state already set, so a copy is changed and the
    // fixture's Purchase keeps the approved state.
    TPurchaseInvoice p = Purchase;
    p.State = TPurchaseState::pstToCheck;
    const QStringList removed = TPurchaseApproval::RevertApproval(Purchases.get(), p, Admin.Login);
    // The returned list tells the user what left the ledger. The number is trimmed here because
    // the message carries it without surrounding spaces.
    EXPECT_EQ(removed, QStringList{QString::fromUtf8("dziennik ksiąg: dokument ") + booked[0].Number.trimmed()
                                   + QStringLiteral(" (bufor)")});
    EXPECT_TRUE(Context.Journals().FindDocumentsBySource(Firm.Id, kskPurchaseInvoice, Purchase.Id).isEmpty());
    EXPECT_EQ(Purchases->Load(Purchase.Id).State, TPurchaseState::pstToCheck);
    const TKrTurnovers t = MarchTurnovers();
    // The cost, VAT and supplier accounts have to return to zero on both sides; a correcting entry
    // in place of a removal would leave turnovers behind.
    for (const QString& account : {QStringLiteral("402"), QStringLiteral("221"), Account("202", Beta)}) {
        EXPECT_TRUE(KrTurnoverOf(t, account).PeriodDebit.IsZero()) << account.toStdString();
        EXPECT_TRUE(KrTurnoverOf(t, account).PeriodCredit.IsZero()) << account.toStdString();
    }
    EXPECT_EQ(Context.Journals().FindDocumentsBySource(Firm.Id, kskSalesInvoice, Sale.Id).size(), 1) << "the sale stays";
}

// Two ways for a revert to fail, a second ledger that throws during removal and a ledger document
// that is already approved. In both the purchase must stay approved and its ledger document must
// stay in place.
TEST_F(KrBooksPostingTest, ApprovedOrRefusedLedgerDocumentKeepsThePurchaseApproved)
{
    PostMarch();
    TKrDocuments booked = Context.Journals().FindDocumentsBySource(Firm.Id, kskPurchaseInvoice, Purchase.Id);
    ASSERT_EQ(booked.size(), 1);

    // A second revert ledger that refuses in Remove: the savepoint gives the buffered document back.
    RegisterPurchaseRevertLedger(QStringLiteral("Odmowa"), [](TDbConnection*) { return std::make_shared<TKrRefusingLedger>(); });
    // Only the copy says "to check"; the assertions after the failure read the stored purchase,
    // which must not have taken that state.
    TPurchaseInvoice p = Purchase;
    p.State = TPurchaseState::pstToCheck;
    EXPECT_EQ(MessageOf([&] { TPurchaseApproval::RevertApproval(Purchases.get(), p, Admin.Login); }),
              QStringLiteral("Drugi rejestr nie oddaje wpisów."));
    // The refusing ledger has to go before the next step, where the refusal must come from the
    // books, and it must not stay registered for later tests.
    UnregisterPurchaseRevertLedger(QStringLiteral("Odmowa"));
    EXPECT_EQ(Context.Journals().FindDocumentsBySource(Firm.Id, kskPurchaseInvoice, Purchase.Id).size(), 1);
    EXPECT_EQ(Purchases->Load(Purchase.Id).State, TPurchaseState::pstApproved);

    // Approval moves the document out of the buffer, and from then on it can no longer be deleted.
    // The purchase is loaded afresh so that this attempt does not depend on the copy used in the
    // failed one.
    Context.Journals().Approve(booked[0].Id, Admin.Login);
    p = Purchases->Load(Purchase.Id);
    p.State = TPurchaseState::pstToCheck;
    EXPECT_TRUE(MessageOf([&] { TPurchaseApproval::RevertApproval(Purchases.get(), p, Admin.Login); })
                    .contains(QString::fromUtf8("jest zatwierdzony w dzienniku - nie ma możliwości go usunąć (art. 23 ustawy o "
                                                "rachunkowości)")));
    EXPECT_EQ(Purchases->Load(Purchase.Id).State, TPurchaseState::pstApproved);
    EXPECT_EQ(Context.Journals().FindDocumentsBySource(Firm.Id, kskPurchaseInvoice, Purchase.Id).size(), 1);
}

// Calls the revert ledger directly, without the purchase approval around it, to check the blocker
// and the removal separately for an unbooked, a locked and a free document.
TEST_F(KrBooksPostingTest, UnbookedPurchaseRevertsFreelyAndAnUnnumberedDocumentIsNamedByItsId)
{
    TKrPurchaseRevertLedger ledger(&Context.Journals());
    // With no document for the purchase there is nothing to object to and nothing to remove; both
    // answers are empty and no exception is raised.
    EXPECT_EQ(ledger.Blocker(Purchase), QString()) << "never booked";
    EXPECT_TRUE(ledger.Remove(Purchase, Admin.Login).isEmpty());

    PostMarch();
    const TKrDocuments booked = Context.Journals().FindDocumentsBySource(Firm.Id, kskPurchaseInvoice, Purchase.Id);
    ASSERT_EQ(booked.size(), 1);
    // A number made only of spaces counts as missing, so the messages fall back to the id, for
    // example "(id 12)" for document 12.
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE kr_dokument SET numer = '  ' WHERE id = %1").arg(booked[0].Id)).ExecSQL();
    const QString label = QStringLiteral("(id %1)").arg(booked[0].Id);
    QString editor = QStringLiteral("ewa");
    // Makes sure that nobody holds the document open, so that the only obstacle met below is the
    // closed period.
    ASSERT_FALSE(Context.Journals().IsEdited(booked[0].Id, editor));
    TKrPeriod march;
    ASSERT_TRUE(Context.Books().FindPeriodByNumber(Year.Id, 3, march));
    // Closing refuses a period with a buffer; another workstation may close it between the check and the revert.
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE kr_okres SET zamkniety = 1 WHERE id = %1").arg(march.Id)).ExecSQL();
    // The blocker names the document by its id label and gives the closed period as the reason.
    EXPECT_TRUE(ledger.Blocker(Purchase).startsWith(QString::fromUtf8("Dokument księgowy ") + label
                                                    + QString::fromUtf8(" z tej faktury jest w zamkniętym okresie ")));
    // Remove repeats the check itself and throws the same text that Blocker returns. It cannot
    // rely on an earlier Blocker call, because the period may have been closed in between.
    EXPECT_EQ(MessageOf([&] { ledger.Remove(Purchase, Admin.Login); }), ledger.Blocker(Purchase));
    // With the period open again the same call succeeds, which shows that the refused attempt left
    // the document removable.
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE kr_okres SET zamkniety = 0 WHERE id = %1").arg(march.Id)).ExecSQL();

    EXPECT_EQ(ledger.Remove(Purchase, Admin.Login), QStringList{QString::fromUtf8("dziennik ksiąg: dokument ") + label
                                                                + QStringLiteral(" (bufor)")});
}

// The right to edit purchases is not enough to take entries out of the journal; that needs the
// delete right on the journal as well.
TEST_F(KrBooksPostingTest, RemovalNeedsTheJournalsDeleteRight)
{
    PostMarch();
    // The user may view and add in the journal and edit purchases, but has no delete right, so a
    // refusal can only concern deletion.
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("KR_JOURNAL:podgląd"),
                                                               QStringLiteral("KR_JOURNAL:dodawanie"),
                                                               QStringLiteral("PURCHASES:edycja")});
    TKrPurchaseRevertLedger ledger(&Context.Journals());
    // Blocker speaks only of the state of the document, so it stays empty here; the missing right
    // shows up in Remove.
    EXPECT_EQ(ledger.Blocker(Purchase), QString());
    EXPECT_EQ(MessageOf([&] { ledger.Remove(Purchase, QStringLiteral("ewa")); }), NoPermissionMessage(upDelete));
    // The administrator is put back before the journal is read, and also so that the restricted
    // user does not remain the session user for the tests that follow.
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    EXPECT_EQ(Context.Journals().FindDocumentsBySource(Firm.Id, kskPurchaseInvoice, Purchase.Id).size(), 1);
}

// The sale and the purchase are posted first, so the second plan holds two documents that need
// nothing and two new ones: the VAT settlement and the bank statement.
TEST_F(KrBooksPostingTest, VatSettlementAndBankStatementOfTheMonthArePostedOnce)
{
    PostMarch();

    SaveVatSettings();
    // The import below obtains the company data through CreateVatCompanyData, so the provider is
    // registered before it and unregistered at the end of the test.
    RegisterVerbilVatCompanyData();
    TVatRegisterRepository vatRegister(&Db.Connection());
    const TVatDocumentsImport imported =
        TJpkVatService::ImportDocuments(&vatRegister, CreateVatCompanyData(&Db.Connection()), Firm.Id, 2026, 3);
    EXPECT_EQ(imported.Sales.Added, 1);
    EXPECT_EQ(imported.Purchases.Added, 1);

    int accountId = 0;
    // The helper also fills in accountId, which later forms the analytical number of the bank
    // account.
    TBankStatement statement = MarchBankStatement(&accountId);
    // One receipt that pays the sale in full and one bank fee. Their signs differ, so the receipt
    // can be told apart below by its amount being above zero.
    statement.Operations = {
        BankOperation(EncodeDate(2026, 3, 18), "1230.00", Sale.Number, 'a', QStringLiteral("Alfa sp. z o.o.")),
        BankOperation(EncodeDate(2026, 3, 31), "-10.00", QString::fromUtf8("Opłata za prowadzenie rachunku"), 'b')};
    TBankStatementRepository statements(&Db.Connection(), Firm.Id);
    statements.Import({statement}, QStringLiteral("marzec.sta"), Admin.Login);
    TBankStatementSettlement settlement(&statements, Invoices.get(), Purchases.get(), Contractors.get());
    const TBankDocuments open = settlement.Documents();
    const int invoice = IndexOfBankDocument(open, bdkSale, Sale.Id);
    ASSERT_GE(invoice, 0);
    TStoredBankOperation stored;
    for (const TStoredBankOperation& op : statements.Operations(false))
        if (op.Operation.Amount > Currency())
            stored = op;
    // Settling links the receipt to the sale, which lets its posting reach Alfa's account. The
    // operation is then read again, since the stored state is what the posting source will see.
    settlement.Settle(stored, open[invoice], Admin.Login);
    ASSERT_TRUE(statements.FindById(stored.Id, stored));
    ASSERT_EQ(stored.State, bosSettled);

    auto form = OpenPosting();
    ASSERT_TRUE(form->PreparePlan()) << form->StatusText().toStdString();
    EXPECT_EQ(form->Plan().CountOf(kpaNew), 2);
    EXPECT_EQ(form->Plan().CountOf(kpaNone), 2);
    // The flags make sure that both kinds were met; without them the checks inside the loop would
    // pass on a plan that lacks these documents.
    bool sawVat = false, sawBank = false;
    for (const TKrPlanItem& item : form->Plan().Items) {
        if (item.Source.Kind == kskVat) {
            sawVat = true;
            EXPECT_EQ(item.Action, kpaNew);
            EXPECT_EQ(item.Source.Number, QStringLiteral("VAT-7 03/2026"));
            EXPECT_EQ(item.Source.PostingDate, EncodeDate(2026, 3, 31));
            EXPECT_EQ(TKrNamedTextArrayHelper::TextOf(item.Source.Attributes, QStringLiteral("ZRODLO")), QStringLiteral("EWIDENCJA"));
        }
        if (item.Source.Kind == kskBankStatement) {
            sawBank = true;
            EXPECT_EQ(item.Action, kpaNew);
        }
    }
    EXPECT_TRUE(sawVat);
    EXPECT_TRUE(sawBank);
    ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();

    // VAT due of 230.00 less 92.12 of input VAT gives 137.88, which is settled as 138.00 on 224,
    // with the 0.12 of rounding debited to 761. The fee raises 402 from 400.50 to 410.50, and the
    // payment brings Alfa's account to 1230.00 on both sides.
    const TKrTurnovers t = MarchTurnovers();
    // The bank account uses three digits, unlike the five of a contractor: id 1 gives 130-001.
    const QString bank = QStringLiteral("130-%1").arg(accountId, 3, 10, QLatin1Char('0'));
    const struct {
        QString Account;
        const char *Debit, *Credit;
    } expected[] = {
        {QStringLiteral("222"), "230.00", "230.00"}, {QStringLiteral("221"), "92.12", "92.12"},
        {QStringLiteral("224"), "0", "138.00"},      {QStringLiteral("761"), "0.12", "0"},
        {bank, "1230.00", "10.00"},                  {Account("201", Alfa), "1230.00", "1230.00"},
        {QStringLiteral("402"), "410.50", "0"},
    };
    for (const auto& e : expected) {
        const TKrTurnover turnover = KrTurnoverOf(t, e.Account);
        EXPECT_EQ(turnover.PeriodDebit, KrMoney(e.Debit)) << e.Account.toStdString();
        EXPECT_EQ(turnover.PeriodCredit, KrMoney(e.Credit)) << e.Account.toStdString();
    }

    // All four documents of the month are now recognised as posted, so neither the VAT settlement
    // nor the statement is booked again.
    const qint64 documents = Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument"));
    ASSERT_TRUE(form->PreparePlan());
    EXPECT_EQ(form->Plan().CountOf(kpaNone), 4);
    EXPECT_FALSE(form->ExecutePlan()) << "nothing left to post";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument")), documents);
    UnregisterVerbilVatCompanyData();
}

// Follows a partial cash payment from the desk into the ledger, then approves the month and reads
// the open items back through the settlement source that the books provide.
TEST_F(KrBooksPostingTest, CashReceiptIsPostedByTheCashSchemeAndTheReportReadsTheBooks)
{
    Context.Settlements().CreateSchema();
    TCashDeskRepository cash(&Db.Connection(), Firm.Id);
    cash.CreateSchema();
    TCashDesk desk = TCashDesk::NewDesk(Firm.Id, EncodeDate(2026, 1, 1));
    desk.Symbol = QStringLiteral("KG");
    desk.Name = QString::fromUtf8("Kasa główna");
    cash.SaveDesk(desk, Admin.Login);
    TCashDocument kp = TCashDocument::NewDocument(desk, cdkReceipt, EncodeDate(2026, 3, 12));
    kp.Category = ccReceivable;
    kp.Title = QString::fromUtf8("Wpłata za ") + Sale.Number;
    kp.Amount = KrMoney("250.00");
    kp.ContractorName = QStringLiteral("Alfa sp. z o.o.");
    // The receipt covers 250.00 of the 1230.00 invoice and points at it by kind, id and number;
    // this link is what brings the credit to Alfa's account.
    kp.Settlements = {TCashSettlement{0, 0, cskSale, Sale.Id, Sale.Number, KrMoney("250.00"), 0}};
    cash.SaveDocument(kp, Admin.Login);

    auto form = OpenPosting();
    ASSERT_TRUE(form->PreparePlan()) << form->StatusText().toStdString();
    bool sawCash = false;
    for (const TKrPlanItem& item : form->Plan().Items)
        if (item.Source.Kind == kskCash) {
            sawCash = true;
            EXPECT_EQ(item.Action, kpaNew);
            // The scheme name shows that the cash scheme was chosen; if none matched, the first
            // posting error is printed as the reason.
            EXPECT_EQ(item.Posting.SchemeName, QStringLiteral("Kasa")) << item.Posting.FirstError().toStdString();
        }
    EXPECT_TRUE(sawCash);
    ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();
    const TKrTurnovers t = MarchTurnovers();
    EXPECT_EQ(KrTurnoverOf(t, QStringLiteral("100-KG")).PeriodDebit, KrMoney("250.00"));
    EXPECT_EQ(KrTurnoverOf(t, Account("201", Alfa)).PeriodCredit, KrMoney("250.00"));

    // Approved, the postings on settlement accounts become the books' open items.
    const TKrPeriods periods = Context.Books().GetPeriods(Year.Id);
    QList<qint32> skipped;
    EXPECT_GT(Context.Journals().ApprovePeriod(periods.at(TKrPeriodArrayHelper::IndexOfNumber(periods, 3)).Id, Admin.Login, skipped), 0);
    // Registration makes the books the active source of settlements. The dynamic cast confirms
    // that the report reads the ledger and not some other source.
    RegisterKrSettlementSource();
    const std::shared_ptr<ISettlementSource> source = ActiveSettlementSource(&Db.Connection(), Firm.Id, EncodeDate(2026, 3, 31));
    ASSERT_TRUE(source);
    EXPECT_TRUE(dynamic_cast<TKrSettlementSource*>(source.get()));
    const TSettlementReport report =
        TSettlementReportBuilder::FromSource(source->GetItems(Firm.Id, EncodeDate(2026, 3, 31), true), EncodeDate(2026, 3, 31), source->Caption());
    EXPECT_EQ(report.SourceCaption, QStringLiteral("konta rozrachunkowe ksiąg rachunkowych"));
    bool sawAlfa = false;
    for (const TSettlementItem& item : report.Items)
        if (item.Side == TSettlementSide::ssReceivable && item.Number == Sale.Number) {
            sawAlfa = true;
            // The gross amount stays that of the whole invoice, 1230.00, although 250.00 has been
            // paid; the payment does not lower this field.
            EXPECT_EQ(item.Gross, KrMoney("1230.00"));
            EXPECT_EQ(item.Counterparty, QStringLiteral("Alfa sp. z o.o."));
        }
    // Collected only for the failure message, to show which items the report held when the
    // expected one is missing.
    QStringList seen;
    for (const TSettlementItem& item : report.Items)
        seen << item.Number + QLatin1Char('/') + item.Counterparty;
    EXPECT_TRUE(sawAlfa) << seen.join(',').toStdString() << " kr_rozrachunek: " << Count(QStringLiteral("SELECT COUNT(*) FROM kr_rozrachunek"));
    UnregisterKrSettlementSource();
    // Once unregistered, no source is active any more, so the lookup gives back an empty pointer.
    EXPECT_FALSE(ActiveSettlementSource(&Db.Connection(), Firm.Id, EncodeDate(2026, 3, 31)));

    // Installing the schemes again adds nothing, as the books of the fixture already have them;
    // the four counters must add up to zero.
    const TKrSchemeInstallCounts again = TKrSourceSchemes::Install(&Context.Books(), &Context.Schemes(), Firm.Id, Admin.Login);
    EXPECT_EQ(again.StandardSchemes + again.StandardCategoryAccounts + again.SourceSchemes + again.SourceCategoryAccounts, 0);
}

// Sales posted by "Zaksięguj okres" wait in the buffer: the receivables window says its list holds the approved
// documents and names what waits; approved, the invoice is an open receivable of the books.
TEST_F(KrBooksPostingTest, ReceivablesOfTheBooksNameTheInvoicesStillInTheBuffer)
{
    Context.Settlements().CreateSchema();
    const TInvoice second = IssuedInvoice(EncodeDate(2026, 3, 12), Alfa, QString::fromUtf8("Wdrożenie systemu"), QString::fromUtf8("usł"),
                                          "10000.00");
    ASSERT_EQ(second.Number, QStringLiteral("FV/2/03/2026"));
    PostMarch();
    RegisterKrSettlementSource();
    // Unregisters in a destructor because a failed ASSERT leaves the test early. It is declared
    // before the form, so the form is destroyed first, while the source is still registered.
    struct TUnregister {
        ~TUnregister() { UnregisterKrSettlementSource(); }
    } unregister;

    TfrmSettlements form;
    form.Initialize(Invoices.get(), Purchases.get(), Firm, EncodeDate(2026, 3, 31));
    // The list is empty although three documents were posted, two sales and one purchase, because
    // documents in the buffer are not open items yet.
    EXPECT_TRUE(form.Shown().isEmpty());
    const QString status = form.StatusText();
    // The text is checked by its start, one number and its end, so the order of the document
    // numbers between the brackets does not matter.
    EXPECT_TRUE(status.startsWith(QStringLiteral("Dane z ksiąg rachunkowych (konta rozrachunkowe ksiąg rachunkowych). Brak niezapłaconych "
                                                 "faktur w zatwierdzonych dokumentach. Dokumenty w buforze z zapisami na kontach "
                                                 "rozrachunkowych: 3 (")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("FV/2/03/2026"))) << status.toStdString();
    EXPECT_TRUE(status.endsWith(QStringLiteral(") - ich należności i zobowiązania pojawią się tu po zatwierdzeniu."))) << status.toStdString();
    // An empty list with documents waiting is a normal state and must not be presented as an
    // error.
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_TRUE(form.SummaryLabel()->text().contains(QStringLiteral("w zatwierdzonych dokumentach")));

    const TKrPeriods periods = Context.Books().GetPeriods(Year.Id);
    QList<qint32> skipped;
    ASSERT_GT(Context.Journals().ApprovePeriod(periods.at(TKrPeriodArrayHelper::IndexOfNumber(periods, 3)).Id, Admin.Login, skipped), 0);
    // The window does not follow the ledger by itself; the report has to be loaded again after the
    // approval. The second invoice then stands open at 12300.00, its 10000.00 net plus 2300.00 of
    // VAT.
    form.LoadReport();
    bool found = false;
    for (const TSettlementItem& item : form.Shown())
        if (item.Number == second.Number) {
            found = true;
            EXPECT_EQ(item.Side, TSettlementSide::ssReceivable);
            EXPECT_EQ(item.Outstanding, KrMoney("12300.00"));
        }
    EXPECT_TRUE(found) << form.StatusText().toStdString();
    EXPECT_FALSE(form.StatusText().contains(QStringLiteral("w buforze"))) << form.StatusText().toStdString();
}

// An opening balance has to stand on the account of a desk, not on synthetic 100. The test checks
// the refusal, then builds the older state, sees cash posting fail because of it, and lets the
// window move the balance.
TEST_F(KrBooksPostingTest, OpeningBalanceOnTheCashSyntheticIsRefusedAndAnOldOneIsMovedToTheDesk)
{
    Context.Settlements().CreateSchema();
    TCashDeskRepository cash(&Db.Connection(), Firm.Id);
    cash.CreateSchema();
    // Two desks are needed so that the refusal has more than one account to list and each desk
    // brings its own cash document.
    const auto savedDesk = [&](const char* ASymbol, const char* AName) {
        TCashDesk desk = TCashDesk::NewDesk(Firm.Id, EncodeDate(2026, 1, 1));
        desk.Symbol = QString::fromLatin1(ASymbol);
        desk.Name = QString::fromUtf8(AName);
        desk.OpeningBalance = KrMoney("500.00");
        cash.SaveDesk(desk, Admin.Login);
        return desk;
    };
    const TCashDesk main = savedDesk("KG", "Kasa główna");
    const TCashDesk side = savedDesk("KS", "Kasa sklepu");
    TCashDocument kp = TCashDocument::NewDocument(main, cdkReceipt, EncodeDate(2026, 3, 12));
    kp.Category = ccReceivable;
    kp.Title = QString::fromUtf8("Wpłata za ") + Sale.Number;
    kp.Amount = KrMoney("250.00");
    kp.ContractorName = QStringLiteral("Alfa sp. z o.o.");
    kp.Settlements = {TCashSettlement{0, 0, cskSale, Sale.Id, Sale.Number, KrMoney("250.00"), 0}};
    cash.SaveDocument(kp, Admin.Login);
    TCashDocument kw = TCashDocument::NewDocument(side, cdkPayment, EncodeDate(2026, 3, 13));
    kw.Category = ccOtherCosts;
    kw.Title = QString::fromUtf8("Drobne zakupy");
    kw.Amount = KrMoney("40.00");
    cash.SaveDocument(kw, Admin.Login);

    TKrJournal opening;
    Context.Journals().EnsureDefaultJournals(Firm.Id, Admin.Login);
    ASSERT_TRUE(Context.Journals().FindJournalByKind(Firm.Id, kjkOpening, opening));
    // Builds a new document on each call, so the refused one and the stored one share no state.
    // The second entry is a copy of the first with account and side changed, which keeps debit and
    // credit equal at 1000.00.
    const auto openingBalance = [&] {
        TKrDocument d;
        d.CompanyId = Firm.Id;
        d.YearId = Year.Id;
        d.JournalId = opening.Id;
        d.Source = kskOpeningBalance;
        d.PostingDate = EncodeDate(2026, 1, 1);
        d.Description = QStringLiteral("Bilans otwarcia");
        TKrEntry cashEntry;
        cashEntry.AccountNumber = QStringLiteral("100");
        cashEntry.Side = ksDebit;
        cashEntry.Amount = KrMoney("1000.00");
        TKrEntry capital = cashEntry;
        capital.AccountNumber = QStringLiteral("800");
        capital.Side = ksCredit;
        d.Entries = {cashEntry, capital};
        return d;
    };
    TKrDocument refused = openingBalance();
    EXPECT_EQ(MessageOf([&] { Context.Journals().Save(refused, Admin.Login); }),
              QString::fromUtf8("Zapis 1: konto 100 prowadzi analitykę ze słownika „Kasy” - bilans otwarcia wpisz na konto "
                                "analityczne: 100-KG, 100-KS."));
    // The id stays zero, so nothing was stored under the refused document.
    EXPECT_EQ(refused.Id, 0);

    // A company from before the check: the balance stands on 100 itself.
    const auto setDictionary = [&](TKrDictionaryKind AKind) {
        Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_konto SET slownik = %1 WHERE id_kr_rok = %2 AND numer = '100'")
                                    .arg(KrDictionaryKindToDb(AKind))
                                    .arg(Year.Id));
    };
    setDictionary(kdkNone);
    TKrDocument old = openingBalance();
    Context.Journals().Save(old, Admin.Login);
    setDictionary(kdkCash);

    auto form = OpenPosting();
    ASSERT_TRUE(form->PreparePlan()) << form->StatusText().toStdString();
    ASSERT_EQ(form->OpeningConflicts().size(), 1);
    EXPECT_EQ(form->OpeningConflicts().first().Number, QStringLiteral("100"));
    EXPECT_TRUE(form->StatusText().contains(QStringLiteral("konta 100 mają zapisy"))) << form->StatusText().toStdString();
    // The test never shows the window, and a Qt widget inside an unshown window is never visible,
    // so the button's own hidden flag is checked instead.
    EXPECT_FALSE(form->CorrectOpeningButton()->isHidden());
    int cashErrors = 0;
    for (const TKrPlanItem& item : form->Plan().Items)
        if (item.Source.Kind == kskCash) {
            EXPECT_EQ(item.Action, kpaError);
            // The prefix 100-K fits both 100-KG and 100-KS, so one check serves the documents of
            // both desks.
            EXPECT_TRUE(item.Posting.FirstError().contains(QStringLiteral("nie można dodać do niego analityki 100-K")))
                << item.Posting.FirstError().toStdString();
            ++cashErrors;
        }
    EXPECT_EQ(cashErrors, 2);
    EXPECT_GT(form->Plan().CountOf(kpaError), 0);

    QString proposed;
    // The confirmation keeps the proposed text, so the entries shown to the user can be checked
    // before the result is.
    form->Confirm() = [&](const QString& AText) {
        proposed = AText;
        return true;
    };
    ASSERT_TRUE(form->CorrectOpening()) << form->StatusText().toStdString();
    // The correction debits 100-KG and credits 100 with the whole 1000.00, so the old entry stays
    // and is balanced out.
    EXPECT_TRUE(proposed.contains(QString::fromUtf8("Wn 100-KG 1 000,00\nMa 100 1 000,00"))) << proposed.toStdString();
    EXPECT_TRUE(form->OpeningConflicts().isEmpty());
    EXPECT_TRUE(form->CorrectOpeningButton()->isHidden());
    // The plan is not prepared again here: the correction itself has to refresh it, turning the
    // two errors into documents ready to post.
    for (const TKrPlanItem& item : form->Plan().Items)
        if (item.Source.Kind == kskCash) {
            EXPECT_EQ(item.Action, kpaNew) << item.Posting.FirstError().toStdString();
        }
    form->Confirm() = [](const QString&) { return true; };
    ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();

    const TKrTurnovers opened = Context.Journals().GetTurnovers(Firm.Id, Year.Id, 0, 3, false);
    EXPECT_EQ(KrTurnoverOf(opened, QStringLiteral("100-KG")).OpeningDebit, KrMoney("1000.00"));
    EXPECT_EQ(KrTurnoverOf(opened, QStringLiteral("100-KG")).PeriodDebit, KrMoney("250.00"));
    EXPECT_EQ(KrTurnoverOf(opened, QStringLiteral("100-KS")).PeriodCredit, KrMoney("40.00"));
    const TKrTurnover synthetic = KrTurnoverOf(opened, QStringLiteral("100"));
    // On account 100 itself the old debit and the correcting credit cancel out. The net 1000.00
    // therefore comes from 100-KG, which the synthetic account includes, and that is why the
    // difference is compared and not a single side.
    EXPECT_EQ(synthetic.OpeningDebit - synthetic.OpeningCredit, KrMoney("1000.00"));
}
