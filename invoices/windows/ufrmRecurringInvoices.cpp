/*
 * Manages the templates of recurring invoices for one company and opens the list of invoices due.
 * LoadTemplates reads all templates into FItems and redraws the grid; the actions take an index
 * into FItems, work on the repository by template id and then load again, so the list is not
 * patched by hand. Editing, the due list, the clock and the question are function members that can
 * be replaced. The e-mail and KSeF services are only kept here and passed to the due window when
 * it opens.
 */
#include "invoices/windows/ufrmRecurringInvoices.h"

#include "invoices/windows/ufrmRecurringTemplate.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"

#include <QPushButton>
#include <QTableView>

namespace {

enum TRecurringInvoicesColumn : int {
    // Must follow the order in which the constructor adds the columns. ricId is the first,
    // zero-width column, and it links a grid row to its template: selection and focus go through
    // this id.
    ricId, ricName, ricBuyer, ricSource, ricSchedule, ricNext, ricPeriodFrom, ricPeriodTo, ricLast, ricCount, ricNet, ricGross,
    ricCurrency, ricKsef, ricEmail, ricState
};

QString RecurringListYesNo(bool AValue)
{
    return AValue ? QStringLiteral("tak") : QStringLiteral("nie");
}

} // namespace

TfrmRecurringInvoices::TfrmRecurringInvoices(QWidget* AOwner, TInvoiceRepository* ARepository, const TCompany& ACompany, bool ACanEdit,
                                             const QString& AUserName)
    : TAppCodeForm(AOwner, QStringLiteral("Faktury cykliczne")), FInvoices(ARepository), FCompany(ACompany), FCanEdit(ACanEdit),
      FUserName(AUserName)
{
    // Checked before the recurring repository is built on it. The pointer is borrowed, so the
    // invoice repository must outlive this window.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Faktury cykliczne wymagają repozytorium faktur."));
    FRecurring = std::make_unique<TRecurringInvoiceRepository>(FInvoices);
    FClock = [] { return Now(); };
    // The lambda reads the edit right, the user and today when it is called, not now, so a clock
    // replaced later still counts. The saved template's id comes back through ASavedId.
    FTemplateEditor = [this](const TRecurringTemplate& ATemplate, int& ASavedId) {
        return TfrmRecurringTemplate::Execute(FRecurring.get(), ATemplate, FCanEdit, FUserName, Today(), ASavedId);
    };
    FDueEditor = [this] {
        // ConfigureDue is handed over as a callback because the due window is created inside
        // Execute; it runs there before the list is loaded and shown.
        TfrmRecurringDue::Execute(FInvoices, FCompany, FCanEdit, FUserName, [this](TfrmRecurringDue* AForm) { ConfigureDue(AForm); });
    };
    FConfirm = [](const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYesCaption) {
        return ::Confirm(AMessage, ATitle, ADefaultYes, AYesCaption);
    };
    SetTitle(QStringLiteral("Faktury cykliczne"), Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()));

    resize(1000, 520);
    TLayoutGroup* row1 = AddPanel(Body(), TLayoutDirection::Horizontal);
    FNewButton = AddButton(row1, QStringLiteral("Nowy szablon"), TAppIcon::aiAdd, [this] { NewTemplate(); });
    FEditButton = AddButton(row1, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditTemplate(SelectedIndex()); });
    // Wide enough for either caption.
    FActiveButton = AddButton(row1, QStringLiteral("Wstrzymaj"), TAppIcon::aiCancel, [this] { ToggleActive(SelectedIndex()); },
                              fontMetrics().horizontalAdvance(QStringLiteral("Wstrzymaj")) + 64);
    FDeleteButton = AddButton(row1, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteClick(); });
    FDueButton = AddButton(row1, QStringLiteral("Do wystawienia..."), TAppIcon::aiOkAll, [this] { OpenDue(); });
    FDueButton->setToolTip(
        QStringLiteral("Faktury cykliczne do wystawienia na wybrany dzień (także zaległe) - wystawienie zaznaczonych"));
    TLayoutGroup* row2 = AddPanel(Body(), TLayoutDirection::Horizontal);

    FView = AddGrid(Body(), 340);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Nabywca"), TGridValueType::String, 180);
    AddGridColumn(FView, QStringLiteral("Faktura wzorcowa"), TGridValueType::String, 120);
    AddGridColumn(FView, QStringLiteral("Harmonogram"), TGridValueType::String, 200);
    AddGridDateColumn(FView, QStringLiteral("Następne wystawienie"), 145); // wide enough for the caption
    AddGridDateColumn(FView, QStringLiteral("Okres od"), 90);
    AddGridDateColumn(FView, QStringLiteral("Okres do"), 90);
    AddGridDateColumn(FView, QStringLiteral("Ostatnie wystawienie"), 145);
    AddGridColumn(FView, QStringLiteral("Liczba faktur"), TGridValueType::Integer, 90);
    AddGridAmountColumn(FView, QStringLiteral("Netto"), 90);
    AddGridAmountColumn(FView, QStringLiteral("Brutto"), 100);
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("KSeF"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("E-mail"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 90);
    SetGridStretchColumn(FView, ricName);
    FGridSearch = new TAppGridSearch(this, row2, {FView}, 220);
    // Gives the grid the same edit action as the button; the two empty places bind no action.
    BindGridActions(FView, {[this] { EditTemplate(SelectedIndex()); }, nullptr, nullptr});
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    UpdateButtons();
}

