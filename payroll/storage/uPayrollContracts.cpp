// Employment contracts and their dated changes of terms: the reads, the numbering, the contract of the
// month's one-off payments and the warnings the contract window shows.

#include "payroll/storage/uPayrollRepository.h"

#include "payroll/contracts/uPayrollRecordColumns.h"
#include "payroll/storage/uPayrollStoreInternal.h"

#include "db/uDbColumnMap.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollAdditionsLink.h"
#include "users/uUsers.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <QScopeGuard>
#include <utility>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Ends in "WHERE ", so a caller appends its condition and its order. ReadContract fills the
// contract from these rows through ContractMap, so a column added to the map has to be added here
// too. The inner join brings the person's surname and first name; a contract whose person row is
// gone would drop out of the result.
const char* const ContractSelect =
    "SELECT u.id, u.id_firma, u.id_umowa_wykonawca, u.numer, u.rodzaj, u.data_zawarcia, u.data_rozpoczecia, "
    "u.data_zakonczenia, u.stanowisko, u.etat_licznik, u.etat_mianownik, u.sposob_wynagrodzenia, u.wynagrodzenie, "
    "u.stawka_godzinowa, u.koszty, u.prawa_autorskie, u.uwagi, u.utworzyl, u.data_utworzenia, u.zmienil, "
    "u.data_modyfikacji, u.wersja, u.ubezpieczenie_chorobowe_od, u.bez_okresu_wyczekiwania, "
    "u.dni_chorobowe_poprzednio, u.staz_przed_umowa, u.wyksztalcenie, u.pierwsza_praca, u.system_czasu_pracy, "
    "u.okres_rozliczeniowy, u.praca_nocna_8, u.kod_zawodu, u.rozwiazanie_tryb, u.rozwiazanie_podstawa, "
    "u.rozwiazanie_podstawa_opis, u.rozwiazanie_strona, u.warunki_szczegolne, u.zwolnienie_fp_do, u.miejsce_pracy, "
    "u.rozliczana_od, w.nazwisko, w.imie FROM umowa_o_prace u JOIN umowa_wykonawca w ON w.id = u.id_umowa_wykonawca "
    "WHERE ";

// The contract's columns an update writes; an insert adds the company and the creation.
const TDbColumnMap<TEmploymentContract> ContractMap =
    TDbColumnMap<TEmploymentContract>()
        .Int("id_umowa_wykonawca", &TEmploymentContract::PersonId)
        .Text("numer", &TEmploymentContract::Number)
        .Coded("rodzaj", &TEmploymentContract::Kind, EmploymentKindToDb, EmploymentKindFromDb)
        .Day("data_zawarcia", &TEmploymentContract::ConclusionDate)
        .Day("data_rozpoczecia", &TEmploymentContract::StartDate)
        .Day("data_zakonczenia", &TEmploymentContract::EndDate)
        .Text("stanowisko", &TEmploymentContract::Position)
        .Int("etat_licznik", &TEmploymentContract::WorkTimeNumerator)
        .Int("etat_mianownik", &TEmploymentContract::WorkTimeDenominator)
        .Coded("sposob_wynagrodzenia", &TEmploymentContract::PayKind, EmploymentPayKindToDb, EmploymentPayKindFromDb)
        .Money("wynagrodzenie", &TEmploymentContract::MonthlySalary)
        .Money("stawka_godzinowa", &TEmploymentContract::HourlyRate)
        .Coded("koszty", &TEmploymentContract::CostsKind, EmploymentCostsKindToDb, EmploymentCostsKindFromDb)
        .Int("prawa_autorskie", &TEmploymentContract::CopyrightPercent)
        .Text("uwagi", &TEmploymentContract::Notes)
        .Day("ubezpieczenie_chorobowe_od", &TEmploymentContract::SicknessInsuredFrom)
        .Flag("bez_okresu_wyczekiwania", &TEmploymentContract::NoWaitingPeriod)
        .Int("dni_chorobowe_poprzednio", &TEmploymentContract::PreviousSickDays)
        .Int("staz_przed_umowa", &TEmploymentContract::PriorExperienceMonths)
        .Coded("wyksztalcenie", &TEmploymentContract::Education, EducationLevelToDb, EducationLevelFromDb)
        .Flag("pierwsza_praca", &TEmploymentContract::FirstJob)
        .Coded("system_czasu_pracy", &TEmploymentContract::WorkTimeSystem, WorkTimeSystemToDb, WorkTimeSystemFromDb)
        .Int("okres_rozliczeniowy", &TEmploymentContract::SettlementMonths)
        .Flag("praca_nocna_8", &TEmploymentContract::LimitedNightWork)
        .Text("kod_zawodu", &TEmploymentContract::OccupationCode)
        .Text("rozwiazanie_tryb", &TEmploymentContract::TerminationModeCode)
        .Text("rozwiazanie_podstawa", &TEmploymentContract::TerminationLegalCode)
        .Text("rozwiazanie_podstawa_opis", &TEmploymentContract::TerminationLegalText)
        .Int("rozwiazanie_strona", &TEmploymentContract::TerminationInitiatedBy)
        .Flag("warunki_szczegolne", &TEmploymentContract::SpecialConditions)
        .Day("zwolnienie_fp_do", &TEmploymentContract::FundsExemptTo)
        .Text("miejsce_pracy", &TEmploymentContract::WorkPlace)
        .Day("rozliczana_od", &TEmploymentContract::SettledFrom);

