/*
 * Tests accruals in memory, with no database: spreading an amount over months, checking header and
 * schedule, splitting at a balance sheet day, and converting codes, captions, filters and tax
 * months. Header cases start from KrAcValid, a record that passes Validate, and change a copy of
 * it, so the expected text comes from that change. Schedules are compared as text through
 * KrAcLines, which keeps the expected values readable and shows dates and amounts when a
 * comparison fails.
 */
#include "ledger/closing/uKrAccrual.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Currency KrAcAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// "31.01.2025 33.33" per line.
QStringList KrAcLines(const TKrAccrualLines& ALines)
{
    // The text holds the day and the amount. A time of day is lost (31.03.2025 + 0.7 prints as
    // 31.03.2025), and Lp, AccrualId and the posting state need assertions of their own.
    QStringList r;
    for (const TKrAccrualLine& l : ALines)
        r << DateToStr(l.Date) + u' ' + l.Amount.ToPlainString(2);
    return r;
}

// InitKrAccrual comes first because it sets the accounts that belong to the kind, among them 640
// as the accrual account, which the equal accounts case relies on. No schedule is built here: a
// test that needs lines calls GenerateSchedule or assigns them.
TKrAccrual KrAcValid()
{
    TKrAccrual a;
    InitKrAccrual(a, 3, kmkPrepaidCost);
    a.Name = QStringLiteral("Ubezpieczenie");
    a.CounterAccount = QStringLiteral("409");
    a.Amount = KrAcAmount("1200.00");
    a.DateFrom = EncodeDate(2025, 1, 1);
    a.DateTo = EncodeDate(2025, 12, 31);
    return a;
}

// The defaults describe an unnumbered line that has not been posted. A non-zero ADocumentId makes
// the line count as posted in PostedTotal and changes its StateCaption.
TKrAccrualLine KrAcLine(TDateTime ADate, const char* AAmount, int ALp = 0, qint32 ADocumentId = 0)
{
    TKrAccrualLine l;
    l.Date = ADate;
    l.Amount = KrAcAmount(AAmount);
    l.Lp = ALp;
    l.DocumentId = ADocumentId;
    return l;
}

} // namespace

