/*
 * Drives the arrears interest form and its debt and payment entry dialog through their widgets and
 * handlers, then checks the request, the calculation, the grids, the status text and the printout.
 * Most tests load the form with a request and a small fixed rate timeline, and replace its editor
 * and printer callbacks with lambdas, so no dialog opens and nothing is printed. One test works
 * with real key presses in active windows and with the built-in rates. The registrations at the
 * end supply sample windows of both forms to the application window catalogue.
 */
#include "finance/settlements/uArrearsInterestForm.h"
#include "finance/settlements/uArrearsInterestRates.h"

#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Amounts are parsed from text, so the expected values do not pass through a binary floating-point
// number.
Currency FmAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// 36.50 percent a year is 0.1 percent a day over 365 days, which keeps expected interest easy to
// work out: 1000.00 for 10 days gives 10.00. There is deliberately no entry for capital interest,
// as the missing-rate test needs that gap.
TArrearsRateTimeline FmTimeline()
{
    TArrearsRateTimeline t;
    t.Add(QStringLiteral("ODSETKI_ZA_OPOZNIENIE"), EncodeDate(2016, 1, 1), FmAmount("36.50"));
    t.Add(QStringLiteral("ODSETKI_PODATKOWE"), EncodeDate(2016, 1, 1), FmAmount("36.50"));
    t.Add(QStringLiteral("ODSETKI_PODATKOWE_PROG"), EncodeDate(2016, 1, 1), FmAmount("8.70"));
    t.Add(QStringLiteral("ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE"), EncodeDate(2016, 1, 1), FmAmount("20"));
    return t;
}

// 2024-03-01, a Friday; a literal, as statics of other units may not be ready.
constexpr TDateTime FmDue = 45352;

// Asks whether the control would be visible if the form were shown. isVisible would be false for
// every control here, since the tests using this helper never show the form.
bool Shown(TfrmArrearsInterest& AForm, QWidget* AControl) { return AControl->isVisibleTo(&AForm); }

// Focus moves between widgets need an active window. The function returns void because ASSERT_TRUE
// requires it, and a failure leaves only this helper, not the calling test.
void FmShowActive(QWidget* AWindow)
{
    AWindow->show();
    QApplication::setActiveWindow(AWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(AWindow));
}

} // namespace

// An empty request gets today's date, default titles and an error status asking for a debt. A
// second request then has to replace the first one completely.
TEST(ArrearsInterestForm, OpensWithTodayAndTheDefaultSubtitle)
{
    TfrmArrearsInterest form(nullptr);
    // A calculation date of 0 stands for no date, and the form puts today in its place.
    form.Initialize(TArrearsInterestRequest::Make(TArrearsInterestKind::aikStatutory, 0), FmTimeline());
    EXPECT_EQ(form.CalculationDateEdit()->Date(), ToQDate(Date()));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Odsetki od zaległości: ustawowe, handlowe, umowne, podatkowe i ZUS"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Dodaj zaległość - kwotę i termin płatności."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.ToPrintDocument().Sections[0].Title, QStringLiteral("Odsetki od zaległości"));
    int printed = 0;
    form.Printer() = [&](const TPrintDocument&) { ++printed; };
    // Without a valid calculation Print returns false and the printer callback is not reached.
    EXPECT_FALSE(form.Print());
    EXPECT_EQ(printed, 0);

    // The editors hand back what the request brought.
    TArrearsInterestRequest contract = TArrearsInterestRequest::Make(TArrearsInterestKind::aikContract, FmDue + 10);
    contract.ContractRate = FmAmount("25.50");
    contract.AddDebt(QStringLiteral("Pożyczka"), FmAmount("1000"), FmDue);
    // The same form is initialised again, so nothing of the empty first request may remain, and
    // the first debt gets the focus.
    form.Initialize(contract, FmTimeline());
    EXPECT_EQ(form.Request().ContractRate, FmAmount("25.50"));
    EXPECT_EQ(form.Request().Kind, TArrearsInterestKind::aikContract);
    EXPECT_TRUE(form.Calculation().IsValid());
    EXPECT_EQ(form.FocusedDebt(), 0);
}

