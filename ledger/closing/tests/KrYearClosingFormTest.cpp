// The year-closing checklist and its dialogs, driven offscreen with their dialogs replaced.

#include "KrClosingTestSupport.h"
#include "db/uCompanyRepository.h"
#include "ledger/closing/uKrClosingSettingsForm.h"
#include "ledger/closing/uKrYearClosingForm.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Builds the rights the window is told about. They are separate from the signed-in session user,
// whose rights the store checks, so a test can make the two disagree.
TKrClosingAccess KrYcfAccess(bool AAdmin, TUserPermissions APermissions)
{
    TKrClosingAccess a;
    a.UserName = QStringLiteral("anna");
    a.IsAdmin = AAdmin;
    a.Closing = APermissions;
    return a;
}

// The administrator has the same closing permissions as the editor, so a difference between these
// two in a test comes from IsAdmin alone.
const TKrClosingAccess KrYcfEditor = KrYcfAccess(false, {upView, upEdit});
const TKrClosingAccess KrYcfAdmin = KrYcfAccess(true, {upView, upEdit});
const TKrClosingAccess KrYcfViewer = KrYcfAccess(false, {upView});

// Reads the captions without their mnemonic marks. It asks isHidden() rather than isVisible(),
// because the buttons of a form that was never shown are not visible, yet only the ones hidden on
// purpose should be left out.
QStringList KrYcfFooterCaptions(TAppCodeForm* AForm)
{
    QStringList r;
    for (QPushButton* b : AForm->Footer()->findChildren<QPushButton*>())
        if (!b->isHidden())
            r << b->text().remove(QLatin1Char('&'));
    return r;
}

} // namespace

class KrYearClosingFormTest : public KrClosingTest {
protected:
    TCompany Company;
    QStringList Questions;
    // The replaced dialogs read this at the moment they are called, so a test can change it after
    // the window is open: true accepts, false means No or Cancel.
    bool Answer = true;
    int DialogCalls = 0;

    void SetUp() override
    {
        // The base class has to set up first, because the lookup below needs its company id and
        // its store.
        KrClosingTest::SetUp();
        Companies.FindById(Firm, Company);
    }

    // The window with every dialog replaced: questions answered by Answer, notes accepted as they come,
    // the tax given by Tax, no reason, no distribution, no settings.
    std::unique_ptr<TfrmKrYearClosing> Open(const TKrClosingAccess& AAccess, qint32 AYearId = -1)
    {
        // A negative id stands for the fixture's own year; any other value, 0 included, reaches
        // the window unchanged.
        auto form = std::make_unique<TfrmKrYearClosing>(nullptr, &Closing, Company, AAccess, AYearId < 0 ? Year.Id : AYearId);
        // The questions pile up over the life of the test, so a test that checks their number
        // clears the list before the action it looks at.
        form->Confirm() = [this](const QString& AQuestion) {
            Questions << AQuestion;
            return Answer;
        };
        // The note is filled in even when Answer is false. The window must go by the returned
        // value and not by the text, and the tax replacement below works the same way.
        form->NoteFunc() = [this](const TKrClosingStepState&, QString& ANote) {
            ++DialogCalls;
            ANote = QStringLiteral("protokół 1/2025");
            return Answer;
        };
        form->TaxFunc() = [this](Currency& AAmount) {
            ++DialogCalls;
            AAmount = Tax;
            return Answer;
        };
        // This dialog has no separate yes or no: an empty reason is how a cancel is told.
        form->ReasonFunc() = [this] {
            ++DialogCalls;
            return Answer ? QStringLiteral("korekta biegłego") : QString();
        };
        // The year is recorded before the answer is given, so a test can see which year the window
        // chose.
        form->DistributionFunc() = [this](qint32 AYearId) {
            DistributedYear = AYearId;
            return Answer;
        };
        form->SettingsFunc() = [this] { return Answer; };
        return form;
    }
    // Set against the gross result of 300.00 that the summary test expects, a tax of 57.00 leaves
    // 243.00 net.
    Currency Tax = KrClAmount("57");
    qint32 DistributedYear = 0;
};

