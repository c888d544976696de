// The recurring-invoice windows: the due list issuing, e-mailing and sending, and the templates list.

#include "InvoiceKsefFakes.h"
#include "db/uAppDateText.h"
#include "invoices/windows/ufrmRecurringDue.h"
#include "invoices/windows/ufrmRecurringInvoices.h"
#include "invoices/windows/ufrmRecurringTemplate.h"
#include "ui/uAppListFilters.h"

#include <QLabel>
#include <QSemaphore>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Every template here is made from one issued invoice, saved through the repository and then read
// by the window under test. Templates must therefore be saved before a window loads its list. The
// due windows work on 15 March 2026, five days after the default first issue.
class RecurringWindowsTest : public ::testing::Test {
protected:
    TInvoiceWindowsBase Base;
    // The initializer calls Base, and members are initialized in the order of declaration, so this
    // line has to stay below it.
    int Source = Base.IssuedInvoice();

    // A template due once on 10 March 2026 (or monthly since AFirst).
    TRecurringTemplate Template(const QString& AName, bool ASendKsef = false, TDateTime AFirst = EncodeDate(2026, 3, 10))
    {
        TRecurringTemplate t = TfrmRecurringTemplate::FromInvoice(&Base.Recurring, Source);
        t.Name = AName;
        t.FirstDate = AFirst;
        // The issue day matches the 10th used in the first dates. On 15 March a template starting
        // 10.03 has one due period, and one starting 10.01 has three: January, February and March.
        t.IssueDay = 10;
        t.LastDate = TRecurringSchedule::EndlessDate();
        t.SendKsef = ASendKsef;
        // Save() fills in the id of the new template, which is why the saved copy is returned and
        // can be used for pausing or selecting.
        Base.Recurring.Save(t, QStringLiteral("jan"));
        return t;
    }
    std::unique_ptr<TfrmRecurringDue> OpenDue(bool ACanEdit = true)
    {
        auto form = std::make_unique<TfrmRecurringDue>(nullptr, &Base.Invoices, Base.Company(), ACanEdit, QStringLiteral("jan"),
                                                       EncodeDate(2026, 3, 15));
        // The list is a snapshot of this moment. Later changes to a template do not reach the
        // loaded rows, which the failed-row test relies on.
        form->LoadDue(EncodeDate(2026, 3, 15));
        return form;
    }
};

} // namespace

TEST_F(RecurringWindowsTest, IssuingGoesOnPastAFailedRowAndReportsIt)
{
    Template(QStringLiteral("Abonament A"));
    const TRecurringTemplate paused = Template(QStringLiteral("Abonament B"));
    Template(QStringLiteral("Abonament C"));
    auto form = OpenDue();
    ASSERT_EQ(form->Items().size(), 3);
    EXPECT_EQ(form->StatusText(), Utf8("Faktury do wystawienia na 15.03.2026 (także zaległe): 3."));
    EXPECT_TRUE(form->IsChecked(0) && form->IsChecked(1) && form->IsChecked(2));
    EXPECT_TRUE(form->SummaryLabel()->text().startsWith(QStringLiteral("Zaznaczone: 3 z 3, brutto ")));
    // The row is looked up by template id, so the test does not depend on the order of the due
    // list.
    int row = -1;
    for (int i = 0; i < form->Items().size(); ++i)
        if (form->Items().at(i).Template.Id == paused.Id)
            row = i;
    ASSERT_GE(row, 0);
    // Pausing after loading leaves the row ticked in the window while the repository refuses it.
    // This makes one issue of three fail.
    Base.Recurring.SetActive(paused.Id, false, QStringLiteral("jan"));

    // The result counts issued invoices and not processed rows: three ticked, one failed, so 2.
    EXPECT_EQ(form->IssueChecked(), 2);
    EXPECT_EQ(form->StatusText(), Utf8("Wystawiono faktury: 2, błędy: 1 (opis w kolumnie „Wynik”)."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->RowResult(row).startsWith(Utf8("Błąd: "))) << form->RowResult(row).toStdString();
    // The failed row is unticked too and keeps its error text, so a second click cannot repeat any
    // of the three.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(form->IsChecked(i)) << i;
        EXPECT_FALSE(form->RowResult(i).isEmpty()) << i;
    }
    EXPECT_FALSE(form->IssueButton()->isEnabled()) << "processed rows are never issued again from this list";
    EXPECT_EQ(form->IssueChecked(), 0);
    EXPECT_EQ(form->StatusText(), Utf8("Zaznacz faktury do wystawienia."));
}

