/*
 * Shows and edits one person's opening figures, a single year at a time. FOpening holds the record
 * last loaded or saved; LoadYear fills it from the repository or with a new record, and
 * ShowOpening copies it into the editors. EditedOpening goes the other way without touching
 * FOpening, and Save replaces FOpening once the repository has accepted the result. AmountEditors
 * and DayEditors pair editors with record members, so showing and reading use the same lists.
 * FLoading keeps the year editor's signal from starting another load while the editors are being
 * filled.
 */
#include "payroll/contracts/windows/uPayrollOpeningForm.h"

#include "db/uAppDateText.h"
#include "payroll/contracts/windows/uContractFormParts.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppTheme.h"
#include "ui/uAppCatchToStatus.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

const QString OpeningTitle = QStringLiteral("Dane z poprzedniego programu");

// Typed amounts and hours are kept to four places; a half goes to the even neighbour.
Currency EditorAmount(const TNumberEdit* AEdit)
{
    // A raw Currency counts ten-thousandths, so a typed 12.34 becomes 123400. Rounding comes
    // before the cast because the product of a double may land just under the whole number, and
    // the cast alone would then lose one unit.
    return Currency::FromRaw(static_cast<std::int64_t>(std::nearbyint(AEdit->AsDouble() * 10000.0)));
}

int EditorWhole(const TNumberEdit* AEdit)
{
    // The fraction is cut off, not rounded: 2025.9 gives 2025.
    return static_cast<int>(std::trunc(AEdit->AsDouble()));
}

void ShowAmount(TNumberEdit* AEdit, Currency AValue)
{
    AEdit->SetValue(AValue.ToDouble());
}

} // namespace

