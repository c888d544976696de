// The HR documents window over a temporary payroll store: the years offered, the controls by kind and rights,
// the request read from the controls, previews and their refusals, the keyboard road and the road from
// the contracts window to the certificate register.

#include "payroll/hr/tests/ParentalTestSupport.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/hr/uEmploymentCertificateRepository.h"
#include "payroll/hr/windows/uEmploymentCertificateForm.h"
#include "payroll/hr/windows/uEmploymentDocumentsForm.h"

#include "db/uCompanyRepository.h"
#include "platform/widgets/DateEdit.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppFieldValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Builds on the clerk's access, where AView decides between the full HR set and an empty one.
// APrint replaces the Payrolls set with view and print; when it is false, Payrolls stays as
// HrClerkAccess left it, and the no-print test relies on that set lacking upPrint.
TPayrollAccess DocumentsAccess(bool AView = true, bool APrint = true)
{
    TPayrollAccess a = HrClerkAccess(AView ? TUserPermissions{upView, upAdd, upEdit, upDelete} : TUserPermissions{});
    if (APrint)
        a.Payrolls = TUserPermissions{upView, upPrint};
    return a;
}

// Anna Nowak with an ended contract of 2022-2023 and an open-ended one from 2024 with a change of terms.
struct TDocumentsStore : TParentalStoreTest {
    // The order matters because each step needs the id from the one before: a contract needs the
    // person, and the change of terms needs the open-ended contract. Ended has no change at all,
    // which the tests of the empty change combo depend on.
    TDocumentsStore()
    {
        Anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        Ended = AddContract(Anna, {QStringLiteral("UP/1/2022"), QStringLiteral("2022-03-01"), QStringLiteral("2023-10-31")});
        Current = AddContract(Anna, {QStringLiteral("UP/2/2024"), QStringLiteral("2024-01-01")});
        ChangeId = AddChange(Current, QStringLiteral("2025-04-01"), QStringLiteral("6000"));
        Repo.Companies().FindById(Company, CompanyRecord);
    }
    // An empty body makes the fixture a concrete class, so the window catalog can create it with
    // make_shared outside any test.
    void TestBody() override {}

    // The result of the lookup is ignored, so pass only ids that this store has added.
    TEmploymentContract Read(qint32 AId)
    {
        TEmploymentContract c;
        Repo.FindContract(AId, c);
        return c;
    }
    // The contract is read from the store at the moment of the call, so a window sees only what
    // was saved before it was built. AToday of 0 stands for 16 June 2025, which pins the offered
    // years and the issue date whatever the real clock says. The window keeps a pointer to Repo
    // and must not outlive this store.
    std::unique_ptr<TfrmEmploymentDocuments> Window(qint32 AContract, TPayrollAccess AAccess = DocumentsAccess(), TDateTime AToday = 0)
    {
        return std::make_unique<TfrmEmploymentDocuments>(nullptr, &Repo, CompanyRecord, Read(AContract), AAccess,
                                                         AToday ? AToday : Day(6, 16));
    }

    using TParentalStoreTest::Company;
    using TParentalStoreTest::Day;
    using TParentalStoreTest::Repo;
    // Ids of the stored rows, filled by the constructor and used by the tests to open windows and
    // compare requests.
    qint32 Anna = 0, Ended = 0, Current = 0, ChangeId = 0;
    TCompany CompanyRecord;
};

// Every TEST_F gets a new store, and its generated body overrides the empty TestBody of the base.
class EmploymentDocumentsFormTest : public TDocumentsStore {};

// Keeps the combo's own order, so comparing the result with a list checks the sorting as well as
// the texts.
QStringList ComboItems(const QComboBox* ACombo)
{
    QStringList items;
    for (int i = 0; i < ACombo->count(); ++i)
        items << ACombo->itemText(i);
    return items;
}

} // namespace

