/*
 * Holds the rules for cash desks and their documents: conversions between enum values, number
 * codes and captions, the numbering patterns, and the checks made on a desk or document. A desk's
 * Validate runs each pattern through ValidateCashNumberPattern, which renders a sample number with
 * RenderCashNumber. A document starts from a desk, copies its identity and currency, and is later
 * checked against that desk and the category rules. Both validations stop at the first problem and
 * return its message, or an empty string when there is none. The category table is shared by the
 * lookups and is indexed by the enum's value.
 */
#include "finance/cash/uCashDesk.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

#include <QDate>

namespace {

// The limit itself is accepted: the validations refuse only amounts above it.
const Currency kCashMaxAmount = Currency::FromInt(999999999999);
constexpr int kCashPatternMax = 60;
constexpr int kCashNumberMax = 40;
// 1 January 2100: dates from this day on are refused.
const TDateTime kCashFirstDayTooLate = 73051;

// Code is read as Latin-1 and must stay plain ASCII; Caption and Description are read as UTF-8
// because they hold Polish letters.
struct TCashCategoryInfo {
    const char* Code;
    const char* Caption;
    const char* Description;
};

// In declaration order of TCashCategory.
const TCashCategoryInfo kCashCategories[CashCategoryCount] = {
    {"NALEZNOSC", "Należność od odbiorcy",
     "Zapłata faktury sprzedaży (KP) albo zwrot dla odbiorcy (KW) - rozliczenie faktur sprzedaży; w księgach rozrachunki z odbiorcą (201)."},
    {"ZOBOWIAZANIE", "Zobowiązanie wobec dostawcy",
     "Zapłata faktury zakupu (KW) albo zwrot od dostawcy (KP) - rozliczenie faktur zakupu; w księgach rozrachunki z dostawcą (202)."},
    {"PRZELEW_WLASNY", "Bank lub inna kasa",
     "Wpłata gotówki do banku, pobranie z banku, przeniesienie między kasami - w księgach środki pieniężne w drodze (141)."},
    {"PRACOWNIK", "Rozrachunki z pracownikiem",
     "Zaliczka dla pracownika, rozliczenie zaliczki, zwrot wydatków - w księgach rozrachunki z pracownikiem (234)."},
    {"WSPOLNIK", "Właściciel lub wspólnik",
     "Wpłata lub wypłata właściciela albo wspólnika (pożyczka, dopłata, wypłata zysku) - w księgach rozrachunki ze wspólnikiem (249)."},
    {"WYNAGRODZENIA", "Wynagrodzenia", "Wypłata wynagrodzeń gotówką - w księgach rozrachunki z tytułu wynagrodzeń (230)."},
    {"UMOWY", "Umowy zlecenia i o dzieło", "Wypłata z umów zlecenia i o dzieło - w księgach rozrachunki z tytułu umów (231)."},
    {"PODATKI_INNE", "Opłaty i podatki",
     "Opłaty i podatki zapłacone gotówką (np. opłata skarbowa, podatki lokalne) - w księgach pozostałe rozrachunki publicznoprawne (229)."},
    {"POZOSTALE_KOSZTY", "Wydatek bez faktury", "Wydatek bez faktury (np. drobne zakupy na paragon) - w księgach pozostałe koszty (409)."},
    {"POZOSTALE_PRZYCHODY", "Wpływ bez faktury",
     "Wpływ bez faktury (np. odszkodowanie, zwrot kosztów) - w księgach pozostałe przychody operacyjne (760)."},
};

// The enum's value is the row index, checked first because a cast can put any integer into the
// enum. A new category needs its row at the matching place and a higher CashCategoryCount; a
// missing row would leave null pointers at the end of the table.
const TCashCategoryInfo& CategoryInfo(TCashCategory ACategory)
{
    const int i = static_cast<int>(ACategory);
    if (i < 0 || i >= CashCategoryCount)
        throw ERangeError(Format(QStringLiteral("Nieznana kategoria operacji kasowej (%d)."), i));
    return kCashCategories[i];
}

// Makes codes comparable: " eur " becomes "EUR", and a blank code counts as "PLN", so a blank and
// "PLN" are the same currency in all comparisons made through here.
QString NormalizedCurrencyOf(const QString& ACode)
{
    const QString c = ACode.trimmed().toUpper();
    return c.isEmpty() ? QStringLiteral("PLN") : c;
}

// Plain ASCII ranges are used because QChar::isLetter would also accept Polish letters. Braces are
// refused too, so a symbol cannot bring a placeholder into a rendered number.
bool IsCashSymbolChar(QChar AChar)
{
    const char16_t c = AChar.unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
}

// Accepts capitals only, so the text has to be normalized before the call.
bool IsThreeLetters(const QString& AText)
{
    if (AText.size() != 3)
        return false;
    for (QChar ch : AText)
        if (ch.unicode() < u'A' || ch.unicode() > u'Z')
            return false;
    return true;
}

} // namespace

