/*
 * Holds the rules of closing a fiscal year that need no database or window: the order of the
 * closing steps, the accounts the closing posts to, the codes stored for steps and history events,
 * and the Polish captions. The numeric order of the step enum carries most of the logic, since it
 * decides which steps come before another, what kind a step is and which code is stored. Account
 * settings start from defaults and are checked by a function that returns the message for the
 * user, empty when they are valid, while an unknown stored code raises EKrError.
 */
#include "ledger/closing/uKrYearClosing.h"

#include "ledger/core/uKrAccess.h"
#include "platform/rtl/Format.h"

// Returns the position of the first entry for the step, or -1 when the list has none, so a
// duplicate later in the list is ignored.
int TKrClosingStepStateArrayHelper::IndexOfStep(const TKrClosingStepStates& AStates, TKrClosingStep AStep)
{
    for (int i = 0; i < AStates.size(); ++i)
        if (AStates.at(i).Step == AStep)
            return i;
    return -1;
}

TKrClosingStepState TKrClosingStatus::StepState(TKrClosingStep AStep) const
{
    const int i = TKrClosingStepStateArrayHelper::IndexOfStep(Steps, AStep);
    if (i >= 0)
        return Steps.at(i);
    // A step without an entry gets a default state that carries its own step, so callers can ask
    // about any step without testing for absence first.
    TKrClosingStepState blank;
    blank.Step = AStep;
    return blank;
}

// Walks the steps in enum order, not in the order of Steps, and stops at the first unfinished one.
// For the step with value 3 it checks 0, 1 and 2. On false AOpen holds AStep itself, so only the
// return value tells whether something is open.
bool TKrClosingStatus::FirstOpenStepBefore(TKrClosingStep AStep, TKrClosingStep& AOpen) const
{
    for (int i = 0; i < static_cast<int>(AStep); ++i) {
        const auto step = static_cast<TKrClosingStep>(i);
        if (!StepState(step).IsFinished()) {
            AOpen = step;
            return true;
        }
    }
    AOpen = AStep;
    return false;
}

void InitKrClosingSettings(TKrClosingSettings& ASettings, qint32 ACompanyId)
{
    // The reset drops everything the caller had in ASettings, so the company has to be set after
    // it.
    ASettings = TKrClosingSettings();
    ASettings.CompanyId = ACompanyId;
    ASettings.CostSettlementAccount = QStringLiteral("490");
    ASettings.ResultAccount = QStringLiteral("860");
    ASettings.IncomeTaxAccount = QStringLiteral("870");
    ASettings.TaxLiabilityAccount = QStringLiteral("220");
    ASettings.RetainedResultAccount = QStringLiteral("820");
    ASettings.ReserveCapitalAccount = QStringLiteral("802");
    ASettings.DividendAccount = QStringLiteral("249");
}

// Reports only the first problem found, in the order of the array. Both arrays must keep the same
// order, because one index picks the number and its caption.
QString ValidateKrClosingSettings(const TKrClosingSettings& S)
{
    const QString numbers[] = {S.CostSettlementAccount, S.ResultAccount, S.IncomeTaxAccount, S.TaxLiabilityAccount,
                               S.RetainedResultAccount, S.ReserveCapitalAccount, S.DividendAccount};
    const QString captions[] = {QStringLiteral("rozliczenia kosztów"), QStringLiteral("wyniku finansowego"),
                                QStringLiteral("podatku dochodowego"), QStringLiteral("zobowiązania z tytułu podatku"),
                                QStringLiteral("wyniku w zatwierdzeniu"), QStringLiteral("kapitału zapasowego"),
                                QStringLiteral("dywidend")};
    for (int i = 0; i < 7; ++i) {
        if (numbers[i].trimmed().isEmpty())
            return Format(QStringLiteral("Podaj konto %s."), captions[i]);
        const QString error = ValidateAccountNumber(numbers[i]);
        if (!error.isEmpty())
            return Format(QStringLiteral("Konto %s: %s"), captions[i], error);
    }
    // The reserve-capital and dividend accounts may be the same or equal any other.
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j)
            if (NormalizeAccountNumber(numbers[i]) == NormalizeAccountNumber(numbers[j]))
                return Format(QStringLiteral("Konto %s i konto %s muszą być różne."), captions[i], captions[j]);
    return {};
}

