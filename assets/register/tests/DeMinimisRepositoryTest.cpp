/*
 * Tests the repository that keeps de minimis aids, the applicant's data and the downloaded base
 * rates in a database. Each test gets its own fixture with a company, a repository and a signed-in
 * user, and the rights tests swap that user to see which writes are refused. Saving normalises a
 * record, checks it and writes the result back into the caller's object, so many checks look at
 * the object as well as at the stored row. The rates update works in the thread pool and through
 * the event loop, so its tests have to keep both running until the result arrives.
 */
#include "assets/register/uDeMinimisRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/LogText.h"
#include "db/testing/RightsProbe.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompany.h"
#include "db/uLogger.h"
#include "platform/data/DbQuery.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/LoopbackHttpServer.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// Registers the migrations from a constructor so that the fixture can do it as a member, in the
// middle of its initialisation.
struct TDmSteps {
    TDmSteps() { RegisterDeMinimisMigrations(); }
};

TDateTime DmsDay(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

// A one-off aid that passes validation. The value has a third decimal place on purpose: saving
// must round 441.304 to 441.30.
TDeMinimisAid DmrOneOff(qint32 ACompany, qint32 AAsset, TDateTime AGrant)
{
    TDeMinimisAid a;
    a.CompanyId = ACompany;
    a.Source = dmsOneOffDepreciation;
    a.GrantDate = AGrant;
    a.Grantor = QStringLiteral("Naczelnik Urzędu Skarbowego");
    a.AssetId = AAsset;
    a.AssetName = QStringLiteral("ST/2025/001 Koparka");
    a.InitialValue = Currency::FromInt(10000);
    a.OneOffAmount = Currency::FromInt(10000);
    a.StandardRate = Currency::FromInt(20);
    a.TaxRate = Currency::FromInt(32);
    a.DiscountRate = Currency::FromDouble(6.73);
    a.ValuePln = Currency::FromDouble(441.304);
    a.EuroRate = 4.25;
    return a;
}

// An estimated contribution holiday, which may be saved without a euro rate. Owner 5 is the one
// that the searches by owner look for.
TDeMinimisAid DmrHoliday(qint32 ACompany, TDateTime AMonth)
{
    TDeMinimisAid a;
    a.CompanyId = ACompany;
    a.Source = dmsContributionHoliday;
    a.GrantDate = AMonth;
    a.Grantor = QStringLiteral("ZUS");
    a.AssetName = QStringLiteral("Zwolnienie ze składek");
    a.HolidayOwnerId = 5;
    a.HolidayMonth = AMonth;
    return a;
}

QStringList DmrLogLines(const QString& AText)
{
    return TestLogLines(AText);
}

// Members are initialised in the order they are declared, so the migrations are registered before
// the database is made, and the company exists before the repository. They are destroyed in
// reverse, so the repository goes before the connection it points to. Keep this order when adding
// members.
class DeMinimisRepositoryTest : public ::testing::Test {
protected:
    std::shared_ptr<TFixedSessionUser> User = std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true);
    TDmSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TDeMinimisRepository Store{&Db.Connection()};

    DeMinimisRepositoryTest() { SetSessionUser(User); }
    // The user, the downloaded rates and the registry value are not part of the fixture and would
    // otherwise carry over into the next test.
    ~DeMinimisRepositoryTest() override
    {
        SetSessionUser(nullptr);
        SetDownloadedDeMinimisRates({});
        TUserRegistry::DeleteValue(QStringLiteral("Rejestry"), QStringLiteral("AdresUOKiK"));
    }

    // Reads the first field of the first row, so the query should be an aggregate that gives one
    // row even for an empty table.
    qint64 Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInteger();
    }

    // Runs the queued work of the pool task until ADone or five seconds.
    static bool WaitFor(const std::function<bool()>& ADone)
    {
        // The condition is asked many times and twice more after the work is done, so it must not
        // change anything itself.
        QElapsedTimer t;
        t.start();
        while (!ADone() && t.elapsed() < 5000) {
            // Pool work and main-thread events take turns here: a pool task may post its result to
            // this thread, and it is delivered only while events are processed.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThreadPool::globalInstance()->waitForDone(20);
        }
        // Delivers what was posted during the last wait, before the condition is asked a final
        // time.
        QCoreApplication::processEvents();
        return ADone();
    }
};

} // namespace

