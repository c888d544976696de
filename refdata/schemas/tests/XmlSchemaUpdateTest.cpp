/*
 * Runs the schema updater end to end against an HTTP server on loopback and a test database. The
 * fixture makes a fresh key pair and schema tables per test; a fake server signs its catalog with
 * a private key, and the updater is handed the public key it has to accept. The tests then compare
 * the result texts and counters, the stored rows and the number of requests the server saw, which
 * is how they show that a file was or was not downloaded. A background update reports through the
 * Qt event loop, so a test that expects the callback has to pump events.
 */
#include "refdata/schemas/uLicenseSignature.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "refdata/schemas/uXmlSchemaUpdate.h"

#include "db/testing/TestDatabase.h"
#include "platform/testing/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QThreadPool>

namespace {

// Content-Length is taken from the encoded bytes, not from characters, so a reply with Polish
// letters still has the right length. The reason phrase is the same for every status, since the
// tests look at the number alone.
QByteArray UpdateTestReply(int AStatus, const QJsonObject& ABody)
{
    const QByteArray body = QJsonDocument(ABody).toJson(QJsonDocument::Compact);
    return "HTTP/1.1 " + QByteArray::number(AStatus) + " X\r\nContent-Type: application/json\r\nContent-Length: "
         + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The first test reads this target namespace back from the stored row, so the two have to change
// together.
const QString UpdateTestSchema = QStringLiteral("<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:nowy\"/>");

// The maker's server on loopback: the catalog signed by the given key, files served from a map.
class TFakeSchemaServer {
public:
    // The handler captures its arguments by value because it answers requests long after the
    // constructor has returned. ABeforeReply runs ahead of catalog and file replies alike, which
    // lets a test hold the server in the middle of an update.
    TFakeSchemaServer(const QByteArray& APrivateKey, const QJsonArray& AEntries, QHash<QString, QByteArray> AFiles,
                      std::function<void()> ABeforeReply = {})
        : Server([=](const TLoopbackRequest& r) {
              if (ABeforeReply)
                  ABeforeReply();
              const QJsonObject request = QJsonDocument::fromJson(r.Body).object();
              // The space after the path closes the match: a longer path that begins with
              // /api/schemas falls through to the file branch below.
              if (r.RequestLine.startsWith("POST /api/schemas ")) {
                  // The signature covers this exact payload text inside the token. The key id "k1"
                  // goes into the token header, and VerifyToken does not look at it.
                  const QByteArray payload = QJsonDocument(QJsonObject{{"schemas", AEntries}}).toJson(QJsonDocument::Compact);
                  return UpdateTestReply(200, {{"ok", true}, {"catalog", TLicenseSignature::CreateToken(payload, APrivateKey, "k1")}});
              }
              // A name missing from the map gets a 404, so a test passing an empty map would turn
              // an unwanted download into an error.
              const QString file = request.value("file").toString();
              if (!AFiles.contains(file))
                  return UpdateTestReply(404, {{"ok", false}, {"error", QString::fromUtf8("Nie ma pliku.")}});
              // Base64 carries the file through JSON byte for byte; a changed byte would break the
              // comparison with the catalog's SHA-256.
              return UpdateTestReply(200, {{"ok", true}, {"content", QString::fromLatin1(AFiles.value(file).toBase64())}});
          })
    {
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1/api/").arg(Server.Port()); }
    TLoopbackHttpServer Server;
};

class XmlSchemaUpdateTest : public TTestDatabaseTest {
protected:
    void SetUp() override
    {
        Repo = std::make_unique<TXmlSchemaRepository>(&Db.Connection());
        Repo->CreateSchema();
        TLicenseSignature::GenerateKeyPair(Private, Public);
    }
    int Rows() { return static_cast<int>(Repo->GetSchemas(false).size()); }
    // The defaults describe a form valid from 1 January 2026 with no end, given as a JSON null.
    // The hash comes from AContent and not from what the server will send, so a test can cause a
    // mismatch by serving other bytes.
    static QJsonObject Entry(const QString& AFile, const QString& AContent)
    {
        return {{"file", AFile}, {"structure", "NOWY"}, {"code", "NOWY (1)"}, {"validFrom", "2026-01-01"}, {"validTo", QJsonValue()},
                {"periodChanged", "2026-05-01T10:00"}, {"sha256", SchemaContentHash(AContent)}};
    }
    // Runs the background update and waits for its callback on this (main) thread.
    bool RunUpdate(TXmlSchemaUpdater& AUpdater, TXmlSchemaUpdateResult& AResult)
    {
        // The callback arrives while events are processed here, so a plain blocking wait would
        // never see it. Each pass pumps for up to 50 ms, and after 20 seconds the result is false
        // instead of a hung test.
        bool done = false;
        AUpdater.StartUpdate([&](const TXmlSchemaUpdateResult& r) {
            AResult = r;
            done = true;
        });
        QDeadlineTimer deadline(20000);
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return done;
    }

    std::unique_ptr<TXmlSchemaRepository> Repo;
    // Private signs the genuine catalogs; Public is what the updaters verify against, also when
    // the catalog was signed by another key.
    QByteArray Private, Public;
};

} // namespace

TEST_F(XmlSchemaUpdateTest, SignedCatalogAddsTheNewFileAndAnotherKeyChangesNothing)
{
    TFakeSchemaServer fake(Private, QJsonArray{Entry("NOWY_1.xsd", UpdateTestSchema)}, {{"NOWY_1.xsd", UpdateTestSchema.toUtf8()}});
    TXmlSchemaUpdater updater(Repo.get(), std::make_shared<TXmlSchemaHttpServer>(fake.Base()), Public, "PROGRAM");
    TXmlSchemaUpdateResult result;
    ASSERT_TRUE(RunUpdate(updater, result));
    EXPECT_EQ(result.Summary(), "Schematy XSD z serwera QEV: w katalogu 1, nowych 1.");
    TXmlSchemaFile stored;
    ASSERT_TRUE(Repo->FindByFileName("NOWY_1.xsd", stored));
    EXPECT_EQ(stored.Source, TXmlSchemaSource::xssServer);
    // The JSON null in validTo is stored as 0, meaning no end date.
    EXPECT_EQ(stored.ValidTo, 0);
    // The entry says 2026-05-01T10:00; the time is dropped and the day is kept.
    EXPECT_EQ(stored.PeriodChanged, EncodeDate(2026, 5, 1));
    EXPECT_EQ(stored.Namespace, "urn:nowy");
    // One request for the catalog and one for the file.
    ASSERT_EQ(fake.Server.Requests().size(), 2);
    EXPECT_EQ(fake.Server.Requests()[0].Header("Content-Type"), "application/json; charset=utf-8");

    // Known now: nothing fetched the second time.
    ASSERT_TRUE(RunUpdate(updater, result));
    EXPECT_EQ(result.Summary(), "Schematy XSD z serwera QEV: w katalogu 1, nowych 0.");
    // The count is cumulative: two from the first run plus a single catalog request from the
    // second.
    EXPECT_EQ(fake.Server.Requests().size(), 3);

    // A second, unrelated pair signs this catalog while the updater still holds Public. The token
    // is well formed, so the signature is what has to stop it.
    QByteArray otherPrivate, otherPublic;
    TLicenseSignature::GenerateKeyPair(otherPrivate, otherPublic);
    TFakeSchemaServer forged(otherPrivate, QJsonArray{Entry("INNY_1.xsd", UpdateTestSchema)}, {{"INNY_1.xsd", UpdateTestSchema.toUtf8()}});
    TXmlSchemaUpdater victim(Repo.get(), std::make_shared<TXmlSchemaHttpServer>(forged.Base()), Public, "PROGRAM");
    const int before = Rows();
    ASSERT_TRUE(RunUpdate(victim, result));
    // The catalog count is 0 because the token is rejected before any entry counts; the rejection
    // itself is the one error.
    EXPECT_EQ(result.Summary(), QString::fromUtf8("Schematy XSD z serwera QEV: w katalogu 0, nowych 0. Błędy: 1."));
    EXPECT_EQ(result.Errors, QStringList{QString::fromUtf8("Katalog schematów z serwera ma nieprawidłowy podpis - aktualizacja pominięta.")});
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(forged.Server.Requests().size(), 1); // nothing downloaded
}

TEST_F(XmlSchemaUpdateTest, BadFilesAreSkippedAloneAndPeriodsOfKnownFilesChange)
{
    // One trailing space keeps the schema valid but gives it a different SHA-256 from
    // UpdateTestSchema.
    const QString other = UpdateTestSchema + " ";
    // The catalog promises the hash of UpdateTestSchema, while the map below serves <inny/> under
    // this name.
    QJsonObject wrongHash = Entry("ZLY_1.xsd", UpdateTestSchema);
    TFakeSchemaServer fake(Private, QJsonArray{wrongHash, Entry("NOWY_1.xsd", other), 5},
                           {{"ZLY_1.xsd", QByteArray("<inny/>")}, {"NOWY_1.xsd", other.toUtf8()}});
    TXmlSchemaUpdater updater(Repo.get(), std::make_shared<TXmlSchemaHttpServer>(fake.Base()), Public, "PROGRAM");
    TXmlSchemaUpdateResult result = updater.Update();
    // Three elements were sent, but the bare number 5 is not an object: it is neither counted nor
    // reported. Of the two real entries one fails its hash and the other is still added.
    EXPECT_EQ(result.Checked, 2);
    EXPECT_EQ(result.Added, 1);
    EXPECT_EQ(result.Errors, QStringList{QString::fromUtf8("ZLY_1.xsd: Skrót pobranego schematu ZLY_1.xsd nie zgadza się z katalogiem.")});

    // The same file with a later period day and an end: no download, the period changes.
    QJsonObject later = Entry("NOWY_1.xsd", other);
    // The content hash stays the same, so the period is the sole difference: the end moves from
    // none to 31 December and the change day from 1 May to 1 June.
    later["validTo"] = "2026-12-31";
    later["periodChanged"] = "2026-06-01";
    TFakeSchemaServer second(Private, QJsonArray{later}, {});
    TXmlSchemaUpdater periods(Repo.get(), std::make_shared<TXmlSchemaHttpServer>(second.Base()), Public, "PROGRAM");
    result = periods.Update();
    EXPECT_EQ(result.PeriodsChanged, 1);
    EXPECT_EQ(result.Summary(), "Schematy XSD z serwera QEV: w katalogu 1, nowych 0. Zmienione okresy: 1.");
    TXmlSchemaFile stored;
    ASSERT_TRUE(Repo->FindByFileName("NOWY_1.xsd", stored));
    EXPECT_EQ(stored.ValidTo, EncodeDate(2026, 12, 31));
    EXPECT_EQ(second.Server.Requests().size(), 1);

    // Another letter case of a stored name with the same content counts as known: nothing is fetched.
    TFakeSchemaServer third(Private, QJsonArray{Entry("nowy_1.XSD", other)}, {});
    TXmlSchemaUpdater cased(Repo.get(), std::make_shared<TXmlSchemaHttpServer>(third.Base()), Public, "PROGRAM");
    result = cased.Update();
    EXPECT_EQ(result.Summary(), "Schematy XSD z serwera QEV: w katalogu 1, nowych 0.");
    EXPECT_EQ(third.Server.Requests().size(), 1);
}

TEST_F(XmlSchemaUpdateTest, ServerAnswersAndCatalogEntriesAreChecked)
{
    TLoopbackHttpServer refusing(UpdateTestReply(403, {{"ok", false}}));
    // This base has no trailing slash, unlike Base(), and the request line checked below must
    // still come out as /api/schemas.
    TXmlSchemaHttpServer server(QStringLiteral("http://127.0.0.1:%1/api").arg(refusing.Port()));
    try {
        server.Catalog("PROGRAM");
        FAIL();
    } catch (const EXmlSchemaError& e) {
        EXPECT_EQ(e.Message(), "Serwer QEV odrzucił żądanie (kod HTTP 403).");
    }
    EXPECT_TRUE(refusing.Requests()[0].RequestLine.startsWith("POST /api/schemas "));

    // A catalog reply over 1 MB is refused before it is read whole.
    TLoopbackHttpServer huge(UpdateTestReply(200, {{"ok", true}, {"catalog", QString(1100 * 1024, 'a')}}));
    try {
        TXmlSchemaHttpServer(QStringLiteral("http://127.0.0.1:%1/api/").arg(huge.Port())).Catalog("PROGRAM");
        FAIL();
    } catch (const EXmlSchemaError& e) {
        // The rest of the text is left open because just the prefix is fixed; the oversized reply
        // surfaces as a connection failure.
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("Brak połączenia z serwerem QEV: "))) << e.what();
    }

