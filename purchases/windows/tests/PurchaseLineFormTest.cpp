// The purchase line window offscreen: amounts and VAT, the purpose and adding a cost to an asset, the
// line's own settlement, components, the ledger account through a fake, and the catalogue through a fake.

#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/LayoutGroup.h"
#include "platform/widgets/NumberEdit.h"
#include "purchases/windows/ufrmPurchaseLine.h"
#include "purchases/windows/tests/PurchaseWindowsTestSupport.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppWindowChecks.h"
#include "ui/uAppMnemonics.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

// An invoice of 14.03.2026 with a laptop (fixed asset) at position 1 when AWithAsset.
TPurchaseInvoice LineInvoice(bool AWithAsset)
{
    // The year 2026 is later than the UsedFrom of MixedCar, so the car is already in use on the
    // invoice date.
    TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2026, 3, 14));
    p.Number = QStringLiteral("FV/7");
    if (AWithAsset) {
        // The VAT is 23 % of the net: 4000 x 0.23 = 920.
        TPurchaseLine laptop = MakePurchaseLine(QStringLiteral("Laptop"), QStringLiteral("23"), Zl("4000"), Zl("920"), TPurchaseLineUse::pluFixedAsset);
        // The position identifies the asset: the target list shows it as "pozycja 1: Laptop" and
        // the saved line refers back to it through AssetPosition.
        laptop.Position = 1;
        p.Lines << laptop;
    }
    return p;
}

// Id 3 is what a saved line must carry as VehicleId, and the registration number and make form the
// text "WA 1 Skoda" in the settlement info. The fields left at their defaults must keep describing
// a passenger car in mixed use, because the settlement test expects half of the VAT to be deducted
// for it.
TVehicle MixedCar()
{
    TVehicle v;
    v.Id = 3;
    v.RegistrationNumber = QStringLiteral("WA 1");
    v.Make = QStringLiteral("Skoda");
    v.UsedFrom = EncodeDate(2024, 1, 1);
    return v;
}

// Builds an editable window that knows one car. Without AAccounts the account box stays hidden and
// the texts speak of KPiR; with it they speak of the books. AProportion is this year's VAT
// proportion, which the settlement info quotes as "w tym roku 40%".
std::unique_ptr<TfrmPurchaseLine> LineWindow(const TPurchaseLine& ALine, const TPurchaseInvoice& AInvoice,
                                             std::shared_ptr<IPurchaseAccounts> AAccounts = nullptr, int AProportion = 40)
{
    return std::make_unique<TfrmPurchaseLine>(nullptr, ALine, AInvoice, true, QList<TVehicle>{MixedCar()}, AProportion, nullptr,
                                              std::move(AAccounts));
}

QString RateOf(const TfrmPurchaseLine& AWindow)
{
    return AWindow.RateCombo()->currentText();
}

// ARate has to be the full text of an entry in the list, such as 23, 8 or zw, since the entry is
// looked up by its text.
void SelectRate(TfrmPurchaseLine& AWindow, const char* ARate)
{
    AWindow.RateCombo()->setCurrentIndex(AWindow.RateCombo()->findText(QString::fromUtf8(ARate)));
}

// A ledger that says it has books for every company and date, refuses the number 999 and accepts
// any other. The answer of CheckAccount is the error text, so an empty string means the account is
// good.
class TFakeAccounts : public IPurchaseAccounts {
public:
    bool HasBooks(int, TDateTime) override { return true; }
    QString CheckAccount(int, TDateTime, const QString& ANumber, TPurchaseAccount& AAccount) override
    {
        // A refusal returns before AAccount is written, so the caller's account stays as it was.
        if (ANumber == u"999")
            return QStringLiteral("Konta 999 nie ma w planie kont roku obrotowego 2026.");
        // The account handed back does not depend on the number asked for. That lets a test type
        // 402-1 and see that the line stores the ledger's 402-01 and not the typed text.
        AAccount = MakePurchaseAccount(QStringLiteral("402-01"), QStringLiteral("Usługi obce"));
        return QString();
    }
    bool PickAccount(int, TDateTime, TPurchaseAccount& AAccount) override
    {
        AAccount = MakePurchaseAccount(QStringLiteral("401"), QStringLiteral("Materiały"));
        return true;
    }
};