// Walks one form through several kinds, so a control shown for one kind must also disappear again
// for the next.
TEST(ArrearsInterestForm, KindDecidesTheControlsShown)
{
    TfrmArrearsInterest form(nullptr);
    form.Initialize(TArrearsInterestRequest::Make(TArrearsInterestKind::aikStatutory, FmDue + 10), FmTimeline());
    struct Case { TArrearsInterestKind Kind; bool TaxRate, Contract, Order; };
    // The order matters: the tax rate and contract rate controls are each shown once and then
    // expected hidden, while the order control goes from hidden to shown, hidden and shown again.
    const Case cases[] = {{TArrearsInterestKind::aikTax, true, false, false}, {TArrearsInterestKind::aikContract, false, true, true},
                          {TArrearsInterestKind::aikZus, false, false, false}, {TArrearsInterestKind::aikCommercial, false, false, true}};
    for (const Case& c : cases) {
        // Relies on the combo listing the kinds in the order of the enum values.
        form.KindCombo()->setCurrentIndex(static_cast<int>(c.Kind));
        EXPECT_EQ(form.Request().Kind, c.Kind);
        EXPECT_EQ(Shown(form, form.TaxRateCombo()), c.TaxRate) << static_cast<int>(c.Kind);
        EXPECT_EQ(Shown(form, form.ContractRateEdit()), c.Contract) << static_cast<int>(c.Kind);
        EXPECT_EQ(Shown(form, form.OrderCombo()), c.Order) << static_cast<int>(c.Kind);
    }
    // Back to tax interest, whose text takes both the 36,5% rate and the 8,70 threshold from
    // FmTimeline, for the calculation date 11 March 2024.
    form.KindCombo()->setCurrentIndex(static_cast<int>(TArrearsInterestKind::aikTax));
    EXPECT_EQ(form.RateInfoLabel()->text(),
              QStringLiteral("Stawka w dniu 11.03.2024: 36,5% w skali roku. Odsetki zaokrąglane do pełnych złotych, do 8,70 zł nie nalicza się; "
                             "wpłata po terminie dzielona proporcjonalnie na zaległość i odsetki. Podstawa: art. 53 i 56 Ordynacji podatkowej."));
}

