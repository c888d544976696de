// The employment certificate windows over a temporary payroll store: the register's list, new certificates,
// corrections, deleting, the rights, the certificate window's rewording, restoring, recomputing and saving,
// a copy saved meanwhile elsewhere, and the keyboard road.

#include "payroll/hr/tests/ParentalTestSupport.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/hr/windows/uEmploymentCertificateForm.h"

#include "db/uCompanyRepository.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppFieldValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The windows of this executable keep their Alt letters apart on every page of their tabs.
const bool EveryPageChecked = CheckAcceleratorsOnEveryPage();

// The full set of rights, used wherever a test or sample window is not about a missing right.
const TUserPermissions EcAll{upView, upAdd, upEdit, upDelete};

// ARights become the clerk's rights over employment contracts, while printing hangs on the
// separate payroll rights. With APrint false the Payrolls set stays as HrClerkAccess left it,
// which the view-only test uses to see the preview refused.
TPayrollAccess CertificateAccess(TUserPermissions ARights, bool APrint = true)
{
    TPayrollAccess a = HrClerkAccess(ARights);
    if (APrint)
        a.Payrolls = TUserPermissions{upView, upPrint};
    return a;
}

// Anna Nowak employed from 2019 to the end of January 2025, then for March and April 2025.
struct TCertificateStore : TParentalStoreTest {
    // One closed employment is enough for most tests: a certificate issued on 31 January 2025
    // covers UP/1 in full. The company is read as a whole record because the list window takes a
    // TCompany and not an id.
    TCertificateStore()
    {
        Anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        AddContract(Anna, {QStringLiteral("UP/1"), QStringLiteral("2019-03-01"), QStringLiteral("2025-01-31")});
        Repo.Companies().FindById(Company, CompanyRecord);
    }
    // GoogleTest leaves TestBody abstract. The empty body makes the store a concrete type, so the
    // window samples at the end can create one outside a running test.
    void TestBody() override {}

    // SaveCertificate takes its argument by reference and completes it, so the returned copy
    // carries the Id and version of the stored row. Tests use it to find the row again or, once
    // someone else has saved, as an outdated copy.
    TSavedCertificate Saved(TDateTime AIssue)
    {
        TSavedCertificate s = Register.NewCertificate(Anna, AIssue, false);
        Register.SaveCertificate(s, QStringLiteral("anna"));
        return s;
    }
    // SP/1/2025 for the first employment, SP/2/2025 for the second and SP/3/2025 correcting the first.
    void ThreeCertificates()
    {
        // Numbers are given out in the order of saving, so these three saves must keep their order
        // for the SP/1, SP/2 and SP/3 expected by the tests.
        First = Saved(Day(1, 31));
        AddContract(Anna, {QStringLiteral("UP/2"), QStringLiteral("2025-03-01"), QStringLiteral("2025-04-30")});
        Saved(Day(4, 30));
        // A correction is built from the Id of a stored certificate, so First has to be saved
        // before this.
        TSavedCertificate fix = Register.NewCorrection(First.Id, Day(5, 5));
        Register.SaveCertificate(fix, QStringLiteral("anna"));
        // Copied after the save and not before, because the tests select the correction by the Id
        // that saving gives it.
        Correction = fix;
    }
    // The last argument is the issue date proposed for new certificates, here the day UP/1 ends.
    // The window borrows the fixture's Repo and has no parent, so the caller's unique_ptr must
    // release it while the fixture still exists.
    std::unique_ptr<TfrmEmploymentCertificates> List(TPayrollAccess AAccess = CertificateAccess(EcAll))
    {
        return std::make_unique<TfrmEmploymentCertificates>(nullptr, &Repo, CompanyRecord, Anna, QStringLiteral("Nowak Anna"), AAccess,
                                                            Day(1, 31));
    }