// Codes are the enum's position plus one, here 1 for a receipt and 2 for a payment, as for the
// other enums below. Reordering an enum would change the meaning of codes already written.
int CashDocumentKindCode(TCashDocumentKind AKind) { return static_cast<int>(AKind) + 1; }
// Every code other than 2, including 0, reads as a receipt; no error is raised for an unknown
// code.
TCashDocumentKind CashDocumentKindFromCode(int ACode) { return ACode == 2 ? cdkPayment : cdkReceipt; }
QString CashDocumentKindSymbol(TCashDocumentKind AKind) { return AKind == cdkPayment ? QStringLiteral("KW") : QStringLiteral("KP"); }
QString CashDocumentKindCaption(TCashDocumentKind AKind)
{
    return AKind == cdkPayment ? QStringLiteral("Kasa wypłaci") : QStringLiteral("Kasa przyjmie");
}

int CashNumberingPeriodCode(TCashNumberingPeriod APeriod) { return static_cast<int>(APeriod) + 1; }
TCashNumberingPeriod CashNumberingPeriodFromCode(int ACode) { return ACode == 2 ? cnpMonth : cnpYear; }
QString CashNumberingPeriodCaption(TCashNumberingPeriod APeriod)
{
    return APeriod == cnpMonth ? QStringLiteral("miesięczna") : QStringLiteral("roczna");
}

int CashReportPeriodCode(TCashReportPeriod APeriod) { return static_cast<int>(APeriod) + 1; }
// Codes 1 and 2 are matched exactly; 3 and every unknown code give the monthly period.
TCashReportPeriod CashReportPeriodFromCode(int ACode)
{
    switch (ACode) {
    case 1: return crpDay;
    case 2: return crpWeek;
    default: return crpMonth;
    }
}
QString CashReportPeriodCaption(TCashReportPeriod APeriod)
{
    switch (APeriod) {
    case crpDay: return QStringLiteral("dzienny");
    case crpWeek: return QStringLiteral("tygodniowy");
    case crpMonth: break;
    }
    return QStringLiteral("miesięczny");
}

int CashReportStateCode(TCashReportState AState) { return static_cast<int>(AState) + 1; }
// Only code 2 reads as closed, so an unknown code gives an open report.
TCashReportState CashReportStateFromCode(int ACode) { return ACode == 2 ? crsClosed : crsOpen; }
QString CashReportStateCaption(TCashReportState AState)
{
    return AState == crsClosed ? QStringLiteral("zamknięty") : QStringLiteral("otwarty");
}

int CashSettlementKindCode(TCashSettlementKind AKind) { return static_cast<int>(AKind) + 1; }
TCashSettlementKind CashSettlementKindFromCode(int ACode) { return ACode == 2 ? cskPurchase : cskSale; }
QString CashSettlementKindCaption(TCashSettlementKind AKind)
{
    return AKind == cskPurchase ? QStringLiteral("faktura zakupu") : QStringLiteral("faktura sprzedaży");
}

