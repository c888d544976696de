// The e-ZLA import window over a real payroll store: archives with their password, downloads from the fake
// report service with the remembered settings, ticking and saving, the read-only view, a stopped download,
// the keyboard and the way in from the absences window.

#include "payroll/import/testing/uEzlaFakeServer.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/import/testing/uEzlaFixtures.h"
#include "payroll/import/windows/uEzlaImportForm.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "payroll/storage/tests/PayrollTestRows.h"
#include "payroll/windows/uAbsencesForm.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/WorkCancel.h"
#include "platform/testing/LoopbackTrickleServer.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "platform/zip/Zip.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppPrzerwijPresser.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The windows of this executable keep their Alt letters apart on every page of their tabs.
const bool EveryPageChecked = CheckAcceleratorsOnEveryPage();

// Builds the signed-in user of a window with just the given employment rights; the other fields
// keep their defaults. The rights alone separate the editing window from the read-only one, which
// gets {upView}.
TPayrollAccess EzlaAccess(TUserPermissions AEmployment)
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("anna");
    a.Employment = AEmployment;
    return a;
}

TPayrollAccess EzlaEditAccess() { return EzlaAccess({upView, upAdd, upEdit, upDelete}); }

// The day the windows take as today. Thirty days back is 18 February 2025 (20 days to 28 February,
// 10 more to the 18th), so the 17th is the first date a download must refuse.
const TDateTime kEzlaToday = EncodeDate(2025, 3, 20);
// Opens the archive ezla-aes.zip. The tests type "zle" where they need a password that fails.
const QString kArchivePassword = QStringLiteral("Haslo-eZUS");

// GoogleTest builds a new fixture for each test, so the questions, answers and settings folder of
// one test do not reach the next.
class EzlaImportFormTest : public TPayrollRowsTest {
protected:
    EzlaImportFormTest()
    {
        // The person of the fixtures' certificate ZA 0123456, sick from 3 to 7 March 2025.
        Anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, QStringLiteral("85031510002"));
        // The contract starts before the certificate's first day, 3 March 2025, so the sick leave
        // falls within employment and the import can plan it as an absence to add.
        AddContract(Anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
        // Firm is the fixture's own object: the short name and NIP are set on it and not written
        // back to the store. The NIP keeps its dashes on purpose, as the download test expects the
        // request to carry 5260250274.
        Firm = Repo.RequireCompany(Company);
        Firm.ShortName = QStringLiteral("Firma testowa");
        Firm.Nip = QStringLiteral("526-025-02-74");
    }

    // Opens the window over the fixture's repository and company. The window keeps a pointer to
    // Repo and its password callback captures the fixture, so it must not outlive the test.
    std::unique_ptr<TfrmEzlaImport> Open(const TPayrollAccess& AAccess = EzlaEditAccess())
    {
        // The added 0.4 of a day makes the current time 09:36. The download test expects the
        // remembered day to equal kEzlaToday exactly, so a window that stored the time along with
        // the date would fail there.
        auto form = std::make_unique<TfrmEzlaImport>(nullptr, &Repo, Firm, AAccess, kEzlaToday + 0.4);
        // Stands in for the password dialog: it notes the file name and message in Asked, then
        // replies from Answers. With no answer left it returns false, which the window takes as
        // the user cancelling, so a test that sets no answers tests the refusal.
        form->AskPassword = [this](const QString& AFile, const QString& AMessage, QString& APassword) {
            Asked << QFileInfo(AFile).fileName() + QStringLiteral(": ") + AMessage;
            if (Answers.isEmpty())
                return false;
            // Each question uses up one answer, so {"zle", kArchivePassword} means one wrong try
            // followed by the right one, and a third question would be a cancel.
            APassword = Answers.takeFirst();
            return true;
        };
        return form;
    }

    // The fake's report: the committed AES archive of eZUS.
    void ScriptReport(TEzlaFakeServer& AFake) const
    {
        // Code 0 is the service's success and the list holds one report with its date. The same
        // call without a list means success with no reports, which the window must tell apart from
        // a refusal.
        AFake.SetResult(QStringLiteral("0"), QStringLiteral("OK"), {{EzlaFixture("ezla-aes.zip"), QStringLiteral("2025-03-19")}});
    }

