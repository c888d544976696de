/*
 * Turns a CIT-8 return into XML text in memory, names and writes its file, and checks such a text
 * against the form's schema. BuildKrCit8Xml looks texts up by key in the return's value list and
 * lets small helpers append them to one line buffer: the heading and the taxpayer first, then the
 * main part's positions, then the attachments that have values. Element names and namespaces come
 * from the form template, while value texts are escaped on their way into the buffer. Checking is
 * separate from building and works on whatever text it is given, using the schema store set
 * beforehand for the whole program.
 */
#include "ledger/cit/uKrCit8Xml.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/xml/Xml.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <QRegularExpression>

namespace {

// The pointer is borrowed: nothing here deletes it, so whoever sets it must set null again before
// the store goes away.
TXmlSchemaRepository* GCit8Schemas = nullptr;

// The document line by line: indentation of two spaces per level, CR LF after each line.
class TCit8XmlLines {
public:
    void Line(int ALevel, const QString& AText)
    {
        // Level 0 gives no indentation and level 3 gives six spaces.
        FText += QString(ALevel * 2, u' ');
        FText += AText;
        FText += QStringLiteral("\r\n");
    }
    // The start tag may carry attributes, so the bare name for the closing tag comes separately:
    // OkresOd poz="P_4" opens what OkresOd closes. Only the value is escaped here; the caller must
    // escape what it puts into the attributes.
    void Value(int ALevel, const QString& AStartTag, const QString& AName, const QString& AValue)
    {
        Line(ALevel, u'<' + AStartTag + u'>' + KrCit8XmlEscape(AValue) + QStringLiteral("</") + AName + u'>');
    }
    void Value(int ALevel, const QString& AName, const QString& AValue) { Value(ALevel, AName, AName, AValue); }
    const QString& Text() const { return FText; }

private:
    QString FText;
};

// A part counts as filled as soon as one key begins with its code and a dot; the value's text is
// not looked at. The dot keeps codes with a common beginning apart: prefix "AB." does not match
// the key "ABC.P_1".
bool Cit8PartFilled(const TKrCit8Part& APart, const TKrCit8Values& AValues)
{
    const QString prefix = APart.Code + u'.';
    return std::any_of(AValues.cbegin(), AValues.cend(),
                       [&](const TKrCit8Value& v) { return v.Key.startsWith(prefix, Qt::CaseInsensitive); });
}

// A text of blanks alone becomes empty, which lets the address leave out an optional element.
QString Cit8Trimmed(const TKrCit8Values& AValues, const QString& AKey)
{
    return KrCit8ValueOf(AValues, AKey).trimmed();
}

// A missing country code counts as domestic, and so does "pl" in small letters; "DE" gives a
// foreign address.
bool Cit8ForeignAddress(const TKrCit8Values& AValues)
{
    const QString country = KrCit8ValueOf(AValues, QStringLiteral("Podmiot.KodKraju"));
    return !country.isEmpty() && country.compare(QStringLiteral("PL"), Qt::CaseInsensitive) != 0;
}

void Cit8Address(TCit8XmlLines& AOut, const TKrCit8Values& AValues)
{
    // (name, always written)
    const auto element = [&](const char* AName, bool AAlways) {
        const QString name = QString::fromLatin1(AName);
        const QString value = Cit8Trimmed(AValues, QStringLiteral("Podmiot.") + name);
        // A required element without a value is still written, as an empty element; only optional
        // ones disappear.
        if (AAlways || !value.isEmpty())
            AOut.Value(4, name, value);
    };
    // The order of the calls is the order of the elements in the file, and it differs by kind of
    // address: the postal code comes before the town abroad and last in a Polish address.
    if (Cit8ForeignAddress(AValues)) {
        AOut.Line(3, QStringLiteral("<AdresZagr>"));
        AOut.Value(4, QStringLiteral("KodKraju"), KrCit8ValueOf(AValues, QStringLiteral("Podmiot.KodKraju")));
        element("KodPocztowy", false);
        element("Miejscowosc", true);
        element("Ulica", false);
        element("NrDomu", false);
        element("NrLokalu", false);
        AOut.Line(3, QStringLiteral("</AdresZagr>"));
        return;
    }
    AOut.Line(3, QStringLiteral("<AdresPol>"));
    // Written as a constant because this branch also serves an empty country code and one in small
    // letters.
    AOut.Value(4, QStringLiteral("KodKraju"), QStringLiteral("PL"));
    element("Wojewodztwo", true);
    element("Powiat", true);
    element("Gmina", true);
    element("Ulica", false);
    element("NrDomu", true);
    element("NrLokalu", false);
    element("Miejscowosc", true);
    element("KodPocztowy", true);
    AOut.Line(3, QStringLiteral("</AdresPol>"));
}

// Walks the template's positions, not the stored values, so the template alone sets the order and
// a stored key it does not know is not written. The main part's values are kept under the bare
// position name, those of an attachment under a key made from part code and name. Empty values
// produce no element.
void Cit8Positions(TCit8XmlLines& AOut, int ALevel, const TKrCit8Part& APart, bool AMain, const QString& APrefix,
                   const TKrCit8Values& AValues)
{
    for (const TKrCit8Position& p : APart.Positions) {
        const QString key = AMain ? p.Name : KrCit8ValueKey(APart.Code, p.Name);
        const QString value = KrCit8ValueOf(AValues, key);
        if (!value.isEmpty())
            AOut.Value(ALevel, APrefix + p.Name, value);
    }
}

} // namespace

