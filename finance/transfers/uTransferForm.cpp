/*
 * Builds and runs the dialog that edits one transfer order. Initialize copies the order into
 * FTransfer and the controls; GetTransfer goes the other way, laying the control values over a
 * copy of FTransfer and normalising the result, and the live labels, the white-list check and Save
 * all start from that. FChecked holds the order that the last known white-list result belongs to,
 * so the result counts only while account and NIP still match it. FLoading is set while code fills
 * the controls, which keeps the change handlers from reading a half-filled form. Initialize must
 * run before the form is used, since it sets the service and the read-only state.
 */
#include "finance/transfers/uTransferForm.h"

#include "contractors/uWhiteList.h"
#include "finance/transfers/uTransferService.h"
#include "finance/transfers/uTransferUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const QString kTransferCaption = QStringLiteral("Przelew");
const QString kAmountMessage = QStringLiteral("Podaj kwotę przelewu, np. 1234,56.");
const QString kInactiveSuffix = QStringLiteral(" - nieaktywny");

// Compares the two values a white-list result depends on. Both sides are normalised first, so an
// account shown in groups by FormatNrb still equals the same account stored without spaces.
bool SameWhiteListPair(const TTransfer& A, const TTransfer& B)
{
    return NormalizeWhiteListAccount(A.RecipientAccount) == NormalizeWhiteListAccount(B.RecipientAccount)
           && NormalizeWhiteListNip(A.RecipientNip) == NormalizeWhiteListNip(B.RecipientNip);
}

QString EditorDateText(TDateTime ADate)
{
    return ToQDate(ADate).toString(QStringLiteral("yyyy-MM-dd"));
}

// Text typed in upper case as the user types it.
void TypeUpperCase(QLineEdit* AEdit)
{
    // textEdited fires for typing but not for setText, so the handler doesn't call itself;
    // textChanged still fires and refreshes the labels.
    QObject::connect(AEdit, &QLineEdit::textEdited, AEdit, [AEdit](const QString& AText) {
        const QString upper = AText.toUpper();
        if (upper != AText) {
            // setText moves the cursor to the end, so without the saved position a letter typed in
            // the middle would throw the user out of place.
            const int pos = AEdit->cursorPosition();
            AEdit->setText(upper);
            AEdit->setCursorPosition(pos);
        }
    });
}

} // namespace

QString TransferAmountEditText(Currency AAmount)
{
    // Zero gives an empty field, not "0,00". TryParseAmount answers false for that empty text but
    // still sets 0, so the value survives the round trip through the control.
    if (AAmount == Currency())
        return {};
    return AAmount.ToPlainString(2).replace(u'.', u',');
}

