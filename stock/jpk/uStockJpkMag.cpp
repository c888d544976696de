/*
 * Turns one warehouse's stock documents and stock counts into the text of a JPK_MAG XML file, in
 * version 1 or 2 of the structure. FromDocuments sorts document lines into sections, while
 * PeriodCounts gives each count a state and FileCounts picks the counts that go into the file.
 * Validate then collects errors and warnings for the user, and Build writes the XML through a
 * small indenting writer. Build throws on data the chosen structure cannot hold but does not run
 * Validate itself, so callers need to validate first. The version decides the sections, their
 * element names and their nesting throughout.
 */
#include "stock/jpk/uStockJpkMag.h"

#include "db/uAppDateText.h"
#include "platform/rtl/FileText.h"
#include "platform/rtl/Format.h"
#include "platform/xml/Xml.h"
#include "stock/uProductModel.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// Stands in for required texts that are blank after cleaning. FromDocuments quotes the same
// constant in its warning, so the message shows exactly what the file will contain.
const QString KBrak = QStringLiteral("brak");

// Holds the parts of a section's element names that cannot be derived from its symbol: receipts
// and issues use different quantity and date words, and PW speaks of "Produktu" where the others
// have "Towaru".
struct TSectionInfo {
    const char* Symbol;
    const char16_t* Caption;
    const char* Quantity;
    const char* Date;
    const char* Word;
};

const TSectionInfo& SectionInfo(TStockJpkMagSection ASection)
{
    // Rows are picked by the numeric value of the enum, so their order has to follow its
    // declaration. A new section needs a row at the matching position, and a longer list in
    // FromDocuments.
    static const TSectionInfo infos[] = {
        {"PZ", u"PZ - przyjęcie z zewnątrz", "IloscPrzyjetaPZ", "DataOtrzymaniaPZ", "Towaru"},
        {"PW", u"PW - przyjęcie wewnętrzne", "IloscPrzyjetaPW", "DataOtrzymaniaPW", "Produktu"},
        {"WZ", u"WZ - wydanie na zewnątrz", "IloscWydanaWZ", "DataWydaniaWZ", "Towaru"},
        {"RW", u"RW - rozchód wewnętrzny", "IloscWydanaRW", "DataWydaniaRW", "Towaru"},
        {"MM", u"MM - przesunięcie międzymagazynowe", "IloscWydanaMM", "DataWydaniaMM", "Towaru"},
        {"MMWE", u"MMWE - przesunięcie, wejście do magazynu", "IloscPrzyjetaMMWE", "DataPrzyjeciaMMWE", "Towaru"},
        {"MMWY", u"MMWY - przesunięcie, wyjście z magazynu", "IloscWydanaMMWY", "DataWydaniaMMWY", "Towaru"},
    };
    return infos[static_cast<int>(ASection)];
}

// Gives the date as yyyy-MM-dd by putting digits straight into a ten-character string, so no
// locale setting can change the result.
QString Day(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    QString s(10, QLatin1Char('0'));
    auto put = [&s](int APos, int AValue, int AWidth) {
        // Fills the field from its last digit backwards, which pads with zeros: 5 in a width of 2
        // becomes "05". Digits beyond the width would be dropped.
        for (int k = AWidth - 1; k >= 0; --k, AValue /= 10)
            s[APos + k] = QChar(u'0' + AValue % 10);
    };
    put(0, y, 4);
    s[4] = QLatin1Char('-');
    put(5, m, 2);
    s[7] = QLatin1Char('-');
    put(8, d, 2);
    return s;
}

// Gives date and time joined by "T", for example 2027-01-05T08:03:00. Milliseconds are cut off,
// not rounded, and no time zone is added.
QString DayTime(TDateTime AValue)
{
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(AValue, h, n, s, ms);
    return Day(AValue) + QStringLiteral("T%1:%2:%3")
                             .arg(h, 2, 10, QLatin1Char('0'))
                             .arg(n, 2, 10, QLatin1Char('0'))
                             .arg(s, 2, 10, QLatin1Char('0'));
}

// Two decimals and a point, whatever the user's locale.
QString Amount(Currency AValue)
{
    // The raw value counts ten-thousandths. After rounding to two decimals it is a multiple of
    // 100, so this division is exact: 12.34 is raw 123400 and gives 1234 grosze.
    const std::int64_t grosz = RoundTo2Decimals(AValue).Raw() / 100;
    // The sign is judged after rounding, so -0.001 prints as "0.00" and not "-0.00". The magnitude
    // is worked out apart from the sign because % on a negative number would give negative digits:
    // -5 grosze gives 5 and prints as "-0.05".
    const std::uint64_t a = grosz < 0 ? static_cast<std::uint64_t>(-(grosz + 1)) + 1 : static_cast<std::uint64_t>(grosz);
    QString s = QString::number(a / 100);
    s += QLatin1Char('.');
    const int c = static_cast<int>(a % 100);
    s += QChar(u'0' + c / 10);
    s += QChar(u'0' + c % 10);
    return grosz < 0 ? QLatin1Char('-') + s : s;
}

// Up to six decimals (the amount type holds four), trailing zeros dropped.
QString Quantity(Currency AValue)
{
    const std::int64_t raw = AValue.Raw();
    // Adding one before negating and giving it back in unsigned arithmetic avoids overflow for the
    // smallest 64-bit value, which has no positive counterpart.
    const std::uint64_t a = raw < 0 ? static_cast<std::uint64_t>(-(raw + 1)) + 1 : static_cast<std::uint64_t>(raw);
    QString s = QString::number(a / 10000);
    int frac = static_cast<int>(a % 10000);
    if (frac != 0) {
        // Drops trailing zeros while counting the places still needed for padding. For 1.05 the
        // fraction starts as 500 with 4 digits and ends as 5 with 2 digits, printed as "05";
        // without that width it would read 1.5.
        int digits = 4;
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        s += QLatin1Char('.');
        s += QStringLiteral("%1").arg(frac, digits, 10, QLatin1Char('0'));
    }
    return raw < 0 ? QLatin1Char('-') + s : s;
}

// Prices are cut to whole grosze here, so the printed quantity times the printed price can differ
// slightly from the line value, which is written from its own amount.
QString UnitPrice(Currency AValue) { return Amount(RoundTo2Decimals(AValue)); }

// Collects the whole file in one string. It does not track open elements, so callers must pair
// Open with Close and pass the right level themselves. Only Element escapes its value; names and
// the content given to Line go in unchanged.
class TMagWriter {
public:
    explicit TMagWriter(qsizetype AReserve) { FText.reserve(AReserve); }
    void Indent(int ALevel) { FText.append(QString(ALevel * 2, QLatin1Char(' '))); }
    void Line(int ALevel, const QString& AContent)
    {
        Indent(ALevel);
        FText += AContent;
        FText += QLatin1String("\r\n");
    }
    // The value already cleaned; escaped here.
    void Element(int ALevel, QLatin1StringView AName, const QString& AValue)
    {
        Indent(ALevel);
        FText += QLatin1Char('<');
        FText += AName;
        FText += QLatin1Char('>');
        XmlAppendEscaped(FText, AValue, xefQuote);
        FText += QLatin1String("</");
        FText += AName;
        FText += QLatin1String(">\r\n");
    }
    // Writes the element whatever the value is: a text that cleans to nothing becomes the default.
    // Use it for required texts, and Optional where the element may be missing.
    void Text(int ALevel, QLatin1StringView AName, const QString& AValue, const QString& ADefault = KBrak)
    {
        Element(ALevel, AName, TStockJpkMagBuilder::CleanText(AValue, ADefault));
    }
    void Optional(int ALevel, QLatin1StringView AName, const QString& AValue)
    {
        // Cleaning comes before the test, so a value that cleaning empties drops the element
        // instead of leaving an empty one.
        const QString v = TStockJpkMagBuilder::CleanText(AValue);
        if (!v.isEmpty())
            Element(ALevel, AName, v);
    }
    void OptionalDay(int ALevel, QLatin1StringView AName, TDateTime ADate)
    {
        // A zero date means that no date is known, and the element is then left out.
        if (ADate > 0)
            Element(ALevel, AName, Day(ADate));
    }
    void Open(int ALevel, QLatin1StringView AName)
    {
        Indent(ALevel);
        FText += QLatin1Char('<');
        FText += AName;
        FText += QLatin1String(">\r\n");
    }
    void Close(int ALevel, QLatin1StringView AName)
    {
        Indent(ALevel);
        FText += QLatin1String("</");
        FText += AName;
        FText += QLatin1String(">\r\n");
    }
    // Returned by reference so that Build can move the text out instead of copying a large string.
    QString& Result() { return FText; }

private:
    QString FText;
};

