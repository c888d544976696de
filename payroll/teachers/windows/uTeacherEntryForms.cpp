/*
 * Shows, reads back and saves three kinds of record, one dialog for each. A constructor builds the
 * controls, fills them from FRecord, hands them to FinishRecordDialog and, where a rule or a hint
 * depends on input, connects the signals last. A Read method copies FRecord and overwrites what
 * the controls hold, so FRecord itself is untouched while the clerk types. DoSave reads once and
 * gives StoreRecord that reading, the rule's verdict on it and the repository's save method.
 * Controls must exist before a Read method runs, since the pointers are used unchecked.
 */
#include "payroll/teachers/windows/uTeacherEntryForms.h"

#include "payroll/model/uCivilContract.h"
#include "payroll/storage/uPayrollRepository.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppFieldValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

QString TeText(const char* AText)
{
    // The literals hold Polish letters as UTF-8 bytes, so they are decoded as such and not as
    // Latin-1.
    return QString::fromUtf8(AText);
}

QString TeSubtitle(const QString& APersonName)
{
    // A record that carries no person's name gets the general heading, so the subtitle is not left
    // blank.
    return APersonName.isEmpty() ? TeText("Nauczyciele") : APersonName;
}

// The text's minutes; an empty or invalid one as -2, which the rule refuses.
int TeTime(const QString& AText)
{
    // Every negative result becomes -2, so a half-filled pair cannot be mistaken for the 0 and 0
    // that ReadSubstitution writes for a substitution without hours.
    const int minutes = ParseTeacherTime(AText);
    return minutes < 0 ? -2 : minutes;
}

} // namespace

// ---- the entry ---------------------------------------------------------------------------------------------

TfrmTeacherEntry::TfrmTeacherEntry(QWidget* AOwner, TTeacherRepository* ATeachers, const TTeacherEntry& AEntry, const QString& AUserName,
                                   bool ACanEdit)
    : TAppRecordDialogOf(std::in_place, AEntry, AOwner, ATeachers,
                         TeText(AEntry.Id == 0 ? "Nowy wpis realizacji godzin" : "Wpis realizacji godzin"), TeSubtitle(AEntry.PersonName),
                         AUserName, ACanEdit)
{
    TLayoutGroup* group = AddGroup(Body(), TeText("Godziny niezrealizowane albo korekta"));
    // Creates FContract, which FinishRecordDialog below takes by pointer; the call has to stay
    // ahead of it.
    AddContractCombo(group, FRecord.CompanyId, FRecord.ContractId);
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Flow);
    FDay = AddDate(row, TeText("Dzień:"));
    FDay->setObjectName(QStringLiteral("edtDay"));
    FHoursEdit = AddNumber(row, TeText("Godziny:"), 2, 80);
    FHoursEdit->setObjectName(QStringLiteral("edtHours"));
    FKind = AddCombo(group, TeText("Rodzaj:"), TeacherEntryKindTexts());
    FKind->setObjectName(QStringLiteral("cmbKind"));
    FReason = AddCombo(group, TeText("Przyczyna:"), TeacherLostReasonTexts(), 300);
    FReason->setObjectName(QStringLiteral("cmbReason"));
    AddNotes(group, FRecord.Description, TeText("Opis:"));
    FInfo = AddLabel(group,
                     TeText("Godziny niezrealizowane z przyczyn niedotyczących nauczyciela (wycieczka, egzamin, rekolekcje, zawieszenie "
                            "zajęć), gdy był gotów je prowadzić - płatne jak zrealizowane (art. 35 ust. 3e KN); z przyczyn nauczyciela - "
                            "niepłatne (ust. 3d). Praca w czasie ferii (egzaminy, zakończenie i przygotowanie roku szkolnego, "
                            "doskonalenie) - łącznie do 7 dni (art. 64 ust. 2), dzień bez urlopu w ferie. Dni bez zajęć całej szkoły "
                            "wpisz na zakładce Dni bez zajęć, nieobecności - w module Nieobecności."),
                     true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));

    SetDateEditValue(FDay, FRecord.Date);
    FHoursEdit->SetValue(FRecord.Hours.ToDouble());
    // The enum's number is used as the list index, so the texts must stand in the order of the
    // enum's values. ReadEntry goes the other way with ItemOf, bounded by the number of texts.
    FKind->setCurrentIndex(static_cast<int>(FRecord.Kind));
    FReason->setCurrentIndex(static_cast<int>(FRecord.Reason));
    FinishRecordDialog({FContract, FDay, FHoursEdit, FKind, FReason, FNotes});
    // Connected after the fields are filled, so loading a record does not trigger the rule; the
    // call below applies it once to the loaded kind. That call stays last, so that nothing later
    // in the constructor changes the state of FReason again.
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { ApplyReasonRule(); });
    ApplyReasonRule();
}

