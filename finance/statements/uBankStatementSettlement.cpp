// The settlement engine of statement operations (declared with the statement store).

#include "finance/statements/uBankStatementRepository.h"

#include "contractors/register/uContractorRepository.h"
#include "contractors/uWhiteList.h"
#include "db/uDbTransaction.h"
#include "finance/transfers/uTransferRepository.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "platform/data/DbTypes.h"
#include "platform/rtl/Format.h"
#include "purchases/model/uPurchaseLinks.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Keeps the characters 0 to 9 and drops the rest, so "PL 111-222-33" and "11122233" compare as
// equal. A tax id without digits comes back empty, and callers read that as having no tax id at
// all.
QString BssDigits(const QString& AText)
{
    QString r;
    for (const QChar c : AText)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

// An exception of the program's own type carries its text as a QString. For any other one the
// bytes of what() are read as UTF-8, so Polish letters survive in messages shown to the user.
QString BssMessage(const std::exception& AError)
{
    const auto* ours = dynamic_cast<const Exception*>(&AError);
    return ours ? ours->Message() : QString::fromUtf8(AError.what());
}

QString BssNotFound(qint32 AId)
{
    return Format(QStringLiteral("Operacja o identyfikatorze %d nie istnieje w tej firmie."), AId);
}

// Purchase payments get their form from the title: "kart" anywhere in the normalized text means a
// card, anything else a transfer. The search word is lower case, so the result depends on the case
// NormalizeBankText returns. Sale payments do not ask here and are stored as transfers.
TPaymentForm BssPaymentForm(const TBankOperation& AOperation)
{
    return NormalizeBankText(AOperation.Title).contains(QStringLiteral("kart")) ? TPaymentForm::pfCard : TPaymentForm::pfTransfer;
}

// The prefix counts towards the 256 characters, so a long operation text loses its end and not its
// beginning.
QString BssDescription(const TBankOperation& AOperation)
{
    return (QStringLiteral("Wyciąg bankowy: ") + OperationText(AOperation)).left(256);
}

// Looks at the state in the object passed in and does not read the store again, so the caller
// should hand over a freshly loaded operation. Link and Skip need no more than this check;
// settling with an invoice goes through BssRequireSettleable.
void BssRequireOpen(const TStoredBankOperation& AOperation)
{
    if (AOperation.State != bosOpen)
        throw EBankStatementRepositoryError(QStringLiteral("Operacja jest już ") + BankOperationStateText(AOperation.State) + u'.');
}

// Adds to the open check that a reversal cannot become a payment. Such an operation can still pass
// BssRequireOpen alone, which is what Skip relies on.
void BssRequireSettleable(const TStoredBankOperation& AOperation)
{
    BssRequireOpen(AOperation);
    if (AOperation.Operation.Reversal)
        throw EBankStatementRepositoryError(QStringLiteral("Storno nie jest zapłatą - pomiń operację."));
}

// The tax id decides alone as soon as either side has one: equal digits match whatever the names
// say, and digits on one side only never match. Names are compared, trimmed and without regard to
// case, when neither side has digits. Two empty names are not the same party.
bool BssIsSameParty(const QString& ATaxId1, const QString& AName1, const QString& ATaxId2, const QString& AName2)
{
    const QString digits1 = BssDigits(ATaxId1);
    if (!digits1.isEmpty())
        return digits1 == BssDigits(ATaxId2);
    if (!BssDigits(ATaxId2).isEmpty())
        return false;
    const QString name1 = AName1.trimmed();
    return !name1.isEmpty() && name1.compare(AName2.trimmed(), Qt::CaseInsensitive) == 0;
}

QString BssUpperFirst(const QString& AText)
{
    return AText.isEmpty() ? AText : AText.left(1).toUpper() + AText.mid(1);
}

// Kind code, document and payment joined by colons, for example "1:20:305". KnownRecordsOf puts
// these keys in one set with those from Key() of links and compares them with Key() of records, so
// the three forms must stay identical.
QString BssKey(TBankDocumentKind AKind, qint32 ADocumentId, qint32 APaymentId)
{
    return Format(QStringLiteral("%d:%d:%d"), BankDocumentKindCode(AKind), ADocumentId, APaymentId);
}

// Fills what a purchase knows about itself. KsefNumber and Accounts stay unset; DocumentsOf adds
// them, while SettleNewPurchase works without them.
TBankDocument BssPurchaseDocument(const TPurchaseInvoice& APurchase)
{
    TBankDocument d;
    d.Kind = bdkPurchase;
    d.Id = APurchase.Id;
    d.Number = APurchase.Number;
    d.PartyName = APurchase.SupplierName;
    d.PartyTaxId = APurchase.SupplierTaxId;
    // With a gross total of 1230 and 230 paid, 1000 is outstanding. An overpaid purchase gives a
    // negative value here; DocumentsOf leaves such purchases out before calling.
    d.Outstanding = APurchase.TotalGross - APurchase.PaidAmount;
    d.CurrencyCode = APurchase.CurrencyCode;
    d.IssueDate = APurchase.IssueDate;
    return d;
}

// A compensation that fails must not hide the failure that called for it: that one is what the user sees.
template <typename F>
void BssTryUndo(F AUndo)
{
    try {
        AUndo();
    } catch (const std::exception&) {
    }
}

} // namespace

// Links carries the amounts really allocated, which SettleStrong needs to lower its working copy
// of the documents. SettleCollective passes on the warning alone.
struct TBankStatementSettlement::TCollectiveResult {
    QString Warning;
    TBankOperationLinks Links;
};

// The contractor register is the one optional repository: without it DocumentsOf still lists the
// documents, but with no party bank accounts to match by. The other three are required and checked
// at once, so the methods can use them without testing.
TBankStatementSettlement::TBankStatementSettlement(TBankStatementRepository* AStatements, TInvoiceRepository* AInvoices,
                                                   TPurchaseRepository* APurchases, TContractorRepository* AContractors)
    : FStatements(AStatements), FInvoices(AInvoices), FPurchases(APurchases), FContractors(AContractors)
{
    if (!FStatements || !FInvoices || !FPurchases)
        throw EArgumentException(QStringLiteral("Rozliczanie wyciągu wymaga repozytoriów wyciągów, faktur i zakupów."));
}

TBankStatementSettlement::~TBankStatementSettlement() = default;

// A null accounts object counts as no books. CloseSurplus uses the answer just to word its hint,
// so it changes no stored data.
bool TBankStatementSettlement::KeepsBooks(TDateTime ADay) const
{
    const auto accounts = CreatePurchaseAccounts(&FStatements->Connection());
    return accounts && accounts->HasBooks(FStatements->CompanyId(), ADay);
}

IKsefCollectiveIdProviderPtr TBankStatementSettlement::CollectiveIds() const
{
    return FCollective ? FCollective->Provider() : nullptr;
}

// The old lookup and its error text go first, so nothing of the former provider remains. A null
// provider leaves FCollective empty, and Suggest then matches without collective identifiers and
// reports an empty error.
void TBankStatementSettlement::SetCollectiveIds(IKsefCollectiveIdProviderPtr AProvider)
{
    FCollective.reset();
    FCollectiveError.clear();
    if (AProvider)
        FCollective = std::make_unique<TBankCollectiveLookup>(std::move(AProvider));
}

// FClock, when set, replaces the system clock both here and in NowStamp, so the day and the time
// stamp of a row come from one source. The time of day is cut off here.
TDateTime TBankStatementSettlement::Today() const
{
    return DateOf(FClock ? FClock() : Date());
}

TDateTime TBankStatementSettlement::NowStamp() const
{
    return FClock ? FClock() : Now();
}

// Compares the addresses of the connection objects. Two separate connections to the same database
// count as not shared, because a transaction on one does not cover writes on the other.
bool TBankStatementSettlement::InvoicesShared() const
{
    return &FInvoices->Connection() == &FStatements->Connection();
}

bool TBankStatementSettlement::PurchasesShared() const
{
    return &FPurchases->Connection() == &FStatements->Connection();
}

// With a shared connection a throw from the body rolls back what it wrote. Otherwise the body runs
// with no transaction around it, so a body that stores a payment and then marks the operation must
// take the payment back itself. That is why the settling methods test the same flag in their catch
// blocks.
void TBankStatementSettlement::Atomically(bool AShared, const std::function<void()>& ABody)
{
    if (AShared)
        RunInTransaction(FStatements->Connection(), ABody);
    else
        ABody();
}

// Returns the listener's text, or an empty string without a listener. Inside a transaction an
// exception from the listener is let through, so the payment is rolled back with it; outside one
// it becomes a text, since nothing is left to roll back.
QString TBankStatementSettlement::NotifySalePaymentsChanged(int AInvoiceId, bool AInTransaction)
{
    if (!FOnSalePaymentsChanged)
        return {};
    if (AInTransaction)
        return FOnSalePaymentsChanged(AInvoiceId);
    try {
        return FOnSalePaymentsChanged(AInvoiceId);
    } catch (const std::exception& e) {
        // The payments are stored by now: what the listener could not do is only told.
        return BssMessage(e);
    }
}

// A non-empty text from the check is a refusal and is thrown as it stands. Callers run this before
// their first write, so a refused payment leaves nothing to undo.
void TBankStatementSettlement::CheckSalePayment(const TInvoiceReceivedPayment& APayment)
{
    if (!FSalePaymentCheck)
        return;
    const QString refusal = FSalePaymentCheck(APayment);
    if (!refusal.isEmpty())
        throw EBankStatementRepositoryError(refusal);
}

// AAmount is the amount paid, positive for an ordinary expense: callers negate the bank's amount
// or pass an allocated part. The id is read from p after AddPayment, which fills it in;
// settlements store it so that Undo can find the payment.
qint32 TBankStatementSettlement::AddPurchasePayment(qint32 APurchaseId, TDateTime ADate, Currency AAmount, TPaymentForm AForm,
                                                    const QString& ANotes, const QString& AUser)
{
    TPurchasePayment p;
    p.PurchaseId = APurchaseId;
    p.PaymentDate = ADate;
    p.Amount = AAmount;
    p.PaymentForm = AForm;
    p.Notes = ANotes;
    FPurchases->AddPayment(p, AUser);
    return p.Id;
}

