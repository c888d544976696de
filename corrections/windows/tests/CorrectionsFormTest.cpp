/*
 * Exercises the correction tasks window, its reason dialog and its report dialog against a test
 * database. TCorrectionsStore supplies a company and its tasks, and CorrectionsWindow returns an
 * initialised form whose reason prompt is answered by a lambda and whose report is switched off.
 * The tests then call the form's public methods, swap in their own ReasonFunc, RunFunc or
 * ReportProc, and check the status text, the button states and the stored tasks. The last test
 * leaves the real reason dialog in place and works through it by key presses.
 */
#include "corrections/windows/uCorrectionsForm.h"

#include "corrections/uCorrectionLinks.h"
#include "corrections/uCorrectionRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppWindowParts.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString CfU(const char* AText)
{
    return QString::fromUtf8(AText);
}

// Before the store builds its database, so that the task table is migrated with the rest.
struct TCorrectionsMigrationsFirst {
    // A base class is constructed before the members of the class derived from it, so the
    // registration has run by the time Db is created. As a member declared after Db it would come
    // too late.
    TCorrectionsMigrationsFirst() { RegisterCorrectionMigrations(); }
};

// A company with its task list; the signed-in user holds what the test gives.
struct TCorrectionsStore : private TCorrectionsMigrationsFirst {
    // AAdmin describes the signed-in session user only. The rights the form works with are
    // separate arguments of CorrectionsWindow.
    explicit TCorrectionsStore(bool AAdmin = true)
        : Admin(std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), AAdmin))
    {
        TCompanyRepository companies(&Db.Connection());
        companies.FindById(CompanyId, Company);
        Repo = std::make_unique<TCorrectionRepository>(&Db.Connection());
    }

    // A positive ASourceId makes a task of a purchase, labelled for example "FZ 7" for 7; 0 makes
    // a task without a document. AMonth 0 means the whole year. The task is returned after
    // Repo->Add, and SampleStore uses its Id to close it.
    TCorrectionTask Add(int AYear, int AMonth, const char* ADescription, qint32 ASourceId = 0)
    {
        TCorrectionTask t = NewCorrectionTask(CompanyId, QStringLiteral("EwidencjaVAT"), TCorrectionLedgerKind::clkJpkVat, AYear, AMonth,
                                              TCorrectionEvent::ceRevertBlocked,
                                              ASourceId > 0 ? TCorrectionSourceKind::cskPurchase : TCorrectionSourceKind::cskNone, ASourceId,
                                              ASourceId > 0 ? QStringLiteral("FZ %1").arg(ASourceId) : QString(), CfU(ADescription),
                                              QString(), Currency::FromString(QStringLiteral("230")));
        Repo->Add(t, QStringLiteral("ewa"));
        return t;
    }

    // Closes the task in the repository behind the form's back, so a window already open still
    // lists it as open. That is how the tests imitate another workstation.
    void CloseTask(int AId) { Repo->Close(AId, TCorrectionState::cstDismissed, QStringLiteral("admin"), QStringLiteral("inna stacja")); }

    // The order of these members matters: CompanyId is initialised by a call on Db, so Db has to
    // come first. Repo comes last and is therefore destroyed first, while the connection it was
    // given still exists.
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    TCompany Company;
    TSessionUserScope Admin;
    std::unique_ptr<TCorrectionRepository> Repo;
};

// The hub's opener is program-wide: every test leaves it as it found it.
struct TOpenerScope {
    // The current opener is copied to FSaved before the new one is moved into its place; the other
    // way round the old one would be lost. Passing nullptr gives a program without an opener.
    explicit TOpenerScope(TCorrectionDocumentOpener AOpener) : FSaved(CorrectionDocumentOpener()) { CorrectionDocumentOpener() = std::move(AOpener); }
    ~TOpenerScope() { CorrectionDocumentOpener() = FSaved; }
    TCorrectionDocumentOpener FSaved;
};

