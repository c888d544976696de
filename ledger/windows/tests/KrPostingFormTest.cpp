/*
 * Drives the period posting window over a test database and a fake source of invoices. A test
 * opens the window on the shared fixture, prepares a plan, usually tries to execute it, and
 * compares the window's texts and buttons with row counts in kr_dokument. The window works on the
 * same Source, Store and Books objects as the test, so an invoice or a posted document can be
 * changed while the window is open, and the next PreparePlan picks the change up. Preparing has to
 * come before executing, and choosing another period drops the plan.
 */
#include "KrSchemeWindowsFixture.h"
#include "ledger/posting/tests/KrFakeDocumentSource.h"
#include "ledger/posting/uKrPostingStoreJournal.h"
#include "ledger/posting/uKrSchemeTemplates.h"
#include "ledger/windows/uKrPostingForm.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "platform/testing/QtPrinters.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Takes the built-in sales sample and replaces only its id and number, so several invoices can
// stand in one source: id 2 gives FV/2/2025. The year in the number is fixed text and does not
// follow ADate.
TKrSourceDocument KrPostingInvoice(qint32 AId, TDateTime ADate)
{
    TKrSourceDocument d = TKrStandardSchemes::BuiltInSample(kskSalesInvoice, ADate);
    d.Id = AId;
    d.Number = QStringLiteral("FV/%1/2025").arg(AId);
    return d;
}

// A company whose year 2025 has the trade chart and the standard schemes; today is 15.03.2025; one sales
// invoice of 10.03.2025 in the fake module.
struct TKrPostingFormBase : TKrSchemeTablesBase {
    // The members are built in this order after the base struct: Journal needs the address of
    // Books from the base, and Store below needs the address of Journal. Moving Store above
    // Journal would hand it an object not yet constructed.
    TKrJournalRepository Journal{&Books};
    TKrYear Year;
    // Shared with the windows that Open creates, so a test can add or change Documents after the
    // window exists.
    std::shared_ptr<TKrFakeDocumentSource> Source = std::make_shared<TKrFakeDocumentSource>();
    std::shared_ptr<TKrJournalPostingStore> Store = std::make_shared<TKrJournalPostingStore>(&Journal, krkRed);

    TKrPostingFormBase()
    {
        // The base constructor sets up only the scheme tables, so the journal's schema is created
        // here, before the tests count or post documents.
        Journal.CreateSchema();
        // Applies the trade chart as well, through the default argument of AddYear.
        Year = AddYear();
        Schemes.InstallStandardSchemes(Company.Id, QStringLiteral("test"));
        Source->Documents = {KrPostingInvoice(1, EncodeDate(2025, 3, 10))};
    }
    // Each call makes a separate window over the same books, source and store; only the rights
    // differ between calls. The window gets plain pointers to Books and Schemes, so it must not
    // outlive this struct.
    std::unique_ptr<TfrmKrPosting> Open(const TKrSchemeAccess& AAccess = KrSchemeFullAccess)
    {
        return std::make_unique<TfrmKrPosting>(nullptr, &Books, &Schemes, Company, AAccess, TKrDocumentSources{Source}, Store,
                                               std::make_shared<TKrSampleDictionary>());
    }
    // Reads column 0 of the first row, so the query has to return one number, as SELECT COUNT(*)
    // does. It asks the database directly and therefore checks what was stored, not what the
    // window shows.
    qint64 Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInt64();
    }
};

class KrPostingFormTest : public ::testing::Test, protected TKrPostingFormBase {
protected:
    // Runs after the test body while the fixture's members still exist. The next test builds a new
    // fixture, whose base registers the migrations again.
    void TearDown() override { UnregisterKrJournalModule(); }
};

} // namespace