TEST(KrAccrualTest, SchedulesAreExactToTheGrosz)
{
    struct Case {
        const char* Name;
        const char* Amount;
        TDateTime From, To;
        TKrAccrualMethod Method;
        QStringList Expected;
    };
    // Expected lines for 36500.00 over the 365 days from July 2025 to June 2026. One day is worth
    // exactly 100.00, so a month's amount is its number of days times 100 and no rounding hides a
    // wrong day count.
    QStringList daily;
    for (int i = 0; i < 12; ++i) {
        // Turns i into a calendar month starting at July: i = 0 gives 7, i = 5 gives 12, i = 6
        // wraps to 1. Months from 7 up belong to 2025, the rest to 2026.
        const int month = (6 + i) % 12 + 1;
        const int year = month >= 7 ? 2025 : 2026;
        const TDateTime end = KrAccrualMonthEnd(EncodeDate(year, month, 1));
        // Both end days count, hence the 1 added: 31.07 minus 01.07 is 30, but July has 31 days
        // and gets 3100.00.
        const int days = static_cast<int>(end - KrAccrualMonthStart(end)) + 1;
        daily << DateToStr(end) + u' ' + Currency::FromInt(days * 100).ToPlainString(2);
    }
    // Monthly shares are rounded and the last month takes the remainder: 100.00 gives 33.33 twice
    // and then 33.34, 200.00 gives 66.67 twice and then 66.66. When a share falls below a grosz,
    // as 0.05 over ten months, the whole amount goes to the last month. By days, 16.01 to 15.03
    // has 16 + 28 + 15 = 59 days, so January gets 100 * 16 / 59 = 27.12. Lines are dated at month
    // end even if the period ends earlier in that month.
    const Case cases[] = {
        {"monthly, last month up", "100.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31), kmmMonthly,
         {"31.01.2025 33.33", "28.02.2025 33.33", "31.03.2025 33.34"}},
        {"monthly, last month down", "200.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31), kmmMonthly,
         {"31.01.2025 66.67", "28.02.2025 66.67", "31.03.2025 66.66"}},
        {"too small for every month", "0.05", EncodeDate(2025, 1, 1), EncodeDate(2025, 10, 31), kmmMonthly, {"31.10.2025 0.05"}},
        {"by days over partial months", "100.00", EncodeDate(2025, 1, 16), EncodeDate(2025, 3, 15), kmmDaily,
         {"31.01.2025 27.12", "28.02.2025 47.46", "31.03.2025 25.42"}},
        {"by days over a year", "36500.00", EncodeDate(2025, 7, 1), EncodeDate(2026, 6, 30), kmmDaily, daily},
        {"one month, monthly", "50.00", EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 10), kmmMonthly, {"31.03.2025 50.00"}},
        {"one month, by days", "50.00", EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 10), kmmDaily, {"31.03.2025 50.00"}},
        {"manual generates nothing", "50.00", EncodeDate(2025, 3, 1), EncodeDate(2025, 5, 10), kmmManual, {}},
        {"end before start", "50.00", EncodeDate(2025, 3, 1), EncodeDate(2025, 2, 10), kmmMonthly, {}},
    };
    for (const Case& c : cases) {
        const TKrAccrualLines lines = KrAccrualBuildSchedule(KrAcAmount(c.Amount), c.From, c.To, c.Method);
        EXPECT_EQ(KrAcLines(lines), c.Expected) << c.Name;
        // Lp counts from 1 without gaps, while the list index counts from 0.
        for (int i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines.at(i).Lp, i + 1) << c.Name;
        }
        // The manual and the reversed period cases give no lines, so their total could not equal
        // the amount.
        if (!lines.isEmpty()) {
            // Rounding must not lose or add a grosz, whichever method is used.
            EXPECT_EQ(TKrAccrualLineArrayHelper::Total(lines), KrAcAmount(c.Amount)) << c.Name;
        }
    }
    // The expected list is computed with the same month helpers as the code under test, so one of
    // its entries is also pinned to a fixed text: 28 days, 2800.00.
    EXPECT_TRUE(daily.contains("28.02.2026 2800.00"));
    // Calendar months touched are counted, not full ones: January, February and March make 3
    // although the period has just 59 days.
    EXPECT_EQ(KrAccrualMonthCount(EncodeDate(2025, 1, 16), EncodeDate(2025, 3, 15)), 3);
    // A zero date means no date, and the count is then 0 instead of a span from the zero day.
    EXPECT_EQ(KrAccrualMonthCount(0, EncodeDate(2025, 3, 15)), 0);

    TKrAccrual a = KrAcValid();
    // The Id must be set before GenerateSchedule, which copies it into the lines.
    a.Id = 9;
    a.GenerateSchedule();
    ASSERT_EQ(a.Lines.size(), 12);
    EXPECT_EQ(a.Lines.at(4).AccrualId, 9);
    // For the manual method KrAccrualBuildSchedule returns an empty list, yet GenerateSchedule
    // must keep the lines entered by hand. Assigning the empty result would wipe them.
    a.Method = kmmManual;
    a.Lines = {KrAcLine(EncodeDate(2025, 2, 1), "1200.00")};
    a.GenerateSchedule();
    EXPECT_EQ(KrAcLines(a.Lines), QStringList({"01.02.2025 1200.00"}));
}

