// The VAT settings versions windows offscreen on a temporary store: the summary of the version valid today,
// the proposal of a new version, the lock of a settled month with the administrator's reason, the keys of
// the list and the live check of the editor.

#include "VatWindowsSupport.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/windows/uVatSettingsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// The member order is the order of construction: migrations, database, signed-in administrator,
// company, repository. The constructor body comes last, so the schema is created through a
// repository whose connection already exists.
struct TVatSettingsWindowContext {
    bool Registered = RegisterVatRegisterMigrations();
    TTestDatabase Db;
    TSignedInAdmin Admin;
    int Company = Db.AddCompany();
    TVatSettingsRepository Repo{&Db.Connection()};
    TVatSettingsWindowContext() { Repo.CreateSchema(); }
};

// The user passed to a window is separate from the session user installed by TFixedSessionUser. A
// test about someone who is no administrator has to set both.
TUser SettingsUser(bool AIsAdmin)
{
    TUser u;
    u.Login = AIsAdmin ? QStringLiteral("admin") : QStringLiteral("ksiegowa");
    u.IsAdmin = AIsAdmin;
    return u;
}

class VatSettingsFormTest : public ::testing::Test {
protected:
    TVatSettingsWindowContext Ctx;
    // A fixed 10 May 2026 in place of the clock. The month proposed, the version shown as valid
    // and the months counted as settled all follow from it.
    TVatSettingsContext Today = TVatSettingsContext::Create(EncodeDateTime(2026, 5, 10, 9, 0, 0, 0));
    // The handler is shared by the whole program, and one test installs a lambda that refers to
    // its own local variables. Removing it here keeps a later dialog from calling into them.
    ~VatSettingsFormTest() override { SetAppDialogHandler(nullptr); }

    TCompany CompanyRecord() const
    {
        TCompany c = VatTestCompany();
        c.Id = Ctx.Company;
        return c;
    }
    // A version stored while nothing was settled yet.
    TVatSettings Store(int AYear, int AMonth, const char* AOffice = "0202")
    {
        TVatSettings s;
        TVatSettings::Init(s, Ctx.Company, EncodeDate(AYear, AMonth, 1));
        s.TaxOfficeCode = QString::fromLatin1(AOffice);
        // Saved as if on the second day of the version's own month, before that month could be
        // settled. February 2026 is stored as of 2 February and so needs no reason, though seen
        // from Today the same version is locked.
        Ctx.Repo.SaveVat(s, TVatSettingsContext::Create(EncodeDate(AYear, AMonth, 2)));
        return s;
    }
    std::unique_ptr<TfrmVatSettingsList> List(bool AIsAdmin = true, bool ACanEdit = true)
    {
        auto form = std::make_unique<TfrmVatSettingsList>(nullptr, &Ctx.Repo, CompanyRecord(), SettingsUser(AIsAdmin), ACanEdit, Today);
        form->show();
        return form;
    }
    // Activates the window because the tests check its focus. The wait uses EXPECT, since a fatal
    // ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<TfrmVatSettingsVersion> Version(const TVatSettings& ASettings, bool AIsAdmin = true)
    {
        auto form =
            std::make_unique<TfrmVatSettingsVersion>(nullptr, &Ctx.Repo, CompanyRecord(), ASettings, SettingsUser(AIsAdmin), true, Today);
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
};

} // namespace

