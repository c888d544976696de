/*
 * Builds two dialogs over the year-closing repository. The settings dialog loads the company's
 * closing accounts, shows them in seven edits and writes them back in Save, or stays a read-only
 * view when the user may not edit. The distribution dialog reads the same settings to propose
 * accounts, collects an amount per kind of distribution through Lines and has the repository
 * create the document in Accept. Both keep the dialog open when the repository refuses, and
 * Execute reports true only for mrOk.
 */
#include "ledger/closing/uKrClosingSettingsForm.h"

#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

QString KrSettingsSubtitle(const TCompany& ACompany)
{
    return Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText());
}

// Called from the constructors' initialiser lists, so a null repository is reported with the
// window's own message before a member or the body dereferences it.
TKrYearClosingRepository* KrRequireSettingsRepository(TKrYearClosingRepository* ARepository, const QString& AMessage)
{
    if (!ARepository)
        throw EArgumentNilException(AMessage);
    return ARepository;
}

// Throws when the year does not exist, so the distribution window cannot be built around an empty
// year. The repository is used here without a check, so it must have passed
// KrRequireSettingsRepository first.
TKrYear KrDistributionYear(TKrYearClosingRepository* ARepository, qint32 AYearId)
{
    TKrYear year;
    if (!ARepository->Journals().Core().FindYear(AYearId, year))
        throw EKrError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
    return year;
}

} // namespace

// ---- TfrmKrClosingSettings ----

TfrmKrClosingSettings::TfrmKrClosingSettings(QWidget* AOwner, TKrYearClosingRepository* ARepository, const TCompany& ACompany,
                                             const TKrClosingAccess& AAccess)
    : TAppCodeForm(AOwner, QStringLiteral("Konta zamknięcia roku"), KrSettingsSubtitle(ACompany)),
      FRepository(KrRequireSettingsRepository(ARepository, QStringLiteral("Ustawienia zamknięcia roku wymagają repozytorium."))),
      FAccess(AAccess), FCanEdit(AAccess.CanEdit())
{
    resize(640, height());
    // The whole record is kept, not just the seven texts, because Save starts from it and changes
    // the account fields alone.
    FSettings = FRepository->GetSettings(ACompany.Id);
    AddLabel(Body(),
             QStringLiteral("Numery kont planu kont używane przy zamknięciu roku, bilansie otwarcia roku następnego i podziale "
                            "wyniku. Konta muszą być kontami najniższego poziomu w planie kont roku."),
             true);
    TLayoutGroup* closing = AddGroup(Body(), QStringLiteral("Zamknięcie roku"));
    TLayoutGroup* row1 = AddPanel(closing, TLayoutDirection::Horizontal);
    FCostSettlement = AddText(row1, QStringLiteral("Rozliczenie kosztów (zespoły 4 i 5):"), 50, 120);
    FResult = AddText(row1, QStringLiteral("Wynik finansowy:"), 50, 120);
    TLayoutGroup* row2 = AddPanel(closing, TLayoutDirection::Horizontal);
    FIncomeTax = AddText(row2, QStringLiteral("Podatek dochodowy:"), 50, 120);
    FTaxLiability = AddText(row2, QStringLiteral("Rozrachunki z tytułu podatku:"), 50, 120);
    TLayoutGroup* opening = AddGroup(Body(), QStringLiteral("Bilans otwarcia i podział wyniku"));
    FRetainedResult = AddText(opening, QStringLiteral("Wynik finansowy w zatwierdzeniu:"), 50, 120);
    TLayoutGroup* row3 = AddPanel(opening, TLayoutDirection::Horizontal);
    FReserveCapital = AddText(row3, QStringLiteral("Kapitał zapasowy:"), 50, 120);
    FDividend = AddText(row3, QStringLiteral("Dywidendy:"), 50, 120);

    FCostSettlement->setText(FSettings.CostSettlementAccount);
    FResult->setText(FSettings.ResultAccount);
    FIncomeTax->setText(FSettings.IncomeTaxAccount);
    FTaxLiability->setText(FSettings.TaxLiabilityAccount);
    FRetainedResult->setText(FSettings.RetainedResultAccount);
    FReserveCapital->setText(FSettings.ReserveCapitalAccount);
    FDividend->setText(FSettings.DividendAccount);
    // Without the right to edit, the accounts remain visible but cannot be typed into; the footer
    // below then offers closing instead of saving.
    for (QLineEdit* e : {FCostSettlement, FResult, FIncomeTax, FTaxLiability, FRetainedResult, FReserveCapital, FDividend})
        e->setEnabled(FCanEdit);

    if (FCanEdit) {
        AddEntryFooter(true, [this] { return Save(); });
    } else {
        // The read-only view has one way out, with mrCancel, so Execute returns false for it.
        QPushButton* close = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
        close->setDefault(true);
        SetStatus(QStringLiteral("Tylko podgląd - zmiana kont zamknięcia wymaga prawa „Księgi rachunkowe - zamknięcie okresów i roku”."));
    }
}

