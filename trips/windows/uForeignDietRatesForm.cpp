/*
 * Lists foreign diet and lodging rates as they stand on a chosen day, or the whole table, and
 * maintains the manually entered ones. The list form reads the full table into FAll, narrows it to
 * FItems and fills the grid; selection then goes by the id in column 0. Adding and editing pass a
 * rate by reference to the dialog in the second half, which saves it and hands the stored record
 * back, so the list can reload and focus it. Rates from other sources than manual entry can be
 * viewed and used as a template, but not changed or deleted.
 */
#include "trips/windows/uForeignDietRatesForm.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString DayText(TDateTime ADay)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADay);
}

} // namespace

TfrmForeignDietRates::TfrmForeignDietRates(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser)
    : TAppCodeForm(AOwner, QStringLiteral("Diety zagraniczne"), QString::fromUtf8("Dieta i limit noclegu w podróży zagranicznej (Dz.U. 2023 poz. 2190)")),
      FRepository(ARepository), FUser(AUser)
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno diet zagranicznych wymaga repozytorium delegacji."));
    RegisterTripFunctions(TripFunctionsGroup);
    // The table is not tied to a company, so the edit right is asked for without a company check.
    // It is read once, when the window is built.
    FCanEdit = FUser.HasPermission(TripSettingsFunction, upEdit);
    // The rate goes to the editor by non-const reference; AddRate and EditSelected rely on finding
    // the saved values in it afterwards.
    Editor = [this](TForeignDietRate& ARate) { return TfrmForeignDietRate::Execute(FRepository, FUser, ARate); };
    Confirm = [this](const QString& AMessage) { return ::Confirm(AMessage, TitleText(), false, QString::fromUtf8("Usuń")); };
    resize(1000, 600);

    TLayoutGroup* row = AddPanel(Body(), TLayoutDirection::Horizontal);
    FDate = AddDate(row, QStringLiteral("Stan na dzień:"));
    FValidOnly = AddCheck(row, QString::fromUtf8("Tylko obowiązujące"));
    TLayoutGroup* searchRow = row;
    TLayoutGroup* buttons = AddPanel(Body(), TLayoutDirection::Horizontal);
    FAddButton = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddRate(); });
    FEditButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditSelected(); });
    FDeleteButton = AddButton(buttons, QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelected(); });
    AddButton(buttons, QString::fromUtf8("Odśwież"), TAppIcon::aiRefresh, [this] { Refresh(); });
    FView = AddKeyedListGrid(this, Body(), 320);
    AddGridColumn(FView, QStringLiteral("Kod"), TGridValueType::String, 60);
    AddGridColumn(FView, QString::fromUtf8("Państwo"), TGridValueType::String, 260);
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 60);
    // The rows are in different currencies, so a sum of these columns would mean nothing.
    ExcludeFromAutoSummary(AddGridAmountColumn(FView, QStringLiteral("Dieta za dobę"), 100));
    ExcludeFromAutoSummary(AddGridAmountColumn(FView, QStringLiteral("Limit noclegu"), 100));
    AddGridDateColumn(FView, QString::fromUtf8("Obowiązuje od"), 100);
    AddGridColumn(FView, QString::fromUtf8("Źródło"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Podstawa prawna"), TGridValueType::String, 160);
    new TAppGridSearch(this, searchRow, {FView}, 200);
    BindGridActions(FView, {[this] {
                                if (FocusedGridInt(FView, 0) != 0)
                                    EditSelected();
                            },
                            {}, {}});
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FLoading)
            UpdateButtons();
    };
    // The date and the check box get their first values before their signals are connected, so the
    // table is loaded once, by the call at the end.
    SetEditDate(FDate, Today());
    FValidOnly->setChecked(true);
    connect(FDate, &TDateEdit::DateChanged, this, [this] {
        if (!FLoading)
            LoadRates(0);
    });
    connect(FValidOnly, &QCheckBox::toggled, this, [this] {
        if (!FLoading)
            LoadRates(0);
    });
    if (!FCanEdit)
        SetStatus(QString::fromUtf8("Tylko podgląd - zmiana tabeli wymaga prawa „Delegacje - ustawienia i diety zagraniczne” (edycja)."));
    LoadRates(0);
}

void TfrmForeignDietRates::Execute(TBusinessTripRepository* ARepository, const TUser& AUser)
{
    EnsureAppTheme();
    TfrmForeignDietRates form(nullptr, ARepository, AUser);
    form.exec();
}

// Takes the day from the repository's clock and drops the time, so it compares cleanly with start
// dates.
TDateTime TfrmForeignDietRates::Today() const
{
    return DateOf(FRepository->Clock()());
}

