/*
 * Checks the position tables behind the statement forms in three ways: by fixed counts and quoted
 * rows, by the rules that tie rows to each other and to the marker dictionaries, and by the
 * captions in schema files. Rows are fetched by structure and part, and their formulas arrive with
 * the account groups already expanded. KrXsdCaptions turns a schema into a hash of captions, which
 * the last test compares with the tables row by row. The tests share no state; the schemas must be
 * present in the Qt resources of the test binary.
 */
#include "ledger/statements/uKrStatementCalculator.h"
#include "ledger/statements/uKrStatementDefinitions.h"
#include "ledger/statements/uKrStatementExtraCalculator.h"
#include "ledger/statements/uKrStatementExtraDefinitions.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// The captions of a type file: "type|element" for the first element of that name in the complex type and
// "type|section|element" within a top element such as RZiSPor.
QHash<QString, QString> KrXsdCaptions(const QString& AResource)
{
    // One pass with two stacks: tags holds the open XML tags, elements the names of the open
    // element tags. A failed open is reported without stopping, because the ASSERT macros need a
    // void function.
    QFile file(AResource);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << AResource.toStdString();
    QXmlStreamReader xml(&file);
    QHash<QString, QString> r;
    QString type;
    QStringList tags;
    QStringList elements;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString tag = xml.name().toString();
            // Depth 1 is directly below the schema root. An anonymous complexType nested in an
            // element is deeper and keeps the outer type name.
            if (tag == u"complexType" && tags.size() == 1)
                type = xml.attributes().value(QStringLiteral("name")).toString();
            // An element without a name attribute is pushed as an empty string, so that removeLast
            // at its end tag takes off the right entry.
            if (tag == u"element")
                elements.append(xml.attributes().value(QStringLiteral("name")).toString());
            if (tag == u"documentation" && tags.size() >= 2 && tags.last() == u"annotation"
                && tags.at(tags.size() - 2) == u"element" && !elements.isEmpty()) {
                const QString name = elements.last();
                const QString text = xml.readElementText().trimmed();
                QStringList named;
                for (const QString& e : elements)
                    if (!e.isEmpty())
                        named.append(e);
                // The first caption wins. RZiSPor and RZiSKalk both have a row A in one type, so
                // the short key can hold just one of them; the longer key below keeps them apart.
                if (!r.contains(type + u'|' + name))
                    r.insert(type + u'|' + name, text);
                // named.first() is the outermost named element still open; the levels between it
                // and the element are left out of the key.
                if (named.size() > 1 && !r.contains(type + u'|' + named.first() + u'|' + name))
                    r.insert(type + u'|' + named.first() + u'|' + name, text);
                // readElementText has consumed the end tag of documentation, so the tag must not
                // be pushed: no end event would come to remove it.
                continue;
            }
            tags.append(tag);
        } else if (xml.isEndElement()) {
            if (xml.name() == u"element")
                elements.removeLast();
            tags.removeLast();
        }
    }
    // atEnd is also true after a parse error, so a broken file ends the loop quietly and is
    // noticed only here.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return r;
}

} // namespace

