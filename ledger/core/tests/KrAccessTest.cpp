/*
 * Checks how a user's permissions turn into access to the books, and how submission settings,
 * results and form checks are read. The access tests register the book functions first, because an
 * account's rights are cut down to what a registered function offers. They then work either on a
 * TUser passed in directly or on the signed-in session user. The session user and the form checker
 * are set through global calls and outlive a test, so the tests that set them clear them again
 * with a scope guard.
 */
#include "db/testing/FixedSessionUser.h"
#include "KrTestSupport.h"
#include "db/uSessionUser.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrJournal.h"
#include "ledger/core/uKrSubmission.h"
#include "platform/testing/MessageOf.h"

#include <QScopeGuard>

namespace {

// Registers on each call despite its name. The access tests call it themselves, so none of them
// depends on another having run first.
void KrRegisterFunctionsOnce() { RegisterKrFunctions(QString::fromUtf8("Księgi rachunkowe")); }

} // namespace

TEST(KrAccess, FunctionsOfferTheirRights)
{
    KrRegisterFunctionsOnce();
    KrRegisterFunctionsOnce(); // a second call changes nothing
    const QList<TAppFunction> all = GetAppFunctions();
    // Only KR_ codes are collected, so functions registered by other modules do not disturb the
    // comparison. The order counts too, and a second registration that appended its functions
    // would give sixteen codes instead of eight.
    QStringList codes;
    for (const TAppFunction& f : all)
        if (f.Code.startsWith(QStringLiteral("KR_")))
            codes << f.Code;
    EXPECT_EQ(codes, QStringList({QStringLiteral("KR_ACCOUNTS"), QStringLiteral("KR_JOURNAL"), QStringLiteral("KR_APPROVE"),
                                  QStringLiteral("KR_REPORTS"), QStringLiteral("KR_CLOSING"), QStringLiteral("KR_STATEMENTS"),
                                  QStringLiteral("KR_CIT"), QStringLiteral("KR_JPK")}));
    TAppFunction f;
    ASSERT_TRUE(FindAppFunction(QStringLiteral("KR_APPROVE"), f));
    // The text given at registration serves both as the group and as the start of the caption.
    EXPECT_EQ(f.Caption, QString::fromUtf8("Księgi rachunkowe - zatwierdzanie dokumentów i storno"));
    EXPECT_EQ(f.Group, QString::fromUtf8("Księgi rachunkowe"));
    EXPECT_EQ(AvailablePermissions(QStringLiteral("KR_REPORTS")), TUserPermissions({upView, upPrint}));
}

TEST(KrAccess, AdministratorInactiveAndOrdinaryUsers)
{
    KrRegisterFunctionsOnce();
    TUser admin;
    admin.Login = QStringLiteral("admin");
    admin.FullName = QStringLiteral("Adam Nowak");
    admin.IsAdmin = true;
    // An administrator gets what each function offers, not every right there is: Approve stops at
    // view and edit, and Cit has no upReceive.
    TKrAccess a = KrAccessForUser(admin);
    EXPECT_TRUE(a.IsAdmin);
    EXPECT_EQ(a.UserName, admin.DisplayName());
    EXPECT_EQ(a.Approve, TUserPermissions({upView, upEdit}));
    EXPECT_TRUE(a.Cit.Contains(upSend));
    EXPECT_FALSE(a.Cit.Contains(upReceive));
    EXPECT_EQ(a.Jpk, TUserPermissions({upView, upAdd, upEdit, upDelete, upPrint, upSend}));

    // Deactivation empties the permission sets but leaves IsAdmin and the name as they were, so
    // IsAdmin alone does not show that a user may do something.
    admin.IsActive = false;
    a = KrAccessForUser(admin);
    EXPECT_EQ(a.UserName, admin.DisplayName());
    EXPECT_TRUE(a.IsAdmin);
    for (const TUserPermissions s : {a.Accounts, a.Journal, a.Approve, a.Reports, a.Closing, a.Statements, a.Cit, a.Jpk})
        EXPECT_TRUE(s.IsEmpty());

    TUser viewer;
    viewer.Login = QStringLiteral("ola");
    SetFunctionPermissions(viewer.Permissions, QStringLiteral("KR_ACCOUNTS"), {upView});
    // Reports offers view and print, so of the view and delete granted here only view remains.
    SetFunctionPermissions(viewer.Permissions, QStringLiteral("KR_REPORTS"), {upView, upDelete});
    a = KrAccessForUser(viewer);
    EXPECT_TRUE(a.CanViewAccounts());
    EXPECT_FALSE(a.CanEditAccounts());
    EXPECT_EQ(a.Reports, TUserPermissions({upView})); // limited to what the function offers
    // The refusal text names the function by its registered caption; for a right the user holds it
    // is empty, which callers can use as the test.
    EXPECT_EQ(a.AccountsDeniedText(upEdit),
              QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa „Księgi rachunkowe - plan kont, lata obrotowe, "
                                "schematy, ustawienia”."));
    EXPECT_TRUE(a.AccountsDeniedText(upView).isEmpty());
}

