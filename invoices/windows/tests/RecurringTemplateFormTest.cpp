// The recurring template window: a new template, the cycle and end-date editors, the source invoice with
// its line names, the schedule line, saving, and the read-only form.

#include "InvoiceWindowsFixture.h"
#include "invoices/windows/ufrmRecurringTemplate.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppListFilters.h"

#include <QCheckBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Each test gets its own base of repositories and opens the real form on it, so whatever the form
// saves can be read back through the same repository. The date handed to the form is fixed, which
// makes the overdue and coming issues in the expected texts reproducible.
class RecurringTemplateFormTest : public ::testing::Test {
protected:
    // The form receives a pointer to the repository inside this member. Forms are locals of the
    // test body, so they are destroyed before the fixture and its base.
    TInvoiceWindowsBase Base;

    // Expected schedules hang on this day: a first issue on 10 January is already overdue, one on
    // 15 January is due today, and one on 10 February is still to come.
    static TDateTime Today() { return EncodeDate(2026, 1, 15); }
    // The defaults give an empty template with the right to edit. A stored template has to be
    // loaded or saved by the caller first, because the form takes the template itself and not its
    // id.
    std::unique_ptr<TfrmRecurringTemplate> Open(const TRecurringTemplate& ATemplate = {}, bool ACanEdit = true)
    {
        auto form = std::make_unique<TfrmRecurringTemplate>(nullptr, &Base.Recurring, ATemplate, ACanEdit, QStringLiteral("jan"), Today());
        form->show();
        return form;
    }
    // In the lines grid column 2 holds the name with its placeholders and column 3 the same name
    // filled for the nearest occurrence. Rows count from 0, while stored line names are keyed by
    // line number from 1.
    static QString LineCell(TfrmRecurringTemplate& AForm, int ARow, int AColumn) { return GetGridValue(AForm.LinesView(), ARow, AColumn).toString(); }
    // The position in Sources() is also the index in the source combo, so the result can be passed
    // to both. It is -1 when the invoice is not offered, hence the callers assert the index before
    // using it.
    int SourceIndex(TfrmRecurringTemplate& AForm, int AInvoiceId)
    {
        for (int i = 0; i < AForm.Sources().size(); ++i)
            if (AForm.Sources()[i].Id == AInvoiceId)
                return i;
        return -1;
    }
};

} // namespace

TEST_F(RecurringTemplateFormTest, ANewTemplateOpensWithoutEndAndShowsItsSchedule)
{
    TRecurringTemplate t;
    t.FirstDate = EncodeDate(2026, 1, 10);
    t.IssueDay = 10;
    auto form = Open(t);
    EXPECT_EQ(form->SubtitleText(), QStringLiteral("Nowy szablon"));
    EXPECT_TRUE(form->NoEndCheck()->isChecked());
    // No end is shown as an empty, disabled date editor, while the template itself carries a
    // special endless date, checked at the end of this test.
    EXPECT_FALSE(form->LastDateEdit()->Date().isValid());
    EXPECT_FALSE(form->LastDateEdit()->isEnabled());
    EXPECT_EQ(form->InitialFocus(), form->NameEdit());
    // Without a source the schedule shows although the template is not valid yet: 10 January is overdue.
    EXPECT_EQ(form->ScheduleLabel()->text(),
              Utf8("Zaległe: 1. Najbliższe wystawienia: 10.02.2026 (luty 2026), 10.03.2026 (marzec 2026), 10.04.2026 (kwiecień 2026)."));
    SaveScreenshot(form.get(), QStringLiteral("RecurringTemplateNew"));

    // Unchecking "Bez końca" proposes a year after the first issue.
    form->NoEndCheck()->setChecked(false);
    EXPECT_TRUE(form->LastDateEdit()->isEnabled());
    // The proposal is counted from the first date and not from today: 10.01.2026 gives 10.01.2027,
    // although the form was opened on 15 January.
    EXPECT_EQ(form->LastDateEdit()->Date(), QDate(2027, 1, 10));
    EXPECT_EQ(form->Template().LastDate, EncodeDate(2027, 1, 10));
    form->NoEndCheck()->setChecked(true);
    // Ticking the box again must discard the proposed date, otherwise the template would silently
    // stop after a year.
    EXPECT_EQ(form->Template().LastDate, TRecurringSchedule::EndlessDate());
}

