/*
 * Pins down three things about foreign per-diem rates: what the built-in table holds, how a row is
 * picked for a country and a day, and how a single row is tidied and validated. The tests take
 * their rows from the built-in table or make them in code. The second test adds manual rows to its
 * own local list, so the first one's counts and positions do not depend on it. Lookups go through
 * the array helper, which works on whatever list it is handed.
 */
#include "trips/uForeignDietRates.h"

#include "TripTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(ForeignDietRatesTest, TheBuiltInTableIsTheAnnexInTheKeysOrder)
{
    const TForeignDietRates rates = BuiltInForeignDietRates();
    // ASSERT, not EXPECT: the checks below index up to 119 and would read past the end of a
    // shorter table.
    ASSERT_EQ(rates.size(), 120u);
    // Collects the codes so that a duplicate shows up: 120 rows give 120 keys only if no code
    // occurs twice.
    QSet<QString> keys;
    for (const TForeignDietRate& r : rates) {
        EXPECT_EQ(r.ValidFrom, EncodeDate(2022, 11, 29)) << r.CountryCode.toStdString();
        EXPECT_EQ(r.LegalBasis, QStringLiteral("Dz.U. 2022 poz. 2302"));
        EXPECT_EQ(r.Source, fdsCatalog);
        EXPECT_EQ(r.Id, 0);
        EXPECT_TRUE(r.Validate().isEmpty()) << r.CountryCode.toStdString();
        keys.insert(r.CountryCode);
    }
    EXPECT_EQ(keys.size(), 120);
    EXPECT_EQ(ForeignDietCatalogValidFrom(), EncodeDate(2022, 11, 29));
    // The positions are part of the contract. AF comes first and AE stands at 115, so the table is
    // not sorted by code. The row for the other countries follows at 116, and GI, HK and TW come
    // after it.
    EXPECT_EQ(rates.front().CountryCode, QStringLiteral("AF"));
    EXPECT_EQ(rates[115].CountryCode, QStringLiteral("AE"));
    EXPECT_EQ(rates[116].CountryCode, QStringLiteral("XX"));
    EXPECT_EQ(rates[116].CountryName, QStringLiteral("Państwa inne niż wymienione"));
    EXPECT_EQ(rates[117].CountryCode, QStringLiteral("GI"));
    EXPECT_EQ(rates[118].CountryCode, QStringLiteral("HK"));
    EXPECT_EQ(rates[119].CountryCode, QStringLiteral("TW"));

    // Rows quoted from the published annex (Dz.U. 2022 poz. 2302): currency, per diem, lodging limit.
    const struct {
        const char* Key;
        const char* Name;
        const char* Currency;
        const char* Diet;
        const char* Limit;
    } annex[] = {
        {"DE", "Niemcy", "EUR", "49.00", "170.00"},
        {"AT", "Austria", "EUR", "57.00", "150.00"},
        {"GB", "Wielka Brytania", "GBP", "45.00", "220.00"},
        {"DK", "Dania", "DKK", "446.00", "1430.00"},
        {"JP", "Japonia", "JPY", "7532.00", "22000.00"},
        {"US", "Stany Zjednoczone Ameryki (USA)", "USD", "59.00", "200.00"},
        {"US-NY", "Stany Zjednoczone Ameryki - Nowy Jork", "USD", "59.00", "350.00"},
        {"US-DC", "Stany Zjednoczone Ameryki - Waszyngton", "USD", "59.00", "300.00"},
        {"CH", "Szwajcaria", "CHF", "88.00", "220.00"},
        {"XX", "Państwa inne niż wymienione", "EUR", "41.00", "140.00"},
        {"GI", "Gibraltar", "GBP", "45.00", "220.00"},
        {"HK", "Hongkong", "USD", "55.00", "250.00"},
        {"TW", "Tajwan", "EUR", "40.00", "142.00"},
    };
    // 1 January 2025 lies after the single start date of the table, so each key must resolve to
    // its built-in row. Keys such as US-NY are rows of their own with their own lodging limit:
    // 350.00 against 200.00 for plain US.
    for (const auto& a : annex) {
        TForeignDietRate r;
        ASSERT_TRUE(TForeignDietRateArrayHelper::TryFind(rates, QString::fromLatin1(a.Key), EncodeDate(2025, 1, 1), r)) << a.Key;
        // The names hold Polish letters and must be read as UTF-8; the keys, currencies and
        // amounts are plain ASCII, so Latin-1 is enough for them.
        EXPECT_EQ(r.CountryName, QString::fromUtf8(a.Name)) << a.Key;
        EXPECT_EQ(r.Currency, QString::fromLatin1(a.Currency)) << a.Key;
        EXPECT_EQ(TripPlain(r.Diet), QString::fromLatin1(a.Diet)) << a.Key;
        EXPECT_EQ(TripPlain(r.LodgingLimit), QString::fromLatin1(a.Limit)) << a.Key;
    }
}

