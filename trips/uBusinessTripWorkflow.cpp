/*
 * Moves a trip from order through settled and approved to paid, and back one step at a time. Each
 * public method loads the trip, checks rights, state and, where payroll is concerned, its locks,
 * and then writes in a transaction. State changes go through ChangeState, which finds the row by
 * the state and version that were read, so a trip changed in between raises a conflict. Approve,
 * Unapprove and SetPayout also recalculate the payroll months they affect, in the same transaction
 * as the trip.
 */
#include "trips/uBusinessTripRepository.h"

#include "trips/uBusinessTripValidation.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

namespace {

constexpr int PayoutDocumentMaxLength = 60;

// Takes the text of a check as it comes: empty means no objection, anything else becomes the
// exception.
void RaiseIfLocked(const QString& AMessage)
{
    if (!AMessage.isEmpty())
        throw EBusinessTripError(AMessage);
}

// In lower case, because the caption is placed in the middle of a sentence.
QString StateText(TTripState AState)
{
    return TripStateCaption(AState).toLower();
}

} // namespace

// The company is known once the trip has been read, so access is checked after Get and before the
// trip is handed out. The permission for the action itself is left to the caller.
TBusinessTrip TBusinessTripRepository::LoadChecked(qint32 ATripId, const TUser& AUser)
{
    EnsureSchema();
    TBusinessTrip trip = Get(ATripId);
    RequireCompanyAccess(AUser, trip.CompanyId);
    return trip;
}

// ATrip must be the trip as it was read, since its state and version are what the row is expected
// to hold. ABind has to set a parameter for every name in AColumns; the four common columns are
// bound here.
void TBusinessTripRepository::ChangeState(const TBusinessTrip& ATrip, TTripState AState, const QStringList& AColumns, const TBindProc& ABind,
                                          const QString& AAuthor)
{
    const QStringList columns =
        QStringList{QStringLiteral("stan"), QStringLiteral("zmienil"), QStringLiteral("data_modyfikacji"), QStringLiteral("wersja")} + AColumns;
    // The new state is bound as :stan and the old one as :stan_odczytany. If two stations read
    // version 7, the first writes 8; the second still looks for 7, changes no row and gets the
    // conflict below.
    const qint64 changed = UpdateRow(QStringLiteral("podroz_sluzbowa"), columns,
                                     QStringLiteral("id = :id AND stan = :stan_odczytany AND wersja = :wersja_odczytana"), [&](TDbQuery& q) {
                                         SetParamInt(q, QStringLiteral("stan"), TripStateToDb(AState));
                                         SetParamText(q, QStringLiteral("zmienil"), AAuthor);
                                         SetParamDateTime(q, QStringLiteral("data_modyfikacji"), CurrentTime());
                                         SetParamInt(q, QStringLiteral("wersja"), ATrip.Version + 1);
                                         SetParamInt(q, QStringLiteral("id"), ATrip.Id);
                                         SetParamInt(q, QStringLiteral("stan_odczytany"), TripStateToDb(ATrip.State));
                                         SetParamInt(q, QStringLiteral("wersja_odczytana"), ATrip.Version);
                                         // Settle passes no binder when it changes nothing but the
                                         // state.
                                         if (ABind)
                                             ABind(q);
                                     });
    if (changed == 0)
        throw EBusinessTripConflictError(
            Format(QString::fromUtf8("Delegację %s zmienił w międzyczasie inny użytkownik - wczytaj ją ponownie."), ATrip.NumberText()));
}

// Checks neither rights nor the current state; MarkPaid does both before calling it. The time of
// day is cut off the payment date.
void TBusinessTripRepository::ChangeToPaid(const TBusinessTrip& ATrip, TDateTime ADate, const QString& ADocument, qint32 ADocumentId,
                                           const QString& AAuthor)
{
    ChangeState(ATrip, tsPaid, {QStringLiteral("data_wyplaty"), QStringLiteral("dokument_wyplaty"), QStringLiteral("id_dokument_wyplaty")},
                [&](TDbQuery& q) {
                    SetParamDateTime(q, QStringLiteral("data_wyplaty"), DateOf(ADate));
                    SetParamText(q, QStringLiteral("dokument_wyplaty"), ADocument);
                    SetParamInt(q, QStringLiteral("id_dokument_wyplaty"), ADocumentId);
                },
                AAuthor);
}

