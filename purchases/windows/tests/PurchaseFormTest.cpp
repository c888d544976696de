// The purchase document window offscreen on a temporary database: document kinds and the other-document
// mode, the supplier's tax id and transaction, the exchange rate and the vehicle rules, lines, saving with
// the automatic payments and the approval, the payments, the KSeF file and the ledger update.

#include "purchases/storage/tests/PurchaseStoreTestSupport.h"

#include "db/uAppDateText.h"
#include "ksef/inbox/uKsefInboxRepository.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "purchases/model/uPurchaseLinks.h"
#include "purchases/windows/tests/PurchaseWindowsTestSupport.h"
#include "purchases/windows/uPurchaseForm.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppWindowChecks.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppMnemonics.h"
#include "ui/testing/uModalSafetyNet.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Stands in for a ledger that refuses to let a purchase go: Blocker gives a reason whatever
// invoice it is asked about. Remove names an entry as taken out, which matters only if a form went
// on in spite of the blocker; the revoke test then sees that through the stored state and version.
class TBlockingLedger : public IPurchaseRevertLedger {
public:
    QString Blocker(const TPurchaseInvoice&) override { return QStringLiteral("Miesiąc 03.2026 w KPiR jest zamknięty."); }
    QStringList Remove(const TPurchaseInvoice&, const QString&) override { return {QStringLiteral("KPiR poz. 7")}; }
};

// Each test builds its form over the fixture's own repository and temporary database, drives the
// form's controls or methods, and then compares three things: the status line, the invoice held by
// the window and the invoice read back from the repository.
class PurchaseFormTest : public PurchaseStoreTest {
protected:
    // Handed to the form when Window() builds it, so a test has to call AddCar, and adjust the
    // entry if it needs to, before it opens the window that should know the car.
    QList<TVehicle> Vehicles;

    // The rate hook, the ledger registration and the accounts factory are global, so they would
    // leak into the next test. The rate hook may also hold references to a test's local variables,
    // which are gone by then. GoogleTest runs this after a failed ASSERT as well, so the tests
    // need no clean-up of their own for these three.
    void TearDown() override
    {
        PurchaseRateHook() = nullptr;
        UnregisterPurchaseRevertLedger(QStringLiteral("KPiR"));
        ClearPurchaseAccountsFactory();
    }

    // Opens the form as user "jan" on the fixture's Repo. The form gets a pointer to it, so a
    // window must not outlive the test. ACanEdit is the opener's own permission; the signed-in
    // user's rights are a separate matter, tested at the end of the file.
    std::unique_ptr<TfrmPurchase> Window(const TPurchaseInvoice& AInvoice, bool ACanEdit = true)
    {
        auto w = std::make_unique<TfrmPurchase>(nullptr, &Repo, AInvoice, QList<TContractor>{}, Vehicles, QStringLiteral("jan"), ACanEdit);
        // Answers yes to whatever the form asks through its Confirmer, so Save runs through
        // without a person. The question about discarding unsaved changes does not come this way;
        // the test of a typed line catches it with the application's dialog handler.
        w->Confirmer = [](const QString&, const QString&, bool, const QString&) { return true; };
        return w;
    }

    // A new domestic purchase to check, one service line of 100.00 + 23.00.
    TPurchaseInvoice NewService(TDateTime AIssue = EncodeDate(2026, 3, 2))
    {
        TPurchaseInvoice p = Purchase(QStringLiteral("FV/1"), QStringLiteral("7251801126"), AIssue);
        // Purchase() gives an approved document, which the revoke test depends on. Here the state
        // is set back, so that tests of lines, payments and rights start from an invoice nobody
        // has approved yet.
        p.State = TPurchaseState::pstToCheck;
        p.Lines = {MakePurchaseLine(QStringLiteral("Usługa serwisowa"), QStringLiteral("23"), Money("100.00"), Money("23.00"), TPurchaseLineUse::pluCost)};
        p.Lines[0].Position = 1;
        return p;
    }

    // A passenger car in mixed use (VAT 50 %), stored for the purchases that name it.
    TVehicle AddCar(const QString& ANumber)
    {
        // The row is written with plain SQL because a stored purchase names its vehicle by id.
        // Kind and use go into the row as codes; the object built below does not set them and
        // keeps the defaults of TVehicle.
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO pojazd (id_firma, numer_rejestracyjny, marka, rodzaj, sposob_uzytkowania, uzywany_od) "
                                               "VALUES (%1, '%2', 'Skoda', %3, %4, '2024-01-01 00:00:00.000')")
                                    .arg(Company)
                                    .arg(ANumber)
                                    .arg(VehicleKindCode(TVehicleKind::vkPassengerCar))
                                    .arg(VehicleUseCode(TVehicleUse::vuMixed)));
        TVehicle v;
        // The highest id is that of the row just inserted, since nothing else writes to this
        // temporary database between the two statements.
        v.Id = Scalar(QStringLiteral("SELECT MAX(id) FROM pojazd")).toInt();
        v.CompanyId = Company;
        v.RegistrationNumber = ANumber;
        v.Make = QStringLiteral("Skoda");
        v.UsedFrom = EncodeDate(2024, 1, 1);
        // The list gets a copy. A later change to the returned vehicle does not reach the form;
        // change Vehicles.last() instead, as the leasing case does.
        Vehicles << v;
        return v;
    }

    // Builds a KSeF invoice from the template in the test resources by filling in the seller's tax
    // id and the invoice number. The check on opening is an EXPECT because ASSERT can be used only
    // in functions that return void.
    static QString Xml()
    {
        QFile f(QStringLiteral(":/testdata/invoice-template-fa-3.xml"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll()).replace(QStringLiteral("#nip#"), QStringLiteral("5265877635")).replace(QStringLiteral("#invoice_number#"), QStringLiteral("7"));
    }
};

