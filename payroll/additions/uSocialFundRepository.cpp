#include "payroll/additions/uSocialFundRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollStoreInternal.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QCollator>
#include <QHash>
#include <algorithm>

namespace {

const QString FundYearTable = QStringLiteral("zfss_rok");
const QString FundEntryTable = QStringLiteral("zfss_zapis");
const QString FundTypeTable = QStringLiteral("zfss_rodzaj");

// The year stays as it was on an update: the stored row was found by company and year.
const QStringList FundYearColumns =
    DbColumnList(QStringLiteral("rok, tworzy_fundusz, podstawa, odpis_na_etat, etaty, zwiekszenia, saldo_poczatkowe, uwagi"));
const QStringList FundEntryColumns = DbColumnList(QStringLiteral("rodzaj, data_zapisu, kwota, opis"));
const QStringList FundTypeColumns = DbColumnList(QStringLiteral("nazwa, forma, bez_oswiadczenia, aktywny, uwagi"));
const QStringList FundCreatedColumns = DbColumnList(QStringLiteral("utworzyl, data_utworzenia"));

const QString FundYearSelect = QStringLiteral(
    "SELECT id, id_firma, rok, tworzy_fundusz, podstawa, odpis_na_etat, etaty, zwiekszenia, saldo_poczatkowe, uwagi, utworzyl, "
    "data_utworzenia, zmienil, data_modyfikacji, wersja FROM zfss_rok WHERE id_firma = :id_firma AND rok = :rok");
const QString FundTypeSelect = QStringLiteral(
    "SELECT id, id_firma, nazwa, forma, bez_oswiadczenia, aktywny, uwagi, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja "
    "FROM zfss_rodzaj WHERE ");

// The right a save asks: adding a new record, editing a stored one.
void RequireFundWrite(bool ANew)
{
    RequireSessionRight<EPayrollError>(PayrollsFunction, ANew ? TUserPermission::upAdd : TUserPermission::upEdit);
}

void RequireFundDelete()
{
    RequireSessionRight<EPayrollError>(PayrollsFunction, TUserPermission::upDelete);
}

QChar FundFoldLatinLetter(QChar AChar)
{
    const char16_t c = AChar.unicode();
    return c >= u'a' && c <= u'z' ? QChar(char16_t(c - u'a' + u'A')) : AChar;
}

// Only the letters A to Z are compared without regard to case; Polish letters must match exactly.
bool FundSameLatinCaseless(const QString& A, const QString& B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i)
        if (FundFoldLatinLetter(A.at(i)) != FundFoldLatinLetter(B.at(i)))
            return false;
    return true;
}

int FundYearOfDay(TDateTime ADay)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    return y;
}

} // namespace

bool IntArrayContains(const QList<qint32>& AValues, qint32 AValue)
{
    return AValues.contains(AValue);
}

TSocialFundRepository::TSocialFundRepository(TPayrollRepository* APayroll) : FPayroll(APayroll)
{
    if (!APayroll)
        throw EArgumentNilException(QStringLiteral("Repozytorium ZFŚS wymaga repozytorium list płac."));
}

TDbConnection& TSocialFundRepository::Connection() const
{
    return FPayroll->Connection();
}

void TSocialFundRepository::InTransaction(const std::function<void()>& ABody)
{
    RunInTransaction(Connection(), ABody);
}

void TSocialFundRepository::RequireCompanyPerson(qint32 ACompanyId, qint32 APersonId)
{
    TContractPerson person;
    if (!FPayroll->Persons().FindPerson(APersonId, person) || person.CompanyId != ACompanyId)
        throw EPayrollError(QStringLiteral("Pracownik nie należy do firmy."));
}

void TSocialFundRepository::RequireFund(qint32 ACompanyId, int AYear, const QString& AWhat)
{
    TSocialFundYear fund;
    if (!FindYear(ACompanyId, AYear, fund) || !fund.CreatesFund)
        throw EPayrollError(Format(QStringLiteral("Firma nie tworzy ZFŚS w %d r. - %s wymaga funduszu (zakładka „Fundusz”: zapisz fundusz na rok)."),
                                   AYear, AWhat));
}

