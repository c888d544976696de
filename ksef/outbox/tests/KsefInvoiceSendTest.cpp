#include "platform/testing/FileFuzz.h"
#include "ksef/outbox/uKsefInvoiceSend.h"
#include "ksef/testing/KsefFakeServer.h"
#include "ksef/uKsefXades.h"
#include "platform/xml/Xml.h"
#include "platform/zip/Zip.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

class KsefInvoiceSendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            qunsetenv(name);
        Sender.Sleep = [this](int AMs) { Waits.append(AMs); };
        Sender.SellerNip = TKsefFakeServer::ContextNip();
    }
    // Distinct files: the same official example with its own trailing comment.
    static TKsefOutgoingInvoices Invoices(int ACount, bool AOffline = false, int AFirstKey = 1)
    {
        TKsefOutgoingInvoices list;
        for (int i = 0; i < ACount; ++i) {
            TKsefOutgoingInvoice invoice;
            invoice.Key = AFirstKey + i;
            invoice.Xml = TKsefFakeServer::SampleInvoice() + "<!-- " + QByteArray::number(AFirstKey + i) + " -->";
            invoice.Offline = AOffline;
            list.append(invoice);
        }
        return list;
    }
    int RequestsTo(const QByteArray& AMethod, const QString& APattern) const
    {
        const QRegularExpression re(APattern);
        int count = 0;
        for (const TLoopbackRequest& r : Fake.Requests())
            count += r.RequestLine.startsWith(AMethod + ' ') && re.match(QString::fromUtf8(r.RequestLine.split(' ').value(1))).hasMatch() ? 1 : 0;
        return count;
    }
    QStringList PackageEntries(const QString& ASession) const
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("p.zip")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Fake.ReceivedBatchPackage(ASession));
        f.close();
        TZipReader zip(f.fileName());
        QStringList names;
        for (const TZipEntryInfo& e : zip.Entries())
            names.append(e.Name);
        return names;
    }
    static void ExpectAcceptedWithReceipts(const TKsefSendResults& AResults, const TKsefOutgoingInvoices& AInvoices)
    {
        ASSERT_EQ(AResults.size(), AInvoices.size());
        for (int i = 0; i < AResults.size(); ++i) {
            const TKsefSendResult& r = AResults[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(r.Key, AInvoices[i].Key);
            EXPECT_TRUE(SendResultAccepted(r)) << SendResultErrorText(r).toStdString();
            EXPECT_FALSE(SendResultKsefNumber(r).isEmpty());
            EXPECT_TRUE(KsefUpoConfirmsInvoice(r.Upo.toUtf8(), r.SessionReference, SendResultKsefNumber(r),
                                               TKsefInvoiceSender::HashOf(AInvoices[i].Xml), TKsefFakeServer::ContextNip()));
            ASSERT_EQ(r.SessionUpo.size(), 1);
            EXPECT_TRUE(r.SessionUpo[0].contains(SendResultKsefNumber(r)));
        }
    }

    TKsefFakeServer Fake;
    QString Token = Fake.IssueAccessToken();
    TKsefAuthenticator Auth{std::make_unique<TKsefApiClient>(Fake.BaseUrl())};
    TKsefInvoiceSender Sender{&Auth, [this] { return Token; }};
    QList<int> Waits;
};

} // namespace

TEST_F(KsefInvoiceSendTest, NineteenGoInteractivelyTwentyInABatch)
{
    const TKsefOutgoingInvoices nineteen = Invoices(19);
    ExpectAcceptedWithReceipts(Sender.Send(nineteen), nineteen);
    EXPECT_EQ(RequestsTo("POST", "^/v2/sessions/online$"), 1);
    EXPECT_EQ(RequestsTo("POST", "^/v2/sessions/online/[^/]+/invoices$"), 19);
    EXPECT_EQ(RequestsTo("POST", "^/v2/sessions/online/[^/]+/close$"), 1);
    EXPECT_EQ(RequestsTo("POST", "^/v2/sessions/batch$"), 0);

    const TKsefOutgoingInvoices twenty = Invoices(20, false, 100);
    const TKsefSendResults batch = Sender.Send(twenty);
    ExpectAcceptedWithReceipts(batch, twenty);
    EXPECT_EQ(RequestsTo("POST", "^/v2/sessions/batch$"), 1);
    EXPECT_EQ(RequestsTo("POST", "^/v2/sessions/online$"), 1);
    QStringList expected;
    for (int i = 1; i <= 20; ++i)
        expected.append(QStringLiteral("%1.xml").arg(i));
    EXPECT_EQ(PackageEntries(batch[0].SessionReference), expected);

    // Nineteen online and nineteen offline stay under the threshold each: one interactive session.
    const TKsefOutgoingInvoices mixed = Invoices(19) + Invoices(19, true, 50);
    const TKsefSendResults results = Sender.Send(mixed);
    EXPECT_EQ(RequestsTo("POST", "^/v2/sessions/online$"), 2);
    EXPECT_EQ(results[0].SessionReference, results[37].SessionReference);
    int offlineFlags = 0;
    for (const TLoopbackRequest& r : Fake.Requests())
        offlineFlags += r.Body.contains("\"offlineMode\":true") ? 1 : 0;
    EXPECT_EQ(offlineFlags, 19);
}