// The kind list and the KSeF marker list drive each other, so the test walks through both
// directions in one window. Every step starts from the state the previous one left, which makes
// the order of the steps part of the test.
TEST_F(PurchaseFormTest, KindsMapToTheDocumentAndTheOtherDocumentModeKeepsTheKsefChoice)
{
    TPurchaseInvoice p = NewService();
    p.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
    // A real number and its marker are set first, so that there is something to lose when the mode
    // changes and something to compare when it comes back.
    p.KsefNumber = QStringLiteral("7251801126-20260302-ABCDEF123456-01");
    auto w = Window(p);
    EXPECT_EQ(w->TitleText(), QStringLiteral("Nowa faktura zakupu"));
    EXPECT_EQ(w->InitialFocus(), w->NumberEdit());

    w->KindCombo()->setCurrentIndex(TfrmPurchase::OtherDocumentIndex());
    EXPECT_TRUE(w->IsOtherDocument());
    // Position 2 of the marker list is "inny dokument". The mode sets it, empties the number and
    // locks the list, because an other document has no KSeF number to choose.
    EXPECT_EQ(w->KsefMarkerCombo()->currentIndex(), 2);
    EXPECT_TRUE(w->KsefNumberEdit()->text().isEmpty());
    EXPECT_EQ(w->TitleText(), QStringLiteral("Nowy dokument zakupu"));
    EXPECT_TRUE(w->EditedInvoice().IsOtherDocument());
    EXPECT_FALSE(w->CashMethodCheck()->isEnabled());
    EXPECT_FALSE(w->KsefMarkerCombo()->isEnabled());

    // Back on a plain invoice the form must bring back the marker and number it had put aside.
    // Without that, a look at the other kind would cost the user the number.
    w->KindCombo()->setCurrentIndex(0);
    EXPECT_FALSE(w->IsOtherDocument());
    EXPECT_EQ(w->KsefMarkerCombo()->currentIndex(), 0);
    EXPECT_EQ(w->KsefNumberEdit()->text(), p.KsefNumber);
    EXPECT_EQ(w->TitleText(), QStringLiteral("Nowa faktura zakupu"));
    EXPECT_TRUE(w->CashMethodCheck()->isEnabled());

    // "inny dokument" in the KSeF list of a plain invoice makes it an other document.
    w->KsefMarkerCombo()->setCurrentIndex(2);
    EXPECT_TRUE(w->IsOtherDocument());
    EXPECT_EQ(w->KindCombo()->currentIndex(), TfrmPurchase::OtherDocumentIndex());

    // An internal document keeps "inny dokument" when the mode ends.
    w->KindCombo()->setCurrentIndex(TfrmPurchase::InternalDocumentIndex());
    EXPECT_FALSE(w->IsOtherDocument());
    EXPECT_EQ(w->KsefMarkerCombo()->currentIndex(), 2);
    EXPECT_EQ(w->EditedInvoice().Document, TJpkPurchaseDocument::jpdInternal);

    // A customs document is an invoice whose transaction marks it DI.
    w->KindCombo()->setCurrentIndex(0);
    // The entries of the transaction list stand in the order of the enumeration, so the enumerator
    // serves as the index. Reordering either one breaks this and the other tests that choose a
    // transaction.
    w->TransactionCombo()->setCurrentIndex(static_cast<int>(TPurchaseTransaction::ptrGoodsImport));
    w->KindCombo()->setCurrentIndex(TfrmPurchase::OtherDocumentIndex());
    // The choice of "other document" is undone at once: the list springs back to 0 and the status
    // explains, as an error, that the transaction has to be changed first.
    EXPECT_EQ(w->KindCombo()->currentIndex(), 0);
    EXPECT_FALSE(w->IsOtherDocument());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Import towarów - dokument celny ma w JPK oznaczenie DI z rodzaju transakcji. „Inny dokument” - "
                                              "najpierw zmień rodzaj transakcji."));
    EXPECT_TRUE(w->StatusIsError());
}

// The opposite order to the end of the previous test. There the import was chosen first and the
// other document was refused; here the other document comes first and the import wins. The user's
// latest choice stands, so the message is information and not an error.
TEST_F(PurchaseFormTest, AGoodsImportTurnsAnOtherDocumentBackIntoAnInvoice)
{
    auto w = Window(NewService());
    w->KindCombo()->setCurrentIndex(TfrmPurchase::OtherDocumentIndex());
    w->TransactionCombo()->setCurrentIndex(static_cast<int>(TPurchaseTransaction::ptrGoodsImport33a));
    EXPECT_FALSE(w->IsOtherDocument());
    EXPECT_EQ(w->KindCombo()->currentIndex(), 0);
    // Unlike the plain return to "Faktura" in the previous test, the marker stays on "inny
    // dokument" here, as it does for an internal document.
    EXPECT_EQ(w->KsefMarkerCombo()->currentIndex(), 2);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Import towarów - rodzaj „Faktura”, dokument celny ma w JPK oznaczenie DI z rodzaju transakcji."));
    EXPECT_FALSE(w->StatusIsError());
    EXPECT_TRUE(w->EditedInvoice().Import);
}

// One position of the kind list stands for two stored fields, the invoice kind and the JPK
// document. The test goes the whole way round: position to fields on saving, fields to position on
// loading.
TEST_F(PurchaseFormTest, AVatRrCorrectionIsStoredAsACorrectionOfAFarmerAndOpensAgainAsOne)
{
    auto w = Window(NewService());
    w->KindCombo()->setCurrentIndex(TfrmPurchase::FlatRateFarmerIndex(true));
    EXPECT_FALSE(w->CashMethodCheck()->isEnabled());
    EXPECT_TRUE(w->CorrectedNumberEdit()->isEnabled());
    w->CorrectedNumberEdit()->setText(QStringLiteral("RR/1"));
    w->SupplierTaxIdEdit()->setText(QStringLiteral("7251801126"));
    ASSERT_TRUE(w->Save()) << w->StatusText().toStdString();
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Zapisano fakturę FV/1.")));
    EXPECT_EQ(w->TitleText(), QStringLiteral("Faktura zakupu FV/1"));

    const TPurchaseInvoice stored = Repo.Load(w->Invoice().Id);
    EXPECT_EQ(stored.Kind, TInvoiceKind::ikCorrection);
    EXPECT_EQ(stored.Document, TJpkPurchaseDocument::jpdFlatRateFarmer);
    // The position is written as a plain 8 so that the static mapping and the list in a newly
    // opened window are held to the same place. A new entry added before it in the list has to
    // change both lines.
    EXPECT_EQ(TfrmPurchase::KindChoiceIndex(stored), 8);
    EXPECT_EQ(Window(stored)->KindCombo()->currentIndex(), 8);
}

// A country prefix typed with the tax id is split off into the country field. The first half
// checks the splitting alone, the second what a foreign country does to the kind of transaction.
TEST_F(PurchaseFormTest, TheTypedTaxIdGivesTheCountryAndAForeignSupplierItsTransaction)
{
    struct {
        const char* Typed;
        const char* Country;
        const char* TaxId;
    } cases[] = {
        {"DE123456789", "DE", "123456789"},
        {"EL123456789", "GR", "123456789"},
        {"pl5265877635", "PL", "5265877635"},
        {"PL526-587-76-35", "", "PL526-587-76-35"},
        {"US12345", "", "US12345"},
    };
    for (const auto& c : cases) {
        TPurchaseInvoice p = NewService();
        // Both fields are emptied before the window opens, so the country found afterwards can
        // come only from the typed text.
        p.SupplierCountry.clear();
        p.SupplierTaxId.clear();
        auto w = Window(p);
        w->SupplierTaxIdEdit()->setText(QString::fromUtf8(c.Typed));
        EXPECT_EQ(w->SupplierCountryEdit()->text(), QString::fromUtf8(c.Country)) << c.Typed;
        EXPECT_EQ(w->SupplierTaxIdEdit()->text(), QString::fromUtf8(c.TaxId)) << c.Typed;
    }

    auto w = Window(NewService());
    w->SupplierTaxIdEdit()->setText(QStringLiteral("DE123456789"));
    // The invoice was a domestic one, so the form may suggest a transaction: a German supplier
    // turns it into an import of services from the EU, and the summary says that the buyer
    // accounts for the VAT.
    EXPECT_EQ(w->TransactionCombo()->currentIndex(), static_cast<int>(TPurchaseTransaction::ptrServicesImportEu));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Dostawca z zagranicy - rodzaj transakcji: Import usług z UE (art. 28b) (VAT nalicza nabywca; "
                                              "zmień, jeśli inny)."));
    EXPECT_TRUE(w->SummaryLabel()->text().contains(QStringLiteral("(VAT nalicza nabywca).")));
    // A transaction already chosen is never changed.
    w->SupplierTaxIdEdit()->setText(QStringLiteral("US12345"));
    // The country is set separately because US12345 is not split. A supplier outside the EU would
    // call for another transaction, yet the one already there is kept.
    w->SupplierCountryEdit()->setText(QStringLiteral("US"));
    EXPECT_EQ(w->TransactionCombo()->currentIndex(), static_cast<int>(TPurchaseTransaction::ptrServicesImportEu));
}