TEST_F(RecurringTemplateFormTest, TheCycleDecidesTheMonths)
{
    auto form = Open();
    // The enum value is used as the combo index, so the entries have to stay in the order of
    // TRecurringCycle.
    form->CycleCombo()->setCurrentIndex(static_cast<int>(TRecurringCycle::rcMonths));
    EXPECT_TRUE(form->MonthsEdit()->isEnabled());
    TypeInto(form->MonthsEdit(), QStringLiteral("2"));
    EXPECT_EQ(form->Template().Months, 2);
    form->CycleCombo()->setCurrentIndex(static_cast<int>(TRecurringCycle::rcQuarter));
    // A fixed cycle overrides the typed number: the 2 entered above becomes 3 for a quarter, and
    // the editor is locked so that cycle and months cannot disagree.
    EXPECT_EQ(form->MonthsEdit()->AsDouble(), 3);
    EXPECT_FALSE(form->MonthsEdit()->isEnabled());
    EXPECT_EQ(form->Template().Cycle, TRecurringCycle::rcQuarter);
    EXPECT_EQ(form->Template().Months, 3);
}

TEST_F(RecurringTemplateFormTest, ChoosingASourceTakesItsLineNamesAndKeepsAGivenName)
{
    const int source = Base.IssuedInvoice();
    TRecurringTemplate t;
    t.Name = QStringLiteral("Abonament");
    t.FirstDate = EncodeDate(2026, 2, 10);
    t.IssueDay = 10;
    t.LineNames = {{7, QStringLiteral("stara nazwa")}};
    auto form = Open(t);
    const TInvoice invoice = Base.Invoices.Load(source);
    const int index = SourceIndex(*form, source);
    ASSERT_GE(index, 0);
    EXPECT_EQ(form->SourceCombo()->itemText(index),
              QStringLiteral("%1 - Nabywca S.A. (184,50 PLN, 10.12.2025)").arg(invoice.Number));

    form->SourceCombo()->setCurrentIndex(index);
    EXPECT_EQ(form->Template().SourceInvoiceId, source);
    // The name given by the user survives the choice of a source; the line names are what gets
    // replaced.
    EXPECT_EQ(form->NameEdit()->text(), QStringLiteral("Abonament"));
    EXPECT_EQ(form->StatusText(),
              Utf8("Faktura wzorcowa %1 - nazwy pozycji z tej faktury (miesiąc i rok zamienione na {okres}).").arg(invoice.Number));
    ASSERT_EQ(GridRowCount(form->LinesView()), 2);
    // The month and year in the invoice's line turn into {okres}. The first issue is 10.02.2026,
    // so the next column fills it as "luty 2026". The second line has no period and stays as it
    // was.
    EXPECT_EQ(LineCell(*form, 0, 2), QStringLiteral("Abonament {okres}"));
    EXPECT_EQ(LineCell(*form, 0, 3), Utf8("Abonament luty 2026"));
    EXPECT_EQ(LineCell(*form, 1, 2), Utf8("Wdrożenie"));
    QString kept;
    EXPECT_FALSE(FindRecurringLineName(form->Template().LineNames, 7, kept)) << "the former line names are replaced";
    // The text starts with the coming issues because the first date lies after today, so there is
    // no overdue part in front.
    EXPECT_TRUE(form->ScheduleLabel()->text().startsWith(Utf8("Najbliższe wystawienia: 10.02.2026 (luty 2026)")));

    // Renaming a line: a blank name is refused, placeholders show filled at once.
    EXPECT_FALSE(form->SetLineName(1, QStringLiteral("   ")));
    EXPECT_EQ(form->StatusText(), Utf8("Podaj nazwę pozycji."));
    EXPECT_TRUE(form->StatusIsError());
    // Surrounding spaces are trimmed before the name is stored. February falls in the first
    // quarter, so {kwartal} {rok} becomes "I 2026" in the filled column.
    EXPECT_TRUE(form->SetLineName(1, QStringLiteral(" Wsparcie {kwartal} {rok} ")));
    EXPECT_EQ(LineCell(*form, 1, 2), QStringLiteral("Wsparcie {kwartal} {rok}"));
    EXPECT_EQ(LineCell(*form, 1, 3), QStringLiteral("Wsparcie I 2026"));
    // A successful rename also clears the error left by the refused blank name.
    EXPECT_TRUE(form->StatusText().isEmpty());
    EXPECT_EQ(form->LineNameEdit()->text(), QStringLiteral("Wsparcie {kwartal} {rok}"));

    // An invalid template with a source shows why instead of the schedule.
    TypeInto(form->IssueDayEdit(), QStringLiteral("40"));
    EXPECT_EQ(form->ScheduleLabel()->text(), QStringLiteral("Podaj dzień wystawienia (1 - 31; 31 - ostatni dzień miesiąca)."));
    // Saving repeats the check behind the schedule label, so both show the same message, and the
    // repository stays empty.
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), form->ScheduleLabel()->text());
    EXPECT_EQ(Base.Recurring.List().size(), 0);

    TypeInto(form->IssueDayEdit(), QStringLiteral("10"));
    // With the day back at 10 the same form can be saved. The button accepts the dialog, and
    // SavedId() then leads to the stored template.
    form->SaveButton()->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    const TRecurringTemplate stored = Base.Recurring.Load(form->SavedId());
    EXPECT_EQ(stored.SourceInvoiceId, source);
    QString line2;
    // Grid row 1 is line number 2 in the stored names. The placeholders are stored unfilled, so
    // that each issue can fill in its own period.
    ASSERT_TRUE(FindRecurringLineName(stored.LineNames, 2, line2));
    EXPECT_EQ(line2, QStringLiteral("Wsparcie {kwartal} {rok}"));
    SaveScreenshot(form.get(), QStringLiteral("RecurringTemplateSource"));
}

