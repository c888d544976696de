// The journal ledger's one-purchase source and its store of what was reopened for a task.

#include "corrections/uKrCorrectionLedger.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Filters its documents by posting date with both ends included, and notes the arguments of each
// call, so a test can check what a wrapper returned as well as what it passed on.
class TKrRecordingSource : public IKrDocumentSource {
public:
    TKrSourceKind Kind() override { return kskPurchaseInvoice; }
    QString Caption() override { return QStringLiteral("Faktury zakupu"); }
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override
    {
        // Recorded before the filtering, so a call that finds nothing is still counted.
        Asked.append({ACompanyId, ADateFrom, ADateTo});
        TKrSourceDocuments r;
        for (const TKrSourceDocument& d : Documents)
            if (d.PostingDate >= ADateFrom && d.PostingDate <= ADateTo)
                r.append(d);
        return r;
    }
    struct TAsk {
        qint32 CompanyId;
        TDateTime From;
        TDateTime To;
    };
    QList<TAsk> Asked;
    TKrSourceDocuments Documents;
};

TKrSourceDocument KrSourceDoc(qint32 AId, const QString& ANumber, TDateTime ADay)
{
    TKrSourceDocument d;
    d.Kind = kskPurchaseInvoice;
    d.Id = AId;
    d.Number = ANumber;
    d.PostingDate = ADay;
    return d;
}

// Four documents, two of them with id 5 on different days. Asking for id 5 over 3-4 March must
// give FZ/5 and FZ/5-b, so the wrapper may neither stop at the first match nor compare numbers.
TEST(KrSingleDocumentSourceTest, PassesOnOnlyTheAskedDocumentOfTheWrappedRange)
{
    auto inner = std::make_shared<TKrRecordingSource>();
    const TDateTime march3 = EncodeDate(2025, 3, 3), march4 = EncodeDate(2025, 3, 4);
    inner->Documents = {KrSourceDoc(3, QStringLiteral("FZ/3"), march3), KrSourceDoc(5, QStringLiteral("FZ/5"), march3),
                        KrSourceDoc(7, QStringLiteral("FZ/7"), march3), KrSourceDoc(5, QStringLiteral("FZ/5-b"), march4)};
    TKrSingleDocumentSource single(inner, 5);
    EXPECT_EQ(single.Kind(), kskPurchaseInvoice);
    EXPECT_EQ(single.Caption(), QStringLiteral("Faktury zakupu"));

    const TKrSourceDocuments both = single.GetDocuments(12, march3, march4);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].Number, QStringLiteral("FZ/5"));
    EXPECT_EQ(both[1].Number, QStringLiteral("FZ/5-b"));
    // One inner call with unchanged arguments: the wrapper adds the id filter and leaves the date
    // range to the source it wraps.
    ASSERT_EQ(inner->Asked.size(), 1);
    EXPECT_EQ(inner->Asked[0].CompanyId, 12);
    EXPECT_EQ(inner->Asked[0].From, march3);
    EXPECT_EQ(inner->Asked[0].To, march4);

    EXPECT_TRUE(TKrSingleDocumentSource(inner, 5).GetDocuments(12, EncodeDate(2025, 4, 1), EncodeDate(2025, 4, 30)).isEmpty())
        << "outside the range";
    EXPECT_TRUE(TKrSingleDocumentSource(inner, 9).GetDocuments(12, march3, march4).isEmpty());
    EXPECT_FALSE(MessageOf<EArgumentNilException>([] { TKrSingleDocumentSource(nullptr, 5); }).isEmpty());
}

// Callers pass different company ids (9101 and 9102) because the store is reached without an
// instance and would otherwise mix the entries of the two tests.
TCorrectionTask KrOpenedTask(qint32 ACompanyId)
{
    TCorrectionTask t;
    t.CompanyId = ACompanyId;
    t.LedgerKey = QStringLiteral("DziennikKsiag");
    t.Kind = TCorrectionLedgerKind::clkJournal;
    t.Year = 2025;
    t.Month = 3;
    t.Event = TCorrectionEvent::ceRevertBlocked;
    t.SourceKind = TCorrectionSourceKind::cskPurchase;
    t.SourceId = 41;
    return t;
}

TEST(KrCorrectionOpenedTest, EntriesGatherPerTaskKeyAndAreTakenOnce)
{
    const TCorrectionTask task = KrOpenedTask(9101);
    // Company, year, month and source id stand in plain numbers, with two enum values between
    // month and id. Renumbering those enums would change the key.
    EXPECT_EQ(KrCorrectionOpened::OpenedKey(task), QStringLiteral("9101|2025|3|0|1|41"));

    KrCorrectionOpened::RememberOpened(task, 4, {});
    // Year id 0 means that no year was reopened: it adds nothing to YearIds, which ends as 4 and
    // 5.
    KrCorrectionOpened::RememberOpened(task, 0, {31, 32});
    TCorrectionTask sameKey = task;
    // Id, LedgerKey and Description are outside the key, so year 5 and period 33 join the entry of
    // the first task.
    sameKey.Id = 77;
    sameKey.LedgerKey = QStringLiteral("inny");
    sameKey.Description = QStringLiteral("inny opis");
    KrCorrectionOpened::RememberOpened(sameKey, 5, {33});

    TKrCorrectionOpened entry;
    ASSERT_TRUE(KrCorrectionOpened::TakeOpened(task, entry));
    EXPECT_EQ(entry.YearIds, (QList<qint32>{4, 5}));
    EXPECT_EQ(entry.PeriodIds, (QList<qint32>{31, 32, 33}));

    // A stale value is put in on purpose: a take that finds nothing must clear the output, or a
    // caller reusing the variable would close a year it never opened.
    entry.YearIds = {1};
    EXPECT_FALSE(KrCorrectionOpened::TakeOpened(task, entry)) << "taken already";
    EXPECT_TRUE(entry.YearIds.isEmpty());
    EXPECT_TRUE(entry.PeriodIds.isEmpty());
}

TEST(KrCorrectionOpenedTest, EveryFieldOfTheKeySeparatesTasks)
{
    const TCorrectionTask base = KrOpenedTask(9102);
    // One change per key field. If a field were dropped from the key, its changed task would take
    // the entry of the base task.
    const QList<std::function<void(TCorrectionTask&)>> changes = {
        [](TCorrectionTask& t) { t.CompanyId = 9103; },
        [](TCorrectionTask& t) { t.Year = 2024; },
        [](TCorrectionTask& t) { t.Month = 4; },
        [](TCorrectionTask& t) { t.Event = TCorrectionEvent::ceChangedInClosedPeriod; },
        [](TCorrectionTask& t) { t.SourceKind = TCorrectionSourceKind::cskNone; },
        [](TCorrectionTask& t) { t.SourceId = 42; },
    };
    KrCorrectionOpened::RememberOpened(base, 0, {50});
    for (int i = 0; i < changes.size(); ++i) {
        TCorrectionTask other = base;
        changes[i](other);
        TKrCorrectionOpened entry;
        EXPECT_FALSE(KrCorrectionOpened::TakeOpened(other, entry)) << "change " << i;
    }
    TKrCorrectionOpened entry;
    // The entry with period 50 must outlive the six failed takes, so a miss may not remove what
    // belongs to another task.
    ASSERT_TRUE(KrCorrectionOpened::TakeOpened(base, entry));
    EXPECT_EQ(entry.PeriodIds, (QList<qint32>{50}));
}

} // namespace
