/*
 * Shows the payments of one purchase invoice in a modal window and lets a user with edit rights
 * add or delete them. Initialize loads the invoice, and LoadPayments fills FPayments, the grid and
 * the summary line from the repository. After each addition or deletion the list is read again
 * instead of being patched, and the remaining amount is computed from it. FChanged records that
 * something was written, which Execute returns to its caller after the window closes.
 */
#include "finance/settlements/uPurchasePaymentsForm.h"

#include "contractors/uContractor.h"
#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kPurchasePaymentsTitle = QStringLiteral("Zapłaty faktury zakupu");
// Must follow the order in which the constructor adds the columns. ppcId is not meant for the
// user: it links a grid row to its payment.
enum TPurchasePaymentColumn { ppcId, ppcDate, ppcAmount, ppcForm, ppcNotes, ppcUser };

// The combo box is filled in this order, so its index is also the index in this array;
// SelectedForm and Initialize both rely on that.
const std::array<TPaymentForm, 7> kPurchasePaymentForms = {TPaymentForm::pfTransfer, TPaymentForm::pfCash,    TPaymentForm::pfCard,
                                                           TPaymentForm::pfMobile,   TPaymentForm::pfVoucher, TPaymentForm::pfCheque,
                                                           TPaymentForm::pfCredit};

} // namespace

TfrmPurchasePayments::TfrmPurchasePayments(QWidget* AOwner) : TAppCodeForm(AOwner, kPurchasePaymentsTitle)
{
    EnsureAppTheme();
    setWindowTitle(kPurchasePaymentsTitle);
    FInfo = AddLabel(Body(), QString());
    FInfo->setWordWrap(true);
    FSummary = AddLabel(Body(), QString(), true);
    FView = AddGrid(Body(), 230);
    Body()->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FView, QStringLiteral("Data"), 90);
    TGridColumn* amount = AddGridColumn(FView, QStringLiteral("Kwota"), TGridValueType::Currency, 110);
    SetColumnDisplayFormat(amount, QStringLiteral(",0.00"));
    AddGridColumn(FView, QStringLiteral("Forma"), TGridValueType::String, 120);
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 260);
    AddGridColumn(FView, QStringLiteral("Zarejestrował"), TGridValueType::String, 100);
    SetGridStretchColumn(FView, ppcNotes);
    // Deleting depends on the focused payment, so the buttons are refreshed with each move.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateControls(); };

    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Nowa zapłata"));
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    FDate = AddDate(row, QStringLiteral("Data:"));
    FAmount = AddNumber(row, QStringLiteral("Kwota:"), 2, 120);
    QStringList forms;
    for (TPaymentForm f : kPurchasePaymentForms)
        forms << PaymentFormName(f);
    FFormCombo = AddCombo(row, QStringLiteral("Forma:"), forms, 150);
    FFormCombo->setCurrentIndex(0);
    FDescription = AddText(group, QStringLiteral("Opis:"), 256);
    TLayoutGroup* buttons = AddPanel(group, TLayoutDirection::Flow);
    // An invalid date is handed on as 0. The amount may be negative, which records a refund from
    // the supplier.
    FAddButton = TAppCodeForm::AddButton(buttons, QStringLiteral("Dodaj zapłatę"), TAppIcon::aiAdd, [this] {
        AddPayment(FDate->Date().isValid() ? DateTimeFromQDate(FDate->Date()) : 0, FAmount->AsCurrency().Round(4), SelectedForm(), FDescription->text());
    });
    FAtIssueButton = TAppCodeForm::AddButton(buttons, QStringLiteral("Zapłata w dacie wystawienia"), TAppIcon::aiAdd, [this] { AddPaymentAtIssue(); });
    FAtDueButton = TAppCodeForm::AddButton(buttons, QStringLiteral("Zapłata w terminie płatności"), TAppIcon::aiAdd, [this] { AddPaymentAtDue(); });
    FDeleteButton = TAppCodeForm::AddButton(buttons, QStringLiteral("Usuń zapłatę"), TAppIcon::aiDelete, [this] {
        const int i = SelectedIndex();
        if (i < 0)
            return;
        const TPurchasePayment& p = FPayments[i];
        // An empty Confirm means no deletion. DeleteSelected looks up the focused payment again
        // and does not use the index found here.
        if (Confirm && Confirm(Format(QStringLiteral("Usunąć zapłatę %s z dnia %s?"), FormatAmount(p.Amount), DateToText(p.PaymentDate))))
            DeleteSelected();
    });
    AddLabel(group,
             QStringLiteral("Kwota ujemna - zwrot od dostawcy. Zapłaty się nie zmienia - usuń ją i dodaj ponownie. Przy metodzie kasowej VAT odliczenie "
                            "przypada na okres zapłaty."),
             true)
        ->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    // Inside the class, Confirm is the replaceable member; :: selects the global function that
    // shows the question.
    Confirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, kPurchasePaymentsTitle, false, QStringLiteral("Usuń")); };
    resize(860, 500);
}

