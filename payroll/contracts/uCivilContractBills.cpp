// Bills: their calculation against the person's year, drafts stored with the recalculation of the person's
// later drafts, approval and its withdrawal, and the warnings shown with a bill.

#include "payroll/contracts/uCivilContractRepository.h"

#include "payroll/contracts/uCivilContractStoreInternal.h"
#include "payroll/contracts/uPayrollRecordColumns.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

#include <limits>

namespace {

// A bill not yet stored comes after every stored bill of its day.
qint32 CcbOrderKey(const TContractBill& ABill)
{
    // An unsaved bill has Id 0, which would sort first; the largest qint32 puts it last instead.
    return ABill.Id == 0 ? std::numeric_limits<qint32>::max() : ABill.Id;
}

// Orders bills by payment day, ignoring the time, and within a day by key. Bills of 10 March with
// ids 4 and 7 and a new one run 4, 7, new. CalculateWith uses this order to decide whose amounts
// are already used up in the year.
bool CcbComesBefore(const TContractBill& A, const TContractBill& B)
{
    const TDateTime a = DateOf(A.PaymentDate), b = DateOf(B.PaymentDate);
    return a != b ? a < b : CcbOrderKey(A) < CcbOrderKey(B);
}

// Gives 202503 for any day of March 2025. The numbers grow with time, so months of different years
// can be compared directly, and 0 lies below them all.
int CcbYearMonth(TDateTime ADay)
{
    return YearOfDay(ADay) * 100 + MonthOfDay(ADay);
}

// Filled during static initialisation from a map defined in another source file. This works in any
// initialisation order because the map is a local static built on its first call.
const QStringList CcbCalculationColumns = CcBillCalculationMap().Names();

// Binds through the same map that supplies CcbCalculationColumns, so the column list and the
// parameters cannot drift apart.
void SetBillCalculationParams(TDbQuery& Q, const TContractBill& B)
{
    CcBillCalculationMap().Bind(Q, B);
}

// What an approved bill shows and a recalculation must not change.
bool CcbSameOutcome(const TContractBill& A, const TContractBill& B)
{
    // Only totals are compared. A change in the deductions shows up through Net, which
    // CalculateWith reduces by them, while a base that moves without changing contributions, tax
    // or net does not count as a difference.
    return A.ZusTotal() == B.ZusTotal() && A.Tax == B.Tax && A.Net == B.Net;
}

QString CcbApprovedChangedMessage(const QString& ANumber)
{
    return Format(QStringLiteral("Rachunek zmienia składki albo potrącenia zatwierdzonego rachunku %s z tego samego "
                                 "miesiąca (przychód osoby w miesiącu) - najpierw cofnij zatwierdzenie rachunku %s."),
                  ANumber, ANumber);
}

void CcbRequireBillRight()
{
    CcRequireAnyRight({{CivilContractsFunction, {upEdit}}});
}

} // namespace

// Takes the day from the store's own clock, the one that also stamps the audit fields, so a clock
// that has been set governs both.
TDateTime TCivilContractRepository::Today() const
{
    return DateOf(FClock());
}

// Calculates against the person's stored bills of the payment year. The person comes from the
// contract, not from the bill, so a new bill needs only its contract, date and amounts. Nothing is
// written to the database.
void TCivilContractRepository::Calculate(TContractBill& ABill)
{
    TCivilContract contract;
    if (!FindContract(ABill.ContractId, contract))
        throw ECivilContractError(QStringLiteral("Nie znaleziono umowy rachunku."));
    CalculateWith(ABill, PersonYearBills(contract.PersonId, YearOfDay(ABill.PaymentDate)));
}

