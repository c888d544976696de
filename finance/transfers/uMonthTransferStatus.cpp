/*
 * Answers whether a month's payment has been turned into transfers and how far those have got. The
 * two monthly functions build a key and hand it to TransferStatusOfKey, which lets the database
 * preselect rows with a LIKE pattern and then tests each row's trimmed notes in code. Rows that
 * pass are tallied into one result, while a database without the table yields the default result.
 */
#include "finance/transfers/uMonthTransferStatus.h"

#include "db/uDbMigrations.h"
#include "finance/transfers/uTransfer.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

namespace {

// LIKE with the key's own wildcards and the escape character taken literally.
QString MonthTransferLikePattern(const QString& AKey)
{
    QString pattern;
    for (const QChar c : AKey) {
        // The escape character needs escaping too: the key "A_1%" gives "A!_1!%%", where only the
        // last "%" is a wildcard.
        if (c == u'%' || c == u'_' || c == u'!')
            pattern += u'!';
        pattern += c;
    }
    return pattern + u'%';
}

} // namespace

TMonthTransferStatus TransferStatusOfKey(TDbConnection& AConnection, int ACompanyId, const QString& AKey)
{
    TMonthTransferStatus result;
    if (!TableExists(AConnection, QStringLiteral("przelew")))
        return result;
    result.TableFound = true;
    // An empty key would make the pattern a bare "%" and count transfers with blank notes, so it
    // ends here with TableFound set and zero counts.
    if (AKey.isEmpty())
        return result;
    // The LIKE only narrows the rows; the key decides below, compared exactly.
    TDbQuery q(AConnection, QStringLiteral("SELECT stan, kwota, data_realizacji, uwagi FROM przelew WHERE id_firma = :id_firma AND "
                                           "LTRIM(uwagi) LIKE :klucz ESCAPE '!'"));
    q.ParamByName(QStringLiteral("id_firma")).SetAsInteger(ACompanyId);
    q.ParamByName(QStringLiteral("klucz")).SetAsString(MonthTransferLikePattern(AKey));
    const TDbRow row(q);
    const QString child = AKey + u'/';
    const int exported = TransferStatusCode(TTransferStatus::tsExported);
    const int cancelled = TransferStatusCode(TTransferStatus::tsCancelled);
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString notes = row.Text("uwagi").trimmed();
        // The slash keeps longer keys apart: for ".../2025-03" the notes ".../2025-03/2" pass and
        // ".../2025-031" do not.
        if (notes != AKey && !notes.startsWith(child))
            continue;
        const int state = row.Int("stan");
        // Skipped before counting, otherwise one cancelled transfer would keep AllExported false.
        if (state == cancelled)
            continue;
        ++result.Count;
        if (state != exported)
            continue;
        ++result.Exported;
        result.ExportedAmount += row.Money("kwota");
        const TDateTime day = DateOf(row.DateTime("data_realizacji"));
        if (day > result.LastExecution)
            result.LastExecution = day;
    }
    return result;
}

TMonthTransferStatus ZusMonthTransferStatus(TDbConnection& AConnection, int ACompanyId, int AYear, int AMonth)
{
    return TransferStatusOfKey(AConnection, ACompanyId, QStringLiteral("Pelvan/") + Format(QStringLiteral("ZUS/%.4d-%.2d"), AYear, AMonth));
}

TMonthTransferStatus PpkMonthTransferStatus(TDbConnection& AConnection, int ACompanyId, int AYear, int AMonth)
{
    return TransferStatusOfKey(AConnection, ACompanyId, QStringLiteral("Pelvan/") + Format(QStringLiteral("PPK/%.4d-%.2d"), AYear, AMonth));
}
