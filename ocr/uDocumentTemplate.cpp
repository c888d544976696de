/*
 * Writes a supplier template to JSON and reads it back, and picks the template that fits a
 * document by tax number. The writer builds the text by hand; the reader first passes it through
 * DtMarkDecimalNumbers, so the value readers can still tell 2.0 from 2. The search compares
 * normalised numbers and tries its sources in order: the document's number, the proposal's, then
 * those found in the text.
 */
#include "ocr/uDocumentTemplate.h"

#include "platform/rtl/Format.h"
#include "users/uRememberedLogin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <charconv>
#include <limits>

namespace {

// The position of a name is the ordinal of its TDocumentProposalField: the writer indexes this
// list by the enum and the reader casts the found position back, so a new name must follow the
// enum's order.
const QStringList& DtFieldNames()
{
    static const QStringList names{"kind", "number", "date", "nip", "contractor", "amount", "currency", "ksef"};
    return names;
}

const QStringList& DtAnchorKindNames()
{
    static const QStringList names{"none", "left", "above"};
    return names;
}

// Shortest text that reads back as the same double; a full stop, never a locale.
QString DtNumber(double AValue)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString DtFraction(double AValue)
{
    // Rounding comes before the shortest form: 0.1234567 is written as 0.12346, and 0.00001 as
    // 1e-05, which the reader accepts as a decimal.
    return DtNumber(RoundFraction5(AValue));
}

QString DtBox(const TDocumentTemplateBox& ABox)
{
    return u'[' + DtFraction(ABox.Left) + u',' + DtFraction(ABox.Top) + u',' + DtFraction(ABox.Right) + u',' + DtFraction(ABox.Bottom) +
           u']';
}

QString DtTableJson(const TDocumentTableTemplate& ATable)
{
    QString out = QStringLiteral("{\"page\":") + QString::number(ATable.Page) + QStringLiteral(",\"header\":") +
                  ProtectedJsonString(ATable.Header) + QStringLiteral(",\"headerLeft\":") + DtFraction(ATable.HeaderLeft) +
                  QStringLiteral(",\"headerTop\":") + DtFraction(ATable.HeaderTop) + QStringLiteral(",\"columns\":[");
    for (qsizetype i = 0; i < ATable.Columns.size(); ++i) {
        const TDocumentLineColumn& c = ATable.Columns[i];
        if (i > 0)
            out += u',';
        out += QStringLiteral("{\"kind\":") + ProtectedJsonString(ColumnKindName(c.Kind)) + QStringLiteral(",\"left\":") +
               DtFraction(c.Left) + QStringLiteral(",\"right\":") + DtFraction(c.Right) + u'}';
    }
    return out + QStringLiteral("]}");
}

// The JSON reader keeps no trace of how a number was written (2.0 and 1e2 read as integers), so before
// parsing every number written with a fraction or an exponent becomes a string marked by this character,
// and the readers below tell the two kinds apart.
constexpr char16_t DtDecimalMark = 0x0001;

QString DtMarkDecimalNumbers(const QString& AText)
{
    QString out;
    out.reserve(AText.size() + 16);
    bool inString = false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (inString) {
            out += c;
            // The character after a backslash is copied unread, so an escaped quote does not end
            // the string and digits inside strings stay as they are.
            if (c == u'\\' && i + 1 < AText.size())
                out += AText[++i];
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"') {
            inString = true;
            out += c;
            continue;
        }
        if (c != u'-' && !(c >= u'0' && c <= u'9')) {
            out += c;
            continue;
        }
        qsizetype end = i + 1;
        bool decimal = false;
        while (end < AText.size() && QStringLiteral("0123456789.eE+-").contains(AText[end])) {
            decimal = decimal || AText[end] == u'.' || AText[end] == u'e' || AText[end] == u'E';
            ++end;
        }
        const QString token = AText.mid(i, end - i);
        // The mark is written as a JSON escape, since a raw control character is not allowed
        // inside a JSON string: 2.0 becomes a string of the mark followed by 2.0, while 2 is
        // copied unchanged.
        out += decimal ? QStringLiteral("\"\\u0001") + token + u'"' : token;
        i = end - 1;
    }
    return out;
}

