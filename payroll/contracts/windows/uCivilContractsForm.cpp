/*
 * Implements two windows: the list of a company's civil contracts and the editor of one contract
 * with its registrations and bills. The list reads the company's contracts from the repository,
 * filters them in memory and fills the grid, while the editor works on its own copy of a contract
 * that changes only after a successful save. Editors and confirmations are called through
 * replaceable function members. After a write the rows are read again from the repository, so
 * positions and pointers taken earlier are no longer valid. Both windows use the same helpers to
 * propose a new bill's day and number.
 */
#include "payroll/contracts/windows/uCivilContractsForm.h"

#include "payroll/contracts/windows/uContractFormParts.h"
#include "payroll/contracts/windows/uContractPersonsForm.h"

#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppProposedDay.h"
#include "ui/uAppTheme.h"
#include "ui/uAppWindowSettings.h"
#include "ui/uAppMnemonics.h"
#include "ui/uAppCatchToStatus.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

namespace {

// The values are grid column positions, so their order has to match the order in which the list
// constructor adds columns, starting with ccNumber. Column 0 is kept for the record id.
enum TCivilContractsColumn {
    ccId, ccNumber, ccKind, ccPerson, ccConcluded, ccFrom, ccTo, ccPay, ccStatus, ccRegistration, ccSubject
};
// Follows the bill columns added in the contract window in the same way. SelectedBillIndex reads
// cbtId to get from a grid row back to a bill.
enum TContractBillsTabColumn { cbtId, cbtNumber, cbtPayment, cbtHours, cbtGross, cbtZus, cbtTax, cbtDeductions, cbtNet, cbtStatus };
// Positions of the tabs in the order they are added. Save uses them to choose the tab that holds a
// rejected field.
enum TCivilContractTab { cctContract, cctRegistrations, cctBills };

const QString ReadOnlyListNotice = QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian umów.");

// Only A to Z change: a search typed in small letters finds "Nowak", not "Łukasz" from "ł".
QString ContractAsciiLower(const QString& AText)
{
    QString text = AText;
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return text;
}

// Each line break character becomes one space, so a Windows line end leaves two spaces. This keeps
// a multi-line subject on a single grid row.
QString ContractOneLine(const QString& AText)
{
    QString text = AText;
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

QString ContractPayText(const TCivilContract& AContract)
{
    return AContract.PayKind == cpkHourly ? FormatZloty(AContract.HourlyRate) + QStringLiteral("/godz.") : FormatZloty(AContract.Amount);
}

Currency ContractEditorAmount(const TNumberEdit* AEdit)
{
    return Currency::FromDouble(AEdit->AsDouble());
}

// An end date of 0 means the contract is open, and the day is today. Otherwise the day never
// passes the end: for a contract ended on 31 March, a bill made on 10 April is proposed for 31
// March.
TDateTime ContractBillDay(const TCivilContract& AContract, TDateTime AToday)
{
    return AContract.EndDate != 0 && AToday > AContract.EndDate ? DateOf(AContract.EndDate) : DateOf(AToday);
}

// A contract of many months is billed month by month: the first month of the contract before the day's
// month that has no bill gets the next one, on its last day (or the contract's end); with none missing,
// the day as above.
TDateTime ContractBillDay(const TCivilContract& AContract, const TContractBills& ABills, TDateTime AToday)
{
    const TDateTime day = ContractBillDay(AContract, AToday);
    if (AContract.StartDate == 0)
        return day;
    const QDate last = ToQDate(day);
    QDate month = ToQDate(DateOf(AContract.StartDate));
    // Starting from the first of the month keeps month steps exact; stepping from the 31st would
    // be cut to shorter months.
    month = QDate(month.year(), month.month(), 1);
    // The day's own month is outside the loop. For a contract from 15 January 2025 with only
    // January billed, 10 April gives 28 February; once February and March have bills too, the loop
    // finds nothing and 10 April itself is returned.
    for (; month < QDate(last.year(), last.month(), 1); month = month.addMonths(1)) {
        const bool billed = std::any_of(ABills.begin(), ABills.end(), [&](const TContractBill& b) {
            // A bill counts for the month in which its period begins, or for its payment month
            // when no period is set. A bill that spans two months therefore covers only the first.
            const QDate from = ToQDate(DateOf(b.PeriodFrom != 0 ? b.PeriodFrom : b.PaymentDate));
            return from.year() == month.year() && from.month() == month.month();
        });
        if (!billed)
            return DateTimeFromQDate(month.addMonths(1).addDays(-1));
    }
    return day;
}

// A new draft of the contract on the day, numbered in the day's year.
TContractBill ContractNewBill(TCivilContractRepository* ARepository, const TCivilContract& AContract, TDateTime ADay)
{
    TContractBill bill = NewContractBill(AContract, ADay);
    // The number follows the billed day rather than today: on 10 January 2025, an unbilled
    // December gives 31 December 2024, and the number is asked for in 2024.
    bill.Number = ARepository->NextBillNumber(AContract.CompanyId, YearOfDay(ADay));
    return bill;
}

QString ContractSubtitle(const TCompany& ACompany)
{
    return Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText());
}

} // namespace

// ---- the contracts ----

