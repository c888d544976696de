/*
 * Lists a company's civil contract bills for a chosen payment period and edits one bill in a
 * dialog that recalculates while the user types. The list reads its bills from the repository into
 * FItems, and the rows, button states and totals are derived from that copy. Editing goes through
 * FEditor, which looks up the bill's contract and runs the dialog. The dialog keeps the bill in
 * FBill; ReadBill lays the editors' content over a copy of it, for trial calculations and for
 * saving alike. A successful save replaces FBill, and Execute hands it to the caller only on OK.
 */
#include "payroll/contracts/windows/uContractBillForm.h"

#include "payroll/contracts/windows/uContractFormParts.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollMonth.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"
#include "ui/uAppCatchToStatus.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Cells are written by these indexes, so the order must match the order in which the constructor
// adds the columns. The first column added there is cbcNumber, index 1, and the last is cbcStatus,
// index 15; a new column has to be inserted at the same place in both.
enum TContractBillsColumn {
    cbcId, cbcNumber, cbcPayment, cbcPerson, cbcContract, cbcKind, cbcGross, cbcInsuredSocial, cbcHealth, cbcTax, cbcDeductions,
    cbcNet, cbcPayerSocial, cbcZus, cbcTaxMode, cbcStatus
};
// Same order as the three columns added to FCalcView. CalcValue and CalcNote read the table back
// through these indexes.
enum TBillCalcColumn { bccCaption, bccValue, bccNote };

const QString BillsTitle = QString::fromUtf8("Rachunki do umów");

QVariant BillMoney(Currency AValue)
{
    // The variant holds a Currency, not a double, so the grid gets the exact fixed-point amount.
    return QVariant::fromValue(AValue);
}

// The editors show zloty; the bill keeps the fixed-point value.
Currency BillEditorAmount(const TNumberEdit* AEdit)
{
    // HoursChanged and ReadBill use this for the hours too: 7.5 hours become the Currency 7.5,
    // which can be multiplied by the hourly rate without leaving fixed-point arithmetic.
    return Currency::FromDouble(AEdit->AsDouble());
}

} // namespace

TDateTime ZusDueDate(int AYear, int AMonth) { return ZusPaymentDueDate(AYear, AMonth); }

TDateTime PitDueDate(int AYear, int AMonth) { return PitPaymentDueDate(AYear, AMonth); }

// Extends AText with the store's warning about an approved bill and reports through AIsError
// whether there was one. A bill in another status, a null repository or an empty warning gives
// AText back unchanged with AIsError False. The approval itself has already happened; the flag
// only makes the status line show the text as an error.
QString BillApprovalStatusText(TCivilContractRepository* ARepository, const TContractBill& ABill, const QString& AText, bool& AIsError)
{
    AIsError = false;
    if (!ARepository || ABill.Status != cbsApproved)
        return AText;
    const QString warning = ARepository->BillApproveWarning(ABill);
    if (warning.isEmpty())
        return AText;
    AIsError = true;
    // Trimming drops the joining space when AText is empty, so the warning can also stand alone.
    return (AText + u' ' + warning).trimmed();
}

QString BillTotalsText(const TContractBills& ABills)
{
    // Tax is summed per mode because advances and lump-sum tax are reported separately. Bills with
    // taxes of 120 (advance), 60 (advance) and 24 (lump sum) give 180 and 24; a bill in any other
    // tax mode adds to neither sum, though it still counts in the gross, net and ZUS totals.
    Currency advance, lumpSum, deductions;
    for (const TContractBill& b : ABills) {
        if (b.TaxMode == ctmAdvance)
            advance += b.Tax;
        else if (b.TaxMode == ctmLumpSum)
            lumpSum += b.Tax;
        deductions += b.DeductionTotal;
    }
    QString text = Format(QString::fromUtf8("Rachunków: %d; brutto %s; do wypłaty %s; składki ZUS razem %s; zaliczki PIT %s; "
                                            "podatek zryczałtowany %s."),
                          static_cast<int>(ABills.size()), FormatZloty(TContractBillArrayHelper::TotalGross(ABills)),
                          FormatZloty(TContractBillArrayHelper::TotalNet(ABills)), FormatZloty(TContractBillArrayHelper::TotalZus(ABills)),
                          FormatZloty(advance), FormatZloty(lumpSum));
    // The sentence on enforcement deductions appears only when there are some, so the usual
    // summary stays short.
    if (deductions != Currency())
        text += Format(QString::fromUtf8(" Potrącenia egzekucyjne (komornik): %s."), FormatZloty(deductions));
    return text;
}

