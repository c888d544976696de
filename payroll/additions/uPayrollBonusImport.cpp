// Reading a file of employees' sales: its text, its rows and their months, dates, amounts and persons.

#include "payroll/additions/uPayrollBonusRepository.h"

#include "platform/rtl/CodePage1250.h"
#include "platform/rtl/CsvLine.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

namespace {

// Turns the bytes and text of a sales file into sales records, with one message for a row that
// cannot be used. Decoding is a separate step: ParseBonusSalesCsv expects text that is already
// decoded, cuts it into lines and passes the fields to the month, date and amount readers. An
// index of persons, built once per call, then resolves the first column to a single person. A bad
// row does not stop the rows after it, and blank lines and a heading leave no trace in the result.
constexpr int MaxNotes = 500;
constexpr std::int64_t MaxAmountWhole = 999'999'999'999LL;

// Takes only 0-9, not other Unicode digits, and refuses empty text. Callers test with it before
// Number, because toInt gives 0 on failure and would hide a bad field.
bool AllDigits(QStringView AText)
{
    for (const QChar c : AText)
        if (c < u'0' || c > u'9')
            return false;
    return !AText.isEmpty();
}

int Number(QStringView AText) { return AText.toInt(); }

QString WithoutTrailingStops(QString AText)
{
    // Validation messages may bring their own full stop, while the row template adds one.
    while (AText.endsWith(u'.'))
        AText.chop(1);
    return AText;
}

// The order matters: in "X;2024-05;1200,50" the semicolon wins, so the decimal comma stays inside
// the amount.
QChar SeparatorOf(const QString& ALine)
{
    if (ALine.contains(u';'))
        return u';';
    if (ALine.contains(u'\t'))
        return u'\t';
    return u',';
}

// Persons by what a file may name them with.
struct TPersonIndex {
    // The lists hold positions in the APersons list passed in, not person ids, so they fit only
    // that same list. More than one position under a key means the entry is ambiguous.
    QHash<QString, QList<int>> ByPesel;
    QHash<QString, QList<int>> ByName;

    explicit TPersonIndex(const TContractPersons& APersons)
    {
        for (int i = 0; i < APersons.size(); ++i) {
            const TContractPerson& p = APersons[i];
            if (!p.Pesel.isEmpty())
                ByPesel[p.Pesel] << i;
            const QString lastFirst = NormalizePersonName(p.LastName + u' ' + p.FirstName);
            const QString firstLast = NormalizePersonName(p.FirstName + u' ' + p.LastName);
            ByName[lastFirst] << i;
            // When both orders give the same key, a second entry would make one person look like
            // two.
            if (firstLast != lastFirst)
                ByName[firstLast] << i;
        }
    }

    QList<int> Matches(const QString& AEntry) const
    {
        QList<int> found;
        // A name can also have 11 characters, so the name lookup still runs after the PESEL one; a
        // person found both ways is counted once.
        if (AEntry.size() == 11)
            found = ByPesel.value(AEntry);
        for (const int i : ByName.value(NormalizePersonName(AEntry)))
            if (!found.contains(i))
                found << i;
        return found;
    }
};

} // namespace

QString DecodeImportBytes(const QByteArray& ABytes)
{
    if (ABytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(ABytes.constData() + 3, ABytes.size() - 3);
    // UTF-8 must be tried before CP1250: a single-byte decoding of UTF-8 text would break each
    // Polish letter into several characters.
    if (IsWellFormedUtf8(ABytes))
        return QString::fromUtf8(ABytes);
    return DecodeCp1250(ABytes);
}

// Reads "2024-05", "2024/05" or "05.2024". The length test comes first because the fixed positions
// below rely on seven characters, and the outputs are written only on success.
bool TryParseImportMonth(const QString& AText, TDateTime& AFirstDay, TDateTime& ALastDay)
{
    const QString t = AText.trimmed();
    if (t.size() != 7)
        return false;
    int year = 0, month = 0;
    const QStringView v(t);
    if ((v[4] == u'-' || v[4] == u'/') && AllDigits(v.first(4)) && AllDigits(v.sliced(5, 2))) {
        year = Number(v.first(4));
        month = Number(v.sliced(5, 2));
    } else if (v[2] == u'.' && AllDigits(v.first(2)) && AllDigits(v.sliced(3, 4))) {
        month = Number(v.first(2));
        year = Number(v.sliced(3, 4));
    } else {
        return false;
    }
    if (year < 2000 || year > 2099 || month < 1 || month > 12)
        return false;
    AFirstDay = EncodeDate(year, month, 1);
    // The month length follows the year, so 2024-02 ends on the 29th and 2023-02 on the 28th.
    ALastDay = EncodeDate(year, month, QDate(year, month, 1).daysInMonth());
    return true;
}

bool TryParseImportDate(const QString& AText, TDateTime& ADate)
{
    const QString t = AText.trimmed();
    if (t.size() != 10)
        return false;
    const QStringView v(t);
    int year = 0, month = 0, day = 0;
    if (v[4] == u'-' && v[7] == u'-' && AllDigits(v.first(4)) && AllDigits(v.sliced(5, 2)) && AllDigits(v.sliced(8, 2))) {
        year = Number(v.first(4));
        month = Number(v.sliced(5, 2));
        day = Number(v.sliced(8, 2));
    } else if (v[2] == u'.' && v[5] == u'.' && AllDigits(v.first(2)) && AllDigits(v.sliced(3, 2)) && AllDigits(v.sliced(6, 4))) {
        day = Number(v.first(2));
        month = Number(v.sliced(3, 2));
        year = Number(v.sliced(6, 4));
    } else {
        return false;
    }
    // Digits alone do not make a date: "2024-02-30" passes the pattern and is refused here.
    if (year < 1 || !QDate::isValid(year, month, day))
        return false;
    ADate = EncodeDate(year, month, day);
    return true;
}

bool TryParseImportAmount(const QString& AText, Currency& AAmount)
{
    QString t = AText;
    t.remove(u' ').remove(QChar(0x00A0)).remove(QChar(0x202F));
    t.remove(QStringLiteral("zł"), Qt::CaseInsensitive).remove(QStringLiteral("PLN"), Qt::CaseInsensitive);
    const bool negative = t.startsWith(u'-');
    if (negative)
        t.remove(0, 1);
    // The last comma or point is the decimal one and earlier ones are grouping, so "1.234,56"
    // gives whole "1234" and fraction "56".
    const qsizetype decimal = std::max(t.lastIndexOf(u','), t.lastIndexOf(u'.'));
    QString whole, fraction;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u',' || c == u'.')
            continue;
        if (c < u'0' || c > u'9')
            return false;
        (decimal >= 0 && i > decimal ? fraction : whole) += c;
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    // Past the twelve digits of the largest amount the value is refused, leading zeros aside.
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    // Twelve digits times the scale stay far inside 64 bits, so the multiplication below cannot
    // overflow.
    if (whole.size() > 12)
        return false;
    std::int64_t raw = whole.isEmpty() ? 0 : whole.toLongLong() * Currency::Scale;
    // Ten-thousandths first (half away from zero), then the grosz.
    const QString four = fraction.left(4).leftJustified(4, u'0');
    // "12,34567" gives 120000 + 3456, and the fifth digit, 6, adds one: 123457. "12,5" is padded
    // to 5000, not read as 5.
    raw += four.toLongLong();
    if (fraction.size() > 4 && fraction[4] >= u'5')
        ++raw;
    if (raw > MaxAmountWhole * Currency::Scale)
        return false;
    AAmount = RoundMoney(Currency::FromRaw(negative ? -raw : raw));
    return true;
}

