#include "finance/statements/uBankStatement.h"

#include "platform/crypto/Crypto.h"
#include "platform/rtl/CodePage1250.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <QRegularExpression>
#include <QString>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <new>
#include <type_traits>

namespace {

const QString& StmtPlnPrefix()
{
    static const QString s = QStringLiteral("PL");
    return s;
}

} // namespace

TDateTime OperationDate(const TBankOperation& AOperation)
{
    return AOperation.BookingDate != 0 ? AOperation.BookingDate : AOperation.ValueDate;
}

QString OperationText(const TBankOperation& AOperation)
{
    QString r = AOperation.CounterpartyName.trimmed();
    const QString title = AOperation.Title.trimmed();
    if (!title.isEmpty())
        r = r.isEmpty() ? title : r + QStringLiteral(" - ") + title;
    return r;
}

Currency StatementTurnover(const TBankStatement& AStatement)
{
    Currency sum;
    for (const TBankOperation& op : AStatement.Operations)
        sum += op.Amount;
    return sum;
}

bool IsStatementBalanced(const TBankStatement& AStatement)
{
    if (!AStatement.HasOpening || !AStatement.HasClosing)
        return true;
    return AStatement.OpeningBalance + StatementTurnover(AStatement) == AStatement.ClosingBalance;
}

QString BankDocumentKindText(TBankDocumentKind AKind)
{
    switch (AKind) {
    case bdkSale: return QStringLiteral("Faktura sprzedaży");
    case bdkPurchase: return QStringLiteral("Faktura zakupu");
    case bdkLedger: return QStringLiteral("Zapis KPiR");
    case bdkZus: return QStringLiteral("Zapłata ZUS");
    }
    throw EBankStatementError(Format(QStringLiteral("Nieznany rodzaj dokumentu: %d."), static_cast<int>(AKind)));
}

int BankDocumentKindCode(TBankDocumentKind AKind)
{
    return static_cast<int>(AKind) + 1;
}

TBankDocumentKind BankDocumentKindOfCode(int ACode)
{
    switch (ACode) {
    case 2: return bdkPurchase;
    case 3: return bdkLedger;
    case 4: return bdkZus;
    default: return bdkSale;
    }
}

QString BankDocumentText(const TBankDocument& ADocument)
{
    QString r = BankDocumentKindText(ADocument.Kind) + u' ' + ADocument.Number;
    const QString party = ADocument.PartyName.trimmed();
    if (!party.isEmpty())
        r += QStringLiteral(" - ") + party;
    return r;
}

QString BankDocumentCurrency(const TBankDocument& ADocument)
{
    const QString c = ADocument.CurrencyCode.trimmed().toUpper();
    return c.isEmpty() ? QStringLiteral("PLN") : c;
}

int IndexOfBankDocument(const TBankDocuments& ADocuments, TBankDocumentKind AKind, qint32 AId)
{
    for (size_t i = 0; i < ADocuments.size(); ++i)
        if (ADocuments[i].Kind == AKind && ADocuments[i].Id == AId)
            return static_cast<int>(i);
    return -1;
}

void* AllocateBankOperations(std::size_t ABytes)
{
    if (ABytes >= BankHugePage)
        return MapBankHugePages(ABytes);
    void* data = std::malloc(ABytes == 0 ? 1 : ABytes);
    if (data == nullptr)
        throw std::bad_alloc();
    return data;
}

void FreeBankOperations(void* AData, std::size_t ABytes) noexcept
{
    if (ABytes >= BankHugePage)
        UnmapBankHugePages(AData, ABytes);
    else
        std::free(AData);
}

QString DecodeStatementText(const QByteArray& ABytes)
{
    QByteArray bytes = ABytes;
    if (bytes.size() > 2 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString utf8 = QString::fromUtf8(bytes);
    if (!utf8.contains(QChar(0xFFFD)))
        return utf8;
    return DecodeCp1250(bytes);
}

namespace {

QString StmtNormalizeAccount(QStringView AText)
{
    QString r;
    // Plain ASCII, as accounts nearly always are, is upper-cased in place; anything else takes the full mapping.
    if (std::all_of(AText.begin(), AText.end(), [](QChar c) { return c.unicode() < 128; })) {
        r.resize(AText.size());
        QChar* out = r.data();
        qsizetype n = 0;
        for (const QChar c : AText) {
            const char16_t u = c.unicode();
            if (u >= u'a' && u <= u'z')
                out[n++] = QChar(u - u'a' + u'A');
            else if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
                out[n++] = c;
        }
        r.truncate(n);
    } else {
        r.reserve(AText.size());
        for (const QChar c : AText.toString().toUpper())
            if (c.isLetter() || c.isDigit())
                r += c;
    }
    if (r.size() == 28 && r.startsWith(StmtPlnPrefix()))
        r.remove(0, 2);
    return r;
}

} // namespace

QString NormalizeBankAccount(const QString& AText)
{
    return StmtNormalizeAccount(AText);
}

bool TryParseInvariantAmount(const QString& AText, Currency& AValue)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(AText).hasMatch())
        return false;
    return Currency::TryFromString(AText, AValue);
}

Currency ParseStatementAmount(const QString& AText)
{
    QString s = AText.trimmed();
    const qsizetype comma = s.indexOf(u',');
    if (comma >= 0)
        s[comma] = u'.';
    if (s.endsWith(u'.'))
        s += u'0';
    Currency v;
    if (!TryParseInvariantAmount(s, v))
        throw EBankStatementError(Format(QStringLiteral("Błędna kwota w wyciągu: %s"), AText));
    return v;
}

