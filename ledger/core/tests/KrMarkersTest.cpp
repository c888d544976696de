/*
 * Checks the marker dictionaries and the rules that tie a marker to an account. The tests climb
 * from lookup to its users: a code is matched to a dictionary entry, the entry's path yields its
 * caption, group and account kind, and these feed the validation messages, the mismatch warnings
 * and the check of a whole chart. Expected texts are complete Polish strings, so a change of
 * wording in the library or the dictionaries fails here. Two helpers build markers and accounts,
 * and the tests share no mutable state, so their order does not matter.
 */
#include "ledger/core/uKrMarkers.h"

#include <gtest/gtest.h>

namespace {

// A missed lookup is a non-fatal failure: the test goes on with whatever FindMarker left in m, and
// the streamed code tells which call of a loop failed.
TKrMarker KrFoundMarker(TKrMarkerDictionary ADictionary, const char* ACode)
{
    TKrMarker m;
    EXPECT_TRUE(FindMarker(ADictionary, QString::fromLatin1(ACode), m)) << ACode;
    return m;
}

// Only S_12_1 must be given, even if as an empty string; S_12_2 and S_12_3 default to empty, which
// stands for an account without that marker.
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
    const QList<TKrMarker> other = MarkerDictionary(kmdOther);
    // The exact sizes pin the dictionaries, so adding or dropping an entry needs a change here
    // too. They also keep the loops over the dictionaries further down from passing on an empty
    // list.
    ASSERT_EQ(other.size(), 244);
    EXPECT_EQ(MarkerDictionary(kmdNonProfit).size(), 109);
    EXPECT_EQ(MarkerDictionary(kmdIncomeTax).size(), 28);
    for (const TKrMarker& m : other)
        EXPECT_FALSE(m.Path.isEmpty()) << m.Code.toStdString();

    // The lookup trims the blanks and ignores case, but the marker it returns carries the
    // dictionary's own spelling, so callers can store Code as it is.
    TKrMarker m = KrFoundMarker(kmdOther, " babiii1c1_spkr ");
    EXPECT_EQ(m.Code, QStringLiteral("BABIII1c1_SPKR"));
    // PathText joins the levels with " / ", while the raw Path separates them with " | ".
    EXPECT_EQ(m.PathText(), QStringLiteral("Inwestycje krótkoterminowe / Krótkoterminowe aktywa finansowe / Środki "
                                                "pieniężne i inne aktywa pieniężne / Środki pieniężne w kasie i na rachunkach"));
    EXPECT_EQ(KrFoundMarker(kmdOther, "RPK_RKN").PathText(),
              QStringLiteral("Pozostałe obowiązkowe zmniejszenia zysku (zwiększenia straty)"));
    EXPECT_EQ(KrFoundMarker(kmdOther, "INNE").PathText(), QStringLiteral("Inne, niewskazane w słowniku"));
    EXPECT_EQ(KrFoundMarker(kmdIncomeTax, "PD2_PB").PathText(),
              QStringLiteral("POZABILANSOWE / Przychody niepodlegające opodatkowaniu w roku bieżącym"));
    EXPECT_EQ(NormalizeMarkerCode(kmdOther, " rpk_rkn"), QStringLiteral("RPK_RKN"));
    // A code outside the dictionary is only trimmed. Its case stays as typed, since there is no
    // entry to take the spelling from.
    EXPECT_EQ(NormalizeMarkerCode(kmdOther, " xyz "), QStringLiteral("xyz"));
    // m still holds the marker found for babiii1c1_spkr, so the empty Code on the next line proves
    // that a failed lookup clears its output and leaves no stale match behind.
    EXPECT_FALSE(FindMarker(kmdOther, QStringLiteral("  "), m));
    EXPECT_TRUE(m.Code.isEmpty());
    EXPECT_EQ(MarkerDictionaryCode(kmdOther), QStringLiteral("ZOiS7"));
    EXPECT_EQ(MarkerDictionaryCode(kmdNonProfit), QStringLiteral("ZOiS3"));
    EXPECT_EQ(MarkerFieldName(kmfS12_3), QStringLiteral("S_12_3"));