// Reads the table again and restores the focus. With ASelectId 0 the row focused now is kept, so
// its id must be read before the grid is refilled.
void TfrmForeignDietRates::LoadRates(qint32 ASelectId)
{
    qint32 selectId = ASelectId;
    if (selectId == 0)
        selectId = FocusedGridInt(FView, 0);
    FAll = FRepository->ForeignRates();
    const TDateTime picked = DateOf(ReadEditDate(FDate));
    // A cleared date field does not give a positive date; today is used then.
    const TDateTime day = picked > 0 ? picked : Today();
    // The date matters only while the check box is on; without it the whole table is shown, past
    // and future rates included.
    FItems = FValidOnly->isChecked() ? TForeignDietRateArrayHelper::ValidOn(FAll, day) : FAll;
    FLoading = true;
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FItems.size()));
    for (int i = 0; i < static_cast<int>(FItems.size()); ++i) {
        const TForeignDietRate& r = FItems[i];
        // Column 0 holds the id, ahead of the columns added in the constructor, so those count
        // from 1 in the order they were added.
        SetGridValue(FView, i, 0, r.Id);
        SetGridValue(FView, i, 1, r.CountryCode);
        SetGridValue(FView, i, 2, r.CountryName);
        SetGridValue(FView, i, 3, r.Currency);
        SetGridValue(FView, i, 4, QVariant::fromValue(r.Diet));
        SetGridValue(FView, i, 5, QVariant::fromValue(r.LodgingLimit));
        SetGridDate(FView, i, 6, r.ValidFrom);
        SetGridValue(FView, i, 7, ForeignDietSourceCaption(r.Source));
        SetGridValue(FView, i, 8, r.LegalBasis);
    }
    FView->EndUpdate();
    // The wanted row may be gone, because it was deleted or is not valid on the day; the first row
    // gets the focus then. An empty list is left without focus. This happens while FLoading is
    // still set, so the buttons are updated once, below.
    if ((selectId == 0 || !LocateGridRow(FView, selectId, 0)) && !FItems.empty())
        FView->SetFocusedRow(0);
    FLoading = false;
    UpdateButtons();
}

// Looks the rate up by id and not by row number, so the answer does not depend on the order of
// rows in the grid. Without a match ARate becomes a default rate and the result is false.
bool TfrmForeignDietRates::SelectedRate(TForeignDietRate& ARate) const
{
    const qint32 id = FocusedGridInt(FView, 0);
    const int index = id == 0 ? -1 : TForeignDietRateArrayHelper::IndexOfId(FItems, id);
    ARate = index >= 0 ? FItems[index] : TForeignDietRate();
    return index >= 0;
}

void TfrmForeignDietRates::UpdateButtons()
{
    TForeignDietRate r;
    // SelectedRate has to be called before r.Source is read, since it fills r; the && order
    // ensures that.
    const bool manual = FCanEdit && SelectedRate(r) && r.Source == fdsManual;
    FAddButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(manual);
    FDeleteButton->setEnabled(manual);
}

bool TfrmForeignDietRates::AddRate()
{
    if (!FCanEdit)
        return false;
    TForeignDietRate rate;
    // The selected rate serves as a template. Choosing a regulation rate with id 17 gives a draft
    // with the same country, currency and amounts, but id 0, manual source, today's start and no
    // legal basis, so saving it adds a record and leaves 17 alone. With no selection the draft is
    // blank, in EUR.
    if (SelectedRate(rate)) {
        rate.Id = 0;
        rate.Source = fdsManual;
        rate.ValidFrom = Today();
        rate.LegalBasis.clear();
    } else
        rate = TForeignDietRate::Make(QString(), QString(), QStringLiteral("EUR"), Currency(), Currency(), Today(), QString());
    if (!Editor(rate))
        return false;
    // A rate starting after the chosen day is not listed while only valid ones are shown; the
    // first row is focused then, and the status message is what confirms the addition.
    LoadRates(rate.Id);
    SetStatus(Format(QStringLiteral("Dodano stawkę: %s od %s."), rate.Caption(), DayText(rate.ValidFrom)));
    return true;
}

bool TfrmForeignDietRates::EditSelected()
{
    TForeignDietRate rate;
    if (!SelectedRate(rate))
        return false;
    // The source is tested before the right, so a user who may only view also learns why a
    // regulation rate cannot be edited.
    if (rate.Source != fdsManual) {
        SetStatus(QString::fromUtf8("Stawki z rozporządzenia (QEV) nie można zmienić - dodaj nową stawkę z datą obowiązywania."), true);
        return false;
    }
    if (!FCanEdit || !Editor(rate))
        return false;
    LoadRates(rate.Id);
    SetStatus(QStringLiteral("Zapisano stawkę: ") + rate.Caption() + u'.');
    return true;
}

