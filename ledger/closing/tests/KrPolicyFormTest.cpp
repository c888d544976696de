/*
 * Drives the accounting policy form and its adoption dialog as a user would, then checks the
 * outcome twice: in what the window shows (Polish status texts, labels, enabled buttons) and in
 * what the policy storage holds. The fixture opens a form whose questions, printing, file choice,
 * adoption dialog and clock are replaced by hooks, so no test waits for a person or depends on the
 * current date. A test prepares company, people and versions in storage first, because the form
 * picks its year and version when it opens, and swaps single hooks afterwards. The last test needs
 * no storage and feeds the dialog from a table of inputs.
 */
#include "KrPolicyTestSupport.h"

#include "ledger/closing/uKrPolicyForm.h"
#include "platform/rtl/Format.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {

// Puts the rights under test in Accounts alone; the other fields keep what TKrAccess gives them by
// default. The user name is the same one the tests pass to CreateDraft.
TKrAccess KrPolAccess(TUserPermissions ARights)
{
    TKrAccess a;
    a.UserName = QStringLiteral("anna");
    a.Accounts = ARights;
    return a;
}
// Default for Open, so a test that names no rights can only be stopped by the state of the year or
// version, not by a missing permission.
const TUserPermissions KrPolAllRights{upView, upAdd, upEdit, upDelete, upPrint};

class KrPolicyFormTest : public KrPolicyTest {
protected:
    // Questions put through the default Confirm hook, in order. GoogleTest builds a new fixture
    // for each test, so the list starts empty, and comparing the whole list also proves that
    // nothing else was asked.
    QStringList Asked;

    // Without ACompany the form gets the stored company found by Firm; a test passes its own to
    // vary the name or to have one without years. The hooks are set after construction, so they
    // serve what the test does with the form later, not what the constructor itself does. The
    // Confirm hook captures the fixture, so the form must not outlive the test body.
    std::unique_ptr<TfrmKrPolicy> Open(TUserPermissions ARights = KrPolAllRights, const TCompany* ACompany = nullptr)
    {
        TCompany company;
        Companies.FindById(Firm, company);
        auto form = std::make_unique<TfrmKrPolicy>(nullptr, &Policies, &Journals, &Schemes, ACompany ? *ACompany : company,
                                                   KrPolAccess(ARights), System, 0);
        form->Confirm() = [this](const QString& AText) {
            Asked << AText;
            return true;
        };
        // These defaults stand for a user who cancels: an empty file name means no file was
        // chosen, and false from AdoptEditor means the version stays a draft. A test that needs
        // the other outcome installs its own hook.
        form->PrintProc() = [](const TPrintDocument&) {};
        form->FileFunc() = [](const QString&) { return QString(); };
        form->AdoptEditor() = [](const TKrYear&, const TKrPolicyVersion&, TKrPolicyAdoption&, bool, const QString&) { return false; };
        // A fixed day inside the 2025 year keeps results that depend on the date the same whenever
        // the tests run.
        form->Today() = [] { return EncodeDate(2025, 3, 10); };
        return form;
    }
    // Reads through Policies and not through the form, so a check on the result shows what was
    // really saved, even if the memo displays something else. A section that is not found gives a
    // default TKrPolicyText instead of an index of -1 reaching at().
    TKrPolicyText Stored(qint32 AVersionId, TKrPolicySection ASection)
    {
        const TKrPolicyTexts texts = Policies.GetTexts(AVersionId);
        const int i = TKrPolicyTextArrayHelper::IndexOfSection(texts, ASection);
        return i < 0 ? TKrPolicyText() : texts.at(i);
    }
    // Gathers the action buttons so that one loop can check them together; a new button of the
    // form has to be added here to be covered.
    static QList<QPushButton*> Buttons(const TfrmKrPolicy& AForm)
    {
        return {AForm.NewVersionButton(), AForm.SaveTextButton(), AForm.RestoreButton(), AForm.AdoptButton(),
                AForm.DeleteButton(), AForm.PrintButton(), AForm.PdfButton(), AForm.SaveOptionsButton(),
                AForm.ShowVersionButton()};
    }
};

} // namespace