// ---- the bills ----

TfrmContractBills::TfrmContractBills(QWidget* AOwner, TCivilContractRepository* ARepository, const TCompany& ACompany,
                                     const TCivilContractAccess& AAccess, TDateTime AToday)
    : TContractListForm(AOwner, BillsTitle, ACompany, AAccess.CanEditContracts()), FRepository(ARepository), FAccess(AAccess),
      FToday(AToday != 0 ? DateOf(AToday) : Date())
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno rachunków wymaga repozytorium umów."));
    resize(1200, 600);
    FEditButton = AddButton(Tools(), QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditBill(); });
    FDeleteButton = AddButton(Tools(), QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteBill(); });
    FApproveButton = AddButton(Tools(), QString::fromUtf8("Zatwierdź"), TAppIcon::aiOk, [this] { ApproveBill(); });
    FUnapproveButton = AddButton(Tools(), QString::fromUtf8("Cofnij zatwierdzenie"), TAppIcon::aiCancel, [this] { UnapproveBill(); });
    FPrintButton = AddButton(Tools(), QStringLiteral("Drukuj rachunek"), TAppIcon::aiPrint, [this] { PrintBill(); });
    FPrintButton->setVisible(false);
    AddButton(Tools(), QString::fromUtf8("Odśwież"), TAppIcon::aiRefresh, [this] { LoadBills(0); });

    QStringList years;
    // The list runs from next year down to 2020, so index 1 is the current year: for a day in 2025
    // it holds 2026, 2025, 2024 and so on. With a day in 2019 only 2020 is listed, and index 0 is
    // taken.
    const int year = YearOfDay(FToday);
    for (int y = year + 1; y >= 2020; --y)
        years << QString::number(y);
    FYear = AddCombo(Filters(), QString::fromUtf8("Rok wypłaty:"), years, 90);
    FYear->setCurrentIndex(years.size() > 1 ? 1 : 0);
    FMonth = AddCombo(Filters(), QString::fromUtf8("Miesiąc:"), QStringList{QString::fromUtf8("Cały rok")} + PayrollMonthNames(), 140);
    // Index 0 is the whole year, so the indexes 1 to 12 equal the month numbers and need no
    // conversion here, in SetPeriod or in LoadRecords.
    FMonth->setCurrentIndex(MonthOfDay(FToday));

    TGridTableView* view = AddListGrid(360);
    AddGridColumn(view, QStringLiteral("Numer"), TGridValueType::String, 90);
    AddGridDateColumn(view, QString::fromUtf8("Wypłata"), 90);
    AddGridColumn(view, QStringLiteral("Wykonawca"), TGridValueType::String, 180);
    AddGridColumn(view, QStringLiteral("Umowa"), TGridValueType::String, 100);
    AddGridColumn(view, QStringLiteral("Rodzaj"), TGridValueType::String, 110);
    AddGridAmountColumn(view, QStringLiteral("Brutto"), 100);
    AddGridAmountColumn(view, QString::fromUtf8("Społeczne wykonawcy"), 100);
    AddGridAmountColumn(view, QStringLiteral("Zdrowotna"), 100);
    AddGridAmountColumn(view, QStringLiteral("Podatek"), 100);
    AddGridAmountColumn(view, QString::fromUtf8("Potrącenia"), 100);
    AddGridAmountColumn(view, QString::fromUtf8("Do wypłaty"), 100);
    AddGridAmountColumn(view, QString::fromUtf8("Składki płatnika"), 100);
    AddGridAmountColumn(view, QStringLiteral("ZUS razem"), 100);
    AddGridColumn(view, QStringLiteral("Opodatkowanie"), TGridValueType::String, 120);
    AddGridColumn(view, QStringLiteral("Stan"), TGridValueType::String, 90);
    Body()->SetItemStretch(view, 1);
    AddListSummary();
    FinishList(cbcPerson, [this] { EditBill(); });
    GridSearch()->Edit()->setFixedWidth(200);
    // Connected only after the default year and month are set; otherwise choosing the defaults
    // would already read the list while the window is still being built.
    connect(FYear, &QComboBox::currentIndexChanged, this, [this] { LoadBills(0); });
    connect(FMonth, &QComboBox::currentIndexChanged, this, [this] { LoadBills(0); });

    FConfirm = ContractConfirm(BillsTitle, QString());
    // The dialog needs the contract for the rate, the pay kind and the validation, so it is read
    // afresh for each edit. If it is not found, the edit ends as not done and no dialog opens.
    // FPrint is read when the editor runs, so a procedure set later by SetPrintProc still reaches
    // the dialog.
    FEditor = [this](TContractBill& ABill) {
        TCivilContract contract;
        if (!FRepository->FindContract(ABill.ContractId, contract))
            return false;
        return TfrmContractBill::Execute(FRepository, FCompany, contract, ABill, FAccess, FPrint);
    };
    if (!FCanEdit)
        SetStatus(QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian umów."));
    LoadBills(0);
}