TfrmCivilContracts::TfrmCivilContracts(QWidget* AOwner, TCivilContractRepository* ARepository, const TCompany& ACompany,
                                       const TCivilContractAccess& AAccess, TDateTime AToday, const QStringList& ATaxOffices)
    : TContractListForm(AOwner, QString::fromUtf8("Umowy zlecenia i o dzieło"), ACompany, AAccess.CanEditContracts()),
      FRepository(ARepository), FAccess(AAccess), FToday(AToday != 0 ? DateOf(AToday) : Date()), FTaxOffices(ATaxOffices)
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno umów wymaga repozytorium umów."));
    resize(1200, 600);
    FAddMandateButton = AddButton(Tools(), QStringLiteral("Nowe zlecenie"), TAppIcon::aiAdd, [this] { AddContract(ckMandate); });
    FAddWorkButton = AddButton(Tools(), QString::fromUtf8("Nowe dzieło"), TAppIcon::aiAdd, [this] { AddContract(ckSpecificWork); });
    FEditButton = AddButton(Tools(), QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditContract(); });
    FDeleteButton = AddButton(Tools(), QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteContract(); });
    FBillButton = AddButton(Tools(), QStringLiteral("Nowy rachunek"), TAppIcon::aiBilling, [this] { AddBill(); });
    // The list is reloaded however the contractors window was closed, because its rows show
    // contractor names that may have been changed there.
    AddButton(Tools(), QStringLiteral("Wykonawcy..."), TAppIcon::aiUsers, [this] {
        if (FPersonsProc)
            FPersonsProc();
        LoadContracts(0);
    });
    AddButton(Tools(), QString::fromUtf8("Odśwież"), TAppIcon::aiRefresh, [this] { LoadContracts(0); });

    QStringList years{QStringLiteral("Wszystkie")};
    // Runs from next year down to 2020, so with today in 2025 the first year listed is 2026. The
    // leading "Wszystkie" is not a number and converts to 0, which the rest of the class treats as
    // no year chosen.
    for (int y = YearOfDay(FToday) + 1; y >= 2020; --y)
        years << QString::number(y);
    FYear = AddCombo(Filters(), QStringLiteral("Rok zawarcia:"), years, 100);
    // Passes and SetFilter work with the positions of these items, not their texts, so reordering
    // them, or the states below, changes what the filter does.
    FKind = AddCombo(Filters(), QStringLiteral("Rodzaj:"),
                     {QStringLiteral("Wszystkie"), QStringLiteral("Umowy zlecenia"), QString::fromUtf8("Umowy o dzieło")}, 140);
    FState = AddCombo(Filters(), QStringLiteral("Stan:"),
                      {QString::fromUtf8("W trakcie i zakończone"), QStringLiteral("W trakcie"), QString::fromUtf8("Zakończone"),
                       QStringLiteral("Anulowane"), QStringLiteral("Wszystkie")},
                      170);
    for (TFilterComboBox* combo : {FYear, FKind, FState})
        combo->setCurrentIndex(0);

    TGridTableView* view = AddListGrid(360);
    AddGridColumn(view, QStringLiteral("Numer"), TGridValueType::String, 100);
    AddGridColumn(view, QStringLiteral("Rodzaj"), TGridValueType::String, 120);
    AddGridColumn(view, QStringLiteral("Wykonawca"), TGridValueType::String, 180);
    AddGridDateColumn(view, QStringLiteral("Zawarta"), 90);
    AddGridDateColumn(view, QStringLiteral("Od"), 90);
    AddGridDateColumn(view, QStringLiteral("Do"), 90);
    AddGridColumn(view, QStringLiteral("Wynagrodzenie"), TGridValueType::String, 140);
    AddGridColumn(view, QStringLiteral("Stan"), TGridValueType::String, 90);
    AddGridColumn(view, QString::fromUtf8("Zgłoszenie (ZUS / RUD)"), TGridValueType::String, 170);
    AddGridColumn(view, QStringLiteral("Przedmiot"), TGridValueType::String, 220);
    Body()->SetItemStretch(view, 1);
    AddListSummary();
    FinishList(ccSubject, [this] { EditContract(); });
    // The list's one search box, by number, contractor and subject.
    FSearch = GridSearch()->Edit();
    FSearch->setMaxLength(100);
    FSearch->setFixedWidth(200);
    FSearch->setToolTip(QStringLiteral("Fragment numeru, wykonawcy albo przedmiotu umowy"));
    // The year the user chose last comes back at the next start; 0 is "Wszystkie".
    static const QString yearSetting = QStringLiteral("RokZawarcia");
    const int year = ReadWindowSetting(WindowSettingsKey(this), yearSetting, 0);
    // A remembered year that is no longer offered, such as 2019, is not found and leaves
    // "Wszystkie" selected. This runs before the signals are connected, so restoring the year
    // neither writes the setting back nor loads the list.
    if (const int index = year == 0 ? 0 : FYear->findText(QString::number(year)); index >= 0)
        FYear->setCurrentIndex(index);
    // Only a change that emits the signal is remembered; SetFilter blocks it, so a filter set by
    // code does not replace the user's year. yearSetting is static, so the lambda can use it
    // without a capture after the constructor has ended.
    connect(FYear, &QComboBox::currentIndexChanged, this, [this] {
        try {
            WriteWindowSetting(WindowSettingsKey(this), yearSetting, FYear->currentText().toInt());
        } catch (const Exception& e) {
            // The list works without it; the next start shows every year.
            LogWarning(QStringLiteral("Umowy cywilnoprawne: nie zapisano wybranego roku: ") + e.Message());
        }
    });
    // Connected only after the filters have their starting values, so the constructor loads the
    // list once, at its end.
    for (TFilterComboBox* combo : {FYear, FKind, FState})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { LoadContracts(0); });
    connect(FSearch, &QLineEdit::textChanged, this, [this] { LoadContracts(0); });

    // The lambda captures the window, not the current FPrint, so a print procedure assigned after
    // construction is still passed on.
    FEditor = [this](TCivilContract& AContract) { return TfrmCivilContract::Execute(FRepository, FCompany, AContract, FAccess, FPrint); };
    // A bill carries only the id of its contract, so the contract is read again from the store. If
    // it is gone, the result is the same as a cancelled editor.
    FBillEditor = [this](TContractBill& ABill) {
        TCivilContract contract;
        if (!FRepository->FindContract(ABill.ContractId, contract))
            return false;
        return TfrmContractBill::Execute(FRepository, FCompany, contract, ABill, FAccess, FPrint);
    };
    FConfirm = ContractConfirm(QStringLiteral("Umowy"), QString::fromUtf8("Usuń"));
    FPersonsProc = [this] {
        TfrmContractPersons persons(this, FRepository, FCompany, FAccess, FTaxOffices, QString());
        persons.exec();
    };
    if (!FCanEdit)
        SetStatus(ReadOnlyListNotice);
    LoadContracts(0);
}

