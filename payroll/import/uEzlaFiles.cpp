/*
 * Reads e-ZLA certificates from XML, CSV or ZIP data into a list of documents. ReadEzlaFile loads
 * the file and merges the outcome, while ReadEzlaData returns the readings unmerged. Both go
 * through ReadData, which picks the archive, XML or CSV reader by the content and not by the file
 * name; ReadArchive calls back into ReadData for its entries, so archives may be nested. One
 * TEzlaReading travels by reference through that recursion with the password and the running total
 * of unpacked bytes. A bad entry or row becomes a document with a Problem, while a wrong password
 * or an exceeded limit stops the whole reading.
 */
#include "payroll/import/uEzlaFiles.h"

#include "payroll/import/uImportXml.h"
#include "payroll/import/uPayrollTableFile.h"

#include "platform/rtl/CodePage1250.h"
#include "platform/xml/Xml.h"
#include "platform/zip/Zip.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The limits of one reading stop it whole, never as one entry's problem.
ARDENO_DECLARE_EXCEPTION(EEzlaTooLargeError, EEzlaError);

// Created once for each ReadEzlaData call and passed by reference to the nested archives, so that
// Unpacked adds up over all of them and the size limit holds for the sum.
struct TEzlaReading {
    QString Password;
    qint64 Unpacked = 0;
};

// The part after the last back slash or colon: a built name "paczka.zip/zla.xml" stays whole.
QString LastPart(const QString& AName)
{
    // Both searches give -1 when nothing is found, and then the name is returned unchanged.
    const qsizetype at = std::max(AName.lastIndexOf(u'\\'), AName.lastIndexOf(u':'));
    return at < 0 ? AName : AName.mid(at + 1);
}

QString DropBom(const QString& AText)
{
    return AText.startsWith(QChar(0xFEFF)) ? AText.mid(1) : AText;
}

bool EzlaNamed(const TXmlNode& ANode, const char* AName)
{
    return ImportNamed(ANode, QLatin1StringView(AName));
}

TXmlNode EzlaChild(const TXmlNode& ANode, const char* AName)
{
    return ImportChild(ANode, QLatin1StringView(AName));
}

// The trimmed text at a path of children; empty when any of them is missing.
QString TextAt(const TXmlNode& ANode, std::initializer_list<const char*> APath)
{
    TXmlNode n = ANode;
    for (const char* name : APath)
        n = EzlaChild(n, name);
    return n.IsNull() ? QString() : n.Text().trimmed();
}

int NumberOfDigits(const QString& AText)
{
    // Nine digits at most always fit an int, so a longer run is cut instead of overflowing.
    const QString digits = DigitsOnly(AText);
    return digits.isEmpty() ? 0 : digits.left(9).toInt();
}

QString TenDigitNip(const QString& AText)
{
    // Separators are ignored, so "123-456-78-90" is accepted as "1234567890". With any other count
    // of digits the payer stays unknown instead of half right.
    const QString digits = DigitsOnly(AText);
    return digits.size() == 10 ? digits : QString();
}

void RequirePeriod(TEzlaDocument& ADocument, const char* AProblem)
{
    // Call it after the dates have been read. A date that could not be parsed is also 0 but has
    // already left its own problem, and the check on Problem avoids reporting it a second time as
    // a missing period.
    if (ADocument.Problem.isEmpty() && (ADocument.DateFrom == 0 || ADocument.DateTo == 0))
        ADocument.AddProblem(QString::fromUtf8(AProblem));
}

