// The declaration printout read back from a stored JPK_V7M of 100,000 sales rows (about 43 MB) by
// DeclarationFromFile, beside xmllint reading the same Deklaracja and Naglowek values by XPath from the same
// file; the values of both are compared. Then the register printout of 20,000 entries laid out and saved as
// PDF, with the page count of the print model beside the one pdfinfo reads from the file.
// Usage: bench_jpk_vat_prints [rows] [register entries]

#include "bench/BenchReference.h"
#include "vat/windows/uJpkVatPrints.h"

#include "ui/print/uPrintReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// The prefix, the attribute on KodFormularzaDekl and the &amp; in P_61 make both readers drop
// prefixes, skip attributes and decode an entity before their values can agree. The fragment holds
// a Naglowek of its own, so that element name occurs twice in the finished file.
const char* const JpkPrintsBenchDeclaration =
    "    <tns:Naglowek><tns:KodFormularzaDekl kodSystemowy=\"VAT-7 (23)\">VAT-7</tns:KodFormularzaDekl><tns:WariantFormularzaDekl>23"
    "</tns:WariantFormularzaDekl></tns:Naglowek>\r\n    <tns:PozycjeSzczegolowe>\r\n      <tns:P_19>4123456</tns:P_19>\r\n"
    "      <tns:P_20>948395</tns:P_20>\r\n      <tns:P_37>4123456</tns:P_37>\r\n      <tns:P_38>948395</tns:P_38>\r\n"
    "      <tns:P_42>100000</tns:P_42>\r\n      <tns:P_43>23000</tns:P_43>\r\n      <tns:P_48>23000</tns:P_48>\r\n"
    "      <tns:P_51>925395</tns:P_51>\r\n      <tns:P_61>PIT &amp; CIT</tns:P_61>\r\n    </tns:PozycjeSzczegolowe>\r\n"
    "    <tns:Pouczenia>1</tns:Pouczenia>\r\n";

// Builds the whole file in memory, header and declaration first and the sales rows after them.
// ARows therefore changes the length of the text behind the values to be read, but not the values
// themselves.
QString JpkPrintsBenchFile(int ARows)
{
    QString text;
    // Room for about 420 characters a row plus the fixed parts, so that the text is not
    // reallocated over and over while it grows. The cast comes before the multiplication to keep
    // the product out of int. It is a capacity, not a limit.
    text.reserve(static_cast<qsizetype>(ARows) * 420 + 8192);
    text += QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<tns:JPK xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/09/13/eD/"
        "DefinicjeTypy/\" xmlns:tns=\"http://crd.gov.pl/wzor/2025/12/19/14090/\">\r\n  <tns:Naglowek>\r\n    <tns:KodFormularza "
        "kodSystemowy=\"JPK_V7M (3)\" wersjaSchemy=\"1-0E\">JPK_VAT</tns:KodFormularza>\r\n    <tns:WariantFormularza>3</tns:WariantFormularza>\r\n"
        "    <tns:DataWytworzeniaJPK>2026-04-10T10:00:00</tns:DataWytworzeniaJPK>\r\n    <tns:NazwaSystemu>QEV Solvik</tns:NazwaSystemu>\r\n"
        "    <tns:CelZlozenia poz=\"P_7\">1</tns:CelZlozenia>\r\n    <tns:KodUrzedu>1471</tns:KodUrzedu>\r\n    <tns:Rok>2026</tns:Rok>\r\n"
        "    <tns:Miesiac>3</tns:Miesiac>\r\n  </tns:Naglowek>\r\n  <tns:Podmiot1 rola=\"Podatnik\">\r\n    <tns:OsobaNiefizyczna>\r\n"
        "      <etd:NIP>5265877635</etd:NIP>\r\n      <etd:PelnaNazwa>Alfa sp. z o.o.</etd:PelnaNazwa>\r\n      <tns:Email>biuro@alfa.pl</tns:Email>\r\n"
        "    </tns:OsobaNiefizyczna>\r\n  </tns:Podmiot1>\r\n  <tns:Deklaracja>\r\n");
    text += QString::fromUtf8(JpkPrintsBenchDeclaration);
    text += QStringLiteral("  </tns:Deklaracja>\r\n  <tns:Ewidencja>\r\n");
    for (int i = 0; i < ARows; ++i) {
        // %1 stands in three places and one arg() call fills them all. For i = 30 the row gets
        // number 31, tax id 5260000030 and the date 2026-03-03, as 1 + 30 % 28 = 3, padded to two
        // digits. Days stay within 1 to 28. The tax id needs the LL suffix because it does not fit
        // a 32-bit int.
        text += QStringLiteral("    <tns:SprzedazWiersz>\r\n      <tns:LpSprzedazy>%1</tns:LpSprzedazy>\r\n      <tns:NrKontrahenta>%2</tns:NrKontrahenta>\r\n      <tns:NazwaKontrahenta>Nabywca %1"
                               " sp. z o.o.</tns:NazwaKontrahenta>\r\n      <tns:DowodSprzedazy>FV/%1/03/2026</tns:DowodSprzedazy>\r\n"
                               "      <tns:DataWystawienia>2026-03-%3</tns:DataWystawienia>\r\n      <tns:K_19>41.23</tns:K_19>\r\n"
                               "      <tns:K_20>9.48</tns:K_20>\r\n    </tns:SprzedazWiersz>\r\n")
                    .arg(i + 1)
                    .arg(5260000000LL + i)
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    }
    // The row count follows ARows, while the tax total is a constant that belongs to the default
    // run: 100,000 rows of 9.48 make 948000.00.
    text += QStringLiteral("    <tns:SprzedazCtrl><tns:LiczbaWierszySprzedazy>%1</tns:LiczbaWierszySprzedazy><tns:PodatekNalezny>948000.00"
                           "</tns:PodatekNalezny></tns:SprzedazCtrl>\r\n  </tns:Ewidencja>\r\n</tns:JPK>\r\n")
                .arg(ARows);
    return text;
}

