/*
 * Lets the user list, enter, price and delete employees' absences, and keep their yearly leave
 * balance with its corrections. The list window hands a record to an edit dialog by reference; the
 * dialog validates and saves it through the payroll repository, and the list then reloads from the
 * repository and finds the row again by its id. Pay and leave are computed by the repository,
 * while the static text and segment functions here turn its classified days into grid rows and
 * sentences. FLoading silences the change handlers while code fills controls, so it must be set
 * before a fill and cleared after it. Payroll errors end on the status line.
 */
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/contracts/windows/uContractFormParts.h"

#include "db/uAppDateText.h"
#include "db/uLogger.h"
#include "payroll/hr/uParentalRightsRepository.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/hr/uZ3Certificate.h"
#include "payroll/hr/uZ3Print.h"
#include "payroll/model/uParentalRights.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Column indexes of the four grids, in the order in which the columns are added. The first three
// grids address the row's key by column 0. Adding, removing or moving a column means changing the
// enum and the layout code together, otherwise values land under the wrong captions.
enum { abcId, abcPerson, abcKind, abcFrom, abcTo, abcDays, abcCertificate, abcPay, abcSickPay, abcNotes };
enum { lvcId, lvcPerson, lvcBaseDays, lvcWorkTime, lvcEntitlement, lvcEntitlementDays, lvcCarry, lvcAdjust, lvcUsed, lvcRemaining, lvcRemainingDays,
       lvcOnDemand, lvcRule };
enum { adcId, adcPerson, adcHours, adcDescription, adcCreatedBy, adcCreatedAt };
enum { pvcNo, pvcFrom, pvcTo, pvcDays, pvcPay, pvcRate, pvcBase, pvcDaily, pvcAmount };

const QString AbsencesTitle = QStringLiteral("Nieobecności");
const QString ViewOnlyText = QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian w kadrach (pracownicy i umowy o pracę).");
// The lowest year offered in the year lists of both the leave tab and the correction dialog.
constexpr int FirstListedYear = 2020;

// A day's cell, made once per distinct day of a load: a local date and time costs the C library's local-time
// conversion, and a year's absences share a few hundred days.
class TAbsenceDateCells {
public:
    // A zero date gives an empty cell. The value is returned as a copy, so a later insert that
    // rehashes the table cannot invalidate it.
    QVariant Of(TDateTime ADay)
    {
        if (ADay == 0)
            return QVariant();
        // The time of day is cut off first, so two moments of one day share an entry.
        const qint64 day = static_cast<qint64>(DateOf(ADay));
        if (const auto it = FCells.constFind(day); it != FCells.cend())
            return *it;
        return *FCells.insert(day, QVariant(ToQDateTime(DateOf(ADay))));
    }

private:
    QHash<qint64, QVariant> FCells;
};

// At most two decimals and no trailing zeros: 8.00 hours print as 8.
QString HoursText(Currency AHours) { return FormatFloat(QStringLiteral("0.##"), AHours.ToDouble()); }

// An empty editor reads as zero, so a cleared field and a typed 0 mean the same to the record.
Currency EditorMoney(const TNumberEdit* AEdit)
{
    const QVariant value = AEdit->Value();
    return value.isNull() ? Currency() : Currency::FromDouble(value.toDouble());
}

// From the year after the current one down to 2020; none before 2019.
QStringList LeaveYearItems(int ACurrentYear)
{
    QStringList years;
    for (int y = ACurrentYear + 1; y >= FirstListedYear; --y)
        years << QString::number(y);
    return years;
}

// The company's employees that have an employment contract (or are AKeepId), in the store's order.
TContractPersons PersonsWithContracts(TPayrollRepository& ARepository, qint32 ACompanyId, qint32 AKeepId)
{
    // Contracts are read once into a set of person ids, and the employees are then filtered
    // against it, so a person with several contracts appears once. AKeepId lets an absence already
    // entered keep its person in the combo even when that person has no contract.
    QSet<qint32> withContract;
    for (const TEmploymentContract& c : ARepository.GetContracts(ACompanyId, 0))
        withContract.insert(c.PersonId);
    TContractPersons persons;
    for (const TContractPerson& p : ARepository.GetEmployees(ACompanyId, true))
        if (withContract.contains(p.Id) || (AKeepId > 0 && p.Id == AKeepId))
            persons.append(p);
    return persons;
}

// The items keep the order of APersons. The dialogs rely on it: the combo's index is used directly
// as an index into the list of persons.
QStringList PersonItems(const TContractPersons& APersons)
{
    QStringList items;
    for (const TContractPerson& p : APersons)
        items << p.LastFirstName() + QStringLiteral(" (PESEL ") + p.Pesel + QLatin1Char(')');
    return items;
}

int PersonIndex(const TContractPersons& APersons, qint32 AId)
{
    return TRecordArrayHelper<TContractPerson>::IndexOf(APersons, AId);
}

// Sick pay is the employer's in either case; a benefit counts as paid here only when the company
// is the payer of benefits. Paid leave gives false, so callers that show its amount test for it
// separately.
bool PaidByPayer(TAbsencePay APay, bool APayerPays)
{
    return APay == TAbsencePay::apEmployer || (APay == TAbsencePay::apZus && APayerPays);
}

// The kinds for which the preview adds the sentence about the year's leave. It is wider than
// annual leave, because child care, force majeure and carer's leave have their own limits in that
// sentence.
bool IsLeaveKind(TAbsenceKind AKind)
{
    switch (AKind) {
    case TAbsenceKind::akLeave:
    case TAbsenceKind::akLeaveOnDemand:
    case TAbsenceKind::akChildCare:
    case TAbsenceKind::akForceMajeure:
    case TAbsenceKind::akCarerLeave:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- TfrmAbsence --------------------------------------------------------------------------------------------

TfrmAbsence::TfrmAbsence(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TAbsence& AAbsence,
                         const TPayrollAccess& AAccess)
    : TAppCodeForm(AOwner, AAbsence.Id != 0 ? QStringLiteral("Nieobecność") : QStringLiteral("Nowa nieobecność"),
                   AAbsence.PersonName.isEmpty() ? ACompany.ShortName : AAbsence.PersonName)
{
    // Checked before the layout is built, since building it already reads the employees from the
    // repository.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno nieobecności wymaga repozytorium kadr i płac."));
    FRepository = ARepository;
    FCompany = ACompany;
    FAbsence = AAbsence;
    FAccess = AAccess;
    FCanEdit = AAccess.CanEditEmployment();
    // Raised until the controls are filled, so that setting their values does not recompute the
    // preview for half-filled data.
    FLoading = true;
    BuildLayout();
    // An absence not yet saved has no id and so no saved notice. The text is fetched once here and
    // reused by UpdateInfo at each change.
    if (FAbsence.Id >= 1)
        FSourceText = AbsenceNoticeText(SavedAbsenceNotice(), *FRepository, FAbsence);
    FillControls();
    // These controls depend on the edit right alone. The remaining ones also depend on the kind
    // and the maternity variant, which is why UpdateFieldStates sets them, after FillControls has
    // chosen both.
    for (QWidget* w : std::initializer_list<QWidget*>{FPerson, FKind, FFrom, FTo, FCertificate, FBase, FNotes, FPriorProgram})
        w->setEnabled(FCanEdit);
    UpdateFieldStates();
    // The certificate and the notes get no handler: typing in them does not recompute the preview,
    // and Save reads them through ReadAbsence.
    for (TFilterComboBox* c : {FPerson, FKind, FMaternity, FOtherTitles})
        connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Changed(); });
    for (TDateEdit* d : {FFrom, FTo, FCompensation, FHospitalFrom, FHospitalTo})
        connect(d, &TDateEdit::DateChanged, this, [this] { Changed(); });
    for (TNumberEdit* n : {FBase, FOtherBenefit})
        connect(n, &TNumberEdit::ValueChanged, this, [this] { Changed(); });
    connect(FPriorProgram, &QCheckBox::toggled, this, [this] { Changed(); });
    FLoading = false;
    // The first computation is run by hand, because the handlers were not yet connected while the
    // controls were being filled.
    UpdatePreview();
    if (!FCanEdit)
        SetStatus(ViewOnlyText);
}