// A certificate form: the sections I..VIII under AForm.
TEzlaDocument ReadForm(const TXmlNode& AForm, const QString& AName)
{
    TEzlaDocument d;
    d.Source = AName;
    d.Series = TextAt(AForm, {"I", "p1", "p1"}).toUpper();
    d.Number = TextAt(AForm, {"I", "p1", "p2"});
    d.Pesel = DigitsOnly(TextAt(AForm, {"II", "p1"}));
    d.FirstName = TextAt(AForm, {"II", "p2"});
    d.LastName = TextAt(AForm, {"II", "p3"});
    d.Passport = TextAt(AForm, {"II", "p5"});
    EzlaReadDate(d, d.DateFrom, TextAt(AForm, {"IV", "p1", "p1"}), QString::fromUtf8("początek niezdolności"));
    EzlaReadDate(d, d.DateTo, TextAt(AForm, {"IV", "p1", "p2"}), QString::fromUtf8("koniec niezdolności"));
    EzlaReadDate(d, d.HospitalFrom, TextAt(AForm, {"IV", "p2", "p1"}), QStringLiteral("pobyt w szpitalu od"));
    EzlaReadDate(d, d.HospitalTo, TextAt(AForm, {"IV", "p2", "p2"}), QStringLiteral("pobyt w szpitalu do"));
    bool number = false;
    // The whole text must be a number here, unlike NumberOfDigits, which picks digits out of other
    // text.
    const int indication = TextAt(AForm, {"IV", "p3"}).toInt(&number);
    d.Indication = number ? indication : 0;
    // The four fields are simply joined, since EzlaLetterCodes puts the letters in order: "B", "",
    // "A" and "" give "AB".
    d.Codes = EzlaLetterCodes(TextAt(AForm, {"IV", "p4"}) + TextAt(AForm, {"IV", "p5"}) + TextAt(AForm, {"IV", "p6"}) + TextAt(AForm, {"IV", "p7"}));
    d.Kinship = EzlaKinship(TextAt(AForm, {"IV", "p9", "p1"}));
    EzlaReadDate(d, d.CareBirthDate, TextAt(AForm, {"IV", "p9", "p2"}), QString::fromUtf8("data urodzenia osoby pod opieką"));
    // The identifier in p2 is taken as a NIP only when p1 says "1"; otherwise PayerNip stays
    // empty, even if the identifier happens to have ten digits.
    if (TextAt(AForm, {"V", "p1"}) == QStringLiteral("1"))
        d.PayerNip = TenDigitNip(TextAt(AForm, {"V", "p2"}));
    EzlaReadDate(d, d.IssueDate, TextAt(AForm, {"VIII", "p1"}), QStringLiteral("data wystawienia"));
    RequirePeriod(d, "brak okresu niezdolności");
    return d;
}

TEzlaDocument ReadEndNotice(const TXmlNode& AContent, const QString& AName)
{
    TEzlaDocument d;
    d.IsEnd = true;
    d.Source = AName;
    // Looks in the nested section first and then for the shorter name directly under the content,
    // so either layout gives the series and number.
    const auto orElse = [&](const char* AFirst, const char* AFallback) {
        const QString first = TextAt(AContent, {"UtrataWaznosciZaswiadczeniaLekarskiego", AFirst});
        return first.isEmpty() ? TextAt(AContent, {AFallback}) : first;
    };
    d.Series = orElse("SeriaZaswiadczeniaLekarskiego", "Seria").toUpper();
    d.Number = orElse("NumerZaswiadczeniaLekarskiego", "Numer");
    d.Pesel = DigitsOnly(TextAt(AContent, {"DaneIdentyfikacyjneUbezpieczonego", "PESEL"}));
    d.Passport = TextAt(AContent, {"DaneIdentyfikacyjneUbezpieczonego", "SeriaNumerPaszportu"});
    d.FirstName = TextAt(AContent, {"DaneIdentyfikacyjneUbezpieczonego", "Imie"});
    d.LastName = TextAt(AContent, {"DaneIdentyfikacyjneUbezpieczonego", "Nazwisko"});
    d.PayerNip = TenDigitNip(TextAt(AContent, {"DanePlatnika", "NIP"}));
    EzlaReadDate(d, d.DateTo, TextAt(AContent, {"DaneONiezdolnosciDoPracy", "DataUstaleniaNiezdolnosciDoPracy"}),
                 QString::fromUtf8("niezdolność ustalona do dnia"));
    EzlaReadDate(d, d.IssueDate, TextAt(AContent, {"DaneONiezdolnosciDoPracy", "DataWystawieniaDokumentu"}), QStringLiteral("data wystawienia"));
    // A notice carries only an end date, so RequirePeriod would not fit: DateFrom is 0 here by
    // design. An unreadable date already has its problem and is not reported twice.
    if (d.Problem.isEmpty() && d.DateTo == 0)
        d.AddProblem(QString::fromUtf8("ZLA/K bez daty ustalenia niezdolności"));
    return d;
}

