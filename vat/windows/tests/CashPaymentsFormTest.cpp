// The cash-method payments window offscreen on a temporary register of a cash-method company: the invoice
// details with the 180-day deadline, the buyer-status controls, payments added and deleted, the filters,
// and the keyboard path to "Dodaj zapłatę".

#include "VatWindowsSupport.h"
#include "platform/testing/TestEnvironment.h"
#include "vat/register/tests/VatRegisterFixture.h"

#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Format.h"
#include "platform/testing/LoopbackTrickleServer.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppPrzerwijPresser.h"
#include "ui/uAppDialogs.h"
#include "vat/windows/uCashPaymentsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// A scripted buyer-status checker: a test sets the public fields, then lets the window call Check.
// The fields are tried in a fixed order: a non-empty Failure throws, then a non-zero SilentPort
// makes a real HTTP request, and otherwise Status is returned. A test that wants an answer after a
// failure must therefore clear Failure first.
class TCashWindowStatusChecker : public IVatBuyerStatusChecker {
public:
    TVatBuyerStatus Status = TVatBuyerStatus::vbsActive;
    QString Failure;
    quint16 SilentPort = 0;
    TVatBuyerStatusCheck Check(const QString& ANip, TDateTime) override
    {
        if (!Failure.isEmpty())
            throw EVatRegisterError(Failure);
        if (SilentPort != 0) {
            // As the registry: a failed exchange comes back as the register's error.
            THttpRequest r;
            // The request goes to this machine only, on the port of the test's own silent server.
            r.Url = QUrl(QStringLiteral("http://127.0.0.1:%1/api/search/nip").arg(SilentPort));
            // A minute is long on purpose: the wait has to be ended by the "Przerwij" button and
            // not by the request's own timeout.
            r.ResponseTimeoutMs = 60000;
            try {
                THttpClient::Send(r);
            } catch (const ENetError& e) {
                // The message is kept and only the exception type changes, so the window has a
                // single error type to handle. A request that succeeds falls through to the
                // ordinary answer below.
                throw EVatRegisterError(e.Message());
            }
        }
        TVatBuyerStatusCheck c;
        c.Nip = ANip;
        c.Status = Status;
        c.RequestId = QStringLiteral("Z-1");
        return c;
    }
};

// A register of a company settling VAT by the cash method since 2025.
class TCashRegisterBook {
public:
    // The order matters: the register's schema first, then the settings' schema, then the saved
    // version. The connection is kept by reference and must outlive this object. The company data
    // factory is set last and lives outside the object, so the destructor has to take it back.
    explicit TCashRegisterBook(TVatRegisterRepository& ARegister, TDbConnection& AConnection, int ACompany)
        : FConnection(AConnection), FCompany(ACompany)
    {
        ARegister.CreateSchema();
        TVatSettingsRepository settings(&AConnection);
        settings.CreateSchema();
        TVatSettings s;
        TVatSettings::Init(s, ACompany, EncodeDate(2025, 1, 1));
        s.Period = TVatPeriod::vpQuarterly;
        s.CashMethod = true;
        // The notice date lies a month before the version's first day, 1 January 2025.
        s.CashMethodNoticeDate = EncodeDate(2024, 12, 1);
        s.TaxOfficeCode = QStringLiteral("0202");
        // The version is saved as if today were 10 December 2024, after the notice and before the
        // start date. A fixed day keeps the outcome independent of the date on which the tests
        // run.
        settings.SaveVat(s, TVatSettingsContext::Create(EncodeDate(2024, 12, 10)));
        SetVatCompanyDataFactory([](TDbConnection* C) { return std::make_shared<TStoredVatSettingsData>(C); });
    }
    // Without this the factory would stay set after the test's database is gone.
    ~TCashRegisterBook() { ClearVatCompanyDataFactory(); }