    // Fills in the schedule through the fields' visible captions, so a changed caption in the
    // window has to be changed here too. It does not touch the start date, which keeps the
    // window's own value.
    static void TypeSchedule(TfrmEzlaImport& AForm, const QString& APassword, const QString& AZipPassword, bool ARemember)
    {
        // The spaces around the address are deliberate: the tests expect it trimmed both in the
        // request and in the stored settings.
        WindowPart<QLineEdit>(&AForm, "Adres e-mail z harmonogramu raportu")->setText(QStringLiteral(" kadry@firma.pl "));
        WindowPart<QLineEdit>(&AForm, "Hasło do usługi")->setText(APassword);
        WindowPart<QLineEdit>(&AForm, "Hasło szyfrowania ZIP (puste - jak do usługi)")->setText(AZipPassword);
        WindowPart<QCheckBox>(&AForm, "Zapamiętaj na tym komputerze")->setChecked(ARemember);
    }

    // Must stay above Settings: members are initialised in order of declaration, and Settings
    // takes its folder from Temp. Destruction runs the other way, so the folder outlasts the
    // settings that use it.
    TTempDir Temp;
    TEzlaSettingsSandbox Settings{Temp.Path()};
    qint32 Anna = 0;
    TCompany Firm;
    QStringList Asked;
    QStringList Answers;
};

// Reads a cell as the user sees it. The tests count on these column positions: 1 the tick, 2 the
// name, 3 the PESEL, 8 the action and 10 the remarks and result; moving a column in the window
// means changing them.
QString GridText(const TfrmEzlaImport& AForm, int ARow, int AColumn)
{
    return GetGridValue(WindowPart<TGridTableView>(&AForm, "Wczytać"), ARow, AColumn).toString();
}

// Finds the row by the document's key, not by its place, as the archive may hold other
// certificates. The key of ZA 0123456 is ZA123456, without the space and the leading zero. It
// returns -1 when there is none, so callers assert on the result before using it as an index.
int AnnaRow(const TfrmEzlaImport& AForm)
{
    for (int i = 0; i < AForm.Rows().size(); ++i)
        if (AForm.Rows()[i].Document.Key() == QStringLiteral("ZA123456"))
            return i;
    return -1;
}

TEST_F(EzlaImportFormTest, TheFileIsReadOnAWorkerThatPrzerwijStops)
{
    auto form = Open();
    bool onWorker = false;
    // Replaces the window's reader to see which thread it runs on and to hold it there. The loop
    // ends early when a stop is requested; otherwise 600 waits of 50 ms give up after 30 seconds,
    // so a missing stop fails the test instead of hanging it.
    form->ReadFileFunc = [&](const QString& AFileName, const QString& APassword) {
        onWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
        // A file that takes long: the read waits for the user's stop (at most half a minute).
        for (int i = 0; i < 600 && !WorkCancelRequested(); ++i)
            WorkSleep(50);
        // The real reader is called even after the stop, and the test still expects no rows and a
        // message about the interruption.
        return ReadEzlaFile(AFileName, APassword);
    };
    // Has to exist before LoadFile, which returns only when the reading is over; by then there
    // would be no progress window left to press.
    TAppPrzerwijPresser presser;
    EXPECT_FALSE(form->LoadFile(EzlaFixturePath("zla.xml")));
    ASSERT_TRUE(presser.Pressed()) << "no progress window with Przerwij";
    EXPECT_EQ(presser.StepAtPress(), QStringLiteral("Wczytywanie pliku zla.xml..."));
    EXPECT_TRUE(presser.ThreadWentOn()) << "the window stood still while the file was read";
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przerwano wczytywanie pliku zla.xml."));
    EXPECT_TRUE(form->Rows().isEmpty());

    // With no replacement the window reads by itself again. The same file must now load, which
    // shows that the earlier stop does not carry over into the next read.
    form->ReadFileFunc = nullptr;
    EXPECT_TRUE(form->LoadFile(EzlaFixturePath("zla.xml"))) << form->StatusText().toStdString();
    EXPECT_FALSE(form->Rows().isEmpty());
}