// Every "daneDokumentu" under ANode with the element holding it, not looking inside one found.
void CollectReportDocuments(const TXmlNode& ANode, std::vector<std::pair<TXmlNode, TXmlNode>>& AFound)
{
    // The parent is stored with each find because ReadReport takes the insured person's data, and
    // the hint whether this is a ZLA/K, from the element around the document.
    for (TXmlNode n = ANode.FirstElementChild(); !n.IsNull(); n = n.NextElementSibling()) {
        if (EzlaNamed(n, "daneDokumentu"))
            AFound.emplace_back(ANode, n);
        else
            CollectReportDocuments(n, AFound);
    }
}

TEzlaDocuments ReadReport(const TXmlNode& ARoot, const QString& AName)
{
    // The payer stands once at the head of the report and is copied into each document.
    const QString payerNip = TenDigitNip(TextAt(ARoot, {"daneRaportu", "platnik", "nip"}));
    std::vector<std::pair<TXmlNode, TXmlNode>> found;
    CollectReportDocuments(ARoot, found);
    TEzlaDocuments result;
    for (const auto& [holder, document] : found) {
        TEzlaDocument d;
        d.Source = AName;
        d.PayerNip = payerNip;
        // Either sign is enough for a ZLA/K notice: a holder whose name ends in "K", or a
        // "dataZwolnieniaDo" element, even an empty one.
        d.IsEnd = holder.Name().endsWith(u'K') || !EzlaChild(document, "dataZwolnieniaDo").IsNull();
        const TXmlNode id = EzlaChild(EzlaChild(holder, "daneUbezpieczonego"), "identyfikator");
        // One value field serves both identifiers. Only a type beginning with "PASZ" makes it a
        // passport, which keeps its letters; otherwise just the digits are kept, as a PESEL.
        if (TextAt(id, {"typ"}).toUpper().startsWith(QStringLiteral("PASZ")))
            d.Passport = TextAt(id, {"wartosc"});
        else
            d.Pesel = DigitsOnly(TextAt(id, {"wartosc"}));
        d.FirstName = TextAt(holder, {"daneUbezpieczonego", "imie"});
        d.LastName = TextAt(holder, {"daneUbezpieczonego", "nazwisko"});
        d.Series = TextAt(document, {"seria"}).toUpper();
        d.Number = TextAt(document, {"numer"});
        if (d.IsEnd) {
            EzlaReadDate(d, d.DateTo, TextAt(document, {"dataZwolnieniaDo"}), QStringLiteral("zwolnienie do (ZLA/K)"));
            if (d.Problem.isEmpty() && d.DateTo == 0)
                d.AddProblem(QString::fromUtf8("ZLA/K bez daty końca zwolnienia"));
            // Notices leave here, before the status and the period are read, because RequirePeriod
            // would report their missing start as a problem.
            result << d;
            continue;
        }
        d.StatusText = TextAt(document, {"status"});
        d.Status = EzlaStatusOf(d.StatusText);
        // The flag is read after the status text and overrides it, so a document with status
        // "Wystawione" and flag "tak" is cancelled.
        if (EzlaIsYes(TextAt(document, {"czyAnulowane"})))
            d.Status = esCancelled;
        EzlaReadDate(d, d.IssueDate, TextAt(document, {"dataWystawienia"}), QStringLiteral("data wystawienia"));
        EzlaReadDate(d, d.DateFrom, TextAt(document, {"okresZwolnienia", "dataOd"}), QString::fromUtf8("początek zwolnienia"));
        EzlaReadDate(d, d.DateTo, TextAt(document, {"okresZwolnienia", "dataDo"}), QString::fromUtf8("koniec zwolnienia"));
        EzlaReadDate(d, d.HospitalFrom, TextAt(document, {"okresWSzpitalu", "dataOd"}), QStringLiteral("pobyt w szpitalu od"));
        EzlaReadDate(d, d.HospitalTo, TextAt(document, {"okresWSzpitalu", "dataDo"}), QStringLiteral("pobyt w szpitalu do"));
        QString codes;
        // Any text other than a plain no counts as the code being present, so "tak" and "A" both
        // do, while "nie", "0" and a missing element do not. Walking the letters in order keeps
        // Codes sorted.
        for (const char* letter : {"A", "B", "C", "D", "E"})
            if (!EzlaIsNo(TextAt(document, {(std::string("kodChoroby") + letter).c_str()})))
                codes += QLatin1String(letter);
        d.Codes = codes;
        d.Indication = NumberOfDigits(TextAt(document, {"wskazaniaLekarskie"}));
        d.Kinship = EzlaKinship(TextAt(document, {"kodPokrewienstwa"}));
        EzlaReadDate(d, d.CareBirthDate, TextAt(document, {"dataUrodzeniaOsoby"}), QString::fromUtf8("data urodzenia osoby pod opieką"));
        RequirePeriod(d, "brak okresu zwolnienia");
        result << d;
    }
    return result;
}

