// Employment contracts and their dated changes of terms: the reads, the numbering, the contract of the
// month's one-off payments and the warnings the contract window shows.

#include "payroll/storage/uPayrollRepository.h"

#include "payroll/storage/uPayrollStoreInternal.h"

#include "payroll/model/uPayrollTypes.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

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

TEmploymentContract ReadContract(const TDbRow& r)
{
    TEmploymentContract c;
    c.Id = r.Int("id");
    c.CompanyId = r.Int("id_firma");
    c.PersonId = r.Int("id_umowa_wykonawca");
    c.Number = r.Text("numer");
    c.Kind = EmploymentKindFromDb(r.Int("rodzaj"));
    c.ConclusionDate = PayrollRowDay(r, "data_zawarcia");
    c.StartDate = PayrollRowDay(r, "data_rozpoczecia");
    c.EndDate = PayrollRowDay(r, "data_zakonczenia");
    c.Position = r.Text("stanowisko");
    c.WorkTimeNumerator = r.Int("etat_licznik");
    c.WorkTimeDenominator = r.Int("etat_mianownik");
    c.PayKind = EmploymentPayKindFromDb(r.Int("sposob_wynagrodzenia"));
    c.MonthlySalary = r.Money("wynagrodzenie");
    c.HourlyRate = r.Money("stawka_godzinowa");
    c.CostsKind = EmploymentCostsKindFromDb(r.Int("koszty"));
    c.CopyrightPercent = r.Int("prawa_autorskie");
    c.Notes = r.Text("uwagi");
    c.CreatedBy = r.Text("utworzyl");
    c.CreatedAt = r.DateTime("data_utworzenia");
    c.ModifiedBy = r.Text("zmienil");
    c.ModifiedAt = r.DateTime("data_modyfikacji");
    c.Version = r.Int("wersja");
    c.SicknessInsuredFrom = PayrollRowDay(r, "ubezpieczenie_chorobowe_od");
    c.NoWaitingPeriod = PayrollRowFlag(r, "bez_okresu_wyczekiwania");
    c.PreviousSickDays = r.Int("dni_chorobowe_poprzednio");
    c.PriorExperienceMonths = r.Int("staz_przed_umowa");
    c.Education = EducationLevelFromDb(r.Int("wyksztalcenie"));
    c.FirstJob = PayrollRowFlag(r, "pierwsza_praca");
    c.WorkTimeSystem = WorkTimeSystemFromDb(r.Int("system_czasu_pracy"));
    c.SettlementMonths = r.Int("okres_rozliczeniowy");
    c.LimitedNightWork = PayrollRowFlag(r, "praca_nocna_8");
    c.OccupationCode = r.Text("kod_zawodu");
    c.TerminationModeCode = r.Text("rozwiazanie_tryb");
    c.TerminationLegalCode = r.Text("rozwiazanie_podstawa");
    c.TerminationLegalText = r.Text("rozwiazanie_podstawa_opis");
    c.TerminationInitiatedBy = r.Int("rozwiazanie_strona");
    c.SpecialConditions = PayrollRowFlag(r, "warunki_szczegolne");
    c.FundsExemptTo = PayrollRowDay(r, "zwolnienie_fp_do");
    c.WorkPlace = r.Text("miejsce_pracy");
    c.SettledFrom = PayrollRowDay(r, "rozliczana_od");
    c.PersonName = (r.Text("nazwisko").trimmed() + QLatin1Char(' ') + r.Text("imie").trimmed()).trimmed();
    return c;
}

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
    std::optional<qint32> best;
    for (const TEmploymentContract& c : AContracts)
        if (AWhich(c) && (!best || c.Id < *best))
            best = c.Id;
    return best;
}

} // namespace

TContractPersons TPayrollRepository::GetEmployees(qint32 ACompanyId, bool AIncludeInactive)
{
    return FPersons->GetPersons(ACompanyId, AIncludeInactive);
}

TEmploymentContracts TPayrollRepository::GetContracts(qint32 ACompanyId, qint32 APersonId)
{
    QString sql = QString::fromLatin1(ContractSelect) + QStringLiteral("u.id_firma = :id_firma");
    if (APersonId != 0)
        sql += QStringLiteral(" AND u.id_umowa_wykonawca = :id_osoby");
    sql += QStringLiteral(" ORDER BY u.data_rozpoczecia DESC, u.id DESC");
    auto q = NewQuery(sql);
    q->ParamByName(QStringLiteral("id_firma")).SetAsInteger(ACompanyId);
    if (APersonId != 0)
        q->ParamByName(QStringLiteral("id_osoby")).SetAsInteger(APersonId);
    return ReadContracts(*q);
}

bool TPayrollRepository::FindContract(qint32 AId, TEmploymentContract& AContract)
{
    auto q = NewQuery(QString::fromLatin1(ContractSelect) + QStringLiteral("u.id = :id ORDER BY u.data_rozpoczecia DESC, u.id DESC"));
    q->ParamByName(QStringLiteral("id")).SetAsInteger(AId);
    const TEmploymentContracts found = ReadContracts(*q);
    AContract = found.isEmpty() ? TEmploymentContract() : found.first();
    return !found.isEmpty();
}