// The hook replaces the exchange rate look-up and notes every question, so the test can tell not
// only which rate appears but also when the form asks at all. The steps build on each other:
// stored rate, missing rate, found rate, typed rate, failing look-up.
TEST_F(PurchaseFormTest, TheRateIsSuggestedForAForeignCurrencyAndAMissingRateIsAskedFor)
{
    TPurchaseInvoice p = NewService(EncodeDate(2025, 3, 14));
    p.CurrencyCode = QStringLiteral("EUR");
    p.ExchangeRate = 4.2;
    QStringList asked;
    PurchaseRateHook() = [&](const QString& ACode, TDateTime ADay) {
        asked << ACode + QLatin1Char(' ') + DateToText(ADay);
        TInvoiceRate r;
        // Only EUR has a rate. For another currency the empty result goes back, which the form
        // must treat as "no rate" and not as a rate to calculate with.
        if (ACode == u"EUR") {
            r.Rate = 4.1769;
            r.RateDate = EncodeDate(2025, 3, 13);
            r.TableNo = QStringLiteral("051/A/NBP/2025");
        }
        return r;
    };
    auto w = Window(p);
    // A rate typed by hand stays when the window opens.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_DOUBLE_EQ(w->RateEdit()->AsDouble(), 4.2);

    w->CurrencyCombo()->setCurrentIndex(w->CurrencyCombo()->findText(QStringLiteral("USD")));
    EXPECT_EQ(asked, QStringList{QStringLiteral("USD 14.03.2025")});
    // The 4.2 belonged to EUR and must not be left beside USD, so the field goes to zero and the
    // summary asks for a rate instead of showing amounts in zloty.
    EXPECT_EQ(w->RateEdit()->AsDouble(), 0);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Brak kursu USD - wpisz kurs ręcznie."));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_TRUE(w->SummaryLabel()->text().contains(QStringLiteral(" W zł: podaj kurs waluty.")));

    w->CurrencyCombo()->setCurrentIndex(w->CurrencyCombo()->findText(QStringLiteral("EUR")));
    EXPECT_DOUBLE_EQ(w->RateEdit()->AsDouble(), 4.1769);
    // The date kept is that of the rate table, 13.03.2025, and not the day that was asked about,
    // 14.03.2025.
    EXPECT_EQ(w->Invoice().ExchangeRateDate, EncodeDate(2025, 3, 13));
    EXPECT_FALSE(w->StatusIsError());
    // Worked out from the line of 100.00 + 23.00: net 100.00 x 4.1769 = 417.69, VAT 23.00 x 4.1769
    // = 96.0687, rounded to 96.07, gross 417.69 + 96.07 = 513.76.
    EXPECT_TRUE(w->SummaryLabel()->text().contains(QStringLiteral(" W zł po kursie 4,1769: netto 417,69, VAT 96,07, brutto 513,76 zł.")))
        << w->SummaryLabel()->text().toStdString();

    // A rate typed afterwards is the user's own: a later date change asks for nothing.
    w->RateEdit()->SetValue(4.3);
    // A typed rate comes from no table, so its date is cleared. Keeping 13.03.2025 would credit
    // the user's 4.3 to a table that says 4.1769.
    EXPECT_EQ(w->Invoice().ExchangeRateDate, 0);
    asked.clear();
    w->IssueDateEdit()->SetDate(QDate(2025, 3, 20));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_DOUBLE_EQ(w->RateEdit()->AsDouble(), 4.3);

    // A look-up that fails passes its error on and leaves no hourglass behind.
    PurchaseRateHook() = [](const QString&, TDateTime) -> TInvoiceRate { throw Exception(QStringLiteral("brak sieci")); };
    // Called directly, SuggestRate reaches the hook even though a typed rate is in the field. The
    // exception has to pass through the code that sets the wait cursor, so the cursor must be
    // restored on that way out too.
    EXPECT_THROW(w->SuggestRate(true), Exception);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The vehicle limits the deduction from above only: the form takes back a choice that goes beyond
// the car's 50 %, but lets the user deduct less.
TEST_F(PurchaseFormTest, TheDeductionFollowsTheMixedUseCarButZeroIsAccepted)
{
    const TVehicle car = AddCar(QStringLiteral("WA 12345"));
    TPurchaseInvoice p = NewService();
    p.VehicleId = car.Id;
    p.VatDeductionPercent = 50;
    auto w = Window(p);
    EXPECT_TRUE(w->VehicleInfoLabel()->text().startsWith(QStringLiteral("Odliczenie VAT według pojazdu: ")));

    w->DeductionCombo()->setCurrentIndex(0);
    // Position 0 does not hold: the list returns to position 1, the 50 % of the car, and the
    // invoice keeps that percentage.
    EXPECT_EQ(w->DeductionCombo()->currentIndex(), 1);
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Odliczenie VAT według pojazdu WA 12345")));
    EXPECT_EQ(w->Invoice().VatDeductionPercent, 50);

    // Position 2 is no deduction at all. It is below the car's limit, so it is accepted and goes
    // into the invoice.
    w->DeductionCombo()->setCurrentIndex(2);
    EXPECT_EQ(w->Invoice().VatDeductionPercent, 0);
}

// In a company keeping books of account the purchase speaks of the books and the CIT act, never of KPiR: not in its
// captions, its hints, the lines' purposes nor the vehicle's note; a company without books keeps the KPiR texts.
TEST_F(PurchaseFormTest, InACompanyWithBooksTheWindowSpeaksOfTheBooksAndNotOfKpir)
{
    // The least a company with books needs here: HasBooks says yes for whatever company and date,
    // and the account methods neither look anything up nor pick anything.
    class TBooks : public IPurchaseAccounts {
    public:
        bool HasBooks(int, TDateTime) override { return true; }
        QString CheckAccount(int, TDateTime, const QString&, TPurchaseAccount&) override { return QString(); }
        bool PickAccount(int, TDateTime, TPurchaseAccount&) override { return false; }
    };
    const TVehicle car = AddCar(QStringLiteral("WA 12345"));
    TPurchaseInvoice p = NewService();
    p.VehicleId = car.Id;
    p.VatDeductionPercent = 50;
    // Collects the texts a user could meet in the window that mention KPiR or PIT. It returns the
    // texts themselves, so a failed comparison prints the offending captions.
    const auto kpirTexts = [](TfrmPurchase& AWindow) {
        QStringList found;
        const auto look = [&](const QWidget* AControl, const QString& AText) {
            // isVisibleTo leaves out a control that is hidden itself or sits in a hidden parent.
            // Captions the form has merely hidden for this kind of company therefore do not count.
            if (AControl->isVisibleTo(&AWindow) && (AText.contains(QStringLiteral("KPiR")) || AText.contains(QStringLiteral("PIT"))))
                found << AText;
        };
        for (QWidget* w : AWindow.findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(w))
                look(label, label->text());
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                look(button, button->text());
            // Outside the if chain on purpose: labels and buttons have hints as well, so the
            // tooltip of each control is looked at.
            look(w, w->toolTip());
        }
        // Cells of the table are not widgets, so findChildren does not reach the purposes of the
        // lines; they are read from the model.
        QAbstractItemModel* lines = AWindow.LinesView()->Table()->model();
        for (int r = 0; r < lines->rowCount(); ++r)
            for (int c = 0; c < lines->columnCount(); ++c)
                look(AWindow.LinesView(), lines->index(r, c).data().toString());
        return found;
    };

    // The factory has to be in place before the window is built, and it is cleared before the
    // second one, so that the same purchase is shown once with books and once without.
    SetPurchaseAccountsFactory([](TDbConnection*) { return std::make_shared<TBooks>(); });
    auto books = Window(p);
    books->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(books.get()));
    EXPECT_TRUE(books->KeepsBooks());
    EXPECT_EQ(kpirTexts(*books), QStringList());
    EXPECT_EQ(PlainCaption(books->ApprovedCheck()->text()), QStringLiteral("Zatwierdzona (ewidencja VAT i księgi)"));
    EXPECT_TRUE(books->VehicleInfoLabel()->text().contains(QStringLiteral("w kosztach podatkowych"))) << books->VehicleInfoLabel()->text().toStdString();
    books->close();
    ClearPurchaseAccountsFactory();

    auto kpir = Window(p);
    kpir->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(kpir.get()));
    EXPECT_FALSE(kpir->KeepsBooks());
    // Proves the search itself: the same helper must find something in the KPiR window, otherwise
    // the empty list above would say nothing.
    EXPECT_FALSE(kpirTexts(*kpir).isEmpty());
    EXPECT_EQ(PlainCaption(kpir->ApprovedCheck()->text()), QStringLiteral("Zatwierdzona (ewidencja VAT i KPiR)"));
    kpir->close();
}

