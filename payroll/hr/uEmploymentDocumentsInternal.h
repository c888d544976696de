#pragma once
// What the HR document builder's units share beside the builder itself.

#include "payroll/model/uPayroll.h"

#include <QString>

// The placeholder of a fact to be written in by hand.
inline const QString HrDots = QString(52, QLatin1Char('.'));
inline const QString NoAddressRemark = QStringLiteral("Pracownik: brak adresu zamieszkania (kartoteka osób).");

// The conclusion day, the start day when none is written.
TDateTime ConclusionDay(const TEmploymentContract& AContract);
// "22:00 - 06:00": eight hours from the start minute of the day.
QString DocumentNightPeriodText(int AStartMinute);
