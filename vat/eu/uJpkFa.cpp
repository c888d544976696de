/*
 * Turns a list of invoices and the filing company's details into the text of one JPK_FA XML
 * document, and checks the same data separately. BuildJpkFaXml drives a small line writer through
 * the header, the subject, the invoices, their rows and any orders, and closes each of the last
 * three groups with a count and a total. Those figures come from helpers that walk the same lists
 * as the writers, so a change to what is written has to be matched there. Validation collects
 * messages instead of throwing, and the builder does not run it, so callers have to run it first.
 */
#include "vat/eu/uJpkFa.h"

#include "platform/xml/Xml.h"

#include "db/uAppDateText.h"
#include "db/uCompanySeat.h"
#include "platform/rtl/FileText.h"

#include <QRegularExpression>
#include <cmath>

namespace {

const QString KBrak = QStringLiteral("brak");

// Appends indented lines to one growing string. It keeps no stack of open elements, so the caller
// has to pair each Open with a Close of the same name and level, or the XML is not well formed.
class TLineWriter {
public:
    void Line(int ALevel, const QString& AContent)
    {
        // Two spaces per level, so level 3 starts after six spaces.
        FText += QString(ALevel * 2, QLatin1Char(' '));
        FText += AContent;
        FText += QLatin1String("\r\n");
    }
    // Escapes the value but does not clean or shorten it, and writes the element even when the
    // value is empty. The name goes in as it is, so it must already be a valid XML name.
    void Element(int ALevel, const QString& AName, const QString& AValue)
    {
        Line(ALevel, QLatin1Char('<') + AName + QLatin1Char('>') + JpkFaXmlEscape(AValue) + QLatin1String("</") + AName
                         + QLatin1Char('>'));
    }
    // Tests the cleaned text, so a value of nothing but spaces leaves the element out instead of
    // writing an empty one. Cleaning also cuts to 256 characters before Element escapes, so the
    // cut cannot fall inside an entity such as &amp;.
    void Optional(int ALevel, const QString& AName, const QString& AValue)
    {
        const QString v = JpkFaText(AValue);
        if (!v.isEmpty())
            Element(ALevel, AName, v);
    }
    // For elements that must appear with some content: a value that is empty after cleaning
    // becomes the default, so a blank seller address is written as "brak".
    void Text(int ALevel, const QString& AName, const QString& AValue, const QString& ADefault = KBrak)
    {
        Element(ALevel, AName, JpkFaText(AValue, ADefault));
    }
    void Open(int ALevel, const QString& AName) { Line(ALevel, QLatin1Char('<') + AName + QLatin1Char('>')); }
    void Close(int ALevel, const QString& AName) { Line(ALevel, QLatin1String("</") + AName + QLatin1Char('>')); }
    // Gives write access to the buffer so that the builder can reserve space first and move the
    // text out at the end. The writer should not be used after that move.
    QString& Result() { return FText; }

private:
    QString FText;
};

// Writes one Faktura element without its rows, which follow later in the file and are tied to it
// by number. Elements appear in the order of the calls, so moving a call changes the document's
// sequence.
void WriteInvoice(TLineWriter& W, const TJpkFaInvoice& F)
{
    W.Open(1, QStringLiteral("Faktura"));
    W.Element(2, QStringLiteral("KodWaluty"), F.CurrencyCode);
    W.Element(2, QStringLiteral("P_1"), JpkFaDate(F.IssueDate));
    W.Text(2, QStringLiteral("P_2A"), F.Number);
    W.Optional(2, QStringLiteral("P_3A"), F.BuyerName);
    W.Optional(2, QStringLiteral("P_3B"), F.BuyerAddress);
    W.Text(2, QStringLiteral("P_3C"), F.SellerName);
    W.Text(2, QStringLiteral("P_3D"), F.SellerAddress);
    W.Optional(2, QStringLiteral("P_4A"), F.SellerPrefix);
    W.Optional(2, QStringLiteral("P_4B"), F.SellerTaxId);
    W.Optional(2, QStringLiteral("P_5A"), F.BuyerPrefix);
    W.Optional(2, QStringLiteral("P_5B"), F.BuyerTaxId);
    // A date of 0 means that no sale date was given, and the element is then left out.
    if (F.SaleDate != 0)
        W.Element(2, QStringLiteral("P_6"), JpkFaDate(F.SaleDate));
    const bool foreign = F.IsForeignCurrency();
    for (int n = 1; n <= 7; ++n) {
        // The array counts from 0 and the element names from 1, so entry 0 feeds P_13_1 and
        // P_14_1.
        const TJpkFaAmountEntry& e = F.Amounts[n - 1];
        if (!e.Present)
            continue;
        W.Element(2, QStringLiteral("P_13_%1").arg(n), JpkFaAmount(e.Net));
        // Entries 1 to 4 get a VAT element even when the tax is zero, entry 5 only when it is not
        // zero, and entries 6 and 7 none. The amount in PLN is added for entries 1 to 4 of a
        // foreign currency invoice: an EUR invoice with entry 2 present writes P_13_2, P_14_2 and
        // P_14_2W, while entry 5 with tax stops at P_14_5.
        const bool vat = n <= 4 || (n == 5 && !e.Vat.IsZero());
        if (vat) {
            W.Element(2, QStringLiteral("P_14_%1").arg(n), JpkFaAmount(e.Vat));
            if (foreign && n <= 4)
                W.Element(2, QStringLiteral("P_14_%1W").arg(n), JpkFaAmount(e.VatPln));
        }
    }
    W.Element(2, QStringLiteral("P_15"), JpkFaAmount(F.AmountDue));
    W.Element(2, QStringLiteral("P_16"), JpkFaBool(F.CashMethod));
    W.Element(2, QStringLiteral("P_17"), JpkFaBool(F.SelfBilling));
    W.Element(2, QStringLiteral("P_18"), JpkFaBool(F.ReverseCharge));
    W.Element(2, QStringLiteral("P_18A"), JpkFaBool(F.SplitPayment));
    // The flag is derived from the basis and not stored separately, so it cannot disagree with the
    // switch below, which writes one of P_19A, P_19B or P_19C when the flag is true and nothing
    // when it is false.
    W.Element(2, QStringLiteral("P_19"), JpkFaBool(F.Exemption != TExemptionBasis::ebNone));
    switch (F.Exemption) {
    case TExemptionBasis::ebAct: W.Text(2, QStringLiteral("P_19A"), F.ExemptionText); break;
    case TExemptionBasis::ebDirective: W.Text(2, QStringLiteral("P_19B"), F.ExemptionText); break;
    case TExemptionBasis::ebOther: W.Text(2, QStringLiteral("P_19C"), F.ExemptionText); break;
    case TExemptionBasis::ebNone: break;
    }
    W.Element(2, QStringLiteral("P_20"), JpkFaBool(F.Enforcement));
    // The detail elements depend on the flag just written: when it is false, names left in the
    // record stay out of the file. The representative and new vehicle blocks work the same way.
    if (F.Enforcement) {
        W.Text(2, QStringLiteral("P_20A"), F.EnforcementName);
        W.Text(2, QStringLiteral("P_20B"), F.EnforcementAddress);
    }
    W.Element(2, QStringLiteral("P_21"), JpkFaBool(F.Representative));
    if (F.Representative) {
        W.Text(2, QStringLiteral("P_21A"), F.RepresentativeName);
        W.Text(2, QStringLiteral("P_21B"), F.RepresentativeAddress);
        W.Text(2, QStringLiteral("P_21C"), F.RepresentativeTaxId);
    }
    W.Element(2, QStringLiteral("P_22"), JpkFaBool(F.NewVehicle));
    if (F.NewVehicle) {
        W.Element(2, QStringLiteral("P_22A"), JpkFaDate(F.VehicleDate));
        W.Optional(2, QStringLiteral("P_22B"), F.VehicleMileage);
        W.Optional(2, QStringLiteral("P_22C"), F.VehicleHours);
    }
    W.Element(2, QStringLiteral("P_23"), JpkFaBool(F.Triangular));
    W.Element(2, QStringLiteral("P_106E_2"), JpkFaBool(F.MarginTourism));
    W.Element(2, QStringLiteral("P_106E_3"), JpkFaBool(F.MarginGoods));
    if (F.MarginGoods)
        W.Optional(2, QStringLiteral("P_106E_3A"), F.MarginText);
    W.Element(2, QStringLiteral("RodzajFaktury"), F.FileKind);
    // The comparison is exact and case sensitive. For a correction the corrected number is always
    // written, with "brak" when it is empty, while the reason and the period are left out when
    // empty.
    if (F.FileKind == QLatin1String("KOREKTA")) {
        W.Optional(2, QStringLiteral("PrzyczynaKorekty"), F.CorrectionReason);
        W.Text(2, QStringLiteral("NrFaKorygowanej"), F.CorrectedNumber);
        W.Optional(2, QStringLiteral("OkresFaKorygowanej"), F.CorrectionPeriod);
    }
    W.Optional(2, QStringLiteral("NrFaZaliczkowej"), F.AdvanceNumbers);
    W.Close(1, QStringLiteral("Faktura"));
}

// Rows are not nested in their invoice, so each one repeats the invoice number.
void WriteLine(TLineWriter& W, const QString& ANumber, const TJpkFaLine& L)
{
    W.Open(1, QStringLiteral("FakturaWiersz"));
    // Goes through the same cleaning and default as P_2A in WriteInvoice, so both give the same
    // string. Changing only one of them would break the link between a row and its invoice.
    W.Text(2, QStringLiteral("P_2B"), ANumber);
    W.Optional(2, QStringLiteral("P_7"), L.Name);
    W.Optional(2, QStringLiteral("P_8A"), L.UnitName);
    W.Element(2, QStringLiteral("P_8B"), JpkFaQuantity(L.Quantity));
    // GrossMethod picks the price element, and below it also adds the gross value in P_11A. The
    // net value in P_11 is written either way, because the control total of rows is summed from
    // it.
    W.Element(2, L.GrossMethod ? QStringLiteral("P_9B") : QStringLiteral("P_9A"), JpkFaAmount(L.Price));
    if (!L.Discount.IsZero())
        W.Element(2, QStringLiteral("P_10"), JpkFaAmount(L.Discount));
    W.Element(2, QStringLiteral("P_11"), JpkFaAmount(L.NetValue));
    if (L.GrossMethod)
        W.Element(2, QStringLiteral("P_11A"), JpkFaAmount(L.GrossValue));
    W.Optional(2, QStringLiteral("P_12"), L.Rate);
    // A rate of 0 means none. The quantity format drops trailing zeros, so 21.0 is written as 21
    // and 5.5 as 5.5.
    if (L.OssRate != 0)
        W.Element(2, QStringLiteral("P_12_XII"), JpkFaQuantity(L.OssRate));
    W.Close(1, QStringLiteral("FakturaWiersz"));
}

// Writes the order of one invoice with its lines nested inside, unlike invoice rows. The builder
// calls it only when HasOrder is true, so there is at least one order line.
void WriteOrder(TLineWriter& W, const TJpkFaInvoice& F)
{
    W.Open(1, QStringLiteral("Zamowienie"));
    W.Text(2, QStringLiteral("P_2AZ"), F.Number);
    W.Element(2, QStringLiteral("WartoscZamowienia"), JpkFaAmount(F.OrderValue));
    for (const TJpkFaLine& L : F.OrderLines) {
        W.Open(2, QStringLiteral("ZamowienieWiersz"));
        W.Optional(3, QStringLiteral("P_7Z"), L.Name);
        W.Optional(3, QStringLiteral("P_8AZ"), L.UnitName);
        W.Element(3, QStringLiteral("P_8BZ"), JpkFaQuantity(L.Quantity));
        W.Element(3, QStringLiteral("P_9AZ"), JpkFaAmount(L.Price));
        W.Element(3, QStringLiteral("P_11NettoZ"), JpkFaAmount(L.NetValue));
        if (!L.VatAmount.IsZero())
            W.Element(3, QStringLiteral("P_11VatZ"), JpkFaAmount(L.VatAmount));
        W.Optional(3, QStringLiteral("P_12Z"), L.Rate);
        if (L.OssRate != 0)
            W.Element(3, QStringLiteral("P_12Z_XII"), JpkFaQuantity(L.OssRate));
        W.Close(2, QStringLiteral("ZamowienieWiersz"));
    }
    W.Close(1, QStringLiteral("Zamowienie"));
}


// Checks one field; returns the message or empty.
QString CheckField(const QString& AValue, const QString& ACaption, int AMax, bool ARequired)
{
    // Length and presence are judged on the trimmed value, so surrounding spaces neither satisfy a
    // required field nor count towards the limit. An empty optional field passes, as its length is
    // 0.
    const QString v = AValue.trimmed();
    if (ARequired && v.isEmpty())
        return QStringLiteral("Podaj %1 podmiotu (zakładka „Podmiot”).").arg(ACaption);
    if (CharacterCount(v) > AMax)
        return QStringLiteral("Pole „%1” podmiotu może mieć najwyżej %2 znaków.").arg(ACaption).arg(AMax);
    return {};
}

} // namespace

