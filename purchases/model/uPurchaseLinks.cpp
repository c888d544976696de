/*
 * Holds the process-wide slots through which other modules plug ledger and correction code into
 * purchases, and builds a text fingerprint that tells whether two versions of a purchase differ
 * for the books. Setters replace a slot under one mutex; readers copy the stored function out
 * under the same mutex and call it once the lock is gone, so a callback may use these functions
 * itself. An empty slot gives a null pointer, an empty hook or, for the ledger sync, the null
 * object. The fingerprint works on its own copy of the invoice and needs no lock.
 */
#include "purchases/model/uPurchaseLinks.h"

#include "platform/rtl/Format.h"

#include <cmath>
#include <mutex>

namespace {

// Set on the main thread when modules start and stop; a worker may still read a slot meanwhile.
std::mutex& PlSlotMutex()
{
    // Built on first use, so a caller running during static initialisation of another unit still
    // finds it ready.
    static std::mutex m;
    return m;
}

struct TPlRevertLedgerEntry {
    QString Name;
    TPurchaseRevertLedgerFactory Factory;
};

struct TPlSlots {
    TPurchaseAccountsFactory Accounts;
    // No module installs a ledger sync; the slot stays empty and the null object answers.
    TPurchaseLedgerSyncFactory LedgerSync;
    QList<TPlRevertLedgerEntry> RevertLedgers;
    TPurchaseApprovalHook Approval;
    TPurchaseBlockedRevertHook BlockedRevert;
    TPurchaseRevertHook Revert;
    TPurchaseChangeHook Change;
};

// Takes no lock itself: the caller must already hold PlSlotMutex. That mutex is not recursive, so
// PlRead must not be called while it is held.
TPlSlots& PlSlots()
{
    static TPlSlots s;
    return s;
}

// Copies the one slot the member pointer names. The return value is built before the guard is
// destroyed, so the caller owns a full copy that a later set or clear cannot change.
template <typename T>
T PlRead(T TPlSlots::*ASlot)
{
    std::lock_guard lock(PlSlotMutex());
    return PlSlots().*ASlot;
}

bool PlSameName(const QString& A, const QString& B)
{
    return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) == 0;
}

const QString& PlNoLedgerMessage()
{
    static const QString text = QString::fromUtf8("W programie nie ma KPiR - nie ma czego aktualizować.");
    return text;
}

QString PlBool(bool AValue) { return AValue ? QStringLiteral("True") : QStringLiteral("False"); }
QString PlInt(qint64 AValue) { return QString::number(AValue); }
// Truncating drops the time of day: 45000.25 and 45000.75 both give "45000".
QString PlDay(TDateTime ADate) { return QString::number(static_cast<qint64>(std::trunc(ADate))); }
QString PlAmount(Currency AValue) { return AValue.ToPlainString(4); }
QString PlFloat(double AValue)
{
    // Fixed settings keep the text independent of the machine's locale. Differences beyond the
    // sixth decimal vanish, so 1.0000001 and 1 read the same.
    static const TFormatSettings settings = TFormatSettings::Polish();
    return FormatFloat(QStringLiteral("0.000000"), AValue, settings);
}
// The separator is escaped, so a "|" typed in a text cannot make two purchases look alike.
QString PlEscaped(QString AValue)
{
    // Backslashes are doubled first. In the other order the backslash put before a "|" would
    // itself be doubled, and the separator would no longer be escaped.
    return AValue.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('|'), QStringLiteral("\\|"));
}
QString PlText(const QString& AValue) { return PlEscaped(AValue.trimmed()); }
QString PlUpper(const QString& AValue) { return PlEscaped(AValue.trimmed().toUpper()); }
template <typename E>
QString PlEnum(E AValue) { return QString::number(static_cast<int>(AValue)); }

} // namespace

QString TPurchaseAccount::Caption() const { return (Number + QLatin1Char(' ') + Name).trimmed(); }

TPurchaseAccount MakePurchaseAccount(const QString& ANumber, const QString& AName)
{
    TPurchaseAccount a;
    a.Number = ANumber;
    a.Name = AName;
    return a;
}

bool TNoPurchaseLedgerSync::SchemaExists() { return false; }

TPurchaseLedgerPreview TNoPurchaseLedgerSync::Prepare(const TPurchaseInvoice&)
{
    TPurchaseLedgerPreview preview;
    preview.Message = PlNoLedgerMessage();
    return preview;
}

