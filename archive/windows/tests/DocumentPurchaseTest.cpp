/*
 * Checks how a described scan becomes a purchase invoice, in two layers. The first tests call
 * PurchaseFromDocument and its helpers on values built in memory and compare header, lines and
 * notes. The later ones run CreatePurchaseFromDocument over a database: it looks for an existing
 * purchase, asks whether to link the scan to it, tries the KSeF source, and otherwise opens a new
 * invoice in the purchase list, whose save links the scan. Their fixture answers the dialogs and
 * counts how often the list is asked for, so a test can tell which branch was taken.
 */
#include "ArchiveTestSupport.h"

#include "archive/windows/uDocumentPurchase.h"
#include "archive/windows/uDocumentScanLink.h"
#include "purchases/windows/uPurchasesForm.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "ui/uAppDialogs.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Only the tax number and the kind vary; the rest is fixed so that the tests can name exact
// results. The scan was added on 5 March and the document is dated 10 March, so a result shows
// which of the two dates was used.
TArchiveDocument Described(const QString& ANip, TDocumentKind AKind = TDocumentKind::dkPurchaseInvoice)
{
    TArchiveDocument d;
    d.Id = 7;
    d.CompanyId = 1;
    d.FileName = QStringLiteral("skan.pdf");
    d.Kind = AKind;
    d.Number = QStringLiteral("FV/1/2025");
    d.DocumentDate = EncodeDate(2025, 3, 10);
    // The fraction is a time of day, 0.4 of a day being 9:36, as a real moment of adding would
    // have.
    d.AddedAt = EncodeDate(2025, 3, 5) + 0.4;
    d.ContractorNip = ANip;
    d.ContractorName = QStringLiteral("Lieferant GmbH");
    return d;
}

// Amounts come as text so that they are exact decimals. Quantity and unit are left as the struct
// sets them, which the fall-back test relies on.
TDocumentLineProposal Proposed(const QString& AName, const char* ANet, const QString& ARate = QString(), const char* AVat = "0")
{
    TDocumentLineProposal p;
    p.Name = AName;
    p.Net = Currency::FromString(QString::fromLatin1(ANet));
    p.Rate = ARate;
    p.Vat = Currency::FromString(QString::fromLatin1(AVat));
    // Gross is derived, so a proposal built here always adds up: 10.00 and 2.31 give 12.31.
    p.Gross = p.Net + p.Vat;
    return p;
}

TDocumentLinesProposal ProposalOf(const QList<TDocumentLineProposal>& ALines)
{
    TDocumentLinesProposal p;
    p.Source = TDocumentLinesSource::dlsTable;
    p.Lines = ALines;
    return p;
}

// AType decides how ATaxId is to be read, and the matching depends on it: the same digits stored
// as tiNip and as tiEuVat belong to different parties.
TContractor Contractor(int AId, TTaxIdType AType, const QString& ACountry, const QString& ATaxId, bool AActive = true)
{
    TContractor c;
    c.Id = AId;
    c.Name = QStringLiteral("Kontrahent %1").arg(AId);
    c.TaxIdType = AType;
    c.TaxIdCountry = ACountry;
    c.TaxId = ATaxId;
    c.IsActive = AActive;
    return c;
}

} // namespace

