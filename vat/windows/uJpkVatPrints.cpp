/*
 * Turns VAT data into print documents: the month's register from its entries, the declaration, and
 * the printout of a UPO. The register totals are added up here while its rows are written. A
 * declaration has two sources, a request not yet made into a file and the XML of a stored file,
 * and both are first reduced to a map of element names and texts, so one layout function prints
 * either. The UPO is read into the same kind of map by the reader at the end. The tables at the
 * top fix the order and wording of the rows, and a source with nothing to print raises
 * EJpkVatPrintError instead of giving an empty page.
 */
#include "vat/windows/uJpkVatPrints.h"

#include "platform/rtl/Format.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>
#include <array>

namespace {

// Set on the register, the declaration and the UPO printout alike.
const QString PrintsFooter = QStringLiteral("Solvik - QEV Software");

// One printed row: the name of the XML element it takes its value from and the Polish text beside
// it. The order of the rows in a table is the order on paper.
struct TPrintFieldRow {
    const char16_t* Field;
    const char16_t* Description;
};

// A field with a base and a tax is listed once, under the number of the base: P_15 stands for P_15
// and P_16. Such a field must also be in IsPairField, or its tax would not be printed. Every row
// here is printed, with blank cells when the declaration has no value for it.
const TPrintFieldRow OutputTaxRows[] = {
    {u"P_10", u"Dostawa towarów oraz świadczenie usług na terytorium kraju, zwolnione od podatku"},
    {u"P_11", u"Dostawa towarów oraz świadczenie usług poza terytorium kraju"},
    {u"P_12", u"- w tym świadczenie usług, o których mowa w art. 100 ust. 1 pkt 4 ustawy"},
    {u"P_13", u"Dostawa towarów oraz świadczenie usług na terytorium kraju, opodatkowane stawką 0%"},
    {u"P_14", u"- w tym dostawa towarów, o której mowa w art. 129 ustawy"},
    {u"P_15", u"Dostawa towarów oraz świadczenie usług na terytorium kraju, opodatkowane stawką 5%"},
    {u"P_17", u"Dostawa towarów oraz świadczenie usług na terytorium kraju, opodatkowane stawką 7% albo 8%"},
    {u"P_19", u"Dostawa towarów oraz świadczenie usług na terytorium kraju, opodatkowane stawką 22% albo 23%"},
    {u"P_21", u"Wewnątrzwspólnotowa dostawa towarów"},
    {u"P_22", u"Eksport towarów"},
    {u"P_23", u"Wewnątrzwspólnotowe nabycie towarów"},
    {u"P_25", u"Import towarów podlegający rozliczeniu zgodnie z art. 33a ustawy"},
    {u"P_27", u"Import usług z wyłączeniem usług nabywanych od podatników VAT, do których stosuje się art. 28b"},
    {u"P_29", u"Import usług nabywanych od podatników VAT, do których stosuje się art. 28b ustawy"},
    {u"P_31", u"Dostawa towarów, dla których podatnikiem jest nabywca (art. 17 ust. 1 pkt 5)"},
    {u"P_33", u"Podatek należny od towarów objętych spisem z natury (art. 14 ust. 5 ustawy)"},
    {u"P_34", u"Zwrot odliczonej lub zwróconej kwoty wydanej na zakup kas rejestrujących (art. 111 ust. 6)"},
    {u"P_35", u"Podatek należny od wewnątrzwspólnotowego nabycia środków transportu (art. 103 ust. 3 i 4)"},
    {u"P_36", u"Podatek od wewnątrzwspólnotowego nabycia paliw silnikowych (art. 103 ust. 5aa)"},
    {u"P_360", u"Podatek od niezwróconej kaucji w systemie kaucyjnym (art. 17b ustawy)"},
    {u"P_37", u"Razem - suma podstaw opodatkowania"},
    {u"P_38", u"Razem - łączna wysokość podatku należnego"},
};

// P_40 and P_42 are pairs as above. The other fields here carry a tax amount only, and Declaration
// puts them in the tax column without asking IsTaxOnlyField.
const TPrintFieldRow InputTaxRows[] = {
    {u"P_39", u"Nadwyżka podatku naliczonego nad należnym z poprzedniej deklaracji"},
    {u"P_40", u"Nabycie towarów i usług zaliczanych u podatnika do środków trwałych"},
    {u"P_42", u"Nabycie towarów i usług pozostałych"},
    {u"P_44", u"Korekta podatku naliczonego od nabycia środków trwałych"},
    {u"P_45", u"Korekta podatku naliczonego od pozostałych nabyć"},
    {u"P_46", u"Korekta podatku naliczonego, o której mowa w art. 89b ust. 1 ustawy"},
    {u"P_47", u"Korekta podatku naliczonego, o której mowa w art. 89b ust. 4 ustawy"},
    {u"P_48", u"Razem - kwota podatku naliczonego do odliczenia"},
};

// These rows have a single amount column. P_59 and P_61 are missing on purpose of the layout:
// Declaration prints them in one line with the amount of P_60.
const TPrintFieldRow PaymentRows[] = {
    {u"P_49", u"Kwota wydana na zakup kas rejestrujących, do odliczenia w danym okresie, pomniejszająca podatek należny"},
    {u"P_50", u"Wysokość podatku objęta zaniechaniem poboru"},
    {u"P_51", u"Kwota podatku podlegająca wpłacie do urzędu skarbowego"},
    {u"P_52", u"Kwota wydana na zakup kas rejestrujących, przysługująca do zwrotu lub powiększająca nadwyżkę"},
    {u"P_53", u"Nadwyżka podatku naliczonego nad należnym"},
    {u"P_54", u"Wysokość nadwyżki podatku naliczonego nad należnym do zwrotu na rachunek"},
    {u"P_60", u"Wysokość zwrotu do zaliczenia na poczet przyszłych zobowiązań podatkowych"},
    {u"P_62", u"Nadwyżka podatku naliczonego nad należnym do przeniesienia na następny okres"},
};

// P_57 (60 days) is the term of the periods up to January 2026; it follows the others so that their order stays.
const TPrintFieldRow RefundTermRows[] = {
    {u"P_540", u"Zwrot na rachunek rozliczeniowy w terminie 15 dni"},
    {u"P_55", u"Zwrot na rachunek VAT w terminie 25 dni"},
    {u"P_56", u"Zwrot na rachunek rozliczeniowy w terminie 25 dni (art. 87 ust. 6 ustawy)"},
    {u"P_560", u"Zwrot na rachunek rozliczeniowy w terminie 40 dni"},
    {u"P_58", u"Zwrot na rachunek rozliczeniowy w terminie 180 dni"},
    {u"P_57", u"Zwrot na rachunek rozliczeniowy w terminie 60 dni"},
};

// Flags, not amounts: Declaration lists just those set to "1" and writes "brak" when there are
// none.
const TPrintFieldRow MarkingRows[] = {
    {u"P_63", u"Czynności, o których mowa w art. 119 ustawy (usługi turystyki)"},
    {u"P_64", u"Czynności, o których mowa w art. 120 ust. 4 lub 5 ustawy (dzieła sztuki, antyki)"},
    {u"P_65", u"Czynności, o których mowa w art. 122 ustawy (złoto inwestycyjne)"},
    {u"P_66", u"Czynności, o których mowa w art. 136 ustawy (transakcje trójstronne)"},
    {u"P_660", u"Ułatwianie dokonania czynności, o których mowa w art. 109b ust. 4 ustawy"},
    {u"P_67", u"Obniżenie zobowiązania podatkowego, o którym mowa w art. 108d ustawy"},
};

// Order and captions of the known UPO elements. One that is not listed here is still printed,
// after these and under its own XML name, so a new element needs no change to show up.
const TPrintFieldRow UpoRows[] = {
    {u"NazwaPodmiotuPrzyjmujacego", u"Podmiot przyjmujący dokument"},
    {u"NumerReferencyjny", u"Numer referencyjny"},
    {u"SkrotDokumentu", u"Skrót dokumentu"},
    {u"SkrotZlozonejStruktury", u"Skrót złożonej struktury"},
    {u"NazwaStrukturyLogicznej", u"Nazwa struktury logicznej"},
    {u"DataWplyniecia", u"Data wpłynięcia dokumentu"},
    {u"CelZlozenia", u"Cel złożenia"},
    {u"RokCD", u"Rok - część deklaracyjna"},
    {u"MiesiacCD", u"Miesiąc - część deklaracyjna"},
    {u"RokCE", u"Rok - część ewidencyjna"},
    {u"MiesiacCE", u"Miesiąc - część ewidencyjna"},
    {u"StempelCzasu", u"Stempel czasu"},
    {u"NIP1", u"NIP podatnika"},
    {u"KodUrzedu", u"Kod urzędu skarbowego"},
    {u"KodFormularza", u"Kod formularza"},
    {u"Przyjeto", u"Dokument przyjęty"},
};

// The text must end with a zero character, as the literals in the tables do, because no length is
// passed.
QString Str(const char16_t* AText) { return QString::fromUtf16(AText); }

// Fields whose tax has the next number, so that both amounts share one row: P_19 is printed as
// "P_19/20", with P_19 as the base and P_20 as the tax.
bool IsPairField(const QString& AField)
{
    static const QStringList pairs = {QStringLiteral("P_15"), QStringLiteral("P_17"), QStringLiteral("P_19"), QStringLiteral("P_23"),
                                      QStringLiteral("P_25"), QStringLiteral("P_27"), QStringLiteral("P_29"), QStringLiteral("P_31"),
                                      QStringLiteral("P_40"), QStringLiteral("P_42")};
    return pairs.contains(AField);
}

// Tells the rows of the output tax section that hold a tax without a base. A field left out of
// both this list and IsPairField gets its amount in the base column there.
bool IsTaxOnlyField(const QString& AField)
{
    static const QStringList taxOnly = {QStringLiteral("P_33"), QStringLiteral("P_34"), QStringLiteral("P_35"), QStringLiteral("P_36"),
                                        QStringLiteral("P_360"), QStringLiteral("P_38"), QStringLiteral("P_48")};
    return taxOnly.contains(AField);
}

// "P_15" gives "16".
QString NextFieldNumber(const QString& AField) { return QString::number(AField.mid(2).toInt() + 1); }

// A whole number as PrintInteger writes it, any other text unchanged; empty for an absent field.
QString NumberOf(const TJpkXmlValues& AValues, const QString& AField)
{
    // A missing field gives a blank cell, while a field present with 0 is printed as a number. The
    // declaration relies on this difference.
    if (!AValues.Contains(AField))
        return QString();
    const QString value = AValues.Value(AField);
    bool ok = false;
    const qlonglong number = value.trimmed().toLongLong(&ok);
    // A text with a decimal part, or a number too large for 64 bits, fails the conversion and is
    // shown exactly as it was read.
    return ok ? PrintInteger(number) : value;
}

// The comparison is exact: "1" counts as set, while " 1" or "true" does not.
bool IsSet(const TJpkXmlValues& AValues, const QString& AField) { return AValues.Value(AField) == QLatin1String("1"); }

// Keeps the register rows readable by leaving zero cells blank. The totals call PrintAmount
// directly, so a zero total is written out.
QString AmountOrEmpty(Currency AAmount) { return AAmount.IsZero() ? QString() : PrintAmount(AAmount); }

// Tax number on the first line, name on the second.
QString CounterpartyCell(const TVatRegisterEntry& AEntry)
{
    const QString country = AEntry.CounterpartyCountry.trimmed();
    QString taxId = AEntry.CounterpartyTaxId;
    // The country goes before the number only for a foreign counterparty: "DE" and "123" give "DE
    // 123", while an empty country, "PL" or "pl" leaves the number alone.
    if (!country.isEmpty() && country.compare(QLatin1String("PL"), Qt::CaseInsensitive) != 0)
        taxId = country + u' ' + taxId;
    return taxId + u'\n' + AEntry.CounterpartyName;
}

// Stacks the markings of an entry in one cell, one below another, leaving out those that do not
// apply.
QString MarkingsCell(const TVatRegisterEntry& AEntry)
{
    QStringList lines;
    // The first line is added without a check: the KSeF number itself when the entry has one,
    // otherwise the caption of the marker that explains its absence.
    lines << (AEntry.KsefMarker == TJpkKsefMarker::jkmKsefNumber ? AEntry.KsefNumber : JpkKsefMarkerCaption(AEntry.KsefMarker));
    // An entry carries both a purchase and a sales document type, and its kind decides which of
    // them is valid.
    const QString code = AEntry.Kind == TVatRegisterKind::vrkPurchase ? JpkPurchaseDocumentCode(AEntry.PurchaseDocument)
                                                                      : JpkSalesDocumentCode(AEntry.SalesDocument);
    if (!code.isEmpty())
        lines << code;
    if (AEntry.Import)
        lines << QStringLiteral("IMP");
    const QString gtu = JpkGtusText(AEntry);
    if (!gtu.isEmpty())
        lines << gtu;
    const QString procedures = JpkProceduresText(AEntry);
    if (!procedures.isEmpty())
        lines << procedures;
    if (AEntry.Correction89a)
        lines << QStringLiteral("korekta 89a");
    return lines.join(u'\n');
}

Currency SumOf(const TJpkAmounts& AAmounts, std::initializer_list<TJpkField> AFields)
{
    Currency sum;
    for (TJpkField f : AFields)
        sum += AAmounts.GetValue(f);
    return sum;
}

// The net amounts that have no column of their own in the sales register. Fields 12 and 14 are
// left out because they are the "w tym" parts of 11 and 13: with 1000 in field 11, of which 400 in
// field 12, the result is 1000, and adding both would give 1400.
Currency SalesOther(const TJpkAmounts& A)
{
    using enum TJpkField;
    return SumOf(A, {jf10, jf11, jf13, jf21, jf22, jf23, jf25, jf27, jf29, jf31});
}

// Fields 44 to 47 are tax corrections without a base, so they share the single "Korekty VAT"
// column.
Currency PurchaseCorrections(const TJpkAmounts& A)
{
    using enum TJpkField;
    return SumOf(A, {jf44, jf45, jf46, jf47});
}

// An invoice issued to a receipt. Its sale is already in the cash register report, so VatRegister
// lists it but keeps it out of the sums.
bool IsReceiptInvoice(const TVatRegisterEntry& AEntry)
{
    return AEntry.Kind == TVatRegisterKind::vrkSales && AEntry.SalesDocument == TJpkSalesDocument::jsdReceiptInvoice;
}

// Decodes entities in one pass from left to right and does not look at its own output again. So
// "&amp;lt;" becomes "&lt;" and not "<", which is what the XML meant.
QString HtmlEntityDecoded(const QString& AText)
{
    // Most values hold no entity, so the pattern is skipped for them.
    if (!AText.contains(u'&'))
        return AText;
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z]+);"));
    QString out;
    out.reserve(AText.size());
    // End of the last replaced entity in AText. The text from here on has not been copied to the
    // output yet.
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = entity.globalMatch(AText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        QString replacement;
        if (name.startsWith(u'#')) {
            bool ok = false;
            // "#x41" is read from its third character in base 16 and "#65" from its second in base
            // 10; both give "A".
            const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X') ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            // Zero, numbers above the Unicode range and surrogate halves are not characters, so
            // such a reference stays as written. A number too large for the conversion ends the
            // same way through ok.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                // Taken as UTF-32, so a character above 0xFFFF becomes a proper surrogate pair in
                // the QString.
                const char32_t c = code;
                replacement = QString::fromUcs4(&c, 1);
            }
        } else if (name == QLatin1String("amp")) {
            replacement = QStringLiteral("&");
        } else if (name == QLatin1String("lt")) {
            replacement = QStringLiteral("<");
        } else if (name == QLatin1String("gt")) {
            replacement = QStringLiteral(">");
        } else if (name == QLatin1String("quot")) {
            replacement = QStringLiteral("\"");
        } else if (name == QLatin1String("apos")) {
            replacement = QStringLiteral("'");
        } else if (name == QLatin1String("nbsp")) {
            replacement = QString(QChar(0x00A0));
        }
        // A null string means no replacement was found. Since last is not moved, the unknown
        // entity is copied with the plain text before the next known one, or with the tail after
        // the loop.
        if (replacement.isNull())
            continue; // not an entity we know: the text stays as written
        out += QStringView(AText).mid(last, m.capturedStart() - last);
        out += replacement;
        last = m.capturedEnd();
    }
    out += QStringView(AText).mid(last);
    return out;
}

