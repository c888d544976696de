/*
 * Exercises the civil-contract payroll model with fixed Polish data: rounding and percentages,
 * identifiers, stored enumeration codes, persons, contracts with their bills and dated statements,
 * payer settings, and the rights of two program functions. Much of it is table-driven: a loop
 * takes a row, passes its input to the model and labels a failure with the row's name or values.
 * Records come from the model's creating functions or start as default values and are then changed
 * step by step. Within a test the order of statements therefore matters, because a later check
 * often relies on a field set several lines earlier.
 */
#include "payroll/model/uCivilContract.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// Amounts are given as decimal text because a binary floating-point literal cannot hold a value
// such as 1.0050 exactly, and the half-way cases depend on that last digit.
Currency CtAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// A domestic person who passes validation: a man born on 1 January 1980.
TContractPerson CtPerson()
{
    TContractPerson p = NewContractPerson(1);
    p.FirstName = QStringLiteral("Jan");
    p.LastName = QStringLiteral("Nowak");
    // The check digit uses the weights 1, 3, 7, 9 repeated: 8 + 9 + 3 + 1 + 3 = 24, and 10 - 4
    // gives the final 6. The tenth digit, 1, is odd, which marks a man. Changing any digit means
    // working out the last one again.
    p.Pesel = QStringLiteral("80010100116");
    p.City = QStringLiteral("Warszawa");
    p.HouseNumber = QStringLiteral("5");
    p.PostalCode = QStringLiteral("00-950");
    return p;
}

} // namespace

TEST(CivilContractTest, MoneyRoundsHalvesAwayFromZeroAndPercentagesExactly)
{
    // The half-way rows come in both signs: 1.0050 becomes 1.01 and -1.0050 becomes -1.01.
    // Rounding halves to even would give 1.00 and, for 2.50 in whole zlotys, 2 instead of 3.
    const struct {
        const char* Value;
        const char* Money;
        // Whole zlotys are rounded from the original value, not from the amount in grosze: 2.4999
        // gives 2, while going through 2.50 first would give 3.
        const char* Zloty;
    } rounding[] = {{"1.0050", "1.01", "1"}, {"-1.0050", "-1.01", "-1"}, {"1.0049", "1", "1"},
                    {"2.50", "2.5", "3"},    {"-2.50", "-2.5", "-3"},    {"2.4999", "2.5", "2"}};
    for (const auto& r : rounding) {
        EXPECT_EQ(RoundMoney(CtAmount(r.Value)), CtAmount(r.Money)) << r.Value;
        EXPECT_EQ(RoundToZloty(CtAmount(r.Value)), CtAmount(r.Zloty)) << r.Value;
    }
    // The share is rounded once, from the exact product. 5220.33 at 1.5 % is 78.30495, so 78.30;
    // an intermediate rounding to four decimals would make it 78.3050 and then 78.31. The row
    // 13852.04 at 2.45 % (339.37498) guards the same rule.
    const struct {
        const char* Amount;
        const char* Percent;
        const char* Share;
    } percents[] = {{"1000.00", "9.76", "97.60"}, {"333.33", "9.76", "32.53"}, {"887.40", "9", "79.87"},
                    {"0.50", "1", "0.01"},       {"-333.33", "9.76", "-32.53"}, {"12345678.99", "19", "2345679.01"},
                    {"5220.33", "1.5", "78.30"}, {"13852.04", "2.45", "339.37"}, {"-5220.34", "1.5", "-78.31"}};
    for (const auto& p : percents)
        EXPECT_EQ(PercentOf(CtAmount(p.Amount), CtAmount(p.Percent)), CtAmount(p.Share)) << p.Amount << " x " << p.Percent;
    EXPECT_EQ(FormatZloty(CtAmount("1234.5")), QStringLiteral("1 234,50 zł"));
    EXPECT_EQ(FormatZloty(CtAmount("1234567.891")), QStringLiteral("1 234 567,89 zł"));
    // The minus sign must survive even though the whole part is zero.
    EXPECT_EQ(FormatZloty(CtAmount("-0.5")), QStringLiteral("-0,50 zł"));
    EXPECT_EQ(FormatZloty(Currency()), QStringLiteral("0,00 zł"));
    EXPECT_EQ(MaxCurrency(CtAmount("1"), CtAmount("-2")), CtAmount("1"));
    EXPECT_EQ(MinCurrency(CtAmount("1"), CtAmount("-2")), CtAmount("-2"));
}

