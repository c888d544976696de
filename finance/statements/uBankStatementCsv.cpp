/*
 * Turns a bank's CSV export into statements and chooses between the MT940 and CSV readers.
 * ParseStatementFile checks and decodes a file, ParseStatementText picks the reader, and
 * TBankCsvParser::Parse looks for a header line whose names give each column a role, falling back
 * to a fixed column order when there is none. ParseCsvRow or ParseFixedCsvRow turns each line into
 * a TCsvRow, and lines that do not parse are dropped. The rows are then put in date order, grouped
 * by account and currency, and each group becomes one statement with keyed operations. Header
 * names are compared only after Polish letters are folded and case is lowered.
 */
#include "finance/statements/uBankStatementCsv.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/OutsideFile.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace {

// Tests the form only, not whether such a currency exists. Callers upper-case and trim the text
// first, since "pln" or "PLN " would not match.
const QRegularExpression& CsvThreeLetterCode()
{
    static const QRegularExpression re(QStringLiteral("^[A-Z]{3}$"));
    return re;
}

// The values are compared as Latin-1, so the lists passed here are written without Polish letters
// and the text must already be folded.
bool CsvIsOneOf(const QString& AText, std::initializer_list<const char*> AValues)
{
    for (const char* v : AValues)
        if (AText == QLatin1String(v))
            return true;
    return false;
}

bool CsvContainsAny(const QString& AText, std::initializer_list<const char*> AParts)
{
    for (const char* p : AParts)
        if (AText.contains(QLatin1String(p)))
            return true;
    return false;
}

bool CsvBeginsWithAny(const QString& AText, std::initializer_list<const char*> APrefixes)
{
    for (const char* p : APrefixes)
        if (AText.startsWith(QLatin1String(p)))
            return true;
    return false;
}

// "\r\n" is replaced before the lone "\r"; the other way round each Windows line end would become
// two breaks, and the extra empty lines would use up the header search's line limit.
QStringList CsvSplitLines(const QString& AText)
{
    QString text = AText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}

// An index of -1 (no such column) and a row too short for the column both give an empty string, so
// callers treat a missing column like an empty cell.
QString CsvCellAt(const QStringList& ACells, int AIndex)
{
    return AIndex >= 0 && AIndex < ACells.size() ? ACells.at(AIndex).trimmed() : QString();
}

} // namespace

// Gives the first column with the role, or -1. Where a role repeats, the later columns are not
// reachable this way.
int TCsvLayout::IndexOf(TBankCsvColumn ARole) const
{
    const auto it = std::find(Columns.begin(), Columns.end(), ARole);
    return it == Columns.end() ? -1 : static_cast<int>(it - Columns.begin());
}

int TCsvLayout::Count(TBankCsvColumn ARole) const
{
    return static_cast<int>(std::count(Columns.begin(), Columns.end(), ARole));
}

// The two strings pair up by position, so a letter added to one needs its plain form at the same
// index in the other. Characters not listed pass unchanged.
QString FoldPolishLetters(const QString& AText)
{
    static const QString from = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString to = QStringLiteral("acelnoszzACELNOSZZ");
    QString r = AText;
    for (QChar& c : r) {
        const qsizetype at = from.indexOf(c);
        if (at >= 0)
            c = to.at(at);
    }
    return r;
}

// Brings header spellings to the form CsvColumnRole and DetectCsvBank compare with. "#Data
// operacji" becomes "data operacji", and "Na konto / Z konta" becomes "na konto/z konta": the
// slash is the one sign kept, with the spaces around it removed.
QString NormalizeCsvHeader(const QString& AText)
{
    QString r = FoldPolishLetters(AText.trimmed()).toLower();
    for (QChar& c : r)
        if (!c.isLetterOrNumber() && c != u'/')
            c = u' ';
    static const QRegularExpression aroundSlash(QStringLiteral("\\s*/\\s*"));
    r.replace(aroundSlash, QStringLiteral("/"));
    return r.simplified();
}

// Lets an account name in a row match the same name above the header, where one of them may carry
// a currency: "Konto Osobiste (PLN)" and "konto osobiste" both give "konto osobiste". Unlike
// NormalizeCsvHeader it keeps punctuation inside the name.
QString NormalizeCsvLabel(const QString& AText)
{
    QString r = FoldPolishLetters(AText.trimmed()).toLower();
    static const QRegularExpression currency(QStringLiteral("\\s*\\([a-z]{3}\\)$"));
    r.remove(currency);
    return r.simplified();
}

