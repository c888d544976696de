// Changes of approved purchases reported to the corrections hook.

#include "purchases/storage/tests/PurchaseStoreTestSupport.h"

#include "purchases/model/uPurchaseLinks.h"

namespace {

// Checks which writes to approved purchases reach the installed change hook and what
// Repo.CorrectionNotes() holds afterwards. Each test stores its purchases first and installs the
// hook through SetChangeHook later, so the initial saves are not recorded. The texts the hook
// returns, or the message of what it throws, come back as the notes of the write that called it.
class PurchaseCorrectionHookTest : public PurchaseStoreTest {
protected:
    QList<QString> Calls;

    void SetChangeHook(TPurchaseChangeHook AHook) { SetPurchaseCorrectionHooks(nullptr, nullptr, nullptr, std::move(AHook)); }
    // The hooks are set through a free function, not on Repo, while the test's lambda refers to
    // the fixture and its Calls. Without this a later test could call into a destroyed fixture.
    ~PurchaseCorrectionHookTest() override { ClearPurchaseCorrectionHooks(); }
};

TEST_F(PurchaseCorrectionHookTest, AFailingHookLeavesTheChangeAndOneNote)
{
    TPurchaseInvoice p = Saved(Purchase(QStringLiteral("FV 1"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 5)));
    SetChangeHook([&](TDbConnection*, const TPurchaseInvoice&, const QString&) -> QStringList { throw EPurchaseError(QStringLiteral("okres zamknięty")); });
    p.Amounts[0].Net = Money("200.00");
    p.Amounts[0].Vat = Money("46.00");
    // The hook's exception must not leave Save: its message becomes the single note, while the new
    // amounts and version 1 stay stored.
    Repo.Save(p, QStringLiteral("jan"));
    EXPECT_EQ(Repo.CorrectionNotes(), QStringList{QStringLiteral("Nie sprawdzono korekt do zrobienia: okres zamknięty")});
    EXPECT_EQ(Repo.Load(p.Id).TotalNet, Money("200.00"));
    EXPECT_EQ(Repo.Load(p.Id).Version, 1);
}

TEST_F(PurchaseCorrectionHookTest, OnlyChangesThatMatterToTheBooksAreReported)
{
    TPurchaseInvoice p = Saved(Purchase(QStringLiteral("FV 1"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 5)));
    const TPurchaseInvoice second = Saved(Purchase(QStringLiteral("FV 2"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 6)));
    SetChangeHook([&](TDbConnection*, const TPurchaseInvoice& AInvoice, const QString& AUser) {
        Calls.append(AInvoice.Number + u'/' + AUser);
        // Notes are trimmed and blank ones dropped, so these two entries come back as the single
        // note "korekta FV 1".
        return QStringList{QStringLiteral(" korekta %1 ").arg(AInvoice.Number), QStringLiteral("  ")};
    });
    p.Notes = QStringLiteral("tylko uwagi");
    Repo.Save(p, QStringLiteral("jan"));
    EXPECT_TRUE(Calls.isEmpty()) << "notes do not reach the books";
    EXPECT_TRUE(Repo.CorrectionNotes().isEmpty());

    p.Amounts[0].Net = Money("101.00");
    Repo.Save(p, QStringLiteral("jan"));
    EXPECT_EQ(Calls, QList<QString>{QStringLiteral("FV 1/jan")});
    EXPECT_EQ(Repo.CorrectionNotes(), QStringList{QStringLiteral("korekta FV 1")});

    // A batch of payments reports each approved purchase once, after its commit.
    Calls.clear();
    QList<TPurchasePayment> batch;
    // Three payments for two purchases: FV 1 comes twice but is reported once, in the order of
    // first appearance.
    for (int id : {p.Id, second.Id, p.Id}) {
        TPurchasePayment z;
        z.PurchaseId = id;
        z.PaymentDate = EncodeDate(2026, 1, 20);
        z.Amount = Money("10.00");
        batch.append(z);
    }
    Repo.AddPayments(batch, QStringLiteral("ola"));
    EXPECT_EQ(Calls, (QList<QString>{QStringLiteral("FV 1/ola"), QStringLiteral("FV 2/ola")}));

    Calls.clear();
    // The hook stays installed, so the empty Calls below comes from this switch alone.
    Repo.SetNotifyChanges(false);
    p = Repo.Load(p.Id);
    p.Amounts[0].Net = Money("102.00");
    Repo.Save(p, QStringLiteral("jan"));
    EXPECT_TRUE(Calls.isEmpty()) << "switched off for a bulk action";
}

} // namespace
