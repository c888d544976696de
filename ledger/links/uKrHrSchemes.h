#pragma once
// What the payroll, contract-bill, ZUS, PIT, stock and trip sources share in the books: one person's amounts
// and the person lines and totals made of them, their default posting schemes and category accounts, and
// the template provider "VerbilZrodlaPelvan".

#include "ledger/core/uKr.h"
#include "ledger/posting/uKrSchemeRepository.h"
#include "platform/rtl/Currency.h"

#include <QList>
#include <QString>

// One person's amounts on one payroll list or bill.
struct TKrHrPersonAmounts {
    qint32 PersonId = 0;
    QString PersonName;
    Currency Wages;              // gross pay without the benefits the payer pays
    Currency Benefits;           // benefits paid by the payer (zasiłki)
    Currency InsuredZus;
    Currency Health;
    Currency Tax;
    Currency PpkEmployee;
    Currency PpkEmployer;
    Currency DeductionsEmployer; // kept by the employer
    Currency DeductionsOther;    // paid on to a creditor
    Currency Net;
    Currency TripRefund;
    Currency PpkRefund;
    Currency PayerZus;
    Currency LaborFund;          // FP and FS
    Currency Fgsp;
    Currency Fep;

    Currency Gross() const { return Wages + Benefits; }
    Currency Deductions() const { return DeductionsEmployer + DeductionsOther; }
    Currency PayerCost() const { return Wages + PayerZus + LaborFund + Fgsp + Fep + PpkEmployer; }

    // Every other amount 0; the net pay is what is left of the gross.
    static TKrHrPersonAmounts Make(qint32 APersonId, const QString& APersonName, Currency AWages, Currency ABenefits, Currency AInsuredZus,
                                   Currency AHealth, Currency ATax, Currency APpkEmployee, Currency APpkEmployer,
                                   Currency ADeductionsEmployer, Currency ADeductionsOther, Currency APayerZus, Currency ALaborFund,
                                   Currency AFgsp);
};
using TKrHrPersonAmountsList = QList<TKrHrPersonAmounts>;

// 2025-03-31; empty for a zero date.
QString HrDateText(TDateTime ADate);
// 2025-03.
QString HrMonthKey(int AYear, int AMonth);
// A line of the category with KWOTA and the person; nothing for a zero amount.
void AddHrAmountLine(TKrSourceDocument& ADocument, const QString& ACategory, const QString& ADescription, Currency AAmount, qint32 APersonId);
// Every person's line with its seventeen values, its extra lines, and the document's totals.
void AddHrPersonLines(TKrSourceDocument& ADocument, const TKrHrPersonAmountsList& AAmounts, const QString& ACategory);

// PRZYCHOD and ROZCHOD only when not 0.
TKrSourceLine StockSampleLine(const QString& ACategory, const QString& ADescription, Currency AIn, Currency AOut);

struct TKrHrSchemes {
    static const char* const ProviderName; // "VerbilZrodlaPelvan"

    static QString PpkAccount(TKrUnitType AUnitType);
    static QString OwnerTripAccount(TKrUnitType AUnitType);
    static TKrSchemes Templates(TKrUnitType AUnitType);
    static TKrCategoryAccounts CategoryAccounts(TKrUnitType AUnitType);
    // The templates of kinds the company has no scheme of (active or not); the number saved.
    static int InstallSchemes(TKrSchemeRepository* ASchemes, qint32 ACompanyId, const QString& AUser);
    // The category accounts the company lacks (kind and code, the code without regard to case).
    static int InstallCategoryAccounts(TKrSchemeRepository* ASchemes, qint32 ACompanyId, const QString& AUser);
    // The scheme windows' preview documents of the payroll, bill, ZUS, PIT, stock and trip schemes.
    static QList<TKrSourceKind> SampleKinds();
    static TKrSourceDocument SchemeSample(const TKrScheme& AScheme, TDateTime ADate);
    static TKrSourceDocument SampleDocument(TKrSourceKind AKind, TDateTime ADate, const QString& AStockKind);
    static TKrSourceDocument TripSample(TDateTime ADate, bool AOwner);
    static void RegisterTemplates();
    static void UnregisterTemplates();
};
