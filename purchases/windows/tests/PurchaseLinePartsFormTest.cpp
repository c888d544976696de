// The components window of a purchase line offscreen: entering components, their sum against the line's
// net, the cost preview under a vehicle's rule, recognition from the line's name and the read-only window.

#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/LayoutGroup.h"
#include "platform/widgets/NumberEdit.h"
#include "purchases/windows/ufrmPurchaseLineParts.h"
#include "purchases/windows/tests/PurchaseWindowsTestSupport.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A leased car in mixed use: capital counts in full, running costs at 75 %.
TPurchaseVehicleCostRule MixedUseRule()
{
    // Starts from the neutral rule and sets just what the tests read: running costs count at 75 %,
    // while the capital stays at the neutral 100 % that the cost info shows.
    TPurchaseVehicleCostRule r = TPurchaseVehicleCostRule::Neutral();
    r.VehicleName = QStringLiteral("WA 12345 Skoda Octavia");
    r.PitPercent = 75;
    r.InsuranceLimit = Zl("150000");
    return r;
}

// The line's cost is the net plus a fixed 23, whatever the net is: 100 gives 123, 90 gives 113.
// The mixed-use rule is passed every time, and AHasRule tells the window whether it applies. A
// null AOpener hides the attachments button.
std::unique_ptr<TfrmPurchaseLineParts> PartsWindow(const QList<TPurchaseLinePart>& AParts, const char* ANet, bool AHasRule,
                                                   bool ACanEdit = true, std::function<void()> AOpener = nullptr,
                                                   const QString& AName = QStringLiteral("Rata leasingu 3/36"))
{
    return std::make_unique<TfrmPurchaseLineParts>(nullptr, AParts, AName, Zl(ANet), Zl(ANet) + Zl("23"), MixedUseRule(), AHasRule, ACanEdit,
                                                   std::move(AOpener));
}

TEST(PurchaseLinePartsFormTest, ComponentsAreEnteredAndTheirSumMustBeTheLinesNet)
{
    // The amount box proposes what is still missing to the net. It starts at 90, and after a
    // component of 60 it offers 30.
    auto w = PartsWindow({}, "90.00", false);
    EXPECT_EQ(w->TitleText(), QStringLiteral("Składniki pozycji"));
    EXPECT_EQ(w->AmountEdit()->AsCurrency(), Zl("90"));
    EXPECT_EQ(w->SumInfo()->text(), QStringLiteral("Bez składników - pozycja w KPiR jak wydatek na samochód (przy użytku mieszanym 75%)."));
    EXPECT_EQ(w->CostInfo()->text(), QStringLiteral("Pozycja bez pojazdu - składniki nie zmieniają kosztu KPiR."));
    EXPECT_FALSE(Shown(w->AttachmentsButton()));
    EXPECT_FALSE(w->InsuredEdit()->isEnabled());
    // A line without components is valid, so an empty list can be saved.
    EXPECT_TRUE(w->Save());

    // A zero amount is refused and adds nothing, so the OC component below becomes the first in
    // the list.
    EXPECT_FALSE(w->AddPart(TPurchaseLinePartKind::plpOc, Currency(), Zl("1000")));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Podaj kwotę netto składnika."));
    EXPECT_TRUE(w->StatusIsError());

    // A sum insured belongs only to AC and GAP.
    ASSERT_TRUE(w->AddPart(TPurchaseLinePartKind::plpOc, Zl("60"), Zl("80000")));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Dodano składnik: ubezpieczenie OC 60,00."));
    EXPECT_EQ(w->Parts()[0].InsuredValue, Currency());
    EXPECT_EQ(w->AmountEdit()->AsCurrency(), Zl("30"));
    ASSERT_TRUE(w->AddPart(TPurchaseLinePartKind::plpAc, Zl("40"), Zl("80000")));
    EXPECT_EQ(w->Parts()[1].InsuredValue, Zl("80000"));
    // Row 1 is the AC component and column 2 the sum insured. Row 0, the OC component, must leave
    // that cell empty instead of showing a zero.
    EXPECT_EQ(GetGridValue(w->View(), 1, 2).value<Currency>(), Zl("80000"));
    EXPECT_FALSE(GetGridValue(w->View(), 0, 2).isValid() && !GetGridValue(w->View(), 0, 2).isNull());

    // The difference is the net less the sum: 90 - 100 = -10, so a negative amount means the
    // components exceed the net.
    EXPECT_EQ(w->SumInfo()->text(), QStringLiteral("Suma składników 100,00, netto pozycji 90,00 - brakuje -10,00."));
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Suma składników (100,00) musi być równa netto pozycji (90,00) - brakuje -10,00."));
    // Without a vehicle's rule the cost text does not react to the components, whether they add up
    // or not.
    EXPECT_EQ(w->CostInfo()->text(), QStringLiteral("Pozycja bez pojazdu - składniki nie zmieniają kosztu KPiR."));

    // 60 + 30 = 90 meets the net and the window can be saved.
    ASSERT_TRUE(w->ChangePart(1, TPurchaseLinePartKind::plpAc, Zl("30"), Zl("80000")));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zmieniono składnik: ubezpieczenie AC 30,00."));
    EXPECT_EQ(w->SumInfo()->text(), QStringLiteral("Suma składników 90,00 = netto pozycji."));
    EXPECT_TRUE(w->Save());
    // Clicking the button has to end the dialog as accepted, which is what its caller sees. The
    // object outlives that, so the calls below still work on it.
    w->SaveButton()->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);

    ASSERT_TRUE(w->DeletePart(0));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto składnik."));
    // Only the AC component of 30 is left, so the box proposes 90 - 30 = 60.
    EXPECT_EQ(w->AmountEdit()->AsCurrency(), Zl("60"));
    w->ClearParts();
    EXPECT_TRUE(w->Parts().isEmpty());
    EXPECT_EQ(w->AmountEdit()->AsCurrency(), Zl("90"));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto wszystkie składniki."));
}

