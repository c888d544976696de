// Employees put on a draft list, one employee's item edited or removed, and a whole list recalculated:
// each a guarded change of the persons it touches.

#include "payroll/storage/uPayrollRepository.h"

#include "db/uDbParams.h"
#include "db/uAppDateText.h"
#include "db/uSessionUser.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollStoreInternal.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

namespace {

// A contract may stand on a list once. The callers ask this of items read inside the write
// transaction, so an item added meanwhile by someone else is seen.
bool HasContract(const TPayrollItems& AItems, qint32 AContractId)
{
    return std::any_of(AItems.begin(), AItems.end(), [&](const TPayrollItem& X) { return X.ContractId == AContractId; });
}

QString OnListMessage(const QString& AContract, const QString& APayroll)
{
    return QStringLiteral("Umowa %1 jest już na liście płac %2.").arg(AContract, APayroll);
}

} // namespace

// A list that is returned exists and is not approved; otherwise this throws, with AMissing as the
// text for an absent list.
TPayroll TPayrollRepository::DraftPayroll(qint32 APayrollId, const QString& AMissing)
{
    TPayroll p;
    if (!FindPayroll(APayrollId, p))
        throw EPayrollError(AMissing);
    if (p.Status == TPayrollStatus::prsApproved)
        throw EPayrollError(QStringLiteral("Lista płac %1 jest zatwierdzona - najpierw cofnij zatwierdzenie.").arg(p.Number));
    return p;
}

// The list is checked twice. The first check refuses a hopeless request before a write transaction
// is opened; the second, under the transaction, catches a list approved or deleted in between.
// ABody gets the second reading.
void TPayrollRepository::InDraftPayrollWrite(qint32 APayrollId, const QString& AMissing, const std::function<void(const TPayroll&)>& ABody)
{
    DraftPayroll(APayrollId, AMissing);
    InWriteTransaction([&] { ABody(DraftPayroll(APayrollId, AMissing)); });
}

void TPayrollRepository::InWriteTransaction(const std::function<void()>& ABody)
{
    // The optional hook runs before InTransaction is called, so an exception from it leaves ABody
    // unrun.
    if (FBeforeWriteTransaction)
        FBeforeWriteTransaction();
    // The list's writes checked their right first; what they read to add, calculate and post the items
    // belongs to the contracts as well.
    const TCausedWriteScope reads(PayrollCalculationReads());
    InTransaction(ABody);
}

void TPayrollRepository::RecalculatePayroll(qint32 APayrollId)
{
    RequirePayrollWrite(false);
    TPayroll p;
    if (!FindPayroll(APayrollId, p))
        throw EPayrollError(QStringLiteral("Nie znaleziono listy płac."));
    if (p.Status == TPayrollStatus::prsApproved)
        throw EPayrollError(QStringLiteral("Lista płac %1 jest zatwierdzona - przeliczenie po cofnięciu zatwierdzenia.").arg(p.Number));
    // The change handed over is empty: nothing is edited, and the list's persons go through the
    // same recalculation that follows an edit.
    ChangeAndRecalculate(PayrollPersons(APayrollId), [] {}, 0, TGuardedWrites::ListsAndItems);
}

