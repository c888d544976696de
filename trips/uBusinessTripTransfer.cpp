/*
 * Turns a trip payment request into a transfer order through the transfer service. Register puts a
 * closure over the service into the payment hook, and the hook runs CreateTripTransfer. That
 * function screens the amount and the currency, resolves the recipient's account, fills a new
 * order and saves it. The closure keeps just the service's address, so the service must outlive
 * the hook.
 */
#include "trips/uBusinessTripTransfer.h"

#include "db/uAppDateText.h"
#include "finance/transfers/uTransferService.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <exception>

void TBusinessTripTransfer::Register(TTransferService* AService)
{
    // Refused at registration, because the closure below dereferences the pointer without a check.
    if (!AService)
        throw EArgumentNilException(QString::fromUtf8("Most delegacji do przelewów wymaga usługi przelewów."));
    TripTransferPaymentHook = [AService](const TTripPaymentRequest& ARequest, TTripPaymentResult& AResult, QString& AError) {
        return CreateTripTransfer(*AService, ARequest, AResult, AError);
    };
}

QString TripRecipientAccount(const TTripPaymentRequest& ARequest)
{
    const QString own = ARequest.BankAccount.trimmed();
    if (!own.isEmpty())
        return own;
    // Reached when the request's own account is empty or blank.
    const TTripPersonOptions options = TripPersonOptions(ARequest.CompanyId, ARequest.PersonKind);
    const int index = TTripPersonOptionArrayHelper::IndexOfPerson(options, ARequest.PersonKind, ARequest.PersonId, ARequest.PersonName);
    // A negative index means that nobody matched. The empty result then makes CreateTripTransfer
    // refuse the payment.
    return index >= 0 ? options[std::size_t(index)].BankAccount.trimmed() : QString();
}

TTransfer NewTripTransfer(const TTransfer& ANew, const TTripPaymentRequest& ARequest, const QString& AAccount, TDateTime AToday)
{
    TTransfer t = ANew;
    t.Kind = TTransferKind::tkStandard;
    t.RecipientName = ARequest.PersonName.trimmed().left(70);
    t.RecipientAccount = AAccount;
    t.Amount = ARequest.Amount;
    t.CurrencyCode = QStringLiteral("PLN");
    t.Title = TripPaymentTitle(ARequest).left(140);
    // A past day moves up to today: a request for 3 March handled on 5 March gets the 5th, one for
    // 10 March keeps the 10th.
    t.ExecutionDate = std::max(DateOf(ARequest.Date), DateOf(AToday));
    t.Notes = QStringLiteral("Delegacje/") + ARequest.TripNumber;
    return t;
}

bool CreateTripTransfer(TTransferService& AService, const TTripPaymentRequest& ARequest, TTripPaymentResult& AResult, QString& AError)
{
    AResult = TTripPaymentResult();
    AError.clear();
    if (ARequest.Amount < Currency()) {
        AError = QString::fromUtf8("Zwrot od osoby nie jest przelewem wychodzącym - przyjmij go dowodem KP w kasie albo wpisz numer wyciągu "
                                   "bankowego ręcznie.");
        return false;
    }
    if (ARequest.Amount.IsZero()) {
        AError = QString::fromUtf8("Kwota rozliczenia wynosi 0 zł - przelew nie jest potrzebny.");
        return false;
    }
    // A blank currency passes as złoty and " pln " is accepted too. EUR is refused, because
    // NewTripTransfer writes PLN without converting the amount.
    const QString currency = ARequest.Currency.trimmed().toUpper();
    if (!currency.isEmpty() && currency != QLatin1String("PLN")) {
        AError = Format(QString::fromUtf8("Przelew delegacji tylko w złotych (wypłata w %s) - wpisz dokument ręcznie."), currency);
        return false;
    }
    const QString account = TripRecipientAccount(ARequest);
    if (account.isEmpty()) {
        AError = Format(QString::fromUtf8("Brak rachunku bankowego osoby %s - wpisz rachunek w delegacji (zakładka „Podróż”) albo w kartotece "
                                          "osoby."),
                        ARequest.PersonName);
        return false;
    }
    try {
        TTransfer transfer = NewTripTransfer(AService.NewTransfer(ARequest.CompanyId), ARequest, account, AService.Today());
        AService.Save(transfer);
        AResult.Document = Format(QStringLiteral("Przelew %s"), DateToText(transfer.ExecutionDate));
        AResult.DocumentId = transfer.Id;
        return true;
    } catch (const std::exception& e) {
        // The result may be half filled by now, so it is emptied again before False goes back.
        AResult = TTripPaymentResult();
        AError = QString::fromUtf8("Przelew nie powstał: ") + QString::fromUtf8(e.what());
        return false;
    }
}
