/*
 * Turns changes to a purchase into correction tasks for VAT periods already closed, and carries
 * those tasks out for two filings, JPK_VAT and VAT-UE. A common base class goes through the months
 * a purchase touches and compares the entries stored in the VAT register with the entries the
 * document yields now; the two subclasses decide which entries count, when a month is closed and
 * how a task reads. Running a task goes through Open, Apply and Close: Apply re-imports the
 * document into the register and then generates a new file from it, and sending that file is left
 * to the user. For JPK_VAT, Open has to come first, because Apply refuses a period that is still
 * locked. IsDone keeps no progress of its own and judges a task afresh from the register and the
 * filed documents.
 */
#include "corrections/uVatRegisterCorrections.h"

#include "corrections/uCorrectionRunner.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "vat/eu/uVatUeService.h"
#include "vat/jpk/uJpkVatService.h"

#include <algorithm>
#include <cmath>

namespace {

// A period is one integer, year * 100 + month, so March 2024 is 202403; callers split it again
// with / 100 and % 100. Numeric order is therefore also calendar order. A year below 1 stands for
// "no period" and is dropped, and a month already in the list is not added twice, so that one
// month cannot give two tasks.
void AddVatCorrectionPeriod(TVatCorrectionPeriods& APeriods, int AYear, int AMonth)
{
    if (AYear < 1)
        return;
    const int period = AYear * 100 + AMonth;
    if (!APeriods.contains(period))
        APeriods << period;
}

void SortVatCorrectionPeriods(TVatCorrectionPeriods& APeriods) { std::sort(APeriods.begin(), APeriods.end()); }

QString VatCorrectionAmountText(Currency AAmount) { return FormatVatAmount(AAmount) + QStringLiteral(" zł"); }

// The time of day is cut off, so 45350.25 and 45350.75 both give 45350 and do not count as a
// change of date in EntryKey.
qint64 VatCorrectionDay(TDateTime ADate) { return static_cast<qint64>(std::floor(ADate)); }

// The wording follows from which side is empty: nothing stored means add, nothing from the
// document means remove, otherwise correct. Both sides empty does not reach this point, because a
// change task is built only when the two sets differ.
QString VatCorrectionActionText(const TVatRegisterEntries& AOld, const TVatRegisterEntries& ANew)
{
    if (AOld.empty())
        return QStringLiteral("dopisać");
    return ANew.empty() ? QStringLiteral("usunąć") : QStringLiteral("poprawić");
}

// The input tax of the purchase-side entries and the output tax of the others.
void VatCorrectionTaxes(const TVatRegisterEntries& AEntries, Currency& AInput, Currency& AOutput)
{
    // Both results are reset before summing, so an empty list gives zero for each, which is what a
    // change task needs for the side that has no entries.
    AInput = Currency();
    AOutput = Currency();
    for (const TVatRegisterEntry& e : AEntries)
        if (e.Kind == TVatRegisterKind::vrkPurchase)
            AInput += e.Amounts.InputTax();
        else
            AOutput += e.Amounts.OutputTax();
}

// "zakup" is also the answer when neither flag is set; callers derive the flags from the kinds
// present in the entries.
QString VatCorrectionWhat(bool APurchaseSide, bool ASalesSide)
{
    if (APurchaseSide && ASalesSide)
        return QStringLiteral("zakup i samonaliczenie (podatek należny)");
    return ASalesSide ? QStringLiteral("samonaliczenie (podatek należny)") : QStringLiteral("zakup");
}

// Starts with a full stop because it is appended to task details that are already a finished
// phrase. It is used when purchase-side entries are to be added to a closed period, not when they
// are removed.
const QString VatCorrectionCurrentPeriodHint =
    QStringLiteral(". Zamiast korekty jest możliwość odliczenia VAT w bieżącym okresie (okres VAT dokumentu).");

// For these two events the entries leave the register, so the tasks say "usunąć" instead of
// "dopisać" and the JPK_VAT amount changes its sign.
bool IsRevertEvent(TCorrectionEvent AEvent)
{
    return AEvent == TCorrectionEvent::ceRevertBlocked || AEvent == TCorrectionEvent::ceReverted;
}

} // namespace

// The connection is kept as a plain pointer and also handed to the register repository, so it has
// to outlive the ledger.
TVatCorrectionLedger::TVatCorrectionLedger(TDbConnection* AConnection, QString AKey, TCorrectionLedgerKind AKind)
    : FConnection(AConnection), FRegister(AConnection), FKey(std::move(AKey)), FKind(AKind)
{
}

// A scan of the company yields nothing here: VAT tasks arise from purchase events, through
// PurchaseTasks.
TCorrectionTasks TVatCorrectionLedger::Detect(qint32 ACompanyId)
{
    (void)ACompanyId;
    return {};
}

// Hook for subclasses that look at part of the register; here every entry counts. The stored and
// the document entries must both pass through it before they are compared, otherwise entries
// irrelevant to the ledger would show up as differences.
TVatRegisterEntries TVatCorrectionLedger::RelevantEntries(const TVatRegisterEntries& AEntries)
{
    return AEntries;
}

