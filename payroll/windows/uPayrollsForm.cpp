#include "payroll/windows/uPayrollsForm.h"

#include "payroll/contracts/windows/uContractFormParts.h"
#include "payroll/contracts/windows/uPayComponentCatalogForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

enum { plcId, plcNumber, plcMonth, plcPayment, plcDescription, plcCount, plcGross, plcNet, plcTax, plcZus, plcState };
enum {
    picId, picPerson, picContract, picFrom, picTo, picHours, picGross, picInsuredSocial, picHealth, picTax, picNet, picPayerSocial,
    picEmployerCost, picPpkEmployee, picPpkEmployer, picDeductions
};

const QString PayrollsTitle = QStringLiteral("Listy płac");
const QString PayrollTitle = QStringLiteral("Lista płac");
const QString PayrollsViewOnly = QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac.");

QString CompanySubtitle(const TCompany& ACompany)
{
    return Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText());
}

QString ApprovedText(const QString& ANumber, const QString& AWarning)
{
    return (QStringLiteral("Zatwierdzono listę płac ") + ANumber + QStringLiteral(". ") + AWarning).trimmed();
}

QString UnapproveQuestion(const QString& ANumber)
{
    return Format(QStringLiteral("Cofnąć zatwierdzenie listy płac %s? Zapisy w księdze z listy zostaną usunięte."), ANumber);
}

} // namespace

QString PayrollDeadlinesText(const TPayroll& APayroll)
{
    if (APayroll.Year < 1 || APayroll.Month < 1 || APayroll.Month > 12 || APayroll.PaymentDate == 0)
        return {};
    return Format(QStringLiteral("Składki ZUS za %s - do %s; zaliczki PIT od wypłaty %s - do %s."), APayroll.PeriodText(),
                  PayrollDateText(APayroll.ZusDueDate()), PayrollDateText(APayroll.PaymentDate), PayrollDateText(APayroll.PitDueDate()));
}

QString PayrollItemsSummaryText(const TPayrollItems& AItems)
{
    using H = TPayrollItemArrayHelper;
    QString text = Format(QStringLiteral("Pracowników: %d; brutto %s; do wypłaty %s; zaliczki PIT %s; składki ZUS razem %s; koszt pracodawcy %s."),
                          static_cast<int>(AItems.size()), FormatZloty(H::GrossTotal(AItems)), FormatZloty(H::NetTotal(AItems)),
                          FormatZloty(H::TaxTotal(AItems)), FormatZloty(H::ZusTotal(AItems)), FormatZloty(H::EmployerCostTotal(AItems)));
    const Currency ppk = H::PpkTotal(AItems);
    if (ppk > Currency())
        text += Format(QStringLiteral(" Wpłaty PPK razem %s."), FormatZloty(ppk));
    const Currency deductions = H::DeductionTotal(AItems);
    if (deductions > Currency())
        text += Format(QStringLiteral(" Potrącenia %s."), FormatZloty(deductions));
    return text;
}

// ---- TfrmPayrolls -------------------------------------------------------------------------------------

