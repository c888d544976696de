// The window "Import z innego programu" over a real payroll store, driven through its hooks: rights, the
// columns of a file and the remembered ones, the settings that ask for a new check, the question before the
// import, the keyboard, and the way in from the contracts window.

#include "payroll/import/windows/uEzlaImportForm.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/import/windows/uPayrollImportForm.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "payroll/storage/tests/PayrollTestRows.h"
#include "payroll/windows/uEmploymentContractsForm.h"

#include "platform/testing/QtPrinters.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "shell/uAppUserSettings.h"
#include "platform/rtl/WorkCancel.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppPrzerwijPresser.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Keeps settings in memory. The fixture holds one instance for a whole test, so a second window
// reads what the first one wrote.
class TMemorySettings : public IAppUserSettingsStore {
public:
    // An unknown key returns false and leaves AValue as the caller set it, which keeps a setting
    // that was never written apart from one stored as empty text.
    bool Read(const QString& AKey, QString& AValue) override
    {
        if (!Values.contains(AKey))
            return false;
        AValue = Values.value(AKey);
        return true;
    }
    void Write(const QString& AKey, const QString& AValue) override { Values.insert(AKey, AValue); }
    QHash<QString, QString> Values;
};

// Only the user name and the employment rights are filled in; the other members keep their
// defaults. The name must stay the one the fixture registers its settings under.
TPayrollAccess ImportAccess(TUserPermissions AEmployment)
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("anna");
    a.Employment = AEmployment;
    return a;
}

TPayrollAccess ImportEditAccess() { return ImportAccess({upView, upAdd, upEdit, upDelete}); }

// The day is fixed because the tests compare dates derived from it: with 20 March 2025 the first
// test expects the changeover day to start at 1 March 2025.
const TDateTime kImportToday = EncodeDate(2025, 3, 20);
// The same number is written out in the CSV text below and in the KEDU test, so a change here has
// to be made in those places too.
const QString kAnnaPesel = QStringLiteral("85031510007");

// A person with her running contract; the headers are the program's captions but for the surname.
const QString kEmployeesCsv = QStringLiteral(
    "PESEL;Nazwisko pracownika;Imię;Miejscowość;Nr domu;Kod pocztowy;Data od;Stanowisko;Wynagrodzenie\n"
    "85031510007;Nowak;Anna;Łódź;1;90-001;2020-06-01;Księgowa;6500\n");

// Holds what the window's hooks read and record. Each hook captures the fixture and looks at its
// fields when it is called, so a test can change NextFile or Answer after the window is open.
class PayrollImportFormTest : public TPayrollRowsTest {
protected:
    // The settings are registered here, before a test opens its first window. Firm is a copy of
    // the stored company; the short name is changed only in that copy and later shows up as a
    // window subtitle.
    PayrollImportFormTest()
    {
        SetAppUserSettings(QStringLiteral("anna"), Settings);
        Firm = Repo.RequireCompany(Company);
        Firm.ShortName = QStringLiteral("Firma testowa");
    }
    // The settings were registered through a free function and not in a window, so they are
    // withdrawn here to keep them out of the next test.
    ~PayrollImportFormTest() override { ClearAppUserSettings(); }

    // Writes UTF-8 without text mode, so "\n" stays a single byte on Windows too. The file is
    // closed when the function ends, before the caller can pass the path to a window, and a name
    // used twice replaces the earlier content.
    QString WriteFile(const QString& AName, const QString& AText)
    {
        const QString path = Temp.FilePath(AName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AText.toUtf8());
        return path;
    }

    // Builds the window with its file, save, question and message hooks answered by the fixture,
    // so no dialog opens. The hooks point back at the fixture, so the window must not outlive the
    // test body. The added 0.4 gives today a time of day, which must not leak into the dates
    // compared.
    std::unique_ptr<TfrmPayrollImport> Open(const TPayrollAccess& AAccess = ImportEditAccess())
    {
        auto form = std::make_unique<TfrmPayrollImport>(nullptr, &Repo, Firm, AAccess, kImportToday + 0.4);
        // An empty NextFile plays a user who closes the file dialog without a choice.
        form->FileFunc = [this](TPayrollImportKind, QString& AName) {
            AName = NextFile;
            return !AName.isEmpty();
        };
        // Accepts every proposed name but moves it into the temporary folder, and keeps the
        // proposal so that a test can check it and find the file.
        form->SaveFunc = [this](const QString& AProposed, QString& AName) {
            Proposed = AProposed;
            AName = Temp.FilePath(AProposed);
            return true;
        };
        // Records the question before answering, so a test can tell a refusal by the user from an
        // import that never asked.
        form->ConfirmFunc = [this](const QString& AMessage) {
            Questions << AMessage;
            return Answer;
        };
        form->MessageProc = [this](const QString& AMessage) { Messages << AMessage; };
        return form;
    }

