/*
 * Runs the CIT-8 return through its life without a database: an input for one tax year is built in
 * memory, NewKrCit8Return makes an empty return on the form valid for that year, FillKrCit8Return
 * computes its positions, and CheckKrCit8Return looks for faults in what it holds. Filling has to
 * come before the positions are read, while the check takes only the form and the return, so a
 * test can spoil a single value and check again without refilling. Positions are compared as
 * stored text, with a dot before the groszy and no decimals where the form wants full zlotys. The
 * expected issue texts are compared literally, so rewording a message breaks these tests.
 */
#include "ledger/cit/uKrCit8Builder.h"

#include "CitTestSupport.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// A calendar year 2025 of a company with other-source revenue and costs from the books.
TKrCit8Input Year2025(const char* ARevenue, const char* ACosts)
{
    // The dashes in the NIP and the spaces around the name are deliberate: the first fill test
    // expects both cleaned, as 5260250274 and "Alfa sp. z o.o.". The NIP has to be a valid one,
    // since the check test starts from a return without findings: its weighted sum is 169, which
    // leaves 4 modulo 11, its last digit.
    TKrCit8Input i;
    InitCompany(i.Company, TCompanyKind::ckBusiness);
    i.Company.Nip = QStringLiteral("526-025-02-74");
    i.Company.Name = QStringLiteral("  Alfa sp. z o.o. ");
    InitKrYear(i.Year, 1, D(2025, 1, 1), D(2025, 12, 31));
    i.Year.Id = 5;
    InitKrCitSettings(i.Data.Settings, 1, 5);
    i.Data.TaxYear = 2025;
    i.Data.RevenueOperating = Zl(ARevenue);
    i.Data.CostsOperating = Zl(ACosts);
    return i;
}

TKrCit8Return Fresh(const TKrCit8Input& AInput)
{
    return NewKrCit8Return(AInput);
}

QString V(const TKrCit8Return& AReturn, const char* AKey)
{
    // A position without a value reads as an empty string, and Qt compares null and empty strings
    // as equal, so an expected "" or QString() means "nothing entered here".
    return KrCit8ValueOf(AReturn.Values, QString::fromLatin1(AKey));
}

TKrCitLoss OperatingLoss(int AYear, const char* AAmount)
{
    // The source of revenue is left as InitKrCitLoss sets it; the schedule test below counts these
    // losses under other sources.
    TKrCitLoss l;
    InitKrCitLoss(l, 1);
    l.LossYear = AYear;
    l.Amount = Zl(AAmount);
    return l;
}