TDateTime ParseStatementDate(const QString& AText)
{
    static const QRegularExpression sixDigits(QStringLiteral("^\\d{6}$"));
    if (sixDigits.match(AText).hasMatch()) {
        const QDate d(2000 + AText.left(2).toInt(), AText.mid(2, 2).toInt(), AText.mid(4, 2).toInt());
        if (d.isValid())
            return DateTimeFromQDate(d);
    }
    throw EBankStatementError(Format(QStringLiteral("Błędna data w wyciągu: %s"), AText));
}

namespace {

QString StmtDetailsAccountSlow(QStringView A38, QStringView A30, QStringView A31)
{
    QString account = StmtNormalizeAccount(A38);
    if (account.isEmpty()) {
        account = StmtNormalizeAccount(A31);
        if (account.size() < 26) {
            QString both = A30.toString();
            both += A31;
            account = StmtNormalizeAccount(both);
        }
    }
    return account;
}

QChar StmtUpper(QChar AChar)
{
    const char16_t u = AChar.unicode();
    if (u < 128)
        return u >= u'a' && u <= u'z' ? QChar(u - u'a' + u'A') : AChar;
    return AChar.toUpper();
}

// Where AMarker (upper case) stands in ATitle upper-cased a code unit at a time, from AFrom; -1 when nowhere.
qsizetype StmtUpperIndexOf(QStringView ATitle, QStringView AMarker, qsizetype AFrom = 0)
{
    const qsizetype n = AMarker.size();
    for (qsizetype i = AFrom; i + n <= ATitle.size(); ++i) {
        qsizetype k = 0;
        while (k < n && StmtUpper(ATitle[i + k]) == AMarker[k])
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

QString StmtSplitPaymentField(QStringView ATitle, QStringView AMarker, QStringView AStop)
{
    const qsizetype at = StmtUpperIndexOf(ATitle, AMarker);
    if (at < 0)
        return {};
    const qsizetype start = at + AMarker.size();
    const qsizetype stop = StmtUpperIndexOf(ATitle, AStop, start);
    return (stop < 0 ? ATitle.mid(start) : ATitle.mid(start, stop - start)).trimmed().toString();
}

// The split payment of ATitle, the operation's title as it stands.
void StmtParseSplitPayment(TBankOperation& AOperation, QStringView ATitle)
{
    if (StmtUpperIndexOf(ATitle, u"/VAT/") < 0 || StmtUpperIndexOf(ATitle, u"/INV/") < 0)
        return;
    AOperation.SplitPayment = true;
    QString vat = StmtSplitPaymentField(ATitle, u"/VAT/", u"/");
    const qsizetype comma = vat.indexOf(u',');
    if (comma >= 0)
        vat[comma] = u'.';
    Currency v;
    if (TryParseInvariantAmount(vat, v))
        AOperation.SplitVat = v;
    AOperation.SplitTaxId = StmtSplitPaymentField(ATitle, u"/IDC/", u"/");
    AOperation.SplitInvoice = StmtSplitPaymentField(ATitle, u"/INV/", u"/TXT/");
}

} // namespace

void ParseSplitPayment(TBankOperation& AOperation)
{
    const QString title = AOperation.Title;
    StmtParseSplitPayment(AOperation, title);
}

namespace {

// "yyyymmdd" of a day, appended: twice per operation of a large file, without a pattern to parse.
void StmtAppendDateKey(QString& AText, TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    const int digits[8] = {y / 1000 % 10, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, d / 10, d % 10};
    for (const int digit : digits)
        AText += QChar(u'0' + digit);
}

} // namespace

QString BankDateKeyText(TDateTime ADate)
{
    QString r;
    r.reserve(8);
    StmtAppendDateKey(r, ADate);
    return r;
}

QString BankOperationKey(const QString& ABaseText, int AOccurrence)
{
    return QString::fromLatin1(Sha256((ABaseText + u'#' + QString::number(AOccurrence)).toUtf8()).toHex());
}

namespace {

bool Mt940HasBody(const QString& AText)
{
    static const QRegularExpression body(QStringLiteral("(^|[\\r\\n]):(61|60F|60M):"));
    return body.match(AText).hasMatch();
}

} // namespace

bool IsMt940Text(const QString& AText)
{
    static const QRegularExpression header(QStringLiteral("(^|[\\r\\n{]):(20|25):"));
    return header.match(AText).hasMatch() && Mt940HasBody(AText);
}

QString Mt940FragmentProblem(const QString& AText)
{
    // The reader takes a statement by its :20: or :25: field; balances and operations without either are a fragment.
    if (!Mt940HasBody(AText) || IsMt940Text(AText))
        return QString();
    return QStringLiteral("Plik wygląda na wyciąg MT940 (ma pola sald albo operacji), ale brakuje w nim pól :20: (numer wyciągu) "
                          "i :25: (numer rachunku) - to nie jest cały wyciąg. Wyeksportuj z banku cały plik MT940.");
}

namespace {

// One copy of each of the few short texts a file repeats on every operation (transaction types, codes):
// the operations share it instead of holding a block each.
class TStmtSharedTexts {
public:
    QString Of(QStringView AText)
    {
        for (const QString& s : FTexts)
            if (QStringView(s) == AText)
                return s;
        QString s = AText.toString();
        if (FTexts.size() < 64)
            FTexts.push_back(s);
        return s;
    }

private:
    std::vector<QString> FTexts;
};

// Letters and digits of plain ASCII AText upper-cased onto AOut (room for AMax); -1 for anything else.
qsizetype StmtAsciiAccountChars(QStringView AText, char16_t* AOut, qsizetype AMax)
{
    qsizetype n = 0;
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        if (u >= 128)
            return -1;
        const bool lower = u >= u'a' && u <= u'z';
        if (!lower && !(u >= u'A' && u <= u'Z') && !(u >= u'0' && u <= u'9'))
            continue;
        if (n == AMax)
            return -1;
        AOut[n++] = lower ? static_cast<char16_t>(u - u'a' + u'A') : u;
    }
    return n;
}

// The counterparty's account of the :86: field: sub-field 38, else 31, else 30 and 31 joined when 31 alone
// is too short for an account. Plain ASCII is normalised on the stack.
template <typename TMake> TBankText StmtDetailsAccount(QStringView A38, QStringView A30, QStringView A31, const TMake& AMake)
{
    char16_t buffer[96];
    const auto made = [&](qsizetype ASize) {
        if (ASize == 0)
            return TBankText();
        const qsizetype from = ASize == 28 && buffer[0] == u'P' && buffer[1] == u'L' ? 2 : 0;
        return AMake(QStringView(buffer + from, ASize - from));
    };
    const qsizetype n38 = StmtAsciiAccountChars(A38, buffer, 96);
    if (n38 < 0)
        return AMake(StmtDetailsAccountSlow(A38, A30, A31));
    if (n38 > 0)
        return made(n38);
    const qsizetype n31 = StmtAsciiAccountChars(A31, buffer, 96);
    if (n31 < 0)
        return AMake(StmtDetailsAccountSlow(A38, A30, A31));
    if (n31 - (n31 == 28 && buffer[0] == u'P' && buffer[1] == u'L' ? 2 : 0) >= 26)
        return made(n31);
    const qsizetype n30 = StmtAsciiAccountChars(A30, buffer, 96);
    const qsizetype rest = n30 < 0 ? -1 : StmtAsciiAccountChars(A31, buffer + n30, 96 - n30);
    if (rest < 0)
        return AMake(StmtDetailsAccountSlow(A38, A30, A31));
    return made(n30 + rest);
}

// The texts of one operation: UTF-8 in AArena when given (sub-fields as slices of the details' bytes), else
// QStrings.
class TStmtTexts {
public:
    explicit TStmtTexts(TBankTextArena* AArena) : FArena(AArena) {}

    TBankText Of(QStringView AText) const { return FArena != nullptr ? FArena->Add(AText) : TBankText(AText.toString()); }

    // The details: later texts that are parts of ADetails are kept as slices of it.
    TBankText Details(const QString& ADetails)
    {
        FWhole = QStringView();
        if (FArena == nullptr)
            return TBankText(ADetails);
        bool lone = false;
        TBankText t = FArena->Add(ADetails, &lone);
        if (lone)
            return t; // written as Qt writes a lone surrogate, which the byte counts of slices do not follow
        FAscii = t.Utf8Size() == ADetails.size();
        FWhole = ADetails;
        FWholeText = t;
        FUnits = 0;
        FBytes = 0;
        return t;
    }

    // APart, a view of the details or of any other text.
    TBankText Part(QStringView APart)
    {
        if (FWhole.isEmpty() || APart.isEmpty() || APart.data() < FWhole.data() || APart.data() + APart.size() > FWhole.data() + FWhole.size())
            return Of(APart);
        const qsizetype from = APart.data() - FWhole.data();
        if (FAscii)
            return FWholeText.Utf8Slice(from, APart.size());
        // Bytes counted from the last part's start when this one lies after it, as sub-fields mostly do.
        if (from < FUnits) {
            FUnits = 0;
            FBytes = 0;
        }
        FBytes += static_cast<qsizetype>(BankTextUtf8Size(FWhole.mid(FUnits, from - FUnits)));
        FUnits = from;
        return FWholeText.Utf8Slice(FBytes, static_cast<qsizetype>(BankTextUtf8Size(APart)));
    }

private:
    TBankTextArena* FArena;
    QStringView FWhole;
    TBankText FWholeText;
    bool FAscii = false;
    qsizetype FUnits = 0; // a place in the details and its offset in their UTF-8
    qsizetype FBytes = 0;
};

// Working strings of the :86: reader, kept by a file's reading from one operation to the next.
struct TStmtDetailsScratch {
    QString Joined; // only with an arena: without one the details share it
    QString Title;
    QString Name;
    // The sub-fields by number, and the joined text of one given twice; Used lists the numbers to clear.
    std::array<QStringView, 100> Sub;
    std::array<QString, 100> Repeated;
    std::vector<unsigned char> Used;
};

// The :86: field over its lines, read without a copy of each sub-field.
void StmtParseDetails(const QStringView* ALines, qsizetype ACount, TBankOperation& AOperation, TStmtSharedTexts* AShared,
                      TBankTextArena* AArena, TStmtDetailsScratch& AScratch)
{
    TStmtTexts texts(AArena);
    qsizetype size = 0;
    for (qsizetype i = 0; i < ACount; ++i)
        size += ALines[i].size();
    QString own;
    QString& joined = AArena != nullptr ? AScratch.Joined : own;
    joined.resize(0); // keeps the block
    joined.reserve(size);
    for (qsizetype i = 0; i < ACount; ++i)
        joined += ALines[i];
    QChar separator;
    qsizetype at = -1;
    for (qsizetype i = 0; i < 4 && i + 2 < joined.size(); ++i) {
        const QChar c = joined.at(i);
        if ((c == u'<' || c == u'?' || c == u'^' || c == u'~') && joined.at(i + 1).isDigit() && joined.at(i + 1).unicode() < 128
            && joined.at(i + 2).isDigit() && joined.at(i + 2).unicode() < 128) {
            separator = c;
            at = i;
            break;
        }
    }
    if (at < 0) {
        QString spaced;
        spaced.reserve(size + ACount);
        for (qsizetype i = 0; i < ACount; ++i) {
            if (i > 0)
                spaced += u' ';
            spaced += ALines[i];
        }
        const QString details = std::move(spaced).trimmed();
        AOperation.Details = texts.Of(details);
        AOperation.Title = AOperation.Details;
        StmtParseSplitPayment(AOperation, details);
        return;
    }
    AOperation.Details = texts.Details(joined);
    const QStringView code = QStringView(joined).left(at).trimmed();
    AOperation.Code = AShared != nullptr ? AShared->Of(code) : code.toString();
    // A sub-field given twice is joined; the rest stay views of the joined text.
    std::array<QStringView, 100>& sub = AScratch.Sub;
    std::array<QString, 100>& repeated = AScratch.Repeated;
    for (const unsigned char n : AScratch.Used) {
        sub[n] = QStringView();
        repeated[n].resize(0);
    }
    AScratch.Used.clear();
    const auto asciiDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const QStringView all(joined);
    for (qsizetype from = at + 1; from <= all.size();) {
        qsizetype to = all.indexOf(separator, from);
        if (to < 0)
            to = all.size();
        const QStringView part = all.mid(from, to - from);
        from = to + 1;
        if (part.size() < 2 || !asciiDigit(part.at(0)) || !asciiDigit(part.at(1)))
            continue;
        const auto n = static_cast<size_t>((part.at(0).unicode() - u'0') * 10 + (part.at(1).unicode() - u'0'));
        if (sub[n].isEmpty()) {
            sub[n] = part.mid(2);
            AScratch.Used.push_back(static_cast<unsigned char>(n));
        } else {
            QString both = sub[n].toString();
            both += part.mid(2);
            repeated[n] = std::move(both);
            sub[n] = repeated[n];
        }
    }
    // The sub-fields ANumbers joined and trimmed into AOut (a view of one of them when the others are empty).
    const auto joinedTrimmed = [&](std::initializer_list<size_t> ANumbers, QString& AOut) -> QStringView {
        qsizetype length = 0;
        int filled = 0;
        QStringView only;
        for (const size_t n : ANumbers)
            if (!sub[n].isEmpty()) {
                length += sub[n].size();
                ++filled;
                only = sub[n];
            }
        if (filled <= 1)
            return only.trimmed();
        AOut.resize(0);
        AOut.reserve(length);
        for (const size_t n : ANumbers)
            AOut += sub[n];
        return QStringView(AOut).trimmed();
    };
    QStringView title = joinedTrimmed({20, 21, 22, 23, 24, 25, 26}, AScratch.Title);
    if (title.isEmpty())
        title = sub[0].trimmed();
    AOperation.Title = texts.Part(title);
    QStringView name = joinedTrimmed({32, 33}, AScratch.Name);
    if (name.isEmpty())
        name = joinedTrimmed({27, 28}, AScratch.Name);
    AOperation.CounterpartyName = texts.Part(name);
    AOperation.CounterpartyAddress = texts.Part(sub[29].trimmed());
    AOperation.CounterpartyAccount = StmtDetailsAccount(sub[38], sub[30], sub[31], [&](QStringView AText) { return texts.Of(AText); });
    StmtParseSplitPayment(AOperation, title);
}

} // namespace

void ParseDetails(const QStringList& ALines, TBankOperation& AOperation)
{
    std::vector<QStringView> lines(ALines.begin(), ALines.end());
    TStmtDetailsScratch scratch;
    StmtParseDetails(lines.data(), static_cast<qsizetype>(lines.size()), AOperation, nullptr, nullptr, scratch);
}

namespace {

void StmtParseBalance(const QString& ALine, TDateTime& ADate, QString& ACurrency, Currency& AAmount)
{
    static const QRegularExpression balance(QStringLiteral("^([CD])(\\d{6})([A-Z]{3})(\\d+,\\d{0,2})"));
    const QRegularExpressionMatch m = balance.match(ALine.trimmed());
    if (!m.hasMatch())
        throw EBankStatementError(Format(QStringLiteral("Błędne saldo w wyciągu: %s"), ALine));
    ADate = ParseStatementDate(m.captured(2));
    ACurrency = m.captured(3);
    AAmount = ParseStatementAmount(m.captured(4));
    if (m.captured(1) == u'D')
        AAmount = -AAmount;
}

bool StmtAsciiDigit(QChar AChar)
{
    return AChar >= u'0' && AChar <= u'9';
}

bool StmtAsciiUpper(QChar AChar)
{
    return AChar >= u'A' && AChar <= u'Z';
}

int StmtTwoDigits(QStringView AText, qsizetype AAt)
{
    return (AText[AAt].unicode() - u'0') * 10 + (AText[AAt + 1].unicode() - u'0');
}

// "yymmdd" already known to be six digits.
TDateTime StmtSixDigitDate(QStringView AText)
{
    const QDate d(2000 + StmtTwoDigits(AText, 0), StmtTwoDigits(AText, 2), StmtTwoDigits(AText, 4));
    if (!d.isValid())
        throw EBankStatementError(Format(QStringLiteral("Błędna data w wyciągu: %s"), AText.toString()));
    return DateTimeFromQDate(d);
}

// Digits, a comma and at most two decimals, already checked; long ones go through the general reader.
Currency StmtCommaAmount(QStringView AText, qsizetype AComma)
{
    if (AComma > 14)
        return ParseStatementAmount(AText.toString());
    std::int64_t whole = 0;
    for (qsizetype i = 0; i < AComma; ++i)
        whole = whole * 10 + (AText[i].unicode() - u'0');
    std::int64_t fraction = 0;
    qsizetype i = AComma + 1;
    for (std::int64_t unit = Currency::Scale / 10; unit > 0; unit /= 10, ++i)
        fraction += i < AText.size() ? (AText[i].unicode() - u'0') * unit : 0;
    return Currency::FromRaw(whole * Currency::Scale + fraction);
}

// The :61: line: date, optional entry date, mark, optional funds code, amount, transaction type, references;
// cut by hand, each part as strict as the pattern it replaces.
void StmtParseOperationLine(QStringView AFirstLine, TBankOperation& AOperation, TStmtSharedTexts& AShared, TBankTextArena& AArena)
{
    const QStringView text = AFirstLine.trimmed();
    const auto refuse = [&] {
        throw EBankStatementError(Format(QStringLiteral("Błędny wiersz operacji (:61:) w wyciągu: %s"), text.toString()));
    };
    const qsizetype size = text.size();
    qsizetype at = 0;
    const auto digitsAt = [&](qsizetype AFrom, qsizetype ACount) {
        if (AFrom + ACount > size)
            return false;
        for (qsizetype i = AFrom; i < AFrom + ACount; ++i)
            if (!StmtAsciiDigit(text[i]))
                return false;
        return true;
    };
    if (!digitsAt(0, 6))
        refuse();
    at = 6;
    const bool hasEntry = digitsAt(6, 4);
    if (hasEntry)
        at = 10;
    const bool reversal = at < size && text[at] == u'R';
    if (reversal)
        ++at;
    if (at >= size || (text[at] != u'C' && text[at] != u'D'))
        refuse();
    const bool debitMark = text[at] == u'D';
    ++at;
    if (at < size && StmtAsciiUpper(text[at]))
        ++at; // funds code
    const qsizetype amountStart = at;
    while (at < size && StmtAsciiDigit(text[at]))
        ++at;
    if (at == amountStart || at >= size || text[at] != u',')
        refuse();
    const qsizetype comma = at - amountStart;
    ++at;
    for (int i = 0; i < 2 && at < size && StmtAsciiDigit(text[at]); ++i)
        ++at;
    const QStringView amountText = text.mid(amountStart, at - amountStart);
    if (at + 4 > size || !StmtAsciiUpper(text[at]))
        refuse();
    for (qsizetype i = at + 1; i < at + 4; ++i)
        if (!StmtAsciiUpper(text[i]) && !StmtAsciiDigit(text[i]))
            refuse();
    AOperation.ValueDate = StmtSixDigitDate(text.left(6));
    AOperation.BookingDate = AOperation.ValueDate;
    if (hasEntry) {
        const QDate value = ToQDate(AOperation.ValueDate);
        const int entryMonth = StmtTwoDigits(text, 6);
        const int entryDay = StmtTwoDigits(text, 8);
        int year = value.year();
        if (entryMonth - value.month() > 6)
            --year;
        else if (value.month() - entryMonth > 6)
            ++year;
        const QDate entry(year, entryMonth, entryDay);
        if (entry.isValid())
            AOperation.BookingDate = DateTimeFromQDate(entry);
    }
    AOperation.Reversal = reversal;
    AOperation.Amount = StmtCommaAmount(amountText, comma);
    if (debitMark != reversal) // D, and a reversed credit (RC)
        AOperation.Amount = -AOperation.Amount;
    AOperation.TransactionType = AShared.Of(text.mid(at, 4));
    const QStringView rest = text.mid(at + 4);
    // "//" looked for by hand: the general search costs more than the short rest of the line.
    qsizetype slashes = -1;
    for (qsizetype i = 0; i + 1 < rest.size(); ++i)
        if (rest[i] == u'/' && rest[i + 1] == u'/') {
            slashes = i;
            break;
        }
    const QStringView reference = (slashes >= 0 ? rest.left(slashes) : rest).trimmed();
    if (slashes >= 0)
        AOperation.BankReference = AArena.Add(rest.mid(slashes + 2).trimmed());
    if (reference.compare(u"NONREF", Qt::CaseInsensitive) != 0)
        AOperation.Reference = AArena.Add(reference);
}

// The decimal digits of AValue appended.
void StmtAppendDecimal(QByteArray& AOut, std::uint64_t AValue)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + AValue % 10);
        AValue /= 10;
    } while (AValue != 0);
    while (n > 0)
        AOut += digits[--n];
}

