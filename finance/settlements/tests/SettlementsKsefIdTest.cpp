// The KSeF collective identifier of a transfer for several KSeF purchases, asked of the loopback KSeF fake
// from the receivables and payables window: the exchanges run on a worker behind a progress window whose
// "Przerwij" ends the request with no transfer and no identifier kept.

#include "finance/settlements/uSettlementsForm.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "ksef/outbox/uKsefCollectiveIdService.h"
#include "ksef/session/uKsefService.h"
#include "ksef/testing/KsefFakeTest.h"
#include "platform/data/DbQuery.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "ui/testing/uAppPrzerwijPresser.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The fixture gives the form two unpaid purchases from one supplier, both with a KSeF number, so
// the two rows can go into one collective transfer. Transfers the form hands over are collected in
// Offered rather than shown in a window.
class SettlementsKsefIdTest : public TKsefFakeTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below already use Repo, Company and Db.
        TKsefFakeTest::SetUp();
        TKsefFakeServer::SaveTokenSignIn(Repo, Company);
        Invoices.CreateSchema();
        Purchases.CreateSchema();
        Firm.Id = Company;
        Firm.ShortName = QStringLiteral("Firma");
        Firm.Nip = QStringLiteral("7251801126");
        // The two purchases differ only in number and KSeF number; supplier tax number, due date
        // and the amount of 100 are the same for both.
        for (const auto& [number, ksef] : {std::pair{"FZ/1/2026", "5265877635-20260105-0100803C4E6A-6F"},
                                            std::pair{"FZ/2/2026", "5265877635-20260106-0100803C4E6B-70"}}) {
            TPurchaseInvoice p = NewPurchaseInvoice(Company, EncodeDate(2026, 1, 5));
            p.Number = QString::fromLatin1(number);
            p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
            p.SupplierTaxId = TKsefFakeServer::ContextNip();
            p.DueDate = EncodeDate(2026, 1, 20);
            p.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
            p.KsefNumber = QString::fromLatin1(ksef);
            p.Amounts = {MakePurchaseAmount(QStringLiteral("zw"), Currency::FromInt(100), Currency(), false)};
            p.Lines.clear();
            Purchases.Save(p, QStringLiteral("jan"));
        }
        Form = std::make_unique<TfrmSettlements>();
        Form->CurrentUser() = QStringLiteral("jan");
        Form->Initialize(&Invoices, &Purchases, Firm, EncodeDate(2026, 1, 31));
        // The service gets at the fixture's Service through a lambda that captures this, so the
        // form must not outlive the fixture.
        Form->CollectiveIdProvider() = std::make_shared<TKsefCollectiveIdService>([this] { return &Service; }, &Db.Connection(), Company);
        Form->SupplierAccountsLookup() = [](int) { return QStringList({QStringLiteral("61109010140000071219812874")}); };
        // Stands in for the transfer window: it keeps a copy of the offered transfer and returns
        // true. An empty Offered therefore proves that the form got no further than the
        // identifier.
        Form->TransferProc() = [this](TTransfer& ATransfer) {
            Offered << ATransfer;
            return true;
        };
        Form->show();
    }
    void TearDown() override
    {
        // The form holds pointers to Invoices and Purchases, which use the database connection, so
        // it is destroyed before the base class tears down.
        Form.reset();
        TKsefFakeTest::TearDown();
    }
    QList<int> BothRows() const
    {
        QList<int> rows;
        for (int i = 0; i < Form->Shown().size(); ++i)
            rows << i;
        return rows;
    }
    // Counts distinct identifiers, so one identifier stored for several invoices counts once. The
    // table is looked up in sqlite_master first: selecting from a table that has not been created
    // would be an SQL error, and here its absence simply means 0.
    int KeptIdentifiers()
    {
        TDbQuery made(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ksef_identyfikator_zbiorczy'"));
        made.Open();
        if (made.Fields(0).AsInteger() == 0)
            return 0;
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(DISTINCT identyfikator) FROM ksef_identyfikator_zbiorczy"));
        q.Open();
        return q.Fields(0).AsInteger();
    }

    TKsefService Service{&Repo, Transport};
    TInvoiceRepository Invoices{&Db.Connection(), Company};
    TPurchaseRepository Purchases{&Db.Connection(), Company};
    TCompany Firm;
    std::unique_ptr<TfrmSettlements> Form;
    QList<TTransfer> Offered;
};

} // namespace

TEST_F(SettlementsKsefIdTest, TheRequestShowsProgressAndStopsOnPrzerwij)
{
    ASSERT_EQ(Form->Shown().size(), 2) << Form->StatusText().toStdString();
    // The delayed answer keeps the request running long enough for the timer to look at the form
    // and for the presser to act.
    Fake.SetCollectiveIdDelay(static_cast<int>(TestWaitingWorkMs));
    QString statusMeanwhile;
    bool windowDisabled = false;
    // CreateCollectiveTransfer does not return until the request ends, so the form's state during
    // the wait can be read only from a timer that fires inside that call. It looks once and stops
    // itself.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        statusMeanwhile = Form->StatusText();
        windowDisabled = !Form->isEnabled();
        look.stop();
    });
    look.start(100);
    // The presser has to exist before the blocking call below, since nothing after that call runs
    // until the wait is over.
    TAppPrzerwijPresser presser;
    EXPECT_FALSE(Form->CreateCollectiveTransfer(BothRows()));
    ASSERT_TRUE(presser.Pressed()) << "no Przerwij";
    EXPECT_TRUE(presser.EndedThePressedWork());
    EXPECT_TRUE(presser.ThreadWentOn()) << presser.TicksBeforePress() << " ticks";
    EXPECT_EQ(presser.StepAtPress(), QStringLiteral("Tworzenie identyfikatora zbiorczego KSeF - „Przerwij” kończy bez przelewu."));
    EXPECT_EQ(statusMeanwhile, QStringLiteral("Tworzenie identyfikatora zbiorczego KSeF dla faktur z KSeF: 2..."));
    EXPECT_TRUE(windowDisabled) << "the window waits modally";
    // Only the beginning of the status is compared; the text after it is left open.
    EXPECT_TRUE(Form->StatusText().startsWith(QStringLiteral("Nie utworzono identyfikatora zbiorczego KSeF - przelewu nie utworzono. ")))
        << Form->StatusText().toStdString();
    EXPECT_TRUE(Form->StatusIsError());
    EXPECT_TRUE(Offered.isEmpty());
    EXPECT_EQ(KeptIdentifiers(), 0);

    // Uninterrupted, the identifier of the fake goes on the transfer.
    Fake.SetCollectiveIdDelay(0);
    // The same form and rows are used again, which also shows that an interrupted request leaves
    // the form usable.
    ASSERT_TRUE(Form->CreateCollectiveTransfer(BothRows())) << Form->StatusText().toStdString();
    ASSERT_EQ(Offered.size(), 1);
    EXPECT_TRUE(Offered[0].CollectiveId.startsWith(TKsefFakeServer::ContextNip() + QStringLiteral("-IZ"))) << Offered[0].CollectiveId.toStdString();
    // Two invoices share the one identifier, so the distinct count is 1.
    EXPECT_EQ(KeptIdentifiers(), 1);
}
