#pragma once
// The main window's ribbon as one table: where each group stands and which items lead it, and the items
// the main window itself makes for the documents hub (each only when a module registered its window).

#include "ui/uAppIcons.h"
#include "users/uUsers.h"

#include <QList>
#include <QString>
#include <QStringList>

// A group on its tab: main items first, then the secondary ones, named by key.
struct TVerbilGroupPlace {
    QString Tab;
    QString Group;
    QStringList Main;
    QStringList Secondary;
};
// In the order of the tabs and of the groups on each tab.
const QList<TVerbilGroupPlace>& VerbilGroupPlaces();

// What an item needs besides its right, looked at whenever the bindings are applied.
enum class TVerbilItemCondition {
    vicNone,
    vicArchiveUsable,   // a connected database on which the document archive works
    vicArchiveEditable, // the same, and the company may be edited
    vicScannerUsable,   // the archive may be edited and this system has an interface to scanners
    vicVatEverExempt,   // the company was ever exempt from VAT (art. 113)
};

// An item of the documents hub: a keyed window or a modal action of the hub.
struct TVerbilDocumentItem {
    QString Key;
    QString Caption;
    TAppIcon Icon = TAppIcon::aiFolder;
    QString Group;
    QString Hint;
    QString FunctionCode;
    TUserPermission Permission = upView;
    bool IsAction = false;
    TVerbilItemCondition Condition = TVerbilItemCondition::vicNone;
    // The action may change what the ribbon shows (the VAT status): the bindings are applied again after it.
    bool ReapplyAfter = false;
};
const QList<TVerbilDocumentItem>& VerbilDocumentItems();
