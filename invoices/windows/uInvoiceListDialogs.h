#pragma once
// The dialogs the invoice and pro forma lists share as their defaults: the confirmation, the save-file
// dialog and the list of unfinished drafts.

#include "ui/drafts/uDocumentDraftDefs.h"

#include <QString>
#include <functional>

class TDbConnection;

bool ConfirmListAction(const QString& AMessage, const QString& ATitle, const QString& AYesCaption, bool ADefaultYes);
// A save dialog asking before it overwrites; empty when cancelled.
QString AskListSaveFile(const QString& ATitle, const QString& AFilter, const QString& ASuffix, const QString& AProposed);
// A mail that did not go: said in a message besides the status line, which is easily missed.
void ShowListEmailFailure(const QString& AMessage);
void ShowListPendingDrafts(TDbConnection* AConnection, const TDocumentDraftOwner& AOwner,
                           const std::function<bool(const TDocumentDraftInfo&)>& AOnOpen,
                           const std::function<void(const TDocumentDraftInfo&)>& AOnDiscard,
                           const std::function<QString(const QString&)>& AOnTypeName);
