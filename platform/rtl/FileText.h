#pragma once
// Free text as the official XML files take it: counted and cut by characters, as the schemas' lengths
// count them, so a pair of UTF-16 units outside the basic plane is one character and never split.

#include <QString>

// Characters (code points) of AText.
int CharacterCount(const QString& AText);
// The first AMax characters of AText.
QString LeftCharacters(const QString& AText, int AMax);
// Control characters to spaces, runs of spaces to one, trimmed, ADefault when empty, cut to AMaxLength
// characters and trimmed again.
QString CleanFileText(const QString& AText, const QString& ADefault, int AMaxLength);