// A catalogue held in memory. Its picker takes the first item, and its item card behaves as if the
// user closed it without saving.
class TFakeCatalog : public IPurchaseProductCatalog {
public:
    QList<TPurchaseCatalogItem> Items;
    int CompanyId() override { return 1; }
    QList<TPurchaseCatalogItem> Products() override { return Items; }
    bool Find(int AId, TPurchaseCatalogItem& AProduct) override
    {
        const int i = IndexOfCatalogItem(Items, AId);
        // When the id is not found the output is reset to an empty item, so a caller reusing the
        // variable cannot go on with the previous product.
        AProduct = i >= 0 ? Items[i] : TPurchaseCatalogItem();
        return i >= 0;
    }
    bool Pick(const TPurchaseCatalogKinds&, TPurchaseCatalogItem& AProduct) override
    {
        // QList::value gives a default item for an empty list, where Items[0] would be out of
        // range; the result below then reports that nothing was picked.
        AProduct = Items.value(0);
        return !Items.isEmpty();
    }
    // False stands for a card left without saving. The test that adds a typed line relies on it to
    // show that such an item is not linked.
    bool Edit(TPurchaseCatalogItem&) override { return false; }
    void Save(TPurchaseCatalogItem&) override {}
    bool CanAdd() override { return true; }
    QString NextCode(TPurchaseCatalogKind) override { return QStringLiteral("T1"); }
};

TEST(PurchaseLineFormTest, ANewLineComputesItsAmountsAndIsRefusedWithoutTax)
{
    // An empty line opens as a new one: rate 23 is preset and the focus starts in the name. With
    // no catalogue and no accounts given, the controls for both stay hidden.
    auto w = LineWindow(TPurchaseLine(), LineInvoice(false));
    EXPECT_EQ(w->TitleText(), QStringLiteral("Nowa pozycja faktury zakupu"));
    EXPECT_EQ(RateOf(*w), QStringLiteral("23"));
    EXPECT_EQ(w->InitialFocus(), w->NameEdit());
    EXPECT_FALSE(Shown(w->PickProductButton()));
    EXPECT_FALSE(w->AccountVisible());
    EXPECT_FALSE(Shown(w->VatPlnEdit()));

    w->NameEdit()->setText(QStringLiteral("Papier"));
    w->QuantityEdit()->SetValue(3);
    // 3 x 12.345 = 37.035, rounded to the grosz as 37.04; 23 % of that is 8.5192, so the VAT is
    // 8.52.
    w->UnitPriceEdit()->SetValue(12.345);
    EXPECT_EQ(w->NetEdit()->AsCurrency(), Zl("37.04"));
    EXPECT_EQ(w->VatEdit()->AsCurrency(), Zl("8.52"));
    // A price of 0 leaves a typed net alone.
    w->NetEdit()->SetValue(40);
    // The quantity is still 3, so multiplying would wipe the typed net with 3 x 0 = 0. The 40 has
    // to stay, with its VAT of 40 x 0.23 = 9.20.
    w->UnitPriceEdit()->SetValue(0);
    EXPECT_EQ(w->NetEdit()->AsCurrency(), Zl("40"));
    EXPECT_EQ(w->VatEdit()->AsCurrency(), Zl("9.20"));

    // Choosing zw recomputes the VAT from 9.20 to zero at once, without waiting for a save.
    SelectRate(*w, "zw");
    EXPECT_EQ(w->VatEdit()->AsCurrency(), Currency());
    // The box accepts a VAT typed under zw; it is Save that refuses it, with an error in the
    // status.
    w->VatEdit()->SetValue(5);
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(w->StatusText(), QStringLiteral("W stawce zw nie ma podatku VAT - wpisz 0."));
    EXPECT_TRUE(w->StatusIsError());
    w->VatEdit()->SetValue(0);
    // With the VAT back at zero, the missing net is the remaining reason to refuse.
    w->NetEdit()->SetValue(0);
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Podaj kwotę netto."));
    // Under zw a new net brings no VAT with it, so the line can be saved right away.
    w->NetEdit()->SetValue(40);
    EXPECT_TRUE(w->Save());
    EXPECT_EQ(w->Line().Name, QStringLiteral("Papier"));
    EXPECT_EQ(w->Line().Rate, QStringLiteral("zw"));
    EXPECT_EQ(w->Line().Net, Zl("40"));
}

