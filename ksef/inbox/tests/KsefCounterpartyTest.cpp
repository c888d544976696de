// Counterparties of KSeF invoices: new contractors planned and imported with what the registries answer, and
// the suppliers of received purchases checked (VAT status, accounts on the white list) against the inbox item.

#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/register/uContractorRepository.h"
#include "contractors/registries/uOnlineRegistryService.h"
#include "ksef/inbox/tests/KsefInboxTestSupport.h"
#include "ksef/inbox/uKsefContractorImport.h"
#include "ksef/inbox/uKsefSupplierCheck.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseSupplier.h"

#include <QMap>
#include <QRegularExpression>

namespace {

// Wherever a test puts an account on the white list it is this one, so an invoice that prints the
// second number carries an unlisted account.
const QString kAccountA = QStringLiteral("61109010140000071219812874");
const QString kAccountB = QStringLiteral("27114020040000300201355387");

// The white list as the test sets it: subjects by NIP, or a failure of every query.
class TStubWhiteList : public IVatWhiteListClient {
public:
    // A single query goes through the list query, so it shares its failure; value(0) hands back
    // the one entry made for the NIP.
    TVatWhiteListEntry SearchByNip(const QString& ANip, TDateTime ADay) override { return SearchByNips({ANip}, ADay).value(0); }
    // Answers one entry per asked NIP, in the order asked. A set Failure throws before anything is
    // answered, so a caller gets no partial list.
    TVatWhiteListEntries SearchByNips(const QStringList& ANips, TDateTime) override
    {
        if (!Failure.isEmpty())
            throw ERegistryServiceError(Failure);
        Asked << ANips;
        TVatWhiteListEntries r;
        for (const QString& nip : ANips) {
            // A NIP that no test added yields a default entry that carries just its number; the
            // answer therefore keeps the length of the question.
            TVatWhiteListEntry e = Subjects.value(nip);
            e.Nip = nip;
            r << e;
        }
        return r;
    }
    // Registers a subject as found, with a name and request id made from the NIP, for example
    // WL-7251801126. A second call with the same NIP replaces the first entry.
    void Add(const QString& ANip, TVatListStatus AStatus, const QStringList& AAccounts)
    {
        TVatWhiteListEntry e;
        e.Found = true;
        e.Status = AStatus;
        e.Name = QStringLiteral("Podmiot ") + ANip;
        e.AccountNumbers = AAccounts;
        e.RequestId = QStringLiteral("WL-") + ANip;
        Subjects.insert(ANip, e);
    }
    // Public so that a test can change one entry after Add, or create one with just an Error,
    // which makes a single NIP fail while the rest of the query is answered.
    QMap<QString, TVatWhiteListEntry> Subjects;
    QString Failure;
    QList<QStringList> Asked;
};

// Unlike the white list stub, this one leaves an unknown NIP out of the answer altogether: two
// NIPs asked with one known give a list of one entity.
class TStubRegon : public IRegonClient {
public:
    TRegonEntities SearchByNip(const QString& ANip) override
    {
        return Entities.contains(ANip) ? TRegonEntities{Entities.value(ANip)} : TRegonEntities{};
    }
    TRegonEntities SearchByNips(const QStringList& ANips) override
    {
        TRegonEntities r;
        for (const QString& nip : ANips)
            r << SearchByNip(nip);
        return r;
    }
    QMap<QString, TRegonEntity> Entities;
};

// Adds the contractor register and the check history to the inbox fixture, on the same database
// connection and company, so a test can follow an invoice from the inbox to a saved contractor and
// its recorded checks.
class KsefCounterpartyTest : public KsefInboxFixture {
protected:
    void SetUp() override
    {
        KsefInboxFixture::SetUp();
        Contractors.CreateSchema();
        History.CreateSchema();
    }

