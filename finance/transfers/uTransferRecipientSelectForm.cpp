/*
 * Lets the user pick the recipient of a transfer from a searchable grid.
 * TransferRecipientsFromContractors prepares the rows, Initialize stores them and SetFilter
 * derives FVisible from them; grid rows follow FVisible, not the full list. Choosing copies the
 * focused row to FSelected, which Execute hands back once the dialog is accepted. Search text and
 * names pass through the same normalization, so they can be compared as plain substrings.
 */
#include "finance/transfers/uTransferRecipientSelectForm.h"

#include "contractors/uWhiteList.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Used as grid column indexes, so the order must match the AddGridColumn calls.
enum TRecipientColumn { rcName, rcNip, rcAccount, rcAddress };

QString RecipientAddressText(const TTransferRecipient& R)
{
    // Joins first and trims after, so a missing part leaves no stray comma: an empty first line
    // and "Warszawa" give "Warszawa", and two empty lines give an empty text.
    QString s = R.Address1 + QStringLiteral(", ") + R.Address2;
    while (!s.isEmpty() && (s.front() == u' ' || s.front() == u','))
        s.remove(0, 1);
    while (!s.isEmpty() && (s.back() == u' ' || s.back() == u','))
        s.chop(1);
    return s;
}

} // namespace

QString NormalizeRecipientSearch(const QString& AText)
{
    // The two strings are parallel: a letter's index in from is the index of its replacement in
    // to, so both must keep the same length and order. "Żółta-Łąka 5" ends as "ZOLTALAKA5".
    static const QString from = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString to = QStringLiteral("acelnoszzACELNOSZZ");
    QString s = AText.trimmed();
    for (QChar& c : s) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to[i];
    }
    s = s.toUpper();
    s.remove(u' ');
    s.remove(u'-');
    return s;
}

TTransferRecipients TransferRecipientsFromContractors(const TContractorList& AContractors)
{
    TTransferRecipients result;
    for (const TContractor& c : AContractors) {
        if (!c.IsActive)
            continue;
        // Two passes over one contractor's accounts put the default ones first and otherwise keep
        // their order: A, B (default), C gives B, A, C. The contractors themselves are not
        // reordered.
        for (const bool defaults : {true, false})
            for (const TContractorBankAccount& a : c.BankAccounts) {
                if (a.IsDefault != defaults)
                    continue;
                // The currency is compared trimmed and without regard to case, so " pln " also
                // passes.
                if (!a.IsDomestic() || a.Currency.trimmed().compare(QLatin1String("PLN"), Qt::CaseInsensitive) != 0)
                    continue;
                TTransferRecipient r;
                r.ContractorId = c.Id;
                r.Name = c.Name;
                r.Address1 = c.Address.Line1;
                r.Address2 = c.Address.Line2;
                // Another kind of tax identifier is left out, so it is neither shown nor searched
                // as a NIP.
                r.Nip = c.TaxIdType == TTaxIdType::tiNip ? c.TaxId : QString();
                r.AccountNumber = a.AccountNumber;
                result.push_back(r);
            }
    }
    return result;
}

