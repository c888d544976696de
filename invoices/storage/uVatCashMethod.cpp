/*
 * Decides from VAT category codes whether the cash method is allowed, and picks its day from three
 * dates.
 */
#include "invoices/storage/uVatCashMethod.h"

bool CashMethodCategoriesAllowed(const QStringList& ACategoryCodes)
{
    static const QStringList allowed{QStringLiteral("1"),   QStringLiteral("2"),   QStringLiteral("3"), QStringLiteral("6_1"),
                                     QStringLiteral("6_3"), QStringLiteral("7"), QStringLiteral("11")};
    bool any = false;
    for (const QString& raw : ACategoryCodes) {
        QString code = raw.trimmed();
        // "P_13_6_1" becomes "6_1", so both spellings match.
        if (code.startsWith(QLatin1String("P_13_"), Qt::CaseInsensitive))
            code = code.mid(5);
        // One such code rejects the whole list; unknown codes are skipped, and an empty list gives
        // False.
        if (code == QLatin1String("6_2") || code == QLatin1String("5"))
            return false;
        if (allowed.contains(code))
            any = true;
    }
    return any;
}

TDateTime CashMethodDay(TDateTime AIssueDate, TDateTime ASaleDate, TDateTime APeriodEnd)
{
    // Zero means not given.
    if (ASaleDate != 0)
        return DateOf(ASaleDate);
    if (APeriodEnd != 0)
        return DateOf(APeriodEnd);
    return DateOf(AIssueDate);
}
