// Cards proposed from purchase lines and the correction of a return, on invoices built in memory.

#include "assets/windows/uAssetFromPurchase.h"

#include "platform/testing/MessageOf.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

Currency AfpAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// FV/7/2025 of 10.03.2025 from "Komputronik": a 3 000 zł lathe, a 1 000 zł licence and 10 zł of grease.
TPurchaseInvoice AfpInvoice()
{
    // Company 4 and the ids below are distinct numbers, so a card that mixed up two of them would
    // fail. The spaces around number, supplier, KSeF number and the first line's name are there to
    // be trimmed.
    TPurchaseInvoice p = NewPurchaseInvoice(4, EncodeDate(2025, 3, 10));
    p.Id = 31;
    p.Number = QStringLiteral(" FV/7/2025 ");
    p.SupplierName = QStringLiteral(" Komputronik ");
    p.IssueDate = EncodeDate(2025, 3, 10);
    // Without a purchase date the card has to fall back on the issue date, 10.03.2025; one of the
    // cases sets this date to show the other path.
    p.PurchaseDate = 0;
    p.VehicleId = 5;
    p.ProjectId = 9;
    p.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
    p.KsefNumber = QStringLiteral(" 5260001246-20250310-ABCDEF-12 ");
    p.InsertLine(0, MakePurchaseLine(QStringLiteral("  Tokarka  "), QStringLiteral("23"), AfpAmount("3000.00"), AfpAmount("690.00"),
                                     TPurchaseLineUse::pluFixedAsset));
    p.InsertLine(1, MakePurchaseLine(QStringLiteral("Licencja CAD"), QStringLiteral("23"), AfpAmount("1000.00"), AfpAmount("230.00"),
                                     TPurchaseLineUse::pluIntangible));
    p.InsertLine(2, MakePurchaseLine(QStringLiteral("Smar"), QStringLiteral("23"), AfpAmount("10.00"), AfpAmount("2.30"),
                                     TPurchaseLineUse::pluGoods));
    return p;
}

} // namespace