// Makes chosen UPO values readable. A value of another element, or a date or stamp that cannot be
// converted, is returned unchanged, so nothing read from the UPO disappears from the printout.
QString UpoDisplayValue(const QString& AName, const QString& AValue)
{
    if (AName == QLatin1String("DataWplyniecia")) {
        // The form with fractions of a second is tried first, then the plain ISO form.
        QDateTime moment = QDateTime::fromString(AValue.trimmed(), Qt::ISODateWithMs);
        if (!moment.isValid())
            moment = QDateTime::fromString(AValue.trimmed(), Qt::ISODate);
        // A date without a time would be read as midnight, and the printout would show an hour
        // that the UPO does not give. Without the "T" the text therefore stays as it is.
        if (!moment.isValid() || !AValue.contains(u'T'))
            return AValue;
        // A moment given in UTC or with an offset is moved to the time zone of the computer: 08:15
        // with "Z" is printed as 09:15 on Polish winter time.
        return moment.toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    }
    if (AName == QLatin1String("CelZlozenia"))
        return AValue.trimmed() == QLatin1String("2") ? QStringLiteral("2 - korekta") : QStringLiteral("1 - złożenie");
    if (AName == QLatin1String("Przyjeto"))
        return AValue.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? QStringLiteral("tak") : QStringLiteral("nie");
    // The stamp is Base64, and its content is shown only when it proves to be text. Both steps are
    // strict, so a binary stamp is printed in its original Base64 form and not as garbled
    // characters.
    if (AName == QLatin1String("StempelCzasu")) {
        const auto decoded = QByteArray::fromBase64Encoding(AValue.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return AValue;
        // Stateless makes a sequence cut off at the end count as an error, where a decoder with
        // state would wait for more bytes.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(*decoded);
        return utf8.hasError() ? AValue : text;
    }
    return AValue;
}

} // namespace

