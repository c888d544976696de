/*
 * Checks the links between purchases and the books: the process-wide slots that hold ledgers, an
 * account lookup and correction hooks, and the fingerprint that tells whether a purchase changed
 * in what the books read. Small fakes are registered, created again through the public functions
 * and recognised by what they return. Since the slots outlive a test, the fixture empties them
 * afterwards; the fingerprint tests use no slot and run without it.
 */
#include "purchases/model/uPurchaseLinks.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Currency PltAmt(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Remove returns the ledger's own name and touches nothing, so a test can tell which factories ran
// and in what order.
class TPltLedger : public IPurchaseRevertLedger {
public:
    explicit TPltLedger(QString AName) : FName(std::move(AName)) {}
    QString Blocker(const TPurchaseInvoice&) override { return {}; }
    QStringList Remove(const TPurchaseInvoice&, const QString&) override { return {FName}; }

private:
    QString FName;
};

TPurchaseRevertLedgerFactory PltFactory(const char* AName)
{
    const QString name = QString::fromLatin1(AName);
    // The name is captured by value because the registry keeps the factory and calls it after
    // PltFactory has returned.
    return [name](TDbConnection*) { return std::make_shared<TPltLedger>(name); };
}

// What the registered ledgers report when asked to remove a purchase, in their order.
QStringList PltLedgerNames()
{
    QStringList names;
    for (const auto& ledger : CreatePurchaseRevertLedgers(nullptr))
        names << ledger->Remove(TPurchaseInvoice(), QString());
    return names;
}

class TPltAccounts : public IPurchaseAccounts {
public:
    bool HasBooks(int, TDateTime) override { return true; }
    QString CheckAccount(int, TDateTime, const QString&, TPurchaseAccount&) override { return {}; }
    bool PickAccount(int, TDateTime, TPurchaseAccount&) override { return false; }
};

// The slots are process-wide: every test leaves them empty.
class PurchaseLinksTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Unregistering a name that is not registered does nothing, so the same list serves all
        // the tests. A test that registers a new name must add it here, or its ledger leaks into
        // the next test.
        for (const char* name : {"EwidencjaVAT", "VerbilDziennik", "Pusta"})
            UnregisterPurchaseRevertLedger(QString::fromLatin1(name));
        ClearPurchaseAccountsFactory();
        ClearPurchaseCorrectionHooks();
    }
};

TPurchaseInvoice PltPurchase()
{
    TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2026, 4, 2));
    p.Number = QStringLiteral("FV/12/2026");
    p.SupplierName = QStringLiteral("Paliwa Sp. z o.o.");
    TPurchaseLine l = MakePurchaseLine(QStringLiteral("Olej"), QStringLiteral("23"), PltAmt("100.00"), PltAmt("23.00"),
                                       TPurchaseLineUse::pluCost);
    l.Quantity = 2;
    l.UnitNetPrice = 50;
    p.InsertLine(0, l);
    return p;
}

} // namespace

TEST_F(PurchaseLinksTest, RevertLedgersAreKeptOncePerNameInRegistrationOrder)
{
    RegisterPurchaseRevertLedger(QStringLiteral("VerbilDziennik"), PltFactory("dziennik"));
    RegisterPurchaseRevertLedger(QStringLiteral("EwidencjaVAT"), PltFactory("vat 1"));
    // The second EwidencjaVAT replaces the first factory instead of adding an entry.
    // VerbilDziennik stays first although it would come last by name, so the order is not
    // alphabetical.
    RegisterPurchaseRevertLedger(QStringLiteral("EwidencjaVAT"), PltFactory("vat 2"));
    EXPECT_EQ(PltLedgerNames(), (QStringList{QStringLiteral("dziennik"), QStringLiteral("vat 2")}));
    // Names are compared trimmed and without regard to case, so this one replaces the factory once
    // more.
    RegisterPurchaseRevertLedger(QStringLiteral(" ewidencjavat "), PltFactory("vat 3"));
    EXPECT_EQ(PltLedgerNames(), (QStringList{QStringLiteral("dziennik"), QStringLiteral("vat 3")}));
    EXPECT_TRUE(IsPurchaseRevertLedgerRegistered(QStringLiteral("EWIDENCJAVAT")));

    // A factory that gives nothing is skipped.
    RegisterPurchaseRevertLedger(QStringLiteral("Pusta"), [](TDbConnection*) { return nullptr; });
    EXPECT_EQ(PltLedgerNames().size(), 2);

    UnregisterPurchaseRevertLedger(QStringLiteral("Nieznana"));
    UnregisterPurchaseRevertLedger(QStringLiteral("verbildziennik"));
    EXPECT_FALSE(IsPurchaseRevertLedgerRegistered(QStringLiteral("VerbilDziennik")));
    EXPECT_EQ(PltLedgerNames(), (QStringList{QStringLiteral("vat 3")}));
}