// Parses by digits, never through a floating-point number: text is cleaned, split into sign, whole
// part and fraction, rounded to whole cents and scaled to the raw currency value.
bool TfrmTransfer::TryParseAmount(const QString& AText, Currency& AValue)
{
    // Set before any check, so each failing path leaves 0. GetTransfer relies on this, as it
    // ignores the return value.
    AValue = Currency();
    QString s = AText.trimmed();
    // Both the ordinary and the no-break space are dropped, so an amount pasted with grouped
    // thousands is accepted.
    s.remove(u' ');
    s.remove(QChar(0x00A0));
    // Comma and point are equal decimal separators and neither is a grouping mark: "1.234,56"
    // becomes "1.234.56" and fails the pattern, while "1,234" is read as 1.23.
    s.replace(u',', u'.');
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = number.match(s);
    if (s.isEmpty() || !m.hasMatch())
        return false;
    const QString whole = m.captured(2);
    QString fraction = m.captured(3);
    // The pattern also matches a lone sign or a lone separator, which hold no digit; ",5" and
    // "12," pass.
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    // The typed digits are rounded themselves: a double holds 0,545 as 0,54499... and 1,015 as 1,01499...
    QString wholeDigits = whole;
    // Leading zeros go before the length is tested, so padding alone can't make a small amount too
    // long. One zero is kept for "0".
    while (wholeDigits.size() > 1 && wholeDigits.startsWith(u'0'))
        wholeDigits.remove(0, 1);
    // At most 13 digits keep units * 100 well inside 64 bits and make toLongLong certain to
    // succeed.
    if (wholeDigits.size() > 13)
        return false;
    const std::int64_t units = wholeDigits.isEmpty() ? 0 : wholeDigits.toLongLong();
    // Padding makes a short fraction count as tenths: "5" becomes "500" and is cut to "50", which
    // is 50 cents and not 5.
    const QString kept = (fraction + QStringLiteral("00")).left(2);
    std::int64_t cents = units * 100 + kept.toLongLong();
    const QString rest = fraction.mid(2);
    // Digits past the second decide the rounding. An exact half goes to the even cent: 0,545 has
    // 54 cents and stays 0.54, 1,015 has 101 and becomes 1.02. Anything above a half goes up, so
    // 0,5451 gives 0.55.
    if (!rest.isEmpty() && rest[0] >= u'5') {
        const bool exactHalf = rest[0] == u'5' && rest.mid(1).count(u'0') == rest.size() - 1;
        if (!exactHalf || cents % 2 != 0)
            ++cents;
    }
    // Tested again after rounding, because a carry can add a digit: 9999999999999,995 rounds up to
    // exactly this limit and is refused.
    if (cents >= std::int64_t(10000000000000) * 100)
        return false;
    // The sign is applied last, so rounding works on the magnitude and is symmetric: 0,015 gives
    // 0.02 and -0,015 gives -0.02.
    if (m.captured(1) == QStringLiteral("-"))
        cents = -cents;
    // The integer division is exact only while Currency::Scale is a multiple of 100.
    AValue = Currency::FromRaw(cents * (Currency::Scale / 100));
    return true;
}

