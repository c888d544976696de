// Reading persons, statements, contracts and bills. Conditions come only from the constants below and
// values only as named integer parameters.

#include "payroll/contracts/uCivilContractRepository.h"

#include "payroll/contracts/uCivilContractStoreInternal.h"
#include "payroll/contracts/uPayrollRecordColumns.h"
#include "payroll/contracts/uPayrollRowReaders.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/SQLiteRows.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace {

// The columns, each after APrefix ("u."), for a select; the maps' columns come from the maps.
QString CcSelectList(const QStringList& AColumns, const QString& APrefix = QString())
{
    // With the prefix "u." the names id and numer become "u.id, u.numer"; with no prefix they are
    // only joined by commas.
    QStringList columns;
    for (const QString& c : AColumns)
        columns << APrefix + c;
    return columns.join(QStringLiteral(", "));
}

// Constants of one file are initialised in the order they are written, so this list has to stand
// above the selects built from it. Statements do not use it: they select only who created them and
// when.
const QStringList CcAuditColumns = DbColumnList(QStringLiteral("utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja"));

// Ends with WHERE, as the contract and bill selects do, so a condition must follow. The order
// clause comes last.
const QString CcPersonSelect = QStringLiteral("SELECT ")
                               + CcSelectList(QStringList{QStringLiteral("id"), QStringLiteral("id_firma")} + CcPersonMap().Names()
                                              + CcRegisteredAddressMap().Names() + CcAuditColumns)
                               + QStringLiteral(" FROM umowa_wykonawca WHERE ");
const QString CcPersonOrder = QStringLiteral(" ORDER BY nazwisko, imie, id");
// Conditions come in two forms: those that open the WHERE, like this one, and those with a leading
// " AND " that may only be added after one of them.
const QString CcPersonsOfCompany = QStringLiteral("id_firma = :id_firma");
const QString CcOnlyActive = QStringLiteral(" AND aktywny = 1");
const QString CcPersonById = QStringLiteral("id = :id");

// Stops before WHERE because the two selects below share it with different conditions.
const QString CcStatementColumns = QStringLiteral("SELECT id, id_umowa_wykonawca, ") + CcSelectList(CcStatementMap().Names())
                                   + QStringLiteral(", utworzyl, data_utworzenia FROM umowa_oswiadczenie ");
// Latest start day first; for two statements from the same day, the one with the higher id comes
// first.
const QString CcStatementOrder = QStringLiteral(" ORDER BY obowiazuje_od DESC, id DESC");
const QString CcStatementSelect = CcStatementColumns + QStringLiteral("WHERE id_umowa_wykonawca = :id") + CcStatementOrder;
// Here :id is the company, while in CcStatementSelect it is the person.
const QString CcCompanyStatementSelect =
    CcStatementColumns + QStringLiteral("WHERE id_umowa_wykonawca IN (SELECT id FROM umowa_wykonawca WHERE id_firma = :id)") +
    CcStatementOrder;

// The prefix is needed because both tables have columns such as id and id_firma. The join also
// means that a contract appears only together with its person's row.
const QString CcContractSelect = QStringLiteral("SELECT u.id, u.id_firma, ")
                                 + CcSelectList(CcContractMap().Names() + CcAuditColumns, QStringLiteral("u."))
                                 + QStringLiteral(", w.nazwisko, w.imie FROM umowa u JOIN umowa_wykonawca w ON w.id = u.id_umowa_wykonawca WHERE ");
const QString CcContractOrder = QStringLiteral(" ORDER BY u.data_zawarcia DESC, u.id DESC");
const QString CcContractsOfCompany = QStringLiteral("u.id_firma = :id_firma");
const QString CcContractsOfPerson = QStringLiteral(" AND u.id_umowa_wykonawca = :id_osoby");
const QString CcContractById = QStringLiteral("u.id = :id");

