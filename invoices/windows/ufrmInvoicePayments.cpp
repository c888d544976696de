/*
 * Shows the payments of one invoice in a modal window, and registers and deletes them. Initialize
 * must run before the other methods, as it supplies the repository and the invoice they work on.
 * Both kinds of change take the same path: an optional check that may refuse, a write in a
 * transaction together with its effects elsewhere, then LoadPayments, which reads the list again
 * and refreshes the summary and the buttons. The balance is not stored but counted from the loaded
 * list, so it is correct only after a reload. FChanged remembers for the caller that something was
 * written.
 */
#include "invoices/windows/ufrmInvoicePayments.h"

#include "db/uAppDateText.h"
#include "db/uDbTransaction.h"
#include "invoices/windows/uInvoiceFormCommon.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The order must match that of the AddGrid...Column calls in the constructor, because the values
// are used as column numbers.
enum { ipcId, ipcDate, ipcAmount, ipcForm, ipcSource, ipcDescription, ipcCreatedBy };

// The order of the drop-down.
const TPaymentForm PaymentFormsInCombo[] = {TPaymentForm::pfTransfer, TPaymentForm::pfCash,    TPaymentForm::pfCard,
                                            TPaymentForm::pfMobile,   TPaymentForm::pfVoucher, TPaymentForm::pfCheque,
                                            TPaymentForm::pfCredit};

} // namespace

TfrmInvoicePayments::TfrmInvoicePayments(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Zapłaty faktury"))
{
    // The clock and the confirmation are function members with defaults, so they can be replaced
    // without touching the code that calls them.
    FClock = [] { return Now(); };
    // The last two arguments change places on the way: FConfirm takes the caption before the
    // default answer, ::Confirm the other way round.
    FConfirm = [](const QString& AMessage, const QString& ATitle, const QString& AYesCaption, bool ADefaultYes) {
        return ::Confirm(AMessage, ATitle, ADefaultYes, AYesCaption);
    };
    resize(900, 520);
    FInfo = AddLabel(Body(), QString());
    FInfo->setWordWrap(true);
    FSummary = AddLabel(Body(), QString(), true);
    FView = AddGrid(Body(), 250);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FView, QStringLiteral("Data"), 90);
    AddGridAmountColumn(FView, QStringLiteral("Kwota"), 110);
    AddGridColumn(FView, QStringLiteral("Forma"), TGridValueType::String, 120);
    AddGridColumn(FView, QStringLiteral("Źródło"), TGridValueType::String, 150);
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("Zarejestrował"), TGridValueType::String, 100);
    // Whether a payment can be deleted depends on the focused row, so the buttons are set again
    // with each move.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateControls(); };

    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Nowa zapłata"));
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    FDate = AddDate(row, QStringLiteral("Data:"));
    FAmount = AddNumber(row, QStringLiteral("Kwota:"), 2, 120);
    // The captions must stay in the order of PaymentFormsInCombo, as SelectedForm translates by
    // index alone: index 1, "Gotówka", gives pfCash. A caption added here without its entry there
    // would be saved under a wrong form or as pfNone.
    FFormCombo = AddCombo(row, QStringLiteral("Forma:"),
                          {QStringLiteral("Przelew"), QStringLiteral("Gotówka"), QStringLiteral("Karta"), QStringLiteral("Płatność mobilna"),
                           QStringLiteral("Bon"), QStringLiteral("Czek"), QStringLiteral("Kredyt")},
                          150);
    FFormCombo->setCurrentIndex(0);
    FDescription = AddText(group, QStringLiteral("Opis:"), 256);
    TLayoutGroup* buttons = AddPanel(group, TLayoutDirection::Horizontal);
    FAddButton = TAppCodeForm::AddButton(buttons, QStringLiteral("Dodaj zapłatę"), TAppIcon::aiAdd, [this] { AddClick(); });
    FAtIssueButton = TAppCodeForm::AddButton(buttons, QStringLiteral("Zapłata w dacie wystawienia"), TAppIcon::aiAdd, [this] { AddPaymentAtIssue(); });
    FAtDueButton = TAppCodeForm::AddButton(buttons, QStringLiteral("Zapłata w terminie płatności"), TAppIcon::aiAdd, [this] { AddPaymentAtDue(); });
    FDeleteButton = TAppCodeForm::AddButton(buttons, QStringLiteral("Usuń zapłatę"), TAppIcon::aiDelete, [this] { DeleteClick(); });
    AddLabel(group,
             QStringLiteral("Kwota ujemna - zwrot dla nabywcy. Zarejestrowanej zapłaty się nie zmienia - usuń ją i dodaj ponownie. "
                            "Zapłaty z faktury (np. z pliku KSeF) są tylko do odczytu."),
             true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
}