TEST_F(KrPolicyFormTest, CompanyWithoutYearsShowsWhyAndOffersNothing)
{
    TCompany beta;
    InitCompany(beta, TCompanyKind::ckBusiness);
    beta.ShortName = QStringLiteral("Beta");
    beta.Name = QStringLiteral("Beta sp. z o.o.");
    beta.Nip = QStringLiteral("7740001454");
    // The company is saved but gets no fiscal year, which is the state under test: the form has
    // nothing to fill its year and version lists with.
    Companies.Save(beta);
    auto form = Open(KrPolAllRights, &beta);
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Firma nie ma lat obrotowych - dodaj rok obrotowy w księgach rachunkowych."));
    EXPECT_EQ(form->YearCombo()->count(), 0);
    EXPECT_EQ(form->VersionCombo()->count(), 0);
    for (QPushButton* b : Buttons(*form))
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // Called directly, past the disabled button: Print has its own check, returns false and
    // explains itself in the status, so callers other than the button are covered too.
    EXPECT_FALSE(form->Print());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak prawa wydruku w ustawieniach ksiąg albo brak roku obrotowego."));
}

TEST_F(KrPolicyFormTest, TemplateBecomesTheDraftAndTheDraftTakesTheSectionTexts)
{
    // The year has no version yet, so the form shows the 25 template sections without storing
    // them. They can be exported but not edited; editing needs a draft first.
    auto form = Open();
    EXPECT_EQ(form->TitleText(), QStringLiteral("Zasady (polityka) rachunkowości"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Rok nie ma dokumentacji - pokazano wzór. „Nowa wersja” zapisuje go jako wersję "
                                                 "roboczą do zmian i przyjęcia."));
    EXPECT_EQ(form->VersionCombo()->currentText(), QStringLiteral("Wzór - dokumentacja nieutworzona"));
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Wzór dokumentacji (rok bez dokumentacji); sekcje z tekstem własnym: 0 z 25."));
    EXPECT_EQ(form->Texts().size(), 25);
    EXPECT_TRUE(form->TextMemo()->isReadOnly());
    EXPECT_EQ(form->SectionLabel()->text(), QStringLiteral("1.1 Podstawa prawna i zakres dokumentacji - tekst ze wzoru"));
    EXPECT_TRUE(form->NewVersionButton()->isEnabled());
    EXPECT_FALSE(form->SaveTextButton()->isEnabled());
    EXPECT_TRUE(form->PdfButton()->isEnabled());

    // A click instead of a method call also tests that the button is connected.
    form->NewVersionButton()->click();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Utworzono wersję roboczą 1 dokumentacji - zmień teksty sekcji i przyjmij wersję "
                                                 "(„Przyjmij wersję...”)."));
    ASSERT_TRUE(form->Version().IsDraft());
    // A nonzero Id shows the draft was written to storage and is not just the template under a new
    // label.
    EXPECT_NE(form->Version().Id, 0);
    EXPECT_FALSE(form->TextMemo()->isReadOnly());
    // While the year has a draft, a second one cannot be started; the button comes back once the
    // draft is deleted or adopted.
    EXPECT_FALSE(form->NewVersionButton()->isEnabled());
    EXPECT_TRUE(form->AdoptButton()->isEnabled());
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Wersja 1 - robocza; sekcje z tekstem własnym: 0 z 25."));

    form->TextMemo()->setPlainText(QStringLiteral("Własna podstawa prawna."));
    EXPECT_TRUE(form->TextModified());
    ASSERT_TRUE(form->SaveSection());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano sekcję 1.1 Podstawa prawna i zakres dokumentacji (tekst własny)."));
    // Row 0 is section 1.1 and column 4 tells whose text it is. Grid, label and stored Custom flag
    // have to change together after a save.
    EXPECT_EQ(GetGridValue(form->SectionsView(), 0, 4).toString(), QStringLiteral("własny"));
    EXPECT_EQ(form->SectionLabel()->text(), QStringLiteral("1.1 Podstawa prawna i zakres dokumentacji - tekst własny"));
    EXPECT_TRUE(Stored(form->Version().Id, kpsBasis).Custom);

    // Back to the template: asked because the text is the user's own.
    ASSERT_TRUE(form->RestoreTemplate());
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].startsWith(QStringLiteral("Przywrócić wzór sekcji 1.1 Podstawa prawna i zakres dokumentacji?")));
    EXPECT_FALSE(Stored(form->Version().Id, kpsBasis).Custom);
    EXPECT_FALSE(form->TextMemo()->toPlainText().contains(QStringLiteral("Własna")));
    // A template text without edits is restored without a question.
    ASSERT_TRUE(form->RestoreTemplate());
    EXPECT_EQ(Asked.size(), 1);
}