// Text of the registration column: not applicable for a cancelled contract, the date when the
// registration is recorded, otherwise the deadline. SummaryText looks for the words "po terminie"
// in this result, so changing that wording also changes the overdue count.
QString TfrmCivilContracts::RegistrationText(const TCivilContract& AContract, TDateTime ADay)
{
    if (AContract.Status == cstCancelled)
        return QStringLiteral("nie dotyczy");
    const bool work = AContract.Kind == ckSpecificWork;
    const QString prefix = work ? QStringLiteral("RUD: ") : QStringLiteral("ZUS: ");
    const TDateTime done = work ? AContract.RudSentOn : AContract.ZusRegisteredOn;
    // A recorded date ends the check, so a registration made after its deadline is shown with its
    // date and not as overdue.
    if (done != 0)
        return prefix + PayrollDateText(done);
    // Seven days run from the conclusion of a specific-work contract but from the start of a
    // mandate. A mandate starting on 3 March has the deadline 10 March: on the 10th it still reads
    // "do", and from the 11th "po terminie".
    const TDateTime deadline = DateOf(work ? AContract.ConclusionDate : AContract.StartDate) + 7;
    return prefix + (DateOf(ADay) > deadline ? QStringLiteral("po terminie ") : QStringLiteral("do ")) + PayrollDateText(deadline);
}

// Year, kind, state and search must all match, and the first one that fails rejects the contract.
// The year is compared with the conclusion date, not with the period of work.
bool TfrmCivilContracts::Passes(const TCivilContract& AContract) const
{
    bool ok = false;
    const int year = FYear->currentText().toInt(&ok);
    if (ok && year != 0 && YearOfDay(AContract.ConclusionDate) != year)
        return false;
    const int kind = FKind->currentIndex();
    if ((kind == 1 && AContract.Kind != ckMandate) || (kind == 2 && AContract.Kind != ckSpecificWork))
        return false;
    // The cases are the positions in the state combo. The default covers the first item, which
    // shows everything except cancelled contracts, while case 4 lets cancelled ones through as
    // well.
    switch (FState->currentIndex()) {
    case 1: if (AContract.Status != cstActive) return false; break;
    case 2: if (AContract.Status != cstFinished) return false; break;
    case 3: if (AContract.Status != cstCancelled) return false; break;
    case 4: break;
    default: if (AContract.Status == cstCancelled) return false; break;
    }
    // FSearch is assigned late in the constructor, so a null pointer counts as an empty search.
    const QString search = ContractAsciiLower(FSearch ? FSearch->text().trimmed() : QString());
    if (search.isEmpty())
        return true;
    // The three fields are joined with spaces and searched as one text, so a phrase may run from
    // one into the next: "2025 nowak" finds number 5/2025 of contractor Nowak.
    return ContractAsciiLower(AContract.Number + u' ' + AContract.PersonName + u' ' + AContract.Subject).contains(search);
}

// Reads the company's contracts on each load, so a change of filter or search text also picks up
// what was stored meanwhile. FAll is kept for the total in the summary, and FItems holds the
// contracts that pass, in the order of the filled rows.
void TfrmCivilContracts::LoadRecords(int)
{
    FAll = FRepository->GetContracts(FCompany.Id, 0, 0);
    FItems.clear();
    for (const TCivilContract& contract : FAll)
        if (Passes(contract))
            FItems.append(contract);
    FillRows([this](int ARow) {
        const TCivilContract& c = FItems.at(ARow);
        TGridTableView* view = View();
        SetGridValue(view, ARow, ccNumber, c.Number);
        SetGridValue(view, ARow, ccKind, ContractKindText(c.Kind));
        SetGridValue(view, ARow, ccPerson, c.PersonName);
        SetGridDate(view, ARow, ccConcluded, c.ConclusionDate);
        SetGridDate(view, ARow, ccFrom, c.StartDate);
        SetGridDate(view, ARow, ccTo, c.EndDate);
        SetGridValue(view, ARow, ccPay, ContractPayText(c));
        SetGridValue(view, ARow, ccStatus, ContractStatusText(c.Status));
        SetGridValue(view, ARow, ccRegistration, RegistrationText(c, FToday));
        SetGridValue(view, ARow, ccSubject, ContractOneLine(c.Subject));
    });
}

QString TfrmCivilContracts::SummaryText() const
{
    QString text = Format(QString::fromUtf8("Umów: %d (wszystkich w firmie: %d)."), static_cast<int>(FItems.size()),
                          static_cast<int>(FAll.size()));
    // Only the contracts currently shown are counted, so the overdue number changes with the
    // filter. Cancelled contracts never add to it, as their text holds no deadline.
    int overdue = 0;
    for (const TCivilContract& contract : FItems)
        if (RegistrationText(contract, FToday).contains(QStringLiteral("po terminie")))
            ++overdue;
    if (overdue > 0)
        text += Format(QString::fromUtf8(" Zgłoszenia po terminie (ZUS / RUD): %d - złóż je i wpisz datę w umowie."), overdue);
    return text;
}