    // The grid has one row per program field in the order of the field list, so the field's index
    // is also its row. Column 3 holds the chosen file column as text, such as "2: Nazwisko
    // pracownika", and is empty when none is chosen.
    QString Column(TfrmPayrollImport& AForm, const char* AKey) const
    {
        const int f = TPayrollImportFields::IndexOf(AForm.Kind(), QString::fromLatin1(AKey));
        return GetGridValue(WindowPart<TGridTableView>(&AForm, "Pole programu"), f, 3).toString();
    }

    TTempDir Temp;
    std::shared_ptr<TMemorySettings> Settings = std::make_shared<TMemorySettings>();
    TCompany Firm;
    QString NextFile;
    QString Proposed;
    QStringList Questions;
    QStringList Messages;
    bool Answer = true;
};

TEST_F(PayrollImportFormTest, AUserWithoutTheEditRightOnlyChecks)
{
    auto form = Open(ImportAccess({upView}));
    EXPECT_EQ(form->TitleText(), QStringLiteral("Import z innego programu"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Tylko sprawdzenie pliku - import wymaga prawa zmian umów o pracę."));
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Sprawdź plik")->isEnabled());
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(form, "Dzień przejścia do programu:")), EncodeDate(2025, 3, 1));
    NextFile = WriteFile(QStringLiteral("osoby.csv"), kEmployeesCsv);
    // Choosing a file also runs the check: the next lines find the window checked and on the lines
    // tab although the test never calls Check.
    ASSERT_TRUE(form->SelectFile()) << form->StatusText().toStdString();
    EXPECT_TRUE(form->IsChecked());
    EXPECT_EQ(form->Tabs()->currentWidget(), form->LinesTab());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Do zapisania: nowe 1, zmiany 0, bez zmian 0, błędy 0."));
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Sprawdź plik")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Importuj")->isEnabled());
    // The right is tested on the method as well as on the button, because a direct call goes round
    // the disabled button. The empty question list below shows that the refusal comes before the
    // user is asked.
    EXPECT_FALSE(form->ImportData());
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM umowa_wykonawca")), QStringLiteral("0"));
}

TEST_F(PayrollImportFormTest, TheFileIsReadOnAWorkerThatPrzerwijStops)
{
    auto form = Open();
    bool onWorker = false;
    // Runs in place of the normal reader. It writes onWorker by reference, which works because
    // SelectFile returns only after the read has ended.
    form->ReadTableFunc = [&](const QString& AFileName) {
        onWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
        // A file that takes long: the read waits for the user's stop (at most half a minute).
        for (int i = 0; i < 600 && !WorkCancelRequested(); ++i)
            WorkSleep(50);
        // The hook neither throws nor reports the stop; it just hands on what the reader gives.
        // The window has to notice the cancelled work by itself and drop the result.
        return TPayrollTableFile::LoadFromFile(AFileName);
    };
    NextFile = WriteFile(QStringLiteral("osoby.csv"), kEmployeesCsv);
    // Must exist before SelectFile, which does not return until the read is over; created later,
    // it would have nothing left to press.
    TAppPrzerwijPresser presser;
    EXPECT_FALSE(form->SelectFile());
    ASSERT_TRUE(presser.Pressed()) << "no progress window with Przerwij";
    EXPECT_EQ(presser.StepAtPress(), QStringLiteral("Wczytywanie pliku osoby.csv..."));
    EXPECT_TRUE(presser.ThreadWentOn()) << "the window stood still while the file was read";
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przerwano wczytywanie pliku osoby.csv."));
    EXPECT_FALSE(form->IsLoaded());
    // A stop has to end the worker as well as hide the progress window; a worker left running
    // would still be using this test's local variables.
    EXPECT_EQ(TAppBackgroundWork::RunningCount(), 0);

    // Read to its end, the same file loads.
    form->ReadTableFunc = nullptr;
    EXPECT_TRUE(form->SelectFile()) << form->StatusText().toStdString();
    EXPECT_TRUE(form->IsLoaded());
}