TEST(CivilContractTest, IdentifiersFollowTheirChecksAndDates)
{
    TDateTime born = 0;
    // The month field 27 is 20 + 7: adding 20 to the month places the birth in the years 2000 to
    // 2099, hence July 2002. The tenth digit, 2, is even, which marks a woman.
    ASSERT_TRUE(PeselBirthDate(QStringLiteral("02270803624"), born));
    EXPECT_EQ(born, EncodeDate(2002, 7, 8));
    EXPECT_TRUE(IsValidPesel(QStringLiteral("02270803624")));
    EXPECT_TRUE(PeselIsFemale(QStringLiteral("02270803624")));
    EXPECT_FALSE(PeselIsFemale(QStringLiteral("80010100116")));
    // The rows with month 13, month 33 and 30 February carry correct check digits, so the date
    // alone makes them fail. Month 33 stands for 20 + 13, which is no month either.
    const struct {
        const char* Pesel;
        bool Valid;
        const char* Name;
    } pesels[] = {{"80010100116", true, "1980"},
                  {"80010100117", false, "wrong check digit"},
                  {"02130803627", false, "month field 13"},
                  {"02330803623", false, "month field 33"},
                  {"02023003624", false, "30 February"},
                  {"8001010011", false, "ten digits"},
                  {"8001010011A", false, "a letter"}};
    for (const auto& p : pesels)
        EXPECT_EQ(IsValidPesel(QString::fromLatin1(p.Pesel)), p.Valid) << p.Name;
    // born still holds 8 July 2002 from the first call, so the next check proves that a failed
    // reading resets the output to 0 instead of leaving the old date in it.
    EXPECT_FALSE(PeselBirthDate(QStringLiteral("02023003624"), born));
    EXPECT_EQ(born, 0);

    // With the weights 6, 5, 7, 2, 3, 4, 5, 6, 7 the first nine digits add up to 169, and 169 mod
    // 11 = 4, the last digit. Ending in 5 must therefore fail.
    EXPECT_TRUE(IsValidContractNip(QStringLiteral("5260250274")));
    EXPECT_FALSE(IsValidContractNip(QStringLiteral("5260250275")));
    EXPECT_TRUE(IsValidPostalCode(QStringLiteral("00-950")));
    // These miss the hyphen, have it one place too early, hold a letter, and have one digit too
    // many. The second has the right length, so counting characters is not enough.
    for (const char* bad : {"00950", "0-0950", "00-95a", "00-9500"})
        EXPECT_FALSE(IsValidPostalCode(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(IsValidNfzBranch(QStringLiteral("07r")));
    // The number must lie between 01 and 16 with two digits and be followed by R; the case of that
    // letter does not matter, as 07r above shows.
    for (const char* bad : {"00R", "17R", "07X", "7R"})
        EXPECT_FALSE(IsValidNfzBranch(QString::fromLatin1(bad))) << bad;
    // Spaces around and between the groups are accepted, hyphens are not. The last account differs
    // from the first in its leading check digits alone, 84 for 83, so the checksum has to reject
    // it.
    EXPECT_TRUE(IsValidZusAccount(QStringLiteral(" 83 1010 1023 0000 2613 9510 0000 ")));
    EXPECT_FALSE(IsValidZusAccount(QStringLiteral("83-1010-1023-0000-2613-9510-0000")));
    EXPECT_FALSE(IsValidZusAccount(QStringLiteral("84101010230000261395100000")));
    EXPECT_TRUE(IsValidOccupationCode(QStringLiteral("411003")));
    EXPECT_FALSE(IsValidOccupationCode(QStringLiteral("41100")));
    EXPECT_EQ(NfzBranchList().size(), 16);
    // Positions count from zero and branch numbers from one, so index 6 holds 07R.
    EXPECT_EQ(NfzBranchList().at(6), QStringLiteral("07R - Mazowiecki"));
    EXPECT_EQ(NfzBranchCode(QStringLiteral("07r - Mazowiecki")), QStringLiteral("07R"));
    EXPECT_EQ(VoivodeshipList().at(4), QStringLiteral("ŁÓDZKIE"));
}

// The numbers checked here are the ones kept in the database. Renumbering a constant would make
// rows already saved read back as something else.
TEST(CivilContractTest, EnumerationsKeepTheirStoredCodes)
{
    EXPECT_EQ(ContractKindToDb(ckMandate), 1);
    EXPECT_EQ(PersonBusinessToDb(pbNone), 0);
    EXPECT_EQ(ContractInsuranceToDb(ciVoluntary), 3);
    EXPECT_EQ(ContractTaxModeToDb(ctmExempt), 3);
    EXPECT_EQ(BillReliefToDb(brSenior), 4);
    EXPECT_EQ(ContractBillStatusFromDb(2), cbsApproved);
    EXPECT_EQ(TaxReliefFromDb(3), trReturn);
    // An unknown benefits payer falls back to bpAuto instead of raising an error, unlike the
    // readers in the table below.
    EXPECT_EQ(BenefitsPayerFromDb(7), bpAuto);
    EXPECT_EQ(BenefitsPayerFromDb(2), bpZus);
    const struct {
        const char* Name;
        // The readers return different enumeration types, so each call is wrapped in a function
        // without a result to let one table hold them all.
        std::function<void()> Read;
        const char* Message;
    } unknown[] = {
        {"contract kind 0", [] { ContractKindFromDb(0); }, "Nieznany rodzaj umowy: 0."},
        {"pay kind 3", [] { ContractPayKindFromDb(3); }, "Nieznany sposób ustalenia wynagrodzenia: 3."},
        {"status 0", [] { ContractStatusFromDb(0); }, "Nieznany stan umowy: 0."},
        {"business 3", [] { PersonBusinessFromDb(3); }, "Nieznany rodzaj działalności wykonawcy: 3."},
        {"pension -1", [] { PensionRightFromDb(-1); }, "Nieznane prawo do emerytury / renty: -1."},
        {"disability 4", [] { DisabilityDegreeFromDb(4); }, "Nieznany stopień niepełnosprawności: 4."},
        {"PIT-2 4", [] { Pit2FractionFromDb(4); }, "Nieznane oświadczenie PIT-2: 4."},
        {"tax mode 0", [] { ContractTaxModeFromDb(0); }, "Nieznany sposób opodatkowania: 0."},
        {"insurance 4", [] { ContractInsuranceFromDb(4); }, "Nieznany tytuł ubezpieczeń: 4."},
        {"bill relief 5", [] { BillReliefFromDb(5); }, "Nieznana ulga rachunku: 5."},
    };
    // The messages contain Polish letters and are decoded as UTF-8; fromLatin1 would turn each
    // such letter into two wrong characters.
    for (const auto& u : unknown)
        EXPECT_EQ(MessageOf<ECivilContractError>(u.Read), QString::fromUtf8(u.Message)) << u.Name;
    EXPECT_EQ(Pit2Divisor(p2TwentyFourth), 24);
    EXPECT_EQ(BillReliefOf(trFamily), brFamily);
    EXPECT_EQ(ContractKindShortCode(ckSpecificWork), QStringLiteral("UD"));
    EXPECT_EQ(ContractTaxModeShortText(ctmLumpSum), QStringLiteral("ryczałt"));
    EXPECT_TRUE(ContractInsuranceHasHealth(ciHealthOnly));
    EXPECT_FALSE(ContractInsuranceHasSocial(ciHealthOnly));
}

TEST(CivilContractTest, PersonsAreNormalisedAndTheFirstFailureNamesItsField)
{
    TContractPerson raw = CtPerson();
    // Spaces at the ends go away and a run of spaces inside shrinks to one, so a double first name
    // keeps its separator.
    raw.FirstName = QStringLiteral("  Jan   Maria ");
    raw.Pesel = QStringLiteral("800-101-001 16");
    // A blank country means Poland, which in turn decides whether the domestic postal code format
    // applies.
    raw.CountryCode = QStringLiteral(" ");
    raw.BankAccount = QStringLiteral(" 83 1010 1023 ");
    const TContractPerson n = NormalizeContractPerson(raw);
    EXPECT_EQ(n.FirstName, QStringLiteral("Jan Maria"));
    EXPECT_EQ(n.Pesel, QStringLiteral("80010100116"));
    EXPECT_EQ(n.CountryCode, QStringLiteral("PL"));
    EXPECT_EQ(n.BankAccount, QStringLiteral("8310101023"));
    // The test sets no birth date; 1 January 1980 is what the leading PESEL digits 800101 encode.
    EXPECT_EQ(n.BirthDate, EncodeDate(1980, 1, 1));

    const struct {
        const char* Name;
        // A row changes just what it needs on an otherwise valid person, so the reported field and
        // message can come from that change alone.
        std::function<void(TContractPerson&)> Change;
        TContractField Field;
        const char* Message;
    } cases[] = {
        {"valid", [](TContractPerson&) {}, cfNone, ""},
        {"no first name", [](TContractPerson& p) { p.FirstName = QStringLiteral("  "); }, cfFirstName, "Podaj imię wykonawcy."},
        {"wrong PESEL", [](TContractPerson& p) { p.Pesel = QStringLiteral("80010100117"); }, cfPesel,
         "PESEL jest niepoprawny (suma kontrolna lub data urodzenia)."},
        {"other birth date", [](TContractPerson& p) { p.BirthDate = EncodeDate(1980, 1, 2); }, cfBirthDate,
         "Data urodzenia nie zgadza się z PESEL-em (01.01.1980)."},
        {"matching birth date", [](TContractPerson& p) { p.BirthDate = EncodeDate(1980, 1, 1); }, cfNone, ""},
        {"wrong NIP", [](TContractPerson& p) { p.Nip = QStringLiteral("5260250275"); }, cfNip, "NIP wykonawcy jest niepoprawny."},
        {"domestic 12345", [](TContractPerson& p) { p.PostalCode = QStringLiteral("12345"); }, cfPostalCode, "Kod pocztowy ma postać 00-000."},
        {"domestic without a code", [](TContractPerson& p) { p.PostalCode.clear(); }, cfPostalCode, "Kod pocztowy ma postać 00-000."},
        {"foreign 12345",
         [](TContractPerson& p) {
             // The same 12345 is refused for a domestic person in an earlier row. It passes here
             // because the country is foreign, and a country code in lower case is enough for
             // that.
             p.PostalCode = QStringLiteral("12345");
             p.CountryCode = QStringLiteral("de");
         },
         cfNone, ""},
        {"tax office of 3 digits", [](TContractPerson& p) { p.TaxOfficeCode = QStringLiteral("143"); }, cfTaxOffice,
         "Kod urzędu skarbowego ma 4 cyfry."},
        {"NFZ 17R", [](TContractPerson& p) { p.NfzBranch = QStringLiteral("17R"); }, cfNfz, "Oddział NFZ ma postać 01R..16R."},
        {"registered address with commune and flat only",
         [](TContractPerson& p) {
             // A commune and a flat number do not count as a registered address having been
             // entered, so nothing else is demanded. A street does count, and the next row then
             // asks for the city.
             p.Registered.Commune = QStringLiteral("Gmina");
             p.Registered.FlatNumber = QStringLiteral("3");
         },
         cfNone, ""},
        {"registered address without a city", [](TContractPerson& p) { p.Registered.Street = QStringLiteral("Polna"); },
         cfRegisteredAddress, "Podaj miejscowość adresu zameldowania."},
        {"registered address with a bad code",
         [](TContractPerson& p) {
             // City and house number are filled in so that validation gets as far as the postal
             // code, which lacks its hyphen.
             p.Registered.City = QStringLiteral("Radom");
             p.Registered.HouseNumber = QStringLiteral("1");
             p.Registered.PostalCode = QStringLiteral("26600");
         },
         cfRegisteredAddress, "Kod pocztowy adresu zameldowania ma postać 00-000."},
    };
    for (const auto& c : cases) {
        // Every row starts from a fresh person; otherwise the change of one row would leak into
        // the next.
        TContractPerson p = CtPerson();
        c.Change(p);
        const TContractValidationResult r = ValidateContractPerson(p);
        // A valid result carries neither a field nor a message, so the expected flag is derived
        // from those two columns instead of having a column of its own.
        EXPECT_EQ(r.Valid, c.Field == cfNone && QString::fromUtf8(c.Message).isEmpty()) << c.Name;
        EXPECT_EQ(r.Field, c.Field) << c.Name;
        EXPECT_EQ(r.Message, QString::fromUtf8(c.Message)) << c.Name;
    }

    TContractPerson shown = CtPerson();
    shown.Street = QStringLiteral("Długa");
    shown.FlatNumber = QStringLiteral("3");
    EXPECT_EQ(shown.AddressText(), QStringLiteral("Długa 5/3, 00-950 Warszawa"));
    shown.Street = QStringLiteral("Rynek");
    shown.FlatNumber.clear();
    shown.HouseNumber = QStringLiteral("1");
    shown.PostalCode = QStringLiteral("12345");
    shown.City = QStringLiteral("Berlin");
    // The country is appended to the address for a foreign person; the domestic address above ends
    // with the city.
    shown.CountryCode = QStringLiteral("DE");
    EXPECT_EQ(shown.AddressText(), QStringLiteral("Rynek 1, 12345 Berlin, DE"));
    EXPECT_EQ(shown.LastFirstName(), QStringLiteral("Nowak Jan"));
}

TEST(CivilContractTest, ContractsBillsAndStatementsOfADay)
{
    // The moment passed in is 15:00, but the start date must be a bare day. A leftover time would
    // upset comparisons with dates such as those in ActiveOn below.
    TCivilContract c = NewCivilContract(1, 7, ckSpecificWork, EncodeDateTime(2025, 3, 10, 15, 0, 0, 0));
    EXPECT_EQ(c.StartDate, EncodeDate(2025, 3, 10));
    // A new contract has no number yet, and that is the first thing validation reports.
    EXPECT_EQ(ValidateCivilContract(c).Field, cfNumber);
    c.Number = QStringLiteral(" UD  1/2025 ");
    c.Subject = QStringLiteral("Projekt");
    c.Amount = CtAmount("2000");
    // The next three values do not belong on this specific-work contract paid as a fixed amount.
    // Normalisation clears them rather than refusing the contract.
    c.HourlyRate = CtAmount("50");
    c.AtPayerPremises = true;
    c.OccupationCode = QStringLiteral("411 003");
    const TCivilContract n = NormalizeCivilContract(c);
    EXPECT_EQ(n.Number, QStringLiteral("UD 1/2025"));
    EXPECT_EQ(n.HourlyRate, Currency());
    EXPECT_FALSE(n.AtPayerPremises);
    EXPECT_TRUE(n.OccupationCode.isEmpty());
    EXPECT_TRUE(ValidateCivilContract(c).Valid);
    c.EndDate = EncodeDate(2025, 3, 9);
    EXPECT_EQ(ValidateCivilContract(c).Message, QStringLiteral("Data zakończenia jest wcześniejsza niż data rozpoczęcia."));
    // Both ends of the contract are inclusive: 31 March is still active, 1 April is not, and
    // neither is 9 March, the day before the start.
    c.EndDate = EncodeDate(2025, 3, 31);
    EXPECT_TRUE(c.ActiveOn(EncodeDate(2025, 3, 31)));
    EXPECT_FALSE(c.ActiveOn(EncodeDate(2025, 4, 1)));
    EXPECT_FALSE(c.ActiveOn(EncodeDate(2025, 3, 9)));

    c.Id = 3;
    // The bill's period starts on the first day of the month of the bill date, 1 March, although
    // the contract itself begins on the 10th. Gross is taken from the contract's amount, and the
    // pay month is coded as year * 100 + month, 202503.
    TContractBill bill = NewContractBill(c, EncodeDate(2025, 3, 20));
    EXPECT_EQ(bill.PeriodFrom, EncodeDate(2025, 3, 1));
    EXPECT_EQ(bill.Gross, CtAmount("2000"));
    EXPECT_EQ(bill.PayMonth(), 202503);
    EXPECT_EQ(ValidateContractBill(bill, c).Message, QStringLiteral("Podaj numer rachunku."));
    bill.Number = QStringLiteral("R/1");
    EXPECT_TRUE(ValidateContractBill(bill, c).Valid);
    // The bill itself stays unchanged and was valid a moment ago; the contract's state alone
    // blocks it now.
    c.Status = cstCancelled;
    EXPECT_EQ(ValidateContractBill(bill, c).Message, QStringLiteral("Umowa jest anulowana - nie można wystawić rachunku."));
    bill.Net = CtAmount("10");
    bill.Health = CtAmount("5");
    bill.TaxMode = ctmLumpSum;
    // Clearing removes results such as the net amount and puts the tax mode back to ctmAdvance.
    // Gross has to stay, because the calculation starts from it.
    bill.ClearCalculation();
    EXPECT_EQ(bill.Net, Currency());
    EXPECT_EQ(bill.TaxMode, ctmAdvance);
    EXPECT_EQ(bill.Gross, CtAmount("2000"));

    TPersonStatements statements;
    TPersonStatement s;
    s.Id = 5;
    s.ValidFrom = EncodeDate(2025, 1, 1);
    s.Student = true;
    TPersonStatementArrayHelper::Add(statements, s);
    // The same variable is reused, so this statement keeps the date 1 January 2025 and two
    // statements now start on one day.
    s.Id = 9;
    s.Student = false;
    s.Pit2 = p2Twelfth;
    TPersonStatementArrayHelper::Add(statements, s);
    // The Id is lower than both earlier ones but the date is later, so Ids do not follow the order
    // of dates.
    s.Id = 2;
    s.ValidFrom = EncodeDate(2025, 6, 1);
    TPersonStatementArrayHelper::Add(statements, s);
    EXPECT_EQ(TPersonStatementArrayHelper::IndexOn(statements, EncodeDate(2024, 12, 31)), -1);
    // Of the two statements starting on 1 January the one added second, at index 1, is in force in
    // March. The June statement does not count yet.
    EXPECT_EQ(TPersonStatementArrayHelper::IndexOn(statements, EncodeDate(2025, 3, 1)), 1);
    EXPECT_EQ(TPersonStatementArrayHelper::StatementOn(statements, EncodeDate(2025, 3, 1)).Summary(), QStringLiteral("PIT-2 (1/12)"));
    // Before the first statement there is no index to use (-1), and the caller receives a
    // statement without any titles or reliefs instead of an error.
    EXPECT_EQ(TPersonStatementArrayHelper::StatementOn(statements, EncodeDate(2024, 3, 1)).Summary(),
              QStringLiteral("bez innych tytułów i ulg"));
    TPersonStatement all;
    all.Student = true;
    all.Business = pbStartRelief;
    all.PensionRight = prDisability;
    all.Disability = ddModerate;
    all.Relief = trSenior;
    EXPECT_EQ(all.Summary(), QStringLiteral("uczeń / student; działalność - ulga na start; rencista; niepełnosprawność: umiarkowany; "
                                            "Ulga dla pracujących seniorów (art. 21 ust. 1 pkt 154)"));
    all.ValidFrom = EncodeDate(2025, 1, 1);
    all.VoluntarySocial = true;
    EXPECT_EQ(ValidatePersonStatement(all).Field, cfStatement);

    // Three statements have the indexes 0 to 2, so 3 is the first one out of range. The size check
    // that follows shows that the refused deletion removed nothing.
    EXPECT_EQ(MessageOf<ERangeError>([&] { TPersonStatementArrayHelper::Delete(statements, 3); }),
              QStringLiteral("Indeks 3 poza zakresem tablicy (0..2)."));
    EXPECT_EQ(statements.size(), 3);
    TPersonStatementArrayHelper::Delete(statements, 0);
    EXPECT_EQ(statements.first().Id, 9);
}

TEST(CivilContractTest, PayerSettingsPayDaysAndTheOwnersDocument)
{
    TContractPayerSettings s = NewContractPayerSettings(1);
    // A pay day beyond the end of the month is cut to its last day: 30 April, 28 February.
    s.PayDay = 31;
    EXPECT_EQ(s.PayDateFor(2025, 4), EncodeDate(2025, 4, 30));
    EXPECT_EQ(s.PayDateFor(2025, 2), EncodeDate(2025, 2, 28));
    EXPECT_EQ(s.PayDayText(), QStringLiteral("31. dzień miesiąca"));
    // Day 0 stands for the last day of the month, whatever its length, here 29 February in a leap
    // year.
    s.PayDay = 0;
    EXPECT_EQ(s.PayDateFor(2024, 2), EncodeDate(2024, 2, 29));
    // This flag stays on through the table below. It also has to carry over the year: December
    // 2025 is paid in January 2026.
    s.PayNextMonth = true;
    s.PayDay = 10;
    EXPECT_EQ(s.PayDateFor(2025, 12), EncodeDate(2026, 1, 9)) << "10 January 2026 is a Saturday";
    // A day off moves the pay day to the working day before it.
    const struct {
        // Year and Month name the month worked, and the payment falls one month later. For April
        // 2026 the 10th of May is a Sunday and the 9th a Saturday, so the date moves back two days
        // to Friday the 8th.
        int PayDay, Year, Month;
        TDateTime Expected;
    } dayOff[] = {{10, 2026, 4, EncodeDate(2026, 5, 8)},      // Sunday 10 May
                  {11, 2026, 10, EncodeDate(2026, 11, 10)},   // Independence Day, a Wednesday
                  {1, 2025, 12, EncodeDate(2025, 12, 31)},    // New Year's Day: into the month worked
                  {7, 2026, 3, EncodeDate(2026, 4, 7)}};      // a Tuesday stays
    for (const auto& d : dayOff) {
        s.PayDay = d.PayDay;
        EXPECT_EQ(s.PayDateFor(d.Year, d.Month), d.Expected) << d.PayDay << "." << d.Month;
    }
    s.PayDay = 10;
    EXPECT_EQ(s.PayDayText(), QStringLiteral("10. dzień następnego miesiąca"));
    const QString lateNote =
        QStringLiteral("Wynagrodzenie za miesiąc wypłaca się najpóźniej 10. dnia następnego miesiąca (Kodeks pracy, art. 85 § 2).");
    const struct {
        // A null message stands for lateNote, while an empty one expects no message. Day 0 of the
        // next month gets the note as well, since the last day of a month comes after the 10th.
        int Day;
        bool NextMonth;
        const char* Message;
    } days[] = {{15, true, nullptr}, {10, true, ""}, {0, true, nullptr}, {31, false, ""}, {32, false, "Dzień wypłaty: od 1 do 31 albo ostatni dzień miesiąca."}};
    for (const auto& d : days) {
        s.PayDay = d.Day;
        s.PayNextMonth = d.NextMonth;
        const TContractValidationResult r = ValidateContractPayerSettings(s);
        EXPECT_EQ(r.Message, d.Message ? QString::fromUtf8(d.Message) : lateNote) << d.Day << (d.NextMonth ? " next month" : "");
    }

    const QString card = QStringLiteral("Seria i numer dowodu osobistego - 3 litery i 6 cyfr (np. ABC123456).");
    const struct {
        // Type 1 is the identity card, compared after hyphens and spaces are dropped and in either
        // case. Type 2 takes up to nine letters and digits, where Ż is not an accepted letter.
        // Type 0 means no document: fine with an empty number, refused with a filled one.
        int Type;
        const char* Number;
        QString Message;
    } documents[] = {
        {1, "ABC123456", {}},
        {1, "abc-123 456", {}},
        {1, "AB1234567", card},
        {2, "AB1234567", {}},
        {2, "AB12345678", QStringLiteral("Seria i numer dokumentu tożsamości właściciela mają najwyżej 9 znaków.")},
        {2, "AB12345Ż", QStringLiteral("Seria i numer dokumentu tożsamości właściciela - tylko litery i cyfry.")},
        {1, " ", QStringLiteral("Podaj serię i numer dokumentu tożsamości właściciela.")},
        {0, "ABC123456", QStringLiteral("Wybierz rodzaj dokumentu tożsamości właściciela (dowód osobisty albo paszport lub inny dokument).")},
        {3, "", QStringLiteral("Wybierz rodzaj dokumentu tożsamości właściciela.")},
        {0, "", {}},
    };
    for (const auto& d : documents)
        EXPECT_EQ(ValidateOwnerIdDocument(d.Type, QString::fromUtf8(d.Number)), d.Message) << d.Type << " " << d.Number;
    // Presence needs a chosen type and a number that is not blank; the format is left to
    // ValidateOwnerIdDocument.
    EXPECT_TRUE(HasOwnerIdDocument(2, QStringLiteral(" x ")));
    EXPECT_FALSE(HasOwnerIdDocument(0, QStringLiteral("ABC123456")));
    EXPECT_EQ(IdDocumentTypeText(0), QStringLiteral("brak"));
}

TEST(CivilContractTest, TheTwoProgramFunctionsAreRegisteredWithTheirRights)
{
    RegisterContractFunctions(QStringLiteral("Kadry i płace"));
    TAppFunction contracts;
    // The assertion stops the test when the function is not found, because the checks after it
    // would read a record that was not filled in.
    ASSERT_TRUE(FindAppFunction(QStringLiteral("CIVIL_CONTRACTS"), contracts));
    EXPECT_EQ(contracts.Caption, QStringLiteral("Umowy zlecenia i o dzieło (wykonawcy, umowy, rachunki)"));
    EXPECT_EQ(contracts.Group, QStringLiteral("Kadry i płace"));
    EXPECT_TRUE(contracts.Available.Contains(upPrint));
    EXPECT_FALSE(contracts.Available.Contains(upSend));
    TAppFunction declarations;
    ASSERT_TRUE(FindAppFunction(QStringLiteral("CIVIL_CONTRACT_DECLARATIONS"), declarations));
    EXPECT_TRUE(declarations.Available.Contains(upSend));

    TCivilContractAccess access;
    // The right to edit declarations allows preparing them but not sending them, and it gives no
    // rights to the contracts.
    access.Declarations = {upEdit};
    EXPECT_TRUE(access.CanPrepareDeclarations());
    EXPECT_FALSE(access.CanSendDeclarations());
    EXPECT_FALSE(access.CanEditContracts());
}
