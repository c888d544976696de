/*
 * Implements the rules of the invoice records that need no database: tax point, parties, KSeF
 * number, VAT summary, bank accounts and numbering series. Parties of all kinds share one list,
 * which the TInvoice methods search by kind. The VAT summary is built by repeated AddToVatSummary
 * calls, then sorted and totalled. A numbering series uses its Period to find which dates share a
 * sequence, while FormatInvoiceNumber turns pattern, number and date into text.
 * ValidatePatternForPeriod joins the two by refusing patterns whose numbers would repeat between
 * periods.
 */
#include "invoices/model/uInvoice.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"

#include <algorithm>

namespace {

// Checks the index before touching the list, so a failed call leaves the list as it was. For two
// items and index 2 the message gives the range 0..1.
template <typename T>
void DeleteAt(QList<T>& AList, int AIndex)
{
    if (AIndex < 0 || AIndex >= AList.size())
        throw ERangeError(QStringLiteral("Indeks %1 poza zakresem tablicy (0..%2).")
                              .arg(AIndex)
                              .arg(AList.size() - 1));
    AList.removeAt(AIndex);
}

// Gives true for an empty text, so callers have to check the length themselves.
bool AllOf(const QString& AText, bool (*APredicate)(QChar))
{
    return std::all_of(AText.begin(), AText.end(), APredicate);
}

// Accepts 0 to 9 only, whereas QChar::isDigit would also take digits of other scripts.
bool IsAsciiDigit(QChar AChar)
{
    return AChar >= u'0' && AChar <= u'9';
}

bool IsHexDigit(QChar AChar)
{
    return IsAsciiDigit(AChar) || (AChar >= u'a' && AChar <= u'f') || (AChar >= u'A' && AChar <= u'F');
}

// AField picks the amount to add from an item, which lets the three summary totals share one loop.
template <typename F>
Currency SumOf(const TInvoiceSummary& ASummary, F AField)
{
    Currency sum;
    for (const TInvoiceSummaryItem& item : ASummary)
        sum += AField(item);
    return sum;
}

} // namespace

// Any non-zero OssRate puts the line under OSS, whatever its VatRate says. A rate code that isn't
// known makes the call throw.
TVatSummaryCategory TInvoiceLine::SummaryCategory(bool AMargin) const
{
    return VatSummaryCategoryOf(VatRate, OssRate != 0, AMargin);
}

// Every state other than accepted counts as pending, so a failed attempt at sending keeps the
// invoice in the queue.
bool TInvoiceKsefInfo::IsOfflinePending() const
{
    return Exists && Offline && State != TKsefInvoiceState::kisAccepted;
}

// An empty code counts as zlotys, so a record without a currency needs no exchange rate.
bool TInvoice::IsForeignCurrency() const
{
    return !CurrencyCode.isEmpty() && CurrencyCode.compare(QLatin1String("PLN"), Qt::CaseInsensitive) != 0;
}

// Returns the earlier of the sale and issue days, where 0 means that a date isn't set. Issued on 5
// March and sold on 28 February gives 28 February; sold on 10 March gives 5 March. With only one
// date set, that one is used.
TDateTime TInvoice::TaxPointDate() const
{
    if (SaleDate != 0 && (IssueDate == 0 || DateOf(SaleDate) < DateOf(IssueDate)))
        return DateOf(SaleDate);
    return DateOf(IssueDate);
}

bool TInvoice::HasParty(TInvoicePartyKind AKind) const
{
    return PartyEntryIndex(Parties, AKind) >= 0;
}

// Returns a copy, so changes to it don't reach the invoice until SetParty is called. A missing
// party comes back empty; HasParty tells it apart from one entered without data.
TInvoiceParty TInvoice::Party(TInvoicePartyKind AKind) const
{
    const int i = PartyEntryIndex(Parties, AKind);
    return i >= 0 ? Parties[i].Party : TInvoiceParty();
}

// Leaves exactly one entry of this kind, and it goes to the end of the list, so indexes found
// earlier may no longer hold. For third parties this replaces all of them; append to Parties to
// add another.
void TInvoice::SetParty(TInvoicePartyKind AKind, const TInvoiceParty& AParty)
{
    Parties.removeIf([AKind](const TInvoicePartyEntry& AEntry) { return AEntry.Kind == AKind; });
    Parties.append(MakePartyEntry(AKind, AParty));
}

