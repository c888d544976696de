/*
 * Three windows for the monthly EU transaction summary: an editor for one hand-entered item, a
 * window that moves invoice corrections to another period, and the main window that calculates a
 * month and creates, sends, imports and prints its files. The main window works from one prepared
 * request; LoadPeriod rebuilds it with the rows and VIES results and then refills the grids. Grid
 * rows are matched to the vectors by position, so a vector and its grid have to be refilled
 * together. Actions call the service, reload, and write their status last, because the reload
 * writes a status of its own.
 */
#include "vat/eu/uVatUeForm.h"
#include "platform/rtl/LibraryText.h"
#include "platform/rtl/OutsideFile.h"

#include "db/uAppDateText.h"
#include "efiling/uEDeclarationSendControls.h"
#include "efiling/uOfficialSendPanel.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"
#include "ui/uAppMnemonics.h"
#include "users/uUsers.h"
#include "vat/eu/uVatUePrints.h"
#include "vat/windows/uOfficialVisualisation.h"

#include <QFileInfo>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTabWidget>

namespace {

// Position is the month less one: Month and TargetMonth add 1 to the combo index, SetPeriod and
// SetTarget subtract it.
const QStringList UeMonthNames = {
    QStringLiteral("styczeń"), QStringLiteral("luty"), QStringLiteral("marzec"), QStringLiteral("kwiecień"),
    QStringLiteral("maj"), QStringLiteral("czerwiec"), QStringLiteral("lipiec"), QStringLiteral("sierpień"),
    QStringLiteral("wrzesień"), QStringLiteral("październik"), QStringLiteral("listopad"), QStringLiteral("grudzień")};

// The order is a contract: the item editor selects its combo by Number() - 1 and reads the section
// back by position here. SelectedSection also has the length 4 written into its range check, so a
// new section means a change there too.
const TVatUeSection AllSections[] = {TVatUeSection::vusSupply, TVatUeSection::vusAcquisition, TVatUeSection::vusService,
                                     TVatUeSection::vusCallOff};

// Taken from Date(), while Initialize derives its default period from the service's CurrentTime().
// It bounds the year list and stands in for a year that is not selected.
int CurrentYear()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    return y;
}

int CurrentMonth()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    return m;
}

// Keeps the order of the years, so a combo index can be used directly as an index into the same
// vector.
QStringList YearTexts(const std::vector<int>& AYears)
{
    QStringList out;
    for (int y : AYears)
        out << QString::number(y);
    return out;
}

// The mark of an item in the window's grids.
QString ItemMark(const TVatUeItem& AItem)
{
    // Returns for both values of the flag, so an unmarked item of such a section gets an empty
    // mark and does not reach the call-off test.
    if (TVatUeSectionHelper::HasTriangular(AItem.Section))
        return AItem.Triangular ? QStringLiteral("transakcja trójstronna") : QString();
    if (AItem.Section == TVatUeSection::vusCallOff) {
        // A replaced contractor wins when the return movement is set as well; the mark shows one
        // of the two.
        if (!AItem.ReplacedVatNumber.isEmpty())
            return QStringLiteral("kontrahent zastąpiony: ") + AItem.ReplacedVatNumber;
        if (AItem.ReturnMovement)
            return QStringLiteral("powrotne przemieszczenie");
    }
    return {};
}

// One line for the BYŁO and JEST columns, with the amount in whole złoty. Country DE, number
// 123456789, 1500 zł and the triangular flag give "DE123456789: 1500 zł (transakcja trójstronna)",
// the digits grouped as PrintInteger does it. Without a mark the brackets are left out.
QString ItemDescription(const TVatUeItem& AItem)
{
    QString text = AItem.CountryCode + AItem.VatNumber;
    if (TVatUeSectionHelper::HasAmount(AItem.Section))
        text += Format(QStringLiteral(": %s zł"), PrintInteger(AItem.AmountZl()));
    const QString mark = ItemMark(AItem);
    if (!mark.isEmpty())
        text += QStringLiteral(" (") + mark + u')';
    return text;
}

// Columns of the items grid. Values are set by these numbers alone, so they must follow the order
// of the AddGrid...Column calls in the TfrmVatUe constructor; a column inserted in one place only
// shifts the values after it.
enum { icPart, icCountry, icNumber, icName, icAmount, icAmountZl, icMark, icSource, icVies };
// Columns of the correction grid, in the order the TfrmVatUe constructor adds them.
enum { ccPart, ccChange, ccBefore, ccAfter };
// Columns of the files grid. fcId is the key by which FocusedFile and FillFiles find a file again.
enum { fcId, fcName, fcKind, fcCreated, fcItems, fcState, fcReference };
// Columns of the candidates grid in TfrmVatUeCorrections, in the order its constructor adds them.
enum { kcDocument, kcIssued, kcName, kcAmounts, kcCorrection, kcOriginal, kcState };

} // namespace

// ---------------------------------------------------------------------------------------------------------

TfrmVatUeItem::TfrmVatUeItem(QWidget* AOwner, const TVatUeItem& AItem)
    : TAppCodeForm(AOwner, QStringLiteral("Pozycja informacji VAT-UE"), QStringLiteral("Pozycja wpisana ręcznie - np. przemieszczenie call-off stock")),
      FItem(AItem)
{
    EnsureAppTheme();
    setWindowTitle(QStringLiteral("Pozycja informacji VAT-UE"));
    resize(640, 420);

    QStringList captions;
    for (TVatUeSection s : AllSections)
        captions << TVatUeSectionHelper::Caption(s);
    // The captions were collected by walking AllSections, which makes the combo index a position
    // in that array.
    cbSection = AddCombo(Body(), QStringLiteral("Część:"), captions, 400);
    TLayoutGroup* row = AddPanel(Body(), TLayoutDirection::Horizontal);
    edCountry = AddText(row, QStringLiteral("Kod kraju:"), 2, 50);
    edNumber = AddText(row, QStringLiteral("Numer VAT kontrahenta:"), 16, 160);
    edAmount = AddNumber(row, QStringLiteral("Wartość (zł):"), 2, 130);
    edName = AddText(Body(), QStringLiteral("Kontrahent (informacyjnie):"), 240);
    chkTriangular = AddCheck(Body(), QStringLiteral("Transakcja trójstronna (procedura uproszczona)"));
    TLayoutGroup* callOff = AddPanel(Body(), TLayoutDirection::Horizontal);
    edReplaced = AddText(callOff, QStringLiteral("Numer VAT kontrahenta zastąpionego:"), 16, 160);
    chkReturn = AddCheck(callOff, QStringLiteral("Powrotne przemieszczenie"));
    edNotes = AddText(Body(), QStringLiteral("Uwagi:"), 500);
    AddLabel(Body(),
             QStringLiteral("Kraj - kod UE (Grecja EL, Irlandia Północna XI tylko dla towarów); numer VAT bez kodu kraju. Wartość ujemna "
                            "zmniejsza pozycję z ewidencji VAT tego samego kontrahenta."),
             true);
    btnSave = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { Save(); });
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    // Section numbers start at 1 and combo indices at 0, hence the subtraction.
    cbSection->setCurrentIndex(TVatUeSectionHelper::Number(FItem.Section) - 1);
    edCountry->setText(FItem.CountryCode);
    edNumber->setText(FItem.VatNumber);
    // Zero is shown as an empty field, and EditedItem turns an empty field back into zero, so
    // opening and saving does not alter it. Raw() counts ten-thousandths of a złoty: 12345600 is
    // shown as 1234.56.
    if (FItem.Amount.IsZero())
        edAmount->SetValue(QVariant());
    else
        edAmount->SetValue(static_cast<double>(FItem.Amount.Raw()) / 10000.0);
    edName->setText(FItem.CounterpartyName);
    chkTriangular->setChecked(FItem.Triangular);
    edReplaced->setText(FItem.ReplacedVatNumber);
    chkReturn->setChecked(FItem.ReturnMovement);
    edNotes->setText(FItem.Notes);
    // Called by hand because the signal is connected only on the next line, after the fields are
    // filled; without this call the fields would not match the section the item came with.
    ApplyFieldRule();
    connect(cbSection, &QComboBox::currentIndexChanged, this, [this] { ApplyFieldRule(); });
    SetStatus(QString());
}

QWidget* TfrmVatUeItem::InitialFocus() { return cbSection; }

