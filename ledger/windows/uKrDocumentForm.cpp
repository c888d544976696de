/*
 * Two dialogs for accounting documents: TfrmKrEntry edits one posting, and TfrmKrDocument shows
 * the header with the list of postings and opens the former for a row. In edit mode each change
 * goes through StoreDraft into the working copy, and CommitDraft later turns that copy into the
 * stored document. FDocument holds the state the window works from, and FOutcome stays kfoNone as
 * long as the working copy is open, which the editing methods test before acting. Closing passes
 * through done, where CanCloseForm decides what becomes of unfinished changes. A second
 * constructor shows a stored document for reading, without drafts.
 */
#include "ledger/windows/uKrDocumentForm.h"

#include "db/uAppDateText.h"
#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppTheme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <cmath>

namespace {

// Column numbers of the postings grid. They must keep the order in which BuildWindow adds the
// columns, since ShowEntries writes cells by these numbers; kecKey holds the posting's position
// counted from 1.
enum { kecKey, kecLp, kecAccount, kecAccountName, kecDebit, kecCredit, kecCurrency, kecCurrencyAmount, kecRate, kecDescription };

// A currency other than the złoty, trimmed and upper-cased; empty otherwise.
QString KrDocForeignCurrency(const QString& ACode)
{
    const QString code = ACode.trimmed().toUpper();
    // The złoty counts as no currency: "pln" typed in a posting gives an empty code, and Save then
    // drops the currency amount, rate and rate date.
    return code == QStringLiteral("PLN") ? QString() : code;
}

// Zero stands for "no date": an empty or invalid field gives 0, and KrDocSetDate turns 0 back into
// an empty field.
TDateTime KrDocDateOf(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

void KrDocSetDate(TDateEdit* AEdit, TDateTime AValue)
{
    // Without the test for 0, a missing date would appear as day zero of the TDateTime calendar.
    AEdit->SetDate(AValue == 0 ? QDate() : ToQDate(DateOf(AValue)));
}

QString KrDocOneLine(const QStringList& ALines)
{
    QString text = ALines.join(QLatin1Char(' '));
    // The pair is replaced before the single characters; otherwise one line break would leave two
    // spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.trimmed();
}

} // namespace

Currency KrEntryPlnAmount(Currency ACurrencyAmount, double ARate)
{
    // The rate carries eight decimals: taken as a whole number of 1e-8 units, so the product never
    // passes through floating point.
    // One rounding, straight to the grosz (rounding first to four places and then to two can carry a
    // tie the wrong way): the quotient is taken in grosze and scaled back.
    const std::int64_t rate = std::llround(ARate * 100000000.0);
    // Currency counts in units of 0.0001. For 100.00 at 4.12345678 the quotient is 1000000 *
    // 412345678 / 10000000000 = 41234.5678, rounded to 41235 grosze; times 100 that is 4123500
    // units, or 412.35.
    return Currency::MulDiv(ACurrencyAmount, rate, 100000000LL * 100, TRoundingMode::HalfAwayFromZero) * 100;
}

// ---------------------------------------------------------------------------------------------------
// TfrmKrEntry

TfrmKrEntry::TfrmKrEntry(QWidget* AOwner, const TKrAccounts& AAccounts, const TKrEntry& AEntry, const QString& ASubtitle,
                         bool ACanEdit)
    : TAppCodeForm(AOwner, AEntry.Lp == 0 ? QStringLiteral("Nowy zapis") : Format(QStringLiteral("Zapis %d"), AEntry.Lp),
                   ASubtitle),
      FEntry(AEntry), FCanEdit(ACanEdit)
{
    resize(620, height());
    // Accounts that are a parent of another account are gathered first, because only accounts
    // without children are offered for posting.
    QSet<qint32> parents;
    for (const TKrAccount& a : AAccounts)
        if (a.ParentId != 0)
            parents.insert(a.ParentId);
    QStringList items;
    // FAccounts and items grow together, so an index in the combo is also an index into FAccounts;
    // SelectedAccount depends on it. An inactive account is offered only if the posting already
    // uses it, or an old posting would open without its account.
    for (const TKrAccount& a : AAccounts)
        if (!parents.contains(a.Id) && (a.Active || a.Id == AEntry.AccountId)) {
            FAccounts << a;
            items << KrAccountText(a);
        }

    TLayoutGroup* entry = AddGroup(Body(), QStringLiteral("Zapis"));
    FAccount = AddSearchCombo(entry, QStringLiteral("Konto:"), items);
    TLayoutGroup* row = AddPanel(entry, TLayoutDirection::Horizontal);
    FSide = AddCombo(row, QStringLiteral("Strona:"), {QStringLiteral("Wn"), QStringLiteral("Ma")}, 80);
    FAmount = AddNumber(row, QStringLiteral("Kwota (zł):"), 2, 140);
    TLayoutGroup* currency = AddGroup(Body(), QStringLiteral("Waluta"));
    TLayoutGroup* row1 = AddPanel(currency, TLayoutDirection::Horizontal);
    FCurrency = AddText(row1, QStringLiteral("Waluta:"), 3, 60);
    FCurrencyAmount = AddNumber(row1, QStringLiteral("Kwota w walucie:"), 2, 140);
    FRate = AddNumber(row1, QStringLiteral("Kurs:"), 8, 120);
    TLayoutGroup* row2 = AddPanel(currency, TLayoutDirection::Horizontal);
    FRateDate = AddDate(row2, QStringLiteral("Data kursu:"));
    AddLabel(row2, QStringLiteral("Kwota w złotych przeliczana z kwoty w walucie i kursu."), true);
    FDescription = AddText(Body(), QStringLiteral("Opis:"), 500);
    if (FCanEdit) {
        FSaveButton = AddEntryFooter(true, [this] { return Save(); });
    } else {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    }

    // FUpdating silences AccountChanged and Recalculate during the filling, and the signals are
    // connected only afterwards. Otherwise setting the currency amount and rate would recompute
    // the złoty amount and overwrite the stored one.
    FUpdating = true;
    // The id is tried first and the account number second, which still finds the account when the
    // id is not in this list. An index of -1 leaves the combo without a choice.
    int index = TKrAccountArrayHelper::IndexOfId(FAccounts, AEntry.AccountId);
    if (index < 0 && !AEntry.AccountNumber.isEmpty())
        index = TKrAccountArrayHelper::IndexOfNumber(FAccounts, AEntry.AccountNumber);
    FAccount->setCurrentIndex(index);
    FSide->setCurrentIndex(AEntry.Side == ksCredit ? 1 : 0);
    FAmount->SetValue(AEntry.Amount.ToDouble());
    FCurrency->setText(AEntry.CurrencyCode);
    // A zero currency amount or rate is shown as an empty field, not as 0.
    FCurrencyAmount->SetValue(AEntry.CurrencyAmount == Currency() ? QVariant() : QVariant(AEntry.CurrencyAmount.ToDouble()));
    FRate->SetValue(AEntry.Rate != 0 ? QVariant(AEntry.Rate) : QVariant());
    KrDocSetDate(FRateDate, AEntry.RateDate);
    FDescription->setText(AEntry.Description);
    FUpdating = false;

    connect(FAccount, &QComboBox::currentIndexChanged, this, [this] { AccountChanged(); });
    connect(FCurrencyAmount, &TNumberEdit::ValueChanged, this, [this] { Recalculate(); });
    connect(FRate, &TNumberEdit::ValueChanged, this, [this] { Recalculate(); });
    for (QWidget* w : std::initializer_list<QWidget*>{FAccount, FSide, FAmount, FCurrency, FCurrencyAmount, FRate, FRateDate,
                                                      FDescription})
        w->setEnabled(FCanEdit);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - dokument zatwierdzony albo brak prawa zmian."));
}

bool TfrmKrEntry::Execute(const TKrAccounts& AAccounts, TKrEntry& AEntry, const QString& ASubtitle, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmKrEntry form(nullptr, AAccounts, AEntry, ASubtitle, ACanEdit);
    // AEntry is written only after acceptance, so a cancelled dialog leaves the caller's posting
    // as it was. A read-only call returns false however it is closed.
    if (form.exec() != QDialog::Accepted || !ACanEdit)
        return false;
    AEntry = form.FEntry;
    return true;
}

QWidget* TfrmKrEntry::InitialFocus() { return FAccount; }

TKrAccount TfrmKrEntry::SelectedAccount() const
{
    const int index = FAccount->currentIndex();
    // No choice gives an empty account, which Save recognises by its id of 0.
    return index >= 0 && index < FAccounts.size() ? FAccounts[index] : TKrAccount{};
}

// Searches the offered accounts only, so the number of a parent account, or of an inactive one not
// used by this posting, returns false and leaves the choice unchanged.
bool TfrmKrEntry::SelectAccount(const QString& ANumber)
{
    const int index = TKrAccountArrayHelper::IndexOfNumber(FAccounts, ANumber);
    if (index < 0)
        return false;
    FAccount->setCurrentIndex(index);
    return true;
}

void TfrmKrEntry::AccountChanged()
{
    if (FUpdating)
        return;
    // A currency account brings its own currency into the field; choosing another kind of account
    // leaves what was typed there.
    const TKrAccount account = SelectedAccount();
    if (account.IsCurrency())
        FCurrency->setText(account.CurrencyCode);
}

void TfrmKrEntry::Recalculate()
{
    if (FUpdating)
        return;
    const Currency amount = FCurrencyAmount->AsCurrency();
    const double rate = FRate->AsDouble();
    // The złoty amount stays as typed until both values are present, and the negated comparison
    // also turns away NaN. With 100.00 and 4.25 the field becomes 425.00; it can still be
    // corrected by hand, since nothing is recalculated from it.
    if (amount == Currency() || !(rate > 0))
        return;
    FAmount->SetValue(KrEntryPlnAmount(amount, rate).ToDouble());
}

bool TfrmKrEntry::Save()
{
    if (!FCanEdit)
        return false;
    const TKrAccount account = SelectedAccount();
    if (account.Id == 0) {
        SetStatus(QStringLiteral("Wybierz konto z planu kont."), true);
        return false;
    }
    // Starts from the original posting so that values without a field here, such as its id,
    // settlement and project, are carried over. FEntry is replaced only once the checks have
    // passed.
    TKrEntry e = FEntry;
    e.AccountId = account.Id;
    e.AccountNumber = account.Number;
    e.Side = FSide->currentIndex() == 1 ? ksCredit : ksDebit;
    e.Amount = RoundAmount(FAmount->AsCurrency());
    e.CurrencyCode = KrDocForeignCurrency(FCurrency->text());
    if (!e.CurrencyCode.isEmpty()) {
        e.CurrencyAmount = RoundAmount(FCurrencyAmount->AsCurrency());
        e.Rate = FRate->AsDouble();
        e.RateDate = KrDocDateOf(FRateDate);
    } else {
        // Values left in the currency fields are dropped when the currency is empty or the złoty,
        // so a stale rate is not stored with the posting.
        e.CurrencyAmount = Currency();
        e.Rate = 0;
        e.RateDate = 0;
    }
    e.Description = FDescription->text().trimmed();
    // An empty text means the posting is accepted; otherwise the text is shown and the dialog
    // keeps what the user typed.
    const QString error = ValidateKrEntry(e, account, false, false);
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    FEntry = e;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// TfrmKrDocument

TfrmKrDocument::TfrmKrDocument(QWidget* AOwner, TKrDocumentDraftDefinition* ADefinition, TDocumentDrafts* ADrafts,
                               const TDocumentDraftInfo& AInfo, const TCompany& ACompany, const TKrJournalAccess& AAccess,
                               bool ARestored)
    : TAppCodeForm(AOwner, QStringLiteral("Nowy dokument księgowy"))
{
    if (!ADefinition || !ADrafts)
        throw EArgumentNilException(QStringLiteral("Edycja dokumentu księgowego wymaga definicji i wersji roboczych."));
    // The document is loaded before the title is set, because the title of an existing document
    // needs its number. The base class has received a provisional title by then.
    FDocument = ADefinition->Load(*ADrafts, AInfo);
    SetTitle(AInfo.IsNew() ? QStringLiteral("Nowy dokument księgowy") : QStringLiteral("Dokument księgowy ") + FDocument.Number,
             Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()));
    FDefinition = ADefinition;
    FDrafts = ADrafts;
    // Read again from the drafts, so the window does not start from a description the caller may
    // have obtained earlier.
    FInfo = ADrafts->Get(AInfo.Id);
    // CanCloseForm asks its own question with four answers, so the base form's question is
    // switched off.
    SetAsksBeforeDiscard(false);
    FRepository = &ADefinition->Journals();
    FCompany = ACompany;
    FAccess = AAccess;
    FCanEdit = true;
    FCanApprove = AAccess.CanApprove();
    // LoadLookups needs FDocument, FRepository and FCompany, and BuildWindow needs the loaded
    // journals, accounts and year. Keep this order.
    LoadLookups();
    BuildWindow();
    // Comes after BuildWindow so that the message lands in a finished window. It is marked as an
    // error only if there is something to warn about.
    if (ARestored) {
        QStringList warnings;
        FDrafts->RestoreWarnings(FInfo.Id, warnings);
        SetStatus((QStringLiteral("Przywrócono niezakończoną edycję. ") + KrDocOneLine(warnings)).trimmed(),
                  !warnings.isEmpty());
    }
}

TfrmKrDocument::TfrmKrDocument(QWidget* AOwner, TKrJournalRepository* ARepository, const TCompany& ACompany,
                               const TKrDocument& ADocument, const TKrJournalAccess& AAccess)
    : TAppCodeForm(AOwner, QStringLiteral("Dokument księgowy ") + ADocument.Number,
                   Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()))
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno dokumentu wymaga repozytorium dziennika."));
    // FDefinition and FDrafts are not set in this mode. StoreDraft, CommitDraft, DiscardDraft and
    // CanCloseForm therefore test FCanEdit before they reach for either.
    FRepository = ARepository;
    FCompany = ACompany;
    FAccess = AAccess;
    FDocument = ADocument;
    LoadLookups();
    BuildWindow();
    // The reasons go from the strongest down: approval is named even if the year is closed as
    // well, and the missing right is given when neither of the two applies.
    if (FDocument.IsApproved())
        SetStatus(Format(QStringLiteral("Dokument zatwierdzony (pozycja dziennika %d) - zapis trwały; błąd popraw stornem."),
                         FDocument.JournalLp));
    else if (FYear.Id != 0 && FYear.IsClosed())
        SetStatus(Format(QStringLiteral("Rok obrotowy %s jest zamknięty - tylko podgląd."), FYear.DisplayName()));
    else
        SetStatus(QStringLiteral("Tylko podgląd - zmiana dokumentów wymaga prawa „Księgi rachunkowe - dokumenty księgowe”."));
}

