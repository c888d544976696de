#include "vat/model/uVatRegister.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A sales entry of 03.2026 that passes every rule.
TVatRegisterEntry ValidSalesEntry()
{
    TVatRegisterEntry e;
    InitVatRegisterEntry(e, 1, TVatRegisterKind::vrkSales, 2026, 3);
    e.DocumentNumber = QStringLiteral("FV/1/2026");
    e.IssueDate = EncodeDate(2026, 3, 5);
    e.CounterpartyName = QStringLiteral("Nabywca sp. z o.o.");
    e.CounterpartyTaxId = QStringLiteral("5265877635");
    e.Amounts.SetValue(TJpkField::jf19, Currency::FromInt(100));
    return e;
}

TVatRegisterEntry ValidPurchaseEntry()
{
    TVatRegisterEntry e = ValidSalesEntry();
    e.Kind = TVatRegisterKind::vrkPurchase;
    e.Amounts.Clear();
    e.Amounts.SetValue(TJpkField::jf42, Currency::FromInt(100));
    return e;
}

} // namespace

TEST(VatRegisterValidationTest, NormalisationCleansTextsAndTheOtherSide)
{
    const struct {
        const char* Country;
        const char* TaxId;
        const char* Expected;
    } taxIds[] = {
        {"", " PL 526-587-76-35 ", "5265877635"},
        {"pl", "526-587-76-35", "5265877635"},
        {"DE", "PL 526-587-76-35", "PL526-587-76-35"},
        {"", "DE 123 456 789", "DE123456789"},
        {"", "   ", "brak"},
    };
    for (const auto& c : taxIds) {
        TVatRegisterEntry e = ValidSalesEntry();
        e.CounterpartyCountry = QString::fromLatin1(c.Country);
        e.CounterpartyTaxId = QString::fromLatin1(c.TaxId);
        EXPECT_EQ(NormalizeVatRegisterEntry(e).CounterpartyTaxId, QString::fromLatin1(c.Expected)) << c.Country << c.TaxId;
    }

    TVatRegisterEntry e = ValidSalesEntry();
    e.CounterpartyCountry = QStringLiteral(" gr ");
    e.IssueDate = EncodeDateTime(2026, 3, 5, 14, 30, 0, 0);
    e.KsefMarker = TJpkKsefMarker::jkmOffline;
    e.KsefNumber = QStringLiteral("5265877635-20260215-0100a0b1c2d3-4e");
    e.Amounts.SetValue(TJpkField::jf42, Currency::FromInt(5));
    e.ReceiptDate = EncodeDate(2026, 1, 1);
    e.Import = true;
    e.Correction89aDueDate = EncodeDate(2026, 1, 1);
    const TVatRegisterEntry n = NormalizeVatRegisterEntry(e);
    EXPECT_EQ(n.CounterpartyCountry, QStringLiteral("EL"));
    EXPECT_EQ(n.IssueDate, EncodeDate(2026, 3, 5));
    EXPECT_TRUE(n.KsefNumber.isEmpty());
    EXPECT_TRUE(n.Amounts.GetValue(TJpkField::jf42).IsZero());
    EXPECT_EQ(n.Amounts.GetValue(TJpkField::jf19), Currency::FromInt(100));
    EXPECT_EQ(n.ReceiptDate, 0);
    EXPECT_FALSE(n.Import);
    EXPECT_EQ(n.Correction89aDueDate, 0);
    EXPECT_EQ(e.IssueDate, EncodeDateTime(2026, 3, 5, 14, 30, 0, 0)) << "the argument is not changed";

    e.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
    EXPECT_EQ(NormalizeVatRegisterEntry(e).KsefNumber, QStringLiteral("5265877635-20260215-0100A0B1C2D3-4E"));

    TVatRegisterEntry p = ValidPurchaseEntry();
    p.Amounts.SetValue(TJpkField::jf20, Currency::FromInt(23));
    ParseJpkGtus(p, QStringLiteral("GTU_01"));
    p.SalesDocument = TJpkSalesDocument::jsdCashReport;
    p.Correction89a = true;
    p.DeliveryDate = EncodeDate(2026, 3, 1);
    const TVatRegisterEntry pn = NormalizeVatRegisterEntry(p);
    EXPECT_TRUE(pn.Amounts.GetValue(TJpkField::jf20).IsZero());
    EXPECT_TRUE(pn.Gtu.IsEmpty());
    EXPECT_EQ(pn.SalesDocument, TJpkSalesDocument::jsdNone);
    EXPECT_FALSE(pn.Correction89a);
    EXPECT_EQ(pn.DeliveryDate, 0);
}