TEST_F(DeMinimisRepositoryTest, TheSchemaIsMadeOnceInFourSteps)
{
    Store.CreateSchema();
    // A second repository on the same connection must find the steps already recorded; running
    // them again would leave more than 4 rows.
    TDeMinimisRepository other(&Db.Connection());
    other.CreateSchema();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'PomocDeMinimis'")), 4);
    EXPECT_EQ(Count(QStringLiteral("SELECT MAX(wersja) FROM wersja_bazy WHERE modul = 'PomocDeMinimis'")), 4);
    // The count is 0 in any case on an empty table. What is tested is that both columns exist,
    // since the query would fail without them.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM pomoc_de_minimis WHERE tryb_daty = 1 AND urzad_powiadomiony = 0")), 0);
    EXPECT_EQ(MessageOf<EDeMinimisError>([] { TDeMinimisRepository r(nullptr); }),
              u"Brak połączenia z bazą danych (rejestr pomocy de minimis).");
}

TEST_F(DeMinimisRepositoryTest, OneOffAidsOfAnAssetAreOneAtATime)
{
    // The time of day is dropped on saving; the refusal further down shows the same day.
    TDeMinimisAid first = DmrOneOff(Company, 7, DmsDay(2025, 7, 20) + 0.4);
    first.Notes = QStringLiteral("  pierwsza ");
    Store.Save(first, QStringLiteral("jan"));
    EXPECT_GT(first.Id, 0);
    EXPECT_EQ(first.GrantDate, DmsDay(2025, 7, 20));
    EXPECT_EQ(first.ValuePln, Currency::FromDouble(441.30));
    EXPECT_EQ(first.CreatedBy, u"jan");
    // Read back from the database, because the checks above see only what Save wrote into the
    // caller's object.
    TDeMinimisAid read;
    ASSERT_TRUE(Store.FindById(first.Id, read));
    EXPECT_EQ(read.Notes, u"pierwsza");
    EXPECT_DOUBLE_EQ(read.EuroRate, 4.25);
    EXPECT_EQ(read.CreatedBy, u"jan");

    // The same asset with another grant day. The asset decides, not the day, and the message names
    // the day of the aid that stands in the way.
    TDeMinimisAid second = DmrOneOff(Company, 7, DmsDay(2025, 8, 20));
    EXPECT_EQ(MessageOf<EDeMinimisError>([&] { Store.Save(second, QStringLiteral("jan")); }),
              u"Pomoc z jednorazowego odpisu tego środka trwałego jest już w rejestrze (dzień udzielenia 20.07.2025).");
    // A cancelled one-off aid is stored beside the live one.
    TDeMinimisAid cancelled = second;
    cancelled.State = dmtCancelled;
    Store.Save(cancelled, QStringLiteral("jan"));
    // Cancelling the first aid frees the asset, so the same record that was refused above can now
    // be saved. Together with the cancelled copy that makes three rows.
    first.State = dmtCancelled;
    Store.Save(first, QStringLiteral("jan"));
    Store.Save(second, QStringLiteral("jan"));
    EXPECT_EQ(Store.GetAids(Company).size(), 3);
    EXPECT_EQ(Store.GetAids(Company).front().Id, second.Id); // the newest grant day, then the higher id

    // The copy keeps the id of the deleted row. Saving it must fail and not quietly insert the aid
    // again.
    TDeMinimisAid gone = second;
    Store.Delete(second.Id);
    EXPECT_EQ(MessageOf<EDeMinimisError>([&] { Store.Save(gone, QStringLiteral("jan")); }),
              u"Pomocy nie ma już w rejestrze (usunięta w międzyczasie).");
    TDeMinimisAid noCompany = DmrOneOff(0, 8, DmsDay(2025, 7, 20));
    EXPECT_EQ(MessageOf<EDeMinimisError>([&] { Store.Save(noCompany, QStringLiteral("jan")); }), u"Pomoc de minimis bez firmy.");
}

