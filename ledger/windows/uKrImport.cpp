/*
 * Reads a chart of accounts with opening balances from a CSV, JPK_KR or JPK_KR_PD file into an
 * analysis of rows and messages, then writes that analysis to the ledger. A file is first tried as
 * streamed UTF-8 XML; otherwise it is read whole, decoded and taken as XML or CSV by its first
 * non-blank character. The readers fill raw rows, and a fixed chain of steps settles numbers,
 * states, markers, parents, kinds and the opening balance, each relying on what the earlier ones
 * left. Import takes the finished analysis and adds accounts and the opening document inside one
 * transaction.
 */
#include "ledger/windows/uKrImport.h"

#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrMarkers.h"
#include "ledger/core/uKrRepository.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/OutsideFile.h"
#include "platform/xml/Xml.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// ---- Captions ----

QString KrImportFormatCaption(TKrImportFormat AValue)
{
    // There is no default branch, so a compiler can warn when an enumerator is added without a
    // caption. A value outside the enum drops out of the switch and reaches the throw, which
    // reports its number.
    switch (AValue) {
    case kifUnknown: return QStringLiteral("nierozpoznany");
    case kifCsv: return QStringLiteral("CSV");
    case kifJpkKr: return QStringLiteral("JPK_KR (1)");
    case kifJpkKrPd: return QStringLiteral("JPK_KR_PD (1)");
    }
    throw EKrError(Format(QStringLiteral("Nieznany format pliku importu (%d)."), static_cast<int>(AValue)));
}

QString KrImportRowStateCaption(TKrImportRowState AValue)
{
    switch (AValue) {
    case kirNew: return QStringLiteral("nowe");
    case kirExisting: return QStringLiteral("istnieje");
    case kirError: return QStringLiteral("błąd");
    case kirAdded: return QStringLiteral("dodane");
    }
    throw EKrError(Format(QStringLiteral("Nieznany stan wiersza importu (%d)."), static_cast<int>(AValue)));
}

QString KrImportKindSourceCaption(TKrImportKindSource AValue)
{
    switch (AValue) {
    case kiksFile: return QStringLiteral("z pliku");
    case kiksMarker: return QStringLiteral("ze znacznika S_12_1");
    case kiksGroup: return QStringLiteral("z zespołu kont");
    case kiksParent: return QStringLiteral("z konta nadrzędnego");
    case kiksExisting: return QStringLiteral("konto istniejące");
    }
    throw EKrError(Format(QStringLiteral("Nieznane źródło rodzaju konta (%d)."), static_cast<int>(AValue)));
}

QString KrImportMessageKindCaption(TKrImportMessageKind AValue)
{
    switch (AValue) {
    case kimError: return QStringLiteral("Błąd");
    case kimWarning: return QStringLiteral("Uwaga");
    case kimInfo: return QStringLiteral("Informacja");
    }
    throw EKrError(Format(QStringLiteral("Nieznany rodzaj komunikatu importu (%d)."), static_cast<int>(AValue)));
}

// ---- Messages, rows, analysis, report ----

QString TKrImportMessage::DisplayText() const
{
    // The head joins whatever is known: location "Wiersz 5" and account 201-1 give "Wiersz 5,
    // konto 201-1: " before the text. With the account alone the word is capitalised because it
    // then opens the sentence, and with neither part the text stands by itself.
    QString head;
    if (!Location.isEmpty() && !AccountNumber.isEmpty())
        head = Location + QStringLiteral(", konto ") + AccountNumber;
    else if (!Location.isEmpty())
        head = Location;
    else if (!AccountNumber.isEmpty())
        head = QStringLiteral("Konto ") + AccountNumber;
    return head.isEmpty() ? Text : head + QStringLiteral(": ") + Text;
}

QStringList KrImportMessageKindCaptions(const TKrImportMessages& AMessages)
{
    QStringList r;
    r.reserve(AMessages.size());
    for (const TKrImportMessage& m : AMessages)
        r << KrImportMessageKindCaption(m.Kind);
    return r;
}

// Keeps the order and length of the input, as KrImportMessageKindCaptions does, so index i in both
// lists belongs to the same message.
QStringList KrImportMessageTexts(const TKrImportMessages& AMessages)
{
    QStringList r;
    r.reserve(AMessages.size());
    for (const TKrImportMessage& m : AMessages)
        r << m.DisplayText();
    return r;
}

int CountKrImportMessages(const TKrImportMessages& AMessages, TKrImportMessageKind AKind)
{
    return static_cast<int>(
        std::count_if(AMessages.begin(), AMessages.end(), [&](const TKrImportMessage& M) { return M.Kind == AKind; }));
}

QString TKrImportRow::StateCaption() const
{
    QString r = KrImportRowStateCaption(State);
    // The suffix marks a parent that the import will create although the file has no row for it.
    if (Generated && State == kirNew)
        r += QStringLiteral(" (nadrzędne)");
    return r;
}

namespace {

template <typename Pred>
int KrImportCountRows(const TKrImportRows& ARows, Pred APred)
{
    return static_cast<int>(std::count_if(ARows.begin(), ARows.end(), APred));
}

} // namespace

// Counts rows read from the file, whatever their state, and leaves out the parents that
// AddMissingParents put in.
int TKrImportAnalysis::FileRowCount() const
{
    return KrImportCountRows(Rows, [](const TKrImportRow& R) { return !R.Generated; });
}
// Generated parents are counted here too, because they are created like the other new accounts;
// SummaryText subtracts them to show the file's own new rows.
int TKrImportAnalysis::NewCount() const
{
    return KrImportCountRows(Rows, [](const TKrImportRow& R) { return R.State == kirNew; });
}
int TKrImportAnalysis::GeneratedCount() const
{
    return KrImportCountRows(Rows, [](const TKrImportRow& R) { return R.Generated; });
}
int TKrImportAnalysis::ExistingCount() const
{
    return KrImportCountRows(Rows, [](const TKrImportRow& R) { return R.State == kirExisting; });
}
int TKrImportAnalysis::ErrorRowCount() const
{
    return KrImportCountRows(Rows, [](const TKrImportRow& R) { return R.State == kirError; });
}
bool TKrImportAnalysis::HasOpening() const
{
    return std::any_of(Rows.begin(), Rows.end(), [](const TKrImportRow& R) { return R.HasOpening(); });
}

bool TKrImportAnalysis::CanImport() const
{
    // A closed year can still be analysed for a preview, but nothing may be written to it.
    if (!Recognized() || YearClosed)
        return false;
    // There must be something to write: an account to create, or an opening balance that can be
    // posted. Testing the debit total alone is enough, since CheckOpeningBalance has already set
    // OpeningBlocked when the two sides differ. Rows with errors do not stop the import; they are
    // left out of it.
    return NewCount() > 0 || (HasOpening() && !OpeningBlocked && OpeningWritable && !TotalDebit.IsZero());
}

QString TKrImportAnalysis::FormatCaption() const
{
    if (FileFormat == kifCsv)
        return Format(QStringLiteral("CSV (%s, separator „%s”)"), Encoding, QString(Separator));
    return KrImportFormatCaption(FileFormat);
}

QString TKrImportAnalysis::SummaryText() const
{
    if (!Recognized())
        return QStringLiteral("Plik nie został rozpoznany.");
    const int generated = GeneratedCount();
    // Subtracting the generated rows works because AddMissingParents gives them the state kirNew
    // and no later step changes it. With 6 new file rows and 2 generated parents NewCount is 8,
    // and the text shows 6 new and then 2 parents to create.
    QString r = Format(QStringLiteral("%s: kont w pliku %d (nowe %d, istniejące %d, z błędem %d)"), FormatCaption(),
                       FileRowCount(), NewCount() - generated, ExistingCount(), ErrorRowCount());
    if (generated > 0)
        r += Format(QStringLiteral(", konta nadrzędne do utworzenia: %d"), generated);
    if (HasOpening()) {
        r += Format(QStringLiteral("; BO Wn %s, Ma %s"), FormatImportAmount(TotalDebit), FormatImportAmount(TotalCredit));
        if (!IsBalanced())
            r += Format(QStringLiteral(" (różnica %s)"), FormatImportAmount(Difference()));
    }
    return r + u'.';
}

QList<int> TKrImportAnalysis::CreationOrder() const
{
    // Returns indexes into Rows, not rows, for the new accounts sorted by level. A parent thus
    // comes before its children even when the file lists 201-1 ahead of 201. Both
    // AddMissingParents and Import depend on that order.
    QList<int> order;
    QList<int> levels(Rows.size(), 0);
    for (int i = 0; i < Rows.size(); ++i)
        if (Rows[i].State == kirNew) {
            order << i;
            levels[i] = AccountLevel(Rows[i].Number);
        }
    // The sort is stable, so accounts of one level keep their file order. The levels are worked
    // out beforehand and looked up by row index, which spares a new calculation at each
    // comparison.
    std::stable_sort(order.begin(), order.end(), [&](int A, int B) { return levels[A] < levels[B]; });
    return order;
}

QString TKrImportReport::SummaryText() const
{
    QString r = Format(QStringLiteral("Dodano kont: %d, pominięto istniejących: %d"), static_cast<int>(Added.size()),
                       static_cast<int>(Skipped.size()));
    const int errors = ErrorCount();
    if (errors > 0)
        r += Format(QStringLiteral(", błędy: %d"), errors);
    // Wn and Ma are printed as one figure because a document gets this far only when the analysis
    // found both sides equal.
    if (OpeningPassed)
        r += Format(QStringLiteral("; bilans otwarcia przekazany do zapisu (Wn = Ma = %s)"),
                    FormatImportAmount(OpeningBalance.DebitTotal()));
    else if (OpeningSkipped)
        r += QStringLiteral("; bilans otwarcia nie został zapisany");
    return r + u'.';
}

QString TKrCsvRecord::Field(int AIndex) const
{
    // An index outside the record gives an empty text. AnalyzeCsv leans on this twice: a column
    // missing from the header has a negative index, and a short line has fewer fields than the
    // header.
    if (AIndex < 0 || AIndex >= Fields.size())
        return QString();
    return Fields[AIndex].trimmed();
}

bool TKrCsvRecord::IsEmpty() const
{
    // A record without fields also counts as empty, and so does a line of separators such as
    // ";;;".
    return std::all_of(Fields.begin(), Fields.end(), [](const QString& F) { return F.trimmed().isEmpty(); });
}

TKrDocumentWriter KrJournalDocumentWriter(TKrJournalRepository* AJournal)
{
    // Without a journal the result is an empty function. The importer tests the writer for being
    // set, so it then offers the chart of accounts without the opening balance. The other branch
    // captures the plain pointer, so the journal has to outlive the writer.
    if (!AJournal)
        return {};
    return [AJournal](TKrDocument& ADocument, const QString& AUser) { AJournal->Save(ADocument, AUser); };
}

// ---- Decoding ----

namespace {

// Bytes 80-FF of code page 1250; its unassigned 81, 83, 88, 90 and 98 stay the C1 controls of the same value.
constexpr std::array<char16_t, 128> KrCp1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164,
    0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0161, 0x203A,
    0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9,
    0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139,
    0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1,
    0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD,
    0x0163, 0x02D9};

// Bytes A0-FF of ISO-8859-2; 80-9F are the C1 controls.
constexpr std::array<char16_t, 96> KrIso88592High = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD,
    0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7, 0x00B8, 0x0161, 0x015F, 0x0165,
    0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9,
    0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A,
    0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

template <typename Map>
QString KrDecodeSingleByte(const QByteArray& ABytes, Map AMap)
{
    // One byte gives exactly one UTF-16 unit, so the length is known and the buffer may start
    // uninitialised: the loop fills each position. The cast to unsigned char matters where char is
    // signed, because a byte from 80 up would otherwise reach the table as a negative index.
    QString r(ABytes.size(), Qt::Uninitialized);
    QChar* out = r.data();
    for (qsizetype i = 0; i < ABytes.size(); ++i)
        out[i] = QChar(AMap(static_cast<unsigned char>(ABytes[i])));
    return r;
}

} // namespace

QString DecodeCodePage1250(const QByteArray& ABytes)
{
    // The lower half of the code page is ASCII and maps to itself. The table starts at byte 80, so
    // the index is the byte less 0x80, and FF reads the last entry, number 127.
    return KrDecodeSingleByte(ABytes, [](unsigned char B) -> char16_t { return B < 0x80 ? B : KrCp1250High[B - 0x80]; });
}

