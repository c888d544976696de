#pragma once
// The accountant's working copy of a CIT-8 return on paper: the header data and the amounts that matter,
// then every part of the form with the positions that hold a value. Not the official visualisation.

#include "ledger/cit/uKrCit8.h"
#include "ui/print/uPrintDocument.h"

// A stored amount ("1234.5"): digits with an optional point, nothing else; False for any other text.
bool KrCit8StoredAmount(const QString& AText, Currency& AAmount);
// The printable text of a stored value: amounts as "1 234,50" (whole złoty too), anything else as stored.
QString Cit8PrintValue(const TKrCit8Position& APosition, const QString& AValue);
TPrintDocument Cit8PrintDocument(const TKrCit8Form& AForm, const TKrCit8Return& AReturn);