TEST(ArrearsInterestForm, DebtsPaymentsAndTheCourseOfTheCalculation)
{
    TfrmArrearsInterest form(nullptr);
    TArrearsInterestRequest q = TArrearsInterestRequest::Make(TArrearsInterestKind::aikStatutory, FmDue + 20);
    q.Title = QStringLiteral("Kontrahent Alfa");
    form.Initialize(q, FmTimeline());
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Kontrahent Alfa"));

    // With no debt in the list, adding a payment and editing a debt are both refused with a hint
    // in the status line.
    form.AddPaymentClick();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Najpierw dodaj albo wskaż zaległość, której dotyczy wpłata."));
    form.EditDebtClick();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wskaż zaległość na liście."));

    QStringList titles;
    // Stands in for the entry dialog, and returning true means the user accepted. The description
    // follows the number of titles collected so far, so three calls give FV/1, FV/2 and FV/3.
    form.DebtEditor() = [&](TArrearsDebt& ADebt, const QString& ATitle) {
        titles << ATitle;
        ADebt.Description = QStringLiteral("FV/%1").arg(titles.size());
        ADebt.Amount = FmAmount("1000.00");
        ADebt.DueDate = FmDue;
        return true;
    };
    form.PaymentEditor() = [&](TArrearsPayment& APayment, const QString& ATitle) {
        titles << ATitle;
        // The form proposes its calculation date as the payment date. The lambda then moves the
        // payment ten days earlier to split the interest into two periods.
        EXPECT_EQ(APayment.PaymentDate, FmDue + 20);
        APayment.PaymentDate = FmDue + 10;
        APayment.Amount = FmAmount("500.00");
        return true;
    };
    form.AddDebtClick();
    form.AddDebtClick();
    form.AddDebtClick();
    ASSERT_EQ(form.Request().Debts.size(), 3);
    // Each new debt takes the focus, so the third one has index 2.
    EXPECT_EQ(form.FocusedDebt(), 2);
    // A payment belongs to the focused debt, so the focus has to return to the first debt before
    // the payment is added.
    ASSERT_TRUE(form.FocusDebt(0));
    form.AddPaymentClick();
    EXPECT_EQ(titles.last(), QStringLiteral("Nowa wpłata - FV/1"));
    EXPECT_EQ(form.FocusedPayment(), 0);
    EXPECT_EQ(GridRowCount(form.PaymentsView()), 1);
    ASSERT_TRUE(form.Calculation().IsValid());
    // 1 000,00 for 10 days is 10,00, then 500,00 for 10 days is 5,00.
    EXPECT_EQ(form.Calculation().Debts[0].Interest, FmAmount("15.00"));

    // The period ending on the payment day comes before the payment; debt 1 before debt 2.
    TGridTableView* flow = form.FlowView();
    ASSERT_GE(GridRowCount(flow), 4);
    // The first debt takes four rows: a period of ten days, the payment, a second period of ten
    // days and the balance on the calculation date. The fifth row already belongs to FV/2.
    EXPECT_EQ(GetGridValue(flow, 0, 1).toString(), QStringLiteral("Okres"));
    EXPECT_EQ(GetGridValue(flow, 1, 1).toString(), QStringLiteral("Wpłata"));
    EXPECT_EQ(GetGridValue(flow, 2, 1).toString(), QStringLiteral("Okres"));
    EXPECT_EQ(GetGridValue(flow, 3, 1).toString(), QStringLiteral("Stan na dzień"));
    EXPECT_EQ(GetGridValue(flow, 3, 11).toString(), QStringLiteral("odsetki do zapłaty 15,00"));
    EXPECT_EQ(GetGridValue(flow, 4, 0).toString(), QStringLiteral("FV/2"));

    // Deleting the last debt while it is focused moves the focus to the one before it. Deleting
    // from the end also keeps the index of the first debt at 0.
    form.DeleteDebt(2);
    EXPECT_EQ(form.FocusedDebt(), 1);
    form.DeleteDebt(1);
    // Focusing the debt leaves no payment selected, so the deletion below is refused with a hint.
    form.FocusDebt(0);
    form.DeletePaymentClick();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wskaż wpłatę na liście."));
    // Removing the last debt empties the payments grid as well, and -1 means that no debt is
    // focused.
    form.DeleteDebt(0);
    EXPECT_EQ(GridRowCount(form.PaymentsView()), 0);
    EXPECT_EQ(form.FocusedDebt(), -1);
}

