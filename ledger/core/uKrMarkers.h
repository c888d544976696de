#pragma once
// Account markers S_12_1, S_12_2 and S_12_3: the three official code lists and the choice of the list
// that applies to a field of an account.

#include "ledger/core/uKr.h"

#include <QString>

enum class TKrMarkerField { kmfS12_1, kmfS12_2, kmfS12_3 };
using enum TKrMarkerField;
// Units keeping the micro, small and other statements; non-profit organisations; income tax.
enum class TKrMarkerDictionary { kmdOther, kmdNonProfit, kmdIncomeTax };
using enum TKrMarkerDictionary;

// The income-tax list for S_12_3; for the other fields the non-profit list of a non-profit unit, else
// the list of other units.
TKrMarkerDictionary MarkerDictionaryFor(TKrMarkerField AField, TKrUnitType AUnitType);
QString MarkerDictionaryCaption(TKrMarkerDictionary ADictionary);
// Whether the code, trimmed and compared without regard to the case of ASCII letters, is on the list.
bool MarkerExists(TKrMarkerDictionary ADictionary, const QString& ACode);
// The codes of the list in their official order.
QStringList MarkerDictionaryCodes(TKrMarkerDictionary ADictionary);