void TfrmContractBills::SetPrintProc(TContractBillPrintProc AProc)
{
    FPrint = std::move(AProc);
    // Tests the member, since AProc has been moved from. The button needs both a procedure and the
    // print right; clearing the procedure hides it again.
    FPrintButton->setVisible(FPrint && FAccess.CanPrintContracts());
}

void TfrmContractBills::SetPeriod(int AYear, int AMonth)
{
    // With both combo boxes blocked, the two changes cause one read, the explicit one below,
    // instead of two reads of which the first would use the new year with the old month.
    const QSignalBlocker yearBlock(FYear);
    const QSignalBlocker monthBlock(FMonth);
    // findText returns -1 for a year that is not listed, which leaves the combo box without a
    // selection. The month is forced into range: 13 becomes 12, and -1 becomes 0, the whole year.
    FYear->setCurrentIndex(FYear->findText(QString::number(AYear)));
    FMonth->setCurrentIndex(qBound(0, AMonth, 12));
    LoadBills(0);
}

int TfrmContractBills::PeriodYear() const
{
    bool ok = false;
    const int year = FYear->currentText().toInt(&ok);
    // 0 stands for no usable year. LoadRecords passes it on to the filter, and SummaryText leaves
    // out the deadlines for it.
    return ok ? year : 0;
}

QString TfrmContractBills::SummaryText() const
{
    QString text = BillTotalsText(FItems);
    const int year = PeriodYear();
    const int month = FMonth->currentIndex();
    // The deadlines belong to one payment month, so they are shown only when both a year and a
    // single month are chosen.
    if (year != 0 && month > 0)
        text += Format(QString::fromUtf8(" Terminy: ZUS do %s, PIT do %s."), PayrollDateText(ZusDueDate(year, month)),
                       PayrollDateText(PitDueDate(year, month)));
    return text;
}

void TfrmContractBills::LoadRecords(int)
{
    // A month box without a selection has index -1; qMax turns it into 0, the whole year. The id
    // to focus is not used here, as this method only reads and fills the rows.
    FItems = FRepository->GetBills(FCompany.Id, TContractBillFilter::ForMonth(PeriodYear(), qMax(0, FMonth->currentIndex())));
    FillRows([this](int ARow) {
        const TContractBill& b = FItems.at(ARow);
        TGridTableView* view = View();
        SetGridValue(view, ARow, cbcNumber, b.Number);
        SetGridDate(view, ARow, cbcPayment, b.PaymentDate);
        SetGridValue(view, ARow, cbcPerson, b.PersonName);
        SetGridValue(view, ARow, cbcContract, b.ContractNumber);
        SetGridValue(view, ARow, cbcKind, ContractKindText(b.ContractKind));
        SetGridValue(view, ARow, cbcGross, BillMoney(b.Gross));
        SetGridValue(view, ARow, cbcInsuredSocial, BillMoney(b.InsuredSocial()));
        SetGridValue(view, ARow, cbcHealth, BillMoney(b.Health));
        SetGridValue(view, ARow, cbcTax, BillMoney(b.Tax));
        // A zero deduction leaves the cell empty, so the bills that do have deductions stand out.
        SetGridValue(view, ARow, cbcDeductions, b.DeductionTotal == Currency() ? QVariant() : BillMoney(b.DeductionTotal));
        SetGridValue(view, ARow, cbcNet, BillMoney(b.Net));
        // The payer's column is wider than PayerSocial alone: the labour fund and FGŚP
        // contributions are added to it.
        SetGridValue(view, ARow, cbcPayerSocial, BillMoney(b.PayerSocial() + b.LaborFund + b.Fgsp));
        SetGridValue(view, ARow, cbcZus, BillMoney(b.ZusTotal()));
        SetGridValue(view, ARow, cbcTaxMode, ContractTaxModeShortText(b.TaxMode));
        SetGridValue(view, ARow, cbcStatus, ContractBillStatusText(b.Status));
    });
}

