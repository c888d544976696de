/*
 * Drives the VAT exemption window with a load function in place of a database, and registers two
 * sample windows for the catalogue. The fixture's load function counts its calls, notes the years
 * asked for and, depending on two flags, fails or leaves out the limit. The tests open the window
 * through it, load a year, and then read the grids, labels and status text. The sample year is
 * made of fixed documents run through the real rules, so the figures in the grids are computed
 * ones. Opening an invoice and printing go through callbacks that a test sets on the form.
 */
#include "VatWindowsSupport.h"

#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppTheme.h"
#include "vat/windows/uVatExemptionForm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The window's year list follows the clock, so the tests ask for the current year instead of a
// fixed one.
int ThisYear()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    return y;
}

// A year of two invoices and a daily report against a limit of 1 000 zł, exceeded on 5 March.
TVatExemptionSummary SampleYear(int AYear, bool AWithLimit = true)
{
    // Counted amounts are 600, 300 and 150, so the running total goes 600, 900, 1 050 and passes
    // the limit with the third document. The 40 zł of FV/2 is the excluded part and stays out of
    // the total. The ids 11 and 12 are what the invoice viewer is later asked for.
    QList<TVatExemptionDocument> docs{
        TVatExemptionDocument::Make(TVatExemptionSource::vesInvoice, 11, EncodeDate(AYear, 3, 1), QStringLiteral("FV/1"),
                                    QStringLiteral("Kupiec"), Zl("600"), Currency(), QString()),
        TVatExemptionDocument::Make(TVatExemptionSource::vesFiscalReport, 3, EncodeDate(AYear, 3, 2), QStringLiteral("Raport dobowy nr 1"),
                                    QStringLiteral("Kasa ABC1"), Zl("300"), Currency(), QString()),
        TVatExemptionDocument::Make(TVatExemptionSource::vesInvoice, 12, EncodeDate(AYear, 3, 5), QStringLiteral("FV/2"),
                                    QStringLiteral("Kupiec"), Zl("150"), Zl("40"), QStringLiteral("WDT (art. 113 ust. 2 pkt 1)")),
    };
    // An empty Currency as the limit means that the year has none, and the 0 means no start date
    // that would reduce it.
    return TVatExemptionRules::Build(AYear, true, AWithLimit ? Zl("1000") : Currency(), 0, docs);
}

class VatExemptionFormTest : public ::testing::Test {
protected:
    int Loads = 0;
    bool Fail = false;
    bool WithLimit = true;
    QList<int> Asked;

