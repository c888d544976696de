// The manual register entry window offscreen on a temporary register: exact amounts, the register's rules with
// their focus, what the kind and document type switch, what is stored, and the keyboard path to "Zapisz".

#include "VatWindowsSupport.h"
#include "vat/register/tests/VatRegisterFixture.h"

#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppListFilters.h"
#include "vat/windows/uVatRegisterEntryForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// The initialisers run in declaration order: the migrations are registered before the database is
// opened, the company row is added through Db, and Reg takes the address of Db's connection.
// Moving a member up would use something not yet built. Destruction runs backwards, so Reg goes
// before the database it points into.
struct TEntryWindowContext {
    bool Registered = RegisterVatRegisterMigrations();
    TTestDatabase Db;
    TSignedInAdmin Admin;
    int Company = Db.AddCompany();
    TVatRegisterRepository Reg{&Db.Connection()};
};

class VatRegisterEntryFormTest : public VatRegisterFixture {
protected:
    // The shared test company under the id of the row the fixture added, so the company passed to
    // the window and the entries created for it carry the same id.
    TCompany CompanyRecord() const
    {
        TCompany c = VatTestCompany();
        c.Id = Company;
        return c;
    }
    // An unsaved sale for March 2026 issued on the 10th. Number, name and amounts stay empty, so a
    // test that wants a successful save has to supply them. The marker is set to outside KSeF, and
    // a test about KSeF numbers must first choose another one.
    TVatRegisterEntry NewSale() const
    {
        TVatRegisterEntry e;
        InitVatRegisterEntry(e, Company, TVatRegisterKind::vrkSales, 2026, 3);
        e.IssueDate = EncodeDate(2026, 3, 10);
        e.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        return e;
    }
    // A new sale with the document fields filled, ready for its amounts.
    void FillDocument(TfrmVatRegisterEntry& AForm)
    {
        AForm.NumberEdit()->setText(QStringLiteral("FV/12/2026"));
        AForm.NameEdit()->setText(QStringLiteral("Nabywca sp. z o.o."));
        // Typed with dashes on purpose: the register stores the digits alone, 5265877635, and the
        // first test compares both the stored entry and the window's own copy with that form.
        AForm.TaxIdEdit()->setText(QStringLiteral("526-587-76-35"));
    }
    // Focus and visibility checks need a shown, active window, so tests that make them call this
    // after Initialize. A failed ASSERT here leaves this helper only; the calling test goes on,
    // with the failure recorded.
    void Show(TfrmVatRegisterEntry& AForm)
    {
        AForm.show();
        QApplication::setActiveWindow(&AForm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&AForm));
    }
    // Reads the entry back from the database, so a check on the result proves what was stored and
    // not what the window remembers. An unknown id is reported as a failure and yields a default
    // entry.
    TVatRegisterEntry Stored(qint32 AId)
    {
        TVatRegisterEntry e;
        EXPECT_TRUE(Reg.FindById(AId, e));
        return e;
    }
};

} // namespace

namespace {

// The window of a new entry of a kind with one of its tabs in front, so that every tab is checked.
TAppWindowSample EntryWindowSample(TVatRegisterKind AKind, int ATab)
{
    // The form receives a raw pointer to the repository inside this context, so the context is
    // handed over together with the form instead of ending with this function.
    auto context = std::make_shared<TEntryWindowContext>();
    auto form = std::make_unique<TfrmVatRegisterEntry>();
    TVatRegisterEntry e;
    InitVatRegisterEntry(e, context->Company, AKind, 2026, 3);
    TCompany c = VatTestCompany();
    c.Id = context->Company;
    form->Initialize(&context->Reg, e, c);
    form->Tabs()->setCurrentIndex(ATab);
    return AppWindowSample(std::move(form), context);
}

} // namespace

// Tab 0 holds the document, tab 1 the amounts and tab 2 the markings. A purchase hides tab 2, so a
// sale has three samples and a purchase two.
ARDENO_APP_WINDOW(VatRegisterEntryForm, [] { return EntryWindowSample(TVatRegisterKind::vrkSales, 0); });
ARDENO_APP_WINDOW(VatRegisterEntryFormSalesAmounts, [] { return EntryWindowSample(TVatRegisterKind::vrkSales, 1); });
ARDENO_APP_WINDOW(VatRegisterEntryFormMarkings, [] { return EntryWindowSample(TVatRegisterKind::vrkSales, 2); });
ARDENO_APP_WINDOW(VatRegisterEntryFormPurchase, [] { return EntryWindowSample(TVatRegisterKind::vrkPurchase, 0); });
ARDENO_APP_WINDOW(VatRegisterEntryFormPurchaseAmounts, [] { return EntryWindowSample(TVatRegisterKind::vrkPurchase, 1); });

