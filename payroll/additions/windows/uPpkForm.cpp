/*
 * Shows and edits a company's PPK data in a tabbed window: participants, documents, transfers,
 * refunds, monthly contributions, notices and settings. LoadAll reads the store into one list per
 * tab and fills the grids; the button methods find the focused record in those lists, call an
 * editor or the repositories, then load again, so the grids follow the store and not the edited
 * copy. Dialogs, file saving, printing and the clock are reached through function members that the
 * constructor sets. The settings and participant dialogs below read their controls into a record,
 * validate it and save it through the payroll repository.
 */
#include "payroll/additions/windows/uPpkForm.h"

#include "payroll/additions/uPpkDocumentRepository.h"
#include "payroll/additions/windows/uAdditionsWindowLists.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPpkFile.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/WholeFile.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppFileFolder.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace {

const QString PpkTitle = QStringLiteral("PPK");
const QString PpkNoInstitution = QStringLiteral("brak instytucji w ustawieniach");
const QString PpkReadOnlyDialog = QStringLiteral("Tylko podgląd.");

// These numbers are grid column positions. The list grid brings column 0 for the record id, and
// BuildMembersPage adds the rest in this same order, so moving a column means changing both
// places. For example, mcResign is 3 because the resignation date is the third column added.
enum TMemberColumn { mcId, mcName, mcFrom, mcResign, mcBasic, mcExtra, mcEmployerExtra, mcState, mcNotes };
// The positions 5 to 10, ncBase to ncTotal, are the six amount columns that BuildMonthPage adds in
// one loop over captions; the order of that caption list and of these names has to stay the same.
enum TMonthColumn { ncId, ncName, ncPayroll, ncPaid, ncState, ncBase, ncEmpBasic, ncEmpExtra, ncErBasic, ncErExtra, ncTotal, ncInstitution };
enum TSettingsColumn { scId, scFrom, scInstitution, scAccount, scExtra, scIncome, scContract, scFormat };

// The format drops trailing zeros, so a rate of 2 is shown as 2 and a rate of 1.5 keeps its one
// decimal.
TGridColumn* AddRateColumn(TGridTableView* AView, const QString& ACaption, int AWidth)
{
    TGridColumn* c = AddGridColumn(AView, ACaption, TGridValueType::Currency, AWidth);
    SetColumnDisplayFormat(c, QStringLiteral("0.##"));
    return c;
}

// A date such as 17 March gives 1 March of the same year. StateText uses it because a resignation
// stops the contributions from the month in which it was made, not from its day.
TDateTime StartOfTheMonth(TDateTime ADay) { return EncodeDate(YearOfDay(ADay), MonthOfDay(ADay), 1); }

QVariant RateValue(Currency AValue) { return QVariant::fromValue(AValue); }

// The percents are kept as four-place fixed point; the editors show them with two decimals.
Currency PercentOf(const TNumberEdit* AEdit)
{
    // An empty editor gives a null value, which is read as a zero rate instead of being converted.
    const QVariant v = AEdit->Value();
    // Scaling by 10000, rounding and scaling back keeps four decimals before the change to
    // Currency: 1.23456 becomes 12345.6, then 12346, then 1.2346. It also removes the small binary
    // error that a double can carry.
    return v.isNull() ? Currency() : Currency::FromDouble(std::round(v.toDouble() * 10000.0) / 10000.0);
}

void SetPercent(TNumberEdit* AEdit, Currency AValue) { AEdit->SetValue(AValue.ToDouble()); }

// Contributions can exist for a pay day that has no institution in the settings. They still form a
// group of their own, and this text stands where its name would be.
QString InstitutionText(const QString& AInstitution) { return AInstitution.isEmpty() ? PpkNoInstitution : AInstitution; }

// Exports are private (0600) and replace the old file whole.
bool PpkDefaultSaveFile(QWidget* AParent, const QString& AFileName, const QByteArray& ABytes)
{
    // The extension comes from the proposed name, so one dialog serves XML and CSV files alike;
    // the filter and the default suffix below both follow it.
    const QString ext = QFileInfo(AFileName).suffix();
    // The second placeholder takes argument 0 again, so one argument fills both places: for an xml
    // name the text is "Plik wpłat PPK (*.xml)|*.xml". The bar is then turned into the double
    // semicolon with which Qt separates filters.
    const QString filter = Format(QStringLiteral("Plik wpłat PPK (*%s)|*%0:s"), QStringLiteral(".") + ext);
    QFileDialog dialog(AParent, QString(), InAppLastFolder(AFileName), QString(filter).replace(QLatin1Char('|'), QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(ext);
    dialog.selectFile(InAppLastFolder(AFileName));
    // A cancelled dialog returns false before anything is written. The export methods take that as
    // a sign to stop, not as an error, and show no message for it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().first();
    WriteWholeFile(path, ABytes);
    // The folder is remembered after the write, so a write that throws leaves the remembered
    // folder as it was.
    RememberAppFolder(path);
    return true;
}

// A person's entry in force on the day (0: none yet) and the rates it gives.
struct TPpkMemberToday {
    qint32 CurrentId = 0;
    TPpkRates Rates;
};

// The rates of every participant from the company's settings and persons read once: the store's own rates
// query reads three tables a person, which a company of thousands feels on every reload.
QHash<qint32, TPpkMemberToday> PpkMembersToday(const TPpkMembers& AMembers, const TPpkSettingsList& ASettings,
                                                const TContractPersons& APersons, TDateTime AToday)
{
    // Grouping first lets each person's entries be searched alone, and the rate calculation below
    // needs the whole history of the person, not just the entry in force.
    const QHash<qint32, TPpkMembers> byPerson = RecordsByPerson(AMembers);
    QHash<qint32, TPpkMemberToday> result;
    QHash<qint32, TContractPerson> persons;
    // Indexing the persons by id keeps the loop below at one lookup a person instead of a search
    // through the list.
    for (const TContractPerson& p : APersons)
        persons.insert(p.Id, p);
    for (auto it = byPerson.cbegin(); it != byPerson.cend(); ++it) {
        // The bracket access inserts an empty result at once, so a person whose first entry lies
        // in the future is still in the table, with CurrentId 0 and zero rates. The reference
        // stays good because nothing else is inserted into the result during the same pass.
        TPpkMemberToday& t = result[it.key()];
        TPpkMember current;
        if (!TPpkMemberArrayHelper::FindOn(it.value(), it.key(), AToday, current))
            continue;
        t.CurrentId = current.Id;
        // A participant missing from the person list keeps the id of the current entry but gets
        // default rates, as the calculation cannot run without the person's data.
        if (const auto person = persons.constFind(it.key()); person != persons.cend())
            t.Rates = CalcPpkRates(it.value(), ASettings, *person, AToday);
    }
    return result;
}

// Goes from the focused row to the list by the id in column 0, not by row number, so the row order
// and the list order need not agree. The callers treat a negative index as no selection; this is
// why id lists must keep the id in column 0.
int IndexById(TGridTableView* AView, const auto& AList)
{
    return RecordIndexOfId(AList, FocusedGridInt(AView, 0));
}

} // namespace

TfrmPpk::TfrmPpk(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                 TDateTime AToday)
    : TPayrollCompanyForm(AOwner, QStringLiteral("PPK - Pracownicze Plany Kapitałowe"), QStringLiteral("Okno PPK wymaga repozytorium kadr i płac."),
                          ARepository, ACompany, AAccess, AToday)
{
    // Made before the pages and before the first load, since the load reads documents, transfers,
    // refunds and notices from it. It works on the same payroll repository as the form.
    FDocuments = std::make_unique<TPpkDocumentRepository>(ARepository);

    // These lambdas capture the form and read its fields when they are called, not now. The editor
    // gets the record by reference, so what it changes, the new id included, comes back to the
    // method that called it. FCanEdit goes along too, which lets a user without the right to edit
    // open the same dialog just to look.
    FMemberEditor = [this](TPpkMember& A) { return TfrmPpkMember::Execute(FRepository, FCompany, A, FAccess.UserName, FCanEdit); };
    FSettingsEditor = [this](TPpkSettings& A) { return TfrmPpkSettings::Execute(FRepository, A, FAccess.UserName, FCanEdit); };
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, PpkTitle, false, QStringLiteral("Usuń")); };
    FSaveFile = [this](const QString& AName, const QByteArray& ABytes) { return PpkDefaultSaveFile(this, AName, ABytes); };
    // The moment given to the file contents is taken when the file is made. It is separate from
    // FToday, the fixed day by which states, notices and terms are worked out.
    FClock = [] { return Now(); };
    FDocumentEditor = [this](TPpkDocument& A) {
        return TfrmPpkDocument::Execute(FDocuments.get(), FCompany, A, FAccess.UserName, FCanEdit, FToday);
    };
    FRefundEditor = [this](TPpkRefund& A) { return TfrmPpkRefund::Execute(FDocuments.get(), A, FAccess.UserName, FCanEdit, FToday); };
    FIssueEditor = [this](TPpkDocumentKind AKind, const QList<qint32>& APersons, const TPpkTransferStatuses& ACases) {
        return TfrmPpkIssue::Execute(FDocuments.get(), FCompany, AKind, APersons, ACases, FAccess.UserName, FCanEdit, FToday);
    };
    // The legal basis named in the prompt follows the source of the case: one article for a
    // participant who came from another employer, the other for a change of institution. Leaving
    // the date empty is a valid answer here and means that the day of the request is taken back;
    // SaveTransferRequest handles that as day 0.
    FRequestDateInput = [](const TPpkTransferStatus& ACase, TDateTime& ADay) {
        return TfrmPpkDate::Execute(
            QStringLiteral("Wniosek o wypłatę transferową"), ACase.PersonName, QStringLiteral("Wniosek złożony dnia:"),
            Format(QStringLiteral("Wniosek o wypłatę transferową środków z %s składa się w imieniu uczestnika za pośrednictwem %s po upływie 7 "
                                  "dni od doręczenia informacji bez sprzeciwu (%s). Puste pole - cofnięcie dnia złożenia."),
                   ACase.Institutions, ACase.NewInstitution,
                   ACase.Source == TPpkTransferSource::ptsNewEmployer ? QStringLiteral("art. 19 ust. 4") : QStringLiteral("art. 12 ust. 4")),
            ADay);
    };
    FPrintChoice = AskPpkResignationPrint;
    FPrintPreview = TPrintReport::ShowDocument;

    resize(1200, 600);
    FTabs = AddBodyTabs(this);
    // The order of these calls is the order of the tabs. The pages have to be complete before
    // LoadAll, because UpdateButtons, which runs at the end of several loads, touches buttons and
    // grids of different pages at once.
    BuildMembersPage();
    BuildDocumentsPage();
    BuildTransfersPage();
    BuildRefundsPage();
    BuildMonthPage();
    BuildNoticesPage();
    BuildSettingsPage();
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The combos are set to the current month before their signals are connected. The other way
    // round, each of the two changes would start a month query of its own, ahead of the one that
    // LoadAll makes.
    FYear->setCurrentIndex(FYear->findText(QString::number(YearOfDay(FToday))));
    FMonth->setCurrentIndex(MonthOfDay(FToday) - 1);
    connect(FYear, &QComboBox::currentIndexChanged, this, [this] { LoadMonth(); });
    connect(FMonth, &QComboBox::currentIndexChanged, this, [this] { LoadMonth(); });

    ShowViewOnlyStatus();
    LoadAll();
}