    using TParentalStoreTest::Company;
    using TParentalStoreTest::Day;
    using TParentalStoreTest::Repo;
    qint32 Anna = 0;
    TCompany CompanyRecord;
    // A register of the fixture's own over the same Repo as the windows. It lets a test act as
    // another workstation, changing or deleting rows behind an open window.
    TEmploymentCertificateRepository Register{&Repo};
    // Both stay default-constructed until ThreeCertificates runs, so their Ids mean nothing in
    // tests that do not call it.
    TSavedCertificate First, Correction;
};

// Gives the tests their suite name, while the window samples create the plain TCertificateStore
// directly.
class EmploymentCertificateFormTest : public TCertificateStore {};

// The index in the certificate's field array doubles as the grid row. This holds only while the
// grid shows the fields unsorted and unfiltered.
int FieldRow(const TfrmEmploymentCertificate& AForm, const QString& AKey)
{
    return TCertificateFieldArrayHelper::IndexOf(AForm.Certificate().Fields, AKey);
}

// Column 4 is the mark for a manually changed position: "tak" when its text differs from the
// computed one, empty when they agree.
QString EditedCell(const TfrmEmploymentCertificate& AForm, const QString& AKey)
{
    return GetGridValue(WindowPart<TGridTableView>(&AForm, "Pkt"), FieldRow(AForm, AKey), 4).toString();
}

// The first position that is no heading.
QString FirstPositionKey(const TSavedCertificate& ACertificate)
{
    // Headings come in two kinds, fields flagged as Part and fields with a header key, and both
    // have to be passed over to reach a position with text of its own.
    for (const TCertificateField& f : ACertificate.Fields)
        if (!f.Part && !IsHeaderFieldKey(f.Key))
            return f.Key;
    // An empty key means that there are only headings; the caller asserts against it before
    // selecting anything.
    return {};
}

} // namespace

// Checks the list against a register in which one certificate has been corrected: both ends of the
// link are shown, the focus is kept, and deleting has to go from the correction back to the
// original.
TEST_F(EmploymentCertificateFormTest, TheRegisterListsCertificatesWithTheirCorrections)
{
    ThreeCertificates();
    auto list = List();
    EXPECT_EQ(list->TitleText() + u'|' + list->SubtitleText(), QStringLiteral("Świadectwa pracy|Nowak Anna"));
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Świadectw pracy: 3."));
    ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(list, "Numer")), 3);
    // Joins number and correction remark into one text for each row, such as
    // "SP/1/2025=sprostowane - SP/3/2025", so that the checks do not depend on the order of the
    // rows.
    QStringList corrections;
    for (int row = 0; row < 3; ++row)
        corrections << GetGridValue(WindowPart<TGridTableView>(list, "Numer"), row, 1).toString() + u'=' +
                           GetGridValue(WindowPart<TGridTableView>(list, "Numer"), row, 6).toString();
    EXPECT_TRUE(corrections.contains(QStringLiteral("SP/3/2025=sprostowanie świadectwa SP/1/2025"))) << corrections.join(u'|').toStdString();
    EXPECT_TRUE(corrections.contains(QStringLiteral("SP/1/2025=sprostowane - SP/3/2025"))) << corrections.join(u'|').toStdString();

    // Nothing focused: edit names what is missing; the focus survives a reload.
    EXPECT_FALSE(list->EditCertificate());
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zaznacz świadectwo na liście."));
    EXPECT_TRUE(list->StatusIsError());
    ASSERT_TRUE(list->SelectCertificate(First.Id));
    // The argument 0 is no certificate's Id, so the row focused before the reload has to be found
    // again by its own Id.
    list->LoadCertificates(0);
    EXPECT_EQ(FocusedGridInt(WindowPart<TGridTableView>(list, "Numer"), 0), First.Id);

    // Deleting a corrected certificate asks, then shows the register's refusal and keeps the list.
    QStringList asked;
    // Stands in for the question box and agrees every time, so the failed delete below can only
    // come from the register and not from the user's answer.
    list->Confirm() = [&](const QString& AQuestion) {
        asked << AQuestion;
        return true;
    };
    EXPECT_FALSE(list->DeleteCertificate());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Usunąć świadectwo pracy SP/1/2025 z rejestru?")});
    EXPECT_EQ(list->StatusText(), QStringLiteral("Świadectwo SP/1/2025 ma sprostowanie (SP/3/2025) - najpierw usuń sprostowanie."));
    EXPECT_TRUE(list->StatusIsError());
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(list, "Numer")), 3);
    // The correction has no correction of its own, so the register lets it go and the summary
    // drops from 3 to 2.
    ASSERT_TRUE(list->SelectCertificate(Correction.Id));
    EXPECT_TRUE(list->DeleteCertificate());
    EXPECT_EQ(list->StatusText(), QStringLiteral("Usunięto świadectwo pracy SP/3/2025."));
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Świadectw pracy: 2."));
}