QString JpkFaScopeText(TJpkFaScope AScope)
{
    return AScope == TJpkFaScope::jfsAll ? QStringLiteral("Wszystkie faktury okresu")
                                         : QStringLiteral("Faktury bez numeru KSeF (art. 193a § 1a Ordynacji)");
}

QStringList JpkFaStructures() { return {JpkFaSystemCode}; }
TDateTime JpkFaValidFrom() { return EncodeDate(2016, 7, 1); }
TDateTime JpkFaValidTo() { return EncodeDate(2030, 1, 1); }

// A blank country code counts as Poland and the case of the letters is ignored. Both the address
// form written by the builder and the set of checks in ValidateJpkFaSubject follow from this
// answer.
bool TJpkFaSubject::IsDomestic() const
{
    const QString c = CountryCode.trimmed();
    return c.isEmpty() || c.compare(QLatin1String("PL"), Qt::CaseInsensitive) == 0;
}

// An empty currency code counts as PLN, so such an invoice gets no separate VAT amounts in PLN.
bool TJpkFaInvoice::IsForeignCurrency() const
{
    return !CurrencyCode.isEmpty() && CurrencyCode.compare(QLatin1String("PLN"), Qt::CaseInsensitive) != 0;
}

void AddJpkFaError(TJpkFaIssues& AIssues, const QString& AText) { AIssues.append({true, AText}); }
void AddJpkFaWarning(TJpkFaIssues& AIssues, const QString& AText) { AIssues.append({false, AText}); }
int JpkFaIssueCount(const TJpkFaIssues& AIssues) { return static_cast<int>(AIssues.size()); }

