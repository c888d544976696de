#pragma once
// The program's one fixed rule for Polish text: comparison (collations), case mapping and the folding
// of the 18 Polish diacritic letters. It never depends on the machine's locale, so an index sorted on
// one computer reads the same on another.

#include <QString>
#include <QStringView>

// Each of "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ" becomes the matching letter of "acelnoszzACELNOSZZ"; nothing else changes.
QString PolishRemoveAccents(QStringView AText);

// Negative, zero or positive. Letters follow the Polish alphabet (a ą b c ć d e ę ... z ź ż), digits come
// before letters and other signs before digits. Levels: letters first, then other diacritics, then
// case (lower before upper). AIgnoreAccents folds the Polish letters and drops every other diacritic.
int PolishCompare(QStringView A, QStringView B, bool AIgnoreCase, bool AIgnoreAccents);

// Upper and lower case by the Unicode case tables (Polish letters included).
QString PolishUpper(QStringView AText);
QString PolishLower(QStringView AText);