    // The official example as bought from ASellerNip, in ACurrency, with the accounts printed on it.
    static QByteArray PurchaseFile(const QString& ANumber, const QString& ASellerNip, const QStringList& AAccounts = {},
                                   const QString& ACurrency = QStringLiteral("PLN"))
    {
        // The file is made by text replacement in the sample invoice. A replacement that finds
        // nothing changes nothing and reports nothing, so these literals must match the sample's
        // text exactly, tags included.
        QString xml = QString::fromUtf8(InvoiceFile(ANumber));
        xml.replace(QStringLiteral("<NIP>9999999999</NIP>"), QStringLiteral("<NIP>") + ASellerNip + QStringLiteral("</NIP>"));
        xml.replace(QStringLiteral("<KodWaluty>PLN</KodWaluty>"), QStringLiteral("<KodWaluty>") + ACurrency + QStringLiteral("</KodWaluty>"));
        QString accounts;
        // Without accounts the string stays empty and the last replacement puts back what it
        // found. With two accounts two RachunekBankowy elements follow each other.
        for (const QString& a : AAccounts)
            accounts += QStringLiteral("<RachunekBankowy><NrRB>") + a + QStringLiteral("</NrRB></RachunekBankowy>");
        // The accounts go directly behind FormaPlatnosci, so they land inside the same parent
        // element as the payment form.
        xml.replace(QStringLiteral("<FormaPlatnosci>6</FormaPlatnosci>"), QStringLiteral("<FormaPlatnosci>6</FormaPlatnosci>") + accounts);
        return xml.toUtf8();
    }
    // The company's own sale to a buyer identified by ABuyerId (the whole DaneIdentyfikacyjne content but the name).
    static QByteArray SaleFile(const QString& ANumber, const QString& ABuyerId)
    {
        QString xml = QString::fromUtf8(InvoiceFile(ANumber));
        // The company becomes the seller, so from here on its NIP may stand for both parties of
        // the sample: the next step has to tell them apart by more than the number.
        xml.replace(QStringLiteral("<NIP>9999999999</NIP>"), QStringLiteral("<NIP>5265877635</NIP>"));
        // Matches the company's NIP only where the buyer's name, starting with F.H.U., follows, so
        // the seller keeps its number. The captured part, blanks and name start, is put back by
        // \1. ABuyerId is part of the replacement pattern, so a backslash followed by a digit in
        // it would be read as a group reference.
        xml.replace(QRegularExpression(QStringLiteral("<NIP>5265877635</NIP>(\\s*<Nazwa>F\\.H\\.U\\.)")), ABuyerId + QStringLiteral("\\1"));
        return xml.toUtf8();
    }
    // Metadata of an invoice bought by the company. ADaysAgo sets the age that newest-first rules
    // work on; tests of a sale overwrite the buyer fields afterwards.
    static TKsefInvoiceMetadata Metadata(int ASerial, const QString& ANumber, const QString& ASellerNip, int ADaysAgo,
                                         const QString& AGross = QStringLiteral("2051.00"), const QString& ACurrency = QStringLiteral("PLN"))
    {
        TKsefInvoiceMetadata m;
        const QDateTime at = DaysAgo(ADaysAgo);
        // The number is built from the seller, the day and the serial, so two invoices of one
        // seller on one day need different serials to count as two.
        m.KsefNumber = InboxKsefNumber(ASellerNip, at.date(), ASerial);
        m.InvoiceNumber = ANumber;
        // The time of day is dropped here and the three dates are made equal, so invoices differ
        // in age by whole days.
        m.IssueDate = EncodeDate(at.date().year(), at.date().month(), at.date().day());
        m.InvoicingDate = m.PermanentStorageDate = m.IssueDate;
        m.SellerNip = ASellerNip;
        m.SellerName = QStringLiteral("Sprzedawca ") + ASellerNip;
        m.BuyerIdType = QStringLiteral("Nip");
        m.BuyerId = QStringLiteral("5265877635");
        m.BuyerName = QStringLiteral("Firma testowa");
        m.GrossAmount = Currency::FromString(AGross);
        m.CurrencyCode = ACurrency;
        m.FormCode = QStringLiteral("FA");
        m.FormSystemCode = QStringLiteral("FA (3)");
        return m;
    }
    // Invoices put into the inbox as a synchronisation would (files taken in where they read).
    void Put(TKsefInboxKind AKind, const TKsefInvoiceMetadata& AMetadata, const QByteArray& AFile = {})
    {
        // Each call is a complete synchronisation of its own with one invoice in it. The start 30
        // days back leaves room for the ages the tests use, at most 9 days.
        const TKsefSyncPlan plan = Inbox.PlanSync(QStringLiteral("PROD"), UtcDaysAgo(30), 60);
        TKsefSyncFetch fetch;
        fetch.Found[KsefKindIndex(AKind)] << AMetadata;
        // Without a file the inbox knows the invoice from its metadata alone, which is how the
        // tests get an item that has no address or accounts to read.
        if (!AFile.isEmpty())
            fetch.Files << TKsefFetchedFile{AMetadata.KsefNumber, AFile};
        const TKsefSyncResult r = Inbox.ApplySync(plan, fetch, QStringLiteral("jan"));
        // Exactly one new invoice must result, so a reused KSeF number shows up here. A fatal
        // assertion in a helper ends the helper and not the test that called it; the test goes on
        // with the invoice absent.
        ASSERT_EQ(r.NewInvoices, 1) << r.Messages.join(u'\n').toStdString();
    }
    // Gives the id of the first item with this invoice number, whether sale or purchase, and 0
    // when there is none. The numbers used within a test must therefore differ.
    int InboxIdOf(const QString& AInvoiceNumber)
    {
        for (const TKsefInboxItem& i : Inbox.List(QStringLiteral("PROD")))
            if (i.Metadata.InvoiceNumber == AInvoiceNumber)
                return i.Id;
        return 0;
    }
    // Saves a Polish contractor with a full address. The tax id is what the plans match on, so the
    // name may differ from the one on the invoice.
    void AddContractor(const QString& ANip, const QString& AName)
    {
        TContractor c;
        InitContractor(c);
        c.Name = c.ShortName = AName;
        c.TaxIdCountry = QStringLiteral("PL");
        c.TaxId = ANip;
        c.Address.Line1 = QStringLiteral("ul. Krótka 2");
        c.Address.Line2 = QStringLiteral("00-001 Warszawa");
        Contractors.Save(c, QStringLiteral("test"));
    }
    // Queries the registries for items put together by hand. ARegon decides both whether the
    // service has a REGON client and whether REGON is asked, so the two cannot disagree; the white
    // list is there in either case.
    TContractorRegistryBatch Batch(const TContractorCheckItems& AItems, bool ARegon)
    {
        TOnlineRegistryService service(ARegon ? Regon : nullptr, WhiteList, nullptr, nullptr);
        return RunRegistryBatch(AItems, service, QString(), ARegon, false);
    }
    // Joins invoice number and tax id, as in FZ/NEW=7251801126, so one comparison shows both who
    // was planned and which invoice it was taken from.
    static QStringList Names(const TKsefContractorCandidates& ACandidates)
    {
        QStringList r;
        for (const TKsefContractorCandidate& c : ACandidates)
            r << c.InvoiceNumber + u'=' + c.Contractor.TaxId;
        return r;
    }

