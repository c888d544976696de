/*
 * Checks the rules that accept, question or refuse a change to VAT settings, along with the date,
 * amount and code helpers beside them. Ver builds a version and Ctx the facts known on a chosen
 * day, so the results do not depend on the clock. The validator takes the new version, the one it
 * replaces, the stored list and that context, and returns a kind, a field and a message. Ordinary
 * rules are covered by one table run through ExpectResult, which demands that nothing is locked.
 * Locks on settled months, for changes and for deletions, depend on today's date and on other
 * versions, so they have separate tests.
 */
#include "vat/register/uVatSettingsValidation.h"

#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TDateTime D(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

Currency Zl(std::int64_t AValue) { return Currency::FromInt(AValue); }

// An active version with a known tax office, monthly unless told.
TVatSettings Ver(qint32 AId, TDateTime AFrom, TVatPeriod APeriod = TVatPeriod::vpMonthly, bool ACash = false, TDateTime ANotice = 0)
{
    // Filled by hand without Init, so AFrom stays exactly as given, even mid-month or 0. The rows
    // on a missing or mid-month start depend on that.
    TVatSettings s;
    s.Id = AId;
    s.CompanyId = 1;
    s.ValidFrom = AFrom;
    s.Period = APeriod;
    s.CashMethod = ACash;
    s.CashMethodNoticeDate = ANotice;
    // Has to be a code found in the tax office dictionary, or the rows that expect success would
    // end in the dictionary warning.
    s.TaxOfficeCode = QStringLiteral("0202");
    return s;
}

// Previous-year sales known and below both limits, so that the small-taxpayer reminder stays quiet.
TVatSettingsContext Ctx(TDateTime AToday, std::int64_t ASales = 100000, std::int64_t ASmallLimit = 9654000)
{
    // The VAT exemption limit is not set here; the row that tests it sets its own.
    TVatSettingsContext c = TVatSettingsContext::Create(AToday);
    c.HasPreviousYearData = true;
    c.PreviousYearSales = Zl(ASales);
    c.SmallTaxpayerLimit = Zl(ASmallLimit);
    return c;
}

// Shared by the messages for changing and for deleting, so both locks must point the user to the
// same way out.
const QString kLockTail = QStringLiteral(" - zmianę może odblokować administrator, podając powód.");

// One row of the rule table: the version to save, the version it replaces, the stored versions and
// the facts of the day, followed by the expected finding. Case only labels a failure.
struct TValidationCase {
    const char* Case;
    TVatSettings Settings;
    TVatSettings Old;
    TVatSettingsList Versions;
    TVatSettingsContext Context;
    TStatusKind Kind;
    TVatSettingsField Field;
    QString Message; // whole, or the beginning when it ends with "…"
};

// Compares kind, field and message. For a message ending in "…", chopped(1) drops that one
// character and the rest must be the beginning of the actual text, so such a row does not pin down
// the wording that follows.
void ExpectResult(const TValidationCase& C, const TVatValidationResult& R)
{
    EXPECT_EQ(R.Kind, C.Kind) << C.Case << ": " << R.Message.toStdString();
    EXPECT_EQ(R.Field, C.Field) << C.Case;
    if (C.Message.endsWith(QChar(0x2026)))
        EXPECT_TRUE(R.Message.startsWith(C.Message.chopped(1))) << C.Case << ": " << R.Message.toStdString();
    else
        EXPECT_EQ(R.Message, C.Message) << C.Case;
    // A row that runs into a lock fails here, even when everything else fits.
    EXPECT_FALSE(R.Locked) << C.Case;
}

} // namespace