// Editing stays enabled without the right to change, since the contract window then opens with its
// fields disabled and serves as a preview. A cancelled contract gets no new bill, and chosen is
// tested before FItems is indexed.
void TfrmCivilContracts::UpdateActions()
{
    const int index = SelectedIndex();
    const bool chosen = ValidIndex(index);
    FAddMandateButton->setEnabled(FCanEdit);
    FAddWorkButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(chosen);
    FDeleteButton->setEnabled(FCanEdit && chosen);
    FBillButton->setEnabled(FCanEdit && chosen && FItems.at(index).Status != cstCancelled);
}

// Takes 0 for all years, and positions in the combos for kind and state. The blockers turn three
// changes into a single load and keep the year from being written to the user's settings.
void TfrmCivilContracts::SetFilter(int AYear, int AKind, int AState)
{
    {
        const QSignalBlocker yearBlock(FYear);
        const QSignalBlocker kindBlock(FKind);
        const QSignalBlocker stateBlock(FState);
        FYear->setCurrentIndex(AYear == 0 ? 0 : FYear->findText(QString::number(AYear)));
        FKind->setCurrentIndex(AKind);
        FState->setCurrentIndex(AState);
    }
    LoadContracts(0);
}

void TfrmCivilContracts::SetSearchText(const QString& AText)
{
    {
        // Without the blocker, textChanged would load the list once before the explicit load
        // below.
        const QSignalBlocker block(FSearch);
        FSearch->setText(AText);
    }
    LoadContracts(0);
}

bool TfrmCivilContracts::AddContract(TContractKind AKind)
{
    return AddThroughEditor(
        [&] {
            // A contract added to the list of another year is concluded in that year.
            const TDateTime day = ProposedDayOfYear(FYear->currentText().toInt(), FToday);
            // The contractor id starts at 0, so the user has to choose one. The number is asked
            // for by kind and by the year of the proposed day, which keeps it in line with the
            // conclusion date when the list shows another year.
            TCivilContract contract = NewCivilContract(FCompany.Id, 0, AKind, day);
            contract.Number = FRepository->NextContractNumber(FCompany.Id, AKind, YearOfDay(day));
            return contract;
        },
        [](const TCivilContract& AContract) { return QString::fromUtf8("Zapisano umowę ") + AContract.Number + u'.'; });
}

bool TfrmCivilContracts::EditContract()
{
    return EditFocused(QString::fromUtf8("Zaznacz umowę na liście."));
}

bool TfrmCivilContracts::DeleteContract()
{
    // The three functions supply the question, the write and the message for a completed deletion.
    // They receive the contract itself, so the message can still name it once its row is gone.
    return ConfirmedWrite<ECivilContractError>(
        [](const TCivilContract& AContract) {
            return Format(QString::fromUtf8("Usunąć umowę %s (%s)?"), AContract.Number, AContract.PersonName);
        },
        [this](const TCivilContract& AContract) { FRepository->DeleteContract(AContract.Id); },
        [](const TCivilContract& AContract) { return QString::fromUtf8("Usunięto umowę ") + AContract.Number + u'.'; });
}

// Makes a bill for the focused contract without opening the contract. The existing bills are read
// first because the proposed day depends on which months are already billed.
bool TfrmCivilContracts::AddBill()
{
    const int index = SelectedIndex();
    if (!FCanEdit || !ValidIndex(index))
        return false;
    // Has to be a copy: LoadContracts rebuilds FItems, and the contract is still needed afterwards
    // for its id and number.
    const TCivilContract contract = FItems.at(index);
    const TContractBills bills = FRepository->GetBills(FCompany.Id, TContractBillFilter::ForContract(contract.Id));
    TContractBill bill = ContractNewBill(FRepository, contract, ContractBillDay(contract, bills, FToday));
    // Acceptance by the editor is not enough; a bill counts as saved only when it has an id. A
    // missing editor or a cancelled one gives false, yet the list is reloaded either way.
    const bool saved = FBillEditor && FBillEditor(bill) && bill.Id != 0;
    LoadContracts(contract.Id);
    if (saved) {
        bool isError = false;
        const QString text = BillApprovalStatusText(
            FRepository, bill, Format(QString::fromUtf8("Zapisano rachunek %s do umowy %s."), bill.Number, contract.Number), isError);
        // The status follows the reload and may be an error even though the bill was saved,
        // because BillApprovalStatusText decides both the text and the error flag.
        SetStatus(text, isError);
    }
    return saved;
}

// ---- one contract ----