TKrDocumentFormOutcome TfrmKrDocument::ExecuteDraft(TKrDocumentDraftDefinition* ADefinition, TDocumentDrafts* ADrafts,
                                                    const TDocumentDraftInfo& AInfo, const TCompany& ACompany,
                                                    const TKrJournalAccess& AAccess, bool ARestored, qint32& ASavedId)
{
    EnsureAppTheme();
    TfrmKrDocument form(nullptr, ADefinition, ADrafts, AInfo, ACompany, AAccess, ARestored);
    form.exec();
    // The result is taken from the form's fields, not from exec: a dialog code could not tell a
    // discarded draft from one kept for later.
    ASavedId = form.FSavedId;
    return form.FOutcome;
}

void TfrmKrDocument::ExecuteView(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrDocument& ADocument,
                                 const TKrJournalAccess& AAccess)
{
    EnsureAppTheme();
    TfrmKrDocument form(nullptr, ARepository, ACompany, ADocument, AAccess);
    form.exec();
}

void TfrmKrDocument::LoadLookups()
{
    FYear = TKrYear{};
    // A failed search resets the year again, so nothing half-filled remains and an Id of 0
    // reliably means "no year" to the rest of the window.
    if (!FRepository->Core().FindYear(FDocument.YearId, FYear))
        FYear = TKrYear{};
    FAccounts = FDocument.YearId != 0 ? FRepository->Core().GetAccounts(FDocument.YearId) : TKrAccounts{};
    FJournals.clear();
    // An inactive journal stays in the list if the document already uses it. Without it ShowHeader
    // would find no match and show the general journal instead.
    for (const TKrJournal& j : FRepository->GetJournals(FCompany.Id, false))
        if (j.Active || j.Id == FDocument.JournalId)
            FJournals << j;
}