TfrmPayrolls::TfrmPayrolls(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                           TDateTime AToday)
    : TAppCodeForm(AOwner, PayrollsTitle, CompanySubtitle(ACompany)), FRepository(ARepository), FCompany(ACompany), FAccess(AAccess),
      FCanEdit(AAccess.CanEditPayrolls()), FToday(AToday == 0 ? Date() : DateOf(AToday))
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno list płac wymaga repozytorium kadr i płac."));
    Editor = [this](TPayroll& APayroll) { return TfrmPayroll::Execute(FRepository, FCompany, APayroll, FAccess, FPrintProc, FPayslipProc); };
    Confirm = ContractConfirm(PayrollsTitle, QString());
    TemplatesProc = [this] { TfrmPayComponentTemplates::Execute(FRepository, FCompany, FAccess); };

    resize(1200, 600);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = AddButton(tools, QStringLiteral("Nowa lista"), TAppIcon::aiAdd, [this] { AddPayroll(0, 0); });
    FOpenButton = AddButton(tools, QStringLiteral("Otwórz"), TAppIcon::aiEdit, [this] { OpenPayroll(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeletePayroll(); });
    FApproveButton = AddButton(tools, QStringLiteral("Zatwierdź"), TAppIcon::aiOk, [this] { ApprovePayroll(); });
    FUnapproveButton = AddButton(tools, QStringLiteral("Cofnij zatwierdzenie"), TAppIcon::aiCancel, [this] { UnapprovePayroll(); });
    FPrintButton = AddButton(tools, QStringLiteral("Drukuj listę"), TAppIcon::aiPrint, [this] { PrintPayroll(); });
    SetControlVisible(FPrintButton, false);
    FTemplatesButton = AddButton(tools, QStringLiteral("Składniki wynagrodzenia..."), TAppIcon::aiSettings, [this] { ShowTemplates(); });
    FTemplatesButton->setToolTip(QStringLiteral("Słownik składników wynagrodzenia firmy (premie, dodatki, nagrody) - wybór na pozycji listy "
                                                "płac i w składnikach stałych umów o pracę"));
    FRefreshButton = AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadPayrolls(0); });

    TLayoutGroup* filters = TAppDateRangeFilter::AddPanel(Body());
    FDateFilter = new TAppDateRangeFilter(this, filters, QStringLiteral("Dzień wypłaty:"), drpThisYear, {}, FToday);
    FView = AddGrid(Body(), 360);
    Body()->SetItemStretch(FView, 1);
    new TAppGridSearch(this, filters, {FView}, 200);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 90);
    AddGridMonthColumn(FView, QStringLiteral("Za miesiąc"), 90);
    AddGridDateColumn(FView, QStringLiteral("Wypłata"), 90);
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("Pracowników"), TGridValueType::Integer, 80);
    for (const char16_t* caption : {u"Brutto", u"Do wypłaty", u"Zaliczki PIT", u"Składki ZUS"})
        AddGridAmountColumn(FView, QString::fromUtf16(caption), 100);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 100);
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FLoading)
            UpdateButtons();
    };
    BindGridActions(FView, {[this] { OpenPayroll(); }, nullptr, nullptr});
    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    FDateFilter->OnChange = [this] {
        if (!FLoading)
            LoadPayrolls(0);
    };
    if (!FCanEdit)
        SetStatus(PayrollsViewOnly);
    LoadPayrolls(0);
}

QWidget* TfrmPayrolls::InitialFocus() { return FView->Table(); }

void TfrmPayrolls::SetPrintProc(TPayrollPrintProc AValue)
{
    FPrintProc = std::move(AValue);
    SetControlVisible(FPrintButton, FPrintProc && FAccess.CanPrint());
}

void TfrmPayrolls::LoadPayrolls(int ASelectId)
{
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, plcId);
    const TAppDateRange range = FDateFilter->Range();
    FItems = FRepository->GetPayrolls(FCompany.Id, range.DateFrom, range.DateTo);
    FLoading = true;
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FItems.size()));
    for (int i = 0; i < FItems.size(); ++i) {
        const TPayroll& p = FItems[i];
        SetGridValue(FView, i, plcId, p.Id);
        SetGridValue(FView, i, plcNumber, p.Number);
        SetGridMonth(FView, i, plcMonth, p.Year, p.Month);
        SetGridDate(FView, i, plcPayment, p.PaymentDate);
        SetGridValue(FView, i, plcDescription, p.Description);
        SetGridValue(FView, i, plcCount, p.ItemCount);
        SetGridValue(FView, i, plcGross, QVariant::fromValue(p.Gross));
        SetGridValue(FView, i, plcNet, QVariant::fromValue(p.Net));
        SetGridValue(FView, i, plcTax, QVariant::fromValue(p.Tax));
        SetGridValue(FView, i, plcZus, QVariant::fromValue(p.ZusTotal));
        SetGridValue(FView, i, plcState, PayrollStatusText(p.Status));
    }
    FView->EndUpdate();
    FLoading = false;
    if (ASelectId != 0)
        LocateGridRow(FView, ASelectId, plcId);
    UpdateButtons();
}

int TfrmPayrolls::SelectedIndex() const
{
    const int id = FocusedGridInt(FView, plcId);
    if (id == 0)
        return -1;
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].Id == id)
            return i;
    return -1;
}

