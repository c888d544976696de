/*
 * Runs the scheme engine against the database fixture and checks the posting document it returns
 * together with the issues it collects. The tests build a scheme in memory from short rows, pair
 * it with the sample sales invoice or a changed copy of it, and call Build. Where the choice of
 * scheme itself is tested, they call BuildAuto or SelectScheme. Entries are compared as compact
 * strings such as "Wn 700 110.50" and issues as complete Polish messages, so a change of wording
 * in the engine breaks these tests too.
 */
#include "KrPostingTestSupport.h"
#include "ledger/posting/uKrSchemeEngine.h"
#include "ledger/posting/uKrSchemeTemplates.h"

#include <gtest/gtest.h>

namespace {

// One row of a scheme under test. Repeat has a default, so a row of three values stands for a
// position written once per document.
struct TEnPosition {
    TKrSide Side;
    const char* Pattern;
    const char* Expression;
    TKrSchemeRepeat Repeat = ksrDocument;
};

// Turns the rows into a scheme of company 0 with the fixed id 9. Tests that compare several
// schemes, or save one, have to change the id themselves.
TKrScheme EnScheme(std::initializer_list<TEnPosition> APositions, TKrSourceKind AKind = kskSalesInvoice)
{
    TKrScheme s;
    InitKrScheme(s, 0, AKind);
    s.Name = QStringLiteral("Test");
    s.Id = 9;
    int order = 0;
    for (const TEnPosition& p : APositions) {
        TKrSchemeLine l;
        InitKrSchemeLine(l, p.Side);
        // Positions count from 1 in the order of the rows. Issue texts quote this number, so the
        // fourth row is reported as "Pozycja schematu 4".
        l.Order = ++order;
        l.AccountPattern = QString::fromUtf8(p.Pattern);
        l.AmountExpression = QString::fromUtf8(p.Expression);
        l.RepeatMode = p.Repeat;
        s.Lines.append(l);
    }
    return s;
}

// A null AGross leaves BRUTTO out of the line altogether instead of storing 0.
// RepetitionRoundingAndFaultsOfPositions depends on that gap.
TKrSourceLine EnLine(const char* ARate, const char* ANet, const char* AGross = nullptr)
{
    TKrSourceLine l;
    l.Category = QStringLiteral("TOWARY");
    l.VatRate = QString::fromLatin1(ARate);
    TKrNamedValueArrayHelper::SetValue(l.Values, QStringLiteral("NETTO"), PtAmount(ANet));
    if (AGross)
        TKrNamedValueArrayHelper::SetValue(l.Values, QStringLiteral("BRUTTO"), PtAmount(AGross));
    return l;
}

QStringList EnIssues(const TKrPostingResult& AResult) { return TKrPostingIssueArrayHelper::Texts(AResult.Issues); }

// Googletest makes a new fixture object for each test, so every test starts with an engine of its
// own and nothing cached from another. Engine takes the addresses of Books and Schemes, which
// therefore have to outlive it.
class KrSchemeEngineTest : public KrPostingDatabaseTest {
protected:
    // Gives a fresh copy on each call, so a test may change its document freely. The date falls in
    // March 2025, the period that DocumentLevelErrors closes.
    TKrSourceDocument Sales() { return TKrStandardSchemes::BuiltInSample(kskSalesInvoice, EncodeDate(2025, 3, 10)); }
    TKrSchemeEngine Engine{&Books, &Schemes, std::make_shared<TKrSampleDictionary>(), QStringLiteral("anna")};
};

} // namespace

