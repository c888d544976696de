// The payout dialog: what each mode shows for the person, method and balance, the info text, the way of
// payout stored, and the payout with its document as one unit with the paid state.

#include "trips/windows/uBusinessTripItemForms.h"

#include "TripWindowsSupport.h"

#include "finance/cash/uCashDeskRepository.h"
#include "trips/uBusinessTripCash.h"

#include "platform/testing/MessageOf.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include "ui/testing/uAppWindowParts.h"

namespace {

// Opens the payout dialog on trips built in memory and checks what it shows and what Save leaves
// in the database. Listed prepares the trip, the form is created in plan or pay mode, WindowPart
// finds a control by its caption, and Shown tells whether that control belongs to the mode.
// Payouts run through TripCashPaymentHook, a global that a test sets before it opens the form; the
// last test registers the cash desk instead. The closing part supplies one sample window per mode
// for the window catalog.
class BusinessTripPayoutFormTest : public ::testing::Test, public TTripDialogBook {
protected:
    // The trip as the list read it, with the totals of its last calculation.
    TBusinessTrip Listed(TTripPersonKind AKind, TTripPayoutMethod AMethod, const char* ABalance, const char* AExcess = "0")
    {
        TBusinessTrip t = Trip;
        t.PersonKind = AKind;
        t.PayoutMethod = AMethod;
        t.Totals.TotalPln = TripAmount("450");
        t.Totals.AdvancesPln = TripAmount("450") - TripAmount(ABalance);
        t.Totals.BalancePln = TripAmount(ABalance);
        t.Totals.ExemptPln = TripAmount("450") - TripAmount(AExcess);
        t.Totals.ExcessPln = TripAmount(AExcess);
        return t;
    }
    // Writes the state straight into the row and leaves the Trip in memory as it was. A dialog
    // opened before this call can be saved after it, so the check for approval has to look at the
    // stored row.
    void Approve() { Db.Connection().ExecSQL(QStringLiteral("UPDATE podroz_sluzbowa SET stan = 3 WHERE id = %1").arg(Trip.Id)); }
    // The form is never shown here, so isVisible would be false for its controls whatever the
    // mode. isVisibleTo asks whether the control would appear if the form did.
    bool Shown(TfrmTripPayout& AForm, QWidget* AControl) { return AControl->isVisibleTo(&AForm); }
};

TEST_F(BusinessTripPayoutFormTest, ThePlanShowsThePayrollMonthWhenPayrollTakesSomething)
{
    // A missing repository is refused in the constructor, before any control could use it.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmTripPayout(nullptr, nullptr, User, Trip, tpoPlan); }),
              QString::fromUtf8("Okno wypłaty delegacji wymaga repozytorium delegacji."));
    // The transfer pays the balance, but the excess of 30 still goes through payroll, so the year
    // and month fields must appear although payroll is not the chosen method.
    TfrmTripPayout excess(nullptr, Repo.get(), User, Listed(tpkEmployee, tpmTransfer, "100", "30"), tpoPlan);
    EXPECT_EQ(excess.TitleText(), QString::fromUtf8("Sposób wypłaty delegacji"));
    EXPECT_TRUE(WindowPart<TFilterComboBox>(&excess, "Sposób wypłaty:")->isEnabled());
    EXPECT_TRUE(Shown(excess, WindowPart<TNumberEdit>(&excess, "Lista płac - rok:")));
    EXPECT_TRUE(Shown(excess, WindowPart<TNumberEdit>(&excess, "miesiąc wypłaty:")));
    EXPECT_FALSE(Shown(excess, WindowPart<TDateEdit>(&excess, "Dzień wypłaty:")));
    EXPECT_FALSE(Shown(excess, WindowPart<QCheckBox>(&excess, "Utwórz dokument w kasie (KW / KP) / przelew")));
    EXPECT_EQ(WindowPart<TNumberEdit>(&excess, "Lista płac - rok:")->AsDouble(), 2025.0) << "the repository's clock";
    EXPECT_EQ(WindowPart<TNumberEdit>(&excess, "miesiąc wypłaty:")->AsDouble(), 3.0);
    EXPECT_EQ(WindowPart<QLabel>(&excess, "lblInfo")->text(),
              QString::fromUtf8("Rozliczenie wybraną formą: do wypłaty 100,00 zł (należność 450,00 zł, w tym bez PIT i ZUS 420,00 zł, zaliczki 350,00 zł). "
                                "Nadwyżka ponad limity 30,00 zł trafi na listę płac za wskazany miesiąc (składnik z PIT i ZUS) - także przy "
                                "wypłacie przelewem albo z kasy."));