TEST(ForeignDietRatesTest, TheRateOfADayIsTheLatestStartedOne)
{
    TForeignDietRates rates = BuiltInForeignDietRates();
    TForeignDietRate r;
    // One day before the table starts there is no rate at all, and the XX row is no exception.
    EXPECT_FALSE(TForeignDietRateArrayHelper::TryFind(rates, QStringLiteral("DE"), EncodeDate(2022, 11, 28), r));
    EXPECT_FALSE(TForeignDietRateArrayHelper::TryFind(rates, QStringLiteral("XX"), EncodeDate(2022, 11, 28), r));
    EXPECT_TRUE(r.CountryCode.isEmpty());
    // The lookup does not fall back to XX for a country without a row; it answers -1. Replacing it
    // by the row of the other countries is left to the settlement calculation.
    EXPECT_EQ(TForeignDietRateArrayHelper::IndexFor(rates, QStringLiteral("MV"), EncodeDate(2025, 1, 1)), -1);
    EXPECT_TRUE(TForeignDietRateArrayHelper::ValidOn(rates, EncodeDate(2022, 11, 28)).empty());

    // A second DE row, starting on 1 January 2025, competes with the built-in one of 29 November
    // 2022. The distinct amounts and Ids tell which row was picked.
    TForeignDietRate manual = TForeignDietRate::Make(QStringLiteral("DE"), QStringLiteral("Niemcy"), QStringLiteral("EUR"), TripAmount("64"),
                                                     TripAmount("190"), EncodeDate(2025, 1, 1), QString());
    manual.Source = fdsManual;
    manual.Id = 500;
    TForeignDietRate twin = manual;
    twin.Id = 501;
    TForeignDietRateArrayHelper::Add(rates, manual);
    TForeignDietRateArrayHelper::Add(rates, twin); // the same start: the first in the list wins
    // The code is matched after trimming and regardless of case, and a time late on the start day
    // still finds the row that starts that day.
    ASSERT_TRUE(TForeignDietRateArrayHelper::TryFind(rates, QStringLiteral(" de "), TripAt(2025, 1, 1, 23, 59), r));
    EXPECT_EQ(r.Id, 500);
    // The day before the manual row starts, the built-in row still applies: 49.00, not 64.00.
    ASSERT_TRUE(TForeignDietRateArrayHelper::TryFind(rates, QStringLiteral("DE"), EncodeDate(2024, 12, 31), r));
    EXPECT_EQ(r.Source, fdsCatalog);
    EXPECT_EQ(TripPlain(r.Diet), QStringLiteral("49.00"));
    // The built-in rows fill 0 to 119, so the added ones sit at 120 and 121.
    EXPECT_EQ(TForeignDietRateArrayHelper::IndexOfId(rates, 501), 121);

    const TForeignDietRates valid = TForeignDietRateArrayHelper::ValidOn(rates, EncodeDate(2025, 6, 1));
    // The list holds 122 rows, but ValidOn gives one per country: the three DE rows collapse into
    // one.
    ASSERT_EQ(valid.size(), 120u);
    EXPECT_EQ(valid.front().CountryName, QStringLiteral("Afganistan"));
    int us = 0;
    for (size_t i = 0; i < valid.size(); ++i) {
        us += valid[i].CountryCode.startsWith(QStringLiteral("US")) ? 1 : 0;
        if (valid[i].CountryCode == QStringLiteral("DE")) {
            // The same rule as in TryFind: the latest start wins, and of two equal starts the
            // earlier in the list.
            EXPECT_EQ(valid[i].Id, 500);
        }
        // ValidOn sorts by name without regard to case; the first element has no predecessor to
        // compare with.
        if (i > 0) {
            EXPECT_LE(valid[i - 1].CountryName.toUpper().compare(valid[i].CountryName.toUpper()), 0) << i;
        }
    }
    // US, US-NY and US-DC have different codes, so none of them hides another.
    EXPECT_EQ(us, 3);
}

