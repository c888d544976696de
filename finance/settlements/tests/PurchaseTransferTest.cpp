/*
 * Checks how purchase invoices become a bank transfer and with which Polish messages they are
 * refused. The helpers build the input: Purchase makes an invoice, Base a started transfer, and
 * TFakeCollectiveIds stands in for KSeF and records what it was asked. Transfers for one invoice
 * go through BuildPurchaseTransfer, those for several through MakePurchaseTransferInvoice and
 * BuildCollectivePurchaseTransfer. Refusals arrive as EPurchaseTransferError, whose text MessageOf
 * hands back for comparison. Supplier matching and the shortening of number lists are also tested
 * on their own.
 */
#include "finance/settlements/uPurchaseTransfer.h"

#include "contractors/uWhiteList.h"
#include "ksef/outbox/uKsefCollectiveId.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Bare digits, the form expected in RecipientNip and from SupplierTaxKey, whatever prefix or
// hyphens the invoice carries.
const QString kSupplierNip = QStringLiteral("5261040828");
const QString kSupplierAccount = QStringLiteral("10105000997603123456789123");

// The index is written in hexadecimal and padded with zeros to 12 places, so 1 gives 000000000001
// and 40 gives 000000000028. Different indexes give different numbers, which matters because a
// list with a repeated KSeF number is refused.
QString KsefNumberOf(int AIndex)
{
    return QStringLiteral("5261040828-20260110-%1-AB").arg(AIndex, 12, 16, QLatin1Char('0')).toUpper();
}

// A valid identifier of the seller ANip.
QString CollectiveIdOf(const QString& ANip)
{
    // The checksum is computed over the whole body, so an identifier made for another seller is
    // still well formed and can be refused only for its NIP.
    const QString body = ANip + QStringLiteral("-IZ202601-0000000000AB");
    return body + u'-' + CollectiveIdChecksum(body);
}

// All invoices made here share contractor 9, name, country and tax id, so they pass as one
// supplier until a test changes a field. Tests with several invoices must pass different ids,
// because a repeated id counts as the same invoice.
TPurchaseInvoice Purchase(int AId, const char* ANumber, const char* AGross, const char* AVat, bool AMpp = false, const QString& AKsef = QString())
{
    TPurchaseInvoice p;
    p.Id = AId;
    p.Number = QString::fromLatin1(ANumber);
    p.ContractorId = 9;
    p.SupplierName = QStringLiteral("Hurtownia Alfa");
    p.SupplierCountry = QStringLiteral("PL");
    p.SupplierTaxId = QStringLiteral("PL 526-104-08-28");
    p.TotalGross = Currency::FromString(QString::fromLatin1(AGross));
    p.TotalVat = Currency::FromString(QString::fromLatin1(AVat));
    p.SplitPayment = AMpp;
    p.CurrencyCode = QStringLiteral("PLN");
    // The marker follows the number, so an invoice without a KSeF number is also marked as outside
    // KSeF and the two fields cannot contradict each other.
    p.KsefMarker = AKsef.isEmpty() ? TJpkKsefMarker::jkmOutsideKsef : TJpkKsefMarker::jkmKsefNumber;
    p.KsefNumber = AKsef;
    return p;
}

// The year matters for split payment: with the date in 2026 or 2027 the KSeF number lands in
// different fields. The company account 3 set here must survive the build.
TTransfer Base(int AYear = 2026)
{
    TTransfer t;
    InitTransfer(t, 1, EncodeDate(AYear, 3, 10));
    t.CompanyAccountId = 3;
    t.PayerAccount = QStringLiteral("61109010140000071219812874");
    return t;
}

// Gives back Answer for any list, so a test must set Answer before a build that reaches KSeF.
class TFakeCollectiveIds : public IKsefCollectiveIdProvider {
public:
    QString Answer;
    // Grows with every Generate and is not reset, so zero proves that no earlier build with this
    // object got as far as asking.
    int Calls = 0;
    // Holds the list of the last call only, as each call overwrites it.
    TKsefCollectiveInvoices Asked;
    QString Generate(const TKsefCollectiveInvoices& AInvoices) override
    {
        ++Calls;
        Asked = AInvoices;
        return Answer;
    }
    QStringList InvoicesOf(const QString&) override { return {}; }
};