TEST_F(EzlaImportFormTest, EncryptedArchiveAsksUntilTheRightPasswordOrCancel)
{
    auto form = Open();
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Wybierz plik pobrany z eZUS - zaświadczenia pojawią się tutaj przed zapisem."));
    // The wrong password comes first, so the load has to ask twice and then succeed without the
    // file being chosen again.
    Answers = {QStringLiteral("zle"), kArchivePassword};
    ASSERT_TRUE(form->LoadFile(EzlaFixturePath("ezla-aes.zip"))) << form->StatusText().toStdString();
    ASSERT_EQ(Asked.size(), 2);
    EXPECT_TRUE(Asked[0].startsWith(QStringLiteral("ezla-aes.zip: "))) << Asked[0].toStdString();
    EXPECT_TRUE(Asked[1].startsWith(QStringLiteral("ezla-aes.zip: "))) << Asked[1].toStdString();
    EXPECT_EQ(WindowPart<QLabel>(form, "lblFile")->text(), QStringLiteral("ezla-aes.zip"));
    const int anna = AnnaRow(*form);
    ASSERT_GE(anna, 0);
    EXPECT_EQ(form->Rows()[anna].Action, eaAdd);
    EXPECT_EQ(GridText(*form, anna, 2), QStringLiteral("Nowak Anna"));
    EXPECT_EQ(GridText(*form, anna, 3), QStringLiteral("85031510002"));
    EXPECT_EQ(GridText(*form, anna, 8), EzlaImportActionText(eaAdd));
    EXPECT_EQ(form->StatusText(), form->SummaryText());
    EXPECT_FALSE(form->StatusIsError());

    // Answers is empty by now, so the next load asks once and is cancelled. The row count is kept
    // to show that a failed load leaves the previous list in place.
    const int rows = form->Rows().size();
    Asked.clear();
    EXPECT_FALSE(form->LoadFile(EzlaFixturePath("ezla-aes.zip")));
    EXPECT_EQ(Asked.size(), 1);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie wczytano pliku - archiwum jest zaszyfrowane, nie podano hasła."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->Rows().size(), rows) << "the rows stay as they were";

    // An empty name is how the file chooser reports that nothing was picked; OpenFile then returns
    // false.
    form->OpenFileFunc = [] { return QString(); };
    EXPECT_FALSE(form->OpenFile()) << "no file chosen";
    form->OpenFileFunc = [] { return EzlaFixturePath("tylko-pdf.zip"); };
    EXPECT_FALSE(form->OpenFile());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Archiwum tylko-pdf.zip nie zawiera plików e-ZLA (XML, CSV)."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->Rows().size(), rows);
    // Unlike a failed load, a successful one with no certificates does clear the list: the grid
    // must not go on showing rows of the previous file under the new file's name.
    form->LoadDocuments({}, QStringLiteral("lista.csv"));
    EXPECT_TRUE(form->Rows().isEmpty());
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(form, "Wczytać")), 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak zaświadczeń e-ZLA (lista.csv)."));
}

TEST_F(EzlaImportFormTest, PasswordDialogOpensOnItsEditor)
{
    // The dialog gets a full path but shows only the file name in its subtitle.
    TfrmEzlaPassword dialog(nullptr, QStringLiteral("/tmp/eZUS/raport e-ZLA.zip"), QStringLiteral("Podaj hasło."));
    dialog.show();
    // Qt reports a focus widget only while the application has an active window, so the dialog is
    // activated and its events handled before the focus is checked.
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), WindowPart<QLineEdit>(&dialog, "Hasło:"));
    EXPECT_EQ(dialog.TitleText(), QStringLiteral("Hasło do archiwum ZIP"));
    EXPECT_EQ(dialog.SubtitleText(), QStringLiteral("raport e-ZLA.zip"));
    EXPECT_EQ(WindowPart<QLineEdit>(&dialog, "Hasło:")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(WindowPart<QLineEdit>(&dialog, "Hasło:")->maxLength(), 100);
}