    // The same amounts for a cooperating person: here the excess alone does not bring up the
    // payroll fields.
    TfrmTripPayout cooperating(nullptr, Repo.get(), User, Listed(tpkCooperating, tpmCash, "100", "30"), tpoPlan);
    EXPECT_FALSE(Shown(cooperating, WindowPart<TNumberEdit>(&cooperating, "Lista płac - rok:")));
    // The index is the enum value, so the entries of the combo box must stay in the order of
    // TTripPayoutMethod. The change of index alone refreshes the fields and the info text.
    WindowPart<TFilterComboBox>(&cooperating, "Sposób wypłaty:")->setCurrentIndex(int(tpmPayroll));
    EXPECT_TRUE(Shown(cooperating, WindowPart<TNumberEdit>(&cooperating, "Lista płac - rok:")));
    EXPECT_TRUE(WindowPart<QLabel>(&cooperating, "lblInfo")->text().endsWith(QString::fromUtf8("Lista płac tylko dla pracownika - wybierz przelew albo kasę.")));
    EXPECT_TRUE(WindowPart<QLabel>(&cooperating, "lblInfo")->text().startsWith(
        QString::fromUtf8("Rozliczenie wybraną formą: do wypłaty 100,00 zł (należność 450,00 zł, zaliczki 350,00 zł).")))
        << "no exempt part and no excess sentence for a cooperating person";

    // The plan is stored by the repository.
    TfrmTripPayout plan(nullptr, Repo.get(), User, Listed(tpkEmployee, tpmTransfer, "100"), tpoPlan);
    // The form was given a transfer, so storing that value unchanged would fail the check on the
    // reloaded row.
    WindowPart<TFilterComboBox>(&plan, "Sposób wypłaty:")->setCurrentIndex(int(tpmCash));
    ASSERT_TRUE(plan.Save()) << plan.StatusText().toStdString();
    EXPECT_EQ(Reload().PayoutMethod, tpmCash);
}

TEST_F(BusinessTripPayoutFormTest, ThePayoutOfAPayrollPaidEmployeeNamesTheList)
{
    TBusinessTrip listed = Listed(tpkEmployee, tpmPayroll, "120");
    listed.PayrollYear = 2025;
    listed.PayrollMonth = 3;
    TripPayrollPaymentsHook = [](qint32) { return TTripPayrollPayments(); };
    // With a payment hook in place, the hidden document checkbox below follows from the payroll
    // method and not from a missing hook.
    TripCashPaymentHook = [](const TTripPaymentRequest&, TTripPaymentResult&, QString&) { return true; };
    TfrmTripPayout pay(nullptr, Repo.get(), User, listed, tpoPay);
    EXPECT_EQ(pay.TitleText(), QStringLiteral("Wypłata delegacji"));
    EXPECT_FALSE(WindowPart<TFilterComboBox>(&pay, "Sposób wypłaty:")->isEnabled());
    EXPECT_FALSE(Shown(pay, WindowPart<TNumberEdit>(&pay, "Lista płac - rok:")));
    EXPECT_TRUE(Shown(pay, WindowPart<TDateEdit>(&pay, "Dzień wypłaty:")));
    EXPECT_EQ(WindowPart<TDateEdit>(&pay, "Dzień wypłaty:")->Date(), QDate(2025, 3, 20));
    // The text is made from the payroll year and month of the trip: 2025 and 3 become "marzec
    // 2025".
    EXPECT_EQ(WindowPart<QLineEdit>(&pay, "Dokument:")->text(), QString::fromUtf8("Lista płac marzec 2025"));
    EXPECT_FALSE(Shown(pay, WindowPart<QCheckBox>(&pay, "Utwórz dokument w kasie (KW / KP) / przelew")));
    EXPECT_TRUE(WindowPart<QLabel>(&pay, "lblInfo")->text().endsWith(QString::fromUtf8("Stan „wypłacona” ustawi zatwierdzenie listy płac.")));
    EXPECT_TRUE(WindowPart<QLabel>(&pay, "lblInfo")->text().contains(QString::fromUtf8("Zwrot kosztów 120,00 zł - składnik listy płac bez PIT i ZUS")));
}

