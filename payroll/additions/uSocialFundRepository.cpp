/*
 * Keeps a company's social fund in the database: fund years, entries, benefit types with their
 * thresholds, income statements, grants, and exemptions used in a previous program. A save checks
 * the session right, normalizes and validates the record, checks it against stored data, writes it
 * and hands the saved result back in the caller's record. Changes that affect pay are written in
 * one transaction with the recalculation of the persons concerned. The payroll calculation reads
 * back through GrantsForItem and PreviousExempt, so what those two return decides the components
 * of an item. Connection, clock, persons and contracts come from the payroll repository.
 */
#include "payroll/additions/uSocialFundRepository.h"
#include "payroll/additions/uSocialFundColumns.h"
#include "payroll/additions/uAdditionsStoreVersion.h"

#include "payroll/contracts/uPayrollRecordColumns.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/model/uPayrollNameOrder.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollStoreInternal.h"
#include "refdata/indicators/uIndicatorCatalog.h"
#include "payroll/additions/uSocialFundStoreInternal.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <algorithm>

namespace {

const QString FundYearTable = QStringLiteral("zfss_rok");
const QString FundEntryTable = QStringLiteral("zfss_zapis");
const QString FundTypeTable = QStringLiteral("zfss_rodzaj");

const QStringList FundCreatedColumns = DbColumnList(QStringLiteral("utworzyl, data_utworzenia"));

const QString FundYearSelect = QStringLiteral(
    "SELECT id, id_firma, rok, tworzy_fundusz, podstawa, odpis_na_etat, etaty, zwiekszenia, saldo_poczatkowe, uwagi, utworzyl, "
    "data_utworzenia, zmienil, data_modyfikacji, wersja FROM zfss_rok WHERE id_firma = :id_firma AND rok = :rok");
const QString FundTypeSelect = QStringLiteral(
    "SELECT id, id_firma, nazwa, forma, bez_oswiadczenia, aktywny, uwagi, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja "
    "FROM zfss_rodzaj WHERE ");

// The default function covers fund years, entries, types, grants and previous exemptions. Income
// statements pass EmploymentContractsFunction instead, so the right to edit payrolls alone does
// not let a user change them.
void RequireFundWrite(bool ANew, const QString& AFunction = PayrollsFunction)
{
    FundRequireWrite(ANew, AFunction);
}

void RequireFundDelete(const QString& AFunction = PayrollsFunction)
{
    FundRequireDelete(AFunction);
}

// A stored record is changed only in a company the session user may work in.
void RequireFundCompany(qint32 ACompanyId)
{
    if (!SessionCanAccessCompany(ACompanyId))
        throw EPayrollError(QStringLiteral("Brak dostępu do firmy zapisu - zapis funduszu i oświadczenia zmienia się tylko w firmie, w której "
                                           "pracujesz."));
}

// Shifts a to z onto A to Z by their fixed distance and returns other characters unchanged, so the
// result does not depend on the locale. For example „Bon” and „BON” compare equal, while „Święta”
// and „święta” stay different names.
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

} // namespace

bool IntArrayContains(const QList<qint32>& AValues, qint32 AValue)
{
    return AValues.contains(AValue);
}

// The pointer is kept, not owned: SocialBenefitPayComponents passes the address of its caller's
// repository. The payroll repository must therefore outlive this object, and a null one is refused
// at once because Connection dereferences it without a check.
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

// An unknown person and a person of another company give the same error, so the message does not
// reveal that the id exists elsewhere.
void TSocialFundRepository::RequireCompanyPerson(qint32 ACompanyId, qint32 APersonId)
{
    TContractPerson person;
    if (!FPayroll->Persons().FindPerson(APersonId, person) || person.CompanyId != ACompanyId)
        throw EPayrollError(QStringLiteral("Pracownik nie należy do firmy."));
}

// A year without a stored row fails just like a stored year marked as not creating a fund. The
// defaults FindYear fills in for a missing row are not consulted, because the first test already
// decides. AWhat names the refused operation in the message.
void TSocialFundRepository::RequireFund(qint32 ACompanyId, int AYear, const QString& AWhat)
{
    TSocialFundYear fund;
    if (!FindYear(ACompanyId, AYear, fund) || !fund.CreatesFund)
        throw EPayrollError(Format(QStringLiteral("Firma nie tworzy ZFŚS w %d r. - %s wymaga funduszu (zakładka „Fundusz”: zapisz fundusz na rok)."),
                                   AYear, AWhat));
}

// The answer is looked up once and kept for the life of this object, since GrantsForItem asks for
// it on item after item. A table created later is noticed only by a new repository object.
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
    PayrollRowCompanyRecord(R, FundYearMap, f);
    return f;
}

// Entries are read field by field rather than with PayrollRowCompanyRecord, because their query
// selects no modification columns and no version. This is also why SaveEntry has no version to
// compare.
TSocialFundEntry TSocialFundRepository::ReadEntry(const TDbRow& R)
{
    TSocialFundEntry e;
    e.Id = R.Int("id");
    e.CompanyId = R.Int("id_firma");
    e.Year = R.Int("rok");
    FundEntryMap.Read(R, e);
    e.CreatedBy = R.Text("utworzyl");
    e.CreatedAt = R.DateTime("data_utworzenia");
    return e;
}

TSocialBenefitType TSocialFundRepository::ReadBenefitType(const TDbRow& R)
{
    TSocialBenefitType t;
    PayrollRowCompanyRecord(R, FundTypeMap, t);
    return t;
}

// Runs one query per benefit type. The rows come in id order and are then put in order by
// SortedThresholds, so callers do not depend on the order in which the thresholds were entered.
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
    // On a miss AFund is still filled, with a new year's defaults and the known base wage, so a
    // caller can show or calculate an unsaved year. The return value is the only sign that nothing
    // is stored.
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
    // The cast gives null when the rates object does not provide base wages, and that null is
    // handed on to ResolveSocialFundBaseWage. Callers treat a result that is not above 0 as an
    // unknown wage.
    return ResolveSocialFundBaseWage(AYear, dynamic_cast<ISocialFundBaseWageProvider*>(FPayroll->Rates().get()));
}