// Both dialogs are replaced before Initialize, so no modal window can stop a test. The form keeps
// plain pointers to the repository and connection of AStore, so the store must outlive the form.
std::unique_ptr<TfrmCorrections> CorrectionsWindow(TCorrectionsStore& AStore, bool ACanEdit = true, bool AAdmin = true)
{
    auto form = std::make_unique<TfrmCorrections>();
    form->ReasonFunc = [](const QString&, const QString&, const QString&) { return QStringLiteral("zrobione ręcznie"); };
    form->ReportProc = nullptr;
    form->Initialize(AStore.Repo.get(), &AStore.Db.Connection(), AStore.Company, QStringLiteral("admin"), ACanEdit, AAdmin);
    return form;
}

// Three open tasks and one closed: the list has 3 rows with the open-only filter and 4 without it.
// Only the March task has a document, with id 7, and the 2024 task covers a whole year. Tests
// depend on these numbers.
std::shared_ptr<TCorrectionsStore> SampleStore()
{
    auto store = std::make_shared<TCorrectionsStore>();
    store->Add(2025, 3, "wysłać korektę JPK_VAT za marzec", 7);
    store->Add(2025, 4, "sprawdzić kwiecień");
    store->Add(2024, 0, "korekta roczna");
    store->CloseTask(store->Add(2025, 2, "luty zamknięty").Id);
    return store;
}

// The store is handed over together with the window because the form points into it without owning
// it.
ARDENO_APP_WINDOW(CorrectionsForm, [] {
    auto store = SampleStore();
    return AppWindowSample(CorrectionsWindow(*store), store);
});
ARDENO_APP_WINDOW(CorrectionReasonForm, [] {
    return AppWindowSample(std::make_unique<TfrmCorrectionReason>(nullptr, QStringLiteral("Oznacz jako zrobione"), QStringLiteral("Firma"),
                                                                  QStringLiteral("Wpisy do zrobienia: 2."), QStringLiteral("Oznacz jako zrobione")));
});
ARDENO_APP_WINDOW(CorrectionsReportForm, [] {
    TCorrectionRunReport report;
    report.Lines << QStringLiteral("Marzec 2025: wykonano") << QStringLiteral("Kwiecień 2025: błąd");
    report.Done = 1;
    report.Failed = 1;
    return AppWindowSample(std::make_unique<TfrmCorrectionsReport>(nullptr, QStringLiteral("Firma"), report));
});

TGridTableView* CorrGrid(TfrmCorrections& AForm)
{
    return WindowPart<TGridTableView>(&AForm, QStringLiteral("grdCorrections"));
}

// Collects the headings of the group rows in the order they are displayed, so a test can check the
// sorting of the periods as well as their texts.
QStringList CorrGroupTexts(TfrmCorrections& AForm)
{
    TGridTableView* grid = CorrGrid(AForm);
    QStringList texts;
    for (int r = 0; r < grid->DisplayRowCount(); ++r)
        if (grid->DisplayRow(r).Kind == TGridRowKind::Group)
            texts << grid->GroupRowText(r);
    return texts;
}

// Relies on record i of the grid being Tasks()[i], which is how LoadTasks fills it. Tasks missing
// from AIds are deselected, so the call sets the whole selection and doesn't just add to it.
void SelectTasks(TfrmCorrections& AForm, const std::vector<int>& AIds)
{
    TGridTableView* grid = CorrGrid(AForm);
    for (int i = 0; i < static_cast<int>(AForm.Tasks().size()); ++i) {
        const int id = AForm.Tasks()[i].Id;
        grid->SelectRecord(i, std::find(AIds.begin(), AIds.end(), id) != AIds.end());
    }
}

QPushButton* CorrButton(TfrmCorrections& AForm, const char* ACaption)
{
    return WindowPart<QPushButton>(&AForm, CfU(ACaption));
}

} // namespace