ARDENO_APP_WINDOW(VatSettingsList, [] {
    auto ctx = std::make_shared<TVatSettingsWindowContext>();
    TCompany c = VatTestCompany();
    c.Id = ctx->Company;
    // The window keeps a pointer to the repository in ctx, so ctx goes along with it and does not
    // end with the lambda.
    return AppWindowSample(std::make_unique<TfrmVatSettingsList>(nullptr, &ctx->Repo, c, SettingsUser(true), true,
                                                                 TVatSettingsContext::Create(EncodeDate(2026, 5, 10))),
                           ctx);
});
ARDENO_APP_WINDOW(VatSettingsVersion, [] {
    auto ctx = std::make_shared<TVatSettingsWindowContext>();
    TCompany c = VatTestCompany();
    c.Id = ctx->Company;
    TVatSettings s;
    TVatSettings::Init(s, ctx->Company, EncodeDate(2026, 5, 1));
    return AppWindowSample(std::make_unique<TfrmVatSettingsVersion>(nullptr, &ctx->Repo, c, s, SettingsUser(true), true,
                                                                    TVatSettingsContext::Create(EncodeDate(2026, 5, 10))),
                           ctx);
});

TEST_F(VatSettingsFormTest, SummaryAndProposalOfANewVersion)
{
    auto form = List();
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Brak ustawień VAT - dodaj wersję (JPK_V7 wymaga statusu podatnika, okresu i urzędu)."));
    EXPECT_TRUE(form->AddVersionButton()->isEnabled());
    EXPECT_FALSE(form->EditVersionButton()->isEnabled());
    EXPECT_FALSE(form->DeleteVersionButton()->isEnabled());

    TVatSettings proposed;
    // Editor stands in for the version window: it receives the proposal by reference, and
    // returning false acts as a cancel. The copy lets the test inspect what the user would have
    // been offered.
    form->Editor = [&](TVatSettings& A) {
        proposed = A;
        return false;
    };
    EXPECT_FALSE(form->AddVersion());
    // With no version stored, the proposal starts on the first day of the current month: 10 May
    // gives 1 May.
    EXPECT_EQ(proposed.ValidFrom, EncodeDate(2026, 5, 1));
    EXPECT_EQ(proposed.Status, TVatPayerStatus::vpsActive);
    EXPECT_EQ(proposed.Period, TVatPeriod::vpMonthly);
    EXPECT_EQ(proposed.Id, 0);

    // A version starting later than today: none is valid today, and the next proposal follows it.
    TVatSettings later;
    TVatSettings::Init(later, Ctx.Company, EncodeDate(2026, 7, 1));
    later.Period = TVatPeriod::vpQuarterly;
    later.VatRegistrationDate = EncodeDate(2020, 3, 3);
    later.TaxOfficeCode = QStringLiteral("1471");
    Ctx.Repo.SaveVat(later, TVatSettingsContext::Create(EncodeDate(2026, 5, 2)));
    // The version was saved straight through the repository, so the list has to be reloaded before
    // its summary can reflect it.
    form->LoadData(0);
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Brak wersji obowiązującej dziś - pierwsza wersja zaczyna się później."));
    form->Editor = [&](TVatSettings& A) {
        proposed = A;
        return false;
    };
    form->AddVersion();
    // The proposal goes one month past the latest version, not to today's month: after 1 July
    // comes 1 August. The period, registration date and office are copied from that version, so
    // only what changes has to be entered.
    EXPECT_EQ(proposed.ValidFrom, EncodeDate(2026, 8, 1));
    EXPECT_EQ(proposed.Period, TVatPeriod::vpQuarterly);
    EXPECT_EQ(proposed.VatRegistrationDate, EncodeDate(2020, 3, 3));
    EXPECT_EQ(proposed.TaxOfficeCode, QStringLiteral("1471"));

    // Starts before today, while the July version is still to come, so this one now becomes the
    // version in force and supplies the summary.
    Store(2025, 1);
    form->Editor = [&](TVatSettings& A) {
        A.Id = 99;
        return true;
    };
    form->LoadData(0);
    EXPECT_TRUE(form->SummaryLabel()->text().startsWith(QStringLiteral("Obowiązują od 01.01.2025: Czynny podatnik VAT, JPK_V7M, US 0202")))
        << form->SummaryLabel()->text().toStdString();
}