// Creates the controls and leaves them without the absence's values; FillControls must follow. The
// combos of kinds, maternity variants and other titles list their enum from 0 upwards, because
// reading and filling cast between the index and the enum value.
void TfrmAbsence::BuildLayout()
{
    resize(900, height());
    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* main = AddGroup(FTabs, QStringLiteral("Nieobecność"));
    FInfo = AddLabel(main, QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    FInfo->setWordWrap(true);
    SetControlVisible(FInfo, false);
    // The absence's own person is passed as the one to keep, so opening an old entry does not lose
    // its employee.
    FPersons = PersonsWithContracts(*FRepository, FCompany.Id, FAbsence.PersonId);
    FPerson = AddSearchCombo(main, QStringLiteral("Pracownik:"), PersonItems(FPersons));
    QStringList kinds;
    // The loop ends at akHealthLeave. A kind added to the enum after it would be missing from the
    // combo until this bound moves.
    for (int k = 0; k <= static_cast<int>(TAbsenceKind::akHealthLeave); ++k)
        kinds << AbsenceKindText(static_cast<TAbsenceKind>(k));
    FKind = AddCombo(main, QStringLiteral("Rodzaj:"), kinds);
    FKind->setToolTip(QStringLiteral("Nieobecności zapisuje się w pełnych dniach - także zwolnienie na badania lekarskie w ciąży (art. 185 § 2 "
                                     "KP; wynagrodzenie jak za urlop). Badanie w części dnia bez wpisu nieobecności albo jako cały dzień."));
    TLayoutGroup* dates = AddPanel(main, TLayoutDirection::Horizontal);
    FFrom = AddDate(dates, QStringLiteral("Od:"));
    FTo = AddDate(dates, QStringLiteral("Do:"));
    FCertificate = AddText(dates, QStringLiteral("Zaświadczenie (seria i numer):"), 30, 140);
    TLayoutGroup* hospital = AddPanel(main, TLayoutDirection::Horizontal);
    FHospitalFrom = AddDate(hospital, QStringLiteral("Pobyt w szpitalu od:"));
    FHospitalTo = AddDate(hospital, QStringLiteral("do:"));
    FPriorProgram = AddCheck(hospital, QStringLiteral("Rozliczona w poprzednim programie"));
    FPriorProgram->setToolTip(
        QStringLiteral("Nieobecność sprzed rozliczeń umowy w programie (umowa - „W programie od”): do świadectwa pracy, Z-3 i ciągłości "
                       "zwolnień, bez kwot i limitów urlopu (urlop przed przejściem - „Dane z poprzedniego programu”). Niezdolność w "
                       "roku przejścia - zamiast liczby dni wynagrodzenia chorobowego z tych danych."));
    FBase = AddNumber(main, QStringLiteral("Podstawa wymiaru wpisana ręcznie (0 - wyliczana z list płac; np. dane z poprzedniego programu):"), 2,
                      120);
    QStringList variants;
    for (int m = 0; m <= static_cast<int>(TMaternityLeave::mlPaternity); ++m)
        variants << MaternityLeaveText(static_cast<TMaternityLeave>(m));
    FMaternity = AddCombo(main, QStringLiteral("Urlop z zasiłkiem macierzyńskim (stawka zasiłku):"), variants, 420);
    FCompensation = AddDate(main, QStringLiteral("Wniosek o wyrównanie do 100% z dnia:"));
    FCompensation->setToolTip(
        QStringLiteral("Art. 31 ust. 4 ustawy zasiłkowej: gdy w pierwszym roku życia dziecka nie wykorzystano ani jednego dnia zasiłku za "
                       "urlop rodzicielski - jednorazowe wyrównanie zasiłku za urlop macierzyński 81,5% do 100%, na wniosek; płatnik "
                       "zasiłków wypłaca je na liście płac za miesiąc wniosku."));
    QStringList titles;
    for (int t = 0; t <= static_cast<int>(TMaternityOtherTitles::motOtherPayer); ++t)
        titles << MaternityOtherTitlesText(static_cast<TMaternityOtherTitles>(t));
    FOtherTitles = AddCombo(main, QStringLiteral("Zasiłek macierzyński z kilku tytułów:"), titles, 420);
    FOtherTitles->setToolTip(
        QStringLiteral("Podwyższenie do kwoty świadczenia rodzicielskiego liczy się od łącznej kwoty zasiłków po zaliczce i wypłaca je jeden "
                       "płatnik - wskazany przez ubezpieczonego (oświadczenie), a gdy jednym z płatników jest ZUS - ZUS."));
    FOtherBenefit = AddNumber(main, QStringLiteral("Zasiłek z innych tytułów po zaliczce (miesięcznie):"), 2, 110);
    FOtherBenefit->setToolTip(QStringLiteral("Kwota z zaświadczeń pozostałych płatników zasiłku (za miesiąc, po zaliczce na podatek)."));
    FNotes = AddMemo(main, QStringLiteral("Uwagi:"), 30);

    TLayoutGroup* preview = AddGroup(FTabs, QStringLiteral("Wyliczenie"));
    // The keyed grid brings the ordinal column itself, index pvcNo. The columns added below must
    // follow the rest of the pvc order.
    FPreview = AddKeyedListGrid(this, preview, 160, QStringLiteral("Lp."));
    AddGridDateColumn(FPreview, QStringLiteral("Od"), 90);
    AddGridDateColumn(FPreview, QStringLiteral("Do"), 90);
    AddGridColumn(FPreview, QStringLiteral("Dni"), TGridValueType::Integer, 50);
    AddGridColumn(FPreview, QStringLiteral("Świadczenie"), TGridValueType::String, 220);
    SetColumnDisplayFormat(AddGridColumn(FPreview, QStringLiteral("%"), TGridValueType::Currency, 50), QStringLiteral("0.##"));
    for (const char16_t* caption : {u"Podstawa", u"Za dzień (urlop - za godz.)", u"Kwota (pracodawca)"})
        SetColumnDisplayFormat(AddGridColumn(FPreview, QString::fromUtf16(caption), TGridValueType::Currency, 110), QStringLiteral(",0.00"));
    FSummary = AddLabel(preview, QString(), true);
    FSummary->setWordWrap(true);
    // Save decides by its result: false after a missing right, a failed validation or a repository
    // error.
    AddEntryFooter(FCanEdit, [this] { return Save(); });
}

// The counterpart of ReadAbsence: a field edited in this window has to appear in both, otherwise
// an edit is lost or an old value is written back. It runs while FLoading is set.
void TfrmAbsence::FillControls()
{
    FPerson->setCurrentIndex(PersonIndex(FPersons, FAbsence.PersonId));
    FKind->setCurrentIndex(static_cast<int>(FAbsence.Kind));
    SetDateEditValue(FFrom, FAbsence.DateFrom);
    SetDateEditValue(FTo, FAbsence.DateTo);
    FCertificate->setText(FAbsence.Certificate);
    SetDateEditValue(FHospitalFrom, FAbsence.HospitalFrom);
    SetDateEditValue(FHospitalTo, FAbsence.HospitalTo);
    FBase->SetValue(FAbsence.ManualBase.ToDouble());
    FMaternity->setCurrentIndex(static_cast<int>(FAbsence.MaternityLeave));
    SetDateEditValue(FCompensation, FAbsence.CompensationRequest);
    FOtherTitles->setCurrentIndex(static_cast<int>(FAbsence.OtherTitles));
    FOtherBenefit->SetValue(FAbsence.OtherBenefit.ToDouble());
    FNotes->setPlainText(FAbsence.Notes);
    FPriorProgram->setChecked(FAbsence.PriorProgram);
}

// The form works on its own copy, so a cancelled dialog leaves the caller's absence untouched. On
// acceptance the caller receives the record that Save stored in the form.
bool TfrmAbsence::Execute(TPayrollRepository* ARepository, const TCompany& ACompany, TAbsence& AAbsence, const TPayrollAccess& AAccess)
{
    TfrmAbsence form(nullptr, ARepository, ACompany, AAbsence, AAccess);
    if (form.exec() != QDialog::Accepted)
        return false;
    AAbsence = form.Absence();
    return true;
}

// One provider for the whole program, empty until another module assigns it through the returned
// reference. It comments on an absence as saved, and is used both here and in the question before
// a deletion.
TAbsenceNoticeFunc& TfrmAbsence::SavedAbsenceNotice()
{
    static TAbsenceNoticeFunc provider;
    return provider;
}

// A separate provider, asked about the values now in the editors instead of the saved ones.
TAbsenceNoticeFunc& TfrmAbsence::EditedAbsenceNotice()
{
    static TAbsenceNoticeFunc provider;
    return provider;
}

// Calls another module's provider and returns its text without surrounding blanks, so a text of
// spaces counts as none. No provider also gives an empty text.
QString TfrmAbsence::AbsenceNoticeText(const TAbsenceNoticeFunc& AProvider, TPayrollRepository& ARepository, const TAbsence& AAbsence)
{
    if (!AProvider)
        return {};
    try {
        return AProvider(ARepository, AAbsence).trimmed();
    } catch (const std::exception& e) {
        // Another module's comment must never stop the absence's work: logged, and no text.
        const auto* ours = dynamic_cast<const Exception*>(&e);
        // The program's own exceptions carry a Message; other standard ones leave the pointer null
        // and their what() is read as UTF-8.
        LogErrorFmt(QStringLiteral("Okno nieobecności - informacja innego modułu (nieobecność %d) nie powiodła się: %s"), AAbsence.Id,
                    ours ? ours->Message() : QString::fromUtf8(e.what()));
        return {};
    }
}

// In view-only mode the person combo is disabled, so no control is named for the focus.
QWidget* TfrmAbsence::InitialFocus() { return FCanEdit ? static_cast<QWidget*>(FPerson) : nullptr; }

QTabWidget* TfrmAbsence::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

// Shared handler of the fields that influence the calculation. The field states come first, then
// the whole preview is recomputed, without comparing it to the previous one.
void TfrmAbsence::Changed()
{
    if (FLoading)
        return;
    UpdateFieldStates();
    UpdatePreview();
}

// Narrows the editors step by step: maternity opens the variant, a maternal variant opens the
// other titles, and the title paid by this payer opens the other benefit's amount. The request for
// compensation needs one particular variant, mlMaternityAll. Hospital dates need an incapacity.
// Disabling clears no value: ReadAbsence reads disabled editors too and passes the result through
// NormalizeAbsence.
void TfrmAbsence::UpdateFieldStates()
{
    // A combo without a choice has index -1, which would not be a valid enum value; it is taken as
    // the first one.
    const auto kind = static_cast<TAbsenceKind>(std::max(0, FKind->currentIndex()));
    const auto variant = static_cast<TMaternityLeave>(std::max(0, FMaternity->currentIndex()));
    const bool maternity = FCanEdit && kind == TAbsenceKind::akMaternity;
    FMaternity->setEnabled(maternity);
    FCompensation->setEnabled(maternity && variant == TMaternityLeave::mlMaternityAll);
    const bool titles = maternity && MaternityLeaveIsMaternal(variant);
    FOtherTitles->setEnabled(titles);
    FOtherBenefit->setEnabled(titles && std::max(0, FOtherTitles->currentIndex()) == static_cast<int>(TMaternityOtherTitles::motThisPayer));
    const bool incapacity = FCanEdit && AbsenceKindIsIncapacity(kind);
    FHospitalFrom->setEnabled(incapacity);
    FHospitalTo->setEnabled(incapacity);
}

// Starts from the stored record, so what has no editor, such as the id, survives the edit. Without
// a chosen employee the person id is 0 and the name empty. Both the preview and Save read through
// this method, so they work on the same normalized values.
TAbsence TfrmAbsence::ReadAbsence() const
{
    TAbsence a = FAbsence;
    a.CompanyId = FCompany.Id;
    const int person = FPerson->currentIndex();
    const bool chosen = person >= 0 && person < FPersons.size();
    a.PersonId = chosen ? FPersons[person].Id : 0;
    a.PersonName = chosen ? FPersons[person].LastFirstName() : QString();
    a.Kind = static_cast<TAbsenceKind>(std::max(0, FKind->currentIndex()));
    a.MaternityLeave = static_cast<TMaternityLeave>(std::max(0, FMaternity->currentIndex()));
    a.OtherTitles = static_cast<TMaternityOtherTitles>(std::max(0, FOtherTitles->currentIndex()));
    a.DateFrom = DateEditValue(FFrom);
    a.DateTo = DateEditValue(FTo);
    a.HospitalFrom = DateEditValue(FHospitalFrom);
    a.HospitalTo = DateEditValue(FHospitalTo);
    a.CompensationRequest = DateEditValue(FCompensation);
    a.Certificate = FCertificate->text();
    a.Notes = FNotes->toPlainText();
    a.PriorProgram = FPriorProgram->isChecked();
    a.ManualBase = EditorMoney(FBase);
    a.OtherBenefit = EditorMoney(FOtherBenefit);
    return NormalizeAbsence(a);
}

void TfrmAbsence::UpdatePreview()
{
    // Cleared first, so that after a failed calculation the grid and the summary do not show the
    // previous absence's days.
    FDays.clear();
    FPayerPays = false;
    const TAbsence absence = ReadAbsence();
    try {
        // The two reads fail separately. If the days cannot be computed the list stays empty; if
        // only the payer cannot be read, the days remain and benefits are treated as not paid by
        // the company.
        FDays = FRepository->PreviewAbsence(absence);
        if (absence.DateFrom != 0)
            FPayerPays = FRepository->BenefitsPayer(FCompany.Id, YearOfDay(absence.DateFrom)).PayerPays;
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
    }
    FSegments = Segments(FDays, FPayerPays);
    FPreview->BeginUpdate();
    SetGridRowCount(FPreview, static_cast<int>(FSegments.size()));
    for (int i = 0; i < FSegments.size(); ++i) {
        const TAbsenceSegment& s = FSegments[i];
        QString pay;
        // The order matters: a day off explains itself before its pay is considered, and a
        // hospital stay is named before the general wording. Exhausted rehabilitation has its own
        // text, because the plain wording for apExhausted is shared with sickness.
        if (s.DayOff)
            pay = QStringLiteral("dzień wolny według rozkładu - nie jest dniem urlopu");
        else if (s.Hospital)
            pay = AbsencePayText(s.Pay) + QStringLiteral(" - pobyt w szpitalu");
        else if (s.Rehabilitation && s.Pay == TAbsencePay::apExhausted)
            pay = QStringLiteral("po 12 miesiącach świadczenia rehabilitacyjnego - bez świadczenia");
        else
            pay = AbsencePayText(s.Pay);
        // The base is shown where the company pays, the amounts also for paid leave on a working
        // day. Other cells are left empty instead of showing 0, for example the amount of a
        // benefit paid by ZUS.
        const bool byPayer = PaidByPayer(s.Pay, FPayerPays);
        const bool amounts = (byPayer || s.Pay == TAbsencePay::apPaidLeave) && !s.DayOff;
        SetGridValue(FPreview, i, pvcNo, i + 1);
        SetGridDate(FPreview, i, pvcFrom, s.DateFrom);
        SetGridDate(FPreview, i, pvcTo, s.DateTo);
        SetGridValue(FPreview, i, pvcDays, s.Days);
        SetGridValue(FPreview, i, pvcPay, pay);
        SetGridValue(FPreview, i, pvcRate, s.Rate > Currency() ? QVariant::fromValue(s.Rate) : QVariant());
        SetGridValue(FPreview, i, pvcBase, byPayer ? QVariant::fromValue(s.Base) : QVariant());
        SetGridValue(FPreview, i, pvcDaily, amounts ? QVariant::fromValue(s.DailyPay) : QVariant());
        SetGridValue(FPreview, i, pvcAmount, amounts ? QVariant::fromValue(s.Amount) : QVariant());
    }
    FPreview->EndUpdate();
    QString summary = FDays.isEmpty() ? QStringLiteral("Wybierz pracownika i dni nieobecności - wyliczenie pojawi się tutaj.")
                                      : SummaryText(FDays, FPayerPays);
    // The balance is taken for the year of the first day, so an absence from 30 December to 3
    // January shows the leave of the earlier year. The test for empty days also protects first().
    if (!FDays.isEmpty() && IsLeaveKind(absence.Kind)) {
        try {
            const TLeaveYear leave = FRepository->PreviewLeaveYear(absence, YearOfDay(FDays.first().Date));
            summary += QLatin1Char(' ') + LeaveText(leave);
        } catch (const EPayrollError& e) {
            SetStatus(e.Message(), true);
        }
    }
    FSummary->setText(summary);
    // Run last, because the notice depends on the same edited values and must follow each
    // recomputation.
    UpdateInfo();
}

// Joins up to three texts in a fixed order: the saved absence's notice, the notice on the edited
// values and the explanation of prenatal examinations. The label disappears when all are empty.
void TfrmAbsence::UpdateInfo()
{
    const TAbsence absence = ReadAbsence();
    QStringList parts;
    if (!FSourceText.isEmpty())
        parts << FSourceText;
    // The other module is asked only about a complete entry: a person, a start and an end not
    // before it. During typing this spares it half-entered ranges.
    if (absence.PersonId > 0 && absence.DateFrom > 0 && DateOf(absence.DateTo) >= absence.DateFrom) {
        const QString edited = AbsenceNoticeText(EditedAbsenceNotice(), *FRepository, absence);
        if (!edited.isEmpty())
            parts << edited;
    }
    if (absence.Kind == TAbsenceKind::akPrenatalExam)
        parts << PrenatalExamText(FRepository, absence);
    const QString text = parts.join(QLatin1Char(' '));
    FInfo->setText(text);
    FInfo->setToolTip(text);
    SetControlVisible(FInfo, !text.isEmpty());
}

// Zero hours mean a day off only for paid leave and carer's leave, which are granted on scheduled
// working days. A sick day with zero hours still counts as a day of absence.
bool TfrmAbsence::IsDayOff(const TAbsenceDay& ADay)
{
    return (AbsenceKindIsPaidLeave(ADay.Kind) || ADay.Kind == TAbsenceKind::akCarerLeave) && ADay.Hours <= Currency();
}

// Leave counts the days that take leave, other kinds count calendar days with both ends. From
// Friday to Monday with a free weekend, leave gives 2 and sickness 4. Leave whose days are not
// classified falls back to the calendar count. A missing start or an end before the start gives 0.
int TfrmAbsence::DaysCount(const TAbsence& AAbsence, const TAbsenceDays& ADays)
{
    if ((AbsenceKindIsPaidLeave(AAbsence.Kind) || AAbsence.Kind == TAbsenceKind::akCarerLeave) && !ADays.isEmpty())
        return static_cast<int>(std::count_if(ADays.begin(), ADays.end(), [](const TAbsenceDay& d) { return !IsDayOff(d); }));
    if (AAbsence.DateFrom == 0 || DateOf(AAbsence.DateFrom) > DateOf(AAbsence.DateTo))
        return 0;
    // Dates are floating-point day numbers, so the difference is rounded, not truncated. From the
    // 10th to the 14th it is 4, plus 1 for the first day.
    return static_cast<int>(std::lround(DateOf(AAbsence.DateTo) - DateOf(AAbsence.DateFrom))) + 1;
}

// Folds the classified days into runs for the preview grid, comparing each day with the last run
// only, so the days must come in date order. Three consecutive sick days at 100.00 become one run
// of 3 days and 300.00; a gap or another rate starts a new one.
TAbsenceSegments TfrmAbsence::Segments(const TAbsenceDays& ADays, bool APayerPays)
{
    TAbsenceSegments result;
    for (const TAbsenceDay& d : ADays) {
        const bool byPayer = PaidByPayer(d.Pay, APayerPays);
        const bool dayOff = IsDayOff(d);
        // Decides whether the day's money is shown at all. A hidden amount is replaced by zero,
        // which also lets such days join in one run whatever their DailyPay says.
        const bool shown = (byPayer || d.Pay == TAbsencePay::apPaidLeave) && !dayOff;
        const Currency amount = shown ? d.DailyPay : Currency();
        const bool rated = d.Pay == TAbsencePay::apEmployer || d.Pay == TAbsencePay::apZus || d.Pay == TAbsencePay::apPaidLeave;
        const Currency rate = rated && !dayOff ? d.Rate : Currency();
        const bool rehabilitation = d.Kind == TAbsenceKind::akRehabilitation;
        const TDateTime day = DateOf(d.Date);
        if (!result.isEmpty()) {
            TAbsenceSegment& last = result.last();
            // Equal daily pay is required except for paid leave. There the daily pay follows the
            // scheduled hours, so an 8-hour and a 12-hour day at one percentage may still share a
            // run, and their differing amounts are added up.
            if (day == last.DateTo + 1 && d.Pay == last.Pay && dayOff == last.DayOff && d.Hospital == last.Hospital && rate == last.Rate &&
                rehabilitation == last.Rehabilitation && (d.Pay == TAbsencePay::apPaidLeave || last.DailyPay == amount)) {
                last.DateTo = day;
                ++last.Days;
                last.Amount += amount;
                continue;
            }
        }
        TAbsenceSegment s;
        s.DateFrom = s.DateTo = day;
        s.Days = 1;
        s.Pay = d.Pay;
        s.DayOff = dayOff;
        s.Hospital = d.Hospital;
        s.Rehabilitation = rehabilitation;
        s.Rate = rate;
        s.Base = byPayer ? d.Base : Currency();
        // For paid leave this field holds the rate of an hour and not of a day, as the grid's
        // caption says. That is the second reason why the condition above does not compare it with
        // the day's amount.
        s.DailyPay = byPayer ? d.DailyPay : (d.Pay == TAbsencePay::apPaidLeave && !dayOff ? d.HourRate : Currency());
        s.Amount = amount;
        result.append(s);
    }
    return result;
}

QString TfrmAbsence::PayText(const TAbsenceDays& ADays)
{
    // The days counted by pay in one pass: the list words this for every absence it shows.
    constexpr int pays = static_cast<int>(TAbsencePay::apPaidLeave) + 1;
    int counts[pays] = {};
    int off = 0;
    for (const TAbsenceDay& d : ADays) {
        // A day off is counted apart and skips the pay count, so no day is reported twice.
        if (IsDayOff(d))
            ++off;
        else if (const int p = static_cast<int>(d.Pay); p >= 0 && p < pays)
            ++counts[p];
    }
    QStringList parts;
    // The parts follow the enum's order, not the order of the days, and pays without days are left
    // out.
    for (int p = 0; p < pays; ++p)
        if (counts[p] > 0)
            parts << AbsencePayText(static_cast<TAbsencePay>(p)) + QLatin1Char(' ') + DaysText(counts[p]);
    if (off > 0)
        parts << QStringLiteral("dni wolne według rozkładu (bez urlopu) ") + DaysText(off);
    return parts.join(QStringLiteral("; "));
}

// Collects counts and sums in one pass, then adds a sentence for each figure that is not zero. An
// empty list gives an empty text. The sentences depend on the days passed in, so the text covers
// one absence.
QString TfrmAbsence::SummaryText(const TAbsenceDays& ADays, bool APayerPays)
{
    if (ADays.isEmpty())
        return {};
    QStringList s;
    // Pointers into ADays, valid because the list is not changed during the call. They are set
    // together with the count, so a count above 0 guarantees that both can be read below.
    const TAbsenceDay* firstEmployer = nullptr;
    const TAbsenceDay* lastEmployer = nullptr;
    int employer = 0, benefit = 0, waiting = 0, exhausted = 0, rehabExhausted = 0, off = 0, maxBenefitDay = 0;
    Currency employerPay, benefitPay;
    TDateTime request = 0;
    TMaternityOtherTitles titles = TMaternityOtherTitles::motNone;
    for (const TAbsenceDay& d : ADays) {
        switch (d.Pay) {
        case TAbsencePay::apEmployer:
            ++employer;
            employerPay += d.DailyPay;
            if (!firstEmployer)
                firstEmployer = &d;
            lastEmployer = &d;
            break;
        case TAbsencePay::apZus:
            ++benefit;
            benefitPay += d.DailyPay;
            break;
        case TAbsencePay::apWaiting:
            ++waiting;
            break;
        case TAbsencePay::apExhausted:
            // The two are kept apart because their limits differ: 12 months for rehabilitation and
            // the benefit period for sickness, each with its own sentence.
            ++(d.Kind == TAbsenceKind::akRehabilitation ? rehabExhausted : exhausted);
            break;
        default:
            break;
        }
        // Both values are repeated on the days of one absence; the last one that is set wins.
        if (d.Kind == TAbsenceKind::akMaternity) {
            if (d.CompensationRequest != 0)
                request = d.CompensationRequest;
            if (d.OtherTitles != TMaternityOtherTitles::motNone)
                titles = d.OtherTitles;
        }
        maxBenefitDay = std::max(maxBenefitDay, static_cast<int>(d.BenefitDay));
        off += IsDayOff(d) ? 1 : 0;
    }
    // The base and its rule are those of the first paid day, and the day numbers run from the
    // first to the last. Four days beginning with the 12th of the year print as days 12-15, under
    // the year of the last day.
    if (employer > 0)
        s << Format(QStringLiteral("Wynagrodzenie chorobowe: %s, %s; podstawa %s - %s. W %d r. to dni %d-%d wynagrodzenia chorobowego (limit 33 "
                                   "dni, po roku ukończenia 50 lat - 14; z dniami u poprzednich pracodawców)."),
                    DaysText(employer), FormatZloty(employerPay), FormatZloty(firstEmployer->Base), firstEmployer->BaseRule,
                    YearOfDay(lastEmployer->Date), firstEmployer->EmployerDay, lastEmployer->EmployerDay);
    // The money is stated only when the company pays the benefit. When ZUS pays, the sentence
    // gives the days and what has to be sent there.
    if (benefit > 0 && APayerPays)
        s << Format(QStringLiteral("Zasiłek wypłaca płatnik zasiłków (ponad 20 ubezpieczonych) na liście płac: %s, %s (potrącany ze składek w DRA)."),
                    DaysText(benefit), FormatZloty(benefitPay));
    else if (benefit > 0)
        s << Format(QStringLiteral("Zasiłek wypłaca ZUS: %s - przekaż do ZUS zaświadczenie płatnika (Z-3) albo wniosek."), DaysText(benefit));
    if (waiting > 0)
        s << Format(QStringLiteral("Okres wyczekiwania (30 dni ubezpieczenia chorobowego): %s bez wynagrodzenia chorobowego i zasiłku."),
                    DaysText(waiting));
    if (exhausted > 0)
        s << Format(QStringLiteral("Po okresie zasiłkowym: %s bez zasiłku chorobowego (możliwe świadczenie rehabilitacyjne z ZUS)."),
                    DaysText(exhausted));
    if (rehabExhausted > 0)
        s << Format(QStringLiteral("Świadczenie rehabilitacyjne przysługuje najwyżej 12 miesięcy (art. 18 ust. 2 ustawy zasiłkowej): %s bez "
                                   "świadczenia."),
                    DaysText(rehabExhausted));
    // The doubled percent sign prints one; a single one would be read by Format as the start of an
    // argument.
    if (request != 0)
        s << Format(QStringLiteral("Wniosek o wyrównanie zasiłku za urlop macierzyński do 100%% (art. 31 ust. 4) z dnia %s: %s"), DateToText(request),
                    APayerPays ? QStringLiteral("płatnik zasiłków wypłaca wyrównanie na liście płac za miesiąc wniosku (bez wyrównania, gdy w "
                                                "roku od początku urlopu jest dzień urlopu rodzicielskiego).")
                               : QStringLiteral("zasiłek wypłaca ZUS - wniosek o wyrównanie składa się w ZUS."));
    if (titles == TMaternityOtherTitles::motThisPayer)
        s << QStringLiteral("Zasiłek także z innych tytułów - podwyższenie do kwoty świadczenia rodzicielskiego wypłaca ten płatnik, od łącznej "
                            "kwoty zasiłków po zaliczce (art. 31 ust. 3a).");
    else if (titles == TMaternityOtherTitles::motOtherPayer)
        s << QStringLiteral("Zasiłek także z innych tytułów - podwyższenie wypłaca inny płatnik albo ZUS (tu bez podwyższenia).");
    // The highest number reached is reported, which is how far the benefit period has been used by
    // the end of these days.
    if (maxBenefitDay > 0)
        s << Format(QStringLiteral("Okres zasiłkowy (182 dni, w ciąży 270): do dnia %d."), maxBenefitDay);
    if (off > 0)
        s << Format(QStringLiteral("Dni wolne według rozkładu czasu pracy (%s) nie są dniami urlopu - urlopu udziela się w dni pracy, w godzinach "
                                   "z rozkładu (art. 154¹ KP)."),
                    DaysText(off));
    return s.join(QLatin1Char(' '));
}

// Returns the general rule, and adds a warning when some of the days are outside a recorded
// pregnancy. Without a repository, a person or a valid range the rule alone is returned, so it can
// be shown while the entry is still incomplete.
QString TfrmAbsence::PrenatalExamText(TPayrollRepository* ARepository, const TAbsence& AAbsence)
{
    QString text = QStringLiteral("Zwolnienie na badania lekarskie w ciąży, których nie można przeprowadzić poza godzinami pracy - wynagrodzenie "
                                  "jak za urlop (art. 185 § 2 KP); nieobecność obejmuje pełne dni.");
    const TDateTime from = DateOf(AAbsence.DateFrom);
    const TDateTime to = DateOf(AAbsence.DateTo);
    if (!ARepository || AAbsence.PersonId <= 0 || from <= 0 || to < from)
        return text;
    // The person's data is read once and then asked about each day.
    TParentalRightsRepository parental(ARepository);
    const TParentalData data = parental.PersonData(AAbsence.PersonId);
    int notPregnant = 0;
    // Both ends are whole days and both are checked. With five days and a pregnancy recorded from
    // the third, the warning names 2.
    for (TDateTime day = from; day <= to; day += 1)
        notPregnant += data.StatusOn(day).Pregnant ? 0 : 1;
    if (notPregnant > 0)
        text += Format(QStringLiteral(" Uwaga: pracownica nie ma okresu ciąży w %d dniach nieobecności - wpisz ciążę w oknie „Uprawnienia "
                                      "rodzicielskie”."),
                       notPregnant);
    return text;
}

// Words one year's balance. A year without employment ends with a short sentence, as its figures
// would mean nothing. The second part is added once hours or days of child care, force majeure or
// carer's leave have been used.
QString TfrmAbsence::LeaveText(const TLeaveYear& ALeave)
{
    if (!ALeave.Employed)
        return Format(QStringLiteral("W %d r. pracownik nie ma umowy o pracę."), ALeave.Year);
    QString text = Format(QStringLiteral("Urlop wypoczynkowy %d: do wykorzystania %s godz. (wymiar %s - %s; zaległy %s; korekty %s), wykorzystano z "
                                         "tą nieobecnością %s godz., pozostało %s godz. (%s dni); na żądanie %d z %d dni."),
                          ALeave.Year, HoursText(ALeave.AvailableHours()), HoursText(ALeave.EntitlementHours), ALeave.Rule,
                          HoursText(ALeave.CarryHours), HoursText(ALeave.AdjustHours), HoursText(ALeave.UsedHours),
                          HoursText(ALeave.RemainingHours()), HoursText(ALeave.HoursToDays(ALeave.RemainingHours())), ALeave.OnDemandDays, 4);
    if (ALeave.ChildCareHours > Currency() || ALeave.ForceMajeureHours > Currency() || ALeave.CarerDays > 0)
        text += Format(QStringLiteral(" Opieka nad dzieckiem: %s z 16 godz.; siła wyższa: %s z 16 godz.; urlop opiekuńczy: %d z 5 dni."),
                       HoursText(ALeave.ChildCareHours), HoursText(ALeave.ForceMajeureHours), ALeave.CarerDays);
    return text;
}

// Validates before writing, so a wrong entry is explained without touching the database. Every
// failure returns false and, beyond the missing right, puts its reason on the status line.
bool TfrmAbsence::Save()
{
    if (!FCanEdit)
        return false;
    TAbsence a = ReadAbsence();
    const TAbsenceValidationResult check = ValidateAbsence(a);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        return false;
    }
    try {
        FRepository->SaveAbsence(a, FAccess.UserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Taken over only after a successful write, because Execute returns this record to the list.
    FAbsence = a;
    return true;
}

// ---- TfrmLeaveAdjustment ------------------------------------------------------------------------------------

TfrmLeaveAdjustment::TfrmLeaveAdjustment(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                                         const TLeaveAdjustment& AAdjustment, const QString& AUserName)
    : TAppRecordDialogOf(AOwner, QStringLiteral("Korekta urlopu"), ACompany.ShortName, AAdjustment, AUserName, true)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno korekty urlopu wymaga repozytorium kadr i płac."));
    FRepository = ARepository;
    // The company is forced from the window's context, whatever the passed record holds.
    FRecord.CompanyId = ACompany.Id;
    resize(620, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Korekta"));
    // No person is kept beyond those with a contract, so a correction can be entered only for
    // them.
    FPersons = PersonsWithContracts(*FRepository, ACompany.Id, 0);
    FPerson = AddSearchCombo(group, QStringLiteral("Pracownik:"), PersonItems(FPersons));
    const QStringList years = LeaveYearItems(YearOfDay(Date()));
    FYear = AddCombo(group, QStringLiteral("Rok:"), years, 90);
    FHours = AddNumber(group, QStringLiteral("Godziny (ujemne - zmniejszenie; dzień pełnego etatu - 8 godz.):"), 2, 100);
    FDescription = AddText(group, QStringLiteral("Opis:"), 200);
    QLabel* info = AddLabel(Body(),
                            QStringLiteral("Np. urlop zaległy z lat przed ewidencją w programie (+), urlop wykorzystany u poprzedniego pracodawcy "
                                           "ponad wymiar proporcjonalny (-), urlop dodatkowy (np. orzeczenie o niepełnosprawności, +)."),
                            true);
    info->setWordWrap(true);
    FinishRecordDialog();

    FPerson->setCurrentIndex(PersonIndex(FPersons, FRecord.PersonId));
    // A new record has year 0 and starts with the current one. A year missing from the list leaves
    // the combo without a choice, which ReadAdjustment then reads as 0.
    const int year = FRecord.Year != 0 ? FRecord.Year : YearOfDay(Date());
    FYear->setCurrentIndex(static_cast<int>(years.indexOf(QString::number(year))));
    FHours->SetValue(FRecord.Hours.ToDouble());
    FDescription->setText(FRecord.Description);
}

QWidget* TfrmLeaveAdjustment::InitialFocus() { return FPerson; }

// Copies the record first, so the company and the other fields without an editor are kept. An
// employee not chosen and a year that is no number both become 0.
TLeaveAdjustment TfrmLeaveAdjustment::ReadAdjustment() const
{
    TLeaveAdjustment a = FRecord;
    const int person = FPerson->currentIndex();
    a.PersonId = person >= 0 && person < FPersons.size() ? FPersons[person].Id : 0;
    bool ok = false;
    const int year = FYear->currentText().toInt(&ok);
    a.Year = ok ? year : 0;
    a.Hours = EditorMoney(FHours);
    a.Description = FDescription->text().trimmed();
    return a;
}

// The record is replaced after the write has succeeded; a payroll error leaves it as it was and
// shows the message.
bool TfrmLeaveAdjustment::DoSave()
{
    TLeaveAdjustment a = ReadAdjustment();
    try {
        FRepository->AddLeaveAdjustment(a, UserName());
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FRecord = a;
    return true;
}

// ---- TfrmAbsences -------------------------------------------------------------------------------------------

TfrmAbsences::TfrmAbsences(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                           TDateTime AToday)
    : TAppCodeForm(AOwner, AbsencesTitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()))
{
    // Thrown before the first use of the repository, which the load at the end of this constructor
    // would otherwise reach.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno nieobecności wymaga repozytorium kadr i płac."));
    FRepository = ARepository;
    FCompany = ACompany;
    FAccess = AAccess;
    // A caller may fix the day: it then drives the date filter, the starting leave year and the
    // dates of a new absence. Zero takes the system date. The time is cut off.
    FToday = AToday == 0 ? Date() : DateOf(AToday);
    FCanEdit = AAccess.CanEditEmployment();
    // The dialogs, the question, the import and the printout are called through replaceable
    // functions. The methods below test most of them before a call, and the window can be driven
    // without opening anything modal.
    Editor = [this](TAbsence& AAbsence) { return TfrmAbsence::Execute(FRepository, FCompany, AAbsence, FAccess); };
    AdjustmentEditor = [this](TLeaveAdjustment& AAdjustment) {
        return TfrmLeaveAdjustment::Execute(FRepository, FCompany, AAdjustment, FAccess.UserName);
    };
    // The global function needs the leading colons, because the member of the same name hides it
    // here.
    Confirm = [](const QString& AText) { return ::Confirm(AText, AbsencesTitle, false, QStringLiteral("Usuń")); };
    // The importer is looked up at the moment of the click, so a module that registers it after
    // this window was created still works. Without one the result is false, the same as a
    // cancelled import.
    EzlaImporter = [this] {
        const TAbsenceEzlaImportFunc& import = DefaultEzlaImporter();
        return import ? import(*FRepository, FCompany, FAccess) : false;
    };
    ShowDocument = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    resize(1200, 600);
    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);

    TLayoutGroup* absences = AddGroup(FTabs, QStringLiteral("Nieobecności"));
    TLayoutGroup* tools = AddPanel(absences, TLayoutDirection::Flow);
    FAddButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddAbsence(); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditAbsence(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteAbsence(); });
    FRefreshButton = AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAbsences(0); });
    FImportButton = AddButton(tools, QStringLiteral("Import e-ZLA z ZUS..."), TAppIcon::aiDownload, [this] { ImportEzla(); });
    FZ3Button = AddButton(tools, QStringLiteral("Zaświadczenie Z-3..."), TAppIcon::aiPrint, [this] { PrintZ3(); });
    TLayoutGroup* filters = TAppDateRangeFilter::AddPanel(absences);
    FDateFilter = new TAppDateRangeFilter(this, filters, QStringLiteral("Dzień nieobecności:"), drpThisYear, {}, FToday);
    // The summary is a long sentence: its own wrapped line under the filters, so it is never cut.
    FSummary = AddLabel(absences, QString(), true);
    FSummary->setWordWrap(true);
    // This grid brings its own id column, index abcId; the captions below begin at abcPerson.
    FView = AddRecordListGrid(this, absences, 320);
    FGridSearch = new TAppGridSearch(this, filters, {FView}, 200);
    AddGridColumn(FView, QStringLiteral("Pracownik"), TGridValueType::String, 180);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 220);
    AddGridDateColumn(FView, QStringLiteral("Od"), 90);
    AddGridDateColumn(FView, QStringLiteral("Do"), 90);
    AddGridColumn(FView, QStringLiteral("Dni"), TGridValueType::Integer, 50);
    AddGridColumn(FView, QStringLiteral("Zaświadczenie"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Świadczenie"), TGridValueType::String, 280);
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Wynagrodzenie chorobowe"), TGridValueType::Currency, 120), QStringLiteral(",0.00"));
    AddGridColumn(FView, QStringLiteral("Uwagi"), TGridValueType::String, 200);
    // Filling the grid moves the focused row, and without this test the summary and the buttons
    // would be recomputed for rows not yet complete.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FLoading)
            UpdateButtons();
    };
    BindGridActions(FView, {[this] { EditAbsence(); }, [this] { DeleteAbsence(); }, nullptr});

    TLayoutGroup* leave = AddGroup(FTabs, QStringLiteral("Urlopy"));
    TLayoutGroup* leaveTools = AddPanel(leave, TLayoutDirection::Horizontal);
    FYear = AddCombo(leaveTools, QStringLiteral("Rok:"), LeaveYearItems(YearOfDay(FToday)), 90);
    // Set before the handler is connected further down, so the choice does not start a load of its
    // own. A year outside the list leaves the combo at -1, a case LoadAbsences checks.
    FYear->setCurrentIndex(FYear->findText(QString::number(YearOfDay(FToday))));
    FCardView = AddGrid(leave, 300);
    leave->SetItemStretch(FCardView, 1);
    new TAppGridSearch(this, leaveTools, {FCardView}, 200);
    SetupReadOnlyGrid(FCardView);
    FCardView->Table()->setToolTip(
        QStringLiteral("Urlop w godzinach; dni po 8 godzin także przy niepełnym etacie (art. 154² § 2 KP), dzień urlopu - godziny z rozkładu. Urlop zaległy wykorzystuje się do "
                       "30 września; urlop zaległy sprzed ewidencji w programie albo wykorzystany u poprzedniego pracodawcy wpisz korektą. Przy "
                       "zakończeniu zatrudnienia niewykorzystany urlop - ekwiwalent na liście płac miesiąca zakończenia."));
    // The id column is filled although it has no width: FocusedGridInt reads it when a correction
    // is added for the focused employee.
    AddGridColumn(FCardView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FCardView, QStringLiteral("Pracownik"), TGridValueType::String, 180);
    AddGridColumn(FCardView, QStringLiteral("Wymiar (dni)"), TGridValueType::Integer, 80);
    AddGridColumn(FCardView, QStringLiteral("Etat"), TGridValueType::String, 50);
    for (const char16_t* caption : {u"W roku (godz.)", u"W roku (dni)", u"Zaległy (godz.)", u"Korekty (godz.)", u"Wykorzystano (godz.)", u"Pozostało (godz.)",
                                    u"Pozostało (dni)"})
        SetColumnDisplayFormat(AddGridColumn(FCardView, QString::fromUtf16(caption), TGridValueType::Currency, 90), QStringLiteral(",0.##"));
    AddGridColumn(FCardView, QStringLiteral("Na żądanie (dni)"), TGridValueType::Integer, 80);
    AddGridColumn(FCardView, QStringLiteral("Wymiar - zasada"), TGridValueType::String, 280);

    TLayoutGroup* adjustments = AddGroup(FTabs, QStringLiteral("Korekty urlopu"));
    TLayoutGroup* adjustmentTools = AddPanel(adjustments, TLayoutDirection::Horizontal);
    FAddAdjustmentButton = AddButton(adjustmentTools, QStringLiteral("Korekta urlopu..."), TAppIcon::aiAdd, [this] { AddAdjustment(); });
    FDeleteAdjustmentButton = AddButton(adjustmentTools, QStringLiteral("Usuń korektę"), TAppIcon::aiDelete, [this] { DeleteAdjustment(); });
    FAdjustmentView = AddGrid(adjustments, 300);
    adjustments->SetItemStretch(FAdjustmentView, 1);
    new TAppGridSearch(this, adjustmentTools, {FAdjustmentView}, 200);
    FAdjustmentLabel = AddSummaryLabel(adjustmentTools);
    FAdjustmentLabel->setObjectName(QStringLiteral("lblAdjustment"));
    SetupReadOnlyGrid(FAdjustmentView);
    AddGridColumn(FAdjustmentView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FAdjustmentView, QStringLiteral("Pracownik (korekta)"), TGridValueType::String, 180);
    SetColumnDisplayFormat(AddGridColumn(FAdjustmentView, QStringLiteral("Godziny"), TGridValueType::Currency, 80), QStringLiteral(",0.##"));
    AddGridColumn(FAdjustmentView, QStringLiteral("Opis"), TGridValueType::String, 320);
    AddGridColumn(FAdjustmentView, QStringLiteral("Dodał"), TGridValueType::String, 100);
    AddGridDateTimeColumn(FAdjustmentView, QStringLiteral("Dodano"), 130);
    FAdjustmentView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FLoading)
            UpdateButtons();
    };
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // Connected after the filter has its starting range, so the range is first used by the load at
    // the end of the constructor.
    FDateFilter->OnChange = [this] { LoadAbsences(0); };
    connect(FYear, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!FLoading)
            LoadLeave();
    });
    if (!FCanEdit)
        SetStatus(ViewOnlyText);
    // Comes last, as it fills the three grids, both labels and the button states created above.
    LoadAbsences(0);
}

