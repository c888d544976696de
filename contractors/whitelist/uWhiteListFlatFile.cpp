/*
 * Turns the archive of the day into a saved store file without holding the JSON text in memory.
 * The archive reader hands over each entry as a stream; the JSON one is parsed block by block, and
 * its values go to the store builder while the same bytes feed a SHA-512. A companion entry
 * supplies the expected digest. Only after the digests and the date agree, and the caller has had
 * a last chance to cancel, is the builder saved, so a rejected archive never gets as far as
 * writing the store.
 */
#include "contractors/whitelist/uWhiteListFlatFile.h"
#include "contractors/whitelist/uSevenZipReader.h"

#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"

#include <QRegularExpression>
#include <cstring>
#include <vector>

namespace {

// Also the step of the progress reports: the callback runs once for each read of up to this many
// bytes.
constexpr qsizetype FlatFileBlock = 65536;

// Says what a value means at the place where it is found. ffcHeader stands for the header object
// itself and ffcHeaderValue for a member of it; an array passes its own context on to its
// elements.
enum class TFlatFileContext : std::uint8_t { ffcTop, ffcHeader, ffcHeaderValue, ffcActive, ffcExempt, ffcMasks, ffcIgnore };

// A recursive descent parser that looks one byte ahead in a single reused block. Keys and values
// share one text buffer, so a value has to be used before the next one is read. An object serves
// for one Run: the digest, the counters and the end flag are not reset.
class TFlatFileParser {
public:
    // The progress function is kept by reference and must outlive the parser.
    TFlatFileParser(TStream* AStream, TWhiteListStoreBuilder* ABuilder, const TWhiteListReadProgress& AProgress)
        : FStream(AStream), FBuilder(ABuilder), FProgress(AProgress), FBuffer(FlatFileBlock)
    {
        FText.reserve(256);
    }

    // Parses the document, then checks the header, and returns the digest in hex. The header is
    // checked last because its place among the top-level members is not fixed, and a missing
    // member is then found in the same way as a bad one: its text is still empty.
    QString Run()
    {
        Fill();
        if (FLen > 2 && static_cast<std::uint8_t>(FBuffer[0]) == 0xEF && static_cast<std::uint8_t>(FBuffer[1]) == 0xBB &&
            static_cast<std::uint8_t>(FBuffer[2]) == 0xBF)
            FPos = 3; // the byte-order mark still counts in the hash
        SkipWhitespace();
        if (Peek() != '{')
            Fail(QStringLiteral("oczekiwano obiektu JSON."));
        ParseObject(TFlatFileContext::ffcTop, 0);
        SkipWhitespace();
        // Besides refusing trailing data, this reads the stream to its end, so the digest covers
        // the final whitespace too.
        if (Peek() >= 0)
            Fail(QStringLiteral("nieoczekiwane dane po końcu obiektu JSON."));

        const TDateTime day = WhiteListDateFromText(FHeaderDate);
        if (day == 0)
            Fail(QStringLiteral("brak lub nieprawidłowa data generowania danych w nagłówku."));
        bool ok = false;
        const int rounds = FHeaderTransformations.trimmed().toInt(&ok);
        if (!ok || rounds < 1)
            Fail(QStringLiteral("brak lub nieprawidłowa liczba transformacji w nagłówku."));
        FBuilder->SetHeader(day, rounds);
        unsigned char digest[TSha512::DigestSize];
        // Two characters a byte, 128 for SHA-512, with no terminating zero; hence the explicit
        // length below.
        char hex[2 * TSha512::DigestSize];
        FSha.Final(digest);
        BytesToHexChars(digest, sizeof digest, hex);
        const QString result = QString::fromLatin1(hex, sizeof hex);
        FBuilder->SetSourceHash(result);
        return result;
    }

private:
    // FTotal runs ahead of the parser by the unread part of the block. With two full blocks read
    // and FPos at 100, that is 131072 - (65536 - 100) = 65636.
    std::int64_t Position() const { return FTotal - (FLen - FPos); }