bool TSocialFundRepository::HasGrantTable()
{
    if (!FGrantTableChecked) {
        FGrantTableExists = TableExists(Connection(), QStringLiteral("zfss_swiadczenie"));
        FGrantTableChecked = true;
    }
    return FGrantTableExists;
}

bool TSocialFundRepository::HasPreviousTable()
{
    if (!FPreviousTableChecked) {
        FPreviousTableExists = TableExists(Connection(), QStringLiteral("zfss_poprzedni_program"));
        FPreviousTableChecked = true;
    }
    return FPreviousTableExists;
}

TSocialFundYear TSocialFundRepository::ReadYear(const TDbRow& R)
{
    TSocialFundYear f;
    f.Id = R.Int("id");
    f.CompanyId = R.Int("id_firma");
    f.Year = R.Int("rok");
    f.CreatesFund = PayrollRowFlag(R, "tworzy_fundusz");
    f.BaseWage = R.Money("podstawa");
    f.WriteOffPerEmployee = R.Money("odpis_na_etat");
    f.Employees = R.Money("etaty");
    f.Increase = R.Money("zwiekszenia");
    f.OpeningBalance = R.Money("saldo_poczatkowe");
    f.Notes = R.Text("uwagi");
    PayrollRowAudit(R, f);
    return f;
}

TSocialFundEntry TSocialFundRepository::ReadEntry(const TDbRow& R)
{
    TSocialFundEntry e;
    e.Id = R.Int("id");
    e.CompanyId = R.Int("id_firma");
    e.Year = R.Int("rok");
    e.Kind = SocialFundEntryKindFromDb(R.Int("rodzaj"));
    e.EntryDate = PayrollRowDay(R, "data_zapisu");
    e.Amount = R.Money("kwota");
    e.Description = R.Text("opis");
    e.CreatedBy = R.Text("utworzyl");
    e.CreatedAt = R.DateTime("data_utworzenia");
    return e;
}

TSocialBenefitType TSocialFundRepository::ReadBenefitType(const TDbRow& R)
{
    TSocialBenefitType t;
    t.Id = R.Int("id");
    t.CompanyId = R.Int("id_firma");
    t.Name = R.Text("nazwa");
    t.Form = SocialBenefitFormFromDb(R.Int("forma"));
    t.NoStatement = SocialNoStatementRuleFromDb(R.Int("bez_oswiadczenia"));
    t.Active = PayrollRowFlag(R, "aktywny");
    t.Notes = R.Text("uwagi");
    PayrollRowAudit(R, t);
    return t;
}

TSocialBenefitThresholds TSocialFundRepository::ReadThresholds(qint32 ATypeId)
{
    TDbQuery q(Connection(), QStringLiteral("SELECT dochod_do, kwota FROM zfss_prog WHERE id_zfss_rodzaj = :id ORDER BY id"));
    SetParamInt(q, QStringLiteral("id"), ATypeId);
    TSocialBenefitThresholds list;
    const TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next())
        list << TSocialBenefitThreshold{r.Money("dochod_do"), r.Money("kwota")};
    return SortedThresholds(list);
}

// ---- Fund years ----

bool TSocialFundRepository::FindYear(qint32 ACompanyId, int AYear, TSocialFundYear& AFund)
{
    TDbQuery q(Connection(), FundYearSelect);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("rok"), AYear);
    const TDbRow r(q);
    q.Open();
    if (!q.Eof()) {
        AFund = ReadYear(r);
        return true;
    }
    AFund = NewSocialFundYear(ACompanyId, AYear, KnownBaseWage(AYear));
    return false;
}