void TfrmContractBills::UpdateActions()
{
    const int index = SelectedIndex();
    const bool chosen = ValidIndex(index);
    const bool draft = chosen && FItems.at(index).Status == cbsDraft;
    const bool approved = chosen && FItems.at(index).Status == cbsApproved;
    // Opening and printing need only a focused bill, whatever its status or the user's rights,
    // because the dialog itself goes read-only when editing is not allowed. Deleting and approving
    // need a draft, and undoing an approval needs an approved bill.
    FEditButton->setEnabled(chosen);
    FPrintButton->setEnabled(chosen);
    FDeleteButton->setEnabled(FCanEdit && draft);
    FApproveButton->setEnabled(FCanEdit && draft);
    FUnapproveButton->setEnabled(FCanEdit && approved);
}

void TfrmContractBills::ShowApproved(const TContractBill& ABill)
{
    bool isError = false;
    const QString text =
        BillApprovalStatusText(FRepository, ABill, QString::fromUtf8("Zatwierdzono rachunek ") + ABill.Number + u'.', isError);
    SetStatus(text, isError);
}

bool TfrmContractBills::EditBill()
{
    const int index = SelectedIndex();
    // The status is noted before the dialog opens, because afterwards the bill already carries its
    // new one. Comparing the two tells an approval made in the dialog, which gets the approval
    // message, from merely viewing a bill that was approved earlier.
    const bool wasDraft = ValidIndex(index) && FItems.at(index).Status == cbsDraft;
    TContractBill bill;
    const bool ok = EditFocused(QString::fromUtf8("Zaznacz rachunek na liście."), &bill);
    if (ok && wasDraft && bill.Status == cbsApproved)
        ShowApproved(bill);
    return ok;
}

bool TfrmContractBills::DeleteBill()
{
    // The three functions give the question, the write and the message for success. Each receives
    // the bill, so the texts can name it by its number.
    return ConfirmedWrite<ECivilContractError>(
        [](const TContractBill& ABill) { return Format(QString::fromUtf8("Usunąć rachunek %s (%s)?"), ABill.Number, ABill.PersonName); },
        [this](const TContractBill& ABill) { FRepository->DeleteBill(ABill.Id); },
        [](const TContractBill& ABill) { return QString::fromUtf8("Usunięto rachunek ") + ABill.Number + u'.'; });
}

bool TfrmContractBills::ApproveBill()
{
    const int index = SelectedIndex();
    if (!FCanEdit || !ValidIndex(index))
        return false;
    // A copy, because LoadBills replaces FItems and a reference into it would dangle. The copy
    // still has the draft status, so it is set to approved by hand below; without that
    // BillApprovalStatusText would skip the warning.
    TContractBill bill = FItems.at(index);
    try {
        FRepository->ApproveBill(bill.Id, FAccess.UserName);
    } catch (const std::exception& e) {
        // Every refusal of an approval is the user's to read, the rights' and the ledger's too.
        return Failed(e);
    }
    LoadBills(bill.Id);
    bill.Status = cbsApproved;
    ShowApproved(bill);
    return true;
}

bool TfrmContractBills::UnapproveBill()
{
    // The list is read again with the bill still focused.
    return ConfirmedWrite<std::exception>(
        [](const TContractBill& ABill) {
            return Format(QString::fromUtf8("Cofnąć zatwierdzenie rachunku %s? Zapisy w księdze z rachunku zostaną usunięte."), ABill.Number);
        },
        [this](const TContractBill& ABill) { FRepository->UnapproveBill(ABill.Id, FAccess.UserName); },
        [](const TContractBill& ABill) { return QString::fromUtf8("Cofnięto zatwierdzenie rachunku ") + ABill.Number + u'.'; });
}

bool TfrmContractBills::PrintBill()
{
    const int index = SelectedIndex();
    // The button is disabled or hidden in these cases, but the method can also be called directly,
    // so it checks again and returns False.
    if (!FPrint || !ValidIndex(index))
        return false;
    FPrint(FItems.at(index));
    return true;
}