TEST(KrStatementDefinitions, TablesHoldThePositionsOfEveryPart)
{
    // The totals tie in with the counts below: the base parts add up to 13 + 13 + 46 + 26 + 35 +
    // 148 + 45 + 51 + 24 + 21 = 422, the extra parts to 55 + 60 + 57 + 11 = 183. A new row
    // therefore changes a part count and a total.
    EXPECT_EQ(KrBasePositionCount(), 422);
    EXPECT_EQ(KrExtraPositionCount(), 183);
    EXPECT_EQ(KrExtraGroupCount(), 43);
    // First and Last pin the order as well as the count. Count 0 marks a part that the structure
    // does not have: the look-up answers with an empty list.
    const struct {
        TKrStatementStructure Structure;
        TKrStatementPart Part;
        int Count;
        const char* First;
        const char* Last;
    } parts[] = {
        {kssMicro, kspBalance, 13, "Aktywa", "Pasywa_B_2"},
        {kssMicro, kspIncome, 13, "A", "F"},
        {kssSmall, kspBalance, 46, "Aktywa", "Pasywa_B_IV"},
        {kssSmall, kspIncomeCalculation, 26, "A", "L"},
        {kssSmall, kspIncomeComparative, 35, "A", "J"},
        {kssOther, kspBalance, 148, "Aktywa", "Pasywa_B_IV_2_2"},
        {kssOther, kspIncomeCalculation, 45, "A", "O"},
        {kssOther, kspIncomeComparative, 51, "A", "L"},
        {kssNonProfit, kspBalance, 24, "Aktywa", "Pasywa_B_IV"},
        {kssNonProfit, kspIncome, 21, "A", "O"},
        {kssSmall, kspIncome, 0, "", ""},
        {kssMicro, kspIncomeComparative, 0, "", ""},
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(KrStatementPartCaption(p.Part).toStdString() + " / " + KrStatementStructureCaption(p.Structure).toStdString());
        const TKrStatementPositions positions = StatementPositions(p.Structure, p.Part);
        ASSERT_EQ(positions.size(), p.Count);
        if (p.Count == 0)
            continue;
        EXPECT_EQ(positions.first().Element, QLatin1String(p.First));
        EXPECT_EQ(positions.last().Element, QLatin1String(p.Last));
        // Parents come before their sub-positions, the levels follow the parents, Leaf tells the children.
        QHash<QString, int> levels;
        QSet<QString> parents;
        for (const TKrStatementPosition& x : positions) {
            EXPECT_EQ(x.Structure, p.Structure);
            EXPECT_EQ(x.Part, p.Part);
            EXPECT_FALSE(x.Name.isEmpty()) << x.Element.toStdString();
            EXPECT_TRUE(x.Code.isEmpty());
            EXPECT_FALSE(x.Container);
            if (x.Parent.isEmpty()) {
                EXPECT_EQ(x.Level, 0) << x.Element.toStdString();
            } else {
                // This has to stop the test: value() returns 0 for an unknown parent, which would
                // make a wrong order look like a wrong level.
                ASSERT_TRUE(levels.contains(x.Parent)) << x.Element.toStdString();
                EXPECT_EQ(x.Level, levels.value(x.Parent) + 1) << x.Element.toStdString();
                parents.insert(x.Parent);
            }
            levels.insert(x.Element, x.Level);
        }
        // A second pass is needed because the set of parents is complete only after the last row.
        for (const TKrStatementPosition& x : positions)
            EXPECT_EQ(x.Leaf, !parents.contains(x.Element)) << x.Element.toStdString();
        EXPECT_EQ(TKrStatementCalculator::CheckDefinition(p.Structure, p.Part), QString());
    }

    // The extra parts have the same number of rows in each structure; the accounts in their
    // formulas can differ, as row F shows in the next test.
    for (TKrStatementStructure s : {kssMicro, kssSmall, kssOther, kssNonProfit}) {
        EXPECT_EQ(StatementPositions(s, kspEquity).size(), 55);
        EXPECT_EQ(StatementPositions(s, kspCashFlowIndirect).size(), 60);
        EXPECT_EQ(StatementPositions(s, kspCashFlowDirect).size(), 57);
        const TKrStatementPositions tax = StatementPositions(s, kspIncomeTax);
        ASSERT_EQ(tax.size(), 11);
        for (int i = 0; i < tax.size(); ++i) {
            EXPECT_EQ(tax.at(i).Element, QStringLiteral("P_ID_%1").arg(i + 1));
            EXPECT_EQ(tax.at(i).Code, KrStatementTaxLetters().at(i));
        }
        for (TKrStatementPart part : ExtraParts()) {
            EXPECT_EQ(TKrStatementExtraCalculator::CheckDefinitions(s, part), QString());
            for (const TKrStatementPosition& x : ExtraPositions(s, part)) {
                EXPECT_EQ(x.Side, kssComputed);
                // A row without a formula is a container, a heading with no amount of its own. The
                // two properties must agree in both directions.
                EXPECT_EQ(x.Container, x.Formula.isEmpty()) << x.Element.toStdString();
            }
        }
    }
}

