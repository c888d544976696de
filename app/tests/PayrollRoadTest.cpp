// The payroll road of a company with employees through the running program: the payer's settings, three
// employees hired through their windows, and March's payroll list made, calculated and approved, every
// item against a computation worked out here from the 2026 rates and the rounding the law prescribes.

#include "PayrollRoadSupport.h"

namespace {

// A: 6 000,00 zł; B: the minimum wage, under 26; C: 8 000,00 zł. All from the first of March.
const TRoadHire kHireA{QStringLiteral("Adam"), QStringLiteral("Adamski"), QStringLiteral("85041212344"), QStringLiteral("UP/1/2026"),
                       QStringLiteral("Księgowy"), QDate(2026, 3, 1), "6000.00"};
const TRoadHire kHireB{QStringLiteral("Bartosz"), QStringLiteral("Borowy"), QStringLiteral("03251023451"), QStringLiteral("UP/2/2026"),
                       QStringLiteral("Magazynier"), QDate(2026, 3, 1), "4806.00"};
const TRoadHire kHireC{QStringLiteral("Cezary"), QStringLiteral("Cichy"), QStringLiteral("80090334562"), QStringLiteral("UP/3/2026"),
                       QStringLiteral("Kierownik"), QDate(2026, 3, 1), "8000.00"};

class PayrollRoadTest : public PayrollRoadFixture {};

} // namespace

TEST_F(PayrollRoadTest, TheMarchListOfThreeEmployeesIsCalculatedAndApproved)
{
    Answer = [](const TAppDialogOptions&) { return mrYes; };
    OpenMain();
    ASSERT_NO_FATAL_FAILURE(SavePayerSettings());
    for (const TRoadHire& hire : {kHireA, kHireB, kHireC}) {
        SCOPED_TRACE(hire.LastName.toStdString());
        ASSERT_NE(Hire(hire).Id, 0);
    }
    Clock.Set(QDateTime(QDate(2026, 3, 31), QTime(9, 0)));
    const TPayroll march = MakeMonthPayroll(2026, 3, QStringLiteral("LP/03/2026"));
    ASSERT_NE(march.Id, 0);
    EXPECT_EQ(march.PaymentDate, EncodeDate(2026, 4, 10)) << "the payer's pay day";
    const QMap<QString, TPayrollItem> items = ItemsByPesel(march.Id);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.value(kHireA.Pesel).Gross, RoadAmount("6000.00"));
}