TEST_F(KrSchemeEngineTest, StandardSalesSchemeBuildsTheSampleAndCreatesTheSubAccountOnlyWhenAsked)
{
    TKrPostingResult r = Engine.BuildAuto(Company, Sales(), false);
    ASSERT_TRUE(r.Succeeded()) << EnIssues(r).join(u'\n').toStdString();
    // The debit equals the credits: 600 + 400 + 230 = 1230. The account number 201-00001 is
    // already resolved here, although the account does not exist yet.
    EXPECT_EQ(EntriesOf(r.Document), (QStringList{QStringLiteral("Wn 201-00001 1230.00"), QStringLiteral("Ma 700 600.00"),
                                                  QStringLiteral("Ma 730 400.00"), QStringLiteral("Ma 222 230.00")}));
    // Id 0 marks an entry whose account is still missing from the chart. With the flag false the
    // build succeeds and leaves the account uncreated, as the count below confirms.
    EXPECT_EQ(r.Document.Entries.at(0).AccountId, 0);
    EXPECT_EQ(r.Document.YearId, Year.Id);
    EXPECT_EQ(r.Document.JournalCode, QStringLiteral("SPR"));
    // Asserted rather than expected, because last() on an empty list is not allowed. The
    // information issue does not stop Succeeded from being true.
    ASSERT_FALSE(r.Issues.isEmpty());
    EXPECT_EQ(r.Issues.last().Kind, kikInfo);
    EXPECT_EQ(r.Issues.last().Text, QStringLiteral("Użyto schematu wzorcowego „Faktura sprzedaży” - firma nie ma własnych schematów "
                                                   "źródła „Faktura sprzedaży”."));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE numer = '201-00001'")), 0);

    // The same document with the flag true: now the account is inserted and the entry carries its
    // real id.
    r = Engine.BuildAuto(Company, Sales(), true);
    ASSERT_TRUE(r.Succeeded());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE numer = '201-00001'")), 1);
    EXPECT_NE(r.Document.Entries.at(0).AccountId, 0);
    // A later build finds the account in the engine's chart: nothing more is created.
    const TKrPostingResult again = Engine.BuildAuto(Company, Sales(), true);
    EXPECT_EQ(again.Document.Entries.at(0).AccountId, r.Document.Entries.at(0).AccountId);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE numer LIKE '201-%'")), 1);
}

// The counterpart of the previous test. A company without schemes gets the built-in one, but a
// single own scheme of the kind, even an inactive one, is enough to switch that fallback off.
TEST_F(KrSchemeEngineTest, AnInactiveOwnSchemeLeavesTheKindWithoutScheme)
{
    TKrScheme own = EnScheme({{ksDebit, "201-{KONTRAHENT}", "BRUTTO"}, {ksCredit, "700", "BRUTTO"}});
    // Replaces the id 9 set by EnScheme, so that the scheme is saved as one without an id yet.
    own.Id = 0;
    own.CompanyId = Company;
    own.Active = false;
    Schemes.SaveScheme(own, QStringLiteral("anna"));
    const TKrPostingResult r = Engine.BuildAuto(Company, Sales(), false);
    EXPECT_EQ(EnIssues(r), QStringList{QStringLiteral("Brak schematu księgowania dla dokumentu FV/1/PRZYKŁAD (Faktura sprzedaży) - "
                                                      "żaden aktywny schemat źródła nie spełnia warunku i nie ma schematu domyślnego.")});
    EXPECT_EQ(r.SchemeId, 0);
    EXPECT_TRUE(r.Document.Entries.isEmpty());
}

// Four copies of one scheme differ in id, name, order and condition: broken has order 0, fallback
// 1, early 10 and late 20. The positions play no part in the choice.
TEST_F(KrSchemeEngineTest, SelectionPrefersTheLowestOrderAndFallsBackToTheDefault)
{
    TKrScheme late = EnScheme({{ksDebit, "700", "1"}});
    late.Name = QStringLiteral("Później");
    late.Order = 20;
    TKrScheme early = late;
    early.Id = 10;
    early.Name = QStringLiteral("Wcześniej");
    early.Order = 10;
    TKrScheme fallback = late;
    fallback.Id = 11;
    fallback.Name = QStringLiteral("Domyślny");
    fallback.Order = 1;
    fallback.IsDefault = true;
    TKrScheme broken = late;
    broken.Id = 12;
    broken.Name = QStringLiteral("Zły warunek");
    broken.Order = 0;
    // The tilde is not a comparison operator, so this condition cannot be parsed.
    broken.Condition = QStringLiteral("KRAJ ~ PL");
    // Candidates come in selection order, as SchemesFor gives them.
    auto ordered = [](const TKrSchemes& AList) { return TKrSchemeArrayHelper::OfSource(AList, kskSalesInvoice, true); };
    TKrScheme chosen;
    // Broken comes first by order but its condition is malformed, so it is passed over without an
    // error. Fallback has order 1, yet a default waits until no other scheme fits. Early with 10
    // then beats late with 20.
    ASSERT_TRUE(Engine.SelectScheme(ordered({fallback, broken, late, early}), Sales(), chosen));
    EXPECT_EQ(chosen.Name, QStringLiteral("Wcześniej"));
    // The sample does not meet KRAJ=DE, so both ordinary schemes drop out and the default is left.
    // Without it in the list, the last call finds nothing.
    late.Condition = early.Condition = QStringLiteral("KRAJ=DE");
    ASSERT_TRUE(Engine.SelectScheme(ordered({broken, late, early, fallback}), Sales(), chosen));
    EXPECT_EQ(chosen.Name, QStringLiteral("Domyślny"));
    EXPECT_FALSE(Engine.SelectScheme(ordered({broken, late, early}), Sales(), chosen));

    // A scheme handed over directly still has its condition checked. The malformed condition that
    // selection skipped silently is an error here.
    const TKrPostingResult r = Engine.Build(Company, Sales(), broken, false);
    ASSERT_FALSE(r.Succeeded());
    EXPECT_TRUE(r.FirstError().startsWith(QStringLiteral("Warunek schematu: "))) << r.FirstError().toStdString();
}