// Defined here, where TPpkDocumentRepository is a complete type, because the owning pointer to it
// must be able to delete it.
TfrmPpk::~TfrmPpk() = default;

void TfrmPpk::BuildMembersPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Uczestnicy"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FAddMemberButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddMember(); });
    FAddMemberButton->setObjectName(QStringLiteral("btnAddMember"));
    FEditMemberButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditMember(); });
    FEditMemberButton->setObjectName(QStringLiteral("btnEditMember"));
    FDeleteMemberButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteMember(); });
    FDeleteMemberButton->setObjectName(QStringLiteral("btnDeleteMember"));
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    // The grid comes with its key column, so the next call adds column 1. The run of calls from
    // here has to match TMemberColumn.
    FMemberView = AddRecordListGrid(this, page, 320);
    AddGridColumn(FMemberView, QStringLiteral("Pracownik"), TGridValueType::String, 180);
    AddGridDateColumn(FMemberView, QStringLiteral("Od dnia"), 90);
    AddGridDateColumn(FMemberView, QStringLiteral("Rezygnacja (deklaracja)"), 110);
    AddRateColumn(FMemberView, QStringLiteral("Podstawowa %"), 90);
    AddRateColumn(FMemberView, QStringLiteral("Dodatkowa %"), 90);
    AddRateColumn(FMemberView, QStringLiteral("Pracodawca dodatkowa %"), 90);
    AddGridColumn(FMemberView, QStringLiteral("Stan na dziś"), TGridValueType::String, 300);
    AddGridColumn(FMemberView, QStringLiteral("Uwagi"), TGridValueType::String, 200);
    // Only the first action, editing, is bound; the two empty ones leave the grid without adding
    // and deleting of its own, so these go through the buttons and their checks of rights.
    BindGridActions(FMemberView, {[this] { EditMember(); }, {}, {}});
    // Moving to another row changes which record the buttons would act on, so their state is
    // worked out again at each move.
    FMemberView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    FGridSearch = new TAppGridSearch(this, tools, {FMemberView}, 200);
    AddLabel(page,
             QStringLiteral("Wpis od dnia: umowa o prowadzenie PPK, wznowienie wpłat na wniosek albo zmiana wysokości wpłat. Deklaracje "
                            "rezygnacji, wnioski i zmiany wysokości wpłat wpisuje się w zakładce „Dokumenty” - wpis uczestnika powstaje "
                            "z dokumentu (zwrot wpłat pobranych w miesiącu deklaracji, wydruk deklaracji i potwierdzenia przyjęcia)."),
             true);
}

void TfrmPpk::BuildMonthPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Wpłaty miesiąca"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Horizontal);
    QStringList years;
    // The years run from the next one down to 2019, so that pay days already planned for next
    // January can be seen. With a current year of 2025 the list goes from 2026 to 2019, eight
    // items, newest first.
    for (int y = YearOfDay(FToday) + 1; y >= 2019; --y)
        years << QString::number(y);
    FYear = AddCombo(tools, QStringLiteral("Wypłaty w miesiącu:"), years, 80);
    FMonth = AddCombo(tools, QString(), PayrollMonthNames(), 120);
    FMonth->setObjectName(QStringLiteral("cmbMonth"));
    // The three save buttons are not touched by UpdateButtons, so they stay usable without the
    // right to edit. Writing a file does not change the store; the one step that does, marking
    // documents as reported, checks FCanEdit itself.
    FSaveFileButton = AddButton(tools, QStringLiteral("Zapisz plik wpłat..."), TAppIcon::aiSave, [this] { SaveMonthFile(); });
    FSaveFileButton->setToolTip(QStringLiteral("Plik „Składka PPK” dla instytucji finansowej (standard GRUPA_PPK 2.00; format - ustawienia "
                                               "PPK): listy płac i rachunki zatwierdzone z wypłatą w miesiącu"));
    FSaveRegistrationButton =
        AddButton(tools, QStringLiteral("Zapisz plik zgłoszenia..."), TAppIcon::aiSave, [this] { SaveRegistrationFile(); });
    FSaveRegistrationButton->setToolTip(
        QStringLiteral("Plik „Rejestracja uczestnika PPK” dla instytucji finansowej: uczestnicy z umową o prowadzenie PPK od dnia w "
                       "wybranym miesiącu (pierwszy wpis z wpłatami), z deklaracją wpłaty dodatkowej i obniżonej; zgłoszenie przed "
                       "pierwszą wpłatą"));
    FSaveDeclarationsButton =
        AddButton(tools, QStringLiteral("Zapisz plik deklaracji..."), TAppIcon::aiSave, [this] { SaveDeclarationsFile(); });
    FSaveDeclarationsButton->setToolTip(
        QStringLiteral("Plik „Deklaracje uczestnika PPK” dla instytucji finansowej: rezygnacje, wznowienia (na wniosek i co 4 lata) i "
                       "zmiany wysokości wpłat z dniem w wybranym miesiącu - z wpisów uczestników"));
    FMonthView = AddRecordListGrid(this, page, 300);
    AddGridColumn(FMonthView, QStringLiteral("Pracownik"), TGridValueType::String, 170);
    AddGridColumn(FMonthView, QStringLiteral("Lista płac"), TGridValueType::String, 90);
    AddGridDateColumn(FMonthView, QStringLiteral("Dzień wypłaty"), 90);
    AddGridColumn(FMonthView, QStringLiteral("Stan listy"), TGridValueType::String, 90);
    // The captions are given in the order of ncBase to ncTotal. LoadMonth writes by those numbers,
    // so swapping two captions here would put amounts under the wrong heading without an error.
    for (const char16_t* caption : {u"Podstawa", u"Pracownik podstawowa", u"Pracownik dodatkowa", u"Pracodawca podstawowa",
                                    u"Pracodawca dodatkowa", u"Razem"})
        AddGridAmountColumn(FMonthView, QString::fromUtf16(caption), 100);
    AddGridColumn(FMonthView, QStringLiteral("Instytucja"), TGridValueType::String, 180);
    FMonthSearch = new TAppGridSearch(this, tools, {FMonthView}, 200);
    FMonthSummary = AddLabel(page, QString(), true);
    FMonthSummary->setObjectName(QStringLiteral("lblMonthSummary"));
}

void TfrmPpk::BuildNoticesPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Ostrzeżenia"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Horizontal);
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    FReenrolButton = AddButton(tools, QStringLiteral("Informacje o ponownych wpłatach..."), TAppIcon::aiMail, [this] { IssueReenrolInfos(); });
    FReenrolButton->setToolTip(QStringLiteral("Informacja o ponownym dokonywaniu wpłat (art. 23 ust. 5) osobom z ostrzeżeniem ponownych "
                                              "wpłat bez wydanej informacji w tym cyklu: wydruk i dzień doręczenia"));
    // The key column is captioned as a running number, since a notice is a computed reminder
    // without a record id. ShowNotices fills the five columns by plain numbers 0 to 4 in the order
    // in which they are added here.
    FNoticeView = AddRecordListGrid(this, page, 320, QStringLiteral("Lp."));
    AddGridColumn(FNoticeView, QStringLiteral("Pracownik"), TGridValueType::String, 170);
    AddGridColumn(FNoticeView, QStringLiteral("Rodzaj"), TGridValueType::String, 150);
    AddGridDateColumn(FNoticeView, QStringLiteral("Termin"), 90);
    AddGridColumn(FNoticeView, QStringLiteral("Opis"), TGridValueType::String, 600);
    FNoticeSearch = new TAppGridSearch(this, tools, {FNoticeView}, 200);
}

void TfrmPpk::BuildSettingsPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Ustawienia"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FAddSettingsButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddSettings(); });
    FAddSettingsButton->setObjectName(QStringLiteral("btnAddSettings"));
    FEditSettingsButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditSettings(); });
    FDeleteSettingsButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteSettings(); });
    FDeleteSettingsButton->setObjectName(QStringLiteral("btnDeleteSettings"));
    // The columns follow TSettingsColumn; the id in column 0 is what SelectedSettingsIndex looks
    // up.
    FSettingsView = AddRecordListGrid(this, page, 200);
    AddGridDateColumn(FSettingsView, QStringLiteral("Obowiązuje od"), 100);
    AddGridColumn(FSettingsView, QStringLiteral("Instytucja finansowa"), TGridValueType::String, 220);
    AddGridColumn(FSettingsView, QStringLiteral("Rachunek do wpłat"), TGridValueType::String, 220);
    AddRateColumn(FSettingsView, QStringLiteral("Dodatkowa pracodawcy %"), 100);
    AddGridColumn(FSettingsView, QStringLiteral("Przychód z wpłat pracodawcy"), TGridValueType::String, 360);
    AddGridColumn(FSettingsView, QStringLiteral("Numer umowy"), TGridValueType::String, 140);
    AddGridColumn(FSettingsView, QStringLiteral("Plik wpłat"), TGridValueType::String, 200);
    BindGridActions(FSettingsView, {[this] { EditSettings(); }, {}, {}});
    FSettingsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    AddLabel(page,
             QStringLiteral("Ustawienia obowiązują dla wynagrodzeń wypłacanych od dnia „obowiązuje od” (zmiana instytucji albo wpłaty "
                            "dodatkowej - nowy wpis). Wpłaty z miesiąca przekazuje się do instytucji obowiązującej w dniu wypłaty "
                            "wynagrodzenia."),
             true);
}

void TfrmPpk::LoadAll()
{
    // The participants and the reminders stand on the same persons, memberships and settings: one read.
    const TPpkNoticeSources sources = FRepository->PpkNoticeSources(FCompany.Id);
    // The id 0 asks for no particular record to be selected. Methods that want a new record in
    // focus do that in a second step after this load.
    ShowMembers(0, sources.Members, sources.Settings, sources.Persons);
    LoadDocuments(0);
    LoadTransfers();
    LoadRefunds(0);
    LoadMonth();
    // Passing the data already read spares the notices a second query for the same persons,
    // entries and settings. LoadNotices, which runs alone, uses the call without them.
    ShowNotices(FDocuments->Notices(FCompany.Id, FToday, sources));
    LoadSettings(0);
}