// Drives the list with a replaced editor, first cancelling and then saving, for a new certificate
// and for a correction. The save flag switches between the two outcomes.
TEST_F(EmploymentCertificateFormTest, NewAndCorrectionGoThroughTheEditorAndCancelKeepsTheList)
{
    auto list = List();
    // Filled even when the editor cancels, so the test can inspect what the list prepared without
    // anything being stored.
    TSavedCertificate offered;
    bool save = false;
    // The editor's contract: it saves the certificate itself and returns true, or returns false
    // for a cancel. The list only reloads, focuses and reports afterwards, so a true without a
    // save would announce a certificate that is not in the register.
    list->Editor() = [&](TSavedCertificate& ACertificate) {
        offered = ACertificate;
        if (!save)
            return false;
        Register.SaveCertificate(ACertificate, QStringLiteral("kadry"));
        return true;
    };
    EXPECT_FALSE(list->NewCertificate());
    EXPECT_EQ(offered.IssueDate, Day(1, 31));
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(list, "Numer")), 0);
    EXPECT_EQ(list->StatusText(), QString());

    save = true;
    ASSERT_TRUE(list->NewCertificate());
    // Number 1 shows that the certificate cancelled before did not use up a number.
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zapisano świadectwo pracy SP/1/2025."));
    ASSERT_EQ(list->Items().size(), 1);
    // Taken from the list's items because the editor's saved certificate is not kept by the test;
    // the offered copy was made before the save and lacks the Id.
    const qint32 first = list->Items().first().Id;
    EXPECT_EQ(FocusedGridInt(WindowPart<TGridTableView>(list, "Numer"), 0), first);

    // A cancelled correction leaves the focus where it was.
    save = false;
    EXPECT_FALSE(list->CorrectCertificate());
    EXPECT_EQ(offered.CorrectsId, first);
    EXPECT_EQ(FocusedGridInt(WindowPart<TGridTableView>(list, "Numer"), 0), first);
    save = true;
    ASSERT_TRUE(list->CorrectCertificate());
    // The cancelled correction left no gap in the numbers either: the next one is SP/2/2025.
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zapisano sprostowanie SP/2/2025 świadectwa SP/1/2025."));
    // Reads the focused row, which proves that the focus moved from the original to the new
    // correction. Column 6 holds the link and column 7 the user who saved.
    EXPECT_EQ(
        GetGridValue(WindowPart<TGridTableView>(list, "Numer"), FocusedGridRow(WindowPart<TGridTableView>(list, "Numer")), 6).toString(),
        QStringLiteral("sprostowanie świadectwa SP/1/2025"));
    EXPECT_EQ(
        GetGridValue(WindowPart<TGridTableView>(list, "Numer"), FocusedGridRow(WindowPart<TGridTableView>(list, "Numer")), 7).toString(),
        QStringLiteral("kadry"));

    // A builder refusal (every period covered) lands in the status line.
    EXPECT_FALSE(list->NewCertificate());
    // Only the presence of a message is checked, since its wording belongs to the builder.
    EXPECT_TRUE(list->StatusIsError());
    EXPECT_FALSE(list->StatusText().isEmpty());

    // The preview of a saved certificate goes to the replaceable callback.
    QString shown;
    list->ShowDocument() = [&](const TPrintDocument& ADocument) { shown = ADocument.Subtitle; };
    // The focus is still on the correction, because the refused new certificate did not move it,
    // so the document carries SP/2/2025.
    EXPECT_TRUE(list->PreviewCertificate());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("nr SP/2/2025 - "))) << shown.toStdString();
}