TEST_F(DeMinimisRepositoryTest, AReturnedAssetCancelsItsAidWithANote)
{
    TDeMinimisAid aid = DmrOneOff(Company, 7, DmsDay(2025, 1, 20));
    Store.Save(aid, QStringLiteral("jan"));
    TDeMinimisAid cancelled;
    // Finds the live aid by company and asset, sets it to cancelled, adds a note with the day of
    // return and hands the changed aid back in the last argument.
    ASSERT_TRUE(Store.CancelForReturnedAsset(Company, 7, DmsDay(2025, 3, 14), QString(), QStringLiteral("jan"), cancelled));
    EXPECT_EQ(cancelled.State, dmtCancelled);
    EXPECT_TRUE(cancelled.Notes.contains(QStringLiteral("sprzedawcy 2025-03-14, odpisy wycofane z kosztów."))) << cancelled.Notes.toStdString();
    TDeMinimisAid again;
    // The aid is cancelled by now, so there is no live one left; the answer is false rather than
    // an error, and no second note is added.
    EXPECT_FALSE(Store.CancelForReturnedAsset(Company, 7, DmsDay(2025, 3, 15), QString(), QStringLiteral("jan"), again));

    // Old notes that fill the column give way; the cancellation's note stays whole.
    TDeMinimisAid full = DmrOneOff(Company, 9, DmsDay(2025, 1, 20));
    // A confirmed aid must have a certificate number, or Save would refuse it.
    full.CertificateNo = QStringLiteral("Z/9");
    full.State = dmtConfirmed;
    // 990 characters leave room for only 10 more in a column of 1000, far fewer than the note
    // needs.
    full.Notes = QString(990, u'a');
    Store.Save(full, QStringLiteral("jan"));
    ASSERT_TRUE(Store.CancelForReturnedAsset(Company, 9, DmsDay(2025, 3, 14), QStringLiteral("korekta FZ/1"), QStringLiteral("jan"), cancelled));
    TDeMinimisAid stored;
    ASSERT_TRUE(Store.FindById(full.Id, stored));
    // The column is filled exactly: the old text is shortened by as much as the new note needs.
    EXPECT_EQ(stored.Notes.size(), 1000);
    EXPECT_TRUE(stored.Notes.endsWith(QStringLiteral("Anulowana - zwrot środka trwałego do sprzedawcy 2025-03-14 (korekta FZ/1), odpisy "
                                                     "wycofane z kosztów. Poinformuj urząd o zwrocie (korekta zaświadczenia).")))
        << stored.Notes.right(200).toStdString();
}

TEST_F(DeMinimisRepositoryTest, AContributionHolidayIsOneAMonth)
{
    TDeMinimisAid march = DmrHoliday(Company, DmsDay(2025, 3, 1));
    Store.Save(march, QStringLiteral("jan"));
    TDeMinimisAid found;
    // The search goes by month, so 15 March finds the holiday stored for 1 March. Another owner,
    // another month or an empty date finds nothing.
    ASSERT_TRUE(Store.FindHoliday(Company, 5, DmsDay(2025, 3, 15), found));
    EXPECT_EQ(found.Id, march.Id);
    EXPECT_FALSE(Store.FindHoliday(Company, 6, DmsDay(2025, 3, 15), found));
    EXPECT_FALSE(Store.FindHoliday(Company, 5, DmsDay(2025, 4, 1), found));
    EXPECT_FALSE(Store.FindHoliday(Company, 5, 0, found));
    // A different day of the same month still counts as the same holiday for this owner.
    TDeMinimisAid again = DmrHoliday(Company, DmsDay(2025, 3, 20));
    EXPECT_EQ(MessageOf<EDeMinimisError>([&] { Store.Save(again, QStringLiteral("jan")); }), u"Wakacje składkowe za 03.2025 są już w rejestrze.");
    march.State = dmtCancelled;
    Store.Save(march, QStringLiteral("jan"));
    // Cancelled holidays are passed over unless the last argument asks for them.
    EXPECT_FALSE(Store.FindHoliday(Company, 5, DmsDay(2025, 3, 15), found));
    EXPECT_TRUE(Store.FindHoliday(Company, 5, DmsDay(2025, 3, 15), found, true));
    // With the March holiday cancelled, the month is free again. Save also moves the month from
    // the 20th to its first day.
    Store.Save(again, QStringLiteral("jan"));
    EXPECT_EQ(again.HolidayMonth, DmsDay(2025, 3, 1));
}

