// The fixed-assets register in the running program: "Kartoteki" → "Majątek" → "Środki trwałe" opens the
// chosen company's register as a tab that passes the frame's checks, with the hub's collaborators by the
// user's rights; a purchase line becomes a card that the open register selects.

#include "AppTestSupport.h"

#include "assets/register/uFixedAssetRepository.h"
#include "assets/windows/uFixedAssetForm.h"
#include "assets/windows/uFixedAssetsForm.h"
#include "invoices/windows/ufrmInvoice.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uPurchaseForm.h"
#include "purchases/windows/uPurchasesForm.h"
#include "ui/testing/uModalSafetyNet.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Drives the register, the sale invoice and the purchase window through the real main window, then
// compares what they show with what the database holds. OpenMain comes before the helpers:
// OpenRegister needs the main window, and the tests call StoredPurchase once it is open. The tests
// share Session, whose user and rates decide what the windows offer, so it is set before the
// windows that read it open. Modal windows block the call that opens them, so a zero timer queued
// beforehand reads and closes them from inside their own event loop.
class FixedAssetsRibbonTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The de minimis rates are asked of a server that does not answer: nothing leaves the machine.
        TUserRegistry::WriteString(QStringLiteral("Rejestry"), QStringLiteral("AdresUOKiK"), QStringLiteral("http://127.0.0.1:9"));
    }

    // The window is shown by its key and then looked up by the same key. qobject_cast yields null
    // when no such window is open or it is of another class, so callers assert the result before
    // using it.
    TfrmFixedAssets* OpenRegister()
    {
        Main->Documents()->Show(QStringLiteral("FIXED_ASSETS"));
        return qobject_cast<TfrmFixedAssets*>(TAppMdi::FindWindow(QStringLiteral("FIXED_ASSETS")));
    }

    // FV/9/2026 of a digger bought as a fixed asset, approved and stored.
    TPurchaseInvoice StoredPurchase()
    {
        TPurchaseRepository purchases(&Session.Database->UniConnection(), Session.Company.Id);
        purchases.CreateSchema();
        TPurchaseInvoice p = NewPurchaseInvoice(Session.Company.Id, EncodeDate(2026, 3, 2));
        p.Number = QStringLiteral("FV/9/2026");
        p.SupplierName = QStringLiteral("Maszyny sp. z o.o.");
        p.SupplierCountry = QStringLiteral("PL");
        p.SupplierTaxId = QStringLiteral("7251801126");
        p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        // The VAT is passed in, not worked out here: 23 % of 12 000 is 2 760. The card test later
        // expects this same amount as the card's input VAT.
        p.InsertLine(0, MakePurchaseLine(QStringLiteral("Koparka"), QStringLiteral("23"), Currency::FromInt(12000), Currency::FromInt(2760),
                                         TPurchaseLineUse::pluFixedAsset));
        // Recalculate runs after the line is in and before Save, so that the stored totals include
        // the line.
        p.Recalculate();
        // The tests open and load the purchase by the Id of the returned invoice, so p is returned
        // after Save, not before.
        purchases.Save(p, QStringLiteral("Admin"));
        return p;
    }
};

TEST_F(FixedAssetsRibbonTest, TheRegisterOpensFromTheRibbonAndPassesTheWindowChecks)
{
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QString::fromUtf8("Majątek")).contains(QString::fromUtf8("Środki trwałe")));
    ExpectTabFromRibbonPasses<TfrmFixedAssets>(QStringLiteral("FIXED_ASSETS"), QStringLiteral("FIXED_ASSETS"));
}

// The same window is opened twice, first with the session's default user and then with a clerk who
// may only look; a collaborator that converts to false was not given.
TEST_F(FixedAssetsRibbonTest, TheHubGivesTheRegisterItsCollaboratorsByTheRights)
{
    OpenMain();
    TfrmFixedAssets* list = OpenRegister();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->TitleText(), QString::fromUtf8("Środki trwałe i WNiP"));
    EXPECT_TRUE(list->AddButtonControl()->isEnabled());
    EXPECT_TRUE(list->VatRegister());
    EXPECT_TRUE(list->SaleInvoicing());
    // Asserted rather than expected, because the next check calls it.
    ASSERT_TRUE(list->EuroRate());
    // No table of rates in the database: no rate.
    EXPECT_EQ(list->EuroRate()(EncodeDate(2026, 3, 2)), 0.0);
    EXPECT_TRUE(list->AssetEditor());
    EXPECT_TRUE(list->DisposalEditor());
    EXPECT_TRUE(list->DepreciationEditor());
    EXPECT_TRUE(list->SuspensionEditor());
    EXPECT_TRUE(list->VatAdjustmentsViewer());
    EXPECT_TRUE(list->DeMinimisViewer());
    list->close();
    // Closing may finish later in the event loop. Until the old window is gone, showing the key
    // again could bring back the one built with the former rights; its pointer is not used past
    // this point.
    ASSERT_TRUE(QTest::qWaitFor([] { return !TAppMdi::FindWindow(QStringLiteral("FIXED_ASSETS")); }, 2000));

    // Looking only: no VAT register, no sale invoices, nothing to add.
    Session.User = Clerk({{QStringLiteral("FIXED_ASSETS"), TUserPermissions{upView}},
                          {QStringLiteral("JPK_VAT"), TUserPermissions{upView, upEdit}},
                          {QStringLiteral("INVOICES"), TUserPermissions{upView, upAdd}}});
    // The main window is already open, so the changed session is handed to its documents before
    // the register is opened again.
    Main->Documents()->SetSession(Session);
    list = OpenRegister();
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->AddButtonControl()->isEnabled());
    // The clerk may edit JPK_VAT and add INVOICES, yet neither collaborator is given: looking only
    // at FIXED_ASSETS is enough to withhold them.
    EXPECT_FALSE(list->VatRegister());
    EXPECT_FALSE(list->SaleInvoicing());
}

