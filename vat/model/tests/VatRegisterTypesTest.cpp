#include "vat/model/uVatRegister.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Currency Amt(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

} // namespace

TEST(VatRegisterTypesTest, CodesRoundTripAndUnknownCodesAreNamed)
{
    for (auto k : {TVatRegisterKind::vrkSales, TVatRegisterKind::vrkPurchase})
        EXPECT_EQ(VatRegisterKindFromDb(VatRegisterKindToDb(k)), k);
    for (int i = 0; i < 4; ++i) {
        const auto s = static_cast<TVatRegisterSource>(i);
        const auto m = static_cast<TJpkKsefMarker>(i);
        EXPECT_EQ(VatRegisterSourceFromDb(VatRegisterSourceToDb(s)), s) << i;
        EXPECT_EQ(JpkKsefMarkerFromDb(JpkKsefMarkerToDb(m)), m) << i;
        const auto sd = static_cast<TJpkSalesDocument>(i);
        const auto pd = static_cast<TJpkPurchaseDocument>(i);
        EXPECT_EQ(JpkSalesDocumentFromCode(JpkSalesDocumentCode(sd)), sd) << i;
        EXPECT_EQ(JpkPurchaseDocumentFromCode(JpkPurchaseDocumentCode(pd)), pd) << i;
    }
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(VatBuyerStatusToDb(VatBuyerStatusFromDb(i)), i);
    // The two enumerations count from different starts.
    EXPECT_EQ(VatBuyerStatusToDb(TVatBuyerStatus::vbsActive), 1);
    EXPECT_EQ(VatRegisterKindToDb(TVatRegisterKind::vrkSales), 1);
    EXPECT_EQ(JpkSalesDocumentFromCode(QStringLiteral("  wew ")), TJpkSalesDocument::jsdInternal);
    EXPECT_EQ(JpkSalesDocumentFromCode(QStringLiteral("   ")), TJpkSalesDocument::jsdNone);
    EXPECT_EQ(JpkPurchaseDocumentFromCode(QStringLiteral("vat_rr")), TJpkPurchaseDocument::jpdFlatRateFarmer);

    const struct {
        std::function<void()> Action;
        const char* Message;
    } unknown[] = {
        {[] { VatRegisterKindFromDb(3); }, "Nieznany rodzaj ewidencji VAT: 3."},
        {[] { VatRegisterKindFromDb(0); }, "Nieznany rodzaj ewidencji VAT: 0."},
        {[] { VatRegisterSourceFromDb(5); }, "Nieznane źródło wpisu ewidencji VAT: 5."},
        {[] { JpkKsefMarkerFromDb(5); }, "Nieznane oznaczenie KSeF: 5."},
        {[] { VatBuyerStatusFromDb(6); }, "Nieznany status VAT nabywcy: 6."},
        {[] { VatBuyerStatusFromDb(-1); }, "Nieznany status VAT nabywcy: -1."},
        {[] { JpkSalesDocumentFromCode(QStringLiteral(" XX")); }, "Nieznany typ dokumentu sprzedaży:  XX."},
        {[] { JpkPurchaseDocumentFromCode(QStringLiteral("RO")); }, "Nieznane oznaczenie dowodu zakupu: RO."},
    };
    for (const auto& c : unknown)
        EXPECT_EQ(MessageOf<EArgumentOutOfRange>(c.Action), QString::fromUtf8(c.Message));
}

TEST(VatRegisterTypesTest, FieldsKeepTheirOrderNamesAndSide)
{
    EXPECT_EQ(JpkFieldCode(TJpkField::jf10), QStringLiteral("K_10"));
    EXPECT_EQ(JpkFieldCode(TJpkField::jf360), QStringLiteral("K_360"));
    EXPECT_EQ(JpkFieldCode(TJpkField::jfSalesMargin), QStringLiteral("SprzedazVAT_Marza"));
    EXPECT_EQ(JpkFieldCode(TJpkField::jfPurchaseMargin), QStringLiteral("ZakupVAT_Marza"));
    EXPECT_EQ(JpkFieldCaption(TJpkField::jf41), QStringLiteral("Środki trwałe - VAT"));
    EXPECT_TRUE(JpkFieldIsSales(TJpkField::jfSalesMargin));
    EXPECT_FALSE(JpkFieldIsSales(TJpkField::jf40));
    // Every element name reads back as its own field.
    for (TJpkField f : AllJpkFields()) {
        TJpkField back = TJpkField::jf47;
        ASSERT_TRUE(TryJpkFieldFromCode(JpkFieldCode(f).toLower(), back)) << JpkFieldCode(f).toStdString();
        EXPECT_EQ(back, f);
    }
    TJpkField f = TJpkField::jf47;
    EXPECT_FALSE(TryJpkFieldFromCode(QStringLiteral("K_37"), f));
    EXPECT_EQ(f, TJpkField::jf10);
}