// Follows amounts from typed text to stored values: the totals line reacts as soon as a text
// changes, Save refuses a text that cannot be read exactly, and the saved values are compared as
// Currency, with no floating point in between.
TEST_F(VatRegisterEntryFormTest, AmountsAreReadExactlyAndTheTaxFollows)
{
    TfrmVatRegisterEntry form;
    form.Initialize(&Reg, NewSale(), CompanyRecord());
    EXPECT_EQ(form.TitleText(), QStringLiteral("Nowy wpis ewidencji VAT"));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Alfa (NIP 526-587-76-35)"));
    EXPECT_TRUE(form.KindCombo()->isEnabled());
    EXPECT_EQ(form.AmountEdit(TJpkField::jf19)->objectName(), QStringLiteral("edAmount_K19"));
    EXPECT_EQ(form.AmountEdit(TJpkField::jfSalesMargin)->objectName(), QStringLiteral("edAmount_SprzedazVATMarza"));
    FillDocument(form);
    // A space may separate the thousands and one decimal is enough: this text is stored as
    // 1234.50.
    form.AmountEdit(TJpkField::jf19)->setText(QStringLiteral("1 234,5"));
    form.AmountEdit(TJpkField::jf20)->setText(QStringLiteral("283,94"));
    form.AmountEdit(TJpkField::jf35)->setText(QStringLiteral("-10"));
    // K_35 is subtracted from the output tax, so a negative value raises it: 283,94 - (-10,00) =
    // 293,94. K_19 is a net amount and does not enter the sum.
    EXPECT_EQ(form.TotalsText(), QStringLiteral("Podatek należny: 293,94 zł.")) << "a negative amount is accepted";

    // A third decimal is refused rather than rounded, and the totals line shows the error in place
    // of a sum that would leave the field out.
    form.AmountEdit(TJpkField::jf19)->setText(QStringLiteral("1234,567"));
    const QString error = QStringLiteral("Nieprawidłowa kwota w polu K_19 (Stawka 22/23% - netto).");
    EXPECT_EQ(form.TotalsText(), error);
    // Back to the document tab first; otherwise the later check of the current tab could pass
    // without Save having moved anything.
    form.Tabs()->setCurrentIndex(0);
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), error);
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.CurrentTab(), 1) << "the amounts tab comes to the front";

    form.AmountEdit(TJpkField::jf19)->setText(QStringLiteral("1 234,5"));
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano wpis FV/12/2026."));
    const TVatRegisterEntry stored = Stored(form.Entry().Id);
    EXPECT_EQ(stored.Amounts.GetValue(TJpkField::jf19), Currency::FromString(QStringLiteral("1234.50")));
    EXPECT_EQ(stored.Amounts.GetValue(TJpkField::jf35), Currency::FromInt(-10));
    EXPECT_EQ(stored.CounterpartyTaxId, QStringLiteral("5265877635")) << "normalised by the register";
    EXPECT_EQ(form.Entry().CounterpartyTaxId, QStringLiteral("5265877635")) << "the window keeps the entry as stored";
}

