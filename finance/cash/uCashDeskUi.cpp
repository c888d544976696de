/*
 * Turns the store's exceptions, companies, desks, categories and amounts into the texts the cash
 * windows show; the functions keep no state and do not call one another.
 */
#include "finance/cash/uCashDeskUi.h"

#include "db/uCompany.h"
#include "invoices/model/uInvoice.h"
#include "purchases/model/uPurchaseInvoice.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"

bool HandleCashError(TAppCodeForm* AForm, const std::exception& E)
{
    // Message() is read through Exception, so a plain std::exception gives null here and ends as
    // not handled.
    const auto* e = dynamic_cast<const Exception*>(&E);
    const bool handled = e
                         && (dynamic_cast<const ECashDeskError*>(e) || dynamic_cast<const ECompanyError*>(e) || dynamic_cast<const EInvoiceError*>(e)
                             || dynamic_cast<const EPurchaseError*>(e) || dynamic_cast<const EPrintDocumentError*>(e));
    if (handled && AForm)
        AForm->SetStatus(e->Message(), true);
    return handled;
}

QString CompanyCaption(const TCompany& ACompany)
{
    if (ACompany.Nip.trimmed().isEmpty())
        return ACompany.ShortName;
    return QStringLiteral("%1 (NIP %2)").arg(ACompany.ShortName, ACompany.NipText());
}

// Desk i stays at index i, or moves to i + 1 when the entry for all desks leads: ADesks[0] is then
// item 1.
QStringList CashDeskListItems(const TCashDesks& ADesks, bool AWithAll)
{
    QStringList items;
    if (AWithAll)
        items << QStringLiteral("Wszystkie kasy");
    for (const TCashDesk& d : ADesks)
        items << (d.Active ? d.DisplayText() : d.DisplayText() + QStringLiteral(" - nieaktywna"));
    return items;
}

QStringList CashCategoryTexts(const TCashCategories& ACategories)
{
    QStringList texts;
    for (TCashCategory c : ACategories)
        texts << CashCategoryCaption(c);
    return texts;
}

QString CashAmountText(Currency AAmount, const QString& ACurrency)
{
    // The code is normalised before the test, so " eur " gives EUR and a code of blanks falls back
    // to PLN.
    const QString code = ACurrency.trimmed().toUpper();
    return FormatCashAmount(AAmount, code.isEmpty() ? QStringLiteral("PLN") : code);
}