// Shared by the whole program and empty until another module assigns it through the reference.
TAbsenceEzlaImportFunc& TfrmAbsences::DefaultEzlaImporter()
{
    static TAbsenceEzlaImportFunc importer;
    return importer;
}

QWidget* TfrmAbsences::InitialFocus() { return FView->Table(); }

QTabWidget* TfrmAbsences::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

// An absence whose person's days could not be computed has no entry here and gives an empty list,
// not an error.
TAbsenceDays TfrmAbsences::DaysOf(qint32 AAbsenceId) const { return FAbsenceDays.value(AAbsenceId); }

// Reloads all three tabs. ASelectId 0 keeps the focused absence, and its id has to be read before
// the grid is refilled. The order is records, days, list, cards: the list needs the days for its
// pay columns, and the cards reuse them.
void TfrmAbsences::LoadAbsences(int ASelectId)
{
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, abcId);
    // The persons' days and then the cards read the company's records once, not once a person.
    const TPayrollRepository::TCompanyReads reads(*FRepository, FCompany.Id);
    const TAppDateRange range = FDateFilter->Range();
    FItems = FRepository->GetAbsences(FCompany.Id, 0, range.DateFrom, range.DateTo);
    // Newest first. Absences that start on the same day are ordered by the higher id, so the one
    // entered later stands above and the order does not change between loads.
    std::stable_sort(FItems.begin(), FItems.end(), [](const TAbsence& A, const TAbsence& B) {
        const TDateTime a = DateOf(A.DateFrom), b = DateOf(B.DateFrom);
        return a != b ? a > b : A.Id > B.Id;
    });
    FAbsenceDays.clear();
    // Days are computed for a person, not for an absence, so someone with several absences in the
    // list is handled at the first one. The result is split by absence id for this list and also
    // kept whole for the leave cards.
    QSet<qint32> met;
    QHash<qint32, TAbsenceDays> personDays;
    for (const TAbsence& a : FItems) {
        if (met.contains(a.PersonId))
            continue;
        met.insert(a.PersonId);
        // An error concerns one person: their absences stay in the list with empty pay, they are
        // left out of personDays, and the loop goes on to the next one.
        try {
            const TAbsenceDays days = FRepository->AbsenceDays(a.PersonId);
            for (const TAbsenceDay& d : days)
                FAbsenceDays[d.AbsenceId].append(d);
            personDays.insert(a.PersonId, days);
        } catch (const EPayrollError& e) {
            SetStatus(e.Message(), true);
        }
    }
    FLoading = true;
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FItems.size()));
    TAbsenceDateCells dates;
    for (int i = 0; i < FItems.size(); ++i) {
        const TAbsence& a = FItems[i];
        const TAbsenceDays days = DaysOf(a.Id);
        const Currency sickPay = TAbsenceDayArrayHelper::EmployerPayTotal(days);
        SetGridValue(FView, i, abcId, a.Id);
        SetGridValue(FView, i, abcPerson, a.PersonName);
        SetGridValue(FView, i, abcKind, AbsenceKindText(a.Kind));
        SetGridValue(FView, i, abcFrom, dates.Of(a.DateFrom));
        SetGridValue(FView, i, abcTo, dates.Of(a.DateTo));
        SetGridValue(FView, i, abcDays, TfrmAbsence::DaysCount(a, days));
        SetGridValue(FView, i, abcCertificate, a.Certificate);
        SetGridValue(FView, i, abcPay, TfrmAbsence::PayText(days));
        // No sick pay leaves the cell empty instead of 0,00.
        SetGridValue(FView, i, abcSickPay, sickPay == Currency() ? QVariant() : QVariant::fromValue(sickPay));
        SetGridValue(FView, i, abcNotes, a.Notes);
    }
    FView->EndUpdate();
    FLoading = false;
    if (ASelectId != 0)
        LocateGridRow(FView, ASelectId, abcId);
    // The cards end by updating the buttons and the summary: done once.
    if (FYear->currentIndex() < 0) {
        // Without a chosen year the cards are not loaded, so their closing update of the buttons
        // has to be made here.
        UpdateButtons();
        return;
    }
    // LoadLeaveCards updates the buttons as its last step. When it throws, that step is missed, so
    // it is done here before the error goes on to the caller.
    try {
        LoadLeaveCards(personDays);
    } catch (...) {
        UpdateButtons();
        throw;
    }
}