TfrmPayrollOpening::TfrmPayrollOpening(QWidget* AOwner, TPayrollRepository* ARepository, qint32 ACompanyId, qint32 APersonId,
                                       const QString& APersonName, const QString& AUserName, bool ACanEdit, TDateTime AToday)
    : TAppCodeForm(AOwner, OpeningTitle, APersonName), FRepository(ARepository), FCompanyId(ACompanyId), FPersonId(APersonId),
      FUserName(AUserName), FCanEdit(ACanEdit), FToday(AToday == 0 ? Date() : DateOf(AToday))
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno danych z poprzedniego programu wymaga repozytorium kadr i płac."));
    // Kept in a member so that a caller can put its own question in place through ConfirmDelete().
    FConfirmDelete = ContractConfirm(OpeningTitle, QString::fromUtf8("Usuń"));
    resize(760, 520);

    AddLabel(Body(),
             QString::fromUtf8("Przejście do programu w trakcie roku: sumy od 1 stycznia do dnia przed przejściem z dotychczasowego "
                               "programu. Program dolicza je do progu podatkowego, rocznego ograniczenia podstawy składek, limitów "
                               "ulg, kosztów 50% i nadgodzin, dni wynagrodzenia chorobowego i okresu zasiłkowego, bilansu urlopu i "
                               "limitów zwolnień oraz do PIT-11 i świadectwa pracy za ten rok."),
             true);
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);

    TLayoutGroup* transition = AddGroup(tabs, QString::fromUtf8("Przejście"));
    // Not clamped: a year outside 2000 to 2100 is ignored by the year change instead.
    FYear = AddNumber(transition, QString::fromUtf8("Rok przejścia:"), 0, 80);
    FYear->SetDisplayFormat(QStringLiteral("0"));
    FTransition = AddDate(transition, QString::fromUtf8("Pierwszy dzień rozliczeń w programie:"));
    FStateInfo = AddLabel(transition, QString(), true);
    FStateInfo->setObjectName(QStringLiteral("lblState"));
    FNotes = AddMemo(transition, QStringLiteral("Uwagi:"), 60);
    // Setting the shortened text raises textChanged again. The second pass finds exactly 500
    // characters, not more, so it stops there; a pasted text of 620 loses its last 120.
    connect(FNotes, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = FNotes->toPlainText();
        if (text.size() > 500) FNotes->setPlainText(text.left(500));
    });

    TLayoutGroup* tax = AddGroup(tabs, QStringLiteral("Podatek (PIT-11)"));
    AddLabel(tax,
             QString::fromUtf8("Przychody ze stosunku pracy u tego płatnika z dotychczasowego programu (narastająco do dnia przed "
                               "przejściem)."),
             true);
    TLayoutGroup* columns = AddPanel(tax, TLayoutDirection::Horizontal);
    TLayoutGroup* left = AddPanel(columns);
    FRevenue = AddMoney(left, QString::fromUtf8("Przychód opodatkowany:"));
    FCosts = AddMoney(left, QString::fromUtf8("Koszty uzyskania:"));
    FCopyrightRevenue = AddMoney(left, QString::fromUtf8("w tym przychód z kosztami 50%:"));
    FCopyrightCosts = AddMoney(left, QString::fromUtf8("Koszty 50%:"));
    FTaxBase = AddMoney(left, QString::fromUtf8("Podstawa opodatkowania:"));
    FAdvance = AddMoney(left, QString::fromUtf8("Pobrane zaliczki:"));
    TLayoutGroup* right = AddPanel(columns);
    FSocialDeducted = AddMoney(right, QString::fromUtf8("Składki społeczne odliczone:"));
    FHealth = AddMoney(right, QString::fromUtf8("Składka zdrowotna:"));
    FExempt = AddMoney(right, QString::fromUtf8("Przychód zwolniony z ulgą:"));
    // The item's index is used as the TBillRelief value both when showing and when reading, so the
    // items have to follow the enum's order from 0.
    FRelief = AddCombo(right, QStringLiteral("Ulga:"), ContractEnumItems(&BillReliefText, brSenior), 300);
    FSocialExempt = AddMoney(right, QString::fromUtf8("Składki od przychodu zwolnionego:"));

    TLayoutGroup* zus = AddGroup(tabs, QString::fromUtf8("ZUS i czas pracy"));
    FPensionBase = AddMoney(zus, QString::fromUtf8("Podstawa składek emerytalnej i rentowych:"));
    AddLabel(zus, QString::fromUtf8("Suma podstaw od 1 stycznia - roczne ograniczenie (30-krotność) liczy się razem z listami w programie."),
             true);
    FOvertime = AddNumber(zus, QString::fromUtf8("Godziny nadliczbowe:"), 2, 100);

    TLayoutGroup* sickness = AddGroup(tabs, QStringLiteral("Choroba"));
    FSickDays = AddCount(sickness, QString::fromUtf8("Dni wynagrodzenia chorobowego w roku:"), 0, 33);
    AddLabel(sickness,
             QString::fromUtf8("Niezdolność do pracy trwająca w dniu przed przejściem (choroba, która przechodzi na okres w programie) - "
                               "bez niej puste."),
             true);
    FIncapacityFrom = AddDate(sickness, QString::fromUtf8("Pierwszy dzień niezdolności:"));
    FBenefitDays = AddCount(sickness, QString::fromUtf8("Dni okresu zasiłkowego do dnia przed przejściem:"), 0, 270);
    FBenefitZus = AddCheck(sickness, QString::fromUtf8("W ostatnim dniu zasiłek z ZUS (limit wynagrodzenia chorobowego wyczerpany)"));

    TLayoutGroup* leave = AddGroup(tabs, QString::fromUtf8("Urlopy i zwolnienia"));
    AddLabel(leave,
             QString::fromUtf8("Wykorzystane od 1 stycznia do dnia przed przejściem - program dolicza je do bilansu urlopu, limitów roku "
                               "i pkt 6 świadectwa pracy. Urlop zaległy z poprzedniego roku - korekta urlopu (Nieobecności)."),
             true);
    FLeaveHours = AddCount(leave, QString::fromUtf8("Urlop wypoczynkowy wykorzystany (godz., razem z urlopem na żądanie):"), 2, 416);
    FOnDemandDays = AddCount(leave, QString::fromUtf8("w tym urlop na żądanie (dni, art. 167² KP):"), 0, 4);
    // The upper limit is in hours, like the field: the two days named in the caption are 16 hours,
    // and a typed 20 goes back to 16.
    FChildCareHours = AddCount(leave, QString::fromUtf8("Opieka nad dzieckiem do 14 lat (godz., art. 188 KP; 2 dni = 16 godz.):"), 2, 16);
    FForceMajeureHours = AddCount(leave, QString::fromUtf8("Zwolnienie z powodu siły wyższej (godz., art. 148¹ KP):"), 2, 16);
    FCarerDays = AddCount(leave, QString::fromUtf8("Urlop opiekuńczy (dni, art. 173¹ KP):"), 0, 5);

    // The window closes only after a successful save. After a refusal it stays open with the typed
    // values, so they can be corrected and saved again.
    FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save()) done(mrOk);
    });
    FSaveButton->setDefault(true);
    FDeleteButton = AddFooterButton(QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteClicked(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // ShowOpening enables or disables exactly these widgets by the edit right. An editor added to
    // a tab but not listed here would stay open to typing in a view-only window.
    FEditors = {FYear, FTransition, FNotes, FRevenue, FCosts, FCopyrightRevenue, FCopyrightCosts, FTaxBase, FAdvance,
                FSocialDeducted, FHealth, FExempt, FRelief, FSocialExempt, FPensionBase, FOvertime, FSickDays, FIncapacityFrom,
                FBenefitDays, FBenefitZus, FLeaveHours, FOnDemandDays, FChildCareHours, FForceMajeureHours, FCarerDays};
    // Connected before the first load, which itself sets the year; FLoading makes YearChanged
    // ignore that signal.
    connect(FYear, &TNumberEdit::ValueChanged, this, [this] { YearChanged(); });
    // Has to follow the creation of the editors, the labels and both footer buttons, because
    // ShowOpening writes to them without checking for null.
    LoadYear(YearOfDay(FToday));
    if (!FCanEdit) SetStatus(QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."));
}

// True means that something was stored or removed: a successful save and a confirmed delete both
// end the window with mrOk, while closing it gives mrCancel.
bool TfrmPayrollOpening::Execute(TPayrollRepository* ARepository, qint32 ACompanyId, qint32 APersonId, const QString& APersonName,
                                 const QString& AUserName, bool ACanEdit)
{
    EnsureAppTheme();
    // AToday is left at its default 0, so the window starts on the current year.
    TfrmPayrollOpening form(nullptr, ARepository, ACompanyId, APersonId, APersonName, AUserName, ACanEdit);
    return form.exec() == mrOk;
}

QWidget* TfrmPayrollOpening::InitialFocus()
{
    // The year is already filled in by LoadYear, so typing starts at the transition day.
    return FTransition;
}

TNumberEdit* TfrmPayrollOpening::AddMoney(TLayoutGroup* AParent, const QString& ACaption)
{
    // Money is a count with two decimals and a wider editor, so it gets the same clamp, from 0 to
    // 999999999.
    return AddCount(AParent, ACaption, 2, 999999999, 120);
}

// Adds a number editor that holds its value between 0 and AMax by correcting it on each change.
// With AMax 33 a typed 40 becomes 33 and -2 becomes 0. The corrected value is in range, so a
// signal raised by the correction changes nothing more.
TNumberEdit* TfrmPayrollOpening::AddCount(TLayoutGroup* AParent, const QString& ACaption, int ADecimals, double AMax, int AWidth)
{
    TNumberEdit* edit = AddNumber(AParent, ACaption, ADecimals, AWidth);
    if (ADecimals == 0) edit->SetDisplayFormat(QStringLiteral("0"));
    connect(edit, &TNumberEdit::ValueChanged, this, [edit, AMax] {
        // A cleared editor is left empty; clamping it would put a number back while the user is
        // still typing.
        if (edit->Value().isNull()) return;
        const double value = edit->AsDouble();
        if (value < 0 || value > AMax) edit->SetValue(std::clamp(value, 0.0, AMax));
    });
    return edit;
}

// Replaces FOpening and all the editors' contents with the given year, so input not yet saved for
// the year shown before is dropped.
void TfrmPayrollOpening::LoadYear(int AYear)
{
    if (!FRepository->FindOpening(FPersonId, AYear, FOpening)) {
        int year = 0, month = 0, day = 0;
        DecodeDate(FToday, year, month, day);
        // A new record for the current year starts at the first day of this month, one for another
        // year at 1 January. With FToday on 14 May 2026, year 2026 gives 1 May 2026 and year 2025
        // gives 1 January 2025.
        const TDateTime transition = AYear == year ? EncodeDate(year, month, 1) : EncodeDate(AYear, 1, 1);
        FOpening = TPayrollOpening::New(FCompanyId, FPersonId, AYear, transition);
    }
    ShowOpening();
}

// Pairs each editor with a pointer to the record member it edits. A Currency field added here is
// both shown and read back; one left out would be neither. Hours belong here as well as money,
// because they too are kept as Currency with a fraction.
std::vector<std::pair<TNumberEdit*, Currency TPayrollOpening::*>> TfrmPayrollOpening::AmountEditors() const
{
    return {{FRevenue, &TPayrollOpening::Revenue},
            {FCosts, &TPayrollOpening::Costs},
            {FCopyrightRevenue, &TPayrollOpening::CopyrightRevenue},
            {FCopyrightCosts, &TPayrollOpening::CopyrightCosts},
            {FTaxBase, &TPayrollOpening::TaxBase},
            {FAdvance, &TPayrollOpening::Advance},
            {FSocialDeducted, &TPayrollOpening::SocialDeducted},
            {FHealth, &TPayrollOpening::Health},
            {FExempt, &TPayrollOpening::ExemptRevenue},
            {FSocialExempt, &TPayrollOpening::SocialExempt},
            {FPensionBase, &TPayrollOpening::PensionBase},
            {FOvertime, &TPayrollOpening::OvertimeHours},
            {FLeaveHours, &TPayrollOpening::LeaveHours},
            {FChildCareHours, &TPayrollOpening::ChildCareHours},
            {FForceMajeureHours, &TPayrollOpening::ForceMajeureHours}};
}

// The whole-number counterpart of AmountEditors: these members are qint32, so EditorWhole reads
// them and no Currency conversion is involved.
std::vector<std::pair<TNumberEdit*, qint32 TPayrollOpening::*>> TfrmPayrollOpening::DayEditors() const
{
    return {{FSickDays, &TPayrollOpening::SickPayDays},
            {FBenefitDays, &TPayrollOpening::BenefitDays},
            {FOnDemandDays, &TPayrollOpening::OnDemandDays},
            {FCarerDays, &TPayrollOpening::CarerDays}};
}

// Brings the whole window in line with FOpening: values, the saved-state line, and what the user
// may touch. It is called after each load and each save, so the buttons follow the record's
// current state.
void TfrmPayrollOpening::ShowOpening()
{
    // Must be set before the year is written, since that raises ValueChanged, and cleared only at
    // the end.
    FLoading = true;
    const TPayrollOpening& o = FOpening;
    FYear->SetValue(o.Year);
    SetDateEditValue(FTransition, o.TransitionDate);
    SetDateEditValue(FIncapacityFrom, o.IncapacityFrom);
    FNotes->setPlainText(o.Notes);
    for (const auto& [edit, value] : AmountEditors())
        ShowAmount(edit, o.*value);
    for (const auto& [edit, value] : DayEditors())
        edit->SetValue(o.*value);
    FRelief->setCurrentIndex(static_cast<int>(o.Relief));
    FBenefitZus->setChecked(o.BenefitFromZus);
    // Id 0 marks a record that is not in the store yet, so there is no author or time to show.
    FStateInfo->setText(o.Id != 0 ? Format(QStringLiteral("Zapisano: %s, %s."), o.ModifiedBy, DateTimeToText(o.ModifiedAt))
                                  : QString::fromUtf8("Dane tego roku nie są zapisane."));
    for (QWidget* editor : FEditors) editor->setEnabled(FCanEdit);
    FSaveButton->setEnabled(FCanEdit);
    // Deleting needs a stored record besides the right; a new one has nothing to remove.
    FDeleteButton->setEnabled(FCanEdit && o.Id != 0);
    FLoading = false;
}

void TfrmPayrollOpening::YearChanged()
{
    if (FLoading || FYear->Value().isNull()) return;
    const int year = EditorWhole(FYear);
    // A half-typed year such as 202 is below the range and loads nothing. The year already loaded
    // is skipped too, so retyping it does not overwrite figures entered in the meantime.
    if (year >= 2000 && year <= 2100 && year != FOpening.Year) LoadYear(year);
}

TPayrollOpening TfrmPayrollOpening::EditedOpening() const
{
    // Starting from a copy keeps the members that have no editor, such as Id, which are not set
    // below.
    TPayrollOpening o = FOpening;
    o.Year = EditorWhole(FYear);
    o.TransitionDate = DateEditValue(FTransition);
    o.IncapacityFrom = DateEditValue(FIncapacityFrom);
    o.Notes = FNotes->toPlainText().trimmed();
    for (const auto& [edit, value] : AmountEditors())
        o.*value = EditorAmount(edit);
    // No choice (-1) and the first item (0) both give brNone; a higher index is the enum value
    // itself.
    o.Relief = FRelief->currentIndex() >= 1 ? static_cast<TBillRelief>(FRelief->currentIndex()) : brNone;
    for (const auto& [edit, value] : DayEditors())
        o.*value = EditorWhole(edit);
    o.BenefitFromZus = FBenefitZus->isChecked();
    return o;
}

bool TfrmPayrollOpening::Save()
{
    // The button is disabled without the right, but Save is public and can be called directly, so
    // the right is checked here again.
    if (!FCanEdit) {
        SetStatus(QString::fromUtf8("Brak prawa zmian - dane z poprzedniego programu tylko do podglądu."), true);
        return false;
    }
    TPayrollOpening opening = EditedOpening();
    // On failure the function leaves before FOpening is assigned, so the loaded record and the
    // typed values both stay as they were.
    if (!CatchToStatus<EPayrollError>(*this, [&] { FRepository->SaveOpening(opening, FUserName); }))
        return false;
    FOpening = opening;
    // Refreshes the saved-state line and turns on deleting if the record now has an Id.
    ShowOpening();
    SetStatus(Format(QString::fromUtf8("Zapisano dane z poprzedniego programu na %d r. - listy robocze przeliczone."), FOpening.Year));
    return true;
}

bool TfrmPayrollOpening::DeleteOpening()
{
    // Like Save, this can be called without its button, so the right and the stored Id are checked
    // here.
    if (!FCanEdit || FOpening.Id == 0) return false;
    // Taken before the reload, because LoadYear replaces FOpening.
    const int year = FOpening.Year;
    if (!CatchToStatus<EPayrollError>(*this, [&] { FRepository->DeleteOpening(FOpening.Id); }))
        return false;
    // Reloading the same year puts an unsaved record in place of the deleted one, so the old Id
    // cannot be used for a second delete.
    LoadYear(year);
    SetStatus(Format(QString::fromUtf8("Usunięto dane z poprzedniego programu na %d r."), year));
    return true;
}

void TfrmPayrollOpening::DeleteClicked()
{
    // The question names the loaded record's year, not the one typed in the editor, because
    // DeleteOpening removes the loaded record.
    const QString question =
        Format(QString::fromUtf8("Usunąć dane z poprzedniego programu na %d r.? Progi i limity będą liczone tylko z list płac w programie."),
               FOpening.Year);
    // The order matters: without a confirm function, or after a refusal, nothing is deleted, and
    // the window closes only when the delete succeeded.
    if (FConfirmDelete && FConfirmDelete(question) && DeleteOpening()) done(mrOk);
}
