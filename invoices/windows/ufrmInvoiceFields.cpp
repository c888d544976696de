// The invoice window's layout and fields: building the controls, filling them from the document and
// copying them back, telling unsaved edits, the change handlers, the totals with their złoty equivalent,
// the cash-method note and the KSeF group.

#include "invoices/windows/ufrmInvoice.h"

#include "contractors/windows/uContractorForm.h"
#include "invoices/model/uInvoiceTypes.h"
#include "invoices/windows/uInvoiceFormCommon.h"
#include "platform/rtl/DecimalInternal.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDesktop.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppScale.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>

namespace {

// The list is built once on the first call and handed out by reference. ShowInvoice adds an
// unlisted currency to the combo, not to this list, so RefillCurrencies can return to it.
const QStringList& InvoiceCurrencyCodes()
{
    static const QStringList codes{QStringLiteral("PLN"), QStringLiteral("EUR"), QStringLiteral("USD"), QStringLiteral("GBP"),
                                   QStringLiteral("CHF"), QStringLiteral("CZK"), QStringLiteral("SEK"), QStringLiteral("NOK"),
                                   QStringLiteral("DKK"), QStringLiteral("UAH"), QStringLiteral("JPY"), QStringLiteral("CAD"),
                                   QStringLiteral("AUD")};
    return codes;
}

// Entry 0 means no payment form, and entries 1 to 7 carry the names of the forms with those
// numbers. ShowInvoice and ApplyControls use the combo index as the database number, so an entry
// moved or inserted here would change the form that gets stored.
QStringList InvoicePaymentFormItems()
{
    QStringList items{QStringLiteral("(nie podano)")};
    for (int i = 1; i <= 7; ++i)
        items << PaymentFormName(static_cast<TPaymentForm>(i));
    return items;
}

} // namespace

// Converts an amount to złoty in whole numbers and rounds once, half away from zero, to the grosz.
// The rate becomes a count of 10^-10 units: 10.01 at 4.2567 is raw 100,100 × 42,567,000,000 /
// (10^10 × 100) = 4260.96, so 4261 grosze or 42.61.
Currency InvoiceFormPln(Currency AAmount, double ARate)
{
    constexpr int digits = 10;
    const __int128 rate = ardeno::detail::RoundDoubleToUnit(ARate, -digits, TRoundingMode::HalfAwayFromZero);
    // The product needs 128 bits: 1,000,000.00 at 4.2567 is 10^10 × 4.2567·10^10, about 4·10^20,
    // past the 64-bit limit of some 9·10^18.
    const __int128 grosz = RoundedDivide(static_cast<__int128>(AAmount.Raw()) * rate,
                                         ardeno::detail::Pow10(digits) * (Currency::Scale / 100), TRoundingMode::HalfAwayFromZero);
    return Currency::FromRaw(static_cast<std::int64_t>(grosz * (Currency::Scale / 100)));
}

// ---- layout ---------------------------------------------------------------------------------------------