// ATag is AName: compared inline, as every line's tag is.
template <std::size_t N> bool StmtTagIs(QStringView ATag, const char16_t (&AName)[N])
{
    if (ATag.size() != static_cast<qsizetype>(N - 1))
        return false;
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (ATag[static_cast<qsizetype>(i)] != AName[i])
            return false;
    return true;
}

// ":" two digits, an optional capital letter, ":": the field's tag and the rest of the line.
bool StmtFieldLine(QStringView ALine, QStringView& ATag, QStringView& ARest)
{
    if (ALine.size() < 4 || ALine[0] != u':' || !StmtAsciiDigit(ALine[1]) || !StmtAsciiDigit(ALine[2]))
        return false;
    qsizetype end = 3;
    if (StmtAsciiUpper(ALine[3]) && ALine.size() > 4 && ALine[4] == u':')
        end = 4;
    else if (ALine[3] != u':')
        return false;
    ATag = ALine.mid(1, end - 1);
    ARest = ALine.mid(end + 1);
    return true;
}

// Zeroed slots of a table reached at random. A table of megabytes is mapped on its own and asked for huge
// pages: on small pages nearly every look-up in a large file's counters missed the TLB, and more so the
// larger the file. Where the system gives no huge pages the table works the same on small ones.
template <typename T> class TStmtSlots {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TStmtSlots() = default;
    explicit TStmtSlots(std::size_t ASize) : FSize(ASize)
    {
        const std::size_t bytes = ASize * sizeof(T);
        if (bytes < BankHugePage) {
            FData = static_cast<T*>(std::calloc(ASize, sizeof(T)));
            if (FData == nullptr && ASize > 0)
                throw std::bad_alloc();
            return;
        }
        FData = static_cast<T*>(MapBankHugePages(bytes));
        FMapped = bytes;
    }
    ~TStmtSlots()
    {
        if (FMapped > 0)
            UnmapBankHugePages(FData, FMapped);
        else
            std::free(FData);
    }
    TStmtSlots(const TStmtSlots&) = delete;
    TStmtSlots& operator=(const TStmtSlots&) = delete;

    void swap(TStmtSlots& AOther) noexcept
    {
        std::swap(FData, AOther.FData);
        std::swap(FSize, AOther.FSize);
        std::swap(FMapped, AOther.FMapped);
    }
    std::size_t size() const noexcept { return FSize; }
    bool empty() const noexcept { return FSize == 0; }
    T& operator[](std::size_t AIndex) noexcept { return FData[AIndex]; }
    const T* begin() const noexcept { return FData; }
    const T* end() const noexcept { return FData + FSize; }
    void Clear() noexcept
    {
        if (FSize > 0)
            std::memset(static_cast<void*>(FData), 0, FSize * sizeof(T));
    }

private:
    T* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FMapped = 0; // bytes of its own mapping; 0: from calloc
};