TEST(KrStatementDefinitions, QuotedRowsAndLookUps)
{
    TKrStatementPosition p;
    ASSERT_TRUE(FindStatementPosition(kssOther, kspBalance, QStringLiteral("Aktywa_A"), p));
    EXPECT_EQ(p.Name, QString::fromUtf8("Aktywa trwałe"));
    // Element names are compared with case. p still holds Aktywa_A from the call before, so the
    // empty Element proves that a failed look-up resets the result.
    EXPECT_FALSE(FindStatementPosition(kssOther, kspBalance, QStringLiteral("aktywa_a"), p));
    EXPECT_TRUE(p.Element.isEmpty());

    ASSERT_TRUE(FindStatementPosition(kssSmall, kspBalance, QStringLiteral("Pasywa_B_III_B_1"), p));
    EXPECT_EQ(p.Name, QString::fromUtf8("– Do 12 miesięcy"));
    EXPECT_EQ(p.Formula, QStringLiteral("M(BPBIII1a_D12;BPBIII2a_D12;BPBIII3d_D12)"));
    EXPECT_EQ(p.Level, 4);
    ASSERT_TRUE(FindStatementPosition(kssSmall, kspBalance, QStringLiteral("Aktywa_B_II_A"), p));
    EXPECT_FALSE(p.Leaf);
    EXPECT_EQ(p.Name, QString::fromUtf8("a) z tytułu dostaw i usług, w tym:"));
    ASSERT_TRUE(FindStatementPosition(kssSmall, kspIncomeCalculation, QStringLiteral("H_I"), p));
    EXPECT_EQ(p.Side, kssRevenue);
    ASSERT_TRUE(FindStatementPosition(kssOther, kspIncomeCalculation, QStringLiteral("A_J"), p));
    EXPECT_EQ(p.Name, QString::fromUtf8("– od jednostek powiązanych"));
    ASSERT_TRUE(FindStatementPosition(kssNonProfit, kspBalance, QStringLiteral("Pasywa_A_IV"), p));
    EXPECT_EQ(p.Formula, QStringLiteral("M(B6PAIV)+RZIS"));
    ASSERT_TRUE(FindStatementPosition(kssMicro, kspIncome, QStringLiteral("F"), p));
    EXPECT_TRUE(p.Required);
    EXPECT_EQ(p.Side, kssComputed);

    // FindStatementPosition reaches the extra parts too. The accounts inside the formula of row F
    // are the cash accounts, the same lists that CashAccounts is checked for below.
    ASSERT_TRUE(FindStatementPosition(kssOther, kspCashFlowIndirect, QStringLiteral("F"), p));
    EXPECT_EQ(p.Formula, QStringLiteral("SO(BABIII1c*)"));
    ASSERT_TRUE(FindExtraPosition(kssNonProfit, kspCashFlowIndirect, QStringLiteral("F"), p));
    EXPECT_EQ(p.Formula, QStringLiteral("SO(B6ABIII_inne*&!~A&#1*)"));
    ASSERT_TRUE(FindExtraPosition(kssMicro, kspCashFlowIndirect, QStringLiteral("A"), p));
    EXPECT_TRUE(p.Container);
    EXPECT_TRUE(p.Formula.isEmpty());
    ASSERT_TRUE(FindExtraPosition(kssSmall, kspEquity, QStringLiteral("IA_5_4"), p));
    EXPECT_EQ(p.Code, QStringLiteral("5.4"));
    EXPECT_EQ(p.Parent, QStringLiteral("IA_5"));
    EXPECT_EQ(p.Formula, QStringLiteral("-SO+(BPAV*;BPAVI)"));
    ASSERT_TRUE(FindExtraPosition(kssNonProfit, kspCashFlowDirect, QStringLiteral("B_I_3_A"), p));
    // Only the separators are left of the account list here. Empty alternatives match no account,
    // so the row computes to zero.
    EXPECT_EQ(p.Formula, QStringLiteral("PW(;;;)"));
    EXPECT_FALSE(FindExtraPosition(kssMicro, kspEquity, QStringLiteral("ia"), p));

    EXPECT_EQ(BaseParts(kssNonProfit), (QList<TKrStatementPart>{kspBalance, kspIncome}));
    EXPECT_EQ(StatementParts(kssSmall).size(), 7);
    // The small structure has three base parts, so index 3 is the first of the four extra parts
    // that follow them.
    EXPECT_EQ(StatementParts(kssSmall).at(3), kspCashFlowIndirect);
    EXPECT_EQ(CashAccounts(kssNonProfit), QStringLiteral("B6ABIII_inne*&!~A&#1*"));
    EXPECT_EQ(CashAccounts(kssSmall), QStringLiteral("BABIII1c*"));
}

TEST(KrStatementDefinitions, AccountGroupsExpandIntoFormulas)
{
    // Group names are found without regard to case, and the flag picks the non-profit accounts.
    // FINR is empty there, which leaves OM(), a term that matches nothing.
    EXPECT_EQ(ExpandExtraFormula(QStringLiteral("OM({finr})"), false), QStringLiteral("OM(BAAIV3a*&!~UP&!~A;BABIII1a*&!~UP&!~A)"));
    EXPECT_EQ(ExpandExtraFormula(QStringLiteral("OM({FINR})"), true), QStringLiteral("OM()"));
    // Braces are replaced as plain text, so a group outside a function call is expanded as well.
    EXPECT_EQ(ExpandExtraFormula(QStringLiteral("OW({U})-{DUE}"), true), QStringLiteral("OW(~U)-B6AC"));
    EXPECT_EQ(ExtraGroupAccounts(QStringLiteral("Social"), true), QStringLiteral("#225*"));
    EXPECT_EQ(MessageOf([] { ExpandExtraFormula(QStringLiteral("OM({NOPE})"), false); }),
              QString::fromUtf8("Nieznana grupa kont formuły: NOPE."));
    EXPECT_EQ(MessageOf([] { ExpandExtraFormula(QStringLiteral("OM({CASH)"), false); }),
              QString::fromUtf8("Formuła „OM({CASH)”: brak nawiasu „}”."));
}

