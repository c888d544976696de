/*
 * Sets up the contract store on a database connection, collects other modules' answers about
 * persons and bills, and loads and saves the payer settings of a company. The constructor accepts
 * a connection only for a supported provider, and CreateSchema brings the tables up to date before
 * rows are read or written. Checks registered by other modules sit in two static lists shared by
 * all instances; PersonUsageText gathers the texts of its list, while BillLedgerLock stops at the
 * first closed month. Saving payer settings goes from the rights check through normalising,
 * validation and a version comparison to one transaction, and ends by reading the row back.
 */
#include "payroll/contracts/uCivilContractRepository.h"

#include "payroll/contracts/uCivilContractStoreInternal.h"
#include "payroll/contracts/uPayrollRecordColumns.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <algorithm>

namespace {

// The payer's settings as the save writes them and the reader reads them back.
const TDbColumnMap<TContractPayerSettings> CcrPayerMap =
    TDbColumnMap<TContractPayerSettings>()
        .Text("kod_urzedu", &TContractPayerSettings::TaxOfficeCode)
        .Text("pesel_wlasciciela", &TContractPayerSettings::OwnerPesel)
        .Int("dzien_wyplaty", &TContractPayerSettings::PayDay)
        .Flag("wyplata_nastepny_miesiac", &TContractPayerSettings::PayNextMonth)
        .Text("rachunek_zus", &TContractPayerSettings::ZusAccount)
        .Coded("zasilki", &TContractPayerSettings::BenefitsPayer, BenefitsPayerToDb, BenefitsPayerFromDb)
        .Int("rodzaj_dokumentu_wlasciciela", &TContractPayerSettings::OwnerIdDocumentType)
        .Text("numer_dokumentu_wlasciciela", &TContractPayerSettings::OwnerIdDocumentNumber);

std::vector<TContractPersonUsageCheckItem>& CcrPersonUsageRegistry()
{
    // A function-local static is built on the first call, so a module may register its check even
    // while its own static objects are being initialised.
    static std::vector<TContractPersonUsageCheckItem> items;
    return items;
}

std::vector<TContractBillLedgerLockCheckItem>& CcrLedgerLockRegistry()
{
    static std::vector<TContractBillLedgerLockCheckItem> items;
    return items;
}

// Replacing an item in place keeps its position, and position matters: BillLedgerLock returns the
// first closed month it meets and PersonUsageText joins its texts in list order. Registering a
// name again also takes over the spelling of the new name.
template <class TItem, class TCheck>
void CcrRegister(std::vector<TItem>& AList, const QString& AName, TCheck ACheck)
{
    for (TItem& item : AList)
        if (item.Name.compare(AName, Qt::CaseInsensitive) == 0) {
            item = TItem{AName, std::move(ACheck)};
            return;
        }
    AList.push_back(TItem{AName, std::move(ACheck)});
}

template <class TItem>
void CcrUnregister(std::vector<TItem>& AList, const QString& AName)
{
    // The walk runs from the end because erase shifts the later items down; going forward would
    // skip the neighbour of an erased item. The index is unsigned, so it is tested before it is
    // decremented and the loop also ends properly on an empty list.
    for (auto i = AList.size(); i-- > 0;)
        if (AList[i].Name.compare(AName, Qt::CaseInsensitive) == 0)
            AList.erase(AList.begin() + static_cast<std::ptrdiff_t>(i));
}

// Holds the columns of CcrPayerMap plus those GetPayerSettings reads by hand. A column added to
// the map must be added here too, or the read will not find it in the row.
const QString CcrPayerColumns = QStringLiteral(
    "id, id_firma, kod_urzedu, pesel_wlasciciela, dzien_wyplaty, wyplata_nastepny_miesiac, rachunek_zus, zasilki, "
    "rodzaj_dokumentu_wlasciciela, numer_dokumentu_wlasciciela, zmienil, data_modyfikacji, wersja");

// Drops whitespace inside the text as well as at its ends, so an account number typed in groups,
// such as "12 3456", becomes "123456".
QString CcrWithoutBlanks(const QString& AText)
{
    QString r;
    for (QChar c : AText)
        if (!c.isSpace())
            r += c;
    return r;
}

} // namespace

// Passes as soon as one of the rights is held. Every entry but the last is only asked about; the
// last goes to RequireSessionRight, which raises the error, so the refusal is always about the
// last right in the list. An empty list checks nothing.
void CcRequireAnyRight(std::initializer_list<TCcRight> ARights)
{
    const TCcRight* last = nullptr;
    for (const TCcRight& right : ARights) {
        if (last && SessionHasRight(last->Function, last->Rights))
            return;
        last = &right;
    }
    if (last)
        RequireSessionRight<ECivilContractError>(last->Function, last->Rights, NoPermissionMessage(upEdit));
}

