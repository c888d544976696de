#pragma once
// The printouts of working time: an employee's schedule for a settlement period, handed to the employee
// before the period starts, and the month's working-time record card. Built from the data given, nothing
// is read from the database.

#include "db/uCompany.h"
#include "payroll/model/uWorkTimeRecord.h"
#include "ui/print/uPrintDocument.h"

#include <QList>
#include <QString>

TPrintDocument WorkSchedulePrint(const TCompany& ACompany, const QString& APersonName, const TScheduleSettings& ASettings,
                                 const TSettlementPeriod& APeriod, const TScheduleDays& ADays);
TPrintDocument WorkTimeCardPrint(const TCompany& ACompany, const QString& APersonName, const TScheduleSettings& ASettings,
                                 const TWorkTimeCard& ACard);

// The name and "NIP ..." when the company has one.
QString CompanyPrintText(const TCompany& ACompany);
int PrintNightStart(const TScheduleSettings& ASettings);
// "19:00-7:00": the end taken on the clock.
QString TimeSpanText(int AStartMinute, int AMinutes);
QString NightPeriodText(int AStartMinute);
QString HoursUnitText(int AMinutes);
QString HoursOrEmptyText(int AMinutes);
// "pon." ... "niedz.", with " (święto)" on a public holiday.
QString PrintDayName(TDateTime ADate);
QString PeriodWithDatesText(const TSettlementPeriod& APeriod);
QString FreeDayLegendText();
QString AbsenceLegendText();
// Two dotted lines for signatures with their captions beneath.
QString SignatureLinesText(const QString& ALeft, const QString& ARight);
