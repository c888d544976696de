#include "ledger/core/uKrMarkers.h"

#include <gtest/gtest.h>

namespace {

TKrMarker KrFoundMarker(TKrMarkerDictionary ADictionary, const char* ACode)
{
    TKrMarker m;
    EXPECT_TRUE(FindMarker(ADictionary, QString::fromLatin1(ACode), m)) << ACode;
    return m;
}

TKrAccount KrMarkedAccount(const char* ANumber, TKrAccountKind AKind, const char* AS12_1, const char* AS12_2 = "",
                           const char* AS12_3 = "")
{
    TKrAccount a;
    a.Number = QString::fromLatin1(ANumber);
    a.Name = QStringLiteral("Konto ") + a.Number;
    a.Kind = AKind;
    a.MarkerS12_1 = QString::fromUtf8(AS12_1);
    a.MarkerS12_2 = QString::fromUtf8(AS12_2);
    a.MarkerS12_3 = QString::fromUtf8(AS12_3);
    return a;
}

} // namespace

TEST(KrMarkers, ListsCarryPathsByGroupAndFindIgnoresCase)
{
    const QList<TKrMarker> other = MarkerList(kmdOther);
    ASSERT_EQ(other.size(), 244);
    EXPECT_EQ(MarkerList(kmdNonProfit).size(), 109);
    EXPECT_EQ(MarkerList(kmdIncomeTax).size(), 28);
    for (const TKrMarker& m : other)
        EXPECT_FALSE(m.Path.isEmpty()) << m.Code.toStdString();

    TKrMarker m = KrFoundMarker(kmdOther, " babiii1c1_spkr ");
    EXPECT_EQ(m.Code, QStringLiteral("BABIII1c1_SPKR"));
    EXPECT_EQ(MarkerPathText(m), QStringLiteral("Inwestycje krótkoterminowe / Krótkoterminowe aktywa finansowe / Środki "
                                                "pieniężne i inne aktywa pieniężne / Środki pieniężne w kasie i na rachunkach"));
    EXPECT_EQ(MarkerPathText(KrFoundMarker(kmdOther, "RPK_RKN")),
              QStringLiteral("Pozostałe obowiązkowe zmniejszenia zysku (zwiększenia straty)"));
    EXPECT_EQ(MarkerPathText(KrFoundMarker(kmdOther, "INNE")), QStringLiteral("Inne, niewskazane w słowniku"));
    EXPECT_EQ(MarkerPathText(KrFoundMarker(kmdIncomeTax, "PD2_PB")),
              QStringLiteral("POZABILANSOWE / Przychody niepodlegające opodatkowaniu w roku bieżącym"));
    EXPECT_EQ(CanonicalMarkerCode(kmdOther, " rpk_rkn"), QStringLiteral("RPK_RKN"));
    EXPECT_EQ(CanonicalMarkerCode(kmdOther, " xyz "), QStringLiteral("xyz"));
    EXPECT_FALSE(FindMarker(kmdOther, QStringLiteral("  "), m));
    EXPECT_TRUE(m.Code.isEmpty());
    EXPECT_EQ(MarkerDictionarySection(kmdOther), QStringLiteral("ZOiS7"));
    EXPECT_EQ(MarkerDictionarySection(kmdNonProfit), QStringLiteral("ZOiS3"));
    EXPECT_EQ(MarkerFieldName(kmfS12_3), QStringLiteral("S_12_3"));

    // The kind a marker implies, over the groups and the revenue rows told by their second level.
    struct Case {
        TKrMarkerDictionary Dictionary;
        const char* Code;
        bool Known;
        TKrAccountKind Kind;
    };
    const Case cases[] = {
        {kmdOther, "BAAI1_W", true, kakAsset},       {kmdOther, "BPAII_INN", true, kakLiability},
        {kmdOther, "RPAII", true, kakRevenue},       {kmdOther, "RPDIV_RKGIV_P", true, kakRevenue},
        {kmdOther, "RPGV_RKJV_RK", true, kakRevenue}, {kmdOther, "RPBVI_E", true, kakCost},
        {kmdOther, "RKD", true, kakCost},            {kmdOther, "RPHI_RKKI_POW", true, kakCost},
        {kmdOther, "INNE", false, kakAsset},         {kmdNonProfit, "R6AIII_inne", true, kakRevenue},
        {kmdNonProfit, "R6IV", true, kakRevenue},    {kmdNonProfit, "R6KVI_POZ", true, kakRevenue},
        {kmdNonProfit, "R6JI", true, kakCost},       {kmdNonProfit, "B6PAI", true, kakLiability},
        {kmdIncomeTax, "PD1", false, kakAsset},
    };
    for (const Case& c : cases) {
        TKrAccountKind kind = kakOffBalance;
        EXPECT_EQ(MarkerAccountKind(KrFoundMarker(c.Dictionary, c.Code), kind), c.Known) << c.Code;
        if (c.Known) {
            EXPECT_EQ(kind, c.Kind) << c.Code;
        }
    }
}