TEST_F(KrPostingFormTest, PeriodIsPlannedPostedIntoTheBufferAndThenUnchanged)
{
    auto form = Open();
    EXPECT_EQ(form->YearCombo()->currentText(), Year.DisplayName());
    TKrPeriod period;
    ASSERT_TRUE(form->SelectedPeriod(period));
    // The fixture's clock stands at 15.03.2025, hence month 3.
    EXPECT_EQ(period.Number, 3) << "the month of today";
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Wybierz okres i przygotuj plan."));
    EXPECT_TRUE(form->PrepareButton()->isEnabled());
    EXPECT_FALSE(form->ExecuteButton()->isEnabled());
    EXPECT_FALSE(form->ExecutePlan()) << "nothing prepared";

    ASSERT_TRUE(form->PreparePlan());
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Dokumentów: 1 - nowe: 1, odświeżenie: 0, poprawione ręcznie: 0, "
                                                           "zmienione po zatwierdzeniu: 0, usunięte: 0, błędy: 0, bez zmian: 0."));
    EXPECT_EQ(form->SummaryLabel()->toolTip(), form->SummaryLabel()->text());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Plan okresu ") + period.Caption() + QStringLiteral(": do wykonania 1 pozycji."));
    // Columns of the plan grid used here: 1 holds the action, 4 the number of the source document
    // and 10 the result, which is read after execution.
    ASSERT_EQ(GridRowCount(form->PlanView()), 1);
    EXPECT_EQ(GetGridValue(form->PlanView(), 0, 1).toString(), QStringLiteral("Nowy dekret"));
    EXPECT_EQ(GetGridValue(form->PlanView(), 0, 4).toString(), QStringLiteral("FV/1/2025"));
    form->PlanView()->FocusRecord(0);
    // At least one debit and one credit entry are expected, hence a lower bound of two instead of
    // an exact count.
    EXPECT_GE(GridRowCount(form->EntriesView()), 2) << "the proposed document of the focused item";
    EXPECT_TRUE(form->ExecuteButton()->isEnabled());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument")), 0) << "planning writes nothing";

    ASSERT_TRUE(form->ExecutePlan());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaksięgowano: nowe 1, odświeżone 0, storno i nowy dekret 0, usunięte z bufora 0, storno 0."));
    EXPECT_FALSE(form->StatusIsError());
    // The two counts belong together: one row with stan = 1 and one row in total mean that no
    // document in another state was written.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE stan = 1")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument")), 1);
    EXPECT_TRUE(GetGridValue(form->PlanView(), 0, 10).toString().startsWith(QStringLiteral("Utworzono dokument w buforze")));
    // An executed plan leaves nothing to do, so the button goes off although the rows stay visible
    // with their results.
    EXPECT_FALSE(form->ExecuteButton()->isEnabled());

    // The second plan compares the same, unchanged invoice with the document just posted, so its
    // only item has nothing to carry out.
    ASSERT_TRUE(form->PreparePlan());
    EXPECT_EQ(GetGridValue(form->PlanView(), 0, 1).toString(), QStringLiteral("Bez zmian"));
    EXPECT_FALSE(form->ExecuteButton()->isEnabled());

    // Another period clears the plan.
    form->SelectPeriod(Year.Id, 4);
    EXPECT_FALSE(form->Prepared());
    EXPECT_EQ(GridRowCount(form->PlanView()), 0);
}

TEST_F(KrPostingFormTest, WithoutTheAddRightOfTheJournalThePlanIsOnlyShown)
{
    // The last set of rights decides about planning: with {upView} the plan can be prepared, with
    // the empty set used further down it cannot. Posting needs upAdd, which is absent here.
    const TKrSchemeAccess viewOnly{QStringLiteral("ewa"), {upView}, {upView}};
    auto form = Open(viewOnly);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Tylko podgląd planu - zaksięgowanie wymaga prawa „Księgi rachunkowe - dokumenty "
                                                 "księgowe i dekretacja” (dodawanie)."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_FALSE(form->RefreshEditedCheck()->isEnabled());
    EXPECT_FALSE(form->ReverseCheck()->isEnabled());
    ASSERT_TRUE(form->PreparePlan());
    EXPECT_FALSE(form->ExecuteButton()->isEnabled());
    // Called directly, past the disabled button, to show that the method refuses as well. A plan
    // with one new item is ready at this point, so the refusal does not come from a missing plan.
    EXPECT_FALSE(form->ExecutePlan());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument")), 0);

    // Without the view right there is no plan either.
    const TKrSchemeAccess none{QStringLiteral("ewa"), {upView}, {}};
    auto blind = Open(none);
    EXPECT_FALSE(blind->PrepareButton()->isEnabled());
    EXPECT_FALSE(blind->PreparePlan());
}