TEST_F(RecurringTemplateFormTest, ASourceThatCannotBeChosenChangesNothing)
{
    const int good = Base.IssuedInvoice();
    const int cancelled = Base.IssuedInvoice();
    TRecurringTemplate t = TfrmRecurringTemplate::FromInvoice(&Base.Recurring, good);
    EXPECT_EQ(t.SourceInvoiceId, good);
    // The proposed name joins the buyer with the first line's name, leaving out its period.
    EXPECT_EQ(t.Name, Utf8("Nabywca S.A. - Abonament"));
    Base.Recurring.Save(t, QStringLiteral("jan"));
    // The template switches to the second invoice while that invoice is still valid, and the
    // cancellation follows. This gives a stored template whose source became unusable later.
    t.SourceInvoiceId = cancelled;
    Base.Recurring.Save(t, QStringLiteral("jan"));
    Base.Invoices.Cancel(cancelled, QStringLiteral("jan"));
    const QString problem = Base.Recurring.SourceProblem(cancelled);
    // Starting a template from the cancelled invoice raises the same text that SourceProblem()
    // returns, so the user reads one explanation on every path tested here.
    EXPECT_EQ(MessageOf<ERecurringInvoiceError>([&] { TfrmRecurringTemplate::FromInvoice(&Base.Recurring, cancelled); }), problem);

    // The cancelled source still shows, named so, and saving is refused with the source's message.
    auto form = Open(Base.Recurring.Load(t.Id));
    EXPECT_EQ(form->SubtitleText(), t.Name);
    const int index = SourceIndex(*form, cancelled);
    // A current source that can no longer be chosen is appended behind the others. Without it the
    // combo could not show what the template refers to.
    ASSERT_EQ(index, form->Sources().size() - 1);
    EXPECT_TRUE(form->SourceCombo()->currentText().contains(QStringLiteral(" (anulowana) - Nabywca S.A."))) << form->SourceCombo()->currentText().toStdString();
    EXPECT_FALSE(form->SelectSource(index));
    EXPECT_EQ(form->StatusText(), problem);
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusIsError());
}

