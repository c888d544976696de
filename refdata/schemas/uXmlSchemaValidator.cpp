/*
 * Checks XML documents against XSD schema sets and puts the first error, or every error on
 * request, in a result. The set comes from a repository or the built-in files, is written to a
 * cache folder, and its first file is compiled; the document is then validated as a tree, as a
 * stream, or as pieces on several threads. Compiled schemas and the list of written folders are
 * shared by the whole process under two mutexes, the compile mutex taken first. A missing schema
 * or an invalid document is reported in the result, while a failure to write the folder leaves as
 * an exception.
 */
#include "refdata/schemas/uXmlSchemaValidator.h"
#include "platform/rtl/LibraryText.h"

#include "db/uAppDateText.h"
#include "db/uLogger.h"
#include "platform/crypto/Crypto.h"
#include "platform/xml/Xml.h"
#include "platform/xml/XmlStreamElements.h"
#include "platform/xml/XmlStreamValidation.h"
#include "refdata/schemas/uXmlSchemaRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <thread>
#include <memory>
#include <mutex>

namespace {

// Creates the folder private (0700) and refuses a symlink or a folder that other users may write to,
// so nobody can plant files the validator would then trust.
void XmlValidatorEnsurePrivateDir(const QString& APath)
{
    const QFileInfo info(APath);
    // Tested before existence, because QFileInfo follows links: a link to a good folder would
    // otherwise pass as that folder, and a dangling one would look like a missing folder.
    if (info.isSymLink())
        throw EXmlSchemaError(QString::fromUtf8("Folder schematów %1 jest dowiązaniem - odmowa zapisu.").arg(APath));
    if (!info.exists()) {
        if (!QDir().mkpath(APath))
            throw EXmlSchemaError(QString::fromUtf8("Nie można utworzyć folderu schematów %1.").arg(APath));
        // mkpath also creates missing parents, but only the last folder is narrowed to its owner
        // here.
        QFile::setPermissions(APath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return;
    }
    if (!info.isDir())
        throw EXmlSchemaError(QString::fromUtf8("%1 nie jest folderem.").arg(APath));
    // An existing folder is only checked, its permissions are not corrected; read access for
    // others is accepted, write access is refused.
    if (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        throw EXmlSchemaError(QString::fromUtf8("Folder schematów %1 jest dostępny do zapisu dla innych użytkowników.").arg(APath));
}

// Names the set by its file names and hashes, in the order given: the same files in another order
// get another folder. The first 16 hex digits stand for 8 bytes of the digest. File contents do
// not enter, so files without a Sha256 but with equal names share one folder, which is why
// XmlValidatorCompileSet does not keep such sets.
QString XmlValidatorSetFolderName(const TXmlSchemaFiles& ASet)
{
    QString key;
    for (const TXmlSchemaFile& f : ASet)
        key += f.FileName + QLatin1Char(':') + f.Sha256 + QLatin1Char(';');
    return BytesToHex(Sha256(key.toUtf8())).left(16);
}

// Replaces the whole definition of the named simple type; the text stays when it is not found whole.
QString XmlValidatorReplaceSimpleType(const QString& AText, const QString& AName, const QString& AReplacement)
{
    // The closing quote is part of the search, so looking for TNrNIP1 cannot stop at a longer name
    // that starts the same way.
    const QString open = QStringLiteral("<xsd:simpleType name=\"%1\"").arg(AName);
    const qsizetype start = AText.indexOf(open);
    if (start < 0)
        return AText;
    qsizetype pos = AText.indexOf(QLatin1Char('>'), start);
    if (pos < 0)
        return AText;
    // Counts nesting from just after the opening tag, since a simple type may hold anonymous
    // simple types inside it. With one inner type the depth goes 1, 2, 1, 0, and pos ends just
    // past the outer closing tag.
    ++pos;
    int depth = 1;
    while (depth > 0) {
        const qsizetype nextOpen = AText.indexOf(QLatin1String("<xsd:simpleType"), pos);
        const qsizetype nextClose = AText.indexOf(QLatin1String("</xsd:simpleType>"), pos);
        if (nextClose < 0)
            return AText;
        if (nextOpen >= 0 && nextOpen < nextClose) {
            ++depth;
            // 15 is the length of the opening text searched for and 17 below that of the closing
            // tag, so the next search starts behind the match and cannot find it again.
            pos = nextOpen + 15;
        } else {
            --depth;
            pos = nextClose + 17;
        }
    }
    QString text = AText;
    return text.replace(start, pos - start, AReplacement);
}

} // namespace

// Falls back to the single Error when the full list was not asked for, or when the check stopped
// before validation, so a caller can show one list in either case. A valid document gives an empty
// list.
QStringList TXmlSchemaValidationResult::ErrorList() const
{
    if (!Errors.isEmpty())
        return Errors;
    return Error.isEmpty() ? QStringList() : QStringList{Error};
}

// The repository is kept as a plain pointer and is not deleted here, so it must outlive the
// validator. Only the member functions use it; the static ones take their own repository, which
// may be null.
TXmlSchemaValidator::TXmlSchemaValidator(TXmlSchemaRepository* ARepository, const QString& ACacheDir)
    : FRepository(ARepository), FCacheDir(ACacheDir.isEmpty() ? DefaultCacheDir() : ACacheDir)
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Sprawdzanie schematem XSD wymaga repozytorium schematów."));
}

// Picks the main schema by structure and date, then goes on as ValidateWith. Without a match the
// result has only the error, its Schema stays empty.
TXmlSchemaValidationResult TXmlSchemaValidator::Validate(const QString& AXml, const QString& AStructure,
                                                         TDateTime ADate) const
{
    TXmlSchemaFile main;
    if (!FRepository->FindMain(AStructure, ADate, main)) {
        TXmlSchemaValidationResult result;
        result.Error = QString::fromUtf8("Brak schematu XSD struktury %1 dla dokumentu z dnia %2.")
                           .arg(AStructure, DateToText(ADate));
        return result;
    }
    return ValidateWith(AXml, main);
}

TXmlSchemaValidationResult TXmlSchemaValidator::ValidateWith(const QString& AXml, const TXmlSchemaFile& AMain) const
{
    TXmlSchemaFiles set;
    try {
        set = FRepository->Resolve(AMain);
    } catch (const EXmlSchemaError& e) {
        // The result still names the schema that was found, with its text dropped so that results
        // stay small.
        TXmlSchemaValidationResult result;
        result.Error = e.Message();
        result.Schema = AMain;
        result.Schema.Content.clear();
        return result;
    }
    // Only the first error is asked for, so Errors stays empty and ErrorList falls back to Error.
    return ValidateSet(AXml, set, FCacheDir, false);
}

TXmlSchemaValidationResult TXmlSchemaValidator::ValidateStreaming(const QString& AXml, const QString& AStructure,
                                                                  TDateTime ADate) const
{
    TXmlSchemaValidationResult result;
    TXmlSchemaFile main;
    if (!FRepository->FindMain(AStructure, ADate, main)) {
        result.Error = QString::fromUtf8("Brak schematu XSD struktury %1 dla dokumentu z dnia %2.")
                           .arg(AStructure, DateToText(ADate));
        return result;
    }
    TXmlSchemaFiles set;
    try {
        set = FRepository->Resolve(main);
    } catch (const EXmlSchemaError& e) {
        result.Error = e.Message();
        result.Schema = main;
        result.Schema.Content.clear();
        return result;
    }
    // The last argument is left at its default, so this too reports only the first error.
    return ValidateSetStreaming(AXml, set, FCacheDir);
}

QString TXmlSchemaValidator::Materialize(const TXmlSchemaFiles& ASet) const { return MaterializeSet(ASet, FCacheDir); }

// Looks up the main file alone and does not resolve the rest of its set, so true does not promise
// that validation will get a complete set.
bool TXmlSchemaValidator::IsFileAvailable(const QString& AMainFileName, TXmlSchemaRepository* ARepository)
{
    TXmlSchemaFile file;
    return ARepository ? ARepository->FindByFileName(AMainFileName, file) : FindBuiltInSchema(AMainFileName, file);
}

namespace {

// The set of the main file from the repository, or the built-in set without one; false with the
// result's error when there is none.
bool XmlValidatorFileSet(const QString& AMainFileName, TXmlSchemaRepository* ARepository, TXmlSchemaFiles& ASet,
                         TXmlSchemaValidationResult& AResult)
{
    // Set before the lookup, so that a failed result still names the file that was asked for.
    AResult.Schema.FileName = AMainFileName;
    try {
        if (ARepository) {
            TXmlSchemaFile main;
            if (!ARepository->FindByFileName(AMainFileName, main)) {
                AResult.Error = QString::fromUtf8("Brak schematu XSD %1 w bazie schematów programu.").arg(AMainFileName);
                return false;
            }
            ASet = ARepository->Resolve(main);
        } else {
            ASet = BuiltInSchemaSet(AMainFileName);
        }
    } catch (const EXmlSchemaError& e) {
        // Only schema errors become a result; other exceptions, such as one from the database,
        // pass on to the caller.
        AResult.Error = e.Message();
        return false;
    }
    return true;
}

} // namespace

// The success flag is dropped on purpose of the signature: the caller tells failure by a non-empty
// Error, and must not use ASet then.
TXmlSchemaValidationResult TXmlSchemaValidator::FileSet(const QString& AMainFileName, TXmlSchemaRepository* ARepository,
                                                        TXmlSchemaFiles& ASet)
{
    TXmlSchemaValidationResult result;
    XmlValidatorFileSet(AMainFileName, ARepository, ASet, result);
    return result;
}

QStringList TXmlSchemaValidator::StandInsOf(const QString& AMainFileName, TXmlSchemaRepository* ARepository)
{
    TXmlSchemaFiles set;
    TXmlSchemaValidationResult ignored;
    QStringList names;
    if (!XmlValidatorFileSet(AMainFileName, ARepository, set, ignored))
        return names;
    for (const TXmlSchemaFile& file : set)
        if (const QString name = StandInSchemaName(file); !name.isEmpty())
            names << name;
    return names;
}

namespace {

// Compiled sets, one table for tree and one for stream validation: the set's folder name hashes the contents
// of its files, so a set compiled once is the same schema for every later document, whichever cache folder
// holds its files. A schema is compiled when a document first needs it and kept for the process; it is only
// read by validation. The folders the files were written to are remembered apart.
std::mutex XmlValidatorCompiledLock;
// Holds cache root, set name and main file name joined by a bar. Both kinds of schema share it,
// because the files on disk are the same for tree and stream validation.
QSet<QString> XmlValidatorMaterialized;
// Held while a set is written out and compiled, so threads that need the same schema at once compile it once:
// the later ones wait and take the first one's.
std::mutex XmlValidatorCompileLock;

// A static inside a template exists once per TSchema, which keeps the two kinds of schema apart
// under equal keys. The caller must hold XmlValidatorCompiledLock for as long as it uses the
// reference.
template <typename TSchema>
QHash<QString, std::shared_ptr<const TSchema>>& XmlValidatorCompiled()
{
    static QHash<QString, std::shared_ptr<const TSchema>> compiled;
    return compiled;
}

// The compiled main schema of the set; null with the result's error when it cannot be had.
template <typename TSchema>
std::shared_ptr<const TSchema> XmlValidatorCompileSet(const TXmlSchemaFiles& ASet, const QString& ACacheDir,
                                                      TXmlSchemaValidationResult& AResult)
{
    if (ASet.empty()) {
        AResult.Error = QString::fromUtf8("Brak schematu XSD do sprawdzenia dokumentu.");
        return nullptr;
    }
    const TXmlSchemaFile& main = ASet.front();
    AResult.Schema = main;
    AResult.Schema.Content.clear();
    AResult.StandIns.clear();
    for (const TXmlSchemaFile& file : ASet)
        if (const QString name = StandInSchemaName(file); !name.isEmpty())
            AResult.StandIns << name;
    if (!AResult.StandIns.isEmpty())
        LogInfo(QString::fromUtf8("Dokument wg schematu %1: %2 (pliku ministerstwa brak w programie).")
                    .arg(main.Description(), AResult.StandInNote()));
    // The key describes the contents only through the hashes. If even one file lacks its hash, the
    // set is compiled for each call and not remembered, since changed contents could hide behind
    // the same key.
    const bool hashed = std::all_of(ASet.begin(), ASet.end(), [](const TXmlSchemaFile& AFile) { return !AFile.Sha256.isEmpty(); });
    // The main file name is added because the folder name identifies the set, while the compiled
    // schema also depends on which file it starts from.
    const QString key = XmlValidatorSetFolderName(ASet) + QLatin1Char('|') + main.FileName;
    const QString place = (ACacheDir.isEmpty() ? TXmlSchemaValidator::DefaultCacheDir() : ACacheDir) + QLatin1Char('|') + key;
    std::shared_ptr<const TSchema> known;
    // Leaves the schema in known even when it returns false: that is the case of a set compiled
    // earlier from another cache folder, where only the files still have to be written.
    const auto lookUp = [&] {
        const std::lock_guard<std::mutex> guard(XmlValidatorCompiledLock);
        known = XmlValidatorCompiled<TSchema>().value(key);
        return known && XmlValidatorMaterialized.contains(place);
    };
    if (hashed && lookUp())
        return known;
    const std::lock_guard<std::mutex> compiling(XmlValidatorCompileLock);
    // Asked again under the compile lock, because another thread may have finished this set while
    // this one waited.
    if (hashed && lookUp())
        return known;
    // Runs outside the try blocks below, so a folder or file that cannot be written throws
    // EXmlSchemaError through to the caller of the validation.
    const QString folder = TXmlSchemaValidator::MaterializeSet(ASet, ACacheDir);
    if (known) {
        const std::lock_guard<std::mutex> guard(XmlValidatorCompiledLock);
        XmlValidatorMaterialized.insert(place);
        return known;
    }
    const QString mainPath = QDir(folder).filePath(main.FileName);

    try {
        // The loaded tree is thrown away. The load only separates a main file that cannot be read
        // as XML from one that reads well but does not compile, so each gets its own message.
        TXmlDocument::LoadFile(mainPath);
    } catch (const EXmlError& e) {
        AResult.Error = QString::fromUtf8("Nie można wczytać schematu %1: %2").arg(main.Description(), e.Message().trimmed());
        return nullptr;
    }
    std::shared_ptr<const TSchema> schema;
    try {
        schema = std::make_shared<const TSchema>(TSchema::Compile(mainPath));
    } catch (const EXmlError& e) {
        AResult.Error = QString::fromUtf8("Błąd schematu %1: %2").arg(main.Description(), e.Message().trimmed());
        return nullptr;
    }
    if (hashed) {
        const std::lock_guard<std::mutex> guard(XmlValidatorCompiledLock);
        // Stored only after a successful compile, so a failed set is tried again by the next
        // document.
        XmlValidatorCompiled<TSchema>().insert(key, schema);
        XmlValidatorMaterialized.insert(place);
    }
    return schema;
}

// Error gets the first issue with the schema's description in front, Errors the bare texts of all
// issues. Needs AResult.Schema filled already, which XmlValidatorCompileSet does.
void XmlValidatorCheckDocument(const TXmlSchema& ASchema, const TXmlDocument& ADocument, bool AAllErrors,
                               TXmlSchemaValidationResult& AResult)
{
    const std::vector<TXmlIssue> issues = ASchema.Validate(ADocument, AAllErrors);
    if (issues.empty())
        return;
    AResult.Error = QString::fromUtf8("Dokument niezgodny ze schematem %1: %2").arg(AResult.Schema.Description(), issues.front().Text());
    if (AAllErrors)
        for (const TXmlIssue& issue : issues)
            AResult.Errors << issue.Text();
}

} // namespace

TXmlSchemaValidationResult TXmlSchemaValidator::ValidateFile(const QString& AXml, const QString& AMainFileName,
                                                             TXmlSchemaRepository* ARepository,
                                                             const QString& ACacheDir, bool AAllErrors)
{
    TXmlSchemaValidationResult result;
    TXmlSchemaFiles set;
    if (!XmlValidatorFileSet(AMainFileName, ARepository, set, result))
        return result;
    return ValidateSet(AXml, set, ACacheDir, AAllErrors);
}

// Skips ValidateSet, which would parse text, and hands the ready tree to the same check.
TXmlSchemaValidationResult TXmlSchemaValidator::ValidateDocument(const TXmlDocument& ADocument, const QString& AMainFileName,
                                                                 TXmlSchemaRepository* ARepository,
                                                                 const QString& ACacheDir, bool AAllErrors)
{
    TXmlSchemaValidationResult result;
    TXmlSchemaFiles set;
    if (!XmlValidatorFileSet(AMainFileName, ARepository, set, result))
        return result;
    const auto schema = XmlValidatorCompileSet<TXmlSchema>(set, ACacheDir, result);
    if (schema)
        XmlValidatorCheckDocument(*schema, ADocument, AAllErrors, result);
    return result;
}

TXmlSchemaValidationResult TXmlSchemaValidator::ValidateSet(const QString& AXml, const TXmlSchemaFiles& ASet,
                                                            const QString& ACacheDir, bool AAllErrors)
{
    TXmlSchemaValidationResult result;
    // The schema comes before the parse, so with both a missing schema and malformed XML the
    // schema error is the one reported.
    const auto schema = XmlValidatorCompileSet<TXmlSchema>(ASet, ACacheDir, result);
    if (!schema)
        return result;
    TXmlDocument doc;
    try {
        // The byte order mark is removed from the text before it is encoded, so the parser starts
        // at the document itself.
        doc = TXmlDocument::Parse(StripBom(AXml).toUtf8());
    } catch (const EXmlParseError& e) {
        result.Error = QString::fromUtf8("Dokument nie jest poprawnym XML: ") + e.Message().trimmed();
        return result;
    }
    XmlValidatorCheckDocument(*schema, doc, AAllErrors, result);
    return result;
}

namespace {

// Without a tree there is no node path: each error names its element and line.
void XmlValidatorStreamingIssues(TXmlSchemaValidationResult& AResult, const std::vector<TXmlIssue>& AIssues, bool AAllErrors)
{
    const auto text = [](const TXmlIssue& AIssue) {
        return AIssue.Line > 0 ? AIssue.Text() + QString::fromUtf8(" (wiersz %1)").arg(AIssue.Line) : AIssue.Text();
    };
    if (AIssues.empty())
        return;
    AResult.Error = QString::fromUtf8("Dokument niezgodny ze schematem %1: %2").arg(AResult.Schema.Description(), text(AIssues.front()));
    if (AAllErrors)
        for (const TXmlIssue& issue : AIssues)
            AResult.Errors << text(issue);
}

} // namespace

TXmlSchemaValidationResult TXmlSchemaValidator::ValidateFileStreaming(const QString& AXml, const QString& AMainFileName,
                                                                      TXmlSchemaRepository* ARepository, const QString& ACacheDir,
                                                                      bool AAllErrors)
{
    TXmlSchemaValidationResult result;
    TXmlSchemaFiles set;
    if (!XmlValidatorFileSet(AMainFileName, ARepository, set, result))
        return result;
    return ValidateSetStreaming(AXml, set, ACacheDir, AAllErrors);
}

TXmlSchemaValidationResult TXmlSchemaValidator::ValidateSetStreaming(const QString& AXml, const TXmlSchemaFiles& ASet,
                                                                     const QString& ACacheDir, bool AAllErrors)
{
    // The text's UTF-8 is made piece by piece as the parser asks for it.
    return ValidateSetStreaming(XmlTextReadProc(AXml), ASet, ACacheDir, AAllErrors);
}

TXmlSchemaValidationResult TXmlSchemaValidator::ValidateFileStreaming(const TXmlDocument::TReadProc& ARead, const QString& AMainFileName,
                                                                      TXmlSchemaRepository* ARepository, const QString& ACacheDir,
                                                                      bool AAllErrors)
{
    TXmlSchemaValidationResult result;
    TXmlSchemaFiles set;
    if (!XmlValidatorFileSet(AMainFileName, ARepository, set, result))
        return result;
    return ValidateSetStreaming(ARead, set, ACacheDir, AAllErrors);
}

TXmlSchemaValidationResult TXmlSchemaValidator::ValidateSetStreaming(const TXmlDocument::TReadProc& ARead, const TXmlSchemaFiles& ASet,
                                                                     const QString& ACacheDir, bool AAllErrors)
{
    TXmlSchemaValidationResult result;
    const auto schema = XmlValidatorCompileSet<TXmlStreamSchema>(ASet, ACacheDir, result);
    if (!schema)
        return result;
    std::vector<TXmlIssue> issues;
    try {
        // Parsing and validation are one pass here, so malformed XML shows up only during this
        // call; the issues found before it are then dropped and only the parse error is reported.
        issues = schema->Validate(ARead, AAllErrors);
    } catch (const EXmlParseError& e) {
        result.Error = QString::fromUtf8("Dokument nie jest poprawnym XML: ") + e.Message().trimmed();
        return result;
    }
    XmlValidatorStreamingIssues(result, issues, AAllErrors);
    return result;
}

// Threads take piece numbers from a shared counter and store outcomes by number; after all have
// joined, the outcomes are merged in piece order, so the answer does not depend on which thread
// was faster. The schema is compiled once beforehand and only read by the threads. Piece is called
// from several threads at once and must allow that, FileLine only from the calling thread after
// the join.
TXmlSchemaValidationResult TXmlSchemaValidator::ValidateSetStreamingPieces(const TPieces& APieces, const TXmlSchemaFiles& ASet,
                                                                           const QString& ACacheDir, bool AAllErrors)
{
    TXmlSchemaValidationResult result;
    const auto schema = XmlValidatorCompileSet<TXmlStreamSchema>(ASet, ACacheDir, result);
    if (!schema)
        return result;
    struct TOutcome {
        std::vector<TXmlIssue> Issues;
        std::optional<EXmlParseError> NotXml;
        std::exception_ptr Failed;
    };
    std::mutex lock;
    std::map<int, TOutcome> outcomes;
    std::atomic<int> next = 0;
    std::atomic<bool> failed = false;
    const auto work = [&] {
        while (!failed) {
            // The atomic increment gives each number to one thread. A thread ends at the first
            // number past the last piece and stores nothing for it.
            const int i = next++;
            TOutcome outcome;
            try {
                TXmlDocument::TReadProc read;
                if (!APieces.Piece(i, read))
                    return;
                // All errors are asked for whatever AAllErrors says, because a piece's first error
                // may lie in the repeated head and be dropped in the merge, which would hide the
                // real first one.
                outcome.Issues = schema->Validate(read, true);
            } catch (const EXmlParseError& e) {
                // Malformed XML does not stop the other threads: a piece with a lower number may
                // still be running and have an earlier error, which must win.
                outcome.NotXml = e;
            } catch (...) {
                // An exception leaving a std::thread would end the process, so it is kept and
                // thrown again on the calling thread. The flag stops threads from taking further
                // pieces; those already started finish.
                outcome.Failed = std::current_exception();
                failed = true;
            }
            const std::lock_guard guard(lock);
            outcomes.emplace(i, std::move(outcome));
        }
    };
    {
        std::vector<std::thread> threads;
        // The calling thread works too, so Threads of 4 starts three more, and 1 or less starts
        // none.
        for (int t = 1; t < std::max(1, APieces.Threads); ++t)
            threads.emplace_back(work);
        work();
        for (std::thread& t : threads)
            t.join();
    }
    // As the whole document's check: a failed read first, then the first place that is not XML, then the
    // validity errors in the document's order (each piece's are in order, the pieces follow one another).
    for (const auto& [i, outcome] : outcomes)
        if (outcome.Failed)
            std::rethrow_exception(outcome.Failed);
    for (const auto& [i, outcome] : outcomes)
        if (outcome.NotXml) {
            const EXmlParseError& e = *outcome.NotXml;
            const int line = e.Line() > 0 ? APieces.FileLine(i, e.Line()) : 0;
            const QString message = line > 0 && e.Line() != line
                                        ? e.Reason() + QString::fromUtf8(" (wiersz %1, kolumna %2)").arg(line).arg(e.Column())
                                        : e.Message();
            result.Error = QString::fromUtf8("Dokument nie jest poprawnym XML: ") + message.trimmed();
            return result;
        }
    std::vector<TXmlIssue> issues;
    for (auto& [i, outcome] : outcomes)
        for (TXmlIssue& issue : outcome.Issues) {
            if (issue.Line > 0) {
                issue.Line = APieces.FileLine(i, issue.Line);
                // A line of 0 marks text repeated from the head, so the issue is dropped rather
                // than reported once per piece.
                if (issue.Line == 0)
                    continue;
            } else if (std::any_of(issues.begin(), issues.end(), [&](const TXmlIssue& AKept) { return AKept.Line == 0 && AKept.Message == issue.Message; }))
                continue;
            issues.push_back(std::move(issue));
        }
    XmlValidatorStreamingIssues(result, issues, AAllErrors);
    return result;
}

// The folder name depends on names and hashes, not on the text written, so a folder left by an
// earlier run may hold differently adapted text; comparing each file brings it up to date. Files
// written before a failure stay in place.
QString TXmlSchemaValidator::MaterializeSet(const TXmlSchemaFiles& ASet, const QString& ACacheDir)
{
    if (ASet.empty())
        throw EXmlSchemaError(QString::fromUtf8("Brak schematów do zapisania."));
    const QString root = ACacheDir.isEmpty() ? DefaultCacheDir() : ACacheDir;
    XmlValidatorEnsurePrivateDir(root);
    const QString folder = QDir(root).filePath(XmlValidatorSetFolderName(ASet));
    XmlValidatorEnsurePrivateDir(folder);
    for (const TXmlSchemaFile& file : ASet) {
        // The name becomes part of a path, so it is checked before any path is built from it.
        if (!IsValidSchemaFileName(file.FileName))
            throw EXmlSchemaError(QString::fromUtf8("Nieprawidłowa nazwa pliku schematu: %1.").arg(file.FileName));
        const QString text = MsxmlCompatible(FlattenSchemaLocations(StripBom(file.Content)));
        const QString path = QDir(folder).filePath(file.FileName);
        const QFileInfo info(path);
        if (info.isSymLink() || (info.exists() && !info.isFile()))
            QFile::remove(path);
        QFile existing(path);
        // QFileInfo keeps its first answer, so after a link was removed this still skips the
        // comparison and the file is written anew.
        if (!info.isSymLink() && existing.open(QIODevice::ReadOnly)) {
            // The texts themselves are compared: hashing both cost more than the compile's own read of them.
            const bool same = StripBom(QString::fromUtf8(existing.readAll())) == StripBom(text);
            existing.close();
            if (same)
                continue;
        }
        // QSaveFile writes a temporary file and renames it over the old one, so a reader never sees half a file.
        QSaveFile out(path);
        const QByteArray bytes = text.toUtf8();
        // A short write counts as failure like a failed open or commit; without a commit QSaveFile
        // leaves the old file untouched.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw EXmlSchemaError(QString::fromUtf8("Nie można zapisać schematu %1: %2").arg(path, DeviceErrorText(out)));
    }
    return folder;
}

// Takes the pattern of the type numbered 9 and rewrites ten types, the _Ex one and numbers 1 to 9,
// as direct restrictions of xsd:token with that pattern. Whatever else their definitions held is
// gone. A family without the type or its pattern is left alone, and so is a single name that is
// not found.
QString TXmlSchemaValidator::MsxmlCompatible(const QString& ASchemaText)
{
    QString text = ASchemaText;
    for (const QString& base : {QStringLiteral("TNrNIP"), QStringLiteral("TNrPESEL")}) {
        const qsizetype def = text.indexOf(QStringLiteral("<xsd:simpleType name=\"%1\"").arg(base + QLatin1Char('9')));
        if (def < 0)
            continue;
        const qsizetype patternAt = text.indexOf(QLatin1String("<xsd:pattern value="), def);
        if (patternAt < 0)
            continue;
        const qsizetype quote = text.indexOf(QLatin1Char('"'), patternAt);
        const qsizetype end = quote < 0 ? -1 : text.indexOf(QLatin1Char('"'), quote + 1);
        if (end < 0)
            continue;
        // Copied as it stands in the attribute, with its escapes, so it can go back into an
        // attribute unchanged.
        const QString pattern = text.mid(quote + 1, end - quote - 1);
        QStringList names{base + QStringLiteral("_Ex")};
        for (int i = 1; i <= 9; ++i)
            names << base + QString::number(i);
        for (const QString& name : names)
            text = XmlValidatorReplaceSimpleType(
                text, name,
                QStringLiteral("<xsd:simpleType name=\"%1\"><xsd:restriction base=\"xsd:token\"><xsd:pattern "
                               "value=\"%2\"/></xsd:restriction></xsd:simpleType>")
                    .arg(name, pattern));
    }
    return text;
}

// Only builds the path; the folder is created when MaterializeSet first writes there.
QString TXmlSchemaValidator::DefaultCacheDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("Schematy"));
}