TfrmRecurringInvoices::~TfrmRecurringInvoices()
{
    FRecurring.reset();
}

// The templates are loaded before the dialog opens; the constructor alone leaves the grid empty.
void TfrmRecurringInvoices::Execute(TInvoiceRepository* ARepository, const TCompany& ACompany, bool ACanEdit, const QString& AUserName)
{
    TfrmRecurringInvoices form(nullptr, ARepository, ACompany, ACanEdit, AUserName);
    form.LoadTemplates(0);
    form.exec();
}

// Stored for ConfigureDue; nothing is sent from this window. The outbox is not owned and must
// outlive the window.
void TfrmRecurringInvoices::EnableKsef(TInvoiceKsefOutbox* AOutbox, const QString& AEnvironmentCode,
                                       const TKsefGatewayFactory& AGatewayFactory)
{
    FKsefOutbox = AOutbox;
    FKsefEnvironment = AEnvironmentCode;
    FKsefGateway = AGatewayFactory;
}

// The date part alone, so that a due date equal to today compares as reached at any hour. An empty
// clock falls back to the system time.
TDateTime TfrmRecurringInvoices::Today() const
{
    return DateOf(FClock ? FClock() : Now());
}

// The first matching reason wins: a source invoice that is not issued, then a schedule with no
// next date (0), and only then the active flag. A paused template whose schedule has run out is
// therefore shown as "zakończony", not "wstrzymany".
QString TfrmRecurringInvoices::StateText(const TRecurringTemplateItem& AItem)
{
    if (AItem.SourceState != TInvoiceState::isIssued)
        return QStringLiteral("faktura wzorcowa ") + InvoiceStateName(AItem.SourceState).toLower();
    if (AItem.Next.IssueDate == 0)
        return QStringLiteral("zakończony");
    return AItem.Template.Active ? QStringLiteral("aktywny") : QStringLiteral("wstrzymany");
}