// The leaf elements of the first element of that local name, "name=value" each, by xmllint; empty when
// xmllint cannot be run.
QStringList JpkPrintsBenchXmllint(const QString& AFile, const QString& AElement, double& ASeconds)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--nonet"), QStringLiteral("--xpath"),
             QStringLiteral("(//*[local-name()=\"%1\"])[1]//*[not(*)]").arg(AElement), AFile});
    if (!BenchProcessFinished(p, QStringLiteral("xmllint")))
        return {};
    // Taken once the process has ended, so it covers starting xmllint, parsing the file and
    // printing. On the failure path above ASeconds keeps the caller's value.
    ASeconds = t.nsecsElapsed() / 1e9;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Captures the name without its prefix and the text up to the closing tag, passing over
    // attributes: <tns:P_19>4123456</tns:P_19> gives P_19 and 4123456. An element with children
    // does not match, since its text runs into another opening tag and not into "</".
    static const QRegularExpression leaf(QStringLiteral("<(?:\\w+:)?(\\w+)(?:\\s[^>]*)?>([^<]*)</"));
    QStringList values;
    QRegularExpressionMatchIterator it = leaf.globalMatch(out);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2);
        // &amp; is the one entity that the sample's Deklaracja and Naglowek contain. Sample values
        // with other entities would need them decoded here too, or the comparison in main would
        // report a difference.
        value.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        values << m.captured(1) + u'=' + value;
    }
    return values;
}

// Gives our values the same "name=value" form as the xmllint list. main compares the two lists
// with ==, which also compares order, so Names() has to return the leaves in document order for
// them to match.
QStringList JpkPrintsBenchOurs(const TJpkXmlValues& AValues)
{
    QStringList values;
    for (const QString& name : AValues.Names())
        values << name + u'=' + AValues.Value(name);
    return values;
}

