// Payroll lists: read with their totals, numbered, saved under their version, deleted with their items,
// approved and withdrawn with the posting hook and the ledger's closed months.

#include "payroll/storage/uPayrollRepository.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollStoreInternal.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/DateTime.h"
#include "users/uUsers.h"

#include <QSet>

namespace {

// Ends at WHERE, so each reader appends its own condition with the alias l. The totals are
// correlated subqueries on the list's id: for a list without items COUNT gives 0 while the SUMs
// give NULL. suma_zus adds the insured's and the payer's shares of the pension contributions along
// with the others, so it is the whole amount and not the part deducted from the pay.
const char* const PayrollSelect =
    "SELECT l.id, l.id_firma, l.numer, l.rok, l.miesiac, l.data_wyplaty, l.opis, l.stopa_wypadkowa, l.stan, l.uwagi, l.utworzyl, "
    "l.data_utworzenia, l.zmienil, l.data_modyfikacji, l.wersja, "
    "(SELECT COUNT(*) FROM lista_plac_pozycja p WHERE p.id_lista_plac = l.id) AS liczba_pozycji, "
    "(SELECT SUM(p.brutto) FROM lista_plac_pozycja p WHERE p.id_lista_plac = l.id) AS suma_brutto, "
    "(SELECT SUM(p.do_wyplaty) FROM lista_plac_pozycja p WHERE p.id_lista_plac = l.id) AS suma_do_wyplaty, "
    "(SELECT SUM(p.podatek) FROM lista_plac_pozycja p WHERE p.id_lista_plac = l.id) AS suma_podatek, "
    "(SELECT SUM(p.emerytalna_ubezpieczony + p.emerytalna_platnik + p.rentowa_ubezpieczony + p.rentowa_platnik + p.chorobowa + "
    "p.wypadkowa + p.fp + p.fgsp + p.fep + p.zdrowotna) FROM lista_plac_pozycja p WHERE p.id_lista_plac = l.id) AS suma_zus "
    "FROM lista_plac l WHERE ";

// A list's own columns, for the write and the read (stan is read only: a write sets it itself).
const TDbColumnMap<TPayroll> PayrollMap = TDbColumnMap<TPayroll>()
                                              .Text("numer", &TPayroll::Number)
                                              .Int("rok", &TPayroll::Year)
                                              .Int("miesiac", &TPayroll::Month)
                                              .Day("data_wyplaty", &TPayroll::PaymentDate)
                                              .Text("opis", &TPayroll::Description)
                                              .Money("stopa_wypadkowa", &TPayroll::AccidentRate)
                                              .Coded("stan", &TPayroll::Status, PayrollStatusToDb, PayrollStatusFromDb)
                                              .Text("uwagi", &TPayroll::Notes);

// Runs any query built on PayrollSelect. The row reader r is made before Open and follows the
// cursor, so one reader serves the whole loop. The totals are set apart from PayrollMap because
// they are computed by subqueries; in the map they would also be bound as columns on a save.
TPayrolls ReadPayrolls(TDbQuery& AQuery)
{
    TPayrolls list;
    TDbRow r(AQuery);
    for (AQuery.Open(); !AQuery.Eof(); AQuery.Next()) {
        TPayroll p;
        PayrollRowCompanyRecord(r, PayrollMap, p);
        p.ItemCount = r.Int("liczba_pozycji");
        // Rounded once, after the database has added up the items, not item by item.
        p.Gross = RoundMoney(r.Money("suma_brutto"));
        p.Net = RoundMoney(r.Money("suma_do_wyplaty"));
        p.Tax = RoundMoney(r.Money("suma_podatek"));
        p.ZusTotal = RoundMoney(r.Money("suma_zus"));
        list << p;
    }
    return list;
}

} // namespace

// Adding to the payroll and editing it are one right here: either will do.
void RequirePayrollWrite(bool ANew)
{
    // ANew only picks which missing right the message names; the rights checked are the same two
    // in both cases.
    RequireSessionRight<EPayrollError>(PayrollsFunction, TUserPermissions{upAdd, upEdit}, NoPermissionMessage(ANew ? upAdd : upEdit));
}