void TNoPurchaseLedgerSync::Apply(const QString&) { throw EPurchaseLinkError(PlNoLedgerMessage()); }

bool HasPurchaseLedgerSync() { return static_cast<bool>(PlRead(&TPlSlots::LedgerSync)); }

std::shared_ptr<IPurchaseLedgerSync> CreatePurchaseLedgerSync(TDbConnection* AConnection)
{
    const TPurchaseLedgerSyncFactory factory = PlRead(&TPlSlots::LedgerSync);
    // A factory that returns null counts as no factory, so callers get a usable object either way.
    std::shared_ptr<IPurchaseLedgerSync> sync = factory ? factory(AConnection) : nullptr;
    return sync ? sync : std::make_shared<TNoPurchaseLedgerSync>();
}

void SetPurchaseAccountsFactory(TPurchaseAccountsFactory AFactory)
{
    std::lock_guard lock(PlSlotMutex());
    PlSlots().Accounts = std::move(AFactory);
}

void ClearPurchaseAccountsFactory() { SetPurchaseAccountsFactory(nullptr); }

std::shared_ptr<IPurchaseAccounts> CreatePurchaseAccounts(TDbConnection* AConnection)
{
    const TPurchaseAccountsFactory factory = PlRead(&TPlSlots::Accounts);
    return factory ? factory(AConnection) : nullptr;
}

void RegisterPurchaseRevertLedger(const QString& AName, TPurchaseRevertLedgerFactory AFactory)
{
    // Both checks run before the list is touched, so a refused registration changes nothing.
    // Refusing an empty factory is also what lets CreatePurchaseRevertLedgers call each entry
    // without testing it.
    if (AName.trimmed().isEmpty())
        throw EPurchaseLinkError(QString::fromUtf8("Ewidencja cofania zatwierdzenia dokumentów zakupu bez nazwy."));
    if (!AFactory)
        throw EPurchaseLinkError(
            Format(QString::fromUtf8("Ewidencja cofania zatwierdzenia dokumentów zakupu %s bez funkcji."), AName));
    std::lock_guard lock(PlSlotMutex());
    for (TPlRevertLedgerEntry& e : PlSlots().RevertLedgers)
        if (PlSameName(e.Name, AName)) {
            // The entry keeps its place and the first spelling of its name; only the factory is
            // replaced.
            e.Factory = std::move(AFactory);
            return;
        }
    PlSlots().RevertLedgers << TPlRevertLedgerEntry{AName, std::move(AFactory)};
}

void UnregisterPurchaseRevertLedger(const QString& AName)
{
    std::lock_guard lock(PlSlotMutex());
    QList<TPlRevertLedgerEntry>& entries = PlSlots().RevertLedgers;
    // Walks backwards so that a removal does not shift entries still to be visited.
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        if (PlSameName(entries[i].Name, AName))
            entries.removeAt(i);
}

bool IsPurchaseRevertLedgerRegistered(const QString& AName)
{
    std::lock_guard lock(PlSlotMutex());
    for (const TPlRevertLedgerEntry& e : PlSlots().RevertLedgers)
        if (PlSameName(e.Name, AName))
            return true;
    return false;
}

QList<std::shared_ptr<IPurchaseRevertLedger>> CreatePurchaseRevertLedgers(TDbConnection* AConnection)
{
    // A factory may register or unregister while we go, so it runs on a copy and outside the lock.
    const QList<TPlRevertLedgerEntry> entries = PlRead(&TPlSlots::RevertLedgers);
    QList<std::shared_ptr<IPurchaseRevertLedger>> ledgers;
    for (const TPlRevertLedgerEntry& e : entries)
        if (std::shared_ptr<IPurchaseRevertLedger> ledger = e.Factory(AConnection))
            ledgers << ledger;
    return ledgers;
}

void SetPurchaseCorrectionHooks(TPurchaseApprovalHook AApproval, TPurchaseBlockedRevertHook ABlockedRevert,
                                TPurchaseRevertHook ARevert, TPurchaseChangeHook AChange)
{
    // All four slots are overwritten on each call and a null argument empties its slot, so
    // changing one hook means passing the other three again.
    std::lock_guard lock(PlSlotMutex());
    TPlSlots& s = PlSlots();
    s.Approval = std::move(AApproval);
    s.BlockedRevert = std::move(ABlockedRevert);
    s.Revert = std::move(ARevert);
    s.Change = std::move(AChange);
}

void ClearPurchaseCorrectionHooks() { SetPurchaseCorrectionHooks(nullptr, nullptr, nullptr, nullptr); }