void TfrmRecurringInvoices::LoadTemplates(int ASelectId)
{
    // The focused id is read before the grid is refilled, so ASelectId 0 means "stay on the same
    // template". Afterwards the row is found by id, because its position may have changed.
    const int selectId = ASelectId != 0 ? ASelectId : FocusedGridInt(FView, ricId);
    FItems = FRecurring->List();
    SetGridRowCount(FView, static_cast<int>(FItems.size()));
    for (int i = 0; i < FItems.size(); ++i) {
        const TRecurringTemplateItem& item = FItems.at(i);
        SetGridValue(FView, i, ricId, item.Template.Id);
        SetGridValue(FView, i, ricName, item.Template.Name);
        SetGridValue(FView, i, ricBuyer, item.BuyerName);
        SetGridValue(FView, i, ricSource, item.SourceNumber);
        SetGridValue(FView, i, ricSchedule, TRecurringSchedule::Describe(item.Template));
        SetGridDate(FView, i, ricNext, item.Next.IssueDate);
        SetGridDate(FView, i, ricPeriodFrom, item.Next.PeriodFrom);
        SetGridDate(FView, i, ricPeriodTo, item.Next.PeriodTo);
        SetGridDate(FView, i, ricLast, item.LastIssueDate);
        SetGridValue(FView, i, ricCount, item.IssuedCount);
        SetGridValue(FView, i, ricNet, QVariant::fromValue(item.TotalNet));
        SetGridValue(FView, i, ricGross, QVariant::fromValue(item.TotalGross));
        SetGridValue(FView, i, ricCurrency, item.CurrencyCode);
        SetGridValue(FView, i, ricKsef, RecurringListYesNo(item.Template.SendKsef));
        SetGridValue(FView, i, ricEmail, RecurringListYesNo(item.Template.SendEmail));
        SetGridValue(FView, i, ricState, StateText(item));
    }
    // The first template gets the focus when there was no id to look for or it is no longer in the
    // list, for example after a deletion. An empty list is left without a focused row.
    if ((selectId == 0 || !LocateGridRow(FView, selectId, ricId)) && !FItems.isEmpty())
        LocateGridRow(FView, FItems.first().Template.Id, ricId);
    UpdateButtons();
    // Counts templates, not invoices: one with several overdue periods has a single Next date and
    // adds 1. With today 12 March, a Next date of 10 March counts and 15 March does not; paused
    // templates, finished ones and those whose source invoice is not issued are left out.
    int due = 0;
    for (const TRecurringTemplateItem& item : FItems)
        if (item.Template.Active && item.SourceState == TInvoiceState::isIssued && item.Next.IssueDate != 0
            && DateOf(item.Next.IssueDate) <= Today())
            ++due;
    // With nothing due the status is left as it was. Callers that report their own result set it
    // after loading, otherwise this text would replace theirs.
    if (due > 0)
        SetStatus(Format(QStringLiteral("Szablony z fakturami do wystawienia (także zaległymi): %d - „Do wystawienia...”."), due));
}

// The focused row only shows that something is selected; the index is looked up in FItems by the
// id in the row, so it does not rely on the grid and the list having the same order. Gives -1 when
// nothing usable is focused.
int TfrmRecurringInvoices::SelectedIndex() const
{
    if (FocusedGridRow(FView) < 0)
        return -1;
    const int id = FocusedGridInt(FView, ricId);
    const int index = IndexOfRecurringTemplate(FItems, id);
    return id != 0 ? index : -1;
}

// Hands out a copy on purpose: the actions load the list again while they still need the old name,
// id and state, and a reference into FItems would not survive that.
bool TfrmRecurringInvoices::TryGetItem(int AIndex, TRecurringTemplateItem& AItem) const
{
    if (AIndex < 0 || AIndex >= FItems.size())
        return false;
    AItem = FItems.at(AIndex);
    return true;
}

void TfrmRecurringInvoices::UpdateButtons()
{
    TRecurringTemplateItem item;
    const bool selected = TryGetItem(SelectedIndex(), item);
    SetControlEnabled(FNewButton, FCanEdit);
    // Available without the edit right too, since the editor is given that right and the user can
    // at least open the template.
    SetControlEnabled(FEditButton, selected);
    // The caption names what a click would do: "Wznów" for a paused template, otherwise
    // "Wstrzymaj", also when nothing is selected.
    FActiveButton->setText(selected && !item.Template.Active ? QStringLiteral("Wznów") : QStringLiteral("Wstrzymaj"));
    SetControlEnabled(FActiveButton, FCanEdit && selected);
    SetControlEnabled(FDeleteButton, FCanEdit && selected);
    SetControlEnabled(FDueButton, true);
}

// Opens the editor on a proposal: monthly, issue day 1, the current period, sale date at the
// period's end, 14 days for payment, starting today with no end, and without KSeF or e-mail.
// Nothing is stored unless the editor reports a save; the new template is then selected by the
// returned id.
bool TfrmRecurringInvoices::NewTemplate()
{
    if (!FCanEdit)
        return false;
    TRecurringTemplate t;
    t.Cycle = TRecurringCycle::rcMonth;
    t.Months = 1;
    t.IssueDay = 1;
    t.PeriodMode = TRecurringPeriodMode::rpmCurrent;
    t.SaleDate = TRecurringSaleDate::rsdPeriodEnd;
    t.PaymentDays = 14;
    t.FirstDate = Today();
    t.LastDate = TRecurringSchedule::EndlessDate();
    t.SendKsef = false;
    t.SendEmail = false;
    t.Active = true;
    int savedId = 0;
    const bool saved = FTemplateEditor(t, savedId);
    if (saved) {
        LoadTemplates(savedId);
        SetStatus(QStringLiteral("Zapisano szablon faktury cyklicznej."));
    }
    return saved;
}