TEST(VatSettingsValidationTest, HelpersFollowTheTaxCalendar)
{
    // The deadline is the 25th of the following month, moved to the next working day when it falls
    // on a weekend or holiday. 25.02.2026 is a Wednesday and stays.
    EXPECT_EQ(VatMonthDeadline(2026, 1), D(2026, 2, 25));
    EXPECT_EQ(VatMonthDeadline(2026, 3), D(2026, 4, 27)) << "25.04.2026 is a Saturday";
    // Friday 25.12.2026 is a holiday and is followed by a weekend, so the deadline moves three
    // days to Monday.
    EXPECT_EQ(VatMonthDeadline(2026, 11), D(2026, 12, 28)) << "Christmas and Saturday";
    EXPECT_EQ(VatMonthDeadline(2026, 12), D(2027, 1, 25)) << "December rolls into January";
    // Takes any date of the settled month: its last day gives the same result as year and month
    // above.
    EXPECT_EQ(VatSettlementDeadline(D(2026, 1, 31)), D(2026, 2, 25));
    EXPECT_EQ(QuarterlyNoticeDeadline(D(2026, 4, 1)), D(2026, 5, 25));
    // The deadline belongs to the quarter, not to the day passed in. 30.09.2026 lies in July to
    // September, whose second month is August, so the result is earlier than the argument.
    EXPECT_EQ(QuarterlyNoticeDeadline(D(2026, 9, 30)), D(2026, 8, 25));

    // Amounts are rounded to whole zloty: 999.5 goes up to 1 000, while 240000.49 stays at 240
    // 000. A default amount still prints as "0 zł", not as empty text.
    const struct {
        Currency Amount;
        const char* Text;
    } amounts[] = {{Zl(2000000), "2 000 000 zł"}, {Currency::FromString(QStringLiteral("999.5")), "1 000 zł"},
                   {Currency::FromString(QStringLiteral("240000.49")), "240 000 zł"}, {Currency(), "0 zł"}};
    for (const auto& a : amounts)
        EXPECT_EQ(FormatWholeZloty(a.Amount), QString::fromUtf8(a.Text)) << a.Text;

    for (const char* good : {"1471", "0202"})
        EXPECT_TRUE(IsTaxOfficeCodeFormat(QString::fromLatin1(good))) << good;
    // The text is judged as it stands: a leading space fails here, although Normalized would trim
    // it.
    for (const char* bad : {"12", "12345", "14a1", " 1471", ""})
        EXPECT_FALSE(IsTaxOfficeCodeFormat(QString::fromLatin1(bad))) << bad;
}

TEST(VatSettingsValidationTest, CashAndQuarterlyRunsAreTracedBackThroughTheVersions)
{
    // In the calls below the second argument is an index into this list and the third is the id to
    // leave out, with 0 leaving out none. Index 2 is therefore the July version, whose id is 3.
    const TVatSettingsList versions = {Ver(1, D(2025, 1, 1)), Ver(2, D(2025, 4, 1), TVatPeriod::vpQuarterly, true),
                                       Ver(3, D(2025, 7, 1), TVatPeriod::vpQuarterly, true), Ver(4, D(2026, 1, 1), TVatPeriod::vpQuarterly)};
    // Walks back from July to April and stops at January, which has no cash method. With id 2 left
    // out, the version before July is January's, so the run starts in July itself.
    EXPECT_EQ(CashMethodSince(versions, 2, 0), D(2025, 4, 1));
    EXPECT_EQ(CashMethodSince(versions, 2, 2), D(2025, 7, 1)) << "the version left out breaks the run";
    EXPECT_EQ(QuarterlySince(versions, 3, 0), D(2026, 1, 1)) << "a cash-method quarter ends the plain quarterly run";
    // Nothing stored shows when quarterly settlement really began, so the answer is 0 rather than
    // 01.01.2025. A caller must treat 0 as unknown, not as a very old date.
    const TVatSettingsList fromTheStart = {Ver(1, D(2025, 1, 1), TVatPeriod::vpQuarterly), Ver(2, D(2025, 7, 1), TVatPeriod::vpQuarterly)};
    EXPECT_EQ(QuarterlySince(fromTheStart, 1, 0), 0) << "the run reaches the first version: its start is unknown";
}

