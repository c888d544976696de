/*
 * Lets a test steer correction ledgers through a script it keeps hold of. AddLedger registers a
 * factory whose ledgers all share that script, so a change made after registering takes effect at
 * the next call. Ledger calls pass through Step, which notes the call and then raises if told to.
 * CorrectionTest registers the migrations before its database base is constructed, and its
 * destructor removes what tests registered through static calls, so nothing carries over to the
 * next test.
 */
#pragma once
// A temporary database with purchases and the list "Korekty do zrobienia", an administrator signed in, the
// program log in a private folder, and scripted correction ledgers that record their calls and raise at any
// step they are told to.

#include "corrections/uCorrectionLinks.h"
#include "corrections/uCorrectionPurchases.h"
#include "corrections/uCorrectionRepository.h"
#include "corrections/uCorrectionRunner.h"
#include "db/testing/LogText.h"
#include "db/testing/RightsProbe.h"
#include "platform/testing/TempDir.h"
#include "users/uUserSchema.h"
#include "users/uUsers.h"
#include "vat/eu/uVatUeRepository.h"
#include "vat/register/uVatRegisterSchema.h"
#include "purchases/storage/tests/PurchaseStoreTestSupport.h"

#include <QMap>
#include <memory>

// What one fake ledger does; the test may change it after registering.
struct TFakeLedgerScript {
    QString Key;
    TCorrectionLedgerKind Kind = TCorrectionLedgerKind::clkJpkVat;
    // "Key Step Period" per call, shared by every ledger of a test.
    std::shared_ptr<QStringList> Calls;
    // Step ("IsDone", "Detect", "Open", "Apply", "Close", "PurchaseTasks") -> message it raises.
    QMap<QString, QString> Raise;
    // Left empty, it means that no task is ever done.
    std::function<bool(const TCorrectionTask&)> Done;
    // Returned by every Detect call, whatever the company.
    TCorrectionTasks Detected;
    // An empty text is allowed; the runner then prints its own default, such as "otwarto" or
    // "zamknięto".
    QString OpenText, ApplyText, CloseText;
    // Called after the step is recorded, and only if Open was not told to raise.
    std::function<void()> OnOpen;
    std::function<TCorrectionTasks(const TPurchaseInvoice&, TCorrectionEvent)> Purchase;
};

class TFakeCorrectionLedger : public ICorrectionLedger, public ICorrectionPurchaseLedger {
public:
    // Holds the script jointly with the test and the factory, so a ledger may outlive either.
    explicit TFakeCorrectionLedger(std::shared_ptr<TFakeLedgerScript> AScript) : S(std::move(AScript)) {}
    QString Key() override { return S->Key; }
    TCorrectionLedgerKind Kind() override { return S->Kind; }
    bool IsDone(const TCorrectionTask& ATask) override
    {
        Step(QStringLiteral("IsDone"), ATask);
        return S->Done && S->Done(ATask);
    }
    TCorrectionTasks Detect(qint32) override
    {
        // No task belongs to this step, so an empty one is passed; its period is never formatted,
        // because Detect is not recorded.
        Step(QStringLiteral("Detect"), {});
        return S->Detected;
    }
    QString Open(const TCorrectionTask& ATask, const QString&, const QString&) override
    {
        Step(QStringLiteral("Open"), ATask);
        if (S->OnOpen)
            S->OnOpen();
        return S->OpenText;
    }
    // The comma runs Step first, so a scripted raise leaves before the text is returned.
    QString Apply(const TCorrectionTask& ATask, const QString&, const QString&) override { return Step(QStringLiteral("Apply"), ATask), S->ApplyText; }
    QString Close(const TCorrectionTask& ATask, const QString&, const QString&) override { return Step(QStringLiteral("Close"), ATask), S->CloseText; }
    TCorrectionTasks PurchaseTasks(const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent) override
    {
        Step(QStringLiteral("PurchaseTasks"), {});
        return S->Purchase ? S->Purchase(AInvoice, AEvent) : TCorrectionTasks();
    }

private:
    // Records before raising, so a step that fails still appears in Calls. A call reads
    // "EwidencjaVAT Open 03.2025", or "DziennikKsiag Open 2024" for a whole year.
    void Step(const QString& AStep, const TCorrectionTask& ATask)
    {
        // The queries are left out of the record, so tests can compare the exact list of opening,
        // applying and closing calls however often the runner asks.
        if (S->Calls && AStep != QStringLiteral("IsDone") && AStep != QStringLiteral("Detect") && AStep != QStringLiteral("PurchaseTasks"))
            *S->Calls << S->Key + u' ' + AStep + u' ' + CorrectionTaskPeriodText(ATask);
        if (S->Raise.contains(AStep))
            throw ECorrectionError(S->Raise.value(AStep));
    }
    std::shared_ptr<TFakeLedgerScript> S;
};