// Builds the text by which two entries count as equal. The entry is normalized first, so
// differences that normalization removes do not raise a correction. Year and month are not part of
// the key, so it is meaningful only between entries of the same month. A field added to the key
// makes a change in that field produce tasks for closed periods.
QString TVatCorrectionLedger::EntryKey(const TVatRegisterEntry& AEntry)
{
    const TVatRegisterEntry e = NormalizeVatRegisterEntry(AEntry);
    QString key = Format(QStringLiteral("%d|%s|%d|%d|%d|%s|%s|%s|%d|%s|%d|%s"), VatRegisterKindToDb(e.Kind), e.DocumentNumber,
                         VatCorrectionDay(e.IssueDate), VatCorrectionDay(e.DeliveryDate), VatCorrectionDay(e.ReceiptDate),
                         e.CounterpartyCountry, e.CounterpartyTaxId, e.CounterpartyName, static_cast<int>(e.KsefMarker), e.KsefNumber,
                         static_cast<int>(e.PurchaseDocument), e.Import ? QStringLiteral("True") : QStringLiteral("False"));
    for (TJpkField f : AllJpkFields()) {
        const Currency amount = e.Amounts.GetValue(f);
        // Zero amounts are left out, so a field that is zero and a field that was not filled give
        // the same key. Each amount carries its field number, so 100 moved from one field to
        // another still counts as a change.
        if (!amount.IsZero())
            key += Format(QStringLiteral("|%d=%s"), static_cast<int>(f), CurrToStr(amount));
    }
    return key;
}

// Compares the two lists as multisets: the keys are sorted, so order does not matter, but
// repetition does, and one entry against two identical ones is a difference. Filtering happens
// inside, so callers may pass filtered or unfiltered lists.
bool TVatCorrectionLedger::SameEntries(const TVatRegisterEntries& A, const TVatRegisterEntries& B)
{
    const auto keys = [this](const TVatRegisterEntries& AEntries) {
        QStringList list;
        for (const TVatRegisterEntry& e : RelevantEntries(AEntries))
            list << EntryKey(e);
        list.sort(Qt::CaseSensitive);
        return list;
    };
    return keys(A) == keys(B);
}

// Months in which the document itself may put entries: its VAT period, the output tax period when
// the buyer settles the VAT, and the months of later payments. With a VAT period of 2024-03 and
// payments in March and May 2024, the result is 202403 and 202405. These are candidates only;
// DocumentEntries decides whether a month really gets an entry.
TVatCorrectionPeriods TVatCorrectionLedger::CandidatePeriods(const TPurchaseInvoice& AInvoice)
{
    TVatCorrectionPeriods periods;
    const auto vat = AInvoice.VatPeriod();
    AddVatCorrectionPeriod(periods, vat.first, vat.second);
    if (IsBuyerSettledVat(AInvoice.Transaction)) {
        const auto output = AInvoice.OutputTaxPeriod();
        AddVatCorrectionPeriod(periods, output.first, output.second);
    }
    // A purchase not yet saved has no id to look payments up by, so only the periods taken from
    // the invoice itself remain.
    if (AInvoice.Id != 0) {
        TPurchaseRepository purchases(FConnection, AInvoice.CompanyId);
        for (const TPurchasePayment& p : purchases.GetPayments(AInvoice.Id)) {
            if (p.PaymentDate == 0)
                continue;
            int year = 0, month = 0, day = 0;
            DecodeDate(p.PaymentDate, year, month, day);
            // Comparing year * 100 + month works across a year's end: a payment in 202401 is later
            // than a VAT period of 202312. Payments in the VAT period or before it add no month.
            if (year * 100 + month > vat.first * 100 + vat.second)
                AddVatCorrectionPeriod(periods, year, month);
        }
    }
    SortVatCorrectionPeriods(periods);
    return periods;
}

// Joins the months where the register already holds entries with those where the document may put
// them now. Both are needed when a document moves: if it goes from March to April, March has
// entries to remove and April has entries to add, and looking at the document alone would miss
// March.
TVatCorrectionPeriods TVatCorrectionLedger::AffectedPeriods(const TPurchaseInvoice& AInvoice, const TVatRegisterEntries& AEntries)
{
    TVatCorrectionPeriods periods = EntryPeriods(RelevantEntries(AEntries));
    for (int p : CandidatePeriods(AInvoice))
        if (!periods.contains(p))
            periods << p;
    SortVatCorrectionPeriods(periods);
    return periods;
}

bool TVatCorrectionLedger::HasRegisterTables()
{
    // Only a found table is remembered: a migration may create it later.
    if (!FHasRegisterTables)
        FHasRegisterTables = TableExists(*FConnection, QStringLiteral("rejestr_vat")) && TableExists(*FConnection, QStringLiteral("rejestr_vat_jpk"));
    return FHasRegisterTables;
}

// Separate from HasRegisterTables so that a ledger with further tables of its own can ask for them
// too; PurchaseTasks yields nothing until this returns true.
bool TVatCorrectionLedger::HasLedgerTables() { return HasRegisterTables(); }

