/*
 * Exercises the purchase invoice model in memory: the values a new invoice starts with, the
 * conversion of numeric codes, and the editing of lines. The tests take a fresh invoice or a
 * shared three-line one, change it and read the fields back. Methods take zero-based line indexes,
 * while Position and AssetPosition count from 1. Refusals are checked by the full text of the
 * EPurchaseError that the call throws.
 */
#include "purchases/model/uPurchaseInvoice.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Currency PiAmt(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Laptop, licence and shipping get positions 1, 2 and 3. The shipping names no AssetPosition, so
// AssetTargets(2) finds both asset lines until a test sets one.
TPurchaseInvoice PiThreeLines()
{
    TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2026, 3, 10));
    p.InsertLine(0, MakePurchaseLine(QStringLiteral("Laptop"), QStringLiteral("23"), PiAmt("100.00"), PiAmt("23.00"),
                                     TPurchaseLineUse::pluFixedAsset));
    p.InsertLine(1, MakePurchaseLine(QStringLiteral("Licencja"), QStringLiteral("23"), PiAmt("50.00"), PiAmt("11.50"),
                                     TPurchaseLineUse::pluIntangible));
    TPurchaseLine shipping = MakePurchaseLine(QStringLiteral("Dostawa"), QStringLiteral("23"), PiAmt("10.00"),
                                              PiAmt("2.30"), TPurchaseLineUse::pluShipping);
    shipping.Capitalize = true;
    p.InsertLine(2, shipping);
    return p;
}

} // namespace

TEST(PurchaseInvoiceTest, NewPurchaseDefaults)
{
    // The 0.7 adds a time of day, 16:48, to check that the issue date is cut to the whole day.
    const TPurchaseInvoice p = NewPurchaseInvoice(4, EncodeDate(2026, 5, 6) + 0.7);
    EXPECT_EQ(p.CompanyId, 4);
    EXPECT_EQ(p.State, TPurchaseState::pstApproved);
    EXPECT_EQ(p.IssueDate, EncodeDate(2026, 5, 6));
    EXPECT_EQ(p.ReceiptDate, p.IssueDate);
    EXPECT_EQ(p.PurchaseDate, 0);
    EXPECT_EQ(p.KsefMarker, TJpkKsefMarker::jkmOutsideKsef);
    EXPECT_EQ(p.CurrencyCode, QStringLiteral("PLN"));
    EXPECT_FALSE(p.IsForeignCurrency());
    EXPECT_EQ(p.PaymentForm, TPaymentForm::pfTransfer);
    EXPECT_EQ(p.VatDeductionPercent, 100);
    EXPECT_EQ(p.CostKind, TPurchaseCostKind::pckOther);
    EXPECT_EQ(p.SupplierCountry, QStringLiteral("PL"));
}

