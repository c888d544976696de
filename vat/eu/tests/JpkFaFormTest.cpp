/*
 * Drives the JPK_FA window against a test database: opening period and scope, checking, saving, an
 * empty period, the refusal of a missing repository, and reaching the subject fields by keyboard.
 * The fixture fixes the time at 15 March 2025, so the previous month is February, and
 * IssueFebruaryInvoice puts one invoice there. The samples at the end open the same window on each
 * of its three tabs, with a context object that keeps their database alive.
 */
#include "vat/eu/uJpkFaForm.h"

#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "platform/testing/FakeClock.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppListFilters.h"
#include "vat/eu/uJpkFaSchemas.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// The address is held in two free-text lines, so the form has to split "ul. Długa 5/12" into
// street, house and flat itself. No tax office is part of the company; the tests pass its code to
// the form separately.
TCompany JpkFaCompany()
{
    TCompany c;
    c.ShortName = QStringLiteral("Firma");
    c.Name = QStringLiteral("Firma Testowa Sp. z o.o.");
    c.Nip = QStringLiteral("1234563218");
    c.AddressLine1 = QStringLiteral("ul. Długa 5/12");
    c.AddressLine2 = QStringLiteral("00-950 Warszawa");
    c.Voivodeship = QStringLiteral("mazowieckie");
    c.County = QStringLiteral("Warszawa");
    c.Commune = QStringLiteral("Warszawa");
    return c;
}

class JpkFaFormTest : public InvoiceStorageTest {
protected:
    TFakeClock Clock{QDateTime(QDate(2025, 3, 15), QTime(9, 30))};

    // Save has to come before Issue, which finds the draft by its id. The day, 10 February, lies
    // inside the period the form proposes under the fixed clock.
    void IssueFebruaryInvoice()
    {
        Repo.EnsureDefaultSeries();
        TInvoice draft = DraftInvoice(Company);
        draft.IssueDate = EncodeDate(2025, 2, 10);
        draft.SaleDate = draft.IssueDate;
        Repo.Save(draft, QStringLiteral("jan"));
        Repo.Issue(draft.Id, QStringLiteral("jan"));
    }
};

} // namespace

TEST_F(JpkFaFormTest, OpensOnLastMonthAndRefusesWithoutTaxOffice)
{
    IssueFebruaryInvoice();
    // A period date of 0 leaves the choice to the form, which takes the month before the fixed
    // date: 1 to 28 February 2025. The empty string leaves the tax office unselected.
    TfrmJpkFa form(nullptr, &Repo, JpkFaCompany(), 0, QString());
    EXPECT_EQ(form.DateFilter()->Range().DateFrom, EncodeDate(2025, 2, 1));
    EXPECT_EQ(form.DateFilter()->Range().DateTo, EncodeDate(2025, 2, 28));
    EXPECT_EQ(form.ScopeCombo()->currentText(), QStringLiteral("Faktury bez numeru KSeF (art. 193a § 1a Ordynacji)"));
    EXPECT_EQ(form.Scope(), TJpkFaScope::jfsOutsideKsef);
    ASSERT_EQ(form.Invoices().size(), 1);
    EXPECT_TRUE(form.SummaryLabel()->text().startsWith(QStringLiteral("Faktur: 1, wierszy: 1, brutto: ")));
    EXPECT_TRUE(form.TaxOfficeCombo()->currentText().isEmpty());
    EXPECT_EQ(form.Subject().Street, QStringLiteral("Długa"));

    // The missing tax office is the one error. A failed check moves to the issues tab (index 2),
    // counts the errors in the status and leaves Xml empty.
    EXPECT_FALSE(form.CheckFile());
    EXPECT_TRUE(JpkFaIssueTexts(form.Issues()).contains(QStringLiteral("Wybierz urząd skarbowy z listy (kod - 4 cyfry; zakładka „Podmiot”).")));
    EXPECT_EQ(form.Tabs()->currentIndex(), 2);
    EXPECT_TRUE(form.Tabs()->tabText(2).startsWith(QStringLiteral("Uwagi (")));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Plik nie powstał - błędów: 1 (zakładka „Uwagi”)."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.Xml().isEmpty());
}

