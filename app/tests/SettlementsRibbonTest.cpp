// Receivables and payables in the running program: "Finanse" → "Rozrachunki" → "Należności i zobowiązania"
// opens the window as a tab over the company's stores and passes the frame's checks; the follow-ups open
// their own windows from it, and the user's rights decide what it may write.

#include "AppTestSupport.h"
#include "finance/settlements/uSettlementsForm.h"
#include "platform/testing/QtPrinters.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "platform/data/DbQuery.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "ui/testing/uModalSafetyNet.h"

#include <QMdiArea>
#include <QPushButton>

namespace {

// Checks the receivables and payables window over a small company with one sale and one purchase.
// FillCompany writes both documents and runs before OpenMain in each test, so the report has two
// rows to show. Window fetches the tab through the documents hub, Row turns a document number into
// the position that FocusRecord takes, and OpenedBy clicks a button and names the modal window it
// brought up. The tests keep the same two documents and change what surrounds them: the follow-up
// that is clicked, the scale of the program, or the rights of the user.
class SettlementsRibbonTest : public AppTest {
protected:
    // One overdue sales invoice of a buyer with a tax id, and one purchase.
    void FillCompany()
    {
        TDbConnection& connection = Session.Database->UniConnection();
        TInvoiceRepository invoices(&connection, Session.Company.Id);
        invoices.CreateSchema();
        // The sale is written straight into the tables, with 1000 net, no VAT and the whole 1000
        // still due.
        TDbQuery q(connection, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, data_sprzedazy, waluta, "
                                              "suma_netto, suma_vat, suma_brutto, kwota_naleznosci) VALUES (:f, 'VAT', 2, 'FV/1/2025', "
                                              "'2025-01-02', '2025-01-02', 'PLN', 1000, 0, 1000, 1000)"));
        q.ParamByName(QStringLiteral("f")).SetAsInteger(Session.Company.Id);
        q.ExecSQL();
        // Read right after the insert, because the next inserts on this connection would replace
        // it; the buyer and the due date hang on this id.
        const qint64 id = connection.LastInsertId();
        connection.ExecSQL(QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, nazwa, kraj_identyfikatora, identyfikator_podatkowy) "
                                          "VALUES (%1, 2, 'Odbiorca sp. z o.o.', 'PL', '5265877635')")
                               .arg(id));
        // A single instalment with a fixed day in the past, so the invoice is overdue whenever the
        // test runs.
        connection.ExecSQL(QStringLiteral("INSERT INTO faktura_termin_platnosci (id_faktura, kolejnosc, termin) VALUES (%1, 1, '2025-01-31')").arg(id));
        TPurchaseRepository purchases(&connection, Session.Company.Id);
        purchases.CreateSchema();
        TPurchaseInvoice p = NewPurchaseInvoice(Session.Company.Id, EncodeDate(2025, 3, 1));
        p.Number = QStringLiteral("FZ/1/2025");
        p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
        p.SupplierCountry = QStringLiteral("PL");
        p.SupplierTaxId = QStringLiteral("7251801126");
        p.DueDate = EncodeDate(2025, 3, 15);
        p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        // 100 net and 23 of VAT at 23 % make a purchase of 123.
        p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Currency::FromInt(100), Currency::FromInt(23), false)};
        purchases.Save(p, QStringLiteral("Admin"));
    }

    TfrmSettlements* Window()
    {
        Main->Documents()->Show(QStringLiteral("DOCUMENT_SETTLEMENTS"));
        // Null when no window has the key or it is of another class, so callers check the result
        // before using it.
        return qobject_cast<TfrmSettlements*>(TAppMdi::FindWindow(QStringLiteral("DOCUMENT_SETTLEMENTS")));
    }

    static int Row(const TfrmSettlements& AForm, const QString& ANumber)
    {
        // The position counts in the order of Shown(), so it holds only until the report is
        // sorted, filtered or loaded again.
        for (int i = 0; i < AForm.Shown().size(); ++i)
            if (AForm.Shown().at(i).Number == ANumber)
                return i;
        // No row with that number.
        return -1;
    }

    // The class of the modal window the button opens; the window is closed again.
    static QString OpenedBy(QPushButton* AButton)
    {
        QString name;
        // Queued before the click, because click() does not return while a modal window runs. The
        // timer fires inside the event loop of that window, notes its class and rejects it, which
        // lets the click return.
        QTimer::singleShot(0, [&name] {
            static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                name = QString::fromLatin1(modal->metaObject()->className());
                modal->reject();
            }
        });
        // A second way out with a longer limit than the 3000 above, held while the click runs, for
        // a window the timer did not close.
        const auto net = CloseModalsAfter(8000);
        AButton->click();
        // Stays empty when no dialog was seen, so the comparison with the expected class fails.
        return name;
    }
};