TEST(VatRegisterValidationTest, FirstBrokenRuleNamesFieldAndMessage)
{
    using enum TVatRegisterField;
    const QString ksefNumber = QStringLiteral("5265877635-20260215-0100A0B1C2D3-4E");
    const struct {
        const char* Case;
        std::function<TVatRegisterEntry()> Make;
        TVatRegisterField Field;
        const char* Message;
    } cases[] = {
        {"09.2020", [] { auto e = ValidSalesEntry(); e.Year = 2020; e.Month = 9; return e; }, vrfPeriod,
         "Okres ewidencji: miesiąc od października 2020 r. (JPK_V7; pliki JPK program tworzy od stycznia 2022 r.)."},
        {"01.2101", [] { auto e = ValidSalesEntry(); e.Year = 2101; e.Month = 1; return e; }, vrfPeriod,
         "Okres ewidencji: miesiąc od października 2020 r. (JPK_V7; pliki JPK program tworzy od stycznia 2022 r.)."},
        {"month 13", [] { auto e = ValidSalesEntry(); e.Month = 13; return e; }, vrfPeriod,
         "Okres ewidencji: miesiąc od października 2020 r. (JPK_V7; pliki JPK program tworzy od stycznia 2022 r.)."},
        {"10.2020", [] { auto e = ValidSalesEntry(); e.Year = 2020; e.Month = 10; return e; }, vrfNone, ""},
        {"12.2100", [] { auto e = ValidSalesEntry(); e.Year = 2100; e.Month = 12; return e; }, vrfNone, ""},
        {"blank number", [] { auto e = ValidSalesEntry(); e.DocumentNumber = QStringLiteral("  "); return e; }, vrfDocumentNumber,
         "Podaj numer dokumentu."},
        {"long number", [] { auto e = ValidSalesEntry(); e.DocumentNumber = QString(257, u'X'); return e; }, vrfDocumentNumber,
         "Numer dokumentu może mieć najwyżej 256 znaków."},
        {"no sales date", [] { auto e = ValidSalesEntry(); e.IssueDate = 0; return e; }, vrfIssueDate, "Podaj datę wystawienia."},
        {"no purchase date", [] { auto e = ValidPurchaseEntry(); e.IssueDate = 0; return e; }, vrfIssueDate,
         "Podaj datę zakupu (wystawienia dokumentu)."},
        {"delivery 2005", [] { auto e = ValidSalesEntry(); e.DeliveryDate = EncodeDate(2005, 12, 31); return e; }, vrfDeliveryDate,
         "Data sprzedaży jest niepoprawna."},
        {"purchase delivery 2005", [] { auto e = ValidPurchaseEntry(); e.DeliveryDate = EncodeDate(2005, 12, 31); return e; }, vrfNone, ""},
        {"receipt before issue", [] { auto e = ValidPurchaseEntry(); e.ReceiptDate = EncodeDate(2026, 3, 4); return e; },
         vrfReceiptDate, "Data wpływu nie może być wcześniejsza niż data zakupu."},
        {"sales receipt before issue", [] { auto e = ValidSalesEntry(); e.ReceiptDate = EncodeDate(2026, 3, 4); return e; }, vrfNone, ""},
        {"country", [] { auto e = ValidSalesEntry(); e.CounterpartyCountry = QStringLiteral("DEU"); return e; },
         vrfCounterpartyCountry, "Kod kraju kontrahenta to dwie litery, np. DE."},
        {"long tax id", [] { auto e = ValidSalesEntry(); e.CounterpartyCountry = QStringLiteral("DE"); e.CounterpartyTaxId = QString(51, u'1'); return e; },
         vrfCounterpartyTaxId, "Numer identyfikacji podatkowej jest za długi."},
        {"no name", [] { auto e = ValidSalesEntry(); e.CounterpartyName.clear(); return e; }, vrfCounterpartyName,
         "Podaj nazwę kontrahenta."},
        {"long name", [] { auto e = ValidSalesEntry(); e.CounterpartyName = QString(513, u'n'); return e; }, vrfCounterpartyName,
         "Nazwa kontrahenta może mieć najwyżej 512 znaków."},
        {"bad KSeF number", [] { auto e = ValidSalesEntry(); e.KsefMarker = TJpkKsefMarker::jkmKsefNumber; e.KsefNumber = QStringLiteral("123"); return e; },
         vrfKsef, "Numer KSeF ma postać NIP-RRRRMMDD-XXXXXXXXXXXX-XX, np. 5265877635-20260215-0100A0B1C2D3-4E."},
        {"offline with a number", [] { auto e = ValidSalesEntry(); e.KsefMarker = TJpkKsefMarker::jkmOffline; e.KsefNumber = QStringLiteral("123"); return e; },
         vrfNone, ""},
        {"good KSeF number", [&] { auto e = ValidSalesEntry(); e.KsefMarker = TJpkKsefMarker::jkmKsefNumber; e.KsefNumber = ksefNumber.toLower(); return e; },
         vrfNone, ""},
        {"RO outside KSeF", [] { auto e = ValidSalesEntry(); e.SalesDocument = TJpkSalesDocument::jsdCashReport; return e; }, vrfKsef,
         "Raport z kasy (RO) i dokument wewnętrzny (WEW) to „inny dokument” (nie faktura) - wybierz go w polu KSeF."},
        {"RO other document", [] { auto e = ValidSalesEntry(); e.SalesDocument = TJpkSalesDocument::jsdCashReport; e.KsefMarker = TJpkKsefMarker::jkmOtherDocument; return e; },
         vrfNone, ""},
        {"FP outside KSeF", [] { auto e = ValidSalesEntry(); e.SalesDocument = TJpkSalesDocument::jsdReceiptInvoice; return e; }, vrfNone, ""},
        {"purchase WEW", [] { auto e = ValidPurchaseEntry(); e.PurchaseDocument = TJpkPurchaseDocument::jpdInternal; return e; }, vrfKsef,
         "Dokument wewnętrzny (WEW) to „inny dokument” (nie faktura) - wybierz go w polu KSeF."},
        {"89a without dates", [] { auto e = ValidSalesEntry(); e.Correction89a = true; return e; }, vrfCorrection,
         "Korekta art. 89a: podaj termin płatności (ust. 1) albo datę zapłaty (ust. 4)."},
        {"89a with both dates", [] { auto e = ValidSalesEntry(); e.Correction89a = true; e.Correction89aDueDate = EncodeDate(2025, 1, 10); e.Correction89aPaymentDate = EncodeDate(2026, 3, 1); return e; },
         vrfCorrection, "Korekta art. 89a: podaj termin płatności albo datę zapłaty - nie oba."},
        {"89a without amounts", [] { auto e = ValidSalesEntry(); e.Amounts.Clear(); e.Correction89a = true; e.Correction89aDueDate = EncodeDate(2025, 1, 10); return e; },
         vrfNone, ""},
        {"no amounts", [] { auto e = ValidSalesEntry(); e.Amounts.Clear(); return e; }, vrfAmounts, "Wpis ewidencji nie ma żadnej kwoty."},
        {"only the other side's amounts", [] { auto e = ValidSalesEntry(); e.Amounts.Clear(); e.Amounts.SetValue(TJpkField::jf42, Currency::FromInt(1)); return e; },
         vrfAmounts, "Wpis ewidencji nie ma żadnej kwoty."},
    };
    for (const auto& c : cases) {
        const TVatRegisterValidationResult r = ValidateVatRegisterEntry(c.Make());
        EXPECT_EQ(r.Field, c.Field) << c.Case;
        EXPECT_EQ(r.Message, QString::fromUtf8(c.Message)) << c.Case;
        EXPECT_EQ(r.HasError(), c.Field != vrfNone) << c.Case;
    }
}