// A dated change of terms as its insert writes it (its update leaves the contract as it is).
const TDbColumnMap<TEmploymentChange> ChangeMap = TDbColumnMap<TEmploymentChange>()
                                                      .Int("id_umowa_o_prace", &TEmploymentChange::ContractId)
                                                      .Day("obowiazuje_od", &TEmploymentChange::ValidFrom)
                                                      .Text("stanowisko", &TEmploymentChange::Position)
                                                      .Int("etat_licznik", &TEmploymentChange::WorkTimeNumerator)
                                                      .Int("etat_mianownik", &TEmploymentChange::WorkTimeDenominator)
                                                      .Money("wynagrodzenie", &TEmploymentChange::MonthlySalary)
                                                      .Money("stawka_godzinowa", &TEmploymentChange::HourlyRate)
                                                      .Text("uwagi", &TEmploymentChange::Notes);

// A template because two kinds of row come in: the driver-neutral TDbRow and SQLite's
// TSQLiteNamedRow. Both database paths of ReadCompanyContracts thus fill a contract by the same
// code.
template <class TRow>
TEmploymentContract ReadContract(const TRow& r)
{
    TEmploymentContract c;
    PayrollRowCompanyRecord(r, ContractMap, c);
    c.PersonName = PayrollRowPersonName(r);
    return c;
}

// Opens the query itself, so the caller binds its parameters first and does not open it. The one
// row object is made before the loop and reads whatever record the query stands on.
TEmploymentContracts ReadContracts(TDbQuery& AQuery)
{
    TEmploymentContracts list;
    TDbRow row(AQuery);
    for (AQuery.Open(); !AQuery.Eof(); AQuery.Next())
        list << ReadContract(row);
    return list;
}

// The lowest id among the contracts that pass AWhich.
template <typename F>
std::optional<qint32> LowestId(const TEmploymentContracts& AContracts, F AWhich)
{
    // Stays empty when no contract passes, which the caller has to tell from a found id. The list
    // comes ordered by start date, not by id, so it is searched to its end: with ids 12, 7 and 9,
    // where 7 fails the test, the result is 9.
    std::optional<qint32> best;
    for (const TEmploymentContract& c : AContracts)
        if (AWhich(c) && (!best || c.Id < *best))
            best = c.Id;
    return best;
}

} // namespace

TContractPersons TPayrollRepository::GetEmployees(qint32 ACompanyId, bool AIncludeInactive)
{
    // The kept list is asked for only when inactive persons are wanted too. A request for the
    // active ones alone goes to FPersons, which gets the flag.
    if (const TContractPersons* kept = AIncludeInactive ? KeptCompanyPersons(ACompanyId) : nullptr)
        return *kept;
    return FPersons->GetPersons(ACompanyId, AIncludeInactive);
}

TEmploymentContracts TPayrollRepository::GetContracts(qint32 ACompanyId, qint32 APersonId)
{
    // Stands before the kept lists, so an answer from memory passes the same check of rights as
    // one from the database.
    RequirePayrollDataRead<EPayrollError>(EmploymentContractReadFunctions());
    // The kept list covers a whole company, hence it serves only APersonId 0. A null pointer means
    // nothing is kept, and the read goes on below.
    if (const TEmploymentContracts* kept = APersonId == 0 ? KeptCompanyContracts(ACompanyId) : nullptr)
        return *kept;
    // While FApprovedReads is set, the contracts of one person are read once per company and
    // person and then repeated from the map. An empty list is stored as well, so a person without
    // contracts does not cost a query each time.
    if (FApprovedReads && APersonId != 0) {
        const QPair<qint32, qint32> key(ACompanyId, APersonId);
        if (const auto it = FApprovedReads->PersonContracts.constFind(key); it != FApprovedReads->PersonContracts.cend())
            return *it;
        return *FApprovedReads->PersonContracts.insert(key, ReadCompanyContracts(ACompanyId, APersonId));
    }
    return ReadCompanyContracts(ACompanyId, APersonId);
}