// Describes the entry by the first case that fits: contributions running, an entry that has not
// begun, a resignation, and last an entry without contributions. The running case has to come
// first, because rates can be active again by law although the entry still carries a resignation
// date.
QString TfrmPpk::StateText(const TPpkRates& ARates, const TPpkMember& AMember, TDateTime ADate)
{
    if (ARates.Active) {
        // The extra part is named only when it is above zero: 2 and 1 give two percents joined by
        // a plus, while 2 and 0 give just the first.
        const auto part = [](Currency ABasic, Currency AExtra) {
            return PpkPercentText(ABasic) + (AExtra > Currency() ? QStringLiteral(" + ") + PpkPercentText(AExtra) : QString());
        };
        QString text = Format(QStringLiteral("wpłaty: pracownik %s, pracodawca %s"), part(ARates.EmployeeBasic, ARates.EmployeeExtra),
                              part(ARates.EmployerBasic, ARates.EmployerExtra));
        if (ARates.Reenrolled)
            text += QStringLiteral(" (ponowne wpłaty z mocy ustawy)");
        return text;
    }
    if (DateOf(ADate) < DateOf(AMember.DateFrom))
        return QStringLiteral("od ") + DateToText(AMember.DateFrom);
    // For a resignation of 17 March the text gives 1 March as the start, as the contributions of
    // the whole month fall away, and then the day on which they begin again.
    if (AMember.ResignDate != 0)
        return Format(QStringLiteral("rezygnacja od %s; ponowne wpłaty od %s"), DateToText(StartOfTheMonth(AMember.ResignDate)),
                      DateToText(NextPpkReenrolDate(AMember.ResignDate)));
    return QStringLiteral("bez wpłat");
}

// Reads just what the participants' grid needs and selects the given entry. AddMember calls it
// after LoadAll, which has no id to select.
void TfrmPpk::LoadMembers(qint32 ASelectId)
{
    ShowMembers(ASelectId, FRepository->GetPpkMembers(FCompany.Id, 0), FRepository->GetPpkSettings(FCompany.Id),
                FRepository->Persons().GetPersons(FCompany.Id, true));
}

void TfrmPpk::ShowMembers(qint32 ASelectId, const TPpkMembers& AMembers, const TPpkSettingsList& ASettings,
                          const TContractPersons& APersons)
{
    FMembers = AMembers;
    // The rates are worked out once for each person before the grid is filled. A person with three
    // entries has three rows, and these share one result.
    const QHash<qint32, TPpkMemberToday> today = PpkMembersToday(FMembers, ASettings, APersons, FToday);
    FillGridRecords(FMemberView, FMembers, [&](int i, const TPpkMember& m) {
        SetGridValue(FMemberView, i, mcName, m.PersonName);
        SetGridDate(FMemberView, i, mcFrom, m.DateFrom);
        SetGridDate(FMemberView, i, mcResign, m.ResignDate);
        SetGridValue(FMemberView, i, mcBasic, RateValue(m.EmployeeBasic));
        SetGridValue(FMemberView, i, mcExtra, RateValue(m.EmployeeExtra));
        // An empty cell means that the company's extra rate applies; a zero is an individual rate
        // of zero. Writing the number in both cases would hide that difference.
        SetGridValue(FMemberView, i, mcEmployerExtra, m.EmployerExtraOwn ? RateValue(m.EmployerExtra) : QVariant());
        // The table is constant, so this bracket access inserts nothing and returns a value, whose
        // life the reference extends to the end of the callback.
        const TPpkMemberToday& now = today[m.PersonId];
        QString state;
        // Just one entry of a person can be the current one, and only that row shows rates. With
        // entries from 1 January and 1 June and a current day of 15 March, the first row shows the
        // contributions and the second the day from which it will count. On 15 June the second is
        // current and the first becomes an earlier entry.
        if (now.CurrentId == m.Id)
            state = StateText(now.Rates, m, FToday);
        else if (FToday < DateOf(m.DateFrom))
            state = QStringLiteral("od ") + DateToText(m.DateFrom);
        else
            state = QStringLiteral("wpis wcześniejszy");
        SetGridValue(FMemberView, i, mcState, state);
        SetGridValue(FMemberView, i, mcNotes, m.Notes);
    }, ASelectId);
    UpdateButtons();
}

void TfrmPpk::LoadSettings(qint32 ASelectId)
{
    // The list is kept in FSettings because AddSettings later takes its starting values from it
    // and the edit and delete methods look up the focused row in it.
    FSettings = FRepository->GetPpkSettings(FCompany.Id);
    FillGridRecords(FSettingsView, FSettings, [&](int i, const TPpkSettings& s) {
        SetGridDate(FSettingsView, i, scFrom, s.ValidFrom);
        SetGridValue(FSettingsView, i, scInstitution, s.Institution);
        SetGridValue(FSettingsView, i, scAccount, s.Account);
        SetGridValue(FSettingsView, i, scExtra, RateValue(s.EmployerExtra));
        SetGridValue(FSettingsView, i, scIncome, PpkIncomeMomentText(s.IncomeMoment));
        SetGridValue(FSettingsView, i, scContract, s.ContractNumber);
        SetGridValue(FSettingsView, i, scFormat, PpkFileFormatText(s.FileFormat));
    }, ASelectId);
    UpdateButtons();
}

// Falls back to the current year when the combo text is not a number, so the queries always get a
// usable year.
int TfrmPpk::SelectedYear() const
{
    bool ok = false;
    const int year = FYear->currentText().trimmed().toInt(&ok);
    return ok ? year : YearOfDay(FToday);
}

int TfrmPpk::SelectedMonth() const
{
    // The combo counts from 0 and the months from 1: index 2 is March, month 3. With nothing
    // chosen the index is -1 and the current month is used.
    return FMonth->currentIndex() >= 0 ? FMonth->currentIndex() + 1 : MonthOfDay(FToday);
}

void TfrmPpk::SetMonth(int AYear, int AMonth)
{
    // Both signals are held back so that the month is loaded once, by the call at the end.
    // Otherwise, going from December 2024 to January 2025 would first load December 2025, after
    // the year had changed and the month had not.
    const QSignalBlocker yearBlock(FYear);
    const QSignalBlocker monthBlock(FMonth);
    SelectComboYear(FYear, AYear);
    FMonth->setCurrentIndex(AMonth - 1);
    LoadMonth();
}

void TfrmPpk::LoadMonth()
{
    // The result carries its own year and month. SaveMonthFile and the summary use those and not
    // the combos, so what they name is what the grid shows.
    FMonthData = FRepository->PpkMonth(FCompany.Id, SelectedYear(), SelectedMonth());
    FMonthView->BeginUpdate();
    SetGridRowCount(FMonthView, int(FMonthData.Lines.size()));
    for (int i = 0; i < FMonthData.Lines.size(); ++i) {
        const TPpkMonthLine& l = FMonthData.Lines[i];
        SetGridValue(FMonthView, i, ncId, l.ItemId);
        SetGridValue(FMonthView, i, ncName, l.PersonName);
        SetGridValue(FMonthView, i, ncPayroll, l.PayrollNumber);
        SetGridDate(FMonthView, i, ncPaid, l.PaymentDate);
        // The refund is tested before the approval because it is the more exact state: a refunded
        // line is labelled as approved with a refund, which the plain approved text would hide.
        // Lines that are neither are shown as drafts.
        SetGridValue(FMonthView, i, ncState,
                     l.Refunded   ? QStringLiteral("zatwierdzona - zwrot")
                     : l.Approved ? QStringLiteral("zatwierdzona")
                                  : QStringLiteral("robocza"));
        SetGridValue(FMonthView, i, ncBase, QVariant::fromValue(l.Base));
        SetGridValue(FMonthView, i, ncEmpBasic, QVariant::fromValue(l.EmployeeBasic));
        SetGridValue(FMonthView, i, ncEmpExtra, QVariant::fromValue(l.EmployeeExtra));
        SetGridValue(FMonthView, i, ncErBasic, QVariant::fromValue(l.EmployerBasic));
        SetGridValue(FMonthView, i, ncErExtra, QVariant::fromValue(l.EmployerExtra));
        SetGridValue(FMonthView, i, ncTotal, QVariant::fromValue(l.Total()));
        SetGridValue(FMonthView, i, ncInstitution, l.Institution);
    }
    FMonthView->EndUpdate();
    SetPlainLabelText(FMonthSummary, MonthSummaryText());
}

// Builds the text under the grid from the groups of the month, one part for each institution,
// joined by semicolons. It reads FMonthData only, so it has to be called after that has been
// replaced.
QString TfrmPpk::MonthSummaryText() const
{
    const QString month = MonthYearText(FMonthData.Year, FMonthData.Month);
    if (FMonthData.Lines.isEmpty())
        return Format(QStringLiteral("Brak wpłat PPK z wynagrodzeń wypłaconych w %s."), month);
    QStringList parts;
    // The amounts of draft payrolls are named apart and only when above zero, because the sentence
    // around them speaks of approved lists.
    for (const TPpkMonthGroup& g : FMonthData.Groups)
        parts << Format(QStringLiteral("%s: %s (pracownicy %s, pracodawca %s)%s"), InstitutionText(g.Institution), FormatZloty(g.Total()),
                        FormatZloty(g.Employee), FormatZloty(g.Employer),
                        g.Draft > Currency() ? Format(QStringLiteral("; listy robocze %s"), FormatZloty(g.Draft)) : QString());
    return Format(QStringLiteral("Wpłaty z wynagrodzeń wypłaconych w %s (listy zatwierdzone) - %s. Termin wpłaty do instytucji: %s (art. 28 "
                                 "ust. 4 ustawy o PPK); przelew - „ZUS i PIT płatnika”, zakładka Przelewy."),
                  month, parts.join(QStringLiteral("; ")), DateToText(FMonthData.DueDate));
}

// Reloads only the reminders, for a step that changes nothing else shown on that tab; the
// repository gathers the sources itself here.
void TfrmPpk::LoadNotices()
{
    ShowNotices(FDocuments->Notices(FCompany.Id, FToday));
}

void TfrmPpk::ShowNotices(const TPpkNotices& ANotices)
{
    FNotices = ANotices;
    FNoticeView->BeginUpdate();
    SetGridRowCount(FNoticeView, int(FNotices.size()));
    for (int i = 0; i < FNotices.size(); ++i) {
        const TPpkNotice& n = FNotices[i];
        // The number is the position in the list, counted from 1, and serves for display.
        SetGridValue(FNoticeView, i, 0, i + 1);
        // A notice without a person's name concerns the company as a whole, for instance its
        // settings, and is shown under the word for the company.
        SetGridValue(FNoticeView, i, 1, n.PersonName.isEmpty() ? QStringLiteral("Firma") : n.PersonName);
        SetGridValue(FNoticeView, i, 2, PpkNoticeKindText(n.Kind));
        SetGridDate(FNoticeView, i, 3, n.Date);
        SetGridValue(FNoticeView, i, 4, n.Text);
    }
    FNoticeView->EndUpdate();
}

int TfrmPpk::SelectedMemberIndex() const { return IndexById(FMemberView, FMembers); }

int TfrmPpk::SelectedSettingsIndex() const { return IndexById(FSettingsView, FSettings); }