// Gives at most one task per closed month, and none for an unsaved purchase or a database without
// the tables. ClosedPeriod fills the text saying why the month is closed, and that text goes
// straight into the task's details, so it must be called for the same month just before the task
// is built.
TCorrectionTasks TVatCorrectionLedger::PurchaseTasks(const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent)
{
    TCorrectionTasks tasks;
    if (AInvoice.Id == 0 || !HasLedgerTables())
        return tasks;
    const qint32 company = AInvoice.CompanyId;
    QString closed;
    switch (AEvent) {
    case TCorrectionEvent::ceRevertBlocked:
    case TCorrectionEvent::ceReverted: {
        // For a revert the register is the source, since what has to be removed is what is stored
        // there, whatever the document would yield now.
        const TVatRegisterEntries all = RelevantEntries(FRegister.PurchaseEntries(company, AInvoice.Id));
        for (int p : EntryPeriods(all)) {
            if (!ClosedPeriod(company, p / 100, p % 100, closed))
                continue;
            TVatRegisterEntries month;
            for (const TVatRegisterEntry& e : all)
                if (e.Year * 100 + e.Month == p)
                    month.push_back(e);
            tasks << PurchaseTask(AInvoice, AEvent, p / 100, p % 100, month, closed);
        }
        break;
    }
    case TCorrectionEvent::ceApprovedInClosedPeriod:
        for (int p : CandidatePeriods(AInvoice)) {
            const TVatRegisterEntries document = RelevantEntries(DocumentEntries(company, AInvoice.Id, p / 100, p % 100));
            if (document.empty())
                continue;
            const TVatRegisterEntries stored = RelevantEntries(RegisterEntries(company, AInvoice.Id, p / 100, p % 100));
            // Only the kind of an entry is checked here, not its amounts. If the register holds
            // the purchase entry of a month and the document yields a purchase and a sales entry,
            // the task covers the sales entry alone.
            TVatRegisterEntries missing;
            for (const TVatRegisterEntry& e : document)
                if (!HasKindEntry(stored, e.Kind))
                    missing.push_back(e);
            if (!missing.empty() && ClosedPeriod(company, p / 100, p % 100, closed))
                tasks << PurchaseTask(AInvoice, AEvent, p / 100, p % 100, missing, closed);
        }
        break;
    case TCorrectionEvent::ceChangedInClosedPeriod:
        // Months still open are skipped before anything is compared, as they need no correction.
        // The whole entries are compared, so a changed date or number can raise a task even when
        // the tax stays the same, as far as the ledger's EntryKey includes it.
        for (int p : AffectedPeriods(AInvoice, FRegister.PurchaseEntries(company, AInvoice.Id))) {
            if (!ClosedPeriod(company, p / 100, p % 100, closed))
                continue;
            const TVatRegisterEntries stored = RelevantEntries(RegisterEntries(company, AInvoice.Id, p / 100, p % 100));
            const TVatRegisterEntries document = RelevantEntries(DocumentEntries(company, AInvoice.Id, p / 100, p % 100));
            if (!SameEntries(stored, document))
                tasks << ChangeTask(AInvoice, p / 100, p % 100, stored, document, closed);
        }
        break;
    case TCorrectionEvent::ceIncomeChanged:
        break;
    }
    return tasks;
}

// The checks and the re-import below need a purchase id to find entries by; a task from another
// source bypasses them.
bool TVatCorrectionLedger::IsPurchaseTask(const TCorrectionTask& ATask)
{
    return ATask.SourceKind == TCorrectionSourceKind::cskPurchase && ATask.SourceId != 0;
}

// Returns the month's stored entries unfiltered; callers apply RelevantEntries themselves or leave
// it to SameEntries.
TVatRegisterEntries TVatCorrectionLedger::RegisterEntries(qint32 ACompanyId, qint32 APurchaseId, int AYear, int AMonth)
{
    TVatRegisterEntries month;
    for (const TVatRegisterEntry& e : FRegister.PurchaseEntries(ACompanyId, APurchaseId))
        if (e.Year == AYear && e.Month == AMonth)
            month.push_back(e);
    return month;
}

// Computes what the document would put in the register for that month, without relying on what is
// stored. The cash method is looked up for the same month as in ReimportDocument, so the
// comparison and the import work from the same setting.
TVatRegisterEntries TVatCorrectionLedger::DocumentEntries(qint32 ACompanyId, qint32 APurchaseId, int AYear, int AMonth)
{
    return FRegister.PurchaseDocumentEntries(ACompanyId, APurchaseId, AYear, AMonth, FRegister.PurchaseCashMethod(ACompanyId, AYear, AMonth));
}

TVatCorrectionPeriods TVatCorrectionLedger::EntryPeriods(const TVatRegisterEntries& AEntries)
{
    TVatCorrectionPeriods periods;
    for (const TVatRegisterEntry& e : AEntries)
        AddVatCorrectionPeriod(periods, e.Year, e.Month);
    SortVatCorrectionPeriods(periods);
    return periods;
}

bool TVatCorrectionLedger::HasKindEntry(const TVatRegisterEntries& AEntries, TVatRegisterKind AKind)
{
    return std::any_of(AEntries.begin(), AEntries.end(), [AKind](const TVatRegisterEntry& E) { return E.Kind == AKind; });
}

// Checks only whether both sides have entries or both have none: two stored against one from the
// document passes, two against none does not. Amounts are left to RegisterMatchesDocument. A task
// that is not from a purchase passes with the flag false, so that the filing alone decides about
// it.
bool TVatCorrectionLedger::PresenceMatches(const TCorrectionTask& ATask, bool& ARegisterHasEntries)
{
    ARegisterHasEntries = false;
    if (!IsPurchaseTask(ATask))
        return true;
    const size_t stored = RelevantEntries(RegisterEntries(ATask.CompanyId, ATask.SourceId, ATask.Year, ATask.Month)).size();
    const size_t document = RelevantEntries(DocumentEntries(ATask.CompanyId, ATask.SourceId, ATask.Year, ATask.Month)).size();
    ARegisterHasEntries = stored > 0;
    return (stored > 0) == (document > 0);
}

// Valid only after PresenceMatches returned true: then an empty register means that the document
// yields nothing for the month either. An approval task in that state is finished without any new
// filing.
bool TVatCorrectionLedger::NothingToCorrect(const TCorrectionTask& ATask, bool ARegisterHasEntries)
{
    return IsPurchaseTask(ATask) && ATask.Event == TCorrectionEvent::ceApprovedInClosedPeriod && !ARegisterHasEntries;
}