void TfrmInvoice::BuildLayout()
{
    resize(940, 640);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Horizontal);
    TLayoutGroup* data = AddGroup(top, QStringLiteral("Dane faktury"));

    FExternalGroup = AddPanel(data, TLayoutDirection::Horizontal);
    FNumber = AddText(FExternalGroup, QStringLiteral("Numer faktury"), 256, 160);
    FNumber->setToolTip(QStringLiteral("Faktura z dotychczasowego programu - po rejestracji służy do korekt, rozliczenia zaliczek i zapłat; "
                                       "nie jest wysyłana do KSeF, a jej VAT ujmuje ewidencja tylko przy metodzie kasowej."));
    FExternalKsef = AddText(FExternalGroup, QStringLiteral("Numer KSeF"), 35, 290);
    FExternalKsef->setToolTip(QStringLiteral("Numer KSeF faktury wystawionej w dotychczasowym programie - puste: faktura spoza KSeF"));
    // The panel stays hidden until ShowInvoice finds an external invoice; its two fields are
    // stored by ApplyControls for such invoices alone.
    SetControlVisible(FExternalGroup, false);

    TLayoutGroup* dates = AddPanel(data, TLayoutDirection::Horizontal);
    FIssueDate = AddDate(dates, QStringLiteral("Data wystawienia"));
    FSaleDate = AddDate(dates, QStringLiteral("Data sprzedaży"));
    FIssuePlace = AddText(dates, QStringLiteral("Miejsce wystawienia"), 256, 160);

    TLayoutGroup* money = AddPanel(data, TLayoutDirection::Horizontal);
    FCurrency = AddCombo(money, QStringLiteral("Waluta"), InvoiceCurrencyCodes(), 80);
    FRate = AddNumber(money, QStringLiteral("Kurs"), 4, 100);
    // The order matters: index 1 is read as counting from gross in ShowInvoice, ApplyControls and
    // ControlsChanged, and other indexes as net.
    FCalculation = AddCombo(money, QStringLiteral("Liczenie"), {QStringLiteral("od netto"), QStringLiteral("od brutto")}, 110);
    FProject = AddCombo(money, QStringLiteral("Projekt"), {}, 180);

    FSeriesGroup = AddPanel(data, TLayoutDirection::Horizontal);
    FSeries = AddCombo(FSeriesGroup, QStringLiteral("Seria numeracji"), {}, 330);
    FSeries->setToolTip(QStringLiteral("Seria, z której faktura dostanie numer przy wystawieniu. Towary i usługi przypisane do serii (okno "
                                       "serii numeracji) ustawiają ją same po dodaniu pozycji."));
    SetControlVisible(FSeriesGroup, false);

    FKsefGroup = AddPanel(data, TLayoutDirection::Horizontal);
    FKsefNumber = AddText(FKsefGroup, QStringLiteral("Numer KSeF"), 120, 290);
    // The field is filled by ShowKsefInfo and may hold a state description instead of a number, so
    // it is not a source for the document.
    FKsefNumber->setReadOnly(true);
    FCopyKsefButton = AddButton(FKsefGroup, QStringLiteral("Kopiuj"), TAppIcon::aiCopy, [this] {
        // A failed copy ends as an error in the status line; otherwise the exception would leave
        // through the button's click handler.
        try {
            CopyKsefNumber();
        } catch (const Exception& e) {
            SetStatus(QStringLiteral("Nie skopiowano numeru KSeF: ") + e.Message(), true);
        }
    });
    FCopyKsefButton->setToolTip(QStringLiteral("Kopiuj numer KSeF do schowka"));
    SetControlVisible(FKsefGroup, false);

    TLayoutGroup* buyer = AddGroup(top, QStringLiteral("Nabywca"));
    TLayoutGroup* buyerRow = AddPanel(buyer, TLayoutDirection::Horizontal);
    FBuyer = AddSearchCombo(buyerRow, QStringLiteral("Kontrahent"), {}, 200);
    FAddBuyerButton = AddButton(buyerRow, QStringLiteral("Nowy kontrahent"), TAppIcon::aiContractor, [this] { AddContractor(); });
    FAddBuyerButton->setToolTip(QStringLiteral("Dodaj kontrahenta do kartoteki i wybierz go jako nabywcę faktury"));
    // The button needs both an editable window and a registered contractor creator; without the
    // latter a click would have nothing to open.
    SetControlVisible(FAddBuyerButton, !FReadOnly && static_cast<bool>(ContractorCreator()));
    FBuyerInfo = AddElidedLabel(buyer, QString());

    TLayoutGroup* middle = AddPanel(Body());
    TLayoutGroup* lineButtons = AddPanel(middle, TLayoutDirection::Horizontal);
    FAddLineButton = AddButton(lineButtons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddLine(); });
    FEditLineButton = AddButton(lineButtons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditLine(SelectedLine()); });
    FDeleteLineButton = AddButton(lineButtons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteClicked(); });
    FCashMethodInfo = AddSummaryLabel(lineButtons);
    FCashMethodInfo->setVisible(false);
    FLinesView = AddGrid(middle, 200);
    AddGridColumn(FLinesView, QStringLiteral("Indeks"), TGridValueType::Integer, 0, true);
    AddGridColumn(FLinesView, QStringLiteral("Lp."), TGridValueType::Integer, 40);
    AddGridColumn(FLinesView, QStringLiteral("Stan"), TGridValueType::String, 60);
    AddGridColumn(FLinesView, QStringLiteral("Nazwa"), TGridValueType::String, 260);
    // Up to three decimals and no trailing zeros: 2 shows as 2, and 0.125 in full.
    SetColumnDisplayFormat(AddGridColumn(FLinesView, QStringLiteral("Ilość"), TGridValueType::Float, 70), QStringLiteral(",0.###"));
    AddGridColumn(FLinesView, QStringLiteral("J.m."), TGridValueType::String, 50);
    // At least two decimals and at most four, so that a unit price such as 0.0125 is not shown
    // rounded to the grosz.
    SetColumnDisplayFormat(AddGridColumn(FLinesView, QStringLiteral("Cena"), TGridValueType::Float, 90), QStringLiteral(",0.00##"));
    AddGridColumn(FLinesView, QStringLiteral("Stawka"), TGridValueType::String, 60);
    AddGridAmountColumn(FLinesView, QStringLiteral("Netto"), 90);
    AddGridAmountColumn(FLinesView, QStringLiteral("VAT"), 80);
    AddGridAmountColumn(FLinesView, QStringLiteral("Brutto"), 90);
    DisableAutoSummary(FLinesView);
    BindGridActions(FLinesView, {[this] { EditLine(SelectedLine()); }, nullptr, nullptr});
    // What can be done with a line depends on the row in focus, so the buttons are worked out
    // again at every move.
    FLinesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateLineButtons(); };
    FTotals = AddLabel(middle, QString(), true);
    QFont bold = FTotals->font();
    bold.setBold(true);
    FTotals->setFont(bold);
    TLayoutGroup* exemption = AddPanel(middle, TLayoutDirection::Horizontal);
    // The entries follow the numbers of TExemptionBasis, because ApplyControls casts the index
    // straight to that type; a new basis must take the same place in both.
    FExemption = AddCombo(exemption, QStringLiteral("Podstawa zwolnienia (stawka zw)"),
                          {QStringLiteral("(brak)"), QStringLiteral("przepis ustawy (P_19A)"), QStringLiteral("przepis dyrektywy (P_19B)"),
                           QStringLiteral("inna podstawa (P_19C)")},
                          190);
    FExemptionText = AddText(exemption, QStringLiteral("Przepis"), 256, 330);
    FExemptionText->setToolTip(QStringLiteral("Np. „art. 113 ust. 1 ustawy o VAT” (zwolnienie podmiotowe) albo „art. 43 ust. 1 pkt 18 ustawy o "
                                              "VAT” (zwolnienie przedmiotowe)"));

    TLayoutGroup* bottom = AddPanel(Body(), TLayoutDirection::Horizontal);
    TLayoutGroup* payment = AddGroup(bottom, QString());
    TLayoutGroup* paymentRow = AddPanel(payment, TLayoutDirection::Horizontal);
    FPaymentForm = AddCombo(paymentRow, QStringLiteral("Forma płatności"), InvoicePaymentFormItems(), 160);
    FDueDate = AddDate(paymentRow, QStringLiteral("Termin płatności"));
    TLayoutGroup* accountRow = AddPanel(payment, TLayoutDirection::Horizontal);
    FBankAccount = AddCombo(accountRow, QStringLiteral("Rachunek sprzedawcy"), {}, 330);
    // A read-only window does not create this button at all, instead of disabling it.
    if (!FReadOnly)
        FAccountsButton = AddButton(accountRow, QStringLiteral("Rachunki firmy"), TAppIcon::aiEdit, [this] { EditCompanyAccounts(); });
    TLayoutGroup* notes = AddGroup(bottom, QString());
    // The caption stands above the memo, which takes the whole width of its group.
    QLabel* notesCaption = AddLabel(notes, QStringLiteral("Uwagi (wewnętrzne)"));
    FNotes = AddMemo(notes, QString(), 50);
    notesCaption->setBuddy(FNotes);
    // A plain text memo has no editingFinished signal, so eventFilter watches for the loss of
    // focus in its place.
    FNotes->installEventFilter(this);

    // The lambda captures the control itself, which lets ControlChanged tell a changed issue or
    // sale date, which calls for a new rate suggestion, from the due date, which does not.
    for (TDateEdit* d : {FIssueDate, FSaleDate, FDueDate})
        connect(d, &TDateEdit::DateChanged, this, [this, d] { ControlChanged(d); });
    // editingFinished comes on Enter or on leaving the field, so a draft is stored per finished
    // entry and not per typed character.
    for (QLineEdit* t : {FIssuePlace, FNumber, FExternalKsef, FExemptionText})
        connect(t, &QLineEdit::editingFinished, this, [this, t] { ControlChanged(t); });
    connect(FRate, &QLineEdit::editingFinished, this, [this] { ControlChanged(FRate); });
    for (TFilterComboBox* c : {FCalculation, FBankAccount, FExemption})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { ControlChanged(c); });
    // These two have a handler of their own because either choice can call for a different default
    // bank account, and the currency also for a different rate.
    for (TFilterComboBox* c : {FCurrency, FPaymentForm})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { CurrencyOrPaymentChanged(c); });
    // currentIndexChanged also fires when code sets the index. Without the FLoading check, filling
    // the window would count as the user choosing a buyer; the project and series combos below
    // have the same guard.
    connect(FBuyer, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (!FLoading)
            SelectBuyer(AIndex);
    });
    connect(FProject, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (!FLoading)
            SelectProject(AIndex);
    });
    connect(FSeries, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (!FLoading)
            SelectSeries(AIndex);
    });

    // In a read-only window none of these buttons exist, so code that touches them has to test the
    // pointer first, as ShowInvoice does with FIssueButton. A pro forma has no issue button even
    // when it can be edited.
    if (!FReadOnly) {
        FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { Save(); });
        if (!FProforma)
            FIssueButton = AddFooterButton(QStringLiteral("Wystaw"), TAppIcon::aiOkAll, [this] { IssueClicked(); });
        FDiscardButton = AddFooterButton(QStringLiteral("Odrzuć zmiany"), TAppIcon::aiCancel, [this] { DiscardClicked(); });
    }
    FCloseButton = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    // This comes last because it walks through controls created all over this method.
    SetEditable(!FReadOnly);
}

