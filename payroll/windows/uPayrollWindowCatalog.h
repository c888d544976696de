#pragma once
// The windows of payroll and HR as one table: key, caption, hint, icon, ribbon group, the program functions
// whose view right shows the button, tab or modal, whether a company is needed, a further check and the
// creator. The payroll hub gives the catalog its built-in rows and the starter step; other modules add
// their windows under a module name. What the host hands to the windows travels in the window context.

#include "db/uCompany.h"
#include "payroll/contracts/windows/uContractPayerSettingsForm.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollValidation.h"
#include "ui/uAppIcons.h"
#include "users/uUsers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TCivilContractRepository;
class TDbConnection;
class TIndicatorService;
class TPayerSendRepository;
class TPayrollRepository;
class TTransferService;

enum class TPayrollWindowKind { pwkTab, pwkModal };
using enum TPayrollWindowKind;

enum class TPayrollRibbonGroup { prgStaff, prgPay, prgContracts, prgPayer, prgRegisters, prgLeave, prgLeaveSetup, prgBusinessTrips };
using enum TPayrollRibbonGroup;
// "Pelvan", "Płace", "Umowy cywilnoprawne", "Płatnik", "Kartoteki", "Wnioski urlopowe",
// "Akceptujący i zastępstwa", "Delegacje".
QString PayrollRibbonGroupCaption(TPayrollRibbonGroup AGroup);

// A service of the host that payroll windows find by its class among the program data's services.
class TPayrollWindowService {
public:
    virtual ~TPayrollWindowService() = default;
};
using TPayrollWindowServices = std::vector<std::shared_ptr<TPayrollWindowService>>;

// The business trips of the session: bound to one connection and one payroll repository; the business-trip
// windows find it among the services of the window context.
class TPayrollTripSession : public TPayrollWindowService {
public:
    virtual TDbConnection* Connection() const = 0;
    virtual TPayrollRepository* Payroll() const = 0;
};

// What the host hands to the payroll windows; any service may be missing.
struct TPayrollProgramData {
    std::shared_ptr<TPayrollRepository> Payroll;
    std::shared_ptr<TPayerSendRepository> PayerSends;
    std::shared_ptr<TTransferService> Transfers;
    std::shared_ptr<TIndicatorService> Indicators;
    QStringList TaxOffices;
    // Written into KEDU files; empty leaves the window its own.
    QString KeduVersion;
    QString ProgramDraInfo;
    // Why a window needing the payroll database cannot open; empty: the catalog's own text.
    QString NoPayrollText;
    // Suggested for the empty payer settings, from whatever else the host knows of the owner.
    TContractPayerDefaults PayerDefaults;
    TPayrollWindowServices Services;
};

struct TPayrollWindowContext {
    TPayrollProgramData Data;
    TCompany Company;
    TUser User;
    bool CanEditCompany = false;

    bool HasCompany() const { return Company.Id != 0; }
    // A payroll repository on a connected connection.
    bool IsConnected() const;
    // The persons register of the payroll; nullptr without payroll.
    TCivilContractRepository* Persons() const;
    // A signed-in user with the right in the function.
    bool HasRight(const QString& ACode, TUserPermission ARight) const;
    // False for no codes.
    bool HasAnyRight(const QStringList& ACodes, TUserPermission ARight) const;
    // The company may be edited and the user adds or edits transfers.
    bool CanTransfers() const;
    bool CanEditIndicators() const;
    TCivilContractAccess ContractAccess() const;
    TPayrollAccess PayrollAccess() const;
    // The contract rights joined with the employment rights.
    TCivilContractAccess PersonAccess() const;
    // The person rights joined with the payroll rights.
    TCivilContractAccess PayerAccess() const;
    // The first service of the class (or a class derived from it); nullptr when none.
    template <class T>
    T* Service() const
    {
        for (const auto& service : Data.Services)
            if (auto* found = dynamic_cast<T*>(service.get())) return found;
        return nullptr;
    }
};