TEST(VatRegisterValidationTest, BuyerStatusTextsAndPresets)
{
    TVatBuyerStatusCheck c;
    EXPECT_FALSE(c.IsKnown());
    EXPECT_EQ(c.Text(), QStringLiteral("Status VAT nabywcy nieustalony - VAT od niezapłaconej części najpóźniej 180. dnia od dostawy."));

    c.Status = TVatBuyerStatus::vbsForeign;
    c.RequestId = QStringLiteral("abc");
    EXPECT_EQ(c.Text(), QStringLiteral("Nabywca zagraniczny."));
    c.Status = TVatBuyerStatus::vbsNoTaxId;
    c.AsOfDate = EncodeDate(2026, 3, 5);
    EXPECT_EQ(c.Text(), QStringLiteral("Nabywca bez NIP-u na 05.03.2026."));

    c.Status = TVatBuyerStatus::vbsActive;
    c.CheckedAt = EncodeDateTime(2026, 3, 6, 9, 15, 0, 0);
    EXPECT_EQ(c.Text(), QStringLiteral("Status: czynny podatnik VAT na 05.03.2026 (Wykaz podatników VAT, sprawdzono 06.03.2026 09:15, "
                                       "id zapytania abc)."));
    c.Status = TVatBuyerStatus::vbsExempt;
    c.Source = TVatBuyerStatusSource::vbssManual;
    c.CheckedBy = QStringLiteral("jan");
    c.Reason = QStringLiteral("zaświadczenie");
    EXPECT_EQ(c.Text(), QStringLiteral("Status: podatnik VAT zwolniony na 05.03.2026 (potwierdził jan 06.03.2026: zaświadczenie)."));

    const struct {
        const char* Country;
        const char* Nip;
        TVatBuyerStatus Status;
    } presets[] = {
        {"DE", " BRAK ", TVatBuyerStatus::vbsNoTaxId}, {"PL", "  ", TVatBuyerStatus::vbsNoTaxId},
        {"", "5265877635", TVatBuyerStatus::vbsUnknown}, {" pl ", "5265877635", TVatBuyerStatus::vbsUnknown},
        {"de", "DE123456789", TVatBuyerStatus::vbsForeign},
    };
    for (const auto& p : presets)
        EXPECT_EQ(VatBuyerStatusPreset(QString::fromLatin1(p.Country), QString::fromLatin1(p.Nip)), p.Status) << p.Country << p.Nip;
    EXPECT_TRUE(VatBuyerStatusIsActive(TVatBuyerStatus::vbsActive));
    EXPECT_FALSE(VatBuyerStatusIsActive(TVatBuyerStatus::vbsExempt));
}