// Each stored contractor is offered alone, so an id of 0 means that this one was not matched. The
// scan's "DE 123-456-789" is split into the country DE and the number 123456789; an EU number
// matches with or without its prefix and with the country in either letter case.
TEST(DocumentPurchase, AForeignTaxIdGivesTheCountryTheNumberAndTheContractorInEitherStoredForm)
{
    struct TCase {
        TContractor Stored;
        int ExpectedId;
    };
    const TCase cases[] = {
        {Contractor(11, TTaxIdType::tiEuVat, QStringLiteral("DE"), QStringLiteral("DE123456789")), 11},
        {Contractor(12, TTaxIdType::tiEuVat, QStringLiteral("de"), QStringLiteral("123456789")), 12},
        {Contractor(13, TTaxIdType::tiNip, QString(), QStringLiteral("123456789")), 0}, // a Polish NIP is another party
        {Contractor(14, TTaxIdType::tiNone, QStringLiteral("DE"), QStringLiteral("123456789")), 0},
    };
    for (const TCase& c : cases) {
        const TPurchaseInvoice p = PurchaseFromDocument(Described(QStringLiteral("DE 123-456-789")), {c.Stored}, EncodeDate(2025, 3, 20), {});
        EXPECT_EQ(p.ContractorId, c.ExpectedId) << c.Stored.Id;
        EXPECT_EQ(p.SupplierCountry, QStringLiteral("DE")) << c.Stored.Id;
        // A match hands over the contractor's own spelling, DE123456789 for 11 and 123456789 for
        // 12. Without a match the number split from the scan is used, free of spaces and dashes.
        EXPECT_EQ(p.SupplierTaxId, c.ExpectedId ? c.Stored.TaxId : QStringLiteral("123456789")) << c.Stored.Id;
        // The transaction follows the country alone, so it is the same whether or not a contractor
        // was found.
        EXPECT_EQ(p.Transaction, TPurchaseTransaction::ptrServicesImportEu) << c.Stored.Id;
    }
    // An active contractor wins over an inactive one listed first.
    const TContractorList both = {Contractor(21, TTaxIdType::tiNip, QString(), QStringLiteral("5260250274"), false),
                                  Contractor(22, TTaxIdType::tiNip, QString(), QStringLiteral("526-025-02-74"))};
    // Both entries hold the same number, 21 as plain digits and 22 with dashes. Returning 22
    // therefore needs the dashes ignored, the PL prefix of the searched number dropped and the
    // active flag preferred to the order of the list.
    EXPECT_EQ(FindSupplierContractor(both, QStringLiteral("PL"), QStringLiteral("PL5260250274"))->Id, 22);
    // An empty number must find nobody, or a scan without a tax number would take over some
    // contractor's data.
    EXPECT_EQ(FindSupplierContractor(both, QString(), QString()), nullptr);

    QString country, number;
    // Ten bare digits are taken as a Polish number, so the country is filled in although the text
    // has none.
    SplitTaxId(QStringLiteral("5260250274"), country, number);
    EXPECT_EQ(country + u'|' + number, QStringLiteral("PL|5260250274"));
    // One letter is no country code: the text stays whole as the number. The variable still holds
    // PL from the call above, so the empty country also shows that the old value is cleared.
    SplitTaxId(QStringLiteral("X1"), country, number);
    EXPECT_EQ(country + u'|' + number, QStringLiteral("|X1"));
    // Greek VAT numbers start with EL while the ISO code is GR; the ISO form must count as an EU
    // country too.
    EXPECT_EQ(TransactionForCountry(QStringLiteral("GR")), TPurchaseTransaction::ptrServicesImportEu);
    EXPECT_EQ(TransactionForCountry(QStringLiteral("US")), TPurchaseTransaction::ptrServicesImport);
    EXPECT_EQ(TransactionForCountry(QString()), TPurchaseTransaction::ptrDomestic);
}