// A new form without an owner; the caller owns it.
using TPayrollWindowCreateFunc = std::function<QWidget*(const TPayrollWindowContext& AContext)>;
// Empty when the window may open, else the reason why not.
using TPayrollWindowCheckFunc = std::function<QString(const TPayrollWindowContext& AContext)>;

struct TPayrollWindowEntry {
    QString Key;
    QString Caption;
    QString Hint;
    TAppIcon Icon = TAppIcon::aiFolder;
    TPayrollRibbonGroup Group = prgStaff;
    QStringList Functions;
    TPayrollWindowKind Kind = pwkTab;
    bool RequiresCompany = true;
    // Left out of its group's buttons unless shared entries are asked for.
    bool Shared = false;
    TPayrollWindowCheckFunc Check;
    TPayrollWindowCreateFunc CreateForm;
};
using TPayrollWindowEntries = QList<TPayrollWindowEntry>;
using TPayrollWindowEntriesFunc = std::function<TPayrollWindowEntries()>;

// A tab that needs a company, not shared, without a check.
TPayrollWindowEntry MakePayrollWindowEntry(const QString& AKey, const QString& ACaption, const QString& AHint, TAppIcon AIcon,
                                           TPayrollRibbonGroup AGroup, const QStringList& AFunctions,
                                           TPayrollWindowCreateFunc ACreate);

struct TPayrollWindowModule {
    QString Name;
    TPayrollWindowEntriesFunc Entries;
    std::function<void(const QString& AGroup)> RegisterFunctions;
};

// What the starter step added to a company once: pay components and bonus types, or why it failed.
struct TPayrollStarterResult {
    int ComponentsAdded = 0;
    int BonusTypesAdded = 0;
    QString Error;
};
using TPayrollStarterFunc =
    std::function<TPayrollStarterResult(TPayrollRepository& APayroll, qint32 ACompanyId, const TPayrollAccess& AAccess)>;

class TPayrollWindowCatalog {
public:
    // Slots of the payroll hub: its built-in rows (those whose window is built) and the starter step.
    static TPayrollWindowEntriesFunc& BuiltInRows();
    static TPayrollStarterFunc& StarterStep();

    // The hub's rows, a new list on every call; none while the hub has not filled its slot.
    static TPayrollWindowEntries BuiltInEntries();
    // The built-in entries, then each module's in the order of registration, read now.
    static TPayrollWindowEntries Entries();
    // Adds the module, or replaces the one of that name (case ignored) in its place. EArgumentException
    // for a blank name, a window without a key or creator, or a key another window has; nothing changes then.
    static void RegisterModule(const QString& AName, TPayrollWindowEntriesFunc AEntries,
                               std::function<void(const QString& AGroup)> ARegisterFunctions = {});
    // At the module's end; a name not registered changes nothing.
    static void UnregisterModule(const QString& AName);
    // The payroll functions in AGroup, the indicators' in ARegistersGroup, each only when missing; then the
    // modules' own in AGroup.
    static void RegisterFunctions(const QString& AGroup, const QString& ARegistersGroup);
    // Position of the key, case ignored; -1 when none.
    static int IndexOfKey(const TPayrollWindowEntries& AEntries, const QString& AKey);
    // Why the entry cannot open now; empty when it can.
    static QString Unavailable(const TPayrollWindowContext& AContext, const TPayrollWindowEntry& AEntry);
    // Shows the window, or why not in an error box titled with the caption (False). A tab opens under its key
    // (an open one comes to the front); a modal window gives True for OK. The creator works on a copy of the
    // context of this moment.
    static bool Open(const TPayrollWindowContext& AContext, const TPayrollWindowEntry& AEntry);
    // The company's starter pay components and bonus types before the windows that use them; logged only.
    static void EnsureStarters(const TPayrollWindowContext& AContext, const TPayrollWindowEntry& AEntry);
};
