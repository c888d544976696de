// The window "Faktury z KSeF" offscreen over a scripted source: background download with its guard and busy
// state, result texts, buttons and rights, previews and PDF, the keyboard, and the catalogue actions.

#include "contractors/register/uContractorRepository.h"
#include "platform/testing/TestEnvironment.h"
#include "contractors/registries/uContractorRegistry.h"
#include "contractors/registries/uOnlineRegistryService.h"
#include "ksef/inbox/tests/KsefInboxTestSupport.h"
#include "ksef/inbox/ufrmKsefInbox.h"
#include "platform/rtl/WorkCancel.h"
#include "platform/widgets/DateEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppGridSearch.h"
#include "users/uUsers.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <poppler-qt6.h>

namespace {

// Answers as the test sets it; with Hold the first query waits until the test releases it.
class TScriptedInboxSource : public IKsefInvoiceSource {
public:
    // Called once for the buyer's and once for the seller's side of a download. The period asked
    // for is ignored, so a test gets its invoices whatever dates the window sends.
    TKsefInvoiceMetadataList Query(TKsefInvoiceSubject ASubject, TDateTime, TDateTime& AHwm) override
    {
        // Entered tells the test that the worker is inside the query; Release lets it go on. Each
        // query takes one permit, so a whole download needs two.
        if (Hold) {
            Entered.release();
            Release.acquire();
        }
        if (HoldAsTheNetwork) {
            // As an exchange with a silent server: only the work's stop request ends it.
            Entered.release();
            // The sleep ends early when the work is asked to stop. Without such a request it would
            // last a minute, longer than the ten seconds the tests wait, so a missing stop is
            // noticed.
            WorkSleep(60000);
            StoppedAt = QDateTime::currentMSecsSinceEpoch();
            throw Exception(QStringLiteral("Przerwano."));
        }
        AHwm = Hwm;
        // The scripted invoices are answered for the buyer's side alone; the seller's list is
        // empty, so a download through this source brings purchases and no sales.
        return ASubject == TKsefInvoiceSubject::kisBuyer ? Purchases : TKsefInvoiceMetadataList{};
    }
    QByteArray Download(const TKsefInvoiceMetadata& AMetadata) override { return Files.value(AMetadata.KsefNumber); }
    void Finish() override { ++Finished; }

