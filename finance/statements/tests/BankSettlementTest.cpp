/*
 * Runs the settlement engine over the repositories in a test database, with in-memory fakes for
 * the ledger and ZUS links. A typical test issues invoices, imports operations, asks the engine
 * for its documents, settles, and then reads payments and operation state back from the store. The
 * engine leaves the caller's copies as they were, so the tests reload an operation to see its new
 * state and pass old copies on purpose to act as a second user. Many checks therefore concern
 * refusals: a refused call must leave neither an extra payment nor a changed state. Undo is tested
 * as the reverse of each way of settling.
 */
#include "finance/statements/tests/BankStatementTestSupport.h"
#include "finance/statements/uBankStatementRepository.h"

#include "contractors/register/uContractorRepository.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "purchases/model/tests/PurchaseBooksFake.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <gtest/gtest.h>

namespace {

// Put into the title of a collective payment and into the match, and expected again in the
// document text stored with the operation.
const QString kSettleId = QStringLiteral("5265877635-IZ202509-0123456789AB-E4");

// Registers the migrations in its constructor. The fixture declares it before the database, and
// members are built in that order, so the registration is done by the time the database is
// created.
struct TBankSettlementSteps {
    TBankSettlementSteps()
    {
        RegisterInvoiceMigrations();
        RegisterProjectRevenueMigrations();
        RegisterTransferMigrations();
        RegisterPurchaseMigrations();
        RegisterContractorMigrations();
        RegisterBankStatementMigrations();
    }
};

Currency Zl(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// The stores of one workstation over one connection, and the engine over them.
struct TBankWorkstation {
    TBankStatementRepository Statements;
    TInvoiceRepository Invoices;
    TPurchaseRepository Purchases;
    TContractorRepository Contractors;
    // Declared last because it is built from pointers to the four stores above. Members are built
    // in order of declaration, so the stores exist before the engine and outlive it. A copied
    // workstation would have an engine that still points at the stores of the original.
    TBankStatementSettlement Engine;

    // The single connection matters: a payment and the state of its operation can then be undone
    // together when the second write is refused.
    TBankWorkstation(TDbConnection& AConnection, int ACompany)
        : Statements(&AConnection, ACompany), Invoices(&AConnection, ACompany), Purchases(&AConnection, ACompany),
          Contractors(&AConnection, ACompany), Engine(&Statements, &Invoices, &Purchases, &Contractors)
    {
    }
};

class FakeLedger : public IBankLedgerLink {
public:
    TBankLedgerCosts Stored;
    std::vector<qint32> Deleted;
    // Incremented before use, so the first cost gets 41.
    int NextId = 40;

    // Accepts every year and reports that costs are kept there, so no test is stopped by the state
    // of a ledger year.
    bool CheckYear(qint32, int, bool& AKeepsCosts, QString&) override
    {
        AKeepsCosts = true;
        return true;
    }
    void AddCost(qint32, TBankLedgerCost& ACost, const QString&) override
    {
        // The id is written into the caller's object before the copy is stored. Both then carry
        // the same id, which a later deletion needs in order to find the entry.
        ACost.Id = ++NextId;
        Stored.push_back(ACost);
    }
    bool CostExists(qint32 AId) override
    {
        return std::any_of(Stored.begin(), Stored.end(), [&](const TBankLedgerCost& c) { return c.Id == AId; });
    }
    // Notes the id even if no such cost is stored, then removes the entry, so that Stored shows
    // what is left in the ledger.
    void DeleteCost(qint32 AId) override
    {
        Deleted.push_back(AId);
        std::erase_if(Stored, [&](const TBankLedgerCost& c) { return c.Id == AId; });
    }
    // Ignores the company and the dates and returns all stored costs.
    TBankLedgerCosts Costs(qint32, TDateTime, TDateTime) override { return Stored; }
};

class FakeZus : public IBankZusLink {
public:
    // Exactly one owner by default, which recording a ZUS payment requires. A test replaces the
    // list to show the refusal.
    std::vector<qint32> Owners{5};
    TBankZusPayments Stored;
    std::vector<std::pair<qint32, bool>> Deleted;

    std::vector<qint32> OwnerIds(qint32) override { return Owners; }
    QStringList OwnerNames(qint32) override { return {QStringLiteral("Jan Kowalski")}; }
    TBankZusPayments Payments(qint32, TDateTime, TDateTime) override { return Stored; }
    void AddPayment(TBankZusPayment& APayment, const QString&) override
    {
        // The number of payments stored so far sets the id, so the first is 70. Deleting does not
        // shorten the list, so ids do not repeat.
        APayment.Id = 70 + static_cast<qint32>(Stored.size());
        Stored.push_back(APayment);
    }
    // Records the call and leaves Stored untouched. The flag is kept beside the id so that a test
    // can check that the deletion came from an undo.
    void DeletePayment(qint32 AId, bool AUndo) override { Deleted.emplace_back(AId, AUndo); }
};

// The order of the members is the order of the set-up: sign-in, migrations, database, company,
// then the stores that need both the connection and the company. Engine is only a shorter name for
// the engine of the first workstation.
class BankSettlementTest : public ::testing::Test {
protected:
    TInvoiceTestSignIn SignIn;
    TBankSettlementSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TBankWorkstation Here{Db.Connection(), Company};
    TBankStatementSettlement& Engine = Here.Engine;

    BankSettlementTest()
    {
        Here.Statements.CreateSchema();
        Here.Invoices.EnsureDefaultSeries();
        // Fixes the present at 20 March 2026. A surplus closed by a test is dated with this day,
        // which the checks on surpluses at a given date rely on.
        Engine.SetClock([] { return EncodeDateTime(2026, 3, 20, 9, 30, 0, 0); });
    }

    // An issued invoice of the test buyer: the net at 23 % gives the gross due.
    TInvoice Issued(const char* ANet, TDateTime AIssue)
    {
        // The nets are chosen to round to whole amounts: 243.90 at 23 % gives 299.997, which is
        // 300.00 due.
        TInvoice inv = DraftInvoice(Company, {ANet});
        inv.IssueDate = inv.SaleDate = AIssue;
        // Saving comes first because issuing goes by the id of the stored draft. The returned
        // invoice is the issued one, and its number is used in the expected texts.
        Here.Invoices.Save(inv, QStringLiteral("jan"));
        return Here.Invoices.Issue(inv.Id, QStringLiteral("jan"));
    }

    TPurchaseInvoice SavedPurchase(const QString& ANumber, const char* ANet, const char* AVat)
    {
        TPurchaseInvoice p = NewPurchaseInvoice(Company, StatementDay(2026, 3, 1));
        p.Number = ANumber;
        p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
        p.SupplierTaxId = QStringLiteral("5260250274");
        // A single amount at 23 % with net and VAT given separately, so 100.00 and 23.00 make the
        // 123.00 that an operation can pay in full. The lines are emptied so that this amount
        // stands alone.
        p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Zl(ANet), Zl(AVat), false)};
        p.Lines.clear();
        Here.Purchases.Save(p, QStringLiteral("jan"));
        return p;
    }