QString TPayrollRepository::NextDocumentNumber(const char* ATable, const QString& APrefix, qint32 ACompanyId, int AYear)
{
    const QString suffix = QLatin1Char('/') + QString::number(AYear);
    auto q = NewQuery(QStringLiteral("SELECT numer FROM %1 WHERE id_firma = :id_firma").arg(QLatin1String(ATable)));
    q->ParamByName(QStringLiteral("id_firma")).SetAsInteger(ACompanyId);
    qint64 largest = 0;
    for (q->Open(); !q->Eof(); q->Next()) {
        const QString number = q->FieldByName(QStringLiteral("numer")).AsString();
        if (number.size() < APrefix.size() + suffix.size() || !number.startsWith(APrefix, Qt::CaseSensitive)
            || !number.endsWith(suffix, Qt::CaseSensitive))
            continue;
        bool ok = false;
        const qint32 running = number.mid(APrefix.size(), number.size() - APrefix.size() - suffix.size()).toInt(&ok);
        if (ok)
            largest = std::max<qint64>(largest, running);
    }
    return APrefix + QString::number(largest + 1) + suffix;
}

QString TPayrollRepository::NextContractNumber(qint32 ACompanyId, int AYear)
{
    return NextDocumentNumber("umowa_o_prace", QStringLiteral("UP/"), ACompanyId, AYear);
}

bool TPayrollRepository::IsGrantContract(const TPayrollItem& AItem, const TEmploymentContract& AContract)
{
    if (AContract.PersonId == 0 || AItem.Year == 0 || AItem.Month == 0)
        return false;
    const TDateTime first = EncodeDate(AItem.Year, AItem.Month, 1);
    const TDateTime last = EncodeDate(AItem.Year, AItem.Month, QDate(AItem.Year, AItem.Month, 1).daysInMonth());
    const TEmploymentContracts contracts = GetContracts(AContract.CompanyId, AContract.PersonId);
    std::optional<qint32> chosen;
    if (AItem.PaymentDate != 0) {
        const TDateTime paid = AItem.PaymentDate;
        chosen = LowestId(contracts, [&](const TEmploymentContract& c) { return c.ActiveOn(paid); });
    }
    if (!chosen)
        chosen = LowestId(contracts, [&](const TEmploymentContract& c) {
            return DateOf(c.StartDate) <= last && (c.EndDate == 0 || DateOf(c.EndDate) >= first);
        });
    return !chosen || *chosen == AContract.Id;
}

TEmploymentChanges TPayrollRepository::GetChanges(qint32 AContractId)
{
    TEmploymentChanges list;
    if (AContractId == 0)
        return list;
    auto q = NewQuery(QStringLiteral(
        "SELECT id, id_umowa_o_prace, obowiazuje_od, stanowisko, etat_licznik, etat_mianownik, wynagrodzenie, "
        "stawka_godzinowa, uwagi, utworzyl, data_utworzenia FROM umowa_o_prace_zmiana "
        "WHERE id_umowa_o_prace = :id ORDER BY obowiazuje_od, id"));
    q->ParamByName(QStringLiteral("id")).SetAsInteger(AContractId);
    TDbRow r(*q);
    for (q->Open(); !q->Eof(); q->Next()) {
        TEmploymentChange c;
        c.Id = r.Int("id");
        c.ContractId = r.Int("id_umowa_o_prace");
        c.ValidFrom = PayrollRowDay(r, "obowiazuje_od");
        c.Position = r.Text("stanowisko");
        c.WorkTimeNumerator = r.Int("etat_licznik");
        c.WorkTimeDenominator = r.Int("etat_mianownik");
        c.MonthlySalary = r.Money("wynagrodzenie");
        c.HourlyRate = r.Money("stawka_godzinowa");
        c.Notes = r.Text("uwagi");
        c.CreatedBy = r.Text("utworzyl");
        c.CreatedAt = r.DateTime("data_utworzenia");
        list << c;
    }
    return list;
}

TEmploymentTerms TPayrollRepository::TermsOn(const TEmploymentContract& AContract, TDateTime ADate)
{
    return EmploymentTermsOn(GetChanges(AContract.Id), AContract, ADate);
}

QStringList TPayrollRepository::ContractWarnings(const TEmploymentContract& AContract, TDateTime ADate)
{
    QStringList warnings;
    if (AContract.WorkTimeSystem == TWorkTimeSystem::wtsEquivalent && AContract.SettlementMonths > 1)
        warnings << Format(QStringLiteral("System równoważny z okresem rozliczeniowym %d mies. - tylko w szczególnie "
                                          "uzasadnionych przypadkach (do 3 miesięcy) albo przy pracach sezonowych lub "
                                          "zależnych od warunków atmosferycznych (do 4) - art. 135 § 2-3 KP."),
                           {AContract.SettlementMonths});
    if (!FRates || AContract.PayKind != TEmploymentPayKind::epkMonthly || AContract.WorkTimeDenominator <= 0)
        return warnings;
    const TDateTime day = ADate != 0 ? ADate : AContract.StartDate;
    if (day == 0)
        return warnings;
    try {
        const TPayrollRates rates = FRates->RatesOn(day);
        const TEmploymentTerms terms = TermsOn(AContract, day);
        if (terms.WorkTimeDenominator <= 0)
            return warnings;
        // The exact share of the minimum wage rounded once to the grosz: MulDiv over a hundred times the
        // denominator gives whole grosze, which go back to the amount's scale.
        const Currency grosze = Currency::MulDiv(rates.MinimumWage, terms.WorkTimeNumerator,
                                                 std::int64_t(terms.WorkTimeDenominator) * 100, TRoundingMode::HalfAwayFromZero);
        const Currency minimum = Currency::FromRaw(grosze.Raw() * 100);
        if (terms.MonthlySalary > Currency() && terms.MonthlySalary < minimum)
            warnings << Format(QStringLiteral("Wynagrodzenie %s jest niższe niż minimalne przy etacie %s (%s)."),
                               {FormatZloty(terms.MonthlySalary), terms.WorkTimeText(), FormatZloty(minimum)});
    } catch (const EPayrollError& e) {
        warnings << e.Message();
    }
    return warnings;
}