// One window is taken through a check step, a confirmation and a document step with its undo. The
// parts depend on each other, since each starts from the state the previous one left in the
// database.
TEST_F(KrYearClosingFormTest, TheChecklistShowsElevenStepsAndCarriesThemOut)
{
    auto form = Open(KrYcfEditor);
    ASSERT_EQ(GridRowCount(form->View()), 11);
    QStringList kinds;
    for (int row = 0; row < 11; ++row) {
        // Column 0 holds the step number counted from 1, while the grid rows count from 0; column
        // 3 holds the kind of step.
        EXPECT_EQ(GetGridValue(form->View(), row, 0).toInt(), row + 1);
        kinds << GetGridValue(form->View(), row, 3).toString();
    }
    // Two checks, four confirmations, four documents and the closing of the year make up the
    // eleven rows, in this order.
    EXPECT_EQ(kinds, QStringList({"Kontrola", "Kontrola", "Potwierdzenie", "Potwierdzenie", "Potwierdzenie", "Potwierdzenie",
                                  "Dokument", "Dokument", "Dokument", "Dokument", "Rok"}));

    // A check step says what it found and changes nothing; with a month open it is an error.
    for (const TKrPeriod& p : Repo.GetPeriods(Year.Id))
        if (p.IsMonth() && p.Number < 12)
            Journals.ClosePeriod(p.Id, QStringLiteral("test"));
    // The months were closed through the store and not through this window, so it has to be told
    // to read again. The filter Number < 12 leaves one month open, which gives "11 z 12" below.
    form->LoadData();
    ASSERT_TRUE(form->SelectStep(kcsMonths));
    EXPECT_FALSE(form->ExecuteButton()->isEnabled());
    QTableView* table = form->View()->Table();
    // The table must be shown and laid out before visualRect() can give a rectangle worth clicking
    // on.
    form->show();
    const QRect cell = table->visualRect(table->model()->index(0, 2));
    // Item views take mouse events on their viewport, and visualRect() uses its coordinates. The
    // double click reaches the step although the button is disabled, so the window has to handle a
    // check step here as well.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Krok „Wszystkie miesiące zamknięte” jest sprawdzany automatycznie: Zamknięte miesiące: 11 z 12."));
    EXPECT_TRUE(form->StatusIsError());
    CloseMonths(Year.Id);

    ASSERT_TRUE(form->SelectStep(kcsDepreciation));
    EXPECT_TRUE(form->ExecuteButton()->isEnabled());
    EXPECT_FALSE(form->UndoButton()->isEnabled());
    EXPECT_TRUE(form->ExecuteStep());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Potwierdzono krok „Amortyzacja za cały rok”."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(form->Status().StepState(kcsDepreciation).Note, QStringLiteral("protokół 1/2025"));
    // Starts from a different step, so the comparison below can pass only if SelectedStep() really
    // wrote its result.
    TKrClosingStep focused = kcsMonths;
    ASSERT_TRUE(form->SelectedStep(focused));
    EXPECT_EQ(focused, kcsDepreciation) << "the reload keeps the focused step";
    EXPECT_TRUE(form->UndoButton()->isEnabled());

    // The store, not the window, says that earlier steps come first.
    ASSERT_TRUE(form->SelectStep(kcsResultTransfer));
    // Of the four confirmations only depreciation has been given so far. The same step goes
    // through further down, once ConfirmAll() has supplied the others.
    EXPECT_FALSE(form->ExecuteStep());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(form->StatusText().isEmpty());

    ConfirmAll(Year.Id);
    form->LoadData();
    ASSERT_TRUE(form->SelectStep(kcsResultTransfer));
    // Drops whatever the refused attempt above may have asked, so that exactly one question is
    // counted for the successful run.
    Questions.clear();
    EXPECT_TRUE(form->ExecuteStep());
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], QStringLiteral("Wykonać krok „Przeksięgowanie przychodów i kosztów na wynik finansowy”? Program utworzy i "
                                           "zatwierdzi dokument zamknięcia roku (okres zamknięcia roku)."));
    // The document number is taken from the status the window reloaded after the step, so the test
    // does not depend on how documents are numbered.
    const QString numbers = form->Status().StepState(kcsResultTransfer).DocumentNumbers;
    ASSERT_FALSE(numbers.isEmpty());
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Wykonano krok „Przeksięgowanie przychodów i kosztów na wynik finansowy” - dokument ") + numbers + u'.');

    // Undo of a document step asks and reverses.
    Questions.clear();
    // The step produced one document, so its undo reports one reversal ("storna: 1").
    EXPECT_TRUE(form->UndoStep());
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].startsWith(QStringLiteral("Cofnąć krok „Przeksięgowanie przychodów i kosztów na wynik finansowy”?")));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Cofnięto krok „Przeksięgowanie przychodów i kosztów na wynik finansowy” (storna: 1)."));
    ASSERT_TRUE(form->SelectStep(kcsMonths));
    // A check step has nothing to take back: the call returns false and explains itself in the
    // status line.
    EXPECT_FALSE(form->UndoStep());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Tego kroku nie cofa się - zamknięty rok otwiera administrator (Otwórz rok...)."));
}