// Every pattern of every formula names codes of the structure's dictionary.
TEST(KrStatementDefinitions, EveryPatternMatchesACodeOfItsDictionary)
{
    // A pattern that fits no code of the dictionary could never pick up an account marked from it,
    // so each one must match at least once.
    for (TKrStatementStructure s : {kssMicro, kssSmall, kssOther, kssNonProfit}) {
        const QStringList codes = MarkerDictionaryCodes(MarkerDictionaryFor(kmfS12_1, s));
        for (TKrStatementPart part : BaseParts(s))
            for (const TKrStatementPosition& p : StatementPositions(s, part))
                for (const QString& pattern : TKrStatementCalculator::MarkerPatterns(p.Formula)) {
                    bool found = false;
                    for (const QString& code : codes)
                        found = found || TKrStatementCalculator::MatchesMarkerPattern(pattern, code);
                    EXPECT_TRUE(found) << p.Element.toStdString() << " " << pattern.toStdString();
                }
        // The account groups: each marker condition of a non-empty list, negations aside.
        for (int i = 0; i < KrExtraGroupCount(); ++i) {
            const TKrExtraGroupData& g = KrExtraGroupRow(i);
            const QString list = ExtraGroupAccounts(QLatin1String(g.Name), s == kssNonProfit);
            for (const QString& alternative : list.split(u';', Qt::SkipEmptyParts))
                for (const QString& condition : alternative.split(u'&')) {
                    // Negations, account numbers and ~ conditions are not codes of the dictionary.
                    // Of BAAIV3a*&!~UP&!~A only BAAIV3a* is looked up.
                    if (condition.startsWith(u'!') || condition.startsWith(u'#') || condition.startsWith(u'~'))
                        continue;
                    bool found = false;
                    for (const QString& code : codes)
                        found = found || TKrStatementCalculator::MatchesMarkerPattern(condition, code);
                    EXPECT_TRUE(found) << g.Name << " " << condition.toStdString();
                }
        }
    }
}

// The captions of the small and other units and of the equity and cash-flow rows are those of the official
// type files.
TEST(KrStatementDefinitions, NamesAreTheCaptionsOfTheOfficialForms)
{
    const QHash<QString, QString> other = KrXsdCaptions(QStringLiteral(":/testdata/JednostkaInnaStrukturyDanychSprFin_v1-2.xsd"));
    const QHash<QString, QString> small = KrXsdCaptions(QStringLiteral(":/testdata/JednostkaMalaStrukturyDanychSprFin_v2-0E.xsd"));
    // Key is the front of a caption key and is completed by the element name. Income and cash-flow
    // parts need the section in it, since one type holds both variants.
    const struct {
        const QHash<QString, QString>* Captions;
        TKrStatementStructure Structure;
        TKrStatementPart Part;
        const char* Key;
    } parts[] = {
        {&other, kssOther, kspBalance, "BilansJednostkaInna|"},
        {&other, kssOther, kspIncomeComparative, "RZiSJednostkaInna|RZiSPor|"},
        {&other, kssOther, kspIncomeCalculation, "RZiSJednostkaInna|RZiSKalk|"},
        {&other, kssOther, kspEquity, "ZestZmianWKapitaleJednostkaInna|"},
        {&other, kssOther, kspCashFlowIndirect, "RachPrzeplywowJednostkaInna|PrzeplywyPosr|"},
        {&other, kssOther, kspCashFlowDirect, "RachPrzeplywowJednostkaInna|PrzeplywyBezp|"},
        {&small, kssSmall, kspBalance, "BilansJednostkaMala|"},
        {&small, kssSmall, kspIncomeComparative, "RZiSJednostkaMala|RZiSPor|"},
        {&small, kssSmall, kspIncomeCalculation, "RZiSJednostkaMala|RZiSKalk|"},
    };
    for (const auto& p : parts) {
        int compared = 0;
        for (const TKrStatementPosition& x : StatementPositions(p.Structure, p.Part)) {
            const QString key = QLatin1String(p.Key) + x.Element;
            // value() gives an empty string for an unknown key; the assertion tells a missing
            // caption from a different one.
            ASSERT_TRUE(p.Captions->contains(key)) << key.toStdString();
            EXPECT_EQ(x.Name, p.Captions->value(key)) << key.toStdString();
            ++compared;
        }
        // Without this check an empty part would pass, as the loop would compare nothing.
        EXPECT_GT(compared, 0) << p.Key;
    }
}