    TKsefInvoiceMetadataList Purchases;
    QMap<QString, QByteArray> Files;
    bool Hold = false;
    bool HoldAsTheNetwork = false;
    // Written on the worker's thread and read on the test's, like Finished below, hence atomic.
    // Zero means that no wait has been stopped yet.
    std::atomic<qint64> StoppedAt{0};
    TDateTime Hwm = 0;
    QSemaphore Entered;
    QSemaphore Release;
    std::atomic<int> Finished{0};
};

// Knows every NIP as an active VAT payer and lists no accounts, so a supplier check gets an answer
// for whichever seller a test uses.
class TStubWhiteListClient : public IVatWhiteListClient {
public:
    TVatWhiteListEntry SearchByNip(const QString& ANip, TDateTime ADay) override { return SearchByNips({ANip}, ADay).value(0); }
    TVatWhiteListEntries SearchByNips(const QStringList& ANips, TDateTime) override
    {
        TVatWhiteListEntries r;
        for (const QString& n : ANips) {
            TVatWhiteListEntry e;
            e.Nip = n;
            e.Found = true;
            e.Status = TVatListStatus::vlsActive;
            e.RequestId = QStringLiteral("WL-1");
            r << e;
        }
        return r;
    }
};

class KsefInboxFormTest : public KsefInboxFixture {
protected:
    void SetUp() override
    {
        KsefInboxFixture::SetUp();
        Contractors.CreateSchema();
        History.CreateSchema();
        Source = std::make_shared<TScriptedInboxSource>();
        // One day back lies after the test invoices, which are three days old.
        Source->Hwm = UtcDaysAgo(1);
    }
    // Invoices made here share seller, day and amount. The serial keeps their KSeF numbers apart
    // and ANumber is what the tests select rows by.
    TKsefInvoiceMetadata Meta(int ASerial, const QString& ANumber)
    {
        const QDateTime at = DaysAgo(3);
        TKsefInvoiceMetadata m;
        m.KsefNumber = InboxKsefNumber(QString::fromLatin1(kSupplierNip), at.date(), ASerial);
        m.InvoiceNumber = ANumber;
        m.IssueDate = EncodeDate(at.date().year(), at.date().month(), at.date().day());
        // Adding 0.4 of a day puts the time at 09:36 on the issue day, so these two stamps fall
        // later than the issue date but on the same date.
        m.InvoicingDate = m.PermanentStorageDate = m.IssueDate + 0.4;
        m.SellerNip = QString::fromLatin1(kSupplierNip);
        m.SellerName = QStringLiteral("ABC AGD sp. z o. o.");
        m.BuyerIdType = QStringLiteral("Nip");
        m.BuyerId = QStringLiteral("5265877635");
        m.GrossAmount = Currency::FromString(QStringLiteral("2051.00"));
        m.CurrencyCode = QStringLiteral("PLN");
        m.FormCode = QStringLiteral("FA");
        m.FormSystemCode = QStringLiteral("FA (3)");
        return m;
    }
    // AOwnLines: the line names carry the invoice number, so each invoice has lines of its own.
    void AddPurchase(int ASerial, const QString& ANumber, bool AOwnLines = false)
    {
        const TKsefInvoiceMetadata m = Meta(ASerial, ANumber);
        // List entry and file are stored under the same KSeF number, since the download looks the
        // file up by it; a number without a file would give empty content.
        Source->Purchases << m;
        QString xml = QString::fromUtf8(InvoiceFile(ANumber));
        if (AOwnLines)
            xml.replace(QRegularExpression(QStringLiteral("<P_7>([^<]*)</P_7>")), QStringLiteral("<P_7>\\1 ") + ANumber + QStringLiteral("</P_7>"));
        Source->Files.insert(m.KsefNumber, xml.toUtf8());
    }
    // A window as the tests use it, over the shared inbox and scripted source. Windows opened one
    // after another see the same stored invoices, which lets one download and another show the
    // result.
    std::unique_ptr<TfrmKsefInbox> Open(bool ACanEdit = true, bool ACanReceive = true, const QString& AEnvironment = QStringLiteral("PROD"))
    {
        auto form = std::make_unique<TfrmKsefInbox>();
        // Previews are noted by invoice number instead of being shown, so a test can compare which
        // ones were asked for.
        form->Printer = [this](const TInvoice& AInvoice) { Previewed << AInvoice.Number; };
        // The window fetches its source through this function. It captures the fixture, so the
        // window must be gone before the fixture is.
        form->Initialize(&Inbox, TestCompany(), QStringLiteral("Admin"), ACanEdit, AEnvironment,
                         [this]() -> IKsefInvoiceSourcePtr { return Source; }, UtcDaysAgo(30));
        form->SetCanReceive(ACanReceive);
        return form;
    }
    TCompany TestCompany() const
    {
        TCompany c;
        InitCompany(c, TCompanyKind::ckBusiness);
        c.Id = Company;
        c.ShortName = QStringLiteral("Firma testowa");
        c.Name = c.ShortName;
        c.Nip = QStringLiteral("5265877635");
        return c;
    }
    // The queued completions of background work, until ADone holds (at most 10 s).
    static bool WaitFor(const std::function<bool()>& ADone)
    {
        QElapsedTimer t;
        t.start();
        while (!ADone() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asked once more after the loop, so a condition met by the last round of events still
        // counts and a timeout gives false.
        return ADone();
    }
    // Goes from the invoice number to the row by way of the item's id. False means that the window
    // does not show such an invoice, and the focus is then left alone.
    bool SelectNumber(TfrmKsefInbox& AForm, const QString& ANumber)
    {
        for (const TKsefInboxItem& i : AForm.Shown())
            if (i.Metadata.InvoiceNumber == ANumber)
                return LocateGridRow(AForm.View(), i.Id, TfrmKsefInbox::icId);
        return false;
    }

    TContractorRepository Contractors{&Db.Connection(), Company};
    TContractorCheckHistory History{&Db.Connection(), Company};
    std::shared_ptr<TScriptedInboxSource> Source;
    QStringList Previewed;
};

} // namespace

// Builds the sample window with a database of its own and returns both together, because the
// window keeps a pointer to the repository inside the context.
ARDENO_APP_WINDOW(KsefInboxForm, [] {
    struct TContext {
        TKsefInboxTestSteps Steps;
        TTestDatabase Db;
        // Company and Inbox are initialised from Db, so they have to stay declared after it.
        int Company = Db.AddCompany(QStringLiteral("Firma testowa"), QStringLiteral("5265877635"));
        TKsefInboxRepository Inbox{&Db.Connection(), Company};
    };
    auto ctx = std::make_shared<TContext>();
    ctx->Inbox.CreateSchema();
    auto form = std::make_unique<TfrmKsefInbox>();
    TCompany c;
    InitCompany(c, TCompanyKind::ckBusiness);
    c.Id = ctx->Company;
    c.ShortName = QStringLiteral("Firma testowa");
    c.Nip = QStringLiteral("5265877635");
    // The source function returns a null pointer, so this sample has nothing to download from, and
    // the fixed first date keeps its content the same on each run.
    form->Initialize(&ctx->Inbox, c, QStringLiteral("Admin"), true, QStringLiteral("PROD"), [] { return IKsefInvoiceSourcePtr(); },
                     EncodeDate(2026, 2, 1));
    form->SetOnOpenDocument([](TKsefInboxKind, int) { return true; });
    return AppWindowSample(std::unique_ptr<QWidget>(std::move(form)), ctx);
});

// Closing the window asks its worker to stop: a download waiting on the network ends within a second and
// nothing of it is stored.
TEST_F(KsefInboxFormTest, ADestroyedWindowStopsTheDownloadItsWorkerWaitsOn)
{
    AddPurchase(1, QStringLiteral("FZ/1"));
    Source->HoldAsTheNetwork = true;
    auto form = Open();
    ASSERT_TRUE(form->Sync());
    // Closing must come after the worker has entered the query; otherwise the test would not show
    // that a wait already under way is ended.
    ASSERT_TRUE(Source->Entered.tryAcquire(1, 10000));
    // Taken before the window is destroyed, so the time spent in its destructor counts towards the
    // measured delay.
    const qint64 closedAt = QDateTime::currentMSecsSinceEpoch();
    form.reset();
    ASSERT_TRUE(WaitFor([&] { return Source->StoppedAt.load() != 0; }));
    EXPECT_TRUE(EndedByTheStopRequest(closedAt, Source->StoppedAt.load()));
    QElapsedTimer t;
    t.start();
    // Events are processed for a further 200 ms, so that a completion still in the queue gets its
    // chance to store something before the tables are counted.
    while (t.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Count(QStringLiteral("ksef_faktura")), 0);
    EXPECT_EQ(Source->Finished.load(), 0);
}

// Asking to close during a download is refused with a message, while destroying the window
// outright is possible and must drop the result. After that a second window completes the same
// download.
TEST_F(KsefInboxFormTest, BackgroundSyncRefusesToCloseAndADestroyedWindowLeavesNoTrace)
{
    AddPurchase(1, QStringLiteral("FZ/1"));
    Source->Hold = true;
    auto form = Open();
    ASSERT_TRUE(form->Sync());
    ASSERT_TRUE(Source->Entered.tryAcquire(1, 10000));
    EXPECT_TRUE(form->Busy());
    EXPECT_FALSE(form->SyncButton()->isEnabled());
    // A refused close leaves the window as it was, apart from an error in its status line.
    form->reject();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Trwa pobieranie faktur z KSeF - zaczekaj na zakończenie."));
    EXPECT_TRUE(form->StatusIsError());

    form.reset(); // destroyed mid-fetch
    // Both permits are given at once because the worker would otherwise stop again at its second
    // query and not come to an end.
    Source->Release.release(2); // the buyer's and the seller's list
    // Give the worker time to end and its completion time to be dropped.
    QElapsedTimer t;
    t.start();
    // The queries return normally this time, so a result does exist; half a second of events shows
    // that it is neither stored nor finished.
    while (t.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Count(QStringLiteral("ksef_faktura")), 0);
    EXPECT_EQ(Source->Finished.load(), 0) << "no Finish for a dead window";

    // A window that lives sees the download through to its end.
    Source->Hold = false;
    auto live = Open();
    ASSERT_TRUE(live->Sync());
    ASSERT_TRUE(WaitFor([&] { return !live->Busy(); }));
    EXPECT_EQ(Source->Finished.load(), 1);
    EXPECT_EQ(live->Shown().size(), 1);
    EXPECT_TRUE(live->ResultInfo()->text().startsWith(QStringLiteral("Nowe faktury w KSeF: 1, pobrane pliki: 1, przeniesione do programu: 1")));
    EXPECT_FALSE(live->DateFromEdit()->isEnabled()) << "the first date is used only once";
    EXPECT_TRUE(live->SyncInfo()->text().startsWith(QStringLiteral("Pobrano z KSeF: sprzedaż do "))) << live->SyncInfo()->text().toStdString();
    EXPECT_TRUE(live->SyncInfo()->text().contains(QStringLiteral(", zakup do ")));

    // While the next download runs, preview and PDF of a downloaded invoice stay, changing actions do not.
    Source->Hold = true;
    ASSERT_TRUE(live->Sync());
    ASSERT_TRUE(Source->Entered.tryAcquire(1, 10000));
    ASSERT_TRUE(SelectNumber(*live, QStringLiteral("FZ/1")));
    EXPECT_TRUE(live->PreviewButton()->isEnabled());
    EXPECT_TRUE(live->PdfButton()->isEnabled());
    EXPECT_FALSE(live->ClearButton()->isEnabled());
    // The call itself refuses while a download runs, not just its button, so starting it by
    // another way has no effect either.
    EXPECT_FALSE(live->ImportAll());
    Source->Release.release(2); // the buyer's and the seller's list
    ASSERT_TRUE(WaitFor([&] { return !live->Busy(); }));
}

// The result is filled in by hand, since the test is about the texts: of five messages three are
// shown and the last line counts the other 5 - 3 = 2.
TEST_F(KsefInboxFormTest, ResultPanelShowsThreeMessagesAndTheWaitingLine)
{
    auto form = Open();
    TKsefSyncResult r;
    r.NewInvoices = 8;
    r.Downloaded = 3;
    r.Imported = 3;
    r.Remaining = 5;
    r.Messages = {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("m4"), QStringLiteral("m5")};
    form->ShowSyncResult(r);
    // The panel parts its lines with a carriage return and a line feed, so the text must be split
    // by both.
    EXPECT_EQ(form->ResultInfo()->text().split(QStringLiteral("\r\n")),
              (QStringList{QStringLiteral("Nowe faktury w KSeF: 8, pobrane pliki: 3, przeniesione do programu: 3, już w programie: 0."),
                           QStringLiteral("Czeka na pobranie: 5. Limit pobrań - pobierz ponownie później."), QStringLiteral("m1"),
                           QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("I 2 innych komunikatów - kolumna Komunikat.")}));
    EXPECT_FALSE(form->StatusIsError()) << "waiting items alone are no error";
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przeniesiono do programu: 3, już w programie: 0, czeka na pobranie: 5 - szczegóły nad listą."));

    // A stop message takes the place of the general sentence about the limit, and unlike waiting
    // items alone it turns the status into an error.
    r.StopMessage = QStringLiteral("Limit KSeF: stop.");
    form->ShowSyncResult(r);
    EXPECT_TRUE(form->ResultInfo()->text().contains(QStringLiteral("Czeka na pobranie: 5. Limit KSeF: stop.")));
    EXPECT_TRUE(form->StatusIsError());
}

TEST_F(KsefInboxFormTest, ButtonsFollowRightsStateAndFile)
{
    AddPurchase(1, QStringLiteral("FZ/1"));
    {
        auto form = Open();
        // With background work off, Sync returns when the download is complete, so the invoice is
        // stored before this window closes and the next ones open.
        form->RunInBackground = false;
        ASSERT_TRUE(form->Sync());
    }
    // Without the receive right.
    auto refused = Open(true, false);
    EXPECT_FALSE(refused->Sync());
    EXPECT_EQ(refused->StatusText(), NoPermissionMessage(TUserPermission::upReceive));
    EXPECT_TRUE(refused->StatusIsError());

    // View only: preview and PDF stay, skipping an imported item is refused.
    auto view = Open(false, true);
    ASSERT_TRUE(SelectNumber(*view, QStringLiteral("FZ/1")));
    EXPECT_TRUE(view->PreviewButton()->isEnabled());
    EXPECT_TRUE(view->PdfButton()->isEnabled());
    EXPECT_FALSE(view->SkipButton()->isEnabled());
    EXPECT_FALSE(view->ImportButton()->isEnabled());
    // The method checks the rights again, so calling it past the disabled button changes nothing.
    EXPECT_FALSE(view->SkipSelected());

    auto form = Open();
    ASSERT_TRUE(SelectNumber(*form, QStringLiteral("FZ/1")));
    EXPECT_FALSE(form->SkipButton()->isEnabled()) << "imported";
    // This window has full rights, so the refusal here comes from the state of the item: an
    // invoice already taken into the program cannot be skipped.
    EXPECT_FALSE(form->SkipSelected());
    const QString pdf = Temp.FilePath(QStringLiteral("faktura.pdf"));
    ASSERT_TRUE(form->SaveSelectedPdf(pdf)) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), Format(QStringLiteral("Zapisano fakturę %s w pliku %s."), QStringLiteral("FZ/1"), pdf));
    // The file is read back by an independent library, which proves that it is a readable PDF with
    // the invoice number as text and not merely as a picture.
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
    ASSERT_TRUE(doc);
    // The page is declared after the document and so is destroyed before it.
    std::unique_ptr<Poppler::Page> page = doc->page(0);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->text(QRectF()).contains(QStringLiteral("FZ/1")));

    // Any environment other than production is named in the subtitle. The second check passes prod
    // in small letters and expects no suffix, so the comparison ignores case.
    EXPECT_TRUE(Open(true, true, QStringLiteral("TEST"))->SubtitleText().endsWith(QStringLiteral(" - środowisko TEST")));
    EXPECT_EQ(Open(true, true, QStringLiteral("prod"))->SubtitleText(), QStringLiteral("Firma testowa (NIP ") + TestCompany().NipText() + u')');
}