bool TfrmInvoicePayments::Execute(TInvoiceRepository* ARepository, const TInvoiceListItem& AItem, const QString& AUser, bool ACanEdit,
                                  const TInvoicePaymentCheckFunc& ACheck, const TInvoicePaymentsChangedFunc& AChanged)
{
    EnsureAppTheme();
    TfrmInvoicePayments form(nullptr);
    form.FPaymentCheck = ACheck;
    form.FOnPaymentsChanged = AChanged;
    form.Initialize(ARepository, AItem, AUser, ACanEdit);
    form.exec();
    // The answer does not depend on how the window was closed: it is True once a payment has been
    // added or deleted, since those are written at once.
    return form.FChanged;
}

void TfrmInvoicePayments::Initialize(TInvoiceRepository* ARepository, const TInvoiceListItem& AItem, const QString& AUser, bool ACanEdit)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno zapłat wymaga repozytorium faktur."));
    FRepository = ARepository;
    FItem = AItem;
    FUser = AUser;
    const bool issued = AItem.State == TInvoiceState::isIssued;
    // The right to change is not enough: payments can be changed only on an issued invoice. The
    // other states open as a preview, with the reason in the status.
    FCanEdit = ACanEdit && issued;
    SetTitle(QStringLiteral("Zapłaty faktury ") + AItem.Number);

    QString info = QStringLiteral("Nabywca: ") + AItem.BuyerName;
    if (AItem.External) {
        info += QStringLiteral(" - faktura spoza programu");
        if (!AItem.KsefNumber.isEmpty())
            info += QStringLiteral(" (KSeF ") + AItem.KsefNumber + QLatin1Char(')');
    }
    // A name ending in "S.A." closes the sentence itself.
    info += (info.endsWith(u'.') ? QStringLiteral(" Wystawiona: ") : QStringLiteral(". Wystawiona: ")) + DateToText(AItem.IssueDate);
    info += AItem.DueDate != 0 ? QStringLiteral(", termin płatności: ") + DateToText(AItem.DueDate) : QStringLiteral(", bez terminu płatności");
    FInfo->setText(info + QLatin1Char('.'));
    FAtIssueButton->setToolTip(QStringLiteral("Zapłata z dnia wystawienia faktury: ") + DateToText(AItem.IssueDate)
                               + QStringLiteral(" (kwota, forma i opis z pól powyżej)"));
    FAtDueButton->setToolTip(AItem.DueDate != 0 ? QStringLiteral("Zapłata z dnia terminu płatności: ") + DateToText(AItem.DueDate)
                                                      + QStringLiteral(" (kwota, forma i opis z pól powyżej)")
                                                : QStringLiteral("Faktura nie ma terminu płatności"));

    InvoiceFormSetDate(FDate, DateOf(FClock()));
    // Loading comes before Remaining, which would otherwise count no payments and propose the full
    // amount.
    LoadPayments(0);
    const Currency remaining = Remaining();
    // The outstanding amount is proposed, or 0 when the invoice is paid or overpaid, so that a
    // negative balance does not turn into a proposed refund.
    FAmount->SetValue(remaining > Currency() ? remaining.ToDouble() : 0.0);
    if (!FCanEdit)
        SetStatus(issued ? QStringLiteral("Tylko podgląd - brak prawa zmian") : QStringLiteral("Zapłaty dotyczą tylko faktur wystawionych."));
}

// What is still to be paid; negative means an overpayment. Refunds are stored as negative amounts
// and so raise it: 1230 due with payments of 1000 and -200 leaves 430. Payments from the invoice
// itself count as well.
Currency TfrmInvoicePayments::Remaining() const
{
    Currency paid;
    for (const TInvoiceReceivedPayment& p : FPayments)
        paid += p.Amount;
    return FItem.AmountDue - paid;
}