TEST_F(RecurringWindowsTest, KsefWithoutAnOutboxIsReportedAfterTheIssue)
{
    Template(QStringLiteral("Abonament KSeF"), true);
    auto form = OpenDue();
    // The invoice is issued even though it cannot be sent. EnableKsef() was not called, so the
    // status directs the user to the invoice list and is marked as an error despite the successful
    // issue.
    ASSERT_EQ(form->IssueChecked(), 1);
    EXPECT_EQ(form->StatusText(),
              Utf8("Wystawiono faktury: 1. Wysyłka do KSeF niedostępna w tym oknie - wyślij faktury z listy faktur."));
    EXPECT_TRUE(form->StatusIsError());
}

TEST_F(RecurringWindowsTest, ClosingWaitsForABackgroundSend)
{
    Template(QStringLiteral("Abonament KSeF"), true);
    auto form = OpenDue();
    form->show();
    TInvoiceFakeGateway* gateway = new TInvoiceFakeGateway;
    // With Hold set the fake send waits on its semaphore, which keeps the window busy for as long
    // as the test needs.
    gateway->Hold = true;
    // The shared pointer owns the gateway. The raw pointer is kept to reach the fake's own
    // members, and the factory below hands out this same object.
    std::shared_ptr<IKsefInvoiceGateway> held(gateway);
    TInvoiceFakeOutbox outbox{Base};
    form->EnableKsef(&outbox, QStringLiteral("TEST"), [held] { return held; });
    form->CanSend() = true;
    // Issuing returns while the send is still running: the document is already prepared in the
    // outbox, but its result has not been applied.
    ASSERT_EQ(form->IssueChecked(), 1);
    EXPECT_TRUE(form->Busy());
    EXPECT_EQ(outbox.Prepared.size(), 1);
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral(" Trwa wysyłka do KSeF...")));
    // Closing is refused while the send runs; the window stays visible and says why.
    form->CloseButton()->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->StatusText(), Utf8("Trwa wysyłka do KSeF - zaczekaj na zakończenie."));
    EXPECT_TRUE(form->StatusIsError());
    gateway->Release.release();
    // This wait keeps processing events, so the background result can reach the form. A blocking
    // wait would hold up the thread that has to receive it. After 5 seconds the test fails instead
    // of hanging.
    QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 5000);
    EXPECT_EQ(outbox.Applied, 1);
    EXPECT_EQ(gateway->Finished, 1);
    EXPECT_TRUE(form->KsefStatus().startsWith(QStringLiteral("KSeF: ")));
}

TEST_F(RecurringWindowsTest, WithoutTheEditRightTheListOnlyPreviews)
{
    Template(QStringLiteral("Abonament"));
    auto form = OpenDue(false);
    EXPECT_FALSE(form->IssueButton()->isEnabled());
    EXPECT_TRUE(form->PreviewButton()->isEnabled());
    QString shown;
    // The replaced viewer receives the invoice instead of opening a window. value(0) gives an
    // empty line when there are none, so a missing line fails the check below rather than
    // crashing.
    form->Viewer() = [&](const TInvoice& AInvoice) { shown = AInvoice.Lines.value(0).Name; };
    EXPECT_TRUE(form->Preview(0));
    EXPECT_FALSE(shown.isEmpty());
    // The row is ticked or not, but without the right nothing is issued even when the method is
    // called directly.
    EXPECT_EQ(form->IssueChecked(), 0);
}

