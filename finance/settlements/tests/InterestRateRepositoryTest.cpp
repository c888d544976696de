/*
 * Runs the reference rate store against a test database and a loopback HTTP server that plays the
 * bank. The fixture signs in a user who may edit settlements, and a test creates the schema, which
 * also seeds the built-in rates, before it points BaseUrl() at a fake server and asks for an
 * update. The fake's two documents decide which days are new or changed, and the table is then
 * read back through Stored() or GetRates(). The session user is shared state outside the fixture,
 * so it is cleared at the end.
 */
#include "finance/settlements/uInterestRateRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/LoopbackHttpServer.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// The bank's two rate files as its static server publishes them: the archive with dated groups, the current
// file with the rates in force.
QByteArray NbpArchiveXml()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<stopy_procentowe_archiwum>\r\n";
    // The dated groups repeat the built-in days and rates, so a seeded table has nothing to learn
    // from this archive. The "lom" row at 9,99 sits in every group to show up in the results if a
    // reader took the wrong row.
    for (const TReferenceRate& r : BuiltInReferenceRates())
        xml += "<pozycje obowiazuje_od=\"" + FormatDateTime(QStringLiteral("yyyy-mm-dd"), r.EffectiveFrom).toLatin1()
               + "\">\r\n  <pozycja id=\"ref\" nazwa=\"Stopa referencyjna\" oprocentowanie=\"" + r.Rate.ToPlainString(2).toLatin1()
               + "\" />\r\n  <pozycja id=\"lom\" nazwa=\"Stopa lombardowa\" oprocentowanie=\"9,99\" />\r\n</pozycje>\r\n";
    return xml + "</stopy_procentowe_archiwum>\r\n";
}

// ADay and ARate go into the row as given, so the caller picks the decimal mark: the tests send
// both "3.50" and "3,80".
QByteArray NbpCurrentXml(const QByteArray& ADay, const QByteArray& ARate)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<stopy_procentowe>\r\n<tabela kod=\"ref\" id=\"stopy\" opis=\"Podstawowe stopy procentowe NBP\">\r\n"
           "<pozycja id=\"ref\" nazwa=\"Stopa referencyjna\" oprocentowanie=\"" + ARate + "\" obowiazuje_od=\"" + ADay + "\" />\r\n"
           "</tabela>\r\n</stopy_procentowe>\r\n";
}

// Any status but 200 gets the reason "Not Found", so a new test with another error code needs a
// change here.
QByteArray NbpReply(int AStatus, const QByteArray& ABody, const QByteArray& AType = "text/xml")
{
    // Content-Length counts the bytes of ABody, and Connection: close makes the two files arrive
    // as separate connections.
    return "HTTP/1.1 " + QByteArray::number(AStatus) + (AStatus == 200 ? " OK" : " Not Found") + "\r\nContent-Type: " + AType
           + "\r\nContent-Length: " + QByteArray::number(ABody.size()) + "\r\nConnection: close\r\n\r\n" + ABody;
}

class TNbpRatesFake {
public:
    // The handler captures by value, so it keeps its own status and documents after the
    // constructor's arguments are gone.
    TNbpRatesFake(int AArchiveStatus, QByteArray AArchive, QByteArray ACurrent)
        : FServer([=](const TLoopbackRequest& ARequest) {
              // The space after ".xml" is the one before the HTTP version: it ends the path, so a
              // longer name or an added query falls through to the 404.
              if (ARequest.RequestLine.startsWith("GET /dane/stopy/stopy_procentowe_archiwum.xml "))
                  return NbpReply(AArchiveStatus, AArchive);
              if (ARequest.RequestLine.startsWith("GET /dane/stopy/stopy_procentowe.xml "))
                  return NbpReply(200, ACurrent);
              return NbpReply(404, QByteArray());
          })
    {
    }
    QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.Port()); }
    QList<TLoopbackRequest> Requests() const { return FServer.Requests(); }

private:
    TLoopbackHttpServer FServer;
};

