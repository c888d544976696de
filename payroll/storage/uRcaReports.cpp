/*
 * Turns a KEDU XML file into a flat list of insured persons' months. ReadRcaFile checks the size
 * and reads the bytes, ParseRcaReports parses them and finds the ZUSRCA elements, and ReadReport
 * appends one entry per person block to the shared result. A file that is too large, unreadable,
 * not XML or without a ZUSRCA element ends in EPayrollError. Inside a report the reading is
 * lenient: missing texts become empty and unreadable numbers become zero, so the caller has to
 * judge the entries.
 */
#include "payroll/storage/uRcaReports.h"

#include "payroll/storage/uKeduXml.h"

#include "payroll/model/uPayrollTypes.h"
#include "platform/rtl/Format.h"
#include "platform/xml/Xml.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool SameName(const TXmlNode& ANode, const char* AName)
{
    return ImportNamed(ANode, QLatin1StringView(AName));
}

// The first element child of that local name, any case, any prefix.
TXmlNode Child(const TXmlNode& AParent, const char* AName)
{
    return ImportChild(AParent, QLatin1StringView(AName));
}

// A missing element and an empty one both give an empty text, so callers need no null test.
QString TextOf(const TXmlNode& ANode)
{
    return ANode.IsNull() ? QString() : ANode.Text().trimmed();
}

// Goes down one child per name: {"p3", "p1"} reads p1 inside p3.
QString TextAt(const TXmlNode& AParent, std::initializer_list<const char*> APath)
{
    TXmlNode n = AParent;
    for (const char* name : APath)
        n = Child(n, name);
    return TextOf(n);
}

// Accepts a decimal comma and grouping spaces, ordinary or non-breaking: "1 234,56" becomes
// "1234.56". Text that is still no amount gives zero.
Currency AmountOf(const QString& AText)
{
    QString t = AText;
    t.replace(u',', u'.');
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    Currency c;
    return Currency::TryFromString(t, c) ? c : Currency();
}

// Zero also stands for unreadable text; a zero denominator later means that no work time was
// given.
int IntegerOf(const QString& AText)
{
    bool ok = false;
    const int v = AText.toInt(&ok);
    return ok ? v : 0;
}

// 2024-03 and 202403 read year first, 032024 and 03-2024 month first; six digits in all.
bool ReadPeriod(const QString& AText, int& AYear, int& AMonth)
{
    const QString trimmed = AText.trimmed();
    QString digits;
    for (const QChar c : trimmed)
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
    if (digits.size() != 6)
        return false;
    // A dash at the fifth character settles "2024-03". Without it the first two digits decide: 20
    // in "202403" cannot be a month, while 03 in "032024" can.
    bool yearFirst = trimmed.size() >= 5 && trimmed[4] == u'-';
    if (!yearFirst)
        yearFirst = digits.left(2).toInt() > 12;
    AYear = yearFirst ? digits.left(4).toInt() : digits.mid(2, 4).toInt();
    AMonth = yearFirst ? digits.mid(4, 2).toInt() : digits.left(2).toInt();
    // The output values may already be overwritten when this is false, so use them only after a
    // true result.
    return AYear >= 2000 && AYear <= 2099 && AMonth >= 1 && AMonth <= 12;
}

