/*
 * Lets the user complete and check the details under which one version of the accounting policy is
 * adopted. The constructor fills the edits from a proposed adoption, Accept builds a fresh record
 * from them and validates it against the year, and Execute hands the accepted record back through
 * its reference parameter. Nothing is stored here: the caller receives a checked record and true,
 * or false after a cancel. Zero stands for a missing day on the way in and out.
 */
#include "ledger/closing/uKrPolicyAdoptForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppReasonForm.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int KrAdoptNoteMax = 2000;

// Turns the edit into a whole day, with 0 for an empty or invalid date and also for a date whose
// TDateTime value is not positive. Validate therefore has a single value to recognise as missing.
TDateTime KrAdoptEditDay(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    if (!d.isValid())
        return 0;
    const TDateTime day = DateTimeFromQDate(d);
    return day > 0 ? DateOf(day) : 0;
}

// The reverse of KrAdoptEditDay: 0 or less becomes a null QDate, so a missing day shows as an
// empty edit and not as the day that TDateTime counts from.
void KrAdoptShowDay(TDateEdit* AEdit, TDateTime ADay)
{
    AEdit->SetDate(ADay > 0 ? ToQDate(DateOf(ADay)) : QDate());
}

} // namespace

TfrmKrPolicyAdopt::TfrmKrPolicyAdopt(QWidget* AOwner, const TKrYear& AYear, const TKrPolicyVersion& AVersion,
                                     const TKrPolicyAdoption& AAdoption, bool ARequireChangeNote, const QString& AChanged)
    : TAppCodeForm(AOwner, QStringLiteral("Przyjęcie dokumentacji zasad rachunkowości"),
                   Format(QStringLiteral("Rok obrotowy %s - wersja %d"), AYear.DisplayName(), AVersion.Number)),
      FYear(AYear), FVersion(AVersion), FRequireChangeNote(ARequireChangeNote), FAdoption(AAdoption)
{
    resize(680, 400);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Zarządzenie kierownika jednostki"));
    TLayoutGroup* dates = AddPanel(group, TLayoutDirection::Horizontal);
    FAdoptedAtEdit = AddDate(dates, QStringLiteral("Data przyjęcia:"));
    FValidFromEdit = AddDate(dates, QStringLiteral("Obowiązuje od:"));
    FBasisEdit = AddText(group, QStringLiteral("Podstawa (zarządzenie):"), 200);
    FAdoptedByEdit = AddText(group, QStringLiteral("Przyjął (kierownik jednostki):"), 300);
    FChangeNoteMemo =
        AddMemo(group, ARequireChangeNote ? QStringLiteral("Opis zmian (wymagany):") : QStringLiteral("Opis zmian:"), 80);
    LimitMemoLength(FChangeNoteMemo, KrAdoptNoteMax);
    FChangedLabel = AddLabel(group,
                             AChanged.isEmpty()
                                 ? QStringLiteral("Pierwsza wersja dokumentacji albo bez zmian względem poprzedniej wersji.")
                                 : QStringLiteral("Zmienione sekcje względem poprzedniej wersji: ") + AChanged + u'.',
                             true);
    AddLabel(group,
             QStringLiteral("Po przyjęciu wersja jest niezmienna - kolejne zmiany wprowadza się w nowej wersji dokumentacji. "
                            "Data „obowiązuje od” musi przypadać w roku obrotowym; zmiana zasad rachunkowości obowiązuje "
                            "zwykle od pierwszego dnia roku obrotowego."),
             true);
    // The dialog closes through accept only when the check in Accept has passed; otherwise it
    // stays open with the entries kept.
    QPushButton* ok = AddFooterButton(QStringLiteral("Przyjmij"), TAppIcon::aiOkAll, [this] {
        if (Accept())
            accept();
    });
    ok->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    KrAdoptShowDay(FAdoptedAtEdit, AAdoption.AdoptedAt);
    KrAdoptShowDay(FValidFromEdit, AAdoption.ValidFrom);
    FBasisEdit->setText(AAdoption.Basis);
    FAdoptedByEdit->setText(AAdoption.AdoptedBy);
    FChangeNoteMemo->setPlainText(AAdoption.ChangeNote);
}

bool TfrmKrPolicyAdopt::Execute(const TKrYear& AYear, const TKrPolicyVersion& AVersion, TKrPolicyAdoption& AAdoption,
                                bool ARequireChangeNote, const QString& AChanged)
{
    EnsureAppTheme();
    TfrmKrPolicyAdopt form(nullptr, AYear, AVersion, AAdoption, ARequireChangeNote, AChanged);
    if (form.exec() != mrOk)
        return false;
    // The caller's record is written only after mrOk, so a cancelled dialog leaves the proposal
    // exactly as it was passed in.
    AAdoption = form.FAdoption;
    return true;
}

QWidget* TfrmKrPolicyAdopt::InitialFocus() { return FAdoptedAtEdit; }

bool TfrmKrPolicyAdopt::Accept()
{
    // A mistyped date is named as such, not taken for a missing one.
    if (!CheckDateFields())
        return false;
    // Starts from an empty record, so the result carries these five entries and nothing else from
    // the proposal. FAdoption is replaced only after validation, and a failed attempt leaves the
    // previous one in place.
    TKrPolicyAdoption a;
    a.AdoptedAt = KrAdoptEditDay(FAdoptedAtEdit);
    a.ValidFrom = KrAdoptEditDay(FValidFromEdit);
    a.Basis = FBasisEdit->text().trimmed();
    a.AdoptedBy = FAdoptedByEdit->text().trimmed();
    a.ChangeNote = FChangeNoteMemo->toPlainText().trimmed();
    // Whether an empty change description is an error depends on the flag given at construction,
    // which also chose the caption of that field.
    const QString error = a.Validate(FYear, FRequireChangeNote);
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    FAdoption = a;
    return true;
}