// Expects a name from NormalizeCsvHeader. The tests run from narrow to broad and the first hit
// decides, so moving one can change the role of names that fit several.
TBankCsvColumn CsvColumnRole(const QString& h)
{
    if (h.isEmpty())
        return bccNone;
    if (h.startsWith(QLatin1String("data ksiegowania")) || CsvIsOneOf(h, {"data rozliczenia", "data zaksiegowania"}))
        return bccBookingDate;
    if (h.startsWith(QLatin1String("data waluty")))
        return bccValueDate;
    if (CsvBeginsWithAny(h, {"data operacji", "data transakcji"}) || CsvIsOneOf(h, {"data", "data zlecenia"}))
        return bccOperationDate;
    if (h.startsWith(QLatin1String("saldo")))
        return bccBalance;
    // Each name starting with "kwota" is settled inside this block. Foreign amounts, then blocked
    // sums, commissions and fees, are taken out before the plain amount, or a fee column could be
    // read as the operation's amount.
    if (h.startsWith(QLatin1String("kwota"))) {
        if (h.contains(QLatin1String("w walucie")) && !h.contains(QLatin1String("blokad")) && !h.contains(QLatin1String("rachunku")))
            return bccForeignAmount;
        if (CsvContainsAny(h, {"blokad", "w walucie", "prowizj", "oplat"}))
            return bccNone;
        // The leading space in " wn" and " ma" ties the match to the start of a word, as in "kwota
        // wn".
        if (CsvContainsAny(h, {" wn", "obciaz"}))
            return bccDebit;
        if (CsvContainsAny(h, {" ma", "uznan"}))
            return bccCredit;
        return bccAmount;
    }
    if (CsvIsOneOf(h, {"obciazenia", "obciazenie", "wyplywy", "wyplyw", "wydatki", "wn", "debet", "strona wn"}))
        return bccDebit;
    if (CsvIsOneOf(h, {"uznania", "uznanie", "wplywy", "wplyw", "ma", "kredyt", "strona ma"}))
        return bccCredit;
    if (h.startsWith(QLatin1String("waluta")))
        return bccCurrency;
    if (h.startsWith(QLatin1String("tytul")))
        return bccTitle;
    // Tested before the party names, so that "adres kontrahenta" gives the address and not the
    // counterparty's name.
    if (h.startsWith(QLatin1String("adres")))
        return bccAddress;
    if (CsvContainsAny(h, {"rachunek zrodlowy", "rachunek obciazany"}))
        return bccSourceAccount;
    if (CsvContainsAny(h, {"rachunek docelowy", "rachunek uznawany"}))
        return bccTargetAccount;
    // Bare names such as "konto" or "rachunek" mean the holder's own account, so they must match
    // whole; "rachunek kontrahenta" goes on to the next test.
    if (CsvIsOneOf(h, {"konto", "rachunek", "moj rachunek", "rachunek wlasny", "nr rachunku wlasnego"}) || h.contains(QLatin1String("karty")))
        return bccOwnAccount;
    // Must stay ahead of the party test below: "numer rachunku kontrahenta" contains "kontrahent"
    // too and would otherwise fill the counterparty's name with an account number.
    if (CsvContainsAny(h, {"rachun", "konto", "konta", "iban"})
        && (CsvContainsAny(h, {"kontrahent", "odbiorc", "nadawc", "zleceniodawc", "beneficj"})
            || CsvIsOneOf(h, {"numer konta", "nr konta", "nr rachunku", "numer rachunku", "na konto/z konta", "z konta/na konto", "iban"})))
        return bccPartyAccount;
    if (CsvContainsAny(h, {"kontrahent", "odbiorc", "nadawc", "zleceniodawc", "beneficj", "platnik"}))
        return bccParty;
    if (CsvBeginsWithAny(h, {"typ", "rodzaj"}))
        return bccType;
    if (CsvBeginsWithAny(h, {"opis", "szczegol"}))
        return bccDescription;
    if (CsvContainsAny(h, {"referenc", "nr transakcji", "numer transakcji", "id transakcji", "identyfikator transakcji"}))
        return bccReference;
    return bccNone;
}