// The real dialog: Enter with a wrong password opens it again, Esc gives up.
TEST_F(EzlaImportFormTest, PasswordDialogAsksAgainAfterAWrongPassword)
{
    auto form = Open();
    // Puts the real dialog in place of the fixture's prepared answers, so the keys go through its
    // own editor and buttons.
    form->AskPassword = [](const QString& AFile, const QString& AMessage, QString& APassword) {
        return TfrmEzlaPassword::Execute(AFile, AMessage, APassword);
    };
    QStringList focused;
    // Notes where the focus was before typing, as the keys go to whichever widget has it. A dialog
    // that opened without focus on its editor leaves "elsewhere" in the list, which the comparison
    // after the script reports.
    const auto typeInto = [&focused](const QString& APassword) {
        TfrmEzlaPassword* dialog = Modal<TfrmEzlaPassword>();
        focused << (QApplication::focusWidget() == WindowPart<QLineEdit>(dialog, "Hasło:") ? dialog->SubtitleText()
                                                                                           : QStringLiteral("elsewhere"));
        TypeText(APassword);
        PressKey(Qt::Key_Return);
    };
    TKeyScript script;
    script.Then(QStringLiteral("the dialog"), [] { return Modal<TfrmEzlaPassword>() != nullptr; }, [&] { typeInto(QStringLiteral("zle")); });
    script.Then(QStringLiteral("the dialog again"), [] { return Modal<TfrmEzlaPassword>() != nullptr; }, [&] { typeInto(kArchivePassword); });
    bool loaded = false;
    // LoadFile blocks while the dialog is open, so it is started from a timer and runs once the
    // script turns the event loop. The flag is set only after it returns, hence the separate wait
    // after the script.
    QTimer::singleShot(0, form.get(), [&] { loaded = form->LoadFile(EzlaFixturePath("ezla-aes.zip")); });
    EXPECT_EQ(script.Run(8000), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded; }, 3000)) << form->StatusText().toStdString();
    EXPECT_EQ(focused, (QStringList{QStringLiteral("ezla-aes.zip"), QStringLiteral("ezla-aes.zip")}));
    EXPECT_GE(AnnaRow(*form), 0);

    TKeyScript cancel;
    cancel.Then(QStringLiteral("the dialog"), [] { return Modal<TfrmEzlaPassword>() != nullptr; }, [] { PressKey(Qt::Key_Escape); });
    bool refused = false;
    QTimer::singleShot(0, form.get(), [&] { refused = !form->LoadFile(EzlaFixturePath("ezla-aes.zip")); });
    EXPECT_EQ(cancel.Run(8000), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return refused; }, 3000));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie wczytano pliku - archiwum jest zaszyfrowane, nie podano hasła."));
}

// Execute tells the absences window whether anything was saved.
TEST_F(EzlaImportFormTest, ExecuteIsTrueOnlyAfterASave)
{
    // Runs the window twice, closing it the same way both times, so the save is the only
    // difference that can change the result.
    for (const bool save : {false, true}) {
        TKeyScript script;
        script.Then(QStringLiteral("the import window"), [] { return Modal<TfrmEzlaImport>() != nullptr; }, [save] {
            TfrmEzlaImport* form = Modal<TfrmEzlaImport>();
            ASSERT_TRUE(form->LoadFile(EzlaFixturePath("zla.xml")));
            if (save) {
                EXPECT_EQ(form->ApplySelected(), 1);
            }
            AltFor(form, QStringLiteral("Zamknij"));
        });
        // Starts as the opposite of the expected value, so the check cannot pass if Execute never
        // returned.
        bool result = !save;
        QTimer::singleShot(0, [&] { result = TfrmEzlaImport::Execute(Repo, Firm, EzlaEditAccess()); });
        EXPECT_EQ(script.Run(8000), QString()) << save;
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 3000));
        EXPECT_EQ(result, save);
    }
}

TEST_F(EzlaImportFormTest, DownloadKeepsToThirtyDaysAndRemembersTheSchedule)
{
    TEzlaFakeServer fake;
    ScriptReport(fake);
    auto form = Open();
    EXPECT_EQ(WindowPart<TDateEdit>(form, "Raporty od dnia (najwyżej 30 dni wstecz)")->Date(), QDate(2025, 2, 18)) << "nothing stored: 30 days back";
    EXPECT_FALSE(WindowPart<QCheckBox>(form, "Zapamiętaj na tym komputerze")->isChecked());
    TypeSchedule(*form, QStringLiteral("usluga"), kArchivePassword, true);

    // 17 February is 31 days before 20 March, one too many. The window must refuse it itself: the
    // fake has received no request afterwards.
    WindowPart<TDateEdit>(form, "Raporty od dnia (najwyżej 30 dni wstecz)")->SetDate(QDate(2025, 2, 17));
    EXPECT_FALSE(form->DownloadFromZus());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Raporty od dnia - najwyżej 30 dni wstecz (od 18.02.2025)."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(fake.Requests().isEmpty());

    WindowPart<TDateEdit>(form, "Raporty od dnia (najwyżej 30 dni wstecz)")->SetDate(QDate(2025, 2, 18));
    ASSERT_TRUE(form->DownloadFromZus()) << form->StatusText().toStdString();
    ASSERT_EQ(fake.Requests().size(), 1);
    EXPECT_EQ(fake.Requests()[0].DataOd, QStringLiteral("2025-02-18"));
    EXPECT_EQ(fake.Requests()[0].Login, QStringLiteral("kadry@firma.pl"));
    EXPECT_EQ(fake.Requests()[0].Nip, QStringLiteral("5260250274"));
    EXPECT_EQ(WindowPart<QLabel>(form, "lblFile")->text(), QStringLiteral("Raporty e-ZLA z ZUS od 18.02.2025: 1"));
    ASSERT_GE(AnnaRow(*form), 0);
    EXPECT_TRUE(Asked.isEmpty()) << "the ZIP password of the schedule opened the report";
    EXPECT_EQ(WindowPart<QLineEdit>(form, "Hasło szyfrowania ZIP (puste - jak do usługi)")->text(), kArchivePassword);

    TEzlaServiceSettings stored;
    // The settings are kept per NIP, so they are looked up with the company's own. LastDownload is
    // compared with kEzlaToday, the day without the 09:36 of the window's clock.
    ASSERT_TRUE(LoadEzlaServiceSettings(Firm.Nip, stored));
    EXPECT_EQ(stored.Login, QStringLiteral("kadry@firma.pl"));
    EXPECT_EQ(stored.ZipPassword, kArchivePassword);
    EXPECT_EQ(stored.LastDownload, kEzlaToday);
    // A second window reads what the first one stored. Its start date is now the day of the last
    // download, 20 March, in place of the 30 days back used when nothing is stored.
    auto next = Open();
    EXPECT_EQ(WindowPart<TDateEdit>(next, "Raporty od dnia (najwyżej 30 dni wstecz)")->Date(), QDate(2025, 3, 20)) << "the day of the last download";
    EXPECT_EQ(WindowPart<QLineEdit>(next, "Adres e-mail z harmonogramu raportu")->text(), QStringLiteral("kadry@firma.pl"));
    EXPECT_EQ(WindowPart<QLineEdit>(next, "Hasło do usługi")->text(), QStringLiteral("usluga"));
    EXPECT_TRUE(WindowPart<QCheckBox>(next, "Zapamiętaj na tym komputerze")->isChecked());
}