    // An issued sales invoice with one summary row and its buyer.
    int Invoice(const char* ANumber, const char* AIssued, const char* ASold, const char* AGross, const char* ACountry = "PL",
                const char* ATaxId = "5265877635")
    {
        // The row carries metoda_kasowa 0, yet the tests expect these invoices in the window: the
        // cash method is set in the company's settings saved by the constructor. The currency is
        // not set here, so tests read it back from the loaded invoice.
        TDbQuery q(FConnection, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, data_sprzedazy, "
                                               "suma_brutto, metoda_kasowa) VALUES (:f, 'VAT', 2, :n, :w, :s, :b, 0)"));
        q.ParamByName(QStringLiteral("f")).SetAsInteger(FCompany);
        q.ParamByName(QStringLiteral("n")).SetAsString(QString::fromLatin1(ANumber));
        q.ParamByName(QStringLiteral("w")).SetAsString(QString::fromLatin1(AIssued));
        q.ParamByName(QStringLiteral("s")).SetAsString(QString::fromLatin1(ASold));
        q.ParamByName(QStringLiteral("b")).SetAsString(QString::fromLatin1(AGross));
        q.ExecSQL();
        // The id is read before the next insert, because that insert would replace the
        // connection's last id.
        const int id = static_cast<int>(FConnection.LastInsertId());
        // The summary is 100 net and 23 tax whatever AGross is. With AGross "1230.00" the two do
        // not add up to the gross, so a test may rely on gross and remaining amounts but must not
        // derive the tax from AGross.
        FConnection.ExecSQL(
            QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto, podatek) VALUES (%1, '1', 100, 23)").arg(id));
        // Country and tax number are stored exactly as given, which lets a test write "brak" or a
        // lower-case "pl".
        TDbQuery b(FConnection, QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, nazwa, kraj_identyfikatora, "
                                               "identyfikator_podatkowy) VALUES (:i, 2, 'Nabywca', :k, :n)"));
        b.ParamByName(QStringLiteral("i")).SetAsInteger(id);
        b.ParamByName(QStringLiteral("k")).SetAsString(QString::fromLatin1(ACountry));
        b.ParamByName(QStringLiteral("n")).SetAsString(QString::fromLatin1(ATaxId));
        b.ExecSQL();
        return id;
    }

private:
    TDbConnection& FConnection;
    int FCompany;
};

// Everything a catalogue window needs to stay alive. Members are built in the order they are
// declared and destroyed in reverse, and later ones use earlier ones: Company, Reg and Book need
// Db, and Book also needs Reg and Company. Reordering them would use objects before they exist.
struct TCashWindowContext {
    // A member only so that the call runs before Db is constructed.
    bool Registered = RegisterVatRegisterMigrations();
    TTestDatabase Db;
    TSignedInAdmin Admin;
    int Company = Db.AddCompany();
    TVatRegisterRepository Reg{&Db.Connection()};
    TCashRegisterBook Book{Reg, Db.Connection(), Company};
};

// The fixture adds a cash-method company and a scripted checker to the base fixture's database and
// register. Tests add invoices through Book, call Open, and then drive the window through its
// controls or its public methods.
class CashPaymentsFormTest : public VatRegisterFixture {
protected:
    // Checker has its default initializer, so it already exists when the constructor's body runs.
    // The register and the tests share the one object, and a field changed later in a test affects
    // the next check.
    CashPaymentsFormTest() { Reg.SetBuyerStatusChecker(Checker); }
    // A test's dialog handler may capture locals of the test body by reference. Removing it here
    // also covers a test that an ASSERT ended early, so no later test calls into a dead stack
    // frame.
    ~CashPaymentsFormTest() override { SetAppDialogHandler(nullptr); }
    TCompany CompanyRecord() const
    {
        TCompany c = VatTestCompany();
        c.Id = Company;
        return c;
    }
    // The window must be active, or the focus checks in the tests would not hold. A failed ASSERT
    // leaves only this method, not the calling test, and the tab is then not switched.
    void Open(TfrmCashPayments& AForm)
    {
        AForm.Initialize(&Reg, CompanyRecord(), QStringLiteral("admin"));
        AForm.show();
        QApplication::setActiveWindow(&AForm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&AForm));
        // Tab 1 holds the payments.
        AForm.Tabs()->setCurrentIndex(1);
    }
    TCashRegisterBook Book{Reg, Db.Connection(), Company};
    std::shared_ptr<TCashWindowStatusChecker> Checker = std::make_shared<TCashWindowStatusChecker>();
};