QString CashCategoryCode(TCashCategory ACategory) { return QString::fromLatin1(CategoryInfo(ACategory).Code); }
QString CashCategoryCaption(TCashCategory ACategory) { return QString::fromUtf8(CategoryInfo(ACategory).Caption); }
QString CashCategoryDescription(TCashCategory ACategory) { return QString::fromUtf8(CategoryInfo(ACategory).Description); }

bool TryCashCategoryFromCode(const QString& ACode, TCashCategory& ACategory)
{
    const QString code = ACode.trimmed();
    for (int i = 0; i < CashCategoryCount; ++i)
        if (code.compare(QLatin1String(kCashCategories[i].Code), Qt::CaseInsensitive) == 0) {
            // The row number found is cast straight to the enum, which works only while the table
            // keeps the enum's order. For example " zobowiazanie " matches row 1 and gives
            // ccPayable.
            ACategory = static_cast<TCashCategory>(i);
            return true;
        }
    ACategory = ccReceivable;
    return false;
}

// Only the two categories without an invoice are tied to one direction: costs to KW, revenue to
// KP. Receivables and payables fit both, because a refund is written as a document of the opposite
// kind.
bool CashCategoryAllowed(TCashCategory ACategory, TCashDocumentKind AKind)
{
    if (ACategory == ccOtherCosts)
        return AKind == cdkPayment;
    if (ACategory == ccOtherRevenue)
        return AKind == cdkReceipt;
    return true;
}

// AKind is written for every category, and is cskSale even when the result is false, so it means
// something only after the result has been checked.
bool CashCategorySettles(TCashCategory ACategory, TCashSettlementKind& AKind)
{
    AKind = ACategory == ccPayable ? cskPurchase : cskSale;
    return ACategory == ccReceivable || ACategory == ccPayable;
}

// Categories not listed fall to the default, so a new category asks for no party until it is added
// here.
bool CashCategoryNeedsParty(TCashCategory ACategory)
{
    switch (ACategory) {
    case ccReceivable:
    case ccPayable:
    case ccEmployee:
    case ccPartner:
    case ccSalaries:
    case ccContracts: return true;
    default: return false;
    }
}

// Puts the usual category of the kind first: payables for KW, receivables for KP. The loop starts
// at ccOwnTransfer because the first two are already in the list, which relies on both being
// declared before it. Each kind gets nine of the ten categories: KW lacks ccOtherRevenue and KP
// lacks ccOtherCosts.
TCashCategories CashCategoriesFor(TCashDocumentKind AKind)
{
    TCashCategories list;
    if (AKind == cdkPayment)
        list << ccPayable << ccReceivable;
    else
        list << ccReceivable << ccPayable;
    for (int i = static_cast<int>(ccOwnTransfer); i < CashCategoryCount; ++i) {
        const auto c = static_cast<TCashCategory>(i);
        if (CashCategoryAllowed(c, AKind))
            list << c;
    }
    return list;
}

// March 2025 gives 202503 under monthly numbering and 202500 under yearly. Months run from 1 to
// 12, so a yearly key, ending in 00, never equals a monthly one.
int CashNumberingKey(TCashNumberingPeriod APeriod, TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return APeriod == cnpMonth ? y * 100 + m : y * 100;
}

TDateTime CashReportPeriodEnd(TCashReportPeriod APeriod, TDateTime ADate)
{
    const TDateTime day = DateOf(ADate);
    switch (APeriod) {
    case crpDay: return day;
    // Goes back to the Sunday before the week and adds seven days. Wednesday 1 January 2025 is day
    // 3, so -3 + 7 gives Sunday 5 January; a Sunday gives itself. The result may fall in the next
    // month or year.
    case crpWeek: return day - ToQDate(day).dayOfWeek() + 7; // Monday 1 … Sunday 7
    case crpMonth: break;
    }
    // The last day comes from the calendar, so a date in February 2024 gives the 29th.
    const QDate q = ToQDate(day);
    return EncodeDate(q.year(), q.month(), q.daysInMonth());
}