// Months closed in another window show in the checklist when the user comes back to it.
TEST_F(KrYearClosingFormTest, TheChecklistIsReadAgainWhenTheUserComesBackToIt)
{
    auto form = Open(KrYcfEditor);
    QWidget other;
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Row 0 is the months check and column 5 is what it found. The old text is kept so that both
    // "not yet changed" and "changed" can be tested against it.
    const QString before = GetGridValue(form->View(), 0, 5).toString();
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    CloseMonths(Year.Id);
    // Lets the event loop run for a moment, so that a refresh triggered too early, while the other
    // window is active, would show up in the next check.
    QTest::qWait(20);
    EXPECT_EQ(GetGridValue(form->View(), 0, 5).toString(), before) << "read again only when the user comes back";
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The reload may come some time after the activation, so the cell is polled for up to two
    // seconds instead of being read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return GetGridValue(form->View(), 0, 5).toString() != before; }, 2000)) << before.toStdString();
    EXPECT_TRUE(GetGridValue(form->View(), 0, 5).toString().contains(QStringLiteral("12 z 12")));
}

// The cost settlement applies only to books keeping costs in groups 4 and 5: where the status says it does
// not, neither the button nor a double click carries it out (the store would only refuse it).
TEST_F(KrYearClosingFormTest, TheCostSettlementIsExecutedOnlyWhereItApplies)
{
    // With the months closed and the confirmations given, the cases below differ only in how the
    // year keeps its costs.
    CloseMonths(Year.Id);
    ConfirmAll(Year.Id);
    struct Case {
        TKrCostVariant Variant;
        TKrClosingStepStatus Status;
        bool Executable;
    };
    for (const Case& c : {Case{kcvNature, kssNotApplicable, false}, Case{kcvFunction, kssNotApplicable, false},
                          Case{kcvBoth, kssPending, true}}) {
        SCOPED_TRACE(KrCostVariantCaption(c.Variant).toStdString());
        Year.CostVariant = c.Variant;
        Repo.SaveYear(Year, QStringLiteral("test"));
        // The year is read back after saving, so the next pass changes and saves the row as it is
        // stored now.
        ASSERT_TRUE(Repo.FindYear(Year.Id, Year));
        // A new window is opened in each pass, so its status is read after the cost variant was
        // changed.
        auto form = Open(KrYcfEditor);
        ASSERT_TRUE(form->SelectStep(kcsCostSettlement));
        EXPECT_EQ(form->Status().StepState(kcsCostSettlement).Status, c.Status);
        EXPECT_EQ(form->ExecuteButton()->isEnabled(), c.Executable);
        // The later document steps stay executable either way.
        ASSERT_TRUE(form->SelectStep(kcsResultTransfer));
        EXPECT_TRUE(form->ExecuteButton()->isEnabled());
    }

    Year.CostVariant = kcvNature;
    Repo.SaveYear(Year, QStringLiteral("test"));
    auto form = Open(KrYcfEditor);
    ASSERT_TRUE(form->SelectStep(kcsCostSettlement));
    // Counted before the double click; the same number afterwards proves that no document was
    // written.
    const qint64 documents = Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument"));
    QTableView* table = form->View()->Table();
    form->show();
    // The step's enum value is used as the grid row. This holds only while the enum starts at 0
    // and keeps the order of the checklist.
    const QRect cell = table->visualRect(table->model()->index(static_cast<int>(kcsCostSettlement), 2));
    Questions.clear();
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // An empty list means the window stopped before asking for confirmation, and so before it
    // could turn to the store.
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Krok „Rozliczenie kosztów (zespoły 4 i 5)” nie dotyczy tego roku: "
                                                 "Ewidencja kosztów: Zespół 4 - koszty rodzajowe."));
    // A step that does not apply is information, unlike the check with an open month in the first
    // test, which is shown as an error.
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument")), documents);
    EXPECT_EQ(form->Status().StepState(kcsCostSettlement).Status, kssNotApplicable);
}

