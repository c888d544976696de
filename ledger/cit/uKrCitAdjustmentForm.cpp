/*
 * Edits one adjustment on a copy: the constructor fills the controls from it, Save reads them
 * back, validates and stores, and Execute hands the stored record to the caller. The combos are
 * tied to the data by position, so the order of their captions matters. An adjustment that was not
 * made by hand is locked whatever rights the user has.
 */
#include "ledger/cit/uKrCitAdjustmentForm.h"

#include "ledger/cit/uKrCitRepository.h"
#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QLineEdit>
#include <QPushButton>

// The order has to agree with the two index functions below, which know capital gains as position
// 1.
QStringList KrCitDialogIncomeSources()
{
    return {KrIncomeSourceCaption(kisOperating), KrIncomeSourceCaption(kisCapitalGains)};
}

int KrCitDialogIncomeSourceIndex(TKrIncomeSource ASource)
{
    return ASource == kisCapitalGains ? 1 : 0;
}

// A combo without a selection, index -1, also gives operating revenue.
TKrIncomeSource KrCitDialogIncomeSourceAt(int AIndex)
{
    return AIndex == 1 ? kisCapitalGains : kisOperating;
}

QString KrCitYearMonthText(const TKrYear& AYear, int AOffset)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(AYear.DateFrom, year, month, day);
    // Counting months from year 0 lets the offset cross the end of a calendar year. For a year
    // starting in October 2024 and offset 4: 2024 * 12 + 9 + 4 = 24301, which gives "02/2025".
    const int index = year * 12 + month - 1 + AOffset;
    return Format(QStringLiteral("%.2d/%d"), index % 12 + 1, index / 12);
}

TfrmKrCitAdjustment::TfrmKrCitAdjustment(QWidget* AOwner, TKrCitRepository* ACit, const TKrYear& AYear,
                                         const TKrCitAdjustment& AAdjustment, const QString& AUserName, bool ACanEdit)
    : TAppCodeForm(AOwner, AAdjustment.Id != 0 ? QStringLiteral("Korekta CIT") : QStringLiteral("Nowa korekta CIT"),
                   QStringLiteral("Rok obrotowy ") + AYear.DisplayName()),
      FCit(ACit), FYear(AYear), FAdjustment(AAdjustment), FUserName(AUserName),
      FCanEdit(ACanEdit && AAdjustment.Origin == kaoManual)
{
    if (!ACit)
        throw EArgumentNilException(QString::fromUtf8("Okno korekty CIT wymaga repozytorium CIT."));
    resize(620, height());
    QStringList months;
    for (int i = 0; i < FYear.MonthCount(); ++i)
        months << KrCitYearMonthText(FYear, i);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Korekta"));
    FMonth = AddCombo(group, QStringLiteral("Od miesiąca:"), months, 100);
    FKind = AddCombo(group, QStringLiteral("Rodzaj:"), KrCitAdjustmentKindCaptions(), 300);
    FSource = AddCombo(group, QStringLiteral("Źródło przychodów:"), KrCitDialogIncomeSources(), 300);
    FAmount = AddNumber(group, QStringLiteral("Kwota:"), 2, 120);
    FDescription = AddText(group, QStringLiteral("Opis:"), 500);
    AddLabel(Body(),
             QStringLiteral("Korekta działa od wskazanego miesiąca narastająco do końca roku (np. wydatki niestanowiące kosztu "
                            "ujęte na kontach kosztów - zmniejszenie kosztów, koszty z faktur niezapłaconych - art. 15b)."),
             true);
    AddEntryFooter(FCanEdit, [this] { return Save(); });

    // A period beyond the year's months leaves the combo without a selection: with 12 months,
    // period 13 gives -1.
    FMonth->setCurrentIndex(FAdjustment.PeriodNumber - 1 < months.size() ? FAdjustment.PeriodNumber - 1 : -1);
    // Relies on the captions being listed in the order of the enumeration; Save casts the index
    // back in the same way.
    FKind->setCurrentIndex(static_cast<int>(FAdjustment.Kind));
    FSource->setCurrentIndex(KrCitDialogIncomeSourceIndex(FAdjustment.IncomeSource));
    FAmount->SetValue(FAdjustment.Amount.ToDouble());
    FDescription->setText(FAdjustment.Description);
    for (QWidget* w : std::initializer_list<QWidget*>{FMonth, FKind, FSource, FAmount, FDescription})
        w->setEnabled(FCanEdit);
    // The origin is tested first: for an automatic adjustment the missing right is not the reason
    // it is locked.
    if (FAdjustment.Origin != kaoManual)
        SetStatus(QStringLiteral("Korekta automatyczna (") + KrCitAdjustmentOriginCaption(FAdjustment.Origin) +
                  QStringLiteral(") - tylko podgląd."));
    else if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany korekt wymagają prawa „Księgi rachunkowe - CIT (zaliczki, zeznanie)”."));
}

// The caller's record is overwritten only after the dialog was accepted; after a cancel it is as
// it was passed in.
bool TfrmKrCitAdjustment::Execute(TKrCitRepository* ACit, const TKrYear& AYear, TKrCitAdjustment& AAdjustment,
                                  const QString& AUserName, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmKrCitAdjustment form(nullptr, ACit, AYear, AAdjustment, AUserName, ACanEdit);
    if (form.exec() != mrOk)
        return false;
    AAdjustment = form.FAdjustment;
    return true;
}

bool TfrmKrCitAdjustment::Save()
{
    if (!FCanEdit)
        return false;
    // Working on a copy keeps the dialog's record unchanged when validation or the store refuses,
    // and carries over the fields that have no control, such as the id and the origin.
    TKrCitAdjustment a = FAdjustment;
    // No selected month gives period 0, which is left to Validate.
    a.PeriodNumber = FMonth->currentIndex() + 1;
    if (FKind->currentIndex() >= 0)
        a.Kind = static_cast<TKrCitAdjustmentKind>(FKind->currentIndex());
    a.IncomeSource = KrCitDialogIncomeSourceAt(FSource->currentIndex());
    // The edit yields a double, so the amount is turned into Currency and rounded before
    // validation; the checked and the stored amount are the same.
    a.Amount = RoundAmount(Currency::FromDouble(FAmount->Value().toDouble()));
    a.Description = FDescription->text().trimmed();
    const QString error = a.Validate();
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    try {
        FCit->SaveAdjustment(a, FUserName);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Taken over only after the store has accepted it, with whatever the store wrote into it.
    FAdjustment = a;
    return true;
}
