/*
 * Gathers the payroll windows offered by the hub and by registered modules into one list, and
 * opens one of them when the context allows it. The rows come from functions kept in
 * function-local statics and are built anew on each request, so a registration shows up at the
 * next one. The hub's slots have to be filled and modules registered before the list is read, or
 * their rows are absent. Opening first looks for a reason to refuse, then runs the starter step,
 * and only then creates the form.
 */
#include "payroll/windows/uPayrollWindowCatalog.h"

#include "db/uLogger.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppMdi.h"

#include <QDialog>
#include <QWidget>

namespace {

QList<TPayrollWindowModule>& PayrollWindowModules()
{
    // Created on first use, so a module may register during static initialisation, whatever the
    // order of the source files.
    static QList<TPayrollWindowModule> modules;
    return modules;
}

int IndexOfPayrollModule(const QString& AName)
{
    const QList<TPayrollWindowModule>& modules = PayrollWindowModules();
    for (int i = 0; i < modules.size(); ++i)
        if (modules[i].Name.compare(AName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The starter pay components and bonus types are used first by these windows.
const QStringList PayrollStarterKeys = {QStringLiteral("PELVAN_UMOWY_O_PRACE"), QStringLiteral("PELVAN_LISTY_PLAC"),
                                        QStringLiteral("PELVAN_PREMIE"), QStringLiteral("PELVAN_SLOWNIK_SKLADNIKOW")};

} // namespace

QString PayrollRibbonGroupCaption(TPayrollRibbonGroup AGroup)
{
    switch (AGroup) {
    case prgStaff: return QStringLiteral("Pelvan");
    case prgPay: return QStringLiteral("Płace");
    case prgContracts: return QStringLiteral("Umowy cywilnoprawne");
    case prgPayer: return QStringLiteral("Płatnik");
    case prgRegisters: return QStringLiteral("Kartoteki");
    case prgLeave: return QStringLiteral("Wnioski urlopowe");
    case prgLeaveSetup: return QStringLiteral("Akceptujący i zastępstwa");
    case prgBusinessTrips: return QStringLiteral("Delegacje");
    }
    // Reached only by a value outside the enumerators. Without a default branch, compilers can
    // warn when a new group has no caption.
    return QString();
}

// ---- context ----------------------------------------------------------------------------------------------

bool TPayrollWindowContext::IsConnected() const { return Data.Payroll && Data.Payroll->Connection().Connected(); }

// Tests only that a repository exists, not that its connection is open, so a non-null result does
// not imply IsConnected().
TCivilContractRepository* TPayrollWindowContext::Persons() const { return Data.Payroll ? &Data.Payroll->Persons() : nullptr; }

bool TPayrollWindowContext::HasRight(const QString& ACode, TUserPermission ARight) const
{
    // Id 0 counts as nobody signed in and is refused before the permissions are asked.
    return User.Id != 0 && User.HasPermission(ACode, ARight);
}

bool TPayrollWindowContext::HasAnyRight(const QStringList& ACodes, TUserPermission ARight) const
{
    for (const QString& code : ACodes)
        if (HasRight(code, ARight)) return true;
    return false;
}

bool TPayrollWindowContext::CanTransfers() const
{
    const QString transfers = QStringLiteral("TRANSFERS");
    // View alone is not enough: a user with just upView in TRANSFERS gets false even when the
    // company may be edited.
    return CanEditCompany && (HasRight(transfers, upAdd) || HasRight(transfers, upEdit));
}

bool TPayrollWindowContext::CanEditIndicators() const
{
    const QString indicators = QStringLiteral("INDICATORS");
    return HasRight(indicators, upAdd) || HasRight(indicators, upEdit);
}

TCivilContractAccess TPayrollWindowContext::ContractAccess() const { return TCivilContractAccess::Create(User); }

TPayrollAccess TPayrollWindowContext::PayrollAccess() const { return PayrollAccessFor(User); }

TCivilContractAccess TPayrollWindowContext::PersonAccess() const
{
    TCivilContractAccess access = ContractAccess();
    // Only Contracts of this local copy is widened; its other fields stay as ContractAccess() gave
    // them.
    access.Contracts = access.Contracts | PayrollAccess().Employment;
    return access;
}

TCivilContractAccess TPayrollWindowContext::PayerAccess() const
{
    TCivilContractAccess access = PersonAccess();
    // Starting from PersonAccess() makes this the union of three sets: contract, employment and
    // payroll rights.
    access.Contracts = access.Contracts | PayrollAccess().Payrolls;
    return access;
}

// ---- entries ----------------------------------------------------------------------------------------------

TPayrollWindowEntry MakePayrollWindowEntry(const QString& AKey, const QString& ACaption, const QString& AHint, TAppIcon AIcon,
                                           TPayrollRibbonGroup AGroup, const QStringList& AFunctions,
                                           TPayrollWindowCreateFunc ACreate)
{
    // Kind, RequiresCompany, Shared and Check keep the defaults of the struct; a caller that needs
    // a modal window or a check sets it on the returned entry.
    TPayrollWindowEntry entry;
    entry.Key = AKey;
    entry.Caption = ACaption;
    entry.Hint = AHint;
    entry.Icon = AIcon;
    entry.Group = AGroup;
    entry.Functions = AFunctions;
    entry.CreateForm = std::move(ACreate);
    return entry;
}

// ---- catalog ----------------------------------------------------------------------------------------------

TPayrollWindowEntriesFunc& TPayrollWindowCatalog::BuiltInRows()
{
    static TPayrollWindowEntriesFunc rows;
    return rows;
}

TPayrollStarterFunc& TPayrollWindowCatalog::StarterStep()
{
    static TPayrollStarterFunc step;
    return step;
}

TPayrollWindowEntries TPayrollWindowCatalog::BuiltInEntries()
{
    const TPayrollWindowEntriesFunc& rows = BuiltInRows();
    // Calling an empty std::function throws std::bad_function_call, hence the test while the slot
    // is unfilled.
    return rows ? rows() : TPayrollWindowEntries();
}

TPayrollWindowEntries TPayrollWindowCatalog::Entries()
{
    TPayrollWindowEntries entries = BuiltInEntries();
    // Entries needs no test for empty because RegisterModule refuses a module without it. These
    // functions must not register or unregister modules, as that would change the list being
    // walked.
    for (const TPayrollWindowModule& module : PayrollWindowModules())
        entries += module.Entries();
    return entries;
}

void TPayrollWindowCatalog::RegisterModule(const QString& AName, TPayrollWindowEntriesFunc AEntries,
                                           std::function<void(const QString& AGroup)> ARegisterFunctions)
{
    // All checks come before the first write to the module list, so an exception leaves the
    // earlier registrations as they were.
    if (AName.trimmed().isEmpty()) throw EArgumentException(QStringLiteral("Moduł okien kadr i płac wymaga nazwy."));
    if (!AEntries) throw EArgumentNilException(Format(QStringLiteral("Moduł okien kadr i płac %s nie podał okien."), AName));
    // The module's own earlier windows do not count: registering it again replaces them.
    QStringList taken;
    for (const TPayrollWindowEntry& entry : BuiltInEntries()) taken.append(entry.Key);
    for (const TPayrollWindowModule& module : PayrollWindowModules())
        if (module.Name.compare(AName, Qt::CaseInsensitive) != 0)
            for (const TPayrollWindowEntry& entry : module.Entries()) taken.append(entry.Key);
    // The rows are checked as they are now. Entries() calls the function again later without these
    // checks, so it should keep returning the same keys.
    for (const TPayrollWindowEntry& entry : AEntries()) {
        if (entry.Key.trimmed().isEmpty()) throw EArgumentException(Format(QStringLiteral("Okno modułu %s bez klucza."), AName));
        if (!entry.CreateForm)
            throw EArgumentException(Format(QStringLiteral("Okno %s modułu %s bez tworzenia okna."), entry.Key, AName));
        if (taken.contains(entry.Key, Qt::CaseInsensitive))
            throw EArgumentException(
                Format(QStringLiteral("Klucz okna %s modułu %s jest już zajęty w katalogu okien kadr i płac."), entry.Key, AName));
        // Adding each accepted key also catches duplicates inside the module: after "ABC", a
        // second row with "abc" is refused.
        taken.append(entry.Key);
    }
    // AEntries may be moved only here, since the loop above still calls it.
    const TPayrollWindowModule module{AName, std::move(AEntries), std::move(ARegisterFunctions)};
    const int index = IndexOfPayrollModule(AName);
    // Replacing in place keeps the module's position, and so the order of its windows in
    // Entries().
    if (index >= 0) PayrollWindowModules()[index] = module;
    else PayrollWindowModules().append(module);
}

void TPayrollWindowCatalog::UnregisterModule(const QString& AName)
{
    const int index = IndexOfPayrollModule(AName);
    if (index >= 0) PayrollWindowModules().removeAt(index);
}

void TPayrollWindowCatalog::RegisterFunctions(const QString& AGroup, const QString& ARegistersGroup)
{
    // One function stands for its whole set: when it is already registered, the set's procedure is
    // not called at all.
    if (!IsAppFunctionRegistered(CivilContractsFunction)) RegisterContractFunctions(AGroup);
    if (!IsAppFunctionRegistered(EmploymentContractsFunction)) RegisterPayrollFunctions(AGroup);
    const QString indicators = QStringLiteral("INDICATORS");
    if (!IsAppFunctionRegistered(indicators))
        RegisterAppFunction(indicators, QStringLiteral("Wskaźniki"), ARegistersGroup, TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint});
    // Module procedures run on every call with no test for an earlier registration, so they have
    // to cope with repeats themselves.
    for (const TPayrollWindowModule& module : PayrollWindowModules())
        if (module.RegisterFunctions) module.RegisterFunctions(AGroup);
}

// The position holds only for the list passed in, because Entries() returns a new one each time.
int TPayrollWindowCatalog::IndexOfKey(const TPayrollWindowEntries& AEntries, const QString& AKey)
{
    for (int i = 0; i < AEntries.size(); ++i)
        if (AEntries[i].Key.compare(AKey, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString TPayrollWindowCatalog::Unavailable(const TPayrollWindowContext& AContext, const TPayrollWindowEntry& AEntry)
{
    if (AEntry.RequiresCompany) {
        if (!AContext.HasCompany())
            return QStringLiteral("Wybierz firmę - osoby, umowy, listy płac i rachunki dotyczą wybranej firmy.");
        if (!AContext.IsConnected())
            return AContext.Data.NoPayrollText.isEmpty() ? QStringLiteral("Brak połączenia z bazą danych kadr i płac.")
                                                         : AContext.Data.NoPayrollText;
    }
    // Runs last, so the check of an entry that requires a company can count on a company and a
    // connection; with RequiresCompany off it must test for them itself.
    return AEntry.Check ? AEntry.Check(AContext) : QString();
}

bool TPayrollWindowCatalog::Open(const TPayrollWindowContext& AContext, const TPayrollWindowEntry& AEntry)
{
    const QString reason = Unavailable(AContext, AEntry);
    if (!reason.isEmpty()) {
        ShowError(reason, AEntry.Caption);
        return false;
    }
    // Must precede the creator, so that the new window already finds the starter data when it
    // reads.
    EnsureStarters(AContext, AEntry);
    // Captures copies, so the creator does not depend on the caller's objects. The copied context
    // shares the services through shared_ptr and keeps them alive as long as the function exists.
    const std::function<QWidget*()> create = [context = AContext, make = AEntry.CreateForm] { return make(context); };
    if (AEntry.Kind == pwkModal) {
        std::unique_ptr<QWidget> form(create());
        // A modal entry must create a QDialog; for another widget or nullptr the cast gives
        // nullptr and the result is false with nothing shown.
        auto* dialog = qobject_cast<QDialog*>(form.get());
        return dialog && dialog->exec() == QDialog::Accepted;
    }
    TAppMdi::OpenWindow(AEntry.Key, create);
    return true;
}

void TPayrollWindowCatalog::EnsureStarters(const TPayrollWindowContext& AContext, const TPayrollWindowEntry& AEntry)
{
    const TPayrollStarterFunc& seed = StarterStep();
    // Company and connection are tested again because Unavailable() skips them for entries without
    // RequiresCompany, and the repository is dereferenced below. The key must match in case here,
    // unlike in IndexOfKey.
    if (!seed || !PayrollStarterKeys.contains(AEntry.Key) || !AContext.HasCompany() || !AContext.IsConnected()) return;
    const qint32 company = AContext.Company.Id;
    // Called at each opening of these windows; nothing here remembers an earlier run, so the step
    // itself has to know what was already added.
    const TPayrollStarterResult result = seed(*AContext.Data.Payroll, company, AContext.PayrollAccess());
    // An error does not stop the window from opening. Counts of 0 and 2 are logged as information,
    // 0 and 0 leave no entry.
    if (!result.Error.isEmpty())
        LogWarningFmt(QStringLiteral("Pelvan i płace: nie dodano składników i rodzajów premii startowych firmy %d - %s"), company,
                      result.Error);
    else if (result.ComponentsAdded > 0 || result.BonusTypesAdded > 0)
        LogInfoFmt(QStringLiteral("Pelvan i płace: dodano składniki startowe (%d) i rodzaje premii startowe (%d) firmy %d."),
                   result.ComponentsAdded, result.BonusTypesAdded, company);
}