TfrmCivilContract::TfrmCivilContract(QWidget* AOwner, TCivilContractRepository* ARepository, const TCompany& ACompany,
                                     const TCivilContract& AContract, const TCivilContractAccess& AAccess)
    : TAppCodeForm(AOwner,
                   AContract.Id != 0 ? ContractKindText(AContract.Kind) + u' ' + AContract.Number
                                     : QStringLiteral("Nowa ") + ContractKindText(AContract.Kind).toLower(),
                   ContractSubtitle(ACompany)),
      FRepository(ARepository), FCompany(ACompany), FContract(AContract), FAccess(AAccess), FCanEdit(AAccess.CanEditContracts())
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno umowy wymaga repozytorium umów."));
    resize(860, height());
    // The day comes from a replaceable function, so BillDay can be run for a fixed day.
    FClock = [] { return Date(); };
    // Inactive contractors are left out unless this contract already names one; without that
    // exception an older contract would open with no contractor selected.
    for (const TContractPerson& person : FRepository->GetPersons(FCompany.Id, true))
        if (person.Active || person.Id == FContract.PersonId)
            FPersons.append(person);
    // The items follow the order of FPersons exactly, because ReadContract uses the combo's
    // position as an index into that list.
    QStringList personItems;
    for (const TContractPerson& person : FPersons)
        personItems << person.LastFirstName() + QStringLiteral(" (PESEL ") + person.Pesel + u')';

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* contractTab = AddGroup(FTabs, QStringLiteral("Umowa"));
    TLayoutGroup* row = AddPanel(contractTab, TLayoutDirection::Horizontal);
    // The items are listed in enum order, so a position converts directly to a value. The same
    // holds for the status and pay kind combos.
    FKind = AddCombo(row, QStringLiteral("Rodzaj:"), ContractEnumItems(ContractKindText, ckSpecificWork), 180);
    GiveLettersFirst(FKind);
    FNumber = AddText(row, QStringLiteral("Numer:"), 50, 140);
    FStatus = AddCombo(row, QStringLiteral("Stan:"), ContractEnumItems(ContractStatusText, cstCancelled), 130);
    FPerson = AddSearchCombo(contractTab, QStringLiteral("Wykonawca:"), personItems);
    row = AddPanel(contractTab, TLayoutDirection::Horizontal);
    FConclusion = AddDate(row, QStringLiteral("Zawarta:"));
    FStart = AddDate(row, QStringLiteral("Od:"));
    FEnd = AddDate(row, QStringLiteral("Do:"));
    FSubject = AddMemo(contractTab, QStringLiteral("Przedmiot umowy:"), 60);
    TLayoutGroup* pay = AddGroup(contractTab, QStringLiteral("Wynagrodzenie"), TLayoutDirection::Horizontal);
    FPayKind = AddCombo(pay, QString::fromUtf8("Sposób:"), ContractEnumItems(ContractPayKindText, cpkHourly), 150);
    FAmount = AddNumber(pay, QStringLiteral("Kwota:"), 2, 120);
    FRate = AddNumber(pay, QString::fromUtf8("Stawka za godzinę:"), 2, 100);
    row = AddPanel(contractTab, TLayoutDirection::Flow);
    FCopyright = AddNumber(row, QString::fromUtf8("Część za prawa autorskie (koszty 50%) %:"), 0, 60);
    FPremises = AddCheck(row, QStringLiteral("Praca w siedzibie zleceniodawcy"));
    FEnforcement = AddCheck(row, QString::fromUtf8("Wynagrodzenie chronione przed egzekucją (art. 833 § 2¹ KPC)"));
    FEnforcement->setToolTip(QString::fromUtf8(
        "Świadczenia powtarzające się, których celem jest zapewnienie utrzymania, albo jedyne źródło dochodu wykonawcy: potrącenia "
        "komornicze w granicach jak z wynagrodzenia za pracę (1/2, alimenty 3/5) z kwotą wolną (art. 87 i 87¹ KP). Bez zaznaczenia "
        "zajęcie obejmuje całą kwotę do wypłaty z rachunku."));
    FNotes = AddMemo(contractTab, QStringLiteral("Uwagi:"), 40);

    TLayoutGroup* registrationsTab = AddGroup(FTabs, QString::fromUtf8("Zgłoszenia"));
    TLayoutGroup* zus = AddGroup(registrationsTab, QStringLiteral("ZUS (umowa zlecenia)"));
    FOccupation = AddText(zus, QStringLiteral("Kod wykonywanego zawodu (ZUA / ZZA):"), 6, 80);
    FOccupation->setToolTip(QString::fromUtf8("6 cyfr według klasyfikacji zawodów i specjalności na potrzeby rynku pracy (np. 411003)"));
    row = AddPanel(zus, TLayoutDirection::Horizontal);
    FZusRegistered = AddDate(row, QString::fromUtf8("Zgłoszenie ZUA / ZZA złożone:"));
    FZusDeregistered = AddDate(row, QString::fromUtf8("Wyrejestrowanie ZWUA złożone:"));
    TLayoutGroup* rud = AddGroup(registrationsTab, QString::fromUtf8("Umowa o dzieło (RUD)"), TLayoutDirection::Horizontal);
    FRudSent = AddDate(rud, QString::fromUtf8("Zgłoszenie RUD złożone:"));
    FDeadlines = AddLabel(registrationsTab, QString(), true);
    FDeadlines->setObjectName(QStringLiteral("lblDeadlines"));

    TLayoutGroup* billsTab = AddGroup(FTabs, QStringLiteral("Rachunki"));
    TLayoutGroup* buttons = AddPanel(billsTab, TLayoutDirection::Flow);
    FAddBillButton = AddButton(buttons, QStringLiteral("Dodaj rachunek"), TAppIcon::aiAdd, [this] { AddBill(); });
    FEditBillButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditBill(); });
    FDeleteBillButton = AddButton(buttons, QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteBill(); });
    FApproveBillButton = AddButton(buttons, QString::fromUtf8("Zatwierdź"), TAppIcon::aiOk, [this] { ApproveBill(); });
    FUnapproveBillButton = AddButton(buttons, QString::fromUtf8("Cofnij zatwierdzenie"), TAppIcon::aiCancel, [this] { UnapproveBill(); });
    FBillView = AddKeyedListGrid(this, billsTab, 220);
    AddGridColumn(FBillView, QStringLiteral("Numer"), TGridValueType::String, 90);
    AddGridDateColumn(FBillView, QString::fromUtf8("Wypłata"), 90);
    AddGridAmountColumn(FBillView, QStringLiteral("Godziny"), 70);
    AddGridAmountColumn(FBillView, QStringLiteral("Brutto"), 100);
    AddGridAmountColumn(FBillView, QString::fromUtf8("Składki ZUS"), 100);
    AddGridAmountColumn(FBillView, QStringLiteral("Podatek"), 100);
    AddGridAmountColumn(FBillView, QString::fromUtf8("Potrącenia"), 100);
    AddGridAmountColumn(FBillView, QString::fromUtf8("Do wypłaty"), 100);
    AddGridColumn(FBillView, QStringLiteral("Stan"), TGridValueType::String, 90);
    BindGridActions(FBillView, {[this] { EditBill(); }, {}, {}});
    FBillView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateBillButtons(); };
    AddEntryFooter(FCanEdit, [this] { return Save(); });

    FConfirm = ContractConfirm(QStringLiteral("Umowa"), QString());
    // The bill editor gets FContract, the contract as last stored, and not what is currently typed
    // in the fields. AddBill saves the contract first for that reason.
    FBillEditor = [this](TContractBill& ABill) {
        return TfrmContractBill::Execute(FRepository, FCompany, FContract, ABill, FAccess, FPrint);
    };

    // The fields are filled before the signals are connected, so UpdateControls does not run on a
    // half-filled window.
    FKind->setCurrentIndex(static_cast<int>(FContract.Kind));
    FNumber->setText(FContract.Number);
    FStatus->setCurrentIndex(static_cast<int>(FContract.Status));
    FPerson->setCurrentIndex(RecordIndexOfId(FPersons, FContract.PersonId));
    SetDateEditValue(FConclusion, FContract.ConclusionDate);
    SetDateEditValue(FStart, FContract.StartDate);
    SetDateEditValue(FEnd, FContract.EndDate);
    FSubject->setPlainText(FContract.Subject);
    FPayKind->setCurrentIndex(static_cast<int>(FContract.PayKind));
    FAmount->SetValue(FContract.Amount.ToDouble());
    FRate->SetValue(FContract.HourlyRate.ToDouble());
    FCopyright->SetValue(FContract.CopyrightPercent);
    FPremises->setChecked(FContract.AtPayerPremises);
    FEnforcement->setChecked(FContract.EnforcementProtected);
    FNotes->setPlainText(FContract.Notes);
    FOccupation->setText(FContract.OccupationCode);
    SetDateEditValue(FZusRegistered, FContract.ZusRegisteredOn);
    SetDateEditValue(FZusDeregistered, FContract.ZusDeregisteredOn);
    SetDateEditValue(FRudSent, FContract.RudSentOn);
    FEditors = {FKind, FNumber, FPerson, FConclusion, FStart, FEnd, FSubject, FPayKind, FAmount, FRate, FCopyright, FPremises,
                FEnforcement, FStatus, FNotes, FOccupation, FZusRegistered, FZusDeregistered, FRudSent};
    // Sets the common state by the user's right. UpdateControls then narrows it by kind, pay and
    // bills, so it has to run after this loop, which would otherwise enable those fields again.
    for (QWidget* editor : FEditors)
        editor->setEnabled(FCanEdit);
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(FPayKind, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(FConclusion, &TDateEdit::DateChanged, this, [this] { FDeadlines->setText(DeadlinesText()); });
    connect(FStart, &TDateEdit::DateChanged, this, [this] { FDeadlines->setText(DeadlinesText()); });
    UpdateControls();
    // Needs the grid and the buttons to exist. It ends with another UpdateControls, which by then
    // knows whether bills lock the kind and the contractor.
    LoadBills();
    if (!FCanEdit)
        SetStatus(QString::fromUtf8("Tylko podgląd."));
}