// ---- one bill ----

TfrmContractBill::TfrmContractBill(QWidget* AOwner, TCivilContractRepository* ARepository, const TCompany&,
                                   const TCivilContract& AContract, const TContractBill& ABill, const TCivilContractAccess& AAccess)
    : TAppCodeForm(AOwner, ABill.Id != 0 ? QStringLiteral("Rachunek ") + ABill.Number : QStringLiteral("Nowy rachunek"),
                   Format(QStringLiteral("%s %s - %s"), ContractKindText(AContract.Kind), AContract.Number, AContract.PersonName)),
      FRepository(ARepository), FContract(AContract), FBill(ABill), FAccess(AAccess),
      FCanEdit(AAccess.CanEditContracts() && ABill.Status == cbsDraft), FCanApprove(FCanEdit)
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno rachunku wymaga repozytorium umów."));
    resize(900, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Rachunek"), TLayoutDirection::Horizontal);
    Body()->SetItemStretch(group, 1);
    TLayoutGroup* left = AddPanel(group);
    FNumber = AddText(left, QStringLiteral("Numer:"), 50, 160);
    FIssueDate = AddDate(left, QStringLiteral("Data wystawienia:"));
    FPaymentDate = AddDate(left, QString::fromUtf8("Dzień wypłaty:"));
    FPaymentDate->setToolTip(QString::fromUtf8("Miesiąc wypłaty - miesiąc składek ZUS i zaliczki PIT"));
    TLayoutGroup* period = AddPanel(left, TLayoutDirection::Horizontal);
    FPeriodFrom = AddDate(period, QStringLiteral("Okres od:"));
    FPeriodTo = AddDate(period, QStringLiteral("do:"));
    FHours = AddNumber(left, QStringLiteral("Liczba godzin:"), 2, 120);
    FGross = AddNumber(left, QStringLiteral("Kwota brutto (przychód):"), 2, 140);
    FRateLabel = AddLabel(left,
                          FContract.PayKind == cpkHourly
                              ? Format(QString::fromUtf8("Stawka %s za godzinę - kwota brutto z liczby godzin."), FormatZloty(FContract.HourlyRate))
                              : Format(QStringLiteral("Wynagrodzenie w umowie: %s."), FormatZloty(FContract.Amount)),
                          true);
    FRateLabel->setObjectName(QStringLiteral("lblRate"));
    FNotes = AddMemo(left, QStringLiteral("Uwagi:"), 50);
    // The result table has a caption with a letter of its own: Alt reaches it as it reaches the fields.
    TLayoutGroup* result = AddPanel(group);
    group->SetItemStretch(result, 1);
    QLabel* resultCaption = AddLabel(result, QString::fromUtf8("Wyliczenie rachunku:"));
    FCalcView = AddGrid(result, 360);
    resultCaption->setBuddy(FCalcView->Table());
    SetupReadOnlyGrid(FCalcView);
    AddGridColumn(FCalcView, QStringLiteral("Pozycja"), TGridValueType::String, 260);
    AddGridAmountColumn(FCalcView, QStringLiteral("Kwota"), 110);
    AddGridColumn(FCalcView, QStringLiteral("Uwagi"), TGridValueType::String, 160);
    SetGridStretchColumn(FCalcView, bccNote);
    FWarnings = AddLabel(Body(), QString(), true);
    FWarnings->setObjectName(QStringLiteral("lblWarnings"));

    // FCanEdit requires the contract right and a draft bill. Without it there are no save buttons
    // and Enter closes the dialog. FCanApprove is initialised from FCanEdit, so the class must
    // declare FCanEdit first.
    if (FCanEdit) {
        // Closes only when Save succeeds. After a refusal the dialog stays open with the user's
        // input and the reason in the status line.
        AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
            if (Save(false))
                accept();
        })->setDefault(true);
        FApproveButton = AddFooterButton(QString::fromUtf8("Zapisz i zatwierdź"), TAppIcon::aiOk, [this] {
            if (Save(true))
                accept();
        });
    }
    FPrintButton = AddFooterButton(QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] {
        // Prints FBill, the bill as opened, and not the editors' content; edits that are not saved
        // yet do not appear on the printout.
        if (FPrint)
            FPrint(FBill);
    });
    FPrintButton->setVisible(false);
    if (FCanEdit)
        AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    else
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel)->setDefault(true);

    FNumber->setText(FBill.Number);
    SetDateEditValue(FIssueDate, FBill.IssueDate);
    SetDateEditValue(FPaymentDate, FBill.PaymentDate);
    SetDateEditValue(FPeriodFrom, FBill.PeriodFrom);
    SetDateEditValue(FPeriodTo, FBill.PeriodTo);
    FHours->SetValue(FBill.Hours.ToDouble());
    FGross->SetValue(FBill.Gross.ToDouble());
    FNotes->setPlainText(FBill.Notes);
    for (QWidget* editor : std::initializer_list<QWidget*>{FNumber, FIssueDate, FPaymentDate, FPeriodFrom, FPeriodTo, FHours, FGross, FNotes})
        editor->setEnabled(FCanEdit);
    // The gross and the payment date affect the calculation directly, while the hours go through
    // HoursChanged, which may first have to work out the gross.
    const auto recalculate = [this] {
        if (!FLoading)
            Recalculate();
    };
    connect(FPaymentDate, &TDateEdit::DateChanged, this, recalculate);
    connect(FGross, &TNumberEdit::ValueChanged, this, recalculate);
    connect(FHours, &TNumberEdit::ValueChanged, this, [this] { HoursChanged(); });
    FLoading = false;
    // A stored bill shows the amounts it was stored with, so opening an approved one does not
    // replace them with a new calculation. A new bill has none yet and is calculated from its
    // initial fields.
    if (FBill.Id != 0)
        ShowCalculation(FBill);
    else
        Recalculate();
    if (FBill.Status == cbsApproved)
        SetStatus(QString::fromUtf8("Rachunek zatwierdzony - podgląd (zmiana po cofnięciu zatwierdzenia na liście rachunków)."));
    else if (!FAccess.CanEditContracts())
        SetStatus(QString::fromUtf8("Tylko podgląd."));
}

