/*
 * Undoes a purchase's part in the VAT register and tells whether a closed month stands in the way.
 * Blocker answers with a message for the user, empty when there is no obstacle, while Remove takes
 * the entries out and returns one text for each. Remove does not call Blocker, so a caller that
 * wants the explanation must ask for it first. Register errors leave both as EPurchaseLinkError,
 * which keeps the register's own exception types away from callers.
 */
#include "corrections/uVatRegisterPurchaseLinks.h"

#include "db/uAppDateText.h"
#include "db/uCompany.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Format.h"

TVatRegisterPurchaseRevert::TVatRegisterPurchaseRevert(TDbConnection* AConnection) : FConnection(AConnection), FRepository(AConnection) {}

bool TVatRegisterPurchaseRevert::HasRegister()
{
    // Both tables must exist; with just one of them the register counts as absent. The answer is
    // not cached, so each call asks the database again.
    return TableExists(*FConnection, QStringLiteral("rejestr_vat")) && TableExists(*FConnection, QStringLiteral("rejestr_vat_jpk"));
}

QString TVatRegisterPurchaseRevert::Blocker(const TPurchaseInvoice& AInvoice)
{
    if (AInvoice.Id == 0 || !HasRegister())
        return QString();
    try {
        qint32 year = 0, month = 0;
        TVatPeriodLock lock = TVatPeriodLock::vplOpen;
        // The month and lock are used only on true; the initial zeros never reach the text.
        if (FRepository.PurchaseLockedPeriod(AInvoice.CompanyId, AInvoice.Id, year, month, lock))
            return LockedText(year, month, lock);
        return QString();
    } catch (const EVatRegisterError& e) {
        throw EPurchaseLinkError(e.Message());
    }
}

QStringList TVatRegisterPurchaseRevert::Remove(const TPurchaseInvoice& AInvoice, const QString& AUser)
{
    (void)AUser;
    if (AInvoice.Id == 0 || !HasRegister())
        return {};
    TVatRegisterEntries removed;
    try {
        removed = FRepository.RemovePurchaseEntries(AInvoice.CompanyId, AInvoice.Id);
    } catch (const EVatRegisterError& e) {
        throw EPurchaseLinkError(e.Message());
    } catch (const ECompanyError& e) {
        // Company errors are translated here too, whereas Blocker lets them through unchanged.
        throw EPurchaseLinkError(e.Message());
    }
    QStringList texts;
    for (const TVatRegisterEntry& e : removed)
        texts << EntryText(e);
    return texts;
}

QString TVatRegisterPurchaseRevert::LockedText(int AYear, int AMonth, TVatPeriodLock ALock)
{
    const QString month = MonthYearToText(AYear, AMonth);
    // Every lock value other than vplAwaitingUpo gets the accepted text below, so a new lock state
    // needs its own branch here.
    if (ALock == TVatPeriodLock::vplAwaitingUpo)
        return Format(QStringLiteral("Okres VAT %s jest zamknięty - JPK_VAT za ten miesiąc wysłano do Ministerstwa Finansów i czeka na UPO, więc "
                                     "wpis dokumentu zostaje w ewidencji VAT. Sprawdź stan pliku w oknie JPK_VAT: po odrzuceniu pliku okres "
                                     "znów jest otwarty; po przyjęciu (UPO) administrator otwiera okres do korekty („Otwórz do korekty”, z "
                                     "podaniem powodu), a po zmianie trzeba złożyć korektę JPK_VAT."),
                      month);
    return Format(QStringLiteral("Okres VAT %s jest zamknięty - JPK_VAT za ten miesiąc przyjęło Ministerstwo Finansów (UPO), więc wpis "
                                 "dokumentu zostaje w ewidencji VAT. Aby cofnąć zatwierdzenie, administrator otwiera okres w oknie JPK_VAT "
                                 "(„Otwórz do korekty”, z podaniem powodu), a po zmianie trzeba złożyć korektę JPK_VAT."),
                  month);
}

QString TVatRegisterPurchaseRevert::EntryText(const TVatRegisterEntry& AEntry)
{
    // Any kind but vrkPurchase is worded as self-charged sales, so a purchase entered on both
    // sides yields two texts differing only in the brackets.
    return QStringLiteral("ewidencja VAT ") + MonthYearToText(AEntry.Year, AEntry.Month)
           + (AEntry.Kind == TVatRegisterKind::vrkPurchase ? QStringLiteral(" (zakup)") : QStringLiteral(" (sprzedaż - samonaliczenie)"));
}

std::shared_ptr<IPurchaseRevertLedger> VatRegisterRevertFactory(TDbConnection* AConnection)
{
    // The null test must come first because ProviderName is read through the pointer.
    if (!AConnection || !TVatRegisterRepository::IsSupportedProvider(AConnection->ProviderName()))
        return nullptr;
    return std::make_shared<TVatRegisterPurchaseRevert>(AConnection);
}