    // Amounts are positive here although the bank shows an expense as negative; the engine turns
    // the sign when it lists the payment as a known record.
    TPurchasePayment PurchasePayment(int APurchaseId, const char* AAmount, TDateTime ADay)
    {
        TPurchasePayment p;
        p.PurchaseId = APurchaseId;
        p.PaymentDate = ADay;
        p.Amount = Zl(AAmount);
        Here.Purchases.AddPayment(p, QStringLiteral("jan"));
        return p;
    }

    // The key has to differ between operations of one import, since the imported rows are found
    // again by it. The counterparty is the same for incomes and expenses and turns up in notes and
    // captions.
    TBankOperation Op(const char* AKey, const char* AAmount, TDateTime ADay, const QString& ATitle = QString())
    {
        TBankOperation op;
        op.Key = QLatin1String(AKey);
        op.ValueDate = op.BookingDate = ADay;
        op.Amount = Zl(AAmount);
        op.Title = ATitle.isEmpty() ? QStringLiteral("Przelew ") + QLatin1String(AKey) : ATitle;
        op.CounterpartyName = QStringLiteral("Nabywca S.A.");
        return op;
    }

    // Imports the operations and returns them as stored, in the given order.
    TStoredBankOperations Imported(std::initializer_list<TBankOperation> AOperations)
    {
        TBankStatement s;
        s.Account = QStringLiteral("61109010140000071219812874");
        s.CurrencyCode = QStringLiteral("PLN");
        s.Operations.assign(AOperations.begin(), AOperations.end());
        Here.Statements.Import({s}, QStringLiteral("wyciag.sta"), QStringLiteral("jan"));
        TStoredBankOperations all = Here.Statements.Operations(false), r;
        // The outer loop runs over the operations as given, not as the store returns them, so
        // ops[0] is the first argument whatever order the store uses. A key that was not stored
        // would shorten the result and shift the later indexes.
        for (const TBankOperation& op : s.Operations)
            for (const TStoredBankOperation& stored : all)
                if (stored.Operation.Key == op.Key)
                    r.push_back(stored);
        return r;
    }

    // Rereads the operation by id, since settling does not update the copy a test holds. A missing
    // row fails the check but still returns an empty operation.
    TStoredBankOperation Fresh(const TStoredBankOperation& AOperation)
    {
        TStoredBankOperation r;
        EXPECT_TRUE(Here.Statements.FindById(AOperation.Id, r));
        return r;
    }

    // Builds the match by hand, so the tests do not depend on what the engine would suggest. The
    // indexes are places in the given list and hold for that list alone; at least one invoice id
    // is needed, as the first becomes the main document.
    TBankMatch CollectiveMatch(const TBankDocuments& ADocuments, std::initializer_list<int> AInvoiceIds)
    {
        TBankMatch m;
        m.Level = bmlStrong;
        m.CollectiveId = kSettleId;
        for (int id : AInvoiceIds)
            m.DocumentIndexes.push_back(IndexOfBankDocument(ADocuments, bdkSale, id));
        m.DocumentIndex = m.DocumentIndexes.front();
        return m;
    }