class InterestRateRepositoryTest : public TTestDatabaseTest {
protected:
    InterestRateRepositoryTest() { TFixedSessionUser::InstallGranted(QStringLiteral("kasjer"), {QStringLiteral("SETTLEMENTS:edycja")}); }
    // The session user outlives the fixture unless it is removed, and the next test would run with
    // these rights.
    ~InterestRateRepositoryTest() override { SetSessionUser(nullptr); }

    // Gives "rows|lowest source|highest source". Seeded rows carry source 1 and downloaded ones 2,
    // so "26|1|2" means that a download added a row to the 25 built-in ones.
    QString Stored()
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*), MIN(zrodlo), MAX(zrodlo) FROM stopa_nbp"));
        q.Open();
        return QStringLiteral("%1|%2|%3").arg(q.Fields(0).AsInteger()).arg(q.Fields(1).AsInteger()).arg(q.Fields(2).AsInteger());
    }
};

} // namespace

TEST_F(InterestRateRepositoryTest, SeedsTheBuiltInHistoryOnce)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TInterestRateRepository r(nullptr); }),
              QStringLiteral("Stopy NBP wymagają połączenia z bazą danych."));
    TInterestRateRepository rates(&Db.Connection());
    rates.CreateSchema();
    EXPECT_EQ(Stored(), QStringLiteral("25|1|1"));
    // A second run must add no rows and must not fail on the existing table.
    rates.CreateSchema();
    EXPECT_EQ(Stored(), QStringLiteral("25|1|1"));
    const TReferenceRates stored = rates.GetRates();
    ASSERT_EQ(stored.size(), 25);
    // The rates come back in order of their day: index 2 is the cut of 18 March 2020 to 1.00.
    EXPECT_EQ(stored[2].EffectiveFrom, EncodeDate(2020, 3, 18));
    EXPECT_EQ(stored[2].Rate, Currency::FromInt(1));

    // A deleted built-in day comes back; a stored day keeps its rate.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM stopa_nbp WHERE stopa = 1.00"));
    // 9.99 is a rate the built-in list does not give for this day, so finding it after the next
    // CreateSchema() proves that seeding fills in missing days and does not overwrite stored ones.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE stopa_nbp SET stopa = 9.99 WHERE stopa = 2.00"));
    rates.CreateSchema();
    EXPECT_EQ(Stored(), QStringLiteral("25|1|1"));
    EXPECT_EQ(rates.GetRates()[0].Rate, Currency::FromString(QStringLiteral("9.99")));
}

TEST_F(InterestRateRepositoryTest, DownloadsNewDaysOnce)
{
    TInterestRateRepository rates(&Db.Connection());
    rates.CreateSchema();
    // The archive equals the seeded history, so 9 April 2026 from the current file is the one new
    // day and the update returns 1.
    TNbpRatesFake fake(200, NbpArchiveXml(), NbpCurrentXml("2026-04-09", "3.50"));
    rates.BaseUrl() = fake.BaseUrl();
    EXPECT_EQ(rates.UpdateFromNbp(), 1);
    EXPECT_EQ(Stored(), QStringLiteral("26|1|2"));
    // The same two documents again: every day is already stored at the same rate, so nothing
    // counts as written.
    EXPECT_EQ(rates.UpdateFromNbp(), 0);
    ASSERT_GE(fake.Requests().size(), 2);
    EXPECT_EQ(fake.Requests()[0].Header("Accept"), QByteArray("application/xml"));
    EXPECT_EQ(rates.GetRates().last().Rate, Currency::FromString(QStringLiteral("3.50")));

    // The current file wins over the archive for a day named in both.
    TNbpRatesFake changed(200, NbpArchiveXml(), NbpCurrentXml("2026-03-05", "3,80"));
    rates.BaseUrl() = changed.BaseUrl();
    // The archive still gives 5 March 2026 its built-in rate. One changed day is counted, and it
    // stays at index 24 because the row of 9 April 2026 from the first server follows it.
    EXPECT_EQ(rates.UpdateFromNbp(), 1);
    EXPECT_EQ(rates.GetRates()[24].Rate, Currency::FromString(QStringLiteral("3.80")));
}

