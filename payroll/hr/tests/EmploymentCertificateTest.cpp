// The employment certificate's positions, their merge after a recomputation, the saved certificate's
// ranges and the text and period helpers, on records built in the test.

#include "payroll/hr/uEmploymentCertificate.h"
#include "payroll/model/uEmploymentTermination.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the certificate's rules on plain records, with no database. CertificateFields turns a
// certificate into 34 positions, each with a key, a printed Value and the Computed text it started
// from. MergeCertificateFields later compares those two in the old list to tell a user's rewording
// from an untouched position. The remaining tests cover the range of a saved certificate, the
// texts that feed the positions, and the subtraction of periods already certified. Throughout, a
// date of 0 means not set, and as an end date it means the period is still open.
TDateTime On(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

// The least a certificate needs here: one open period, and no termination, seizures or REGON. The
// defaults such as "nie dotyczy" therefore show, and each test adds what it examines.
TEmploymentCertificate Sample()
{
    TEmploymentCertificate c;
    c.EmployerName = u"Alfa sp. z o.o."_s;
    c.EmployerAddress = u"ul. Długa 5, 00-950 Warszawa"_s;
    c.EmployerNip = u"525-000-00-00"_s;
    c.Place = u"Warszawa"_s;
    c.PersonNames = u"Anna Maria Nowak"_s;
    c.Person.BirthDate = On(1985, 3, 15);
    c.Periods = {TZ3Period{On(2024, 2, 1), 0, u"1/1"_s}};
    c.Year = 2025;
    return c;
}

// An unknown key gives empty text, the same as a position that exists but has no value.
QString ValueOf(const TCertificateFields& AFields, const char* AKey)
{
    return TCertificateFieldArrayHelper::ValueOf(AFields, QString::fromUtf8(AKey));
}

} // namespace

TEST(EmploymentCertificateTest, ThePositionsFollowTheFormWithTheirValues)
{
    TEmploymentCertificate c = Sample();
    // A period that starts and ends on the same day prints as a single date, with no dash.
    c.Periods << TZ3Period{On(2024, 5, 31), On(2024, 5, 31), u"1/2"_s};
    c.TerminationText = u"rozwiązanie umowy"_s;
    c.TerminationSide = u"pracownik"_s;
    // The first seizure deducts 1234.5 of 5000 and leaves 3765.5; the text gives the deducted and
    // the remaining amount. The second has no remaining amount, so that part of its text is left
    // out.
    c.Seizures = {TCertificateSeizure{u"Komornik Jan Kowal"_s, u"KM 12/25"_s, Currency::FromString(u"5000"_s),
                                      Currency::FromString(u"1234.5"_s), Currency::FromString(u"3765.5"_s)},
                  TCertificateSeizure{u"Sąd Rejonowy"_s, u"III RC 7/24"_s, Currency(), Currency::FromString(u"600"_s), Currency()}};
    const TCertificateFields f = CertificateFields(c);

    // The fixed indexes below rely on this count, so the test stops here if it differs.
    ASSERT_EQ(f.size(), 34);
    EXPECT_EQ(f.first().Key, u"naglowek.pracodawca"_s);
    EXPECT_EQ(f.at(7).Key, u"pkt1.okresy"_s);
    EXPECT_EQ(f.at(26).Key, u"pkt6.11"_s);
    EXPECT_EQ(f.last().Key, u"pkt8"_s);
    // Freshly computed positions start with equal texts; a later difference is what marks a
    // rewording.
    for (const TCertificateField& field : f)
        EXPECT_EQ(field.Value, field.Computed) << field.Key.toStdString();

    // Having nothing to report reads differently by position: "nie dotyczy", "nie korzystał", "0
    // dni", "brak" or no text at all.
    const struct {
        const char* Key;
        QString Value;
    } cases[] = {
        {"naglowek.pracodawca", u"Alfa sp. z o.o., ul. Długa 5, 00-950 Warszawa"_s},
        {"naglowek.nip", u"NIP 525-000-00-00"_s}, // no REGON
        {"pkt1.urodzenie", u"1985.03.15"_s},
        {"pkt1.okresy", u"od 2024.02.01, w wymiarze 1/1 etatu\r\n2024.05.31, w wymiarze 1/2 etatu"_s},
        {"pkt2", u"nie dotyczy"_s},
        {"pkt4.a", u"rozwiązanie umowy (oświadczenie złożył: pracownik)"_s},
        {"pkt4.b", QString()},
        {"pkt6.4", u"nie korzystał"_s},
        {"pkt6.11", u"0 dni"_s},
        {"pkt6.16", u"brak"_s},
        {"pkt7", u"Komornik Jan Kowal, sygn. KM 12/25 - potrącono 1 234,50 zł, pozostało 3 765,50 zł; "
                 "Sąd Rejonowy, sygn. III RC 7/24 - potrącono 600,00 zł"_s},
        {"pkt8", QString()},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ValueOf(f, k.Key), k.Value) << k.Key;

    // Point 6's heading, which takes its year from c.Year.
    const TCertificateField& heading = f.at(14);
    EXPECT_TRUE(heading.Part);
    EXPECT_TRUE(heading.Caption.contains(u"- 2025 r.,"_s)) << heading.Caption.toStdString();

    c.EmployerRegon = u"012345678"_s;
    // Expiry moves the same termination text from point 4.a to 4.b and leaves 4.a empty.
    c.Expiry = true;
    c.Seizures.clear();
    const TCertificateFields g = CertificateFields(c);
    EXPECT_EQ(ValueOf(g, "naglowek.nip"), u"NIP 525-000-00-00, REGON 012345678"_s);
    EXPECT_EQ(ValueOf(g, "pkt4.a"), QString());
    EXPECT_EQ(ValueOf(g, "pkt4.b"), u"rozwiązanie umowy (oświadczenie złożył: pracownik)"_s);
    EXPECT_EQ(ValueOf(g, "pkt7"), u"nie dotyczy"_s);
}

