/*
 * Exercises the fixed asset register against a real test database: cards and value changes are
 * saved, monthly write-offs are generated from the plan, then posted or unposted. Saving a card or
 * a change also refreshes its pending write-offs, while a posted month blocks a save that would
 * alter it. The tests follow that chain through limits, rights, failed writes and plans changed by
 * a business suspension. Migrations must be registered before the database exists, and a session
 * user must be set before writes. The last test runs one long scenario on two databases and
 * requires equal results.
 */
#include "assets/register/uFixedAssetRepository.h"

#include "assets/register/uBusinessSuspensionRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uLogger.h"
#include "platform/data/DbMonitor.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbTypes.h"
#include "platform/testing/MessageOf.h"
#include "refdata/rates/uExchangeRateRepository.h"
#include "users/uUsers.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Both sets of tables are needed: the exchange rates serve the de minimis limit. Being a member
// placed before Db, this registers them before the database is built.
struct TFaSteps {
    TFaSteps()
    {
        RegisterFixedAssetMigrations();
        RegisterExchangeRateMigrations();
    }
};

Currency FrAmount(const char* AText)
{
    return Currency::FromString(QString::fromUtf8(AText));
}

class FixedAssetRepositoryTest : public ::testing::Test {
protected:
    std::shared_ptr<TFixedSessionUser> User = std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true);
    TFaSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TFixedAssetRepository Repo{&Db.Connection()};

    FixedAssetRepositoryTest() { SetSessionUser(User); }
    // Tests swap the global session user freely; resetting it here keeps the last one from
    // reaching the next test.
    ~FixedAssetRepositoryTest() override { SetSessionUser(nullptr); }

    // The 12 000 zł card: 20 % linear, entered 15.03.2025, written off from April.
    TFixedAsset Card(const char* ANumber = "ST/2025/001", const char* AValue = "12000", const char* AName = "Laptop")
    {
        TFixedAsset a = NewFixedAsset(Company, fakTangible, EncodeDate(2025, 3, 15));
        a.InventoryNumber = QString::fromUtf8(ANumber);
        a.Name = QString::fromUtf8(AName);
        a.KstSymbol = QStringLiteral("487");
        a.InitialValue = FrAmount(AValue);
        // 20 % of 12 000 is 2 400 a year, so 200 a month. Many expected amounts below rest on
        // this, for example nine months from April to December giving 1 800.
        a.Rate = Currency::FromInt(20);
        return a;
    }

    // Takes a copy, so the argument stays an unsaved card; the Id and Version are in the returned
    // one.
    TFixedAsset Saved(TFixedAsset AAsset)
    {
        Repo.Save(AAsset);
        return AAsset;
    }

    // AFrom goes straight after FROM and may carry a WHERE clause, which some tests use to count
    // rows in one state.
    qint64 Count(const QString& AFrom)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + AFrom);
        q.Open();
        return q.Fields(0).AsInt64();
    }

    // Gives the whole log, or an empty text when the file cannot be opened. Callers remember its
    // length first and look only at what was added.
    QString LogText()
    {
        QFile f(LogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

TEST_F(FixedAssetRepositoryTest, SchemaOnceWithItsConstraints)
{
    // The second call must find the work done: a step run again would fail or be recorded twice,
    // and the count of distinct versions below would show it.
    Repo.CreateSchema();
    Repo.CreateSchema();
    EXPECT_TRUE(Repo.SchemaExists());
    TDbQuery v(Db.Connection(), QStringLiteral("SELECT modul, COUNT(*), COUNT(DISTINCT wersja), MIN(wersja), MAX(wersja) FROM wersja_bazy "
                                               "WHERE modul IN ('SrodkiTrwale', 'ZawieszenieDzialalnosci', 'Firmy') GROUP BY modul ORDER BY modul"));
    QStringList modules;
    for (v.Open(); !v.Eof(); v.Next()) {
        modules << v.Fields(0).AsString();
        EXPECT_EQ(v.Fields(1).AsInteger(), v.Fields(2).AsInteger()) << v.Fields(0).AsString().toStdString();
        if (v.Fields(0).AsString() == u"SrodkiTrwale") {
            // Nine rows with the highest version 9 and no duplicates mean that versions 1 to 9 are
            // all recorded. A new migration step of this module has to raise both numbers.
            EXPECT_EQ(v.Fields(1).AsInteger(), 9);
            EXPECT_EQ(v.Fields(4).AsInteger(), 9);
        } else if (v.Fields(0).AsString() == u"ZawieszenieDzialalnosci") {
            EXPECT_EQ(v.Fields(4).AsInteger(), 1);
        }
    }
    // The loop checks only the modules it meets, so this makes sure that none of the three was
    // absent.
    EXPECT_EQ(modules, (QStringList{"Firmy", "SrodkiTrwale", "ZawieszenieDzialalnosci"}));
    TDbQuery d(Db.Connection(), QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'SrodkiTrwale' AND wersja = 1"));
    d.Open();
    EXPECT_EQ(d.Fields(0).AsString(), u"Ewidencja środków trwałych i WNiP, zmiany wartości i odpisy amortyzacyjne");
    TDbQuery fk(Db.Connection(), QStringLiteral("PRAGMA foreign_key_check"));
    fk.Open();
    EXPECT_TRUE(fk.Eof());

    try {
        // Goes around the repository to prove that the database itself refuses a zero value.
        // Reaching the next statement means the row was stored.
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO srodek_trwaly (id_firma, numer_inwentarzowy, nazwa, data_nabycia, "
                                               "data_przyjecia, data_wprowadzenia, wartosc_poczatkowa) VALUES (%1, 'X', 'X', "
                                               "'2025-01-01', '2025-01-01', '2025-01-01', 0)")
                                    .arg(Company));
        ADD_FAILURE() << "a zero value was stored";
    } catch (const EDatabaseError& e) {
        // The name of the constraint may arrive in its own field or only within the engine's text,
        // so either is accepted.
        EXPECT_TRUE(e.ConstraintName().contains(QStringLiteral("ck_srodek_trwaly_wartosc"))
                    || e.EngineText().contains(QStringLiteral("ck_srodek_trwaly_wartosc")))
            << e.EngineText().toStdString();
    }

    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE amortyzacja_odpis"));
    // A second connection is asked, so the answer cannot rest on what was remembered about tables
    // for the first one. One dropped table is enough for the schema to count as absent.
    const auto fresh = Db.OpenConnection();
    EXPECT_FALSE(TFixedAssetRepository(fresh.get()).SchemaExists());

    // The connection is not opened: the constructor refuses the kind of database before any query.
    // A null pointer is a different error type, as that is a mistake of the calling code.
    TDbConnection other(QStringLiteral("Oracle"));
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { TFixedAssetRepository r(&other); }),
              u"Ewidencja środków trwałych jest obsługiwana w bazach SQL Server i SQLite (wybrano: Oracle).");
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TFixedAssetRepository r(nullptr); }),
              u"Ewidencja środków trwałych wymaga połączenia z bazą danych.");
}