TEST(ForeignDietRatesTest, NormalisingValidationAndTexts)
{
    TForeignDietRate typed = TForeignDietRate::Make(QStringLiteral(" de "), QStringLiteral(" Niemcy "), QStringLiteral("eur"), TripAmount("49"),
                                                    TripAmount("170"), TripAt(2024, 3, 1, 14, 30), QStringLiteral("Dz.U. 2022 poz. 2302"));
    // Validation accepts the untidied row, with its blanks and lower-case letters; only Normalized
    // cleans them up.
    EXPECT_TRUE(typed.Validate().isEmpty());
    const TForeignDietRate n = typed.Normalized();
    EXPECT_EQ(n.CountryCode, QStringLiteral("DE"));
    EXPECT_EQ(n.CountryName, QStringLiteral("Niemcy"));
    EXPECT_EQ(n.Currency, QStringLiteral("EUR"));
    // The time of day, 14:30, is dropped, as a rate holds for whole days.
    EXPECT_EQ(n.ValidFrom, EncodeDate(2024, 3, 1));
    EXPECT_EQ(n.Caption(), QStringLiteral("Niemcy (DE): dieta 49,00 EUR, nocleg 170,00 EUR"));

    const struct {
        const char* Name;
        // A lambda without captures converts to a plain function pointer, so each case can carry
        // its own change. The long values are one character over their limit: 11 for the code, 101
        // for the texts. With both amounts at zero the diet is reported, so its check comes before
        // the one for the lodging limit.
        void (*Change)(TForeignDietRate&);
        const char* Message;
    } faults[] = {
        {"no code", [](TForeignDietRate& r) { r.CountryCode = QStringLiteral("  "); }, "Podaj kod państwa (np. DE)."},
        {"long code", [](TForeignDietRate& r) { r.CountryCode = QStringLiteral("ABCDEFGHIJK"); }, "Kod państwa może mieć najwyżej 10 znaków."},
        {"no name", [](TForeignDietRate& r) { r.CountryName.clear(); }, "Podaj nazwę państwa."},
        {"long name", [](TForeignDietRate& r) { r.CountryName = QString(101, u'a'); }, "Nazwa państwa może mieć najwyżej 100 znaków."},
        {"two letters", [](TForeignDietRate& r) { r.Currency = QStringLiteral("EU"); }, "Waluta - trzyliterowy kod ISO 4217 (np. EUR)."},
        {"four letters", [](TForeignDietRate& r) { r.Currency = QStringLiteral("EURO"); }, "Waluta - trzyliterowy kod ISO 4217 (np. EUR)."},
        {"digit", [](TForeignDietRate& r) { r.Currency = QStringLiteral("EU1"); }, "Waluta - trzyliterowy kod ISO 4217 (np. EUR)."},
        {"no amounts", [](TForeignDietRate& r) { r.Diet = r.LodgingLimit = {}; }, "Dieta za dobę musi być większa od zera."},
        {"no limit", [](TForeignDietRate& r) { r.LodgingLimit = TripAmount("-1"); }, "Limit na nocleg musi być większy od zera."},
        {"no day", [](TForeignDietRate& r) { r.ValidFrom = 0; }, "Podaj datę, od której obowiązuje stawka."},
        {"long basis", [](TForeignDietRate& r) { r.LegalBasis = QString(101, u'x'); }, "Podstawa prawna może mieć najwyżej 100 znaków."},
    };
    for (const auto& f : faults) {
        // A fresh copy for each case keeps one fault from leaking into the next.
        TForeignDietRate r = typed;
        f.Change(r);
        EXPECT_EQ(r.Validate(), QString::fromUtf8(f.Message)) << f.Name;
    }

    EXPECT_EQ(ForeignDietSourceToDb(fdsManual), 2);
    EXPECT_EQ(ForeignDietSourceFromDb(2), fdsManual);
    // Stored numbers outside the known ones, here 0 and 3, are read as the catalogue source
    // instead of failing.
    EXPECT_EQ(ForeignDietSourceFromDb(0), fdsCatalog);
    EXPECT_EQ(ForeignDietSourceFromDb(3), fdsCatalog);
    EXPECT_EQ(ForeignDietSourceCaption(fdsCatalog), QStringLiteral("QEV (rozporządzenie)"));
    EXPECT_EQ(ForeignDietSourceCaption(fdsManual), QStringLiteral("ręczna"));
}