// Works out the state of the buttons from the focused rows, the loaded lists and the user's
// rights. The methods behind the buttons check the rights again, since they can also be reached by
// other ways, such as a grid action.
void TfrmPpk::UpdateButtons()
{
    const bool member = FocusedGridRow(FMemberView) >= 0;
    const bool settings = FocusedGridRow(FSettingsView) >= 0;
    FAddMemberButton->setEnabled(FCanEdit);
    FAddSettingsButton->setEnabled(FCanEdit);
    // Editing depends only on a focused row, not on FCanEdit: without that right the same button
    // opens the record for viewing.
    FEditMemberButton->setEnabled(member);
    FEditSettingsButton->setEnabled(settings);
    FDeleteMemberButton->setEnabled(FCanDelete && member);
    FDeleteSettingsButton->setEnabled(FCanDelete && settings);

    const bool document = SelectedDocumentIndex() >= 0;
    FAddDocumentButton->setEnabled(FCanEdit);
    FEditDocumentButton->setEnabled(document);
    FPrintDocumentButton->setEnabled(document);
    FDeleteDocumentButton->setEnabled(FCanDelete && document);
    // One case waiting for its information is enough to enable the button, whichever row is
    // focused, because IssueTransferInfos falls back to the waiting cases of the whole list.
    bool waiting = false;
    for (const TPpkTransferStatus& c : FTransfers)
        waiting = waiting || c.State == TPpkTransferState::pxsInform;
    FIssueTransferButton->setEnabled(FCanEdit && waiting);
    const int transfer = SelectedTransferIndex();
    // An objection and a request both answer information that has been delivered, so InfoId must
    // be set, and a case already objected to is closed for both. The index is tested first because
    // it is -1 when no row is focused.
    const bool informed = transfer >= 0 && FTransfers[transfer].InfoId != 0 && FTransfers[transfer].State != TPpkTransferState::pxsObjected;
    FObjectionButton->setEnabled(FCanEdit && informed);
    FRequestButton->setEnabled(FCanEdit && informed);
    FPrintTransferButton->setEnabled(transfer >= 0);
    const int refund = SelectedRefundIndex();
    FEditRefundButton->setEnabled(refund >= 0);
    // Dropping a refund follows the right to edit, not the right to delete, as DeleteRefund does.
    // Rows marked Kept record that there is no refund, so there is nothing left to drop.
    FDeleteRefundButton->setEnabled(FCanEdit && refund >= 0 && !FRefunds[refund].Kept);
    FReenrolButton->setEnabled(FCanEdit);
}

bool TfrmPpk::AddMember()
{
    if (!FCanEdit)
        return false;
    // The new entry starts without a person, given as id 0, and the dialog has one chosen.
    TPpkMember entry = NewPpkMember(FCompany.Id, 0, FToday);
    // Two conditions are needed: the editor must have been accepted and the record must have got
    // an id from the store. An id of 0 means that nothing was saved, so there is nothing to load
    // or report.
    if (!FMemberEditor(entry) || entry.Id == 0)
        return false;
    LoadAll();
    // LoadAll has refreshed the other tabs, but without an id to select. This second fill puts the
    // focus on the entry just added.
    LoadMembers(entry.Id);
    SetStatus(Format(QStringLiteral("Zapisano wpis PPK: %s od %s."), entry.PersonName, DateToText(entry.DateFrom)));
    return true;
}

bool TfrmPpk::EditMember()
{
    return EditFocusedRecord(
        this, FMembers, SelectedMemberIndex(), QStringLiteral("Zaznacz wpis uczestnika na liście."),
        [&](TPpkMember& M) { return FMemberEditor(M) && FCanEdit; },
        [&](const TPpkMember& M) {
            LoadAll();
            SetStatus(Format(QStringLiteral("Zapisano wpis PPK: %s."), M.PersonName));
        });
}

bool TfrmPpk::DeleteMember()
{
    // The helper gets the right, the list, the index and three steps: the question to confirm, the
    // deletion in the store and the work afterwards. The question names the person and the
    // starting day, since one person may have several entries.
    return DeleteFocusedRecord(
        this, FCanDelete, FMembers, SelectedMemberIndex(), FConfirm,
        [](const TPpkMember& M) { return Format(QStringLiteral("Usunąć wpis PPK: %s od %s?"), M.PersonName, DateToText(M.DateFrom)); },
        [&](const TPpkMember& M) { FRepository->DeletePpkMember(M.Id); },
        [&] {
            LoadAll();
            SetStatus(QStringLiteral("Usunięto wpis PPK."));
        });
}

bool TfrmPpk::AddSettings()
{
    if (!FCanEdit)
        return false;
    TPpkSettings version = NewPpkSettings(FCompany.Id, FToday);
    // The settings in force today supply the institution, account, extra rate and income moment,
    // since a new version mostly changes one of them. Other values, such as the contract number
    // and file format, stay as NewPpkSettings gave them. An id of 0 means that no settings are in
    // force yet.
    const TPpkSettings current = PpkSettingsOn(FSettings, FToday);
    if (current.Id != 0) {
        version.Institution = current.Institution;
        version.Account = current.Account;
        version.EmployerExtra = current.EmployerExtra;
        version.IncomeMoment = current.IncomeMoment;
    }
    // As with a new participant, an id of 0 after the dialog counts as not saved.
    if (!FSettingsEditor(version) || version.Id == 0)
        return false;
    LoadAll();
    LoadSettings(version.Id);
    SetStatus(Format(QStringLiteral("Zapisano ustawienia PPK od %s."), DateToText(version.ValidFrom)));
    return true;
}

bool TfrmPpk::EditSettings()
{
    return EditFocusedRecord(
        this, FSettings, SelectedSettingsIndex(), QStringLiteral("Zaznacz ustawienia na liście."),
        [&](TPpkSettings& V) { return FSettingsEditor(V) && FCanEdit; },
        [&](const TPpkSettings&) {
            LoadAll();
            SetStatus(QStringLiteral("Zapisano ustawienia PPK."));
        });
}

bool TfrmPpk::DeleteSettings()
{
    return DeleteFocusedRecord(
        this, FCanDelete, FSettings, SelectedSettingsIndex(), FConfirm,
        [](const TPpkSettings& V) {
            // The question names the starting day and the institution, because versions of the
            // settings differ by day while the institution may be the same in several.
            return Format(QStringLiteral("Usunąć ustawienia PPK od %s (%s)?"), DateToText(V.ValidFrom), V.Institution);
        },
        [&](const TPpkSettings& V) { FRepository->DeletePpkSettings(V.Id); },
        [&] {
            LoadAll();
            SetStatus(QStringLiteral("Usunięto ustawienia PPK."));
        });
}

// Joins the result and the warnings into one status line. With warnings the message is sent with
// the same flag as the refusals elsewhere in the form, so that it stands out although the files
// were saved.
void TfrmPpk::ShowFileSummary(const QString& AText, const QStringList& AWarnings)
{
    if (AWarnings.isEmpty())
        SetStatus(AText);
    else
        SetStatus(AText + u' ' + AWarnings.join(u' '), true);
}

// Saves one contribution file for each institution of the loaded month, in the order of the
// groups. It stops at the first file that cannot be made or is not saved, and files saved before
// that stay on disk.
bool TfrmPpk::SaveMonthFile()
{
    const int year = FMonthData.Year;
    const int month = FMonthData.Month;
    const QString period = MonthYearText(year, month);
    if (FMonthData.Groups.isEmpty()) {
        SetStatus(Format(QStringLiteral("Brak wpłat PPK z wynagrodzeń wypłaconych w %s."), period), true);
        return false;
    }
    QStringList lines, warnings;
    const int groups = int(FMonthData.Groups.size());
    for (int i = 0; i < groups; ++i) {
        TPpkFile file;
        try {
            // The file is asked for by the position of its group, so the repository has to form
            // the groups in the same order as for the month shown in the grid.
            file = FRepository->PpkFile(FCompany.Id, year, month, i);
        } catch (const EPpkFileError& E) {
            // The institution is put in front only when there are several groups; with a single
            // one the message leaves no doubt which file it means.
            SetStatus(groups > 1 ? FMonthData.Groups[i].Institution + QStringLiteral(": ") + E.Message() : E.Message(), true);
            return false;
        }
        // With two institutions, cancelling the second dialog leaves the first file saved and
        // returns false without a summary, so the caller does not take the month as fully
        // exported.
        if (!FSaveFile(file.FileName(), file.Content(FClock())))
            return false;
        lines << Format(QStringLiteral("%s - uczestników %d, razem %s"), InstitutionText(file.Institution), int(file.Participants.size()),
                        FormatZloty(file.Total()));
        warnings << file.Warnings;
    }
    ShowFileSummary(Format(QStringLiteral("Zapisano plik wpłat PPK (wypłaty w %s): %s."), period, lines.join(QStringLiteral("; "))),
                    warnings);
    return true;
}

bool TfrmPpk::SaveRegistrationFile()
{
    const int year = SelectedYear();
    const int month = SelectedMonth();
    QList<TPpkRegistrationFile> files;
    // The list of files is prepared before the first save dialog opens. If the data of one
    // institution is refused, the reason goes to the status line and no file has been written yet.
    if (!CatchToStatus<EPpkFileError>(*this, [&] { files = FRepository->PpkRegistrationFiles(FCompany.Id, year, month); }))
        return false;
    QStringList lines, warnings;
    for (const TPpkRegistrationFile& file : files) {
        if (!FSaveFile(file.FileName(), file.Content(FClock())))
            return false;
        // One institution may need two files, the registration and the declarations of changed
        // rates. Empty content means that there are no such declarations, and then no second
        // dialog is shown.
        const QByteArray declarations = file.DeclarationContent();
        if (!declarations.isEmpty() && !FSaveFile(file.DeclarationFileName(), declarations))
            return false;
        // The declarations are mentioned only when there is at least one, so a registration alone
        // gives just the institution and the number of participants.
        const int count = file.DeclarationCount();
        lines << Format(QStringLiteral("%s - uczestników %d%s"), file.Institution, int(file.Registrants.size()),
                        count >= 1 ? Format(QStringLiteral(", deklaracje wpłat %d"), count) : QString());
        warnings << file.Warnings;
    }
    ShowFileSummary(Format(QStringLiteral("Zapisano plik zgłoszenia PPK (umowy o prowadzenie PPK od dnia w %s): %s."),
                           MonthYearText(year, month), lines.join(QStringLiteral("; "))),
                    warnings);
    return true;
}