    // These tokens carry no key id and an indented payload. Both are accepted, since the signature
    // covers whatever bytes were encoded.
    auto token = [&](const QJsonArray& AEntries) {
        return TLicenseSignature::CreateToken(QJsonDocument(QJsonObject{{"schemas", AEntries}}).toJson(), Private);
    };
    QJsonObject noHash = Entry("A.xsd", UpdateTestSchema);
    noHash.remove("sha256");
    QJsonObject badDate = Entry("A.xsd", UpdateTestSchema);
    badDate["validFrom"] = "2026-1";
    // One defect per row: a file name with a directory, an entry without its hash, and a date with
    // no day. The tokens are signed correctly, so the entry checks are what must throw.
    const std::pair<QJsonArray, QString> bad[] = {
        {QJsonArray{Entry("dir/A.xsd", UpdateTestSchema)}, QString::fromUtf8("Nieprawidłowa pozycja katalogu schematów: dir/A.xsd.")},
        {QJsonArray{noHash}, QString::fromUtf8("Nieprawidłowa pozycja katalogu schematów: A.xsd.")},
        {QJsonArray{badDate}, QString::fromUtf8("Nieprawidłowa data w katalogu schematów: 2026-1.")},
    };
    for (const auto& [entries, message] : bad) {
        try {
            TXmlSchemaUpdater::ParseCatalog(token(entries), Public);
            // ADD_FAILURE records the failure and goes on, so the remaining rows still run; FAIL
            // would leave the test.
            ADD_FAILURE() << message.toStdString();
        } catch (const EXmlSchemaError& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    // A missing validTo and a null one must both read as 0, so one entry of each kind is parsed.
    QJsonObject absent = Entry("A.xsd", UpdateTestSchema);
    absent.remove("validTo");
    const auto entries = TXmlSchemaUpdater::ParseCatalog(token(QJsonArray{absent, Entry("B.xsd", UpdateTestSchema)}), Public);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].ValidTo, 0);
    EXPECT_EQ(entries[1].ValidTo, 0);
    EXPECT_EQ(entries[1].ValidFrom, EncodeDate(2026, 1, 1));
    // The null repository is refused in the constructor, before any request could go to the given
    // address.
    EXPECT_THROW(TXmlSchemaUpdater(nullptr, std::make_shared<TXmlSchemaHttpServer>("http://127.0.0.1:1/"), Public, "P"),
                 EArgumentNilException);
}

// The server holds its reply until the updater is gone, so the destructor runs with the update
// unfinished. The background work may go on, but it must neither write a row nor call back.
TEST_F(XmlSchemaUpdateTest, AnUpdaterFreedMidDownloadDoesNothing)
{
    std::atomic<bool> release{false};
    TFakeSchemaServer fake(Private, QJsonArray{Entry("NOWY_1.xsd", UpdateTestSchema)}, {{"NOWY_1.xsd", UpdateTestSchema.toUtf8()}},
                           [&] {
                               while (!release.load())
                                   QThread::msleep(5);
                           });
    bool called = false;
    {
        TXmlSchemaUpdater updater(Repo.get(), std::make_shared<TXmlSchemaHttpServer>(fake.Base()), Public, "PROGRAM");
        updater.StartUpdate([&](const TXmlSchemaUpdateResult&) { called = true; });
    }
    // Set after the inner block has destroyed the updater; releasing earlier could let the update
    // finish first and prove nothing.
    release = true;
    // Once the pool is idle, anything the worker posted is already queued, so pumping events
    // afterwards gives a wrong callback its chance to fire before the checks.
    QThreadPool::globalInstance()->waitForDone(20000);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(fake.Server.Requests().size(), 2); // the download itself ran to its end
}
