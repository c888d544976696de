#pragma once
// The question a document window asks when a working copy left by an earlier edit is found.

#include "ui/drafts/uDocumentDraftDefs.h"

#include <QString>

// ASubject begins the sentence ("Faktura", "Pro forma", "Dokument"). Returns dbYes to restore the
// changes, dbNo to start again from the stored document, dbCancel to open nothing.
int AskRestoreDraft(const QString& ASubject, const TDocumentDraftInfo& AInfo);