bool TfrmRecurringInvoices::EditTemplate(int AIndex)
{
    TRecurringTemplateItem item;
    if (!TryGetItem(AIndex, item))
        return false;
    try {
        // Read again from the repository, so the editor starts from the stored template and not
        // from the copy made when the list was last loaded.
        const TRecurringTemplate t = FRecurring->Load(item.Template.Id);
        int savedId = 0;
        const bool saved = FTemplateEditor(t, savedId);
        if (saved) {
            LoadTemplates(item.Template.Id);
            SetStatus(Format(QStringLiteral("Zapisano szablon %s."), item.Template.Name));
        }
        return saved;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

// Switches to the opposite of the state shown in the list. A refusal by the repository is shown in
// the status and gives false.
bool TfrmRecurringInvoices::ToggleActive(int AIndex)
{
    TRecurringTemplateItem item;
    if (!FCanEdit || !TryGetItem(AIndex, item))
        return false;
    try {
        FRecurring->SetActive(item.Template.Id, !item.Template.Active, FUserName);
        LoadTemplates(item.Template.Id);
        // The item is the copy from before the change, so Active being true here means that the
        // template has just been paused.
        SetStatus(Format(item.Template.Active ? QStringLiteral("Wstrzymano szablon %s.") : QStringLiteral("Wznowiono szablon %s."),
                         item.Template.Name));
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

// The question defaults to "no", because deleting also loses the template's issue history. The
// edit right is checked in DeleteTemplate, which is also the way to delete without a question.
void TfrmRecurringInvoices::DeleteClick()
{
    TRecurringTemplateItem item;
    if (!TryGetItem(SelectedIndex(), item))
        return;
    if (FConfirm(Format(QStringLiteral("Usunąć szablon faktury cyklicznej %s? Wystawione faktury zostaną, ale zniknie historia "
                                       "wystawień szablonu - zamiast usuwać możesz go wstrzymać."),
                        item.Template.Name),
                 QStringLiteral("Faktury cykliczne"), false, QStringLiteral("Usuń")))
        DeleteTemplate(SelectedIndex());
}

bool TfrmRecurringInvoices::DeleteTemplate(int AIndex)
{
    TRecurringTemplateItem item;
    if (!FCanEdit || !TryGetItem(AIndex, item))
        return false;
    try {
        FRecurring->Delete(item.Template.Id);
        // The focused id now belongs to a deleted template, so the focus moves to the first
        // remaining one. The buttons are refreshed after that move, and the status is set last so
        // that the due count from loading does not hide it.
        LoadTemplates(0);
        if (!FItems.isEmpty())
            LocateGridRow(FView, FItems.first().Template.Id, ricId);
        UpdateButtons();
        SetStatus(Format(QStringLiteral("Usunięto szablon %s (wystawione faktury zostały)."), item.Template.Name));
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

// Loads again whatever happened in the due window, since issuing there changes the next dates, the
// last dates and the counts shown here. The focused template stays selected.
void TfrmRecurringInvoices::OpenDue()
{
    if (FDueEditor)
        FDueEditor();
    LoadTemplates(0);
}

// Runs before the due window is shown. Without an outbox KSeF is not enabled there, and that
// window then reports KSeF sending as unavailable; an empty e-mail service is passed on as it is,
// and is reported there for each row that asks for e-mail. The send right has to be set here
// because it is off by default in that window.
void TfrmRecurringInvoices::ConfigureDue(TfrmRecurringDue* AForm)
{
    if (FKsefOutbox)
        AForm->EnableKsef(FKsefOutbox, FKsefEnvironment, FKsefGateway);
    AForm->EnableEmail(FEmail);
    AForm->CanSend() = FCanSend;
}

QWidget* TfrmRecurringInvoices::InitialFocus()
{
    return FView->Table();
}
