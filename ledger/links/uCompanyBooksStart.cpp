/*
 * Finds the first day of a company's records by trying sources in order of precedence: the
 * transition date, then the fiscal years from the repository, or from the table when no repository
 * is given. Tables are checked for existence first, so a database without them yields 0 instead of
 * a failed query.
 */
#include "ledger/links/uCompanyBooksStart.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "ledger/core/uKrRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Exception.h"

namespace {

// The first non-NULL date of the query's first column, as a whole day; 0 when there is none.
TDateTime BooksStartFirstDay(TDbConnection& AConnection, const QString& ASql, qint32 ACompanyId)
{
    TDbQuery q(AConnection, ASql);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    // NULL rows are passed over, so a year without a start date cannot hide a dated one sorted
    // after it.
    for (q.Open(); !q.Eof(); q.Next())
        if (!q.Fields(0).IsNull())
            return DateOf(q.Fields(0).AsDateTime());
    return 0;
}

} // namespace

TDateTime CompanyBooksStart(TDbConnection* AConnection, TKrRepository* ABooks, qint32 ACompanyId)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Początek ksiąg firmy wymaga połączenia z bazą danych."));
    if (TableExists(*AConnection, QStringLiteral("stan_poczatkowy"))) {
        const TDateTime transition = BooksStartFirstDay(
            *AConnection,
            QStringLiteral("SELECT data_przejscia FROM stan_poczatkowy WHERE id_firma = :id_firma AND data_przejscia IS NOT NULL"),
            ACompanyId);
        if (transition != 0)
            return transition;
    }
    // A given repository has the last word: if it knows no dated year the result is 0, and kr_rok
    // is not queried.
    if (ABooks) {
        TDateTime earliest = 0;
        for (const TKrYear& y : ABooks->GetYears(ACompanyId))
            if (y.DateFrom != 0 && (earliest == 0 || y.DateFrom < earliest))
                earliest = y.DateFrom;
        return DateOf(earliest);
    }
    if (TableExists(*AConnection, QStringLiteral("kr_rok")))
        return BooksStartFirstDay(*AConnection, QStringLiteral("SELECT data_od FROM kr_rok WHERE id_firma = :id_firma ORDER BY data_od"),
                                  ACompanyId);
    return 0;
}