Currency Amount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The split payment flag alone does not decide the kind: an invoice with the flag but no VAT
// becomes a standard transfer with no InvoiceNumber and zero VAT. An ordinary transfer also
// reports zero VAT, even when the invoice has 23.
TEST(PurchaseTransferTest, OneInvoiceByItsKindKsefNumberAndYear)
{
    const QString ksef = KsefNumberOf(1);
    struct TCase {
        const char* Name;
        TPurchaseInvoice Purchase;
        int Year;
        const char* Paid;
        TTransferKind Kind;
        QString InvoiceNumber;
        QString Title;
        const char* Vat;
    };
    // VAT is taken in proportion to the payment: 61.50 of 123 is half, so 23 becomes 11.50. In
    // 2026 the KSeF number of an MPP invoice is the title and FV/1 the InvoiceNumber; in 2027 the
    // KSeF number moves to InvoiceNumber and FV/1 to the title. Lower case KSeF numbers come out
    // in capitals, and spaces around " FV/1 " are dropped.
    const TCase cases[] = {
        {"MPP half paid", Purchase(1, "FV/1", "123", "23", true), 2026, "61.50", TTransferKind::tkSplitPayment, QStringLiteral("FV/1"),
         QStringLiteral("Zapłata za fakturę"), "11.50"},
        {"MPP with KSeF in 2026", Purchase(1, "FV/1", "123", "23", true, ksef.toLower()), 2026, "123", TTransferKind::tkSplitPayment,
         QStringLiteral("FV/1"), ksef, "23"},
        {"MPP with KSeF in 2027", Purchase(1, "FV/1", "123", "23", true, ksef), 2027, "123", TTransferKind::tkSplitPayment, ksef,
         QStringLiteral("Faktura FV/1"), "23"},
        {"MPP without VAT", Purchase(1, "FV/1", "100", "0", true), 2026, "100", TTransferKind::tkStandard, QString(), QStringLiteral("Faktura FV/1"),
         "0"},
        {"ordinary with KSeF", Purchase(1, " FV/1 ", "100", "23", false, ksef), 2026, "100", TTransferKind::tkStandard, QString(),
         ksef + QStringLiteral(" Faktura FV/1"), "0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The account goes in as FormatNrb writes it and must come out equal to the plain digits
        // of kSupplierAccount.
        const TTransfer t = BuildPurchaseTransfer(Base(c.Year), c.Purchase, QStringLiteral("ul. Długa 1"), QStringLiteral("00-001 Warszawa"),
                                                  FormatNrb(kSupplierAccount), Amount(c.Paid));
        EXPECT_EQ(t.Kind, c.Kind);
        EXPECT_EQ(t.InvoiceNumber, c.InvoiceNumber);
        EXPECT_EQ(t.Title, c.Title);
        EXPECT_EQ(t.VatAmount, Amount(c.Vat));
        EXPECT_EQ(t.Amount, Amount(c.Paid));
        EXPECT_EQ(t.CurrencyCode, QStringLiteral("PLN"));
        EXPECT_EQ(t.RecipientNip, kSupplierNip);
        EXPECT_EQ(t.RecipientAccount, kSupplierAccount);
        EXPECT_EQ(t.CompanyAccountId, 3) << "the base transfer's fields stay";
        // Documents[0] is read next, so an empty list has to end the test here.
        ASSERT_EQ(t.Documents.size(), 1u);
        // The single document carries the full amount and VAT of the transfer, so the sum of
        // documents agrees with what is paid.
        EXPECT_EQ(t.Documents[0].Amount, t.Amount);
        EXPECT_EQ(t.Documents[0].VatAmount, t.VatAmount);
        EXPECT_TRUE(ValidateTransfer(t).IsValid()) << ValidateTransfer(t).Message.toStdString();
    }
}

TEST(PurchaseTransferTest, RefusalsOfOneInvoiceAndTheForeignSupplier)
{
    TPurchaseInvoice euro = Purchase(1, "FV/E", "100", "0");
    euro.CurrencyCode = QStringLiteral("EUR");
    // Returns the message of the refusal, or an empty string when the build goes through, which
    // the checks on " pln " and the empty currency rely on.
    auto build = [](const TPurchaseInvoice& P, const char* AAmount) {
        return MessageOf<EPurchaseTransferError>([&] { BuildPurchaseTransfer(Base(), P, {}, {}, kSupplierAccount, Amount(AAmount)); });
    };
    EXPECT_EQ(build(euro, "100"), QStringLiteral("Faktura FV/E jest w walucie EUR - przelew krajowy wykonuje się w złotych."));
    EXPECT_EQ(build(Purchase(1, "FV/R", "100", "0"), "-100"),
              QStringLiteral("Faktura FV/R ma kwotę do zwrotu (100,00) - przelew obejmuje tylko faktury do zapłaty."));
    // The refund is shown without its minus sign and with thousands set apart: -1234 becomes 1
    // 234,00.
    EXPECT_EQ(build(Purchase(1, "FV/R", "1234", "0"), "-1234"),
              QStringLiteral("Faktura FV/R ma kwotę do zwrotu (1 234,00) - przelew obejmuje tylko faktury do zapłaty."));
    EXPECT_EQ(build(Purchase(1, "FV/0", "100", "0"), "0"), QStringLiteral("Faktura FV/0 jest zapłacona."));
    // The currency is compared without regard to case or surrounding spaces, and an empty code
    // counts as PLN.
    TPurchaseInvoice lower = Purchase(1, "FV/L", "100", "0");
    lower.CurrencyCode = QStringLiteral(" pln ");
    EXPECT_EQ(build(lower, "100"), QString());
    lower.CurrencyCode.clear();
    EXPECT_EQ(build(lower, "100"), QString());

    // The tax id here has the same ten digits as the Polish supplier's NIP, so only the country DE
    // can keep RecipientNip empty.
    TPurchaseInvoice foreign = Purchase(1, "FV/D", "100", "0");
    foreign.SupplierCountry = QStringLiteral("DE");
    foreign.SupplierTaxId = QStringLiteral("5261040828");
    EXPECT_TRUE(BuildPurchaseTransfer(Base(), foreign, {}, {}, kSupplierAccount, Amount("100")).RecipientNip.isEmpty());
}

// The VAT, IDC and INV fields come first and must stay whole, with all 35 characters of the
// number. Whatever has to go to keep within 140 characters is taken from the text after them.
TEST(PurchaseTransferTest, ALongMppTitleLosesItsEndOnly)
{
    TPurchaseInvoice p = Purchase(1, "FV/1", "123", "23", true);
    p.Number = QString(35, u'N');
    const TTransfer t = BuildPurchaseTransfer(Base(), p, {}, {}, kSupplierAccount, Amount("123"));
    EXPECT_LE(t.BankTitle().size(), 140);
    EXPECT_EQ(t.InvoiceNumber, p.Number);
    EXPECT_TRUE(t.BankTitle().startsWith(QStringLiteral("/VAT/23,00/IDC/5261040828/INV/") + p.Number)) << t.BankTitle().toStdString();
}

TEST(PurchaseTransferTest, SuppliersAreTheSameByTaxKeyContractorOrName)
{
    // PL is dropped from the key, while another country's prefix stays and is put in capitals.
    // Without it a foreign number could equal a Polish one.
    EXPECT_EQ(SupplierTaxKey(QStringLiteral("PL 526-104-08-28")), kSupplierNip);
    EXPECT_EQ(SupplierTaxKey(QStringLiteral("de123456789")), QStringLiteral("DE123456789"));
    TPurchaseInvoice a = Purchase(1, "A", "1", "0");
    TPurchaseInvoice b = Purchase(2, "B", "1", "0");
    // The other way of writing the same NIP: both forms reduce to one key, so the suppliers match.
    b.SupplierTaxId = kSupplierNip;
    EXPECT_TRUE(SameSupplier(a, b));
    b.SupplierTaxId = QStringLiteral("DE123456789");
    // Both invoices still have contractor 9 and the same name, yet a missing key against a foreign
    // one is enough to keep them apart.
    a.SupplierTaxId.clear();
    EXPECT_FALSE(SameSupplier(a, b)) << "an empty key against a German VAT number";
    // With no tax keys and no contractor ids only the name is left, compared without case and
    // without the trailing space.
    a.ContractorId = b.ContractorId = 0;
    b.SupplierTaxId.clear();
    b.SupplierName = QStringLiteral("HURTOWNIA ALFA ");
    EXPECT_TRUE(SameSupplier(a, b));
    // Two different contractor ids outweigh equal names.
    a.ContractorId = 1;
    b.ContractorId = 2;
    EXPECT_FALSE(SameSupplier(a, b));
}

// The limit covers the opening "Faktury: " as well as the numbers. Optional numbers may give way
// to an ellipsis, mandatory ones may not.
TEST(PurchaseTransferTest, InvoiceNumbersAreFittedIntoTheLimit)
{
    struct TCase {
        QStringList Mandatory;
        QStringList Optional;
        int Limit;
        bool Ok;
        QString Text;
    };
    // The opening and each number take 9 characters. Both numbers need 9 + 9 + 2 + 9 = 29, which
    // fits 40. One number with ", ..." needs 23, which fits 25 but not 20. With a mandatory number
    // and limit 20 the text of 18 stands without the ellipsis, and two mandatory ones are refused.
    const TCase cases[] = {
        {{}, {QStringLiteral("FV/1/2025"), QStringLiteral("FV/2/2025")}, 20, true, QStringLiteral("Faktury: ...")},
        {{}, {QStringLiteral("FV/1/2025"), QStringLiteral("FV/2/2025")}, 40, true, QStringLiteral("Faktury: FV/1/2025, FV/2/2025")},
        {{}, {QStringLiteral("FV/1/2025"), QStringLiteral("FV/2/2025")}, 25, true, QStringLiteral("Faktury: FV/1/2025, ...")},
        {{QStringLiteral("FV/1/2025")}, {QStringLiteral("FV/2/2025")}, 20, true, QStringLiteral("Faktury: FV/1/2025")},
        {{QStringLiteral("FV/1/2025"), QStringLiteral("FV/2/2025")}, {}, 20, false, QString()},
    };
    for (const TCase& c : cases) {
        QString text;
        EXPECT_EQ(FitInvoiceList(QStringLiteral("Faktury: "), c.Mandatory, c.Optional, c.Limit, text), c.Ok) << c.Limit;
        // After a refusal only the returned false is checked; the content of text is left open.
        if (c.Ok) {
            EXPECT_EQ(text, c.Text) << c.Limit;
        }
    }
}

TEST(PurchaseTransferTest, SeveralInvoicesAreCheckedInOrderBeforeKsefIsAsked)
{
    const QString k1 = KsefNumberOf(1);
    const QString k2 = KsefNumberOf(2);
    auto list = [](std::initializer_list<TPurchaseTransferInvoice> AItems) { return TPurchaseTransferInvoices(AItems); };
    // Each invoice is paid in full here, so no refusal below comes from a partial amount.
    auto item = [](const TPurchaseInvoice& P) { return MakePurchaseTransferInvoice(P, P.TotalGross); };
    TFakeCollectiveIds provider;
    provider.Answer = CollectiveIdOf(kSupplierNip);
    // The provider is a parameter so that a build can also be tried with none at all.
    auto build = [&](const TPurchaseTransferInvoices& AList, IKsefCollectiveIdProvider* AProvider) {
        return MessageOf<EPurchaseTransferError>([&] { BuildCollectivePurchaseTransfer(Base(), AList, {}, {}, kSupplierAccount, AProvider); });
    };
    EXPECT_EQ(build(list({item(Purchase(1, "FV/1", "100", "0"))}), &provider),
              QStringLiteral("Przelew za kilka faktur wymaga co najmniej dwóch faktur zakupu - za jedną fakturę użyj przelewu za fakturę."));
    // Same id twice is caught first; the next case has different ids but one KSeF number, and its
    // message names the later invoice.
    EXPECT_EQ(build(list({item(Purchase(1, "FV/1", "100", "0")), item(Purchase(1, "FV/1", "100", "0"))}), &provider),
              QStringLiteral("Faktura FV/1 jest na liście dwa razy - zaznacz każdą fakturę raz."));
    EXPECT_EQ(build(list({item(Purchase(1, "FV/1", "100", "0", false, k1)), item(Purchase(2, "FV/2", "100", "0", false, k1))}), &provider),
              QStringLiteral("Faktura FV/2 ma ten sam numer KSeF (%1) co inna faktura na liście - zaznacz każdą fakturę raz.").arg(k1));
    // The contractor id stays 9 in both, so it is the different tax key that separates the
    // suppliers.
    TPurchaseInvoice other = Purchase(2, "FV/2", "100", "0");
    other.SupplierTaxId = QStringLiteral("7680002466");
    other.SupplierName = QStringLiteral("Beta");
    EXPECT_EQ(build(list({item(Purchase(1, "FV/1", "100", "0")), item(other)}), &provider),
              QStringLiteral("Faktury FV/1 (Hurtownia Alfa) i FV/2 (Beta) mają różnych dostawców - przelew za kilka faktur obejmuje faktury jednego "
                             "dostawcy."));
    // With KSeF invoices on the list and no provider the identifier cannot be obtained, so the
    // build is refused.
    EXPECT_TRUE(build(list({item(Purchase(1, "FV/1", "100", "0", false, k1)), item(Purchase(2, "FV/2", "100", "0", false, k2))}), nullptr)
                    .startsWith(QStringLiteral("Przelew za kilka faktur z KSeF (FV/1, FV/2) wymaga identyfikatora zbiorczego KSeF")));
    // FV/1 has a KSeF number and FV/2 has not. In split payment this mix is refused, though a
    // standard transfer accepts it, as the test of the collective transfer shows.
    EXPECT_EQ(build(list({item(Purchase(1, "FV/1", "100", "23", true, k1)), item(Purchase(2, "FV/2", "100", "23", true))}), &provider),
              QStringLiteral("W podzielonej płatności (MPP) nie można łączyć faktur z KSeF i spoza KSeF - faktury spoza KSeF (FV/2) zapłać osobnymi "
                             "przelewami."));
    EXPECT_TRUE(build(list({item(Purchase(1, "FV/1", "100", "23", true)), item(Purchase(2, "FV/2", "100", "23", true))}), &provider)
                    .startsWith(QStringLiteral("Faktury FV/1, FV/2 są spoza KSeF - w podzielonej płatności (MPP)")));
    // Proves that the refusals above happen before Generate, so a faulty list does not create an
    // identifier in KSeF.
    EXPECT_EQ(provider.Calls, 0) << "nothing was asked of KSeF";

    // From here on the lists are correct and KSeF is asked; what is refused is its answer. The
    // message names both NIPs, the one read from the identifier and the supplier's.
    provider.Answer = CollectiveIdOf(QStringLiteral("7680002466"));
    EXPECT_EQ(build(list({item(Purchase(1, "FV/1", "100", "0", false, k1)), item(Purchase(2, "FV/2", "100", "0", false, k2))}), &provider),
              QStringLiteral("Identyfikator zbiorczy KSeF %1 dotyczy sprzedawcy o NIP 7680002466, a faktury dostawcy o NIP 5261040828 - przelewu "
                             "nie utworzono.")
                  .arg(provider.Answer));
    // The message shows ZLY because the answer is put in capitals before it is checked.
    provider.Answer = QStringLiteral("zly");
    EXPECT_EQ(build(list({item(Purchase(1, "FV/1", "100", "0", false, k1)), item(Purchase(2, "FV/2", "100", "0", false, k2))}), &provider),
              QStringLiteral("KSeF zwrócił niepoprawny identyfikator zbiorczy „ZLY” - przelewu nie utworzono."));
}

TEST(PurchaseTransferTest, ACollectiveKsefTransferLeadsWithItsIdentifier)
{
    TFakeCollectiveIds provider;
    // Given in lower case and expected back in capitals.
    provider.Answer = CollectiveIdOf(kSupplierNip).toLower();
    const QString id = CollectiveIdOf(kSupplierNip);
    TPurchaseTransferInvoices list;
    // Only 100 of the 123 is paid, so the total is 100 + 246 + 50 = 396.
    AddPurchaseTransferInvoice(list, MakePurchaseTransferInvoice(Purchase(1, "FV/1", "123", "23", false, KsefNumberOf(1)), Amount("100")));
    AddPurchaseTransferInvoice(list, MakePurchaseTransferInvoice(Purchase(2, "FV/2", "246", "46", false, KsefNumberOf(2)), Amount("246")));
    AddPurchaseTransferInvoice(list, MakePurchaseTransferInvoice(Purchase(3, "FV/3", "50", "0"), Amount("50")));
    const TTransfer t = BuildCollectivePurchaseTransfer(Base(), list, {}, {}, kSupplierAccount, &provider);
    EXPECT_EQ(t.CollectiveId, id);
    // FV/3 was added last but leads the list: it has no KSeF number, so the identifier does not
    // cover it and the title must name it.
    EXPECT_EQ(t.Title, id + QStringLiteral(" Faktury: FV/3, FV/1, FV/2"));
    EXPECT_EQ(t.Amount, Amount("396"));
    // Only the two invoices with KSeF numbers are sent to KSeF, while all three become documents
    // of the transfer.
    ASSERT_EQ(provider.Asked.size(), 2);
    EXPECT_EQ(provider.Asked[1].Amount, Amount("246"));
    EXPECT_EQ(provider.Asked[0].Description, QStringLiteral("FV/1"));
    ASSERT_EQ(t.Documents.size(), 3u);
    EXPECT_EQ(DocumentsTotal(t.Documents), t.Amount);
    EXPECT_TRUE(ValidateTransfer(t).IsValid()) << ValidateTransfer(t).Message.toStdString();

    // With MPP the identifier goes into the INV field and the VAT parts add up.
    TPurchaseTransferInvoices mpp;
    // Half of 123 is paid, which brings 11.50 of VAT; with 46 from FV/2 paid in full the transfer
    // has 57.50.
    AddPurchaseTransferInvoice(mpp, MakePurchaseTransferInvoice(Purchase(1, "FV/1", "123", "23", true, KsefNumberOf(1)), Amount("61.50")));
    AddPurchaseTransferInvoice(mpp, MakePurchaseTransferInvoice(Purchase(2, "FV/2", "246", "46", true, KsefNumberOf(2)), Amount("246")));
    const TTransfer s = BuildCollectivePurchaseTransfer(Base(), mpp, {}, {}, kSupplierAccount, &provider);
    EXPECT_EQ(s.Kind, TTransferKind::tkSplitPayment);
    EXPECT_EQ(s.InvoiceNumber, id);
    EXPECT_EQ(s.VatAmount, Amount("57.50"));
    EXPECT_EQ(s.Title, QStringLiteral("Faktury: FV/1, FV/2"));
    EXPECT_LE(s.BankTitle().size(), 140);
}

TEST(PurchaseTransferTest, TheNotesOfManyInvoicesEndWithAnEllipsisWithinTheirLimit)
{
    // Forty numbers with their separators take 469 characters. Being outside KSeF they are all
    // mandatory, so the build is refused instead of cutting the list. No provider is needed, as
    // there is nothing to ask about.
    TPurchaseTransferInvoices list;
    for (int i = 1; i <= 40; ++i) {
        TPurchaseInvoice p = Purchase(i, "", "10", "0");
        p.Number = QStringLiteral("FV/%1/2026").arg(i);
        AddPurchaseTransferInvoice(list, MakePurchaseTransferInvoice(p, Amount("10")));
    }
    const QString message = MessageOf<EPurchaseTransferError>([&] { BuildCollectivePurchaseTransfer(Base(), list, {}, {}, kSupplierAccount, nullptr); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Numery faktur spoza KSeF ("))) << "forty numbers from outside KSeF do not fit the title";
    EXPECT_TRUE(message.endsWith(QStringLiteral("(140 znaków razem z początkiem „Faktury:”) - zapłać część faktur osobnym przelewem.")))
        << message.toStdString();

    // The same forty numbers, now covered by one identifier, are optional: the title is cut at 140
    // characters and the notes at 250, both ending with an ellipsis.
    TPurchaseTransferInvoices ksef;
    for (int i = 1; i <= 40; ++i) {
        TPurchaseInvoice p = Purchase(i, "", "10", "0", false, KsefNumberOf(i));
        p.Number = QStringLiteral("FV/%1/2026").arg(i);
        AddPurchaseTransferInvoice(ksef, MakePurchaseTransferInvoice(p, Amount("10")));
    }
    TFakeCollectiveIds provider;
    provider.Answer = CollectiveIdOf(kSupplierNip);
    const TTransfer t = BuildCollectivePurchaseTransfer(Base(), ksef, {}, {}, kSupplierAccount, &provider);
    EXPECT_TRUE(t.Notes.startsWith(QStringLiteral("Faktury zakupu FV/1/2026, FV/2/2026")));
    EXPECT_TRUE(t.Notes.endsWith(QStringLiteral(", ..."))) << t.Notes.toStdString();
    EXPECT_LE(t.Notes.size(), 250);
    EXPECT_LE(t.BankTitle().size(), 140);
    EXPECT_TRUE(t.Title.endsWith(QStringLiteral(", ...")));
}

} // namespace
