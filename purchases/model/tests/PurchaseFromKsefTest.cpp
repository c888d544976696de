// A KSeF invoice, read into the sales-invoice record, as a purchase to check; the inbox codes.

#include "purchases/model/uPurchaseFromKsef.h"
#include "purchases/model/tests/PurchaseBooksFake.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

namespace {

Currency FkAmt(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Quantity is 1, so the unit price equals the net value. The line gets no VAT amount here, which
// leaves the summary by rate as the source of VAT in these tests.
TInvoiceLine FkLine(int ANo, const char* AName, const char* ARate, const char* ANet)
{
    TInvoiceLine l;
    l.LineNo = ANo;
    l.Name = QString::fromUtf8(AName);
    l.VatRate = QString::fromLatin1(ARate);
    l.NetValue = FkAmt(ANet);
    l.Quantity = 1;
    l.NetPrice = l.NetValue.ToDouble();
    return l;
}

// The spaces around the number and the seller's name are deliberate, as the conversion must trim
// them. Lines and Summary are left for each test to fill in, and they have to agree with each
// other.
TInvoice FkInvoice()
{
    TInvoice inv = NewInvoice(0, TInvoiceKind::ikVat, EncodeDate(2026, 1, 30));
    inv.Number = QStringLiteral(" FV/9/2026 ");
    inv.CurrencyCode = QStringLiteral("PLN");
    TInvoiceParty seller;
    seller.TaxIdType = TTaxIdType::tiNip;
    seller.TaxId = QStringLiteral("5265877635");
    seller.Name = QStringLiteral(" Elektrownia S.A. ");
    inv.SetParty(TInvoicePartyKind::ipkSeller, seller);
    return inv;
}

// The seller's name differs from the one in FkInvoice, so a test can tell which source the
// supplier came from. The KSeF number has outer spaces and lower-case letters to be normalised.
TKsefInvoiceMetadata FkMetadata()
{
    TKsefInvoiceMetadata m;
    m.KsefNumber = QStringLiteral(" 5265877635-20260130-0123456789ab-cd ");
    m.InvoiceNumber = QStringLiteral("FV/9/2026");
    m.SellerNip = QStringLiteral("5265877635");
    m.SellerName = QStringLiteral("Elektrownia z metadanych");
    m.IssueDate = EncodeDate(2026, 1, 30);
    return m;
}

// The process time zone for the duration of a test.
class FkTimeZone {
public:
    // The old value is saved in the initialisers, before the body overwrites TZ.
    explicit FkTimeZone(const char* AZone) : FOld(qgetenv("TZ")), FHad(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", AZone);
        // The C library keeps its own copy of the zone settings, so it has to be told to read TZ
        // again after the change.
        tzset();
    }
    // Puts the zone back even when a failed ASSERT leaves the test early, so later tests in the
    // process are not affected.
    ~FkTimeZone()
    {
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray FOld;
    // qgetenv returns an empty array both for an unset variable and for an empty one; this flag
    // tells them apart, so that an unset TZ is removed again and not left empty.
    bool FHad;
};

} // namespace

TEST(PurchaseFromKsefTest, InboxCodesAndCaptions)
{
    EXPECT_EQ(KsefInboxKindFromCode(1), TKsefInboxKind::kikSales);
    EXPECT_EQ(KsefInboxKindFromCode(7), TKsefInboxKind::kikPurchase);
    EXPECT_EQ(KsefInboxKindText(TKsefInboxKind::kikSales), QStringLiteral("sprzedaż"));
    // Codes 1 to 5 must survive the trip to a state and back, so a stored code keeps its meaning.
    for (int code = 1; code <= 5; ++code)
        EXPECT_EQ(KsefInboxStateCode(KsefInboxStateFromCode(code)), code);
    EXPECT_EQ(KsefInboxStateText(TKsefInboxState::kbsSkipped), QStringLiteral("pominięta"));
    // The caption function tolerates a value outside the enum and answers with the error caption,
    // whereas the conversion from a code throws.
    EXPECT_EQ(KsefInboxStateText(static_cast<TKsefInboxState>(9)), QStringLiteral("błąd"));
    // The neighbours just outside the valid range on each side. ADD_FAILURE is reached only if no
    // exception was thrown.
    for (int bad : {0, 6}) {
        try {
            KsefInboxStateFromCode(bad);
            ADD_FAILURE() << bad;
        } catch (const EArgumentOutOfRange& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Nieznany stan faktury z KSeF: %1.").arg(bad));
        }
    }
    TKsefInboxItems items;
    TKsefInboxItem sale;
    sale.Id = 4;
    sale.Kind = TKsefInboxKind::kikSales;
    sale.Metadata.BuyerName = QStringLiteral("Nabywca");
    sale.Metadata.SellerName = QStringLiteral("My");
    AppendKsefInboxItem(items, sale);
    // The copy keeps both names, so the differing results below come from Kind alone: a sale shows
    // the buyer, a purchase the seller.
    TKsefInboxItem purchase = sale;
    purchase.Id = 5;
    purchase.Kind = TKsefInboxKind::kikPurchase;
    purchase.State = TKsefInboxState::kbsImported;
    AppendKsefInboxItem(items, purchase);
    EXPECT_EQ(items[0].CounterpartyName(), QStringLiteral("Nabywca"));
    EXPECT_EQ(items[1].CounterpartyName(), QStringLiteral("My"));
    EXPECT_EQ(IndexOfKsefInboxItem(items, 5), 1);
    EXPECT_EQ(IndexOfKsefInboxItem(items, 6), -1);
    // The sale's State was not set, so this also fixes the default state of a new item as waiting
    // for download.
    EXPECT_EQ(KsefInboxCountInState(items, TKsefInboxState::kbsToDownload), 1);
    EXPECT_EQ(KsefInboxItemCount(items), 2);
}

TEST(PurchaseFromKsefTest, AmountsSplitOverTheLinesOfTheirRate)
{
    TInvoice inv = FkInvoice();
    inv.Lines = {FkLine(1, "Energia", "23", "30.00"), FkLine(2, "Paliwo", "8", "50.00"), FkLine(3, "Dystrybucja", "23", "10.00")};
    // VAT is given only per rate. The 9.20 at 23% is shared over nets of 30.00 and 10.00 as 6.90
    // and 2.30, skipping the 8% line that stands between them, which takes its own 4.00.
    inv.Summary = {{TVatSummaryCategory::vsc1, FkAmt("40.00"), FkAmt("9.20"), FkAmt("9.20")},
                   {TVatSummaryCategory::vsc2, FkAmt("50.00"), FkAmt("4.00"), FkAmt("4.00")}};
    const TPurchaseInvoice p = PurchaseFromKsefInvoice(inv, FkMetadata(), 3);
    EXPECT_EQ(p.State, TPurchaseState::pstToCheck);
    EXPECT_EQ(p.CompanyId, 3);
    EXPECT_EQ(p.Number, QStringLiteral("FV/9/2026"));
    EXPECT_EQ(p.SupplierName, QStringLiteral("Elektrownia S.A."));
    EXPECT_EQ(p.KsefMarker, TJpkKsefMarker::jkmKsefNumber);
    EXPECT_EQ(p.KsefNumber, QStringLiteral("5265877635-20260130-0123456789AB-CD"));
    // The description is the first line's name plus the number of remaining lines, here two.
    EXPECT_EQ(p.Description, QStringLiteral("Energia (i 2 innych pozycji)"));
    ASSERT_EQ(p.Amounts.size(), 2);
    ASSERT_EQ(p.Lines.size(), 3);
    // Position, name and VAT are joined into one string per line, so a single comparison also
    // catches a changed order.
    QStringList names;
    for (const TPurchaseLine& l : p.Lines)
        names << QStringLiteral("%1:%2:%3").arg(l.Position).arg(l.Name, l.Vat.ToPlainString());
    EXPECT_EQ(names, (QStringList{"1:Energia:6.90", "2:Paliwo:4.00", "3:Dystrybucja:2.30"}));
    EXPECT_EQ(p.TotalGross, FkAmt("103.20"));
}

TEST(PurchaseFromKsefTest, CorrectionsExemptRatesNamesAndTheSupplierFromMetadata)
{
    TInvoice corr = FkInvoice();
    corr.Kind = TInvoiceKind::ikCorrection;
    // Two sources disagree on the corrected number; the entry in the Corrected list wins over this
    // field.
    corr.CorrectedNumber = QStringLiteral("FV/1");
    corr.Corrected = {{0, QStringLiteral("FV/8/2026"), EncodeDate(2026, 1, 2), QString()}};
    // With no seller party, the supplier's name has to come from the metadata.
    corr.Parties.clear();
    corr.Lines = {FkLine(1, "Energia", "23", "-10.00")};
    corr.Summary = {{TVatSummaryCategory::vsc1, FkAmt("-10.00"), FkAmt("-2.30"), FkAmt("-2.30")}};
    const TPurchaseInvoice c = PurchaseFromKsefInvoice(corr, FkMetadata(), 1);
    EXPECT_EQ(c.CorrectedNumber, QStringLiteral("FV/8/2026"));
    ASSERT_EQ(c.Lines.size(), 1);
    // A correction does not take over the invoice's own line "Energia"; it gets a line named after
    // the rate.
    EXPECT_EQ(c.Lines[0].Name, QStringLiteral("Korekta w stawce 23"));
    EXPECT_EQ(c.SupplierName, QStringLiteral("Elektrownia z metadanych")) << "no seller party";
    EXPECT_EQ(c.SupplierCountry, QStringLiteral("PL"));

    TInvoice zw = FkInvoice();
    // One name is empty and the other only spaces; both count as missing and are replaced by a
    // numbered name.
    zw.Lines = {FkLine(1, "", "zw", "60.00"), FkLine(2, "  ", "zw", "40.00")};
    // An exempt rate cannot carry VAT, so the 0.50 reported here is moved into the net: 100.00 +
    // 0.50 = 100.50, with zero VAT.
    zw.Summary = {{TVatSummaryCategory::vsc7, FkAmt("100.00"), FkAmt("0.50"), FkAmt("0.50")}};
    TInvoiceParty eu;
    eu.TaxIdType = TTaxIdType::tiEuVat;
    eu.TaxIdCountry = QStringLiteral(" de");
    eu.TaxId = QStringLiteral("123456789");
    eu.Name = QStringLiteral("GmbH");
    zw.Parties.clear();
    zw.SetParty(TInvoicePartyKind::ipkSeller, eu);
    const TPurchaseInvoice z = PurchaseFromKsefInvoice(zw, FkMetadata(), 1);
    ASSERT_EQ(z.Amounts.size(), 1);
    EXPECT_EQ(z.Amounts[0].Net, FkAmt("100.50"));
    EXPECT_EQ(z.Amounts[0].Vat, Currency());
    EXPECT_EQ(z.SupplierCountry, QStringLiteral("DE"));
    ASSERT_EQ(z.Lines.size(), 2);
    EXPECT_EQ(z.Lines[0].Name, QStringLiteral("Pozycja 1"));
    EXPECT_EQ(z.Lines[1].Name, QStringLiteral("Pozycja 2"));
    // The moved 0.50 must reach the lines too, or their sum would differ from the amount for the
    // rate.
    EXPECT_EQ(z.Lines[0].Net + z.Lines[1].Net, FkAmt("100.50"));
}

// The note asks to check the KPiR column, or in a company keeping books on the purchase's day the lines' accounts.
TEST(PurchaseFromKsefTest, TheNoteNamesKpirOrTheAccountsByTheCompanysBooksOnThePurchasesDay)
{
    const QString kpir = QStringLiteral("Pobrana z KSeF - sprawdź kolumnę KPiR, odliczenie VAT i okres przed zatwierdzeniem.");
    const QString books = QStringLiteral("Pobrana z KSeF - sprawdź konta pozycji, odliczenie VAT i okres przed zatwierdzeniem.");
    // Books exist only for company 3 and only from 1 January 2026, so the company and the day can
    // each be varied on their own.
    TPurchaseBooksFake accounts([](int ACompanyId, TDateTime ADay) { return ACompanyId == 3 && ADay >= EncodeDate(2026, 1, 1); });
    TInvoice late = FkInvoice();
    // Issue and sale dates are set together, so that the purchase's day falls on the intended side
    // of 1 January.
    late.IssueDate = late.SaleDate = EncodeDate(2026, 1, 20);
    TInvoice early = FkInvoice();
    early.IssueDate = early.SaleDate = EncodeDate(2025, 12, 20);

    const TPurchaseInvoice withBooks = PurchaseFromKsefInvoice(late, FkMetadata(), 3, &accounts);
    EXPECT_EQ(withBooks.Notes, books);
    // Asked holds only the latest query, so it has to be compared before the next conversion that
    // is given these accounts.
    EXPECT_EQ(accounts.Asked, PurchaseAccountDate(withBooks));
    EXPECT_EQ(PurchaseFromKsefInvoice(early, FkMetadata(), 3, &accounts).Notes, kpir) << "before the books' first year";
    EXPECT_EQ(PurchaseFromKsefInvoice(late, FkMetadata(), 4, &accounts).Notes, kpir) << "another company";
    EXPECT_EQ(PurchaseFromKsefInvoice(late, FkMetadata(), 3).Notes, kpir) << "no books installed";
}

TEST(PurchaseFromKsefTest, ReceiptDayIsTheLocalDayOfTheAcceptance)
{
    // Must be a named variable: a temporary would be destroyed at the end of this statement and
    // the zone restored before the conversions run.
    const FkTimeZone warsaw("Europe/Warsaw");
    TInvoice inv = FkInvoice();
    inv.Lines = {FkLine(1, "Energia", "23", "100.00")};
    inv.Summary = {{TVatSummaryCategory::vsc1, FkAmt("100.00"), FkAmt("23.00"), FkAmt("23.00")}};
    TKsefInvoiceMetadata m = FkMetadata();
    // The time is in UTC, and Warsaw is an hour ahead in winter: 23:30 on 31 January is 00:30 on 1
    // February there, so both the day and the month change.
    m.AcquisitionDate = EncodeDateTime(2026, 1, 31, 23, 30, 0, 0);
    EXPECT_EQ(PurchaseFromKsefInvoice(inv, m, 1).ReceiptDate, EncodeDate(2026, 2, 1));
    m.AcquisitionDate = 0;
    // This day lies before the issue date of 30 January, so the receipt day comes out as the issue
    // date.
    m.InvoicingDate = EncodeDateTime(2026, 1, 29, 10, 0, 0, 0);
    EXPECT_EQ(PurchaseFromKsefInvoice(inv, m, 1).ReceiptDate, EncodeDate(2026, 1, 30)) << "never before the issue date";

    TInvoice eur = inv;
    eur.CurrencyCode = QStringLiteral("eur");
    // The rate is set on the line only, and the purchase as a whole takes it from there.
    eur.Lines[0].ExchangeRate = 4.2731;
    const TPurchaseInvoice e = PurchaseFromKsefInvoice(eur, m, 1);
    EXPECT_EQ(e.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(e.ExchangeRate, 4.2731);
}

TEST(PurchaseFromKsefTest, PaymentsTheFileProves)
{
    TInvoice inv = FkInvoice();
    inv.Lines = {FkLine(1, "Energia", "23", "1000.00")};
    inv.Summary = {{TVatSummaryCategory::vsc1, FkAmt("1000.00"), FkAmt("230.00"), FkAmt("230.00")}};
    inv.SaleDate = EncodeDate(2026, 1, 28);
    // Runs both steps in their required order, since the payments are worked out from the invoice
    // together with the purchase made from it. Each payment becomes one string of date, amount,
    // form code and note.
    const auto paymentsOf = [](const TInvoice& AInvoice) {
        const TPurchaseInvoice p = PurchaseFromKsefInvoice(AInvoice, FkMetadata(), 1);
        QStringList r;
        for (const TPurchasePayment& z : PaymentsFromKsefInvoice(AInvoice, p))
            r << QStringLiteral("%1 %2 %3 %4").arg(ToQDate(z.PaymentDate).toString(Qt::ISODate), z.Amount.ToPlainString())
                     .arg(PaymentFormToDb(z.PaymentForm))
                     .arg(z.Notes);
        return r;
    };
    TInvoice card = inv;
    // A card alone proves payment, with no paid status: the gross of 1230.00 is dated on the sale
    // day, 28 January, not on the issue day, 30 January.
    card.PaymentForm = TPaymentForm::pfCard;
    EXPECT_EQ(paymentsOf(card), QStringList{QStringLiteral("2026-01-28 1230.00 %1 Płatność kartą - zapłata w dniu zakupu").arg(PaymentFormToDb(TPaymentForm::pfCard))});
    TInvoice paid = inv;
    // The paid status uses the file's own payment date. No form is set in this test, and the
    // payment comes out as a transfer.
    paid.PaymentStatus = TPaymentStatus::psPaid;
    paid.PaymentDate = EncodeDate(2026, 5, 5);
    EXPECT_EQ(paymentsOf(paid), QStringList{QStringLiteral("2026-05-05 1230.00 %1 Zapłacono - z pliku faktury (KSeF)").arg(PaymentFormToDb(TPaymentForm::pfTransfer))});
    TInvoice rows = paid;
    // Listed payments take precedence over the paid status inherited from the copy, so the result
    // is 200.00 and not the full 1230.00. The row with a zero amount yields no payment.
    rows.Payments = {{FkAmt("200.00"), EncodeDate(2026, 2, 2), TPaymentForm::pfCash, QString()}, {FkAmt("0"), EncodeDate(2026, 2, 3), TPaymentForm::pfCash, QString()}};
    EXPECT_EQ(paymentsOf(rows), QStringList{QStringLiteral("2026-02-02 200.00 %1 Zapłata z pliku faktury (KSeF)").arg(PaymentFormToDb(TPaymentForm::pfCash))});
    TInvoice debit = inv;
    // Direct debit is taken as paid on the due date, and a due date on a weekend moves to the next
    // Monday, 16 February.
    debit.PaymentTerms = {{EncodeDate(2026, 2, 14), 0, QString(), QString()}}; // a Saturday
    // Direct debit is recognised from free text, even with different capitals and without the
    // Polish letter.
    debit.OtherPaymentDescription = QStringLiteral("Polecenie Zaplaty");
    EXPECT_EQ(paymentsOf(debit),
              QStringList{QStringLiteral("2026-02-16 1230.00 %1 Polecenie zapłaty (z pliku faktury KSeF) - zapłata w terminie płatności")
                              .arg(PaymentFormToDb(TPaymentForm::pfTransfer))});
    // With no card, paid status, payment rows or direct debit, nothing proves a payment, so none
    // is made up.
    EXPECT_TRUE(paymentsOf(inv).isEmpty());
}