// Switches the entry fields together and then lets UpdateLineButtons settle the line buttons. The
// rate is switched here as well, but the next ShowInvoice narrows it to foreign currency invoices.
void TfrmInvoice::SetEditable(bool AEnabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{FIssueDate, FSaleDate, FIssuePlace, FCurrency, FRate, FCalculation, FBuyer, FAddBuyerButton,
                                                      FPaymentForm, FDueDate, FBankAccount, FNotes, FAddLineButton, FNumber, FExternalKsef,
                                                      FExemption, FExemptionText, FSeries})
        SetControlEnabled(w, AEnabled);
    UpdateLineButtons();
}

// Returns the combo to the standard codes and drops those ShowInvoice appended. Both calls can
// move the index and so reach CurrencyOrPaymentChanged, which ignores them while FLoading is set,
// in a read-only window or once the form has an outcome.
void TfrmInvoice::RefillCurrencies()
{
    FCurrency->clear();
    FCurrency->addItems(InvoiceCurrencyCodes());
}

bool TfrmInvoice::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The notes are stored when the user leaves them, not at every key.
    if (AWatched == FNotes && AEvent->type() == QEvent::FocusOut)
        ControlChanged(FNotes);
    // The event still goes on to the base class, since the memo itself has to process losing the
    // focus.
    return TAppCodeForm::eventFilter(AWatched, AEvent);
}