// With a foreign supplier the buyer accounts for the VAT, so the zero VAT on the scan is replaced
// by one computed from the net. "np I" becomes 23 and 10.50 gives 2.415, rounded to 2.42; a rate
// of 8 is kept and 0.50 gives 0.04.
TEST(DocumentPurchase, ReverseChargeLinesTakeThePolishRateWithVatFromTheNet)
{
    const TDocumentLinesProposal lines = ProposalOf({Proposed(QStringLiteral("Usługa"), "10.50", QStringLiteral("np I"), "0"),
                                                     Proposed(QString(), "0.50", QStringLiteral("8"), "0")});
    const TPurchaseInvoice p = PurchaseFromDocument(Described(QStringLiteral("DE123456789")), {}, 0, lines);
    ASSERT_EQ(p.Lines.size(), 2);
    EXPECT_EQ(p.Lines[0].Rate, QStringLiteral("23"));
    EXPECT_EQ(p.Lines[0].Vat, Currency::FromString(QStringLiteral("2.42")));
    EXPECT_EQ(p.Lines[1].Rate, QStringLiteral("8"));
    EXPECT_EQ(p.Lines[1].Vat, Currency::FromString(QStringLiteral("0.04")));
    // A line without a name is named after its position, counted from 1.
    EXPECT_EQ(p.Lines[1].Name, QStringLiteral("Pozycja 2 ze skanu"));
    EXPECT_EQ(p.Lines[1].Position, 2);
    EXPECT_TRUE(p.Notes.endsWith(QStringLiteral(" Pozycje z rozpoznanego tekstu - sprawdź z podglądem skanu."))) << p.Notes.toStdString();
    // The window notes are built from both the invoice and the proposal. Only the start of the
    // sentence is compared, up to the bracket.
    EXPECT_TRUE(PurchaseWindowNotes(p, lines).contains(QStringLiteral(" VAT nalicza nabywca (")));

    // Domestic: the proposed VAT stays; an empty rate follows the VAT.
    const TPurchaseInvoice pl = PurchaseFromDocument(
        Described(QStringLiteral("5260250274")), {}, 0,
        ProposalOf({Proposed(QStringLiteral("A"), "10.00", QString(), "2.31"), Proposed(QStringLiteral("B"), "10.00", QString(), "0")}));
    ASSERT_EQ(pl.Lines.size(), 2);
    // 2.31 on 10.00 is 23.1%, which is taken as the rate 23; no VAT at all gives "zw".
    EXPECT_EQ(pl.Lines[0].Rate + u'/' + pl.Lines[1].Rate, QStringLiteral("23/zw"));
    // 23% of 10.00 would be 2.30, so the odd 0.01 proves that the VAT was kept and not computed
    // again.
    EXPECT_EQ(pl.Lines[0].Vat, Currency::FromString(QStringLiteral("2.31")));
    EXPECT_EQ(pl.Transaction, TPurchaseTransaction::ptrDomestic);
}

// The unit price is the net divided by the quantity, rounded to two places: 10.00 / 3 gives 3.33.
// Where the scan gave no quantity or unit, the line falls back to 1 and "szt".
TEST(DocumentPurchase, QuantityUnitAndUnitPriceFallBacks)
{
    // No quantity is set here, so the unit price has to equal the whole net, 99.99.
    TDocumentLineProposal zero = Proposed(QStringLiteral("Towar"), "99.99", QStringLiteral("23"), "23.00");
    TDocumentLineProposal three = Proposed(QStringLiteral("Towar"), "10.00", QStringLiteral("23"), "2.30");
    three.Quantity = 3;
    // The spaces around the unit must be trimmed before it is stored.
    three.UnitName = QStringLiteral("  kg ");
    TDocumentLineProposal tie = Proposed(QStringLiteral("Drobne"), "0.25", QStringLiteral("23"), "0.06");
    tie.Quantity = 2;
    const TPurchaseInvoice p = PurchaseFromDocument(Described(QStringLiteral("5260250274")), {}, 0, ProposalOf({zero, three, tie}));
    ASSERT_EQ(p.Lines.size(), 3);
    EXPECT_DOUBLE_EQ(p.Lines[2].UnitNetPrice, 0.12); // 0.125, halves to even
    EXPECT_EQ(p.Lines[0].Quantity, 1);
    EXPECT_DOUBLE_EQ(p.Lines[0].UnitNetPrice, 99.99);
    EXPECT_EQ(p.Lines[0].UnitName, QStringLiteral("szt"));
    EXPECT_DOUBLE_EQ(p.Lines[1].UnitNetPrice, 3.33);
    EXPECT_EQ(p.Lines[1].UnitName, QStringLiteral("kg"));
    // The total adds the lines' gross amounts: 122.99 + 12.30 + 0.31.
    EXPECT_EQ(p.TotalGross, Currency::FromString(QStringLiteral("135.60")));
}

