#pragma once
// Transfer files for internet banking, described as data: an encoding, a line break, an extension and
// three templates ({NAME|MODIFIER:arg} mnemonics) rendered from export data; the catalogues, the encoders,
// the validation, the sample data and the two built-in formats.

#include "finance/transfers/uTransfer.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

ARDENO_DECLARE_EXCEPTION(ETransferFormatError, Exception);

enum class TTransferEncoding { teUtf8, teUtf8Bom, teWindows1250, teCp852, teAscii };
enum class TTransferLineBreak { tlbCrLf, tlbLf };
enum class TTransferMnemonicScope { msFile, msLine };
enum class TTransferValueKind { vkText, vkAmount, vkDate, vkInteger };

struct TTransferFileFormat {
    int Id = 0;
    QString Name;
    QString Description;
    TTransferEncoding Encoding = TTransferEncoding::teWindows1250;
    TTransferLineBreak LineBreak = TTransferLineBreak::tlbCrLf;
    QString FileExtension;
    QString HeaderTemplate;
    QString LineTemplate;
    QString FooterTemplate;
    bool BuiltIn = false;
    bool Active = false;

    // True, or false with the message of the first problem in AMessage.
    bool Validate(QString& AMessage) const;
    TTransferFileFormat Normalized() const;
};
using TTransferFileFormats = std::vector<TTransferFileFormat>;

struct TTransferMnemonic {
    QString Name;
    TTransferMnemonicScope Scope = TTransferMnemonicScope::msFile;
    TTransferValueKind Kind = TTransferValueKind::vkText;
    QString Description;

    QString ScopeText() const;
    QString KindText() const;
    QString Token() const { return u'{' + Name + u'}'; }
};

struct TTransferModifierInfo {
    QString Syntax;
    QString Description;
};

struct TTransferExportData {
    TTransferPayer Payer;
    TTransfers Transfers; // in file order
    TDateTime FileDate = 0;
    int ExportId = 0;
};

struct TMnemonicValue {
    TTransferValueKind Kind = TTransferValueKind::vkText;
    QString Text;
    Currency Amount;
    TDateTime Date = 0;
    std::int64_t Number = 0;
};

int TransferEncodingCode(TTransferEncoding AEncoding);
TTransferEncoding TransferEncodingFromCode(int ACode);
QString TransferEncodingText(TTransferEncoding AEncoding);
int TransferLineBreakCode(TTransferLineBreak ALineBreak);
TTransferLineBreak TransferLineBreakFromCode(int ACode);
QString TransferLineBreakText(TTransferLineBreak ALineBreak);
QString TransferLineBreakChars(TTransferLineBreak ALineBreak);

TTransferFileFormat NewTransferFileFormat();
TTransferFileFormat CopyTransferFileFormat(const TTransferFileFormat& AFormat, const QString& AName);
void AddTransferFileFormat(TTransferFileFormats& AList, const TTransferFileFormat& AFormat);
int IndexOfFormatName(const TTransferFileFormats& AList, const QString& AName);
int IndexOfFormatId(const TTransferFileFormats& AList, int AId);

const std::vector<TTransferMnemonic>& TransferMnemonics();
const std::vector<TTransferModifierInfo>& TransferModifiers();
bool FindTransferMnemonic(const QString& AName, TTransferMnemonic& AMnemonic);

// The text of the file; raises ETransferFormatError for a template problem.
QString RenderTransferFile(const TTransferFileFormat& AFormat, const TTransferExportData& AData);
QByteArray RenderTransferFileBytes(const TTransferFileFormat& AFormat, const TTransferExportData& AData);
// AIndex is the transfer's index for the line template, -1 for the header and footer.
QString RenderTemplate(const QString& ATemplate, bool AIsLineTemplate, const TTransferExportData& AData, int AIndex,
                       const QString& ALineBreak);
QString RenderMnemonic(const QString& AExpression, bool AIsLineTemplate, const TTransferExportData& AData, int AIndex);
TMnemonicValue ResolveMnemonic(const QString& AName, const TTransferExportData& AData, int AIndex);
QString FormatMnemonicValue(const TMnemonicValue& AValue, bool AHasFormat, const QString& APattern);
QString ApplyModifier(const QString& AText, const QString& AModifier);
QString FormatTemplateDate(const QString& APattern, TDateTime ADate);

// Renders the template with the sample data; false with the error's message on a template problem.
bool TestTemplate(const QString& ATemplate, bool AIsLineTemplate, QString& AMessage);

// Bytes of the text in the encoding; a character the code page cannot hold is written as "?".
QByteArray EncodeTransferText(const QString& AText, TTransferEncoding AEncoding);

TTransferFileFormats BuiltInTransferFormats();
TTransferExportData SampleExportData();
// "przelewy_20261014_15.csv".
QString DefaultTransferFileName(const TTransferFileFormat& AFormat, TDateTime ADate, int ANumber);
QString MakeNrb(const QString& ABankNumber, const QString& AAccountNumber);
QString BankSettlementNumber(const QString& AAccount);
QString JoinNonEmptyLines(const QStringList& ATexts);
QString RemovePolishLetters(const QString& AText);
// The XML special characters as entities ("&" first); named apart from the e-invoice writer's helper.
QString TransferXmlEscape(const QString& AText);
