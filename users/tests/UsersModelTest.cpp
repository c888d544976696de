/*
 * Checks the rules of the user model: permission texts, the registry of program functions, how
 * grants, roles and offered permissions combine, and how ids, names and user data are normalized
 * and validated. The tests build their data by hand and compare exact results, Polish messages
 * included, so a changed wording fails here too. The function registry outlives a single test, so
 * the tests register codes of their own such as MODEL_TEST and RIGHTS_STD, and a new test needs
 * codes the others do not use. ModelUser supplies the user with a valid password from which the
 * validation test starts.
 */
#include "users/uPasswordHash.h"
#include "users/uUsers.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// Cheap hashes for tests that only need a valid password hash.
class TFastHashes {
public:
    // The initializer copies the global count before the body lowers it, so the destructor can put
    // the old value back however the scope is left.
    TFastHashes() : FSaved(PasswordHashIterations) { PasswordHashIterations = 1000; }
    ~TFastHashes() { PasswordHashIterations = FSaved; }

private:
    qint32 FSaved;
};

// The lowered count lasts only until this function returns. The hash made under it must still pass
// ValidateUser afterwards, which the validation test relies on.
TUser ModelUser(const QString& ALogin)
{
    TFastHashes fast;
    TUser u;
    u.Clear();
    u.Login = ALogin;
    u.SetPassword(QStringLiteral("x"));
    return u;
}

} // namespace