// Third parties keep their order in the list. The seller isn't copied.
TInvoiceParties TInvoice::GetParties() const
{
    TInvoiceParties r;
    r.Buyer = Party(TInvoicePartyKind::ipkBuyer);
    for (const TInvoicePartyEntry& e : Parties)
        if (e.Kind == TInvoicePartyKind::ipkThirdParty)
            r.ThirdParties.append(e.Party);
    return r;
}

// The number confirmed by KSeF comes first. A typed number counts only for an external invoice,
// and otherwise the result is empty, even if a number is stored with a state that isn't accepted.
QString TInvoice::EffectiveKsefNumber() const
{
    if (Ksef.Exists && Ksef.State == TKsefInvoiceState::kisAccepted)
        return Ksef.KsefNumber;
    return External ? ExternalKsefNumber.trimmed() : QString();
}

// The time of day is cut off, so that later comparisons of dates work on whole days.
TInvoice NewInvoice(int ACompanyId, TInvoiceKind AKind, TDateTime AIssueDate)
{
    TInvoice invoice;
    invoice.CompanyId = ACompanyId;
    invoice.Kind = AKind;
    invoice.State = TInvoiceState::isDraft;
    invoice.IssueDate = DateOf(AIssueDate);
    invoice.CurrencyCode = QStringLiteral("PLN");
    invoice.Calculation = TInvoiceCalculation::icNet;
    return invoice;
}

// Checks the form only: the eight digits needn't be a real date, and the last group isn't verified
// against the rest.
bool IsKsefNumberFormat(const QString& AText)
{
    const QString text = AText.trimmed();
    // 10 + 8 + 12 + 2 characters and three dashes make 35.
    if (text.size() != 35)
        return false;
    // The length alone doesn't show where the dashes are, so each group is measured as well. This
    // also rules out empty groups before AllOf, which would accept them.
    const QStringList parts = text.split(u'-');
    if (parts.size() != 4 || parts[0].size() != 10 || parts[1].size() != 8 || parts[2].size() != 12
        || parts[3].size() != 2)
        return false;
    return AllOf(parts[0], IsAsciiDigit) && AllOf(parts[1], IsAsciiDigit) && AllOf(parts[2], IsHexDigit)
        && AllOf(parts[3], IsHexDigit);
}

// Splits the lines of a correction into the state before it and the state after it, keeping their
// order.
TInvoiceLines FilterLines(const TInvoiceLines& ALines, bool ABefore)
{
    TInvoiceLines r;
    for (const TInvoiceLine& line : ALines)
        if (line.Before == ABefore)
            r.append(line);
    return r;
}

TInvoicePartyEntry MakePartyEntry(TInvoicePartyKind AKind, const TInvoiceParty& AParty)
{
    TInvoicePartyEntry e;
    e.Kind = AKind;
    e.Party = AParty;
    return e;
}

// Returns the first match or -1. Kinds such as third parties may occur more than once; use
// PartyEntriesOfKind to get all of them.
int PartyEntryIndex(const TInvoicePartyEntries& AEntries, TInvoicePartyKind AKind)
{
    for (int i = 0; i < AEntries.size(); ++i)
        if (AEntries[i].Kind == AKind)
            return i;
    return -1;
}

TInvoicePartyEntries PartyEntriesOfKind(const TInvoicePartyEntries& AEntries, TInvoicePartyKind AKind)
{
    TInvoicePartyEntries r;
    for (const TInvoicePartyEntry& e : AEntries)
        if (e.Kind == AKind)
            r.append(e);
    return r;
}

// Keeps one item per category: amounts for a known category are added to it, and a new category is
// appended at zero first. Items stay in order of first use until SortSummary is called.
void AddToVatSummary(TInvoiceSummary& ASummary, TVatSummaryCategory ACategory, Currency ANet, Currency AVat,
                     Currency AVatPln)
{
    auto it = std::find_if(ASummary.begin(), ASummary.end(),
                           [ACategory](const TInvoiceSummaryItem& AItem) { return AItem.Category == ACategory; });
    if (it == ASummary.end()) {
        ASummary.append(TInvoiceSummaryItem{ACategory, {}, {}, {}});
        // Appending may move the list's storage, so the old iterator can't be used and a new one
        // is taken.
        it = std::prev(ASummary.end());
    }
    it->Net += ANet;
    it->Vat += AVat;
    it->VatPln += AVatPln;
}

// Orders items by the declaration order of the enum, so moving a category there changes the order
// here.
void SortSummary(TInvoiceSummary& ASummary)
{
    std::stable_sort(ASummary.begin(), ASummary.end(), [](const TInvoiceSummaryItem& A, const TInvoiceSummaryItem& B) {
        return A.Category < B.Category;
    });
}