// Saves the declaration files of the chosen month and then marks the documents behind them as
// passed on to the institution. The marking comes last, so that a cancelled dialog, which returns
// earlier, leaves the documents unmarked.
bool TfrmPpk::SaveDeclarationsFile()
{
    const int year = SelectedYear();
    const int month = SelectedMonth();
    QList<TPpkDeclarationFile> files;
    if (!CatchToStatus<EPpkFileError>(*this, [&] { files = FRepository->PpkDeclarationFiles(FCompany.Id, year, month); }))
        return false;
    QStringList lines, warnings;
    for (const TPpkDeclarationFile& file : files) {
        if (!FSaveFile(file.FileName(), file.Content(FClock())))
            return false;
        lines << Format(QStringLiteral("%s - uczestników %d, deklaracji %d"), file.Institution, int(file.Declarants.size()),
                        file.DeclarationCount());
        warnings << file.Warnings;
    }
    QString marked;
    int count = 0;
    // Without the right to edit, the files can be saved but the store stays unchanged; with no
    // files there is nothing that could have been reported.
    if (FCanEdit && !files.isEmpty()) {
        try {
            count = FDocuments->MarkReported(FCompany.Id, year, month, FToday, FAccess.UserName);
            if (count > 0)
                marked = Format(QStringLiteral(" Dokumenty przekazane instytucji %s: %d."), DateToText(FToday), count);
        } catch (const EPayrollError& E) {
            // The files are already on disk at this point, so a failure to mark the documents is
            // shown as a warning beside the summary and the method still returns true.
            warnings << E.Message();
        }
    }
    ShowFileSummary(
        Format(QStringLiteral("Zapisano plik deklaracji PPK (%s): %s."), MonthYearText(year, month), lines.join(QStringLiteral("; "))) + marked,
        warnings);
    // The reminders depend on which documents have been reported, so they are read again when at
    // least one was marked; a count of 0 leaves the list as it is.
    if (count > 0)
        LoadNotices();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------

TfrmPpkSettings::TfrmPpkSettings(QWidget* AOwner, TPayrollRepository* ARepository, const TPpkSettings& ASettings, const QString& AUserName,
                                 bool ACanEdit)
    : TAppRecordDialogOf(AOwner, ASettings.Id != 0 ? QStringLiteral("Ustawienia PPK") : QStringLiteral("Nowe ustawienia PPK"),
                         QStringLiteral("Umowa o zarządzanie PPK"), ASettings, AUserName, ACanEdit),
      FRepository(ARepository)
{
    // Checked before the first control is made. The repository is used only on saving, so without
    // this check the missing one would show up after the user had filled in the dialog.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno ustawień PPK wymaga repozytorium kadr i płac."));
    resize(760, height());
    TLayoutGroup* contract = AddGroup(Body(), QStringLiteral("Umowa o zarządzanie PPK"));
    FValidFrom = AddDate(contract, QStringLiteral("Obowiązuje od:"));
    FValidFrom->setToolTip(QStringLiteral("Dzień umowy o zarządzanie PPK albo zmiany (zmiana wpłaty dodatkowej - od miesiąca po zmianie umowy, "
                                          "art. 26 ust. 4); ustawienia obowiązują dla wynagrodzeń wypłacanych od tego dnia"));
    FInstitution = AddText(contract, QStringLiteral("Instytucja finansowa:"), 200);
    FAccount = AddText(contract, QStringLiteral("Rachunek do wpłat (NRB):"), 34);
    FContractNumber = AddText(contract, QStringLiteral("Numer umowy o zarządzanie:"), 50);
    FContractNumber->setToolTip(QStringLiteral("Numer umowy o zarządzanie PPK - w pliku wpłat (NR_UMOWY_PPK); opcjonalny"));
    // The order of the two formats carries meaning: the constructor sets the index from the number
    // of the enum value, and ReadSettings takes index 1 as CSV. A new format has to be added in
    // the enum, here and there together.
    FFileFormat = AddCombo(contract, QStringLiteral("Format pliku wpłat:"),
                           {PpkFileFormatText(TPpkFileFormat::pffXml), PpkFileFormatText(TPpkFileFormat::pffCsv)});
    FFileFormat->setToolTip(QStringLiteral("Standard Grupy Projektowej PPK (GRUPA_PPK 2.00) - format przyjmowany przez instytucję; CSV - gdy "
                                           "instytucja nie ustaliła innej kolejności kolumn"));
    TLayoutGroup* employer = AddGroup(Body(), QStringLiteral("Wpłaty pracodawcy"));
    FEmployerExtra = AddNumber(employer, QStringLiteral("Wpłata dodatkowa pracodawcy (% wynagrodzenia, 0-2,5):"), 2, 80);
    FEmployerExtra->setObjectName(QStringLiteral("edtEmployerExtra"));
    // The same rule holds for this list: the next month stands at index 0 and the same month at
    // index 1, as ReadSettings expects.
    FIncomeMoment = AddCombo(employer, QStringLiteral("Przychód pracownika z wpłat pracodawcy (PIT):"),
                             {PpkIncomeMomentText(TPpkIncomeMoment::pimNextMonth), PpkIncomeMomentText(TPpkIncomeMoment::pimSameMonth)});
    AddLabel(employer,
             QStringLiteral("Wpłata podstawowa pracodawcy - 1,5% wynagrodzenia (art. 26 ust. 1). Wpłaty pracodawcy są przychodem pracownika "
                            "w PIT w miesiącu wpłaty do instytucji finansowej (stanowisko MF z 1.07.2019), bez składek ZUS. Wpłaty "
                            "przekazuje się do 15. dnia miesiąca po miesiącu wypłaty wynagrodzenia (art. 28 ust. 4) - wtedy przychód "
                            "dolicza się do wynagrodzenia wypłacanego w miesiącu wpłaty."),
             true);
    FNotes = AddMemo(Body(), QStringLiteral("Uwagi:"), 40);

    SetDateEditValue(FValidFrom, ASettings.ValidFrom);
    FInstitution->setText(ASettings.Institution);
    FAccount->setText(ASettings.Account);
    FContractNumber->setText(ASettings.ContractNumber);
    FFileFormat->setCurrentIndex(int(ASettings.FileFormat));
    SetPercent(FEmployerExtra, ASettings.EmployerExtra);
    FIncomeMoment->setCurrentIndex(int(ASettings.IncomeMoment));
    FNotes->setPlainText(ASettings.Notes);

    // The controls are disabled one by one instead of the whole dialog, so it can still be read
    // and closed in view mode.
    for (QWidget* w : std::initializer_list<QWidget*>{FValidFrom, FInstitution, FAccount, FContractNumber, FFileFormat, FEmployerExtra,
                                                      FIncomeMoment, FNotes})
        w->setEnabled(ACanEdit);
    FinishRecordDialog();
}

TPpkSettings TfrmPpkSettings::ReadSettings() const
{
    // Starting from the stored record keeps the values that have no control here, above all the
    // id, so that saving changes the same version and does not add another.
    TPpkSettings s = FRecord;
    s.ValidFrom = DateEditValue(FValidFrom);
    s.Institution = FInstitution->text().trimmed();
    s.Account = FAccount->text().trimmed();
    s.ContractNumber = FContractNumber->text().trimmed();
    // Only index 1 gives CSV; index 0 and an empty choice both give XML.
    s.FileFormat = FFileFormat->currentIndex() == 1 ? TPpkFileFormat::pffCsv : TPpkFileFormat::pffXml;
    s.EmployerExtra = PercentOf(FEmployerExtra);
    s.IncomeMoment = FIncomeMoment->currentIndex() == 1 ? TPpkIncomeMoment::pimSameMonth : TPpkIncomeMoment::pimNextMonth;
    s.Notes = FNotes->toPlainText().trimmed();
    return s;
}

bool TfrmPpkSettings::DoSave()
{
    // The record read from the controls is validated before the lambda saves it. FRecord is passed
    // along to take the result, and AddSettings relies on it: it looks at the id that comes back
    // to tell a saved version from a cancelled one.
    return SaveValidated(this, ReadSettings(), FRecord, ValidatePpkSettings,
                         [this](TPpkSettings& A) { FRepository->SavePpkSettings(A, UserName()); });
}

// ---------------------------------------------------------------------------------------------------------------

TfrmPpkMember::TfrmPpkMember(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPpkMember& AMember,
                             const QString& AUserName, bool ACanEdit, TDateTime AToday)
    : TAppRecordDialogOf(AOwner, AMember.Id != 0 ? QStringLiteral("Uczestnik PPK") : QStringLiteral("Nowy wpis PPK"),
                         AMember.PersonName.isEmpty() ? ACompany.ShortName : AMember.PersonName, AMember, AUserName, ACanEdit),
      FRepository(ARepository)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno uczestnika PPK wymaga repozytorium kadr i płac."));
    // A missing day, given as 0, is replaced by today's date, and a time of day is cut off, since
    // the age check works with whole days.
    FToday = AToday != 0 ? DateOf(AToday) : Date();
    resize(760, height());
    TLayoutGroup* person = AddGroup(Body(), QStringLiteral("Uczestnik"));
    // The list is empty here and is filled by FillPersons, which needs the contracts of the
    // company.
    FPerson = AddSearchCombo(person, QStringLiteral("Pracownik:"), {});
    TLayoutGroup* dates = AddPanel(person, TLayoutDirection::Horizontal);
    FDateFrom = AddDate(dates, QStringLiteral("Od dnia:"));
    FDateFrom->setToolTip(QStringLiteral("Umowa o prowadzenie PPK, wznowienie wpłat na wniosek (od miesiąca po wniosku) albo zmiana wysokości "
                                         "wpłat - wpłaty od wynagrodzeń wypłacanych od tego dnia (art. 28 ust. 1)"));
    FResignDate = AddDate(dates, QStringLiteral("Deklaracja rezygnacji z dnia:"));
    FResignDate->setToolTip(QStringLiteral("Bez wpłat od miesiąca złożenia deklaracji (art. 23 ust. 4); deklaracja przed zapisem albo ponowna "
                                           "- wpis z dniem od równym dniu deklaracji"));
    TLayoutGroup* rates = AddGroup(Body(), QStringLiteral("Wpłaty (% wynagrodzenia)"));
    TLayoutGroup* employee = AddPanel(rates, TLayoutDirection::Horizontal);
    FEmployeeBasic = AddNumber(employee, QStringLiteral("Podstawowa pracownika (2 albo obniżona 0,5-2):"), 2, 70);
    FEmployeeExtra = AddNumber(employee, QStringLiteral("Dodatkowa pracownika (0-2):"), 2, 70);
    TLayoutGroup* employer = AddPanel(rates, TLayoutDirection::Horizontal);
    FEmployerOwn = AddCheck(employer, QStringLiteral("Indywidualna wpłata dodatkowa pracodawcy:"));
    // This number has no caption because the check box before it serves as one; the box also
    // decides whether the number counts.
    FEmployerExtra = AddNumber(employer, QString(), 2, 70);
    FEmployerExtra->setObjectName(QStringLiteral("edtEmployerExtra"));
    AddLabel(rates,
             QStringLiteral("Wpłata podstawowa pracodawcy 1,5%; dodatkowa - z ustawień PPK firmy, chyba że wpisano indywidualną (art. 26 ust. "
                            "3). Obniżona wpłata podstawowa pracownika tylko przy wynagrodzeniu z różnych źródeł w miesiącu do 1,2 "
                            "minimalnego - w miesiącu z wyższym wynagrodzeniem program nalicza 2% (art. 27 ust. 2 i 5)."),
             true);
    AddNotes(Body(), AMember.Notes);
    FState = AddLabel(Body(), QString(), true);
    FState->setObjectName(QStringLiteral("lblState"));

    // Comes before the signals are connected, because filling the combo and setting its index
    // would otherwise start the refresh while the other fields are still empty.
    FillPersons(ACompany);
    SetDateEditValue(FDateFrom, AMember.DateFrom);
    SetDateEditValue(FResignDate, AMember.ResignDate);
    SetPercent(FEmployeeBasic, AMember.EmployeeBasic);
    SetPercent(FEmployeeExtra, AMember.EmployeeExtra);
    FEmployerOwn->setChecked(AMember.EmployerExtraOwn);
    SetPercent(FEmployerExtra, AMember.EmployerExtra);

    // FEmployerExtra is left out of this list on purpose: its state depends on the check box as
    // well, so UpdateState sets it.
    for (QWidget* w : std::initializer_list<QWidget*>{FPerson, FDateFrom, FResignDate, FEmployeeBasic, FEmployeeExtra, FEmployerOwn, FNotes})
        w->setEnabled(ACanEdit);
    FinishRecordDialog();

    // While FLoading is set, the handler ignores changes. The flag is cleared after the last
    // connection, and the direct call that follows produces the first text and the first state of
    // the extra rate field.
    const auto refresh = [this] {
        if (!FLoading)
            UpdateState();
    };
    connect(FPerson, &QComboBox::currentIndexChanged, this, refresh);
    connect(FDateFrom, &TDateEdit::DateChanged, this, refresh);
    connect(FResignDate, &TDateEdit::DateChanged, this, refresh);
    connect(FEmployerOwn, &QCheckBox::toggled, this, refresh);
    FLoading = false;
    UpdateState();
}