TEST(EmploymentCertificateTest, KeysAreFoundWithoutCaseAndOnlyTheExactPrefixIsTheHeading)
{
    const TCertificateFields f = CertificateFields(Sample());
    // The whole key has to match: "PKT6.1" finds index 15, right after the heading at 14, and not
    // "pkt6.11" at 26.
    EXPECT_EQ(TCertificateFieldArrayHelper::IndexOf(f, u"PKT6.1"_s), 15);
    EXPECT_EQ(TCertificateFieldArrayHelper::IndexOf(f, u"pkt9"_s), -1);
    EXPECT_EQ(TCertificateFieldArrayHelper::ValueOf(f, u"pkt9"_s), QString());
    EXPECT_TRUE(IsHeaderFieldKey(u"naglowek.nip"_s));
    // Unlike the key search, the heading test does distinguish upper and lower case.
    EXPECT_FALSE(IsHeaderFieldKey(u"Naglowek.nip"_s));
    EXPECT_FALSE(IsHeaderFieldKey(u"pkt1"_s));
}

TEST(EmploymentCertificateTest, MergingKeepsReworkedValuesAndPositionsNoLongerProduced)
{
    TCertificateFields old = CertificateFields(Sample());
    // Value now differs from Computed, so the merge has to treat this position as the user's own
    // wording.
    old[TCertificateFieldArrayHelper::IndexOf(old, u"pkt2"_s)].Value = u"Beta SA, 2024"_s;
    old[TCertificateFieldArrayHelper::IndexOf(old, u"pkt1"_s)].Value = u"heading text"_s; // a heading is never edited
    // The new computation has no such key, so this position exists in the old list alone.
    old << TCertificateField{u"pkt9.stary"_s, u"9."_s, u"dawna pozycja"_s, u"własna"_s, u"wyliczona"_s, false};

    TEmploymentCertificate next = Sample();
    next.PersonNames = u"Anna Kowal"_s;
    TCertificateFields fresh = CertificateFields(next);
    // The changed case shows that old and new positions are paired without regard to it. The next
    // line still finds the position for the same reason.
    fresh[TCertificateFieldArrayHelper::IndexOf(fresh, u"pkt2"_s)].Key = u"PKT2"_s;
    fresh[TCertificateFieldArrayHelper::IndexOf(fresh, u"pkt2"_s)].Computed = u"nowy tekst"_s;

    const TCertificateFields merged = MergeCertificateFields(old, fresh);
    // The 34 new positions plus the old one that has no counterpart.
    ASSERT_EQ(merged.size(), 35);
    const TCertificateField& temp = merged.at(TCertificateFieldArrayHelper::IndexOf(merged, u"pkt2"_s));
    // Key and Computed come from the new list, and Value from the old one because the user had
    // reworked it.
    EXPECT_EQ(temp.Key, u"PKT2"_s);
    EXPECT_EQ(temp.Value, u"Beta SA, 2024"_s);
    EXPECT_EQ(temp.Computed, u"nowy tekst"_s);
    // The heading takes the new, empty text although the old one differed.
    EXPECT_EQ(ValueOf(merged, "pkt1"), QString());
    // This value had not been reworked, so it follows the new computation from "Anna Maria Nowak"
    // to "Anna Kowal".
    EXPECT_EQ(ValueOf(merged, "pkt1.osoba"), u"Anna Kowal"_s);
    // Positions no longer produced go to the end, with the user's text intact.
    EXPECT_EQ(merged.last().Key, u"pkt9.stary"_s);
    EXPECT_EQ(merged.last().Value, u"własna"_s);
}

