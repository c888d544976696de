#pragma once
// Account histories exported by Polish internet banks as CSV, read into the same statements as MT940, and
// the entry point of an import: read a statement file, tell MT940 from CSV, name the format.

#include "finance/statements/uBankStatement.h"
#include "platform/rtl/CsvLine.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

enum class TBankCsvColumn {
    bccNone, bccBookingDate, bccOperationDate, bccValueDate, bccAmount, bccDebit, bccCredit, bccCurrency, bccParty,
    bccPartyAccount, bccSourceAccount, bccTargetAccount, bccTitle, bccDescription, bccType, bccBalance, bccOwnAccount,
    bccReference, bccAddress, bccForeignAmount
};
using enum TBankCsvColumn;

struct TCsvLayout {
    QChar Separator = u';';
    qint32 HeaderLine = -1;
    QStringList Headers;
    std::vector<TBankCsvColumn> Columns;
    QString Bank;

    int IndexOf(TBankCsvColumn ARole) const;
    int Count(TBankCsvColumn ARole) const;
};

struct TCsvRow {
    TBankOperation Operation;
    QString OwnAccount;
    QString OwnAccountName;
    QString CurrencyCode;
    Currency Balance;
    bool HasBalance = false;
};

// A statement file above this size is refused before it is read.
constexpr qint64 MaxStatementFileSize = 64LL * 1024 * 1024;

TBankStatements ParseStatementFile(const QString& AFileName, QString& AFormatName);
TBankStatements ParseStatementText(const QString& AText, QString& AFormatName);

class TBankCsvParser {
public:
    // Raises EBankStatementError when no row could be read.
    TBankStatements Parse(const QString& AText, QString& ABank);
};

QString FoldPolishLetters(const QString& AText);
QString NormalizeCsvHeader(const QString& AText);
QString NormalizeCsvLabel(const QString& AText);
TBankCsvColumn CsvColumnRole(const QString& AHeader);
TCsvLayout MakeCsvLayout(const QStringList& ACells, QChar ASeparator);
bool IsUsableCsvLayout(const TCsvLayout& ALayout);
// The header row among the first 61 lines; false when there is none.
bool FindCsvLayout(const QStringList& ALines, TCsvLayout& ALayout);
QString DetectCsvBank(const TCsvLayout& ALayout, const QString& AHeaderLine);
bool ParseCsvRow(const QStringList& ACells, const TCsvLayout& ALayout, TCsvRow& ARow);
// Applies "label: value" cells to the operation; true when one of them gave the title (into ATitle).
bool ApplyLabelledCells(const QStringList& ACells, TBankOperation& AOperation, QString& ATitle);
bool ParseFixedCsvRow(const QStringList& ACells, TCsvRow& ARow);
bool TryParseCsvAmount(const QString& AText, Currency& AValue);
bool TryParseCsvDate(const QString& AText, TDateTime& AValue);
QString CsvAccountNumber(const QString& AText);
QString FindAccountNumber(const QString& AText);
QString CsvGroupKey(const TCsvRow& ARow, const QString& AOwnAccount, const QString& AFileCurrency);