// Saving adds a payment by itself in two cases, a card payment and a vehicle paid by direct debit.
// Each of them takes its date from a different field of the invoice.
TEST_F(PurchaseFormTest, ACardPurchaseIsPaidOnItsPurchaseDateOnceAndADirectDebitOnTheNextBusinessDay)
{
    TPurchaseInvoice p = Purchase(QStringLiteral("FV/K/1"), QStringLiteral("7251801126"), EncodeDate(2025, 3, 12));
    // Different from the issue date of 12.03, so that the payment dated 14.03 below shows which of
    // the two is used.
    p.PurchaseDate = EncodeDate(2025, 3, 14);
    auto w = Window(p);
    // The rate amounts became an ordinary line.
    ASSERT_EQ(w->Invoice().Lines.size(), 1);
    EXPECT_FALSE(w->Invoice().Lines[0].FromAmounts);
    w->PaymentFormCombo()->setCurrentIndex(static_cast<int>(TPaymentForm::pfCard));
    ASSERT_TRUE(w->Save()) << w->StatusText().toStdString();
    const int id = w->Invoice().Id;
    EXPECT_EQ(Repo.Load(id).Lines.size(), 1);
    QList<TPurchasePayment> payments = Repo.GetPayments(id);
    ASSERT_EQ(payments.size(), 1);
    // The whole gross amount, 100.00 + 23.00 from the helper's default amounts.
    EXPECT_EQ(payments[0].Amount, Money("123.00"));
    EXPECT_EQ(payments[0].PaymentForm, TPaymentForm::pfCard);
    EXPECT_EQ(payments[0].PaymentDate, EncodeDate(2025, 3, 14));
    EXPECT_EQ(payments[0].Notes, QStringLiteral("Płatność kartą - zapłata w dniu zakupu"));
    EXPECT_TRUE(w->StatusText().contains(QStringLiteral(" Płatność kartą - zapisano zapłatę z dnia 14.03.2025."))) << w->StatusText().toStdString();
    EXPECT_EQ(w->Payments().size(), 1);
    // The second save finds the invoice already paid and must not add another 123.00.
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(Repo.GetPayments(id).size(), 1);

    TVehicle car = AddCar(QStringLiteral("WA 777"));
    // Changed in the list and not in "car", which is a copy, because the list is what Window()
    // passes on. These two fields are not in the vehicle's row.
    Vehicles.last().Ownership = TVehicleOwnership::voFinanceLease;
    Vehicles.last().DirectDebit = true;
    TPurchaseInvoice leasing = Purchase(QStringLiteral("LEAS/3"), QStringLiteral("7251801126"), EncodeDate(2025, 3, 3));
    // Shows that the direct debit payment does not wait for the approval: the document is still to
    // be checked when it is saved.
    leasing.State = TPurchaseState::pstToCheck;
    leasing.VehicleId = car.Id;
    leasing.VatDeductionPercent = 50;
    // 15.03.2025 is a Saturday, so the debit is dated Monday, 17.03.2025. The payment is recorded
    // as a transfer, although the message speaks of a direct debit.
    leasing.DueDate = EncodeDate(2025, 3, 15);
    auto l = Window(leasing);
    ASSERT_TRUE(l->Save()) << l->StatusText().toStdString();
    payments = Repo.GetPayments(l->Invoice().Id);
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].PaymentForm, TPaymentForm::pfTransfer);
    EXPECT_EQ(payments[0].PaymentDate, EncodeDate(2025, 3, 17));
    EXPECT_TRUE(l->StatusText().contains(QStringLiteral(" Polecenie zapłaty - zapisano zapłatę z dnia 17.03.2025.")));
}