TEST_F(KrPolicyFormTest, AnEmptiedSectionIsRefusedAndTheOtherSectionShownAllTheSame)
{
    const TKrPolicyVersion draft = Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    const QString before = Stored(draft.Id, kpsBasis).Text;
    auto form = Open();
    ASSERT_EQ(form->Version().Id, draft.Id);
    // Spaces and line breaks alone count as empty, so the check must look past the length of the
    // text.
    form->TextMemo()->setPlainText(QStringLiteral("  \r\n "));
    // The move succeeds although the save is refused. The blank input is dropped, TextModified is
    // false again and the stored text stays as it was, so the user is not trapped in the section;
    // the error status names the section left behind, not the one now shown.
    ASSERT_TRUE(form->SelectSection(kpsMateriality));
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Sekcja „1.1 Podstawa prawna i zakres dokumentacji” nie może być pusta - wpisz treść albo przywróć wzór."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->SectionLabel()->text(), QStringLiteral("1.2 Ciągłość, istotność i uproszczenia - tekst ze wzoru"));
    EXPECT_EQ(form->SelectedIndex(), 1);
    EXPECT_FALSE(form->TextModified());
    EXPECT_EQ(Stored(draft.Id, kpsBasis).Text, before);
}

TEST_F(KrPolicyFormTest, DeletingTheDraftShowsTheLatestAdoptedVersion)
{
    // Two adopted versions and a draft give numbers 1, 2 and 3. The list runs from oldest to
    // newest, so item 1 is version 2, and the form opens on the draft at the end.
    Adopted(EncodeDate(2025, 1, 1));
    Adopted(EncodeDate(2025, 2, 1));
    Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    auto form = Open();
    ASSERT_EQ(form->Versions().size(), 3);
    EXPECT_EQ(form->Version().Number, 3);
    EXPECT_EQ(form->VersionCombo()->currentText(), QStringLiteral("Wersja 3 - robocza"));
    EXPECT_EQ(form->VersionCombo()->itemText(1), QStringLiteral("Wersja 2 - przyjęta 01.02.2025"));
    EXPECT_EQ(GridRowCount(form->HistoryView()), 3);

    ASSERT_TRUE(form->DeleteDraft());
    EXPECT_EQ(Asked, QStringList{QStringLiteral("Usunąć wersję roboczą 3 dokumentacji? Zmiany wprowadzone w tej wersji zostaną utracone.")});
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto wersję roboczą 3 dokumentacji."));
    // With draft 3 gone the form falls back to version 2, the newest one left. It is adopted,
    // hence read-only, and a new draft may be started.
    EXPECT_EQ(form->Version().Number, 2);
    EXPECT_TRUE(form->Version().IsAdopted());
    EXPECT_TRUE(form->TextMemo()->isReadOnly());
    EXPECT_TRUE(form->NewVersionButton()->isEnabled());
    EXPECT_TRUE(form->SummaryLabel()->text().startsWith(QStringLiteral("Wersja 2 przyjęta 01.02.2025, obowiązuje od 01.02.2025;")));

    // The history's version 1 shown by its row.
    ASSERT_TRUE(LocateGridRow(form->HistoryView(), form->Versions().at(0).Id, 0));
    EXPECT_TRUE(form->ShowVersionButton()->isEnabled());
    ASSERT_TRUE(form->ShowHistoryVersion());
    EXPECT_EQ(form->Version().Number, 1);
    EXPECT_EQ(form->VersionCombo()->currentIndex(), 0);
}

