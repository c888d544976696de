/*
 * Tests how deduction titles are described, normalised and validated, and how they become
 * deduction lines for wages, contract bills and benefits. Small helpers build titles and requests,
 * and flatten the resulting lines into one string, so a single comparison covers the amounts, the
 * titles they belong to and their order. An allocation takes the net pay, the protected free
 * amount and a list of requests, and for wages and bills also what the month has already paid and
 * deducted. The tests share no mutable state, and the table rows start from fresh values, so they
 * can run in any order.
 */
#include "payroll/model/uPayrollDeductions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using DK = TDeductionKind;
using F = TPayrollField;

TDateTime DdD(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
// Amounts come in as text, so a value such as 0.0151 never starts out as a binary double.
Currency DdC(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// A monthly amount of 0 means no monthly ceiling and a debt of 0 no debt ceiling, so a request
// with both at 0 takes as much as the limits allow. ABefore counts against the debt and AInMonth
// against the monthly amount: a monthly 200 on a debt of 1000 with 950 deducted before leaves 50.
TDeductionRequest DdRequest(qint32 AId, DK AKind, const char* AMonthly, const char* ADebt = "0",
                            const char* ABefore = "0", const char* AInMonth = "0")
{
    TDeductionRequest r;
    // The common start date leaves ties between requests to the title's order and id, unless a
    // test moves the start itself.
    r.Title = NewDeductionTitle(1, 5, DdD(2025, 1, 1));
    r.Title.Id = AId;
    r.Title.Kind = AKind;
    r.Title.MonthlyAmount = DdC(AMonthly);
    r.Title.Debt = DdC(ADebt);
    r.DeductedBefore = DdC(ABefore);
    r.DeductedInMonth = DdC(AInMonth);
    return r;
}

// "id:amount" of each line, in order.
QString DdLines(const TItemDeductions& ALines)
{
    QStringList parts;
    for (const TItemDeduction& d : ALines)
        parts << QStringLiteral("%1:%2").arg(d.TitleId).arg(d.Amount.ToPlainString(2));
    // An empty list gives an empty string, which is what the rows that expect no deduction compare
    // with.
    return parts.join(u' ');
}

// Passes validation unchanged, so a validation row fails only through its own change. The kind
// stays at the enforcement default, which needs a reference as well as a creditor.
TDeductionTitle DdValidTitle()
{
    TDeductionTitle t = NewDeductionTitle(1, 5, DdD(2025, 3, 10));
    t.Creditor = QStringLiteral("Komornik Sądowy Jan Nowak");
    t.Reference = QStringLiteral("Km 12/25");
    t.Debt = DdC("10000");
    return t;
}

} // namespace

TEST(PayrollDeductionsTest, ScopeCodesAndTitleQuestions)
{
    using S = TDeductionScope;
    EXPECT_EQ(DeductionScopeToDb(S::dsBoth), 3);
    EXPECT_EQ(DeductionScopeFromDb(2), S::dsContracts);
    // Codes outside 1-3 fall back to wages; 0 and 4 test both sides of the range.
    EXPECT_EQ(DeductionScopeFromDb(0), S::dsWages);
    EXPECT_EQ(DeductionScopeFromDb(4), S::dsWages);
    EXPECT_EQ(DeductionScopeText(S::dsBoth), QString::fromUtf8("Wynagrodzenie i umowy zlecenia"));
    EXPECT_TRUE(DeductionScopeCoversWages(S::dsBoth) && !DeductionScopeCoversWages(S::dsContracts));
    EXPECT_TRUE(DeductionScopeCoversContracts(S::dsBoth) && !DeductionScopeCoversContracts(S::dsWages));

    // The 0.4 is a time of day. The constructor function must drop it, otherwise the title would
    // not yet be active early on its own first day.
    TDeductionTitle t = NewDeductionTitle(2, 5, DdD(2025, 3, 10) + 0.4);
    EXPECT_EQ(t.Kind, DK::dkEnforcement);
    EXPECT_EQ(t.Scope, S::dsWages);
    EXPECT_EQ(t.DateFrom, DdD(2025, 3, 10));
    EXPECT_FALSE(t.ActiveOn(DdD(2025, 3, 9)));
    EXPECT_TRUE(t.ActiveOn(DdD(2025, 3, 10) + 0.1));
    t.DateTo = DdD(2025, 6, 30);
    // Both ends of the period are inclusive by whole day: 0.9 into the last day is still active,
    // the next midnight is not.
    EXPECT_TRUE(t.ActiveOn(DdD(2025, 6, 30) + 0.9));
    EXPECT_FALSE(t.ActiveOn(DdD(2025, 7, 1)));
    // A title without a start is never active, even on a day before its end.
    t.DateFrom = 0;
    EXPECT_FALSE(t.ActiveOn(DdD(2025, 5, 1)));

    t.PriorDeducted = DdC("300");
    t.Deducted = DdC("200");
    // Without a debt there is nothing to count down, so the remainder is 0 although 500 has been
    // deducted.
    EXPECT_EQ(t.Remaining(), Currency()); // no debt
    EXPECT_EQ(t.DeductedTotal(), DdC("500"));
    t.Debt = DdC("1000");
    // Earlier and own deductions both reduce the debt: 1000 - 300 - 200 = 500.
    EXPECT_EQ(t.Remaining(), DdC("500"));
    t.Deducted = DdC("900");
    // 300 + 900 is more than the debt of 1000, and the remainder stops at 0 instead of going to
    // -200.
    EXPECT_EQ(t.Remaining(), Currency());

    // The text grows with what is filled in: the kind alone, then the reference in brackets, then
    // the creditor between them.
    EXPECT_EQ(t.DisplayText(), QString::fromUtf8("Egzekucja innych należności"));
    t.Reference = QStringLiteral("Km 12/25");
    EXPECT_EQ(t.DisplayText(), QString::fromUtf8("Egzekucja innych należności (Km 12/25)"));
    t.Creditor = QStringLiteral("Komornik");
    EXPECT_EQ(t.DisplayText(), QString::fromUtf8("Egzekucja innych należności - Komornik (Km 12/25)"));

    TDeductionTitles titles{t, DdValidTitle()};
    titles[1].Id = 8;
    EXPECT_EQ(TDeductionTitleArrayHelper::IndexOf(titles, 8), 1);
    EXPECT_EQ(TDeductionTitleArrayHelper::IndexOf(titles, 9), -1);

    TDeductionTitle raw = DdValidTitle();
    // Normalising trims the ends and also collapses inner runs of spaces, while the account number
    // loses its spaces altogether.
    raw.Creditor = QStringLiteral("  Komornik   Sądowy ");
    raw.Account = QStringLiteral(" 83 1010 1023 0000 2613 9510 0000 ");
    // The half grosz rounds up here, to 100.01, unlike in ToGrosze below, which rounds halves to
    // the even grosz.
    raw.Debt = DdC("100.005");
    raw.DateTo = DdD(2025, 12, 31) + 0.5;
    const TDeductionTitle n = NormalizeDeductionTitle(raw);
    EXPECT_EQ(n.Creditor, QString::fromUtf8("Komornik Sądowy"));
    EXPECT_EQ(n.Account, QStringLiteral("83101010230000261395100000"));
    EXPECT_EQ(n.Debt, DdC("100.01"));
    EXPECT_EQ(n.DateTo, DdD(2025, 12, 31));

    // The month of earlier payouts.
    TPayrollItem earlier;
    // The month collects pay before deductions, so an item adds its net plus its deduction total:
    // 3000 + 500, twice, is 7000.
    earlier.Net = DdC("3000");
    earlier.DeductionTotal = DdC("500");
    earlier.Deductions = {TItemDeduction{0, 0, 1, DK::dkAlimony, DdC("300"), {}},
                          TItemDeduction{0, 0, 2, DK::dkAdvance, DdC("200"), {}}};
    TDeductionMonth month;
    month.AddItem(earlier);
    month.AddItem(earlier);
    EXPECT_EQ(month.NetBefore, DdC("7000"));
    // The array is indexed by kind: alimony at 0, enforcement at 1, advances at 2. Nothing of
    // enforcement was added, so its slot stays 0.
    EXPECT_EQ(month.Deducted[0], DdC("600"));
    EXPECT_EQ(month.Deducted[1], Currency());
    EXPECT_EQ(month.Deducted[2], DdC("400"));

    // Halves go to the even grosz: 0.005 gives 0 and 0.015 gives 2. Anything past the half rounds
    // away from zero, so -0.0151 gives -2.
    const struct {
        const char* Amount;
        std::int64_t Grosze;
    } grosze[] = {{"0.005", 0}, {"0.015", 2}, {"0.0151", 2}, {"-0.005", 0}, {"-0.0151", -2}, {"1234.56", 123456}};
    for (const auto& g : grosze)
        EXPECT_EQ(ToGrosze(DdC(g.Amount)), g.Grosze) << g.Amount;
    EXPECT_EQ(FromGrosze(48908), DdC("489.08"));

    // The free amount is taken in thirtieths, 1000 × 10 / 30 = 333.33, and stops at the full
    // amount from 30 days on, so 45 days do not give 1500.
    const struct {
        const char* Amount;
        int Days;
        const char* Free;
    } days[] = {{"1000", 10, "333.33"}, {"1000", 20, "666.67"}, {"1000", 30, "1000"}, {"1000", 45, "1000"},
                {"1000", 0, "0"}};
    for (const auto& d : days)
        EXPECT_EQ(BenefitFreeForDays(DdC(d.Amount), d.Days), DdC(d.Free)) << d.Days;

    // The kind decides how much of the free amount is protected: nothing against alimony, 75%
    // against an advance (3510.92 × 0.75 = 2633.19), all of it against enforcement.
    EXPECT_EQ(DeductionKindFreeAmount(DK::dkAlimony, DdC("3510.92")), Currency());
    EXPECT_EQ(DeductionKindFreeAmount(DK::dkAdvance, DdC("3510.92")), DdC("2633.19"));
    EXPECT_EQ(DeductionKindFreeAmount(DK::dkEnforcement, DdC("3510.92")), DdC("3510.92"));
}

TEST(PayrollDeductionsTest, TitleValidationStopsAtTheFirstRule)
{
    using T = TDeductionTitle;
    const char* const scopeMessage = "Z wynagrodzenia z umów zlecenia i o dzieło potrąca się tylko egzekucję alimentów "
                                     "i innych należności (zajęcie komornicze) - zmień zakres na „Wynagrodzenie za pracę”.";
    // The row order follows no rule, but some rows break two rules at once to fix which is
    // reported first. The row without a person also lacks a start, the one without a creditor also
    // lacks a reference, and the advance with a contract scope also lacks its amount.
    const struct {
        const char* Name;
        std::function<void(T&)> Change;
        // pfNone does not mean that the title is valid: a wrong scope and notes that are too long
        // report a message without a field.
        F Field;
        // An empty message marks a row that must pass.
        const char* Message;
    } cases[] = {
        {"valid", [](T&) {}, F::pfNone, ""},
        {"no person and no start", [](T& t) { t.PersonId = 0; t.DateFrom = 0; }, F::pfPerson, "Wybierz pracownika."},
        {"no start", [](T& t) { t.DateFrom = 0; }, F::pfDateFrom,
         "Podaj dzień, od którego potrąca się należność (dzień wypłaty wynagrodzenia)."},
        {"to before from", [](T& t) { t.DateTo = DdD(2025, 3, 9); }, F::pfDateTo,
         "Dzień „do” jest wcześniejszy niż dzień „od”."},
        {"to on the from day", [](T& t) { t.DateTo = DdD(2025, 3, 10); }, F::pfNone, ""},
        {"debt below 0", [](T& t) { t.Debt = DdC("-1"); }, F::pfDebt, "Kwota zadłużenia nie może być ujemna."},
        {"monthly below 0", [](T& t) { t.MonthlyAmount = DdC("-1"); }, F::pfMonthlyAmount,
         "Kwota miesięczna nie może być ujemna."},
        {"prior below 0", [](T& t) { t.PriorDeducted = DdC("-0.01"); }, F::pfDebt,
         "Kwota potrącona przed przejściem do programu nie może być ujemna."},
        {"prior above the debt", [](T& t) { t.PriorDeducted = DdC("10000.01"); }, F::pfDebt,
         "Kwota potrącona przed przejściem do programu nie może przekraczać kwoty zadłużenia."},
        {"no creditor", [](T& t) { t.Creditor = QStringLiteral("  "); t.Reference.clear(); }, F::pfCreditor,
         "Podaj wierzyciela albo komornika (odbiorcę przelewu)."},
        {"no reference", [](T& t) { t.Reference.clear(); }, F::pfReference,
         "Podaj sygnaturę sprawy egzekucyjnej (zajęcie wynagrodzenia)."},
        {"advance with a contract scope",
         [](T& t) { t.Kind = DK::dkAdvance; t.Scope = TDeductionScope::dsBoth; t.Debt = Currency(); }, F::pfNone,
         scopeMessage},
        {"alimony with a contract scope", [](T& t) { t.Kind = DK::dkAlimony; t.Scope = TDeductionScope::dsContracts; },
         F::pfNone, ""},
        {"advance without an amount", [](T& t) { t.Kind = DK::dkAdvance; t.Debt = Currency(); t.MonthlyAmount = DdC("100"); },
         F::pfDebt, "Podaj kwotę zaliczki do potrącenia."},
        {"penalty without an amount", [](T& t) { t.Kind = DK::dkPenalty; t.Debt = Currency(); }, F::pfDebt,
         "Podaj kwotę kary pieniężnej."},
        {"voluntary without amounts", [](T& t) { t.Kind = DK::dkVoluntaryEmployer; t.Debt = Currency(); },
         F::pfMonthlyAmount,
         "Potrącenie dobrowolne - podaj kwotę z pisemnej zgody pracownika (zadłużenie albo kwotę miesięczną; art. 91 § 1 KP)."},
        {"voluntary with a monthly amount",
         [](T& t) { t.Kind = DK::dkVoluntaryOther; t.Debt = Currency(); t.MonthlyAmount = DdC("50"); }, F::pfNone, ""},
        {"enforcement without amounts", [](T& t) { t.Debt = Currency(); }, F::pfNone, ""},
        {"account with a bad check", [](T& t) { t.Account = QStringLiteral("84101010230000261395100000"); }, F::pfAccount,
         "Numer rachunku: 26 cyfr (NRB) z poprawną liczbą kontrolną."},
        {"account with spaces", [](T& t) { t.Account = QStringLiteral("83 1010 1023 0000 2613 9510 0000"); }, F::pfNone, ""},
        {"creditor of 141", [](T& t) { t.Creditor = QString(141, u'k'); }, F::pfCreditor, "Wierzyciel - najwyżej 140 znaków."},
        {"address of 36", [](T& t) { t.Address2 = QString(36, u'a'); }, F::pfCreditor,
         "Adres - wiersz najwyżej 35 znaków (przelew)."},
        {"reference of 101", [](T& t) { t.Reference = QString(101, u'r'); }, F::pfReference,
         "Sygnatura - najwyżej 100 znaków."},
        {"notes of 501", [](T& t) { t.Notes = QString(501, u'n'); }, F::pfNone, "Uwagi - najwyżej 500 znaków."},
        {"notes of 500 between spaces", [](T& t) { t.Notes = QStringLiteral("  ") + QString(500, u'n') + QStringLiteral(" "); },
         F::pfNone, ""},
    };
    for (const auto& k : cases) {
        // A fresh title for each row keeps one row's change out of the next.
        T t = DdValidTitle();
        k.Change(t);
        const TPayrollValidationResult r = ValidateDeductionTitle(t);
        const QString message = QString::fromUtf8(k.Message);
        // Valid and the message must agree, so a fault without a text, or a text on a valid title,
        // fails here.
        EXPECT_EQ(r.Valid, message.isEmpty()) << k.Name << ": " << r.Message.toStdString();
        EXPECT_EQ(r.Field, k.Field) << k.Name;
        EXPECT_EQ(r.Message, message) << k.Name;
    }
}

TEST(PayrollDeductionsTest, WageAllocationWithinTheLimitsAndTheFreeAmount)
{
    // Alimony may take 3/5 of the net and ignores the free amount: 5000 gives 3000. Enforcement is
    // held by one half, by the 3/5 shared with alimony and by the free amount, whichever leaves
    // least: after 2000 of alimony only 1000 of the 3000 is left, and from 4000 with 3510.92 free
    // only 489.08.
    const struct {
        const char* Name;
        const char* Net;
        const char* Free;
        // Several rows list the requests in the wrong order on purpose, so the expected string
        // also proves that the allocation sorts by kind. The advance takes what enforcement left:
        // 4000 - 1000 - 75% of 3000 = 750. The fine takes a tenth of the net after alimony: (3000
        // - 600) / 10 = 240.
        std::vector<TDeductionRequest> Requests;
        const char* Lines;
        // These two describe an earlier payout of the same month, and the limits apply to the
        // month as a whole. With 3000 before and 2000 now, half is 2500; the 1000 already taken
        // leaves 1500. A monthly amount of 1500 would leave only 500.
        const char* MonthNet = "0";
        const char* MonthEnforcement = "0";
    } cases[] = {
        {"alimony to three fifths", "5000", "3510.92", {DdRequest(1, DK::dkAlimony, "4000")}, "1:3000.00"},
        {"alimony, then the attachment within 3/5", "5000", "1000",
         {DdRequest(2, DK::dkEnforcement, "0", "10000"), DdRequest(1, DK::dkAlimony, "2000")}, "1:2000.00 2:1000.00"},
        {"the attachment above the free amount", "4000", "3510.92", {DdRequest(1, DK::dkEnforcement, "0", "10000")},
         "1:489.08"},
        {"an attachment without amounts to one half", "5000", "1000", {DdRequest(1, DK::dkEnforcement, "0")},
         "1:2500.00"},
        {"the rest of a debt", "5000", "1000", {DdRequest(1, DK::dkEnforcement, "200", "1000", "950")}, "1:50.00"},
        {"monthly amount used earlier in the month", "5000", "1000",
         {DdRequest(1, DK::dkEnforcement, "200", "0", "0", "200")}, ""},
        {"an advance after the attachment, 75% free", "4000", "3000",
         {DdRequest(2, DK::dkAdvance, "0", "5000"), DdRequest(1, DK::dkEnforcement, "1000")}, "1:1000.00 2:750.00"},
        {"a fine to a tenth of what is left", "3000", "1000",
         {DdRequest(2, DK::dkPenalty, "0", "500"), DdRequest(1, DK::dkAlimony, "600")}, "1:600.00 2:240.00"},
        {"voluntary for the employer, the whole free amount", "3000", "1000",
         {DdRequest(1, DK::dkVoluntaryEmployer, "2900")}, "1:2000.00"},
        {"voluntary for another party, 80% free", "3000", "1000", {DdRequest(1, DK::dkVoluntaryOther, "2900")},
         "1:2200.00"},
        {"a second payout of the month", "2000", "0", {DdRequest(1, DK::dkEnforcement, "1500", "0", "0", "1000")},
         "1:500.00", "3000", "1000"},
        {"the month's earlier attachment counts in the half", "2000", "0", {DdRequest(1, DK::dkEnforcement, "0")},
         "1:1500.00", "3000", "1000"},
        {"no net", "0", "0", {DdRequest(1, DK::dkAlimony, "100")}, ""},
        {"no requests", "5000", "0", {}, ""},
    };
    for (const auto& k : cases) {
        TDeductionMonth month;
        month.NetBefore = DdC(k.MonthNet);
        // Slot 1 is enforcement, the kind that the two rows with an earlier payout ask for.
        month.Deducted[1] = DdC(k.MonthEnforcement);
        const TDeductionRequests requests(k.Requests.begin(), k.Requests.end());
        EXPECT_EQ(DdLines(AllocateWageDeductions(DdC(k.Net), month, DdC(k.Free), requests)), QString::fromLatin1(k.Lines))
            << k.Name;
    }

    // Order within a kind: the lower order, then the earlier start, then the lower id.
    TDeductionRequests same{DdRequest(1, DK::dkEnforcement, "10"), DdRequest(2, DK::dkEnforcement, "10"),
                            DdRequest(3, DK::dkEnforcement, "10"), DdRequest(4, DK::dkEnforcement, "10")};
    same[0].Title.Order = 2;
    same[1].Title.Order = 1;
    same[1].Title.DateFrom = DdD(2025, 2, 1);
    same[2].Title.Order = 1;
    same[3].Title.Order = 1;
    // Id 0 ties with id 3 on order and start and must come first, although it is last in the list.
    same[3].Title.Id = 0;
    const TItemDeductions lines = AllocateWageDeductions(DdC("5000"), {}, DdC("1000"), same);
    EXPECT_EQ(DdLines(lines), QStringLiteral("0:10.00 3:10.00 2:10.00 1:10.00"));
    // Stops the test before the indexing below if a line is missing.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].Kind, DK::dkEnforcement);
    EXPECT_EQ(lines[0].Description, QString::fromUtf8("Egzekucja innych należności"));
    // The allocation leaves both ids at 0; it links a line to its title only through TitleId.
    EXPECT_EQ(lines[0].Id, 0);
    EXPECT_EQ(lines[0].ItemId, 0);
}

TEST(PayrollDeductionsTest, BillAndBenefitAllocations)
{
    // The same three requests serve both modes. Unprotected, enforcement takes all that alimony
    // leaves: 3000 - 500 = 2500. Protected, the free 2000 also stays: 3000 - 500 - 2000 = 500. The
    // advance gives no line in either mode, although 75% of the free amount would still leave it
    // 500 in the protected one.
    const TDeductionRequests bill{DdRequest(3, DK::dkAdvance, "0", "500"), DdRequest(2, DK::dkEnforcement, "0", "10000"),
                                  DdRequest(1, DK::dkAlimony, "500")};
    // Not protected: enforcement up to the whole net, advances ignored.
    EXPECT_EQ(DdLines(AllocateContractDeductions(DdC("3000"), false, {}, DdC("2000"), bill)),
              QStringLiteral("1:500.00 2:2500.00"));
    // Protected like wages: the limits and the free amount.
    EXPECT_EQ(DdLines(AllocateContractDeductions(DdC("3000"), true, {}, DdC("2000"), bill)),
              QStringLiteral("1:500.00 2:500.00"));
    EXPECT_EQ(DdLines(AllocateContractDeductions(DdC("0"), false, {}, {}, bill)), QString());
    EXPECT_EQ(DdLines(AllocateContractDeductions(DdC("3000"), false, {}, {}, {DdRequest(3, DK::dkAdvance, "100")})),
              QString());

    // The percentages are of the gross benefit, while the free amount is held against the net.
    // Enforcement takes a quarter, 2000 × 25% = 500, but from a net of 800 over ten days only 800
    // - 333.33 = 466.67. Alimony takes up to 60%, 1200, which leaves enforcement nothing.
    const struct {
        const char* Name;
        const char* Net;
        const char* Gross;
        // The free amount is prorated by these days, yet 0 days means no deduction at all, not an
        // unprotected benefit.
        int Days;
        std::vector<TDeductionRequest> Requests;
        const char* Lines;
    } cases[] = {
        {"attachment to a quarter", "1800", "2000", 10, {DdRequest(1, DK::dkEnforcement, "0")}, "1:500.00"},
        {"the free part of ten days", "800", "2000", 10, {DdRequest(1, DK::dkEnforcement, "0")}, "1:466.67"},
        {"alimony to 60%, nothing left for the attachment", "1800", "2000", 10,
         {DdRequest(2, DK::dkEnforcement, "0"), DdRequest(1, DK::dkAlimony, "0")}, "1:1200.00"},
        {"alimony within its title", "1800", "2000", 30,
         {DdRequest(2, DK::dkEnforcement, "0"), DdRequest(1, DK::dkAlimony, "300", "0", "0", "100")},
         "1:200.00 2:500.00"},
        {"advances pass over", "1800", "2000", 10, {DdRequest(1, DK::dkAdvance, "100", "100")}, ""},
        {"no days", "1800", "2000", 0, {DdRequest(1, DK::dkEnforcement, "0")}, ""},
    };
    for (const auto& k : cases) {
        const TDeductionRequests requests(k.Requests.begin(), k.Requests.end());
        // The last amount, 1000, is the free amount that binds enforcement here: ten days of it
        // are the 333.33 kept in the second row.
        EXPECT_EQ(DdLines(AllocateBenefitDeductions(DdC(k.Net), DdC(k.Gross), k.Days, DdC("500"), DdC("1000"), requests)),
                  QString::fromLatin1(k.Lines))
            << k.Name;
    }
    // A zero in the first of the two free amounts blocks the deduction entirely, even for
    // enforcement, so a missing rate is not read as no protection.
    EXPECT_TRUE(AllocateBenefitDeductions(DdC("1800"), DdC("2000"), 10, Currency(), DdC("1000"),
                                          {DdRequest(1, DK::dkEnforcement, "0")})
                    .isEmpty());
    const TItemDeductions lines = AllocateBenefitDeductions(DdC("1800"), DdC("2000"), 10, DdC("500"), DdC("1000"),
                                                            {DdRequest(1, DK::dkEnforcement, "0")});
    ASSERT_EQ(lines.size(), 1);
    // The suffix tells a deduction from a benefit apart from one taken from wages under the same
    // title.
    EXPECT_EQ(lines[0].Description, QString::fromUtf8("Egzekucja innych należności - z zasiłku"));
}
