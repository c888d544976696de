/*
 * Builds two modal dialogs: the editor of an accrual's header and schedule, and the small editor
 * of one schedule line. The working record FAccrual and the widgets hold the data side by side:
 * FillControls carries the record to the widgets, ReadAccrual brings them back as a copy, and
 * ShowSchedule draws the lines. Typing an amount, a period or a method runs through Recalculate,
 * which rebuilds the lines of a generated schedule, while a manual one changes only through the
 * add, edit and delete actions. Nothing reaches the repository before SaveAccrual, and the
 * caller's record is replaced only when the dialog ends with OK.
 */
#include "ledger/closing/uKrAccrualForm.h"

#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <cmath>

namespace {

// Column indexes of the schedule grid; they must stay in the order in which the TfrmKrAccrual
// constructor adds the columns, because ShowSchedule addresses the cells by them.
enum { kalLp, kalMonth, kalDate, kalAmount, kalDocument, kalState };

// Shown as the status when the user lacks the right that FCanEdit was worked out from.
const QString KrAccrualReadOnlyNotice =
    QStringLiteral("Tylko podgląd - zmiany wymagają prawa „Księgi rachunkowe - dokumenty księgowe”.");

// Runs in the constructor's initializer list, so a null repository raises before the constructor
// body asks it for the clock and the accounts.
TKrAccrualRepository* KrRequireAccrualRepository(TKrAccrualRepository* ARepository)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Rozliczenie międzyokresowe wymaga repozytorium rozliczeń."));
    return ARepository;
}

TDateTime KrAccrualToday(TKrAccrualRepository* ARepository)
{
    // The clock is an optional function: when none is set the system date is used. The floor drops
    // the time of day, so 45000.75 becomes 45000 and compares as a whole day.
    const TKrClock& clock = ARepository->Journals().Core().Clock();
    return std::floor(clock ? clock() : Date());
}

// The number before the first space, as the store keeps account numbers.
QString KrAccrualComboAccount(const TFilterComboBox* ACombo)
{
    // Works for a picked item and for typed text alike: "640 Koszty" gives "640", and a text
    // without a space is taken whole. Both are normalized, so the result compares with the numbers
    // of the accounts.
    const QString text = ACombo->currentText().trimmed();
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    return NormalizeAccountNumber(space < 0 ? text : text.left(space));
}

} // namespace

