#include "refdata/schemas/uFormVersions.h"
#include "refdata/schemas/uPayerDeclarationVariants.h"
#include "refdata/schemas/uXmlSchema.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include "db/testing/TestDatabase.h"
#include "db/uAppDateText.h"
#include "db/uLogger.h"
#include "db/uProgramParameters.h"
#include "platform/crypto/Crypto.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <thread>
#include <vector>

namespace {

QByteArray SchemaTestResource(const QString& AName)
{
    QFile f(QStringLiteral(":/testdata/") + AName);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << AName.toStdString();
    return f.readAll();
}

QString SchemaTestInvoice()
{
    QString xml = QString::fromUtf8(SchemaTestResource(QStringLiteral("invoice-template-fa-3.xml")));
    return xml.replace(QStringLiteral("#nip#"), QStringLiteral("5265877635"))
        .replace(QStringLiteral("#invoice_number#"), QStringLiteral("FV/1/2026"));
}

int SchemaTestWarnings(const QString& ALogFile)
{
    QFile f(ALogFile);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<int>(QString::fromUtf8(f.readAll()).count(QString::fromUtf8("wbudowanych schematów XSD")));
}

// xmllint on the same document and the materialized schema folder, with the network off.
int SchemaTestXmllint(const QString& AFolder, const QString& AMain, const QString& AXml, const QString& ADir)
{
    const QString doc = QDir(ADir).filePath(QStringLiteral("xmllint-input.xml"));
    QFile f(doc);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    f.write(AXml.toUtf8());
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                                         QDir(AFolder).filePath(AMain), doc});
    p.waitForFinished(60000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class XmlSchemaStoreTest : public TTestDatabaseTest {
protected:
    void SetUp() override
    {
        qputenv("QEV_LOG_DIRECTORY", Temp.Path().toLocal8Bit());
        Repo = std::make_unique<TXmlSchemaRepository>(&Db.Connection());
        Repo->CreateSchema();
    }
    void TearDown() override { qunsetenv("QEV_LOG_DIRECTORY"); }
    QString Cache() const { return Temp.FilePath(QStringLiteral("cache")); }

    TTempDir Temp;
    std::unique_ptr<TXmlSchemaRepository> Repo;
};

} // namespace

TEST(XmlSchemaText, HashNamespaceLocationsFlattenAndNames)
{
    const QString text = QStringLiteral("<xsd:schema targetNamespace=\"urn:x\">");
    EXPECT_EQ(SchemaContentHash(QChar(0xFEFF) + text), SchemaContentHash(text));
    EXPECT_EQ(SchemaContentHash(text).size(), 44);
    EXPECT_EQ(SchemaTargetNamespace(QStringLiteral("<xs:SCHEMA a=\"1\" TARGETNAMESPACE = \"urn:y\">")), "urn:y");
    EXPECT_EQ(SchemaTargetNamespace(QStringLiteral("a;b;c")), "");

    const QString imports = QStringLiteral(
        "<i schemaLocation=\"http://a/b/X.xsd\"/><i schemaLocation=\"x.xsd\"/><i schemaLocation=\"c:\\d\\Y.xsd\"/>"
        "<i schemaLocation=\"e/f\\Z.xsd\"/>");
    EXPECT_EQ(SchemaLocations(imports), (QStringList{"X.xsd", "Y.xsd", "Z.xsd"}));
    EXPECT_EQ(FlattenSchemaLocations(imports), QStringLiteral("<i schemaLocation=\"X.xsd\"/><i schemaLocation=\"x.xsd\"/>"
                                                              "<i schemaLocation=\"Y.xsd\"/><i schemaLocation=\"Z.xsd\"/>"));

    for (const char* ok : {"ORD-ZU(3)_v10-0E.xsd", "JPK_V7M_3.XSD", "kst_2016.csv"})
        EXPECT_TRUE(IsValidSchemaFileName(ok)) << ok;
    for (QString bad : {QStringLiteral("a b.xsd"), QStringLiteral("dir/a.xsd"), QStringLiteral(".xsd"), QString(97, 'a') + ".xsd",
                        QStringLiteral("a.xml")})
        EXPECT_FALSE(IsValidSchemaFileName(bad)) << bad.toStdString();
    EXPECT_TRUE(IsValidSchemaFileName(QString(96, 'a') + ".xsd"));

    TXmlSchemaFile f;
    f.FileName = "JPK_V7M_3.xsd";
    EXPECT_EQ(f.Description(), "JPK_V7M_3.xsd");
    f.Code = "JPK_V7M (3)";
    EXPECT_EQ(f.Description(), "JPK_V7M (3), JPK_V7M_3.xsd");
    EXPECT_FALSE(f.AppliesTo(EncodeDate(2026, 1, 1))); // auxiliary
    f.Structure = "JPK_V7M";
    EXPECT_TRUE(f.AppliesTo(EncodeDate(1990, 1, 1)));
    f.ValidFrom = EncodeDate(2026, 2, 1);
    f.ValidTo = EncodeDate(2026, 3, 31);
    EXPECT_TRUE(f.AppliesTo(EncodeDate(2026, 2, 1) + 0.75));
    EXPECT_TRUE(f.AppliesTo(EncodeDate(2026, 3, 31) + 0.99));
    EXPECT_FALSE(f.AppliesTo(EncodeDate(2026, 1, 31)));
    EXPECT_FALSE(f.AppliesTo(EncodeDate(2026, 4, 1)));

    EXPECT_THROW(SchemaSourceFromCode(3), EArgumentOutOfRange);
    EXPECT_EQ(SchemaSourceText(SchemaSourceFromCode(2)), "serwer QEV");
}