TEST_F(SettlementsRibbonTest, TheWindowOpensFromTheRibbonAndItsFollowUpsOpenFromIt)
{
    FillCompany();
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmSettlements>(QStringLiteral("DOCUMENT_SETTLEMENTS"), QStringLiteral("DOCUMENT_SETTLEMENTS"));

    TfrmSettlements* form = Window();
    ASSERT_TRUE(form);
    EXPECT_TRUE(TAppMdi::IsTab(form));
    EXPECT_EQ(form->TitleText(), QStringLiteral("Należności i zobowiązania"));
    // One sale and one purchase. The indexes and buttons below rely on both, so the test stops
    // here if one is missing.
    ASSERT_EQ(form->Shown().size(), 2) << form->StatusText().toStdString();
    EXPECT_TRUE(form->PaymentsCanEdit());
    EXPECT_TRUE(form->PurchasePaymentsCanEdit());
    // A clerk with view rights gets TransferProc and VatRegister empty, so finding them set shows
    // that the administrator's rights reached the window.
    EXPECT_TRUE(form->TransferProc());
    EXPECT_TRUE(form->NewTransferFunc());
    EXPECT_TRUE(form->WhiteList());
    EXPECT_TRUE(form->DebtLetters());
    EXPECT_TRUE(form->InterestRates());
    EXPECT_TRUE(form->VatRegister());
    EXPECT_EQ(form->CurrentUser(), Session.User.Login);
    // No rate in the database and the bank's server out of reach: the download runs on a worker and its
    // failure comes back as the reason.
    double rate = 0;
    // The lookup returns only success or failure; rate, day and reason come back through its last
    // three arguments.
    TDateTime rateDay = 0;
    QString reason;
    ASSERT_TRUE(form->EurRate());
    EXPECT_FALSE(form->EurRate()(EncodeDate(2025, 2, 3), rate, rateDay, reason));
    EXPECT_FALSE(reason.isEmpty());

    // A button that asks before it goes on is told yes, so that its window opens.
    Answer = [](const TAppDialogOptions&) { return static_cast<int>(mrYes); };
    // Each case names the row to focus, the button to click and the class that has to open.
    // PaymentButton stands twice because the kind of document picks the window: purchase payments
    // for FZ/1/2025, invoice payments for FV/1/2025.
    const struct {
        const char* Row;
        QPushButton* Button;
        const char* Opens;
    } cases[] = {{"FZ/1/2025", form->PaymentButton(), "TfrmPurchasePayments"},
                 {"FV/1/2025", form->PaymentButton(), "TfrmInvoicePayments"},
                 {"FV/1/2025", form->DemandButton(), "TfrmDebtLetter"},
                 {"FV/1/2025", form->InterestButton(), "TfrmArrearsInterest"},
                 {"FZ/1/2025", form->TransferButton(), "TfrmTransfer"},
                 {"FV/1/2025", form->RegisterButton(), "TfrmDebtLetters"},
                 {"FV/1/2025", form->BadDebtsButton(), "TfrmBadDebts"}};
    for (const auto& c : cases) {
        // Drops what the previous case selected, so the button works on the row focused next.
        form->View()->ClearSelection();
        ASSERT_TRUE(form->View()->FocusRecord(Row(*form, QString::fromLatin1(c.Row)))) << c.Row;
        EXPECT_EQ(OpenedBy(c.Button), QString::fromLatin1(c.Opens)) << c.Opens << ": " << form->StatusText().toStdString();
    }
    // The fifth of the seven cases left this text; the two windows opened after it do not
    // overwrite it.
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie utworzono przelewu.")) << "the transfer window was closed unsaved";
}