// The aliases numer_umowy and rodzaj_umowy mark the contract's fields, since BillFromRow finds
// values by column name. The person is joined through the bill's own person id, not through the
// contract.
const QString CcBillSelect =
    QStringLiteral("SELECT r.id, r.id_firma, r.id_umowa, r.id_umowa_wykonawca, ")
    + CcSelectList(CcBillInputMap().Names() + CcBillCalculationMap().Names()
                       + QStringList{QStringLiteral("stan"), QStringLiteral("uwagi")} + CcAuditColumns,
                   QStringLiteral("r."))
    + QStringLiteral(", u.numer AS numer_umowy, u.rodzaj AS rodzaj_umowy, w.nazwisko, w.imie FROM umowa_rachunek r "
                     "JOIN umowa u ON u.id = r.id_umowa JOIN umowa_wykonawca w ON w.id = r.id_umowa_wykonawca WHERE ");
const QString CcBillOrder = QStringLiteral(" ORDER BY r.data_wyplaty DESC, r.id DESC");
const QString CcBillsOfCompany = QStringLiteral("r.id_firma = :id_firma");
const QString CcBillsOfContract = QStringLiteral(" AND r.id_umowa = :id_umowa");
const QString CcBillsOfPerson = QStringLiteral(" AND r.id_umowa_wykonawca = :id_osoby");
// The start belongs to the range and the end does not, so a payment stored with a time on the last
// day of the month is still found.
const QString CcBillsPaidBetween = QStringLiteral(" AND r.data_wyplaty >= :wyplata_od AND r.data_wyplaty < :wyplata_do");
const QString CcBillById = QStringLiteral("r.id = :id");
// Opens the WHERE without a company, unlike CcBillsOfCompany, so it takes no further parameter.
const QString CcBillsOfPersonOnly = QStringLiteral("r.id_umowa_wykonawca = :id");
const QString CcDeductionSelect =
    QStringLiteral("SELECT id_potracenie, rodzaj, kwota, opis FROM umowa_rachunek_potracenie WHERE id_umowa_rachunek = :id ORDER BY id");

// "Nowak Anna"; the last name alone without a first name.
QString CcPersonName(const TDbRow& ARow)
{
    return (ARow.Text("nazwisko") + u' ' + ARow.Text("imie")).trimmed();
}

// A template because QueryPersons reads through TSQLiteNamedRow on SQLite and through TDbRow on
// other databases. The remaining readers only meet TDbRow.
template <class TRow>
TContractPerson PersonFromRow(const TRow& ARow)
{
    TContractPerson p;
    PayrollRowCompanyRecord(ARow, CcPersonMap(), p);
    CcRegisteredAddressMap().Read(ARow, p.Registered);
    return p;
}

// Read field by field, because the select of statements brings neither a company nor a
// modification stamp or version.
TPersonStatement StatementFromRow(const TDbRow& ARow)
{
    TPersonStatement s;
    s.Id = ARow.Int("id");
    s.PersonId = ARow.Int("id_umowa_wykonawca");
    CcStatementMap().Read(ARow, s);
    s.CreatedBy = ARow.Text("utworzyl");
    s.CreatedAt = ARow.DateTime("data_utworzenia");
    return s;
}

TCivilContract ContractFromRow(const TDbRow& ARow)
{
    TCivilContract c;
    PayrollRowCompanyRecord(ARow, CcContractMap(), c);
    c.PersonName = CcPersonName(ARow);
    return c;
}

// Entered values and calculated ones have separate maps, and both fill the same bill. The
// contract's number and kind and the person's name come from the joined tables, so a bill shows
// them as they are now. The deduction lines are not read here; LoadBillDeductions adds them.
TContractBill BillFromRow(const TDbRow& ARow)
{
    TContractBill b;
    PayrollRowCompanyRecord(ARow, CcBillInputMap(), b);
    b.ContractId = ARow.Int("id_umowa");
    b.PersonId = ARow.Int("id_umowa_wykonawca");
    CcBillCalculationMap().Read(ARow, b);
    b.Status = ContractBillStatusFromDb(ARow.Int("stan"));
    b.Notes = ARow.Text("uwagi");
    b.ContractNumber = ARow.Text("numer_umowy");
    b.ContractKind = ContractKindFromDb(ARow.Int("rodzaj_umowy"));
    b.PersonName = CcPersonName(ARow);
    return b;
}