// Creates the controls and their handlers only; values, visibility by kind and enabling come from
// Initialize.
TfrmTransfer::TfrmTransfer(QWidget* AOwner) : TAppCodeForm(AOwner, kTransferCaption)
{
    EnsureAppTheme();
    setWindowTitle(kTransferCaption);

    TLayoutGroup* columns = AddPanel(Body(), TLayoutDirection::Horizontal);
    TLayoutGroup* left = AddPanel(columns, TLayoutDirection::Vertical);
    TLayoutGroup* right = AddPanel(columns, TLayoutDirection::Vertical);

    TLayoutGroup* order = AddGroup(left, QStringLiteral("Przelew"));
    QStringList kinds;
    // The order must follow the TTransferKind enumerators, because Initialize and SelectedKind
    // cast between the combo index and the enum value.
    for (TTransferKind k : {TTransferKind::tkStandard, TTransferKind::tkSplitPayment, TTransferKind::tkTax})
        kinds << TransferKindText(k);
    FKind = AddCombo(order, QStringLiteral("Rodzaj:"), kinds);
    FAccount = AddCombo(order, QStringLiteral("Z rachunku:"), {});
    TLayoutGroup* dateRow = AddPanel(order, TLayoutDirection::Horizontal);
    FExecution = AddDate(dateRow, QStringLiteral("Data realizacji:"));
    FAmount = AddText(dateRow, QStringLiteral("Kwota (PLN):"), 20, 130);
    FAmount->setAlignment(Qt::AlignRight);
    FAmount->setToolTip(QStringLiteral("Kwota w złotych, np. 1234,56"));

    TLayoutGroup* recipient = AddGroup(left, QStringLiteral("Odbiorca"));
    FRecipientName = AddText(recipient, QStringLiteral("Nazwa:"), TransferNameMaxLength);
    FAddress1 = AddText(recipient, QStringLiteral("Adres:"), TransferLineLength);
    FAddress2 = AddText(recipient, QStringLiteral("Kod, miejscowość:"), TransferLineLength);
    FNip = AddText(recipient, QStringLiteral("NIP:"), 13, 130);
    FNip->setToolTip(QStringLiteral("NIP odbiorcy - wymagany przy podzielonej płatności i sprawdzeniu białej listy"));
    FRecipientAccount = AddText(recipient, QStringLiteral("Rachunek:"), 40);
    FRecipientAccount->setToolTip(QStringLiteral("Numer rachunku NRB (26 cyfr) lub IBAN PL"));
    FSelectRecipient = AddButton(recipient, QStringLiteral("Wybierz z kontrahentów"), TAppIcon::aiContractor, [this] { SelectRecipient(); });

    TLayoutGroup* title = AddGroup(right, QStringLiteral("Tytuł"));
    FTitle = AddText(title, QStringLiteral("Tytuł:"), TransferTitleMaxLength);
    FTitleItem = TLayoutItem::Of(FTitle);
    FFullTitle = AddLabel(title, QString(), true);
    FFullTitle->setWordWrap(true);
    FNotes = AddText(title, QStringLiteral("Uwagi:"), 250);
    FDocuments = AddLabel(title, QString(), true);
    FDocuments->setWordWrap(true);

    FSplitGroup = AddGroup(right, QStringLiteral("Podzielona płatność (MPP)"), TLayoutDirection::Horizontal);
    FInvoice = AddText(FSplitGroup, QStringLiteral("Numer KSeF / faktury:"), 35);
    FVat = AddText(FSplitGroup, QStringLiteral("Kwota VAT:"), 20, 110);
    FVat->setAlignment(Qt::AlignRight);

    FTaxGroup = AddGroup(right, QStringLiteral("Przelew do urzędu skarbowego"));
    TLayoutGroup* idRow = AddPanel(FTaxGroup, TLayoutDirection::Horizontal);
    QStringList idTypes;
    // The entries keep the order of TaxIdentifierTypes, as the combo index is later used to look
    // up the code in that list.
    for (const QString& code : TaxIdentifierTypes())
        idTypes << TaxIdentifierTypeText(code);
    FTaxIdType = AddCombo(idRow, QStringLiteral("Typ identyfikatora:"), idTypes);
    FTaxId = AddText(idRow, QStringLiteral("Identyfikator:"), 14, 150);
    TLayoutGroup* periodRow = AddPanel(FTaxGroup, TLayoutDirection::Horizontal);
    FTaxPeriod = AddText(periodRow, QStringLiteral("Okres:"), 7, 90);
    FTaxPeriod->setToolTip(QStringLiteral("Okres: RR + R (rok) / P (półrocze) / K (kwartał) / M (miesiąc) / D (dekada) / J (dzień), np. 26M10, 26K03, 26R"));
    TypeUpperCase(FTaxPeriod);
    FTaxForm = AddText(periodRow, QStringLiteral("Symbol formularza:"), 7, 90);
    FTaxForm->setToolTip(QStringLiteral("Symbol formularza lub płatności, np. VAT-7, PIT-5L, PIT-36L, PPL, CIT-8"));
    TypeUpperCase(FTaxForm);
    FTaxObligation = AddText(FTaxGroup, QStringLiteral("Identyfikacja zobowiązania:"), 21);

    FWhiteListGroup = AddGroup(right, QStringLiteral("Biała lista"), TLayoutDirection::Horizontal);
    FWhiteList = AddLabel(FWhiteListGroup, QString(), true);
    FWhiteList->setWordWrap(true);
    FCheckWhiteList = AddButton(FWhiteListGroup, QStringLiteral("Sprawdź na białej liście"), TAppIcon::aiVerify, [this] { CheckWhiteList(); });

    FSave = AddEntryFooter(true, [this] { return Save(); });

    // Connected after the combos above are filled, so building the form doesn't run the handlers.
    // A change of kind also alters the layout, which is why it doesn't go through EditChange.
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] {
        if (FLoading)
            return;
        UpdateKindLayout();
        UpdateFullTitle();
        UpdateWhiteList();
    });
    // These fields refresh the bank title and the white-list state on each change. Notes and the
    // execution date are left out, so editing them alone recalculates neither label.
    for (QLineEdit* e : {FAmount, FRecipientName, FAddress1, FAddress2, FNip, FRecipientAccount, FTitle, FInvoice, FVat, FTaxId,
                         FTaxPeriod, FTaxForm, FTaxObligation})
        connect(e, &QLineEdit::textChanged, this, [this] { EditChange(); });
    connect(FAccount, &QComboBox::currentIndexChanged, this, [this] { EditChange(); });
    connect(FTaxIdType, &QComboBox::currentIndexChanged, this, [this] { EditChange(); });
    resize(1000, height());
}

