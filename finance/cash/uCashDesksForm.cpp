/*
 * Shows the cash desks of a company in a list window and edits one desk in an entry window. The
 * list keeps the desks it read in FDesks and hands a copy of the chosen or new one to Editor,
 * which by default runs the entry window. There Save() builds a desk from the controls and writes
 * it through the repository, and Execute() hands the stored desk back to the caller. The list then
 * reads everything again, so its rows come from the store and not from the edited copy. Deleting
 * skips the entry window: it goes from the list to the repository after a question.
 */
#include "finance/cash/uCashDesksForm.h"

#include "finance/cash/uCashDeskRepository.h"
#include "finance/cash/uCashDeskUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace {

// The values after cdcId follow the order of the column calls in the list's constructor; a column
// added or moved there must be moved here too, or LoadRecords writes values under the wrong
// heading.
enum TCashDeskColumn { cdcId, cdcSymbol, cdcName, cdcCurrency, cdcOpening, cdcOpeningBalance, cdcToday, cdcClosedUntil, cdcActive };

const QString kCashDesksTitle = QStringLiteral("Kasy gotówkowe");
// Help for the user alone: the patterns typed in are judged by Validate(), called from
// UpdateExample().
const QString kCashPatternHint = QStringLiteral("Znaczniki: {NR} - numer kolejny (wymagany), {RRRR} / {RR} - rok (wymagany), {MM} - miesiąc "
                                                "(wymagany przy numeracji miesięcznej), {SYMBOL} - symbol kasy.");

QString DeskSavedText(const TCashDesk& ADesk)
{
    return QStringLiteral("Zapisano kasę ") + ADesk.DisplayText() + u'.';
}

} // namespace

// The repository, the rights and the day are set before the first LoadData(0), because filling the
// rows and enabling the buttons read them.
TfrmCashDesks::TfrmCashDesks(QWidget* AOwner, TCashDeskRepository* ARepository, const TCompany& ACompany, const TCashDeskAccess& AAccess,
                             TDateTime AToday)
    : TAppRecordListForm(AOwner, kCashDesksTitle, CompanyCaption(ACompany))
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Lista kas wymaga repozytorium kasy gotówkowej."));
    FRepository = ARepository;
    FCompany = ACompany;
    FAccess = AAccess;
    // The time of day is dropped, and a day of 0 or below means the current date. LoadRecords uses
    // this one day for the balance column as long as the window lives.
    FToday = AToday > 0 ? DateOf(AToday) : Date();
    // The day is captured by value, so the clock answers with the same day as FToday even if the
    // window stays open past midnight.
    Clock() = [today = FToday] { return today; };
    resize(960, 480);

    FAddButton = AddButton(Tools(), QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddDesk(); });
    FEditButton = AddButton(Tools(), QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditDesk(); });
    FDeleteButton = AddButton(Tools(), QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteDesk(); });
    AddButton(Tools(), QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(0); });
    TGridTableView* view = AddListGrid(260);
    Body()->SetItemStretch(view, 1);
    AddGridColumn(view, QStringLiteral("Symbol"), TGridValueType::String, 70);
    AddGridColumn(view, QStringLiteral("Nazwa"), TGridValueType::String, 200);
    AddGridColumn(view, QStringLiteral("Waluta"), TGridValueType::String, 60);
    AddGridDateColumn(view, QStringLiteral("Początek ewidencji"), 100);
    TGridColumn* opening = AddGridColumn(view, QStringLiteral("Stan początkowy"), TGridValueType::Currency, 110);
    SetColumnDisplayFormat(opening, QStringLiteral(",0.00"));
    // Desks may differ in currency, so a sum down the column would have no meaning: 100 PLN and 50
    // EUR are not 150 of either. The same holds for today's balance below.
    ExcludeFromAutoSummary(opening);
    TGridColumn* today = AddGridColumn(view, QStringLiteral("Stan na dziś"), TGridValueType::Currency, 110);
    SetColumnDisplayFormat(today, QStringLiteral(",0.00"));
    ExcludeFromAutoSummary(today);
    AddGridDateColumn(view, QStringLiteral("Zamknięte do"), 100);
    AddGridColumn(view, QStringLiteral("Aktywna"), TGridValueType::String, 70);
    AddListSummary();
    FinishList(cdcName, [this] { EditDesk(); }, [this] { DeleteDesk(); });

    // Editor and Confirm are members that can be replaced, for instance to run the list without
    // dialogs. The id tells which right applies: a desk with id 0 is new and needs CanAdd(), a
    // stored one needs CanEdit(). Without the right the window still opens, but for viewing.
    Editor = [this](TCashDesk& ADesk) {
        return TfrmCashDesk::Execute(FRepository, FCompany, ADesk, FAccess.UserName, ADesk.Id != 0 ? FAccess.CanEdit() : FAccess.CanAdd());
    };
    // The leading :: is needed: inside the class the plain name Confirm means the member being
    // assigned here.
    Confirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, kCashDesksTitle, false, QStringLiteral("Usuń")); };

    if (!FAccess.CanAdd() && !FAccess.CanEdit())
        SetStatus(QStringLiteral("Tylko podgląd - zmiany kas wymagają prawa „Kasa gotówkowa”."), false);
    LoadData(0);
}