TEST_F(KsefInvoiceSendTest, PackageInSmallPartsIsUploadedWithoutTheAccessToken)
{
    Sender.PartSize = 4096;
    const TKsefOutgoingInvoices invoices = Invoices(20);
    ExpectAcceptedWithReceipts(Sender.SendBatch(invoices, false), invoices);
    int uploads = 0;
    for (const TLoopbackRequest& r : Fake.Requests())
        if (r.RequestLine.startsWith("PUT /upload/")) {
            ++uploads;
            EXPECT_TRUE(r.Header("Authorization").isEmpty());
        }
    EXPECT_GT(uploads, 1);
}

TEST_F(KsefInvoiceSendTest, RateLimitStopsTheRestOfTheSessionWhichIsStillClosed)
{
    Fake.SetInvoiceRateLimitAt(3);
    const TKsefSendResults results = Sender.Send(Invoices(5));
    ASSERT_EQ(results.size(), 5);
    EXPECT_TRUE(SendResultAccepted(results[0]));
    EXPECT_TRUE(SendResultAccepted(results[1]));
    EXPECT_TRUE(results[2].InvoiceReference.isEmpty());
    EXPECT_FALSE(results[2].Error.isEmpty());
    for (int i : {3, 4}) {
        EXPECT_TRUE(results[i].Error.startsWith(QStringLiteral("Nie wysłano: "))) << i;
        EXPECT_EQ(results[i].Error, QStringLiteral("Nie wysłano: ") + results[2].Error) << i;
        EXPECT_TRUE(results[i].InvoiceReference.isEmpty()) << i;
    }
    EXPECT_EQ(RequestsTo("POST", "^/v2/sessions/online/[^/]+/invoices$"), 3);
    EXPECT_EQ(RequestsTo("POST", "^/v2/sessions/online/[^/]+/close$"), 1);
}

TEST_F(KsefInvoiceSendTest, RejectionAndDuplicateAreReadFromTheirStatuses)
{
    Fake.RejectInvoiceAt(1);
    Fake.DuplicateInvoiceAt(2, QStringLiteral("5265877635-20260201-0000000000AA-01"));
    const TKsefSendResults results = Sender.Send(Invoices(3));
    EXPECT_TRUE(results[0].Status.IsRejected());
    EXPECT_FALSE(SendResultPending(results[0]));
    EXPECT_EQ(SendResultErrorText(results[0]), QStringLiteral("Błąd weryfikacji semantyki dokumentu faktury: Nieprawidłowa data wystawienia."));
    EXPECT_TRUE(SendResultAccepted(results[1]));
    EXPECT_EQ(SendResultKsefNumber(results[1]), QStringLiteral("5265877635-20260201-0000000000AA-01"));
    EXPECT_EQ(SendResultErrorText(results[1]), QStringLiteral("Faktura była już przyjęta w KSeF (numer 5265877635-20260201-0000000000AA-01)."));
    EXPECT_TRUE(results[1].Upo.isEmpty());
    EXPECT_TRUE(SendResultAccepted(results[2]));
    EXPECT_FALSE(results[2].Upo.isEmpty());
    EXPECT_EQ(RequestsTo("GET", "/upo$"), 1); // the duplicate's UPO is not asked for
}

