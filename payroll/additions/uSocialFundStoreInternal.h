#pragma once
// What the social fund's and the holiday benefit's stores share: the payroll components that pay their
// records (the bonus store's too), the approved list that freezes one, the draft list a payment is settled
// on, and the rights.

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "payroll/model/uPayroll.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class TDbConnection;
class TDbQuery;
class TPayrollRepository;

// "SELECT a.id, a.id_firma, a.<each of AColumns>, a.<audit>, w.nazwisko, w.imie FROM ATable a JOIN
// umowa_wykonawca w ON w.id = a.id_umowa_wykonawca WHERE " (a for AAlias): a person's records as
// PayrollRowPersonRecord reads them. With ATypeTable the record's type joined by ATypeColumn gives nazwa_rodzaju.
QString FundPersonRecordSelect(const QString& ATable, const QString& AAlias, const QStringList& AColumns, const QString& ATypeTable = {},
                               const QString& ATypeColumn = {});

// One payroll component of AKind paying a record of the additions (its id in id_zrodla).
struct TFundComponentPayment {
    qint32 SourceId = 0;
    Currency Amount;
    QString PayrollNumber;
    bool Approved = false;
    TDateTime PaymentDate = 0;
};
QList<TFundComponentPayment> FundComponentPayments(TDbConnection& AConnection, TPayComponentKind AKind, qint32 ACompanyId);
// Each record's payments by those components: PaidAmount summed, the PayrollNumber and Approved of the
// last list read; with AOnEach also what a record keeps more of a payment.
template <class T, class TOnEach>
void FundFillPayments(TDbConnection& AConnection, TPayComponentKind AKind, qint32 ACompanyId, QList<T>& ARecords, TOnEach AOnEach)
{
    if (ARecords.isEmpty())
        return;
    QHash<qint32, int> index;
    for (int i = 0; i < ARecords.size(); ++i)
        index.insert(ARecords[i].Id, i);
    for (const TFundComponentPayment& p : FundComponentPayments(AConnection, AKind, ACompanyId)) {
        const auto it = index.constFind(p.SourceId);
        if (it == index.constEnd())
            continue;
        T& r = ARecords[*it];
        r.PaidAmount += p.Amount;
        r.PayrollNumber = p.PayrollNumber;
        r.Approved = p.Approved;
        AOnEach(r, p);
    }
}
template <class T>
void FundFillPayments(TDbConnection& AConnection, TPayComponentKind AKind, qint32 ACompanyId, QList<T>& ARecords)
{
    FundFillPayments(AConnection, AKind, ACompanyId, ARecords, [](T&, const TFundComponentPayment&) {});
}
// The record of AFound (a select by its id) with its payments, AFill(company id, list) filling them; without
// one a new record and false.
template <class T, class TFill>
bool FundFindWithPayments(QList<T> AFound, T& ARecord, TFill AFill)
{
    if (AFound.isEmpty()) {
        ARecord = T();
        return false;
    }
    AFill(AFound.first().CompanyId, AFound);
    ARecord = AFound.first();
    return true;
}
// The number of an approved list holding a component of AKind of the record; empty when none does.
QString FundApprovedListOf(TDbConnection& AConnection, TPayComponentKind AKind, qint32 ASourceId);
// With a list chosen, its pay month (ANotFound, or AApprovedFormat with the number, when it is no draft
// list of the company); without one, refused while the person's item of the month is on an approved list.
void FundRequireDraftPayroll(TPayrollRepository& APayroll, qint32 ACompanyId, qint32 APersonId, qint32 APayrollId, int& AYear, int& AMonth,
                             const QString& ANotFound, const QString& AApprovedFormat);
// The session user's right on the payrolls (or AFunction): adding a new record, editing a stored one.
void FundRequireWrite(bool ANew, const QString& AFunction);
void FundRequireDelete(const QString& AFunction);
// One versioned write of a row (an insert for id 0) and the recalculation of the persons whose draft items
// it changes, in one transaction; the row's id. The stamp is the payroll clock's, the user trimmed.
qint32 FundWriteAndRecalculate(TPayrollRepository& APayroll, const QString& ATable, const QStringList& AColumns, qint32 AId, qint32 AVersion,
                               const QString& AUser, const std::function<void(TDbQuery&)>& ABind, const QString& AConflict,
                               const QList<qint32>& APersons);
// The row of ATable deleted and the person's draft items recalculated, in one transaction.
void FundDeleteAndRecalculate(TPayrollRepository& APayroll, const char* ATable, qint32 AId, qint32 APersonId);
// The rows of ATable hanging on an owner replaced, in the caller's transaction: those whose AOwnerColumn is
// AOwnerId deleted, then for each of ARows one insert of AColumns, ABind(query, row) setting its parameters.
template <class TRow, class TBind>
void FundReplaceRows(TDbConnection& AConnection, const QString& ATable, const QString& AOwnerColumn, qint32 AOwnerId, const QStringList& AColumns,
                     const QList<TRow>& ARows, TBind ABind)
{
    TDbQuery clear(AConnection, QStringLiteral("DELETE FROM ") + ATable + QStringLiteral(" WHERE ") + AOwnerColumn + QStringLiteral(" = :id"));
    SetParamInt(clear, QStringLiteral("id"), AOwnerId);
    clear.ExecSQL();
    if (ARows.isEmpty())
        return;
    TDbQuery insert(AConnection, DbInsertSql(AConnection, ATable, AColumns, false));
    for (const TRow& row : ARows) {
        ABind(insert, row);
        insert.ExecSQL();
    }
}