// AItem is both input and output: it fills the fields, and it is overwritten only when the dialog
// was accepted. After a cancel the caller still has its own values.
bool TfrmVatUeItem::Execute(TVatUeItem& AItem)
{
    TfrmVatUeItem form(nullptr, AItem);
    if (form.exec() != QDialog::Accepted)
        return false;
    AItem = form.Item();
    return true;
}

TVatUeSection TfrmVatUeItem::SelectedSection() const
{
    // An index of -1, when nothing is selected, falls back to the supply section instead of
    // reading outside the array.
    const int i = cbSection->currentIndex();
    return i >= 0 && i < 4 ? AllSections[i] : TVatUeSection::vusSupply;
}

// Switches the fields on and off by section without clearing them. EditedItem reads the disabled
// ones too and hands the whole item to Normalized().
void TfrmVatUeItem::ApplyFieldRule()
{
    const TVatUeSection s = SelectedSection();
    SetControlEnabled(edAmount, TVatUeSectionHelper::HasAmount(s));
    SetControlEnabled(chkTriangular, TVatUeSectionHelper::HasTriangular(s));
    SetControlEnabled(edReplaced, s == TVatUeSection::vusCallOff);
    SetControlEnabled(chkReturn, s == TVatUeSection::vusCallOff);
}

TVatUeItem TfrmVatUeItem::EditedItem() const
{
    // Starting from a copy of FItem carries over what has no control here, such as Id and
    // EntryCount.
    TVatUeItem item = FItem;
    item.Section = SelectedSection();
    item.CountryCode = edCountry->text();
    item.VatNumber = edNumber->text();
    item.CounterpartyName = edName->text();
    item.ReplacedVatNumber = edReplaced->text();
    item.Notes = edNotes->text();
    item.Triangular = chkTriangular->isChecked();
    item.ReturnMovement = chkReturn->isChecked();
    const QVariant amount = edAmount->Value();
    // An empty field becomes zero, which Check then refuses for a section with amounts.
    item.Amount = amount.isNull() ? Currency() : Currency::FromDouble(amount.toDouble());
    // Set whatever the item came with, since anything leaving this dialog was entered by hand.
    item.Manual = true;
    return item.Normalized();
}

// Returns the first error, or an empty text when the item can be saved. It judges the normalised
// item, the same value that Save stores, so what was checked and what is kept do not differ.
QString TfrmVatUeItem::Check() const
{
    const TVatUeItem item = EditedItem();
    const QString error = VatUeItemError(item);
    if (!error.isEmpty())
        return error;
    // Only zero is refused. A negative amount passes, as it serves to reduce the register item of
    // the same contractor.
    if (TVatUeSectionHelper::HasAmount(item.Section) && item.Amount.IsZero())
        return QStringLiteral("Podaj wartość pozycji (kwota różna od zera).");
    return {};
}

// False leaves the dialog open with the error in the status line. On success FItem is replaced
// before accept() ends exec(), because Execute reads Item() right after that.
bool TfrmVatUeItem::Save()
{
    const QString error = Check();
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    FItem = EditedItem();
    accept();
    return true;
}

// ---------------------------------------------------------------------------------------------------------