TEST_F(VatRegisterEntryFormTest, AFailedRuleNamesItsFieldOnItsTab)
{
    TfrmVatRegisterEntry form;
    form.Initialize(&Reg, NewSale(), CompanyRecord());
    Show(form);
    // One step on a window shared by the whole table: Change edits it, then Message, Focus and Tab
    // describe what the refused Save must leave behind.
    struct Case {
        const char* Name;
        std::function<void()> Change;
        QString Message;
        QWidget* Focus;
        int Tab;
    };
    // The order matters, because each step builds on the state left by the earlier ones. The third
    // case, for instance, reaches the amounts rule only because the first two have been answered
    // with a number and a name. A step that breaks a field is undone at the start of the next, or
    // its message would come up again.
    const Case cases[] = {
        {"no number", [] {}, QStringLiteral("Podaj numer dokumentu."), form.NumberEdit(), 0},
        {"no name", [&] { form.NumberEdit()->setText(QStringLiteral("FV/1")); }, QStringLiteral("Podaj nazwę kontrahenta."), form.NameEdit(), 0},
        {"only zero amounts", [&] { form.NameEdit()->setText(QStringLiteral("Nabywca")); }, QStringLiteral("Wpis ewidencji nie ma żadnej kwoty."),
         form.AmountEdit(TJpkField::jf19), 1},
        {"a country of three letters",
         [&] {
             form.AmountEdit(TJpkField::jf19)->setText(QStringLiteral("100"));
             // QLineEdit cuts a text set from code to its maximum length, so the limit is set to
             // three to let the whole of "DEU" reach the rule.
             form.CountryEdit()->setMaxLength(3);
             form.CountryEdit()->setText(QStringLiteral("DEU"));
         },
         QStringLiteral("Kod kraju kontrahenta to dwie litery, np. DE."), form.CountryEdit(), 0},
        {"a KSeF number of another shape",
         [&] {
             form.CountryEdit()->clear();
             // The entry starts outside KSeF; index 0 is the choice that enables the number
             // editor, so a number typed there is taken into account.
             form.KsefMarkerCombo()->setCurrentIndex(0);
             form.KsefNumberEdit()->setText(QStringLiteral("123"));
         },
         QStringLiteral("Numer KSeF ma postać NIP-RRRRMMDD-XXXXXXXXXXXX-XX, np. 5265877635-20260215-0100A0B1C2D3-4E."), form.KsefNumberEdit(), 0},
        {"89a without a date",
         [&] {
             form.KsefNumberEdit()->clear();
             form.Correction89aCheck()->setChecked(true);
         },
         QStringLiteral("Korekta art. 89a: podaj termin płatności (ust. 1) albo datę zapłaty (ust. 4)."), form.Correction89aCheck(), 2},
    };
    for (const Case& c : cases) {
        c.Change();
        // Each case starts on the document tab with the focus in the year, a field that no case
        // expects. A focus left over from the previous case therefore cannot satisfy the check.
        form.Tabs()->setCurrentIndex(0);
        form.YearEdit()->setFocus();
        EXPECT_FALSE(form.Save()) << c.Name;
        EXPECT_EQ(form.StatusText(), c.Message) << c.Name;
        EXPECT_EQ(form.CurrentTab(), c.Tab) << c.Name;
        EXPECT_EQ(QApplication::focusWidget(), c.Focus) << c.Name;
    }
    // Counted in the table itself: six refused saves must not have left a partial row.
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 0);

    // A ticked 89a box with a due date stands in for amounts; "KSeF" without a number is stored as offline.
    form.DueDateEdit()->SetDate(QDate(2026, 3, 1));
    // A blank amount reads as zero, not as an error. Equally blank amounts were refused in the
    // third case; the difference now is the ticked box with its date.
    form.AmountEdit(TJpkField::jf19)->clear();
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    const TVatRegisterEntry stored = Stored(form.Entry().Id);
    EXPECT_TRUE(stored.Amounts.IsEmpty());
    EXPECT_EQ(stored.KsefMarker, TJpkKsefMarker::jkmOffline);
    EXPECT_EQ(stored.Correction89aDueDate, EncodeDate(2026, 3, 1));
}