// Headers and Columns get one entry per cell, also for unknown names, so an index in either is the
// cell's index in a row.
TCsvLayout MakeCsvLayout(const QStringList& ACells, QChar ASeparator)
{
    TCsvLayout layout;
    layout.Separator = ASeparator;
    for (const QString& cell : ACells) {
        const QString h = NormalizeCsvHeader(cell);
        TBankCsvColumn role = CsvColumnRole(h);
        switch (role) {
        case bccBookingDate:
        case bccOperationDate:
        case bccValueDate:
        case bccAmount:
        case bccTitle:
        case bccBalance:
        case bccForeignAmount:
            // Only the listed roles are held to one column. A second currency column keeps its
            // role, because ParseCsvRow looks for one directly after the foreign amount.
            if (layout.IndexOf(role) >= 0)
                role = bccNone; // the first such column wins
            break;
        default: break;
        }
        layout.Headers.append(h);
        layout.Columns.push_back(role);
    }
    // With a title column present and no type column, the description serves as the type.
    // ParseCsvRow then no longer searches that cell for labelled values.
    const int description = layout.IndexOf(bccDescription);
    if (description >= 0 && layout.IndexOf(bccTitle) >= 0 && layout.IndexOf(bccType) < 0)
        layout.Columns[static_cast<size_t>(description)] = bccType;
    return layout;
}

namespace {

int CsvKnownColumns(const TCsvLayout& ALayout)
{
    return static_cast<int>(ALayout.Columns.size()) - ALayout.Count(bccNone);
}

} // namespace

// A date and an amount are not enough; a third known column is required, so a line that just
// happens to hold two matching words is not taken for a header. Date, debit and credit already
// make three.
bool IsUsableCsvLayout(const TCsvLayout& ALayout)
{
    const bool date = ALayout.IndexOf(bccBookingDate) >= 0 || ALayout.IndexOf(bccOperationDate) >= 0 || ALayout.IndexOf(bccValueDate) >= 0;
    const bool amount = ALayout.IndexOf(bccAmount) >= 0 || (ALayout.IndexOf(bccDebit) >= 0 && ALayout.IndexOf(bccCredit) >= 0);
    return date && amount && CsvKnownColumns(ALayout) > 2;
}

// Takes the first line that is usable with some separator, not the best line of the file. ALayout
// is written only on success.
bool FindCsvLayout(const QStringList& ALines, TCsvLayout& ALayout)
{
    // Only the first 61 lines are searched, empty ones included.
    const int last = std::min<int>(static_cast<int>(ALines.size()), 61);
    for (int i = 0; i < last; ++i) {
        const QString& line = ALines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        bool found = false;
        TCsvLayout kept;
        int keptCount = 0;
        for (const QChar separator : {QChar(u';'), QChar(u','), QChar(u'\t')}) {
            TCsvLayout candidate = MakeCsvLayout(SplitCsvLine(line, separator), separator);
            if (!IsUsableCsvLayout(candidate))
                continue;
            const int count = CsvKnownColumns(candidate);
            // The separator that yields the most known columns wins; on a tie the earlier one
            // stays, so a semicolon beats a comma and a comma beats a tab.
            if (!found || count > keptCount) {
                kept = std::move(candidate);
                keptCount = count;
                found = true;
            }
        }
        if (found) {
            kept.HeaderLine = i;
            kept.Bank = DetectCsvBank(kept, line);
            ALayout = std::move(kept);
            return true;
        }
    }
    return false;
}

// The order matters, since the tests further down rest on columns that other banks' files may have
// as well. The name is only a label: no parsing step depends on it.
QString DetectCsvBank(const TCsvLayout& ALayout, const QString& AHeaderLine)
{
    const auto has = [&ALayout](const char* AHeader) { return ALayout.Headers.contains(QLatin1String(AHeader)); };
    if (has("dane kontrahenta") && has("nr transakcji"))
        return QStringLiteral("ING Bank Śląski");
    // Needs the raw line, because NormalizeCsvHeader has already turned the "#" into a space.
    if (AHeaderLine.trimmed().startsWith(u'#'))
        return QStringLiteral("mBank");
    if (has("typ transakcji") && has("opis transakcji"))
        return QStringLiteral("PKO BP");
    if (ALayout.IndexOf(bccSourceAccount) >= 0 || ALayout.IndexOf(bccTargetAccount) >= 0)
        return QStringLiteral("Pekao");
    if (has("obciazenia") && has("uznania"))
        return QStringLiteral("Millennium");
    return QStringLiteral("CSV");
}