TEST_F(FixedAssetRepositoryTest, CardsNumberedUniqueVersionedAndDeletedWithTheirLinks)
{
    // Numbering goes by the prefix and year in the number, not by the kind of card. For WNiP/2025
    // the endings 7 and 10 count, in either case, x1 is no number and 2024 is another year, so 011
    // follows. ST/2025/090 sits on an intangible card and still pushes the tangible sequence to
    // 091.
    for (const char* n : {"WNiP/2025/007", "wnip/2025/010", "WNiP/2025/x1", "WNiP/2024/050", "ST/2025/090"}) {
        TFixedAsset w = NewFixedAsset(Company, fakIntangible, EncodeDate(2025, 2, 1));
        w.InventoryNumber = QString::fromUtf8(n);
        w.Name = QStringLiteral("Program");
        w.InitialValue = FrAmount("5000");
        Repo.Save(w);
    }
    EXPECT_EQ(Repo.NextInventoryNumber(Company, fakIntangible, 2025), u"WNiP/2025/011");
    EXPECT_EQ(Repo.NextInventoryNumber(Company, fakTangible, 2025), u"ST/2025/091");
    EXPECT_EQ(Repo.NextInventoryNumber(Company, fakTangible, 2026), u"ST/2026/001");

    TFixedAsset laptop = Saved(Card());
    EXPECT_EQ(laptop.Version, 1);
    // Differs from the laptop's number in case only, which is enough to clash.
    TFixedAsset twin = Card("st/2025/001", "5000", "Drukarka");
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.Save(twin); }), u"Numer inwentarzowy st/2025/001 ma już Laptop.");
    const int other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("1132853869"));
    // The refused save left the twin a new card, so it can be stored under the second company,
    // where the number is free.
    twin.CompanyId = other;
    Repo.Save(twin); // another company may use it

    // Keeps version 1 while the next save raises the stored card to 2; saving this copy later
    // would undo the new name and is refused.
    TFixedAsset stale = laptop;
    laptop.Name = QStringLiteral("Laptop nowy");
    Repo.Save(laptop);
    EXPECT_EQ(laptop.Version, 2);
    stale.Name = QStringLiteral("Laptop stary");
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.Save(stale); }), u"Kartę zmienił w międzyczasie inny użytkownik - otwórz ją ponownie.");
    TFixedAsset back;
    ASSERT_TRUE(Repo.FindById(laptop.Id, back));
    EXPECT_EQ(back.Name, u"Laptop nowy");
    EXPECT_EQ(back.EntryDate, EncodeDate(2025, 3, 15));
    EXPECT_EQ(back.InitialValue, FrAmount("12000"));
    stale.CompanyId = other;
    // Brings the stale copy up to date, so the version check passes and the change of company is
    // what remains to refuse.
    stale.Version = 2;
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.Save(stale); }), u"Nie można przenieść środka trwałego do innej firmy.");

    // A small stand-alone table with the column that links invoice lines to a card. Two lines
    // point to the laptop and one to nothing; deleting the card must leave no line pointing to it.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE faktura_zakupu_pozycja (id INTEGER PRIMARY KEY, id_srodek_trwaly INTEGER)"));
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_zakupu_pozycja (id, id_srodek_trwaly) VALUES (1, %1), (2, %1), (3, NULL)").arg(laptop.Id));
    TFixedAssetChange better;
    better.AssetId = laptop.Id;
    better.Date = EncodeDate(2025, 6, 10);
    better.Kind = fckImprovement;
    better.Amount = FrAmount("1000");
    Repo.SaveChange(better);
    EXPECT_NE(better.Id, 0);
    // The first save gave the change an Id, and a stored change is not edited, only deleted and
    // added again.
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.SaveChange(better); }),
              u"Zapisanej zmiany nie poprawia się - usuń ją i dodaj ponownie.");
    Repo.Delete(laptop.Id);
    // Deleting a card that is already gone does nothing and throws nothing.
    Repo.Delete(laptop.Id);
    EXPECT_FALSE(Repo.FindById(laptop.Id, back));
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly_zmiana")), 0);
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_pozycja WHERE id_srodek_trwaly IS NOT NULL")), 0);
}

