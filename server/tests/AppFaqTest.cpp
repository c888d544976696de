/*
 * Runs the FAQ catalogue from the loopback server through download and storing to listing and
 * suggesting, against a test database. Download only collects pages and reports an error in its
 * result; ApplyDownload then writes to the repository, so the tests can look at the two steps
 * apart. The later tests fill the repository directly with Apply, since sorting, searching and
 * ranking need no server.
 */
#include "server/tests/ServerTestSupport.h"
#include "server/testing/uMakerServerFake.h"
#include "server/uAppFaq.h"

#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// The repository is built on the connection of the base class, which is constructed first; the
// tables exist only after SetUp.
class AppFaqTest : public TTestDatabaseTest {
protected:
    void SetUp() override { Faq.CreateSchema(); }
    static QList<qint32> Ids(const TAppMessages& AList)
    {
        QList<qint32> ids;
        for (const TAppMessage& m : AList)
            ids << m.Id;
        return ids;
    }
    // The key is the one the fake signs with, so a signature error can come only from the OtherKey
    // fault.
    TAppMessageDownload Download(TMakerServerFake& AFake, qint64 ASince = 0)
    {
        TAppFaqHttpServer server(AFake.BaseUrl());
        return TAppFaqUpdater::Download(&server, TMakerServerFake::PublicKey(), QStringLiteral("VERBIL"), ASince);
    }
    TAppFaqRepository Faq{&Db.Connection(), QStringLiteral("verbil")};
};

} // namespace

TEST_F(AppFaqTest, TheCatalogueComesFromItsOwnKindAndIsStored)
{
    // Creating the schema also records its version; this row shows that SetUp left it.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'PytaniaOdpowiedzi' AND wersja = 1"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("Pytania i odpowiedzi z serwera QEV (FAQ)"));

    TMakerServerFake fake;
    // Three entries at two a page force a second request, so the result also shows that the pages
    // are joined.
    fake.SetPageSize(2);
    fake.Put(QStringLiteral("faq"), TMakerServerFake::Element(1, 1, QString(250, u'P'), QStringLiteral("Odpowiedź"), QString(60, u'K')));
    fake.Put(QStringLiteral("faq"), TMakerServerFake::Element(2, 2, QStringLiteral("Jak zaksięgować?"), QStringLiteral("Tak.")));
    fake.Put(QStringLiteral("faq"), TMakerServerFake::Withdrawn(5, 3));
    // Stored under the other kind at a higher revision: if the kinds were mixed, the revision
    // below would be 4 and the count 3.
    fake.Put(QStringLiteral("messages"), TMakerServerFake::Element(9, 4, QStringLiteral("Wiadomość, nie wpis")));
    const TAppMessageDownload d = Download(fake);
    ASSERT_TRUE(d.Error.isEmpty()) << d.Error.toStdString();
    // Compared byte for byte, the order of the keys included.
    EXPECT_EQ(fake.Requests().at(0).Body, QByteArray("{\"product\":\"VERBIL\",\"since\":0,\"kind\":\"faq\"}"));
    const TAppMessageUpdateResult r = TAppFaqUpdater::ApplyDownload(Faq, d);
    // Entry 5 was never stored, so its withdrawal is not counted, yet its revision 3 becomes the
    // repository's.
    EXPECT_EQ(TAppFaqUpdater::Summary(r), QStringLiteral("Pytania i odpowiedzi z serwera QEV: nowych 2, zmienionych 0, wycofanych 0."));
    EXPECT_EQ(Faq.Revision(), 3);
    TAppMessage item;
    ASSERT_TRUE(Faq.Find(1, item));
    // Overlong texts are cut, not refused: the title from 250 to 200 characters, the category from
    // 60 to 50.
    EXPECT_EQ(item.Title, QString(200, u'P'));
    EXPECT_EQ(item.Category, QString(50, u'K'));
    EXPECT_EQ(item.Content, QStringLiteral("Odpowiedź"));
    EXPECT_EQ(Faq.Count(), 2);
}