void TfrmKrDocument::BuildWindow()
{
    // The posting editor and the closing question are callables held in fields, and their callers
    // treat an empty one as a cancelled dialog. The lambda reads FAccounts and FCanEdit when it is
    // called, not when it is created.
    FEntryEditor = [this](TKrEntry& AEntry) { return TfrmKrEntry::Execute(FAccounts, AEntry, TitleText(), FCanEdit); };
    FCloseQuestion = [] {
        TAppDialogOptions o = AppDialogOptions(
            TAppDialogKind::dkConfirmation,
            QStringLiteral("Dokument ma zmiany, których nie zapisano.\r\n\r\n„Dokończ później” - zmiany zostają w wersji "
                           "roboczej (lista „Niezakończone dokumenty”)."),
            QStringLiteral("Niezapisane zmiany"));
        // The OK button carries "Dokończ później". CanCloseForm relies on this mapping: yes saves,
        // no discards, OK keeps the draft and cancel returns to editing.
        o.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbOk, TAppDialogButton::dbCancel};
        o.DefaultButton = TAppDialogButton::dbYes;
        o.Captions[static_cast<size_t>(TAppDialogButton::dbYes)] = QStringLiteral("Zapisz");
        o.Captions[static_cast<size_t>(TAppDialogButton::dbNo)] = QStringLiteral("Odrzuć zmiany");
        o.Captions[static_cast<size_t>(TAppDialogButton::dbOk)] = QStringLiteral("Dokończ później");
        o.Captions[static_cast<size_t>(TAppDialogButton::dbCancel)] = QStringLiteral("Wróć do edycji");
        return ShowAppDialog(o);
    };
    resize(1040, 640);

    TLayoutGroup* doc = AddGroup(Body(), QStringLiteral("Dokument"));
    TLayoutGroup* row1 = AddPanel(doc, TLayoutDirection::Horizontal);
    QStringList journals;
    // Texts follow the order of FJournals, because ShowHeader and ReadHeader translate between the
    // combo's index and the journal by position.
    for (const TKrJournal& j : FJournals)
        journals << j.Code + QStringLiteral(" - ") + j.Name;
    FJournal = AddCombo(row1, QStringLiteral("Dziennik:"), journals, 260);
    FPostingDate = AddDate(row1, QStringLiteral("Data księgowania:"));
    FOperationDate = AddDate(row1, QStringLiteral("Data operacji:"));
    FDocumentDate = AddDate(row1, QStringLiteral("Data dowodu:"));
    TLayoutGroup* row2 = AddPanel(doc, TLayoutDirection::Horizontal);
    FKind = AddText(row2, QStringLiteral("Rodzaj dowodu:"), 10, 80);
    FNumber = AddText(row2, QStringLiteral("Numer dowodu:"), 100, 240);
    FCurrency = AddText(row2, QStringLiteral("Waluta:"), 3, 60);
    FRate = AddNumber(row2, QStringLiteral("Kurs:"), 8, 120);
    FDueDate = AddDate(row2, QStringLiteral("Termin płatności:"));
    FDescription = AddText(doc, QStringLiteral("Opis:"), 500);
    FInfoLabel = AddLabel(doc, QString(), true);
    FInfoLabel->setWordWrap(true);

    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddDebitButton = AddButton(tools, QStringLiteral("Dodaj Wn"), TAppIcon::aiAdd, [this] { AddEntry(ksDebit); });
    FAddCreditButton = AddButton(tools, QStringLiteral("Dodaj Ma"), TAppIcon::aiAdd, [this] { AddEntry(ksCredit); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditEntry(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteEntry(); });
    FTotals = AddLabel(tools, QString());

    FView = AddGrid(Body(), 260);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Klucz"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Lp"), TGridValueType::Integer, 40);
    AddGridColumn(FView, QStringLiteral("Konto"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Nazwa konta"), TGridValueType::String, 220);
    AddGridAmountColumn(FView, QStringLiteral("Wn"), 110);
    AddGridAmountColumn(FView, QStringLiteral("Ma"), 110);
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 55);
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Kwota w walucie"), TGridValueType::Currency, 110),
                           QStringLiteral(",0.00"));
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Kurs"), TGridValueType::Float, 80),
                           QStringLiteral(",0.0000####"));
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 220);
    BindGridActions(FView, {[this] { EditEntry(); }, [this] { DeleteEntry(); }, [this] { AddEntry(ksDebit); }});
    // Shift+Insert adds a Ma entry; the plain keys are bound above.
    FView->Table()->installEventFilter(this);
    // Editing and deleting depend on the focused row, so the buttons are refreshed whenever the
    // focus moves.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };

    if (FCanEdit) {
        FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { Save(); });
        FSaveButton->setDefault(true);
        if (FCanApprove)
            FSaveApproveButton =
                AddFooterButton(QStringLiteral("Zapisz i zatwierdź"), TAppIcon::aiOkAll, [this] { SaveAndApprove(); });
        FDiscardButton = AddFooterButton(QStringLiteral("Odrzuć zmiany"), TAppIcon::aiCancel, [this] { AskDiscard(); });
    }
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // ShowHeader fills the fields one after another, and a half-filled header must not be stored
    // as an edit. Here the signals are connected only later, but SaveAndApprove repeats the
    // filling with them already connected.
    FLoading = true;
    ShowHeader();
    FLoading = false;
    ShowEntries(0);

    const QList<QWidget*> header{FJournal, FPostingDate, FOperationDate, FDocumentDate, FDueDate,
                                 FKind,    FNumber,      FCurrency,      FRate,         FDescription};
    for (QWidget* w : header)
        w->setEnabled(FCanEdit);
    // The text signals fire on each keystroke. HeaderEdited filters them, so a signal that leaves
    // the resulting values unchanged causes no write.
    if (FCanEdit) {
        connect(FJournal, &QComboBox::currentIndexChanged, this, [this] { HeaderEdited(); });
        for (TDateEdit* d : {FPostingDate, FOperationDate, FDocumentDate, FDueDate})
            connect(d, &QLineEdit::textChanged, this, [this] { HeaderEdited(); });
        for (QLineEdit* t : {FKind, FNumber, FCurrency, FDescription})
            connect(t, &QLineEdit::textChanged, this, [this] { HeaderEdited(); });
        connect(FRate, &TNumberEdit::ValueChanged, this, [this] { HeaderEdited(); });
    }
}