// Offers the people who can have contributions in this company: those with an employment contract
// or with a mandate contract that has not been cancelled. The ids go into a set, so a person with
// both kinds of contract is listed once.
void TfrmPpkMember::FillPersons(const TCompany& ACompany)
{
    QSet<qint32> ids;
    for (const TEmploymentContract& c : FRepository->GetContracts(ACompany.Id, 0))
        ids.insert(c.PersonId);
    for (const TCivilContract& c : FRepository->Persons().GetContracts(ACompany.Id, 0, 0))
        if (c.Kind == ckMandate && c.Status != cstCancelled)
            ids.insert(c.PersonId);
    QStringList items;
    int selected = -1;
    for (const TContractPerson& p : FRepository->GetEmployees(ACompany.Id, true)) {
        // The person of the edited entry stays in the list even without a matching contract.
        // Otherwise an old entry would open with no person, and saving it would lose the link.
        if (!ids.contains(p.Id) && p.Id != FRecord.PersonId)
            continue;
        // The size before the append is the position that the person is about to get. If two
        // people are already in the list, the third gets index 2, which is also the index in the
        // combo.
        if (p.Id == FRecord.PersonId)
            selected = int(FPersons.size());
        FPersons.append(p);
        items << Format(QStringLiteral("%s (PESEL %s)"), p.LastFirstName(), p.Pesel);
    }
    // The texts and FPersons are filled in the same pass and must stay parallel, because
    // ReadMember turns the combo index straight into a person. For a new entry the index remains
    // -1 and nobody is chosen.
    FPerson->addItems(items);
    FPerson->setCurrentIndex(selected);
}

TPpkMember TfrmPpkMember::ReadMember() const
{
    TPpkMember m = FRecord;
    const int index = FPerson->currentIndex();
    // An index outside the list gives person 0, which stands for none; UpdateState then clears its
    // text.
    m.PersonId = index >= 0 && index < FPersons.size() ? FPersons[index].Id : 0;
    m.DateFrom = DateEditValue(FDateFrom);
    m.ResignDate = DateEditValue(FResignDate);
    m.EmployeeBasic = PercentOf(FEmployeeBasic);
    m.EmployeeExtra = PercentOf(FEmployeeExtra);
    m.EmployerExtraOwn = FEmployerOwn->isChecked();
    // A number left in the field after the box was unticked is not saved. With the box off the
    // value is zero and the company's rate applies.
    m.EmployerExtra = m.EmployerExtraOwn ? PercentOf(FEmployerExtra) : Currency();
    m.Notes = NotesText();
    return m;
}

// Explains under the fields what the entry would mean, from the values on the screen and before
// anything is saved. The notes are collected in a list and joined, since several can apply at
// once.
void TfrmPpkMember::UpdateState()
{
    FEmployerExtra->setEnabled(CanEdit() && FEmployerOwn->isChecked());
    const TPpkMember m = ReadMember();
    if (m.PersonId == 0) {
        SetPlainLabelText(FState, QString());
        return;
    }
    TContractPerson person;
    // If the person cannot be found, the earlier text stays, as the birth date needed for the age
    // notes is missing.
    if (!FRepository->Persons().FindPerson(m.PersonId, person))
        return;
    QStringList notes;
    // Two kinds of resignation are told apart: an entry that has no contributions from its start,
    // and one whose contributions run until the month before the declaration.
    const bool fromStart = m.ResignedFromStart();
    if (fromStart)
        notes << QStringLiteral("Wpis bez wpłat (deklaracja rezygnacji).");
    else if (m.ResignDate != 0)
        notes << Format(QStringLiteral("Wpłaty od %s do końca miesiąca przed deklaracją (%s)."), DateToText(m.DateFrom),
                        DateToText(m.ResignDate));
    if (m.ResignDate != 0) {
        const TDateTime reenrol = NextPpkReenrolDate(m.ResignDate);
        // The age is taken on the day when contributions would begin again, not today. Someone who
        // is 54 now but will be 55 by then comes back only on request, and the note has to say so
        // already.
        if (HasReachedAge(person.BirthDate, reenrol, 55))
            notes << Format(QStringLiteral("Ponowne wpłaty od %s tylko na wniosek (ukończone 55 lat - art. 23 ust. 9)."), DateToText(reenrol));
        else
            notes << Format(QStringLiteral("Ponowne wpłaty z mocy ustawy od %s (informacja do %s - art. 23 ust. 5-6)."), DateToText(reenrol),
                            DateToText(EndOfFebruary(reenrol)));
    }
    // The age on joining is judged by the starting day of the entry, or by today while that is
    // empty. A person born on 10 May 1970 is 54 on 1 May 2025 and 55 on 1 June 2025, so moving the
    // date can make the note appear. An entry without contributions from its start does not need
    // it.
    const TDateTime day = m.DateFrom != 0 ? m.DateFrom : FToday;
    if (HasReachedAge(person.BirthDate, day, 55) && !fromStart)
        notes << QStringLiteral("Pracownik ma ukończone 55 lat - zapis tylko na jego wniosek (art. 15 ust. 2).");
    SetPlainLabelText(FState, notes.join(u' '));
}

bool TfrmPpkMember::DoSave()
{
    // The record passes the validation before it reaches the repository, and the id set on saving
    // is what AddMember later uses to select the new row.
    return SaveValidated(this, ReadMember(), FRecord, ValidatePpkMember,
                         [this](TPpkMember& A) { FRepository->SavePpkMember(A, UserName()); });
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// Column positions as in the enums at the top: each follows the order of the columns in its page,
// with the key column at 0.
enum TDocumentColumn { dcId, dcKind, dcName, dcDate, dcFrom, dcReported, dcState, dcNotes };
// Column 0 holds a running number here and not an id, because a transfer case is put together from
// several records. SelectedTransferIndex turns the number back into an index.
enum TTransferColumn { tcRow, tcName, tcSource, tcDate, tcFrom, tcTo, tcState, tcDeadline };
enum TRefundColumn { rcId, rcName, rcSource, rcPaid, rcEmployee, rcEmployer, rcPayout, rcState };

bool SameTransferCase(const TPpkTransferStatus& A, const TPpkTransferStatus& B)
{
    // A case is known by the person, the kind of source and the record it came from. Its state,
    // dates and row number may change from one load to the next, so they are not compared.
    return A.PersonId == B.PersonId && A.Source == B.Source && A.SourceId == B.SourceId;
}

} // namespace

// Gives the state or the term of a document as it stands on the given day. Some kinds depend on
// other documents that point to this one, so the whole list must be passed and not just the
// document.
QString PpkDocumentStateText(const TPpkDocument& ADocument, const TPpkDocuments& ADocuments, TDateTime ADay)
{
    const TPpkDocument& d = ADocument;
    switch (d.Kind) {
    case TPpkDocumentKind::pdkResignation:
    case TPpkDocumentKind::pdkResume:
    case TPpkDocumentKind::pdkRateChange:
        if (d.ReportedDate != 0)
            return QStringLiteral("przekazano instytucji ") + DateToText(d.ReportedDate);
        // Only the resignation has a term of its own in days. A resumption or a change of rates
        // goes into the declaration file for the month in which it takes effect, so that month is
        // named instead.
        if (d.Kind != TPpkDocumentKind::pdkResignation)
            return QStringLiteral("do przekazania w pliku deklaracji za ") + MonthYearText(YearOfDay(d.EffectiveFrom), MonthOfDay(d.EffectiveFrom));
        // The term is seven days after the declaration, the last day included: for 3 March it is
        // 10 March. On 10 March there is no remark yet; from 11 March the text says that the term
        // has passed.
        return QStringLiteral("do przekazania instytucji do ") + DateToText(d.Date + 7) +
               (DateOf(ADay) > d.Date + 7 ? QStringLiteral(" - po terminie") : QString());
    case TPpkDocumentKind::pdkEnrolRequest: return QStringLiteral("umowa o prowadzenie PPK od ") + DateToText(d.EffectiveFrom);
    case TPpkDocumentKind::pdkAccountsStatement: {
        TPpkDocument info;
        // The information points to the statement by its id. Once it is found, its delivery day is
        // shown; until then the text says that it is still to be issued.
        if (TPpkDocumentArrayHelper::FindRelated(ADocuments, TPpkDocumentKind::pdkTransferInfo, d.Id, info))
            return QStringLiteral("informacja o wypłacie transferowej doręczona ") + DateToText(info.Date);
        return QStringLiteral("informacja o wniosku o wypłatę transferową do wydania");
    }
    case TPpkDocumentKind::pdkTransferObjection: return QStringLiteral("brak zgody - środki zostają w dotychczasowej instytucji");
    case TPpkDocumentKind::pdkReenrolInfo: return QStringLiteral("ponowne wpłaty od ") + DateToText(d.EffectiveFrom);
    case TPpkDocumentKind::pdkTransferInfo: {
        TPpkDocument objection;
        // The order of the tests decides the text: an objection ends the matter, a filed request
        // comes next, and only when there is neither does the seven-day term count.
        if (TPpkDocumentArrayHelper::FindRelated(ADocuments, TPpkDocumentKind::pdkTransferObjection, d.Id, objection))
            return QStringLiteral("brak zgody ") + DateToText(objection.Date);
        if (d.RequestDate != 0)
            return QStringLiteral("wniosek złożony ") + DateToText(d.RequestDate);
        // Information delivered on 3 March can be objected to up to and including 10 March. From
        // 11 March the text changes to the request that is now to be filed.
        if (d.Date + 7 >= DateOf(ADay))
            return QStringLiteral("sprzeciw możliwy do ") + DateToText(d.Date + 7);
        return QStringLiteral("wniosek o wypłatę transferową do złożenia");
    }
    }
    // Reached by kinds that the switch does not name; they have an empty state.
    return QString();
}

// A list of the documents' pages: read-only, taking the page's free height, its focus ruling the buttons.
TGridTableView* TfrmPpk::AddPageGrid(TLayoutGroup* APage, const QString& AKeyCaption)
{
    TGridTableView* view = AddRecordListGrid(this, APage, 300, AKeyCaption);
    view->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    return view;
}