// Enables the reason by the position of the kind in its list: 0 and 1 allow it, a later kind or no
// selection (-1) does not.
void TfrmTeacherEntry::ApplyReasonRule()
{
    // The reason belongs to unrealised hours only; the choice itself is kept.
    const int kind = ComboIndex(FKind);
    // CanEdit() is part of the condition because this runs on every change of kind; without it a
    // read-only dialog could get an editable reason.
    SetControlEnabled(FReason, CanEdit() && (kind == 0 || kind == 1));
}

TTeacherEntry TfrmTeacherEntry::ReadEntry() const
{
    // Starting from FRecord keeps the id and whatever else has no control here; a fresh record
    // would lose them and be taken for a new one.
    TTeacherEntry e = FRecord;
    ReadContract(e);
    e.Date = DateEditValue(FDay);
    e.Hours = FHoursEdit->AsCurrency();
    e.Kind = ItemOf<TTeacherEntryKind>(FKind, TeacherEntryKindTexts().size());
    // Read even while FReason is disabled, so the reason last chosen goes into the record whatever
    // the kind is.
    e.Reason = ItemOf<TTeacherLostReason>(FReason, TeacherLostReasonTexts().size());
    e.Description = NotesText();
    return e;
}

bool TfrmTeacherEntry::DoSave()
{
    // The same reading is checked and stored, so what passes the rule is exactly what SaveEntry is
    // given.
    const TTeacherEntry e = ReadEntry();
    return StoreRecord(FRecord, e, ValidateTeacherEntry(e), FTeachers, &TTeacherRepository::SaveEntry);
}

// ---- the substitution --------------------------------------------------------------------------------------

TfrmTeacherSubstitution::TfrmTeacherSubstitution(QWidget* AOwner, TTeacherRepository* ATeachers, const TTeacherSubstitution& ASubstitution,
                                                 const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(std::in_place, ASubstitution, AOwner, ATeachers,
                         TeText(ASubstitution.Id == 0 ? "Nowe doraźne zastępstwo" : "Doraźne zastępstwo"),
                         TeSubtitle(ASubstitution.PersonName), AUserName, ACanEdit)
{
    TLayoutGroup* group = AddGroup(Body(), TeText("Doraźne zastępstwo (art. 35 ust. 2a KN)"));
    AddContractCombo(group, FRecord.CompanyId, FRecord.ContractId);
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Flow);
    FDay = AddDate(row, TeText("Dzień:"));
    FDay->setObjectName(QStringLiteral("edtDay"));
    FHoursEdit = AddNumber(row, TeText("Godziny:"), 2, 80);
    FHoursEdit->setObjectName(QStringLiteral("edtHours"));
    FStart = AddText(row, TeText("od godz.:"), 5, 60);
    FStart->setObjectName(QStringLiteral("edtStart"));
    FEnd = AddText(row, TeText("do godz.:"), 5, 60);
    FEnd->setObjectName(QStringLiteral("edtEnd"));
    // Kept in a field, not only turned into names, because ReadSubstitution looks the typed name
    // up in it to find the person's id.
    FPersons = FTeachers->Payroll()->GetEmployees(FRecord.CompanyId, false);
    QStringList names;
    for (const TContractPerson& p : FPersons)
        names << p.LastFirstName();
    FAbsent = AddCombo(group, TeText("Za nieobecnego nauczyciela:"), names);
    FAbsent->setObjectName(QStringLiteral("cmbAbsent"));
    // Any typed name is taken: the absent teacher need not be an employee.
    FAbsent->setEditable(true);
    // By default Qt adds a typed text to the list on Enter; that would put names there that
    // FPersons does not have.
    FAbsent->setInsertPolicy(QComboBox::NoInsert);
    // Qt gives an editable combo box its own completer, which could replace a typed name with a
    // similar one from the list. It is removed after setEditable, because that call installs it.
    FAbsent->setCompleter(nullptr);
    FWithinPay = AddCheck(group, TeText("W czasie własnych zajęć odwołanych z przyczyn szkoły - w ramach wynagrodzenia (art. 42 ust. 2cb)"));
    FWithinPay->setObjectName(QStringLiteral("chkWithinPay"));
    FConsent = AddCheck(group, TeText("Za zgodą nauczyciela w czasie zajęć prowadzonych na rzecz uczniów, nie bezpośrednio z uczniami "
                                      "(art. 42 ust. 2cc - zajęcia do odrobienia w tym samym miesiącu)"));
    FConsent->setObjectName(QStringLiteral("chkConsent"));
    AddNotes(group, FRecord.Description, TeText("Opis:"));
    FInfo = AddLabel(group, QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));

    SetDateEditValue(FDay, FRecord.Date);
    FHoursEdit->SetValue(FRecord.Hours.ToDouble());
    // Without hours both fields stay blank instead of showing a time made from zero minutes.
    if (TeacherSubstitutionHasTime(FRecord)) {
        FStart->setText(TeacherMinutesText(FRecord.StartMinute));
        FEnd->setText(TeacherMinutesText(FRecord.EndMinute));
    }
    // The selection is cleared first and the text set second: clearing it also empties the edit
    // line, so the other order would wipe the stored name. With no selection, a name from outside
    // the list shows as it was saved.
    FAbsent->setCurrentIndex(-1);
    FAbsent->setEditText(FRecord.AbsentName);
    FWithinPay->setChecked(FRecord.WithinPay);
    FConsent->setChecked(FRecord.Consent);

    // These controls feed the warnings. They are connected after filling, because UpdateInfo reads
    // the whole dialog and asks the repository; connected earlier, it would run for half-loaded
    // values. One explicit call at the end shows the first text.
    connect(FContract, &QComboBox::currentIndexChanged, this, [this] { UpdateInfo(); });
    connect(FStart, &QLineEdit::textChanged, this, [this] { UpdateInfo(); });
    connect(FEnd, &QLineEdit::textChanged, this, [this] { UpdateInfo(); });
    connect(FWithinPay, &QCheckBox::toggled, this, [this] { UpdateInfo(); });
    connect(FConsent, &QCheckBox::toggled, this, [this] { UpdateInfo(); });
    connect(FDay, &TDateEdit::DateChanged, this, [this] { UpdateInfo(); });
    FinishRecordDialog({FContract, FDay, FHoursEdit, FStart, FEnd, FAbsent, FWithinPay, FConsent, FNotes});
    UpdateInfo();
}