TEST_F(EmploymentDocumentsFormTest, TheWindowOpensWithItsKindsYearsAndLastChange)
{
    auto w = Window(Current);
    EXPECT_EQ(w->TitleText() + u'|' + w->SubtitleText(), QStringLiteral("Dokumenty kadrowe|UP/2/2024 - ") + Read(Current).PersonName);
    // An assertion rather than an expectation, because the next line reads the item at index 5.
    ASSERT_EQ(WindowPart<TFilterComboBox>(w, "Rodzaj dokumentu:")->count(), 7);
    EXPECT_EQ(WindowPart<TFilterComboBox>(w, "Rodzaj dokumentu:")->itemText(5), QStringLiteral("Karta urlopowa za rok"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(w, "Rodzaj dokumentu:")->currentIndex(), 0);
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(w, "Data wystawienia:")), Day(6, 16));
    // The years run from today's back to the year the contract starts, newest first: today is in
    // 2025 and UP/2/2024 starts on 2024-01-01, which gives 2025 and 2024.
    EXPECT_EQ(ComboItems(WindowPart<TFilterComboBox>(w, "Rok (karta urlopowa):")),
              (QStringList{QStringLiteral("2025"), QStringLiteral("2024")}));
    EXPECT_EQ(WindowPart<TFilterComboBox>(w, "Rok (karta urlopowa):")->currentText(), QStringLiteral("2025"));
    // The change of 1 April 2025 is the sole entry and is already selected, so the request below
    // carries its id without any choice by the user.
    EXPECT_EQ(ComboItems(WindowPart<TFilterComboBox>(w, "Zmiana warunków (aneks):")),
              QStringList{QStringLiteral("od %1 - Główna księgowa, 1/1").arg(PayrollDateText(Day(4, 1)))});
    EXPECT_EQ(WindowPart<TFilterComboBox>(w, "Zmiana warunków (aneks):")->currentIndex(), 0);
    EXPECT_EQ(w->StatusText(), QString());

    // The request takes the values of all the controls whatever the kind: the year and the change
    // id are filled in even though the selected kind is the plain contract and uses neither combo.
    const TEmploymentDocumentRequest r = w->ReadRequest();
    EXPECT_EQ(r.Kind, TEmploymentDocumentKind::edkContract);
    EXPECT_EQ(r.ContractId, Current);
    EXPECT_EQ(r.Date, Day(6, 16));
    EXPECT_EQ(r.Year, 2025);
    EXPECT_EQ(r.ChangeId, ChangeId);
    EXPECT_FALSE(r.IncludePay);

    // An ended contract offers its own years; one starting in a later year that year alone.
    auto ended = Window(Ended);
    // The end date caps the list: a contract from March 2022 to October 2023 gives 2023 and 2022,
    // and today's 2025 is not offered.
    EXPECT_EQ(ComboItems(WindowPart<TFilterComboBox>(ended, "Rok (karta urlopowa):")),
              (QStringList{QStringLiteral("2023"), QStringLiteral("2022")}));
    EXPECT_EQ(WindowPart<TFilterComboBox>(ended, "Rok (karta urlopowa):")->currentText(), QStringLiteral("2023"));
    const qint32 open = AddContract(Anna, {QStringLiteral("UP/3/2021"), QStringLiteral("2021-05-01")});
    // The window is a temporary that lives to the end of the whole expression, long enough for
    // ComboItems to copy the texts out of its combo.
    EXPECT_EQ(ComboItems(WindowPart<TFilterComboBox>(Window(open), "Rok (karta urlopowa):")).join(u','),
              QStringLiteral("2025,2024,2023,2022,2021"));
    // A start in 2027 lies after today's 2025, so counting back from today would give no year at
    // all; the start year is offered instead and the combo is never left empty here.
    const qint32 later = AddContract(Anna, {QStringLiteral("UP/4/2027"), QStringLiteral("2027-01-01")});
    EXPECT_EQ(ComboItems(WindowPart<TFilterComboBox>(Window(later), "Rok (karta urlopowa):")), QStringList{QStringLiteral("2027")});
}