// As the user types: each box counts once it is left, and a VAT that is not the rate of the net is shown
// before the line is saved, so that a lost input VAT is seen.
TEST(PurchaseLineFormTest, TypedAmountsComputeAsEachBoxIsLeftAndAVatOffTheRateIsShown)
{
    auto w = LineWindow(TPurchaseLine(), LineInvoice(false));
    w->show();
    // The keys below go to QApplication::focusWidget(), which is null until a window of the
    // application is active. Hence the wait, and the ASSERT that ends the test before a null
    // widget is used.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->NameEdit()->setText(QStringLiteral("Papier"));
    w->QuantityEdit()->setFocus();
    QTest::keyClicks(w->QuantityEdit(), QStringLiteral("2"));
    // Tab both commits the quantity and moves on to the unit price. The next keys go to whatever
    // has the focus, so the test also fixes the tab order quantity, price, net.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->NetEdit());
    // 2 x 10 = 20 and 23 % of it is 4.60. The VAT agrees with the rate, so the warning label stays
    // hidden.
    EXPECT_EQ(w->NetEdit()->AsCurrency(), Zl("20"));
    EXPECT_EQ(w->VatEdit()->text(), QStringLiteral("4,60"));
    EXPECT_FALSE(Shown(w->VatCheck()));

    // The VAT of the paper invoice typed as 0,00 at 23 %: shown, not silently taken.
    w->VatEdit()->setFocus();
    // Selecting the text first makes the typed 0 replace 4,60 instead of being inserted into it.
    w->VatEdit()->selectAll();
    QTest::keyClicks(w->VatEdit(), QStringLiteral("0"));
    QTest::keyClick(w->VatEdit(), Qt::Key_Tab);
    EXPECT_TRUE(Shown(w->VatCheck()));
    // The difference is the typed VAT less the computed one: 0.00 - 4.60 = -4.60.
    EXPECT_EQ(w->VatCheck()->text(), QStringLiteral("VAT 0,00 różni się od 23% netto (4,60) o -4,60 - sprawdź kwotę VAT z faktury."));
    // A grosz off, as a line computed from the gross may be, is no warning; another rate recomputes the VAT.
    w->VatEdit()->SetValue(4.61);
    EXPECT_FALSE(Shown(w->VatCheck()));
    // The new rate replaces the typed 4.61 with 8 % of 20, which is 1.60, and so the VAT matches
    // the rate again.
    SelectRate(*w, "8");
    EXPECT_EQ(w->VatEdit()->AsCurrency(), Zl("1.60"));
    EXPECT_FALSE(Shown(w->VatCheck()));
    EXPECT_TRUE(w->Save());
    EXPECT_EQ(w->Line().Quantity, 2.0);
    EXPECT_EQ(w->Line().UnitNetPrice, 10.0);
}

