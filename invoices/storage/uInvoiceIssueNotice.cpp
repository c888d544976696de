/*
 * Keeps one process-wide list of listeners, keyed by an owner pointer, and posts invoice ids to
 * them through the Qt event loop. Adding, removing and notifying share one mutex, held only while
 * the list is read or changed and not while a listener runs. Without an application object a
 * notification is dropped.
 */
#include "invoices/storage/uInvoiceIssueNotice.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <vector>

namespace {

struct TInvoiceIssueListener {
    const void* Owner;
    std::function<void(int)> Listener;
};

QMutex& InvoiceIssueLock()
{
    static QMutex lock;
    return lock;
}

std::vector<TInvoiceIssueListener>& InvoiceIssueListeners()
{
    static std::vector<TInvoiceIssueListener> listeners;
    return listeners;
}

} // namespace

void AddInvoiceIssuedListener(const void* AOwner, std::function<void(int)> AListener)
{
    // Done before the lock is taken below: the removal locks the same mutex, and QMutex is not
    // recursive.
    RemoveInvoiceIssuedListener(AOwner);
    QMutexLocker locker(&InvoiceIssueLock());
    InvoiceIssueListeners().push_back({AOwner, std::move(AListener)});
}

void RemoveInvoiceIssuedListener(const void* AOwner)
{
    QMutexLocker locker(&InvoiceIssueLock());
    auto& listeners = InvoiceIssueListeners();
    std::erase_if(listeners, [AOwner](const TInvoiceIssueListener& AItem) { return AItem.Owner == AOwner; });
}

void NotifyInvoiceIssued(int AInvoiceId)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued, and the listeners are looked up when it runs: an owner gone by then is not called.
    QMetaObject::invokeMethod(
        app,
        [AInvoiceId] {
            // The loop walks a copy, so a listener may itself add or remove listeners without a
            // deadlock or a broken iterator.
            std::vector<TInvoiceIssueListener> listeners;
            {
                QMutexLocker locker(&InvoiceIssueLock());
                listeners = InvoiceIssueListeners();
            }
            for (const TInvoiceIssueListener& item : listeners) {
                // Asked again before each call, because an earlier listener in this round may have
                // removed this owner.
                bool present = false;
                {
                    QMutexLocker locker(&InvoiceIssueLock());
                    for (const TInvoiceIssueListener& now : InvoiceIssueListeners())
                        present = present || now.Owner == item.Owner;
                }
                if (present && item.Listener)
                    item.Listener(AInvoiceId);
            }
        },
        Qt::QueuedConnection);
}