// Builds a window on its own temporary database with one unpaid invoice. The form keeps a pointer
// to context->Reg, so the context is handed over together with the form to keep the register alive
// while the window is in use.
TAppWindowSample CashWindowSample(int ATab)
{
    auto context = std::make_shared<TCashWindowContext>();
    context->Book.Invoice("FV/1/2025", "2025-03-10", "2025-03-10", "1230.00");
    auto form = std::make_unique<TfrmCashPayments>();
    TCompany c = VatTestCompany();
    c.Id = context->Company;
    form->Initialize(&context->Reg, c, QStringLiteral("admin"));
    form->Tabs()->setCurrentIndex(ATab);
    return AppWindowSample(std::move(form), context);
}

} // namespace

// One catalogue entry for each tab. The lambda creates the database and the form only when the
// entry is asked for.
ARDENO_APP_WINDOW(CashPaymentsForm, [] { return CashWindowSample(0); });
ARDENO_APP_WINDOW(CashPaymentsFormPayments, [] { return CashWindowSample(1); });

// The empty list has two texts: one for no unpaid invoices, which is the starting filter, and one
// for no invoices at all once the filter is off.
TEST_F(CashPaymentsFormTest, WithoutInvoicesNothingCanBeAdded)
{
    TfrmCashPayments form;
    Open(form);
    EXPECT_EQ(form.TitleText(), QStringLiteral("Zapłaty - metoda kasowa"));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Alfa (NIP 526-587-76-35)"));
    EXPECT_TRUE(form.UnpaidOnlyCheck()->isChecked());
    EXPECT_EQ(form.PaymentDateEdit()->Date(), QDate::currentDate());
    EXPECT_EQ(form.InvoiceInfoLabel()->text(), QStringLiteral("Brak niezapłaconych faktur z metodą kasową."));
    EXPECT_FALSE(form.AddPaymentButton()->isEnabled());
    EXPECT_FALSE(form.ConfirmButton()->isEnabled());
    form.UnpaidOnlyCheck()->setChecked(false);
    EXPECT_EQ(form.InvoiceInfoLabel()->text(), QStringLiteral("Brak faktur z metodą kasową."));
    EXPECT_TRUE(form.AmountEdit()->text().isEmpty());
    // The button is disabled, so the method is called directly to show that it refuses by itself
    // when no invoice is selected.
    EXPECT_FALSE(form.AddPayment());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wybierz fakturę."));
}