// On an insurance policy a line's name decides the cover its amount belongs to. One recognised
// cover gives one part with the whole net; a name with no known cover becomes other insurance.
TEST(DocumentPurchase, PolicyLinesGetTheirCover)
{
    struct TCase {
        const char* Name;
        bool HasPart;
        TPurchaseLinePartKind Kind;
    };
    // "OC + AC" names two covers and the line has one amount, so no part is made and the division
    // is left open. Its Kind is only a filler and is not compared.
    const TCase cases[] = {
        {"Składka OC", true, TPurchaseLinePartKind::plpOc},
        {"OC + AC", false, {}},
        {"Zielona karta", true, TPurchaseLinePartKind::plpGreenCard},
        {"Autocasco pojazdu", true, TPurchaseLinePartKind::plpAc},
        {"Szyby", true, TPurchaseLinePartKind::plpGlass},
        {"Opłata za polisę", true, TPurchaseLinePartKind::plpOtherInsurance},
        {"DOCENT", true, TPurchaseLinePartKind::plpOtherInsurance}, // "OC" inside a word is no cover
    };
    for (const TCase& c : cases) {
        const TPurchaseInvoice p = PurchaseFromDocument(Described(QStringLiteral("5260250274"), TDocumentKind::dkInsurancePolicy), {}, 0,
                                                        ProposalOf({Proposed(QString::fromUtf8(c.Name), "500.00", QStringLiteral("zw"))}));
        ASSERT_EQ(p.Lines.size(), 1);
        EXPECT_EQ(p.KsefMarker, TJpkKsefMarker::jkmOtherDocument);
        // This stops the test before Parts[0] is read from an empty list.
        ASSERT_EQ(p.Lines[0].Parts.size(), c.HasPart ? 1 : 0) << c.Name;
        if (c.HasPart) {
            EXPECT_EQ(p.Lines[0].Parts[0].Kind, c.Kind) << c.Name;
            EXPECT_EQ(p.Lines[0].Parts[0].Net, Currency::FromString(QStringLiteral("500.00")));
        }
    }
}

// Covers a document dated after it was added, one dated before, and one with no date. The day
// passed in, 1 April, may appear only in the last, where it gives the issue date.
TEST(DocumentPurchase, HeaderDatesKindNumberKsefAndNotes)
{
    TArchiveDocument later = Described(QStringLiteral("5260250274"));
    later.HasAmount = true;
    later.GrossAmount = Currency::FromString(QStringLiteral("1234.5"));
    later.Notes = QStringLiteral("pilne");
    TPurchaseInvoice p = PurchaseFromDocument(later, {}, EncodeDate(2025, 4, 1), {});
    EXPECT_EQ(p.IssueDate, EncodeDate(2025, 3, 10));
    EXPECT_EQ(p.ReceiptDate, EncodeDate(2025, 3, 10)) << "the document's date, not the day of the scan";
    EXPECT_EQ(p.Number, QStringLiteral("FV/1/2025"));
    EXPECT_EQ(p.KsefMarker, TJpkKsefMarker::jkmOutsideKsef);
    // The notes keep a fixed order: the source file, the amount read from the scan, then the
    // document's own note. The amount is there because the proposal has no lines to carry it.
    EXPECT_EQ(p.Notes, QStringLiteral("Ze skanu w archiwum dokumentów: skan.pdf. Kwota brutto ze skanu: 1 234,50 PLN - dodaj pozycje faktury. pilne"));

    TArchiveDocument earlier = Described(QStringLiteral("5260250274"), TDocumentKind::dkCorrectionInvoice);
    earlier.DocumentDate = EncodeDate(2025, 3, 1);
    earlier.KsefNumber = QStringLiteral("5265877635-20250626-010080DD2B5E-26");
    p = PurchaseFromDocument(earlier, {}, EncodeDate(2025, 4, 1), {});
    EXPECT_EQ(p.ReceiptDate, EncodeDate(2025, 3, 1)) << "added on 5 March, dated 1 March";
    EXPECT_EQ(p.Kind, TInvoiceKind::ikCorrection);
    // A KSeF number on the document changes the marker from jkmOutsideKsef, seen above, to
    // jkmKsefNumber.
    EXPECT_EQ(p.KsefMarker, TJpkKsefMarker::jkmKsefNumber);
    EXPECT_EQ(p.KsefNumber, earlier.KsefNumber);

    TArchiveDocument undated = Described(QString());
    undated.DocumentDate = 0;
    undated.AddedAt = 0;
    // The day is passed with a time of 0.7, which must be cut off: the issue date below is a whole
    // day.
    p = PurchaseFromDocument(undated, {}, EncodeDate(2025, 4, 1) + 0.7, {});
    EXPECT_EQ(p.IssueDate, EncodeDate(2025, 4, 1));
    EXPECT_EQ(p.ReceiptDate, 0) << "no date recognised: the receipt date is left for the user";
    EXPECT_EQ(p.SupplierCountry, QStringLiteral("PL"));
}