TEST(PurchaseInvoiceTest, CodesAndUnknownCodes)
{
    EXPECT_EQ(PurchaseCostKindFromCode(13), TPurchaseCostKind::pckOther);
    EXPECT_EQ(PurchaseCostKindFromCode(0), TPurchaseCostKind::pckNotCost);
    EXPECT_EQ(PurchaseCostKindColumn(TPurchaseCostKind::pckResearch), 18);
    EXPECT_EQ(PurchaseCostKindCode(PurchaseCostKindFromCode(16)), 16);
    EXPECT_EQ(PurchaseTransactionFromCode(7), TPurchaseTransaction::ptrGoodsImport);
    EXPECT_FALSE(IsBuyerSettledVat(TPurchaseTransaction::ptrGoodsImport));
    EXPECT_TRUE(IsBuyerSettledVat(TPurchaseTransaction::ptrGoodsImport33a));
    EXPECT_TRUE(IsGoodsImport(TPurchaseTransaction::ptrGoodsImport33a));
    EXPECT_EQ(BuyerSettledTransactionCodes(), QStringLiteral("2, 3, 4, 5, 6"));
    EXPECT_EQ(PurchaseLinePartKindText(static_cast<TPurchaseLinePartKind>(40)), QStringLiteral("inne ubezpieczenie"));
    EXPECT_TRUE(PurchaseTransactionText(static_cast<TPurchaseTransaction>(9)).isEmpty());

    struct Case { std::function<void()> Call; const char* Message; };
    const Case cases[] = {
        {[] { PurchaseCostKindFromCode(15); }, "Nieznana kolumna kosztów KPiR: 15."},
        {[] { PurchaseTransactionFromCode(8); }, "Nieznany rodzaj transakcji faktury zakupu: 8."},
        {[] { PurchaseStateFromCode(0); }, "Nieznany stan faktury zakupu: 0."},
        {[] { PurchaseLineUseFromCode(8); }, "Nieznane przeznaczenie pozycji faktury zakupu: 8."},
        {[] { PurchaseLinePartKindFromCode(12); }, "Nieznany rodzaj składnika pozycji faktury zakupu: 12."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EPurchaseError>(c.Call), QString::fromUtf8(c.Message));

    EXPECT_EQ(TPurchaseLinePart::Make(TPurchaseLinePartKind::plpOc, PiAmt("10"), PiAmt("5000")).InsuredValue, Currency());
    EXPECT_EQ(TPurchaseLinePart::Make(TPurchaseLinePartKind::plpAc, PiAmt("10"), PiAmt("5000")).InsuredValue,
              PiAmt("5000"));
}

TEST(PurchaseInvoiceTest, InsertDeleteKeepReferencesAndRefuseBadIndexes)
{
    TPurchaseInvoice p = PiThreeLines();
    p.Lines[2].AssetPosition = 2; // the shipping goes into the licence line
    p.InsertLine(0, MakePurchaseLine(QStringLiteral("Papier"), QStringLiteral("23"), PiAmt("5.00"), PiAmt("1.15"),
                                     TPurchaseLineUse::pluGoods));
    ASSERT_EQ(p.Lines.size(), 4);
    // The insert at the front moves the licence from position 2 to 3, and the shipping's reference
    // has to follow it; left at 2 it would point at the laptop.
    EXPECT_EQ(p.Lines[3].AssetPosition, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.Lines[i].Position, i + 1);

    p.DeleteLine(2); // the licence line
    EXPECT_EQ(p.Lines[2].Name, QStringLiteral("Dostawa"));
    // The reference falls back to 0 because its line is gone. Left at 3 it would refer to the
    // shipping line itself, which has just moved up to that position.
    EXPECT_EQ(p.Lines[2].AssetPosition, 0);

    const TPurchaseInvoice before = PiThreeLines();
    TPurchaseInvoice q = before;
    // With three lines an insert may use 0..3, since 3 appends, but delete and lookup need an
    // existing line, 0..2. That is why the messages give different ranges.
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { q.InsertLine(-1, TPurchaseLine()); }), QStringLiteral("Indeks -1 poza zakresem pozycji (0..3)."));
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { q.DeleteLine(3); }), QStringLiteral("Indeks 3 poza zakresem tablicy (0..2)."));
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { q.LineVatDeductionPercent(5); }), QStringLiteral("Indeks 5 poza zakresem tablicy (0..2)."));
    EXPECT_EQ(q.Lines.size(), before.Lines.size());
    q.InsertLine(3, TPurchaseLine());
    EXPECT_EQ(q.Lines.last().Position, 4);
}

TEST(PurchaseInvoiceTest, SplitLine)
{
    TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2026, 3, 10));
    TPurchaseLine line = MakePurchaseLine(QStringLiteral("Paliwo"), QStringLiteral("23"), PiAmt("100.00"),
                                          PiAmt("23.00"), TPurchaseLineUse::pluCost);
    line.Quantity = 10;
    // The fee covers the full 100.00, which no longer fits once part of the line is split off; the
    // split leaves the remaining line with no parts.
    line.Parts << TPurchaseLinePart::Make(TPurchaseLinePartKind::plpFee, PiAmt("100.00"), Currency());
    p.InsertLine(0, line);
    p.InsertLine(1, MakePurchaseLine(QStringLiteral("Myjnia"), QStringLiteral("8"), PiAmt("20.00"), PiAmt("1.60"),
                                     TPurchaseLineUse::pluCost));

    // The edges of the rule: equal to the whole net, opposite sign, zero, and more than the whole.
    for (const char* bad : {"100.00", "-40.00", "0", "150.00"}) {
        TPurchaseLine part;
        part.Net = PiAmt(bad);
        const TPurchaseInvoice before = p;
        EXPECT_EQ(MessageOf<EPurchaseError>([&] { p.SplitLine(0, part); }),
                  QString::fromUtf8("Wydzielana część pozycji 1 musi mieć netto mniejsze od netto pozycji (100,00) "
                                    "i tego samego znaku."))
            << bad;
        EXPECT_EQ(p.Lines[0].Net, before.Lines[0].Net);
    }

    TPurchaseLine part;
    part.Net = PiAmt("40.00");
    part.Vat = PiAmt("9.20");
    part.Quantity = 4;
    // This rate is set to be ignored: the split-off line takes name and rate from the original,
    // while net, VAT and quantity come from the part.
    part.Rate = QStringLiteral("8");
    p.SplitLine(0, part);
    ASSERT_EQ(p.Lines.size(), 3);
    // The original keeps the remainder: 100.00 - 40.00 = 60.00, 23.00 - 9.20 = 13.80 and 10 - 4 =
    // 6. The part goes in right after it, pushing Myjnia to index 2.
    EXPECT_EQ(p.Lines[0].Net, PiAmt("60.00"));
    EXPECT_EQ(p.Lines[0].Vat, PiAmt("13.80"));
    EXPECT_DOUBLE_EQ(p.Lines[0].Quantity, 6);
    EXPECT_TRUE(p.Lines[0].Parts.isEmpty());
    EXPECT_EQ(p.Lines[1].Net, PiAmt("40.00"));
    EXPECT_EQ(p.Lines[1].Name, QStringLiteral("Paliwo"));
    EXPECT_EQ(p.Lines[1].Rate, QStringLiteral("23"));
    EXPECT_EQ(p.Lines[1].Position, 2);
    EXPECT_EQ(p.Lines[2].Name, QStringLiteral("Myjnia"));
}