// Element names made of a stem and the section symbol, built once per section.
struct TSectionNames {
    // The names are kept as byte arrays because the writer takes views on them through N; the
    // object has to live as long as its section is being written.
    QByteArray Section, Value, Number, Date, DocValue, DateElement, Row, LineNumber, Code, Name, QuantityEl, Unit, Price, LineValue,
        Ctrl, Count, Sum;

    explicit TSectionNames(TStockJpkMagSection ASection, TStockJpkMagVersion AVersion)
    {
        const TSectionInfo& i = SectionInfo(ASection);
        // For PZ this gives PZWartosc, NumerPZ, DataPZ, WartoscPZ and PZWiersz, and for PW the
        // name element becomes NazwaProduktuPW. Note that the symbol comes first in some names and
        // last in others.
        const QByteArray s(i.Symbol);
        Section = s;
        Value = s + "Wartosc";
        Number = "Numer" + s;
        Date = "Data" + s;
        DocValue = "Wartosc" + s;
        DateElement = i.Date;
        Row = s + "Wiersz";
        // The two versions differ in meaning as well as in name: Numer2PZ repeats the document
        // number, while NrWierszaPZ holds the position of the line. WriteLines chooses the value
        // by the same version test.
        LineNumber = AVersion == TStockJpkMagVersion::jmv1 ? "Numer2" + s : "NrWiersza" + s;
        Code = "Kod" + QByteArray(i.Word) + s;
        Name = "Nazwa" + QByteArray(i.Word) + s;
        QuantityEl = i.Quantity;
        Unit = "JednostkaMiary" + s;
        Price = "CenaJedn" + s;
        LineValue = "WartoscPozycji" + s;
        Ctrl = s + "Ctrl";
        Count = "Liczba" + s;
        Sum = "Suma" + s;
    }
};

// The view borrows the bytes of A without copying them, so A must outlive its use. The writer
// appends them at once and keeps no view.
QLatin1StringView N(const QByteArray& A) { return QLatin1StringView(A); }

// Writes the four elements common to all sections, then the ones special to the document's
// section. The order of the calls is the order of the elements in the file.
void WriteHeaderFields(TMagWriter& W, const TStockJpkMagDocument& D, const TSectionNames& Names, TStockJpkMagVersion AVersion, int ALevel)
{
    const bool v1 = AVersion == TStockJpkMagVersion::jmv1;
    W.Text(ALevel, N(Names.Number), D.Number);
    W.Element(ALevel, N(Names.Date), Day(D.Date));
    // The total is summed from the lines at this point, so the header agrees with the rows written
    // for the same document.
    W.Element(ALevel, N(Names.DocValue), Amount(D.Value()));
    // The document date and the movement date are both filled from D.Date, so for PZ the elements
    // DataPZ and DataOtrzymaniaPZ carry the same day.
    W.Element(ALevel, N(Names.DateElement), Day(D.Date));
    switch (D.Section) {
    case TStockJpkMagSection::jmsPZ:
        W.Text(ALevel, QLatin1StringView("Dostawca"), D.Party);
        W.Optional(ALevel, QLatin1StringView("NumerFaPZ"), D.InvoiceNumber);
        // The KSeF number has an element only in version 2, between the invoice number and the
        // invoice date.
        if (!v1)
            W.Optional(ALevel, QLatin1StringView("NrKSeFPZ"), D.KsefNumber);
        W.OptionalDay(ALevel, QLatin1StringView("DataFaPZ"), D.InvoiceDate);
        break;
    case TStockJpkMagSection::jmsWZ:
        W.Text(ALevel, QLatin1StringView("OdbiorcaWZ"), D.Party);
        W.Optional(ALevel, QLatin1StringView("NumerFaWZ"), D.InvoiceNumber);
        if (!v1)
            W.Optional(ALevel, QLatin1StringView("NrKSeFWZ"), D.KsefNumber);
        W.OptionalDay(ALevel, QLatin1StringView("DataFaWZ"), D.InvoiceDate);
        break;
    case TStockJpkMagSection::jmsRW:
        // Version 1 names the place the goods leave; version 2 has invoice references in that
        // position. FromDocuments sets invoice data for PZ and WZ only, so RW documents built
        // there come out without these three elements.
        if (v1) {
            W.Optional(ALevel, QLatin1StringView("SkadRW"), D.FromPlace);
        } else {
            W.Optional(ALevel, QLatin1StringView("NumerFaRW"), D.InvoiceNumber);
            W.Optional(ALevel, QLatin1StringView("NrKSeFRW"), D.KsefNumber);
            W.OptionalDay(ALevel, QLatin1StringView("DataFaRW"), D.InvoiceDate);
        }
        W.Optional(ALevel, QLatin1StringView("DokadRW"), D.ToPlace);
        break;
    case TStockJpkMagSection::jmsMM:
        W.Optional(ALevel, QLatin1StringView("SkadMM"), D.FromPlace);
        W.Optional(ALevel, QLatin1StringView("DokadMM"), D.ToPlace);
        break;
    // A split transfer names only the other side: the entry into the warehouse tells where the
    // goods came from, the exit tells where they went.
    case TStockJpkMagSection::jmsMMWE: W.Optional(ALevel, QLatin1StringView("SkadMMWE"), D.FromPlace); break;
    case TStockJpkMagSection::jmsMMWY: W.Optional(ALevel, QLatin1StringView("DokadMMWY"), D.ToPlace); break;
    // PW adds nothing to the four common elements.
    case TStockJpkMagSection::jmsPW: break;
    }
}

// Writes one row for each line. In version 1 the rows stand apart from their headers and are tied
// to them by document number; in version 2 they are nested inside the document.
void WriteLines(TMagWriter& W, const TStockJpkMagDocument& D, const TSectionNames& Names, TStockJpkMagVersion AVersion, int ALevel)
{
    // Cleaned with the same default as the header number, so both texts are identical and version
    // 1 rows can be matched to their document, even when the number is blank and both read "brak".
    const QString number = TStockJpkMagBuilder::CleanText(D.Number, KBrak);
    for (qsizetype i = 0; i < D.Lines.size(); ++i) {
        const TStockJpkMagLine& L = D.Lines[i];
        W.Open(ALevel, N(Names.Row));
        if (AVersion == TStockJpkMagVersion::jmv1)
            W.Element(ALevel + 1, N(Names.LineNumber), number);
        else
            W.Element(ALevel + 1, N(Names.LineNumber), QString::number(i + 1));
        // A missing product code leaves the element out, while a missing name or unit is written
        // as "brak".
        W.Optional(ALevel + 1, N(Names.Code), L.ProductCode);
        W.Text(ALevel + 1, N(Names.Name), L.ProductName);
        W.Element(ALevel + 1, N(Names.QuantityEl), Quantity(L.Quantity));
        W.Text(ALevel + 1, N(Names.Unit), L.UnitName);
        W.Element(ALevel + 1, N(Names.Price), UnitPrice(L.Price));
        W.Element(ALevel + 1, N(Names.LineValue), Amount(L.Value));
        W.Close(ALevel, N(Names.Row));
    }
}

