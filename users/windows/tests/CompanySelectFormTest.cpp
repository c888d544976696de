// The company selection window on a real company register: empty database, a filter that hides every
// company, a company added in the window, and the choice without a window.

#include "SignInTestSupport.h"

#include "db/testing/FixedSessionUser.h"
#include "db/uCompanyRepository.h"
#include "platform/testing/MessageOf.h"
#include "db/uProgramTitle.h"
#include "users/windows/uLoginForm.h"
#include "users/windows/uAppStartupSignIn.h"
#include "users/windows/uCompanySelectForm.h"

#include <QLabel>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include "ui/uAppTheme.h"

namespace {

// Adds a company register over the connection of the base fixture's test database, so rows put in
// through Db and rows saved by the window end up in the same place.
class CompanySelectFormTest : public SignInTest {
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        Companies = std::make_unique<TCompanyRepository>(&Db.Connection());
    }
    void TearDown() override
    {
        // The hook is static and would outlive the test. A lambda left in it would run for windows
        // opened by later tests.
        TfrmCompanySelect::BeforeShowHook() = nullptr;
        // The register holds the address of the connection, so it goes before the base fixture is
        // torn down.
        Companies.reset();
        SignInTest::TearDown();
    }
    std::unique_ptr<TCompanyRepository> Companies;
};

TEST_F(CompanySelectFormTest, EmptyDatabaseAsksForTheFirstCompany)
{
    TfrmCompanySelect form;
    form.Initialize(Companies.get(), 0);
    EXPECT_EQ(form.InfoLabel()->text(), QStringLiteral("Brak firm w bazie danych - dodaj pierwszą firmę przyciskiem „Nowa firma”."));
    EXPECT_FALSE(form.SelectButton()->isEnabled());
    // Called directly because a click on the disabled button would do nothing. The form has to
    // refuse by itself when no row is selected.
    EXPECT_FALSE(form.ConfirmSelection());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Dodaj firmę, aby rozpocząć pracę."));
    Shot(&form, QStringLiteral("company-select-empty"));
}

TEST_F(CompanySelectFormTest, FilteredOutCompaniesWarnAndAnAddedOneStaysListed)
{
    Db.AddCompany(QStringLiteral("Alfa"));
    // A user whose company list hides the database's companies adds one of his own.
    TSessionUserScope clerk(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), false, 7));
    TfrmCompanySelect form;
    form.SetFilter([](const TCompany&) { return false; });
    // Takes the place of the editing window. The callback saves the company itself and returns
    // true to say that it was saved; AddCompany then goes on to list and select it.
    form.SetEditCompany([this](TCompany& ACompany) {
        ACompany.ShortName = QStringLiteral("Beta");
        ACompany.Name = QStringLiteral("Beta sp. z o.o.");
        ACompany.Nip = QStringLiteral("1234563218");
        Companies->Save(ACompany);
        return true;
    });
    form.Initialize(Companies.get(), 0);
    // Alfa is the one company in the database and the filter refuses it. The count of hidden
    // companies separates this case from an empty database, and the information text differs
    // accordingly.
    EXPECT_EQ(form.HiddenCount(), 1);
    EXPECT_TRUE(form.InfoLabel()->text().startsWith(QStringLiteral("Nie masz dostępu do żadnej firmy")));
    EXPECT_EQ(form.InfoLabel()->palette().color(QPalette::WindowText), WarningTextColor());
    EXPECT_FALSE(form.ConfirmSelection());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Dodaj firmę, aby rozpocząć pracę."));
    ASSERT_TRUE(form.AddCompany());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Dodano firmę Beta."));
    TCompany chosen;
    // The filter still refuses every company, Beta included, so the new row is there only because
    // the form makes an exception for a company added in it.
    ASSERT_TRUE(form.SelectedCompany(chosen));
    EXPECT_EQ(chosen.ShortName, QStringLiteral("Beta"));
    // The ten digits are shown in groups of 3, 3, 2 and 2: 1234563218 becomes 123-456-32-18.
    EXPECT_EQ(form.InfoLabel()->text(), QStringLiteral("Działalność gospodarcza\nNIP: 123-456-32-18"));
    EXPECT_TRUE(form.ConfirmSelection());
    Shot(&form, QStringLiteral("company-select-added"));
}

// With nobody signed in "Nowa firma" is off and the register refuses the company should it be reached another
// way; any signed-in user adds one.
TEST_F(CompanySelectFormTest, ACompanyIsAddedBySomeoneSignedIn)
{
    const int alfa = Db.AddCompany(QStringLiteral("Alfa"));
    // The order of the passes matters. The refused one comes first and leaves only Alfa, so the
    // count is 1; the second adds Beta and makes it 2.
    for (const bool signedIn : {false, true}) {
        TSessionUserScope user(signedIn ? std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), false, 7) : nullptr);
        TfrmCompanySelect form;
        form.Initialize(Companies.get(), alfa);
        EXPECT_EQ(form.NewButton()->isEnabled(), signedIn) << signedIn;
        EXPECT_TRUE(form.EditButton()->isEnabled()) << "the data may be looked at";
        TCompany beta;
        InitCompany(beta, TCompanyKind::ckBusiness);
        beta.ShortName = QStringLiteral("Beta");
        beta.Name = QStringLiteral("Beta sp. z o.o.");
        beta.Nip = QStringLiteral("1234563218");
        // MessageOf gives the text of the error thrown by Save, which is empty when the save
        // succeeds. One comparison thus covers both passes.
        EXPECT_EQ(MessageOf<ECompanyError>([&] { Companies->Save(beta); }), signedIn ? QString() : CompanySignInMessage) << signedIn;
        EXPECT_EQ(Companies->CompanyCount(), signedIn ? 2 : 1) << signedIn;
    }
}

