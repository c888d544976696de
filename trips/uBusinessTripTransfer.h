#pragma once
// Trip payments in złoty as draft transfer orders of the company: the transfer service validates and stores
// them (its own "TRANSFERS" rights included); approval and the bank file stay in the transfer module.

#include "trips/uBusinessTripHooks.h"

class TTransferService;
struct TTransfer;

class TBusinessTripTransfer {
public:
    // EArgumentNilException without the service; a second registration replaces the hook.
    static void Register(TTransferService* AService);
};

// Refusals and the transfer module's errors come back as False with the message, never as an exception.
bool CreateTripTransfer(TTransferService& AService, const TTripPaymentRequest& ARequest, TTripPaymentResult& AResult, QString& AError);
TTransfer NewTripTransfer(const TTransfer& ANew, const TTripPaymentRequest& ARequest, const QString& AAccount, TDateTime AToday);
// The trip's account, else the one of the person in the company's person options.
QString TripRecipientAccount(const TTripPaymentRequest& ARequest);