TEzlaDocuments ReadData(const QByteArray& AData, const QString& AName, TEzlaReading& AReading, int ADepth);

TEzlaDocuments ReadArchive(const QByteArray& AData, const QString& AName, TEzlaReading& AReading, int ADepth)
{
    // Held by pointer because the reader is constructed inside the try block but used after it.
    std::unique_ptr<TZipReader> zip;
    try {
        zip = std::make_unique<TZipReader>(AData, AName);
    } catch (const EZipError& e) {
        throw EEzlaError(QStringLiteral("%1: %2").arg(LastPart(AName), e.Message()));
    }
    // Counts all entries of this one archive, folders and other files included, before anything is
    // unpacked. A nested archive is checked by its own call.
    if (zip->Count() > EzlaMaxArchiveEntries)
        throw EEzlaTooLargeError(QString::fromUtf8("Archiwum %1 jest za duże jak na paczkę e-ZLA z eZUS (%2) - pobierz je ponownie.")
                                     .arg(LastPart(AName), QString::fromUtf8("najwyżej %1 plików").arg(EzlaMaxArchiveEntries)));
    TEzlaDocuments result;
    bool any = false;
    for (int i = 0; i < zip->Count(); ++i) {
        const TZipEntryInfo& e = zip->Entry(i);
        const QString lower = e.Name.toLower();
        if (e.IsDirectory || !(lower.endsWith(QStringLiteral(".xml")) || lower.endsWith(QStringLiteral(".csv")) || lower.endsWith(QStringLiteral(".zip"))))
            continue;
        // Set before the extraction, so an archive whose entries all fail gives a list of problems
        // and not the error about having no e-ZLA files.
        any = true;
        const QString name = AName + u'/' + e.Name;
        // Puts a document with nothing but a source and a message in the entry's place, so the
        // failure stays visible in the result while the loop goes on.
        const auto problem = [&](const QString& AMessage) {
            TEzlaDocument d;
            d.Source = name;
            d.Problem = AMessage;
            result << d;
        };
        try {
            const QByteArray data = zip->Extract(i, AReading.Password, EzlaMaxEntryBytes);
            // A nested archive is counted itself and then again through its contents: an inner ZIP
            // of 2 MB that holds 5 MB of XML adds 7 MB.
            AReading.Unpacked += data.size();
            if (AReading.Unpacked > EzlaMaxReadBytes)
                throw EEzlaTooLargeError(QString::fromUtf8("Archiwum %1 jest za duże jak na paczkę e-ZLA z eZUS (%2) - pobierz je ponownie.")
                                             .arg(LastPart(AName), QString::fromUtf8("najwyżej %1 MB po rozpakowaniu").arg(EzlaMaxReadBytes / (1024 * 1024))));
            // The outermost archive has depth 1. With a limit of 2, a ZIP inside it is still read
            // at depth 2, but a ZIP inside that one only leaves a problem.
            if (TZipReader::IsZip(data) && ADepth >= EzlaMaxArchiveDepth) {
                problem(QString::fromUtf8("archiwum ZIP zagnieżdżone zbyt głęboko (najwyżej %1 poziomy)").arg(EzlaMaxArchiveDepth));
                continue;
            }
            result << ReadData(data, name, AReading, ADepth + 1);
        } catch (const EZipPasswordError& e) {
            // The password belongs to the whole reading, so a failure with it stops everything
            // instead of marking one entry. The new type lets the caller tell it from other
            // errors.
            throw EEzlaPasswordError(e.Message());
        } catch (const EEzlaPasswordError&) {
            // This handler and the next must stay above the one for EEzlaError. Both types derive
            // from it, and a failure in a nested archive would otherwise shrink to one entry's
            // problem.
            throw;
        } catch (const EEzlaTooLargeError&) {
            throw;
        } catch (const EEzlaError& e) {
            problem(e.Message());
        } catch (const EZipError& e) {
            problem(e.Message());
        }
    }
    // In a nested archive this error is caught by the outer call and becomes the problem of that
    // single entry.
    if (!any)
        throw EEzlaError(QStringLiteral("Archiwum %1 nie zawiera plików e-ZLA (XML, CSV).").arg(LastPart(AName)));
    return result;
}