TfrmTransfer::~TfrmTransfer() = default;

// The caller's transfer is overwritten only when the dialog is accepted; after a cancel it keeps
// its old values, whatever was typed.
bool TfrmTransfer::Execute(TTransferService* AService, TTransfer& ATransfer, bool AReadOnly, const TTransferSelectRecipientFunc& ASelectRecipient)
{
    EnsureAppTheme();
    TfrmTransfer form(QApplication::activeWindow());
    form.Initialize(AService, ATransfer, AReadOnly, ASelectRecipient);
    if (form.exec() != QDialog::Accepted)
        return false;
    ATransfer = form.Transfer();
    return true;
}

// A new order starts at the amount and a stored one at the title; a read-only form names no
// control.
QWidget* TfrmTransfer::InitialFocus()
{
    if (FReadOnly)
        return nullptr;
    return FTransfer.Id == 0 ? static_cast<QWidget*>(FAmount) : static_cast<QWidget*>(FTitle);
}

// Loads an order into the form. The sequence matters: FTransfer is set before FillAccounts, which
// reads its company and account, and the Update calls come after FLoading is cleared, since
// UpdateFullTitle does nothing while it is set.
void TfrmTransfer::Initialize(TTransferService* AService, const TTransfer& ATransfer, bool AReadOnly,
                              const TTransferSelectRecipientFunc& ASelectRecipient)
{
    FService = AService;
    FTransfer = ATransfer;
    // The stored white-list result is taken as the last check, so it is shown again for as long as
    // the recipient's account and NIP stay the same.
    FChecked = ATransfer;
    // The status can force read-only mode even when the caller asked for editing; the caller can't
    // override it the other way.
    FReadOnly = AReadOnly || !IsEditableTransferStatus(ATransfer.Status);
    FSelectRecipientFunc = ASelectRecipient;
    FLoading = true;
    FillAccounts();
    FKind->setCurrentIndex(static_cast<int>(ATransfer.Kind));
    // A date of 0 means none was set; the service's current day is then proposed, or the local
    // date when there is no service.
    FExecution->SetDate(ToQDate(ATransfer.ExecutionDate > 0 ? ATransfer.ExecutionDate : (AService ? AService->Today() : Date())));
    FAmount->setText(TransferAmountEditText(ATransfer.Amount));
    FRecipientName->setText(ATransfer.RecipientName);
    FAddress1->setText(ATransfer.RecipientAddress1);
    FAddress2->setText(ATransfer.RecipientAddress2);
    FNip->setText(ATransfer.RecipientNip);
    FRecipientAccount->setText(FormatNrb(NormalizeWhiteListAccount(ATransfer.RecipientAccount)));
    FTitle->setText(ATransfer.Title);
    FInvoice->setText(ATransfer.InvoiceNumber);
    FVat->setText(TransferAmountEditText(ATransfer.VatAmount));
    const int idType = static_cast<int>(TaxIdentifierTypes().indexOf(ATransfer.TaxIdentifierType));
    // An empty or unknown code falls back to the first type, so the combo shows a valid choice for
    // a new order.
    FTaxIdType->setCurrentIndex(idType >= 0 ? idType : 0);
    FTaxId->setText(ATransfer.TaxIdentifier);
    FTaxPeriod->setText(ATransfer.TaxPeriod);
    FTaxForm->setText(ATransfer.TaxForm);
    FTaxObligation->setText(ATransfer.TaxObligationId);
    FNotes->setText(ATransfer.Notes);
    FLoading = false;

    SetTitle(kTransferCaption, ATransfer.Id != 0 ? Format(QStringLiteral("Przelew nr %d - %s"), ATransfer.Id, TransferStatusText(ATransfer.Status))
                                                 : QStringLiteral("Nowy przelew"));
    SetControlVisible(FSelectRecipient, static_cast<bool>(FSelectRecipientFunc));
    const bool editable = !FReadOnly;
    for (QWidget* w : std::initializer_list<QWidget*>{FKind, FAccount, FExecution, FAmount, FRecipientName, FAddress1, FAddress2, FNip,
                                                      FRecipientAccount, FSelectRecipient, FTitle, FInvoice, FVat, FTaxIdType, FTaxId,
                                                      FTaxPeriod, FTaxForm, FTaxObligation, FNotes, FSave})
        SetControlEnabled(w, editable);
    SetControlEnabled(FCheckWhiteList, editable && FService);
    UpdateKindLayout();
    UpdateWhiteList();
    UpdateDocuments();
    UpdateFullTitle();
    if (FReadOnly && FService)
        SetStatus(Format(QStringLiteral("Przelew w stanie \"%s\" - tylko podgląd."), TransferStatusText(ATransfer.Status)), false);
    else
        SetStatus(QString(), false);
}