// Each row expects one finding, so its data must satisfy the rules that come before the one it
// aims at. The order shows in the duplicate start of 01.01.2025: that month was settled long ago,
// yet the row expects the duplicate message and no lock.
TEST(VatSettingsValidationTest, RulesStopAtTheFirstFinding)
{
    using K = TStatusKind;
    using F = TVatSettingsField;
    // Passed as the old version in every row, which makes each row the adding of a new one.
    const TVatSettings none;
    // On this day February's deadline, 25.03.2026, is still ahead, so rows starting in April or
    // later cannot meet a lock.
    const TDateTime spring = D(2026, 3, 20);
    // With a version already stored, a move to quarterly settlement is a change and needs a
    // notice. With an empty list the row starting 01.07.2026 passes without one.
    const TVatSettingsList monthly2025 = {Ver(1, D(2025, 1, 1))};
    // The monthly version in front fixes the start of the quarterly run at 01.01.2026, so its
    // quarters can be counted. The rows that list only the quarterly version have no known start,
    // pass over that rule and reach the one about the notice.
    const TVatSettingsList quarterly2026 = {Ver(1, D(2025, 1, 1)), Ver(2, D(2026, 1, 1), TVatPeriod::vpQuarterly, false, D(2025, 12, 1))};
    // Unlike a plain quarterly run, a cash-method run is counted from its start even when no
    // version precedes it: the rows expect 01.01.2026 in the message.
    const TVatSettingsList cash2026 = {Ver(1, D(2026, 1, 1), TVatPeriod::vpQuarterly, true, D(2025, 12, 15))};

    // S is taken by value, so a change made for one row does not reach another.
    auto with = [](TVatSettings S, const std::function<void(TVatSettings&)>& AChange) {
        AChange(S);
        return S;
    };
    // The code is cleared because a subjectively exempt payer needs none; with active status the
    // same record would stop at the tax office rule.
    auto exempt = [&](TVatSettings S) {
        S.Status = TVatPayerStatus::vpsExemptSubjective;
        S.TaxOfficeCode.clear();
        return S;
    };
    // Neither last year's sales nor a limit is known, so the small-taxpayer rule can only ask for
    // confirmation, and it names the amount in euro.
    TVatSettingsContext noData = TVatSettingsContext::Create(spring);
    TVatSettingsContext knownSmallLimit = noData;
    // Once the limit is known, the same request names 9 654 000 zł instead, although the sales are
    // still missing.
    knownSmallLimit.SmallTaxpayerLimit = Zl(9654000);
    // Sales of 250 000 zł exceed the exemption limit of 200 000 zł set below but stay far under
    // the small-taxpayer limit, so that rule has nothing to add.
    TVatSettingsContext overExemption = Ctx(spring, 250000);
    overExemption.VatExemptionLimit = Zl(200000);

    // Some dates worked out: registration on 10.05.2025 puts the end of the 12 months inside the
    // second quarter of 2026, so quarterly settlement can start on 01.07.2026. A quarterly notice
    // for April passes on 25.05.2026 and fails a day later. A cash method used since 01.01.2026
    // can end from 01.01.2027, with notice by 31.12.2026; sales of 10 000 000 zł, over the limit,
    // let it end on 01.10.2026 without notice. Returning to monthly too early or with a late
    // notice only warns, but returning inside a quarter is an error.
    const std::vector<TValidationCase> cases = {
        {"no start", Ver(0, 0), none, {}, Ctx(spring), K::skError, F::vsfValidFrom, QStringLiteral("Podaj datę, od której obowiązują ustawienia VAT.")},
        {"mid-month start, though normalising would move it", Ver(0, D(2026, 3, 15)), none, {}, Ctx(spring), K::skError, F::vsfValidFrom,
         QStringLiteral("Ustawienia VAT obowiązują od pierwszego dnia miesiąca - okres rozliczeniowy zaczyna się od początku miesiąca.")},
        {"same start as another version", Ver(0, D(2025, 1, 1)), none, monthly2025, Ctx(spring), K::skError, F::vsfValidFrom,
         QStringLiteral("Ustawienia VAT od 01.01.2025 już istnieją - zmień je zamiast dodawać nowe.")},
        {"code of two digits", with(Ver(0, D(2026, 4, 1)), [](TVatSettings& S) { S.TaxOfficeCode = QStringLiteral("12"); }), none, {},
         Ctx(spring), K::skError, F::vsfTaxOfficeCode, QStringLiteral("Kod urzędu skarbowego to 4 cyfry, np. 1471.")},
        {"active without a code", with(Ver(0, D(2026, 4, 1)), [](TVatSettings& S) { S.TaxOfficeCode.clear(); }), none, {}, Ctx(spring),
         K::skError, F::vsfTaxOfficeCode, QStringLiteral("Podaj kod urzędu skarbowego - jest wymagany w pliku JPK_V7 (KodUrzedu).")},
        {"exempt without a code", exempt(Ver(0, D(2026, 4, 1))), none, {}, Ctx(spring), K::skSuccess, F::vsfNone,
         QStringLiteral("Ustawienia poprawne: od 01.04.2026 Zwolniony podmiotowo (art. 113) - bez JPK_V7.")},
        {"registered after the first month", with(Ver(0, D(2026, 4, 1)), [](TVatSettings& S) { S.VatRegistrationDate = D(2026, 5, 1); }),
         none, {}, Ctx(spring), K::skError, F::vsfRegistrationDate,
         QStringLiteral("Data rejestracji VAT (01.05.2026) jest późniejsza niż początek obowiązywania ustawień czynnego podatnika.")},
        {"registered on the first month's last day", with(Ver(0, D(2026, 4, 1)), [](TVatSettings& S) { S.VatRegistrationDate = D(2026, 4, 30); }),
         none, {}, Ctx(spring), K::skSuccess, F::vsfNone, QStringLiteral("Ustawienia poprawne: od 01.04.2026 JPK_V7M…")},
        {"quarterly from mid-quarter", Ver(0, D(2026, 5, 1), TVatPeriod::vpQuarterly), none, {}, Ctx(spring), K::skError, F::vsfValidFrom,
         QStringLiteral("Rozliczenie kwartalne zaczyna się od pierwszego dnia kwartału (1 stycznia, kwietnia, lipca lub października).")},
        {"quarterly within 12 months of registration",
         with(Ver(0, D(2026, 4, 1), TVatPeriod::vpQuarterly), [](TVatSettings& S) { S.VatRegistrationDate = D(2025, 5, 10); }), none, {},
         Ctx(spring), K::skError, F::vsfPeriod,
         QStringLiteral("Przez 12 miesięcy od miesiąca rejestracji VAT (10.05.2025) rozlicza się miesięcznie - rozliczenie kwartalne "
                        "najwcześniej od 01.07.2026, a ustawienia obowiązują od 01.04.2026.")},
        {"quarterly once the 12 months are over",
         with(Ver(0, D(2026, 7, 1), TVatPeriod::vpQuarterly), [](TVatSettings& S) { S.VatRegistrationDate = D(2025, 5, 10); }), none, {},
         Ctx(spring), K::skSuccess, F::vsfNone, QStringLiteral("Ustawienia poprawne: od 01.07.2026 JPK_V7K…")},
        {"quarterly over the small-taxpayer limit", Ver(0, D(2026, 4, 1), TVatPeriod::vpQuarterly), none, {}, Ctx(spring, 10000000),
         K::skError, F::vsfPeriod,
         QStringLiteral("Sprzedaż brutto z poprzedniego roku (10 000 000 zł) przekroczyła limit małego podatnika 9 654 000 zł - "
                        "rozliczenie kwartalne nie przysługuje.")},
        {"back to monthly inside a quarter", Ver(0, D(2026, 5, 1)), none, quarterly2026, Ctx(spring), K::skError, F::vsfValidFrom,
         QStringLiteral("Powrót do rozliczenia miesięcznego jest możliwy od początku kwartału - kwartał rozliczony kwartalnie musi "
                        "zostać zakończony.")},
        {"cash method without a notice", Ver(0, D(2026, 4, 1), TVatPeriod::vpQuarterly, true), none, monthly2025, Ctx(spring), K::skError,
         F::vsfCashMethodNoticeDate, QStringLiteral("Podaj datę pisemnego zawiadomienia urzędu skarbowego o wyborze metody kasowej.")},
        {"cash method noticed on its first day", Ver(0, D(2026, 4, 1), TVatPeriod::vpQuarterly, true, D(2026, 4, 1)), none, monthly2025,
         Ctx(spring), K::skError, F::vsfCashMethodNoticeDate,
         QStringLiteral("Zawiadomienie o metodzie kasowej trzeba złożyć najpóźniej 31.03.2026 (ostatni dzień miesiąca przed okresem) - "
                        "metody nie stosuje się wstecz.")},
        {"cash method noticed in time", Ver(0, D(2026, 4, 1), TVatPeriod::vpQuarterly, true, D(2026, 3, 31)), none, monthly2025, Ctx(spring),
         K::skSuccess, F::vsfNone,
         QStringLiteral("Ustawienia poprawne: od 01.04.2026 metoda kasowa, JPK_V7K - ewidencja co miesiąc, deklaracja za kwartał do 25. "
                        "dnia po kwartale.")},
        {"continued cash method needs no notice", Ver(0, D(2026, 4, 1), TVatPeriod::vpQuarterly, true), none, cash2026, Ctx(spring),
         K::skSuccess, F::vsfNone, QStringLiteral("Ustawienia poprawne: od 01.04.2026 metoda kasowa…")},
        {"monthly cash method", Ver(0, D(2026, 4, 1), TVatPeriod::vpMonthly, true), none, monthly2025, Ctx(spring), K::skError, F::vsfPeriod,
         QStringLiteral("Przy metodzie kasowej deklaracja VAT jest kwartalna - wybierz okres kwartalny (JPK_V7K).")},
        {"leaving the cash method inside a quarter", exempt(Ver(0, D(2026, 5, 1))), none, cash2026, Ctx(spring), K::skError, F::vsfValidFrom,
         QStringLiteral("Rezygnacja z metody kasowej obowiązuje od początku kwartału.")},
        {"leaving the cash method before 12 months", Ver(0, D(2026, 10, 1), TVatPeriod::vpQuarterly), none, cash2026, Ctx(spring), K::skError,
         F::vsfCashMethod,
         QStringLiteral("Z metody kasowej można zrezygnować po 12 miesiącach stosowania (stosowana od 01.01.2026) - najwcześniej od "
                        "01.01.2027.")},
        {"leaving the cash method over the limit", Ver(0, D(2026, 10, 1)), none, cash2026, Ctx(spring, 10000000), K::skSuccess, F::vsfNone,
         QStringLiteral("Ustawienia poprawne: od 01.10.2026 JPK_V7M - ewidencja i deklaracja do 25. dnia następnego miesiąca.")},
        {"leaving the cash method without a notice", Ver(0, D(2027, 1, 1), TVatPeriod::vpQuarterly), none, cash2026, Ctx(spring), K::skError,
         F::vsfCashMethodNoticeDate, QStringLiteral("Podaj datę pisemnego zawiadomienia urzędu skarbowego o rezygnacji z metody kasowej.")},
        {"leaving the cash method noticed too late", Ver(0, D(2027, 1, 1), TVatPeriod::vpQuarterly, false, D(2027, 1, 5)), none, cash2026,
         Ctx(spring), K::skError, F::vsfCashMethodNoticeDate,
         QStringLiteral("Zawiadomienie o rezygnacji z metody kasowej trzeba złożyć do końca kwartału, w którym ją stosowano (najpóźniej "
                        "31.12.2026).")},
        {"quarterly without a notice", Ver(0, D(2026, 4, 1), TVatPeriod::vpQuarterly), none, monthly2025, Ctx(spring), K::skError,
         F::vsfCashMethodNoticeDate,
         QStringLiteral("Podaj datę zawiadomienia urzędu skarbowego o wyborze rozliczenia kwartalnego (VAT-R aktualizacyjny) - najpóźniej "
                        "25.05.2026 (art. 99 ust. 3).")},
        {"quarterly noticed a day late", Ver(0, D(2026, 4, 1), TVatPeriod::vpQuarterly, false, D(2026, 5, 26)), none, monthly2025, Ctx(spring),
         K::skError, F::vsfCashMethodNoticeDate,
         QStringLiteral("Zawiadomienie o rozliczeniu kwartalnym trzeba złożyć najpóźniej 25.05.2026 (25. dzień drugiego miesiąca kwartału "
                        "- art. 99 ust. 3) - po terminie kwartał rozlicza się miesięcznie.")},
        {"quarterly noticed on the deadline", Ver(0, D(2026, 4, 1), TVatPeriod::vpQuarterly, false, D(2026, 5, 25)), none, monthly2025,
         Ctx(spring), K::skSuccess, F::vsfNone,
         QStringLiteral("Ustawienia poprawne: od 01.04.2026 JPK_V7K - ewidencja co miesiąc, deklaracja za kwartał do 25. dnia po kwartale.")},
        {"back to monthly after two quarters", Ver(0, D(2026, 7, 1), TVatPeriod::vpMonthly, false, D(2026, 8, 1)), none, quarterly2026,
         Ctx(spring), K::skWarning, F::vsfPeriod,
         QStringLiteral("Do rozliczenia miesięcznego można wrócić po 4 kwartałach rozliczanych kwartalnie (od 01.01.2026) - najwcześniej od "
                        "01.01.2027 (art. 99 ust. 4). Wcześniej tylko po utracie prawa do rozliczenia kwartalnego (art. 99 ust. 3a).")},
        {"back to monthly, quarterly since the first version, no notice", Ver(0, D(2026, 7, 1)), none,
         {Ver(2, D(2026, 1, 1), TVatPeriod::vpQuarterly)}, Ctx(spring), K::skWarning, F::vsfCashMethodNoticeDate,
         QStringLiteral("Powrót do rozliczenia miesięcznego wymaga zawiadomienia urzędu skarbowego (VAT-R aktualizacyjny) najpóźniej "
                        "25.08.2026 - w terminie JPK_V7M za pierwszy miesiąc (art. 99 ust. 4). Podaj datę zawiadomienia.")},
        {"back to monthly noticed late", Ver(0, D(2026, 7, 1), TVatPeriod::vpMonthly, false, D(2026, 8, 26)), none,
         {Ver(2, D(2026, 1, 1), TVatPeriod::vpQuarterly)}, Ctx(spring), K::skWarning, F::vsfCashMethodNoticeDate,
         QStringLiteral("Zawiadomienie o powrocie do rozliczenia miesięcznego złożono 26.08.2026 - po terminie 25.08.2026 (art. 99 ust. 4).")},
        {"code missing from the dictionary", with(Ver(0, D(2026, 4, 1)), [](TVatSettings& S) { S.TaxOfficeCode = QStringLiteral("9999"); }),
         none, {}, Ctx(spring), K::skWarning, F::vsfTaxOfficeCode, QStringLiteral("Kodu urzędu skarbowego 9999 nie ma w słowniku urzędów MF (…")},
        {"exempt over the exemption limit", exempt(Ver(0, D(2026, 1, 1))), none, {}, overExemption, K::skWarning, F::vsfStatus,
         QStringLiteral("Sprzedaż z poprzedniego roku (250 000 zł) przekroczyła limit zwolnienia z VAT 200 000 zł - zwolnienie podmiotowe "
                        "w roku 2026 nie przysługuje (art. 113 ust. 1). Sprawdź, czy kwota nie obejmuje sprzedaży niewliczanej do limitu "
                        "(WDT, środki trwałe, sprzedaż zwolniona z art. 43).")},
        {"quarterly without last year's sales or a limit", Ver(0, D(2026, 4, 1), TVatPeriod::vpQuarterly), none, {}, noData, K::skWarning,
         F::vsfPeriod,
         QStringLiteral("Potwierdź status małego podatnika: sprzedaż brutto z poprzedniego roku nie większa niż równowartość 2 000 000 euro.")},
        {"quarterly without last year's sales, limit known", Ver(0, D(2026, 4, 1), TVatPeriod::vpQuarterly), none, {}, knownSmallLimit,
         K::skWarning, F::vsfPeriod,
         QStringLiteral("Potwierdź status małego podatnika: sprzedaż brutto z poprzedniego roku nie większa niż 9 654 000 zł.")},
    };
    // Settings go in without being normalised, so the row starting on 15.03.2026 reaches the start
    // rule as entered instead of being moved to the 1st.
    for (const TValidationCase& c : cases)
        ExpectResult(c, ValidateVatSettings(c.Settings, c.Old, c.Versions, c.Context));
}