// The rows of ASql with its int (and date) parameters set, each read by ARead(const TDbRow&).
template <class TRead, class TInts, class TDates = std::vector<std::pair<QString, TDateTime>>>
auto CcReadRows(TDbConnection& AConnection, const QString& ASql, const TInts& AInts, TRead ARead, const TDates& ADates = {})
{
    // Each name in the lists must be a parameter of ASql. The dates have a default type in the
    // template because a call that leaves them out gives the compiler nothing to deduce it from.
    return PayrollReadBoundRows(
        AConnection, ASql,
        [&](TDbQuery& Q) {
            for (const auto& [name, value] : AInts)
                SetParamInt(Q, name, value);
            for (const auto& [name, value] : ADates)
                SetParamDate(Q, name, value);
        },
        ARead);
}

} // namespace

// Both ways of reading give the same records, and the common sort below gives them the same order
// whatever the database. GetPersons and FindPerson ask for the right to read before they call
// this.
TContractPersons TCivilContractRepository::QueryPersons(const QString& ACondition, const TIntParams& AParams)
{
    TContractPersons persons;
    if (FConnection->IsSQLite()) {
        // Straight from SQLite's statement: a company's windows read all its persons.
        TSQLiteRows q(*FConnection, CcPersonSelect + ACondition + CcPersonOrder);
        for (const auto& [name, value] : AParams)
            q.SetInt(name, value);
        // Made once for the query and used for every row: it reads from the row the query stands
        // on.
        const TSQLiteNamedRow row(q);
        for (q.Open(); !q.Eof(); q.Next())
            persons.append(PersonFromRow(row));
    } else {
        persons = CcReadRows(*FConnection, CcPersonSelect + ACondition + CcPersonOrder, AParams, PersonFromRow<TDbRow>);
    }
    // One person or none needs no sorting, which spares FindPerson the collator.
    if (persons.size() < 2)
        return persons;
    // The order every list of persons shows; the SQL order only prepares it. Polish collation whatever the
    // user's locale, so that Ł follows L as the users expect.
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    // "nowak" and "Nowak" count as the same name, and then the id decides.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct TKeyed {
        // The sort key is worked out once per person and not at each comparison. Index points back
        // into persons, so the sort moves these small entries and whole records are copied only
        // once, at the end.
        QCollatorSortKey Key;
        qint32 Id;
        int Index;
    };
    std::vector<TKeyed> keys;
    keys.reserve(static_cast<size_t>(persons.size()));
    for (int i = 0; i < persons.size(); ++i)
        keys.push_back({collator.sortKey(persons[i].LastFirstName()), persons[i].Id, i});
    std::sort(keys.begin(), keys.end(), [](const TKeyed& A, const TKeyed& B) {
        const int c = A.Key.compare(B.Key);
        // The id settles equal names; std::sort does not keep the original order of equal
        // elements, so without it namesakes could change places between readings.
        return c != 0 ? c < 0 : A.Id < B.Id;
    });
    TContractPersons sorted;
    sorted.reserve(persons.size());
    for (const TKeyed& k : keys)
        sorted.append(persons[k.Index]);
    return sorted;
}

// Inactive persons are left out by the database, through a condition added to that of the company.
TContractPersons TCivilContractRepository::GetPersons(qint32 ACompanyId, bool AIncludeInactive)
{
    RequirePayrollDataRead<ECivilContractError>(PersonsRegisterFunctions());
    return QueryPersons(AIncludeInactive ? CcPersonsOfCompany : CcPersonsOfCompany + CcOnlyActive,
                        {{QStringLiteral("id_firma"), ACompanyId}});
}

// Also used by the saving methods, both to check a person and to read the stored row back.
bool TCivilContractRepository::FindPerson(qint32 AId, TContractPerson& APerson)
{
    RequirePayrollDataRead<ECivilContractError>(PersonsRegisterFunctions());
    const TContractPersons found = QueryPersons(CcPersonById, {{QStringLiteral("id"), AId}});
    if (found.isEmpty()) {
        APerson = TContractPerson();
        // The reset record is then stripped of its country and marked inactive, so that a person
        // not found does not look like an active one. The result, not the record, tells whether
        // the person exists.
        APerson.CountryCode.clear();
        APerson.Active = false;
        return false;
    }
    APerson = found.first();
    return true;
}