// Adds a purchase repository to the archive fixture, on the same connection and company, so that
// one test sees both the scan and its purchase. Dialogs are answered from Answer without showing a
// window.
class DocumentPurchaseFlowTest : public ArchiveServiceTest {
protected:
    void SetUp() override
    {
        // The base goes first because the repository is built on its connection and company.
        ArchiveServiceTest::SetUp();
        Purchases = std::make_unique<TPurchaseRepository>(&Db.Connection(), Company);
        Purchases->CreateSchema();
        // The handler reads Answer when a question is asked, so a test can change its mind between
        // two calls.
        SetAppDialogHandler([this](const TAppDialogOptions& AOptions) {
            Questions << AOptions.Message;
            return Answer;
        });
    }
    // The handler captured this fixture; left in place it would be called on a destroyed object by
    // the next dialog.
    void TearDown() override { SetAppDialogHandler(nullptr); }

    // Returns the scan as read back after its description was saved, so the state and the stored
    // fields are the real ones. The supplier is the same as in SavedPurchase; with equal numbers
    // the two count as one invoice.
    TArchiveDocument StoredScan(const QString& ANumber, const QString& AKsef = QString())
    {
        // The number in the content keeps two scans of one test apart.
        const qint32 id = AddOne(Company, NewFile(QStringLiteral("skan.pdf"), QByteArray("%PDF-1.4 test ") + ANumber.toUtf8()));
        TArchiveDocument d = Stored(id);
        d.Kind = TDocumentKind::dkPurchaseInvoice;
        d.Number = ANumber;
        d.DocumentDate = EncodeDate(2026, 2, 27);
        d.ContractorNip = QStringLiteral("5260250274");
        d.ContractorName = QStringLiteral("Dostawca sp. z o.o.");
        d.KsefNumber = AKsef;
        Service.Describe(d, false);
        return Stored(id);
    }
    // The receipt date, 28 February, differs from the issue date so that the question's text shows
    // which one it quotes. Save fills in the id that is returned.
    int SavedPurchase(const QString& ANumber)
    {
        TPurchaseInvoice p = NewPurchaseInvoice(Company, EncodeDate(2026, 2, 27));
        p.Number = ANumber;
        p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
        p.SupplierTaxId = QStringLiteral("5260250274");
        p.ReceiptDate = EncodeDate(2026, 2, 28);
        p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Currency::FromInt(100), Currency::FromInt(23), false)};
        Purchases->Save(p, QStringLiteral("jan"));
        return p.Id;
    }
    // The purchase list is passed as a function, so it is asked for only when a new invoice has to
    // be opened. This one counts the request and gives no list, which ends the flow with false.
    bool Create(const TArchiveDocument& ADocument, QString& AMessage, const TPurchaseKsefSourceFunc& ASource = {})
    {
        return CreatePurchaseFromDocument(&Db.Connection(), QStringLiteral("jan"), Company, ADocument, {}, [this] {
            ++WindowAsked;
            return nullptr;
        }, {}, AMessage, ASource, EncodeDate(2026, 3, 2));
    }

    std::unique_ptr<TPurchaseRepository> Purchases;
    QStringList Questions;
    int Answer = mrYes;
    // Stays 0 when the flow ended before it needed the purchase list.
    int WindowAsked = 0;
};