TEST(AssetFromPurchaseTest, TheCardTakesTheLineTheInvoiceAndItsDates)
{
    // One row of the table: an optional change to the basic invoice, the line and day passed to
    // the function, and the checks on the resulting card. Line counts from 0, whereas the position
    // quoted in the card's notes counts from 1.
    struct TCase {
        const char* Name;
        std::function<void(TPurchaseInvoice&)> Change;
        int Line;
        TDateTime Day;
        std::function<void(const TFixedAsset&)> Expect;
    };
    const TDateTime march20 = EncodeDate(2025, 3, 20);
    const TCase cases[] = {
        {"tangible", nullptr, 0, march20,
         [&](const TFixedAsset& a) {
             EXPECT_EQ(a.Kind, fakTangible);
             EXPECT_EQ(a.CompanyId, 4);
             EXPECT_EQ(a.Name, QStringLiteral("Tokarka"));
             EXPECT_TRUE(a.KstSymbol.isEmpty());
             EXPECT_EQ(a.AcquisitionDate, EncodeDate(2025, 3, 10));
             // Use and entry take the day passed in, because 20.03 is later than the acquisition
             // on 10.03.
             EXPECT_EQ(a.UseDate, march20);
             EXPECT_EQ(a.EntryDate, march20);
             EXPECT_EQ(a.Document, QStringLiteral("Faktura FV/7/2025, KSeF 5260001246-20250310-ABCDEF-12"));
             EXPECT_EQ(a.Source, asPurchase);
             EXPECT_EQ(a.PurchaseInvoiceId, 31);
             EXPECT_EQ(a.VehicleId, 5);
             EXPECT_EQ(a.ProjectId, 9);
             // All the VAT is deductible here, so the initial value is the net amount alone and
             // the 690 of VAT is only recorded beside it.
             EXPECT_EQ(a.InitialValue, AfpAmount("3000.00"));
             EXPECT_EQ(a.InputVat, AfpAmount("690.00"));
             EXPECT_EQ(a.VatDeductionPercent, Currency::FromInt(100));
             EXPECT_FALSE(a.VatProportion);
             EXPECT_EQ(a.Notes, QString::fromUtf8("Z faktury zakupu FV/7/2025 od Komputronik, pozycja 1: netto 3 000,00 zł."));
         }},
        {"intangible at 50 %", nullptr, 1, march20,
         [](const TFixedAsset& a) {
             EXPECT_EQ(a.Kind, fakIntangible);
             EXPECT_EQ(a.Rate, Currency::FromInt(50));
             EXPECT_EQ(a.Notes, QString::fromUtf8("Z faktury zakupu FV/7/2025 od Komputronik, pozycja 2: netto 1 000,00 zł."));
         }},
        {"an invoice later than the day moves use and entry",
         [](TPurchaseInvoice& p) { p.PurchaseDate = EncodeDate(2025, 4, 2); }, 0, march20,
         [](const TFixedAsset& a) {
             // The purchase on 02.04 is later than the day passed in, 20.03. An asset cannot be
             // used or entered before it is acquired, so all three dates become 02.04.
             EXPECT_EQ(a.AcquisitionDate, EncodeDate(2025, 4, 2));
             EXPECT_EQ(a.UseDate, EncodeDate(2025, 4, 2));
             EXPECT_EQ(a.EntryDate, EncodeDate(2025, 4, 2));
         }},
        {"capitalised shipping and half the VAT not deducted",
         [](TPurchaseInvoice& p) {
             TPurchaseLine shipping = MakePurchaseLine(QStringLiteral("Transport"), QStringLiteral("23"), AfpAmount("100.00"),
                                                       AfpAmount("23.00"), TPurchaseLineUse::pluShipping);
             shipping.Capitalize = true;
             // Ties the shipping to the lathe; the position counts from 1, so 1 means Lines[0].
             shipping.AssetPosition = 1;
             p.InsertLine(3, shipping);
             p.VatDeductionPercent = 50;
         },
         0, march20,
         [](const TFixedAsset& a) {
             // 3 000 + 345 of its VAT + 100 of shipping + 11,50 of the shipping's VAT
             EXPECT_EQ(a.InitialValue, AfpAmount("3456.50"));
             // The input VAT remains that of the asset's own line: the 23 of shipping VAT is not
             // added, although half of it went into the initial value.
             EXPECT_EQ(a.InputVat, AfpAmount("690.00"));
             EXPECT_EQ(a.VatDeductionPercent, Currency::FromInt(50));
             // The notes give the net price and the additions apart: 345 + 100 + 11,50 = 456,50.
             EXPECT_EQ(a.Notes, QString::fromUtf8("Z faktury zakupu FV/7/2025 od Komputronik, pozycja 1: netto 3 000,00 zł"
                                                  " + koszty nabycia i VAT nieodliczony 456,50 zł."));
         }},
        {"a KSeF number without the KSeF marker", [](TPurchaseInvoice& p) { p.KsefMarker = TJpkKsefMarker::jkmOffline; }, 0, march20,
         [](const TFixedAsset& a) { EXPECT_EQ(a.Document, QStringLiteral("Faktura FV/7/2025")); }},
        {"long texts are cut",
         [](TPurchaseInvoice& p) {
             // Each text is longer than its limit: 250 characters of name are cut to 200, "Faktura
             // " with 120 characters of number to 100, and notes with a supplier of 600 characters
             // to 500.
             p.Lines[0].Name = QString(250, u'N');
             p.Number = QString(120, u'F');
             p.SupplierName = QString(600, u'S');
         },
         0, march20,
         [](const TFixedAsset& a) {
             EXPECT_EQ(a.Name, QString(200, u'N'));
             EXPECT_EQ(a.Document.size(), 100);
             EXPECT_TRUE(a.Document.startsWith(QStringLiteral("Faktura FFF")));
             EXPECT_EQ(a.Notes.size(), 500);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Built anew for each case, so that one case's change does not reach the next.
        TPurchaseInvoice invoice = AfpInvoice();
        if (c.Change)
            c.Change(invoice);
        c.Expect(AssetFromPurchaseLine(invoice, c.Line, c.Day));
    }
}

TEST(AssetFromPurchaseTest, OnlyAssetLinesBecomeCards)
{
    const QString refusal =
        QString::fromUtf8("Kartę tworzy się z pozycji faktury o przeznaczeniu „środek trwały” albo „wartość niematerialna i prawna”.");
    const TPurchaseInvoice invoice = AfpInvoice();
    for (int line : {2, -1, 3}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(MessageOf<EPurchaseError>([&] { AssetFromPurchaseLine(invoice, line, EncodeDate(2025, 3, 20)); }), refusal);
    }
}

TEST(AssetFromPurchaseTest, TheFirstNumberedCorrectionIsTheReturn)
{
    // A receipt date of 0 stands for none, in which case the issue date is expected as the day of
    // the return.
    auto make = [](TInvoiceKind AKind, const char* ANumber, TDateTime AIssue, TDateTime AReceipt) {
        TPurchaseInvoice p = NewPurchaseInvoice(4, AIssue);
        p.Kind = AKind;
        p.Number = QString::fromLatin1(ANumber);
        p.IssueDate = AIssue;
        p.ReceiptDate = AReceipt;
        return p;
    };
    // Both outputs start with leftover values, to prove that a search without a result clears
    // them.
    QString document = QStringLiteral("x");
    TDateTime day = 1;
    EXPECT_FALSE(CorrectionReturnDocument({make(TInvoiceKind::ikVat, "FV/1", EncodeDate(2025, 5, 1), 0)}, document, day));
    EXPECT_TRUE(document.isEmpty());
    EXPECT_EQ(day, 0);

    // The VAT invoice is passed over for its kind and the first correction for its blank number,
    // so KOR/3 wins over the later KOR/4. Its number is trimmed, and the added 0.5, noon, must
    // vanish from the day.
    const QList<TPurchaseInvoice> corrections = {
        make(TInvoiceKind::ikVat, "FV/1", EncodeDate(2025, 5, 1), 0),
        make(TInvoiceKind::ikCorrection, "  ", EncodeDate(2025, 5, 2), 0),
        make(TInvoiceKind::ikCorrection, " KOR/3 ", EncodeDate(2025, 5, 3) + 0.5, 0),
        make(TInvoiceKind::ikCorrection, "KOR/4", EncodeDate(2025, 5, 4), EncodeDate(2025, 5, 6)),
    };
    ASSERT_TRUE(CorrectionReturnDocument(corrections, document, day));
    EXPECT_EQ(document, QStringLiteral("KOR/3"));
    EXPECT_EQ(day, EncodeDate(2025, 5, 3));
    // Only KOR/4 is left after mid(3). It has a receipt date, 06.05, which takes precedence over
    // its issue on 04.05.
    ASSERT_TRUE(CorrectionReturnDocument(corrections.mid(3), document, day));
    EXPECT_EQ(day, EncodeDate(2025, 5, 6));
}
