#pragma once
// What the invoice benchmarks share: a temporary SQLite book with the invoice tables and one company,
// and the sqlite3 shell's own timing of a script on it as the reference.

#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "finance/uTransferRepository.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbConnection.h"

#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

// The shell's own timing of the statements of AScript ("Run Time: real"), summed; -1 without the shell.
inline double ShellSeconds(const QString& AFile, const QString& AScript, QString* AOutput = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {AFile});
    if (!p.waitForStarted())
        return -1;
    p.write((QStringLiteral(".timer on\n") + AScript).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAll());
    if (AOutput)
        *AOutput = out;
    double total = 0;
    static const QRegularExpression re(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (auto it = re.globalMatch(out); it.hasNext();)
        total += it.next().captured(1).toDouble();
    return total;
}

// Opens AFile as a new SQLite book with every invoice migration run and one company; its id. Exits on failure.
inline int OpenInvoiceBenchBook(TDbConnection& AConnection, const QString& AFile)
{
    RegisterInvoiceMigrations();
    RegisterTransferMigrations();
    AConnection.SetDatabase(AFile);
    AConnection.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    AConnection.Open();
    QString error;
    if (!TDbMigrator::Global().Migrate(AConnection, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    TCompanyRepository companies(&AConnection);
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    company.ShortName = QStringLiteral("Firma");
    company.Name = company.ShortName;
    company.Nip = QStringLiteral("5260250274");
    companies.Save(company);
    return company.Id;
}