QWidget* TfrmKrDocument::InitialFocus()
{
    // In a read-only window the header fields are disabled, so the focus goes to the grid, whose
    // postings can still be opened for viewing.
    return FCanEdit ? static_cast<QWidget*>(FPostingDate) : static_cast<QWidget*>(FView->Table());
}

void TfrmKrDocument::ShowHeader()
{
    int index = -1;
    for (int i = 0; i < FJournals.size() && index < 0; ++i)
        if (FJournals[i].Id == FDocument.JournalId)
            index = i;
    // Without a match the first general journal is shown, and with none the combo stays empty.
    // ReadHeader takes the journal from the combo, so the one shown here enters the document at
    // the next store.
    if (index < 0)
        for (int i = 0; i < FJournals.size() && index < 0; ++i)
            if (FJournals[i].Kind == kjkGeneral)
                index = i;
    FJournal->setCurrentIndex(index);
    KrDocSetDate(FPostingDate, FDocument.PostingDate);
    KrDocSetDate(FOperationDate, FDocument.OperationDate);
    KrDocSetDate(FDocumentDate, FDocument.DocumentDate);
    KrDocSetDate(FDueDate, FDocument.DueDate);
    FKind->setText(FDocument.DocumentKind);
    FNumber->setText(FDocument.DocumentNumber);
    FCurrency->setText(FDocument.CurrencyCode);
    FRate->SetValue(FDocument.Rate != 0 ? QVariant(FDocument.Rate) : QVariant());
    FDescription->setText(FDocument.Description);

    QString info;
    const TKrDocument& d = FDocument;
    if (d.Id != 0) {
        info = Format(QStringLiteral("Numer %s, stan: %s"), d.Number, KrDocumentStateCaption(d.State));
        if (d.IsApproved())
            info += Format(QStringLiteral(", pozycja dziennika %d, zatwierdził %s %s"), d.JournalLp, d.ApprovedBy,
                           DateTimeToText(d.ApprovedAt));
        info += Format(QStringLiteral(", utworzył %s %s"), d.CreatedBy, DateTimeToText(d.CreatedAt));
        if (d.Source != kskManual) {
            info += QStringLiteral(", źródło: ") + KrSourceKindCaption(d.Source);
            if (d.Edited)
                info += QStringLiteral(" (poprawiony ręcznie)");
        }
        // The number is looked up because the document carries only the id of the one it corrects.
        if (d.CorrectedDocumentId != 0)
            info += QStringLiteral(", storno dokumentu ") + FRepository->DocumentNumber(d.CorrectedDocumentId);
        info += QLatin1Char('.');
    } else {
        info = Format(QStringLiteral("Nowy dokument w buforze - rok obrotowy %s."), FYear.DisplayName());
    }
    if (FCanEdit)
        info += QStringLiteral(" Zmiany są zapisywane na bieżąco w wersji roboczej.");
    FInfoLabel->setText(info);
    FInfoLabel->setToolTip(info);
}