TfrmPurchasePayments::~TfrmPurchasePayments() = default;

// Returns true when at least one payment was added or deleted, so the caller knows whether its own
// data is out of date.
bool TfrmPurchasePayments::Execute(TPurchaseRepository* ARepository, int APurchaseId, const QString& AUser, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmPurchasePayments form(QApplication::activeWindow());
    form.Initialize(ARepository, APurchaseId, AUser, ACanEdit);
    form.exec();
    return form.Changed();
}

// The date field is disabled without edit rights, so the focus goes to the grid instead.
QWidget* TfrmPurchasePayments::InitialFocus() { return FCanEdit ? static_cast<QWidget*>(FDate) : static_cast<QWidget*>(FView); }

// Throws without a repository; errors from loading the invoice reach the caller too. The
// repository is kept as a plain pointer and must outlive the form.
void TfrmPurchasePayments::Initialize(TPurchaseRepository* ARepository, int APurchaseId, const QString& AUser, bool ACanEdit)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno zapłat wymaga repozytorium faktur zakupu."));
    FRepository = ARepository;
    FInvoice = ARepository->Load(APurchaseId);
    FUser = AUser;
    FCanEdit = ACanEdit;
    SetTitle(QStringLiteral("Zapłaty faktury zakupu ") + FInvoice.Number);

    QString country = FInvoice.SupplierCountry.trimmed().toUpper();
    QString prefix;
    // A blank country counts as Polish and gets the NIP label. Greece has the country code GR but
    // uses EL in VAT numbers, so it is translated before the EU check. A country outside the EU
    // gets no label.
    if (country.isEmpty() || country == QLatin1String("PL"))
        prefix = QStringLiteral("NIP ");
    else if (IsEuCountry(country == QLatin1String("GR") ? QStringLiteral("EL") : country))
        prefix = QStringLiteral("VAT UE ");
    QString taxText;
    if (!FInvoice.SupplierTaxId.trimmed().isEmpty())
        taxText = QStringLiteral(" (") + prefix + DisplayTaxId(country == QLatin1String("GR") ? QStringLiteral("EL") : country, FInvoice.SupplierTaxId)
                  + u')';
    FInfo->setText(QStringLiteral("Dostawca: ") + FInvoice.SupplierName + taxText + QStringLiteral(". Wystawiona: ") + DateToText(FInvoice.IssueDate)
                   + (FInvoice.DueDate > 0 ? QStringLiteral(", termin płatności: ") + DateToText(FInvoice.DueDate) : QStringLiteral(", bez terminu płatności"))
                   + u'.');
    FAtIssueButton->setToolTip(QStringLiteral("Zapłata z dnia wystawienia faktury: ") + DateToText(FInvoice.IssueDate)
                               + QStringLiteral(" (kwota, forma i opis z pól powyżej)"));
    FAtDueButton->setToolTip(FInvoice.DueDate > 0 ? QStringLiteral("Zapłata z dnia terminu płatności: ") + DateToText(FInvoice.DueDate)
                                                        + QStringLiteral(" (kwota, forma i opis z pól powyżej)")
                                                  : QStringLiteral("Faktura nie ma terminu płatności"));
    // An invoice whose payment form is not in the list leaves the combo box at its current entry,
    // the first one in a new window.
    const auto form = std::find(kPurchasePaymentForms.begin(), kPurchasePaymentForms.end(), FInvoice.PaymentForm);
    if (form != kPurchasePaymentForms.end())
        FFormCombo->setCurrentIndex(static_cast<int>(form - kPurchasePaymentForms.begin()));
    FDate->SetDate(ToQDate(Date()));
    LoadPayments(0);
    // Has to follow LoadPayments, since Remaining adds up FPayments. An overpaid invoice proposes
    // 0: with 100 gross and 120 paid, Remaining is -20.
    FAmount->SetValue(std::max(Remaining(), Currency()).ToDouble());
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - bez prawa zmiany faktur zakupu nie można dodawać ani usuwać zapłat."), false);
}