// A month counts as settled once its deadline lies before today. A change is locked when it
// reaches back into such a month and another version stands beside it.
TEST(VatSettingsValidationTest, SettledMonthsLockChangesThatReachBackIntoThem)
{
    // Used for two checks: a new version from January, and one moved from January to March. Both
    // must name the same start and the same deadline.
    const QString january = QStringLiteral("Okres od 01.01.2026 jest już rozliczony - ustawień VAT nie można zmienić wstecz. Termin minął "
                                           "25.02.2026")
                            + kLockTail;
    // Supplies the other version that a lock requires; with an empty list the new one would count
    // as the company's first and pass.
    const TVatSettingsList one = {Ver(1, D(2025, 1, 1))};

    // A second version from 01.01.2026: its deadline, Wednesday 25.02.2026, is passed only the day after.
    TVatValidationResult r = ValidateVatSettings(Ver(0, D(2026, 1, 1)), {}, one, Ctx(D(2026, 2, 26)));
    // A lock is an error with Locked set as well. The flag separates a refusal that an
    // administrator can lift from an ordinary mistake in the data.
    EXPECT_TRUE(r.IsError());
    EXPECT_TRUE(r.Locked);
    EXPECT_EQ(r.Field, TVatSettingsField::vsfValidFrom);
    // The deadline also comes back as a date, so it need not be read out of the message.
    EXPECT_EQ(r.Deadline, D(2026, 2, 25));
    EXPECT_EQ(r.Message, january);
    EXPECT_FALSE(ValidateVatSettings(Ver(0, D(2026, 1, 1)), {}, one, Ctx(D(2026, 2, 25))).IsError());

    // The company's first version may start on any date.
    r = ValidateVatSettings(Ver(0, D(2024, 1, 1)), {}, {}, Ctx(D(2026, 12, 18)));
    EXPECT_EQ(r.Kind, TStatusKind::skSuccess) << r.Message.toStdString();

    // Changing an old version: nothing compared changed is no change; moving its start back or forth
    // counts from the earlier of the two starts (March's own deadline, 27.04.2026, is still ahead).
    const TVatSettingsList two = {Ver(1, D(2025, 1, 1)), Ver(2, D(2026, 1, 1))};
    TVatSettings same = two[1];
    // The reason is not among the compared fields, so this saves in December although January was
    // settled long before.
    same.UnlockReason = QStringLiteral("inny powód");
    EXPECT_EQ(ValidateVatSettings(same, two[1], two, Ctx(D(2026, 12, 18))).Kind, TStatusKind::skSuccess);
    TVatSettings moved = two[1];
    // Judged by the new start alone, the move would pass on 26.03.2026. It would also leave
    // January and February to the 2025 version, although January is already settled.
    moved.ValidFrom = D(2026, 3, 1);
    r = ValidateVatSettings(moved, two[1], two, Ctx(D(2026, 3, 26)));
    EXPECT_TRUE(r.Locked);
    EXPECT_EQ(r.Message, january);

    // The only stored version, changed: no other version, no lock.
    EXPECT_FALSE(ValidateVatSettings(moved, two[1], {two[1]}, Ctx(D(2026, 12, 18))).Locked);
}

