// Cash reports: contiguous periods of a desk, numbered per year of their end, whose closing freezes the
// figures and locks the documents of the period.

#include "finance/cash/uCashDeskRepository.h"
#include "finance/cash/uCashStoreInternal.h"

#include "db/uAppDateText.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

namespace {

// 31 December 2099, the last day a report may end on.
const TDateTime kCashLastReportDay = 73050;

// Amounts go through CashMoney and dates through DateOf, so a stored report compares with a
// computed one on whole days and on amounts rounded the same way.
TCashReport ReadCashReport(const TDbRow& R)
{
    TCashReport r;
    r.Id = R.Int("id");
    r.CompanyId = R.Int("id_firma");
    r.DeskId = R.Int("id_kasa");
    r.Number = R.Text("numer");
    r.SequenceNo = R.Int("numer_kolejny");
    r.NumberingKey = R.Int("klucz_numeracji");
    r.DateFrom = DateOf(R.DateTime("data_od"));
    r.DateTo = DateOf(R.DateTime("data_do"));
    r.OpeningBalance = CashMoney(R.Money("stan_poczatkowy"));
    r.Receipts = CashMoney(R.Money("przychody"));
    r.Payments = CashMoney(R.Money("rozchody"));
    r.ClosingBalance = CashMoney(R.Money("stan_koncowy"));
    r.ReceiptCount = R.Int("liczba_kp");
    r.PaymentCount = R.Int("liczba_kw");
    r.State = CashReportStateFromCode(R.Int("stan"));
    r.ClosedBy = R.Text("zamknal");
    r.ClosedAt = R.DateTime("data_zamkniecia");
    r.CreatedBy = R.Text("utworzyl");
    r.CreatedAt = R.DateTime("data_utworzenia");
    r.ModifiedBy = R.Text("zmienil");
    r.ModifiedAt = R.DateTime("data_modyfikacji");
    r.Version = R.Int("wersja");
    return r;
}

// The same wording serves every version conflict in closing and reopening.
QString CashReportConflict(const QString& ANumber)
{
    return Format(QStringLiteral("Raport kasowy %s zmienił inny użytkownik - wczytaj go ponownie."), ANumber);
}

// Binds the four amounts and two counts. NewReport's INSERT and CloseReport's UPDATE both use it,
// so their placeholders must keep these names.
void BindCashReportFigures(TDbQuery& Q, const TCashReport& R)
{
    SetParamCurrency(Q, QStringLiteral("stan_poczatkowy"), R.OpeningBalance);
    SetParamCurrency(Q, QStringLiteral("przychody"), R.Receipts);
    SetParamCurrency(Q, QStringLiteral("rozchody"), R.Payments);
    SetParamCurrency(Q, QStringLiteral("stan_koncowy"), R.ClosingBalance);
    SetParamInt(Q, QStringLiteral("liczba_kp"), R.ReceiptCount);
    SetParamInt(Q, QStringLiteral("liczba_kw"), R.PaymentCount);
}

} // namespace

// ACondition is pasted into the SQL as it stands, so callers pass fixed text with placeholders and
// supply the values through ABind. Each read is limited to the company, and the order by desk and
// start date is what lets callers take the last element as a desk's latest report.
TCashReports TCashDeskRepository::QueryReports(const QString& ACondition, const TBind& ABind)
{
    auto q = NewQuery(QStringLiteral("SELECT * FROM kasa_raport WHERE id_firma = :id_firma AND ") + ACondition
                      + QStringLiteral(" ORDER BY id_kasa, data_od"));
    SetParamInt(*q, QStringLiteral("id_firma"), FCompanyId);
    ABind(*q);
    TCashReports list;
    {
        TDbRow row(*q);
        for (q->Open(); !q->Eof(); q->Next())
            list << ReadCashReport(row);
    }
    // An open report's figures follow its documents: recomputed on every read.
    QHash<int, TCashDesk> desks;
    for (TCashReport& r : list) {
        // A closed report keeps the figures stored at its closing.
        if (r.IsClosed())
            continue;
        // Each desk found is kept for the rest of the call, so a list of one desk's reports looks
        // that desk up once.
        if (!desks.contains(r.DeskId)) {
            TCashDesk d;
            // Without its desk an open report stays in the list with the figures last stored in
            // its row.
            if (!FindDesk(r.DeskId, d))
                continue;
            desks.insert(r.DeskId, d);
        }
        // Only the copy in memory changes. The row gets new figures when CloseReport writes them.
        ComputeReportTotals(r, desks.value(r.DeskId));
    }
    return list;
}