TEST(KrCit8FillTest, AYearOfOtherSourcesAtTheStandardAndTheReducedRate)
{
    // Income is 1000000 - 800000 = 200000 and the tax at 19% is 38000. There are no advances, so
    // the whole 38000 is left to pay in P_259.
    TKrCit8Input in = Year2025("1000000", "800000");
    TKrCit8Return r = Fresh(in);
    EXPECT_EQ(r.FormName, QStringLiteral("CIT-8 (34)"));
    const TKrCit8Issues issues = FillKrCit8Return(Form34(), in, r);
    EXPECT_FALSE(KrCit8HasErrors(issues));
    // Rows with an empty value matter as much as the others: they prove that P_8, P_140 and P_248
    // stay blank in a plain filing at the standard rate. The same 200000 appears with groszy up to
    // P_131 and in full zlotys from P_138 on.
    const struct {
        const char* Key;
        const char* Value;
    } standard[] = {
        {"Podmiot.NIP", "5260250274"}, {"Podmiot.PelnaNazwa", "Alfa sp. z o.o."}, {"Podmiot.KodKraju", "PL"},
        {"P_53", "1000000.00"}, {"P_61", "1000000.00"}, {"P_63", "800000.00"}, {"P_77", "800000.00"},
        {"P_79", "200000.00"},  {"P_85", "200000.00"},  {"P_95", "200000.00"}, {"P_114", "200000.00"},
        {"P_120", "200000.00"}, {"P_131", "200000.00"}, {"P_138", "200000"},   {"P_139", "200000"},
        {"P_142_1", "1"},       {"P_143", "38000.00"},  {"P_146", "38000.00"}, {"P_148", "38000"},
        {"P_26", "3"},          {"P_247", "38000"},     {"P_259", "38000"},    {"P_315", "2"},
        {"P_33", "2"},          {"P_8", ""},            {"P_140", ""},         {"P_248", ""},
    };
    for (const auto& c : standard)
        EXPECT_EQ(V(r, c.Key), QString::fromUtf8(c.Value)) << c.Key;

    // Revenue of 1000000 is within the limit of 9000000, so the 9% rate holds: the base moves from
    // P_139 to P_140 and the tax is 200000 * 9% = 18000.
    in.Data.Settings.Rate = KrCitRateReduced;
    in.Data.Settings.RevenueLimit = Zl("9000000");
    r = Fresh(in);
    FillKrCit8Return(Form34(), in, r);
    EXPECT_EQ(V(r, "P_139"), QString());
    EXPECT_EQ(V(r, "P_140"), QStringLiteral("200000"));
    EXPECT_EQ(V(r, "P_142_2"), QStringLiteral("1"));
    EXPECT_EQ(V(r, "P_144"), QStringLiteral("18000.00"));
    EXPECT_EQ(V(r, "P_148"), QStringLiteral("18000"));

    // The settings still ask for the reduced rate, but revenue of 1000000 is now above the limit
    // of 900000. The fill falls back to 19%, giving 38000 again, and reports the change of rate as
    // an issue instead of throwing. The return is not renewed here, so this also covers refilling
    // over older results.
    in.Data.Settings.RevenueLimit = Zl("900000");
    const TKrCit8Issues over = FillKrCit8Return(Form34(), in, r);
    EXPECT_EQ(V(r, "P_148"), QStringLiteral("38000"));
    EXPECT_TRUE(KrCit8IssueTexts(over).contains(
        QStringLiteral("Przychody roku (1 000 000,00 zł) przekraczają limit stawki 9% (900 000 zł) - podatek według stawki 19%.")))
        << KrCit8IssueTexts(over).join(u'|').toStdString();
}

TEST(KrCit8FillTest, HandEnteredValuesWinAndGoWhenUnmarked)
{
    const TKrCit8Input in = Year2025("1000000", "800000");
    TKrCit8Return r = Fresh(in);
    // The typed amount replaces the books' 1000000 and feeds the positions that depend on it:
    // 500000 - 800000 gives a loss of 300000 in P_81 and no tax.
    r.SetManualValue(QStringLiteral("P_53"), QStringLiteral("500000.00"));
    KrCit8SetValue(r.Values, QStringLiteral("P_999"), QStringLiteral("7")); // computed once, gone on refilling
    // Not marked as typed either, yet it must outlive the refill, because the address is taxpayer
    // data and not a computed position.
    KrCit8SetValue(r.Values, QStringLiteral("Podmiot.Gmina"), QStringLiteral("Warszawa"));
    FillKrCit8Return(Form34(), in, r);
    EXPECT_EQ(V(r, "P_53"), QStringLiteral("500000.00"));
    EXPECT_EQ(V(r, "P_61"), QStringLiteral("500000.00"));
    EXPECT_EQ(V(r, "P_81"), QStringLiteral("300000.00"));
    EXPECT_EQ(V(r, "P_148"), QStringLiteral("0"));
    EXPECT_EQ(V(r, "P_999"), QString());
    EXPECT_EQ(V(r, "Podmiot.Gmina"), QStringLiteral("Warszawa"));
    // Without the mark the next fill takes the revenue from the input again, so P_61 returns to
    // 1000000.00.
    r.SetManual(QStringLiteral("P_53"), false);
    FillKrCit8Return(Form34(), in, r);
    EXPECT_EQ(V(r, "P_61"), QStringLiteral("1000000.00"));

    // A typed P_8 of a filing not marked as typed is dropped; the check names it while it stands.
    KrCit8SetValue(r.Values, QStringLiteral("P_8"), QStringLiteral("1"));
    EXPECT_TRUE(KrCit8IssueTexts(CheckKrCit8Return(Form34(), r))
                    .contains(QStringLiteral("Rodzaj korekty (poz. 8) wypełnia się tylko w korekcie zeznania.")));
    // A ready state and some XML are planted so that their loss shows: refilling puts the return
    // back to draft and empties the XML, which would otherwise describe older values.
    r.State = c8sReady;
    r.Xml = QStringLiteral("<x/>");
    FillKrCit8Return(Form34(), in, r);
    EXPECT_EQ(V(r, "P_8"), QString());
    EXPECT_EQ(r.State, c8sDraft);
    EXPECT_TRUE(r.Xml.isEmpty());
    // The previous fill has just removed P_8, so the "1" expected here is the fill's own default
    // for a correction and not the value typed earlier.
    r.Purpose = c8pCorrection;
    FillKrCit8Return(Form34(), in, r);
    EXPECT_EQ(V(r, "P_8"), QStringLiteral("1"));
}