TEST_F(RecurringWindowsTest, PausingATemplateTurnsItsButtonToResume)
{
    Template(QStringLiteral("Abonament A"));
    const TRecurringTemplate b = Template(QStringLiteral("Abonament B"));
    TfrmRecurringInvoices form(nullptr, &Base.Invoices, Base.Company(), true, QStringLiteral("jan"));
    // The clock has to be set before loading, because the number of due templates in the status is
    // worked out for its date: both first issues of 10 March are due on the 15th.
    form.Clock() = [] { return EncodeDate(2026, 3, 15); };
    form.LoadTemplates(b.Id);
    EXPECT_EQ(form.StatusText(), Utf8("Szablony z fakturami do wystawienia (także zaległymi): 2 - „Do wystawienia...”."));
    ASSERT_EQ(form.Items().at(form.SelectedIndex()).Template.Id, b.Id);
    EXPECT_EQ(form.ActiveButton()->text(), QStringLiteral("Wstrzymaj"));
    form.ActiveButton()->click();
    // The button follows the state of the selected template, so the selection must survive the
    // reload after pausing. Otherwise the next click could act on another template.
    EXPECT_EQ(form.ActiveButton()->text(), Utf8("Wznów"));
    EXPECT_EQ(form.StatusText(), Utf8("Wstrzymano szablon Abonament B."));
    EXPECT_EQ(form.Items().at(form.SelectedIndex()).Template.Id, b.Id);
    EXPECT_EQ(TfrmRecurringInvoices::StateText(form.Items().at(form.SelectedIndex())), QStringLiteral("wstrzymany"));

    int dueOpened = 0;
    // The replacement only counts calls, so the test checks the button without opening the due
    // window.
    form.DueEditor() = [&] { ++dueOpened; };
    form.DueButton()->click();
    EXPECT_EQ(dueOpened, 1);

    TfrmRecurringInvoices readOnly(nullptr, &Base.Invoices, Base.Company(), false, QStringLiteral("jan"));
    readOnly.LoadTemplates(0);
    EXPECT_FALSE(readOnly.NewButton()->isEnabled());
    EXPECT_FALSE(readOnly.ActiveButton()->isEnabled());
    EXPECT_FALSE(readOnly.DeleteButton()->isEnabled());
    // Editing and the due list stay available without the right, since both windows have a
    // read-only mode.
    EXPECT_TRUE(readOnly.EditButton()->isEnabled());
    EXPECT_TRUE(readOnly.DueButton()->isEnabled());
}

TEST_F(RecurringWindowsTest, DeletingAsksWithNoAsTheDefault)
{
    const TRecurringTemplate a = Template(QStringLiteral("Abonament A"));
    Template(QStringLiteral("Abonament B"));
    TfrmRecurringInvoices form(nullptr, &Base.Invoices, Base.Company(), true, QStringLiteral("jan"));
    form.LoadTemplates(a.Id);
    // It starts as true so that the check fails if the question is never asked.
    bool defaultYes = true;
    form.ConfirmFunc() = [&](const QString&, const QString&, bool ADefaultYes, const QString&) {
        defaultYes = ADefaultYes;
        // Answering yes lets the deletion go on although the default offered is no.
        return true;
    };
    form.DeleteButton()->click();
    EXPECT_FALSE(defaultYes);
    ASSERT_EQ(form.Items().size(), 1);
    // The selection moves to the remaining template, so the buttons still have a row to act on.
    EXPECT_EQ(form.SelectedIndex(), 0);
    EXPECT_EQ(form.StatusText(), Utf8("Usunięto szablon Abonament A (wystawione faktury zostały)."));
}

TEST_F(RecurringWindowsTest, OnlyTheCurrentPeriodIsTicked)
{
    // Due since January: January and February are overdue, March is the current period.
    Template(QStringLiteral("Abonament"), false, EncodeDate(2026, 1, 10));
    Template(QStringLiteral("Serwis"));
    auto form = OpenDue();
    // Three periods of the first template and one of the second give four rows. The two overdue
    // ones are listed but left for the user to tick.
    ASSERT_EQ(form->Items().size(), 4);
    QStringList ticked;
    for (int i = 0; i < form->Items().size(); ++i)
        if (form->IsChecked(i))
            ticked << form->Items().at(i).Template.Name + QLatin1Char(' ') + DateToText(form->Items().at(i).Occurrence.IssueDate);
    // Sorting makes the comparison independent of the order in which the rows are listed.
    ticked.sort();
    EXPECT_EQ(ticked, (QStringList{QStringLiteral("Abonament 10.03.2026"), QStringLiteral("Serwis 10.03.2026")}));
    EXPECT_TRUE(form->SummaryLabel()->text().startsWith(QStringLiteral("Zaznaczone: 2 z 4"))) << form->SummaryLabel()->text().toStdString();
}