void TfrmCashDesks::Execute(TCashDeskRepository* ARepository, const TCompany& ACompany, const TCashDeskAccess& AAccess)
{
    TfrmCashDesks form(nullptr, ARepository, ACompany, AAccess);
    form.exec();
}

// Row r shows FDesks[r], and EditDesk and DeleteDesk index FDesks by the selected row, so the list
// and the grid must be filled together. Inactive desks are read too. The balance and the last
// closed day are asked from the repository for each desk, which makes two more calls a row.
void TfrmCashDesks::LoadRecords(int)
{
    FDesks = FRepository->GetDesks(false);
    int active = 0;
    FillRows([this, &active](int ARow) {
        const TCashDesk& d = FDesks.at(ARow);
        if (d.Active)
            ++active;
        TGridTableView* view = View();
        SetGridValue(view, ARow, cdcSymbol, d.Symbol);
        SetGridValue(view, ARow, cdcName, d.Name);
        SetGridValue(view, ARow, cdcCurrency, d.NormalizedCurrency());
        SetGridDate(view, ARow, cdcOpening, d.OpeningDate);
        SetGridValue(view, ARow, cdcOpeningBalance, QVariant::fromValue(d.OpeningBalance));
        SetGridValue(view, ARow, cdcToday, QVariant::fromValue(FRepository->BalanceAt(d.Id, FToday)));
        SetGridDate(view, ARow, cdcClosedUntil, FRepository->ClosedUntil(d.Id));
        SetGridValue(view, ARow, cdcActive, d.Active ? QStringLiteral("tak") : QStringLiteral("nie"));
    });
    const QString summary = Format(QStringLiteral("Kas: %d, aktywnych: %d."), static_cast<int>(FDesks.size()), active);
    SummaryLabel()->setText(summary);
    SummaryLabel()->setToolTip(summary);
}

// Editing needs a selected row but no right, because the entry window opens read-only for a user
// who may not change desks. Deleting needs both the right and a row.
void TfrmCashDesks::UpdateActions()
{
    const bool focused = SelectedRow() >= 0;
    SetControlEnabled(FAddButton, FAccess.CanAdd());
    SetControlEnabled(FEditButton, focused);
    SetControlEnabled(FDeleteButton, FAccess.CanDelete() && focused);
}

bool TfrmCashDesks::AddDesk()
{
    if (!FAccess.CanAdd())
        return false;
    TCashDesk desk = TCashDesk::NewDesk(FCompany.Id, FToday);
    // The first desk keeps the name and symbol proposed by NewDesk(). FDesks holds inactive desks
    // as well, so one inactive desk is enough to clear the proposal.
    if (!FDesks.isEmpty()) {
        // Another desk needs a name and symbol of its own.
        desk.Name.clear();
        desk.Symbol.clear();
    }
    // An Editor that answers true but leaves the id at 0 does not count as a save, since a stored
    // desk has an id. An empty Editor counts as a refusal.
    const bool saved = Editor && Editor(desk) && desk.Id != 0;
    // The list is read again after a cancelled entry too; the id passed is that of the new desk
    // once it is stored. The status text follows the reload, so it is the last one written.
    LoadData(desk.Id);
    if (saved)
        SetStatus(DeskSavedText(desk), false);
    return saved;
}

