/*
 * Checks how the repository creates, links, saves, closes and deletes accounting years together
 * with their periods. The tests go through the repository and then confirm the result by reading
 * back or by counting rows with plain SQL, so a refusal has to leave the tables untouched as well
 * as give the right text. Year handlers and usage checks are registered on the repository class,
 * not on an object, so a test that adds one must also remove it.
 */
#include "KrTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <QScopeGuard>

namespace {

class KrYearTest : public KrDatabaseTest {
protected:
    // Runs after the base fixture is built, so the database and the company repository are ready.
    qint32 FirmId = AddBooksCompany();

    // Gives each period as number:from-to, for example 1:01.01.2025-31.01.2025. The items contain
    // no spaces, so a caller can split the result on them.
    QString PeriodList(qint32 AYearId)
    {
        QStringList r;
        for (const TKrPeriod& p : Repo.GetPeriods(AYearId))
            r << Format(QStringLiteral("%d:%s-%s"), p.Number, FormatDateTime(QStringLiteral("dd.mm.yyyy"), p.DateFrom),
                        FormatDateTime(QStringLiteral("dd.mm.yyyy"), p.DateTo));
        return r.join(u' ');
    }
};

} // namespace

// A year gets one period per month plus an opening period 0 and a closing period 99. October 2024
// to August 2026 is 3 + 12 + 8 = 23 months, hence 25 periods; a single leap February gives 3.
TEST_F(KrYearTest, PeriodsFollowTheMonthsOfTheYear)
{
    struct Case {
        TDateTime From, To;
        int Count;
        const char* First;
        const char* LastMonth;
    };
    const Case cases[] = {
        {EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31), 14, "1:01.01.2025-31.01.2025", "12:01.12.2025-31.12.2025"},
        {EncodeDate(2025, 7, 1), EncodeDate(2025, 12, 31), 8, "1:01.07.2025-31.07.2025", "6:01.12.2025-31.12.2025"},
        {EncodeDate(2024, 10, 1), EncodeDate(2026, 8, 31), 25, "1:01.10.2024-31.10.2024", "23:01.08.2026-31.08.2026"},
        {EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29), 3, "1:01.02.2024-29.02.2024", "1:01.02.2024-29.02.2024"},
    };
    for (const Case& c : cases) {
        const TKrYear y = AddYear(FirmId, c.From, c.To);
        EXPECT_EQ(y.Version, 1);
        const TKrPeriods periods = Repo.GetPeriods(y.Id);
        // Stops the test on a wrong count, because the indexes below are worked out from it.
        ASSERT_EQ(periods.size(), c.Count);
        EXPECT_EQ(Count(Format(QStringLiteral("SELECT COUNT(*) FROM kr_okres WHERE id_kr_rok = %d"), y.Id)), c.Count);
        const QStringList list = PeriodList(y.Id).split(u' ');
        // The opening period covers only the first day of the year, and the closing one only the
        // last.
        EXPECT_EQ(list.first(), QStringLiteral("0:%1-%1").arg(FormatDateTime(QStringLiteral("dd.mm.yyyy"), c.From)));
        EXPECT_EQ(list.at(1), QString::fromLatin1(c.First));
        // Index 0 is the opening period and the last index the closing one, so the last month sits
        // at Count - 2: index 12 of 14 for a calendar year.
        EXPECT_EQ(list.at(c.Count - 2), QString::fromLatin1(c.LastMonth));
        EXPECT_EQ(list.last(), QStringLiteral("99:%1-%1").arg(FormatDateTime(QStringLiteral("dd.mm.yyyy"), c.To)));
        for (int i = 1; i < c.Count - 1; ++i)
            EXPECT_EQ(periods.at(i).Number, i);
        for (const TKrPeriod& p : periods)
            EXPECT_FALSE(p.Closed);
        // A time of day on the last day still finds the year.
        TKrYear found;
        // 0.75 of a day is 18:00.
        ASSERT_TRUE(Repo.FindYearForDate(FirmId, c.To + 0.75, found));
        EXPECT_EQ(found.Id, y.Id);
        // The cases overlap in time within one company, so each year must go before the next can
        // be created.
        Repo.DeleteYear(y.Id);
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_okres")), 0);
}