TDateTime KrAccrualEditDate(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

void KrAccrualSetEditDate(TDateEdit* AEdit, TDateTime ADate) { AEdit->SetDate(ADate == 0 ? QDate() : ToQDate(ADate)); }

// ---- TfrmKrAccrualLine ----

TfrmKrAccrualLine::TfrmKrAccrualLine(QWidget* AOwner, const TKrAccrualLine& ALine, const TKrAccrual& AAccrual)
    : TAppCodeForm(AOwner, ALine.Id != 0 ? QStringLiteral("Pozycja harmonogramu") : QStringLiteral("Nowa pozycja harmonogramu"),
                   AAccrual.Name),
      FLine(ALine), FAccrual(AAccrual)
{
    // Only the width is fixed here; the height stays as the base form set it.
    resize(480, height());
    AddLabel(Body(),
             Format(QStringLiteral("Okres rozliczenia %s - %s, kwota %s."), DateToStr(FAccrual.DateFrom), DateToStr(FAccrual.DateTo),
                    FormatKrAmount(FAccrual.Amount)),
             true);
    TLayoutGroup* row = AddPanel(Body(), TLayoutDirection::Horizontal);
    FDate = AddDate(row, QStringLiteral("Dzień rozliczenia:"));
    KrAccrualSetEditDate(FDate, FLine.Date);
    FAmount = AddNumber(row, QStringLiteral("Kwota:"), 2, 140);
    // The editor works with a double; Accept goes back to Currency through AsCurrency and
    // RoundAmount, so no fraction of the conversion gets into the line.
    FAmount->SetValue(FLine.Amount.ToDouble());
    AddEntryFooter(true, [this] { return Accept(); });
}

// ALine is overwritten only after OK; a cancelled dialog returns false and leaves the caller's
// line as it was.
bool TfrmKrAccrualLine::Execute(TKrAccrualLine& ALine, const TKrAccrual& AAccrual)
{
    EnsureAppTheme();
    TfrmKrAccrualLine form(nullptr, ALine, AAccrual);
    if (form.exec() != mrOk)
        return false;
    ALine = form.FLine;
    return true;
}

QWidget* TfrmKrAccrualLine::InitialFocus() { return FDate; }

// The checks stop at the first fault, show it in the status and return false. FLine is written
// only after they have all passed, so it never holds a half-accepted entry.
bool TfrmKrAccrualLine::Accept()
{
    const TDateTime day = KrAccrualEditDate(FDate);
    if (day == 0) {
        SetStatus(QStringLiteral("Podaj dzień rozliczenia."), true);
        return false;
    }
    // The limits are widened to whole months, as the schedule counts partial months whole. A
    // period from 15 March to 10 May accepts days from 1 March to 31 May.
    const TDateTime first = KrAccrualMonthStart(FAccrual.DateFrom);
    const TDateTime last = KrAccrualMonthEnd(FAccrual.DateTo);
    if (day < first || day > last) {
        SetStatus(Format(QStringLiteral("Dzień rozliczenia musi przypadać w okresie rozliczenia (%s - %s)."), DateToStr(first),
                         DateToStr(last)),
                  true);
        return false;
    }
    // Rounding comes before the zero test, so an amount that rounds to zero is refused as well. A
    // negative amount passes.
    const Currency amount = RoundAmount(FAmount->AsCurrency());
    if (amount.IsZero()) {
        SetStatus(QStringLiteral("Podaj kwotę różną od zera."), true);
        return false;
    }
    FLine.Date = day;
    FLine.Amount = amount;
    return true;
}

// ---- TfrmKrAccrual ----

TfrmKrAccrual::TfrmKrAccrual(QWidget* AOwner, TKrAccrualRepository* ARepository, const TCompany& ACompany,
                             const TKrAccrualAccess& AAccess, const TKrAccrual& AAccrual)
    : TAppCodeForm(AOwner,
                   AAccrual.Id != 0 ? QStringLiteral("Rozliczenie międzyokresowe") : QStringLiteral("Nowe rozliczenie międzyokresowe"),
                   Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(KrRequireAccrualRepository(ARepository)), FCompany(ACompany), FAccess(AAccess),
      FCanEdit(AAccrual.Id != 0 ? AAccess.CanEdit() : AAccess.CanAdd()), FAccrual(AAccrual)
{
    // A record that comes without a company takes the one the form was opened for.
    if (FAccrual.CompanyId == 0)
        FAccrual.CompanyId = FCompany.Id;
    // Must be set before the first Recalculate and UpdateControls below, since both use it to keep
    // a partly booked accrual unchanged.
    FPosted = FAccrual.HasPostedLines();
    // AddLine and EditLine open the line dialog only through this function, so a caller can put
    // another one in its place through LineFunc.
    FLineFunc = [](TKrAccrualLine& ALine, const TKrAccrual& AOf) { return TfrmKrAccrualLine::Execute(ALine, AOf); };

    resize(1060, 640);
    TLayoutGroup* columns = AddPanel(Body(), TLayoutDirection::Horizontal);
    TLayoutGroup* left = AddPanel(columns);
    TLayoutGroup* right = AddPanel(columns);
    // The kind, method and tax mode combos are read and set by casting the index to the enum, so
    // their captions must come in the order of the enum values.
    FKindCombo = AddCombo(left, QStringLiteral("Rodzaj:"), KrAccrualKindCaptions(), 320);
    FNameEdit = AddText(left, QStringLiteral("Nazwa:"), KrAccrualMaxNameLength);
    TLayoutGroup* source = AddPanel(left, TLayoutDirection::Horizontal);
    FSourceEdit = AddText(source, QStringLiteral("Dokument źródłowy:"), KrAccrualMaxSourceNumberLength, 170);
    FSourceDateEdit = AddDate(source, QStringLiteral("z dnia:"));
    FAccrualCombo = AddSearchCombo(left, QStringLiteral("Konto rozliczenia:"), {}, 320);
    FLongTermCombo = AddSearchCombo(left, QStringLiteral("Konto długoterminowe:"), {}, 320);
    FCounterCombo = AddSearchCombo(left, QStringLiteral("Konto kosztów:"), {}, 320);
    FAmountEdit = AddNumber(right, QStringLiteral("Kwota:"), 2, 140);
    TLayoutGroup* period = AddPanel(right, TLayoutDirection::Horizontal);
    FDateFromEdit = AddDate(period, QStringLiteral("Okres od:"));
    FDateToEdit = AddDate(period, QStringLiteral("do:"));
    FMethodCombo = AddCombo(right, QStringLiteral("Sposób:"), KrAccrualMethodCaptions(), 240);
    FTaxModeCombo = AddCombo(right, QStringLiteral("Podatkowo:"), KrAccrualTaxModeCaptions(), 290);
    FTaxDateEdit = AddDate(right, QStringLiteral("Dzień ujęcia podatkowego:"));

    TLayoutGroup* buttons = AddPanel(Body(), TLayoutDirection::Flow);
    FRecalcButton = AddButton(buttons, QStringLiteral("Przelicz harmonogram"), TAppIcon::aiRefresh, [this] { Recalculate(); });
    FAddLineButton = AddButton(buttons, QStringLiteral("Dodaj pozycję"), TAppIcon::aiAdd, [this] { AddLine(); });
    FEditLineButton = AddButton(buttons, QStringLiteral("Edytuj pozycję"), TAppIcon::aiEdit, [this] { EditLine(); });
    FDeleteLineButton = AddButton(buttons, QStringLiteral("Usuń pozycję"), TAppIcon::aiDelete, [this] { DeleteLine(); });
    FScheduleSummary = AddSummaryLabel(buttons);

    FView = AddGrid(Body(), 220);
    Body()->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Lp"), TGridValueType::Integer, 45);
    AddGridMonthColumn(FView, QStringLiteral("Miesiąc"), 80);
    AddGridDateColumn(FView, QStringLiteral("Dzień rozliczenia"), 110);
    AddGridAmountColumn(FView, QStringLiteral("Kwota"), 110);
    AddGridColumn(FView, QStringLiteral("Dokument PK"), TGridValueType::String, 170);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 110);
    // Whether a line can be edited or deleted depends on its being booked, so the buttons are
    // worked out again with each change of the focused row.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateControls(); };
    BindGridActions(FView, {[this] { EditLine(); }, nullptr, nullptr});

    FSaveButton = AddEntryFooter(true, [this] { return SaveAccrual(); });

    // The accounts have to be loaded before FillControls builds the account combos from them. The
    // list belongs to the year of the period's start, or of today when there is none, and is not
    // reloaded when the dates change later.
    LoadAccounts(FAccrual.DateFrom != 0 ? FAccrual.DateFrom : KrAccrualToday(FRepository));
    FillControls();

    // The signals are connected after the first FillControls, so filling the widgets does not
    // count as the user's change. Later refills are held off by FLoading.
    connect(FKindCombo, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    // The schedule follows what is typed, not only what is committed.
    connect(FAmountEdit, &QLineEdit::textEdited, this, [this] {
        if (!FLoading)
            Recalculate();
    });
    connect(FAmountEdit, &TNumberEdit::ValueChanged, this, [this] {
        if (!FLoading)
            Recalculate();
    });
    for (TDateEdit* e : {FDateFromEdit, FDateToEdit}) {
        connect(e, &TDateEdit::DateChanged, this, [this] {
            if (!FLoading)
                Recalculate();
        });
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (!FLoading)
                Recalculate();
        });
    }
    // Recalculate returns at once when lines are booked, so UpdateControls is called here as well;
    // otherwise the line buttons would not follow the new method.
    connect(FMethodCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (FLoading)
            return;
        Recalculate();
        UpdateControls();
    });
    // The tax mode has no influence on the lines, so only the state of the tax date editor has to
    // follow it.
    connect(FTaxModeCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            UpdateControls();
    });

    // Only a new accrual gets its lines generated on opening. A stored one shows the lines it came
    // with until the amount, the period or the method is changed.
    if (FAccrual.Id == 0)
        Recalculate();
    ShowSchedule();
    UpdateControls();
    if (!FCanEdit)
        SetStatus(KrAccrualReadOnlyNotice);
    else if (FPosted)
        SetStatus(QStringLiteral("Rozliczenie ma zaksięgowane pozycje - rodzaju, kont, kwoty, okresu ani sposobu nie można zmienić."));
}