// The plain read behind GetContracts, without its check of rights and its kept lists. APersonId 0
// means the whole company. The latest start comes first, and the higher id first among contracts
// starting on one day.
TEmploymentContracts TPayrollRepository::ReadCompanyContracts(qint32 ACompanyId, qint32 APersonId)
{
    QString sql = QString::fromLatin1(ContractSelect) + QStringLiteral("u.id_firma = :id_firma");
    if (APersonId != 0)
        sql += QStringLiteral(" AND u.id_umowa_wykonawca = :id_osoby");
    sql += QStringLiteral(" ORDER BY u.data_rozpoczecia DESC, u.id DESC");
    if (FConnection->IsSQLite()) {
        // Straight from SQLite's statement: the company's windows and the day pipeline read every contract.
        TSQLiteRows q(*FConnection, sql);
        q.SetInt(QStringLiteral("id_firma"), ACompanyId);
        q.SetInt(QStringLiteral("id_osoby"), APersonId);
        TEmploymentContracts list;
        const TSQLiteNamedRow row(q);
        for (q.Open(); !q.Eof(); q.Next())
            list << ReadContract(row);
        return list;
    }
    auto q = NewQuery(sql);
    q->ParamByName(QStringLiteral("id_firma")).SetAsInteger(ACompanyId);
    if (APersonId != 0)
        q->ParamByName(QStringLiteral("id_osoby")).SetAsInteger(APersonId);
    return ReadContracts(*q);
}

// Returns false for an unknown id and then sets AContract to a default contract, so whatever the
// caller held in it is lost.
bool TPayrollRepository::FindContract(qint32 AId, TEmploymentContract& AContract)
{
    RequirePayrollDataRead<EPayrollError>(EmploymentContractReadFunctions());
    if (FApprovedReads) {
        auto it = FApprovedReads->Contracts.find(AId);
        if (it == FApprovedReads->Contracts.end()) {
            // On a miss the method calls itself to read the database. FApprovedReads is cleared
            // for that call, otherwise it would enter this branch again and never reach the query.
            // The guard puts the pointer back even when the read throws, and the local pointer
            // still gives access to the map meanwhile.
            TApprovedReads* const reads = std::exchange(FApprovedReads, nullptr);
            const auto restore = qScopeGuard([&] { FApprovedReads = reads; });
            TEmploymentContract c;
            // A contract that was not found is stored as an empty optional, so the same missing id
            // is not looked up in the database a second time.
            it = reads->Contracts.insert(AId, FindContract(AId, c) ? std::optional(c) : std::nullopt);
        }
        AContract = it->value_or(TEmploymentContract());
        return it->has_value();
    }
    auto q = NewQuery(QString::fromLatin1(ContractSelect) + QStringLiteral("u.id = :id ORDER BY u.data_rozpoczecia DESC, u.id DESC"));
    q->ParamByName(QStringLiteral("id")).SetAsInteger(AId);
    const TEmploymentContracts found = ReadContracts(*q);
    AContract = found.isEmpty() ? TEmploymentContract() : found.first();
    return !found.isEmpty();
}

namespace {

// The running number of "<prefix>n<suffix>", or -1 for a number of another form.
qint64 PayrollRunningNumber(const QString& ANumber, const QString& APrefix, const QString& ASuffix)
{
    // The length test keeps prefix and suffix from sharing characters. "UP/2024" starts with "UP/"
    // and ends with "/2024", but has 7 characters where at least 8 are needed. Without the test
    // the length handed to mid would be -1, which Qt takes as "to the end", and the year 2024
    // would pass for a running number.
    if (ANumber.size() < APrefix.size() + ASuffix.size() || !ANumber.startsWith(APrefix, Qt::CaseSensitive)
        || !ANumber.endsWith(ASuffix, Qt::CaseSensitive))
        return -1;
    bool ok = false;
    // "UP/12/2024" gives 12. An empty middle, letters in it or a value beyond 32 bits make toInt
    // fail and give -1, which never raises a largest number counted from 0.
    const qint32 running = ANumber.mid(APrefix.size(), ANumber.size() - APrefix.size() - ASuffix.size()).toInt(&ok);
    return ok ? running : -1;
}

} // namespace

// The outermost scope creates the list of numberings and owns it. A scope opened inside finds the
// list, is not its owner, and leaves it in place when it ends, so the numbers stay remembered
// until the outer scope closes.
TPayrollRepository::TNumberingScope::TNumberingScope(TPayrollRepository& ARepo) : FRepo(ARepo), FOwner(!ARepo.FNumbering)
{
    if (FOwner)
        FRepo.FNumbering = std::make_unique<std::vector<TNumbering>>();
}

TPayrollRepository::TNumberingScope::~TNumberingScope()
{
    // After the reset NumberSaved does nothing and NextDocumentNumber scans the table for each
    // number again.
    if (FOwner)
        FRepo.FNumbering.reset();
}