// Overwrites just the values that have a field in the window, so callers pass a copy of FDocument
// and the rest, postings included, is preserved.
void TfrmKrDocument::ReadHeader(TKrDocument& ADocument) const
{
    const int index = FJournal->currentIndex();
    // An empty combo keeps the journal already in ADocument and does not reset it to 0.
    if (index >= 0 && index < FJournals.size())
        ADocument.JournalId = FJournals[index].Id;
    ADocument.PostingDate = KrDocDateOf(FPostingDate);
    ADocument.OperationDate = KrDocDateOf(FOperationDate);
    ADocument.DocumentDate = KrDocDateOf(FDocumentDate);
    ADocument.DueDate = KrDocDateOf(FDueDate);
    ADocument.DocumentKind = FKind->text().trimmed();
    ADocument.DocumentNumber = FNumber->text().trimmed();
    ADocument.Description = FDescription->text().trimmed();
    // The header keeps "PLN" as typed; only when AddEntry passes the currency on to a posting is
    // the złoty turned into an empty code.
    ADocument.CurrencyCode = FCurrency->text().trimmed().toUpper();
    ADocument.Rate = FRate->AsDouble();
}

bool TfrmKrDocument::HeaderChanged() const
{
    if (!FCanEdit)
        return false;
    // The fields are read into a copy by the same rules as for storing, so a trailing space or a
    // lower-case currency code does not count as a change.
    TKrDocument d = FDocument;
    ReadHeader(d);
    const TKrDocument& o = FDocument;
    // Rates closer than 5e-9, half of the eighth decimal place, are equal, so a rate that merely
    // went through the number field causes no store.
    return d.JournalId != o.JournalId || d.PostingDate != o.PostingDate || d.OperationDate != o.OperationDate
        || d.DocumentDate != o.DocumentDate || d.DueDate != o.DueDate || d.DocumentKind != o.DocumentKind
        || d.DocumentNumber != o.DocumentNumber || d.CurrencyCode != o.CurrencyCode || d.Description != o.Description
        || std::fabs(d.Rate - o.Rate) > 5e-9;
}