// With a single desk the list runs by start date, oldest first, which LastReport depends on.
TCashReports TCashDeskRepository::GetReports(int ADeskId)
{
    return QueryReports(QStringLiteral("id_kasa = :id_kasa"), [&](TDbQuery& Q) { SetParamInt(Q, QStringLiteral("id_kasa"), ADeskId); });
}

// An id that is unknown or belongs to another company gives false, and AReport is reset so that no
// earlier content survives in it.
bool TCashDeskRepository::FindReport(int AId, TCashReport& AReport)
{
    const TCashReports list = QueryReports(QStringLiteral("id = :id"), [&](TDbQuery& Q) { SetParamInt(Q, QStringLiteral("id"), AId); });
    if (list.isEmpty()) {
        AReport = TCashReport();
        return false;
    }
    AReport = list.first();
    return true;
}

// For callers that cannot go on without the report. The writing methods also use it under the
// desk's lock to read the row afresh.
TCashReport TCashDeskRepository::LoadReport(int AId)
{
    TCashReport r;
    if (!FindReport(AId, r))
        throw ECashDeskError(Format(QStringLiteral("Raport kasowy o identyfikatorze %d nie istnieje w tej firmie."), AId));
    return r;
}

// Latest means the highest start date, not the highest id or number. A desk without reports gives
// false and a blank report.
bool TCashDeskRepository::LastReport(int ADeskId, TCashReport& AReport)
{
    const TCashReports list = GetReports(ADeskId);
    if (list.isEmpty()) {
        AReport = TCashReport();
        return false;
    }
    AReport = list.last();
    return true;
}

// Needs DateFrom and DateTo set, and replaces the balances, sums and counts while leaving the
// number, state and dates alone. The opening balance comes from BalanceBefore, not from the
// previous report's row. With 100.00 before the period, 50.00 received and 30.00 paid, the closing
// balance is 120.00.
void TCashDeskRepository::ComputeReportTotals(TCashReport& AReport, const TCashDesk& ADesk)
{
    AReport.OpeningBalance = BalanceBefore(ADesk.Id, AReport.DateFrom);
    AReport.Receipts = AReport.Payments = Currency();
    AReport.ReceiptCount = AReport.PaymentCount = 0;
    auto q = NewQuery(QStringLiteral("SELECT rodzaj, kwota FROM kasa_dokument WHERE id_kasa = :id_kasa AND data >= :data_od AND data < :data_do"));
    SetParamInt(*q, QStringLiteral("id_kasa"), ADesk.Id);
    SetParamDate(*q, QStringLiteral("data_od"), DateOf(AReport.DateFrom));
    // The upper bound is the day after the last one and is excluded, so a document carrying a time
    // on the last day still counts. A report for 1 to 31 March reads from 1 March up to, but not
    // including, 1 April.
    SetParamDate(*q, QStringLiteral("data_do"), DateOf(AReport.DateTo) + 1);
    TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next()) {
        const int kind = row.Int("rodzaj");
        const Currency amount = CashMoney(row.Money("kwota"));
        // Kind 2 is a payment; every other kind is added to the receipts.
        if (kind == 2) {
            AReport.Payments += amount;
            ++AReport.PaymentCount;
        } else {
            AReport.Receipts += amount;
            ++AReport.ReceiptCount;
        }
    }
    AReport.ClosingBalance = AReport.OpeningBalance + AReport.Receipts - AReport.Payments;
}

// Keeps the periods contiguous: after a report ending on 31 March the next starts on 1 April. The
// first report of a desk starts on the desk's opening date.
TDateTime TCashDeskRepository::NextReportStart(int ADeskId)
{
    TCashReport last;
    if (LastReport(ADeskId, last))
        return DateOf(last.DateTo) + 1;
    return DateOf(LoadDesk(ADeskId).OpeningDate);
}