bool DtIsDecimal(const QJsonValue& AValue)
{
    return AValue.isString() && AValue.toString().startsWith(QChar(DtDecimalMark));
}

bool DtIsNumber(const QJsonValue& AValue)
{
    return AValue.isDouble() || DtIsDecimal(AValue);
}

// An integer member: 0 when missing or not a number; a fraction, an exponent or a value beyond 32 bits
// is no integer and ends the reading.
int32_t DtInteger(const QJsonValue& AValue, const QString& AMember)
{
    if (!DtIsNumber(AValue))
        return 0;
    if (!DtIsDecimal(AValue)) {
        // A number with no exact 64-bit integer value yields the default, which fails the 32-bit
        // check and so reaches the throw below.
        const qint64 n = AValue.toInteger(std::numeric_limits<qint64>::max());
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(n);
    }
    const QString written = DtIsDecimal(AValue) ? AValue.toString().mid(1) : DtNumber(AValue.toDouble());
    throw EConvertError(Format(QStringLiteral("Wzorzec dostawcy: wartość \"%s\" w polu \"%s\" nie jest liczbą całkowitą."), written,
                               AMember));
}

// Numbers are accepted as text too, and a marked one keeps its written form: 1.50 gives "1.50",
// not "1.5". A boolean, null or missing value gives an empty text.
QString DtText(const QJsonValue& AValue)
{
    if (DtIsDecimal(AValue))
        return AValue.toString().mid(1);
    if (AValue.isString())
        return AValue.toString();
    return AValue.isDouble() ? DtNumber(AValue.toDouble()) : QString();
}

// Unlike DtInteger it does not throw: plain text, a missing member or an unreadable number gives
// 0.
double DtDouble(const QJsonValue& AValue)
{
    if (DtIsDecimal(AValue)) {
        bool ok = false;
        const double value = AValue.toString().mid(1).toDouble(&ok);
        return ok ? value : 0.0;
    }
    return AValue.isDouble() ? AValue.toDouble() : 0.0;
}

// Fewer than four elements give a default box; elements past the fourth are ignored.
TDocumentTemplateBox DtReadBox(const QJsonValue& AValue)
{
    const QJsonArray a = AValue.toArray();
    if (!AValue.isArray() || a.size() < 4)
        return {};
    return TDocumentTemplateBox{DtDouble(a[0]), DtDouble(a[1]), DtDouble(a[2]), DtDouble(a[3])};
}

// Expects a cleared table, because columns are appended, and leaves it so when the value is no
// object. A column of unknown kind is skipped alone, while a fractional page number ends the whole
// reading with EConvertError.
void DtReadTable(const QJsonValue& AValue, TDocumentTableTemplate& ATable)
{
    if (!AValue.isObject())
        return;
    const QJsonObject o = AValue.toObject();
    ATable.Page = DtInteger(o.value(QLatin1String("page")), QStringLiteral("table.page"));
    ATable.Header = DtText(o.value(QLatin1String("header")));
    ATable.HeaderLeft = DtDouble(o.value(QLatin1String("headerLeft")));
    ATable.HeaderTop = DtDouble(o.value(QLatin1String("headerTop")));
    for (const QJsonValue& element : o.value(QLatin1String("columns")).toArray()) {
        TDocumentLineColumn column;
        if (!element.isObject() || !TryColumnKindFromName(element.toObject().value(QLatin1String("kind")).toString(), column.Kind))
            continue;
        column.Left = DtDouble(element.toObject().value(QLatin1String("left")));
        column.Right = DtDouble(element.toObject().value(QLatin1String("right")));
        ATable.Columns << column;
    }
}