TEST_F(EzlaImportFormTest, ZipPasswordLikeTheServicesIsStoredEmptyAndUntickedForgets)
{
    TEzlaFakeServer fake;
    ScriptReport(fake);
    auto form = Open();
    // Both passwords are the same. The window then empties the ZIP field and stores it empty,
    // which its caption explains as "the same as for the service", so the password is not kept
    // twice.
    TypeSchedule(*form, kArchivePassword, kArchivePassword, true);
    ASSERT_TRUE(form->DownloadFromZus()) << form->StatusText().toStdString();
    EXPECT_EQ(WindowPart<QLineEdit>(form, "Hasło szyfrowania ZIP (puste - jak do usługi)")->text(), QString());
    TEzlaServiceSettings stored;
    ASSERT_TRUE(LoadEzlaServiceSettings(Firm.Nip, stored));
    EXPECT_EQ(stored.ZipPassword, QString());
    EXPECT_EQ(stored.Password, kArchivePassword);

    // A wrong ZIP password asks for the right one, which becomes the schedule's.
    TypeSchedule(*form, QStringLiteral("usluga"), QStringLiteral("zle"), false);
    // The typed ZIP password fails on the report, so the window asks once, and the right answer
    // replaces "zle" in the field. The downloaded report has no file on disk, so the question
    // names it "raport e-ZLA.zip".
    Answers = {kArchivePassword};
    ASSERT_TRUE(form->DownloadFromZus()) << form->StatusText().toStdString();
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].startsWith(QStringLiteral("raport e-ZLA.zip: "))) << Asked[0].toStdString();
    EXPECT_EQ(WindowPart<QLineEdit>(form, "Hasło szyfrowania ZIP (puste - jak do usługi)")->text(), kArchivePassword);
    EXPECT_FALSE(LoadEzlaServiceSettings(Firm.Nip, stored)) << "unticked: the stored settings are deleted";
    auto next = Open();
    EXPECT_EQ(WindowPart<QLineEdit>(next, "Adres e-mail z harmonogramu raportu")->text(), QString());
    EXPECT_EQ(WindowPart<QLineEdit>(next, "Hasło do usługi")->text(), QString());
    EXPECT_FALSE(WindowPart<QCheckBox>(next, "Zapamiętaj na tym komputerze")->isChecked());
    EXPECT_EQ(WindowPart<TDateEdit>(next, "Raporty od dnia (najwyżej 30 dni wstecz)")->Date(), QDate(2025, 2, 18));

    // No password given for the report, then a ZUS refusal and an empty result.
    TypeSchedule(*form, QStringLiteral("usluga"), QStringLiteral("zle"), false);
    const int rows = form->Rows().size();
    EXPECT_FALSE(form->DownloadFromZus());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie odczytano raportów e-ZLA - nie podano hasła szyfrowania pliku ZIP z eZUS."));
    // A code other than 0 is a refusal: the service's own text is shown with advice added, and the
    // rows stay.
    fake.SetResult(QStringLiteral("101"), QStringLiteral("Błędne dane"));
    EXPECT_FALSE(form->DownloadFromZus());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("ZUS: Błędne dane. Sprawdź adres e-mail"))) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->Rows().size(), rows);
    fake.SetResult(QStringLiteral("0"), QStringLiteral("OK"));
    // No reports is a normal outcome: the result is true and the status is not an error. True from
    // DownloadFromZus therefore does not mean that there are rows to work with.
    EXPECT_TRUE(form->DownloadFromZus());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak raportów e-ZLA wygenerowanych od 18.02.2025 - ZUS tworzy raporty w nocy według "
                                                 "harmonogramu w eZUS."));
    EXPECT_FALSE(form->StatusIsError());
}

