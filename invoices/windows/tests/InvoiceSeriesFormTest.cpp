// The numbering-series window: reached from the invoice list by keyboard, a series and the last number of a
// period saved there decide the next issued number; refusals in the status line; products of a series.

#include "InvoiceWindowsFixture.h"
#include "invoices/windows/uInvoicesForm.h"
#include "invoices/windows/ufrmInvoiceSeries.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppMnemonics.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the numbering-series window against a temporary company database, once through the
// invoice list and its Alt shortcut and twice by building the window directly. Each test fills the
// window's controls or calls its methods, then checks the status line and reads the outcome back
// through the invoice repository, so a message alone is not enough to pass. This fixed day stands
// for today, so the window's counter date falls in period 03.2026 whenever the tests run.
TDateTime SeriesFormToday() { return EncodeDate(2026, 3, 20); }

// A new fixture, and so a new database, is made for each test; series and counters set in one test
// cannot move the numbers of another.
class InvoiceSeriesFormTest : public ::testing::Test {
protected:
    TInvoiceWindowsBase Base;

    void SetUp() override
    {
        // Issuing takes the seller from the company, which needs an address.
        Base.Db.Connection().ExecSQL(QStringLiteral("UPDATE firma SET adres_linia1 = 'ul. Polna 1', adres_linia2 = '00-950 Warszawa'"));
    }
    // Uses up one number of the period ADate falls in, so the order of calls matters. Save comes
    // first because it fills the id that Issue needs. No series is chosen here, which leaves the
    // choice to the program.
    QString IssuedNumber(TDateTime ADate)
    {
        TInvoice inv = DraftInvoice(Base.CompanyId);
        inv.IssueDate = ADate;
        inv.SaleDate = ADate;
        Base.Invoices.Save(inv, QStringLiteral("jan"));
        return Base.Invoices.Issue(inv.Id, QStringLiteral("jan")).Number;
    }
    static void ClickSeriesButton(QPushButton* AButton)
    {
        // ASSERT_TRUE needs a void function and leaves only this helper on failure; the calling
        // test goes on.
        ASSERT_TRUE(AButton->isEnabled()) << AButton->text().toStdString();
        QTest::mouseClick(AButton, Qt::LeftButton);
    }
};

TEST_F(InvoiceSeriesFormTest, OpenedFromTheListByKeyboardASeriesAndItsLastNumberGiveTheNextIssue)
{
    TfrmInvoices list(nullptr, &Base.Invoices, nullptr, Base.Owner, Base.Company(), true);
    // The clock is set before the list loads. The day given here is also the one the series window
    // is expected to start from.
    list.Clock() = [] { return SeriesFormToday(); };
    list.LoadInvoices(0);
    list.show();
    // Qt matches shortcuts in the active window, so the Alt key press below needs this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    // The letter is read from the caption, so the test holds when the mnemonic moves to another
    // letter.
    const QChar letter = MnemonicLetter(list.SeriesButton()->text());
    ASSERT_FALSE(letter.isNull()) << "the button answers to an Alt letter: " << list.SeriesButton()->text().toStdString();
    EXPECT_EQ(PlainCaption(list.SeriesButton()->text()), QStringLiteral("Serie numeracji..."));

    QString windowStatus;
    bool driven = false;
    QTimer poll;
    // A timer does the work because the series window is modal: its tick runs inside whichever
    // event loop is active, even while the key press that opened the window has not yet returned.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TfrmInvoiceSeries*>(QApplication::activeModalWidget());
        if (!form || driven)
            return;
        // Set before the first click, since the simulated input can let the timer fire again and
        // the steps must run once.
        driven = true;
        ClickSeriesButton(form->NewButton());
        TypeInto(form->SymbolEdit(), QStringLiteral("FV"));
        TypeInto(form->NameEdit(), QStringLiteral("Faktury VAT"));
        TypeInto(form->PatternEdit(), QStringLiteral("FV/{NR}/{MM}/{RRRR}"));
        // The enum value is used as the combo index, so the combo's items must keep the order of
        // TNumberingPeriod.
        form->PeriodCombo()->setCurrentIndex(static_cast<int>(TNumberingPeriod::npMonthly));
        // The checks after the window closes look the series up as the default one for VAT
        // invoices.
        form->DefaultCheck()->setChecked(true);
        ClickSeriesButton(form->SaveButton());
        EXPECT_FALSE(form->StatusIsError()) << form->StatusText().toStdString();
        EXPECT_EQ(form->CounterDateEdit()->Date(), QDate(2026, 3, 20)) << "the period of today";
        // 57 is the last number already given, so the next is 58: {NR} becomes 58, {MM} 03 and
        // {RRRR} 2026, which makes FV/58/03/2026.
        TypeInto(form->LastNumberEdit(), QStringLiteral("57"));
        ClickSeriesButton(form->LastNumberButton());
        windowStatus = form->StatusText();
        EXPECT_TRUE(form->PreviewLabel()->text().endsWith(QStringLiteral("FV/58/03/2026"))) << form->PreviewLabel()->text().toStdString();
        // Closing by reject does not undo the saves; the list still reports below that the series
        // were saved.
        form->reject();
    });
    poll.start(20);
    // Qt's key codes for the letters A to Z equal their upper-case character codes, hence the
    // cast.
    QTest::keyClick(&list, static_cast<Qt::Key>(letter.toUpper().unicode()), Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return driven; }, 5000)) << "the series window opened";
    poll.stop();

    EXPECT_EQ(windowStatus, QStringLiteral("Seria FV: następna faktura w okresie 03.2026 dostanie numer FV/58/03/2026."));
    EXPECT_EQ(list.StatusText(), QStringLiteral("Zapisano serie numeracji - numery dostaną faktury wystawiane od teraz."));
    TInvoiceSeries fv;
    ASSERT_TRUE(Base.Invoices.FindDefaultSeries(TInvoiceKind::ikVat, fv));
    EXPECT_EQ(fv.Pattern, QStringLiteral("FV/{NR}/{MM}/{RRRR}"));
    // 5 March is another day than the one the counter was set for, but it shares the monthly
    // period and so continues from 57.
    EXPECT_EQ(IssuedNumber(EncodeDate(2026, 3, 5)), QStringLiteral("FV/58/03/2026"));
    EXPECT_EQ(IssuedNumber(EncodeDate(2026, 4, 1)), QStringLiteral("FV/1/04/2026")) << "a new month starts again";
}

