// Reading e-Deklaracje answers up to the reply cap (32 MiB by default): a well-formed answer carrying a
// large receipt, one text past the XML library's default 10 MB text limit, and a malformed one of unclosed status tags, beside xmllint reading the same files; runs
// alternate and the medians are compared. The reader must stay linear in the answer's size.
// Usage: bench_edeclaration_reply [megabytes]

#include "bench/BenchReference.h"
#include "BenchMedian.h"
#include "efiling/uEDeclarationGateway.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// An answer of at most ABytes of UTF-8, as the transport's reply cap lets through.
QString ReplyBenchWellFormed(qint64 ABytes)
{
    QString upo = QStringLiteral("&lt;Potwierdzenie&gt;");
    const QString line = QStringLiteral("&lt;Pozycja&gt;Skrót dokumentu AbCdEf0123456789==&lt;/Pozycja&gt;\n");
    const qint64 lineBytes = line.toUtf8().size();
    for (qint64 bytes = 400; bytes + lineBytes <= ABytes; bytes += lineBytes)
        upo += line;
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                          "xmlns:ns=\"https://bramka.e-deklaracje.mf.gov.pl/xsd\"><soap:Body><ns:requestUPOResponse><ns:upo>")
         + upo + QStringLiteral("&lt;/Potwierdzenie&gt;</ns:upo><ns:status>200</ns:status><ns:statusOpis>Przyjęto</ns:statusOpis>"
                                "</ns:requestUPOResponse></soap:Body></soap:Envelope>");
}

QString ReplyBenchMalformed(qint64 ABytes)
{
    return QStringLiteral("<soap:Envelope xmlns:soap=\"s\" xmlns:ns=\"n\"><soap:Body>")
         + QStringLiteral("<ns:status>").repeated(static_cast<qsizetype>(ABytes / 11));
}

void ReplyBenchRun(const char* AName, const QString& AText, const QTemporaryDir& ADir)
{
    const QString file = ADir.filePath(QStringLiteral("reply.xml"));
    QFile out(file);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(AText.toUtf8());
    out.close();
    std::vector<double> ours, reference;
    QString outcome;
    bool parsed = false;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        try {
            outcome = QStringLiteral("status %1").arg(TEDeclarationGateway::ParseResponse(AText).Status);
            parsed = true;
        } catch (const Exception& e) {
            outcome = e.Message();
        }
        ours.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        QProcess p;
        // --huge: without it xmllint stops a text at 10,000,000 bytes and still ends with success.
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--huge"), file});
        if (BenchProcessFinished(p, QStringLiteral("xmllint"), 1))
            CheckBenchReference((p.exitCode() == 0) == parsed, QStringLiteral("xmllint and ParseResponse disagree on %1").arg(QLatin1String(AName)));
        reference.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%-12s %6.1f MB  ours %8.1f ms  xmllint %8.1f ms  (%s)\n", AName, AText.toUtf8().size() / 1048576.0, BenchMedian(ours),
                BenchMedian(reference), outcome.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 32;
    QTemporaryDir dir;
    for (const qint64 size : {megabytes / 8, megabytes / 2, megabytes}) {
        ReplyBenchRun("well-formed", ReplyBenchWellFormed(size * 1024 * 1024), dir);
        ReplyBenchRun("malformed", ReplyBenchMalformed(size * 1024 * 1024), dir);
    }
    return BenchExitCode();
}