Currency SummaryNet(const TInvoiceSummary& ASummary)
{
    return SumOf(ASummary, [](const TInvoiceSummaryItem& AItem) { return AItem.Net; });
}

Currency SummaryVat(const TInvoiceSummary& ASummary)
{
    return SumOf(ASummary, [](const TInvoiceSummaryItem& AItem) { return AItem.Vat; });
}

Currency SummaryVatPln(const TInvoiceSummary& ASummary)
{
    return SumOf(ASummary, [](const TInvoiceSummaryItem& AItem) { return AItem.VatPln; });
}

Currency ReceivedPaymentsTotal(const TInvoiceReceivedPayments& APayments)
{
    Currency sum;
    for (const TInvoiceReceivedPayment& p : APayments)
        sum += p.Amount;
    return sum;
}

// Adds up one kind of entry only. The kinds aren't netted against each other; that is left to the
// caller.
Currency SettlementTotal(const TInvoiceSettlementItems& AItems, TSettlementEntryKind AKind)
{
    Currency sum;
    for (const TInvoiceSettlementItem& item : AItems)
        if (item.Kind == AKind)
            sum += item.Amount;
    return sum;
}

// A factor's account isn't the seller's own, and a number made of spaces counts as missing.
// Returns -1 when nothing qualifies.
int SellerBankAccountIndex(const TInvoiceBankAccounts& AAccounts)
{
    for (int i = 0; i < AAccounts.size(); ++i)
        if (!AAccounts[i].Factor && !AAccounts[i].Number.trimmed().isEmpty())
            return i;
    return -1;
}

bool HasSellerBankAccount(const TInvoiceBankAccounts& AAccounts)
{
    return SellerBankAccountIndex(AAccounts) >= 0;
}

void DeleteLine(TInvoiceLines& ALines, int AIndex)
{
    DeleteAt(ALines, AIndex);
}

void DeletePartyEntry(TInvoicePartyEntries& AEntries, int AIndex)
{
    DeleteAt(AEntries, AIndex);
}

// ---- numbering series -------------------------------------------------------------------------------

namespace {

// Pads but doesn't cut: 5 becomes "05" and 12 stays "12".
QString TwoDigits(int AValue)
{
    return QString::number(AValue).rightJustified(2, u'0');
}

// Unlike AllOf, this refuses an empty text. It also keeps out signs and spaces, which
// QString::toInt would accept.
bool AllAsciiDigits(const QString& AText)
{
    return !AText.isEmpty() && AllOf(AText, IsAsciiDigit);
}

} // namespace

// Gives the same key to all dates that share a number sequence, with 0 for the parts that don't
// matter. 17 March 2026 gives (2026, 3, 0) for monthly, (2026, 0, 0) for yearly and (0, 0, 0) for
// continuous numbering.
void TInvoiceSeries::PeriodKey(TDateTime ADate, int& AYear, int& AMonth, int& ADay) const
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    AYear = AMonth = ADay = 0;
    switch (Period) {
    case TNumberingPeriod::npMonthly: AYear = y; AMonth = m; break;
    case TNumberingPeriod::npYearly: AYear = y; break;
    case TNumberingPeriod::npContinuous: break;
    case TNumberingPeriod::npDaily: AYear = y; AMonth = m; ADay = d; break;
    }
}

// The range includes AFrom but not ATo, so dates with a time on the last day still fall inside.
// Continuous numbering has no bounds: the result is false and both dates are 0.
bool TInvoiceSeries::PeriodRange(TDateTime ADate, TDateTime& AFrom, TDateTime& ATo) const
{
    AFrom = ATo = 0;
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    switch (Period) {
    case TNumberingPeriod::npContinuous: return false;
    case TNumberingPeriod::npMonthly:
        AFrom = EncodeDate(y, m, 1);
        // December rolls over into January of the next year, as there is no month 13 to encode.
        ATo = m == 12 ? EncodeDate(y + 1, 1, 1) : EncodeDate(y, m + 1, 1);
        return true;
    case TNumberingPeriod::npYearly:
        AFrom = EncodeDate(y, 1, 1);
        ATo = EncodeDate(y + 1, 1, 1);
        return true;
    case TNumberingPeriod::npDaily:
        AFrom = EncodeDate(y, m, d);
        ATo = AFrom + 1;
        return true;
    }
    return false;
}