QString TfrmPurchasePayments::CurrencyText() const
{
    const QString c = FInvoice.CurrencyCode.trimmed().toUpper();
    return c.isEmpty() ? QStringLiteral("PLN") : c;
}

// Positive means still to pay, negative means overpaid. Refunds are negative payments and raise
// the result: 100 gross with payments of 80 and -30 leaves 50.
Currency TfrmPurchasePayments::Remaining() const
{
    Currency paid;
    for (const TPurchasePayment& p : FPayments)
        paid += p.Amount;
    return FInvoice.TotalGross - paid;
}

QString TfrmPurchasePayments::InfoText() const { return FInfo->text(); }
QString TfrmPurchasePayments::SummaryText() const { return FSummary->text(); }

// Gives pfNone when nothing is selected in the combo box.
TPaymentForm TfrmPurchasePayments::SelectedForm() const
{
    const int i = FFormCombo->currentIndex();
    return i >= 0 && i < static_cast<int>(kPurchasePaymentForms.size()) ? kPurchasePaymentForms[i] : TPaymentForm::pfNone;
}

// Reads the payments again and rebuilds the grid, summary and buttons from them. ASelectId puts
// the focus on that payment; 0 asks for no particular row.
void TfrmPurchasePayments::LoadPayments(int ASelectId)
{
    FPayments = FRepository->GetPayments(FInvoice.Id);
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FPayments.size()));
    for (int i = 0; i < FPayments.size(); ++i) {
        const TPurchasePayment& p = FPayments[i];
        SetGridValue(FView, i, ppcId, p.Id);
        SetGridDate(FView, i, ppcDate, p.PaymentDate);
        SetGridValue(FView, i, ppcAmount, QVariant::fromValue(p.Amount));
        SetGridValue(FView, i, ppcForm, p.PaymentForm == TPaymentForm::pfNone ? QString() : PaymentFormName(p.PaymentForm));
        SetGridValue(FView, i, ppcNotes, p.Notes);
        SetGridValue(FView, i, ppcUser, p.CreatedBy);
    }
    FView->EndUpdate();
    if (ASelectId != 0)
        LocateGridRow(FView, ASelectId, ppcId);
    Currency paid;
    for (const TPurchasePayment& p : FPayments)
        paid += p.Amount;
    const Currency remaining = Remaining();
    QString state;
    // The sign of the remainder picks the wording, and an overpayment is negated so that it reads
    // as a positive amount: 100 gross and 130 paid shows a surplus of 30.
    if (remaining > Currency())
        state = QStringLiteral("pozostało: ") + FormatAmount(remaining) + u' ' + CurrencyText();
    else if (remaining < Currency())
        state = QStringLiteral("nadpłata: ") + FormatAmount(-remaining) + u' ' + CurrencyText();
    else
        state = QStringLiteral("zapłacona w całości");
    FSummary->setText(Format(QStringLiteral("Do zapłaty: %s %s, zapłacono: %s %s, %s"), FormatAmount(FInvoice.TotalGross), CurrencyText(),
                             FormatAmount(paid), CurrencyText(), state)
                      + u'.');
    UpdateControls();
}

// Finds the payment by the id in the focused row, not by the row number, so the result does not
// depend on the order of the grid. Returns -1 when there is no focused id or it is not in
// FPayments.
int TfrmPurchasePayments::SelectedIndex() const
{
    const int id = FocusedGridInt(FView, ppcId);
    if (id == 0)
        return -1;
    for (int i = 0; i < FPayments.size(); ++i)
        if (FPayments[i].Id == id)
            return i;
    return -1;
}

// The two shortcut buttons need an unpaid remainder, and the second also a due date. The ordinary
// add button stays enabled on a fully paid invoice, which leaves room for refunds and
// overpayments.
void TfrmPurchasePayments::UpdateControls()
{
    const bool remains = Remaining() > Currency();
    for (QWidget* w : std::initializer_list<QWidget*>{FDate, FAmount, FFormCombo, FDescription, FAddButton})
        SetControlEnabled(w, FCanEdit);
    SetControlEnabled(FAtIssueButton, FCanEdit && remains);
    SetControlEnabled(FAtDueButton, FCanEdit && remains && FInvoice.DueDate > 0);
    SetControlEnabled(FDeleteButton, FCanEdit && SelectedIndex() >= 0);
}