bool TfrmPayrolls::SelectPayroll(int AId)
{
    const bool found = LocateGridRow(FView, AId, plcId);
    UpdateButtons();
    return found;
}

QString TfrmPayrolls::SummaryText() const
{
    int drafts = 0;
    Currency gross, net, tax, zus;
    for (const TPayroll& p : FItems) {
        drafts += p.Status == TPayrollStatus::prsDraft ? 1 : 0;
        gross += p.Gross;
        net += p.Net;
        tax += p.Tax;
        zus += p.ZusTotal;
    }
    QString text = Format(QStringLiteral("List: %d (robocze: %d); brutto %s; do wypłaty %s; zaliczki PIT %s; składki ZUS %s."),
                          static_cast<int>(FItems.size()), drafts, FormatZloty(gross), FormatZloty(net), FormatZloty(tax), FormatZloty(zus));
    const int index = SelectedIndex();
    if (index >= 0) {
        const QString deadlines = PayrollDeadlinesText(FItems[index]);
        if (!deadlines.isEmpty())
            text += QLatin1Char(' ') + deadlines;
    }
    return text;
}

void TfrmPayrolls::UpdateButtons()
{
    const int index = SelectedIndex();
    const bool selected = index >= 0;
    const bool draft = selected && FItems[index].Status == TPayrollStatus::prsDraft;
    FAddButton->setEnabled(FCanEdit);
    FOpenButton->setEnabled(selected);
    FDeleteButton->setEnabled(FCanEdit && FAccess.CanDeletePayrolls() && draft);
    FApproveButton->setEnabled(FCanEdit && draft && FItems[index].ItemCount > 0);
    FUnapproveButton->setEnabled(FCanEdit && selected && !draft);
    FPrintButton->setEnabled(selected);
    FTemplatesButton->setEnabled(true);
    FRefreshButton->setEnabled(true);
    FSummary->setText(SummaryText());
}

bool TfrmPayrolls::AddPayroll(int AYear, int AMonth)
{
    if (!FCanEdit)
        return false;
    int year = 0, month = 0, day = 0;
    DecodeDate(FToday, year, month, day);
    TPayroll p = FRepository->NewPayroll(FCompany.Id, AYear == 0 ? year : AYear, AMonth == 0 ? month : AMonth);
    const bool saved = Editor && Editor(p) && p.Id != 0;
    if (saved && !FDateFilter->Range().Contains(p.PaymentDate)) {
        // The saved list must be in view to be focused.
        FLoading = true;
        FDateFilter->SetPreset(drpAll);
        FLoading = false;
    }
    LoadPayrolls(saved ? p.Id : 0);
    if (!saved)
        return false;
    SetStatus(QStringLiteral("Zapisano listę płac ") + p.Number + QStringLiteral("."));
    return true;
}

bool TfrmPayrolls::OpenPayroll()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz listę płac."), true);
        return false;
    }
    TPayroll p = FItems[index];
    const int id = p.Id;
    const bool saved = Editor && Editor(p);
    LoadPayrolls(id);
    return saved;
}

bool TfrmPayrolls::DeletePayroll()
{
    const int index = SelectedIndex();
    if (!FCanEdit || !FAccess.CanDeletePayrolls() || index < 0)
        return false;
    const TPayroll p = FItems[index];
    if (!Confirm || !Confirm(Format(QStringLiteral("Usunąć listę płac %s (%s) z pozycjami?"), p.Number, p.PeriodText())))
        return false;
    if (!CatchToStatus<EPayrollError>(*this, [&] { FRepository->DeletePayroll(p.Id); }))
        return false;
    LoadPayrolls(0);
    SetStatus(QStringLiteral("Usunięto listę płac ") + p.Number + QStringLiteral("."));
    return true;
}

bool TfrmPayrolls::ApprovePayroll()
{
    const int index = SelectedIndex();
    if (!FCanEdit || index < 0)
        return false;
    TPayroll p = FItems[index];
    if (!CatchToStatus<EPayrollError>(*this, [&] { FRepository->ApprovePayroll(p.Id, FAccess.UserName); }))
        return false;
    LoadPayrolls(p.Id);
    FRepository->FindPayroll(p.Id, p);
    // Asked only now: the approval went through, the warning says what stops the list reaching the ledger.
    const QString warning = FRepository->PayrollApproveWarning(p);
    SetStatus(ApprovedText(p.Number, warning), !warning.isEmpty());
    return true;
}