bool TVatCorrectionLedger::RegisterMatchesDocument(const TCorrectionTask& ATask)
{
    if (!IsPurchaseTask(ATask))
        return true;
    return SameEntries(RegisterEntries(ATask.CompanyId, ATask.SourceId, ATask.Year, ATask.Month),
                       DocumentEntries(ATask.CompanyId, ATask.SourceId, ATask.Year, ATask.Month));
}

// Writes the document's current entries for the task's month into the register and describes the
// effect; two added and one removed read "dodano wpisów: 2, usunięto wpisów: 1". The text is empty
// when nothing was added, updated, removed or skipped, and callers then leave it out. Both callers
// check first that the register's period is open.
QString TVatCorrectionLedger::ReimportDocument(const TCorrectionTask& ATask)
{
    if (!IsPurchaseTask(ATask))
        return QString();
    const TVatRegisterImportResult r = FRegister.ImportPurchaseDocument(ATask.CompanyId, ATask.SourceId, ATask.Year, ATask.Month,
                                                                        FRegister.PurchaseCashMethod(ATask.CompanyId, ATask.Year, ATask.Month));
    QStringList parts;
    if (r.Added > 0)
        parts << Format(QStringLiteral("dodano wpisów: %d"), r.Added);
    if (r.Updated > 0)
        parts << Format(QStringLiteral("zaktualizowano wpisów: %d"), r.Updated);
    if (r.Removed > 0)
        parts << Format(QStringLiteral("usunięto wpisów: %d"), r.Removed);
    for (const QString& s : r.Skipped)
        parts << QStringLiteral("pominięto: ") + s;
    if (parts.isEmpty())
        return QString();
    return Format(QStringLiteral("ewidencja VAT %s, dokument %s: %s"), CorrectionTaskPeriodText(ATask), CorrectionTaskSourceText(ATask),
                  parts.join(QStringLiteral(", ")));
}

TJpkVatCorrectionLedger::TJpkVatCorrectionLedger(TDbConnection* AConnection)
    : TVatCorrectionLedger(AConnection, QStringLiteral("EwidencjaVAT"), TCorrectionLedgerKind::clkJpkVat), FSubmissions(AConnection)
{
}

// Every state other than open counts as closed, so a file still waiting for its UPO closes the
// month just as an accepted one does.
bool TJpkVatCorrectionLedger::ClosedPeriod(qint32 ACompanyId, int AYear, int AMonth, QString& AReason)
{
    const TVatPeriodLock lock = FRegister.PeriodLock(ACompanyId, AYear, AMonth);
    AReason = TVatRegisterRepository::LockReason(lock);
    return lock != TVatPeriodLock::vplOpen;
}

TCorrectionTask TJpkVatCorrectionLedger::PurchaseTask(const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent, int AYear, int AMonth,
                                                      const TVatRegisterEntries& AEntries, const QString& AClosed)
{
    Currency input, output;
    VatCorrectionTaxes(AEntries, input, output);
    const bool purchaseSide = HasKindEntry(AEntries, TVatRegisterKind::vrkPurchase);
    const bool salesSide = HasKindEntry(AEntries, TVatRegisterKind::vrkSales);
    const QString action = IsRevertEvent(AEvent) ? QStringLiteral("usunąć") : QStringLiteral("dopisać");
    const QString description = Format(QStringLiteral("Korekta JPK_VAT %s - %s %s %s"), CorrectionPeriodText(AYear, AMonth), action,
                                       VatCorrectionWhat(purchaseSide, salesSide), TCorrectionPurchases::DocumentCaption(AInvoice));
    QString details = AClosed;
    if (purchaseSide)
        details += QStringLiteral("; podatek naliczony ") + VatCorrectionAmountText(input);
    if (salesSide)
        details += QStringLiteral("; podatek należny ") + VatCorrectionAmountText(output);
    if (purchaseSide && AEvent == TCorrectionEvent::ceApprovedInClosedPeriod)
        details += VatCorrectionCurrentPeriodHint;
    // The amount is the change in tax payable. Adding a purchase with 230 of input tax gives 0 -
    // 230 = -230, and removing it gives +230. With self-assessed VAT of 230 on both sides the two
    // cancel out to 0.
    const Currency amount = IsRevertEvent(AEvent) ? input - output : output - input;
    return NewCorrectionTask(AInvoice.CompanyId, Key(), Kind(), AYear, AMonth, AEvent, TCorrectionSourceKind::cskPurchase, AInvoice.Id,
                             AInvoice.Number, description, details, amount);
}