TEST_F(KrYearClosingFormTest, TheSummaryFollowsTheStatusOfTheYear)
{
    RunSteps("57.00");
    auto form = Open(KrYcfEditor);
    // 300.00 gross less 57.00 tax gives 243.00 net. Ten of eleven steps are done because the
    // closing of the year itself is still open.
    EXPECT_EQ(form->SummaryLabel()->text(),
              QStringLiteral("Wynik brutto: 300,00, podatek dochodowy: 57,00, wynik netto: 243,00. Kroki wykonane: 10 z 11."));
    // The next year is created without an opening balance, which adds the last sentence to the
    // summary; the amounts and the step count stay as they were.
    NextYear();
    form->LoadData();
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Wynik brutto: 300,00, podatek dochodowy: 57,00, wynik netto: 243,00. "
                                                           "Kroki wykonane: 10 z 11. Rok następny bez bilansu otwarcia z zamknięcia."));

    // The income tax proposes what was entered before.
    ASSERT_TRUE(form->SelectStep(kcsIncomeTax));
    Currency proposed;
    // Replaces the usual tax dialog to catch the amount the window puts in before asking.
    // Returning false cancels the step, so the tax already posted is not touched.
    form->TaxFunc() = [&](Currency& AAmount) {
        proposed = AAmount;
        return false;
    };
    EXPECT_FALSE(form->ExecuteStep());
    EXPECT_EQ(proposed, KrClAmount("57"));

    // A company without years.
    TCompany other;
    Companies.FindById(Db.AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454")), other);
    // Built directly and without replaced dialogs, because the test only looks at the window and
    // runs no action in it.
    TfrmKrYearClosing empty(nullptr, &Closing, other, KrYcfEditor, 0);
    EXPECT_EQ(empty.YearCombo()->count(), 0);
    EXPECT_EQ(empty.SummaryLabel()->text(), QStringLiteral("Brak roku obrotowego."));
    EXPECT_EQ(GridRowCount(empty.View()), 0);
    // The settings button is disabled here too, although the next test shows it enabled even for a
    // viewer once the company has a year.
    for (QPushButton* b : {empty.ExecuteButton(), empty.UndoButton(), empty.CloseYearButton(), empty.ReopenButton(),
                           empty.OpeningButton(), empty.DistributionButton(), empty.SettingsButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
}

TEST_F(KrYearClosingFormTest, AClosedYearAndTheRightsDecideTheButtons)
{
    RunSteps("57.00");
    // A year can be closed here because RunSteps() has carried out the steps before it.
    Closing.CloseYear(Year.Id, QStringLiteral("anna"));
    struct Case {
        const char* Name;
        TKrClosingAccess Access;
        bool Reopen, Opening, Settings;
    };
    // Reopening depends on being an administrator, the opening balance and the distribution share
    // one expectation tied to the edit right, and the settings can be opened by all three users.
    for (const Case& c : {Case{"administrator", KrYcfAdmin, true, true, true}, Case{"editor", KrYcfEditor, false, true, true},
                          Case{"viewer", KrYcfViewer, false, false, true}}) {
        SCOPED_TRACE(c.Name);
        auto form = Open(c.Access);
        // Depreciation can be executed and undone in an open year, as the first test shows, so for
        // the two users with the edit right the disabled buttons come from the closed year.
        ASSERT_TRUE(form->SelectStep(kcsDepreciation));
        EXPECT_FALSE(form->ExecuteButton()->isEnabled());
        EXPECT_FALSE(form->UndoButton()->isEnabled());
        EXPECT_FALSE(form->CloseYearButton()->isEnabled());
        EXPECT_EQ(form->ReopenButton()->isEnabled(), c.Reopen);
        EXPECT_EQ(form->OpeningButton()->isEnabled(), c.Opening);
        EXPECT_EQ(form->DistributionButton()->isEnabled(), c.Opening);
        EXPECT_EQ(form->SettingsButton()->isEnabled(), c.Settings);
    }
    auto viewer = Open(KrYcfViewer);
    EXPECT_EQ(viewer->StatusText(),
              QStringLiteral("Tylko podgląd - zamknięcie roku wymaga prawa „Księgi rachunkowe - zamknięcie okresów i roku”."));
    EXPECT_FALSE(viewer->StatusIsError());
    // Called directly, past the disabled button: the method itself has to refuse as well.
    EXPECT_FALSE(viewer->ExecuteStep());

    // Reopening by the administrator, with the reason in the history.
    auto admin = Open(KrYcfAdmin);
    // The reason dialog now returns an empty text, which the window must treat as a cancel and
    // leave its status line empty.
    Answer = false;
    EXPECT_FALSE(admin->ReopenYear());
    EXPECT_TRUE(admin->StatusText().isEmpty());
    Answer = true;
    EXPECT_TRUE(admin->ReopenYear());
    EXPECT_EQ(admin->StatusText(), QStringLiteral("Otwarto rok obrotowy 2025."));
    EXPECT_FALSE(admin->Status().Year.IsClosed());
    // The history holds at least the closing and the reopening. Row 0 is the reopening, so the
    // latest entry comes first.
    ASSERT_GE(GridRowCount(admin->HistoryView()), 2);
    EXPECT_EQ(GetGridValue(admin->HistoryView(), 0, 1).toString(), QStringLiteral("Otwarcie"));
    EXPECT_EQ(GetGridValue(admin->HistoryView(), 0, 2).toString(), QStringLiteral("korekta biegłego"));
    EXPECT_EQ(admin->YearCombo()->currentText(), QStringLiteral("2025"));
}

// Each action is cancelled in turn on the same window. Two things must hold: the method returns
// false with an empty status line, and the tables have as many rows as before.
TEST_F(KrYearClosingFormTest, NoAndCancelChangeNothingAndSayNothing)
{
    CloseMonths(Year.Id);
    ConfirmAll(Year.Id);
    auto form = Open(KrYcfAdmin);
    Answer = false;
    const qint64 documents = Count("SELECT COUNT(*) FROM kr_dokument");
    const qint64 steps = Count("SELECT COUNT(*) FROM kr_zamkniecie_krok");
    // Each entry pairs the step to select with the action to call. The last four actions belong to
    // the year and not to a step, so they all use the same selection.
    const std::vector<std::pair<TKrClosingStep, std::function<bool()>>> actions = {
        {kcsInventory, [&] { return form->ExecuteStep(); }},     {kcsResultTransfer, [&] { return form->ExecuteStep(); }},
        {kcsIncomeTax, [&] { return form->ExecuteStep(); }},     {kcsCloseYear, [&] { return form->ExecuteStep(); }},
        {kcsDepreciation, [&] { return form->CloseYear(); }},    {kcsDepreciation, [&] { return form->OpeningBalance(); }},
        {kcsDepreciation, [&] { return form->DistributeResult(); }}, {kcsDepreciation, [&] { return form->EditSettings(); }},
    };
    for (size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(form->SelectStep(actions[i].first));
        // The note and tax replacements hand over a value despite the cancel, so this also proves
        // that the window ignores it.
        EXPECT_FALSE(actions[i].second());
        EXPECT_TRUE(form->StatusText().isEmpty()) << form->StatusText().toStdString();
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument"), documents);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_zamkniecie_krok"), steps);
    // One row means that the cancelled opening balance did not create the next year on its way.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_rok"), 1);
}

TEST_F(KrYearClosingFormTest, TheStoreRefusesAUserTheWindowTookForAnEditor)
{
    CloseMonths(Year.Id);
    auto form = Open(KrYcfEditor);
    // The session user is changed after the window was opened. The window still believes it serves
    // an editor and goes on, so the refusal can come only from the store.
    SetSessionUser(TFixedSessionUser::EveryRightBut(QStringLiteral("anna"), QStringLiteral("KR_CLOSING")));
    ASSERT_TRUE(form->SelectStep(kcsDepreciation));
    EXPECT_FALSE(form->ExecuteStep());
    // The store's own message about the missing edit right reaches the user through the status
    // line.
    EXPECT_EQ(form->StatusText(), NoPermissionMessage(upEdit));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_zamkniecie_krok"), 0);
}

TEST_F(KrYearClosingFormTest, OpeningBalanceOpensTheNextYearAndDistributionWorksOnIt)
{
    RunSteps("57.00");
    auto form = Open(KrYcfEditor);
    EXPECT_TRUE(form->OpeningBalance()) << form->StatusText().toStdString();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].startsWith(QStringLiteral("Utworzyć bilans otwarcia roku następnego z sald roku 2025?")));
    const QString status = form->StatusText();
    // The document number between these two fixed parts is not known to the test, so only the
    // beginning and the end are compared.
    EXPECT_TRUE(status.startsWith(QStringLiteral("Bilans otwarcia roku 2026 - dokument "))) << status.toStdString();
    EXPECT_TRUE(status.endsWith(QStringLiteral(" w buforze; sprawdź i zatwierdź."))) << status.toStdString();
    // The new year joins the list, but the window stays on the year being closed, as the next line
    // checks.
    EXPECT_EQ(form->YearCombo()->count(), 2);
    EXPECT_EQ(form->Status().Year.Id, Year.Id);
    EXPECT_TRUE(form->SummaryLabel()->text().endsWith(QStringLiteral(" Bilans otwarcia roku następnego z zamknięcia: 1.")));

    const qint32 next = form->Status().NextYearId;
    ASSERT_NE(next, 0);
    EXPECT_TRUE(form->DistributeResult());
    // The result is distributed in the books of the following year, so the dialog must get that
    // year's id and not the id of the year shown.
    EXPECT_EQ(DistributedYear, next);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Utworzono dokument podziału wyniku w buforze - sprawdź i zatwierdź."));
}