bool TfrmPayrolls::UnapprovePayroll()
{
    const int index = SelectedIndex();
    if (!FCanEdit || index < 0)
        return false;
    const TPayroll p = FItems[index];
    if (!Confirm || !Confirm(UnapproveQuestion(p.Number)))
        return false;
    if (!CatchToStatus<EPayrollError>(*this, [&] { FRepository->UnapprovePayroll(p.Id, FAccess.UserName); }))
        return false;
    LoadPayrolls(p.Id);
    SetStatus(QStringLiteral("Cofnięto zatwierdzenie listy płac ") + p.Number + QStringLiteral("."));
    return true;
}

bool TfrmPayrolls::PrintPayroll()
{
    const int index = SelectedIndex();
    if (!FPrintProc || index < 0)
        return false;
    FPrintProc(FItems[index]);
    return true;
}

void TfrmPayrolls::ShowTemplates()
{
    if (TemplatesProc)
        TemplatesProc();
}

// ---- TfrmPayroll --------------------------------------------------------------------------------------

TfrmPayroll::TfrmPayroll(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayroll& APayroll,
                         const TPayrollAccess& AAccess)
    : TAppCodeForm(AOwner, PayrollTitle, CompanySubtitle(ACompany)), FRepository(ARepository), FCompany(ACompany), FAccess(AAccess),
      FPayroll(APayroll), FCanEdit(AAccess.CanEditPayrolls())
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno listy płac wymaga repozytorium kadr i płac."));
    Confirm = ContractConfirm(PayrollTitle, QString());
    SetCaption();
    FLoading = true;

    resize(1200, 620);
    TLayoutGroup* header = AddGroup(Body(), PayrollTitle, TLayoutDirection::Flow);
    FNumber = AddText(header, QStringLiteral("Numer:"), 50, 110);
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    FYear = AddCombo(header, QStringLiteral("Za miesiąc:"), YearItems(year, APayroll.Year), 80);
    FMonth = AddCombo(header, QString(), PayrollMonthNames(), 120);
    FPaymentDate = AddDate(header, QStringLiteral("Dzień wypłaty:"));
    FPaymentDate->setToolTip(QStringLiteral("Miesiąc wypłaty - miesiąc zaliczki PIT (PIT-4R); składki ZUS - za miesiąc listy"));
    FAccidentRate = AddNumber(header, QStringLiteral("Stopa wypadkowa %:"), 2, 70);
    FAccidentRate->setToolTip(QStringLiteral("Stopa składki wypadkowej płatnika; 0 - wartość ze wskaźnika (okno „Wskaźniki”)"));
    FDescription = AddText(header, QStringLiteral("Opis:"), 200, 260);
    FTerms = AddLabel(Body(), QString(), true);
    FTerms->setWordWrap(true);

    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddEmployeesButton = AddButton(tools, QStringLiteral("Dodaj pracowników"), TAppIcon::aiUsers, [this] { AddEmployees(); });
    FEditItemButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditItem(); });
    FDeleteItemButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteItem(); });
    FRecalculateButton = AddButton(tools, QStringLiteral("Przelicz"), TAppIcon::aiRefresh, [this] { Recalculate(); });
    FApproveButton = AddButton(tools, QStringLiteral("Zatwierdź listę"), TAppIcon::aiOk, [this] { Approve(); });
    FUnapproveButton = AddButton(tools, QStringLiteral("Cofnij zatwierdzenie"), TAppIcon::aiCancel, [this] { Unapprove(); });
    FPayslipButton = AddButton(tools, QStringLiteral("Pasek wypłaty"), TAppIcon::aiPrint, [this] { PrintPayslip(); });
    FPrintButton = AddButton(tools, QStringLiteral("Drukuj listę"), TAppIcon::aiPrint, [this] { PrintPayroll(); });
    SetControlVisible(FPayslipButton, false);
    SetControlVisible(FPrintButton, false);

    FView = AddGrid(Body(), 300);
    Body()->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Pracownik"), TGridValueType::String, 170);
    AddGridColumn(FView, QStringLiteral("Umowa"), TGridValueType::String, 90);
    AddGridDateColumn(FView, QStringLiteral("Okres od"), 85);
    AddGridDateColumn(FView, QStringLiteral("Okres do"), 85);
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Godziny"), TGridValueType::Currency, 65), QStringLiteral(",0.##"));
    for (const char16_t* caption : {u"Brutto", u"Społeczne pracownika", u"Zdrowotna", u"Zaliczka PIT", u"Do wypłaty", u"Składki pracodawcy",
                                    u"Koszt pracodawcy", u"PPK pracownika", u"PPK pracodawcy", u"Potrącenia"})
        AddGridAmountColumn(FView, QString::fromUtf16(caption), 100);
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FLoading)
            UpdateControls();
    };
    BindGridActions(FView, {[this] { EditItem(); }, nullptr, nullptr});
    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setWordWrap(true);

    if (FCanEdit) {
        FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
            if (Save())
                accept();
        });
        FSaveButton->setDefault(true);
    }
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    FNumber->setText(APayroll.Number);
    FYear->setCurrentIndex(FYear->findText(QString::number(APayroll.Year)));
    FMonth->setCurrentIndex(APayroll.Month >= 1 && APayroll.Month <= 12 ? APayroll.Month - 1 : -1);
    SetDateEditValue(FPaymentDate, APayroll.PaymentDate);
    FAccidentRate->SetValue(APayroll.AccidentRate.ToDouble());
    FDescription->setText(APayroll.Description);
    const auto terms = [this] {
        if (!FLoading)
            ShowTerms();
    };
    connect(FYear, qOverload<int>(&QComboBox::currentIndexChanged), this, terms);
    connect(FMonth, qOverload<int>(&QComboBox::currentIndexChanged), this, terms);
    connect(FPaymentDate, &TDateEdit::DateChanged, this, terms);
    FLoading = false;
    LoadItems(0);
    if (!FCanEdit)
        SetStatus(PayrollsViewOnly);
    else if (FPayroll.Status == TPayrollStatus::prsApproved)
        SetStatus(QStringLiteral("Lista płac zatwierdzona - zmiany po cofnięciu zatwierdzenia."));
}