TEST_F(DeMinimisRepositoryTest, TheApplicantIsCheckedAndKeptWithoutStaleAnswers)
{
    TCompany company;
    company.Id = Company;
    company.Name = QStringLiteral("  Firma Testowa  ");
    company.Phone = QStringLiteral(" 600 100 200 ");
    company.StartDate = DmsDay(2020, 5, 4) + 0.3;
    // Defaults trims the company's name and cuts the time from the start date, so the form does
    // not begin with values that need correcting.
    TDeMinimisApplicant a = TDeMinimisApplicant::Defaults(company);
    EXPECT_EQ(a.PersonName, u"Firma Testowa");
    EXPECT_EQ(a.FoundedDate, DmsDay(2020, 5, 4));
    EXPECT_EQ(a.Position, u"właściciel");
    // Six digits and a letter among the digits are refused. An empty identifier is allowed, and a
    // space inside is ignored, so "106 1011" counts as seven digits.
    const struct {
        QString Teryt;
        bool Valid;
    } teryts[] = {{QStringLiteral("106101"), false}, {QStringLiteral("10610a1"), false}, {QStringLiteral(""), true}, {QStringLiteral("106 1011"), true}};
    for (const auto& t : teryts) {
        TDeMinimisApplicant x = a;
        x.CommuneId = t.Teryt;
        EXPECT_EQ(x.Validate(), t.Valid ? QString()
                                        : QStringLiteral("Identyfikator gminy (TERYT) ma 7 cyfr, np. 1061011 - wyszukiwarka TERYT na stronie GUS."))
            << t.Teryt.toStdString();
    }
    // Validation comes before the write: after the refusal there is no row for the company.
    a.CommuneId = QStringLiteral("106101");
    EXPECT_THROW(Store.SaveApplicant(a), EDeMinimisError);
    EXPECT_FALSE(Store.FindApplicant(Company, a));

    // Built afresh, since the refused commune identifier is still in the object.
    a = TDeMinimisApplicant::Defaults(company);
    // With no link marked, the linked tax numbers and the linked aid are answers to a question
    // that no longer applies, and saving clears them.
    a.Links = 0;
    a.LinkedTaxIds = QStringLiteral("5260250274");
    a.LinkedAidEur = Currency::FromInt(1000);
    a.Pkd = QStringLiteral(" 62.10z ");
    Store.SaveApplicant(a);
    TDeMinimisApplicant stored;
    ASSERT_TRUE(Store.FindApplicant(Company, stored));
    EXPECT_TRUE(stored.LinkedTaxIds.isEmpty());
    EXPECT_EQ(stored.LinkedAidEur, Currency());
    EXPECT_EQ(stored.Pkd, u"62.10Z");
    // Each link is one bit, counted from 0: binary 101 marks links 0 and 2. As soon as one is
    // marked, the tax numbers of the linked firms are required.
    stored.Links = 0b101;
    EXPECT_EQ(stored.Validate(), u"Podaj NIP powiązanych przedsiębiorców (część A pkt 9).");
    stored.LinkedTaxIds = QStringLiteral("5260250274");
    Store.SaveApplicant(stored);
    ASSERT_TRUE(Store.FindApplicant(Company, stored));
    EXPECT_TRUE(stored.HasLink(0));
    EXPECT_FALSE(stored.HasLink(1));
    EXPECT_TRUE(stored.HasLink(2));
    EXPECT_FALSE(stored.HasLink(7));
    // The second save changed the company's row instead of adding another.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM pomoc_de_minimis_podmiot")), 1);
}

TEST_F(DeMinimisRepositoryTest, WritesNeedTheFixedAssetsRight)
{
    TDeMinimisAid aid = DmrOneOff(Company, 7, DmsDay(2025, 1, 20));
    Store.Save(aid, QStringLiteral("jan"));
    // This user has the edit right alone: adding and deleting are refused, each with its own
    // message, while saving the stored aid again goes through.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("FIXED_ASSETS:edycja")}));
    TDeMinimisAid other = DmrOneOff(Company, 8, DmsDay(2025, 1, 20));
    EXPECT_EQ(MessageOf<EDeMinimisError>([&] { Store.Save(other, QStringLiteral("ola")); }), NoPermissionMessage(upAdd));
    EXPECT_EQ(MessageOf<EDeMinimisError>([&] { Store.Delete(aid.Id); }), NoPermissionMessage(upDelete));
    Store.Save(aid, QStringLiteral("ola"));
    // With nobody signed in, the cancellation must throw and not just answer false, which would
    // read as "no aid to cancel".
    SetSessionUser(nullptr);
    TDeMinimisAid found;
    EXPECT_THROW(Store.CancelForReturnedAsset(Company, 7, DmsDay(2025, 3, 1), QString(), QString(), found), EDeMinimisError);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM pomoc_de_minimis WHERE stan = 3")), 0);
}