bool TfrmCivilContract::Execute(TCivilContractRepository* ARepository, const TCompany& ACompany, TCivilContract& AContract,
                                const TCivilContractAccess& AAccess, const TContractBillPrintProc& APrint)
{
    EnsureAppTheme();
    TfrmCivilContract form(nullptr, ARepository, ACompany, AContract, AAccess);
    form.FPrint = APrint;
    // FContract changes only after a successful write in Save, and adding a bill saves as well, so
    // a contract may be stored before the user cancels the window. The helper therefore gets both
    // the window's record and the caller's.
    return ExecuteKeepingStored(form, form.FContract, AContract);
}

// The group was created as tabbed, so its content is expected to be a QTabWidget; the cast gives
// null for any other widget.
QTabWidget* TfrmCivilContract::Tabs() const
{
    return qobject_cast<QTabWidget*>(FTabs->Content());
}

// Works from the bills loaded last, so they have to be current; AddBill ensures this by saving
// first, which reloads them. With no clock set, the current date is used.
TDateTime TfrmCivilContract::BillDay() const
{
    return ContractBillDay(FContract, FBills, FClock ? FClock() : Date());
}

// Brings the editors into line with the chosen kind and pay kind, the loaded bills and the user's
// right. It runs on changes of either combo and after each loading of bills.
void TfrmCivilContract::UpdateControls()
{
    const bool mandate = FKind->currentIndex() == 0;
    const bool hourly = FPayKind->currentIndex() == 1;
    // Kind and contractor are fixed once a bill exists, since the bills already made belong to
    // that kind and person. Deleting the last bill unlocks them through LoadBills.
    FKind->setEnabled(FCanEdit && FBills.isEmpty());
    FPerson->setEnabled(FCanEdit && FBills.isEmpty());
    // Only the field of the chosen pay kind can be edited. The other keeps its value, and
    // ReadContract still reads it, so switching back and forth loses nothing that was typed.
    FAmount->setEnabled(FCanEdit && !hourly);
    FRate->setEnabled(FCanEdit && hourly);
    SetControlVisible(FPremises, mandate);
    FOccupation->setEnabled(FCanEdit && mandate);
    FZusRegistered->setEnabled(FCanEdit && mandate);
    FZusDeregistered->setEnabled(FCanEdit && mandate);
    FRudSent->setEnabled(FCanEdit && !mandate);
    FDeadlines->setText(DeadlinesText());
}