// Placeholders are matched in either case. With symbol "kg", number 7 and a date in 2025,
// "KP/{SYMBOL}/{NR}/{RRRR}" becomes "KP/KG/7/2025". The sequence number is not padded, while the
// month and the short year have two digits.
QString RenderCashNumber(const QString& APattern, const QString& ASymbol, TDateTime ADate, int ANumber)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    QString s = APattern.trimmed();
    s.replace(QStringLiteral("{NR}"), QString::number(ANumber), Qt::CaseInsensitive);
    s.replace(QStringLiteral("{MM}"), Format(QStringLiteral("%.2d"), m), Qt::CaseInsensitive);
    s.replace(QStringLiteral("{RRRR}"), QString::number(y), Qt::CaseInsensitive);
    s.replace(QStringLiteral("{RR}"), Format(QStringLiteral("%.2d"), y % 100), Qt::CaseInsensitive);
    // The symbol goes in last, so its text is not searched for the other placeholders.
    s.replace(QStringLiteral("{SYMBOL}"), ASymbol.trimmed().toUpper(), Qt::CaseInsensitive);
    return s;
}

QString ValidateCashNumberPattern(const QString& APattern, TCashNumberingPeriod APeriod, const QString& ASymbol)
{
    const QString trimmed = APattern.trimmed();
    // The capitalised copy is used only for the checks, to match the case-blind replacement in
    // RenderCashNumber; the sample is rendered from the pattern as typed.
    const QString p = trimmed.toUpper();
    if (p.isEmpty())
        return QStringLiteral("podaj wzorzec numeru (np. KP/{SYMBOL}/{NR}/{RRRR}).");
    if (p.size() > kCashPatternMax)
        return Format(QStringLiteral("wzorzec może mieć najwyżej %d znaków."), kCashPatternMax);
    if (!p.contains(QLatin1String("{NR}")))
        return QStringLiteral("brak numeru kolejnego {NR}.");
    if (!p.contains(QLatin1String("{RRRR}")) && !p.contains(QLatin1String("{RR}")))
        return QStringLiteral("brak roku {RRRR} albo {RR} - numeracja zaczyna się od nowa w każdym roku.");
    // Monthly keys change with each month, so without {MM} number 1 of January and number 1 of
    // February would read the same.
    if (APeriod == cnpMonth && !p.contains(QLatin1String("{MM}")))
        return QStringLiteral("numeracja miesięczna wymaga miesiąca {MM} we wzorcu.");
    // Renders a sample with a five-digit number to check the final length and not just that of the
    // pattern. The default KP pattern with symbol KG gives "KP/KG/99999/2026", 16 characters. A
    // brace still there after rendering means an unknown placeholder, such as {DD}, or a stray
    // brace.
    const QString rendered = RenderCashNumber(trimmed, ASymbol, EncodeDate(2026, 12, 31), 99999);
    if (rendered.contains(u'{') || rendered.contains(u'}'))
        return QStringLiteral("nieznany znacznik w nawiasach klamrowych (dozwolone: {NR}, {MM}, {RRRR}, {RR}, {SYMBOL}).");
    if (rendered.size() > kCashNumberMax)
        return Format(QStringLiteral("numer według wzorca może mieć najwyżej %d znaków."), kCashNumberMax);
    return {};
}

Currency RoundAmount(double AValue)
{
    return Currency::FromDouble(SimpleRoundTo(AValue, -2));
}