// The counterpart of AddPurchasePayment for money received. It does not run CheckSalePayment, so
// each caller has to do that beforehand, and it does not notify the listener either.
qint32 TBankStatementSettlement::AddSalePayment(qint32 AInvoiceId, TDateTime ADate, Currency AAmount, const QString& ADescription,
                                                const QString& AUser)
{
    TInvoiceReceivedPayment p;
    p.InvoiceId = AInvoiceId;
    p.PaymentDate = ADate;
    p.Amount = AAmount;
    p.Form = TPaymentForm::pfTransfer;
    p.Description = ADescription;
    FInvoices->RegisterPayment(p, AUser);
    return p.Id;
}

// ---- documents and proposals --------------------------------------------------------------------------------

// The registers as one reload reads them: the documents and the records already in the program come from
// the same reading.
struct TBankStatementSettlement::TRegisterReads {
    TInvoiceListItems Invoices;
    QList<TPurchaseInvoice> Purchases;
};

TBankStatementSettlement::TRegisterReads TBankStatementSettlement::ReadRegisters()
{
    TRegisterReads r;
    // Only issued invoices are settled or have payments to link, and no payment term is needed.
    TInvoiceListFilter issued;
    issued.StateCode = InvoiceStateToDb(TInvoiceState::isIssued);
    issued.Terms = false;
    r.Invoices = FInvoices->List(issued);
    // Paid purchases are not sorted out here. DocumentsOf drops them, while KnownRecordsOf needs a
    // paid purchase in this list to give its payment a number, a currency and a supplier name.
    r.Purchases = FPurchases->List({});
    return r;
}

TBankDocuments TBankStatementSettlement::Documents()
{
    return DocumentsOf(ReadRegisters());
}

// Lists the sale invoices first and the purchases after them, both only with something left to
// pay. Matches refer to these documents by position, so a match is meaningful only together with
// the very list it was computed from.
TBankDocuments TBankStatementSettlement::DocumentsOf(const TRegisterReads& AReads)
{
    QHash<int, QStringList> byId;
    QHash<QString, QStringList> byTaxId;
    if (FContractors) {
        for (const TContractor& c : FContractors->GetContractors(false)) {
            QStringList accounts;
            for (const TContractorBankAccount& a : c.BankAccounts) {
                const QString n = NormalizeBankAccount(a.AccountNumber);
                if (!n.isEmpty())
                    accounts.append(n);
            }
            // A contractor without a usable account gets no entry, not an empty one. That lets a
            // purchase pointing to this contractor fall back to the accounts found by its
            // supplier's tax id.
            if (accounts.isEmpty())
                continue;
            byId.insert(c.Id, accounts);
            const QString digits = BssDigits(c.TaxId);
            // An empty key is never stored, so a document whose party has no tax id finds no
            // accounts instead of a stranger's. When two contractors have the same digits, the
            // later insert replaces the accounts of the earlier one.
            if (!digits.isEmpty())
                byTaxId.insert(digits, accounts);
        }
    }
    TBankDocuments r;
    for (const TInvoiceListItem& i : AReads.Invoices) {
        if (i.State != TInvoiceState::isIssued || i.Outstanding <= Currency())
            continue;
        TBankDocument d;
        d.Kind = bdkSale;
        d.Id = i.Id;
        d.Number = i.Number;
        d.KsefNumber = i.KsefNumber;
        d.PartyName = i.BuyerName;
        d.PartyTaxId = i.BuyerTaxId;
        d.Outstanding = i.Outstanding;
        d.CurrencyCode = i.CurrencyCode;
        d.IssueDate = i.IssueDate;
        // Sale invoices find their party's accounts by the digits of the buyer's tax id alone. An
        // unknown tax id yields an empty list.
        d.Accounts = byTaxId.value(BssDigits(i.BuyerTaxId));
        r.push_back(std::move(d));
    }
    for (const TPurchaseInvoice& p : AReads.Purchases) {
        const Currency open = p.TotalGross - p.PaidAmount;
        if (open <= Currency())
            continue;
        TBankDocument d = BssPurchaseDocument(p);
        d.KsefNumber = p.KsefNumber;
        // The contractor chosen on the purchase comes first, as it is the more exact link. A
        // purchase with contractor id 0, or one whose contractor has no accounts, is looked up by
        // tax id.
        const auto own = p.ContractorId != 0 ? byId.constFind(p.ContractorId) : byId.constEnd();
        d.Accounts = own != byId.constEnd() ? *own : byTaxId.value(BssDigits(p.SupplierTaxId));
        r.push_back(std::move(d));
    }
    return r;
}

TBankMatches TBankStatementSettlement::Suggest(const TStoredBankOperations& AOperations, const TBankDocuments& ADocuments)
{
    // An operation that is not open leaves a null pointer in its place instead of being removed.
    // Match number i therefore still belongs to operation number i, which SettleStrong and
    // AdviseIn rely on. The pointers lead into AOperations and are used during this call only.
    std::vector<const TBankOperation*> operations;
    operations.reserve(AOperations.size());
    for (const TStoredBankOperation& s : AOperations)
        operations.push_back(s.State == bosOpen ? &s.Operation : nullptr); // what is not open gets no match
    TBankMatches r = MatchOperations(operations, CurrenciesOf(AOperations), ADocuments, FCollective.get());
    // Read after the matching, because that is when the lookup is used. Without a lookup the text
    // is cleared, so an error from an earlier run does not linger.
    FCollectiveError = FCollective ? FCollective->Error() : QString();
    return r;
}

// ---- settling -------------------------------------------------------------------------------------------------------

QString TBankStatementSettlement::Settle(const TStoredBankOperation& AOperation, const TBankDocument& ADocument, const QString& AUser)
{
    // Pays one invoice with the whole operation. The checks on state, currency and document kind
    // come before any write. After them a payment is stored and the operation is marked with its
    // id, in one transaction where the connection is shared and with a manual undo where it is
    // not.
    BssRequireSettleable(AOperation);
    const QString currency = AOperation.CurrencyOrPln(), documentCurrency = BankDocumentCurrency(ADocument);
    if (currency != documentCurrency)
        throw EBankStatementRepositoryError(
            Format(QStringLiteral("Waluta wyciągu (%s) inna niż waluta faktury (%s) - zarejestruj zapłatę w oknie faktury."), currency,
                   documentCurrency));
    if (ADocument.Kind != bdkSale && ADocument.Kind != bdkPurchase)
        throw EBankStatementRepositoryError(QStringLiteral("Z fakturą rozlicza się tylko fakturę sprzedaży albo zakupu."));
    const TBankOperation& op = AOperation.Operation;
    const TDateTime date = OperationDate(op);
    const QString text = BankDocumentText(ADocument);
    if (ADocument.Kind == bdkPurchase) {
        const bool shared = PurchasesShared();
        Atomically(shared, [&] {
            // An expense is negative on the statement but a payment is stored as a positive
            // amount: an operation of -500 becomes a payment of 500.
            const qint32 payment = AddPurchasePayment(ADocument.Id, date, -op.Amount, BssPaymentForm(op), BssDescription(op), AUser);
            try {
                // The last argument tells whether the payment existed before. False means it was
                // created here, so a later Undo deletes it; for an operation marked with true, as
                // Link does, Undo leaves the payment in place.
                FStatements->MarkSettled(AOperation.Id, bdkPurchase, ADocument.Id, payment, text, AUser, false);
            } catch (...) {
                // On a shared connection the rollback already removes the payment. On separate
                // ones the payment is stored by now and would remain without a settled operation,
                // so it is deleted by hand before the first error goes on.
                if (!shared)
                    BssTryUndo([&] { FPurchases->DeletePayment(payment); });
                throw;
            }
        });
        return {};
    }
    TInvoiceReceivedPayment check;
    check.InvoiceId = ADocument.Id;
    check.PaymentDate = date;
    check.Amount = op.Amount;
    check.Form = TPaymentForm::pfTransfer;
    check.Description = BssDescription(op);
    // The same values that AddSalePayment stores below are shown to the check first, so a refusal
    // comes while nothing is written.
    CheckSalePayment(check);
    const bool shared = InvoicesShared();
    QString notice;
    Atomically(shared, [&] {
        const qint32 payment = AddSalePayment(ADocument.Id, date, op.Amount, check.Description, AUser);
        try {
            FStatements->MarkSettled(AOperation.Id, bdkSale, ADocument.Id, payment, text, AUser, false);
        } catch (...) {
            if (!shared)
                BssTryUndo([&] { FInvoices->DeletePayment(payment); });
            throw;
        }
        // On a shared connection the listener runs inside the transaction and its failure takes
        // back the payment as well. On separate connections it is called after the body, when both
        // writes have succeeded.
        if (shared)
            notice = NotifySalePaymentsChanged(ADocument.Id, true);
    });
    return shared ? notice : NotifySalePaymentsChanged(ADocument.Id, false);
}