TEST_F(FixedAssetsRibbonTest, TheEuroRateIsTheTableOfTheDayAndTheSaleOpensAnInvoice)
{
    // Two neighbouring days get different rates, so a rate taken from the wrong day shows up in
    // the comparison.
    for (const auto& [day, rate, table] : {std::tuple{EncodeDate(2026, 3, 12), 4.2615, "050/A/NBP/2026"},
                                           std::tuple{EncodeDate(2026, 3, 13), 4.3000, "051/A/NBP/2026"}}) {
        TExchangeRate stored;
        stored.CurrencyCode = QStringLiteral("EUR");
        stored.RateDate = day;
        stored.Rate = rate;
        stored.TableNo = QLatin1String(table);
        Session.ExchangeRates->SaveManualRate(stored);
    }
    OpenMain();
    TfrmFixedAssets* list = OpenRegister();
    ASSERT_TRUE(list);
    // The table published on the day itself counts; a Saturday takes Friday's.
    EXPECT_DOUBLE_EQ(list->EuroRate()(EncodeDate(2026, 3, 12)), 4.2615);
    // The added 0.75 is 18:00; the time of day must not change which table is found.
    EXPECT_DOUBLE_EQ(list->EuroRate()(EncodeDate(2026, 3, 13) + 0.75), 4.3);
    EXPECT_DOUBLE_EQ(list->EuroRate()(EncodeDate(2026, 3, 14)), 4.3);

    TFixedAsset sold = NewFixedAsset(Session.Company.Id, fakTangible, EncodeDate(2026, 3, 2));
    // The spaces round the number and after the name must not reach the invoice line, which is
    // expected as "Koparka (nr inw. ST/1)". Likewise the noon in the disposal date must be gone
    // from the sale date.
    sold.InventoryNumber = QStringLiteral(" ST/1 ");
    sold.Name = QStringLiteral("Koparka ");
    sold.DisposalDate = EncodeDate(2026, 3, 20) + 0.5;
    sold.DisposalKind = dkSale;
    sold.DisposalValue = Currency::FromInt(9000);
    sold.DisposalVatRate = QStringLiteral("23");
    QString lineName;
    double linePrice = 0;
    TDateTime saleDate = 0;
    // Queued before SaleInvoicing is called, since that call returns only after the invoice window
    // closes. If the window does not appear within 3 s, the captured values keep their defaults
    // and the checks below fail.
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmInvoice*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        if (auto* invoice = qobject_cast<TfrmInvoice*>(QApplication::activeModalWidget())) {
            if (!invoice->Invoice().Lines.isEmpty()) {
                lineName = invoice->Invoice().Lines.first().Name;
                linePrice = invoice->Invoice().Lines.first().NetPrice;
                saleDate = invoice->Invoice().SaleDate;
            }
            // Ends the modal loop, which lets SaleInvoicing return.
            invoice->reject();
        }
    });
    // Whatever the invoice window asks on closing unsaved is answered No.
    Answer = [](const TAppDialogOptions&) { return static_cast<int>(mrNo); };
    int invoiceId = -1;
    QString invoiceNumber = QStringLiteral("x");
    // Closed without saving: no invoice.
    EXPECT_FALSE(list->SaleInvoicing()(sold, invoiceId, invoiceNumber));
    EXPECT_EQ(lineName, QStringLiteral("Koparka (nr inw. ST/1)"));
    EXPECT_DOUBLE_EQ(linePrice, 9000);
    EXPECT_EQ(saleDate, EncodeDate(2026, 3, 20));
}