TEST_F(PayrollImportFormTest, ColumnsKindsSettingsAndTemplates)
{
    auto form = Open();
    NextFile = WriteFile(QStringLiteral("osoby.csv"), kEmployeesCsv);
    ASSERT_TRUE(form->SelectFile());
    EXPECT_EQ(form->MappingInfo(), QStringLiteral("Kolumny rozpoznane z nagłówków pliku - sprawdź pola bez kolumny."));
    // The number shown to the user counts from one, while SetColumn counts from zero: the surname
    // is "2:" here and index 1 in the call below.
    EXPECT_EQ(Column(*form, "nazwisko"), QStringLiteral("2: Nazwisko pracownika"));
    // Column 4 shows a sample value from the file. Row 0 is the PESEL field, so the number from
    // the first data row is expected.
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Pole programu"), 0, 4).toString(), kAnnaPesel);

    // The surname's column given to the first name takes it from the surname.
    const int first = TPayrollImportFields::IndexOf(pikEmployees, QStringLiteral("imie"));
    // A file column serves one field at a time, so the call both fills the first name and empties
    // the surname.
    ASSERT_TRUE(form->SetColumn(first, 1));
    EXPECT_EQ(Column(*form, "imie"), QStringLiteral("2: Nazwisko pracownika"));
    EXPECT_EQ(Column(*form, "nazwisko"), QString());
    // A check describes the old columns, so a changed column makes it void.
    EXPECT_FALSE(form->IsChecked());
    // The file has nine columns, with indexes 0 to 8, so 9 is the first index out of range and is
    // refused.
    EXPECT_FALSE(form->SetColumn(first, 9));
    // The surname is required. Check stops before it reads rows, names the missing field and
    // brings the user back to the columns tab.
    EXPECT_FALSE(form->Check());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wskaż kolumny pliku: Nazwisko."));
    EXPECT_EQ(form->Tabs()->currentWidget(), form->MappingTab());
    ASSERT_TRUE(form->AutoColumns());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Kolumny rozpoznane z nagłówków pliku - sprawdź plik ponownie."));
    EXPECT_EQ(Column(*form, "nazwisko"), QStringLiteral("2: Nazwisko pracownika"));

    ASSERT_TRUE(form->Check());
    // The check just before matters: without it IsChecked would already be false and the assertion
    // would prove nothing about the date. The check box below is tested in the same way.
    SetDateEditValue(WindowPart<TDateEdit>(form, "Dzień przejścia do programu:"), EncodeDate(2025, 4, 1));
    EXPECT_FALSE(form->IsChecked());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zmieniono ustawienia importu - sprawdź plik ponownie."));
    ASSERT_TRUE(form->Check());
    WindowPart<QCheckBox>(form, "Zmień dane osób z kartoteki na dane z pliku")->setChecked(true);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zmieniono ustawienia importu - sprawdź plik ponownie."));

    ASSERT_TRUE(form->SaveTemplate());
    EXPECT_EQ(Proposed, QStringLiteral("Szablon - pracownicy i umowy.csv"));
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Zapisano szablon Szablon - pracownicy i umowy.csv - wypełnij go i wczytaj („Wybierz plik...”)."));
    // The status line alone would not prove the saving, so the file itself is looked for under the
    // name the window proposed.
    EXPECT_TRUE(QFile::exists(Temp.FilePath(Proposed)));

    // Another kind forgets the file; KEDU has no template and no columns.
    WindowPart<TFilterComboBox>(form, "Rodzaj danych:")->setCurrentIndex(int(pikKedu));
    // The list is set by the number of the enum value, so its items have to stand in the order of
    // TPayrollImportKind.
    EXPECT_EQ(form->Kind(), pikKedu);
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_TRUE(WindowPart<QLineEdit>(form, "Plik")->text().isEmpty());
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Zapisz szablon...")->isEnabled());
    EXPECT_FALSE(form->SaveTemplate());
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Importuj")->isEnabled());
    EXPECT_EQ(form->MappingInfo(), QStringLiteral("Plik KEDU - bez kolumn (dokumenty ZUS według ich bloków)."));
    EXPECT_FALSE(form->Check());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybierz plik do importu."));
    NextFile = WriteFile(QStringLiteral("zly.xml"), QStringLiteral("<a>"));
    // The element "<a>" is never closed, so the text is not well-formed XML. The window reports an
    // error and stays without a file.
    EXPECT_FALSE(form->SelectFile());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(form->IsLoaded());
}

