#pragma once
// The reference-data windows in the running program: the rate the documents hub hands to document
// windows, and the item "Wskaźniki" with its program function (the payroll hub takes it over once it
// exists: whoever registers the function first keeps it).

#include "refdata/rates/uExchangeRateService.h"

// The download of a missing rate of ACurrency, off the window's thread with "Przerwij"; the rates are saved
// on the calling thread afterwards.
TNbpFetchRunner RefDataRateFetchRunner(const QString& ACurrency);

// Called once by the program's entry, before the main window is made.
void RegisterRefDataWindows();
// Opens "Wskaźniki" as the tab "INDICATORS" over the session's indicator service; nullptr when the session
// has none (the user is told) or the window could not be made.
class QWidget;
struct TVerbilSession;
QWidget* ShowIndicatorsWindow(const TVerbilSession& ASession);