// Before the fixture builds its database: the permission tables, the VAT register and "Korekty" are
// migrated with the rest.
struct TCorrectionStepsFirst {
    TCorrectionStepsFirst()
    {
        RegisterUserMigrations();
        RegisterVatRegisterMigrations();
        RegisterVatUeMigrations();
        RegisterCorrectionMigrations();
    }
};

// Bases are constructed in the order written, so TCorrectionStepsFirst must stay ahead of
// PurchaseStoreTest.
class CorrectionTest : private TCorrectionStepsFirst, public PurchaseStoreTest {
protected:
    TTempDir Logs;
    TCorrectionRepository Tasks{&Db.Connection()};
    // One list for all ledgers of a test, which is what makes the order between ledgers visible.
    // Clear its contents and keep the pointer, because the scripts hold the same one.
    std::shared_ptr<QStringList> Calls = std::make_shared<QStringList>();
    const QString User = QStringLiteral("admin");

    CorrectionTest() { qputenv("QEV_LOG_DIRECTORY", Logs.Path().toUtf8()); }
    ~CorrectionTest() override
    {
        // Takes every registered key, so ledgers a test registered directly, without AddLedger,
        // are removed as well.
        for (const QString& key : TCorrectionLinks::RegisteredKeys())
            TCorrectionLinks::UnregisterLedger(key);
        TCorrectionPurchases::Uninstall();
        // The destructor body runs before members are destroyed, so the variable is gone before
        // the folder held by Logs.
        qunsetenv("QEV_LOG_DIRECTORY");
    }

    std::shared_ptr<TFakeLedgerScript> AddLedger(const QString& AKey, TCorrectionLedgerKind AKind = TCorrectionLedgerKind::clkJpkVat)
    {
        auto script = std::make_shared<TFakeLedgerScript>();
        script->Key = AKey;
        script->Kind = AKind;
        script->Calls = Calls;
        // The script is captured by value as a shared pointer, so it lives as long as the
        // registration, even if the test drops the returned one.
        TCorrectionLinks::RegisterLedger(AKey, [script](TDbConnection*) { return std::make_shared<TFakeCorrectionLedger>(script); });
        return script;
    }

    // A source id of 7 gives a purchase task numbered "FV/7"; 0 gives a period task with no source
    // and no number. Nothing is stored until Stored is called.
    TCorrectionTask Task(const QString& AKey, int AYear, int AMonth, const QString& ADescription,
                         TCorrectionEvent AEvent = TCorrectionEvent::ceApprovedInClosedPeriod, int ASourceId = 0,
                         TCorrectionLedgerKind AKind = TCorrectionLedgerKind::clkJpkVat)
    {
        return NewCorrectionTask(Company, AKey, AKind, AYear, AMonth, AEvent,
                                 ASourceId ? TCorrectionSourceKind::cskPurchase : TCorrectionSourceKind::cskNone, ASourceId,
                                 ASourceId ? QStringLiteral("FV/%1").arg(ASourceId) : QString(), ADescription, QString(), Currency());
    }

    // Works on its own copy and returns it after Add, so the result carries the Id by which a test
    // can recognise the task later.
    TCorrectionTask Stored(TCorrectionTask ATask)
    {
        Tasks.Add(ATask, User);
        return ATask;
    }

    // Each task as "description: state", in the list's order.
    QStringList States()
    {
        QStringList states;
        // Closed tasks are listed too, so a task that changes state shows up as a different text
        // and does not vanish.
        for (const TCorrectionTask& t : Tasks.List(Company, false))
            states << t.Description + QStringLiteral(": ") + CorrectionTaskStateText(t);
        return states;
    }
};
