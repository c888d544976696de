#pragma once
// The JPK_KR_PD file written line by line from the collected data (two spaces per level, CR LF, UTF-8
// without BOM), its name, the escaping and cleaning of texts that the JPK_ST_KR writer shares, and the
// check of a finished text against the official schema.

#include "ledger/statements/uKrJpkGenerator.h"

#include <QStringList>

#include "refdata/schemas/uXmlSchema.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

class QIODevice;
class TKrJournalRepository;
class TXmlSchemaRepository;

inline const QString KrJpkSchemaFile = QStringLiteral("Schemat_JPK_KR_PD(1)_v1-1.xsd");
inline const QString KrJpkNamespace = QStringLiteral("http://jpk.mf.gov.pl/wzor/2024/09/04/09041/");
inline const QString KrJpkEtdNamespace = QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/DefinicjeTypy/");

// Writes the file and fills the record: structure, schema version, file name, text, its hash, the counts
// and the two totals of the control part.
QString BuildKrJpkXml(const TKrJpkData& AData, TKrJpkFile& AFile, TDateTime ACreatedAt);
// The same file written to AOut as the journal is read from the books, one document held at a time, from
// the head data of TKrJpkGenerator::CollectHead; the record gets all but the text. Returns the bytes written;
// a refused write raises EStreamError.
// With ACut, the file is cut for the piecewise check: ACut gets the offset where the head ends (the first
// Dziennik), then every APieceDocuments documents the offset of the Dziennik starting the next piece; the
// bytes up to an offset have reached AOut when it is told. ABetweenBatches runs on the calling thread (the
// journal's) after each batch of documents read.
qint64 WriteKrJpkXml(const TKrJpkData& AHead, TKrJournalRepository& AJournals, QIODevice& AOut, TKrJpkFile& AFile,
                     TDateTime ACreatedAt, const std::function<void(qint64)>& ACut = {}, int APieceDocuments = 0,
                     const std::function<void()>& ABetweenBatches = {});
// "JPK_KR_PD_<NIP digits>_<year of DateTo>[_korekta].xml".
QString KrJpkFileName(const QString& ANip, const TKrJpkFile& AFile);
// Empty when the text matches the schema, else the first problem (with its line); a program without the
// schema says so. The file is checked as it is read, never held as a tree.
QString CheckKrJpkXml(const QString& AXml);
// The same for the rest of a device, read piece by piece (a year's file of hundreds of megabytes).
QString CheckKrJpkXmlFile(QIODevice& AFile);
// The schema files of the check read from the program's schema store (a database) on the calling thread, so a
// check on another thread reads none; Error says why there is no check.
struct TKrJpkSchemaSet {
    std::vector<TXmlSchemaFile> Files;
    QString Error;
};
TKrJpkSchemaSet KrJpkSchemaSet();
QString CheckKrJpkXmlFile(QIODevice& AFile, const TKrJpkSchemaSet& ASchemas);
// How far a file being written has reached its disk, and where its pieces for the check begin, for checks
// reading it on other threads while it is written (the writer never waits for them).
class TKrJpkWrittenFile {
public:
    void Grew(qint64 AEnd);
    // The first call: where the head ends; each later one: where a piece begins.
    void Cut(qint64 AOffset);
    // The end of the file (also of a file whose writing failed).
    void Close();
    // Waits until the file reaches past AAt or ends; the bytes there are from AAt, 0 at the end.
    qint64 Beyond(qint64 AAt);
    // Waits until piece APiece is known to begin (false: the file ended before it); piece 0 begins at 0.
    bool PieceBegins(int APiece, qint64& AAt, qint64& AHeadEnd);
    // Waits until bytes from AAt are ready or piece APiece is known to end there; ALast: the file's own end.
    qint64 PieceReady(int APiece, qint64 AAt, bool& ALast);

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    qint64 FEnd = 0;
    qint64 FHeadEnd = -1;
    std::vector<qint64> FCuts;
    bool FClosed = false;
};
// Documents per piece of the piecewise check for a year of ADocuments; 0: the file is checked whole.
int KrJpkPieceDocuments(int ADocuments);
// The smallest piece in documents (a test makes pieces of a small year); 0 restores the program's own.
void SetKrJpkMinPieceDocuments(int ADocuments);
// The file checked as pieces at once, each with the file's head and a closing: the same answer as the check
// of the whole file (the schema has no identity constraints; each Dziennik is checked on its own).
TXmlSchemaValidationResult CheckKrJpkXmlPieces(const QString& AFileName, TKrJpkWrittenFile& AWritten,
                                               const TKrJpkSchemaSet& ASchemas, bool AAllErrors = false);
// CR LF, LF or CR end a line; an empty text has no lines.
QStringList KrJpkXmlLines(const QString& AText);
// UTF-8 without BOM, the file replaced; file-system errors pass on.
void SaveKrJpkXml(const QString& AText, const QString& AFileName);
// The same with the bytes AWrite writes (a stored file streamed out); the file is replaced only when all went.
void SaveKrJpkXml(const std::function<void(QIODevice&)>& AWrite, const QString& AFileName);
// & < > " as entities, the apostrophe as it is; characters below U+0020 other than TAB, CR and LF and lone
// surrogates dropped, as no XML reader accepts them.
QString KrJpkXmlEscape(const QString& AText);
// A character KrJpkXmlEscape and KrJpkCleanText copy as it is wherever it stands.
constexpr bool KrJpkXmlPlain(char16_t AChar)
{
    return AChar >= 0x20 && AChar != u'&' && AChar != u'<' && AChar != u'>' && AChar != u'"' && (AChar < 0xD800 || AChar > 0xDFFF)
           && AChar < 0xFFFE;
}
// CR, LF and TAB as spaces, trimmed, cut to ALength characters (a surrogate pair is never split), with the
// characters XML cannot hold dropped.
QString KrJpkCleanText(const QString& AText, int ALength);
// The number of the account's parent among the accounts; the account's own number when either is missing.
QString KrJpkParentAccountNumber(const TKrAccounts& AAccounts, qint32 AAccountId, const QString& ANumber);
// "code - name" of the journal, trimmed; the code given when no journal has the id.
QString KrJpkJournalText(const TKrJournals& AJournals, qint32 AJournalId, const QString& ACode);

// The program's schema store for the check; nil: the built-in schemas.
TXmlSchemaRepository* KrJpkSchemaRepository();
void SetKrJpkSchemaRepository(TXmlSchemaRepository* ARepository);