TEST(KrAccrualTest, HeaderValidationGivesTheFirstFault)
{
    struct Case {
        const char* Name;
        std::function<void(TKrAccrual&)> Change;
        QString Expected;
    };
    // The name limit applies after trimming: 2 + 200 + 1 characters with outer spaces pass, 201
    // without spaces do not.
    const QString name200 = QString(200, u'x');
    // An empty expected text means the header is valid. January 2025 to December 2044 is 20 * 12 =
    // 240 months even when the end is the first of December, and 1 January 2045 opens month 241.
    // Accounts are compared after normalising: "64 0-a" and " 640-A" are the same account once
    // spaces and letter case are ignored. A long term account made of spaces counts as empty.
    const Case cases[] = {
        {"valid", [](TKrAccrual&) {}, ""},
        {"no company", [](TKrAccrual& A) { A.CompanyId = 0; }, "Nie wskazano firmy."},
        {"no name", [](TKrAccrual& A) { A.Name = "  "; }, "Podaj nazwę (opis) rozliczenia."},
        {"200 characters inside spaces", [&](TKrAccrual& A) { A.Name = "  " + name200 + " "; }, ""},
        {"201 characters", [&](TKrAccrual& A) { A.Name = name200 + "y"; }, "Nazwa rozliczenia może mieć najwyżej 200 znaków."},
        {"zero amount", [](TKrAccrual& A) { A.Amount = Currency(); }, "Kwota rozliczenia musi być większa od zera."},
        {"no end", [](TKrAccrual& A) { A.DateTo = 0; }, "Podaj okres rozliczenia (od - do)."},
        {"end before start", [](TKrAccrual& A) { A.DateTo = EncodeDate(2024, 12, 31); },
         "Koniec okresu rozliczenia nie może być wcześniejszy niż jego początek."},
        {"240 months", [](TKrAccrual& A) { A.DateTo = EncodeDate(2044, 12, 1); }, ""},
        {"241 months", [](TKrAccrual& A) { A.DateTo = EncodeDate(2045, 1, 1); },
         "Okres rozliczenia może obejmować najwyżej 240 miesięcy."},
        {"no accrual account", [](TKrAccrual& A) { A.AccrualAccount.clear(); }, "Konto rozliczenia: Podaj numer konta."},
        {"no counter account", [](TKrAccrual& A) { A.CounterAccount = ""; }, "Konto kosztów: Podaj numer konta."},
        {"equal accounts", [](TKrAccrual& A) { A.CounterAccount = "640"; }, "Konto rozliczenia i konto kosztów muszą być różne."},
        {"equal after normalising", [](TKrAccrual& A) { A.AccrualAccount = "64 0-a"; A.CounterAccount = " 640-A"; },
         "Konto rozliczenia i konto kosztów muszą być różne."},
        {"revenue label", [](TKrAccrual& A) { A.Kind = kmkDeferredRevenue; A.AccrualAccount = "845"; A.CounterAccount = "845"; A.LongTermAccount.clear(); },
         "Konto rozliczenia i konto przychodów muszą być różne."},
        {"long term on an accrued cost", [](TKrAccrual& A) { A.Kind = kmkAccruedCost; A.AccrualAccount = "840"; A.LongTermAccount = "999"; },
         "Część długoterminową wydziela się tylko w czynnych rozliczeniach kosztów i w rozliczeniach przychodów."},
        {"empty long term on an accrued cost", [](TKrAccrual& A) { A.Kind = kmkAccruedCost; A.AccrualAccount = "840"; A.LongTermAccount = " "; }, ""},
        {"long term equals the counter account", [](TKrAccrual& A) { A.LongTermAccount = "4 09"; },
         "Konto części długoterminowej musi być inne niż konto rozliczenia i konto wyniku."},
        {"source number too long", [](TKrAccrual& A) { A.SourceNumber = QString(101, u'1'); },
         "Numer dokumentu źródłowego może mieć najwyżej 100 znaków."},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps one change from leaking into the next.
        TKrAccrual a = KrAcValid();
        c.Change(a);
        EXPECT_EQ(a.Validate(), c.Expected) << c.Name;
    }
}