// Collects digits, signs and separators, settles which separator is the decimal one, and leaves
// the exact reading to TryParseInvariantAmount. Text without a digit is refused, so an empty cell
// is not a zero.
bool TryParseCsvAmount(const QString& AText, Currency& AValue)
{
    QString kept;
    bool digit = false;
    for (const QChar c : AText.trimmed()) {
        if (c >= u'0' && c <= u'9') {
            kept += c;
            digit = true;
        } else if (c == u'+' || c == u',' || c == u'-' || c == u'.') {
            // Spaces (also the no-break ones), apostrophes and letters are passed over, so "1
            // 234,56 PLN" keeps "1234,56". Any other sign, such as a bracket, refuses the whole
            // text.
            kept += c;
        } else if (c.isSpace() || c == u'\'' || c == QChar(0x00A0) || c == QChar(0x202F) || c.isLetter()) {
            continue;
        } else {
            return false;
        }
    }
    if (!digit)
        return false;
    const qsizetype lastComma = kept.lastIndexOf(u',');
    const qsizetype lastPoint = kept.lastIndexOf(u'.');
    // With both separators present the later one is the decimal: "1.234,56" and "1,234.56" both
    // become "1234.56".
    if (lastComma >= 0 && lastPoint >= 0) {
        if (lastComma > lastPoint) {
            kept.remove(u'.');
            kept[kept.indexOf(u',')] = u'.';
        } else {
            kept.remove(u',');
        }
    } else if (lastComma >= 0) {
        kept[kept.indexOf(u',')] = u'.';
    }
    if (kept.startsWith(u'+'))
        kept.remove(0, 1);
    return TryParseInvariantAmount(kept, AValue);
}

// The two forms with separators are not anchored at the end, so a time after the date is ignored:
// "2024-03-05 12:30" gives the day. The compact form must fill the whole text, or the start of a
// long number could pass as a date. An impossible day such as 31.02.2024 gives false and leaves
// AValue as it was.
bool TryParseCsvDate(const QString& AText, TDateTime& AValue)
{
    static const QRegularExpression ymd(QStringLiteral("^(\\d{4})[-./](\\d{1,2})[-./](\\d{1,2})"));
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[-./](\\d{1,2})[-./](\\d{4})"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QString text = AText.trimmed();
    QDate d;
    if (const auto m = ymd.match(text); m.hasMatch())
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    else if (const auto m2 = dmy.match(text); m2.hasMatch())
        d = QDate(m2.captured(3).toInt(), m2.captured(2).toInt(), m2.captured(1).toInt());
    else if (const auto m3 = compact.match(text); m3.hasMatch())
        d = QDate(m3.captured(1).toInt(), m3.captured(2).toInt(), m3.captured(3).toInt());
    if (!d.isValid())
        return false;
    AValue = DateTimeFromQDate(d);
    return true;
}

// Accepts 26 digits, or two letters and two digits at the start of at least 15 characters, as an
// IBAN begins. Check digits are not verified. Anything else, such as an account's name, gives an
// empty string.
QString CsvAccountNumber(const QString& AText)
{
    const QString n = NormalizeBankAccount(AText);
    const auto asciiDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto asciiLetter = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    if (n.size() == 26 && std::all_of(n.begin(), n.end(), asciiDigit))
        return n;
    if (n.size() >= 15 && asciiLetter(n.at(0)) && asciiLetter(n.at(1)) && asciiDigit(n.at(2)) && asciiDigit(n.at(3)))
        return n;
    return {};
}

QString FindAccountNumber(const QString& AText)
{
    // Two digits and six groups of four make the 26 of a Polish account. The digit guards on both
    // sides keep it from cutting a piece out of a longer number.
    static const QRegularExpression account(QStringLiteral("(?<!\\d)(?:PL)?\\d{2}(?:[ ]?\\d{4}){6}(?!\\d)"));
    const QRegularExpressionMatch m = account.match(AText);
    return m.hasMatch() ? NormalizeBankAccount(m.captured(0)) : QString();
}