TBankStatementSettlement::TCollectiveResult TBankStatementSettlement::SettleCollectiveLinks(const TStoredBankOperation& AOperation,
                                                                                            const TBankDocuments& ADocuments,
                                                                                            const TBankMatch& AMatch, const QString& AUser)
{
    // Works in phases: check the documents, divide the amount, check the planned sale payments,
    // write payments and links, then gather warnings. Everything that can be refused on the given
    // data is refused before the writing phase, so undoing is left for failures while storing.
    BssRequireSettleable(AOperation);
    if (!IsCollectiveMatch(AMatch))
        throw EBankStatementRepositoryError(QStringLiteral("Operacja nie ma dopasowania po identyfikatorze zbiorczym KSeF."));
    const TBankOperation& op = AOperation.Operation;
    const bool income = op.Amount > Currency();
    // The sign of the operation fixes the one kind of document allowed: money in pays sale
    // invoices, money out pays purchases. A match that mixes the two is refused as a whole.
    const TBankDocumentKind kind = income ? bdkSale : bdkPurchase;
    const QString currency = AOperation.CurrencyOrPln();
    TBankDocuments taken;
    for (const int index : AMatch.DocumentIndexes) {
        // The indexes belong to the list the match was made from. A shorter list passed here would
        // mean reading outside it, so the user is asked to refresh.
        if (index < 0 || static_cast<size_t>(index) >= ADocuments.size())
            throw EBankStatementRepositoryError(QStringLiteral("Faktura dopasowania zbiorczego spoza listy faktur - odśwież listę operacji."));
        const TBankDocument& d = ADocuments[static_cast<size_t>(index)];
        if (d.Kind != kind)
            throw EBankStatementRepositoryError(
                Format(QStringLiteral("%s nie pasuje do operacji - rozliczenie zbiorcze: wpływ - faktury sprzedaży, wydatek - faktury zakupu."),
                       BankDocumentText(d)));
        if (BankDocumentCurrency(d) != currency)
            throw EBankStatementRepositoryError(
                Format(QStringLiteral("Waluta wyciągu (%s) inna niż waluta faktury %s (%s) - zarejestruj zapłatę w oknie faktury."), currency,
                       d.Number, BankDocumentCurrency(d)));
        // An invoice named twice by the match is taken once. Otherwise its outstanding amount
        // would count twice and it would get two payments.
        if (IndexOfBankDocument(taken, d.Kind, d.Id) < 0)
            taken.push_back(d);
    }
    // The order decides who gets paid when the money is short, so the oldest issue date goes
    // first. The stable sort keeps invoices of the same day in the order of the match, which makes
    // the division repeatable.
    std::stable_sort(taken.begin(), taken.end(), [](const TBankDocument& A, const TBankDocument& B) { return A.IssueDate < B.IssueDate; });
    std::vector<Currency> dues;
    Currency totalDue;
    for (const TBankDocument& d : taken) {
        // A due below zero is raised to zero so that an overpaid invoice neither adds money to the
        // division nor lowers the total shown in the warning. The entry is kept, since dues and
        // taken are read with the same index.
        dues.push_back(d.Outstanding > Currency() ? d.Outstanding : Currency());
        totalDue += dues.back();
    }
    Currency rest;
    // The division works on the absolute amount, so it is the same for income and expense. A
    // transfer of 1000 against dues of 600, 300 and 250 gives 600, 300 and 100 with no rest; a
    // transfer of 1200 pays them in full and leaves a rest of 50.
    const std::vector<Currency> parts = AllocateOldestFirst(op.Amount.Abs(), dues, rest);
    const QString description =
        Format(QStringLiteral("Wyciąg bankowy (identyfikator zbiorczy KSeF %s): %s"), AMatch.CollectiveId, OperationText(op)).left(256);
    const TDateTime date = OperationDate(op);
    QString partly;
    TBankOperationLinks links;
    for (size_t i = 0; i < taken.size(); ++i) {
        // An invoice the money did not reach gets neither a payment nor a link, and is not named
        // in the operation's text.
        if (parts[i] <= Currency())
            continue;
        const TBankDocument& d = taken[i];
        // Paying in turn from the oldest leaves at most one invoice partly paid, so one number is
        // enough for the warning.
        if (parts[i] < dues[i])
            partly = d.Number;
        TBankOperationLink l;
        l.OperationId = AOperation.Id;
        l.Kind = kind;
        l.DocumentId = d.Id;
        l.Amount = parts[i];
        l.DocumentText = BankDocumentText(d);
        l.Number = d.Number;
        l.KsefNumber = d.KsefNumber;
        l.CollectiveId = AMatch.CollectiveId;
        links.push_back(l);
    }
    // Happens when no chosen invoice has anything left to pay, for instance after an earlier
    // operation in SettleStrong used up their dues. The operation then stays open.
    if (links.empty())
        throw EBankStatementRepositoryError(QStringLiteral("Faktury identyfikatora zbiorczego nie mają należności do zapłaty."));
    // The planned payments are checked in a loop of their own, before the first one is stored. A
    // refusal of the third invoice then leaves no payments for the first two.
    if (income)
        for (const TBankOperationLink& l : links) {
            TInvoiceReceivedPayment p;
            p.InvoiceId = l.DocumentId;
            p.PaymentDate = date;
            p.Amount = l.Amount;
            p.Form = TPaymentForm::pfTransfer;
            p.Description = description;
            CheckSalePayment(p);
        }
    const bool shared = income ? InvoicesShared() : PurchasesShared();
    QStringList notices;
    Atomically(shared, [&] {
        // Counts the payments really stored. If storing the third one fails, added is 2, and the
        // catch block deletes the payments of links 1 and 0 without touching the link that has no
        // payment yet.
        size_t added = 0;
        try {
            for (TBankOperationLink& l : links) {
                // The id goes into the link itself, because MarkSettledCollective receives these
                // links below. Undo later finds the payments by those ids.
                l.PaymentId = income ? AddSalePayment(l.DocumentId, date, l.Amount, description, AUser)
                                     : AddPurchasePayment(l.DocumentId, date, l.Amount, BssPaymentForm(op), description, AUser);
                ++added;
            }
            QStringList numbers;
            for (const TBankOperationLink& l : links)
                numbers << l.Number;
            const QString note =
                rest > Currency() ? Format(QStringLiteral(", nadwyżka %s %s nierozliczona"), FormatAmount(rest), currency) : QString();
            const QString text = Format(QStringLiteral("%s %s (identyfikator zbiorczy KSeF %s)%s: %s"),
                                        InvoiceCountText(static_cast<int>(links.size())),
                                        income ? QStringLiteral("sprzedaży") : QStringLiteral("zakupu"), AMatch.CollectiveId, note,
                                        numbers.join(QStringLiteral(", ")));
            FStatements->MarkSettledCollective(AOperation.Id, AMatch.CollectiveId, links, text, AUser);
            notices.clear();
            // Notified after the operation is marked, so on a shared connection the listener sees
            // the finished settlement, and an exception from it still rolls everything back.
            if (shared && income)
                for (const TBankOperationLink& l : links)
                    notices << NotifySalePaymentsChanged(l.DocumentId, true);
        } catch (const std::exception& e) {
            if (shared)
                throw; // the transaction takes the payments back
            QStringList failures;
            // Goes backwards from the last stored payment. The test comes before the decrement, so
            // the unsigned index stops at 0 and nothing runs when added is 0. A failed deletion is
            // noted and the loop carries on with the others.
            for (size_t i = added; i-- > 0;) {
                try {
                    if (income)
                        FInvoices->DeletePayment(links[i].PaymentId);
                    else
                        FPurchases->DeletePayment(links[i].PaymentId);
                } catch (const std::exception& f) {
                    failures << Format(QStringLiteral("Nie usunięto zapłaty faktury %s: %s"), links[i].Number, BssMessage(f));
                }
            }
            // With nothing left behind, the first exception is rethrown unchanged. Otherwise its
            // text is joined with the invoices whose payments could not be deleted, because the
            // user has to remove those by hand.
            if (failures.isEmpty())
                throw;
            throw EBankStatementRepositoryError(BssMessage(e) + u' ' + failures.join(u' '));
        }
    });
    QStringList warnings;
    // Several invoices can bring the same text from the listener, so a repeated one is shown once.
    const auto warn = [&](const QString& AText) {
        if (!AText.isEmpty() && !warnings.contains(AText))
            warnings << AText;
    };
    if (!partly.isEmpty())
        warn(Format(QStringLiteral("Kwota mniejsza niż suma należności - zapłacono kolejno od najstarszej faktury, %s częściowo."), partly));
    if (rest > Currency())
        warn(Format(QStringLiteral("Kwota większa niż suma należności (%s %s) - faktury zapłacone w całości, nadwyżka %s %s została "
                                   "nierozliczona (zwrot, zaliczka na kolejną fakturę albo odsetki - do rozliczenia ręcznie)."),
                    FormatAmount(totalDue), currency, FormatAmount(rest), currency));
    // For a shared connection the texts were gathered inside the transaction. For separate ones
    // the listener is called now, after everything is stored, and its exceptions turn into
    // warnings.
    if (income && shared)
        for (const QString& n : notices)
            warn(n);
    else if (income)
        for (const TBankOperationLink& l : links)
            warn(NotifySalePaymentsChanged(l.DocumentId, false));
    return {warnings.join(u' '), links};
}

QString TBankStatementSettlement::SettleCollective(const TStoredBankOperation& AOperation, const TBankDocuments& ADocuments,
                                                   const TBankMatch& AMatch, const QString& AUser)
{
    return SettleCollectiveLinks(AOperation, ADocuments, AMatch, AUser).Warning;
}