// Joins the repository's notes, each with a leading space, so that the result can be appended
// directly to a status sentence. Empty when there are none.
QString TfrmPurchasePayments::TakeNotes() const
{
    QString notes;
    for (const QString& n : FRepository->CorrectionNotes())
        notes += u' ' + n;
    return notes;
}

// Returns true only when the repository accepted the payment. On an error the message is shown and
// the entered fields stay as they are for another try.
bool TfrmPurchasePayments::AddPayment(TDateTime ADate, Currency AAmount, TPaymentForm AForm, const QString& ADescription)
{
    if (!FCanEdit)
        return false;
    TPurchasePayment p;
    p.PurchaseId = FInvoice.Id;
    // Drops the time of day; a date of zero or less is stored as 0.
    p.PaymentDate = ADate > 0 ? DateOf(ADate) : 0;
    p.Amount = AAmount;
    p.PaymentForm = AForm;
    p.Notes = ADescription.trimmed();
    try {
        FRepository->AddPayment(p, FUser);
    } catch (const Exception& e) {
        // C++ takes the first handler that matches, so this one stands before std::exception to
        // keep the QString message.
        SetStatus(e.Message(), true);
        return false;
    } catch (const std::exception& e) {
        SetStatus(QString::fromUtf8(e.what()), true);
        return false;
    }
    FChanged = true;
    // The notes are collected straight after the write, before LoadPayments calls the repository
    // again.
    const QString notes = TakeNotes();
    // Focuses the new row through p.Id, which the repository is expected to have filled in during
    // AddPayment.
    LoadPayments(p.Id);
    // Depends on the payments reloaded just above. An overpayment is allowed and only reported.
    const bool overpaid = Remaining() < Currency();
    SetStatus(Format(QStringLiteral("Zarejestrowano %s z dnia %s."), p.Amount < Currency() ? QStringLiteral("zwrot") : QStringLiteral("zapłatę"),
                     DateToText(p.PaymentDate))
                  + (overpaid ? QStringLiteral(" Uwaga: suma zapłat przekracza kwotę faktury (nadpłata).") : QString()) + notes,
              overpaid || !notes.isEmpty());
    // Proposes what is still left for the next payment, or 0 once the invoice is paid or overpaid.
    FAmount->SetValue(std::max(Remaining(), Currency()).ToDouble());
    FDescription->clear();
    return true;
}

// Refuses when nothing remains to be paid. An amount of zero stands for the whole remainder: with
// 500 gross and 200 paid, an empty field records 300, while a typed 100 records 100.
bool TfrmPurchasePayments::AddPaymentAtIssue()
{
    if (!FCanEdit || Remaining() <= Currency())
        return false;
    const Currency typed = FAmount->AsCurrency().Round(4);
    return AddPayment(FInvoice.IssueDate, typed == Currency() ? Remaining() : typed, SelectedForm(), FDescription->text());
}

// Works like AddPaymentAtIssue, but needs a due date as well, since an invoice without one has no
// day to record.
bool TfrmPurchasePayments::AddPaymentAtDue()
{
    if (!FCanEdit || Remaining() <= Currency() || FInvoice.DueDate <= 0)
        return false;
    const Currency typed = FAmount->AsCurrency().Round(4);
    return AddPayment(FInvoice.DueDate, typed == Currency() ? Remaining() : typed, SelectedForm(), FDescription->text());
}

// Deletes without asking; the question belongs to the button's handler. Returns false when there
// is no edit right, no focused payment or the repository reports an error.
bool TfrmPurchasePayments::DeleteSelected()
{
    const int i = SelectedIndex();
    if (!FCanEdit || i < 0)
        return false;
    try {
        FRepository->DeletePayment(FPayments[i].Id, FUser);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const std::exception& e) {
        SetStatus(QString::fromUtf8(e.what()), true);
        return false;
    }
    FChanged = true;
    const QString notes = TakeNotes();
    // No row is requested because the focused payment is gone. The amount field keeps its value,
    // unlike after an addition.
    LoadPayments(0);
    SetStatus(QStringLiteral("Usunięto zapłatę.") + notes, !notes.isEmpty());
    return true;
}