// Writes the taxpayer's identity and address. It checks almost nothing itself and relies on
// ValidateSubject having refused blank required fields, which would otherwise come out as empty
// elements.
void WriteSubject(TMagWriter& W, const TStockJpkMagSubject& S, TStockJpkMagVersion AVersion)
{
    const bool v1 = AVersion == TStockJpkMagVersion::jmv1;
    W.Open(1, QLatin1StringView("Podmiot1"));
    W.Open(2, QLatin1StringView("IdentyfikatorPodmiotu"));
    W.Element(3, QLatin1StringView("etd:NIP"), DigitsOnly(S.Nip));
    // The limit of 240 is the one ValidateSubject applies to the full name.
    W.Element(3, QLatin1StringView("etd:PelnaNazwa"), TStockJpkMagBuilder::CleanText(S.FullName, QString(), 240));
    // A REGON that fails the check is simply left out; ValidateSubject does not report it.
    if (IsValidRegon(S.Regon.trimmed()))
        W.Element(3, QLatin1StringView("etd:REGON"), S.Regon.trimmed());
    W.Close(2, QLatin1StringView("IdentyfikatorPodmiotu"));
    // Version 2 wraps the address fields in AdresPol or AdresZagr inside Adres, so they sit one
    // level deeper than in version 1.
    const int level = v1 ? 3 : 4;
    auto clean = [](const QString& AText) { return TStockJpkMagBuilder::CleanText(AText); };
    if (v1)
        W.Open(2, QLatin1StringView("AdresPodmiotu"));
    else
        W.Open(2, QLatin1StringView("Adres"));
    // Version 1 has only the Polish form, so it writes PL whatever the country field says.
    // ValidateSubject refuses a foreign address for that version before it gets this far.
    if (v1 || S.IsPolish()) {
        if (!v1)
            W.Open(3, QLatin1StringView("AdresPol"));
        W.Element(level, QLatin1StringView("etd:KodKraju"), QStringLiteral("PL"));
        W.Element(level, QLatin1StringView("etd:Wojewodztwo"), clean(S.Province));
        W.Element(level, QLatin1StringView("etd:Powiat"), clean(S.District));
        W.Element(level, QLatin1StringView("etd:Gmina"), clean(S.Commune));
        W.Optional(level, QLatin1StringView("etd:Ulica"), S.Street);
        W.Element(level, QLatin1StringView("etd:NrDomu"), clean(S.HouseNumber));
        W.Optional(level, QLatin1StringView("etd:NrLokalu"), S.FlatNumber);
        W.Element(level, QLatin1StringView("etd:Miejscowosc"), clean(S.City));
        W.Element(level, QLatin1StringView("etd:KodPocztowy"), clean(S.PostCode));
        // A blank post office falls back to the city, which is why ValidateSubject checks only its
        // length and does not require it.
        if (v1)
            W.Element(level, QLatin1StringView("etd:Poczta"), TStockJpkMagBuilder::CleanText(S.PostOffice, clean(S.City)));
        if (!v1)
            W.Close(3, QLatin1StringView("AdresPol"));
    } else {
        W.Open(3, QLatin1StringView("AdresZagr"));
        // For a foreign address only the country and the city are written in every case; the other
        // fields appear when filled, in line with the last group of checks in ValidateSubject.
        W.Element(level, QLatin1StringView("etd:KodKraju"), S.CountryCode.trimmed().toUpper());
        W.Optional(level, QLatin1StringView("etd:KodPocztowy"), S.PostCode);
        W.Element(level, QLatin1StringView("etd:Miejscowosc"), clean(S.City));
        W.Optional(level, QLatin1StringView("etd:Ulica"), S.Street);
        W.Optional(level, QLatin1StringView("etd:NrDomu"), S.HouseNumber);
        W.Optional(level, QLatin1StringView("etd:NrLokalu"), S.FlatNumber);
        W.Close(3, QLatin1StringView("AdresZagr"));
    }
    W.Close(2, v1 ? QLatin1StringView("AdresPodmiotu") : QLatin1StringView("Adres"));
    W.Close(1, QLatin1StringView("Podmiot1"));
}

// Writes one stock count as its own INW block. Build has already refused counts without usable
// times, so both time elements hold real values.
void WriteCount(TMagWriter& W, const TStockJpkMagCount& C)
{
    W.Open(1, QLatin1StringView("INW"));
    W.Open(2, QLatin1StringView("Termin"));
    W.Element(3, QLatin1StringView("DataInwentaryzacji"), Day(C.Date));
    W.Element(3, QLatin1StringView("DataCzasOd"), DayTime(C.CountStart));
    W.Element(3, QLatin1StringView("DataCzasDo"), DayTime(C.CountEnd));
    W.Close(2, QLatin1StringView("Termin"));
    // A count with no lines keeps its dates but gets no table, so Tabela1 is not written empty.
    if (!C.Lines.isEmpty()) {
        W.Open(2, QLatin1StringView("Tabela1"));
        for (qsizetype i = 0; i < C.Lines.size(); ++i) {
            const TStockJpkMagCountLine& L = C.Lines[i];
            W.Open(3, QLatin1StringView("Wiersz"));
            W.Element(4, QLatin1StringView("Lp"), QString::number(i + 1));
            W.Optional(4, QLatin1StringView("Indeks"), L.ProductCode);
            W.Text(4, QLatin1StringView("Nazwa"), L.ProductName);
            W.Text(4, QLatin1StringView("Jednostka"), L.UnitName);
            W.Element(4, QLatin1StringView("Ilosc"), Quantity(L.Quantity));
            W.Element(4, QLatin1StringView("Cena"), UnitPrice(L.Price));
            // The value comes from the unrounded price, so it may differ from the printed figures:
            // 3 pieces at 1.3333 give 4.00, although the price is shown as 1.33.
            W.Element(4, QLatin1StringView("Wartosc"), Amount(L.Value()));
            W.Close(3, QLatin1StringView("Wiersz"));
        }
        W.Close(2, QLatin1StringView("Tabela1"));
    }
    W.Close(1, QLatin1StringView("INW"));
}

// Checks one subject field; the message or empty.
QString CheckSubjectField(const QString& AValue, const char* AWord, int AMax, bool ARequired)
{
    const QString v = AValue.trimmed();
    const QString word = QString::fromUtf8(AWord);
    if (ARequired && v.isEmpty())
        return Format(QStringLiteral("Podaj %s podmiotu (zakładka „Podmiot”)."), word);
    // The limit is inclusive and applies to the trimmed text: with a maximum of 36, 36 characters
    // pass and 37 do not. A blank optional field passes both tests.
    if (CharacterCount(v) > AMax)
        return Format(QStringLiteral("Pole „%s” podmiotu może mieć najwyżej %d znaków."), word, AMax);
    return {};
}

// Only points at the caller's string, so the subject has to stay alive while the checks run. The
// lists are built in place for a single call.
struct TFieldCheck {
    const QString* Value;
    const char* Word;
    int Max;
    bool Required;
};

// Stops at the first failed check, so the order of the list decides which message the user sees
// first.
QString RunSubjectChecks(std::initializer_list<TFieldCheck> AChecks)
{
    for (const TFieldCheck& c : AChecks) {
        const QString r = CheckSubjectField(*c.Value, c.Word, c.Max, c.Required);
        if (!r.isEmpty())
            return r;
    }
    return {};
}

// One section entry of a stock document: its section, sign and which lines it takes.
enum class TLineFilter { lfAll, lfPositive, lfNegative, lfTransferOut, lfNotTransferOut };

// Sign turns the signed quantities of stock lines into the direction of the section. Issues are
// stored as negative, so with -1 a sale line of -5 becomes 5 in WZ, and a positive line in a sale
// becomes negative there.
struct TEntry {
    TStockJpkMagSection Section;
    int Sign;
    TLineFilter Filter;
};

// A line with zero quantity passes neither the positive nor the negative filter. Transfers are
// split by the role of the line, so the sign of the quantity plays no part in them.
bool PassesFilter(const TStockLine& L, TLineFilter F)
{
    switch (F) {
    case TLineFilter::lfAll: return true;
    case TLineFilter::lfPositive: return L.Quantity > Currency();
    case TLineFilter::lfNegative: return L.Quantity < Currency();
    case TLineFilter::lfTransferOut: return L.Role == TStockLineRole::slrTransferOut;
    case TLineFilter::lfNotTransferOut: return L.Role != TStockLineRole::slrTransferOut;
    }
    return false;
}

