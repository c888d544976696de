/*
 * Checks how TTesseractSetup downloads, verifies and installs the Tesseract package, without any
 * window. A test builds a zip with TestPackage, Serve offers it on a loopback server and sets a
 * package description that fits it or deliberately does not, and Install then works on a target
 * inside the temporary folder. Failures are judged by the exact message or its beginning, by the
 * earlier copy staying as it was, and by no leftovers. The package description is shared by the
 * whole process, so the fixture puts the old one back.
 */
#include "archive/windows/uOcrTesseractSetup.h"

#include "platform/testing/LoopbackHttpServer.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "platform/rtl/Exception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <zip.h>

namespace {

struct TTestZipEntry {
    QString Name;
    QByteArray Data;
    // When set, the entry is stored as a symbolic link and Data is the path it points to.
    bool Symlink = false;
};

// A package written with libzip itself, so that names and links the program's own writer refuses can be made.
QByteArray TestPackage(const QList<TTestZipEntry>& AEntries, const QString& AFolder)
{
    // The name depends only on the first entry and the number of entries, so packages with equal
    // ones share a path. That is why an old file is removed first and the bytes are returned
    // instead of the path. value(0) also copes with an empty list.
    const QString path = AFolder + QStringLiteral("/paczka-%1.zip").arg(QString::number(qHash(AEntries.value(0).Name + QString::number(AEntries.size()))));
    QFile::remove(path);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return {};
    // libzip keeps only pointers and reads the data in zip_close. The vector holds the arrays
    // until then; when it grows, the array objects move but their shared data stays where it is.
    std::vector<QByteArray> keep;
    for (const TTestZipEntry& e : AEntries) {
        keep.push_back(e.Data);
        zip_source_t* source = zip_source_buffer(z, keep.back().constData(), static_cast<zip_uint64_t>(keep.back().size()), 0);
        const zip_int64_t index = zip_file_add(z, e.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // For Unix entries the upper 16 bits of the attributes hold the file mode, and 0120777
        // marks a symbolic link.
        if (e.Symlink)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    }
    zip_close(z);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A package that passes the checks. Refusal tests add one bad entry to it, so the message can only
// be due to that entry.
QList<TTestZipEntry> GoodEntries()
{
    return {{QStringLiteral("libtesseract-5.dll"), QByteArray("MZ biblioteka")},
            {QStringLiteral("tessdata/pol.traineddata"), QByteArray(4096, 'p')},
            {QStringLiteral("tessdata/osd.traineddata"), QByteArray(100, 'o')}};
}

QStringList FilesUnder(const QString& AFolder)
{
    QStringList names;
    // Folders, hidden files and broken links are listed as well, so even an empty folder or a dot
    // file left behind is noticed.
    for (QDirIterator it(AFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();)
        names << QDir(AFolder).relativeFilePath(it.next());
    names.sort();
    return names;
}

class TesseractSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOldTemp = qgetenv("TMPDIR");
        // On Unix, Qt takes its temporary folder from TMPDIR. Pointing it here puts temporary
        // files where ExpectNothingLeft can look for them.
        qputenv("TMPDIR", Temp.FilePath(QStringLiteral("tmp")).toLocal8Bit());
        QDir().mkpath(Temp.FilePath(QStringLiteral("tmp")));
        QDir().mkpath(Temp.FilePath(QStringLiteral("dane")));
        FSaved = TTesseractSetup::Package();
    }
    void TearDown() override
    {
        qputenv("TMPDIR", FOldTemp);
        TTesseractSetup::SetPackage(FSaved);
    }
    // Serves ABody for the package's path; the package in force names its size and digest.
    void Serve(const QByteArray& ABody, qint64 ASize = -1, const QByteArray& ADigestOf = QByteArray())
    {
        const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " + QByteArray::number(ABody.size()) +
                                 "\r\nConnection: close\r\n\r\n" + ABody;
        // The handler runs after Serve has returned, so it holds its own copy of the reply. Other
        // paths get a 404, which the download test uses.
        Server = std::make_unique<TLoopbackHttpServer>([reply](const TLoopbackRequest& R) {
            return R.RequestLine.contains(TesseractPackagePath) ? reply : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
        TTesseractPackage p;
        p.Version = QStringLiteral("5.4.0");
        p.Url = QStringLiteral("http://127.0.0.1:%1%2").arg(Server->Port()).arg(QString::fromLatin1(TesseractPackagePath));
        // By default size and digest describe ABody. Passing others makes the description disagree
        // with what is served, as for a cut or replaced file.
        p.Size = ASize >= 0 ? ASize : ABody.size();
        p.Sha256 = QString::fromLatin1(QCryptographicHash::hash(ADigestOf.isNull() ? ABody : ADigestOf, QCryptographicHash::Sha256).toHex());
        TTesseractSetup::SetPackage(p);
    }
    QString Target() const { return Temp.FilePath(QStringLiteral("dane/Tesseract")); }
    QStringList Candidates() const { return {Target()}; }
    // Nothing of a set-up stays beside the target or in the temporary folder.
    void ExpectNothingLeft()
    {
        EXPECT_EQ(FilesUnder(Temp.FilePath(QStringLiteral("tmp"))), QStringList());
        // The target is the only entry allowed in this folder, so a half-unpacked or set-aside
        // copy next to it fails the test.
        for (const QString& name : QDir(Temp.FilePath(QStringLiteral("dane"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            EXPECT_TRUE(name == QLatin1String("Tesseract")) << name.toStdString();
    }
    void MakeEarlierCopy()
    {
        QDir().mkpath(Target() + QStringLiteral("/tessdata"));
        QFile f(Target() + QStringLiteral("/tessdata/pol.traineddata"));
        f.open(QIODevice::WriteOnly);
        // Short text unlike any packaged data, so one read of this file tells whether the old or
        // the new copy is in place.
        f.write("stara kopia");
    }
    QByteArray EarlierCopy() const
    {
        QFile f(Target() + QStringLiteral("/tessdata/pol.traineddata"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    TTempDir Temp;
    std::unique_ptr<TLoopbackHttpServer> Server;

private:
    QByteArray FOldTemp;
    TTesseractPackage FSaved;
};

TEST_F(TesseractSetupTest, InstallSwapsTheCheckedPackageForTheEarlierCopy)
{
    MakeEarlierCopy();
    Serve(TestPackage(GoodEntries(), Temp.Path()));
    int reports = 0;
    // The callback counts the reports and returns true each time, which lets the download go on;
    // returning false cancels it, as the next test shows.
    const QString folder = TTesseractSetup::Install([&reports](qint64, qint64) { return ++reports > 0; }, Candidates());
    EXPECT_EQ(folder, Target());
    EXPECT_GT(reports, 0);
    // The comparison is exact and includes the tessdata folder itself, so a surplus file would
    // fail as much as a missing one.
    EXPECT_EQ(FilesUnder(Target()), (QStringList{QStringLiteral("libtesseract-5.dll"), QStringLiteral("tessdata"),
                                                 QStringLiteral("tessdata/osd.traineddata"), QStringLiteral("tessdata/pol.traineddata")}));
    EXPECT_EQ(EarlierCopy(), QByteArray(4096, 'p'));
    ExpectNothingLeft();
}

TEST_F(TesseractSetupTest, ADownloadThatFailsLeavesNothingBehind)
{
    MakeEarlierCopy();
    Serve(TestPackage(GoodEntries(), Temp.Path()));
    TTesseractPackage p = TTesseractSetup::Package();
    const QString good = p.Url;
    p.Url = QStringLiteral("http://127.0.0.1:%1/inna.zip").arg(Server->Port());
    TTesseractSetup::SetPackage(p);
    EXPECT_EQ(MessageOf([&] { TTesseractSetup::Install({}, Candidates()); }),
              QStringLiteral("Serwer QEV zwrócił błąd 404 przy pobieraniu Tesseract (%1).").arg(p.Url));
    ExpectNothingLeft();

    p.Url = good;
    TTesseractSetup::SetPackage(p);
    EXPECT_EQ(MessageOf([&] { TTesseractSetup::Install([](qint64, qint64) { return false; }, Candidates()); }),
              QStringLiteral("Pobieranie Tesseract przerwane."));
    ExpectNothingLeft();

    // The port is read before the server goes away; afterwards nothing listens there and the
    // connection is refused.
    const quint16 closed = Server->Port();
    Server.reset();
    p.Url = QStringLiteral("http://127.0.0.1:%1%2").arg(closed).arg(QString::fromLatin1(TesseractPackagePath));
    TTesseractSetup::SetPackage(p);
    const QString refused = MessageOf([&] { TTesseractSetup::Install({}, Candidates()); });
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Nie można pobrać Tesseract z serwera QEV (127.0.0.1): "))) << refused.toStdString();
    ExpectNothingLeft();

    // Each address breaks one rule: plain http to a host other than the loopback one, and a scheme
    // other than http to the loopback one.
    for (const char* address : {"http://example.com/paczka.zip", "ftp://127.0.0.1/paczka.zip"}) {
        p.Url = QString::fromLatin1(address);
        TTesseractSetup::SetPackage(p);
        EXPECT_TRUE(MessageOf([&] { TTesseractSetup::Install({}, Candidates()); }).startsWith(QStringLiteral("Nieprawidłowy adres pobierania Tesseract")))
            << address;
    }
    // Checked once at the end, which covers all the failures above, since none of them may touch
    // the installed files.
    EXPECT_EQ(EarlierCopy(), QByteArray("stara kopia"));
}

TEST_F(TesseractSetupTest, APackageThatFailsItsChecksIsRefusedBeforeAnythingIsWritten)
{
    MakeEarlierCopy();
    const QByteArray good = TestPackage(GoodEntries(), Temp.Path());
    QList<TTestZipEntry> climbing = GoodEntries();
    climbing << TTestZipEntry{QStringLiteral("../x"), QByteArray("poza")};
    QList<TTestZipEntry> linked = GoodEntries();
    linked << TTestZipEntry{QStringLiteral("tessdata/link"), QByteArray("/etc/passwd"), true};
    QList<TTestZipEntry> backslash = GoodEntries();
    backslash << TTestZipEntry{QStringLiteral("a\\b.dll"), QByteArray("x")};
    const QList<TTestZipEntry> noPolish = {{QStringLiteral("libtesseract-5.dll"), QByteArray("MZ")},
                                           {QStringLiteral("tessdata/deu.traineddata"), QByteArray(10, 'd')}};
    const QList<TTestZipEntry> noData = {{QStringLiteral("libtesseract-5.dll"), QByteArray("MZ")}};

    // The first two cases fail on the description: one body is a byte shorter than the stated
    // size, the other has the right length but a different digest. The remaining ones use -1 and
    // an empty DigestOf, so size and digest agree and only the contents can be refused.
    const struct {
        const char* Case;
        QByteArray Body;
        qint64 Size;
        QByteArray DigestOf;
        QString Message;
    } cases[] = {
        {"one byte short", good.left(good.size() - 1), good.size(), good,
         QStringLiteral("Pobrany plik Tesseract ma %1 B zamiast %2 B (przerwane pobieranie albo inna wersja na serwerze) - plik odrzucony, spróbuj "
                        "ponownie.")
             .arg(good.size() - 1)
             .arg(good.size())},
        {"other content", QByteArray(good.size(), 'z'), -1, good,
         QStringLiteral("Skrót SHA-256 pobranego pliku Tesseract nie zgadza się z zapisanym w programie - plik odrzucony.")},
        {"climbing name", TestPackage(climbing, Temp.Path()), -1, {}, QStringLiteral("Paczka Tesseract zawiera niedozwoloną ścieżkę ../x.")},
        {"link", TestPackage(linked, Temp.Path()), -1, {}, QStringLiteral("Paczka Tesseract zawiera niedozwoloną ścieżkę tessdata/link.")},
        {"backslash", TestPackage(backslash, Temp.Path()), -1, {}, QStringLiteral("Paczka Tesseract zawiera niedozwoloną ścieżkę a\\b.dll.")},
        {"no Polish", TestPackage(noPolish, Temp.Path()), -1, {}, QStringLiteral("Paczka Tesseract nie zawiera danych języka pol.")},
        {"no data folder", TestPackage(noData, Temp.Path()), -1, {}, QStringLiteral("Paczka Tesseract nie zawiera biblioteki libtesseract*.dll.")},
    };
    for (const auto& c : cases) {
        Serve(c.Body, c.Size, c.DigestOf);
        EXPECT_EQ(MessageOf([&] { TTesseractSetup::Install({}, Candidates()); }), c.Message) << c.Case;
        EXPECT_EQ(EarlierCopy(), QByteArray("stara kopia")) << c.Case;
        ExpectNothingLeft();
    }
    // Unpacked into dane/Tesseract, the entry ../x would land in dane/x. The next line looks one
    // level higher as well.
    EXPECT_FALSE(QFileInfo::exists(Temp.FilePath(QStringLiteral("dane/x"))));
    EXPECT_FALSE(QFileInfo::exists(Temp.FilePath(QStringLiteral("x"))));
}

TEST_F(TesseractSetupTest, TheTargetIsTheFirstCandidateThatCanBeWritten)
{
    // A parent that is a file can never be created.
    QFile blocker(Temp.FilePath(QStringLiteral("plik")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString first = Temp.FilePath(QStringLiteral("plik/QEV Software/Tesseract"));
    // The trailing slash is deliberate: the folder returned must come without it.
    const QString second = Temp.FilePath(QStringLiteral("lokalny/QEV Software/Tesseract/"));
    EXPECT_EQ(TTesseractSetup::TargetFolder({first, second}), Temp.FilePath(QStringLiteral("lokalny/QEV Software/Tesseract")));
    const QString third = Temp.FilePath(QStringLiteral("plik/Tesseract"));
    // When no candidate can be written, the message names each one tried, in the order given.
    EXPECT_EQ(MessageOf([&] { TTesseractSetup::TargetFolder({first, third}); }),
              QStringLiteral("Brak katalogu z prawem zapisu na Tesseract (sprawdzono: %1; %2).").arg(first, third));

    const TTesseractPackage builtIn = TTesseractSetup::DefaultPackage();
    EXPECT_EQ(builtIn.Version, QStringLiteral("5.4.0"));
    EXPECT_FALSE(builtIn.HasAddress()) << "Tesseract comes with the program here";
    TTesseractPackage sized;
    // 47 times 1048576 bytes plus half of that unit gives 47,5, so a megabyte counts as 1048576
    // bytes and the decimal sign is a comma.
    sized.Size = 47 * 1048576 + 524288;
    EXPECT_EQ(sized.SizeText(), QStringLiteral("47,5 MB"));
}

} // namespace