// Tells an open numbering scope that a number is really stored; without a scope there is nothing
// to update. A number of another prefix or year parses to -1 and leaves Largest as it was. With
// Largest 7, saving "UP/9/2024" raises it to 9, so the search for the next number begins at 10.
void TPayrollRepository::NumberSaved(const char* ATable, qint32 ACompanyId, const QString& ANumber)
{
    if (!FNumbering)
        return;
    for (TNumbering& n : *FNumbering)
        if (n.CompanyId == ACompanyId && n.Table == QLatin1String(ATable))
            n.Largest = std::max(n.Largest, PayrollRunningNumber(ANumber, n.Prefix, n.Suffix));
}

// Gives the prefix, one more than the largest running number of the year, and "/year". Gaps are
// not filled: with 1, 2 and 5 stored the next is 6, and a year without numbers starts at 1.
// Nothing is reserved here, so the save has to test the number again.
QString TPayrollRepository::NextDocumentNumber(const char* ATable, const QString& APrefix, qint32 ACompanyId, int AYear)
{
    const QString suffix = QLatin1Char('/') + QString::number(AYear);
    if (FNumbering)
        for (TNumbering& n : *FNumbering)
            if (n.CompanyId == ACompanyId && n.Prefix == APrefix && n.Suffix == suffix && n.Table == QLatin1String(ATable)) {
                // A number given out and not saved (its unit rolled back) is given again.
                qint64 next = n.Largest + 1;
                // The remembered largest can lag behind the table, so candidates are tried against
                // the database until one is free. The id 0 stands for a record not stored yet and
                // therefore excludes no row.
                while (DocumentNumberTaken(ATable, ACompanyId, APrefix + QString::number(next) + suffix, 0))
                    ++next;
                // Remembers the value just below the number given, as only NumberSaved may move
                // past it. With Largest 4 and number 5 taken, 6 is given and Largest becomes 5;
                // asked again before a save, the method gives 6 once more.
                n.Largest = next - 1;
                return APrefix + QString::number(next) + suffix;
            }
    // The table name is put into the text because SQL cannot bind a name as a parameter; it has to
    // be a constant of the code, as in NextContractNumber.
    auto q = NewQuery(QStringLiteral("SELECT numer FROM %1 WHERE id_firma = :id_firma").arg(QLatin1String(ATable)));
    q->ParamByName(QStringLiteral("id_firma")).SetAsInteger(ACompanyId);
    // Starting from 0 makes the first number 1 when the table is empty or holds only numbers of
    // another form, which count as -1.
    qint64 largest = 0;
    for (q->Open(); !q->Eof(); q->Next())
        largest = std::max(largest, PayrollRunningNumber(q->Fields(0).AsString(), APrefix, suffix));
    // Within a scope the result of the scan is remembered, so the next call for this table,
    // company, prefix and year takes the short way above.
    if (FNumbering)
        FNumbering->push_back({QLatin1String(ATable), APrefix, suffix, ACompanyId, largest});
    return APrefix + QString::number(largest + 1) + suffix;
}