// Serves attribute values as well as element texts, which is why the quotation mark has to be
// escaped too.
QString KrCit8XmlEscape(const QString& AText)
{
    return XmlEscaped(AText, xefQuote);
}

QString BuildKrCit8Xml(const TKrCit8Form& AForm, const TKrCit8Return& AReturn)
{
    // Checked first, because the main part is taken from the template right below.
    if (!AForm.HasParts())
        throw EKrCit8Error(QStringLiteral("Wzór zeznania CIT-8 bez formularza głównego."));
    const TKrCit8Part& main = AForm.MainPart();
    const TKrCit8Values& values = AReturn.Values;
    const QString from = KrCit8DateText(AReturn.DateFrom);
    const QString to = KrCit8DateText(AReturn.DateTo);
    // Pointers into the template's own part list; they hold because the template is not changed
    // during the call.
    QList<const TKrCit8Part*> filled;
    // The main part's namespace is the default one, so its elements go without a prefix; the etd
    // prefix is needed for the taxpayer's NIP and name.
    QString root = u'<' + main.ElementName + QStringLiteral(" xmlns=\"") + main.Namespace + QStringLiteral("\" xmlns:etd=\"") +
                   AForm.EtdNamespace + u'"';
    // The attachments are chosen before the first line is written, since the root element has to
    // declare the prefix of each one used further down. The first part is passed over, as the main
    // part has its own section.
    for (qsizetype i = 1; i < AForm.Parts.size(); ++i)
        if (Cit8PartFilled(AForm.Parts[i], values)) {
            filled.append(&AForm.Parts[i]);
            root += QStringLiteral(" xmlns:") + AForm.Parts[i].Prefix + QStringLiteral("=\"") + AForm.Parts[i].Namespace + u'"';
        }
    root += u'>';

    TCit8XmlLines out;
    out.Line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    out.Line(0, root);
    out.Line(1, QStringLiteral("<Naglowek>"));
    // Both arguments go into one arg call, which fills %1 and %2 together; a percent sign inside
    // the system code is therefore not taken for a placeholder.
    out.Value(2,
              QStringLiteral("KodFormularza kodSystemowy=\"%1\" kodPodatku=\"CIT\" rodzajZobowiazania=\"Z\" wersjaSchemy=\"%2\"")
                  .arg(KrCit8XmlEscape(main.SystemCode), KrCit8XmlEscape(main.SchemaVersion)),
              QStringLiteral("KodFormularza"), main.FormCode);
    out.Value(2, QStringLiteral("WariantFormularza"), QString::number(main.Variant));
    out.Value(2, QStringLiteral("CelZlozenia poz=\"P_7\""), QStringLiteral("CelZlozenia"),
              AReturn.Purpose == c8pCorrection ? QStringLiteral("2") : QStringLiteral("1"));
    out.Value(2, QStringLiteral("OkresOd poz=\"P_4\""), QStringLiteral("OkresOd"), from);
    out.Value(2, QStringLiteral("OkresDo poz=\"P_5\""), QStringLiteral("OkresDo"), to);
    out.Value(2, QStringLiteral("KodUrzedu"), KrCit8ValueOf(values, QStringLiteral("Naglowek.KodUrzedu")));
    out.Line(1, QStringLiteral("</Naglowek>"));
    out.Line(1, QStringLiteral("<Podmiot1 rola=\"Podatnik\">"));
    out.Line(2, QStringLiteral("<OsobaNiefizyczna>"));
    out.Value(3, QStringLiteral("etd:NIP"), KrCit8ValueOf(values, QStringLiteral("Podmiot.NIP")));
    out.Value(3, QStringLiteral("etd:PelnaNazwa"), Cit8Trimmed(values, QStringLiteral("Podmiot.PelnaNazwa")));
    out.Line(2, QStringLiteral("</OsobaNiefizyczna>"));
    out.Line(2, QStringLiteral("<AdresSiedziby rodzajAdresu=\"RAD\">"));
    Cit8Address(out, values);
    out.Line(2, QStringLiteral("</AdresSiedziby>"));
    out.Line(1, QStringLiteral("</Podmiot1>"));
    out.Line(1, QStringLiteral("<PozycjeSzczegolowe>"));
    Cit8Positions(out, 2, main, true, QString(), values);
    out.Line(1, QStringLiteral("</PozycjeSzczegolowe>"));
    out.Value(1, QStringLiteral("Pouczenia"), QStringLiteral("1"));
    // Without a filled attachment the enclosing element is left out altogether, not written empty.
    if (!filled.isEmpty()) {
        out.Line(1, QStringLiteral("<Zalaczniki>"));
        for (const TKrCit8Part* part : filled) {
            const QString p = part->Prefix + u':';
            out.Line(2, u'<' + p + part->ElementName + u'>');
            out.Line(3, u'<' + p + QStringLiteral("Naglowek>"));
            out.Value(4,
                      p + QStringLiteral("KodFormularza kodSystemowy=\"%1\" wersjaSchemy=\"%2\"")
                              .arg(KrCit8XmlEscape(part->SystemCode), KrCit8XmlEscape(part->SchemaVersion)),
                      p + QStringLiteral("KodFormularza"), part->FormCode);
            out.Value(4, p + QStringLiteral("WariantFormularza"), QString::number(part->Variant));
            // Only some attachments carry a period in their heading; it is then the same period as
            // that of the return.
            if (part->HasPeriod) {
                out.Value(4, p + QStringLiteral("OkresOd poz=\"P_4\""), p + QStringLiteral("OkresOd"), from);
                out.Value(4, p + QStringLiteral("OkresDo poz=\"P_5\""), p + QStringLiteral("OkresDo"), to);
            }
            out.Line(3, QStringLiteral("</") + p + QStringLiteral("Naglowek>"));
            out.Line(3, u'<' + p + QStringLiteral("PozycjeSzczegolowe>"));
            Cit8Positions(out, 4, *part, false, p, values);
            out.Line(3, QStringLiteral("</") + p + QStringLiteral("PozycjeSzczegolowe>"));
            out.Line(2, QStringLiteral("</") + p + part->ElementName + u'>');
        }
        out.Line(1, QStringLiteral("</Zalaczniki>"));
    }
    out.Line(0, QStringLiteral("</") + main.ElementName + u'>');
    return out.Text();
}