// ---- values ----------------------------------------------------------------------------------------------

void TJpkXmlValues::Set(const QString& AName, const QString& AValue)
{
    // FNames keeps each name once, in the order of first appearance. Setting a name again replaces
    // its value and leaves its place, so the last of several equal elements wins.
    auto it = FValues.find(AName);
    if (it == FValues.end()) {
        FValues.insert(AName, AValue);
        FNames << AName;
    } else {
        *it = AValue;
    }
}

// ---- common texts ----------------------------------------------------------------------------------------

QString TJpkVatPrints::PeriodText(int AYear, int AMonth)
{
    // The month is an index into the table of names below, so it has to be checked before that
    // access.
    if (AMonth < 1 || AMonth > 12)
        throw EJpkVatPrintError(Format(QStringLiteral("Nieprawidłowy miesiąc okresu: %d (dozwolone 1 - 12)."), AMonth));
    // The table counts from zero: month 1 takes element 0.
    return Format(QStringLiteral("%s %d"), TFormatSettings::Polish().LongMonthNames[static_cast<std::size_t>(AMonth - 1)], AYear);
}

// Integer division groups the months by three: month 1 gives 3 / 3 = 1, month 3 gives 5 / 3 = 1,
// month 4 gives 6 / 3 = 2 and month 12 gives 14 / 3 = 4. It expects a month from 1 to 12 and does
// not check it.
QString TJpkVatPrints::QuarterText(int AYear, int AMonth) { return Format(QStringLiteral("%d kwartał %d"), (AMonth + 2) / 3, AYear); }