TEST_F(CompanySelectFormTest, UnknownIncomingIdHighlightsTheFirstRowAndCancelLeavesTheCompany)
{
    const int alfa = Db.AddCompany(QStringLiteral("Alfa"));
    Db.AddCompany(QStringLiteral("Gamma"), QStringLiteral("7740001454"));
    TfrmCompanySelect form;
    form.SetEditCompany([](TCompany&) { return false; });
    // No company has the id 999, so the selection falls back to the first row, which is Alfa.
    form.Initialize(Companies.get(), 999);
    TCompany chosen;
    ASSERT_TRUE(form.SelectedCompany(chosen));
    EXPECT_EQ(chosen.Id, alfa);
    EXPECT_FALSE(form.EditSelected());
    EXPECT_TRUE(form.StatusText().isEmpty());

    TCompany incoming;
    incoming.Id = alfa;
    // The zero timer puts the rejection off until the window's event loop runs. The hook is called
    // before the window is shown, when there is no loop to end yet.
    TfrmCompanySelect::BeforeShowHook() = [](TfrmCompanySelect* AForm) {
        QTimer::singleShot(0, AForm, [AForm] { AForm->reject(); });
    };
    // Cancelling returns false and leaves the caller's record as it was, here with nothing but the
    // id set.
    EXPECT_FALSE(TAppStartupSignIn::SelectCompany(Companies.get(), incoming, false, nullptr, nullptr));
    EXPECT_EQ(incoming.Id, alfa);
    TfrmCompanySelect::BeforeShowHook() = [](TfrmCompanySelect* AForm) {
        // The choice is made through the button, so the button must be enabled: a click on a
        // disabled one does nothing and the window would stay open.
        QTimer::singleShot(0, AForm, [AForm] { AForm->SelectButton()->click(); });
    };
    EXPECT_TRUE(TAppStartupSignIn::SelectCompany(Companies.get(), incoming, true, nullptr, nullptr));
    // The record came in with an id and no name, so the name shows that the chosen company was
    // copied into it.
    EXPECT_EQ(incoming.ShortName, QStringLiteral("Alfa"));
}

TEST_F(CompanySelectFormTest, OneAllowedCompanyIsChosenWithoutAWindow)
{
    Db.AddCompany(QStringLiteral("Alfa"));
    const int gamma = Db.AddCompany(QStringLiteral("Gamma"), QStringLiteral("7740001454"));
    TfrmCompanySelect::BeforeShowHook() = [](TfrmCompanySelect*) { ADD_FAILURE() << "no window expected"; };
    TCompany company;
    // Two companies are in the database and the filter lets through only Gamma, the one added
    // second. Taking the first row without asking the filter would return Alfa and fail.
    EXPECT_TRUE(TAppStartupSignIn::SelectCompany(Companies.get(), company, false, nullptr,
                                                 [gamma](const TCompany& AC) { return AC.Id == gamma; }));
    EXPECT_EQ(company.Id, gamma);
}

} // namespace

// The windows that open the program carry its logo and its name, as the main window does.
TEST_F(CompanySelectFormTest, LoginAndChoiceOfCompanyShowTheLogoAndTheProgramName)
{
    const QString saved = ProgramTitle();
    SetProgramTitle(QStringLiteral("Ardeno"));
    TfrmLogin login;
    TfrmCompanySelect select;
    select.Initialize(Companies.get(), 0);
    // The title is shared by the whole program, so it is put back before an assertion can end the
    // test. The windows are shown after this, which means they must have taken the name while they
    // were created and initialised.
    SetProgramTitle(saved);
    for (TAppCodeForm* form : {static_cast<TAppCodeForm*>(&login), static_cast<TAppCodeForm*>(&select)}) {
        SCOPED_TRACE(form->objectName().toStdString());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("imgLogo"))->isVisible());
        QStringList shown;
        // The name may stand in either label, so the texts of the visible ones are collected and
        // searched together. The joined list tells what was shown if the name is missing.
        for (const char* name : {"lblTitle", "lblSubtitle"})
            if (auto* label = form->findChild<QLabel*>(QString::fromLatin1(name)); label && label->isVisible())
                shown << label->text();
        EXPECT_TRUE(shown.contains(QStringLiteral("Ardeno"))) << shown.join(u'|').toStdString();
        form->close();
    }
}