Currency TSocialFundRepository::KnownBaseWage(int AYear)
{
    return ResolveSocialFundBaseWage(AYear, dynamic_cast<ISocialFundBaseWageProvider*>(FPayroll->Rates().get()));
}

void TSocialFundRepository::SaveYear(TSocialFundYear& AFund, const QString& AUser)
{
    RequireFundWrite(AFund.Id == 0);
    const TSocialFundYear f = NormalizeSocialFundYear(AFund);
    if (const TPayrollValidationResult v = ValidateSocialFundYear(f); !v.Valid)
        throw EPayrollError(v.Message);
    FPayroll->RequireCompany(f.CompanyId);
    TSocialFundYear stored;
    const bool exists = FindYear(f.CompanyId, f.Year, stored);
    if (exists && stored.Id != f.Id)
        throw EPayrollError(Format(QStringLiteral("Fundusz na %d r. jest już zapisany - otwórz go ponownie."), f.Year));
    if (!exists && f.Id != 0)
        throw EPayrollError(QStringLiteral("Nie znaleziono funduszu - mógł zostać usunięty."));
    if (exists && stored.Version != f.Version)
        throw EPayrollConflictError(
            Format(QStringLiteral("Fundusz zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz je ponownie."), stored.ModifiedBy));
    QList<qint32> persons;
    if (!exists || stored.WriteOffPerEmployee != f.WriteOffPerEmployee)
        for (const TPayrollItem& item : FPayroll->GetCompanyItems(f.CompanyId, f.Year))
            if (item.PayrollStatus == TPayrollStatus::prsDraft && !IntArrayContains(persons, item.PersonId))
                persons << item.PersonId;
    const TDateTime at = FPayroll->Now();
    InTransaction([&] {
        PayrollWriteVersioned(Connection(), FundYearTable, FundYearColumns, f.Id, f.Version, AUser.trimmed(), at,
                              [&](TDbQuery& Q) {
                                  SetParamInt(Q, QStringLiteral("id_firma"), f.CompanyId);
                                  SetParamInt(Q, QStringLiteral("rok"), f.Year);
                                  SetParamInt(Q, QStringLiteral("tworzy_fundusz"), f.CreatesFund ? 1 : 0);
                                  SetParamCurrency(Q, QStringLiteral("podstawa"), f.BaseWage);
                                  SetParamCurrency(Q, QStringLiteral("odpis_na_etat"), f.WriteOffPerEmployee);
                                  SetParamCurrency(Q, QStringLiteral("etaty"), f.Employees);
                                  SetParamCurrency(Q, QStringLiteral("zwiekszenia"), f.Increase);
                                  SetParamCurrency(Q, QStringLiteral("saldo_poczatkowe"), f.OpeningBalance);
                                  SetParamText(Q, QStringLiteral("uwagi"), f.Notes);
                              },
                              QStringLiteral("Fundusz zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
        for (const qint32 person : persons)
            FPayroll->RecalculatePerson(person, 0, true);
    });
    if (!FindYear(f.CompanyId, f.Year, AFund))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego funduszu."));
}

TSocialFundFtePeriods TSocialFundRepository::FtePeriods(qint32 ACompanyId)
{
    const TEmploymentContracts contracts = FPayroll->GetContracts(ACompanyId, 0);
    // The changes of every contract of the company in one read rather than one per contract.
    const QHash<qint32, TEmploymentChanges> changes = FPayroll->GetCompanyChanges(ACompanyId);
    TSocialFundFtePeriods periods;
    for (const TEmploymentContract& contract : contracts) {
        const TEmploymentChanges ofContract = changes.value(contract.Id);
        const TDateTime start = DateOf(contract.StartDate);
        const TDateTime end = contract.EndDate != 0 ? DateOf(contract.EndDate) : TDateTime(0);
        QList<TDateTime> starts{start};
        for (const TEmploymentChange& c : ofContract) {
            const TDateTime day = DateOf(c.ValidFrom);
            if (day > start && (end == 0 || day <= end) && day > starts.last())
                starts << day;
        }
        for (int i = 0; i < starts.size(); ++i) {
            const TEmploymentTerms terms = EmploymentTermsOn(ofContract, contract, starts[i]);
            periods << SocialFundFtePeriod(starts[i], i + 1 < starts.size() ? starts[i + 1] - 1 : end, terms.WorkTimeNumerator,
                                           terms.WorkTimeDenominator);
        }
    }
    return periods;
}

TSocialFundSummary TSocialFundRepository::Summary(qint32 ACompanyId, int AYear)
{
    TSocialFundYear fund;
    const bool configured = FindYear(ACompanyId, AYear, fund);
    const TSocialFundFtePeriods periods = FtePeriods(ACompanyId);
    Currency benefits;
    if (HasGrantTable()) {
        TDbQuery q(Connection(), QStringLiteral("SELECT SUM(kwota) AS suma FROM zfss_swiadczenie WHERE id_firma = :id_firma AND rok_wyplaty = :rok"));
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(q, QStringLiteral("rok"), AYear);
        const TDbRow r(q);
        q.Open();
        if (!q.Eof() && !r.IsNull("suma"))
            benefits = RoundMoney(r.Money("suma"));
    }
    return BuildSocialFundSummary(fund, configured, AverageFteInYear(periods, AYear), FteOnDayRounded(periods, EncodeDate(AYear, 1, 1)),
                                  GetEntries(ACompanyId, AYear), benefits);
}

Currency TSocialFundRepository::PreviousBalance(qint32 ACompanyId, int AYear)
{
    TSocialFundYear previous;
    if (!FindYear(ACompanyId, AYear - 1, previous) || !previous.CreatesFund)
        return {};
    return Summary(ACompanyId, AYear - 1).Balance();
}

Currency TSocialFundRepository::BalanceAfter(qint32 ACompanyId, int AYear, Currency AAmount)
{
    return Summary(ACompanyId, AYear).Balance() - AAmount;
}

QString TSocialFundRepository::TransferReminder(qint32 ACompanyId, TDateTime AToday)
{
    return SocialFundTransferReminderText(Summary(ACompanyId, FundYearOfDay(AToday)), AToday);
}

Currency TSocialFundRepository::BasicWriteOff(qint32 ACompanyId, int AYear)
{
    TSocialFundYear fund;
    if (FindYear(ACompanyId, AYear, fund) && fund.WriteOffPerEmployee > Currency())
        return fund.WriteOffPerEmployee;
    return SocialFundWriteOffPerFte(KnownBaseWage(AYear));
}

// ---- Entries ----

TSocialFundEntries TSocialFundRepository::GetEntries(qint32 ACompanyId, int AYear)
{
    TDbQuery q(Connection(), QStringLiteral("SELECT id, id_firma, rok, rodzaj, data_zapisu, kwota, opis, utworzyl, data_utworzenia FROM zfss_zapis "
                                            "WHERE id_firma = :id_firma AND rok = :rok ORDER BY data_zapisu, id"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("rok"), AYear);
    TSocialFundEntries list;
    const TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next())
        list << ReadEntry(r);
    return list;
}

void TSocialFundRepository::SaveEntry(TSocialFundEntry& AEntry, const QString& AUser)
{
    RequireFundWrite(AEntry.Id == 0);
    TSocialFundEntry e = NormalizeSocialFundEntry(AEntry);
    if (const TPayrollValidationResult v = ValidateSocialFundEntry(e); !v.Valid)
        throw EPayrollError(v.Message);
    FPayroll->RequireCompany(e.CompanyId);
    RequireFund(e.CompanyId, e.Year, QStringLiteral("zapis funduszu"));
    const auto bindValues = [&](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("rodzaj"), SocialFundEntryKindToDb(e.Kind));
        SetParamDate(Q, QStringLiteral("data_zapisu"), e.EntryDate);
        SetParamCurrency(Q, QStringLiteral("kwota"), e.Amount);
        SetParamText(Q, QStringLiteral("opis"), e.Description);
    };
    if (e.Id != 0) {
        TDbQuery q(Connection(), QStringLiteral("UPDATE zfss_zapis SET rodzaj = :rodzaj, data_zapisu = :data_zapisu, kwota = :kwota, opis = :opis "
                                                "WHERE id = :id AND id_firma = :id_firma"));
        bindValues(q);
        SetParamInt(q, QStringLiteral("id"), e.Id);
        SetParamInt(q, QStringLiteral("id_firma"), e.CompanyId);
        q.ExecSQL();
        if (q.RowsAffected() == 0)
            throw EPayrollError(QStringLiteral("Nie znaleziono zapisu funduszu - mógł zostać usunięty."));
    } else {
        const TDateTime at = FPayroll->Now();
        e.Id = DbInsertReturningId(Connection(), FundEntryTable,
                                   QStringList{QStringLiteral("id_firma"), QStringLiteral("rok")} + FundEntryColumns + FundCreatedColumns,
                                   [&](TDbQuery& Q) {
                                       SetParamInt(Q, QStringLiteral("id_firma"), e.CompanyId);
                                       SetParamInt(Q, QStringLiteral("rok"), e.Year);
                                       bindValues(Q);
                                       SetParamText(Q, QStringLiteral("utworzyl"), AUser.trimmed());
                                       SetParamDateTime(Q, QStringLiteral("data_utworzenia"), at);
                                   });
    }
    AEntry = e;
}

void TSocialFundRepository::DeleteEntry(qint32 AId)
{
    RequireFundDelete();
    TDbQuery find(Connection(), QStringLiteral("SELECT id_firma FROM zfss_zapis WHERE id = :id"));
    SetParamInt(find, QStringLiteral("id"), AId);
    find.Open();
    if (find.Eof())
        return;
    TDbQuery d(Connection(), QStringLiteral("DELETE FROM zfss_zapis WHERE id = :id"));
    SetParamInt(d, QStringLiteral("id"), AId);
    d.ExecSQL();
}

// ---- Benefit types ----

TSocialBenefitTypes TSocialFundRepository::QueryBenefitTypes(const QString& ACondition, qint32 AValue)
{
    TDbQuery q(Connection(), FundTypeSelect + ACondition);
    SetParamInt(q, QStringLiteral("value"), AValue);
    TSocialBenefitTypes list;
    const TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next())
        list << ReadBenefitType(r);
    q.Close();
    for (TSocialBenefitType& t : list)
        t.Thresholds = ReadThresholds(t.Id);
    return list;
}