bool TfrmCashDesks::EditDesk()
{
    const int row = SelectedRow();
    if (row < 0) {
        SetStatus(QStringLiteral("Zaznacz kasę na liście."), true);
        return false;
    }
    // A copy is edited, so a cancelled entry leaves FDesks as it was, and the desk stays valid
    // when LoadData fills the list anew.
    TCashDesk desk = FDesks.at(row);
    const bool saved = Editor && Editor(desk);
    LoadData(desk.Id);
    if (saved)
        SetStatus(DeskSavedText(desk), false);
    return saved;
}

bool TfrmCashDesks::DeleteDesk()
{
    const int row = SelectedRow();
    // FinishList was given this method as well as the button, so the right and the selection are
    // tested here and not left to the button's enabled state.
    if (!FAccess.CanDelete() || row < 0)
        return false;
    // The copy outlives LoadData(0), which replaces FDesks; the closing message still needs the
    // desk's text.
    const TCashDesk desk = FDesks.at(row);
    if (!Confirm || !Confirm(Format(QStringLiteral("Usunąć kasę %s?"), desk.DisplayText())))
        return false;
    // A refusal by the store, such as an ECashDeskError, is shown in the status line and the list
    // stays as it is. An error HandleCashError does not know is rethrown unchanged.
    try {
        FRepository->DeleteDesk(desk.Id);
    } catch (const std::exception& e) {
        if (HandleCashError(this, e))
            return false;
        throw;
    }
    LoadData(0);
    SetStatus(QStringLiteral("Usunięto kasę ") + desk.DisplayText() + u'.', false);
    return true;
}