bool TfrmForeignDietRates::DeleteSelected()
{
    TForeignDietRate rate;
    if (!FCanEdit || !SelectedRate(rate) || rate.Source != fdsManual)
        return false;
    if (!Confirm(QString::fromUtf8("Usunąć stawkę ") + rate.Caption() + u'?'))
        return false;
    // The rate is a copy, so its caption is still available for the message once the record is
    // gone.
    if (!TripGuarded(this, [&] { FRepository->DeleteForeignRate(rate.Id, FUser); }))
        return false;
    // The grid still has the deleted row focused at this point. If its id was 12, LoadRates looks
    // for 12, does not find it and focuses the first row.
    LoadRates(0);
    SetStatus(QString::fromUtf8("Usunięto stawkę: ") + rate.Caption() + u'.');
    return true;
}

void TfrmForeignDietRates::Refresh()
{
    LoadRates(0);
    // The count is of the rows shown, not of the whole table.
    SetStatus(Format(QString::fromUtf8("Odświeżono tabelę diet: %d."), static_cast<int>(FItems.size())));
}

// ---- one rate ----------------------------------------------------------------------------------------------

TfrmForeignDietRate::TfrmForeignDietRate(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser,
                                         const TForeignDietRate& ARate)
    : TAppRecordDialogOf(std::in_place, ARate, AOwner, ARepository, AUser,
                         QString::fromUtf8("Okno stawki diety wymaga repozytorium delegacji."),
                         ARate.Id > 0 ? QStringLiteral("Stawka diety zagranicznej") : QStringLiteral("Nowa stawka diety zagranicznej"),
                         QString::fromUtf8("Załącznik do rozporządzenia o należnościach z tytułu podróży służbowej"), 560)
{
    TLayoutGroup* group = AddGroup(Body(), QString::fromUtf8("Państwo i stawki"));
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    FCode = AddText(row, QStringLiteral("Kod:"), ForeignDietCodeMaxLength, 70);
    FCountryName = AddText(row, QString::fromUtf8("Państwo:"), ForeignDietNameMaxLength);
    row = AddPanel(group, TLayoutDirection::Horizontal);
    FCurrency = AddText(row, QStringLiteral("Waluta:"), 3, 60);
    FDiet = AddNumber(row, QString::fromUtf8("Dieta za dobę:"), 2, 100);
    FLodging = AddNumber(row, QStringLiteral("Limit noclegu:"), 2, 100);
    row = AddPanel(group, TLayoutDirection::Horizontal);
    FValidFrom = AddDate(row, QString::fromUtf8("Obowiązuje od:"));
    FBasis = AddText(row, QStringLiteral("Podstawa prawna:"), ForeignDietLegalBasisMaxLength);
    // For example, with rates for one country starting on 1 January and 1 July, a trip day of 30
    // June takes the first and 1 July the second. A new rate therefore ends the previous one
    // without any edit to it.
    AddLabel(Body(),
             QString::fromUtf8("Nowe przepisy - dodaj stawkę z datą obowiązywania; stawka w dniu podróży to stawka z najpóźniejszą datą "
                               "„obowiązuje od” nie późniejszą niż dzień. Stawek z rozporządzenia (QEV) nie można zmieniać."),
             true);
    AddFooter();
    FCode->setText(FRecord.CountryCode);
    FCountryName->setText(FRecord.CountryName);
    FCurrency->setText(FRecord.Currency);
    FDiet->SetValue(FRecord.Diet.ToDouble());
    FLodging->SetValue(FRecord.LodgingLimit.ToDouble());
    SetEditDate(FValidFrom, FRecord.ValidFrom);
    FBasis->setText(FRecord.LegalBasis);
}

bool TfrmForeignDietRate::DoSave()
{
    // An invalid date stops the save before anything is read from the fields.
    if (!CheckDateFields())
        return false;
    // The fields are read into a copy that starts from FRecord, so values without a field here,
    // such as the id and the source, are carried over.
    TForeignDietRate rate = FRecord;
    rate.CountryCode = FCode->text();
    rate.CountryName = FCountryName->text();
    rate.Currency = FCurrency->text();
    // Amounts are rounded to four places with halves going away from zero: 45.00005 becomes
    // 45.0001.
    rate.Diet = ReadEditAmount(FDiet).Round(4, TRoundingMode::HalfAwayFromZero);
    rate.LodgingLimit = ReadEditAmount(FLodging).Round(4, TRoundingMode::HalfAwayFromZero);
    rate.ValidFrom = DateOf(ReadEditDate(FValidFrom));
    rate.LegalBasis = FBasis->text();
    return Guarded([&] {
        FRepository->SaveForeignRate(rate, FUser);
        // Reached only when the save did not throw, so a refused save leaves FRecord as it was.
        // The copy is taken after the save to include what the repository may have set in rate.
        FRecord = rate;
    });
}