TCorrectionTask TJpkVatCorrectionLedger::ChangeTask(const TPurchaseInvoice& AInvoice, int AYear, int AMonth, const TVatRegisterEntries& AOld,
                                                    const TVatRegisterEntries& ANew, const QString& AClosed)
{
    Currency oldInput, oldOutput, newInput, newOutput;
    VatCorrectionTaxes(AOld, oldInput, oldOutput);
    VatCorrectionTaxes(ANew, newInput, newOutput);
    // A side counts when either the old or the new entries have it; otherwise a kind that vanished
    // from the document would be missing from the description and its fall to zero would not be
    // shown.
    const bool purchaseSide = HasKindEntry(AOld, TVatRegisterKind::vrkPurchase) || HasKindEntry(ANew, TVatRegisterKind::vrkPurchase);
    const bool salesSide = HasKindEntry(AOld, TVatRegisterKind::vrkSales) || HasKindEntry(ANew, TVatRegisterKind::vrkSales);
    const QString description =
        Format(QStringLiteral("Korekta JPK_VAT %s - %s %s %s (dokument zmieniony po zamknięciu okresu)"), CorrectionPeriodText(AYear, AMonth),
               VatCorrectionActionText(AOld, ANew), VatCorrectionWhat(purchaseSide, salesSide), TCorrectionPurchases::DocumentCaption(AInvoice));
    QString details = AClosed;
    if (purchaseSide)
        details += Format(QStringLiteral("; podatek naliczony: było %s, jest %s"), VatCorrectionAmountText(oldInput), VatCorrectionAmountText(newInput));
    if (salesSide)
        details += Format(QStringLiteral("; podatek należny: było %s, jest %s"), VatCorrectionAmountText(oldOutput), VatCorrectionAmountText(newOutput));
    // The sets are known to differ here, so equal tax totals mean that something else in the
    // entries changed; without this note the details would show the same amounts twice with no
    // reason for the task.
    if (oldInput == newInput && oldOutput == newOutput)
        details += QStringLiteral("; podatek bez zmian - inne dane wpisu (np. data, kontrahent, numer, kwoty pól)");
    if (purchaseSide && AOld.empty())
        details += VatCorrectionCurrentPeriodHint;
    // New tax payable less old. If input tax rises from 230 to 460 with no output tax, this is (0
    // - 460) - (0 - 230) = -230, that is, 230 less to pay.
    const Currency amount = (newOutput - newInput) - (oldOutput - oldInput);
    return NewCorrectionTask(AInvoice.CompanyId, Key(), Kind(), AYear, AMonth, TCorrectionEvent::ceChangedInClosedPeriod,
                             TCorrectionSourceKind::cskPurchase, AInvoice.Id, AInvoice.Number, description, details, amount);
}

// The file must be created strictly after the task: the accepted file that had closed the period
// is older and does not prove a correction. Submissions to an environment other than production do
// not count.
bool TJpkVatCorrectionLedger::AcceptedAfterTask(const TCorrectionTask& ATask)
{
    for (const TJpkVatSubmission& s : FSubmissions.GetPeriodSubmissions(ATask.CompanyId, ATask.Year, ATask.Month))
        if (s.Environment == TJpkEnvironment::jgeProduction && s.IsAccepted() && s.CreatedAt > ATask.CreatedAt)
            return true;
    return false;
}

// A change task needs equal entries and a period that is accepted, but no newer file, so a
// document put back to its stored values finishes the task by itself. The other events first need
// matching presence and then, unless there is nothing to correct, a file accepted after the task
// was made.
bool TJpkVatCorrectionLedger::IsDone(const TCorrectionTask& ATask)
{
    if (!HasRegisterTables())
        return false;
    if (ATask.Event == TCorrectionEvent::ceChangedInClosedPeriod)
        return RegisterMatchesDocument(ATask) && FRegister.PeriodLock(ATask.CompanyId, ATask.Year, ATask.Month) == TVatPeriodLock::vplAccepted;
    bool registerHasEntries = false;
    if (!PresenceMatches(ATask, registerHasEntries))
        return false;
    if (NothingToCorrect(ATask, registerHasEntries))
        return true;
    return AcceptedAfterTask(ATask);
}

// Can be repeated: a period that is already open only gives a message. On a locked one the
// accepted submission is looked up and opened for correction, which is what lets Apply pass its
// own lock check.
QString TJpkVatCorrectionLedger::Open(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason)
{
    const QString period = CorrectionTaskPeriodText(ATask);
    if (!HasRegisterTables())
        return Format(QStringLiteral("okres JPK_VAT %s jest otwarty (brak ewidencji VAT)"), period);
    const TVatPeriodLock lock = FRegister.PeriodLock(ATask.CompanyId, ATask.Year, ATask.Month);
    // The outcome of a sent file is not yet known, so the period is not reopened under it; the run
    // stops with an error that tells the user why.
    if (lock == TVatPeriodLock::vplAwaitingUpo)
        throw ECorrectionError(TVatRegisterRepository::LockedMessage(lock, ATask.Year, ATask.Month)
                               + QStringLiteral(" Automat otwiera do korekty tylko okres z przyjętym plikiem JPK_VAT."));
    if (lock == TVatPeriodLock::vplOpen)
        return Format(QStringLiteral("okres JPK_VAT %s jest otwarty"), period);
    TJpkVatSubmission accepted;
    if (!FSubmissions.FindAccepted(ATask.CompanyId, ATask.Year, ATask.Month, accepted))
        throw ECorrectionError(Format(QStringLiteral("Brak przyjętego pliku JPK_VAT za %s."), period));
    // The repository's error is passed on as ECorrectionError with the same message, so callers
    // meet it in the same form as the other refusals here.
    try {
        FSubmissions.OpenForCorrection(accepted.Id, AUser, AReason);
    } catch (const EJpkVatSubmissionError& e) {
        throw ECorrectionError(e.Message());
    }
    return Format(QStringLiteral("otwarto okres %s do korekty (JPK_VAT %s)"), period, accepted.FileName);
}