// The query must give the existing numbers in its first column. With prefix "R/" and suffix
// "/2025", the rows "R/7/2025" and "R/12/2025" give "R/13/2025"; the numbers are compared as
// integers, so 12 beats 7. Without rows of that form the result is number 1.
QString CcNextRunningNumber(TDbQuery& AQuery, const QString& APrefix, const QString& ASuffix)
{
    int highest = 0;
    for (AQuery.Open(); !AQuery.Eof(); AQuery.Next()) {
        const QString number = AQuery.Fields(0).AsString();
        // The length test keeps prefix and suffix from sharing characters. "R/2025" starts with
        // "R/" and ends with "/2025" but has 6 characters against 7; without the test the length
        // passed to mid would be -1, which takes the whole rest, and 2025 would count as a running
        // number.
        if (number.size() < APrefix.size() + ASuffix.size() || !number.startsWith(APrefix) || !number.endsWith(ASuffix))
            continue;
        bool ok = false;
        const int n = number.mid(APrefix.size(), number.size() - APrefix.size() - ASuffix.size()).toInt(&ok);
        // A middle part that is not an integer, as in "R/7a/2025", counts as 0 and so does not
        // affect the result.
        highest = std::max(highest, ok ? n : 0);
    }
    return APrefix + QString::number(highest + 1) + ASuffix;
}

TLedgerMonthLock TLedgerMonthLock::Make(qint32 AYear, qint32 AMonth, const QString& ALedger)
{
    return TLedgerMonthLock{AYear, AMonth, ALedger};
}

QString TLedgerMonthLock::UnapproveMessage(const QString& ADocument) const
{
    return Format(QStringLiteral("Miesiąc %.2d/%d %s jest zamknięty - otwórz miesiąc w %s, aby cofnąć zatwierdzenie %s."), Month, Year,
                  Ledger, Ledger, ADocument);
}

QString TLedgerMonthLock::ApproveWarning(const QString& ADocument) const
{
    return Format(QStringLiteral("Miesiąc %.2d/%d %s jest zamknięty - %s nie trafi do %s, dopóki nie otworzysz miesiąca."), Month, Year,
                  Ledger, ADocument, Ledger);
}

TContractBillFilter TContractBillFilter::ForMonth(qint32 AYear, qint32 AMonth)
{
    TContractBillFilter f;
    f.Year = AYear;
    f.Month = AMonth;
    return f;
}

TContractBillFilter TContractBillFilter::ForContract(qint32 AContractId)
{
    TContractBillFilter f;
    f.ContractId = AContractId;
    return f;
}

bool TCivilContractRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

TCivilContractRepository::TCivilContractRepository(TDbConnection* AConnection, IContractRatesProviderPtr ARates)
    : FConnection(AConnection), FRates(std::move(ARates)), FClock([] { return Now(); })
{
    // The null test has to come first, since the provider test already calls the connection. The
    // repository keeps the plain pointer and does not delete it, so the connection must outlive
    // the repository.
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium umów wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()))
        throw ECivilContractError(
            Format(QStringLiteral("Moduł umów jest obsługiwany w bazach SQL Server i SQLite (wybrano: %s)."), AConnection->ProviderName()));
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
}

// Defined here because the header only declares TCompanyRepository, and the unique_ptr needs the
// complete type to delete it.
TCivilContractRepository::~TCivilContractRepository() = default;

void TCivilContractRepository::CreateSchema()
{
    try {
        FCompanies->CreateSchema();
    } catch (const ECompanyError& e) {
        // Callers handle one error type for the whole schema step, so the company register's error
        // is passed on with its text.
        throw ECivilContractError(e.Message());
    }
    // The steps must be in the migrator before MigrateModule is asked to run the module.
    RegisterCivilContractMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, QStringLiteral("Umowy"), error))
        throw ECivilContractError(error);
}

bool PersonHasRowsIn(TDbConnection& AConnection, const QString& ATable, qint32 APersonId)
{
    // Querying a table that does not exist would fail, so its existence is tested first. ATable is
    // joined into the SQL text, as a table name cannot be a bound parameter; only the id is bound.
    if (!TableExists(AConnection, ATable))
        return false;
    // TOP on SQL Server, LIMIT elsewhere.
    TDbQuery q(AConnection, DbFirstRowsSql(AConnection, QStringLiteral("SELECT 1 FROM ") + ATable + QStringLiteral(" WHERE id_umowa_wykonawca = :id")));
    SetParamInt(q, QStringLiteral("id"), APersonId);
    q.Open();
    return !q.Eof();
}