TfrmTransferRecipientSelect::TfrmTransferRecipientSelect(QWidget* AOwner)
    : TAppCodeForm(AOwner, QStringLiteral("Wybór odbiorcy przelewu"), QStringLiteral("Kontrahenci z polskim rachunkiem bankowym"))
{
    EnsureAppTheme();
    setWindowTitle(QStringLiteral("Wybór odbiorcy przelewu"));
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Kontrahenci"));
    FSearch = AddText(group, QStringLiteral("Szukaj:"), 100);
    FSearch->setPlaceholderText(QStringLiteral("Nazwa, NIP lub numer rachunku kontrahenta"));
    FSearch->setToolTip(QStringLiteral("Nazwa, NIP lub numer rachunku kontrahenta"));
    FView = AddGrid(group, 300);
    group->SetItemStretch(FView, 1);
    Body()->SetItemStretch(group, 1);
    SetupReadOnlyGrid(FView);
    FView->SetEmptyText(QStringLiteral("Brak kontrahentów z polskim rachunkiem bankowym."));
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 260);
    AddGridColumn(FView, QStringLiteral("NIP"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Rachunek"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("Adres"), TGridValueType::String, 200);
    FView->SetColumnsFitted(true);

    // The dialog closes only when a row could be taken; otherwise SelectFocused shows a message
    // and the window stays open.
    QPushButton* choose = AddFooterButton(QStringLiteral("Wybierz"), TAppIcon::aiOk, [this] {
        if (SelectFocused())
            accept();
    });
    choose->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    TAppGridActions actions;
    actions.Edit = [this] {
        if (SelectFocused())
            accept();
    };
    BindGridActions(FView, actions);
    connect(FSearch, &QLineEdit::textChanged, this, [this](const QString& AText) {
        // Skips the signal caused by SetFilter's own setText, which would otherwise start a second
        // filtering inside the first.
        if (!FFiltering)
            SetFilter(AText);
    });
    setMinimumWidth(640);
    resize(820, 480);
}

TfrmTransferRecipientSelect::~TfrmTransferRecipientSelect() = default;

bool TfrmTransferRecipientSelect::Execute(const TTransferRecipients& ARecipients, TTransferRecipient& ARecipient)
{
    // Cleared first, so after a cancel the caller holds an empty recipient and not an earlier one.
    ARecipient = TTransferRecipient();
    EnsureAppTheme();
    TfrmTransferRecipientSelect form(QApplication::activeWindow());
    form.Initialize(ARecipients);
    if (form.exec() != QDialog::Accepted)
        return false;
    ARecipient = form.Selected();
    return true;
}

QWidget* TfrmTransferRecipientSelect::InitialFocus() { return FSearch; }

void TfrmTransferRecipientSelect::Initialize(const TTransferRecipients& ARecipients)
{
    FRecipients = ARecipients;
    SetFilter(QString());
}

void TfrmTransferRecipientSelect::SetFilter(const QString& AText)
{
    // Differs when the filter is set from code; while the user types, the edit already holds the
    // text and is not touched.
    if (FSearch->text() != AText) {
        FFiltering = true;
        FSearch->setText(AText);
        FFiltering = false;
    }
    // Blanks and hyphens are gone from the needle, so "123-456" finds a NIP containing 123456 and
    // a grouped account number matches its digits. An empty needle keeps every recipient.
    const QString needle = NormalizeRecipientSearch(AText);
    FVisible.clear();
    for (const TTransferRecipient& r : FRecipients)
        if (needle.isEmpty() || NormalizeRecipientSearch(r.Name).contains(needle) || r.Nip.contains(needle)
            || NormalizeWhiteListAccount(r.AccountNumber).contains(needle))
            FVisible.push_back(r);
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FVisible.size()));
    for (int i = 0; i < static_cast<int>(FVisible.size()); ++i) {
        const TTransferRecipient& r = FVisible[i];
        SetGridValue(FView, i, rcName, r.Name);
        SetGridValue(FView, i, rcNip, r.Nip);
        SetGridValue(FView, i, rcAccount, FormatNrb(NormalizeWhiteListAccount(r.AccountNumber)));
        SetGridValue(FView, i, rcAddress, RecipientAddressText(r));
    }
    FView->EndUpdate();
    // The first match is focused after each filtering, so the choose button has a row to take
    // without a click in the grid.
    if (!FVisible.empty())
        FView->FocusRecord(0);
    SetStatus(Format(QStringLiteral("Kontrahentów z rachunkami: %d z %d."), static_cast<int>(FVisible.size()), static_cast<int>(FRecipients.size())),
              false);
}

bool TfrmTransferRecipientSelect::SelectFocused()
{
    const int i = FView->FocusedRecordIndex();
    if (i < 0 || i >= static_cast<int>(FVisible.size())) {
        // Drops an earlier choice, so Selected does not return a stale recipient after a failed
        // attempt.
        FSelected = TTransferRecipient();
        SetStatus(QStringLiteral("Zaznacz kontrahenta na liście."), true);
        return false;
    }
    FSelected = FVisible[i];
    return true;
}