TEST_F(FixedAssetRepositoryTest, OneOffLimitsOfTheYear)
{
    const QString tooSmall = QStringLiteral("Jednorazowy odpis fabrycznie nowego środka poniżej 10 000 zł - wymagane co najmniej dwa nowe "
                                            "środki nabyte w roku o łącznej wartości 10 000 zł (art. 22k ust. 15 pkt 2).");
    // Cards for the one-off write-off of new assets, with the rate cleared because the whole value
    // is written off at once.
    auto oneOffNew = [&](const char* ANumber, const char* AValue) {
        TFixedAsset a = Card(ANumber, AValue, "Maszyna");
        a.Method = dmOneOffNew;
        a.Rate = Currency();
        return a;
    };
    // 6 400 is below 10 000 and has no companion bought in the year, so it is refused on its own.
    TFixedAsset first = oneOffNew("ST/2025/001", "6400");
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.Save(first); }), tooSmall);
    // A stored card of exactly 3 500,00 (older data: the card check refuses it now) is no companion.
    TDbQuery borderline(Db.Connection(), QStringLiteral("INSERT INTO srodek_trwaly (id_firma, numer_inwentarzowy, nazwa, data_nabycia, "
                                                        "data_przyjecia, data_wprowadzenia, wartosc_poczatkowa, metoda) "
                                                        "VALUES (:f, 'ST/2025/002', 'Stara', :d, :d, :d, 3500, :m)"));
    SetParamInt(borderline, QStringLiteral("f"), Company);
    SetParamDate(borderline, QStringLiteral("d"), EncodeDate(2025, 2, 1));
    SetParamInt(borderline, QStringLiteral("m"), DepreciationMethodCode(dmOneOffNew));
    borderline.ExecSQL();
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.Save(first); }), tooSmall);
    Saved(oneOffNew("ST/2025/003", "12000"));
    // Below 10 000 by itself, but the 12 000 card of the same year stands beside it, so the total
    // is reached.
    Saved(oneOffNew("ST/2025/004", "3600"));
    // The minimum for a single asset applies whatever the total is: 3 000 does not exceed 3 500,
    // although the year's cards are well past 10 000.
    TFixedAsset tiny = oneOffNew("ST/2025/005", "3000");
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.Save(tiny); }),
              u"Jednorazowa amortyzacja fabrycznie nowych środków - wartość pojedynczego środka musi przekraczać 3 500 zł (art. 22k ust. 15).");
    // The same card that was refused twice now passes, because 12 000 and 3 600 have joined it.
    Saved(first);

    // De minimis: checked only while the limit function gives a limit.
    auto deMinimis = [&](const char* ANumber, const char* AValue) {
        TFixedAsset a = Card(ANumber, AValue, "Tokarka");
        a.Method = dmOneOffDeMinimis;
        return a;
    };
    // No limit function is set yet, so 150 000 is not measured against anything; the function set
    // next returns zero, which has the same effect.
    Saved(deMinimis("ST/2025/010", "150000"));
    Repo.SetDeMinimisLimitFunc([](int) { return Currency(); });
    Saved(deMinimis("ST/2025/011", "100000"));
    // The cards stored so far come to 150 000 + 100 000 = 250 000, above the 216 000 given for
    // 2025, so another 10 000 is refused. Years other than 2025 would get zero and stay unchecked.
    Repo.SetDeMinimisLimitFunc([](int AYear) { return AYear == 2025 ? Currency::FromInt(216000) : Currency(); });
    TFixedAsset over = deMinimis("ST/2025/012", "10000");
    const QString m = MessageOf<EFixedAssetError>([&] { Repo.Save(over); });
    // Compared by its beginning, since the amount already used follows it.
    EXPECT_TRUE(m.startsWith(QStringLiteral("Jednorazowe odpisy de minimis w 2025 r. przekroczyłyby limit 216 000,00 zł (50 000 euro; "
                                            "wykorzystano ")))
        << m.toStdString();
}

TEST_F(FixedAssetRepositoryTest, DeMinimisLimitFromTheEarliestOctoberRate)
{
    // Without a repository, or with one that holds no rates, the limit is zero, which the card
    // check treats as no limit rather than as nothing allowed.
    EXPECT_EQ(DeMinimisOneOffLimit(nullptr, 2025), Currency());
    TExchangeRateRepository rates(&Db.Connection());
    EXPECT_EQ(DeMinimisOneOffLimit(&rates, 2025), Currency());
    auto add = [&](TDateTime ADay, double ARate) {
        TExchangeRate r;
        r.CurrencyCode = QStringLiteral("EUR");
        r.RateDate = ADay;
        r.Rate = ARate;
        r.TableNo = QStringLiteral("190/A/NBP/2024");
        r.Source = TExchangeRateSource::ersManual;
        rates.SaveManual(r);
    };
    // Entered out of date order, so the earliest October day has to be found by date. The limit
    // for 2025 looks at October 2024: 50 000 × 4.33 = 216 500, rounded to whole thousands. The
    // rate of 30 September lies before the month and is not used.
    add(EncodeDate(2024, 10, 2), 4.31);
    add(EncodeDate(2024, 10, 1), 4.33);
    add(EncodeDate(2024, 9, 30), 4.40);
    EXPECT_EQ(DeMinimisOneOffLimit(&rates, 2025), Currency::FromInt(216000)); // 216,5 thousand, halves to even
    // No rate from October 2025 is stored, and the one of the year before is not used in its
    // place.
    EXPECT_EQ(DeMinimisOneOffLimit(&rates, 2026), Currency());
}