// Stored codes start at 1, so the step with value 0 is saved as 1. Reordering the enum would
// change the meaning of rows already stored.
int KrClosingStepToDb(TKrClosingStep AStep) { return static_cast<int>(AStep) + 1; }

TKrClosingStep KrClosingStepFromDb(int ACode)
{
    // Checked before the cast, so a code out of range never becomes a step value.
    if (ACode < 1 || ACode > KrClosingStepCount)
        throw EKrError(Format(QStringLiteral("Nieznany krok zamknięcia roku: %d."), ACode));
    return static_cast<TKrClosingStep>(ACode - 1);
}

int KrYearHistoryActionToDb(TKrYearHistoryAction AAction) { return static_cast<int>(AAction) + 1; }

TKrYearHistoryAction KrYearHistoryActionFromDb(int ACode)
{
    if (ACode < 1 || ACode > 2)
        throw EKrError(Format(QStringLiteral("Nieznane zdarzenie roku obrotowego: %d."), ACode));
    return static_cast<TKrYearHistoryAction>(ACode - 1);
}

QString KrClosingStepCaption(TKrClosingStep AStep)
{
    switch (AStep) {
    case kcsMonths: return QStringLiteral("Wszystkie miesiące zamknięte");
    case kcsBuffer: return QStringLiteral("Pusty bufor dokumentów");
    case kcsDepreciation: return QStringLiteral("Amortyzacja za cały rok");
    case kcsAccruals: return QStringLiteral("Rozliczenia międzyokresowe (RMK)");
    case kcsFxValuation: return QStringLiteral("Wycena walut na dzień bilansowy");
    case kcsInventory: return QStringLiteral("Inwentaryzacja i jej rozliczenie");
    case kcsCostSettlement: return QStringLiteral("Rozliczenie kosztów (zespoły 4 i 5)");
    case kcsResultTransfer: return QStringLiteral("Przeksięgowanie przychodów i kosztów na wynik finansowy");
    case kcsIncomeTax: return QStringLiteral("Podatek dochodowy");
    case kcsTaxTransfer: return QStringLiteral("Przeksięgowanie podatku na wynik finansowy");
    case kcsCloseYear: return QStringLiteral("Zamknięcie roku");
    }
    return {};
}

QString KrClosingStepKindCaption(TKrClosingStepKind AKind)
{
    switch (AKind) {
    case kckCheck: return QStringLiteral("Kontrola");
    case kckConfirmation: return QStringLiteral("Potwierdzenie");
    case kckDocument: return QStringLiteral("Dokument");
    case kckYear: return QStringLiteral("Rok");
    }
    return {};
}

QString KrClosingStepStatusCaption(TKrClosingStepStatus AStatus)
{
    switch (AStatus) {
    case kssPending: return QStringLiteral("Do wykonania");
    case kssDone: return QStringLiteral("Wykonano");
    case kssNotApplicable: return QStringLiteral("Nie dotyczy");
    }
    return {};
}

QString KrYearHistoryActionCaption(TKrYearHistoryAction AAction)
{
    return AAction == kyaClose ? QStringLiteral("Zamknięcie") : QStringLiteral("Otwarcie");
}

QString KrDistributionKindCaption(TKrDistributionKind AKind)
{
    switch (AKind) {
    case kdkReserveCapital: return QStringLiteral("Kapitał zapasowy");
    case kdkDividend: return QStringLiteral("Dywidendy");
    case kdkOtherCapital: return QStringLiteral("Inne kapitały");
    case kdkLossCoverage: return QStringLiteral("Pokrycie straty");
    }
    return {};
}

// Goes by position: 0 and 1 are checks, 2 to 5 confirmations, 6 to 9 documents and 10 the year
// itself. A step inserted in the middle shifts these limits.
TKrClosingStepKind KrClosingStepKindOf(TKrClosingStep AStep)
{
    const int i = static_cast<int>(AStep);
    if (i <= 1)
        return kckCheck;
    if (i <= 5)
        return kckConfirmation;
    if (i == 10)
        return kckYear;
    return kckDocument;
}

TKrClosingAccess KrClosingAccessOf(const TUser& AUser)
{
    TKrClosingAccess a;
    a.UserName = AUser.DisplayName();
    a.IsAdmin = AUser.IsAdmin;
    // The administrator flag and the closing permissions are passed on separately; nothing here
    // merges them.
    a.Closing = AUser.PermissionsFor(KrFunctionClosing);
    return a;
}