    const TBankDocument& Doc(const TBankDocuments& ADocuments, TBankDocumentKind AKind, int AId)
    {
        const int at = IndexOfBankDocument(ADocuments, AKind, AId);
        EXPECT_GE(at, 0);
        // A missing document comes back as -1, which would turn into a huge index when cast. The
        // check above has already failed by then, and index 0 keeps the access in range. The
        // reference points into the caller's list, which must outlive it.
        return ADocuments[static_cast<size_t>(std::max(at, 0))];
    }

    // Gives each row as order, document and amount, so 300.00 paid first on document 5 reads
    // 1:5:300.00. An empty text means that the operation has no rows.
    QString Rows(qint32 AOperationId)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT kolejnosc, id_dokumentu, kwota FROM wyciag_operacja_dokument WHERE "
                                                   "id_wyciag_operacja = %1 ORDER BY kolejnosc").arg(AOperationId));
        QStringList r;
        for (q.Open(); !q.Eof(); q.Next())
            r << QStringLiteral("%1:%2:%3").arg(q.Fields(0).AsInteger()).arg(q.Fields(1).AsInteger()).arg(q.Fields(2).AsCurrency().ToPlainString());
        return r.join(u' ');
    }

    // The amounts of the payments on an invoice, divided by blanks. A second payment written by
    // mistake would show as 300.00 300.00, and an empty text means nothing was paid.
    QString Payments(int AInvoiceId)
    {
        QStringList r;
        for (const TInvoiceReceivedPayment& p : Here.Invoices.GetPayments(AInvoiceId))
            r << p.Amount.ToPlainString();
        return r.join(u' ');
    }
};

} // namespace

TEST_F(BankSettlementTest, ACollectivePaymentPaysTheOldestInvoicesFirstAndUndoTakesItAllBack)
{
    // Created in a different order than their issue dates, so paying by id would give another
    // result than paying by age.
    const TInvoice first = Issued("243.90", StatementDay(2026, 3, 1));  // 300,00 due
    const TInvoice last = Issued("406.50", StatementDay(2026, 3, 5));   // 500,00
    const TInvoice second = Issued("325.20", StatementDay(2026, 3, 2)); // 400,00
    const TStoredBankOperations ops = Imported({Op("k1", "1000.00", StatementDay(2026, 3, 10), QStringLiteral("zapłata ") + kSettleId)});
    const TBankDocuments docs = Engine.Documents();
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(Doc(docs, bdkSale, last.Id).Outstanding, Zl("500.00"));

    // The match starts with the newest invoice and names it twice. The engine has to sort by issue
    // date and drop the repeat: 1000.00 covers 300.00 and 400.00 in full and leaves 300.00 of the
    // 500.00 due on the last.
    const QString warning = Engine.SettleCollective(ops[0], docs, CollectiveMatch(docs, {last.Id, first.Id, second.Id, last.Id}), QStringLiteral("jan"));
    EXPECT_EQ(warning, QStringLiteral("Kwota mniejsza niż suma należności - zapłacono kolejno od najstarszej faktury, ") + last.Number
                           + QStringLiteral(" częściowo."));
    EXPECT_EQ(Payments(first.Id), QStringLiteral("300.00"));
    EXPECT_EQ(Payments(second.Id), QStringLiteral("400.00"));
    EXPECT_EQ(Payments(last.Id), QStringLiteral("300.00"));
    EXPECT_EQ(Rows(ops[0].Id), QStringLiteral("1:%1:300.00 2:%2:400.00 3:%3:300.00").arg(first.Id).arg(second.Id).arg(last.Id));
    const TStoredBankOperation settled = Fresh(ops[0]);
    EXPECT_EQ(settled.State, bosSettled);
    // A collective settlement keeps the oldest invoice as the document of the operation; the full
    // list is in the rows.
    EXPECT_EQ(settled.DocumentId, first.Id);
    EXPECT_EQ(settled.DocumentText, QStringLiteral("3 faktury sprzedaży (identyfikator zbiorczy KSeF %1): %2, %3, %4")
                                        .arg(kSettleId, first.Number, second.Number, last.Number));
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.SettleCollective(settled, docs, CollectiveMatch(docs, {first.Id}), {}); }),
              QStringLiteral("Operacja jest już rozliczona."));

    // An empty message means that the undo has nothing to add. The payments, the rows and the
    // state have to go back together.
    EXPECT_EQ(Engine.Undo(settled), QString());
    EXPECT_EQ(Payments(first.Id) + Payments(second.Id) + Payments(last.Id), QString());
    EXPECT_EQ(Rows(ops[0].Id), QString());
    EXPECT_EQ(Fresh(ops[0]).State, bosOpen);
    // Reads the column itself, as an operation that was reopened must be stored as open and not
    // merely shown so.
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT stan FROM wyciag_operacja WHERE id = %1").arg(ops[0].Id)), 1);
}