// Settles the open operations with a strong match one by one. A failure is recorded and the loop
// goes on, so earlier settlements stay. The return value is the number settled; AErrors also
// receives the warnings of successful ones, so a non-empty text does not mean that something
// failed.
int TBankStatementSettlement::SettleStrong(const TStoredBankOperations& AOperations, const TBankDocuments& ADocuments,
                                           const TBankMatches& AMatches, const QString& AUser, QString& AErrors)
{
    AErrors.clear();
    int count = 0;
    // A working copy whose outstanding amounts shrink as collective settlements are made. If the
    // first takes 700 of an invoice for 1000, a second one naming that invoice can assign it no
    // more than 300.
    TBankDocuments left = ADocuments;
    QStringList errors, warnings;
    const size_t n = std::min(AOperations.size(), AMatches.size());
    for (size_t i = 0; i < n; ++i) {
        const TStoredBankOperation& op = AOperations[i];
        const TBankMatch& m = AMatches[i];
        if (m.Level != bmlStrong || m.DocumentIndex < 0 || op.State != bosOpen)
            continue;
        const bool collective = IsCollectiveMatch(m);
        // Tested before the try block because the error label below needs the answer too: reading
        // the document's number with a bad index would fail inside the handler.
        const bool inside = static_cast<size_t>(m.DocumentIndex) < ADocuments.size();
        try {
            QString warning;
            if (collective) {
                const TCollectiveResult done = SettleCollectiveLinks(op, left, m, AUser);
                for (const TBankOperationLink& l : done.Links) {
                    const int at = IndexOfBankDocument(left, l.Kind, l.DocumentId);
                    if (at >= 0)
                        left[static_cast<size_t>(at)].Outstanding -= l.Amount;
                }
                warning = done.Warning;
            } else {
                if (!inside)
                    throw EBankStatementRepositoryError(QStringLiteral("Dokument dopasowania spoza listy - odśwież listę operacji."));
                warning = Settle(op, ADocuments[static_cast<size_t>(m.DocumentIndex)], AUser);
            }
            ++count;
            if (!warning.isEmpty() && !warnings.contains(warning))
                warnings << warning;
        } catch (const std::exception& e) {
            const QString label = collective ? m.CollectiveId : (inside ? ADocuments[static_cast<size_t>(m.DocumentIndex)].Number : QString());
            errors << label + QStringLiteral(": ") + BssMessage(e);
        }
    }
    AErrors = (errors + warnings).join(u' ');
    return count;
}

// Collects first and deletes afterwards, so a refusal from CheckSalePayment on any sale payment
// comes before the first deletion. Returns the ids of the invoices that lose a payment, each once,
// for NotifyAll; purchases have no listener and are not returned.
std::vector<int> TBankStatementSettlement::DeleteLinkPaymentsOf(const TBankOperationLinks& ALinks)
{
    std::vector<int> salePayments, purchasePayments, invoices;
    for (const TBankOperationLink& l : ALinks) {
        // Links without a payment of their own have nothing to delete, such as a surplus closed as
        // a refund.
        if (l.PaymentId == 0)
            continue;
        if (l.Kind == bdkPurchase) {
            TPurchaseInvoice purchase;
            // A document or payment already deleted by hand is passed over without an error. This
            // also lets a repeated undo get past payments that an earlier attempt removed.
            if (!FPurchases->FindById(l.DocumentId, purchase))
                continue;
            for (const TPurchasePayment& p : FPurchases->GetPayments(l.DocumentId))
                if (p.Id == l.PaymentId) {
                    purchasePayments.push_back(p.Id);
                    break;
                }
        } else if (l.Kind == bdkSale) {
            TInvoice invoice;
            if (!FInvoices->FindById(l.DocumentId, invoice))
                continue;
            for (const TInvoiceReceivedPayment& p : FInvoices->GetPayments(l.DocumentId))
                if (p.Id == l.PaymentId && !p.AtIssue) {
                    CheckSalePayment(p);
                    salePayments.push_back(p.Id);
                    if (std::find(invoices.begin(), invoices.end(), l.DocumentId) == invoices.end())
                        invoices.push_back(l.DocumentId);
                    break;
                }
        }
    }
    for (const int id : salePayments)
        FInvoices->DeletePayment(id);
    for (const int id : purchasePayments)
        FPurchases->DeletePayment(id);
    return invoices;
}

// Each invoice is reported on its own, but equal texts are joined into one. AInTransaction is
// passed on and decides whether a listener's exception stops the undo or becomes part of the text.
QString TBankStatementSettlement::NotifyAll(const std::vector<int>& AInvoiceIds, bool AInTransaction)
{
    QStringList texts;
    for (const int id : AInvoiceIds) {
        const QString t = NotifySalePaymentsChanged(id, AInTransaction);
        if (!t.isEmpty() && !texts.contains(t))
            texts << t;
    }
    return texts.join(u' ');
}

// Brings a settled or skipped operation back to open. Records created by the settlement are
// deleted first; a skipped or linked operation is just reopened, since its settlement created
// nothing. Calling it for an open operation does nothing.
QString TBankStatementSettlement::Undo(const TStoredBankOperation& AOperation)
{
    if (AOperation.State == bosOpen)
        return {};
    std::vector<int> changed;
    // One undo may touch either register, so a single transaction is used only if both share the
    // statements' connection.
    const bool shared = InvoicesShared() && PurchasesShared();
    QString notice;
    Atomically(shared, [&] {
        changed.clear();
        if (AOperation.State == bosSettled && !AOperation.Linked) {
            const TBankOperationLinks links = FStatements->Links(AOperation.Id);
            // Stored links describe a collective settlement with several payments and take
            // precedence. The document and payment on the operation itself are used when there are
            // no links.
            if (!links.empty()) {
                changed = DeleteLinkPaymentsOf(links);
            } else if (AOperation.DocumentId != 0 && AOperation.PaymentId != 0) {
                switch (AOperation.DocumentKind) {
                case bdkLedger:
                    // Without the ledger service the entry could not be deleted, so the undo stops
                    // here and the operation stays settled instead of reopening beside a remaining
                    // cost.
                    if (!FLedger)
                        throw EBankStatementRepositoryError(QStringLiteral("Cofnięcie usuwa zapis KPiR - wymaga prawa zmian w KPiR."));
                    // The entry may have been removed in the meantime. That is no obstacle: the
                    // operation is still reopened.
                    if (FLedger->CostExists(AOperation.DocumentId))
                        FLedger->DeleteCost(AOperation.DocumentId);
                    break;
                case bdkZus:
                    if (!FZus)
                        throw EBankStatementRepositoryError(
                            QStringLiteral("Cofnięcie usuwa zapłatę ZUS - wymaga prawa zmian w deklaracjach ZUS."));
                    FZus->DeletePayment(AOperation.PaymentId, true);
                    break;
                case bdkPurchase:
                case bdkSale: {
                    TBankOperationLink single;
                    single.Kind = AOperation.DocumentKind;
                    single.DocumentId = AOperation.DocumentId;
                    single.PaymentId = AOperation.PaymentId;
                    changed = DeleteLinkPaymentsOf({single});
                    break;
                }
                }
            }
        }
        // Comes after the deletions, so if one of them throws the operation is not reopened and
        // the undo can be tried again.
        FStatements->Reopen(AOperation.Id);
        if (shared)
            notice = NotifyAll(changed, true);
    });
    return shared ? notice : NotifyAll(changed, false);
}

// ---- surpluses of collective settlements --------------------------------------------------------------------------

TBankDocumentParty TBankStatementSettlement::DocumentParty(TBankDocumentKind AKind, qint32 ADocumentId)
{
    // Found stays false for id 0, for a deleted document and for kinds other than sale and
    // purchase. Callers test it before trusting the number or the party.
    TBankDocumentParty r;
    if (ADocumentId == 0)
        return r;
    if (AKind == bdkSale) {
        TInvoice invoice;
        if (!FInvoices->FindById(ADocumentId, invoice))
            return r;
        r.Found = true;
        r.Number = invoice.Number;
        r.ContractorId = invoice.ContractorId;
        // The contractor id on the invoice itself has priority, and the one on the buyer's entry
        // fills in when it is 0. An invoice with no buyer entry still counts as found, with an
        // empty name and tax id.
        if (invoice.HasParty(TInvoicePartyKind::ipkBuyer)) {
            const TInvoiceParty buyer = invoice.Party(TInvoicePartyKind::ipkBuyer);
            r.Name = buyer.Name.trimmed();
            r.TaxId = buyer.TaxId.trimmed();
            if (r.ContractorId == 0)
                r.ContractorId = buyer.ContractorId;
        }
    } else if (AKind == bdkPurchase) {
        TPurchaseInvoice purchase;
        if (!FPurchases->FindById(ADocumentId, purchase))
            return r;
        r.Found = true;
        r.Number = purchase.Number;
        r.Name = purchase.SupplierName.trimmed();
        r.TaxId = purchase.SupplierTaxId.trimmed();
        r.ContractorId = purchase.ContractorId;
    }
    return r;
}

// Reads the operation again, because the caller's copy may predate another surplus settlement and
// show too much left. The surplus methods then use the returned copy for all amounts. Open,
// skipped, linked, reversed and singly settled operations are refused.
TStoredBankOperation TBankStatementSettlement::LoadSurplusOperation(const TStoredBankOperation& AOperation)
{
    TStoredBankOperation fresh;
    if (!FStatements->FindById(AOperation.Id, fresh))
        throw EBankStatementRepositoryError(BssNotFound(AOperation.Id));
    if (fresh.State != bosSettled || !fresh.IsCollective() || fresh.Linked || fresh.Operation.Reversal)
        throw EBankStatementRepositoryError(
            QStringLiteral("Nadwyżkę rozlicza się tylko dla operacji rozliczonej zbiorczo (identyfikator zbiorczy KSeF)."));
    return fresh;
}

// Remembers documents that were not found as well, so a deleted one is not searched for again with
// each link. The result is a copy, so later inserts into the hash do not affect it.
TBankDocumentParty TBankStatementSettlement::CachedParty(TBankDocumentKind AKind, qint32 ADocumentId,
                                                         QHash<QString, TBankDocumentParty>& AParties)
{
    const QString key = Format(QStringLiteral("%d:%d"), BankDocumentKindCode(AKind), ADocumentId);
    auto at = AParties.find(key);
    if (at == AParties.end())
        at = AParties.insert(key, DocumentParty(AKind, ADocumentId));
    return *at;
}

QString TBankStatementSettlement::LinkDocumentNumber(const TBankOperationLink& ALink, QHash<QString, TBankDocumentParty>& AParties)
{
    const TBankDocumentParty party = CachedParty(ALink.Kind, ALink.DocumentId, AParties);
    const QString number = party.Number.trimmed();
    // A document deleted since still shows under its stored text.
    return party.Found && !number.isEmpty() ? number : ALink.DocumentText.trimmed();
}

