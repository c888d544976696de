// The pay-component dictionary's records: seniority percentages, the amount rule, texts and validation.

#include "payroll/model/uPayComponentTemplate.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Amounts are written as text so that values such as 4333.35 are exact decimals and not rounded
// doubles; the rounding tests depend on that. The separator is a point, while the captions print a
// comma.
Currency Pc(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// APercent is the rate for one year and AFrom the years needed before anything is paid. An AMax of
// "0" means no upper limit, not a limit of zero.
TPayComponentTemplate Seniority(const char* APercent, int AFrom, const char* AMax)
{
    TPayComponentTemplate t = NewPayComponentTemplate(1, TPayComponentKind::pckAllowance);
    t.Name = QStringLiteral("Dodatek stażowy");
    t.Method = TPayComponentMethod::pcmSeniority;
    t.Percent = Pc(APercent);
    t.SeniorityFrom = AFrom;
    t.PercentMax = Pc(AMax);
    return t;
}

TEST(PayComponentTemplateTest, SeniorityPercentFollowsThresholdAndCap)
{
    // Once the threshold is reached all years count, not just those above it: 5 years give 5%,
    // while 4 give nothing. At 25 years the product is 25%, cut to 20%. The open template has no
    // threshold and no cap, so 10 years give 10 × 2.5 = 25%.
    const TPayComponentTemplate capped = Seniority("1", 5, "20");
    const TPayComponentTemplate open = Seniority("2.5", 0, "0");
    const struct {
        const TPayComponentTemplate* Template;
        int Years;
        const char* Percent;
    } cases[] = {
        {&capped, 4, "0"}, {&capped, 5, "5"}, {&capped, 25, "20"}, {&capped, 30, "20"},
        {&open, 0, "0"},   {&open, 1, "2.5"}, {&open, 10, "25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Template->SeniorityPercentFor(c.Years), Pc(c.Percent)) << c.Template->Percent.ToDouble() << " × " << c.Years;
        TContractPayComponent component;
        // Carries method, rate, threshold and cap over to the contract's component, so both must
        // give the same percentage for each row.
        component.AssignTemplate(*c.Template);
        EXPECT_EQ(component.PercentFor(c.Years), Pc(c.Percent)) << "the contract's component reads the template's rule";
    }
    EXPECT_EQ(capped.Caption(), QStringLiteral("Dodatek stażowy (dodatek; 1% za rok stażu od 5 lat, najwyżej 20%)"));
    // A zero cap is left out of the text. After "od" one year takes "roku" and two take "lat",
    // forms different from those used when years are merely counted.
    EXPECT_EQ(PaySeniorityText(Pc("1"), 1, Currency()), QStringLiteral("1% za rok stażu od 1 roku"));
    EXPECT_EQ(PaySeniorityText(Pc("1.25"), 2, Currency()), QStringLiteral("1,25% za rok stażu od 2 lat"));
}

// The results are compared to the grosz, so a change in the rounding rule or an extra rounding on
// the way shows up here.
TEST(PayComponentTemplateTest, AmountsRoundOnceToTheGroszHalvesAwayFromZero)
{
    TContractPayComponent percent;
    percent.Method = TPayComponentMethod::pcmBasicPercent;
    percent.Percent = Pc("10");
    // 10% of 4333.35 is 433.335, which goes up to 433.34. Rounding halves to even would give the
    // same, so this row alone does not settle the rule.
    EXPECT_EQ(percent.AmountFor(Pc("4333.35"), 0), Pc("433.34"));
    // The deciding case: 433.325 must become 433.33, where rounding halves to even would give
    // 433.32.
    EXPECT_EQ(percent.AmountFor(Pc("4333.25"), 0), Pc("433.33")) << "433.325";
    TContractPayComponent seniority;
    seniority.AssignTemplate(Seniority("1", 5, "20"));
    // Seven years at 1% make 7%, and 7% of 5000 is 350. Three years are below the threshold of 5,
    // so the amount is zero.
    EXPECT_EQ(seniority.AmountFor(Pc("5000"), 7), Pc("350.00"));
    EXPECT_EQ(seniority.AmountFor(Pc("5000"), 3), Currency());
    // The method is left at its default, a fixed amount, so neither the basic salary nor the 20
    // years may change the 250.
    TContractPayComponent amount;
    amount.Amount = Pc("250");
    EXPECT_EQ(amount.AmountFor(Pc("5000"), 20), Pc("250"));

    // The years are settled at this step: the payroll component gets the finished 7%, not the
    // yearly rate of 1%, so later stages need not know the seniority.
    const TPayrollContractComponent forMonth = seniority.ToPayrollComponent(7);
    EXPECT_EQ(forMonth.Percent, Pc("7"));
    EXPECT_EQ(forMonth.Component.Amount, Currency()) << "a percentage component gets its amount from the basic salary";
    EXPECT_TRUE(forMonth.Component.Auto);
}

TEST(PayComponentTemplateTest, TextsOfMethodsAndPeriods)
{
    TPayComponentTemplate t = NewPayComponentTemplate(1, TPayComponentKind::pckBonus);
    t.Name = QStringLiteral("Premia uznaniowa");
    // The percentage is still zero, and the caption then names the method without a number. Once
    // it is set the number is printed with a decimal comma.
    t.Method = TPayComponentMethod::pcmBasicPercent;
    EXPECT_EQ(t.Caption(), QStringLiteral("Premia uznaniowa (premia; % wynagrodzenia zasadniczego)"));
    t.Percent = Pc("12.5");
    EXPECT_EQ(t.Caption(), QStringLiteral("Premia uznaniowa (premia; 12,5% wynagrodzenia zasadniczego)"));
    // A fixed amount adds nothing to the caption, so just the name and the kind remain.
    t.Method = TPayComponentMethod::pcmAmount;
    t.Percent = Currency();
    EXPECT_EQ(t.Caption(), QStringLiteral("Premia uznaniowa (premia)"));

    // Without dates the component lasts as long as the contract, which is why even a day in 1999
    // counts as active.
    TContractPayComponent c;
    EXPECT_EQ(c.PeriodText(), QStringLiteral("cały okres umowy"));
    EXPECT_TRUE(c.ActiveOn(EncodeDate(1999, 1, 1)));
    c.ValidFrom = EncodeDate(2025, 3, 1);
    EXPECT_FALSE(c.ActiveOn(EncodeDate(2025, 2, 28)));
    // The ranges share one day, 1 March. The end carries a time of 8:00, so the check also has to
    // work for a value that is not a bare date.
    EXPECT_TRUE(c.Overlaps(EncodeDate(2025, 2, 1), EncodeDateTime(2025, 3, 1, 8, 0, 0, 0)));
    // The last day is inclusive: the component is over from 1 April.
    c.ValidTo = EncodeDate(2025, 3, 31);
    EXPECT_FALSE(c.ActiveOn(EncodeDate(2025, 4, 1)));
    EXPECT_TRUE(c.PeriodText().startsWith(QStringLiteral("od "))) << c.PeriodText().toStdString();
    EXPECT_TRUE(c.PeriodText().contains(QStringLiteral(" do ")));

    TPayComponentTemplates list;
    // Number 2 is inactive. It drops out of the plain list but returns when its Id is passed as
    // the one in use, so an old component can be edited without losing its template.
    for (const auto& [id, active] : {std::pair{1, true}, std::pair{2, false}, std::pair{3, true}}) {
        TPayComponentTemplate x = NewPayComponentTemplate(1, TPayComponentKind::pckAward);
        x.Id = id;
        x.Name = QStringLiteral("Nagroda %1").arg(id);
        x.Active = active;
        TPayComponentTemplateArrayHelper::Add(list, x);
    }
    EXPECT_EQ(ActiveTemplates(list, 0).size(), 2);
    EXPECT_EQ(ActiveTemplates(list, 2).size(), 3) << "the template a component already uses stays offered";
    // The name is compared without outer spaces and without regard to case. The result is a
    // position counted from 0, so the third template gives 2.
    EXPECT_EQ(TPayComponentTemplateArrayHelper::IndexOfName(list, QStringLiteral("  nagroda 3 ")), 2);
    // IndexOf searches by Id, and an unknown one gives -1.
    EXPECT_EQ(TPayComponentTemplateArrayHelper::IndexOf(list, 9), -1);
}

TEST(PayComponentTemplateTest, NewTemplatesTakeTheFlagsOfTheirKind)
{
    // Fixed is set for allowances alone, and SicknessBase for bonuses and allowances. A template
    // starts with these values, so changing them alters what each newly created entry of that kind
    // brings into payroll.
    const struct {
        TPayComponentKind Kind;
        bool Fixed, Sickness;
    } kinds[] = {{TPayComponentKind::pckBonus, false, true},
                 {TPayComponentKind::pckAllowance, true, true},
                 {TPayComponentKind::pckAward, false, false},
                 {TPayComponentKind::pckOther, false, false}};
    for (const auto& k : kinds) {
        const TPayComponentTemplate t = NewPayComponentTemplate(4, k.Kind);
        EXPECT_EQ(t.Fixed, k.Fixed) << int(k.Kind);
        EXPECT_EQ(t.SicknessBase, k.Sickness) << int(k.Kind);
        // These three do not depend on the kind.
        EXPECT_TRUE(t.Zus && t.Pit && t.Active);
        EXPECT_EQ(t.Method, TPayComponentMethod::pcmAmount);
    }
    EXPECT_EQ(TemplateComponentKinds().size(), 4);
    // Basic salary comes from the employment contract, so it must not be offered as a dictionary
    // entry.
    EXPECT_FALSE(IsTemplateComponentKind(TPayComponentKind::pckBasic));
}

// One message comes back even when several things are wrong, so the order of the checks is part of
// what is tested.
TEST(PayComponentTemplateTest, ValidationNamesTheFirstFaultAndItsField)
{
    using F = TPayrollField;
    // Called anew for each case, so no change leaks into the next one.
    const auto valid = [] {
        TPayComponentTemplate t = NewPayComponentTemplate(1, TPayComponentKind::pckAllowance);
        t.Name = QStringLiteral("Dodatek funkcyjny");
        return t;
    };
    // The case without a company also clears the name, which proves that the company is checked
    // first. Limits are tried on both sides where it matters: 100 characters inside spaces pass,
    // 101 do not, and a cap equal to one year's rate passes while 0.5 against a rate of 1 does
    // not. A cap of 0 stays allowed, as it means no limit.
    const struct {
        const char* What;
        std::function<void(TPayComponentTemplate&)> Change;
        F Field;
        const char* Message;
    } cases[] = {
        {"valid", [](TPayComponentTemplate&) {}, F::pfNone, ""},
        {"no company", [](TPayComponentTemplate& t) { t.CompanyId = 0; t.Name.clear(); }, F::pfNone, "Składnik słownika wymaga firmy."},
        {"blank name", [](TPayComponentTemplate& t) { t.Name = QStringLiteral("   "); }, F::pfComponentName, "Podaj nazwę składnika wynagrodzenia."},
        {"100 characters", [](TPayComponentTemplate& t) { t.Name = QStringLiteral(" %1 ").arg(QString(100, u'x')); }, F::pfNone, ""},
        {"101 characters", [](TPayComponentTemplate& t) { t.Name = QString(101, u'x'); }, F::pfComponentName, "Nazwa składnika: najwyżej 100 znaków."},
        {"basic salary kind", [](TPayComponentTemplate& t) { t.Kind = TPayComponentKind::pckBasic; }, F::pfComponentName,
         "W słowniku są premie, dodatki, nagrody i inne składniki - wynagrodzenie zasadnicze wynika z umowy o pracę, a składniki wyliczane "
         "(choroba, urlop, nadgodziny) - z nieobecności i godzin."},
        {"amount too high", [](TPayComponentTemplate& t) { t.Amount = Pc("9999999.01"); }, F::pfComponentAmount, "Kwota podpowiadana: od 0 do 9 999 999 zł."},
        {"basic percent above 1000",
         [](TPayComponentTemplate& t) {
             // Both fields are needed: the percentage limit is tied to this method, and 1000.01 is
             // the smallest step in grosze above it.
             t.Method = TPayComponentMethod::pcmBasicPercent;
             t.Percent = Pc("1000.01");
         },
         F::pfComponentAmount, "% wynagrodzenia zasadniczego podpowiadany w umowie: od 0 do 1000%."},
        {"seniority without percent", [](TPayComponentTemplate& t) { t = Seniority("0", 0, "0"); }, F::pfComponentAmount,
         "Podaj % za każdy rok stażu (najwyżej 100%)."},
        {"seniority from 51 years", [](TPayComponentTemplate& t) { t = Seniority("1", 51, "0"); }, F::pfComponentAmount,
         "Staż, od którego przysługuje dodatek: od 0 do 50 lat."},
        {"maximum above 1000", [](TPayComponentTemplate& t) { t = Seniority("1", 5, "1001"); }, F::pfComponentAmount,
         "Najwyższy %: od 0 (bez ograniczenia) do 1000%."},
        {"maximum below one year", [](TPayComponentTemplate& t) { t = Seniority("1", 5, "0.5"); }, F::pfComponentAmount,
         "Najwyższy % jest mniejszy niż % za jeden rok stażu."},
        {"maximum equal to one year", [](TPayComponentTemplate& t) { t = Seniority("1", 5, "1"); }, F::pfNone, ""},
        {"long notes", [](TPayComponentTemplate& t) { t.Notes = QString(501, u'u'); }, F::pfNone, "Uwagi: najwyżej 500 znaków."},
    };
    for (const auto& c : cases) {
        TPayComponentTemplate t = valid();
        c.Change(t);
        const TPayrollValidationResult r = ValidatePayComponentTemplate(t);
        EXPECT_EQ(r.Message, QString::fromUtf8(c.Message)) << c.What;
        // An empty expected message means a valid record. Valid needs its own check, since a
        // missing company and overlong notes are faults that still report pfNone as their field.
        EXPECT_EQ(r.Valid, *c.Message == '\0') << c.What;
        EXPECT_EQ(r.Field, c.Field) << c.What;
    }
}

TEST(PayComponentTemplateTest, ContractComponentValidationChecksAmountAndDatesAgainstTheContract)
{
    using F = TPayrollField;
    // Gives the dates the component is measured against: 1 February to 31 December 2025.
    TEmploymentContract contract;
    contract.StartDate = EncodeDate(2025, 2, 1);
    contract.EndDate = EncodeDate(2025, 12, 31);
    // Has no dates and keeps the default method, so it lasts for the whole contract and needs an
    // amount above zero, here 300.
    const auto valid = [] {
        TContractPayComponent c;
        c.ContractId = 5;
        c.TemplateId = 7;
        c.Amount = Pc("300");
        return c;
    };
    // The date cases lie one day outside the limits: an end on 31 January, the day before work
    // starts, and a start on 1 January 2026, the day after the contract ends. The field tells
    // which date to correct, pfDateTo or pfDateFrom.
    const struct {
        const char* What;
        std::function<void(TContractPayComponent&)> Change;
        F Field;
        const char* Message;
    } cases[] = {
        {"valid", [](TContractPayComponent&) {}, F::pfNone, ""},
        {"no contract", [](TContractPayComponent& c) { c.ContractId = 0; }, F::pfNone, "Składnik wymaga zapisanej umowy o pracę."},
        {"no template", [](TContractPayComponent& c) { c.TemplateId = 0; }, F::pfComponentName, "Wybierz składnik ze słownika składników wynagrodzenia."},
        {"no amount", [](TContractPayComponent& c) { c.Amount = Currency(); }, F::pfComponentAmount, "Podaj kwotę składnika za pełny miesiąc."},
        {"amount too high", [](TContractPayComponent& c) { c.Amount = Pc("10000000"); }, F::pfComponentAmount, "Kwota składnika: najwyżej 9 999 999 zł."},
        {"percent of 0",
         [](TContractPayComponent& c) {
             // Percent is never filled in, so it is zero, and with this method that is the fault
             // reported. The amount is cleared as well but is not asked for.
             c.Method = TPayComponentMethod::pcmBasicPercent;
             c.Amount = Currency();
         },
         F::pfComponentAmount, "Podaj % wynagrodzenia zasadniczego (najwyżej 1000%)."},
        {"seniority needs no amount",
         [](TContractPayComponent& c) {
             // Passes with neither an amount nor a percentage, so the checks of the other two
             // methods must not be applied to it.
             c.Method = TPayComponentMethod::pcmSeniority;
             c.Amount = Currency();
         },
         F::pfNone, ""},
        {"to before from",
         [](TContractPayComponent& c) {
             // Both days lie within the contract, so their order is the one thing wrong.
             c.ValidFrom = EncodeDate(2025, 5, 2);
             c.ValidTo = EncodeDate(2025, 5, 1);
         },
         F::pfDateTo, "Dzień „do” jest wcześniejszy niż dzień „od”."},
        {"ends before the work starts", [](TContractPayComponent& c) { c.ValidTo = EncodeDate(2025, 1, 31); }, F::pfDateTo,
         "Składnik kończy się przed rozpoczęciem pracy z umowy."},
        {"starts after the contract", [](TContractPayComponent& c) { c.ValidFrom = EncodeDate(2026, 1, 1); }, F::pfDateFrom,
         "Składnik zaczyna się po zakończeniu umowy."},
    };
    for (const auto& c : cases) {
        TContractPayComponent component = valid();
        c.Change(component);
        const TPayrollValidationResult r = ValidateContractPayComponent(component, contract);
        EXPECT_EQ(r.Message, QString::fromUtf8(c.Message)) << c.What;
        EXPECT_EQ(r.Field, c.Field) << c.What;
    }
}

} // namespace
