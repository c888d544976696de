#pragma once
// The HR documents of one employment contract, built afresh from the payroll data as printouts to complete
// by hand: the contract, the conditions of employment, a change agreement, a termination, the medical
// referral, the leave card of a year, and the employment certificate through its own builder. Nothing is stored.

#include "payroll/hr/uEmploymentCertificate.h"

#include "db/uCompany.h"
#include "ui/print/uPrintDocument.h"

#include <QStringList>

class TPayrollRepository;

// The window lists the kinds in this order and takes the list index as the kind.
enum class TEmploymentDocumentKind { edkContract, edkConditions, edkChange, edkTermination, edkMedical, edkLeaveCard, edkCertificate };

// Any value outside the first six gives the certificate's text.
QString EmploymentDocumentKindText(TEmploymentDocumentKind AKind);
bool EmploymentDocumentNeedsChange(TEmploymentDocumentKind AKind);
bool EmploymentDocumentNeedsYear(TEmploymentDocumentKind AKind);

struct TEmploymentDocumentRequest {
    TEmploymentDocumentKind Kind = TEmploymentDocumentKind::edkContract;
    qint32 ContractId = 0;
    qint32 ChangeId = 0;   // 0: none
    TDateTime Date = 0;    // 0: today
    qint32 Year = 0;       // 0: the year of the document's day
    bool IncludePay = false;
};

TEmploymentDocumentRequest MakeEmploymentDocumentRequest(TEmploymentDocumentKind AKind, qint32 AContractId, TDateTime ADate);

struct TEmploymentNotice {
    QString Text;
    QString Basis;
    TDateTime EndDate = 0;
    QString ServiceText;
};

// Calendar days the contracts cover up to AAsOf, each day once however they overlap.
int ServiceDays(const TEmploymentContracts& AContracts, TDateTime AAsOf);
// 0 for none.
TDateTime FirstStartDate(const TEmploymentContracts& AContracts);
// The Saturday closing the N-th full Sunday-to-Saturday week after ADate.
TDateTime WeeksNoticeEnd(TDateTime ADate, int AWeeks);
// The last day of the month AMonths after ADate's month.
TDateTime MonthsNoticeEnd(TDateTime ADate, int AMonths);
// The notice given on ADate; service counted over AContracts (the contract alone when empty), and
// lengthened when the service reaches the next threshold while the notice runs.
TEmploymentNotice NoticePeriodOn(const TEmploymentContract& AContract, const TEmploymentContracts& AContracts, TDateTime ADate);

class TEmploymentDocumentBuilder {
public:
    // EEmploymentDocumentError for a missing contract, person or company.
    TEmploymentDocumentBuilder(TPayrollRepository* ARepository, const TEmploymentDocumentRequest& ARequest);

    // The certificate kind, which this builder does not make, gives an empty document.
    TPrintDocument Build();

    TPrintDocument ContractDocument();
    TPrintDocument ConditionsDocument();
    TPrintDocument ChangeDocument();
    TPrintDocument TerminationDocument();
    TPrintDocument MedicalDocument();
    TPrintDocument LeaveCardDocument();

private:
    QString EmployerText() const;
    QString EmployerAddress() const;
    QString RepresentativeText() const;
    QString EmployeeText();
    QString PlaceAndDate(TDateTime ADate);
    // The two sides of an agreement on the document's day and the contract it concerns.
    void AddAgreementParties(TPrintSection& ASection);
    static QString WorkTimeDescription(const TEmploymentTerms& ATerms);
    static QString PayDescription(const TEmploymentTerms& ATerms);
    static QString SignatureBlock(const QString& ALeft, const QString& ARight);
    void AddWarningsSection(TPrintDocument& ADocument) const;

    // "%s - %s": the contract's number and the person's full name.
    QString ContractSubtitle() const;
    QString ConclusionText() const;
    QString PayDayText() const;

    TPayrollRepository* FRepository;
    TEmploymentDocumentRequest FRequest;
    TEmploymentContract FContract;
    TEmploymentContracts FContracts;
    TCompany FCompany;
    TContractPerson FPerson;
    TDateTime FDate = 0;
    QStringList FWarnings;
};

// The one entry point; EArgumentNilException without a repository.
TPrintDocument BuildEmploymentDocument(TPayrollRepository* ARepository, const TEmploymentDocumentRequest& ARequest);