TEST(PurchaseLineFormTest, ShippingIsAddedToAnAssetOnlyWhenTheInvoiceHasOne)
{
    auto w = LineWindow(MakePurchaseLine(QStringLiteral("Kurier"), QStringLiteral("23"), Zl("50"), Zl("11.50"), TPurchaseLineUse::pluCost),
                        LineInvoice(true));
    // Here the line comes with its name and amounts, and the focus starts in the purpose instead
    // of the name.
    EXPECT_EQ(w->InitialFocus(), w->UseCombo());
    // The entries of the purpose list stand in the order of TPurchaseLineUse, so the enum value
    // serves as the index. Changing the order of one without the other would select a wrong
    // purpose.
    w->UseCombo()->setCurrentIndex(static_cast<int>(TPurchaseLineUse::pluShipping));
    // The laptop on the invoice is enough for shipping to be added to an asset by default. The
    // choice of the asset then takes the place of the cost kind.
    EXPECT_TRUE(w->CapitalizeCheck()->isChecked());
    EXPECT_TRUE(Shown(w->AssetTargetCombo()));
    EXPECT_FALSE(Shown(w->CostKindCombo()));
    EXPECT_EQ(w->AssetTargetCombo()->itemText(1), QStringLiteral("pozycja 1: Laptop"));
    // Entry 1 is the first asset on the invoice, and saving turns it into that line's position.
    w->AssetTargetCombo()->setCurrentIndex(1);
    ASSERT_TRUE(w->Save());
    EXPECT_TRUE(w->Line().Capitalize);
    EXPECT_EQ(w->Line().AssetPosition, 1);
    // The cost kind list is hidden for a line added to an asset, yet the saved line still gets a
    // kind, the incidental cost.
    EXPECT_EQ(w->Line().CostKind, TPurchaseCostKind::pckIncidental);

    // Changing the purpose to insurance takes the tick away again although the asset is still on
    // the invoice, and the cost kind moves to other.
    w->UseCombo()->setCurrentIndex(static_cast<int>(TPurchaseLineUse::pluInsurance));
    EXPECT_FALSE(w->CapitalizeCheck()->isChecked());
    EXPECT_EQ(w->CostKindCombo()->currentIndex(), static_cast<int>(TPurchaseCostKind::pckOther));

    auto none = LineWindow(MakePurchaseLine(QStringLiteral("Kurier"), QStringLiteral("23"), Zl("50"), Zl("11.50"), TPurchaseLineUse::pluCost),
                           LineInvoice(false));
    none->UseCombo()->setCurrentIndex(static_cast<int>(TPurchaseLineUse::pluShipping));
    EXPECT_FALSE(none->CapitalizeCheck()->isChecked());
    // Without an asset the box starts unticked but can still be ticked by hand. The refusal comes
    // from Save, as there is no line to add the cost to.
    none->CapitalizeCheck()->setChecked(true);
    EXPECT_FALSE(none->Save());
    EXPECT_EQ(none->StatusText(), QStringLiteral("Na fakturze nie ma pozycji środka trwałego ani WNiP - najpierw oznacz pozycję ŚT / WNiP albo "
                                                 "odznacz doliczanie."));
}

TEST(PurchaseLineFormTest, TheLinesOwnSettlementIsStoredOnlyWhenTicked)
{
    TPurchaseInvoice invoice = LineInvoice(false);
    // The invoice deducts 100 % while the line ends with 0 at the bottom of this test: without its
    // own settlement a line stores no copy of the invoice's percentage.
    invoice.VatDeductionPercent = 100;
    TPurchaseLine line = MakePurchaseLine(QStringLiteral("Paliwo"), QStringLiteral("23"), Zl("200"), Zl("46"), TPurchaseLineUse::pluCost);
    line.Position = 2;
    auto w = LineWindow(line, invoice);
    EXPECT_EQ(w->TitleText(), QStringLiteral("Pozycja 2 faktury zakupu"));
    EXPECT_FALSE(w->DeductionCombo()->isEnabled());
    // The tick unlocks the deduction list, which is disabled while the line follows the invoice.
    w->OwnSettlementCheck()->setChecked(true);
    EXPECT_TRUE(w->DeductionCombo()->isEnabled());
    // A passenger car in mixed use deducts half.
    w->VehicleCombo()->setCurrentIndex(1);
    // Entry 1 is the 50 % deduction, as the saved line confirms. Choosing the vehicle set it
    // without touching the deduction list.
    EXPECT_EQ(w->DeductionCombo()->currentIndex(), 1);
    EXPECT_TRUE(w->SettlementInfo()->text().contains(QStringLiteral("Pojazd WA 1 Skoda: odliczenie VAT"))) << w->SettlementInfo()->text().toStdString();
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(w->Line().VatDeductionPercent, 50);
    EXPECT_EQ(w->Line().VehicleId, 3);

    // Entry 3 is the deduction by proportion. It brings up a box for the percentage, and the info
    // quotes the 40 passed to LineWindow.
    w->DeductionCombo()->setCurrentIndex(3);
    EXPECT_TRUE(Shown(w->ProportionEdit()));
    EXPECT_TRUE(w->SettlementInfo()->text().contains(QStringLiteral(", w tym roku 40%")));
    // The percentage is kept within 0 to 100: 120 is stored as 100, -5 as 0, and 73 stays 73. A
    // value out of range is corrected and does not stop the save.
    for (const auto& [typed, stored] : {std::pair{120, 100}, std::pair{-5, 0}, std::pair{73, 73}}) {
        w->ProportionEdit()->SetValue(typed);
        ASSERT_TRUE(w->Save());
        EXPECT_TRUE(w->Line().VatProportion);
        EXPECT_EQ(w->Line().VatDeductionPercent, stored) << typed;
    }

    // Unticking has to clear everything the earlier saves stored: the 73 %, the proportion flag
    // and vehicle 3. Otherwise a line that follows the invoice would still carry settlement data
    // of its own.
    w->OwnSettlementCheck()->setChecked(false);
    ASSERT_TRUE(w->Save());
    EXPECT_FALSE(w->Line().OwnSettlement);
    EXPECT_EQ(w->Line().VatDeductionPercent, 0);
    EXPECT_FALSE(w->Line().VatProportion);
    EXPECT_EQ(w->Line().VehicleId, 0);
}

