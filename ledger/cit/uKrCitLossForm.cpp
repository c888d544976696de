/*
 * Builds and runs the dialog for one tax loss. The constructor copies the loss into FLoss and
 * fills the fields from it; Save reads the fields into a second copy, validates it, stores it
 * through the repository and only then replaces FLoss. Execute wraps this in a modal run and hands
 * FLoss back to the caller. Without the edit right the fields are disabled and Save refuses.
 */
#include "ledger/cit/uKrCitLossForm.h"

#include "ledger/cit/uKrCitAdjustmentForm.h"
#include "ledger/cit/uKrCitRepository.h"
#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLineEdit>
#include <cmath>

TfrmKrCitLoss::TfrmKrCitLoss(QWidget* AOwner, TKrCitRepository* ACit, const TKrCitLoss& ALoss, const QString& AUserName,
                             bool ACanEdit)
    : TAppCodeForm(AOwner,
                   ALoss.Id != 0 ? Format(QStringLiteral("Strata za rok %d"), ALoss.LossYear)
                                 : QStringLiteral("Nowa strata z lat ubiegłych"),
                   QStringLiteral("Odliczenie w zaliczkach i zeznaniu CIT")),
      FCit(ACit), FLoss(ALoss), FUserName(AUserName), FCanEdit(ACanEdit)
{
    if (!ACit)
        throw EArgumentNilException(QString::fromUtf8("Okno straty wymaga repozytorium CIT."));
    resize(600, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Strata"));
    FYear = AddNumber(group, QStringLiteral("Rok straty:"), 0, 80);
    FYear->SetDisplayFormat(QStringLiteral("0"));
    FSource = AddCombo(group, QStringLiteral("Źródło przychodów:"), KrCitDialogIncomeSources(), 300);
    FAmount = AddNumber(group, QStringLiteral("Kwota straty:"), 2, 120);
    FDeducted = AddNumber(group, QStringLiteral("Odliczono w latach poprzednich:"), 2, 120);
    FOneTime = AddCheck(group, QStringLiteral("Wykorzystano jednorazowe odliczenie do 5 000 000 zł"));
    FDescription = AddText(group, QStringLiteral("Opis:"), 500);
    AddLabel(Body(),
             QStringLiteral("Strata ze źródła przychodów obniża dochód z tego źródła w pięciu kolejnych latach podatkowych: w "
                            "roku najwyżej 50% straty albo jednorazowo do 5 000 000 zł (art. 7 ust. 5 ustawy o CIT). Kwotę "
                            "odliczoną aktualizuj po złożeniu zeznania CIT-8."),
             true);
    AddEntryFooter(FCanEdit, [this] { return Save(); });

    FYear->SetValue(FLoss.LossYear);
    FSource->setCurrentIndex(KrCitDialogIncomeSourceIndex(FLoss.IncomeSource));
    // The number fields work in doubles; Save rounds the amounts back to the grosz, so the trip
    // through double leaves no stray fraction.
    FAmount->SetValue(FLoss.Amount.ToDouble());
    FDeducted->SetValue(FLoss.Deducted.ToDouble());
    FOneTime->setChecked(FLoss.OneTimeUsed);
    FDescription->setText(FLoss.Description);
    for (QWidget* w : std::initializer_list<QWidget*>{FYear, FSource, FAmount, FDeducted, FOneTime, FDescription})
        w->setEnabled(FCanEdit);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany strat wymagają prawa „Księgi rachunkowe - CIT (zaliczki, zeznanie)”."));
}

bool TfrmKrCitLoss::Execute(TKrCitRepository* ACit, TKrCitLoss& ALoss, const QString& AUserName, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmKrCitLoss form(nullptr, ACit, ALoss, AUserName, ACanEdit);
    if (form.exec() != mrOk)
        return false;
    // ALoss changes only after mrOk, so a cancelled dialog leaves the caller's record as it was.
    ALoss = form.FLoss;
    return true;
}

bool TfrmKrCitLoss::Save()
{
    // Save is public and can be called without the footer button, so it checks the right itself.
    if (!FCanEdit)
        return false;
    // Starting from FLoss keeps what the dialog does not show, such as the Id that tells a changed
    // loss from a new one.
    TKrCitLoss l = FLoss;
    const double year = std::trunc(FYear->Value().toDouble());
    // Casting a double outside the range of qint32 is undefined in C++, so a year of a million or
    // more becomes 0 before the cast, and so does NaN, which fails the comparison. A typed 2023.7
    // has already been cut to 2023.
    l.LossYear = std::fabs(year) < 1e6 ? static_cast<qint32>(year) : 0;
    l.IncomeSource = KrCitDialogIncomeSourceAt(FSource->currentIndex());
    l.Amount = RoundAmount(Currency::FromDouble(FAmount->Value().toDouble()));
    l.Deducted = RoundAmount(Currency::FromDouble(FDeducted->Value().toDouble()));
    l.OneTimeUsed = FOneTime->isChecked();
    l.Description = FDescription->text().trimmed();
    const QString error = l.Validate();
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    try {
        // The local copy is what gets saved, so after an EKrError FLoss still holds the earlier
        // state and the fields keep what was typed.
        FCit->SaveLoss(l, FUserName);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Copied after the call, so that a new loss carries its id back through Execute.
    FLoss = l;
    return true;
}