// Reads cells of the form "Tytuł: FV 12/2024", where the label sits inside the cell. The true
// result means only that a title was found; the other fields go straight into the operation, and a
// later cell with the same label overwrites an earlier one.
bool ApplyLabelledCells(const QStringList& ACells, TBankOperation& AOperation, QString& ATitle)
{
    bool title = false;
    for (const QString& cell : ACells) {
        // The search starts at the second character, so a cell beginning with a colon has no empty
        // label. Only the first colon found splits the cell; later ones stay in the value.
        const qsizetype colon = cell.indexOf(u':', 1);
        if (colon < 1)
            continue;
        const QString label = NormalizeCsvHeader(cell.left(colon));
        const QString value = cell.mid(colon + 1).trimmed();
        if (value.isEmpty())
            continue;
        const bool party = label.contains(QLatin1String("odbiorc")) || label.contains(QLatin1String("nadawc"));
        if (label.startsWith(QLatin1String("rachunek")) && party) {
            AOperation.CounterpartyAccount = CsvAccountNumber(value);
        } else if (label.startsWith(QLatin1String("nazwa")) && party) {
            AOperation.CounterpartyName = value;
        } else if (label.startsWith(QLatin1String("adres"))) {
            AOperation.CounterpartyAddress = value;
        } else if (label.startsWith(QLatin1String("tytul"))) {
            ATitle = value;
            title = true;
        } else if (label.startsWith(QLatin1String("referencj"))) {
            AOperation.Reference = value.left(40);
        }
    }
    return title;
}