// Builds the controls, fills them from ADesk, locks what may not change and connects the signals
// last. UpdateExample() reads nearly every control through EditedDesk(), so it must not run before
// they all exist and hold their values.
TfrmCashDesk::TfrmCashDesk(QWidget* AOwner, TCashDeskRepository* ARepository, const TCompany& ACompany, const TCashDesk& ADesk,
                           const QString& AUserName, bool ACanEdit)
    : TAppCodeForm(AOwner, ADesk.Id != 0 ? QStringLiteral("Kasa ") + ADesk.DisplayText() : QStringLiteral("Nowa kasa"))
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno kasy wymaga repozytorium kasy gotówkowej."));
    FRepository = ARepository;
    FDesk = ADesk;
    FUserName = AUserName;
    FCanEdit = ACanEdit;
    EnsureAppTheme();
    const QString title = ADesk.Id != 0 ? QStringLiteral("Kasa ") + ADesk.DisplayText() : QStringLiteral("Nowa kasa");
    SetTitle(title, CompanyCaption(ACompany));
    setWindowTitle(title);
    resize(680, height());

    TLayoutGroup* desk = AddGroup(Body(), QStringLiteral("Kasa"));
    TLayoutGroup* row1 = AddPanel(desk, TLayoutDirection::Horizontal);
    FSymbol = AddText(row1, QStringLiteral("Symbol:"), 10, 90);
    FName = AddText(row1, QStringLiteral("Nazwa:"), 60);
    TLayoutGroup* row2 = AddPanel(desk, TLayoutDirection::Horizontal);
    FCurrency = AddCombo(row2, QStringLiteral("Waluta:"),
                         {QStringLiteral("PLN"), QStringLiteral("EUR"), QStringLiteral("USD"), QStringLiteral("GBP"), QStringLiteral("CHF"),
                          QStringLiteral("CZK"), QStringLiteral("SEK"), QStringLiteral("NOK"), QStringLiteral("DKK")},
                         90);
    // Must come before setCurrentText() below: an editable combo takes a text that is not in its
    // list, so a desk kept in HUF shows its own currency instead of the first entry.
    FCurrency->setEditable(true);
    FActive = AddCheck(row2, QStringLiteral("Aktywna (dostępna dla nowych dowodów)"));

    TLayoutGroup* records = AddGroup(Body(), QStringLiteral("Ewidencja (zmiana tylko przed pierwszym raportem kasowym)"), TLayoutDirection::Horizontal);
    FOpeningDate = AddDate(records, QStringLiteral("Dzień rozpoczęcia:"));
    FOpeningBalance = AddNumber(records, QStringLiteral("Stan początkowy:"), 2, 130);

    TLayoutGroup* numbers = AddGroup(Body(), QStringLiteral("Numeracja dowodów i raportów"));
    TLayoutGroup* row3 = AddPanel(numbers, TLayoutDirection::Horizontal);
    FReceiptPattern = AddText(row3, QStringLiteral("KP:"), 60);
    FPaymentPattern = AddText(row3, QStringLiteral("KW:"), 60);
    TLayoutGroup* row4 = AddPanel(numbers, TLayoutDirection::Horizontal);
    FReportPattern = AddText(row4, QStringLiteral("Raport:"), 60);
    // The entries must stand in the order of the enum's numeric values, because the index is cast
    // to TCashNumberingPeriod and back. The report period below works the same way.
    FNumbering = AddCombo(row4, QStringLiteral("Numeracja:"),
                          {CashNumberingPeriodCaption(cnpYear), CashNumberingPeriodCaption(cnpMonth)}, 110);
    FReportPeriod = AddCombo(row4, QStringLiteral("Okres raportu:"),
                             {CashReportPeriodCaption(crpDay), CashReportPeriodCaption(crpWeek), CashReportPeriodCaption(crpMonth)}, 110);
    FExample = AddLabel(numbers, QString(), true);
    FNotes = AddMemo(Body(), QStringLiteral("Uwagi:"), 40);
    FReceiptPattern->setToolTip(kCashPatternHint);
    FPaymentPattern->setToolTip(kCashPatternHint);
    FReportPattern->setToolTip(QStringLiteral("Numeracja raportów kasowych - roczna (rok końca raportu). ") + kCashPatternHint);

    // Without the right there is no Save button, and closing gives mrCancel, so Execute() returns
    // false and the caller's desk stays untouched.
    if (FCanEdit) {
        AddEntryFooter(true, [this] { return Save(); });
    } else {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    }

    FSymbol->setText(ADesk.Symbol);
    FName->setText(ADesk.Name);
    FCurrency->setCurrentText(ADesk.NormalizedCurrency());
    FActive->setChecked(ADesk.Active);
    SetDateEditValue(FOpeningDate, ADesk.OpeningDate);
    FOpeningBalance->SetValue(ADesk.OpeningBalance.ToDouble());
    FReceiptPattern->setText(ADesk.ReceiptPattern);
    FPaymentPattern->setText(ADesk.PaymentPattern);
    FReportPattern->setText(ADesk.ReportPattern);
    FNumbering->setCurrentIndex(static_cast<int>(ADesk.NumberingPeriod));
    FReportPeriod->setCurrentIndex(static_cast<int>(ADesk.ReportPeriod));
    FNotes->setPlainText(ADesk.Notes);

    // A new desk has id 0 and is not looked up. The two answers lock different fields: with
    // documents but no report the currency is fixed, while the opening day and balance can still
    // be changed.
    const bool hasDocuments = ADesk.Id != 0 && FRepository->DeskHasDocuments(ADesk.Id);
    const bool hasReports = ADesk.Id != 0 && FRepository->DeskHasReports(ADesk.Id);
    for (QWidget* w : std::initializer_list<QWidget*>{FSymbol, FName, FActive, FReceiptPattern, FPaymentPattern, FReportPattern, FNumbering,
                                                      FReportPeriod, FNotes})
        SetControlEnabled(w, FCanEdit);
    SetControlEnabled(FCurrency, FCanEdit && !hasDocuments);
    SetControlEnabled(FOpeningDate, FCanEdit && !hasReports);
    SetControlEnabled(FOpeningBalance, FCanEdit && !hasReports);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd kasy - zmiany wymagają prawa „Kasa gotówkowa”."), false);
    else if (hasReports)
        SetStatus(QStringLiteral("Kasa ma raporty kasowe - dnia rozpoczęcia i stanu początkowego nie można już zmienić."), false);

    for (QLineEdit* e : {FSymbol, FReceiptPattern, FPaymentPattern, FReportPattern})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateExample(); });
    // The name is not part of the example, but the same line shows the answer of Validate(), which
    // gets the whole desk.
    connect(FName, &QLineEdit::textChanged, this, [this] { UpdateExample(); });
    connect(FNumbering, &QComboBox::currentIndexChanged, this, [this] { UpdateExample(); });
    UpdateExample();
}