TEST_F(VatSettingsFormTest, ALockedChangeNeedsTheAdministratorsReason)
{
    Store(2025, 1);
    // Valid from February, a month already settled on 10 May. Changing it is what triggers the
    // lock in the steps below.
    TVatSettings settled = Store(2026, 2);
    {
        auto editor = Version(settled);
        ASSERT_TRUE(editor->UnlockReasonEdit()->isVisible());
        editor->OfficeCombo()->setEditText(QStringLiteral("1471"));
        EXPECT_TRUE(editor->CheckLabel()->text().contains(QStringLiteral("już rozliczony"))) << editor->CheckLabel()->text().toStdString();
        // The first save runs without a reason. It is refused, the message ends with the request
        // for one, and the focus moves to the reason editor so that the user can type and save
        // again.
        EXPECT_FALSE(editor->Save());
        EXPECT_TRUE(editor->StatusIsError());
        EXPECT_TRUE(editor->StatusText().endsWith(QStringLiteral(" Wpisz powód odblokowania i zapisz ponownie."))) << editor->StatusText().toStdString();
        EXPECT_TRUE(editor->UnlockReasonEdit()->hasFocus());

        editor->UnlockReasonEdit()->setText(QStringLiteral("błąd w kodzie urzędu"));
        ASSERT_TRUE(editor->Save()) << editor->StatusText().toStdString();
        EXPECT_EQ(editor->Settings().TaxOfficeCode, QStringLiteral("1471"));
    }
    auto list = List();
    ASSERT_EQ(list->Versions().size(), 2u);
    // Versions are listed from the oldest, so row 1 is the February version. The column read here
    // joins the login and the reason given for the change.
    EXPECT_EQ(GetGridValue(list->View(), 1, 7).toString(), QStringLiteral("admin: błąd w kodzie urzędu"));

    // Someone who is no administrator sees no reason editor and gets the bare lock message.
    TFixedSessionUser::InstallGranted(QStringLiteral("ksiegowa"), {QStringLiteral("TAX_SETTINGS:edycja"), QStringLiteral("TAX_SETTINGS:dodawanie")});
    // The session user was given the rights to edit and add, so the settled month is what stops
    // this save and not a missing permission.
    auto other = Version(list->Versions()[1], false);
    EXPECT_FALSE(other->UnlockReasonEdit()->isVisible());
    other->OfficeCombo()->setEditText(QStringLiteral("0202"));
    EXPECT_FALSE(other->Save());
    EXPECT_FALSE(other->StatusText().contains(QStringLiteral("Wpisz powód")));
    EXPECT_TRUE(other->StatusText().contains(QStringLiteral("już rozliczony")));
    EXPECT_FALSE(List(false)->UnlockReasonEdit()->isVisible());
}

TEST_F(VatSettingsFormTest, KeysOfTheListAndTheConfirmationOfADeletion)
{
    Store(2026, 4);
    Store(2026, 5);
    auto form = List();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->View()->FocusRecord(1);
    // The keys below are sent to the table itself. Row 1 is the May version, as April comes first.
    form->View()->Table()->setFocus();
    int edited = 0;
    form->Editor = [&](TVatSettings& A) {
        edited = A.Id;
        return false;
    };
    QTest::keyClick(form->View()->Table(), Qt::Key_Return);
    EXPECT_EQ(edited, form->Versions()[1].Id) << "Enter edits the focused version";
    // The table has to consume Enter itself; if the key travelled on, the default button could
    // close the window in the middle of an edit.
    EXPECT_TRUE(form->isVisible()) << "Enter does not reach the window's default button";

    TAppDialogOptions asked;
    // Captured by reference in the handler, so changing this variable later is enough to turn the
    // next answer from No to Yes.
    int answer = mrNo;
    SetAppDialogHandler([&](const TAppDialogOptions& O) {
        asked = O;
        return answer;
    });
    // Puts the real confirmation function in the window's hook. Its dialog is then caught by the
    // handler above, which lets the test check the question and the preselected button.
    form->Confirm = [](const QString& AMessage) { return ::Confirm(AMessage, QStringLiteral("Ustawienia VAT"), false, QStringLiteral("Usuń")); };
    form->UnlockReasonEdit()->setText(QStringLiteral("powód"));
    QTest::keyClick(form->View()->Table(), Qt::Key_Delete);
    EXPECT_EQ(asked.Message, QStringLiteral("Usunąć ustawienia VAT od 01.05.2026?"));
    // No is preselected, so pressing Enter by reflex does not delete. This first answer is No and
    // both versions remain.
    EXPECT_EQ(asked.EffectiveDefaultButton(), TAppDialogButton::dbNo);
    EXPECT_EQ(form->Versions().size(), 2u);

    answer = mrYes;
    QTest::keyClick(form->View()->Table(), Qt::Key_Delete);
    EXPECT_EQ(form->Versions().size(), 1u) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto ustawienia VAT od 01.05.2026."));
    // The reason is cleared after a successful deletion, so it cannot be carried over unnoticed to
    // the next one.
    EXPECT_TRUE(form->UnlockReasonEdit()->text().isEmpty());
}

