/*
 * Checks the scheme model without a database: stored codes and captions, validation of schemes,
 * positions and category accounts, the helpers that sort and search lists, and the rights derived
 * from a user. Validate returns an empty text for valid data and otherwise the message of one
 * failed rule, so the tables start from valid data and spoil one thing at a time. The lists are
 * plain values handled by static helper classes, and searches answer with an index or -1.
 */
#include "ledger/core/uKrAccess.h"
#include "ledger/posting/uKrSchemes.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Starts from the defaults of InitKrSchemeLine and overrides what the tests vary. Order is left as
// initialised, so a test that sorts has to set it.
TKrSchemeLine ModelLine(TKrSide ASide, const char* APattern, const char* AExpression,
                        TKrSchemeRepeat ARepeat = ksrDocument)
{
    TKrSchemeLine l;
    InitKrSchemeLine(l, ASide);
    l.AccountPattern = QString::fromUtf8(APattern);
    l.AmountExpression = QString::fromUtf8(AExpression);
    l.RepeatMode = ARepeat;
    return l;
}

// A scheme that passes validation as it stands. The validation cases break it in one place, so the
// message they get can come from that place alone.
TKrScheme ModelScheme()
{
    TKrScheme s;
    InitKrScheme(s, 1, kskSalesInvoice);
    s.Name = QStringLiteral("Sprzedaż");
    s.Lines << ModelLine(ksDebit, "201-{KONTRAHENT}", "BRUTTO") << ModelLine(ksCredit, "700", "NETTO")
            << ModelLine(ksCredit, "222", "VAT");
    return s;
}

} // namespace