// The answer No must leave the scan as it was, which is why the same scan can be offered again and
// linked on Yes.
TEST_F(DocumentPurchaseFlowTest, AnExistingPurchaseIsLinkedOnYesAndNothingIsCreatedOnNo)
{
    const int purchaseId = SavedPurchase(QStringLiteral("FV/9/2026"));
    TArchiveDocument scan = StoredScan(QStringLiteral("FV/9/2026"));
    // The old text shows that the call clears the message even when it has nothing to report.
    QString message = QStringLiteral("stare");

    Answer = mrNo;
    EXPECT_FALSE(Create(scan, message));
    EXPECT_TRUE(message.isEmpty());
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], QStringLiteral("Faktura FV/9/2026 od Dostawca sp. z o.o. jest już w fakturach zakupu (wpływ 28.02.2026). "
                                           "Powiązać z nią skan zamiast tworzyć drugą fakturę?"));
    EXPECT_EQ(WindowAsked, 0);
    EXPECT_EQ(Stored(scan.Id).State, TDocumentState::dstDescribed);

    Answer = mrYes;
    EXPECT_TRUE(Create(scan, message));
    EXPECT_EQ(message, QStringLiteral("Skan skan.pdf powiązany z fakturą zakupu FV/9/2026 - dokument jest w programie."));
    EXPECT_EQ(Stored(scan.Id).State, TDocumentState::dstLinked);
    EXPECT_EQ(Stored(scan.Id).LinkId, purchaseId);
    EXPECT_EQ(Stored(scan.Id).LinkKind, QStringLiteral("faktura_zakupu"));
}

// The saved purchase has the same supplier as the scan, so a comparison of supplier and date alone
// would find it. Without a number no question may be asked, and the flow goes straight to the
// purchase list.
TEST_F(DocumentPurchaseFlowTest, ANewInvoiceNeedsThePurchaseListAndAScanWithoutNumberNeverMatches)
{
    SavedPurchase(QStringLiteral("FV/9/2026"));
    QString message;
    EXPECT_FALSE(Create(StoredScan(QString()), message));
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(WindowAsked, 1);
    EXPECT_EQ(message, QStringLiteral("Nie można otworzyć faktur zakupu."));

    TPurchaseInvoice blank = NewPurchaseInvoice(Company, EncodeDate(2026, 2, 27));
    blank.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
    TPurchaseInvoice existing;
    EXPECT_FALSE(FindExistingPurchase(*Purchases, blank, existing));
}

// LinkKsefPurchase returns 0 when nothing was linked. An exception from the source is turned into
// a note instead of being passed on; the message stays empty, as it reports only a finished link.
TEST_F(DocumentPurchaseFlowTest, AKsefSourceThatFailsLeavesANoteAndTheInvoiceGoesOn)
{
    const QString number = QStringLiteral("5265877635-20250626-010080DD2B5E-26");
    const TArchiveDocument scan = StoredScan(QStringLiteral("FV/10/2026"), number);
    QString message, note;
    EXPECT_EQ(LinkKsefPurchase(&Db.Connection(), QStringLiteral("jan"), Company, scan,
                               [] () -> IPurchaseKsefSourcePtr { throw std::runtime_error("brak sesji KSeF"); }, message, note),
              0);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(note, QStringLiteral("Faktury ") + number + QStringLiteral(" nie pobrano z KSeF: brak sesji KSeF"));

    // With no source at all the result is the same, but the note tells the user where to fetch the
    // invoice by hand.
    EXPECT_EQ(LinkKsefPurchase(&Db.Connection(), QStringLiteral("jan"), Company, scan, {}, message, note), 0);
    EXPECT_TRUE(note.endsWith(QStringLiteral(" Pobierz ją w oknie „Faktury z KSeF” - dodanie po numerze KSeF ją powiąże."))) << note.toStdString();

    // The flow goes on to the purchase list.
    EXPECT_FALSE(Create(scan, message, [] () -> IPurchaseKsefSourcePtr { throw std::runtime_error("brak sesji KSeF"); }));
    EXPECT_EQ(WindowAsked, 1);
}