// On OK the caller's record receives the form's working record, lines included; otherwise it is
// left untouched.
bool TfrmKrAccrual::Execute(TKrAccrualRepository* ARepository, const TCompany& ACompany, const TKrAccrualAccess& AAccess,
                            TKrAccrual& AAccrual)
{
    EnsureAppTheme();
    TfrmKrAccrual form(nullptr, ARepository, ACompany, AAccess, AAccrual);
    if (form.exec() != mrOk)
        return false;
    AAccrual = form.FAccrual;
    return true;
}

// Fills FAccounts with the active accounts that have no accounts below them, taken from the year
// that contains ADay. With no such year the default one is used, and with no year at all the list
// stays empty.
void TfrmKrAccrual::LoadAccounts(TDateTime ADay)
{
    FAccounts.clear();
    TKrRepository& core = FRepository->Journals().Core();
    const TKrYears years = core.GetYears(FCompany.Id);
    int index = -1;
    for (int i = 0; i < years.size() && index < 0; ++i)
        if (years[i].Contains(ADay))
            index = i;
    if (index < 0)
        index = DefaultYearIndex(years, 0, core.Clock());
    if (index < 0)
        return;
    const TKrAccounts all = core.GetAccounts(years[index].Id);
    // An account counts as a parent when another one points to it by ParentId or carries its
    // number as the parent number. Both sets are collected from all accounts before the filtering,
    // so an inactive child also keeps its parent out of the list.
    QSet<qint32> parents;
    QSet<QString> parentNumbers;
    for (const TKrAccount& a : all) {
        if (a.ParentId != 0)
            parents.insert(a.ParentId);
        if (!a.IsSynthetic())
            parentNumbers.insert(a.ParentNumber());
    }
    for (const TKrAccount& a : all)
        if (a.Active && !parents.contains(a.Id) && !parentNumbers.contains(a.Number))
            FAccounts.append(a);
}