// Only a suggestion taken from the desk's report period. NewReport accepts another end as long as
// it passes its own checks.
TDateTime TCashDeskRepository::ProposedReportEnd(int ADeskId)
{
    const TCashDesk desk = LoadDesk(ADeskId);
    return CashReportPeriodEnd(desk.ReportPeriod, NextReportStart(ADeskId));
}

// Runs the same check twice: once before the transaction, so that a plain refusal needs no lock,
// and once under the lock, where the result counts. The number is taken only after the second
// check.
TCashReport TCashDeskRepository::NewReport(int ADeskId, TDateTime ADateTo, const QString& AUser)
{
    RequireCashRight(upAdd);
    const TCashDesk desk = LoadDesk(ADeskId);
    const TDateTime end = DateOf(ADateTo);
    TCashReport r;
    // The checks run under the desk's lock, so a report closed, created or deleted by another station
    // meanwhile is seen.
    auto check = [&] {
        TCashReport last;
        // A desk gets no new report while its latest one is open.
        if (LastReport(desk.Id, last) && !last.IsClosed())
            throw ECashDeskError(Format(QStringLiteral("Kasa %s ma otwarty raport %s - zamknij go albo usuń przed utworzeniem następnego."),
                                        desk.DisplayText(), last.Number));
        // The start is worked out here and not taken from the caller, so a new report can neither
        // leave a gap nor overlap the previous one.
        const TDateTime start = NextReportStart(desk.Id);
        // An end equal to the start is accepted and gives a report of one day.
        if (start > end)
            throw ECashDeskError(Format(QStringLiteral("Raport kasowy zaczyna się %s - podaj koniec raportu nie wcześniejszy."), DateToText(start)));
        if (end > kCashLastReportDay)
            throw ECashDeskError(QStringLiteral("Koniec raportu kasowego jest za późny."));
        // Starts from a blank report because the check runs twice and the second run must not
        // build on the first.
        r = TCashReport();
        r.CompanyId = FCompanyId;
        r.DeskId = desk.Id;
        r.DateFrom = start;
        r.DateTo = end;
        r.State = crsOpen;
        ComputeReportTotals(r, desk);
    };
    check();
    // Read once, so the creation and modification times of the new row are equal.
    const TDateTime now = Now();
    BeforeWrite();
    InTransaction([&] {
        // The lock has to come before the check and before TakeNumber, as both depend on what
        // other stations have done with this desk.
        LockDesk(desk.Id);
        check();
        int year = 0, month = 0, day = 0;
        DecodeDate(end, year, month, day);
        // The key follows the year of the end date, with the last two digits left at zero. A
        // report from 15 December 2024 to 14 January 2025 gets 202500 and is numbered within 2025.
        r.NumberingKey = year * 100;
        // DeleteReport hands the number back with the same code 3 and the stored key, so the two
        // calls must stay in step.
        r.SequenceNo = TakeNumber(desk.Id, 3, r.NumberingKey);
        r.Number = RenderCashNumber(desk.ReportPattern, desk.Symbol, end, r.SequenceNo);
        r.Id = DbInsertReturningId(*FConnection, QStringLiteral("kasa_raport"),
                                 DbColumnList(QStringLiteral("id_firma, id_kasa, numer, numer_kolejny, klucz_numeracji, data_od, data_do, "
                                                             "stan_poczatkowy, przychody, rozchody, stan_koncowy, liczba_kp, liczba_kw, stan, "
                                                             "utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja")),
                                 [&](TDbQuery& Q) {
                                     SetParamInt(Q, QStringLiteral("id_firma"), FCompanyId);
                                     SetParamInt(Q, QStringLiteral("id_kasa"), desk.Id);
                                     SetParamTrimmedText(Q, QStringLiteral("numer"), r.Number, 40);
                                     SetParamInt(Q, QStringLiteral("numer_kolejny"), r.SequenceNo);
                                     SetParamInt(Q, QStringLiteral("klucz_numeracji"), r.NumberingKey);
                                     SetParamDate(Q, QStringLiteral("data_od"), r.DateFrom);
                                     SetParamDate(Q, QStringLiteral("data_do"), r.DateTo);
                                     // These figures show the moment of creation. While the report
                                     // is open, reads replace them with recomputed ones.
                                     BindCashReportFigures(Q, r);
                                     SetParamInt(Q, QStringLiteral("stan"), CashReportStateCode(crsOpen));
                                     SetParamTrimmedText(Q, QStringLiteral("utworzyl"), AUser, 100);
                                     SetParamDateTime(Q, QStringLiteral("data_utworzenia"), now);
                                     SetParamTrimmedText(Q, QStringLiteral("zmienil"), AUser, 100);
                                     SetParamDateTime(Q, QStringLiteral("data_modyfikacji"), now);
                                     // Versions start at 1 and rise by one with each closing and
                                     // reopening, which is how those two methods notice a change
                                     // made in between.
                                     SetParamInt(Q, QStringLiteral("wersja"), 1);
                                 });
    });
    // Returns the report as the database now holds it, not the copy built above.
    return LoadReport(r.Id);
}