// Fills the combo and FAccounts in step, so that a combo index is also an index into FAccounts.
// Anything that adds or skips an entry must do it in both.
void TfrmTransfer::FillAccounts()
{
    FAccounts.clear();
    FAccount->clear();
    if (!FService)
        return;
    int selected = -1;
    for (const TCompanyBankAccount& a : FService->Repository()->GetAccounts(FTransfer.CompanyId, false)) {
        // The order's own account is listed even when inactive, marked by a suffix; otherwise
        // opening an older order would lose its payer. The test for 0 keeps an order without an
        // account from matching an unsaved one.
        const bool own = a.Id == FTransfer.CompanyAccountId && a.Id != 0;
        if (!a.Active && !own)
            continue;
        FAccounts.push_back(a);
        FAccount->addItem(a.Active ? a.DisplayText() : a.DisplayText() + kInactiveSuffix);
        if (own)
            selected = static_cast<int>(FAccounts.size()) - 1;
    }
    // Only a new order gets the first account by default. A stored order whose account isn't in
    // the list stays without a selection, so a different payer isn't put in silently.
    if (selected < 0 && !FAccounts.empty() && FTransfer.Id == 0)
        selected = 0;
    // Set even when it is -1, because a combo box can select its first added item by itself.
    FAccount->setCurrentIndex(selected);
}

TTransferKind TfrmTransfer::SelectedKind() const
{
    const int i = FKind->currentIndex();
    return i < 0 ? TTransferKind::tkStandard : static_cast<TTransferKind>(i);
}

// Starting from FTransfer carries over what has no control here, such as the id, status,
// contractor, documents and white-list result. Text of a hidden group is still read;
// NormalizeTransfer then empties the fields that don't belong to the kind.
TTransfer TfrmTransfer::GetTransfer() const
{
    TTransfer t = FTransfer;
    t.Kind = SelectedKind();
    const int account = FAccount->currentIndex();
    if (account >= 0 && account < static_cast<int>(FAccounts.size())) {
        t.CompanyAccountId = FAccounts[account].Id;
        t.PayerAccount = FAccounts[account].AccountNumber;
    } else {
        t.CompanyAccountId = 0;
        t.PayerAccount.clear();
    }
    const QDate day = FExecution->Date();
    // An invalid date becomes 0, the same value that Initialize reads as no date.
    t.ExecutionDate = day.isValid() ? DateTimeFromQDate(day) : 0;
    TryParseAmount(FAmount->text(), t.Amount);
    TryParseAmount(FVat->text(), t.VatAmount);
    t.RecipientName = FRecipientName->text();
    t.RecipientAddress1 = FAddress1->text();
    t.RecipientAddress2 = FAddress2->text();
    t.RecipientNip = FNip->text();
    t.RecipientAccount = FRecipientAccount->text();
    t.Title = FTitle->text();
    t.InvoiceNumber = FInvoice->text();
    t.TaxIdentifier = FTaxId->text();
    t.TaxPeriod = FTaxPeriod->text();
    t.TaxForm = FTaxForm->text();
    t.TaxObligationId = FTaxObligation->text();
    t.Notes = FNotes->text();
    const int idType = FTaxIdType->currentIndex();
    t.TaxIdentifierType = idType >= 0 && idType < TaxIdentifierTypes().size() ? TaxIdentifierTypes().at(idType) : QString();
    return NormalizeTransfer(t);
}