TEST(CorrectionsFormTest, PeriodValuesPlaceAWholeYearBeforeItsJanuaryAndShowItsYear)
{
    TCorrectionTask year;
    year.Year = 2024;
    year.Month = 0;
    TCorrectionTask january = year;
    january.Month = 1;
    TCorrectionTask none;
    // The year 2024 is stored as noon on 31 December 2023 and January as midnight on 1 January
    // 2024, so the year sorts first. The noon is also what lets PeriodValueText tell the two
    // apart: it gives "2024" for the year and nothing for the month.
    const QVariant y = TfrmCorrections::PeriodValue(year);
    const QVariant j = TfrmCorrections::PeriodValue(january);
    EXPECT_LT(y.toDateTime(), j.toDateTime());
    EXPECT_EQ(TfrmCorrections::PeriodValueText(y), QStringLiteral("2024"));
    EXPECT_EQ(TfrmCorrections::PeriodValueText(j), QString());
    EXPECT_FALSE(TfrmCorrections::PeriodValue(none).isValid());
    EXPECT_EQ(TfrmCorrections::PeriodValueText(QVariant()), QString());
}

TEST(CorrectionsFormTest, InitializeWithoutRepositoryIsRefused)
{
    TfrmCorrections form;
    try {
        // FAIL returns from the test, so the only way to pass is through the catch of this
        // exception type.
        form.Initialize(nullptr, nullptr, TCompany(), QStringLiteral("admin"), true, true);
        FAIL();
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), CfU("Okno „Korekty do zrobienia” wymaga repozytorium listy."));
    }
}

TEST(CorrectionsFormTest, ListGroupsByPeriodWithTheYearFirstAndSummarisesOpenAndListed)
{
    auto store = SampleStore();
    auto form = CorrectionsWindow(*store);
    EXPECT_EQ(form->Tasks().size(), 3u);
    const QStringList groups = CorrGroupTexts(*form);
    ASSERT_EQ(groups.size(), 3) << groups.join(u'|').toStdString();
    // The whole-year task has a value that falls in December 2023, ahead of March and April 2025,
    // yet its heading must read 2024 and not the month that value lies in.
    EXPECT_TRUE(groups[0].contains(QStringLiteral("2024"))) << groups.join(u'|').toStdString();
    auto* summary = WindowPart<QLabel>(form.get(), QStringLiteral("lblSummary"));
    EXPECT_EQ(summary->text(), QStringLiteral("Do zrobienia: 3."));
    EXPECT_EQ(summary->toolTip(), summary->text());
    EXPECT_EQ(CorrGrid(*form)->EmptyText(), QStringLiteral("<Brak korekt do zrobienia>"));

    // SetOpenOnly reloads the list by itself. The summary now gains its second sentence, because
    // the 4 tasks listed are more than the 3 open ones.
    form->SetOpenOnly(false);
    EXPECT_EQ(form->Tasks().size(), 4u);
    EXPECT_EQ(summary->text(), CfU("Do zrobienia: 3. Na liście: 4."));
    EXPECT_EQ(CorrGrid(*form)->EmptyText(), QStringLiteral("<Brak danych>"));
    // Only the closed task selected: nothing to mark.
    int closedId = 0;
    for (const TCorrectionTask& t : form->Tasks())
        if (!CorrectionTaskIsOpen(t))
            closedId = t.Id;
    // The focus moves to the closed task too, because the form falls back to the focused row when
    // nothing is selected; a focused open task could otherwise enable the button.
    ASSERT_TRUE(form->FocusTask(closedId));
    SelectTasks(*form, {closedId});
    EXPECT_FALSE(CorrButton(*form, "Oznacz jako zrobione...")->isEnabled());
}

