/*
 * Keeps bonus types, bonuses granted to persons and a register of sales entries in the payroll
 * database, and works out what a granted bonus amounts to. Saving a grant or a sales entry checks
 * the user's right, validates the record, refuses changes to what an approved payroll already
 * holds, writes with a version check, recalculates the persons concerned and reads the row back
 * into the caller's object. Sales entries feed grants whose type uses the sales method, so
 * changing an entry is checked against those grants too. Database access goes through the payroll
 * repository given to the constructor, which must stay alive while this object is used.
 */
#include "payroll/additions/uPayrollBonusRepository.h"
#include "payroll/additions/uPayrollBonusColumns.h"
#include "payroll/additions/uAdditionsStoreVersion.h"

#include "payroll/additions/uPayrollBonusCalc.h"
#include "payroll/additions/uPayrollBonusStoreInternal.h"
#include "payroll/additions/uSocialFundStoreInternal.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/model/uPayrollNameOrder.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollStoreInternal.h"

#include "payroll/contracts/uPayrollRecordColumns.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include "db/uDbTransaction.h"

using namespace bonusstore;

namespace {

// zmniejszana follows from the absence kinds: written, never read back.
const QStringList TypeColumns = BonusTypeMap.Names() << QStringLiteral("zmniejszana");

TBonusType ReadBonusType(const TDbRow& R)
{
    // Thresholds live in a table of their own, so the record leaves here without them; QueryTypes
    // adds them through LoadThresholds once the rows are read.
    TBonusType t;
    PayrollRowCompanyRecord(R, BonusTypeMap, t);
    return t;
}

TBonusGrant ReadBonusGrant(const TDbRow& R)
{
    // The type name is set by hand because it comes from the joined type table. It is not taken
    // from BonusGrantMap, whose names are also the columns written on save.
    TBonusGrant g = PayrollRowPersonRecord(R, BonusGrantMap);
    g.TypeName = R.Text("nazwa_rodzaju");
    return g;
}

TBonusSales ReadSales(const TDbRow& R)
{
    return PayrollRowPersonRecord(R, BonusSalesMap);
}

// Case of the letters A to Z alone: "Premia" and "PREMIA" are one name, "Ł" and "ł" are not folded.
QString AsciiFolded(const QString& AText)
{
    // Works on a copy, so the caller keeps the original spelling for messages. Adding 32 turns 'A'
    // (65) into 'a' (97), and the range test leaves digits, spaces and accented letters alone.
    QString r = AText;
    for (QChar& c : r)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return r;
}

bool SharesDefaultKind(const TBonusAbsenceKinds& AKinds)
{
    // One common bit is enough: masks 0110 and 0011 share 0010 and give true, while 0100 and 0011
    // share nothing and give false.
    return (AKinds.Bits & DefaultBonusAbsenceKinds().Bits) != 0;
}

// What makes two sales entries the same entry for the import: person, days and amount.
struct TSalesKey {
    qint32 Person = 0;
    // Whole days and the raw amount are held as integers, so equality is exact and does not depend
    // on comparing floating-point dates.
    qint64 From = 0, To = 0, Amount = 0;
    friend bool operator==(const TSalesKey&, const TSalesKey&) = default;
};
// Must use the same fields as operator==, otherwise two equal keys could land in different buckets
// and QSet would miss a stored entry. A field added to the key belongs here too.
size_t qHash(const TSalesKey& AKey, size_t ASeed = 0) { return qHashMulti(ASeed, AKey.Person, AKey.From, AKey.To, AKey.Amount); }
TSalesKey SalesKey(const TBonusSales& S)
{
    // floor drops the time of day, so an entry dated 10:30 and one dated midnight of the same day
    // give the same key.
    return {S.PersonId, qint64(std::floor(S.DateFrom)), qint64(std::floor(S.DateTo)), S.Amount.Raw()};
}

} // namespace

TPayrollBonusRepository::TPayrollBonusRepository(TPayrollRepository* APayroll) : FPayroll(APayroll)
{
    // The other methods use FPayroll without testing it, so a null repository has to be stopped
    // here.
    if (!APayroll)
        throw EArgumentNilException(QStringLiteral("Premie i nagrody jubileuszowe wymagają repozytorium kadr i płac."));
}

// ---- shared guards ------------------------------------------------------------------------------------------