TEzlaDocuments ReadData(const QByteArray& AData, const QString& AName, TEzlaReading& AReading, int ADepth)
{
    // Has to come before the decoding, since the bytes of an archive are not text.
    if (TZipReader::IsZip(AData))
        return ReadArchive(AData, AName, AReading, ADepth);
    const QString text = DecodeEzlaText(AData);
    // Skips spaces, line breaks and other control characters, all below 33, so XML with blank
    // lines in front is still recognised by its "<". The parser gets the text unshortened.
    qsizetype start = 0;
    while (start < text.size() && text[start].unicode() < 33)
        ++start;
    if (start < text.size() && text[start] == u'<')
        return ParseEzlaXml(text, AName);
    return ParseEzlaCsv(text, AName);
}

} // namespace

QString DecodeEzlaText(const QByteArray& AData)
{
    if (AData.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(AData.mid(3));
    // Tried before code page 1250 because Polish text in that page is seldom valid UTF-8: a "ł" is
    // the byte B3 there, which cannot begin a UTF-8 character. Plain ASCII reads the same both
    // ways.
    if (IsWellFormedUtf8(AData))
        return QString::fromUtf8(AData);
    return DecodeCp1250(AData);
}

TEzlaDocuments ReadEzlaFile(const QString& AFileName, const QString& APassword)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EEzlaError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(AFileName, f.errorString()));
    // Checked before readAll, so an oversized file is refused without being loaded into memory.
    if (f.size() > EzlaMaxReadBytes)
        throw EEzlaError(QStringLiteral("Nie można odczytać pliku %1: %2")
                             .arg(AFileName, QString::fromUtf8("plik ma więcej niż %1 MB").arg(EzlaMaxReadBytes / (1024 * 1024))));
    const QByteArray data = f.readAll();
    // readAll has no way to report a failure and may return only part of the data, so the error
    // state is asked afterwards.
    if (f.error() != QFileDevice::NoError)
        throw EEzlaError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(AFileName, f.errorString()));
    // Both kinds of slash are tried, and the later one counts. Only the file name goes on, so
    // Source shows no folders.
    const qsizetype slash = std::max(AFileName.lastIndexOf(u'/'), AFileName.lastIndexOf(u'\\'));
    return MergeEzlaDocuments(ReadEzlaData(data, slash < 0 ? AFileName : AFileName.mid(slash + 1), APassword));
}

TEzlaDocuments ReadEzlaData(const QByteArray& AData, const QString& AName, const QString& APassword)
{
    // Each call starts with a count of zero at depth 1, so the limits are not carried from one
    // file to the next.
    TEzlaReading reading;
    reading.Password = APassword;
    return ReadData(AData, AName, reading, 1);
}

