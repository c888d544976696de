/*
 * Dialogs for the records behind an employee's parental rights: a child, a pregnancy, a period of
 * breastfeeding and a consent. They share one path: the constructor builds the controls, fills
 * them from FRecord and hands them to FinishRecordDialog, a Read method lays the typed values over
 * a copy of FRecord, and DoSave validates that copy and passes it to StoreRecord with the
 * repository method that saves it. The common base holds the repository, not owned, and fills the
 * person list from it. The breastfeeding and consent dialogs also refresh a text from the unsaved
 * values, so their Read methods run while the user is still typing.
 */
#include "payroll/hr/windows/uParentalRecordForm.h"

#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/contracts/uContractPersonChoice.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "db/uCompany.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

namespace {

const QString PrfDefaultSubtitle = QStringLiteral("Uprawnienia rodzicielskie");

// The person's name when the record carries one, else a general text, so the heading is not blank
// for a new record without a person.
QString PrfSubtitle(const TParentalRecord& ARecord)
{
    return ARecord.PersonName.isEmpty() ? PrfDefaultSubtitle : ARecord.PersonName;
}

// Chooses the title by the id: 0 means a record not stored yet. The texts arrive as plain char
// literals with Polish letters, so they have to be read as UTF-8.
QString PrfTitle(const TParentalRecord& ARecord, const char* ANew, const char* AStored)
{
    return QString::fromUtf8(ARecord.Id == 0 ? ANew : AStored);
}

} // namespace

// ---- the base ----------------------------------------------------------------------------------------------

TParentalRecordForm::TParentalRecordForm(QWidget* AOwner, TParentalRightsRepository* ARights, const QString& ATitle,
                                         const QString& ASubtitle, const QString& AUserName, bool ACanEdit)
    : TPersonRecordDialog(AOwner, ATitle, ASubtitle, AUserName, ACanEdit), FRights(ARights)
{
    // The derived constructors use FRights in their bodies, through AddPersonCombo. This body runs
    // before theirs, so a missing repository stops here with a clear message.
    if (!ARights)
        throw EArgumentNilException(QStringLiteral("Okno wymaga repozytorium uprawnień rodzicielskich."));
    // Changes the width only and keeps the height set by the base.
    resize(720, height());
}

void TParentalRecordForm::AddPersonCombo(TLayoutGroup* AParent, const QString& ACaption, qint32 ACompanyId, qint32 APersonId)
{
    // Passes on both the employees of the company and the wider list of persons from the payroll
    // repository. The base name must stay qualified: this method hides it, and the unqualified
    // call would not match the five arguments.
    TPersonRecordDialog::AddPersonCombo(AParent, ACaption, FRights->Employees(ACompanyId), FRights->Payroll().Persons(), APersonId);
}

// ---- the child ---------------------------------------------------------------------------------------------

