#pragma once
// GoogleTest prints a QString in failure messages as its text, not as bytes.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << '"' << AText.toStdString() << '"'; }
