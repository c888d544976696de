/*
 * Brings approved civil-contract bills into the books, one document for each bill. GetDocuments
 * reads the bills year by year under a granted viewing right, keeps the approved ones paid in the
 * range and has DocumentOf build each document, whose person line comes from PersonAmounts. Two
 * dates matter throughout: the payment day decides the range and the posting, while DueMonthOf
 * tells which month the bill belongs to.
 */
#include "ledger/links/uKrContractBillSource.h"

#include "db/uSessionUser.h"
#include "users/uUsers.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/model/uCivilContract.h"

#include "ledger/links/uKrPayrollSource.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QDate>

TKrContractBillSource::TKrContractBillSource(TCivilContractRepository* AContracts) : FContracts(AContracts)
{
    if (!FContracts)
        throw EArgumentNilException(QString::fromUtf8("Źródło rachunków wymaga repozytorium umów."));
}

TDateTime TKrContractBillSource::DueMonthOf(const TContractBill& ABill)
{
    return ABill.PeriodTo != 0 ? DateOf(ABill.PeriodTo) : DateOf(ABill.PaymentDate);
}

// The contributions, the tax and both PPK shares are taken from the bill as settled; nothing is
// worked out again from rates, so the books agree with the bill.
TKrHrPersonAmounts TKrContractBillSource::PersonAmounts(const TContractBill& ABill)
{
    TKrHrPersonAmounts a;
    a.PersonId = ABill.PersonId;
    a.PersonName = ABill.PersonName;
    a.Wages = ABill.Gross;
    a.InsuredZus = ABill.InsuredSocial();
    a.Health = ABill.Health;
    a.Tax = ABill.Tax;
    a.PpkEmployee = ABill.PpkEmployeeTotal();
    a.PpkEmployer = ABill.PpkEmployerTotal();
    // A bill's deductions are all paid on to creditors: the payer keeps none of them.
    a.DeductionsOther = ABill.DeductionTotal;
    a.Net = ABill.Net;
    a.PayerZus = ABill.PayerSocial();
    a.LaborFund = ABill.LaborFund;
    a.Fgsp = ABill.Fgsp;
    return a;
}

namespace {

QString TaxModeText(TContractTaxMode AMode)
{
    switch (AMode) {
    case ctmLumpSum:
        return QStringLiteral("RYCZALT");
    case ctmExempt:
        return QStringLiteral("ZWOLNIONY");
    case ctmAdvance:
        break;
    }
    // Stands for the advance and for any value that matches no case.
    return QStringLiteral("ZALICZKA");
}

} // namespace

TKrSourceDocument TKrContractBillSource::DocumentOf(const TContractBill& ABill)
{
    TKrSourceDocument d;
    d.Kind = kskContractBill;
    d.Id = ABill.Id;
    d.DocumentKind = QStringLiteral("RU");
    d.Number = ABill.Number;
    // A bill without an issue date is treated as issued on its payment day.
    d.IssueDate = DateOf(ABill.IssueDate != 0 ? ABill.IssueDate : ABill.PaymentDate);
    d.OperationDate = DateOf(ABill.PaymentDate);
    d.PostingDate = d.OperationDate;
    // Any contract that is not a mandate is described, and marked in UMOWA's kind below, as a
    // contract for a specific work.
    const bool mandate = ABill.ContractKind == ckMandate;
    d.Description = Format(QString::fromUtf8("Rachunek %s do umowy %s %s - %s"), ABill.Number,
                           mandate ? QStringLiteral("zlecenia") : QString::fromUtf8("o dzieło"), ABill.ContractNumber, ABill.PersonName)
                        .left(200);
    TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("PRACOWNIK"), ABill.PersonId);
    const auto attribute = [&](const char* AName, const QString& AText) {
        TKrNamedTextArrayHelper::Add(d.Attributes, {QString::fromLatin1(AName), AText});
    };
    attribute("RODZAJ", QStringLiteral("RACHUNEK"));
    attribute("UMOWA", ABill.ContractNumber);
    attribute("RODZAJ_UMOWY", mandate ? QStringLiteral("ZLECENIE") : QStringLiteral("DZIELO"));
    attribute("OPODATKOWANIE", TaxModeText(ABill.TaxMode));
    // The month can differ from the posting month: a bill for a period ending on 31 January and
    // paid on 10 February is posted in February but carries January here.
    const QDate due = ToQDate(DueMonthOf(ABill));
    attribute("MIESIAC", HrMonthKey(due.year(), due.month()));
    attribute("DATA_WYPLATY", HrDateText(ABill.PaymentDate));
    attribute("TERMIN", HrDateText(ABill.PaymentDate));
    AddHrPersonLines(d, {PersonAmounts(ABill)}, QStringLiteral("UMOWY"));
    return d;
}

TKrSourceDocuments TKrContractBillSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    if (ADateFrom == 0 || ADateFrom > ADateTo)
        return result;
    // The store is asked for whole years, so a range from November 2023 to February 2024 takes two
    // calls. Going through the years upwards and through each year's list backwards keeps the
    // oldest payment first over the entire range.
    for (int year = ToQDate(ADateFrom).year(), last = ToQDate(ADateTo).year(); year <= last; ++year) {
        TContractBills bills;
        {
            // The books post the bills under their own right (never for nobody signed in).
            const TCausedWriteScope books(GrantedRights(CivilContractsFunction, {upView}));
            bills = FContracts->GetBills(ACompanyId, TContractBillFilter::ForMonth(year, 0));
        }
        // The store lists the newest payment first.
        for (auto it = bills.crbegin(); it != bills.crend(); ++it)
            if (it->Status == cbsApproved && InDateRange(it->PaymentDate, ADateFrom, ADateTo))
                result.append(DocumentOf(*it));
    }
    return result;
}