// Works out one bill against the list it is given, which may hold bills changed in memory and not
// yet stored. SaveBill and ChangedApprovedBill depend on that to try out a change before it is
// written. Only ABill is modified.
void TCivilContractRepository::CalculateWith(TContractBill& ABill, const TContractBills& AOthers)
{
    if (!FRates)
        throw ECivilContractError(QStringLiteral("Brak stawek składek i podatku (moduł Wskaźniki) - nie można wyliczyć rachunku."));
    TCivilContract contract;
    if (!FindContract(ABill.ContractId, contract))
        throw ECivilContractError(QStringLiteral("Nie znaleziono umowy rachunku."));
    TContractPerson person;
    if (!FindPerson(contract.PersonId, person))
        throw ECivilContractError(QStringLiteral("Nie znaleziono wykonawcy umowy."));
    // The statement and the rates are those in force on the payment date, not on the issue date or
    // in the period worked.
    const TPersonStatement statement = StatementOn(person.Id, ABill.PaymentDate);
    const TContractRates rates = FRates->RatesOn(ABill.PaymentDate);

    TContractCalcContext context;
    // The month's revenue covers every bill of the month, earlier or later, while the sums marked
    // Before take only earlier ones. For bills of 1000 on 5 March, 2000 on 10 March and 500 on 20
    // March, the middle one gets a MonthGross of 3500 but only the first bill's pension base.
    context.MonthGross = ABill.Gross;
    const int year = YearOfDay(ABill.PaymentDate);
    const int month = MonthOfDay(ABill.PaymentDate);
    for (const TContractBill& other : AOthers) {
        // The list may contain this bill's stored row; skipping it by id keeps its gross from
        // being counted twice.
        if (other.Id == ABill.Id || YearOfDay(other.PaymentDate) != year)
            continue;
        const bool sameMonth = MonthOfDay(other.PaymentDate) == month;
        if (sameMonth)
            context.MonthGross += other.Gross;
        // Since these sums flow from earlier bills to later ones, a change to one bill can alter
        // all that follow it in the year. That is why the saves recalculate drafts from its month
        // onwards.
        if (CcbComesBefore(other, ABill)) {
            context.YearPensionBaseBefore += other.PensionBase;
            context.YearCopyrightCostsBefore += other.CopyrightCosts;
            context.YearExemptBefore += other.ExemptRevenue;
            if (sameMonth)
                context.MonthPit2Before += other.Pit2Reduction;
        }
    }
    ABill.ContractNumber = contract.Number;
    ABill.ContractKind = contract.Kind;
    ABill.PersonId = contract.PersonId;
    ABill.PersonName = person.LastFirstName();
    // Has to run before the calculation, because it adds to the context that the calculation
    // reads.
    if (FOtherIncome)
        FOtherIncome->AddTo(ABill, context);
    CalculateContractBill(ABill, contract, person, statement, context, rates);
    // Deductions are allocated from what is left after contributions and tax, so they come last. A
    // net of 1500 with deductions of 300 leaves Net at 1200 and DeductionTotal at 300; with
    // nothing to pay, no allocation is made.
    if (FBillDeductions && ABill.Net > Currency()) {
        ABill.Deductions = FBillDeductions->Allocate(ABill, contract, AOthers);
        ABill.DeductionTotal = TBillDeductionArrayHelper::Total(ABill.Deductions);
        ABill.Net -= ABill.DeductionTotal;
    }
}

// Looks through the company's numbers of all years and passes the prefix R/ and a suffix such as
// /2025 to the shared numbering. The number is not reserved, so SaveBill checks again that it is
// free.
QString TCivilContractRepository::NextBillNumber(qint32 ACompanyId, qint32 AYear)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT numer FROM umowa_rachunek WHERE id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    return CcNextRunningNumber(q, QStringLiteral("R/"), u'/' + QString::number(AYear));
}