// Checks view-only access at three levels: the list's buttons, the list's methods called directly,
// and the certificate window. Printing is a right apart and is checked in both directions.
TEST_F(EmploymentCertificateFormTest, AViewOnlyUserOnlyLooks)
{
    ThreeCertificates();
    auto list = List(CertificateAccess(TUserPermissions{upView}));
    EXPECT_EQ(list->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."));
    EXPECT_FALSE(list->StatusIsError());
    ASSERT_TRUE(list->SelectCertificate(First.Id));
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Nowe świadectwo")->isEnabled());
    // Editing stays enabled without the change right, because it is also the way to open a
    // certificate for reading.
    EXPECT_TRUE(WindowPart<QPushButton>(list, "Edytuj")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Sprostowanie...")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(list, "Podgląd wydruku")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Usuń")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(list, "Odśwież")->isEnabled());
    // The methods are called past their disabled buttons: they must refuse by themselves.
    EXPECT_FALSE(list->NewCertificate());
    EXPECT_FALSE(list->CorrectCertificate());
    EXPECT_FALSE(list->DeleteCertificate());

    TSavedCertificate stored;
    ASSERT_TRUE(Register.FindCertificate(First.Id, stored));
    // The last two arguments are the right to change and the right to print, in that order. Here
    // it is false and true; the window named blind below has them the other way round.
    TfrmEmploymentCertificate window(nullptr, &Register, stored, QStringLiteral("kadry"), false, true);
    // The parts have different classes, so the list names QWidget* explicitly; a braced list of
    // mixed pointer types would not deduce one. A failure prints the class name to tell the parts
    // apart.
    for (QWidget* w : std::initializer_list<QWidget*>{
             WindowPart<QLineEdit>(&window, "Numer:"), WindowPart<TDateEdit>(&window, "Data wystawienia:"),
             WindowPart<TDateEdit>(&window, "Data doręczenia:"),
             WindowPart<QCheckBox>(&window, "Wysokość i składniki wynagrodzenia (na żądanie pracownika)"),
             WindowPart<QLineEdit>(&window, "Uwagi (poza świadectwem):"), WindowPart<QPushButton>(&window, "Przelicz z danych programu"),
             WindowPart<QPushButton>(&window, "Zapisz"), WindowPart<QPlainTextEdit>(&window, "Treść zaznaczonej pozycji")})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(WindowPart<QPushButton>(&window, "Podgląd wydruku")->isEnabled());
    EXPECT_FALSE(window.Save());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Brak prawa zmian - świadectwo tylko do podglądu."));

    // Without the print right the preview refuses in both windows.
    auto noPrint = List(CertificateAccess(TUserPermissions{upView}, false));
    ASSERT_TRUE(noPrint->SelectCertificate(First.Id));
    EXPECT_FALSE(WindowPart<QPushButton>(noPrint, "Podgląd wydruku")->isEnabled());
    EXPECT_FALSE(noPrint->PreviewCertificate());
    EXPECT_EQ(noPrint->StatusText(), QStringLiteral("Wydruk świadectwa wymaga prawa wydruku w kadrach i płacach."));
    TfrmEmploymentCertificate blind(nullptr, &Register, stored, QStringLiteral("kadry"), true, false);
    EXPECT_FALSE(blind.Preview());
    EXPECT_EQ(blind.StatusText(), QStringLiteral("Wydruk świadectwa wymaga prawa wydruku w kadrach i płacach."));
}

