#pragma once
// Text rules shared by every module that keeps codes, names and bar codes typed by users.

#include <QString>

// Trimmed, and every run of white space or control characters between other characters one plain space.
QString NormalizeWhitespace(const QString& AText);
// Empty, or 8, 12, 13 or 14 digits whose last is the GS1 check digit of the others.
bool IsValidGtin(const QString& AText);
