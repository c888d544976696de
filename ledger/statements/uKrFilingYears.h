#pragma once
// The year of a window of yearly filings (the books' JPK files, the CIT-8 return): the one it opens on, the
// year shown in its combo, and a year the user picks later.

#include "ledger/core/uKr.h"

#include <functional>

class TAppCodeForm;
class TFilterComboBox;

// AYearId when given (the latest when it is not among AYears), else the year with the day twelve months
// before AToday, else the latest; 0 without years.
qint32 KrFilingYearToOpen(const TKrYears& AYears, qint32 AYearId, TDateTime AToday);
// The year AYearId (empty when absent) shown in ACombo, filled with AYears, with ALoading set meanwhile so
// that the window does not take the change for the user's.
TKrYear KrShowFilingYear(const TKrYears& AYears, qint32 AYearId, TFilterComboBox* ACombo, bool& ALoading);
// Opens the window on its year through ASelect, or says the company has no year and runs ANone; a year
// picked later in ACombo (not while ALoading) goes to ASelect.
void KrStartFilingYears(TAppCodeForm& AForm, TFilterComboBox* ACombo, const TKrYears& AYears, qint32 AYearId, TDateTime AToday,
                        const bool& ALoading, const std::function<void(qint32 AYearId)>& ASelect, const std::function<void()>& ANone);
