/*
 * Gives the ledger import tests their data and tools. The fixture's members build on one another
 * in declaration order: sign-in and migrations first, then the database, the repositories, the
 * company and its year, so moving one changes what the next finds. Tests add accounts, write files
 * into Dir and count rows, while the free functions supply sample text and its code page 1250
 * bytes.
 */
#pragma once
// A temporary database with one company and its empty year 2025, a private folder for files, the CSV
// sample of the import tests and the offline schema check of JPK_KR files.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrImport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>


// 201-01-01 (Wn 100) and 860 (Ma 100): the parents 201 and 201-01 are missing.
inline QString KrImportSampleCsv()
{
    return QStringLiteral("Numer;Nazwa;BO Wn;BO Ma\r\n201-01-01;Odbiorca Beta sp. z o.o.;100,00;\r\n860;Wynik finansowy;;100,00\r\n");
}

// The text in code page 1250 (characters outside it become "?").
inline QByteArray KrEncode1250(const QString& AText)
{
    // The reverse table comes from the decoder itself: all 256 byte values are decoded and each
    // resulting character is mapped back to its byte. This relies on one character per byte.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const QString decoded = DecodeCodePage1250(all);
    QHash<QChar, char> back;
    for (int b = 0; b < 256; ++b)
        back.insert(decoded[b], static_cast<char>(b));
    QByteArray r;
    for (QChar c : AText)
        r += back.value(c, '?');
    return r;
}

class KrImportFixture : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    // Comes before Db, so the migrations are registered when the database is created. The second
    // call runs only if the first returned true.
    bool FRegistered = RegisterKrMigrations() && RegisterKrJournalMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    qint32 CompanyId = Db.AddCompany(QStringLiteral("Alfa"));
    TCompany Company = ReadCompany();
    TKrYear Year = AddYear(2025);
    QTemporaryDir Dir;

    // The registration outlives the fixture object, so it is undone after each test.
    void TearDown() override { UnregisterKrJournalModule(); }

    TCompany ReadCompany()
    {
        TCompany c;
        Companies.FindById(CompanyId, c);
        return c;
    }
    TKrYear AddYear(int AYear)
    {
        TKrYear y;
        InitKrYear(y, CompanyId, EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31));
        Repo.CreateYear(y, QStringLiteral("test"));
        return y;
    }
    TKrAccount AddAccount(const QString& ANumber, TKrAccountKind AKind, qint32 AYearId = 0)
    {
        TKrAccount a;
        // A year id of 0 means the fixture's own year.
        InitKrAccount(a, 0, AYearId ? AYearId : Year.Id);
        a.Number = ANumber;
        a.Name = QStringLiteral("Konto ") + ANumber;
        a.Kind = AKind;
        Repo.SaveAccount(a, QStringLiteral("test"));
        return a;
    }
    QString WriteFile(const QString& AName, const QByteArray& ABytes)
    {
        QFile f(Dir.filePath(AName));
        // An existing file of the same name is overwritten; the content is flushed when f is
        // destroyed on return.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(ABytes);
        return f.fileName();
    }
    static QByteArray ReadResource(const QString& APath)
    {
        QFile f(APath);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    qint64 Count(const QString& ATable)
    {
        // A table name cannot be bound as a parameter, so it becomes part of the SQL text.
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + ATable);
        q.Open();
        return q.Fields(0).AsInt64();
    }
    // xmllint --schema of the official JPK_KR (1) schema, offline through the schemas' catalog: its exit code.
    int XmllintJpkKr(const QByteArray& AXml, QString* AOutput)
    {
        const QString root = Dir.filePath(QStringLiteral("schemas"));
        QDirIterator it(QStringLiteral(":/krschema"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = root + source.mid(QStringLiteral(":/krschema").size());
            // QFile::copy creates no directories, so the path is made first. The folder structure
            // is kept because the catalog and the schemas are found by relative path.
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(source, target);
        }
        const QString doc = WriteFile(QStringLiteral("jpk.xml"), AXml);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XML_CATALOG_FILES"), root + QStringLiteral("/catalog.xml"));
        p.setProcessEnvironment(env);
        // xmllint writes its validation messages to the error stream; merging puts them into
        // AOutput.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                                             root + QStringLiteral("/jpk-kr/Schemat_JPK_KR(1)_v1-0.xsd"), doc});
        // Also false when xmllint cannot be started. In that case the result is -1 and AOutput
        // stays untouched.
        if (!p.waitForFinished(60000))
            return -1;
        if (AOutput)
            *AOutput = QString::fromUtf8(p.readAll());
        // 0 means that the file is valid; a crash gives -1, like a timeout.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};