QString TJpkVatPrints::CompanyLine(const TCompany& ACompany)
{
    // Without a tax number the line is just the name, so it does not end in a bare ", NIP ".
    if (ACompany.Nip.trimmed().isEmpty())
        return ACompany.Name;
    return ACompany.Name + QStringLiteral(", NIP ") + ACompany.NipText();
}

// ---- register --------------------------------------------------------------------------------------------

TPrintDocument TJpkVatPrints::VatRegister(const TCompany& ACompany, int AYear, int AMonth, const TVatRegisterEntries& AEntries)
{
    using enum TJpkField;
    // Called first, so a month out of range throws before any part of the document is built.
    const QString period = PeriodText(AYear, AMonth);
    const QString company = CompanyLine(ACompany);
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Ewidencja VAT"), Format(QStringLiteral("%s - %s"), company, period), true);
    doc.Footer = PrintsFooter;

    // Thirteen columns. The cells passed to AddRow and AddTotal below follow this order, so a
    // column added or moved here has to be changed in both of those calls too.
    TPrintSection sales = TPrintSection::Make(QStringLiteral("Ewidencja sprzedaży VAT - ") + period);
    sales.AddColumn(QStringLiteral("Lp."), 4, TPrintAlign::paRight);
    sales.AddColumn(QStringLiteral("Data wystawienia / sprzedaży"), 9, TPrintAlign::paCenter);
    sales.AddColumn(QStringLiteral("Numer dokumentu"), 14, TPrintAlign::paLeft);
    sales.AddColumn(QStringLiteral("Kontrahent (NIP, nazwa)"), 24, TPrintAlign::paLeft);
    sales.AddColumn(QStringLiteral("KSeF / oznaczenia"), 15, TPrintAlign::paLeft);
    sales.AddColumn(QStringLiteral("Netto 23%"), 9, TPrintAlign::paRight);
    sales.AddColumn(QStringLiteral("VAT 23%"), 8, TPrintAlign::paRight);
    sales.AddColumn(QStringLiteral("Netto 8%"), 8, TPrintAlign::paRight);
    sales.AddColumn(QStringLiteral("VAT 8%"), 7, TPrintAlign::paRight);
    sales.AddColumn(QStringLiteral("Netto 5%"), 8, TPrintAlign::paRight);
    sales.AddColumn(QStringLiteral("VAT 5%"), 7, TPrintAlign::paRight);
    sales.AddColumn(QStringLiteral("Pozostałe netto"), 9, TPrintAlign::paRight);
    sales.AddColumn(QStringLiteral("Podatek należny"), 9, TPrintAlign::paRight);

    // Eleven columns, bound in the same way to the purchase row and its total.
    TPrintSection purchases = TPrintSection::Make(QStringLiteral("Ewidencja zakupów VAT - ") + period);
    purchases.AddColumn(QStringLiteral("Lp."), 4, TPrintAlign::paRight);
    purchases.AddColumn(QStringLiteral("Data zakupu / wpływu"), 9, TPrintAlign::paCenter);
    purchases.AddColumn(QStringLiteral("Numer dokumentu"), 14, TPrintAlign::paLeft);
    purchases.AddColumn(QStringLiteral("Dostawca (NIP, nazwa)"), 26, TPrintAlign::paLeft);
    purchases.AddColumn(QStringLiteral("KSeF / oznaczenia"), 15, TPrintAlign::paLeft);
    purchases.AddColumn(QStringLiteral("Netto środki trwałe"), 10, TPrintAlign::paRight);
    purchases.AddColumn(QStringLiteral("VAT środki trwałe"), 9, TPrintAlign::paRight);
    purchases.AddColumn(QStringLiteral("Netto pozostałe"), 10, TPrintAlign::paRight);
    purchases.AddColumn(QStringLiteral("VAT pozostałe"), 9, TPrintAlign::paRight);
    purchases.AddColumn(QStringLiteral("Korekty VAT"), 9, TPrintAlign::paRight);
    purchases.AddColumn(QStringLiteral("Podatek naliczony"), 10, TPrintAlign::paRight);

    // The sums per field feed the total rows and the summary, and the two tax sums feed the
    // control amounts. They must take in the same entries, or the printed totals would contradict
    // each other.
    TJpkAmounts salesTotal, purchaseTotal;
    Currency outputTax, inputTax;
    int salesRows = 0, purchaseRows = 0;
    bool anyReceiptInvoice = false;
    // Sales and purchases may be mixed in the list: each entry goes to its own section and takes
    // the next number there, in the order of the list.
    for (const TVatRegisterEntry& e : AEntries) {
        const TJpkAmounts& a = e.Amounts;
        if (e.Kind == TVatRegisterKind::vrkSales) {
            ++salesRows;
            const bool receiptInvoice = IsReceiptInvoice(e);
            QString dates = PrintDate(e.IssueDate);
            // The delivery date gets a second line only when it is set and falls on another day.
            // DateOf drops the time, so two moments of one day count as the same date.
            if (e.DeliveryDate != 0 && DateOf(e.DeliveryDate) != DateOf(e.IssueDate))
                dates += u'\n' + PrintDate(e.DeliveryDate);
            QString tax = PrintAmount(a.OutputTax());
            // The receipt invoice keeps its row and number, and its tax is marked "(FP)", but it
            // enters neither sum. With an ordinary invoice of 230.00 tax and a receipt invoice of
            // 23.00, two rows are printed and the total is 230.00.
            if (receiptInvoice) {
                tax += QStringLiteral(" (FP)");
                anyReceiptInvoice = true;
            } else {
                salesTotal.Add(a);
                outputTax += a.OutputTax();
            }
            sales.AddRow({QString::number(salesRows), dates, e.DocumentNumber, CounterpartyCell(e), MarkingsCell(e), AmountOrEmpty(a.GetValue(jf19)),
                          AmountOrEmpty(a.GetValue(jf20)), AmountOrEmpty(a.GetValue(jf17)), AmountOrEmpty(a.GetValue(jf18)),
                          AmountOrEmpty(a.GetValue(jf15)), AmountOrEmpty(a.GetValue(jf16)), AmountOrEmpty(SalesOther(a)), tax});
        } else {
            // Taken by every entry that is not a sale. Unlike the sales side, the receipt date is
            // printed whenever it is set, even if it equals the issue date.
            ++purchaseRows;
            QString dates = PrintDate(e.IssueDate);
            if (e.ReceiptDate != 0)
                dates += u'\n' + PrintDate(e.ReceiptDate);
            purchaseTotal.Add(a);
            inputTax += a.InputTax();
            purchases.AddRow({QString::number(purchaseRows), dates, e.DocumentNumber, CounterpartyCell(e), MarkingsCell(e),
                              AmountOrEmpty(a.GetValue(jf40)), AmountOrEmpty(a.GetValue(jf41)), AmountOrEmpty(a.GetValue(jf42)),
                              AmountOrEmpty(a.GetValue(jf43)), AmountOrEmpty(PurchaseCorrections(a)), PrintAmount(a.InputTax())});
        }
    }
    // The empty cells keep the amounts under their columns, with "Razem" in the counterparty
    // column.
    sales.AddTotal({QString(), QString(), QString(), QStringLiteral("Razem"), QString(), PrintAmount(salesTotal.GetValue(jf19)),
                    PrintAmount(salesTotal.GetValue(jf20)), PrintAmount(salesTotal.GetValue(jf17)), PrintAmount(salesTotal.GetValue(jf18)),
                    PrintAmount(salesTotal.GetValue(jf15)), PrintAmount(salesTotal.GetValue(jf16)), PrintAmount(SalesOther(salesTotal)),
                    PrintAmount(outputTax)});
    // An empty section is still printed, with zero totals and a note. The FP note explains why the
    // rows do not add up to the total, so it appears only when such an invoice is in the list.
    if (salesRows == 0)
        sales.Notes = QStringLiteral("Brak wpisów sprzedaży w okresie.");
    else if (anyReceiptInvoice)
        sales.Notes = QStringLiteral("FP - faktura do paragonu: wykazana w ewidencji, poza sumą (sprzedaż ujęta w raporcie z kasy).");
    purchases.AddTotal({QString(), QString(), QString(), QStringLiteral("Razem"), QString(), PrintAmount(purchaseTotal.GetValue(jf40)),
                        PrintAmount(purchaseTotal.GetValue(jf41)), PrintAmount(purchaseTotal.GetValue(jf42)),
                        PrintAmount(purchaseTotal.GetValue(jf43)), PrintAmount(PurchaseCorrections(purchaseTotal)), PrintAmount(inputTax)});
    if (purchaseRows == 0)
        purchases.Notes = QStringLiteral("Brak wpisów zakupów w okresie.");

    TPrintSection summary = TPrintSection::Make(QStringLiteral("Podsumowanie ewidencji - ") + period);
    summary.AddPair(QStringLiteral("Podatnik"), company);
    // Counts the printed rows, receipt invoices included, although their tax is not in the amount
    // given in the next line.
    summary.AddPair(QStringLiteral("Wiersze sprzedaży"), QString::number(salesRows));
    summary.AddPair(QStringLiteral("Podatek należny (SprzedazCtrl)"), PrintAmount(outputTax) + QStringLiteral(" zł"));
    summary.AddPair(QStringLiteral("Wiersze zakupów"), QString::number(purchaseRows));
    summary.AddPair(QStringLiteral("Podatek naliczony (ZakupCtrl)"), PrintAmount(inputTax) + QStringLiteral(" zł"));
    summary.AddColumn(QStringLiteral("Pole"), 12, TPrintAlign::paLeft);
    summary.AddColumn(QStringLiteral("Opis"), 60, TPrintAlign::paLeft);
    summary.AddColumn(QStringLiteral("Kwota (zł)"), 18, TPrintAlign::paRight);
    // Adding the two totals lets one loop cover the fields of both registers. A field is skipped
    // when its sum is zero, also when entries cancel out, such as 100.00 and a correction of
    // -100.00.
    for (TJpkField f : AllJpkFields()) {
        const Currency total = salesTotal.GetValue(f) + purchaseTotal.GetValue(f);
        if (!total.IsZero())
            summary.AddRow({JpkFieldCode(f), JpkFieldCaption(f), PrintAmount(total)});
    }
    if (summary.Rows.isEmpty())
        summary.Notes = QStringLiteral("Wszystkie pola ewidencji mają wartość zero.");

    // The sections are added once they are complete, in the order in which they are to be printed.
    AddPrintSection(doc, sales);
    AddPrintSection(doc, purchases);
    AddPrintSection(doc, summary);
    return doc;
}