    [[noreturn]] void Fail(const QString& ADetail) const { FailAt(Position(), ADetail); }

    [[noreturn]] static void FailAt(std::int64_t APosition, const QString& ADetail)
    {
        throw EWhiteListError(Format(QStringLiteral("Nieprawidłowy plik płaski (bajt %d): %s"), APosition, ADetail));
    }

    // Replaces the whole block, so it may be called only when the bytes in it are used up. A short
    // read is fine; only zero or a negative count ends the data, and later calls then leave the
    // block empty without touching the stream.
    void Fill()
    {
        FPos = 0;
        FLen = 0;
        if (FEnd)
            return;
        std::int64_t n = FStream->Read(FBuffer.data(), FlatFileBlock);
        if (n < 0)
            n = 0;
        // Hashed as read, before any parsing, so that the digest is that of the raw file.
        FSha.Update(FBuffer.data(), static_cast<std::size_t>(n));
        FTotal += n;
        FLen = static_cast<qsizetype>(n);
        // True from the callback means cancel, and the exception leaves the parser from whatever
        // depth it is at.
        if (FProgress && FProgress(FTotal))
            throw EWhiteListCancelled(WhiteListCancelledMessage());
        if (n == 0)
            FEnd = true;
    }

    // The next byte without taking it; -1 at the end of the data.
    int Peek()
    {
        if (FPos >= FLen)
            Fill();
        // The cast keeps bytes from 0x80 up positive; as a signed char, 0xFF would look like the
        // -1 of the end.
        return FPos < FLen ? static_cast<std::uint8_t>(FBuffer[FPos]) : -1;
    }

    int Next()
    {
        const int c = Peek();
        if (c < 0)
            Fail(QStringLiteral("nieoczekiwany koniec danych."));
        ++FPos;
        return c;
    }

    void SkipWhitespace()
    {
        for (;;) {
            while (FPos < FLen) {
                const char c = FBuffer[FPos];
                if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                    return;
                ++FPos;
            }
            // FEnd is set only by a read that returned nothing, so a block that is merely used up
            // leads to another read.
            if (FEnd)
                return;
            Fill();
        }
    }

    void ExpectChar(char AChar)
    {
        SkipWhitespace();
        if (Peek() < 0)
            Fail(QStringLiteral("nieoczekiwany koniec danych."));
        if (Next() != static_cast<std::uint8_t>(AChar)) {
            // Steps back so that the message gives the position of the wrong character. Next has
            // just taken it from this block, so FPos is at least 1.
            --FPos;
            Fail(Format(QStringLiteral("oczekiwano znaku \"%s\"."), QString(QLatin1Char(AChar))));
        }
    }

    // The limit is on the decoded bytes gathered so far, and it is checked before the buffer
    // grows, so an endless value cannot fill the memory.
    void Append(const char* AData, qsizetype ASize)
    {
        // Named by where the value starts, wherever the blocks of the reading happen to end.
        if (FText.size() + ASize > TWhiteListFlatFileParser::MaxValueSize)
            FailAt(FValueStart, QStringLiteral("za długa wartość."));
        FText.insert(FText.end(), AData, AData + ASize);
    }