// Deleting a version hands its months to the one before it, which is why a settled start locks the
// deletion. A sole version has no other to hand them to.
TEST(VatSettingsValidationTest, DeletingLocksOnlyBesideOtherVersions)
{
    const TVatSettingsList two = {Ver(1, D(2025, 1, 1)), Ver(2, D(2026, 1, 1))};
    // Without the version from 01.01.2026, January would fall under the 2025 version, one day
    // after its deadline passed.
    TVatValidationResult r = ValidateVatSettingsDelete(two[1], two, Ctx(D(2026, 2, 26)));
    EXPECT_TRUE(r.Locked);
    EXPECT_EQ(r.Deadline, D(2026, 2, 25));
    EXPECT_EQ(r.Message, QStringLiteral("Okres od 01.01.2026 jest już rozliczony - ustawień VAT nie można usunąć. Termin minął 25.02.2026")
                             + kLockTail);
    // Months after the same deadline the deletion is still allowed, because the list holds nothing
    // but the version being deleted.
    r = ValidateVatSettingsDelete(two[1], {two[1]}, Ctx(D(2026, 12, 18)));
    EXPECT_EQ(r.Kind, TStatusKind::skSuccess);
    EXPECT_EQ(r.Message, QStringLiteral("Ustawienia VAT od 01.01.2026 można usunąć."));
    // On the deadline day itself the month is still open, just as it is for a change.
    EXPECT_FALSE(ValidateVatSettingsDelete(two[1], two, Ctx(D(2026, 2, 25))).IsError());
}