TEST_F(EmploymentDocumentsFormTest, TheControlsFollowTheKindAndTheChanges)
{
    auto w = Window(Ended);
    // The leave card is made for a whole year, so just the year combo stays enabled, while the
    // issue date, the change, the pay box and the register button are switched off.
    w->SelectKind(TEmploymentDocumentKind::edkLeaveCard);
    EXPECT_FALSE(WindowPart<TDateEdit>(w, "Data wystawienia:")->isEnabled());
    EXPECT_TRUE(WindowPart<TFilterComboBox>(w, "Rok (karta urlopowa):")->isEnabled());
    EXPECT_FALSE(WindowPart<TFilterComboBox>(w, "Zmiana warunków (aneks):")->isEnabled());
    EXPECT_FALSE(WindowPart<QCheckBox>(w, "Świadectwo pracy: wysokość i składniki wynagrodzenia (na żądanie pracownika)")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(w, "Świadectwa pracy...")->isEnabled());
    EXPECT_EQ(WindowPart<QLabel>(w, "lblInfo")->text(), QString());
    // The cast to an index holds only while the combo lists the kinds in the order of the enum's
    // values; a kind inserted in one place and not the other would break it.
    WindowPart<TFilterComboBox>(w, "Rodzaj dokumentu:")
        ->setCurrentIndex(int(TEmploymentDocumentKind::edkContract)); // by the combo's own event
    EXPECT_TRUE(WindowPart<TDateEdit>(w, "Data wystawienia:")->isEnabled());
    EXPECT_FALSE(WindowPart<TFilterComboBox>(w, "Rok (karta urlopowa):")->isEnabled());

    // No changes: the combo stays empty and disabled and the agreement is refused in the status line.
    w->SelectKind(TEmploymentDocumentKind::edkChange);
    EXPECT_EQ(WindowPart<TFilterComboBox>(w, "Zmiana warunków (aneks):")->count(), 0);
    EXPECT_FALSE(WindowPart<TFilterComboBox>(w, "Zmiana warunków (aneks):")->isEnabled());
    EXPECT_EQ(WindowPart<QLabel>(w, "lblInfo")->text(), QStringLiteral("Umowa nie ma zmian warunków - dodaj zmianę w oknie umowy (zakładka „Zmiany warunków”)."));
    EXPECT_EQ(w->ReadRequest().ChangeId, 0);
    bool shown = false;
    // The test takes over the showing of the document, so no preview window opens and a refused
    // document can be told from a shown one by the flag staying false.
    w->ShowDocument() = [&](const TPrintDocument&) { shown = true; };
    EXPECT_FALSE(w->Preview());
    EXPECT_FALSE(shown);
    // A refusal is reported twice, by the false result and by an error in the status line, and the
    // document never reaches ShowDocument.
    EXPECT_EQ(w->StatusText(), QStringLiteral("Wybierz zmianę warunków umowy (aneks)."));
    EXPECT_TRUE(w->StatusIsError());

    // A second window, over the contract that has a change, shows the same kind with its combo
    // enabled and a different information line.
    auto changed = Window(Current);
    changed->SelectKind(TEmploymentDocumentKind::edkChange);
    EXPECT_TRUE(WindowPart<TFilterComboBox>(changed, "Zmiana warunków (aneks):")->isEnabled());
    EXPECT_EQ(WindowPart<QLabel>(changed, "lblInfo")->text(), QStringLiteral("Porozumienie zmieniające z warunkami przed zmianą i od dnia zmiany."));
    changed->SelectKind(TEmploymentDocumentKind::edkCertificate);
    EXPECT_TRUE(
        WindowPart<QCheckBox>(changed, "Świadectwo pracy: wysokość i składniki wynagrodzenia (na żądanie pracownika)")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(changed, "Świadectwa pracy...")->isEnabled());
    EXPECT_TRUE(WindowPart<QLabel>(changed, "lblInfo")->text().startsWith(QStringLiteral("Świadectwo pracy według wzoru z rozporządzenia")));
    // The box starts unchecked, as the first test shows with IncludePay false; checking it is what
    // puts the pay details into the request.
    WindowPart<QCheckBox>(changed, "Świadectwo pracy: wysokość i składniki wynagrodzenia (na żądanie pracownika)")->setChecked(true);
    EXPECT_TRUE(changed->ReadRequest().IncludePay);

    // An unreadable year reads as the system's; an emptied date as 0.
    WindowPart<TFilterComboBox>(changed, "Rok (karta urlopowa):")->setEditable(true);
    // Free text can be put in only because the combo was made editable just before; "rok" is no
    // number, so the year has to come from the fallback.
    WindowPart<TFilterComboBox>(changed, "Rok (karta urlopowa):")->setEditText(QStringLiteral("rok"));
    // The fallback is the real clock and not the today given to the window, so the expected year
    // is computed here and not written as 2025.
    EXPECT_EQ(changed->ReadRequest().Year, QDate::currentDate().year());
    // Zero is the value of an empty date editor, and it passes into the request unchanged; the
    // replacement by the system date happens later, at the preview.
    SetDateEditValue(WindowPart<TDateEdit>(changed, "Data wystawienia:"), 0);
    EXPECT_EQ(changed->ReadRequest().Date, 0);
}