// Builds the operation's text anew from its links, so ALinks must describe the state after the
// change: ApplySurplus and CloseSurplus append the new row first, and UndoSurplus passes the links
// without the surplus rows.
QString TBankStatementSettlement::CollectiveText(const TStoredBankOperation& AOperation, const TBankOperationLinks& ALinks)
{
    const bool income = AOperation.Operation.Amount > Currency();
    QHash<QString, TBankDocumentParty> parties;
    Currency settled, paid;
    QStringList parts, numbers;
    for (const TBankOperationLink& l : ALinks) {
        // Surplus rows are kept apart from the invoices of the collective payment: they add to
        // settled, not to paid, and appear in the note instead of the list of numbers.
        if (l.Surplus != bskNone) {
            settled += l.Amount;
            parts << (l.Surplus == bskInvoice ? Format(QStringLiteral("na %s %s"), LinkDocumentNumber(l, parties), FormatAmount(l.Amount))
                                              : Format(QStringLiteral("%s %s"), BankSurplusKindText(l.Surplus, income), FormatAmount(l.Amount)));
            continue;
        }
        paid += l.Amount;
        if (l.HasDocument())
            numbers << LinkDocumentNumber(l, parties);
    }
    // With a transfer of 1000, 800 paid on invoices and a refund of 150, surplus is 200 and
    // settled is 150. The note then names the refund of 150 and 50 still unsettled. Without any
    // surplus row it just says that 200 is unsettled.
    const Currency surplus = AOperation.Operation.Amount.Abs() - paid;
    const QString currency = AOperation.CurrencyOrPln();
    QString note;
    if (surplus > Currency() && parts.isEmpty())
        note = Format(QStringLiteral(", nadwyżka %s %s nierozliczona"), FormatAmount(surplus), currency);
    else if (surplus > Currency()) {
        if (settled < surplus)
            parts << QStringLiteral("nierozliczone ") + FormatAmount(surplus - settled);
        note = Format(QStringLiteral(", nadwyżka %s %s (%s)"), FormatAmount(surplus), currency, parts.join(QStringLiteral("; ")));
    }
    return Format(QStringLiteral("%s %s (identyfikator zbiorczy KSeF %s)%s: %s"), InvoiceCountText(static_cast<int>(numbers.size())),
                  income ? QStringLiteral("sprzedaży") : QStringLiteral("zakupu"), AOperation.CollectiveId, note,
                  numbers.join(QStringLiteral(", ")));
}

// Offers the invoices ApplySurplus would accept: same direction, currency and party, with
// something left to pay. Returns positions in ADocuments, oldest issue date first, so they hold
// for that list only.
std::vector<int> TBankStatementSettlement::SurplusDocuments(const TStoredBankOperation& AOperation, const TBankDocuments& ADocuments)
{
    std::vector<int> r;
    if (AOperation.State != bosSettled || AOperation.UnsettledSurplus() <= Currency() || AOperation.Operation.Reversal)
        return r;
    // The party comes from the document stored on the operation itself. If that document was
    // deleted there is nobody to compare with, and the list is empty.
    const TBankDocumentParty party = DocumentParty(AOperation.DocumentKind, AOperation.DocumentId);
    if (!party.Found)
        return r;
    const TBankDocumentKind wanted = AOperation.Operation.Amount > Currency() ? bdkSale : bdkPurchase;
    const QString currency = AOperation.CurrencyOrPln();
    for (size_t i = 0; i < ADocuments.size(); ++i) {
        const TBankDocument& d = ADocuments[i];
        if (d.Kind == wanted && d.Outstanding > Currency() && BankDocumentCurrency(d) == currency
            && BssIsSameParty(party.TaxId, party.Name, d.PartyTaxId, d.PartyName))
            r.push_back(static_cast<int>(i));
    }
    std::stable_sort(r.begin(), r.end(), [&](int A, int B) {
        return ADocuments[static_cast<size_t>(A)].IssueDate < ADocuments[static_cast<size_t>(B)].IssueDate;
    });
    return r;
}

QString TBankStatementSettlement::ApplySurplus(const TStoredBankOperation& AOperation, const TBankDocument& ADocument, const QString& AUser)
{
    // Checks are made against the stored operation, not the caller's copy. The document is taken
    // as passed in, so its outstanding amount should come from a recent reading.
    const TStoredBankOperation fresh = LoadSurplusOperation(AOperation);
    const Currency unsettled = fresh.UnsettledSurplus();
    if (unsettled <= Currency())
        throw EBankStatementRepositoryError(QStringLiteral("Operacja nie ma nierozliczonej nadwyżki."));
    const TBankOperation& op = fresh.Operation;
    const bool income = op.Amount > Currency();
    const TBankDocumentKind wanted = income ? bdkSale : bdkPurchase;
    const QString text = BankDocumentText(ADocument);
    if (ADocument.Kind != wanted)
        throw EBankStatementRepositoryError(Format(
            QStringLiteral("%s nie pasuje do nadwyżki - nadwyżkę wpływu zalicza się na fakturę sprzedaży, wydatku - na fakturę zakupu."), text));
    const QString currency = fresh.CurrencyOrPln();
    if (BankDocumentCurrency(ADocument) != currency)
        throw EBankStatementRepositoryError(Format(QStringLiteral("Waluta wyciągu (%s) inna niż waluta faktury %s (%s)."), currency,
                                                   ADocument.Number, BankDocumentCurrency(ADocument)));
    if (ADocument.Outstanding <= Currency())
        throw EBankStatementRepositoryError(Format(QStringLiteral("Faktura %s nie ma należności do zapłaty."), ADocument.Number));
    const TBankDocumentParty party = DocumentParty(fresh.DocumentKind, fresh.DocumentId);
    if (!party.Found || !BssIsSameParty(party.TaxId, party.Name, ADocument.PartyTaxId, ADocument.PartyName))
        throw EBankStatementRepositoryError(Format(QStringLiteral("Nadwyżkę można zaliczyć tylko na fakturę tego samego kontrahenta (%s)."),
                                                   party.Name.isEmpty() ? party.TaxId : party.Name));
    // Neither the invoice nor the surplus may be exceeded. A surplus of 200 on an invoice with 150
    // left pays 150 and keeps 50 unsettled; on an invoice with 500 left it pays 200 and the
    // invoice stays partly paid.
    const Currency amount = std::min(ADocument.Outstanding, unsettled);
    // A surplus may go to an invoice issued after the transfer, and the payment must not be dated
    // before it. A transfer of 5 March used for an invoice of 10 March is dated 10 March.
    const TDateTime day = std::max(DateOf(OperationDate(op)), DateOf(ADocument.IssueDate));
    const QString description =
        Format(QStringLiteral("Wyciąg bankowy - nadwyżka (identyfikator zbiorczy KSeF %s): %s"), fresh.CollectiveId, OperationText(op)).left(256);
    TBankOperationLink row;
    row.OperationId = fresh.Id;
    row.Kind = wanted;
    row.DocumentId = ADocument.Id;
    row.Amount = amount;
    row.DocumentText = text;
    row.Number = ADocument.Number;
    row.KsefNumber = ADocument.KsefNumber;
    row.CollectiveId = fresh.CollectiveId;
    row.Surplus = bskInvoice;
    // Surpluses reads this date to decide whether the money was still open on a given day, so it
    // carries the payment's day and not the day of the click, which goes to SettledAt.
    row.SurplusDate = day;
    row.SettledBy = AUser;
    row.SettledAt = NowStamp();
    if (income) {
        TInvoiceReceivedPayment p;
        p.InvoiceId = ADocument.Id;
        p.PaymentDate = day;
        p.Amount = amount;
        p.Form = TPaymentForm::pfTransfer;
        p.Description = description;
        CheckSalePayment(p);
    }
    const bool shared = income ? InvoicesShared() : PurchasesShared();
    QString notice;
    Atomically(shared, [&] {
        // The payment comes first because the row stored below must already hold its id;
        // UndoSurplus deletes the payment by that id.
        row.PaymentId = income ? AddSalePayment(ADocument.Id, day, amount, description, AUser)
                               : AddPurchasePayment(ADocument.Id, day, amount, BssPaymentForm(op), description, AUser);
        try {
            // The links are read anew and the new row is added in memory, so the text already
            // counts this settlement when both are stored together.
            TBankOperationLinks links = FStatements->Links(fresh.Id);
            links.push_back(row);
            FStatements->AddSurplusLink(fresh.Id, row, CollectiveText(fresh, links), AUser);
            if (shared && income)
                notice = NotifySalePaymentsChanged(ADocument.Id, true);
        } catch (...) {
            // Without a common transaction the payment is already stored when adding the row
            // fails, so it is deleted by hand. The first exception is what goes on to the caller.
            if (!shared)
                BssTryUndo([&] {
                    if (income)
                        FInvoices->DeletePayment(row.PaymentId);
                    else
                        FPurchases->DeletePayment(row.PaymentId);
                });
            throw;
        }
    });
    QStringList messages;
    messages << Format(QStringLiteral("Nadwyżkę %s %s zaliczono na: %s."), FormatAmount(amount), currency, text);
    if (amount < ADocument.Outstanding)
        messages << Format(QStringLiteral("Faktura zapłacona częściowo (pozostało %s %s)."), FormatAmount(ADocument.Outstanding - amount), currency);
    if (amount < unsettled)
        messages << Format(QStringLiteral("Nierozliczona nadwyżka: %s %s."), FormatAmount(unsettled - amount), currency);
    if (income) {
        if (!shared)
            notice = NotifySalePaymentsChanged(ADocument.Id, false);
        if (!notice.isEmpty() && !messages.contains(notice))
            messages << notice;
    }
    return messages.join(u' ');
}