bool TfrmContractBill::Execute(TCivilContractRepository* ARepository, const TCompany& ACompany, const TCivilContract& AContract,
                               TContractBill& ABill, const TCivilContractAccess& AAccess, const TContractBillPrintProc& APrint)
{
    EnsureAppTheme();
    TfrmContractBill form(nullptr, ARepository, ACompany, AContract, ABill, AAccess);
    // Must come before exec, as the print button stays hidden until a procedure is set.
    form.SetPrintProc(APrint);
    const bool ok = form.exec() == mrOk;
    // On cancel the caller's bill is left untouched, whatever was typed in the dialog.
    if (ok)
        ABill = form.FBill;
    return ok;
}

void TfrmContractBill::SetPrintProc(TContractBillPrintProc AProc)
{
    FPrint = std::move(AProc);
    FPrintButton->setVisible(FPrint && FAccess.CanPrintContracts());
}

void TfrmContractBill::HoursChanged()
{
    if (FLoading)
        return;
    // Only an hourly contract derives the gross from the hours; for other pay kinds the gross
    // stays as entered. 20 hours at 30.50 give 610.00, which replaces whatever gross was there.
    if (FContract.PayKind == cpkHourly && FCanEdit) {
        // The product to 1/10000 zł first, ties to even, then to the grosz; the gross editor's change recalculates.
        const Currency gross = RoundMoney(BillEditorAmount(FHours) * FContract.HourlyRate);
        // Setting a different gross fires ValueChanged and so recalculates once. If the gross is
        // already right, for example 610.00 typed by hand before the 20 hours, no change would be
        // signalled, so the calculation is started directly.
        if (BillEditorAmount(FGross) != gross)
            FGross->SetValue(gross.ToDouble());
        else
            Recalculate();
        return;
    }
    Recalculate();
}

TContractBill TfrmContractBill::ReadBill() const
{
    // Starting from FBill keeps what has no editor, such as the Id, Version and status, so a save
    // updates the same record. The stored calculation comes along as well, which is why
    // Recalculate has to clear it when it cannot compute a new one.
    TContractBill b = FBill;
    b.Number = FNumber->text().trimmed();
    b.IssueDate = DateEditValue(FIssueDate);
    b.PaymentDate = DateEditValue(FPaymentDate);
    b.PeriodFrom = DateEditValue(FPeriodFrom);
    b.PeriodTo = DateEditValue(FPeriodTo);
    b.Hours = BillEditorAmount(FHours);
    b.Gross = BillEditorAmount(FGross);
    b.Notes = FNotes->toPlainText().trimmed();
    return b;
}