// Selects ANumber among the loaded accounts. With nothing wanted, the empty row is selected if
// there is one, otherwise no row is.
void TfrmKrAccrual::FillAccountCombo(TFilterComboBox* ACombo, const QString& ANumber, bool AEmptyAllowed)
{
    const QString wanted = NormalizeAccountNumber(ANumber);
    QStringList items;
    if (AEmptyAllowed)
        items << QString();
    int selected = -1;
    for (const TKrAccount& a : FAccounts) {
        // The size of the list before the append is the index the account is about to get, which
        // already allows for the empty row.
        if (selected < 0 && !wanted.isEmpty() && a.Number == wanted)
            selected = static_cast<int>(items.size());
        items << KrAccountText(a);
    }
    // A number that is not in the list, such as that of an account since deactivated, is added as
    // a bare number, so opening and saving does not lose it. After an empty row and three accounts
    // it lands at index 4.
    if (selected < 0 && !wanted.isEmpty()) {
        selected = static_cast<int>(items.size());
        items << wanted;
    }
    if (selected < 0 && AEmptyAllowed)
        selected = 0;
    ACombo->clear();
    ACombo->addItems(items);
    ACombo->setCurrentIndex(selected);
}

void TfrmKrAccrual::FillControls()
{
    // The former value is restored rather than false, so a call made while loading is already
    // under way does not end it early. Without the flag, setting the first widget would start
    // handlers that read the others before they are filled.
    const bool loading = FLoading;
    FLoading = true;
    FKindCombo->setCurrentIndex(static_cast<int>(FAccrual.Kind));
    FNameEdit->setText(FAccrual.Name);
    FSourceEdit->setText(FAccrual.SourceNumber);
    KrAccrualSetEditDate(FSourceDateEdit, FAccrual.SourceDate);
    FillAccountCombo(FAccrualCombo, FAccrual.AccrualAccount, false);
    FillAccountCombo(FLongTermCombo, FAccrual.LongTermAccount, true);
    FillAccountCombo(FCounterCombo, FAccrual.CounterAccount, false);
    // The counter account's caption depends on the kind, so it is renewed on each fill, including
    // the one KindChanged makes.
    if (TLayoutItem* item = TLayoutItem::Of(FCounterCombo); item && item->CaptionLabel())
        item->CaptionLabel()->setText(KrAccrualCounterAccountCaption(FAccrual.Kind) + u':');
    FAmountEdit->SetValue(FAccrual.Amount.ToDouble());
    KrAccrualSetEditDate(FDateFromEdit, FAccrual.DateFrom);
    KrAccrualSetEditDate(FDateToEdit, FAccrual.DateTo);
    FMethodCombo->setCurrentIndex(static_cast<int>(FAccrual.Method));
    FTaxModeCombo->setCurrentIndex(static_cast<int>(FAccrual.TaxMode));
    KrAccrualSetEditDate(FTaxDateEdit, FAccrual.TaxDate);
    FLoading = loading;
}