TEST_F(KrSchemeEngineTest, RepetitionRoundingAndFaultsOfPositions)
{
    TKrSourceDocument d = Sales();
    d.Lines = {EnLine("23", "100", "123"), EnLine("8", "50"), EnLine("23", "10.5")};
    // Drops the amounts of the sample, so that BRUTTO set below is the one document value the
    // expressions can find.
    d.Values.clear();
    TKrNamedValueArrayHelper::SetValue(d.Values, QStringLiteral("BRUTTO"), PtAmount("100.01"));
    // Traced: position 1 gives 100 + 10.5 = 110.50 for rate 23 and 50 for rate 8; position 2 gives
    // 100.01 * 0.5 = 50.005, written as 50.01; position 5 gives 123 for the first line and 0 for
    // the other two, which write nothing. The division by zero in position 4 does not keep
    // position 5 from being worked out.
    const TKrScheme s = EnScheme({{ksDebit, "700", "NETTO", ksrVatRate},
                                  {ksDebit, "730", "BRUTTO*0,5"},
                                  {ksDebit, "731", "0.004"},
                                  {ksDebit, "701", "BRUTTO/0"},
                                  {ksDebit, "702", "BRUTTO", ksrLine},
                                  {ksDebit, "999", "NETTO", ksrLine}});
    const TKrPostingResult r = Engine.Build(Company, d, s, false);
    // Two groups by rate, the lines at 23 summed; half a grosz away from zero; 0.004 writes nothing; BRUTTO of a
    // line without it is 0 even though the document has it.
    EXPECT_EQ(EntriesOf(r.Document), (QStringList{QStringLiteral("Wn 700 110.50"), QStringLiteral("Wn 700 50.00"),
                                                  QStringLiteral("Wn 730 50.01"), QStringLiteral("Wn 702 123.00")}));
    const QStringList issues = EnIssues(r);
    // There are debits and no credits, yet no issue about the balance appears: the two faulty
    // positions are all that is reported.
    ASSERT_EQ(issues.size(), 2) << issues.join(u'\n').toStdString();
    EXPECT_TRUE(issues.at(0).startsWith(QStringLiteral("Pozycja schematu 4: "))) << issues.at(0).toStdString();
    // The missing account of a per-line position is reported once, not once per line.
    EXPECT_EQ(issues.at(1), QStringLiteral("Pozycja schematu 6: Brak konta 999 w planie kont roku 2025."));
}

TEST_F(KrSchemeEngineTest, DocumentLevelErrors)
{
    TKrSourceDocument d = Sales();
    // An expression can use any name present in the values. Here MA supplies the credit of 99.99
    // against the debit of 100, which leaves the difference of 0.01 quoted in the message.
    TKrNamedValueArrayHelper::SetValue(d.Values, QStringLiteral("MA"), PtAmount("99.99"));
    const TKrScheme unbalanced = EnScheme({{ksDebit, "700", "100"}, {ksCredit, "730", "MA"}});
    EXPECT_EQ(Engine.Build(Company, d, unbalanced, false).FirstError(),
              QStringLiteral("Dekret nie bilansuje się: Wn 100,00, Ma 99,99, różnica 0,01."));
    // When every amount is 0 there is nothing to compare, so the document gets its own message
    // instead of passing as balanced at 0 = 0.
    EXPECT_EQ(Engine.Build(Company, d, EnScheme({{ksDebit, "700", "0"}}), false).FirstError(),
              QStringLiteral("Dekret nie ma zapisów - wszystkie kwoty pozycji schematu są równe 0."));

    TKrPeriod march;
    ASSERT_TRUE(Books.FindPeriodByNumber(Year.Id, 3, march));
    Books.SetPeriodClosed(march.Id, true, QStringLiteral("anna"));
    // The builds above already worked with March while it was open. Clearing the cache makes the
    // engine read the period again.
    Engine.ClearCache();
    // The scheme is the unbalanced one on purpose. Its balance error does not show up, because a
    // closed period ends the build before entries are made or the year is filled in.
    const TKrPostingResult closed = Engine.Build(Company, d, unbalanced, false);
    EXPECT_EQ(EnIssues(closed), QStringList{QStringLiteral("Okres 03/2025 jest zamknięty - dokument nie może zostać zaksięgowany.")});
    EXPECT_TRUE(closed.Document.Entries.isEmpty());
    EXPECT_EQ(closed.Document.YearId, 0);

    // All three dates move together, so the outcome does not depend on which of them decides the
    // posting year.
    d.PostingDate = d.IssueDate = d.OperationDate = EncodeDate(2031, 1, 5);
    EXPECT_EQ(Engine.Build(Company, d, unbalanced, false).FirstError(),
              QStringLiteral("Brak roku obrotowego firmy obejmującego datę 05.01.2031."));
}

