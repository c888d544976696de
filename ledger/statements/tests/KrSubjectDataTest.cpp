/*
 * Checks how a company card's address, tax office code and legal form complete a tax file's values
 * and a statement's texts. One fixture card feeds the tests: its data go through a getter and
 * setter pair into key/value data, or straight into the statement's text array. The cases pin down
 * which entries get filled and which typed ones must survive.
 */
#include "db/uCompanySeat.h"
#include "ledger/statements/uKrJpk.h"
#include "ledger/statements/uKrSubjectData.h"

#include <gtest/gtest.h>

namespace {

TKrSubjectData CardSubject()
{
    TCompany c;
    // Street, house and flat share one line here, so the tests also cover its splitting: "ul.
    // Polna 7/3" is expected back as "Polna", "7" and "3", without the "ul." prefix.
    c.AddressLine1 = QStringLiteral("ul. Polna 7/3");
    c.AddressLine2 = QStringLiteral("02-495 Warszawa");
    c.Voivodeship = QStringLiteral("mazowieckie");
    c.County = QStringLiteral("Warszawa");
    c.Commune = QStringLiteral("Ursus");
    TKrCompanyData data;
    data.LegalForm = klfLimitedLiability;
    // The spaces around the code are deliberate: the tests expect "1471", so it has to be trimmed
    // on the way.
    return KrSubjectDataOf(c, data, QStringLiteral(" 1471 "));
}

TKrJpkValues Values(std::initializer_list<std::pair<const char*, const char*>> AValues)
{
    TKrJpkValues v;
    // Values are read as UTF-8 because they may hold Polish letters, as in "Kraków"; the keys are
    // plain ASCII.
    for (const auto& [key, value] : AValues)
        KrJpkSetValue(v, QString::fromLatin1(key), QString::fromUtf8(value));
    return v;
}

TKrJpkValues Filled(TKrJpkValues AValues, const TKrSubjectData& ASubject = CardSubject())
{
    // Both callbacks work on the same by-value copy, so a value written during the fill is seen by
    // later reads, while the caller's data stay unchanged.
    KrFillSubjectValues(
        ASubject, [&](const QString& AKey) { return KrJpkGetValue(AValues, AKey); },
        [&](const QString& AKey, const QString& AValue) { KrJpkSetValue(AValues, AKey, AValue); });
    return AValues;
}

} // namespace

TEST(KrSubjectData, EmptySubjectDataTakeTheCardsSeatOfficeAndCountry)
{
    const TKrJpkValues v = Filled({});
    const std::pair<const char*, const char*> expected[] = {
        {"Naglowek.KodUrzedu", "1471"},   {"Podmiot.KodKraju", "PL"},     {"Podmiot.Wojewodztwo", "mazowieckie"},
        {"Podmiot.Powiat", "Warszawa"},   {"Podmiot.Gmina", "Ursus"},     {"Podmiot.Ulica", "Polna"},
        {"Podmiot.NrDomu", "7"},          {"Podmiot.NrLokalu", "3"},      {"Podmiot.KodPocztowy", "02-495"},
        {"Podmiot.Miejscowosc", "Warszawa"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(KrJpkGetValue(v, QString::fromLatin1(key)), QString::fromUtf8(value)) << key;
}

TEST(KrSubjectData, WhatTheFileHoldsIsKept)
{
    struct TCase {
        const char* Name;
        TKrJpkValues Held;
        const char* Key;
        const char* Expected;
    };
    // The seat is judged as a whole: "Kraków" differs from the card's "Warszawa", so the
    // voivodeship stays empty, while "polna" still matches "Polna" despite its case and the
    // commune is filled. The office doesn't depend on that match. An expected "" equals a null
    // QString too.
    const TCase cases[] = {
        {"a typed office stays", Values({{"Naglowek.KodUrzedu", "1435"}}), "Naglowek.KodUrzedu", "1435"},
        {"a seat typed apart takes nothing of the card", Values({{"Podmiot.Miejscowosc", "Kraków"}}), "Podmiot.Wojewodztwo", ""},
        {"a seat typed apart still gets the office", Values({{"Podmiot.Miejscowosc", "Kraków"}}), "Naglowek.KodUrzedu", "1471"},
        {"the card's seat in part gets the rest", Values({{"Podmiot.Ulica", "polna"}, {"Podmiot.Miejscowosc", "Warszawa"}}),
         "Podmiot.Gmina", "Ursus"},
        {"a foreign seat takes no voivodeship", Values({{"Podmiot.KodKraju", "DE"}}), "Podmiot.Wojewodztwo", ""},
        {"a foreign seat keeps its country", Values({{"Podmiot.KodKraju", "DE"}}), "Podmiot.KodKraju", "DE"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(KrJpkGetValue(Filled(c.Held), QString::fromLatin1(c.Key)), QString::fromUtf8(c.Expected)) << c.Name;

    // A card without a seat or office leaves the data as they were.
    EXPECT_TRUE(Filled({}, TKrSubjectData()).isEmpty());
}

TEST(KrSubjectData, TheStatementTakesTheSeatAndTheLegalFormCode)
{
    using H = TKrStatementTextArrayHelper;
    TKrStatementTexts texts;
    // This street equals the card's, so the rest of the seat is still expected to be filled in
    // around it.
    H::SetText(texts, QStringLiteral("ULICA"), QStringLiteral("Polna"));
    H::SetText(texts, QStringLiteral("PKD"), QStringLiteral("6920Z"));
    KrFillStatementTexts(CardSubject(), texts);
    EXPECT_EQ(H::TextOf(texts, QStringLiteral("WOJEWODZTWO")), QStringLiteral("mazowieckie"));
    EXPECT_EQ(H::TextOf(texts, QStringLiteral("GMINA")), QStringLiteral("Ursus"));
    EXPECT_EQ(H::TextOf(texts, QStringLiteral("NR_LOKALU")), QStringLiteral("3"));
    EXPECT_EQ(H::TextOf(texts, QStringLiteral("KOD_POCZTOWY")), QStringLiteral("02-495"));
    EXPECT_EQ(H::TextOf(texts, QStringLiteral("FORMA_PRAWNA")), QStringLiteral("17"));
    EXPECT_EQ(H::TextOf(texts, QStringLiteral("PKD")), QStringLiteral("6920Z"));

    // The second fill runs on texts the first one completed; the card still yields "17", so "16"
    // survives only if a non-empty code is left alone.
    H::SetText(texts, QStringLiteral("FORMA_PRAWNA"), QStringLiteral("16"));
    KrFillStatementTexts(CardSubject(), texts);
    EXPECT_EQ(H::TextOf(texts, QStringLiteral("FORMA_PRAWNA")), QStringLiteral("16")) << "a typed code stays";
}
