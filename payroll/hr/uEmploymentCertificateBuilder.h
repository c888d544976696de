#pragma once
// Computes the contents of one employee's employment certificate from the payroll data: everything is read
// on creation, Build fills a new record and the builder is dropped. It reads only.

#include "payroll/hr/uEmploymentCertificate.h"

class TPayrollRepository;

class TEmploymentCertificateBuilder {
public:
    // EEmploymentDocumentError for a missing person, company or contracts. AIssued: the periods of the
    // certificates issued earlier, Code = their number.
    TEmploymentCertificateBuilder(TPayrollRepository* ARepository, qint32 APersonId, TDateTime AIssueDate, const TZ3Periods& AIssued);

    // EEmploymentDocumentError when every period is covered by an issued certificate.
    TEmploymentCertificate Build(bool AIncludePay);

    // The last open-ended contract, else the last of those ending latest.
    const TEmploymentContract& LastContract() const;

private:
    void FillHeader(TEmploymentCertificate& C) const;
    void FillPeriods(TEmploymentCertificate& C) const;
    void FilterDays(const TEmploymentCertificate& C);
    void FillPositions(TEmploymentCertificate& C) const;
    void FillTermination(TEmploymentCertificate& C) const;
    void FillLeave(TEmploymentCertificate& C) const;
    void FillAbsences(TEmploymentCertificate& C) const;
    void FillOtherPoints(TEmploymentCertificate& C) const;
    void FillSeizures(TEmploymentCertificate& C) const;
    void FillSupplementary(TEmploymentCertificate& C, bool AIncludePay) const;

    TPayrollRepository* FRepository;
    TDateTime FIssueDate = 0;
    TZ3Periods FIssued;
    TCompany FCompany;
    TContractPerson FPerson;
    TEmploymentContracts FContracts;
    QList<TEmploymentChanges> FChanges;
    TAbsenceDays FDays;
};

// AIssueDate 0: today. EArgumentNilException without a repository.
TEmploymentCertificate BuildEmploymentCertificate(TPayrollRepository* ARepository, qint32 APersonId, TDateTime AIssueDate,
                                                  bool AIncludePay, const TZ3Periods& AIssued);