TEST(EmploymentCertificateTest, TheSavedCertificateReadsItsRangeAndCorrections)
{
    TSavedCertificate s;
    EXPECT_EQ(s.FirstDay(), 0);
    EXPECT_EQ(s.LastDay(), 0);
    EXPECT_EQ(s.RangeText(), QString());
    // The periods are deliberately out of order: the first day is the earliest start, not the
    // start of the first entry. One open period is enough to leave the whole range open, whatever
    // end the other has.
    s.Periods = {TZ3Period{On(2022, 1, 1), 0, u"1/1"_s}, TZ3Period{On(2020, 1, 1), On(2021, 12, 31), u"1/1"_s}};
    EXPECT_EQ(s.FirstDay(), On(2020, 1, 1));
    EXPECT_EQ(s.LastDay(), 0);
    EXPECT_EQ(s.RangeText(), u"od 2020.01.01"_s);
    // With both ends set, the last day is the later of the two, 2023.06.30.
    s.Periods.first().DateTo = On(2023, 6, 30);
    EXPECT_EQ(s.RangeText(), u"2020.01.01 - 2023.06.30"_s);

    EXPECT_EQ(s.CorrectionText(), QString());
    // A certificate in the middle of a chain both corrects one and is corrected by another, so
    // both parts appear, joined by a semicolon.
    s.CorrectsId = 4;
    s.CorrectsNumber = u"SP/1/2025"_s;
    s.CorrectedBy = u"SP/3/2025"_s;
    EXPECT_EQ(s.CorrectionText(), u"sprostowanie świadectwa SP/1/2025; sprostowane - SP/3/2025"_s);
}

TEST(EmploymentCertificateTest, TextHelpers)
{
    EXPECT_EQ(DateRangeText(On(2024, 5, 31), On(2024, 5, 31)), u"2024.05.31"_s);
    EXPECT_EQ(DateRangeText(On(2024, 1, 1), On(2024, 5, 31)), u"2024.01.01 - 2024.05.31"_s);
    EXPECT_EQ(DateRangeText(On(2024, 2, 1), 0), u"od 2024.02.01"_s);
    // The last argument asks for the code in brackets; the second period has no code and gets no
    // empty brackets.
    EXPECT_EQ(PeriodListText({TZ3Period{On(2024, 1, 1), On(2024, 1, 2), u"a"_s}, TZ3Period{On(2024, 3, 1), On(2024, 3, 1), {}}}, true),
              u"2024.01.01 - 2024.01.02 (a); 2024.03.01"_s);
    EXPECT_EQ(DaysHoursText(Currency::FromString(u"2.5"_s), Currency::FromString(u"20"_s)), u"2,5 dni (20 godz.)"_s);
    EXPECT_EQ(DaysHoursText(Currency::FromString(u"1"_s), Currency::FromString(u"8"_s)), u"1 dzień (8 godz.)"_s);
    // Days are rounded to two decimals with the half going up, so 0.125 prints as 0,13.
    EXPECT_EQ(DaysHoursText(Currency::FromString(u"0.125"_s), Currency::FromString(u"1"_s)), u"0,13 dni (1 godz.)"_s);
    EXPECT_EQ(WorkTimeFractionText(1, 2), u"1/2 etatu"_s);
    // A denominator of 0 means no working time is given and yields empty text.
    EXPECT_EQ(WorkTimeFractionText(1, 0), QString());
    // The postal code and the spaces around it are dropped; an address without a code is trimmed
    // and kept whole.
    EXPECT_EQ(PlaceFromAddress(u" 00-950  Warszawa "_s), u"Warszawa"_s);
    EXPECT_EQ(PlaceFromAddress(u" Kraków "_s), u"Kraków"_s);

    // The parts are trimmed before joining, and a missing second name leaves no double space.
    TContractPerson p;
    p.FirstName = u" Anna "_s;
    p.LastName = u"Nowak "_s;
    EXPECT_EQ(PersonFullName(p), u"Anna Nowak"_s);
    p.SecondName = u"Maria"_s;
    EXPECT_EQ(PersonFullName(p), u"Anna Maria Nowak"_s);
}