QString PersonUsageText(TDbConnection& AConnection, qint32 APersonId, const char* AWhat, std::initializer_list<TPersonUsageTable> ATables)
{
    QStringList texts;
    for (const TPersonUsageTable& t : ATables)
        if (PersonHasRowsIn(AConnection, t.Table, APersonId))
            texts << QString::fromUtf8(t.Text);
    if (texts.isEmpty())
        return {};
    return QString::fromUtf8(AWhat) + QStringLiteral(" (") + texts.join(QStringLiteral(", ")) + u')';
}

void TCivilContractRepository::RegisterPersonUsageCheck(const QString& AName, TContractPersonUsageCheck ACheck)
{
    CcrRegister(CcrPersonUsageRegistry(), AName, std::move(ACheck));
}

void TCivilContractRepository::UnregisterPersonUsageCheck(const QString& AName)
{
    CcrUnregister(CcrPersonUsageRegistry(), AName);
}

void TCivilContractRepository::RegisterBillLedgerLockCheck(const QString& AName, TContractBillLedgerLockCheck ACheck)
{
    CcrRegister(CcrLedgerLockRegistry(), AName, std::move(ACheck));
}

void TCivilContractRepository::UnregisterBillLedgerLockCheck(const QString& AName)
{
    CcrUnregister(CcrLedgerLockRegistry(), AName);
}

std::vector<TContractPersonUsageCheckItem> TCivilContractRepository::PersonUsageChecks()
{
    return CcrPersonUsageRegistry();
}

std::vector<TContractBillLedgerLockCheckItem> TCivilContractRepository::BillLedgerLockChecks()
{
    return CcrLedgerLockRegistry();
}

QString TCivilContractRepository::PersonUsageText(qint32 APersonId)
{
    QStringList texts;
    // The callback belongs to this instance and is optional; the registered checks are asked in
    // either case.
    if (FPersonUsage) {
        const QString text = FPersonUsage(APersonId);
        if (!text.isEmpty())
            texts << text;
    }
    // A snapshot: a check that registers or unregisters another does not disturb the walk.
    for (const TContractPersonUsageCheckItem& item : PersonUsageChecks()) {
        // An item may be registered with an empty function, and calling one would throw
        // std::bad_function_call.
        if (!item.Check)
            continue;
        const QString text = item.Check(*FConnection, APersonId);
        if (!text.isEmpty())
            texts << text;
    }
    return texts.join(QStringLiteral(", "));
}

TLedgerMonthLock TCivilContractRepository::BillLedgerLock(const TContractBill& ABill, TContractBillLedgerAction AAction)
{
    for (const TContractBillLedgerLockCheckItem& item : BillLedgerLockChecks()) {
        if (!item.Check)
            continue;
        const TLedgerMonthLock lock = item.Check(*FConnection, ABill, AAction);
        // Later checks are not asked once a month is closed. An exception from a check is not
        // caught here and reaches the caller; BillApproveWarning turns it into text.
        if (lock.IsLocked())
            return lock;
    }
    return {};
}

QString TCivilContractRepository::BillApproveWarning(const TContractBill& ABill)
{
    TLedgerMonthLock lock;
    try {
        lock = BillLedgerLock(ABill, cbaApprove);
    } catch (const std::exception& e) {
        // The approval stands; the user is told the month could not be checked.
        const auto* own = dynamic_cast<const Exception*>(&e);
        // An Exception carries its message as a QString; for other standard exceptions the text of
        // what() is read as UTF-8.
        return QStringLiteral("Nie sprawdzono, czy miesiąc księgi rachunku jest otwarty: ")
               + (own ? own->Message() : QString::fromUtf8(e.what()));
    }
    return lock.IsLocked() ? lock.ApproveWarning(QStringLiteral("rachunek")) : QString();
}

TCompany TCivilContractRepository::CompanyById(qint32 ACompanyId)
{
    TCompany company;
    if (!FCompanies->FindById(ACompanyId, company))
        throw ECivilContractError(Format(QStringLiteral("Nie znaleziono firmy (id %d)."), ACompanyId));
    return company;
}