TEST(ArrearsInterestForm, PrintoutOfAnOverpaidDebt)
{
    TfrmArrearsInterest form(nullptr);
    TArrearsInterestRequest q = TArrearsInterestRequest::Make(TArrearsInterestKind::aikStatutory, FmDue + 20);
    q.AddDebt(QStringLiteral("FV/1"), FmAmount("1000.00"), FmDue);
    q.AddPayment(0, FmDue + 10, FmAmount("1200.00"));
    form.Initialize(q, FmTimeline());
    TPrintDocument printed;
    // Keeps a copy of the document handed to the printer, so its content can be checked after
    // Print returns.
    form.Printer() = [&](const TPrintDocument& ADocument) { printed = ADocument; };
    ASSERT_TRUE(form.Print());
    ASSERT_EQ(printed.Sections.size(), 2);
    EXPECT_EQ(printed.Title, QStringLiteral("Obliczenie odsetek"));
    EXPECT_TRUE(printed.Landscape);
    EXPECT_EQ(printed.Subtitle, QStringLiteral("stan na dzień 2024.03.21"));
    const TPrintSection& s = printed.Sections[0];
    EXPECT_EQ(s.Pairs.size(), 3);
    EXPECT_EQ(s.Rows.Cell(0, 7), QStringLiteral("0,00")); // overpaid: no principal to pay
    EXPECT_EQ(s.Totals.Cell(0, 0), QStringLiteral("Razem PLN"));
    EXPECT_TRUE(s.Notes.startsWith(QStringLiteral("Odsetki naliczone: 10,00 PLN")));
    EXPECT_EQ(printed.Sections[1].Columns.size(), 11);
    // Interest counts from the day after the due date, so the first period starts on 2 March for a
    // debt due on 1 March.
    EXPECT_EQ(printed.Sections[1].Rows.Cell(0, 2), QStringLiteral("2024.03.02"));
    // The debts grid: only the unpaid interest is to pay.
    EXPECT_EQ(GetGridValue(form.DebtsView(), 0, 6).value<Currency>(), Currency());

    // An exception from the printer must not leave Print: it returns false and the message goes to
    // the status line.
    form.Printer() = [](const TPrintDocument&) { throw Exception(QStringLiteral("Brak drukarki.")); };
    EXPECT_FALSE(form.Print());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Brak drukarki."));
}

// The flag in the constructor selects a debt (true) or a payment (false), which changes the
// message for a missing date. The date is checked before the amount, so each correction brings up
// the next message.
TEST(ArrearsInterestForm, EntryDialogChecksDateAndAmount)
{
    TfrmArrearsEntry debt(nullptr, true);
    EXPECT_FALSE(debt.Validate());
    EXPECT_EQ(debt.StatusText(), QStringLiteral("Wpisz termin płatności."));
    debt.DateEdit()->SetDate(QDate(2024, 3, 1));
    EXPECT_FALSE(debt.Validate());
    EXPECT_EQ(debt.StatusText(), QStringLiteral("Kwota musi być większa od zera."));
    debt.AmountEdit()->SetValue(12.5);
    debt.DescriptionEdit()->setText(QStringLiteral("  rata  "));
    // The description is accepted with its surrounding spaces, and Debt() returns it trimmed.
    EXPECT_TRUE(debt.Validate());
    EXPECT_EQ(debt.Debt().Description, QStringLiteral("rata"));
    EXPECT_EQ(debt.Debt().DueDate, EncodeDate(2024, 3, 1));
    TfrmArrearsEntry payment(nullptr, false);
    EXPECT_FALSE(payment.Validate());
    EXPECT_EQ(payment.StatusText(), QStringLiteral("Wpisz datę wpłaty."));
}

// A missing rate is shown in the rate text and makes the calculation invalid, leaving the summary
// and interest cells empty instead of showing zeros.
TEST(ArrearsInterestForm, MissingRateShownAndRefusedActionsOpenNothing)
{
    TfrmArrearsInterest form(nullptr);
    TArrearsInterestRequest q = TArrearsInterestRequest::Make(TArrearsInterestKind::aikCapital, FmDue + 10);
    q.AddDebt(QStringLiteral("FV/1"), FmAmount("100"), FmDue);
    form.Initialize(q, FmTimeline()); // no capital interest in this timeline
    EXPECT_TRUE(form.RateInfoLabel()->text().startsWith(QStringLiteral("Brak stawki w dniu 11.03.2024 - zaktualizuj wskaźniki. ")));
    EXPECT_FALSE(form.Calculation().IsValid());
    EXPECT_TRUE(form.SummaryLabel()->text().isEmpty());
    // Without a figure the debt row keeps its interest cells empty.
    EXPECT_TRUE(GetGridValue(form.DebtsView(), 0, 5).isNull());

    int opened = 0;
    // The comma expression counts the call and then returns false, as if the user had cancelled.
    form.DebtEditor() = [&](TArrearsDebt&, const QString&) { return ++opened, false; };
    form.PaymentEditor() = [&](TArrearsPayment&, const QString&) { return ++opened, false; };
    // Removes the only debt, so both actions below must be refused before they reach an editor.
    form.DeleteDebt(0);
    form.AddPaymentClick();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Najpierw dodaj albo wskaż zaległość, której dotyczy wpłata."));
    form.EditDebtClick();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wskaż zaległość na liście."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(opened, 0);
}