TSocialBenefitTypes TSocialFundRepository::GetBenefitTypes(qint32 ACompanyId, bool AActiveOnly)
{
    TSocialBenefitTypes list =
        QueryBenefitTypes(AActiveOnly ? QStringLiteral("id_firma = :value AND aktywny = 1") : QStringLiteral("id_firma = :value"), ACompanyId);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&](const TSocialBenefitType& A, const TSocialBenefitType& B) {
        if (const int byName = collator.compare(A.Name, B.Name); byName != 0)
            return byName < 0;
        return A.Id < B.Id;
    });
    return list;
}

bool TSocialFundRepository::FindBenefitType(qint32 AId, TSocialBenefitType& AType)
{
    const TSocialBenefitTypes found = QueryBenefitTypes(QStringLiteral("id = :value"), AId);
    AType = found.isEmpty() ? TSocialBenefitType() : found.first();
    return !found.isEmpty();
}

void TSocialFundRepository::SaveBenefitType(TSocialBenefitType& AType, const QString& AUser)
{
    RequireFundWrite(AType.Id == 0);
    TSocialBenefitType t = NormalizeSocialBenefitType(AType);
    if (const TPayrollValidationResult v = ValidateSocialBenefitType(t); !v.Valid)
        throw EPayrollError(v.Message);
    FPayroll->RequireCompany(t.CompanyId);
    for (const TSocialBenefitType& other : GetBenefitTypes(t.CompanyId, false))
        if (other.Id != t.Id && FundSameLatinCaseless(other.Name, t.Name))
            throw EPayrollError(Format(QStringLiteral("Rodzaj świadczenia „%s” już jest - popraw go zamiast dodawać nowy."), t.Name));
    if (t.Id != 0) {
        TSocialBenefitType stored;
        if (!FindBenefitType(t.Id, stored))
            throw EPayrollError(QStringLiteral("Nie znaleziono rodzaju świadczenia - mógł zostać usunięty."));
        if (stored.Version != t.Version)
            throw EPayrollConflictError(Format(
                QStringLiteral("Rodzaj świadczenia zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz je ponownie."), stored.ModifiedBy));
    }
    const TDateTime at = FPayroll->Now();
    InTransaction([&] {
        t.Id = PayrollWriteVersioned(Connection(), FundTypeTable, FundTypeColumns, t.Id, t.Version, AUser.trimmed(), at,
                                     [&](TDbQuery& Q) {
                                         SetParamInt(Q, QStringLiteral("id_firma"), t.CompanyId);
                                         SetParamText(Q, QStringLiteral("nazwa"), t.Name);
                                         SetParamInt(Q, QStringLiteral("forma"), SocialBenefitFormToDb(t.Form));
                                         SetParamInt(Q, QStringLiteral("bez_oswiadczenia"), SocialNoStatementRuleToDb(t.NoStatement));
                                         SetParamInt(Q, QStringLiteral("aktywny"), t.Active ? 1 : 0);
                                         SetParamText(Q, QStringLiteral("uwagi"), t.Notes);
                                     },
                                     QStringLiteral("Rodzaj świadczenia zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
        TDbQuery clear(Connection(), QStringLiteral("DELETE FROM zfss_prog WHERE id_zfss_rodzaj = :id"));
        SetParamInt(clear, QStringLiteral("id"), t.Id);
        clear.ExecSQL();
        TDbQuery add(Connection(), QStringLiteral("INSERT INTO zfss_prog (id_zfss_rodzaj, dochod_do, kwota) VALUES (:id, :dochod_do, :kwota)"));
        for (const TSocialBenefitThreshold& h : t.Thresholds) {
            SetParamInt(add, QStringLiteral("id"), t.Id);
            SetParamCurrency(add, QStringLiteral("dochod_do"), h.IncomeTo);
            SetParamCurrency(add, QStringLiteral("kwota"), h.Amount);
            add.ExecSQL();
        }
    });
    if (!FindBenefitType(t.Id, AType))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego rodzaju świadczenia."));
}

void TSocialFundRepository::DeleteBenefitType(qint32 AId)
{
    RequireFundDelete();
    TSocialBenefitType t;
    if (!FindBenefitType(AId, t))
        return;
    if (HasGrantTable()) {
        TDbQuery q(Connection(), QStringLiteral("SELECT COUNT(*) AS ile FROM zfss_swiadczenie WHERE id_zfss_rodzaj = :id"));
        SetParamInt(q, QStringLiteral("id"), AId);
        const TDbRow r(q);
        q.Open();
        if (r.Int("ile") > 0)
            throw EPayrollError(
                Format(QStringLiteral("Rodzaj świadczenia „%s” ma przyznane świadczenia - usuń je albo oznacz rodzaj jako nieaktywny."), t.Name));
    }
    InTransaction([&] {
        for (const char* sql : {"DELETE FROM zfss_prog WHERE id_zfss_rodzaj = :id", "DELETE FROM zfss_rodzaj WHERE id = :id"}) {
            TDbQuery d(Connection(), QString::fromLatin1(sql));
            SetParamInt(d, QStringLiteral("id"), AId);
            d.ExecSQL();
        }
    });
}