TEST_F(DeMinimisRepositoryTest, TheApplicantIsSavedOnlyWithTheRightAndOtherwiseLeftAlone)
{
    TCompany company;
    company.Id = Company;
    company.Name = QStringLiteral("Firma Testowa");
    TDeMinimisApplicant a = TDeMinimisApplicant::Defaults(company);
    a.PersonName = QStringLiteral("Jan Nowak");

    // A new applicant needs the add right, a stored one the edit right; nobody signed in has neither.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("FIXED_ASSETS:edycja")}));
    EXPECT_EQ(MessageOf<EDeMinimisError>([&] { Store.SaveApplicant(a); }), NoPermissionMessage(upAdd));
    SetSessionUser(nullptr);
    EXPECT_THROW(Store.SaveApplicant(a), EDeMinimisError);
    TDeMinimisApplicant stored;
    EXPECT_FALSE(Store.FindApplicant(Company, stored));

    // The fixture's user stores the applicant so that the next save is an edit.
    SetSessionUser(User);
    Store.SaveApplicant(a);
    // The reverse of the first case: the right to add does not cover changing a stored applicant.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("FIXED_ASSETS:dodawanie")}));
    TDeMinimisApplicant changed = a;
    changed.PersonName = QStringLiteral("Ola Kowalska");
    EXPECT_EQ(MessageOf<EDeMinimisError>([&] { Store.SaveApplicant(changed); }), NoPermissionMessage(upEdit));
    ASSERT_TRUE(Store.FindApplicant(Company, stored));
    EXPECT_EQ(stored.PersonName, u"Jan Nowak");
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM pomoc_de_minimis_podmiot")), 1);
}

TEST_F(DeMinimisRepositoryTest, StoredRatesAreReplacedWholeOrNotAtAll)
{
    const TDeMinimisBaseRates two = {TDeMinimisBaseRate::Make(DmsDay(2026, 1, 1), 0, 4.3),
                                     TDeMinimisBaseRate::Make(DmsDay(2025, 9, 1), DmsDay(2025, 12, 31), 4.78)};
    // The time of the download is kept with its hour, unlike the dates of an aid.
    Store.SaveBaseRates(two, DmsDay(2026, 1, 5) + 0.5);
    TDateTime at = 0;
    EXPECT_EQ(Store.GetBaseRates(at), two);
    EXPECT_EQ(at, DmsDay(2026, 1, 5) + 0.5);
    // An empty list is no replacement: the two stored rows stay.
    Store.SaveBaseRates({}, DmsDay(2026, 2, 1));
    // Two rows with the same first day make the save fail. The old rows must still be there
    // afterwards, so removing them and writing the new ones has to succeed or fail together.
    const TDeMinimisBaseRates sameDay = {TDeMinimisBaseRate::Make(DmsDay(2026, 2, 1), 0, 4.0), TDeMinimisBaseRate::Make(DmsDay(2026, 2, 1), 0, 4.1)};
    EXPECT_ANY_THROW(Store.SaveBaseRates(sameDay, DmsDay(2026, 2, 1)));
    EXPECT_EQ(Store.GetBaseRates(at), two);
}

TEST_F(DeMinimisRepositoryTest, StoredRatesAreTheUpdatesAndNoUsersWrite)
{
    const TDeMinimisBaseRates one = {TDeMinimisBaseRate::Make(DmsDay(2026, 1, 1), 0, 4.3)};
    const QString refused = QStringLiteral("Stopy bazowe UOKiK zapisuje tylko aktualizacja stóp programu.");
    TDateTime at = 0;
    for (const auto& u : RefusedUsersOf(QStringLiteral("FIXED_ASSETS"))) {
        SetSessionUser(u.User);
        EXPECT_EQ(MessageOf<EDeMinimisError>([&] { Store.SaveBaseRates(one, DmsDay(2026, 1, 5)); }), refused) << u.Case;
    }
    // Even all rights to the register are not enough, because these rows are not entered by users.
    SetSessionUser(TFixedSessionUser::EveryRightExcept(QStringLiteral("ola")));
    EXPECT_EQ(MessageOf<EDeMinimisError>([&] { Store.SaveBaseRates(one, DmsDay(2026, 1, 5)); }), refused) << "every right of the register";
    EXPECT_TRUE(Store.GetBaseRates(at).isEmpty());
    {
        // The same user is still signed in; the scope alone lets the write through, and it ends
        // with this block.
        const TSystemWorkScope update;
        Store.SaveBaseRates(one, DmsDay(2026, 1, 5));
    }
    EXPECT_EQ(Store.GetBaseRates(at), one);
}