// Caps the buyer's details at three lines of text plus a margin that grows with the screen scale.
// The sample letters have marks above and below, so the measured height covers Polish text. With a
// line of 16 pixels at scale 150 the limit is 48 + 2 + 18 = 68.
void TfrmInvoice::FitBuyerInfoHeight()
{
    const int line = FBuyerInfo->fontMetrics().boundingRect(QStringLiteral("ĄgŻ")).height();
    FBuyerInfo->setMaximumHeight(3 * line + 2 + 12 * CurrentScale() / 100);
}

// ---- filling and reading the fields ---------------------------------------------------------------------

QString TfrmInvoice::CurrencyText() const
{
    // An empty combo counts as PLN, so ApplyControls and ControlsChanged both work with a real
    // code.
    const QString text = FCurrency->currentText().trimmed();
    return text.isEmpty() ? QStringLiteral("PLN") : text;
}

// Fills the window from FInvoice, the reverse of ApplyControls. The fields come first, under
// FLoading; then the parts that depend on the document as a whole: visible groups, captions,
// title, lines, totals and the cash-method note. It can be called again whenever the document
// changes.
void TfrmInvoice::ShowInvoice()
{
    // The kind of layout is fixed by the first document shown; later calls leave FLayoutCorrection
    // as it is.
    if (!FLayoutKindSet) {
        FLayoutKindSet = true;
        FLayoutCorrection = IsCorrection();
    }
    // Setting the fields fires the same signals as the user's typing. While this flag is up the
    // handlers return at once; without it a half-filled window would be compared with the document
    // and stored as a draft.
    FLoading = true;
    try {
        InvoiceFormSetDate(FIssueDate, FInvoice.IssueDate);
        InvoiceFormSetDate(FSaleDate, FInvoice.SaleDate);
        FIssuePlace->setText(FInvoice.IssuePlace);
        const QString currency = FInvoice.CurrencyCode.trimmed().isEmpty() ? QStringLiteral("PLN") : FInvoice.CurrencyCode.trimmed().toUpper();
        // A code outside the standard list is added, so the invoice keeps its own currency.
        // Otherwise the search would give -1, the combo would go empty, and CurrencyText would
        // turn the invoice into a PLN one.
        if (FCurrency->findText(currency, Qt::MatchExactly) < 0)
            FCurrency->addItem(currency);
        FCurrency->setCurrentIndex(FCurrency->findText(currency, Qt::MatchExactly));
        FRate->SetValue(FInvoice.ExchangeRate);
        FCalculation->setCurrentIndex(FInvoice.Calculation == TInvoiceCalculation::icGross ? 1 : 0);
        ShowBuyerSelection();
        FPaymentForm->setCurrentIndex(PaymentFormToDb(FInvoice.PaymentForm));
        // Just the first payment term has a field here; an invoice with no terms passes 0, which
        // means no date.
        InvoiceFormSetDate(FDueDate, FInvoice.PaymentTerms.isEmpty() ? 0 : FInvoice.PaymentTerms.first().DueDate);
        ShowBankAccounts();
        FNotes->setPlainText(FInvoice.Notes);
        FNumber->setText(FInvoice.Number);
        FExternalKsef->setText(FInvoice.ExternalKsefNumber);
        FExemption->setCurrentIndex(ExemptionToDb(FInvoice.Exemption));
        FExemptionText->setText(FInvoice.ExemptionText);
        ShowProjects();
        ShowSeries();
    } catch (...) {
        // The flag must fall on failure too, or the window would go on ignoring the user's edits.
        FLoading = false;
        throw;
    }
    FLoading = false;
    SetControlVisible(FExternalGroup, FInvoice.External);
    ShowKsefInfo();
    // In a read-only window KsefText puts an external invoice's number in the KSeF group, so its
    // entry field is hidden to avoid showing the number twice.
    if (FReadOnly && FInvoice.External)
        SetControlVisible(FExternalKsef, false);
    const QString issueCaption = FInvoice.External ? QStringLiteral("Zarejestruj") : QStringLiteral("Wystaw");
    // The accelerator mark is removed before comparing. A direct comparison would find a
    // difference on each call and overwrite the caption, losing the mark.
    if (FIssueButton && FIssueButton->text().remove(QLatin1Char('&')) != issueCaption)
        FIssueButton->setText(issueCaption);
    // In PLN there is no rate to enter; ApplyControls stores 0 for it.
    SetControlEnabled(FRate, !FReadOnly && FInvoice.IsForeignCurrency());
    ShowTitle();
    ShowBuyerInfo();
    ShowLines();
    ShowTotals();
    ShowCashMethodInfo();
}