TEST_F(EzlaImportFormTest, SavedRowsAreDoneAndFailedOnesStayTicked)
{
    auto form = Open();
    ASSERT_TRUE(form->LoadFile(EzlaFixturePath("zla.xml")));
    ASSERT_EQ(form->Rows().size(), 1);
    ASSERT_TRUE(form->Rows()[0].Selected);
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Wczytaj zaznaczone")->isEnabled());
    // Another user's absence on 5 March makes the save fail.
    TAbsence other = NewAbsence(Company, Anna, TAbsenceKind::akUnpaidLeave, EncodeDate(2025, 3, 5), EncodeDate(2025, 3, 5));
    Repo.SaveAbsence(other, QStringLiteral("jan"));

    EXPECT_EQ(form->ApplySelected(), 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano: 0; błędy zapisu: 1 - opis w kolumnie „Uwagi i wynik”."));
    EXPECT_TRUE(form->StatusIsError());
    // The failed row keeps its tick, so the user can remove the cause and save again without
    // reading the file a second time, as the next steps do.
    EXPECT_TRUE(form->Rows()[0].Selected);
    EXPECT_TRUE(GridText(*form, 0, 10).startsWith(QStringLiteral("BŁĄD ZAPISU: "))) << GridText(*form, 0, 10).toStdString();
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Wczytać"), 0, 1).toBool(), true);
    EXPECT_EQ(form->SavedCount(), 0);

    Repo.DeleteAbsence(other.Id);
    EXPECT_EQ(form->ApplySelected(), 1);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano: 1. Listy płac robocze pracowników przeliczone."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(GridText(*form, 0, 8), QStringLiteral("Zapisano"));
    // Null and false differ here: false would draw an empty tick box, null draws none.
    EXPECT_TRUE(GetGridValue(WindowPart<TGridTableView>(form, "Wczytać"), 0, 1).isNull()) << "a saved row has no tick box";
    EXPECT_EQ(form->SavedCount(), 1);
    ASSERT_TRUE(WindowPart<TGridTableView>(form, "Wczytać")->FocusRecord(0));
    EXPECT_FALSE(form->ToggleFocused());
    // A saved row keeps Selected true and refuses every change. Selected alone therefore does not
    // mean waiting to be saved; the summary below counts 0 rows to save although this one is still
    // marked.
    form->SetSelected(0, false);
    form->SelectAll(false);
    EXPECT_TRUE(form->Rows()[0].Selected) << "a saved row is ticked no more";
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Wczytaj zaznaczone")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Zaznacz wszystkie")->isEnabled());
    EXPECT_TRUE(form->SummaryText().endsWith(QStringLiteral("zaznaczone do zapisu: 0; zapisane: 1."))) << form->SummaryText().toStdString();
    EXPECT_EQ(Repo.GetAbsences(Company, Anna, 0, 0).size(), 1);
}