// Reads the payments again and rebuilds everything that depends on them. ASelectId is the payment
// to focus; 0 asks for none.
void TfrmInvoicePayments::LoadPayments(int ASelectId)
{
    FPayments = FRepository->GetPayments(FItem.Id);
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FPayments.size()));
    for (int i = 0; i < FPayments.size(); ++i) {
        const TInvoiceReceivedPayment& p = FPayments[i];
        SetGridValue(FView, i, ipcId, p.Id);
        SetGridDate(FView, i, ipcDate, DateOf(p.PaymentDate));
        SetGridValue(FView, i, ipcAmount, QVariant::fromValue(p.Amount));
        SetGridValue(FView, i, ipcForm, p.Form == TPaymentForm::pfNone ? QString() : PaymentFormName(p.Form));
        SetGridValue(FView, i, ipcSource, p.AtIssue ? QStringLiteral("z faktury") : QStringLiteral("zarejestrowana"));
        SetGridValue(FView, i, ipcDescription, p.Description);
        SetGridValue(FView, i, ipcCreatedBy, p.CreatedBy);
    }
    FView->EndUpdate();
    if (ASelectId != 0)
        LocateGridRow(FView, ASelectId, ipcId);

    const QString currency = FItem.CurrencyCode.isEmpty() ? QStringLiteral("PLN") : FItem.CurrencyCode;
    const Currency remaining = Remaining();
    QString state;
    // The sign chooses the wording. With 100 due, 60 paid gives "pozostało" 40, 100 paid gives
    // "zapłacona w całości", and 120 paid leaves -20, shown without the sign as "nadpłata" 20.
    if (remaining > Currency())
        state = QStringLiteral("pozostało: ") + FormatAmount(remaining) + QLatin1Char(' ') + currency;
    else if (remaining.IsZero())
        state = QStringLiteral("zapłacona w całości");
    else
        state = QStringLiteral("nadpłata: ") + FormatAmount(-remaining) + QLatin1Char(' ') + currency;
    // The amount due less the remaining one gives back the sum of the payments.
    FSummary->setText(Format(QStringLiteral("Do zapłaty: %s %s, zapłacono: %s %s, %s"), FormatAmount(FItem.AmountDue), currency,
                             FormatAmount(FItem.AmountDue - remaining), currency, state)
                      + QLatin1Char('.'));
    // Last, because it needs the new list for both the balance and the selected payment.
    UpdateControls();
}

// Position in FPayments of the focused payment, or -1. It is found by Id and not by row number, so
// it holds even when the grid's order differs from the list's.
int TfrmInvoicePayments::SelectedIndex() const
{
    const int record = FView->FocusedRecordIndex();
    if (record < 0)
        return -1;
    const int id = GetGridValue(FView, record, ipcId).toInt();
    for (int i = 0; i < FPayments.size(); ++i)
        if (FPayments[i].Id == id)
            return i;
    return -1;
}

void TfrmInvoicePayments::UpdateControls()
{
    // The two shortcut buttons need an outstanding balance, as they may fill in the amount
    // themselves. The ordinary button works without one, so a refund or an overpayment can still
    // be entered.
    const bool open = FCanEdit && Remaining() > Currency();
    for (QWidget* w : std::initializer_list<QWidget*>{FDate, FAmount, FFormCombo, FDescription, FAddButton})
        SetControlEnabled(w, FCanEdit);
    SetControlEnabled(FAtIssueButton, open);
    SetControlEnabled(FAtDueButton, open && FItem.DueDate != 0);
    const int index = SelectedIndex();
    // The index is tested before the list is read, because -1 is a normal answer here. A payment
    // that came with the invoice (AtIssue) cannot be deleted.
    SetControlEnabled(FDeleteButton, FCanEdit && index >= 0 && !FPayments[index].AtIssue);
}

// No selection, or an index beyond the table, gives pfNone.
TPaymentForm TfrmInvoicePayments::SelectedForm() const
{
    const int index = FFormCombo->currentIndex();
    return index >= 0 && index < static_cast<int>(std::size(PaymentFormsInCombo)) ? PaymentFormsInCombo[index] : TPaymentForm::pfNone;
}

// Runs AWrite and then FOnPaymentsChanged in one transaction, and returns the callback's message
// with a leading space, ready to be appended to a status, or an empty text. Exceptions are not
// handled here: they pass to AddPayment and DeleteSelected, which show them.
QString TfrmInvoicePayments::WritePayments(const std::function<void()>& AWrite)
{
    // What the change causes in other modules (the VAT register of a cash-method invoice) is part of the
    // same write: it fails with it and takes the change back.
    QString text;
    RunInTransaction(FRepository->Connection(), [&] {
        AWrite();
        text = FOnPaymentsChanged ? FOnPaymentsChanged(FItem.Id) : QString();
    });
    return text.isEmpty() ? QString() : QLatin1Char(' ') + text;
}