// On a 1366 x 768 screen the window shown as a tab while the scale changes to 125 % is laid out again inside the
// main window: nothing cut or drawn over another, no wider than the tabs' area; and again back at 100 %.
TEST_F(SettlementsRibbonTest, TheTabIsLaidOutAgainWhenTheScaleChangesWhileItShows)
{
    FillCompany();
    OpenMain();
    // The old screen size has to be gone before the new one is set; assignment alone would build
    // the new object while the old one still exists.
    Screen.reset();
    Screen = std::make_unique<TOffscreenScreenSize>(QSize(1366, 768));
    ASSERT_TRUE(Screen->Applied());
    // The offscreen screen changed under a maximised window: maximised again, as a window manager does.
    Main->showNormal();
    Main->showMaximized();
    // The new size arrives through events, so the test waits until the frame fills the screen
    // instead of measuring at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Main->frameGeometry().size() == Main->screen()->availableGeometry().size(); }, 3000));
    TfrmSettlements* form = Window();
    ASSERT_TRUE(form);
    ASSERT_TRUE(TAppMdi::IsTab(form));
    WaitForFormFit(Main.get());
    // 125 % comes first, so that 100 % is a real change back and the program is left at its normal
    // scale.
    for (int scale : {125, 100}) {
        SCOPED_TRACE(scale);
        SetAppScale(scale, false);
        // Runs the event loop for a moment, so the layout work queued by the new scale is under
        // way before the fit is awaited.
        QTest::qWait(60);
        WaitForFormFit(Main.get());
        // The picture is saved before the checks, so a failed scale leaves its image behind.
        Main->grab().save(QDir(TestArtifactsDir()).filePath(QStringLiteral("App-SettlementsTab-%1.png").arg(scale)));
        // The viewport is the part of the area in which the tab can show, so it sets the limit for
        // width and height.
        const QWidget* area = TAppMdi::MdiArea()->viewport();
        EXPECT_LE(form->width(), area->width());
        EXPECT_LE(form->height(), area->height());
        const QStringList faults = TextFitFaults(form);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(SettlementsRibbonTest, AViewerSeesTheReportButWritesNothing)
{
    FillCompany();
    Session.User = Clerk({{QStringLiteral("SETTLEMENTS"), TUserPermissions{upView}}, {QStringLiteral("INVOICES"), TUserPermissions{upView}},
                          {QStringLiteral("PURCHASES"), TUserPermissions{upView}}, {QStringLiteral("TRANSFERS"), TUserPermissions{upView}}});
    OpenMain();
    TfrmSettlements* form = Window();
    ASSERT_TRUE(form);
    // The rights to view are enough for both documents; only the changes below are refused.
    ASSERT_EQ(form->Shown().size(), 2);
    EXPECT_FALSE(form->PaymentsCanEdit());
    EXPECT_FALSE(form->PurchasePaymentsCanEdit());
    EXPECT_FALSE(form->TransferProc());
    EXPECT_FALSE(form->VatRegister());
    form->View()->FocusRecord(Row(*form, QStringLiteral("FZ/1/2025")));
    EXPECT_FALSE(form->AtIssueButton()->isEnabled());
    // Called directly, past the disabled button: the method checks the right itself, returns false
    // and gives the reason in the status.
    EXPECT_FALSE(form->AddQuickPayment(Row(*form, QStringLiteral("FZ/1/2025")), false));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak prawa zmian faktur zakupu - zapłat nie można rejestrować."));
    // click() does nothing on a disabled button, so the message below also shows that this one
    // stays enabled and explains the refusal instead.
    form->TransferButton()->click();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przelewy wymagają prawa dodawania przelewów - przelewu nie można przygotować."));
    EXPECT_TRUE(form->StatusIsError());
}

} // namespace