// Follows one position through its states: computed, reworded, typed back to the computed text,
// reworded again, kept through a recompute and finally restored. A position counts as changed when
// its Value differs from its Computed text.
TEST_F(EmploymentCertificateFormTest, RewordingRestoringAndRecomputingAPosition)
{
    // The certificate is built but not saved, so everything up to the end of the test works on the
    // window's own copy.
    TfrmEmploymentCertificate window(nullptr, &Register, Register.NewCertificate(Anna, Day(1, 31), false), QStringLiteral("kadry"), true, true);
    EXPECT_TRUE(WindowPart<QLabel>(&window, "lblInfo")->text().startsWith(QStringLiteral("Okresy zatrudnienia objęte świadectwem: "))) << WindowPart<QLabel>(&window, "lblInfo")->text().toStdString();
    const QString key = FirstPositionKey(window.Certificate());
    ASSERT_FALSE(key.isEmpty());
    ASSERT_TRUE(window.SelectField(key));
    // A copy of the program's text, kept as the reference for the later comparisons while the
    // window's certificate is changed and recomputed.
    const QString computed = window.Certificate().Fields.at(FieldRow(window, key)).Computed;
    EXPECT_TRUE(WindowPart<QPlainTextEdit>(&window, "Treść zaznaczonej pozycji")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(&window, "Przywróć treść z programu")->isEnabled());

    // Restoring an unedited position does nothing.
    EXPECT_FALSE(window.RestoreField());
    EXPECT_EQ(window.StatusText(), QString());

    // Trailing blanks and line breaks are cut before the text is stored, so "tekst własny  \n"
    // becomes "tekst własny".
    window.SetFieldText(QStringLiteral("tekst własny  \n"));
    EXPECT_EQ(window.Certificate().Fields.at(FieldRow(window, key)).Value, QStringLiteral("tekst własny"));
    EXPECT_EQ(EditedCell(window, key), QStringLiteral("tak"));
    EXPECT_TRUE(WindowPart<QPushButton>(&window, "Przywróć treść z programu")->isEnabled());
    // The added blank is trimmed away, which leaves exactly the computed text. The changed mark
    // therefore disappears without RestoreField being called.
    window.SetFieldText(computed + QStringLiteral(" "));
    EXPECT_EQ(EditedCell(window, key), QString());
    // A grid row shows one line, so the break between the two lines is rendered as "; " in column
    // 3.
    window.SetFieldText(QStringLiteral("pierwszy\ndrugi"));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(&window, "Pkt"), FieldRow(window, key), 3).toString(),
              QStringLiteral("pierwszy; drugi"));
    // Puts back the single-line wording, which the preview and the recompute below look for.
    window.SetFieldText(QStringLiteral("tekst własny"));

    // The preview shows the certificate as it stands, reworded and unsaved.
    QString printed;
    window.ShowDocument() = [&](const TPrintDocument& ADocument) { printed = ADocument.Text(); };
    ASSERT_TRUE(window.Preview());
    EXPECT_TRUE(printed.contains(QStringLiteral("tekst własny"))) << printed.toStdString();

    // Ticking the pay box recomputes at once and keeps the reworded position.
    WindowPart<QCheckBox>(&window, "Wysokość i składniki wynagrodzenia (na żądanie pracownika)")->setChecked(true);
    // The count in brackets is 1 because only the position under key differs from its computed
    // text at this point.
    EXPECT_EQ(window.StatusText(), QStringLiteral("Przeliczono z danych programu na 31.01.2025 (pozycji zmienionych ręcznie: 1)."));
    EXPECT_TRUE(window.Certificate().IncludePay);
    EXPECT_EQ(window.Certificate().Fields.at(FieldRow(window, key)).Value, QStringLiteral("tekst własny"));
    EXPECT_EQ(EditedCell(window, key), QStringLiteral("tak"));

    // Selected again after the recompute, because RestoreField works on the selected position and
    // not on a key.
    ASSERT_TRUE(window.SelectField(key));
    EXPECT_TRUE(window.RestoreField());
    EXPECT_EQ(window.StatusText(),
              QStringLiteral("Przywrócono treść z programu: %1.").arg(window.Certificate().Fields.at(FieldRow(window, key)).Caption));
    EXPECT_EQ(EditedCell(window, key), QString());
    // The text box returns line breaks as "\n", while the computed text may hold "\r\n". Since
    // replace changes the string in place and computed is const, it runs on a copy.
    EXPECT_EQ(WindowPart<QPlainTextEdit>(&window, "Treść zaznaczonej pozycji")->toPlainText(), QString(computed).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // A heading position cannot be edited.
    for (const TCertificateField& f : window.Certificate().Fields)
        if (f.Part) {
            ASSERT_TRUE(window.SelectField(f.Key));
            EXPECT_FALSE(WindowPart<QPlainTextEdit>(&window, "Treść zaznaczonej pozycji")->isEnabled());
            break;
        }

    // Zero empties the date field. Without an issue date there is no day to compute for, so
    // Recompute refuses with a message.
    SetDateEditValue(WindowPart<TDateEdit>(&window, "Data wystawienia:"), 0);
    EXPECT_FALSE(window.Recompute());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Podaj dzień wystawienia świadectwa."));
    EXPECT_TRUE(window.StatusIsError());
}