TEST_F(KrSchemeEngineTest, AccountVariantsHintsAndDictionaries)
{
    TKrSourceDocument d = Sales();
    // Both the contractor id and the references are removed, so that no trace of a contractor is
    // left to resolve the marker.
    d.ContractorId = 0;
    d.Refs.clear();
    const TKrScheme s = EnScheme({{ksDebit, "201-{KONTRAHENT}|202", "BRUTTO"}, {ksCredit, "700", "BRUTTO"}});
    // Without a contractor the second variant is taken and no issue of the first remains.
    TKrPostingResult r = Engine.Build(Company, d, s, false);
    EXPECT_TRUE(r.Succeeded()) << EnIssues(r).join(u'\n').toStdString();
    EXPECT_EQ(r.Document.Entries.at(0).AccountNumber, QStringLiteral("202"));

    // A hint for the marker changes the outcome of the same document: instead of falling back to
    // 202, the build fails and shows the hint, trimmed, after the message.
    TKrNamedTextArrayHelper::SetText(d.Attributes, QStringLiteral("WSKAZOWKA_KONTRAHENT"), QStringLiteral(" wybierz nabywcę "));
    r = Engine.Build(Company, d, s, false);
    EXPECT_EQ(r.FirstError(), QStringLiteral("Dokument nie wskazuje obiektu słownika „Kontrahenci” (wzór konta 201-{KONTRAHENT}): "
                                             "wybierz nabywcę"));

    // An item without a code gets its id with five digits.
    d = Sales();
    d.ContractorId = 42;
    d.Refs.clear();
    // Finds an item for whatever id it is asked about, with an empty code and a name padded with
    // blanks. Id 42 therefore becomes 00042, and the issue text shows the name trimmed.
    struct TNoCode : IKrDictionary {
        bool Find(qint32, TKrDictionaryKind AKind, qint32 AId, TKrDictionaryItem& AItem) override
        {
            AItem = {AKind, AId, {}, QStringLiteral(" Odbiorca ")};
            return true;
        }
        TKrDictionaryItems GetItems(qint32, TKrDictionaryKind) override { return {}; }
    };
    Engine.SetDictionary(std::make_shared<TNoCode>());
    r = Engine.Build(Company, d, s, false);
    EXPECT_EQ(r.Document.Entries.at(0).AccountNumber, QStringLiteral("201-00042"));
    // The flag is false, so the missing account is announced for the time of posting and not
    // created.
    EXPECT_TRUE(EnIssues(r).contains(
        QStringLiteral("Pozycja schematu 1: Konto 201-00042 (Odbiorca) zostanie utworzone w planie kont przy zaksięgowaniu.")));

    // This pattern has no second variant, unlike the one above. With "|202" at hand the lack of a
    // dictionary might not surface as an error.
    Engine.SetDictionary(nullptr);
    EXPECT_EQ(Engine.Build(Company, d, EnScheme({{ksDebit, "201-{KONTRAHENT}", "BRUTTO"}, {ksCredit, "700", "BRUTTO"}}), false)
                  .FirstError(),
              QStringLiteral("Program nie przekazał słownika analityki „Kontrahenci” - konto 201-{KONTRAHENT} nie może zostać "
                             "ustalone."));
    // An account with sub-accounts is refused.
    EXPECT_EQ(Engine.Build(Company, d, EnScheme({{ksDebit, "700", "BRUTTO"}, {ksCredit, "750", "BRUTTO"}}), false).FirstError(),
              QStringLiteral("Konto 750 ma konta analityczne - zapis wymaga konta najniższego poziomu."));
}