TPayrollBonusRepository::TPaidComponent TPayrollBonusRepository::FindPaidComponent(TPayComponentKind AKind, qint32 ASourceId)
{
    // A component can appear on more than one payroll, but only the first row is read. Sorting by
    // stan descending puts a row with state 2, the one taken as approved, ahead of rows with lower
    // states, so a draft does not hide an approved list.
    auto q = std::make_unique<TDbQuery>(FPayroll->Connection(), QStringLiteral(
        "SELECT s.kwota, l.numer, l.stan FROM lista_plac_skladnik s JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja "
        "JOIN lista_plac l ON l.id = p.id_lista_plac WHERE s.rodzaj = :rodzaj AND s.id_zrodla = :id_zrodla ORDER BY l.stan DESC"));
    SetParamInt(*q, Par("rodzaj"), PayComponentKindToDb(AKind));
    SetParamInt(*q, Par("id_zrodla"), ASourceId);
    q->Open();
    TPaidComponent r;
    // Being on no payroll is an ordinary outcome and not an error; callers test Found before they
    // look at the other fields.
    if (q->Eof())
        return r;
    const TDbRow row(*q);
    r.Found = true;
    r.Amount = row.Money("kwota");
    r.PayrollNumber = row.Text("numer");
    r.Approved = row.Int("stan") == 2;
    return r;
}

void TPayrollBonusRepository::CheckPersonCompany(qint32 ACompanyId, qint32 APersonId)
{
    // An unknown person and a person of another company get the same refusal. The reads object is
    // named so that it lives until the method ends and is still held while FindPerson runs.
    TContractPerson person;
    const auto reads = PayrollWriteReads();
    if (!FPayroll->Persons().FindPerson(APersonId, person) || person.CompanyId != ACompanyId)
        throw EPayrollError(QStringLiteral("Pracownik nie należy do firmy."));
}

void TPayrollBonusRepository::CheckNotOnApprovedPayroll(TPayComponentKind AKind, qint32 ASourceId, const QString& AWhat)
{
    // Only an approved payroll blocks the change. A component on a draft list passes, because the
    // recalculation after the write can still bring that list up to date.
    const TPaidComponent paid = FindPaidComponent(AKind, ASourceId);
    if (paid.Found && paid.Approved)
        throw EPayrollError(
            Format(QStringLiteral("%s jest na zatwierdzonej liście płac %s - najpierw cofnij zatwierdzenie listy."), AWhat, paid.PayrollNumber));
}

void TPayrollBonusRepository::CheckPayrollTarget(qint32 ACompanyId, qint32 APersonId, qint32 APayrollId, qint32& AYear,
                                                 qint32& AMonth, const QString& AWhat)
{
    // AYear and AMonth are in-out parameters. When a payroll is named, its own period replaces the
    // one the caller entered: a grant entered for 3/2024 but paid on a list for 4/2024 is stored
    // with 4/2024. The caller must therefore write its record after this check.
    if (APayrollId != 0) {
        TPayroll list;
        if (!FPayroll->FindPayroll(APayrollId, list) || list.CompanyId != ACompanyId)
            throw EPayrollError(QStringLiteral("Nie znaleziono listy płac do wypłaty - wybierz listę jeszcze raz."));
        if (list.Status == TPayrollStatus::prsApproved)
            throw EPayrollError(Format(QStringLiteral("Lista płac %s jest zatwierdzona - %s można wypłacić na liście roboczej."), list.Number,
                                       AWhat.toLower()));
        AYear = list.Year;
        AMonth = list.Month;
        return;
    }
    // With no payroll named, the pay month decides. The person must not already be on an approved
    // payroll of that month, and the given year and month stay as they were.
    for (const TPayrollItem& item : FPayroll->GetPersonItems(APersonId))
        if (item.Year == AYear && item.Month == AMonth && item.PayrollStatus == TPayrollStatus::prsApproved)
            throw EPayrollError(Format(QStringLiteral("Lista płac %s za %s z pracownikiem jest zatwierdzona - wskaż listę roboczą (np. listę "
                                                      "premii) albo cofnij zatwierdzenie."),
                                       item.PayrollNumber, MonthYearText(AYear, AMonth)));
}

bool TPayrollBonusRepository::FindGrantContract(qint32 APersonId, TDateTime ADate, TEmploymentContract& AContract)
{
    // The output is cleared first, so a false result does not leave a contract from an earlier
    // call in the caller's variable.
    AContract = TEmploymentContract();
    TContractPerson person;
    if (!FPayroll->Persons().FindPerson(APersonId, person))
        return false;
    const TEmploymentContracts contracts = FPayroll->GetContracts(person.CompanyId, APersonId);
    if (contracts.isEmpty())
        return false;
    // A contract active on the date is preferred. If none is, the first one in the list is used,
    // so a person whose contract has ended still gets a computation; only a person with no
    // contracts, or an unknown person, gives false.
    const auto active = std::find_if(contracts.begin(), contracts.end(), [&](const TEmploymentContract& C) { return C.ActiveOn(ADate); });
    AContract = active != contracts.end() ? *active : contracts.first();
    return true;
}

void TPayrollBonusRepository::Recalculate(const QList<qint32>& APersons)
{
    // Callers collect persons with repeats, such as the old and the new owner of an entry or one
    // person with many imported rows. Distinct keeps the costly recalculation to one run per
    // person. Call it after the changed rows are written and inside the same transaction.
    for (const qint32 person : Distinct(APersons))
        RecalculatePersonCausedBy(*FPayroll, person, 0);
}