TEST_F(FixedAssetRepositoryTest, WriteOffsGeneratedPostedAndGuarded)
{
    TFixedAsset a = Saved(Card());
    EXPECT_EQ(Count(QStringLiteral("amortyzacja_odpis")), 0); // no write-offs yet: saving creates none
    // Two months outside 1 to 12, and a valid month in a year that is too early.
    for (auto [y, m] : {std::pair{2025, 13}, std::pair{2025, 0}, std::pair{1989, 12}})
        EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.GenerateDepreciation(Company, y, m); }), u"Podaj poprawny okres odpisów.");
    // A card entered in March is written off from April, so generating up to December creates nine
    // rows.
    const TDepreciationGeneration first = Repo.GenerateDepreciation(Company, 2025, 12);
    EXPECT_EQ(first.Summary(), u"Odpisy: nowe 9, przeliczone 0, usunięte 0, bez zmian 0.");
    // Generating again compares the stored rows with the plan and writes none, which makes a
    // repeated run harmless.
    EXPECT_EQ(Repo.GenerateDepreciation(Company, 2025, 12).Summary(), u"Odpisy: nowe 0, przeliczone 0, usunięte 0, bez zmian 9.");
    const TDepreciationRecords year = Repo.GetDepreciation(Company, 2025, 1, 12);
    ASSERT_EQ(year.size(), 9);
    EXPECT_EQ(year.first().Month, 4);
    EXPECT_EQ(year.first().AssetName, u"ST/2025/001 Laptop");
    EXPECT_EQ(DepreciationTotal(year), FrAmount("1800"));

    // The result is the number of rows that changed state, so the second call returns 0.
    EXPECT_EQ(Repo.MarkPosted(Company, 2025, 4, QStringLiteral("jan")), 1);
    EXPECT_EQ(Repo.MarkPosted(Company, 2025, 4, QStringLiteral("jan")), 0);
    EXPECT_EQ(PendingDepreciationCount(Repo.GetDepreciation(Company, 2025, 1, 12)), 8);

    // At 30 % a month costs 12 000 × 30 % / 12 = 300, but April is posted with 200. The save is
    // refused as a whole: rate and version stay as stored.
    TFixedAsset faster = a;
    faster.Rate = Currency::FromInt(30);
    EXPECT_EQ(MessageOf<EFixedAssetLocked>([&] { Repo.Save(faster); }),
              u"Zmiana zmienia odpis za 04.2025, który jest już zaksięgowany (200,00 zł) - najpierw cofnij zaksięgowanie odpisów "
              "tego miesiąca (administrator).");
    TFixedAsset back;
    ASSERT_TRUE(Repo.FindById(a.Id, back));
    EXPECT_EQ(back.Rate, Currency::FromInt(20));
    EXPECT_EQ(back.Version, 1);
    EXPECT_TRUE(MessageOf<EFixedAssetLocked>([&] { Repo.Delete(a.Id); }).startsWith(QStringLiteral("Nie można usunąć karty ST/2025/001")));

    // A change after the posted month that keeps it as posted passes and rewrites the later pending months.
    TFixedAssetChange rate;
    rate.AssetId = a.Id;
    // Starts after the last generated month, so the posted April and the pending rows to December
    // still match the new plan.
    rate.Date = EncodeDate(2026, 1, 1);
    rate.Kind = fckRateChange;
    rate.Rate = Currency::FromInt(10);
    Repo.SaveChange(rate);
    EXPECT_EQ(Repo.GetDepreciation(Company, 2025, 12, 12).first().Amount, FrAmount("200"));
    EXPECT_EQ(Count(QStringLiteral("amortyzacja_odpis")), 9); // refreshed only up to December

    // Faster from the posted month on is refused; once unposted the save goes through and the month follows.
    EXPECT_THROW(Repo.Save(faster), EFixedAssetLocked);
    EXPECT_EQ(Repo.UnmarkPosted(Company, 2025, 4, FixedAssetUnlock(QStringLiteral("zła stawka"))), 1);
    // The card was read into back before the change was saved, and its version is still accepted,
    // so a value change does not raise the version of the card.
    faster.Version = back.Version;
    Repo.Save(faster);
    // The save itself recalculates the month once it is pending again; no separate generation is
    // called.
    EXPECT_EQ(Repo.GetDepreciation(Company, 2025, 4, 4).first().Amount, FrAmount("300"));
    EXPECT_EQ(Repo.GetDepreciation(Company, 2025, 4, 4).first().State, dsPending);
}

