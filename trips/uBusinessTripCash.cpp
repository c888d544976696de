/*
 * Turns a trip payment request into a document of a cash desk and lists the desks that can be
 * chosen for it. Register puts two lambdas into the program-wide hooks; both keep the raw
 * connection pointer, so the hooks must be cleared or replaced before that connection is
 * destroyed. A payment passes the amount and date checks, the schema check, the choice of desk,
 * the building of the document and its validation before it is saved. The first step that refuses
 * sets the error text and ends the run, so no document is stored on a refusal.
 */
#include "trips/uBusinessTripCash.h"

#include "finance/cash/uCashDeskRepository.h"
#include "platform/rtl/Format.h"

#include <exception>
#include <optional>

namespace {

QString PaymentCurrency(const TTripPaymentRequest& ARequest)
{
    // Case and outer spaces do not matter: " eur " gives "EUR", and a blank code gives "PLN".
    const QString currency = ARequest.Currency.trimmed().toUpper();
    return currency.isEmpty() ? QStringLiteral("PLN") : currency;
}

// The desk of the settings, else the first active desk of the currency; empty with AError on a refusal.
std::optional<TCashDesk> PaymentDesk(TCashDeskRepository& ARepository, const TTripPaymentRequest& ARequest, const QString& ACurrency,
                                     QString& AError)
{
    // A desk given by id is binding: when it is missing, inactive or in another currency, the
    // payment is refused and the search below is not tried. Falling through would book the money
    // at a desk nobody chose.
    if (ARequest.CashDeskId >= 1) {
        TCashDesk desk;
        if (!ARepository.FindDesk(ARequest.CashDeskId, desk)) {
            AError = QString::fromUtf8("Nie znaleziono kasy z ustawień delegacji - wybierz kasę w ustawieniach delegacji.");
            return std::nullopt;
        }
        if (!desk.Active) {
            AError = Format(QString::fromUtf8("Kasa %s jest nieaktywna - wybierz inną kasę w ustawieniach delegacji."), desk.DisplayText());
            return std::nullopt;
        }
        if (desk.NormalizedCurrency().compare(ACurrency, Qt::CaseInsensitive) != 0) {
            AError = Format(QString::fromUtf8("Kasa %s prowadzi walutę %s, a wypłata jest w %s."), desk.DisplayText(), desk.NormalizedCurrency(),
                            ACurrency);
            return std::nullopt;
        }
        return desk;
    }
    for (const TCashDesk& desk : ARepository.GetDesks(true))
        if (desk.NormalizedCurrency().compare(ACurrency, Qt::CaseInsensitive) == 0)
            return desk;
    AError = Format(QString::fromUtf8("Brak aktywnej kasy firmy w walucie %s - dodaj kasę w module Kasa."), ACurrency);
    return std::nullopt;
}

} // namespace

void TBusinessTripCash::Register(TDbConnection* AConnection, TUserNameFunc AUserName)
{
    // Checked before either hook is assigned, so a failed call leaves both as they were.
    if (!AConnection)
        throw EArgumentNilException(QString::fromUtf8("Most delegacji do kasy wymaga połączenia z bazą danych."));
    TripCashPaymentHook = [AConnection, AUserName](const TTripPaymentRequest& ARequest, TTripPaymentResult& AResult, QString& AError) {
        // The name is asked for at each payment, not once at registration, so a later change of
        // user is picked up. Without a function or with a blank name the document is saved under a
        // fixed name.
        QString user = AUserName ? AUserName().trimmed() : QString();
        if (user.isEmpty())
            user = QStringLiteral("delegacje");
        return CreateTripCashDocument(AConnection, ARequest, user, AResult, AError);
    };
    TripCashDesksHook = [AConnection](qint32 ACompanyId) { return ActiveCashDesks(AConnection, ACompanyId); };
}

TCashDocument NewTripCashDocument(const TCashDesk& ADesk, const TTripPaymentRequest& ARequest)
{
    // The sign selects the kind and the document carries the absolute sum: 150 becomes a payment
    // of 150, -40 a receipt of 40. Zero would count as a receipt, so CreateTripCashDocument
    // refuses it beforehand.
    const bool payment = ARequest.Amount > Currency();
    TCashDocument d = TCashDocument::NewDocument(ADesk, payment ? cdkPayment : cdkReceipt, DateOf(ARequest.Date));
    d.CurrencyCode = ADesk.NormalizedCurrency();
    d.Amount = ARequest.Amount.Abs();
    d.ContractorName = ARequest.PersonName.trimmed().left(256);
    if (ARequest.PersonKind == tpkOwner) {
        d.Category = ccPartner;
        d.EmployeeId = 0;
    } else {
        d.Category = ccEmployee;
        d.EmployeeId = ARequest.PersonId;
    }
    d.Title = TripPaymentTitle(ARequest).left(256);
    d.Notes = (QStringLiteral("Delegacje/") + ARequest.TripNumber).left(512);
    return d;
}

bool CreateTripCashDocument(TDbConnection* AConnection, const TTripPaymentRequest& ARequest, const QString& AUser, TTripPaymentResult& AResult,
                            QString& AError)
{
    AResult = TTripPaymentResult();
    AError.clear();
    if (ARequest.Amount.IsZero()) {
        AError = QString::fromUtf8("Kwota rozliczenia wynosi 0 zł - dowód kasowy nie jest potrzebny.");
        return false;
    }
    if (!(ARequest.Date > 0)) {
        AError = QString::fromUtf8("Podaj dzień wypłaty.");
        return false;
    }
    const QString currency = PaymentCurrency(ARequest);
    try {
        TCashDeskRepository cash(AConnection, ARequest.CompanyId);
        if (!cash.SchemaExists()) {
            AError = QString::fromUtf8("Kasa nie jest jeszcze założona w tej bazie - dodaj kasę w module Kasa.");
            return false;
        }
        const std::optional<TCashDesk> desk = PaymentDesk(cash, ARequest, currency, AError);
        if (!desk)
            return false;
        TCashDocument document = NewTripCashDocument(*desk, ARequest);
        // Validate answers with a text that is empty when the document may be saved, so AError is
        // also empty on success.
        AError = document.Validate(*desk);
        if (!AError.isEmpty())
            return false;
        cash.SaveDocument(document, AUser);
        AResult.Document = document.Number;
        AResult.DocumentId = document.Id;
        return true;
    } catch (const std::exception& e) {
        // Restores the empty result, so that a False return does not carry a document number or
        // id.
        AResult = TTripPaymentResult();
        AError = QString::fromUtf8("Dowód kasowy nie powstał: ") + QString::fromUtf8(e.what());
        return false;
    }
}

// Gives an empty list without a connection, for a company id below 1 or when the cash tables do
// not exist. Exceptions are not caught here, unlike in CreateTripCashDocument, so a database error
// reaches the caller.
TTripCashDesks ActiveCashDesks(TDbConnection* AConnection, qint32 ACompanyId)
{
    TTripCashDesks result;
    if (!AConnection || ACompanyId < 1)
        return result;
    const std::unique_ptr<TCashDeskRepository> cash = TCashDeskRepository::CreateReadOnly(AConnection, ACompanyId);
    if (!cash->SchemaExists())
        return result;
    for (const TCashDesk& desk : cash->GetDesks(true))
        result.push_back({desk.Id, desk.DisplayText()});
    return result;
}