// Checks the shape only: an identifier (ten digits, M with nine digits, or three letters with
// seven digits), a date from the year 2020 on, two groups of six hexadecimal digits with an
// optional dash between them, and two closing ones. Letters must be upper case, and the text
// should be trimmed beforehand. The static object compiles the expression once.
const QRegularExpression& KsefPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "^([1-9]((\\d[1-9])|([1-9]\\d))\\d{7}|M\\d{9}|[A-Z]{3}\\d{7})-(20[2-9][0-9]|2[1-9][0-9]{2}|[3-9][0-9]{3})(0[1-9]|1[0-2])"
        "(0[1-9]|[1-2][0-9]|3[0-1])-([0-9A-F]{6})-?([0-9A-F]{6})-([0-9A-F]{2})$"));
    return re;
}

} // namespace

// The first day of version 2. VersionInForce compares with it inclusively, and VersionCaption
// takes one day off to name the last day of version 1.
TDateTime StockJpkMagSwitchDay() { return EncodeDate(2027, 1, 1); }

bool TStockJpkMagSubject::IsPolish() const
{
    // A blank country counts as Polish, and the code may be in either case, so " pl " is accepted
    // as well.
    const QString c = CountryCode.trimmed();
    return c.isEmpty() || c.compare(QLatin1String("PL"), Qt::CaseInsensitive) == 0;
}

// Summed anew on each call. The document header and the version 1 control sum both use it, so they
// cannot drift apart.
Currency TStockJpkMagDocument::Value() const
{
    Currency r;
    for (const TStockJpkMagLine& l : Lines)
        r += l.Value;
    return r;
}

Currency TStockJpkMagDocument::Quantity() const
{
    Currency r;
    for (const TStockJpkMagLine& l : Lines)
        r += l.Quantity;
    return r;
}

bool TStockJpkMagDocument::IsReceipt() const
{
    // MM is not counted as a receipt, although FromDocuments can put either side of a transfer
    // there for version 1.
    return Section == TStockJpkMagSection::jmsPZ || Section == TStockJpkMagSection::jmsPW || Section == TStockJpkMagSection::jmsMMWE;
}

// Each line is rounded to grosze before any summing, so the total of a count equals the sum of the
// line values printed in the file.
Currency TStockJpkMagCountLine::Value() const { return MultiplyRounded(Quantity, Price, 2); }

// Zero means that a time was not entered. Equal start and end are accepted, but a start later than
// the end is treated like missing times.
bool TStockJpkMagCount::HasTimes() const { return CountStart != 0 && CountEnd != 0 && CountStart <= CountEnd; }

Currency TStockJpkMagCount::Value() const
{
    Currency r;
    for (const TStockJpkMagCountLine& l : Lines)
        r += l.Value();
    return r;
}

// Inventories and program counts are numbered separately and may share an Id, so the sign keeps
// them apart: inventory 7 gives 7 and program count 7 gives -7. This relies on Ids being above
// zero.
int TStockJpkMagCount::Key() const { return Source == TStockJpkMagCountSource::jcsInventory ? Id : -Id; }

QString TStockJpkMagCount::Caption() const { return Format(QStringLiteral("%s z dnia %s"), Number, DateToText(Date)); }

// Tells the user whether the count goes into the file and why not. Missing times still read as
// "tak", because FileCounts keeps such a count and Validate then reports it as an error.
QString TStockJpkMagCount::StateText() const
{
    switch (State) {
    case TStockJpkMagCountState::jcstInFile: return QStringLiteral("tak");
    case TStockJpkMagCountState::jcstNoTimes: return QStringLiteral("tak - brak godzin spisu (plik nie powstanie)");
    case TStockJpkMagCountState::jcstOpen: return QStringLiteral("nie - otwarta");
    case TStockJpkMagCountState::jcstDuplicate: return QStringLiteral("nie - jest ") + DuplicateOf;
    case TStockJpkMagCountState::jcstNoLines: return QStringLiteral("nie - bez towarów magazynu");
    }
    return {};
}

TStockJpkMagCount TStockJpkMagCount::FromInventory(const TStockInventory& AInventory)
{
    TStockJpkMagCount c;
    c.Source = TStockJpkMagCountSource::jcsInventory;
    c.Id = AInventory.Id;
    c.Number = AInventory.Number();
    // The time of day is dropped because PeriodCounts finds duplicates by comparing these dates
    // for equality.
    c.Date = DateOf(AInventory.Date);
    c.CountStart = AInventory.CountStart;
    c.CountEnd = AInventory.CountEnd;
    c.Closed = AInventory.Closed;
    c.Description = AInventory.Description;
    c.Version = AInventory.Version;
    // The values are listed in the field order of the count line. The quantity taken is the
    // counted one.
    for (const TStockInventoryLine& l : AInventory.Lines)
        c.Lines.append({l.ProductId, l.Code, l.Name, l.UnitName, l.Counted, l.Price});
    // An open inventory is marked open even when its times are filled in. One without lines is not
    // singled out here: it can still go into the file, where WriteCount leaves out its table.
    c.State = !c.Closed ? TStockJpkMagCountState::jcstOpen
              : c.HasTimes() ? TStockJpkMagCountState::jcstInFile
                             : TStockJpkMagCountState::jcstNoTimes;
    return c;
}

// The leading flag marks an error; the warning below differs only in passing false. The error
// count and the issue captions depend on nothing else.
void AddStockJpkMagError(TStockJpkMagIssues& AIssues, const QString& AText) { AIssues.append({true, AText}); }
void AddStockJpkMagWarning(TStockJpkMagIssues& AIssues, const QString& AText) { AIssues.append({false, AText}); }

int StockJpkMagErrorCount(const TStockJpkMagIssues& AIssues)
{
    return static_cast<int>(std::count_if(AIssues.begin(), AIssues.end(), [](const TStockJpkMagIssue& i) { return i.IsError; }));
}

bool HasStockJpkMagErrors(const TStockJpkMagIssues& AIssues) { return StockJpkMagErrorCount(AIssues) > 0; }

// Returns one caption per issue in list order. StockJpkMagIssueTexts runs in the same order, so
// the two lists can be shown side by side as columns.
QStringList StockJpkMagIssueKinds(const TStockJpkMagIssues& AIssues)
{
    QStringList r;
    for (const TStockJpkMagIssue& i : AIssues)
        r << (i.IsError ? QStringLiteral("Błąd") : QStringLiteral("Uwaga"));
    return r;
}

QStringList StockJpkMagIssueTexts(const TStockJpkMagIssues& AIssues)
{
    QStringList r;
    for (const TStockJpkMagIssue& i : AIssues)
        r << i.Text;
    return r;
}

QString TStockJpkMagBuilder::VersionName(TStockJpkMagVersion AVersion)
{
    // The versions are numbered from zero in the enum, hence the added one. This text also goes
    // into the kodSystemowy attribute of the file, so it is more than a display name.
    return Format(QStringLiteral("JPK_MAG (%d)"), static_cast<int>(AVersion) + 1);
}

QString TStockJpkMagBuilder::VersionCaption(TStockJpkMagVersion AVersion)
{
    // Gives the last day of version 1, 31 December 2026, or the first day of version 2, 1 January
    // 2027, in the program's date format.
    if (AVersion == TStockJpkMagVersion::jmv1)
        return Format(QStringLiteral("%s - do %s"), VersionName(AVersion), DateToText(StockJpkMagSwitchDay() - 1));
    return Format(QStringLiteral("%s - od %s"), VersionName(AVersion), DateToText(StockJpkMagSwitchDay()));
}

QString TStockJpkMagBuilder::SchemaFileName(TStockJpkMagVersion AVersion)
{
    return Format(QStringLiteral("Schemat_JPK_MAG(%d)_v1-0.xsd"), static_cast<int>(AVersion) + 1);
}