namespace {

// Shared by the save and the delete, so both refuse an approved list in the same words.
QString ApprovedMessage(const QString& ANumber)
{
    return QStringLiteral("Lista płac %1 jest zatwierdzona - najpierw cofnij zatwierdzenie.").arg(ANumber);
}

// The stored list; EPayrollError when it is gone.
TPayroll StoredPayrollOf(TPayrollRepository& ARepo, qint32 AId)
{
    TPayroll p;
    // A miss leaves p blank, so without the throw the callers would go on with an empty list in
    // their hands.
    if (!ARepo.FindPayroll(AId, p))
        throw EPayrollError(QStringLiteral("Nie znaleziono listy płac."));
    return p;
}

} // namespace

// Newest list first, by year, month, payment date and id; NewPayroll depends on this order when it
// takes the first one. The dates are applied in memory after the query, and a date of 0 leaves its
// side open: from 10 March with to 0 keeps everything paid on 10 March or later.
TPayrolls TPayrollRepository::GetPayrolls(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    auto q = NewQuery(QString::fromLatin1(PayrollSelect) +
                      QStringLiteral("l.id_firma = :id_firma ORDER BY l.rok DESC, l.miesiac DESC, l.data_wyplaty DESC, l.id DESC"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    TPayrolls lists = ReadPayrolls(*q);
    const TDateTime from = DateOf(ADateFrom), to = DateOf(ADateTo);
    // Both bounds are inclusive and compared as whole days, so a time of day in ADateTo does not
    // matter. A list whose payment date is 0 drops out as soon as a from date is given.
    lists.removeIf([&](const TPayroll& P) {
        return (from != 0 && DateOf(P.PaymentDate) < from) || (to != 0 && DateOf(P.PaymentDate) > to);
    });
    return lists;
}

// APayroll is overwritten in either case: on a miss it becomes a blank list, so a caller cannot
// count on its earlier contents.
bool TPayrollRepository::FindPayroll(qint32 AId, TPayroll& APayroll)
{
    auto q = NewQuery(QString::fromLatin1(PayrollSelect) + QStringLiteral("l.id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    const TPayrolls found = ReadPayrolls(*q);
    APayroll = found.isEmpty() ? TPayroll() : found.first();
    return !found.isEmpty();
}

// The number is a proposal, not a reservation. Another station may be given the same one, which is
// why SavePayroll checks it again before it inserts.
QString TPayrollRepository::NextPayrollNumber(qint32 ACompanyId, int AYear)
{
    return NextDocumentNumber("lista_plac", QStringLiteral("LP/"), ACompanyId, AYear);
}

// Prepares a list without storing it. The leading :: calls the free function of the same name;
// without it the call would find this method again.
TPayroll TPayrollRepository::NewPayroll(qint32 ACompanyId, int AYear, int AMonth)
{
    TPayroll p = ::NewPayroll(ACompanyId, AYear, AMonth);
    p.Number = NextPayrollNumber(ACompanyId, AYear);
    p.PaymentDate = FPersons->GetPayerSettings(ACompanyId).PayDateFor(AYear, AMonth);
    // With both dates 0 the company's lists come unfiltered and newest first, so the accident rate
    // carries over from the latest one: with lists for March and May of a year, May's rate is
    // taken. The company's first list starts with a rate of zero.
    const TPayrolls lists = GetPayrolls(ACompanyId, 0, 0);
    p.AccidentRate = lists.isEmpty() ? Currency() : lists.first().AccidentRate;
    return p;
}

// DISTINCT because a person may have more than one item on a list, while a recalculation needs him
// once. The order of the persons is not defined.
QList<qint32> TPayrollRepository::PayrollPersons(qint32 APayrollId)
{
    QList<qint32> persons;
    auto q = NewQuery(QStringLiteral("SELECT DISTINCT id_umowa_wykonawca FROM lista_plac_pozycja WHERE id_lista_plac = :id"));
    SetParamInt(*q, QStringLiteral("id"), APayrollId);
    for (q->Open(); !q->Eof(); q->Next())
        persons << q->Fields(0).AsInteger();
    return persons;
}

// Checks run from the cheapest to the one under the lock: right, validation, stored state, number,
// then the write. All of it works on the copy p, so a refused save leaves the caller's record as
// he typed it. After the write APayroll is read back with its new version: a list saved at version
// 4 returns at 5, and a second window still holding 4 is refused.
void TPayrollRepository::SavePayroll(TPayroll& APayroll, const QString& AUser)
{
    RequirePayrollWrite(APayroll.Id == 0);
    TPayroll p = APayroll;
    p.Number = p.Number.trimmed();
    p.Description = p.Description.trimmed();
    p.Notes = p.Notes.trimmed();
    // Cut to the day so that the comparison with the stored date below is day against day and a
    // mere time does not start a recalculation.
    p.PaymentDate = DateOf(p.PaymentDate);
    const TPayrollValidationResult valid = ValidatePayroll(p);
    if (!valid.Valid)
        throw EPayrollError(valid.Message);
    TPayroll stored;
    if (p.Id != 0) {
        if (!FindPayroll(p.Id, stored))
            throw EPayrollError(QStringLiteral("Nie znaleziono listy płac - mogła zostać usunięta."));
        // Tested before the version on purpose of the message: approving raises the version too,
        // so in the other order an approved list would be reported as merely changed by someone.
        if (stored.Status == TPayrollStatus::prsApproved)
            throw EPayrollError(ApprovedMessage(stored.Number));
        if (stored.Version != p.Version)
            throw EPayrollConflictError(QStringLiteral("Listę płac %1 zmienił w międzyczasie inny użytkownik (%2) - zamknij okno i otwórz ją ponownie.")
                                            .arg(stored.Number, stored.ModifiedBy));
        // The update does not write id_firma, so the number has to be checked in the company the
        // list is stored under, whatever the caller's record says.
        p.CompanyId = stored.CompanyId;
    }
    const QString numberTaken = QStringLiteral("Lista płac o numerze %1 już jest - zmień numer.");
    // An early answer before a transaction is opened. The same check inside the transaction is the
    // one that decides.
    if (DocumentNumberTaken("lista_plac", p.CompanyId, p.Number, p.Id))
        throw EPayrollError(numberTaken.arg(p.Number));
    // Only these four fields start a recalculation of the items. A new number, description or note
    // leaves persons empty, and so does a new list, which has no items yet.
    const bool recalculate = p.Id != 0 && (stored.Year != p.Year || stored.Month != p.Month ||
                                           DateOf(stored.PaymentDate) != p.PaymentDate || stored.AccidentRate != p.AccidentRate);
    const QList<qint32> persons = recalculate ? PayrollPersons(p.Id) : QList<qint32>();
    // Time and user are fixed once, before the write, so they do not depend on how long the
    // transaction waits.
    const TDateTime at = Now();
    const QString user = AUser.trimmed();
    // One binder for the UPDATE and the INSERT, although neither has all the names: the UPDATE has
    // no :utworzyl, the INSERT no :id or :wersja. It captures p by reference, so it binds the
    // values p holds when the statement is run.
    const auto bind = [&](TDbQuery& Q) {
        PayrollBindCompanyRecord(PayrollMap, p)(Q);
        // The rate at the column's scale; the list itself keeps what was typed until it is read back.
        SetParamCurrency(Q, QStringLiteral("stopa_wypadkowa"), RoundMoney(p.AccidentRate));
        PayrollBindNewRowAudit(Q, user, at);
        SetParamInt(Q, QStringLiteral("id"), p.Id);
        SetParamInt(Q, QStringLiteral("wersja"), p.Version);
    };
    // The change and the recalculation it causes belong to one transaction, so the items are not
    // left behind the list's new month or rate.
    InWriteTransaction([&] {
        ChangeAndRecalculate(persons, [&] {
            // Again under the write lock: another station may have stored a list of this number since (most
            // often a new list of the same month numbered at the same time).
            if (DocumentNumberTaken("lista_plac", p.CompanyId, p.Number, p.Id))
                throw EPayrollError(p.Id == 0 ? QStringLiteral("Lista płac o numerze %1 już istnieje - zapisz ją ponownie.").arg(p.Number)
                                              : numberTaken.arg(p.Number));
            if (p.Id != 0) {
                // The WHERE clause repeats the earlier checks at the moment of writing: the
                // version must be the one the user opened, and stan must still be 1, the state a
                // new list is inserted with. The version is raised by the statement itself, not
                // taken from p.
                auto q = NewQuery(QStringLiteral("UPDATE lista_plac SET numer = :numer, rok = :rok, miesiac = :miesiac, data_wyplaty = :data_wyplaty, "
                                                 "opis = :opis, stopa_wypadkowa = :stopa_wypadkowa, uwagi = :uwagi, zmienil = :zmienil, "
                                                 "data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND wersja = :wersja AND stan = 1"));
                bind(*q);
                q->ExecSQL();
                // No row matched, so since the first read the list was changed, approved or
                // deleted elsewhere. The row is not read again, hence no user name in this
                // message.
                if (q->RowsAffected() == 0)
                    throw EPayrollConflictError(
                        QStringLiteral("Listę płac %1 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz ją ponownie.").arg(p.Number));
            } else {
                // stan 1 and wersja 0 are written as literals, so a new list starts in that state
                // whatever status or version the caller's record carries. The new id goes into p
                // for the read that follows the transaction.
                p.Id = DbInsertReturningId(*FConnection, QStringLiteral("lista_plac"),
                                           {QStringLiteral("id_firma"), QStringLiteral("numer"), QStringLiteral("rok"), QStringLiteral("miesiac"),
                                            QStringLiteral("data_wyplaty"), QStringLiteral("opis"), QStringLiteral("stopa_wypadkowa"),
                                            QStringLiteral("stan"), QStringLiteral("uwagi"), QStringLiteral("utworzyl"),
                                            QStringLiteral("data_utworzenia"), QStringLiteral("zmienil"), QStringLiteral("data_modyfikacji"),
                                            QStringLiteral("wersja")},
                                           {QStringLiteral(":id_firma"), QStringLiteral(":numer"), QStringLiteral(":rok"), QStringLiteral(":miesiac"),
                                            QStringLiteral(":data_wyplaty"), QStringLiteral(":opis"), QStringLiteral(":stopa_wypadkowa"),
                                            QStringLiteral("1"), QStringLiteral(":uwagi"), QStringLiteral(":utworzyl"),
                                            QStringLiteral(":data_utworzenia"), QStringLiteral(":zmienil"), QStringLiteral(":data_modyfikacji"),
                                            QStringLiteral("0")},
                                           bind);
            }
        }, 0, TGuardedWrites::ListsAndItems);
    });
    // Gives the caller what the database now holds: the raised version he needs for his next save,
    // the rounded rate and the recalculated totals.
    if (!FindPayroll(p.Id, APayroll))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanej listy płac."));
}

// An approved list is refused; one already gone is not an error. The persons are collected before
// the deletion, because the items that name them go with the list, and their remaining items are
// then recalculated.
void TPayrollRepository::DeletePayroll(qint32 AId)
{
    RequireSessionRight<EPayrollError>(PayrollsFunction, upDelete);
    // Read first and again under the write lock: another station may approve the list meanwhile.
    const auto stored = [&]() -> std::optional<QList<qint32>> {
        TPayroll p;
        // An empty optional means there is no list to delete. That differs from an empty list of
        // persons, which stands for a stored list without items.
        if (!FindPayroll(AId, p))
            return std::nullopt;
        if (p.Status == TPayrollStatus::prsApproved)
            throw EPayrollError(ApprovedMessage(p.Number));
        return PayrollPersons(AId);
    };
    // The order of the statements matters: components and deductions are found through the item
    // rows, so they must go before the items, and the items before the list itself.
    DeleteStoredAndRecalculate(
        AId, stored,
        {"DELETE FROM lista_plac_skladnik WHERE id_lista_plac_pozycja IN (SELECT id FROM lista_plac_pozycja WHERE id_lista_plac = :id)",
         "DELETE FROM lista_plac_potracenie WHERE id_lista_plac_pozycja IN (SELECT id FROM lista_plac_pozycja WHERE id_lista_plac = :id)",
         "DELETE FROM lista_plac_pozycja WHERE id_lista_plac = :id", "DELETE FROM lista_plac WHERE id = :id"},
        TGuardedWrites::ListsAndItems);
}

// Moves the list only if it is still in AFrom and returns the number of rows changed, so 0 means
// it was not found in that state. Rights, the transaction and the posting hook are the callers'
// part. Raising the version makes a save from a window opened before the change fail its version
// check.
int TPayrollRepository::SetPayrollStatus(qint32 AId, TPayrollStatus AFrom, TPayrollStatus ATo, const QString& AUser)
{
    auto q = NewQuery(QStringLiteral("UPDATE lista_plac SET stan = :nowy, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
                                     "wersja = wersja + 1 WHERE id = :id AND stan = :stary"));
    SetParamInt(*q, QStringLiteral("nowy"), PayrollStatusToDb(ATo));
    SetParamInt(*q, QStringLiteral("stary"), PayrollStatusToDb(AFrom));
    SetParamText(*q, QStringLiteral("zmienil"), AUser.trimmed());
    SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), Now());
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->ExecSQL();
    return q->RowsAffected();
}

// Inside one transaction the list is read again, its items are recalculated, the status is set,
// the hook is told, and then the persons' other drafts are brought up to date. The order carries
// the meaning: the hook must see final amounts, and the other drafts must be calculated with this
// list already approved.
void TPayrollRepository::ApprovePayroll(qint32 AId, const QString& AUser)
{
    RequirePayrollWrite(false);
    TPayroll p = StoredPayrollOf(*this, AId);
    // A list approved before the call is left alone without a word. One approved between this read
    // and the one under the lock raises an error instead.
    if (p.Status == TPayrollStatus::prsApproved)
        return;
    const QString already = QStringLiteral("Lista płac %1 jest już zatwierdzona.");
    InWriteTransaction([&] {
        // Read again under the write lock: another station that approved the list meanwhile has posted it.
        p = StoredPayrollOf(*this, AId);
        if (p.Status == TPayrollStatus::prsApproved)
            throw EPayrollError(already.arg(p.Number));
        if (p.ItemCount == 0)
            throw EPayrollError(QStringLiteral("Lista płac %1 nie ma pozycji - dodaj pracowników.").arg(p.Number));
        // Read once and used twice: for the last recalculation of this list and for the drafts
        // that follow the approval.
        const QList<qint32> persons = PayrollPersons(AId);
        // Taken before this approval changes anything, because KeepApprovedAfterApproval at the
        // end needs the mark from before it.
        const QString markBefore = ReadApprovedMark();
        // The list's own items are recalculated a last time while it is still a draft; after the approval
        // the persons' other drafts follow it.
        ChangeAndRecalculate(persons, [] {}, 0, TGuardedWrites::ListsAndItems);
        if (SetPayrollStatus(AId, TPayrollStatus::prsDraft, TPayrollStatus::prsApproved, AUser) == 0)
            throw EPayrollError(already.arg(p.Number));
        // The hook is optional. The list is read afresh for it, since p still holds the totals and
        // the status from before the recalculation and the approval.
        if (FPosting) {
            TPayroll approved;
            FindPayroll(AId, approved);
            FPosting->PayrollApproved(approved, GetItems(AId));
        }
        // Approving takes either the add or the edit right, so a user with only the first may get
        // here. The edit right is granted for the writes that follow, for as long as this object
        // lives.
        const TCausedWriteScope caused(GrantedRights(PayrollsFunction, {upEdit}));
        // A person whose only drafts were on this list has none left to recalculate.
        auto q = NewQuery(QStringLiteral("SELECT DISTINCT p.id_umowa_wykonawca FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac "
                                         "WHERE l.stan = :stan AND p.id_umowa_wykonawca IN "
                                         "(SELECT id_umowa_wykonawca FROM lista_plac_pozycja WHERE id_lista_plac = :id)"));
        // The list just approved no longer counts as a draft here, as its status changed above.
        // With persons 7 and 9 on it and only 9 on another draft, withDrafts holds 9 and person 7
        // is skipped.
        SetParamInt(*q, QStringLiteral("stan"), PayrollStatusToDb(TPayrollStatus::prsDraft));
        SetParamInt(*q, QStringLiteral("id"), AId);
        QSet<qint32> withDrafts;
        for (q->Open(); !q->Eof(); q->Next())
            withDrafts.insert(q->Fields(0).AsInteger());
        for (const qint32 person : persons)
            if (withDrafts.contains(person))
                RecalculateItems(person, 0);
        KeepApprovedAfterApproval(markBefore, AId);
    });
}

// Returns an approved list to draft unless the ledger lock forbids it. A list that is already a
// draft is left as it is, both before and under the write lock, so the hook is not told twice.
void TPayrollRepository::UnapprovePayroll(qint32 AId, const QString& AUser)
{
    RequirePayrollWrite(false);
    TPayroll p = StoredPayrollOf(*this, AId);
    if (p.Status == TPayrollStatus::prsDraft)
        return;
    InWriteTransaction([&] {
        // Withdrawn on another station meanwhile: the posting hook was told there.
        if (!FindPayroll(AId, p) || p.Status == TPayrollStatus::prsDraft)
            return;
        // Asked of the list as just read under the lock and before the status changes, so a
        // refusal leaves the list approved and its posting untouched.
        const TLedgerMonthLock lock = PayrollLedgerLock(p, TPayrollLedgerAction::plaUnapprove);
        if (lock.IsLocked())
            throw EPayrollError(lock.UnapproveMessage(QStringLiteral("listy płac ") + p.Number));
        SetPayrollStatus(AId, TPayrollStatus::prsApproved, TPayrollStatus::prsDraft, AUser);
        // p was read before the status change, so the hook receives the list as it stood while
        // approved.
        if (FPosting)
            FPosting->PayrollUnapproved(p);
    });
}