QStringList TfrmPayroll::YearItems(int ACurrentYear, int APayrollYear)
{
    QStringList years;
    for (int y = ACurrentYear + 1; y >= 2020; --y)
        years << QString::number(y);
    if (APayrollYear > 0 && !years.contains(QString::number(APayrollYear)))
        years << QString::number(APayrollYear);
    return years;
}

bool TfrmPayroll::Execute(TPayrollRepository* ARepository, const TCompany& ACompany, TPayroll& APayroll, const TPayrollAccess& AAccess,
                          const TPayrollPrintProc& APrint, const TPayslipPrintProc& APayslip)
{
    TfrmPayroll form(nullptr, ARepository, ACompany, APayroll, AAccess);
    form.SetPrintProc(APrint);
    form.SetPayslipProc(APayslip);
    const bool ok = form.exec() == QDialog::Accepted;
    // A list saved by "Dodaj pracowników" counts as saved even when the window is closed afterwards.
    if (!ok && form.Payroll().Id == 0)
        return false;
    APayroll = form.Payroll();
    return true;
}

QWidget* TfrmPayroll::InitialFocus() { return CanChange() ? static_cast<QWidget*>(FNumber) : FView->Table(); }

void TfrmPayroll::SetCaption()
{
    SetTitle(FPayroll.Id != 0 ? QStringLiteral("Lista płac ") + FPayroll.Number : QStringLiteral("Nowa lista płac"), CompanySubtitle(FCompany));
}

void TfrmPayroll::SetPrintProc(TPayrollPrintProc AValue)
{
    FPrintProc = std::move(AValue);
    UpdateControls();
}

void TfrmPayroll::SetPayslipProc(TPayslipPrintProc AValue)
{
    FPayslipProc = std::move(AValue);
    UpdateControls();
}