QString TJpkVatCorrectionLedger::Apply(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason)
{
    const QString period = CorrectionTaskPeriodText(ATask);
    if (!HasRegisterTables())
        throw ECorrectionError(Format(QStringLiteral("Brak ewidencji VAT - korekty JPK_VAT za %s nie da się przygotować."), period));
    // Checked again although Open ran before: the re-import below writes to the register, which
    // must not happen in a locked period.
    const TVatPeriodLock lock = FRegister.PeriodLock(ATask.CompanyId, ATask.Year, ATask.Month);
    if (lock != TVatPeriodLock::vplOpen)
        throw ECorrectionError(TVatRegisterRepository::LockedMessage(lock, ATask.Year, ATask.Month));
    QStringList parts;
    // A failing re-import ends here, before any file is made.
    const QString reimported = ReimportDocument(ATask);
    if (!reimported.isEmpty())
        parts << reimported;
    try {
        TJpkVatService service(FConnection);
        service.CreateSchema();
        // The request is prepared after the re-import, so it reflects the updated register, and
        // before the old files are deleted, so a failure in preparing leaves them in place.
        TJpkVatRequest request = service.PrepareRequest(ATask.CompanyId, ATask.Year, ATask.Month);
        // The service decides whether the file is a first filing or a correction; a reason is
        // attached only to a correction.
        if (request.Purpose == TJpkVatPurpose::jpCorrection)
            request.CorrectionReason = AReason.trimmed();
        // Unsent files were made before the re-import and would invite sending outdated data. Sent
        // files and those marked external stay, as they record what was filed.
        QStringList deleted;
        for (const TJpkVatSubmission& s : FSubmissions.GetPeriodSubmissions(ATask.CompanyId, ATask.Year, ATask.Month))
            if (!s.IsSent() && !s.External) {
                FSubmissions.Delete(s.Id);
                deleted << s.FileName;
            }
        if (!deleted.isEmpty())
            parts << QStringLiteral("usunięto nieaktualne niewysłane pliki: ") + deleted.join(QStringLiteral(", "));
        const TJpkVatSubmission file = service.Generate(request, AUser);
        QString made = Format(QStringLiteral("utworzono %s %s (niewysłany) - wyślij go w oknie JPK_VAT"),
                              file.Purpose == TJpkVatPurpose::jpCorrection ? QStringLiteral("korektę JPK_VAT") : QStringLiteral("plik JPK_VAT"),
                              file.FileName);
        if (file.HasDeclaration)
            made += QStringLiteral("; dane deklaracji domyślne (zwrot, oznaczenia) - sprawdź je przed wysyłką");
        parts << made;
        // The declaration of a quarter is in the file for its last month. For April, 4 - 1 + 3 =
        // 6, and for May, 5 - 2 + 3 = 6, so both point to June; June itself has remainder 0 and
        // gets no note.
        if (request.Variant == TJpkVatVariant::jvQuarterly && ATask.Month % 3 != 0)
            parts << Format(QStringLiteral("rozliczenie kwartalne - deklaracja za kwartał jest w pliku za %.2d.%d: sprawdź, czy także on wymaga korekty"),
                            ATask.Month - ATask.Month % 3 + 3, ATask.Year);
    } catch (const EJpkVatServiceError& e) {
        throw ECorrectionError(Format(QStringLiteral("JPK_VAT %s: %s"), period, e.Message()));
    } catch (const EJpkVatSubmissionError& e) {
        throw ECorrectionError(Format(QStringLiteral("JPK_VAT %s: %s"), period, e.Message()));
    }
    return parts.join(QStringLiteral("; "));
}

// Nothing is locked again here: the generated file still has to be sent from an open period, and
// sending it closes the period.
QString TJpkVatCorrectionLedger::Close(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason)
{
    (void)AUser;
    (void)AReason;
    return Format(QStringLiteral("okres %s zostaje otwarty do wysłania pliku JPK_VAT (wysyłka w oknie JPK_VAT zamyka okres)"),
                  CorrectionTaskPeriodText(ATask));
}

// Without a connection or with a provider the register does not support, the result is null
// instead of a ledger, so the caller has to check it.
std::shared_ptr<ICorrectionLedger> JpkVatLedgerFactory(TDbConnection* AConnection)
{
    if (!AConnection || !TVatRegisterRepository::IsSupportedProvider(AConnection->ProviderName()))
        return nullptr;
    return std::make_shared<TJpkVatCorrectionLedger>(AConnection);
}

namespace {

Currency VatUeWntSum(const TVatRegisterEntries& AEntries)
{
    Currency sum;
    for (const TVatRegisterEntry& e : AEntries)
        sum += e.Amounts.GetValue(TJpkField::jf23);
    return sum;
}

} // namespace

TVatUeCorrectionLedger::TVatUeCorrectionLedger(TDbConnection* AConnection)
    : TVatCorrectionLedger(AConnection, QStringLiteral("VAT-UE"), TCorrectionLedgerKind::clkVatUe), FFiles(AConnection)
{
}

// Keeps sales-side entries with a non-zero jf23 amount. A purchase without such an entry therefore
// produces no VAT-UE tasks, even when it has JPK_VAT tasks for the same month.
TVatRegisterEntries TVatUeCorrectionLedger::RelevantEntries(const TVatRegisterEntries& AEntries)
{
    TVatRegisterEntries relevant;
    for (const TVatRegisterEntry& e : AEntries)
        if (e.Kind == TVatRegisterKind::vrkSales && !e.Amounts.GetValue(TJpkField::jf23).IsZero())
            relevant.push_back(e);
    return relevant;
}

// Much narrower than the base key: country, tax number and amount. A new invoice number or another
// date within the same month leaves the key as it was and raises no VAT-UE correction.
QString TVatUeCorrectionLedger::EntryKey(const TVatRegisterEntry& AEntry)
{
    const TVatRegisterEntry e = NormalizeVatRegisterEntry(AEntry);
    return Format(QStringLiteral("%s|%s|%s"), e.CounterpartyCountry, e.CounterpartyTaxId, CurrToStr(e.Amounts.GetValue(TJpkField::jf23)));
}

// As with the register tables, only a positive answer is kept, so a table created later is still
// noticed.
bool TVatUeCorrectionLedger::HasFileTables()
{
    if (!FHasFileTables)
        FHasFileTables = TableExists(*FConnection, QStringLiteral("vat_ue_plik"));
    return FHasFileTables;
}