TEST(KrCit8FillTest, LossesOfEarlierYearsGoToTheScheduleAtMostFiveASource)
{
    // Income is 1000000 and the losses add up to 1200000. The older one is used in full (800000),
    // the 2023 one only up to the income left (200000), so the deduction stops at 1000000 and the
    // tax is 0.
    TKrCit8Input in = Year2025("1000000", "0");
    in.Data.Losses = {OperatingLoss(2021, "800000"), OperatingLoss(2023, "400000")};
    TKrCit8Return r = Fresh(in);
    FillKrCit8Return(Form34(), in, r);
    EXPECT_EQ(V(r, "CIT-8/O.P_120"), QStringLiteral("2021"));
    EXPECT_EQ(V(r, "CIT-8/O.P_121"), QStringLiteral("800000.00"));
    EXPECT_EQ(V(r, "CIT-8/O.P_123"), QStringLiteral("800000.00"));
    EXPECT_EQ(V(r, "CIT-8/O.P_124"), QStringLiteral("2023"));
    EXPECT_EQ(V(r, "CIT-8/O.P_127"), QStringLiteral("200000.00"));
    EXPECT_EQ(V(r, "CIT-8/O.P_140"), QStringLiteral("1000000.00"));
    EXPECT_EQ(V(r, "P_109"), QStringLiteral("1000000.00"));
    EXPECT_EQ(V(r, "P_40"), QStringLiteral("1")) << "the schedule's flag";
    EXPECT_EQ(V(r, "P_148"), QStringLiteral("0"));

    // Five losses from 2020 to 2024 fill the schedule, and a second one for 2024 makes six. The
    // limit therefore counts entries, not different years.
    in.Data.Losses.clear();
    for (int y = 2020; y <= 2024; ++y)
        in.Data.Losses.append(OperatingLoss(y, "1000"));
    in.Data.Losses.append(OperatingLoss(2024, "1000"));
    // The return still holds the values of the successful fill above, so the comparison after the
    // exception would reveal a fill that wrote some positions before it failed.
    const TKrCit8Return before = r;
    EXPECT_EQ(MessageOf<EKrCit8Error>([&] { FillKrCit8Return(Form34(), in, r); }),
              QStringLiteral("Załącznik CIT-8/O mieści 5 strat z lat ubiegłych (inne źródła przychodów), odliczanych jest 6."));
    EXPECT_EQ(r.ValuesJson(), before.ValuesJson()) << "a failed fill leaves the return";
}