TEST(PurchaseInvoiceTest, LinesFromAmounts)
{
    TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2026, 3, 10));
    p.Description = QStringLiteral("  Usługa serwisowa  ");
    p.Amounts << MakePurchaseAmount(QStringLiteral("23"), PiAmt("100"), PiAmt("23"), false);
    p.BuildLinesFromAmounts();
    ASSERT_EQ(p.Lines.size(), 1);
    EXPECT_EQ(p.Lines[0].Name, QString::fromUtf8("Usługa serwisowa"));
    EXPECT_EQ(p.Lines[0].Use, TPurchaseLineUse::pluCost);
    EXPECT_TRUE(p.Lines[0].FromAmounts);

    p.CostKind = TPurchaseCostKind::pckGoods;
    p.Amounts << MakePurchaseAmount(QStringLiteral("8"), PiAmt("50"), PiAmt("4"), false);
    // The earlier line was generated, so it is rebuilt rather than added to. With two amounts the
    // names come from the rates instead of the description, and the use follows CostKind.
    p.BuildLinesFromAmounts();
    ASSERT_EQ(p.Lines.size(), 2);
    EXPECT_EQ(p.Lines[0].Name, QStringLiteral("Zakup w stawce 23"));
    EXPECT_EQ(p.Lines[1].Name, QStringLiteral("Zakup w stawce 8"));
    EXPECT_EQ(p.Lines[1].Use, TPurchaseLineUse::pluGoods);
    EXPECT_EQ(p.Lines[1].Position, 2);

    // Itemizing turns the generated lines into the invoice's own. From then on a rebuild leaves
    // them alone, which shows below as two lines against one amount.
    p.ItemizeAmounts();
    EXPECT_TRUE(p.HasOwnLines());
    p.Amounts.removeLast();
    p.BuildLinesFromAmounts(); // entered lines stay
    EXPECT_EQ(p.Lines.size(), 2);
}

TEST(PurchaseInvoiceTest, AssetTargetsAndFixedAssetCounting)
{
    TPurchaseInvoice p = PiThreeLines();
    EXPECT_EQ(p.AssetTargets(2), (QList<int>{0, 1}));
    EXPECT_FALSE(p.LineCountsAsFixedAsset(2)); // one target is intangible
    // AssetPosition 1 narrows the targets to index 0, the laptop, a fixed asset. Position 2 picks
    // the licence, which is intangible, so the answer turns to false.
    p.Lines[2].AssetPosition = 1;
    EXPECT_EQ(p.AssetTargets(2), (QList<int>{0}));
    EXPECT_TRUE(p.LineCountsAsFixedAsset(2));
    p.Lines[2].AssetPosition = 2;
    EXPECT_FALSE(p.LineCountsAsFixedAsset(2));
    p.Lines[2].Capitalize = false;
    EXPECT_TRUE(p.AssetTargets(2).isEmpty());

    p.ProjectId = 5;
    p.Lines[0].ProjectId = -1;
    p.Lines[1].ProjectId = 9;
    // A line project of -1 means no project and yields 0 instead of the invoice's 5; the untouched
    // shipping line inherits 5. ProjectIds leaves the 0 out.
    EXPECT_EQ(p.LineProjectId(0), 0);
    EXPECT_EQ(p.LineProjectId(1), 9);
    EXPECT_EQ(p.LineProjectId(2), 5);
    EXPECT_EQ(p.ProjectIds(), (QList<int>{5, 9}));
    p.HasProjectMarkup = true;
    p.ProjectMarkup = PiAmt("12.5");
    EXPECT_EQ(p.ProjectKey(), QStringLiteral("5;12.5;1=-1;2=9"));
}