int JpkFaErrorCount(const TJpkFaIssues& AIssues)
{
    int n = 0;
    for (const TJpkFaIssue& i : AIssues)
        n += i.IsError ? 1 : 0;
    return n;
}

// Warnings do not count here: a list that holds only warnings gives false although JpkFaIssueCount
// is above zero.
bool HasJpkFaErrors(const TJpkFaIssues& AIssues) { return JpkFaErrorCount(AIssues) > 0; }

// Returns one entry per issue in list order, so index i here belongs to index i of
// JpkFaIssueTexts. Filtering or sorting one of them alone would pair labels with the wrong texts.
QStringList JpkFaIssueKinds(const TJpkFaIssues& AIssues)
{
    QStringList r;
    for (const TJpkFaIssue& i : AIssues)
        r << (i.IsError ? QStringLiteral("Błąd") : QStringLiteral("Uwaga"));
    return r;
}

QStringList JpkFaIssueTexts(const TJpkFaIssues& AIssues)
{
    QStringList r;
    for (const TJpkFaIssue& i : AIssues)
        r << i.Text;
    return r;
}

QString JpkFaText(const QString& AText, const QString& ADefault, int AMaxLength)
{
    return CleanFileText(AText, ADefault, AMaxLength);
}

QString JpkFaXmlEscape(const QString& AText)
{
    return XmlEscaped(AText, xefQuote);
}