// Returns the number of items added, 0 when there was nothing to add. The candidates are collected
// first and written in one change, so a failure leaves no count behind.
int TPayrollRepository::AddEmployees(qint32 APayrollId, const QString&)
{
    RequirePayrollWrite(true);
    const QString missing = QStringLiteral("Nie znaleziono listy płac - zapisz najpierw listę.");
    int added = 0;
    InDraftPayrollWrite(APayrollId, missing, [&](const TPayroll& p) {
        const TPayrollItems items = GetItems(APayrollId);
        TPayrollItems toAdd;
        QList<qint32> persons;
        for (const TEmploymentContract& c : GetContracts(p.CompanyId, 0)) {
            TDateTime from = 0, to = 0;
            // Contracts not settled for the list's month and those already on the list are passed
            // over, so a second run right after the first adds nothing.
            if (!c.SettledMonthRange(p.Year, p.Month, from, to) || HasContract(items, c.Id))
                continue;
            // Items are made per contract but recalculation goes per person: three contracts of
            // two people give three items and two entries in persons.
            toAdd << NewPayrollItem(p, c);
            if (!persons.contains(c.PersonId))
                persons << c.PersonId;
        }
        if (toAdd.isEmpty())
            return;
        ChangeAndRecalculate(persons, [&] {
            for (const TPayrollItem& item : toAdd)
                InsertItemRows(item);
        }, 0, TGuardedWrites::ListsAndItems);
        added = toAdd.size();
    });
    return added;
}

TPayrollItem TPayrollRepository::AddItem(qint32 APayrollId, qint32 AContractId, const QString&)
{
    RequirePayrollWrite(true);
    const QString missing = QStringLiteral("Nie znaleziono listy płac - zapisz najpierw listę.");
    qint32 id = 0;
    InDraftPayrollWrite(APayrollId, missing, [&](const TPayroll& p) {
        TEmploymentContract c;
        if (!FindContract(AContractId, c) || c.CompanyId != p.CompanyId)
            throw EPayrollError(QStringLiteral("Umowa o pracę nie należy do firmy listy płac."));
        if (!c.IsSettledOn(p.MonthEnd()))
            throw EPayrollError(QStringLiteral("Umowa %1 jest rozliczana w programie od %2 - wcześniejsze miesiące rozliczono w poprzednim "
                                               "programie (dane z poprzedniego programu).")
                                    .arg(c.Number, DateToText(c.SettledFrom)));
        if (HasContract(GetItems(APayrollId), c.Id))
            throw EPayrollError(OnListMessage(c.Number, p.Number));
        ChangeAndRecalculate({c.PersonId}, [&] { id = InsertItemRows(NewPayrollItem(p, c)); }, 0, TGuardedWrites::ListsAndItems);
    });
    // InsertItemRows stores just the entered columns, so the item is read again to return it with
    // what the recalculation stored.
    TPayrollItem item;
    if (!FindItem(id, item))
        throw EPayrollError(QStringLiteral("Nie odczytano dodanej pozycji listy płac."));
    return item;
}