// One call of ParseMt940: the open statement, the pending field and the key counters. Lines are views of
// the text being read.
class TMt940Reading {
public:
    explicit TMt940Reading(QStringView AText) : FText(AText) {}

    void Line(QStringView ALine)
    {
        if (ALine == u"-" || ALine.startsWith(u"-}")) {
            Finish();
            return;
        }
        QStringView tag, rest;
        if (StmtFieldLine(ALine, tag, rest)) {
            ProcessPending();
            if (FOpen && StmtTagIs(tag, u"20") && (!FStatement.Operations.empty() || FStatement.HasOpening))
                Finish();
            FOpen = true;
            FTag = tag;
            FLines.clear();
            FLines.push_back(rest);
            return;
        }
        if (!FTag.isEmpty() && !ALine.isEmpty())
            FLines.push_back(ALine);
    }

    void Finish()
    {
        ProcessPending();
        if (FOpen && (!FStatement.Operations.empty() || FStatement.HasOpening || FStatement.HasClosing)) {
            if (FRekey)
                Rekey();
            else
                KeyReady(true);
            FResult.push_back(std::move(FStatement));
        }
        FStatement = TBankStatement();
        FOpen = false;
        FKeyed = 0;
        FBased = 0;
        FRekey = false;
    }

    TBankStatements Result() { return std::move(FResult); }

private:
    // Keys the statement's operations read to the end, each soon after the next one starts, while its texts
    // are still in the cache (a pass over all of them at the statement's end read them back from memory).
    // An operation's base is made and its counter's slot fetched one operation before it is counted and
    // hashed: slots are scattered over a table larger than the caches. The occurrences count in the file's
    // order either way. AAll: also the last one (the statement ends).
    void KeyReady(bool AAll = false)
    {
        if (FRekey)
            return;
        for (; FBased < FStatement.Operations.size(); ++FBased) {
            KeyBase(FStatement, FStatement.Operations[FBased], FBase);
            const quint32 hash = BaseHash(FBase);
            if (!FCounters.empty())
                __builtin_prefetch(&FCounters[hash & (FCounters.size() - 1)]);
            if (FKeyed < FBased)
                KeyPending();
            std::swap(FBase, FPendingBase);
            FPendingHash = hash;
        }
        if (AAll && FKeyed < FBased)
            KeyPending();
    }