// Copies the fields into FInvoice, the reverse of ShowInvoice. A read-only window leaves the
// document untouched. ControlsChanged compares the same fields, so the two methods have to be
// changed together.
void TfrmInvoice::ApplyControls()
{
    if (FReadOnly)
        return;
    FInvoice.IssueDate = InvoiceFormDateOf(FIssueDate);
    FInvoice.SaleDate = InvoiceFormDateOf(FSaleDate);
    FInvoice.IssuePlace = FIssuePlace->text().trimmed();
    FInvoice.CurrencyCode = CurrencyText();
    // The question is asked after the new code is stored, so it judges the currency just chosen.
    // For PLN the rate, its date and its table number are cleared together, leaving no trace of
    // the earlier foreign rate.
    if (FInvoice.IsForeignCurrency()) {
        FInvoice.ExchangeRate = FRate->AsDouble();
    } else {
        FInvoice.ExchangeRate = 0;
        FInvoice.ExchangeRateDate = 0;
        FInvoice.ExchangeTableNo.clear();
    }
    FInvoice.Calculation = FCalculation->currentIndex() == 1 ? TInvoiceCalculation::icGross : TInvoiceCalculation::icNet;
    // With nothing selected the index is -1 and the stored payment form stays.
    if (FPaymentForm->currentIndex() >= 0)
        FInvoice.PaymentForm = PaymentFormFromDb(FPaymentForm->currentIndex());
    const TDateTime due = InvoiceFormDateOf(FDueDate);
    // A date below 1 is an empty field and removes all the terms. A given date changes the first
    // term and keeps any further ones, or starts the list when there are none.
    if (due < 1) {
        FInvoice.PaymentTerms.clear();
    } else if (!FInvoice.PaymentTerms.isEmpty()) {
        FInvoice.PaymentTerms.first().DueDate = due;
    } else {
        TInvoicePaymentTerm term;
        term.DueDate = due;
        FInvoice.PaymentTerms.append(term);
    }
    const int account = FBankAccount->currentIndex();
    // SellerAccountEntry is the entry that means no change, so picking it leaves the accounts
    // alone. Any other entry replaces the seller's account and keeps the rest: with A (the
    // seller's) and B on the invoice, choosing C gives C, B, and choosing entry 0 leaves just B.
    if (account >= 0 && account < FAccountChoices.size() && account != SellerAccountEntry()) {
        TInvoiceBankAccounts accounts;
        if (account > 0)
            accounts.append(FAccountChoices[account]);
        const int seller = SellerBankAccountIndex(FInvoice.BankAccounts);
        for (int i = 0; i < FInvoice.BankAccounts.size(); ++i)
            if (i != seller)
                accounts.append(FInvoice.BankAccounts[i]);
        FInvoice.BankAccounts = accounts;
    }
    FInvoice.Notes = FNotes->toPlainText();
    // Both the entry for no basis and an empty selection (-1) become ebNone.
    FInvoice.Exemption = FExemption->currentIndex() >= 1 ? static_cast<TExemptionBasis>(FExemption->currentIndex()) : TExemptionBasis::ebNone;
    FInvoice.ExemptionText = FExemptionText->text().trimmed();
    // For other invoices these two fields are hidden, so the document's number is not taken from
    // the window.
    if (FInvoice.External) {
        FInvoice.Number = FNumber->text().trimmed();
        FInvoice.ExternalKsefNumber = FExternalKsef->text().trimmed();
    }
    // A series list without a selection, or an index beyond the choices, keeps the series already
    // stored.
    const int series = FSeries->currentIndex();
    if (series >= 0 && series < FSeriesChoices.size())
        FInvoice.SeriesId = FSeriesChoices[series].Id;
}

