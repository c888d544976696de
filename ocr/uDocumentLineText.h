#pragma once
// Small readers of amounts, quantities and marks in pieces of recognised text (a cell, a row, a line of
// the rate summary), tolerant of the usual OCR slips: O for 0, l I | i for 1, no-break spaces, a minus
// printed as parentheses. All total: what they cannot read gives false, 0 or the text unchanged.

#include "ocr/uDocumentLayout.h"
#include "platform/rtl/Currency.h"

#include <QRegularExpression>
#include <QString>

namespace DocumentLines {
// Not the archive's repair of zeros: here an O after a digit or separator becomes 0 unless a letter
// other than O follows, so "1OO,OO" becomes "100,00" and "1OLEJ" stays.
QString FixOcrZeros(const QString& AText);
// An amount with exactly two decimals: "1 234,56", "1.234,56", "1,234.56", "1234.56".
const QRegularExpression& AmountPattern();
// A VAT rate mention: a per cent value of a known rate or the words ZW, NP, OO (folded text).
const QRegularExpression& RatePattern();
} // namespace DocumentLines

// The last amount of the text, negative when the text opens with a minus or a parenthesis.
bool TryParseLineAmount(const QString& AText, Currency& AAmount);
bool TryParseQuantity(const QString& AText, double& AQuantity);
int AmountCount(const QString& AText);
bool IsAmountOnlyText(const QString& AText);
bool IsGoodsCodeLine(const QString& AText);
// The whole text is one positive amount, the decimals optional ("2 000", "99,90 PLN.").
bool TryParsePremiumAmount(const QString& AText, Currency& AAmount);
bool IsCheckMark(const QString& AText);
int32_t CharWidth(const TDocumentLayoutWord& AWord);
// Two decimals, halves to the even neighbour: the rounding of the recognition steps.
Currency CurrencyRound2(double AValue);
bool HasLetter(const QString& AText);