// Each row breaks one rule and keeps the others, so the message shows which check refused it.
TEST_F(KrYearTest, BadYearsAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        TDateTime From, To;
        const char* Name;
        qint32 Company;
        const char* Message;
    };
    // January 2024 to December 2025 is 24 months, one above the limit. The long name has 24
    // characters against the 20 allowed.
    const Case cases[] = {
        {EncodeDate(2024, 1, 1), EncodeDate(2025, 12, 31), "", FirmId, "Rok obrotowy może mieć najwyżej 23 miesiące."},
        {EncodeDate(2025, 1, 2), EncodeDate(2025, 12, 31), "", FirmId, "Rok obrotowy zaczyna się pierwszego dnia miesiąca."},
        {EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 30), "", FirmId, "Rok obrotowy kończy się ostatniego dnia miesiąca."},
        {EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31), "Rok obrotowy dwa tysiące", FirmId,
         "Nazwa roku obrotowego może mieć najwyżej 20 znaków."},
        {EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31), "", 999, "Nie znaleziono firmy (id 999)."},
    };
    for (const Case& c : cases) {
        TKrYear y;
        InitKrYear(y, c.Company, c.From, c.To);
        y.Name = QString::fromUtf8(c.Name);
        EXPECT_EQ(MessageOf([&] { Repo.CreateYear(y, QStringLiteral("anna")); }), QString::fromUtf8(c.Message));
        // The caller's object must not look saved after a refusal.
        EXPECT_EQ(y.Id, 0);
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_rok")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_okres")), 0);
}

// Year handlers run inside the creating transaction, so an exception from one undoes the year, its
// periods and the id given to the caller's object.
TEST_F(KrYearTest, AHandlerThatRaisesLeavesNoYearAndNoPeriod)
{
    QStringList calls;
    TKrRepository::RegisterYearHandler(QStringLiteral("pierwszy"), [&](TKrRepository& R, TKrYearEvent E, const TKrYear& Y, const QString& U) {
        calls << QStringLiteral("pierwszy");
        EXPECT_EQ(E, kyeCreated);
        EXPECT_EQ(U, QStringLiteral("anna"));
        // The handler sees the year and its periods inside the transaction.
        EXPECT_EQ(R.GetPeriods(Y.Id).size(), 14);
    });
    // Throws only after the first handler has run and seen the periods, so there is real work to
    // roll back.
    TKrRepository::RegisterYearHandler(QStringLiteral("drugi"), [&](TKrRepository&, TKrYearEvent, const TKrYear&, const QString&) {
        calls << QStringLiteral("drugi");
        throw EKrError(QStringLiteral("Moduł odmawia."));
    });
    // The handlers hold a reference to calls. The guard is declared after it and so runs first,
    // which removes them before the list is destroyed.
    auto cleanup = qScopeGuard([] {
        TKrRepository::UnregisterYearHandler(QStringLiteral("pierwszy"));
        TKrRepository::UnregisterYearHandler(QStringLiteral("drugi"));
    });
    TKrYear y;
    InitKrYear(y, FirmId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    EXPECT_EQ(MessageOf([&] { Repo.CreateYear(y, QStringLiteral("anna")); }), QStringLiteral("Moduł odmawia."));
    // Handlers run in the order they were registered; sorting by name would put drugi first.
    EXPECT_EQ(calls, QStringList({QStringLiteral("pierwszy"), QStringLiteral("drugi")}));
    EXPECT_EQ(y.Id, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_rok")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_okres")), 0);
}