// The reverse of ChangeToPaid: the same three columns are cleared and the state goes back to
// approved. The document id becomes 0, while the date and the text become null.
void TBusinessTripRepository::ChangeToUnpaid(const TBusinessTrip& ATrip, const QString& AAuthor)
{
    ChangeState(ATrip, tsApproved, {QStringLiteral("data_wyplaty"), QStringLiteral("dokument_wyplaty"), QStringLiteral("id_dokument_wyplaty")},
                [](TDbQuery& q) {
                    SetParamNull(q, QStringLiteral("data_wyplaty"), TFieldType::DateTime);
                    SetParamNull(q, QStringLiteral("dokument_wyplaty"), TFieldType::WideString);
                    SetParamInt(q, QStringLiteral("id_dokument_wyplaty"), 0);
                },
                AAuthor);
}

// The method is a parameter, so SetPayout can ask about one that is not stored yet. An employee
// paid by transfer still uses the payroll when there is an excess over the limits.
bool TBusinessTripRepository::UsesPayrollWith(const TBusinessTrip& ATrip, TTripPayoutMethod AMethod)
{
    return ATrip.PersonKind == tpkEmployee && (AMethod == tpmPayroll || ATrip.Totals.ExcessPln > Currency());
}

// AYear and AMonth are overwritten whatever they held. The current month is taken when it has no
// lock text.
void TBusinessTripRepository::DefaultPayrollPeriod(const TBusinessTrip& ATrip, int& AYear, int& AMonth)
{
    int day = 0;
    DecodeDate(DateOf(CurrentTime()), AYear, AMonth, day);
    if (TripPayrollLockText(ATrip.CompanyId, ATrip.Id, ATrip.PersonId, AYear, AMonth).isEmpty())
        return;
    // The month after, unchecked: the user sees its own refusal if that one is closed too.
    if (++AMonth > 12) {
        // December gives 13 here, so 12/2025 becomes 1/2026.
        AMonth = 1;
        ++AYear;
    }
}

// Works in two transactions. The first stores the day, the rates and the new totals; the second
// moves the state to settled, and is reached when no rate is missing.
void TBusinessTripRepository::Settle(qint32 ATripId, TDateTime ASettlementDate, const TUser& AUser)
{
    const TBusinessTrip trip = LoadForChange(ATripId, AUser);
    if (ASettlementDate <= 0)
        throw EBusinessTripError(QString::fromUtf8("Podaj dzień rozliczenia."));
    const TDateTime day = DateOf(ASettlementDate);
    // Whole days are compared, so settling on the day of departure is allowed whatever the hour.
    if (day < DateOf(trip.DepartureAt))
        throw EBusinessTripError(QString::fromUtf8("Dzień rozliczenia nie może być wcześniejszy niż wyjazd."));
    QStringList messages;
    // Planned before the transaction opens and applied inside it. The messages gathered here are
    // added to the error text if a rate is missing.
    const TRatePlan plan = PlanRates(trip, day, messages);
    TTripSettlement settlement;
    const QString author = AuthorName(AUser);
    if (FBeforeWriteTransaction)
        FBeforeWriteTransaction();
    // Kept even when rates are missing: the user sees the day and the totals found so far. The day is
    // written under the state and version read, so a trip another station reopened, settled or approved
    // meanwhile is refused, not settled over; the version moves on for the same reason.
    InTransaction([&] {
        // ChangeState goes first, so a conflict stops the work before rates or totals are touched.
        // Recalculate comes after ApplyRates because the totals depend on the rates.
        ChangeState(trip, trip.State, {QStringLiteral("data_rozliczenia")},
                    [&](TDbQuery& q) { SetParamDateTime(q, QStringLiteral("data_rozliczenia"), day); }, author);
        ApplyRates(trip.Id, plan);
        settlement = Recalculate(trip.Id);
    });
    // Thrown after the first transaction has ended, so the stored day and rates stay and the trip
    // keeps its state.
    if (!settlement.Totals.Complete) {
        QString text = QString::fromUtf8("Nie można rozliczyć delegacji - brak kursu waluty: ") + settlement.MissingRates.join(QStringLiteral(", "));
        if (!messages.isEmpty())
            text += QStringLiteral(". ") + messages.join(QStringLiteral(" "));
        throw EBusinessTripError(text + QString::fromUtf8(" Wpisz kurs ręcznie w zakładce „Rozliczenie”."));
    }
    // A trip settled before has its new day and totals by now, and its state need not change.
    if (trip.State == tsSettled)
        return;
    // From the version the day was written under: a change of another station since is a conflict.
    TBusinessTrip written = trip;
    // The first write raised the version in the row, while trip still holds the old one. Read as
    // 7, the row now has 8; without this step the second write would conflict with the first.
    ++written.Version;
    InTransaction([&] { ChangeState(written, tsSettled, {}, {}, author); });
}