// Built from the editors and not from FContract, so the label follows dates that are typed but not
// yet saved. An empty date leaves out the deadline sentence; a contract concluded on 3 March shows
// 10 March.
QString TfrmCivilContract::DeadlinesText() const
{
    const TCivilContract c = ReadContract();
    if (c.Kind == ckSpecificWork) {
        QString text = QString::fromUtf8("Umowę o dzieło z osobą, która nie jest pracownikiem firmy, zgłasza się do ZUS na formularzu RUD "
                                         "(PUE ZUS albo papierowo) w ciągu 7 dni od zawarcia.");
        if (c.ConclusionDate != 0)
            text += QStringLiteral(" Termin: ") + PayrollDateText(c.ConclusionDate + 7) + u'.';
        return text;
    }
    QString text = QString::fromUtf8(
        "Zleceniobiorcę zgłasza się do ZUS (ZUA - ubezpieczenia społeczne i zdrowotne, ZZA - tylko zdrowotne) w ciągu 7 dni od "
        "rozpoczęcia pracy, a wyrejestrowuje (ZWUA) w ciągu 7 dni od zakończenia. Uczeń / student do 26 lat - bez zgłoszenia. Kod "
        "zawodu jest wymagany w zgłoszeniu (plik KEDU w oknie „ZUS i PIT płatnika”).");
    if (c.StartDate != 0)
        text += QString::fromUtf8(" Termin zgłoszenia: ") + PayrollDateText(c.StartDate + 7) + u'.';
    return text;
}

TCivilContract TfrmCivilContract::ReadContract() const
{
    // Starting from the stored record carries over the id, the company and whatever has no editor
    // here. A blank record would lose them and be taken for a new contract.
    TCivilContract c = FContract;
    // A combo with nothing selected reports -1, which is raised to 0 so that the cast gives the
    // first kind and not an invalid value.
    c.Kind = static_cast<TContractKind>(qMax(0, FKind->currentIndex()));
    c.Number = FNumber->text();
    c.Status = static_cast<TContractStatus>(qMax(0, FStatus->currentIndex()));
    const int person = FPerson->currentIndex();
    // No selection gives contractor 0 and an empty name. The name line relies on this range check,
    // since it indexes FPersons only when an id was found.
    c.PersonId = person >= 0 && person < FPersons.size() ? FPersons.at(person).Id : 0;
    c.PersonName = c.PersonId != 0 ? FPersons.at(person).LastFirstName() : QString();
    c.ConclusionDate = DateEditValue(FConclusion);
    c.StartDate = DateEditValue(FStart);
    c.EndDate = DateEditValue(FEnd);
    c.Subject = FSubject->toPlainText();
    c.PayKind = static_cast<TContractPayKind>(qMax(0, FPayKind->currentIndex()));
    c.Amount = ContractEditorAmount(FAmount);
    c.HourlyRate = ContractEditorAmount(FRate);
    c.CopyrightPercent = static_cast<qint32>(qRound(FCopyright->AsDouble()));
    c.AtPayerPremises = FPremises->isChecked();
    c.EnforcementProtected = FEnforcement->isChecked();
    c.Notes = FNotes->toPlainText();
    c.OccupationCode = FOccupation->text();
    c.ZusRegisteredOn = DateEditValue(FZusRegistered);
    c.ZusDeregisteredOn = DateEditValue(FZusDeregistered);
    c.RudSentOn = DateEditValue(FRudSent);
    return NormalizeCivilContract(c);
}

// Reads, validates, writes and only then takes over the new state. A refusal at any step leaves
// FContract as last stored and the typed values in the editors, so the user can correct them and
// try again.
bool TfrmCivilContract::Save()
{
    if (!FCanEdit)
        return false;
    TCivilContract c = ReadContract();
    // The function maps a rejected field to its tab: the occupation code to the registrations,
    // every other field to the contract.
    if (!ValidOnTab(*this, ValidateCivilContract(c), Tabs(),
                    [](TContractField AField) { return AField == cfOccupation ? cctRegistrations : cctContract; }))
        return false;
    if (!ContractStoreWrite(this, [&] { FRepository->SaveContract(c, FAccess.UserName); }))
        return false;
    // Must follow the write and come before LoadBills, which asks for bills by FContract's id.
    FContract = c;
    LoadBills();
    return true;
}

void TfrmCivilContract::LoadBills()
{
    // A contract not yet stored has id 0 and therefore no bills, so the repository is not asked.
    FBills = FContract.Id == 0 ? TContractBills() : FRepository->GetBills(FCompany.Id, TContractBillFilter::ForContract(FContract.Id));
    FillGridRecords(FBillView, FBills, [this](int ARow, const TContractBill& b) {
        SetGridValue(FBillView, ARow, cbtNumber, b.Number);
        SetGridDate(FBillView, ARow, cbtPayment, b.PaymentDate);
        SetGridValue(FBillView, ARow, cbtHours, QVariant::fromValue(b.Hours));
        SetGridValue(FBillView, ARow, cbtGross, QVariant::fromValue(b.Gross));
        SetGridValue(FBillView, ARow, cbtZus, QVariant::fromValue(b.ZusTotal()));
        SetGridValue(FBillView, ARow, cbtTax, QVariant::fromValue(b.Tax));
        // A zero total is left blank, so the bills that do have deductions stand out.
        SetGridValue(FBillView, ARow, cbtDeductions, b.DeductionTotal == Currency() ? QVariant() : QVariant::fromValue(b.DeductionTotal));
        SetGridValue(FBillView, ARow, cbtNet, QVariant::fromValue(b.Net));
        SetGridValue(FBillView, ARow, cbtStatus, ContractBillStatusText(b.Status));
    });
    // As in the lists: a row is always focused, so "Edytuj" has a bill to open.
    if (FocusedGridRow(FBillView) < 0 && !FBills.isEmpty())
        FBillView->SetFocusedRow(0);
    UpdateBillButtons();
    // Kind and contractor depend on whether FBills is empty, so the controls are refreshed
    // whenever the bills change.
    UpdateControls();
}

// Reloading moves the focus, so it is put back by id. The buttons are updated again because
// LoadBills set them for the row focused before the move. Id 0, from a bill that was never stored,
// matches no listed bill.
void TfrmCivilContract::LoadBillsFocusing(int AId)
{
    LoadBills();
    LocateGridRow(FBillView, AId, cbtId);
    UpdateBillButtons();
}