TEST(KrCit8FillTest, AdvancesAndTheSettlement)
{
    TKrCit8Input in = Year2025("1000000", "800000");
    in.Data.Settings.AdvanceMode = kamQuarterly;
    // One variable serves both advances, as append stores a copy. A quarter is numbered by its
    // last month, 3 and then 6. The second advance has Id 0 and the calculated state, which the
    // fill reports as not saved while still using its amount.
    TKrCitAdvance a;
    a.Id = 1;
    a.PeriodNumber = 3;
    a.PeriodKind = kpkQuarter;
    a.DateFrom = D(2025, 1, 1);
    a.DateTo = D(2025, 3, 31);
    a.ToPay = Zl("3000");
    a.State = kasSaved;
    in.Advances.append(a);
    a.Id = 0;
    a.PeriodNumber = 6;
    a.DateFrom = D(2025, 4, 1);
    a.DateTo = D(2025, 6, 30);
    a.ToPay = Zl("37000");
    a.State = kasCalculated;
    in.Advances.append(a);
    TKrCit8Return r = Fresh(in);
    const QStringList warnings = KrCit8IssueTexts(FillKrCit8Return(Form34(), in, r));
    // The first advance is saved but not paid, so its amount due is 3000 and its paid amount 0.
    // Key 24 carries the sum, 3000 + 37000 = 40000.
    EXPECT_EQ(V(r, KrCit8AdvanceKey(3, 0).toLatin1()), QStringLiteral("3000"));
    EXPECT_EQ(V(r, KrCit8AdvanceKey(3, 3).toLatin1()), QStringLiteral("0"));
    EXPECT_EQ(V(r, KrCit8AdvanceKey(24, 0).toLatin1()), QStringLiteral("40000"));
    EXPECT_TRUE(warnings.contains(QStringLiteral("Zaliczka za I kwartał 2025 nie jest oznaczona jako zapłacona - zaliczka zapłacona 0 zł.")))
        << warnings.join(u'|').toStdString();
    EXPECT_TRUE(warnings.contains(QStringLiteral("Zaliczka za II kwartał 2025 nie jest zapisana - w zeznaniu kwota wyliczona (37 000 zł).")));
    // Advances due of 40000 exceed the tax of 38000, so the difference of 2000 goes to P_248 and
    // its counterpart P_247 stays blank.
    EXPECT_EQ(V(r, "P_248"), QStringLiteral("2000"));
    EXPECT_EQ(V(r, "P_247"), QString());
    EXPECT_EQ(V(r, "P_28"), QStringLiteral("1"));

    // With both advances paid, P_250 shows 40000 and the overpayment is 40000 - 38000 = 2000 in
    // P_260, with nothing left to pay in P_259.
    in.Advances[0].State = kasPaid;
    in.Advances[1].State = kasPaid;
    in.Advances[1].Id = 2;
    FillKrCit8Return(Form34(), in, r);
    EXPECT_EQ(V(r, "P_250"), QStringLiteral("40000"));
    EXPECT_EQ(V(r, "P_260"), QStringLiteral("2000"));
    EXPECT_EQ(V(r, "P_259"), QString());

    // The fill also obeys a typed choice, not just typed amounts: with P_26 set to 1 it leaves
    // both P_247 and P_248 blank.
    r.SetManualValue(QStringLiteral("P_26"), QStringLiteral("1"));
    FillKrCit8Return(Form34(), in, r);
    EXPECT_EQ(V(r, "P_247"), QString());
    EXPECT_EQ(V(r, "P_248"), QString());
}

TEST(KrCit8FillTest, ALossInBothSources)
{
    // Each source is settled on its own: 1000 - 3000 is a loss of 2000 in P_81, 100 - 600 a loss
    // of 500 in P_80, and P_115 adds them to 2500.
    TKrCit8Input in = Year2025("1000", "3000");
    in.Data.RevenueCapital = Zl("100");
    in.Data.CostsCapital = Zl("600");
    TKrCit8Return r = Fresh(in);
    FillKrCit8Return(Form34(), in, r);
    EXPECT_EQ(V(r, "P_80"), QStringLiteral("500.00"));
    EXPECT_EQ(V(r, "P_81"), QStringLiteral("2000.00"));
    EXPECT_EQ(V(r, "P_115"), QStringLiteral("2500.00"));
    EXPECT_EQ(V(r, "P_138"), QStringLiteral("0"));
    EXPECT_EQ(V(r, "P_148"), QStringLiteral("0"));

    // Capital revenue now equals its costs, so that source adds nothing and P_115 drops to 2000.
    in.Data.RevenueCapital = Zl("600");
    FillKrCit8Return(Form34(), in, r);
    EXPECT_EQ(V(r, "P_115"), QStringLiteral("2000.00")) << "a loss of one source only";
}

