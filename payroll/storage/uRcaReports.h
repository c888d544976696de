#pragma once
// ZUS RCA reports read from a KEDU file (of the ZUS payer program or another payroll program): one entry
// per insured person and report, with the month's contribution bases.

#include "platform/rtl/Currency.h"

#include <QList>
#include <QString>

struct TRcaMonth {
    QString Pesel; // empty when the person is identified otherwise
    QString LastName;
    QString FirstName;
    int Year = 0;
    int Month = 0;
    QString InsuranceCode;
    int WorkTimeNumerator = 0;
    int WorkTimeDenominator = 0;
    Currency PensionBase;
    Currency SicknessBase;
    Currency HealthBase;

    // An insurance title of employment ("01…").
    bool IsEmployee() const { return InsuranceCode.startsWith(QStringLiteral("01")); }
};
using TRcaMonths = QList<TRcaMonth>;

// Larger files are refused before they are parsed.
constexpr qint64 RcaMaxFileBytes = qint64(64) * 1024 * 1024;

// The file read as UTF-8 and parsed; EPayrollError for what is not XML or holds no RCA report.
TRcaMonths ReadRcaFile(const QString& AFileName);
// AFileName only names the file in the messages.
TRcaMonths ParseRcaReports(const QByteArray& AXml, const QString& AFileName);