// The list comes with the latest start day first.
TPersonStatements TCivilContractRepository::GetStatements(qint32 APersonId)
{
    RequirePayrollDataRead<ECivilContractError>(CivilContractFunctions());
    return CcReadRows(*FConnection, CcStatementSelect, TIntParams{{QStringLiteral("id"), APersonId}}, StatementFromRow);
}

// One query for the whole company instead of one for each person. A person without statements has
// no entry in the result, so a caller must allow for a missing key.
QHash<qint32, TPersonStatements> TCivilContractRepository::GetCompanyStatements(qint32 ACompanyId)
{
    RequirePayrollDataRead<ECivilContractError>(CivilContractFunctions());
    QHash<qint32, TPersonStatements> statements;
    TDbQuery q(*FConnection, CcCompanyStatementSelect);
    SetParamInt(q, QStringLiteral("id"), ACompanyId);
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TPersonStatement statement = StatementFromRow(row);
        // The first statement of a person creates the list. Appending keeps the order of the
        // select, so each list runs from the latest start day, as in GetStatements.
        statements[statement.PersonId].append(statement);
    }
    return statements;
}

TPersonStatement TCivilContractRepository::StatementOn(qint32 APersonId, TDateTime ADay)
{
    // Each call reads the person's statements again; for many persons GetCompanyStatements does it
    // in one query.
    return TPersonStatementArrayHelper::StatementOn(GetStatements(APersonId), ADay);
}

TCivilContracts TCivilContractRepository::QueryContracts(const QString& ACondition, const TIntParams& AParams)
{
    return CcReadRows(*FConnection, CcContractSelect + ACondition + CcContractOrder, AParams, ContractFromRow);
}

// Zero for the person or the year means no narrowing by it.
TCivilContracts TCivilContractRepository::GetContracts(qint32 ACompanyId, qint32 APersonId, qint32 AYear)
{
    RequirePayrollDataRead<ECivilContractError>(CivilContractFunctions());
    TIntParams params{{QStringLiteral("id_firma"), ACompanyId}};
    QString condition = CcContractsOfCompany;
    if (APersonId != 0) {
        condition += CcContractsOfPerson;
        params.emplace_back(QStringLiteral("id_osoby"), APersonId);
    }
    TCivilContracts contracts = QueryContracts(condition, params);
    // The year is that of the conclusion date and is tested after reading: for 2024 a contract
    // concluded on 30 December 2024 stays and one from 2 January 2025 goes.
    if (AYear != 0)
        contracts.removeIf([&](const TCivilContract& c) { return YearOfDay(c.ConclusionDate) != AYear; });
    return contracts;
}

// When nothing is found, AContract is overwritten with an empty contract, so its former content is
// lost.
bool TCivilContractRepository::FindContract(qint32 AId, TCivilContract& AContract)
{
    RequirePayrollDataRead<ECivilContractError>(CivilContractFunctions());
    const TCivilContracts found = QueryContracts(CcContractById, {{QStringLiteral("id"), AId}});
    AContract = found.isEmpty() ? TCivilContract() : found.first();
    return !found.isEmpty();
}

TContractBills TCivilContractRepository::QueryBills(const QString& ACondition, const TIntParams& AParams, const TDateParams& ADates)
{
    // The bills come without their deduction lines. Callers add these once they have dropped the
    // bills they do not want, so that no query is spent on those.
    return CcReadRows(*FConnection, CcBillSelect + ACondition + CcBillOrder, AParams, BillFromRow, ADates);
}

void TCivilContractRepository::LoadBillDeductions(TContractBills& ABills)
{
    std::unique_ptr<TDbQuery> q;
    // Declared after the query it reads from, so it is destroyed before it.
    std::unique_ptr<TDbRow> row;
    for (TContractBill& bill : ABills) {
        // A zero total shows no lines, whatever rows a former calculation left.
        if (bill.DeductionTotal == Currency())
            continue;
        // Created at the first bill that has deductions and then reused with another id. A list
        // without deductions sends no query at all.
        if (!q) {
            q = std::make_unique<TDbQuery>(*FConnection, CcDeductionSelect);
            row = std::make_unique<TDbRow>(*q);
        }
        // The result of the previous bill has to be closed before the parameter changes and the
        // query is opened again.
        q->Close();
        SetParamInt(*q, QStringLiteral("id"), bill.Id);
        for (q->Open(); !q->Eof(); q->Next())
            bill.Deductions.append(
                TBillDeduction{row->Int("id_potracenie"), row->Int("rodzaj"), row->Money("kwota"), row->Text("opis")});
    }
}