TEST(KrMarkers, ValidationAndKindWarnings)
{
    EXPECT_EQ(ValidateMarker(kmfS12_1, kutSmall, QString()), QString());
    EXPECT_EQ(ValidateMarker(kmfS12_1, kutSmall, QStringLiteral(" babi1 ")), QString());
    EXPECT_EQ(ValidateMarker(kmfS12_1, kutSmall, QStringLiteral("XYZ")),
              QStringLiteral("Znacznika S_12_1 „XYZ” nie ma w słowniku „Jednostki pozostałe (mikro, małe, inne)” (schemat JPK_KR_PD)."));
    EXPECT_EQ(ValidateMarker(kmfS12_2, kutNonProfit, QStringLiteral("BABI1")),
              QStringLiteral("Znacznika S_12_2 „BABI1” nie ma w słowniku „Organizacje pożytku publicznego i organizacje "
                             "pozarządowe” (schemat JPK_KR_PD)."));
    EXPECT_EQ(ValidateMarker(kmfS12_3, kutSmall, QString(41, u'X')), QStringLiteral("Znacznik S_12_3 może mieć najwyżej 40 znaków."));

    EXPECT_EQ(MarkerKindWarning(kakCost, kmdOther, QStringLiteral("BABI1")), QStringLiteral("Konto wynikowe ma znacznik bilansu BABI1."));
    EXPECT_EQ(MarkerKindWarning(kakAssetLiability, kmdOther, QStringLiteral("rpbi")),
              QStringLiteral("Konto bilansowe ma znacznik rachunku zysków i strat RPBI."));
    EXPECT_EQ(MarkerKindWarning(kakAsset, kmdOther, QStringLiteral("BABI1")), QString());
    EXPECT_EQ(MarkerKindWarning(kakCost, kmdOther, QStringLiteral("INNE")), QString());
    EXPECT_EQ(MarkerKindWarning(kakCost, kmdOther, QStringLiteral("XYZ")), QString());
    EXPECT_EQ(MarkerKindWarning(kakAsset, kmdIncomeTax, QStringLiteral("PD1")), QString());
}

TEST(KrMarkers, ChartCheckFindsLeavesWithoutMarkerAndBadCodes)
{
    const QList<TKrAccount> chart = {
        KrMarkedAccount("201", kakAssetLiability, ""),         // has sub-accounts: no marker needed
        KrMarkedAccount("201-01", kakAssetLiability, "BABII1a_D12"),
        KrMarkedAccount("201-02", kakAssetLiability, ""),      // leaf without S_12_1
        KrMarkedAccount("402", kakCost, "BABI1", "XYZ"),       // balance marker on a cost account, unknown S_12_2
        KrMarkedAccount("700", kakRevenue, "RPAII", "", "PD1"),
    };
    const QList<TKrAccount> leaves = LeafAccountsWithoutMarker(chart);
    ASSERT_EQ(leaves.size(), 1);
    EXPECT_EQ(leaves[0].Number, QStringLiteral("201-02"));

    const QList<TKrMarkerIssue> issues = CheckAccountMarkers(chart, kutSmall);
    const TKrMarkerIssueArrayHelper h{issues};
    EXPECT_EQ(h.Count(), 3);
    EXPECT_EQ(h.ErrorCount(), 2);
    EXPECT_EQ(h.AccountText(QStringLiteral("201-02")), QStringLiteral("Brak znacznika S_12_1"));
    EXPECT_EQ(h.AccountText(QStringLiteral("402")),
              QStringLiteral("Konto wynikowe ma znacznik bilansu BABI1.; Znacznika S_12_2 „XYZ” nie ma w słowniku „Jednostki "
                             "pozostałe (mikro, małe, inne)” (schemat JPK_KR_PD)."));
    EXPECT_EQ(h.AccountText(QStringLiteral("700")), QString());
    EXPECT_FALSE(issues[1].IsError);
    EXPECT_EQ(issues[2].Field, kmfS12_2);
}