// Replaces the bill's whole set of lines, and an empty list just clears them. It needs the
// caller's transaction, or a failure between the delete and the inserts would leave the bill
// without its lines.
void TCivilContractRepository::SaveBillDeductions(qint32 ABillId, const TBillDeductions& ADeductions)
{
    TDbQuery del(*FConnection, QStringLiteral("DELETE FROM umowa_rachunek_potracenie WHERE id_umowa_rachunek = :id"));
    SetParamInt(del, QStringLiteral("id"), ABillId);
    del.ExecSQL();
    if (ADeductions.isEmpty())
        return;
    TDbQuery ins(*FConnection, QStringLiteral("INSERT INTO umowa_rachunek_potracenie (id_umowa_rachunek, id_potracenie, rodzaj, kwota, "
                                              "opis) VALUES (:id_umowa_rachunek, :id_potracenie, :rodzaj, :kwota, :opis)"));
    for (const TBillDeduction& d : ADeductions) {
        SetParamInt(ins, QStringLiteral("id_umowa_rachunek"), ABillId);
        SetParamInt(ins, QStringLiteral("id_potracenie"), d.TitleId);
        SetParamInt(ins, QStringLiteral("rodzaj"), d.KindCode);
        SetParamCurrency(ins, QStringLiteral("kwota"), d.Amount);
        SetParamText(ins, QStringLiteral("opis"), d.Description.left(300));
        ins.ExecSQL();
    }
}

// Writes results only. The inputs, the version and the audit fields stay as they are, so a
// recalculation caused by another bill does not produce a version conflict for someone who has
// this one open.
void TCivilContractRepository::StoreBillCalculation(const TContractBill& ABill)
{
    TDbQuery q(*FConnection, PayrollUpdateSql(QStringLiteral("umowa_rachunek"), CcbCalculationColumns, QStringLiteral("id = :id AND stan = 1")));
    SetBillCalculationParams(q, ABill);
    SetParamInt(q, QStringLiteral("id"), ABill.Id);
    q.ExecSQL();
    // No affected row means the status condition did not match; the deduction lines must then stay
    // as they are too, to agree with the stored amounts.
    if (q.RowsAffected() > 0)
        SaveBillDeductions(ABill.Id, ABill.Deductions);
}

// Recalculates and stores the person's drafts from AMonth to the end of the year; AExceptId 0
// leaves none out. Skipped bills, approved or earlier, still feed the sums of the others. The walk
// depends on PersonYearBills returning the bills in payment order. Callers here run it inside
// their transaction.
void TCivilContractRepository::RecalculateDraftBills(qint32 APersonId, qint32 AYear, qint32 AMonth, qint32 AExceptId)
{
    TContractBills bills = PersonYearBills(APersonId, AYear);
    for (TContractBill& bill : bills) {
        if (bill.Status == cbsApproved || (AExceptId != 0 && bill.Id == AExceptId) || MonthOfDay(bill.PaymentDate) < AMonth)
            continue;
        // Fed back into the list, so that every later bill sees this one as recalculated.
        TContractBill calculated = bill;
        // Calculated in a copy because bill is itself an element of the list being read.
        CalculateWith(calculated, bills);
        bill = calculated;
        StoreBillCalculation(bill);
    }
}

// Returns the index of the first approved bill whose outcome would now differ, or -1. A zero in
// either month argument lifts that limit: 202503 and 0 check March 2025 alone, 0 and 202503 check
// March and everything after it. It writes nothing.
int TCivilContractRepository::ChangedApprovedBill(const TContractBills& ABills, int AYearMonth, int AFromYearMonth)
{
    for (int i = 0; i < ABills.size(); ++i) {
        const TContractBill& bill = ABills[i];
        const int yearMonth = CcbYearMonth(bill.PaymentDate);
        if (bill.Status != cbsApproved || (AYearMonth != 0 && yearMonth != AYearMonth) || yearMonth < AFromYearMonth)
            continue;
        TContractBill again = bill;
        CalculateWith(again, ABills);
        if (!CcbSameOutcome(again, bill))
            return i;
    }
    return -1;
}