// Calculates on a copy and shows the result; FBill does not change until a save. Returns True only
// when a calculation was made.
bool TfrmContractBill::Recalculate()
{
    TContractBill b = ReadBill();
    // Without a payment date or a positive gross there is nothing to calculate. That is normal
    // while a form is being filled in, so it empties the figures without reporting an error.
    if (b.PaymentDate != 0 && b.Gross > Currency()) {
        // When the calculation is refused, the method stops here and the table keeps its previous
        // figures.
        if (!CatchToStatus<ECivilContractError>(*this, [&] { FRepository->Calculate(b); }))
            return false;
        ShowCalculation(b);
        // Removes the message of an earlier failed calculation, but leaves an ordinary note in the
        // status line alone.
        if (StatusIsError())
            SetStatus(QString());
        return true;
    }
    // The copy still carries the amounts stored in FBill. If the user empties the gross of a
    // stored bill, its old contributions and tax would otherwise stay on display.
    b.ClearCalculation();
    ShowCalculation(b);
    return false;
}

void TfrmContractBill::ShowCalculation(const TContractBill& ABill)
{
    struct TLine {
        QString Caption;
        QVariant Value;
        QString Note;
    };
    // The rows are collected first because their number depends on the insurance, the tax mode and
    // the deductions; the grid is then sized once and filled. An empty QVariant marks a row that
    // has only text.
    QList<TLine> lines;
    auto add = [&lines](const QString& ACaption, const QVariant& AValue, const QString& ANote = QString()) {
        lines.append({ACaption, AValue, ANote});
    };
    const TContractBill& b = ABill;
    // Two separate conditions: a bill may have health insurance without social insurance. It then
    // shows the code and the health row but none of the social rows, neither the contractor's nor
    // the payer's.
    const bool social = ContractInsuranceHasSocial(b.Insurance);
    const bool insured = b.Insurance != ciNone;
    add(QStringLiteral("Ubezpieczenia"), QVariant(), ContractInsuranceText(b.Insurance));
    if (insured)
        add(QStringLiteral("Kod tytułu ubezpieczenia"), QVariant(), b.InsuranceCode);
    if (social) {
        // A pension base below the social base means that the yearly limit cut it. With a social
        // base of 8000 and a pension base of 5000 the note appears; with equal bases it stays
        // empty.
        add(QStringLiteral("Podstawa emerytalnej i rentowych"), BillMoney(b.PensionBase),
            b.PensionBase < b.SocialBase ? QString::fromUtf8("limit 30-krotności") : QString());
        add(QStringLiteral("Emerytalna (wykonawca)"), BillMoney(b.PensionInsured));
        add(QStringLiteral("Rentowa (wykonawca)"), BillMoney(b.DisabilityInsured));
        add(QStringLiteral("Chorobowa (wykonawca)"), BillMoney(b.Sickness),
            b.Sickness == Currency() ? QString::fromUtf8("dobrowolna - nie wybrano") : QString());
        add(QString::fromUtf8("Społeczne wykonawcy razem"), BillMoney(b.InsuredSocial()));
    }
    if (insured)
        add(QStringLiteral("Zdrowotna"), BillMoney(b.Health), Format(QStringLiteral("9%% od %s"), FormatZloty(b.HealthBase)));
    add(QStringLiteral("Opodatkowanie"), QVariant(), ContractTaxModeText(b.TaxMode));
    if (b.ExemptRevenue > Currency())
        add(QString::fromUtf8("Przychód zwolniony (ulga)"), BillMoney(b.ExemptRevenue));
    if (b.TaxMode == ctmAdvance) {
        add(QStringLiteral("Koszty uzyskania przychodu"), BillMoney(b.Costs),
            b.CopyrightCosts > Currency() ? Format(QStringLiteral("w tym 50%%: %s"), FormatZloty(b.CopyrightCosts)) : QString());
        add(QStringLiteral("Podstawa zaliczki"), BillMoney(b.TaxBase));
        if (b.Pit2Reduction > Currency())
            add(QStringLiteral("Pomniejszenie (PIT-2)"), BillMoney(b.Pit2Reduction));
        add(QStringLiteral("Zaliczka na podatek"), BillMoney(b.Tax));
    } else if (b.TaxMode == ctmLumpSum) {
        add(QString::fromUtf8("Podstawa (przychód)"), BillMoney(b.TaxBase));
        add(QString::fromUtf8("Podatek zryczałtowany"), BillMoney(b.Tax));
    }
    if (b.DeductionTotal != Currency()) {
        add(QString::fromUtf8("Kwota przed potrąceniami"), BillMoney(b.NetBeforeDeductions()),
            QString::fromUtf8("po składkach, zaliczce i wpłatach PPK"));
        for (const TBillDeduction& d : b.Deductions)
            add(QString::fromUtf8("Potrącenie egzekucyjne"), BillMoney(d.Amount), d.Description);
    }
    add(QString::fromUtf8("Do wypłaty"), BillMoney(b.Net));
    if (social) {
        add(QString::fromUtf8("Emerytalna (płatnik)"), BillMoney(b.PensionPayer));
        add(QString::fromUtf8("Rentowa (płatnik)"), BillMoney(b.DisabilityPayer));
        add(QString::fromUtf8("Wypadkowa (płatnik)"), BillMoney(b.Accident));
        add(QString::fromUtf8("Fundusz Pracy i Solidarnościowy"), BillMoney(b.LaborFund));
        add(QString::fromUtf8("FGŚP"), BillMoney(b.Fgsp));
    }
    add(QString::fromUtf8("Składki ZUS razem"), BillMoney(b.ZusTotal()));
    add(QString::fromUtf8("Koszt płatnika"), BillMoney(b.PayerCost()), QString::fromUtf8("brutto + składki płatnika"));

    FCalcView->BeginUpdate();
    SetGridRowCount(FCalcView, static_cast<int>(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        SetGridValue(FCalcView, i, bccCaption, lines[i].Caption);
        SetGridValue(FCalcView, i, bccValue, lines[i].Value);
        SetGridValue(FCalcView, i, bccNote, lines[i].Note);
    }
    FCalcView->EndUpdate();
    // Taken from the same bill as the rows, so the warnings follow every recalculation and
    // disappear when the store has none for the bill.
    FWarnings->setText(FRepository->BillWarnings(ABill).join(u' '));
}

QVariant TfrmContractBill::CalcValue(const QString& ACaption) const
{
    // The first row whose caption starts with ACaption wins, so a short prefix depends on the row
    // order: "Emerytalna" finds the contractor's row, and the payer's needs "Emerytalna
    // (płatnik)". Without a match the result is an invalid QVariant.
    for (int i = 0, n = GridRowCount(FCalcView); i < n; ++i)
        if (GetGridValue(FCalcView, i, bccCaption).toString().startsWith(ACaption))
            return GetGridValue(FCalcView, i, bccValue);
    return QVariant();
}

QString TfrmContractBill::CalcNote(const QString& ACaption) const
{
    // Matches like CalcValue. An empty result means either that there is no such row or that the
    // row has no note.
    for (int i = 0, n = GridRowCount(FCalcView); i < n; ++i)
        if (GetGridValue(FCalcView, i, bccCaption).toString().startsWith(ACaption))
            return GetGridValue(FCalcView, i, bccNote).toString();
    return QString();
}

bool TfrmContractBill::Save(bool AApprove)
{
    if (!FCanEdit)
        return false;
    TContractBill b = ReadBill();
    // Checked against the contract before anything is written, so an invalid bill never reaches
    // the store.
    if (!ValidToStatus(*this, ValidateContractBill(b, FContract)))
        return false;
    try {
        // SaveBill has to come first: it gives a new bill the Id that the approval below refers
        // to.
        FRepository->SaveBill(b, FAccess.UserName);
        if (AApprove && FCanApprove) {
            FRepository->ApproveBill(b.Id, FAccess.UserName);
            // Reads the bill back so that FBill has the approved status. The list's EditBill
            // relies on it to notice the approval and show the message with its warning.
            FRepository->FindBill(b.Id, b);
        }
    } catch (const ECivilContractError& e) {
        // A bill stored before its approval failed is updated, not inserted again, by the next save.
        FBill.Id = b.Id;
        // The next ReadBill starts from FBill and so takes over both values. If a new bill was
        // stored as 57 and its approval refused, the next attempt saves bill 57 with its current
        // version.
        FBill.Version = b.Version;
        SetStatus(e.Message(), true);
        return false;
    } catch (const ECompanyError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FBill = b;
    return true;
}
