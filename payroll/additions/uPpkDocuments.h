#pragma once
// PPK documents: the declarations and requests a participant hands to the employer and the information letters
// the employer hands back, with their statutory days, their effect on the participant's memberships and the
// records of refunds and transfer-payment cases. Pure functions over the records; days are whole days.

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollPpk.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPayrollValidation.h"

#include <QList>
#include <QString>

// Stored as ordinal + 1; any code outside 1-8 reads as the resignation.
enum class TPpkDocumentKind {
    pdkResignation, pdkResume, pdkEnrolRequest, pdkRateChange, pdkAccountsStatement, pdkTransferObjection,
    pdkReenrolInfo, pdkTransferInfo
};
int PpkDocumentKindToDb(TPpkDocumentKind AValue);
TPpkDocumentKind PpkDocumentKindFromDb(int ACode);
QString PpkDocumentKindCaption(TPpkDocumentKind AValue);
QString PpkDocumentKindBasis(TPpkDocumentKind AValue);

bool IsPpkEmployerInfo(TPpkDocumentKind AKind);
bool IsPpkMemberDocument(TPpkDocumentKind AKind);
bool IsPpkReportedDocument(TPpkDocumentKind AKind);
bool PpkHasEffectiveFrom(TPpkDocumentKind AKind);
bool PpkHasRates(TPpkDocumentKind AKind);

// Stored as the ordinal; anything but 1 and 2 reads as ptsNone.
enum class TPpkTransferSource { ptsNone, ptsNewEmployer, ptsInstitutionChange };
int PpkTransferSourceToDb(TPpkTransferSource AValue);
TPpkTransferSource PpkTransferSourceFromDb(int ACode);
QString PpkTransferSourceCaption(TPpkTransferSource AValue);

enum class TPpkTransferState { pxsInform, pxsWaitObjection, pxsSubmit, pxsSubmitted, pxsObjected };

enum class TPpkMemberChangeKind { pmcNone, pmcInsert, pmcUpdate };

struct TPpkDocument : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TPpkDocumentKind Kind = TPpkDocumentKind::pdkResignation;
    TDateTime Date = 0;
    TDateTime EffectiveFrom = 0;
    Currency EmployeeBasic;
    Currency EmployeeExtra;
    QString IdentityDocument;
    QString Institutions;
    TPpkTransferSource TransferSource = TPpkTransferSource::ptsNone;
    qint32 SettingsId = 0;
    qint32 RelatedId = 0;
    TDateTime RequestDate = 0;
    TDateTime ReportedDate = 0;
    qint32 MemberId = 0; // set by the repository only
    QString Notes;
    QString PersonName;

    // The last day for passing a resignation to the institution; 0 for other kinds.
    TDateTime ReportDeadline() const;
    // The month of the declaration file that must carry the document.
    TDateTime ReportMonth() const;
    // Kind caption + " z " + day.
    QString Caption() const;
};
using TPpkDocuments = QList<TPpkDocument>;

struct TPpkDocumentArrayHelper {
    static int Count(const TPpkDocuments& A) { return int(A.size()); }
    static void Add(TPpkDocuments& A, const TPpkDocument& AItem) { A.append(AItem); }
    static int IndexOfId(const TPpkDocuments& A, qint32 AId);
    static TPpkDocuments OfKind(const TPpkDocuments& A, TPpkDocumentKind AKind);
    // The first document of the kind referring to the id; false for id 0 or none.
    static bool FindRelated(const TPpkDocuments& A, TPpkDocumentKind AKind, qint32 ARelatedId, TPpkDocument& ADocument);
    static bool FindSettingsInfo(const TPpkDocuments& A, qint32 APersonId, qint32 ASettingsId, TPpkDocument& ADocument);
};