// Numbers are unique within one company and one table. AId leaves out the record being saved,
// otherwise a contract stored under its unchanged number would collide with itself.
bool TPayrollRepository::DocumentNumberTaken(const char* ATable, qint32 ACompanyId, const QString& ANumber, qint32 AId)
{
    auto q = NewQuery(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id_firma = :id_firma AND numer = :numer AND id <> :id").arg(QLatin1String(ATable)));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    SetParamText(*q, QStringLiteral("numer"), ANumber);
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    return q->Fields(0).AsInteger() > 0;
}

// The table name has to match the one SaveContract gives to NumberSaved, as the remembered
// numbering is found by it. The first number of 2024 is "UP/1/2024".
QString TPayrollRepository::NextContractNumber(qint32 ACompanyId, int AYear)
{
    return NextDocumentNumber("umowa_o_prace", QStringLiteral("UP/"), ACompanyId, AYear);
}

// Decides which one of a person's parallel contracts carries the month's one-off payments.
// Contracts active on the payment date go first, then those overlapping the month, and the lowest
// id wins. With contracts 11 and 14 both active on the payment day, 11 gets true and 14 gets
// false, so items with the same month and payment date agree on one contract.
bool TPayrollRepository::IsGrantContract(const TPayrollItem& AItem, const TEmploymentContract& AContract)
{
    // Without a person there is no set of contracts to choose from, and without a year and month
    // the dates below cannot be built.
    if (AContract.PersonId == 0 || AItem.Year == 0 || AItem.Month == 0)
        return false;
    const TDateTime first = EncodeDate(AItem.Year, AItem.Month, 1);
    const TDateTime last = EncodeDate(AItem.Year, AItem.Month, QDate(AItem.Year, AItem.Month, 1).daysInMonth());
    const TEmploymentContracts contracts = GetContracts(AContract.CompanyId, AContract.PersonId);
    std::optional<qint32> chosen;
    // An item without a payment date skips this step and is decided by the month alone. The same
    // happens when no contract is active on that date, for instance when the payment falls after
    // the contract's end.
    if (AItem.PaymentDate != 0) {
        const TDateTime paid = AItem.PaymentDate;
        chosen = LowestId(contracts, [&](const TEmploymentContract& c) { return c.ActiveOn(paid); });
    }
    if (!chosen)
        chosen = LowestId(contracts, [&](const TEmploymentContract& c) {
            // Two periods overlap when each starts no later than the other ends; an end date of 0
            // means an open contract. For March, a contract ending on 1 March still counts and one
            // starting on 1 April does not.
            return DateOf(c.StartDate) <= last && (c.EndDate == 0 || DateOf(c.EndDate) >= first);
        });
    // When no stored contract fits even the month, the contract asked about is accepted, so the
    // payments are not left without one.
    return !chosen || *chosen == AContract.Id;
}

namespace {

// Stops before the WHERE, unlike ContractSelect, because GetCompanyChanges has to add a join
// first.
const char* const ChangeSelect =
    "SELECT z.id, z.id_umowa_o_prace, z.obowiazuje_od, z.stanowisko, z.etat_licznik, z.etat_mianownik, z.wynagrodzenie, "
    "z.stawka_godzinowa, z.uwagi, z.utworzyl, z.data_utworzenia FROM umowa_o_prace_zmiana z ";

// The id and the creation columns are read apart from ChangeMap, which holds just the terms and
// the contract they belong to.
TEmploymentChange ReadEmploymentChange(const TDbRow& r)
{
    TEmploymentChange c;
    c.Id = r.Int("id");
    ChangeMap.Read(r, c);
    c.CreatedBy = r.Text("utworzyl");
    c.CreatedAt = r.DateTime("data_utworzenia");
    return c;
}

} // namespace

// Gives the changes of one contract, oldest first. A contract not saved yet has id 0 and gets an
// empty list without a query, which SaveContract relies on for a new contract.
TEmploymentChanges TPayrollRepository::GetChanges(qint32 AContractId)
{
    TEmploymentChanges list;
    if (AContractId == 0)
        return list;
    // The optional tells "kept, with no changes" from "not kept": an empty list is a valid answer
    // and ends the search here.
    if (std::optional<TEmploymentChanges> kept = KeptChanges(AContractId))
        return *kept;
    auto q = NewQuery(QLatin1String(ChangeSelect) + QStringLiteral("WHERE z.id_umowa_o_prace = :id ORDER BY z.obowiazuje_od, z.id"));
    q->ParamByName(QStringLiteral("id")).SetAsInteger(AContractId);
    TDbRow r(*q);
    for (q->Open(); !q->Eof(); q->Next())
        list << ReadEmploymentChange(r);
    return list;
}

// Reads the changes of a whole company in one query instead of one per contract. Within a contract
// the order is that of GetChanges. A contract without changes has no entry in the hash, so a
// caller has to treat a missing key as an empty list.
QHash<qint32, TEmploymentChanges> TPayrollRepository::GetCompanyChanges(qint32 ACompanyId)
{
    QHash<qint32, TEmploymentChanges> byContract;
    auto q = NewQuery(QLatin1String(ChangeSelect) +
                      QStringLiteral("JOIN umowa_o_prace u ON u.id = z.id_umowa_o_prace WHERE u.id_firma = :id_firma "
                                     "ORDER BY z.id_umowa_o_prace, z.obowiazuje_od, z.id"));
    q->ParamByName(QStringLiteral("id_firma")).SetAsInteger(ACompanyId);
    TDbRow r(*q);
    for (q->Open(); !q->Eof(); q->Next()) {
        const TEmploymentChange c = ReadEmploymentChange(r);
        byContract[c.ContractId] << c;
    }
    return byContract;
}

// The base terms come from AContract as passed, the changes from storage by its id. A contract
// edited in a window and not yet saved is thus judged with its new base terms and its stored
// changes.
TEmploymentTerms TPayrollRepository::TermsOn(const TEmploymentContract& AContract, TDateTime ADate)
{
    return EmploymentTermsOn(GetChanges(AContract.Id), AContract, ADate);
}

// Collects texts to show and does not block a save. The settlement period is checked first, before
// the early returns, so an hourly contract gets that warning too.
QStringList TPayrollRepository::ContractWarnings(const TEmploymentContract& AContract, TDateTime ADate)
{
    QStringList warnings;
    if (AContract.WorkTimeSystem == TWorkTimeSystem::wtsEquivalent && AContract.SettlementMonths > 1)
        warnings << Format(QStringLiteral("System równoważny z okresem rozliczeniowym %d mies. - tylko w szczególnie "
                                          "uzasadnionych przypadkach (do 3 miesięcy) albo przy pracach sezonowych lub "
                                          "zależnych od warunków atmosferycznych (do 4) - art. 135 § 2-3 KP."),
                           {AContract.SettlementMonths});
    // The minimum wage is compared with a monthly salary only. Without rates, or with a
    // denominator that cannot divide, the check is left out and the warnings found so far are
    // returned.
    if (!FRates || AContract.PayKind != TEmploymentPayKind::epkMonthly || AContract.WorkTimeDenominator <= 0)
        return warnings;
    // Without a date the contract is judged on its first day. If that is not filled in either,
    // there is no day to take the rates for.
    const TDateTime day = ADate != 0 ? ADate : AContract.StartDate;
    if (day == 0)
        return warnings;
    try {
        const TPayrollRates rates = FRates->RatesOn(day);
        const TEmploymentTerms terms = TermsOn(AContract, day);
        // Checked again because a dated change may have replaced the working time tested above,
        // and these terms are the ones divided by.
        if (terms.WorkTimeDenominator <= 0)
            return warnings;
        // The exact share of the minimum wage rounded once to the grosz: MulDiv over a hundred times the
        // denominator gives whole grosze, which go back to the amount's scale.
        const Currency grosze = Currency::MulDiv(rates.MinimumWage, terms.WorkTimeNumerator,
                                                 std::int64_t(terms.WorkTimeDenominator) * 100, TRoundingMode::HalfAwayFromZero);
        // The raw amount has four decimal places, hence the factor of 100 to and from grosze. A
        // minimum wage of 4000.00 at 1/3 time is 40 000 000 raw; divided by 300 it gives 133 333
        // grosze, and times 100 the amount 1333.33.
        const Currency minimum = Currency::FromRaw(grosze.Raw() * 100);
        // A salary of zero counts as not filled in and gives no warning; one equal to the minimum
        // passes.
        if (terms.MonthlySalary > Currency() && terms.MonthlySalary < minimum)
            warnings << Format(QStringLiteral("Wynagrodzenie %s jest niższe niż minimalne przy etacie %s (%s)."),
                               {FormatZloty(terms.MonthlySalary), terms.WorkTimeText(), FormatZloty(minimum)});
    } catch (const EPayrollError& e) {
        // A payroll error raised while the rates or terms are read becomes one more warning, so
        // the caller still gets its list. Exceptions of other types go on to the caller.
        warnings << e.Message();
    }
    return warnings;
}

// ---- writes ----------------------------------------------------------------------------------------------

namespace {

// Has to stay below ContractMap: objects at namespace scope in one source file are initialised in
// the order of their definitions, and this list is built from the map.
const QStringList ContractWriteColumns = ContractMap.Names() << QStringLiteral("zmienil") << QStringLiteral("data_modyfikacji");

// One binder for the insert and the update, so it sets the parameters of both: the update's text
// has no :id_firma and the insert's has no :id.
void BindContract(TDbQuery& Q, const TEmploymentContract& C, const QString& AUser, TDateTime AAt)
{
    // Stored in whole grosze.
    TEmploymentContract stored = C;
    // The rounding is done on a copy, so the contract in memory keeps its amounts. SaveContract
    // reads the row back at the end, which is how its caller gets the rounded ones.
    stored.MonthlySalary = RoundMoney(C.MonthlySalary);
    stored.HourlyRate = RoundMoney(C.HourlyRate);
    SetParamInt(Q, QStringLiteral("id_firma"), C.CompanyId);
    ContractMap.Bind(Q, stored);
    PayrollBindNewRowAudit(Q, AUser, AAt);
    SetParamInt(Q, QStringLiteral("wersja"), C.Version);
    SetParamInt(Q, QStringLiteral("id"), C.Id);
}

void RequireContractRight(TUserPermission ARight)
{
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, ARight);
}

} // namespace