// Builds the record from the controls without saving it. UpdateInfo calls it for the warnings and
// DoSave for the final record, so both judge the same values.
TTeacherSubstitution TfrmTeacherSubstitution::ReadSubstitution() const
{
    TTeacherSubstitution s = FRecord;
    ReadContract(s);
    s.Date = DateEditValue(FDay);
    s.Hours = FHoursEdit->AsCurrency();
    s.AbsentName = FAbsent->currentText().trimmed();
    // Reset before the search, because the copy of FRecord may carry the id of the person named
    // earlier. A name that matches nobody must end with 0, not with that old id.
    s.AbsentPersonId = 0;
    // Upper and lower case make no difference, as both sides are lowered; the name must otherwise
    // agree in full, in the form LastFirstName gives.
    for (const TContractPerson& p : FPersons)
        if (QString::localeAwareCompare(p.LastFirstName().toLower(), s.AbsentName.toLower()) == 0)
            s.AbsentPersonId = p.Id;
    s.WithinPay = FWithinPay->isChecked();
    s.Consent = FConsent->isChecked();
    const QString start = FStart->text(), end = FEnd->text();
    // Both fields must give -1 to mean "no hours", stored as 0 and 0. If just one does, it turns
    // into -2: a start of minute 480 with such an end gives 480 and -2, which the rule refuses
    // instead of dropping the start unnoticed.
    if (ParseTeacherTime(start) == -1 && ParseTeacherTime(end) == -1) {
        s.StartMinute = 0;
        s.EndMinute = 0;
    } else {
        s.StartMinute = TeTime(start);
        s.EndMinute = TeTime(end);
    }
    s.Description = NotesText();
    return s;
}