TEST_F(BankSettlementTest, TheSurplusOfACollectivePaymentIsAppliedClosedAndUndone)
{
    const TInvoice a = Issued("243.90", StatementDay(2026, 3, 1)); // 300,00
    const TInvoice b = Issued("406.50", StatementDay(2026, 3, 2)); // 500,00
    const TInvoice further = Issued("121.95", StatementDay(2026, 3, 12)); // 150,00, issued after the payment
    const TStoredBankOperations ops = Imported({Op("s1", "1000.00", StatementDay(2026, 3, 10))});
    TBankDocuments docs = Engine.Documents();
    // The invoices take 300.00 and 500.00, which leaves 200.00 of the 1000.00 as surplus.
    const QString warning = Engine.SettleCollective(ops[0], docs, CollectiveMatch(docs, {a.Id, b.Id}), QStringLiteral("jan"));
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Kwota większa niż suma należności (800,00 PLN) - faktury zapłacone w całości, nadwyżka 200,00 PLN")))
        << warning.toStdString();
    TStoredBankOperation op = Fresh(ops[0]);
    EXPECT_EQ(op.UnsettledSurplus(), Zl("200.00"));

    // Loaded again because the first two invoices are now paid. The fresh list leaves one invoice
    // that can still take the surplus, and the candidates are indexes into this list.
    docs = Engine.Documents();
    const std::vector<int> candidates = Engine.SurplusDocuments(op, docs);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(docs[static_cast<size_t>(candidates[0])].Id, further.Id);
    // Closing works without a document, so the kind that stands for an invoice is refused here;
    // that part goes through ApplySurplus.
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.CloseSurplus(op, bskInvoice, {}, QStringLiteral("jan")); }),
              QStringLiteral("Bez dokumentu rozlicza się nadwyżkę jako zwrot albo odsetki / inne - zaliczenie na fakturę wymaga faktury."));

    // Takes the copy from before the settlement, which knows of no surplus, so the engine has to
    // read the stored state. The invoice needs only 150.00 of the 200.00, and 50.00 stays open.
    const QString applied = Engine.ApplySurplus(ops[0], docs[static_cast<size_t>(candidates[0])], QStringLiteral("jan"));
    EXPECT_TRUE(applied.startsWith(QStringLiteral("Nadwyżkę 150,00 PLN zaliczono na: Faktura"))) << applied.toStdString();
    EXPECT_TRUE(applied.endsWith(QStringLiteral(" Nierozliczona nadwyżka: 50,00 PLN."))) << applied.toStdString();
    const TInvoiceReceivedPayments onFurther = Here.Invoices.GetPayments(further.Id);
    ASSERT_EQ(onFurther.size(), 1);
    EXPECT_EQ(onFurther[0].Amount, Zl("150.00"));
    EXPECT_EQ(onFurther[0].PaymentDate, StatementDay(2026, 3, 12)) << "the later of the statement day and the invoice's issue day";
    op = Fresh(ops[0]);
    EXPECT_EQ(op.DocumentText, QStringLiteral("2 faktury sprzedaży (identyfikator zbiorczy KSeF %1), nadwyżka 200,00 PLN (na %2 150,00; "
                                              "nierozliczone 50,00): %3, %4")
                                   .arg(kSettleId, further.Number, a.Number, b.Number));

    // The blanks around the remark are trimmed before it goes into the message.
    EXPECT_EQ(Engine.CloseSurplus(op, bskRefund, QStringLiteral(" przelew zwrotny "), QStringLiteral("jan")),
              QStringLiteral("Nadwyżka 50,00 PLN rozliczona: Zwrot do kontrahenta: przelew zwrotny."));
    EXPECT_EQ(Fresh(ops[0]).UnsettledSurplus(), Currency());
    // This copy still shows 50.00 as open, yet the refund above has used it up. The refusal
    // follows the stored state and not the copy.
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.CloseSurplus(op, bskOther, {}, QStringLiteral("jan")); }),
              QStringLiteral("Operacja nie ma nierozliczonej nadwyżki."));
    // The refund counts from the engine's day (20 March): on the 15th 50,00 was still open.
    const TBankSurpluses on15th = Engine.Surpluses(StatementDay(2026, 3, 15));
    ASSERT_EQ(on15th.size(), 1u);
    // The 150.00 put on the further invoice already counts on this day, so 50.00 remains and not
    // 200.00.
    EXPECT_EQ(on15th[0].Amount, Zl("50.00"));
    EXPECT_EQ(on15th[0].Counterparty, QStringLiteral("Nabywca S.A."));
    EXPECT_EQ(on15th[0].TaxId, QStringLiteral("7251801126"));
    EXPECT_EQ(on15th[0].Description, QStringLiteral("Nadpłata z wyciągu 2026-03-10 (identyfikator zbiorczy KSeF %1): %2, %3").arg(kSettleId, a.Number, b.Number));
    EXPECT_TRUE(Engine.Surpluses(StatementDay(2026, 3, 20)).empty());

    // Takes back both steps at once, the invoice payment and the refund, hence the 2 in the
    // message. The payments on the first two invoices stay, so the surplus is 200.00 again.
    EXPECT_EQ(Engine.UndoSurplus(op), QStringLiteral("Cofnięto rozliczenie nadwyżki (2) - nierozliczona nadwyżka 200,00 PLN."));
    EXPECT_TRUE(Here.Invoices.GetPayments(further.Id).isEmpty());
    EXPECT_EQ(Fresh(ops[0]).UnsettledSurplus(), Zl("200.00"));
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.UndoSurplus(op); }),
              QStringLiteral("Operacja nie ma rozliczenia nadwyżki do cofnięcia."));
}