// The order given here is the order of sections in the file, followed by both Build and
// FromDocuments. Version 1 has no PW and a single MM; version 2 adds PW and splits transfers into
// MMWE and MMWY.
TStockJpkMagSections TStockJpkMagBuilder::VersionSections(TStockJpkMagVersion AVersion)
{
    using S = TStockJpkMagSection;
    if (AVersion == TStockJpkMagVersion::jmv1)
        return {S::jmsPZ, S::jmsWZ, S::jmsRW, S::jmsMM};
    return {S::jmsPZ, S::jmsPW, S::jmsWZ, S::jmsRW, S::jmsMMWE, S::jmsMMWY};
}

QString TStockJpkMagBuilder::Namespace(TStockJpkMagVersion AVersion)
{
    return AVersion == TStockJpkMagVersion::jmv1 ? QStringLiteral("http://jpk.mf.gov.pl/wzor/2016/03/09/03093/")
                                                 : QStringLiteral("http://jpk.mf.gov.pl/wzor/2025/11/24/11242/");
}

// Bound to the "etd" prefix that WriteSubject puts before the identity and address fields, so it
// must be taken for the same version as the main namespace.
QString TStockJpkMagBuilder::EtdNamespace(TStockJpkMagVersion AVersion)
{
    return AVersion == TStockJpkMagVersion::jmv1
               ? QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/")
               : QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/DefinicjeTypy/");
}

// The latest end of period that Validate accepts for the version.
TDateTime TStockJpkMagBuilder::LastDay(TStockJpkMagVersion AVersion)
{
    return AVersion == TStockJpkMagVersion::jmv1 ? EncodeDate(2030, 12, 31) : EncodeDate(2050, 12, 31);
}

QString TStockJpkMagBuilder::SectionSymbol(TStockJpkMagSection ASection)
{
    return QString::fromLatin1(SectionInfo(ASection).Symbol);
}

QString TStockJpkMagBuilder::SectionCaption(TStockJpkMagSection ASection)
{
    return QString::fromUtf16(SectionInfo(ASection).Caption);
}

QString TStockJpkMagBuilder::MethodCaption(TStockJpkMagMethod AMethod)
{
    switch (AMethod) {
    case TStockJpkMagMethod::jmmQuantityValue: return QStringLiteral("1 - ilościowo-wartościowa");
    case TStockJpkMagMethod::jmmQuantity: return QStringLiteral("2 - ilościowa");
    case TStockJpkMagMethod::jmmValue: return QStringLiteral("3 - wartościowa");
    case TStockJpkMagMethod::jmmCostAtPurchase: return QStringLiteral("4 - odpisywanie w koszty w dniu zakupu");
    }
    return {};
}

// Accepts the numbers shown in MethodCaption, so 3 gives the value method. Build adds the one back
// when it writes Metoda. Any other number throws, since the cast alone would let it through.
TStockJpkMagMethod TStockJpkMagBuilder::MethodFromNumber(int ANumber)
{
    if (ANumber < 1 || ANumber > 4)
        throw EStockJpkMagError(Format(QStringLiteral("Nieznana metoda ewidencji magazynu: %d."), ANumber));
    return static_cast<TStockJpkMagMethod>(ANumber - 1);
}

QString TStockJpkMagBuilder::CleanText(const QString& AText, const QString& ADefault, int AMaxLength)
{
    return CleanFileText(AText, ADefault, AMaxLength);
}

// Conflicts with the structure throw before any text is produced. Everything else, such as a wrong
// tax number or a reversed period, is written as given, which is why Validate has to run first.
QString TStockJpkMagBuilder::Build(const TStockJpkMagData& AData)
{
    const TStockJpkMagVersion v = AData.Version;
    const bool v1 = v == TStockJpkMagVersion::jmv1;
    const TStockJpkMagSections sections = VersionSections(v);
    // The section loop below would silently pass over a document whose section the version lacks,
    // so it is refused here.
    for (const TStockJpkMagDocument& d : AData.Documents)
        if (!sections.contains(d.Section))
            throw EStockJpkMagError(Format(QStringLiteral("Sekcji %s nie ma w strukturze %s."), SectionSymbol(d.Section), VersionName(v)));
    if (v1 && !AData.Inventories.isEmpty())
        throw EStockJpkMagError(Format(QStringLiteral("Sekcji INW nie ma w strukturze %s."), VersionName(v)));
    // The same test as in Validate, so data without errors there does not stop here.
    for (const TStockJpkMagCount& c : AData.Inventories)
        if (!c.HasTimes())
            throw EStockJpkMagError(Format(QStringLiteral("%s: sekcja INW wymaga początku i końca spisu."), c.Number));

    qsizetype lines = 0;
    for (const TStockJpkMagDocument& d : AData.Documents)
        lines += d.Lines.size();
    // A rough estimate of the final length, made to avoid regrowing the string again and again: 2
    // documents with 10 lines in total reserve 4096 + 1400 + 5000 = 10496 characters. A wrong
    // guess costs only time or memory.
    TMagWriter W(4096 + AData.Documents.size() * 700 + lines * 500);
    W.Line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    W.Line(0, QStringLiteral("<JPK xmlns=\"%1\" xmlns:etd=\"%2\">").arg(Namespace(v), EtdNamespace(v)));
    W.Open(1, QLatin1StringView("Naglowek"));
    W.Line(2, QStringLiteral("<KodFormularza kodSystemowy=\"%1\" wersjaSchemy=\"1-0\">JPK_MAG</KodFormularza>").arg(VersionName(v)));
    W.Element(2, QLatin1StringView("WariantFormularza"), QString::number(static_cast<int>(v) + 1));
    W.Element(2, QLatin1StringView("CelZlozenia"), QStringLiteral("1"));
    W.Element(2, QLatin1StringView("DataWytworzeniaJPK"), DayTime(AData.CreatedAt));
    W.Element(2, QLatin1StringView("DataOd"), Day(AData.DateFrom));
    W.Element(2, QLatin1StringView("DataDo"), Day(AData.DateTo));
    W.Element(2, QLatin1StringView("DomyslnyKodWaluty"), QStringLiteral("PLN"));
    W.Element(2, QLatin1StringView("KodUrzedu"), AData.Subject.TaxOfficeCode.trimmed());
    W.Close(1, QLatin1StringView("Naglowek"));
    WriteSubject(W, AData.Subject, v);
    W.Text(1, QLatin1StringView("Magazyn"), AData.Warehouse);
    if (!v1)
        W.Element(1, QLatin1StringView("Metoda"), QString::number(static_cast<int>(AData.Method) + 1));

    // The versions nest differently. Version 1 has one block per section, with all headers, then
    // all rows, then a control record. Version 2 repeats the section element for each document and
    // keeps its rows inside.
    for (TStockJpkMagSection section : sections) {
        const TSectionNames names(section, v);
        if (v1) {
            int count = 0;
            Currency sum;
            for (const TStockJpkMagDocument& d : AData.Documents)
                if (d.Section == section) {
                    // The section is opened by its first document, so a section without documents
                    // leaves no trace in the file. The count is also what decides below whether
                    // anything has to be closed.
                    if (count == 0)
                        W.Open(1, N(names.Section));
                    ++count;
                    sum += d.Value();
                    W.Open(2, N(names.Value));
                    WriteHeaderFields(W, d, names, v, 3);
                    W.Close(2, N(names.Value));
                }
            if (count == 0)
                continue;
            // A second pass is needed because the rows of all documents follow the last header.
            // Each row finds its document again through the repeated number.
            for (const TStockJpkMagDocument& d : AData.Documents)
                if (d.Section == section)
                    WriteLines(W, d, names, v, 2);
            // The control record counts documents, not rows, and sums their values: documents of
            // 10.00 and 5.50 give a count of 2 and a sum of 15.50.
            W.Open(2, N(names.Ctrl));
            W.Element(3, N(names.Count), QString::number(count));
            W.Element(3, N(names.Sum), Amount(sum));
            W.Close(2, N(names.Ctrl));
            W.Close(1, N(names.Section));
        } else {
            for (const TStockJpkMagDocument& d : AData.Documents)
                if (d.Section == section) {
                    W.Open(1, N(names.Section));
                    W.Open(2, N(names.Value));
                    WriteHeaderFields(W, d, names, v, 3);
                    WriteLines(W, d, names, v, 3);
                    W.Close(2, N(names.Value));
                    W.Close(1, N(names.Section));
                }
        }
    }
    if (!v1)
        for (const TStockJpkMagCount& c : AData.Inventories)
            WriteCount(W, c);
    W.Line(0, QStringLiteral("</JPK>"));
    // Moves the text out of the writer, which is not used after this point.
    return std::move(W.Result());
}