// ARow is reset first and is complete only when the result is true. A row without a readable date
// or amount is refused, which drops summary and footer lines.
bool ParseCsvRow(const QStringList& ACells, const TCsvLayout& ALayout, TCsvRow& ARow)
{
    ARow = TCsvRow();
    TBankOperation& op = ARow.Operation;
    const auto cellOf = [&](TBankCsvColumn ARole) { return CsvCellAt(ACells, ALayout.IndexOf(ARole)); };

    TDateTime booking = 0, operation = 0, value = 0;
    const bool hasBooking = TryParseCsvDate(cellOf(bccBookingDate), booking);
    const bool hasOperation = TryParseCsvDate(cellOf(bccOperationDate), operation);
    const bool hasValue = TryParseCsvDate(cellOf(bccValueDate), value);
    if (!hasBooking && !hasOperation && !hasValue)
        return false;
    // Each date falls back on the others, the operation date first: with only an operation date
    // both fields get it, and with only a booking date the value date equals it.
    op.BookingDate = hasBooking ? booking : hasOperation ? operation : value;
    op.ValueDate = hasValue ? value : hasOperation ? operation : op.BookingDate;

    if (ALayout.IndexOf(bccAmount) < 0) {
        Currency debit, credit;
        const bool hasDebit = TryParseCsvAmount(cellOf(bccDebit), debit);
        const bool hasCredit = TryParseCsvAmount(cellOf(bccCredit), credit);
        if (!hasDebit && !hasCredit)
            return false;
        // Signs in the file are ignored because the column already tells the direction: a debit of
        // "50,00" or "-50,00" gives -50.00 either way.
        op.Amount = (hasCredit ? credit.Abs() : Currency()) - (hasDebit ? debit.Abs() : Currency());
    } else if (!TryParseCsvAmount(cellOf(bccAmount), op.Amount)) {
        return false;
    }

    op.CounterpartyName = cellOf(bccParty);
    op.CounterpartyAddress = cellOf(bccAddress);
    op.CounterpartyAccount = CsvAccountNumber(cellOf(bccPartyAccount));
    // Source and target columns name both sides of a transfer, so the sign picks the other party:
    // the target for an expense, the source for income. Amount must therefore be set before this
    // point.
    if (op.CounterpartyAccount.isEmpty())
        op.CounterpartyAccount = CsvAccountNumber(cellOf(op.Amount < Currency() ? bccTargetAccount : bccSourceAccount));
    op.Reference = cellOf(bccReference).left(40);

    QString title = cellOf(bccTitle);
    const QString description = cellOf(bccDescription);
    const QString type = cellOf(bccType);
    const int descriptionAt = ALayout.IndexOf(bccDescription);
    // One description may run over several cells, with the header naming just the first. The cells
    // to its right that have no header of their own are searched for labels along with it.
    if (descriptionAt >= 0) {
        QStringList labelled;
        for (int i = descriptionAt; i < ACells.size(); ++i)
            if (i == descriptionAt || i >= ALayout.Headers.size() || ALayout.Headers.at(i).isEmpty())
                labelled.append(ACells.at(i).trimmed());
        QString found;
        if (ApplyLabelledCells(labelled, op, found))
            title = found;
    }
    // A labelled title has already replaced the title column here; the description and then the
    // type stand in when both are missing.
    op.Title = !title.isEmpty() ? title : !description.isEmpty() ? description : type;

    QStringList details;
    for (int i = 0; i < ACells.size(); ++i) {
        const QString cell = ACells.at(i).trimmed();
        if (cell.isEmpty())
            continue;
        const QString header = i < ALayout.Headers.size() ? ALayout.Headers.at(i) : QString();
        details.append(header.isEmpty() ? cell : header + QStringLiteral(": ") + cell);
    }
    op.Details = details.join(QStringLiteral("; "));
    // Receives nothing but the operation, so the title and details have to be filled in before the
    // call.
    ParseSplitPayment(op);

    // Used only when non-zero and directly followed by a currency column holding a three-letter
    // code. The sign is made to follow Amount: 20.00 beside an amount of -86.40 is stored as
    // -20.00.
    const int foreignAt = ALayout.IndexOf(bccForeignAmount);
    Currency foreign;
    if (foreignAt >= 0 && foreignAt < ACells.size() && TryParseCsvAmount(ACells.at(foreignAt).trimmed(), foreign) && !foreign.IsZero()
        && foreignAt + 1 < ACells.size() && foreignAt + 1 < static_cast<int>(ALayout.Columns.size())
        && ALayout.Columns[static_cast<size_t>(foreignAt + 1)] == bccCurrency) {
        const QString code = ACells.at(foreignAt + 1).trimmed().toUpper();
        if (CsvThreeLetterCode().match(code).hasMatch()) {
            op.ForeignAmount = (foreign < Currency()) != (op.Amount < Currency()) ? -foreign : foreign;
            op.ForeignCurrency = code;
        }
    }

    const QString own = cellOf(bccOwnAccount);
    ARow.OwnAccount = CsvAccountNumber(own);
    // Text that is no account number is kept as a name, which Parse later looks up among the
    // labels above the header.
    if (ARow.OwnAccount.isEmpty())
        ARow.OwnAccountName = own;
    const QString currency = cellOf(bccCurrency).toUpper();
    if (CsvThreeLetterCode().match(currency).hasMatch())
        ARow.CurrencyCode = currency;
    ARow.HasBalance = TryParseCsvAmount(cellOf(bccBalance), ARow.Balance);
    if (!ARow.HasBalance)
        ARow.Balance = Currency();
    return true;
}

// For files without a header the position alone gives the meaning. Seven cells are the minimum; an
// eighth, the balance, is optional.
bool ParseFixedCsvRow(const QStringList& ACells, TCsvRow& ARow)
{
    ARow = TCsvRow();
    if (ACells.size() < 7)
        return false;
    TBankOperation& op = ARow.Operation;
    if (!TryParseCsvDate(ACells.at(1), op.ValueDate) || !TryParseCsvDate(ACells.at(2), op.BookingDate)
        || !TryParseCsvAmount(ACells.at(6), op.Amount))
        return false;
    op.Title = ACells.at(3).trimmed();
    op.CounterpartyName = ACells.at(4).trimmed();
    op.CounterpartyAccount = CsvAccountNumber(ACells.at(5));
    op.Details = ACells.join(QStringLiteral("; ")).trimmed();
    ParseSplitPayment(op);
    ARow.HasBalance = ACells.size() > 7 && TryParseCsvAmount(ACells.at(7), ARow.Balance);
    if (!ARow.HasBalance)
        ARow.Balance = Currency();
    return true;
}