TEST_F(KrYearClosingFormTest, TheIncomeTaxAndReopeningDialogsCheckTheirInput)
{
    TfrmKrIncomeTax tax(nullptr, &Closing, Year, KrClAmount("40"), KrClAmount("57"), QStringLiteral("Alfa"));
    EXPECT_EQ(tax.TitleText(), QStringLiteral("Podatek dochodowy za rok 2025"));
    // The dialog starts from the fifth argument, 57, which is the amount entered before, and not
    // from the 40 passed ahead of it.
    EXPECT_EQ(tax.Amount(), KrClAmount("57"));
    EXPECT_FALSE(tax.SourceButton()->isEnabled()) << "no income-tax source is set";
    tax.AmountEdit()->SetValue(-1.0);
    EXPECT_FALSE(tax.Accept());
    EXPECT_EQ(tax.StatusText(), QStringLiteral("Podatek nie może być ujemny (strata - podatek 0,00)."));
    EXPECT_TRUE(tax.StatusIsError());
    // Zero is the lowest amount accepted; it is what a year with a loss enters.
    tax.AmountEdit()->SetValue(0.0);
    EXPECT_TRUE(tax.Accept());

    struct TFixedTax : IKrIncomeTaxSource {
        bool AnnualIncomeTax(qint32, qint32, Currency& AAmount, QString& AInfo) override
        {
            AAmount = KrClAmount("61.40");
            // The blanks around the text are there on purpose: the status line below shows it
            // trimmed, with a single space after the first sentence.
            AInfo = QStringLiteral(" Zeznanie CIT-8 za 2025. ");
            return true;
        }
    };
    // The source has to be set before the dialog is built; the dialog above was created without
    // one and has its button disabled.
    Closing.SetIncomeTaxSource(std::make_shared<TFixedTax>());
    TfrmKrIncomeTax fromCit(nullptr, &Closing, Year, Currency(), Currency(), QString());
    ASSERT_TRUE(fromCit.SourceButton()->isEnabled());
    fromCit.SourceButton()->click();
    EXPECT_EQ(fromCit.Amount(), KrClAmount("61.40"));
    EXPECT_EQ(fromCit.StatusText(), QStringLiteral("Kwota z modułu CIT. Zeznanie CIT-8 za 2025."));
    Closing.SetIncomeTaxSource(nullptr);

    TfrmKrYearReopen reopen(nullptr, Year, QString());
    EXPECT_EQ(reopen.TitleText(), QStringLiteral("Otwarcie roku 2025"));
    // A reason made only of blanks counts as no reason.
    reopen.ReasonMemo()->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(reopen.Accept());
    EXPECT_EQ(reopen.StatusText(), QStringLiteral("Podaj powód otwarcia roku."));
    // The memo cuts a longer text to 500 characters instead of refusing it, so accepting still
    // succeeds.
    reopen.ReasonMemo()->setPlainText(QString(600, u'x'));
    EXPECT_EQ(reopen.ReasonMemo()->toPlainText().size(), 500);
    EXPECT_TRUE(reopen.Accept());

    TKrClosingStepState state;
    state.Step = kcsInventory;
    state.Info = QStringLiteral("Potwierdź inwentaryzację.");
    state.Note = QStringLiteral("  spis z natury  ");
    TfrmKrClosingNote note(nullptr, state, QString());
    EXPECT_EQ(note.Note(), QStringLiteral("spis z natury"));
}

