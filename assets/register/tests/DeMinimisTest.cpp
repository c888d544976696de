/*
 * Tests the de minimis rules that need no database: the three-year window and its euro total,
 * reminders, the value of a one-off write-off, the aid proposed from an asset card, validation and
 * normalisation. Small builders make a valid aid or card, and each test changes the fields it is
 * about. The dates and the euro rates are passed in, so the results do not depend on the day of
 * the run.
 */
#include "assets/register/uDeMinimis.h"

#include "assets/register/uFixedAsset.h"

#include <gtest/gtest.h>

namespace {

TDateTime DmaDay(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

Currency DmaZl(double AValue) { return Currency::FromDouble(AValue); }

// The source is "other", so the extra checks for write-offs and contribution holidays do not apply
// until a test changes it. The euro value is the zloty value divided by the rate, e.g. 4 000 / 4 =
// 1 000.
TDeMinimisAid DmaAid(qint32 AId, TDateTime AGrant, double APln, double AEuroRate)
{
    TDeMinimisAid a;
    a.Id = AId;
    a.CompanyId = 1;
    a.Source = dmsOther;
    a.GrantDate = AGrant;
    a.Grantor = QStringLiteral("Gmina");
    a.AssetName = QStringLiteral("dotacja");
    a.ValuePln = DmaZl(APln);
    a.EuroRate = AEuroRate;
    return a;
}

// Entered in March 2025, which puts the grant day on the 20th of the next month, and written off
// in full at once, so nothing is left to depreciate later.
TFixedAsset DmaCard()
{
    TFixedAsset f;
    f.Id = 7;
    f.CompanyId = 1;
    f.InventoryNumber = QStringLiteral("ST/2025/001");
    f.Name = QStringLiteral("Koparka");
    f.Method = dmOneOffDeMinimis;
    f.InitialValue = DmaZl(10000);
    f.Rate = DmaZl(20);
    f.EntryDate = DmaDay(2025, 3, 10);
    return f;
}

} // namespace

TEST(DeMinimisTest, TheThreeYearWindowAndWhatCountsInIt)
{
    const TDateTime day = DmaDay(2025, 6, 15);
    EXPECT_EQ(TDeMinimisRules::WindowStart(day), DmaDay(2022, 6, 15));
    // 29 February has no match three years earlier, so the window starts on the last day of that
    // February.
    EXPECT_EQ(TDeMinimisRules::WindowStart(DmaDay(2024, 2, 29)), DmaDay(2021, 2, 28));
    // The first day of the window is outside it and the day asked about is inside.
    TDeMinimisAids aids = {
        DmaAid(1, DmaDay(2022, 6, 15), 4000, 4),  // exactly 36 months before: outside
        DmaAid(2, DmaDay(2022, 6, 16), 4000, 4),  // a day later: inside, 1 000 euro
        DmaAid(3, DmaDay(2025, 6, 16), 4000, 4),  // after the day: outside
        DmaAid(4, DmaDay(2024, 1, 1), 4000, 0),   // no euro rate: counts with 0
        DmaAid(5, DmaDay(2024, 1, 1), 8600, 4.3), // 2 000 euro
        DmaAid(6, DmaDay(2024, 1, 1), 4000, 4),   // cancelled
        DmaAid(7, DmaDay(2024, 1, 1), 4000, 4),   // not de minimis
    };
    // Indexes run one behind the ids: these are aids 6 and 7.
    aids[5].State = dmtCancelled;
    aids[6].Source = dmsNonDeMinimis;
    // Aid 2 gives 1 000 and aid 5 gives 2 000, while aid 4 counts with 0. The last argument is the
    // id of an aid to leave out, which takes away the 2 000 of aid 5 in the next check.
    EXPECT_EQ(TDeMinimisRules::UsedEurInThreeYears(aids, day, 0), DmaZl(3000));
    EXPECT_EQ(TDeMinimisRules::UsedEurInThreeYears(aids, day, 5), DmaZl(1000));
    QList<qint32> ids;
    // Here the window ends on the grant day of aid 5, 1 January 2024, and so starts on 1 January
    // 2021. Aid 1 is now inside it. Aid 5 itself is left out, and aid 4 of the same day stays in.
    for (const TDeMinimisAid& a : TDeMinimisRules::AidsInThreeYears(aids, aids[4]))
        ids << a.Id;
    EXPECT_EQ(ids, (QList<qint32>{1, 2, 4}));
}

TEST(DeMinimisTest, RemindersAndTheirStatusText)
{
    const TDateTime today = DmaDay(2025, 5, 31);
    // A missing certificate is reminded of only after more than 30 days: 1 May is still too early
    // on 31 May, 30 April is not.
    TDeMinimisAid thirty = DmaAid(1, today - 30, 1234.5, 0);
    TDeMinimisAid thirtyOne = DmaAid(2, today - 31, 1234.5, 0);
    thirtyOne.AssetName = QStringLiteral("Koparka");
    TDeMinimisAid holiday = DmaAid(3, DmaDay(2025, 3, 1), 0, 0);
    holiday.Source = dmsContributionHoliday;
    holiday.AssetName = QStringLiteral("ZUS 03.2025");
    // Cancelled after the office had issued a certificate, so the office must be told. The copy
    // below differs only in being marked as notified and gives no reminder.
    TDeMinimisAid notice = DmaAid(4, DmaDay(2024, 1, 1), 100, 4);
    notice.State = dmtCancelled;
    notice.CertificateNo = QStringLiteral("Z/1/2024");
    notice.AssetName = QStringLiteral("Ładowarka");
    TDeMinimisAid told = notice;
    told.OfficeNotified = true;

    EXPECT_EQ(TDeMinimisRules::Reminders({thirty}, today).Count(), 0);
    const TDeMinimisReminders r = TDeMinimisRules::Reminders({thirty, thirtyOne, holiday, notice, told}, today);
    EXPECT_EQ(r.CertificateCount, 2);
    EXPECT_EQ(r.NoticeCount, 1);
    // The notice about the cancelled aid comes first although it was passed in later. The lines
    // are joined by CRLF with none after the last.
    EXPECT_EQ(r.Text, QStringLiteral("- Ładowarka - pomoc anulowana (np. zwrot środka trwałego), a urząd wydał zaświadczenie nr Z/1/2024 - "
                                     "powiadom urząd o korekcie\r\n"
                                     "- Koparka (udzielona 30.04.2025, ok. 1 234,50 zł) - wniosek o zaświadczenie do urzędu skarbowego\r\n"
                                     "- ZUS 03.2025 (udzielona 01.03.2025, ok. 0,00 zł) - wpisz numer i datę zaświadczenia o pomocy "
                                     "de minimis z ZUS (PUE/eZUS)"));
    // A part with a count of 0 is left out, and with nothing to remind of the text is empty.
    EXPECT_EQ(r.StatusText(), u"de minimis bez zaświadczenia: 2, anulowana - powiadom urząd: 1");
    EXPECT_EQ(TDeMinimisRules::Reminders({notice}, today).StatusText(), u"de minimis: anulowana - powiadom urząd: 1");
    EXPECT_EQ(TDeMinimisReminders().StatusText(), u"");
}

TEST(DeMinimisTest, OneOffDepreciationAsAid)
{
    const TDateTime march = DmaDay(2025, 3, 1);
    // No rest: the tax on the difference between writing 10 000 off at once and over 60 months at 0,5 % a month.
    EXPECT_EQ(TDeMinimisRules::OneOffAidValue(DmaZl(10000), DmaZl(10000), march, 20, 32, 6), DmaZl(441.30));
    // A discount rate of 0: both streams are the base.
    EXPECT_EQ(TDeMinimisRules::OneOffAidValue(DmaZl(10000), DmaZl(10000), march, 20, 32, 0), Currency());
    // The rest stream starts in January: month 1 after a December write-off, month 12 after a January one.
    EXPECT_EQ(TDeMinimisRules::OneOffAidValue(DmaZl(12000), DmaZl(6000), DmaDay(2025, 12, 1), 20, 19, 5.3), DmaZl(206.45));
    // Both cases depreciate 200 a month, the rest of 6 000 over 30 months. After the December
    // write-off the rest is worth about 5 607.9 and the gain is 1 086.6. Starting 11 months later
    // it is worth about 5 342.5, so the gain falls to 821.2 and the aid to 156.03.
    EXPECT_EQ(TDeMinimisRules::OneOffAidValue(DmaZl(12000), DmaZl(6000), DmaDay(2025, 1, 1), 20, 19, 5.3), DmaZl(156.03));
    // A base of a few grosze ends (its monthly amount is far below the grosz).
    EXPECT_EQ(TDeMinimisRules::OneOffAidValue(DmaZl(0.05), DmaZl(0.01), march, 0.5, 19, 6), Currency());
    // One zero at a time, in the base, the one-off amount, the standard rate and the tax rate: the
    // aid is 0, with no division by zero.
    for (const auto& [base, oneOff, standard, tax] : {std::tuple{0.0, 10.0, 20.0, 19.0}, {10.0, 0.0, 20.0, 19.0}, {10.0, 10.0, 0.0, 19.0},
                                                      {10.0, 10.0, 20.0, 0.0}})
        EXPECT_EQ(TDeMinimisRules::OneOffAidValue(DmaZl(base), DmaZl(oneOff), march, standard, tax, 6), Currency());
}

TEST(DeMinimisTest, AnAidProposedFromACardAndTheCardsLine)
{
    const TFixedAsset card = DmaCard();
    // The 9 is the discount rate to use when the table has none for the grant day.
    const TDeMinimisAid aid = TDeMinimisRules::AidFromAsset(card, 9);
    EXPECT_EQ(aid.GrantDate, DmaDay(2025, 4, 20));
    EXPECT_EQ(aid.DiscountRate, DmaZl(6.73)); // the built-in rate of April 2025, not the fallback
    EXPECT_EQ(aid.TaxRate, DmaZl(32));
    EXPECT_EQ(aid.OneOffAmount, DmaZl(10000));
    EXPECT_EQ(aid.AssetName, u"ST/2025/001 Koparka");
    // The value is counted from the month of entry, while the discount rate is that of the grant
    // day.
    EXPECT_EQ(aid.ValuePln, TDeMinimisRules::OneOffAidValue(DmaZl(10000), DmaZl(10000), DmaDay(2025, 3, 1), 20, 32, 6.73));

    // A rate of 0 means that none is known, so the line can give the aid in zlotys only.
    const TEuroRateFunc noRate = [](TDateTime) { return 0.0; };
    const QString amount = DeMinimisAmountText(aid.ValuePln);
    EXPECT_EQ(TDeMinimisRules::AssetInfoText({}, card, noRate, DmaDay(2025, 6, 1)),
              QStringLiteral("De minimis: pomoc z odpisu ok. %1 zł (dzień udzielenia 20.04.2025); inna pomoc w 3 latach: 0,00 euro z "
                             "300 000,00 euro limitu (wartość tej pomocy w euro - po podaniu kursu).")
                  .arg(amount));

    // Once the aid is in the register its stored value is used instead of the estimate: 4 300 /
    // 4.3 = 1 000 euro. With the 300 000 from the other aid, the limit is passed by exactly 1 000.
    TDeMinimisAid stored = aid;
    stored.Id = 11;
    stored.ValuePln = DmaZl(4300);
    TDeMinimisAid big = DmaAid(12, DmaDay(2024, 5, 5), 1290000, 4.3); // 300 000 euro already used
    // No rate of the grant day yet, which is still to come: today's rate stands in.
    const TEuroRateFunc rate = [](TDateTime ADay) { return ADay == EncodeDate(2025, 4, 1) ? 4.3 : 0.0; };
    EXPECT_EQ(TDeMinimisRules::AssetInfoText({stored, big}, card, rate, DmaDay(2025, 4, 1)),
              QStringLiteral("De minimis: pomoc z odpisu z rejestru 4 300,00 zł (dzień udzielenia 20.04.2025, kurs euro z dziś) = 1 000,00 "
                             "euro; w 3 latach "
                             "z tą pomocą 301 000,00 euro z 300 000,00 euro, pozostanie -1 000,00 euro. PRZEKROCZONY LIMIT - odpis "
                             "jednorazowy de minimis w tej wysokości nie przysługuje."));
    TFixedAsset returned = card;
    // An asset returned to the seller has no aid to report, so the line is empty.
    returned.DisposalKind = dkReturn;
    EXPECT_EQ(TDeMinimisRules::AssetInfoText({}, returned, noRate, DmaDay(2025, 6, 1)), QString());
}

TEST(DeMinimisTest, ValidationInOrderAndNormalisation)
{
    TDeMinimisAid oneOff = TDeMinimisRules::AidFromAsset(DmaCard(), 6);
    // The proposal comes without a euro rate; a write-off aid is not valid until it is filled in.
    oneOff.EuroRate = 4.2;
    EXPECT_EQ(TDeMinimisRules::Validate(oneOff), QString());
    // Each case spoils a valid aid in one way and names the message expected. The limits are
    // tested just past the edge: a write-off 0.01 above the initial value and a standard rate of
    // 100.01.
    const struct {
        std::function<void(TDeMinimisAid&)> Change;
        QString Message;
    } cases[] = {
        {[](TDeMinimisAid& a) { a.GrantDate = 0; }, QStringLiteral("Podaj dzień udzielenia pomocy.")},
        {[](TDeMinimisAid& a) { a.Grantor = QStringLiteral("  "); },
         QStringLiteral("Podaj podmiot udzielający pomocy (np. Naczelnik Urzędu Skarbowego w ...).")},
        {[](TDeMinimisAid& a) { a.AssetName.clear(); }, QStringLiteral("Podaj środek trwały, którego dotyczy odpis.")},
        {[](TDeMinimisAid& a) { a.AssetName.clear(); a.Source = dmsOther; }, QStringLiteral("Opisz pomoc (np. dotacja na szkolenia z PUP).")},
        {[](TDeMinimisAid& a) { a.ValuePln = DmaZl(-1); }, QStringLiteral("Wartość pomocy nie może być ujemna.")},
        {[](TDeMinimisAid& a) { a.Source = dmsContributionHoliday; }, QStringLiteral("Wakacje składkowe - podaj miesiąc zwolnienia ze składek.")},
        {[](TDeMinimisAid& a) { a.EuroRate = 0; }, QStringLiteral("Podaj średni kurs euro NBP z dnia udzielenia pomocy.")},
        {[](TDeMinimisAid& a) { a.OneOffAmount = a.InitialValue + DmaZl(0.01); },
         QStringLiteral("Kwota jednorazowego odpisu musi być większa od zera i nie większa niż wartość początkowa.")},
        {[](TDeMinimisAid& a) { a.StandardRate = DmaZl(100.01); }, QStringLiteral("Podaj stawkę amortyzacji z wykazu (%), np. 20.")},
        {[](TDeMinimisAid& a) { a.TaxRate = Currency(); }, QStringLiteral("Podaj stawkę podatku (%), np. 32 (skala) albo 19 (podatek liniowy).")},
        {[](TDeMinimisAid& a) { a.DiscountRate = DmaZl(50.5); },
         QStringLiteral("Podaj stopę referencyjną (%) z dnia udzielenia pomocy - komunikat UOKiK (stopa bazowa KE + 1 pkt proc.).")},
        {[](TDeMinimisAid& a) { a.State = dmtConfirmed; }, QStringLiteral("Pomoc potwierdzona zaświadczeniem - podaj numer zaświadczenia.")},
    };
    for (const auto& c : cases) {
        // A fresh copy for every case, because Validate gives a single message and leftover
        // changes would hide the one under test.
        TDeMinimisAid a = oneOff;
        c.Change(a);
        EXPECT_EQ(TDeMinimisRules::Validate(a), c.Message);
    }
    // An estimated contribution holiday needs no euro rate; a confirmed one does.
    TDeMinimisAid holiday = DmaAid(0, DmaDay(2025, 3, 1), 1500, 0);
    holiday.Source = dmsContributionHoliday;
    holiday.HolidayMonth = DmaDay(2025, 3, 17);
    holiday.PaymentDate = DmaDay(2025, 4, 10) + 0.5;
    EXPECT_EQ(TDeMinimisRules::Validate(holiday), QString());
    // Normalising moves the month to its first day and cuts the time from the payment date.
    const TDeMinimisAid n = TDeMinimisRules::Normalize(holiday);
    EXPECT_EQ(n.HolidayMonth, DmaDay(2025, 3, 1));
    EXPECT_EQ(n.PaymentDate, DmaDay(2025, 4, 10));
    // The copy still carries the holiday's month. Under another source the holiday fields mean
    // nothing, so they are cleared and the date mode goes back to the first day.
    TDeMinimisAid other = holiday;
    other.Source = dmsOther;
    other.DateMode = gdmPayment;
    other.HolidayOwnerId = 3;
    const TDeMinimisAid o = TDeMinimisRules::Normalize(other);
    EXPECT_EQ(o.HolidayMonth, 0);
    EXPECT_EQ(o.HolidayOwnerId, 0);
    EXPECT_EQ(o.DateMode, gdmFirstDay);

    // With the flag set, the grant day is the payment date or, while that is missing, the 20th of
    // the next month. Without the flag it is the first day of the holiday's month. With no month
    // there is no grant day, even if a payment date is given.
    EXPECT_EQ(TDeMinimisRules::HolidayGrantDate(DmaDay(2025, 3, 1), true, 0), DmaDay(2025, 4, 20));
    EXPECT_EQ(TDeMinimisRules::HolidayGrantDate(DmaDay(2025, 3, 9), false, 0), DmaDay(2025, 3, 1));
    EXPECT_EQ(TDeMinimisRules::HolidayGrantDate(DmaDay(2025, 3, 1), true, DmaDay(2025, 4, 8)), DmaDay(2025, 4, 8));
    EXPECT_EQ(TDeMinimisRules::HolidayGrantDate(0, true, DmaDay(2025, 4, 8)), 0);
    EXPECT_EQ(DeMinimisSourceFromCode(2), dmsOther);
    // A code outside the known ones does not throw: it becomes "other", just as the date mode 5
    // below becomes the first day.
    EXPECT_EQ(DeMinimisSourceFromCode(9), dmsOther);
    EXPECT_EQ(DeMinimisStateFromCode(0), dmtEstimated);
    EXPECT_EQ(DeMinimisGrantDateModeFromCode(5), gdmFirstDay);
}