// Looks the focused row up by its id and not by its position, because the grid may show the rows
// in another order than FItems. Gives -1 with no focused row or an id no longer loaded.
int TfrmAbsences::SelectedIndex() const
{
    const int id = FocusedGridInt(FView, abcId);
    if (id == 0)
        return -1;
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].Id == id)
            return i;
    return -1;
}

// The buttons are updated whether or not the row was found, since they depend on the current
// focus.
bool TfrmAbsences::SelectAbsence(int AId)
{
    const bool found = LocateGridRow(FView, AId, abcId);
    UpdateButtons();
    return found;
}

// Covers the absences left by the date filter, with their full days even where an absence reaches
// past the range. Money is summed for sick pay alone; benefits are given in days.
QString TfrmAbsences::SummaryText() const
{
    int employerDays = 0, benefitDays = 0;
    Currency employerPay;
    for (const TAbsence& a : FItems) {
        for (const TAbsenceDay& d : DaysOf(a.Id)) {
            if (d.Pay == TAbsencePay::apEmployer) {
                ++employerDays;
                employerPay += d.DailyPay;
            } else if (d.Pay == TAbsencePay::apZus) {
                ++benefitDays;
            }
        }
    }
    return Format(QStringLiteral("Nieobecności: %d; wynagrodzenie chorobowe: %s (%s); zasiłki (ZUS): %s. Wynagrodzenie chorobowe i pomniejszenie "
                                 "wynagrodzenia - na listach płac roboczych po zapisie."),
                  static_cast<int>(FItems.size()), DaysText(employerDays), FormatZloty(employerPay), DaysText(benefitDays));
}