TEST_F(FixedAssetRepositoryTest, UnpostingOnlyByTheSignedInAdministratorLoggedOnOneLine)
{
    Saved(Card());
    Repo.GenerateDepreciation(Company, 2025, 6);
    Repo.MarkPosted(Company, 2025, 5, QStringLiteral("jan"));

    auto clerk = TFixedSessionUser::EveryRightExcept(QStringLiteral("ola"));
    SetSessionUser(clerk);
    // A request that names an administrator and sets the flag itself. It must not help: the
    // decision goes by the signed-in user, who here has the other rights but is no administrator.
    const TFixedAssetUnlock claimed{QStringLiteral("Admin"), true, QStringLiteral("pomyłka")};
    const QString onlyAdmin = QStringLiteral("Zaksięgowanie odpisów może cofnąć tylko administrator, podając powód.");
    EXPECT_EQ(MessageOf<EFixedAssetLocked>([&] { Repo.UnmarkPosted(Company, 2025, 5, claimed); }), onlyAdmin);
    EXPECT_EQ(MessageOf<EFixedAssetLocked>([&] { Repo.UnmarkPosted(Company, 2025, 5, TFixedAssetUnlock()); }), onlyAdmin);
    // With nobody signed in the same claim is refused too.
    SetSessionUser(nullptr);
    EXPECT_EQ(MessageOf<EFixedAssetLocked>([&] { Repo.UnmarkPosted(Company, 2025, 5, claimed); }), onlyAdmin);
    EXPECT_EQ(Count(QStringLiteral("amortyzacja_odpis WHERE stan = 2")), 1);

    // A line break inside the name could start a second, forged line in the log, so the name
    // serves to check that breaks are replaced.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("szef\r\nFAŁSZ"), true));
    // A reason of blanks counts as none, even for an administrator.
    EXPECT_EQ(MessageOf<EFixedAssetLocked>([&] { Repo.UnmarkPosted(Company, 2025, 5, FixedAssetUnlock(QStringLiteral("   "))); }),
              u"Podaj powód cofnięcia zaksięgowania odpisów.");
    const qsizetype before = LogText().size();
    EXPECT_EQ(Repo.UnmarkPosted(Company, 2025, 5, FixedAssetUnlock(QStringLiteral("błąd\nksięgowania"))), 1);
    const QString added = LogText().mid(before);
    // Other lines may have been logged in between, so the entry is searched for in the added text.
    const qsizetype at = added.indexOf(QStringLiteral("Cofnięto zaksięgowanie odpisów amortyzacyjnych firmy"));
    ASSERT_GE(at, 0) << added.toStdString();
    const QString line = added.mid(at).section(u'\n', 0, 0);
    // Each break character becomes one space: CR and LF leave two between the words of the name,
    // the single LF in the reason leaves one.
    EXPECT_TRUE(line.trimmed().endsWith(QStringLiteral("(1 odpisów): szef  FAŁSZ - błąd księgowania"))) << line.toStdString();
    EXPECT_FALSE(line.trimmed().contains(u'\r'));
    EXPECT_EQ(added.count(QStringLiteral("Cofnięto zaksięgowanie")), 1);
    EXPECT_EQ(Count(QStringLiteral("amortyzacja_odpis WHERE stan = 2")), 0);
}

TEST_F(FixedAssetRepositoryTest, WritesNeedTheRightsOfFixedAssets)
{
    TFixedAsset a = Saved(Card());
    // This user holds a single right for the register, and it covers none of the writes below.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("FIXED_ASSETS:podglad")}));
    TFixedAsset fresh = Card("ST/2025/002");
    TFixedAssetChange change;
    change.AssetId = a.Id;
    change.Date = EncodeDate(2025, 6, 1);
    change.Amount = FrAmount("100");
    // Rights are checked before the data: the change with Id 1 does not exist and the list of
    // earlier write-offs is empty, yet both calls end in the missing right.
    const struct {
        const char* Case;
        TUserPermission Right;
        std::function<void()> Write;
    } writes[] = {
        {"new card", upAdd, [&] { Repo.Save(fresh); }},
        {"card", upEdit, [&] { TFixedAsset e = a; Repo.Save(e); }},
        {"delete", upDelete, [&] { Repo.Delete(a.Id); }},
        {"change", upAdd, [&] { Repo.SaveChange(change); }},
        {"delete change", upDelete, [&] { Repo.DeleteChange(1); }},
        {"generate", upEdit, [&] { Repo.GenerateDepreciation(Company, 2025, 12); }},
        {"refresh", upEdit, [&] { Repo.RefreshCompany(Company); }},
        {"post", upEdit, [&] { Repo.MarkPosted(Company, 2025, 4, QStringLiteral("ola")); }},
        {"previous", upEdit, [&] { Repo.SavePreviousDepreciation(a.Id, {}, QString()); }},
    };
    for (const auto& w : writes)
        EXPECT_EQ(MessageOf<EFixedAssetError>(w.Write), NoPermissionMessage(w.Right)) << w.Case;
    // The card saved before the user was switched is all there is; no refused call left a change
    // or a write-off.
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly")), 1);
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly_zmiana")), 0);
    EXPECT_EQ(Count(QStringLiteral("amortyzacja_odpis")), 0);
}