// The 180 days run from the delivery on 10 March 2025: 21 days to the end of March, then 30, 31,
// 30, 31 and 31 to the end of August make 174, and 6 more give 6 September. That is a Saturday,
// and the date is not moved to a business day.
TEST_F(CashPaymentsFormTest, AnUnconfirmedBuyerOwesTheTaxOnThe180thDay)
{
    const int id = Book.Invoice("FV/1/2025", "2025-03-10", "2025-03-10", "1230.00");
    TfrmCashPayments form;
    Open(form);
    ASSERT_EQ(form.Invoices().size(), 1u);
    EXPECT_EQ(form.SelectedInvoiceIndex(), 0);
    const QString currency = form.Invoices()[0].CurrencyCode;
    EXPECT_EQ(form.InvoiceInfoLabel()->text(),
              QStringLiteral("Faktura FV/1/2025: brutto 1 230,00 %1, pozostało 1 230,00 %1. VAT od niezapłaconej części najpóźniej 06.09.2025 "
                             "(180. dzień od dostawy) - nabywca nie jest potwierdzonym czynnym podatnikiem VAT.")
                  .arg(currency));
    EXPECT_EQ(form.AmountEdit()->text(), QStringLiteral("1 230,00")) << "the remaining amount is proposed";
    EXPECT_EQ(form.StatusInfoLabel()->text(), form.Invoices()[0].BuyerStatus.Text());
    EXPECT_TRUE(form.CheckStatusButton()->isEnabled());
    EXPECT_TRUE(form.ConfirmButton()->isEnabled());

    // Confirming needs a reason, checked before the register is asked.
    for (const QString& reason : {QString(), QStringLiteral("   ")}) {
        // A reason of spaces alone counts as no reason.
        form.ReasonEdit()->setText(reason);
        form.ConfirmButton()->click();
        EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj powód ręcznego potwierdzenia statusu (np. wydruk z Wykazu VAT na dzień dostawy)."));
        EXPECT_EQ(QApplication::focusWidget(), form.ReasonEdit());
    }
    // Neither refused attempt has stored a status.
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_status_nabywcy")), 0);
    // The first item of the list is the active status, as the stored record below confirms.
    form.StatusCombo()->setCurrentIndex(0);
    form.ReasonEdit()->setText(QStringLiteral("wydruk z Wykazu VAT"));
    form.ConfirmButton()->click();
    EXPECT_FALSE(form.StatusIsError()) << form.StatusText().toStdString();
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Faktura FV/1/2025: Status: "))) << form.StatusText().toStdString();
    EXPECT_TRUE(form.StatusText().contains(QStringLiteral(" Ewidencja VAT przeliczona: Dodano wpisów:")));
    EXPECT_TRUE(form.ReasonEdit()->text().isEmpty());
    EXPECT_EQ(form.SelectedInvoiceIndex(), 0);
    // Confirming reloads the details: the deadline sentence disappears while the remaining amount
    // stays the same.
    EXPECT_EQ(form.InvoiceInfoLabel()->text(),
              QStringLiteral("Faktura FV/1/2025: brutto 1 230,00 %1, pozostało 1 230,00 %1.").arg(currency))
        << "an active buyer has no deadline";
    TVatBuyerStatusCheck stored;
    ASSERT_TRUE(Reg.FindBuyerStatus(id, stored));
    EXPECT_EQ(stored.Status, TVatBuyerStatus::vbsActive);
    EXPECT_EQ(stored.Reason, QStringLiteral("wydruk z Wykazu VAT"));
}

// Three buyers differ only in country and tax number: a Polish one without a number, a German one,
// and a Polish one written with a lower-case "pl". Only the last has its status controls enabled.
TEST_F(CashPaymentsFormTest, StatusControlsOnlyForAPolishTaxNumber)
{
    Book.Invoice("FV/1", "2026-03-02", "2026-03-02", "100.00", "PL", "brak");
    Book.Invoice("FV/2", "2026-03-03", "2026-03-03", "100.00", "DE", "123456789");
    Book.Invoice("FV/3", "2026-03-04", "2026-03-04", "100.00", "pl", "5265877635");
    TfrmCashPayments form;
    Open(form);
    ASSERT_EQ(form.Invoices().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        form.SelectInvoice(i);
        // The invoice is recognised by its number, because the list runs from the newest and its
        // indexes do not follow the order of insertion.
        const bool polish = form.Invoices()[static_cast<std::size_t>(i)].Number == QLatin1String("FV/3");
        const std::string name = form.Invoices()[static_cast<std::size_t>(i)].Number.toStdString();
        EXPECT_EQ(form.CheckStatusButton()->isEnabled(), polish) << name;
        EXPECT_EQ(form.StatusCombo()->isEnabled(), polish) << name;
        EXPECT_EQ(form.ReasonEdit()->isEnabled(), polish) << name;
        EXPECT_EQ(form.ConfirmButton()->isEnabled(), polish) << name;
    }
    // Without a white-list checker only the confirmation by hand is left.
    Reg.SetBuyerStatusChecker(nullptr);
    // The list is loaded again so that the controls are set for a register without a checker.
    // Index 0 is then FV/3, the newest invoice.
    form.LoadInvoices(0);
    form.SelectInvoice(0);
    ASSERT_EQ(form.Invoices()[0].Number, QStringLiteral("FV/3"));
    EXPECT_FALSE(form.CheckStatusButton()->isEnabled());
    EXPECT_TRUE(form.ConfirmButton()->isEnabled());
}