TKrAccrual TfrmKrAccrual::ReadAccrual() const
{
    // Starting from the working record keeps what has no editor here: the ids, the version, the
    // contractor and the lines. A combo with no selection likewise leaves the former value.
    TKrAccrual a = FAccrual;
    if (FKindCombo->currentIndex() >= 0)
        a.Kind = static_cast<TKrAccrualKind>(FKindCombo->currentIndex());
    a.Name = FNameEdit->text().trimmed();
    a.SourceNumber = FSourceEdit->text().trimmed();
    a.SourceDate = KrAccrualEditDate(FSourceDateEdit);
    a.AccrualAccount = KrAccrualComboAccount(FAccrualCombo);
    a.LongTermAccount = KrAccrualComboAccount(FLongTermCombo);
    a.CounterAccount = KrAccrualComboAccount(FCounterCombo);
    a.Amount = RoundAmount(FAmountEdit->AsCurrency());
    a.DateFrom = KrAccrualEditDate(FDateFromEdit);
    a.DateTo = KrAccrualEditDate(FDateToEdit);
    if (FMethodCombo->currentIndex() >= 0)
        a.Method = static_cast<TKrAccrualMethod>(FMethodCombo->currentIndex());
    if (FTaxModeCombo->currentIndex() >= 0)
        a.TaxMode = static_cast<TKrAccrualTaxMode>(FTaxModeCombo->currentIndex());
    // A date left in the disabled tax date editor is dropped unless the mode uses it.
    a.TaxDate = a.TaxMode == kmtAtDate ? KrAccrualEditDate(FTaxDateEdit) : 0;
    return a;
}

void TfrmKrAccrual::Recalculate()
{
    // Booked lines must not be replaced by a newly generated schedule. The header typed so far is
    // then not copied into FAccrual either; ReadAccrual picks it up at the next line action or at
    // the save.
    if (FPosted)
        return;
    TKrAccrual a = ReadAccrual();
    // A date half typed may span centuries: such a period gets no lines until it is one the store takes.
    if (a.Method != kmmManual)
        a.Lines = KrAccrualMonthCount(a.DateFrom, a.DateTo) <= KrAccrualMaxMonths
                      ? KrAccrualBuildSchedule(a.Amount, a.DateFrom, a.DateTo, a.Method)
                      : TKrAccrualLines{};
    FAccrual = a;
    ShowSchedule();
    UpdateControls();
}

void TfrmKrAccrual::KindChanged()
{
    if (FLoading || FKindCombo->currentIndex() < 0)
        return;
    // The working record still holds the previous kind here, while ReadAccrual already returns the
    // new one, so the old value has to be taken first.
    const TKrAccrualKind old = FAccrual.Kind;
    const auto kind = static_cast<TKrAccrualKind>(FKindCombo->currentIndex());
    TKrAccrual a = ReadAccrual();
    a.Kind = kind;
    // Only an empty account or the old kind's default moves to the new default; an account the
    // user chose stays. The long-term account and the tax mode below follow the same idea.
    if (a.AccrualAccount.isEmpty() || a.AccrualAccount == KrAccrualDefaultAccount(old))
        a.AccrualAccount = KrAccrualDefaultAccount(kind);
    // A kind without a long-term part must not carry an account left over from the previous kind,
    // and its combo is disabled, so the user could not clear it.
    if (!KrAccrualKindHasLongTerm(kind))
        a.LongTermAccount.clear();
    else if (a.LongTermAccount.isEmpty() || a.LongTermAccount == KrAccrualDefaultLongTermAccount(old))
        a.LongTermAccount = KrAccrualDefaultLongTermAccount(kind);
    if (a.TaxMode == KrAccrualDefaultTaxMode(old))
        a.TaxMode = KrAccrualDefaultTaxMode(kind);
    FAccrual = a;
    FillControls();
    ShowSchedule();
    UpdateControls();
}