TfrmEmployeeChild::TfrmEmployeeChild(QWidget* AOwner, TParentalRightsRepository* ARights, const TEmployeeChild& AChild,
                                     const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(std::in_place, AChild, AOwner, ARights, PrfTitle(AChild, "Nowe dziecko pracownika", "Dziecko pracownika"),
                         PrfSubtitle(AChild), AUserName, ACanEdit)
{
    // FRecord is already a copy of AChild here, made by the base from the argument after
    // std::in_place. The controls are filled from that copy, so the caller's object is not touched
    // by typing.
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Dziecko"));
    AddPersonCombo(group, QStringLiteral("Pracownik:"), FRecord.CompanyId, FRecord.PersonId);
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    FFirstName = AddText(row, QStringLiteral("Imię:"), 100, 220);
    FBirthDate = AddDate(row, QStringLiteral("Data urodzenia:"));
    FOtherParent = AddCheck(group, QStringLiteral("Z uprawnień (art. 148 pkt 3, art. 178 § 2 KP) korzysta drugi rodzic (art. 189¹ KP)"));
    AddNotes(group, FRecord.Notes);
    AddLabel(group,
             QStringLiteral("Dziecko do ukończenia 8 lat: bez zgody pracownika nie wolno go zatrudniać w godzinach nadliczbowych, w porze "
                            "nocnej, w systemie przerywanym ani delegować poza stałe miejsce pracy (art. 178 § 2 KP); do ukończenia 4 lat "
                            "- także ponad 8 godzin na dobę w systemie równoważnym (art. 148 pkt 3 KP). Gdy oboje rodzice są zatrudnieni, "
                            "z tych uprawnień korzysta jedno z nich (art. 189¹ KP)."),
             true);
    FFirstName->setText(FRecord.FirstName);
    SetDateEditValue(FBirthDate, FRecord.BirthDate);
    FOtherParent->setChecked(FRecord.OtherParentUses);
    // The person and notes controls come from the shared base but are listed here with the
    // dialog's own. A control added to this dialog later belongs in this list as well.
    FinishRecordDialog({FPerson, FNotes, FFirstName, FBirthDate, FOtherParent});
}

// Copies FRecord first, so the id, the company and other fields without a control survive an edit.
// The id matters most, since 0 marks a new record.
TEmployeeChild TfrmEmployeeChild::ReadChild() const
{
    TEmployeeChild c = FRecord;
    c.PersonId = SelectedPersonId();
    c.FirstName = FFirstName->text().trimmed();
    c.BirthDate = DateEditValue(FBirthDate);
    c.OtherParentUses = FOtherParent->isChecked();
    c.Notes = NotesText();
    return c;
}

// Reads the controls once, so the values that were validated are the same ones handed over for
// saving. The check also gets today's date, which the other three dialogs do not need for theirs.
bool TfrmEmployeeChild::DoSave()
{
    const TEmployeeChild c = ReadChild();
    return StoreRecord(FRecord, c, ValidateEmployeeChild(c, Date()), FRights, &TParentalRightsRepository::SaveChild);
}

// ---- the pregnancy -----------------------------------------------------------------------------------------

TfrmPregnancyPeriod::TfrmPregnancyPeriod(QWidget* AOwner, TParentalRightsRepository* ARights, const TPregnancyPeriod& APeriod,
                                         const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(std::in_place, APeriod, AOwner, ARights, PrfTitle(APeriod, "Nowy okres ciąży", "Okres ciąży"),
                         PrfSubtitle(APeriod), AUserName, ACanEdit)
{
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Ciąża"));
    AddPersonCombo(group, QStringLiteral("Pracownica:"), FRecord.CompanyId, FRecord.PersonId);
    TLayoutGroup* period = AddPanel(group, TLayoutDirection::Horizontal);
    FFrom = AddDate(period, QStringLiteral("Od:"));
    // An empty end date is a valid state here: the pregnancy is still going on.
    FTo = AddDate(period, QStringLiteral("Do (puste - trwa):"));
    TLayoutGroup* birth = AddPanel(group, TLayoutDirection::Horizontal);
    FExpected = AddDate(birth, QStringLiteral("Przewidywana data porodu:"));
    FCertificate = AddDate(birth, QStringLiteral("Zaświadczenie lekarskie z dnia:"));
    AddNotes(group, FRecord.Notes);
    // Fixed text for the user. The dialog computes nothing from it, so a change in the law has to
    // be made here by hand, apart from any change in the code that applies the rules.
    AddLabel(group,
             QStringLiteral("Pracownicy w ciąży nie wolno zatrudniać w godzinach nadliczbowych ani w porze nocnej, a bez jej zgody - "
                            "delegować poza stałe miejsce pracy ani zatrudniać w systemie przerywanym (art. 178 § 1 KP); czas pracy nie "
                            "może przekraczać 8 godzin na dobę (art. 148 pkt 2 KP). Prace wzbronione - art. 176 KP i rozporządzenie Rady "
                            "Ministrów z 3.04.2017 r.; na badania lekarskie pracodawca zwalnia z zachowaniem wynagrodzenia (art. 185 § 2 "
                            "KP). Ciąża i karmienie piersią to dane dotyczące zdrowia (art. 9 RODO) - przetwarza się je tylko w zakresie "
                            "potrzebnym do ochrony pracownicy (art. 9 ust. 2 lit. b RODO) i usuwa, gdy przestaną być potrzebne, np. po "
                            "zakończeniu ciąży, karmienia i okresu ochrony (przechowywanie w aktach osobowych - według przepisów o "
                            "dokumentacji pracowniczej)."),
             true);
    SetDateEditValue(FFrom, FRecord.DateFrom);
    SetDateEditValue(FTo, FRecord.DateTo);
    SetDateEditValue(FExpected, FRecord.ExpectedBirth);
    SetDateEditValue(FCertificate, FRecord.CertificateDate);
    FinishRecordDialog({FPerson, FNotes, FFrom, FTo, FExpected, FCertificate});
}

// Starts from the stored record for the same reason as ReadChild. Dates left empty are passed on
// as empty, and it is left to ValidatePregnancyPeriod to judge them.
TPregnancyPeriod TfrmPregnancyPeriod::ReadPeriod() const
{
    TPregnancyPeriod p = FRecord;
    p.PersonId = SelectedPersonId();
    p.DateFrom = DateEditValue(FFrom);
    p.DateTo = DateEditValue(FTo);
    p.ExpectedBirth = DateEditValue(FExpected);
    p.CertificateDate = DateEditValue(FCertificate);
    p.Notes = NotesText();
    return p;
}

// The problems found by ValidatePregnancyPeriod go into StoreRecord together with the record and
// the save method, so the validation has finished before StoreRecord starts.
bool TfrmPregnancyPeriod::DoSave()
{
    const TPregnancyPeriod p = ReadPeriod();
    return StoreRecord(FRecord, p, ValidatePregnancyPeriod(p), FRights, &TParentalRightsRepository::SavePregnancy);
}

// ---- the breastfeeding -------------------------------------------------------------------------------------

TfrmBreastfeedingPeriod::TfrmBreastfeedingPeriod(QWidget* AOwner, TParentalRightsRepository* ARights, const TBreastfeedingPeriod& APeriod,
                                                 const QString& AUserName, bool ACanEdit, TDateTime APreviewDate)
    : TAppRecordDialogOf(std::in_place, APeriod, AOwner, ARights,
                         PrfTitle(APeriod, "Nowy okres karmienia piersią", "Okres karmienia piersią"), PrfSubtitle(APeriod), AUserName,
                         ACanEdit),
      FPreviewDate(APreviewDate != 0 ? DateOf(APreviewDate) : Date())
{
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Karmienie piersią"));
    AddPersonCombo(group, QStringLiteral("Pracownica:"), FRecord.CompanyId, FRecord.PersonId);
    TLayoutGroup* period = AddPanel(group, TLayoutDirection::Horizontal);
    FFrom = AddDate(period, QStringLiteral("Od:"));
    FTo = AddDate(period, QStringLiteral("Do (puste - do odwołania):"));
    TLayoutGroup* children = AddPanel(group, TLayoutDirection::Horizontal);
    FChildren = AddNumber(children, QStringLiteral("Liczba karmionych dzieci:"), 0, 70);
    // Shows whole numbers only; ReadPeriod rounds the value to match.
    FChildren->SetDisplayFormat(QStringLiteral("0"));
    FStatement = AddDate(children, QStringLiteral("Oświadczenie z dnia:"));
    FCombined = AddCheck(group, QStringLiteral("Przerwy udzielane łącznie (na wniosek pracownicy)"));
    // Created empty, because the text depends on controls that are filled later; UpdatePreview
    // sets it at the end of the constructor.
    FPreview = AddLabel(group, QString(), true);
    FPreview->setObjectName(QStringLiteral("lblPreview"));
    AddNotes(group, FRecord.Notes);
    AddLabel(group,
             QStringLiteral("Pracownica karmiąca dziecko piersią ma prawo do dwóch przerw po 30 minut wliczanych do czasu pracy, karmiąca "
                            "więcej niż jedno dziecko - po 45 minut; na wniosek przerwy udziela się łącznie. Przy czasie pracy krótszym "
                            "niż 4 godziny dziennie przerwy nie przysługują, do 6 godzin - jedna przerwa (art. 187 KP)."),
             true);
    SetDateEditValue(FFrom, FRecord.DateFrom);
    SetDateEditValue(FTo, FRecord.DateTo);
    // Shows at least one child: a new record with a count of 0 opens with 1, while a stored 2
    // stays 2. Only the control is raised, and the record keeps its value until it is saved.
    FChildren->SetValue(std::max(FRecord.ChildrenCount, 1));
    SetDateEditValue(FStatement, FRecord.StatementDate);
    FCombined->setChecked(FRecord.Combined);
    FinishRecordDialog({FPerson, FNotes, FFrom, FTo, FChildren, FStatement, FCombined});

    // The dates do not change the breaks: they depend on the person's day, count and the combined flag.
    connect(FPerson, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    // The connections are made after the controls are filled, so opening the dialog does not run
    // the preview once for each value set.
    connect(FChildren, &TNumberEdit::ValueChanged, this, [this] { UpdatePreview(); });
    connect(FCombined, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    // Needed for the first text, since no signal has reached the preview yet.
    UpdatePreview();
}

// Also used by UpdatePreview, so it has to cope with half-filled controls and must not report
// errors.
TBreastfeedingPeriod TfrmBreastfeedingPeriod::ReadPeriod() const
{
    TBreastfeedingPeriod p = FRecord;
    p.PersonId = SelectedPersonId();
    p.DateFrom = DateEditValue(FFrom);
    p.DateTo = DateEditValue(FTo);
    // An empty field gives 0, not the 1 shown at opening, so a cleared count stays visible to the
    // validation. Other values are rounded to the nearest whole number: 1.6 gives 2.
    p.ChildrenCount = FChildren->Value().isNull() ? 0 : static_cast<qint32>(std::lround(FChildren->AsDouble()));
    p.StatementDate = DateEditValue(FStatement);
    p.Combined = FCombined->isChecked();
    p.Notes = NotesText();
    return p;
}

// Works out the breaks from what is on the screen, before anything is saved. The day is
// FPreviewDate, set once in the constructor: the day passed in without its time part, or today
// when 0 was passed. It is not the start of the typed period.
void TfrmBreastfeedingPeriod::UpdatePreview()
{
    const TBreastfeedingPeriod p = ReadPeriod();
    QString text;
    // Without a person there is no working time to count from, so the user is asked to choose one
    // and the repository is not called.
    if (p.PersonId == 0)
        text = QStringLiteral("Wybierz pracownicę - przerwy na karmienie zależą od jej czasu pracy.");
    else {
        QString breaks = FRights->BreaksFor(p.PersonId, FPreviewDate, p.ChildrenCount, p.Combined).Text();
        // An empty answer is shown as a dash, so the sentence does not break off after the colon.
        if (breaks.isEmpty())
            breaks = QStringLiteral("-");
        text = Format(QStringLiteral("Przerwy na karmienie w dniu %s: %s"), DateToText(FPreviewDate), breaks);
    }
    FPreview->setText(text);
    // The tooltip repeats the text, so it can still be read in full when the label is too narrow.
    FPreview->setToolTip(text);
}

bool TfrmBreastfeedingPeriod::DoSave()
{
    const TBreastfeedingPeriod p = ReadPeriod();
    return StoreRecord(FRecord, p, ValidateBreastfeedingPeriod(p), FRights, &TParentalRightsRepository::SaveBreastfeeding);
}

// ---- the consent -------------------------------------------------------------------------------------------

TfrmParentalConsent::TfrmParentalConsent(QWidget* AOwner, TParentalRightsRepository* ARights, const TParentalConsent& AConsent,
                                         const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(std::in_place, AConsent, AOwner, ARights, PrfTitle(AConsent, "Nowa zgoda pracownika", "Zgoda pracownika"),
                         PrfSubtitle(AConsent), AUserName, ACanEdit)
{
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Zgoda pracownika"));
    AddPersonCombo(group, QStringLiteral("Pracownik:"), FRecord.CompanyId, FRecord.PersonId);
    // The texts must come in the order of TParentalConsentKind, because the index is used directly
    // as the enum value, both when the record is shown and when it is read back.
    FKind = AddCombo(group, QStringLiteral("Rodzaj:"), ParentalConsentKindTexts());
    TLayoutGroup* period = AddPanel(group, TLayoutDirection::Horizontal);
    FFrom = AddDate(period, QStringLiteral("Obowiązuje od:"));
    FTo = AddDate(period, QStringLiteral("do (puste - bez terminu):"));
    TLayoutGroup* filed = AddPanel(group, TLayoutDirection::Horizontal);
    FFiledOn = AddDate(filed, QStringLiteral("Złożona dnia:"));
    FRevokedOn = AddDate(filed, QStringLiteral("Cofnięta z dniem:"));
    AddNotes(group, FRecord.Notes);
    FInfo = AddLabel(group, QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    FKind->setCurrentIndex(static_cast<int>(FRecord.Kind));
    SetDateEditValue(FFrom, FRecord.DateFrom);
    SetDateEditValue(FTo, FRecord.DateTo);
    SetDateEditValue(FFiledOn, FRecord.FiledOn);
    SetDateEditValue(FRevokedOn, FRecord.RevokedOn);
    FinishRecordDialog({FPerson, FNotes, FKind, FFrom, FTo, FFiledOn, FRevokedOn});
    // Connected after the stored kind has been set, so loading does not trigger it; the call below
    // writes the first hint.
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { UpdateInfo(); });
    UpdateInfo();
}

// Like the other Read methods, it keeps what has no control. It also runs on each change of the
// kind, through UpdateInfo.
TParentalConsent TfrmParentalConsent::ReadConsent() const
{
    TParentalConsent c = FRecord;
    c.PersonId = SelectedPersonId();
    const int kind = FKind->currentIndex();
    // With nothing selected the index is -1 and the kind from FRecord stays, so an invalid number
    // is never cast to the enum. The upper bound names one enumerator: a kind added after it would
    // be ignored here until the bound is moved.
    if (kind >= 0 && kind <= int(TParentalConsentKind::cnkTeacherExtraHours))
        c.Kind = static_cast<TParentalConsentKind>(kind);
    c.DateFrom = DateEditValue(FFrom);
    c.DateTo = DateEditValue(FTo);
    c.FiledOn = DateEditValue(FFiledOn);
    c.RevokedOn = DateEditValue(FRevokedOn);
    c.Notes = NotesText();
    return c;
}

// Takes the kind through ReadConsent and not from the list directly, so the range check applies
// here too and the hint always belongs to the kind that would be saved.
void TfrmParentalConsent::UpdateInfo()
{
    FInfo->setText(ParentalConsentKindHint(ReadConsent().Kind) + QStringLiteral(" Zgodę można cofnąć - wpisz dzień cofnięcia."));
}

// Follows the same path as the other dialogs. The kind is checked in its final form, after
// ReadConsent has settled it.
bool TfrmParentalConsent::DoSave()
{
    const TParentalConsent c = ReadConsent();
    return StoreRecord(FRecord, c, ValidateParentalConsent(c), FRights, &TParentalRightsRepository::SaveConsent);
}