TEST_F(BusinessTripPayoutFormTest, TheDocumentAndThePaidStateAreOneUnit)
{
    TripCashPaymentHook = [](const TTripPaymentRequest&, TTripPaymentResult&, QString&) { return true; };
    // Advances of 450 cover the whole 450, so the balance is zero and no document is offered even
    // for cash.
    TfrmTripPayout even(nullptr, Repo.get(), User, Listed(tpkEmployee, tpmCash, "0"), tpoPay);
    EXPECT_FALSE(Shown(even, WindowPart<QCheckBox>(&even, "Utwórz dokument w kasie (KW / KP) / przelew"))) << "nothing to pay";
    EXPECT_TRUE(WindowPart<QLabel>(&even, "lblInfo")->text().startsWith(QString::fromUtf8("Rozliczenie wybraną formą: bez dopłat (")));

    // A row in this table is the trace the hook leaves in the database. Its count shows whether
    // the hook's work was kept or rolled back.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE dokument_testowy (id INTEGER PRIMARY KEY, numer TEXT)"));
    TTripPaymentRequest asked;
    QString refusal;
    // One hook plays both outcomes. With a refusal text it fails before writing anything;
    // otherwise it inserts a row and reports document 41. The last request stays in asked for the
    // checks below.
    TripCashPaymentHook = [&](const TTripPaymentRequest& ARequest, TTripPaymentResult& AResult, QString& AError) {
        asked = ARequest;
        if (!refusal.isEmpty()) {
            AError = refusal;
            return false;
        }
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO dokument_testowy (numer) VALUES ('KP/1')"));
        AResult.Document = QStringLiteral("KP/KG/1/2025");
        AResult.DocumentId = 41;
        return true;
    };
    TfrmTripPayout returned(nullptr, Repo.get(), User, Listed(tpkEmployee, tpmCash, "-80.50"), tpoPay);
    ASSERT_TRUE(Shown(returned, WindowPart<QCheckBox>(&returned, "Utwórz dokument w kasie (KW / KP) / przelew")));
    EXPECT_TRUE(WindowPart<QLabel>(&returned, "lblInfo")->text().endsWith(QString::fromUtf8("Zwrot od osoby: dowód KP w kasie albo przelew na rachunek firmy.")));
    WindowPart<QCheckBox>(&returned, "Utwórz dokument w kasie (KW / KP) / przelew")->setChecked(true);
    // Not approved yet: MarkPaid refuses after the document was made, and the document goes with it.
    EXPECT_FALSE(returned.Save());
    EXPECT_TRUE(returned.StatusText().startsWith(QString::fromUtf8("Wypłacić można tylko zatwierdzoną delegację"))) << returned.StatusText().toStdString();
    // The amount keeps its sign: money coming back from the person reaches the hook as -80.50, not
    // as a payout of 80.50.
    EXPECT_EQ(asked.Amount, -TripAmount("80.50"));
    EXPECT_EQ(asked.Description, QStringLiteral("Zwrot zaliczki - delegacja ") + Trip.NumberText());
    EXPECT_EQ(asked.Currency, QStringLiteral("PLN"));
    EXPECT_FALSE(asked.IsAdvance);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM dokument_testowy")), 0);

    // With the trip approved, the next failure can come from the hook alone.
    Approve();
    refusal = QStringLiteral("Kasa KG jest nieaktywna - wybierz inną kasę w ustawieniach delegacji.");
    EXPECT_FALSE(returned.Save());
    EXPECT_EQ(returned.StatusText(), refusal) << "the hook's own message";
    // A refused document leaves the trip approved, so the same dialog can be saved again.
    EXPECT_EQ(Reload().State, tsApproved);

    refusal.clear();
    ASSERT_TRUE(returned.Save()) << returned.StatusText().toStdString();
    Reload();
    EXPECT_EQ(Trip.State, tsPaid);
    // One row after three attempts: the first was rolled back and the second never inserted.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM dokument_testowy")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_sluzbowa WHERE id_dokument_wyplaty = 41")), 1);
}

