#include "finance/statements/uBankStatement.h"

#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <array>
#include <QRegularExpression>
#include <QString>
#include <cerrno>
#include <iconv.h>

namespace {

// Upper case one code unit at a time, so that positions found in it hold in the original text.
QString StmtSameLengthUpper(const QString& AText)
{
    QString r = AText;
    for (QChar& c : r)
        c = c.toUpper();
    return r;
}

QString StmtTrimRight(const QString& AText)
{
    qsizetype n = AText.size();
    while (n > 0 && AText.at(n - 1).unicode() <= u' ')
        --n;
    return AText.left(n);
}

// Windows-1250 through iconv; a byte the code page leaves undefined becomes U+FFFD.
QString StmtDecodeCp1250(const QByteArray& ABytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP1250");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(ABytes); // glibc always has CP1250; keep the text rather than fail
    QByteArray out;
    out.reserve(ABytes.size() * 2 + 16);
    char buffer[4096];
    char* in = const_cast<char*>(ABytes.constData());
    size_t inLeft = static_cast<size_t>(ABytes.size());
    while (inLeft > 0) {
        char* o = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(buffer, static_cast<qsizetype>(o - buffer));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out.append("\xEF\xBF\xBD");
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}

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

QString DecodeStatementText(const QByteArray& ABytes)
{
    QByteArray bytes = ABytes;
    if (bytes.size() > 2 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString utf8 = QString::fromUtf8(bytes);
    if (!utf8.contains(QChar(0xFFFD)))
        return utf8;
    return StmtDecodeCp1250(bytes);
}

QString NormalizeBankAccount(const QString& AText)
{
    QString r;
    r.reserve(AText.size());
    for (const QChar c : AText.toUpper())
        if (c.isLetter() || c.isDigit())
            r += c;
    if (r.size() == 28 && r.startsWith(StmtPlnPrefix()))
        r.remove(0, 2);
    return r;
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

QString StmtSplitPaymentField(const QString& ATitle, const QString& AUpper, const QString& AMarker, const QString& AStop)
{
    const qsizetype at = AUpper.indexOf(AMarker);
    if (at < 0)
        return {};
    const qsizetype start = at + AMarker.size();
    const qsizetype stop = AUpper.indexOf(AStop, start);
    return (stop < 0 ? ATitle.mid(start) : ATitle.mid(start, stop - start)).trimmed();
}

} // namespace

void ParseSplitPayment(TBankOperation& AOperation)
{
    const QString upper = StmtSameLengthUpper(AOperation.Title);
    if (!upper.contains(QStringLiteral("/VAT/")) || !upper.contains(QStringLiteral("/INV/")))
        return;
    AOperation.SplitPayment = true;
    QString vat = StmtSplitPaymentField(AOperation.Title, upper, QStringLiteral("/VAT/"), QStringLiteral("/"));
    const qsizetype comma = vat.indexOf(u',');
    if (comma >= 0)
        vat[comma] = u'.';
    Currency v;
    if (TryParseInvariantAmount(vat, v))
        AOperation.SplitVat = v;
    AOperation.SplitTaxId = StmtSplitPaymentField(AOperation.Title, upper, QStringLiteral("/IDC/"), QStringLiteral("/"));
    AOperation.SplitInvoice = StmtSplitPaymentField(AOperation.Title, upper, QStringLiteral("/INV/"), QStringLiteral("/TXT/"));
}

QString BankDateKeyText(TDateTime ADate)
{
    // Twice per operation of a large file: digits written directly, without a pattern to parse.
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    const int digits[8] = {y / 1000 % 10, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, d / 10, d % 10};
    QString r(8, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i)
        r[i] = QChar(u'0' + digits[i]);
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

void ParseDetails(const QStringList& ALines, TBankOperation& AOperation)
{
    const QString joined = ALines.join(QString());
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
        AOperation.Details = ALines.join(u' ').trimmed();
        AOperation.Title = AOperation.Details;
        ParseSplitPayment(AOperation);
        return;
    }
    AOperation.Details = joined;
    AOperation.Code = joined.left(at).trimmed();
    std::array<QString, 100> sub;
    const auto asciiDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    for (const QStringView part : QStringView(joined).mid(at + 1).split(separator)) {
        if (part.size() < 2 || !asciiDigit(part.at(0)) || !asciiDigit(part.at(1)))
            continue;
        sub[static_cast<size_t>((part.at(0).unicode() - u'0') * 10 + (part.at(1).unicode() - u'0'))] += part.mid(2);
    }
    QString title;
    for (int n = 20; n <= 26; ++n)
        title += sub.at(n);
    AOperation.Title = title.trimmed();
    if (AOperation.Title.isEmpty())
        AOperation.Title = sub.at(0).trimmed();
    AOperation.CounterpartyName = (sub.at(32) + sub.at(33)).trimmed();
    if (AOperation.CounterpartyName.isEmpty())
        AOperation.CounterpartyName = (sub.at(27) + sub.at(28)).trimmed();
    AOperation.CounterpartyAddress = sub.at(29).trimmed();
    QString account = NormalizeBankAccount(sub.at(38));
    if (account.isEmpty()) {
        account = NormalizeBankAccount(sub.at(31));
        if (account.size() < 26)
            account = NormalizeBankAccount(sub.at(30) + sub.at(31));
    }
    AOperation.CounterpartyAccount = account;
    ParseSplitPayment(AOperation);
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

TBankOperation StmtParseOperationLine(const QString& AFirstLine)
{
    static const QRegularExpression line(
        QStringLiteral("^(\\d{6})(\\d{4})?(R?[CD])([A-Z])?(\\d+,\\d{0,2})([A-Z][A-Z0-9]{3})(.*)$"));
    const QString text = AFirstLine.trimmed();
    const QRegularExpressionMatch m = line.match(text);
    if (!m.hasMatch())
        throw EBankStatementError(Format(QStringLiteral("Błędny wiersz operacji (:61:) w wyciągu: %s"), text));
    TBankOperation op;
    op.ValueDate = ParseStatementDate(m.captured(1));
    op.BookingDate = op.ValueDate;
    if (m.hasCaptured(2) && !m.captured(2).isEmpty()) {
        const QDate value = ToQDate(op.ValueDate);
        const int entryMonth = m.captured(2).left(2).toInt();
        const int entryDay = m.captured(2).mid(2).toInt();
        int year = value.year();
        if (entryMonth - value.month() > 6)
            --year;
        else if (value.month() - entryMonth > 6)
            ++year;
        const QDate entry(year, entryMonth, entryDay);
        if (entry.isValid())
            op.BookingDate = DateTimeFromQDate(entry);
    }
    const QString mark = m.captured(3);
    op.Reversal = mark.startsWith(u'R');
    op.Amount = ParseStatementAmount(m.captured(5));
    if (mark == QStringLiteral("D") || mark == QStringLiteral("RC"))
        op.Amount = -op.Amount;
    op.TransactionType = m.captured(6);
    const QString rest = m.captured(7);
    const qsizetype slashes = rest.indexOf(QStringLiteral("//"));
    if (slashes >= 0) {
        op.Reference = rest.left(slashes).trimmed();
        op.BankReference = rest.mid(slashes + 2).trimmed();
    } else {
        op.Reference = rest.trimmed();
    }
    if (op.Reference.compare(QStringLiteral("NONREF"), Qt::CaseInsensitive) == 0)
        op.Reference.clear();
    return op;
}

// One call of ParseMt940: the open statement, the pending field and the key counters.
class TMt940Reading {
public:
    void Line(const QString& ALine)
    {
        static const QRegularExpression field(QStringLiteral("^:(\\d{2}[A-Z]?):(.*)$"));
        if (ALine == u'-' || ALine.startsWith(QStringLiteral("-}"))) {
            Finish();
            return;
        }
        const QRegularExpressionMatch m = ALine.startsWith(u':') ? field.match(ALine) : QRegularExpressionMatch();
        if (m.hasMatch()) {
            ProcessPending();
            if (FOpen && m.captured(1) == QStringLiteral("20") && (!FStatement.Operations.empty() || FStatement.HasOpening))
                Finish();
            FOpen = true;
            FTag = m.captured(1);
            FLines = QStringList{m.captured(2)};
            return;
        }
        if (!FTag.isEmpty() && !ALine.isEmpty())
            FLines.append(ALine);
    }

    void Finish()
    {
        ProcessPending();
        if (FOpen && (!FStatement.Operations.empty() || FStatement.HasOpening || FStatement.HasClosing)) {
            for (TBankOperation& op : FStatement.Operations) {
                const QString base = QStringList{FStatement.Account, BankDateKeyText(op.ValueDate), BankDateKeyText(op.BookingDate),
                                                 op.Amount.ToPlainString(2), op.Reference, op.BankReference, op.Title,
                                                 op.CounterpartyAccount}
                                         .join(u'|');
                op.Key = BankOperationKey(base, ++FCounters[base]);
            }
            FResult.push_back(std::move(FStatement));
        }
        FStatement = TBankStatement();
        FOpen = false;
    }

    TBankStatements Result() { return std::move(FResult); }

private:
    void ProcessPending()
    {
        if (FTag.isEmpty())
            return;
        const QString tag = FTag;
        const QStringList lines = FLines;
        FTag.clear();
        FLines.clear();
        const QString first = lines.isEmpty() ? QString() : lines.first();
        if (tag == QStringLiteral("20")) {
            FStatement.Reference = first.trimmed();
        } else if (tag == QStringLiteral("25")) {
            FStatement.Account = NormalizeBankAccount(first);
        } else if (tag == QStringLiteral("28C") || tag == QStringLiteral("28")) {
            FStatement.Number = first.trimmed();
        } else if (tag == QStringLiteral("60F") || tag == QStringLiteral("60M")) {
            StmtParseBalance(first, FStatement.OpeningDate, FStatement.CurrencyCode, FStatement.OpeningBalance);
            FStatement.HasOpening = true;
        } else if (tag == QStringLiteral("62F") || tag == QStringLiteral("62M")) {
            QString currency;
            StmtParseBalance(first, FStatement.ClosingDate, currency, FStatement.ClosingBalance);
            if (FStatement.CurrencyCode.isEmpty())
                FStatement.CurrencyCode = currency;
            FStatement.HasClosing = true;
        } else if (tag == QStringLiteral("61")) {
            FStatement.Operations.push_back(StmtParseOperationLine(first));
        } else if (tag == QStringLiteral("86")) {
            if (!FStatement.Operations.empty() && FStatement.Operations.back().Details.isEmpty())
                ParseDetails(lines, FStatement.Operations.back());
        }
    }

    TBankStatements FResult;
    TBankStatement FStatement;
    bool FOpen = false;
    QString FTag;
    QStringList FLines;
    QHash<QString, int> FCounters;
};

} // namespace

TBankStatements ParseMt940(const QString& AText)
{
    // Lines are cut in one pass: replacing CR LF over the whole text first grows with its square.
    const QStringView all(AText);
    const qsizetype size = all.size();
    TMt940Reading reading;
    for (qsizetype start = 0; start <= size;) {
        qsizetype end = start;
        while (end < size && all[end] != u'\n' && all[end] != u'\r')
            ++end;
        qsizetype trimmed = end;
        while (trimmed > start && all[trimmed - 1].unicode() <= u' ')
            --trimmed;
        QString line = all.mid(start, trimmed - start).toString();
        start = end >= size ? size + 1 : end + (all[end] == u'\r' && end + 1 < size && all[end + 1] == u'\n' ? 2 : 1);
        if (line.startsWith(u'{')) {
            const qsizetype block = line.indexOf(QStringLiteral("{4:"));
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