    // The base fixture is constructed before these members, so its database and company already
    // exist when the two repositories take them.
    TContractorRepository Contractors{&Db.Connection(), Company};
    TContractorCheckHistory History{&Db.Connection(), Company};
    // Shared ownership lets a service and the test hold the same stub: a Failure or an entry set
    // after the service was built still shapes its next answer.
    std::shared_ptr<TStubWhiteList> WhiteList = std::make_shared<TStubWhiteList>();
    std::shared_ptr<TStubRegon> Regon = std::make_shared<TStubRegon>();
    // A fixed moment for the checks, so what is recorded does not depend on when the test runs.
    const TDateTime Now = EncodeDateTime(2026, 3, 10, 12, 0, 0, 0);
};

} // namespace

// The counterparty is the seller of a purchase and the buyer of a sale. The cases give that party
// through the file or the metadata, and the last one gives no usable tax id at all.
TEST_F(KsefCounterpartyTest, CandidateComesFromTheFileElseFromTheMetadata)
{
    struct TCase {
        const char* Name;
        TKsefInboxKind Kind;
        QString BuyerIdType, BuyerId;
        QByteArray File;
        bool HasTaxId;
        QString Key;
        QString Address;
    };
    // The key reads type, country and number. In the third case the type is written in small
    // letters and the id is PL 725-180-11-26; the prefix, blanks and dashes must go, leaving
    // 0|PL|7251801126. The EU buyer has type 1, and DE moves from the id into the country.
    const QList<TCase> cases = {
        {"purchase from the file", TKsefInboxKind::kikPurchase, {}, {}, PurchaseFile(QStringLiteral("F/1"), QStringLiteral("7251801126"), {kAccountA}),
         true, QStringLiteral("0|PL|7251801126"), QStringLiteral("ul. Kwiatowa 1 m. 2")},
        {"sale to an EU VAT buyer", TKsefInboxKind::kikSales, QStringLiteral("UE"), QStringLiteral("DE123456789"),
         SaleFile(QStringLiteral("F/1"), QStringLiteral("<KodUE>DE</KodUE><NrVatUE>123456789</NrVatUE>")), true, QStringLiteral("1|DE|123456789"),
         QStringLiteral("ul. Polna 1")},
        {"sale, NIP in the metadata with PL, blanks and dashes", TKsefInboxKind::kikSales, QStringLiteral("nip"), QStringLiteral("PL 725-180-11-26"),
         {}, true, QStringLiteral("0|PL|7251801126"), QString()},
        {"sale, other id and an unreadable file", TKsefInboxKind::kikSales, QStringLiteral("Other"), QStringLiteral("X-1"),
         QByteArray("<Faktura>nie"), false, {}, QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TKsefInboxItem item;
        item.Kind = c.Kind;
        item.Metadata = Metadata(1, QStringLiteral("F/1"), QStringLiteral("7251801126"), 1);
        // The case's buyer replaces the default one. For the purchase both fields are empty, so a
        // candidate can come about there only from the seller's side.
        item.Metadata.BuyerIdType = c.BuyerIdType;
        item.Metadata.BuyerId = c.BuyerId;
        // The blanks at both ends are there to be trimmed, which the name check at the end of the
        // loop relies on.
        item.Metadata.BuyerName = QStringLiteral("  Nabywca z metadanych ");
        TKsefContractorCandidate candidate;
        EXPECT_EQ(CandidateFromInboxItem(item, QString::fromUtf8(c.File), candidate), c.HasTaxId);
        // When no tax id was found, the return value is the whole result; the candidate's fields
        // are not compared.
        if (!c.HasTaxId)
            continue;
        EXPECT_EQ(ContractorCandidateKey(candidate), c.Key);
        EXPECT_EQ(candidate.Contractor.Address.Line1, c.Address);
        EXPECT_EQ(candidate.Contractor.Source, TContractorSource::csKsef);
        EXPECT_EQ(candidate.Contractor.Notes,
                  Format(QStringLiteral("Dodany z faktury %s F/1 z KSeF (%s)."),
                         c.Kind == TKsefInboxKind::kikSales ? QStringLiteral("sprzedaży") : QStringLiteral("zakupu"), item.Metadata.KsefNumber));
        // Just the case without a file can show that the name is taken from the metadata, so the
        // comparison is limited to it.
        if (c.File.isEmpty()) {
            EXPECT_EQ(candidate.Contractor.Name, QStringLiteral("Nabywca z metadanych"));
        }
    }
}

// Five invoices come down to three results: two of a new seller make one candidate, two of a
// registered seller count as one existing, and the sale whose buyer has no number counts as one
// without a tax id.
TEST_F(KsefCounterpartyTest, PlanTakesACounterpartyOnceFromItsNewestInvoiceAndCountsTheKnown)
{
    const QString known = QStringLiteral("5260250274");
    const QString fresh = QStringLiteral("7251801126");
    AddContractor(known, QStringLiteral("Znany sp. z o.o."));
    Put(TKsefInboxKind::kikPurchase, Metadata(1, QStringLiteral("FZ/OLD"), fresh, 9), PurchaseFile(QStringLiteral("FZ/OLD"), fresh));
    Put(TKsefInboxKind::kikPurchase, Metadata(2, QStringLiteral("FZ/NEW"), fresh, 2), PurchaseFile(QStringLiteral("FZ/NEW"), fresh));
    Put(TKsefInboxKind::kikPurchase, Metadata(3, QStringLiteral("FZ/K1"), known, 3));
    Put(TKsefInboxKind::kikPurchase, Metadata(4, QStringLiteral("FZ/K2"), known, 4));
    // The seller is the company itself and the buyer has type Brak with an empty id. As there is
    // no file either, nothing is left to take a NIP from.
    TKsefInvoiceMetadata noNip = Metadata(5, QStringLiteral("FV/X"), QStringLiteral("5265877635"), 5);
    noNip.BuyerIdType = QStringLiteral("Brak");
    noNip.BuyerId.clear();
    Put(TKsefInboxKind::kikSales, noNip);

    const TKsefContractorPlan plan = PlanKsefContractors(Inbox, QStringLiteral("PROD"), Contractors);
    EXPECT_EQ(Names(plan.Candidates), QStringList{QStringLiteral("FZ/NEW=") + fresh}) << "one candidate, from the newer invoice";
    EXPECT_EQ(plan.Existing, 1) << "the second invoice of a known counterparty counts nowhere";
    EXPECT_EQ(plan.NoTaxId, 1);
}

// Four sellers take four ways: one is complete in its file, one has no address anywhere, one
// enters the register between plan and import, and one has its address in REGON alone. Two are
// created, one is existing and one is skipped.
TEST_F(KsefCounterpartyTest, ImportSavesWhatTheRegistriesAnswerAndSkipsWhatItCannot)
{
    const QString withFile = QStringLiteral("7251801126");
    const QString noAddress = QStringLiteral("5213017228");
    const QString raced = QStringLiteral("5260250274");
    const QString fromRegon = QStringLiteral("9542751368");
    Put(TKsefInboxKind::kikPurchase, Metadata(1, QStringLiteral("FZ/1"), withFile, 1),
        PurchaseFile(QStringLiteral("FZ/1"), withFile, {kAccountA, kAccountB}));
    Put(TKsefInboxKind::kikPurchase, Metadata(2, QStringLiteral("FZ/2"), noAddress, 2));
    Put(TKsefInboxKind::kikPurchase, Metadata(3, QStringLiteral("FZ/3"), raced, 3), PurchaseFile(QStringLiteral("FZ/3"), raced));
    Put(TKsefInboxKind::kikPurchase, Metadata(4, QStringLiteral("FZ/4"), fromRegon, 4));
    // One of the two accounts printed on this invoice is listed. Both are expected to be saved all
    // the same, so being listed is no condition for storing an account.
    WhiteList->Add(withFile, TVatListStatus::vlsActive, {kAccountA});
    WhiteList->Add(fromRegon, TVatListStatus::vlsExempt, {});
    TRegonEntity e;
    e.Nip = fromRegon;
    e.Regon = QStringLiteral("123456785");
    e.Name = QStringLiteral("Z REGON sp. z o.o.");
    e.EntityType = QStringLiteral("P");
    e.Address.Street = QStringLiteral("ul. Długa");
    e.Address.BuildingNo = QStringLiteral("7");
    e.Address.PostalCode = QStringLiteral("90-001");
    e.Address.City = QStringLiteral("Łódź");
    Regon->Entities.insert(fromRegon, e);

    TKsefContractorPlan plan = PlanKsefContractors(Inbox, QStringLiteral("PROD"), Contractors);
    ASSERT_EQ(plan.Candidates.size(), 4);
    CheckCandidatesInFile(plan.Candidates, nullptr);
    TOnlineRegistryService service(Regon, WhiteList, nullptr, nullptr);
    const TContractorRegistryBatch batch = CheckCandidatesInRegistries(plan, service, QStringLiteral("5265877635"));
    // The plan is not made again after this, so the import has to look into the register itself
    // when it comes to this candidate.
    AddContractor(raced, QStringLiteral("Dodany w międzyczasie")); // another user, between plan and import

    const TKsefContractorImportResult r = ImportKsefContractors(plan, batch, Contractors, Now, &History, QStringLiteral("jan"));
    EXPECT_EQ(r.Created, 2) << r.Messages.join(u'\n').toStdString();
    EXPECT_EQ(r.Existing, 1) << "the contractor added since the plan is not saved twice";
    EXPECT_EQ(r.Skipped, 1);
    EXPECT_EQ(r.RegonFilled, 1);
    // The statuses counted are those of the two created contractors, one active and one exempt.
    // The exempt one is also the single entry under not active.
    EXPECT_EQ(r.VatChecked, 2);
    EXPECT_EQ(r.VatNotActive, 1);
    EXPECT_EQ(r.Accounts, 2);
    EXPECT_TRUE(r.Messages.join(u'\n').contains(QStringLiteral(": brak adresu na fakturze FZ/2 i w REGON - dodaj kontrahenta w kartotece.")))
        << r.Messages.join(u'\n').toStdString();
    EXPECT_TRUE(r.Messages.join(u'\n').contains(QStringLiteral(": status VAT - Podatnik zwolniony z VAT.")));
    EXPECT_EQ(ContractorImportSummary(r),
              QStringLiteral("Nowi kontrahenci w kartotece: 2, już w kartotece: 1, status VAT sprawdzony: 2 (w tym nie są czynnymi "
                             "podatnikami VAT: 1), znalezieni w REGON: 1, rachunki bankowe: 2, pominięci: 1."));

    TContractor saved;
    ASSERT_TRUE(Contractors.FindByTaxId(TTaxIdType::tiNip, QStringLiteral("PL"), fromRegon, saved));
    // Street and building number from REGON are joined into the first address line, ul. Długa and
    // 7 giving ul. Długa 7.
    EXPECT_EQ(saved.Address.Line1, QStringLiteral("ul. Długa 7"));
    EXPECT_EQ(saved.Source, TContractorSource::csKsef);
    EXPECT_FALSE(Contractors.FindByTaxId(TTaxIdType::tiNip, QStringLiteral("PL"), noAddress, saved));
    ASSERT_TRUE(Contractors.FindByTaxId(TTaxIdType::tiNip, QStringLiteral("PL"), withFile, saved));
    EXPECT_EQ(Contractors.GetBankAccounts(saved.Id).size(), 2);
    // The VAT status and both accounts were recorded, with no document.
    const TContractorChecks checks = History.ForTaxId(withFile, QString());
    EXPECT_EQ(checks.size(), 3);

    // A registry failure is reported; with nothing new the summary has only the counts that are not zero.
    WhiteList->Failure = QStringLiteral("Serwis niedostępny.");
    const TKsefContractorPlan again = PlanKsefContractors(Inbox, QStringLiteral("PROD"), Contractors);
    // Of the four sellers three are now in the register: two from the import and one added by
    // hand. They form the plan's Existing.
    EXPECT_EQ(again.Candidates.size(), 1) << "only the one without an address";
    const TKsefContractorImportResult none =
        ImportKsefContractors(again, CheckCandidatesInRegistries(again, service, QString()), Contractors, Now, &History, QStringLiteral("jan"));
    EXPECT_TRUE(none.Messages.contains(QStringLiteral("Rejestry: Serwis niedostępny."))) << none.Messages.join(u'\n').toStdString();
    // The import carries the plan's three existing contractors into its own count. The parts for
    // VAT, REGON and accounts are zero and drop out, while the number of new contractors is
    // printed even as 0.
    EXPECT_EQ(ContractorImportSummary(none), QStringLiteral("Nowi kontrahenci w kartotece: 0, już w kartotece: 3, pominięci: 1."));
}

// A warning needs both an account missing from the white list and an amount above PLN 15 000,00.
// An amount that could not be converted is treated as if it were above.
TEST_F(KsefCounterpartyTest, SupplierWarningFollowsStatusAccountsAndTheAmountInPln)
{
    const QString nip = QStringLiteral("7251801126");
    WhiteList->Add(nip, TVatListStatus::vlsActive, {kAccountA});
    struct TCase {
        const char* Name;
        QString Gross;
        QString Currency;
        QStringList Accounts;
        bool Warning;
    };
    // The first two cases sit one grosz apart on either side of the limit. In the third, EUR 10.00
    // has no rate, so its PLN value is -1.00 and the unlisted second account is enough to warn.
    const QList<TCase> cases = {
        {"PLN 15 000,00 to an unlisted account", QStringLiteral("15000.00"), QStringLiteral("PLN"), {kAccountB}, false},
        {"PLN 15 000,01 to an unlisted account", QStringLiteral("15000.01"), QStringLiteral("PLN"), {kAccountB}, true},
        {"EUR without a rate, one account unlisted", QStringLiteral("10.00"), QStringLiteral("EUR"), {kAccountA, kAccountB}, true},
        {"EUR without a rate, every account listed", QStringLiteral("10.00"), QStringLiteral("EUR"), {kAccountA}, false},
        {"PLN 20 000,00 to a listed account", QStringLiteral("20000.00"), QStringLiteral("PLN"), {kAccountA}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TContractor supplier;
        ASSERT_TRUE(SupplierFromInvoiceXml(QString::fromUtf8(PurchaseFile(QStringLiteral("F/1"), nip, c.Accounts, c.Currency)), supplier));
        TKsefSupplierPlan plan;
        TKsefSupplierInvoice invoice;
        invoice.InboxId = 1;
        invoice.InvoiceNumber = QStringLiteral("F/1");
        // The amount is set on the planned invoice and not written into the file; from the file
        // the supplier takes its name, NIP and accounts.
        invoice.Gross = Currency::FromString(c.Gross);
        invoice.CurrencyCode = c.Currency;
        invoice.GrossPln = PlnAmountOf({}, c.Currency, Now, invoice.Gross);
        invoice.Original = supplier;
        plan.Invoices << invoice;
        plan.Checks << TContractorCheckItem{supplier, false, false};
        // No history and no register are passed, so the run yields counts and messages without
        // recording anything.
        const TKsefSupplierResult r = ApplySupplierCheck(plan, Batch(plan.Checks, false), nullptr, QStringLiteral("jan"), Now, nullptr);
        EXPECT_EQ(r.Checked, 1);
        EXPECT_EQ(r.Warnings, c.Warning ? 1 : 0) << r.Messages.join(u'\n').toStdString();
        if (c.Warning) {
            EXPECT_TRUE(r.Messages.value(0).startsWith(QStringLiteral("F/1 (ABC AGD sp. z o. o.): UWAGA: ")));
        }
    }
    // The PLN value: the amount itself for PLN, the function's answer otherwise, -1.00 without one or when it fails.
    const Currency hundred = Currency::FromInt(100);
    // Despite the name this returns the converted amount and not a rate: 100.00 in EUR gives
    // 425.00. It compares the code exactly and throws for others, so the calls below also show
    // that the code arrives trimmed and in capitals.
    const TPlnAmountFunc rate = [](const QString& ACode, TDateTime, Currency AGross) {
        if (ACode != QStringLiteral("EUR"))
            throw Exception(QStringLiteral("Brak kursu."));
        return Currency::Multiply(AGross, Currency::FromString(QStringLiteral("4.25")), TRoundingMode::HalfAwayFromZero);
    };
    // If PLN were passed on to the function it would throw and the result would be -1.00; getting
    // 100.00 back shows that it is not asked.
    EXPECT_EQ(PlnAmountOf(rate, QStringLiteral(" pln "), Now, hundred), hundred);
    EXPECT_EQ(PlnAmountOf(rate, QStringLiteral(" eur"), Now, hundred), Currency::FromInt(425));
    EXPECT_EQ(PlnAmountOf(rate, QStringLiteral("USD"), Now, hundred), Currency::FromInt(-1));
    EXPECT_EQ(PlnAmountOf({}, QStringLiteral("EUR"), Now, hundred), Currency::FromInt(-1));
}

// Four invoices are put in and two get planned: the sale is passed over and the purchase without a
// file is counted apart. One of the two planned gets a record, and that decides what the second
// run takes.
TEST_F(KsefCounterpartyTest, SupplierCheckIsRecordedAgainstTheItemAndARunKeepsToTheUnchecked)
{
    const QString checkedNip = QStringLiteral("7251801126");
    const QString unknownNip = QStringLiteral("5213017228");
    Put(TKsefInboxKind::kikPurchase, Metadata(1, QStringLiteral("FZ/1"), checkedNip, 1, QStringLiteral("100.00")),
        PurchaseFile(QStringLiteral("FZ/1"), checkedNip, {kAccountA}));
    Put(TKsefInboxKind::kikPurchase, Metadata(2, QStringLiteral("FZ/2"), unknownNip, 2), PurchaseFile(QStringLiteral("FZ/2"), unknownNip));
    Put(TKsefInboxKind::kikPurchase, Metadata(3, QStringLiteral("FZ/3"), unknownNip, 3)); // no file
    Put(TKsefInboxKind::kikSales, Metadata(4, QStringLiteral("FV/4"), QStringLiteral("5265877635"), 4),
        SaleFile(QStringLiteral("FV/4"), QStringLiteral("<NIP>7251801126</NIP>")));
    AddContractor(checkedNip, QStringLiteral("Dostawca w kartotece"));
    WhiteList->Add(checkedNip, TVatListStatus::vlsActive, {kAccountA});
    // The white list fails for the other NIP alone: no status, no record.
    WhiteList->Subjects[unknownNip].Error = QStringLiteral("Błąd NIP.");

    TKsefSupplierPlan plan = PlanSupplierCheck(Inbox, QStringLiteral("PROD"), &History, &Contractors, true, {});
    ASSERT_EQ(plan.Invoices.size(), 2) << "the sale is passed over";
    EXPECT_EQ(plan.NoFile, 1);
    EXPECT_EQ(plan.NoNip, 0);
    EXPECT_EQ(plan.Invoices[0].InvoiceNumber, QStringLiteral("FZ/1")) << "newest first";
    EXPECT_GT(plan.Invoices[0].Original.Id, 0) << "the supplier takes the id of the register's contractor";
    EXPECT_EQ(plan.Invoices[0].GrossPln, Currency::FromInt(100));
    CheckSupplierPlanInFile(plan, nullptr);
    TOnlineRegistryService service(nullptr, WhiteList, nullptr, nullptr);
    const TContractorRegistryBatch batch = CheckSupplierPlanInRegistries(plan, service);
    const TKsefSupplierResult r = ApplySupplierCheck(plan, batch, &History, QStringLiteral("jan"), Now, &Contractors);
    // Two suppliers were asked about, but the one answered with an error does not count as
    // checked.
    EXPECT_EQ(r.Checked, 1);
    EXPECT_EQ(r.Warnings, 0);
    EXPECT_TRUE(SupplierCheckSummary(r).startsWith(QStringLiteral("Dostawcy sprawdzeni (status VAT, rachunki na białej liście): 1.")))
        << SupplierCheckSummary(r).toStdString();
    EXPECT_EQ(r.Shared.SourceUpdated, 1) << "the result reaches the register of this company";

    // Records are found again by the document kind KSEF together with the inbox id, not by the
    // invoice number.
    const TContractorChecks checks = ChecksForDocument(History.ForDocuments(QStringLiteral("KSEF")), QStringLiteral("KSEF"),
                                                       InboxIdOf(QStringLiteral("FZ/1")));
    ASSERT_EQ(checks.size(), 2) << "VAT status and the one account";
    EXPECT_EQ(checks[0].Document, QStringLiteral("Faktura zakupu FZ/1 (KSeF)"));

    // Only-unchecked: the checked invoice is not planned again, the one without a record is.
    const TKsefSupplierPlan second = PlanSupplierCheck(Inbox, QStringLiteral("PROD"), &History, &Contractors, true, {});
    ASSERT_EQ(second.Invoices.size(), 1);
    EXPECT_EQ(second.Invoices[0].InvoiceNumber, QStringLiteral("FZ/2"));
    // With the flag off, checked invoices are planned again too: FZ/1 and FZ/2 make two, and FZ/3
    // still has no file to read.
    EXPECT_EQ(PlanSupplierCheck(Inbox, QStringLiteral("PROD"), &History, &Contractors, false, {}).Invoices.size(), 2);

    // A failed query is reported and nothing is recorded.
    WhiteList->Failure = QStringLiteral("Wykaz niedostępny.");
    const TKsefSupplierResult failed =
        ApplySupplierCheck(second, CheckSupplierPlanInRegistries(second, service), &History, QStringLiteral("jan"), Now, &Contractors);
    EXPECT_EQ(failed.Checked, 0);
    // The failure of the whole query gives one message, with the registry's name in front, and
    // nothing else.
    EXPECT_EQ(failed.Messages, QStringList{QStringLiteral("Wykaz VAT: Wykaz niedostępny.")});
}
