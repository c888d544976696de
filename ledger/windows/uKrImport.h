#pragma once
// Import of a fiscal year's chart of accounts and opening balance from a CSV table, a JPK_KR (1) file or
// a JPK_KR_PD (1) file: the analysis, which writes nothing and tells in advance what an import would do,
// and the import itself, which adds the new accounts and hands the opening-balance document to a writer
// in one transaction.

#include "ledger/core/uKr.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TKrRepository;
class TKrJournalRepository;

enum class TKrImportFormat { kifUnknown, kifCsv, kifJpkKr, kifJpkKrPd };
using enum TKrImportFormat;
enum class TKrImportRowState { kirNew, kirExisting, kirError, kirAdded };
using enum TKrImportRowState;
enum class TKrImportKindSource { kiksFile, kiksMarker, kiksGroup, kiksParent, kiksExisting };
using enum TKrImportKindSource;
enum class TKrImportMessageKind { kimError, kimWarning, kimInfo };
using enum TKrImportMessageKind;

QString KrImportFormatCaption(TKrImportFormat AValue);
QString KrImportRowStateCaption(TKrImportRowState AValue);
QString KrImportKindSourceCaption(TKrImportKindSource AValue);
QString KrImportMessageKindCaption(TKrImportMessageKind AValue);

// The namespaces of the published schemas.
inline const QString KrJpkKrNamespace = QStringLiteral("http://jpk.mf.gov.pl/wzor/2016/03/09/03091/");
inline const QString KrJpkKrPdNamespace = QStringLiteral("http://jpk.mf.gov.pl/wzor/2024/09/04/09041/");

struct TKrImportMessage {
    TKrImportMessageKind Kind = kimError;
    int Line = 0;
    QString Location;
    QString AccountNumber;
    QString Text;

    QString DisplayText() const;
};
using TKrImportMessages = QList<TKrImportMessage>;

QStringList KrImportMessageKindCaptions(const TKrImportMessages& AMessages);
QStringList KrImportMessageTexts(const TKrImportMessages& AMessages);
int CountKrImportMessages(const TKrImportMessages& AMessages, TKrImportMessageKind AKind);

struct TKrImportRow {
    int Line = 0;
    QString SourceNumber;
    QString SourceParent;
    QString SourceParentName;
    QString SourceCategory;
    QString SourceCategoryName;
    QString Number;
    QString Name;
    QString KindText;
    TKrAccountKind Kind = kakAsset;
    TKrImportKindSource KindSource = kiksFile;
    Currency OpeningDebit;
    Currency OpeningCredit;
    QString MarkerS12_1;
    QString MarkerS12_2;
    QString MarkerS12_3;
    TKrImportRowState State = kirNew;
    QString Message;
    bool Generated = false;
    qint32 AccountId = 0;
    bool InOpening = false;

    bool HasOpening() const { return !OpeningDebit.IsZero() || !OpeningCredit.IsZero(); }
    bool IsValid() const { return State != kirError; }
    QString StateCaption() const;
};
using TKrImportRows = QList<TKrImportRow>;

struct TKrImportAnalysis {
    QString FileName;
    TKrImportFormat FileFormat = kifUnknown;
    QString Encoding;
    QChar Separator;
    qint32 YearId = 0;
    bool YearClosed = false;
    TDateTime FileDateFrom = 0;
    TDateTime FileDateTo = 0;
    TKrImportRows Rows;
    TKrImportMessages Messages;
    Currency TotalDebit;
    Currency TotalCredit;
    bool OpeningBlocked = false;
    bool OpeningWritable = false;
    QString ContentHash;

    bool Recognized() const { return FileFormat != kifUnknown; }
    int FileRowCount() const;
    int NewCount() const;
    int GeneratedCount() const;
    int ExistingCount() const;
    int ErrorRowCount() const;
    int ErrorCount() const { return CountKrImportMessages(Messages, kimError); }
    bool HasOpening() const;
    bool IsBalanced() const { return TotalDebit == TotalCredit; }
    Currency Difference() const { return TotalDebit - TotalCredit; }
    bool CanImport() const;
    QString FormatCaption() const;
    QString SummaryText() const;
    // Indexes of the rows in state kirNew by account level, rows of one level in row order.
    QList<int> CreationOrder() const;
};

struct TKrImportReport {
    TKrAccounts Added;
    TKrAccounts Skipped;
    TKrImportMessages Messages;
    TKrDocument OpeningBalance;
    bool OpeningPassed = false;
    bool OpeningSkipped = false;