TEST_F(KrPolicyFormTest, ViewRightShowsReadOnlyAndPrintingFollowsThePrintRight)
{
    // The draft matters: with one present, the read-only state can only come from the missing edit
    // right, not from the lack of something to edit.
    Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "with the print right" : "without the print right");
        auto form = Open(print ? TUserPermissions{upView, upPrint} : TUserPermissions{upView});
        EXPECT_EQ(form->StatusText(), QStringLiteral("Tylko podgląd - zmiany dokumentacji wymagają prawa do zmian ustawień ksiąg."));
        EXPECT_FALSE(form->StatusIsError());
        EXPECT_EQ(form->Texts().size(), 25);
        EXPECT_TRUE(form->TextMemo()->isReadOnly());
        EXPECT_EQ(form->PrintButton()->isEnabled(), print);
        EXPECT_EQ(form->PdfButton()->isEnabled(), print);
        for (QPushButton* b : {form->NewVersionButton(), form->SaveTextButton(), form->RestoreButton(), form->AdoptButton(),
                               form->DeleteButton(), form->SaveOptionsButton()})
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        EXPECT_FALSE(form->MaterialityEdit()->isEnabled());
        // The refusal sits in SaveSection as well as in the disabled button, and it replaces the
        // view-only notice with its own message.
        EXPECT_FALSE(form->SaveSection());
        EXPECT_EQ(form->StatusText(), QStringLiteral("Zmiany są możliwe tylko w wersji roboczej (z prawem zmian ustawień ksiąg)."));
    }
    // Without upView no texts are loaded at all and the status is an error, unlike the view-only
    // case above, where the notice is plain information.
    auto none = Open(TUserPermissions{});
    EXPECT_EQ(none->SummaryLabel()->text(), QStringLiteral("Brak uprawnień."));
    EXPECT_TRUE(none->Texts().isEmpty());
    EXPECT_TRUE(none->StatusIsError());
    EXPECT_FALSE(none->PrintButton()->isEnabled());
}

