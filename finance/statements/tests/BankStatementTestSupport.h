#pragma once
// Shared by the statement tests: the sample files and the message of a refusal.

#include "finance/statements/BankStatementTestData.h"
#include "finance/statements/uBankStatement.h"

#include <QFile>
#include <QString>
#include <ostream>

inline QString StatementSamplePath(const char* AName)
{
    return QStringLiteral(ARDENO_STATEMENT_TEST_DATA "/") + QLatin1String(AName);
}

inline QString StatementSampleText(const char* AName)
{
    QFile f(StatementSamplePath(AName));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return DecodeStatementText(f.readAll());
}

inline TDateTime StatementDay(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// GoogleTest prints an operation's text as its text, not as bytes.
inline void PrintTo(const TBankText& AText, std::ostream* AOut)
{
    *AOut << '"' << AText.toString().toStdString() << '"';
}