QString FormatCashAmount(Currency AAmount, const QString& ACurrencyCode)
{
    // The program's settings group thousands with a plain space and use a decimal comma.
    QString s = FormatCurr(QStringLiteral("#,##0.00"), AAmount);
    const QString code = ACurrencyCode.trimmed();
    if (!code.isEmpty())
        s += u' ' + code;
    return s;
}

// The desk is only built here, not saved. Its defaults pass Validate as they stand, provided
// AToday lies in the accepted range of dates.
TCashDesk TCashDesk::NewDesk(int ACompanyId, TDateTime AToday)
{
    TCashDesk d;
    d.CompanyId = ACompanyId;
    d.Name = QStringLiteral("Kasa główna");
    d.Symbol = QStringLiteral("KG");
    d.CurrencyCode = QStringLiteral("PLN");
    d.ReceiptPattern = QStringLiteral("KP/{SYMBOL}/{NR}/{RRRR}");
    d.PaymentPattern = QStringLiteral("KW/{SYMBOL}/{NR}/{RRRR}");
    d.ReportPattern = QStringLiteral("RK/{SYMBOL}/{NR}/{RRRR}");
    d.NumberingPeriod = cnpYear;
    d.ReportPeriod = crpMonth;
    d.OpeningDate = DateOf(AToday);
    d.Active = true;
    return d;
}

QString TCashDesk::NormalizedCurrency() const { return NormalizedCurrencyOf(CurrencyCode); }
bool TCashDesk::IsForeignCurrency() const { return NormalizedCurrency() != QLatin1String("PLN"); }

QString TCashDesk::DisplayText() const
{
    const QString s = Symbol.trimmed();
    const QString n = Name.trimmed();
    // The dash appears only when both parts are present; otherwise s + n is simply the one that is
    // filled, or empty. A full foreign desk reads "KG - Kasa główna (EUR)".
    QString text = !s.isEmpty() && !n.isEmpty() ? s + QStringLiteral(" - ") + n : s + n;
    if (IsForeignCurrency())
        text += QStringLiteral(" (") + NormalizedCurrency() + u')';
    return text;
}

QString TCashDesk::PatternFor(TCashDocumentKind AKind) const { return AKind == cdkPayment ? PaymentPattern : ReceiptPattern; }