TEST_F(InterestRateRepositoryTest, FailedDownloadsWriteNothing)
{
    TInterestRateRepository rates(&Db.Connection());
    rates.CreateSchema();
    {
        // The current file would offer a new day, but the missing archive must fail the whole
        // update. Otherwise the final count would be 26.
        TNbpRatesFake fake(404, QByteArray(), NbpCurrentXml("2026-04-09", "3.50"));
        rates.BaseUrl() = fake.BaseUrl();
        EXPECT_EQ(MessageOf<EInterestRateError>([&] { rates.UpdateFromNbp(); }),
                  QStringLiteral("Serwer NBP zwrócił błąd 404 (") + fake.BaseUrl() + QStringLiteral("/dane/stopy/stopy_procentowe_archiwum.xml)."));
    }
    {
        // A maintenance page arrives with status 200, so the transfer succeeds and the refusal has
        // to come from finding no reference rate in either file.
        const QByteArray page = "<html><body><h1>Przerwa techniczna</h1></body></html>";
        TNbpRatesFake fake(200, page, page);
        rates.BaseUrl() = fake.BaseUrl();
        EXPECT_EQ(MessageOf<EInterestRateError>([&] { rates.UpdateFromNbp(); }),
                  QStringLiteral("Pliki NBP nie zawierają stopy referencyjnej - spróbuj później."));
    }
    // Nothing is expected to listen on port 1, so the connection itself fails. The test compares
    // the start of the message because the rest depends on the network layer.
    rates.BaseUrl() = QStringLiteral("http://127.0.0.1:1");
    EXPECT_TRUE(MessageOf<EInterestRateError>([&] { rates.UpdateFromNbp(); }).startsWith(QStringLiteral("Nie udało się pobrać stóp procentowych z NBP: ")));
    EXPECT_EQ(Stored(), QStringLiteral("25|1|1"));
}

TEST_F(InterestRateRepositoryTest, AViewOnlyUserDownloadsNothing)
{
    TInterestRateRepository rates(&Db.Connection());
    rates.CreateSchema();
    TNbpRatesFake fake(200, NbpArchiveXml(), NbpCurrentXml("2026-04-09", "3.50"));
    rates.BaseUrl() = fake.BaseUrl();
    // Replaces the fixture's user. The schema had to be created before this, while the editor was
    // still signed in.
    TFixedSessionUser::InstallGranted(QStringLiteral("podglad"), {QStringLiteral("SETTLEMENTS:podglad")});
    EXPECT_FALSE(MessageOf<EInterestRateError>([&] { rates.UpdateFromNbp(); }).isEmpty());
    EXPECT_FALSE(MessageOf<EInterestRateError>([&] { rates.Save({{EncodeDate(2026, 5, 1), Currency::FromInt(3)}}, 2); }).isEmpty());
    // With nobody signed in the update is refused as well; a missing user does not count as
    // permission.
    SetSessionUser(nullptr);
    EXPECT_FALSE(MessageOf<EInterestRateError>([&] { rates.UpdateFromNbp(); }).isEmpty());
    // The right is checked before the first request: a refusal after the download would have left
    // requests here.
    EXPECT_TRUE(fake.Requests().isEmpty());
    EXPECT_EQ(Stored(), QStringLiteral("25|1|1"));
}

TEST_F(InterestRateRepositoryTest, SaveCountsOnlyNewAndChangedDays)
{
    TInterestRateRepository rates(&Db.Connection());
    rates.CreateSchema();
    // One row of each kind: 9 October 2014 with its stored rate, 5 March 2015 with a new rate, and
    // a day not stored yet. The added 0.4 is a time of day that must not make a separate day.
    const TReferenceRates changes{{EncodeDate(2014, 10, 9), Currency::FromInt(2)}, {EncodeDate(2015, 3, 5) + 0.4, Currency::FromInt(4)},
                                  {EncodeDate(2030, 1, 1), Currency::FromInt(5)}};
    // The changed and the new day count, the equal one does not. The table grows by one row, to
    // 26, since the time of day was dropped.
    EXPECT_EQ(rates.Save(changes, 2), 2);
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT zrodlo, data_zapisu FROM stopa_nbp WHERE stopa = 2.00"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1); // same rate: untouched
    EXPECT_EQ(Stored(), QStringLiteral("26|1|2"));
}