QString KrCit8FileName(const TKrCit8Return& AReturn)
{
    // The NIP may be typed by hand: nothing of it may lead the name out of its folder.
    QString nip;
    // Other characters are dropped, not replaced: "12/34 A-5" becomes "1234A-5".
    for (QChar c : KrCit8ValueOf(AReturn.Values, QStringLiteral("Podmiot.NIP")))
        if (c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'-')
            nip += c;
    int y = 0, m = 0, d = 0;
    // The year is the one in which the period ends, so a period from July 2024 to June 2025 gives
    // 2025. Two corrections of the same year get the same name.
    DecodeDate(AReturn.DateTo, y, m, d);
    return QStringLiteral("CIT-8_%1_%2%3.xml")
        .arg(nip, QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0')),
             AReturn.Purpose == c8pCorrection ? QStringLiteral("_korekta") : QString());
}

void SaveKrCit8Xml(const QString& AXml, const QString& AFileName)
{
    const QByteArray bytes = AXml.toUtf8();
    TFileStream file(AFileName, TFileStream::TMode::fmCreate);
    file.WriteBuffer(bytes.constData(), bytes.size());
}

QStringList KrCit8XmlLines(const QString& AXml)
{
    // Splitting an empty text would give one empty line, whereas an empty document has none.
    if (AXml.isEmpty())
        return {};
    // CR LF stands first so that the pair counts as one break; with the single characters first it
    // would yield an extra empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = AXml.split(breaks);
    // "a", CR LF, "b", CR LF splits into "a", "b" and an empty piece, and two lines are left.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast(); // the break after the last line ends it, it opens no line
    return lines;
}

bool KrCit8SchemaAvailable(const TKrCit8Form& AForm)
{
    return AForm.HasParts() && TXmlSchemaValidator::IsFileAvailable(AForm.MainSchema, GCit8Schemas);
}

QString CheckKrCit8Xml(const TKrCit8Form& AForm, const QString& AXml)
{
    // A missing schema is reported as a message, because an empty result would mean that the
    // return had passed the check.
    if (!KrCit8SchemaAvailable(AForm))
        return Format(QStringLiteral("Brak schematu XSD wzoru %s (%s) w schematach programu - nie można sprawdzić zgodności zeznania."),
                      AForm.Name, AForm.MainSchema);
    return TXmlSchemaValidator::ValidateFile(AXml, AForm.MainSchema, GCit8Schemas, QString(), false).Error;
}

QString KrCit8SchemaNote(const TKrCit8Form& AForm)
{
    // Without a schema there was no check to remark on, so the note stays empty and CheckKrCit8Xml
    // gives the message.
    return KrCit8SchemaAvailable(AForm) ? StandInCheckText(TXmlSchemaValidator::StandInsOf(AForm.MainSchema, GCit8Schemas)) : QString();
}

TXmlSchemaRepository* KrCit8SchemaRepository()
{
    return GCit8Schemas;
}

void SetKrCit8SchemaRepository(TXmlSchemaRepository* ARepository)
{
    GCit8Schemas = ARepository;
}