// Editing needs just a selected row: without the edit right the dialog opens as a view. Deleting
// needs two rights and a row. The summary is rebuilt here as well, which is why each load ends
// with this call.
void TfrmAbsences::UpdateButtons()
{
    const bool selected = SelectedIndex() >= 0;
    FAddButton->setEnabled(FCanEdit);
    FImportButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(selected);
    FDeleteButton->setEnabled(FCanEdit && FAccess.CanDeleteEmployment() && selected);
    FZ3Button->setEnabled(selected && FAccess.CanPrint());
    const QString summary = SummaryText();
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    FAddAdjustmentButton->setEnabled(FCanEdit);
    FDeleteAdjustmentButton->setEnabled(FCanEdit && FocusedGridInt(FAdjustmentView, adcId) != 0);
}

// Starts from a one-day sickness on the window's day. An id still 0 after the editor counts as not
// saved. The list is reloaded after a cancelled dialog too, and then keeps its focused row.
bool TfrmAbsences::AddAbsence()
{
    if (!FCanEdit)
        return false;
    TAbsence a = NewAbsence(FCompany.Id, 0, TAbsenceKind::akSickness, FToday, FToday);
    const bool saved = Editor && Editor(a) && a.Id != 0;
    if (saved) {
        const TAppDateRange range = FDateFilter->Range();
        // When neither end lies in the filter's range the new absence could be missing from the
        // list, so the filter is widened before the reload that selects it.
        if (!range.Contains(a.DateFrom) && !range.Contains(a.DateTo))
            FDateFilter->SetPreset(drpAll);
    }
    LoadAbsences(saved ? a.Id : 0);
    if (!saved)
        return false;
    SetStatus(Format(QStringLiteral("Zapisano nieobecność: %s, %s - %s. Listy płac robocze przeliczone."), a.PersonName,
                     PayrollDateText(a.DateFrom), PayrollDateText(a.DateTo)));
    return true;
}

