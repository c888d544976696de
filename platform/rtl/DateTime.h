#pragma once
// TDateTime: days since 30 December 1899 with the time of day as the fraction.
// Converted to QDate/QDateTime only at the edges (widgets, files, the database).

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>

using TDateTime = double;

TDateTime EncodeDate(int AYear, int AMonth, int ADay);   // raises EConvertError for an invalid date
TDateTime EncodeTime(int AHour, int AMinute, int ASecond, int AMilliSecond);
TDateTime EncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond, int AMilliSecond);
void DecodeDate(TDateTime AValue, int& AYear, int& AMonth, int& ADay);
void DecodeTime(TDateTime AValue, int& AHour, int& AMinute, int& ASecond, int& AMilliSecond);
TDateTime DateOf(TDateTime AValue);
TDateTime TimeOf(TDateTime AValue);

TDateTime DateTimeFromQDate(const QDate& ADate);
TDateTime DateTimeFromQDateTime(const QDateTime& AValue); // local wall-clock time
QDate ToQDate(TDateTime AValue);
QDateTime ToQDateTime(TDateTime AValue); // local time, rounded to the millisecond

// The clock of the program. Tests replace it (platform/testing: TFakeClock).
TDateTime Now();
TDateTime Date();
QDateTime NowQDateTime();
using TNowProvider = std::function<QDateTime()>;
void SetNowProvider(TNowProvider AProvider); // empty restores the system clock

// Database text of a date-time: "yyyy-mm-dd hh:nn:ss.zzz".
QString DateTimeToDbText(TDateTime AValue);
// Reads "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss[.zzz]]" and the ISO form with "T"; raises EConvertError.
TDateTime DbTextToDateTime(const QString& AText);
bool TryDbTextToDateTime(const QString& AText, TDateTime& AValue);
// Only the exact stored forms "yyyy-mm-dd[ hh:nn[:ss[.zzz]]]" as bytes, with the value TryDbTextToDateTime
// gives them; false for anything else (which that one may still read).
bool TryCanonicalDbBytes(QByteArrayView AText, TDateTime& AValue);