TEST_F(EmploymentDocumentsFormTest, PreviewsAndTheRightsOfPrintAndView)
{
    auto w = Window(Current);
    // Collects every document shown, so its size also proves that a later refusal has added
    // nothing.
    QStringList shown;
    w->ShowDocument() = [&](const TPrintDocument& ADocument) { shown << ADocument.Title + u'|' + ADocument.Subtitle; };
    w->SelectKind(TEmploymentDocumentKind::edkLeaveCard);
    // Index 1 is 2024, since the list starts with 2025; the subtitle expected below shows that the
    // chosen year reached the document.
    WindowPart<TFilterComboBox>(w, "Rok (karta urlopowa):")->setCurrentIndex(1);
    ASSERT_TRUE(w->Preview());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Przygotowano: Karta urlopowa za rok."));
    EXPECT_FALSE(w->StatusIsError());
    EXPECT_EQ(shown, QStringList{QStringLiteral("Karta urlopowa|Anna Nowak - 2024")});

    // An emptied date previews with the system date.
    w->SelectKind(TEmploymentDocumentKind::edkConditions);
    SetDateEditValue(WindowPart<TDateEdit>(w, "Data wystawienia:"), 0);
    ASSERT_TRUE(w->Preview());
    EXPECT_EQ(shown.size(), 2);

    // The certificate of a person whose periods are all certified is refused by its builder.
    TEmploymentCertificateRepository registry(&Repo);
    // The registry works on the same repository as the open window, so the saved certificate is
    // seen by the next preview without building the window again.
    TSavedCertificate first = registry.NewCertificate(Anna, Day(6, 16), false);
    registry.SaveCertificate(first, QStringLiteral("anna"));
    w->SelectKind(TEmploymentDocumentKind::edkCertificate);
    EXPECT_FALSE(w->Preview());
    EXPECT_TRUE(w->StatusIsError());
    // Still the leave card and the conditions; the refused certificate was not shown.
    EXPECT_EQ(shown.size(), 2);

    // Without the print right the status says so at once; the register opens all the same.
    auto noPrint = Window(Current, DocumentsAccess(true, false));
    EXPECT_EQ(noPrint->StatusText(), QStringLiteral("Wydruk dokumentów kadrowych wymaga prawa wydruku w kadrach i płacach."));
    EXPECT_TRUE(noPrint->StatusIsError());
    EXPECT_FALSE(WindowPart<QPushButton>(noPrint, "Podgląd wydruku")->isEnabled());
    // Calling the method directly is refused too, so the right is checked in Preview itself and
    // not only by the disabled button.
    EXPECT_FALSE(noPrint->Preview());
    int opened = 0;
    // Counts the openings in place of the real register, whose modal window would otherwise stop
    // the test here.
    noPrint->CertificatesProc() = [&] { ++opened; };
    // The register depends on the kind as well as on the right: the window opens on the contract
    // kind, so the call is refused and the counter stays at 0 until the certificate is selected.
    EXPECT_FALSE(noPrint->ShowCertificates()) << "not the certificate kind";
    noPrint->SelectKind(TEmploymentDocumentKind::edkCertificate);
    EXPECT_TRUE(WindowPart<QPushButton>(noPrint, "Świadectwa pracy...")->isEnabled());
    EXPECT_TRUE(noPrint->ShowCertificates());
    EXPECT_EQ(opened, 1);

    // The rights the other way round: printing alone is enough to preview the certificate, while
    // the register needs the HR view right and refuses both the button and the direct call.
    auto noView = Window(Current, DocumentsAccess(false, true));
    noView->SelectKind(TEmploymentDocumentKind::edkCertificate);
    EXPECT_FALSE(WindowPart<QPushButton>(noView, "Świadectwa pracy...")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(noView, "Podgląd wydruku")->isEnabled());
    EXPECT_FALSE(noView->ShowCertificates());
}