QString TBankStatementSettlement::CloseSurplus(const TStoredBankOperation& AOperation, TBankSurplusKind AKind, const QString& ADescription,
                                               const QString& AUser)
{
    // Putting the surplus on an invoice needs a document and a payment, so that kind belongs to
    // ApplySurplus and is refused here.
    if (AKind != bskRefund && AKind != bskOther)
        throw EBankStatementRepositoryError(QStringLiteral(
            "Bez dokumentu rozlicza się nadwyżkę jako zwrot albo odsetki / inne - zaliczenie na fakturę wymaga faktury."));
    const TStoredBankOperation fresh = LoadSurplusOperation(AOperation);
    const Currency unsettled = fresh.UnsettledSurplus();
    if (unsettled <= Currency())
        throw EBankStatementRepositoryError(QStringLiteral("Operacja nie ma nierozliczonej nadwyżki."));
    const bool income = fresh.Operation.Amount > Currency();
    const QString caption = BssUpperFirst(BankSurplusKindText(AKind, income));
    const QString description = ADescription.trimmed();
    TBankOperationLink row;
    row.OperationId = fresh.Id;
    row.Kind = income ? bdkSale : bdkPurchase;
    // Closes the whole remaining surplus at once; there is no partial amount. The row names no
    // document and no payment, so undoing it changes just the statement.
    row.Amount = unsettled;
    row.DocumentText = (description.isEmpty() ? caption : caption + QStringLiteral(": ") + description).left(256);
    row.CollectiveId = fresh.CollectiveId;
    row.Surplus = AKind;
    row.SurplusDate = Today();
    row.SettledBy = AUser;
    row.SettledAt = NowStamp();
    TBankOperationLinks links = FStatements->Links(fresh.Id);
    links.push_back(row);
    // This is the single write of the method, so it needs neither Atomically nor a compensation.
    FStatements->AddSurplusLink(fresh.Id, row, CollectiveText(fresh, links), AUser);
    QString r = Format(QStringLiteral("Nadwyżka %s %s rozliczona: %s."), FormatAmount(unsettled), fresh.CurrencyOrPln(), row.DocumentText);
    // Interest and the like must still be booked by the user, because closing the surplus creates
    // no entry. The hint names a document in the books or an entry in KPiR, depending on what the
    // company keeps on the day of the operation.
    if (AKind == bskOther) {
        const QString entry = KeepsBooks(DateOf(OperationDate(fresh.Operation))) ? QStringLiteral("dokument w księgach")
                                                                                  : QStringLiteral("zapis w KPiR");
        r += Format(income ? QStringLiteral(" Ujmij przychód w programie (np. odsetki za opóźnienie - %s); rozliczenie nadwyżki nie tworzy zapisu.")
                           : QStringLiteral(" Ujmij koszt w programie (np. zapłacone odsetki - %s); rozliczenie nadwyżki nie tworzy zapisu."),
                    entry);
    }
    return r;
}

QString TBankStatementSettlement::UndoSurplus(const TStoredBankOperation& AOperation)
{
    const TStoredBankOperation fresh = LoadSurplusOperation(AOperation);
    TBankOperationLinks surplus, others;
    // Splits the links in two: the surplus rows that will go, and the others from which the
    // operation's text is rebuilt.
    for (const TBankOperationLink& l : FStatements->Links(fresh.Id))
        (l.Surplus != bskNone ? surplus : others).push_back(l);
    if (surplus.empty())
        throw EBankStatementRepositoryError(QStringLiteral("Operacja nie ma rozliczenia nadwyżki do cofnięcia."));
    std::vector<int> changed;
    const bool shared = InvoicesShared() && PurchasesShared();
    QString warnings;
    Atomically(shared, [&] {
        // Undoes the surplus rows together, not one at a time. Payments go before the rows, as the
        // rows hold the ids needed to find them.
        changed = DeleteLinkPaymentsOf(surplus);
        FStatements->DeleteSurplusLinks(fresh.Id, CollectiveText(fresh, others));
        if (shared)
            warnings = NotifyAll(changed, true);
    });
    // The copy in fresh was read before the deletion, so the amounts released now have to be
    // added: 50 unsettled and 150 taken back make 200 open again.
    QString r = Format(QStringLiteral("Cofnięto rozliczenie nadwyżki (%d) - nierozliczona nadwyżka %s %s."), static_cast<int>(surplus.size()),
                       FormatAmount(fresh.UnsettledSurplus() + LinksAmount(surplus)), fresh.CurrencyOrPln());
    if (!shared)
        warnings = NotifyAll(changed, false);
    if (!warnings.isEmpty())
        r += u' ' + warnings;
    return r;
}

// Lists what was still open at the end of the given day; a date of 0 sets no limit and shows the
// present state. Operations with nothing left open are dropped.
TBankSurpluses TBankStatementSettlement::Surpluses(TDateTime AAsOf)
{
    const TDateTime day = AAsOf > 0 ? DateOf(AAsOf) : 0;
    const TStoredBankOperations operations = FStatements->SurplusOperations(day);
    TBankSurpluses r;
    if (operations.empty())
        return r;
    QHash<qint32, TBankOperationLinks> rows;
    // Reads the links in one call and groups them by operation, instead of asking the store once
    // for each operation.
    for (const TBankOperationLink& l : FStatements->Links(0))
        rows[l.OperationId].push_back(l);
    QHash<QString, TBankDocumentParty> parties;
    for (const TStoredBankOperation& op : operations) {
        Currency open = op.Operation.Amount.Abs();
        QStringList numbers;
        for (const TBankOperationLink& l : rows.value(op.Id)) {
            // Take a transfer of 1000 with 800 on invoices and a refund of 200 dated 10 March. As
            // of 5 March the refund is passed over and 200 is open; as of 10 March it counts and
            // the operation disappears from the list.
            if (l.Surplus != bskNone && day > 0 && DateOf(l.SurplusDate) > day)
                continue; // settled later: still open on the day
            open -= l.Amount;
            if (l.Surplus == bskNone && l.HasDocument())
                numbers << LinkDocumentNumber(l, parties);
        }
        if (open <= Currency())
            continue;
        const TBankDocumentParty party = CachedParty(op.DocumentKind, op.DocumentId, parties);
        TBankSurplus s;
        s.Receivable = op.Operation.Amount > Currency();
        s.SourceId = op.Id;
        s.Date = DateOf(OperationDate(op.Operation));
        // When the source document is gone or has no name, the name the bank gave serves instead.
        // Tax id and contractor then come from the party record as they are, possibly empty.
        s.Counterparty = party.Name.isEmpty() ? op.Operation.CounterpartyName.trimmed() : party.Name;
        s.TaxId = party.TaxId;
        s.ContractorId = party.ContractorId;
        s.Amount = open;
        s.CurrencyCode = op.CurrencyOrPln();
        s.Description = Format(QStringLiteral("Nadpłata z wyciągu %s (identyfikator zbiorczy KSeF %s): %s"),
                               FormatDateTime(QStringLiteral("yyyy-mm-dd"), s.Date), op.CollectiveId, numbers.join(QStringLiteral(", ")));
        r.push_back(s);
    }
    return r;
}

// ---- records already in the program, advice and the advised actions ------------------------------------------------

std::vector<qint32> TBankStatementSettlement::ZusOwnerIds()
{
    if (!FZus)
        return {};
    try {
        return FZus->OwnerIds(FStatements->CompanyId());
    } catch (const EDatabaseError&) {
        // The owners' register may be missing in this database: no owners, no ZUS action.
        return {};
    }
}

// Joins the accounts seen on statements with those of the company, the latter normalized and added
// once. The advice context uses the result as the company's own accounts.
QStringList TBankStatementSettlement::OwnAccounts()
{
    QStringList r = FStatements->Accounts();
    try {
        for (const TCompanyBankAccount& a : FInvoices->Transfers().GetAccounts(FStatements->CompanyId(), false)) {
            const QString n = NormalizeBankAccount(a.AccountNumber);
            if (!n.isEmpty() && !r.contains(n))
                r.append(n);
        }
    } catch (const EDatabaseError&) {
        // Without the company's account table the statements' own accounts still serve.
    }
    return r;
}

QStringList TBankStatementSettlement::AccountsOutsideCompany(const TBankStatements& AStatements)
{
    QStringList company;
    // A missing account table and an empty one differ: the first returns nothing, while with the
    // second no statement account is known and each is reported.
    try {
        for (const TCompanyBankAccount& a : FInvoices->Transfers().GetAccounts(FStatements->CompanyId(), false))
            company.append(NormalizeBankAccount(a.AccountNumber));
    } catch (const EDatabaseError&) {
        // Without the company's account table there is nothing to tell a statement apart by.
        return {};
    }
    QStringList outside;
    for (const TBankStatement& s : AStatements) {
        const QString account = NormalizeBankAccount(s.Account);
        // The accounts are compared with SameBankAccount and not as plain text. The result holds
        // the formatted number, once for each account even if several statements share it.
        const bool known = std::any_of(company.begin(), company.end(), [&](const QString& c) { return SameBankAccount(c, account); });
        const QString shown = FormatNrb(account);
        if (!known && !outside.contains(shown))
            outside.append(shown);
    }
    return outside;
}

TBankKnownRecords TBankStatementSettlement::KnownRecords(const TStoredBankOperations& AOperations)
{
    return KnownRecordsOf(AOperations, nullptr);
}