// Fills sales data on all three tabs before the switch, so that there is something to drop, then
// checks both what the window shows and what reaches the register.
TEST_F(VatRegisterEntryFormTest, ASaleSwitchedToAPurchaseKeepsNoSalesMarkings)
{
    TfrmVatRegisterEntry form;
    form.Initialize(&Reg, NewSale(), CompanyRecord());
    Show(form);
    FillDocument(form);
    form.DeliveryDateEdit()->SetDate(QDate(2026, 3, 9));
    form.DocumentTypeCombo()->setCurrentIndex(3); // FP
    TAppCheckList::SetChecked(form.GtuList(), 0, true);
    TAppCheckList::SetChecked(form.ProcedureList(), 2, true);
    form.Correction89aCheck()->setChecked(true);
    form.DueDateEdit()->SetDate(QDate(2026, 3, 1));
    form.AmountEdit(TJpkField::jf19)->setText(QStringLiteral("100"));
    EXPECT_TRUE(form.Tabs()->isTabVisible(2));
    EXPECT_FALSE(form.ImportCheck()->isVisible());

    // Index 1 is the purchase. The switch refills the document types and returns to the first one,
    // so the FP chosen above does not survive as some purchase type at the same position.
    form.KindCombo()->setCurrentIndex(1);
    EXPECT_EQ(form.Kind(), TVatRegisterKind::vrkPurchase);
    EXPECT_EQ(form.DocumentTypeCombo()->currentIndex(), 0);
    EXPECT_EQ(form.DocumentTypeCombo()->currentText(), QStringLiteral("Faktura"));
    // The same index means different types for the two kinds: 1 is MK here but RO for a sale. Code
    // that sets an index has to set the kind first.
    EXPECT_EQ(form.DocumentTypeCombo()->itemText(1), QStringLiteral("MK - faktura od dostawcy stosującego metodę kasową"));
    EXPECT_FALSE(form.Tabs()->isTabVisible(2));
    EXPECT_FALSE(form.DeliveryDateEdit()->isVisible());
    EXPECT_TRUE(form.ReceiptDateEdit()->isVisible());
    EXPECT_TRUE(form.ImportCheck()->isVisible());
    // Widgets on a tab page that is not in front report isVisible() as false. Without this step
    // the K_19 check would pass for the wrong reason and the K_42 check would fail.
    form.Tabs()->setCurrentIndex(1);
    EXPECT_FALSE(form.AmountEdit(TJpkField::jf19)->isVisible());
    EXPECT_TRUE(form.AmountEdit(TJpkField::jf42)->isVisible());
    // The 100 typed in K_19 is still behind the hidden editor, yet the line now sums input tax and
    // starts from zero.
    EXPECT_EQ(form.TotalsText(), QStringLiteral("Podatek naliczony: 0,00 zł."));

    form.AmountEdit(TJpkField::jf43)->setText(QStringLiteral("23"));
    // Nine days before the issue date of 10 March set by NewSale, so the rule on the order of
    // dates fails. The later try uses the 10th itself, which shows that equal dates are accepted.
    form.ReceiptDateEdit()->SetDate(QDate(2026, 3, 1));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Data wpływu nie może być wcześniejsza niż data zakupu."));
    EXPECT_EQ(QApplication::focusWidget(), form.ReceiptDateEdit());
    form.ReceiptDateEdit()->SetDate(QDate(2026, 3, 10));
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    const TVatRegisterEntry stored = Stored(form.Entry().Id);
    EXPECT_EQ(stored.Kind, TVatRegisterKind::vrkPurchase);
    EXPECT_TRUE(stored.Gtu.IsEmpty());
    EXPECT_TRUE(stored.Procedures.IsEmpty());
    EXPECT_FALSE(stored.Correction89a);
    // Zero stands for "no date". The due date and the delivery date were both filled before the
    // switch, so these checks prove that hidden editors are not read into a purchase.
    EXPECT_EQ(stored.Correction89aDueDate, 0);
    EXPECT_EQ(stored.DeliveryDate, 0);
    EXPECT_EQ(stored.ReceiptDate, EncodeDate(2026, 3, 10));
    EXPECT_TRUE(stored.Amounts.GetValue(TJpkField::jf19).IsZero());
    EXPECT_EQ(stored.Amounts.GetValue(TJpkField::jf43), Currency::FromInt(23));
}