    // The load function reads Fail and WithLimit at each call, so a test may change them while the
    // form is open. It holds the fixture's this pointer, so the form must not outlive the test.
    std::unique_ptr<TfrmVatExemption> Open()
    {
        auto form = std::make_unique<TfrmVatExemption>(nullptr, VatTestCompany(), [this](int AYear) {
            ++Loads;
            Asked << AYear;
            if (Fail)
                throw EDatabaseLike(QStringLiteral("baza niedostępna"));
            // 2012 is the year with nothing to show: not exempt, no limit and no documents.
            return AYear == 2012 ? TVatExemptionRules::Build(2012, false, Currency(), 0, {}) : SampleYear(AYear, WithLimit);
        });
        form->show();
        // Key presses and focus need an active window, so the helper waits for it before handing
        // the form over.
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // A separate exception type, so the form must cope with whatever derives from Exception and
    // not just with errors it knows.
    struct EDatabaseLike : Exception {
        using Exception::Exception;
    };
};

TEST_F(VatExemptionFormTest, AYearLoadsOnceAndShowsItsRegister)
{
    auto form = Open();
    // Opening the window loads nothing; the first load comes from LoadYear. That call also moves
    // the year list, yet it must not cause a second load.
    EXPECT_EQ(Loads, 0);
    form->LoadYear(ThisYear());
    EXPECT_EQ(Loads, 1);
    EXPECT_EQ(form->YearCombo()->count(), 10);
    EXPECT_EQ(form->SelectedYear(), ThisYear());
    EXPECT_EQ(GridRowCount(form->DaysView()), 3);
    // Column 6 is what remains of the limit after the day: 1 000 - 1 050 = -50 in the third row.
    // It goes below zero instead of stopping there.
    EXPECT_EQ(GetGridValue(form->DaysView(), 2, 6).value<Currency>(), Zl("-50"));
    EXPECT_EQ(GridRowCount(form->DocumentsView()), 3);
    EXPECT_EQ(GetGridValue(form->DocumentsView(), 1, 2).toString(), QStringLiteral("Raport dobowy kasy"));
    EXPECT_TRUE(form->LimitLabel()->text().startsWith(Format(QStringLiteral("Limit %d: "), ThisYear())));
    EXPECT_EQ(form->LimitLabel()->palette().color(QPalette::WindowText), WarningTextColor());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Sprzedaż netto (bez VAT)")));
    EXPECT_TRUE(form->PrintButton()->isEnabled());

    // Picking a year in the list loads it at once. The years run downwards, so index 1 is last
    // year.
    form->YearCombo()->setCurrentIndex(1);
    EXPECT_EQ(Loads, 2);
    EXPECT_EQ(Asked.last(), ThisYear() - 1);

    form->LoadYear(2012);
    EXPECT_EQ(Loads, 3);
    // 2012 is not among the ten years offered, so it is added as an eleventh entry instead of
    // being refused.
    EXPECT_EQ(form->YearCombo()->count(), 11);
    EXPECT_EQ(form->YearCombo()->currentText(), QStringLiteral("2012"));
    EXPECT_EQ(form->SelectedYear(), 2012);
    EXPECT_FALSE(form->PrintButton()->isEnabled());
    EXPECT_FALSE(form->Print());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak sprzedaży w roku 2012 - nie ma czego drukować."));
    EXPECT_TRUE(form->LimitLabel()->text().startsWith(QStringLiteral("Brak limitu zwolnienia z VAT na rok 2012")));

    Fail = true;
    form->LoadYear(ThisYear());
    EXPECT_EQ(form->StatusText(), Format(QStringLiteral("Nie udało się przygotować ewidencji sprzedaży roku %d: baza niedostępna"), ThisYear()));
    // After a failed load the form still holds the last summary that was read, here the one for
    // 2012, and only the status text tells of the error.
    EXPECT_EQ(form->Summary().Year, 2012);
}

TEST_F(VatExemptionFormTest, WithoutALimitTheRemainingColumnIsEmpty)
{
    // Has to be set before LoadYear, as the flag is read during the load.
    WithLimit = false;
    auto form = Open();
    form->LoadYear(ThisYear());
    // The cells must be null and not zero, since a zero would read as a limit used up to the last
    // grosz.
    for (int row = 0; row < GridRowCount(form->DaysView()); ++row)
        EXPECT_TRUE(GetGridValue(form->DaysView(), row, 6).isNull());
    EXPECT_NE(form->LimitLabel()->palette().color(QPalette::WindowText), WarningTextColor());

    TPrintDocument printed;
    // The Printer callback takes the finished document, so nothing reaches a real printer and the
    // title can be checked.
    form->Printer = [&printed](const TPrintDocument& ADoc) { printed = ADoc; };
    EXPECT_TRUE(form->Print());
    EXPECT_EQ(printed.Title, Format(QStringLiteral("Ewidencja sprzedaży %d"), ThisYear()));
}

TEST_F(VatExemptionFormTest, EnterOpensTheFocusedInvoice)
{
    auto form = Open();
    form->LoadYear(ThisYear());
    QList<qint32> opened;
    // The documents tab must be in front first, because a table on a hidden page cannot take the
    // focus.
    form->Tabs()->setCurrentIndex(1);
    form->DocumentsView()->Table()->setFocus();

    form->DocumentsView()->SetFocusedRow(1);
    QTest::keyClick(form->DocumentsView()->Table(), Qt::Key_Return);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Podgląd jest dostępny dla faktur - raport dobowy otwiera się w oknie Kasa fiskalna."));

    form->DocumentsView()->SetFocusedRow(0);
    // Without an InvoiceViewer the call just returns false, even with an invoice in focus.
    EXPECT_FALSE(form->OpenSelectedDocument());
    form->InvoiceViewer = [&opened](qint32 AId) {
        if (AId == 12)
            throw Exception(QStringLiteral("Faktura sprzedaży nie istnieje - mogła zostać usunięta."));
        opened << AId;
    };
    // Row 0 is the invoice with id 11. Enter must open it and leave the window visible, not act as
    // a button that closes the window.
    QTest::keyClick(form->DocumentsView()->Table(), Qt::Key_Return);
    EXPECT_EQ(opened, QList<qint32>{11});
    EXPECT_TRUE(form->isVisible());

    // Row 2 is invoice 12, for which the viewer throws. The exception stays inside the form and
    // its message becomes an error status.
    form->DocumentsView()->SetFocusedRow(2);
    EXPECT_FALSE(form->OpenSelectedDocument());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Faktura sprzedaży nie istnieje - mogła zostać usunięta."));
    EXPECT_TRUE(form->StatusIsError());
}

TEST(VatExemptionFormBare, NeedsALoadFunction)
{
    // The check belongs to the constructor, so the mistake shows where the form is made and not at
    // the first load.
    EXPECT_THROW(TfrmVatExemption(nullptr, VatTestCompany(), nullptr), EArgumentNilException);
}

} // namespace

// Samples for the window catalogue: this one shows the days, the next one the documents tab. The
// year is loaded before the form is handed over, because opening it loads nothing.
ARDENO_APP_WINDOW(VatExemptionForm, [] {
    auto form = std::make_unique<TfrmVatExemption>(nullptr, VatTestCompany(), [](int AYear) { return SampleYear(AYear); });
    form->LoadYear(ThisYear());
    return AppWindowSample(std::move(form));
});
ARDENO_APP_WINDOW(VatExemptionFormDocuments, [] {
    auto form = std::make_unique<TfrmVatExemption>(nullptr, VatTestCompany(), [](int AYear) { return SampleYear(AYear); });
    form->LoadYear(ThisYear());
    form->Tabs()->setCurrentIndex(1);
    return AppWindowSample(std::move(form));
});