TEST(KrCit8CheckTest, TaxpayerTemplateAndPositions)
{
    // The fill gives no address or tax office here, so they are written by hand afterwards. The
    // result must have no findings at all, because the cases below compare the first issue and an
    // older fault could hide the expected one.
    const TKrCit8Input in = Year2025("1000", "0");
    TKrCit8Return good = Fresh(in);
    FillKrCit8Return(Form34(), in, good);
    const struct {
        const char* Key;
        const char* Value;
    } address[] = {{"Naglowek.KodUrzedu", "1471"},      {"Podmiot.Wojewodztwo", "MAZOWIECKIE"}, {"Podmiot.Powiat", "Warszawa"},
                   {"Podmiot.Gmina", "Warszawa"},       {"Podmiot.NrDomu", "1"},                {"Podmiot.Miejscowosc", "Warszawa"},
                   {"Podmiot.KodPocztowy", "00-950"}};
    for (const auto& a : address)
        KrCit8SetValue(good.Values, QString::fromLatin1(a.Key), QString::fromUtf8(a.Value));
    EXPECT_TRUE(CheckKrCit8Return(Form34(), good).isEmpty()) << KrCit8IssueTexts(CheckKrCit8Return(Form34(), good)).join(u'|').toStdString();

    // Each row spoils one value. The office code is tried with a trailing newline and with Arabic
    // digits, which a loose pattern or a Unicode digit test would let through. The NIP has ten
    // digits but a weighted sum of 230, which leaves 10 modulo 11, and no control digit can match
    // that. "12,5" fails because stored amounts use a dot, "12.50" because P_148 takes full
    // zlotys.
    const struct {
        const char* Key;
        const char* Value;
        const char* Finding;
    } cases[] = {
        {"Podmiot.Gmina", "", "Adres siedziby: brak pola „gmina” (dane podatnika)."},
        {"Naglowek.KodUrzedu", "1234\n", "Wybierz urząd skarbowy (dane podatnika)."},
        {"Naglowek.KodUrzedu", "١٢٣٤", "Wybierz urząd skarbowy (dane podatnika)."},
        {"Podmiot.KodPocztowy", "00950", "Adres siedziby: kod pocztowy w postaci 00-000 (dane podatnika)."},
        {"Podmiot.NIP", "1234567890", "Niepoprawny NIP podatnika (1234567890) - popraw dane firmy."},
        {"P_8", "1", "Rodzaj korekty (poz. 8) wypełnia się tylko w korekcie zeznania."},
        {"CIT-8/O.P_999", "1", "Pozycja CIT-8/O.P_999 nie należy do wzoru CIT-8 (34)."},
        {"P_148", "12,5", "Pozycja P_148: „12,5” nie jest kwotą."},
        {"P_148", "12.50", "Pozycja P_148: kwota w pełnych złotych."},
        {"P_143", "-1.00", "Pozycja P_143: kwota nie może być ujemna."},
        {"P_26", "x", "Pozycja P_26: „x” nie jest liczbą."},
        {"CIT-8/O.P_154", "10.00", "CIT-8/O: inne odliczenia od dochodu (poz. 154/155) wymagają tytułu (poz. 153)."},
    };
    for (const auto& c : cases) {
        // A new copy for every row keeps the faults from piling up.
        TKrCit8Return r = good;
        KrCit8SetValue(r.Values, QString::fromLatin1(c.Key), QString::fromUtf8(c.Value));
        const TKrCit8Issues issues = CheckKrCit8Return(Form34(), r);
        ASSERT_FALSE(issues.isEmpty()) << c.Key;
        EXPECT_TRUE(issues[0].IsError);
        EXPECT_EQ(issues[0].Text, QString::fromUtf8(c.Finding)) << c.Key;
    }

    // Commune and post code, both required of a Polish address, may be absent once the country is
    // another one.
    TKrCit8Return foreign = good;
    KrCit8SetValue(foreign.Values, QStringLiteral("Podmiot.KodKraju"), QStringLiteral("DE"));
    KrCit8ClearValue(foreign.Values, QStringLiteral("Podmiot.Gmina"));
    KrCit8ClearValue(foreign.Values, QStringLiteral("Podmiot.KodPocztowy"));
    EXPECT_TRUE(CheckKrCit8Return(Form34(), foreign).isEmpty());

    // The purpose changes without a refill, so nothing names the corrected return. The second
    // finding counts the positions typed by hand, here one.
    TKrCit8Return correction = good;
    correction.Purpose = c8pCorrection;
    correction.SetManualValue(QStringLiteral("P_53"), QStringLiteral("1.00"));
    EXPECT_EQ(KrCit8IssueKinds(CheckKrCit8Return(Form34(), correction)).size(), 2);
    EXPECT_EQ(KrCit8IssueTexts(CheckKrCit8Return(Form34(), correction)),
              (QStringList{"Korekta bez wskazania korygowanego zeznania.", "Pozycje wpisane ręcznie: 1 - sprawdź sumy zależne."}));

    TKrCit8Form f35;
    ASSERT_TRUE(KrCit8FormByName(QStringLiteral("CIT-8 (35)"), f35));
    const QStringList wrong = KrCit8IssueTexts(CheckKrCit8Return(f35, good));
    // Only the first two findings are fixed, as a form that does not fit the return may lead to
    // further ones about its positions.
    ASSERT_GE(wrong.size(), 2);
    EXPECT_TRUE(wrong[0].startsWith(QStringLiteral("Wzór CIT-8 (35) dotyczy lat podatkowych rozpoczętych")));
    EXPECT_EQ(wrong[1], QStringLiteral("Dla roku podatkowego od 2025-01-01 właściwy jest wzór CIT-8 (34)."));
    EXPECT_EQ(KrCit8IssueTexts(CheckKrCit8Return(TKrCit8Form{}, good)),
              QStringList{QStringLiteral("Program nie zna wzoru zeznania CIT-8 (34).")});
}