// The note on a surplus closed as interest names the books' document in a company keeping books, the KPiR entry otherwise.
TEST_F(BankSettlementTest, TheSurplusClosedAsInterestNamesTheBooksOrKpir)
{
    const TInvoice a = Issued("243.90", StatementDay(2026, 3, 1)); // 300,00
    // The invoice takes 300.00 of the 350.00, so 50.00 is left to close.
    const TStoredBankOperations ops = Imported({Op("s1", "350.00", StatementDay(2026, 3, 10))});
    TBankDocuments docs = Engine.Documents();
    Engine.SettleCollective(ops[0], docs, CollectiveMatch(docs, {a.Id}), QStringLiteral("jan"));
    const QString closed = QStringLiteral("Nadwyżka 50,00 PLN rozliczona: Odsetki / inne.");
    const QString tail = QStringLiteral("); rozliczenie nadwyżki nie tworzy zapisu.");

    EXPECT_EQ(Engine.CloseSurplus(Fresh(ops[0]), bskOther, {}, QStringLiteral("jan")),
              closed + QStringLiteral(" Ujmij przychód w programie (np. odsetki za opóźnienie - zapis w KPiR") + tail);
    // Opens the surplus again so that the same 50.00 can be closed a second time, now with books.
    Engine.UndoSurplus(Fresh(ops[0]));
    // The fake books cover 10 March alone, the day of the operation. Asking for the engine's own
    // day, 20 March, would bring back the KPiR wording, so this also pins which day is used.
    SetPurchaseAccountsFactory([](TDbConnection*) { return std::make_shared<TPurchaseBooksFake>([](int, TDateTime ADay) { return ADay == StatementDay(2026, 3, 10); }); });
    const QString books = Engine.CloseSurplus(Fresh(ops[0]), bskOther, {}, QStringLiteral("jan"));
    // The factory is set outside the fixture, so it is cleared before the result is checked and
    // does not reach the tests that follow.
    ClearPurchaseAccountsFactory();
    EXPECT_EQ(books, closed + QStringLiteral(" Ujmij przychód w programie (np. odsetki za opóźnienie - dokument w księgach") + tail);
}

TEST_F(BankSettlementTest, SingleSettlementsPayTheWholeAmountAndRefuseWhatIsNoPayment)
{
    const TInvoice invoice = Issued("487.80", StatementDay(2026, 3, 1)); // 600,00
    const TPurchaseInvoice purchase = SavedPurchase(QStringLiteral("FZ/7/2026"), "100.00", "23.00");
    TBankOperation reversal = Op("r1", "600.00", StatementDay(2026, 3, 11));
    reversal.Reversal = true;
    const TStoredBankOperations ops = Imported({Op("i1", "1000.00", StatementDay(2026, 3, 10)),
                                                Op("e1", "-123.00", StatementDay(2026, 3, 10), QStringLiteral("płatność kartą FZ/7/2026")),
                                                reversal});
    const TBankDocuments docs = Engine.Documents();
    // Settling with a single invoice books the whole 1000.00 on it, although 600.00 is due. Unlike
    // the collective path, it gives no warning and splits off no surplus.
    EXPECT_EQ(Engine.Settle(ops[0], Doc(docs, bdkSale, invoice.Id), QStringLiteral("jan")), QString());
    EXPECT_EQ(Payments(invoice.Id), QStringLiteral("1000.00")) << "the invoice is overpaid by 400,00";
    EXPECT_EQ(Engine.Settle(ops[1], Doc(docs, bdkPurchase, purchase.Id), QStringLiteral("jan")), QString());
    const QList<TPurchasePayment> paid = Here.Purchases.GetPayments(purchase.Id);
    ASSERT_EQ(paid.size(), 1);
    // The payment is positive although the operation is -123.00. Its form is read from the title,
    // where the words for a card payment appear.
    EXPECT_EQ(paid[0].Amount, Zl("123.00"));
    EXPECT_EQ(paid[0].PaymentForm, TPaymentForm::pfCard);
    EXPECT_TRUE(paid[0].Notes.startsWith(QStringLiteral("Wyciąg bankowy: Nabywca S.A. - płatność kartą")));
    EXPECT_EQ(Fresh(ops[1]).DocumentText, BankDocumentText(Doc(docs, bdkPurchase, purchase.Id)));

    // A copy of the real document with another currency; nothing is stored with it.
    TBankDocument euro = Doc(docs, bdkSale, invoice.Id);
    euro.CurrencyCode = QStringLiteral("EUR");
    const struct {
        const char* Name;
        TStoredBankOperation Operation;
        TBankDocument Document;
        const char* Message;
    } refused[] = {
        {"settled", ops[0], Doc(docs, bdkSale, invoice.Id), "Operacja jest już rozliczona."},
        {"reversal", ops[2], Doc(docs, bdkSale, invoice.Id), "Storno nie jest zapłatą - pomiń operację."},
    };
    for (const auto& c : refused)
        EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.Settle(c.Operation, c.Document, QStringLiteral("jan")); }),
                  QString::fromUtf8(c.Message))
            << c.Name;
    // Clearing the flag on the copy gets past the refusal for reversals, so that the difference in
    // currency is what stops the call.
    TStoredBankOperation open = Fresh(ops[2]);
    open.Operation.Reversal = false;
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.Settle(open, euro, QStringLiteral("jan")); }),
              QStringLiteral("Waluta wyciągu (PLN) inna niż waluta faktury (EUR) - zarejestruj zapłatę w oknie faktury."));

    // A stale copy settled once more is refused by the store, and the payment it wrote goes with it.
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.Settle(ops[0], Doc(docs, bdkSale, invoice.Id), QStringLiteral("jan")); }),
              QStringLiteral("Operacja jest już rozliczona."));
    // Still one payment after two refused attempts; a leftover would read 1000.00 1000.00.
    EXPECT_EQ(Payments(invoice.Id), QStringLiteral("1000.00"));
    EXPECT_EQ(Engine.Undo(Fresh(ops[1])), QString());
    EXPECT_TRUE(Here.Purchases.GetPayments(purchase.Id).isEmpty());
}