TEST_F(BusinessTripPayoutFormTest, ARefusedPayoutLeavesNoDocumentInTheDesk)
{
    // The same rule against a real cash desk. The migrations are registered before CreateSchema,
    // and the desk is saved before its id is used.
    RegisterCashDeskMigrations();
    TCashDeskRepository cash(&Db.Connection(), CompanyId);
    cash.CreateSchema();
    TCashDesk desk = TCashDesk::NewDesk(CompanyId, EncodeDate(2025, 1, 1));
    desk.Symbol = QStringLiteral("KG");
    desk.Name = QStringLiteral("Kasa główna");
    desk.OpeningBalance = Currency::FromInt(1000);
    cash.SaveDesk(desk, QStringLiteral("anna"));
    TBusinessTripCash::Register(&Db.Connection(), [] { return QStringLiteral("anna"); });
    // Queries the desk anew at each call, so the counts before and after approval are comparable.
    const auto documents = [&] { return cash.GetDocuments(TCashDocumentFilter::Create(desk.Id, 0, 0), false).size(); };

    TfrmTripPayout pay(nullptr, Repo.get(), User, Listed(tpkEmployee, tpmCash, "150"), tpoPay);
    ASSERT_TRUE(Shown(pay, WindowPart<QCheckBox>(&pay, "Utwórz dokument w kasie (KW / KP) / przelew")));
    WindowPart<QCheckBox>(&pay, "Utwórz dokument w kasie (KW / KP) / przelew")->setChecked(true);
    EXPECT_FALSE(pay.Save()) << "the trip is not approved";
    EXPECT_EQ(documents(), 0);

    Approve();
    ASSERT_TRUE(pay.Save()) << pay.StatusText().toStdString();
    // Has to stop the test when the list is empty, because front() on the next line needs an
    // element.
    ASSERT_EQ(documents(), 1);
    const TCashDocument kw = cash.GetDocuments(TCashDocumentFilter::Create(desk.Id, 0, 0), false).front();
    // A positive balance of 150 becomes a payment out of the desk, and the trip keeps the id of
    // that very document.
    EXPECT_EQ(kw.Kind, cdkPayment);
    EXPECT_EQ(kw.Amount, Currency::FromInt(150));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM podroz_sluzbowa WHERE id_dokument_wyplaty = %1").arg(kw.Id)), 1);
}

// The form gets a bare pointer to the repository, so the book that owns it is handed over with the
// form and must live as long as the window. The hook refuses, so a sample cannot make a payment
// document.
TAppWindowSample PayoutSample(TTripPayoutMode AMode)
{
    auto book = std::make_shared<TTripDialogBook>();
    TripCashPaymentHook = [](const TTripPaymentRequest&, TTripPaymentResult&, QString&) { return false; };
    TBusinessTrip t = book->Trip;
    t.PayoutMethod = tpmCash;
    // A balance other than zero, since a settled trip would hide the document checkbox in pay
    // mode.
    t.Totals.BalancePln = TripAmount("120");
    return AppWindowSample(std::make_unique<TfrmTripPayout>(nullptr, book->Repo.get(), book->User, t, AMode), book);
}

} // namespace

ARDENO_APP_WINDOW(TripPayoutPlanForm, [] { return PayoutSample(tpoPlan); });
ARDENO_APP_WINDOW(TripPayoutForm, [] { return PayoutSample(tpoPay); });