TEST(PurchaseLinePartsFormTest, AVehiclesRuleGivesTheCostPreviewOnceTheComponentsAddUp)
{
    // 80 of 100 is an incomplete split, so the info states the rule's percentages and gives no
    // amounts yet.
    auto w = PartsWindow({TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, Zl("80"), Currency())}, "100.00", true);
    EXPECT_EQ(w->CostInfo()->text(), QStringLiteral("Pojazd WA 12345 Skoda Octavia: kapitał w kosztach 100%, wydatki na używanie 75%."));
    ASSERT_TRUE(w->AddPart(TPurchaseLinePartKind::plpFee, Zl("20"), Currency()));
    // Line cost 123,00 shared 98,40 / 24,60; the fee counts at 75 %: 18,45.
    const QString preview = w->CostInfo()->text();
    // The capital counts in full: 98.40 + 18.45 = 116.85.
    EXPECT_TRUE(preview.startsWith(QStringLiteral("Podgląd KPiR: w kosztach 116,85 z 123,00 (netto + VAT nieodliczony). "))) << preview.toStdString();
    // The rest, 123.00 - 116.85 = 6.15, is the quarter of the fee's 24.60 that stays out of the
    // costs.
    EXPECT_TRUE(preview.contains(QStringLiteral("6,15"))) << preview.toStdString();
}

TEST(PurchaseLinePartsFormTest, ComponentsAreRecognisedFromTheLinesNameOnlyWhenItHoldsASplit)
{
    // This component must survive a failed recognition: a name without a split may not clear what
    // was typed.
    const QList<TPurchaseLinePart> typed = {TPurchaseLinePart::Make(TPurchaseLinePartKind::plpFee, Zl("100"), Currency())};
    auto plain = PartsWindow(typed, "100.00", true);
    EXPECT_FALSE(plain->DetectFromName());
    EXPECT_EQ(plain->StatusText(),
              QStringLiteral("Opis pozycji nie zawiera podziału raty (np. „Kapitał ... PLN, Odsetki ... PLN”) - wpisz składniki ręcznie."));
    EXPECT_EQ(plain->Parts().size(), 1);

    // The amounts in the name add up to the net, 80 + 20 = 100, so the recognised components can
    // be saved as they are.
    auto split = PartsWindow({}, "100.00", true, true, nullptr, QStringLiteral("Rata 3/36: Kapitał 80,00 PLN, Odsetki 20,00 PLN"));
    // While there are no components, the sum text already announces that the name holds a split.
    EXPECT_TRUE(split->SumInfo()->text().endsWith(
        QStringLiteral(" Opis pozycji zawiera podział - przy księgowaniu zostanie rozpoznany („Rozpoznaj z opisu” pokaże go tutaj).")));
    ASSERT_TRUE(split->DetectFromName());
    ASSERT_EQ(split->Parts().size(), 2);
    EXPECT_EQ(split->Parts()[0].Kind, TPurchaseLinePartKind::plpCapital);
    EXPECT_EQ(split->Parts()[1].Net, Zl("20"));
    EXPECT_EQ(split->StatusText(), QStringLiteral("Składniki z opisu pozycji: ") + LinePartsText(split->Parts()) + QLatin1Char('.'));
    EXPECT_TRUE(split->Save());
}