QString TInvoiceSeries::PeriodText(TDateTime ADate) const
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    switch (Period) {
    case TNumberingPeriod::npMonthly: return MonthYearToText(y, m);
    case TNumberingPeriod::npYearly: return QStringLiteral("rok ") + QString::number(y);
    case TNumberingPeriod::npDaily: return QStringLiteral("dzień ") + DateToText(DateOf(ADate));
    case TNumberingPeriod::npContinuous: break;
    }
    return QStringLiteral("numeracja ciągła");
}

// A VAT series also numbers settlement and simplified invoices, and a correction series also
// numbers corrections of advances and settlements. It doesn't work the other way round, and
// advance invoices need a series of their own kind.
bool TInvoiceSeries::ServesKind(TInvoiceKind AKind) const
{
    if (Kind == AKind)
        return true;
    if (Kind == TInvoiceKind::ikVat)
        return AKind == TInvoiceKind::ikSettlement || AKind == TInvoiceKind::ikSimplified;
    if (Kind == TInvoiceKind::ikCorrection)
        return AKind == TInvoiceKind::ikAdvanceCorrection || AKind == TInvoiceKind::ikSettlementCorrection;
    return false;
}

// For example "FV - Sklep (FV/{NR}/{RRRR})"; a blank name is left out together with its dash.
QString TInvoiceSeries::DisplayText() const
{
    QString r = Symbol;
    const QString name = Name.trimmed();
    if (!name.isEmpty())
        r += QStringLiteral(" - ") + name;
    return r + QStringLiteral(" (") + Pattern + u')';
}

// Nothing is checked here. ValidatePatternForPeriod tells whether the pattern suits the period.
TInvoiceSeries NewInvoiceSeries(int ACompanyId, TInvoiceKind AKind, const QString& ASymbol, const QString& AName,
                                const QString& APattern, TNumberingPeriod APeriod)
{
    TInvoiceSeries s;
    s.CompanyId = ACompanyId;
    s.Kind = AKind;
    s.Symbol = ASymbol;
    s.Name = AName;
    s.Pattern = APattern;
    s.Period = APeriod;
    return s;
}

// Stored codes are the enum positions plus one, 1 to 4. Reordering the enum would change the
// meaning of codes already stored, and a fifth period also needs the upper limit in
// NumberingPeriodFromDb raised.
int NumberingPeriodToDb(TNumberingPeriod APeriod)
{
    return static_cast<int>(APeriod) + 1;
}

TNumberingPeriod NumberingPeriodFromDb(int ACode)
{
    if (ACode < 1 || ACode > 4)
        throw EInvoiceError(Format(QStringLiteral("Nieznany okres numeracji: %d."), ACode));
    return static_cast<TNumberingPeriod>(ACode - 1);
}

QString NumberingPeriodName(TNumberingPeriod APeriod)
{
    switch (APeriod) {
    case TNumberingPeriod::npMonthly: return QStringLiteral("Miesięczna");
    case TNumberingPeriod::npYearly: return QStringLiteral("Roczna");
    case TNumberingPeriod::npContinuous: return QStringLiteral("Ciągła");
    case TNumberingPeriod::npDaily: return QStringLiteral("Dzienna");
    }
    // Reached only by a value outside the enum. It is reported as the stored code, the same way
    // NumberingPeriodFromDb does.
    throw EInvoiceError(Format(QStringLiteral("Nieznany okres numeracji: %d."), static_cast<int>(APeriod) + 1));
}