    void AppendCodePoint(unsigned ACode)
    {
        char bytes[3];
        qsizetype n;
        if (ACode < 0x80) {
            bytes[0] = static_cast<char>(ACode);
            n = 1;
        } else if (ACode < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (ACode >> 6));
            bytes[1] = static_cast<char>(0x80 | (ACode & 0x3F));
            n = 2;
        } else {
            bytes[0] = static_cast<char>(0xE0 | (ACode >> 12));
            bytes[1] = static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (ACode & 0x3F));
            n = 3;
        }
        Append(bytes, n);
    }

    // A string into FText (its raw UTF-8 bytes).
    void ReadString()
    {
        SkipWhitespace();
        if (Peek() < 0)
            Fail(QStringLiteral("nieoczekiwany koniec danych."));
        if (Peek() != '"')
            Fail(QStringLiteral("oczekiwano tekstu."));
        ++FPos;
        // This also drops the previous text, which is why ParseObject copies a key out before it
        // reads the value.
        FText.clear();
        // Taken after the opening quote, so it names the first byte of the content.
        FValueStart = Position();
        for (;;) {
            // A string may span many blocks; what was gathered from earlier ones is already in
            // FText. An empty block here means the closing quote never came.
            if (FPos >= FLen) {
                Fill();
                if (FLen == 0)
                    Fail(QStringLiteral("nieoczekiwany koniec danych."));
            }
            // The end of the plain run: the first quote or backslash, found by the library's scan.
            const char* begin = FBuffer.data() + FPos;
            const char* stop = FBuffer.data() + FLen;
            if (const void* quote = std::memchr(begin, '"', static_cast<std::size_t>(stop - begin)))
                stop = static_cast<const char*>(quote);
            // Searched only as far as the quote, so the nearer of the two wins. In ab\"c" the
            // quote is at 3 and the backslash at 2, so the run stops at 2 and the escaped quote
            // does not end the string.
            if (const void* escape = std::memchr(begin, '\\', static_cast<std::size_t>(stop - begin)))
                stop = static_cast<const char*>(escape);
            const qsizetype run = stop - FBuffer.data();
            Append(FBuffer.data() + FPos, run - FPos);
            FPos = run;
            // Neither was found in this block: the string goes on in the next.
            if (FPos >= FLen)
                continue;
            if (FBuffer[FPos++] == '"')
                return;
            // Next refills when needed, so an escape may be split between two blocks.
            const int e = Next();
            switch (e) {
            case '"': case '/': case '\\': { const char c = static_cast<char>(e); Append(&c, 1); break; }
            case 'b': Append("\b", 1); break;
            case 'f': Append("\f", 1); break;
            case 'n': Append("\n", 1); break;
            case 'r': Append("\r", 1); break;
            case 't': Append("\t", 1); break;
            case 'u': {
                unsigned code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int h = Next();
                    int d = -1;
                    if (h >= '0' && h <= '9') d = h - '0';
                    else if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
                    else if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
                    if (d < 0)
                        Fail(QStringLiteral("nieprawidłowy znak \\u w tekście."));
                    // For the digits 0105 the code goes 0, 1, 16, 261, which is 0x105.
                    code = code * 16 + static_cast<unsigned>(d);
                }
                AppendCodePoint(code);
                break;
            }
            default: Fail(QStringLiteral("nieprawidłowa sekwencja w tekście."));
            }
        }
    }

    // Enough for numbers such as -1.5e+3 and for true, false and null.
    static bool IsBareChar(int c)
    {
        return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }

    // Stops at the first byte that cannot belong to the value and leaves it for the caller, which
    // expects a comma or a closing bracket. An empty run is an error.
    void ReadBare()
    {
        FText.clear();
        FValueStart = Position();
        for (int c = Peek(); c >= 0 && IsBareChar(c); c = Peek()) {
            const char ch = static_cast<char>(c);
            Append(&ch, 1);
            ++FPos;
        }
        if (FText.empty())
            Fail(Peek() < 0 ? QStringLiteral("nieoczekiwany koniec danych.") : QStringLiteral("oczekiwano wartości."));
    }

    QString TextValue() const { return QString::fromUtf8(FText.data(), static_cast<qsizetype>(FText.size())); }

    // Routes the value in FText by its context. Strings and bare values both come here, so the
    // number of transformations may be written with or without quotes. Header members with other
    // names, and values in ignored places, are dropped.
    void Deliver(TFlatFileContext AContext, const QString& AKey)
    {
        switch (AContext) {
        case TFlatFileContext::ffcHeaderValue:
            if (AKey == QLatin1String("dataGenerowaniaDanych"))
                FHeaderDate = TextValue();
            else if (AKey == QLatin1String("liczbaTransformacji"))
                FHeaderTransformations = TextValue();
            else if (AKey == QLatin1String("schemat"))
                FHeaderSchema = TextValue();
            break;
        case TFlatFileContext::ffcActive:
            // The builder gets a pointer into FText, whose content lasts only until the next value
            // is read.
            FBuilder->AddHash(TWhiteListSection::wssActive, FText.data(), static_cast<qsizetype>(FText.size()));
            break;
        case TFlatFileContext::ffcExempt:
            FBuilder->AddHash(TWhiteListSection::wssExempt, FText.data(), static_cast<qsizetype>(FText.size()));
            break;
        case TFlatFileContext::ffcMasks:
            FBuilder->AddMask(TextValue());
            break;
        default:
            break;
        }
    }

    // Chooses by the first byte, which stays unread for the method called. The depth grows only
    // when an array or object opens; the top object is 0 and a list in it is 1.
    void ParseValue(TFlatFileContext AContext, const QString& AKey, int ADepth)
    {
        SkipWhitespace();
        const int c = Peek();
        if (c < 0)
            Fail(QStringLiteral("nieoczekiwany koniec danych."));
        if (c == '"') {
            ReadString();
            Deliver(AContext, AKey);
        } else if (c == '[') {
            ParseArray(AContext, AKey, ADepth + 1);
        } else if (c == '{') {
            // Only the header's members are read; any other nested object is parsed and ignored.
            ParseObject(AContext == TFlatFileContext::ffcHeader ? AContext : TFlatFileContext::ffcIgnore, ADepth + 1);
        } else {
            ReadBare();
            Deliver(AContext, AKey);
        }
    }

    void ParseArray(TFlatFileContext AContext, const QString& AKey, int ADepth)
    {
        // Each level is a level of recursion, so the limit also bounds the use of the stack.
        if (ADepth > TWhiteListFlatFileParser::MaxDepth)
            Fail(QStringLiteral("za głęboko zagnieżdżone dane."));
        ExpectChar('[');
        SkipWhitespace();
        // An empty array is taken here, because ParseValue would reject the bracket as a missing
        // value.
        if (Peek() == ']') {
            ++FPos;
            return;
        }
        for (;;) {
            ParseValue(AContext, AKey, ADepth);
            SkipWhitespace();
            const int c = Peek();
            if (c < 0)
                Fail(QStringLiteral("nieoczekiwany koniec danych."));
            ++FPos;
            if (c == ']')
                return;
            if (c != ',') {
                // Back onto the wrong character, for the position in the message.
                --FPos;
                Fail(QStringLiteral("oczekiwano przecinka lub końca tablicy."));
            }
        }
    }

    // AContext: ffcTop for the document, ffcHeader for the header object, else ffcIgnore.
    void ParseObject(TFlatFileContext AContext, int ADepth)
    {
        if (ADepth > TWhiteListFlatFileParser::MaxDepth)
            Fail(QStringLiteral("za głęboko zagnieżdżone dane."));
        ExpectChar('{');
        SkipWhitespace();
        if (Peek() == '}') {
            ++FPos;
            return;
        }
        for (;;) {
            ReadString();
            // A copy, since reading the value overwrites FText.
            const QString key = TextValue();
            ExpectChar(':');
            // Members without a known meaning are still parsed in full, to find where they end.
            TFlatFileContext member = TFlatFileContext::ffcIgnore;
            if (AContext == TFlatFileContext::ffcTop) {
                if (key == QLatin1String("naglowek"))
                    member = TFlatFileContext::ffcHeader;
                else if (key == QLatin1String("skrotyPodatnikowCzynnych"))
                    member = TFlatFileContext::ffcActive;
                else if (key == QLatin1String("skrotyPodatnikowZwolnionych"))
                    member = TFlatFileContext::ffcExempt;
                else if (key == QLatin1String("maski"))
                    member = TFlatFileContext::ffcMasks;
            } else if (AContext == TFlatFileContext::ffcHeader) {
                // All members of the header share this context; Deliver tells them apart by key.
                member = TFlatFileContext::ffcHeaderValue;
            }
            ParseValue(member, key, ADepth);
            SkipWhitespace();
            const int c = Peek();
            if (c < 0)
                Fail(QStringLiteral("nieoczekiwany koniec danych."));
            ++FPos;
            if (c == '}')
                return;
            if (c != ',') {
                --FPos;
                Fail(QStringLiteral("oczekiwano przecinka lub końca obiektu."));
            }
        }
    }

    TStream* FStream;
    TWhiteListStoreBuilder* FBuilder;
    const TWhiteListReadProgress& FProgress;
    std::vector<char> FBuffer;
    // The unread bytes of the block are those from FPos up to, but not including, FLen.
    qsizetype FPos = 0;
    qsizetype FLen = 0;
    // Bytes taken from the stream so far, which is also the figure given to the progress callback.
    std::int64_t FTotal = 0;
    bool FEnd = false;
    TSha512 FSha;
    std::vector<char> FText;
    // Where the current value began in the whole stream, kept because its block may be gone by the
    // time the value proves too long.
    std::int64_t FValueStart = 0;
    QString FHeaderDate;
    QString FHeaderTransformations;
    QString FHeaderSchema;
};

} // namespace

