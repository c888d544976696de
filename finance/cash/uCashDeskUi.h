#pragma once
// What every cash window shares: errors of the store shown in the status line, the company caption, the
// texts of the desk and category drop-downs and amounts with their currency (days of the date editors are
// ui/uAppFieldValues.h's).

#include "finance/cash/uCashDesk.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppFieldValues.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class TAppCodeForm;
struct TCompany;

// The replaceable collaborators of the cash windows: a yes/no question and the output of a printout.
using TCashConfirmFunc = std::function<bool(const QString& AQuestion)>;
using TCashPrintProc = std::function<void(const TPrintDocument& ADocument)>;

// True for the errors the cash windows show (cash, company, invoice, purchase, printout): their message
// goes to AForm's status line in the error colour when AForm is given. False for any other error.
bool HandleCashError(TAppCodeForm* AForm, const std::exception& E);
// "Firma (NIP 526-025-02-74)"; the short name alone without a NIP.
QString CompanyCaption(const TCompany& ACompany);
QStringList CashDeskListItems(const TCashDesks& ADesks, bool AWithAll);
QStringList CashCategoryTexts(const TCashCategories& ACategories);
QString CashAmountText(Currency AAmount, const QString& ACurrency);