void TfrmKrDocument::HeaderEdited()
{
    // Once the outcome is set the draft is finished, and late signals from the fields must not
    // write to it.
    if (!FLoading && FCanEdit && FOutcome == kfoNone && HeaderChanged())
        StoreDraft();
}

bool TfrmKrDocument::StoreDraft()
{
    if (!FCanEdit || FOutcome != kfoNone)
        return false;
    // Works on a copy and replaces FDocument only after success. After a failure the header still
    // differs from FDocument, so the next edit, or closing the window, tries to store it again.
    TKrDocument d = FDocument;
    ReadHeader(d);
    // Numbers follow the position in the list, without gaps, as the grid and the messages about
    // postings count them.
    for (int i = 0; i < d.Entries.size(); ++i)
        d.Entries[i].Lp = i + 1;
    try {
        FDefinition->Store(*FDrafts, FInfo, d);
    } catch (const EDocumentDraftError& e) {
        // Remembered for CanCloseForm, which must ask even though the draft itself may not be
        // marked as changed.
        FUnstored = true;
        SetStatus(e.Message(), true);
        return false;
    } catch (const std::exception& e) {
        FUnstored = true;
        // HandleKrError returns false for an error it does not deal with, and such an error is
        // passed on.
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    FDocument = d;
    FUnstored = false;
    return true;
}

void TfrmKrDocument::ShowEntries(int ASelectLp)
{
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FDocument.Entries.size()));
    for (int i = 0; i < FDocument.Entries.size(); ++i) {
        const TKrEntry& e = FDocument.Entries[i];
        // Number and name come from the accounts of the document's year. For an account missing
        // there, the number kept in the posting is shown and the name stays empty.
        const int index = TKrAccountArrayHelper::IndexOfId(FAccounts, e.AccountId);
        SetGridValue(FView, i, kecKey, i + 1);
        SetGridValue(FView, i, kecLp, i + 1);
        SetGridValue(FView, i, kecAccount, index >= 0 ? FAccounts[index].Number : e.AccountNumber);
        SetGridValue(FView, i, kecAccountName, index >= 0 ? FAccounts[index].Name : QString());
        // The amount stands in the column of its side and the other cell is left empty, not filled
        // with 0.00.
        SetGridValue(FView, i, kecDebit, e.Side == ksDebit ? QVariant::fromValue(e.Amount) : QVariant());
        SetGridValue(FView, i, kecCredit, e.Side == ksCredit ? QVariant::fromValue(e.Amount) : QVariant());
        SetGridValue(FView, i, kecCurrency, e.CurrencyCode);
        SetGridValue(FView, i, kecCurrencyAmount, e.CurrencyCode.isEmpty() ? QVariant() : QVariant::fromValue(e.CurrencyAmount));
        SetGridValue(FView, i, kecRate, e.Rate != 0 ? QVariant(e.Rate) : QVariant());
        SetGridValue(FView, i, kecDescription, e.Description);
    }
    FView->EndUpdate();
    // ASelectLp is a position counted from 1, and 0 asks for no particular row. Locating moves the
    // focus, so the selection is then set to the focused row.
    if (ASelectLp > 0 && LocateGridRow(FView, ASelectLp, kecKey)) {
        FView->ClearSelection();
        FView->SelectRecord(FView->FocusedRecordIndex());
    }
    // Totals and buttons depend on the postings and the focused row, so they are refreshed after
    // the grid has its final contents.
    ShowTotals();
    UpdateButtons();
}