TEST_F(PurchaseFormTest, AFailingPaymentOfAnApprovingSaveLeavesTheNotificationOn)
{
    // The trigger makes SQLite refuse every insert into the payments table, so the save breaks
    // after the invoice itself could be written. That is the moment when a half-finished write or
    // a switched-off notification would show.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER zaplata_awaria BEFORE INSERT ON faktura_zakupu_zaplata "
                                           "BEGIN SELECT RAISE(ABORT, 'awaria dysku'); END"));
    TPurchaseInvoice p = Purchase(QStringLiteral("FV/K/2"), QStringLiteral("7251801126"), EncodeDate(2025, 3, 14));
    auto w = Window(p);
    w->PaymentFormCombo()->setCurrentIndex(static_cast<int>(TPaymentForm::pfCard));
    // Checked before the save as well, otherwise the same check afterwards could pass or fail for
    // a reason that has nothing to do with the exception.
    ASSERT_TRUE(Repo.NotifyChanges());
    EXPECT_ANY_THROW(w->Save());
    EXPECT_TRUE(Repo.NotifyChanges());
    // The new document and its card payment are one write: neither stays, and the window still holds it unsaved.
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu")), 0);
    EXPECT_EQ(w->Invoice().Id, 0);
}

// Taking back an approval means taking the purchase out of the ledgers first. A closed month
// forbids that, and then the rest of the edit must not be stored either.
TEST_F(PurchaseFormTest, RevokingABlockedApprovalShowsTheBlockerAndChangesNothing)
{
    RegisterPurchaseRevertLedger(QStringLiteral("KPiR"), [](TDbConnection*) { return std::make_shared<TBlockingLedger>(); });
    const TPurchaseInvoice stored = Saved(Purchase(QStringLiteral("FV/Z/1"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 2)));
    auto w = Window(Repo.Load(stored.Id));
    w->ApprovedCheck()->setChecked(false);
    // A harmless change beside the forbidden one. If the form saved what it could, the description
    // would turn up in the reloaded invoice.
    w->DescriptionEdit()->setText(QStringLiteral("zmieniony opis"));
    EXPECT_FALSE(w->Save());
    EXPECT_TRUE(w->StatusText().contains(QStringLiteral("Miesiąc 03.2026 w KPiR jest zamknięty"))) << w->StatusText().toStdString();
    EXPECT_TRUE(w->StatusIsError());
    const TPurchaseInvoice after = Repo.Load(stored.Id);
    EXPECT_EQ(after.State, TPurchaseState::pstApproved);
    // An unchanged version shows that the row was not written at all, not even with its old
    // values.
    EXPECT_EQ(after.Version, stored.Version);
    EXPECT_TRUE(after.Description.isEmpty());
}

// Payments and files hang on the id of a stored invoice, so an unsaved one refuses them with a
// hint. On a stored one a payment is written at once, without Save, and Execute has to tell its
// caller about it.
TEST_F(PurchaseFormTest, PaymentsOfAStoredInvoiceAndExecuteReportingThemAfterClosing)
{
    auto fresh = Window(NewService());
    EXPECT_FALSE(fresh->AddPaymentButton()->isEnabled());
    // The method is called although its button is disabled: it must refuse by itself and not rely
    // on the button.
    EXPECT_FALSE(fresh->AddPayment(EncodeDate(2026, 3, 5), Money("10")));
    EXPECT_EQ(fresh->StatusText(), QStringLiteral("Najpierw zapisz fakturę - zapłaty dodaje się do zapisanej faktury."));
    EXPECT_FALSE(fresh->OpenAttachments());
    EXPECT_EQ(fresh->StatusText(), QStringLiteral("Najpierw zapisz fakturę - pliki dołącza się do zapisanej faktury."));

    TPurchaseInvoice p = Saved(NewService());
    const int version = p.Version;
    // Execute blocks in its own event loop, so the user's steps are queued beforehand; the timer
    // fires once that loop runs. An ASSERT in here leaves only the lambda, not the test.
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<TfrmPurchase*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->PaymentDateEdit()->SetDate(QDate(2026, 3, 5));
        w->PaymentAmountEdit()->SetValue(23.45);
        w->AddPaymentButton()->click();
        // 123.00 gross less 23.45 leaves 99.55.
        EXPECT_EQ(w->StatusText(), QStringLiteral("Dodano zapłatę 23,45 z 05.03.2026; pozostało do zapłaty: 99,55."));
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text().remove(QLatin1Char('&')) == u"Zamknij")
                b->click();
    });
    // If the queued steps fail to close the window, this ends the modal loop after five seconds
    // instead of letting the test hang. It is kept in a variable so that it lasts as long as
    // Execute runs.
    const auto net = CloseModalsAfter(5000);
    // The result is true although Save was not pressed, because the payment has already changed
    // the stored data. The caller's p gets the new paid amount.
    EXPECT_TRUE(TfrmPurchase::Execute(&Repo, p, {}, {}, QStringLiteral("jan"), true, nullptr, nullptr, nullptr, nullptr, nullptr, QString(), false));
    EXPECT_EQ(p.PaidAmount, Money("23.45"));
    // A payment does not raise the version of the invoice, so the copy the caller holds can still
    // be saved.
    EXPECT_EQ(p.Version, version);
    ASSERT_EQ(Repo.GetPayments(p.Id).size(), 1);

    auto w = Window(Repo.Load(p.Id));
    ASSERT_EQ(w->Payments().size(), 1);
    w->PaymentsView()->SetFocusedRow(0);
    EXPECT_TRUE(w->DeletePaymentButton()->isEnabled());
    EXPECT_TRUE(w->DeleteSelectedPayment());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto zapłatę."));
    EXPECT_TRUE(Repo.GetPayments(p.Id).isEmpty());
    EXPECT_EQ(w->Invoice().PaidAmount, Currency());
}