// Zero is what lets SaveContract change the person or the pay kind and lets DeleteContract delete.
int TPayrollRepository::ContractItemCount(qint32 AContractId)
{
    return LoadItems(QStringLiteral("p.id_umowa_o_prace = :id"), {QStringLiteral("id")}, {AContractId}).size();
}

// The checks and the write work on the normalised copy c; AContract is filled again from the
// stored row after the transaction. Id 0 means a new contract. The order is rights, validation,
// person, stored version, dated changes, number, and then the write.
void TPayrollRepository::SaveContract(TEmploymentContract& AContract, const QString& AUser)
{
    RequireContractRight(AContract.Id == 0 ? upAdd : upEdit);
    TEmploymentContract c = NormalizeEmploymentContract(AContract);
    const TPayrollValidationResult valid = ValidateEmploymentContract(c);
    if (!valid.Valid)
        throw EPayrollError(valid.Message);
    TContractPerson person;
    // A person of another company is refused like an unknown one, so a contract cannot join two
    // companies' data.
    if (!FPersons->FindPerson(c.PersonId, person) || person.CompanyId != c.CompanyId)
        throw EPayrollError(QStringLiteral("Pracownik umowy nie należy do firmy."));
    TEmploymentContract stored;
    if (c.Id != 0) {
        if (!FindContract(c.Id, stored))
            throw EPayrollError(QStringLiteral("Nie znaleziono umowy o pracę - mogła zostać usunięta."));
        // Compared here to name the other user before anything is written. The update's own
        // condition repeats the test for a change made between this read and the write.
        if (stored.Version != c.Version)
            throw EPayrollConflictError(QStringLiteral("Umowę %1 zmienił w międzyczasie inny użytkownik (%2) - zamknij okno i otwórz ją ponownie.")
                                            .arg(stored.Number, stored.ModifiedBy));
        // Once payroll items refer to the contract, its person and pay kind are fixed; its other
        // terms can still be edited.
        if (ContractItemCount(c.Id) > 0 && (stored.PersonId != c.PersonId || stored.PayKind != c.PayKind))
            throw EPayrollError(QStringLiteral("Umowa jest na listach płac - pracownika i sposobu wynagradzania nie można zmienić "
                                               "(zmianę warunków wpisz jako zmianę od dnia)."));
    }
    // A change must begin after the contract does. With a start on 1 March, a stored change from 1
    // March is refused and one from 2 March passes. Moving the start of an existing contract is
    // what can bring this about.
    for (const TEmploymentChange& change : GetChanges(c.Id))
        if (DateOf(change.ValidFrom) <= DateOf(c.StartDate))
            throw EPayrollError(QStringLiteral("Umowa ma zmianę warunków obowiązującą przed dniem rozpoczęcia albo w tym dniu - popraw datę zmiany."));
    if (DocumentNumberTaken("umowa_o_prace", c.CompanyId, c.Number, c.Id))
        throw EPayrollError(QStringLiteral("Umowa o numerze %1 już jest - zmień numer.").arg(c.Number));
    const TDateTime at = Now();
    const QString user = AUser.trimmed();

    // The row and the recalculation it causes share one transaction, so a failure in the
    // recalculation also undoes the write.
    InTransaction([&] {
        if (c.Id != 0) {
            QStringList sets;
            for (const QString& column : ContractWriteColumns)
                sets << column + QStringLiteral(" = :") + column;
            // The version in the condition detects a concurrent save. Two windows load version 3:
            // the first save makes it 4, the second finds no row with version 3, affects none and
            // ends in the conflict error.
            auto q = NewQuery(QStringLiteral("UPDATE umowa_o_prace SET ") + sets.join(QStringLiteral(", ")) +
                              QStringLiteral(", wersja = wersja + 1 WHERE id = :id AND wersja = :wersja"));
            BindContract(*q, c, user, at);
            q->ExecSQL();
            if (q->RowsAffected() == 0)
                throw EPayrollConflictError(
                    QStringLiteral("Umowę %1 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz ją ponownie.").arg(c.Number));
        } else {
            QStringList columns{QStringLiteral("id_firma")};
            columns << ContractWriteColumns << QStringLiteral("utworzyl") << QStringLiteral("data_utworzenia") << QStringLiteral("wersja");
            // Set before the insert because BindContract binds c.Version; a new row starts at 0
            // whatever the caller passed.
            c.Version = 0;
            c.Id = DbInsertReturningId(*FConnection, QStringLiteral("umowa_o_prace"), columns,
                                       [&](TDbQuery& Q) { BindContract(Q, c, user, at); });
        }
        RecalculateCausedBy(c.PersonId);
        // When the contract moved to another person, both are recalculated, as the former one
        // loses it. For a new contract stored is still empty and the step is skipped.
        if (stored.Id != 0 && stored.PersonId != c.PersonId)
            RecalculateCausedBy(stored.PersonId);
    });
    // Called after the transaction, so a number whose write was rolled back does not count as
    // used.
    NumberSaved("umowa_o_prace", c.CompanyId, c.Number);
    // Brings the caller the new version, the audit data and the rounded amounts, which its next
    // save needs to pass the version check.
    if (!FindContract(c.Id, AContract))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanej umowy o pracę."));
}

