#pragma once
// Trip payments as KW and KP documents of the company's cash desk: the cash store numbers, checks (its
// own "CASH" rights included) and stores them; the trip keeps only the number and the id.

#include "trips/uBusinessTripHooks.h"

#include <functional>

class TDbConnection;
struct TCashDesk;
struct TCashDocument;

class TBusinessTripCash {
public:
    using TUserNameFunc = std::function<QString()>;
    // EArgumentNilException without a connection; a second registration replaces the hooks.
    static void Register(TDbConnection* AConnection, TUserNameFunc AUserName);
};

// Refusals and the cash module's errors come back as False with the message, never as an exception.
bool CreateTripCashDocument(TDbConnection* AConnection, const TTripPaymentRequest& ARequest, const QString& AUser, TTripPaymentResult& AResult,
                            QString& AError);
TCashDocument NewTripCashDocument(const TCashDesk& ADesk, const TTripPaymentRequest& ARequest);
TTripCashDesks ActiveCashDesks(TDbConnection* AConnection, qint32 ACompanyId);