TEST_F(KsefInboxFormTest, KeyboardReachesTheDateTheSearchAndTheRow)
{
    AddPurchase(1, QStringLiteral("FZ/1"));
    AddPurchase(2, QStringLiteral("FZ/2"));
    auto form = Open();
    form->show();
    // Keys and focus need a window that is really exposed, so the test ends here if that does not
    // happen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The first date, typed.
    form->DateFromEdit()->setFocus();
    // The default date is selected first, so that the typed one replaces it instead of being
    // inserted.
    form->DateFromEdit()->selectAll();
    QTest::keyClicks(form->DateFromEdit(), QStringLiteral("01.03.2026"));
    EXPECT_EQ(form->DateFromEdit()->Date(), QDate(2026, 3, 1));
    form->RunInBackground = false;
    ASSERT_TRUE(form->Sync());
    ASSERT_EQ(form->Shown().size(), 2);

    // The quick search keeps one row; Enter on it opens the preview (no document opener set).
    QTest::keyClicks(form->GridSearch()->Edit(), QStringLiteral("FZ/2"));
    form->GridSearch()->Apply();
    ASSERT_EQ(form->View()->FilteredRecords().size(), 1u);
    // Enter acts on the focused record, so the row left by the search is focused first and the
    // table is given the keyboard after it.
    form->View()->FocusRecord(form->View()->FilteredRecords().front());
    form->View()->Table()->setFocus();
    QTest::keyClick(form->View()->Table(), Qt::Key_Return);
    EXPECT_EQ(Previewed, QStringList{QStringLiteral("FZ/2")});

    // With the opener, Enter opens the document the invoice became.
    QList<int> opened;
    // Returning true reports that the document was opened; the status text checked below follows
    // from it. The id passed is that of the purchase the invoice became.
    form->SetOnOpenDocument([&](TKsefInboxKind, int AId) {
        opened << AId;
        return true;
    });
    QTest::keyClick(form->View()->Table(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_GT(opened[0], 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Otwarto w programie fakturę zakupu FZ/2."));
}

TEST_F(KsefInboxFormTest, CatalogueActionsAfterASyncAndForKnownContractors)
{
    AddPurchase(1, QStringLiteral("FZ/1"));
    auto service = std::make_shared<TOnlineRegistryService>(nullptr, std::make_shared<TStubWhiteListClient>(), nullptr, nullptr);
    // The registry takes a plain pointer, so the service must outlive it. The window is declared
    // last and therefore goes first, before the registry it points to.
    TContractorRegistry registry(service.get());
    auto form = Open();
    form->RunInBackground = false;
    form->ContractorRegistry = &registry;
    form->CheckHistory = &History;
    form->SetContractorRepository(&Contractors);
    ASSERT_TRUE(form->Sync());
    // The supplier check after the download adds its summary as the last line of the panel and
    // leaves the first line to the download.
    const QStringList lines = form->ResultInfo()->text().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Nowe faktury w KSeF: 1")));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Dostawcy sprawdzeni (status VAT, rachunki na białej liście): "))) << lines.last().toStdString();
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Przeniesiono do programu: 1"))) << "the footer keeps the sync's status";
    ASSERT_TRUE(SelectNumber(*form, QStringLiteral("FZ/1")));
    EXPECT_FALSE(GetGridValue(form->View(), FocusedGridRow(form->View()), TfrmKsefInbox::icSupplier).toString().isEmpty());

    // Every counterparty known: a second purchase from the same seller and a sale without the buyer's NIP.
    TContractor known;
    InitContractor(known);
    known.Name = known.ShortName = QStringLiteral("Znany");
    known.TaxIdCountry = QStringLiteral("PL");
    known.TaxId = QString::fromLatin1(kSupplierNip);
    known.Address.Line1 = QStringLiteral("ul. Krótka 1");
    Contractors.Save(known, QStringLiteral("test"));
    TContractor second = known;
    // An id of zero makes the copy a new contractor; with the id kept, the save would concern the
    // first one again.
    second.Id = 0;
    second.TaxId = QStringLiteral("7251801126");
    Contractors.Save(second, QStringLiteral("test"));
    // The two invoices go into the inbox directly, because the scripted source cannot supply a
    // sale. They come without files, so their counterparties are known from the metadata alone.
    TKsefSyncPlan plan = Inbox.PlanSync(QStringLiteral("PROD"), UtcDaysAgo(30), 60);
    TKsefSyncFetch fetch;
    TKsefInvoiceMetadata other = Meta(2, QStringLiteral("FZ/2"));
    other.SellerNip = QStringLiteral("7251801126");
    fetch.Found[KsefKindIndex(TKsefInboxKind::kikPurchase)] << other;
    TKsefInvoiceMetadata sale = Meta(3, QStringLiteral("FV/3"));
    sale.BuyerIdType = QStringLiteral("Brak");
    sale.BuyerId.clear();
    fetch.Found[KsefKindIndex(TKsefInboxKind::kikSales)] << sale;
    Inbox.ApplySync(plan, fetch, QStringLiteral("jan"));
    // The window did not make this change itself, so its list has to be loaded again.
    form->LoadItems(0);
    QTest::mouseClick(form->ContractorsButton(), Qt::LeftButton);
    // The two known are the seller of FZ/1 and the seller 7251801126 of FZ/2; the sale with buyer
    // type Brak is the one without a NIP.
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak nowych kontrahentów - już w kartotece: 2, faktury bez NIP kontrahenta: 1."));
}