TEST_F(KrYearTest, FindPeriodForDateGivesOnlyMonths)
{
    const TKrYear y = AddYear(FirmId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    TKrPeriod p;
    // 1 January also lies in opening period 0, and 31 December in closing period 99, yet the
    // search by date must return the month.
    ASSERT_TRUE(Repo.FindPeriodForDate(y.Id, EncodeDate(2025, 1, 1), p));
    EXPECT_EQ(p.Number, 1);
    // 0.99 of a day is about 23:45, still within December.
    ASSERT_TRUE(Repo.FindPeriodForDate(y.Id, EncodeDate(2025, 12, 31) + 0.99, p));
    EXPECT_EQ(p.Number, 12);
    ASSERT_TRUE(Repo.FindPeriodForDate(y.Id, EncodeDate(2025, 6, 15), p));
    EXPECT_EQ(p.Number, 6);
    EXPECT_FALSE(Repo.FindPeriodForDate(y.Id, EncodeDate(2026, 1, 1), p));
    // A failed search clears the output, which held June until now.
    EXPECT_EQ(p.Id, 0);
    // The special periods can be reached by number only. Nothing lies between the last month, 12,
    // and 99, so 13 is not found.
    ASSERT_TRUE(Repo.FindPeriodByNumber(y.Id, 99, p));
    EXPECT_TRUE(p.IsClosing());
    EXPECT_FALSE(Repo.FindPeriodByNumber(y.Id, 13, p));

    TKrYear found;
    EXPECT_TRUE(Repo.LastYear(FirmId, found));
    EXPECT_EQ(found.Id, y.Id);
    EXPECT_FALSE(Repo.FindYearForDate(FirmId, EncodeDate(2024, 12, 31), found));
    // Here too the miss must wipe the year that LastYear had just filled in.
    EXPECT_EQ(found.Id, 0);
}

TEST_F(KrYearTest, YearsLinkToThePreviousYearAndDeletionsRespectIt)
{
    const TKrYear y2024 = AddYear(FirmId, EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31));
    const TKrYear y2025 = AddYear(FirmId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    EXPECT_EQ(y2024.PreviousYearId, 0);
    // AddYear was given no predecessor, so creation itself found the year that ends the day
    // before.
    EXPECT_EQ(y2025.PreviousYearId, y2024.Id);
    TKrYear stored;
    ASSERT_TRUE(Repo.FindYear(y2025.Id, stored));
    EXPECT_EQ(stored.PreviousYearId, y2024.Id);

    // A year starting on the last day of an existing one overlaps it.
    TKrYear overlap;
    // The two ranges share only December 2025, which is enough for a refusal that names the
    // existing year and its dates.
    InitKrYear(overlap, FirmId, EncodeDate(2025, 12, 1), EncodeDate(2026, 11, 30));
    EXPECT_EQ(MessageOf([&] { Repo.CreateYear(overlap, QStringLiteral("anna")); }),
              QStringLiteral("Rok obrotowy nakłada się na rok 2025 (01.01.2025 - 31.12.2025)."));
    // A previous year of another company is refused even where the dates fit; a gap is refused too.
    const qint32 other = AddBooksCompany(QStringLiteral("Beta"), QStringLiteral("1234563218"));
    // It ends on 31.12.2025, the day before the new year starts, so the company is the only thing
    // wrong with the link.
    const TKrYear otherYear = AddYear(other, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    TKrYear next;
    InitKrYear(next, FirmId, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    next.PreviousYearId = otherYear.Id;
    EXPECT_EQ(MessageOf([&] { Repo.CreateYear(next, QStringLiteral("anna")); }),
              QStringLiteral("Nie znaleziono poprzedniego roku obrotowego tej firmy."));
    // 2024 would need a successor starting on 01.01.2025, but this year starts on 01.01.2026.
    next.PreviousYearId = y2024.Id;
    EXPECT_EQ(MessageOf([&] { Repo.CreateYear(next, QStringLiteral("anna")); }),
              QStringLiteral("Rok obrotowy musi zaczynać się dzień po końcu roku 2024."));

    EXPECT_EQ(MessageOf([&] { Repo.DeleteYear(y2024.Id); }),
              QStringLiteral("Roku obrotowego 2024 nie można usunąć - jest po nim następny rok."));
    // A usage check returns the reason against deletion. This one objects to any year, and its
    // reason now replaces the one about the following year, so usage checks are asked first.
    TKrRepository::RegisterYearUsageCheck(QStringLiteral("dziennik"), [](TDbConnection&, qint32) {
        return QStringLiteral("ma dokumenty księgowe");
    });
    auto cleanup = qScopeGuard([] { TKrRepository::UnregisterYearUsageCheck(QStringLiteral("dziennik")); });
    EXPECT_EQ(MessageOf([&] { Repo.DeleteYear(y2024.Id); }),
              QStringLiteral("Roku obrotowego 2024 nie można usunąć - ma dokumenty księgowe."));
    // Must go before the deletions below, which it would block. The guard above covers an early
    // exit from the test.
    TKrRepository::UnregisterYearUsageCheck(QStringLiteral("dziennik"));

    // A used account stops the deletion and is named.
    AddAccount(y2025.Id, QStringLiteral("100"));
    AddAccount(y2025.Id, QStringLiteral("201"), kakAssetLiability);
    AddAccount(y2025.Id, QStringLiteral("201-01"));
    TKrAccount used;
    ASSERT_TRUE(Repo.FindAccountByNumber(y2025.Id, QStringLiteral("201-01"), used));
    // An empty string means no objection. Only 201-01 is reported as used, so the refusal must
    // pick that number out of the three accounts.
    TKrRepository::RegisterAccountUsageCheck(QStringLiteral("zapisy"), [&](TDbConnection&, qint32 AId) {
        return AId == used.Id ? QStringLiteral("ma zapisy w dokumentach księgowych") : QString();
    });
    EXPECT_EQ(MessageOf([&] { Repo.DeleteYear(y2025.Id); }),
              QStringLiteral("Roku obrotowego 2025 nie można usunąć - konto 201-01 ma zapisy w dokumentach księgowych."));
    TKrRepository::UnregisterAccountUsageCheck(QStringLiteral("zapisy"));

    // The later year goes first with its chart and periods; then the earlier one may go.
    QList<TKrYearEvent> events;
    TKrRepository::RegisterYearHandler(QStringLiteral("obserwator"), [&](TKrRepository&, TKrYearEvent E, const TKrYear&, const QString&) {
        events << E;
    });
    auto cleanupHandler = qScopeGuard([] { TKrRepository::UnregisterYearHandler(QStringLiteral("obserwator")); });
    // 2024 cannot go while 2025 follows it, so the order of these two calls is fixed.
    Repo.DeleteYear(y2025.Id);
    Repo.DeleteYear(y2024.Id);
    EXPECT_EQ(events, QList<TKrYearEvent>({kyeDeleted, kyeDeleted}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto")), 0);
    EXPECT_EQ(Count(Format(QStringLiteral("SELECT COUNT(*) FROM kr_rok WHERE id_firma = %d"), FirmId)), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_okres")), 14); // the other company's year
}

// Saving raises the version by one and is refused when the caller's version is behind the stored
// one, so two users cannot silently overwrite each other.
TEST_F(KrYearTest, SaveYearKeepsDatesAndDetectsAConcurrentSave)
{
    TKrYear y = AddYear(FirmId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    y.Name = QStringLiteral("  RO 2025 ");
    y.UnitType = kutMicro;
    y.InThousands = true;
    Repo.SaveYear(y, QStringLiteral("ewa"));
    EXPECT_EQ(y.Version, 2);
    TKrYear stored;
    ASSERT_TRUE(Repo.FindYear(y.Id, stored));
    EXPECT_EQ(stored.Name, QStringLiteral("RO 2025"));
    EXPECT_EQ(stored.UnitType, kutMicro);
    EXPECT_TRUE(stored.InThousands);
    EXPECT_EQ(stored.Version, 2);

    // Copied from the stored year, so its version is current and only the changed end date can
    // cause the refusal.
    TKrYear moved = stored;
    moved.DateTo = EncodeDate(2026, 1, 31);
    EXPECT_EQ(MessageOf([&] { Repo.SaveYear(moved, QStringLiteral("ewa")); }),
              QStringLiteral("Dat roku obrotowego nie można zmienić po jego utworzeniu."));
    TKrYear stale = stored;
    stale.Version = 1;
    const QString conflict =
        QStringLiteral("Rok obrotowy zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");
    EXPECT_EQ(MessageOf([&] { Repo.SaveYear(stale, QStringLiteral("ewa")); }), conflict);

    // Another workstation saves between this save's read and its update: the update changes nothing
    // and the other save is kept.
    Repo.SetClock([this] {
        // The clock is asked in the middle of SaveYear, which makes it a hook for a competing
        // write. The version goes from 2 to 3 while late still carries 2, so the conflict appears
        // only at the update.
        Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_rok SET nazwa = 'INNY', wersja = wersja + 1"));
        return EncodeDate(2025, 3, 1);
    });
    TKrYear late = stored;
    late.Name = QStringLiteral("MOJA");
    // Caught by hand rather than through MessageOf, because the exception type matters here as
    // well as the text.
    try {
        Repo.SaveYear(late, QStringLiteral("ewa"));
        ADD_FAILURE() << "no conflict";
    } catch (const EKrConflictError& e) {
        EXPECT_EQ(e.Message(), conflict);
    }
    // Removes the hook, so that later calls do not trigger the competing write again.
    Repo.SetClock({});
    ASSERT_TRUE(Repo.FindYear(y.Id, stored));
    EXPECT_EQ(stored.Name, QStringLiteral("INNY"));
    EXPECT_EQ(stored.Version, 3);
    // The failed save must not advance the version in the caller's object.
    EXPECT_EQ(late.Version, 2);
}

TEST_F(KrYearTest, AClosedYearAndItsPeriodsRefuseChanges)
{
    TKrYear y = AddYear(FirmId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    TKrPeriod march;
    ASSERT_TRUE(Repo.FindPeriodByNumber(y.Id, 3, march));
    // A fixed clock lets the closing time be compared exactly.
    Repo.SetClock([] { return EncodeDateTime(2025, 4, 2, 10, 30, 0, 0); });
    Repo.SetPeriodClosed(march.Id, true, QStringLiteral("ewa"));
    ASSERT_TRUE(Repo.FindPeriod(march.Id, march));
    EXPECT_TRUE(march.Closed);
    EXPECT_EQ(march.ClosedBy, QStringLiteral("ewa"));
    EXPECT_EQ(march.ClosedAt, EncodeDateTime(2025, 4, 2, 10, 30, 0, 0));
    Repo.SetPeriodClosed(march.Id, false, QStringLiteral("ewa"));
    // Reopening must clear who closed the period and when, checked as real NULLs in the table.
    EXPECT_EQ(Count(Format(QStringLiteral("SELECT COUNT(*) FROM kr_okres WHERE id = %d AND zamkniety = 0 AND zamknal IS NULL "
                                          "AND data_zamkniecia IS NULL"),
                           march.Id)),
              1);
    EXPECT_EQ(MessageOf([&] { Repo.SetPeriodClosed(987654, true, QStringLiteral("ewa")); }),
              QStringLiteral("Nie znaleziono okresu (id 987654)."));

    Repo.SetYearState(y.Id, kysClosed, QStringLiteral("ewa"));
    TKrYear stored;
    ASSERT_TRUE(Repo.FindYear(y.Id, stored));
    EXPECT_EQ(stored.State, kysClosed);
    // Closing and reopening March left the year's version at 1; only the change of state raised it
    // to 2.
    EXPECT_EQ(stored.Version, 2);
    const QString closed = QStringLiteral("Rok obrotowy 2025 jest zamknięty - zmiany nie są możliwe.");
    // The object holds the current version, so the refusal comes from the closed state and not
    // from a conflict.
    EXPECT_EQ(MessageOf([&] { Repo.SaveYear(stored, QStringLiteral("ewa")); }), closed);
    EXPECT_EQ(MessageOf([&] { Repo.DeleteYear(y.Id); }), closed);
    EXPECT_EQ(MessageOf([&] { Repo.SetPeriodClosed(march.Id, true, QStringLiteral("ewa")); }), closed);
    EXPECT_EQ(MessageOf([&] { Repo.SetYearState(4242, kysOpen, QStringLiteral("ewa")); }),
              QStringLiteral("Nie znaleziono roku obrotowego (id 4242)."));
}

TEST_F(KrYearTest, AUserWithoutTheRightWritesNothing)
{
    // The company already exists, since the fixture created it while the administrator was signed
    // in.
    TFixedSessionUser::Install(QStringLiteral("jan"), false);
    auto cleanup = qScopeGuard([] { SetSessionUser(nullptr); });
    TKrYear y;
    InitKrYear(y, FirmId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    EXPECT_EQ(MessageOf([&] { Repo.CreateYear(y, QStringLiteral("jan")); }), NoPermissionMessage(upAdd));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_rok")), 0);
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    // The same object is used again, so the refused attempt must have left it fit for creation.
    Repo.CreateYear(y, QStringLiteral("admin"));
    EXPECT_EQ(Repo.GetPeriods(y.Id).size(), 14);
}