TEST(PurchaseLinePartsFormTest, AReadOnlyWindowShowsTheComponentsAndRefusesEveryChange)
{
    int opened = 0;
    // The opener counts its calls. Passing one is what makes the attachments button appear.
    auto w = PartsWindow({TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, Zl("100"), Currency())}, "100.00", true, false,
                         [&opened] { ++opened; });
    EXPECT_FALSE(w->AddPart(TPurchaseLinePartKind::plpFee, Zl("5"), Currency()));
    EXPECT_FALSE(w->DeletePart(0));
    // ClearParts returns nothing, so the refusal shows in the component that is still there.
    w->ClearParts();
    EXPECT_EQ(w->Parts().size(), 1);
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Brak prawa zmian - składniki tylko do podglądu."));
    // The casts give the list one element type, as the controls are of different classes. The
    // object name tells which of them failed.
    for (QWidget* c : {static_cast<QWidget*>(w->KindCombo()), static_cast<QWidget*>(w->AddPartButton()),
                       static_cast<QWidget*>(w->DetectButton()), static_cast<QWidget*>(w->SaveButton())})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(Shown(w->AttachmentsButton()));
    // Attachments can be opened in a read-only window too, since that changes nothing in the line.
    w->AttachmentsButton()->click();
    EXPECT_EQ(opened, 1);
}

ARDENO_APP_WINDOW(PurchaseLinePartsForm, [] {
    // 1500 + 250 = 1750 is a complete split, so the sample shows the cost preview. The GAP's sum
    // insured of 180000 lies above the rule's limit of 150000, and the empty lambda keeps the
    // attachments button visible.
    return AppWindowSample(PartsWindow({TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, Zl("1500"), Currency()),
                                        TPurchaseLinePart::Make(TPurchaseLinePartKind::plpGap, Zl("250"), Zl("180000"))},
                                       "1750.00", true, true, [] {}));
});

} // namespace

// In a company keeping books of account the components speak of tax costs, never of KPiR: without components, without
// a vehicle, and in the preview of a complete split; the KPiR company keeps its texts.
TEST(PurchaseLinePartsFormTest, InACompanyWithBooksTheTextsSpeakOfTaxCostsAndNotOfKpir)
{
    for (const bool books : {true, false}) {
        SCOPED_TRACE(books ? "books of account" : "KPiR");
        QStringList texts;
        for (const bool rule : {true, false}) {
            // Built directly because PartsWindow has no argument for the books. The cost of 123 is
            // the net of 100 with 23 of VAT.
            TfrmPurchaseLineParts w(nullptr, {}, QStringLiteral("Rata leasingu 3/36"), Zl("100.00"), Zl("123.00"), MixedUseRule(), rule, true,
                                    nullptr, books);
            texts << w.SubtitleText() << w.SumInfo()->text() << w.CostInfo()->text();
            // One component for the whole net makes the split complete, so the texts gathered next
            // include the preview when there is a rule.
            ASSERT_TRUE(w.AddPart(TPurchaseLinePartKind::plpCapital, Zl("100.00"), Currency())) << w.StatusText().toStdString();
            texts << w.SumInfo()->text() << w.CostInfo()->text();
        }
        // One comparison covers both cases: with books no gathered text may mention KPiR, and
        // without them at least one must.
        EXPECT_EQ(texts.filter(QStringLiteral("KPiR")).isEmpty(), books) << texts.join(u'\n').toStdString();
        if (books) {
            // Shows that the tax cost preview really was among the texts; an absent preview would
            // pass the check above unnoticed.
            EXPECT_FALSE(texts.filter(QStringLiteral("Podgląd kosztów podatkowych: w kosztach")).isEmpty()) << texts.join(u'\n').toStdString();
        }
    }
}