// Writes one fund year per company and recalculates the draft items that may depend on its
// write-off. The record is looked up by company and year, not by id, so a new record for a year
// already stored is found before the write.
void TSocialFundRepository::SaveYear(TSocialFundYear& AFund, const QString& AUser)
{
    RequireFundWrite(AFund.Id == 0);
    const TSocialFundYear f = RequireValidRecord(*FPayroll, AFund, NormalizeSocialFundYear, ValidateSocialFundYear);
    TSocialFundYear stored;
    const bool exists = FindYear(f.CompanyId, f.Year, stored);
    // Covers two cases: a new record (id 0) for a year that already has a row, and an edited
    // record whose year was changed to one that another row holds.
    if (exists && stored.Id != f.Id)
        throw EPayrollError(Format(QStringLiteral("Fundusz na %d r. jest już zapisany - otwórz go ponownie."), f.Year));
    // The lookup is by company and year, so an edited record also ends here when its year was
    // changed to one without a row, not just when the row was deleted.
    if (!exists && f.Id != 0)
        throw EPayrollError(QStringLiteral("Nie znaleziono funduszu - mógł zostać usunięty."));
    if (exists)
        RequireStoredVersion(stored, f.Version, QStringLiteral("Fundusz"));
    // Persons are collected only if the write-off per employee changed or the year is new; other
    // edits write the row without recalculating pay. Approved items are not a reason to
    // recalculate, and the list holds each person once even with several draft items.
    QList<qint32> persons;
    if (!exists || stored.WriteOffPerEmployee != f.WriteOffPerEmployee)
        for (const TPayrollItem& item : FPayroll->GetCompanyItems(f.CompanyId, f.Year))
            if (item.PayrollStatus == TPayrollStatus::prsDraft && !IntArrayContains(persons, item.PersonId))
                persons << item.PersonId;
    FundWriteAndRecalculate(*FPayroll, FundYearTable, FundYearMap.Names(), f.Id, f.Version, AUser, PayrollBindCompanyRecord(FundYearMap, f),
                              QStringLiteral("Fundusz zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."), persons);
    if (!FindYear(f.CompanyId, f.Year, AFund))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego funduszu."));
}

// Turns the contracts of the company into periods of constant working time, the input for the
// average and the daily full-time equivalent. A contract starts a new period on each day its terms
// change, and the terms are read anew for each of those days.
TSocialFundFtePeriods TSocialFundRepository::FtePeriods(qint32 ACompanyId)
{
    const TEmploymentContracts contracts = FPayroll->GetContracts(ACompanyId, 0);
    // The changes of every contract of the company in one read rather than one per contract.
    const QHash<qint32, TEmploymentChanges> changes = FPayroll->GetCompanyChanges(ACompanyId);
    TSocialFundFtePeriods periods;
    for (const TEmploymentContract& contract : contracts) {
        const TEmploymentChanges ofContract = changes.value(contract.Id);
        const TDateTime start = DateOf(contract.StartDate);
        // An end of 0 stands for a contract without an end date and is passed on as the end of its
        // last period.
        const TDateTime end = contract.EndDate != 0 ? DateOf(contract.EndDate) : TDateTime(0);
        QList<TDateTime> starts{start};
        for (const TEmploymentChange& c : ofContract) {
            const TDateTime day = DateOf(c.ValidFrom);
            // Changes dated on or before the start, or after the end, open no period. The
            // comparison with the last start drops a second change on the same day and relies on
            // the changes arriving in date order; an earlier day after a later one would be
            // skipped.
            if (day > start && (end == 0 || day <= end) && day > starts.last())
                starts << day;
        }
        for (int i = 0; i < starts.size(); ++i) {
            const TEmploymentTerms terms = EmploymentTermsOn(ofContract, contract, starts[i]);
            // A period ends the day before the next one starts, so no day is counted twice. A
            // contract from 1 January with a change on 1 July gives 1 January to 30 June and 1
            // July to the contract's end.
            periods << SocialFundFtePeriod(starts[i], i + 1 < starts.size() ? starts[i + 1] - 1 : end, terms.WorkTimeNumerator,
                                           terms.WorkTimeDenominator);
        }
    }
    return periods;
}

// Gathers what BuildSocialFundSummary needs: the stored or default year, the average employment,
// the state on 1 January, the entries and the benefits. The result is calculated on each call and
// not stored, so it follows later changes to contracts, entries and grants.
TSocialFundSummary TSocialFundRepository::Summary(qint32 ACompanyId, int AYear)
{
    TSocialFundYear fund;
    const bool configured = FindYear(ACompanyId, AYear, fund);
    const TSocialFundFtePeriods periods = FtePeriods(ACompanyId);
    Currency benefits;
    if (HasGrantTable()) {
        // Benefits count in the year of payment held on the grant, whether or not the payroll list
        // is approved.
        TDbQuery q(Connection(), QStringLiteral("SELECT SUM(kwota) AS suma FROM zfss_swiadczenie WHERE id_firma = :id_firma AND rok_wyplaty = :rok"));
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(q, QStringLiteral("rok"), AYear);
        const TDbRow r(q);
        q.Open();
        // SUM over no rows returns one row with NULL, so the end-of-data test alone is not enough;
        // without the NULL test the amount would be read from an empty value.
        if (!q.Eof() && !r.IsNull("suma"))
            benefits = RoundMoney(r.Money("suma"));
    }
    return BuildSocialFundSummary(fund, configured, AverageFteInYear(periods, AYear), FteOnDayRounded(periods, EncodeDate(AYear, 1, 1)),
                                  GetEntries(ACompanyId, AYear), benefits);
}

// Gives the closing balance of the year before, or 0 if that year has no stored row or creates no
// fund. The test comes first because Summary would otherwise calculate a balance from default
// values.
Currency TSocialFundRepository::PreviousBalance(qint32 ACompanyId, int AYear)
{
    TSocialFundYear previous;
    if (!FindYear(ACompanyId, AYear - 1, previous) || !previous.CreatesFund)
        return {};
    return Summary(ACompanyId, AYear - 1).Balance();
}

// AAmount is taken off the current balance, so a negative result means the fund would be
// overdrawn. Grants already stored are part of the balance; for a grant being edited the caller
// has to pass just the increase.
Currency TSocialFundRepository::BalanceAfter(qint32 ACompanyId, int AYear, Currency AAmount)
{
    return Summary(ACompanyId, AYear).Balance() - AAmount;
}

QString TSocialFundRepository::TransferReminder(qint32 ACompanyId, TDateTime AToday)
{
    return SocialFundTransferReminderText(Summary(ACompanyId, YearOfDay(AToday)), AToday);
}

Currency TSocialFundRepository::BasicWriteOff(qint32 ACompanyId, int AYear)
{
    TSocialFundYear fund;
    // An amount entered for the year takes precedence over the statutory one. An entered 0 means
    // no own amount, not a write-off of 0, so it leads to the calculation from the base wage.
    if (FindYear(ACompanyId, AYear, fund) && fund.WriteOffPerEmployee > Currency())
        return fund.WriteOffPerEmployee;
    // A statutory value that is missing is said, never taken as 0.
    if (const QString missing = MissingBaseWageMessage(AYear); !missing.isEmpty())
        throw EPayrollError(missing);
    return SocialFundWriteOffPerFte(KnownBaseWage(AYear));
}