// Checks the month that a bill is leaving, either by deletion, with AMoved null, or by a new
// payment date. The year is rebuilt in memory as it will look afterwards, so the refusal comes
// before any write.
void TCivilContractRepository::RequireApprovedBillsKept(qint32 APersonId, const TContractBill& AStored, const TContractBill* AMoved)
{
    TContractBills year = PersonYearBills(APersonId, YearOfDay(AStored.PaymentDate));
    const int at = TContractBillArrayHelper::IndexOf(year, AStored.Id);
    if (at >= 0) {
        // A bill moved within the year stays in the list, since it still counts there: moved from
        // May to March, it comes before May's approved bills. One moved to another year drops out.
        if (AMoved && YearOfDay(AMoved->PaymentDate) == YearOfDay(AStored.PaymentDate))
            year[at] = *AMoved;
        else
            year.removeAt(at);
    }
    const int changed = ChangedApprovedBill(year, CcbYearMonth(AStored.PaymentDate), 0);
    if (changed >= 0)
        throw ECivilContractError(CcbApprovedChangedMessage(year[changed].Number));
}

// Normalises and validates a copy, then checks, writes and recalculates in one transaction. ABill
// is assigned only at the end, from the stored row, so a refused save leaves the caller's bill as
// it was entered.
void TCivilContractRepository::SaveBill(TContractBill& ABill, const QString& AUser)
{
    CcbRequireBillRight();
    TContractBill copy = ABill;
    copy.Number = copy.Number.trimmed();
    copy.Notes = copy.Notes.trimmed();
    copy.IssueDate = DateOf(copy.IssueDate);
    copy.PaymentDate = DateOf(copy.PaymentDate);
    copy.PeriodFrom = DateOf(copy.PeriodFrom);
    copy.PeriodTo = DateOf(copy.PeriodTo);
    // Rounded before validation, so that the amount checked is the amount stored.
    copy.Gross = RoundMoney(copy.Gross);
    TCivilContract contract;
    if (!FindContract(copy.ContractId, contract))
        throw ECivilContractError(QStringLiteral("Nie znaleziono umowy rachunku - zapisz najpierw umowę."));
    // The contract decides the company and the person, whatever the bill passed in says.
    copy.CompanyId = contract.CompanyId;
    copy.PersonId = contract.PersonId;
    const TContractValidationResult check = ValidateContractBill(copy, contract);
    if (!check.Valid)
        throw ECivilContractError(check.Message);
    CompanyById(copy.CompanyId);
    if (FBeforeBillTransaction)
        FBeforeBillTransaction();

    // The stored version and the approved bills of the month are read under the write lock, so a bill
    // approved on another workstation meanwhile is checked, not passed over.
    RunInTransaction(*FConnection, [&] {
        TContractBill stored;
        // Remembered now because the insert gives copy.Id a value, and the steps after the write
        // still need to know whether the bill is new.
        const bool existed = copy.Id != 0;
        if (existed) {
            if (!FindBill(copy.Id, stored))
                throw ECivilContractError(QStringLiteral("Nie znaleziono rachunku - mógł zostać usunięty."));
            if (stored.Status == cbsApproved)
                throw ECivilContractError(Format(QStringLiteral("Rachunek %s jest zatwierdzony - najpierw cofnij zatwierdzenie."), stored.Number));
            if (stored.Version != copy.Version)
                throw ECivilContractConflictError(
                    Format(QStringLiteral("Rachunek %s zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz go ponownie."),
                           stored.Number, stored.ModifiedBy));
        }
        // The bill's own id is left out, so saving it again under the same number passes. For a
        // new bill the id is 0 and every stored bill of the company is compared.
        TDbQuery same(*FConnection, QStringLiteral("SELECT COUNT(*) FROM umowa_rachunek WHERE id_firma = :id_firma AND numer = :numer "
                                                   "AND id <> :id"));
        SetParamInt(same, QStringLiteral("id_firma"), copy.CompanyId);
        SetParamText(same, QStringLiteral("numer"), copy.Number);
        SetParamInt(same, QStringLiteral("id"), copy.Id);
        same.Open();
        if (same.Fields(0).AsInteger() > 0)
            throw ECivilContractError(Format(QStringLiteral("Rachunek o numerze %s już jest - zmień numer."), copy.Number));

        // Must come before the list below is built: the approved bills are tested against this
        // bill's new results, not its old ones.
        Calculate(copy);
        TContractBills year = PersonYearBills(copy.PersonId, YearOfDay(copy.PaymentDate));
        // A bill moved here from another year is not found in this year's list and is appended
        // like a new one.
        const int at = copy.Id != 0 ? TContractBillArrayHelper::IndexOf(year, copy.Id) : -1;
        if (at >= 0)
            year[at] = copy;
        else
            year.append(copy);
        const int changed = ChangedApprovedBill(year, CcbYearMonth(copy.PaymentDate), 0);
        if (changed >= 0)
            throw ECivilContractError(CcbApprovedChangedMessage(year[changed].Number));
        // A bill moved to another month leaves its old month: the approved bills there lose its revenue.
        if (existed && CcbYearMonth(stored.PaymentDate) != CcbYearMonth(copy.PaymentDate))
            RequireApprovedBillsKept(copy.PersonId, stored, &copy);

        // Asked for before anything is written, while the returned procedure runs after the
        // recalculation, so it can hold on to the state before the change. Keep this order.
        const TContractBillsChangingProc changing = FBillsChanging ? FBillsChanging(copy.PersonId) : TContractBillsChangingProc();
        // The earlier of the two dates, because a move affects both: from 20 May to 3 April it
        // gives 3 April.
        const TDateTime firstDay = existed && stored.PaymentDate < copy.PaymentDate ? stored.PaymentDate : copy.PaymentDate;
        const TDbAudit audit{AUser.trimmed(), FClock()};
        const QStringList inputs = CcBillInputMap().Names();
        // Shared by the update and the insert. The notes are bound separately because the input
        // map does not include them.
        const auto bindInputs = [&](TDbQuery& q) {
            CcBillInputMap().Bind(q, copy);
            SetParamText(q, QStringLiteral("uwagi"), copy.Notes);
        };
        if (existed) {
            // Writes the inputs only; the calculated columns follow from RecalculateDraftBills
            // below, which includes this bill.
            TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("umowa_rachunek"),
                                                          inputs + QStringList{QStringLiteral("uwagi"), QStringLiteral("zmienil"),
                                                                               QStringLiteral("data_modyfikacji")},
                                                          QStringLiteral("stan = 1")));
            bindInputs(q);
            BindDbAudit(q, audit);
            DbExecVersionedUpdate(q, QStringLiteral("umowa_rachunek"), copy.Id, copy.Version, [&](const QString&) {
                throw ECivilContractConflictError(
                    Format(QStringLiteral("Rachunek %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz go ponownie."), copy.Number));
            });
        } else {
            const QStringList columns = QStringList{QStringLiteral("id_firma"), QStringLiteral("id_umowa"), QStringLiteral("id_umowa_wykonawca")}
                                        + inputs + CcbCalculationColumns
                                        + QStringList{QStringLiteral("stan"), QStringLiteral("uwagi"), QStringLiteral("utworzyl"),
                                                      QStringLiteral("data_utworzenia"), QStringLiteral("zmienil"),
                                                      QStringLiteral("data_modyfikacji"), QStringLiteral("wersja")};
            // A new bill starts as a draft at version 0, whatever status the caller's object
            // carries. Its deduction lines are not written here but by the recalculation, which
            // needs the row and its id.
            copy.Id = DbInsertReturningId(*FConnection, QStringLiteral("umowa_rachunek"), columns, [&](TDbQuery& q) {
                SetParamInt(q, QStringLiteral("id_firma"), copy.CompanyId);
                SetParamInt(q, QStringLiteral("id_umowa"), copy.ContractId);
                SetParamInt(q, QStringLiteral("id_umowa_wykonawca"), copy.PersonId);
                bindInputs(q);
                SetBillCalculationParams(q, copy);
                SetParamInt(q, QStringLiteral("stan"), ContractBillStatusToDb(cbsDraft));
                BindDbAudit(q, audit, true);
                SetParamInt(q, QStringLiteral("wersja"), 0);
            });
        }
        RecalculateDraftBills(copy.PersonId, YearOfDay(copy.PaymentDate), MonthOfDay(copy.PaymentDate), 0);
        // The old month needs its own pass. For a bill moved from March to June, the pass above
        // starts in June and would leave the drafts of March to May with sums that still include
        // it.
        if (existed)
            RecalculateDraftBills(copy.PersonId, YearOfDay(stored.PaymentDate), MonthOfDay(stored.PaymentDate), 0);
        if (changing)
            changing(firstDay);
    });
    if (!FindBill(copy.Id, ABill))
        throw ECivilContractError(QStringLiteral("Nie odczytano zapisanego rachunku."));
}

