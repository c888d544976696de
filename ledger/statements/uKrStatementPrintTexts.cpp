/*
 * Turns statement values into printable text: an amount in full or rounded to thousands, and a
 * flag into one of two texts given by the caller.
 */
#include "ledger/statements/uKrStatementPrintTexts.h"

#include "ledger/statements/uKrStatementCalculator.h"
#include "ui/print/uPrintDocument.h"

QString StatementAmountText(Currency AAmount, bool AInThousands)
{
    if (AInThousands)
        return PrintInteger(TKrStatementCalculator::RoundToThousands(AAmount));
    return PrintAmount(AAmount);
}

QString StatementFlagText(const QString& AFlag, const QString& AFirstText, const QString& ASecondText)
{
    return AFlag.trimmed() == u"2" ? ASecondText : AFirstText;
}