// Copies plain text and replaces fields in braces, reading from left to right. Pattern
// "FV/{NR:4}/{MM}/{RR}" with number 27 and 5 March 2026 gives "FV/0027/03/26". An unknown or
// unclosed field throws, so no partly filled number is ever returned.
QString FormatInvoiceNumber(const QString& APattern, int ANumber, TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    QString r;
    bool hasNumber = false;
    qsizetype i = 0;
    while (i < APattern.size()) {
        const QChar c = APattern[i];
        if (c != u'{') {
            r += c;
            ++i;
            continue;
        }
        const qsizetype close = APattern.indexOf(u'}', i);
        if (close < 0)
            throw EInvoiceError(Format(QStringLiteral("Wzorzec numeru \"%s\": brak zamknięcia nawiasu klamrowego."), APattern));
        // Upper case lets {nr} and {NR} mean the same; text outside the braces keeps its case.
        const QString field = APattern.mid(i + 1, close - i - 1).toUpper();
        if (field == QLatin1String("NR")) {
            r += QString::number(ANumber);
            hasNumber = true;
        } else if (field.startsWith(QLatin1String("NR:"))) {
            const QString width = field.mid(3);
            bool ok = false;
            // A width that isn't all digits, or is too large for an int, ends up as 0 and so gets
            // the same error as one outside 1 to 10.
            int n = AllAsciiDigits(width) ? width.toInt(&ok) : 0;
            if (!ok)
                n = 0;
            if (n < 1 || n > 10)
                throw EInvoiceError(
                    Format(QStringLiteral("Wzorzec numeru \"%s\": nieprawidłowa szerokość pola {%s}."), APattern, field));
            // The width is a minimum: 27 with width 4 gives "0027", but 12345 with width 3 stays
            // whole, so no digits are lost.
            r += QString::number(ANumber).rightJustified(n, u'0');
            hasNumber = true;
        } else if (field == QLatin1String("DD")) {
            r += TwoDigits(d);
        } else if (field == QLatin1String("MM")) {
            r += TwoDigits(m);
        } else if (field == QLatin1String("RRRR")) {
            r += QString::number(y).rightJustified(4, u'0');
        } else if (field == QLatin1String("RR")) {
            r += TwoDigits(y % 100);
        } else {
            throw EInvoiceError(Format(QStringLiteral("Wzorzec numeru \"%s\": nieznane pole {%s} (dozwolone: {NR}, {NR:n}, "
                                                      "{DD}, {MM}, {RRRR}, {RR})."),
                                       APattern, field));
        }
        i = close + 1;
    }
    // Without this field all invoices of one period would get the same text.
    if (!hasNumber)
        throw EInvoiceError(Format(QStringLiteral("Wzorzec numeru \"%s\" musi zawierać pole {NR}."), APattern));
    return r;
}

// Formats a sample number and reports what FormatInvoiceNumber rejects, so the check and the real
// formatting follow the same rules. AError is empty on success.
bool ValidateNumberPattern(const QString& APattern, QString& AError)
{
    AError.clear();
    try {
        FormatInvoiceNumber(APattern, 1, EncodeDate(2026, 1, 1));
    } catch (const EInvoiceError& e) {
        AError = e.Message();
        return false;
    }
    return true;
}

// Numbers start again in each period, so the pattern must show the period. With "FV/{NR}/{MM}" and
// monthly numbering, number 1 of March 2026 and of March 2027 would both read "FV/1/03", hence the
// year is required too.
bool ValidatePatternForPeriod(const QString& APattern, TNumberingPeriod APeriod, QString& AError)
{
    if (!ValidateNumberPattern(APattern, AError))
        return false;
    // Continuous numbers never start again, so no date field is needed.
    if (APeriod == TNumberingPeriod::npContinuous)
        return true;
    // The search ignores case just as formatting does. The pattern has already passed validation,
    // so braces found here belong to real fields.
    const QString upper = APattern.toUpper();
    const bool year = upper.contains(QLatin1String("{RRRR}")) || upper.contains(QLatin1String("{RR}"));
    const bool month = upper.contains(QLatin1String("{MM}"));
    const bool day = upper.contains(QLatin1String("{DD}"));
    QString message;
    if (APeriod == TNumberingPeriod::npMonthly && !(year && month))
        message = QStringLiteral("Wzorzec numeru \"%s\": przy numeracji miesięcznej wzorzec musi zawierać miesiąc i rok ({MM} i "
                                 "{RRRR} albo {RR}) - numery z różnych miesięcy nie mogą się powtarzać, np. FV/{NR}/{MM}/{RRRR}.");
    else if (APeriod == TNumberingPeriod::npYearly && !year)
        message = QStringLiteral("Wzorzec numeru \"%s\": przy numeracji rocznej wzorzec musi zawierać rok ({RRRR} albo {RR}) - "
                                 "numery z różnych lat nie mogą się powtarzać, np. FV/{NR}/{RRRR}.");
    else if (APeriod == TNumberingPeriod::npDaily && !(year && month && day))
        message = QStringLiteral("Wzorzec numeru \"%s\": przy numeracji dziennej wzorzec musi zawierać dzień, miesiąc i rok ({DD}, "
                                 "{MM} i {RRRR} albo {RR}) - numery z różnych dni nie mogą się powtarzać, np. {RRRR}/{MM}/{DD}/{NR}.");
    // An empty message means that no rule was broken; AError was already cleared by
    // ValidateNumberPattern.
    if (message.isEmpty())
        return true;
    AError = Format(message, APattern);
    return false;
}