TEST(KrAccess, WritesAreRefusedWithoutTheSessionUsersRight)
{
    KrRegisterFunctionsOnce();
    // Runs on every way out of the test, an exception included, so no later test inherits this
    // user.
    const auto restore = qScopeGuard([] { SetSessionUser(nullptr); });
    SetSessionUser(nullptr);
    EXPECT_EQ(MessageOf([] { RequireKrPermission(KrFunctionJournal, upAdd); }), NoPermissionMessage(upAdd)); // nobody signed in
    EXPECT_TRUE(KrAccessForSessionUser().UserName.isEmpty());
    EXPECT_FALSE(KrJournalAccessForSessionUser().CanAddDocuments());

    // Each grant is a function code and a right joined by a colon. The sets read back below show
    // podglad as upView and dodawanie as upAdd.
    TFixedSessionUser::InstallGranted(QStringLiteral("ksiegowa"), {QStringLiteral("KR_JOURNAL:podglad"), QStringLiteral("KR_JOURNAL:dodawanie"),
                                                                 QStringLiteral("KR_APPROVE:podglad")}, 7);
    EXPECT_NO_THROW(RequireKrPermission(KrFunctionJournal, upAdd));
    // Viewing does not imply editing: Approve is granted for view only, and Closing is not granted
    // at all, yet both end in a refusal.
    EXPECT_EQ(MessageOf([] { RequireKrPermission(KrFunctionApprove, upEdit); }), NoPermissionMessage(upEdit));
    EXPECT_THROW(RequireKrPermission(KrFunctionClosing, upEdit), EKrError);

    const TKrAccess a = KrAccessForSessionUser();
    EXPECT_EQ(a.UserName, QStringLiteral("ksiegowa"));
    EXPECT_EQ(a.Journal, TUserPermissions({upView, upAdd}));
    EXPECT_EQ(a.Approve, TUserPermissions({upView}));
    EXPECT_TRUE(a.Accounts.IsEmpty());
}

TEST(KrSubmission, GatewaysSignMethodsAndResults)
{
    // The code is trimmed and compared without regard to case, but as a whole: " test " selects
    // the test gateway, while "TESTY" and an empty code fall back to production.
    EXPECT_EQ(KrGatewayFromCode(QStringLiteral(" test ")), kgwTest);
    for (const char* code : {"PROD", "prod", "", "TESTY"})
        EXPECT_EQ(KrGatewayFromCode(QString::fromLatin1(code)), kgwProduction) << code;
    EXPECT_EQ(KrGatewayCode(kgwTest), QStringLiteral("TEST"));
    EXPECT_EQ(KrGatewayCaption(kgwProduction), QStringLiteral("produkcyjna"));
    // Stored numbers such as 4 and -1 read as ksmNone, whose caption is empty.
    EXPECT_EQ(KrSignMethodFromDb(4), ksmNone);
    EXPECT_EQ(KrSignMethodFromDb(-1), ksmNone);
    EXPECT_EQ(KrSignMethodFromDb(2), ksmQualified);
    EXPECT_EQ(KrSignMethodCaption(ksmAuthData), QString::fromUtf8("dane autoryzujące"));
    EXPECT_TRUE(KrSignMethodCaption(ksmNone).isEmpty());

    const TKrSubmissionResult cancelled = KrSubmissionCancelled();
    EXPECT_EQ(cancelled.State, kssCancelled);
    EXPECT_EQ(cancelled.Text(), QString::fromUtf8("Anulowano wysyłkę."));
    // The text puts a given code before the message and drops trailing spaces, so 200 with a
    // padded message becomes "200 - Przetwarzanie dokumentu".
    const TKrSubmissionResult error = KrSubmissionError(QStringLiteral("Przetwarzanie dokumentu   "), 200);
    EXPECT_EQ(error.State, kssError);
    EXPECT_EQ(error.Text(), QStringLiteral("200 - Przetwarzanie dokumentu"));

    TKrSubmissionRequest r;
    // A leftover title shows that the initialiser overwrites a request that was used before.
    r.Title = QStringLiteral("stary");
    InitKrSubmissionRequest(r, 3, QStringLiteral("JPK_KR_PD"), QStringLiteral("JPK"), QStringLiteral("jpk.xml"),
                            QStringLiteral("<a/>"), true);
    EXPECT_EQ(r.CompanyId, 3);
    EXPECT_EQ(r.Title, QStringLiteral("JPK"));
    EXPECT_TRUE(r.Correction);
}