QString TfrmKrDocument::TotalsText() const
{
    QString text = Format(QStringLiteral("Wn: %s   Ma: %s   Różnica Wn - Ma: %s"), FormatKrAmount(FDocument.DebitTotal()),
                          FormatKrAmount(FDocument.CreditTotal()), FormatKrAmount(FDocument.Difference()));
    // Two separate findings: either the złoty totals differ, or they agree and IsBalanced still
    // says no, which is put down to amounts in a foreign currency. An empty document gets neither
    // remark.
    if (FDocument.Difference() != Currency())
        text += QStringLiteral(" - dokument nie bilansuje się");
    else if (!FDocument.Entries.isEmpty() && !FDocument.IsBalanced())
        text += QStringLiteral(" - zapisy w walucie nie bilansują się");
    return text;
}

void TfrmKrDocument::ShowTotals()
{
    const QString text = TotalsText();
    FTotals->setText(text);
    FTotals->setToolTip(text);
}

int TfrmKrDocument::SelectedEntry() const
{
    const int record = FView->FocusedRecordIndex();
    if (record < 0)
        return -1;
    const int key = GetGridValue(FView, record, kecKey).toInt();
    // The grid's key counts from 1 and the list from 0, so key 3 means Entries[2]. A key outside
    // the list gives -1, like a grid without a focused row.
    return key < 1 || key > FDocument.Entries.size() ? -1 : key - 1;
}

void TfrmKrDocument::UpdateButtons()
{
    const bool selected = SelectedEntry() >= 0;
    FAddDebitButton->setEnabled(FCanEdit);
    FAddCreditButton->setEnabled(FCanEdit);
    // Stays available in a read-only window, where EditEntry opens the posting for viewing.
    FEditButton->setEnabled(selected);
    FDeleteButton->setEnabled(FCanEdit && selected);
}

bool TfrmKrDocument::AddEntry(TKrSide ASide)
{
    if (!FCanEdit)
        return false;
    TKrEntry e;
    e.Side = ASide;
    // Proposes the amount that would balance the document. With Wn 123.00 and Ma 100.00, d is
    // 23.00: a new Ma posting starts at 23.00, while a new Wn posting starts without an amount.
    const Currency d = FDocument.DebitTotal() - FDocument.CreditTotal();
    if (ASide == ksDebit && d < Currency())
        e.Amount = -d;
    else if (ASide == ksCredit && d > Currency())
        e.Amount = d;
    // Currency, rate and description are taken from the fields as a first proposal; the amount in
    // currency is left for the user to enter.
    const QString currency = KrDocForeignCurrency(FCurrency->text());
    if (!currency.isEmpty()) {
        e.CurrencyCode = currency;
        e.Rate = FRate->AsDouble();
    }
    e.Description = FDescription->text().trimmed();
    if (!FEntryEditor || !FEntryEditor(e))
        return false;
    e.Lp = static_cast<int>(FDocument.Entries.size()) + 1;
    // The posting stays in the window even if storing fails. The return value tells whether it
    // reached the draft, and FUnstored remembers that it did not.
    FDocument.Entries << e;
    const bool stored = StoreDraft();
    ShowEntries(static_cast<int>(FDocument.Entries.size()));
    return stored;
}

bool TfrmKrDocument::EditEntry()
{
    const int index = SelectedEntry();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz zapis na liście."), true);
        return false;
    }
    TKrEntry e = FDocument.Entries[index];
    // FCanEdit is tested after the editor has run, so a read-only document can still show its
    // postings while the result is ignored.
    if (!FEntryEditor || !FEntryEditor(e) || !FCanEdit)
        return false;
    FDocument.Entries[index] = e;
    const bool stored = StoreDraft();
    ShowEntries(index + 1);
    return stored;
}

bool TfrmKrDocument::DeleteEntry()
{
    const int index = SelectedEntry();
    if (!FCanEdit || index < 0)
        return false;
    FDocument.Entries.removeAt(index);
    // Renumbered here as well, because StoreDraft numbers only its own copy and FDocument would
    // keep a gap if storing failed.
    for (int i = 0; i < FDocument.Entries.size(); ++i)
        FDocument.Entries[i].Lp = i + 1;
    const bool stored = StoreDraft();
    // Keeps the selection at the same position where possible: deleting row 2 of 3 selects the new
    // row 2, deleting row 3 of 3 also gives min(3, 2) = 2, and deleting the last remaining row
    // gives 0, no selection.
    ShowEntries(std::min(index + 1, static_cast<int>(FDocument.Entries.size())));
    return stored;
}