TEST_F(EzlaImportFormTest, WithoutTheEditRightEverythingIsOnlyShown)
{
    TEzlaFakeServer fake;
    auto form = Open(EzlaAccess({upView}));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Tylko podgląd - zapis nieobecności wymaga prawa zmian w kadrach (pracownicy i umowy o pracę)."));
    // Reading a file is allowed without the edit right, but the plan leaves the row unticked.
    ASSERT_TRUE(form->LoadFile(EzlaFixturePath("zla.xml")));
    ASSERT_EQ(form->Rows().size(), 1);
    EXPECT_FALSE(form->Rows()[0].Selected);
    // Ticking is tried by row, for all rows and from the keyboard's focused row, since each way in
    // must be refused by itself; disabled buttons would not stop these calls.
    form->SetSelected(0, true);
    form->SelectAll(true);
    ASSERT_TRUE(WindowPart<TGridTableView>(form, "Wczytać")->FocusRecord(0));
    EXPECT_FALSE(form->ToggleFocused());
    EXPECT_FALSE(form->Rows()[0].Selected);
    EXPECT_EQ(form->ApplySelected(), 0);
    TypeSchedule(*form, QStringLiteral("usluga"), QString(), false);
    // The download is refused before anything is sent, as the empty request list shows.
    EXPECT_FALSE(form->DownloadFromZus());
    EXPECT_TRUE(fake.Requests().isEmpty());
    for (QPushButton* b : {WindowPart<QPushButton>(form, "Wczytaj zaznaczone"), WindowPart<QPushButton>(form, "Pobierz z ZUS"),
                           WindowPart<QPushButton>(form, "Zaznacz / odznacz"), WindowPart<QPushButton>(form, "Zaznacz wszystkie")})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(Repo.GetAbsences(Company, Anna, 0, 0).isEmpty());
}

TEST_F(EzlaImportFormTest, PrzerwijEndsADownloadFromASilentService)
{
    auto form = Open();
    // Loads a certificate first, so there is a row that the stopped download could wrongly clear.
    ASSERT_TRUE(form->LoadFile(EzlaFixturePath("zla.xml")));
    TypeSchedule(*form, QStringLiteral("usluga"), QString(), false);
    TLoopbackTrickleServer silent(1, 60000, "text/xml");
    // The endpoint is shared by the whole process. It is remembered here and put back right after
    // the download, before the first ASSERT, which would leave the test and let the silent address
    // reach later ones.
    const TEzlaServiceEndpoint saved = EzlaServiceEndpoint();
    TEzlaServiceEndpoint e = saved;
    e.UrlOverride = QStringLiteral("http://127.0.0.1:%1").arg(silent.Port()) + EzlaServicePath();
    SetEzlaServiceEndpoint(e);
    TAppPrzerwijPresser presser;
    EXPECT_FALSE(form->DownloadFromZus());
    SetEzlaServiceEndpoint(saved);
    ASSERT_TRUE(presser.Pressed()) << "no Przerwij";
    EXPECT_TRUE(presser.EndedThePressedWork());
    EXPECT_TRUE(presser.ThreadWentOn()) << "the window's thread stood still: " << presser.TicksBeforePress() << " ticks";
    EXPECT_EQ(presser.StepAtPress(), QStringLiteral("Pobieranie raportów e-ZLA z ZUS..."));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przerwano pobieranie raportów e-ZLA."));
    EXPECT_TRUE(form->StatusIsError());
    ASSERT_EQ(form->Rows().size(), 1) << "the rows stay";
    EXPECT_EQ(form->Rows()[0].Document.Key(), QStringLiteral("ZA123456"));
}

TEST_F(EzlaImportFormTest, KeyboardDownloadsTicksAndSaves)
{
    TEzlaFakeServer fake;
    TZipWriter zip{QString()};
    // The archive is built in memory with a single certificate, so exactly one row is expected
    // after the download.
    zip.AddData(QStringLiteral("zla.xml"), EzlaFixture("zla.xml"));
    fake.SetResult(QStringLiteral("0"), QStringLiteral("OK"), {{zip.CloseToMemory(), QStringLiteral("2025-03-19")}});
    auto form = Open();
    form->show();
    // The window must be active, or the Alt letter, typed text and Tab keys would find no focused
    // widget.
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    AltFor(form.get(), QStringLiteral("Pobierz z ZUS (raport e-ZLA)"));
    EXPECT_EQ(form->SourceTabs()->currentWidget(), form->ServiceTab());
    WindowPart<QLineEdit>(form, "Adres e-mail z harmonogramu raportu")->setFocus();
    TypeText(QStringLiteral("kadry@firma.pl"));
    PressKey(Qt::Key_Tab);
    TypeText(QStringLiteral("usluga"));
    EXPECT_EQ(WindowPart<QLineEdit>(form, "Hasło do usługi")->text(), QStringLiteral("usluga"));
    // Tab is pressed until the button has the focus, at most six times. Fields may be added
    // between within that limit, and an unreachable button ends in the failure below instead of an
    // endless loop.
    for (int i = 0; i < 6 && QApplication::focusWidget() != WindowPart<QPushButton>(form, "Pobierz z ZUS"); ++i)
        PressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), WindowPart<QPushButton>(form, "Pobierz z ZUS")) << "Tab reaches the download button";
    PressKey(Qt::Key_Return);
    // Return on the focused button runs the whole download before PressKey comes back, so the
    // result can be checked at once, unlike the Alt letter further down.
    ASSERT_EQ(fake.Requests().size(), 1) << form->StatusText().toStdString();
    ASSERT_EQ(form->Rows().size(), 1) << form->StatusText().toStdString();

    // The plan ticks what it can save; space takes the tick off and puts it back.
    WindowPart<TGridTableView>(form, "Wczytać")->Table()->setFocus();
    ASSERT_TRUE(WindowPart<TGridTableView>(form, "Wczytać")->FocusRecord(0));
    PressKey(Qt::Key_Space);
    EXPECT_FALSE(form->Rows()[0].Selected);
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Wczytaj zaznaczone")->isEnabled());
    PressKey(Qt::Key_Space);
    EXPECT_TRUE(form->Rows()[0].Selected);
    // A button pressed by its letter clicks a moment later, as it shows itself pressed first.
    AltFor(form.get(), QStringLiteral("Wczytaj zaznaczone"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->SavedCount() == 1; }, 3000)) << form->StatusText().toStdString();
    EXPECT_EQ(Repo.GetAbsences(Company, Anna, 0, 0).size(), 1);
    form->close();
}