// ---- declaration -----------------------------------------------------------------------------------------

TPrintDocument TJpkVatPrints::Declaration(const TCompany& ACompany, bool AQuarterly, int AYear, int AMonth, TJpkVatPurpose APurpose,
                                          const QString& ATaxOfficeCode, const QString& ASource, const TJpkXmlValues& AValues)
{
    const QString symbol = AQuarterly ? QStringLiteral("VAT-7K (17)") : QStringLiteral("VAT-7 (23)");
    // A quarterly declaration is named after the quarter that holds AMonth, so March gives the
    // first quarter.
    const QString period = AQuarterly ? QuarterText(AYear, AMonth) : PeriodText(AYear, AMonth);
    const QString company = CompanyLine(ACompany);
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Deklaracja ") + symbol, Format(QStringLiteral("%s - %s"), company, period), false);
    doc.Footer = PrintsFooter;

    // Chooses the columns of a declaration row. A pair fills both; a single field of the input
    // section, or a tax-only field of the output section, goes to the tax column; the remaining
    // output fields go to the base column. P_19 of 1000 with P_20 of 230 makes the row "P_19/20"
    // with both amounts. The last argument of AddRow singles out the totals P_37, P_38 and P_48.
    auto addRow = [&AValues](TPrintSection& ASection, const TPrintFieldRow& ARow, bool AOutput) {
        const QString field = Str(ARow.Field);
        const QString description = Str(ARow.Description);
        if (IsPairField(field)) {
            const QString next = NextFieldNumber(field);
            ASection.AddRow({field + u'/' + next, description, NumberOf(AValues, field), NumberOf(AValues, QStringLiteral("P_") + next)});
        } else if (!AOutput || IsTaxOnlyField(field)) {
            ASection.AddRow({field, description, QString(), NumberOf(AValues, field)},
                            field == QLatin1String("P_38") || field == QLatin1String("P_48"));
        } else {
            ASection.AddRow({field, description, NumberOf(AValues, field), QString()}, field == QLatin1String("P_37"));
        }
    };

    TPrintSection output = TPrintSection::Make(Format(QStringLiteral("Deklaracja dla podatku od towarów i usług %s"), symbol));
    output.AddPair(QStringLiteral("Podatnik"), company);
    output.AddPair(QStringLiteral("Okres"), period);
    output.AddPair(QStringLiteral("Kod urzędu skarbowego"), ATaxOfficeCode);
    output.AddPair(QStringLiteral("Cel złożenia"),
                   APurpose == TJpkVatPurpose::jpCorrection ? QStringLiteral("2 - korekta deklaracji") : QStringLiteral("1 - złożenie deklaracji"));
    output.AddPair(QStringLiteral("Źródło danych"), ASource);
    output.AddColumn(QStringLiteral("Poz."), 7, TPrintAlign::paLeft);
    output.AddColumn(QStringLiteral("Rozliczenie podatku należnego"), 63, TPrintAlign::paLeft);
    output.AddColumn(QStringLiteral("Podstawa (zł)"), 15, TPrintAlign::paRight);
    output.AddColumn(QStringLiteral("Podatek (zł)"), 15, TPrintAlign::paRight);
    for (const TPrintFieldRow& row : OutputTaxRows)
        addRow(output, row, true);

    TPrintSection input = TPrintSection::Make(QStringLiteral("Rozliczenie podatku naliczonego"));
    input.AddColumn(QStringLiteral("Poz."), 7, TPrintAlign::paLeft);
    input.AddColumn(QStringLiteral("Opis"), 63, TPrintAlign::paLeft);
    input.AddColumn(QStringLiteral("Podstawa (zł)"), 15, TPrintAlign::paRight);
    input.AddColumn(QStringLiteral("Podatek (zł)"), 15, TPrintAlign::paRight);
    // False marks the input section, where every field that is not a pair is a tax.
    for (const TPrintFieldRow& row : InputTaxRows)
        addRow(input, row, false);

    TPrintSection payment = TPrintSection::Make(QStringLiteral("Kwota do zapłaty / nadwyżka podatku naliczonego"));
    payment.AddColumn(QStringLiteral("Poz."), 7, TPrintAlign::paLeft);
    payment.AddColumn(QStringLiteral("Opis"), 75, TPrintAlign::paLeft);
    payment.AddColumn(QStringLiteral("Kwota (zł)"), 18, TPrintAlign::paRight);
    // Rows without a value are printed too, with an empty amount, so the form keeps the same
    // layout each month.
    for (const TPrintFieldRow& row : PaymentRows) {
        const QString field = Str(row.Field);
        payment.AddRow({field, Str(row.Description), NumberOf(AValues, field)}, field == QLatin1String("P_51"));
    }
    // One term is printed. If several were set, the one furthest down the table would replace the
    // others. The line is left out when no term is set.
    QString term;
    for (const TPrintFieldRow& row : RefundTermRows)
        if (IsSet(AValues, Str(row.Field)))
            term = Str(row.Field) + QStringLiteral(" - ") + Str(row.Description);
    if (!term.isEmpty())
        payment.AddPair(QStringLiteral("Termin zwrotu"), term);
    // P_59 is the flag, P_60 the amount and P_61 the obligation it is credited to; the last two
    // have a meaning together only when the flag is set.
    if (IsSet(AValues, QStringLiteral("P_59")))
        payment.AddPair(QStringLiteral("Zaliczenie zwrotu (P_59)"),
                        Format(QStringLiteral("%s zł na poczet: %s"), NumberOf(AValues, QStringLiteral("P_60")), AValues.Value(QStringLiteral("P_61"))));
    QStringList markings;
    for (const TPrintFieldRow& row : MarkingRows)
        if (IsSet(AValues, Str(row.Field)))
            markings << Str(row.Field) + QStringLiteral(" - ") + Str(row.Description);
    payment.AddPair(QStringLiteral("Oznaczenia (P_63 - P_67)"), markings.isEmpty() ? QStringLiteral("brak") : markings.join(QStringLiteral("; ")));
    // One of the two fields is enough for the line to appear, and NumberOf leaves the place of a
    // missing one blank.
    if (!AValues.Value(QStringLiteral("P_68")).isEmpty() || !AValues.Value(QStringLiteral("P_69")).isEmpty())
        payment.AddPair(QStringLiteral("Korekta art. 89a ust. 1 (P_68 / P_69)"),
                        Format(QStringLiteral("podstawa %s zł, podatek %s zł"), NumberOf(AValues, QStringLiteral("P_68")),
                               NumberOf(AValues, QStringLiteral("P_69"))));
    // The reason for a correction is free text of any length, so it goes to the notes under the
    // table and not into a cell.
    const QString reason = AValues.Value(QStringLiteral("P_ORDZU"));
    if (!reason.isEmpty())
        payment.Notes = QStringLiteral("Uzasadnienie przyczyn złożenia korekty (P_ORDZU): ") + reason;

    AddPrintSection(doc, output);
    AddPrintSection(doc, input);
    AddPrintSection(doc, payment);
    return doc;
}