// ---- bonus types ----------------------------------------------------------------------------------------

TBonusTypes TPayrollBonusRepository::QueryTypes(const QString& ACondition, const QString& AParam, qint32 AValue)
{
    // ACondition is joined into the SQL as text, so it should be fixed wording with a placeholder,
    // and the value travels through AParam and AValue. The type table has the alias r, which
    // conditions must use.
    const QString sql = QStringLiteral("SELECT r.id, r.id_firma, r.nazwa, r.rodzaj, r.okres, r.sposob, r.wartosc, r.zus, r.pit, "
                                       "r.aktywny, r.uwagi, r.prog_wartosc, r.prog_tryb, r.limit_kwoty, r.nieobecnosci, "
                                       "r.nieobecnosci_sposob, r.utrata_od_dni, ")
                        + AuditColumns("r") + QStringLiteral(" FROM premia_rodzaj r WHERE ") + ACondition;
    TBonusTypes types = PayrollReadRows(FPayroll->Connection(), sql, {AParam}, {AValue}, ReadBonusType);
    LoadThresholds(types);
    return types;
}

void TPayrollBonusRepository::LoadThresholds(TBonusTypes& ATypes)
{
    // An empty list would produce "IN ()", which is not valid SQL.
    if (ATypes.isEmpty())
        return;
    QStringList ids;
    // Maps a type id to its position in ATypes, so one query serves the whole list and each
    // threshold row finds its type without a search.
    QHash<qint32, int> index;
    for (int i = 0; i < ATypes.size(); ++i) {
        ids << QString::number(ATypes[i].Id);
        index.insert(ATypes[i].Id, i);
    }
    // The ids are integers turned into text, so they can be joined into the statement. Ordering by
    // od_kwoty gives each type its thresholds from the lowest sales amount up.
    auto q = std::make_unique<TDbQuery>(FPayroll->Connection(), QStringLiteral("SELECT id_premia_rodzaj, od_kwoty, wartosc FROM premia_rodzaj_prog WHERE id_premia_rodzaj IN (") +
                                ids.join(u',') + QStringLiteral(") ORDER BY id_premia_rodzaj, od_kwoty"));
    // The row object reads whatever record the query stands on, so it can be made once before Open
    // and used again after each Next.
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next())
        if (const auto it = index.constFind(row.Int("id_premia_rodzaj")); it != index.constEnd())
            ATypes[*it].Thresholds << TBonusThreshold{row.Money("od_kwoty"), row.Money("wartosc")};
}

TBonusTypes TPayrollBonusRepository::GetBonusTypes(qint32 ACompanyId, bool AActiveOnly)
{
    TBonusTypes types = QueryTypes(QStringLiteral("r.id_firma = :id_firma") + (AActiveOnly ? QStringLiteral(" AND r.aktywny = 1") : QString()),
                                   Par("id_firma"), ACompanyId);
    PayrollSortByName(types, &TBonusType::Name, [](const TBonusType& t) { return t.Id; });
    return types;
}

bool TPayrollBonusRepository::FindBonusType(qint32 AId, TBonusType& AType)
{
    const TBonusTypes found = QueryTypes(QStringLiteral("r.id = :id"), Par("id"), AId);
    // When nothing is found the output becomes a default type, so old data does not remain in the
    // caller's variable.
    AType = found.isEmpty() ? TBonusType() : found.first();
    return !found.isEmpty();
}