// Rebuilds the hint from scratch on each call, so a warning that no longer applies disappears with
// the next change.
void TfrmTeacherSubstitution::UpdateInfo()
{
    QString text = TeText("Godzina doraźnego zastępstwa - zajęcia ponad tygodniowy wymiar w zastępstwie nieobecnego nauczyciela, płatne "
                          "stawką godzin ponadwymiarowych (art. 35 ust. 2a i 3 KN); nie w czasie zaplanowanych zajęć nauczyciela (art. 42 "
                          "ust. 2ca) - godziny od-do sprawdza się z godzinami lekcji planu.");
    const TTeacherSubstitution s = ReadSubstitution();
    // Both warnings are looked up by person and day; until a contract and a date are given, the
    // general text stands alone.
    if (s.PersonId != 0 && s.Date != 0) {
        // Each warning is put in front of the text so far, so the one named last is read first:
        // the substitution's warning, then the consent's, then the general text.
        for (const QString& warning : {FTeachers->ExtraHoursConsentWarning(s.PersonId, s.Date), FTeachers->SubstitutionWarning(s)})
            if (!warning.isEmpty())
                text = warning + u' ' + text;
    }
    ShowInfo(text);
}

bool TfrmTeacherSubstitution::DoSave()
{
    // Only the rule's result goes to StoreRecord; the warnings of UpdateInfo are advice on the
    // screen and take no part here.
    const TTeacherSubstitution s = ReadSubstitution();
    return StoreRecord(FRecord, s, ValidateTeacherSubstitution(s), FTeachers, &TTeacherRepository::SaveSubstitution);
}

// ---- days without classes ----------------------------------------------------------------------------------

TfrmTeacherFreeDay::TfrmTeacherFreeDay(QWidget* AOwner, TTeacherRepository* ATeachers, const TTeacherFreeDay& ADay,
                                       const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(std::in_place, ADay, AOwner, ATeachers, TeText(ADay.Id == 0 ? "Nowe dni bez zajęć" : "Dni bez zajęć"),
                         TeText("Nauczyciele - kalendarz szkoły"), AUserName, ACanEdit)
{
    TLayoutGroup* group = AddGroup(Body(), TeText("Dni bez zajęć w szkole"));
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    FFrom = AddDate(row, TeText("Od:"));
    FTo = AddDate(row, TeText("Do:"));
    FTo->setObjectName(QStringLiteral("edtTo"));
    FKind = AddCombo(group, TeText("Rodzaj:"), TeacherFreeDayKindTexts());
    FKind->setObjectName(QStringLiteral("cmbKind"));
    FDescription = AddText(group, TeText("Opis:"), 200);
    FDescription->setObjectName(QStringLiteral("edtDescription"));
    AddNotes(group, FRecord.Notes, TeText("Uwagi:"));
    FInfo = AddLabel(group,
                     TeText("Ferie, przerwy świąteczne, dni wolne od zajęć dydaktyczno-wychowawczych - dni, w których nie zaplanowano "
                            "zajęć, pomniejszają podstawę godzin ponadwymiarowych o 1/5 wymiaru za dzień (art. 35 ust. 3f KN). Dotyczą "
                            "wszystkich nauczycieli firmy. Tylko ferie (zimowe, letnie) są urlopem nauczyciela szkoły z feriami (art. 64 "
                            "ust. 1) - zakładka Urlop w ferie."),
                     true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));

    // Nothing reacts to input in this dialog: its hint is fixed, so no signals are connected and
    // the order of filling does not matter.
    SetDateEditValue(FFrom, FRecord.DateFrom);
    SetDateEditValue(FTo, FRecord.DateTo);
    FKind->setCurrentIndex(static_cast<int>(FRecord.Kind));
    FDescription->setText(FRecord.Description);
    FinishRecordDialog({FFrom, FTo, FKind, FDescription, FNotes});
}

// This dialog never builds the contract list, so the base's choice, FContract, would give no
// control to focus.
QWidget* TfrmTeacherFreeDay::InitialFocus()
{
    return FFrom;
}

TTeacherFreeDay TfrmTeacherFreeDay::ReadDay() const
{
    // The copy keeps the id and any field without a control, so an edited range is saved as the
    // same record.
    TTeacherFreeDay d = FRecord;
    d.DateFrom = DateEditValue(FFrom);
    d.DateTo = DateEditValue(FTo);
    d.Kind = ItemOf<TTeacherFreeDayKind>(FKind, TeacherFreeDayKindTexts().size());
    // Trimmed, so a description of spaces alone counts as empty in the check and in the store.
    d.Description = FDescription->text().trimmed();
    d.Notes = NotesText();
    return d;
}

bool TfrmTeacherFreeDay::DoSave()
{
    // Read once, so the checked range and the one handed to SaveFreeDay cannot differ.
    const TTeacherFreeDay d = ReadDay();
    return StoreRecord(FRecord, d, ValidateTeacherFreeDay(d), FTeachers, &TTeacherRepository::SaveFreeDay);
}