// Builds the name from the tax number, the warehouse code and the period. Only the code needs
// care, as it may hold characters unfit for a file name.
QString TStockJpkMagBuilder::DefaultFileName(const TStockJpkMagData& AData)
{
    QString part = AData.WarehouseCode.trimmed();
    for (QChar& c : part) {
        const char16_t u = c.unicode();
        // Only ASCII letters and digits, "_" and "-" are kept, and each other character becomes
        // one underscore: "MAG 1/Ł" gives "MAG_1__". Polish letters are replaced too.
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!ok)
            c = QLatin1Char('_');
    }
    if (part.isEmpty())
        part = QStringLiteral("GLOWNY");
    return Format(QStringLiteral("JPK_MAG_%s_%s_%s_%s.xml"), DigitsOnly(AData.Subject.Nip), part, Day(AData.DateFrom), Day(AData.DateTo));
}

// Takes the lines of one warehouse and turns each document into entries for the sections of the
// version. Documents keep their input order within a section. AInvoices may be empty, in which
// case only the data held in the document is used. Warnings are added to AIssues, and what is
// already there stays.
TStockJpkMagDocuments TStockJpkMagBuilder::FromDocuments(const TStockDocuments& ADocuments, int AWarehouseId, TStockJpkMagVersion AVersion,
                                                         const TStockJpkMagInvoiceFunc& AInvoices, TStockJpkMagIssues& AIssues)
{
    using S = TStockJpkMagSection;
    using F = TLineFilter;
    const bool v1 = AVersion == TStockJpkMagVersion::jmv1;
    // One list for each section, indexed by the enum value, so the length must cover all rows of
    // SectionInfo.
    QList<TStockJpkMagDocuments> lists(7);
    QStringList skippedReceipts, skippedAssemblies;
    for (const TStockDocument& doc : ADocuments) {
        // The first flag tells whether the document touches this warehouse at all, the second
        // whether anything comes into it. The second matters only for the version 1 warning about
        // assemblies.
        bool ours = false, oursIn = false;
        for (const TStockLine& l : doc.Lines)
            if (l.WarehouseId == AWarehouseId) {
                ours = true;
                oursIn = oursIn || l.Quantity > Currency();
            }
        if (!ours)
            continue;
        const QString number = StockDocumentNumber(doc);
        QList<TEntry> entries;
        switch (doc.Kind) {
        case TStockDocumentKind::sdkPurchase: entries = {{S::jmsPZ, 1, F::lfAll}}; break;
        case TStockDocumentKind::sdkReceipt:
            // Version 1 has no section for internal receipts. Their numbers are gathered so that
            // the user gets one warning for all of them after the loop.
            if (v1)
                skippedReceipts << number;
            else
                entries = {{S::jmsPW, 1, F::lfAll}};
            break;
        case TStockDocumentKind::sdkSale: entries = {{S::jmsWZ, -1, F::lfAll}}; break;
        case TStockDocumentKind::sdkIssue: entries = {{S::jmsRW, -1, F::lfAll}}; break;
        case TStockDocumentKind::sdkAssembly:
        case TStockDocumentKind::sdkDisassembly:
            // An assembly or disassembly both takes in and gives out goods. Version 2 splits it
            // into PW and RW; version 1 can show only the issued part, and the received part is
            // reported in a warning.
            if (v1) {
                if (oursIn)
                    skippedAssemblies << number;
                entries = {{S::jmsRW, -1, F::lfNegative}};
            } else {
                entries = {{S::jmsPW, 1, F::lfPositive}, {S::jmsRW, -1, F::lfNegative}};
            }
            break;
        // Both sides of the transfer are tried, but lines of other warehouses are filtered out
        // below. A transfer from A to B therefore gives only the outgoing entry when the file is
        // made for A. In version 1 both sides go to MM, each with its own sign.
        case TStockDocumentKind::sdkTransfer:
            if (v1)
                entries = {{S::jmsMM, -1, F::lfTransferOut}, {S::jmsMM, 1, F::lfNotTransferOut}};
            else
                entries = {{S::jmsMMWE, 1, F::lfNotTransferOut}, {S::jmsMMWY, -1, F::lfTransferOut}};
            break;
        }
        for (const TEntry& e : entries) {
            TStockJpkMagDocument d;
            for (const TStockLine& l : doc.Lines) {
                if (l.WarehouseId != AWarehouseId || !PassesFilter(l, e.Filter))
                    continue;
                // Quantity and value change sign together and the price stays as it is, so the
                // three still agree: -5 pieces at 2.00 worth -10.00 become 5 pieces worth 10.00.
                d.Lines.append({l.Code, l.Name, l.EffectiveUnit(), l.LineQuantity() * static_cast<std::int64_t>(e.Sign), l.LinePrice(),
                                l.Value() * static_cast<std::int64_t>(e.Sign)});
            }
            // Leaving before the invoice lookup means that an entry with no lines here, such as
            // the unused side of a transfer, neither reaches the file nor raises a warning.
            if (d.Lines.isEmpty())
                continue;
            d.Section = e.Section;
            d.DocumentId = doc.Id;
            d.Kind = doc.Kind;
            d.Number = number;
            d.Date = DateOf(doc.Date);
            int invoiceId = 0;
            TStockSource invoiceKind = TStockSource::ssNone;
            if (e.Section == S::jmsPZ) {
                d.Party = doc.Party.Caption();
                invoiceKind = TStockSource::ssPurchaseInvoice;
                // Where the purchase invoice is found depends on the source: it is the source
                // itself, it is linked to a delivery, or, with no source, only its number is
                // known. In that last case the id stays zero, so no invoice date or KSeF number is
                // looked up.
                switch (doc.Source) {
                case TStockSource::ssPurchaseInvoice:
                    invoiceId = doc.SourceId;
                    d.InvoiceNumber = doc.SourceNumber;
                    break;
                case TStockSource::ssDelivery:
                    d.InvoiceNumber = doc.PurchaseInvoiceNumber;
                    invoiceId = doc.PurchaseInvoiceId;
                    break;
                case TStockSource::ssNone: d.InvoiceNumber = doc.SourceNumber; break;
                default: break;
                }
            } else if (e.Section == S::jmsWZ) {
                d.Party = doc.Party.Caption();
                invoiceKind = TStockSource::ssSalesInvoice;
                // An invoice that is the source of the document takes precedence over one linked
                // to it by InvoiceId.
                if (doc.Source == TStockSource::ssSalesInvoice) {
                    invoiceId = doc.SourceId;
                    d.InvoiceNumber = doc.SourceNumber;
                } else if (doc.InvoiceId != 0) {
                    invoiceId = doc.InvoiceId;
                    d.InvoiceNumber = doc.InvoiceNumber;
                }
            }
            TStockJpkMagInvoice inv;
            // The lookup runs only with an invoice id and a callable function. If it returns
            // false, the number and party taken from the document stay in use.
            if (invoiceId != 0 && AInvoices && AInvoices(invoiceKind, invoiceId, inv)) {
                if (!inv.Number.trimmed().isEmpty())
                    d.InvoiceNumber = inv.Number;
                d.InvoiceDate = DateOf(inv.Date);
                const QString ksef = inv.KsefNumber.trimmed();
                // Version 1 has no element for the KSeF number, so it is neither checked nor
                // warned about there.
                if (!v1 && !ksef.isEmpty()) {
                    if (KsefPattern().match(ksef).hasMatch())
                        d.KsefNumber = ksef;
                    else
                        AddStockJpkMagWarning(AIssues, Format(QStringLiteral("%s: numer KSeF faktury „%s” niezgodny ze wzorem - pominięty w pliku."),
                                                              number, inv.KsefNumber));
                }
                // The party in the document wins; the invoice only fills a blank one.
                if (d.Party.trimmed().isEmpty() && !inv.PartyName.trimmed().isEmpty())
                    d.Party = inv.PartyName.trimmed();
            }
            // Placed after the invoice lookup, so the warning appears only when neither source
            // gave a name.
            if ((e.Section == S::jmsPZ || e.Section == S::jmsWZ) && d.Party.trimmed().isEmpty())
                AddStockJpkMagWarning(AIssues, Format(QStringLiteral("%s: brak %s w dokumencie - w pliku „%s”."), number,
                                                      e.Section == S::jmsPZ ? QStringLiteral("dostawcy") : QStringLiteral("odbiorcy"), KBrak));
            // Both places are set for each kind of transfer, and WriteHeaderFields picks the one
            // its section needs.
            if (e.Section == S::jmsMM || e.Section == S::jmsMMWE || e.Section == S::jmsMMWY) {
                d.FromPlace = doc.WarehouseName;
                d.ToPlace = doc.TargetWarehouseName;
            } else if (e.Section == S::jmsRW) {
                if (v1)
                    d.FromPlace = doc.WarehouseName;
                // For internal issues the destination is filled with the document's description.
                // The place of origin is set for version 1 only, which alone has an element for
                // it.
                d.ToPlace = doc.Description;
            }
            lists[static_cast<int>(e.Section)].append(d);
        }
    }
    if (!skippedReceipts.isEmpty())
        AddStockJpkMagWarning(AIssues, Format(QStringLiteral("Pominięto przyjęcia wewnętrzne PW (%d: %s) - struktura %s nie ma sekcji PW (jest w "
                                                             "JPK_MAG (2) od %s)."),
                                              static_cast<int>(skippedReceipts.size()), skippedReceipts.join(QStringLiteral(", ")),
                                              VersionName(TStockJpkMagVersion::jmv1), DateToText(StockJpkMagSwitchDay())));
    if (!skippedAssemblies.isEmpty())
        AddStockJpkMagWarning(AIssues, Format(QStringLiteral("Pominięto przychody z kompletacji / dekompletacji (%d: %s) - struktura %s nie ma "
                                                             "sekcji PW; rozchody składników są w sekcji RW."),
                                              static_cast<int>(skippedAssemblies.size()), skippedAssemblies.join(QStringLiteral(", ")),
                                              VersionName(TStockJpkMagVersion::jmv1)));
    TStockJpkMagDocuments result;
    // Joins the lists in the section order of the version. Lists of sections outside it are empty,
    // because the cases above do not fill them.
    for (TStockJpkMagSection s : VersionSections(AVersion))
        result += lists[static_cast<int>(s)];
    return result;
}