// Tells whether ApplyControls would change the document, without writing anything. A field handled
// there but forgotten here would not be stored when edited alone, because ControlChanged returns
// early when this gives False.
bool TfrmInvoice::ControlsChanged() const
{
    if (FReadOnly)
        return false;
    const TInvoice& d = FInvoice;
    // DateOf drops the time of day from the stored dates; a leftover hour would otherwise look
    // like an edit.
    if (InvoiceFormDateOf(FIssueDate) != DateOf(d.IssueDate) || InvoiceFormDateOf(FSaleDate) != DateOf(d.SaleDate)
        || FIssuePlace->text().trimmed() != d.IssuePlace)
        return true;
    const QString stored = d.CurrencyCode.isEmpty() ? QStringLiteral("PLN") : d.CurrencyCode;
    if (CurrencyText().compare(stored, Qt::CaseInsensitive) != 0)
        return true;
    // In PLN the rate counts as 0, matching what ApplyControls stores, so a number left in the
    // disabled field is not taken for an edit.
    const double rate = CurrencyText().compare(QStringLiteral("PLN"), Qt::CaseInsensitive) != 0 ? FRate->AsDouble() : 0;
    // Rates are binary doubles, so a difference up to 0.000001 counts as equal, while 4.2567
    // against 4.2568 is an edit.
    if (std::fabs(rate - d.ExchangeRate) > 0.000001)
        return true;
    if ((FCalculation->currentIndex() == 1 ? TInvoiceCalculation::icGross : TInvoiceCalculation::icNet) != d.Calculation)
        return true;
    if (FPaymentForm->currentIndex() >= 0 && FPaymentForm->currentIndex() != PaymentFormToDb(d.PaymentForm))
        return true;
    if (InvoiceFormDateOf(FDueDate) != (d.PaymentTerms.isEmpty() ? 0 : DateOf(d.PaymentTerms.first().DueDate)))
        return true;
    if (FNotes->toPlainText() != d.Notes)
        return true;
    // The entry for the account already on the invoice means no change; any other one is an edit,
    // entry 0 included.
    const int account = FBankAccount->currentIndex();
    if (account >= 0 && account != SellerAccountEntry())
        return true;
    if (FExemption->currentIndex() != ExemptionToDb(d.Exemption) || FExemptionText->text().trimmed() != d.ExemptionText)
        return true;
    if (d.External && (FNumber->text().trimmed() != d.Number || FExternalKsef->text().trimmed() != d.ExternalKsefNumber))
        return true;
    const int series = FSeries->currentIndex();
    return series >= 0 && series < FSeriesChoices.size() && FSeriesChoices[series].Id != d.SeriesId;
}