TEST_F(EzlaImportFormTest, AbsencesWindowOpensTheImport)
{
    // Registration fills the importer that the absences window calls; the two windows are joined
    // only through this hook.
    RegisterPayrollImportWindows();
    ASSERT_TRUE(TfrmAbsences::DefaultEzlaImporter());
    TfrmAbsences absences(nullptr, &Repo, Firm, EzlaEditAccess(), kEzlaToday);
    absences.show();
    QApplication::setActiveWindow(&absences);
    QApplication::processEvents();
    bool opened = false;
    TKeyScript script;
    // The steps are set up before the button is pressed, because the import window is modal and
    // has to be closed from within its own event loop.
    script.Then(QStringLiteral("the import window"), [] { return Modal<TfrmEzlaImport>() != nullptr; }, [&opened] {
        TfrmEzlaImport* import = Modal<TfrmEzlaImport>();
        opened = import->TitleText() == QStringLiteral("Import zwolnień e-ZLA z ZUS")
              && import->SubtitleText() == QStringLiteral("Firma testowa (NIP 526-025-02-74)");
        AltFor(import, QStringLiteral("Zamknij"));
    });
    // Waits until the import has closed, so the absences window is not destroyed underneath it.
    script.Then(QStringLiteral("back in the absences"), [] { return QApplication::activeModalWidget() == nullptr; }, [] {});
    AltFor(&absences, QStringLiteral("Import e-ZLA z ZUS..."));
    EXPECT_EQ(script.Run(8000), QString());
    EXPECT_TRUE(opened);
    // The importer is static and would stay registered for the other tests of this process, so it
    // is cleared again.
    TfrmAbsences::DefaultEzlaImporter() = nullptr;
}

// Holds what a sample window needs to live. The order matters: the migrations are registered
// before the database is created, and the repository comes last because it takes the database's
// connection, so it is also destroyed first.
struct TEzlaWindowSampleStore {
    bool Registered = RegisterPayrollTestMigrations();
    TSignedInAdmin Admin;
    TTestDatabase Db;
    TCompany Company;
    TPayrollRepository Repo{&Db.Connection(), std::make_shared<TFixedPayrollRates>(), {}};
};

ARDENO_APP_WINDOW(EzlaImportForm, [] {
    // The window keeps a plain pointer to the repository inside the store, so the store is handed
    // over together with the window and must live as long as it does.
    auto store = std::make_shared<TEzlaWindowSampleStore>();
    store->Company.Id = store->Db.AddCompany();
    store->Company.ShortName = QStringLiteral("Firma testowa");
    store->Company.Nip = QStringLiteral("5260250274");
    return AppWindowSample(std::make_unique<TfrmEzlaImport>(nullptr, &store->Repo, store->Company, EzlaEditAccess(), kEzlaToday), store);
});
// The password dialog reads nothing from a database, so its sample needs no store, only a file
// name and the message.
ARDENO_APP_WINDOW(EzlaPasswordForm, [] {
    return AppWindowSample(std::make_unique<TfrmEzlaPassword>(nullptr, QStringLiteral("raport e-ZLA.zip"),
                                                              QStringLiteral("Plik zla.xml w archiwum ZIP jest zaszyfrowany - podaj hasło.")));
});

} // namespace