// These getters hand out copies: a hook fetched before ClearPurchaseCorrectionHooks can still be
// called after it.
TPurchaseApprovalHook PurchaseApprovalHook() { return PlRead(&TPlSlots::Approval); }
TPurchaseBlockedRevertHook PurchaseBlockedRevertHook() { return PlRead(&TPlSlots::BlockedRevert); }
TPurchaseRevertHook PurchaseRevertHook() { return PlRead(&TPlSlots::Revert); }
TPurchaseChangeHook PurchaseChangeHook() { return PlRead(&TPlSlots::Change); }

TDateTime PurchaseAccountDate(const TPurchaseInvoice& AInvoice) { return AInvoice.PurchaseOrIssueDate(); }

QString PurchaseLedgerFingerprint(const TPurchaseInvoice& AInvoice)
{
    // Recalculate changes the invoice, so it runs on a copy. Passing both sides of a comparison
    // through it compares figures as recalculated, not as they happened to be stored.
    TPurchaseInvoice p = AInvoice;
    p.Recalculate();
    const auto period = p.VatPeriod();
    // A field missing here can change without the books being told, so anything new they read must
    // be added. The VAT period pair is packed into one number: 2024 and 3 give 202403.
    QStringList items = {
        PlBool(p.Rejected), PlBool(p.PreviousProgram), PlEnum(p.Kind), PlText(p.Number), PlText(p.CorrectedNumber),
        PlText(p.SupplierName), PlUpper(p.SupplierCountry), PlText(p.SupplierTaxId), PlInt(p.ContractorId),
        PlDay(p.IssueDate), PlDay(p.PurchaseDate), PlDay(p.ReceiptDate), PlEnum(p.KsefMarker), PlUpper(p.KsefNumber),
        PlEnum(p.Document), PlBool(p.Import), PlEnum(p.Transaction), PlBool(p.SplitPayment), PlUpper(p.CurrencyCode),
        PlFloat(p.ExchangeRate), PlDay(p.ExchangeRateDate), PlAmount(p.TotalNet), PlAmount(p.TotalVat),
        PlAmount(p.TotalGross), PlAmount(p.TotalVatPln), PlDay(p.DueDate), PlEnum(p.PaymentForm),
        PlInt(p.VatDeductionPercent), PlInt(period.first * 100 + period.second), PlEnum(p.CostKind),
        PlInt(p.VehicleId), PlText(p.Description), PlInt(p.ProjectId)};
    // Rows are written in list order, each behind a marker, "K" for amounts and "P" for lines.
    for (const TPurchaseAmount& a : p.Amounts)
        items << QStringLiteral("K") << PlText(a.Rate) << PlAmount(a.Net) << PlAmount(a.Vat) << PlAmount(a.VatPln)
              << PlBool(a.FixedAsset);
    for (const TPurchaseLine& l : p.Lines) {
        // The line's unit, product code and catalogue link are not written, so linking a line to
        // an item does not by itself change the fingerprint.
        items << QStringLiteral("P") << PlInt(l.Position) << PlText(l.Name) << PlFloat(l.Quantity)
              << PlFloat(l.UnitNetPrice) << PlAmount(l.Net) << PlText(l.Rate) << PlAmount(l.Vat) << PlAmount(l.VatPln)
              << PlEnum(l.Use) << PlEnum(l.CostKind) << PlBool(l.Capitalize) << PlInt(l.AssetPosition)
              << PlBool(l.OwnSettlement) << PlInt(l.VatDeductionPercent) << PlInt(l.VehicleId)
              << PlBool(l.VatProportion) << PlInt(l.ProjectId) << PlText(l.AccountNumber);
        // Parts need no marker: each adds three items and begins with a number, which cannot be
        // taken for the next line's "P".
        for (const TPurchaseLinePart& part : l.Parts)
            items << PlEnum(part.Kind) << PlAmount(part.Net) << PlAmount(part.InsuredValue);
    }
    return items.join(QLatin1Char('|'));
}

bool PurchaseLedgerDataDiffers(const TPurchaseInvoice& AStored, const TPurchaseInvoice& ASaved)
{
    // The comparison is case-sensitive, but country, KSeF number and currency code were
    // upper-cased: "pl" and "PL" are equal there, while a supplier name changed only in case
    // counts as a difference.
    return PurchaseLedgerFingerprint(AStored) != PurchaseLedgerFingerprint(ASaved);
}