TEST(VatRegisterTypesTest, RateCategoriesGoToTheirFields)
{
    using enum TJpkField;
    const struct {
        const char* Code;
        bool Known;
        TJpkField Net, Tax, SecondNet;
        bool HasTax;
    } cases[] = {
        {"1", true, jf19, jf20, jf19, true},     {" 2 ", true, jf17, jf18, jf17, true}, {"3", true, jf15, jf16, jf15, true},
        {"6_1", true, jf13, jf10, jf13, false},  {"6_2", true, jf21, jf10, jf21, false}, {"6_3", true, jf22, jf10, jf22, false},
        {"7", true, jf10, jf10, jf10, false},    {"8", true, jf11, jf10, jf11, false},  {"9", true, jf11, jf10, jf12, false},
        {"4", false, jf10, jf10, jf10, false},   {"5", false, jf10, jf10, jf10, false}, {"11", false, jf10, jf10, jf10, false},
    };
    for (const auto& c : cases) {
        TJpkField net = jf47, tax = jf47, second = jf47;
        bool hasTax = true;
        EXPECT_EQ(JpkFieldsForRateCode(QString::fromLatin1(c.Code), net, tax, second, hasTax), c.Known) << c.Code;
        EXPECT_EQ(net, c.Net) << c.Code;
        EXPECT_EQ(second, c.SecondNet) << c.Code;
        EXPECT_EQ(hasTax, c.HasTax) << c.Code;
        if (c.HasTax) {
            EXPECT_EQ(tax, c.Tax) << c.Code;
        }
    }
}

TEST(VatRegisterTypesTest, RoundCentsHalfAwayFromZeroOnTheDecimalValue)
{
    const struct {
        double Value;
        const char* Expected;
    } cases[] = {{-2.675, "-2.68"}, {1.005, "1.01"}, {0.004999, "0.00"}, {0.285, "0.29"}, {-0.005, "-0.01"}, {12.3456, "12.35"}};
    for (const auto& c : cases)
        EXPECT_EQ(TJpkAmounts::RoundCents(c.Value), Amt(c.Expected)) << c.Value;
}

TEST(VatRegisterTypesTest, AmountsSumTheirTaxFields)
{
    TJpkAmounts a;
    EXPECT_TRUE(a.IsEmpty());
    a.SetValue(TJpkField::jf20, Amt("230"));
    a.SetValue(TJpkField::jf35, Amt("50"));
    a.SetValue(TJpkField::jf40, Amt("1000"));
    a.SetValue(TJpkField::jf41, Amt("230"));
    a.SetValue(TJpkField::jf42, Amt("500"));
    a.SetValue(TJpkField::jf45, Amt("-10.50"));
    EXPECT_EQ(a.OutputTax(), Amt("180"));
    EXPECT_EQ(a.InputTax(), Amt("219.50"));

    TJpkAmounts b;
    b.SetValue(TJpkField::jf20, Amt("0.01"));
    b.Add(a);
    EXPECT_EQ(b.GetValue(TJpkField::jf20), Amt("230.01"));
    EXPECT_EQ(b.GetValue(TJpkField::jf42), Amt("500"));
    b.Clear();
    EXPECT_TRUE(b.IsEmpty());
}