TEST_F(InvoiceSeriesFormTest, RefusalsReachTheStatusLineAndAViewerChangesNothing)
{
    Base.Invoices.EnsureDefaultSeries();
    TInvoiceSeries fv;
    ASSERT_TRUE(Base.Invoices.FindDefaultSeries(TInvoiceKind::ikVat, fv));
    TfrmInvoiceSeries form(nullptr, &Base.Invoices, QStringLiteral("Firma"), true, SeriesFormToday());
    EXPECT_EQ(GridRowCount(form.SeriesView()), 3) << "FV, KOR and ZAL";
    // Moving to the row whose first column holds the id also loads that series into the edits, as
    // the next check shows.
    ASSERT_TRUE(LocateGridRow(form.SeriesView(), fv.Id, 0));
    EXPECT_EQ(form.SymbolEdit()->text(), QStringLiteral("FV"));

    struct TCase {
        const char* Name;
        QString Symbol, Pattern;
        TNumberingPeriod Period;
        QString Message;
    };
    // A symbol of blanks counts as missing. Without a month, the fifth invoices of January and
    // February would both be FV/5/2026. The last case is continuous, so the rule for monthly
    // patterns plays no part and only the absent {NR} can be refused.
    const TCase cases[] = {
        {"no symbol", QStringLiteral(" "), QStringLiteral("FV/{NR}/{MM}/{RRRR}"), TNumberingPeriod::npMonthly,
         QStringLiteral("Podaj symbol serii numeracji.")},
        {"monthly without the month", QStringLiteral("FV"), QStringLiteral("FV/{NR}/{RRRR}"), TNumberingPeriod::npMonthly,
         QStringLiteral("Wzorzec numeru \"FV/{NR}/{RRRR}\": przy numeracji miesięcznej wzorzec musi zawierać miesiąc i rok ({MM} i "
                        "{RRRR} albo {RR}) - numery z różnych miesięcy nie mogą się powtarzać, np. FV/{NR}/{MM}/{RRRR}.")},
        {"no number field", QStringLiteral("FV"), QStringLiteral("FV/{MM}"), TNumberingPeriod::npContinuous,
         QStringLiteral("Wzorzec numeru \"FV/{MM}\" musi zawierać pole {NR}.")},
    };
    for (const TCase& c : cases) {
        TypeInto(form.SymbolEdit(), c.Symbol);
        TypeInto(form.PatternEdit(), c.Pattern);
        form.PeriodCombo()->setCurrentIndex(static_cast<int>(c.Period));
        EXPECT_FALSE(form.SaveSeries()) << c.Name;
        EXPECT_TRUE(form.StatusIsError()) << c.Name;
        EXPECT_EQ(form.StatusText(), c.Message) << c.Name;
    }
    TInvoiceSeries stored;
    // Read from the database, not from the form, whose edits still hold the refused texts.
    ASSERT_TRUE(Base.Invoices.FindSeriesById(fv.Id, stored));
    EXPECT_EQ(stored.Pattern, QStringLiteral("FV/{NR}/{MM}/{RRRR}")) << "nothing saved";

    // A number the program already gave in the period cannot be undercut.
    TInvoice inv = DraftInvoice(Base.CompanyId);
    Base.Invoices.Save(inv, QStringLiteral("jan"));
    // With 4 as the last number, the issue below takes 5 and moves the counter to 5.
    Base.Invoices.SetLastNumber(fv, EncodeDate(2026, 3, 5), 4);
    EXPECT_EQ(Base.Invoices.Issue(inv.Id, QStringLiteral("jan")).Number, QStringLiteral("FV/5/03/2026"));
    // The counter moved through the repository, behind the form, so the series is loaded again.
    form.LoadSeries(fv.Id);
    // Any day of March would do: the date only picks the period, here 03.2026.
    TypeInto(form.CounterDateEdit(), QStringLiteral("05.03.2026"));
    TypeInto(form.LastNumberEdit(), QStringLiteral("3"));
    EXPECT_FALSE(form.SetLastNumber());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Seria FV ma już w okresie 03.2026 fakturę z numerem 5 nadanym w programie - "
                                                "ostatni numer nie może być niższy."));
    EXPECT_EQ(Base.Invoices.GetLastNumber(fv, EncodeDate(2026, 3, 5)), 5);
    // Refused saves do not count as changes, and the repository calls above did not go through the
    // form.
    EXPECT_FALSE(form.Changed());

    TfrmInvoiceSeries viewer(nullptr, &Base.Invoices, QStringLiteral("Firma"), false, SeriesFormToday());
    for (QWidget* w : std::initializer_list<QWidget*>{viewer.SymbolEdit(), viewer.PatternEdit(), viewer.LastNumberEdit(),
                                                      viewer.SaveButton(), viewer.NewButton(), viewer.LastNumberButton(),
                                                      viewer.AssignButton()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The methods refuse by themselves too, not only through their disabled buttons.
    EXPECT_FALSE(viewer.SaveSeries());
    EXPECT_FALSE(viewer.SetLastNumber());
}

TEST_F(InvoiceSeriesFormTest, ProductsAreAssignedToOneSeriesOfAKind)
{
    // The products come from this table, which has to be filled before the form is built.
    Base.Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE towar (id INTEGER PRIMARY KEY, kod TEXT, nazwa TEXT)"));
    Base.Db.Connection().ExecSQL(QStringLiteral("INSERT INTO towar (id, kod, nazwa) VALUES (7, 'ABO', 'Abonament'), (9, 'WDR', 'Wdrożenie')"));
    Base.Invoices.EnsureDefaultSeries();
    TInvoiceSeries fv;
    ASSERT_TRUE(Base.Invoices.FindDefaultSeries(TInvoiceKind::ikVat, fv));
    // A second VAT series beside the default FV, so that a product can move between two series of
    // one kind.
    TInvoiceSeries other = NewInvoiceSeries(Base.CompanyId, TInvoiceKind::ikVat, QStringLiteral("FU"), QStringLiteral("Usługi"),
                                            QStringLiteral("FU/{NR}/{MM}/{RRRR}"), TNumberingPeriod::npMonthly);
    Base.Invoices.SaveSeries(other);

    TfrmInvoiceSeries form(nullptr, &Base.Invoices, QStringLiteral("Firma"), true, SeriesFormToday());
    EXPECT_EQ(form.ProductCombo()->count(), 2);
    EXPECT_EQ(form.ProductCombo()->itemText(1), QStringLiteral("WDR - Wdrożenie"));
    ASSERT_TRUE(LocateGridRow(form.SeriesView(), other.Id, 0));
    // The combo starts without a choice although it has two items.
    EXPECT_FALSE(form.AssignProduct()) << "nothing chosen";
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wybierz towar albo usługę z kartoteki."));
    form.ProductCombo()->setCurrentIndex(1);
    ASSERT_TRUE(form.AssignProduct()) << form.StatusText().toStdString();
    EXPECT_EQ(GridRowCount(form.ProductsView()), 1);
    // Only product 9 is asked about, so the first entry is its series.
    EXPECT_EQ(Base.Invoices.ProductSeries({9}, TInvoiceKind::ikVat).first().Symbol, QStringLiteral("FU"));

    // Given to FV, the product leaves FU: one series of a kind per product.
    ASSERT_TRUE(LocateGridRow(form.SeriesView(), fv.Id, 0));
    // Index 1 is WDR, id 9, the same product that was just given to FU.
    form.ProductCombo()->setCurrentIndex(1);
    ASSERT_TRUE(form.AssignProduct());
    EXPECT_EQ(Base.Invoices.SeriesProducts(other.Id).size(), 0);
    ASSERT_TRUE(form.UnassignProduct());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Odłączono od serii: WDR - Wdrożenie."));
    EXPECT_TRUE(Base.Invoices.ProductSeries({9}, TInvoiceKind::ikVat).isEmpty());
    // Assigning products is enough to mark the window as changed; no series was saved in it.
    EXPECT_TRUE(form.Changed());
}

} // namespace