TEST(KrSubmission, FormCheckThroughTheInstalledChecker)
{
    const auto restore = qScopeGuard([] { SetKrFormChecker(nullptr); });
    const QString schema = QStringLiteral("Schemat_JPK_KR_PD(1)_v1-1.xsd");
    const TDateTime from = EncodeDate(2025, 1, 1), to = EncodeDate(2025, 12, 31);
    // With no checker installed a form counts as current and carries no text.
    TKrFormCheck c = CheckKrForm(QStringLiteral("JPK_KR_PD"), schema, QStringLiteral("1-1"), from, to);
    EXPECT_TRUE(c.IsCurrent());
    EXPECT_TRUE(c.Text.isEmpty());

    // An Exception from the checker does not reach the caller but becomes kfsUnknown with its
    // message in the text. That state is neither current nor outdated, so !IsCurrent() must not be
    // read as outdated.
    SetKrFormChecker([](const QString&, const QString&, const QString&, TDateTime, TDateTime) -> TKrFormCheck {
        throw Exception(QStringLiteral("x"));
    });
    c = CheckKrForm(QStringLiteral("JPK_KR_PD"), schema, QStringLiteral("1-1"), from, to);
    EXPECT_EQ(c.State, kfsUnknown);
    EXPECT_FALSE(c.IsCurrent());
    EXPECT_FALSE(c.IsOutdated());
    EXPECT_EQ(c.Text, QString::fromUtf8("Nie sprawdzono aktualności wzoru Schemat_JPK_KR_PD(1)_v1-1.xsd: x"));

    QString seen;
    // The lambda writes to a local variable, so it must not stay installed once the test has
    // ended.
    SetKrFormChecker([&](const QString& ACode, const QString& AName, const QString& AVariant, TDateTime AFrom, TDateTime ATo) {
        seen = QStringLiteral("%1|%2|%3|%4").arg(ACode, AName, AVariant).arg(ATo - AFrom);
        return TKrFormCheck{kfsNewer, QStringLiteral("Jest nowszy wzór.")};
    });
    c = CheckKrForm(QStringLiteral("JPK_ST_KR"), QStringLiteral("Schemat_JPK_ST_KR(1)_v1-0.xsd"), QStringLiteral("1-0"), from, to);
    EXPECT_TRUE(c.IsOutdated());
    // The arguments arrive unchanged. The dates differ by 364, not 365, because subtracting 1
    // January from 31 December leaves out one of the end days.
    EXPECT_EQ(seen, QStringLiteral("JPK_ST_KR|Schemat_JPK_ST_KR(1)_v1-0.xsd|1-0|364"));

    // Only the program's own Exception is turned into a state; a std::runtime_error passes through
    // CheckKrForm to the caller.
    SetKrFormChecker([](const QString&, const QString&, const QString&, TDateTime, TDateTime) -> TKrFormCheck {
        throw std::runtime_error("outside the program's exceptions");
    });
    EXPECT_THROW(CheckKrForm(QStringLiteral("CIT-8"), QStringLiteral("CIT-8(34)"), QStringLiteral("34"), from, to), std::runtime_error);

    SetKrFormChecker(nullptr);
    EXPECT_TRUE(CheckKrForm(QStringLiteral("CIT-8"), QStringLiteral("CIT-8(34)"), QStringLiteral("34"), from, to).IsCurrent());
}