TEST_F(PayrollImportFormTest, ImportAsksSavesRemembersAndChecksAgain)
{
    auto form = Open();
    // A file without a valid row: nothing to save.
    NextFile = WriteFile(QStringLiteral("zle.csv"), QStringLiteral("PESEL;Nazwisko;Imię\n85031510001;Nowak;Anna\n"));
    // The last PESEL digit is a check digit: the weighted sum for 8503151000 is 73, which calls
    // for 7, and the row ends in 1. Loading still succeeds, because a bad row is an error in the
    // result and not a failure of the file.
    ASSERT_TRUE(form->SelectFile());
    EXPECT_FALSE(form->ImportData());
    EXPECT_EQ(form->StatusText(), QStringLiteral("W pliku nie ma danych do zapisania (wszystkie pozycje bez zmian albo z błędami)."));

    // The added row has eight semicolons and so the full nine columns, but its PESEL is empty. It
    // becomes the one error counted in the question and in the final status.
    NextFile = WriteFile(QStringLiteral("osoby.csv"), kEmployeesCsv + QStringLiteral(";Bez;Peselu;;;;;;\n"));
    ASSERT_TRUE(form->SelectFile());
    Answer = false;
    // With the answer No the question is recorded, the method returns false and the person table
    // stays empty.
    EXPECT_FALSE(form->ImportData());
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], QStringLiteral("Zapisać dane z pliku: nowe 1, zmiany 0?\r\nPozycje z błędami (1) zostaną pominięte - po poprawie "
                                           "pliku można go wczytać ponownie."));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM umowa_wykonawca")), QStringLiteral("0"));
    Answer = true;
    ASSERT_TRUE(form->ImportData()) << form->StatusText().toStdString();
    EXPECT_TRUE(form->Imported());
    // Saving uses up the check: the rows planned as new are stored now, so they must be compared
    // again before another import.
    EXPECT_FALSE(form->IsChecked());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano: nowe 1, zmiany 0, bez zmian 0, błędy 1."));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], form->Result().Text());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM umowa_o_prace")), QStringLiteral("1"));

    // Importing again checks first: the contract is stored now, so only errors are left.
    EXPECT_FALSE(form->ImportData());
    // The refused import still leaves a fresh check behind, made by ImportData itself.
    EXPECT_TRUE(form->IsChecked());
    EXPECT_EQ(form->StatusText(), QStringLiteral("W pliku nie ma danych do zapisania (wszystkie pozycje bez zmian albo z błędami)."));

    // The columns of the saved file are remembered for its headers, and win over the recognised ones.
    auto again = Open();
    // A new file name with the same headers shows that the remembered columns are found by the
    // headers and not by the name.
    NextFile = WriteFile(QStringLiteral("znowu.csv"), kEmployeesCsv);
    ASSERT_TRUE(again->SelectFile());
    EXPECT_EQ(again->MappingInfo(), QStringLiteral("Kolumny jak przy poprzednim imporcie pliku z tymi samymi nagłówkami."));
    const int first = TPayrollImportFields::IndexOf(pikEmployees, QStringLiteral("imie"));
    // The value -1 clears the column. The remembered choice is damaged on purpose, so the "3:
    // Imię" found afterwards can only come from the file's headers.
    ASSERT_TRUE(again->SetColumn(first, -1));
    ASSERT_TRUE(again->AutoColumns());
    EXPECT_EQ(Column(*again, "imie"), QStringLiteral("3: Imię"));
}