// An unknown id ends quietly, as the contract is already gone. One with payroll items is refused.
void TPayrollRepository::DeleteContract(qint32 AId)
{
    RequireContractRight(upDelete);
    TEmploymentContract c;
    if (!FindContract(AId, c))
        return;
    if (ContractItemCount(AId) > 0)
        throw EPayrollError(QStringLiteral("Umowa %1 jest na listach płac - nie można jej usunąć (można wpisać datę zakończenia).").arg(c.Number));
    InTransaction([&] {
        // The rows that refer to the contract go first, then the contract itself.
        auto q = NewQuery(QStringLiteral("DELETE FROM umowa_o_prace_zmiana WHERE id_umowa_o_prace = :id"));
        SetParamInt(*q, QStringLiteral("id"), AId);
        q->ExecSQL();
        // The hook is optional and an empty one is skipped. It gets the same connection, so its
        // deletes belong to this transaction.
        if (const auto& rows = TPayrollAdditionsLink::Global().DeleteContractRows)
            rows(*FConnection, AId);
        q->SetSQL(QStringLiteral("DELETE FROM umowa_o_prace WHERE id = :id"));
        SetParamInt(*q, QStringLiteral("id"), AId);
        q->ExecSQL();
        // The person's id comes from the contract read before the delete, since the row no longer
        // exists here.
        RecalculateCausedBy(c.PersonId);
    });
}

