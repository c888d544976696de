// The JPK_MAG (2) file of a warehouse-year: 50,000 stock documents of ten lines each (PZ, PW, WZ, RW and MM in
// turn, 500,000 lines), turned into the file's records (FromDocuments with an invoice look-up for PZ and
// WZ), written (Build) and checked (ValidateXml) as the JPK_MAG window does it; milliseconds and the file's
// size beside xmllint --noout and xmllint --nonet --noout --schema of the same file through the catalog.
// Figures only: no goal.
// Usage: bench_stock_jpk_mag_file [documents]

#include "bench/BenchReference.h"
#include "refdata/schemas/uXmlSchemaValidator.h"
#include "stock/jpk/uStockJpkMag.h"
#include "stock/jpk/uStockJpkMagSchemas.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds the documents in memory, with no database, from the index alone, so each run gets the
// same set. For i = 7 the kind is the third, a sale, with Id 8, Sequence 2 and the date 8 January.
TStockDocuments MagBenchDocuments(int ACount)
{
    using K = TStockDocumentKind;
    const K kinds[] = {K::sdkPurchase, K::sdkReceipt, K::sdkSale, K::sdkIssue, K::sdkTransfer};
    TStockDocuments docs;
    docs.reserve(ACount);
    for (int i = 0; i < ACount; ++i) {
        const K kind = kinds[i % 5];
        // 2027 has 365 days, so i % 365 keeps the dates inside the year that main sets as the
        // file's period.
        TStockDocument d = NewStockDocument(1, kind, EncodeDate(2027, 1, 1) + i % 365);
        d.Id = i + 1;
        d.Sequence = i / 5 + 1;
        d.WarehouseName = QStringLiteral("SKLEP - Sklep");
        d.TargetWarehouseName = QStringLiteral("HURT - Hurtownia");
        d.Description = QString::fromUtf8("Zużycie własne - dział %1").arg(i % 17);
        // A purchase names its invoice through Source and SourceId, a sale through InvoiceId. Both
        // ids are i + 1, which the look-up in main turns into a date.
        if (kind == K::sdkPurchase) {
            d.Source = TStockSource::ssPurchaseInvoice;
            d.SourceId = i + 1;
            d.SourceNumber = QStringLiteral("FZ/%1/2027").arg(i + 1);
            d.Party = TStockParty::Make(7, QString::fromUtf8("Hurtownia Śrubka sp. z o.o."), QStringLiteral("5213000008"));
        } else if (kind == K::sdkSale) {
            d.InvoiceId = i + 1;
            d.InvoiceNumber = QStringLiteral("FV/%1/2027").arg(i + 1);
            d.Party = TStockParty::Make(8, QString::fromUtf8("Klient & Syn"), QString());
        }
        // A kind whose sign is not negative counts as positive here; transfers get their signs
        // line by line further down.
        const int sign = StockDocumentKindSign(kind) < 0 ? -1 : 1;
        for (int k = 0; k < 10; ++k) {
            // Quantities run from 1 to 40 and raw prices from 12500 to 12500 + 976 * 125 = 134500.
            // Document i = 1, line k = 0 has quantity 2 and raw price 12500 + 7 * 125 = 13375.
            TStockLine l = MakeStockLine(k + 1, Currency::FromInt(sign * (1 + (i + k) % 40)),
                                         Currency::FromRaw(12500 + ((i * 7 + k) % 977) * 125), TStockLineRole::slrItem);
            l.Code = QStringLiteral("T%1").arg(1000 + (i + k) % 5000);
            // The angle brackets here, like the & in the customer's name, must be escaped in XML,
            // and the Polish letters and the dash take more than one byte each in UTF-8.
            l.Name = QString::fromUtf8("Towar magazynowy nr %1 – opis <%2>").arg((i + k) % 5000).arg(k);
            l.UnitName = QStringLiteral("szt.");
            if (kind == K::sdkTransfer) {
                // Half the lines leave this warehouse, half arrive from the other.
                l.Quantity = Currency::FromInt(k % 2 == 0 ? -(1 + k) : 1 + k);
                // The role follows the sign: k = 0 is -1 going out, k = 1 is 2 coming in.
                l.Role = k % 2 == 0 ? TStockLineRole::slrTransferOut : TStockLineRole::slrItem;
            }
            d.Lines.append(l);
        }
        docs.append(d);
    }
    return docs;
}

// Exit stays -1 unless the child started and ended normally, so a missing xmllint cannot pass for
// exit code 0.
struct TMagChild {
    double Ms = 0;
    int Exit = -1;
    QByteArray Output;
};

// Runs xmllint to its end and times it from outside, so Ms includes starting the process.
TMagChild MagBenchXmllint(const QStringList& AArgs, const QProcessEnvironment& AEnv)
{
    TMagChild r;
    QProcess p;
    p.setProcessEnvironment(AEnv);
    // xmllint writes its errors to stderr; merged, they land in Output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("xmllint"), AArgs);
    // -1 means no time limit; the default of 30 seconds could cut a large file short.
    p.waitForFinished(-1);
    r.Ms = t.nsecsElapsed() / 1e6;
    r.Exit = p.error() != QProcess::FailedToStart && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Output = p.readAll().left(500);
    return r;
}