TEST(VatRegisterTypesTest, MarksTextsParseLeniently)
{
    TVatRegisterEntry e;
    ParseJpkGtus(e, QStringLiteral("gtu_01; GTU_13,GTU_14 x GTU_5"));
    EXPECT_EQ(JpkGtusText(e), QStringLiteral("GTU_01,GTU_05,GTU_13"));
    ParseJpkGtus(e, QStringLiteral("GTU_0,GTU_,GTU_-3,GTU_1x"));
    EXPECT_TRUE(e.Gtu.IsEmpty());
    EXPECT_EQ(JpkGtusText(e), QString());

    ParseJpkProcedures(e, QStringLiteral("mr_uz ; TP,XX B_SPV_DOSTAWA,WSTO_EE"));
    EXPECT_EQ(JpkProceduresText(e), QStringLiteral("WSTO_EE,TP,MR_UZ,B_SPV_DOSTAWA"));
    ParseJpkProcedures(e, QString());
    EXPECT_TRUE(e.Procedures.IsEmpty());
}

TEST(VatRegisterTypesTest, KsefChoicesMapToMarkers)
{
    EXPECT_EQ(KsefMarkerChoices(), QStringList({QStringLiteral("KSeF"), QStringLiteral("bez KSeF"), QStringLiteral("inny dokument")}));
    const struct {
        int Index;
        const char* Number;
        TJpkKsefMarker Marker;
    } cases[] = {
        {0, "   ", TJpkKsefMarker::jkmOffline},
        {0, "5265877635-20260215-0100A0B1C2D3-4E", TJpkKsefMarker::jkmKsefNumber},
        {1, "5265877635-20260215-0100A0B1C2D3-4E", TJpkKsefMarker::jkmOutsideKsef},
        {2, "", TJpkKsefMarker::jkmOtherDocument},
        {7, "", TJpkKsefMarker::jkmOutsideKsef},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KsefMarkerFromChoice(c.Index, QString::fromLatin1(c.Number)), c.Marker) << c.Index << c.Number;
    EXPECT_EQ(KsefMarkerChoiceIndex(TJpkKsefMarker::jkmOffline), 0);
    EXPECT_EQ(KsefMarkerChoiceIndex(TJpkKsefMarker::jkmOutsideKsef), 1);
    EXPECT_EQ(KsefMarkerChoiceIndex(TJpkKsefMarker::jkmOtherDocument), 2);
}

TEST(VatRegisterTypesTest, EntryInitPeriodAndArrayHelper)
{
    TVatRegisterEntry e;
    e.Notes = QStringLiteral("stare");
    InitVatRegisterEntry(e, 7, TVatRegisterKind::vrkPurchase, 2026, 3);
    EXPECT_EQ(e.CompanyId, 7);
    EXPECT_EQ(e.Kind, TVatRegisterKind::vrkPurchase);
    EXPECT_EQ(e.Source, TVatRegisterSource::vrsManual);
    EXPECT_EQ(e.KsefMarker, TJpkKsefMarker::jkmOutsideKsef);
    EXPECT_TRUE(e.Notes.isEmpty());
    EXPECT_EQ(e.PeriodText(), QStringLiteral("03.2026"));

    TVatRegisterEntries list;
    for (int id : {10, 20, 30}) {
        e.Id = id;
        TVatRegisterEntryArrayHelper::Add(list, e);
    }
    EXPECT_EQ(MessageOf<ERangeError>([&] { TVatRegisterEntryArrayHelper::Delete(list, 5); }),
              QStringLiteral("Indeks 5 poza zakresem tablicy (0..2)."));
    EXPECT_EQ(MessageOf<ERangeError>([&] { TVatRegisterEntryArrayHelper::Delete(list, -1); }),
              QStringLiteral("Indeks -1 poza zakresem tablicy (0..2)."));
    ASSERT_EQ(TVatRegisterEntryArrayHelper::Count(list), 3);
    TVatRegisterEntryArrayHelper::Delete(list, 1);
    ASSERT_EQ(TVatRegisterEntryArrayHelper::Count(list), 2);
    EXPECT_EQ(list[1].Id, 30);
    EXPECT_EQ(TVatRegisterEntryArrayHelper::IndexOf(list, 30), 1);
    EXPECT_EQ(TVatRegisterEntryArrayHelper::IndexOf(list, 20), -1);
}