void TBusinessTripRepository::Reopen(qint32 ATripId, const TUser& AUser)
{
    const TBusinessTrip trip = LoadForChange(ATripId, AUser);
    if (trip.State != tsSettled)
        throw EBusinessTripError(Format(QString::fromUtf8("Delegacja %s nie jest rozliczona."), trip.NumberText()));
    // Just the settlement day is cleared; this method leaves rates and totals alone.
    InTransaction([&] {
        ChangeState(trip, tsOrder, {QStringLiteral("data_rozliczenia")},
                    [](TDbQuery& q) { SetParamNull(q, QStringLiteral("data_rozliczenia"), TFieldType::DateTime); }, AuthorName(AUser));
    });
}

void TBusinessTripRepository::Approve(qint32 ATripId, const TUser& AUser)
{
    const TBusinessTrip trip = LoadChecked(ATripId, AUser);
    RequirePermission(TripApprovalFunction, upEdit, QString::fromUtf8("zatwierdzenie delegacji"));
    if (trip.State != tsSettled)
        throw EBusinessTripError(Format(QString::fromUtf8("Zatwierdzić można tylko rozliczoną delegację (%s jest %s)."), trip.NumberText(),
                                        StateText(trip.State)));
    // Calculated again, so approval rests on current figures and not on the stored totals. The
    // copy below carries them to the payroll question, because a new excess may bring the payroll
    // in.
    const TTripSettlement settlement = Calculate(trip);
    if (!settlement.Totals.Complete)
        throw EBusinessTripError(QString::fromUtf8("Nie można zatwierdzić delegacji - brak kursu waluty: ")
                                 + settlement.MissingRates.join(QStringLiteral(", ")) + QStringLiteral("."));
    TBusinessTrip fresh = trip;
    fresh.Totals = settlement.Totals;
    int year = trip.PayrollYear, month = trip.PayrollMonth;
    const bool usesPayroll = UsesPayrollWith(fresh, trip.PayoutMethod);
    if (usesPayroll) {
        // A month already chosen must be open, or the approval is refused. With 0 in either part a
        // default is picked. When the payroll is not used, the values read are written back
        // unchanged.
        if (year != 0 && month != 0)
            RaiseIfLocked(TripPayrollLockText(trip.CompanyId, trip.Id, trip.PersonId, year, month));
        else
            DefaultPayrollPeriod(trip, year, month);
    }
    const QString author = AuthorName(AUser);
    const TDateTime stamp = CurrentTime();
    InTransaction([&] {
        UpdateTotals(trip.Id, settlement.Totals, trip.HasStages());
        ChangeState(trip, tsApproved,
                    {QStringLiteral("data_zatwierdzenia"), QStringLiteral("zatwierdzil"), QStringLiteral("wyplata_rok"), QStringLiteral("wyplata_miesiac")},
                    [&](TDbQuery& q) {
                        SetParamDateTime(q, QStringLiteral("data_zatwierdzenia"), stamp);
                        SetParamText(q, QStringLiteral("zatwierdzil"), author);
                        SetParamInt(q, QStringLiteral("wyplata_rok"), year);
                        SetParamInt(q, QStringLiteral("wyplata_miesiac"), month);
                    },
                    author);
        // Runs last, when the totals, the approved state and the payroll month are already
        // written.
        if (trip.PersonKind == tpkEmployee && usesPayroll)
            RecalcTripPayroll(trip.CompanyId, trip.PersonId, year, month);
    });
}