// The row's own account and currency go before those of the file, and PLN stands in when neither
// gives a currency. Parse takes the key apart again at its last bar.
QString CsvGroupKey(const TCsvRow& ARow, const QString& AOwnAccount, const QString& AFileCurrency)
{
    const QString account = !ARow.OwnAccount.isEmpty() ? ARow.OwnAccount : AOwnAccount;
    const QString currency = !ARow.CurrencyCode.isEmpty() ? ARow.CurrencyCode : !AFileCurrency.isEmpty() ? AFileCurrency : QStringLiteral("PLN");
    return account + u'|' + currency;
}

TBankStatements TBankCsvParser::Parse(const QString& AText, QString& ABank)
{
    const QStringList lines = CsvSplitLines(AText);
    QString ownAccount;
    QString fileCurrency;
    std::vector<TCsvRow> rows;
    TCsvLayout layout;
    if (FindCsvLayout(lines, layout)) {
        ABank = layout.Bank;
        static const QRegularExpression currency(QStringLiteral("(?<![A-Z])(PLN|EUR|USD|GBP|CHF|CZK|SEK|NOK|DKK)(?![A-Z])"));
        // Lines above the header that pair a name with an account number, for files whose rows
        // name the account instead of giving its number.
        std::vector<std::pair<QString, QString>> labels; // label, account
        for (int i = 0; i < layout.HeaderLine; ++i) {
            const QString& line = lines.at(i);
            const QString account = FindAccountNumber(line);
            if (ownAccount.isEmpty())
                ownAccount = account;
            if (!account.isEmpty()) {
                const QStringList cells = SplitCsvLine(line, layout.Separator);
                // A first cell that is itself an account number is no label, so such a line only
                // helps to find the file's own account.
                if (cells.size() > 1 && FindAccountNumber(cells.first()).isEmpty()) {
                    const QString label = NormalizeCsvLabel(cells.first());
                    if (!label.isEmpty())
                        labels.emplace_back(label, account);
                }
            }
            if (fileCurrency.isEmpty()) {
                const QRegularExpressionMatch m = currency.match(line.toUpper());
                if (m.hasMatch())
                    fileCurrency = m.captured(1);
            }
        }
        for (int i = layout.HeaderLine + 1; i < lines.size(); ++i) {
            if (lines.at(i).trimmed().isEmpty())
                continue;
            TCsvRow row;
            if (!ParseCsvRow(SplitCsvLine(lines.at(i), layout.Separator), layout, row))
                continue;
            if (row.OwnAccount.isEmpty() && !row.OwnAccountName.isEmpty()) {
                const QString name = NormalizeCsvLabel(row.OwnAccountName);
                // If several labels match, the last one wins. With no match the account stays
                // empty and CsvGroupKey uses the file's account.
                for (const auto& [label, account] : labels)
                    if (label == name)
                        row.OwnAccount = account;
            }
            rows.push_back(std::move(row));
        }
    } else {
        ABank = QStringLiteral("Santander");
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).trimmed().isEmpty())
                continue;
            const QStringList cells = SplitCsvLine(lines.at(i), u',');
            // The first line is never read as an operation here; it can supply the own account
            // from its third cell and the currency from its fifth.
            if (i == 0) {
                if (cells.size() > 2 && !CsvAccountNumber(cells.at(2)).isEmpty()) {
                    ownAccount = CsvAccountNumber(cells.at(2));
                    if (cells.size() > 4)
                        fileCurrency = cells.at(4).trimmed().toUpper();
                }
                continue;
            }
            TCsvRow row;
            if (ParseFixedCsvRow(cells, row))
                rows.push_back(std::move(row));
        }
    }
    if (rows.empty())
        throw EBankStatementError(QStringLiteral("Nie rozpoznano operacji w pliku CSV - potrzebny wiersz nagłówka z kolumnami daty i kwoty "
                                                 "(np. „Data księgowania”, „Kwota”). Wyeksportuj historię rachunku do CSV albo MT940."));

    // The headerless branch takes the currency cell as it stands. Anything but a three-letter code
    // is cleared, so that CsvGroupKey falls back on PLN.
    if (!CsvThreeLetterCode().match(fileCurrency).hasMatch())
        fileCurrency.clear();
    // Turns a newest-first export around, so that the first and last rows give the opening and
    // closing values. This has to come before the grouping, which stores pointers to the elements
    // of rows; nothing may reorder or resize rows after that.
    if (rows.size() >= 2 && rows.front().Operation.BookingDate > rows.back().Operation.BookingDate)
        std::reverse(rows.begin(), rows.end());

    // QHash has no order of its own; this list keeps the statements in the order their accounts
    // first appear.
    QStringList keys;
    QHash<QString, std::vector<const TCsvRow*>> groups;
    for (const TCsvRow& row : rows) {
        const QString key = CsvGroupKey(row, ownAccount, fileCurrency);
        if (!groups.contains(key))
            keys.append(key);
        groups[key].push_back(&row);
    }
    TBankStatements result;
    // Shared by all groups on purpose: the base text holds the account but not the currency, so
    // equal operations in two currencies of one account still need different numbers.
    QHash<QString, int> counters;
    for (const QString& key : keys) {
        const std::vector<const TCsvRow*>& group = groups.value(key);
        TBankStatement s;
        const qsizetype bar = key.lastIndexOf(u'|');
        s.Account = key.left(bar);
        s.CurrencyCode = key.mid(bar + 1);
        bool allBalances = true;
        for (const TCsvRow* row : group) {
            TBankOperation op = row->Operation;
            const QString base = QStringList{QStringLiteral("CSV"), s.Account, BankDateKeyText(op.ValueDate), BankDateKeyText(op.BookingDate),
                                             op.Amount.ToPlainString(2), op.Title, op.CounterpartyName, op.CounterpartyAccount, op.Reference}
                                     .join(u'|');
            // Two identical operations have the same base text and get occurrences 1 and 2, which
            // keeps their keys apart.
            op.Key = BankOperationKey(base, ++counters[base]);
            s.Operations.push_back(std::move(op));
            allBalances = allBalances && row->HasBalance;
        }
        const TCsvRow& first = *group.front();
        const TCsvRow& last = *group.back();
        s.Reference = Format(QStringLiteral("CSV %s-%s"), BankDateKeyText(first.Operation.BookingDate), BankDateKeyText(last.Operation.BookingDate)).left(35);
        s.OpeningDate = first.Operation.BookingDate;
        s.ClosingDate = last.Operation.BookingDate;
        // Balances are trusted only when each row of the group has one. A row's balance is the one
        // after its operation, so a first row of -50.00 with balance 950.00 gives an opening of
        // 1000.00.
        if (allBalances) {
            s.OpeningBalance = first.Balance - first.Operation.Amount;
            s.ClosingBalance = last.Balance;
            s.HasOpening = true;
            s.HasClosing = true;
        }
        result.push_back(std::move(s));
    }
    return result;
}