// Hides the groups that don't apply but leaves their text alone, so switching the kind back and
// forth before saving loses nothing typed.
void TfrmTransfer::UpdateKindLayout()
{
    const TTransferKind kind = SelectedKind();
    SetControlVisible(FSplitGroup, kind == TTransferKind::tkSplitPayment);
    SetControlVisible(FTaxGroup, kind == TTransferKind::tkTax);
    SetControlVisible(FWhiteListGroup, kind != TTransferKind::tkTax);
    if (FTitleItem && FTitleItem->CaptionLabel())
        FTitleItem->CaptionLabel()->setText(kind == TTransferKind::tkStandard ? QStringLiteral("Tytuł:") : QStringLiteral("Opis (TXT):"));
}

void TfrmTransfer::UpdateFullTitle()
{
    if (FLoading)
        return;
    const TTransfer t = GetTransfer();
    const QString bank = t.BankTitle();
    FFullTitle->setText(Format(QStringLiteral("Tytuł dla banku (%d/%d): %s"), static_cast<int>(bank.size()), TransferTitleMaxLength,
                               bank.isEmpty() ? QStringLiteral("-") : bank));
    // More than 140 characters marks the label as an error; exactly 140 is still normal. The kind
    // is kept in a field so that ApplyTheme can colour the label again without recalculating.
    FFullTitleKind = bank.size() > TransferTitleMaxLength ? 2 : 0;
    SetTransferLabelKind(FFullTitle, FFullTitleKind);
}

void TfrmTransfer::UpdateWhiteList()
{
    const TTransfer t = FLoading ? FTransfer : GetTransfer();
    QString text;
    if (!t.RequiresWhiteListCheck()) {
        text = QStringLiteral("Nie dotyczy - przelew do 15 000 zł lub podatkowy.");
        FWhiteListKind = 0;
    } else {
        // A result for another account or NIP counts as not checked. Typing the checked pair back
        // brings the result into view again, since FChecked isn't cleared.
        const TTransferWhiteListStatus state = SameWhiteListPair(FChecked, t) ? FChecked.WhiteListStatus : TTransferWhiteListStatus::twsNotChecked;
        if (state == TTransferWhiteListStatus::twsListed) {
            text = Format(QStringLiteral("Rachunek na wykazie (%s, %s)."), EditorDateText(FChecked.WhiteListDate), FChecked.WhiteListEvidence);
            FWhiteListKind = 1;
        } else if (state == TTransferWhiteListStatus::twsNotListed) {
            text = Format(QStringLiteral("Rachunek spoza wykazu (%s)! Zapłata powyżej 15 000 zł - brak kosztu podatkowego, chyba że złożysz "
                                         "ZAW-NR w ciągu 7 dni."),
                          EditorDateText(FChecked.WhiteListDate));
            FWhiteListKind = 2;
        } else {
            // Also reached when the stored status is twsNotRequired but the amount now needs a
            // check, for example after it was raised.
            text = QStringLiteral("Kwota powyżej 15 000 zł - sprawdź rachunek odbiorcy na białej liście w dniu zlecenia.");
            FWhiteListKind = 3;
        }
    }
    FWhiteList->setText(text);
    SetTransferLabelKind(FWhiteList, FWhiteListKind);
}