TEST_F(EmploymentDocumentsFormTest, TheLeaveCardIsChosenAndPreviewedByKeys)
{
    auto w = Window(Current);
    QString shown;
    w->ShowDocument() = [&](const TPrintDocument& ADocument) { shown = ADocument.Subtitle; };
    // The window has to be shown and active before keys are sent, and the first step of the script
    // waits for exactly that.
    w->show();
    QApplication::setActiveWindow(w.get());
    TKeyScript script;
    // Each step waits for its condition and then runs its action, so the keys are not sent to a
    // window that is not ready.
    script.Then("the documents window", [&] { return w->isActiveWindow(); }, [&] {
        AltFor(w.get(), QStringLiteral("Rodzaj dokumentu:"));
        // The window opens on index 0, so five presses of Down reach index 5, the leave card. The
        // year combo is enabled only by that choice, which is why the kind comes first.
        for (int i = 0; i < 5; ++i)
            PressKey(Qt::Key_Down);
        AltFor(w.get(), QStringLiteral("Rok (karta urlopowa):"));
        PressKey(Qt::Key_Down);
        AltFor(w.get(), QStringLiteral("Podgląd wydruku"));
    });
    // The preview callback fills shown, so this step ends the script only after the document has
    // really been made.
    script.Then("the preview", [&] { return !shown.isEmpty(); }, [] {});
    // Run gives back the name of the step that did not come true in time, or an empty text when
    // all of them passed.
    const QString stuck = script.Run(10000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ": " << w->StatusText().toStdString();
    EXPECT_EQ(WindowPart<TFilterComboBox>(w, "Rodzaj dokumentu:")->currentIndex(), int(TEmploymentDocumentKind::edkLeaveCard));
    EXPECT_EQ(shown, QStringLiteral("Anna Nowak - 2024"));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Przygotowano: Karta urlopowa za rok."));
}

TEST_F(EmploymentDocumentsFormTest, ExecuteReachesTheRegisterOfTheContractsPerson)
{
    const TEmploymentContract contract = Read(Current);
    // Both pointers live outside the script because the condition of a step sets them and its
    // action uses them.
    TfrmEmploymentDocuments* documents = nullptr;
    TfrmEmploymentCertificates* register_ = nullptr;
    QString seen;
    TKeyScript script;
    script.Then("the documents window", [&] { return (documents = Modal<TfrmEmploymentDocuments>()) != nullptr; }, [&] {
        AltFor(documents, QStringLiteral("Rodzaj dokumentu:"));
        // End goes to the last kind, the certificate, without counting presses; the register
        // button is enabled for that kind alone.
        PressKey(Qt::Key_End);
        AltFor(documents, QStringLiteral("Świadectwa pracy..."));
    });
    script.Then("the register", [&] { return (register_ = Modal<TfrmEmploymentCertificates>()) != nullptr; }, [&] {
        // The texts are copied before Escape closes the register, as the window may be gone by the
        // time the script ends.
        seen = register_->TitleText() + u'|' + register_->SubtitleText() + u'|' + register_->SummaryLabel()->text();
        PressKey(Qt::Key_Escape);
    });
    // Closing the register must lead back to the documents window, and a second Escape closes that
    // one, so Execute can return.
    script.Then("the documents window again", [&] { return Modal<TfrmEmploymentDocuments>() != nullptr; }, [] { PressKey(Qt::Key_Escape); });
    script.Then("closed", [] { return !QApplication::activeModalWidget(); }, [] {});
    // Opened as the contracts window's default opens it, from inside the script's loop.
    QTimer::singleShot(0, [&] { TfrmEmploymentDocuments::Execute(&Repo, CompanyRecord, contract, DocumentsAccess()); });
    // The script runs the event loop in which the zero timer above fires, so Execute opens its
    // modal window while the steps are already waiting.
    const QString stuck = script.Run(15000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString();
    // The person's name comes from the contract handed to Execute, and the count is 0 because
    // nothing was certified in this new store.
    EXPECT_EQ(seen, QStringLiteral("Świadectwa pracy|") + contract.PersonName + QStringLiteral("|Świadectw pracy: 0."));
}

// Needs no store, since the constructor refuses the null repository before the empty records
// matter.
TEST(EmploymentDocumentsFormArguments, AMissingRepositoryIsRefused)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>(
                  [] { TfrmEmploymentDocuments(nullptr, nullptr, TCompany(), TEmploymentContract(), TPayrollAccess()); }),
              QStringLiteral("Okno dokumentów kadrowych wymaga repozytorium kadr i płac."));
}

// The sample holds the store together with the window, because the window points into the store's
// repository and would be left with a dangling pointer if the store went first.
ARDENO_APP_WINDOW(EmploymentDocumentsForm, [] {
    auto context = std::make_shared<TDocumentsStore>();
    auto form = context->Window(context->Current);
    return AppWindowSample(std::move(form), context);
});