TEST_F(CashPaymentsFormTest, CheckingTheStatusReportsTheRegistersAnswer)
{
    Book.Invoice("FV/1", "2026-03-02", "2026-03-02", "100.00");
    TfrmCashPayments form;
    Open(form);
    Checker->Failure = QStringLiteral("Wykaz podatników VAT nie odpowiada.");
    // The register's message is shown first, and the window adds the hint about confirming by
    // hand.
    EXPECT_FALSE(form.CheckBuyerStatus());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wykaz podatników VAT nie odpowiada. Możesz potwierdzić status ręcznie (z powodem)."));
    // Failure is tried before Status, so it has to be emptied for the exempt answer to come
    // through.
    Checker->Failure.clear();
    Checker->Status = TVatBuyerStatus::vbsExempt;
    form.CheckStatusButton()->click();
    EXPECT_FALSE(form.StatusIsError()) << form.StatusText().toStdString();
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Faktura FV/1: Status: "))) << form.StatusText().toStdString();
    EXPECT_EQ(form.StatusInfoLabel()->text(), form.Invoices()[0].BuyerStatus.Text());
    EXPECT_EQ(form.Invoices()[0].BuyerStatus.Status, TVatBuyerStatus::vbsExempt);
}

// The white list silent: the window's thread goes on, "Przerwij" ends the check and the status stays as it was.
TEST_F(CashPaymentsFormTest, PrzerwijEndsAStatusCheckWaitingOnASilentRegister)
{
    Book.Invoice("FV/1", "2026-03-02", "2026-03-02", "100.00");
    TfrmCashPayments form;
    Open(form);
    // Remembered to prove that an interrupted check leaves the status alone.
    const TVatBuyerStatus before = form.Invoices()[0].BuyerStatus.Status;
    TLoopbackTrickleServer silent(1, 60000);
    Checker->SilentPort = silent.Port();
    // The presser has to exist before the check starts, since CheckBuyerStatus does not return
    // until the work has ended.
    TAppPrzerwijPresser presser;
    EXPECT_FALSE(form.CheckBuyerStatus());
    ASSERT_TRUE(presser.Pressed()) << "no Przerwij";
    EXPECT_TRUE(presser.EndedThePressedWork());
    EXPECT_EQ(presser.StepAtPress(), QStringLiteral("Sprawdzanie statusu VAT nabywcy faktury FV/1..."));
    EXPECT_TRUE(presser.ThreadWentOn()) << "the window's thread stood still: " << presser.TicksBeforePress() << " ticks";
    EXPECT_EQ(form.StatusText(), QStringLiteral("Przerwano sprawdzanie statusu VAT - status faktury FV/1 nie zmienił się."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.Invoices()[0].BuyerStatus.Status, before);
}

// The amounts follow one invoice of 3 000,00: the invoice's own payment of 40 leaves 2 960,00, and
// a payment of 1 234,56 leaves 1 725,44. A second payment of 1 234,56 still fits into that.
TEST_F(CashPaymentsFormTest, PaymentsAddedReadBackAndDeleted)
{
    const int id = Book.Invoice("FV/1", "2026-03-02", "2026-03-02", "3000.00");
    // A payment shown on the invoice is stored in faktura_zaplata, while those added in the window
    // go to faktura_wplata. Only the latter can be deleted here.
    Db.Connection().ExecSQL(
        QStringLiteral("INSERT INTO faktura_zaplata (id_faktura, kolejnosc, kwota, data_zaplaty) VALUES (%1, 1, 40, '2026-03-05')").arg(id));
    TfrmCashPayments form;
    Open(form);
    const QString currency = form.Invoices()[0].CurrencyCode;
    ASSERT_EQ(GridRowCount(form.PaymentGrid()), 1);
    EXPECT_EQ(GetGridValue(form.PaymentGrid(), 0, 4).toString(), QStringLiteral("z faktury"));
    EXPECT_EQ(GetGridValue(form.PaymentGrid(), 0, 5).toString(), QString()) << "the invoice's own notes are not shown";
    EXPECT_FALSE(form.DeletePaymentButton()->isEnabled());
    // Called directly, since the button is disabled: the method has its own refusal.
    EXPECT_FALSE(form.DeletePayment(0));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapłaty wykazanej na fakturze nie można usunąć."));

    // One case each for too many decimals, zero, a negative number and text that is no number.
    for (const char* refused : {"12,345", "0", "-5", "abc"}) {
        form.AmountEdit()->setText(QString::fromLatin1(refused));
        // The focus is first moved away, so that finding it in the amount field proves the refusal
        // put it there.
        form.PaymentDateEdit()->setFocus();
        EXPECT_FALSE(form.AddPayment()) << refused;
        EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj kwotę zapłaty (liczba dodatnia, najwyżej grosze).")) << refused;
        EXPECT_EQ(QApplication::focusWidget(), form.AmountEdit()) << refused;
    }
    // A valid amount passes the window's own check and is then refused by the register, because 5
    // 000 is more than the 2 960,00 left.
    form.AmountEdit()->setText(QStringLiteral("5000"));
    EXPECT_FALSE(form.AddPayment());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Kwota zapłaty przekracza pozostałą należność (2 960,00 %1).").arg(currency)) << "the register's own check";

    form.PaymentDateEdit()->SetDate(QDate(2026, 3, 20));
    form.AmountEdit()->setText(QStringLiteral("1 234,56"));
    form.NotesEdit()->setText(QStringLiteral("przelew"));
    ASSERT_TRUE(form.AddPayment()) << form.StatusText().toStdString();
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Zapisano zapłatę 1 234,56 %1 faktury FV/1. Ewidencja VAT przeliczona: ").arg(currency)))
        << form.StatusText().toStdString();
    EXPECT_TRUE(form.NotesEdit()->text().isEmpty());
    // The amount proposed for the next payment is the new remainder, 2 960,00 less 1 234,56.
    EXPECT_EQ(form.AmountEdit()->text(), QStringLiteral("1 725,44"));
    ASSERT_EQ(GridRowCount(form.PaymentGrid()), 2);
    EXPECT_EQ(GetGridValue(form.PaymentGrid(), 1, 4).toString(), QStringLiteral("zarejestrował admin"));
    EXPECT_EQ(GetGridValue(form.PaymentGrid(), 1, 5).toString(), QStringLiteral("przelew"));
    form.SelectPayment(1);
    EXPECT_EQ(form.SelectedPaymentIndex(), 1);
    EXPECT_TRUE(form.DeletePaymentButton()->isEnabled());
    form.AmountEdit()->setText(QStringLiteral("1234.56"));
    EXPECT_TRUE(form.AddPayment()) << "a full stop is a decimal point too";
    // The invoice's own payment is not in this table, so the count is 2 although three payments
    // exist.
    EXPECT_EQ(Count(QStringLiteral("faktura_wplata")), 2);

    // Deleting asks first: No keeps the payment, Yes deletes it.
    std::vector<TAppDialogOptions> asked;
    // The handler captures this variable by reference, so changing it later changes the answer to
    // the next question.
    int answer = mrNo;
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        asked.push_back(AOptions);
        return answer;
    });
    form.SelectPayment(1);
    form.DeletePaymentButton()->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Message, QStringLiteral("Usunąć zaznaczoną zapłatę?"));
    EXPECT_EQ(asked[0].Title, QString());
    // With No as the default button, pressing Enter by reflex does not delete anything.
    EXPECT_EQ(asked[0].DefaultButton, TAppDialogButton::dbNo);
    EXPECT_EQ(asked[0].EffectiveCaption(TAppDialogButton::dbYes), QStringLiteral("Usuń"));
    EXPECT_EQ(Count(QStringLiteral("faktura_wplata")), 2);
    answer = mrYes;
    form.SelectPayment(1);
    form.DeletePaymentButton()->click();
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Usunięto zapłatę. Ewidencja VAT przeliczona: "))) << form.StatusText().toStdString();
    EXPECT_EQ(Count(QStringLiteral("faktura_wplata")), 1);
    // The invoice's own payment and the one remaining added payment.
    EXPECT_EQ(GridRowCount(form.PaymentGrid()), 2);
}