TEST(KrAccrualTest, ScheduleValidationAndLineHelpers)
{
    TKrAccrual a = KrAcValid();
    a.Amount = KrAcAmount("100.00");
    a.DateFrom = EncodeDate(2025, 3, 1);
    a.DateTo = EncodeDate(2025, 3, 10);
    a.Method = kmmManual;
    EXPECT_EQ(a.ValidateSchedule(), QString("Harmonogram rozliczenia jest pusty."));
    // A negative line is allowed and the lines need not be in date order: 150.00 - 50.00 gives the
    // required 100.00. The day 31.03 passes although DateTo is 10.03, because the period is taken
    // to the end of its last month.
    a.Lines = {KrAcLine(EncodeDate(2025, 3, 31), "150.00"), KrAcLine(EncodeDate(2025, 3, 1), "-50.00")};
    EXPECT_EQ(a.ValidateSchedule(), QString());
    // The first day past that month end. The message names 31.03.2025 as the limit, not the
    // entered 10.03.2025.
    a.Lines[1].Date = EncodeDate(2025, 4, 1);
    EXPECT_EQ(a.ValidateSchedule(), QString("Pozycja 2 harmonogramu: dzień 01.04.2025 jest poza okresem rozliczenia (01.03.2025 - 31.03.2025)."));
    // A missing day gets its own text and is not reported as a day outside the period.
    a.Lines[1].Date = 0;
    EXPECT_EQ(a.ValidateSchedule(), QString("Pozycja 2 harmonogramu: podaj dzień rozliczenia."));
    a.Lines[0].Amount = Currency();
    EXPECT_EQ(a.ValidateSchedule(), QString("Pozycja 1 harmonogramu: kwota nie może być zerowa."));
    a.Lines = {KrAcLine(EncodeDate(2025, 3, 31), "1150.00")};
    EXPECT_EQ(a.ValidateSchedule(), QString("Suma harmonogramu (1 150,00) różni się od kwoty rozliczenia (100,00)."));

    TKrAccrualLines lines = {KrAcLine(EncodeDate(2025, 5, 31), "1.00", 1, 0), KrAcLine(EncodeDate(2025, 3, 31) + 0.7, "2.00", 5, 44),
                             KrAcLine(EncodeDate(2025, 3, 31), "4.00", 2, 0)};
    // Lines are put in date order and numbered again from 1, so the May line that had Lp 1 ends as
    // number 3. The indexes used below refer to this new order.
    TKrAccrualLineArrayHelper::Renumber(lines);
    EXPECT_EQ(KrAcLines(lines), QStringList({"31.03.2025 4.00", "31.03.2025 2.00", "31.05.2025 1.00"}));
    EXPECT_EQ(lines.at(2).Lp, 3);
    // The line with document 44 is the posted one, so its 2.00 is the whole sum.
    EXPECT_EQ(TKrAccrualLineArrayHelper::PostedTotal(lines), KrAcAmount("2.00"));
    // Lines on the given day do not count as after it: 4.00 and 2.00 stay out and the May line
    // remains.
    EXPECT_EQ(TKrAccrualLineArrayHelper::TotalAfter(lines, EncodeDate(2025, 3, 31) + 0.9), KrAcAmount("1.00"));
    // Indexes are zero-based, so 3 is one past the last of three lines.
    EXPECT_EQ(MessageOf<ERangeError>([&] { TKrAccrualLineArrayHelper::Delete(lines, 3); }), QString("Indeks 3 poza zakresem tablicy (0..2)."));
    // A line with a document is in the buffer until that document is approved; a line without one
    // is unsettled.
    EXPECT_EQ(lines.at(1).StateCaption(), QString("W buforze"));
    lines[1].DocumentApproved = true;
    EXPECT_EQ(lines.at(1).StateCaption(), QString("Zatwierdzona"));
    EXPECT_EQ(lines.at(0).StateCaption(), QString("Nierozliczona"));
}

TEST(KrAccrualTest, SplitAtTheBalanceSheetDay)
{
    TKrAccrual a = KrAcValid();
    // 27 months at 100.00. On 31.12.2025 the twelve lines of 2025 are past and belong to neither
    // part, the twelve of 2026 are short term (1200.00) and the three of 2027 long term (300.00).
    a.Amount = KrAcAmount("2700.00");
    a.DateFrom = EncodeDate(2025, 1, 1);
    a.DateTo = EncodeDate(2027, 3, 31);
    a.GenerateSchedule();
    ASSERT_EQ(a.Lines.size(), 27);
    Currency shortTerm, longTerm;
    a.SplitAt(EncodeDate(2025, 12, 31), shortTerm, longTerm);
    EXPECT_EQ(shortTerm, KrAcAmount("1200.00"));
    EXPECT_EQ(longTerm, KrAcAmount("300.00"));

    // Lines around both limits: one on the balance sheet day is left out, one exactly a year later
    // is still short term, and the next day starts the long term part, 4.00 + 8.00 = 12.00.
    const TKrAccrualLines edge = {KrAcLine(EncodeDate(2025, 12, 31), "1.00"), KrAcLine(EncodeDate(2026, 12, 31), "2.00"),
                                  KrAcLine(EncodeDate(2027, 1, 1), "4.00"), KrAcLine(EncodeDate(2027, 1, 31), "8.00")};
    KrAccrualSplitLines(edge, EncodeDate(2025, 12, 31), shortTerm, longTerm);
    EXPECT_EQ(shortTerm, KrAcAmount("2.00"));
    EXPECT_EQ(longTerm, KrAcAmount("12.00"));
    // Half a year later the 4.00 and 8.00 lines fall inside the twelve months: 2.00 + 4.00 + 8.00
    // = 14.00.
    KrAccrualSplitLines(edge, EncodeDate(2026, 6, 30), shortTerm, longTerm);
    EXPECT_EQ(shortTerm, KrAcAmount("14.00")); // everything up to 30.06.2027
    EXPECT_TRUE(longTerm.IsZero());
    EXPECT_EQ(TKrAccrualLineArrayHelper::TotalAfter(edge, EncodeDate(2026, 6, 30)), KrAcAmount("14.00"));

    // This kind has no long term part. The lines are still there and shortTerm holds 14.00 from
    // the call above, so the zeros show that SplitAt sets both results itself.
    a.Kind = kmkAccruedCost;
    a.SplitAt(EncodeDate(2025, 12, 31), shortTerm, longTerm);
    EXPECT_TRUE(shortTerm.IsZero() && longTerm.IsZero());
}