TEST_F(JpkFaFormTest, SavesTheCheckedTextAndACancelKeepsTheCheck)
{
    IssueFebruaryInvoice();
    TfrmJpkFa form(nullptr, &Repo, JpkFaCompany(), 0, QStringLiteral("1471"));
    // Sets the moment written as DataWytworzeniaJPK, so the expected 2025-03-15T09:30:00 does not
    // depend on when the test runs.
    form.SetClock([] { return EncodeDateTime(2025, 3, 15, 9, 30, 0, 0); });
    EXPECT_TRUE(form.TaxOfficeCombo()->currentText().startsWith(QStringLiteral("1471 - ")));
    QString gotName, gotXml;
    // The saver receives the proposed name and the text, and reports the final path through
    // ASaved, which the status then shows.
    form.SetFileSaver([&](const QString& AName, const QString& AXml, QString& ASaved) {
        gotName = AName;
        gotXml = AXml;
        ASaved = QStringLiteral("/tmp/") + AName;
        return true;
    });
    ASSERT_TRUE(form.SaveFile()) << form.StatusText().toStdString() << JpkFaIssueTexts(form.Issues()).join(u'\n').toStdString();
    EXPECT_EQ(gotName, QStringLiteral("JPK_FA_1234563218_2025-02-01_2025-02-28.xml"));
    EXPECT_EQ(gotXml, form.Xml());
    EXPECT_TRUE(gotXml.contains(QStringLiteral("<DataWytworzeniaJPK>2025-03-15T09:30:00</DataWytworzeniaJPK>")));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano plik /tmp/%1 (JPK_FA (4), faktur: 1).").arg(gotName));

    // Returning false without an exception stands for a cancelled dialog: SaveFile fails, but the
    // status goes back to the check result and the checked text is kept.
    form.SetFileSaver([](const QString&, const QString&, QString&) { return false; });
    EXPECT_FALSE(form.SaveFile());
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Plik zgodny ze schematem JPK_FA (4) 1-0 (faktur: 1, wierszy: 1, wartość faktur: ")));
    EXPECT_FALSE(form.Xml().isEmpty());

    // An exception from the saver does not leave SaveFile; its message ends up in the status.
    form.SetFileSaver([](const QString&, const QString&, QString&) -> bool { throw Exception(QStringLiteral("dysk pełny")); });
    EXPECT_FALSE(form.SaveFile());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nie zapisano pliku: dysk pełny"));
}

TEST_F(JpkFaFormTest, EmptyPeriodAndScopeSwitch)
{
    // No invoice is issued in this test, so whatever period the form chooses is empty.
    TfrmJpkFa form(nullptr, &Repo, JpkFaCompany(), EncodeDate(2025, 3, 15), QStringLiteral("1471"));
    EXPECT_EQ(form.SummaryLabel()->text(),
              QStringLiteral("Brak faktur w okresie (%1, faktury bez numeru ksef (art. 193a § 1a ordynacji)).").arg(form.DateFilter()->Range().Text()));
    form.SetScope(TJpkFaScope::jfsAll);
    EXPECT_EQ(form.ScopeCombo()->currentIndex(), 1);
    EXPECT_TRUE(form.SummaryLabel()->text().endsWith(QStringLiteral("wszystkie faktury okresu).")));
    EXPECT_FALSE(form.CheckFile());
    ASSERT_EQ(form.Issues().size(), 1);
    EXPECT_TRUE(form.Issues()[0].Text.startsWith(QStringLiteral("Brak faktur w okresie - ")));
    try {
        TfrmJpkFa none(nullptr, nullptr, JpkFaCompany(), 0, QString());
        // Reached when the constructor did not throw; a null repository has to be refused before
        // any form exists.
        FAIL();
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Plik JPK_FA wymaga repozytorium faktur."));
    }
}

TEST_F(JpkFaFormTest, SubjectTabIsWalkedWithTab)
{
    TfrmJpkFa form(nullptr, &Repo, JpkFaCompany(), EncodeDate(2025, 3, 15), QStringLiteral("1471"));
    // The window must be shown and its events processed, because the walk below skips widgets that
    // are not visible.
    form.show();
    form.Tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    // A nullptr marks a position without a widget to compare; the last loop passes over it.
    const QList<QWidget*> expected = {form.TaxOfficeCombo(), nullptr, form.ProvinceEdit(), form.DistrictEdit(), form.CommuneEdit(),
                                      form.StreetEdit(), form.HouseEdit(), nullptr, form.PostCodeEdit(), form.CityEdit()};
    QWidget* w = form.TaxOfficeCombo()->SearchEdit() ? static_cast<QWidget*>(form.TaxOfficeCombo()) : form.TaxOfficeCombo();
    w->setFocus();
    QApplication::processEvents();
    QWidget* current = QApplication::focusWidget();
    ASSERT_NE(current, nullptr);
    QList<QWidget*> walked;
    // Qt's focus chain is circular, so the walk is limited to 12 stops. The inner loop passes over
    // widgets that are hidden, disabled or do not take Tab.
    for (int i = 0; i < 12 && current; ++i) {
        walked << current;
        current = current->nextInFocusChain();
        while (current && !(current->isVisible() && current->isEnabled() && (current->focusPolicy() & Qt::TabFocus)))
            current = current->nextInFocusChain();
    }
    // A composite control counts as reached when focus stopped on a child inside it or on a widget
    // that uses it as focus proxy. Being reached is compared, not the order.
    auto reached = [&](QWidget* AWidget) {
        for (QWidget* x : walked)
            if (x == AWidget || AWidget->isAncestorOf(x) || x->focusProxy() == AWidget)
                return true;
        return false;
    };
    for (QWidget* e : expected)
        if (e) {
            EXPECT_TRUE(reached(e)) << e->objectName().toStdString();
        }
}

namespace {

// Members are built in declaration order and destroyed in reverse. Repo needs Db and Company, so
// it must stay last, and it is gone before the connection it points to.
struct TJpkFaSampleContext {
    TInvoiceTestSignIn SignIn;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TInvoiceRepository Repo{&Db.Connection(), Company};
};

// The form holds a pointer to context->Repo, so the shared context is handed over with it and must
// live at least as long.
TAppWindowSample JpkFaWindowSample(int ATab)
{
    auto context = std::make_shared<TJpkFaSampleContext>();
    auto form = std::make_unique<TfrmJpkFa>(nullptr, &context->Repo, JpkFaCompany(), EncodeDate(2025, 3, 15), QStringLiteral("1471"));
    form->Tabs()->setCurrentIndex(ATab);
    return AppWindowSample(std::move(form), context);
}

} // namespace

// The argument is the tab index: 1 opens the subject data and 2 the issues.
ARDENO_APP_WINDOW(JpkFaForm, [] { return JpkFaWindowSample(0); });
ARDENO_APP_WINDOW(JpkFaFormSubject, [] { return JpkFaWindowSample(1); });
ARDENO_APP_WINDOW(JpkFaFormIssues, [] { return JpkFaWindowSample(2); });