TContractPayerSettings TCivilContractRepository::GetPayerSettings(qint32 ACompanyId)
{
    const QList<TContractPayerSettings> found = PayrollReadRows(
        *FConnection, QStringLiteral("SELECT ") + CcrPayerColumns + QStringLiteral(" FROM umowa_platnik WHERE id_firma = :id_firma"),
        {QStringLiteral("id_firma")}, {ACompanyId}, [ACompanyId](const TDbRow& ARow) {
            // The company comes from the argument, because neither the map nor the lines below
            // read id_firma from the row.
            TContractPayerSettings s = NewContractPayerSettings(ACompanyId);
            s.Id = ARow.Int("id");
            CcrPayerMap.Read(ARow, s);
            s.ModifiedBy = ARow.Text("zmienil");
            s.ModifiedAt = ARow.DateTime("data_modyfikacji");
            s.Version = ARow.Int("wersja");
            return s;
        });
    // SavePayerSettings relies on the Id of this result: 0 means that no row is stored yet.
    return found.isEmpty() ? NewContractPayerSettings(ACompanyId) : found.first();
}

void TCivilContractRepository::SavePayerSettings(TContractPayerSettings& ASettings, const QString& AUser)
{
    // The payer settings are edited in the window of the payer's declarations, which the payroll hub opens
    // for anyone who edits contracts, employment or payrolls.
    CcRequireAnyRight({{CivilContractDeclarationsFunction, {upAdd, upEdit}},
                       {CivilContractsFunction, {upEdit}},
                       {EmploymentContractsFunction, {upEdit}},
                       {PayrollsFunction, {upEdit}}});
    // The work is done on a copy, so the caller's settings stay as entered when a check or the
    // write raises.
    TContractPayerSettings s = ASettings;
    s.TaxOfficeCode = s.TaxOfficeCode.trimmed();
    s.OwnerPesel = s.OwnerPesel.trimmed();
    s.OwnerIdDocumentNumber = NormalizeIdDocumentNumber(s.OwnerIdDocumentNumber);
    s.ZusAccount = CcrWithoutBlanks(s.ZusAccount.trimmed());
    // Called for its exception only: settings of a company that does not exist are refused before
    // anything is written.
    CompanyById(s.CompanyId);
    const TContractValidationResult check = ValidateContractPayerSettings(s);
    if (!check.Valid)
        throw ECivilContractError(check.Message);
    const TContractPayerSettings stored = GetPayerSettings(s.CompanyId);
    // Compares the caller's copy with the stored row. If the window was opened with no row (Id 0)
    // and another user has since stored one with Id 5, 5 differs from 0 and the save is refused;
    // the same Id with another version is refused too. When no row is stored, the test is skipped
    // and a new one is inserted.
    if (stored.Id != 0 && (stored.Id != s.Id || stored.Version != s.Version))
        throw ECivilContractConflictError(Format(
            QStringLiteral("Ustawienia płatnika zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz je ponownie."),
            stored.ModifiedBy));

    const QStringList columns = CcrPayerMap.Names() << QStringLiteral("zmienil") << QStringLiteral("data_modyfikacji");
    const TDateTime at = FClock();
    // Shared by the insert and the update. The 0 bound to wersja is the starting version of an
    // inserted row; an update gets its id and expected version through DbExecVersionedUpdate,
    // after this binding.
    const auto bind = [&](TDbQuery& q) {
        SetParamInt(q, QStringLiteral("id_firma"), s.CompanyId);
        CcrPayerMap.Bind(q, s);
        SetParamText(q, QStringLiteral("zmienil"), AUser.trimmed());
        SetParamDateTime(q, QStringLiteral("data_modyfikacji"), at);
        SetParamInt(q, QStringLiteral("wersja"), 0);
    };
    RunInTransaction(*FConnection, [&] {
        if (stored.Id != 0) {
            TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("umowa_platnik"), columns));
            bind(q);
            // The comparison above ran before the transaction, so another user may have written in
            // between. The version condition of the update catches that, and the handler raises
            // the conflict from inside the transaction.
            DbExecVersionedUpdate(q, QStringLiteral("umowa_platnik"), stored.Id, stored.Version, [](const QString&) {
                throw ECivilContractConflictError(
                    QStringLiteral("Ustawienia płatnika zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
            });
        } else {
            DbInsertReturningId(*FConnection, QStringLiteral("umowa_platnik"),
                                QStringList{QStringLiteral("id_firma")} + columns + QStringList{QStringLiteral("wersja")}, bind);
        }
    });
    // Reading back gives the caller the new Id and version; with the old ones, the next save from
    // the same window would be taken for a conflict.
    ASettings = GetPayerSettings(s.CompanyId);
}