// MT940 is tested first, because the CSV reader has no test of its own and fails only once no row
// can be read. AFormatName is set after the reader succeeds, so it is unchanged when one throws.
TBankStatements ParseStatementText(const QString& AText, QString& AFormatName)
{
    if (IsMt940Text(AText)) {
        TBankStatements r = ParseMt940(AText);
        AFormatName = QStringLiteral("MT940");
        return r;
    }
    // An MT940 cut short is not a CSV file: say what the MT940 reader missed.
    if (const QString problem = Mt940FragmentProblem(AText); !problem.isEmpty())
        throw EBankStatementError(problem);
    QString bank;
    TBankStatements r = TBankCsvParser().Parse(AText, bank);
    AFormatName = bank.isEmpty() || bank == QStringLiteral("CSV") ? QStringLiteral("CSV") : QStringLiteral("CSV (") + bank + u')';
    return r;
}

// The message for a file that is too large spells the limit out in words, so it must be changed
// together with MaxStatementFileSize.
TBankStatements ParseStatementFile(const QString& AFileName, QString& AFormatName)
{
    const QFileInfo info(AFileName);
    if (!info.exists())
        throw EBankStatementError(Format(QStringLiteral("Plik %s nie istnieje."), AFileName));
    // Refused before a byte is read: a statement is never this large, a wrong file may be.
    if (info.isFile() && info.size() > MaxStatementFileSize)
        throw EBankStatementError(Format(QStringLiteral("Plik %s jest za duży na wyciąg bankowy (najwyżej 64 MB)."), AFileName));
    return ParseStatementText(DecodeStatementText(ReadOutsideFile(AFileName, MaxStatementFileSize)), AFormatName);
}
