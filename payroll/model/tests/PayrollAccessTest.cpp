/*
 * Checks how a user's rights on two application functions, employment contracts and payrolls,
 * become the yes/no answers that TPayrollAccess gives. The functions are registered first, then
 * users with chosen rights go through PayrollAccessFor and the answers are compared with tables.
 * An administrator, an inactive account and rights changed after the access was taken are covered
 * too. The last test covers the validation results, the fixed positions of the field enumeration
 * and the bounds of the work time fraction.
 */
#include "payroll/model/uPayrollValidation.h"

#include <gtest/gtest.h>

namespace {

// Rights are set on both functions separately, so a case can leave one of them empty and show that
// rights on the other do not leak across.
TUser PaUser(TUserPermissions AEmployment, TUserPermissions APayrolls)
{
    TUser u;
    u.Clear();
    u.Login = QStringLiteral("kadry");
    u.FullName = QStringLiteral("Anna Kadrowa");
    SetFunctionPermissions(u.Permissions, QStringLiteral("EMPLOYMENT_CONTRACTS"), AEmployment);
    SetFunctionPermissions(u.Permissions, QStringLiteral("PAYROLLS"), APayrolls);
    return u;
}

} // namespace

TEST(PayrollAccessTest, BothFunctionsRegisteredWithTheirCaptionsAndRights)
{
    // Each of the two access tests registers the functions itself, so either can run alone. The
    // argument becomes the group, while the captions are fixed by the module.
    RegisterPayrollFunctions(QString::fromUtf8("Pelvan i płace"));
    const struct {
        const char* Code;
        const char* Caption;
    } cases[] = {
        {"EMPLOYMENT_CONTRACTS", "Pelvan - pracownicy i umowy o pracę"},
        {"PAYROLLS", "Płace - listy płac"},
    };
    for (const auto& c : cases) {
        TAppFunction f;
        // ASSERT ends the test here when the code is unknown, since the comparisons below would
        // then read an f that was not found.
        ASSERT_TRUE(FindAppFunction(QString::fromUtf8(c.Code), f)) << c.Code;
        EXPECT_EQ(f.Caption, QString::fromUtf8(c.Caption)) << c.Code;
        EXPECT_EQ(f.Group, QString::fromUtf8("Pelvan i płace")) << c.Code;
        EXPECT_EQ(f.Available, TUserPermissions({upView, upAdd, upEdit, upDelete, upPrint})) << c.Code;
    }
}

TEST(PayrollAccessTest, AnswersFollowTheUsersRights)
{
    RegisterPayrollFunctions(QString::fromUtf8("Pelvan i płace"));
    struct TAnswers {
        bool ViewEmployment, EditEmployment, DeleteEmployment, EditPayrolls, DeletePayrolls, Print;
    };
    // Whatever right a user holds on the contracts opens their view, even upSend, which the
    // function does not offer. Editing needs upAdd or upEdit, and deleting needs upDelete, which
    // gives no editing. Printing follows upPrint on the payrolls alone, so the same right on the
    // contracts gives a view and no print.
    const struct {
        TUserPermissions Employment;
        TUserPermissions Payrolls;
        TAnswers Expected;
        const char* Name;
    } cases[] = {
        {{}, {upView}, {false, false, false, false, false, false}, "view of the payrolls only"},
        {{}, {upPrint}, {false, false, false, false, false, true}, "print alone"},
        {{upPrint}, {}, {true, false, false, false, false, false}, "print of the contracts is no payroll print"},
        {{upAdd}, {upEdit}, {true, true, false, true, false, false}, "add and edit"},
        {{upDelete}, {upDelete}, {true, false, true, false, true, false}, "delete"},
        {{upSend, upReceive}, {upSend}, {true, false, false, false, false, false}, "rights not offered leave the view"},
        {{}, {}, {false, false, false, false, false, false}, "nothing"},
    };
    for (const auto& c : cases) {
        const TPayrollAccess a = PayrollAccessFor(PaUser(c.Employment, c.Payrolls));
        EXPECT_EQ(a.CanViewEmployment(), c.Expected.ViewEmployment) << c.Name;
        EXPECT_EQ(a.CanEditEmployment(), c.Expected.EditEmployment) << c.Name;
        EXPECT_EQ(a.CanDeleteEmployment(), c.Expected.DeleteEmployment) << c.Name;
        EXPECT_EQ(a.CanEditPayrolls(), c.Expected.EditPayrolls) << c.Name;
        EXPECT_EQ(a.CanDeletePayrolls(), c.Expected.DeletePayrolls) << c.Name;
        EXPECT_EQ(a.CanPrint(), c.Expected.Print) << c.Name;
    }

    // The administrator flag stands in for both empty sets of rights, but an inactive account
    // loses everything, the flag included.
    TUser admin = PaUser({}, {});
    admin.IsAdmin = true;
    const TPayrollAccess all = PayrollAccessFor(admin);
    EXPECT_TRUE(all.CanDeleteEmployment() && all.CanEditPayrolls() && all.CanPrint());
    EXPECT_EQ(all.UserName, admin.DisplayName());
    admin.IsActive = false;
    const TPayrollAccess none = PayrollAccessFor(admin);
    EXPECT_FALSE(none.CanViewEmployment() || none.CanEditPayrolls() || none.CanPrint());

    // A snapshot: rights given later do not reach it.
    TUser user = PaUser({}, {upView});
    const TPayrollAccess before = PayrollAccessFor(user);
    SetFunctionPermissions(user.Permissions, QStringLiteral("PAYROLLS"), {upEdit});
    EXPECT_FALSE(before.CanEditPayrolls());
    EXPECT_TRUE(PayrollAccessFor(user).CanEditPayrolls());
}

TEST(PayrollValidationResultTest, ResultsAndTheWorkTimeFraction)
{
    const TPayrollValidationResult ok = PayrollValidationOk();
    EXPECT_TRUE(ok.Valid);
    EXPECT_EQ(ok.Field, TPayrollField::pfNone);
    EXPECT_TRUE(ok.Message.isEmpty());
    const TPayrollValidationResult bad = PayrollValidationError(TPayrollField::pfMonth, QStringLiteral("Miesiąc"));
    EXPECT_FALSE(bad.Valid);
    EXPECT_EQ(bad.Field, TPayrollField::pfMonth);
    EXPECT_EQ(bad.Message, QStringLiteral("Miesiąc"));
    // The windows map fields to tabs by these positions.
    EXPECT_EQ(int(TPayrollField::pfMonth), 12);
    EXPECT_EQ(int(TPayrollField::pfOvertime), 21);
    EXPECT_EQ(int(TPayrollField::pfTermination), 33);

    // A valid fraction lies above 0 and at most at 1, with a denominator up to 100. So 101/101
    // fails although it equals 1, and 100/100 is the largest pair accepted.
    const struct {
        int Numerator;
        int Denominator;
        bool Valid;
    } cases[] = {
        {1, 1, true}, {1, 2, true}, {3, 4, true}, {100, 100, true},
        {0, 1, false}, {2, 1, false}, {1, 101, false}, {-1, 2, false}, {101, 101, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidWorkTime(c.Numerator, c.Denominator), c.Valid) << c.Numerator << "/" << c.Denominator;
}
