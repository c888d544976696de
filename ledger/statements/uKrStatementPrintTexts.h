#pragma once
// The printed texts of a statement's values: an amount in złoty or in whole thousands, and a yes/no
// flag of the introduction stored as "1" or "2".

#include "platform/rtl/Currency.h"

#include <QString>

QString StatementAmountText(Currency AAmount, bool AInThousands);
// The second text for a flag "2" (blanks aside), the first for anything else.
QString StatementFlagText(const QString& AFlag, const QString& AFirstText, const QString& ASecondText);