namespace {

// A product catalogue whose first saves fail.
class TFailingCatalog : public IPurchaseProductCatalog {
public:
    explicit TFailingCatalog(int ACompanyId) : FCompanyId(ACompanyId) {}
    int CompanyId() override { return FCompanyId; }
    QList<TPurchaseCatalogItem> Products() override { return FProducts; }
    // When the id is unknown the result is false and AProduct stays as the caller passed it.
    bool Find(int AId, TPurchaseCatalogItem& AProduct) override
    {
        const int i = IndexOfCatalogItem(FProducts, AId);
        if (i >= 0)
            AProduct = FProducts[i];
        return i >= 0;
    }
    bool Pick(const TPurchaseCatalogKinds&, TPurchaseCatalogItem&) override { return false; }
    bool Edit(TPurchaseCatalogItem&) override { return false; }
    void Save(TPurchaseCatalogItem& AProduct) override
    {
        // Failed attempts count too, so the errors are numbered 1 to 7 and the eighth save is the
        // first to succeed.
        if (++Saves <= FailFirst)
            throw EPurchaseCatalogError(Format(QStringLiteral("błąd zapisu %d"), Saves));
        // Ids start at 1 and are given on success alone, so a product whose save failed keeps the
        // id it came with.
        AProduct.Id = static_cast<int>(FProducts.size()) + 1;
        FProducts << AProduct;
    }
    bool CanAdd() override { return true; }
    // Derived from the number of stored products, so the code stays T1 until a save succeeds.
    QString NextCode(TPurchaseCatalogKind) override { return Format(QStringLiteral("T%d"), static_cast<int>(FProducts.size()) + 1); }