QString DecodeCodePage28592(const QByteArray& ABytes)
{
    // Here the table starts at A0, so the 96 entries cover A0 to FF, and the bytes below map to
    // the character of the same value.
    return KrDecodeSingleByte(ABytes, [](unsigned char B) -> char16_t { return B < 0xA0 ? B : KrIso88592High[B - 0xA0]; });
}

bool IsValidUtf8(const QByteArray& ABytes)
{
    // Used to tell UTF-8 from the single-byte code pages, which carry no mark of their own. Text
    // with accented letters in such a code page rarely forms proper lead and continuation
    // sequences, so it fails here. Plain ASCII and empty input pass.
    const auto* p = reinterpret_cast<const unsigned char*>(ABytes.constData());
    const qsizetype n = ABytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        int follow;
        if (b < 0x80)
            follow = 0;
        else if (b >= 0xC2 && b <= 0xDF)
            follow = 1;
        else if (b >= 0xE0 && b <= 0xEF)
            follow = 2;
        else if (b >= 0xF0 && b <= 0xF4)
            follow = 3;
        else
            return false;
        // The remaining length is tested before the continuation bytes are read. With n = 5 and i
        // = 4 a two-byte lead wants one more byte while n - i - 1 is 0, so a sequence cut off at
        // the end is refused without reading past the buffer.
        if (follow > n - i - 1)
            return false;
        for (int k = 1; k <= follow; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        i += follow + 1;
    }
    return true;
}

QString DecodeImportBytes(const QByteArray& ABytes, QString& AEncoding)
{
    // The tests run from the surest sign to the weakest: a byte-order mark, then bytes that form
    // UTF-8, then a name found near the start. Windows-1250 comes last because it accepts any byte
    // sequence, so nothing after it could be reached.
    const auto* p = reinterpret_cast<const unsigned char*>(ABytes.constData());
    if (ABytes.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        AEncoding = QStringLiteral("UTF-8 z BOM");
        return QString::fromUtf8(ABytes.constData() + 3, ABytes.size() - 3);
    }
    if (ABytes.size() >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        AEncoding = QStringLiteral("UTF-16");
        // Whole code units only: an odd last byte is not read but shows as a replacement character.
        const qsizetype units = (ABytes.size() - 2) / 2;
        QString r(units, Qt::Uninitialized);
        // The mark FF FE means the low byte comes first: bytes 41 00 give the unit 0041. The
        // offset 2 skips the mark itself.
        for (qsizetype i = 0; i < units; ++i)
            r[i] = QChar(static_cast<char16_t>(p[2 + 2 * i] | (p[3 + 2 * i] << 8)));
        if ((ABytes.size() - 2) % 2 != 0)
            r += QChar(QChar::ReplacementCharacter);
        return r;
    }
    if (IsValidUtf8(ABytes)) {
        AEncoding = QStringLiteral("UTF-8");
        return QString::fromUtf8(ABytes);
    }
    // Latin-1 turns any byte into a character, so the search works before the real encoding is
    // known. Only the first 200 bytes are looked at, which is where an XML declaration stands, and
    // lowering the case accepts the name however it is written.
    if (QString::fromLatin1(ABytes.left(200)).toLower().contains(QStringLiteral("iso-8859-2"))) {
        AEncoding = QStringLiteral("ISO-8859-2");
        return DecodeCodePage28592(ABytes);
    }
    AEncoding = QStringLiteral("Windows-1250");
    return DecodeCodePage1250(ABytes);
}

// ---- Amounts, keys, numbers ----

bool ParseImportAmount(const QString& AText, Currency& AAmount)
{
    // Cleared before anything can fail, so a rejected text leaves zero in AAmount. An empty or
    // blank text is accepted as zero, since a missing opening amount is normal.
    AAmount = Currency();
    QString t;
    t.reserve(AText.size());
    // Drops the characters used to group thousands: spaces, tabs, apostrophes, the no-break space
    // and the narrow no-break space. "1 234,56" goes on as "1234,56".
    for (QChar c : AText.trimmed())
        if (c != u'\t' && c != u' ' && c != u'\'' && c != QChar(0x00A0) && c != QChar(0x202F))
            t += c;
    if (t.isEmpty())
        return true;
    bool negative = false;
    // The sign is taken off here and put back at the end, so the digit test below needs to know
    // only digits and points. A sign elsewhere, as in "100-", fails that test.
    if (t.startsWith(u'-')) {
        negative = true;
        t.remove(0, 1);
    } else if (t.startsWith(u'+')) {
        t.remove(0, 1);
    }
    const qsizetype lastComma = t.lastIndexOf(u',');
    const qsizetype lastPoint = t.lastIndexOf(u'.');
    // When both signs occur, the later one is the decimal sign and the other groups thousands.
    // "1.234,56" and "1,234.56" both become "1234.56". Only the first decimal sign is rewritten,
    // so "1.234,5,6" keeps a comma and is rejected by the digit test.
    if (lastComma >= 0 && lastPoint >= 0) {
        const QChar decimal = lastComma > lastPoint ? u',' : u'.';
        t.remove(decimal == u',' ? u'.' : u',');
        t[t.indexOf(decimal)] = u'.';
    } else if (lastComma >= 0) {
        // A single comma is a decimal sign, while several can only group thousands, so "1,234,567"
        // becomes 1234567. A lone "1,234" turns into "1.234" and is then refused for its three
        // decimals instead of being guessed as one thousand or as one and a fraction.
        if (t.count(u',') == 1)
            t.replace(u',', u'.');
        else
            t.remove(u',');
    } else if (lastPoint >= 0 && t.count(u'.') > 1) {
        t.remove(u'.');
    }
    // Catches a lone sign or a lone point, which hold no digit.
    if (t.isEmpty() || t == QStringLiteral("."))
        return false;
    int points = 0;
    for (QChar c : t) {
        if (c == u'.')
            ++points;
        else if (c < u'0' || c > u'9')
            return false;
    }
    if (points > 1)
        return false;
    const qsizetype point = t.indexOf(u'.');
    // More than two decimals are refused and not rounded, so no part of the amount is lost
    // silently. For "12.345" the sum 6 - 2 - 1 gives 3, which is too many; "12.5" gives 1 and
    // passes.
    if (point >= 0 && t.size() - point - 1 > 2)
        return false;
    Currency value;
    if (!Currency::TryFromString(t, value))
        return false;
    AAmount = negative ? -value : value;
    return true;
}

QString FormatImportAmount(Currency AAmount) { return FormatCurr(QStringLiteral(",0.00"), AAmount); }

QString NormalizeImportKey(const QString& AText)
{
    // The two strings match position by position: the nine small letters first, then the nine
    // capitals, both mapped to small plain letters. A change in one needs the same change at the
    // same place in the other.
    static const QString from = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString to = QStringLiteral("acelnoszzacelnoszz");
    QString r;
    r.reserve(AText.size());
    for (QChar c : AText) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to[i];
        else if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
        // Spaces, underscores, points and other signs are dropped, so spelling variants meet in
        // one key: "BO Wn" gives "bown", "S_12_1" gives "s121" and "Numer konta" gives
        // "numerkonta".
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            r += c;
    }
    return r;
}

bool IsSummaryLabel(const QString& AText)
{
    const QString key = NormalizeImportKey(AText);
    // A digit means the text is taken as an account number, so "SUMA-01" stays an account while
    // "Razem:" is a summary line.
    for (QChar c : key)
        if (c.isDigit())
            return false;
    // The prefixes are compared with a normalised key, so they must be written in small letters
    // without accents; "Ogółem" arrives here as "ogolem".
    for (const char* prefix : {"razem", "suma", "ogolem", "lacznie", "podsumowanie"})
        if (key.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

QString NormalizeImportAccountNumber(const QString& ANumber)
{
    // Brings the separators used in files to one hyphen and the letters to capitals. "201 / 1-"
    // becomes "201-1": the run of three signs shrinks to one hyphen and the trailing sign
    // disappears.
    const QString t = ANumber.trimmed().toUpper();
    QString r;
    r.reserve(t.size());
    bool inRun = false;
    for (QChar c : t) {
        const bool sep = c == u'\t' || c == u' ' || c == u'-' || c == u'.' || c == u'/' || c == u'\\' || c == u'_' ||
                         c == QChar(0x00A0);
        if (sep) {
            inRun = true;
            continue;
        }
        // The hyphen is written only when another character follows the run, which is why
        // separators at the end leave no trace. The test for an empty result does the same for
        // those at the front.
        if (inRun && !r.isEmpty())
            r += u'-';
        inRun = false;
        r += c;
    }
    return r;
}

QString AttachToParentNumber(const QString& ANumber, const QString& AParent)
{
    // Nothing is to be attached when there is no parent, when the account is its own parent, or
    // when the number already lies under it.
    if (AParent.isEmpty() || AParent == ANumber || AccountIsUnder(ANumber, AParent))
        return ANumber;
    // Some files run the parent and the rest together: number 20105 with parent 201 becomes
    // 201-05. A number that does not begin with the parent, such as 301 under 201, is returned
    // unchanged and is left for the caller to report.
    if (ANumber.startsWith(AParent) && ANumber.size() > AParent.size())
        return AParent + u'-' + ANumber.mid(AParent.size());
    return ANumber;
}

QString ImportLocationText(TKrImportFormat AFormat, int ALine)
{
    if (ALine == 0)
        return QString();
    if (AFormat == kifJpkKr || AFormat == kifJpkKrPd)
        return Format(QStringLiteral("Pozycja ZOiS %d"), ALine);
    return Format(QStringLiteral("Wiersz %d"), ALine);
}

TDateTime ParseXmlDate(const QString& AText)
{
    // Reads the first ten characters as year, month and day, so a time that follows the date is
    // ignored. Zero means no date, both for a short text and for an impossible day such as
    // 2023-02-30, and CheckYear then skips its comparison.
    if (AText.size() < 10)
        return 0;
    bool okY = false, okM = false, okD = false;
    const int y = AText.mid(0, 4).toInt(&okY);
    const int m = AText.mid(5, 2).toInt(&okM);
    const int d = AText.mid(8, 2).toInt(&okD);
    if (!okY || !okM || !okD || !QDate::isValid(y, m, d))
        return 0;
    return EncodeDate(y, m, d);
}

QString ZoisSectionCaption(const QString& AElementName)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("ZOiS1"), QStringLiteral("banki")},
        {QStringLiteral("ZOiS2"), QStringLiteral("ubezpieczyciele i zakłady reasekuracji")},
        {QStringLiteral("ZOiS3"), QStringLiteral("organizacje pożytku publicznego i wolontariatu")},
        {QStringLiteral("ZOiS4"), QStringLiteral("fundusze inwestycyjne")},
        {QStringLiteral("ZOiS5"), QStringLiteral("domy maklerskie")},
        {QStringLiteral("ZOiS6"), QStringLiteral("SKOK")},
        {QStringLiteral("ZOiS7"), QStringLiteral("jednostki pozostałe")},
        {QStringLiteral("ZOiS8"), QStringLiteral("jednostki stosujące MSSF")}};
    return captions.value(AElementName, QStringLiteral("sekcja nieznana"));
}

// ---- CSV ----

QChar DetectCsvSeparator(const QString& AText)
{
    // Counts semicolons and commas outside quotes in the first line with content, normally the
    // header. In "Konto;Nazwa, opis;BO Wn" two semicolons beat one comma. A tie, including a line
    // with neither sign, gives the semicolon.
    int semicolons = 0, commas = 0;
    bool quoted = false, content = false;
    for (QChar c : AText) {
        if (c == u'"') {
            // A doubled quote inside a quoted field flips the flag twice and leaves it as it was,
            // so it needs no special case here.
            quoted = !quoted;
            content = true;
        } else if (!quoted && (c == u'\n' || c == u'\r')) {
            if (content)
                break;
            // The line was blank, so the counting starts again with the next one. Line breaks
            // inside quotes do not reach this branch.
            semicolons = commas = 0;
        } else {
            if (!quoted && c == u';')
                ++semicolons;
            else if (!quoted && c == u',')
                ++commas;
            if (c != u' ' && c != u'\t')
                content = true;
        }
    }
    return commas > semicolons ? u',' : u';';
}

