/*
 * Builds the printouts of a single cash document and of a cash report, with amounts also written
 * out in Polish words. Each of the two print functions fills one section with label pairs, table
 * rows and notes, and adds it to the document as its last step. The words are made in layers:
 * AmountInWords() separates the grosze, NumberInWords() cuts the whole part into groups of three
 * digits, HundredsInWords() spells a group, and PluralFormIndex() picks the form of the noun. No
 * state is kept between calls.
 */
#include "finance/cash/uCashDeskPrint.h"

#include "db/uCompany.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

namespace {

// Indexed by the number itself up to 19, since the teens have words of their own. That is why
// kWordsTens has no entries for 0 and 1.
const char* const kWordsUnits[20] = {"",         "jeden",      "dwa",        "trzy",          "cztery",      "pięć",       "sześć",
                                     "siedem",   "osiem",      "dziewięć",   "dziesięć",      "jedenaście",  "dwanaście",  "trzynaście",
                                     "czternaście", "piętnaście", "szesnaście", "siedemnaście", "osiemnaście", "dziewiętnaście"};
const char* const kWordsTens[10] = {"", "", "dwadzieścia", "trzydzieści", "czterdzieści", "pięćdziesiąt", "sześćdziesiąt",
                                    "siedemdziesiąt", "osiemdziesiąt", "dziewięćdziesiąt"};
const char* const kWordsHundreds[10] = {"", "sto", "dwieście", "trzysta", "czterysta", "pięćset", "sześćset", "siedemset", "osiemset",
                                        "dziewięćset"};
// Thousands, millions, milliards, billions (10^12: only a sum of documents reaches it).
const char* const kWordsScales[4][3] = {{"tysiąc", "tysiące", "tysięcy"},
                                        {"milion", "miliony", "milionów"},
                                        {"miliard", "miliardy", "miliardów"},
                                        {"bilion", "biliony", "bilionów"}};
// The forms stand in the order of PluralFormIndex(), as in each row of kWordsScales: exactly one,
// then the form for 2 to 4, then the rest.
const char* const kWordsZloty[3] = {"złoty", "złote", "złotych"};

QString Word(const char* AText)
{
    return QString::fromUtf8(AText);
}

QString DashWhenEmpty(const QString& AText)
{
    const QString t = AText.trimmed();
    return t.isEmpty() ? QStringLiteral("-") : t;
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// Picks the Polish noun form for a count. Only exactly 1 is singular, so 21 gives 2; 3 and 22 give
// 1 by their last digit; 12 to 14 and 112 to 114 are exceptions and give 2, as do 0 and 5.
int PluralFormIndex(std::int64_t N)
{
    if (N == 1)
        return 0;
    const std::int64_t units = N % 10, hundredth = N % 100;
    if (units < 2 || units > 4 || hundredth == 12 || hundredth == 13 || hundredth == 14)
        return 2;
    return 1;
}

// Spells one group, 0 to 999; zero gives an empty text, so callers skip empty groups. For 342 it
// takes the word for 300, then r = 42 gives the words for 40 and 2; for 215, r = 15 is a single
// word from the units table.
QString HundredsInWords(int N)
{
    QStringList words;
    if (N / 100 > 0)
        words << Word(kWordsHundreds[N / 100 % 10]);
    const int r = N % 100;
    if (r > 19) {
        words << Word(kWordsTens[r / 10]);
        if (r % 10 > 0)
            words << Word(kWordsUnits[r % 10]);
    } else if (r > 0) {
        words << Word(kWordsUnits[r]);
    }
    return words.join(u' ');
}

QString NumberInWords(std::int64_t N)
{
    // Negative numbers end here too; the sign is the business of AmountInWords(), which passes a
    // value without it.
    if (N <= 0)
        return QStringLiteral("zero");
    // Five groups hold 15 digits. That is enough for any Currency: the largest 64-bit raw value
    // divided by 10,000 is about 922 billion thousands, also 15 digits.
    int groups[5];
    std::int64_t rest = N;
    for (int& g : groups) {
        g = static_cast<int>(rest % 1000);
        rest /= 1000;
    }
    QStringList parts;
    // Goes from the highest group down and skips empty ones. 2,000,015 splits into 15, 0 and 2 and
    // reads "dwa miliony piętnaście". The scale index is i - 1 because group 0 has no scale word.
    for (int i = 4; i >= 1; --i)
        if (groups[i] > 0)
            parts << HundredsInWords(groups[i]) + u' ' + Word(kWordsScales[i - 1][PluralFormIndex(groups[i])]);
    if (groups[0] > 0)
        parts << HundredsInWords(groups[0]);
    return parts.join(u' ');
}

QString AmountInWords(Currency AAmount, const QString& ACurrency)
{
    // Whole ten-thousandths, no floating point: the grosze round half to even.
    const std::int64_t raw = AAmount.Raw();
    const std::int64_t m = raw < 0 ? -raw : raw;
    std::int64_t whole = m / Currency::Scale;
    // For 12.3450 the remainder is 3450 ten-thousandths, or 34.5 grosze, which rounds to the even
    // 34.
    std::int64_t grosze = static_cast<std::int64_t>(RoundedDivide(m % Currency::Scale, 100, TRoundingMode::HalfEven));
    // Rounding can reach a full unit: 1.9950 leaves 99.5, which becomes 100, so the amount reads
    // as 2 and 00/100. This has to happen before the noun form is picked from whole.
    if (grosze == 100) {
        ++whole;
        grosze = 0;
    }
    const QString code = ACurrency.trimmed().toUpper();
    // Only the złoty is inflected, and a blank currency counts as PLN. Other currencies appear as
    // their code in capitals.
    const QString currencyWord = code.isEmpty() || code == QLatin1String("PLN") ? Word(kWordsZloty[PluralFormIndex(whole)]) : code;
    const QString text = Format(QStringLiteral("%s %s %.2d/100"), NumberInWords(whole), currencyWord, static_cast<int>(grosze));
    return raw < 0 ? QStringLiteral("minus ") + text : text;
}

// Joins name, address and NIP with commas, leaving out blank parts so that no stray separators
// appear. The short name stands in when the full one is blank.
QString CompanyPrintLine(const TCompany& ACompany)
{
    QStringList parts;
    const QString name = ACompany.Name.trimmed().isEmpty() ? ACompany.ShortName.trimmed() : ACompany.Name.trimmed();
    if (!name.isEmpty())
        parts << name;
    const QString address = (ACompany.AddressLine1.trimmed() + u' ' + ACompany.AddressLine2.trimmed()).trimmed();
    if (!address.isEmpty())
        parts << address;
    if (!ACompany.Nip.trimmed().isEmpty())
        parts << QStringLiteral("NIP ") + ACompany.NipText();
    return parts.join(QStringLiteral(", "));
}

TPrintDocument CashDocumentPrint(const TCompany& ACompany, const TCashDesk& ADesk, const TCashDocument& ADocument, const QString& AEmployeeName)
{
    const QString cur = ADocument.NormalizedCurrency();
    const QString sym = CashDocumentKindSymbol(ADocument.Kind);
    const bool receipt = ADocument.Kind == cdkReceipt;
    TPrintDocument doc = TPrintDocument::Make(Format(QStringLiteral("%s - %s nr %s"), sym, CashDocumentKindCaption(ADocument.Kind), ADocument.Number),
                                              CompanyPrintLine(ACompany), false);
    doc.Footer = QStringLiteral("Kasa gotówkowa - ") + ADesk.DisplayText();
    TPrintSection s = TPrintSection::Make(QStringLiteral("Dowód kasowy ") + sym);
    s.AddPair(QStringLiteral("Kasa"), ADesk.DisplayText());
    s.AddPair(QStringLiteral("Numer"), ADocument.Number);
    s.AddPair(QStringLiteral("Data"), PrintDate(ADocument.Date));
    s.AddPair(receipt ? QStringLiteral("Od kogo (wpłacający)") : QStringLiteral("Komu (odbierający)"), DashWhenEmpty(ADocument.ContractorName));
    // The employee line is printed only when the caller supplies a name.
    if (!AEmployeeName.trimmed().isEmpty())
        s.AddPair(QStringLiteral("Pracownik"), AEmployeeName.trimmed());
    s.AddPair(QStringLiteral("Kategoria"), CashCategoryCaption(ADocument.Category));
    s.AddPair(QStringLiteral("Tytułem"), DashWhenEmpty(ADocument.Title));
    s.AddPair(QStringLiteral("Kwota"), PrintAmount(ADocument.Amount) + u' ' + cur);
    s.AddPair(QStringLiteral("Słownie"), AmountInWords(ADocument.Amount, cur));
    // The rate and the value in PLN appear only for a foreign currency with a rate above zero. The
    // rate table and its date are added separately, each only if filled in.
    if (cur != QLatin1String("PLN") && ADocument.ExchangeRate > 0) {
        QString rate = FormatFloat(QStringLiteral("0.0000"), ADocument.ExchangeRate);
        if (!ADocument.RateTable.trimmed().isEmpty())
            rate += QStringLiteral(", tabela ") + ADocument.RateTable.trimmed();
        if (ADocument.RateDate > 0)
            rate += QStringLiteral(" z dnia ") + PrintDate(ADocument.RateDate);
        s.AddPair(QStringLiteral("Kurs"), rate);
        s.AddPair(QStringLiteral("Kwota w zł"), PrintAmount(ADocument.AmountPln()) + QStringLiteral(" PLN"));
    }
    // The columns are added inside the condition, so a document that settles no invoices gets no
    // table at all.
    if (!ADocument.Settlements.isEmpty()) {
        s.AddColumn(QStringLiteral("Rozliczona faktura"), 60, TPrintAlign::paLeft);
        s.AddColumn(QStringLiteral("Rodzaj"), 25, TPrintAlign::paLeft);
        s.AddColumn(QStringLiteral("Kwota (") + cur + u')', 20, TPrintAlign::paRight);
        for (const TCashSettlement& r : ADocument.Settlements)
            s.AddRow({r.InvoiceNumber, CashSettlementKindCaption(r.Kind), PrintAmount(r.Amount)});
        s.AddTotal({QStringLiteral("Razem rozliczono"), QString(), PrintAmount(CashSettlementsTotal(ADocument.Settlements))});
    }
    QString first = Format(QStringLiteral("Wystawił: %s."), DashWhenEmpty(ADocument.CreatedBy));
    if (!ADocument.Notes.trimmed().isEmpty())
        first += QStringLiteral(" Uwagi: ") + ADocument.Notes.trimmed();
    const QString dots = QStringLiteral("....................");
    // Each arg() call applies only to the literal before it and replaces every %1 there. The
    // user's notes in first stay outside it, so a %1 typed in them is printed as it is.
    s.Notes = first + kCrLf + kCrLf + QStringLiteral("Wystawił: %1   Sprawdził: %1   Zatwierdził: %1").arg(dots) + kCrLf + kCrLf
              + (receipt ? QStringLiteral("Wpłacający: %1   Kasjer (przyjąłem): %1").arg(dots)
                         : QStringLiteral("Odebrał (kwotę wymienioną wyżej): %1   Kasjer (wypłaciłem): %1").arg(dots));
    AddPrintSection(doc, s);
    return doc;
}

// ALines must be in print order with their running balances already worked out: the balance column
// is copied from each line, while the closing balance is calculated here.
TPrintDocument CashReportPrint(const TCompany& ACompany, const TCashDesk& ADesk, const TCashReport& AReport, const TCashReportLines& ALines)
{
    const QString cur = ADesk.NormalizedCurrency();
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Raport kasowy nr ") + AReport.Number, CompanyPrintLine(ACompany), true);
    doc.Footer = QStringLiteral("Kasa gotówkowa - ") + ADesk.DisplayText();
    TPrintSection s = TPrintSection::Make(QStringLiteral("Raport kasowy ") + AReport.Number);
    s.AddPair(QStringLiteral("Kasa"), ADesk.DisplayText());
    s.AddPair(QStringLiteral("Okres"), PrintDate(AReport.DateFrom) + QStringLiteral(" - ") + PrintDate(AReport.DateTo));
    s.AddPair(QStringLiteral("Stan raportu"), CashReportStateCaption(AReport.State));
    s.AddPair(QStringLiteral("Stan początkowy"), PrintAmount(AReport.OpeningBalance) + u' ' + cur);
    s.AddColumn(QStringLiteral("Lp."), 5, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Data"), 10, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Numer dowodu"), 18, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Wpłacający / odbierający"), 26, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Tytułem"), 30, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Przychód"), 13, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Rozchód"), 13, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Stan"), 13, TPrintAlign::paRight);
    // The opening balance is a row without a number, so the running balances below it have a
    // visible starting point.
    s.AddRow({QString(), QString(), QString(), QString(), QStringLiteral("Stan początkowy"), QString(), QString(), PrintAmount(AReport.OpeningBalance)},
             true);
    Currency receipts, payments;
    int i = 0;
    for (const TCashReportLine& line : ALines) {
        const TCashDocument& d = line.Document;
        QString title = d.Title.trimmed();
        // Invoice numbers follow the title in brackets; trimming removes the leading space when
        // the title is blank.
        if (!d.Settlements.isEmpty())
            title = (title + QStringLiteral(" (") + CashSettlementsInvoiceNumbers(d.Settlements) + u')').trimmed();
        const bool receipt = d.Kind == cdkReceipt;
        if (receipt)
            receipts += d.Amount;
        else
            payments += d.Amount;
        s.AddRow({QString::number(++i), PrintDate(d.Date), d.Number, d.ContractorName, title, receipt ? PrintAmount(d.Amount) : QString(),
                  receipt ? QString() : PrintAmount(d.Amount), PrintAmount(line.Balance)});
    }
    // An opening balance of 500 with receipts of 200 and payments of 50 closes at 650. This figure
    // goes into the totals row and the notes, so both agree.
    const Currency closing = AReport.OpeningBalance + receipts - payments;
    s.AddTotal({QString(), QString(), QString(), QString(), QStringLiteral("Razem"), PrintAmount(receipts), PrintAmount(payments), PrintAmount(closing)});
    // The KP and KW counts come from the report while the sums come from ALines, so the caller
    // must pass lines that belong to this same report.
    QString notes = Format(QStringLiteral("Dowodów: KP %d, KW %d. Stan końcowy: %s %s, słownie: %s."), AReport.ReceiptCount, AReport.PaymentCount,
                           PrintAmount(closing), cur, AmountInWords(closing, cur));
    if (AReport.IsClosed())
        notes += Format(QStringLiteral(" Raport zamknął %s %s."), AReport.ClosedBy, PrintDateTime(AReport.ClosedAt));
    else
        notes += QStringLiteral(" Raport otwarty - dowody z okresu można jeszcze zmieniać.");
    notes += kCrLf + kCrLf + QStringLiteral("Sporządził (kasjer): %1   Sprawdził: %1   Zatwierdził: %1").arg(QStringLiteral("...................."));
    s.Notes = notes;
    AddPrintSection(doc, s);
    return doc;
}