bool TfrmPayroll::CanChange() const { return FCanEdit && FPayroll.Status == TPayrollStatus::prsDraft; }

TPayroll TfrmPayroll::ReadPayroll() const
{
    TPayroll p = FPayroll;
    p.CompanyId = FCompany.Id;
    p.Number = FNumber->text().trimmed();
    bool isNumber = false;
    const int year = FYear->currentText().toInt(&isNumber);
    p.Year = isNumber ? year : 0;
    p.Month = FMonth->currentIndex() + 1;
    p.PaymentDate = DateEditValue(FPaymentDate);
    p.AccidentRate = FAccidentRate->AsCurrency();
    p.Description = FDescription->text().trimmed();
    return p;
}

QString TfrmPayroll::TermsText() const { return PayrollDeadlinesText(ReadPayroll()); }

void TfrmPayroll::ShowTerms() { FTerms->setText(TermsText()); }

void TfrmPayroll::LoadItems(int ASelectId)
{
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, picId);
    FItems = FPayroll.Id != 0 ? FRepository->GetItems(FPayroll.Id) : TPayrollItems();
    FLoading = true;
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FItems.size()));
    for (int i = 0; i < FItems.size(); ++i) {
        const TPayrollItem& it = FItems[i];
        SetGridValue(FView, i, picId, it.Id);
        SetGridValue(FView, i, picPerson, it.PersonName);
        SetGridValue(FView, i, picContract, it.ContractNumber);
        SetGridDate(FView, i, picFrom, it.PeriodFrom);
        SetGridDate(FView, i, picTo, it.PeriodTo);
        const Currency amounts[] = {it.WorkHours, it.Gross, it.InsuredSocial(), it.Health, it.Tax, it.Net,
                                    it.PayerSocial() + it.LaborFund + it.Fgsp, it.EmployerCost(), it.PpkEmployeeTotal(),
                                    it.PpkEmployerTotal(), it.DeductionTotal};
        for (int c = 0; c < static_cast<int>(std::size(amounts)); ++c)
            SetGridValue(FView, i, picHours + c, QVariant::fromValue(amounts[c]));
    }
    FView->EndUpdate();
    FLoading = false;
    if (ASelectId != 0)
        LocateGridRow(FView, ASelectId, picId);
    FSummary->setText(SummaryText());
    UpdateControls();
}

int TfrmPayroll::SelectedItemIndex() const
{
    const int id = FocusedGridInt(FView, picId);
    if (id == 0)
        return -1;
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].Id == id)
            return i;
    return -1;
}

bool TfrmPayroll::SelectItem(int AId)
{
    const bool found = LocateGridRow(FView, AId, picId);
    UpdateControls();
    return found;
}

QString TfrmPayroll::SummaryText() const
{
    return PayrollItemsSummaryText(FItems) + QStringLiteral(" Stan: ") + PayrollStatusText(FPayroll.Status).toLower() + QLatin1Char('.');
}

void TfrmPayroll::UpdateControls()
{
    if (!FView)
        return;
    const bool change = CanChange();
    const bool selected = SelectedItemIndex() >= 0;
    const bool hasItems = !FItems.isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{FNumber, FYear, FMonth, FPaymentDate, FAccidentRate, FDescription})
        SetControlEnabled(w, change);
    if (FSaveButton)
        FSaveButton->setEnabled(change);
    FAddEmployeesButton->setEnabled(change);
    FEditItemButton->setEnabled(selected);
    FDeleteItemButton->setEnabled(change && selected);
    FRecalculateButton->setEnabled(change && hasItems);
    FApproveButton->setEnabled(change && hasItems);
    FUnapproveButton->setEnabled(FCanEdit && FPayroll.Status == TPayrollStatus::prsApproved);
    SetControlVisible(FPrintButton, FPrintProc && FAccess.CanPrint());
    FPrintButton->setEnabled(FPayroll.Id != 0);
    SetControlVisible(FPayslipButton, FPayslipProc && FAccess.CanPrint());
    FPayslipButton->setEnabled(selected);
    ShowTerms();
}