TEST_F(PayrollImportFormTest, AKeduFileOfReportsOnlyReachesTheQuestion)
{
    // The person is stored first, with the PESEL that the report carries, so the file adds only a
    // report for her and no new person.
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, kAnnaPesel);
    (void)anna;
    auto form = Open();
    // The kind is set before the file is chosen, since changing it makes the window forget a
    // loaded file.
    form->SetKind(pikKedu);
    NextFile = WriteFile(QStringLiteral("kedu.xml"), QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KEDU xmlns=\"http://www.zus.pl/2026/KEDU_5_7\" wersja_schematu=\"1\">"
        "<ZUSRCA id_dokumentu=\"1\"><I><p1><p1>01</p1><p2>2024-05</p2></p1></I><II><p1>5260250274</p1></II>"
        "<III id_bloku=\"1\"><A><p1>NOWAK</p1><p2>ANNA</p2><p3>P</p3><p4>85031510007</p4></A>"
        "<B><p1><p1>0110</p1><p2>0</p2><p3>0</p3></p1><p3><p1>1</p1><p2>1</p2></p3><p4>6500.00</p4><p5>6500.00</p5><p6>6500.00</p6></B>"
        "<C><p1>6500.00</p1></C></III></ZUSRCA></KEDU>\n"));
    ASSERT_TRUE(form->SelectFile()) << form->StatusText().toStdString();
    ASSERT_EQ(form->Result().Lines.size(), 1);
    // One person in one report for 2024-05 gives one line and one change. A report must count as a
    // change, or ImportData would stop with nothing to save and never reach the question.
    EXPECT_EQ(form->Result().Changes(), 1);
    ASSERT_TRUE(form->ImportData()) << form->StatusText().toStdString();
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_TRUE(form->Result().Text().contains(QStringLiteral("Raporty RCA - Dodano miesięcy: 1"))) << form->Result().Text().toStdString();
}

TEST_F(PayrollImportFormTest, KeyboardChoosesTheKindMapsAColumnAndImports)
{
    // The real question and message boxes, answered by keys.
    auto form = std::make_unique<TfrmPayrollImport>(nullptr, &Repo, Firm, ImportEditAccess(), kImportToday);
    // Built without Open, which would replace the question and message boxes this test is about.
    // Only the file dialog is still answered in code.
    form->FileFunc = [this](TPayrollImportKind, QString& AName) {
        AName = NextFile;
        return true;
    };
    form->show();
    // Focus and key presses go to the active window, so it is shown and activated, and the pending
    // events are handled, before the first key.
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    // The kind by keys: away to the wages and back to the employees.
    WindowPart<TFilterComboBox>(form, "Rodzaj danych:")->setFocus();
    PressKey(Qt::Key_Down);
    EXPECT_EQ(form->Kind(), pikWages);
    PressKey(Qt::Key_Up);
    ASSERT_EQ(form->Kind(), pikEmployees);

    // The surname's header, first in the file, is not one the program knows.
    NextFile = WriteFile(QStringLiteral("osoby.csv"), QStringLiteral("Kto;PESEL;Imię;Miejscowość;Nr domu;Kod pocztowy;Data od;Stanowisko;Wynagrodzenie\n"
                                                                     "Nowak;85031510007;Anna;Łódź;1;90-001;2020-06-01;Księgowa;6500\n"));
    AltFor(form.get(), QStringLiteral("Wybierz plik..."));
    // The load is started by a key and not by a direct call, so its result is awaited, for three
    // seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->IsLoaded(); }, 3000));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wskaż kolumny pliku: Nazwisko."));
    ASSERT_EQ(form->Tabs()->currentWidget(), form->MappingTab());
    WindowPart<TGridTableView>(form, "Pole programu")->Table()->setFocus();
    const int surname = TPayrollImportFields::IndexOf(pikEmployees, QStringLiteral("nazwisko"));
    // The grid starts on row 0 and rows follow the field list, so as many Down presses as the
    // surname's index reach its row.
    for (int i = 0; i < surname; ++i)
        PressKey(Qt::Key_Down);
    ASSERT_EQ(form->SelectedField(), surname);
    // The limit of five presses turns a broken tab order into a failed assertion below instead of
    // an endless loop.
    for (int i = 0; i < 5 && QApplication::focusWidget() != WindowPart<TFilterComboBox>(form, "Kolumna pliku zaznaczonego pola"); ++i)
        PressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), WindowPart<TFilterComboBox>(form, "Kolumna pliku zaznaczonego pola")) << "Tab reaches the column choice";
    PressKey(Qt::Key_Down);
    // The surname had no column, so the first Down moves the choice from none to the file's first
    // column.
    EXPECT_EQ(Column(*form, "nazwisko"), QStringLiteral("1: Kto"));
    AltFor(form.get(), QStringLiteral("Sprawdź plik"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->IsChecked(); }, 3000)) << form->StatusText().toStdString();

    TKeyScript script;
    // Each step waits for its condition and then presses its keys, so the script follows the modal
    // dialogs without fixed delays.
    script.Then(QStringLiteral("the question"), [] { return Modal<TfrmAppDialog>() != nullptr; },
                [] {
                    // No is the default: Tab moves to the Yes button, captioned "Importuj".
                    const auto onImport = [] {
                        auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget());
                        // The ampersand that marks the Alt letter is part of the button's text, so
                        // it is removed before comparing.
                        return b && b->text().remove(u'&') == QStringLiteral("Importuj");
                    };
                    for (int i = 0; i < 4 && !onImport(); ++i)
                        PressKey(Qt::Key_Tab);
                    PressKey(Qt::Key_Space);
                });
    // The question and the summary are the same dialog class. Imported() tells them apart, since
    // it turns true only after the question was accepted and the data saved.
    script.Then(QStringLiteral("the summary"), [&] { return form->Imported() && Modal<TfrmAppDialog>() != nullptr; },
                [] { PressKey(Qt::Key_Return); });
    script.Then(QStringLiteral("back in the window"), [] { return Modal<TfrmAppDialog>() == nullptr; }, [] {});
    AltFor(form.get(), QStringLiteral("Importuj"));
    EXPECT_EQ(script.Run(8000), QString());
    EXPECT_TRUE(form->Imported()) << form->StatusText().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT nazwisko || ' ' || imie FROM umowa_wykonawca")), QStringLiteral("Nowak Anna"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT stanowisko FROM umowa_o_prace")), QStringLiteral("Księgowa"));
    form->close();
}