// The list's Editor is replaced by a function that plays the user: it reads the status shown,
// fills in the amounts, saves and reports the new id to the scan link.
TEST_F(DocumentPurchaseFlowTest, ANewInvoiceOpensInThePurchaseListAndItsSaveLinksTheScan)
{
    const QString number = QStringLiteral("5265877635-20250626-010080DD2B5E-26");
    const TArchiveDocument scan = StoredScan(QStringLiteral("FV/11/2026"), number);
    TfrmPurchases list;
    TCompany company;
    company.Id = Company;
    company.ShortName = QStringLiteral("Firma testowa");
    list.Initialize(Purchases.get(), company, QStringLiteral("jan"), true, {}, {});
    QString notes;
    bool warning = false;
    TPurchaseInvoice opened;
    list.Editor = [&](TPurchaseInvoice& AInvoice) {
        notes = list.EditorStatus();
        warning = list.EditorStatusIsWarning();
        // The invoice has no id yet, so its scan is looked up under 0.
        EXPECT_TRUE(list.EditorScans() && list.EditorScans()->HasScan(0));
        // What the user types in the purchase window before saving.
        AInvoice.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Currency::FromInt(100), Currency::FromInt(23), false)};
        Purchases->Save(AInvoice, QStringLiteral("jan"));
        opened = AInvoice;
        // This must follow Save, which gives the invoice its id; the scan is linked to that id.
        list.EditorScans()->Saved(AInvoice.Id);
        return true;
    };
    QString message;
    EXPECT_TRUE(CreatePurchaseFromDocument(
        &Db.Connection(), QStringLiteral("jan"), Company, scan, {}, [&] { return &list; },
        [this](int AId) { return std::make_shared<TDocumentScanLink>(&Service, false, Company, QStringLiteral("faktura_zakupu"), AId); },
        message, [] () -> IPurchaseKsefSourcePtr { throw std::runtime_error("brak sesji KSeF"); }, EncodeDate(2026, 3, 2)));
    EXPECT_TRUE(notes.startsWith(QStringLiteral("Faktury ") + number + QStringLiteral(" nie pobrano z KSeF: brak sesji KSeF"))) << notes.toStdString();
    EXPECT_TRUE(warning);
    EXPECT_EQ(opened.Number, QStringLiteral("FV/11/2026"));
    // The number printed on the scan is kept although the invoice itself could not be fetched.
    EXPECT_EQ(opened.KsefMarker, TJpkKsefMarker::jkmKsefNumber);
    EXPECT_EQ(message, QStringLiteral("Zapisano fakturę zakupu FV/11/2026. Skan jest w programie."));
    EXPECT_EQ(Stored(scan.Id).State, TDocumentState::dstLinked);
    EXPECT_EQ(Stored(scan.Id).LinkId, opened.Id);
}

// Neither scan has a KSeF number, so only the amounts decide. Lines of 100 + 23 equal the scan's
// 123 and give plain notes; the same amount with no lines gives a warning.
TEST_F(DocumentPurchaseFlowTest, TheNotesAreAWarningUnlessTheLinesMatchTheAmountAndKsefHadNothingToSay)
{
    TfrmPurchases list;
    TCompany company;
    company.Id = Company;
    company.ShortName = QStringLiteral("Firma testowa");
    list.Initialize(Purchases.get(), company, QStringLiteral("jan"), true, {}, {});
    bool warning = false;
    list.Editor = [&](TPurchaseInvoice&) {
        warning = list.EditorStatusIsWarning();
        // The user closes the window without saving, so the flow must report false and the list
        // can serve the next case.
        return false;
    };
    struct TCase {
        const char* Number;
        bool WithMatchingLines;
        bool Warning;
    };
    const TCase cases[] = {{"FV/21/2026", true, false}, {"FV/22/2026", false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Number);
        TArchiveDocument scan = StoredScan(QString::fromLatin1(c.Number));
        scan.HasAmount = true;
        scan.GrossAmount = Currency::FromInt(123);
        Service.Describe(scan, false);
        if (c.WithMatchingLines) {
            TDocumentLineProposal line;
            line.Name = QStringLiteral("Usługa");
            line.Quantity = 1;
            line.Rate = QStringLiteral("23");
            line.Net = Currency::FromInt(100);
            line.Vat = Currency::FromInt(23);
            line.Gross = Currency::FromInt(123);
            Service.SaveLines(Stored(scan.Id), {line});
        }
        // Starting from the opposite value makes the case fail if the editor is never opened.
        warning = !c.Warning;
        QString message;
        EXPECT_FALSE(CreatePurchaseFromDocument(&Db.Connection(), QStringLiteral("jan"), Company, Stored(scan.Id), {}, [&] { return &list; },
                                                {}, message, {}, EncodeDate(2026, 3, 2)));
        EXPECT_EQ(warning, c.Warning);
    }
}