TEST_F(VatRegisterEntryFormTest, DocumentTypeAndImportSwitchTheKsefChoice)
{
    // The window is never shown in this test: the enabled state, the texts and the indexes checked
    // here do not depend on visibility.
    TfrmVatRegisterEntry form;
    form.Initialize(&Reg, NewSale(), CompanyRecord());
    form.KsefMarkerCombo()->setCurrentIndex(0);
    EXPECT_TRUE(form.KsefNumberEdit()->isEnabled());
    // A cash register report moves the marker to the third choice, which also locks the number
    // editor. Going back to an ordinary invoice below does not restore the earlier marker, so the
    // user has to choose again.
    form.DocumentTypeCombo()->setCurrentIndex(1);
    EXPECT_EQ(form.DocumentTypeCombo()->currentText(), QStringLiteral("RO - raport z kasy rejestrującej"));
    EXPECT_EQ(form.KsefMarkerCombo()->currentText(), QStringLiteral("inny dokument"));
    EXPECT_FALSE(form.KsefNumberEdit()->isEnabled());
    form.DocumentTypeCombo()->setCurrentIndex(0);
    EXPECT_EQ(form.KsefMarkerCombo()->currentText(), QStringLiteral("inny dokument")) << "not switched back";
    form.KsefMarkerCombo()->setCurrentIndex(1);
    form.DocumentTypeCombo()->setCurrentIndex(3);
    EXPECT_EQ(form.KsefMarkerCombo()->currentIndex(), 1) << "an invoice to a receipt keeps the choice";

    form.KindCombo()->setCurrentIndex(1);
    form.KsefMarkerCombo()->setCurrentIndex(0);
    // A purchase shows the same split: VAT_RR leaves the marker alone, while WEW forces index 2,
    // the choice for other documents.
    form.DocumentTypeCombo()->setCurrentIndex(2); // VAT_RR
    EXPECT_EQ(form.KsefMarkerCombo()->currentIndex(), 0);
    form.DocumentTypeCombo()->setCurrentIndex(3); // WEW
    EXPECT_EQ(form.KsefMarkerCombo()->currentIndex(), 2);
    form.KsefMarkerCombo()->setCurrentIndex(1);
    // Ticking import forces index 2 as WEW does. The marker is changed by hand before the box is
    // unticked, so the last check would notice a reset in that direction too.
    form.ImportCheck()->setChecked(true);
    EXPECT_EQ(form.KsefMarkerCombo()->currentIndex(), 2);
    form.KsefMarkerCombo()->setCurrentIndex(1);
    form.ImportCheck()->setChecked(false);
    EXPECT_EQ(form.KsefMarkerCombo()->currentIndex(), 1) << "unticking changes nothing";
}

TEST_F(VatRegisterEntryFormTest, AnExistingEntryAndTheRegistersRefusals)
{
    TVatRegisterEntry e = SalesEntry();
    // The register's word for a missing tax id. The window shows it as an empty editor, and saving
    // the empty editor writes the word back, so an edit of the notes alone leaves it unchanged.
    e.CounterpartyTaxId = QStringLiteral("brak");
    e.Source = TVatRegisterSource::vrsSalesInvoice;
    e.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    Reg.Save(e);
    TfrmVatRegisterEntry form;
    form.Initialize(&Reg, e, CompanyRecord());
    EXPECT_EQ(form.TitleText(), QStringLiteral("Wpis ewidencji VAT (z faktury)"));
    // The kind can be chosen for a new entry, as the first test checks, but is fixed once the
    // entry is stored.
    EXPECT_FALSE(form.KindCombo()->isEnabled());
    EXPECT_EQ(form.TaxIdEdit()->text(), QString());
    EXPECT_EQ(form.AmountEdit(TJpkField::jf19)->text(), QStringLiteral("100,00"));
    // An amount of zero is shown as a blank editor, not as 0,00, while K_19 is shown with two
    // decimals.
    EXPECT_EQ(form.AmountEdit(TJpkField::jf10)->text(), QString());
    EXPECT_EQ(form.MonthCombo()->currentText(), QStringLiteral("03 - marzec"));
    form.NotesEdit()->setText(QStringLiteral("poprawione"));
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    EXPECT_EQ(Stored(e.Id).CounterpartyTaxId, QStringLiteral("brak"));
    EXPECT_EQ(Stored(e.Id).Notes, QStringLiteral("poprawione"));

    // The month closed meanwhile: the register's message, nothing stored, the window open.
    AddJpkFile(2026, 3, "PROD", 200, "REF-1");
    // The window was filled while the month was still open, so the refusal has to come from a
    // check made during Save and not from the state found at opening.
    form.NotesEdit()->setText(QStringLiteral("po terminie"));
    EXPECT_FALSE(form.Save());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Okres 03.2026 jest zamknięty"))) << form.StatusText().toStdString();
    EXPECT_EQ(Stored(e.Id).Notes, QStringLiteral("poprawione"));

    // A user without the register's edit right is refused in the status line too.
    TFixedSessionUser::InstallGranted(QStringLiteral("jan"), {});
    TfrmVatRegisterEntry other;
    // April, because March is closed by now: the missing right is then what stops this entry, not
    // the closed month.
    TVatRegisterEntry april = SalesEntry(2026, 4, QStringLiteral("FV/2"));
    other.Initialize(&Reg, april, CompanyRecord());
    EXPECT_FALSE(other.Save());
    EXPECT_TRUE(other.StatusIsError());
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat WHERE miesiac = 4")), 0);
}