TfrmVatUeCorrections::TfrmVatUeCorrections(QWidget* AOwner, TVatUeService* AService, const TCompany& ACompany, int AYear, int AMonth,
                                           const QString& ALogin, bool ACanEdit)
    : TAppCodeForm(AOwner, QStringLiteral("Korekty faktur w informacji VAT-UE")), FService(AService), FCompany(ACompany), FYear(AYear),
      FMonth(AMonth), FLogin(ALogin), FCanEdit(ACanEdit)
{
    // The constructor ends by loading candidates through this pointer, so a null has to be stopped
    // before anything is built.
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Korekty faktur VAT-UE wymagają usługi VAT-UE."));
    EnsureAppTheme();
    setWindowTitle(QStringLiteral("Korekty faktur w informacji VAT-UE"));
    // The month is padded to two digits: month 3 of 2024 reads "03.2024".
    SetTitle(QStringLiteral("Korekty faktur w informacji VAT-UE"),
             Format(QStringLiteral("%s - okres ujęcia w ewidencji VAT %.2d.%d"), ACompany.ShortName, AMonth, AYear));
    resize(1060, 520);

    AddLabel(Body(),
             QStringLiteral("Korekty transakcji wewnątrzwspólnotowych wykazuje się zwykle korektą informacji VAT-UEK za okres, w którym "
                            "wykazano pierwotną transakcję; część organów dopuszcza ujęcie w okresie wystawienia korekty - decyzja należy "
                            "do podatnika. Przeniesienie nie zmienia ewidencji VAT ani JPK_VAT - tylko okres informacji VAT-UE."),
             true);
    FView = AddGrid(Body(), 220);
    Body()->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Dokument"), TGridValueType::String, 150);
    AddGridDateColumn(FView, QStringLiteral("Wystawiono"), 80);
    AddGridColumn(FView, QStringLiteral("Kontrahent"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Kwoty (części)"), TGridValueType::String, 180);
    AddGridColumn(FView, QStringLiteral("Faktura korygująca"), TGridValueType::String, 80);
    AddGridMonthColumn(FView, QStringLiteral("Okres pierwotny"), 90);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 220);
    SetGridStretchColumn(FView, kcName);

    TLayoutGroup* row = AddPanel(Body(), TLayoutDirection::Flow);
    // Years up to the one being viewed: 2023 gives 2021, 2022 and 2023. The max keeps one entry in
    // the list when AYear lies before 2021.
    for (int y = 2021; y <= std::max(2021, AYear); ++y)
        FYears.push_back(y);
    cbYear = AddCombo(row, QStringLiteral("Okres informacji - rok:"), YearTexts(FYears), 80);
    cbMonth = AddCombo(row, QStringLiteral("miesiąc:"), UeMonthNames, 120);
    // The focused row is looked up when the button is clicked, not when it is created.
    btnMove = AddButton(row, QStringLiteral("Przenieś do wskazanego okresu"), TAppIcon::aiNext, [this] { MoveCorrection(FocusedIndex()); });
    btnUndo = AddButton(row, QStringLiteral("Cofnij przeniesienie"), TAppIcon::aiPrior, [this] { UndoMove(FocusedIndex()); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The default target is the month before the viewed one, with a step over the year: January
    // 2024 gives month 0, which becomes December 2023.
    int ty = AYear, tm = AMonth - 1;
    if (tm < 1) {
        tm = 12;
        --ty;
    }
    SetTarget(ty, tm);
    // Assigned after the default target and before the first load, so a focus change raised while
    // the grid fills can already replace the default with the suggestion of the row.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { FocusChanged(); };
    LoadCandidates();
}

QWidget* TfrmVatUeCorrections::InitialFocus() { return FView->Table(); }

// Returns whether a move was made or undone, not how the window was closed; the main window
// reloads its period only for true.
bool TfrmVatUeCorrections::Execute(TVatUeService* AService, const TCompany& ACompany, int AYear, int AMonth, const QString& ALogin,
                                   bool ACanEdit)
{
    TfrmVatUeCorrections form(nullptr, AService, ACompany, AYear, AMonth, ALogin, ACanEdit);
    form.exec();
    return form.MovesChanged();
}

// Fills the list, the grid and the buttons in one go. It writes a status on both outcomes, so
// MoveCorrection and UndoMove set their own message after calling it.
void TfrmVatUeCorrections::LoadCandidates()
{
    try {
        FCandidates = FService->CorrectionCandidates(FCompany.Id, FYear, FMonth);
        if (FCandidates.empty())
            SetStatus(QStringLiteral("Brak korekt faktur z kwotami informacji VAT-UE w okresie."));
        else
            SetStatus(Format(QStringLiteral("Korekty faktur w okresie: %d."), static_cast<int>(FCandidates.size())));
    } catch (const Exception& e) {
        // The old candidates go too, so the error stands beside an empty grid and no button can
        // act on a stale row.
        FCandidates.clear();
        SetStatus(e.Message(), true);
    }
    const int count = static_cast<int>(FCandidates.size());
    FView->BeginUpdate();
    SetGridRowCount(FView, count);
    for (int i = 0; i < count; ++i) {
        const TVatUeCorrectionCandidate& c = FCandidates[static_cast<std::size_t>(i)];
        SetGridValue(FView, i, kcDocument, c.Entry.DocumentNumber);
        SetGridDate(FView, i, kcIssued, DateOf(c.Entry.IssueDate));
        SetGridValue(FView, i, kcName, c.Entry.CounterpartyName);
        SetGridValue(FView, i, kcAmounts, c.AmountText());
        SetGridValue(FView, i, kcCorrection, c.CorrectionInvoice ? QStringLiteral("tak") : QString());
        if (c.HasSuggestion)
            SetGridMonth(FView, i, kcOriginal, c.SuggestedYear, c.SuggestedMonth);
        SetGridValue(FView, i, kcState, c.StateText());
    }
    FView->EndUpdate();
    // Needed even when the focus stays on the same row, because a reload after a move or an undo
    // changes that row's Moved flag.
    UpdateButtons();
}

// Gives -1 when no row is focused and also when the grid row has no matching candidate, so callers
// need only test for a negative index.
int TfrmVatUeCorrections::FocusedIndex() const
{
    const int i = FocusedGridRow(FView);
    return i >= 0 && i < static_cast<int>(FCandidates.size()) ? i : -1;
}

// Each combo changes only if the value can be shown: a year missing from FYears or a month outside
// 1..12 leaves that combo as it was.
void TfrmVatUeCorrections::SetTarget(int AYear, int AMonth)
{
    for (std::size_t i = 0; i < FYears.size(); ++i)
        if (FYears[i] == AYear)
            cbYear->setCurrentIndex(static_cast<int>(i));
    if (AMonth >= 1 && AMonth <= 12)
        cbMonth->setCurrentIndex(AMonth - 1);
}

int TfrmVatUeCorrections::TargetYear() const
{
    const int i = cbYear->currentIndex();
    // With no year selected the viewed year is used, which keeps the index inside FYears.
    return i >= 0 && i < static_cast<int>(FYears.size()) ? FYears[static_cast<std::size_t>(i)] : FYear;
}

int TfrmVatUeCorrections::TargetMonth() const { return cbMonth->currentIndex() + 1; }

// The target follows the focused row. A suggestion overwrites the period chosen for the previous
// row, while a row without one, or one already moved, leaves the target alone.
void TfrmVatUeCorrections::FocusChanged()
{
    const int i = FocusedIndex();
    if (i >= 0) {
        const TVatUeCorrectionCandidate& c = FCandidates[static_cast<std::size_t>(i)];
        if (c.HasSuggestion && !c.Moved)
            SetTarget(c.SuggestedYear, c.SuggestedMonth);
    }
    UpdateButtons();
}

// Moving and undoing exclude each other: a correction that was moved must be brought back before
// it can go to another period.
void TfrmVatUeCorrections::UpdateButtons()
{
    const int i = FocusedIndex();
    // False for index -1 as well, so the undo button needs no separate test for a focused row.
    const bool moved = i >= 0 && FCandidates[static_cast<std::size_t>(i)].Moved;
    SetControlEnabled(btnMove, FCanEdit && i >= 0 && !moved);
    SetControlEnabled(btnUndo, FCanEdit && moved);
}

// Repeats the conditions of the button, since the method can be called with any index. A refused
// call returns false without a message; a failure of the service puts its text in the status line.
bool TfrmVatUeCorrections::MoveCorrection(int AIndex)
{
    if (!FCanEdit || AIndex < 0 || AIndex >= static_cast<int>(FCandidates.size()))
        return false;
    try {
        // Kept by value, because LoadCandidates below replaces the list and the message still
        // needs the document number and the target.
        const TVatUeMove move =
            FService->MoveCorrection(FCompany.Id, FCandidates[static_cast<std::size_t>(AIndex)].Entry.Id, TargetYear(), TargetMonth(), FLogin);
        // Goes to true and is not taken back: a move followed by its undo still counts as a change
        // for the caller.
        FChanged = true;
        LoadCandidates();
        SetStatus(Format(QStringLiteral("Korektę %s wykazano w informacji za %s - utwórz informację lub korektę VAT-UEK za ten okres."),
                         move.DocumentNumber, move.TargetText()));
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

// Demands a moved candidate, as only then does its Move record name an entry to bring back.
bool TfrmVatUeCorrections::UndoMove(int AIndex)
{
    if (!FCanEdit || AIndex < 0 || AIndex >= static_cast<int>(FCandidates.size()) || !FCandidates[static_cast<std::size_t>(AIndex)].Moved)
        return false;
    try {
        FService->UndoMove(FCompany.Id, FCandidates[static_cast<std::size_t>(AIndex)].Move.EntryId);
        FChanged = true;
        LoadCandidates();
        SetStatus(QStringLiteral("Korekta wraca do informacji za okres ujęcia w ewidencji VAT."));
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------

TfrmVatUe::TfrmVatUe(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Informacja VAT-UE"))
{
    EnsureAppTheme();
    setWindowTitle(QStringLiteral("Informacja VAT-UE"));
    TOfficialFileKind kind;
    kind.Title = QStringLiteral("VAT-UE");
    kind.GatewayTitle = QStringLiteral("Bramka e-Deklaracje");
    FPanel = std::make_unique<TOfficialSendPanel>(*this, std::move(kind));
    // Asked anew at each use, so a later SetCanSend takes effect. CanSend() goes through FSend,
    // which is created further down, so the function must not be called while the panel is being
    // built.
    FPanel->SendRight = [this] { return CanSend(); };
    // The visualisation shows its own failure; the panel learns of it through FUpoShown.
    FPanel->UpoViewer = [this](const QString& ATitle, const QString& AUpo) {
        // The file name comes from the row focused at the moment of viewing, the same file whose
        // UPO PreviewUpo passes in.
        FUpoShown = ShowUpoVisualisation(ATitle, AUpo, FocusedFile().FileName);
    };
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1200, 600);

    TLayoutGroup* bar = AddPanel(Body(), TLayoutDirection::Flow);
    // One year beyond the current one is offered: in 2024 the list runs from 2021 to 2025.
    for (int y = 2021; y <= CurrentYear() + 1; ++y)
        FYears.push_back(y);
    FLoading = true;
    cbYear = AddCombo(bar, QStringLiteral("Rok:"), YearTexts(FYears), 80);
    cbMonth = AddCombo(bar, QStringLiteral("Miesiąc:"), UeMonthNames, 130);
    // Both boxes start with no selection until SetPeriod fills them; Year() and Month() answer
    // with today's values in the meantime.
    cbYear->setCurrentIndex(-1);
    cbMonth->setCurrentIndex(-1);
    FLoading = false;
    AddButton(bar, QStringLiteral("Przelicz"), TAppIcon::aiRefresh, [this] { LoadPeriod(); });
    btnLoadInvoices = AddButton(bar, QStringLiteral("Wczytaj faktury"), TAppIcon::aiDownload, [this] { LoadInvoices(); });
    btnLoadInvoices->setToolTip(QStringLiteral("Wczytanie wystawionych faktur sprzedaży, faktur zakupu i raportów z kasy do ewidencji VAT za "
                                               "wybrany miesiąc (jak w oknie JPK_VAT), potem przeliczenie informacji"));
    AddButton(bar, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintCurrent(); });
    lblSummary = AddSummaryLabel(Body());

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* itemsTab = AddGroup(FTabs, QStringLiteral("Pozycje"));
    // This tab must stay second: ShowIssues rewrites its caption by the index 1.
    TLayoutGroup* notesTab = AddGroup(FTabs, QStringLiteral("Uwagi i korekta VAT-UEK"));
    TLayoutGroup* filesTab = AddGroup(FTabs, QStringLiteral("Pliki okresu i wysyłka (e-Deklaracje)"));

    TLayoutGroup* itemButtons = AddPanel(itemsTab, TLayoutDirection::Flow);
    btnAddItem = AddButton(itemButtons, QStringLiteral("Dodaj pozycję"), TAppIcon::aiAdd, [this] { AddManualItem(); });
    btnEditItem = AddButton(itemButtons, QStringLiteral("Zmień pozycję"), TAppIcon::aiEdit, [this] { EditManualItem(FocusedRow()); });
    btnDeleteItem = AddButton(itemButtons, QStringLiteral("Usuń pozycję"), TAppIcon::aiDelete, [this] { DeleteManualItem(FocusedRow()); });
    btnVies = AddButton(itemButtons, QStringLiteral("Sprawdź w VIES"), TAppIcon::aiSearch, [this] { CheckVies(); });
    btnVies->setToolTip(QStringLiteral("Numery VAT kontrahentów okresu w systemie VIES - wynik z numerem konsultacji zapisywany w historii "
                                       "sprawdzeń (dowód należytej staranności)"));
    btnCorrections = AddButton(itemButtons, QStringLiteral("Korekty faktur..."), TAppIcon::aiEdit, [this] { OpenCorrections(); });
    btnCorrections->setToolTip(QStringLiteral("Korekty faktur okresu - wykazanie w informacji za okres pierwotnej transakcji (korekta VAT-UEK "
                                              "za tamten miesiąc) albo w okresie ujęcia"));
    FView = AddGrid(itemsTab, 150);
    itemsTab->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Część"), TGridValueType::String, 250);
    AddGridColumn(FView, QStringLiteral("Kraj"), TGridValueType::String, 45);
    AddGridColumn(FView, QStringLiteral("Numer VAT"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Kontrahent"), TGridValueType::String, 220);
    AddGridAmountColumn(FView, QStringLiteral("Wartość (zł, gr)"), 110);
    // The whole amount is passed as a floating value, and the display format keeps decimals out of
    // the column.
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("W pliku (zł)"), TGridValueType::Float, 90), QStringLiteral(",0"));
    AddGridColumn(FView, QStringLiteral("Oznaczenie"), TGridValueType::String, 160);
    AddGridColumn(FView, QStringLiteral("Źródło"), TGridValueType::String, 140);
    AddGridColumn(FView, QStringLiteral("VIES"), TGridValueType::String, 130);
    SetGridStretchColumn(FView, icName);

    TLayoutGroup* notesRow = AddPanel(notesTab, TLayoutDirection::Horizontal);
    TLayoutGroup* notesGroup = AddGroup(notesRow, QStringLiteral("Uwagi"));
    FIssuesView = AddGrid(notesGroup, 70);
    FIssuesView->setMinimumWidth(470);
    SetupReadOnlyGrid(FIssuesView);
    SetupNotesGrid(FIssuesView, 60);
    TLayoutGroup* correctionGroup = AddGroup(notesRow, QStringLiteral("Korekta VAT-UEK - różnice względem informacji wykazanej"));
    notesRow->SetItemStretch(correctionGroup, 1);
    FCorrectionView = AddGrid(correctionGroup, 70);
    SetupReadOnlyGrid(FCorrectionView);
    AddGridColumn(FCorrectionView, QStringLiteral("Część"), TGridValueType::String, 50);
    AddGridColumn(FCorrectionView, QStringLiteral("Zmiana"), TGridValueType::String, 80);
    AddGridColumn(FCorrectionView, QStringLiteral("BYŁO"), TGridValueType::String, 230);
    AddGridColumn(FCorrectionView, QStringLiteral("JEST"), TGridValueType::String, 230);

    TLayoutGroup* sendRow = AddPanel(filesTab, TLayoutDirection::Flow);
    FSend = new TEDeclarationSendControls(this, sendRow, QStringLiteral("Plik VAT-UE podpisany poza programem"));
    btnGenerate = AddButton(sendRow, QStringLiteral("Utwórz plik"), TAppIcon::aiAdd, [this] { GenerateFile(); });
    btnSend = AddButton(sendRow, QStringLiteral("Wyślij"), TAppIcon::aiServer, [this] { SendFile(FocusedFile().Id); });
    TLayoutGroup* fileButtons = AddPanel(filesTab, TLayoutDirection::Flow);
    btnRefresh = AddButton(fileButtons, QStringLiteral("Sprawdź stan / UPO"), TAppIcon::aiVerify, [this] { RefreshFile(FocusedFile().Id); });
    btnSaveXml = AddButton(fileButtons, QStringLiteral("Zapisz XML"), TAppIcon::aiSave, [this] { SaveXml(); });
    AddButton(fileButtons, QStringLiteral("Zapisz UPO"), TAppIcon::aiDownload, [this] { SaveUpo(); });
    AddButton(fileButtons, QStringLiteral("Podgląd"), TAppIcon::aiSearch, [this] { PreviewFile(); });
    AddButton(fileButtons, QStringLiteral("Podgląd UPO"), TAppIcon::aiSearch, [this] { PreviewUpo(); });
    AddButton(fileButtons, QStringLiteral("Drukuj plik"), TAppIcon::aiPrint, [this] { PrintFile(FocusedFile().Id); });
    btnDeleteFile = AddButton(fileButtons, QStringLiteral("Usuń plik"), TAppIcon::aiDelete, [this] { DeleteFile(FocusedFile().Id); });
    btnImport = AddButton(fileButtons, QStringLiteral("Wczytaj złożoną poza programem"), TAppIcon::aiFolder, [this] { ImportExternalFromDisk(); });
    FFilesView = AddGrid(filesTab, 90);
    filesTab->SetItemStretch(FFilesView, 1);
    SetupReadOnlyGrid(FFilesView);
    // This column holds the key, not something to read: FocusedFile and LocateGridRow identify
    // files by it.
    AddGridColumn(FFilesView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FFilesView, QStringLiteral("Plik"), TGridValueType::String, 260);
    AddGridColumn(FFilesView, QStringLiteral("Rodzaj"), TGridValueType::String, 120);
    AddGridDateTimeColumn(FFilesView, QStringLiteral("Utworzono"), 120);
    AddGridColumn(FFilesView, QStringLiteral("Pozycji"), TGridValueType::Integer, 60);
    AddGridColumn(FFilesView, QStringLiteral("Stan"), TGridValueType::String, 280);
    AddGridColumn(FFilesView, QStringLiteral("Numer referencyjny"), TGridValueType::String, 230);
    SetGridStretchColumn(FFilesView, fcState);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    // One search box in the top bar serves both the items and the files grid.
    FSearch = new TAppGridSearch(this, bar, {FView, FFilesView}, 160);

    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    FFilesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    // Connected only now, after the boxes were filled and emptied, so building the window starts
    // no load.
    connect(cbYear, &QComboBox::currentIndexChanged, this, [this] { PeriodBoxChanged(); });
    connect(cbMonth, &QComboBox::currentIndexChanged, this, [this] { PeriodBoxChanged(); });
    // Replaceable: PrintCurrent and PrintFile both print through this function.
    Printer = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    SetStatus(QString());
    UpdateButtons();
}

// Defined here because the deleter of the unique_ptr FPanel needs the complete TOfficialSendPanel,
// which this file includes.
TfrmVatUe::~TfrmVatUe() = default;

// The cast gives null if the content of the group is not a QTabWidget.
QTabWidget* TfrmVatUe::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

QWidget* TfrmVatUe::InitialFocus() { return cbYear; }

// ConfirmFunc, when set, answers in place of the dialog. Deleting, generating and sending all ask
// through here.
bool TfrmVatUe::AskConfirm(const QString& AText)
{
    if (ConfirmFunc)
        return ConfirmFunc(AText);
    return Confirm(AText, QStringLiteral("Informacja VAT-UE"), false);
}

void TfrmVatUe::Changed()
{
    if (OnChanged)
        OnChanged();
}

// Gives the window its service, company and rights, then loads the first period. Until it has run
// there is no service, and the actions that need one return at once.
void TfrmVatUe::Initialize(TVatUeService* AService, const TCompany& ACompany, const QString& ALogin, bool ACanEdit, int AYear, int AMonth)
{
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Informacja VAT-UE wymaga usługi VAT-UE."));
    FService = AService;
    FCompany = ACompany;
    FLogin = ALogin;
    FCanEdit = ACanEdit;
    SetTitle(QStringLiteral("Informacja VAT-UE"),
             Format(QStringLiteral("%s (NIP %s) - informacja podsumowująca i korekta, wysyłka e-Deklaracje"), ACompany.ShortName,
                    ACompany.NipText()));
    // The amount only prefills a field of one sending method, so a failure to read it leaves zero
    // there and the window still opens.
    try {
        FSend->SetAuthAmount(FService->DefaultAuthData(FCompany.Id, 0).Amount);
    } catch (const std::exception&) {
        FSend->SetAuthAmount(Currency());
    }
    // Must come before SetPeriod, because LoadPeriod turns the reminders of other months into a
    // warning.
    ReloadReminders();
    int year = AYear, month = AMonth;
    // Year 0 asks for the month before the service's current time, and AMonth is then ignored. In
    // January 2024 the month drops to 0 and becomes December 2023.
    if (year == 0) {
        int d = 0;
        DecodeDate(FService->CurrentTime(), year, month, d);
        if (--month == 0) {
            month = 12;
            --year;
        }
    }
    SetPeriod(year, month);
}

// Reminders are an addition to the window: if they cannot be read the list is emptied without a
// message, and the period loads without that warning.
void TfrmVatUe::ReloadReminders()
{
    try {
        FReminders = FService->Reminders(FCompany.Id, 12);
    } catch (const std::exception&) {
        FReminders.clear();
    }
}

bool TfrmVatUe::CanSend() const { return FSend->CanSend(); }

// The right is stored in FSend, the single place CanSend() reads it from; the buttons depend on it
// and have to be refreshed.
void TfrmVatUe::SetCanSend(bool ACanSend)
{
    FSend->SetCanSend(ACanSend);
    UpdateButtons();
}

int TfrmVatUe::Year() const
{
    const int i = cbYear->currentIndex();
    return i >= 0 && i < static_cast<int>(FYears.size()) ? FYears[static_cast<std::size_t>(i)] : CurrentYear();
}

int TfrmVatUe::Month() const
{
    const int i = cbMonth->currentIndex();
    return i >= 0 ? i + 1 : CurrentMonth();
}

// Reacts to the user's choice alone; while SetPeriod sets the boxes, FLoading keeps it quiet.
void TfrmVatUe::PeriodBoxChanged()
{
    if (!FLoading)
        LoadPeriod();
}

// Changes both boxes and loads once. Without the flag, going from 12.2023 to 01.2024 would first
// load 12.2024, a period nobody asked for. A year that is not in the list leaves the year box as
// it was.
void TfrmVatUe::SetPeriod(int AYear, int AMonth)
{
    FLoading = true;
    for (std::size_t i = 0; i < FYears.size(); ++i)
        if (FYears[i] == AYear)
            cbYear->setCurrentIndex(static_cast<int>(i));
    if (AMonth >= 1 && AMonth <= 12)
        cbMonth->setCurrentIndex(AMonth - 1);
    FLoading = false;
    LoadPeriod();
}

void TfrmVatUe::ShowIssues(const TVatUeIssues& AIssues)
{
    QStringList kinds, texts;
    // One pass for each severity puts errors before warnings and keeps the given order within each
    // group.
    for (TVatUeIssueSeverity severity : {TVatUeIssueSeverity::visError, TVatUeIssueSeverity::visWarning})
        for (const TVatUeIssue& issue : AIssues)
            if (issue.Severity == severity) {
                kinds << (severity == TVatUeIssueSeverity::visError ? QStringLiteral("Błąd") : QStringLiteral("Uwaga"));
                texts << issue.Message;
            }
    FillNotesGrid(FIssuesView, kinds, texts);
    SetTabCaption(Tabs(), 1, texts.isEmpty() ? QStringLiteral("Uwagi i korekta VAT-UEK")
                                          : Format(QStringLiteral("Uwagi (%d) i korekta VAT-UEK"), static_cast<int>(texts.size())));
}

QString TfrmVatUe::IssuesText() const { return NotesGridText(FIssuesView); }

// Recalculates the selected month. The old state is dropped first, the service prepares the
// request, and the grids are filled at the end on success and failure alike. Callers that want to
// report something must set their status after this call.
void TfrmVatUe::LoadPeriod()
{
    if (!FService)
        return;
    FRequest = TVatUeRequest();
    FRows.clear();
    FViesChecks.clear();
    try {
        FRequest = FService->Prepare(FCompany.Id, Year(), Month());
        // The grid lists the sources, register items first and manual ones after them. What goes
        // into the file is FRequest.Items, and the summary and the counts below are taken from
        // that.
        FRows = FRequest.RegisterItems;
        FRows.insert(FRows.end(), FRequest.ManualItems.begin(), FRequest.ManualItems.end());

        // A copy: the notes added below are for display and must not enter the request that
        // GenerateFile later passes on.
        TVatUeIssues issues = FRequest.Issues;
        QStringList others;
        for (const TVatUeReminder& r : FReminders)
            if (r.Year != FRequest.Year || r.Month != FRequest.Month)
                others << r.Text();
        if (!others.isEmpty())
            TVatUeIssueArrayHelper::AddWarning(issues, QStringLiteral("Niezłożone informacje VAT-UE: ") + others.join(QStringLiteral(", ")) + u'.');
        if (FVies) {
            // The check history has its own handler, so its failure adds one warning while the
            // items of the period still load.
            try {
                // Looked up for the listed rows, since each of them has a VIES cell; the issues
                // are then drawn for the items of the file.
                FViesChecks = FVies->LastChecks(FRows);
                for (const TVatUeIssue& issue : TVatUeVies::Issues(FRequest.Items, FViesChecks))
                    issues.push_back(issue);
            } catch (const Exception& e) {
                TVatUeIssueArrayHelper::AddWarning(issues, QStringLiteral("Historia sprawdzeń VIES niedostępna: ") + e.Message());
            }
        }
        ShowIssues(issues);

        QStringList parts;
        for (TVatUeSection s : AllSections) {
            const int count = TVatUeItemArrayHelper::CountOf(FRequest.Items, s);
            // Sections without items are left out. Two supplies of 1000 and 500 zł add the section
            // letter followed by ": 2 poz., 1500 zł"; a section without amounts shows its count
            // alone.
            if (count == 0)
                continue;
            if (TVatUeSectionHelper::HasAmount(s))
                parts << Format(QStringLiteral("%s: %d poz., %s zł"), TVatUeSectionHelper::Letter(s), count,
                                PrintInteger(TVatUeItemArrayHelper::SumZl(FRequest.Items, s)));
            else
                parts << Format(QStringLiteral("%s: %d poz."), TVatUeSectionHelper::Letter(s), count);
        }
        QString summary = parts.isEmpty() ? QStringLiteral("Brak pozycji") : parts.join(QStringLiteral("; "));
        summary += QStringLiteral(" - ");
        // A correction names the reported file it is compared with; the deadline is shown only for
        // a first information.
        if (FRequest.Kind() == TVatUeKind::vukCorrection)
            summary += Format(QStringLiteral("korekta VAT-UEK względem %s"), FRequest.Reported.FileName);
        else
            summary += QStringLiteral("informacja VAT-UE, termin ") + DateToText(FRequest.Deadline);
        if (FRequest.MovedOut > 0)
            summary += Format(QStringLiteral("; korekty przeniesione do innych okresów: %d"), FRequest.MovedOut);
        if (FRequest.MovedIn > 0)
            summary += Format(QStringLiteral("; korekty z późniejszych okresów: %d"), FRequest.MovedIn);
        lblSummary->setText(summary);
        lblSummary->setToolTip(summary);
        SetStatus(Format(QStringLiteral("Okres %s: pozycji do pliku %d."), FRequest.PeriodText(), static_cast<int>(FRequest.Items.size())));
    } catch (const Exception& e) {
        // Cleared again because the exception may come after the request was assigned. The window
        // then shows an empty period with the error, not half of a loaded one.
        FRequest = TVatUeRequest();
        FRows.clear();
        FViesChecks.clear();
        ShowIssues({});
        lblSummary->clear();
        lblSummary->setToolTip(QString());
        SetStatus(e.Message(), true);
    }
    // Also run after a failure: the first two empty their grids, while the files are read
    // separately and stay listed. If reading them fails too, FillFiles replaces the status with
    // its own error.
    FillItems();
    FillCorrections();
    FillFiles();
}

// Grid row i shows FRows[i]. FocusedRow and the edit and delete actions rely on this match.
void TfrmVatUe::FillItems()
{
    const int count = static_cast<int>(FRows.size());
    FView->BeginUpdate();
    SetGridRowCount(FView, count);
    for (int i = 0; i < count; ++i) {
        const TVatUeItem& item = FRows[static_cast<std::size_t>(i)];
        SetGridValue(FView, i, icPart, TVatUeSectionHelper::Caption(item.Section));
        SetGridValue(FView, i, icCountry, item.CountryCode);
        SetGridValue(FView, i, icNumber, item.VatNumber);
        SetGridValue(FView, i, icName, item.CounterpartyName);
        if (TVatUeSectionHelper::HasAmount(item.Section)) {
            // The exact amount with grosze stands beside the whole złoty of the file, so the
            // effect of rounding is visible for each row.
            SetGridValue(FView, i, icAmount, QVariant::fromValue(item.Amount));
            SetGridValue(FView, i, icAmountZl, static_cast<double>(item.AmountZl()));
        } else {
            // Empty cells, not zeros, as items of this section carry no amount.
            SetGridValue(FView, i, icAmount, QVariant());
            SetGridValue(FView, i, icAmountZl, QVariant());
        }
        SetGridValue(FView, i, icMark, ItemMark(item));
        SetGridValue(FView, i, icSource, item.Manual ? QStringLiteral("wpisana ręcznie") : Format(QStringLiteral("ewidencja VAT (%d dok.)"), item.EntryCount));
        // Matched by country and number, so items of one contractor in several sections show the
        // same result. The cell stays blank when no check is found.
        const int check = TVatUeViesResultArrayHelper::IndexOfKey(FViesChecks, item.CountryAndNumber());
        SetGridValue(FView, i, icVies, check >= 0 ? FViesChecks[static_cast<std::size_t>(check)].Caption() : QString());
    }
    FView->EndUpdate();
    UpdateButtons();
}

void TfrmVatUe::FillCorrections()
{
    const int count = static_cast<int>(FRequest.Corrections.size());
    FCorrectionView->BeginUpdate();
    SetGridRowCount(FCorrectionView, count);
    for (int i = 0; i < count; ++i) {
        // An added item has no earlier state and a removed one no current state; that side stays
        // blank.
        const TVatUeCorrectionLine& line = FRequest.Corrections[static_cast<std::size_t>(i)];
        SetGridValue(FCorrectionView, i, ccPart, TVatUeSectionHelper::Letter(line.Section));
        SetGridValue(FCorrectionView, i, ccChange, line.Caption());
        SetGridValue(FCorrectionView, i, ccBefore, line.HasBefore ? ItemDescription(line.Before) : QString());
        SetGridValue(FCorrectionView, i, ccAfter, line.HasAfter ? ItemDescription(line.After) : QString());
    }
    FCorrectionView->EndUpdate();
}

// Reads the files of the period and focuses AFocusId, or with 0 the file focused before.
void TfrmVatUe::FillFiles(qint32 AFocusId)
{
    // Taken before FFiles is replaced, because FocusedFile looks the focused id up in the list
    // still shown.
    const qint32 keep = AFocusId != 0 ? AFocusId : FocusedFile().Id;
    try {
        // Without a service the list is empty, which is not treated as an error.
        FFiles = FService ? FService->Repository().GetFiles(FCompany.Id, Year(), Month()) : TVatUeFiles();
    } catch (const Exception& e) {
        FFiles.clear();
        SetStatus(e.Message(), true);
    }
    const int count = static_cast<int>(FFiles.size());
    FFilesView->BeginUpdate();
    SetGridRowCount(FFilesView, count);
    for (int i = 0; i < count; ++i) {
        const TVatUeFile& f = FFiles[static_cast<std::size_t>(i)];
        SetGridValue(FFilesView, i, fcId, f.Id);
        SetGridValue(FFilesView, i, fcName, f.FileName);
        SetGridValue(FFilesView, i, fcKind, TVatUeKindHelper::Code(f.Kind) + (f.External ? QStringLiteral(" (poza programem)") : QString()));
        SetGridDate(FFilesView, i, fcCreated, f.CreatedAt);
        SetGridValue(FFilesView, i, fcItems, f.ItemCount);
        SetGridValue(FFilesView, i, fcState, f.StateText());
        SetGridValue(FFilesView, i, fcReference, f.ReferenceNumber);
    }
    FFilesView->EndUpdate();
    if (keep != 0)
        LocateGridRow(FFilesView, keep, fcId);
    UpdateButtons();
}

int TfrmVatUe::FocusedRow() const
{
    const int i = FocusedGridRow(FView);
    return i >= 0 && i < static_cast<int>(FRows.size()) ? i : -1;
}

// Finds the file by the id in the grid row, not by the row's position. With nothing focused it
// returns an empty record, so callers recognise "no file" by Id 0 or by an empty UPO. The result
// is a copy and outlives a reload of the list.
TVatUeFile TfrmVatUe::FocusedFile() const
{
    if (FocusedGridRow(FFilesView) < 0)
        return {};
    const int i = TVatUeFileArrayHelper::IndexOfId(FFiles, FocusedGridInt(FFilesView, fcId));
    return i >= 0 ? FFiles[static_cast<std::size_t>(i)] : TVatUeFile();
}

void TfrmVatUe::UpdateButtons()
{
    // Stops a call that comes before the buttons exist; btnImport is the last created of those set
    // here.
    if (!btnImport)
        return;
    const TVatUeFile file = FocusedFile();
    const bool hasFile = file.Id != 0;
    const int row = FocusedRow();
    // Rows from the register cannot be edited here; a change to them belongs in the register
    // document.
    const bool manual = row >= 0 && FRows[static_cast<std::size_t>(row)].Manual;
    SetControlEnabled(btnAddItem, FCanEdit);
    SetControlEnabled(btnImport, FCanEdit);
    SetControlEnabled(btnEditItem, FCanEdit && manual);
    SetControlEnabled(btnDeleteItem, FCanEdit && manual);
    SetControlEnabled(btnGenerate, FCanEdit);
    // A file goes out once, and one filed outside the program is not sent again.
    SetControlEnabled(btnSend, FCanEdit && CanSend() && hasFile && !file.IsSent() && !file.External);
    SetControlEnabled(btnRefresh, FCanEdit && CanSend() && file.IsSent());
    SetControlEnabled(btnSaveXml, hasFile);
    // A sent file cannot be removed with this button.
    SetControlEnabled(btnDeleteFile, FCanEdit && hasFile && !file.IsSent());
    SetControlEnabled(btnLoadInvoices, FCanEdit && FService);
    SetControlEnabled(btnVies, FCanEdit && FVies && !FRequest.Items.empty());
    // Open without the edit right too: the window receives FCanEdit and then only lists the
    // corrections.
    SetControlEnabled(btnCorrections, FService != nullptr);
}

bool TfrmVatUe::LoadInvoices()
{
    if (!FService || !FCanEdit)
        return false;
    // Read once, so the message names the month that was imported.
    const int year = Year(), month = Month();
    TVatDocumentsImport import;
    try {
        import = InvoicesImporter ? InvoicesImporter(year, month)
                                  : TJpkVatService::ImportDocuments(&FService->VatRegister(), FService->CompanyData(), FCompany.Id, year, month);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Before LoadPeriod, which builds its warning about other months from the reminders.
    ReloadReminders();
    LoadPeriod();
    QString text = Format(QStringLiteral("Wczytano faktury do ewidencji VAT za %s - %s"), MonthYearToText(year, month), VatDocumentsImportText(import));
    // The import has succeeded even if the reload did not. The reload's error is therefore
    // appended to the import result, the line is shown as an error, and the method still returns
    // true.
    const bool failed = StatusIsError();
    if (failed)
        text += QStringLiteral(" Przeliczenie: ") + StatusText();
    SetStatus(text, failed);
    Changed();
    return true;
}

bool TfrmVatUe::PrintCurrent()
{
    if (FRequest.Month < 1 || FRequest.Month > 12) {
        // The month did not load: there is nothing to print, the load's error stands.
        SetStatus(StatusIsError() ? StatusText() : QStringLiteral("Informacja nie ma poprawnego okresu - przelicz ją przed wydrukiem."), true);
        return false;
    }
    try {
        // Prints the request as calculated now; the empty file record stands for "not a stored
        // file".
        Printer(VatUePrintDocument(FRequest.Document(), TVatUeFile()));
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

// Prints a stored file, not the current calculation. Id 0, which FocusedFile gives when nothing is
// selected, ends quietly.
bool TfrmVatUe::PrintFile(qint32 AFileId)
{
    const int i = TVatUeFileArrayHelper::IndexOfId(FFiles, AFileId);
    if (AFileId == 0 || i < 0)
        return false;
    try {
        Printer(VatUeFilePrintDocument(FFiles[static_cast<std::size_t>(i)], FCompany));
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

bool TfrmVatUe::AddManualItem()
{
    if (!FService || !FCanEdit)
        return false;
    TVatUeItem item;
    // The editor opens on the call-off section, the case its subtitle names as the example for
    // manual items.
    item.Section = TVatUeSection::vusCallOff;
    item.Manual = true;
    if (!(ItemEditor ? ItemEditor(item) : TfrmVatUeItem::Execute(item)))
        return false;
    try {
        // Reset after the editor, so an addition is saved as a new item whatever the editor left
        // in the field.
        item.Id = 0;
        FService->Repository().SaveManualItem(FCompany.Id, Year(), Month(), item, FLogin);
        LoadPeriod();
        SetStatus(Format(QStringLiteral("Dodano pozycję %s %s."), TVatUeSectionHelper::Letter(item.Section), item.CountryAndNumber()));
        Changed();
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

bool TfrmVatUe::EditManualItem(int ARow)
{
    if (!FService || !FCanEdit || ARow < 0 || ARow >= static_cast<int>(FRows.size()))
        return false;
    // A reference into FRows, which LoadPeriod clears. Everything needed later is copied below,
    // and the reference must not be used after the reload.
    const TVatUeItem& row = FRows[static_cast<std::size_t>(ARow)];
    if (!row.Manual) {
        SetStatus(QStringLiteral("Pozycja z ewidencji VAT - zmień dokument w ewidencji albo dodaj pozycję ręczną."), true);
        return false;
    }
    TVatUeItem item = row;
    const qint32 id = row.Id;
    if (!(ItemEditor ? ItemEditor(item) : TfrmVatUeItem::Execute(item)))
        return false;
    try {
        // The original id is put back, so the save changes the same record even if the editor
        // returned another id.
        item.Id = id;
        FService->Repository().SaveManualItem(FCompany.Id, Year(), Month(), item, FLogin);
        LoadPeriod();
        SetStatus(Format(QStringLiteral("Zapisano pozycję %s %s."), TVatUeSectionHelper::Letter(item.Section), item.CountryAndNumber()));
        Changed();
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

bool TfrmVatUe::DeleteManualItem(int ARow)
{
    if (!FService || !FCanEdit || ARow < 0 || ARow >= static_cast<int>(FRows.size()) || !FRows[static_cast<std::size_t>(ARow)].Manual)
        return false;
    // A copy, so the item deleted is the one named in the question, even if FRows is refilled
    // while it is open.
    const TVatUeItem row = FRows[static_cast<std::size_t>(ARow)];
    if (!AskConfirm(Format(QStringLiteral("Usunąć pozycję %s %s?"), TVatUeSectionHelper::Letter(row.Section), row.CountryAndNumber())))
        return false;
    try {
        FService->Repository().DeleteManualItem(row.Id);
        LoadPeriod();
        SetStatus(QStringLiteral("Usunięto pozycję ręczną."));
        Changed();
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

bool TfrmVatUe::CheckVies()
{
    if (!FService || !FCanEdit || !FVies)
        return false;
    // Stays open for the whole call, as its Cancelled() is read after the check has returned.
    TAppNetworkScope network(QStringLiteral("VIES"), QStringLiteral("Sprawdzanie numerów VAT kontrahentów w systemie VIES..."),
                             QStringLiteral("System VIES Komisji Europejskiej"));
    try {
        const TVatUeViesResults results = FVies->CheckAll(FRequest.Items, Year(), Month());
        // Reloads the history first, so the VIES column and the notes show the new answers before
        // the status is written.
        LoadPeriod();
        // An interrupted check may return normally with the answers it has, so the flag is tested
        // and the partial summary shown as an error.
        if (network.Cancelled()) {
            SetStatus(QStringLiteral("Przerwano sprawdzanie w VIES. ") + TVatUeViesResultArrayHelper::Summary(results), true);
            return false;
        }
        // Invalid or unanswered numbers colour the status as an error, yet the method returns true
        // because the check itself ran to its end.
        SetStatus(TVatUeViesResultArrayHelper::Summary(results),
                  TVatUeViesResultArrayHelper::InvalidCount(results) > 0 || TVatUeViesResultArrayHelper::UnansweredCount(results) > 0);
        return true;
    } catch (const ENetCancelled&) {
        // The period is loaded here too, so answers recorded before the interruption appear.
        LoadPeriod();
        SetStatus(QStringLiteral("Przerwano sprawdzanie w VIES."), true);
        return false;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

bool TfrmVatUe::OpenCorrections()
{
    if (!FService)
        return false;
    // CorrectionsViewer reports no result, so a change is assumed after it; the window itself
    // returns whether one was made.
    bool changed = true;
    try {
        if (CorrectionsViewer)
            CorrectionsViewer();
        else
            changed = TfrmVatUeCorrections::Execute(FService, FCompany, Year(), Month(), FLogin, FCanEdit);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    if (!changed)
        return false;
    FReminders = FService->Reminders(FCompany.Id, 12);
    LoadPeriod();
    Changed();
    return true;
}

bool TfrmVatUe::GenerateFile()
{
    if (!FService || !FCanEdit)
        return false;
    // Uses the last stored checks and asks VIES nothing. Invalid numbers do not block the file,
    // they only require a confirmation.
    const TVatUeIssues warnings = TVatUeVies::Issues(FRequest.Items, FViesChecks);
    if (!warnings.empty() &&
        !AskConfirm(Format(QStringLiteral("Numery VAT %d kontrahentów są nieważne w VIES (ostatnie sprawdzenie). Utworzyć plik mimo to?"),
                           static_cast<int>(warnings.size()))))
        return false;
    try {
        const TVatUeFile file = FService->Generate(FRequest, FLogin);
        LoadPeriod();
        // LoadPeriod has listed the files already; this second fill moves the focus to the new
        // one.
        FillFiles(file.Id);
        SetStatus(file.SchemaNote.isEmpty()
                      ? Format(QStringLiteral("Utworzono plik %s (zgodny ze schematem %s)."), file.FileName, file.SchemaCode)
                      : Format(QStringLiteral("Utworzono plik %s (zgodny ze schematem %s; %s)."), file.FileName, file.SchemaCode,
                               file.SchemaNote));
        Changed();
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

bool TfrmVatUe::SendFile(qint32 AFileId)
{
    const int i = TVatUeFileArrayHelper::IndexOfId(FFiles, AFileId);
    if (!FService || !FCanEdit || AFileId == 0 || i < 0)
        return false;
    // A copy, because FillFiles replaces FFiles while the name and id are still needed.
    const TVatUeFile file = FFiles[static_cast<std::size_t>(i)];
    IKsefSignerPtr signer;
    QString signedXml, how, error;
    if (!FSend->Prepare(signer, signedXml, how, error)) {
        // Stops without a message when the controls give no error text, leaving the status as it
        // was.
        if (!error.isEmpty())
            SetStatus(error, true);
        return false;
    }
    // Read once, so the environment named in the question is the one the file goes to.
    const TEDeclarationEnvironment environment = FSend->Environment();
    if (!AskConfirm(Format(QStringLiteral("Wysłać plik %s przez e-Deklaracje (%s) %s?"), file.FileName, EDeclarationEnvironmentCaption(environment), how)))
        return false;
    // Captures the local variables by reference, so it has to finish before SendFile returns.
    const auto send = [&] {
        try {
            TVatUeFile sent;
            switch (FSend->Method()) {
            case TEDeclarationSendMethod::esmSignature:
                sent = FService->SendWithSignature(file.Id, environment, signer, FLogin);
                break;
            case TEDeclarationSendMethod::esmSignedFile:
                sent = FService->SendExternallySigned(file.Id, environment, signedXml, FLogin);
                break;
            case TEDeclarationSendMethod::esmAuthData: {
                // The default data of the company with its amount replaced by the one in the
                // window, which the user may have corrected.
                TJpkAuthData data = FService->DefaultAuthData(FCompany.Id, 0);
                data.Amount = FSend->AuthAmount();
                sent = FService->SendWithAuthData(file.Id, environment, data, FLogin);
                break;
            }
            }
            FillFiles(file.Id);
            SetStatus(Format(QStringLiteral("Wysłano %s - numer referencyjny %s. %s"), sent.FileName, sent.ReferenceNumber, sent.StatusDescription));
            Changed();
            return true;
        } catch (const ENetCancelled&) {
            throw; // the panel says it
        } catch (const Exception& e) {
            // The list is read again after a failure too, as the attempt may have changed the
            // stored state of the file.
            FillFiles(file.Id);
            SetStatus(e.Message(), true);
            return false;
        }
    };
    return FPanel->RunUnderWait(QStringLiteral("Wysyłanie pliku ") + file.FileName + QStringLiteral(" przez e-Deklaracje..."),
                                QStringLiteral("Przerwano wysyłkę - plik ") + file.FileName + QStringLiteral(" nie został wysłany."), send,
                                [&] { FillFiles(file.Id); });
}

bool TfrmVatUe::RefreshFile(qint32 AFileId)
{
    if (!FService || AFileId == 0)
        return false;
    if (!FPanel->RequireSendRight())
        return false;
    // Uses the id alone and does not search FFiles; the file comes back from the service with its
    // new state.
    const auto refresh = [&] {
        try {
            const TVatUeFile file = FService->RefreshStatus(AFileId);
            // Loads the whole period, not just the list, so that Prepare decides again between an
            // information and a correction. FillFiles then brings the focus back to this file.
            LoadPeriod();
            FillFiles(file.Id);
            // A rejected file is shown as an error, but the query succeeded and the method returns
            // true.
            SetStatus(Format(QStringLiteral("%s: %s"), file.FileName, file.StateText()), file.IsRejected());
            Changed();
            return true;
        } catch (const ENetCancelled&) {
            throw; // the panel says it
        } catch (const Exception& e) {
            SetStatus(e.Message(), true);
            return false;
        }
    };
    return FPanel->RunUnderWait(QStringLiteral("Sprawdzanie stanu wysyłki w e-Deklaracjach..."),
                                QStringLiteral("Przerwano sprawdzanie stanu - stan pliku nie zmienił się."), refresh);
}

bool TfrmVatUe::DeleteFile(qint32 AFileId)
{
    // The name in the question comes from the list, so an id outside the shown period is refused
    // before the service is called.
    const int i = TVatUeFileArrayHelper::IndexOfId(FFiles, AFileId);
    if (!FService || !FCanEdit || AFileId == 0 || i < 0)
        return false;
    if (!AskConfirm(Format(QStringLiteral("Usunąć niewysłany plik %s?"), FFiles[static_cast<std::size_t>(i)].FileName)))
        return false;
    try {
        FService->Repository().DeleteFile(AFileId);
        LoadPeriod();
        SetStatus(QStringLiteral("Usunięto plik."));
        Changed();
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

bool TfrmVatUe::ImportExternal(const QString& AXml, const QString& AFileName)
{
    if (!FService || !FCanEdit)
        return false;
    try {
        const TVatUeFile file = FService->ImportExternal(FCompany.Id, AXml, AFileName, FLogin);
        // Switches the window to the period of the imported file, which may differ from the
        // selected one; only then is the file in the list and can be focused.
        SetPeriod(file.Year, file.Month);
        FillFiles(file.Id);
        QString text = Format(QStringLiteral("Wczytano informację %s za %s - kolejne zmiany składa się korektą VAT-UEK."), file.FileName,
                              file.PeriodText());
        if (!file.SchemaNote.isEmpty())
            text += QStringLiteral(" Plik ") + file.SchemaNote + u'.';
        SetStatus(text);
        Changed();
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

bool TfrmVatUe::ImportExternalFromDisk()
{
    if (!FService || !FCanEdit)
        return false;
    // Written as caption|pattern. Qt separates filters with ";;", so the replacement below makes
    // two entries of it, "Informacja VAT-UE (*.xml)" and "*.xml".
    const QString filter = QStringLiteral("Informacja VAT-UE (*.xml)|*.xml");
    const QString path = OpenFileFunc ? OpenFileFunc(filter)
                                      : QFileDialog::getOpenFileName(this, QString(), QString(), QString(filter).replace(u'|', QStringLiteral(";;")));
    if (path.isEmpty())
        return false;
    // An oversized file is refused by its size alone, with a message of its own, before a byte is
    // read.
    if (QFileInfo(path).size() > VatUeMaxImportBytes) {
        SetStatus(QStringLiteral("Plik ") + path + QStringLiteral(" jest większy niż 20 MB - to nie jest informacja VAT-UE."), true);
        return false;
    }
    // Only a regular file, read to the cap: a device or a FIFO picked here never hangs the window.
    QByteArray bytes;
    try {
        bytes = ReadOutsideFile(path, VatUeMaxImportBytes);
    } catch (const EOutsideFileError& e) {
        SetStatus(QStringLiteral("Nie udało się odczytać pliku ") + path + QStringLiteral(": ") + e.Reason(), true);
        return false;
    }
    // A byte order mark selects the encoding, so a file starting with the UTF-16 mark is read as
    // UTF-16; without a mark UTF-8 is assumed. The flag keeps the mark as the first character of
    // the text instead of dropping it.
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8), QStringConverter::Flag::ConvertInitialBom);
    // The type matters: decode() returns a lazy object, and the conversion to QString does the
    // work. With auto, the error test below would run before any byte was decoded.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        SetStatus(QStringLiteral("Plik ") + path + QStringLiteral(" nie jest poprawnym tekstem UTF-8."), true);
        return false;
    }
    return ImportExternal(text, path);
}

// Shared by SaveXml and SaveUpo. An empty path means the choice was cancelled and leaves the
// status alone.
bool TfrmVatUe::SaveText(const QString& AText, const QString& ASuggested, const QString& AFilter, const QString& AWord)
{
    QString path;
    if (SaveFileFunc) {
        path = SaveFileFunc(ASuggested, AFilter, QStringLiteral("xml"));
    } else {
        QFileDialog dialog(this, QString(), ASuggested, QString(AFilter).replace(u'|', QStringLiteral(";;")));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        dialog.selectFile(ASuggested);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    if (path.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves an earlier file at that path intact. The permissions are narrowed to the owner
    // before the text is written, so the content is not readable by others even for a moment.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write(AText.toUtf8()) < 0 || !f.commit()) {
        SetStatus(QStringLiteral("Nie udało się zapisać pliku ") + path + QStringLiteral(": ") + DeviceErrorText(f), true);
        return false;
    }
    SetStatus(Format(QStringLiteral("Zapisano %s: %s."), AWord, path));
    return true;
}

bool TfrmVatUe::SaveXml()
{
    const TVatUeFile file = FocusedFile();
    if (file.Id == 0)
        return false;
    return SaveText(file.Xml, file.FileName, QStringLiteral("Plik e-Deklaracji (*.xml)|*.xml"), QStringLiteral("plik"));
}

bool TfrmVatUe::SaveUpo()
{
    const TVatUeFile file = FocusedFile();
    // One test covers both cases: with no file selected the record is empty and so is its UPO.
    if (file.Upo.isEmpty()) {
        SetStatus(QStringLiteral("Wybrany plik nie ma UPO - sprawdź jego stan."), true);
        return false;
    }
    return SaveText(file.Upo, QStringLiteral("UPO_") + file.FileName, QStringLiteral("Urzędowe poświadczenie odbioru (*.xml)|*.xml"),
                    QStringLiteral("UPO"));
}

bool TfrmVatUe::PreviewFile()
{
    const TVatUeFile file = FocusedFile();
    if (file.Id == 0) {
        SetStatus(QStringLiteral("Wybierz plik na liście."), true);
        return false;
    }
    try {
        return ShowOfficialVisualisation(file.FileName, file.Xml, file.FileName);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

bool TfrmVatUe::PreviewUpo()
{
    const TVatUeFile file = FocusedFile();
    if (file.Upo.isEmpty()) {
        SetStatus(QStringLiteral("Wybrany plik nie ma UPO - sprawdź jego stan."), true);
        return false;
    }
    // Set before viewing because only the default viewer writes it, with the result of the
    // visualisation. A viewer put in its place leaves it true, and then the result of ViewText
    // decides. The && reads the flag after ViewText has run, and that order must stay.
    FUpoShown = true;
    return FPanel->ViewText(FPanel->UpoViewer, QStringLiteral("UPO - ") + file.FileName, file.Upo, QString()) && FUpoShown;
}
