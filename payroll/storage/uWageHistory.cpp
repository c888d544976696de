#include "payroll/storage/uWageHistory.h"

#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"
#include "payroll/storage/uPayrollSchemaText.h"
#include "payroll/storage/uRcaReports.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QCollator>
#include <algorithm>
#include <map>

namespace {

constexpr int MaxNotes = 500;
constexpr int MaxHours = 744; // 31 days of 24 hours

const QString WageHistoryTable = QStringLiteral("historia_wynagrodzen");

TDateTime MonthFirst(int AYear, int AMonth)
{
    return EncodeDate(AYear, AMonth, 1);
}

TDateTime MonthLast(int AYear, int AMonth)
{
    return EncodeDate(AYear, AMonth, QDate(AYear, AMonth, 1).daysInMonth());
}

void RequireHistoryRight(bool ANew)
{
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, ANew ? TUserPermission::upAdd : TUserPermission::upEdit);
}

void CreateWageHistoryV44(TDbConnection& C)
{
    using namespace PayrollSchemaText;
    const TPlaceTypes T(C);
    const auto small = [&](const char* AName, const char* ADefault) { return Col(QString::fromLatin1(AName), T.Small, true, QString::fromLatin1(ADefault)); };
    QStringList cols = {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true),
                        Col(QStringLiteral("rok"), T.Small, true), Col(QStringLiteral("miesiac"), T.Small, true), small("pelny_miesiac", "1"),
                        small("etat_licznik", "0"), small("etat_mianownik", "0")};
    cols << Moneys(QStringLiteral("skladniki_stale, pomniejszenie, skladniki_zmienne, podstawa_emerytalna"));
    cols << small("dni_pracy", "0") << small("dni_przepracowane", "0") << small("dni_usprawiedliwione", "0");
    cols << Moneys(QStringLiteral("zmienne_urlop, godziny"));
    cols << small("premia_okres", "0") << Money(QStringLiteral("premia_kwota")) << Col(QStringLiteral("premia_za_od"), T.Date)
         << Col(QStringLiteral("premia_za_do"), T.Date) << small("zrodlo", "0") << Col(QStringLiteral("uwagi"), T.Text(500));
    C.ExecSQL(CreateTable(T, WageHistoryTable, cols, Audit::Modified,
                          {QStringLiteral("CONSTRAINT fk_historia_wynagrodzen_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT fk_historia_wynagrodzen_osoba FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                           QStringLiteral("CONSTRAINT uq_historia_wynagrodzen UNIQUE (id_umowa_wykonawca, rok, miesiac)")}));
}

TWageHistoryMonth ReadMonth(const TDbQuery& Q)
{
    TWageHistoryMonth m;
    const auto i = [&](const char* AName) { return Q.FieldByName(QString::fromLatin1(AName)).AsInteger(); };
    const auto c = [&](const char* AName) { return Q.FieldByName(QString::fromLatin1(AName)).AsCurrency(); };
    const auto t = [&](const char* AName) { return Q.FieldByName(QString::fromLatin1(AName)).AsString(); };
    m.Id = i("id");
    m.CompanyId = i("id_firma");
    m.PersonId = i("id_umowa_wykonawca");
    m.Year = i("rok");
    m.Month = i("miesiac");
    m.FullMonth = i("pelny_miesiac") == 1;
    m.WorkTimeNumerator = i("etat_licznik");
    m.WorkTimeDenominator = i("etat_mianownik");
    m.FixedAmount = c("skladniki_stale");
    m.FixedDeduction = c("pomniejszenie");
    m.VariableAmount = c("skladniki_zmienne");
    m.SocialBase = c("podstawa_emerytalna");
    m.RequiredDays = i("dni_pracy");
    m.WorkedDays = i("dni_przepracowane");
    m.JustifiedDays = i("dni_usprawiedliwione");
    m.LeaveVariable = c("zmienne_urlop");
    m.WorkHours = c("godziny");
    m.BonusPeriod = BonusPeriodFromDb(i("premia_okres"));
    m.BonusAmount = c("premia_kwota");
    m.BonusFrom = TPayrollRepository::DateField(Q, QStringLiteral("premia_za_od"));
    m.BonusTo = TPayrollRepository::DateField(Q, QStringLiteral("premia_za_do"));
    m.Source = i("zrodlo") == 1 ? TWageHistorySource::whsRca : TWageHistorySource::whsManual;
    m.Notes = t("uwagi");
    m.ModifiedBy = t("zmienil");
    const TDbField& at = Q.FieldByName(QStringLiteral("data_modyfikacji"));
    m.ModifiedAt = at.IsNull() ? TDateTime(0) : at.AsDateTime();
    m.PersonName = (t("osoba_nazwisko").trimmed() + u' ' + t("osoba_imie").trimmed()).trimmed();
    return m;
}

void SortMonths(TWageHistoryMonths& A, bool ANewestFirst)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(A.begin(), A.end(), [&](const TWageHistoryMonth& L, const TWageHistoryMonth& R) {
        if (L.MonthKey() != R.MonthKey())
            return ANewestFirst ? L.MonthKey() > R.MonthKey() : L.MonthKey() < R.MonthKey();
        return collator.compare(L.PersonName, R.PersonName) < 0;
    });
}

bool GWageHistoryRegistered = false;

} // namespace

QString WageHistorySourceText(TWageHistorySource ASource)
{
    return ASource == TWageHistorySource::whsRca ? QStringLiteral("raport RCA") : QStringLiteral("ręcznie");
}

// ---- the month record ---------------------------------------------------------------------------------

TSicknessBaseMonth TWageHistoryMonth::SicknessBaseMonth() const
{
    TSicknessBaseMonth r;
    r.Year = Year;
    r.Month = Month;
    r.FullMonth = FullMonth;
    r.WorkTimeNumerator = WorkTimeNumerator;
    r.WorkTimeDenominator = WorkTimeDenominator;
    r.FixedAmount = FixedAmount;
    r.FixedDeduction = FixedDeduction;
    r.VariableAmount = VariableAmount;
    r.RequiredDays = RequiredDays;
    r.WorkedDays = WorkedDays;
    r.JustifiedDays = JustifiedDays;
    if (BonusAmount > Currency() && (BonusPeriod == TBonusPeriod::bnpQuarterly || BonusPeriod == TBonusPeriod::bnpAnnual))
        r.Bonuses.append({BonusPeriod, BonusFrom, BonusTo, BonusAmount, QStringLiteral("premia z historii wynagrodzeń")});
    return r;
}

TWageHistoryMonth NewWageHistoryMonth(qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth)
{
    TWageHistoryMonth m;
    m.CompanyId = ACompanyId;
    m.PersonId = APersonId;
    m.Year = AYear;
    m.Month = AMonth;
    m.FullMonth = true;
    m.WorkTimeNumerator = 1;
    m.WorkTimeDenominator = 1;
    if (AYear > 1999 && AMonth >= 1 && AMonth <= 12) {
        m.RequiredDays = WorkingDaysBetween(MonthFirst(AYear, AMonth), MonthLast(AYear, AMonth));
        m.WorkedDays = m.RequiredDays;
    }
    return m;
}

TWageHistoryMonth NormalizeWageHistoryMonth(const TWageHistoryMonth& AMonth)
{
    TWageHistoryMonth m = AMonth;
    for (Currency* v : {&m.FixedAmount, &m.FixedDeduction, &m.VariableAmount, &m.SocialBase, &m.LeaveVariable, &m.WorkHours, &m.BonusAmount})
        *v = RoundMoney(*v);
    m.BonusFrom = m.BonusFrom == 0 ? TDateTime(0) : DateOf(m.BonusFrom);
    m.BonusTo = m.BonusTo == 0 ? TDateTime(0) : DateOf(m.BonusTo);
    m.Notes = m.Notes.trimmed();
    if (m.BonusAmount == Currency() || (m.BonusPeriod != TBonusPeriod::bnpQuarterly && m.BonusPeriod != TBonusPeriod::bnpAnnual)) {
        m.BonusPeriod = TBonusPeriod::bnpNone;
        m.BonusAmount = Currency();
        m.BonusFrom = 0;
        m.BonusTo = 0;
    }
    if (m.WorkTimeNumerator < 1 || m.WorkTimeDenominator < 1) {
        m.WorkTimeNumerator = 0;
        m.WorkTimeDenominator = 0;
    }
    return m;
}

QString ValidateWageHistoryMonth(const TWageHistoryMonth& M)
{
    const Currency zero;
    if (M.PersonId == 0)
        return QStringLiteral("Wybierz pracownika.");
    if (M.Year < 2000 || M.Year > 2099 || M.Month < 1 || M.Month > 12)
        return QStringLiteral("Podaj miesiąc i rok (2000-2099).");
    for (const Currency v : {M.FixedAmount, M.FixedDeduction, M.VariableAmount, M.SocialBase, M.LeaveVariable, M.BonusAmount})
        if (v < zero)
            return QStringLiteral("Kwoty historii wynagrodzeń nie mogą być ujemne.");
    if (M.FixedAmount == zero && M.FixedDeduction == zero && M.VariableAmount == zero && M.LeaveVariable == zero && M.BonusAmount == zero)
        return QStringLiteral("Podaj wynagrodzenie miesiąca (składniki stałe, zmienne albo premię).");
    if (M.RequiredDays < 0 || M.RequiredDays > 31)
        return QStringLiteral("Dni pracy w miesiącu: 0-31.");
    if (M.WorkedDays < 0 || M.JustifiedDays < 0 || M.WorkedDays + M.JustifiedDays > M.RequiredDays)
        return QStringLiteral("Dni przepracowane i dni nieobecności usprawiedliwionych razem - nie więcej niż dni pracy w miesiącu.");
    if (M.WorkTimeNumerator >= 1 && !IsValidWorkTime(M.WorkTimeNumerator, M.WorkTimeDenominator))
        return QStringLiteral("Wymiar etatu: licznik i mianownik dodatnie, licznik nie większy niż mianownik.");
    if (M.WorkHours < zero || M.WorkHours > Currency::FromInt(MaxHours))
        return Format(QStringLiteral("Godziny przepracowane w miesiącu: 0-%d."), MaxHours);
    if (M.BonusAmount > zero) {
        if (M.BonusFrom == 0 || M.BonusTo == 0 || M.BonusFrom > M.BonusTo)
            return QStringLiteral("Premia kwartalna / roczna: podaj okres, za który przysługuje (od - do).");
        int fy = 0, fm = 0, fd = 0, ty = 0, tm = 0, td = 0;
        DecodeDate(M.BonusFrom, fy, fm, fd);
        DecodeDate(M.BonusTo, ty, tm, td);
        if (M.BonusPeriod == TBonusPeriod::bnpQuarterly && (ty - fy) * 12 + tm - fm + 1 > 3)
            return QStringLiteral("Premia kwartalna - za okres najwyżej 3 miesięcy.");
        if (M.BonusPeriod == TBonusPeriod::bnpAnnual && fy != ty)
            return QStringLiteral("Premia roczna - za okres w jednym roku kalendarzowym.");
    }
    if (M.Notes.size() > MaxNotes)
        return Format(QStringLiteral("Uwagi: najwyżej %d znaków."), MaxNotes);
    return {};
}

int TWageHistoryMonthArrayHelper::IndexOf(const TWageHistoryMonths& A, qint32 AId)
{
    for (int i = 0; i < A.size(); ++i)
        if (A[i].Id == AId)
            return i;
    return -1;
}

int TWageHistoryMonthArrayHelper::IndexOfMonth(const TWageHistoryMonths& A, int AYear, int AMonth)
{
    for (int i = 0; i < A.size(); ++i)
        if (A[i].Year == AYear && A[i].Month == AMonth)
            return i;
    return -1;
}

QString TWageHistoryImport::Text() const
{
    QString r = Format(QStringLiteral("Dodano miesięcy: %d, pominięto: %d."), Added, Skipped);
    if (!Messages.isEmpty())
        r += QStringLiteral("\r\n") + Messages.join(QStringLiteral("\r\n"));
    return r;
}

// ---- the repository -----------------------------------------------------------------------------------

TWageHistoryRepository::TWageHistoryRepository(TPayrollRepository* APayroll) : FPayroll(APayroll)
{
    if (!APayroll)
        throw EArgumentNilException(QStringLiteral("Historia wynagrodzeń wymaga repozytorium kadr i płac."));
}

TWageHistoryMonths TWageHistoryRepository::Query(TDbConnection* AConnection, const QString& ACondition, qint32 AId, qint32 APersonId)
{
    if (!AConnection || !TableExists(*AConnection, WageHistoryTable))
        return {};
    TDbQuery q(*AConnection, QStringLiteral("SELECT t.*, w.nazwisko AS osoba_nazwisko, w.imie AS osoba_imie FROM historia_wynagrodzen t "
                                            "JOIN umowa_wykonawca w ON w.id = t.id_umowa_wykonawca WHERE ")
                                 + ACondition);
    for (const char* name : {"id", "id_firma"})
        if (TDbParam* p = q.FindParam(QString::fromLatin1(name)))
            p->SetAsInteger(AId);
    if (TDbParam* p = q.FindParam(QStringLiteral("id_osoba")))
        p->SetAsInteger(APersonId);
    TWageHistoryMonths r;
    for (q.Open(); !q.Eof(); q.Next())
        r.append(ReadMonth(q));
    return r;
}

TWageHistoryMonths TWageHistoryRepository::Load(TDbConnection* AConnection, qint32 APersonId)
{
    if (APersonId == 0)
        return {};
    TWageHistoryMonths r = Query(AConnection, QStringLiteral("t.id_umowa_wykonawca = :id"), APersonId, 0);
    SortMonths(r, false);
    return r;
}

QHash<qint32, TWageHistoryMonths> TWageHistoryRepository::LoadCompany(TDbConnection* AConnection, qint32 ACompanyId)
{
    QHash<qint32, TWageHistoryMonths> byPerson;
    for (const TWageHistoryMonth& m : Query(AConnection, QStringLiteral("w.id_firma = :id_firma"), ACompanyId, 0))
        byPerson[m.PersonId] << m;
    // A person has one row a month, so sorting each person's rows gives Load's order.
    for (TWageHistoryMonths& months : byPerson)
        SortMonths(months, false);
    return byPerson;
}

QString TWageHistoryRepository::PersonUsage(TDbConnection& AConnection, qint32 APersonId)
{
    if (!TableExists(AConnection, WageHistoryTable))
        return {};
    TDbQuery q(AConnection, QStringLiteral("SELECT COUNT(*) FROM historia_wynagrodzen WHERE id_umowa_wykonawca = :id"));
    SetParamInt(q, QStringLiteral("id"), APersonId);
    q.Open();
    return q.Fields(0).AsInteger() > 0 ? QStringLiteral("historia wynagrodzeń") : QString();
}

TWageHistoryMonths TWageHistoryRepository::GetMonths(qint32 ACompanyId, qint32 APersonId)
{
    TWageHistoryMonths r = APersonId == 0
                               ? Query(&FPayroll->Connection(), QStringLiteral("t.id_firma = :id_firma"), ACompanyId, 0)
                               : Query(&FPayroll->Connection(), QStringLiteral("t.id_firma = :id_firma AND t.id_umowa_wykonawca = :id_osoba"),
                                       ACompanyId, APersonId);
    SortMonths(r, true);
    return r;
}

bool TWageHistoryRepository::FindMonth(qint32 AId, TWageHistoryMonth& AMonth)
{
    const TWageHistoryMonths r = Query(&FPayroll->Connection(), QStringLiteral("t.id = :id"), AId, 0);
    AMonth = r.isEmpty() ? TWageHistoryMonth() : r.first();
    return !r.isEmpty();
}

bool TWageHistoryRepository::ApprovedListCovers(qint32 APersonId, int AYear, int AMonth) const
{
    const TPayrollItems items = FPayroll->GetPersonItems(APersonId);
    return std::any_of(items.begin(), items.end(), [&](const TPayrollItem& I) {
        return I.PayrollStatus == TPayrollStatus::prsApproved && I.Year == AYear && I.Month == AMonth;
    });
}

bool TWageHistoryRepository::ContractSettles(qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth) const
{
    // A contract settled here from a day settles every month whose first day is not before it, while it lasts.
    const TDateTime first = MonthFirst(AYear, AMonth);
    const TEmploymentContracts contracts = FPayroll->GetContracts(ACompanyId, APersonId);
    return std::any_of(contracts.begin(), contracts.end(), [&](const TEmploymentContract& C) {
        return C.SettledFrom != 0 && first >= C.SettledFrom && (C.EndDate == 0 || first <= C.EndDate);
    });
}

QString TWageHistoryRepository::MonthError(const TWageHistoryMonth& AMonth)
{
    const TWageHistoryMonth m = NormalizeWageHistoryMonth(AMonth);
    const QString invalid = ValidateWageHistoryMonth(m);
    if (!invalid.isEmpty())
        return invalid;
    TContractPerson person;
    if (!FPayroll->Persons().FindPerson(m.PersonId, person) || person.CompanyId != m.CompanyId)
        return QStringLiteral("Wybierz pracownika firmy.");
    if (m.Id != 0) {
        TWageHistoryMonth stored;
        if (!FindMonth(m.Id, stored) || stored.PersonId != m.PersonId)
            return QStringLiteral("Nie znaleziono miesiąca historii wynagrodzeń - mógł zostać usunięty.");
    }
    const QString monthText = MonthYearText(m.Year, m.Month);
    for (const TWageHistoryMonth& other : GetMonths(m.CompanyId, m.PersonId))
        if (other.Id != m.Id && other.Year == m.Year && other.Month == m.Month)
            return Format(QStringLiteral("%s jest już w historii wynagrodzeń pracownika - popraw ten wpis."), monthText);
    if (ApprovedListCovers(m.PersonId, m.Year, m.Month))
        return Format(QStringLiteral("Za %s jest zatwierdzona lista płac w programie - wynagrodzenie tego miesiąca program bierze z listy "
                                     "(historia wynagrodzeń - miesiące sprzed programu)."),
                      monthText);
    if (ContractSettles(m.CompanyId, m.PersonId, m.Year, m.Month))
        return Format(QStringLiteral("Miesiąc %s jest rozliczany w programie (umowa o pracę - „W programie od”) - historia wynagrodzeń obejmuje "
                                     "miesiące sprzed przejścia do programu."),
                      monthText);
    return {};
}

void TWageHistoryRepository::SaveMonth(TWageHistoryMonth& AMonth, const QString& AUser)
{
    RequireHistoryRight(AMonth.Id == 0);
    TWageHistoryMonth m = NormalizeWageHistoryMonth(AMonth);
    const QString error = MonthError(m);
    if (!error.isEmpty())
        throw EPayrollError(error);
    TContractPerson person;
    FPayroll->Persons().FindPerson(m.PersonId, person);
    const TDateTime now = FPayroll->Now();
    const QString user = AUser.trimmed();
    TDbConnection& c = FPayroll->Connection();
    const QStringList columns = {QStringLiteral("rok"), QStringLiteral("miesiac"), QStringLiteral("pelny_miesiac"), QStringLiteral("etat_licznik"),
                                 QStringLiteral("etat_mianownik"), QStringLiteral("skladniki_stale"), QStringLiteral("pomniejszenie"),
                                 QStringLiteral("skladniki_zmienne"), QStringLiteral("podstawa_emerytalna"), QStringLiteral("dni_pracy"),
                                 QStringLiteral("dni_przepracowane"), QStringLiteral("dni_usprawiedliwione"), QStringLiteral("zmienne_urlop"),
                                 QStringLiteral("godziny"), QStringLiteral("premia_okres"), QStringLiteral("premia_kwota"),
                                 QStringLiteral("premia_za_od"), QStringLiteral("premia_za_do"), QStringLiteral("zrodlo"), QStringLiteral("uwagi"),
                                 QStringLiteral("zmienil"), QStringLiteral("data_modyfikacji")};
    const auto bind = [&](TDbQuery& Q) {
        const auto i = [&](const char* AName, int AValue) { SetParamInt(Q, QString::fromLatin1(AName), AValue); };
        const auto a = [&](const char* AName, Currency AValue) { SetParamCurrency(Q, QString::fromLatin1(AName), AValue); };
        const auto d = [&](const char* AName, TDateTime AValue) { SetParamDate(Q, QString::fromLatin1(AName), AValue); };
        const auto t = [&](const char* AName, const QString& AValue) { SetParamText(Q, QString::fromLatin1(AName), AValue); };
        if (Q.FindParam(QStringLiteral("id_firma")))
            i("id_firma", m.CompanyId);
        if (Q.FindParam(QStringLiteral("id_umowa_wykonawca")))
            i("id_umowa_wykonawca", m.PersonId);
        if (Q.FindParam(QStringLiteral("id")))
            i("id", m.Id);
        i("rok", m.Year);
        i("miesiac", m.Month);
        i("pelny_miesiac", m.FullMonth ? 1 : 0);
        i("etat_licznik", m.WorkTimeNumerator);
        i("etat_mianownik", m.WorkTimeDenominator);
        a("skladniki_stale", m.FixedAmount);
        a("pomniejszenie", m.FixedDeduction);
        a("skladniki_zmienne", m.VariableAmount);
        a("podstawa_emerytalna", m.SocialBase);
        i("dni_pracy", m.RequiredDays);
        i("dni_przepracowane", m.WorkedDays);
        i("dni_usprawiedliwione", m.JustifiedDays);
        a("zmienne_urlop", m.LeaveVariable);
        a("godziny", m.WorkHours);
        i("premia_okres", BonusPeriodToDb(m.BonusPeriod));
        a("premia_kwota", m.BonusAmount);
        d("premia_za_od", m.BonusFrom);
        d("premia_za_do", m.BonusTo);
        i("zrodlo", m.Source == TWageHistorySource::whsRca ? 1 : 0);
        t("uwagi", m.Notes);
        t("zmienil", user);
        SetParamDateTime(Q, QStringLiteral("data_modyfikacji"), now);
    };
    if (m.Id != 0) {
        QStringList sets;
        for (const QString& col : columns)
            sets << col + QStringLiteral(" = :") + col;
        TDbQuery q(c, QStringLiteral("UPDATE historia_wynagrodzen SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = :id"));
        bind(q);
        q.ExecSQL();
    } else {
        m.Id = DbInsertReturningId(c, WageHistoryTable, QStringList{QStringLiteral("id_firma"), QStringLiteral("id_umowa_wykonawca")} + columns, bind);
    }
    m.ModifiedBy = user;
    m.ModifiedAt = now;
    m.PersonName = person.LastFirstName();
    AMonth = m;
}

void TWageHistoryRepository::DeleteMonth(qint32 AId)
{
    RequireHistoryRight(false);
    TWageHistoryMonth stored;
    if (!FindMonth(AId, stored))
        throw EPayrollError(QStringLiteral("Nie znaleziono miesiąca historii wynagrodzeń - mógł zostać usunięty."));
    TDbQuery q(FPayroll->Connection(), QStringLiteral("DELETE FROM historia_wynagrodzen WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// ---- RCA import ---------------------------------------------------------------------------------------

TWageHistoryImport TWageHistoryRepository::ImportRca(qint32 ACompanyId, const QList<TRcaMonth>& AReports, const QString& AUser, qint32 APersonId)
{
    RequireHistoryRight(true);
    TWageHistoryImport result;
    const TContractPersons employees = FPayroll->Persons().GetPersons(ACompanyId, true);

    // Two titles of one month become one entry with summed bases.
    QList<TRcaMonth> merged;
    for (const TRcaMonth& r : AReports) {
        if (!r.IsEmployee())
            continue;
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&](const TRcaMonth& M) { return M.Pesel == r.Pesel && M.Year == r.Year && M.Month == r.Month; });
        if (same == merged.end()) {
            merged.append(r);
            continue;
        }
        same->PensionBase += r.PensionBase;
        same->SicknessBase += r.SicknessBase;
        same->HealthBase += r.HealthBase;
        if (same->WorkTimeDenominator == 0) {
            same->WorkTimeNumerator = r.WorkTimeNumerator;
            same->WorkTimeDenominator = r.WorkTimeDenominator;
        }
    }
    std::stable_sort(merged.begin(), merged.end(), [](const TRcaMonth& L, const TRcaMonth& R) {
        const int byPesel = L.Pesel.compare(R.Pesel, Qt::CaseSensitive);
        if (byPesel != 0)
            return byPesel < 0;
        return L.Year * 100 + L.Month < R.Year * 100 + R.Month;
    });

    std::map<qint32, TWageHistoryMonths> kept;
    const auto importEntry = [&](const TRcaMonth& entry) {
        const QString monthText = MonthYearText(entry.Year, entry.Month);
        const TContractPerson* person = nullptr;
        for (const TContractPerson& e : employees)
            if (!e.Pesel.isEmpty() && e.Pesel == entry.Pesel)
                person = &e;
        if (!person) {
            if (APersonId == 0) {
                ++result.Skipped;
                result.Messages << Format(QStringLiteral("%s %s (PESEL %s), %s - brak pracownika w firmie."), entry.LastName, entry.FirstName,
                                          entry.Pesel, monthText);
            }
            return;
        }
        if (APersonId != 0 && person->Id != APersonId)
            return;
        const QString name = person->LastFirstName();
        const auto skip = [&](const char* AFormat) {
            ++result.Skipped;
            result.Messages << Format(QString::fromUtf8(AFormat), name, monthText);
        };
        auto months = kept.find(person->Id);
        if (months == kept.end())
            months = kept.emplace(person->Id, GetMonths(ACompanyId, person->Id)).first;
        if (TWageHistoryMonthArrayHelper::IndexOfMonth(months->second, entry.Year, entry.Month) >= 0) {
            skip("%s, %s - miesiąc jest już w historii wynagrodzeń.");
            return;
        }
        if (ApprovedListCovers(person->Id, entry.Year, entry.Month)) {
            skip("%s, %s - zatwierdzona lista płac w programie.");
            return;
        }
        if (entry.SicknessBase <= Currency()) {
            skip("%s, %s - bez podstawy składki chorobowej (np. cały miesiąc zasiłku albo urlopu bezpłatnego).");
            return;
        }
        TWageHistoryMonth m = NewWageHistoryMonth(ACompanyId, person->Id, entry.Year, entry.Month);
        if (entry.WorkTimeDenominator > 0 && IsValidWorkTime(entry.WorkTimeNumerator, entry.WorkTimeDenominator)) {
            m.WorkTimeNumerator = entry.WorkTimeNumerator;
            m.WorkTimeDenominator = entry.WorkTimeDenominator;
        }
        if (ContractSettles(ACompanyId, person->Id, entry.Year, entry.Month)) {
            skip("%s, %s - miesiąc rozliczany w programie (umowa - „W programie od”).");
            return;
        }
        // The days of the month the person was employed by any contract.
        QList<std::pair<TDateTime, TDateTime>> spans;
        for (const TEmploymentContract& c : FPayroll->GetContracts(ACompanyId, person->Id))
            spans.append({c.StartDate, c.EndDate});
        if (!spans.isEmpty()) {
            const TDateTime first = MonthFirst(entry.Year, entry.Month);
            const TDateTime last = MonthLast(entry.Year, entry.Month);
            TDateTime firstEmployed = 0, lastEmployed = 0;
            bool all = true;
            for (TDateTime day = first; day <= last; day += 1) {
                const bool employed = std::any_of(spans.begin(), spans.end(), [&](const auto& S) {
                    return S.first <= day && (S.second == 0 || S.second >= day);
                });
                all = all && employed;
                if (employed) {
                    if (firstEmployed == 0)
                        firstEmployed = day;
                    lastEmployed = day;
                }
            }
            m.FullMonth = all;
            if (!all && firstEmployed != 0) {
                m.RequiredDays = WorkingDaysBetween(firstEmployed, lastEmployed);
                m.WorkedDays = m.RequiredDays;
            }
        }
        m.VariableAmount = entry.SicknessBase;
        m.SocialBase = entry.PensionBase;
        m.Source = TWageHistorySource::whsRca;
        m.Notes = QStringLiteral("Z raportu ZUS RCA (podstawa składki chorobowej) - sprawdź dni nieobecności w miesiącu i składniki do średniej urlopowej.");
        SaveMonth(m, AUser);
        months->second.append(m);
        ++result.Added;
    };
    // One person's months are stored in one transaction (one commit a person rather than a month); a
    // refusal leaves the persons before it stored, as a month-by-month import would.
    for (qsizetype i = 0; i < merged.size();) {
        qsizetype end = i + 1;
        while (end < merged.size() && merged[end].Pesel == merged[i].Pesel)
            ++end;
        FPayroll->InTransaction([&] {
            for (qsizetype k = i; k < end; ++k)
                importEntry(merged[k]);
        });
        i = end;
    }
    if (result.Added > 0)
        result.Messages << QStringLiteral("Miesiące z RCA mają pełny miesiąc pracy - w miesiącach z chorobą albo innymi nieobecnościami popraw dni "
                                          "(uzupełnienie podstawy, art. 38 ustawy zasiłkowej).");
    return result;
}

// ---- registration -------------------------------------------------------------------------------------

void RegisterWageHistory()
{
    if (!GWageHistoryRegistered) {
        GWageHistoryRegistered = true;
        TDbMigrator::Global().AddProc(PayrollModule(), 44,
                                      QStringLiteral("Pelvan i płace: historia wynagrodzeń sprzed programu (podstawa chorobowego, Z-3, urlop)"),
                                      CreateWageHistoryV44);
    }
    TCivilContractRepository::RegisterPersonUsageCheck(QStringLiteral("HistoriaWynagrodzen"), [](TDbConnection& AConnection, qint32 APersonId) {
        return TWageHistoryRepository::PersonUsage(AConnection, APersonId);
    });
}

void UnregisterWageHistoryUsage()
{
    TCivilContractRepository::UnregisterPersonUsageCheck(QStringLiteral("HistoriaWynagrodzen"));
}
