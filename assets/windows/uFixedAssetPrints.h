#pragma once
// The printouts of the fixed-asset register: the register and the depreciation table of a year, and the OT
// and LT documents of one card, as print documents; and the card with its tax plan and value changes that
// the asset windows and these printouts share. Nothing here computes depreciation.

#include "assets/register/uBusinessSuspension.h"
#include "assets/register/uDepreciation.h"
#include "assets/register/uFixedAsset.h"
#include "db/uCompany.h"
#include "ui/print/uPrintDocument.h"

#include <QList>

struct TFixedAssetPlanned {
    TFixedAsset Asset;
    TDepreciationPlan Plan;
    TFixedAssetChanges Changes;

    static TFixedAssetPlanned Make(const TFixedAsset& AAsset, const TDepreciationPlan& APlan, const TFixedAssetChanges& AChanges);
    // The plan's write-offs of the year, with those made before the program in its opening year.
    Currency YearAmount(int AYear) const;
    // Improvements and corrections acting by December of the year.
    Currency ValueChanges(int AYear) const;
};
using TFixedAssetPlannedList = QList<TFixedAssetPlanned>;

// The short name, with " (NIP …)" when the company has one.
QString CompanyPrintName(const TCompany& ACompany);
TPrintDocument FixedAssetRegisterDocument(const TCompany& ACompany, const TFixedAssetPlannedList& AItems, int AYear);
TPrintDocument DepreciationTableDocument(const TCompany& ACompany, const TFixedAssetPlannedList& AItems, int AYear,
                                         const TBusinessSuspensions& ASuspensions);
TPrintDocument AssetReceiptDocument(const TCompany& ACompany, const TFixedAssetPlanned& AItem);
// Raises EFixedAssetError for a card without a disposal date.
TPrintDocument AssetLiquidationDocument(const TCompany& ACompany, const TFixedAssetPlanned& AItem);
// The suspended months of a year in Roman numerals, runs joined by "-": "IV-VI, XII".
QString SuspendedMonthsText(const TBusinessSuspensions& ASuspensions, int AYear);
