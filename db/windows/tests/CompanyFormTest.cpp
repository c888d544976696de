// The company window on a temporary database: kinds, NIP forms, empty dates, the registry look-up and
// saving with and without the register.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "db/uProgramTitle.h"
#include "db/windows/tests/DbWindowsTestSupport.h"
#include "db/windows/uCompanyForm.h"
#include "platform/registry/UserRegistry.h"

#include <QComboBox>
#include "platform/rtl/DateTime.h"
#include "platform/widgets/DateEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppMnemonics.h"
#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Saving through the register needs someone signed in, hence the administrator held for the whole
// test. The user registry is pointed at a file in the test's own temporary folder and put back in
// TearDown, which runs before the members, and so the folder object, are destroyed.
class CompanyFormTest : public TTestDatabaseTest {
protected:
    TSignedInAdmin SignedIn;
    TTempDir Settings;
    void SetUp() override { TUserRegistry::SetFilePath(Settings.FilePath(QStringLiteral("Rejestr.ini"))); }
    void TearDown() override { TUserRegistry::SetFilePath(TestRegistryFilePath()); }
    // A new company of the first kind in a shown, active window.
    static void OpenNewCompany(TfrmCompany& AForm, TCompanyRepository& ARepository)
    {
        TCompany company;
        InitCompany(company, TCompanyKind::ckBusiness);
        AForm.Initialize(company, &ARepository);
        AForm.show();
        // The focus checks read QApplication::focusWidget, which is null while no window of the
        // program is active.
        QApplication::setActiveWindow(&AForm);
    }
    // Sends real key events, because setText would bypass a field's validator. The letter travels
    // as the event's text with an unknown key code, so Polish letters pass the same way as Latin
    // ones. The old text is cleared first, so typing replaces it.
    static void Type(QLineEdit* AEdit, const QString& AText)
    {
        AEdit->clear();
        for (QChar ch : AText)
            QTest::sendKeyEvent(QTest::Click, AEdit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
};

} // namespace

TEST_F(CompanyFormTest, RevenueRecordsCompanyIsStoredWithoutBdoAndZusName)
{
    TCompanyRepository repository(&Db.Connection());
    TfrmCompany form;
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    form.Initialize(company, &repository);
    form.show();
    EXPECT_EQ(form.TitleText(), QStringLiteral("Nowa firma"));
    EXPECT_TRUE(form.cbKind->isEnabled());
    // No look-up has been set on this window, so there is nothing the button could fetch from.
    EXPECT_FALSE(form.btnFetchRegistry->isVisible());
    Type(form.edShortName, QStringLiteral("Pracownia Żółw"));
    Type(form.edName, QStringLiteral("Pracownia Żółw Jan Kowalski"));
    // BDO and the ZUS name are typed while their fields still show. The change of kind below hides
    // them with the text inside, and the saved record must nevertheless have both empty.
    Type(form.edBdo, QStringLiteral("000012345"));
    Type(form.ZusShortNameEdit(), QStringLiteral("ŻÓŁW"));
    form.cbKind->setCurrentIndex(1);
    EXPECT_FALSE(form.edBdo->isVisible());
    EXPECT_FALSE(form.ZusShortNameEdit()->isVisible());
    // The caption follows the kind as well, and the save further down succeeds with no NIP typed.
    EXPECT_EQ(TLayoutItem::Of(form.edNip)->CaptionLabel()->text(), QStringLiteral("NIP (opcjonalnie):"));
    SaveWindowShot(&form, QStringLiteral("CompanyForm"));

    // The first attempt lacks the e-mail address this kind requires: the window must stay open
    // with the message, so that the second attempt can go on from the same data.
    form.btnSave->click();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj adres e-mail - jest wymagany dla ewidencji przychodów."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.isVisible());
    // Typed in mixed case on purpose; the stored address is expected in lower case.
    Type(form.edEmail, QStringLiteral("Biuro@Zolw.PL"));
    form.btnSave->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_TRUE(form.Company().HasId());
    TCompany stored;
    // Read back from the database and not from the form, so the checks below see what was really
    // written.
    ASSERT_TRUE(repository.FindById(form.Company().Id, stored));
    EXPECT_EQ(stored.Kind, TCompanyKind::ckRevenueRecords);
    // The position in the list and the stored code differ by one for this kind: index 1, code 2.
    EXPECT_EQ(CompanyKindCode(stored.Kind), 2);
    EXPECT_TRUE(stored.Bdo.isEmpty());
    EXPECT_TRUE(stored.ZusShortName.isEmpty());
    EXPECT_EQ(stored.ShortName, QStringLiteral("Pracownia Żółw"));
    EXPECT_EQ(stored.Email, QStringLiteral("biuro@zolw.pl"));
}

TEST_F(CompanyFormTest, NipWithDashesDatesClearedAndTheKindOfAStoredCompany)
{
    TCompanyRepository repository(&Db.Connection());
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    company.ShortName = QStringLiteral("Alfa");
    company.Name = QStringLiteral("Alfa sp. z o.o.");
    company.Nip = QStringLiteral("5260250274");
    company.StartDate = EncodeDate(2020, 3, 1);
    // Saved before the window opens, so the window gets a company that already has an id: the
    // title then carries its short name and the kind can no longer be changed.
    repository.Save(company);

    TfrmCompany form;
    form.Initialize(company, &repository);
    EXPECT_EQ(form.TitleText(), QStringLiteral("Firma Alfa"));
    EXPECT_FALSE(form.cbKind->isEnabled());
    // Ten bare digits are shown in groups of 3, 3, 2 and 2: 5260250274 becomes 526-025-02-74.
    EXPECT_EQ(form.edNip->text(), QStringLiteral("526-025-02-74"));
    EXPECT_EQ(form.deStartDate->Date(), QDate(2020, 3, 1));
    EXPECT_EQ(form.deBirthDate->text().trimmed(), QString());
    // Blanks in place of hyphens must lead to the same stored digits.
    form.edNip->setText(QStringLiteral("526 025 02 74"));
    // Zero stands for no date. It empties the field here, is saved as zero and must show as an
    // empty field again.
    SetCompanyDateField(form.deStartDate, 0);
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano firmę."));
    TCompany stored;
    ASSERT_TRUE(repository.FindById(company.Id, stored));
    EXPECT_EQ(stored.Nip, QStringLiteral("5260250274"));
    EXPECT_EQ(stored.StartDate, 0);

    // A fresh window on the record just read shows that the empty date survives the whole round
    // trip and does not come back as some day.
    TfrmCompany again;
    again.Initialize(stored, &repository);
    EXPECT_EQ(again.edNip->text(), QStringLiteral("526-025-02-74"));
    EXPECT_EQ(again.deStartDate->text().trimmed(), QString());

    // A second company with the same NIP is refused by the register and the window stays open.
    TCompany second;
    InitCompany(second, TCompanyKind::ckBusiness);
    TfrmCompany other;
    other.Initialize(second, &repository);
    other.edShortName->setText(QStringLiteral("Beta"));
    other.edName->setText(QStringLiteral("Beta S.A."));
    // Typed with hyphens while the first company's row holds bare digits, so the clash is found
    // only if both forms count as one number.
    other.edNip->setText(QStringLiteral("526-025-02-74"));
    EXPECT_FALSE(other.Save());
    EXPECT_TRUE(other.StatusIsError());
    EXPECT_FALSE(other.StatusText().isEmpty());

    // With nobody signed in the status line shows the register's refusal; nothing changes.
    SetSessionUser(nullptr);
    TfrmCompany clerk;
    clerk.Initialize(stored, &repository);
    clerk.edShortName->setText(QStringLiteral("Alfa zmieniona"));
    EXPECT_FALSE(clerk.Save());
    EXPECT_TRUE(clerk.StatusIsError());
    EXPECT_EQ(clerk.StatusText(), CompanySignInMessage);
    // Reads the row over the earlier copy; the old short name proves that the refused save wrote
    // nothing.
    ASSERT_TRUE(repository.FindById(company.Id, stored));
    EXPECT_EQ(stored.ShortName, QStringLiteral("Alfa"));
}

TEST_F(CompanyFormTest, RegistryLookupAndSavingWithoutTheRegister)
{
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    TfrmCompany form;
    // Without a repository the window still works as an editor: Save succeeds, and the result is
    // to be taken from Company().
    form.Initialize(company, nullptr);
    form.show();
    EXPECT_FALSE(form.FetchFromRegistry());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Pobieranie danych z rejestrów nie jest dostępne w tym programie."));
    // Counts the look-ups, so the test can tell a refusal made before the call from one made by
    // the look-up itself.
    int calls = 0;
    // The look-up fills the company it is given and returns the text for the status line; the form
    // then shows both.
    form.SetRegistryLookup([&](TCompany& ACompany, QString& AMessage) {
        ++calls;
        ACompany.Name = QStringLiteral("Gamma Łukasz Nowak");
        ACompany.ShortName = QStringLiteral("Gamma");
        AMessage = QStringLiteral("Pobrano dane z rejestru.");
        return true;
    });
    EXPECT_TRUE(form.btnFetchRegistry->isVisible());
    // With an empty NIP the form refuses by itself, and the counter must stay at zero.
    EXPECT_FALSE(form.FetchFromRegistry());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wpisz NIP firmy - dane z rejestrów są pobierane po NIP."));
    EXPECT_EQ(calls, 0);
    form.edNip->setText(QStringLiteral("5260250274"));
    EXPECT_TRUE(form.FetchFromRegistry());
    EXPECT_EQ(form.edName->text(), QStringLiteral("Gamma Łukasz Nowak"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Pobrano dane z rejestru."));
    EXPECT_FALSE(form.StatusIsError());
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(form.Company().Name, QStringLiteral("Gamma Łukasz Nowak"));
    // No register took part, so no id was given, and the count of zero below confirms that no row
    // was written.
    EXPECT_FALSE(form.Company().HasId());
    TCompanyRepository repository(&Db.Connection());
    EXPECT_EQ(repository.CompanyCount(), 0);
}

TEST_F(CompanyFormTest, StartDateTypedAsDayMonthYearAndARefusedDayIsNeverDropped)
{
    TCompanyRepository repository(&Db.Connection());
    TfrmCompany form;
    OpenNewCompany(form, repository);
    Type(form.edShortName, QStringLiteral("Delta"));
    Type(form.edName, QStringLiteral("Delta Anna Nowak"));
    Type(form.edNip, QStringLiteral("5260250274"));

    // A day that does not exist: a Polish message, the text kept, focus back in the field, nothing stored.
    form.deStartDate->setFocus();
    Type(form.deStartDate, QStringLiteral("31.02.2024"));
    // Tab is not held back by a wrong date: the focus moves on, and the message names the field
    // and the refused text.
    QTest::keyClick(form.deStartDate, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), form.deStartDate) << "Tab leaves the date field";
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Niepoprawna data „31.02.2024” w polu „Rozpoczęcie działalności” - wpisz istniejący dzień jako dd.mm.rrrr, np. 01.03.2024."));
    // Clears the line, so the message checked next can only come from the Save button and is not
    // the one left by Tab.
    form.SetStatus(QString(), false);
    form.btnSave->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Niepoprawna data „31.02.2024”")));
    // Unlike Tab, a refused save brings the user back to the field that needs correcting.
    EXPECT_EQ(QApplication::focusWidget(), form.deStartDate);
    EXPECT_EQ(form.deStartDate->text(), QStringLiteral("31.02.2024"));
    EXPECT_EQ(repository.CompanyCount(), 0);

    // The calendar opens on the typed date, in Polish; without a date on today.
    Type(form.deStartDate, QStringLiteral("1.3.2024"));
    form.deStartDate->ShowCalendar();
    ASSERT_TRUE(form.deStartDate->IsCalendarVisible());
    EXPECT_EQ(form.deStartDate->Calendar()->selectedDate(), QDate(2024, 3, 1));
    EXPECT_EQ(form.deStartDate->Calendar()->locale().language(), QLocale::Polish);
    form.deStartDate->Calendar()->parentWidget()->hide();
    // Fixes the clock, so "today" is a known day whenever the test runs. The real clock is put
    // back as soon as the calendar has been checked.
    SetNowProvider([] { return QDateTime(QDate(2025, 7, 14), QTime(9, 30)); });
    form.deBirthDate->ShowCalendar();
    EXPECT_EQ(form.deBirthDate->Calendar()->selectedDate(), QDate(2025, 7, 14));
    form.deBirthDate->Calendar()->parentWidget()->hide();
    SetNowProvider(nullptr);

    Type(form.deStartDate, QStringLiteral("01.03.2024"));
    form.btnSave->click();
    EXPECT_EQ(form.result(), QDialog::Accepted) << form.StatusText().toStdString();
    TCompany stored;
    ASSERT_TRUE(repository.FindById(form.Company().Id, stored));
    EXPECT_EQ(ToQDate(stored.StartDate), QDate(2024, 3, 1));
    // The calendar of this field was opened on today's date and closed without a choice; that
    // alone must not fill the field.
    EXPECT_EQ(stored.BirthDate, 0);
}

TEST_F(CompanyFormTest, EnterSavesAltLetterReachesAFieldAndEscapeCancels)
{
    TCompanyRepository repository(&Db.Connection());
    TfrmCompany form;
    OpenNewCompany(form, repository);
    // A window becomes active some time after show, and the focus check on the next line holds
    // only from then on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), form.edShortName);
    Type(form.edShortName, QStringLiteral("Omega"));
    QTest::keyClick(form.edShortName, Qt::Key_Return); // the default button "Zapisz" checks the record
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(repository.CompanyCount(), 0);

    // The caption of the start date answers to an Alt letter of its own.
    const QString caption = TLayoutItem::Of(form.deStartDate)->CaptionLabel()->text();
    // The letter after the ampersand is read from the caption and not written into the test, so
    // the test holds whichever letter the window gives this field.
    const int marker = caption.indexOf(QLatin1Char('&'));
    // Stops here when there is no marker: from -1 the code below would take the first character of
    // the caption for the Alt letter.
    ASSERT_GE(marker, 0) << caption.toStdString();
    EXPECT_EQ(PlainCaption(caption), QStringLiteral("Rozpoczęcie działalności:"));
    // Qt's key codes for A to Z equal the upper-case character codes, so "r" becomes "R", which is
    // Qt::Key_R.
    const QChar letter = caption.at(marker + 1).toUpper();
    QTest::keyClick(&form, static_cast<Qt::Key>(letter.unicode()), Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.deStartDate);
    EXPECT_EQ(PlainCaption(form.btnSave->text()), QStringLiteral("Zapisz"));

    // Typed data: Escape asks before throwing it away, as a document does.
    QStringList asked;
    // Answers Yes in place of a dialog that would wait for a person, and notes each question. It
    // refers to a local list, so it is removed right after the key press.
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        asked << AOptions.Message;
        return static_cast<int>(mrYes);
    });
    // Sent to the field that has the focus, as from a keyboard, so the field must let Escape
    // through to the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    SetAppDialogHandler(nullptr);
    // Comparing the whole list also proves that the question came exactly once.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Odrzucić wszystkie niezapisane zmiany?")});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(CompanyFormTest, NipFieldTakesDigitsWithPrefixBlanksAndHyphensOnly)
{
    TfrmCompany form;
    // The "x" in the middle is swallowed and the typing goes on after it; the letters of the
    // prefix, the blank and the hyphen stay.
    Type(form.edNip, QStringLiteral("PL 526-02x5"));
    EXPECT_EQ(form.edNip->text(), QStringLiteral("PL 526-025"));
}

// The company window opens the program's work: the logo and the program's name, as in the main window.
TEST_F(CompanyFormTest, ShowsTheLogoAndTheProgramName)
{
    // The title is shared by the whole program. It is changed just while the window is built and
    // put back before the window is shown, so the subtitle below proves that the window takes the
    // name at construction.
    const QString saved = ProgramTitle();
    SetProgramTitle(QStringLiteral("Ardeno"));
    TCompanyRepository repository(&Db.Connection());
    TfrmCompany form;
    SetProgramTitle(saved);
    OpenNewCompany(form, repository);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.findChild<QWidget*>(QStringLiteral("imgLogo"))->isVisible());
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Ardeno"));
    EXPECT_TRUE(form.SubtitleLabel()->isVisible());
}