TEST(XmlSchemaBuiltIn, ResourcesAreTheOfficialFilesAndSetsResolveInOrder)
{
    ASSERT_EQ(BuiltInTable().size(), 183u);
    EXPECT_EQ(BuiltInMainSchemaFiles().size(), 39u);

    // Every resource is byte for byte the official file whose sum SOURCES.tsv records.
    QHash<QString, QString> sums;
    for (const QString& line : QString::fromUtf8(SchemaTestResource("SOURCES.tsv")).split('\n')) {
        const QStringList cols = line.split('\t');
        if (cols.size() > 3)
            sums.insert(cols[0] + '/' + cols[1], cols[3]);
    }
    int held = 0;
    for (const QString& line : QString::fromUtf8(SchemaTestResource("builtin-files.tsv")).split('\n')) {
        const QStringList cols = line.split('\t');
        if (cols.size() != 2 || !cols[0].startsWith("XSD_"))
            continue;
        QFile res(":/xsd/" + cols[0]);
        ASSERT_TRUE(res.open(QIODevice::ReadOnly)) << cols[0].toStdString();
        const QString family = cols[1].left(cols[1].lastIndexOf('/'));
        const QString key = family.section('/', 0, 0) + '/' + cols[1].section('/', -1);
        QString sum = sums.value(family + '/' + cols[1].section('/', -1));
        if (sum.isEmpty())
            sum = sums.value(key);
        EXPECT_FALSE(sum.isEmpty()) << cols[1].toStdString();
        EXPECT_EQ(BytesToHex(Sha256(res.readAll())), sum) << cols[0].toStdString();
        ++held;
    }
    EXPECT_EQ(held, 87);

    auto names = [](const TXmlSchemaFiles& AFiles) {
        QStringList list;
        for (const TXmlSchemaFile& f : AFiles)
            list << f.FileName;
        return list;
    };
    EXPECT_EQ(names(BuiltInSchemaSet("FA_3.xsd")),
              (QStringList{"FA_3.xsd", "StrukturyDanych_v10-0E.xsd", "ElementarneTypyDanych_v10-0E.xsd", "KodyKrajow_v10-0E.xsd"}));
    const TXmlSchemaFiles v7 = BuiltInSchemaSet("jpk_v7m_3.xsd");
    ASSERT_EQ(v7.size(), 4u);
    EXPECT_EQ(v7[0].FileName, "JPK_V7M_3.xsd");
    EXPECT_EQ(v7[0].Namespace, "http://crd.gov.pl/wzor/2025/12/19/14090/");
    // The e-statements resolve their whole chain from the program's own files.
    for (const char* statement : {"schemat_13817.xsd", "schemat_13810.xsd", "schemat_13818.xsd", "schemat_13846.xsd",
                                  "schemat_13821.xsd", "schemat_13819.xsd"}) {
        const QStringList set = names(BuiltInSchemaSet(statement));
        EXPECT_TRUE(set.contains("StrukturyDanychSprFin_v2-0E.xsd") && set.contains("KodyPKD_v4-0E.xsd") && set.contains("meta.xsd"))
            << statement << ": " << set.join(' ').toStdString();
    }
    EXPECT_EQ(BuiltInSchemaSet("Schemat_JPK_KR_PD(1)_v1-1.xsd").size(), 5u);
    // The one official import not to be had is its stand-in, in the sets of the returns and of the schedule that
    // need it, and only there; the other e-statement and the second JPK_MAG are the official files.
    for (const char* main : {"VAT-UE_5.xsd", "VAT-UEK_5.xsd", "CIT-8(34)_v1-0E.xsd"}) {
        QStringList standIns;
        for (const TXmlSchemaFile& f : BuiltInSchemaSet(main))
            if (!StandInSchemaName(f).isEmpty())
                standIns << f.FileName + u'=' + StandInSchemaName(f);
        EXPECT_EQ(standIns, QStringList{QStringLiteral("KodyKrajowUE_v3-0E.xsd=KodyKrajowUE_v3-0E")}) << main;
    }
    for (const char* main : {"schemat_13822.xsd", "Schemat_JPK_MAG(2)_v1-0.xsd", "FA_3.xsd"})
        for (const TXmlSchemaFile& f : BuiltInSchemaSet(main))
            EXPECT_TRUE(StandInSchemaName(f).isEmpty()) << main << ": " << f.FileName.toStdString();
    EXPECT_TRUE(names(BuiltInSchemaSet("Schemat_JPK_MAG(2)_v1-0.xsd")).contains("KodyWalut_v1-0E.xsd"));
    EXPECT_EQ(StandInCheckText({QStringLiteral("KodyKrajowUE_v3-0E")}), QString::fromUtf8("sprawdzono ze schematem zastępczym KodyKrajowUE_v3-0E"));
    EXPECT_TRUE(StandInCheckText({}).isEmpty());
    TXmlSchemaFile file;
    EXPECT_FALSE(FindBuiltInSchema("PIT-8AR_14.xsd", file)); // a row without a file
    try {
        BuiltInSchemaSet("PIT-8AR_14.xsd");
        FAIL();
    } catch (const EXmlSchemaError& e) {
        EXPECT_EQ(e.Message(), "Brak wbudowanego schematu PIT-8AR_14.xsd.");
    }
    // The payer's files resolve their imports from the program's own files.
    EXPECT_EQ(names(BuiltInSchemaSet("kedu_5_7.xsd")), (QStringList{"kedu_5_7.xsd", "xmldsig-core-schema.xsd"}));
    EXPECT_TRUE(names(BuiltInSchemaSet("PIT-4R_13.xsd")).contains("StrukturyDanych_v12-0E.xsd"));
    const QStringList pit11 = names(BuiltInSchemaSet("PIT-11_29.xsd"));
    for (const char* f : {"PIT-R(22)_Z_v1-0E.xsd", "StrukturyDanych_v13-0E.xsd", "ORD-ZU(3)_v11-0E.xsd", "KodyUrzedowSkarbowychExWUS_v8-0E.xsd"})
        EXPECT_TRUE(pit11.contains(f)) << f << ": " << pit11.join(' ').toStdString();
}