TEST(KrCit8InputTest, TemplatesTaxpayerAndMissingParts)
{
    // The form is chosen by the first day of the tax year: this year ends in 2025 but starts on
    // 2024-12-01, so creating the return already fails.
    TKrCit8Input in = Year2025("0", "0");
    InitKrYear(in.Year, 1, D(2024, 12, 1), D(2025, 11, 30));
    EXPECT_EQ(MessageOf<EKrCit8Error>([&] { NewKrCit8Return(in); }), KrCit8NoFormText(D(2024, 12, 1)));
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { BuildKrCit8Input(nullptr, nullptr, in.Company, 1, true); }),
              QStringLiteral("Zeznanie CIT-8 wymaga wyliczenia CIT i repozytorium ksiąg."));

    // Only gaps are filled from an earlier return. The commune is copied, while the office set
    // beforehand stays 1471 and not 1206. NIP and name are skipped because they come from the
    // company data, and P_148 because amounts belong to their own year.
    TKrCit8Values earlier;
    KrCit8SetValue(earlier, QStringLiteral("Podmiot.NIP"), QStringLiteral("1111111111"));
    KrCit8SetValue(earlier, QStringLiteral("Podmiot.PelnaNazwa"), QStringLiteral("Stara nazwa"));
    KrCit8SetValue(earlier, QStringLiteral("Podmiot.Gmina"), QStringLiteral("Kraków"));
    KrCit8SetValue(earlier, QStringLiteral("Naglowek.KodUrzedu"), QStringLiteral("1206"));
    KrCit8SetValue(earlier, QStringLiteral("P_148"), QStringLiteral("10"));
    TKrCit8Return r = Fresh(Year2025("0", "0"));
    KrCit8SetValue(r.Values, QStringLiteral("Naglowek.KodUrzedu"), QStringLiteral("1471"));
    CopyKrCit8Taxpayer(earlier, r);
    EXPECT_EQ(V(r, "Podmiot.Gmina"), QStringLiteral("Kraków"));
    EXPECT_EQ(V(r, "Naglowek.KodUrzedu"), QStringLiteral("1471"));
    EXPECT_EQ(V(r, "Podmiot.NIP"), QString());
    EXPECT_EQ(V(r, "Podmiot.PelnaNazwa"), QString());
    EXPECT_EQ(V(r, "P_148"), QString());
}

} // namespace