// No right is tested here, as the dialog itself turns into a view without it. With no row selected
// the index is -1 and the message text is passed along for that case.
bool TfrmAbsences::EditAbsence()
{
    return EditFocusedPayrollRow(*this, FItems, SelectedIndex(), QStringLiteral("Zaznacz nieobecność na liście."), Editor,
                                 [this](int AId) { LoadAbsences(AId); });
}

bool TfrmAbsences::DeleteAbsence()
{
    const int index = SelectedIndex();
    // Repeats the conditions of the button, because the grid's own actions call this method too
    // and do not pass through the button.
    if (!FCanEdit || !FAccess.CanDeleteEmployment() || index < 0)
        return false;
    // A copy, not a reference: the reload after the deletion replaces FItems.
    const TAbsence a = FItems[index];
    QString question = Format(QStringLiteral("Usunąć nieobecność: %s, %s, %s - %s?"), a.PersonName, AbsenceKindText(a.Kind),
                              PayrollDateText(a.DateFrom), PayrollDateText(a.DateTo));
    // Another module's notice on the saved absence is placed under the question, so the user reads
    // it before confirming.
    const QString notice = TfrmAbsence::AbsenceNoticeText(TfrmAbsence::SavedAbsenceNotice(), *FRepository, a);
    if (!notice.isEmpty())
        question += QStringLiteral("\r\n\r\n") + notice;
    return ConfirmedPayrollWrite(*this, Confirm, question, [&] { FRepository->DeleteAbsence(a.Id, FAccess.UserName); },
                                 [this] { LoadAbsences(0); }, QStringLiteral("Usunięto nieobecność - listy płac robocze przeliczone."));
}