TEST_F(AppFaqTest, APageOfAnotherKindOrRequestFailsTheWholeDownload)
{
    const struct {
        const char* Name;
        TMakerFakeFault Fault;
        QString Expected;
    } cases[] = {
        {"no kind", {EMakerFakeFault::NoKind}, QStringLiteral("Dane z serwera nie są pytaniami i odpowiedziami - pominięto je.")},
        {"another key", {EMakerFakeFault::OtherKey}, QStringLiteral("Pytania i odpowiedzi z serwera mają nieprawidłowy podpis - pominięto je.")},
        {"no since", {EMakerFakeFault::NoSince}, QStringLiteral("Pytania i odpowiedzi z serwera dotyczą innego zapytania - pominięto je.")},
        {"bad element", {EMakerFakeFault::BadElement}, QStringLiteral("Nieprawidłowy numer pytania i odpowiedzi z serwera.")},
        {"ok without list", {EMakerFakeFault::NoToken}, QStringLiteral("Serwer QEV nie zwrócił pytań i odpowiedzi.")},
        {"refused", {EMakerFakeFault::Status, 503}, QStringLiteral("Serwer QEV odrzucił żądanie (kod HTTP 503).")},
    };
    for (const auto& c : cases) {
        // A new fake for each case, because the fault's request number counts from the fake's
        // creation.
        TMakerServerFake fake;
        fake.SetPageSize(1);
        fake.Put(QStringLiteral("faq"), TMakerServerFake::Element(1, 1, QStringLiteral("P1")));
        fake.Put(QStringLiteral("faq"), TMakerServerFake::Element(2, 2, QStringLiteral("P2")));
        // With one entry a page the first reply is good and the second fails. The count of 0 below
        // shows that P1 from the good page is dropped as well, and LastCheck of 0 that a failed
        // download is not taken for a check.
        fake.SetFault(c.Fault, 2);
        const TAppMessageDownload d = Download(fake);
        EXPECT_EQ(d.Error, c.Expected) << c.Name;
        const TAppMessageUpdateResult r = TAppFaqUpdater::ApplyDownload(Faq, d);
        EXPECT_EQ(TAppFaqUpdater::Summary(r), QStringLiteral("Pytania i odpowiedzi z serwera QEV: ") + c.Expected) << c.Name;
        EXPECT_EQ(Faq.Count(), 0) << c.Name;
        EXPECT_EQ(Faq.LastCheck(), 0) << c.Name;
    }
    // A missing server gives an error text in the result, not an exception.
    EXPECT_EQ(TAppFaqUpdater::Download(nullptr, {}, QStringLiteral("VERBIL"), 4).Error,
              QStringLiteral("Brak serwera QEV do pobierania pytań i odpowiedzi."));
    EXPECT_EQ(MessageOf<EAppMessageError>([] { TAppFaqUpdater::ParseDate(QStringLiteral(" ")); }),
              QStringLiteral("Nieprawidłowa data w pytaniach i odpowiedziach z serwera:  ."));
}

TEST_F(AppFaqTest, ListsAreSortedSearchedAndKeptToTheProduct)
{
    TAppFaqRepository other(&Db.Connection(), QStringLiteral("INNY"));
    // Same database, other product, and a text that would match the searches below: it must not
    // show up in any of them.
    other.Apply({SrvMessage(1, 1, QStringLiteral("Płatność obca"), QStringLiteral("płatność"), QStringLiteral("A"))}, 1);
    Faq.Apply({SrvMessage(3, 1, QStringLiteral("zwrot"), QStringLiteral("Płatność przelewem"), QStringLiteral("b")),
               SrvMessage(2, 1, QStringLiteral("Zaliczka"), QStringLiteral("platnosc gotowka"), QStringLiteral("B")),
               SrvMessage(4, 1, QStringLiteral("Fakturowanie"), QStringLiteral("x"), QStringLiteral("a")),
               SrvMessage(5, 1, QStringLiteral("Fakturowanie"), QStringLiteral("y"), QStringLiteral("A"))},
              1);
    // Category first, without regard to case: 4 and 5 under a, then 2 and 3 under b; a
    // case-sensitive order would give 5, 2, 4, 3. Entries 4 and 5 share a title and come by
    // number. Blanks and bare wildcard characters do not narrow the list.
    EXPECT_EQ(Ids(Faq.List(QStringLiteral("  "))), (QList<qint32>{4, 5, 2, 3}));
    EXPECT_EQ(Ids(Faq.List(QStringLiteral("%_[]"))), (QList<qint32>{4, 5, 2, 3}));
    // Case and Polish diacritics are ignored: "platnosc" in entry 2 is found as well.
    EXPECT_EQ(Ids(Faq.List(QStringLiteral("PŁATNOŚĆ"))), (QList<qint32>{2, 3}));
    EXPECT_EQ(Ids(Faq.List(QStringLiteral("faktur faktur"))), (QList<qint32>{4, 5}));
    // All words must occur; entry 2 has the payment but not the transfer.
    EXPECT_EQ(Ids(Faq.List(QStringLiteral("płatność przelew"))), QList<qint32>{3});
    // Lists come without the content; Find is what reads it.
    EXPECT_TRUE(Faq.List({}).front().Content.isEmpty());
    TAppMessage item;
    EXPECT_FALSE(Faq.Find(1, item));
    EXPECT_EQ(Faq.Count(), 4);
    // Entry 1 of the other product would match both words, but only 2 and 3 are suggested.
    EXPECT_TRUE(Faq.Suggest(QStringLiteral("płatność obca"), 5).size() == 2u);
    // The number 1 exists only in the other product, so withdrawing it here must leave that entry
    // in place.
    Faq.Apply({SrvWithdrawn(1, 2)}, 2);
    EXPECT_EQ(other.Count(), 1);
}