// Id 0 adds an item, another id updates the stored one. Work is done on a copy, and AItem is
// replaced only by the final read, so a refused save leaves the caller's values as they were.
void TPayrollRepository::SaveItem(TPayrollItem& AItem, const QString&)
{
    RequirePayrollWrite(AItem.Id == 0);
    const QString missing = QStringLiteral("Nie znaleziono listy płac pozycji.");
    DraftPayroll(AItem.PayrollId, missing);
    const TPayrollValidationResult valid = ValidatePayrollItem(AItem);
    if (!valid.Valid)
        throw EPayrollError(valid.Message);
    TPayrollItem item = AItem;
    InWriteTransaction([&] {
        const TPayroll p = DraftPayroll(AItem.PayrollId, missing);
        TEmploymentContract c;
        if (!FindContract(AItem.ContractId, c) || c.CompanyId != p.CompanyId)
            throw EPayrollError(QStringLiteral("Umowa o pracę pozycji nie należy do firmy listy płac."));
        // The person is taken from the contract, not from the caller, because the person's id
        // decides whose items are recalculated.
        item.PersonId = c.PersonId;
        if (item.Id != 0) {
            TPayrollItem stored;
            // An item whose stored list differs from the given one counts as not found, so a save
            // cannot move an item to another list.
            if (!FindItem(item.Id, stored) || stored.PayrollId != item.PayrollId)
                throw EPayrollError(QStringLiteral("Nie znaleziono pozycji listy płac - mogła zostać usunięta."));
            if (stored.ContractId != item.ContractId)
                throw EPayrollError(QStringLiteral("Umowy pozycji listy płac nie można zmienić - usuń pozycję i dodaj pracownika."));
        } else if (HasContract(GetItems(item.PayrollId), c.Id)) {
            throw EPayrollError(OnListMessage(c.Number, p.Number));
        }
        item.ManualHours = false;
        // For hourly pay the hours are calculated on a copy and compared. If the calculation gives
        // 160, an entry of 160 leaves the flag false and 168 sets it. For other pay kinds, or with
        // no hours, it stays false.
        if (c.PayKind == TEmploymentPayKind::epkHourly && item.WorkHours > Currency()) {
            // Hours count as entered by hand only when they differ from what the schedule and contract give.
            TPayrollItem computed = item;
            // The month and payment date belong to the list, so they are taken from it and not
            // from what the caller's item happens to hold.
            computed.Year = p.Year;
            computed.Month = p.Month;
            computed.PaymentDate = p.PaymentDate;
            Calculate(computed);
            item.ManualHours = item.WorkHours != computed.WorkHours;
        }
        ChangeAndRecalculate({c.PersonId}, [&] {
            if (item.Id == 0) {
                item.Id = InsertItemRows(item);
                return;
            }
            // Just the entered columns are written here; the calculated ones are left to the
            // recalculation that follows the change.
            auto q = NewQuery(QStringLiteral("UPDATE lista_plac_pozycja SET godziny_pracy = :godziny_pracy, uwagi = :uwagi, "
                                             "nadgodziny_50 = :nadgodziny_50, nadgodziny_100 = :nadgodziny_100, godziny_nocne = :godziny_nocne, "
                                             "godziny_reczne = :godziny_reczne WHERE id = :id"));
            SetParamCurrency(*q, QStringLiteral("godziny_pracy"), RoundMoney(item.WorkHours));
            SetParamText(*q, QStringLiteral("uwagi"), item.Notes.trimmed());
            SetParamCurrency(*q, QStringLiteral("nadgodziny_50"), RoundMoney(item.Overtime50));
            SetParamCurrency(*q, QStringLiteral("nadgodziny_100"), RoundMoney(item.Overtime100));
            SetParamCurrency(*q, QStringLiteral("godziny_nocne"), RoundMoney(item.NightHours));
            SetParamInt(*q, QStringLiteral("godziny_reczne"), item.ManualHours ? 1 : 0);
            SetParamInt(*q, QStringLiteral("id"), item.Id);
            q->ExecSQL();
            WriteItemComponents(item);
        }, 0, TGuardedWrites::ListsAndItems);
    });
    if (!FindItem(item.Id, AItem))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanej pozycji listy płac."));
}

// The lambda names the persons to recalculate, gives no value when the item or its list is gone,
// and throws when the list is approved.
void TPayrollRepository::DeleteItem(qint32 AId)
{
    RequirePayrollWrite(false);
    // The item and its list's state are read first and again under the write lock.
    const auto stored = [&]() -> std::optional<QList<qint32>> {
        TPayrollItem item;
        TPayroll p;
        if (!FindItem(AId, item) || !FindPayroll(item.PayrollId, p))
            return std::nullopt;
        if (p.Status == TPayrollStatus::prsApproved)
            throw EPayrollError(QStringLiteral("Lista płac %1 jest zatwierdzona - najpierw cofnij zatwierdzenie.").arg(p.Number));
        return QList<qint32>{item.PersonId};
    };
    // Components and deductions are deleted before the item they refer to, so no step leaves rows
    // pointing to an item that no longer exists.
    DeleteStoredAndRecalculate(AId, stored,
                               {"DELETE FROM lista_plac_skladnik WHERE id_lista_plac_pozycja = :id",
                                "DELETE FROM lista_plac_potracenie WHERE id_lista_plac_pozycja = :id",
                                "DELETE FROM lista_plac_pozycja WHERE id = :id"},
                               TGuardedWrites::ListsAndItems);
}