// The symbol is checked before the patterns because the pattern check renders it into the sample
// number. Name and symbol are measured trimmed, the notes as typed.
QString TCashDesk::Validate() const
{
    const QString name = Name.trimmed();
    const QString symbol = Symbol.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Podaj nazwę kasy.");
    if (name.size() > 60)
        return Format(QStringLiteral("Nazwa kasy może mieć najwyżej %d znaków."), 60);
    if (symbol.isEmpty())
        return QStringLiteral("Podaj symbol kasy (np. KG) - symbol trafia do numerów dowodów KP i KW.");
    if (symbol.size() > 10)
        return Format(QStringLiteral("Symbol kasy może mieć najwyżej %d znaków."), 10);
    for (QChar ch : symbol)
        if (!IsCashSymbolChar(ch))
            return QStringLiteral("Symbol kasy może zawierać tylko litery bez polskich znaków, cyfry, „-” i „_”.");
    if (!IsThreeLetters(NormalizedCurrency()))
        return QStringLiteral("Kod waluty kasy ma trzy litery (np. PLN, EUR).");
    QString e = ValidateCashNumberPattern(ReceiptPattern, NumberingPeriod, symbol);
    if (!e.isEmpty())
        return QStringLiteral("Wzorzec numeru KP: ") + e;
    e = ValidateCashNumberPattern(PaymentPattern, NumberingPeriod, symbol);
    if (!e.isEmpty())
        return QStringLiteral("Wzorzec numeru KW: ") + e;
    // The report pattern is checked as yearly whatever the desk's NumberingPeriod, so it may do
    // without {MM} even when documents are numbered monthly.
    e = ValidateCashNumberPattern(ReportPattern, cnpYear, symbol);
    if (!e.isEmpty())
        return QStringLiteral("Wzorzec numeru raportu kasowego: ") + e;
    // With equal patterns a KP and a KW of the same sequence number and period would carry the
    // same text. Case is ignored, so patterns differing only in case are refused too.
    if (ReceiptPattern.trimmed().compare(PaymentPattern.trimmed(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Wzorce numerów KP i KW muszą się różnić (np. KP/... i KW/...).");
    if (!(OpeningDate > 0))
        return QStringLiteral("Podaj dzień rozpoczęcia ewidencji kasy.");
    if (OpeningDate >= kCashFirstDayTooLate)
        return QStringLiteral("Dzień rozpoczęcia ewidencji kasy jest za późny.");
    // Zero is a valid opening balance; only a negative one is refused.
    if (OpeningBalance < Currency())
        return QStringLiteral("Stan początkowy kasy nie może być ujemny.");
    if (OpeningBalance > kCashMaxAmount)
        return QStringLiteral("Stan początkowy kasy jest za duży.");
    if (Notes.size() > 512)
        return Format(QStringLiteral("Uwagi do kasy mogą mieć najwyżej %d znaków."), 512);
    return {};
}

// The currency is copied in normalized form, so it matches the desk in Validate. The amount is
// still zero, which Validate refuses until the caller fills it in.
TCashDocument TCashDocument::NewDocument(const TCashDesk& ADesk, TCashDocumentKind AKind, TDateTime ADate)
{
    TCashDocument d;
    d.CompanyId = ADesk.CompanyId;
    d.DeskId = ADesk.Id;
    d.DeskSymbol = ADesk.Symbol;
    d.DeskName = ADesk.Name;
    d.Kind = AKind;
    d.Date = DateOf(ADate);
    d.CurrencyCode = ADesk.NormalizedCurrency();
    d.Category = AKind == cdkPayment ? ccPayable : ccReceivable;
    return d;
}

// Amount itself is kept positive, as Validate demands, and the direction comes from Kind: a KW for
// 100 gives -100. Adding signed amounts therefore gives the change in the desk's cash.
Currency TCashDocument::SignedAmount() const { return Kind == cdkPayment ? -Amount : Amount; }
QString TCashDocument::NormalizedCurrency() const { return NormalizedCurrencyOf(CurrencyCode); }

Currency TCashDocument::AmountPln() const
{
    if (NormalizedCurrency() == QLatin1String("PLN"))
        return Amount;
    // 100 EUR at a rate of 4.2512 gives 425.12. Without a positive rate the result is zero rather
    // than an error, so a zero here can mean that the rate is not known yet.
    return ExchangeRate > 0 ? RoundAmount(Amount.ToDouble() * ExchangeRate) : Currency();
}

QString TCashDocument::Caption() const
{
    const QString number = Number.trimmed();
    return number.isEmpty() ? CashDocumentKindSymbol(Kind) : CashDocumentKindSymbol(Kind) + u' ' + number;
}

QString TCashDocument::Validate(const TCashDesk& ADesk) const
{
    // The desks are compared only when both ids are set, so a desk or document without an id
    // passes this step.
    if (DeskId != 0 && ADesk.Id != 0 && DeskId != ADesk.Id)
        return QStringLiteral("Dowód należy do innej kasy.");
    if (!(Date > 0))
        return QStringLiteral("Podaj datę dowodu.");
    if (Date >= kCashFirstDayTooLate)
        return QStringLiteral("Data dowodu jest za późna.");
    // Whole days are compared, so a document dated on the opening day is accepted whatever its
    // time.
    if (ADesk.OpeningDate > 0 && DateOf(Date) < DateOf(ADesk.OpeningDate))
        return QStringLiteral("Data dowodu jest wcześniejsza niż dzień rozpoczęcia ewidencji kasy.");
    if (!(Amount > Currency()))
        return QStringLiteral("Podaj kwotę dowodu większą od zera (zwrot - dowód przeciwnego rodzaju: KW dla odbiorcy, KP od dostawcy).");
    if (Amount > kCashMaxAmount)
        return QStringLiteral("Kwota dowodu jest za duża.");
    // Both sides are normalized, so a blank currency on one side agrees with "PLN" on the other.
    if (NormalizedCurrency() != ADesk.NormalizedCurrency())
        return Format(QStringLiteral("Waluta dowodu (%s) musi być walutą kasy (%s)."), NormalizedCurrency(), ADesk.NormalizedCurrency());
    // A rate of zero passes, also for a foreign currency; AmountPln then returns zero.
    if (ExchangeRate < 0)
        return QStringLiteral("Kurs waluty nie może być ujemny.");
    const QString symbol = CashDocumentKindSymbol(Kind);
    if (!CashCategoryAllowed(Category, Kind))
        return Format(QStringLiteral("Kategoria „%s” nie dotyczy dowodu %s."), CashCategoryCaption(Category), symbol);
    const QString party = ContractorName.trimmed();
    if (CashCategoryNeedsParty(Category) && party.isEmpty())
        return Kind == cdkPayment ? QStringLiteral("Podaj odbierającego (kontrahenta albo osobę).")
                                  : QStringLiteral("Podaj wpłacającego (kontrahenta albo osobę).");
    if (party.size() > 256)
        return Format(QStringLiteral("Nazwa wpłacającego / odbierającego może mieć najwyżej %d znaków."), 256);
    if (Title.trimmed().size() > 256)
        return Format(QStringLiteral("Tytuł może mieć najwyżej %d znaków."), 256);
    if (Notes.size() > 512)
        return Format(QStringLiteral("Uwagi mogą mieć najwyżej %d znaków."), 512);
    TCashSettlementKind settles = cskSale;
    const bool settlesInvoices = CashCategorySettles(Category, settles);
    // Past this point either the category settles invoices or the list is empty, so the loop below
    // never uses a meaningless value of settles.
    if (!Settlements.isEmpty() && !settlesInvoices)
        return Format(QStringLiteral("Kategoria „%s” nie rozlicza faktur - usuń rozliczenia albo wybierz kategorię należności lub zobowiązania."),
                      CashCategoryCaption(Category));
    for (int i = 0; i < Settlements.size(); ++i) {
        const TCashSettlement& r = Settlements.at(i);
        // One document settles one kind of invoice: sales under ccReceivable, purchases under
        // ccPayable.
        if (r.Kind != settles)
            return Format(QStringLiteral("Kategoria „%s” rozlicza tylko: %s."), CashCategoryCaption(Category), CashSettlementKindCaption(settles));
        if (r.InvoiceId < 1)
            return QStringLiteral("Rozliczenie bez wskazanej faktury.");
        if (!(r.Amount > Currency()))
            return Format(QStringLiteral("Kwota rozliczenia faktury %s musi być większa od zera."), r.InvoiceNumber);
        // Each row is compared only with the rows before it, which covers every pair once. The
        // message names the later of the two.
        for (int j = 0; j < i; ++j)
            if (Settlements.at(j).Kind == r.Kind && Settlements.at(j).InvoiceId == r.InvoiceId)
                return Format(QStringLiteral("Faktura %s jest rozliczona w dowodzie dwa razy."), r.InvoiceNumber);
    }
    // Settlements may leave part of the amount uncovered but may not exceed it: for a document of
    // 100, a settlement of 60 passes, while 60 and 50 together make 110 and are refused.
    const Currency total = CashSettlementsTotal(Settlements);
    if (total > Amount)
        return Format(QStringLiteral("Rozliczenia faktur (%s) przekraczają kwotę dowodu (%s)."), FormatCashAmount(total, NormalizedCurrency()),
                      FormatCashAmount(Amount, NormalizedCurrency()));
    return {};
}

TCashDocumentFilter TCashDocumentFilter::Create(int ADeskId, TDateTime ADateFrom, TDateTime ADateTo)
{
    // Kinds stays empty, so the filter starts without a limit on the document kind.
    TCashDocumentFilter f;
    f.DeskId = ADeskId;
    f.DateFrom = ADateFrom;
    f.DateTo = ADateTo;
    return f;
}

// Keeps the administrator flag beside the rights because CanReopen accepts it even when upDelete
// is missing.
TCashDeskAccess TCashDeskAccess::FromUser(const TUser& AUser)
{
    TCashDeskAccess a;
    a.UserName = AUser.DisplayName();
    a.Permissions = AUser.PermissionsFor(QString::fromLatin1(CashFunctionCode));
    a.IsAdmin = AUser.IsAdmin;
    return a;
}

// The search is linear and returns the position of the first match, which holds only until the
// list is changed.
int IndexOfCashDesk(const TCashDesks& ADesks, int AId)
{
    for (int i = 0; i < ADesks.size(); ++i)
        if (ADesks.at(i).Id == AId)
            return i;
    return -1;
}

int IndexOfCashDocument(const TCashDocuments& ADocuments, int AId)
{
    for (int i = 0; i < ADocuments.size(); ++i)
        if (ADocuments.at(i).Id == AId)
            return i;
    return -1;
}

int IndexOfCashReport(const TCashReports& AReports, int AId)
{
    for (int i = 0; i < AReports.size(); ++i)
        if (AReports.at(i).Id == AId)
            return i;
    return -1;
}

int IndexOfCashCategory(const TCashCategories& ACategories, TCashCategory ACategory)
{
    return static_cast<int>(ACategories.indexOf(ACategory));
}

// Kind and invoice id are matched together, so a sale and a purchase with the same id are told
// apart.
int IndexOfCashSettlement(const TCashSettlements& ASettlements, TCashSettlementKind AKind, int AInvoiceId)
{
    for (int i = 0; i < ASettlements.size(); ++i)
        if (ASettlements.at(i).Kind == AKind && ASettlements.at(i).InvoiceId == AInvoiceId)
            return i;
    return -1;
}

// The range is checked first because QList::removeAt requires a valid index. For an empty list
// last is -1, so every index is refused. Rows after the removed one move down by one.
void DeleteCashSettlement(TCashSettlements& ASettlements, int AIndex)
{
    const int last = static_cast<int>(ASettlements.size()) - 1;
    if (AIndex < 0 || AIndex > last)
        throw ERangeError(Format(QStringLiteral("Indeks %d poza zakresem tablicy (0..%d)."), AIndex, last));
    ASettlements.removeAt(AIndex);
}

// An empty list gives zero, so a document without settlements passes the total check in Validate.
Currency CashSettlementsTotal(const TCashSettlements& ASettlements)
{
    Currency total;
    for (const TCashSettlement& r : ASettlements)
        total += r.Amount;
    return total;
}

// Blank numbers are skipped so that no stray commas appear: "FV/1", "" and " FV/2 " give "FV/1,
// FV/2".
QString CashSettlementsInvoiceNumbers(const TCashSettlements& ASettlements)
{
    QStringList numbers;
    for (const TCashSettlement& r : ASettlements)
        if (!r.InvoiceNumber.trimmed().isEmpty())
            numbers << r.InvoiceNumber.trimmed();
    return numbers.join(QStringLiteral(", "));
}

void RegisterCashFunction(const QString& AGroup)
{
    const QString code = QString::fromLatin1(CashFunctionCode);
    // A repeated call changes nothing, so the function stays in the group it was first registered
    // under.
    if (IsAppFunctionRegistered(code))
        return;
    RegisterAppFunction(code, QStringLiteral("Kasa gotówkowa (KP, KW, raporty kasowe)"), AGroup, {upView, upAdd, upEdit, upDelete, upPrint});
}