TEST_F(XmlSchemaStoreTest, BuiltInsAreReadOnlyWhenTheSetChangedOrARowIsGone)
{
    // The digest rests on the program's file, which holds the embedded schemas.
    ASSERT_TRUE(QFileInfo(QCoreApplication::applicationFilePath()).isFile());
    const QString log = LogFilePath();
    EXPECT_EQ(Repo->AddMissingBuiltIn(), 89);
    EXPECT_EQ(SchemaTestWarnings(log), 1);
    // The same built-in set again: no schema is read (the missing-file warning of a read does not come).
    SetFormVersionRegister({});
    EXPECT_EQ(Repo->AddMissingBuiltIn(), 0);
    EXPECT_EQ(SchemaTestWarnings(log), 1);
    EXPECT_FALSE(FormVersionRegister().empty());

    // A built-in file gone from the table is put back.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM schemat_xml WHERE nazwa_pliku = 'FA_3.xsd'"));
    EXPECT_EQ(Repo->AddMissingBuiltIn(), 1);
    EXPECT_EQ(SchemaTestWarnings(log), 2);
    // A database last prepared by another build reads them all.
    TProgramParameters(&Db.Connection()).SetString(QStringLiteral("SchematyXSD.Wbudowane"), QStringLiteral("inny"));
    EXPECT_EQ(Repo->AddMissingBuiltIn(), 0);
    EXPECT_EQ(SchemaTestWarnings(log), 3);
    EXPECT_EQ(TProgramParameters(&Db.Connection()).GetString(QStringLiteral("SchematyXSD.Wbudowane")), BuiltInSchemaFingerprint());
}

TEST_F(XmlSchemaStoreTest, AddMissingStoresHeldRowsOnceAndWarnsOncePerCall)
{
    const QString log = LogFilePath();
    EXPECT_EQ(Repo->AddMissing(BuiltInSchemaFiles()), 89);
    EXPECT_EQ(SchemaTestWarnings(log), 1);
    EXPECT_EQ(Repo->AddMissing(BuiltInSchemaFiles()), 0);
    EXPECT_EQ(SchemaTestWarnings(log), 2);

    TXmlSchemaFile fa;
    ASSERT_TRUE(Repo->FindByFileName("FA_3.xsd", fa));
    EXPECT_EQ(fa.Source, TXmlSchemaSource::xssProgram);
    EXPECT_EQ(fa.PeriodChanged, BuiltInPeriodDate());
    EXPECT_FALSE(fa.Content.contains("schemaLocation=\"http")); // stored flattened
    EXPECT_EQ(fa.Sha256, SchemaContentHash(fa.Content));

    TXmlSchemaFile main;
    ASSERT_TRUE(Repo->FindMain("JPK_V7M", EncodeDate(2026, 1, 31), main));
    EXPECT_EQ(main.Code, "JPK_V7M (2)");
    ASSERT_TRUE(Repo->FindMain("JPK_V7M", EncodeDate(2026, 2, 1), main));
    EXPECT_EQ(main.Code, "JPK_V7M (3)");
    EXPECT_EQ(Repo->Resolve(main).size(), 4u);
    EXPECT_FALSE(Repo->FindMain("JPK_V7M", EncodeDate(2021, 12, 31), main));
    EXPECT_TRUE(main.FileName.isEmpty());
}