bool TfrmPayroll::Save()
{
    if (!CanChange() || !CheckDateFields())
        return false;
    TPayroll p = ReadPayroll();
    const TPayrollValidationResult check = ValidatePayroll(p);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        return false;
    }
    if (!CatchToStatus<EPayrollError, ECompanyError>(*this, [&] { FRepository->SavePayroll(p, FAccess.UserName); }))
        return false;
    FPayroll = p;
    SetCaption();
    LoadItems(0);
    return true;
}

bool TfrmPayroll::AddEmployees()
{
    if (!CanChange() || !Save())
        return false;
    int added = 0;
    if (!CatchToStatus<EPayrollError>(*this, [&] { added = FRepository->AddEmployees(FPayroll.Id, FAccess.UserName); }))
        return false;
    LoadItems(0);
    if (added > 0)
        SetStatus(Format(QStringLiteral("Dodano pracowników: %d."), added));
    else
        SetStatus(QStringLiteral("Wszyscy pracownicy z umowami obejmującymi ") + FPayroll.PeriodText() + QStringLiteral(" są już na liście."));
    return added > 0;
}

bool TfrmPayroll::EditItem()
{
    const int index = SelectedItemIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz pracownika na liście."), true);
        return false;
    }
    TPayrollItem item = FItems[index];
    const int id = item.Id;
    const bool saved = ItemEditor && ItemEditor(item);
    LoadItems(id);
    return saved;
}

bool TfrmPayroll::DeleteItem()
{
    const int index = SelectedItemIndex();
    if (!CanChange() || index < 0)
        return false;
    const TPayrollItem item = FItems[index];
    if (!Confirm || !Confirm(Format(QStringLiteral("Usunąć z listy pracownika %s?"), item.PersonName)))
        return false;
    if (!CatchToStatus<EPayrollError>(*this, [&] { FRepository->DeleteItem(item.Id); }))
        return false;
    LoadItems(0);
    SetStatus(QStringLiteral("Usunięto z listy: ") + item.PersonName + QStringLiteral("."));
    return true;
}

bool TfrmPayroll::Recalculate()
{
    if (!CanChange() || FPayroll.Id == 0)
        return false;
    if (!CatchToStatus<EPayrollError>(*this, [&] { FRepository->RecalculatePayroll(FPayroll.Id); }))
        return false;
    LoadItems(0);
    SetStatus(QStringLiteral("Przeliczono listę płac ") + FPayroll.Number + QStringLiteral("."));
    return true;
}

bool TfrmPayroll::Approve()
{
    if (!CanChange() || FPayroll.Id == 0)
        return false;
    if (!CatchToStatus<EPayrollError>(*this, [&] { FRepository->ApprovePayroll(FPayroll.Id, FAccess.UserName); }))
        return false;
    FRepository->FindPayroll(FPayroll.Id, FPayroll);
    LoadItems(0);
    // Asked only now: the approval went through, the warning says what stops the list reaching the ledger.
    const QString warning = FRepository->PayrollApproveWarning(FPayroll);
    SetStatus(ApprovedText(FPayroll.Number, warning), !warning.isEmpty());
    return true;
}

bool TfrmPayroll::Unapprove()
{
    if (!FCanEdit || FPayroll.Status != TPayrollStatus::prsApproved)
        return false;
    if (!Confirm || !Confirm(UnapproveQuestion(FPayroll.Number)))
        return false;
    if (!CatchToStatus<EPayrollError>(*this, [&] { FRepository->UnapprovePayroll(FPayroll.Id, FAccess.UserName); }))
        return false;
    FRepository->FindPayroll(FPayroll.Id, FPayroll);
    LoadItems(0);
    SetStatus(QStringLiteral("Cofnięto zatwierdzenie listy płac ") + FPayroll.Number + QStringLiteral("."));
    return true;
}

bool TfrmPayroll::PrintPayroll()
{
    if (!FPrintProc || FPayroll.Id == 0)
        return false;
    FPrintProc(FPayroll);
    return true;
}

bool TfrmPayroll::PrintPayslip()
{
    const int index = SelectedItemIndex();
    if (!FPayslipProc || index < 0)
        return false;
    FPayslipProc(FItems[index]);
    return true;
}
