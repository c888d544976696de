/*
 * Builds ready-made companies and register entries for the JPK_V7 tests and offers two independent
 * ways to check generated XML. A test derived from JpkVatSchemaTest gets the schemas stored in its
 * test database with a validator over them, and can also run the external xmllint on files
 * unpacked from resources. Entries start as JpkTestSale or JpkTestPurchase and take their amounts
 * through JpkTestSet. JpkTestZone changes the time zone of the whole process while it lives.
 */
#pragma once
// Small registers, a company, the schema validator over the built-in official schemas and xmllint over the
// copied official folder with its catalog, shared by the JPK_V7 tests.

#include "vat/jpk/uJpkVat.h"

#include "db/testing/TestDatabase.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/TempDir.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

inline Currency JpkTestAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

inline TCompany JpkTestCompany()
{
    TCompany c;
    c.Id = 1;
    c.Name = QString::fromUtf8("Przykładowa Spółka z o.o.");
    c.ShortName = QStringLiteral("Przykład");
    c.Nip = QStringLiteral("5260250274");
    c.Email = QStringLiteral("biuro@przyklad.pl");
    c.Phone = QStringLiteral("221234567");
    return c;
}

// Turns the company of JpkTestCompany into a natural person by adding first name, last name and
// birth date. Id, Nip and Email stay the same, and this taxpayer has no phone.
inline TCompany JpkTestPerson()
{
    TCompany c = JpkTestCompany();
    c.Name = QString::fromUtf8("Jan Kowalski Usługi Remontowe");
    c.FirstName = QStringLiteral("Jan");
    c.LastName = QStringLiteral("Kowalski");
    c.BirthDate = EncodeDate(1980, 5, 17);
    c.Phone.clear();
    return c;
}

// The tax id carries a country prefix, a blank and dashes, while the purchase below has bare
// digits. The KSeF number is lower-cased as a whole: year 2024, month 2 and day 5 give
// 5260250274-20240205-0100a0b1c2d3-4e.
inline TVatRegisterEntry JpkTestSale(int AYear, int AMonth, const QString& ANumber, int ADay)
{
    TVatRegisterEntry e;
    InitVatRegisterEntry(e, 1, TVatRegisterKind::vrkSales, AYear, AMonth);
    e.DocumentNumber = ANumber;
    e.IssueDate = EncodeDate(AYear, AMonth, ADay);
    e.CounterpartyTaxId = QStringLiteral("PL 123-456-32-18");
    e.CounterpartyName = QStringLiteral("Odbiorca Sp. z o.o.");
    e.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
    e.KsefNumber = QStringLiteral("5260250274-%1%2%3-0100A0B1C2D3-4E")
                       .arg(AYear)
                       .arg(AMonth, 2, 10, QLatin1Char('0'))
                       .arg(ADay, 2, 10, QLatin1Char('0'))
                       .toLower();
    return e;
}

inline TVatRegisterEntry JpkTestPurchase(int AYear, int AMonth, const QString& ANumber, int ADay)
{
    TVatRegisterEntry e;
    InitVatRegisterEntry(e, 1, TVatRegisterKind::vrkPurchase, AYear, AMonth);
    e.DocumentNumber = ANumber;
    e.IssueDate = EncodeDate(AYear, AMonth, ADay);
    e.CounterpartyTaxId = QStringLiteral("7740001454");
    e.CounterpartyName = QStringLiteral("Dostawca S.A.");
    e.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
    e.KsefNumber = QStringLiteral("7740001454-%1%2%3-00FF00AA11BB-0C")
                       .arg(AYear)
                       .arg(AMonth, 2, 10, QLatin1Char('0'))
                       .arg(ADay, 2, 10, QLatin1Char('0'));
    return e;
}

// Relies on the fields having consecutive values; stepping past the last one gives a value that
// names no field.
inline TJpkField JpkNextFieldForTest(TJpkField AField) { return static_cast<TJpkField>(static_cast<int>(AField) + 1); }

inline void JpkTestSet(TVatRegisterEntry& AEntry, TJpkField AField, const char* AAmount)
{
    AEntry.Amounts.SetValue(AField, JpkTestAmount(AAmount));
}

// A path that cannot be opened gives the same empty string as an empty file, so the caller cannot
// tell the two apart.
inline QString JpkTestResource(const QString& APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// A database with the built-in schemas stored, a validator over it and a private folder.
class JpkVatSchemaTest : public TTestDatabaseTest {
protected:
    void SetUp() override
    {
        qputenv("QEV_LOG_DIRECTORY", Temp.Path().toLocal8Bit());
        Repo = std::make_unique<TXmlSchemaRepository>(&Db.Connection());
        Repo->CreateSchema();
        Repo->AddMissing(BuiltInSchemaFiles());
        Validator = std::make_unique<TXmlSchemaValidator>(Repo.get(), Temp.FilePath(QStringLiteral("cache")));
    }
    void TearDown() override { qunsetenv("QEV_LOG_DIRECTORY"); }

    // xmllint --nonet over the official files copied with the shared catalog; 0 when the file is valid.
    int Xmllint(const QString& AXml, const QString& AMainSchema, QString* AOutput = nullptr)
    {
        const QString root = Temp.FilePath(QStringLiteral("official"));
        // The catalog marks the folder as unpacked, so later calls in the same test skip the
        // copying. Each resource keeps its path below the root: :/official/jpk/a.xsd lands in
        // official/jpk/a.xsd.
        if (!QFileInfo::exists(root + QStringLiteral("/catalog.xml"))) {
            QDirIterator it(QStringLiteral(":/official"), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString source = it.next();
                const QString target = root + source.mid(QStringLiteral(":/official").size());
                QDir().mkpath(QFileInfo(target).absolutePath());
                if (!QFile::copy(source, target))
                    return -1;
            }
        }
        const QString doc = Temp.FilePath(QStringLiteral("jpk.xml"));
        QFile f(doc);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return -1;
        f.write(AXml.toUtf8());
        f.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XML_CATALOG_FILES"), root + QStringLiteral("/catalog.xml"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                                             root + QStringLiteral("/jpk/") + AMainSchema, doc});
        // This is also false when xmllint could not be started, so a machine without it gives -1,
        // as does a run of over two minutes. A rejected document gives xmllint's own non-zero exit
        // code instead.
        if (!p.waitForFinished(120000))
            return -1;
        if (AOutput)
            *AOutput = QString::fromUtf8(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    TTempDir Temp;
    // Members are destroyed in reverse order, so the validator, which was given a raw pointer to
    // the repository, goes first.
    std::unique_ptr<TXmlSchemaRepository> Repo;
    std::unique_ptr<TXmlSchemaValidator> Validator;
};

// The program's zone for the test: DataWytworzeniaJPK is written in UTC from local time.
class JpkTestZone {
public:
    // Both members read the old TZ before the body overwrites it, and FHad tells an unset variable
    // from an empty one. tzset makes the C library take up the new value.
    explicit JpkTestZone(const char* AZone) : FOld(qgetenv("TZ")), FHad(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", AZone);
        tzset();
    }
    ~JpkTestZone()
    {
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray FOld;
    bool FHad;
};