void TfrmPpk::BuildDocumentsPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Dokumenty"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    // The button starts with a resignation as the kind; AddDocument takes the kind as a parameter,
    // so the same method can begin with another one.
    FAddDocumentButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddDocument(TPpkDocumentKind::pdkResignation); });
    FAddDocumentButton->setObjectName(QStringLiteral("btnAddDocument"));
    FEditDocumentButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditDocument(); });
    FEditDocumentButton->setObjectName(QStringLiteral("btnEditDocument"));
    FDeleteDocumentButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteDocument(); });
    FDeleteDocumentButton->setObjectName(QStringLiteral("btnDeleteDocument"));
    FPrintDocumentButton = AddButton(tools, QStringLiteral("Drukuj..."), TAppIcon::aiPrint, [this] { PrintSelectedDocument(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    FDocumentView = AddPageGrid(page);
    AddGridColumn(FDocumentView, QStringLiteral("Rodzaj"), TGridValueType::String, 280);
    AddGridColumn(FDocumentView, QStringLiteral("Pracownik"), TGridValueType::String, 170);
    AddGridDateColumn(FDocumentView, QStringLiteral("Dzień"), 90);
    AddGridDateColumn(FDocumentView, QStringLiteral("Od dnia"), 90);
    AddGridDateColumn(FDocumentView, QStringLiteral("Przekazano instytucji"), 110);
    AddGridColumn(FDocumentView, QStringLiteral("Stan / termin"), TGridValueType::String, 280);
    AddGridColumn(FDocumentView, QStringLiteral("Uwagi"), TGridValueType::String, 200);
    BindGridActions(FDocumentView, {[this] { EditDocument(); }, {}, {}});
    FDocumentSearch = new TAppGridSearch(this, tools, {FDocumentView}, 200);
    AddLabel(page,
             QStringLiteral("Dokumenty składane przez uczestnika (deklaracja rezygnacji, wnioski, deklaracja wysokości wpłat, oświadczenie o "
                            "umowach PPK u innych pracodawców, brak zgody na wypłatę transferową) i informacje wydane przez pracodawcę. "
                            "Rezygnację, wznowienie, zapis na wniosek i zmianę wpłat program zapisuje także we wpisach uczestnika; "
                            "instytucję informuje się plikiem deklaracji („Wpłaty miesiąca”). Wnioski o wypłatę po 60. roku życia, zwrot "
                            "i wypłatę na wkład własny uczestnik składa bezpośrednio w instytucji finansowej."),
             true);
}

void TfrmPpk::BuildTransfersPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Wypłaty transferowe"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FIssueTransferButton = AddButton(tools, QStringLiteral("Wydaj informację..."), TAppIcon::aiMail, [this] { IssueTransferInfos(); });
    FIssueTransferButton->setToolTip(QStringLiteral("Informacja o obowiązku złożenia w imieniu uczestnika wniosku o wypłatę transferową - "
                                                    "zaznaczone wiersze do wydania albo wszystkie: wydruk i dzień doręczenia"));
    FObjectionButton = AddButton(tools, QStringLiteral("Brak zgody..."), TAppIcon::aiNo, [this] { AddObjection(); });
    FRequestButton = AddButton(tools, QStringLiteral("Wniosek złożony..."), TAppIcon::aiOk, [this] { SaveTransferRequest(); });
    FPrintTransferButton = AddButton(tools, QStringLiteral("Drukuj informację..."), TAppIcon::aiPrint, [this] { PrintTransferInfo(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    FTransferView = AddPageGrid(page, QStringLiteral("Lp."));
    // Several rows can be marked so that information is issued to chosen people in one go. The
    // other buttons on this page work on the focused row alone.
    FTransferView->SetMultiSelect(true);
    AddGridColumn(FTransferView, QStringLiteral("Pracownik"), TGridValueType::String, 170);
    AddGridColumn(FTransferView, QStringLiteral("Podstawa"), TGridValueType::String, 230);
    AddGridDateColumn(FTransferView, QStringLiteral("Dzień"), 90);
    AddGridColumn(FTransferView, QStringLiteral("Z instytucji"), TGridValueType::String, 170);
    AddGridColumn(FTransferView, QStringLiteral("Do instytucji"), TGridValueType::String, 170);
    AddGridColumn(FTransferView, QStringLiteral("Stan"), TGridValueType::String, 330);
    AddGridDateColumn(FTransferView, QStringLiteral("Termin"), 90);
    AddLabel(page,
             QStringLiteral("Oświadczenie uczestnika o umowach PPK u innych pracodawców (art. 19) albo zmiana instytucji finansowej (art. "
                            "12 - nowe ustawienia PPK): pracodawca informuje uczestnika o obowiązku złożenia w jego imieniu wniosku o "
                            "wypłatę transferową; w 7 dni od doręczenia uczestnik może na piśmie nie wyrazić zgody (środki zostają), bez "
                            "sprzeciwu wniosek składa się za pośrednictwem instytucji finansowej."),
             true);
}

void TfrmPpk::BuildRefundsPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Zwroty"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Horizontal);
    FEditRefundButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditRefund(); });
    FEditRefundButton->setObjectName(QStringLiteral("btnEditRefund"));
    // Deleting here means giving up the refund, after which the contributions go to the
    // institution; hence the different caption and the question asked before it.
    FDeleteRefundButton = AddButton(tools, QStringLiteral("Bez zwrotu..."), TAppIcon::aiDelete, [this] { DeleteRefund(); });
    FDeleteRefundButton->setToolTip(QStringLiteral("Rezygnacja ze zwrotu - wpłaty zostaną przekazane do instytucji finansowej"));
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    FRefundView = AddPageGrid(page);
    AddGridColumn(FRefundView, QStringLiteral("Pracownik"), TGridValueType::String, 170);
    AddGridColumn(FRefundView, QStringLiteral("Lista / rachunek"), TGridValueType::String, 120);
    AddGridDateColumn(FRefundView, QStringLiteral("Dzień wypłaty"), 90);
    AddGridAmountColumn(FRefundView, QStringLiteral("Wpłaty pracownika"), 110);
    AddGridAmountColumn(FRefundView, QStringLiteral("Wpłaty pracodawcy"), 110);
    AddGridColumn(FRefundView, QStringLiteral("Zwrot"), TGridValueType::String, 220);
    AddGridColumn(FRefundView, QStringLiteral("Stan"), TGridValueType::String, 100);
    BindGridActions(FRefundView, {[this] { EditRefund(); }, {}, {}});
    AddLabel(page,
             QStringLiteral("Wpłaty pobrane w miesiącu złożenia deklaracji rezygnacji podlegają zwrotowi (art. 23 ust. 4): wpłaty pracownika "
                            "doliczane do wypłaty w pierwszej pozycji osoby na liście płac za miesiąc następny (składnik „Zwrot wpłaty "
                            "PPK”), z rachunku zlecenia - wypłata osobno; wpłat pracodawcy nie przekazuje się do instytucji finansowej "
                            "(plik wpłat, przychód z wpłat pracodawcy, RCA). Zwroty powstają przy zapisie deklaracji rezygnacji."),
             true);
}

void TfrmPpk::LoadDocuments(qint32 ASelectId)
{
    // The list must be replaced before the grid is filled, because the state column searches this
    // same list for related documents.
    FDocumentList = FDocuments->GetDocuments(FCompany.Id, 0);
    FillGridRecords(FDocumentView, FDocumentList, [&](int i, const TPpkDocument& d) {
        SetGridValue(FDocumentView, i, dcKind, PpkDocumentKindCaption(d.Kind));
        SetGridValue(FDocumentView, i, dcName, d.PersonName);
        SetGridDate(FDocumentView, i, dcDate, d.Date);
        SetGridDate(FDocumentView, i, dcFrom, d.EffectiveFrom);
        SetGridDate(FDocumentView, i, dcReported, d.ReportedDate);
        SetGridValue(FDocumentView, i, dcState, PpkDocumentStateText(d, FDocumentList, FToday));
        SetGridValue(FDocumentView, i, dcNotes, d.Notes);
    }, ASelectId);
    UpdateButtons();
}

void TfrmPpk::LoadTransfers()
{
    const int focused = SelectedTransferIndex();
    // The focused case is copied before the list is replaced; a reference into the old list would
    // no longer be valid after the next line.
    const TPpkTransferStatus before = focused >= 0 ? FTransfers[focused] : TPpkTransferStatus();
    FTransfers = FDocuments->TransferStatuses(FCompany.Id, FToday);
    FTransferView->BeginUpdate();
    SetGridRowCount(FTransferView, int(FTransfers.size()));
    for (int i = 0; i < FTransfers.size(); ++i) {
        const TPpkTransferStatus& c = FTransfers[i];
        // The row number is written as the key, counted from 1, and SelectedTransferIndex depends
        // on it.
        SetGridValue(FTransferView, i, tcRow, i + 1);
        SetGridValue(FTransferView, i, tcName, c.PersonName);
        SetGridValue(FTransferView, i, tcSource, PpkTransferSourceCaption(c.Source));
        SetGridDate(FTransferView, i, tcDate, c.SourceDate);
        SetGridValue(FTransferView, i, tcFrom, c.Institutions);
        SetGridValue(FTransferView, i, tcTo, c.NewInstitution);
        SetGridValue(FTransferView, i, tcState, c.Text());
        SetGridDate(FTransferView, i, tcDeadline, c.Deadline);
    }
    FTransferView->EndUpdate();
    // The numbers may have shifted, so the earlier case is looked for by what identifies it and
    // then found in the grid by its new number. If it moved from row 3 to row 2, the focus goes to
    // 2; if it is gone, nothing is moved.
    if (focused >= 0 && before.PersonId != 0)
        for (int i = 0; i < FTransfers.size(); ++i)
            if (SameTransferCase(FTransfers[i], before)) {
                LocateGridRow(FTransferView, i + 1, tcRow);
                break;
            }
    UpdateButtons();
}

void TfrmPpk::LoadRefunds(qint32 ASelectId)
{
    FRefunds = FDocuments->GetRefunds(FCompany.Id, 0);
    // The totals, the payout text and the paid state are worked out by the refund record itself,
    // so the grid only shows them.
    FillGridRecords(FRefundView, FRefunds, [&](int i, const TPpkRefund& r) {
        SetGridValue(FRefundView, i, rcName, r.PersonName);
        SetGridValue(FRefundView, i, rcSource, r.SourceNumber);
        SetGridDate(FRefundView, i, rcPaid, r.SourcePaymentDate);
        SetGridValue(FRefundView, i, rcEmployee, QVariant::fromValue(r.EmployeeTotal()));
        SetGridValue(FRefundView, i, rcEmployer, QVariant::fromValue(r.EmployerTotal()));
        SetGridValue(FRefundView, i, rcPayout, r.PayoutText());
        SetGridValue(FRefundView, i, rcState, r.IsPaid() ? QStringLiteral("wypłacony") : QStringLiteral("do wypłaty"));
    }, ASelectId);
    UpdateButtons();
}

int TfrmPpk::SelectedDocumentIndex() const { return IndexById(FDocumentView, FDocumentList); }

int TfrmPpk::SelectedRefundIndex() const { return IndexById(FRefundView, FRefunds); }

int TfrmPpk::SelectedTransferIndex() const
{
    const int n = FocusedGridInt(FTransferView, tcRow);
    // Turns the row number into a list index: 1 becomes 0. An empty grid or a number beyond the
    // list gives -1, which the callers treat as no selection.
    return n >= 1 && n <= FTransfers.size() ? n - 1 : -1;
}

bool TfrmPpk::AddDocument(TPpkDocumentKind AKind)
{
    if (!FCanEdit)
        return false;
    TPpkDocument document = NewPpkDocument(FCompany.Id, 0, AKind, FToday);
    if (!FDocumentEditor(document) || document.Id == 0)
        return false;
    LoadAll();
    // LoadAll selects no particular document, so the new one is found by its id, and the buttons
    // are then set for it.
    LocateGridRow(FDocumentView, document.Id, dcId);
    UpdateButtons();
    // The copy returned by the editor is replaced by the one read from the store, so the message
    // shows the person's name and the caption as they were loaded. If the document is not in the
    // list, the editor's copy is used.
    const int index = TPpkDocumentArrayHelper::IndexOfId(FDocumentList, document.Id);
    if (index >= 0)
        document = FDocumentList[index];
    SetStatus(Format(QStringLiteral("Zapisano dokument PPK: %s - %s."), document.Caption(), document.PersonName));
    return true;
}

bool TfrmPpk::EditDocument()
{
    return EditFocusedRecord(
        this, FDocumentList, SelectedDocumentIndex(), QStringLiteral("Zaznacz dokument na liście."),
        [&](TPpkDocument& D) { return FDocumentEditor(D) && FCanEdit; },
        [&](const TPpkDocument& D) {
            LoadAll();
            SetStatus(Format(QStringLiteral("Zapisano dokument PPK: %s - %s."), D.Caption(), D.PersonName));
        });
}

bool TfrmPpk::DeleteDocument()
{
    return DeleteFocusedRecord(
        this, FCanDelete, FDocumentList, SelectedDocumentIndex(), FConfirm,
        [](const TPpkDocument& D) {
            // Documents that also changed a participant's entry get an extra sentence in the
            // question, because deleting them takes that change back too.
            const QString undo = IsPpkMemberDocument(D.Kind) ? QStringLiteral(" Zmiana wpisu uczestnika z dokumentu zostanie cofnięta.") : QString();
            return Format(QStringLiteral("Usunąć dokument PPK: %s - %s?%s"), D.Caption(), D.PersonName, undo);
        },
        [&](const TPpkDocument& D) { FDocuments->DeleteDocument(D.Id); },
        [&] {
            LoadAll();
            SetStatus(QStringLiteral("Usunięto dokument PPK."));
        });
}

bool TfrmPpk::PrintSelectedDocument()
{
    const int index = SelectedDocumentIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz dokument na liście."), true);
        return false;
    }
    const TPpkDocument& document = FDocumentList[index];
    bool receipt = false;
    // Only a resignation has a second printout, the confirmation of receipt, so only there is the
    // user asked. Cancelling the choice ends the method without a preview.
    if (document.Kind == TPpkDocumentKind::pdkResignation && !FPrintChoice(receipt))
        return false;
    // The printout is built inside the helper by the lambda, so an error in building it arises
    // there, before the preview is opened.
    return ShowPpkPrintout(this, FPrintPreview,
                           [&] { return BuildPpkDocumentPrint(*FDocuments, FCompany, document, receipt, FAccess.UserName, FToday); });
}

