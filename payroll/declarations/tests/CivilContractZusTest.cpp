// The contract side of the payer's ZUS month and the registrations contracts call for.

#include "payroll/declarations/uCivilContractZus.h"

#include <gtest/gtest.h>

namespace {

// Amounts are parsed from decimal text, so 97.60 is never a floating-point literal before the
// exact comparisons in the tests.
Currency Zc(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// Each bill carries the same 90 of health and 97.60 of pension contributions, whatever its
// insurance, status or kind. The expected totals are therefore simply multiples of the number of
// bills that count.
TContractBill ZusBill(qint32 APerson, TContractInsurance AInsurance, const char* ACode, TDateTime APaid,
                      TContractBillStatus AStatus = TContractBillStatus::cbsApproved, TContractKind AKind = TContractKind::ckMandate)
{
    TContractBill b;
    b.PersonId = APerson;
    b.Insurance = AInsurance;
    b.InsuranceCode = QString::fromLatin1(ACode);
    b.PaymentDate = APaid;
    b.Status = AStatus;
    b.ContractKind = AKind;
    b.Health = Zc("90");
    b.PensionInsured = Zc("97.60");
    return b;
}

TEST(CivilContractZusTest, OneReportAPersonWithTheStrongestInsurance)
{
    TContractPerson anna;
    anna.Id = 1;
    anna.LastName = QStringLiteral("Nowak");
    const TDateTime march = EncodeDate(2026, 3, 10);
    const TContractBill health = ZusBill(1, TContractInsurance::ciHealthOnly, "041100", march);
    const TContractBill obligatory = ZusBill(1, TContractInsurance::ciObligatory, "041110", march);
    // The two bills go in both orders, so the result cannot depend on which was read first. The
    // obligatory bill has to win from either place and bring its own code 041110, not the 041100
    // of the health-only one.
    for (const TContractBills& bills : {TContractBills{health, obligatory}, TContractBills{obligatory, health}}) {
        const TContractZusMonth m = ContractZusMonth({anna}, bills, 2026, 3);
        ASSERT_EQ(m.Reports.size(), 1);
        EXPECT_EQ(m.Reports[0].Insurance, TContractInsurance::ciObligatory);
        EXPECT_EQ(m.Reports[0].InsuranceCode, QStringLiteral("041110"));
        // Only the insurance is chosen from one bill; the amounts of both are added up: 90 + 90 =
        // 180.
        EXPECT_EQ(m.Reports[0].Health, Zc("180"));
        EXPECT_EQ(m.Reports[0].Person.LastName, QStringLiteral("Nowak"));
    }
    // Persons 2 and 3 have nothing but drafts, so they get no report. Of the three drafts one is
    // left to count: person 2's March mandate, even though it has no insurance and an empty code.
    const TContractBills others = {ZusBill(1, TContractInsurance::ciVoluntary, "041101", march), ZusBill(1, TContractInsurance::ciVoluntary, "041102", march),
                                   ZusBill(2, TContractInsurance::ciNone, "", march, TContractBillStatus::cbsDraft),
                                   ZusBill(2, TContractInsurance::ciObligatory, "041100", EncodeDate(2026, 4, 1), TContractBillStatus::cbsDraft),
                                   ZusBill(3, TContractInsurance::ciObligatory, "041100", march, TContractBillStatus::cbsDraft, TContractKind::ckSpecificWork),
                                   ZusBill(7, TContractInsurance::ciObligatory, "041100", march)};
    const TContractZusMonth m = ContractZusMonth({anna}, others, 2026, 3);
    // The reports are those of persons 1 and 7, in that order; the checks below address them by
    // position.
    ASSERT_EQ(m.Reports.size(), 2);
    EXPECT_EQ(m.Reports[0].InsuranceCode, QStringLiteral("041101")) << "of equal strength the first";
    EXPECT_EQ(m.DraftCount, 1) << "a draft of the month, not of another month nor of specific work";
    EXPECT_EQ(m.Reports[1].Person.Id, 7) << "a person not given still gets a report";
    EXPECT_EQ(m.Totals.BillCount, m.Reports[0].BillCount + m.Reports[1].BillCount);
    // Three approved March bills remain, two of person 1 and one of person 7: 3 × 97.60 = 292.80
    // social, and with 3 × 90 = 270 of health 562.80 in all. Drafts add nothing to the totals.
    EXPECT_EQ(m.Totals.SocialTotal(), Zc("292.80"));
    EXPECT_EQ(m.Totals.ZusTotal(), Zc("562.80"));
}

TEST(CivilContractZusTest, RegistrationsWithTheirDueDays)
{
    // The Id has to equal the PersonId that the lambda below writes into the contracts, since a
    // contract whose person is not in the list gives no registration.
    TContractPerson person;
    person.Id = 5;
    person.BirthDate = EncodeDate(1980, 1, 1);
    TContractRates rates;
    rates.MinimumWage = Zc("4806");
    // The contract is concluded a day before it starts, so the two terms counted from those days
    // cannot be confused: 1 March + 7 is 8 March for RUD, 2 March + 7 is 9 March for ZUA.
    const auto contract = [&](qint32 AId, TContractKind AKind, TContractStatus AStatus, TDateTime AEnd) {
        TCivilContract c;
        c.Id = AId;
        c.PersonId = 5;
        c.Kind = AKind;
        c.Status = AStatus;
        c.ConclusionDate = EncodeDate(2026, 3, 1);
        c.StartDate = EncodeDate(2026, 3, 2);
        c.EndDate = AEnd;
        c.Amount = Zc("3000");
        return c;
    };
    const TDateTime end = EncodeDate(2026, 3, 31);
    // An end of 0 means no end date. Contracts 4 and 5 are cancelled and must yield nothing, for
    // either kind. Contract 3 is finished although its written end is still months away.
    const TCivilContracts contracts = {contract(1, TContractKind::ckSpecificWork, TContractStatus::cstActive, 0),
                                       contract(2, TContractKind::ckMandate, TContractStatus::cstActive, end),
                                       contract(3, TContractKind::ckMandate, TContractStatus::cstFinished, EncodeDate(2026, 12, 31)),
                                       contract(4, TContractKind::ckMandate, TContractStatus::cstCancelled, end),
                                       contract(5, TContractKind::ckSpecificWork, TContractStatus::cstCancelled, 0)};
    // Puts the whole result into one text such as "2:ZUS ZUA 2:ZUS ZWUA", so a single comparison
    // checks which registrations there are, their order and that there are no extra ones.
    const auto kinds = [&](TDateTime ADay) {
        QStringList r;
        for (const TContractRegistration& x : ContractRegistrations(contracts, {person}, {}, rates, ADay))
            r << QStringLiteral("%1:%2").arg(x.Contract.Id).arg(ContractRegistrationKindText(x.Kind));
        return r.join(u' ');
    };
    EXPECT_EQ(kinds(end), QStringLiteral("1:ZUS RUD 2:ZUS ZUA 3:ZUS ZUA 3:ZUS ZWUA")) << "an active contract on its end day: no ZWUA yet";
    // One day after the end contract 2 gets its ZWUA. Contract 3 has one on both days, before its
    // end date of 31 December: the finished status is enough by itself.
    EXPECT_EQ(kinds(end + 1), QStringLiteral("1:ZUS RUD 2:ZUS ZUA 2:ZUS ZWUA 3:ZUS ZUA 3:ZUS ZWUA"));
    // The positions used below rest on the order just checked: 0 is RUD of contract 1, 1 is ZUA
    // and 2 is ZWUA of contract 2.
    const TContractRegistrations regs = ContractRegistrations(contracts, {person}, {}, rates, end + 1);
    EXPECT_EQ(regs[0].DueDate, EncodeDate(2026, 3, 8)) << "RUD: conclusion + 7";
    EXPECT_EQ(regs[1].DueDate, EncodeDate(2026, 3, 9)) << "ZUA: start + 7";
    EXPECT_EQ(regs[2].DueDate, EncodeDate(2026, 4, 7)) << "ZWUA: end + 7";
    EXPECT_TRUE(regs[1].InsuranceCode.startsWith(QStringLiteral("0411")));
    EXPECT_TRUE(ContractRegistrations(contracts, {}, {}, rates, end).isEmpty()) << "contracts of persons not given are passed over";
}

} // namespace