// ---- change handlers ------------------------------------------------------------------------------------

void TfrmInvoice::ControlChanged(QObject* ASender)
{
    // Fields stored when left also report leaving them unchanged: nothing to store then.
    if (FLoading || FReadOnly || FOutcome != TInvoiceFormOutcome::ifoNone || !ControlsChanged())
        return;
    // A rate typed by hand no longer comes from a table, so the table's date and number go. Since
    // ControlsChanged was asked first, just passing through the field keeps them.
    if (ASender == FRate) {
        FInvoice.ExchangeRateDate = 0;
        FInvoice.ExchangeTableNo.clear();
    } else if (ASender == FIssueDate || ASender == FSaleDate) {
        SuggestRate(false);
    }
    // The rate message appears after a successful store and is skipped when StoreDraft returns
    // False.
    if (StoreDraft())
        ShowRateMessage();
}

// Unlike ControlChanged, this does not ask ControlsChanged first: a combo signals when its index
// really changes, not when the user leaves it. The account and the rate are settled before
// StoreDraft, so one draft holds the whole change.
void TfrmInvoice::CurrencyOrPaymentChanged(QObject* ASender)
{
    if (FLoading || FReadOnly || FOutcome != TInvoiceFormOutcome::ifoNone)
        return;
    SelectDefaultBankAccount();
    if (ASender == FCurrency)
        SuggestRate(true);
    if (StoreDraft())
        ShowRateMessage();
}

// ---- totals, cash method, KSeF --------------------------------------------------------------------------

QString TfrmInvoice::TotalsText() const
{
    const TInvoice& d = FInvoice;
    const QString currency = d.CurrencyCode.isEmpty() ? QStringLiteral("PLN") : d.CurrencyCode;
    // The figures are the totals kept in the document, not sums made here from the lines.
    QString text = Format(QStringLiteral("Netto: %s   VAT: %s   Brutto: %s   Do zapłaty: %s %s"), InvoiceFormMoney(d.TotalNet),
                          InvoiceFormMoney(d.TotalVat), InvoiceFormMoney(d.TotalGross), InvoiceFormMoney(d.AmountDue), currency);
    if (!d.IsForeignCurrency())
        return text;
    // Without a rate the line asks for one instead of showing złoty amounts of zero.
    if (d.ExchangeRate <= 0)
        return text + QStringLiteral("   W zł: podaj kurs waluty");
    Currency net, vat;
    // Each summary item is converted and rounded separately, so the sum can differ from converting
    // the total: two items of 0.10 at 4.25 give 0.43 + 0.43 = 0.86, while 0.20 at once gives 0.85.
    for (const TInvoiceSummaryItem& item : d.Summary) {
        net += InvoiceFormPln(item.Net, d.ExchangeRate);
        // A VAT amount in złoty already kept with the item takes precedence over a fresh
        // conversion.
        vat += !item.VatPln.IsZero() ? item.VatPln : InvoiceFormPln(item.Vat, d.ExchangeRate);
    }
    // Gross is the sum of the two rounded figures, not a third conversion, so the three numbers
    // shown add up.
    return text + Format(QStringLiteral("   W zł po kursie %s: netto %s   VAT %s   Brutto %s"), InvoiceFormRate(d.ExchangeRate),
                         InvoiceFormMoney(net), InvoiceFormMoney(vat), InvoiceFormMoney(net + vat));
}

