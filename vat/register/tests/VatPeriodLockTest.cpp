/*
 * Checks when a sent or accepted JPK_VAT file closes a month and that the register then refuses
 * writes to it. The first test feeds rows into rejestr_vat_jpk and reads the resulting lock and
 * its texts. The others try to save and delete entries against a closed month, and against a month
 * that closes while the write is under way. For that last case an SQL monitor inserts the file
 * through a second connection at the moment the store begins its transaction.
 */
#include "VatRegisterFixture.h"

#include "platform/data/DbMonitor.h"
#include "platform/testing/MessageOf.h"

namespace {

// Only the beginning of the message, compared with startsWith, so the text after it is free to
// change.
const QString kVatLockedAcceptedStart =
    QStringLiteral("Okres 03.2026 jest zamknięty - JPK_VAT za ten miesiąc został przyjęty przez Ministerstwo Finansów (UPO).");

// Runs AAction once, on the first BEGIN of AConnection: another workstation acting between the store's first
// look at the month and its write transaction.
class TVatBeforeBegin {
public:
    TVatBeforeBegin(TDbConnection& AConnection, std::function<void()> AAction)
    {
        FId = AddSqlMonitor([this, &AConnection, action = std::move(AAction)](const TDbMonitorEvent& AEvent) {
            // Only a BEGIN on the watched connection counts; statements of the other connection,
            // including the insert done by the action, pass by.
            if (FDone || AEvent.Connection != &AConnection || AEvent.Flag != TDbTraceFlag::Transaction
                || AEvent.SQL != QLatin1String("BEGIN"))
                return;
            // Set before the action runs, so that a BEGIN caused by the action itself cannot start
            // it a second time.
            FDone = true;
            action();
        });
    }
    // The monitor's callback holds this object's pointer, so it has to be taken off before the
    // object goes.
    ~TVatBeforeBegin() { RemoveSqlMonitor(FId); }
    bool Done() const { return FDone; }

private:
    int FId = 0;
    bool FDone = false;
};

} // namespace

class VatPeriodLockTest : public VatRegisterFixture {};

TEST_F(VatPeriodLockTest, TheNewestDecidingProductionFileLocksTheMonth)
{
    struct TFile {
        const char* Environment;
        int Status;
        // A null or blank reference stands for a file that was never sent, and such a file does
        // not lock.
        const char* Reference;
        int CorrectionOpen;
    };
    // The newest file that decides wins, and some files are passed over: test files, unsent ones
    // and those with status 300 or 401. So 200 followed by 401 stays accepted, while 120 followed
    // by a 200 opened for correction leaves the month open. A file sent after the opening closes
    // it again.
    const struct {
        const char* Case;
        std::vector<TFile> Files; // oldest first
        TVatPeriodLock Lock;
    } cases[] = {
        {"nothing", {}, TVatPeriodLock::vplOpen},
        {"rejected over accepted", {{"PROD", 200, "R1", 0}, {"PROD", 401, "R2", 0}}, TVatPeriodLock::vplAccepted},
        {"test files only", {{"TEST", 200, "R1", 0}, {"TEST", 120, "R2", 0}}, TVatPeriodLock::vplOpen},
        {"sent, status 120", {{"PROD", 120, "R1", 0}}, TVatPeriodLock::vplAwaitingUpo},
        {"sent, status 0", {{"PROD", 0, "R1", 0}}, TVatPeriodLock::vplAwaitingUpo},
        {"never sent", {{"PROD", 0, "  ", 0}, {"PROD", 0, nullptr, 0}}, TVatPeriodLock::vplOpen},
        {"status 300 passed over", {{"PROD", 300, "R1", 0}}, TVatPeriodLock::vplOpen},
        {"opened for correction over a waiting file", {{"PROD", 120, "R1", 0}, {"PROD", 200, "R2", 1}}, TVatPeriodLock::vplOpen},
        {"new correction sent after opening", {{"PROD", 200, "R1", 1}, {"PROD", 120, "R2", 0}}, TVatPeriodLock::vplAwaitingUpo},
    };
    for (const auto& c : cases) {
        // Files of the previous case would otherwise take part in the decision. AddJpkFile gives
        // the rows one and the same creation time, so their age follows only from the order of
        // insertion.
        Db.Connection().ExecSQL(QStringLiteral("DELETE FROM rejestr_vat_jpk"));
        for (const TFile& f : c.Files)
            AddJpkFile(2026, 3, f.Environment, f.Status, f.Reference, f.CorrectionOpen);
        AddJpkFile(2026, 4, "PROD", 200, "OTHER"); // another month locks only itself
        EXPECT_EQ(Reg.PeriodLock(Company, 2026, 3), c.Lock) << c.Case;
        EXPECT_EQ(Reg.IsPeriodLocked(Company, 2026, 3), c.Lock != TVatPeriodLock::vplOpen) << c.Case;
        // The lock belongs to a company as well as a month; the next company id has no files.
        EXPECT_EQ(Reg.PeriodLock(Company + 1, 2026, 3), TVatPeriodLock::vplOpen) << c.Case;
    }
    EXPECT_TRUE(TVatRegisterRepository::LockedMessage(TVatPeriodLock::vplAccepted, 2026, 3).startsWith(kVatLockedAcceptedStart));
    EXPECT_TRUE(TVatRegisterRepository::LockedMessage(TVatPeriodLock::vplAwaitingUpo, 2026, 3)
                    .startsWith(QStringLiteral("Okres 03.2026 jest zamknięty - JPK_VAT za ten miesiąc wysłano")));
    // An open month has no message and no reason, so callers get empty texts for it.
    EXPECT_TRUE(TVatRegisterRepository::LockedMessage(TVatPeriodLock::vplOpen, 2026, 3).isEmpty());
    EXPECT_EQ(TVatRegisterRepository::LockReason(TVatPeriodLock::vplAccepted), QStringLiteral("JPK_VAT przyjęty (UPO)"));
    EXPECT_EQ(TVatRegisterRepository::LockReason(TVatPeriodLock::vplAwaitingUpo), QStringLiteral("JPK_VAT wysłany, czeka na UPO"));
    EXPECT_TRUE(TVatRegisterRepository::LockReason(TVatPeriodLock::vplOpen).isEmpty());
}