// Index keys and file entries both pass through here, so they match whatever their case or
// spacing.
QString NormalizePersonName(const QString& AName)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return AName.trimmed().replace(blanks, QStringLiteral(" ")).toLower();
}

TBonusSalesImport ParseBonusSalesCsv(const QString& AText, qint32 ACompanyId, const TContractPersons& APersons)
{
    // The two-character break stands first; otherwise a Windows line end would count as two lines
    // and shift the row numbers in messages.
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = AText.split(lineEnds);
    const TPersonIndex persons(APersons);
    TBonusSalesImport result;
    QChar separator;
    bool first = true;
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty())
            continue;
        // The first line that is not blank sets the separator for the whole text.
        if (separator.isNull())
            separator = SeparatorOf(line);
        const bool firstLine = std::exchange(first, false);
        QStringList fields = SplitCsvLine(line, separator);
        for (QString& f : fields)
            f = f.trimmed();
        TBonusSales s = TBonusSales::New(ACompanyId, 0);
        s.Source = TBonusSalesSource::bssImport;
        QString error;
        int amountColumn = -1;
        if (fields.size() < 3) {
            error = QStringLiteral("za mało kolumn (pracownik; okres; kwota)");
        } else if (TryParseImportMonth(fields[1], s.DateFrom, s.DateTo)) {
            amountColumn = 2;
        } else if (fields.size() > 3 && TryParseImportDate(fields[1], s.DateFrom) && TryParseImportDate(fields[2], s.DateTo)) {
            amountColumn = 3;
        } else {
            error = Format(QStringLiteral("nieprawidłowy okres „%s” (miesiąc RRRR-MM albo daty od i do)"), fields[1]);
            // The first date may already be set when the second fails, so both are cleared.
            s.DateFrom = s.DateTo = 0;
        }
        // The error test must come first: with an error amountColumn is still -1 and cannot be
        // used as an index.
        const bool amountRead = error.isEmpty() && TryParseImportAmount(fields[amountColumn], s.Amount);
        // An unreadable first row passes as a heading unless its last field is an amount:
        // "Pracownik;Okres;Kwota" is skipped, "X;2024-13;500" is reported.
        if (firstLine && !amountRead) {
            Currency ignored;
            if (fields.size() <= 2 || !TryParseImportAmount(fields.last(), ignored))
                continue;
        }
        if (error.isEmpty() && !amountRead)
            error = Format(QStringLiteral("nieprawidłowa kwota „%s”"), fields[amountColumn]);
        if (error.isEmpty()) {
            // A missing notes column gives empty text here, not an index error.
            s.Notes = fields.value(amountColumn + 1).left(MaxNotes);
            const QList<int> found = persons.Matches(fields[0]);
            if (found.isEmpty()) {
                error = Format(QStringLiteral("nie znaleziono pracownika „%s”"), fields[0]);
            } else if (found.size() > 1) {
                error = Format(QStringLiteral("kilku pracowników „%s” - podaj PESEL"), fields[0]);
            } else {
                const TContractPerson& p = APersons[found.first()];
                s.PersonId = p.Id;
                s.PersonName = (p.LastName.trimmed() + u' ' + p.FirstName.trimmed()).trimmed();
                if (const TPayrollValidationResult v = ValidateBonusSales(s); !v.Valid)
                    error = v.Message;
            }
        }
        // Blank lines are counted in n, so the number matches the line in the file.
        if (!error.isEmpty())
            result.Errors << Format(QStringLiteral("Wiersz %d: %s."), n + 1, WithoutTrailingStops(error));
        else
            result.Sales << NormalizeBonusSales(s);
    }
    return result;
}