// Deleting a bill that no longer exists is not an error, whereas an approved one is refused. The
// later drafts are recalculated after the row is gone, so their sums no longer contain it.
void TCivilContractRepository::DeleteBill(qint32 AId)
{
    CcbRequireBillRight();
    TContractBill bill;
    if (!FindBill(AId, bill))
        return;
    CompanyById(bill.CompanyId);
    if (bill.Status == cbsApproved)
        throw ECivilContractError(Format(QStringLiteral("Rachunek %s jest zatwierdzony - najpierw cofnij zatwierdzenie."), bill.Number));
    const TContractBillsChangingProc changing = FBillsChanging ? FBillsChanging(bill.PersonId) : TContractBillsChangingProc();
    RunInTransaction(*FConnection, [&] {
        // Read under the write lock: an approved bill of the month must keep its contributions without this one.
        RequireApprovedBillsKept(bill.PersonId, bill, nullptr);
        TDbQuery lines(*FConnection, QStringLiteral("DELETE FROM umowa_rachunek_potracenie WHERE id_umowa_rachunek = :id"));
        SetParamInt(lines, QStringLiteral("id"), AId);
        lines.ExecSQL();
        TDbQuery del(*FConnection, QStringLiteral("DELETE FROM umowa_rachunek WHERE id = :id"));
        SetParamInt(del, QStringLiteral("id"), AId);
        del.ExecSQL();
        RecalculateDraftBills(bill.PersonId, YearOfDay(bill.PaymentDate), MonthOfDay(bill.PaymentDate), 0);
        if (changing)
            changing(bill.PaymentDate);
    });
}