TEST_F(PurchaseLinksTest, RevertLedgerWithoutNameOrFunctionIsRefused)
{
    // Blanks alone count as no name. Neither refused call leaves anything registered, as the last
    // two checks show.
    EXPECT_EQ(MessageOf<EPurchaseLinkError>([] { RegisterPurchaseRevertLedger(QStringLiteral("   "), PltFactory("x")); }),
              QString::fromUtf8("Ewidencja cofania zatwierdzenia dokumentów zakupu bez nazwy."));
    EXPECT_EQ(MessageOf<EPurchaseLinkError>([] { RegisterPurchaseRevertLedger(QStringLiteral("EwidencjaVAT"), nullptr); }),
              QString::fromUtf8("Ewidencja cofania zatwierdzenia dokumentów zakupu EwidencjaVAT bez funkcji."));
    EXPECT_FALSE(IsPurchaseRevertLedgerRegistered(QStringLiteral("EwidencjaVAT")));
    EXPECT_TRUE(CreatePurchaseRevertLedgers(nullptr).isEmpty());
}

TEST_F(PurchaseLinksTest, WithoutLedgerSyncTheNullObjectAnswers)
{
    const QString message = QString::fromUtf8("W programie nie ma KPiR - nie ma czego aktualizować.");
    EXPECT_FALSE(HasPurchaseLedgerSync());
    // With no ledger sync installed the result is still an object, not null. Prepare reports the
    // reason in the preview, while Apply throws it, as there is nothing to write.
    const std::shared_ptr<IPurchaseLedgerSync> sync = CreatePurchaseLedgerSync(nullptr);
    ASSERT_TRUE(sync);
    EXPECT_FALSE(sync->SchemaExists());
    const TPurchaseLedgerPreview preview = sync->Prepare(PltPurchase());
    EXPECT_EQ(preview.Message, message);
    EXPECT_TRUE(preview.EntryText.isEmpty());
    EXPECT_FALSE(preview.Changed);
    EXPECT_EQ(MessageOf<EPurchaseLinkError>([&sync] { sync->Apply(QStringLiteral("anna")); }), message);
}

TEST_F(PurchaseLinksTest, AccountsFactoryAndCorrectionHooksAreInstalledAndCleared)
{
    // Unlike the ledger sync, a missing accounts factory gives a null pointer, so callers have to
    // test for it.
    EXPECT_EQ(CreatePurchaseAccounts(nullptr), nullptr);
    SetPurchaseAccountsFactory([](TDbConnection*) { return std::make_shared<TPltAccounts>(); });
    const std::shared_ptr<IPurchaseAccounts> accounts = CreatePurchaseAccounts(nullptr);
    ASSERT_TRUE(accounts);
    EXPECT_TRUE(accounts->HasBooks(1, EncodeDate(2026, 4, 2)));
    ClearPurchaseAccountsFactory();
    EXPECT_EQ(CreatePurchaseAccounts(nullptr), nullptr);

    EXPECT_FALSE(PurchaseApprovalHook());
    bool reverted = false;
    // The arguments are the hooks for approval, blocked revert, revert and change, in that order.
    // The null in last place leaves the change hook empty while the other three work.
    SetPurchaseCorrectionHooks(
        [](TDbConnection*, const TPurchaseInvoice& p, const QString&) { return QStringList{p.Number}; },
        [](TDbConnection*, const TPurchaseInvoice&, const QString& ABlocker, const QString&) {
            return QStringList{ABlocker};
        },
        [&reverted](TDbConnection*, const TPurchaseInvoice&, const QString&) {
            // Revert works in two steps: the hook returns a commit function, and the work happens
            // when that is called. Both lambdas refer to the local flag, so the hooks must be
            // cleared before it goes out of scope.
            return TPurchaseRevertCommit([&reverted] {
                reverted = true;
                return QStringList{QStringLiteral("korekta")};
            });
        },
        nullptr);
    const TPurchaseInvoice p = PltPurchase();
    EXPECT_EQ(PurchaseApprovalHook()(nullptr, p, QStringLiteral("anna")), QStringList{p.Number});
    EXPECT_EQ(PurchaseBlockedRevertHook()(nullptr, p, QStringLiteral("okres zamknięty"), QStringLiteral("anna")),
              QStringList{QStringLiteral("okres zamknięty")});
    EXPECT_EQ(PurchaseRevertHook()(nullptr, p, QStringLiteral("anna"))(), QStringList{QStringLiteral("korekta")});
    EXPECT_TRUE(reverted);
    EXPECT_FALSE(PurchaseChangeHook());

    ClearPurchaseCorrectionHooks();
    EXPECT_FALSE(PurchaseApprovalHook());
    EXPECT_FALSE(PurchaseBlockedRevertHook());
    EXPECT_FALSE(PurchaseRevertHook());
}