// Returns -1 when pdfinfo does not finish properly or prints no page line. No real page count
// equals that, so main then takes the PDF as different.
int JpkPrintsBenchPdfPages(const QString& AFile)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {AFile});
    if (!BenchProcessFinished(p, QStringLiteral("pdfinfo")))
        return -1;
    // The multiline option lets ^ match at the start of any line; without it the pattern would
    // match only if the page count opened the output.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pages.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TVatRegisterEntries JpkPrintsBenchEntries(int ACount)
{
    TVatRegisterEntries entries;
    entries.reserve(static_cast<std::size_t>(ACount));
    for (int i = 0; i < ACount; ++i) {
        TVatRegisterEntry e;
        // Three sales, then one purchase: i = 3, 7, 11 and so on are purchases, so 20,000 entries
        // split into 15,000 sales and 5,000 purchases.
        const bool sale = i % 4 != 3;
        InitVatRegisterEntry(e, 1, sale ? TVatRegisterKind::vrkSales : TVatRegisterKind::vrkPurchase, 2026, 3);
        e.DocumentNumber = QStringLiteral("%1/%2/03/2026").arg(sale ? QStringLiteral("FV") : QStringLiteral("Z")).arg(i + 1);
        e.IssueDate = EncodeDate(2026, 3, 1 + i % 28);
        e.CounterpartyTaxId = QString::number(5260000000LL + i);
        e.CounterpartyName = QStringLiteral("Kontrahent %1 sp. z o.o.").arg(i + 1);
        e.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        if (sale) {
            // Net sales amounts run from 1000 to 1099 and start again after a hundred entries.
            e.Amounts.SetValue(TJpkField::jf19, Currency::FromInt(1000 + i % 100));
            e.Amounts.SetValue(TJpkField::jf20, Currency::FromInt(230));
        } else {
            e.ReceiptDate = e.IssueDate;
            e.Amounts.SetValue(TJpkField::jf42, Currency::FromInt(500));
            e.Amounts.SetValue(TJpkField::jf43, Currency::FromInt(115));
        }
        entries.push_back(e);
    }
    return entries;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which loads its platform plugin on construction and aborts
    // when there is no display to connect to. A platform already chosen in the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 20000;
    QTemporaryDir dir;
    TCompany company;
    company.Name = QStringLiteral("Alfa sp. z o.o.");
    company.Nip = QStringLiteral("5265877635");

    // ---- the declaration read back from a stored file ----
    TJpkVatSubmission file;
    file.Year = 2026;
    file.Month = 3;
    file.FileName = QStringLiteral("JPK_V7M_2026-03_1.xml");
    file.Xml = JpkPrintsBenchFile(rows);
    const QString path = dir.filePath(file.FileName);
    {
        // The inner scope closes the file, which flushes it, before its size is taken and xmllint
        // opens it.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(file.Xml.toUtf8());
    }
    const double mb = QFileInfo(path).size() / 1e6;
    std::printf("JPK_V7M of %d sales rows, %.1f MB\n", rows, mb);

    QElapsedTimer t;
    t.start();
    // Gets the text already in memory through file.Xml, whereas xmllint reads the same text from
    // the disk.
    const TPrintDocument declaration = TJpkVatPrints::DeclarationFromFile(company, file);
    const double ours = t.nsecsElapsed() / 1e9;
    std::printf("%-44s %9.4f s\n", "DeclarationFromFile (Deklaracja, Naglowek)", ours);

    double xmlDeclaration = 0, xmlHeader = 0;
    // One xmllint run for each element, so the file is parsed twice and the reference time is the
    // sum of both runs.
    const QStringList refDeclaration = JpkPrintsBenchXmllint(path, QStringLiteral("Deklaracja"), xmlDeclaration);
    const QStringList refHeader = JpkPrintsBenchXmllint(path, QStringLiteral("Naglowek"), xmlHeader);
    // Both elements have leaves in the generated file, so an empty list means that the tool failed
    // and not that there was nothing to find.
    if (refDeclaration.isEmpty() || refHeader.isEmpty()) {
        std::printf("xmllint not available\n");
        return 1;
    }
    std::printf("%-44s %9.4f s\n", "xmllint --xpath Deklaracja + Naglowek", xmlDeclaration + xmlHeader);
    std::printf("ratio to xmllint: %.4f (%.0f times faster)\n", ours / (xmlDeclaration + xmlHeader), (xmlDeclaration + xmlHeader) / ours);

    // The same values: the declaration's leaves (its own header included) and the file's header.
    const QStringList oursDeclaration = JpkPrintsBenchOurs(TJpkVatPrints::ReadXmlValues(file.Xml, QStringLiteral("Deklaracja")));
    const QStringList oursHeader = JpkPrintsBenchOurs(TJpkVatPrints::ReadXmlValues(file.Xml, QStringLiteral("Naglowek")));
    const bool same = oursDeclaration == refDeclaration && oursHeader == refHeader;
    std::printf("values: Deklaracja %d, Naglowek %d - %s\n", static_cast<int>(oursDeclaration.size()), static_cast<int>(oursHeader.size()),
                same ? "same as xmllint" : "DIFFERENT FROM XMLLINT");
    QString office;
    // There is no break, so the last pair with that caption wins, and the office stays empty if
    // none has it. It is printed for the reader and does not affect the exit code.
    for (const TPrintPair& pair : declaration.Sections[0].Pairs)
        if (pair.Caption == QStringLiteral("Kod urzędu skarbowego"))
            office = pair.Value;
    std::printf("tax office on the printout: %s\n", qPrintable(office));

    // ---- the register printout to PDF ----
    const TVatRegisterEntries list = JpkPrintsBenchEntries(entries);
    // Building, layout and PDF writing are timed apart, with the timer restarted before each, so a
    // slowdown can be traced to its stage. The pages per second below count the writing alone.
    t.restart();
    const TPrintDocument doc = TJpkVatPrints::VatRegister(company, 2026, 3, list);
    const double build = t.nsecsElapsed() / 1e9;
    TPrintReport report;
    t.restart();
    report.Prepare(doc);
    const double prepare = t.nsecsElapsed() / 1e9;
    const QString pdf = dir.filePath(QStringLiteral("Ewidencja.pdf"));
    t.restart();
    report.ExportToPdf(pdf);
    const double write = t.nsecsElapsed() / 1e9;
    const int pdfPages = JpkPrintsBenchPdfPages(pdf);
    std::printf("VatRegister of %d entries: build %.3f s, layout %.3f s, PDF %.3f s (%.1f pages/s), %.1f MB\n", entries, build, prepare,
                write, report.PageCount() / write, QFileInfo(pdf).size() / 1e6);
    std::printf("pages: print model %d, pdfinfo %d - %s\n", report.PageCount(), pdfPages,
                pdfPages == report.PageCount() ? "same" : "DIFFERENT");
    // Passes on 0 when both the values and the page counts agree, otherwise 2. The early returns
    // above use 1, for a file that cannot be opened or a missing xmllint.
    return BenchExitCode(same && pdfPages == report.PageCount() ? 0 : 2);
}