// Returns false without the right, without an importer and when nothing was imported. The filter
// is then opened to all dates, because imported certificates may belong to another year than the
// one shown.
bool TfrmAbsences::ImportEzla()
{
    if (!FCanEdit || !EzlaImporter || !EzlaImporter())
        return false;
    FDateFilter->SetPreset(drpAll);
    LoadAbsences(0);
    SetStatus(QStringLiteral("Wczytano zwolnienia e-ZLA - listy płac robocze pracowników przeliczone."));
    return true;
}

// Checks first, then builds, shows and describes the certificate. A missing selection, a missing
// print right, benefits paid by the company and a repository error each end with a message and
// false.
bool TfrmAbsences::PrintZ3()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz nieobecność z zasiłkiem wypłacanym przez ZUS."), true);
        return false;
    }
    if (!FAccess.CanPrint()) {
        SetStatus(QStringLiteral("Zaświadczenie Z-3 zawiera wynagrodzenia z list płac - wymaga prawa wydruku list płac."), true);
        return false;
    }
    const TAbsence a = FItems[index];
    TZ3Certificate certificate;
    try {
        // Who pays is settled for the year in which the absence starts. If it is the company, the
        // benefit goes through the payroll and no certificate is built.
        const TPayrollBenefitsPayer payer = FRepository->BenefitsPayer(FCompany.Id, YearOfDay(a.DateFrom));
        if (payer.PayerPays) {
            SetStatus(payer.Text() + QStringLiteral(" Zasiłek jest na liście płac - zaświadczenia Z-3 nie składa się."), true);
            return false;
        }
        certificate = BuildZ3ForAbsence(FRepository, a.Id, FToday);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // With no function set nothing is displayed, but the certificate is still described on the
    // status line and the result is true.
    if (ShowDocument)
        ShowDocument(TZ3Print::Document(certificate));
    QStringList periods;
    for (const TZ3Period& p : certificate.BenefitPeriods)
        periods << PayrollDateText(p.DateFrom) + QStringLiteral(" - ") + PayrollDateText(p.DateTo);
    SetStatus(Format(QStringLiteral("Zaświadczenie Z-3: %s, %s za okres %s. Przepisz dane do formularza ZUS Z-3 (eZUS) i złóż je w ciągu 7 dni od "
                                    "otrzymania zaświadczenia lekarskiego."),
                     a.PersonName, Z3BenefitText(certificate.Benefit), periods.join(QStringLiteral("; "))));
    return true;
}

