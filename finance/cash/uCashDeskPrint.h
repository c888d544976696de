#pragma once
// The printed cash voucher (KP / KW) and cash report, built as print-model documents from what the caller
// has loaded, and the amount in words both of them carry.

#include "finance/cash/uCashDesk.h"
#include "finance/cash/uCashDeskRepository.h"
#include "ui/print/uPrintDocument.h"

#include <QString>
#include <cstdint>

struct TCompany;

// 0 for 1; 1 for 2-4, 22-24, …; 2 for the rest (0, 5-21, 25-31, 112-114, …).
int PluralFormIndex(std::int64_t N);
// The words of 0..999; empty for 0.
QString HundredsInWords(int N);
// The words of N >= 0 ("zero" for 0), in groups of thousands up to billions (10^12, "bilion").
QString NumberInWords(std::int64_t N);
// "dwanaście złotych 30/100": the whole units spelled, the currency word (złoty in its form for PLN or an
// empty code, else the code in upper case) and the grosze as a fraction; "minus " before a negative amount.
QString AmountInWords(Currency AAmount, const QString& ACurrency);
// Name (or short name), address and NIP on one line, each only when given.
QString CompanyPrintLine(const TCompany& ACompany);

TPrintDocument CashDocumentPrint(const TCompany& ACompany, const TCashDesk& ADesk, const TCashDocument& ADocument, const QString& AEmployeeName);
TPrintDocument CashReportPrint(const TCompany& ACompany, const TCashDesk& ADesk, const TCashReport& AReport, const TCashReportLines& ALines);