TEST(PurchaseLineFormTest, ComponentsMustSumToTheNetAndTheCostPreviewLeavesOutTheDeductedVat)
{
    TPurchaseInvoice invoice = LineInvoice(false);
    invoice.VatDeductionPercent = 50;
    auto w = LineWindow(MakePurchaseLine(QStringLiteral("Rata leasingu"), QStringLiteral("23"), Zl("100"), Zl("23"), TPurchaseLineUse::pluCost),
                        invoice);
    EXPECT_EQ(w->PartsInfo()->text(), QStringLiteral("bez składników"));
    // Half of the 23 VAT is deducted and the other half stays in the cost: 100 + 11.50 = 111.50.
    EXPECT_EQ(w->PreviewCost(w->EditedLine()), Zl("111.50"));

    // The lambda below captures both variables by reference, so each call to EditParts returns
    // whatever given holds at that moment, and costSeen keeps the cost the window passed.
    QList<TPurchaseLinePart> given;
    Currency costSeen;
    // PartsEditor stands in for the components window. Returning true means the user accepted the
    // components.
    w->PartsEditor = [&](QList<TPurchaseLinePart>& AParts, const QString&, Currency, Currency ACost, const TPurchaseVehicleCostRule&, bool) {
        costSeen = ACost;
        AParts = given;
        return true;
    };
    // 79.99 + 20 = 99.99, one grosz short of the net of 100.
    given = {TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, Zl("79.99"), Currency()),
             TPurchaseLinePart::Make(TPurchaseLinePartKind::plpInterest, Zl("20"), Currency())};
    // EditParts takes over components that do not add up and shows them; the sum is enforced
    // later, by Save. The editor is given the same cost as the preview, 111.50.
    ASSERT_TRUE(w->EditParts());
    EXPECT_EQ(costSeen, Zl("111.50"));
    EXPECT_EQ(w->PartsInfo()->text(), LinePartsText(given));
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Suma składników (99,99) różni się od netto pozycji (100,00) - popraw składniki (rata / polisa)."));
    // 80 + 20 = 100 equals the net, so the same components pass after a second edit.
    given[0].Net = Zl("80");
    ASSERT_TRUE(w->EditParts());
    EXPECT_TRUE(w->Save());
    EXPECT_EQ(w->Line().Parts.size(), 2);
}

TEST(PurchaseLineFormTest, TheLedgerAccountIsCheckedByTheLedgerAndAnEmptyOnePasses)
{
    auto w = LineWindow(MakePurchaseLine(QStringLiteral("Usługa"), QStringLiteral("23"), Zl("100"), Zl("23"), TPurchaseLineUse::pluCost),
                        LineInvoice(false), std::make_shared<TFakeAccounts>());
    // The account box appears because the accounts object reports books for the company.
    ASSERT_TRUE(w->AccountVisible());
    EXPECT_EQ(w->AccountInfo()->text(), QStringLiteral("Puste - konto kategorii kosztu ze schematu księgowania."));
    // An empty number is valid: the account then comes from the cost category, as the hint says.
    EXPECT_TRUE(w->Save());
    // The info under the box answers as soon as the text changes. Save repeats the same reason
    // with the name of the field in front and refuses.
    w->AccountEdit()->setText(QStringLiteral("999"));
    EXPECT_EQ(w->AccountInfo()->text(), QStringLiteral("Konta 999 nie ma w planie kont roku obrotowego 2026."));
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Konto księgowe: Konta 999 nie ma w planie kont roku obrotowego 2026."));
    w->AccountEdit()->setText(QStringLiteral("402-1"));
    ASSERT_TRUE(w->Save());
    // Saving stores the number returned by the ledger, 402-01, in place of the typed 402-1.
    EXPECT_EQ(w->Line().AccountNumber, QStringLiteral("402-01"));
    // Picking writes the number into the box and names the account in the status.
    ASSERT_TRUE(w->PickAccount());
    EXPECT_EQ(w->AccountEdit()->text(), QStringLiteral("401"));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Konto pozycji: 401 Materiały."));
}