TEST_F(KrPostingFormTest, OptionsDecideWhatIsCarriedOut)
{
    // Both invoices fall in March 2025, the period the window selects by itself, so one plan
    // covers them.
    Source->Documents << KrPostingInvoice(2, EncodeDate(2025, 3, 12));
    auto form = Open();
    ASSERT_TRUE(form->PreparePlan());
    ASSERT_TRUE(form->ExecutePlan());
    // Document 1: its buffer document corrected by hand; document 2: approved. Then both sources change.
    TKrPostedDocument posted;
    // Finds the journal document by company, source kind and source id; the ids 1 and 2 are those
    // given to KrPostingInvoice.
    ASSERT_TRUE(Store->FindBySource(Company.Id, kskSalesInvoice, 1, posted));
    TKrDocument edited = Journal.GetDocument(posted.DocumentId);
    // This flag, together with the changed source below, is what the second plan reports as
    // kpaRefreshEdited.
    edited.Edited = true;
    edited.Description = QStringLiteral("Poprawione ręcznie");
    Journal.Save(edited, QStringLiteral("anna"));
    ASSERT_TRUE(Store->FindBySource(Company.Id, kskSalesInvoice, 2, posted));
    const qint32 approved = posted.DocumentId;
    Journal.Approve(approved, QStringLiteral("anna"));
    // A different description is enough for the plan to treat the source as changed. Index 0 is
    // invoice 1 with the edited document, index 1 is invoice 2 with the approved one.
    Source->Documents[0].Description = QStringLiteral("Zmieniony opis 1");
    Source->Documents[1].Description = QStringLiteral("Zmieniony opis 2");

    ASSERT_TRUE(form->PreparePlan());
    ASSERT_EQ(form->Plan().Items.size(), 2);
    EXPECT_EQ(form->Plan().Items.at(0).Action, kpaRefreshEdited);
    EXPECT_EQ(form->Plan().Items.at(1).Action, kpaReplace);
    // The plan holds two items, yet the status counts 0 to carry out, because each of them waits
    // for an option that is still off.
    EXPECT_EQ(form->StatusText(), QStringLiteral("Plan okresu ") + form->PeriodCombo()->currentText() +
                                      QStringLiteral(": do wykonania 0 pozycji."));
    EXPECT_FALSE(form->ExecuteButton()->isEnabled());
    form->RefreshEditedCheck()->setChecked(true);
    EXPECT_TRUE(form->ExecuteButton()->isEnabled());
    // The options are tried one at a time, and each alone enables the button. Only the storno
    // option stays on, so the execution below touches invoice 2 and leaves the hand-corrected
    // document alone.
    form->RefreshEditedCheck()->setChecked(false);
    form->ReverseCheck()->setChecked(true);
    EXPECT_TRUE(form->ExecuteButton()->isEnabled());

    // The storno is asked for with its count; No changes nothing.
    const qint64 documents = Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument"));
    QString asked;
    // Confirm gives access to the callback that asks the user, so the test can record the question
    // and answer it. Returning false stands for No.
    form->Confirm() = [&](const QString& AText) {
        asked = AText;
        return false;
    };
    EXPECT_FALSE(form->ExecutePlan());
    EXPECT_EQ(asked, QStringLiteral("Zostanie utworzonych dokumentów storna: 1 (dekrety zatwierdzone ze zmienionych albo usuniętych "
                                    "źródeł). Zaksięgować plan?"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument")), documents);

    form->Confirm() = [](const QString&) { return true; };
    ASSERT_TRUE(form->ExecutePlan());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaksięgowano: nowe 0, odświeżone 0, storno i nowy dekret 1, usunięte z bufora 0, storno 0."));
    // The approved document stays in the table; the storno and the new document are added to it,
    // which makes two more rows.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument")), documents + 2) << "a storno and a new document";
    EXPECT_FALSE(form->ExecuteButton()->isEnabled()) << "the hand-corrected one waits for its option";
    // No new PreparePlan is needed: the item left over from the executed plan becomes available as
    // soon as its option is switched on.
    form->RefreshEditedCheck()->setChecked(true);
    EXPECT_TRUE(form->ExecuteButton()->isEnabled());
}

TEST_F(KrPostingFormTest, YearsPeriodsAndArguments)
{
    // A closed month is offered with its mark; a day outside every year takes the last year and its first month.
    for (const TKrPeriod& p : Books.GetPeriods(Year.Id))
        if (p.Number == 1)
            Books.SetPeriodClosed(p.Id, true, QStringLiteral("test"));
    // The clock is moved before Open, so the window makes its first choice of period with the new
    // date. The only year is 2025, so June 2026 leads to month 1 of 2025, not to month 6.
    Books.SetClock([] { return EncodeDate(2026, 6, 1); });
    auto form = Open();
    TKrPeriod period;
    ASSERT_TRUE(form->SelectedPeriod(period));
    EXPECT_EQ(period.Number, 1);
    EXPECT_EQ(period.YearId, Year.Id);
    EXPECT_EQ(form->PeriodCombo()->count(), 12) << "months only: no opening or closing period";
    EXPECT_EQ(form->PeriodCombo()->currentText(), period.Caption() + QStringLiteral(" (zamknięty)"));
    EXPECT_TRUE(form->PrepareButton()->isEnabled()) << "a closed month can be planned";

    // Same books, rights and store as before; only the list of sources is empty, so the message
    // can come from nothing else.
    auto empty = std::make_unique<TfrmKrPosting>(nullptr, &Books, &Schemes, Company, KrSchemeFullAccess, TKrDocumentSources{}, Store,
                                                 std::make_shared<TKrSampleDictionary>());
    // The disabled "Przygotuj plan" says why: in the status line, the summary and its hint.
    const QString why = QStringLiteral("„Przygotuj plan” jest niedostępne: żaden moduł programu nie zarejestrował źródła "
                                       "dokumentów do dekretacji (faktur, zakupów, wyciągów).");
    EXPECT_EQ(empty->StatusText(), why);
    EXPECT_TRUE(empty->StatusIsError());
    EXPECT_FALSE(empty->PrepareButton()->isEnabled());
    EXPECT_EQ(empty->SummaryLabel()->text(), why);
    EXPECT_EQ(empty->PrepareButton()->toolTip(), why);

    // Each row withholds one dependency and keeps the other, so the expected message names exactly
    // the one that is absent.
    const struct {
        bool Books, Store;
        const char* Message;
    } cases[] = {
        {false, true, "Okno „Zaksięguj okres” wymaga repozytoriów ksiąg i schematów."},
        {true, false, "Okno „Zaksięguj okres” wymaga magazynu dokumentów księgowych."},
    };
    for (const auto& c : cases) {
        try {
            TfrmKrPosting f(nullptr, c.Books ? &Books : nullptr, &Schemes, Company, KrSchemeFullAccess, {}, c.Store ? Store : nullptr,
                            nullptr);
            // ADD_FAILURE records the failure and lets the loop go on to the next row, where FAIL
            // would leave the test.
            ADD_FAILURE() << "created without " << c.Message;
        } catch (const EArgumentNilException& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
}

// Prepares the plan first, so the window is checked with rows in its grids. The base is handed
// over together with the form because the form was given pointers into it.
ARDENO_APP_WINDOW(KrPostingForm, [] {
    auto base = std::make_shared<TKrPostingFormBase>();
    auto form = base->Open();
    form->PreparePlan();
    return AppWindowSample(std::move(form), base);
});