// Prints the declaration before its file exists. It fills the map with the element names a file
// would have and leaves out what does not apply, so the result goes through the same layout as a
// stored file.
TPrintDocument TJpkVatPrints::DeclarationFromRequest(const TJpkVatRequest& ARequest)
{
    using enum TJpkField;
    // With quarterly settlement the first two months of a quarter have only the register, so there
    // is no declaration to compute. The check has to come before the call to Declaration().
    if (!ARequest.HasDeclaration())
        throw EJpkVatPrintError(Format(QStringLiteral("Plik JPK_V7K za %.2d.%d nie zawiera deklaracji (deklaracja za kwartał - w ostatnim "
                                                      "miesiącu kwartału)."),
                                       ARequest.Month, ARequest.Year));
    const TJpkVatDeclaration d = ARequest.Declaration();
    TJpkXmlValues values;
    auto put = [&values](const QString& AField, std::int64_t AValue) { values.Set(AField, QString::number(AValue)); };
    // Replaces the first two characters of the register field's code with "P_", so a code such as
    // "K_19" becomes "P_19".
    auto fieldName = [](TJpkField AField) { return QStringLiteral("P_") + JpkFieldCode(AField).mid(2); };
    // Fields shown together with their partner. In the first ten pairs an amount in either number
    // brings in both, so 2 in P_19 with no tax still prints P_20 as 0. The last two work one way:
    // P_12 brings in P_11, but P_11 alone does not bring in P_12, which is only a part of it. P_14
    // and P_13 behave likewise.
    const std::array<std::pair<TJpkField, TJpkField>, 12> pairs = {{{jf15, jf16}, {jf17, jf18}, {jf19, jf20}, {jf23, jf24}, {jf25, jf26},
                                                                    {jf27, jf28}, {jf29, jf30}, {jf31, jf32}, {jf40, jf41}, {jf42, jf43},
                                                                    {jf11, jf12}, {jf13, jf14}}};
    for (TJpkField f : AllJpkFields()) {
        // The margins belong to the register and have no row in the declaration tables.
        if (f == jfSalesMargin || f == jfPurchaseMargin)
            continue;
        bool show = d.Field(f) != 0;
        for (const auto& [first, second] : pairs) {
            // False for the two one-way pairs, whose second field then depends on its own value
            // alone.
            const bool both = first != jf11 && first != jf13;
            if (f == first || (both && f == second))
                show = show || d.Field(first) != 0 || d.Field(second) != 0;
        }
        if (show)
            put(fieldName(f), d.Field(f));
    }
    // These four totals are set even when they are zero, so the printout shows 0 for them. The
    // fields after them are set only when they carry something.
    put(QStringLiteral("P_37"), d.P37);
    put(QStringLiteral("P_38"), d.P38);
    put(QStringLiteral("P_48"), d.P48);
    put(QStringLiteral("P_51"), d.P51);
    if (d.P39 != 0)
        put(QStringLiteral("P_39"), d.P39);
    if (d.P53 != 0)
        put(QStringLiteral("P_53"), d.P53);
    if (d.P62 != 0)
        put(QStringLiteral("P_62"), d.P62);
    // Depends on the relief entered in the request and not on the amount used: when no part of it
    // could be deducted, P_49 is printed as 0 instead of being left out.
    if (ARequest.CashRegisterRelief > 0)
        put(QStringLiteral("P_49"), d.P49);
    if (d.P52 > 0)
        put(QStringLiteral("P_52"), d.P52);
    // The refund term has a meaning only with a refund, so it is set under the same condition. An
    // empty element name means that there is no term to mark.
    if (d.P54 > 0) {
        put(QStringLiteral("P_54"), d.P54);
        const QString termField = RefundTermElement(d.RefundTerm);
        if (!termField.isEmpty())
            values.Set(termField, QStringLiteral("1"));
    }
    // The flag, the amount and the purpose are set together, because Declaration prints the last
    // two only when P_59 is "1".
    if (d.P60 > 0) {
        values.Set(QStringLiteral("P_59"), QStringLiteral("1"));
        put(QStringLiteral("P_60"), d.P60);
        values.Set(QStringLiteral("P_61"), d.P61);
    }
    // Goes through the flags by number, so the values of the enumeration must run from 0 without
    // gaps up to the count.
    for (int i = 0; i < JpkVatDeclarationFlagCount; ++i) {
        const auto flag = static_cast<TJpkVatDeclarationFlag>(i);
        if (d.Flags.Contains(flag))
            values.Set(DeclarationFlagElement(flag), QStringLiteral("1"));
    }
    if (d.P68 != 0 || d.P69 != 0) {
        put(QStringLiteral("P_68"), d.P68);
        put(QStringLiteral("P_69"), d.P69);
    }
    if (!d.CorrectionReason.isEmpty())
        values.Set(QStringLiteral("P_ORDZU"), d.CorrectionReason);
    // The taxpayer and tax office come from the request itself, and the source line tells the
    // reader that this is a preview and not the content of a file.
    return Declaration(ARequest.Taxpayer, ARequest.Variant == TJpkVatVariant::jvQuarterly, ARequest.Year, ARequest.Month, ARequest.Purpose,
                       ARequest.TaxOfficeCode, QStringLiteral("dane przed utworzeniem pliku JPK_VAT (podgląd)"), values);
}