TEST_F(CashPaymentsFormTest, FiltersAndAFullPaymentMoveTheSelection)
{
    Book.Invoice("FV/1", "2026-02-02", "2026-02-02", "100.00");
    const int march = Book.Invoice("FV/2", "2026-03-02", "2026-03-02", "50.00");
    TfrmCashPayments form;
    Open(form);
    ASSERT_EQ(form.Invoices().size(), 2u);
    EXPECT_EQ(form.Invoices()[0].InvoiceId, march) << "the newest first";
    form.PaymentDateEdit()->SetDate(QDate(2026, 3, 10));
    form.AmountEdit()->setText(QStringLiteral("50"));
    ASSERT_TRUE(form.AddPayment()) << form.StatusText().toStdString();
    ASSERT_EQ(form.Invoices().size(), 1u) << "paid in full: gone from the unpaid list";
    // The paid invoice was at index 0; once it has left the list, the selection falls on the one
    // that took its place.
    EXPECT_EQ(form.SelectedInvoiceIndex(), 0);
    EXPECT_EQ(form.Invoices()[0].Number, QStringLiteral("FV/1"));

    form.UnpaidOnlyCheck()->setChecked(false);
    ASSERT_EQ(form.Invoices().size(), 2u);
    // FV/2 returns at index 0 and pushes FV/1 to index 1. The selection follows the invoice and
    // not the index.
    EXPECT_EQ(form.Invoices()[static_cast<std::size_t>(form.SelectedInvoiceIndex())].Number, QStringLiteral("FV/1")) << "the selection is kept";
    // FV/2 is paid in full, so no amount is proposed and nothing can be added.
    form.SelectInvoice(0);
    EXPECT_TRUE(form.AmountEdit()->text().isEmpty());
    EXPECT_FALSE(form.AddPaymentButton()->isEnabled());

    // The range covers February by date of issue, so FV/1 of 2 February stays and FV/2 of 2 March
    // drops out.
    form.DateFilter()->SetRange(TAppDateRange::Make(EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28)));
    EXPECT_EQ(form.StatusText(), Format(QStringLiteral("Faktury: 1 (data wystawienia: %s)."), form.DateFilter()->Range().Text()));
    EXPECT_FALSE(form.StatusIsError());
    ASSERT_EQ(form.Invoices().size(), 1u);
    EXPECT_EQ(form.Invoices()[0].Number, QStringLiteral("FV/1"));
}