void TfrmKrAccrual::ShowSchedule()
{
    const TKrAccrualLines& lines = FAccrual.Lines;
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const TKrAccrualLine& l = lines[i];
        int y = 0, m = 0, d = 0;
        DecodeDate(l.Date, y, m, d);
        // The number shown is the row's position, not the stored Lp. Rows follow the order of
        // Lines, which lets SelectedLine use the focused row as an index.
        SetGridValue(FView, i, kalLp, i + 1);
        SetGridMonth(FView, i, kalMonth, y, m);
        SetGridDate(FView, i, kalDate, l.Date);
        SetGridValue(FView, i, kalAmount, QVariant::fromValue(l.Amount));
        SetGridValue(FView, i, kalDocument, l.DocumentNumber);
        SetGridValue(FView, i, kalState, l.StateCaption());
    }
    FView->EndUpdate();
    const Currency total = TKrAccrualLineArrayHelper::Total(lines);
    QString summary = Format(QStringLiteral("Pozycji: %d, suma %s"), static_cast<int>(lines.size()), FormatKrAmount(total));
    if (TKrAccrualLineArrayHelper::HasPosted(lines))
        summary += Format(QStringLiteral(", zaksięgowano %s"), FormatKrAmount(TKrAccrualLineArrayHelper::PostedTotal(lines)));
    // The comparison uses the amount in the editor, not the one in FAccrual. An amount of 1200.00
    // with lines of 1000.00 shows a difference of 200.00; lines above the amount give a negative
    // one.
    const Currency amount = RoundAmount(FAmountEdit->AsCurrency());
    if (amount != total)
        summary += Format(QStringLiteral(", różnica do kwoty %s"), FormatKrAmount(amount - total));
    summary += u'.';
    FScheduleSummary->setText(summary);
    FScheduleSummary->setToolTip(summary);
}

int TfrmKrAccrual::SelectedLine() const
{
    const int row = FocusedGridRow(FView);
    // The focused row is checked against the lines, so -1 stands for no row as well as for one
    // beyond the list.
    return row >= 0 && row < FAccrual.Lines.size() ? row : -1;
}

void TfrmKrAccrual::UpdateControls()
{
    // The state follows the widgets, since a choice just made may not yet be in FAccrual.
    const TKrAccrualKind kind =
        FKindCombo->currentIndex() >= 0 ? static_cast<TKrAccrualKind>(FKindCombo->currentIndex()) : FAccrual.Kind;
    const bool manual = FMethodCombo->currentIndex() == static_cast<int>(kmmManual);
    // The header fields that determine the booked entries are open only while no line is booked;
    // the name, the source and the tax mode need just the right to edit.
    const bool header = FCanEdit && !FPosted;
    for (QWidget* w : {static_cast<QWidget*>(FKindCombo), static_cast<QWidget*>(FAccrualCombo), static_cast<QWidget*>(FCounterCombo),
                       static_cast<QWidget*>(FAmountEdit), static_cast<QWidget*>(FDateFromEdit), static_cast<QWidget*>(FDateToEdit)})
        w->setEnabled(header);
    FMethodCombo->setEnabled(FCanEdit && !(FPosted && FAccrual.Method == kmmManual));
    for (QWidget* w : {static_cast<QWidget*>(FNameEdit), static_cast<QWidget*>(FSourceEdit), static_cast<QWidget*>(FSourceDateEdit),
                       static_cast<QWidget*>(FTaxModeCombo)})
        w->setEnabled(FCanEdit);
    FLongTermCombo->setEnabled(FCanEdit && KrAccrualKindHasLongTerm(kind));
    FTaxDateEdit->setEnabled(FCanEdit && FTaxModeCombo->currentIndex() == static_cast<int>(kmtAtDate));
    FRecalcButton->setEnabled(header && !manual);
    FAddLineButton->setEnabled(FCanEdit && manual);
    const int line = SelectedLine();
    // The test of line >= 0 must come before the access to Lines, as SelectedLine returns -1 when
    // nothing is focused.
    const bool editable = FCanEdit && manual && line >= 0 && !FAccrual.Lines[line].IsPosted();
    FEditLineButton->setEnabled(editable);
    FDeleteLineButton->setEnabled(editable);
    FSaveButton->setEnabled(FCanEdit);
}

void TfrmKrAccrual::LinesChanged()
{
    // Renumber sorts by day, so the line just changed may move to another row; an index taken
    // before this call no longer points to it.
    TKrAccrualLineArrayHelper::Renumber(FAccrual.Lines);
    ShowSchedule();
    UpdateControls();
}