TEST(KrSchemeModel, StoredCodesOutsideTheEnumerationsRaiseTheirMessages)
{
    // The readers throw, so each call is wrapped in a function and made inside the try block of
    // the loop.
    struct Case {
        std::function<void()> Read;
        const char* Message;
    };
    // Both edges are covered, 0 and the first code past the end: repeat modes are stored as 1 to 4
    // and category kinds as 1 to 5.
    const Case cases[] = {
        {[] { KrSchemeRepeatFromDb(0); }, "Nieznany kod powtarzania pozycji schematu: 0."},
        {[] { KrSchemeRepeatFromDb(5); }, "Nieznany kod powtarzania pozycji schematu: 5."},
        {[] { KrCategoryKindFromDb(0); }, "Nieznany kod rodzaju kategorii: 0."},
        {[] { KrCategoryKindFromDb(6); }, "Nieznany kod rodzaju kategorii: 6."},
    };
    for (const Case& c : cases) {
        try {
            c.Read();
            ADD_FAILURE() << c.Message;
        } catch (const EKrError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
    // The highest and lowest valid codes are pinned to their values. They are stored in the
    // database, so shifting an enumeration would change the meaning of saved rows.
    EXPECT_EQ(KrSchemeRepeatFromDb(4), ksrCategory);
    EXPECT_EQ(KrSchemeRepeatToDb(ksrDocument), 1);
    EXPECT_EQ(KrCategoryKindFromDb(5), kckBankOperation);
    EXPECT_EQ(KrCategoryKindToDb(kckPurchaseCost), 1);
    // The captions follow the order of the codes, so the entry at index 0 belongs to code 1.
    EXPECT_EQ(KrSchemeRepeatCaptions(), QStringList({QStringLiteral("Raz na dokument"), QStringLiteral("Każda pozycja"),
                                                     QStringLiteral("Każda stawka VAT"), QStringLiteral("Każda kategoria")}));
    EXPECT_EQ(KrCategoryKindCaptions().size(), 5);
    EXPECT_EQ(KrCategoryKindCaption(kckStock), QStringLiteral("Rodzaj dokumentu magazynowego"));
    EXPECT_EQ(KrIssueKindCaption(kikWarning), QStringLiteral("Uwaga"));
}

TEST(KrSchemeModel, CategoryKindOfEverySourceKind)
{
    // Purchase cost also takes in the kinds with no category group of their own, such as manual
    // entries, business trips and exchange differences. Notes count as revenue and cash is grouped
    // with bank operations.
    const std::pair<TKrSourceKind, TKrCategoryKind> cases[] = {
        {kskSalesInvoice, kckRevenue},      {kskFiscalReport, kckRevenue},      {kskNote, kckRevenue},
        {kskOtherRevenue, kckRevenue},      {kskBankStatement, kckBankOperation}, {kskCash, kckBankOperation},
        {kskPayroll, kckPayroll},           {kskContractBill, kckPayroll},      {kskZus, kckPayroll},
        {kskPit4, kckPayroll},              {kskStock, kckStock},               {kskPurchaseInvoice, kckPurchaseCost},
        {kskManual, kckPurchaseCost},       {kskBusinessTrip, kckPurchaseCost}, {kskFxDifference, kckPurchaseCost},
    };
    for (const auto& [source, kind] : cases)
        EXPECT_EQ(KrCategoryKindOfSource(source), kind) << KrSourceKindToDb(source);
}

TEST(KrSchemeModel, SchemeValidationStopsAtTheFirstFailingRule)
{
    // What names the row in a failure, because several rows expect the same message and the
    // message alone would not identify them.
    struct Case {
        const char* What;
        std::function<void(TKrScheme&)> Change;
        const char* Message; // empty = valid
    };
    // Limits are tested on both sides where they are inclusive: order 0 and 9999 pass, -1 and
    // 10000 fail. The name of 101 characters and the journal code of 11 are each one too long. A
    // scheme without positions is valid here, although the engine can make no entries from it.
    // Faults of positions carry a number counted from 1, so Lines[1] is reported as "Pozycja 2".
    const Case cases[] = {
        {"valid", [](TKrScheme&) {}, ""},
        {"no positions is valid", [](TKrScheme& s) { s.Lines.clear(); }, ""},
        {"blank name", [](TKrScheme& s) { s.Name = QStringLiteral("  "); }, "Podaj nazwę schematu."},
        {"long name", [](TKrScheme& s) { s.Name = QString(101, u'x'); }, "Nazwa schematu może mieć najwyżej 100 znaków."},
        {"manual source", [](TKrScheme& s) { s.Source = kskManual; },
         "Dla źródła „Zapis ręczny” nie ma dekretacji według schematu."},
        {"import source", [](TKrScheme& s) { s.Source = kskImport; },
         "Dla źródła „Import” nie ma dekretacji według schematu."},
        {"bad condition", [](TKrScheme& s) { s.Condition = QStringLiteral("RODZAJ"); },
         "Warunek schematu: Warunek „RODZAJ” nie ma operatora porównania (=, <>, >, <, >=, <=)."},
        {"long journal code", [](TKrScheme& s) { s.JournalCode = QStringLiteral("ABCDEFGHIJK"); },
         "Skrót dziennika może mieć najwyżej 10 znaków."},
        {"order 10000", [](TKrScheme& s) { s.Order = 10000; }, "Kolejność schematu musi być liczbą od 0 do 9999."},
        {"order -1", [](TKrScheme& s) { s.Order = -1; }, "Kolejność schematu musi być liczbą od 0 do 9999."},
        {"order 0", [](TKrScheme& s) { s.Order = 0; }, ""},
        {"order 9999", [](TKrScheme& s) { s.Order = 9999; }, ""},
        {"second position without expression", [](TKrScheme& s) { s.Lines[1].AmountExpression.clear(); },
         "Pozycja 2: Podaj wyrażenie kwoty (wyrażenie „”)."},
        {"third position with an empty alternative", [](TKrScheme& s) { s.Lines[2].Condition = QStringLiteral("A=1 LUB "); },
         "Pozycja 3: Pusty warunek (dwa separatory obok siebie albo separator na końcu)."},
    };
    for (const Case& c : cases) {
        // Built anew for each row, otherwise the damage done by one row would still be there for
        // the next.
        TKrScheme s = ModelScheme();
        c.Change(s);
        EXPECT_EQ(s.Validate(), QString::fromUtf8(c.Message)) << c.What;
    }
    EXPECT_EQ(ModelScheme().Caption(), QStringLiteral("Faktura sprzedaży - Sprzedaż"));
}

TEST(KrSchemeModel, PositionValidationChecksPatternRepeatExpressionAndCondition)
{
    struct Case {
        const char* Pattern;
        const char* Expression;
        TKrSchemeRepeat Repeat;
        const char* Condition;
        const char* Message;
    };
    const char* const repeat =
        "Wzór {KONTO_KATEGORII} albo {KONTO_POZYCJI} wymaga powtarzania dla każdej pozycji albo każdej kategorii.";
    // An account taken from the line or its category needs a group that has a single one. A group
    // by VAT rate, or the whole document, can mix lines of several categories, so those repeat
    // modes are refused. A fixed variant next to the marker, as in "{KONTO_POZYCJI}|402", does not
    // lift the rule.
    const Case cases[] = {
        {"{KONTO_KATEGORII}", "NETTO", ksrVatRate, "", repeat},
        {"{KONTO_POZYCJI}|402", "NETTO", ksrDocument, "", repeat},
        {"{KONTO_KATEGORII}", "NETTO", ksrLine, "", ""},
        {"{KONTO_KATEGORII}-{POJAZD}", "NETTO", ksrCategory, "", ""},
        {"", "NETTO", ksrDocument, "", "Podaj wzór konta."},
        {"402", "NETTO*", ksrDocument, "", "Niepełne wyrażenie (wyrażenie „NETTO*”)."},
        {"402", "NETTO", ksrDocument, "KATEGORIA", "Warunek „KATEGORIA” nie ma operatora porównania (=, <>, >, <, >=, <=)."},
    };
    for (const Case& c : cases) {
        TKrSchemeLine l = ModelLine(ksDebit, c.Pattern, c.Expression, c.Repeat);
        l.Condition = QString::fromUtf8(c.Condition);
        EXPECT_EQ(l.Validate(), QString::fromUtf8(c.Message)) << c.Pattern;
    }
    // Lengths are counted on the trimmed text and checked after the pattern and expression are well formed.
    TKrSchemeLine l = ModelLine(ksDebit, "402", "NETTO");
    QStringList variants;
    // Twenty-six numbers of three characters and twenty-five bars make 78 + 25 = 103, just over
    // the limit of 100.
    for (int i = 0; i < 26; ++i)
        variants << QStringLiteral("402");
    l.AccountPattern = variants.join(u'|'); // 103 characters, every variant valid
    EXPECT_EQ(l.Validate(), QStringLiteral("Wzór konta może mieć najwyżej 100 znaków."));
    // The short pattern is put back, since its length error would otherwise be reported in place
    // of the one for the description.
    l.AccountPattern = QStringLiteral("402");
    l.Description = QString(201, u'x');
    EXPECT_EQ(l.Validate(), QStringLiteral("Opis pozycji może mieć najwyżej 200 znaków."));
    // 204 characters as typed but 200 once trimmed, which is exactly the limit.
    l.Description = QStringLiteral("  ") + QString(200, u'x') + QStringLiteral("  ");
    EXPECT_EQ(l.Validate(), QString());
}

TEST(KrSchemeModel, CategoryAccountValidation)
{
    struct Case {
        qint32 CompanyId;
        const char* Code;
        const char* Account;
        const char* Message;
    };
    // A category account may end in a dictionary marker such as {POJAZD}, but it cannot name a
    // line account. {KONTO_KATEGORII} stands for this very account, so it would refer to itself.
    // Variants are refused as well.
    const Case cases[] = {
        {1, "PALIWO", "402-{POJAZD}", ""},
        {1, "PALIWO", "402", ""},
        {0, "PALIWO", "402", "Nie wskazano firmy."},
        {1, " ", "402", "Podaj kod kategorii."},
        {1, "PALIWO", "", "Podaj numer konta kategorii."},
        {1, "PALIWO", "402|403", "Numer konta kategorii nie może mieć wariantów „|”."},
        {1, "PALIWO", "{KONTO_KATEGORII}", "Numer konta kategorii nie może zawierać znacznika {KONTO_KATEGORII}."},
        {1, "PALIWO", "{KONTO_POZYCJI}", "Numer konta kategorii nie może zawierać znacznika {KONTO_POZYCJI}."},
    };
    for (const Case& c : cases) {
        TKrCategoryAccount a;
        InitKrCategoryAccount(a, c.CompanyId, kckPurchaseCost);
        a.Code = QString::fromUtf8(c.Code);
        a.AccountNumber = QString::fromUtf8(c.Account);
        EXPECT_EQ(a.Validate(), QString::fromUtf8(c.Message)) << c.Account;
    }
    TKrCategoryAccount a;
    InitKrCategoryAccount(a, 1, kckRevenue);
    // One character over the limit of 50. The account is valid, so the code is the one thing left
    // to complain about.
    a.Code = QString(51, u'K');
    a.AccountNumber = QStringLiteral("700");
    EXPECT_EQ(a.Validate(), QStringLiteral("Kod kategorii może mieć najwyżej 50 znaków."));
}

TEST(KrSchemeModel, OfSourceSortsByOrderThenIdAndFiltersInactive)
{
    TKrSchemes schemes;
    // The ids are deliberately out of step with the orders. Ids 3 and 9 share order 10 and are
    // told apart by id, 5 follows with order 20, and 7 belongs to another source. Id 4 has the
    // lowest order but is inactive, so it leads the list once inactive schemes are let in.
    const std::tuple<qint32, int, TKrSourceKind, bool> rows[] = {
        {5, 20, kskSalesInvoice, true}, {9, 10, kskSalesInvoice, true}, {3, 10, kskSalesInvoice, true},
        {7, 1, kskPurchaseInvoice, true}, {4, 0, kskSalesInvoice, false}};
    for (const auto& [id, order, source, active] : rows) {
        TKrScheme s;
        InitKrScheme(s, 1, source);
        s.Id = id;
        s.Order = order;
        s.Active = active;
        schemes << s;
    }
    // Reduces a list to its ids, which shows both the selection and the sequence in one
    // comparison.
    auto ids = [](const TKrSchemes& AList) {
        QList<qint32> r;
        for (const TKrScheme& s : AList)
            r << s.Id;
        return r;
    };
    EXPECT_EQ(ids(TKrSchemeArrayHelper::OfSource(schemes, kskSalesInvoice, true)), QList<qint32>({3, 9, 5}));
    EXPECT_EQ(ids(TKrSchemeArrayHelper::OfSource(schemes, kskSalesInvoice, false)), QList<qint32>({4, 3, 9, 5}));
    // The answer is a place in the list: id 7 was added fourth, so its index is 3.
    EXPECT_EQ(TKrSchemeArrayHelper::IndexOfId(schemes, 7), 3);
    EXPECT_EQ(TKrSchemeArrayHelper::IndexOfId(schemes, 8), -1);
}

TEST(KrSchemeModel, PositionsSortStablyRenumberAndRefuseAnIndexOutOfRange)
{
    TKrSchemeLines lines;
    // The patterns are mere labels here. Two pairs share an order, and a stable sort keeps b
    // before d and a before c, which gives "bdac".
    const std::pair<int, const char*> rows[] = {{2, "a"}, {1, "b"}, {2, "c"}, {1, "d"}};
    for (const auto& [order, pattern] : rows) {
        TKrSchemeLine l = ModelLine(ksDebit, pattern, "1");
        l.Order = order;
        lines << l;
    }
    TKrSchemeLineArrayHelper::SortByOrder(lines);
    QString patterns;
    for (const TKrSchemeLine& l : lines)
        patterns += l.AccountPattern;
    EXPECT_EQ(patterns, QStringLiteral("bdac"));
    // Renumber closes gaps and duplicates: the orders 1, 1, 2, 2 become 1 to 4, and the number of
    // positions is returned.
    EXPECT_EQ(TKrSchemeLineArrayHelper::Renumber(lines), 4);
    EXPECT_EQ(lines.last().Order, 4);
    TKrSchemeLineArrayHelper::Delete(lines, 0);
    EXPECT_EQ(TKrSchemeLineArrayHelper::Count(lines), 3);
    try {
        // After one deletion three positions are left, so index 3 is the first one out of range.
        // The message quotes the index and the range still valid, 0..2.
        TKrSchemeLineArrayHelper::Delete(lines, 3);
        ADD_FAILURE();
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Indeks 3 poza zakresem tablicy (0..2)."));
    }
    EXPECT_THROW(TKrSchemeLineArrayHelper::Delete(lines, -1), ERangeError);
}

TEST(KrSchemeModel, CategoryAccountFoundByKindAndCodeWithoutRegardToCase)
{
    TKrCategoryAccounts accounts;
    // TOWARY occurs under two kinds, so a search that ignored the kind would stop at index 0.
    const std::tuple<qint32, TKrCategoryKind, const char*> rows[] = {
        {1, kckRevenue, "TOWARY"}, {2, kckPurchaseCost, "TOWARY"}, {3, kckPurchaseCost, "ŻYWNOŚĆ"}};
    for (const auto& [id, kind, code] : rows) {
        TKrCategoryAccount a;
        InitKrCategoryAccount(a, 1, kind);
        a.Id = id;
        a.Code = QString::fromUtf8(code);
        accounts << a;
    }
    // The code is trimmed and compared regardless of case, Polish letters included. The result is
    // the index in the list, not the id, which is why the account with id 2 is found at 1.
    EXPECT_EQ(TKrCategoryAccountArrayHelper::Find(accounts, kckPurchaseCost, QStringLiteral(" towary ")), 1);
    EXPECT_EQ(TKrCategoryAccountArrayHelper::Find(accounts, kckPurchaseCost, QStringLiteral("żywność")), 2);
    // The code exists, but not under this kind, and there is no fallback to another one.
    EXPECT_EQ(TKrCategoryAccountArrayHelper::Find(accounts, kckStock, QStringLiteral("TOWARY")), -1);
    EXPECT_EQ(TKrCategoryAccountArrayHelper::IndexOfId(accounts, 3), 2);
}

TEST(KrSchemeModel, IssuesAreAddedOncePerKindTextAndPosition)
{
    TKrPostingIssues issues;
    // AddIssue skips an issue already present with the same kind, text and position, so these four
    // calls leave three issues. A different position or a different kind makes a separate issue.
    TKrPostingIssueArrayHelper::AddIssue(issues, kikError, QStringLiteral("Brak konta 402."), 2);
    TKrPostingIssueArrayHelper::AddIssue(issues, kikError, QStringLiteral("Brak konta 402."), 2);
    TKrPostingIssueArrayHelper::AddIssue(issues, kikError, QStringLiteral("Brak konta 402."), 3);
    TKrPostingIssueArrayHelper::AddIssue(issues, kikWarning, QStringLiteral("Brak konta 402."), 3);
    // Add appends without looking for duplicates. Both copies stay and bring the total to 3 + 2 =
    // 5.
    TKrPostingIssueArrayHelper::Add(issues, {kikInfo, QStringLiteral("Użyto schematu."), 0});
    TKrPostingIssueArrayHelper::Add(issues, {kikInfo, QStringLiteral("Użyto schematu."), 0});
    EXPECT_EQ(TKrPostingIssueArrayHelper::Count(issues), 5);
    EXPECT_EQ(TKrPostingIssueArrayHelper::CountOf(issues, kikError), 2);
    EXPECT_TRUE(TKrPostingIssueArrayHelper::HasErrors(issues));
    EXPECT_EQ(TKrPostingIssueArrayHelper::FirstError(issues), QStringLiteral("Brak konta 402."));
    // The position is put in front of the text unless it is 0, which stands for an issue of the
    // whole document.
    EXPECT_EQ(TKrPostingIssueArrayHelper::Texts(issues),
              QStringList({QStringLiteral("Pozycja schematu 2: Brak konta 402."),
                           QStringLiteral("Pozycja schematu 3: Brak konta 402."),
                           QStringLiteral("Pozycja schematu 3: Brak konta 402."), QStringLiteral("Użyto schematu."),
                           QStringLiteral("Użyto schematu.")}));
    // Skips the two errors and takes the warning and the first of the two information issues.
    EXPECT_EQ(TKrPostingIssueArrayHelper::KindCaptions(issues).mid(2, 2),
              QStringList({QStringLiteral("Uwaga"), QStringLiteral("Informacja")}));
    // An empty list is allowed and gives an empty text.
    EXPECT_EQ(TKrPostingIssueArrayHelper::FirstError({}), QString());
}

TEST(KrSchemeModel, AccessFollowsTheChartAndJournalRights)
{
    RegisterKrFunctions(QStringLiteral("Księgowość"));
    TUser user;
    user.Login = QStringLiteral("anna");
    user.FullName = QStringLiteral("Anna Nowak");
    // The user may view and add accounts but only view the journal. Adding a scheme follows from
    // the first right, while editing, deleting and posting lack theirs and are refused.
    SetFunctionPermissions(user.Permissions, KrFunctionAccounts, {upView, upAdd});
    SetFunctionPermissions(user.Permissions, KrFunctionJournal, {upView});
    const TKrSchemeAccess access = KrSchemeAccessForUser(user);
    // Compared with DisplayName and not with a literal, so the test does not fix how the name is
    // put together.
    EXPECT_EQ(access.UserName, user.DisplayName());
    EXPECT_TRUE(access.CanAdd());
    EXPECT_FALSE(access.CanEdit());
    EXPECT_FALSE(access.CanDelete());
    EXPECT_TRUE(access.CanPreview());
    EXPECT_FALSE(access.CanPost());
    // The permissions stay as they were. Being inactive is enough to take away even the preview.
    user.IsActive = false;
    EXPECT_FALSE(KrSchemeAccessForUser(user).CanPreview());
}