TEST_F(VatPeriodLockTest, NoWriteEntersLeavesOrChangesALockedMonth)
{
    TVatRegisterEntry inMarch = SalesEntry(2026, 3, QStringLiteral("MAR"));
    TVatRegisterEntry inApril = SalesEntry(2026, 4, QStringLiteral("KWI"));
    Reg.Save(inMarch);
    Reg.Save(inApril);
    // The file is added after both entries are saved, since the month refuses them from here on.
    AddJpkFile(2026, 3, "PROD", 200, "R1");

    TVatRegisterEntry fresh = SalesEntry(2026, 3, QStringLiteral("NOWA"));
    // Both the month an entry is stored in and the month it is to go to matter. This copy leaves
    // locked March for open April; the next one goes the other way.
    TVatRegisterEntry outOfMarch = inMarch;
    outOfMarch.Month = 4;
    TVatRegisterEntry intoMarch = inApril;
    intoMarch.Month = 3;
    TVatRegisterEntry changed = inMarch;
    changed.Notes = QStringLiteral("zmiana");
    const struct {
        const char* Case;
        std::function<void()> Write;
    } writes[] = {
        {"new entry", [&] { Reg.Save(fresh); }},
        {"out of the month", [&] { Reg.Save(outOfMarch); }},
        {"into the month", [&] { Reg.Save(intoMarch); }},
        {"in the month", [&] { Reg.Save(changed); }},
        {"delete", [&] { Reg.Delete(inMarch.Id); }},
    };
    for (const auto& w : writes)
        EXPECT_TRUE(MessageOf<EVatRegisterLocked>(w.Write).startsWith(kVatLockedAcceptedStart)) << w.Case;

    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 2);
    TVatRegisterEntry back;
    // Read from the database again, because the copies in memory carry the refused changes.
    ASSERT_TRUE(Reg.FindById(inMarch.Id, back));
    EXPECT_EQ(back.Month, 3);
    EXPECT_TRUE(back.Notes.isEmpty());
    ASSERT_TRUE(Reg.FindById(inApril.Id, back));
    EXPECT_EQ(back.Month, 4);
    // Two amounts for each of the two entries: the refused writes took none away and added none.
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_kwota")), 4);

    // Opened for correction: writes pass again.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE rejestr_vat_jpk SET korekta_otwarta = 1"));
    Reg.Save(changed);
    EXPECT_EQ(changed.Notes, QStringLiteral("zmiana"));
}

TEST_F(VatPeriodLockTest, AFileSentMeanwhileFromAnotherWorkstationStopsTheWrite)
{
    TVatRegisterEntry stored = SalesEntry(2026, 3, QStringLiteral("MAR"));
    Reg.Save(stored);
    // A second connection to the same database, so that the file is stored independently of the
    // transaction the store is about to open.
    const auto other = Db.OpenConnection();

    const struct {
        const char* Case;
        std::function<void()> Write;
    } writes[] = {
        {"insert", [&] { TVatRegisterEntry e = SalesEntry(2026, 3, QStringLiteral("NOWA")); Reg.Save(e); }},
        {"update", [&] { TVatRegisterEntry e = stored; e.Notes = QStringLiteral("zmiana"); Reg.Save(e); }},
        {"delete", [&] { Reg.Delete(stored.Id); }},
    };
    for (const auto& w : writes) {
        // Opens the month again, as the previous round left a file in it.
        Db.Connection().ExecSQL(QStringLiteral("DELETE FROM rejestr_vat_jpk"));
        // The month is open at the store's first check; the file arrives before its transaction begins.
        TVatBeforeBegin sentMeanwhile(Db.Connection(), [&] { AddJpkFile(2026, 3, "PROD", 120, "R-INNE", 0, other.get()); });
        // A shorter beginning than kVatLockedAcceptedStart, since status 120 means a file still
        // waiting and its message goes on differently.
        EXPECT_TRUE(MessageOf<EVatRegisterLocked>(w.Write).startsWith(QStringLiteral("Okres 03.2026 jest zamknięty"))) << w.Case;
        // Proves that the refusal came after the transaction had begun, so the lock was checked
        // again inside it.
        EXPECT_TRUE(sentMeanwhile.Done()) << w.Case;
        // The refused write must also end its transaction, or the next round would start inside
        // it.
        EXPECT_FALSE(Db.Connection().InTransaction()) << w.Case;
        EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 1) << w.Case;
        // The "update" case would have set uwagi, so a NULL here shows the stored row was not
        // touched.
        EXPECT_EQ(Count(QStringLiteral("rejestr_vat WHERE uwagi IS NULL")), 1) << w.Case;
        EXPECT_EQ(Count(QStringLiteral("rejestr_vat_kwota")), 2) << w.Case;
    }
}