// The card and the refresh of its write-offs are one unit: a failed refresh leaves no card behind.
TEST_F(FixedAssetRepositoryTest, ACardWhoseWriteOffsCannotBeRefreshedIsNotSaved)
{
    Saved(Card());
    Repo.GenerateDepreciation(Company, 2025, 12);
    // Throwing from the monitor imitates a disk failure at the moment the write-offs are inserted,
    // after the card itself has been written. The hook acts on statements until it is removed, so
    // it has to go before later steps can write.
    const int hook = AddSqlMonitor([](const TDbMonitorEvent& AEvent) {
        if (AEvent.SQL.startsWith(QStringLiteral("INSERT INTO amortyzacja_odpis")))
            throw EDatabaseError(QStringLiteral("dysk pełny"));
    });
    // Write-offs exist up to December, so saving this card makes the refresh insert rows for it,
    // which is where the hook strikes.
    TFixedAsset second = Card("ST/2025/002", "6000", "Monitor");
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { Repo.Save(second); }), u"dysk pełny");
    TFixedAssetChange better;
    better.AssetId = Repo.GetAssets(Company).first().Id;
    better.Date = EncodeDate(2025, 7, 1);
    better.Amount = FrAmount("600");
    RemoveSqlMonitor(hook);
    // The Id must be cleared with the rollback, or the next save would take the card for a stored
    // one.
    EXPECT_EQ(second.Id, 0);
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly")), 1);
    // The change raises amounts of months that already have rows, so this failure has to be set on
    // the update statement, not the insert.
    const int hook2 = AddSqlMonitor([](const TDbMonitorEvent& AEvent) {
        if (AEvent.SQL.startsWith(QStringLiteral("UPDATE amortyzacja_odpis")))
            throw EDatabaseError(QStringLiteral("dysk pełny"));
    });
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { Repo.SaveChange(better); }), u"dysk pełny");
    RemoveSqlMonitor(hook2);
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly_zmiana")), 0);
    // A transaction left open by the failure would swallow the following writes.
    EXPECT_FALSE(Db.Connection().InTransaction());
    Repo.Save(second); // and the next save is no version conflict
    // Nine months for each of the two cards.
    EXPECT_EQ(Count(QStringLiteral("amortyzacja_odpis")), 9 + 9);
}

TEST_F(FixedAssetRepositoryTest, PreviousProgramWriteOffsBeforeTheTransitionMonth)
{
    // Supplies April 2025 as the month from which the program counts write-offs itself; earlier
    // months may be entered from the previous one.
    struct TTransition : TNoFixedAssetCompanyData {
        TDateTime TransitionDate(qint32) override { return EncodeDate(2025, 4, 1); }
    };
    // Works on the same database as Repo, which has no transition date, so the two show both sides
    // of the rule.
    TFixedAssetRepository books(&Db.Connection(), std::make_shared<TTransition>());
    TFixedAsset a = Card();
    a.EntryDate = a.UseDate = a.AcquisitionDate = EncodeDate(2024, 5, 10);
    books.Save(a);
    EXPECT_EQ(Repo.GetAssetPreviousDepreciation(a.Id).size(), 0);
    // The figures agree with the plan: written off from June 2024, March 2025 is the tenth month,
    // 10 × 200 = 2 000, and 12 000 - 2 000 = 10 000 remains.
    TDepreciationRecord march;
    march.Year = 2025;
    march.Month = 3;
    march.Amount = FrAmount("200");
    march.Accumulated = FrAmount("2000");
    march.NetValue = FrAmount("10000");
    // The transition month itself already belongs to the program, so this record makes the call
    // fail although March is acceptable.
    TDepreciationRecord april = march;
    april.Month = 4;
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { books.SavePreviousDepreciation(a.Id, {march, april}, QStringLiteral("stary")); }),
              u"Odpis z poprzedniego programu za 04.2025 - od miesiąca przejścia (04.2025) odpisy liczy program.");
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.SavePreviousDepreciation(a.Id, {march}, QString()); }),
              u"Brak dnia przejścia do programu w danych początkowych firmy - odpisów z poprzedniego programu nie można zapisać.");
    EXPECT_EQ(books.SavePreviousDepreciation(a.Id, {march}, QStringLiteral("  stary program  ")), 1);
    const TDepreciationRecords kept = books.GetPreviousDepreciation(Company, 2025, 1, 12);
    ASSERT_EQ(kept.size(), 1);
    // These rows are marked by origin and count as posted from the start.
    EXPECT_TRUE(kept.first().PreviousProgram);
    EXPECT_EQ(kept.first().State, dsPosted);
    EXPECT_EQ(kept.first().AssetName, u"ST/2025/001 Laptop");
    // Saving replaces what was stored for the card, so an empty list removes it.
    EXPECT_EQ(books.SavePreviousDepreciation(a.Id, {}, QString()), 0);
    EXPECT_TRUE(books.GetAssetPreviousDepreciation(a.Id).isEmpty());
}

// A suspension changes the plan from outside the card: pending months follow it, a posted one is named.
TEST_F(FixedAssetRepositoryTest, RegenerationFollowsAPlanChangedByASuspension)
{
    Saved(Card());
    Repo.GenerateDepreciation(Company, 2025, 12);
    Repo.MarkPosted(Company, 2025, 6, QStringLiteral("jan"));
    TBusinessSuspension summer;
    summer.CompanyId = Company;
    summer.SuspendedFrom = EncodeDate(2025, 5, 10);
    summer.ResumedOn = EncodeDate(2025, 8, 20);
    // Saved through another repository, so the card's write-offs stay as they were until the
    // company is refreshed.
    TBusinessSuspensionRepository(&Db.Connection()).Save(summer, QStringLiteral("jan"));

    // The plan has no write-offs in June, July and August. April and May stay, July and August are
    // removed, and September to December are recalculated because their accumulated sums shrink: 2
    // + 2 + 4. The ninth row, June, is posted, so it is kept and named in the message.
    const TDepreciationGeneration g = Repo.RefreshCompany(Company);
    EXPECT_EQ(g.Summary(), u"Odpisy: nowe 0, przeliczone 4, usunięte 2, bez zmian 2. Odpisy zaksięgowane różne od planu: "
                           "ST/2025/001 06.2025 - cofnij zaksięgowanie, aby je przeliczyć.");
    const TDepreciationRecords rows = Repo.GetDepreciation(Company, 2025, 1, 12);
    QList<int> months;
    for (const TDepreciationRecord& r : rows)
        months << r.Month;
    EXPECT_EQ(months, (QList<int>{4, 5, 6, 9, 10, 11, 12}));
    EXPECT_EQ(rows.at(2).State, dsPosted);
    EXPECT_EQ(rows.at(2).Amount, FrAmount("200"));
    // 3 × 200: the posted June still has its row, but the plan's running total leaves it out.
    EXPECT_EQ(rows.at(3).Accumulated, FrAmount("600")); // April, May and September
}