// Zero in any field of the filter means no narrowing by it. The company is always a condition.
TContractBills TCivilContractRepository::GetBills(qint32 ACompanyId, const TContractBillFilter& AFilter)
{
    RequirePayrollDataRead<ECivilContractError>(CivilContractFunctions());
    TIntParams params{{QStringLiteral("id_firma"), ACompanyId}};
    QString condition = CcBillsOfCompany;
    if (AFilter.ContractId != 0) {
        condition += CcBillsOfContract;
        params.emplace_back(QStringLiteral("id_umowa"), AFilter.ContractId);
    }
    if (AFilter.PersonId != 0) {
        condition += CcBillsOfPerson;
        params.emplace_back(QStringLiteral("id_osoby"), AFilter.PersonId);
    }
    // A year, or a month of a year, is a range of payment days the database narrows to; a month of every
    // year only the loop below.
    TDateParams dates;
    if (AFilter.Year != 0) {
        // A month outside 1 to 12 takes the range of the whole year, which also covers 0, meaning
        // no month chosen. A value like 13 then loses every bill in the loop below, as no payment
        // day has such a month.
        const bool month = AFilter.Month >= 1 && AFilter.Month <= 12;
        const TDateTime from = EncodeDate(AFilter.Year, month ? AFilter.Month : 1, 1);
        // The first day after the range. February 2024 runs to 1 March 2024, December 2024 to 1
        // January 2025, and the whole of 2024 also to 1 January 2025.
        const TDateTime to = month && AFilter.Month < 12 ? EncodeDate(AFilter.Year, AFilter.Month + 1, 1) : EncodeDate(AFilter.Year + 1, 1, 1);
        condition += CcBillsPaidBetween;
        dates = {{QStringLiteral("wyplata_od"), from}, {QStringLiteral("wyplata_do"), to}};
    }
    TContractBills bills = QueryBills(condition, params, dates);
    // With a year given this repeats the test of the range. With Year 0 and Month 5 it does the
    // whole work and keeps the bills paid in May of every year.
    bills.removeIf([&](const TContractBill& b) {
        return (AFilter.Year != 0 && YearOfDay(b.PaymentDate) != AFilter.Year)
               || (AFilter.Month != 0 && MonthOfDay(b.PaymentDate) != AFilter.Month);
    });
    LoadBillDeductions(bills);
    return bills;
}

// Kept as a list of at most one bill so that LoadBillDeductions can serve it. When nothing is
// found, ABill becomes an empty bill.
bool TCivilContractRepository::FindBill(qint32 AId, TContractBill& ABill)
{
    TContractBills found = QueryBills(CcBillById, {{QStringLiteral("id"), AId}});
    LoadBillDeductions(found);
    ABill = found.isEmpty() ? TContractBill() : found.first();
    return !found.isEmpty();
}

TContractBills TCivilContractRepository::PersonYearBills(qint32 APersonId, qint32 AYear)
{
    // Selected by person alone; the year of the payment day is tested in memory.
    TContractBills bills = QueryBills(CcBillsOfPersonOnly, {{QStringLiteral("id"), APersonId}});
    bills.removeIf([&](const TContractBill& b) { return YearOfDay(b.PaymentDate) != AYear; });
    // Turns the order of the select round: earliest payment first, and the lower id first on the
    // same day. Only the days are compared, so a time of day does not change the order.
    std::sort(bills.begin(), bills.end(), [](const TContractBill& A, const TContractBill& B) {
        const TDateTime a = DateOf(A.PaymentDate), b = DateOf(B.PaymentDate);
        return a != b ? a < b : A.Id < B.Id;
    });
    LoadBillDeductions(bills);
    return bills;
}
