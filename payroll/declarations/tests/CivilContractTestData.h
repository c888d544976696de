#pragma once
// The payer, payee and bills the declaration tests share.

#include "payroll/declarations/uCivilContractDeclarations.h"

namespace contract_test {

inline Currency Dc(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

inline TContractPayer Payer()
{
    TCompany c;
    c.Nip = QStringLiteral("5260250274");
    c.Name = QStringLiteral("Przykładowa & Syn sp. z o.o.");
    return ContractPayerFromCompany(c, QStringLiteral("1471"));
}

inline TContractBill Bill(const char* AGross, const char* ATax, TDateTime APaid, TContractTaxMode AMode = TContractTaxMode::ctmAdvance,
                          TContractBillStatus AStatus = TContractBillStatus::cbsApproved)
{
    TContractBill b;
    b.Gross = Dc(AGross);
    b.Tax = Dc(ATax);
    b.PaymentDate = APaid;
    b.TaxMode = AMode;
    b.Status = AStatus;
    return b;
}

// A payee whose country is left empty: the forms write PL for a city without a country.
inline TContractPerson Payee()
{
    TContractPerson p;
    p.FirstName = QStringLiteral("Jan Maria");
    p.LastName = QStringLiteral("Nowak");
    p.Pesel = QStringLiteral("00231512343");
    p.BirthDate = EncodeDate(2000, 3, 15);
    p.TaxOfficeCode = QStringLiteral("1435"); // an office of residence: PIT-11 refuses specialised ones such as 1471
    p.CountryCode.clear();
    p.City = QStringLiteral("Warszawa");
    return p;
}

} // namespace contract_test