TEST_F(KrPolicyFormTest, SavePdfWritesTheDocumentUnderTheProposedNameOrSaysWhyNot)
{
    TCompany company;
    Companies.FindById(Firm, company);
    // Changed only in the copy given to the form, not in storage. The slash would act as a
    // directory separator in a file name, so "A/B" has to become "A_B" in the proposal.
    company.ShortName = QStringLiteral("A/B");
    auto form = Open(KrPolAllRights, &company);
    EXPECT_EQ(form->ProposedPdfName(), QStringLiteral("Zasady rachunkowosci A_B 2025.pdf"));
    TTempDir dir;
    QString proposed;
    const QString path = dir.Path() + QStringLiteral("/zasady.pdf");
    // Records the name the form suggests but answers with another path, which shows that the file
    // is written where the user chose and not under the suggestion.
    form->FileFunc() = [&](const QString& AProposed) {
        proposed = AProposed;
        return path;
    };
    ASSERT_TRUE(form->SavePdf()) << form->StatusText().toStdString();
    EXPECT_EQ(proposed, QStringLiteral("Zasady rachunkowosci A_B 2025.pdf"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano plik PDF: ") + path + u'.');
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file starts with these five characters, so this rejects an empty or foreign file
    // before the text is extracted.
    EXPECT_TRUE(file.read(5) == "%PDF-");
    QProcess pdftotext;
    // Needs the pdftotext program on the machine that runs the tests. The final "-" sends the text
    // to standard output, and UTF-8 keeps the Polish letters comparable. The wait below also fails
    // when the program cannot be started.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    ASSERT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Zarządzenie kierownika jednostki w sprawie zasad (polityki) rachunkowości")))
        << text.left(2000).toStdString();

    // The "brak" directory is not created, so writing fails and the form has to report it as an
    // error and return false.
    form->FileFunc() = [&](const QString&) { return dir.Path() + QStringLiteral("/brak/zasady.pdf"); };
    EXPECT_FALSE(form->SavePdf());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Nie udało się zapisać pliku PDF: Nie można zapisać pliku PDF")))
        << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusIsError());

    // A cancelled choice ends quietly; printing hands the same document to the preview.
    form->SetStatus(QString());
    form->FileFunc() = [](const QString&) { return QString(); };
    EXPECT_FALSE(form->SavePdf());
    EXPECT_EQ(form->StatusText(), QString());
    QString printed;
    form->PrintProc() = [&](const TPrintDocument& ADocument) { printed = ADocument.Footer; };
    ASSERT_TRUE(form->Print());
    EXPECT_EQ(printed, QStringLiteral("Dokumentacja zasad rachunkowości - wzór - dokumentacja nieutworzona"));
}

TEST_F(KrPolicyFormTest, AdoptionProposesTheBoardOfTheYearsLastDayWhenTodayIsPastIt)
{
    // On 31.12.2025 only Obecna is in office: Dawna's term ended on 30.06.2025 and Przyszła's
    // begins on 10.01.2026. On the test's "today", 10.02.2026, Przyszła would be in office too, so
    // the result tells which day the form used.
    AddPerson(QStringLiteral("Dawna"), kprBoardPresident, EncodeDate(2020, 1, 1), EncodeDate(2025, 6, 30));
    AddPerson(QStringLiteral("Obecna"), kprBoardPresident, EncodeDate(2025, 7, 1));
    AddPerson(QStringLiteral("Przyszła"), kprBoardMember, EncodeDate(2026, 1, 10));
    Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    auto form = Open();
    // Set after opening, so the date has to be read when adopting. The time of 15:00 is there to
    // be cut off: the proposed date must equal plain 10.02.2026.
    form->Today() = [] { return EncodeDateTime(2026, 2, 10, 15, 0, 0, 0); };
    TKrPolicyAdoption proposed;
    // Starts as true so that the later check for false proves the hook ran. A first version has no
    // predecessor, so no description of changes is demanded.
    bool required = true;
    // Copies the proposal and then cancels, which lets the test inspect it while the version
    // remains a draft for the second attempt.
    form->AdoptEditor() = [&](const TKrYear& AYear, const TKrPolicyVersion& AVersion, TKrPolicyAdoption& AAdoption, bool ARequired,
                              const QString&) {
        EXPECT_EQ(AYear.Id, Year.Id);
        EXPECT_EQ(AVersion.Number, 1);
        proposed = AAdoption;
        required = ARequired;
        return false;
    };
    EXPECT_FALSE(form->Adopt());
    EXPECT_EQ(proposed.AdoptedBy, QStringLiteral("Anna Obecna (prezes zarządu)"));
    EXPECT_EQ(proposed.AdoptedAt, EncodeDate(2026, 2, 10));
    EXPECT_EQ(proposed.ValidFrom, EncodeDate(2025, 1, 1));
    EXPECT_EQ(proposed.Basis, QStringLiteral("Zarządzenie nr 1/2025 kierownika jednostki"));
    EXPECT_FALSE(required);
    EXPECT_TRUE(form->Version().IsDraft());

    // Accepts without touching the proposal, so what gets stored is exactly what the form filled
    // in.
    form->AdoptEditor() = [](const TKrYear&, const TKrPolicyVersion&, TKrPolicyAdoption&, bool, const QString&) { return true; };
    ASSERT_TRUE(form->Adopt()) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przyjęto wersję 1 dokumentacji zasad rachunkowości (obowiązuje od 01.01.2025)."));
    EXPECT_TRUE(form->Version().IsAdopted());
    EXPECT_EQ(form->Version().AdoptedBy, QStringLiteral("Anna Obecna (prezes zarządu)"));
}

TEST_F(KrPolicyFormTest, SavedParametersRefreshTheTemplateSections)
{
    Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    auto form = Open();
    EXPECT_DOUBLE_EQ(form->MaterialityEdit()->Value().toDouble(), 1000.0);
    // Has a third decimal on purpose: the amount is kept to two places, so 2500.555 must be stored
    // as 2500.56.
    form->MaterialityEdit()->SetValue(2500.555);
    // The combo is addressed by the enum's number, so its items must stay in the order of the enum
    // values.
    form->StockCombo()->setCurrentIndex(static_cast<int>(kpmAverage));
    ASSERT_TRUE(form->SaveOptions()) << form->StatusText().toStdString();
    // Only the start of the message is compared, as the list of refreshed sections follows it.
    // Sections with the user's own text are left out of the refresh.
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Zapisano parametry wzoru; zaktualizowane sekcje (bez tekstu własnego): ")));
    TKrPolicyVersion stored;
    ASSERT_TRUE(Policies.FindVersion(form->Version().Id, stored));
    EXPECT_EQ(stored.Options.Materiality, Currency::FromString(QStringLiteral("2500.56")));
    EXPECT_EQ(stored.Options.StockMethod, kpmAverage);
    EXPECT_EQ(form->StockCombo()->currentIndex(), static_cast<int>(kpmAverage));
}

TEST_F(KrPolicyFormTest, ClosingSavesAnEditedSectionAndAsksOnlyWhenTheSaveFails)
{
    const TKrPolicyVersion draft = Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    {
        auto form = Open();
        form->show();
        form->TextMemo()->setPlainText(QStringLiteral("Tekst zapisany przy zamknięciu."));
        // Closing with a valid edit saves it without a word: the window goes away, nothing is
        // asked and the text is in storage.
        form->reject();
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(Asked.isEmpty());
        EXPECT_EQ(Stored(draft.Id, kpsBasis).Text, QStringLiteral("Tekst zapisany przy zamknięciu."));
    }
    // The second form starts from the text the first one saved, which is what storage must still
    // hold at the end.
    auto form = Open();
    // Captured by reference, so changing it later changes the answer without installing the hook
    // again.
    bool close = false;
    form->Confirm() = [&](const QString& AText) {
        Asked << AText;
        return close;
    };
    form->show();
    // An empty section cannot be saved, which is the simplest way to make the save on closing
    // fail.
    form->TextMemo()->clear();
    // The answer is no, so the window stays open with the edit still in it.
    form->reject();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Asked, QStringList{QStringLiteral("Nie udało się zapisać zmienionej sekcji. Zamknąć okno bez zapisu?")});
    close = true;
    // The same question is now answered yes: the window closes, the emptied text is lost and the
    // stored one is untouched.
    form->reject();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Stored(draft.Id, kpsBasis).Text, QStringLiteral("Tekst zapisany przy zamknięciu."));
}