TEST_F(KrYearClosingFormTest, TheClosingAccountsAreSavedOnlyWhenTheStoreTakesThem)
{
    TfrmKrClosingSettings form(nullptr, &Closing, Company, KrYcfEditor);
    // Nothing has been saved for the company yet, as the zero count below confirms, so 860 is a
    // default and not a stored value.
    EXPECT_EQ(form.ResultEdit()->text(), QStringLiteral("860"));
    EXPECT_EQ(KrYcfFooterCaptions(&form), QStringList({"Zapisz", "Anuluj"}));
    // Makes the two accounts equal, since the result account is also 860. The refused save must
    // neither write a row nor change what was typed.
    form.RetainedResultEdit()->setText(QStringLiteral("860"));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Konto wyniku finansowego i konto wyniku w zatwierdzeniu muszą być różne."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.RetainedResultEdit()->text(), QStringLiteral("860"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_zamkniecie_ustawienia"), 0);
    form.RetainedResultEdit()->setText(QStringLiteral("820"));
    // An account number typed with blanks around it must not make the save fail.
    form.DividendEdit()->setText(QStringLiteral(" 249 "));
    EXPECT_TRUE(form.Save()) << form.StatusText().toStdString();
    EXPECT_EQ(form.Settings().Version, 1);

    // Another workstation saved meanwhile: the conflict is shown and the input stays.
    TfrmKrClosingSettings stale(nullptr, &Closing, Company, KrYcfEditor);
    // The stale form loaded its settings when it was built, just above. Saving a newer copy past
    // it leaves the form with an outdated version, so its own save has to fail.
    TKrClosingSettings other = Closing.GetSettings(Firm);
    other.DividendAccount = QStringLiteral("802");
    Closing.SaveSettings(other, QStringLiteral("ewa"));
    stale.IncomeTaxEdit()->setText(QStringLiteral("870"));
    EXPECT_FALSE(stale.Save());
    EXPECT_TRUE(stale.StatusIsError());
    EXPECT_EQ(stale.IncomeTaxEdit()->text(), QStringLiteral("870"));

    TfrmKrClosingSettings viewer(nullptr, &Closing, Company, KrYcfViewer);
    for (QLineEdit* e : {viewer.CostSettlementEdit(), viewer.ResultEdit(), viewer.IncomeTaxEdit(), viewer.TaxLiabilityEdit(),
                         viewer.RetainedResultEdit(), viewer.ReserveCapitalEdit(), viewer.DividendEdit()})
        EXPECT_FALSE(e->isEnabled());
    EXPECT_EQ(KrYcfFooterCaptions(&viewer), QStringList{"Zamknij"});
    EXPECT_TRUE(viewer.StatusText().contains(QStringLiteral("„Księgi rachunkowe - zamknięcie okresów i roku”")));
    EXPECT_FALSE(viewer.StatusIsError());
    // The viewer has no save button, yet the method must refuse when it is called directly.
    EXPECT_FALSE(viewer.Save());
}