// Dividing a line must not lose a grosz, and a line from which an asset card was made must not
// disappear while the card exists.
TEST_F(PurchaseFormTest, SplittingHalvesTheLineAndCardsProtectTheirLines)
{
    struct {
        const char* Net;
        const char* Part;
        const char* Left;
    } cases[] = {{"100.01", "50.00", "50.01"}, {"-0.03", "-0.01", "-0.02"}};
    for (const auto& c : cases) {
        TPurchaseInvoice p = NewService();
        p.Lines[0].Net = Money(c.Net);
        // No VAT and the exempt rate, so the cases test the halving of the net amount alone.
        p.Lines[0].Vat = Currency();
        p.Lines[0].Rate = QStringLiteral("zw");
        auto w = Window(p);
        TPurchaseLine proposed;
        // Takes the place of the line window: it notes what the form proposes, changes the purpose
        // and accepts by returning true.
        w->SetLineEditor([&](TPurchaseLine& ALine, const TPurchaseInvoice&) {
            proposed = ALine;
            ALine.Use = TPurchaseLineUse::pluInsurance;
            return true;
        });
        ASSERT_TRUE(w->SplitLine(0)) << c.Net << ' ' << w->StatusText().toStdString();
        EXPECT_EQ(proposed.Net, Money(c.Part)) << c.Net;
        // The proposed part is a new line, so it carries over neither the position nor the
        // quantity of the line it comes from.
        EXPECT_EQ(proposed.Position, 0);
        EXPECT_EQ(proposed.Quantity, 0);
        ASSERT_EQ(w->Invoice().Lines.size(), 2);
        EXPECT_EQ(w->Invoice().Lines[0].Net, Money(c.Left)) << c.Net;
        EXPECT_EQ(w->Invoice().Lines[1].Use, TPurchaseLineUse::pluInsurance);
        EXPECT_EQ(w->SelectedLine(), 1);
        EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Wydzielono z pozycji 1 część "))) << w->StatusText().toStdString();
    }

    TPurchaseInvoice p = NewService();
    TPurchaseLine laptop = MakePurchaseLine(QStringLiteral("Laptop"), QStringLiteral("23"), Money("4000"), Money("920"), TPurchaseLineUse::pluFixedAsset);
    laptop.Position = 2;
    laptop.FixedAssetId = 7;
    p.Lines << laptop;
    auto w = Window(p);
    EXPECT_FALSE(w->DeleteLine(1));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Z pozycji 2 utworzono kartę środka trwałego nr 7 - usuń najpierw kartę."));
    EXPECT_EQ(w->Invoice().Lines.size(), 2);
    EXPECT_TRUE(w->DeleteLine(0));
    EXPECT_EQ(w->Invoice().Lines.size(), 1);
    // Deleting the unprotected first line moves the laptop up to index 0; its link to card 7 has
    // to move with it.
    EXPECT_EQ(w->Invoice().Lines[0].FixedAssetId, 7);

    TPurchaseInvoice asset = NewService();
    asset.Lines[0].Use = TPurchaseLineUse::pluFixedAsset;
    auto a = Window(asset);
    int made = 0;
    a->SetAssetCardCreator([&](const TPurchaseInvoice&, int, int& AId) {
        AId = 9;
        ++made;
        return true;
    });
    // The invoice is neither approved nor saved. The form must stop before it calls the creator,
    // and it must not save the document quietly to make the card possible, hence the count of zero
    // rows.
    EXPECT_FALSE(a->CreateAssetCard(0));
    EXPECT_EQ(a->StatusText(), QStringLiteral("Najpierw zatwierdź i zapisz fakturę - karta powstaje z zapisanej faktury."));
    EXPECT_EQ(made, 0);
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu")), 0);
}

// The good case of the previous test's ending: the invoice is approved and stored, so the card may
// be made and its number has to find its way onto the line.
TEST_F(PurchaseFormTest, AnAssetCardOfAnApprovedInvoiceIsRecordedOnItsLine)
{
    TPurchaseInvoice p = Purchase(QStringLiteral("FV/ST/1"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 2), "4000.00", "920.00");
    p.Lines = {MakePurchaseLine(QStringLiteral("Laptop"), QStringLiteral("23"), Money("4000"), Money("920"), TPurchaseLineUse::pluFixedAsset)};
    p.Lines[0].Position = 1;
    auto w = Window(Saved(p));
    w->SetAssetCardCreator([](const TPurchaseInvoice& AInvoice, int ALine, int& AId) {
        // Gives an id only for a stored invoice and line index 0, so the call succeeds only if the
        // form passes on the right arguments.
        AId = AInvoice.Id != 0 && ALine == 0 ? 7 : 0;
        return AId != 0;
    });
    w->LinesView()->SetFocusedRow(0);
    EXPECT_TRUE(Shown(w->AssetCardButton()));
    EXPECT_TRUE(w->AssetCardButton()->isEnabled());
    ASSERT_TRUE(w->CreateAssetCard(0)) << w->StatusText().toStdString();
    // The initial value is the net 4000.00, without the 920.00 of VAT.
    EXPECT_EQ(w->StatusText(), QStringLiteral("Utworzono kartę nr 7 z pozycji 1 (Laptop) - wartość początkowa 4 000,00 zł."));
    // Read from the repository without a Save in between: CreateAssetCard stores the link itself.
    // Otherwise closing the window would leave a card that its line knows nothing about.
    EXPECT_EQ(Repo.Load(w->Invoice().Id).Lines[0].FixedAssetId, 7);
    EXPECT_FALSE(w->AssetCardButton()->isEnabled());
    EXPECT_FALSE(w->CreateAssetCard(0));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Z pozycji 1 utworzono już kartę nr 7."));
}

// Preview and PDF depend on an XML stored with the invoice. The first window has none, the second
// gets one.
TEST_F(PurchaseFormTest, TheKsefFileIsShownOrSavedInPdfOnlyWhenStored)
{
    TKsefInboxRepository inbox(&Db.Connection(), Company);
    inbox.CreateSchema();
    TPurchaseInvoice plain = Saved(NewService());
    auto w = Window(Repo.Load(plain.Id));
    EXPECT_FALSE(Shown(w->KsefPreviewButton()));
    EXPECT_FALSE(w->PreviewKsefFile());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Faktura nie ma pliku z KSeF - podgląd i PDF są dostępne dla faktur pobranych z KSeF."));
    // The window was given no ledger, so the update explains why there is nothing to do, and its
    // button is not shown.
    EXPECT_FALSE(w->UpdateLedger(true));
    EXPECT_EQ(w->StatusText(), QStringLiteral("W programie nie ma KPiR - nie ma czego aktualizować."));
    EXPECT_FALSE(Shown(w->LedgerButton()));

    TPurchaseInvoice withFile = Saved(Purchase(QStringLiteral("FA/GRQMB-7/05/2025"), QStringLiteral("5265877635"), EncodeDate(2026, 3, 2)));
    // The file is stored under the id of the purchase, so the purchase must be saved first, and
    // the window opened after both.
    Repo.SaveXml(withFile.Id, Xml(), QStringLiteral("KSeF"));
    auto k = Window(Repo.Load(withFile.Id));
    EXPECT_TRUE(Shown(k->KsefPreviewButton()));
    int shown = 0;
    // Counts the previews instead of opening one, so no print window appears during the test.
    k->SetKsefPrinter([&](const TInvoice&) { ++shown; });
    EXPECT_TRUE(k->PreviewKsefFile());
    EXPECT_EQ(shown, 1);
    k->SetKsefPdfFile([](const TInvoice&) { return QString(); });
    EXPECT_FALSE(k->SaveKsefFilePdf(QString()));
    TTempDir dir;
    const QString file = dir.FilePath(QStringLiteral("faktura.pdf"));
    ASSERT_TRUE(k->SaveKsefFilePdf(file)) << k->StatusText().toStdString();
    EXPECT_TRUE(k->StatusText().startsWith(QStringLiteral("Zapisano fakturę "))) << k->StatusText().toStdString();
    // A lower limit that tells a rendered document from an empty or broken file; the content of
    // the PDF is not examined.
    EXPECT_GT(QFileInfo(file).size(), 1000);
}