// Saving compares versions. The first half saves from an outdated copy and is refused; the second
// reads the certificate afresh, saves it and checks both the window's copy and the stored row.
TEST_F(EmploymentCertificateFormTest, SavingTakesTheStoredCopyAndAConflictKeepsTheWindowOpen)
{
    const TSavedCertificate saved = Saved(Day(1, 31));
    // Saving through a second copy raises the stored version, while saved keeps the old one. That
    // difference is what makes the next window outdated.
    TSavedCertificate theirs = saved;
    theirs.Notes = QStringLiteral("z innego stanowiska");
    Register.SaveCertificate(theirs, QStringLiteral("ewa"));

    TfrmEmploymentCertificate stale(nullptr, &Register, saved, QStringLiteral("kadry"), true, true);
    WindowPart<QLineEdit>(&stale, "Uwagi (poza świadectwem):")->setText(QStringLiteral("moje"));
    EXPECT_FALSE(stale.Save());
    EXPECT_EQ(stale.StatusText(), QStringLiteral("Świadectwo zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz je ponownie."));
    EXPECT_TRUE(stale.StatusIsError());
    // The refused save must not reload the window, or the user would lose the text just typed.
    EXPECT_EQ(WindowPart<QLineEdit>(&stale, "Uwagi (poza świadectwem):")->text(), QStringLiteral("moje"));

    // Reading again brings the current version, without which this save would be refused like the
    // one before.
    TSavedCertificate fresh;
    ASSERT_TRUE(Register.FindCertificate(saved.Id, fresh));
    TfrmEmploymentCertificate window(nullptr, &Register, fresh, QStringLiteral("kadry"), true, true);
    // Number and notes are typed with blanks around them; the stored row at the end shows both
    // trimmed, as "SP/9/2025|do akt".
    WindowPart<QLineEdit>(&window, "Numer:")->setText(QStringLiteral("  SP/9/2025 "));
    WindowPart<QLineEdit>(&window, "Uwagi (poza świadectwem):")->setText(QStringLiteral(" do akt "));
    ASSERT_TRUE(window.Save());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Zapisano świadectwo pracy SP/9/2025."));
    // The window takes over the version written by the save, one above the one it opened with, so
    // its copy matches the register again.
    EXPECT_EQ(window.Certificate().Version, fresh.Version + 1);
    EXPECT_EQ(window.Certificate().ModifiedBy, QStringLiteral("kadry"));
    EXPECT_TRUE(WindowPart<QLabel>(&window, "lblInfo")->text().contains(QStringLiteral("Zapisano: kadry, "))) << WindowPart<QLabel>(&window, "lblInfo")->text().toStdString();
    TSavedCertificate stored;
    ASSERT_TRUE(Register.FindCertificate(saved.Id, stored));
    EXPECT_EQ(stored.Number + u'|' + stored.Notes, QStringLiteral("SP/9/2025|do akt"));
}