TEST_F(BankSettlementTest, TwoWorkstationsCannotBothPayOneOperation)
{
    const TInvoice invoice = Issued("243.90", StatementDay(2026, 3, 1));
    const TStoredBankOperations ops = Imported({Op("w1", "300.00", StatementDay(2026, 3, 10))});
    std::unique_ptr<TDbConnection> other = Db.OpenConnection();
    TBankWorkstation there(*other, Company);
    const TBankDocuments docs = Engine.Documents();
    // Read before the first workstation settles, so to the second one the invoice still looks
    // unpaid. Only the state in the shared database can stop its payment.
    const TBankDocuments theirs = there.Engine.Documents();

    EXPECT_EQ(Engine.Settle(ops[0], Doc(docs, bdkSale, invoice.Id), QStringLiteral("jan")), QString());
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>(
                  [&] { there.Engine.Settle(ops[0], Doc(theirs, bdkSale, invoice.Id), QStringLiteral("ewa")); }),
              QStringLiteral("Operacja jest już rozliczona."));
    EXPECT_EQ(Payments(invoice.Id), QStringLiteral("300.00"));

    // An invoice store on another connection than the statements: the payment is taken back by hand.
    TBankStatementSettlement mixed(&Here.Statements, &there.Invoices, &there.Purchases, nullptr);
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { mixed.Settle(ops[0], Doc(docs, bdkSale, invoice.Id), QStringLiteral("ewa")); }),
              QStringLiteral("Operacja jest już rozliczona."));
    EXPECT_EQ(Payments(invoice.Id), QStringLiteral("300.00"));

    // Undo whose reopening is refused (no right to settlements) keeps the payment it would have deleted.
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("INVOICES:edycja")});
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.Undo(Fresh(ops[0])); }), NoPermissionMessage(upEdit));
    // The permission is refused on the operation, not on the invoice, which this user may edit.
    // The payment must therefore survive, or the operation would stay settled with nothing paid.
    EXPECT_EQ(Payments(invoice.Id), QStringLiteral("300.00"));
    EXPECT_EQ(Fresh(ops[0]).State, bosSettled);
    // Takes the user with limited rights out again once the checks are done.
    SetSessionUser(nullptr);
}

TEST_F(BankSettlementTest, StrongProposalsAreSettledInOneRunEachOnItsOwn)
{
    const TInvoice a = Issued("243.90", StatementDay(2026, 3, 1));
    const TInvoice b = Issued("406.50", StatementDay(2026, 3, 2));
    // The first two titles carry an invoice number and the full amount due, which makes the match
    // strong. The third fits no invoice in either way.
    const TStoredBankOperations ops = Imported({Op("g1", "300.00", StatementDay(2026, 3, 10), QStringLiteral("Zapłata ") + a.Number),
                                                Op("g2", "500.00", StatementDay(2026, 3, 10), QStringLiteral("Zapłata ") + b.Number),
                                                Op("g3", "77.00", StatementDay(2026, 3, 10))});
    const TBankDocuments docs = Engine.Documents();
    const TBankMatches matches = Engine.Suggest(ops, docs);
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].Level, bmlStrong);
    EXPECT_EQ(matches[2].Level, bmlNone);
    // The operations, documents and matches were all read before this call, so the run below meets
    // a proposal that has become outdated.
    Engine.Settle(ops[1], Doc(docs, bdkSale, b.Id), QStringLiteral("jan")); // meanwhile, by hand
    QString errors;
    // One failure does not stop the run. The count covers what was settled, and the refusal is
    // added to the errors under the number of its invoice.
    EXPECT_EQ(Engine.SettleStrong(ops, docs, matches, QStringLiteral("jan"), errors), 1);
    EXPECT_EQ(errors, b.Number + QStringLiteral(": Operacja jest już rozliczona."));
    EXPECT_EQ(Payments(a.Id), QStringLiteral("300.00"));
    EXPECT_EQ(Payments(b.Id), QStringLiteral("500.00"));
    EXPECT_EQ(Fresh(ops[2]).State, bosOpen);
}