TKrCsvRecords ParseCsv(const QString& AText, QChar ASeparator)
{
    TKrCsvRecords records;
    TKrCsvRecord current;
    // Line is the physical line on which the record starts, so messages point to the place seen in
    // a text editor even when an earlier field spans several lines.
    current.Line = 1;
    QString field;
    bool quoted = false;
    int line = 1;
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText[i];
        const bool crlf = c == u'\r' && i + 1 < n && AText[i + 1] == u'\n';
        if (quoted) {
            if (c == u'"') {
                // Inside quotes two quote characters stand for one, and the second is skipped at
                // once; a single one closes the quoted part. A quote that is not closed takes the
                // rest of the text into one field.
                if (i + 1 < n && AText[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
                // A CRLF inside quotes is counted once, at its LF, although both characters stay
                // in the field. A lone CR counts by itself.
                if (c == u'\n' || (c == u'\r' && !crlf))
                    ++line;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == ASeparator) {
            current.Fields << field;
            field.clear();
        } else if (c == u'\r' || c == u'\n') {
            if (crlf)
                ++i;
            current.Fields << field;
            field.clear();
            records << current;
            // Blank lines also produce a record, with one empty field, and callers skip it through
            // IsEmpty. Keeping them here lets the line numbers run on without gaps.
            ++line;
            current = TKrCsvRecord();
            current.Line = line;
        } else {
            field += c;
        }
    }
    // Adds the last record of a text that does not end with a line break. After a final line break
    // both the field and the record are empty, so no extra record appears.
    if (!field.isEmpty() || !current.Fields.isEmpty()) {
        current.Fields << field;
        records << current;
    }
    return records;
}

TKrCsvColumns FindCsvColumns(const TKrCsvRecord& AHeader)
{
    TKrCsvColumns cols;
    // Each group ties a column index in cols to the header names that select it. The names are
    // written as NormalizeImportKey returns them; a key with a capital, a space or an accent would
    // not match.
    struct TGroup {
        int* Column;
        QStringList Keys;
    };
    const TGroup groups[] = {
        {&cols.Number, {"numer", "nr", "konto", "numerkonta", "nrkonta", "kodkonta", "symbol", "symbolkonta", "idkonta",
                        "kontonumer", "s1"}},
        {&cols.Name, {"nazwa", "opis", "nazwakonta", "opiskonta", "s2"}},
        {&cols.Parent, {"kontonadrzedne", "nadrzedne", "numerkontanadrzednego", "nadrzednekonto", "s3"}},
        {&cols.Kind, {"rodzaj", "typ", "rodzajkonta", "typkonta"}},
        {&cols.OpeningDebit, {"bown", "bilansotwarciawn", "bowinien", "bilansotwarciawinien", "s4"}},
        {&cols.OpeningCredit, {"boma", "bilansotwarciama", "s5"}},
        {&cols.MarkerS12_1, {"s121", "znaczniks121", "znacznik", "znacznik1"}},
        {&cols.MarkerS12_2, {"s122", "znaczniks122", "znacznik2"}},
        {&cols.MarkerS12_3, {"s123", "znaczniks123", "znacznik3", "znacznikpd"}},
    };
    for (int i = 0; i < AHeader.Fields.size(); ++i) {
        const QString key = NormalizeImportKey(AHeader.Fields[i]);
        for (const TGroup& g : groups)
            if (g.Keys.contains(key)) {
                // The first matching header wins. With both "Numer" and "Konto" in the header the
                // number is read from whichever stands first, and the other column is ignored.
                if (*g.Column < 0)
                    *g.Column = i;
                break;
            }
    }
    return cols;
}

// ---- The analysis ----

namespace {

// Says how much a kind text reveals: nothing, something unreadable, just the balance or result
// side, or one definite kind. The two middle hints only narrow the choice that DeriveKinds makes
// from other sources.
enum class TKrKindHint { kkhEmpty, kkhUnknown, kkhBalance, kkhResult, kkhExact };

// Kind counts only when Hint is kkhExact; for the other hints it just keeps its default and must
// not be read.
struct TKrParsedKind {
    TKrKindHint Hint = TKrKindHint::kkhEmpty;
    TKrAccountKind Kind = kakAsset;
};

TKrParsedKind KrParseKindText(const QString& AText)
{
    const QString key = NormalizeImportKey(AText);
    auto exact = [](TKrAccountKind K) { return TKrParsedKind{TKrKindHint::kkhExact, K}; };
    if (key.isEmpty())
        return {};
    // A single digit from 1 to 6 picks from the table by position: "3" reads index 2,
    // kakAssetLiability. The table order is therefore part of the accepted input.
    if (key.size() == 1 && key[0] >= u'1' && key[0] <= u'6') {
        static const TKrAccountKind kinds[] = {kakAsset, kakLiability, kakAssetLiability, kakCost, kakRevenue, kakOffBalance};
        return exact(kinds[key[0].unicode() - '1']);
    }
    // The longer words must be tested first. "pozabilans" contains "bilans", and "aktywnopasywn"
    // contains both "aktywn" and "pasywn", so a later place would give them the wrong kind or a
    // mere hint.
    if (key.contains(QLatin1String("pozabilans")))
        return exact(kakOffBalance);
    if (key.contains(QLatin1String("aktywnopasywn")) || key == QLatin1String("ap"))
        return exact(kakAssetLiability);
    if (key.contains(QLatin1String("aktywn")) || key.contains(QLatin1String("aktywa")) || key == QLatin1String("a"))
        return exact(kakAsset);
    if (key.contains(QLatin1String("pasywn")) || key.contains(QLatin1String("pasywa")) || key == QLatin1String("p"))
        return exact(kakLiability);
    if (key.contains(QLatin1String("koszt")) || key == QLatin1String("k"))
        return exact(kakCost);
    if (key.contains(QLatin1String("przych")))
        return exact(kakRevenue);
    // These words tell that the account belongs to the balance sheet but not on which side, so
    // they give a hint and not a kind.
    if (key.contains(QLatin1String("rozrachunk")) || key.contains(QLatin1String("rozliczen")) ||
        key.contains(QLatin1String("bilans")))
        return {TKrKindHint::kkhBalance, kakAsset};
    if (key.contains(QLatin1String("wynik")))
        return {TKrKindHint::kkhResult, kakAsset};
    return {TKrKindHint::kkhUnknown, kakAsset};
}

bool KrKindFitsHint(TKrAccountKind AKind, TKrKindHint AHint)
{
    // The balance and result hints restrict the kind; an empty, unknown or exact hint lets any
    // kind through.
    if (AHint == TKrKindHint::kkhBalance)
        return KrAccountKindIsBalance(AKind);
    if (AHint == TKrKindHint::kkhResult)
        return KrAccountKindIsResult(AKind);
    return true;
}

TKrAccountKind KrCommonKind(const QList<TKrAccountKind>& AKinds)
{
    // Needs at least one kind, because first() has no meaning on an empty list; both callers check
    // that. Equal kinds give that kind, and a mix of balance kinds gives kakAssetLiability. Any
    // other mix, such as cost with revenue, falls back on the first in the list.
    const bool same = std::all_of(AKinds.begin(), AKinds.end(), [&](TKrAccountKind K) { return K == AKinds.first(); });
    if (same)
        return AKinds.first();
    if (std::all_of(AKinds.begin(), AKinds.end(), [](TKrAccountKind K) { return KrAccountKindIsBalance(K); }))
        return kakAssetLiability;
    return AKinds.first();
}

TKrAccountKind KrKindFromAccountGroup(const QString& ASynthetic)
{
    // Short numbers are padded with a space, so the comparisons below simply fail for a missing
    // second or third digit instead of reading past the end.
    const QChar second = ASynthetic.size() > 1 ? ASynthetic[1] : QChar(u' ');
    const QChar third = ASynthetic.size() > 2 ? ASynthetic[2] : QChar(u' ');
    switch (AccountGroup(ASynthetic)) {
    // In group 0 a second digit of 7 makes a liability, and the rest are assets.
    case 0: return second == u'7' ? kakLiability : kakAsset;
    case 1: return kakAsset;
    case 2: return kakAssetLiability;
    case 3: return kakAsset;
    case 4:
    case 5: return kakCost;
    case 6: return kakAsset;
    // In group 7 a last digit of 1 after a second digit from 1 to 9 means cost: 731 is cost, 730
    // is revenue, and 701 is revenue because its second digit is 0.
    case 7: return third == u'1' && second >= u'1' && second <= u'9' ? kakCost : kakRevenue;
    case 8:
        // In group 8, 860 is both asset and liability, numbers from 870 on within the 87 range are
        // cost, and others such as 801 are liabilities.
        if (second == u'6' && third == u'0')
            return kakAssetLiability;
        return second == u'7' ? kakCost : kakLiability;
    case 9: return kakOffBalance;
    default: return kakAsset;
    }
}

// Adds without wrapping: false when the sum leaves the Currency range.
bool KrAddAmount(Currency& ASum, Currency AValue)
{
    try {
        ASum += AValue;
        return true;
    } catch (const EOverflow&) {
        return false; // the caller reports the amount as out of range
    }
}

// Fed in pieces, so a large text is never held twice.
QString KrSha256Hex(const QString& AText)
{
    // The digest is taken over the UTF-8 form of the text. AnalyzeXmlStream hashes the file's
    // bytes, also without the byte-order mark, so a UTF-8 file gets the same hash whichever way it
    // was read.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    constexpr qsizetype piece = 1 << 20;
    for (qsizetype i = 0; i < AText.size(); i += piece) {
        qsizetype n = std::min(piece, AText.size() - i);
        // A surrogate pair is never split between two pieces.
        if (i + n < AText.size() && AText[i + n - 1].isHighSurrogate())
            ++n;
        hash.addData(QStringView(AText).mid(i, n).toUtf8());
        // The second half of the pair went into this piece, so the next one must start one unit
        // later than the loop's own step; otherwise that unit would be hashed twice.
        if (n > piece)
            ++i;
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString KrFileNameOnly(const QString& AFileName) { return QFileInfo(AFileName).fileName(); }

} // namespace

// The state of one analysis: the analysis itself, the year and the maps of the steps after reading.
struct TKrImporter::TAnalysisRun {
    // Both members are references: the steps fill the caller's analysis in place, and the run must
    // not outlive it or the year.
    TKrImportAnalysis& A;
    const TKrYear& Year;
    // The year's present accounts by number, loaded in FinishAnalysis before the steps that look
    // them up.
    QHash<QString, TKrAccount> Chart;
    // Names that child rows give for their parents, used only when such a parent has to be
    // created.
    QHash<QString, QString> ParentNames;
    // Maps a number to the index of the file row that holds it validly, either new or already in
    // the chart. Like Faulty, it stores positions in A.Rows, which hold until AddMissingParents
    // rebuilds that list.
    QHash<QString, int> Taken;
    // Maps a number to the index of its first row with an error, so accounts below it can be
    // refused and told which row is to blame.
    QHash<QString, int> Faulty;

    // The location text depends on FileFormat, so the readers set the format before they report on
    // rows.
    void AddImportMessage(TKrImportMessageKind AKind, int ALine, const QString& AAccount, const QString& AText)
    {
        A.Messages.append({AKind, ALine, ImportLocationText(A.FileFormat, ALine), AAccount, AText});
    }
    // Writes one text to two places: the list of messages and the row itself, where it joins
    // earlier texts. AMark alone decides whether the row becomes an error, so a message of kind
    // kimError can leave the account importable; CheckOpeningBalance uses that. Before numbers are
    // resolved the source number is shown.
    void AddRowMessage(int ARow, TKrImportMessageKind AKind, const QString& AText, bool AMark)
    {
        TKrImportRow& r = A.Rows[ARow];
        AddImportMessage(AKind, r.Line, r.Number.isEmpty() ? r.SourceNumber : r.Number, AText);
        r.Message = r.Message.isEmpty() ? AText : r.Message + u' ' + AText;
        if (AMark)
            r.State = kirError;
    }
    void AddRowError(int ARow, const QString& AText) { AddRowMessage(ARow, kimError, AText, true); }
    QString LocationLower(int ARow) const { return ImportLocationText(A.FileFormat, A.Rows[ARow].Line).toLower(); }

    static void ReadAmount(const QString& AText, const QString& ALabel, Currency& AAmount, QString& AError)
    {
        // Errors are gathered into one text, so a row with a missing number and two bad amounts
        // reports all three problems at once.
        auto add = [&](const QString& ATextToAdd) { AError = AError.isEmpty() ? ATextToAdd : AError + u' ' + ATextToAdd; };
        if (!ParseImportAmount(AText, AAmount))
            add(Format(QStringLiteral("Niepoprawna kwota %s „%s”."), ALabel, AText));
        else if (AAmount < Currency())
            add(Format(QStringLiteral("Kwota %s nie może być ujemna."), ALabel));
    }
    void AppendRow(const TKrImportRow& ARow, const QString& AError)
    {
        // The row has to be in the list before the error is added, because AddRowError finds it by
        // index and sets its state there.
        A.Rows.append(ARow);
        if (!AError.isEmpty())
            AddRowError(static_cast<int>(A.Rows.size()) - 1, AError);
    }

    void AnalyzeCsv(const QString& AText);
    void AnalyzeXml(const QString& AText);
    void AnalyzeXmlDocument(const TXmlDocument& ADoc);
    void AnalyzeJpkKr(const TXmlNode& ARoot, const TXmlNode& AHeader, const QString& ASystemCode);
    void AnalyzeJpkKrPd(const TXmlNode& ARoot, const TXmlNode& AHeader, const QString& ASystemCode);
    void CheckYear();
    void ResolveNumbers();
    void ClassifyRows();
    void ValidateMarkers();
    void AddMissingParents();
    void DeriveKinds();
    void CheckOpeningBalance();
};

void TKrImporter::TAnalysisRun::AnalyzeCsv(const QString& AText)
{
    const QChar separator = DetectCsvSeparator(AText);
    const TKrCsvRecords records = ParseCsv(AText, separator);
    qsizetype header = 0;
    // Skips blank records before the header, such as empty lines or a line of separators.
    while (header < records.size() && records[header].IsEmpty())
        ++header;
    if (header >= records.size()) {
        AddImportMessage(kimError, 0, QString(), QStringLiteral("Plik nie zawiera danych."));
        return;
    }
    const TKrCsvColumns cols = FindCsvColumns(records[header]);
    // The number column is the one column the import cannot do without. Leaving here keeps
    // FileFormat unset, and FinishAnalysis then runs none of the later steps.
    if (cols.Number < 0) {
        AddImportMessage(kimError, 0, QString(),
                         QStringLiteral("Nie rozpoznano pliku: pierwszy wiersz pliku CSV musi zawierać nazwy kolumn - wymagana "
                                        "kolumna z numerem konta („Numer”, „Konto”, „Numer konta”), dalej np. „Nazwa”, "
                                        "„Rodzaj”, „BO Wn”, „BO Ma”, „S_12_1”. Obsługiwane są też pliki JPK_KR i JPK_KR_PD "
                                        "(XML)."));
        return;
    }
    A.FileFormat = kifCsv;
    A.Separator = separator;
    if (cols.Name < 0)
        AddImportMessage(kimWarning, 0, QString(), QStringLiteral("Brak kolumny z nazwą konta („Nazwa”) - nowe konta wymagają nazwy."));
    if (cols.OpeningDebit < 0 && cols.OpeningCredit < 0)
        AddImportMessage(kimInfo, 0, QString(),
                         QStringLiteral("Brak kolumn bilansu otwarcia („BO Wn”, „BO Ma”) - import samego planu kont."));
    A.Rows.reserve(records.size() - header);
    for (qsizetype i = header + 1; i < records.size(); ++i) {
        const TKrCsvRecord& rec = records[i];
        if (rec.IsEmpty())
            continue;
        TKrImportRow row;
        row.Line = rec.Line;
        row.SourceNumber = rec.Field(cols.Number);
        row.Name = rec.Field(cols.Name);
        row.SourceParent = rec.Field(cols.Parent);
        row.KindText = rec.Field(cols.Kind);
        row.MarkerS12_1 = rec.Field(cols.MarkerS12_1);
        row.MarkerS12_2 = rec.Field(cols.MarkerS12_2);
        row.MarkerS12_3 = rec.Field(cols.MarkerS12_3);
        // Total lines are dropped before their amounts are read. Kept as rows, they would fail as
        // accounts, and their sums would block the opening balance.
        if (!row.SourceNumber.isEmpty() && IsSummaryLabel(row.SourceNumber)) {
            AddImportMessage(kimInfo, rec.Line, QString(),
                             Format(QStringLiteral("Wiersz podsumowania „%s” pominięty."), row.SourceNumber));
            continue;
        }
        // A row without a number is kept as an error and not skipped, so it shows in the preview,
        // and any amounts in it stop an incomplete opening balance from being posted.
        QString error = row.SourceNumber.isEmpty() ? QStringLiteral("Brak numeru konta.") : QString();
        ReadAmount(rec.Field(cols.OpeningDebit), QStringLiteral("BO Wn"), row.OpeningDebit, error);
        ReadAmount(rec.Field(cols.OpeningCredit), QStringLiteral("BO Ma"), row.OpeningCredit, error);
        AppendRow(row, error);
    }
    if (A.Rows.isEmpty())
        AddImportMessage(kimWarning, 0, QString(), QStringLiteral("Plik nie zawiera kont (tylko wiersz nagłówka)."));
}

void TKrImporter::TAnalysisRun::AnalyzeXml(const QString& AText)
{
    // A view, not a copy: the text of a large file is held once.
    QStringView text(AText);
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    text = text.mid(start);
    // The declaration may name the file's encoding; the text is decoded already.
    if (text.startsWith(QLatin1String("<?xml"))) {
        const qsizetype end = text.indexOf(QLatin1String("?>"));
        if (end >= 0)
            text = text.mid(end + 2);
    }
    TXmlDocument doc;
    try {
        // The parser gets UTF-8 bytes, whatever the file's encoding was, which is why the
        // declaration had to be cut off first.
        doc = TXmlDocument::Parse(text.toUtf8());
    } catch (const EXmlError& e) {
        AddImportMessage(kimError, 0, QString(), QStringLiteral("Plik nie jest poprawnym plikiem XML: ") + e.Message().trimmed());
        return;
    }
    AnalyzeXmlDocument(doc);
}

void TKrImporter::TAnalysisRun::AnalyzeXmlDocument(const TXmlDocument& ADoc)
{
    const TXmlNode root = ADoc.Root();
    if (root.Name() != QLatin1String("JPK")) {
        AddImportMessage(kimError, 0, QString(),
                         Format(QStringLiteral("Plik XML nie jest plikiem JPK (element główny %s) - obsługiwane są JPK_KR i JPK_KR_PD."),
                                root.Name()));
        return;
    }
    const TXmlNode header = root.FirstChild(QStringLiteral("Naglowek"));
    const TXmlNode code = header.FirstChild(QStringLiteral("KodFormularza"));
    const QString formCode = code.Text().trimmed();
    const QString systemCode = code.Attribute(QStringLiteral("kodSystemowy")).trimmed();
    const QString ns = root.NamespaceUri();
    // Any one of the three signs is enough, so a file with an unfamiliar namespace but the right
    // form code is still read. JPK_KR_PD is tested first, also by prefix, so that later versions
    // of its system code land here and get a warning about the version.
    if (ns == KrJpkKrPdNamespace || systemCode.startsWith(QLatin1String("JPK_KR_PD")) || formCode == QLatin1String("JPK_KR_PD"))
        AnalyzeJpkKrPd(root, header, systemCode);
    else if (ns == KrJpkKrNamespace || formCode == QLatin1String("JPK_KR"))
        AnalyzeJpkKr(root, header, systemCode);
    else
        AddImportMessage(kimError, 0, QString(),
                         Format(QStringLiteral("Plik JPK %s nie jest plikiem JPK_KR ani JPK_KR_PD."),
                                systemCode.isEmpty() ? formCode : systemCode));
}

namespace {
QString KrXmlChildText(const TXmlNode& ANode, const char* AName)
{
    return ANode.FirstChild(QLatin1String(AName)).Text().trimmed();
}
} // namespace

void TKrImporter::TAnalysisRun::AnalyzeJpkKr(const TXmlNode& ARoot, const TXmlNode& AHeader, const QString& ASystemCode)
{
    A.FileFormat = kifJpkKr;
    // Another version of the structure earns a warning and not a refusal; the rows are read by the
    // known element names, and missing ones come out as empty texts.
    if (!ASystemCode.isEmpty() && ASystemCode != QLatin1String("JPK_KR (1)"))
        AddImportMessage(kimWarning, 0, QString(), Format(QStringLiteral("Struktura %s - plik czytany według JPK_KR (1)."), ASystemCode));
    A.FileDateFrom = ParseXmlDate(KrXmlChildText(AHeader, "DataOd"));
    A.FileDateTo = ParseXmlDate(KrXmlChildText(AHeader, "DataDo"));
    int line = 0;
    for (const TXmlNode& z : ARoot.Children()) {
        // The ZOiS items lie directly under the root, one for each account, and line numbers them
        // from 1. Messages use that number as the item's position.
        if (z.Name() != QLatin1String("ZOiS"))
            continue;
        TKrImportRow row;
        row.Line = ++line;
        row.SourceNumber = KrXmlChildText(z, "KodKonta");
        row.Name = KrXmlChildText(z, "OpisKonta");
        row.KindText = KrXmlChildText(z, "TypKonta");
        // The file names up to two levels above an account: a category and a subcategory.
        // ResolveNumbers treats the first as the synthetic account and the second as the parent.
        row.SourceCategory = KrXmlChildText(z, "KodKategorii");
        row.SourceCategoryName = KrXmlChildText(z, "OpisKategorii");
        row.SourceParent = KrXmlChildText(z, "KodPodkategorii");
        row.SourceParentName = KrXmlChildText(z, "OpisPodkategorii");
        QString error = row.SourceNumber.isEmpty() ? QStringLiteral("Brak kodu konta (KodKonta).") : QString();
        ReadAmount(KrXmlChildText(z, "BilansOtwarciaWinien"), QStringLiteral("BilansOtwarciaWinien"), row.OpeningDebit, error);
        ReadAmount(KrXmlChildText(z, "BilansOtwarciaMa"), QStringLiteral("BilansOtwarciaMa"), row.OpeningCredit, error);
        AppendRow(row, error);
    }
    if (line == 0)
        AddImportMessage(kimError, 0, QString(), QStringLiteral("Plik nie zawiera zestawienia obrotów i sald (ZOiS)."));
}

void TKrImporter::TAnalysisRun::AnalyzeJpkKrPd(const TXmlNode& ARoot, const TXmlNode& AHeader, const QString& ASystemCode)
{
    A.FileFormat = kifJpkKrPd;
    if (!ASystemCode.isEmpty() && ASystemCode != QLatin1String("JPK_KR_PD (1)"))
        AddImportMessage(kimWarning, 0, QString(),
                         Format(QStringLiteral("Struktura %s - plik czytany według JPK_KR_PD (1)."), ASystemCode));
    A.FileDateFrom = ParseXmlDate(KrXmlChildText(AHeader, "RokDataOd"));
    A.FileDateTo = ParseXmlDate(KrXmlChildText(AHeader, "RokDataDo"));
    // The marker dictionary depends on the unit type of the year. Markers from a section with
    // another dictionary would be checked against the wrong list of codes.
    const TKrMarkerDictionary yearDictionary = MarkerDictionaryFor(kmfS12_1, Year.UnitType);
    QSet<QString> reported;
    int line = 0;
    // Here one ZOiS element holds the accounts, and each child is named after its section, such as
    // ZOiS7. Children with other names are skipped without taking a number.
    for (const TXmlNode& section : ARoot.FirstChild(QStringLiteral("ZOiS")).Children()) {
        const QString name = section.Name();
        if (!name.startsWith(QLatin1String("ZOiS")))
            continue;
        TKrImportRow row;
        row.Line = ++line;
        row.SourceNumber = KrXmlChildText(section, "S_1");
        row.Name = KrXmlChildText(section, "S_2");
        row.SourceParent = KrXmlChildText(section, "S_3");
        row.MarkerS12_3 = KrXmlChildText(section, "S_12_3");
        const QString s121 = KrXmlChildText(section, "S_12_1");
        const QString s122 = KrXmlChildText(section, "S_12_2");
        // Dictionaries are known for sections ZOiS3 and ZOiS7 only. The value of dictionary on the
        // next line means something just when this flag is true.
        const bool hasDictionary = name == QLatin1String("ZOiS7") || name == QLatin1String("ZOiS3");
        const TKrMarkerDictionary dictionary = name == QLatin1String("ZOiS3") ? kmdNonProfit : kmdOther;
        if (hasDictionary && dictionary == yearDictionary) {
            row.MarkerS12_1 = s121;
            row.MarkerS12_2 = s122;
        } else if ((!s121.isEmpty() || !s122.isEmpty()) && !reported.contains(name)) {
            // Each section name is reported once, however many of its accounts carry markers,
            // since the reason is the same for all of them. S_12_3 is not affected and was already
            // read above.
            reported.insert(name);
            if (hasDictionary)
                AddImportMessage(kimWarning, 0, QString(),
                                 Format(QStringLiteral("Sekcja %s (słownik „%s”), a rok obrotowy ma słownik „%s” (typ jednostki) - "
                                                       "znaczniki S_12_1 i S_12_2 pominięto."),
                                        name, MarkerDictionaryCaption(dictionary), MarkerDictionaryCaption(yearDictionary)));
            else
                AddImportMessage(kimWarning, 0, QString(),
                                 Format(QStringLiteral("Sekcja %s (%s) - słownika znaczników tej sekcji program nie prowadzi, "
                                                       "znaczniki S_12_1 i S_12_2 pominięto."),
                                        name, ZoisSectionCaption(name)));
        }
        QString error = row.SourceNumber.isEmpty() ? QStringLiteral("Brak identyfikatora konta (S_1).") : QString();
        ReadAmount(KrXmlChildText(section, "S_4"), QStringLiteral("BO Wn (S_4)"), row.OpeningDebit, error);
        ReadAmount(KrXmlChildText(section, "S_5"), QStringLiteral("BO Ma (S_5)"), row.OpeningCredit, error);
        AppendRow(row, error);
    }
    if (line == 0)
        AddImportMessage(kimError, 0, QString(), QStringLiteral("Plik nie zawiera zestawienia obrotów i sald (ZOiS)."));
}

void TKrImporter::TAnalysisRun::CheckYear()
{
    // The error is only noted here and the analysis goes on, so the user still sees the full
    // preview. Import makes its own check of the closed year.
    if (A.YearClosed)
        AddImportMessage(kimError, 0, QString(),
                         Format(QStringLiteral("Rok obrotowy %s jest zamknięty - import nie jest możliwy (tylko podgląd)."),
                                Year.DisplayName()));
    if (A.FileDateFrom != 0) {
        const QString period = Format(QStringLiteral("%s - %s"), DateToStr(A.FileDateFrom), DateToStr(A.FileDateTo));
        // A JPK_KR_PD file covers a whole fiscal year, so its first day must equal the year's. A
        // JPK_KR file may cover a shorter period, so for it the first day just has to fall inside
        // the year. Both cases warn and do not stop the import.
        if (A.FileFormat == kifJpkKrPd && DateOf(A.FileDateFrom) != DateOf(Year.DateFrom))
            AddImportMessage(kimWarning, 0, QString(),
                             Format(QStringLiteral("Plik dotyczy roku obrotowego %s, import do roku %s - bilans otwarcia z kolumn "
                                                   "BO pliku (S_4, S_5)."),
                                    period, Year.DisplayName()));
        else if (A.FileFormat == kifJpkKr && !Year.Contains(A.FileDateFrom))
            AddImportMessage(kimWarning, 0, QString(),
                             Format(QStringLiteral("Plik dotyczy okresu %s spoza roku obrotowego %s - bilans otwarcia z kolumn "
                                                   "BilansOtwarcia pliku."),
                                    period, Year.DisplayName()));
    }
}

void TKrImporter::TAnalysisRun::ResolveNumbers()
{
    for (int i = 0; i < A.Rows.size(); ++i) {
        TKrImportRow& r = A.Rows[i];
        const QString category = NormalizeImportAccountNumber(r.SourceCategory);
        QString parent = NormalizeImportAccountNumber(r.SourceParent);
        const QString source = NormalizeImportAccountNumber(r.SourceNumber);
        // A subcategory may be written run together with its category: subcategory 20105 in
        // category 201 first becomes 201-05, so the account number can then be compared with a
        // complete parent number.
        if (!category.isEmpty() && !parent.isEmpty())
            parent = AttachToParentNumber(parent, category);
        // The nearest known level decides how the number is split; the category serves only when
        // no parent is given.
        const QString reference = parent.isEmpty() ? category : parent;
        const QString number = AttachToParentNumber(source, reference);
        // Handles a subcategory given without its category. For category 201, parent 01 and
        // account 201-01-5 the number is not under 01 but is under 201-01, so 201-01 becomes the
        // parent and no false warning follows.
        if (!category.isEmpty() && !parent.isEmpty() && !AccountIsUnder(number, parent) &&
            AccountIsUnder(number, category + u'-' + parent))
            parent = category + u'-' + parent;
        // Stored before the error test, so rows already marked faulty also have a number under
        // which ClassifyRows can record them.
        r.Number = number;
        if (r.State == kirError)
            continue;
        if (number != source)
            AddRowMessage(i, kimInfo,
                          Format(QStringLiteral("Numer konta „%s” zapisano jako %s (konto nadrzędne %s z pliku)."),
                                 r.SourceNumber, number, reference),
                          false);
        const QString formatError = ValidateAccountNumber(number);
        if (!formatError.isEmpty()) {
            AddRowError(i, Format(QStringLiteral("Numer konta „%s” poza formatem planu kont: %s"), r.SourceNumber, formatError));
            continue;
        }
        // The number itself decides where the account belongs. A parent or category that disagrees
        // with it brings a warning and is then ignored, and it does not supply a name either.
        const bool parentFits = parent.isEmpty() || parent == number || AccountIsUnder(number, parent);
        const bool categoryFits = category.isEmpty() || category == number || AccountIsUnder(number, category);
        // The first name found for a parent is kept, and later rows with a different name for it
        // change nothing.
        if (parentFits && !parent.isEmpty() && parent != number && !r.SourceParentName.isEmpty() &&
            !ParentNames.contains(parent))
            ParentNames.insert(parent, r.SourceParentName);
        if (categoryFits && !category.isEmpty() && category != number && !r.SourceCategoryName.isEmpty() &&
            !ParentNames.contains(category))
            ParentNames.insert(category, r.SourceCategoryName);
        if (!parentFits)
            AddRowMessage(i, kimWarning,
                          Format(QStringLiteral("Konto nadrzędne z pliku „%s” nie odpowiada numerowi konta - pominięte (konto "
                                                "nadrzędne według numeru: %s)."),
                                 r.SourceParent, ParentAccountNumber(number)),
                          false);
        else if (!categoryFits)
            AddRowMessage(i, kimWarning,
                          Format(QStringLiteral("Konto syntetyczne z pliku „%s” nie odpowiada numerowi konta - pominięte (konto "
                                                "syntetyczne według numeru: %s)."),
                                 r.SourceCategory, SyntheticAccountNumber(number)),
                          false);
    }
}

void TKrImporter::TAnalysisRun::ClassifyRows()
{
    for (int i = 0; i < A.Rows.size(); ++i) {
        TKrImportRow& r = A.Rows[i];
        // An error row does not claim its number in Taken, so a later sound row with the same
        // number can still be used. A number of valid format is remembered as faulty for the check
        // of its children.
        if (r.State == kirError) {
            if (IsValidAccountNumber(r.Number) && !Faulty.contains(r.Number))
                Faulty.insert(r.Number, i);
            continue;
        }
        // The first valid row keeps the number and later ones become errors. They do not enter
        // Faulty, since the account itself is good and its children may be imported.
        const auto taken = Taken.constFind(r.Number);
        if (taken != Taken.constEnd()) {
            AddRowError(i, Format(QStringLiteral("Konto %s występuje w pliku więcej niż raz (%s) - wiersz pominięty."), r.Number,
                                  LocationLower(taken.value())));
            continue;
        }
        const auto chart = Chart.constFind(r.Number);
        if (chart != Chart.constEnd()) {
            // The account keeps the id and kind it has in the chart. This test comes before the
            // one for the name, so a row without a name is no error when the account already
            // exists.
            r.State = kirExisting;
            r.AccountId = chart->Id;
            r.Kind = chart->Kind;
            r.KindSource = kiksExisting;
            const QString text = QStringLiteral("Konto jest już w planie kont - pominięte.");
            r.Message = r.Message.isEmpty() ? text : r.Message + u' ' + text;
            Taken.insert(r.Number, i);
            continue;
        }
        const QString name = r.Name.trimmed();
        // The name rules apply to new accounts alone: not blank and at most 200 characters after
        // trimming. The trimmed form is the one that gets saved.
        if (!name.isEmpty() && name.size() <= 200) {
            r.State = kirNew;
            r.Name = name;
            Taken.insert(r.Number, i);
            continue;
        }
        if (name.isEmpty())
            AddRowError(i, QStringLiteral("Brak nazwy konta - nowe konto wymaga nazwy."));
        else
            AddRowError(i, Format(QStringLiteral("Nazwa konta może mieć najwyżej %d znaków."), 200));
        if (!Faulty.contains(r.Number))
            Faulty.insert(r.Number, i);
    }
}

void TKrImporter::TAnalysisRun::ValidateMarkers()
{
    for (int i = 0; i < A.Rows.size(); ++i) {
        // Existing accounts are not changed by the import, so their markers need no check.
        if (A.Rows[i].State != kirNew)
            continue;
        for (TKrMarkerField field : {kmfS12_1, kmfS12_2, kmfS12_3}) {
            // A reference to the row's own field, so the corrected or cleared code lands in the
            // row. DeriveKinds later reads S_12_1 from there.
            QString& marker = field == kmfS12_1 ? A.Rows[i].MarkerS12_1
                              : field == kmfS12_2 ? A.Rows[i].MarkerS12_2
                                                  : A.Rows[i].MarkerS12_3;
            const QString value = marker.trimmed();
            if (value.isEmpty())
                continue;
            const TKrMarkerDictionary dictionary = MarkerDictionaryFor(field, Year.UnitType);
            if (MarkerExists(dictionary, value)) {
                marker = NormalizeMarkerCode(dictionary, value);
            } else {
                // An unknown code is removed and the account is still imported, without that
                // marker.
                marker.clear();
                AddRowMessage(i, kimWarning,
                              Format(QStringLiteral("Znacznik %s „%s” spoza słownika „%s” (schemat JPK_KR_PD) - pominięty."),
                                     MarkerFieldName(field), value, MarkerDictionaryCaption(dictionary)),
                              false);
            }
        }
    }
}

void TKrImporter::TAnalysisRun::AddMissingParents()
{
    QSet<QString> generated;
    QHash<int, TKrImportRows> before;
    // The order is fixed before the loop and puts upper levels first. An error that strikes 201-1
    // is therefore recorded before 201-1-1 is looked at, and passes down the whole branch.
    for (int i : A.CreationOrder()) {
        QStringList chain;
        QString faultyParent;
        QString candidate = ParentAccountNumber(A.Rows[i].Number);
        // Climbs until it meets a number that exists in the chart, in the file or among the
        // parents already generated. For 201-01-05 with nothing above it the chain becomes 201,
        // 201-01, because each higher number is put in front. Valid numbers are tested before
        // faulty ones, so a sound row wins over a bad row of the same number.
        while (!candidate.isEmpty() && !Chart.contains(candidate) && !Taken.contains(candidate) &&
               !generated.contains(candidate)) {
            if (Faulty.contains(candidate)) {
                faultyParent = candidate;
                break;
            }
            chain.prepend(candidate);
            candidate = ParentAccountNumber(candidate);
        }
        if (!faultyParent.isEmpty()) {
            AddRowError(i, Format(QStringLiteral("Konto nadrzędne %s ma błąd w pliku (%s) - konto pominięte."), faultyParent,
                                  LocationLower(Faulty.value(faultyParent))));
            // The refused row gives up its number and joins Faulty, so rows beneath it are refused
            // in their turn and not attached to an account that will not exist.
            Taken.remove(A.Rows[i].Number);
            if (!Faulty.contains(A.Rows[i].Number))
                Faulty.insert(A.Rows[i].Number, i);
            continue;
        }
        for (const QString& number : chain) {
            generated.insert(number);
            TKrImportRow g;
            // The generated row borrows the line of the account that needs it, so its message is
            // sorted next to that account's messages.
            g.Line = A.Rows[i].Line;
            g.Number = g.SourceNumber = number;
            g.Generated = true;
            g.State = kirNew;
            const auto name = ParentNames.constFind(number);
            if (name != ParentNames.constEnd()) {
                g.Name = name.value();
                g.Message = QStringLiteral("Konto nadrzędne spoza pliku - utworzy je import (nazwa z pliku).");
                AddImportMessage(kimInfo, g.Line, number,
                                 Format(QStringLiteral("Konto nadrzędne %s zostanie utworzone z nazwą z pliku „%s”."), number, g.Name));
            } else {
                g.Name = QStringLiteral("Konto ") + number;
                g.Message = Format(QStringLiteral("Konto nadrzędne spoza pliku - utworzy je import z nazwą „%s” (nazwę można "
                                                  "zmienić w planie kont)."),
                                   g.Name);
                AddImportMessage(kimWarning, g.Line, number,
                                 Format(QStringLiteral("Brak konta nadrzędnego %s w pliku - zostanie utworzone z nazwą „%s”."), number,
                                        g.Name));
            }
            // Only collected here: inserting into A.Rows now would shift the row indexes that this
            // loop and both maps rely on.
            before[i].append(g);
        }
    }
    if (before.isEmpty())
        return;
    // Builds the list anew with each chain right before the row that asked for it. The indexes
    // kept in Taken and Faulty no longer match the rows after this point, so later steps must not
    // use them.
    TKrImportRows rows;
    rows.reserve(A.Rows.size() + generated.size());
    for (int i = 0; i < A.Rows.size(); ++i) {
        const auto g = before.constFind(i);
        if (g != before.constEnd())
            rows.append(g.value());
        rows.append(A.Rows[i]);
    }
    A.Rows = std::move(rows);
}

void TKrImporter::TAnalysisRun::DeriveKinds()
{
    // Candidates of each synthetic number: valid file rows under it, its own row first.
    QHash<QString, QList<int>> candidates;
    for (int i = 0; i < A.Rows.size(); ++i) {
        const TKrImportRow& r = A.Rows[i];
        if (!r.IsValid() || r.Generated)
            continue;
        QList<int>& list = candidates[SyntheticAccountNumber(r.Number)];
        // Putting the synthetic account's own row first lets the loops below meet it before its
        // analytic rows and stop there.
        if (SyntheticAccountNumber(r.Number) == r.Number)
            list.prepend(i);
        else
            list.append(i);
    }
    const TKrMarkerDictionary dictionary = MarkerDictionaryFor(kmfS12_1, Year.UnitType);
    // Looks for the kind in falling order of trust: the account's own text, the texts of accounts
    // under it, its own marker, their markers, and last the account group. A text that names just
    // the balance or result side does not decide, but it filters the markers and corrects the
    // group's answer. The first such hint in the list is the one used.
    auto deriveSynthetic = [&](const QString& S, TKrAccountKind& AKind, TKrImportKindSource& ASource) {
        const QList<int> list = candidates.value(S);
        QList<TKrAccountKind> kinds;
        TKrKindHint hint = TKrKindHint::kkhEmpty;
        for (int i : list) {
            const TKrParsedKind p = KrParseKindText(A.Rows[i].KindText);
            if (p.Hint == TKrKindHint::kkhExact) {
                if (A.Rows[i].Number == S) {
                    AKind = p.Kind;
                    ASource = kiksFile;
                    return;
                }
                // An analytic row speaks for its synthetic account only if that account's own row
                // gave no exact kind; several such rows are merged by KrCommonKind.
                kinds << p.Kind;
            } else if ((p.Hint == TKrKindHint::kkhBalance || p.Hint == TKrKindHint::kkhResult) && hint == TKrKindHint::kkhEmpty) {
                hint = p.Hint;
            }
        }
        if (!kinds.isEmpty()) {
            AKind = KrCommonKind(kinds);
            ASource = kiksFile;
            return;
        }
        for (int i : list) {
            TKrMarker marker;
            TKrAccountKind k;
            // Skips rows without a known marker, markers that lead to no kind, and kinds that
            // contradict the hint from the file.
            if (!FindMarker(dictionary, A.Rows[i].MarkerS12_1, marker) || !MarkerAccountKind(marker, k) || !KrKindFitsHint(k, hint))
                continue;
            if (A.Rows[i].Number == S) {
                AKind = k;
                ASource = kiksMarker;
                return;
            }
            kinds << k;
        }
        if (!kinds.isEmpty()) {
            AKind = KrCommonKind(kinds);
            ASource = kiksMarker;
            return;
        }
        AKind = KrKindFromAccountGroup(S);
        ASource = kiksGroup;
        // The file's hint outweighs the account number. If account 401 is described only as
        // "bilansowe", its group says cost, which is no balance kind, so it becomes
        // kakAssetLiability. With a result hint on 801 the group's liability is replaced by cost.
        if (!KrKindFitsHint(AKind, hint)) {
            if (hint == TKrKindHint::kkhBalance)
                AKind = kakAssetLiability;
            else
                AKind = AccountGroup(S) == 7 ? kakRevenue : kakCost;
        }
    };

    // One decision is kept for each synthetic number, so its analytic accounts share a kind and
    // the search runs once.
    QHash<QString, std::pair<TKrAccountKind, TKrImportKindSource>> decided;
    for (TKrImportRow& r : A.Rows) {
        if (r.State != kirNew)
            continue;
        const QString s = SyntheticAccountNumber(r.Number);
        TKrAccountKind kind;
        TKrImportKindSource source;
        // A synthetic account already in the chart settles the kind, whatever the file says,
        // because new analytic accounts must match it.
        const auto chart = Chart.constFind(s);
        if (chart != Chart.constEnd()) {
            kind = chart->Kind;
            source = kiksExisting;
        } else if (decided.contains(s)) {
            std::tie(kind, source) = decided.value(s);
        } else {
            deriveSynthetic(s, kind, source);
            decided.insert(s, {kind, source});
        }
        r.Kind = kind;
        // An analytic account reports its parent as the source, even when the parent's kind came
        // from a marker or the group.
        r.KindSource = r.Number != s ? kiksParent : source;
    }

    // The warnings come in a second pass, once the kinds are final, and cover existing rows as
    // well. They compare the file's wording with the outcome and change neither kinds nor states.
    for (int i = 0; i < A.Rows.size(); ++i) {
        const TKrImportRow& r = A.Rows[i];
        if (!r.IsValid() || r.Generated)
            continue;
        const TKrParsedKind p = KrParseKindText(r.KindText);
        if (p.Hint == TKrKindHint::kkhUnknown)
            AddRowMessage(i, kimWarning,
                          Format(QStringLiteral("Nieznany rodzaj konta „%s” - rodzaj: %s (%s)."), r.KindText,
                                 KrAccountKindCaption(r.Kind), KrImportKindSourceCaption(r.KindSource)),
                          false);
        else if (p.Hint == TKrKindHint::kkhExact && p.Kind != r.Kind) {
            if (r.State == kirExisting)
                AddRowMessage(i, kimWarning,
                              Format(QStringLiteral("Konto jest w planie kont z rodzajem „%s” - rodzaj z pliku („%s”) pominięty."),
                                     KrAccountKindCaption(r.Kind), KrAccountKindCaption(p.Kind)),
                              false);
            else
                AddRowMessage(i, kimWarning,
                              Format(QStringLiteral("Rodzaj z pliku („%s”) różni się od rodzaju konta syntetycznego %s („%s”) - "
                                                    "konto analityczne ma rodzaj konta nadrzędnego."),
                                     KrAccountKindCaption(p.Kind), SyntheticAccountNumber(r.Number), KrAccountKindCaption(r.Kind)),
                              false);
        }
    }
}

void TKrImporter::TAnalysisRun::CheckOpeningBalance()
{
    // Collects the numbers that have an account directly below them, in the chart or in the file.
    // The chart counts too: an account whose children are missing from the file still cannot take
    // an opening entry itself.
    QSet<QString> withChildren;
    for (const TKrAccount& a : Chart)
        withChildren.insert(ParentAccountNumber(a.Number));
    for (const TKrImportRow& r : A.Rows)
        if (r.IsValid())
            withChildren.insert(ParentAccountNumber(r.Number));
    // Sums of the leaf rows under each of their ancestors, so every parent is compared in one pass.
    QHash<QString, std::pair<Currency, Currency>> under;
    QSet<QString> overflow;
    for (const TKrImportRow& r : A.Rows) {
        // Only rows without children are added up; a parent's amount repeats theirs and would be
        // counted twice.
        if (!r.IsValid() || withChildren.contains(r.Number) || !r.HasOpening())
            continue;
        // The amounts go to each ancestor, so 201-01-05 adds to both 201-01 and 201. Ancestors
        // whose sums leave the amount range are noted and cannot count as equal later.
        for (QString p = ParentAccountNumber(r.Number); !p.isEmpty(); p = ParentAccountNumber(p)) {
            auto& sums = under[p];
            if (!KrAddAmount(sums.first, r.OpeningDebit) || !KrAddAmount(sums.second, r.OpeningCredit))
                overflow.insert(p);
        }
    }
    QStringList faultyLines;
    for (int i = 0; i < A.Rows.size(); ++i) {
        TKrImportRow& r = A.Rows[i];
        if (!r.HasOpening())
            continue;
        // An opening amount on a faulty row would be missing from the document, so its line is
        // listed and the whole balance is blocked below.
        if (!r.IsValid()) {
            faultyLines << QString::number(r.Line);
        } else if (withChildren.contains(r.Number)) {
            const auto sums = under.value(r.Number);
            // A parent's amount may only confirm its children. With 100 and 50 Wn below it, 150 Wn
            // on the parent is accepted and left out, while 140 blocks the balance.
            bool same = !overflow.contains(r.Number) &&
                        (sums.first == r.OpeningDebit && sums.second == r.OpeningCredit);
            if (!same && !overflow.contains(r.Number)) {
                // Files may show a parent's balance as a net figure. Children with Wn 100 and Ma
                // 30 match a parent with Wn 70, since 100 - 30 equals 70 - 0. A difference that
                // leaves the amount range counts as unequal.
                Currency a = sums.first, b = r.OpeningDebit;
                same = KrAddAmount(a, -sums.second) && KrAddAmount(b, -r.OpeningCredit) && a == b;
            }
            if (same) {
                AddRowMessage(i, kimInfo, QStringLiteral("BO konta z analityką pominięte - równe sumie BO kont analitycznych z pliku."),
                              false);
            } else {
                // The row is not marked as an error: the account itself is sound and will be
                // created, and just the opening balance is held back.
                AddRowMessage(i, kimError,
                              Format(QStringLiteral("BO konta z analityką (Wn %s, Ma %s) różni się od sumy BO kont analitycznych z "
                                                    "pliku (Wn %s, Ma %s) - podaj BO na kontach analitycznych."),
                                     FormatImportAmount(r.OpeningDebit), FormatImportAmount(r.OpeningCredit),
                                     FormatImportAmount(sums.first), FormatImportAmount(sums.second)),
                              false);
                A.OpeningBlocked = true;
            }
        } else {
            // Only leaf rows reach this point, so an amount enters the document once, at the
            // lowest level.
            r.InOpening = true;
        }
    }
    if (!faultyLines.isEmpty()) {
        AddImportMessage(kimError, 0, QString(),
                         Format(QStringLiteral("%s z błędami mają kwoty BO (%s) - dokument bilansu otwarcia nie zostanie "
                                               "przekazany do zapisu."),
                                A.FileFormat == kifCsv ? QStringLiteral("Wiersze") : QStringLiteral("Pozycje ZOiS"),
                                faultyLines.join(QStringLiteral(", "))));
        A.OpeningBlocked = true;
    }
    // The flag stands last in the condition below, so additions go on after a failure, while a
    // single failure keeps the result false.
    bool inRange = true;
    for (const TKrImportRow& r : A.Rows)
        if (r.InOpening)
            inRange = KrAddAmount(A.TotalDebit, r.OpeningDebit) && KrAddAmount(A.TotalCredit, r.OpeningCredit) && inRange;
    if (!inRange) {
        // A total past the amount range is never wrapped: the balance is refused.
        A.TotalDebit = A.TotalCredit = Currency();
        AddImportMessage(kimError, 0, QString(),
                         QStringLiteral("Suma bilansu otwarcia przekracza zakres kwot - dokument BO nie zostanie przekazany do zapisu."));
        A.OpeningBlocked = true;
    } else if (!A.IsBalanced()) {
        AddImportMessage(kimError, 0, QString(),
                         Format(QStringLiteral("Bilans otwarcia niezbilansowany: Wn %s, Ma %s, różnica %s - dokument BO nie "
                                               "zostanie przekazany do zapisu."),
                                FormatImportAmount(A.TotalDebit), FormatImportAmount(A.TotalCredit),
                                FormatImportAmount(A.Difference())));
        A.OpeningBlocked = true;
    }
    // Without a writer the accounts can still be imported, so this is a warning and leaves
    // OpeningBlocked as it is.
    if (A.HasOpening() && !A.OpeningWritable)
        AddImportMessage(kimWarning, 0, QString(),
                         QStringLiteral("Zapis dokumentów księgowych jest niedostępny - bilans otwarcia nie zostanie zapisany, "
                                        "import obejmie tylko plan kont."));
}

// ---- The importer ----

TKrImporter::TKrImporter(TKrRepository* ARepository, qint32 AYearId) : FRepository(ARepository)
{
    // The repository is used by plain pointer and has to outlive the importer.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Import planu kont wymaga repozytorium ksiąg."));
    if (!FRepository->FindYear(AYearId, FYear))
        throw EKrError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
}

TKrImportAnalysis TKrImporter::NewAnalysis(const QString& AFileName)
{
    // The year is read again for each analysis, so a year closed since the importer was built is
    // noticed. If it is no longer found, the earlier copy stays in use, and Import reports its
    // absence.
    TKrYear year;
    if (FRepository->FindYear(FYear.Id, year))
        FYear = year;
    TKrImportAnalysis a;
    a.FileName = AFileName;
    a.YearId = FYear.Id;
    a.YearClosed = FYear.IsClosed();
    // Records whether a writer is set at this moment, so it has to be assigned before the analysis
    // for the preview to offer the opening balance.
    a.OpeningWritable = static_cast<bool>(FWriter);
    return a;
}

TKrImportAnalysis TKrImporter::AnalyzeFile(const QString& AFileName)
{
    // A false result means that the streamed reading does not apply or could not finish, not that
    // the file is bad. The file is then read from the start in one piece, and this second way
    // reports the errors.
    TKrImportAnalysis streamed;
    if (AnalyzeXmlStream(AFileName, streamed))
        return streamed;
    QString reason;
    QByteArray bytes;
    try {
        bytes = ReadOutsideFile(AFileName, MaxFileSize);
    } catch (const EOutsideFileError& e) {
        reason = e.Reason();
    }
    if (reason.isEmpty()) {
        QString encoding;
        QString text = DecodeImportBytes(bytes, encoding);
        bytes = QByteArray(); // the bytes are not needed once decoded
        return Analyze(std::move(text), AFileName, encoding);
    }
    // The format stays unset in this analysis, so it carries the error text and Import refuses it.
    TKrImportAnalysis a = NewAnalysis(AFileName);
    a.Messages.append({kimError, 0, QString(), QString(),
                       Format(QStringLiteral("Nie można odczytać pliku %s: %s"), KrFileNameOnly(AFileName), reason)});
    return a;
}

TKrImportAnalysis TKrImporter::AnalyzeBytes(const QByteArray& ABytes, const QString& AFileName)
{
    QString encoding;
    QString text = DecodeImportBytes(ABytes, encoding);
    return Analyze(std::move(text), AFileName, encoding);
}

TKrImportAnalysis TKrImporter::AnalyzeText(const QString& AText, const QString& AFileName)
{
    return Analyze(AText, AFileName, QStringLiteral("tekst"));
}

TKrImportAnalysis TKrImporter::Analyze(QString AText, const QString& AFileName, const QString& AEncoding)
{
    TKrImportAnalysis a = NewAnalysis(AFileName);
    a.Encoding = AEncoding;
    // A mark can still be here after UTF-16 decoding or in text handed in directly. It is removed
    // before hashing and before the first character is examined.
    if (AText.startsWith(QChar(0xFEFF)))
        AText.remove(0, 1);
    // The run works on a through a reference, so both returns below hand back what the steps
    // wrote.
    TAnalysisRun run{a, FYear, {}, {}, {}, {}};
    if (AText.trimmed().isEmpty()) {
        run.AddImportMessage(kimError, 0, QString(), QStringLiteral("Plik jest pusty."));
        return a;
    }
    a.ContentHash = KrSha256Hex(AText);
    qsizetype first = 0;
    while (first < AText.size() && AText[first].isSpace())
        ++first;
    // The blank test above guarantees that a visible character exists, so this index is in range.
    if (AText[first] == u'<')
        run.AnalyzeXml(AText);
    else
        run.AnalyzeCsv(AText);
    FinishAnalysis(run);
    return a;
}

void TKrImporter::FinishAnalysis(TAnalysisRun& ARun)
{
    TKrImportAnalysis& a = ARun.A;
    TAnalysisRun& run = ARun;
    // An unrecognised file keeps just the messages of its reader; without rows of a known format
    // the steps have nothing to work on.
    if (!a.Recognized())
        return;
    run.CheckYear();
    for (const TKrAccount& account : FRepository->GetAccounts(FYear.Id))
        run.Chart.insert(account.Number, account);
    // The order matters. Classifying needs final numbers, parents need the states, kinds need
    // checked markers, and the opening balance needs the complete rows with their final states.
    run.ResolveNumbers();
    run.ClassifyRows();
    run.ValidateMarkers();
    run.AddMissingParents();
    run.DeriveKinds();
    run.CheckOpeningBalance();
    std::stable_sort(a.Messages.begin(), a.Messages.end(),
                     [](const TKrImportMessage& A, const TKrImportMessage& B) { return A.Line < B.Line; });
}

namespace {

// Strict UTF-8 (no overlong forms, surrogates or code points past U+10FFFF) checked piece by piece.
class TKrUtf8Check {
public:
    bool Feed(const unsigned char* AData, qsizetype ASize)
    {
        // The state lives in the members, so a character may be split between two calls. Once an
        // error is found FValid stays false, and further data is not examined.
        for (qsizetype i = 0; i < ASize && FValid; ++i) {
            if (FNeed == 0) {
                // Mostly ASCII: eight bytes at a time while none has its high bit set.
                std::uint64_t word = 0;
                // Runs only between characters, when no continuation byte is awaited. Copying the
                // bytes into a word avoids a misaligned read, and a set high bit in any of them
                // sends the loop back to single bytes.
                while (ASize - i >= 8 && (std::memcpy(&word, AData + i, 8), (word & 0x8080808080808080ull) == 0))
                    i += 8;
                if (i >= ASize)
                    break;
            }
            const unsigned char b = AData[i];
            if (FNeed == 0) {
                if (b < 0x80)
                    continue;
                // The usual range is set first and then narrowed for four lead bytes: after E0 the
                // next byte starts at A0 and after F0 at 90, which excludes overlong forms; after
                // ED it ends at 9F, which excludes surrogates, and after F4 at 8F, which keeps to
                // U+10FFFF.
                FLow = 0x80;
                FHigh = 0xBF;
                if (b >= 0xC2 && b <= 0xDF) {
                    FNeed = 1;
                } else if (b >= 0xE0 && b <= 0xEF) {
                    FNeed = 2;
                    if (b == 0xE0)
                        FLow = 0xA0;
                    else if (b == 0xED)
                        FHigh = 0x9F;
                } else if (b >= 0xF0 && b <= 0xF4) {
                    FNeed = 3;
                    if (b == 0xF0)
                        FLow = 0x90;
                    else if (b == 0xF4)
                        FHigh = 0x8F;
                } else {
                    FValid = false;
                }
                continue;
            }
            if (b < FLow || b > FHigh) {
                FValid = false;
                continue;
            }
            // The narrower range concerns just the byte right after the lead. For E2 82 AC the
            // count goes from 2 to 1 to 0, and the last byte is tested against the usual range.
            FLow = 0x80;
            FHigh = 0xBF;
            --FNeed;
        }
        return FValid;
    }
    // To be asked at the end of the input: data that stops inside a character is valid so far but
    // not complete.
    bool Complete() const { return FValid && FNeed == 0; }

private:
    bool FValid = true;
    int FNeed = 0;
    unsigned char FLow = 0x80;
    unsigned char FHigh = 0xBF;
};

// Raised from inside the streaming read when the file turns out not to be UTF-8: it is then read whole.
struct TKrNotUtf8 {};

// SHA-256 of the bytes handed over, computed on a thread of its own while the caller parses: hashing a
// large file costs about as much as parsing it. At most a few blocks wait at a time.
class TKrBackgroundSha256 {
public:
    TKrBackgroundSha256() : FThread([this] { Run(); }) {}
    // Joins the worker even when parsing leaves by an exception; destroying a thread that is still
    // joinable would end the program.
    ~TKrBackgroundSha256() { Stop(); }
    // The worker holds a pointer to this object, so a copy could not take it over.
    TKrBackgroundSha256(const TKrBackgroundSha256&) = delete;
    TKrBackgroundSha256& operator=(const TKrBackgroundSha256&) = delete;

    void Add(const char* AData, qint64 ASize)
    {
        if (FPending.capacity() == 0)
            FPending.reserve(static_cast<size_t>(Block));
        // The caller's buffer is copied, so it may be reused as soon as Add returns. A block is
        // passed on once it reaches a mebibyte and can be larger, because an addition is not
        // split.
        FPending.insert(FPending.end(), AData, AData + ASize);
        if (static_cast<qsizetype>(FPending.size()) >= Block)
            Flush();
    }
    QString HexResult()
    {
        // The last partial block is queued first, then the worker drains the queue and ends, and
        // only after the join is the hash read, so no lock is needed for it. Add must not be
        // called afterwards, as nobody would take the blocks.
        Flush();
        Stop();
        return QString::fromLatin1(FHash.result().toHex());
    }

private:
    static constexpr qsizetype Block = qsizetype(1) << 20;
    static constexpr size_t MaxWaiting = 8;

    void Flush()
    {
        if (FPending.empty())
            return;
        std::unique_lock lock(FMutex);
        // Waits while eight blocks are queued, so a parser faster than the hashing cannot fill
        // memory with the file.
        FRoom.wait(lock, [this] { return FQueue.size() < MaxWaiting; });
        FQueue.push_back(std::move(FPending));
        // A hashed block is filled again: fresh memory for every megabyte costs more than copying into it.
        FPending.clear();
        if (!FFree.empty()) {
            FPending = std::move(FFree.back());
            FFree.pop_back();
        }
        FWork.notify_one();
    }
    void Stop()
    {
        // HexResult stops the worker and the destructor calls Stop again; the second call finds
        // nothing to join.
        if (!FThread.joinable())
            return;
        {
            // The flag changes under the mutex, so the worker cannot check it, miss the change and
            // then sleep through the notification.
            const std::lock_guard lock(FMutex);
            FDone = true;
        }
        FWork.notify_one();
        FThread.join();
    }
    void Run()
    {
        for (;;) {
            std::vector<char> block;
            {
                std::unique_lock lock(FMutex);
                FWork.wait(lock, [this] { return !FQueue.empty() || FDone; });
                // The worker leaves only with an empty queue, so blocks queued before FDone was
                // set are still hashed.
                if (FQueue.empty())
                    return;
                block = std::move(FQueue.front());
                FQueue.pop_front();
            }
            // One place in the queue is free, so a waiting Flush may go on. The hashing that
            // follows runs without the lock, which lets the parser queue more blocks meanwhile.
            FRoom.notify_one();
            FHash.addData(QByteArrayView(block.data(), static_cast<qsizetype>(block.size())));
            block.clear();
            const std::lock_guard lock(FMutex);
            FFree.push_back(std::move(block));
        }
    }

    QCryptographicHash FHash{QCryptographicHash::Sha256};
    std::vector<char> FPending;
    std::deque<std::vector<char>> FQueue;
    std::vector<std::vector<char>> FFree; // hashed blocks, their memory kept
    std::mutex FMutex;
    std::condition_variable FWork;
    std::condition_variable FRoom;
    bool FDone = false;
    std::thread FThread; // last: it starts once everything it uses is built
};

} // namespace

bool TKrImporter::AnalyzeXmlStream(const QString& AFileName, TKrImportAnalysis& AResult)
{
    // Returns false in each case that the whole-file reading should handle, and leaves AResult
    // untouched then. True means that AResult holds a finished analysis, which may consist of an
    // XML error.
    std::unique_ptr<TOutsideFileStream> file;
    try {
        file = std::make_unique<TOutsideFileStream>(AFileName, MaxFileSize);
    } catch (const EOutsideFileError&) {
        return false; // the whole-file reading reports it
    }
    // The start decides: UTF-8 (a byte-order mark allowed), white space, then "<".
    constexpr qint64 piece = qint64(1) << 20;
    QByteArray head(static_cast<qsizetype>(piece), Qt::Uninitialized);
    qint64 filled = 0;
    try {
        // A read may return fewer bytes than asked for, so it repeats until the first mebibyte is
        // full or the file ends.
        for (qint64 n; filled < head.size() && (n = file->Read(head.data() + filled, head.size() - filled)) > 0;)
            filled += n;
    } catch (const EOutsideFileError&) {
        return false;
    }
    head.truncate(static_cast<qsizetype>(filled));
    qsizetype start = 0;
    const bool bom = head.startsWith("\xEF\xBB\xBF");
    if (bom)
        start = 3;
    // The hash covers the text without the mark, as the text of the whole-file reading does.
    const qsizetype hashFrom = start;
    // A second mark is left to the whole-file reading, which removes it as a character of the
    // text.
    if (head.mid(start, 3) == "\xEF\xBB\xBF")
        return false;
    while (start < head.size() && (head[start] == ' ' || head[start] == '\t' || head[start] == '\r' || head[start] == '\n'))
        ++start;
    // Anything that does not start with "<" is no XML in UTF-8; CSV and UTF-16 files leave here.
    if (start >= head.size() || head[start] != '<')
        return false;
    qsizetype from = start;
    if (head.mid(start, 5) == "<?xml") {
        // The declaration may name another encoding; the text is taken as UTF-8 all the same, as when read whole.
        const qsizetype end = head.indexOf("?>", start);
        // The declaration does not end within the first piece, so the start cannot be cut off
        // here.
        if (end < 0)
            return false;
        from = end + 2;
    }
    TKrUtf8Check utf8;
    TKrBackgroundSha256 hash;
    const auto take = [&](const char* AData, qint64 ASize) {
        // The check comes before the hashing, so bytes that are not UTF-8 stop the reading at
        // once. The exception passes through the parser and is caught around the parse call.
        if (!utf8.Feed(reinterpret_cast<const unsigned char*>(AData), ASize))
            throw TKrNotUtf8();
        hash.Add(AData, ASize);
    };
    // The parser does not get the blank start and the declaration, but the hash and the check must
    // cover them. With a mark of 3 bytes and a declaration ending at 41, bytes 3 to 40 are handed
    // over here.
    take(head.constData() + hashFrom, from - hashFrom);
    qsizetype headAt = from;
    const TXmlDocument::TReadProc read = [&](char* ABuffer, qint64 ASize) -> qint64 {
        qint64 n = 0;
        // The bytes read ahead are served first, starting after the declaration, and only then
        // does reading go on from the file, so nothing is lost or read twice.
        if (headAt < head.size()) {
            n = std::min<qint64>(ASize, head.size() - headAt);
            std::memcpy(ABuffer, head.constData() + headAt, static_cast<size_t>(n));
            headAt += n;
        } else {
            n = file->Read(ABuffer, ASize);
        }
        // No bytes means the end of the file, the one moment when a character cut in half can be
        // told from one split between reads.
        if (n > 0)
            take(ABuffer, n);
        else if (!utf8.Complete())
            throw TKrNotUtf8();
        return n;
    };

    TKrImportAnalysis a = NewAnalysis(AFileName);
    a.Encoding = bom ? QStringLiteral("UTF-8 z BOM") : QStringLiteral("UTF-8");
    TAnalysisRun run{a, FYear, {}, {}, {}, {}};
    TXmlDocument doc;
    try {
        // Of a JPK only the header and the ZOiS are read; the journal is parsed past, never held.
        doc = TXmlDocument::ParseStreamKeeping(read, [](const QString& AName) {
            return AName == QLatin1String("Naglowek") || AName == QLatin1String("ZOiS");
        });
    } catch (const TKrNotUtf8&) {
        return false;
    } catch (const EOutsideFileError&) {
        return false;
    } catch (const EXmlError& e) {
        // The rest is read for the hash and the encoding, as the whole-file reading would have them.
        try {
            QByteArray rest(static_cast<qsizetype>(piece), Qt::Uninitialized);
            // The loop needs no body, since read itself passes the bytes to the check and the
            // hash. If they prove not to be UTF-8, the XML error is dropped and the file is
            // decoded anew in another encoding.
            while (read(rest.data(), rest.size()) > 0) {
            }
        } catch (const TKrNotUtf8&) {
            return false;
        } catch (const EOutsideFileError&) {
            return false;
        }
        a.ContentHash = hash.HexResult();
        run.AddImportMessage(kimError, 0, QString(), QStringLiteral("Plik nie jest poprawnym plikiem XML: ") + e.Message().trimmed());
        AResult = std::move(a);
        return true;
    }
    a.ContentHash = hash.HexResult();
    run.AnalyzeXmlDocument(doc);
    FinishAnalysis(run);
    AResult = std::move(a);
    return true;
}

namespace {

QString KrShortAmount(Currency AAmount)
{
    QString t = AAmount.ToPlainString(4);
    // Zeros are cut only after a decimal point, so "100.5000" becomes "100.5" and "100.0000"
    // becomes "100", while a whole "100" keeps its zeros.
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

} // namespace

TKrImportReport TKrImporter::Import(TKrImportAnalysis AAnalysis, const QString& AUser)
{
    TKrImportReport report;
    if (!AAnalysis.Recognized())
        throw EKrError(QStringLiteral("Plik nie został rozpoznany - wskaż plik CSV, JPK_KR albo JPK_KR_PD."));
    // Account ids, kinds and markers in the analysis were settled for one year and mean nothing in
    // another.
    if (AAnalysis.YearId != FYear.Id)
        throw EKrError(QStringLiteral("Analiza pliku dotyczy innego roku obrotowego - wskaż plik ponownie."));
    // Time may have passed since the preview, so the year is read again and its closing is checked
    // once more before anything is written.
    TKrYear year;
    if (!FRepository->FindYear(FYear.Id, year))
        throw EKrError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), FYear.Id));
    FYear = year;
    if (FYear.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty - import nie jest możliwy."), FYear.DisplayName()));
    report.Messages = AAnalysis.Messages;
    // Reads the analysis as CanImport does, but tests the writer itself and not the flag stored
    // during the analysis.
    const bool writeOpening = AAnalysis.HasOpening() && !AAnalysis.OpeningBlocked && FWriter && !AAnalysis.TotalDebit.IsZero();
    TKrPeriod openingPeriod;
    // Period number 0 holds the opening balance. It is looked up before the transaction starts, so
    // its absence stops the import with nothing written.
    if (writeOpening && !FRepository->FindPeriodByNumber(FYear.Id, 0, openingPeriod))
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s nie ma okresu bilansu otwarcia."), FYear.DisplayName()));

    auto addMessage = [&](TKrImportMessageKind AKind, int ALine, const QString& AAccount, const QString& AText) {
        report.Messages.append({AKind, ALine, ImportLocationText(AAnalysis.FileFormat, ALine), AAccount, AText});
    };
    const QString fileName = KrFileNameOnly(AAnalysis.FileName);
    FRepository->InTransaction([&] {
        // Maps account numbers to ids from three sources: accounts just added, accounts found in
        // the chart, and rows the analysis marked as existing. The opening entries take their ids
        // from here.
        QHash<QString, qint32> ids;
        // The chart is read once and the new accounts added in one batch, not looked up and saved one by one.
        QHash<QString, TKrAccount> chart;
        for (TKrAccount& a : FRepository->GetAccounts(FYear.Id))
            chart.insert(a.Number, std::move(a));
        TKrAccounts added;
        added.reserve(AAnalysis.Rows.size());
        QHash<QString, qsizetype> queued;
        queued.reserve(AAnalysis.Rows.size());
        QList<const TKrImportRow*> repeated; // a number twice: the second finds the first added, as one by one
        // Upper levels come first, so the batch lists a parent ahead of its children.
        for (int i : AAnalysis.CreationOrder()) {
            const TKrImportRow& r = AAnalysis.Rows[i];
            const QString number = NormalizeAccountNumber(r.Number);
            if (queued.contains(number)) {
                repeated.append(&r);
                continue;
            }
            // The chart may have gained this account since the analysis. It is then left as it is
            // and reported as skipped, and its id still serves the opening entries.
            const auto existing = chart.constFind(number);
            if (existing != chart.constEnd()) {
                report.Skipped.append(*existing);
                ids.insert(existing->Number, existing->Id);
                addMessage(kimWarning, r.Line, r.Number, QStringLiteral("Konto dodano w międzyczasie do planu kont - pominięte."));
                continue;
            }
            TKrAccount a;
            InitKrAccount(a, FYear.CompanyId, FYear.Id);
            a.Number = r.Number;
            a.Name = r.Name;
            a.Kind = r.Kind;
            a.MarkerS12_1 = r.MarkerS12_1;
            a.MarkerS12_2 = r.MarkerS12_2;
            a.MarkerS12_3 = r.MarkerS12_3;
            // Remembers the position the account is about to take in added, so that a repeated
            // number can find it after the batch is saved.
            queued.insert(number, added.size());
            added.append(a);
        }
        // The ids are read from the same list right after this call, so AddAccounts has to fill
        // them in.
        FRepository->AddAccounts(added, AUser);
        report.Added = added; // shared, not copied account by account
        ids.reserve(added.size());
        for (const TKrAccount& a : std::as_const(added))
            ids.insert(a.Number, a.Id);
        for (const TKrImportRow* r : std::as_const(repeated)) {
            const TKrAccount& first = added.at(queued.value(NormalizeAccountNumber(r->Number)));
            report.Skipped.append(first);
            addMessage(kimWarning, r->Line, r->Number, QStringLiteral("Konto dodano w międzyczasie do planu kont - pominięte."));
        }
        for (const TKrImportRow& r : AAnalysis.Rows) {
            TKrAccount a;
            // An account deleted since the analysis is not found and gets no id. If its row
            // carries an opening amount, the lookup further down stops the import.
            if (r.State == kirExisting && FRepository->FindAccount(r.AccountId, a)) {
                report.Skipped.append(a);
                ids.insert(a.Number, a.Id);
            }
        }
        if (writeOpening) {
            TKrDocument d;
            InitKrDocument(d, FYear.CompanyId, FYear.Id);
            d.PeriodId = openingPeriod.Id;
            d.DocumentKind = QStringLiteral("BO");
            d.DocumentNumber = QStringLiteral("BO ") + FYear.DisplayName();
            // The operation, document and posting dates are all the first day of the year.
            d.OperationDate = d.DocumentDate = d.PostingDate = FYear.DateFrom;
            d.Description = QStringLiteral("Bilans otwarcia – import z ") + (fileName.isEmpty() ? QStringLiteral("pliku") : fileName);
            d.Source = kskOpeningBalance;
            d.CreatedBy = AUser;
            d.CreatedAt = FRepository->CurrentTime();
            // Builds a text from the year, the file name and each entry, to be hashed when the
            // analysis has no hash of the content. An entry adds the number, the side and the
            // short amount, so a different amount gives a different key.
            QString key = QString::number(FYear.Id) + u'|' + fileName;
            for (const TKrImportRow& r : AAnalysis.Rows) {
                if (!r.InOpening)
                    continue;
                const auto id = ids.constFind(r.Number);
                // Leaving out the entry would post an unbalanced document, so a missing account
                // ends the whole import with an error.
                if (id == ids.constEnd())
                    throw EKrError(Format(QStringLiteral("Brak konta %s w planie kont - bilans otwarcia nie może zostać zapisany."),
                                          r.Number));
                // A row can give two entries, one for each side, or one when the other amount is
                // zero.
                for (TKrSide side : {ksDebit, ksCredit}) {
                    const Currency amount = side == ksDebit ? r.OpeningDebit : r.OpeningCredit;
                    if (amount.IsZero())
                        continue;
                    d.AddEntry(side, id.value(), amount, QString());
                    // AddEntry receives just the id, so the number is set on the entry it has
                    // appended.
                    d.Entries.last().AccountNumber = r.Number;
                    key += u'|' + r.Number + KrSideCaption(side) + KrShortAmount(amount);
                }
            }
            d.SourceHash = AAnalysis.ContentHash.isEmpty() ? KrSha256Hex(key) : AAnalysis.ContentHash;
            // The writer gets the document by changeable reference. The copy for the report is
            // taken afterwards, so it holds whatever the writer set.
            FWriter(d, AUser);
            report.OpeningBalance = d;
            report.OpeningPassed = true;
            addMessage(kimInfo, 0, QString(),
                       Format(QStringLiteral("Bilans otwarcia przekazany do zapisu: zapisów %d, Wn %s, Ma %s."),
                              static_cast<int>(d.Entries.size()), FormatImportAmount(d.DebitTotal()),
                              FormatImportAmount(d.CreditTotal())));
        } else if (AAnalysis.HasOpening()) {
            // The file had opening amounts but no document was written. Only the blocked case adds
            // an error here; a missing writer was already reported by the analysis if none was set
            // then, and those messages were copied to the report.
            report.OpeningSkipped = true;
            if (AAnalysis.OpeningBlocked)
                addMessage(kimError, 0, QString(),
                           QStringLiteral("Dokument bilansu otwarcia nie został przekazany do zapisu - popraw błędy w pliku i "
                                          "zaimportuj go ponownie (dodane konta zostaną pominięte)."));
        }
    });
    return report;
}