TEST(KrAccrualTest, CodesDefaultsFilterTaxMonthAndSource)
{
    EXPECT_EQ(MessageOf<EKrError>([] { KrAccrualKindFromDb(3); }), QString("Nieznany kod rodzaju rozliczenia międzyokresowego: 3."));
    EXPECT_EQ(MessageOf<EKrError>([] { KrAccrualMethodFromDb(-1); }), QString("Nieznany kod sposobu rozliczenia: -1."));
    EXPECT_EQ(MessageOf<EKrError>([] { KrAccrualTaxModeFromDb(7); }),
              QString("Nieznany kod zasady podatkowej rozliczenia międzyokresowego: 7."));
    // Codes must survive the way to the enum and back unchanged, for otherwise a loaded and saved
    // record would change its meaning.
    for (int code = 0; code <= 2; ++code) {
        EXPECT_EQ(KrAccrualKindToDb(KrAccrualKindFromDb(code)), code);
        EXPECT_EQ(KrAccrualMethodToDb(KrAccrualMethodFromDb(code)), code);
        EXPECT_EQ(KrAccrualTaxModeToDb(KrAccrualTaxModeFromDb(code)), code);
    }
    EXPECT_EQ(KrAccrualKindCaptions().at(2), QString("Rozliczenie międzyokresowe przychodów"));
    EXPECT_EQ(KrAccrualMethodCaptions().at(1), QString("Według liczby dni"));
    EXPECT_EQ(KrAccrualTaxModeCaptions().at(2), QString("Poza podstawą CIT"));

    TKrAccrual d;
    InitKrAccrual(d, 4, kmkAccruedCost);
    EXPECT_EQ(QStringList({d.AccrualAccount, d.LongTermAccount}), QStringList({"840", ""}));
    EXPECT_EQ(d.TaxMode, kmtAtDate);
    // The same record is initialised again, so the 840 from the first call has to give way to 845.
    InitKrAccrual(d, 4, kmkDeferredRevenue);
    EXPECT_EQ(d.AccrualAccount, QString("845"));
    EXPECT_EQ(KrAccrualCounterAccountCaption(kmkDeferredRevenue), QString("Konto przychodów"));
    EXPECT_TRUE(KrAccrualKindIsRevenue(kmkDeferredRevenue) && KrAccrualKindHasLongTerm(kmkDeferredRevenue));
    EXPECT_FALSE(KrAccrualKindHasLongTerm(kmkAccruedCost));

    TKrAccrual a = KrAcValid(); // 2025
    TKrAccrualFilter f = TKrAccrualFilter::All();
    EXPECT_TRUE(f.Matches(a));
    // The filter looks for overlapping periods, ends included: an accrual ending on 31.12.2025
    // matches a filter that starts that day and drops out one day later.
    f.DateFrom = EncodeDate(2025, 12, 31);
    EXPECT_TRUE(f.Matches(a));
    f.DateFrom = EncodeDate(2026, 1, 1);
    EXPECT_FALSE(f.Matches(a));
    f = TKrAccrualFilter::All();
    f.DateTo = EncodeDate(2024, 12, 31);
    EXPECT_FALSE(f.Matches(a));
    f = TKrAccrualFilter::All();
    // Kind takes effect once AllKinds is off.
    f.AllKinds = false;
    f.Kind = kmkAccruedCost;
    EXPECT_FALSE(f.Matches(a));

    // The whole amount falls in the month of TaxDate. The argument may be any moment of that
    // month, even half a day into its last day.
    a.TaxDate = EncodeDate(2025, 5, 31);
    EXPECT_EQ(a.TaxAmountInMonth(EncodeDate(2025, 5, 1)), a.Amount);
    EXPECT_EQ(a.TaxAmountInMonth(EncodeDate(2025, 5, 31) + 0.5), a.Amount);
    EXPECT_TRUE(a.TaxAmountInMonth(EncodeDate(2025, 6, 1)).IsZero());

    // The number is trimmed for the caption, and the source kind is put in front once one is set.
    a.SourceNumber = QStringLiteral(" FZ 1/2025 ");
    EXPECT_EQ(a.SourceCaption(), QString("FZ 1/2025"));
    a.SourceKind = kskPurchaseInvoice;
    EXPECT_EQ(a.SourceCaption(), KrSourceKindCaption(kskPurchaseInvoice) + " FZ 1/2025");
}