TEST_F(AppFaqTest, SuggestionsComeFromStemsBestFirst)
{
    // Common words such as "czy" and "mogę" go, diacritics are folded and endings cut: "zmienić"
    // loses two letters, "saldo" one, and "vat" with three stays whole.
    EXPECT_EQ(TAppFaqRepository::SuggestWords(QStringLiteral("Czy mogę zmienić saldo konta VAT?")),
              (QStringList{"zmien", "sald", "kont", "vat"}));
    EXPECT_EQ(TAppFaqRepository::SuggestWords(QString::fromUtf8("Jak wystawić fakturę korygującą?")),
              (QStringList{"wystaw", "faktu", "koryguja"}));
    // Punctuation around a word is stripped, and the two letters left of "(ab)" are too few to
    // count.
    EXPECT_EQ(TAppFaqRepository::SuggestWords(QString::fromUtf8("„(ab)” «-vat-»")), QStringList{"vat"});
    QStringList many;
    for (int i = 0; i < 15; ++i)
        many << QStringLiteral("w%1yz").arg(i);
    // Fifteen different words are capped at 12.
    EXPECT_EQ(TAppFaqRepository::SuggestWords(many.join(u' ')).size(), 12);

    const TDateTime day = EncodeDate(2026, 3, 2);
    Faq.Apply({SrvMessage(1, 1, QStringLiteral("Saldo"), QStringLiteral("konto vat"), {}, day),
               SrvMessage(2, 1, QStringLiteral("Inne"), QStringLiteral("saldo konto vat"), {}, day),
               SrvMessage(3, 1, QStringLiteral("Konto i saldo"), QStringLiteral("vat"), {}, day),
               SrvMessage(4, 1, QStringLiteral("Saldo nowsze"), QStringLiteral("konto vat"), {}, day + 1),
               SrvMessage(5, 1, QStringLiteral("Nic wspólnego"), QStringLiteral("kasa"), {}, day)},
              1);
    const TAppMessages s = Faq.Suggest(QStringLiteral("Czy mogę zmienić saldo konta VAT?"), 5);
    // Entries 1 to 4 each hold the same three stems, so the place decides: 3 has two in the title,
    // 4 and 1 have one, 2 has none. The later date puts 4 before 1, and 5 matches nothing.
    EXPECT_EQ(Ids(s), (QList<qint32>{3, 4, 1, 2}));
    EXPECT_TRUE(s.front().Content.isEmpty());
    EXPECT_EQ(Ids(Faq.Suggest(QStringLiteral("saldo konta"), 2)), (QList<qint32>{3, 4}));
    EXPECT_TRUE(Faq.Suggest(QStringLiteral("saldo"), 0).empty());
    // Only common words leave no stem to search for, which gives an empty result and not the whole
    // catalogue.
    EXPECT_TRUE(Faq.Suggest(QStringLiteral("czy jak"), 5).empty());
}

TEST_F(AppFaqTest, AStaleDownloadOnlyRenewsTheCheck)
{
    Faq.Apply({SrvMessage(1, 8, QStringLiteral("Jest"))}, 8);
    TAppMessageDownload d;
    // The download was asked for from revision 5 while the repository already stands at 8, so it
    // is not applied although its revision 9 is newer.
    d.Since = 5;
    d.Revision = 9;
    d.Messages = {SrvMessage(2, 9, QStringLiteral("Spóźniona"))};
    const TAppMessageUpdateResult r = TAppFaqUpdater::ApplyDownload(Faq, d);
    EXPECT_FALSE(r.Applied.Changed());
    EXPECT_EQ(Faq.Count(), 1);
    EXPECT_EQ(Faq.Revision(), 8);
    // Now since matches and the entries are really written; the blank title is refused there, and
    // the failure comes back in Error with the entry's number.
    d.Since = 8;
    d.Messages = {SrvMessage(2, 9, QStringLiteral(" "))};
    EXPECT_EQ(TAppFaqUpdater::ApplyDownload(Faq, d).Error, QStringLiteral("Nie zapisano pytań i odpowiedzi w bazie: Wpis 2 z serwera nie ma pytania."));
    // An empty product code is refused in the constructor, before any query could run without a
    // product.
    EXPECT_EQ(MessageOf<EArgumentException>([&] { TAppFaqRepository(&Db.Connection(), QString()); }),
              QStringLiteral("Pytania i odpowiedzi wymagają kodu programu."));
}