void MagBenchLine(const char* AName, double AMs) { std::printf("%-44s %10.1f ms\n", AName, AMs); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const TStockDocuments docs = MagBenchDocuments(count);
    std::printf("JPK_MAG (2), year 2027: %d documents, %d lines\n", count, count * 10);

    // Answers from the id alone, so FromDocuments is timed without any database reading. Every id
    // is found; only purchases get a KSeF number, the same one each time, and it begins with the
    // supplier's tax number.
    const TStockJpkMagInvoiceFunc invoices = [](TStockSource AKind, int AId, TStockJpkMagInvoice& AInvoice) {
        AInvoice.Date = EncodeDate(2027, 1, 1) + AId % 365;
        AInvoice.KsefNumber = AKind == TStockSource::ssPurchaseInvoice ? QStringLiteral("5213000008-20270115-0A1B2C-3D4E5F-A9") : QString();
        return true;
    };
    TStockJpkMagData data;
    // The one version used for the records, the XML, the validation and the schema's file name;
    // they have to agree.
    data.Version = TStockJpkMagVersion::jmv2;
    data.CreatedAt = EncodeDateTime(2028, 2, 1, 10, 0, 0, 0);
    data.DateFrom = EncodeDate(2027, 1, 1);
    data.DateTo = EncodeDate(2027, 12, 31);
    data.Subject.Nip = QStringLiteral("5260250274");
    data.Subject.FullName = QString::fromUtf8("Hurtownia Przykładowa sp. z o.o.");
    data.Subject.TaxOfficeCode = QStringLiteral("1471");
    data.Subject.Province = QStringLiteral("mazowieckie");
    data.Subject.District = data.Subject.Commune = data.Subject.City = QStringLiteral("Warszawa");
    data.Subject.HouseNumber = QStringLiteral("5");
    data.Subject.PostCode = QStringLiteral("00-950");
    data.Warehouse = QStringLiteral("SKLEP - Sklep");

    QElapsedTimer t;
    t.start();
    TStockJpkMagIssues issues;
    // Build reads data.Documents, so this step comes first. The timer is restarted after it, which
    // keeps the two figures apart.
    data.Documents = TStockJpkMagBuilder::FromDocuments(docs, 0, data.Version, invoices, issues);
    const double fromMs = t.nsecsElapsed() / 1e6;
    t.restart();
    const QString xml = TStockJpkMagBuilder::Build(data);
    const double buildMs = t.nsecsElapsed() / 1e6;
    // Converted after the Build time is taken, so the encoding is not counted in it.
    const QByteArray bytes = xml.toUtf8();
    std::printf("file: %.1f MB (UTF-8), %lld file documents, %lld notes\n", bytes.size() / 1048576.0,
                static_cast<long long>(data.Documents.size()), static_cast<long long>(issues.size()));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("JPK_MAG.xml"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return 1;
    // Closing flushes what QFile still buffers; xmllint opens the same path next and could
    // otherwise find the file cut short.
    out.close();

    // The built-in set written once, so the timing is the validation's own.
    const QString cache = dir.filePath(QStringLiteral("cache"));
    // Names both the built-in set and the schema on disk that xmllint gets, so the two validators
    // start from the same schema name.
    const QString main = TStockJpkMagBuilder::SchemaFileName(data.Version);
    TXmlSchemaValidator::MaterializeSet(BuiltInSchemaSet(main), cache);
    t.restart();
    const QStringList errors = TStockJpkMagSchemas::ValidateXml(xml, data.Version, cache);
    const double validateMs = t.nsecsElapsed() / 1e6;

    const QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    const TMagChild parse = MagBenchXmllint({QStringLiteral("--noout"), file}, plain);
    CheckBenchReference(parse.Exit == 0, QStringLiteral("xmllint --noout ended with %1").arg(parse.Exit));
    QProcessEnvironment withCatalog = plain;
    // The path is fixed at build time, so the source tree has to be in place when the benchmark
    // runs.
    const QDir official(QDir(QStringLiteral(ARDENO_SOURCE_DIR)).filePath(QStringLiteral("refdata/schemas/official")));
    // libxml2 reads its catalogs from this variable. With --nonet nothing is fetched, so remote
    // schema references have to resolve through the catalog. It is set on a copy, which leaves the
    // plain environment as it was.
    withCatalog.insert(QStringLiteral("XML_CATALOG_FILES"), official.filePath(QStringLiteral("catalog.xml")));
    const TMagChild schema = MagBenchXmllint({QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                                              official.filePath(QStringLiteral("jpk-mag/") + main), file},
                                             withCatalog);
    if (!CheckBenchReference(schema.Exit == 0, QStringLiteral("xmllint --schema ended with %1").arg(schema.Exit)))
        std::printf("  xmllint: %s\n", schema.Output.constData());

    MagBenchLine("FromDocuments", fromMs);
    MagBenchLine("Build", buildMs);
    MagBenchLine("ValidateXml", validateMs);
    if (!errors.isEmpty())
        std::printf("  not valid: %s\n", qPrintable(errors.first()));
    MagBenchLine("xmllint --noout (reference)", parse.Ms);
    MagBenchLine("xmllint --nonet --noout --schema (reference)", schema.Ms);
    // Gives 0 instead of dividing by a zero time.
    auto ratio = [](double A, double B) { return B > 0 ? A / B : 0.0; };
    std::printf("ratios: FromDocuments + Build to xmllint --noout %.2f; ValidateXml to xmllint --schema %.2f\n",
                ratio(fromMs + buildMs, parse.Ms), ratio(validateMs, schema.Ms));
    return BenchExitCode();
}