TEST(EmploymentCertificateTest, TerminationTextAndSide)
{
    // By is who ended the contract: 1 the employee, 2 the employer, 0 not entered. For 23R the
    // entry 1 gives "pracownik", while 0 falls back on the mode and gives "pracodawca". Codes are
    // matched without regard to case or trailing spaces, and unknown ones give empty text.
    const struct {
        const char* Mode;
        const char* Legal;
        const char* Own;
        int By;
        bool TextEmpty, ModeOnly;
        const char* Side;
    } cases[] = {
        {"23R", "", "", 1, false, true, "pracownik"},  // the contract's own entry wins
        {"23r ", "", "", 0, false, true, "pracodawca"}, // else the mode implies it
        {"24R", "", "", 0, false, true, "pracownik"},
        {"28R", "550", "", 0, false, true, ""},         // 550 with no own text: the mode alone
        {"", "", "", 2, true, false, "pracodawca"},
        {"99X", "999", "", 0, true, false, ""},
    };
    for (const auto& k : cases) {
        TEmploymentContract c;
        c.TerminationModeCode = QString::fromUtf8(k.Mode);
        c.TerminationLegalCode = QString::fromUtf8(k.Legal);
        c.TerminationLegalText = QString::fromUtf8(k.Own);
        c.TerminationInitiatedBy = k.By;
        const QString text = ContractTerminationText(c);
        EXPECT_EQ(text.isEmpty(), k.TextEmpty) << k.Mode;
        // Comparing with TerminationModeText shows that nothing was added to the wording of the
        // mode.
        if (k.ModeOnly) {
            EXPECT_EQ(text, TerminationModeText(c.TerminationModeCode)) << k.Mode;
        }
        EXPECT_EQ(ContractTerminationSide(c), QString::fromUtf8(k.Side)) << k.Mode;
    }

    TEmploymentContract c;
    c.TerminationModeCode = u"28R"_s;
    const QString mode = ContractTerminationText(c);
    // Legal code 550 takes its wording from the contract's own text. While that is empty the mode
    // stands alone; once filled, it is trimmed and joined with a dash, and without a mode it is
    // printed by itself.
    c.TerminationLegalCode = u"550"_s;
    EXPECT_EQ(ContractTerminationText(c), mode);
    c.TerminationLegalText = u" art. 63 KP "_s;
    EXPECT_EQ(ContractTerminationText(c), mode + u" - art. 63 KP"_s);
    c.TerminationModeCode.clear();
    EXPECT_EQ(ContractTerminationText(c), u"art. 63 KP"_s);
}

TEST(EmploymentCertificateTest, SubtractingPeriods)
{
    const TZ3Period open{On(2020, 1, 1), 0, u"1/1"_s};
    const TZ3Period year{On(2024, 1, 1), On(2024, 12, 31), u"1/2"_s};
    // What is left keeps the code of the reduced period, not of the removed one: "1/1" stays
    // although "SP/1" was taken out. Cuts fall on neighbouring days, so removing March 2024 leaves
    // a part to 29 February and another from 1 April. A removed period with no start takes nothing
    // away.
    const struct {
        const char* Name;
        TZ3Period Period;
        TZ3Periods Removed;
        TZ3Periods Expected;
    } cases[] = {
        {"open less open from later", open, {TZ3Period{On(2022, 1, 1), 0, u"SP/1"_s}}, {TZ3Period{On(2020, 1, 1), On(2021, 12, 31), u"1/1"_s}}},
        {"whole covered", year, {TZ3Period{On(2023, 1, 1), On(2025, 1, 1), {}}}, {}},
        {"middle cut", year, {TZ3Period{On(2024, 3, 1), On(2024, 3, 31), {}}},
         {TZ3Period{On(2024, 1, 1), On(2024, 2, 29), u"1/2"_s}, TZ3Period{On(2024, 4, 1), On(2024, 12, 31), u"1/2"_s}}},
        {"open keeps its open end", open, {TZ3Period{On(2021, 1, 1), On(2021, 12, 31), {}}},
         {TZ3Period{On(2020, 1, 1), On(2020, 12, 31), u"1/1"_s}, TZ3Period{On(2022, 1, 1), 0, u"1/1"_s}}},
        {"apart and unset start", year, {TZ3Period{On(2025, 1, 1), On(2025, 2, 1), {}}, TZ3Period{0, On(2024, 6, 1), {}}}, {year}},
    };
    for (const auto& k : cases) {
        const TZ3Periods got = SubtractPeriods(k.Period, k.Removed);
        // Stops the test on a different count, since the loop below reads both lists by the same
        // index.
        ASSERT_EQ(got.size(), k.Expected.size()) << k.Name;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got.at(i).DateFrom, k.Expected.at(i).DateFrom) << k.Name;
            EXPECT_EQ(got.at(i).DateTo, k.Expected.at(i).DateTo) << k.Name;
            EXPECT_EQ(got.at(i).Code, k.Expected.at(i).Code) << k.Name;
        }
    }
}
