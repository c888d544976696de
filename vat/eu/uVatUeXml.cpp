/*
 * Builds the XML text of a summary information or of its correction, and reads such text back with
 * regular expressions, not with an XML parser. Build lets Validate refuse the document first, then
 * passes the items through VatUeWriteItem to a TVatUeWriter, which keeps the indentation. Reading
 * starts with ReadHeader, which settles the kind; ReadItems and ReadCorrections each refuse the
 * other kind and hand the group bodies to ReadItem. Element names are the section's field prefix
 * plus a letter, with B or J between them in a correction, and the writing and reading code must
 * agree on them.
 */
#include "vat/eu/uVatUeXml.h"

#include "platform/xml/Xml.h"

#include "platform/rtl/Format.h"

#include <QRegularExpression>
#include <limits>

namespace {

constexpr int VatUeMaxFullName = 240;

// A group: its section number and body, in file order.
struct TVatUeXmlGroup {
    int Number;
    QString Body;
};

// The lazy body stops at the first closing tag with the number of the opening one, so Grupa1
// cannot be closed by Grupa2. The dot has to match line ends, because the writer puts each field
// on its own line. Either tag may have a namespace prefix.
std::vector<TVatUeXmlGroup> VatUeXmlGroups(const QString& AText)
{
    static const QRegularExpression pattern(QStringLiteral("<(?:\\w+:)?Grupa([1-4])>(.*?)</(?:\\w+:)?Grupa\\1>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    std::vector<TVatUeXmlGroup> groups;
    auto it = pattern.globalMatch(AText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        groups.push_back({m.captured(1).toInt(), m.captured(2)});
    }
    return groups;
}

// Whole number with an overflow check: anything else, or a value out of range, reads 0.
qint32 VatUeXmlInt(const QString& AText)
{
    bool ok = false;
    const int value = AText.toInt(&ok);
    return ok ? value : 0;
}

// Reads whole zlotys with an optional sign; text such as 12.50 or an empty string gives a default
// Currency and no error.
Currency VatUeXmlWholeZl(const QString& AText)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?\\d+$"));
    if (!pattern.match(AText).hasMatch())
        return {};
    bool ok = false;
    const qlonglong value = AText.toLongLong(&ok);
    // The limits are divided by Scale so that an accepted value multiplied by it still fits in 64
    // bits; multiplying first could itself overflow.
    if (!ok || value > std::numeric_limits<std::int64_t>::max() / Currency::Scale ||
        value < std::numeric_limits<std::int64_t>::min() / Currency::Scale)
        return {};
    return Currency::FromInt(value);
}

// The name cut to its first characters, never between the two halves of a surrogate pair.
QString VatUeXmlCut(const QString& AText, int AMax)
{
    if (AText.size() <= AMax)
        return AText;
    int n = AMax;
    // With AMax 240, a high surrogate at index 239 would lose its second half, so the cut moves to
    // 239 units and the whole character is left out.
    if (AText.at(n - 1).isHighSurrogate())
        --n;
    return AText.left(n);
}

QString VatUeBirthDateText(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
}

// Writes the fields of one item; the caller opens and closes the group. The section of the
// normalized copy picks the fields, so it must match the group and APrefix.
void VatUeWriteItem(TVatUeWriter& AWriter, const TVatUeItem& ARaw, const QString& APrefix)
{
    const TVatUeItem i = ARaw.Normalized();
    AWriter.Element(APrefix + u'a', i.CountryCode);
    AWriter.Element(APrefix + u'b', i.VatNumber);
    switch (i.Section) {
    case TVatUeSection::vusSupply:
    case TVatUeSection::vusAcquisition:
        AWriter.Element(APrefix + u'c', QString::number(i.AmountZl()));
        AWriter.Element(APrefix + u'd', i.Triangular ? QStringLiteral("2") : QStringLiteral("1"));
        break;
    case TVatUeSection::vusService:
        AWriter.Element(APrefix + u'c', QString::number(i.AmountZl()));
        break;
    case TVatUeSection::vusCallOff:
        // A call-off item carries one of two fields: the replaced number in c, or the movement in
        // d, where 2 marks a return. With a replaced number set, ReturnMovement is not written.
        if (!i.ReplacedVatNumber.isEmpty())
            AWriter.Element(APrefix + u'c', i.ReplacedVatNumber);
        else
            AWriter.Element(APrefix + u'd', i.ReturnMovement ? QStringLiteral("2") : QStringLiteral("1"));
        break;
    }
}

} // namespace

bool TVatUeDocument::IsNaturalPerson() const
{
    // One of the two names is enough. A card with a first name alone counts as a person, and
    // Validate then asks for the surname instead of falling back to the company name.
    return !Taxpayer.FirstName.trimmed().isEmpty() || !Taxpayer.LastName.trimmed().isEmpty();
}

QString TVatUeDocument::PeriodText() const
{
    return Format(QStringLiteral("%.2d.%d"), Month, Year);
}

TVatUeWriter::TVatUeWriter() : FText(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) {}

void TVatUeWriter::Open(const QString& AName, const QString& AAttributes)
{
    // The line is indented at the old depth before the depth grows, and Close lowers it first, so
    // both tags stand in the same column. Attributes go in without escaping, so the caller must
    // pass finished text.
    FText += Indent() + u'<' + AName + (AAttributes.isEmpty() ? QString() : u' ' + AAttributes) + QStringLiteral(">\r\n");
    ++FDepth;
}

void TVatUeWriter::Close(const QString& AName)
{
    --FDepth;
    FText += Indent() + QStringLiteral("</") + AName + QStringLiteral(">\r\n");
}

void TVatUeWriter::Element(const QString& AName, const QString& AValue, const QString& AAttributes)
{
    FText += Indent() + u'<' + AName + (AAttributes.isEmpty() ? QString() : u' ' + AAttributes) + u'>' + EscapeXmlText(AValue) +
             QStringLiteral("</") + AName + QStringLiteral(">\r\n");
}

QString EscapeXmlText(const QString& AText)
{
    return XmlEscaped(AText, xefQuote);
}

QString UnescapeXmlText(const QString& AText)
{
    QString r = AText;
    r.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    r.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    r.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    r.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ampersand comes last: &amp;lt; must give back &lt;, and with the ampersand replaced
    // first it would shrink to a bare less-than sign.
    r.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return r;
}

// Returns the first problem found as a message for the user, or an empty string when the document
// may be built. The order is period, tax office, taxpayer, then the lines.
QString TVatUeXml::Validate(const TVatUeDocument& ADocument)
{
    const TVatUeDocument& d = ADocument;
    if (d.Year < 2021 || d.Year > 2030)
        return QStringLiteral("Informację VAT-UE(5) składa się za okresy od stycznia 2021 r.");
    if (d.Month < 1 || d.Month > 12)
        return QStringLiteral("Miesiąc informacji VAT-UE musi być z zakresu 1-12.");
    static const QRegularExpression office(QStringLiteral("^\\d{4}$"));
    if (!office.match(d.TaxOfficeCode).hasMatch())
        return QStringLiteral("Podaj kod urzędu skarbowego (4 cyfry) w ustawieniach VAT firmy.");
    if (!IsValidNip(d.Taxpayer.Nip))
        return QStringLiteral("Nieprawidłowy NIP firmy.");
    if (d.IsNaturalPerson()) {
        const QString first = d.Taxpayer.FirstName.trimmed();
        const QString last = d.Taxpayer.LastName.trimmed();
        if (first.isEmpty() || first.size() > 30)
            return QStringLiteral("Podaj pierwsze imię właściciela firmy (najwyżej 30 znaków).");
        if (last.isEmpty() || last.size() > 81)
            return QStringLiteral("Podaj nazwisko właściciela firmy (najwyżej 81 znaków).");
        if (d.Taxpayer.BirthDate < EncodeDate(1900, 1, 1) || d.Taxpayer.BirthDate >= EncodeDate(2031, 1, 1))
            return QStringLiteral("Podaj datę urodzenia właściciela firmy.");
    } else if (d.Taxpayer.Name.trimmed().isEmpty()) {
        return QStringLiteral("Podaj pełną nazwę firmy.");
    }
    // An item with neither country nor number counts as blank; such a side of a correction line is
    // passed over.
    auto filled = [](const TVatUeItem& AItem) { return !AItem.CountryCode.trimmed().isEmpty() || !AItem.VatNumber.trimmed().isEmpty(); };
    if (d.Kind == TVatUeKind::vukCorrection) {
        if (d.Corrections.empty())
            return QStringLiteral("Korekta VAT-UEK nie ma pozycji - dane nie różnią się od złożonej informacji.");
        // A line may have the earlier side, the later side or both, but not neither. The search
        // for repeated keys further down applies to an information only.
        for (const TVatUeCorrectionLine& line : d.Corrections) {
            if (!line.HasBefore && !line.HasAfter)
                return QStringLiteral("Pozycja korekty bez części BYŁO i JEST.");
            for (const auto& [has, item] : {std::pair{line.HasBefore, &line.Before}, std::pair{line.HasAfter, &line.After}}) {
                if (!has || !filled(*item))
                    continue;
                const QString error = VatUeItemError(*item);
                if (!error.isEmpty())
                    return error;
            }
        }
        return {};
    }
    if (d.Items.empty())
        return QStringLiteral("Informacja VAT-UE nie ma pozycji - za okres bez transakcji wewnątrzwspólnotowych jej się nie składa.");
    QStringList keys;
    for (const TVatUeItem& item : d.Items) {
        const QString error = VatUeItemError(item);
        if (!error.isEmpty())
            return error;
        const QString key = item.Key();
        if (keys.contains(key))
            return Format(QStringLiteral("Pozycja %s %s występuje dwa razy."), TVatUeSectionHelper::Letter(item.Section),
                          item.CountryAndNumber());
        keys.append(key);
    }
    return {};
}

QString TVatUeXml::Build(const TVatUeDocument& ADocument)
{
    const QString error = Validate(ADocument);
    if (!error.isEmpty())
        throw EVatUeXmlError(error);
    const TVatUeDocument& d = ADocument;
    TVatUeWriter w;
    // The form's own namespace is the default one and depends on the kind; ReadHeader looks for it
    // when the file is read. The etd prefix declared here is needed by the taxpayer elements
    // below.
    w.Open(QStringLiteral("Deklaracja"), QStringLiteral("xmlns=\"%1\" xmlns:etd=\"%2\"").arg(TVatUeKindHelper::Namespace(d.Kind), VatUeEtdNamespace));
    w.Open(QStringLiteral("Naglowek"));
    w.Element(QStringLiteral("KodFormularza"), FormCode(d.Kind),
              QStringLiteral("kodSystemowy=\"%1\" wersjaSchemy=\"%2\"")
                  .arg(TVatUeKindHelper::SystemCode(d.Kind),
                       // The correction's schema is version 2-1E of its form, the information's 2-0E.
                       d.Kind == TVatUeKind::vukInformation ? QStringLiteral("2-0E") : QStringLiteral("2-1E")));
    w.Element(QStringLiteral("WariantFormularza"), QStringLiteral("5"));
    w.Element(QStringLiteral("Rok"), QString::number(d.Year));
    w.Element(QStringLiteral("Miesiac"), QString::number(d.Month));
    w.Element(QStringLiteral("CelZlozenia"), QStringLiteral("1"));
    w.Element(QStringLiteral("KodUrzedu"), d.TaxOfficeCode);
    w.Close(QStringLiteral("Naglowek"));
    w.Open(QStringLiteral("Podmiot1"), QStringLiteral("rola=\"Podatnik\""));
    if (d.IsNaturalPerson()) {
        w.Open(QStringLiteral("etd:OsobaFizyczna"));
        w.Element(QStringLiteral("etd:NIP"), d.Taxpayer.Nip);
        w.Element(QStringLiteral("etd:ImiePierwsze"), d.Taxpayer.FirstName.trimmed());
        w.Element(QStringLiteral("etd:Nazwisko"), d.Taxpayer.LastName.trimmed());
        w.Element(QStringLiteral("etd:DataUrodzenia"), VatUeBirthDateText(d.Taxpayer.BirthDate));
        w.Close(QStringLiteral("etd:OsobaFizyczna"));
    } else {
        w.Open(QStringLiteral("etd:OsobaNiefizyczna"));
        w.Element(QStringLiteral("etd:NIP"), d.Taxpayer.Nip);
        // The cut is made before Element escapes the name, so the limit counts characters of the
        // name itself and no escape sequence can be split.
        w.Element(QStringLiteral("etd:PelnaNazwa"), VatUeXmlCut(d.Taxpayer.Name.trimmed(), VatUeMaxFullName));
        w.Close(QStringLiteral("etd:OsobaNiefizyczna"));
    }
    w.Close(QStringLiteral("Podmiot1"));
    w.Open(QStringLiteral("PozycjeSzczegolowe"));
    if (d.Kind == TVatUeKind::vukInformation) {
        // Sorting a copy leaves the document's own order alone; correction lines are written in
        // the order given.
        TVatUeItems items = d.Items;
        TVatUeItemArrayHelper::Sort(items);
        for (const TVatUeItem& item : items) {
            const QString group = TVatUeSectionHelper::GroupName(item.Section);
            w.Open(group);
            VatUeWriteItem(w, item, TVatUeSectionHelper::FieldPrefix(item.Section));
            w.Close(group);
        }
    } else {
        for (const TVatUeCorrectionLine& line : d.Corrections) {
            const QString group = TVatUeSectionHelper::GroupName(line.Section);
            const QString prefix = TVatUeSectionHelper::FieldPrefix(line.Section);
            w.Open(group);
            if (line.HasBefore) {
                TVatUeItem before = line.Before;
                // The group and prefix come from the line's section, but VatUeWriteItem chooses
                // fields by the item's section. Copying it keeps the two in step; an item with
                // another section would otherwise put foreign fields into the group.
                before.Section = line.Section;
                VatUeWriteItem(w, before, prefix + u'B');
            }
            if (line.HasAfter) {
                TVatUeItem after = line.After;
                after.Section = line.Section;
                VatUeWriteItem(w, after, prefix + u'J');
            }
            w.Close(group);
        }
    }
    w.Close(QStringLiteral("PozycjeSzczegolowe"));
    w.Element(QStringLiteral("Pouczenie"), QStringLiteral("1"));
    w.Close(QStringLiteral("Deklaracja"));
    return w.Text();
}

TDateTime TVatUeXml::PeriodStart(int AYear, int AMonth)
{
    return EncodeDate(AYear, AMonth, 1);
}

QStringList TVatUeXml::SchemaFiles(TVatUeKind AKind)
{
    return {AKind == TVatUeKind::vukInformation ? QStringLiteral("VAT-UE_5.xsd") : QStringLiteral("VAT-UEK_5.xsd")};
}

// Returns the text of the first element with this local name, whatever its namespace prefix or
// attributes, unescaped and trimmed. The element must hold plain text: one with child elements
// does not match. A missing element gives an empty string, the same as an empty one.
QString TVatUeXml::ElementValue(const QString& AText, const QString& AName)
{
    const QString name = QRegularExpression::escape(AName);
    const QRegularExpression pattern(QStringLiteral("<(?:\\w+:)?") + name + QStringLiteral("(?:\\s[^>]*)?>([^<]*)</(?:\\w+:)?") + name +
                                     QStringLiteral(">"));
    const QRegularExpressionMatch m = pattern.match(AText);
    return m.hasMatch() ? UnescapeXmlText(m.captured(1)).trimmed() : QString();
}

// The form code picks the kind, and the namespace of that kind must then occur in the text, so a
// matching code alone is not enough. A year or month that is missing or not a number becomes 0
// without an error, and the NIP and tax office may come back empty.
TVatUeXmlHeader TVatUeXml::ReadHeader(const QString& AText)
{
    TVatUeXmlHeader h;
    const QString code = ElementValue(AText, QStringLiteral("KodFormularza"));
    if (code == u"VAT-UE")
        h.Kind = TVatUeKind::vukInformation;
    else if (code == u"VAT-UEK")
        h.Kind = TVatUeKind::vukCorrection;
    else
        throw EVatUeXmlError(QStringLiteral("Plik nie jest informacją podsumowującą VAT-UE ani jej korektą VAT-UEK."));
    if (!AText.contains(TVatUeKindHelper::Namespace(h.Kind)))
        throw EVatUeXmlError(Format(QStringLiteral("Plik nie ma postaci %s (wariant 5)."), TVatUeKindHelper::SystemCode(h.Kind)));
    h.Year = VatUeXmlInt(ElementValue(AText, QStringLiteral("Rok")));
    h.Month = VatUeXmlInt(ElementValue(AText, QStringLiteral("Miesiac")));
    h.Nip = ElementValue(AText, QStringLiteral("NIP"));
    h.TaxOfficeCode = ElementValue(AText, QStringLiteral("KodUrzedu"));
    return h;
}

// AItem is assigned on success only; on false the caller's item stays as it was.
bool TVatUeXml::ReadItem(const QString& ABody, TVatUeSection ASection, const QString& APrefix, TVatUeItem& AItem)
{
    TVatUeItem item;
    item.Section = ASection;
    item.CountryCode = ElementValue(ABody, APrefix + u'a');
    item.VatNumber = ElementValue(ABody, APrefix + u'b');
    if (item.CountryCode.isEmpty() && item.VatNumber.isEmpty())
        return false;
    // Field c is the replaced number for a call-off item and the amount elsewhere. Field d counts
    // as set only for 2, so a missing one reads as not triangular or not a return; in the service
    // section it is ignored.
    const QString c = ElementValue(ABody, APrefix + u'c');
    const bool flag = ElementValue(ABody, APrefix + u'd') == u"2";
    if (ASection == TVatUeSection::vusCallOff) {
        item.ReplacedVatNumber = c;
        item.ReturnMovement = flag;
    } else {
        item.Amount = VatUeXmlWholeZl(c);
        item.Triangular = ASection != TVatUeSection::vusService && flag;
    }
    AItem = item.Normalized();
    return true;
}

TVatUeItems TVatUeXml::ReadItems(const QString& AText)
{
    if (ReadHeader(AText).Kind == TVatUeKind::vukCorrection)
        throw EVatUeXmlError(QStringLiteral("Pozycje odczytuje się z informacji VAT-UE, nie z korekty."));
    TVatUeItems items;
    for (const TVatUeXmlGroup& g : VatUeXmlGroups(AText)) {
        const TVatUeSection section = TVatUeSectionHelper::FromNumber(g.Number);
        TVatUeItem item;
        if (ReadItem(g.Body, section, TVatUeSectionHelper::FieldPrefix(section), item))
            items.push_back(item);
    }
    return items;
}

// Unlike ReadItems, this keeps a line for each group found, even when neither side can be read;
// both flags are then false, and Validate refuses such a line.
TVatUeCorrectionLines TVatUeXml::ReadCorrections(const QString& AText)
{
    if (ReadHeader(AText).Kind == TVatUeKind::vukInformation)
        throw EVatUeXmlError(QStringLiteral("Pozycje BYŁO / JEST odczytuje się z korekty VAT-UEK."));
    TVatUeCorrectionLines lines;
    for (const TVatUeXmlGroup& g : VatUeXmlGroups(AText)) {
        TVatUeCorrectionLine line;
        line.Section = TVatUeSectionHelper::FromNumber(g.Number);
        const QString prefix = TVatUeSectionHelper::FieldPrefix(line.Section);
        line.HasBefore = ReadItem(g.Body, line.Section, prefix + u'B', line.Before);
        line.HasAfter = ReadItem(g.Body, line.Section, prefix + u'J', line.After);
        lines.push_back(line);
    }
    return lines;
}
