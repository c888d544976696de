#pragma once
// The stored PPK documents and contribution refunds of a company (tables ppk_dokument, ppk_zwrot) over the
// payroll repository's connection, clock, persons and PPK records: a saved declaration changes the person's
// memberships and creates the refunds of its month, a deleted one undoes both; the transfer-payment cases,
// re-enrolment letters and the day's reminders are computed from what is stored.

#include "payroll/additions/uPpkDocuments.h"

#include "payroll/model/uPayrollTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TDbConnection;
class TPayrollRepository;
struct TPpkNoticeSources;

enum class TPpkRefundMode { prmAsk, prmRefund, prmNoRefund };

// Saving a resignation would create refunds: the caller asks the user and saves again with prmRefund or
// prmNoRefund.
class EPpkRefundDecision : public EPayrollError {
public:
    EPpkRefundDecision(const TPpkRefunds& ACandidates, bool ATransferred);
    const TPpkRefunds& Candidates() const { return FCandidates; }
    bool Transferred() const { return FTransferred; }

private:
    TPpkRefunds FCandidates;
    bool FTransferred = false;
};

// Whether a person is employed (an employment or mandate contract in force) on a day.
using TPpkEmployedFunc = std::function<bool(qint32 APersonId, TDateTime ADay)>;

class TPpkDocumentRepository {
public:
    // EArgumentException without a payroll repository; it is not owned.
    explicit TPpkDocumentRepository(TPayrollRepository* APayroll);
    // The payroll store the documents sit on (persons, memberships, settings).
    TPayrollRepository& Payroll() const { return *FPayroll; }

    // Newest day first, of one day the higher id first; APersonId 0: every person.
    TPpkDocuments GetDocuments(qint32 ACompanyId, qint32 APersonId);
    bool FindDocument(qint32 AId, TPpkDocument& ADocument);
    void SaveDocument(TPpkDocument& ADocument, const QString& AUser, TPpkRefundMode AMode);
    void DeleteDocument(qint32 AId);

    TPpkRefunds RefundCandidates(const TPpkDocument& ADocument, bool& ATransferred);
    TPpkRefunds GetRefunds(qint32 ACompanyId, qint32 APersonId);
    bool FindRefund(qint32 AId, TPpkRefund& ARefund);
    void SaveRefund(TPpkRefund& ARefund, const QString& AUser);
    void DeleteRefund(qint32 AId);
    TPpkExclusions Exclusions(qint32 ACompanyId);
    // Empty without a connection or before the table exists (and for person 0).
    static TPpkRefunds CompanyRefunds(TDbConnection* AConnection, qint32 ACompanyId);
    static TPpkRefunds PersonRefunds(TDbConnection* AConnection, qint32 APersonId);

    TPpkDocuments IssueReenrolInfos(qint32 ACompanyId, const QList<qint32>& APersonIds, TDateTime ADeliveryDate,
                                    const QString& AUser);
    TPpkDocuments IssueTransferInfos(qint32 ACompanyId, const TPpkTransferStatuses& AStatuses, TDateTime ADeliveryDate,
                                     const QString& AUser);
    void SaveTransferRequest(qint32 AInfoId, TDateTime ARequestDate, const QString& AUser);
    int MarkReported(qint32 ACompanyId, int AYear, int AMonth, TDateTime APassingDate, const QString& AUser);
    TPpkTransferStatuses TransferStatuses(qint32 ACompanyId, TDateTime AToday);
    QList<qint32> ReenrolInfoPersons(qint32 ACompanyId, TDateTime AToday);
    TPpkNotices Notices(qint32 ACompanyId, TDateTime AToday);
    // The same from the company's records a caller has read for itself as well.
    TPpkNotices Notices(qint32 ACompanyId, TDateTime AToday, const TPpkNoticeSources& ASources);

    TPpkEmployedFunc EmployedFunc(qint32 ACompanyId);
    static TPpkEmployedFunc EmployedFunc(const TEmploymentContracts& AContracts, const TCivilContracts& ACivilContracts);

private:
    TPpkDocuments QueryDocuments(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues);
    void CheckLinks(const TPpkDocument& ADocument);
    qint32 WriteDocument(const TPpkDocument& ADocument, const QString& AUser, TDateTime AAt);
    void InsertRefund(const TPpkRefund& ARefund, const QString& AUser, TDateTime AAt);

    TPayrollRepository* FPayroll;
};

// Refunds of ppk_zwrot (alias z) under ACondition, with their paying lists found in one more query; newest source
// payment first.
TPpkRefunds LoadRefunds(TDbConnection& AConnection, const QString& ACondition, const QStringList& ANames,
                        const QList<qint32>& AValues);
// The refund components of a payroll item (AMain: the contract's first item of the month).
TPayComponents PpkRefundComponents(TPayrollRepository& APayroll, const TPayrollItem& AItem,
                                   const TEmploymentContract& AContract, bool AMain);
void CreatePpkDocumentsV26(TDbConnection& AConnection);

// The transfer-payment cases: statements first, then institution changes.
TPpkTransferStatuses BuildPpkTransferStatuses(const TPpkDocuments& ADocuments, const TPpkMembers& AMembers,
                                              const TPpkSettingsList& ASettings, const TContractPersons& APersons,
                                              TDateTime AToday, const TPpkEmployedFunc& AEmployed);
void ApplyPpkTransferState(TPpkTransferStatus& AStatus, const TPpkDocuments& ADocuments, const TPpkDocument* AInfo,
                           TDateTime AToday);
TPpkNotices PpkDocumentNotices(const TPpkDocuments& ADocuments, const TPpkRefunds& ARefunds, const TPpkMembers& AMembers,
                               const TPpkSettingsList& ASettings, const TContractPersons& APersons, TDateTime AToday,
                               const TPpkEmployedFunc& AEmployed);
TPpkNotices FilterPpkReenrolNotices(const TPpkNotices& ANotices, const TPpkDocuments& ADocuments);
QString PpkPersonName(const TContractPersons& APersons, qint32 APersonId);