int DtNameIndex(const QStringList& ANames, const QString& AName)
{
    for (qsizetype i = 0; i < ANames.size(); ++i)
        if (AName.compare(ANames[i], Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

TDocumentProposalFields TDocumentTemplate::FieldSet() const
{
    TDocumentProposalFields set;
    for (const TDocumentTemplateField& f : Fields)
        set.Include(f.Field);
    return set;
}

QString TDocumentTemplate::FieldsText() const
{
    TDocumentProposalFields set = FieldSet();
    set.Exclude(TDocumentProposalField::dpfNip);
    QString text = ProposalFieldsCaption(set);
    if (!Table.IsEmpty())
        text = text.isEmpty() ? QStringLiteral("pozycje") : text + QStringLiteral(", pozycje");
    return text;
}

bool TDocumentTemplate::HasDocument(int32_t AId) const
{
    return AId > 0 && Documents.contains(AId);
}

// Ids are kept in order of adding: a known one keeps its place, and above the limit the ones added
// first drop out. The loop also shortens a list that was already longer than the limit.
void TDocumentTemplate::AddDocument(int32_t AId)
{
    if (AId < 1 || Documents.contains(AId))
        return;
    Documents << AId;
    while (Documents.size() > DocumentTemplateMaxDocuments)
        Documents.removeFirst();
}

// Name and Nip are not part of the JSON, and TemplateFromJson leaves them as they stand, so they
// must be kept elsewhere.
QString TemplateToJson(const TDocumentTemplate& ATemplate)
{
    QString out = QStringLiteral("{\"ver\":1,\"fields\":[");
    for (qsizetype i = 0; i < ATemplate.Fields.size(); ++i) {
        const TDocumentTemplateField& f = ATemplate.Fields[i];
        if (i > 0)
            out += u',';
        out += QStringLiteral("{\"field\":") + ProtectedJsonString(DtFieldNames()[static_cast<int>(f.Field)]) +
               QStringLiteral(",\"value\":") + ProtectedJsonString(f.Value) + QStringLiteral(",\"anchorKind\":") +
               ProtectedJsonString(DtAnchorKindNames()[static_cast<int>(f.AnchorKind)]) + QStringLiteral(",\"anchor\":") +
               ProtectedJsonString(f.Anchor) + QStringLiteral(",\"anchorBox\":") + DtBox(f.AnchorBox) + QStringLiteral(",\"page\":") +
               QString::number(f.Page) + QStringLiteral(",\"box\":") + DtBox(f.Box) + QStringLiteral(",\"words\":") +
               QString::number(f.WordCount) + QStringLiteral(",\"hits\":") + QString::number(f.Hits) + u'}';
    }
    out += u']';
    if (!ATemplate.Table.IsEmpty())
        out += QStringLiteral(",\"table\":") + DtTableJson(ATemplate.Table);
    out += QStringLiteral(",\"documents\":[");
    for (qsizetype i = 0; i < ATemplate.Documents.size(); ++i)
        out += (i > 0 ? QStringLiteral(",") : QString()) + QString::number(ATemplate.Documents[i]);
    return out + QStringLiteral("]}");
}

// Fields, table and documents are cleared first, so a blank text or one that is no JSON object
// returns false with all three empty. Field entries that are no objects or bear an unknown name
// are passed over, but a fractional or too large integer member throws EConvertError, which
// callers must expect with the template partly filled.
bool TemplateFromJson(TDocumentTemplate& ATemplate, const QString& AText)
{
    ATemplate.Fields.clear();
    ATemplate.Table.Clear();
    ATemplate.Documents.clear();
    if (OcrTrimText(AText).isEmpty())
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(DtMarkDecimalNumbers(AText).toUtf8());
    if (!document.isObject())
        return false;
    const QJsonObject root = document.object();
    for (const QJsonValue& element : root.value(QLatin1String("fields")).toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        const int field = DtNameIndex(DtFieldNames(), o.value(QLatin1String("field")).toString());
        if (field < 0)
            continue;
        TDocumentTemplateField f;
        f.Field = static_cast<TDocumentProposalField>(field);
        f.Value = DtText(o.value(QLatin1String("value")));
        // An unknown or missing anchor kind gives index -1, raised to 0, which is "none".
        f.AnchorKind = static_cast<TDocumentAnchorKind>(std::max(0, DtNameIndex(DtAnchorKindNames(), o.value(QLatin1String("anchorKind")).toString())));
        f.Anchor = DtText(o.value(QLatin1String("anchor")));
        f.AnchorBox = DtReadBox(o.value(QLatin1String("anchorBox")));
        f.Page = DtInteger(o.value(QLatin1String("page")), QStringLiteral("page"));
        f.Box = DtReadBox(o.value(QLatin1String("box")));
        f.WordCount = DtInteger(o.value(QLatin1String("words")), QStringLiteral("words"));
        f.Hits = DtInteger(o.value(QLatin1String("hits")), QStringLiteral("hits"));
        ATemplate.Fields << f;
    }
    DtReadTable(root.value(QLatin1String("table")), ATemplate.Table);
    for (const QJsonValue& element : root.value(QLatin1String("documents")).toArray())
        if (DtIsNumber(element))
            ATemplate.Documents << DtInteger(element, QStringLiteral("documents"));
    return true;
}

TDocumentTemplateBox PageFractionBox(const TOcrRect& ARect, int32_t AWidth, int32_t AHeight)
{
    // The lower bound of 1 avoids division by zero for a page without size, and the double type
    // keeps the fraction: 250 of 1000 gives 0.25.
    const double w = std::max(AWidth, 1);
    const double h = std::max(AHeight, 1);
    return TDocumentTemplateBox{RoundFraction5(ARect.Left / w), RoundFraction5(ARect.Top / h), RoundFraction5(ARect.Right / w),
                                RoundFraction5(ARect.Bottom / h)};
}

// Brings differently written numbers to one form, so they can be compared: "pl 111-222-33-44"
// becomes "1112223344".
QString NormalizeTaxId(const QString& AText)
{
    QString text = OcrTrimText(AText);
    text.remove(u'-');
    text.remove(u' ');
    text = text.toUpper();
    // PL is cut off only when ten characters follow; other country prefixes stay part of the
    // number.
    if (text.startsWith(QLatin1String("PL")) && text.size() == 12)
        text.remove(0, 2);
    return text;
}

// Expects a normalised number: a leading digit means NIP, while a country prefix, and also an
// empty text, gives VAT UE.
QString TaxIdKindText(const QString& ATaxId)
{
    return !ATaxId.isEmpty() && ATaxId[0] >= u'0' && ATaxId[0] <= u'9' ? QStringLiteral("NIP") : QStringLiteral("VAT UE");
}

QString TemplateCaption(const TDocumentTemplate& ATemplate)
{
    const QString name = ATemplate.Name.trimmed();
    // The three-argument arg fills all places in one pass, so a "%2" inside a supplier's name is
    // not replaced.
    return QStringLiteral("%1 (%2 %3)").arg(name.isEmpty() ? QStringLiteral("bez nazwy") : name, TaxIdKindText(ATemplate.Nip), ATemplate.Nip);
}

// ATaxId must come normalised already, since only the template's own number is normalised here.
// The first match is copied out; without one ATemplate stays untouched.
bool FindTemplateByTaxId(const QList<TDocumentTemplate>& ATemplates, const QString& ATaxId, TDocumentTemplate& ATemplate)
{
    // An empty number would otherwise match a template that has no Nip.
    if (ATaxId.isEmpty())
        return false;
    for (const TDocumentTemplate& t : ATemplates)
        if (NormalizeTaxId(t.Nip).compare(ATaxId, Qt::CaseInsensitive) == 0) {
            ATemplate = t;
            return true;
        }
    return false;
}

bool FindTemplateForDocument(const QList<TDocumentTemplate>& ATemplates, const QString& AText, const QString& AOwnNip,
                             const QString& ADocumentNip, const TDocumentProposal& AProposal, TDocumentTemplate& ATemplate)
{
    if (ATemplates.isEmpty())
        return false;
    const QString own = NormalizeTaxId(AOwnNip);
    const QString documentNip = NormalizeTaxId(ADocumentNip);
    // The document's number is tried first, unless it equals the own number, which does not point
    // to the supplier.
    if (documentNip != own && FindTemplateByTaxId(ATemplates, documentNip, ATemplate))
        return true;
    if (AProposal.Fields.Contains(TDocumentProposalField::dpfNip) &&
        FindTemplateByTaxId(ATemplates, NormalizeTaxId(AProposal.ContractorNip), ATemplate))
        return true;
    // As a last resort the numbers in the text are tried in the order TaxIdsInText returns them,
    // and the first one with a template wins.
    for (const QString& candidate : TaxIdsInText(AText, AOwnNip)) {
        const QString id = NormalizeTaxId(candidate);
        if (id != own && FindTemplateByTaxId(ATemplates, id, ATemplate))
            return true;
    }
    return false;
}