    // The kind a marker implies, over the groups and the revenue rows told by their second level.
    struct Case {
        // Kind counts only when Known is true; rows with Known false carry kakAsset merely to fill
        // the field.
        TKrMarkerDictionary Dictionary;
        const char* Code;
        bool Known;
        TKrAccountKind Kind;
    };
    // The RP prefix alone does not settle the kind: RPAII is revenue but RPBVI_E is cost, and
    // RPGV_RKJV_RK is revenue while RPHI_RKKI_POW is cost. INNE and PD1 imply no kind, so the
    // function must return false for them.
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
        // No row expects kakOffBalance, so a call that returned true without setting the kind
        // would be caught by the comparison below.
        TKrAccountKind kind = kakOffBalance;
        EXPECT_EQ(MarkerAccountKind(KrFoundMarker(c.Dictionary, c.Code), kind), c.Known) << c.Code;
        if (c.Known) {
            EXPECT_EQ(kind, c.Kind) << c.Code;
        }
    }
}

// Every marker of the three dictionaries carries the caption of its statement position, under the group its
// code belongs to, and the revenue rows are exactly those whose second level names revenue.
TEST(KrMarkers, EveryMarkerShowsItsPositionsCaption)
{
    for (TKrMarkerDictionary d : {kmdOther, kmdNonProfit, kmdIncomeTax}) {
        int captioned = 0;
        for (const TKrMarker& m : MarkerDictionary(d)) {
            const std::string code = m.Code.toStdString();
            const QString caption = m.Caption();
            EXPECT_FALSE(caption.isEmpty()) << code;
            // A caption equal to the code would mean that the position has no readable name of its
            // own.
            EXPECT_NE(caption, m.Code) << code;
            EXPECT_FALSE(m.PathText().isEmpty()) << code;
            for (const QString& part : m.PathParts())
                EXPECT_FALSE(part.isEmpty()) << code;
            EXPECT_EQ(MarkerDisplayText(d, m.Code), caption) << code;
            // Counts the markers with a real caption; after the loop the count must equal the size
            // of the dictionary.
            captioned += caption.isEmpty() || caption == m.Code ? 0 : 1;
            if (d == kmdIncomeTax) {
                // The off-balance mark may stand at the end of the code or in the middle: PD2_PB
                // ends with _PB and is off balance, while PD2 has no such part and is a plain tax
                // item.
                const bool offBalance = m.Code.endsWith(u"_PB") || m.Code.contains(u"_PB_");
                EXPECT_EQ(MarkerGroup(m), offBalance ? kmgOffBalance : kmgTaxItem) << code;
                continue;
            }
            // Non-profit codes have a 6 after the first letter, so assets start with B6A there and
            // with BA in the other dictionary.
            const QString assets = d == kmdNonProfit ? QStringLiteral("B6A") : QStringLiteral("BA");
            const QString liabilities = d == kmdNonProfit ? QStringLiteral("B6P") : QStringLiteral("BP");
            // INNE has to be tested first. It starts with neither balance prefix, so it would
            // otherwise fall through to kmgResult, where codes such as RPAII belong.
            const TKrMarkerGroup group = m.Code == u"INNE"              ? kmgOther
                                         : m.Code.startsWith(assets)      ? kmgAssets
                                         : m.Code.startsWith(liabilities) ? kmgLiabilities
                                                                          : kmgResult;
            EXPECT_EQ(MarkerGroup(m), group) << code;
        }
        EXPECT_EQ(captioned, MarkerDictionary(d).size());
    }

    // Lists the revenue codes in dictionary order, joined by blanks. The comparisons below
    // therefore fail on a wrong kind, on a missing or extra row and on a changed order.
    const auto revenueCodes = [](TKrMarkerDictionary ADictionary) {
        QStringList r;
        for (const TKrMarker& m : MarkerDictionary(ADictionary)) {
            TKrAccountKind kind = kakAsset;
            // The return value is checked before the kind, because a marker that implies no kind
            // says nothing through the output argument.
            if (MarkerAccountKind(m, kind) && kind == kakRevenue)
                r << m.Code;
        }
        return r.join(u' ');
    };
    EXPECT_EQ(revenueCodes(kmdOther),
              QStringLiteral("RPAI_RKAI_POW RPAI_RKAI_POZ RPAII RPAIII RPAIV_RKAII_POW RPAIV_RKAII_POZ RPDI_RKGI_POW RPDI_RKGI_POZ "
                             "RPDII_RKGII RPDIII_RKGIII RPDIV_RKGIV RPDIV_RKGIV_ZCP RPDIV_RKGIV_WF RPDIV_RKGIV_P RPGIa_RKJIa_POW_k "
                             "RPGIa_RKJIa_POW_p RPGIb_RKJIb_POZ_k RPGIb_RKJIb_POZ_p RPGII_RKJII_POW RPGII_RKJII_POZ RPGIII_RKJIII_POW "
                             "RPGIII_RKJIII_POZ RPGIV_RKJIV RPGV_RKJV_RK RPGV_RKJV_POZ"));
    EXPECT_EQ(revenueCodes(kmdNonProfit),
              QStringLiteral("R6AI_darowizny_PRYW R6AI_darowizny_PUBL R6AI_dotacje R6AI_subwencje R6AI_ofiarnosc R6AI_poddoch R6AI_SZ "
                             "R6AI_inne_PRYW R6AI_inne_PUBL R6AII_sprzedaz R6AII_inne R6AIII_skladki R6AIII_inne R6DI R6I R6II R6III "
                             "R6IV R6KI R6KII R6KIII R6KIV R6KVI_RK R6KVI_POZ"));

    // The telling rows, path for path.
    struct Row { TKrMarkerDictionary Dictionary; const char* Code; const char* Path; };
    // The first level of a path names the group and the second tells revenue from cost: "Przychody
    // finansowe" makes RPGV_RKJV_RK revenue, "Koszty działalności operacyjnej" makes RPBVI_E a
    // cost. PD2 has a single level without a group name in front.
    const Row rows[] = {
        {kmdOther, "BAAI1_U", "AKTYWA | Aktywa trwałe | Wartości niematerialne i prawne | Koszty zakończonych prac rozwojowych | "
                              "Umorzenie zakończonych prac rozwojowych"},
        {kmdOther, "BABI1_O", "AKTYWA | Aktywa obrotowe | Zapasy | Materiały | Odchylenia od cen ewidencyjnych materiałów"},
        {kmdOther, "BPAII_INN", "PASYWA | Kapitał (fundusz) własny | Kapitał (fundusz) zapasowy | Z innych źródeł"},
        {kmdOther, "RPBVI_E", "WYNIKOWE | Koszty działalności operacyjnej | Ubezpieczenia społeczne i inne świadczenia | Emerytalne"},
        {kmdOther, "RPGV_RKJV_RK", "WYNIKOWE | Przychody finansowe | Inne | Przychody z tytułu dodatnich różnic kursowych"},
        {kmdOther, "RPJ_RKM_B", "WYNIKOWE | Podatek dochodowy | Bieżący"},
        {kmdNonProfit, "R6AI_SZ", "WYNIKOWE | Przychody z działalności statutowej | Przychody z nieodpłatnej działalności pożytku "
                                  "publicznego | Spadki, zapisy"},
        {kmdIncomeTax, "PD2", "Przychody niepodlegające opodatkowaniu w roku bieżącym"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(KrFoundMarker(r.Dictionary, r.Code).Path, QString::fromUtf8(r.Path)) << r.Code;
}

TEST(KrMarkers, ValidationAndKindWarnings)
{
    // An empty result means that the marker is accepted. An empty code passes here as well; a
    // missing S_12_1 is reported by CheckAccountMarkers, which knows whether the account is a
    // leaf.
    EXPECT_EQ(ValidateMarker(kmfS12_1, kutSmall, QString()), QString());
    EXPECT_EQ(ValidateMarker(kmfS12_1, kutSmall, QStringLiteral(" babi1 ")), QString());
    EXPECT_EQ(ValidateMarker(kmfS12_1, kutSmall, QStringLiteral("XYZ")),
              QStringLiteral("Znacznika S_12_1 „XYZ” nie ma w słowniku „Jednostki pozostałe (mikro, małe, inne)” (schemat JPK_KR_PD)."));
    // BABI1 was accepted for a small unit a few lines above. The unit type picks the dictionary,
    // so the same code is unknown to a non-profit organisation.
    EXPECT_EQ(ValidateMarker(kmfS12_2, kutNonProfit, QStringLiteral("BABI1")),
              QStringLiteral("Znacznika S_12_2 „BABI1” nie ma w słowniku „Organizacje pożytku publicznego i organizacje "
                             "pozarządowe” (schemat JPK_KR_PD)."));
    // 41 characters are one over the limit. The code is also unknown, yet the message speaks of
    // the length, so the length is checked first.
    EXPECT_EQ(ValidateMarker(kmfS12_3, kutSmall, QString(41, u'X')), QStringLiteral("Znacznik S_12_3 może mieć najwyżej 40 znaków."));

    EXPECT_EQ(CheckMarkerAgainstAccountKind(kakCost, kmdOther, QStringLiteral("BABI1")), QStringLiteral("Konto wynikowe ma znacznik bilansu BABI1."));
    // The warning quotes the code in its dictionary spelling, RPBI, although it was passed in
    // lower case.
    EXPECT_EQ(CheckMarkerAgainstAccountKind(kakAssetLiability, kmdOther, QStringLiteral("rpbi")),
              QStringLiteral("Konto bilansowe ma znacznik rachunku zysków i strat RPBI."));
    EXPECT_EQ(CheckMarkerAgainstAccountKind(kakAsset, kmdOther, QStringLiteral("BABI1")), QString());
    // No warning is given where the marker implies no kind: INNE, a code outside the dictionary
    // and the income tax markers. An unknown code is left to ValidateMarker, so it is not reported
    // twice.
    EXPECT_EQ(CheckMarkerAgainstAccountKind(kakCost, kmdOther, QStringLiteral("INNE")), QString());
    EXPECT_EQ(CheckMarkerAgainstAccountKind(kakCost, kmdOther, QStringLiteral("XYZ")), QString());
    EXPECT_EQ(CheckMarkerAgainstAccountKind(kakAsset, kmdIncomeTax, QStringLiteral("PD1")), QString());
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

    // Issues follow the order of the chart and, within 402, the kind warning precedes the S_12_2
    // error. That gives index 0 for 201-02, 1 for the warning and 2 for the unknown XYZ: three
    // issues, two of them errors.
    const QList<TKrMarkerIssue> issues = CheckAccountMarkers(chart, kutSmall);
    const TKrMarkerIssueArrayHelper h{issues};
    EXPECT_EQ(h.Count(), 3);
    EXPECT_EQ(h.ErrorCount(), 2);
    EXPECT_EQ(h.TextsOf(QStringLiteral("201-02")), QStringLiteral("Brak znacznika S_12_1"));
    // TextsOf joins the issues of one account with "; " and, as 700 shows, returns an empty string
    // for an account without issues.
    EXPECT_EQ(h.TextsOf(QStringLiteral("402")),
              QStringLiteral("Konto wynikowe ma znacznik bilansu BABI1.; Znacznika S_12_2 „XYZ” nie ma w słowniku „Jednostki "
                             "pozostałe (mikro, małe, inne)” (schemat JPK_KR_PD)."));
    EXPECT_EQ(h.TextsOf(QStringLiteral("700")), QString());
    EXPECT_FALSE(issues[1].IsError);
    EXPECT_EQ(issues[2].Field, kmfS12_2);
}

TEST(KrMarkers, DisplayTextsGroupsAndChartsByParentNumber)
{
    EXPECT_TRUE(MarkerExists(kmdOther, QStringLiteral(" baai1_w ")));
    EXPECT_EQ(NormalizeMarkerCode(kmdOther, QStringLiteral(" baai1_w ")), QStringLiteral("BAAI1_W"));
    EXPECT_EQ(NormalizeMarkerCode(kmdOther, QStringLiteral("XYZ ")), QStringLiteral("XYZ"));
    EXPECT_EQ(MarkerDisplayText(kmdOther, QStringLiteral("RPJ_RKM_B")), QString::fromUtf8("Bieżący"));
    // An unknown code gets a visible placeholder, while a blank one shows nothing, so an unset
    // marker does not look like a wrong one.
    EXPECT_EQ(MarkerDisplayText(kmdOther, QStringLiteral("XYZ")), QString::fromUtf8("(spoza słownika)"));
    EXPECT_EQ(MarkerDisplayText(kmdOther, QStringLiteral("  ")), QString());
    EXPECT_EQ(MarkerDisplayText(kmdOther, QStringLiteral("BAC")), QString::fromUtf8("Należne wpłaty na kapitał (fundusz) podstawowy"));
    EXPECT_EQ(MarkerFieldCaption(kmfS12_3), QString::fromUtf8("Znacznik podatku dochodowego - nieobowiązkowy"));

    // Levels are trimmed and an empty level is kept, so this path splits into four parts. The
    // caption is the last part, and the group is found from the first one even in lower case.
    const TKrMarker m = MakeKrMarker(kmdOther, {"X1", "wynikowe |  Przychody finansowe | | Inne "});
    EXPECT_EQ(m.PathParts(), (QStringList{QStringLiteral("wynikowe"), QString::fromUtf8("Przychody finansowe"), QString(),
                                          QStringLiteral("Inne")}));
    EXPECT_EQ(m.Caption(), QStringLiteral("Inne"));
    EXPECT_EQ(MarkerGroup(m), kmgResult);
    EXPECT_EQ(MakeKrMarker(kmdOther, {"X", ""}).Caption(), QString());
    EXPECT_EQ(MarkerGroup(KrFoundMarker(kmdOther, "INNE")), kmgOther);
    EXPECT_EQ(MarkerGroup(KrFoundMarker(kmdIncomeTax, "PD2_PB")), kmgOffBalance);
    EXPECT_EQ(MarkerGroup(KrFoundMarker(kmdIncomeTax, "PD2")), kmgTaxItem);
    EXPECT_EQ(MarkerGroup(KrFoundMarker(kmdNonProfit, "B6PAI")), kmgLiabilities);
    const QList<TKrMarker> list = MarkerDictionary(kmdNonProfit);
    // IndexOfCode trims and ignores case like FindMarker, and returns -1 when the list lacks the
    // code.
    EXPECT_EQ(TKrMarkerArrayHelper::IndexOfCode(list, QStringLiteral(" b6aai1_w")), 0);
    EXPECT_EQ(TKrMarkerArrayHelper::IndexOfCode(list, QStringLiteral("BAAI1_W")), -1);

    EXPECT_EQ(CheckMarkerAgainstAccountKind(kakCost, kmdOther, QStringLiteral("BAAI1_W")),
              QStringLiteral("Konto wynikowe ma znacznik bilansu BAAI1_W."));
    // An account of the kind kakAssetLiability takes a liability marker here and took an asset
    // marker in the chart test, so neither side of the balance sheet draws a warning.
    EXPECT_EQ(CheckMarkerAgainstAccountKind(kakAssetLiability, kmdOther, QStringLiteral("BPAI")), QString());
    EXPECT_EQ(ValidateMarker(kmfS12_1, kutSmall, QString(41, u'b')), QStringLiteral("Znacznik S_12_1 może mieć najwyżej 40 znaków."));
    // S_12_3 is checked against the income tax dictionary whatever the unit type, unlike S_12_1
    // and S_12_2.
    for (TKrUnitType u : {kutMicro, kutSmall, kutOther, kutNonProfit})
        EXPECT_EQ(ValidateMarker(kmfS12_3, u, QStringLiteral("PD1")), QString());

    const QList<TKrAccount> chart = {
        KrMarkedAccount("100", kakAsset, ""),
        KrMarkedAccount("100-1", kakAsset, ""),
        KrMarkedAccount("100-2", kakAsset, "BABIII1c1_SPKR"),
    };
    // The set holds the numbers that have sub-accounts, each once: two children give a single
    // "100". This is why the unmarked 100 is skipped below and only the leaf 100-1 is reported.
    EXPECT_EQ(ParentAccountNumbers(chart), (QSet<QString>{QStringLiteral("100")}));
    const QList<TKrMarkerIssue> issues = CheckAccountMarkers(chart, kutMicro);
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].AccountNumber, QStringLiteral("100-1"));
    EXPECT_EQ(issues[0].Text, QStringLiteral("Brak znacznika S_12_1"));
    EXPECT_TRUE(issues[0].IsError);
    EXPECT_EQ(issues[0].AccountName, QStringLiteral("Konto 100-1"));
}