TEST_F(BankSettlementTest, KnownRecordsComeFromTheWindowAroundTheOpenOperations)
{
    // The four payments mark the edges of the window. With open operations on 10 and 20 March,
    // days 3 and 26 are inside and days 2 and 27 are outside.
    const TPurchaseInvoice purchase = SavedPurchase(QStringLiteral("FZ/1/2026"), "1000.00", "230.00");
    for (const int day : {2, 3, 26, 27})
        PurchasePayment(purchase.Id, "250.00", StatementDay(2026, 3, day));
    const TInvoice invoice = Issued("243.90", StatementDay(2026, 3, 1));
    TInvoiceReceivedPayment received;
    received.InvoiceId = invoice.Id;
    received.PaymentDate = StatementDay(2026, 3, 15);
    received.Amount = Zl("300.00");
    received.Form = TPaymentForm::pfTransfer;
    Here.Invoices.RegisterPayment(received, QStringLiteral("jan"));
    TBankOperation early = Op("n1", "-250.00", StatementDay(2026, 3, 10));
    TBankOperation late = Op("n2", "300.00", StatementDay(2026, 3, 20));
    const TStoredBankOperations ops = Imported({early, late});

    const TBankKnownRecords known = Engine.KnownRecords(ops);
    QStringList seen;
    for (const TBankKnownRecord& k : known)
        seen << FormatDateTime(QStringLiteral("dd"), k.Date) + u' ' + k.Amount.ToPlainString() + u' ' + k.Caption;
    // Payments on sales come first and those on purchases after them, so the list is not sorted by
    // day as a whole. The sign follows the bank: money received is positive, money paid is
    // negative.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("15 300.00 Zapłata faktury sprzedaży ") + invoice.Number + QStringLiteral(" - Nabywca S.A."),
                                 QStringLiteral("03 -250.00 Zapłata faktury zakupu FZ/1/2026 - Dostawca sp. z o.o."),
                                 QStringLiteral("26 -250.00 Zapłata faktury zakupu FZ/1/2026 - Dostawca sp. z o.o.")}));

    TBankAdviceContext context;
    // Fills the context as well as returning the advice. The second operation lies five days after
    // the received payment, which is just within reach.
    const TBankOperationAdvices advice = Engine.Advise(ops, Engine.Documents(), Engine.Suggest(ops, Engine.Documents()), context);
    EXPECT_FALSE(context.CanZus);
    EXPECT_FALSE(context.CanLedger);
    // The account of the imported statement counts as the company's own.
    EXPECT_EQ(context.OwnAccounts, QStringList{QStringLiteral("61109010140000071219812874")});
    ASSERT_EQ(advice.size(), 2u);
    EXPECT_EQ(advice[1].Proposed(), bakLink);
    // The index refers to the records in the context filled above, not to the list fetched
    // earlier.
    Engine.Link(ops[1], context.Known[static_cast<size_t>(advice[1].KnownIndex)], QStringLiteral("jan"));
    EXPECT_TRUE(Fresh(ops[1]).Linked);
    EXPECT_EQ(Engine.KnownRecords(ops).size(), 2u) << "the linked payment is not offered again";
    // A link only points to a payment that was there before, so undoing it removes the link and
    // keeps the payment. Undoing a settlement deletes the payment it made.
    EXPECT_EQ(Engine.Undo(Fresh(ops[1])), QString());
    EXPECT_EQ(Payments(invoice.Id), QStringLiteral("300.00")) << "undoing a link leaves the record alone";

    Engine.Skip(ops[0], QStringLiteral("Bez dokumentu"), QStringLiteral("jan"));
    // A skipped operation is no longer open, so there is no day to build a window around and the
    // list is empty.
    EXPECT_TRUE(Engine.KnownRecords({Fresh(ops[0])}).empty());
}

TEST_F(BankSettlementTest, ANewPurchaseSavedWithThePaymentIsLinkedNotPaidAgain)
{
    TStoredBankOperations ops = Imported({Op("p1", "-250.00", StatementDay(2026, 3, 10), QStringLiteral("FZ/9   zakup"))});
    // Only a draft filled from the operation, with id 0 because nothing is saved. The three blanks
    // in the title are kept in the notes.
    const TPurchaseInvoice draft = Engine.NewPurchase(ops[0]);
    EXPECT_EQ(draft.Id, 0);
    EXPECT_EQ(draft.SupplierName, QStringLiteral("Nabywca S.A."));
    EXPECT_EQ(draft.CurrencyCode, QStringLiteral("PLN"));
    EXPECT_EQ(draft.DueDate, StatementDay(2026, 3, 10));
    EXPECT_EQ(draft.Notes, QStringLiteral("Z wyciągu bankowego: Nabywca S.A. - FZ/9   zakup"));

    // Net and VAT make 250.00, the amount of the operation, and the payment below has the same
    // amount and day. The engine recognises it and links to it, where a new payment would pay the
    // invoice twice.
    const TPurchaseInvoice purchase = SavedPurchase(QStringLiteral("FZ/9/2026"), "203.25", "46.75");
    PurchasePayment(purchase.Id, "250.00", StatementDay(2026, 3, 10));
    const QString message = Engine.SettleNewPurchase(ops[0], purchase.Id, QStringLiteral("jan"));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Powiązano z zapłatą faktury: Faktura zakupu FZ/9/2026"))) << message.toStdString();
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT powiazana FROM wyciag_operacja WHERE id = %1").arg(ops[0].Id)), 1);
    EXPECT_EQ(Here.Purchases.GetPayments(purchase.Id).size(), 1);
    // Once settled the operation takes no second payment, whichever path the purchase would take.
    const TPurchaseInvoice other = SavedPurchase(QStringLiteral("FZ/10/2026"), "203.25", "46.75");
    // This purchase has no payment, so the engine would have to write one. The copy still looks
    // open; the refusal must leave the purchase unpaid.
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.SettleNewPurchase(ops[0], other.Id, QStringLiteral("jan")); }),
              QStringLiteral("Operacja jest już rozliczona."));
    EXPECT_TRUE(Here.Purchases.GetPayments(other.Id).isEmpty());
    // The missing purchase is reported although the operation is settled too, so the purchase is
    // checked first.
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.SettleNewPurchase(ops[0], 999, QStringLiteral("jan")); }),
              QStringLiteral("Faktura zakupu nie istnieje - mogła zostać usunięta."));
}