void TfrmInvoice::ShowTotals()
{
    FTotals->setText(TotalsText());
}

// Shows the cash-method note or clears it. A pro forma gets none, even with the flag set. The
// wording differs by where the method comes from: a correction follows the invoice it corrects, an
// external one does not refer to the company's settings, and the rest do.
void TfrmInvoice::ShowCashMethodInfo()
{
    QString text;
    if (!FProforma && FInvoice.CashMethod) {
        if (IsCorrection())
            text = QStringLiteral("Metoda kasowa (jak na fakturze korygowanej): adnotacja „metoda kasowa”, VAT w okresie zapłaty.");
        else if (FInvoice.External || FInvoice.ExternalFromKsef)
            text = QStringLiteral("Metoda kasowa: na fakturze adnotacja „metoda kasowa”, VAT w okresie zapłaty.");
        else
            text = QStringLiteral("Metoda kasowa (ustawienia VAT firmy): na fakturze adnotacja „metoda kasowa”, VAT w okresie zapłaty.");
    }
    FCashMethodInfo->setText(text);
    FCashMethodInfo->setToolTip(
        text.isEmpty() ? QString()
                       : text + QStringLiteral("\nAdnotację „metoda kasowa” (art. 21 ustawy o VAT) faktura dostaje sama, gdy firma ma metodę "
                                               "kasową w ustawieniach VAT w dniu dostawy towaru / wykonania usługi, a sprzedaż nie jest "
                                               "dostawą wewnątrzwspólnotową ani procedurą OSS. Podatek należny - w okresie otrzymania zapłaty "
                                               "(nabywca niebędący czynnym podatnikiem VAT - najpóźniej 180. dnia od dostawy). Zmiana - w "
                                               "ustawieniach VAT firmy."));
    // An empty text hides the label, so a note from an earlier call does not stay when the flag
    // has gone.
    FCashMethodInfo->setVisible(!text.isEmpty());
}

// Chooses the text of the KSeF field, first match first. An external invoice shows its number when
// read-only and nothing while edited, as the number then has its own entry field. After that come
// an invoice issued outside KSeF, the assigned number, and the state name for a document still
// without one.
QString TfrmInvoice::KsefText() const
{
    const TInvoice& d = FInvoice;
    const QString number = d.External ? d.ExternalKsefNumber.trimmed() : d.Ksef.KsefNumber.trimmed();
    if (d.External)
        return FReadOnly ? number : QString();
    if (d.Ksef.OutsideKsef)
        return QStringLiteral("Wystawiona poza KSeF (awaria całkowita KSeF)");
    if (d.Ksef.Exists) {
        if (!number.isEmpty())
            return number;
        return KsefInvoiceStateName(d.Ksef.State) + (d.Ksef.Offline ? QStringLiteral(" (offline)") : QString())
            + QStringLiteral(" - bez numeru KSeF");
    }
    return QString();
}

// Shows the KSeF group when KsefText has something to say. The number is worked out separately,
// because the text may be a description such as the state of a document without a number.
void TfrmInvoice::ShowKsefInfo()
{
    const QString text = KsefText();
    const QString number = FInvoice.External ? FInvoice.ExternalKsefNumber.trimmed() : FInvoice.Ksef.KsefNumber.trimmed();
    FKsefNumber->setText(text);
    FKsefNumber->setToolTip(number.isEmpty() ? text : QString());
    SetControlVisible(FKsefGroup, !text.isEmpty());
    // Both conditions are needed: a description without a number is nothing to copy, and an
    // external invoice being edited has a number but a hidden group.
    FCopyKsefButton->setEnabled(!text.isEmpty() && !number.isEmpty());
}

// Copies the number from the document and not the field's text, which may be a description.
// Returns False, with the clipboard and the status unchanged, when there is no number. An
// exception passes to the caller; the button's handler from BuildLayout reports it.
bool TfrmInvoice::CopyKsefNumber()
{
    const QString number = FInvoice.External ? FInvoice.ExternalKsefNumber.trimmed() : FInvoice.Ksef.KsefNumber.trimmed();
    if (number.isEmpty())
        return false;
    TAppClipboard::SetText(number);
    SetStatus(QStringLiteral("Skopiowano numer KSeF do schowka: ") + number);
    return true;
}
