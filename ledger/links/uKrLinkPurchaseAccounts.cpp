/*
 * Answers which ledger accounts a purchase line may name and lets the user pick one, always within
 * the fiscal year that contains the purchase date. Each question first resolves that year through
 * YearFor, so accounts are looked up only once a year has been found. The pick function is one per
 * process, while the two repositories belong to each instance.
 */
#include "ledger/links/uKrLinkPurchaseAccounts.h"

#include "ledger/windows/uKrLinkAccountPickForm.h"
#include "platform/rtl/Format.h"

namespace {

// The static is built on first use and handed out by reference, so SetPickFunction writes the very
// object that PickAccount later reads.
TKrAccountPickFunc& KrAccountPickFunction()
{
    static TKrAccountPickFunc function;
    return function;
}

} // namespace

TKrPurchaseAccounts::TKrPurchaseAccounts(TDbConnection* AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QString::fromUtf8("Konta księgowe pozycji zakupu wymagają połączenia z bazą danych."));
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
    // The books receive the raw pointer of the company register, so the register is created first;
    // the member order in the class also destroys it last.
    FBooks = std::make_unique<TKrRepository>(AConnection, FCompanies.get());
}

bool TKrPurchaseAccounts::YearFor(int ACompanyId, TDateTime ADay, TKrYear& AYear)
{
    // Cleared before the checks, so a false return never leaves a year from an earlier call in the
    // caller's variable.
    AYear = TKrYear();
    if (ACompanyId <= 0 || ADay == 0 || !FBooks->SchemaExists())
        return false;
    return FBooks->FindYearForDate(ACompanyId, DateOf(ADay), AYear);
}

bool TKrPurchaseAccounts::HasBooks(int ACompanyId, TDateTime ADay)
{
    TKrYear year;
    return YearFor(ACompanyId, ADay, year);
}

QString TKrPurchaseAccounts::CheckAccount(int ACompanyId, TDateTime ADay, const QString& ANumber, TPurchaseAccount& AAccount)
{
    // The result stays blank on every refusal and is filled only after the last check, so the
    // caller can't keep an account that was turned down.
    AAccount = TPurchaseAccount();
    const QString number = NormalizeAccountNumber(ANumber);
    if (number.isEmpty())
        return QString::fromUtf8("Podaj numer konta księgowego albo zostaw pole puste (konto kategorii kosztu ze schematu).");
    TKrYear year;
    if (!YearFor(ACompanyId, ADay, year))
        return Format(QString::fromUtf8("Firma nie ma roku obrotowego ksiąg rachunkowych obejmującego dzień %s."), DateToStr(ADay));
    TKrAccount account;
    if (!FBooks->FindAccountByNumber(year.Id, number, account))
        return Format(QString::fromUtf8("Konta %s nie ma w planie kont roku obrotowego %s."), number, year.DisplayName());
    if (!account.Active)
        return Format(QString::fromUtf8("Konto %s jest nieaktywne w planie kont roku %s."), number, year.DisplayName());
    // Only an account at the lowest level is accepted, so one with analytic accounts below it is
    // refused even when it is active.
    if (FBooks->HasChildren(account.Id))
        return Format(QString::fromUtf8("Konto %s ma analitykę - wskaż konto najniższego poziomu."), number);
    AAccount = MakePurchaseAccount(account.Number, account.Name);
    return {};
}

bool TKrPurchaseAccounts::PickAccount(int ACompanyId, TDateTime ADay, TPurchaseAccount& AAccount)
{
    TKrYear year;
    if (!YearFor(ACompanyId, ADay, year))
        return false;
    const TKrAccounts accounts = FBooks->GetAccounts(year.Id);
    QString number = AAccount.Number;
    const TKrAccountPickFunc& pick = KrAccountPickFunction();
    // An empty function means the real dialog. The line's current number goes in and the choice
    // comes back in the same variable; on cancel AAccount keeps what it held.
    if (!(pick ? pick(accounts, year, number) : TfrmKrAccountPick::Execute(accounts, year, number)))
        return false;
    TKrAccount account;
    if (FBooks->FindAccountByNumber(year.Id, number, account))
        AAccount = MakePurchaseAccount(account.Number, account.Name);
    else
        AAccount = MakePurchaseAccount(number, QString());
    return true;
}

std::shared_ptr<IPurchaseAccounts> TKrPurchaseAccounts::Factory(TDbConnection* AConnection)
{
    return std::make_shared<TKrPurchaseAccounts>(AConnection);
}

void TKrPurchaseAccounts::Register() { SetPurchaseAccountsFactory(&TKrPurchaseAccounts::Factory); }

void TKrPurchaseAccounts::Unregister() { ClearPurchaseAccountsFactory(); }

void TKrPurchaseAccounts::SetPickFunction(TKrAccountPickFunc AFunction) { KrAccountPickFunction() = std::move(AFunction); }