// The output file is left untouched when the result is false. External files and other
// environments are passed over, so they do not block a correction.
bool TVatUeCorrectionLedger::FindAwaitingFile(qint32 ACompanyId, int AYear, int AMonth, TVatUeFile& AFile)
{
    for (const TVatUeFile& f : FFiles.GetFiles(ACompanyId, AYear, AMonth))
        if (f.Environment == TEDeclarationEnvironment::edeProduction && !f.External && f.IsInProgress()) {
            AFile = f;
            return true;
        }
    return false;
}

// Closed here depends on the VAT-UE files alone, not on the lock of the JPK_VAT period, so one
// month can be closed for one ledger and open for the other. A reported file takes precedence over
// a waiting one in the text given.
bool TVatUeCorrectionLedger::ClosedPeriod(qint32 ACompanyId, int AYear, int AMonth, QString& AText)
{
    TVatUeFile file;
    if (FFiles.FindReported(ACompanyId, AYear, AMonth, file)) {
        AText = Format(QStringLiteral("informacja VAT-UE wykazana w urzędzie (%s)"), file.FileName);
        return true;
    }
    if (FindAwaitingFile(ACompanyId, AYear, AMonth, file)) {
        AText = Format(QStringLiteral("informacja VAT-UE %s wysłana, czeka na UPO"), file.FileName);
        return true;
    }
    AText.clear();
    return false;
}

void TVatUeCorrectionLedger::EnsureNotAwaiting(qint32 ACompanyId, int AYear, int AMonth)
{
    TVatUeFile file;
    if (FindAwaitingFile(ACompanyId, AYear, AMonth, file))
        throw ECorrectionError(Format(QStringLiteral("Informacja VAT-UE %s za %s czeka na UPO - sprawdź jej stan w oknie VAT-UE (po przyjęciu albo "
                                                     "odrzuceniu pliku uruchom automat ponownie)."),
                                      file.FileName, CorrectionPeriodText(AYear, AMonth)));
}

bool TVatUeCorrectionLedger::HasLedgerTables() { return HasRegisterTables() && HasFileTables(); }

TCorrectionTask TVatUeCorrectionLedger::PurchaseTask(const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent, int AYear, int AMonth,
                                                     const TVatRegisterEntries& AEntries, const QString& AClosed)
{
    const QString action = IsRevertEvent(AEvent) ? QStringLiteral("usunąć") : QStringLiteral("dopisać");
    const QString description = Format(QStringLiteral("Korekta VAT-UE %s - %s nabycie wewnątrzwspólnotowe (WNT, część D) %s"),
                                       CorrectionPeriodText(AYear, AMonth), action, TCorrectionPurchases::DocumentCaption(AInvoice));
    const QString details = AClosed + QStringLiteral("; kwota WNT ") + VatCorrectionAmountText(VatUeWntSum(AEntries));
    // The task's amount is left at its default, because this filing reports the value of the
    // acquisitions and not tax to pay; the value itself is in the details.
    return NewCorrectionTask(AInvoice.CompanyId, Key(), Kind(), AYear, AMonth, AEvent, TCorrectionSourceKind::cskPurchase, AInvoice.Id,
                             AInvoice.Number, description, details, Currency());
}

TCorrectionTask TVatUeCorrectionLedger::ChangeTask(const TPurchaseInvoice& AInvoice, int AYear, int AMonth, const TVatRegisterEntries& AOld,
                                                   const TVatRegisterEntries& ANew, const QString& AClosed)
{
    const Currency before = VatUeWntSum(AOld), after = VatUeWntSum(ANew);
    const QString description =
        Format(QStringLiteral("Korekta VAT-UE %s - %s nabycie wewnątrzwspólnotowe (WNT, część D) %s (dokument zmieniony po zamknięciu okresu)"),
               CorrectionPeriodText(AYear, AMonth), VatCorrectionActionText(AOld, ANew), TCorrectionPurchases::DocumentCaption(AInvoice));
    QString details = Format(QStringLiteral("%s; kwota WNT: było %s, jest %s"), AClosed, VatCorrectionAmountText(before), VatCorrectionAmountText(after));
    // Reached for example when 1000 stays the same but moves to another supplier VAT number: the
    // keys differ while the sums do not.
    if (before == after)
        details += QStringLiteral("; kwota bez zmian - inny kraj albo numer VAT dostawcy");
    return NewCorrectionTask(AInvoice.CompanyId, Key(), Kind(), AYear, AMonth, TCorrectionEvent::ceChangedInClosedPeriod,
                             TCorrectionSourceKind::cskPurchase, AInvoice.Id, AInvoice.Number, description, details, Currency());
}

// Works from cheap checks to the costly one: the register against the document, then the filed
// information, then a file still waiting, and last a full comparison by the service.
bool TVatUeCorrectionLedger::IsDone(const TCorrectionTask& ATask)
{
    if (!HasRegisterTables() || !HasFileTables())
        return false;
    if (ATask.Event == TCorrectionEvent::ceChangedInClosedPeriod) {
        if (!RegisterMatchesDocument(ATask))
            return false;
    } else {
        bool registerHasEntries = false;
        if (!PresenceMatches(ATask, registerHasEntries))
            return false;
        if (NothingToCorrect(ATask, registerHasEntries))
            return true;
    }
    TVatUeFile reported;
    if (!FFiles.FindReported(ATask.CompanyId, ATask.Year, ATask.Month, reported))
        return false;
    // Revert and change tasks may be settled by a file older than the task, since the comparison
    // at the end shows whether it still agrees with the register. For the other events the
    // reported file must be strictly newer than the task.
    if (ATask.Event != TCorrectionEvent::ceReverted && ATask.Event != TCorrectionEvent::ceChangedInClosedPeriod
        && !(reported.CreatedAt > ATask.CreatedAt))
        return false;
    TVatUeFile awaiting;
    if (FindAwaitingFile(ATask.CompanyId, ATask.Year, ATask.Month, awaiting))
        return false;
    // Preparing a request compares the register with what was reported; an empty list of
    // corrections means that nothing is left to file for the month.
    TVatUeService service(FConnection);
    const TVatUeRequest request = service.Prepare(ATask.CompanyId, ATask.Year, ATask.Month);
    return request.HasReported && request.Corrections.empty();
}

