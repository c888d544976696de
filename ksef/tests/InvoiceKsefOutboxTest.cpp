// The outbox's summary wording and its network phase: failures become results, never exceptions.

#include "ksef/uInvoiceKsefOutbox.h"

#include <gtest/gtest.h>

#include <stdexcept>

// The accepted count appears even when it is zero, while the other counts appear only when they
// are not. In the full case the fields hold 1, 2, 3, yet the text names 3 in processing before 2
// rejected, so the wording does not follow the field order. Of the four messages a to d only the
// first three are shown.
TEST(KsefOutboxResult, SummaryNamesOnlyWhatHappened)
{
    struct Case {
        TKsefOutboxResult Result;
        QString Text;
    };
    TKsefOutboxResult all{1, 2, 3, 4, 5, 6, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}};
    const Case cases[] = {
        {TKsefOutboxResult{2, 0, 0, 0, 0, 0, {}}, QStringLiteral("KSeF: przyjęte 2.")},
        {TKsefOutboxResult{0, 0, 0, 0, 0, 0, {}}, QStringLiteral("KSeF: przyjęte 0.")},
        {all, QStringLiteral("KSeF: przyjęte 1, w przetwarzaniu 3 (sprawdź stan później), odrzucone 2, niewysłane 4, "
                             "nie zapisano wyniku 5 (sprawdź stan ponownie), pobrane UPO sesji 6. a b c")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Result.Summary(), c.Text);
}

namespace {

// Send fails as a whole, as a lost connection would, while Refresh fails for one chosen invoice.
// The default FailRefreshId of 0 matches none of the ids used here, so an unconfigured gateway
// accepts everything.
class TScriptedGateway : public IKsefInvoiceGateway {
public:
    bool FailSend = false;
    int FailRefreshId = 0;
    TKsefSendResults Send(const TKsefOutboxPlan& APlan) override
    {
        if (FailSend)
            throw std::runtime_error("brak połączenia");
        TKsefSendResults r;
        for (const TKsefOutboxInvoice& inv : APlan.Invoices)
            r << TKsefSendResult{inv.InvoiceId, QStringLiteral("S1"), {}, TKsefSendStatus::kssAccepted, {}, {}, {}, {}};
        return r;
    }
    TKsefSendResult Refresh(const TKsefRefreshItem& AItem) override
    {
        if (AItem.InvoiceId == FailRefreshId)
            throw EKsefOutboxError(QStringLiteral("Błąd KSeF 500."));
        return TKsefSendResult{AItem.InvoiceId, AItem.SessionReference, {}, TKsefSendStatus::kssAccepted, {}, {}, {}, {}};
    }
    void Finish() override {}
};

} // namespace

// Two invoices and two refreshes must give four results in plan order. The failed Send is spread
// over invoices 1 and 2, and the refreshes still run: 7 is accepted and 8 carries its own error.
// Both a plain std::runtime_error and an EKsefOutboxError are caught.
TEST(InvoiceKsefOutbox, ExecuteTurnsFailuresIntoResults)
{
    TKsefOutboxPlan plan;
    plan.Invoices = {TKsefOutboxInvoice{1, QStringLiteral("FV 1"), {}, {}}, TKsefOutboxInvoice{2, QStringLiteral("FV 2"), {}, {}}};
    plan.Refresh = {TKsefRefreshItem{7, {}, QStringLiteral("S0"), {}}, TKsefRefreshItem{8, {}, QStringLiteral("S0"), {}}};
    TInvoiceKsefOutbox outbox;
    TScriptedGateway gateway;
    gateway.FailSend = true;
    gateway.FailRefreshId = 8;
    const TKsefSendResults r = outbox.Execute(plan, gateway);
    // Stops the test here on a wrong count, since the lines below index the list.
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].Error, QStringLiteral("brak połączenia"));
    EXPECT_EQ(r[1].Status, TKsefSendStatus::kssNotSent);
    EXPECT_EQ(r[2].Status, TKsefSendStatus::kssAccepted);
    EXPECT_EQ(r[3].Error, QStringLiteral("Błąd KSeF 500."));

    EXPECT_TRUE(TKsefOutboxPlan{}.IsEmpty());
    // The storage phases of the base refuse honestly.
    EXPECT_THROW(outbox.PrepareRefresh(QStringLiteral("TEST")), EKsefOutboxError);
}