TEST_F(VatRegisterEntryFormTest, ExecuteByKeyboardSavesTheEntry)
{
    // Execute blocks in its own event loop until the window closes. The steps are therefore queued
    // beforehand and run inside that loop, where the window is found as the active modal widget.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TfrmVatRegisterEntry*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
        ASSERT_EQ(QApplication::focusWidget(), form->KindCombo());
        // Tabs until the number editor has the focus, with a cap on the presses, so a broken tab
        // order ends in a failed check instead of an endless loop.
        for (int i = 0; i < 10 && QApplication::focusWidget() != form->NumberEdit(); ++i)
            tab();
        ASSERT_EQ(QApplication::focusWidget(), form->NumberEdit());
        QTest::keyClicks(form->NumberEdit(), "FV/77/2026");
        tab();
        ASSERT_EQ(QApplication::focusWidget(), form->IssueDateEdit());
        // Selecting the contents first makes the typed date replace them instead of being inserted
        // among them.
        form->IssueDateEdit()->selectAll();
        QTest::keyClicks(form->IssueDateEdit(), "12.03.2026");
        for (int i = 0; i < 10 && QApplication::focusWidget() != form->NameEdit(); ++i)
            tab();
        ASSERT_EQ(QApplication::focusWidget(), form->NameEdit());
        // Set directly and not by keys, so the focus stays in the name editor and the tabbing to
        // the save button starts from there, although the amounts lie on another tab.
        form->NameEdit()->setText(QStringLiteral("Kowalski Żaneta"));
        form->AmountEdit(TJpkField::jf19)->setText(QStringLiteral("1 000"));
        form->AmountEdit(TJpkField::jf20)->setText(QStringLiteral("230"));
        for (int i = 0; i < 20 && QApplication::focusWidget() != form->SaveButton(); ++i)
            tab();
        ASSERT_EQ(QApplication::focusWidget(), form->SaveButton());
        QTest::keyClick(form->SaveButton(), Qt::Key_Space);
        // A window still visible after the click means that Save refused the entry. The reason is
        // recorded and the window rejected; otherwise Execute would never return and the test
        // would hang.
        if (form->isVisible()) {
            ADD_FAILURE() << form->StatusText().toStdString();
            form->reject();
        }
    });
    TVatRegisterEntry e = NewSale();
    // Starts without a date, so the 12 March checked below can only come from the typed text.
    e.IssueDate = 0;
    ASSERT_TRUE(TfrmVatRegisterEntry::Execute(&Reg, e, CompanyRecord()));
    EXPECT_NE(e.Id, 0);
    EXPECT_EQ(e.DocumentNumber, QStringLiteral("FV/77/2026"));
    EXPECT_EQ(e.IssueDate, EncodeDate(2026, 3, 12));
    EXPECT_EQ(e.CounterpartyName, QStringLiteral("Kowalski Żaneta"));
    EXPECT_EQ(e.CounterpartyTaxId, QStringLiteral("brak"));
    EXPECT_EQ(Stored(e.Id).Amounts.OutputTax(), Currency::FromInt(230));

    // The second run is rejected as soon as it opens: Execute returns false and the id stays 0,
    // since nothing was stored.
    QTimer::singleShot(0, [] {
        if (auto* form = qobject_cast<TfrmVatRegisterEntry*>(QApplication::activeModalWidget()))
            form->reject();
    });
    TVatRegisterEntry cancelled = NewSale();
    EXPECT_FALSE(TfrmVatRegisterEntry::Execute(&Reg, cancelled, CompanyRecord()));
    EXPECT_EQ(cancelled.Id, 0);

    // With a runner installed, RunVatRegisterEntry calls it in place of the modal window, passes
    // its result on and lets it change the caller's entry, so other code can be tested without an
    // event loop.
    SetVatRegisterEntryRunner([](TVatRegisterRepository*, TVatRegisterEntry& AEntry, const TCompany&) {
        AEntry.Notes = QStringLiteral("z testu");
        return true;
    });
    TVatRegisterEntry run = NewSale();
    EXPECT_TRUE(RunVatRegisterEntry(&Reg, run, CompanyRecord()));
    EXPECT_EQ(run.Notes, QStringLiteral("z testu"));
    // The runner outlives the test that sets it, so it is removed here to keep later tests from
    // running into it.
    SetVatRegisterEntryRunner(nullptr);
}