// With no year chosen the combo's text is no number, and the year of the window's day is used.
int TfrmAbsences::LeaveYearValue() const
{
    bool ok = false;
    const int year = FYear->currentText().toInt(&ok);
    return ok ? year : YearOfDay(FToday);
}

// FLoading holds back the combo's handler, so the cards are loaded once, by the call below, and
// also when the year was already chosen and no change would be signalled.
void TfrmAbsences::SetLeaveYear(int AYear)
{
    FLoading = true;
    FYear->setCurrentIndex(FYear->findText(QString::number(AYear)));
    FLoading = false;
    LoadLeave();
}

// No days are at hand here, so each card is computed by the repository from the start.
void TfrmAbsences::LoadLeave() { LoadLeaveCards({}); }

// Builds a leave card for each employee with a contract in the chosen year, then loads that year's
// corrections. APersonDays is a shortcut and may be empty or incomplete: whoever is missing from
// it is computed through LeaveYear.
void TfrmAbsences::LoadLeaveCards(const QHash<qint32, TAbsenceDays>& APersonDays)
{
    const TPayrollRepository::TCompanyReads reads(*FRepository, FCompany.Id);
    const int year = LeaveYearValue();
    const TDateTime yearStart = EncodeDate(year, 1, 1);
    const TDateTime yearEnd = EncodeDate(year, 12, 31);
    // A contract counts when it overlaps the year by at least a day: it starts by 31 December and
    // has no end or ends on 1 January or later. For 2025 one that ended on 15 January 2025 still
    // gives a card.
    QSet<qint32> persons;
    for (const TEmploymentContract& c : FRepository->GetContracts(FCompany.Id, 0))
        if (DateOf(c.StartDate) <= yearEnd && (c.EndDate == 0 || DateOf(c.EndDate) >= yearStart))
            persons.insert(c.PersonId);
    FCards.clear();
    for (const TContractPerson& p : FRepository->GetEmployees(FCompany.Id, true)) {
        if (!persons.contains(p.Id))
            continue;
        TLeaveCard card;
        card.Person = p;
        // The card is added even after an error, with its leave figures at their defaults, so the
        // employee does not vanish from the grid.
        try {
            // The same year LeaveYear gives, over the days this load has already classified.
            const auto known = APersonDays.constFind(p.Id);
            card.Leave = known != APersonDays.cend() ? FRepository->ComputeLeaveYear(p.Id, year, FRepository->GetPersonItems(p.Id), *known)
                                                     : FRepository->LeaveYear(p.Id, year);
        } catch (const EPayrollError& e) {
            SetStatus(e.Message(), true);
        }
        FCards.append(card);
    }
    // Stays set over both grids, since filling either one can move its focus and call the
    // handlers.
    FLoading = true;
    FCardView->BeginUpdate();
    SetGridRowCount(FCardView, static_cast<int>(FCards.size()));
    for (int i = 0; i < FCards.size(); ++i) {
        const TLeaveYear& l = FCards[i].Leave;
        SetGridValue(FCardView, i, lvcId, FCards[i].Person.Id);
        SetGridValue(FCardView, i, lvcPerson, FCards[i].Person.LastFirstName());
        SetGridValue(FCardView, i, lvcBaseDays, l.BaseDays);
        SetGridValue(FCardView, i, lvcWorkTime, WorkTimeText(l.WorkTimeNumerator, l.WorkTimeDenominator));
        SetGridValue(FCardView, i, lvcEntitlement, QVariant::fromValue(l.EntitlementHours));
        SetGridValue(FCardView, i, lvcEntitlementDays, QVariant::fromValue(l.HoursToDays(l.EntitlementHours)));
        SetGridValue(FCardView, i, lvcCarry, QVariant::fromValue(l.CarryHours));
        SetGridValue(FCardView, i, lvcAdjust, QVariant::fromValue(l.AdjustHours));
        SetGridValue(FCardView, i, lvcUsed, QVariant::fromValue(l.UsedHours));
        SetGridValue(FCardView, i, lvcRemaining, QVariant::fromValue(l.RemainingHours()));
        SetGridValue(FCardView, i, lvcRemainingDays, QVariant::fromValue(l.HoursToDays(l.RemainingHours())));
        SetGridValue(FCardView, i, lvcOnDemand, l.OnDemandDays);
        SetGridValue(FCardView, i, lvcRule, l.Rule);
    }
    FCardView->EndUpdate();

    // The corrections follow the year of the leave tab; their own tab has no year field, and the
    // label below names the year.
    FAdjustments = FRepository->GetLeaveAdjustments(FCompany.Id, 0, year);
    FAdjustmentView->BeginUpdate();
    SetGridRowCount(FAdjustmentView, static_cast<int>(FAdjustments.size()));
    for (int i = 0; i < FAdjustments.size(); ++i) {
        const TLeaveAdjustment& a = FAdjustments[i];
        SetGridValue(FAdjustmentView, i, adcId, a.Id);
        SetGridValue(FAdjustmentView, i, adcPerson, a.PersonName);
        SetGridValue(FAdjustmentView, i, adcHours, QVariant::fromValue(a.Hours));
        SetGridValue(FAdjustmentView, i, adcDescription, a.Description);
        SetGridValue(FAdjustmentView, i, adcCreatedBy, a.CreatedBy);
        SetGridValue(FAdjustmentView, i, adcCreatedAt, a.CreatedAt == 0 ? QVariant() : QVariant(ToQDateTime(a.CreatedAt)));
    }
    FAdjustmentView->EndUpdate();
    FLoading = false;
    const QString label = Format(QStringLiteral("Korekty urlopu za %d r. (rok - zakładka „Urlopy”): %d."), year,
                                 static_cast<int>(FAdjustments.size()));
    FAdjustmentLabel->setText(label);
    FAdjustmentLabel->setToolTip(label);
    // Called after FLoading is cleared, and once for both grids, because the handlers kept silent
    // during the fill.
    UpdateButtons();
}

// The dialog opens with the year shown and the employee focused on the leave tab, or no employee
// when no row is focused. An id of 0 afterwards means that nothing was saved.
bool TfrmAbsences::AddAdjustment()
{
    if (!FCanEdit)
        return false;
    TLeaveAdjustment a;
    a.CompanyId = FCompany.Id;
    a.Year = LeaveYearValue();
    a.PersonId = FocusedGridInt(FCardView, lvcId);
    if (!AdjustmentEditor || !AdjustmentEditor(a) || a.Id == 0)
        return false;
    // The user may have picked another year in the dialog. Moving the tab to the year of the saved
    // record reloads the cards and lets the new correction appear in the list.
    SetLeaveYear(a.Year);
    SetStatus(Format(QStringLiteral("Zapisano korektę urlopu: %s, %d r., %s godz."), a.PersonName, a.Year, HoursText(a.Hours)));
    return true;
}

bool TfrmAbsences::DeleteAdjustment()
{
    const int id = FocusedGridInt(FAdjustmentView, adcId);
    if (!FCanEdit || id == 0)
        return false;
    // Found by id, as the grid may be sorted differently from FAdjustments.
    const auto found = std::find_if(FAdjustments.begin(), FAdjustments.end(), [id](const TLeaveAdjustment& a) { return a.Id == id; });
    if (found == FAdjustments.end())
        return false;
    // Copied because the question, the deletion and the reload use it one after another, and the
    // reload replaces the list it came from.
    const TLeaveAdjustment a = *found;
    return ConfirmedPayrollWrite(*this, Confirm,
                                 Format(QStringLiteral("Usunąć korektę urlopu: %s, %s godz. (%s)?"), a.PersonName, HoursText(a.Hours), a.Description),
                                 [&] { FRepository->DeleteLeaveAdjustment(a.Id); }, [this] { LoadLeave(); },
                                 QStringLiteral("Usunięto korektę urlopu."));
}