TPrintDocument TJpkVatPrints::DeclarationFromFile(const TCompany& ACompany, const TJpkVatSubmission& ASubmission)
{
    // Only the declaration element is read. The register part of the same file would otherwise mix
    // its own fields into the map.
    const TJpkXmlValues values = ReadXmlValues(ASubmission.Xml, QStringLiteral("Deklaracja"));
    if (values.IsEmpty())
        throw EJpkVatPrintError(Format(QStringLiteral("Plik %s nie zawiera deklaracji."), ASubmission.FileName));
    // The tax office is taken from the XML header, while the period, variant and purpose come from
    // the stored record of the file.
    const TJpkXmlValues header = ReadXmlValues(ASubmission.Xml, QStringLiteral("Naglowek"));
    return Declaration(ACompany, ASubmission.Variant == TJpkVatVariant::jvQuarterly, ASubmission.Year, ASubmission.Month, ASubmission.Purpose,
                       header.Value(QStringLiteral("KodUrzedu")),
                       Format(QStringLiteral("plik %s (%s)"), ASubmission.FileName, ASubmission.StateText()), values);
}

// ---- UPO -------------------------------------------------------------------------------------------------

TPrintDocument TJpkVatPrints::UpoFromFile(const TCompany& ACompany, const TJpkVatSubmission& ASubmission)
{
    // No UPO yet and a UPO without the expected element are separate errors: the first sends the
    // user to check the state of the sending, the second says that the stored text is of another
    // kind.
    if (ASubmission.Upo.trimmed().isEmpty())
        throw EJpkVatPrintError(Format(QStringLiteral("Plik %s nie ma UPO - sprawdź stan wysyłki."), ASubmission.FileName));
    const TJpkXmlValues values = ReadXmlValues(ASubmission.Upo, QStringLiteral("Potwierdzenie"));
    if (values.IsEmpty())
        throw EJpkVatPrintError(QStringLiteral("UPO nie zawiera potwierdzenia (element Potwierdzenie)."));
    const QString company = CompanyLine(ACompany);
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Urzędowe Poświadczenie Odbioru"),
                                              Format(QStringLiteral("%s - %s"), company, ASubmission.FileName), false);
    doc.Footer = PrintsFooter;
    TPrintSection section = TPrintSection::Make(QStringLiteral("Urzędowe Poświadczenie Odbioru dokumentu elektronicznego"));
    section.AddPair(QStringLiteral("Podatnik"), company);
    section.AddPair(QStringLiteral("Plik"), ASubmission.FileName);
    section.AddPair(QStringLiteral("Okres"), PeriodText(ASubmission.Year, ASubmission.Month));
    QString sent = PrintDateTime(ASubmission.SentAt);
    if (!ASubmission.SentBy.isEmpty())
        sent += QStringLiteral(" (") + ASubmission.SentBy + u')';
    section.AddPair(QStringLiteral("Wysłano"), sent);
    section.AddPair(QStringLiteral("Stan"), ASubmission.StateText());
    section.AddColumn(QStringLiteral("Element UPO"), 30, TPrintAlign::paLeft);
    section.AddColumn(QStringLiteral("Wartość"), 70, TPrintAlign::paLeft);
    // Collects every name in the table, present in this UPO or not, so that the second loop can
    // tell which elements were not covered.
    QStringList known;
    for (const TPrintFieldRow& row : UpoRows) {
        const QString name = Str(row.Field);
        known << name;
        // Unlike the declaration, a missing element gets no row at all.
        if (values.Contains(name))
            section.AddRow({Str(row.Description), UpoDisplayValue(name, values.Value(name))});
    }
    // The remaining elements follow in the order in which they appear in the UPO, with their
    // values as read.
    for (const QString& name : values.Names())
        if (!known.contains(name))
            section.AddRow({name, values.Value(name)});
    section.Notes = QStringLiteral("Wydruk danych z UPO zapisanego w programie. Dokumentem potwierdzającym złożenie jest plik XML UPO "
                                   "podpisany przez Ministerstwo Finansów (przycisk „Zapisz UPO”).");
    AddPrintSection(doc, section);
    return doc;
}