// Adds the persons of one report to AOut, all with the report's own month.
void ReadReport(const TXmlNode& AReport, TRcaMonths& AOut)
{
    const TXmlNode period = Child(Child(AReport, "I"), "p1");
    int year = 0, month = 0;
    // The month is looked for in p2 inside p1 first, then in the text of p1 itself. A report with
    // neither adds no entries.
    if (!ReadPeriod(TextOf(Child(period, "p2")), year, month) && !ReadPeriod(TextOf(period), year, month))
        return;
    // Walks the siblings because III repeats, once per insured person; a block without A or B is
    // passed over.
    for (TXmlNode person = AReport.FirstElementChild(); !person.IsNull(); person = person.NextElementSibling()) {
        if (!SameName(person, "III"))
            continue;
        const TXmlNode a = Child(person, "A");
        const TXmlNode b = Child(person, "B");
        if (a.IsNull() || b.IsNull())
            continue;
        TRcaMonth r;
        r.LastName = TextAt(a, {"p1"});
        r.FirstName = TextAt(a, {"p2"});
        // The number in p4 is taken as a PESEL only when p3 says "P"; another kind of identifier
        // leaves Pesel empty.
        if (TextAt(a, {"p3"}).compare(QStringLiteral("P"), Qt::CaseInsensitive) == 0)
            r.Pesel = TextAt(a, {"p4"});
        r.Year = year;
        r.Month = month;
        const TXmlNode title = Child(b, "p1");
        r.InsuranceCode = TextAt(title, {"p1"}) + TextAt(title, {"p2"}) + TextAt(title, {"p3"});
        // The title code normally comes in three child elements, joined above. When they are
        // empty, the element's own text is used without its white space, so "01 10 00" becomes
        // "011000".
        if (r.InsuranceCode.isEmpty()) {
            r.InsuranceCode = TextOf(title);
            r.InsuranceCode.remove(QRegularExpression(QStringLiteral("\\s")));
        }
        r.WorkTimeNumerator = IntegerOf(TextAt(b, {"p3", "p1"}));
        r.WorkTimeDenominator = IntegerOf(TextAt(b, {"p3", "p2"}));
        r.PensionBase = AmountOf(TextAt(b, {"p4"}));
        r.SicknessBase = AmountOf(TextAt(b, {"p5"}));
        r.HealthBase = AmountOf(TextAt(person, {"C", "p1"}));
        AOut.append(r);
    }
}

} // namespace

void ThrowKeduFileTooLarge(const QString& AFileName)
{
    throw EPayrollError(QStringLiteral("%1 nie jest poprawnym plikiem XML: %2")
                            .arg(QFileInfo(AFileName).fileName(), QStringLiteral("plik ma więcej niż %1 MiB").arg(RcaMaxFileBytes / (1024 * 1024))));
}

TXmlDocument ParseKeduXml(const QByteArray& AXml, const QString& AFileName)
{
    try {
        // A leading byte-order mark is allowed by the parser; a DOCTYPE is refused, nothing external is read.
        return TXmlDocument::ParseForReading(AXml, RcaMaxFileBytes, TXmlDocument::TLayout::Dropped);
    } catch (const EXmlError& e) {
        throw EPayrollError(QStringLiteral("%1 nie jest poprawnym plikiem XML: %2").arg(QFileInfo(AFileName).fileName(), e.Message().trimmed()));
    }
}

TRcaMonths ReadRcaFile(const QString& AFileName)
{
    QFile f(AFileName);
    // Tested before opening, so an oversized file is not loaded into memory.
    if (f.size() > RcaMaxFileBytes)
        ThrowKeduFileTooLarge(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EPayrollError(Format(QStringLiteral("Nie można odczytać pliku %s: %s"), QFileInfo(AFileName).fileName(), f.errorString()));
    // One byte over the limit is requested on purpose: if the file holds more than its size told,
    // ParseRcaReports sees the excess and refuses it instead of parsing a cut-off document.
    return ParseRcaReports(f.read(RcaMaxFileBytes + 1), AFileName);
}

TRcaMonths ParseRcaReports(const QByteArray& AXml, const QString& AFileName)
{
    const QString shortName = QFileInfo(AFileName).fileName();
    if (AXml.size() > RcaMaxFileBytes)
        ThrowKeduFileTooLarge(AFileName);
    const TXmlDocument doc = ParseKeduXml(AXml, AFileName);
    const TXmlNode root = doc.Root();
    std::vector<TXmlNode> reports;
    // The report may be the root itself or a direct child of the root; deeper levels are not
    // searched.
    if (SameName(root, "ZUSRCA"))
        reports.push_back(root);
    else
        for (TXmlNode n = root.FirstElementChild(); !n.IsNull(); n = n.NextElementSibling())
            if (SameName(n, "ZUSRCA"))
                reports.push_back(n);
    if (reports.empty())
        throw EPayrollError(
            Format(QStringLiteral("%s nie zawiera raportów ZUS RCA (plik KEDU z Płatnika albo programu płacowego)."), shortName));
    // Reports without a readable month or person give an empty list here, not an error.
    TRcaMonths result;
    for (const TXmlNode& report : reports)
        ReadReport(report, result);
    return result;
}