TBankKnownRecords TBankStatementSettlement::KnownRecordsOf(const TStoredBankOperations& AOperations, const TRegisterReads* AReads)
{
    // Zero means that no date was found yet. The span covers the operation and value dates of the
    // open operations, because a record may lie near either. Open operations from 10 to 20 March
    // give a window from 3 March up to, but not including, 27 March.
    TDateTime first = 0, last = 0;
    for (const TStoredBankOperation& op : AOperations) {
        if (op.State != bosOpen)
            continue;
        for (const TDateTime d : {OperationDate(op.Operation), op.Operation.ValueDate}) {
            if (d <= 0)
                continue;
            const TDateTime day = DateOf(d);
            first = first == 0 ? day : std::min(first, day);
            last = std::max(last, day);
        }
    }
    TBankKnownRecords r;
    // Without an open operation that has a date there is nothing to link, so the registers are not
    // read at all.
    if (first == 0)
        return r;
    // 5 days, the farthest a record is linked, and 2 more; the end is excluded.
    const TDateTime from = first - 7, to = last + 7;
    // Keys of records already tied to an operation, from single settlements and from collective
    // links. A record in this set is not offered again, so one payment cannot explain two
    // operations.
    QSet<QString> used;
    for (const TBankOperationLink& l : FStatements->SettledDocuments())
        used.insert(BssKey(l.Kind, l.DocumentId, l.PaymentId));
    for (const TBankOperationLink& l : FStatements->Links(0))
        used.insert(l.Key());
    const auto add = [&](TBankKnownRecord ARecord) {
        if (!used.contains(ARecord.Key()))
            r.push_back(std::move(ARecord));
    };
    // Declared outside the condition because AReads may point to it until the end of the method.
    // Propose passes its own reading, which saves a second one and keeps documents and records
    // consistent.
    TRegisterReads own;
    if (!AReads) {
        own = ReadRegisters();
        AReads = &own;
    }
    // The invoice and purchase stores read their end day included.
    QHash<int, const TInvoiceListItem*> invoices;
    invoices.reserve(AReads->Invoices.size());
    // The table holds pointers into the list of AReads, so the list must not change while it is in
    // use.
    for (const TInvoiceListItem& i : AReads->Invoices)
        invoices.insert(i.Id, &i);
    for (const TInvoiceReceivedPayment& p : FInvoices->GetPaymentsInPeriod(from, to - 1)) {
        // A payment whose invoice is not in the reading, for instance one that is not issued,
        // cannot be named or given a currency and is left out.
        const auto found = invoices.constFind(p.InvoiceId);
        if (found == invoices.constEnd())
            continue;
        const TInvoiceListItem* at = *found;
        TBankKnownRecord k;
        k.Kind = bdkSale;
        k.DocumentId = p.InvoiceId;
        // A payment recorded at issue gets payment id 0. With that id, Undo and
        // DeleteLinkPaymentsOf have nothing to delete.
        k.PaymentId = p.AtIssue ? 0 : p.Id;
        k.Date = DateOf(p.PaymentDate);
        k.Amount = p.Amount;
        k.CurrencyCode = at->CurrencyCode;
        k.Caption = QStringLiteral("Zapłata faktury sprzedaży ") + at->Number;
        if (!at->BuyerName.trimmed().isEmpty())
            k.Caption += QStringLiteral(" - ") + at->BuyerName.trimmed();
        add(std::move(k));
    }
    QHash<int, const TPurchaseInvoice*> purchases;
    purchases.reserve(AReads->Purchases.size());
    for (const TPurchaseInvoice& p : AReads->Purchases)
        purchases.insert(p.Id, &p);
    for (const TPurchasePayment& p : FPurchases->GetPaymentsInPeriod(from, to - 1)) {
        const auto found = purchases.constFind(p.PurchaseId);
        if (found == purchases.constEnd())
            continue;
        const TPurchaseInvoice* at = *found;
        TBankKnownRecord k;
        k.Kind = bdkPurchase;
        k.DocumentId = p.PurchaseId;
        k.PaymentId = p.Id;
        k.Date = DateOf(p.PaymentDate);
        // Amounts carry the sign the bank uses: a purchase payment of 200 becomes -200 and can be
        // compared directly with an expense. The ZUS and ledger records below do the same, while
        // sale payments stay positive.
        k.Amount = -p.Amount;
        k.CurrencyCode = at->CurrencyCode;
        k.Caption = QStringLiteral("Zapłata faktury zakupu ") + at->Number;
        if (!at->SupplierName.trimmed().isEmpty())
            k.Caption += QStringLiteral(" - ") + at->SupplierName.trimmed();
        add(std::move(k));
    }
    if (FZus)
        for (const qint32 owner : ZusOwnerIds())
            for (const TBankZusPayment& p : FZus->Payments(owner, from, to)) {
                TBankKnownRecord k;
                k.Kind = bdkZus;
                // There is no separate document here, so the payment's id serves as both.
                // AddZusPayment marks its operation in the same way, which makes the keys agree
                // and keeps such a payment from being offered again.
                k.DocumentId = k.PaymentId = p.Id;
                k.Date = DateOf(p.PaymentDate);
                k.Amount = -p.Amount;
                k.Caption = Format(QStringLiteral("Zapłata ZUS za %.2d.%d"), p.Month, p.Year);
                add(std::move(k));
            }
    if (FLedger)
        for (const TBankLedgerCost& c : FLedger->Costs(FStatements->CompanyId(), from, to)) {
            TBankKnownRecord k;
            k.Kind = bdkLedger;
            // The same id stands in both places, as AddLedgerCost stores it, so an entry made from
            // a statement is recognized as used.
            k.DocumentId = k.PaymentId = c.Id;
            k.Date = DateOf(c.Date);
            k.Amount = -c.Amount;
            k.Caption = QStringLiteral("Zapis KPiR ") + c.DocumentText;
            if (!c.Description.trimmed().isEmpty())
                k.Caption += QStringLiteral(" - ") + c.Description.trimmed();
            add(std::move(k));
        }
    return r;
}

TBankAdviceContext TBankStatementSettlement::AdviceContext(const TStoredBankOperations& AOperations)
{
    return AdviceContextOf(AOperations, nullptr);
}

TBankAdviceContext TBankStatementSettlement::AdviceContextOf(const TStoredBankOperations& AOperations, const TRegisterReads* AReads)
{
    TBankAdviceContext c;
    c.OwnAccounts = OwnAccounts();
    c.Known = KnownRecordsOf(AOperations, AReads);
    c.CanAddPurchase = FCanAddPurchase;
    c.CanLedger = FLedger != nullptr;
    // The action is offered under the condition AddZusPayment enforces: the service is there and
    // the company has exactly one owner, so there is no doubt whose payment it is.
    c.CanZus = FZus && ZusOwnerIds().size() == 1;
    if (FZus) {
        try {
            c.OwnerNames = FZus->OwnerNames(FStatements->CompanyId());
        } catch (const EDatabaseError&) {
            // As for the owner ids: a register this database lacks names nobody.
        }
    }
    // Names set on this object are added to those of the register, so they work even when the
    // register is missing.
    c.OwnerNames += FOwnerNames;
    return c;
}

TBankOperationAdvices TBankStatementSettlement::Advise(const TStoredBankOperations& AOperations, const TBankDocuments& ADocuments,
                                                       const TBankMatches& AMatches, TBankAdviceContext& AContext)
{
    // AContext is filled for the caller as well as used here, so later questions about the same
    // operations can reuse it without reading again.
    AContext = AdviceContext(AOperations);
    return AdviseIn(AOperations, ADocuments, AMatches, AContext);
}

TBankOperationAdvices TBankStatementSettlement::AdviseIn(const TStoredBankOperations& AOperations, const TBankDocuments& ADocuments,
                                                         const TBankMatches& AMatches, const TBankAdviceContext& AContext)
{
    // One flag for each known record, shared by the calls for all operations, so a record taken
    // for one operation can be held back from the next. The order of the operations may therefore
    // affect the advice.
    std::vector<bool> used(AContext.Known.size(), false);
    const TBankKnownIndex known(AContext.Known);
    QSet<QString> currencies; // of the documents
    for (const TBankDocument& d : ADocuments)
        currencies.insert(BankDocumentCurrency(d));
    TBankOperationAdvices r;
    r.reserve(AOperations.size());
    // The operations of one account share a currency code: it is read once while it stays the same.
    const TStoredBankOperation* previous = nullptr;
    QString currency;
    bool hasDocuments = false;
    static const TBankMatch none;
    for (size_t i = 0; i < AOperations.size(); ++i) {
        const TStoredBankOperation& op = AOperations[i];
        // An operation that is not open is just classified, yet still gets an entry, so advice
        // number i belongs to operation number i. It does not become previous either.
        if (op.State != bosOpen) {
            TBankOperationAdvice a;
            a.Kind = ClassifyOperation(op.Operation, AContext);
            r.push_back(a);
            continue;
        }
        // Compares the raw code of the account and works out the currency only when it changes.
        // The flag for documents in that currency depends on the same value and is renewed with
        // it.
        if (!previous || op.CurrencyCode != previous->CurrencyCode) {
            currency = op.CurrencyOrPln();
            hasDocuments = currencies.contains(currency);
        }
        previous = &op;
        // A list of matches shorter than the operations is accepted: what is beyond its end is
        // treated as having no match.
        const TBankMatch& match = i < AMatches.size() ? AMatches[i] : none;
        r.push_back(AdviseOperation(op.Operation, currency, match, hasDocuments, AContext, used, &known));
    }
    return r;
}

TBankProposals TBankStatementSettlement::Propose(const TStoredBankOperations& AOperations)
{
    // Documents and known records come from this one reading, so a payment added meanwhile cannot
    // leave the two at odds. The order matters: matches point into the documents, and the advice
    // needs both the matches and the context.
    const TRegisterReads reads = ReadRegisters();
    TBankProposals r;
    r.Documents = DocumentsOf(reads);
    r.Matches = Suggest(AOperations, r.Documents);
    r.Context = AdviceContextOf(AOperations, &reads);
    r.Advice = AdviseIn(AOperations, r.Documents, r.Matches, r.Context);
    return r;
}

// Ties the operation to a record that already exists and creates nothing. The final true marks it
// as linked, so Undo reopens the operation but keeps the record. A reversal may be linked, as only
// the open state is checked.
void TBankStatementSettlement::Link(const TStoredBankOperation& AOperation, const TBankKnownRecord& ARecord, const QString& AUser)
{
    BssRequireOpen(AOperation);
    FStatements->MarkSettled(AOperation.Id, ARecord.Kind, ARecord.DocumentId, ARecord.PaymentId, ARecord.Caption, AUser, true);
}

void TBankStatementSettlement::Skip(const TStoredBankOperation& AOperation, const QString& AReason, const QString& AUser)
{
    BssRequireOpen(AOperation);
    FStatements->MarkSkipped(AOperation.Id, AUser, AReason);
}