void TPayrollRepository::SaveChange(TEmploymentChange& AChange, const QString& AUser)
{
    RequireContractRight(AChange.Id == 0 ? upAdd : upEdit);
    TEmploymentChange ch = AChange;
    // Cut to the whole day, because the search for another change of the same day below compares
    // for equality.
    ch.ValidFrom = DateOf(ch.ValidFrom);
    ch.Position = ch.Position.trimmed();
    ch.Notes = ch.Notes.trimmed();
    TEmploymentContract contract;
    if (!FindContract(ch.ContractId, contract))
        throw EPayrollError(QStringLiteral("Nie znaleziono umowy o pracę - zapisz najpierw umowę."));
    // The amount that the contract's pay kind does not use is cleared before validation, so an
    // hourly contract never stores a monthly salary in a change, nor the other kinds an hourly
    // rate.
    if (contract.PayKind == TEmploymentPayKind::epkHourly)
        ch.MonthlySalary = Currency();
    else
        ch.HourlyRate = Currency();
    const TPayrollValidationResult valid = ValidateEmploymentChange(ch, contract);
    if (!valid.Valid)
        throw EPayrollError(valid.Message);
    // A contract has at most one change per day, so the terms of a day are unambiguous. The change
    // being edited is left out of the comparison by its id.
    for (const TEmploymentChange& other : GetChanges(contract.Id))
        if (other.Id != ch.Id && DateOf(other.ValidFrom) == ch.ValidFrom)
            throw EPayrollError(QStringLiteral("Zmiana warunków od tego dnia już jest - popraw ją zamiast dodawać nową."));
    // Serves both statements. The update's text names neither the contract nor the creation
    // columns, so an edited change stays with its contract and keeps its creator.
    const auto bind = [&](TDbQuery& Q) {
        TEmploymentChange stored = ch;
        stored.MonthlySalary = RoundMoney(ch.MonthlySalary);
        stored.HourlyRate = RoundMoney(ch.HourlyRate);
        ChangeMap.Bind(Q, stored);
        SetParamText(Q, QStringLiteral("utworzyl"), AUser.trimmed());
        SetParamDateTime(Q, QStringLiteral("data_utworzenia"), Now());
        SetParamInt(Q, QStringLiteral("id"), ch.Id);
    };
    InTransaction([&] {
        if (ch.Id != 0) {
            auto q = NewQuery(QStringLiteral("UPDATE umowa_o_prace_zmiana SET obowiazuje_od = :obowiazuje_od, stanowisko = :stanowisko, "
                                             "etat_licznik = :etat_licznik, etat_mianownik = :etat_mianownik, wynagrodzenie = :wynagrodzenie, "
                                             "stawka_godzinowa = :stawka_godzinowa, uwagi = :uwagi WHERE id = :id"));
            bind(*q);
            q->ExecSQL();
        } else {
            ch.Id = DbInsertReturningId(*FConnection, QStringLiteral("umowa_o_prace_zmiana"),
                                        ChangeMap.Names() << QStringLiteral("utworzyl") << QStringLiteral("data_utworzenia"),
                                        bind);
        }
        RecalculateCausedBy(contract.PersonId);
    });
    // Done after the transaction, so a failed write leaves the caller's change as it was. The new
    // id makes the next save an update instead of a second insert.
    AChange = ch;
}

// Removing a change counts as editing the contract, so the edit right is asked for and not the
// delete right. An unknown id ends quietly.
void TPayrollRepository::DeleteChange(qint32 AId)
{
    RequireContractRight(upEdit);
    auto q = NewQuery(QStringLiteral("SELECT z.id_umowa_o_prace, u.id_firma, u.id_umowa_wykonawca FROM umowa_o_prace_zmiana z "
                                     "JOIN umowa_o_prace u ON u.id = z.id_umowa_o_prace WHERE z.id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        return;
    // Read before the delete, as the link from the change to its person is gone afterwards and the
    // recalculation needs it.
    const qint32 person = q->FieldByName(QStringLiteral("id_umowa_wykonawca")).AsInteger();
    q->Close();
    InTransaction([&] {
        auto del = NewQuery(QStringLiteral("DELETE FROM umowa_o_prace_zmiana WHERE id = :id"));
        SetParamInt(*del, QStringLiteral("id"), AId);
        del->ExecSQL();
        RecalculateCausedBy(person);
    });
}