// ADesk is replaced after an accepted save and then carries what SaveDesk() left in it, including
// the id AddDesk looks at.
bool TfrmCashDesk::Execute(TCashDeskRepository* ARepository, const TCompany& ACompany, TCashDesk& ADesk, const QString& AUserName, bool ACanEdit)
{
    TfrmCashDesk form(nullptr, ARepository, ACompany, ADesk, AUserName, ACanEdit);
    if (form.exec() != QDialog::Accepted)
        return false;
    ADesk = form.Desk();
    return true;
}

TCashDesk TfrmCashDesk::EditedDesk() const
{
    // Starting from FDesk keeps the fields that have no control here, such as the id; a desk built
    // from nothing would be saved as a new one.
    TCashDesk d = FDesk;
    d.Symbol = FSymbol->text().trimmed().toUpper();
    d.Name = FName->text().trimmed();
    d.CurrencyCode = FCurrency->currentText().trimmed().toUpper();
    d.Active = FActive->isChecked();
    d.OpeningDate = DateEditValue(FOpeningDate);
    d.OpeningBalance = FOpeningBalance->AsCurrency().Round(2);
    d.ReceiptPattern = FReceiptPattern->text().trimmed();
    d.PaymentPattern = FPaymentPattern->text().trimmed();
    d.ReportPattern = FReportPattern->text().trimmed();
    // An index of -1 means no entry is chosen; the period of FDesk then stays instead of a cast to
    // a value outside the enum.
    if (FNumbering->currentIndex() >= 0)
        d.NumberingPeriod = static_cast<TCashNumberingPeriod>(FNumbering->currentIndex());
    if (FReportPeriod->currentIndex() >= 0)
        d.ReportPeriod = static_cast<TCashReportPeriod>(FReportPeriod->currentIndex());
    d.Notes = FNotes->toPlainText();
    return d;
}

void TfrmCashDesk::UpdateExample()
{
    const TCashDesk d = EditedDesk();
    // A non-empty answer is the reason the desk is not valid and takes the place of the example.
    // Otherwise the three patterns are rendered with number 1 and the current date, so no counter
    // is touched.
    QString text = d.Validate();
    if (text.isEmpty()) {
        const TDateTime today = Date();
        text = Format(QStringLiteral("Przykład: %s, %s, raport %s."), RenderCashNumber(d.ReceiptPattern, d.Symbol, today, 1),
                      RenderCashNumber(d.PaymentPattern, d.Symbol, today, 1), RenderCashNumber(d.ReportPattern, d.Symbol, today, 1));
    }
    FExample->setText(text);
    FExample->setToolTip(text);
}

bool TfrmCashDesk::Save()
{
    if (!FCanEdit)
        return false;
    // SaveDesk() may change the desk it gets, so it works on a local copy and FDesk takes it over
    // after success. A failed save of a new desk leaves the id in FDesk at 0, and the next try is
    // again an addition.
    TCashDesk d = EditedDesk();
    try {
        FRepository->SaveDesk(d, FUserName);
    } catch (const std::exception& e) {
        if (HandleCashError(this, e))
            return false;
        throw;
    }
    FDesk = d;
    return true;
}