// ---- reader ----------------------------------------------------------------------------------------------

TJpkXmlValues TJpkVatPrints::ReadXmlValues(const QString& AXml, const QString& AElement)
{
    // Reads element texts with patterns and not with an XML parser, so it suits flat parts whose
    // names are unique. Namespace prefixes are dropped, and an empty AElement means the whole text
    // is searched.
    TJpkXmlValues values;
    QStringView text(AXml);
    if (!AElement.isEmpty()) {
        // The name is escaped: a caller's text never changes what the pattern matches.
        const QString name = QRegularExpression::escape(AElement);
        // The name must be followed by a space or ">", so "Deklaracja" does not match a longer
        // name that begins with it. The match ends at the first closing tag of that name, which
        // means an element nested in another of the same name would cut the part short.
        const QRegularExpression outer(QStringLiteral("<(?:\\w+:)?") + name + QStringLiteral("[\\s>][\\s\\S]*?</(?:\\w+:)?") + name +
                                       QStringLiteral(">"));
        const QRegularExpressionMatch m = outer.match(text);
        // A missing element gives an empty map and no exception; the callers turn it into a
        // message that fits their document.
        if (!m.hasMatch())
            return values;
        text = m.capturedView(0);
    }
    // Matches only elements that hold plain text: the content may not contain "<", so a container
    // is passed over and its children are found in turn. For example "<tns:P_19>1000</tns:P_19>"
    // gives P_19 with 1000. The \1 makes the closing name equal the opening one.
    static const QRegularExpression element(QStringLiteral("<(?:\\w+:)?(\\w+)(?:\\s[^>]*)?>([^<]*)</(?:\\w+:)?\\1>"));
    QRegularExpressionMatchIterator it = element.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Entities are decoded only after the match, so an escaped "<" inside a value cannot be
        // taken for the start of a tag.
        values.Set(m.captured(1), HtmlEntityDecoded(m.captured(2)));
    }
    return values;
}