void TPayrollBonusRepository::SaveBonusType(TBonusType& AType, const QString& AUser)
{
    // Id 0 marks a new record here and in the other save methods, which is why it picks the adding
    // right over the editing right.
    RequireRight(AType.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    const TBonusType t = RequireValidRecord(*FPayroll, AType, NormalizeBonusType, ValidateBonusType);
    const QString folded = AsciiFolded(t.Name);
    // Inactive types are compared as well, so a name stays taken after its type is switched off.
    // Skipping the record's own id lets a type be saved again under its present name.
    for (const TBonusType& other : GetBonusTypes(t.CompanyId, false))
        if (other.Id != t.Id && AsciiFolded(other.Name) == folded)
            throw EPayrollError(Format(QStringLiteral("Rodzaj premii „%s” już jest - popraw go zamiast dodawać nowy."), t.Name));
    // Changing a type can change the amount of the grants that use it, so their persons are
    // gathered for recalculation. A new type has no grants yet and leaves the list empty.
    QList<qint32> persons;
    if (t.Id != 0) {
        RequireStoredRecord(*this, &TPayrollBonusRepository::FindBonusType, t,
                            QStringLiteral("Nie znaleziono rodzaju premii - mógł zostać usunięty."), QStringLiteral("Rodzaj premii"));
        for (const TBonusGrant& g : QueryGrants(QStringLiteral("g.id_premia_rodzaj = :id"), {Par("id")}, {t.Id}))
            persons << g.PersonId;
    }
    const TDateTime at = FPayroll->Now();
    qint32 id = t.Id;
    // The type, its thresholds and the recalculated payrolls belong to one transaction, because a
    // payroll worked out from a half-saved type would carry wrong amounts. The order matters too:
    // thresholds need the id returned by the first write, and the recalculation needs both in
    // place.
    RunInTransaction(FPayroll->Connection(), [&] {
        id = PayrollWriteVersioned(
            FPayroll->Connection(), Par("premia_rodzaj"), TypeColumns, t.Id, t.Version, AUser.trimmed(), at,
            [&](TDbQuery& Q) {
                PayrollBindCompanyRecord(BonusTypeMap, t)(Q);
                // This column is not part of BonusTypeMap, so the map's binder does not fill it;
                // it needs its own parameter to match the extra name in TypeColumns.
                SetParamInt(Q, Par("zmniejszana"), SharesDefaultKind(t.AbsenceKinds) ? 1 : 0);
            },
            QStringLiteral("Rodzaj premii zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
        // Types with a method other than sales pass an empty list, so changing a type from sales
        // to percent also removes its old thresholds.
        FundReplaceRows(FPayroll->Connection(), Par("premia_rodzaj_prog"), Par("id_premia_rodzaj"), id,
                        DbColumnList(QStringLiteral("id_premia_rodzaj, od_kwoty, wartosc")),
                        t.Method == TBonusMethod::bmSales ? t.Thresholds : TBonusThresholds(), [&](TDbQuery& Q, const TBonusThreshold& S) {
                            SetParamInt(Q, Par("id_premia_rodzaj"), id);
                            SetParamCurrency(Q, Par("od_kwoty"), S.SalesFrom);
                            SetParamCurrency(Q, Par("wartosc"), S.Value);
                        });
        Recalculate(persons);
    });
    // Reading the record back gives the caller the stored id and version, which the next save of
    // the same object needs for its conflict check.
    if (!FindBonusType(id, AType))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego rodzaju premii."));
}

void TPayrollBonusRepository::DeleteBonusType(qint32 AId)
{
    RequireRight(TUserPermission::upDelete);
    TBonusType t;
    // An id that no longer exists is treated as already deleted and returns quietly.
    if (!FindBonusType(AId, t))
        return;
    if (!QueryGrants(QStringLiteral("g.id_premia_rodzaj = :id"), {Par("id")}, {AId}).isEmpty())
        throw EPayrollError(
            Format(QStringLiteral("Rodzaj premii „%s” ma przyznane premie - usuń je albo oznacz rodzaj jako nieaktywny."), t.Name));
    // Threshold rows refer to the type through id_premia_rodzaj, so they are deleted before it.
    PayrollDeleteById(FPayroll->Connection(), {"DELETE FROM premia_rodzaj_prog WHERE id_premia_rodzaj = :id", "DELETE FROM premia_rodzaj WHERE id = :id"},
                   AId);
}

// ---- granted bonuses ------------------------------------------------------------------------------------

TBonusGrants TPayrollBonusRepository::QueryGrants(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues)
{
    // The type table is joined in besides the person's data, which lets SalesGrants filter on
    // r.sposob. ANames and AValues are parallel lists, so a name and its value must stand at the
    // same position.
    const QString sql = FundPersonRecordSelect(Par("premia"), Par("g"), BonusGrantMap.Names(), Par("premia_rodzaj"), Par("id_premia_rodzaj"))
                        + ACondition;
    return PayrollReadRows(FPayroll->Connection(), sql, ANames, AValues, ReadBonusGrant);
}

void TPayrollBonusRepository::FillPaidGrants(qint32 ACompanyId, TBonusGrants& AGrants)
{
    FundFillPayments(FPayroll->Connection(), TPayComponentKind::pckBonusGrant, ACompanyId, AGrants);
}

TBonusGrants TPayrollBonusRepository::GetBonusGrants(qint32 ACompanyId, qint32 AYear, qint32 APersonId)
{
    // The year filter is on the year of payment, not on the period the bonus was granted for: a
    // bonus for December 2023 paid in January 2024 is listed under 2024.
    const TPayrollRowFilter filter("g", ACompanyId, "rok_wyplaty", AYear, APersonId);
    TBonusGrants grants = QueryGrants(filter.Condition, filter.Names, filter.Values);
    FillPaidGrants(ACompanyId, grants);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names compared once each: a long list sorts by keys, not by collating in every comparison.
    std::vector<std::pair<QCollatorSortKey, int>> keys;
    // The keys hold positions in grants, so that list must stay unchanged until the sorted copy is
    // built.
    keys.reserve(grants.size());
    for (int i = 0; i < grants.size(); ++i)
        keys.emplace_back(collator.sortKey(grants[i].PersonName), i);
    // Latest pay month first, then by name, then by id. Year times 100 plus month makes one
    // comparable number: 202401 for January 2024 ranks above 202312. The id settles equal names,
    // so the order is the same on each call.
    std::sort(keys.begin(), keys.end(), [&](const auto& A, const auto& B) {
        const TBonusGrant &a = grants[A.second], &b = grants[B.second];
        const int am = a.PayYear * 100 + a.PayMonth, bm = b.PayYear * 100 + b.PayMonth;
        if (am != bm)
            return am > bm;
        if (const int byName = A.first.compare(B.first); byName != 0)
            return byName < 0;
        return a.Id < b.Id;
    });
    TBonusGrants sorted;
    sorted.reserve(grants.size());
    for (const auto& k : keys)
        sorted << grants[k.second];
    return sorted;
}

bool TPayrollBonusRepository::FindBonusGrant(qint32 AId, TBonusGrant& AGrant)
{
    // The caller knows only the grant's id, so the company id needed to look up payments is handed
    // to the callback from the record that was found.
    return FundFindWithPayments(QueryGrants(QStringLiteral("g.id = :id"), {Par("id")}, {AId}), AGrant,
                                [this](qint32 ACompanyId, TBonusGrants& AList) { FillPaidGrants(ACompanyId, AList); });
}

void TPayrollBonusRepository::SaveBonusGrant(TBonusGrant& AGrant, const QString& AUser)
{
    // The right is checked here and not in SaveGrantIn, so that GrantToGroup can check the adding
    // right once and then share the same save path for its persons.
    RequireRight(AGrant.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    SaveGrantIn(AGrant, AUser);
}

void TPayrollBonusRepository::SaveGrantIn(TBonusGrant& AGrant, const QString& AUser)
{
    // Works on a validated copy; the caller's grant is overwritten only by the final read, so a
    // refused save leaves it as entered.
    TBonusGrant g = RequireValidRecord(*FPayroll, AGrant, NormalizeBonusGrant, ValidateBonusGrant);
    TBonusType type;
    // A type belonging to another company is refused just like a missing one, since its rules and
    // thresholds do not apply to this company's staff.
    if (!FindBonusType(g.TypeId, type) || type.CompanyId != g.CompanyId)
        throw EPayrollError(QStringLiteral("Nie znaleziono rodzaju premii firmy."));
    CheckPersonCompany(g.CompanyId, g.PersonId);
    // When an edit moves a grant from person 5 to person 8, both are recalculated: 8 gains the
    // bonus and 5 must lose it. When the person stays the same, Distinct removes the repeat.
    QList<qint32> persons{g.PersonId};
    if (g.Id != 0) {
        const TBonusGrant stored = RequireStoredRecord(*this, &TPayrollBonusRepository::FindBonusGrant, g,
                                                       QStringLiteral("Nie znaleziono premii - mogła zostać usunięta."), QStringLiteral("Premię"));
        CheckNotOnApprovedPayroll(TPayComponentKind::pckBonusGrant, g.Id, QStringLiteral("Premia"));
        persons << stored.PersonId;
    }
    // May replace PayYear and PayMonth with the period of the chosen payroll, so it has to run
    // before the record is bound for writing.
    CheckPayrollTarget(g.CompanyId, g.PersonId, g.PayrollId, g.PayYear, g.PayMonth, QStringLiteral("Premię"));
    const qint32 id = FundWriteAndRecalculate(*FPayroll, Par("premia"), BonusGrantMap.Names(), g.Id, g.Version, AUser,
                                              PayrollBindCompanyRecord(BonusGrantMap, g),
                                              QStringLiteral("Premię zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."),
                                              Distinct(persons));
    if (!FindBonusGrant(id, AGrant))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanej premii."));
}

int TPayrollBonusRepository::GrantToGroup(const TBonusGrant& AGrant, const QList<qint32>& APersonIds, const QString& AUser)
{
    RequireRight(TUserPermission::upAdd);
    int saved = 0;
    // One transaction spans the whole group, so an error for one person stops the run and the
    // grants are not meant to be kept for only some of them.
    RunInTransaction(FPayroll->Connection(), [&] {
        for (const qint32 person : APersonIds) {
            TBonusGrant g = AGrant;
            // Zero id and version make the copy a new record, even when the template was taken
            // from a stored grant.
            g.Id = 0;
            g.Version = 0;
            g.PersonId = person;
            SaveGrantIn(g, AUser);
            ++saved;
        }
    });
    return saved;
}

void TPayrollBonusRepository::DeleteBonusGrant(qint32 AId)
{
    RequireRight(TUserPermission::upDelete);
    TBonusGrant g;
    if (!FindBonusGrant(AId, g))
        return;
    // Has to come before the delete, because an approved payroll must keep the grant its component
    // was made from.
    CheckNotOnApprovedPayroll(TPayComponentKind::pckBonusGrant, AId, QStringLiteral("Premia"));
    FundDeleteAndRecalculate(*FPayroll, "premia", AId, g.PersonId);
}

TBonusComputation TPayrollBonusRepository::GrantComputation(const TBonusGrant& AGrant)
{
    // The contract is the one for the last day of the bonus period. If the type or a contract
    // cannot be found, the result is a default computation, so GrantAmount does not throw for an
    // unfinished grant.
    TBonusType type;
    TEmploymentContract contract;
    if (!FindBonusType(AGrant.TypeId, type) || !FindGrantContract(AGrant.PersonId, AGrant.ForTo, contract))
        return {};
    return ComputeBonusGrant(*FPayroll, type, AGrant, contract, FPayroll->AbsenceDays(AGrant.PersonId));
}

Currency TPayrollBonusRepository::GrantAmount(const TBonusGrant& AGrant) { return GrantComputation(AGrant).Amount; }

// ---- the sales register ---------------------------------------------------------------------------------

TBonusSalesList TPayrollBonusRepository::QuerySales(const QString& ACondition, const std::function<void(TDbQuery&)>& ABind)
{
    const QString sql = FundPersonRecordSelect(Par("premia_sprzedaz"), Par("s"), BonusSalesMap.Names()) + ACondition;
    return PayrollReadBoundRows(FPayroll->Connection(), sql, ABind, ReadSales);
}

TBonusSalesList TPayrollBonusRepository::GetSales(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo, qint32 APersonId)
{
    // A zero date or person means no limit. Entries that overlap the range are returned, not just
    // those inside it: one for 25 March to 5 April appears when April is asked for, because it
    // ends after 1 April and starts before 30 April.
    QString condition = QStringLiteral("s.id_firma = :id_firma");
    if (AFrom != 0)
        condition += QStringLiteral(" AND s.data_do >= :od");
    if (ATo != 0)
        condition += QStringLiteral(" AND s.data_od <= :do");
    if (APersonId != 0)
        condition += QStringLiteral(" AND s.id_umowa_wykonawca = :id_osoby");
    TBonusSalesList list = QuerySales(condition, [&](TDbQuery& Q) {
        // These tests must mirror the ones that built the condition, so that a placeholder in the
        // SQL gets a value and no value is set for a placeholder that is absent.
        SetParamInt(Q, Par("id_firma"), ACompanyId);
        if (AFrom != 0)
            SetParamDate(Q, Par("od"), DateOf(AFrom));
        if (ATo != 0)
            SetParamDate(Q, Par("do"), DateOf(ATo));
        if (APersonId != 0)
            SetParamInt(Q, Par("id_osoby"), APersonId);
    });
    PayrollSortByPeriodThenName(list, [](const TBonusSales& s) { return s.DateFrom; });
    return list;
}

bool TPayrollBonusRepository::FindSales(qint32 AId, TBonusSales& ASales)
{
    const TBonusSalesList found = QuerySales(QStringLiteral("s.id = :id"), [&](TDbQuery& Q) { SetParamInt(Q, Par("id"), AId); });
    ASales = found.isEmpty() ? TBonusSales() : found.first();
    return !found.isEmpty();
}

TBonusGrants TPayrollBonusRepository::SalesGrants(qint32 APersonId)
{
    // Only grants whose type uses the sales method can depend on the register, so grants with
    // other methods are left out.
    return QueryGrants(QStringLiteral("g.id_umowa_wykonawca = :id_osoby AND r.sposob = :sposob"),
                       {Par("id_osoby"), Par("sposob")}, {APersonId, BonusMethodToDb(TBonusMethod::bmSales)});
}

void TPayrollBonusRepository::CheckSalesNotUsed(qint32 APersonId, TDateTime AFirstDay, TDateTime ALastDay)
{
    // Reads the grants for a single check; the import calls the other overload with grants it has
    // already read.
    CheckSalesNotUsed(SalesGrants(APersonId), AFirstDay, ALastDay);
}

void TPayrollBonusRepository::CheckSalesNotUsed(const TBonusGrants& AGrants, TDateTime AFirstDay, TDateTime ALastDay)
{
    // Goes through the grants whose period shares at least one day with the entry and refuses if
    // one is on an approved payroll. For an entry of 10 to 20 March, a grant for March is checked
    // and a grant for April is skipped, as it starts after the entry's last day.
    for (const TBonusGrant& g : AGrants) {
        // A grant with a sales figure of its own does not use the register.
        if (g.Sales != Currency() || g.ForFrom > ALastDay || g.ForTo < AFirstDay)
            continue;
        CheckNotOnApprovedPayroll(TPayComponentKind::pckBonusGrant, g.Id,
                                  Format(QStringLiteral("Premia „%s” za %s liczona z tej sprzedaży"), g.TypeName,
                                         BonusForPeriodText(TBonusPeriod::bnpMonthly, g.ForFrom, g.ForTo)));
    }
}

void TPayrollBonusRepository::WriteSales(TBonusSales& ASales, const QString& AUser, TDateTime AAt)
{
    // The id returned by the write goes back into the record, so a new entry can be found again by
    // SaveSales and imported rows carry their ids in the result.
    ASales.Id = PayrollWriteVersioned(
        FPayroll->Connection(), Par("premia_sprzedaz"), BonusSalesMap.Names(), ASales.Id, ASales.Version, AUser.trimmed(), AAt,
        PayrollBindCompanyRecord(BonusSalesMap, ASales),
        QStringLiteral("Wpis sprzedaży zmienił w międzyczasie inny użytkownik - odśwież listę."));
}

void TPayrollBonusRepository::SaveSales(TBonusSales& ASales, const QString& AUser)
{
    RequireRight(ASales.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    TBonusSales s = RequireValidRecord(*FPayroll, ASales, NormalizeBonusSales, ValidateBonusSales);
    CheckPersonCompany(s.CompanyId, s.PersonId);
    QList<qint32> persons{s.PersonId};
    if (s.Id != 0) {
        TBonusSales stored;
        if (!FindSales(s.Id, stored))
            throw EPayrollError(QStringLiteral("Nie znaleziono wpisu sprzedaży - mógł zostać usunięty."));
        // Compared before the sales checks so that a user with an old copy hears who changed the
        // entry, and not about a payroll. The write repeats the version check for a change made in
        // between.
        if (stored.Version != s.Version)
            throw EPayrollConflictError(
                Format(QStringLiteral("Wpis sprzedaży zmienił w międzyczasie inny użytkownik (%s) - odśwież listę."), stored.ModifiedBy));
        // The stored person and days are checked as well as the new ones. Moving an entry from
        // March to April lowers the March bonus and raises the April one, so neither may be on an
        // approved payroll.
        CheckSalesNotUsed(stored.PersonId, stored.DateFrom, stored.DateTo);
        persons << stored.PersonId;
    }
    CheckSalesNotUsed(s.PersonId, s.DateFrom, s.DateTo);
    const TDateTime at = FPayroll->Now();
    RunInTransaction(FPayroll->Connection(), [&] {
        WriteSales(s, AUser, at);
        Recalculate(persons);
    });
    if (!FindSales(s.Id, ASales))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego wpisu sprzedaży."));
}

void TPayrollBonusRepository::DeleteSales(qint32 AId)
{
    RequireRight(TUserPermission::upDelete);
    TBonusSales s;
    if (!FindSales(AId, s))
        return;
    // Removing an entry lowers the bonuses counted from it, so the same check applies as for a
    // change.
    CheckSalesNotUsed(s.PersonId, s.DateFrom, s.DateTo);
    FundDeleteAndRecalculate(*FPayroll, "premia_sprzedaz", AId, s.PersonId);
}

TBonusSalesImport TPayrollBonusRepository::ImportSales(qint32 ACompanyId, const QString& AText, const QString& AUser)
{
    RequireRight(TUserPermission::upAdd);
    FPayroll->RequireCompany(ACompanyId);
    // Nothing is written until the whole text has passed. Errors from parsing, from duplicates and
    // from approved payrolls gather in one list, so the user can correct the file in one go.
    TBonusSalesImport result = ParseBonusSalesCsv(AText, ACompanyId, FPayroll->GetEmployees(ACompanyId, true));
    if (result.Sales.isEmpty() && result.Errors.isEmpty()) {
        result.Errors << QStringLiteral("Plik nie zawiera wierszy sprzedaży (pracownik; okres; kwota).");
        return result;
    }
    // The register once, as keys: a row is looked up, not compared with every stored entry.
    QSet<TSalesKey> stored;
    // Zero dates and person load the company's whole register, because rows in the text may
    // concern different persons and periods.
    for (const TBonusSales& s : GetSales(ACompanyId, 0, 0, 0))
        stored.insert(SalesKey(s));
    for (const TBonusSales& s : result.Sales)
        if (stored.contains(SalesKey(s)))
            result.Errors << Format(QStringLiteral("%s, %s, %s - taki wpis już jest w rejestrze sprzedaży (plik zaimportowany wcześniej?)."),
                                    s.PersonName, s.PeriodText(), FormatZloty(s.Amount));
    // Each person's sales bonuses read once for all of the person's rows.
    QHash<qint32, TBonusGrants> grants;
    for (const TBonusSales& s : result.Sales) {
        auto it = grants.find(s.PersonId);
        if (it == grants.end())
            it = grants.insert(s.PersonId, SalesGrants(s.PersonId));
        // The refusal becomes an error line with the person's name and the loop goes on to the
        // next row. Other kinds of exception are not caught and end the import.
        try {
            CheckSalesNotUsed(*it, s.DateFrom, s.DateTo);
        } catch (const EPayrollError& e) {
            result.Errors << s.PersonName + QStringLiteral(": ") + e.Message();
        }
    }
    // A single error holds back all rows, so a corrected file can be imported again without
    // meeting rows saved by the first attempt.
    if (!result.Errors.isEmpty())
        return result;
    const TDateTime at = FPayroll->Now();
    RunInTransaction(FPayroll->Connection(), [&] {
        QList<qint32> persons;
        // Taken by reference so that the ids set by WriteSales reach the returned result.
        // Recalculation waits until the rows are all in, so a person's total already includes each
        // of that person's new entries.
        for (TBonusSales& s : result.Sales) {
            WriteSales(s, AUser, at);
            persons << s.PersonId;
        }
        Recalculate(persons);
    });
    return result;
}

Currency TPayrollBonusRepository::SalesTotal(qint32 APersonId, TDateTime AFrom, TDateTime ATo)
{
    return BonusSalesTotal(*FPayroll, APersonId, AFrom, ATo);
}

// ---- the computation on payroll data --------------------------------------------------------------------

Currency BonusSalesTotal(TPayrollRepository& ARepository, qint32 APersonId, TDateTime AFirstDay, TDateTime ALastDay)
{
    const TDateTime first = DateOf(AFirstDay), last = DateOf(ALastDay);
    // No person, no first day or a reversed range gives zero without a query.
    if (APersonId == 0 || first == 0 || first > last)
        return {};
    // Picks entries that overlap the range, including those that begin before it or end after it.
    auto q = std::make_unique<TDbQuery>(ARepository.Connection(), QStringLiteral("SELECT data_od, data_do, kwota FROM premia_sprzedaz WHERE id_umowa_wykonawca = :id_osoby "
                                                 "AND data_do >= :od AND data_od <= :do"));
    SetParamInt(*q, Par("id_osoby"), APersonId);
    SetParamDate(*q, Par("od"), first);
    SetParamDate(*q, Par("do"), last);
    Currency total;
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next()) {
        TBonusSales s;
        s.DateFrom = PayrollRowDay(row, "data_od");
        s.DateTo = PayrollRowDay(row, "data_do");
        s.Amount = row.Money("kwota");
        // An entry may reach past either end of the range, so what is added is the amount AmountIn
        // counts for these days, not the entry's full amount.
        total += s.AmountIn(first, last);
    }
    return total;
}

Currency MonthlySalaryOfTerms(const TEmploymentTerms& ATerms, TDateTime ADay)
{
    // Monthly pay is used as it stands. An hourly rate is turned into a month's pay from the norm
    // hours of the month of ADay, so the same rate gives different results in months of different
    // length.
    if (ATerms.PayKind != TEmploymentPayKind::epkHourly)
        return ATerms.MonthlySalary;
    // Guards the division below; terms without a usable working-time fraction count as no salary.
    if (ATerms.WorkTimeDenominator < 1)
        return {};
    int year = 0, month = 0, day = 0;
    DecodeDate(ADay, year, month, day);
    const qint64 hours = MonthNormHours(year, month);
    // Hours are multiplied by the numerator before dividing, which avoids rounding a fraction of
    // the hours too early. A rate of 30.00 with 168 norm hours and half time gives 30.00 * 168 * 1
    // / 2 = 2520.00.
    return RoundMoney(Currency::MulDiv(ATerms.HourlyRate, hours * ATerms.WorkTimeNumerator, ATerms.WorkTimeDenominator, TRoundingMode::HalfEven));
}

TBonusComputation ComputeBonusGrant(TPayrollRepository& ARepository, const TBonusType& AType, const TBonusGrant& AGrant,
                                    const TEmploymentContract& AContract, const TAbsenceDays& AAbsenceDays)
{
    // Collects what the type's method needs and leaves the arithmetic to ComputeBonus. Times of
    // day are dropped so that the day count below comes out whole.
    const TDateTime from = DateOf(AGrant.ForFrom), to = DateOf(AGrant.ForTo);
    Currency salary;
    if (AType.Method == TBonusMethod::bmPercent) {
        // The salary is taken from the terms in force on the last day of the period, so a raise
        // within the period counts for the whole bonus. Other methods leave the salary at zero and
        // skip reading the contract changes.
        salary = MonthlySalaryOfTerms(EmploymentTermsOn(ARepository.GetChanges(AContract.Id), AContract, to), to);
    }
    Currency sales;
    // A positive sales figure entered on the grant takes the place of the register; otherwise the
    // person's entries for the period are summed.
    if (AType.Method == TBonusMethod::bmSales)
        sales = AGrant.Sales > Currency() ? AGrant.Sales : BonusSalesTotal(ARepository, AContract.PersonId, from, to);
    const int absences = BonusAbsenceDays(AType, AAbsenceDays, from, to);
    // Both end days count, hence the added one: 1 to 31 March gives 30 + 1 = 31 days.
    return ComputeBonus(AType, AGrant, salary, sales, absences, int(to - from) + 1);
}
