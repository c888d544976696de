#pragma once
// Moving purchase documents between "do sprawdzenia" and "zatwierdzona": approving stores the new state
// (the VAT register and the books take approved documents themselves); reverting stores it and takes the
// document's entries out of the registered revert ledgers in one unit of work. The correction hooks of
// the purchase links note what a change in a closed period requires; a failing hook never stops a move.
// Stateless: every operation is a class operation over the repository passed in.

#include "assets/vehicles/uVehicle.h"
#include "purchases/model/uPurchaseInvoice.h"
#include "purchases/model/uPurchaseVehicleRules.h"

#include <QList>
#include <QString>
#include <QStringList>

class TPurchaseRepository;

struct TPurchaseApprovalResult {
    int Changed = 0;
    int Skipped = 0;
    // The last document moved, 0 when none.
    int LastId = 0;
    QStringList Errors;
    QStringList Warnings;
    // Per document: its caption, ": " and the entries taken out, joined by "; ".
    QStringList Removed;

    // ACaption + ": " + the trimmed message; a blank message adds nothing.
    void AddError(const QString& ACaption, const QString& AMessage);
    void AddWarning(const QString& ACaption, const QString& AMessage);
};

// The trimmed number, or "id %d" when it is blank.
QString PurchaseDocumentCaption(const TPurchaseInvoice& AInvoice);
// A document that could not be loaded.
QString ApprovalIdCaption(int AId);

class TPurchaseApproval {
public:
    // Every operation that takes a repository raises EArgumentNilException without one, except
    // MileageWarning (empty) and CheckVehicles (then without the mileage part). Approve, Revert and
    // RevertApproval refuse with EPurchaseError before any write when the signed-in user may not edit
    // purchases.

    // One document's trouble (load, vehicle, save) becomes an entry of Errors; any other failure ends
    // the loop, and what was approved stays approved.
    static TPurchaseApprovalResult Approve(TPurchaseRepository* ARepository, const QList<int>& AIds,
                                           const QList<TVehicle>& AVehicles, const QString& AUser);
    static TPurchaseApprovalResult Revert(TPurchaseRepository* ARepository, const QList<int>& AIds, const QString& AUser);

    // AInvoice comes as loaded with State already pstToCheck (and any other change to store) and goes back
    // as saved. Returns the descriptions of the entries the ledgers took out; ACorrections gets the
    // corrections the revert hook wrote. Raises EPurchaseError with the blocking reason, or with a ledger's
    // EPurchaseLinkError; then the document and every ledger are as before, also inside a transaction the
    // caller holds, which is left open.
    static QStringList RevertApproval(TPurchaseRepository* ARepository, TPurchaseInvoice& AInvoice, const QString& AUser,
                                      QStringList& ACorrections);
    static QStringList RevertApproval(TPurchaseRepository* ARepository, TPurchaseInvoice& AInvoice, const QString& AUser);

    // The approval hook's notes for a document just stored as approved.
    static QStringList ApprovalCorrections(TPurchaseRepository* ARepository, const TPurchaseInvoice& AInvoice,
                                           const QString& AUser);
    // The vehicle check; for an approved document its warning carries the mileage log's as well.
    static TPurchaseVehicleCheck CheckVehicles(TPurchaseRepository* ARepository, const TPurchaseInvoice& AInvoice,
                                               const QList<TVehicle>& AVehicles);
    // What the mileage logs of the document's 100 % vehicles lack in the month of the purchase.
    static QString MileageWarning(TPurchaseRepository* ARepository, const TPurchaseInvoice& AInvoice,
                                  const QList<TVehicle>& AVehicles);
};