TEST_F(KrYearClosingFormTest, TheDistributionOfAResult)
{
    const TKrYear next = NextYear();
    // Moves 250.00 between account 820 and account 130. The dialog reads it as -250.00 available
    // and words it as a loss of 250,00: the sign tells profit from loss.
    Post(next.Id, EncodeDate(2026, 1, 1), QStringLiteral("820"), QStringLiteral("130"), "250.00");
    // The constructor itself throws for an unknown year, so no dialog ever exists without one.
    EXPECT_EQ(MessageOf<EKrError>([&] { TfrmKrResultDistribution(nullptr, &Closing, Company, 999, QStringLiteral("anna")); }),
              QStringLiteral("Nie znaleziono roku obrotowego (id 999)."));
    TfrmKrResultDistribution form(nullptr, &Closing, Company, next.Id, QStringLiteral("anna"));
    EXPECT_EQ(form.Available(), KrClAmount("-250"));
    EXPECT_TRUE(form.InfoLabel()->text().startsWith(QStringLiteral("Wynik finansowy w zatwierdzeniu (konto 820, rok 2026): strata 250,00.")))
        << form.InfoLabel()->text().toStdString();
    EXPECT_EQ(form.DateEdit()->Date(), QDate(2026, 2, 10)) << "today lies in the year";
    EXPECT_EQ(form.GetAccountEdit(kdkOtherCapital)->text(), QStringLiteral("804"));
    // Covering a loss proposes the same account as the reserve capital.
    EXPECT_EQ(form.GetAccountEdit(kdkLossCoverage)->text(), form.GetAccountEdit(kdkReserveCapital)->text());

    // Kinds without an amount give no line, so an untouched dialog has nothing to distribute and
    // is refused.
    EXPECT_TRUE(form.Lines().isEmpty());
    EXPECT_FALSE(form.Accept());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj kwoty podziału wyniku."));
    // The amounts are still missing at this point, but the message is about the date, which shows
    // that the date is checked first.
    form.DateEdit()->SetDate(QDate());
    EXPECT_FALSE(form.Accept());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj datę uchwały."));
    form.DateEdit()->SetDate(QDate(2026, 6, 30));
    form.GetAccountEdit(kdkLossCoverage)->setText(QStringLiteral(" 802 "));
    // The fraction below one hundredth is dropped: 250.004 comes out as exactly 250.00 in the
    // line, matching the loss available.
    form.GetAmountEdit(kdkLossCoverage)->SetValue(250.004);
    ASSERT_EQ(form.Lines().size(), 1);
    EXPECT_EQ(form.Lines()[0].AccountNumber, QStringLiteral("802"));
    EXPECT_EQ(form.Lines()[0].Amount, KrClAmount("250"));
    EXPECT_TRUE(form.Accept()) << form.StatusText().toStdString();
    // Accepting stores the document but leaves it unapproved; approving it is a separate step for
    // the user.
    EXPECT_NE(form.Document().Id, 0);
    EXPECT_FALSE(form.Document().IsApproved());

    // Outside the year the resolution day starts on the year's first day.
    TfrmKrResultDistribution earlier(nullptr, &Closing, Company, Year.Id, QStringLiteral("anna"));
    EXPECT_EQ(earlier.DateEdit()->Date(), QDate(2025, 1, 1));
    // A balance of zero is worded as a profit of 0,00, not as a loss.
    EXPECT_TRUE(earlier.InfoLabel()->text().contains(QStringLiteral(": zysk 0,00.")));
}