TEzlaDocuments ParseEzlaXml(const QString& AText, const QString& AName)
{
    TXmlDocument doc;
    try {
        // The text is already decoded here, so it is turned back into bytes for the parser. Parser
        // errors become EEzlaError, which inside an archive costs only this entry.
        doc = TXmlDocument::ParseForReading(ImportXmlBytes(AText), EzlaMaxReadBytes, TXmlDocument::TLayout::Dropped);
    } catch (const EXmlError& e) {
        throw EEzlaError(QStringLiteral("%1 nie jest poprawnym plikiem XML: %2").arg(LastPart(AName), e.Message().trimmed()));
    }
    const TXmlNode root = doc.Root();
    if (EzlaNamed(root, "raportEzla"))
        return ReadReport(root, AName);
    if (EzlaNamed(root, "KEDU")) {
        TEzlaDocuments result;
        // One envelope may hold many forms. Certificates and cancellations are taken in their
        // order, and children with other names are skipped.
        for (TXmlNode n = root.FirstElementChild(); !n.IsNull(); n = n.NextElementSibling()) {
            if (EzlaNamed(n, "ZUSZLA")) {
                result << ReadForm(n, AName);
            } else if (EzlaNamed(n, "ZUSAZLA")) {
                // A cancellation brings only series, number and status, and gets no period check.
                // Since IsEnd stays false, it falls under the same merge key as its certificate
                // and marks that one cancelled, whichever of the two comes first.
                TEzlaDocument d;
                d.Source = AName;
                d.Series = TextAt(n, {"II", "p1", "p1"}).toUpper();
                d.Number = TextAt(n, {"II", "p1", "p2"});
                d.Status = esCancelled;
                d.StatusText = QStringLiteral("Anulowane (ZUS AZLA)");
                result << d;
            }
        }
        return result;
    }
    if (EzlaNamed(root, "Dokument")) {
        const TXmlNode content = EzlaChild(root, "TrescDokumentu");
        if (!EzlaChild(content, "I").IsNull())
            return {ReadForm(content, AName)};
        // One of the two sections is enough to treat the content as a notice; a date missing from
        // it is then reported by ReadEndNotice.
        if (!EzlaChild(content, "DaneONiezdolnosciDoPracy").IsNull() || !EzlaChild(content, "UtrataWaznosciZaswiadczeniaLekarskiego").IsNull())
            return {ReadEndNotice(content, AName)};
        throw EEzlaError(QString::fromUtf8("%1 nie jest zaświadczeniem e-ZLA ani ZLA/K.").arg(LastPart(AName)));
    }
    throw EEzlaError(QString::fromUtf8("%1 nie jest zaświadczeniem e-ZLA ani raportem e-ZLA z ZUS (element %2).").arg(LastPart(AName), root.Name()));
}

QList<QStringList> SplitEzlaCsv(const QString& AText, QChar ASeparator)
{
    // The table files' splitter, without the records of blank lines, which the eZUS list never counts.
    QList<int> lines;
    // SplitCsv needs somewhere to put the line numbers, which are not used here.
    QList<QStringList> records = SplitCsv(AText, ASeparator, lines);
    records.removeIf([](const QStringList& ARecord) { return ARecord.size() == 1 && ARecord.front().isEmpty(); });
    return records;
}