TEST_F(PayrollImportFormTest, TheContractsWindowOpensTheImport)
{
    // Puts the import into the contracts window's static hook, the same way in that the button
    // uses.
    RegisterPayrollImportWindows();
    ASSERT_TRUE(TfrmEmploymentContracts::DefaultImportProc());
    TfrmEmploymentContracts contracts(nullptr, &Repo, Firm, ImportEditAccess(), kImportToday, {});
    contracts.show();
    QApplication::setActiveWindow(&contracts);
    QApplication::processEvents();
    bool opened = false;
    TKeyScript script;
    // The titles are read while the import window is open, and the result is kept in a local,
    // because the window is gone when the script ends.
    script.Then(QStringLiteral("the import window"), [] { return Modal<TfrmPayrollImport>() != nullptr; }, [&opened] {
        TfrmPayrollImport* import = Modal<TfrmPayrollImport>();
        opened = import->TitleText() == QStringLiteral("Import z innego programu") && import->SubtitleText() == QStringLiteral("Firma testowa");
        AltFor(import, QStringLiteral("Zamknij"));
    });
    script.Then(QStringLiteral("back in the contracts"), [] { return QApplication::activeModalWidget() == nullptr; }, [] {});
    AltFor(&contracts, QStringLiteral("Import z innego programu..."));
    EXPECT_EQ(script.Run(8000), QString());
    EXPECT_TRUE(opened);
    // The hook is static and would outlast this test, so it is emptied for the tests that follow.
    TfrmEmploymentContracts::DefaultImportProc() = nullptr;
}

// The order of the members matters: the migrations are registered before the database is created,
// and the repository comes last because it takes the database's connection. Destruction runs the
// other way, so the repository goes first.
struct TImportWindowSampleStore {
    bool Registered = RegisterPayrollTestMigrations();
    TSignedInAdmin Admin;
    TTestDatabase Db;
    TCompany Company;
    TPayrollRepository Repo{&Db.Connection(), std::make_shared<TFixedPayrollRates>(), {}};
};

ARDENO_APP_WINDOW(PayrollImportForm, [] {
    auto store = std::make_shared<TImportWindowSampleStore>();
    store->Company.Id = store->Db.AddCompany();
    store->Company.ShortName = QStringLiteral("Firma testowa");
    // The window keeps only a plain pointer to the repository inside the store, so the store is
    // handed over with it to stay alive as long as the sample.
    return AppWindowSample(std::make_unique<TfrmPayrollImport>(nullptr, &store->Repo, store->Company, ImportEditAccess(), kImportToday), store);
});

} // namespace