QString TSocialFundRepository::MissingBaseWageMessage(int AYear)
{
    if (KnownBaseWage(AYear) > Currency())
        return {};
    // The indicator is asked for as of the last day of the year, so the message names a date
    // within the year that lacks the value.
    return MissingIndicatorMessage(QStringLiteral("ZFSS_PODSTAWA"), EncodeDate(AYear, 12, 31));
}

// ---- Entries ----

TSocialFundEntries TSocialFundRepository::GetEntries(qint32 ACompanyId, int AYear)
{
    return PayrollReadRows(Connection(),
                        QStringLiteral("SELECT id, id_firma, rok, rodzaj, data_zapisu, kwota, opis, utworzyl, data_utworzenia FROM zfss_zapis "
                                       "WHERE id_firma = :id_firma AND rok = :rok ORDER BY data_zapisu, id"),
                        {QStringLiteral("id_firma"), QStringLiteral("rok")}, {ACompanyId, AYear}, ReadEntry);
}

// Inserts or updates one entry; the company must be open to the user and have a fund in the
// entry's year. The caller's record is changed only at the end, so a failed save leaves it as it
// was, with id 0 if it was new.
void TSocialFundRepository::SaveEntry(TSocialFundEntry& AEntry, const QString& AUser)
{
    RequireFundWrite(AEntry.Id == 0);
    TSocialFundEntry e = RequireValidRecord(*FPayroll, AEntry, NormalizeSocialFundEntry, ValidateSocialFundEntry);
    RequireFundCompany(e.CompanyId);
    RequireFund(e.CompanyId, e.Year, QStringLiteral("zapis funduszu"));
    const auto bindValues = [&](TDbQuery& Q) { FundEntryMap.Bind(Q, e); };
    if (e.Id != 0) {
        // The company and the year are not among the updated columns, so an edit cannot move an
        // entry to another company or year. The company in the condition makes an id from another
        // company match no row, which is then reported as not found.
        TDbQuery q(Connection(), PayrollUpdateSql(FundEntryTable, FundEntryMap.Names(), QStringLiteral("id = :id AND id_firma = :id_firma")));
        bindValues(q);
        SetParamInt(q, QStringLiteral("id"), e.Id);
        SetParamInt(q, QStringLiteral("id_firma"), e.CompanyId);
        q.ExecSQL();
        if (q.RowsAffected() == 0)
            throw EPayrollError(QStringLiteral("Nie znaleziono zapisu funduszu - mógł zostać usunięty."));
    } else {
        const TDateTime at = FPayroll->Now();
        e.Id = DbInsertReturningId(Connection(), FundEntryTable,
                                   QStringList{QStringLiteral("id_firma"), QStringLiteral("rok")} + FundEntryMap.Names() + FundCreatedColumns,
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
    // The company is taken from the stored row, since the caller supplies just an id. An entry
    // that is already gone ends the method quietly before this point.
    const qint32 company = find.Fields(0).AsInteger();
    RequireFundCompany(company);
    TDbQuery d(Connection(), QStringLiteral("DELETE FROM zfss_zapis WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(d, QStringLiteral("id"), AId);
    SetParamInt(d, QStringLiteral("id_firma"), company);
    d.ExecSQL();
}

// ---- Benefit types ----

TSocialBenefitTypes TSocialFundRepository::QueryBenefitTypes(const QString& ACondition, qint32 AValue)
{
    // ACondition is SQL text completing the WHERE of FundTypeSelect and must contain the
    // placeholder :value, the only one bound here. Thresholds are then loaded type by type,
    // because a join would repeat the type for each of its rows.
    TSocialBenefitTypes list = PayrollReadRows(Connection(), FundTypeSelect + ACondition, {QStringLiteral("value")}, {AValue}, ReadBenefitType);
    for (TSocialBenefitType& t : list)
        t.Thresholds = ReadThresholds(t.Id);
    return list;
}

TSocialBenefitTypes TSocialFundRepository::GetBenefitTypes(qint32 ACompanyId, bool AActiveOnly)
{
    TSocialBenefitTypes list =
        QueryBenefitTypes(AActiveOnly ? QStringLiteral("id_firma = :value AND aktywny = 1") : QStringLiteral("id_firma = :value"), ACompanyId);
    // The order is set in the program, not in SQL, with the id handed over next to the name to
    // settle equal names.
    PayrollSortByName(list, &TSocialBenefitType::Name, [](const TSocialBenefitType& t) { return t.Id; });
    return list;
}

bool TSocialFundRepository::FindBenefitType(qint32 AId, TSocialBenefitType& AType)
{
    // On a miss AType is reset to an empty type, so a caller that ignores the result does not go
    // on with data from an earlier lookup.
    const TSocialBenefitTypes found = QueryBenefitTypes(QStringLiteral("id = :value"), AId);
    AType = found.isEmpty() ? TSocialBenefitType() : found.first();
    return !found.isEmpty();
}

void TSocialFundRepository::SaveBenefitType(TSocialBenefitType& AType, const QString& AUser)
{
    RequireFundWrite(AType.Id == 0);
    TSocialBenefitType t = RequireValidRecord(*FPayroll, AType, NormalizeSocialBenefitType, ValidateSocialBenefitType);
    // Inactive types are compared too, so a name in use by a deactivated type cannot be added a
    // second time. The type's own row is skipped by id, which allows saving it with its name
    // unchanged.
    for (const TSocialBenefitType& other : GetBenefitTypes(t.CompanyId, false))
        if (other.Id != t.Id && FundSameLatinCaseless(other.Name, t.Name))
            throw EPayrollError(Format(QStringLiteral("Rodzaj świadczenia „%s” już jest - popraw go zamiast dodawać nowy."), t.Name));
    if (t.Id != 0) {
        RequireStoredRecord(*this, &TSocialFundRepository::FindBenefitType, t,
                            QStringLiteral("Nie znaleziono rodzaju świadczenia - mógł zostać usunięty."), QStringLiteral("Rodzaj świadczenia"));
    }
    const TDateTime at = FPayroll->Now();
    InTransaction([&] {
        // The type is written first because its id, new after an insert, is needed as the key of
        // the threshold rows. Both writes share a transaction, so a version conflict or a failed
        // threshold leaves neither a type without thresholds nor old thresholds under a new
        // version.
        t.Id = PayrollWriteVersioned(Connection(), FundTypeTable, FundTypeMap.Names(), t.Id, t.Version, AUser.trimmed(), at,
                                     PayrollBindCompanyRecord(FundTypeMap, t),
                                     QStringLiteral("Rodzaj świadczenia zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
        FundReplaceRows(Connection(), QStringLiteral("zfss_prog"), QStringLiteral("id_zfss_rodzaj"), t.Id,
                        DbColumnList(QStringLiteral("id_zfss_rodzaj, dochod_do, kwota")), t.Thresholds,
                        [&](TDbQuery& Q, const TSocialBenefitThreshold& H) {
                            SetParamInt(Q, QStringLiteral("id_zfss_rodzaj"), t.Id);
                            SetParamCurrency(Q, QStringLiteral("dochod_do"), H.IncomeTo);
                            SetParamCurrency(Q, QStringLiteral("kwota"), H.Amount);
                        });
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
    // A type with grants is kept because QueryGrants joins the type table: without the type row
    // its grants would vanish from lists and from payroll items.
    if (HasGrantTable()) {
        TDbQuery q(Connection(), QStringLiteral("SELECT COUNT(*) AS ile FROM zfss_swiadczenie WHERE id_zfss_rodzaj = :id"));
        SetParamInt(q, QStringLiteral("id"), AId);
        const TDbRow r(q);
        q.Open();
        if (r.Int("ile") > 0)
            throw EPayrollError(
                Format(QStringLiteral("Rodzaj świadczenia „%s” ma przyznane świadczenia - usuń je albo oznacz rodzaj jako nieaktywny."), t.Name));
    }
    // The thresholds go before the type they refer to, so no threshold row is left pointing at a
    // missing type.
    PayrollDeleteById(Connection(), {"DELETE FROM zfss_prog WHERE id_zfss_rodzaj = :id", "DELETE FROM zfss_rodzaj WHERE id = :id"}, AId);
}

// ---- Income statements ----

TSocialIncomeStatement TSocialFundRepository::ReadStatement(const TDbRow& R)
{
    return PayrollRowPersonRecord(R, FundStatementMap);
}

TSocialIncomeStatements TSocialFundRepository::QueryStatements(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues)
{
    const QString select = FundPersonRecordSelect(QStringLiteral("zfss_oswiadczenie"), QStringLiteral("s"), FundStatementMap.Names());
    // ACondition is appended right after the WHERE that ends the built select, so it must not be
    // empty and must use the alias s. Names and values are matched by position.
    return PayrollReadRows(Connection(), select + ACondition, ANames, AValues, ReadStatement);
}

TSocialIncomeStatements TSocialFundRepository::GetStatements(qint32 ACompanyId, int AYear, qint32 APersonId, TDateTime AToday)
{
    RequirePayrollDataRead<EPayrollError>(EmploymentContractReadFunctions());
    const TPayrollRowFilter filter("s", ACompanyId, "rok", AYear, APersonId);
    TSocialIncomeStatements list = QueryStatements(filter.Condition, filter.Names, filter.Values);
    // Review reasons are worked out only when a day is given; with 0 the list comes back without
    // them and the grants are not read.
    if (AToday != 0) {
        // Holds the pairs of person and pay year that have a grant, read once for the company.
        // Each statement then needs one lookup instead of its own query; a grant paid in 2024
        // concerns the person's 2024 statement only.
        QSet<QPair<qint32, int>> granted;
        for (const TSocialBenefitGrant& g : QueryGrants(QStringLiteral("g.id_firma = :id_firma"), {QStringLiteral("id_firma")}, {ACompanyId}))
            granted.insert({g.PersonId, g.PayYear});
        for (TSocialIncomeStatement& st : list)
            st.ReviewReason = StatementReviewReason(st, granted.contains({st.PersonId, st.Year}), AToday);
    }
    PayrollSortByPeriodThenName(list, [](const TSocialIncomeStatement& A) { return A.Year; });
    return list;
}

bool TSocialFundRepository::FindStatement(qint32 APersonId, int AYear, TSocialIncomeStatement& AStatement)
{
    const TSocialIncomeStatements found = QueryStatements(QStringLiteral("s.id_umowa_wykonawca = :id_osoby AND s.rok = :rok"),
                                                          {QStringLiteral("id_osoby"), QStringLiteral("rok")}, {APersonId, AYear});
    AStatement = found.isEmpty() ? TSocialIncomeStatement() : found.first();
    return !found.isEmpty();
}

// Keeps one statement per person and year. The record is written only after the rights, the
// company, the person, the uniqueness and the stored version have been checked, and it is then
// read back so that the caller gets the new version number.
void TSocialFundRepository::SaveStatement(TSocialIncomeStatement& AStatement, const QString& AUser)
{
    RequireFundWrite(AStatement.Id == 0, EmploymentContractsFunction);
    const TSocialIncomeStatement st = RequireValidRecord(*FPayroll, AStatement, NormalizeSocialIncomeStatement, ValidateSocialIncomeStatement);
    RequireFundCompany(st.CompanyId);
    RequireCompanyPerson(st.CompanyId, st.PersonId);
    TSocialIncomeStatement other;
    // A new statement has id 0, so one already stored for the year stops it. An edited statement
    // finds itself under the same id and passes, unless its person or year was changed to a pair
    // already taken.
    if (FindStatement(st.PersonId, st.Year, other) && other.Id != st.Id)
        throw EPayrollError(Format(QStringLiteral("Oświadczenie osoby na %d r. już jest - popraw je zamiast dodawać nowe."), st.Year));
    if (st.Id != 0) {
        const TSocialIncomeStatements stored = QueryStatements(QStringLiteral("s.id = :id"), {QStringLiteral("id")}, {st.Id});
        // Another company's statement is not moved into this one.
        if (stored.isEmpty() || stored.first().CompanyId != st.CompanyId)
            throw EPayrollError(QStringLiteral("Nie znaleziono oświadczenia - mogło zostać usunięte."));
        RequireStoredVersion(stored.first(), st.Version, QStringLiteral("Oświadczenie"));
    }
    PayrollWriteVersioned(Connection(), QStringLiteral("zfss_oswiadczenie"), FundStatementMap.Names(), st.Id, st.Version, AUser.trimmed(), FPayroll->Now(),
                          PayrollBindCompanyRecord(FundStatementMap, st),
                          QStringLiteral("Oświadczenie zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
    if (!FindStatement(st.PersonId, st.Year, AStatement))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego oświadczenia."));
}

void TSocialFundRepository::DeleteStatement(qint32 AId)
{
    RequireFundDelete(EmploymentContractsFunction);
    const TSocialIncomeStatements stored = QueryStatements(QStringLiteral("s.id = :id"), {QStringLiteral("id")}, {AId});
    if (stored.isEmpty())
        return;
    // The right to the company is checked against the stored row, because an id alone says nothing
    // about whose statement it is.
    RequireFundCompany(stored.first().CompanyId);
    TDbQuery d(Connection(), QStringLiteral("DELETE FROM zfss_oswiadczenie WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(d, QStringLiteral("id"), AId);
    SetParamInt(d, QStringLiteral("id_firma"), stored.first().CompanyId);
    d.ExecSQL();
}

TSocialIncomeStatements TSocialFundRepository::StatementsForReview(qint32 ACompanyId, TDateTime AToday)
{
    TSocialIncomeStatements due;
    // Passing AToday is what makes GetStatements fill the reasons; an empty reason means the
    // statement is not due.
    for (const TSocialIncomeStatement& st : GetStatements(ACompanyId, 0, 0, AToday))
        if (!st.ReviewReason.isEmpty())
            due << st;
    return due;
}

int TSocialFundRepository::DeleteStatements(qint32 ACompanyId, const QList<qint32>& AIds)
{
    RequireFundDelete(EmploymentContractsFunction);
    RequireFundCompany(ACompanyId);
    int deleted = 0;
    InTransaction([&] {
        // One query is used for the whole list, with both parameters set before each run. Ids that
        // are gone or belong to another company match no row and add nothing to the result, so the
        // count can be lower than the number of ids. An error part way undoes the earlier
        // deletions as well.
        TDbQuery d(Connection(), QStringLiteral("DELETE FROM zfss_oswiadczenie WHERE id = :id AND id_firma = :id_firma"));
        for (const qint32 id : AIds) {
            SetParamInt(d, QStringLiteral("id"), id);
            SetParamInt(d, QStringLiteral("id_firma"), ACompanyId);
            d.ExecSQL();
            deleted += int(d.RowsAffected());
        }
    });
    return deleted;
}

// Picks the persons with an employment contract that covers some part of the month, by the same
// MonthRange test that RequireEmployment applies when a grant is saved. A person with several
// contracts appears once, and the order of GetEmployees is kept.
TContractPersons TSocialFundRepository::Employees(qint32 ACompanyId, int AYear, int AMonth)
{
    QSet<qint32> employed;
    for (const TEmploymentContract& c : FPayroll->GetContracts(ACompanyId, 0)) {
        TDateTime from = 0, to = 0;
        if (c.MonthRange(AYear, AMonth, from, to))
            employed.insert(c.PersonId);
    }
    TContractPersons persons;
    for (const TContractPerson& p : FPayroll->GetEmployees(ACompanyId, true))
        if (employed.contains(p.Id))
            persons << p;
    return persons;
}

// ---- Benefit grants ----

TSocialBenefitGrant TSocialFundRepository::ReadGrant(const TDbRow& R)
{
    TSocialBenefitGrant g = PayrollRowPersonRecord(R, FundGrantMap);
    g.TypeName = R.Text("nazwa_rodzaju");
    return g;
}

TSocialBenefitGrants TSocialFundRepository::QueryGrants(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues)
{
    const QString select = FundPersonRecordSelect(QStringLiteral("zfss_swiadczenie"), QStringLiteral("g"), FundGrantMap.Names(),
                                                  QStringLiteral("zfss_rodzaj"), QStringLiteral("id_zfss_rodzaj"));
    // The order by id carries over to the pay components and so decides which grant uses up the
    // exemption first when SplitOverExemptLimit cuts them. A different order would move the taxed
    // part to another grant.
    return PayrollReadRows(Connection(), select + ACondition + QStringLiteral(" ORDER BY g.id"), ANames, AValues, ReadGrant);
}

void TSocialFundRepository::FillGrantPayments(TSocialBenefitGrants& AGrants, qint32 ACompanyId)
{
    FundFillPayments(Connection(), TPayComponentKind::pckSocialBenefit, ACompanyId, AGrants);
}

TSocialBenefitGrants TSocialFundRepository::GetGrants(qint32 ACompanyId, int AYear, qint32 APersonId)
{
    const TPayrollRowFilter filter("g", ACompanyId, "rok_wyplaty", AYear, APersonId);
    TSocialBenefitGrants list = QueryGrants(filter.Condition, filter.Names, filter.Values);
    FillGrantPayments(list, ACompanyId);
    // The sort key joins year and month into one number, for example 2024 and 5 into 202405, so
    // that December 2023 (202312) compares lower than January 2024 (202401).
    PayrollSortByPeriodThenName(list, [](const TSocialBenefitGrant& A) { return A.PayYear * 100 + A.PayMonth; });
    return list;
}

bool TSocialFundRepository::FindGrant(qint32 AId, TSocialBenefitGrant& AGrant)
{
    // The query takes just the id; the payments are filled through the callback, which receives
    // the company to read them for.
    return FundFindWithPayments(QueryGrants(QStringLiteral("g.id = :id"), {QStringLiteral("id")}, {AId}), AGrant,
                                [this](qint32 ACompanyId, TSocialBenefitGrants& AList) { FillGrantPayments(AList, ACompanyId); });
}

Currency TSocialFundRepository::SuggestedAmount(qint32 ATypeId, qint32 APersonId, int AYear, QString& AReason)
{
    AReason.clear();
    TSocialBenefitType type;
    if (!FindBenefitType(ATypeId, type)) {
        AReason = QStringLiteral("wybierz rodzaj świadczenia");
        return {};
    }
    TSocialIncomeStatement statement;
    // Person 0 means nobody is chosen yet and counts as having no statement. The income then has
    // its default value, so hasStatement must be passed along to tell a missing statement from a
    // declared income.
    const bool hasStatement = APersonId != 0 && FindStatement(APersonId, AYear, statement);
    return SuggestedBenefitAmount(type, hasStatement, statement.IncomePerPerson, AReason);
}

void TSocialFundRepository::RequireGrantNotApproved(qint32 AGrantId)
{
    // FundApprovedListOf returns an empty string when no approved list holds the grant. A changed
    // or deleted grant would otherwise no longer agree with a list that is already closed.
    if (const QString number = FundApprovedListOf(Connection(), TPayComponentKind::pckSocialBenefit, AGrantId); !number.isEmpty())
        throw EPayrollError(Format(QStringLiteral("Świadczenie z ZFŚS jest na zatwierdzonej liście płac %s - najpierw cofnij zatwierdzenie listy."), number));
}

// AYear and AMonth go both ways: with a list chosen they are overwritten with the list's month,
// and without one they say which month to check. The shared function does the work; this method
// supplies the messages for a fund grant.
void TSocialFundRepository::RequireDraftPayroll(qint32 ACompanyId, qint32 APersonId, qint32 APayrollId, int& AYear, int& AMonth)
{
    FundRequireDraftPayroll(*FPayroll, ACompanyId, APersonId, APayrollId, AYear, AMonth, QStringLiteral("Nie znaleziono listy płac - wybierz listę jeszcze raz."),
                            QStringLiteral("Lista płac %s jest zatwierdzona - świadczenie można rozliczyć na liście roboczej."));
}

void TSocialFundRepository::RequireEmployment(qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth)
{
    RequireCompanyPerson(ACompanyId, APersonId);
    // One contract covering part of the month is enough. A person with civil contracts only has
    // none here and gets the error with the note on pensioners.
    for (const TEmploymentContract& c : FPayroll->GetContracts(ACompanyId, APersonId)) {
        TDateTime from = 0, to = 0;
        if (c.MonthRange(AYear, AMonth, from, to))
            return;
    }
    throw EPayrollError(Format(QStringLiteral("Świadczenia z ZFŚS przyznaje się w programie pracownikom - osoba nie ma umowy o pracę w miesiącu listy "
                                              "płac (%s). %s"),
                               MonthYearText(AYear, AMonth), PensionerBenefitNote()));
}

// Saves one grant and recalculates the pay it touches. A grant on an approved list cannot be
// edited, and a grant cannot be put on an approved list: the first is checked for the stored
// record, the second for the new values.
void TSocialFundRepository::SaveGrant(TSocialBenefitGrant& AGrant, const QString& AUser)
{
    RequireFundWrite(AGrant.Id == 0);
    TSocialBenefitGrant g = RequireValidRecord(*FPayroll, AGrant, NormalizeSocialBenefitGrant, ValidateSocialBenefitGrant);
    TSocialBenefitType type;
    if (!FindBenefitType(g.BenefitTypeId, type) || type.CompanyId != g.CompanyId)
        throw EPayrollError(QStringLiteral("Nie znaleziono rodzaju świadczenia firmy."));
    TSocialBenefitGrant stored;
    if (g.Id != 0) {
        stored = RequireStoredRecord(*this, &TSocialFundRepository::FindGrant, g,
                                     QStringLiteral("Nie znaleziono świadczenia - mogło zostać usunięte."), QStringLiteral("Świadczenie"));
        RequireGrantNotApproved(stored.Id);
    }
    // Must come before the two checks below, because it replaces the grant's pay year and month
    // with those of the chosen list. Checked earlier, the fund and the employment could be tested
    // for a month in which the grant is not paid.
    RequireDraftPayroll(g.CompanyId, g.PersonId, g.PayrollId, g.PayYear, g.PayMonth);
    RequireFund(g.CompanyId, g.PayYear, QStringLiteral("świadczenie z funduszu"));
    RequireEmployment(g.CompanyId, g.PersonId, g.PayYear, g.PayMonth);
    // When the grant passes to another person, the former one is recalculated too; otherwise the
    // component would stay on that person's draft item.
    QList<qint32> persons{g.PersonId};
    if (g.Id != 0 && stored.PersonId != g.PersonId)
        persons << stored.PersonId;
    g.Id = FundWriteAndRecalculate(*FPayroll, QStringLiteral("zfss_swiadczenie"), FundGrantMap.Names(), g.Id, g.Version, AUser,
                                   PayrollBindCompanyRecord(FundGrantMap, g),
                                     QStringLiteral("Świadczenie zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."), persons);
    if (!FindGrant(g.Id, AGrant))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego świadczenia."));
}

// Gives the same grant to several persons and returns how many were saved. An amount of 0 in the
// template means that each person gets the amount suggested by the type and the person's own
// statement; any other amount is used for everyone as it stands.
int TSocialFundRepository::GrantToGroup(const TSocialBenefitGrant& AGrant, const QList<qint32>& APersonIds, const QString& AUser,
                                        QStringList& ASkipped)
{
    ASkipped.clear();
    int saved = 0;
    // Names are collected in a local list and copied to ASkipped after the transaction. If a save
    // throws, the caller gets an empty list, not names from a run that was undone.
    QStringList skipped;
    InTransaction([&] {
        for (const qint32 person : APersonIds) {
            TSocialBenefitGrant g = AGrant;
            // Id and version are cleared so that each copy is inserted as a new grant, even if the
            // template was read from a stored one.
            g.Id = 0;
            g.Version = 0;
            g.PersonId = person;
            if (AGrant.Amount == Currency()) {
                QString reason;
                const Currency suggested = SuggestedAmount(AGrant.BenefitTypeId, person, AGrant.PayYear, reason);
                // A person without a suggested amount is skipped with the reason and does not stop
                // the others. An error from SaveGrant, for example for a person not employed in
                // the month, does end the whole run.
                if (suggested <= Currency()) {
                    TContractPerson card;
                    // If the person's card is not found, the number is shown instead, so the
                    // skipped entry can still be traced.
                    const QString name = FPayroll->Persons().FindPerson(person, card) ? card.LastFirstName() : QString::number(person);
                    skipped << name + QStringLiteral(" - ") + reason;
                    continue;
                }
                g.Amount = suggested;
            }
            SaveGrant(g, AUser);
            ++saved;
        }
    });
    ASkipped = skipped;
    return saved;
}

void TSocialFundRepository::DeleteGrant(qint32 AId)
{
    RequireFundDelete();
    TSocialBenefitGrant g;
    if (!FindGrant(AId, g))
        return;
    RequireGrantNotApproved(g.Id);
    // The person comes from the grant read above, since the row is gone by the time the
    // recalculation starts.
    FundDeleteAndRecalculate(*FPayroll, "zfss_swiadczenie", AId, g.PersonId);
}

// ---- Exemptions used in the previous program ----

TSocialPreviousExemption TSocialFundRepository::ReadPreviousExemption(const TDbRow& R)
{
    return PayrollRowPersonRecord(R, FundPreviousMap);
}

TSocialPreviousExemptions TSocialFundRepository::QueryPreviousExemptions(const QString& ACondition, const QStringList& ANames,
                                                                         const QList<qint32>& AValues)
{
    // The table comes with a later step than the rest of the fund.
    if (!HasPreviousTable())
        return {};
    const QString select = FundPersonRecordSelect(QStringLiteral("zfss_poprzedni_program"), QStringLiteral("e"), FundPreviousMap.Names());
    return PayrollReadRows(Connection(), select + ACondition + QStringLiteral(" ORDER BY e.id"), ANames, AValues, ReadPreviousExemption);
}

// Adds up the exemption used by the person's items in this program, by the year of payment and not
// the payroll month: pay for December 2023 paid in January 2024 counts in 2024. Items without a
// payment date are left out.
Currency TSocialFundRepository::ProgramExempt(qint32 APersonId, int AYear)
{
    Currency total;
    if (APersonId == 0)
        return total;
    for (const TPayrollItem& item : FPayroll->GetPersonItems(APersonId))
        if (item.PaymentDate != 0 && YearOfDay(item.PaymentDate) == AYear)
            total += item.SocialExempt;
    return total;
}

TSocialPreviousExemptions TSocialFundRepository::GetPreviousExemptions(qint32 ACompanyId, int AYear, qint32 APersonId)
{
    const TPayrollRowFilter filter("e", ACompanyId, "rok", AYear, APersonId);
    TSocialPreviousExemptions list = QueryPreviousExemptions(filter.Condition, filter.Names, filter.Values);
    // The program's own use is calculated for display next to the stored amount. It reads the
    // person's items once per row, so a long list costs as many reads.
    for (TSocialPreviousExemption& e : list)
        e.ProgramExempt = ProgramExempt(e.PersonId, e.Year);
    PayrollSortByPeriodThenName(list, [](const TSocialPreviousExemption& A) { return A.Year; });
    return list;
}

bool TSocialFundRepository::FindPreviousExemption(qint32 APersonId, int AYear, TSocialPreviousExemption& AExemption)
{
    const TSocialPreviousExemptions found = QueryPreviousExemptions(QStringLiteral("e.id_umowa_wykonawca = :id_osoby AND e.rok = :rok"),
                                                                    {QStringLiteral("id_osoby"), QStringLiteral("rok")}, {APersonId, AYear});
    if (found.isEmpty()) {
        AExemption = TSocialPreviousExemption();
        return false;
    }
    AExemption = found.first();
    AExemption.ProgramExempt = ProgramExempt(AExemption.PersonId, AExemption.Year);
    return true;
}

// Returns only the stored amount, 0 if there is none. SocialBenefitPayComponents calls it while an
// item is calculated, so it leaves out the sum over the person's items that FindPreviousExemption
// adds.
Currency TSocialFundRepository::PreviousExempt(qint32 APersonId, int AYear)
{
    const TSocialPreviousExemptions found = QueryPreviousExemptions(QStringLiteral("e.id_umowa_wykonawca = :id_osoby AND e.rok = :rok"),
                                                                    {QStringLiteral("id_osoby"), QStringLiteral("rok")}, {APersonId, AYear});
    return found.isEmpty() ? Currency() : found.first().Amount;
}

// Keeps one record per person and year. Since the amount lowers the exemption left for this
// program, saving it recalculates the person in the same transaction.
void TSocialFundRepository::SavePreviousExemption(TSocialPreviousExemption& AExemption, const QString& AUser)
{
    RequireFundWrite(AExemption.Id == 0);
    const TSocialPreviousExemption e =
        RequireValidRecord(*FPayroll, AExemption, NormalizeSocialPreviousExemption, ValidateSocialPreviousExemption);
    RequireCompanyPerson(e.CompanyId, e.PersonId);
    TSocialPreviousExemption other;
    if (FindPreviousExemption(e.PersonId, e.Year, other) && other.Id != e.Id)
        throw EPayrollError(Format(QStringLiteral("Zwolnienie wykorzystane u poprzedniego programu w %d r. jest już wpisane dla pracownika - popraw "
                                                  "je zamiast dodawać nowe."),
                                   e.Year));
    QList<qint32> persons{e.PersonId};
    if (e.Id != 0) {
        const TSocialPreviousExemptions stored = QueryPreviousExemptions(QStringLiteral("e.id = :id"), {QStringLiteral("id")}, {e.Id});
        if (stored.isEmpty())
            throw EPayrollError(QStringLiteral("Nie znaleziono wpisu - mógł zostać usunięty."));
        RequireStoredVersion(stored.first(), e.Version, QStringLiteral("Wpis"));
        // If the record was entered for the wrong person, that person's items were split too early
        // and must be recalculated as well.
        if (stored.first().PersonId != e.PersonId)
            persons << stored.first().PersonId;
    }
    FundWriteAndRecalculate(*FPayroll, QStringLiteral("zfss_poprzedni_program"), FundPreviousMap.Names(), e.Id, e.Version, AUser,
                            PayrollBindCompanyRecord(FundPreviousMap, e),
                              QStringLiteral("Wpis zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."), persons);
    if (!FindPreviousExemption(e.PersonId, e.Year, AExemption))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego wpisu."));
}

void TSocialFundRepository::DeletePreviousExemption(qint32 AId)
{
    RequireFundDelete();
    const TSocialPreviousExemptions found = QueryPreviousExemptions(QStringLiteral("e.id = :id"), {QStringLiteral("id")}, {AId});
    if (found.isEmpty())
        return;
    FundDeleteAndRecalculate(*FPayroll, "zfss_poprzedni_program", AId, found.first().PersonId);
}

// ---- Grants on a payroll item ----

TSocialBenefitGrants TSocialFundRepository::GrantsForItem(qint32 APersonId, const TPayrollItem& AItem, bool AMain)
{
    // Item year 0 means the item has no payroll month to match, and without the table there can be
    // no grants.
    if (APersonId == 0 || AItem.Year == 0 || !HasGrantTable())
        return {};
    // Grants tied to a list go to the item on that list. The test for 0 keeps an item with list id
    // 0 from picking up grants without a list, which belong to the main item only. The outer
    // bracket stays open until the return, so that the person also limits the part added with OR.
    QString condition = QStringLiteral("g.id_umowa_wykonawca = :id_osoby AND ((g.id_lista_plac <> 0 AND g.id_lista_plac = :id_lista)");
    QStringList names{QStringLiteral("id_osoby"), QStringLiteral("id_lista")};
    QList<qint32> values{APersonId, AItem.PayrollId};
    // A grant whose list was deleted falls back to the first item of its pay month.
    if (AMain) {
        // A grant for May 2024 without a list goes to the first item of the contract in that
        // month, and later items leave it out because AMain is false for them. The year and month
        // parameters are added only together with this text, since the shorter condition has no
        // such placeholders.
        condition += QStringLiteral(" OR ((g.id_lista_plac = 0 OR g.id_lista_plac IS NULL OR NOT EXISTS (SELECT 1 FROM lista_plac l WHERE "
                                    "l.id = g.id_lista_plac)) AND g.rok_wyplaty = :rok AND g.miesiac_wyplaty = :miesiac)");
        names << QStringLiteral("rok") << QStringLiteral("miesiac");
        values << AItem.Year << AItem.Month;
    }
    return QueryGrants(condition + u')', names, values);
}

// ---- Shared with the holiday benefit ----

void FundRequireWrite(bool ANew, const QString& AFunction)
{
    // Adding and editing are separate rights, so a user may hold one without the other. Callers
    // derive ANew from an id of 0.
    RequireSessionRight<EPayrollError>(AFunction, ANew ? TUserPermission::upAdd : TUserPermission::upEdit);
}

void FundRequireDelete(const QString& AFunction)
{
    RequireSessionRight<EPayrollError>(AFunction, TUserPermission::upDelete);
}

QString FundPersonRecordSelect(const QString& ATable, const QString& AAlias, const QStringList& AColumns, const QString& ATypeTable,
                               const QString& ATypeColumn)
{
    // Builds the select up to and including WHERE, and callers append their condition. The columns
    // get the alias because id and other names also occur in the joined tables. AColumns must
    // include id_umowa_wykonawca if the reader needs it; the join itself uses the column from the
    // table either way.
    QStringList columns{QStringLiteral("id"), QStringLiteral("id_firma")};
    columns << AColumns << QStringLiteral("utworzyl") << QStringLiteral("data_utworzenia") << QStringLiteral("zmienil")
            << QStringLiteral("data_modyfikacji") << QStringLiteral("wersja");
    for (QString& column : columns)
        column.prepend(AAlias + u'.');
    QString from = ATable + u' ' + AAlias;
    // The type table is joined only on request and adds nazwa_rodzaju, which ReadGrant expects.
    // Both joins are inner ones, so a record whose type or person row is missing does not appear
    // in the result.
    if (!ATypeTable.isEmpty()) {
        columns << QStringLiteral("r.nazwa AS nazwa_rodzaju");
        from += QStringLiteral(" JOIN ") + ATypeTable + QStringLiteral(" r ON r.id = ") + AAlias + u'.' + ATypeColumn;
    }
    columns << QStringLiteral("w.nazwisko") << QStringLiteral("w.imie");
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from
           + QStringLiteral(" JOIN umowa_wykonawca w ON w.id = ") + AAlias + QStringLiteral(".id_umowa_wykonawca WHERE ");
}

QList<TFundComponentPayment> FundComponentPayments(TDbConnection& AConnection, TPayComponentKind AKind, qint32 ACompanyId)
{
    // Starts from the components on payroll items, so a source not yet on a list gives no row and
    // one on two lists gives two. The company is that of the list. Component kind and source id
    // belong together, as records of different kinds may have the same id.
    TDbQuery q(AConnection, QStringLiteral("SELECT s.id_zrodla, s.kwota, l.numer, l.stan, l.data_wyplaty FROM lista_plac_skladnik s "
                                           "JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja JOIN lista_plac l ON l.id = p.id_lista_plac "
                                           "WHERE s.rodzaj = :rodzaj AND l.id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("rodzaj"), PayComponentKindToDb(AKind));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    QList<TFundComponentPayment> list;
    const TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next())
        list << TFundComponentPayment{r.Int("id_zrodla"), r.Money("kwota"), r.Text("numer"),
                                      r.Int("stan") == PayrollStatusToDb(TPayrollStatus::prsApproved), PayrollRowDay(r, "data_wyplaty")};
    return list;
}

QString FundApprovedListOf(TDbConnection& AConnection, TPayComponentKind AKind, qint32 ASourceId)
{
    // Looks at one row only, the one with the highest stored status. This works as long as the
    // approved status has the highest database value; a status stored above it would hide an
    // approved list.
    TDbQuery q(AConnection, QStringLiteral("SELECT l.numer, l.stan FROM lista_plac_skladnik s JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja "
                                           "JOIN lista_plac l ON l.id = p.id_lista_plac WHERE s.rodzaj = :rodzaj AND s.id_zrodla = :id ORDER BY l.stan DESC"));
    SetParamInt(q, QStringLiteral("rodzaj"), PayComponentKindToDb(AKind));
    SetParamInt(q, QStringLiteral("id"), ASourceId);
    const TDbRow r(q);
    q.Open();
    return !q.Eof() && r.Int("stan") == PayrollStatusToDb(TPayrollStatus::prsApproved) ? r.Text("numer") : QString();
}

void FundRequireDraftPayroll(TPayrollRepository& APayroll, qint32 ACompanyId, qint32 APersonId, qint32 APayrollId, int& AYear, int& AMonth,
                             const QString& ANotFound, const QString& AApprovedFormat)
{
    // With a list chosen, its own company and status decide, and its year and month are returned
    // to the caller. A list of another company is reported as not found.
    if (APayrollId != 0) {
        TPayroll list;
        if (!APayroll.FindPayroll(APayrollId, list) || list.CompanyId != ACompanyId)
            throw EPayrollError(ANotFound);
        if (list.Status != TPayrollStatus::prsDraft)
            throw EPayrollError(Format(AApprovedFormat, list.Number));
        AYear = list.Year;
        AMonth = list.Month;
        return;
    }
    // Without a list the grant would fall on an item of the given month, so an approved item of
    // the person in that month is enough to refuse it. The year and month are left as they came.
    for (const TPayrollItem& item : APayroll.GetPersonItems(APersonId))
        if (item.Year == AYear && item.Month == AMonth && item.PayrollStatus == TPayrollStatus::prsApproved)
            throw EPayrollError(Format(QStringLiteral("Lista płac %s za %s z pracownikiem jest zatwierdzona - wskaż listę roboczą albo cofnij zatwierdzenie."),
                                       item.PayrollNumber, MonthYearText(AYear, AMonth)));
}

// Writes one versioned record and recalculates the given persons in one transaction. The
// recalculation uses the same connection and so already sees the new row. If either step throws,
// both are undone, and pay never disagrees with the stored grants. The result is the id of the
// row, which for a new record is known only after the write.
qint32 FundWriteAndRecalculate(TPayrollRepository& APayroll, const QString& ATable, const QStringList& AColumns, qint32 AId, qint32 AVersion,
                               const QString& AUser, const std::function<void(TDbQuery&)>& ABind, const QString& AConflict,
                               const QList<qint32>& APersons)
{
    const TDateTime at = APayroll.Now();
    qint32 id = AId;
    RunInTransaction(APayroll.Connection(), [&] {
        id = PayrollWriteVersioned(APayroll.Connection(), ATable, AColumns, AId, AVersion, AUser.trimmed(), at, ABind, AConflict);
        // The write must come first, as the recalculation reads the fund's tables again. An empty
        // list is allowed and leaves just the write.
        for (const qint32 person : APersons)
            RecalculatePersonCausedBy(APayroll, person, 0);
    });
    return id;
}

void FundDeleteAndRecalculate(TPayrollRepository& APayroll, const char* ATable, qint32 AId, qint32 APersonId)
{
    RunInTransaction(APayroll.Connection(), [&] {
        // The table name becomes part of the SQL text because a name cannot be bound as a
        // parameter, so callers must pass a fixed name from the code. The id is bound as usual.
        TDbQuery d(APayroll.Connection(), QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(QLatin1String(ATable)));
        SetParamInt(d, QStringLiteral("id"), AId);
        d.ExecSQL();
        // Runs after the deletion so that the calculation no longer finds the record, and inside
        // the same transaction so that a failure brings the record back.
        RecalculatePersonCausedBy(APayroll, APersonId, 0);
    });
}