// Pairs each document of the period with the balance after it, in the order GetDocuments gives.
// Starting from 100.00, a receipt of 50.00 and then a payment of 30.00 give lines with 150.00 and
// 120.00. The stored figures of AReport are not used, only its desk and dates.
TCashReportLines TCashDeskRepository::ReportLines(const TCashReport& AReport)
{
    TCashReportLines lines;
    const TCashDocuments documents = GetDocuments(TCashDocumentFilter::Create(AReport.DeskId, AReport.DateFrom, AReport.DateTo), false);
    Currency running = BalanceBefore(AReport.DeskId, AReport.DateFrom);
    for (const TCashDocument& d : documents) {
        running += d.SignedAmount();
        lines << TCashReportLine{d, running};
    }
    return lines;
}

// Freezes the figures: after the update QueryReports stops recomputing them. The order is first
// check, version, lock, version comparison, second check, update.
void TCashDeskRepository::CloseReport(int AId, const QString& AUser)
{
    RequireCashRight(upEdit);
    TCashReport r = LoadReport(AId);
    const TCashDesk desk = LoadDesk(r.DeskId);
    // Read, checked, recomputed and stored under the desk's lock: no document of the period can change
    // between the figures and the closing.
    auto check = [&] {
        // Refreshes the outer r, so the messages, the bound figures and the id used below come
        // from the latest read.
        r = LoadReport(AId);
        if (r.IsClosed())
            throw ECashDeskError(Format(QStringLiteral("Raport kasowy %s jest już zamknięty."), r.Number));
        // Reports of a desk are closed in date order. The strict comparison of start dates leaves
        // out the report itself and later ones.
        for (const TCashReport& p : GetReports(r.DeskId))
            if (r.DateFrom > p.DateFrom && !p.IsClosed())
                throw ECashDeskError(Format(QStringLiteral("Najpierw zamknij wcześniejszy raport kasowy %s."), p.Number));
        ComputeReportTotals(r, desk);
        // A balance of exactly zero may be closed; only a negative one is refused.
        if (r.ClosingBalance < Currency())
            throw ECashDeskError(Format(QStringLiteral("Stan końcowy raportu %s jest ujemny (%s) - popraw dowody kasowe."), r.Number,
                                        FormatCashAmount(r.ClosingBalance, desk.NormalizedCurrency())));
    };
    check();
    // Must be taken before the transaction, because the check inside reloads r and would replace
    // the version this call started from.
    const int version = r.Version;
    BeforeWrite();
    InTransaction([&] {
        LockDesk(desk.Id);
        // Changed by another station since this call read it (closed, or reopened and closed again).
        if (LoadReport(AId).Version != version)
            throw ECashDeskConflict(CashReportConflict(r.Number));
        // Repeated under the lock so that the figures bound below include documents changed since
        // the first check.
        check();
        const TDateTime now = Now();
        // The row changes only if it is still open and still has the expected version, and the
        // same statement raises the version.
        auto q = NewQuery(QStringLiteral(
            "UPDATE kasa_raport SET stan_poczatkowy = :stan_poczatkowy, przychody = :przychody, rozchody = :rozchody, stan_koncowy = :stan_koncowy, "
            "liczba_kp = :liczba_kp, liczba_kw = :liczba_kw, stan = 2, zamknal = :zamknal, data_zamkniecia = :data_zamkniecia, zmienil = :zmienil, "
            "data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND id_firma = :id_firma AND wersja = :wersja AND stan = 1"));
        BindCashReportFigures(*q, r);
        SetParamTrimmedText(*q, QStringLiteral("zamknal"), AUser, 100);
        SetParamDateTime(*q, QStringLiteral("data_zamkniecia"), now);
        SetParamTrimmedText(*q, QStringLiteral("zmienil"), AUser, 100);
        SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), now);
        SetParamInt(*q, QStringLiteral("id_firma"), FCompanyId);
        // The id and the expected version are passed here, which is why those two parameters are
        // not bound above. The callback reports a conflict to the user.
        DbExecVersionedUpdate(*q, QStringLiteral("kasa_raport"), r.Id, version,
                              [&](const QString&) { throw ECashDeskConflict(CashReportConflict(r.Number)); });
    });
}