// In a company keeping books of account the line speaks of accounts and the CIT act, never of KPiR.
TEST(PurchaseLineFormTest, InACompanyWithBooksTheTextsSpeakOfTheBooksAndNotOfKpir)
{
    // Each purpose is paired with a fragment of its text for a company with books. Fragments are
    // enough because the check uses contains.
    const struct {
        TPurchaseLineUse Use;
        const char* Books;
    } cases[] = {
        {TPurchaseLineUse::pluCost, "Koszt na koncie księgowym pozycji."},
        {TPurchaseLineUse::pluNotCost, "Wydatek nie jest kosztem uzyskania przychodu - koszt niestanowiący kosztu podatkowego (NKUP)."},
        {TPurchaseLineUse::pluFixedAsset, "Koszt przez odpisy amortyzacyjne"},
        {TPurchaseLineUse::pluShipping, "art. 16g ust. 3 ustawy o CIT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Use));
        const TPurchaseLine line = MakePurchaseLine(QStringLiteral("Pozycja"), QStringLiteral("23"), Zl("100"), Zl("23"), c.Use);
        // This window and the one without accounts below get the same line and invoice, so the
        // accounts object alone switches the wording.
        auto books = LineWindow(line, LineInvoice(false), std::make_shared<TFakeAccounts>());
        EXPECT_TRUE(books->UseInfo()->text().contains(QString::fromUtf8(c.Books))) << books->UseInfo()->text().toStdString();
        EXPECT_FALSE(books->UseInfo()->text().contains(QStringLiteral("KPiR"))) << books->UseInfo()->text().toStdString();
        // The search is case-sensitive and KPiR does not contain PIT, so both words need a check
        // of their own.
        EXPECT_FALSE(books->UseInfo()->text().contains(QStringLiteral("PIT"))) << books->UseInfo()->text().toStdString();
        auto kpir = LineWindow(line, LineInvoice(false));
        // The counterpart shows that every one of these purposes has a KPiR text without the
        // books, so the check above can really fail.
        EXPECT_TRUE(kpir->UseInfo()->text().contains(QStringLiteral("KPiR"))) << kpir->UseInfo()->text().toStdString();
    }
}

TEST(PurchaseLineFormTest, ALineFromTheInvoiceFileKeepsItsDataWhenLinkedToTheCatalogue)
{
    auto catalog = std::make_shared<TFakeCatalog>();
    TPurchaseCatalogItem item = NewPurchaseCatalogItem(1, TPurchaseCatalogKind::pkGoods);
    item.Id = 12;
    item.Code = QStringLiteral("T7");
    item.Name = QStringLiteral("Papier ksero A4");
    // The item's rate 8 and its name differ from the line's 23 and "Papier A4 80g", so linking
    // that overwrote the line's data would be noticed.
    item.VatRate = QStringLiteral("8");
    catalog->Items = {item};
    SetPurchaseProductCatalog(catalog);
    TPurchaseLine line = MakePurchaseLine(QStringLiteral("Papier A4 80g"), QStringLiteral("23"), Zl("100"), Zl("23"), TPurchaseLineUse::pluGoods);
    // A source line number marks the line as read from an invoice file, and its data must then
    // survive linking.
    line.SourceLine = 1;
    line.Position = 1;
    auto w = LineWindow(line, LineInvoice(false));
    // The catalogue is registered globally and is needed while the window is built. Clearing it
    // here keeps it out of other tests, even if an ASSERT below ends this one early; the window
    // goes on using the one it got.
    SetPurchaseProductCatalog(nullptr);
    EXPECT_TRUE(Shown(w->PickProductButton()));
    EXPECT_EQ(w->ProductInfo()->text(), QStringLiteral("Pozycja spoza kartoteki."));

    // The fake picks its first item, so this links item 12. A linked line can no longer be added
    // to the catalogue.
    ASSERT_TRUE(w->PickProduct());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Powiązano z kartoteką: T7 Papier ksero A4 (dane pozycji z pliku faktury bez zmian)."));
    EXPECT_EQ(w->NameEdit()->text(), QStringLiteral("Papier A4 80g"));
    EXPECT_EQ(RateOf(*w), QStringLiteral("23"));
    EXPECT_EQ(w->ProductInfo()->text(), QStringLiteral("Kartoteka: T7 Papier ksero A4"));
    EXPECT_FALSE(w->AddProductButton()->isEnabled());
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(w->Line().ProductId, 12);

    // Unlinking changes the window at once, but Line() shows product 0 after the next save.
    ASSERT_TRUE(w->UnlinkProduct());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Pozycja odłączona od kartoteki."));
    EXPECT_EQ(w->ProductInfo()->text(), QStringLiteral("Pozycja spoza kartoteki."));
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(w->Line().ProductId, 0);

    // A fixed-asset line stays outside the catalogue.
    w->UseCombo()->setCurrentIndex(static_cast<int>(TPurchaseLineUse::pluFixedAsset));
    EXPECT_FALSE(w->PickProductButton()->isEnabled());
    EXPECT_EQ(w->ProductInfo()->text(), QStringLiteral("Środek trwały / WNiP - poza kartoteką towarów i usług."));
}

TEST(PurchaseLineFormTest, ATypedLineIsAddedToTheCatalogueAsTheItemItAlreadyMatches)
{
    auto catalog = std::make_shared<TFakeCatalog>();
    TPurchaseCatalogItem item = NewPurchaseCatalogItem(1, TPurchaseCatalogKind::pkService);
    item.Id = 20;
    // The item has no code, so the status below names it by "Transport" alone.
    item.Name = QStringLiteral("Transport");
    catalog->Items = {item};
    SetPurchaseProductCatalog(catalog);
    auto w = LineWindow(MakePurchaseLine(QString(), QStringLiteral("23"), Zl("50"), Zl("11.50"), TPurchaseLineUse::pluShipping),
                        LineInvoice(false));
    SetPurchaseProductCatalog(nullptr);
    // Without a name there is nothing to look up or add, so the call stops with a message.
    EXPECT_FALSE(w->AddToProducts());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Podaj nazwę towaru lub usługi - trafi do kartoteki."));
    // The match ignores the surrounding spaces and the letter case. It links the existing item
    // without needing the card, which in this fake would return false.
    w->NameEdit()->setText(QStringLiteral(" transport "));
    ASSERT_TRUE(w->AddToProducts());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Pozycja jest już w kartotece: Transport - powiązano."));
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(w->Line().ProductId, 20);
    // A new item the user does not save in its card changes nothing.
    ASSERT_TRUE(w->UnlinkProduct());
    // No item has this name, so a new one would have to be saved in its card. The fake's Edit
    // returns false, AddToProducts fails and the line stays without a product.
    w->NameEdit()->setText(QStringLiteral("Kurier ekspresowy"));
    EXPECT_FALSE(w->AddToProducts());
    EXPECT_EQ(w->EditedLine().ProductId, 0);
}

TEST(PurchaseLineFormTest, TheLinesProjectIsOfferedOnlyWithAProjectProvider)
{
    TProjectChoice alpha;
    alpha.Id = 5;
    alpha.Code = QStringLiteral("P1");
    alpha.Name = QStringLiteral("Alfa");
    alpha.Active = true;
    // The provider is global, so it is set before the window is built and cleared before the
    // second window, which has to show the case without one.
    ProjectChoiceProvider() = [alpha](int, const QList<int>&) { return TProjectChoices{alpha}; };
    TPurchaseInvoice invoice = LineInvoice(false);
    invoice.ProjectId = 5;
    TPurchaseLine line = MakePurchaseLine(QStringLiteral("Usługa"), QStringLiteral("23"), Zl("100"), Zl("23"), TPurchaseLineUse::pluCost);
    // -1 and 0 differ: 0 means the project of the invoice and is entry 0 of the list, while -1 is
    // entry 1, a choice of the line's own. Project 5 follows as entry 2.
    line.ProjectId = -1;
    auto w = LineWindow(line, invoice);
    ASSERT_TRUE(Shown(w->ProjectCombo()));
    EXPECT_EQ(w->ProjectCombo()->itemText(0), QStringLiteral("jak faktura (P1 - Alfa)"));
    EXPECT_EQ(w->ProjectCombo()->currentIndex(), 1);
    // EditedLine reads the current state of the controls, so no save is needed between these
    // checks.
    EXPECT_EQ(w->EditedLine().ProjectId, -1);
    w->ProjectCombo()->setCurrentIndex(2);
    EXPECT_EQ(w->EditedLine().ProjectId, 5);
    w->ProjectCombo()->setCurrentIndex(0);
    EXPECT_EQ(w->EditedLine().ProjectId, 0);
    ProjectChoiceProvider() = nullptr;

    // Without a provider the list is hidden, but the line must keep its -1, or editing other
    // fields would silently change its project.
    auto without = LineWindow(line, invoice);
    EXPECT_FALSE(Shown(without->ProjectCombo()));
    EXPECT_EQ(without->EditedLine().ProjectId, -1);
}

TEST(PurchaseLineFormTest, AReadOnlyWindowShowsTheLineAndRefusesToSave)
{
    // Built directly because LineWindow passes true for the right to edit. There are no vehicles
    // here and the proportion is -1.
    auto w = std::make_unique<TfrmPurchaseLine>(nullptr, MakePurchaseLine(QStringLiteral("Usługa"), QStringLiteral("23"), Zl("100"), Zl("23"),
                                                                           TPurchaseLineUse::pluCost),
                                                LineInvoice(false), false, QList<TVehicle>{}, -1, nullptr, nullptr);
    EXPECT_FALSE(w->NameEdit()->isEnabled());
    EXPECT_FALSE(w->SaveButton()->isEnabled());
    // The components button stays enabled so that they can still be looked at.
    EXPECT_TRUE(w->PartsButton()->isEnabled());
    // Save refuses by itself too, so the protection does not hang on the disabled button alone.
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Brak prawa zmian - pozycja tylko do podglądu."));
}

// A sample with long content: the name holds a split of 1500 + 250 = 1750, the VAT is 23 % of it,
// 402.50, and the accounts bring in the account box.
ARDENO_APP_WINDOW(PurchaseLineForm, [] {
    TPurchaseLine line = MakePurchaseLine(QStringLiteral("Rata leasingu 3/36 - Kapitał 1 500,00 PLN, Odsetki 250,00 PLN"), QStringLiteral("23"),
                                          Zl("1750"), Zl("402.50"), TPurchaseLineUse::pluCost);
    line.Position = 2;
    return AppWindowSample(LineWindow(line, LineInvoice(true), std::make_shared<TFakeAccounts>()));
});

} // namespace

// Every button the line window shows answers to Alt with a letter of its own, never a digit.
TEST(PurchaseLineFormTest, EveryShownButtonHasALetterOfItsOwn)
{
    const TPurchaseLine line = MakePurchaseLine(QStringLiteral("Polisa OC"), QStringLiteral("zw"), Zl("1200"), Zl("0"), TPurchaseLineUse::pluCost);
    auto w = LineWindow(line, LineInvoice(false), std::make_shared<TFakeAccounts>());
    // isVisible in the loop below is true only for children of a window that has been shown, so
    // this test has to show it.
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_EQ(CaptionsWithoutLetter(w.get(), {QStringLiteral("Wybierz..."), QStringLiteral("Zapisz"), QStringLiteral("Anuluj")}), QStringList());
    int buttons = 0;
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        // Hidden buttons and those without a caption have no letter to check.
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        ++buttons;
        const QChar letter = MnemonicLetter(b->text());
        EXPECT_TRUE(!letter.isNull() && !letter.isDigit()) << b->text().toStdString();
    }
    // Guards against a loop that passes because it found no buttons to check.
    EXPECT_GE(buttons, 3);
    EXPECT_EQ(AcceleratorFaults(w.get()), QStringList());
    w->close();
}