bool TfrmKrDocument::CommitDraft()
{
    // Storing first brings in whatever the fields hold now and any change that failed to store
    // earlier. If it fails, nothing is committed.
    if (!FCanEdit || FOutcome != kfoNone || !StoreDraft())
        return false;
    try {
        FSavedId = FDrafts->Commit(FInfo.Id);
    } catch (const EDocumentDraftValidation& e) {
        SetStatus(KrDocOneLine(e.Errors), true);
        return false;
    } catch (const EDocumentDraftError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const std::exception& e) {
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    // Set before the document is read back: the draft is finished at this point, even if that
    // reading raises an error.
    FOutcome = kfoSaved;
    FDocument = FRepository->GetDocument(FSavedId);
    return true;
}

bool TfrmKrDocument::Save()
{
    if (!CommitDraft())
        return false;
    // Reaches CanCloseForm, which lets the window go without a question because FOutcome is
    // already kfoSaved.
    done(QDialog::Accepted);
    return true;
}

bool TfrmKrDocument::SaveAndApprove()
{
    if (!FCanApprove || !CommitDraft())
        return false;
    QString text;
    try {
        // Approval is a second step after a completed commit, so its failure does not undo the
        // save. Errors of the two types caught below lead back to editing; others pass on with the
        // outcome still kfoSaved.
        FRepository->Approve(FSavedId, FAccess.UserName);
        FOutcome = kfoApproved;
        FDocument = FRepository->GetDocument(FSavedId);
        done(QDialog::Accepted);
        return true;
    } catch (const EKrError& e) {
        text = e.Message();
    } catch (const ECompanyError& e) {
        text = e.Message();
    }
    // The document stays in the buffer; editing goes on in a fresh working copy of it.
    text = QStringLiteral("Zapisano dokument w buforze, ale nie można go zatwierdzić: ") + text;
    // StoreDraft and CommitDraft refuse to work with any other outcome, so editing could not go on
    // without this reset.
    FOutcome = kfoNone;
    try {
        // The commit has used up the earlier draft; FInfo must name the new one before anything is
        // loaded or stored.
        FInfo = FDrafts->BeginEdit(FSavedId);
        FDocument = FDefinition->Load(*FDrafts, FInfo);
        FUnstored = false;
        FLoading = true;
        ShowHeader();
        FLoading = false;
        ShowEntries(0);
    } catch (const EDocumentDraftError& e) {
        // The failure may come between the two assignments above, and a flag left set would make
        // HeaderEdited ignore all later edits.
        FLoading = false;
        text += QLatin1Char(' ') + e.Message();
    }
    SetStatus(text, true);
    return false;
}

// Ends the draft but leaves the window open: DiscardChanges closes it through done, while
// CanCloseForm calls this when closing is already under way.
bool TfrmKrDocument::DiscardDraft()
{
    if (!FCanEdit || FOutcome != kfoNone)
        return false;
    try {
        FDrafts->Discard(FInfo.Id);
    } catch (const EDocumentDraftError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FOutcome = kfoDiscarded;
    return true;
}

bool TfrmKrDocument::DiscardChanges()
{
    if (!DiscardDraft())
        return false;
    // The outcome is kfoDiscarded by now, so CanCloseForm agrees at once and does not ask about
    // changes.
    done(QDialog::Rejected);
    return true;
}

void TfrmKrDocument::AskDiscard()
{
    if (Confirm(QStringLiteral("Odrzucić wszystkie niezapisane zmiany? Dokument zostanie bez zmian."),
                QStringLiteral("Odrzucenie zmian"), false, QStringLiteral("Odrzuć zmiany")))
        DiscardChanges();
}

bool TfrmKrDocument::CanCloseForm()
{
    if (!FCanEdit || FOutcome != kfoNone)
        return true;
    // A header that still differs means an earlier store failed, so it is tried once more. The
    // result need not be tested, since FUnstored records a failure.
    if (HeaderChanged())
        StoreDraft();
    try {
        // The mark of a change is kept with the draft, so the info held since the window opened
        // could still say "unchanged".
        FInfo = FDrafts->Get(FInfo.Id);
    } catch (const EDocumentDraftError&) {
        return true; // the working copy is gone: nothing left to decide
    }
    // A draft nobody changed is removed without a question, so merely opening a document leaves
    // nothing on the list of unfinished ones.
    if (!FInfo.Changed && !FUnstored)
        return DiscardDraft();
    const int answer = FCloseQuestion ? FCloseQuestion() : mrCancel;
    // Saving and discarding return their own success, so a failed commit, for example of an
    // unbalanced document, keeps the window open with its message. Keeping the draft only sets the
    // outcome.
    switch (answer) {
    case mrOk: FOutcome = kfoKeptDraft; return true;
    case mrYes: return CommitDraft();
    case mrNo: return DiscardDraft();
    default: return false;
    }
}

// QDialog sends accept and reject through here, so all these ways of closing meet the same
// question. If the user saves from that question, AResult stays as it was, which is why
// ExecuteDraft reads FOutcome.
void TfrmKrDocument::done(int AResult)
{
    if (CanCloseForm())
        TAppCodeForm::done(AResult);
}

bool TfrmKrDocument::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Qt sends ShortcutOverride before the key press; accepting it claims the key for the grid, so
    // a shortcut does not take it. The posting is added on KeyPress alone, otherwise one stroke
    // would add two.
    if (AWatched == FView->Table() && (AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // The keypad modifier is masked out, so Insert on the numeric keypad works too, while
        // Shift together with Ctrl or Alt does not match.
        if (key->key() == Qt::Key_Insert && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
            AEvent->accept();
            if (AEvent->type() == QEvent::KeyPress)
                AddEntry(ksCredit);
            return true;
        }
    }
    return TAppCodeForm::eventFilter(AWatched, AEvent);
}