TEST_F(XmlSchemaStoreTest, AddChecksInOrderAndNewerRowsWin)
{
    struct Case { QString Name, Structure, Code, Content, Sha; QString Message; };
    const QString ok = "<xsd:schema targetNamespace=\"urn:t\"/>";
    const Case cases[] = {
        {"a b.xsd", "", "", "", "", QString::fromUtf8("Nieprawidłowa nazwa pliku schematu: a b.xsd.")},
        {"p.xsd", "", "", "  \n", "", QString::fromUtf8("Schemat p.xsd jest pusty.")},
        {"h.xsd", "", "", ok, SchemaContentHash("x"), QString::fromUtf8("Skrót schematu h.xsd nie zgadza się z treścią.")},
        {"m.xsd", "M", " ", ok, "", QString::fromUtf8("Schemat główny m.xsd nie ma kodu struktury.")},
    };
    for (const Case& c : cases) {
        TXmlSchemaFile f;
        f.FileName = c.Name;
        f.Structure = c.Structure;
        f.Code = c.Code;
        f.Content = c.Content;
        f.Sha256 = c.Sha;
        try {
            Repo->Add(f);
            ADD_FAILURE() << c.Name.toStdString();
        } catch (const EXmlSchemaError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    EXPECT_TRUE(Repo->GetSchemas(false).empty());

    // Two contents of one file: the newer row wins everywhere; the older never applies.
    TXmlSchemaFile old;
    old.FileName = "S_1.xsd";
    old.Structure = "S";
    old.Code = "S (1)";
    old.Content = ok;
    old.ValidFrom = EncodeDate(2020, 1, 1);
    Repo->Add(old);
    EXPECT_EQ(old.Namespace, "urn:t");
    TXmlSchemaFile newer = old;
    newer.Sha256.clear();
    newer.Content = ok + " ";
    newer.ValidFrom = EncodeDate(2025, 1, 1);
    Repo->Add(newer);
    EXPECT_GT(newer.Id, old.Id);
    TXmlSchemaFile found;
    EXPECT_FALSE(Repo->FindMain("S", EncodeDate(2024, 6, 1), found));
    ASSERT_TRUE(Repo->FindMain("S", EncodeDate(2025, 6, 1), found));
    EXPECT_EQ(found.Id, newer.Id);
    ASSERT_EQ(Repo->GetMainSchemas().size(), 1u);
    try {
        Repo->Add(newer);
        FAIL();
    } catch (const EXmlSchemaError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Schemat S_1.xsd jest już zapisany."));
    }

    // A later period source changes the stored row; a reversed period changes nothing.
    TXmlSchemaFile period = newer;
    period.Content.clear();
    period.ValidTo = EncodeDate(2025, 12, 31);
    period.PeriodChanged = EncodeDate(2026, 1, 1);
    TXmlSchemaFile reversed = period;
    reversed.ValidTo = EncodeDate(2024, 1, 1);
    EXPECT_EQ(Repo->UpdatePeriods({reversed}), 0);
    EXPECT_EQ(Repo->UpdatePeriods({period}), 1);
    EXPECT_EQ(Repo->UpdatePeriods({period}), 0);
    EXPECT_FALSE(Repo->FindMain("S", EncodeDate(2026, 1, 1), found));
}

TEST_F(XmlSchemaStoreTest, SampleInvoiceValidatesOfflineAndErrorsAreReported)
{
    const QString xml = SchemaTestInvoice();
    const TXmlSchemaValidationResult builtIn = TXmlSchemaValidator::ValidateFile(xml, "FA_3.xsd", nullptr, Cache(), false);
    EXPECT_TRUE(builtIn.IsValid()) << builtIn.Error.toStdString();
    EXPECT_EQ(builtIn.Schema.Code, "FA (3)");
    EXPECT_TRUE(builtIn.ErrorList().isEmpty());

    Repo->AddMissing(BuiltInSchemaFiles());
    TXmlSchemaValidator validator(Repo.get(), Cache());
    const TXmlSchemaValidationResult stored = validator.Validate(xml, "FA", EncodeDate(2026, 2, 1));
    EXPECT_TRUE(stored.IsValid()) << stored.Error.toStdString();
    EXPECT_EQ(validator.Validate(xml, "JPK_V7M", EncodeDate(2021, 1, 1)).Error,
              QString::fromUtf8("Brak schematu XSD struktury JPK_V7M dla dokumentu z dnia %1.").arg(DateToText(EncodeDate(2021, 1, 1))));
    TXmlSchemaFile faMain;
    ASSERT_TRUE(Repo->FindByFileName("FA_3.xsd", faMain));
    const QString folder = validator.Materialize(Repo->Resolve(faMain));
    EXPECT_EQ(SchemaTestXmllint(folder, "FA_3.xsd", xml, Temp.Path()), 0);

    // A bad date: our prefix, and xmllint refuses it too.
    QString bad = xml;
    bad.replace("<P_1>2025-09-01</P_1>", "<P_1>2025-13-01</P_1>");
    const TXmlSchemaValidationResult invalid = validator.Validate(bad, "FA", EncodeDate(2026, 2, 1));
    EXPECT_TRUE(invalid.Error.startsWith(QString::fromUtf8("Dokument niezgodny ze schematem FA (3), FA_3.xsd: "))) << invalid.Error.toStdString();
    EXPECT_TRUE(invalid.Errors.isEmpty());
    EXPECT_EQ(invalid.ErrorList(), QStringList{invalid.Error});
    EXPECT_NE(SchemaTestXmllint(folder, "FA_3.xsd", bad, Temp.Path()), 0);

    // Three invalid elements with all errors on: three texts, each ending in its element's XPath.
    QString three = bad;
    three.replace("<P_13_1>43.60</P_13_1>", "<P_13_1>abc</P_13_1>").replace("<P_15>53.63</P_15>", "<P_15>x</P_15>");
    const TXmlSchemaValidationResult all = TXmlSchemaValidator::ValidateFile(three, "FA_3.xsd", Repo.get(), Cache(), true);
    ASSERT_EQ(all.Errors.size(), 3) << all.Errors.join('\n').toStdString();
    // libxml2 writes elements of the default namespace as "*" steps.
    const char* paths[] = {" (/*/*[4]/*[2])", " (/*/*[4]/*[6])", " (/*/*[4]/*[8])"};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(all.Errors[i].endsWith(QString::fromLatin1(paths[i]))) << all.Errors[i].toStdString();
    EXPECT_TRUE(all.Errors[1].contains("P_13_1")) << all.Errors[1].toStdString();

    // A DOCTYPE with a SYSTEM entity is refused before anything is loaded.
    const QString secret = Temp.FilePath("sekret.txt");
    QFile s(secret);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("SEKRET");
    s.close();
    QString xxe = xml;
    xxe.replace("<Faktura ", "<!DOCTYPE Faktura [<!ENTITY x SYSTEM \"file://" + secret + "\">]>\n<Faktura ");
    xxe.replace("<P_1M>Warszawa</P_1M>", "<P_1M>&x;</P_1M>");
    const TXmlSchemaValidationResult refused = TXmlSchemaValidator::ValidateFile(xxe, "FA_3.xsd", nullptr, Cache(), false);
    EXPECT_TRUE(refused.Error.startsWith("Dokument nie jest poprawnym XML: ")) << refused.Error.toStdString();
    EXPECT_FALSE(refused.Error.contains("SEKRET"));

    EXPECT_EQ(TXmlSchemaValidator::ValidateFile(xml, "brak.xsd", Repo.get(), Cache(), false).Error,
              QString::fromUtf8("Brak schematu XSD brak.xsd w bazie schematów programu."));
    EXPECT_EQ(TXmlSchemaValidator::ValidateFile(xml, "brak.xsd", nullptr, Cache(), false).Error,
              QString::fromUtf8("Brak wbudowanego schematu brak.xsd."));
}

TEST_F(XmlSchemaStoreTest, YearEndFilesValidateOfflineAndIncompleteSetsNeverPass)
{
    Repo->AddMissing(BuiltInSchemaFiles());
    TXmlSchemaValidator validator(Repo.get(), Cache());
    const struct {
        const char* File;
        const char* Main;
        const char* Structure;
        const char* Code;
        const char* Amount;
    } files[] = {{"jpk-kr-pd-small.xml", "Schemat_JPK_KR_PD(1)_v1-1.xsd", "JPK_KR_PD", "JPK_KR_PD (1) 1-1", "<C_2>1230.00</C_2>"},
                 {"statement-small-unit.xml", "schemat_13818.xsd", "SFJMAZ", "SFJMAZ (2)", "<dtsf:KwotaA>1230.00</dtsf:KwotaA>"}};
    for (const auto& f : files) {
        const QString xml = QString::fromUtf8(SchemaTestResource(f.File));
        const TXmlSchemaValidationResult builtIn = TXmlSchemaValidator::ValidateFile(xml, f.Main, nullptr, Cache(), false);
        EXPECT_TRUE(builtIn.IsValid()) << f.File << ": " << builtIn.Error.toStdString();
        const TXmlSchemaValidationResult stored = validator.Validate(xml, f.Structure, EncodeDate(2026, 3, 1));
        EXPECT_TRUE(stored.IsValid()) << f.File << ": " << stored.Error.toStdString();
        EXPECT_EQ(stored.Schema.Code, QString::fromUtf8(f.Code)) << f.File;
        QString bad = xml;
        ASSERT_TRUE(bad.contains(f.Amount)) << f.File;
        bad.replace(f.Amount, QString::fromUtf8(f.Amount).replace("1230.00", "12,30"));
        EXPECT_FALSE(TXmlSchemaValidator::ValidateFile(bad, f.Main, nullptr, Cache(), false).IsValid()) << f.File;
    }

    // VAT-UE (5) and CIT-8 (34) compile with the stand-in of their common import: a bad file is refused, and
    // every answer names the stand-in, valid or not.
    const QString vatUe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Deklaracja xmlns=\"http://crd.gov.pl/wzor/2021/01/12/10293/\"/>");
    for (const auto& [structure, date] : {std::pair{"VAT-UE", EncodeDate(2026, 1, 1)}, std::pair{"CIT-8", EncodeDate(2025, 6, 1)}}) {
        const TXmlSchemaValidationResult r = validator.Validate(vatUe, structure, date);
        EXPECT_FALSE(r.IsValid()) << structure;
        EXPECT_TRUE(r.Error.startsWith(QStringLiteral("Dokument niezgodny ze schematem"))) << structure << ": " << r.Error.toStdString();
        EXPECT_EQ(r.StandIns, QStringList{QStringLiteral("KodyKrajowUE_v3-0E")}) << structure;
    }
}

TEST_F(TTempDirTest, XmlSchemaCacheIsPrivateAndRewritesOnlyWhatChanged)
{
    TXmlSchemaFiles set = BuiltInSchemaSet("FA_3.xsd");
    const QString root = Temp.FilePath("root");
    const QString folder = TXmlSchemaValidator::MaterializeSet(set, root);
    // Only the owner may enter (group and others have no bits at all).
    EXPECT_EQ(QFileInfo(root).permissions() & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x00FF, 0);
    const QString lib = QDir(folder).filePath("StrukturyDanych_v10-0E.xsd");
    const QDateTime written = QFileInfo(lib).lastModified();
    EXPECT_EQ(TXmlSchemaValidator::MaterializeSet(set, root), folder);
    EXPECT_EQ(QFileInfo(lib).lastModified(), written);

    // A planted symlink is replaced by the real file; a damaged file is rewritten.
    QFile::remove(lib);
    ASSERT_TRUE(QFile::link("/etc/hostname", lib));
    TXmlSchemaValidator::MaterializeSet(set, root);
    EXPECT_FALSE(QFileInfo(lib).isSymLink());
    QFile f(lib);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(SchemaContentHash(QString::fromUtf8(f.readAll())), SchemaContentHash(FlattenSchemaLocations(set[1].Content)));

    // Another hash of one auxiliary file gives another folder.
    set[1].Sha256 = SchemaContentHash("inny");
    EXPECT_NE(TXmlSchemaValidator::MaterializeSet(set, root), folder);

    // A root that is a symlink is refused.
    ASSERT_TRUE(QFile::link(root, Temp.FilePath("link")));
    EXPECT_THROW(TXmlSchemaValidator::MaterializeSet(set, Temp.FilePath("link")), EXmlSchemaError);
    EXPECT_THROW(TXmlSchemaValidator::MaterializeSet({}, root), EXmlSchemaError);
}

TEST(XmlSchemaMsxml, ChainedIdentifierTypesCollapseToTheBasePattern)
{
    const QString schema = QStringLiteral(
        "<xsd:simpleType name=\"TNrNIP_Ex\"><xsd:restriction base=\"TNrNIP1\"><xsd:pattern value=\"[^0]+\"/></xsd:restriction></xsd:simpleType>"
        "<xsd:simpleType name=\"TNrNIP1\"><xsd:restriction base=\"TNrNIP9\"><xsd:simpleType><xsd:restriction/></xsd:simpleType></xsd:restriction></xsd:simpleType>"
        "<xsd:simpleType name=\"TNrNIP9\"><xsd:restriction base=\"xsd:token\"><xsd:pattern value=\"[1-9]((\\d[1-9])|([1-9]\\d))\\d{7}\"/></xsd:restriction></xsd:simpleType>"
        "<xsd:simpleType name=\"Inny\"/>");
    const QString out = TXmlSchemaValidator::MsxmlCompatible(schema);
    const QString pattern = QStringLiteral("[1-9]((\\d[1-9])|([1-9]\\d))\\d{7}");
    for (const char* name : {"TNrNIP_Ex", "TNrNIP1", "TNrNIP9"})
        EXPECT_TRUE(out.contains(QStringLiteral("<xsd:simpleType name=\"%1\"><xsd:restriction base=\"xsd:token\"><xsd:pattern value=\"%2\"/>"
                                                "</xsd:restriction></xsd:simpleType>").arg(name, pattern))) << name;
    EXPECT_FALSE(out.contains("[^0]+"));
    EXPECT_TRUE(out.endsWith("<xsd:simpleType name=\"Inny\"/>"));
    EXPECT_EQ(TXmlSchemaValidator::MsxmlCompatible("<xsd:simpleType name=\"TNrNIP1\"/>"), "<xsd:simpleType name=\"TNrNIP1\"/>");
}

TEST(XmlFormVersions, BuiltInRegisterAnswers)
{
    SetFormVersionRegister(BuiltInMainSchemaFiles());
    const TFormVersionCheck cit = CheckFormVersionForYear("CIT-8", 2024, {"CIT-8 (35)"});
    EXPECT_EQ(cit.Status, TFormVersionStatus::fvsNoForm);
    EXPECT_EQ(cit.Message(), "Program nie ma wzoru CIT-8 dla roku 2024 (wzory od roku 2025).");

    const TFormVersionCheck kedu = CheckFormVersion("KEDU", EncodeDate(2026, 4, 24), {"KEDU 5.7"}, TFormPeriodKind::fpkDay);
    EXPECT_EQ(kedu.Status, TFormVersionStatus::fvsNoForm);
    EXPECT_EQ(kedu.Code, "KEDU 5.6");
    EXPECT_TRUE(CheckFormVersion("KEDU", EncodeDate(2026, 4, 25), {"KEDU 5.7"}, TFormPeriodKind::fpkDay).IsCurrent());

    EXPECT_TRUE(CheckFormVersionForMonth("JPK_V7M", 2026, 3, {"  jpk_v7m (3) "}).IsCurrent());
    const TFormVersionCheck older = CheckFormVersionForMonth("JPK_V7M", 2026, 1, {"JPK_V7M (3)"});
    EXPECT_EQ(older.Status, TFormVersionStatus::fvsNoForm);
    EXPECT_EQ(older.Message(), QString::fromUtf8("Dla okresu %1 obowiązuje wzór JPK_V7M (2), którego program nie obsługuje.")
                                   .arg(MonthYearToText(2026, 1)));
    const TFormVersionCheck newer = CheckFormVersionForMonth("JPK_V7M", 2026, 3, {"JPK_V7M_2.xsd"});
    EXPECT_EQ(newer.Status, TFormVersionStatus::fvsNewerForm);
    EXPECT_TRUE(newer.Message().contains(" (od okresu " + MonthYearToText(2026, 2) + ")"));
    EXPECT_EQ(CheckFormVersion("JPK_MAG", EncodeDate(2027, 1, 1), {"JPK_MAG (1)"}, TFormPeriodKind::fpkDay).Status,
              TFormVersionStatus::fvsNewerForm);
    const TFormVersionCheck none = CheckFormVersionForYear("BRAK", 2026, {"X"});
    EXPECT_EQ(none.Message(), "Program nie ma wzoru BRAK dla roku 2026.");
    EXPECT_THROW(CheckFormVersionForYear("CIT-8", 2026, {" ", ""}), EArgumentException);
    try {
        CheckStoredFormVersion("PIT-11", EncodeDate(2026, 1, 1), " ", TFormPeriodKind::fpkYear);
        FAIL();
    } catch (const EFormVersionError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Wysyłka wstrzymana. Plik PIT-11 nie ma zapisanego wzoru - utwórz go ponownie."));
    }
    EXPECT_NO_THROW(CheckStoredFormVersion("JPK_V7M", EncodeDate(2026, 3, 1), "JPK_V7M (3)", TFormPeriodKind::fpkMonth));
}

// The store holds only schemas the program ships; PIT-8AR (14) has none, yet its form applies as the others do:
// from its first year until a newer version is registered.
TEST_F(XmlSchemaStoreTest, PayerFormsApplyFromTheirFirstYearUntilANewerOneIsRegistered)
{
    Repo->AddMissingBuiltIn();
    const struct {
        const char* Structure;
        const char* Variant;
    } forms[] = {{"PIT-11", "PIT-11 (29)"}, {"PIT-4R", "PIT-4R (13)"}, {"PIT-8AR", "PIT-8AR (14)"}};
    for (const auto& f : forms)
        for (const int year : {2024, 2025, 2026, 2031}) {
            const TFormVersionCheck check = CheckFormVersionForYear(f.Structure, year, {f.Variant});
            EXPECT_TRUE(check.IsCurrent()) << f.Structure << " " << year << ": " << check.Message().toStdString();
            EXPECT_EQ(check.Code, f.Variant) << f.Structure << " " << year;
        }

    TXmlSchemaFiles withNewer = FormVersionRegister();
    TXmlSchemaFile newer;
    newer.FileName = QStringLiteral("PIT-8AR_15.xsd");
    newer.Structure = QStringLiteral("PIT-8AR");
    newer.Code = QStringLiteral("PIT-8AR (15)");
    newer.ValidFrom = EncodeDate(2027, 1, 1);
    withNewer.push_back(newer);
    SetFormVersionRegister(withNewer);
    EXPECT_TRUE(CheckFormVersionForYear("PIT-8AR", 2026, {"PIT-8AR (14)"}).IsCurrent());
    const TFormVersionCheck later = CheckFormVersionForYear("PIT-8AR", 2027, {"PIT-8AR (14)"});
    EXPECT_EQ(later.Status, TFormVersionStatus::fvsNewerForm);
    EXPECT_EQ(later.Code, "PIT-8AR (15)");
    SetFormVersionRegister(BuiltInMainSchemaFiles());
}

TEST_F(XmlSchemaStoreTest, StreamingValidationAnswersLikeTheTreeAndNamesTheElementAndLine)
{
    Repo->AddMissing(BuiltInSchemaFiles());
    TXmlSchemaValidator validator(Repo.get(), Cache());
    const QString xml = SchemaTestInvoice();
    const TXmlSchemaValidationResult valid = validator.ValidateStreaming(xml, "FA", EncodeDate(2026, 2, 1));
    EXPECT_TRUE(valid.IsValid()) << valid.Error.toStdString();
    EXPECT_EQ(valid.Schema.Code, "FA (3)");

    QString bad = xml;
    bad.replace("<P_1>2025-09-01</P_1>", "<P_1>2025-13-01</P_1>");
    const int line = static_cast<int>(bad.left(bad.indexOf("<P_1>")).count(QLatin1Char('\n'))) + 1;
    const TXmlSchemaValidationResult invalid = validator.ValidateStreaming(bad, "FA", EncodeDate(2026, 2, 1));
    EXPECT_FALSE(validator.Validate(bad, "FA", EncodeDate(2026, 2, 1)).IsValid());
    EXPECT_TRUE(invalid.Error.startsWith(QString::fromUtf8("Dokument niezgodny ze schematem FA (3), FA_3.xsd: ")));
    EXPECT_TRUE(invalid.Error.contains("P_1")) << invalid.Error.toStdString();
    EXPECT_TRUE(invalid.Error.endsWith(QStringLiteral("(wiersz %1)").arg(line))) << invalid.Error.toStdString();

    EXPECT_TRUE(validator.ValidateStreaming("<a><b></a>", "FA", EncodeDate(2026, 2, 1))
                    .Error.startsWith(QString::fromUtf8("Dokument nie jest poprawnym XML: ")));
    EXPECT_EQ(validator.ValidateStreaming(xml, "JPK_V7M", EncodeDate(2021, 1, 1)).Error,
              QString::fromUtf8("Brak schematu XSD struktury JPK_V7M dla dokumentu z dnia %1.").arg(DateToText(EncodeDate(2021, 1, 1))));
}

TEST_F(XmlSchemaStoreTest, StreamingValidationListsEveryErrorWithItsLine)
{
    QString bad = SchemaTestInvoice();
    bad.replace("<P_1>2025-09-01</P_1>", "<P_1>2025-13-01</P_1>");
    bad.replace(QRegularExpression("<P_2>[^<]*</P_2>"), "<P_2></P_2>");
    const auto lineOf = [&bad](const char* AText) { return bad.left(bad.indexOf(QLatin1String(AText))).count(QLatin1Char('\n')) + 1; };
    const TXmlSchemaValidationResult all = TXmlSchemaValidator::ValidateFileStreaming(bad, "FA_3.xsd", nullptr, Cache(), true);
    ASSERT_EQ(all.Errors.size(), 2) << all.Errors.join('\n').toStdString();
    EXPECT_TRUE(all.Errors[0].contains("P_1") && all.Errors[0].endsWith(QStringLiteral("(wiersz %1)").arg(lineOf("<P_1>"))))
        << all.Errors[0].toStdString();
    EXPECT_TRUE(all.Errors[1].contains("P_2") && all.Errors[1].endsWith(QStringLiteral("(wiersz %1)").arg(lineOf("<P_2>"))))
        << all.Errors[1].toStdString();
    EXPECT_TRUE(all.Error.startsWith(QString::fromUtf8("Dokument niezgodny ze schematem FA (3), FA_3.xsd: ")));
    // The first error alone unless all are asked for.
    EXPECT_TRUE(TXmlSchemaValidator::ValidateFileStreaming(bad, "FA_3.xsd", nullptr, Cache(), false).Errors.isEmpty());
}

// Threads that first need one schema at the same moment share its compiled form: each answers as one alone would.
TEST_F(TTempDirTest, ThreadsCheckingAgainstANewSetAtOnceAllAnswerRight)
{
    TXmlSchemaFile main;
    main.FileName = "Watki.xsd";
    main.Structure = "WATKI";
    main.Content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                   "<xsd:element name=\"Kwota\"><xsd:simpleType><xsd:restriction base=\"xsd:decimal\"><xsd:fractionDigits value=\"2\"/>"
                   "</xsd:restriction></xsd:simpleType></xsd:element></xsd:schema>";
    main.Sha256 = SchemaContentHash(main.Content);
    const TXmlSchemaFiles set{main};
    const QString cache = Temp.FilePath("cache");
    constexpr int threads = 8;
    std::vector<QString> answers(threads * 4);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&, t] {
            const auto text = [](const TXmlSchemaValidationResult& AResult) { return AResult.IsValid() ? QStringLiteral("ok") : AResult.Error; };
            answers[t * 4] = text(TXmlSchemaValidator::ValidateSet("<Kwota>12.50</Kwota>", set, cache, false));
            answers[t * 4 + 1] = text(TXmlSchemaValidator::ValidateSet("<Kwota>12.505</Kwota>", set, cache, false));
            answers[t * 4 + 2] = text(TXmlSchemaValidator::ValidateSetStreaming("<Kwota>7</Kwota>", set, cache));
            answers[t * 4 + 3] = text(TXmlSchemaValidator::ValidateSetStreaming("<Kwota>x</Kwota>", set, cache));
        });
    for (std::thread& t : running)
        t.join();
    for (int t = 0; t < threads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(answers[t * 4], "ok");
        EXPECT_TRUE(answers[t * 4 + 1].startsWith(QString::fromUtf8("Dokument niezgodny ze schematem Watki.xsd: "))) << answers[t * 4 + 1].toStdString();
        EXPECT_EQ(answers[t * 4 + 1], answers[1]) << "the same error for each";
        EXPECT_EQ(answers[t * 4 + 2], "ok");
        EXPECT_TRUE(answers[t * 4 + 3].startsWith(QString::fromUtf8("Dokument niezgodny ze schematem Watki.xsd: "))) << answers[t * 4 + 3].toStdString();
    }
}

TEST(PayerDeclarationVariantsTest, OneVariantPerPayerDeclarationAndEachIsARegisteredForm)
{
    for (const auto& [code, variant] : {std::pair{"PIT-11", "PIT-11 (29)"}, std::pair{"pit-4r", "PIT-4R (13)"}, std::pair{"PIT-8AR", "PIT-8AR (14)"}}) {
        EXPECT_EQ(PayerDeclarationVariants(QString::fromLatin1(code)), QStringList{QString::fromLatin1(variant)}) << code;
        EXPECT_EQ(LatestDeclarationVariant(QString::fromLatin1(code), 2025), QString::fromLatin1(variant)) << code;
        // The variant is a form the form-version register knows for a year it covers.
        EXPECT_TRUE(CheckFormVersionForYear(QString::fromLatin1(code).toUpper(), 2025, {QString::fromLatin1(variant)}).IsCurrent()) << code;
    }
    EXPECT_TRUE(PayerDeclarationVariants(QStringLiteral("PIT-99")).isEmpty());
    EXPECT_EQ(LatestDeclarationVariant(QStringLiteral("PIT-99"), 2025), QString());
}