// The tab order is part of what is tested: date, amount, notes, then the add button. Each ASSERT
// on the focus stops the test before keys reach the wrong control.
TEST_F(CashPaymentsFormTest, AddingAPaymentByKeyboard)
{
    const int id = Book.Invoice("FV/1", "2026-03-02", "2026-03-02", "100.00");
    TfrmCashPayments form;
    Open(form);
    form.PaymentDateEdit()->setFocus();
    form.PaymentDateEdit()->selectAll();
    QTest::keyClicks(form.PaymentDateEdit(), "15.03.2026");
    QTest::keyClick(form.PaymentDateEdit(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.AmountEdit());
    form.AmountEdit()->selectAll();
    QTest::keyClicks(form.AmountEdit(), "25,50");
    QTest::keyClick(form.AmountEdit(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.NotesEdit());
    // Set directly, because the en dash has no Latin-1 code and cannot be typed with keyClicks.
    form.NotesEdit()->setText(QStringLiteral("gotówka – kasa"));
    QTest::keyClick(form.NotesEdit(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.AddPaymentButton());
    QTest::keyClick(form.AddPaymentButton(), Qt::Key_Space);
    EXPECT_FALSE(form.StatusIsError()) << form.StatusText().toStdString();
    const TVatInvoicePayments payments = Reg.GetInvoicePayments(id);
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].PaymentDate, EncodeDate(2026, 3, 15));
    // The comma typed in the field is read as the decimal separator, so "25,50" is stored as
    // 25.50.
    EXPECT_EQ(payments[0].Amount, Currency::FromString(QStringLiteral("25.50")));
    EXPECT_EQ(payments[0].Notes, QStringLiteral("gotówka – kasa"));
    EXPECT_EQ(payments[0].CreatedBy, QStringLiteral("admin"));

    bool ran = false;
    // The runner takes the place of opening the window, so the call can be checked by the user
    // name passed on. It captures a local variable by reference and is therefore removed before
    // the test ends.
    SetCashPaymentsRunner([&ran](TVatRegisterRepository*, const TCompany&, const QString& AUser) { ran = AUser == QLatin1String("anna"); });
    RunCashPayments(&Reg, CompanyRecord(), QStringLiteral("anna"));
    EXPECT_TRUE(ran);
    SetCashPaymentsRunner(nullptr);
}

// The window offers what the signed-in user may do in the register: the buyer's status with the edit right,
// a payment with the add right; a user who may only view it changes nothing here.
TEST_F(CashPaymentsFormTest, TheButtonsFollowTheRegistersRights)
{
    Book.Invoice("FV/2/2025", "2025-03-10", "2025-03-10", "1230.00");
    // Each digit of Enabled stands for one button in the order given, 1 for enabled. The last case
    // shows that the same rights in another module count for nothing.
    const struct {
        const char* Case;
        QStringList Granted;
        const char* Enabled; // check status, confirm, add payment
    } cases[] = {
        {"view only", {QStringLiteral("JPK_VAT:podglad")}, "000"},
        {"edit", {QStringLiteral("JPK_VAT:edycja")}, "110"},
        {"add", {QStringLiteral("JPK_VAT:dodawanie")}, "001"},
        {"every other module's", {QStringLiteral("INVOICES:edycja"), QStringLiteral("INVOICES:dodawanie")}, "000"},
    };
    for (const auto& c : cases) {
        // The user is installed before the form is created, so each round opens a new window under
        // its own rights.
        TFixedSessionUser::InstallGranted(QStringLiteral("ola"), c.Granted);
        TfrmCashPayments form;
        Open(form);
        ASSERT_EQ(form.Invoices().size(), 1u) << c.Case;
        QString shown;
        for (QWidget* w : std::initializer_list<QWidget*>{form.CheckStatusButton(), form.ConfirmButton(), form.AddPaymentButton()})
            shown += w->isEnabled() ? u'1' : u'0';
        EXPECT_EQ(shown, QString::fromLatin1(c.Enabled)) << c.Case;
    }
    // The administrator is signed in again, so that the limited user does not remain after the
    // loop.
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
}