bool TfrmPpk::IssueTransferInfos()
{
    if (!FCanEdit)
        return false;
    TPpkTransferStatuses cases;
    // Marked rows count only if their information is still to be issued. With three rows marked,
    // one of them already informed, two cases are taken.
    for (const int i : SelectedRecordIndexes(FTransferView))
        if (i >= 0 && i < FTransfers.size() && FTransfers[i].State == TPpkTransferState::pxsInform)
            cases.append(FTransfers[i]);
    // If no marked row qualifies, the waiting cases of the whole list are taken. The button
    // therefore works without marking anything, and also when only finished cases are marked.
    if (cases.isEmpty())
        for (const TPpkTransferStatus& c : FTransfers)
            if (c.State == TPpkTransferState::pxsInform)
                cases.append(c);
    if (cases.isEmpty()) {
        SetStatus(QStringLiteral("Brak informacji o wniosku o wypłatę transferową do wydania."), true);
        return false;
    }
    if (!FIssueEditor(TPpkDocumentKind::pdkTransferInfo, {}, cases))
        return false;
    LoadAll();
    // The copies in the local list are counted, since the reload has by now changed the states in
    // FTransfers.
    SetStatus(Format(QStringLiteral("Zapisano doręczenie informacji o wniosku o wypłatę transferową (osób: %d)."), int(cases.size())));
    return true;
}

bool TfrmPpk::AddObjection()
{
    const int index = SelectedTransferIndex();
    if (!FCanEdit || index < 0)
        return false;
    // Copied and not referenced, because LoadAll replaces the list before the name is used in the
    // last message.
    const TPpkTransferStatus c = FTransfers[index];
    // An objection is linked to the information it answers, so without an InfoId there is nothing
    // to object to. A second objection to the same case is turned down below with the day of the
    // first.
    if (c.InfoId == 0) {
        SetStatus(QStringLiteral("Najpierw wydaj informację o wniosku o wypłatę transferową („Wydaj informację...”)."), true);
        return false;
    }
    if (c.State == TPpkTransferState::pxsObjected) {
        SetStatus(Format(QStringLiteral("Brak zgody zapisano %s."), DateToText(c.ObjectionDate)), true);
        return false;
    }
    TPpkDocument document = NewPpkDocument(FCompany.Id, c.PersonId, TPpkDocumentKind::pdkTransferObjection, FToday);
    document.PersonName = c.PersonName;
    // This link is what PpkDocumentStateText follows when it looks for an objection to the
    // information; the person's name is set as well, as a new document carries only the id.
    document.RelatedId = c.InfoId;
    if (!FDocumentEditor(document) || document.Id == 0)
        return false;
    LoadAll();
    SetStatus(Format(QStringLiteral("Zapisano brak zgody na wniosek o wypłatę transferową: %s."), c.PersonName));
    return true;
}

bool TfrmPpk::SaveTransferRequest()
{
    const int index = SelectedTransferIndex();
    if (!FCanEdit || index < 0)
        return false;
    const TPpkTransferStatus c = FTransfers[index];
    // The same condition disables the button in UpdateButtons; here it is checked against the case
    // actually used and answered with an explanation.
    if (c.InfoId == 0 || c.State == TPpkTransferState::pxsObjected) {
        SetStatus(QStringLiteral("Wniosek o wypłatę transferową składa się po doręczeniu informacji, bez sprzeciwu uczestnika."), true);
        return false;
    }
    // A day already stored is offered for correction; otherwise today is proposed. The dialog may
    // hand back 0, which clears the stored day.
    TDateTime day = c.RequestDate != 0 ? c.RequestDate : FToday;
    if (!FRequestDateInput(c, day))
        return false;
    // A refusal by the store is shown to the user and ends the method before the reload, so the
    // grid and the status keep their earlier content.
    if (!ShowStoreRefusal(this, [&] { FDocuments->SaveTransferRequest(c.InfoId, day, FAccess.UserName); }))
        return false;
    LoadAll();
    SetStatus(day != 0 ? Format(QStringLiteral("Zapisano wniosek o wypłatę transferową złożony %s: %s."), DateToText(day), c.PersonName)
                       : Format(QStringLiteral("Cofnięto dzień złożenia wniosku o wypłatę transferową: %s."), c.PersonName));
    return true;
}

bool TfrmPpk::PrintTransferInfo()
{
    const int index = SelectedTransferIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz wypłatę transferową na liście."), true);
        return false;
    }
    const TPpkTransferStatus& c = FTransfers[index];
    // A reprint carries the day on which the information was delivered. Before delivery that day
    // is 0 and today is printed instead.
    return ShowPpkPrintout(this, FPrintPreview,
                           [&] { return BuildPpkTransferInfoPrint(*FDocuments, FCompany, {c}, c.InfoDate != 0 ? c.InfoDate : FToday); });
}

bool TfrmPpk::EditRefund()
{
    return EditFocusedRecord(
        this, FRefunds, SelectedRefundIndex(), QStringLiteral("Zaznacz zwrot na liście."),
        [&](TPpkRefund& R) { return FRefundEditor(R) && FCanEdit; },
        [&](const TPpkRefund& R) {
            // The reload refreshes the month and the notices as well, since a refund changes which
            // contributions are passed on.
            LoadAll();
            SetStatus(Format(QStringLiteral("Zapisano zwrot wpłat PPK: %s - %s."), R.PersonName, R.PayoutText()));
        });
}

bool TfrmPpk::DeleteRefund()
{
    const int index = SelectedRefundIndex();
    if (!FCanEdit || index < 0)
        return false;
    // A copy, because it is still needed after the dialog and for the call to the store.
    const TPpkRefund refund = FRefunds[index];
    // Such a record says that the contributions were passed on in spite of the resignation. It
    // belongs to the resignation and goes with it, so it cannot be deleted alone.
    if (refund.Kept) {
        SetStatus(QStringLiteral("Zapis bez zwrotu (wpłaty przekazane instytucji) usuwa się razem z deklaracją rezygnacji."), true);
        return false;
    }
    // The amount in the question is the employee's part, the money that the person would no longer
    // get back with the pay.
    if (!FConfirm(Format(QStringLiteral("Zrezygnować ze zwrotu wpłat PPK: %s - %s (%s)? Wpłaty zostaną przekazane do instytucji finansowej "
                                        "jak pozostałe."),
                         refund.PersonName, refund.SourceText(), FormatZloty(refund.EmployeeTotal()))))
        return false;
    if (!ShowStoreRefusal(this, [&] { FDocuments->DeleteRefund(refund.Id); }))
        return false;
    LoadAll();
    SetStatus(QStringLiteral("Zapisano bez zwrotu - wpłaty zostaną przekazane do instytucji finansowej."));
    return true;
}

bool TfrmPpk::IssueReenrolInfos()
{
    if (!FCanEdit)
        return false;
    // The people are asked for afresh from the store and not taken from the notice grid, so a
    // marked row or a search there has no influence on who gets the information.
    const QList<qint32> persons = FDocuments->ReenrolInfoPersons(FCompany.Id, FToday);
    if (persons.isEmpty()) {
        SetStatus(QStringLiteral("Brak osób do poinformowania o ponownym dokonywaniu wpłat (art. 23 ust. 5)."), true);
        return false;
    }
    if (!FIssueEditor(TPpkDocumentKind::pdkReenrolInfo, persons, {}))
        return false;
    LoadAll();
    SetStatus(QStringLiteral("Zapisano doręczenie informacji o ponownym dokonywaniu wpłat."));
    return true;
}