    void KeyPending()
    {
        const quint32 occurrence = Occurrence(FPendingHash, FPendingBase, static_cast<quint32>(FResult.size()), static_cast<quint32>(FKeyed));
        FStatement.Operations[FKeyed].Key = KeyOf(FPendingBase, occurrence);
        ++FKeyed;
    }

    // A :25: after keyed operations changed what their keys are made of: the file's earlier operations are
    // counted again, then this statement's keyed with its last account.
    void Rekey()
    {
        FCounters.Clear();
        FCounterCount = 0;
        for (std::size_t s = 0; s < FResult.size(); ++s)
            for (std::size_t i = 0; i < FResult[s].Operations.size(); ++i) {
                KeyBase(FResult[s], FResult[s].Operations[i], FBase);
                Occurrence(BaseHash(FBase), FBase, static_cast<quint32>(s), static_cast<quint32>(i));
            }
        FRekey = false;
        FKeyed = 0;
        FBased = 0;
        KeyReady(true);
    }

    // What an operation's key is made of, as UTF-8 into ABase: fields of plain ASCII are copied as they are.
    void KeyBase(const TBankStatement& AStatement, const TBankOperation& AOperation, QByteArray& ABase)
    {
        ABase.resize(0); // keeps the buffer
        const auto text = [&](const QString& AText) {
            const qsizetype at = ABase.size();
            const qsizetype size = AText.size();
            ABase.resize(at + size);
            char* out = ABase.data() + at;
            const char16_t* in = reinterpret_cast<const char16_t*>(AText.constData());
            qsizetype i = 0;
            while (i < size && in[i] < 128)
                *out++ = static_cast<char>(in[i++]);
            if (i < size) {
                ABase.truncate(at + i);
                ABase += QStringView(AText).mid(i).toUtf8();
            }
        };
        // Operations come in runs of one day: the last day's digits are kept.
        const auto date = [&](TDateTime ADate) {
            if (!FHasKeyDate || ADate != FKeyDate) {
                int y = 0, m = 0, d = 0;
                DecodeDate(ADate, y, m, d);
                const char digits[9] = {char('0' + y / 1000 % 10), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10),
                                        char('0' + m / 10),        char('0' + m % 10),        char('0' + d / 10),        char('0' + d % 10),
                                        '|'};
                std::copy(std::begin(digits), std::end(digits), FKeyDigits);
                FKeyDate = ADate;
                FHasKeyDate = true;
            }
            ABase.append(FKeyDigits, 9);
        };
        text(AStatement.Account);
        ABase += '|';
        const auto field = [&](const TBankText& AText) { AText.AppendUtf8(ABase); };
        date(AOperation.ValueDate);
        date(AOperation.BookingDate);
        // Whole grosze, as the reader makes them, are written directly; anything finer as the amount writes itself.
        const std::int64_t raw = AOperation.Amount.Raw();
        if (raw % 100 == 0 && raw > std::numeric_limits<std::int64_t>::min()) {
            const std::uint64_t grosze = static_cast<std::uint64_t>(raw < 0 ? -raw : raw) / 100;
            if (raw < 0)
                ABase += '-';
            StmtAppendDecimal(ABase, grosze / 100);
            ABase += '.';
            ABase += static_cast<char>('0' + grosze % 100 / 10);
            ABase += static_cast<char>('0' + grosze % 10);
        } else {
            text(AOperation.Amount.ToPlainString(2));
        }
        ABase += '|';
        field(AOperation.Reference);
        ABase += '|';
        field(AOperation.BankReference);
        ABase += '|';
        field(AOperation.Title);
        ABase += '|';
        field(AOperation.CounterpartyAccount);
    }

    // The lower-case hex SHA-256 of the base, "#" and the occurrence.
    TBankText KeyOf(QByteArray& ABase, quint32 AOccurrence)
    {
        const qsizetype size = ABase.size();
        ABase += '#';
        StmtAppendDecimal(ABase, AOccurrence);
        FSha.Reset();
        FSha.Update(ABase.constData(), static_cast<std::size_t>(ABase.size()));
        ABase.truncate(size);
        unsigned char digest[TSha256::DigestSize];
        FSha.Final(digest);
        return FArena.AddHex(digest, sizeof digest);
    }

    // The how-manieth operation of the file so far with this base. The counters hold a hash of the base and
    // the place of its first operation, not the text: equal hashes are told apart by that operation's base.
    // An open-addressed table of small slots: no allocation per operation.
    static quint32 BaseHash(const QByteArray& ABase)
    {
        return static_cast<quint32>(std::hash<std::string_view>()(std::string_view(ABase.constData(), static_cast<std::size_t>(ABase.size()))));
    }

    quint32 Occurrence(quint32 AHash, const QByteArray& ABase, quint32 AStatement, quint32 AOperation)
    {
        const quint32 hash = AHash;
        if ((FCounterCount + 1) * 2 > FCounters.size())
            GrowCounters(std::max<std::size_t>(1, FStatement.Operations.size() - std::min(FKeyed, FStatement.Operations.size())));
        const std::size_t mask = FCounters.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            TCounter& slot = FCounters[at];
            if (slot.Count == 0) {
                slot = TCounter{hash, AStatement, AOperation, 1};
                ++FCounterCount;
                return 1;
            }
            if (slot.Hash != hash)
                continue;
            const TBankStatement& s = slot.Statement < FResult.size() ? FResult[slot.Statement] : FStatement;
            KeyBase(s, s.Operations[slot.Operation], FOtherBase);
            if (FOtherBase == ABase)
                return ++slot.Count;
        }
    }

    void ReserveCounters(std::size_t ANew)
    {
        if ((FCounterCount + ANew + 1) * 2 > FCounters.size())
            GrowCounters(ANew);
    }

    // Room for at least ANew more counters, twice the slots they fill.
    void GrowCounters(std::size_t ANew)
    {
        std::size_t size = 64;
        while (size < (FCounterCount + ANew + 1) * 2)
            size *= 2;
        if (size <= FCounters.size())
            size = FCounters.size() * 2;
        TStmtSlots<TCounter> old(size);
        old.swap(FCounters);
        for (const TCounter& c : old) {
            if (c.Count == 0)
                continue;
            std::size_t at = c.Hash & (size - 1);
            while (FCounters[at].Count != 0)
                at = (at + 1) & (size - 1);
            FCounters[at] = c;
        }
    }

    void ProcessPending()
    {
        if (FTag.isEmpty())
            return;
        const QStringView tag = FTag;
        FTag = QStringView();
        const QStringView first = FLines.empty() ? QStringView() : FLines.front();
        if (StmtTagIs(tag, u"61")) {
            if (FStatement.Operations.empty()) {
                // The counters too are sized once for the statement, not rehashed as it grows.
                const std::size_t ahead = OperationsAhead(first);
                FStatement.Operations.reserve(ahead);
                ReserveCounters(ahead);
            }
            KeyReady(); // the operations before this line are complete
            StmtParseOperationLine(first, FStatement.Operations.emplace_back(), FShared, FArena);
        } else if (StmtTagIs(tag, u"86")) {
            if (!FStatement.Operations.empty() && FStatement.Operations.back().Details.isEmpty())
                StmtParseDetails(FLines.data(), static_cast<qsizetype>(FLines.size()), FStatement.Operations.back(), &FShared, &FArena, FScratch);
        } else if (StmtTagIs(tag, u"20")) {
            FStatement.Reference = first.trimmed().toString();
        } else if (StmtTagIs(tag, u"25")) {
            QString account = StmtNormalizeAccount(first);
            if (FBased > 0 && account != FStatement.Account)
                FRekey = true;
            FStatement.Account = std::move(account);
        } else if (StmtTagIs(tag, u"28C") || StmtTagIs(tag, u"28")) {
            FStatement.Number = first.trimmed().toString();
        } else if (StmtTagIs(tag, u"60F") || StmtTagIs(tag, u"60M")) {
            StmtParseBalance(first.toString(), FStatement.OpeningDate, FStatement.CurrencyCode, FStatement.OpeningBalance);
            FStatement.HasOpening = true;
        } else if (StmtTagIs(tag, u"62F") || StmtTagIs(tag, u"62M")) {
            QString currency;
            StmtParseBalance(first.toString(), FStatement.ClosingDate, currency, FStatement.ClosingBalance);
            if (FStatement.CurrencyCode.isEmpty())
                FStatement.CurrencyCode = currency;
            FStatement.HasClosing = true;
        }
        FLines.clear();
    }

    // How many :61: lines stand from AFirst (a view of the text) to the next :20: line: the statement's
    // operations are placed without moving them as the vector grows.
    std::size_t OperationsAhead(QStringView AFirst) const
    {
        const QStringView all = FText;
        qsizetype at = AFirst.data() - all.data();
        if (at < 0 || at > all.size())
            return 0;
        std::size_t count = 1;
        while ((at = all.indexOf(u'\n', at)) >= 0) {
            ++at;
            const QStringView next = all.mid(at, 4);
            if (next == u":61:")
                ++count;
            else if (next == u":20:" || next.startsWith(u'-'))
                break;
        }
        return count;
    }

    struct TCounter {
        quint32 Hash = 0;
        quint32 Statement = 0;
        quint32 Operation = 0;
        quint32 Count = 0; // 0: a free slot
    };

    QStringView FText;
    TBankStatements FResult;
    TBankStatement FStatement;
    bool FOpen = false;
    QStringView FTag;
    std::vector<QStringView> FLines;
    TStmtSlots<TCounter> FCounters;
    std::size_t FCounterCount = 0;
    TStmtSharedTexts FShared;
    TBankTextArena FArena;
    TStmtDetailsScratch FScratch;
    QByteArray FBase;
    QByteArray FOtherBase;
    TSha256 FSha;
    std::size_t FKeyed = 0; // operations of the open statement keyed so far
    std::size_t FBased = 0; // ... and with their bases made: one more while one waits in FPendingBase
    QByteArray FPendingBase;
    quint32 FPendingHash = 0;
    bool FRekey = false;
    bool FHasKeyDate = false;
    TDateTime FKeyDate = 0;
    char FKeyDigits[9] = {};
};

} // namespace

