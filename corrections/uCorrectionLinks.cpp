/*
 * Keeps a static list of ledger factories under their keys and uses it to bring a company's list
 * of correction tasks up to date. Ledgers are not stored: each request builds them anew for the
 * connection it is given. Refresh first closes the open tasks their ledgers report as done, then
 * adds the differences the ledgers detect. Errors of single ledgers and tasks are logged and
 * collected in the result, so the rest of the work goes on.
 */
#include "corrections/uCorrectionLinks.h"

#include "corrections/uCorrectionRepository.h"
#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "purchases/windows/uCaughtError.h"
#include "users/uUsers.h"

namespace {

// Created on the first call, so a registration made during static initialisation already finds the
// list ready.
QList<TCorrectionLinks::TRegistration>& CorrectionRegistrations()
{
    static QList<TCorrectionLinks::TRegistration> list;
    return list;
}

// Returns -1 for an unknown key. Keys are compared by the same function that Refresh uses to match
// tasks with ledgers.
int CorrectionRegistrationIndex(const QString& AKey)
{
    const QList<TCorrectionLinks::TRegistration>& list = CorrectionRegistrations();
    for (int i = 0; i < list.size(); ++i)
        if (SameCorrectionLedgerKey(list[i].Key, AKey))
            return i;
    return -1;
}

QString CorrectionTaskErrorText(const TCorrectionTask& ATask, const QString& AMessage)
{
    return Format(QStringLiteral("%s %s (%s): %s"), CorrectionTaskKindText(ATask), CorrectionTaskPeriodText(ATask), ATask.Description,
                  AMessage);
}

} // namespace

// A key already present gets the new factory in its old place, so the order in which ledgers are
// asked does not change.
void TCorrectionLinks::RegisterLedger(const QString& AKey, TCorrectionLedgerFactory AFactory)
{
    if (AKey.trimmed().isEmpty())
        throw ECorrectionError(QStringLiteral("Ewidencja listy „Korekty do zrobienia” wymaga klucza."));
    // Refused at once, because an empty factory would otherwise fail only later, when a ledger is
    // to be built.
    if (!AFactory)
        throw EArgumentNilException(Format(QStringLiteral("Ewidencja „%s” listy „Korekty do zrobienia” wymaga fabryki."), AKey));
    const TRegistration r{AKey.trimmed(), std::move(AFactory)};
    const int i = CorrectionRegistrationIndex(AKey);
    if (i >= 0)
        CorrectionRegistrations()[i] = r;
    else
        CorrectionRegistrations() << r;
}

// An unknown key is ignored, so the call may be repeated.
void TCorrectionLinks::UnregisterLedger(const QString& AKey)
{
    const int i = CorrectionRegistrationIndex(AKey);
    if (i >= 0)
        CorrectionRegistrations().removeAt(i);
}

QStringList TCorrectionLinks::RegisteredKeys()
{
    QStringList keys;
    for (const TRegistration& r : CorrectionRegistrations())
        keys << r.Key;
    return keys;
}

// Factories that return null are left out. An exception from a factory goes to the caller, unlike
// in Refresh.
QList<std::shared_ptr<ICorrectionLedger>> TCorrectionLinks::Ledgers(TDbConnection* AConnection)
{
    // A factory may register or unregister while we go: it runs on a copy.
    const QList<TRegistration> list = CorrectionRegistrations();
    QList<std::shared_ptr<ICorrectionLedger>> ledgers;
    for (const TRegistration& r : list)
        if (std::shared_ptr<ICorrectionLedger> l = r.Factory(AConnection))
            ledgers << l;
    return ledgers;
}

// Null means either that the key is not registered or that its factory gave no ledger.
std::shared_ptr<ICorrectionLedger> TCorrectionLinks::Ledger(TDbConnection* AConnection, const QString& AKey)
{
    const int i = CorrectionRegistrationIndex(AKey);
    if (i < 0)
        return nullptr;
    // Copied before the call: the factory may change the list, and the function being run must not
    // disappear with its entry.
    const TCorrectionLedgerFactory factory = CorrectionRegistrations()[i].Factory;
    return factory(AConnection);
}