// The accountant moves through the checklist with the arrow keys, runs the income-tax step by keys and
// types the tax into the real dialog, confirmed with Enter.
TEST_F(KrYearClosingFormTest, TheIncomeTaxStepByKeysOnly)
{
    CloseMonths(Year.Id);
    ConfirmAll(Year.Id);
    // The tax step comes after the transfer of the result, so that transfer is done through the
    // store beforehand.
    Closing.ExecuteResultTransfer(Year.Id, QStringLiteral("anna"));
    // Not opened through Open(), because this test needs the real income-tax dialog in place of
    // the replacement.
    TfrmKrYearClosing form(nullptr, &Closing, Company, KrYcfEditor, Year.Id);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTableView* table = form.View()->Table();
    table->setFocus();
    ASSERT_TRUE(form.SelectStep(kcsMonths));
    // The months check is row 0 and the income tax is row 8, so eight presses of the down key lead
    // from one to the other.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(table, Qt::Key_Down);
    TKrClosingStep step = kcsMonths;
    ASSERT_TRUE(form.SelectedStep(step));
    ASSERT_EQ(step, kcsIncomeTax);
    // The buttons follow the arrow keys once the navigation rests.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.ExecuteButton()->isEnabled(); }, 2000));

    QString failure, title;
    // Has to be scheduled before Enter is pressed. The dialog is modal and that key press does not
    // return until it closes, so this code runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmKrIncomeTax*>(QApplication::activeModalWidget());
        if (!dialog) {
            failure = QStringLiteral("no income-tax dialog");
            return;
        }
        QPointer<TfrmKrIncomeTax> guard(dialog);
        // If the keys fail to close the dialog, it is rejected after five seconds and the test
        // fails instead of hanging. The guarded pointer is null when the dialog is already gone by
        // then.
        QTimer::singleShot(5000, [guard] {
            if (guard)
                guard->reject();
        });
        QApplication::setActiveWindow(dialog);
        static_cast<void>(QTest::qWaitForWindowActive(dialog));
        title = dialog->TitleText();
        QWidget* focused = QApplication::focusWidget();
        if (focused != dialog->AmountEdit())
            failure = QStringLiteral("the amount is not focused first");
        // Selects the proposed amount first, so that typing replaces it instead of adding digits
        // to it.
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused, QStringLiteral("57,00"));
        QTest::keyClick(focused, Qt::Key_Return);
    });
    // Returns only after the dialog has closed, so failure and title are already filled in when
    // they are checked below.
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(title, QStringLiteral("Podatek dochodowy za rok 2025"));
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Zaksięgowano podatek dochodowy - dokument "))) << form.StatusText().toStdString();
    EXPECT_EQ(form.Status().IncomeTax, KrClAmount("57"));
}

TEST_F(KrYearClosingFormTest, AClerkWithTheClosingsRightsAloneCarriesTheYearThroughTheWindow)
{
    // The months are closed before the rights are narrowed, so this preparation does not depend on
    // what the clerk may do.
    CloseMonths(Year.Id);
    TFixedSessionUser::InstallGranted(QStringLiteral("anna"), {QStringLiteral("KR_CLOSING:podglad"), QStringLiteral("KR_CLOSING:edycja")});
    auto form = Open(KrYcfEditor);
    // Selects the step, runs the action and expects success without an error. The action is passed
    // in because some calls execute, some undo and some work on the whole year.
    const auto run = [&](TKrClosingStep AStep, const std::function<bool()>& AAction) {
        EXPECT_TRUE(form->SelectStep(AStep));
        EXPECT_TRUE(AAction()) << KrClosingStepCaption(AStep).toStdString() << ": " << form->StatusText().toStdString();
        EXPECT_FALSE(form->StatusIsError()) << form->StatusText().toStdString();
    };
    // The steps run in checklist order because the store refuses a step whose earlier ones are
    // missing. The cost settlement is left out, and the year still closes without it.
    for (const TKrClosingStep s : {kcsDepreciation, kcsAccruals, kcsFxValuation, kcsInventory, kcsResultTransfer, kcsIncomeTax, kcsTaxTransfer})
        run(s, [&] { return form->ExecuteStep(); });
    run(kcsTaxTransfer, [&] { return form->UndoStep(); });
    run(kcsTaxTransfer, [&] { return form->ExecuteStep(); });
    // The opening balance is made before the year is closed, so that closing finds one to update;
    // the status text checked after CloseYear() depends on this order.
    run(kcsCloseYear, [&] { return form->OpeningBalance(); });
    run(kcsCloseYear, [&] { return form->CloseYear(); });
    EXPECT_TRUE(form->StatusText().contains(QStringLiteral(" Zaktualizowano bilans otwarcia roku następnego - dokument "))) << form->StatusText().toStdString();
    EXPECT_TRUE(form->Status().Year.IsClosed());
    // The distribution is still possible after the year has been closed, since it works on the
    // following year.
    run(kcsCloseYear, [&] { return form->DistributeResult(); });
    EXPECT_EQ(DistributedYear, form->Status().NextYearId);
}
