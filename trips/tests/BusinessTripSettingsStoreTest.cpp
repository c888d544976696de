/*
 * Checks how the trip repository stores a company's settings and the foreign diet rates, and whom
 * it refuses. Settings carry a version: a save must bring the version now stored, raises it by one
 * and is turned down as a conflict otherwise. Rates come either from the catalog, which can't be
 * changed or deleted, or from the user, with one rate per country and starting day. Saving either
 * of them needs the settings right. The repository writes the id, version and cleaned values back
 * into the record passed to it, so the tests go on using that record.
 */
#include "TripStoreSupport.h"

#include "platform/testing/MessageOf.h"

namespace {

class BusinessTripSettingsStoreTest : public TripStoreTest {
protected:
    TForeignDietRate ManualRate(const char* ACode, TDateTime AFrom)
    {
        return TForeignDietRate::Make(QString::fromLatin1(ACode), QStringLiteral("Niemcy"), QStringLiteral("EUR"), TripAmount("65"),
                                      TripAmount("160"), AFrom, QStringLiteral("Regulamin firmy"));
    }
    // A missing rate is reported with ADD_FAILURE, which doesn't stop the test: the caller goes on
    // with an empty record.
    TForeignDietRate CatalogRate(const char* ACode)
    {
        for (const TForeignDietRate& r : Repo->ForeignRates())
            if (r.Source == fdsCatalog && r.CountryCode == QString::fromLatin1(ACode))
                return r;
        ADD_FAILURE() << "no catalog rate for " << ACode;
        return {};
    }
};

} // namespace

TEST_F(BusinessTripSettingsStoreTest, TheFirstSaveMakesVersionOneAndAnOutdatedOneChangesNothing)
{
    // With no row stored yet, reading gives a record of version 0 instead of failing.
    TTripSettings settings = Repo->Settings(CompanyId);
    EXPECT_EQ(settings.Version, 0);
    settings.SettlementDays = 21;
    Repo->SaveSettings(settings, User);
    EXPECT_EQ(settings.Version, 1);
    EXPECT_EQ(settings.ModifiedBy, QStringLiteral("Anna Nowak (anowak)"));
    // Count returns the number in the single cell, so here it reads the stored version and not a
    // number of rows.
    EXPECT_EQ(Count(QStringLiteral("SELECT wersja FROM delegacje_ustawienia WHERE id_firma = %1").arg(CompanyId)), 1);

    // This copy keeps version 1 while the next save takes the row to 2, as if a second user had
    // read the settings earlier.
    TTripSettings stale = settings;
    settings.SettlementDays = 30;
    Repo->SaveSettings(settings, User);
    EXPECT_EQ(settings.Version, 2);

    stale.SettlementDays = 7;
    EXPECT_EQ(MessageOf<EBusinessTripConflictError>([&] { Repo->SaveSettings(stale, User); }),
              QString::fromUtf8("Ustawienia delegacji zapisał w międzyczasie inny użytkownik."));
    const TTripSettings stored = Repo->Settings(CompanyId);
    EXPECT_EQ(stored.SettlementDays, 30);
    EXPECT_EQ(stored.Version, 2);
    // A refused save leaves the caller's record at its old version, so trying it again is refused
    // too.
    EXPECT_EQ(stale.Version, 1);

    // A first save from a record read before the row existed is as outdated.
    TTripSettings unread = TTripSettings::Default(CompanyId);
    // The default record has version 0, which fits only while there is no row. It must neither
    // overwrite the row nor add a second one.
    EXPECT_EQ(MessageOf<EBusinessTripConflictError>([&] { Repo->SaveSettings(unread, User); }),
              QString::fromUtf8("Ustawienia delegacji zapisał w międzyczasie inny użytkownik."));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM delegacje_ustawienia")), 1);
}

TEST_F(BusinessTripSettingsStoreTest, SettingsNeedTheirOwnRight)
{
    // The user has every right except the settings one, so a refusal can come only from that.
    // Reading the settings is still allowed.
    SetSessionUser(TFixedSessionUser::EveryRightBut(QStringLiteral("anowak"), TripSettingsFunction));
    TTripSettings settings = Repo->Settings(CompanyId);
    EXPECT_FALSE(MessageOf<EBusinessTripAccessError>([&] { Repo->SaveSettings(settings, User); }).isEmpty());
    TForeignDietRate rate = ManualRate("DE", EncodeDate(2026, 1, 1));
    EXPECT_FALSE(MessageOf<EBusinessTripAccessError>([&] { Repo->SaveForeignRate(rate, User); }).isEmpty());
    EXPECT_EQ(Repo->Settings(CompanyId).Version, 0);
}

TEST_F(BusinessTripSettingsStoreTest, CatalogRatesStayAndManualOnesAreOnePerCountryAndDay)
{
    Repo->CreateSchema();
    TForeignDietRate catalog = CatalogRate("DE");
    catalog.Diet = TripAmount("70");
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->SaveForeignRate(catalog, User); }),
              QString::fromUtf8("Stawki z rozporządzenia (QEV) nie można zmienić - dodaj nową stawkę z datą obowiązywania."));
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->DeleteForeignRate(catalog.Id, User); }),
              QString::fromUtf8("Stawki z rozporządzenia (QEV) nie można usunąć."));

    // The code is trimmed and put in capitals and the half day is cut off, so this is DE on the
    // catalog rate's own day, and the rate is refused as a duplicate.
    TForeignDietRate sameDay = ManualRate(" de ", catalog.ValidFrom + 0.5);
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->SaveForeignRate(sameDay, User); }),
              Format(QString::fromUtf8("Stawka dla państwa DE od %s już jest w tabeli."), FormatDateTime(QStringLiteral("yyyy-mm-dd"), catalog.ValidFrom)));

    // 15:00 on 1 January is stored as the bare date. The catalog source set next is overruled:
    // whatever is saved this way becomes a manual rate, stored as 2.
    TForeignDietRate later = ManualRate(" de ", TripAt(2026, 1, 1, 15));
    later.Source = fdsCatalog;
    Repo->SaveForeignRate(later, User);
    EXPECT_GT(later.Id, 0);
    EXPECT_EQ(later.CountryCode, QStringLiteral("DE"));
    EXPECT_EQ(later.ValidFrom, EncodeDate(2026, 1, 1));
    EXPECT_EQ(later.Source, fdsManual);
    EXPECT_EQ(Count(QStringLiteral("SELECT zrodlo FROM dieta_zagraniczna WHERE id = %1").arg(later.Id)), 2);
    TForeignDietRate inForce;
    // For 1 February 2026 the rate starting on 1 January wins over the catalog one.
    ASSERT_TRUE(TForeignDietRateArrayHelper::TryFind(Repo->ForeignRates(), QStringLiteral("DE"), EncodeDate(2026, 2, 1), inForce));
    EXPECT_EQ(inForce.Id, later.Id);

    // Saved again under its id it is edited, not refused as its own duplicate.
    later.Diet = TripAmount("66");
    Repo->SaveForeignRate(later, User);
    // One catalog rate and one manual rate: the second save added no row.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM dieta_zagraniczna WHERE kod_kraju = 'DE'")), 2);

    Repo->DeleteForeignRate(later.Id, User);
    EXPECT_EQ(MessageOf<EBusinessTripError>([&] { Repo->DeleteForeignRate(later.Id, User); }),
              Format(QStringLiteral("Nie znaleziono stawki diety (id %d)."), later.Id));
}