TEST_F(FixedAssetsRibbonTest, APurchaseLineBecomesACardSelectedInTheOpenRegister)
{
    OpenMain();
    const TPurchaseInvoice purchase = StoredPurchase();
    // Opened before the card exists, so the selection checked at the end must come from the
    // register following the new card. The trailing underscore is there because register is a C++
    // keyword.
    TfrmFixedAssets* register_ = OpenRegister();
    ASSERT_TRUE(register_);
    Main->Documents()->ShowPurchases();
    auto* purchases = qobject_cast<TfrmPurchases*>(TAppMdi::FindWindow(QStringLiteral("PURCHASES")));
    ASSERT_TRUE(purchases);
    ASSERT_TRUE(purchases->AssetCardCreator);

    bool cardShown = false;
    bool buttonShown = false;
    QString cardNotes;
    TFixedAsset proposed;
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmPurchase*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        auto* window = qobject_cast<TfrmPurchase*>(QApplication::activeModalWidget());
        if (!window)
            return;
        // Queued before the button is clicked, because the click does not return while the card
        // window is open.
        QTimer::singleShot(0, [&] {
            static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmFixedAsset*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
            auto* card = qobject_cast<TfrmFixedAsset*>(QApplication::activeModalWidget());
            if (!card)
                return;
            cardShown = true;
            cardNotes = card->EditedAsset().Notes;
            // Copied before anything is typed, so it holds what the program proposed from the
            // purchase.
            proposed = card->EditedAsset();
            // Without the classification in the database the symbol is typed (580: 20 % in the rate list).
            card->KstCombo()->setEditText(QStringLiteral("580"));
            card->RateEdit()->setText(QStringLiteral("20"));
            EXPECT_TRUE(card->SaveAsset()) << card->StatusText().toStdString();
            card->close();
        });
        // The focused row is the line the card is made from; row 0 is "pozycja 1" in the notes and
        // the log.
        window->LinesView()->SetFocusedRow(0);
        buttonShown = window->AssetCardButton()->isVisibleTo(window) && window->AssetCardButton()->isEnabled();
        window->AssetCardButton()->click();
        window->close();
    });
    // Set up before the blocking call and kept in a named variable, so it lives until the test
    // ends.
    const auto net = CloseModalsAfter(15000, 5);
    ASSERT_TRUE(purchases->EditInvoiceById(purchase.Id));
    EXPECT_TRUE(buttonShown);
    ASSERT_TRUE(cardShown);
    EXPECT_EQ(cardNotes, QString::fromUtf8("Z faktury zakupu FV/9/2026 od Maszyny sp. z o.o., pozycja 1: netto 12 000,00 zł."));
    // The purchase's day, whatever today is, and the VAT the purchase deducted.
    EXPECT_EQ(proposed.UseDate, EncodeDate(2026, 3, 2));
    EXPECT_EQ(proposed.EntryDate, EncodeDate(2026, 3, 2));
    EXPECT_EQ(proposed.InputVat, Currency::FromInt(2760));
    EXPECT_EQ(proposed.VatDeductionPercent, Currency::FromInt(100));

    TFixedAssetRepository assets(&Session.Database->UniConnection());
    const TFixedAssets cards = assets.GetAssets(Session.Company.Id);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].PurchaseInvoiceId, purchase.Id);
    TPurchaseRepository stored(&Session.Database->UniConnection(), Session.Company.Id);
    // The link is stored on both sides: the card names its purchase, and the purchase line names
    // its card.
    EXPECT_EQ(stored.Load(purchase.Id).Lines[0].FixedAssetId, cards[0].Id);
    EXPECT_TRUE(LogText().contains(Format(QString::fromUtf8("Użytkownik Admin utworzył kartę %s z faktury zakupu FV/9/2026 (pozycja 1)."),
                                          cards[0].Caption())));
    // A negative index means no selection and must stop the test before it is used to reach into
    // the items.
    ASSERT_GE(register_->SelectedIndex(), 0);
    EXPECT_EQ(register_->Items()[register_->SelectedIndex()].Asset.Id, cards[0].Id);
}

// Full work with purchases does not bring the button; the missing right to add fixed assets takes
// it away. The user is set before OpenMain, so no session has to be handed over later.
TEST_F(FixedAssetsRibbonTest, WithoutTheAddRightThePurchaseHasNoAssetButton)
{
    Session.User = Clerk({{QStringLiteral("FIXED_ASSETS"), TUserPermissions{upView}},
                          {QStringLiteral("PURCHASES"), TUserPermissions{upView, upAdd, upEdit}}});
    OpenMain();
    const TPurchaseInvoice purchase = StoredPurchase();
    Main->Documents()->ShowPurchases();
    auto* purchases = qobject_cast<TfrmPurchases*>(TAppMdi::FindWindow(QStringLiteral("PURCHASES")));
    ASSERT_TRUE(purchases);
    EXPECT_FALSE(purchases->AssetCardCreator);
    bool seen = false;
    // Starts as true, the opposite of the expected result, so a purchase window that never opened
    // cannot pass for a hidden button.
    bool button = true;
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmPurchase*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        if (auto* window = qobject_cast<TfrmPurchase*>(QApplication::activeModalWidget())) {
            seen = true;
            window->LinesView()->SetFocusedRow(0);
            button = window->AssetCardButton()->isVisibleTo(window);
            window->close();
        }
    });
    purchases->EditInvoiceById(purchase.Id);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(button);
}

} // namespace