// Registers one payment, or a refund when AAmount is negative. False means nothing was registered;
// the fields then keep what the user typed. After a refusal or a failed write the reason is in the
// status.
bool TfrmInvoicePayments::AddPayment(TDateTime ADate, Currency AAmount, TPaymentForm AForm, const QString& ADescription)
{
    if (!FCanEdit)
        return false;
    TInvoiceReceivedPayment p;
    p.InvoiceId = FItem.Id;
    p.PaymentDate = ADate;
    p.Amount = AAmount;
    p.Form = AForm;
    p.Description = ADescription.trimmed();
    if (FPaymentCheck) {
        // The check answers with the reason for refusing; an empty text lets the payment through.
        // It runs before the transaction, so a refusal has nothing to take back.
        const QString refusal = FPaymentCheck(p);
        if (!refusal.isEmpty()) {
            SetStatus(refusal, true);
            return false;
        }
    }
    QString changed;
    try {
        changed = WritePayments([&] { FRepository->RegisterPayment(p, FUser); });
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FChanged = true;
    LoadPayments(p.Id);
    // Counted after the reload, so the new payment is included. An overpayment is not refused
    // here, only reported: with 100 due and 80 paid, adding 50 gives -30 and the warning.
    const Currency remaining = Remaining();
    QString text = Format(QStringLiteral("Zarejestrowano %s z dnia %s."),
                          AAmount < Currency() ? QStringLiteral("zwrot") : QStringLiteral("zapłatę"), DateToText(ADate));
    if (remaining < Currency())
        text += QStringLiteral(" Uwaga: suma zapłat przekracza kwotę do zapłaty (nadpłata).");
    text += changed;
    SetStatus(text, remaining < Currency());
    // The next proposal is what remains now: after 40 paid out of 100 the field shows 60.
    FAmount->SetValue(remaining > Currency() ? remaining.ToDouble() : 0.0);
    FDescription->clear();
    return true;
}

bool TfrmInvoicePayments::DeleteSelected()
{
    const int index = SelectedIndex();
    // The conditions of the delete button are repeated, so that a direct call cannot remove a
    // payment that came with the invoice.
    if (!FCanEdit || index < 0 || FPayments[index].AtIssue)
        return false;
    const TInvoiceReceivedPayment p = FPayments[index];
    if (FPaymentCheck) {
        // Deleting goes through the same check as registering, with the payment to be removed as
        // its argument.
        const QString refusal = FPaymentCheck(p);
        if (!refusal.isEmpty()) {
            SetStatus(refusal, true);
            return false;
        }
    }
    QString changed;
    try {
        changed = WritePayments([&] { FRepository->DeletePayment(p.Id); });
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FChanged = true;
    LoadPayments(0);
    SetStatus(QStringLiteral("Usunięto zapłatę.") + changed);
    return true;
}

// Registers a payment on the given day with the amount, form and description from the fields. An
// amount of zero stands for the whole balance: with 300 remaining, an empty or zero field
// registers 300, while a typed 100 registers 100.
bool TfrmInvoicePayments::Shortcut(TDateTime ADate)
{
    const Currency remaining = Remaining();
    // Without an outstanding balance there is nothing to put in place of a zero, so the call ends
    // here even if a non-zero amount was typed.
    if (!FCanEdit || remaining <= Currency())
        return false;
    const Currency typed = FAmount->AsCurrency();
    return AddPayment(ADate, typed.IsZero() ? remaining : typed, SelectedForm(), FDescription->text());
}

bool TfrmInvoicePayments::AddPaymentAtIssue()
{
    return Shortcut(FItem.IssueDate);
}

bool TfrmInvoicePayments::AddPaymentAtDue()
{
    // A due date of 0 means the invoice has none; the test comes first so that 0 is never
    // registered as a payment day.
    return FItem.DueDate != 0 && Shortcut(FItem.DueDate);
}

void TfrmInvoicePayments::AddClick()
{
    // Unlike in Shortcut, the amount is passed on as typed: a zero is not replaced by the balance.
    AddPayment(InvoiceFormDateOf(FDate), FAmount->AsCurrency(), SelectedForm(), FDescription->text());
}

void TfrmInvoicePayments::DeleteClick()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    const TInvoiceReceivedPayment& p = FPayments[index];
    // "No" is the default answer. Whether this payment may be deleted at all is left to
    // DeleteSelected.
    if (FConfirm(Format(QStringLiteral("Usunąć zapłatę %s z dnia %s?"), FormatAmount(p.Amount), DateToText(p.PaymentDate)),
                 QStringLiteral("Zapłaty faktury"), QStringLiteral("Usuń"), false))
        DeleteSelected();
}

QWidget* TfrmInvoicePayments::InitialFocus()
{
    // In a preview the amount field is disabled, so the focus goes to the grid.
    return FCanEdit ? static_cast<QWidget*>(FAmount) : FView->Table();
}