void TBusinessTripRepository::Unapprove(qint32 ATripId, const TUser& AUser)
{
    const TBusinessTrip trip = LoadChecked(ATripId, AUser);
    RequirePermission(TripApprovalFunction, upEdit, QString::fromUtf8("cofnięcie zatwierdzenia delegacji"));
    if (trip.State != tsApproved)
        throw EBusinessTripError(
            Format(QString::fromUtf8("Delegacja %s nie jest zatwierdzona (stan: %s)."), trip.NumberText(), StateText(trip.State)));
    const bool usesPayroll = trip.UsesPayroll();
    // Taking the trip out of the payroll changes that payroll, so a lock refuses it. The zeros say
    // that no new month is being chosen.
    if (usesPayroll)
        RaiseIfLocked(TripPayrollLockText(trip.CompanyId, trip.Id, trip.PersonId, 0, 0));
    InTransaction([&] {
        // The payroll year and month stay in the row, so a later Approve finds them and checks
        // that month instead of picking a default.
        ChangeState(trip, tsSettled, {QStringLiteral("data_zatwierdzenia"), QStringLiteral("zatwierdzil")},
                    [](TDbQuery& q) {
                        SetParamNull(q, QStringLiteral("data_zatwierdzenia"), TFieldType::DateTime);
                        SetParamNull(q, QStringLiteral("zatwierdzil"), TFieldType::WideString);
                    },
                    AuthorName(AUser));
        if (usesPayroll)
            RecalcTripPayroll(trip.CompanyId, trip.PersonId, trip.PayrollYear, trip.PayrollMonth);
    });
}

void TBusinessTripRepository::SetPayout(qint32 ATripId, TTripPayoutMethod AMethod, qint32 AYear, qint32 AMonth, const TUser& AUser)
{
    const TBusinessTrip trip = LoadChecked(ATripId, AUser);
    if (trip.State == tsPaid)
        throw EBusinessTripError(Format(QString::fromUtf8("Delegacja %s jest wypłacona - cofnij wypłatę."), trip.NumberText()));
    // After approval the payout belongs to the approver; until then the right to edit trips is
    // enough.
    RequirePermission(trip.State == tsApproved ? TripApprovalFunction : TripFunction, upEdit, QString::fromUtf8("sposób wypłaty delegacji"));
    // Today stands in for the payment day, since nothing is paid yet and the check would refuse an
    // empty date.
    RaiseIfLocked(ValidateTripPayout(trip, AMethod, AYear, AMonth, DateOf(CurrentTime())));
    const bool usedBefore = trip.UsesPayroll();
    const bool usesNow = UsesPayrollWith(trip, AMethod);
    // Asked also when the trip leaves the payroll, because the month it leaves changes too. The
    // new period is then passed as 0.
    if (usesNow || usedBefore)
        RaiseIfLocked(TripPayrollLockText(trip.CompanyId, trip.Id, trip.PersonId, usesNow ? AYear : 0, usesNow ? AMonth : 0));
    int year = 0, month = 0;
    // A period is kept if it is valid and the method or the person can use it. Otherwise zeros are
    // stored, which clears an earlier choice.
    if ((AMethod == tpmPayroll || trip.PersonKind == tpkEmployee) && AYear >= 2000 && AYear <= 2099 && AMonth >= 1 && AMonth <= 12) {
        year = AYear;
        month = AMonth;
    }
    InTransaction([&] {
        UpdateRow(QStringLiteral("podroz_sluzbowa"),
                  {QStringLiteral("sposob_wyplaty"), QStringLiteral("wyplata_rok"), QStringLiteral("wyplata_miesiac"), QStringLiteral("zmienil")},
                  QStringLiteral("id = :id"), [&](TDbQuery& q) {
                      SetParamInt(q, QStringLiteral("sposob_wyplaty"), TripPayoutMethodToDb(AMethod));
                      SetParamInt(q, QStringLiteral("wyplata_rok"), year);
                      SetParamInt(q, QStringLiteral("wyplata_miesiac"), month);
                      SetParamText(q, QStringLiteral("zmienil"), AuthorName(AUser));
                      SetParamInt(q, QStringLiteral("id"), trip.Id);
                  });
        // Before approval the payroll is left alone; Approve recalculates it later.
        if (trip.State != tsApproved)
            return;
        // Moving an approved trip from March to April recalculates March and then April. If the
        // month stays the same, the second call is skipped, so the work is done once. A trip that
        // leaves the payroll recalculates the old month alone.
        if (usedBefore)
            RecalcTripPayroll(trip.CompanyId, trip.PersonId, trip.PayrollYear, trip.PayrollMonth);
        if (usesNow && (year != trip.PayrollYear || month != trip.PayrollMonth || !usedBefore))
            RecalcTripPayroll(trip.CompanyId, trip.PersonId, year, month);
    });
}