// Looking is allowed and changing is not. The button for a line stays enabled because it is also
// the way to see the line's details.
TEST_F(PurchaseFormTest, AViewOnlyWindowOpensLinesButSavesNothing)
{
    const TPurchaseInvoice stored = Saved(NewService());
    auto w = Window(Repo.Load(stored.Id), false);
    EXPECT_EQ(w->InitialFocus(), nullptr);
    EXPECT_FALSE(w->StatusText().isEmpty());
    w->LinesView()->SetFocusedRow(0);
    EXPECT_TRUE(w->EditLineButton()->isEnabled());
    // The type is spelled out because the buttons, the edit and the check box are different
    // pointer types, from which the compiler cannot deduce one list.
    for (QWidget* c : std::initializer_list<QWidget*>{w->SaveButton(), w->NumberEdit(), w->AddLineButton(), w->DeleteLineButton(),
                                                       w->SplitLineButton(), w->ApprovedCheck(), w->AddPaymentButton()})
        EXPECT_FALSE(c->isEnabled()) << c->metaObject()->className();
    int opened = 0;
    w->SetLineEditor([&](TPurchaseLine& ALine, const TPurchaseInvoice&) {
        ++opened;
        // The editor changes the line and accepts, as if its own controls had not been locked. The
        // form must still throw the change away and return false.
        ALine.Name = QStringLiteral("zmienione");
        return true;
    });
    EXPECT_FALSE(w->EditLine(0));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(w->Invoice().Lines[0].Name, QStringLiteral("Usługa serwisowa"));
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Brak prawa zmian - faktura tylko do podglądu."));
    EXPECT_EQ(Repo.Load(stored.Id).Version, stored.Version);
}

// The column chosen for the whole invoice gives the starting values of a line added later.
TEST_F(PurchaseFormTest, ANewLineTakesItsPurposeFromTheInvoicesColumn)
{
    struct {
        TPurchaseCostKind Column;
        TPurchaseLineUse Use;
        TPurchaseCostKind Kind;
    } cases[] = {{TPurchaseCostKind::pckGoods, TPurchaseLineUse::pluGoods, TPurchaseCostKind::pckGoods},
                 {TPurchaseCostKind::pckOther, TPurchaseLineUse::pluCost, TPurchaseCostKind::pckOther},
                 {TPurchaseCostKind::pckNotCost, TPurchaseLineUse::pluCost, TPurchaseCostKind::pckOther}};
    for (const auto& c : cases) {
        auto w = Window(NewService());
        w->CostKindCombo()->setCurrentIndex(static_cast<int>(c.Column));
        TPurchaseLine offered;
        w->SetLineEditor([&](TPurchaseLine& ALine, const TPurchaseInvoice&) {
            offered = ALine;
            ALine.Name = QStringLiteral("Papier");
            ALine.Net = Money("10");
            ALine.Vat = Money("2.30");
            return true;
        });
        ASSERT_TRUE(w->AddLine());
        EXPECT_EQ(offered.Use, c.Use);
        EXPECT_EQ(offered.CostKind, c.Kind);
        EXPECT_EQ(offered.Position, 2);
        EXPECT_EQ(offered.Rate, QStringLiteral("23"));
        // 100 of the existing line and 10 of the new one; the totals follow the lines without a
        // save.
        EXPECT_EQ(w->Invoice().TotalNet, Money("110"));
        EXPECT_EQ(w->SelectedLine(), 1);
    }
}

// A line typed in its own window is data of the purchase: its VAT off the rate is shown at once, and closing
// the window before saving asks, by the title bar as by Escape; once saved nothing is asked.
TEST_F(PurchaseFormTest, ATypedLineIsShownWhenItsVatIsOffAndIsNotDiscardedWithoutAsking)
{
    auto w = Window(NewService());
    w->SetLineEditor([](TPurchaseLine& ALine, const TPurchaseInvoice&) {
        ALine.Name = QStringLiteral("Papier");
        ALine.Net = Money("10");
        // 23 % of 10.00 is 2.30, so a VAT of 0 is off by -2.30. The line is accepted all the same;
        // the form only points out the difference, since the supplier's invoice may really say so.
        ALine.Vat = Money("0");
        return true;
    });
    QStringList asked;
    int answer = mrNo;
    // Catches the application's message boxes, notes the question and answers No, so the window
    // has to stay open.
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        asked << AOptions.Message;
        return answer;
    });
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(w->AddLine());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Pozycja 2: VAT 0,00 różni się od 23% netto (2,30) o -2,30 - sprawdź kwotę VAT z faktury."));
    EXPECT_TRUE(w->StatusIsError());
    for (const bool byEscape : {false, true}) {
        asked.clear();
        if (byEscape)
            QTest::keyClick(w.get(), Qt::Key_Escape);
        else
            w->close();
        EXPECT_EQ(asked, QStringList{QStringLiteral("Odrzucić wszystkie niezapisane zmiany?")}) << byEscape;
        EXPECT_TRUE(w->isVisible()) << "answered No, the line stays";
    }
    ASSERT_TRUE(w->Save()) << w->StatusText().toStdString();
    asked.clear();
    w->close();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(w->isVisible());
    // The handler is global and refers to this test's local variables, so it has to go before they
    // do.
    SetAppDialogHandler(nullptr);
}

TEST_F(PurchaseFormTest, ANilRepositoryIsRefused)
{
    // A window without a repository could not save or load anything, so the constructor itself
    // refuses. FAIL marks the case where it lets the null through.
    try {
        TfrmPurchase w(nullptr, nullptr, TPurchaseInvoice(), {}, {}, QStringLiteral("jan"), true);
        FAIL();
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Okno faktury zakupu wymaga repozytorium faktur zakupu."));
    }
}

// Builds a window with its own data, independent of the fixture, so the plain TEST cases below can
// use it. The amounts fit together: 23 % of 1234.00 is 283.82.
TAppWindowSample PurchaseFormSample()
{
    auto c = std::make_shared<TPurchaseSampleBook>();
    const TPurchaseInvoice p =
        c->Stored(QStringLiteral("Dostawca sp. z o.o."), Currency::FromInt(1234), Currency::FromString(QStringLiteral("283.82")));
    // The window points into the repository inside c. Passing c along keeps that repository alive
    // as long as the sample and its window.
    return AppWindowSample(std::make_unique<TfrmPurchase>(nullptr, &c->Repo, c->Repo.Load(p.Id), QList<TContractor>{}, QList<TVehicle>{},
                                                          QStringLiteral("jan"), true),
                           c);
}

ARDENO_APP_WINDOW(PurchaseForm, PurchaseFormSample);

} // namespace

// The automatic payment belongs to the saving of the new document and so needs no right to edit,
// while a payment added afterwards does.
TEST_F(PurchaseFormTest, AClerkWhoMayOnlyAddSavesANewCardPurchaseWithItsPayment)
{
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("PURCHASES:podglad"), QStringLiteral("PURCHASES:dodawanie")});
    TPurchaseInvoice p = Purchase(QStringLiteral("FV/K/9"), QStringLiteral("7251801126"), EncodeDate(2025, 3, 12));
    p.PurchaseDate = EncodeDate(2025, 3, 14);
    auto w = Window(p);
    w->PaymentFormCombo()->setCurrentIndex(static_cast<int>(TPaymentForm::pfCard));
    ASSERT_TRUE(w->Save()) << w->StatusText().toStdString();
    EXPECT_TRUE(w->StatusText().contains(QStringLiteral(" Płatność kartą - zapisano zapłatę z dnia 14.03.2025."))) << w->StatusText().toStdString();
    const QList<TPurchasePayment> payments = Repo.GetPayments(w->Invoice().Id);
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].Amount, Money("123.00"));
    // Another payment of the stored document is an edit, which the clerk may not make.
    TPurchasePayment later;
    later.PurchaseId = w->Invoice().Id;
    later.PaymentDate = EncodeDate(2025, 3, 20);
    later.Amount = Money("1.00");
    // The repository refuses this by itself, so the rule holds even for a caller that goes round
    // the form.
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { Repo.AddPayment(later, QStringLiteral("ola")); }), NoPermissionMessage(upEdit));
}