// Pads with zeros to a fixed width, so 5 March 2024 gives 2024-03-05. The file name uses the same
// form.
QString JpkFaDate(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
}

// Milliseconds are decoded but dropped, not rounded, and no time zone is added: 14:05:09.900 ends
// in T14:05:09.
QString JpkFaDateTime(TDateTime AValue)
{
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(AValue, h, n, s, ms);
    return JpkFaDate(AValue) + QStringLiteral("T%1:%2:%3")
                                   .arg(h, 2, 10, QLatin1Char('0'))
                                   .arg(n, 2, 10, QLatin1Char('0'))
                                   .arg(s, 2, 10, QLatin1Char('0'));
}

QString JpkFaBool(bool AValue) { return AValue ? QStringLiteral("true") : QStringLiteral("false"); }

// Formats with a point and two decimals whatever the locale, without a thousands separator.
QString JpkFaAmount(Currency AValue)
{
    // Raw counts ten-thousandths, so after rounding to two places the division by 100 is exact and
    // gives hundredths: 12.345 rounds to 12.35, raw 123500, and becomes 1235.
    const std::int64_t grosz = AValue.Round(2, TRoundingMode::HalfAwayFromZero).Raw() / 100;
    // Takes the absolute value without negating the lowest 64-bit number, which would overflow.
    // For -5 it computes 4 + 1 = 5. The sign is then written from grosz, because a / 100 is 0 here
    // and could not carry it: the result is -0.05.
    const std::uint64_t a = grosz < 0 ? static_cast<std::uint64_t>(-(grosz + 1)) + 1 : static_cast<std::uint64_t>(grosz);
    return QStringLiteral("%1%2.%3")
        .arg(grosz < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(static_cast<int>(a % 100), 2, 10, QLatin1Char('0'));
}

QString JpkFaQuantity(double AValue)
{
    // Fixed notation avoids exponents. Trailing zeros go next, and then a point left bare:
    // 2.500000 becomes 2.5 and 3.000000 becomes 3. The point stops the loop, so 100.000000 keeps
    // its zeros and gives 100.
    QString s = QString::number(AValue, 'f', 6);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative such as -0.0000001 rounds to -0.000000 and is stripped to -0, so the sign is
    // removed here.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

int JpkFaInvoiceCount(const TJpkFaInvoices& AInvoices) { return static_cast<int>(AInvoices.size()); }

// Counts invoice rows only. Order lines are left out, so invoices that carry nothing but orders
// give 0, which the builder refuses.
int JpkFaLineCount(const TJpkFaInvoices& AInvoices)
{
    int n = 0;
    for (const TJpkFaInvoice& f : AInvoices)
        n += static_cast<int>(f.Lines.size());
    return n;
}

// Adds the amounts of P_15 as they stand, without converting currencies: 100 EUR and 200 PLN give
// 300. JpkFaGrossPlnTotal is the sum of the PLN amounts.
Currency JpkFaInvoicesValue(const TJpkFaInvoices& AInvoices)
{
    Currency r;
    for (const TJpkFaInvoice& f : AInvoices)
        r += f.AmountDue;
    return r;
}

Currency JpkFaLinesValue(const TJpkFaInvoices& AInvoices)
{
    Currency r;
    for (const TJpkFaInvoice& f : AInvoices)
        for (const TJpkFaLine& l : f.Lines)
            r += l.NetValue;
    return r;
}

// Uses the same HasOrder test as JpkFaOrdersValue and the loop that writes orders. The three have
// to stay in step, or the order control figures stop matching the elements above them.
int JpkFaOrderCount(const TJpkFaInvoices& AInvoices)
{
    int n = 0;
    for (const TJpkFaInvoice& f : AInvoices)
        n += f.HasOrder() ? 1 : 0;
    return n;
}

Currency JpkFaOrdersValue(const TJpkFaInvoices& AInvoices)
{
    Currency r;
    for (const TJpkFaInvoice& f : AInvoices)
        if (f.HasOrder())
            r += f.OrderValue;
    return r;
}

Currency JpkFaGrossPlnTotal(const TJpkFaInvoices& AInvoices)
{
    Currency r;
    for (const TJpkFaInvoice& f : AInvoices)
        r += f.GrossPln;
    return r;
}

// Only the two counts are checked here. Dates, the tax number and address lengths are left to
// ValidateJpkFaData, and a bad value there would be written without an exception.
QString BuildJpkFaXml(const TJpkFaData& AData)
{
    if (AData.Invoices.isEmpty())
        throw EJpkFaError(QStringLiteral("Plik JPK_FA wymaga co najmniej jednej faktury."));
    if (JpkFaLineCount(AData.Invoices) == 0)
        throw EJpkFaError(QStringLiteral("Plik JPK_FA wymaga co najmniej jednego wiersza faktury."));

    TLineWriter W;
    // A rough guess that saves repeated reallocation. It sets no limit, and longer text still
    // grows the buffer.
    W.Result().reserve(1024 + AData.Invoices.size() * 2048);
    // The declaration promises UTF-8 but the result is a QString, so whoever saves it has to
    // encode it as UTF-8. Line is used directly here because Open and Element cannot write
    // attributes.
    W.Line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Declares the etd prefix that the address elements below rely on. Without it those names
    // would have an unbound prefix.
    W.Line(0, QStringLiteral("<JPK xmlns=\"%1\" xmlns:etd=\"%2\">").arg(JpkFaNamespace, JpkFaEtdNamespace));
    W.Open(1, QStringLiteral("Naglowek"));
    W.Line(2, QStringLiteral("<KodFormularza kodSystemowy=\"%1\" wersjaSchemy=\"%2\">%3</KodFormularza>")
                  .arg(JpkFaXmlEscape(JpkFaSystemCode), JpkFaSchemaVersion, JpkFaFormCode));
    W.Element(2, QStringLiteral("WariantFormularza"), QString::number(JpkFaFormVariant));
    W.Element(2, QStringLiteral("CelZlozenia"), QString::number(JpkFaPurpose));
    W.Element(2, QStringLiteral("DataWytworzeniaJPK"), JpkFaDateTime(AData.CreatedAt));
    W.Element(2, QStringLiteral("DataOd"), JpkFaDate(AData.DateFrom));
    W.Element(2, QStringLiteral("DataDo"), JpkFaDate(AData.DateTo));
    W.Element(2, QStringLiteral("KodUrzedu"), AData.Subject.TaxOfficeCode.trimmed());
    W.Close(1, QStringLiteral("Naglowek"));

    const TJpkFaSubject& S = AData.Subject;
    W.Open(1, QStringLiteral("Podmiot1"));
    W.Open(2, QStringLiteral("IdentyfikatorPodmiotu"));
    W.Element(3, QStringLiteral("NIP"), DigitsOnly(S.Nip));
    // The cut at 240 matches the limit in ValidateJpkFaSubject. The empty default is spelled out
    // only to reach the length parameter.
    W.Element(3, QStringLiteral("PelnaNazwa"), JpkFaText(S.FullName, QString(), 240));
    W.Close(2, QStringLiteral("IdentyfikatorPodmiotu"));
    if (S.IsDomestic()) {
        W.Open(2, QStringLiteral("AdresPodmiotu"));
        // Written as a constant because a domestic subject may have a blank or lower-case country
        // code.
        W.Element(3, QStringLiteral("etd:KodKraju"), QStringLiteral("PL"));
        W.Element(3, QStringLiteral("etd:Wojewodztwo"), JpkFaText(S.Province));
        W.Element(3, QStringLiteral("etd:Powiat"), JpkFaText(S.District));
        W.Element(3, QStringLiteral("etd:Gmina"), JpkFaText(S.Commune));
        W.Optional(3, QStringLiteral("etd:Ulica"), S.Street);
        W.Element(3, QStringLiteral("etd:NrDomu"), JpkFaText(S.HouseNumber));
        W.Optional(3, QStringLiteral("etd:NrLokalu"), S.FlatNumber);
        W.Element(3, QStringLiteral("etd:Miejscowosc"), JpkFaText(S.City));
        W.Element(3, QStringLiteral("etd:KodPocztowy"), JpkFaText(S.PostCode));
        W.Close(2, QStringLiteral("AdresPodmiotu"));
    } else {
        // The foreign form has its own element name and order, with the postal code before the
        // city, and no province, district or commune. Only the country and the city are written
        // unconditionally.
        W.Open(2, QStringLiteral("AdresPodmiotu2"));
        W.Element(3, QStringLiteral("etd:KodKraju"), S.CountryCode.trimmed().toUpper());
        W.Optional(3, QStringLiteral("etd:KodPocztowy"), S.PostCode);
        W.Element(3, QStringLiteral("etd:Miejscowosc"), JpkFaText(S.City));
        W.Optional(3, QStringLiteral("etd:Ulica"), S.Street);
        W.Optional(3, QStringLiteral("etd:NrDomu"), S.HouseNumber);
        W.Optional(3, QStringLiteral("etd:NrLokalu"), S.FlatNumber);
        W.Close(2, QStringLiteral("AdresPodmiotu2"));
    }
    W.Close(1, QStringLiteral("Podmiot1"));

    // All invoices come first, then their control figures, and only then the rows of all invoices
    // in a second pass. Merging the two loops would mix the groups.
    for (const TJpkFaInvoice& f : AData.Invoices)
        WriteInvoice(W, f);
    W.Open(1, QStringLiteral("FakturaCtrl"));
    W.Element(2, QStringLiteral("LiczbaFaktur"), QString::number(JpkFaInvoiceCount(AData.Invoices)));
    W.Element(2, QStringLiteral("WartoscFaktur"), JpkFaAmount(JpkFaInvoicesValue(AData.Invoices)));
    W.Close(1, QStringLiteral("FakturaCtrl"));

    for (const TJpkFaInvoice& f : AData.Invoices)
        for (const TJpkFaLine& l : f.Lines)
            WriteLine(W, f.Number, l);
    W.Open(1, QStringLiteral("FakturaWierszCtrl"));
    W.Element(2, QStringLiteral("LiczbaWierszyFaktur"), QString::number(JpkFaLineCount(AData.Invoices)));
    W.Element(2, QStringLiteral("WartoscWierszyFaktur"), JpkFaAmount(JpkFaLinesValue(AData.Invoices)));
    W.Close(1, QStringLiteral("FakturaWierszCtrl"));

    // Without any order the whole section is skipped, control element included, so no zero totals
    // are written.
    if (JpkFaOrderCount(AData.Invoices) > 0) {
        for (const TJpkFaInvoice& f : AData.Invoices)
            if (f.HasOrder())
                WriteOrder(W, f);
        W.Open(1, QStringLiteral("ZamowienieCtrl"));
        W.Element(2, QStringLiteral("LiczbaZamowien"), QString::number(JpkFaOrderCount(AData.Invoices)));
        W.Element(2, QStringLiteral("WartoscZamowien"), JpkFaAmount(JpkFaOrdersValue(AData.Invoices)));
        W.Close(1, QStringLiteral("ZamowienieCtrl"));
    }
    W.Line(0, QStringLiteral("</JPK>"));
    // Result returns a reference, so without the move the whole text would be copied. The writer
    // is local and is not used again.
    return std::move(W.Result());
}

QString JpkFaFileName(const TJpkFaData& AData)
{
    // Passing all three values in one call fills the placeholders in a single pass. For March 2024
    // the name ends in 2024-03-01_2024-03-31.xml.
    return QStringLiteral("JPK_FA_%1_%2_%3.xml")
        .arg(DigitsOnly(AData.Subject.Nip), JpkFaDate(AData.DateFrom), JpkFaDate(AData.DateTo));
}

// Leaves TaxOfficeCode empty, so the result fails ValidateJpkFaSubject until the caller sets it.
TJpkFaSubject JpkFaSubjectFromCompany(const TCompany& ACompany)
{
    const TCompanySeat seat = CompanySeatOf(ACompany);
    TJpkFaSubject s;
    s.Nip = DigitsOnly(ACompany.Nip);
    s.FullName = ACompany.Name.trimmed();
    s.CountryCode = QStringLiteral("PL");
    s.Province = seat.Province;
    s.District = seat.District;
    s.Commune = seat.Commune;
    s.Street = seat.Street;
    s.HouseNumber = seat.HouseNumber;
    s.FlatNumber = seat.FlatNumber;
    s.PostCode = seat.PostCode;
    s.City = seat.City;
    return s;
}

QString ValidateJpkFaSubject(const TJpkFaSubject& S)
{
    // Separators are removed before the check, just as the builder does when writing, so a number
    // typed with dashes is accepted.
    if (!IsValidNip(DigitsOnly(S.Nip)))
        return QStringLiteral("NIP podmiotu jest pusty albo niepoprawny - JPK_FA wymaga NIP firmy (dane firmy).");
    QString m = CheckField(S.FullName, QStringLiteral("pełną nazwę"), 240, true);
    if (!m.isEmpty())
        return m;
    static const QRegularExpression office(QStringLiteral(R"(^\d{4}$)"));
    if (!office.match(S.TaxOfficeCode.trimmed()).hasMatch())
        return QStringLiteral("Wybierz urząd skarbowy z listy (kod - 4 cyfry; zakładka „Podmiot”).");
    // Holds a pointer to the subject's field instead of a copy, which works because each list is
    // used up within the call that builds it.
    struct TCheck {
        const QString* Value;
        const char* Caption;
        int Max;
        bool Required;
    };
    // Stops at the first failing field, so the order of the entries decides which message the user
    // sees.
    auto run = [](std::initializer_list<TCheck> AChecks) {
        for (const TCheck& c : AChecks) {
            const QString r = CheckField(*c.Value, QString::fromUtf8(c.Caption), c.Max, c.Required);
            if (!r.isEmpty())
                return r;
        }
        return QString();
    };
    // The two branches mirror the two address forms of the builder: fields written unconditionally
    // there are required here, or matched against a pattern.
    if (S.IsDomestic()) {
        m = run({{&S.Province, "województwo", 36, true},
                 {&S.District, "powiat", 36, true},
                 {&S.Commune, "gminę", 36, true},
                 {&S.HouseNumber, "numer domu", 9, true},
                 {&S.City, "miejscowość", 56, true}});
        if (!m.isEmpty())
            return m;
        static const QRegularExpression post(QStringLiteral(R"(^\d{2}-\d{3}$)"));
        if (!post.match(S.PostCode.trimmed()).hasMatch())
            return QStringLiteral("Kod pocztowy podmiotu w postaci 00-000 (zakładka „Podmiot”).");
        return run({{&S.Street, "ulica", 65, false}, {&S.FlatNumber, "numer lokalu", 10, false}});
    }
    static const QRegularExpression country(QStringLiteral(R"(^[A-Z]{2}$)"));
    // A blank code never gets here, as it counts as domestic. Lower-case letters such as "de" are
    // rejected, although the builder would convert them.
    if (!country.match(S.CountryCode.trimmed()).hasMatch())
        return QStringLiteral("Kod kraju podmiotu - dwie wielkie litery (np. DE).");
    return run({{&S.City, "miejscowość", 56, true},
                {&S.PostCode, "kod pocztowy", 8, false},
                {&S.HouseNumber, "numer domu", 9, false},
                {&S.Street, "ulica", 65, false},
                {&S.FlatNumber, "numer lokalu", 10, false}});
}

TJpkFaIssues ValidateJpkFaData(const TJpkFaData& AData)
{
    TJpkFaIssues r;
    const QString subject = ValidateJpkFaSubject(AData.Subject);
    if (!subject.isEmpty())
        AddJpkFaError(r, subject);
    // Time of day is dropped so that the bounds cover whole days. An invoice issued on 31 March at
    // 14:30 then falls inside a period ending on 31 March.
    const TDateTime from = DateOf(AData.DateFrom);
    const TDateTime to = DateOf(AData.DateTo);
    // The tests form a chain because each relies on the ones before it. Invoice dates are compared
    // only with a usable period, otherwise a missing or reversed one would add an error for each
    // invoice.
    if (AData.DateFrom == 0 || AData.DateTo == 0)
        AddJpkFaError(r, QStringLiteral("Podaj okres pliku (Od i Do) - JPK_FA obejmuje okres wskazany w żądaniu organu."));
    else if (to < from)
        AddJpkFaError(r, QStringLiteral("Data „Od” okresu pliku jest późniejsza niż data „Do”."));
    else if (from < JpkFaValidFrom() || to > JpkFaValidTo())
        AddJpkFaError(r, QStringLiteral("Okres pliku poza zakresem dat struktury %1 (od %2 do %3).")
                             .arg(JpkFaSystemCode, DateToText(JpkFaValidFrom()), DateToText(JpkFaValidTo())));
    else
        for (const TJpkFaInvoice& f : AData.Invoices) {
            const TDateTime d = DateOf(f.IssueDate);
            if (d < from || d > to)
                AddJpkFaError(r, QStringLiteral("%1: data wystawienia %2 poza okresem pliku.").arg(f.Number, DateToText(d)));
        }
    // Stands outside the chain above, so it is reported along with a period error. These are the
    // same two conditions on which BuildJpkFaXml throws, and the else keeps an empty list from
    // being reported twice.
    if (AData.Invoices.isEmpty())
        AddJpkFaError(r, QStringLiteral("Brak faktur w okresie - struktura JPK_FA wymaga co najmniej jednej faktury, plik nie "
                                        "powstaje (brak faktur objętych żądaniem można przekazać organowi pismem)."));
    else if (JpkFaLineCount(AData.Invoices) == 0)
        AddJpkFaError(r, QStringLiteral("Faktury okresu nie mają wierszy (same faktury zaliczkowe albo korekty danych) - struktura "
                                        "JPK_FA wymaga co najmniej jednego wiersza faktury (FakturaWiersz)."));
    return r;
}
