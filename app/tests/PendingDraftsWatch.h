#pragma once
// Plays the user through the list of unfinished documents that the start-up check (or the ribbon) shows:
// the list is handed to OnList the first time it appears, which answers whether to open its selected draft;
// the document window opened from it is closed at once and counted; back in the list, OnBack sees it and it
// is closed.

#include "ledger/windows/uPendingDraftsForm.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

template <class TDocumentWindow>
class TPendingDraftsWatch {
public:
    std::function<bool(TfrmPendingDrafts*)> OnList;
    std::function<void(TfrmPendingDrafts*)> OnBack;
    int Opened = 0;
    QPointer<TfrmPendingDrafts> Waiting; // the list whose draft is open in the document window

    TPendingDraftsWatch()
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() { FTimer.start(); }
    void Stop() { FTimer.stop(); }

private:
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* document = qobject_cast<TDocumentWindow*>(modal); document && !document->property("seen").toBool()) {
            document->setProperty("seen", true);
            ++Opened;
            document->reject();
            return;
        }
        auto* list = qobject_cast<TfrmPendingDrafts*>(modal);
        if (!list)
            return;
        if (list == Waiting) {
            Waiting = nullptr;
            if (OnBack)
                OnBack(list);
            list->reject();
            return;
        }
        if (list->property("seen").toBool())
            return;
        list->setProperty("seen", true);
        if (OnList && !OnList(list)) {
            list->reject();
            return;
        }
        list->View()->setFocus();
        Waiting = list;
        QMetaObject::invokeMethod(list->OpenButton(), &QPushButton::click, Qt::QueuedConnection);
    }
    QTimer FTimer;
};