// Proposes a line for the first month that has none, with the amount still missing, and adds it
// only when the line dialog is accepted.
bool TfrmKrAccrual::AddLine()
{
    if (!FCanEdit || FMethodCombo->currentIndex() != static_cast<int>(kmmManual))
        return false;
    // The line dialog shows and checks against the period, name and amount of the record it is
    // given, so the typed header is taken over first. It stays taken over even when the dialog is
    // cancelled.
    FAccrual = ReadAccrual();
    TKrAccrualLine line;
    line.AccrualId = FAccrual.Id;
    line.Lp = static_cast<int>(FAccrual.Lines.size()) + 1;
    // What is left to spread: 1200.00 with two lines of 300.00 proposes 600.00. The result is
    // negative when the lines already exceed the amount.
    line.Amount = FAccrual.Amount - TKrAccrualLineArrayHelper::Total(FAccrual.Lines);
    // The fallback for a period in which every month already has a line.
    line.Date = KrAccrualMonthEnd(FAccrual.DateTo);
    const int months = KrAccrualMonthCount(FAccrual.DateFrom, FAccrual.DateTo);
    TDateTime month = KrAccrualMonthStart(FAccrual.DateFrom);
    for (int i = 0; i < months; ++i) {
        const TDateTime end = KrAccrualMonthEnd(month);
        bool taken = false;
        // The upper bound is the start of the following day, so a line on the month's last day
        // counts even with a time of day. For January to March with lines in January and March,
        // the proposal is the end of February.
        for (const TKrAccrualLine& l : FAccrual.Lines)
            taken = taken || (l.Date >= month && l.Date < end + 1);
        if (!taken) {
            line.Date = end;
            break;
        }
        month = end + 1;
    }
    if (!FLineFunc(line, FAccrual))
        return false;
    TKrAccrualLineArrayHelper::Add(FAccrual.Lines, line);
    LinesChanged();
    return true;
}

bool TfrmKrAccrual::EditLine()
{
    // The grid calls this directly as well as the button, so the right, the method and the
    // selection are checked here and not left to the button's state.
    const int index = SelectedLine();
    if (!FCanEdit || FMethodCombo->currentIndex() != static_cast<int>(kmmManual) || index < 0)
        return false;
    if (FAccrual.Lines[index].IsPosted()) {
        SetStatus(Format(QStringLiteral("Pozycja jest zaksięgowana (dokument %s) - nie można jej zmienić."),
                         FAccrual.Lines[index].DocumentNumber),
                  true);
        return false;
    }
    FAccrual = ReadAccrual();
    // The dialog gets a copy, and the list is written only after it is accepted. The index is
    // still valid, because ReadAccrual copies the lines in the same order.
    TKrAccrualLine line = FAccrual.Lines[index];
    if (!FLineFunc(line, FAccrual))
        return false;
    FAccrual.Lines[index] = line;
    LinesChanged();
    return true;
}

bool TfrmKrAccrual::DeleteLine()
{
    const int index = SelectedLine();
    if (!FCanEdit || FMethodCombo->currentIndex() != static_cast<int>(kmmManual) || index < 0)
        return false;
    if (FAccrual.Lines[index].IsPosted()) {
        SetStatus(Format(QStringLiteral("Pozycja jest zaksięgowana (dokument %s) - nie można jej usunąć."),
                         FAccrual.Lines[index].DocumentNumber),
                  true);
        return false;
    }
    FAccrual = ReadAccrual();
    // The line goes from the working record without a question; the stored accrual keeps it until
    // the save.
    TKrAccrualLineArrayHelper::Delete(FAccrual.Lines, index);
    LinesChanged();
    return true;
}

bool TfrmKrAccrual::SaveAccrual()
{
    if (!FCanEdit)
        return false;
    // The save works on a copy, so when it fails FAccrual and the widgets stay as they were and
    // the user can correct the entry and try again.
    TKrAccrual a = ReadAccrual();
    try {
        FRepository->Save(a, FAccess.UserName);
    } catch (const std::exception& e) {
        // An error that HandleKrError does not take is thrown on unchanged; one it takes only
        // makes the save return false.
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    FAccrual = a;
    // Worked out again from the saved record, because the lock on the header depends on its lines.
    FPosted = FAccrual.HasPostedLines();
    ShowSchedule();
    SetStatus(Format(QStringLiteral("Zapisano rozliczenie „%s”."), FAccrual.Name));
    return true;
}