TEST_F(RecurringTemplateFormTest, IssuedPeriodsLeaveTheScheduleAndShowInTheHistory)
{
    const int source = Base.IssuedInvoice();
    TRecurringTemplate t = TfrmRecurringTemplate::FromInvoice(&Base.Recurring, source);
    // First date and issue day both fall on today, so exactly one period is due and the due list
    // includes the day itself.
    t.FirstDate = EncodeDate(2026, 1, 15);
    t.IssueDay = 15;
    Base.Recurring.Save(t, QStringLiteral("jan"));
    const TRecurringDueItems due = Base.Recurring.DueList(Today());
    ASSERT_EQ(due.size(), 1);
    const TRecurringIssueResult issued = Base.Recurring.Issue(due[0], QStringLiteral("jan"));
    ASSERT_TRUE(issued.Success) << issued.Message.toStdString();

    auto form = Open(Base.Recurring.Load(t.Id));
    // The January period has been issued, so it is neither overdue nor coming and the text begins
    // with February.
    EXPECT_TRUE(form->ScheduleLabel()->text().startsWith(Utf8("Najbliższe wystawienia: 15.02.2026 (luty 2026)")))
        << form->ScheduleLabel()->text().toStdString();
    EXPECT_EQ(LineCell(*form, 0, 3), Utf8("Abonament styczeń 2026")) << "the nearest occurrence is today's, issued or not";
    ASSERT_EQ(GridRowCount(form->HistoryView()), 1);
    // Column 4 of the history holds the invoice number and column 8 the user who issued it.
    EXPECT_EQ(GetGridValue(form->HistoryView(), 0, 4).toString(), issued.InvoiceNumber);
    EXPECT_EQ(GetGridValue(form->HistoryView(), 0, 8).toString(), QStringLiteral("jan"));
    // The history follows its date range: moving it to last year drops the row that was just
    // issued.
    form->HistoryDates()->SetPreset(drpLastYear);
    EXPECT_EQ(GridRowCount(form->HistoryView()), 0);
}

TEST_F(RecurringTemplateFormTest, WithoutTheEditRightEverythingIsReadOnly)
{
    const int source = Base.IssuedInvoice();
    TRecurringTemplate t = TfrmRecurringTemplate::FromInvoice(&Base.Recurring, source);
    Base.Recurring.Save(t, QStringLiteral("jan"));
    auto form = Open(t, false);
    // Qt marks the keyboard shortcut in a button text with an ampersand, so it is removed before
    // comparing.
    EXPECT_EQ(form->CloseButton()->text().remove(u'&'), QStringLiteral("Zamknij"));
    // The element type is spelled out because the editors are of different classes and a plain
    // braced list would not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{form->NameEdit(), form->ActiveCheck(), form->SourceCombo(), form->CycleCombo(),
                                                      form->MonthsEdit(), form->IssueDayEdit(), form->PaymentDaysEdit(),
                                                      form->PeriodModeCombo(), form->SaleDateCombo(), form->FirstDateEdit(),
                                                      form->LastDateEdit(), form->NoEndCheck(), form->SendKsefCheck(),
                                                      form->SendEmailCheck(), form->NotesEdit(), form->LineNameEdit(), form->LineButton(),
                                                      form->SaveButton()})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_EQ(form->InitialFocus(), nullptr);
    // The methods refuse as well, so the right does not depend on disabled widgets alone. The
    // unchanged version below shows that nothing was written.
    EXPECT_FALSE(form->Save());
    EXPECT_FALSE(form->SelectSource(0));
    EXPECT_FALSE(form->SetLineName(0, QStringLiteral("Nowa")));
    EXPECT_EQ(Base.Recurring.Load(t.Id).Version, t.Version);
}

// A plain TEST, because the constructor throws before any data is needed and the fixture's base
// would be built for nothing.
TEST(RecurringTemplateForm, NeedsARepository)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmRecurringTemplate form(nullptr, nullptr, {}, true, {}, 0); }),
              QStringLiteral("Okno szablonu wymaga repozytorium faktur cyklicznych."));
}