    int ErrorCount() const { return CountKrImportMessages(Messages, kimError); }
    QString SummaryText() const;
};

struct TKrCsvRecord {
    int Line = 0;
    QStringList Fields;

    QString Field(int AIndex) const;
    bool IsEmpty() const;
};
using TKrCsvRecords = QList<TKrCsvRecord>;

struct TKrCsvColumns {
    int Number = -1;
    int Name = -1;
    int Parent = -1;
    int Kind = -1;
    int OpeningDebit = -1;
    int OpeningCredit = -1;
    int MarkerS12_1 = -1;
    int MarkerS12_2 = -1;
    int MarkerS12_3 = -1;
};

// Stores the opening-balance document in the books and leaves it as stored; raises when it cannot.
using TKrDocumentWriter = std::function<void(TKrDocument& ADocument, const QString& AUser)>;
// The writer that stores the document as a buffer document of the journal.
TKrDocumentWriter KrJournalDocumentWriter(TKrJournalRepository* AJournal);

// ---- Reading helpers ----
// The text of the bytes and the label of the encoding found: "UTF-8 z BOM", "UTF-16", "UTF-8",
// "ISO-8859-2" or "Windows-1250".
QString DecodeImportBytes(const QByteArray& ABytes, QString& AEncoding);
bool IsValidUtf8(const QByteArray& ABytes);
// Single-byte code pages by tables of our own: 1250 maps its five unassigned bytes to the C1 control of
// the same value, as Windows does.
QString DecodeCodePage1250(const QByteArray& ABytes);
QString DecodeCodePage28592(const QByteArray& ABytes);
// False for a text that is no amount, or one past the Currency range.
bool ParseImportAmount(const QString& AText, Currency& AAmount);
QString FormatImportAmount(Currency AAmount);
QString NormalizeImportKey(const QString& AText);
QChar DetectCsvSeparator(const QString& AText);
TKrCsvRecords ParseCsv(const QString& AText, QChar ASeparator);
TKrCsvColumns FindCsvColumns(const TKrCsvRecord& AHeader);
bool IsSummaryLabel(const QString& AText);
QString NormalizeImportAccountNumber(const QString& ANumber);
QString AttachToParentNumber(const QString& ANumber, const QString& AParent);
// "Pozycja ZOiS %d" for the JPK formats, "Wiersz %d" otherwise; empty for line 0.
QString ImportLocationText(TKrImportFormat AFormat, int ALine);
TDateTime ParseXmlDate(const QString& AText);
QString ZoisSectionCaption(const QString& AElementName);

class TKrImporter {
public:
    // Files above this size are not read.
    static constexpr qint64 MaxFileSize = qint64(256) * 1024 * 1024;

    // Raises EArgumentNilException without a repository (not owned) and EKrError for a missing year.
    TKrImporter(TKrRepository* ARepository, qint32 AYearId);

    TKrRepository* Repository() const { return FRepository; }
    const TKrYear& Year() const { return FYear; }
    const TKrDocumentWriter& DocumentWriter() const { return FWriter; }
    void SetDocumentWriter(TKrDocumentWriter AWriter) { FWriter = std::move(AWriter); }

    // Never raise for a bad file: every problem becomes a message of the analysis.
    TKrImportAnalysis AnalyzeFile(const QString& AFileName);
    TKrImportAnalysis AnalyzeBytes(const QByteArray& ABytes, const QString& AFileName);
    TKrImportAnalysis AnalyzeText(const QString& AText, const QString& AFileName);

    // Adds the new accounts and hands the opening balance to the writer, all in one transaction.
    TKrImportReport Import(TKrImportAnalysis AAnalysis, const QString& AUser);

private:
    struct TAnalysisRun;
    TKrImportAnalysis NewAnalysis(const QString& AFileName);
    TKrImportAnalysis Analyze(QString AText, const QString& AFileName, const QString& AEncoding);
    // A UTF-8 XML file read streaming, holding only its header and ZOiS; false (AResult untouched) for a
    // file of another kind or encoding, which is then read whole.
    bool AnalyzeXmlStream(const QString& AFileName, TKrImportAnalysis& AResult);
    void FinishAnalysis(TAnalysisRun& ARun);

    TKrRepository* FRepository;
    TKrYear FYear;
    TKrDocumentWriter FWriter;
};