TEST_F(VatSettingsFormTest, TheEditorChecksAsItIsTypedAndTabReachesSave)
{
    TVatSettings fresh;
    TVatSettings::Init(fresh, Ctx.Company, EncodeDate(2026, 5, 1));
    auto editor = Version(fresh);
    EXPECT_EQ(QApplication::focusWidget(), editor->ValidFromEdit());
    EXPECT_TRUE(editor->CheckLabel()->text().startsWith(QStringLiteral("Podaj kod urzędu skarbowego")));
    // A full list text may be entered; the code in front of the dash is what is kept, so "0202 -
    // Urząd..." gives 0202. The check then turns from asking for the office to confirming the
    // settings, without any save.
    editor->OfficeCombo()->setEditText(QStringLiteral("0202 - Urząd Skarbowy w Bolesławcu"));
    EXPECT_EQ(editor->EditedSettings().TaxOfficeCode, QStringLiteral("0202"));
    EXPECT_TRUE(editor->CheckLabel()->text().startsWith(QStringLiteral("Ustawienia poprawne: od 01.05.2026 JPK_V7M")))
        << editor->CheckLabel()->text().toStdString();

    // Ticked before the status changes, so there is a value to keep. Index 1 is the exempt status:
    // it disables the period, cash method and notice date but leaves the tick in place. Save then
    // drops the cash method from the stored version, as checked further down.
    editor->CashMethodCheck()->setChecked(true);
    editor->StatusCombo()->setCurrentIndex(1);
    EXPECT_FALSE(editor->PeriodCombo()->isEnabled());
    EXPECT_FALSE(editor->CashMethodCheck()->isEnabled());
    EXPECT_FALSE(editor->NoticeDateEdit()->isEnabled());
    EXPECT_TRUE(editor->CashMethodCheck()->isChecked()) << "the editors keep their values";

    bool reached = false;
    // Thirty presses at most, so a tab order that never reaches the save button fails the check
    // instead of looping forever.
    for (int i = 0; i < 30 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget() == editor->SaveButton();
    }
    EXPECT_TRUE(reached);
    ASSERT_TRUE(editor->Save()) << editor->StatusText().toStdString();
    EXPECT_FALSE(editor->Settings().CashMethod) << "an exempt version is stored monthly without the cash method";
    EXPECT_NE(editor->Settings().Id, 0);

    // Both windows refuse a null repository in their constructors, so the mistake shows at
    // creation and not at the first load or save.
    EXPECT_THROW(TfrmVatSettingsVersion(nullptr, nullptr, CompanyRecord(), fresh, SettingsUser(true), true, Today), EArgumentNilException);
    EXPECT_THROW(TfrmVatSettingsList(nullptr, nullptr, CompanyRecord(), SettingsUser(true), true, Today), EArgumentNilException);
}