TEST(CorrectionsFormTest, RightsShowHideAndDisableTheActions)
{
    struct TCase {
        bool CanEdit;
        bool Admin;
        bool DismissVisible;
        bool RunVisible;
        bool RunEnabled;
    };
    // Visibility and enabling follow different rules. An administrator without the right to edit
    // sees the run button but can't press it, which is the third case.
    for (const TCase& c : {TCase{false, false, false, false, false}, TCase{true, false, true, false, false},
                           TCase{false, true, false, true, false}, TCase{true, true, true, true, true}}) {
        auto store = SampleStore();
        auto form = CorrectionsWindow(*store, c.CanEdit, c.Admin);
        // In Qt a child's isVisible is false until its window is shown, so without this the
        // visibility checks would fail for buttons that should be there.
        form->show();
        SCOPED_TRACE(testing::Message() << c.CanEdit << c.Admin);
        EXPECT_EQ(CorrButton(*form, "Oznacz jako zrobione...")->isVisible(), c.DismissVisible);
        EXPECT_EQ(CorrButton(*form, "Wykonaj korekty...")->isVisible(), c.RunVisible);
        EXPECT_EQ(CorrButton(*form, "Wykonaj korekty...")->isEnabled(), c.RunEnabled);
        if (!c.CanEdit) {
            EXPECT_EQ(form->StatusText(), CfU("Tylko podgląd - oznaczanie wpisów i automat korekt wymagają prawa zmian w firmie."));
            EXPECT_FALSE(form->StatusIsError());
            // Without the right to edit, a refresh only reloads the list and still counts as a
            // success. The ledger check is left out, and the status says so.
            EXPECT_TRUE(form->RefreshTasks(false));
            EXPECT_EQ(form->StatusText(), CfU("Odświeżono listę (podgląd - bez sprawdzania ewidencji)."));
            // The right is checked inside DismissTasks as well, so calling it directly closes
            // nothing even with a valid id and reason.
            EXPECT_EQ(form->DismissTasks({form->Tasks().front().Id}, QStringLiteral("powód")), 0);
        }
    }
}

TEST(CorrectionsFormTest, DismissingClosesTheOpenOnesAndReportsOneClosedElsewhere)
{
    auto store = SampleStore();
    auto form = CorrectionsWindow(*store);
    std::vector<int> ids;
    for (const TCorrectionTask& t : form->Tasks())
        ids.push_back(t.Id);
    ASSERT_EQ(ids.size(), 3u);
    // Closed after the form loaded its list, so its id is still among those passed on. The
    // repository refuses that one and the other two go through: 2 closed, 1 failure.
    store->CloseTask(ids[1]);
    EXPECT_EQ(form->DismissTasks(ids, QStringLiteral("  zrobione ręcznie ")), 2);
    EXPECT_TRUE(form->StatusText().startsWith(CfU("Oznaczono jako zrobione: 2. Nie oznaczono: 1 - "))) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusText().contains(CfU("jest już zamknięty")));
    EXPECT_TRUE(form->StatusIsError());
    // After the reload the open-only list is empty, since the task closed elsewhere has left it
    // along with the two closed here.
    EXPECT_TRUE(form->Tasks().empty());
    EXPECT_EQ(store->Repo->Load(ids[0]).CloseNote, QStringLiteral("zrobione ręcznie"));
    EXPECT_EQ(store->Repo->Load(ids[0]).State, TCorrectionState::cstDismissed);
}