// Reads FTransfer and not the controls, as the invoices can't be edited here. The list appears for
// several invoices or for a collective identifier, even with a single invoice.
void TfrmTransfer::UpdateDocuments()
{
    const TTransferDocuments& docs = FTransfer.Documents;
    const bool shown = docs.size() > 1 || !FTransfer.CollectiveId.isEmpty();
    if (!shown) {
        FDocuments->clear();
        FDocuments->setToolTip(QString());
        SetControlVisible(FDocuments, false);
        return;
    }
    QStringList numbers;
    QStringList hint;
    for (const TTransferDocument& d : docs) {
        numbers << d.Number.trimmed();
        hint << Format(QStringLiteral("%s: %s PLN%s"), d.Number.trimmed(), TransferAmountEditText(d.Amount),
                       d.KsefNumber.isEmpty() ? QString() : QStringLiteral(" (KSeF ") + d.KsefNumber + u')');
    }
    QString joined = numbers.join(QStringLiteral(", "));
    // Up to 60 characters are shown whole. From 61 on the text is cut to 60, loses trailing spaces
    // and gets three dots; the tooltip still names every invoice with its amount.
    if (joined.size() >= 61) {
        QString head = joined.left(60);
        while (head.endsWith(u' '))
            head.chop(1);
        joined = head + QStringLiteral("...");
    }
    QString text = Format(QStringLiteral("Faktury (%d): %s"), static_cast<int>(docs.size()), joined);
    if (!FTransfer.CollectiveId.isEmpty())
        text = QStringLiteral("Identyfikator zbiorczy KSeF ") + FTransfer.CollectiveId + QStringLiteral(" - ") + text;
    FDocuments->setText(text);
    FDocuments->setToolTip(hint.join(QStringLiteral("\r\n")));
    SetControlVisible(FDocuments, true);
}

void TfrmTransfer::EditChange()
{
    if (FLoading)
        return;
    UpdateFullTitle();
    UpdateWhiteList();
}

QString TfrmTransfer::FullTitleText() const { return FFullTitle->text(); }
QString TfrmTransfer::WhiteListText() const { return FWhiteList->text(); }
// isHidden is used because isVisible would also be false for a shown label while the dialog itself
// isn't open yet.
QString TfrmTransfer::DocumentsText() const { return FDocuments->isHidden() ? QString() : FDocuments->text(); }

void TfrmTransfer::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // The label pointers start as null, so the checks let a theme change arrive before the
    // constructor has created the labels.
    if (FFullTitle)
        SetTransferLabelKind(FFullTitle, FFullTitleKind);
    if (FWhiteList)
        SetTransferLabelKind(FWhiteList, FWhiteListKind);
}

// Lays the recipient over the current edits, so amount, title and the rest stay as typed. The new
// values go into the controls, where GetTransfer will find them.
void TfrmTransfer::ApplyRecipient(const TTransferRecipient& ARecipient)
{
    TTransfer t = GetTransfer();
    ApplyTransferRecipient(t, ARecipient);
    // The contractor id has no control, so it must be stored here or the next GetTransfer would
    // bring back the old one.
    FTransfer.ContractorId = t.ContractorId;
    // Holds back the handlers during the five setText calls; otherwise the labels would be worked
    // out from a mix of old and new recipient.
    FLoading = true;
    FRecipientName->setText(t.RecipientName);
    FAddress1->setText(t.RecipientAddress1);
    FAddress2->setText(t.RecipientAddress2);
    FNip->setText(t.RecipientNip);
    FRecipientAccount->setText(FormatNrb(t.RecipientAccount));
    FLoading = false;
    UpdateFullTitle();
    UpdateWhiteList();
}

bool TfrmTransfer::SelectRecipient()
{
    if (FReadOnly || !FSelectRecipientFunc)
        return false;
    TTransferRecipient r;
    if (!FSelectRecipientFunc(r))
        return false;
    ApplyRecipient(r);
    SetStatus(QStringLiteral("Wybrano odbiorcę: ") + r.Name + u'.', false);
    return true;
}