// Enters an expense as a cost and settles the operation with it. Rights, state, sign, currency and
// the year's bookkeeping are checked in turn before the entry is made, each with its own message.
QString TBankStatementSettlement::AddLedgerCost(const TStoredBankOperation& AOperation, const QString& ADescription, const QString& AUser)
{
    if (!FLedger)
        throw EBankStatementRepositoryError(QStringLiteral("Zapis w KPiR wymaga prawa zmian w KPiR."));
    BssRequireOpen(AOperation);
    const TBankOperation& op = AOperation.Operation;
    if (op.Amount >= Currency())
        throw EBankStatementRepositoryError(QStringLiteral("Koszt w KPiR - tylko wydatek."));
    const QString currency = AOperation.CurrencyOrPln();
    if (currency != QStringLiteral("PLN"))
        throw EBankStatementRepositoryError(
            Format(QStringLiteral("Rachunek w walucie %s - koszt w zł po kursie NBP wpisz w oknie KPiR (Dodaj zapis)."), currency));
    const TDateTime day = DateOf(OperationDate(op));
    int year = 0, month = 0, dayOfMonth = 0;
    DecodeDate(day, year, month, dayOfMonth);
    bool keepsCosts = false;
    QString error;
    // Two different refusals: a year that cannot be used brings its own error text, while a year
    // that is fine but keeps no costs leads to the advice to skip the operation.
    if (!FLedger->CheckYear(FStatements->CompanyId(), year, keepsCosts, error))
        throw EBankStatementRepositoryError(error);
    if (!keepsCosts)
        throw EBankStatementRepositoryError(QStringLiteral("Ewidencja przychodów (ryczałt) nie ma kosztów - operację pomiń."));
    TBankLedgerCost cost;
    cost.Date = day;
    cost.DocumentNo = QStringLiteral("Wyciąg ") + FormatDateTime(QStringLiteral("yyyy-mm-dd"), day);
    cost.ContractorName = op.CounterpartyName.trimmed().left(256);
    cost.ContractorAddress = op.CounterpartyAddress.trimmed().left(256);
    const QString description = ADescription.trimmed();
    cost.Description = (description.isEmpty() ? QStringLiteral("Opłata bankowa: ") + op.Title.trimmed() : description).left(256);
    cost.Amount = -op.Amount;
    cost.Notes = (QStringLiteral("Z wyciągu bankowego: ") + OperationText(op)).left(256);
    // The statements' connection always gets a transaction here. Since it may not cover the
    // ledger, the catch block also deletes the entry before the rollback.
    Atomically(true, [&] {
        FLedger->AddCost(FStatements->CompanyId(), cost, AUser);
        try {
            // AddCost has filled in cost.Id. It is stored as both document and payment, because
            // Undo looks at the operation's own record only when neither of the two is 0.
            FStatements->MarkSettled(AOperation.Id, bdkLedger, cost.Id, cost.Id,
                                     Format(QStringLiteral("Zapis KPiR %s - %s"), cost.DocumentNo, cost.Description), AUser, false);
        } catch (...) {
            // The ledger may keep its entries elsewhere: it is always asked to take the entry back.
            BssTryUndo([&] { FLedger->DeleteCost(cost.Id); });
            throw;
        }
    });
    return Format(QStringLiteral("Koszt w KPiR (kol. 15): %s zł, %s."), FormatAmount(cost.Amount), cost.DocumentNo);
}

QString TBankStatementSettlement::AddZusPayment(const TStoredBankOperation& AOperation, int AYear, int AMonth, const QString& AUser)
{
    if (!FZus)
        throw EBankStatementRepositoryError(QStringLiteral("Zapłata ZUS wymaga prawa zmian w deklaracjach ZUS."));
    BssRequireOpen(AOperation);
    const TBankOperation& op = AOperation.Operation;
    if (op.Amount >= Currency())
        throw EBankStatementRepositoryError(QStringLiteral("Zapłata składek ZUS - tylko wydatek."));
    // The payment belongs to a person, and the statement does not say which one. With no owner or
    // several the choice is left to the user in the other window.
    const std::vector<qint32> owners = ZusOwnerIds();
    if (owners.size() != 1)
        throw EBankStatementRepositoryError(
            QStringLiteral("Firma ma kilku właścicieli albo żadnego - zapłatę ZUS wpisz w oknie deklaracji ZUS właściciela."));
    TBankZusPayment payment;
    payment.OwnerId = owners.front();
    payment.Year = AYear;
    payment.Month = AMonth;
    payment.PaymentDate = DateOf(OperationDate(op));
    payment.Amount = -op.Amount;
    payment.Notes = BssDescription(op);
    const QString text = Format(QStringLiteral("Zapłata ZUS za %.2d.%d"), AMonth, AYear);
    // Follows the pattern of AddLedgerCost: a transaction for the statement, and a direct deletion
    // of the payment if marking fails.
    Atomically(true, [&] {
        FZus->AddPayment(payment, AUser);
        try {
            FStatements->MarkSettled(AOperation.Id, bdkZus, payment.Id, payment.Id, text, AUser, false);
        } catch (...) {
            BssTryUndo([&] { FZus->DeletePayment(payment.Id, false); });
            throw;
        }
    });
    return text + Format(QStringLiteral(": %s zł."), FormatAmount(payment.Amount));
}

// Prepares a purchase for the user to complete and stores nothing. Once it is saved,
// SettleNewPurchase ties it to the operation.
TPurchaseInvoice TBankStatementSettlement::NewPurchase(const TStoredBankOperation& AOperation)
{
    const TBankOperation& op = AOperation.Operation;
    const TDateTime day = DateOf(op.ValueDate > 0 ? op.ValueDate : OperationDate(op));
    TPurchaseInvoice p = NewPurchaseInvoice(FStatements->CompanyId(), day);
    p.SupplierName = CollapseSpaces(op.CounterpartyName).trimmed().left(512);
    const QString foreign = op.ForeignCurrency.trimmed().toUpper();
    // The currency of the original transaction goes before that of the account. A card payment of
    // 25 EUR from a PLN account suggests an invoice in EUR, which SettleNewPurchase can then pay
    // in EUR.
    p.CurrencyCode = foreign.isEmpty() ? AOperation.CurrencyOrPln() : foreign;
    p.PaymentForm = BssPaymentForm(op);
    p.DueDate = DateOf(OperationDate(op));
    p.Notes = (QStringLiteral("Z wyciągu bankowego: ") + OperationText(op)).left(512);
    return p;
}

// Tries three ways in order: link a payment the invoice already has, settle in the account's
// currency through Settle, or store a payment in the foreign currency of the operation. If none
// fits, the user is sent to the invoice window.
QString TBankStatementSettlement::SettleNewPurchase(const TStoredBankOperation& AOperation, qint32 APurchaseId, const QString& AUser)
{
    TPurchaseInvoice purchase;
    if (!FPurchases->FindById(APurchaseId, purchase))
        throw EBankStatementRepositoryError(QStringLiteral("Faktura zakupu nie istnieje - mogła zostać usunięta."));
    const TBankOperation& op = AOperation.Operation;
    const QString own = purchase.CurrencyCode.trimmed().toUpper();
    const QString purchaseCurrency = own.isEmpty() ? QStringLiteral("PLN") : own;
    const QString currency = AOperation.CurrencyOrPln();
    const bool same = purchaseCurrency == currency;
    const bool foreign = !op.ForeignAmount.IsZero() && purchaseCurrency.compare(op.ForeignCurrency.trimmed(), Qt::CaseInsensitive) == 0;
    // The amount is in the invoice's currency. For an operation of -430 PLN with -100 EUR as its
    // foreign amount, an invoice in PLN gives 430 and one in EUR gives 100. An invoice in USD
    // gives 0, which skips the search for an existing payment.
    const Currency amount = same ? -op.Amount : (foreign ? -op.ForeignAmount : Currency());
    const TBankDocument document = BssPurchaseDocument(purchase);
    const QString text = BankDocumentText(document);
    if (!amount.IsZero())
        for (const TPurchasePayment& p : FPurchases->GetPayments(APurchaseId))
            if (p.Amount == amount) {
                // The user may have entered the payment while saving the invoice. It is linked,
                // not created, so the invoice is not paid twice and Undo leaves the payment alone.
                FStatements->MarkSettled(AOperation.Id, bdkPurchase, APurchaseId, p.Id, text, AUser, true);
                return QStringLiteral("Powiązano z zapłatą faktury: ") + text + u'.';
            }
    if (same) {
        const QString warning = Settle(AOperation, document, AUser);
        return QStringLiteral("Rozliczono: ") + text + u'.' + (warning.isEmpty() ? QString() : u' ' + warning);
    }
    if (!foreign)
        throw EBankStatementRepositoryError(
            Format(QStringLiteral("Faktura w walucie %s, operacja w %s - zarejestruj zapłatę w oknie faktury."), purchaseCurrency, currency));
    // The payment itself holds the foreign amount, so the notes keep what the account was charged
    // in its own currency.
    const QString notes =
        Format(QStringLiteral("Wyciąg bankowy: %s (%s %s)"), OperationText(op), FormatAmount(-op.Amount), currency)
            .left(256);
    const bool shared = PurchasesShared();
    // Settle refuses differing currencies, so the steps are repeated here with the foreign amount:
    // store the payment, mark the operation, and delete the payment by hand if marking fails on
    // separate connections.
    Atomically(shared, [&] {
        const qint32 payment = AddPurchasePayment(APurchaseId, OperationDate(op), amount, BssPaymentForm(op), notes, AUser);
        try {
            FStatements->MarkSettled(AOperation.Id, bdkPurchase, APurchaseId, payment, text, AUser, false);
        } catch (...) {
            if (!shared)
                BssTryUndo([&] { FPurchases->DeletePayment(payment); });
            throw;
        }
    });
    return Format(QStringLiteral("Rozliczono: %s (zapłata %s %s)."), text, FormatAmount(amount), purchaseCurrency);
}