// The theme is ensured before the form is constructed, because the constructor already creates the
// controls.
bool TfrmKrClosingSettings::Execute(TKrYearClosingRepository* ARepository, const TCompany& ACompany, const TKrClosingAccess& AAccess)
{
    EnsureAppTheme();
    TfrmKrClosingSettings form(nullptr, ARepository, ACompany, AAccess);
    return form.exec() == mrOk;
}

// In the read-only view the edits are disabled, so no edit is named for the focus.
QWidget* TfrmKrClosingSettings::InitialFocus() { return FCanEdit ? FCostSettlement : nullptr; }

bool TfrmKrClosingSettings::Save()
{
    // The right is tested again here because Save is public and can be called without the footer
    // button.
    if (!FCanEdit)
        return false;
    // Working on a copy leaves FSettings as it was if the store refuses. The company and whatever
    // else the record holds travel along unchanged.
    TKrClosingSettings s = FSettings;
    s.CostSettlementAccount = FCostSettlement->text();
    s.ResultAccount = FResult->text();
    s.IncomeTaxAccount = FIncomeTax->text();
    s.TaxLiabilityAccount = FTaxLiability->text();
    s.RetainedResultAccount = FRetainedResult->text();
    s.ReserveCapitalAccount = FReserveCapital->text();
    s.DividendAccount = FDividend->text();
    try {
        FRepository->SaveSettings(s, FAccess.UserName);
    } catch (const std::exception& e) {
        // HandleKrError decides whether the error is one the window deals with; if not, the bare
        // throw passes on the original exception with its type intact. A handled error returns
        // false and the typed text stays in the edits.
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    // Reached only after SaveSettings has returned, so Settings() does not show accounts that were
    // refused.
    FSettings = s;
    return true;
}

// ---- TfrmKrResultDistribution ----

TfrmKrResultDistribution::TfrmKrResultDistribution(QWidget* AOwner, TKrYearClosingRepository* ARepository, const TCompany& ACompany,
                                                   qint32 AYearId, const QString& AUserName)
    : TAppCodeForm(AOwner, QStringLiteral("Podział wyniku finansowego"), KrSettingsSubtitle(ACompany)),
      FRepository(KrRequireSettingsRepository(ARepository, QStringLiteral("Podział wyniku wymaga repozytorium zamknięcia roku."))),
      FYear(KrDistributionYear(FRepository, AYearId)), FUserName(AUserName)
{
    // By now FYear has been loaded through FRepository in the initialiser list. Members are
    // initialised in their order of declaration, so FRepository must stay declared before FYear.
    resize(620, height());
    const TKrClosingSettings settings = FRepository->GetSettings(ACompany.Id);
    FAvailable = FRepository->AvailableResult(FYear.Id);
    const QString retained = settings.RetainedResultAccount;
    // The sign chooses the word and the amount is shown without it: -1500 reads as a loss
    // ("strata") of 1500, while zero counts as a profit ("zysk").
    const QString result = (FAvailable >= Currency() ? QStringLiteral("zysk ") : QStringLiteral("strata ")) +
                           FormatKrAmount(FAvailable.Abs());
    FInfo = AddLabel(Body(),
                     Format(QStringLiteral("Wynik finansowy w zatwierdzeniu (konto %s, rok %s): %s. Podział zysku: Wn %s / Ma konto "
                                           "kapitału albo dywidend; pokrycie straty: Wn konto kapitału / Ma %s. Dokument trafi do "
                                           "bufora."),
                            retained, FYear.DisplayName(), result, retained, retained),
                     true);
    FDate = AddDate(Body(), QStringLiteral("Data uchwały (dokumentu):"));
    const TKrClock& clock = FRepository->Journals().Core().Clock();
    // The repository's clock is used when one is set, otherwise the system date. Flooring drops
    // the time of day, which is the fraction of a TDateTime: 45000.75 becomes 45000.
    const TDateTime today = std::floor(clock ? clock() : Date());
    // Today is proposed only if it lies in the year being distributed. For a year that ended in
    // December, opened the following March, the proposal is the first day of that year, and the
    // user can change it.
    FDate->SetDate(ToQDate(FYear.Contains(today) ? today : FYear.DateFrom));

    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Podział"));
    // The position is the numeric value of the distribution kind, so the order here must follow
    // that enumeration. These are proposals: the texts go into editable fields, and Lines reads
    // what stands there at the end.
    const QString proposed[KrDistributionKindCount] = {settings.ReserveCapitalAccount, settings.DividendAccount,
                                                       QStringLiteral("804"), settings.ReserveCapitalAccount};
    for (int k = 0; k < KrDistributionKindCount; ++k) {
        // The cast relies on the kinds being numbered 0 to 3 without gaps. The same index places
        // both edits, which is how GetAccountEdit and GetAmountEdit find them again.
        const auto kind = static_cast<TKrDistributionKind>(k);
        TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
        QLineEdit* account = AddText(row, KrDistributionKindCaption(kind) + QStringLiteral(" - konto:"), 50, 110);
        account->setText(proposed[k]);
        FAccounts[static_cast<size_t>(k)] = account;
        FAmounts[static_cast<size_t>(k)] = AddNumber(row, QStringLiteral("Kwota:"), 2, 140);
    }
    // Two methods differ by case alone: Accept creates the document and accept, from QDialog,
    // closes with mrOk. The dialog closes only when the document was created.
    QPushButton* ok = AddFooterButton(QStringLiteral("Utwórz dokument"), TAppIcon::aiOk, [this] {
        if (Accept())
            accept();
    });
    ok->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
}

bool TfrmKrResultDistribution::Execute(TKrYearClosingRepository* ARepository, const TCompany& ACompany, qint32 AYearId,
                                       const QString& AUserName)
{
    EnsureAppTheme();
    TfrmKrResultDistribution form(nullptr, ARepository, ACompany, AYearId, AUserName);
    return form.exec() == mrOk;
}

// The accounts are already proposed, so typing starts at the first thing the user has to supply,
// an amount.
QWidget* TfrmKrResultDistribution::InitialFocus() { return GetAmountEdit(kdkReserveCapital); }

TKrDistributionLines TfrmKrResultDistribution::Lines() const
{
    TKrDistributionLines lines;
    for (int k = 0; k < KrDistributionKindCount; ++k) {
        // Rounding comes before the zero test, so an amount that rounds to nothing gives no line.
        // With 1000 for the first kind, 0 for the second and 500 for the third, the result has two
        // lines, in the order of the kinds. An amount with an empty account still gives a line,
        // and with no amounts the list is empty; judging that is left to the repository.
        const Currency amount = RoundAmount(FAmounts[static_cast<size_t>(k)]->AsCurrency());
        if (amount.IsZero())
            continue;
        TKrDistributionLine line;
        line.Kind = static_cast<TKrDistributionKind>(k);
        line.AccountNumber = FAccounts[static_cast<size_t>(k)]->text().trimmed();
        line.Amount = amount;
        lines.append(line);
    }
    return lines;
}

bool TfrmKrResultDistribution::Accept()
{
    // The missing date is caught here because it has to be converted before the repository could
    // judge it.
    if (FDate->Date().isNull()) {
        SetStatus(QStringLiteral("Podaj datę uchwały."), true);
        return false;
    }
    try {
        // FDocument is assigned only if the call returns; after an exception it keeps its former
        // value and the dialog stays open.
        FDocument = FRepository->DistributeResult(FYear.Id, DateTimeFromQDate(FDate->Date()), Lines(), FUserName);
    } catch (const std::exception& e) {
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    return true;
}