TCorrectionRefreshResult TCorrectionLinks::Refresh(TCorrectionRepository* ARepository, TDbConnection* AConnection, qint32 ACompanyId,
                                                    const QString& AUser)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Odświeżenie listy „Korekty do zrobienia” wymaga repozytorium."));
    // Checked before a ledger is built or a task changed, so a user without the right leaves the
    // list as it was.
    RequireSessionRight<ECorrectionError>(QStringLiteral("CORRECTIONS"), TUserPermission::upEdit);
    TCorrectionRefreshResult result;

    QList<std::shared_ptr<ICorrectionLedger>> ledgers;
    // Does not use Ledgers, since there one failing factory would stop them all; here it is
    // reported and the others are still built.
    for (const TRegistration& r : QList<TRegistration>(CorrectionRegistrations())) {
        try {
            if (std::shared_ptr<ICorrectionLedger> l = r.Factory(AConnection))
                ledgers << l;
        } catch (...) {
            const QString message = CaughtErrorText(std::current_exception());
            result.Errors << Format(QStringLiteral("%s: %s"), r.Key, message);
            LogErrorFmt(QStringLiteral("Korekty do zrobienia - ewidencja %s: %s"), r.Key, message);
        }
    }

    // Read before detection, so tasks added further down are first checked for completion at the
    // next refresh.
    const TCorrectionTasks open = ARepository->List(ACompanyId, true);
    for (const TCorrectionTask& task : open) {
        std::shared_ptr<ICorrectionLedger> ledger;
        for (const std::shared_ptr<ICorrectionLedger>& l : ledgers)
            if (SameCorrectionLedgerKey(l->Key(), task.LedgerKey)) {
                ledger = l;
                break;
            }
        // A task whose ledger is not registered, or could not be built, stays open without a
        // further error.
        if (!ledger)
            continue;
        try {
            if (ledger->IsDone(task)) {
                ARepository->Close(task.Id, TCorrectionState::cstDone, AUser, QStringLiteral("zrobione - ewidencja zgodna"));
                // Counted only after Close has returned; if it throws, the task appears among the
                // errors instead.
                ++result.Closed;
            }
        } catch (...) {
            const QString text = CorrectionTaskErrorText(task, CaughtErrorText(std::current_exception()));
            result.Errors << text;
            LogErrorFmt(QStringLiteral("Korekty do zrobienia - sprawdzenie wpisu %d: %s"), task.Id, text);
        }
    }

    for (const std::shared_ptr<ICorrectionLedger>& ledger : ledgers) {
        TCorrectionTasks detected;
        try {
            detected = ledger->Detect(ACompanyId);
        } catch (...) {
            const QString message = CaughtErrorText(std::current_exception());
            result.Errors << Format(QStringLiteral("%s: %s"), ledger->Key(), message);
            LogErrorFmt(QStringLiteral("Korekty do zrobienia - wykrywanie różnic (%s): %s"), ledger->Key(), message);
            // Only this ledger's detection is given up; tasks it closed above stay closed.
            continue;
        }
        for (TCorrectionTask task : detected) {
            // A ledger may leave the company and the key blank. When refreshing company 5, a task
            // with 0 becomes 5 and is kept, while one with 7 is dropped below without an error.
            if (task.CompanyId == 0)
                task.CompanyId = ACompanyId;
            if (task.LedgerKey.trimmed().isEmpty())
                task.LedgerKey = ledger->Key();
            if (task.CompanyId != ACompanyId)
                continue;
            try {
                // A false result means that nothing was added, so it is not counted and not
                // treated as an error.
                if (ARepository->Add(task, AUser))
                    ++result.Added;
            } catch (...) {
                const QString text = CorrectionTaskErrorText(task, CaughtErrorText(std::current_exception()));
                result.Errors << text;
                LogErrorFmt(QStringLiteral("Korekty do zrobienia - dopisanie wykrytej różnicy (%s): %s"), ledger->Key(), text);
            }
        }
    }
    return result;
}

// Returns a reference to the one shared opener, so assigning to the result sets it for later
// callers.
TCorrectionDocumentOpener& CorrectionDocumentOpener()
{
    static TCorrectionDocumentOpener opener;
    return opener;
}