// The card asks the signed-in user's right per action, not one flag of its opener: adding a new document,
// changing a stored one with its payments and ledger entry.
TEST_F(PurchaseFormTest, TheCardAsksTheRightOfEachAction)
{
    // Stored before a user with limited rights is installed; the cases below need a finished
    // document to open.
    const TPurchaseInvoice stored = Saved(NewService());
    // Turns the controls into a row of ones and zeros in the order given, so a failed comparison
    // shows at once which control differs.
    const auto enabled = [](std::initializer_list<QWidget*> AControls) {
        QString text;
        for (QWidget* c : AControls)
            text += c->isEnabled() ? u'1' : u'0';
        return text;
    };
    const struct {
        const char* Case;
        QStringList Granted;
        // The last digit is 0 in each case, whatever the rights, because an unsaved invoice takes
        // no payments. The first three follow the right to add, so the right to change does not
        // help on a new card.
        const char* NewCard;    // save, add line, number, add payment
        const char* StoredCard; // save, add line, number, approved, add payment
    } cases[] = {
        {"view only", {QStringLiteral("PURCHASES:podglad")}, "0000", "00000"},
        {"add only", {QStringLiteral("PURCHASES:dodawanie")}, "1110", "00000"},
        {"change only", {QStringLiteral("PURCHASES:edycja")}, "0000", "11111"},
        {"delete only", {QStringLiteral("PURCHASES:kasowanie")}, "0000", "00000"},
        {"every other module's", {QStringLiteral("INVOICES:dodawanie"), QStringLiteral("INVOICES:edycja")}, "0000", "00000"},
    };
    for (const auto& c : cases) {
        TFixedSessionUser::InstallGranted(QStringLiteral("ola"), c.Granted);
        auto fresh = Window(NewService());
        EXPECT_EQ(enabled({fresh->SaveButton(), fresh->AddLineButton(), fresh->NumberEdit(), fresh->AddPaymentButton()}),
                  QString::fromLatin1(c.NewCard))
            << c.Case;
        auto open = Window(Repo.Load(stored.Id));
        EXPECT_EQ(enabled({open->SaveButton(), open->AddLineButton(), open->NumberEdit(), open->ApprovedCheck(), open->AddPaymentButton()}),
                  QString::fromLatin1(c.StoredCard))
            << c.Case;
    }

    // A clerk who may only add saves his new document; it is stored then, and changing it is no longer his.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("PURCHASES:dodawanie")});
    TPurchaseInvoice mine = NewService();
    // Keeps it apart from the stored FV/1 of the same supplier.
    mine.Number = QStringLiteral("FV/2");
    auto w = Window(mine);
    ASSERT_TRUE(w->Save()) << w->StatusText().toStdString();
    EXPECT_NE(w->Invoice().Id, 0);
    // The window stays open but now holds a stored document, so it has to work out the rights
    // again after saving and match the "add only" row for a stored card.
    EXPECT_EQ(enabled({w->SaveButton(), w->AddLineButton(), w->AddPaymentButton()}), QStringLiteral("000"));
    EXPECT_FALSE(w->AddPayment(EncodeDate(2026, 3, 5), Money("1.00")));
    EXPECT_TRUE(Repo.GetPayments(w->Invoice().Id).isEmpty());

    // An opener that shows the card for viewing keeps it so, whatever the user's rights.
    TFixedSessionUser::Install(QStringLiteral("szef"), true);
    // The user has full rights here, so the disabled button can come only from the opener's false.
    // The opener may narrow the rights but not widen them.
    EXPECT_EQ(enabled({Window(Repo.Load(stored.Id), false)->SaveButton()}), QStringLiteral("0"));
}

// The tabs of a purchase, its first line button and the fields the keyboard road uses answer to Alt, each with a
// letter of its own (the letters a caption on one tab takes do not run short for the other tabs).
TEST(PurchaseFormLettersTest, TheTabsAndTheFirstLineButtonHaveAltLetters)
{
    TAppWindowSample sample = PurchaseFormSample();
    QWidget* window = sample.Window.get();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The helper returns the captions that lack a letter, so comparing with an empty list makes a
    // failure name them.
    EXPECT_EQ(CaptionsWithoutLetter(window, {QStringLiteral("Dodaj"), QStringLiteral("Z kartoteki:"), QStringLiteral("Zapisz"),
                                             QStringLiteral("Pozycje faktury"), QStringLiteral("Stawki VAT"), QStringLiteral("Rozliczenie")}),
              QStringList());
    EXPECT_EQ(AcceleratorFaults(window), QStringList());
    window->close();
}

// Every button over the lines answers to Alt with a letter of its own, the asset card's too once it is offered,
// and never with a digit of its caption.
TEST(PurchaseFormLettersTest, EveryLineButtonHasALetterOfItsOwn)
{
    TAppWindowSample sample = PurchaseFormSample();
    auto* window = qobject_cast<TfrmPurchase*>(sample.Window.get());
    ASSERT_TRUE(window);
    // Offers the asset card button, so that the fifth letter is tested together with the other
    // four. The creator is not meant to be called and makes no card.
    window->SetAssetCardCreator([](const TPurchaseInvoice&, int, int&) { return false; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QStringList lineButtons{QStringLiteral("Dodaj"), QStringLiteral("Edytuj"), QStringLiteral("Usuń"), QStringLiteral("Podziel"),
                                  QStringLiteral("Utwórz kartę ŚT / WNiP")};
    EXPECT_EQ(CaptionsWithoutLetter(window, lineButtons), QStringList());
    QString letters;
    for (QPushButton* b : {window->AddLineButton(), window->EditLineButton(), window->DeleteLineButton(), window->SplitLineButton(),
                           window->AssetCardButton()}) {
        const QChar letter = MnemonicLetter(b->text());
        EXPECT_FALSE(letter.isNull()) << b->text().toStdString();
        EXPECT_FALSE(letter.isDigit()) << b->text().toStdString();
        // Each letter is compared with those gathered so far, so the message names the later
        // button of a pair that shares one.
        EXPECT_FALSE(letters.contains(letter)) << b->text().toStdString() << " shares its letter";
        letters += letter;
    }
    EXPECT_EQ(AcceleratorFaults(window), QStringList());
    window->close();
}