TEST(PurchaseLinksFingerprintTest, OnlyWhatTheBooksReadChangesTheFingerprint)
{
    const TPurchaseInvoice base = PltPurchase();
    struct Case { const char* Name; std::function<void(TPurchaseInvoice&)> Change; bool Differs; };
    // True marks changes the books read, such as quantities, accounts, dates and the exchange
    // rate. False marks notes, state and edit stamps, as well as differences in padding or letter
    // case, which are evened out before comparing.
    const Case cases[] = {
        {"quantity", [](TPurchaseInvoice& p) { p.Lines[0].Quantity = 3; }, true},
        {"line net", [](TPurchaseInvoice& p) { p.Lines[0].Net = PltAmt("100.01"); }, true},
        {"account", [](TPurchaseInvoice& p) { p.Lines[0].AccountNumber = QStringLiteral("402-1"); }, true},
        {"part", [](TPurchaseInvoice& p) {
             p.Lines[0].Parts << TPurchaseLinePart::Make(TPurchaseLinePartKind::plpFee, PltAmt("100.00"), Currency());
         }, true},
        {"receipt day", [](TPurchaseInvoice& p) { p.ReceiptDate += 1; }, true},
        {"vat period", [](TPurchaseInvoice& p) { p.VatYear = 2026; p.VatMonth = 6; }, true},
        {"exchange rate", [](TPurchaseInvoice& p) { p.ExchangeRate = 4.2731; }, true},
        {"notes", [](TPurchaseInvoice& p) { p.Notes = QStringLiteral("zadzwonić do dostawcy"); }, false},
        {"state", [](TPurchaseInvoice& p) { p.State = TPurchaseState::pstToCheck; }, false},
        {"stamps", [](TPurchaseInvoice& p) { p.ModifiedBy = QStringLiteral("anna"); p.Version = 7; }, false},
        {"padding and case", [](TPurchaseInvoice& p) { p.Number += QStringLiteral("  "); p.CurrencyCode = QStringLiteral("pln"); }, false},
        // Totals follow from the lines, so stale stored totals do not count.
        {"stale totals", [](TPurchaseInvoice& p) { p.TotalNet = PltAmt("1.00"); p.Amounts.clear(); }, false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one change from hiding another.
        TPurchaseInvoice changed = base;
        c.Change(changed);
        EXPECT_EQ(PurchaseLedgerDataDiffers(base, changed), c.Differs) << c.Name;
    }
    // A separator typed in a text must not shift one field into the next.
    TPurchaseInvoice separator = base;
    // Joined by a bare |, number FV/12/2026 with corrected number X| would read FV/12/2026|X|, the
    // same as number FV/12/2026|X with an empty corrected number. The fingerprint has to keep them
    // apart.
    separator.CorrectedNumber = QStringLiteral("X|");
    TPurchaseInvoice moved = base;
    moved.Number = QStringLiteral("FV/12/2026|X");
    EXPECT_TRUE(PurchaseLedgerDataDiffers(separator, moved));

    // The caller's purchase is left as it was.
    TPurchaseInvoice stale = base;
    // Cleared amounts would be filled in again if the fingerprint recalculated totals on the
    // caller's object instead of on its own copy.
    stale.Amounts.clear();
    PurchaseLedgerFingerprint(stale);
    EXPECT_TRUE(stale.Amounts.isEmpty());
}

TEST(PurchaseLinksFingerprintTest, AccountDayIsThePurchaseDayElseTheIssueDay)
{
    TPurchaseInvoice p = PltPurchase();
    EXPECT_EQ(PurchaseAccountDate(p), EncodeDate(2026, 4, 2));
    // Once a purchase date is set it wins over the issue date, and its noon fraction is dropped.
    p.PurchaseDate = EncodeDate(2026, 3, 28) + 0.5;
    EXPECT_EQ(PurchaseAccountDate(p), EncodeDate(2026, 3, 28));
    EXPECT_EQ(MakePurchaseAccount(QStringLiteral("402-1"), QStringLiteral("Paliwo")).Caption(),
              QStringLiteral("402-1 Paliwo"));
    EXPECT_EQ(MakePurchaseAccount(QStringLiteral("402-1"), QString()).Caption(), QStringLiteral("402-1"));
}