// Rights held by a window may be out of date, so the register checks the signed-in user itself.
// The second half removes a certificate that the list still shows and then tries to open it.
TEST_F(EmploymentCertificateFormTest, TheRegisterChecksTheSessionAgainAndAGoneCertificateIsNamed)
{
    const TSavedCertificate saved = Saved(Day(1, 31));
    auto list = List();
    ASSERT_TRUE(list->SelectCertificate(saved.Id));

    // The window's rights say yes; the signed-in user may only look, and the register's refusal is shown as it is.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    TSavedCertificate copy = saved;
    // Fetches the register's own message by a direct call, so the window can be compared with it
    // without repeating the wording here. The copy is needed because saving takes a non-const
    // reference.
    const QString refusal = MessageOf<EPayrollError>([&] { Register.SaveCertificate(copy, QStringLiteral("kadry")); });
    ASSERT_FALSE(refusal.isEmpty());
    TfrmEmploymentCertificate window(nullptr, list->Certificates(), saved, QStringLiteral("kadry"), true, true);
    EXPECT_FALSE(window.Save());
    EXPECT_EQ(window.StatusText(), refusal);
    EXPECT_TRUE(window.StatusIsError());
    // The deleting right is added only so that the fixture can remove the row; the list is not
    // told and keeps its focus on it.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad"), QStringLiteral("EMPLOYMENT_CONTRACTS:kasowanie")});
    Register.DeleteCertificate(saved.Id);

    bool opened = false;
    // The assignment is also the return value, so the editor would report success if it were
    // reached.
    list->Editor() = [&](TSavedCertificate&) { return opened = true; };
    // The certificate is looked up again before the editor opens. When it is gone the editor is
    // skipped and the list reloaded, which leaves no rows.
    EXPECT_FALSE(list->EditCertificate());
    EXPECT_FALSE(opened);
    EXPECT_EQ(list->StatusText(), QStringLiteral("Nie znaleziono świadectwa - mogło zostać usunięte."));
    EXPECT_TRUE(list->StatusIsError());
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(list, "Numer")), 0);
}