TEST_F(FixedAssetRepositoryTest, DisposalsOfAMonthWithTheDeductiblePartOfALimitedCar)
{
    TFixedAsset car = Card("ST/2025/001", "200000", "Samochód");
    // The limit is 150 000 of 200 000, so three quarters of the remaining value are deductible;
    // that is the 3 / 4 used below.
    car.CostLimit = FrAmount("150000");
    car.DisposalDate = EncodeDate(2025, 8, 10);
    car.DisposalKind = dkSale;
    car.DisposalValue = FrAmount("180000");
    car.DisposalInvoiceId = 77;
    Repo.Save(car);
    TFixedAsset kept = Saved(Card("ST/2025/002", "5000", "Biurko"));

    const TFixedAssetDisposals august = Repo.GetDisposals(Company, 2025, 8);
    ASSERT_EQ(august.size(), 1);
    const TFixedAssetDisposal& d = august.first();
    EXPECT_EQ(d.AssetId, car.Id);
    EXPECT_EQ(d.NetValue, Repo.Plan(car).DisposalNetValue);
    // With a net value of zero the comparison of the deductible part would hold for any fraction.
    EXPECT_GT(d.NetValue, Currency());
    EXPECT_EQ(d.DeductibleNetValue, (d.NetValue * 3 / 4).Round(2, TRoundingMode::HalfEven));
    EXPECT_EQ(d.Value, FrAmount("180000"));
    EXPECT_EQ(d.InvoiceId, 77);
    EXPECT_TRUE(Repo.GetDisposals(Company, 2025, 7).isEmpty());

    TFixedAsset found;
    EXPECT_TRUE(Repo.FindBySaleInvoice(77, found));
    EXPECT_EQ(found.Id, car.Id);
    // Zero means no invoice. It must not match the desk, which has none, and the card found before
    // has to be cleared from the output.
    EXPECT_FALSE(Repo.FindBySaleInvoice(0, found));
    EXPECT_EQ(found.Id, 0);
    // Found by the year of the disposal, which is why 2026 has none.
    EXPECT_EQ(Repo.SaleInvoiceIds(Company, 2025), (QList<qint32>{77}));
    EXPECT_TRUE(Repo.SaleInvoiceIds(Company, 2026).isEmpty());
    EXPECT_EQ(kept.Version, 1);
}