TEST(UserPermissions, CaptionsCodesAndMessages)
{
    // A code is not simply its caption without accents: upSend is shown as "Wysyłka" but coded
    // "wysylanie".
    const struct {
        TUserPermission Right;
        const char* Caption;
        const char* Code;
    } rows[] = {
        {upView, "Podgląd", "podglad"},     {upAdd, "Dodawanie", "dodawanie"},    {upEdit, "Edycja", "edycja"},
        {upDelete, "Kasowanie", "kasowanie"}, {upPrint, "Wydruk", "wydruk"},        {upSend, "Wysyłka", "wysylanie"},
        {upReceive, "Pobieranie", "pobieranie"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(PermissionCaption(r.Right), QString::fromUtf8(r.Caption));
        EXPECT_EQ(PermissionCode(r.Right), QString::fromUtf8(r.Code));
    }
    // Values that match no permission give an empty text, not an error.
    EXPECT_EQ(PermissionCaption(static_cast<TUserPermission>(7)), QString());
    EXPECT_EQ(PermissionCode(static_cast<TUserPermission>(-1)), QString());
    EXPECT_EQ(NoPermissionMessage(upPrint),
              QString::fromUtf8("Brak uprawnienia „Wydruk” do tej funkcji - nadaje je administrator w oknie użytkownika "
                                "(zakładka „Uprawnienia”) albo w roli."));
    // An empty set has a word of its own. A filled one is listed in the order of the permissions,
    // so view comes before print here.
    EXPECT_EQ(PermissionsText({}), "brak");
    EXPECT_EQ(PermissionsText({upPrint, upView}), QString::fromUtf8("podgląd, wydruk"));
    // Any permission implies viewing, so normalizing adds upView. An empty set stays empty, or
    // else having no grant would turn into a grant to view.
    EXPECT_EQ(NormalizePermissions({upSend}), TUserPermissions({upView, upSend}));
    EXPECT_TRUE(PermissionsEmpty(NormalizePermissions({})));
}

TEST(AppFunctionRegistry, RegistersNormalizedCodesAndRefusesBadOnes)
{
    // The code is trimmed and upper-cased, the blank caption falls back to the code, and upView
    // joins the offered set. The look-up below uses another letter case, so it has to normalize
    // its argument as well.
    RegisterAppFunction(QStringLiteral("  model_test\t"), QStringLiteral("  "), QStringLiteral(" Grupa "), {upPrint});
    TAppFunction f;
    ASSERT_TRUE(FindAppFunction(QStringLiteral("Model_Test"), f));
    EXPECT_EQ(f.Code, "MODEL_TEST");
    EXPECT_EQ(f.Caption, "MODEL_TEST");
    EXPECT_EQ(f.Group, "Grupa");
    EXPECT_EQ(f.Available, TUserPermissions({upView, upPrint}));

    // A second registration overwrites in place.
    const int before = AppFunctionCount(GetAppFunctions());
    // The position is checked besides the count, since a removal followed by an append would keep
    // the count but move the entry.
    const int index = IndexOfAppFunction(GetAppFunctions(), QStringLiteral("model_test"));
    RegisterAppFunction(QStringLiteral("MODEL_TEST"), QStringLiteral("Nowa"), QString(), {upEdit});
    EXPECT_EQ(AppFunctionCount(GetAppFunctions()), before);
    EXPECT_EQ(GetAppFunctions().at(index).Caption, QStringLiteral("Nowa"));

    // A control character at the end is trimmed like a space, and only ASCII letters are raised:
    // w, a and b change while ż, ó and ł stay.
    EXPECT_EQ(NormalizeFunctionCode(QStringLiteral(" \x01żółw_ab ")), QString::fromUtf8("żółW_AB"));

    // Gives the text of the exception, which is expected to be empty when the code is accepted, as
    // with the 50 letters below.
    const auto message = [](const QString& code) {
        return MessageOf<EArgumentException>([&] { RegisterAppFunction(code, QString(), QString(), {upView}); });
    };
    EXPECT_EQ(message(QStringLiteral("  ")), QString::fromUtf8("Kod funkcji programu nie może być pusty."));
    EXPECT_EQ(message(QStringLiteral("ab cd")), QString::fromUtf8("Kod funkcji programu \"AB CD\" nie może zawierać spacji."));
    // The limit is 50 characters: 51 are refused and 50 pass. The message quotes the normalized
    // code, hence the capital A.
    EXPECT_EQ(message(QString(51, QLatin1Char('a'))),
              QString::fromUtf8("Kod funkcji programu \"%1\" jest dłuższy niż 50 znaków.").arg(QString(51, QLatin1Char('A'))));
    EXPECT_TRUE(message(QString(50, QLatin1Char('z'))).isEmpty());

    EXPECT_FALSE(IsAppFunctionRegistered(QStringLiteral("MODEL_NOT_THERE")));
    // A code that was never registered is offered the five standard permissions, without upSend
    // and upReceive.
    EXPECT_EQ(AvailablePermissions(QStringLiteral("MODEL_NOT_THERE")), TUserPermissions({upView, upAdd, upEdit, upDelete, upPrint}));
    // f still holds MODEL_TEST from the look-up above, so the empty code shows that a failed
    // look-up clears its output.
    EXPECT_FALSE(FindAppFunction(QStringLiteral("MODEL_NOT_THERE"), f));
    EXPECT_TRUE(f.Code.isEmpty());
}

TEST(UserRights, PermissionsForFollowsGrantsRolesAndOffers)
{
    // Three offers to test against: a narrow one, the standard five and none at all. A grant
    // counts only as far as the function offers it.
    RegisterAppFunction(QStringLiteral("RIGHTS_VE"), QStringLiteral("V/E"), QString(), {upView, upEdit});
    RegisterAppFunction(QStringLiteral("RIGHTS_STD"), QString(), QString(), {upView, upAdd, upEdit, upDelete, upPrint});
    RegisterAppFunction(QStringLiteral("RIGHTS_NONE"), QString(), QString(), {});

    TUser u;
    u.Clear();
    SetFunctionPermissions(u.Permissions, QStringLiteral("rights_ve"), {upEdit});
    // This grant becomes view and send, and the offer has no send, so just view is left. The
    // unregistered code ends the same way through the standard five, while RIGHTS_NONE offers
    // nothing and so drops even view.
    SetFunctionPermissions(u.Permissions, QStringLiteral("RIGHTS_STD"), {upSend});
    SetFunctionPermissions(u.Permissions, QStringLiteral("RIGHTS_UNREG"), {upSend});
    SetFunctionPermissions(u.Permissions, QStringLiteral("RIGHTS_NONE"), {upView});
    EXPECT_EQ(u.PermissionsFor(QStringLiteral("RIGHTS_VE")), TUserPermissions({upView, upEdit}));
    EXPECT_EQ(u.PermissionsFor(QStringLiteral("RIGHTS_STD")), TUserPermissions({upView}));
    EXPECT_EQ(u.PermissionsFor(QStringLiteral("rights_unreg")), TUserPermissions({upView}));
    EXPECT_TRUE(u.PermissionsFor(QStringLiteral("RIGHTS_NONE")).IsEmpty());
    EXPECT_FALSE(u.HasPermission(QStringLiteral("RIGHTS_STD"), upSend));

    // Administrators get what is offered, nothing more; inactive users get nothing.
    TUser admin;
    admin.Clear();
    admin.IsAdmin = true;
    EXPECT_EQ(admin.PermissionsFor(QStringLiteral("RIGHTS_VE")), TUserPermissions({upView, upEdit}));
    EXPECT_TRUE(admin.PermissionsFor(QStringLiteral("RIGHTS_NONE")).IsEmpty());
    admin.IsActive = false;
    EXPECT_TRUE(admin.PermissionsFor(QStringLiteral("RIGHTS_VE")).IsEmpty());
    // Company access does not depend on IsActive, unlike the permissions above.
    EXPECT_TRUE(admin.CanAccessCompany(7));

    // Roles: global, per company, inactive.
    TUserRoles roles(3);
    roles[0].Id = 1;
    SetFunctionPermissions(roles[0].Permissions, QStringLiteral("RIGHTS_STD"), {upAdd});
    roles[1].Id = 2;
    SetFunctionPermissions(roles[1].Permissions, QStringLiteral("RIGHTS_STD"), {upPrint});
    roles[2].Id = 3;
    roles[2].IsActive = false;
    SetFunctionPermissions(roles[2].Permissions, QStringLiteral("RIGHTS_STD"), {upDelete});
    TUser r;
    r.Clear();
    // Roles 1 and 3 hold everywhere, while the pair {5, 2} gives role 2 in company 5 alone.
    r.RoleIds = {1, 3};
    r.CompanyRoles = {{5, 2}};
    // With company 0 the pair for company 5 is left out, and the inactive role 3 adds nothing, so
    // upDelete does not show up.
    r.ApplyRoles(0, roles);
    EXPECT_EQ(r.PermissionsFor(QStringLiteral("RIGHTS_STD")), TUserPermissions({upView, upAdd}));
    r.ApplyRoles(5, roles);
    EXPECT_EQ(r.PermissionsCompanyId, 5);
    EXPECT_EQ(r.PermissionsFor(QStringLiteral("RIGHTS_STD")), TUserPermissions({upView, upAdd, upPrint}));
    // Going from company 5 to 6 takes upPrint away again: a new ApplyRoles call replaces the
    // earlier role permissions instead of adding to them.
    r.ApplyRoles(6, roles);
    EXPECT_EQ(r.PermissionsFor(QStringLiteral("RIGHTS_STD")), TUserPermissions({upView, upAdd}));
    // The ids are collected without the role list at hand, so the inactive role 3 is still among
    // them.
    EXPECT_EQ(r.EffectiveRoleIds(5), TUserRoleIds({1, 2, 3}));
}

TEST(GrantTables, NormalizeMergesDuplicatesIntoFirstPosition)
{
    // Five raw rows shrink to two. The blank code and the row without permissions are dropped, and
    // the last row joins the first because both codes normalize to FA, giving view and print at
    // position 0.
    TFunctionPermissions t;
    AddFunctionPermission(t, {QStringLiteral("fa"), {upView}});
    AddFunctionPermission(t, {QStringLiteral("  "), {upEdit}});
    AddFunctionPermission(t, {QStringLiteral("OTHER"), {}});
    AddFunctionPermission(t, {QStringLiteral("ZZ"), {upAdd}});
    AddFunctionPermission(t, {QStringLiteral("  FA "), {upPrint}});
    const TFunctionPermissions n = NormalizeFunctionPermissions(t);
    ASSERT_EQ(FunctionPermissionCount(n), 2);
    EXPECT_EQ(n.at(0), (TFunctionPermission{QStringLiteral("FA"), {upView, upPrint}}));
    EXPECT_EQ(n.at(1), (TFunctionPermission{QStringLiteral("ZZ"), {upView, upAdd}}));

    TFunctionPermissions s = n;
    // Setting replaces the row's permissions: upPrint goes and upView is added again by the
    // normalizing. An empty set removes the row.
    SetFunctionPermissions(s, QStringLiteral("fa"), {upDelete});
    EXPECT_EQ(s.at(0).Permissions, TUserPermissions({upView, upDelete}));
    SetFunctionPermissions(s, QStringLiteral("FA"), {});
    EXPECT_EQ(IndexOfFunctionPermission(s, QStringLiteral("fa")), -1);
    EXPECT_EQ(FunctionPermissionCount(s), 1);

    // One row is left, so index 1 is the first one out of range. FAIL covers the case where
    // nothing is thrown.
    try {
        DeleteFunctionPermission(s, 1);
        FAIL();
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Indeks 1 poza zakresem tablicy uprawnień (0..0)."));
    }
    TUserRoleIds ids{4, 1};
    try {
        DeleteRoleId(ids, -1);
        FAIL();
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Indeks -1 poza zakresem tablicy ról (0..1)."));
    }
}

TEST(UserIds, NormalizeIdsAndCompanyRoles)
{
    // Ids must be positive: 0 and -2 go, the second 5 goes, and the rest is sorted.
    EXPECT_EQ(NormalizeIds({5, 0, 3, 5, -2, 1}), TUserRoleIds({1, 3, 5}));
    TUserCompanyRoles cr;
    SetCompanyRole(cr, 2, 7, true);
    SetCompanyRole(cr, 1, 9, true);
    SetCompanyRole(cr, 2, 7, true);
    SetCompanyRole(cr, 0, 7, true);
    AddCompanyRole(cr, {1, 3});
    AddCompanyRole(cr, {1, 3});
    AddCompanyRole(cr, {1, -1});
    // The calls above include repeated pairs, company 0 and role -1. What remains is valid, unique
    // and sorted by company, then by role.
    const TUserCompanyRoles n = NormalizeCompanyRoles(cr);
    EXPECT_EQ(n, TUserCompanyRoles({{1, 3}, {1, 9}, {2, 7}}));
    EXPECT_EQ(CompanyRoleIds(cr, 1), TUserRoleIds({3, 9}));
    // The pair {1, 3} was added twice, and switching it off must leave no copy behind.
    SetCompanyRole(cr, 1, 3, false);
    EXPECT_FALSE(ContainsCompanyRole(cr, 1, 3));

    QList<TUserCompanyInfo> companies{{1, QStringLiteral("Alfa"), {}}, {2, QStringLiteral("Beta"), {}}, {3, QStringLiteral("Gamma"), {}}};
    // An empty id list means no restriction and reads as all companies, while a list of unknown
    // ids gives an empty text.
    EXPECT_EQ(CompanyNamesText(companies, {}), "wszystkie");
    EXPECT_EQ(CompanyNamesText(companies, {3, 1}), QStringLiteral("Alfa, Gamma"));
    EXPECT_EQ(CompanyNamesText(companies, {9}), QString());
    EXPECT_EQ(IndexOfCompanyInfo(companies, 2), 1);
}

TEST(UserModel, DisplayNameNormalizedAndCompanies)
{
    TUser u;
    u.Clear();
    EXPECT_TRUE(u.IsActive);
    EXPECT_EQ(u.WindowScale, 0);
    u.Login = QStringLiteral("  jkow ");
    u.FullName = QStringLiteral("  Jan   \t Kowalski ");
    EXPECT_EQ(u.DisplayName(), QStringLiteral("Jan Kowalski (jkow)"));
    u.FullName.clear();
    EXPECT_EQ(u.DisplayName(), QStringLiteral("jkow"));

    // A scale of 110 is not kept: normalizing puts it back to 0, the value Clear sets.
    u.WindowScale = 110;
    u.RoleIds = {3, 3, 0};
    u.Email = QStringLiteral(" a@b ");
    const TUser n = u.Normalized();
    EXPECT_EQ(n.WindowScale, 0);
    EXPECT_EQ(n.RoleIds, TUserRoleIds({3}));
    EXPECT_EQ(n.Email, QStringLiteral("a@b"));
    EXPECT_EQ(n.Login, QStringLiteral("jkow"));

    // Company 0 passes even for a user limited to company 2.
    u.CompanyIds = {2};
    EXPECT_TRUE(u.CanAccessCompany(0));
    EXPECT_TRUE(u.CanAccessCompany(2));
    EXPECT_FALSE(u.CanAccessCompany(3));
    u.IsActive = false;
    EXPECT_TRUE(u.CanAccessCompany(2));
}

TEST(UserValidation, LoginUserAndRoleRules)
{
    EXPECT_EQ(ValidateLogin(QStringLiteral("  ")).Message, QString::fromUtf8("Podaj login użytkownika."));
    EXPECT_FALSE(ValidateLogin(QString(50, QLatin1Char('a'))).HasError());
    const auto longLogin = ValidateLogin(QString(51, QLatin1Char('a')));
    EXPECT_EQ(longLogin.Field, ufLogin);
    EXPECT_EQ(longLogin.Message, QString::fromUtf8("Login może mieć najwyżej 50 znaków."));
    EXPECT_EQ(ValidateLogin(QStringLiteral("a b")).Message, QString::fromUtf8("Login nie może zawierać spacji."));
    // A no-break space counts as a space too.
    EXPECT_EQ(ValidateLogin(QString::fromUtf8("a\u00A0b")).Message, QString::fromUtf8("Login nie może zawierać spacji."));

    // The comparison is case-sensitive. Two empty entries agree, so a missing password has to be
    // caught by ValidateUser, as for noPass below.
    const auto conf = ValidatePasswordConfirmation(QStringLiteral("Abc"), QStringLiteral("abc"));
    EXPECT_EQ(conf.Field, ufPasswordConfirm);
    EXPECT_EQ(conf.Message, QString::fromUtf8("Powtórzone hasło różni się od hasła."));
    EXPECT_FALSE(ValidatePasswordConfirmation(QString(), QString()).HasError());

    TUser u = ModelUser(QStringLiteral("ok"));
    EXPECT_FALSE(ValidateUser(u).HasError());
    // An address may be empty; otherwise it needs an @ that is neither first nor last, and no
    // whitespace. A second @ passes.
    const struct {
        const char* Email;
        bool Valid;
    } emails[] = {{"", true}, {"a@b", true}, {"a@b@c", true}, {"@ab", false}, {"ab@", false}, {"a b@c", false}, {"abc", false}};
    for (const auto& e : emails) {
        TUser x = u;
        x.Email = QString::fromUtf8(e.Email);
        const auto r = ValidateUser(x);
        EXPECT_EQ(r.HasError(), !e.Valid) << e.Email;
        if (!e.Valid) {
            EXPECT_EQ(r.Field, ufEmail);
            EXPECT_EQ(r.Message, QString::fromUtf8("Nieprawidłowy adres e-mail."));
        }
    }
    TUser noPass = u;
    noPass.PasswordHash = QStringLiteral("nonsense");
    EXPECT_EQ(ValidateUser(noPass).Message, QString::fromUtf8("Ustaw hasło użytkownika."));
    TUser longName = u;
    longName.FullName = QString(101, QLatin1Char('n'));
    EXPECT_EQ(ValidateUser(longName).Field, ufFullName);
    TUser longNotes = u;
    longNotes.Notes = QString(1001, QLatin1Char('n'));
    EXPECT_EQ(ValidateUser(longNotes).Message, QString::fromUtf8("Uwagi mogą mieć najwyżej 1000 znaków."));
    TUser longCode = u;
    // The grant table is normalized before its codes are reported, so the message shows a capital
    // C.
    longCode.Permissions = {{QString(51, QLatin1Char('c')), {upView}}};
    const auto rc = ValidateUser(longCode);
    EXPECT_EQ(rc.Field, ufPermissions);
    EXPECT_EQ(rc.Message, QString::fromUtf8("Kod funkcji \"%1\" jest dłuższy niż 50 znaków.").arg(QString(51, QLatin1Char('C'))));

    TUserRole role;
    role.Clear();
    EXPECT_EQ(ValidateRole(role), QString::fromUtf8("Podaj nazwę roli."));
    role.Name = QStringLiteral("  Księgowa  ");
    EXPECT_TRUE(ValidateRole(role).isEmpty());
    role.Description = QString(501, QLatin1Char('d'));
    EXPECT_EQ(ValidateRole(role), QString::fromUtf8("Opis roli może mieć najwyżej 500 znaków."));
}

TEST(UserRoles, NamesAndTexts)
{
    TUserRoles roles;
    TUserRole a;
    a.Clear();
    a.Id = 1;
    a.Name = QString::fromUtf8("Księgowa");
    TUserRole b = a;
    b.Id = 2;
    // The double space stays in the stored name: the look-up ignores it, while RoleNamesText
    // prints it as it is.
    b.Name = QStringLiteral("Kadry  Płace");
    b.IsActive = false;
    AppendRole(roles, a);
    AppendRole(roles, b);
    // Letter case is ignored, also for Ę, but accents count: "ksiegowa" finds nothing.
    EXPECT_EQ(IndexOfRoleName(roles, QString::fromUtf8("  KSIĘGOWA ")), 0);
    EXPECT_EQ(IndexOfRoleName(roles, QString::fromUtf8("kadry płace")), 1);
    EXPECT_EQ(IndexOfRoleName(roles, QString::fromUtf8("ksiegowa")), -1);
    // The order comes from the role list, not from the ids {2, 1}.
    EXPECT_EQ(RoleNamesText(roles, {2, 1}), QString::fromUtf8("Księgowa, Kadry  Płace (nieaktywna)"));
    EXPECT_EQ(RoleNamesText(roles, {9}), QString());
    EXPECT_EQ(NormalizeSpaces(QStringLiteral(" \t a \n\r b  ")), QStringLiteral("a b"));
    EXPECT_TRUE(ContainsWhitespace(QStringLiteral("a\x01")));
    EXPECT_FALSE(ContainsWhitespace(QString::fromUtf8("żółw")));
}