TBankStatements ParseMt940(const QString& AText)
{
    // Lines are cut in one pass: replacing CR LF over the whole text first grows with its square.
    const QStringView all(AText);
    const qsizetype size = all.size();
    TMt940Reading reading(all);
    qsizetype feed = -1;
    for (qsizetype start = 0; start <= size;) {
        // The next line feed found by Qt's vectorised search (kept while lines end in a bare CR before it),
        // then a carriage return before it.
        if (feed < start) {
            feed = all.indexOf(u'\n', start);
            if (feed < 0)
                feed = size;
        }
        qsizetype end = feed;
        const qsizetype cr = all.mid(start, end - start).indexOf(u'\r');
        if (cr >= 0)
            end = start + cr;
        qsizetype trimmed = end;
        while (trimmed > start && all[trimmed - 1].unicode() <= u' ')
            --trimmed;
        QStringView line = all.mid(start, trimmed - start);
        start = end >= size ? size + 1 : end + (all[end] == u'\r' && end + 1 < size && all[end + 1] == u'\n' ? 2 : 1);
        if (line.startsWith(u'{')) {
            const qsizetype block = line.indexOf(u"{4:");
            if (block < 0)
                continue;
            line = line.mid(block + 3);
            if (line.isEmpty())
                continue;
        }
        reading.Line(line);
    }
    reading.Finish();
    TBankStatements result = reading.Result();
    if (result.empty())
        throw EBankStatementError(QStringLiteral("Plik nie zawiera wyciągu w formacie MT940 (brak pól :20:, :25:, :61:). "
                                                 "Pobierz z banku wyciąg w formacie MT940."));
    return result;
}