// Only the desk's latest report can be reopened, so a closed report never follows one opened this
// way. The stored figures stay in the row, but reads recompute them from the documents as soon as
// the state is open.
void TCashDeskRepository::ReopenReport(int AId, const QString& AUser)
{
    RequireCashReopenRight();
    TCashReport r = LoadReport(AId);
    auto check = [&] {
        r = LoadReport(AId);
        if (!r.IsClosed())
            throw ECashDeskError(Format(QStringLiteral("Raport kasowy %s jest otwarty."), r.Number));
        // Any report with a later start blocks the reopening, whether it is open or closed.
        for (const TCashReport& p : GetReports(r.DeskId))
            if (p.DateFrom > r.DateFrom)
                throw ECashDeskError(
                    Format(QStringLiteral("Ponownie otworzyć można tylko ostatni raport kasowy kasy - najpierw usuń albo otwórz raport %s."), p.Number));
    };
    check();
    const int version = r.Version;
    BeforeWrite();
    InTransaction([&] {
        LockDesk(r.DeskId);
        // Comparing versions catches a report that was reopened and closed again meanwhile: it is
        // closed once more and would pass the check.
        if (LoadReport(AId).Version != version)
            throw ECashDeskConflict(CashReportConflict(r.Number));
        check();
        // The version is not in the condition because it was compared just above under the lock.
        // The state still is, so a report that is already open is not touched.
        auto q = NewQuery(QStringLiteral("UPDATE kasa_raport SET stan = 1, zamknal = NULL, data_zamkniecia = NULL, zmienil = :zmienil, "
                                         "data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND id_firma = :id_firma AND stan = 2"));
        SetParamTrimmedText(*q, QStringLiteral("zmienil"), AUser, 100);
        SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), Now());
        SetParamInt(*q, QStringLiteral("id"), r.Id);
        SetParamInt(*q, QStringLiteral("id_firma"), FCompanyId);
        q->ExecSQL();
        // No row changed means the report is gone or no longer closed, which is treated as a
        // conflict.
        if (q->RowsAffected() == 0)
            throw ECashDeskConflict(CashReportConflict(r.Number));
    });
}

// Removes only an open report that is the desk's latest, so no gap appears and the next report
// starts where the deleted one did. The documents of the period are not deleted.
void TCashDeskRepository::DeleteReport(int AId)
{
    RequireCashReopenRight();
    TCashReport r = LoadReport(AId);
    auto check = [&] {
        r = LoadReport(AId);
        if (r.IsClosed())
            throw ECashDeskError(Format(QStringLiteral("Raport kasowy %s jest zamknięty - najpierw otwórz go ponownie."), r.Number));
        for (const TCashReport& p : GetReports(r.DeskId))
            if (p.DateFrom > r.DateFrom)
                throw ECashDeskError(Format(QStringLiteral("Usunąć można tylko ostatni raport kasowy kasy (później jest raport %s)."), p.Number));
    };
    check();
    BeforeWrite();
    InTransaction([&] {
        LockDesk(r.DeskId);
        // Reads the report again under the lock, so one closed meanwhile, or followed by a newer
        // report, is refused.
        check();
        auto q = NewQuery(QStringLiteral("DELETE FROM kasa_raport WHERE id = :id AND id_firma = :id_firma"));
        SetParamInt(*q, QStringLiteral("id"), r.Id);
        SetParamInt(*q, QStringLiteral("id_firma"), FCompanyId);
        q->ExecSQL();
        // Runs in the same transaction as the deletion, with the key and sequence number just read
        // under the lock.
        ReturnNumber(r.DeskId, 3, r.NumberingKey, r.SequenceNo);
    });
}