// Recalculates drafts over several years, from AFromDate or, when that is 0, from the first bill.
// With ACheckApproved, a changed approved bill throws, which undoes the drafts of all the years
// since they share one transaction.
void TCivilContractRepository::RecalculateBills(qint32 APersonId, TDateTime AFromDate, bool ACheckApproved)
{
    // Part of the payroll's write, under its authority: the payroll grants the caused write these rights
    // (TCausedWriteScope) once it has checked its own.
    CcRequireAnyRight({{PayrollsFunction, {upEdit}}, {EmploymentContractsFunction, {upEdit}}, {CivilContractsFunction, {upEdit}}});
    TDbQuery q(*FConnection, QStringLiteral("SELECT MIN(data_wyplaty), MAX(data_wyplaty) FROM umowa_rachunek WHERE id_umowa_wykonawca = :id"));
    SetParamInt(q, QStringLiteral("id"), APersonId);
    q.Open();
    if (q.Fields(0).IsNull())
        return;
    const int fromYear = AFromDate != 0 ? YearOfDay(AFromDate) : 0;
    // With bills from 2023 to 2025 and a start of 15 March 2024, the loop runs from March 2024 and
    // then from January 2025. A start after the last bill's year gives no pass at all.
    const int firstYear = std::max(YearOfDay(q.Fields(0).AsDateTime()), fromYear);
    const int lastYear = YearOfDay(q.Fields(1).AsDateTime());
    q.Close();
    RunInTransaction(*FConnection, [&] {
        for (int year = firstYear; year <= lastYear; ++year) {
            const int month = year == fromYear ? MonthOfDay(AFromDate) : 1;
            RecalculateDraftBills(APersonId, year, month, 0);
            if (!ACheckApproved)
                continue;
            // Read again after the drafts are stored, so the approved bills are tested against the
            // new draft results.
            const TContractBills bills = PersonYearBills(APersonId, year);
            const int changed = ChangedApprovedBill(bills, 0, year * 100 + month);
            if (changed >= 0)
                throw ECivilContractError(Format(QStringLiteral("Zmiana zmienia wyliczenie zatwierdzonego rachunku %s (składki, zaliczka albo "
                                                                "potrącenia egzekucyjne) - najpierw cofnij zatwierdzenie rachunku %s."),
                                                 bills[changed].Number, bills[changed].Number));
        }
    });
}