struct TPpkRefund : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    qint32 DocumentId = 0;
    qint32 ItemId = 0;
    qint32 BillId = 0;
    QString SourceNumber;
    TDateTime SourcePaymentDate = 0;
    Currency EmployeeBasic;
    Currency EmployeeExtra;
    Currency EmployerBasic;
    Currency EmployerExtra;
    qint32 PayYear = 0;
    qint32 PayMonth = 0;
    qint32 PayrollId = 0;
    TDateTime PaidOn = 0;
    bool Kept = false;
    QString Notes;
    QString PersonName;
    QString PaidPayrollNumber;
    bool PaidApproved = false;

    Currency EmployeeTotal() const { return EmployeeBasic + EmployeeExtra; }
    Currency EmployerTotal() const { return EmployerBasic + EmployerExtra; }
    bool OnPayroll() const { return PayYear > 0; }
    // Not kept, and on an approved list or paid out separately.
    bool IsPaid() const;
    // "LP/1/2027 (wypłata 31.01.2027)".
    QString SourceText() const;
    // How the refund is (to be) paid.
    QString PayoutText() const;
};
using TPpkRefunds = QList<TPpkRefund>;

struct TPpkRefundArrayHelper {
    static int Count(const TPpkRefunds& A) { return int(A.size()); }
    static void Add(TPpkRefunds& A, const TPpkRefund& AItem) { A.append(AItem); }
    static int IndexOfId(const TPpkRefunds& A, qint32 AId);
    static bool HasItem(const TPpkRefunds& A, qint32 AItemId);
    static bool HasBill(const TPpkRefunds& A, qint32 ABillId);
};

struct TPpkTransferStatus {
    qint32 PersonId = 0;
    QString PersonName;
    TPpkTransferSource Source = TPpkTransferSource::ptsNone;
    qint32 SourceId = 0;
    TDateTime SourceDate = 0;
    QString Institutions;
    QString NewInstitution;
    bool Late = false;
    qint32 InfoId = 0;
    TDateTime InfoDate = 0;
    TDateTime ObjectionDate = 0;
    TDateTime RequestDate = 0;
    TPpkTransferState State = TPpkTransferState::pxsInform;
    TDateTime Deadline = 0;

    QString Text() const;
};
using TPpkTransferStatuses = QList<TPpkTransferStatus>;

struct TPpkMemberChange {
    TPpkMemberChangeKind Kind = TPpkMemberChangeKind::pmcNone;
    TPpkMember Member;
    QString Error; // non-empty: the document is refused
};

TPpkDocument NewPpkDocument(qint32 ACompanyId, qint32 APersonId, TPpkDocumentKind AKind, TDateTime ADate);
TPpkDocument NormalizePpkDocument(const TPpkDocument& ADocument);

TDateTime PpkDefaultEffectiveFrom(TPpkDocumentKind AKind, TDateTime ADate);
TDateTime PpkEarliestEffectiveFrom(TPpkDocumentKind AKind, TDateTime ADate);
// The first 1 April of 2023 + 4k not before the day.
TDateTime PpkReenrolDayFrom(TDateTime ADate);
// The last day on which the participant can object to a transfer payment.
TDateTime PpkObjectionDeadline(TDateTime ADeliveryDate);
// "03.2025".
QString PpkMonthText(TDateTime ADate);

// AMembers: the memberships of the person (others are ignored).
TPpkMemberChange PpkMemberChange(const TPpkDocument& ADocument, const TPpkMembers& AMembers,
                                 const TContractPerson& APerson);
TPayrollValidationResult ValidatePpkDocument(const TPpkDocument& ADocument);

// The refunds a resignation gives: the person's approved items, then approved bills, paid in the month of the
// declaration with PPK contributions and without a refund among AExisting.
TPpkRefunds PpkRefundCandidatesOf(const TPpkDocument& ADocument, const TPayrollItems& AItems, const TContractBills& ABills,
                                  const TPpkRefunds& AExisting);
TPayrollValidationResult ValidatePpkRefund(const TPpkRefund& ARefund);
// The sources of the refunds that are not kept.
TPpkExclusions PpkRefundExclusions(const TPpkRefunds& ARefunds);
// The sources of every refund record, kept ones included.
TPpkExclusions PpkRefundSources(const TPpkRefunds& ARefunds);
Currency PpkRefundEmployeeSum(const TPpkRefunds& ARefunds);
Currency PpkRefundEmployerSum(const TPpkRefunds& ARefunds);