TEST_F(KrPolicyFormTest, KeyboardTypesASectionMovesOnWithTheArrowsAndAdoptsThroughTheDialog)
{
    // The board president has to exist before adoption, since the name stored in AdoptedBy at the
    // end is taken from this person.
    AddPerson(QStringLiteral("Kowalska"), kprBoardPresident);
    const TKrPolicyVersion draft = Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    auto form = Open();
    form->show();
    // Focus and key events are dependable only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(form->SelectSection(kpsBasis));
    form->TextMemo()->setFocus();
    // Selects the whole template text so that the typed words replace it instead of being inserted
    // into it.
    QTest::keyClick(form->TextMemo(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form->TextMemo(), QStringLiteral("Nowe zasady jednostki."));
    QTableView* table = form->SectionsView()->Table();
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    // The grid reports a row reached by the arrows once the keys rest.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->StatusText().isEmpty(); }, 2000));
    EXPECT_EQ(form->SelectedIndex(), 1);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano sekcję 1.1 Podstawa prawna i zakres dokumentacji (tekst własny)."));
    EXPECT_EQ(Stored(draft.Id, kpsBasis).Text, QStringLiteral("Nowe zasady jednostki."));
    EXPECT_EQ(form->SectionLabel()->text(), QStringLiteral("1.2 Ciągłość, istotność i uproszczenia - tekst ze wzoru"));

    form->AdoptEditor() = [&](const TKrYear& AYear, const TKrPolicyVersion& AVersion, TKrPolicyAdoption& AAdoption, bool ARequired,
                              const QString& AChanged) {
        // Empties the proposed values so that the typed ones are not mixed with text already in
        // the fields. AdoptedBy is left alone and reaches storage as proposed.
        AAdoption.AdoptedAt = 0;
        AAdoption.ValidFrom = 0;
        AAdoption.Basis.clear();
        TfrmKrPolicyAdopt dialog(form.get(), AYear, AVersion, AAdoption, ARequired, AChanged);
        // Shown without a modal loop, so the test can go on sending keys itself and read the
        // result right after Return.
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(dialog.AdoptedAtEdit(), QStringLiteral("15.01.2025"));
        QTest::keyClick(dialog.AdoptedAtEdit(), Qt::Key_Tab);
        QTest::keyClicks(dialog.ValidFromEdit(), QStringLiteral("01.01.2025"));
        QTest::keyClick(dialog.ValidFromEdit(), Qt::Key_Tab);
        QTest::keyClicks(dialog.BasisEdit(), QStringLiteral("Zarzadzenie nr 1/2025"));
        QTest::keyClick(dialog.BasisEdit(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.StatusText().toStdString();
        // The reference parameter carries the entered values back; without this assignment the
        // form would go on with the cleared ones.
        AAdoption = dialog.Adoption();
        return dialog.result() == QDialog::Accepted;
    };
    ASSERT_TRUE(form->Adopt()) << form->StatusText().toStdString();
    TKrPolicyVersion stored;
    ASSERT_TRUE(Policies.FindVersion(draft.Id, stored));
    EXPECT_TRUE(stored.IsAdopted());
    EXPECT_EQ(stored.AdoptedAt, EncodeDate(2025, 1, 15));
    EXPECT_EQ(stored.ValidFrom, EncodeDate(2025, 1, 1));
    EXPECT_EQ(stored.Basis, QStringLiteral("Zarzadzenie nr 1/2025"));
    EXPECT_EQ(stored.AdoptedBy, QStringLiteral("Anna Kowalska (prezes zarządu)"));
}

// Uses plain TEST because the dialog works on the structures handed to it. Each case breaks at
// most one rule, so the expected message can be tied to a single check.
TEST(KrPolicyAdoptFormTest, TheFirstFailingCheckStaysInTheDialog)
{
    TKrYear year;
    InitKrYear(year, 1, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    TKrPolicyVersion version;
    version.Number = 2;
    TKrPolicyAdoption proposed;
    proposed.AdoptedAt = EncodeDate(2025, 3, 1);
    proposed.ValidFrom = EncodeDate(2025, 3, 1);
    proposed.Basis = QStringLiteral("Zarządzenie nr 2/2025");
    proposed.AdoptedBy = QStringLiteral("Anna Kowalska");
    // An empty Message means the input is accepted. The texts are UTF-8 bytes, hence the fromUtf8
    // calls below. The year bounds are inclusive: 31.12.2025 passes and 01.01.2026, a day later,
    // does not. Blanks count as empty for both the basis and a required description.
    const struct {
        const char* Name;
        const char* ValidFrom;
        const char* Basis;
        const char* Note;
        bool Required;
        const char* Message;
    } cases[] = {
        {"valid from in the next year", "01.01.2026", "Z 1", "", false, "Data „obowiązuje od” musi przypadać w roku obrotowym 2025."},
        {"valid from on the year's last day", "31.12.2025", "Z 1", "", false, ""},
        {"basis of blanks", "01.03.2025", "   ", "", false, "Podaj podstawę przyjęcia (np. numer zarządzenia kierownika jednostki)."},
        {"required description empty", "01.03.2025", "Z 1", "  ", true, "Podaj opis zmian względem poprzedniej wersji dokumentacji."},
        {"description not required", "01.03.2025", "Z 1", "", false, ""},
        {"no valid-from date", "", "Z 1", "", false, "Podaj datę, od której dokumentacja obowiązuje."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmKrPolicyAdopt dialog(nullptr, year, version, proposed, c.Required, QStringLiteral("1.1, 3.2"));
        EXPECT_EQ(dialog.SubtitleText(), QStringLiteral("Rok obrotowy 2025 - wersja 2"));
        EXPECT_EQ(dialog.ChangedLabel()->text(), QStringLiteral("Zmienione sekcje względem poprzedniej wersji: 1.1, 3.2."));
        dialog.ValidFromEdit()->setText(QString::fromUtf8(c.ValidFrom));
        dialog.BasisEdit()->setText(QString::fromUtf8(c.Basis));
        dialog.ChangeNoteMemo()->setPlainText(QString::fromUtf8(c.Note));
        const QString message = QString::fromUtf8(c.Message);
        // Accept reports success as a bool, so the dialog can be tested without being shown.
        EXPECT_EQ(dialog.Accept(), message.isEmpty());
        if (message.isEmpty()) {
            // The typed basis replaces the proposed one only after a successful check. "Z 1"
            // differs from the proposal so that the two outcomes can be told apart.
            EXPECT_EQ(dialog.Adoption().Basis, QStringLiteral("Z 1"));
        } else {
            EXPECT_EQ(dialog.StatusText(), message);
            EXPECT_TRUE(dialog.StatusIsError());
            // The caller's proposal is still what the dialog holds.
            EXPECT_EQ(dialog.Adoption().Basis, proposed.Basis);
            EXPECT_EQ(dialog.Adoption().ValidFrom, proposed.ValidFrom);
        }
    }
    // With an empty list of changed sections the label switches to its other wording, and an unset
    // ValidFrom leaves the field blank instead of showing a date made from zero.
    TfrmKrPolicyAdopt first(nullptr, year, version, TKrPolicyAdoption(), false, QString());
    EXPECT_EQ(first.ChangedLabel()->text(), QStringLiteral("Pierwsza wersja dokumentacji albo bez zmian względem poprzedniej wersji."));
    EXPECT_TRUE(first.ValidFromEdit()->text().isEmpty());
}