TEST_F(BankSettlementTest, LedgerCostsAndZusPaymentsGoThroughTheLinks)
{
    const TStoredBankOperations ops = Imported({Op("f1", "-9.00", StatementDay(2026, 3, 10), QStringLiteral("Opłata za prowadzenie rachunku")),
                                                Op("z1", "-1600.00", StatementDay(2026, 3, 12), QStringLiteral("ZUS 202602")),
                                                Op("f2", "9.00", StatementDay(2026, 3, 10))});
    // No links are set yet, and without them both ways of recording are refused as a lack of
    // rights.
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.AddLedgerCost(ops[0], {}, QStringLiteral("jan")); }),
              QStringLiteral("Zapis w KPiR wymaga prawa zmian w KPiR."));
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.AddZusPayment(ops[1], 2026, 2, QStringLiteral("jan")); }),
              QStringLiteral("Zapłata ZUS wymaga prawa zmian w deklaracjach ZUS."));

    // Held by the test as well as by the engine, so that the stored entries and deletions can be
    // inspected afterwards.
    auto ledger = std::make_shared<FakeLedger>();
    auto zus = std::make_shared<FakeZus>();
    Engine.SetLedger(ledger);
    Engine.SetZus(zus);
    Engine.SetOwnerNames({QStringLiteral("Anna Nowak")});
    // With no description given, the title of the operation is used. The entry is named after the
    // statement and its day.
    EXPECT_EQ(Engine.AddLedgerCost(ops[0], QString(), QStringLiteral("jan")), QStringLiteral("Koszt w KPiR (kol. 15): 9,00 zł, Wyciąg 2026-03-10."));
    ASSERT_EQ(ledger->Stored.size(), 1u);
    EXPECT_EQ(ledger->Stored[0].Description, QStringLiteral("Opłata bankowa: Opłata za prowadzenie rachunku"));
    EXPECT_EQ(Fresh(ops[0]).DocumentText, QStringLiteral("Zapis KPiR Wyciąg 2026-03-10 - Opłata bankowa: Opłata za prowadzenie rachunku"));
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.AddLedgerCost(ops[2], {}, QStringLiteral("jan")); }),
              QStringLiteral("Koszt w KPiR - tylko wydatek."));
    // A stale copy: the store refuses, and the entry just added is taken back.
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.AddLedgerCost(ops[0], {}, QStringLiteral("jan")); }),
              QStringLiteral("Operacja jest już rozliczona."));
    // The entry with id 41 is left; the one added for the refused call is gone.
    EXPECT_EQ(ledger->Stored.size(), 1u);

    EXPECT_EQ(Engine.AddZusPayment(ops[1], 2026, 2, QStringLiteral("jan")), QStringLiteral("Zapłata ZUS za 02.2026: 1 600,00 zł."));
    TBankAdviceContext context = Engine.AdviceContext(ops);
    EXPECT_TRUE(context.CanZus);
    EXPECT_TRUE(context.CanLedger);
    // The names from the ZUS link come first, followed by those set on the engine.
    EXPECT_EQ(context.OwnerNames, (QStringList{QStringLiteral("Jan Kowalski"), QStringLiteral("Anna Nowak")}));

    EXPECT_EQ(Engine.Undo(Fresh(ops[0])), QString());
    EXPECT_TRUE(ledger->Stored.empty());
    EXPECT_EQ(Engine.Undo(Fresh(ops[1])), QString());
    // The payment got id 70 as the first one stored, and the flag shows that the deletion was
    // marked as an undo.
    EXPECT_EQ(zus->Deleted, (std::vector<std::pair<qint32, bool>>{{70, true}}));
    // With two owners the engine cannot tell whose contributions were paid. The advice then stops
    // offering the payment, and a direct call is refused as well.
    zus->Owners = {5, 6};
    EXPECT_FALSE(Engine.AdviceContext(ops).CanZus);
    EXPECT_EQ(MessageOf<EBankStatementRepositoryError>([&] { Engine.AddZusPayment(Fresh(ops[1]), 2026, 2, QStringLiteral("jan")); }),
              QStringLiteral("Firma ma kilku właścicieli albo żadnego - zapłatę ZUS wpisz w oknie deklaracji ZUS właściciela."));
}
