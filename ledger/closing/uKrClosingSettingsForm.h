/*
 * Declares the two dialogs and the state each keeps between construction and its result. The
 * settings dialog holds the last loaded or saved accounts together with the right to edit, and
 * Save moves the edits into them. The distribution dialog holds the year, the available result and
 * two arrays of edits indexed by distribution kind; Accept turns these into a document that
 * Document then returns.
 */
#pragma once
// Two modal windows of the year closing: the seven closing accounts of the company, and the resolution
// that distributes a year's approved result into a buffer document. The store checks what is typed.

#include "db/uCompany.h"
#include "ledger/closing/uKrYearClosingRepository.h"
#include "ui/uAppCodeForm.h"

#include <array>

class QLineEdit;
class TDateEdit;
class TNumberEdit;

class TfrmKrClosingSettings : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrClosingSettings(QWidget* AOwner, TKrYearClosingRepository* ARepository, const TCompany& ACompany,
                          const TKrClosingAccess& AAccess);
    static bool Execute(TKrYearClosingRepository* ARepository, const TCompany& ACompany, const TKrClosingAccess& AAccess);
    bool Save();

    // Gives the accounts as last loaded or saved, not what is being typed; the edits' text arrives
    // here after a successful Save.
    const TKrClosingSettings& Settings() const { return FSettings; }
    bool CanEdit() const { return FCanEdit; }
    QLineEdit* CostSettlementEdit() const { return FCostSettlement; }
    QLineEdit* ResultEdit() const { return FResult; }
    QLineEdit* IncomeTaxEdit() const { return FIncomeTax; }
    QLineEdit* TaxLiabilityEdit() const { return FTaxLiability; }
    QLineEdit* RetainedResultEdit() const { return FRetainedResult; }
    QLineEdit* ReserveCapitalEdit() const { return FReserveCapital; }
    QLineEdit* DividendEdit() const { return FDividend; }
    QWidget* InitialFocus() override;

private:
    TKrYearClosingRepository* FRepository;
    TKrClosingAccess FAccess;
    TKrClosingSettings FSettings;
    // Worked out once from the access rights at construction and not refreshed while the dialog is
    // open.
    bool FCanEdit;
    QLineEdit* FCostSettlement = nullptr;
    QLineEdit* FResult = nullptr;
    QLineEdit* FIncomeTax = nullptr;
    QLineEdit* FTaxLiability = nullptr;
    QLineEdit* FRetainedResult = nullptr;
    QLineEdit* FReserveCapital = nullptr;
    QLineEdit* FDividend = nullptr;
};

// Sizes both edit arrays and bounds the loops that fill and read them. A new kind needs a higher
// count here and one more entry in the proposed accounts of the constructor.
inline constexpr int KrDistributionKindCount = 4;

class TfrmKrResultDistribution : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrResultDistribution(QWidget* AOwner, TKrYearClosingRepository* ARepository, const TCompany& ACompany, qint32 AYearId,
                             const QString& AUserName);
    static bool Execute(TKrYearClosingRepository* ARepository, const TCompany& ACompany, qint32 AYearId, const QString& AUserName);

    TKrDistributionLines Lines() const;
    bool Accept();

    Currency Available() const { return FAvailable; }
    const TKrDocument& Document() const { return FDocument; }
    TDateEdit* DateEdit() const { return FDate; }
    QLabel* InfoLabel() const { return FInfo; }
    // The index is not checked, so the kind must convert to a value from 0 to 3.
    QLineEdit* GetAccountEdit(TKrDistributionKind AKind) const { return FAccounts[static_cast<size_t>(AKind)]; }
    TNumberEdit* GetAmountEdit(TKrDistributionKind AKind) const { return FAmounts[static_cast<size_t>(AKind)]; }
    QWidget* InitialFocus() override;

private:
    // Must stay declared before FYear, whose initialiser already reads through this pointer.
    TKrYearClosingRepository* FRepository;
    TKrYear FYear;
    QString FUserName;
    Currency FAvailable;
    TKrDocument FDocument;
    TDateEdit* FDate = nullptr;
    QLabel* FInfo = nullptr;
    std::array<QLineEdit*, KrDistributionKindCount> FAccounts{};
    std::array<TNumberEdit*, KrDistributionKindCount> FAmounts{};
};