// Goes through the id in the row, so the result does not depend on grid rows and FBills having the
// same order. Gives -1 when no row is focused.
int TfrmCivilContract::SelectedBillIndex() const
{
    const int row = FocusedGridRow(FBillView);
    return row < 0 ? -1 : RecordIndexOfId(FBills, GetGridValue(FBillView, row, cbtId).toInt());
}

// A draft can be deleted or approved, and an approved bill can only have its approval withdrawn.
// Opening a bill needs just a focused row, so a user with view rights can look at it.
void TfrmCivilContract::UpdateBillButtons()
{
    const int index = SelectedBillIndex();
    const bool draft = index >= 0 && FBills.at(index).Status == cbsDraft;
    const bool approved = index >= 0 && FBills.at(index).Status == cbsApproved;
    FAddBillButton->setEnabled(FCanEdit);
    FEditBillButton->setEnabled(index >= 0);
    FDeleteBillButton->setEnabled(FCanEdit && draft);
    FApproveBillButton->setEnabled(FCanEdit && draft);
    FUnapproveBillButton->setEnabled(FCanEdit && approved);
}

void TfrmCivilContract::ShowBillStatus(const TContractBill& ABill, const QString& AText)
{
    bool isError = false;
    const QString text = BillApprovalStatusText(FRepository, ABill, AText, isError);
    SetStatus(text, isError);
}

bool TfrmCivilContract::AddBill()
{
    // The contract is saved before the bill is made: a new contract has no id to attach a bill to,
    // and the bill is derived from FContract, which would miss unsaved edits. A refused save stops
    // here with its message in the status.
    if (!FCanEdit || !Save())
        return false;
    TContractBill bill = ContractNewBill(FRepository, FContract, BillDay());
    const bool saved = FBillEditor && FBillEditor(bill) && bill.Id != 0;
    // The list is reloaded after a cancelled editor too, and bill.Id is then still 0.
    LoadBillsFocusing(bill.Id);
    if (saved)
        ShowBillStatus(bill, QString::fromUtf8("Zapisano rachunek ") + bill.Number + u'.');
    return saved;
}

bool TfrmCivilContract::EditBill()
{
    TContractBill edited;
    bool approved = false;
    // Wraps the bill editor to note the status before and after, because the row helper reports
    // only whether something was saved. The finished bill is copied out for the message that
    // follows.
    const std::function<bool(TContractBill&)> editor = [this, &edited, &approved](TContractBill& ABill) {
        const bool wasDraft = ABill.Status == cbsDraft;
        const bool saved = FBillEditor && FBillEditor(ABill);
        // True only when this edit turned a draft into an approved bill. Saving a draft that stays
        // a draft, or a bill approved earlier, shows no approval message.
        approved = saved && wasDraft && ABill.Status == cbsApproved;
        edited = ABill;
        return saved;
    };
    const bool saved = EditFocusedPayrollRow(*this, FBills, SelectedBillIndex(), QString::fromUtf8("Zaznacz rachunek na liście."), editor,
                                             [this](int AId) { LoadBillsFocusing(AId); });
    if (approved)
        ShowBillStatus(edited, QString::fromUtf8("Zatwierdzono rachunek ") + edited.Number + u'.');
    return saved;
}

// Returns null without the right to change or without a focused bill. The pointer leads into
// FBills and ends with the next LoadBills, so callers copy what they need before reloading.
const TContractBill* TfrmCivilContract::EditableBill() const
{
    const int index = SelectedBillIndex();
    return FCanEdit && index >= 0 ? &FBills.at(index) : nullptr;
}

// Shared path of deleting and unapproving: asks with the bill's number in place of %s, writes,
// then reloads the list. TError is the exception type passed on to the confirmed write. False
// means there was no bill to act on or the write was not carried out.
template <class TError>
bool TfrmCivilContract::ConfirmedBillWrite(const char* AQuestion, const std::function<void(int ABillId)>& AWrite)
{
    const TContractBill* bill = EditableBill();
    if (!bill)
        return false;
    // The id is copied because the reload replaces FBills and the bill pointer with it.
    const int id = bill->Id;
    if (!ConfirmedPayrollWrite<TError>(*this, FConfirm, Format(QString::fromUtf8(AQuestion), bill->Number), [&] { AWrite(id); }))
        return false;
    // A deleted bill is no longer listed, so nothing is focused for it.
    LoadBillsFocusing(id);
    return true;
}

bool TfrmCivilContract::DeleteBill()
{
    return ConfirmedBillWrite<ECivilContractError>("Usunąć rachunek %s?", [this](int AId) { FRepository->DeleteBill(AId); });
}

bool TfrmCivilContract::ApproveBill()
{
    const TContractBill* focused = EditableBill();
    if (!focused)
        return false;
    // A copy, because the reload below replaces the list that focused points into, while the
    // message still needs the bill.
    TContractBill bill = *focused;
    // Every refusal of an approval is the user's to read, the rights' and the ledger's too.
    if (!CatchToStatus<Exception>(*this, [&] { FRepository->ApproveBill(bill.Id, FAccess.UserName); }))
        return false;
    LoadBillsFocusing(bill.Id);
    // The copy was taken while the bill was a draft, so its status is brought up to date before
    // the status text is built from it.
    bill.Status = cbsApproved;
    ShowBillStatus(bill, QString::fromUtf8("Zatwierdzono rachunek ") + bill.Number + u'.');
    return true;
}

bool TfrmCivilContract::UnapproveBill()
{
    // Uses the broad Exception type, like the approval above, whereas deleting a bill names only
    // the contract error.
    return ConfirmedBillWrite<Exception>("Cofnąć zatwierdzenie rachunku %s?",
                                         [this](int AId) { FRepository->UnapproveBill(AId, FAccess.UserName); });
}