TEST_F(KsefInvoiceSendTest, ReceiptsOfAnotherInvoiceOrSessionAreNotKept)
{
    Fake.SetForeignUpo(true);
    const TKsefSendResults results = Sender.Send(Invoices(2));
    for (const TKsefSendResult& r : results) {
        EXPECT_TRUE(SendResultAccepted(r));
        EXPECT_TRUE(r.Upo.isEmpty());
        EXPECT_TRUE(r.SessionUpo.isEmpty());
    }
    // A later refresh fetches them once KSeF answers with this invoice's receipt.
    Fake.SetForeignUpo(false);
    const TKsefSendResult again = Sender.Refresh(results[0].Key, results[0].SessionReference, results[0].InvoiceReference, false);
    EXPECT_FALSE(again.Upo.isEmpty());
    EXPECT_EQ(again.SessionUpo.size(), 1);

    const QByteArray upo = again.Upo.toUtf8();
    const QString session = again.SessionReference;
    const QString number = again.Status.KsefNumber;
    const QString hash = again.Status.InvoiceHash;
    const struct {
        const char* Name;
        QByteArray Upo;
        QString Session, Number, Hash;
        bool Kept;
    } cases[] = {
        {"its own", upo, session, number, hash, true},
        {"number in lower case", upo, session, number.toLower(), hash, true},
        {"another session", upo, QStringLiteral("20260201-SO-00000000FF-3F0D7B5A9C-FF"), number, hash, false},
        {"another number", upo, session, QStringLiteral("5265877635-20260201-0000000000AA-01"), hash, false},
        {"another hash", upo, session, number, TKsefInvoiceSender::HashOf("x"), false},
        {"another namespace", QByteArray(upo).replace("KSeF/v4-3", "KSeF/v4-2"), session, number, hash, false},
        {"not XML", "Potwierdzenie " + number.toUtf8(), session, number, hash, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KsefUpoConfirmsInvoice(c.Upo, c.Session, c.Number, c.Hash, TKsefFakeServer::ContextNip()), c.Kept) << c.Name;
}

TEST_F(KsefInvoiceSendTest, AReceiptOfAnotherSellerOrWithABrokenSignatureIsNoProof)
{
    const auto seal = TKsefSelfSignedSigner::CreateSeal(QStringLiteral("9462527029"), QStringLiteral("Ministerstwo Finansów"), TKsefKeyAlgorithm::kkaRsa);
    const auto sign = [&](const QByteArray& AUpo) {
        const QString canonical = QString::fromUtf8(XmlExclusiveC14n(TXmlDocument::Parse(AUpo)));
        const qsizetype end = canonical.lastIndexOf(QStringLiteral("</Potwierdzenie>"));
        return (canonical.left(end) + XadesEnvelopedSignatureElement(canonical, seal->Certificate(), QLatin1String(XadesRsaSha256), seal, Now())
                + canonical.mid(end))
            .toUtf8();
    };
    const QString nip = TKsefFakeServer::ContextNip();
    struct TCase {
        const char* Name;
        std::function<QByteArray(const QByteArray&)> Filter;
        QString Refusal; // empty: stored
    };
    const QList<TCase> cases = {
        {"signed by its issuer", sign, QString()},
        {"another seller", [&](const QByteArray& A) { return QByteArray(A).replace("<NipSprzedawcy>" + nip.toLatin1(), "<NipSprzedawcy>1111111111"); },
         QStringLiteral("UPO faktury %1 wystawiono dla sprzedawcy o NIP 1111111111, a firma ma NIP %2 - UPO nie zapisano.")},
        {"content changed after signing",
         [&](const QByteArray& A) { return QByteArray(sign(A)).replace("<NumerFaktury>FA/", "<NumerFaktury>FB/"); },
         QStringLiteral("Podpis UPO faktury %1 jest nieprawidłowy (skrót podpisanej treści nie zgadza się z dokumentem) - UPO nie zapisano.")},
        {"signature value of another key",
         [&](const QByteArray& A) {
             const QByteArray good = sign(A);
             const qsizetype at = good.indexOf("<ds:SignatureValue>") + 19;
             QByteArray bad = good;
             bad[at] = good[at] == 'A' ? 'B' : 'A';
             return bad;
         },
         QStringLiteral("Podpis UPO faktury %1 jest nieprawidłowy (wartość podpisu nie zgadza się z certyfikatem podpisującego) - UPO nie zapisano.")},
    };
    int key = 100;
    for (const TCase& c : cases) {
        Fake.SetInvoiceUpoFilter(c.Filter);
        const TKsefSendResults results = Sender.Send(Invoices(1, false, ++key)); // files of their own: no duplicates
        ASSERT_EQ(results.size(), 1) << c.Name;
        const TKsefSendResult& r = results[0];
        EXPECT_TRUE(SendResultAccepted(r)) << c.Name;
        if (c.Refusal.isEmpty()) {
            EXPECT_TRUE(r.Error.isEmpty()) << c.Name << ": " << r.Error.toStdString();
            EXPECT_TRUE(r.Upo.contains(QStringLiteral("<ds:SignatureValue>"))) << c.Name;
        } else {
            EXPECT_TRUE(r.Upo.isEmpty()) << c.Name;
            EXPECT_EQ(r.Error, c.Refusal.arg(SendResultKsefNumber(r).toUpper(), nip)) << c.Name;
        }
    }
    Fake.SetInvoiceUpoFilter(nullptr);
}

TEST_F(KsefInvoiceSendTest, BatchWithACorrectionIsRefusedBeforeAnyRequest)
{
    TKsefOutgoingInvoices invoices = Invoices(20);
    invoices[7].HashOfCorrectedInvoice = TKsefInvoiceSender::HashOf("poprzedni plik");
    const int before = static_cast<int>(Fake.Requests().size());
    try {
        Sender.SendBatch(invoices, true);
        ADD_FAILURE() << "no error";
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Korektę techniczną wysyła się tylko w sesji interaktywnej."));
    }
    EXPECT_EQ(Fake.Requests().size(), before);

    // Send puts the correction in an interactive session, the other 49 go in a batch.
    invoices += Invoices(30, false, 200);
    const TKsefSendResults results = Sender.Send(invoices);
    EXPECT_EQ(RequestsTo("POST", "^/v2/sessions/online/[^/]+/invoices$"), 1);
    EXPECT_EQ(RequestsTo("POST", "^/v2/sessions/batch$"), 1);
    EXPECT_NE(results[7].SessionReference, results[0].SessionReference);
}

TEST_F(KsefInvoiceSendTest, BatchStillProcessingOrRejectedTellsEachInvoice)
{
    Sender.BatchTimeout = 7000;
    const struct {
        int Code;
        QString Error;
        QList<int> Waits;
    } cases[] = {
        {150, QStringLiteral("Paczka faktur jeszcze w przetwarzaniu - wyślij ponownie później (KSeF rozpozna fakturę już przyjętą)."),
         {1000, 2000, 4000}},
        {445, QStringLiteral("Sesja wsadowa odrzucona: Błąd weryfikacji paczki: Paczka nie przeszła weryfikacji."), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        Waits.clear();
        Fake.SetBatchStatus(c.Code, QStringLiteral("Błąd weryfikacji paczki"));
        const TKsefSendResults results = Sender.Send(Invoices(20));
        for (const TKsefSendResult& r : results) {
            EXPECT_EQ(r.Error, c.Error);
            EXPECT_TRUE(r.InvoiceReference.isEmpty());
            EXPECT_TRUE(r.SessionUpo.isEmpty());
        }
        // As vectors: QList's own comparison hands an empty list's null data to memcmp.
        EXPECT_EQ(std::vector<int>(Waits.begin(), Waits.end()), std::vector<int>(c.Waits.begin(), c.Waits.end()));
    }
}

TEST_F(KsefInvoiceSendTest, UnknownKeyOnOpeningIsRetriedOnce)
{
    Fake.FailSessionOpens(1, 21470);
    ExpectAcceptedWithReceipts(Sender.Send(Invoices(2)), Invoices(2));
    EXPECT_EQ(RequestsTo("GET", "public-key-certificates"), 2);

    Fake.FailSessionOpens(2, 21470);
    const TKsefSendResults results = Sender.Send(Invoices(2));
    for (const TKsefSendResult& r : results) {
        EXPECT_EQ(r.Error, results[0].Error);
        EXPECT_FALSE(r.Error.isEmpty());
        EXPECT_TRUE(r.SessionReference.isEmpty());
    }
}

// A receipt from the gateway is outside input: mutations of a real one are judged, never crash the reader.
TEST_F(KsefInvoiceSendTest, FuzzSeed5Mutations2000OfAReceiptAreJudgedWithoutACrash)
{
    const TKsefOutgoingInvoices one = Invoices(1);
    const TKsefSendResults sent = Sender.Send(one);
    ASSERT_EQ(sent.size(), 1);
    const TKsefSendResult& r = sent[0];
    ASSERT_FALSE(r.Upo.isEmpty());
    const QString hash = TKsefInvoiceSender::HashOf(one[0].Xml);
    int confirmed = 0;
    RunFileFuzz("UPO KSeF", r.Upo.toUtf8(), 5, 2000, [&](const QByteArray& AData) {
        confirmed += KsefUpoConfirmsInvoice(AData, r.SessionReference, SendResultKsefNumber(r), hash, TKsefFakeServer::ContextNip()) ? 1 : 0;
        KsefUpoNamesSession(AData, r.SessionReference, TKsefFakeServer::ContextNip());
    });
    EXPECT_LT(confirmed, 2000); // a broken signature is no proof
    for (const QByteArray& file : MisplacedCdataEndCases(r.Upo.toUtf8())) {
        EXPECT_FALSE(KsefUpoConfirmsInvoice(file, r.SessionReference, SendResultKsefNumber(r), hash, TKsefFakeServer::ContextNip()));
        EXPECT_FALSE(KsefUpoNamesSession(file, r.SessionReference, TKsefFakeServer::ContextNip()));
    }
}