// Fills the builder and returns the SHA-512 of everything in the stream. The builder may be partly
// filled when this raises.
QString TWhiteListFlatFileParser::Parse(TStream* AStream, TWhiteListStoreBuilder* ABuilder, const TWhiteListReadProgress& AProgress)
{
    if (!AStream || !ABuilder)
        throw EArgumentNilException(QStringLiteral("Odczyt pliku płaskiego wymaga strumienia i budowniczego pliku danych."));
    TFlatFileParser parser(AStream, ABuilder, AProgress);
    return parser.Run();
}

// Builds in memory of the builder alone until every check has passed: both entries present, the
// digests equal, the date as expected. An expected date of zero or less accepts any day.
TWhiteListFileInfo TWhiteListFlatFile::ProcessArchiveStream(TStream* AArchive, const QString& AStoreFile, TDateTime AExpectedDate,
                                                            const TWhiteListProgressProc& AProgress)
{
    TWhiteListStoreBuilder builder;
    QString jsonHash;
    QString expectedHash;
    bool jsonSeen = false;
    bool sumSeen = false;
    try {
        TSevenZipReader reader(AArchive);
        // The JSON entry is picked from the list before extraction, so that its size is at hand
        // for progress and later *.json entries are ignored. A name ending in .json.sha512sum does
        // not match.
        int jsonIndex = -1;
        std::int64_t jsonSize = 0;
        for (const TSevenZipEntry& entry : reader.Entries())
            if (entry.HasStream && entry.FileName().toLower().endsWith(QLatin1String(".json"))) {
                jsonIndex = entry.Index;
                jsonSize = entry.Size;
                break;
            }
        if (jsonIndex < 0)
            throw EWhiteListError(QStringLiteral("Archiwum nie zawiera pliku płaskiego (*.json)."));
        // Runs once for each entry in archive order, so the checksum may come before or after the
        // JSON; the comparison therefore waits until the extraction is over.
        reader.Extract([&](const TSevenZipEntry& AEntry, TStream& AData) {
            const QString name = AEntry.FileName().toLower();
            if (AEntry.Index == jsonIndex) {
                // Adapts the caller's callback, which sets a cancel flag, to the parser's, which
                // returns it. Without a callback the answer is to go on.
                const TWhiteListReadProgress read = [&AProgress, jsonSize](std::int64_t ARead) {
                    if (!AProgress)
                        return false;
                    bool cancel = false;
                    AProgress(TWhiteListProgress{TWhiteListStage::wlsExtract, ARead, jsonSize}, cancel);
                    return cancel;
                };
                jsonHash = TWhiteListFlatFileParser::Parse(&AData, &builder, read);
                jsonSeen = true;
            } else if (name.endsWith(QLatin1String(".json.sha512sum")) && AEntry.Size < 4096) {
                QByteArray bytes(static_cast<qsizetype>(AEntry.Size), Qt::Uninitialized);
                AData.ReadBuffer(bytes.data(), bytes.size());
                QString text = QString::fromLatin1(bytes).trimmed();
                // Keeps only the digest from a line such as "<128 hex digits> *name.json": the
                // text is cut at the first blank or asterisk. Trimming comes first, or a leading
                // blank would leave nothing.
                const qsizetype cut = text.indexOf(QRegularExpression(QStringLiteral("[\\t\\n\\r *]")));
                if (cut >= 0)
                    text.truncate(cut);
                text = text.toLower();
                // A malformed digest becomes empty and is refused below like a missing one.
                expectedHash = IsValidWhiteListHash(text) ? text : QString();
                sumSeen = true;
            }
        });
    } catch (const ESevenZipError& e) {
        throw EWhiteListError(QStringLiteral("Archiwum pliku płaskiego jest uszkodzone: ") + e.Message());
    } catch (const EStreamError& e) {
        throw EWhiteListError(QStringLiteral("Nie można odczytać archiwum pliku płaskiego: ") + e.Message());
    }
    if (!jsonSeen)
        throw EWhiteListError(QStringLiteral("Archiwum nie zawiera pliku płaskiego (*.json)."));
    if (!sumSeen || expectedHash.isEmpty())
        throw EWhiteListError(QStringLiteral("Archiwum nie zawiera sumy kontrolnej pliku płaskiego (*.sha512sum)."));
    // Checked before the date, so that a damaged file is reported as damaged and not as one from
    // another day.
    if (jsonHash.compare(expectedHash, Qt::CaseInsensitive) != 0)
        throw EWhiteListError(QStringLiteral("Suma kontrolna SHA-512 pliku płaskiego jest niezgodna z plikiem .sha512sum - plik jest uszkodzony."));
    if (AExpectedDate > 0 && DateOf(builder.FileDate()) != DateOf(AExpectedDate))
        throw EWhiteListError(Format(QStringLiteral("Plik płaski zawiera dane z dnia %s zamiast %s."),
                                     FormatDateTime(QStringLiteral("yyyy-mm-dd"), builder.FileDate()),
                                     FormatDateTime(QStringLiteral("yyyy-mm-dd"), AExpectedDate)));
    // The last point at which the caller can cancel before the store is written; this stage
    // reports no amounts.
    if (AProgress) {
        bool cancel = false;
        AProgress(TWhiteListProgress{TWhiteListStage::wlsSave, 0, 0}, cancel);
        if (cancel)
            throw EWhiteListCancelled(WhiteListCancelledMessage());
    }
    return builder.SaveToFile(AStoreFile);
}

TWhiteListFileInfo TWhiteListFlatFile::ProcessArchiveFile(const QString& AArchiveFile, const QString& AStoreFile, TDateTime AExpectedDate,
                                                          const TWhiteListProgressProc& AProgress)
{
    // Owned here, so that the stream outlives the archive reader made inside ProcessArchiveStream.
    // Only a failure to open is translated in this method; read errors are handled there.
    std::unique_ptr<TFileStream> archive;
    try {
        archive = std::make_unique<TFileStream>(AArchiveFile, TFileStream::TMode::fmOpenRead);
    } catch (const EStreamOpenError& e) {
        throw EWhiteListError(Format(QStringLiteral("Nie można otworzyć archiwum pliku płaskiego %s: %s"), AArchiveFile, e.SystemMessage()));
    }
    return ProcessArchiveStream(archive.get(), AStoreFile, AExpectedDate, AProgress);
}