// Puts inventories and program counts into one list and gives each a state. It applies no date or
// warehouse filter, so both inputs must already be limited to the period and the warehouse.
TStockJpkMagCounts TStockJpkMagBuilder::PeriodCounts(const TStockInventories& AInventories, const TStockJpkMagCounts& AProgramCounts)
{
    TStockJpkMagCounts r;
    for (const TStockInventory& i : AInventories)
        r.append(TStockJpkMagCount::FromInventory(i));
    // Marks where the inventories end. The duplicate search stops there, so two program counts of
    // the same day do not count as duplicates of each other.
    const qsizetype sheets = r.size();
    for (TStockJpkMagCount c : AProgramCounts) {
        c.Source = TStockJpkMagCountSource::jcsProgram;
        c.Closed = true;
        c.Date = DateOf(c.Date);
        c.DuplicateOf.clear();
        // Only the day is compared. An inventory that is still open therefore also marks the
        // program count of that day as a duplicate.
        for (qsizetype k = 0; k < sheets; ++k)
            if (r[k].Date == c.Date) {
                c.DuplicateOf = r[k].Number;
                break;
            }
        // The first reason that applies wins: a duplicate is reported as such even if it has no
        // lines, and missing times matter only for a count that could otherwise be written.
        c.State = !c.DuplicateOf.isEmpty() ? TStockJpkMagCountState::jcstDuplicate
                  : c.Lines.isEmpty()      ? TStockJpkMagCountState::jcstNoLines
                  : c.HasTimes()           ? TStockJpkMagCountState::jcstInFile
                                           : TStockJpkMagCountState::jcstNoTimes;
        r.append(c);
    }
    // Sorts by date, then source, then Id. This has to wait until the loop is done, because the
    // duplicate search needs the inventories at the front of the list.
    std::stable_sort(r.begin(), r.end(), [](const TStockJpkMagCount& A, const TStockJpkMagCount& B) {
        if (A.Date != B.Date)
            return A.Date < B.Date;
        if (A.Source != B.Source)
            return A.Source < B.Source;
        return A.Id < B.Id;
    });
    return r;
}

// Selects the counts to be written and explains the ones left out. Without an inventory section
// the result is empty and no warnings are given, which suits version 1, where Build refuses any
// counts.
TStockJpkMagCounts TStockJpkMagBuilder::FileCounts(const TStockJpkMagCounts& ACounts, bool AHasInventorySection, TStockJpkMagIssues& AIssues)
{
    TStockJpkMagCounts r;
    if (!AHasInventorySection)
        return r;
    for (const TStockJpkMagCount& c : ACounts) {
        switch (c.State) {
        case TStockJpkMagCountState::jcstInFile:
        // Counts without times are passed on deliberately: Validate turns them into an error the
        // user can act on, while dropping them here would hide them.
        case TStockJpkMagCountState::jcstNoTimes: r.append(c); break;
        case TStockJpkMagCountState::jcstOpen:
            AddStockJpkMagWarning(AIssues, Format(QStringLiteral("%s jest otwarta - nie ma jej w pliku (sekcja INW). Zamknij inwentaryzację i "
                                                                 "uzupełnij początek i koniec spisu."),
                                                  c.Caption()));
            break;
        case TStockJpkMagCountState::jcstDuplicate:
            AddStockJpkMagWarning(AIssues, Format(QStringLiteral("%s nie trafia do pliku - tego dnia jest inwentaryzacja %s tego magazynu "
                                                                 "(sekcja INW bez dublowania spisu)."),
                                                  c.Caption(), c.DuplicateOf));
            break;
        case TStockJpkMagCountState::jcstNoLines: break;
        }
        // Runs for counts kept in the file and also for those with no lines, which have no message
        // of their own above. Duplicates are excluded, as none of their lines would be written
        // anyway.
        if (c.Source == TStockJpkMagCountSource::jcsProgram && c.SkippedLines > 0 && c.State != TStockJpkMagCountState::jcstDuplicate)
            AddStockJpkMagWarning(AIssues, Format(QStringLiteral("%s: pozycje bez towaru z kartoteki magazynu (%d) nie trafiają do sekcji INW."),
                                                  c.Caption(), c.SkippedLines));
    }
    return r;
}