// Changes the status and posts the bill in one transaction, so a failed posting also takes back
// the approval. An already approved bill is left alone and not posted twice.
void TCivilContractRepository::ApproveBill(qint32 AId, const QString& AUser)
{
    CcbRequireBillRight();
    TContractBill bill = BillOfStatusChange(AId);
    if (bill.Status == cbsApproved)
        return;
    TCivilContract contract;
    FindContract(bill.ContractId, contract);
    TContractPerson person;
    FindPerson(bill.PersonId, person);
    RunInTransaction(*FConnection, [&] {
        WriteBillStatus(AId, cbsApproved, AUser);
        bill.Status = cbsApproved;
        if (FPosting)
            FPosting->BillApproved(bill, contract, person);
    });
}

void TCivilContractRepository::UnapproveBill(qint32 AId, const QString& AUser)
{
    CcbRequireBillRight();
    const TContractBill bill = BillOfStatusChange(AId);
    if (bill.Status == cbsDraft)
        return;
    // Asked before anything is written: a locked ledger month refuses the withdrawal with its own
    // message.
    const TLedgerMonthLock lock = BillLedgerLock(bill, cbaUnapprove);
    if (lock.IsLocked())
        throw ECivilContractError(lock.UnapproveMessage(QStringLiteral("rachunku ") + bill.Number));
    RunInTransaction(*FConnection, [&] {
        WriteBillStatus(AId, cbsDraft, AUser);
        if (FPosting)
            FPosting->BillUnapproved(bill);
    });
}

TContractBill TCivilContractRepository::BillOfStatusChange(qint32 AId)
{
    TContractBill bill;
    if (!FindBill(AId, bill))
        throw ECivilContractError(QStringLiteral("Nie znaleziono rachunku."));
    CompanyById(bill.CompanyId);
    return bill;
}

void TCivilContractRepository::WriteBillStatus(qint32 AId, TContractBillStatus AStatus, const QString& AUser)
{
    // Only from the other state: approving or withdrawing twice changes nothing.
    TDbQuery q(*FConnection, QStringLiteral("UPDATE umowa_rachunek SET stan = :stan, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
                                            "wersja = wersja + 1 WHERE id = :id AND stan = :stan_przed"));
    // The version is raised along with the status, so an edit window opened before the change gets
    // a conflict when it saves.
    SetParamInt(q, QStringLiteral("stan"), ContractBillStatusToDb(AStatus));
    SetParamInt(q, QStringLiteral("stan_przed"), ContractBillStatusToDb(AStatus == cbsApproved ? cbsDraft : cbsApproved));
    BindDbAudit(q, TDbAudit{AUser.trimmed(), FClock()});
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// Gives an empty list when the rates source or the contract is missing. A failure to find the
// rates becomes a warning itself, so showing a bill does not fail on it.
QStringList TCivilContractRepository::BillWarnings(const TContractBill& ABill)
{
    TCivilContract contract;
    if (!FRates || !FindContract(ABill.ContractId, contract))
        return {};
    try {
        return ContractBillWarnings(ABill, contract, FRates->RatesOn(ABill.PaymentDate));
    } catch (const ECivilContractError& e) {
        return {e.Message()};
    }
}