// Checks the recipient as typed now, saved or not. The return value tells whether the check was
// carried out, not whether the account is listed.
bool TfrmTransfer::CheckWhiteList()
{
    if (!FService || FReadOnly)
        return false;
    TTransfer t = GetTransfer();
    // Compared with FTransfer, the order as loaded or last saved, and not with FChecked, which may
    // hold the result for other typed data.
    const bool samePair = SameWhiteListPair(t, FTransfer);
    const int id = t.Id;
    if (!samePair)
        t.Id = 0; // typed data are checked without recording the result on the stored transfer
    QString message;
    bool ok = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            ok = FService->CheckWhiteList(t, message);
        } catch (...) {
            // The override cursor is a stack in Qt, so it must be popped on the exception path
            // too, or the wait cursor would stay on for the whole application.
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    }
    t.Id = id;
    if (ok) {
        // Taken over only on success, so a failed check keeps the previous result. With an
        // unchanged pair the result also goes into FTransfer, from where GetTransfer and Save pick
        // it up; otherwise it serves the display through FChecked.
        FChecked = t;
        if (samePair) {
            FTransfer.WhiteListStatus = t.WhiteListStatus;
            FTransfer.WhiteListDate = t.WhiteListDate;
            FTransfer.WhiteListEvidence = t.WhiteListEvidence;
        }
    }
    UpdateWhiteList();
    // An account that isn't listed is reported as an error even though the check itself succeeded
    // and true is returned.
    SetStatus(message, !ok || t.WhiteListStatus == TTransferWhiteListStatus::twsNotListed);
    return ok;
}

// Maps the field named by validation to its control. The currency has no control of its own and
// leads to the amount; a new TTransferField value needs a case here, or the focus won't move.
void TfrmTransfer::FocusField(TTransferField AField)
{
    QWidget* control = nullptr;
    switch (AField) {
    case TTransferField::tfPayerAccount: control = FAccount; break;
    case TTransferField::tfRecipientName: control = FRecipientName; break;
    case TTransferField::tfRecipientAddress: control = FAddress1; break;
    case TTransferField::tfRecipientAccount: control = FRecipientAccount; break;
    case TTransferField::tfRecipientNip: control = FNip; break;
    case TTransferField::tfAmount:
    case TTransferField::tfCurrency: control = FAmount; break;
    case TTransferField::tfTitle: control = FTitle; break;
    case TTransferField::tfExecutionDate: control = FExecution; break;
    case TTransferField::tfInvoiceNumber: control = FInvoice; break;
    case TTransferField::tfVatAmount: control = FVat; break;
    case TTransferField::tfTaxIdentifier: control = FTaxId; break;
    case TTransferField::tfTaxPeriod: control = FTaxPeriod; break;
    case TTransferField::tfTaxForm: control = FTaxForm; break;
    case TTransferField::tfNone: break;
    }
    // A control in a group hidden for the current kind, or a disabled one, is passed over and the
    // focus stays where it was.
    if (control && control->isVisibleTo(this) && control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
        FocusControl(control);
}

// Parses, validates and stores, in that order; each failure shows a message, returns false and
// leaves FTransfer as it was.
bool TfrmTransfer::Save()
{
    if (FReadOnly || !FService)
        return false;
    Currency amount;
    // The amount is parsed separately because GetTransfer turns unreadable text into 0, and
    // validation could then no longer tell a typing mistake from a missing amount.
    if (!TryParseAmount(FAmount->text(), amount)) {
        SetStatus(kAmountMessage, true);
        FocusField(TTransferField::tfAmount);
        return false;
    }
    TTransfer t = GetTransfer();
    const TTransferValidationResult v = ValidateTransfer(t);
    if (!v.IsValid()) {
        SetStatus(v.Message, true);
        FocusField(v.Field);
        return false;
    }
    try {
        FService->Save(t);
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie zapisano przelewu: ") + TransferErrorText(e), true);
        return false;
    }
    // Only after a successful save does the edited order become the new base, so a later check
    // compares against what was just saved.
    FTransfer = t;
    FChecked = t;
    UpdateWhiteList();
    SetStatus(QStringLiteral("Zapisano przelew: ") + t.DisplayText() + u'.', false);
    return true;
}