namespace {

// One register's life of generations, summaries and rows, for a run with the cards' marks and one without.
QStringList FrMarkedLife(TTestDatabase& ADb, int ACompany, TFixedAssetRepository& ARepo)
{
    // Collects the summaries in the order of the runs and then the stored rows, so two runs can be
    // compared as one list.
    QStringList log;
    const auto sql = [&](const QString& AText) { ADb.Connection().ExecSQL(AText); };
    const auto card = [&](const char* ANumber, const char* AValue, int ARate) {
        TFixedAsset a = NewFixedAsset(ACompany, fakTangible, EncodeDate(2025, 3, 15));
        a.InventoryNumber = QString::fromUtf8(ANumber);
        a.Name = QStringLiteral("Maszyna");
        a.KstSymbol = QStringLiteral("487");
        a.InitialValue = FrAmount(AValue);
        a.Rate = Currency::FromInt(ARate);
        ARepo.Save(a);
        return a;
    };
    TFixedAsset a = card("ST/1", "12000", 20);
    TFixedAsset b = card("ST/2", "6000", 20);
    TFixedAsset c = card("ST/3", "24000", 10);
    const auto generate = [&](int AYear, int AMonth) { log << ARepo.GenerateDepreciation(ACompany, AYear, AMonth).Summary(); };
    // Three cards with months April to June give 9 rows, the run to September adds 9 more, and the
    // repeated one finds all 18 unchanged.
    generate(2025, 6);
    generate(2025, 9);
    generate(2025, 9);
    ARepo.MarkPosted(ACompany, 2025, 7, QStringLiteral("jan"));
    generate(2025, 10);
    // A card's rate changed (its own refresh), stored rows changed and removed by hand, a later month added by hand.
    b.Rate = Currency::FromInt(30);
    // July is posted for this card at 20 %, so the higher rate is refused and the stored card
    // keeps the old one.
    EXPECT_THROW(ARepo.Save(b), EFixedAssetLocked);
    // The hand-made edits bypass the repository: updates of a pending and of a posted row, a
    // deletion, and an insertion beyond the last generated month. A run that trusted its earlier
    // comparison without noticing them would now give other results.
    sql(QStringLiteral("UPDATE amortyzacja_odpis SET kwota = kwota + 1 WHERE id_srodek_trwaly = %1 AND miesiac = 5").arg(a.Id));
    sql(QStringLiteral("UPDATE amortyzacja_odpis SET umorzenie = umorzenie + 1 WHERE id_srodek_trwaly = %1 AND miesiac = 7").arg(a.Id));
    sql(QStringLiteral("DELETE FROM amortyzacja_odpis WHERE id_srodek_trwaly = %1 AND miesiac = 4").arg(c.Id));
    sql(QStringLiteral("INSERT INTO amortyzacja_odpis (id_firma, id_srodek_trwaly, rok, miesiac, kwota, umorzenie, wartosc_netto) "
                       "VALUES (%1, %2, 2025, 12, 5, 5, 5)").arg(ACompany).arg(b.Id));
    generate(2025, 11);
    generate(2025, 12);
    // A plan changed outside the cards: a suspension over the posted month.
    TBusinessSuspension summer;
    summer.CompanyId = ACompany;
    // July and August fall out of the plan while July is posted, so the refresh has to keep and
    // report that month until it is unposted further down.
    summer.SuspendedFrom = EncodeDate(2025, 6, 10);
    summer.ResumedOn = EncodeDate(2025, 8, 20);
    TBusinessSuspensionRepository(&ADb.Connection()).Save(summer, QStringLiteral("jan"));
    log << ARepo.RefreshCompany(ACompany).Summary();
    generate(2026, 2);
    // An earlier month than the last, then the posting undone and the month again.
    generate(2025, 11);
    ARepo.UnmarkPosted(ACompany, 2025, 7, FixedAssetUnlock(QStringLiteral("zawieszenie")));
    generate(2026, 2);
    // A card liquidated after the posted months, and one value change of another card.
    TFixedAsset sold;
    // Read again to get the card's current state and version before the disposal is set.
    ARepo.FindById(c.Id, sold);
    sold.DisposalDate = EncodeDate(2025, 12, 20);
    sold.DisposalKind = dkLiquidation;
    sold.DisposalReason = QStringLiteral("zużycie");
    ARepo.Save(sold);
    TFixedAssetChange more;
    more.AssetId = a.Id;
    // Falls in the middle of the generated months, so rows from late 2025 on have to be compared
    // again, not just new ones added.
    more.Date = EncodeDate(2025, 11, 5);
    more.Kind = fckImprovement;
    more.Amount = FrAmount("1200");
    ARepo.SaveChange(more);
    generate(2026, 3);
    generate(2026, 3);
    ARepo.MarkPosted(ACompany, 2026, 3, QStringLiteral("jan"));
    generate(2026, 4);

    // The fixed order makes the lists comparable. Card Ids are part of the rows, so both databases
    // must have created the same cards in the same order.
    TDbQuery q(ADb.Connection(), QStringLiteral("SELECT id_srodek_trwaly, rok, miesiac, kwota, kwota_niekosztowa, umorzenie, wartosc_netto, "
                                                "jednorazowy, stan FROM amortyzacja_odpis ORDER BY id_srodek_trwaly, rok, miesiac"));
    for (q.Open(); !q.Eof(); q.Next()) {
        QStringList row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row << q.Fields(i).AsString();
        log << row.join(u' ');
    }
    return log;
}

} // namespace

TEST_F(FixedAssetRepositoryTest, MarkedCardsGenerateWhatAFullComparisonGenerates)
{
    // The reference database: without the triggers and the table of marks, the generation has to
    // compare all stored rows. The schema is created first so that there is something to drop.
    TTestDatabase plain;
    const int plainCompany = plain.AddCompany();
    TFixedAssetRepository plainRepo(&plain.Connection());
    plainRepo.CreateSchema();
    for (const char* t : {"tr_amortyzacja_odpis_zgodnosc_ins", "tr_amortyzacja_odpis_zgodnosc_upd", "tr_amortyzacja_odpis_zgodnosc_del"})
        plain.Connection().ExecSQL(QStringLiteral("DROP TRIGGER ") + QString::fromLatin1(t));
    plain.Connection().ExecSQL(QStringLiteral("DROP TABLE amortyzacja_zgodnosc"));
    // What is remembered about this connection's tables predates the drop; forgetting it makes the
    // repository see that the marks are gone.
    TDbTableCache::Forget(plain.Connection());
    const QStringList expected = FrMarkedLife(plain, plainCompany, plainRepo);

    Repo.CreateSchema();
    QStringList laterReads;
    // Set after the reference run, so it records only the marked one. It recognises the shortened
    // read by a piece of its SQL, so rewording that query means changing this text as well.
    const int hook = AddSqlMonitor([&](const TDbMonitorEvent& AEvent) {
        if (AEvent.SQL.contains(QStringLiteral("(rok, miesiac) >")))
            laterReads << AEvent.SQL;
    });
    const QStringList marked = FrMarkedLife(Db, Company, Repo);
    RemoveSqlMonitor(hook);
    EXPECT_EQ(marked, expected);
    // Equal results alone would also come from marks that were ignored; this shows that they were
    // used.
    EXPECT_FALSE(laterReads.isEmpty()) << "the marked run read only the months after its marks";
    // Stops here if the log is too short, before an entry is read by index.
    ASSERT_GT(expected.size(), 20);
    // Index 2 is the repeated run for September: three cards × six months.
    EXPECT_EQ(expected.at(2), u"Odpisy: nowe 0, przeliczone 0, usunięte 0, bez zmian 18.");
    EXPECT_GT(Count(QStringLiteral("amortyzacja_zgodnosc")), 0);
}