TEST(CorrectionsFormTest, CancelledOrBlankReasonChangesNothing)
{
    auto store = SampleStore();
    auto form = CorrectionsWindow(*store);
    int runs = 0;
    form->RunFunc = [&runs](const QString&) {
        ++runs;
        return TCorrectionRunReport();
    };
    // A null string, as from a cancelled prompt, and a string of spaces both trim to nothing, and
    // both must leave the earlier status text untouched.
    for (const QString& answer : {QString(), QStringLiteral("   ")}) {
        form->ReasonFunc = [answer](const QString&, const QString&, const QString&) { return answer; };
        form->SetStatus(QStringLiteral("przed"));
        // Loading the list has focused its first task, so there is something to dismiss and the
        // call gets as far as asking for the reason.
        EXPECT_FALSE(form->DismissSelected());
        EXPECT_FALSE(form->RunCorrections());
        EXPECT_EQ(form->StatusText(), QStringLiteral("przed"));
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(store->Repo->OpenCount(store->CompanyId), 3);
    // A blank reason passed straight to DismissTasks is reported in the status, unlike a blank
    // answer to the prompt, which ends quietly.
    EXPECT_EQ(form->DismissTasks({form->Tasks().front().Id}, QStringLiteral(" ")), 0);
    EXPECT_EQ(form->StatusText(), CfU("Podaj powód oznaczenia wpisów jako zrobione."));
}

TEST(CorrectionsFormTest, RunShowsItsReportAndFailures)
{
    auto store = SampleStore();
    auto form = CorrectionsWindow(*store);
    QString askedTitle;
    QString askedInfo;
    form->ReasonFunc = [&](const QString& ATitle, const QString& AInfo, const QString&) {
        askedTitle = ATitle;
        askedInfo = AInfo;
        return QStringLiteral(" korekta marca ");
    };
    QString givenReason;
    // This stands in for the real runner, so no task is closed. The reason must arrive without the
    // spaces the prompt returned around it.
    form->RunFunc = [&givenReason](const QString& AReason) {
        givenReason = AReason;
        TCorrectionRunReport r;
        r.Done = 3;
        r.Failed = 1;
        r.Lines << QStringLiteral("a") << QStringLiteral("b");
        return r;
    };
    int reports = 0;
    form->ReportProc = [&reports](const TCorrectionRunReport& AReport) {
        ++reports;
        EXPECT_EQ(TfrmCorrectionsReport::SummaryText(AReport),
                  CfU("Zamknięte wpisy: 3. Grupy z błędem (wpisy zostają na liście „Korekty do zrobienia”): 1."));
    };
    EXPECT_TRUE(form->RunCorrections());
    EXPECT_EQ(askedTitle, QStringLiteral("Wykonaj korekty"));
    EXPECT_TRUE(askedInfo.startsWith(QStringLiteral("Wpisy do zrobienia: 3. ")));
    EXPECT_EQ(givenReason, QStringLiteral("korekta marca"));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(form->StatusText(), CfU("Wykonano korekty - zamknięte wpisy: 3, grupy z błędem: 1 (szczegóły w raporcie)."));
    // One failed group is enough to mark the status as an error, although RunCorrections returned
    // true because the run itself was completed.
    EXPECT_TRUE(form->StatusIsError());

    form->RunFunc = [](const QString&) -> TCorrectionRunReport { throw ECorrectionError(QStringLiteral("okres zablokowany")); };
    EXPECT_FALSE(form->RunCorrections());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie wykonano korekt: okres zablokowany"));

    // With no tasks the form stops before asking for a reason, so the prompt's ready answer plays
    // no part.
    auto empty = std::make_shared<TCorrectionsStore>();
    auto idle = CorrectionsWindow(*empty);
    EXPECT_FALSE(idle->RunCorrections());
    EXPECT_EQ(idle->StatusText(), CfU("Brak wpisów do zrobienia."));
    EXPECT_EQ(WindowPart<QLabel>(idle.get(), QStringLiteral("lblSummary"))->text(), QStringLiteral("Brak korekt do zrobienia."));
}

TEST(CorrectionsFormTest, ReportJoinsLinesWithCrLf)
{
    TCorrectionRunReport report;
    report.Lines << QStringLiteral("pierwsza") << QStringLiteral("druga");
    TfrmCorrectionsReport form(nullptr, QStringLiteral("Firma"), report);
    // The lines are joined with CR LF, which QPlainTextEdit takes as one line break and gives back
    // as a single line feed.
    EXPECT_EQ(WindowPart<QPlainTextEdit>(&form, QStringLiteral("memReport"))->toPlainText(), QStringLiteral("pierwsza\ndruga"));
    EXPECT_EQ(form.TitleText(), QStringLiteral("Wykonaj korekty - raport"));
}

TEST(CorrectionsFormTest, DocumentOpenerDrivesOpenDocument)
{
    auto store = SampleStore();
    {
        // The scope ends with this block, so the earlier opener is back before the next one is
        // installed.
        TOpenerScope none(nullptr);
        auto form = CorrectionsWindow(*store);
        form->show();
        EXPECT_FALSE(CorrButton(*form, "Otwórz dokument")->isVisible());
        EXPECT_FALSE(form->OpenDocument());
    }
    std::vector<qint32> opened;
    bool fail = false;
    TOpenerScope scope([&](TCorrectionSourceKind AKind, qint32 AId) {
        EXPECT_EQ(AKind, TCorrectionSourceKind::cskPurchase);
        if (fail)
            throw ECorrectionError(QStringLiteral("Dokument usunięty."));
        opened.push_back(AId);
    });
    // The form is created after the opener is installed because the button's visibility is worked
    // out when the buttons are updated, not when the opener changes.
    auto form = CorrectionsWindow(*store);
    form->show();
    EXPECT_TRUE(CorrButton(*form, "Otwórz dokument")->isVisible());
    // Each matching task takes the focus in turn, so the loop ends on one without a document.
    // Opening must then stop before the opener is called.
    for (const TCorrectionTask& t : form->Tasks()) {
        if (t.SourceId == 0) {
            ASSERT_TRUE(form->FocusTask(t.Id));
        }
    }
    EXPECT_FALSE(CorrButton(*form, "Otwórz dokument")->isEnabled());
    EXPECT_FALSE(form->OpenDocument());
    EXPECT_EQ(form->StatusText(), CfU("Wskaż na liście wpis dokumentu."));
    int documentTask = 0;
    for (const TCorrectionTask& t : form->Tasks())
        if (t.SourceId == 7)
            documentTask = t.Id;
    ASSERT_TRUE(form->FocusTask(documentTask));
    EXPECT_TRUE(CorrButton(*form, "Otwórz dokument")->isEnabled());
    EXPECT_TRUE(form->OpenDocument());
    EXPECT_EQ(opened, std::vector<qint32>{7});
    // Opening reloads the list, and the focus has to come back to the same task.
    EXPECT_EQ(form->FocusedTaskId(), documentTask);
    // The opener holds this flag by reference, so the same form now meets a failing one. Its
    // message goes to the status unchanged.
    fail = true;
    EXPECT_FALSE(form->OpenDocument());
    EXPECT_EQ(form->StatusText(), CfU("Dokument usunięty."));
    EXPECT_TRUE(form->StatusIsError());
}

TEST(CorrectionsFormTest, QuietRefreshWithoutChangesKeepsTheStatus)
{
    auto store = SampleStore();
    auto form = CorrectionsWindow(*store);
    form->SetStatus(QStringLiteral("poprzedni"));
    // A quiet refresh that finds nothing has no text to show and leaves the status alone; the same
    // refresh asked for by the user reports that nothing changed.
    EXPECT_TRUE(form->RefreshTasks(true));
    EXPECT_EQ(form->StatusText(), QStringLiteral("poprzedni"));
    EXPECT_TRUE(form->RefreshTasks(false));
    EXPECT_EQ(form->StatusText(), CfU("Odświeżono listę - bez zmian w ewidencjach."));
}

TEST(CorrectionsFormTest, ReasonDialogRefusesBlanksAndTrims)
{
    TfrmCorrectionReason form(nullptr, QStringLiteral("Oznacz jako zrobione"), QStringLiteral("Firma"), QStringLiteral("info"),
                              QStringLiteral("Oznacz jako zrobione"));
    form.ReasonMemo()->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(form.Accept());
    EXPECT_EQ(form.StatusText(), CfU("Podaj powód."));
    // The memo itself cuts the text to the 1000 characters the dialog allows, so 1200 typed
    // characters never reach Accept.
    form.ReasonMemo()->setPlainText(QString(1200, u'x'));
    EXPECT_EQ(form.ReasonMemo()->toPlainText().size(), 1000);
    form.ReasonMemo()->setPlainText(QStringLiteral(" powód "));
    EXPECT_TRUE(form.Accept());
    EXPECT_EQ(form.Reason(), QStringLiteral("powód"));
}

TEST(CorrectionsFormTest, ATaskIsMarkedAsDoneWithItsReasonByKeysAlone)
{
    auto store = SampleStore();
    // The real reason dialog: only the keys answer it.
    TfrmCorrections form;
    form.ReportProc = nullptr;
    form.Initialize(store->Repo.get(), &store->Db.Connection(), store->Company, QStringLiteral("admin"), true, true);
    form.show();
    // QApplication::focusWidget, which the steps below check, is set only while a window of the
    // program is active.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TGridTableView* grid = CorrGrid(form);
    grid->setFocus();
    int aprilId = 0;
    for (const TCorrectionTask& t : form.Tasks())
        if (t.Month == 4)
            aprilId = t.Id;
    ASSERT_NE(aprilId, 0);

    const auto listHasKeys = [&] { return WindowHasKeys(&form); };
    // The focus is looked for among the grid's children, because the widget that takes the keys
    // sits inside it.
    const auto gridHasKeys = [&] { return listHasKeys() && grid->isAncestorOf(QApplication::focusWidget()); };
    std::vector<int> visited;
    TKeyScript script;
    // The Alt key of the check box unticks it, and the next step waits for the 4 tasks that show
    // the filter is off.
    script.Then("the list", gridHasKeys, [&] { AltFor(&form, QStringLiteral("Tylko do zrobienia")); });
    script.Then("the closed task listed", [&] { return listHasKeys() && form.Tasks().size() == 4; }, [&] {
        // The letter left the keys on the box: Space ticks it back.
        ASSERT_EQ(QApplication::focusWidget(), WindowPart<QCheckBox>(&form, QStringLiteral("Tylko do zrobienia")));
        PressKey(Qt::Key_Space);
    });
    script.Then("only open tasks again", [&] { return listHasKeys() && form.Tasks().size() == 3 && form.OpenOnly(); }, [&] {
        // The number of Tab presses is limited, so a broken tab order ends in the message below
        // and not in an endless loop.
        for (int i = 0; i < 12 && !grid->isAncestorOf(QApplication::focusWidget()); ++i)
            PressKey(Qt::Key_Tab);
        ASSERT_TRUE(grid->isAncestorOf(QApplication::focusWidget())) << "Tab never reached the list";
        PressKey(Qt::Key_Home, Qt::ControlModifier);
        // Three periods with one task each make six displayed rows, so April, the last one, is
        // five steps down from the top; eight leaves some room. Group rows give the id 0 and are
        // not recorded as visited.
        for (int i = 0; i < 8 && form.FocusedTaskId() != aprilId; ++i) {
            PressKey(Qt::Key_Down);
            if (form.FocusedTaskId() != 0 && (visited.empty() || visited.back() != form.FocusedTaskId()))
                visited.push_back(form.FocusedTaskId());
        }
        ASSERT_EQ(form.FocusedTaskId(), aprilId);
        EXPECT_EQ(form.SelectedTaskIds(), std::vector<int>{aprilId}) << "the arrows select the row they reach";
        AltFor(&form, QStringLiteral("Oznacz jako zrobione..."));
    });
    script.Then("the reason", [] { return Modal<TfrmCorrectionReason>() != nullptr; }, [] {
        TypeText(QStringLiteral("zrobione ręcznie w kwietniu"));
        AltFor(Modal<TfrmCorrectionReason>(), QStringLiteral("Oznacz jako zrobione"));
    });
    script.Then("the list again", listHasKeys, [] {});
    // Run returns the name of the step it could not get past, or an empty text when the script
    // reached its end.
    const QString stuck = script.Run(20000);
    EXPECT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ", status " << form.StatusText().toStdString();

    // The arrows went through the other open tasks before April.
    EXPECT_GE(visited.size(), 2u);
    // Read back from the repository because a dismissed task has already left the open-only list
    // of the form.
    const TCorrectionTask april = store->Repo->Load(aprilId);
    EXPECT_EQ(april.State, TCorrectionState::cstDismissed);
    EXPECT_EQ(april.CloseNote, CfU("zrobione ręcznie w kwietniu"));
    EXPECT_EQ(april.ClosedBy, QStringLiteral("admin"));
    EXPECT_EQ(store->Repo->OpenCount(store->CompanyId), 2);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Oznaczono jako zrobione: 1."));
    EXPECT_EQ(form.Tasks().size(), 2u);
}