// Runs the whole path with key presses only: open a new certificate, type its number, tab to the
// positions, reword one and save. The script's steps wait for a window before they press keys.
TEST_F(EmploymentCertificateFormTest, ACertificateTypedWithTheKeyboardIsSavedWithEnter)
{
    auto list = List();
    list->show();
    QApplication::setActiveWindow(list.get());
    // A step has a name, a condition to wait for and an action. The second step must be able to
    // run while the first one's modal window is still open.
    TKeyScript script;
    TfrmEmploymentCertificate* window = nullptr;
    QString key;
    bool reachedPositions = false;
    script.Then("the register", [&] { return list->isActiveWindow(); }, [&] { AltFor(list.get(), QStringLiteral("Nowe świadectwo")); });
    // The condition also stores the window it finds, so the action can use the pointer.
    script.Then("the certificate window", [&] { return (window = Modal<TfrmEmploymentCertificate>()) != nullptr; }, [&] {
        // Relies on the number field having the focus when the window opens; selecting all first
        // makes the typed number replace the proposed one.
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(QStringLiteral("SP/7/2025"));
        // The focus may sit on the grid itself or on a widget inside it, so both count as being in
        // the positions.
        const auto inPositions = [&] {
            QWidget* focus = QApplication::focusWidget();
            return focus == WindowPart<TGridTableView>(window, "Pkt") || WindowPart<TGridTableView>(window, "Pkt")->isAncestorOf(focus);
        };
        // Limited to 12 tabs, so a broken tab order ends in a failed check instead of an endless
        // loop.
        for (int i = 0; i < 12 && !inPositions(); ++i)
            PressKey(Qt::Key_Tab);
        reachedPositions = inPositions();
        PressKey(Qt::Key_Down);
        PressKey(Qt::Key_Down);
        // Column 0 numbers the positions from 1 and the array counts from 0, so a cell showing 3
        // means index 2. Without a usable number the row is negative and key stays empty.
        const int row = FocusedGridInt(WindowPart<TGridTableView>(window, "Pkt"), 0) - 1;
        key = row >= 0 ? window->Certificate().Fields.value(row).Key : QString();
        // The next stop after the grid is the text box of the selected position, whose whole text
        // is then replaced.
        PressKey(Qt::Key_Tab);
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(QStringLiteral("Tekst z klawiatury"));
        // Back in the number field Enter is the window's default button.
        AltFor(window, QStringLiteral("Numer:"));
        // Pressed in the text box, Enter would add a line instead of saving.
        PressKey(Qt::Key_Return);
    });
    // Does nothing but wait for the modal window to close, which it does only after a successful
    // save.
    script.Then("the register again", [&] { return !QApplication::activeModalWidget(); }, [] {});
    // Returns the name of the step that did not get its condition, or an empty text when all of
    // them ran. The list's status is printed with it to show why.
    const QString stuck = script.Run(15000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ": " << list->StatusText().toStdString();
    EXPECT_TRUE(reachedPositions);
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zapisano świadectwo pracy SP/7/2025."));
    const TSavedCertificates saved = Register.GetCertificates(Company, Anna);
    ASSERT_EQ(saved.size(), 1);
    TSavedCertificate stored;
    ASSERT_TRUE(Register.FindCertificate(saved.first().Id, stored));
    EXPECT_EQ(TCertificateFieldArrayHelper::ValueOf(stored.Fields, key), QStringLiteral("Tekst z klawiatury")) << key.toStdString();
}

// Both constructors check their register source before anything else is needed, so no store is set
// up here.
TEST(EmploymentCertificateFormArguments, MissingObjectsAreRefused)
{
    EXPECT_THROW(TfrmEmploymentCertificates(nullptr, nullptr, TCompany(), 1, QString(), TPayrollAccess()), EArgumentNilException);
    EXPECT_THROW(TfrmEmploymentCertificate(nullptr, nullptr, TSavedCertificate(), QString(), true, true), EArgumentNilException);
}

// The form borrows the store's Repo, so the shared context is handed over with it and keeps the
// store alive for as long as the sample is held.
ARDENO_APP_WINDOW(EmploymentCertificatesForm, [] {
    auto context = std::make_shared<TCertificateStore>();
    context->ThreeCertificates();
    auto form = std::make_unique<TfrmEmploymentCertificates>(nullptr, &context->Repo, context->CompanyRecord, context->Anna,
                                                             QStringLiteral("Nowak Anna"), CertificateAccess(EcAll), context->Day(5, 5));
    return AppWindowSample(std::move(form), context);
});

ARDENO_APP_WINDOW(EmploymentCertificateForm, [] {
    auto context = std::make_shared<TCertificateStore>();
    context->ThreeCertificates();
    TSavedCertificate stored;
    // Read from the register instead of using First, which was copied before the correction was
    // saved.
    context->Register.FindCertificate(context->First.Id, stored);
    auto form = std::make_unique<TfrmEmploymentCertificate>(nullptr, &context->Register, stored, QStringLiteral("kadry"), true, true);
    return AppWindowSample(std::move(form), context);
});