TEST(VatRegisterValidationTest, AmountTextsFormatAndParse)
{
    EXPECT_EQ(FormatVatAmount(Currency::FromString(QStringLiteral("1234.5"))), QStringLiteral("1 234,50"));
    EXPECT_EQ(FormatVatAmount(Currency::FromString(QStringLiteral("-0.5"))), QStringLiteral("-0,50"));
    EXPECT_EQ(FormatVatAmount(Currency::FromInt(1000000)), QStringLiteral("1 000 000,00"));

    const struct {
        QString Text;
        bool NotNegative;
        bool Ok;
        const char* Amount; // what stays in the amount; nullptr when untouched
    } cases[] = {
        {QStringLiteral("1") + QChar(0x00A0) + QStringLiteral("234,56"), false, true, "1234.56"},
        {QStringLiteral(" 1 234.5 "), false, true, "1234.5"},
        {QString(), false, true, "0"},
        {QStringLiteral("1,234"), false, false, "1.234"},
        {QStringLiteral("1,2300"), false, true, "1.23"},
        {QStringLiteral("-5"), true, false, "-5"},
        {QStringLiteral("-5"), false, true, "-5"},
        {QStringLiteral("12a"), false, false, nullptr},
        {QStringLiteral("1.2.3"), false, false, nullptr},
        {QStringLiteral("1e3"), false, false, nullptr},
    };
    for (const auto& c : cases) {
        Currency amount = Currency::FromInt(777);
        EXPECT_EQ(TryParseVatAmount(c.Text, amount, c.NotNegative), c.Ok) << c.Text.toStdString();
        EXPECT_EQ(amount, c.Amount ? Currency::FromString(QString::fromLatin1(c.Amount)) : Currency::FromInt(777)) << c.Text.toStdString();
    }
}