// There is no period to unlock, so this step only stops the run when a file is waiting for its
// UPO. Without the file table no such file can be found and the check is skipped.
QString TVatUeCorrectionLedger::Open(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason)
{
    (void)AUser;
    (void)AReason;
    if (HasFileTables())
        EnsureNotAwaiting(ATask.CompanyId, ATask.Year, ATask.Month);
    return Format(QStringLiteral("informacja VAT-UE %s nie wymaga otwarcia okresu"), CorrectionTaskPeriodText(ATask));
}

QString TVatUeCorrectionLedger::Apply(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason)
{
    (void)AReason;
    const QString period = CorrectionTaskPeriodText(ATask);
    if (!HasRegisterTables() || !HasFileTables())
        throw ECorrectionError(
            Format(QStringLiteral("Brak ewidencji VAT albo informacji VAT-UE - korekty VAT-UE za %s nie da się przygotować."), period));
    QStringList parts;
    // A month locked by JPK_VAT is not an error here: the re-import is skipped and the information
    // is made from the register as it stands. Run after the JPK_VAT ledger has reopened the month,
    // this step re-imports the document itself.
    if (FRegister.PeriodLock(ATask.CompanyId, ATask.Year, ATask.Month) != TVatPeriodLock::vplOpen) {
        parts << Format(QStringLiteral("ewidencja VAT %s jest zamknięta (JPK_VAT) - informacja z bieżącej ewidencji"), period);
    } else if (const QString reimported = ReimportDocument(ATask); !reimported.isEmpty()) {
        parts << reimported;
    }
    // Asked again before any file is deleted or generated, because a file may have been sent after
    // Open ran.
    EnsureNotAwaiting(ATask.CompanyId, ATask.Year, ATask.Month);
    try {
        TVatUeService service(FConnection);
        service.CreateSchema();
        const TVatUeRequest request = service.Prepare(ATask.CompanyId, ATask.Year, ATask.Month);
        TVatUeFile reported;
        // Three outcomes follow: reported and in agreement gives a message only; reported with
        // differences, or not yet reported but with items, gives a new file; neither reported nor
        // any items means there is nothing to file.
        if (request.HasReported && request.Corrections.empty()) {
            // Looked up only for the file name in the message; the decision was made from the
            // request.
            FFiles.FindReported(ATask.CompanyId, ATask.Year, ATask.Month, reported);
            parts << Format(QStringLiteral("VAT-UE %s: pozycje zgodne z informacją wykazaną w urzędzie (%s) - korekta nie jest potrzebna"), period,
                            reported.FileName);
        } else if (request.HasReported || !request.Items.empty()) {
            // Unsent files are removed only when a new one takes their place, so the two outcomes
            // that make no file leave them alone.
            QStringList deleted;
            for (const TVatUeFile& f : FFiles.GetFiles(ATask.CompanyId, ATask.Year, ATask.Month))
                if (!f.IsSent() && !f.External) {
                    FFiles.DeleteFile(f.Id);
                    deleted << f.FileName;
                }
            if (!deleted.isEmpty())
                parts << QStringLiteral("usunięto nieaktualne niewysłane pliki: ") + deleted.join(QStringLiteral(", "));
            const TVatUeFile file = service.Generate(request, AUser);
            parts << Format(QStringLiteral("utworzono %s %s (niewysłana) - wyślij ją w oknie VAT-UE"),
                            file.Kind == TVatUeKind::vukCorrection ? QStringLiteral("korektę VAT-UEK") : QStringLiteral("informację VAT-UE"),
                            file.FileName);
        } else {
            parts << Format(QStringLiteral("VAT-UE %s: brak transakcji wewnątrzwspólnotowych - informacji się nie składa"), period);
        }
    } catch (const EVatUeServiceError& e) {
        throw ECorrectionError(Format(QStringLiteral("VAT-UE %s: %s"), period, e.Message()));
    } catch (const EVatUeRepositoryError& e) {
        throw ECorrectionError(Format(QStringLiteral("VAT-UE %s: %s"), period, e.Message()));
    }
    return parts.join(QStringLiteral("; "));
}

// Has no effect beyond its message, matching Open, which unlocked nothing.
QString TVatUeCorrectionLedger::Close(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason)
{
    (void)AUser;
    (void)AReason;
    return Format(QStringLiteral("informacja VAT-UE %s - wysyłka w oknie VAT-UE"), CorrectionTaskPeriodText(ATask));
}

// Follows the same rule as the JPK_VAT factory: null when there is no connection or the provider
// is not supported.
std::shared_ptr<ICorrectionLedger> VatUeLedgerFactory(TDbConnection* AConnection)
{
    if (!AConnection || !TVatRegisterRepository::IsSupportedProvider(AConnection->ProviderName()))
        return nullptr;
    return std::make_shared<TVatUeCorrectionLedger>(AConnection);
}