TEzlaDocuments ParseEzlaCsv(const QString& AText, const QString& AName)
{
    const QString text = DropBom(AText);
    qsizetype lineEnd = 0;
    while (lineEnd < text.size() && text[lineEnd] != u'\r' && text[lineEnd] != u'\n')
        ++lineEnd;
    const QStringView firstLine = QStringView(text).left(lineEnd);
    // Judged by the heading line alone: "Seria;Numer;PESEL" has two semicolons and no comma, so
    // the semicolon wins. A tie goes to the comma.
    const QChar separator = firstLine.count(u';') > firstLine.count(u',') ? u';' : u',';
    const QList<QStringList> records = SplitEzlaCsv(text, separator);
    if (records.isEmpty())
        throw EEzlaError(QStringLiteral("Plik %1 jest pusty.").arg(LastPart(AName)));

    struct TColumn {
        const char* First;
        const char* Second;
    };
    // The position in this table is the field number used by cell() and by the checks for missing
    // columns, so a new row belongs at the end. The headings are written in normalised form,
    // because the file's own headings are normalised before the comparison.
    static const TColumn columns[] = {
        {"seria", "seria"},
        {"numer", "numer"},
        {"pesel", "pesel"},
        {"imie ubezpieczonego", "imie"},
        {"nazwisko ubezpieczonego", "nazwisko"},
        {"seria i numer paszportu", "paszport"},
        {"data poczatku niezdolnosci", "niezdolnosc od"},
        {"data konca niezdolnosci", "niezdolnosc do"},
        {"data poczatku pobytu w szpitalu", "szpital od"},
        {"data konca pobytu w szpitalu", "szpital do"},
        {"wskazanie lekarskie", "wskazania lekarskie"},
        {"kody literowe choroby", "kody literowe"},
        {"kod pokrewienstwa", "kod pokrewienstwa osoby pod opieka"},
        {"data urodzenia osoby pod opieka", "data urodzenia osoby"},
        {"rodzaj identyfikatora platnika", "rodzaj identyfikatora platnika"},
        {"identyfikator platnika", "nip platnika"},
        {"data wystawienia zaswiadczenia", "data wystawienia"},
        {"status zaswiadczenia", "status"},
    };
    constexpr int fieldCount = static_cast<int>(std::size(columns));
    QStringList header;
    for (const QString& cell : records.front())
        header << EzlaNormalizeText(cell);
    int column[fieldCount];
    for (int f = 0; f < fieldCount; ++f) {
        // The second heading is tried only if the first is absent. When a heading occurs twice,
        // its last column is taken, and -1 marks a field the file does not have.
        column[f] = header.lastIndexOf(QLatin1String(columns[f].First));
        if (column[f] < 0)
            column[f] = header.lastIndexOf(QLatin1String(columns[f].Second));
    }
    QStringList missing;
    // Series, number and both ends of the period are required. Without them the file is refused as
    // a whole, whereas other missing columns just leave their fields empty.
    for (const int f : {0, 1, 6, 7})
        if (column[f] < 0)
            missing << QLatin1String(columns[f].First);
    // One way of identifying the person is enough, so "pesel" is reported only when the passport
    // column is missing too.
    if (column[2] < 0 && column[5] < 0)
        missing << QStringLiteral("pesel");
    if (!missing.isEmpty())
        throw EEzlaError(QStringLiteral("Plik %1 nie jest zestawieniem e-ZLA z eZUS (brak kolumn: %2).").arg(LastPart(AName), missing.join(QStringLiteral(", "))));

    TEzlaDocuments result;
    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList& record = records[r];
        // SplitEzlaCsv removes records that are wholly empty; this also skips a line of nothing
        // but spaces.
        if (record.size() == 1 && record.front().trimmed().isEmpty())
            continue;
        TEzlaDocument d;
        d.Source = AName;
        // The row is still read as far as it goes, but its problem keeps it out of the merge,
        // where shifted cells could spoil another document. The heading is row 1, so the first
        // record after it is reported as row 2.
        if (record.size() != header.size())
            d.AddProblem(QString::fromUtf8("wiersz %1: %2 pól zamiast %3 - plik uszkodzony, pobierz go ponownie z eZUS")
                             .arg(r + 1)
                             .arg(record.size())
                             .arg(header.size()));
        // A field without a column and a row that is too short both give an empty text, so the
        // reads below need no checks of their own.
        const auto cell = [&](int AField) {
            const int c = column[AField];
            return c >= 0 && c < record.size() ? record[c].trimmed() : QString();
        };
        d.Series = cell(0).toUpper();
        d.Number = cell(1);
        d.Pesel = DigitsOnly(cell(2));
        d.FirstName = cell(3);
        d.LastName = cell(4);
        d.Passport = cell(5);
        EzlaReadDate(d, d.DateFrom, cell(6), QString::fromUtf8("początek niezdolności"));
        EzlaReadDate(d, d.DateTo, cell(7), QString::fromUtf8("koniec niezdolności"));
        EzlaReadDate(d, d.HospitalFrom, cell(8), QStringLiteral("pobyt w szpitalu od"));
        EzlaReadDate(d, d.HospitalTo, cell(9), QStringLiteral("pobyt w szpitalu do"));
        d.Indication = NumberOfDigits(cell(10));
        d.Codes = EzlaLetterCodes(cell(11));
        d.Kinship = EzlaKinship(cell(12));
        EzlaReadDate(d, d.CareBirthDate, cell(13), QString::fromUtf8("data urodzenia osoby pod opieką"));
        // Without a kind the identifier is accepted if it has ten digits. A kind other than 1
        // leaves PayerNip empty.
        const QString kind = DigitsOnly(cell(14));
        if (kind.isEmpty() || kind == QStringLiteral("1"))
            d.PayerNip = TenDigitNip(cell(15));
        EzlaReadDate(d, d.IssueDate, cell(16), QStringLiteral("data wystawienia"));
        d.StatusText = cell(17);
        d.Status = EzlaStatusOf(d.StatusText);
        // Comes last, so a row already marked for its field count or a bad date does not get a
        // second message.
        RequirePeriod(d, "brak okresu niezdolności");
        result << d;
    }
    return result;
}