// Gathers the problems instead of stopping at the first, except that the subject yields at most
// one message. It throws nothing itself; the caller decides by the presence of errors.
TStockJpkMagIssues TStockJpkMagBuilder::Validate(const TStockJpkMagData& AData)
{
    TStockJpkMagIssues r;
    QStringList noTimes;
    for (const TStockJpkMagCount& c : AData.Inventories)
        if (!c.HasTimes())
            noTimes << c.Caption();
    if (!noTimes.isEmpty())
        AddStockJpkMagError(r, Format(QStringLiteral("Spisy bez początku albo końca spisu (%d): %s. Sekcja INW wymaga daty i godziny spisu - "
                                                     "uzupełnij je na zakładce „Inwentaryzacje” (pola „Początek spisu” i „Koniec spisu”, "
                                                     "„Zapisz godziny spisu”); plik nie powstaje."),
                                      static_cast<int>(noTimes.size()), noTimes.join(QStringLiteral("; "))));
    const QString subject = ValidateSubject(AData.Subject, AData.Version);
    if (!subject.isEmpty())
        AddStockJpkMagError(r, subject);
    // The order of the tests matters: a missing date is stored as zero and would otherwise be
    // reported as a reversed or out-of-range period.
    if (AData.DateFrom == 0 || AData.DateTo == 0)
        AddStockJpkMagError(r, QStringLiteral("Podaj okres pliku (Od i Do) - JPK_MAG obejmuje okres wskazany w żądaniu organu."));
    else if (DateOf(AData.DateTo) < DateOf(AData.DateFrom))
        AddStockJpkMagError(r, QStringLiteral("Data „Od” okresu pliku jest późniejsza niż data „Do”."));
    else if (AData.DateFrom < EncodeDate(1900, 1, 1) || AData.DateTo > LastDay(AData.Version))
        AddStockJpkMagError(r, Format(QStringLiteral("Okres pliku poza zakresem dat struktury %s (do %s)."), VersionName(AData.Version),
                                      DateToText(LastDay(AData.Version))));
    if (CleanText(AData.Warehouse).isEmpty())
        AddStockJpkMagError(r, QStringLiteral("Wybierz magazyn - JPK_MAG dotyczy jednego magazynu."));
    // The version in force follows from the day the file is created, not from its period: a file
    // for 2026 made in January 2027 is expected in version 2. A mismatch is only a warning,
    // because the request may name another structure.
    const TStockJpkMagVersion inForce = VersionInForce(AData.CreatedAt);
    if (inForce != AData.Version)
        AddStockJpkMagWarning(r, Format(QStringLiteral("Plik w strukturze %s, a w dniu wytworzenia (%s) obowiązuje %s - przekaż strukturę wskazaną "
                                                       "w żądaniu organu."),
                                        VersionName(AData.Version), DateToText(AData.CreatedAt), VersionName(inForce)));
    if (AData.Documents.isEmpty() && AData.Inventories.isEmpty())
        AddStockJpkMagWarning(r, QStringLiteral("Brak dokumentów magazynu w okresie - plik bez dokumentów (tylko nagłówek i podmiot)."));
    return r;
}

// Splits the two free-form address lines of the company into separate fields. The tax office code
// is not set here, so it has to be filled in before ValidateSubject can pass.
TStockJpkMagSubject TStockJpkMagBuilder::SubjectFromCompany(const TCompany& ACompany)
{
    TStockJpkMagSubject s;
    s.Nip = DigitsOnly(ACompany.Nip);
    s.FullName = ACompany.Name.trimmed();
    s.Regon = ACompany.Regon.trimmed();
    s.CountryCode = QStringLiteral("PL");
    s.Province = ACompany.Voivodeship.trimmed();
    s.District = ACompany.County.trimmed();
    s.Commune = ACompany.Commune.trimmed();
    // Reads street, house number and an optional flat after "/", "m." or "lok.": "ul. Polna 12A/5"
    // gives Polna, 12A and 5. The number must end the line, so "ul. 3 Maja 7" is split at 7 and
    // not at 3.
    static const QRegularExpression street(QStringLiteral(R"(^(.*?)[\s,]+(\d+[A-Za-z]?)(?:\s*(?:/|m\.|lok\.)\s*(\w+))?$)"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression prefix(QStringLiteral(R"(^(ul\.|ulica)\s*)"), QRegularExpression::CaseInsensitiveOption);
    const QString line1 = ACompany.AddressLine1.trimmed();
    const QRegularExpressionMatch m = street.match(line1);
    if (m.hasMatch()) {
        s.Street = m.captured(1).remove(prefix).trimmed();
        s.HouseNumber = m.captured(2);
        // The start is -1 when the optional group took no part in the match.
        if (m.capturedStart(3) >= 0)
            s.FlatNumber = m.captured(3);
    } else {
        // With no house number found, the whole line is kept as the street. ValidateSubject then
        // asks for the number, so nothing typed is lost.
        s.Street = line1;
    }
    // "00-950 Warszawa" is split into post code and city. Any other form goes to the city as a
    // whole and leaves the code blank, which ValidateSubject reports.
    static const QRegularExpression post(QStringLiteral(R"(^(\d{2}-\d{3})\s+(.+)$)"));
    const QString line2 = ACompany.AddressLine2.trimmed();
    const QRegularExpressionMatch p = post.match(line2);
    if (p.hasMatch()) {
        s.PostCode = p.captured(1);
        s.City = p.captured(2).trimmed();
    } else {
        s.City = line2;
    }
    s.PostOffice = s.City;
    return s;
}

// Returns the first message that applies, or an empty text when the subject is fine. WriteSubject
// depends on these checks for its required elements.
QString TStockJpkMagBuilder::ValidateSubject(const TStockJpkMagSubject& S, TStockJpkMagVersion AVersion)
{
    if (!IsValidNip(DigitsOnly(S.Nip)))
        return QStringLiteral("NIP podmiotu jest pusty albo niepoprawny - JPK_MAG wymaga NIP firmy (dane firmy).");
    QString m = CheckSubjectField(S.FullName, "pełną nazwę", 240, true);
    if (!m.isEmpty())
        return m;
    static const QRegularExpression office(QStringLiteral(R"(^\d{4}$)"));
    if (!office.match(S.TaxOfficeCode.trimmed()).hasMatch())
        return QStringLiteral("Wybierz urząd skarbowy z listy (kod - 4 cyfry; zakładka „Podmiot”).");
    const bool v1 = AVersion == TStockJpkMagVersion::jmv1;
    if (S.IsPolish()) {
        m = RunSubjectChecks({{&S.Province, "województwo", 36, true},
                              {&S.District, "powiat", 36, true},
                              {&S.Commune, "gminę", 36, true},
                              {&S.HouseNumber, "numer domu", 9, true},
                              {&S.City, "miejscowość", 56, true}});
        if (!m.isEmpty())
            return m;
        static const QRegularExpression post(QStringLiteral(R"(^\d{2}-\d{3}$)"));
        if (!post.match(S.PostCode.trimmed()).hasMatch())
            return QStringLiteral("Kod pocztowy podmiotu w postaci 00-000 (zakładka „Podmiot”).");
        // The field is checked only for version 1, which alone writes it. The assignment inside
        // the condition keeps the message for the return.
        if (v1 && !(m = CheckSubjectField(S.PostOffice, "poczta", 56, false)).isEmpty())
            return m;
        return RunSubjectChecks({{&S.Street, "ulica", 65, false}, {&S.FlatNumber, "numer lokalu", 10, false}});
    }
    // Reached only for a foreign address. Without this stop, version 1 would label that address as
    // Polish.
    if (v1)
        return QStringLiteral("JPK_MAG (1) przyjmuje tylko adres polski podmiotu - wpisz kraj PL albo wybierz JPK_MAG (2).");
    static const QRegularExpression country(QStringLiteral(R"(^[A-Z]{2}$)"));
    if (!country.match(S.CountryCode.trimmed()).hasMatch())
        return QStringLiteral("Kod kraju podmiotu - dwie wielkie litery (np. DE).");
    // Abroad only the city is required. The other fields are limited in length and are left out of
    // the file when blank.
    return RunSubjectChecks({{&S.City, "miejscowość", 56, true},
                             {&S.PostCode, "kod pocztowy", 8, false},
                             {&S.HouseNumber, "numer domu", 9, false},
                             {&S.Street, "ulica", 65, false},
                             {&S.FlatNumber, "numer lokalu", 10, false}});
}

// The switch day itself already belongs to version 2: 31 December 2026 gives version 1 at any
// hour, 1 January 2027 gives version 2.
TStockJpkMagVersion TStockJpkMagBuilder::VersionInForce(TDateTime ADay)
{
    return DateOf(ADay) >= StockJpkMagSwitchDay() ? TStockJpkMagVersion::jmv2 : TStockJpkMagVersion::jmv1;
}