    int FailFirst = 7;
    int Saves = 0;

private:
    int FCompanyId;
    QList<TPurchaseCatalogItem> FProducts;
};

} // namespace

TEST_F(KsefInboxFormTest, ProductErrorsShowThreeAndACountedTail)
{
    for (int i = 1; i <= 3; ++i)
        AddPurchase(i, QStringLiteral("FZ/%1").arg(i), true);
    auto catalog = std::make_shared<TFailingCatalog>(Company);
    SetPurchaseProductCatalog(catalog);
    auto form = Open();
    form->RunInBackground = false;
    ASSERT_TRUE(form->Sync());
    form->SetPurchaseRepository(&Purchases);
    EXPECT_TRUE(form->ProductsButton()->isEnabled());
    TKsefProductPlan plan = form->CollectProducts();
    ASSERT_EQ(plan.Invoices.size(), 3);
    // At least seven products are needed for all seven failures to occur; with fewer, the counted
    // tail would be smaller than expected.
    ASSERT_GE(plan.Candidates.size(), 7);
    form->AddProducts(plan, true);
    // The catalogue is set for the whole program and not for this window, so it is taken out again
    // as soon as the products are added.
    SetPurchaseProductCatalog(nullptr);
    // One save per candidate shows that a failure does not end the run: the remaining products are
    // still tried.
    EXPECT_EQ(catalog->Saves, static_cast<int>(plan.Candidates.size()));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->StatusText().contains(QStringLiteral("błąd zapisu 1"))) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusText().contains(QStringLiteral("błąd zapisu 3")));
    EXPECT_FALSE(form->StatusText().contains(QStringLiteral("błąd zapisu 4")));
    // Seven errors less the three quoted leave four, which the ending counts and refers to the
    // program's log.
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral(" (i 4 innych błędów - dziennik programu)."))) << form->StatusText().toStdString();
}