void TBusinessTripRepository::MarkPaid(qint32 ATripId, TDateTime ADate, const QString& ADocument, qint32 ADocumentId, const TUser& AUser)
{
    const TBusinessTrip trip = LoadChecked(ATripId, AUser);
    RequirePermission(TripApprovalFunction, upEdit, QString::fromUtf8("wypłata delegacji"));
    if (trip.State != tsApproved)
        throw EBusinessTripError(Format(QString::fromUtf8("Wypłacić można tylko zatwierdzoną delegację (%s jest %s)."), trip.NumberText(),
                                        StateText(trip.State)));
    QString message = ValidateTripPayout(trip, trip.PayoutMethod, trip.PayrollYear, trip.PayrollMonth, ADate);
    // For the payroll method ValidateTripPayout returns before its date test, so the day is
    // checked here.
    if (message.isEmpty() && ADate <= 0)
        message = QString::fromUtf8("Podaj dzień wypłaty.");
    RaiseIfLocked(message);
    const QString document = ADocument.trimmed();
    if (document.size() > PayoutDocumentMaxLength)
        throw EBusinessTripError(Format(QString::fromUtf8("Dokument wypłaty - najwyżej %d znaków."), PayoutDocumentMaxLength));
    // With the hook set and an amount due through the payroll, approving the payroll marks the
    // trip as paid, so marking by hand is refused. Without the hook, or with nothing due that way,
    // the work goes on.
    if (TripPayrollPaymentsHook && TTripPayrollAmounts::RefundOf(trip.PersonKind, trip.PayoutMethod, trip.Totals.BalancePln) > Currency())
        throw EBusinessTripError(
            Format(QString::fromUtf8("Delegacja %s jest wypłacana na liście płac za %s - stan „wypłacona” ustawi zatwierdzenie listy płac."),
                   trip.NumberText(), trip.PayrollPeriodText()));
    if (FBeforeWriteTransaction)
        FBeforeWriteTransaction();
    InTransaction([&] { ChangeToPaid(trip, ADate, document, ADocumentId, AuthorName(AUser)); });
}

void TBusinessTripRepository::UnmarkPaid(qint32 ATripId, const TUser& AUser)
{
    const TBusinessTrip trip = LoadChecked(ATripId, AUser);
    RequirePermission(TripApprovalFunction, upEdit, QString::fromUtf8("cofnięcie wypłaty delegacji"));
    if (trip.State != tsPaid)
        throw EBusinessTripError(Format(QString::fromUtf8("Delegacja %s nie jest wypłacona."), trip.NumberText()));
    // The lock matters when the payroll was the payout method; a payment by another method is
    // undone without asking.
    if (trip.PayoutMethod == tpmPayroll)
        RaiseIfLocked(TripPayrollLockText(trip.CompanyId, trip.Id, trip.PersonId, 0, 0));
    InTransaction([&] { ChangeToUnpaid(trip, AuthorName(AUser)); });
}