TEST_F(DeMinimisRepositoryTest, TheDailyRefreshDownloadsOnceAndSavesOnlyForALiveSession)
{
    // Whoever opened the list, the update writes on its own scope.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("FIXED_ASSETS:podglad")}));
    const QByteArray body = "01.01.2026 - ;4,10\r\n";
    TLoopbackHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    TUserRegistry::WriteString(QStringLiteral("Rejestry"), QStringLiteral("AdresUOKiK"), QStringLiteral("http://127.0.0.1:%1").arg(server.Port()));
    // Taken once, so that a run over midnight still uses one day for all the calls.
    const TDateTime today = Date();
    TDateTime at = 0;

    // Not alive, then no answer at all: the rows reach the table of rates but not the database.
    for (const std::function<bool()>& alive : {std::function<bool()>([] { return false; }), std::function<bool()>()}) {
        // Nothing is stored in either round, so each one has to ask the server again.
        const auto before = server.Requests().size();
        // Cleared so that the wait below sees the rows of this round and not those of the round
        // before.
        SetDownloadedDeMinimisRates({});
        TDeMinimisRepository::StartRatesUpdate(&Db.Connection(), alive, today);
        EXPECT_TRUE(WaitFor([] { return !DownloadedDeMinimisRates().isEmpty(); }));
        EXPECT_EQ(server.Requests().size(), before + 1);
        EXPECT_TRUE(Store.GetBaseRates(at).isEmpty());
    }

    // Waits for the database, not for the table in memory, because the rows are saved only when
    // the session answers that it is alive.
    TDeMinimisRepository::StartRatesUpdate(&Db.Connection(), [] { return true; }, today);
    EXPECT_TRUE(WaitFor([&] { return !Store.GetBaseRates(at).isEmpty(); }));
    EXPECT_EQ(DmrLogLines(QStringLiteral("Pobrano stopy bazowe UOKiK (de minimis): okresów 1.")).isEmpty(), false);
    const auto requests = server.Requests().size();
    SetDownloadedDeMinimisRates({});
    // Downloaded today: the stored rows are taken and nothing is asked of the server.
    TDeMinimisRepository::StartRatesUpdate(&Db.Connection(), [] { return true; }, today);
    // Gives a request that should not happen the time to reach the server; otherwise the count
    // below could pass too early.
    QThreadPool::globalInstance()->waitForDone(2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.Requests().size(), requests);
    EXPECT_EQ(DownloadedDeMinimisRates().size(), 1);
    // The stored base of 4.10 plus one point, so the rows came back from the database in full.
    EXPECT_DOUBLE_EQ(DeMinimisDiscountRateAt(CurrentDeMinimisRates(), DmsDay(2026, 3, 1)), 5.1);
}

TEST_F(DeMinimisRepositoryTest, AFailingRefreshIsLoggedAndRaisesNothing)
{
    TLoopbackHttpServer server(QByteArray("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
    TUserRegistry::WriteString(QStringLiteral("Rejestry"), QStringLiteral("AdresUOKiK"), QStringLiteral("http://127.0.0.1:%1").arg(server.Port()));
    const QString warning = QStringLiteral("Nie pobrano stóp bazowych UOKiK (de minimis): Serwer UOKiK zwrócił błąd 503 (Service Unavailable).");
    // The log may already hold this warning from an earlier run, so the test waits for one more
    // line and not for the first.
    const auto before = DmrLogLines(warning).size();
    // The download fails after this call has returned, so the failure can be seen only in the log
    // and in the tables left empty below.
    EXPECT_NO_THROW(TDeMinimisRepository::StartRatesUpdate(&Db.Connection(), [] { return true; }, Date()));
    EXPECT_TRUE(WaitFor([&] { return DmrLogLines(warning).size() > before; }));
    TDateTime at = 0;
    EXPECT_TRUE(Store.GetBaseRates(at).isEmpty());
    EXPECT_TRUE(DownloadedDeMinimisRates().isEmpty());
}