// As the user works: a debt typed into the entry dialog and taken with Enter, the kind chosen by keys.
TEST(ArrearsInterestForm, DebtTypedAndKindChosenByKeys)
{
    TfrmArrearsEntry entry(nullptr, true);
    FmShowActive(&entry);
    entry.DescriptionEdit()->setFocus();
    QTest::keyClicks(entry.DescriptionEdit(), QStringLiteral("Faktura FV/7"));
    // The key goes to whichever widget has the focus, so the test also proves the tab order of
    // description, date and amount.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), entry.DateEdit());
    QTest::keyClicks(entry.DateEdit(), QStringLiteral("31.01.2025"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), entry.AmountEdit());
    QTest::keyClicks(entry.AmountEdit(), QStringLiteral("1000"));
    // Enter in the amount field validates the entry, accepts the dialog and closes it.
    QTest::keyClick(entry.AmountEdit(), Qt::Key_Return);
    EXPECT_EQ(entry.result(), QDialog::Accepted);
    EXPECT_FALSE(entry.isVisible());
    const TArrearsDebt debt = entry.Debt();
    EXPECT_EQ(debt.Description, QStringLiteral("Faktura FV/7"));
    EXPECT_EQ(debt.DueDate, EncodeDate(2025, 1, 31));
    EXPECT_EQ(debt.Amount, FmAmount("1000"));

    TfrmArrearsInterest form(nullptr);
    TArrearsInterestRequest q = TArrearsInterestRequest::Make(TArrearsInterestKind::aikStatutory, EncodeDate(2025, 3, 3));
    q.AddDebt(debt.Description, debt.Amount, debt.DueDate);
    // With the built-in rates the test does not fix an exact amount and only expects interest
    // above zero.
    form.Initialize(q, BuiltInArrearsRateTimeline());
    FmShowActive(&form);
    form.KindCombo()->setFocus();
    // End selects the last kind, ZUS, and Up then moves to tax interest just before it. The
    // request has to follow each key press.
    QTest::keyClick(form.KindCombo(), Qt::Key_End);
    EXPECT_EQ(form.Request().Kind, TArrearsInterestKind::aikZus);
    QTest::keyClick(form.KindCombo(), Qt::Key_Up);
    EXPECT_EQ(form.Request().Kind, TArrearsInterestKind::aikTax);
    // isVisible can be used here because this form is really on screen.
    EXPECT_TRUE(form.TaxRateCombo()->isVisible());
    EXPECT_FALSE(form.OrderCombo()->isVisible());
    ASSERT_TRUE(form.Calculation().IsValid()) << form.Calculation().Error.toStdString();
    EXPECT_GT(form.Calculation().Interest, Currency());
}

// The sample holds one debt 20 days overdue, so the window appears with a calculation in it.
// Ownership of the form passes to the sample.
ARDENO_APP_WINDOW(ArrearsInterestForm, [] {
    auto form = std::make_unique<TfrmArrearsInterest>(nullptr);
    TArrearsInterestRequest q = TArrearsInterestRequest::Make(TArrearsInterestKind::aikStatutory, FmDue + 20);
    q.AddDebt(QStringLiteral("Faktura FV/2024/03/001"), FmAmount("12500.00"), FmDue);
    form->Initialize(q, BuiltInArrearsRateTimeline());
    return AppWindowSample(std::move(form));
});
// The entry dialog is registered in its debt variant, without any values filled in.
ARDENO_APP_WINDOW(ArrearsEntryForm, [] { return AppWindowSample(std::make_unique<TfrmArrearsEntry>(nullptr, true)); });
