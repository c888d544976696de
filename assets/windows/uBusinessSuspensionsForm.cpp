/*
 * Lists a company's suspension periods in a grid and lets the user add, change or delete them
 * through one set of edit fields. FEditId ties the fields to the list: 0 means the next save is
 * for a new period, another value that it is for the period with that Id. After a successful save
 * or delete the list is read again from the repository, the fields are emptied and FChanged is
 * set, which Execute hands back to its caller. A refusal by the repository goes to the status line
 * and leaves the fields and FEditId as they were, so the user can correct and retry.
 */
#include "assets/windows/uBusinessSuspensionsForm.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <cmath>

namespace {

const QString SuspensionsTitle = QString::fromUtf8("Zawieszenie działalności");

// The values serve as grid column indexes, so they must keep the order in which the constructor
// adds the columns.
enum TSuspensionColumn { bscId, bscFrom, bscTo, bscMonths, bscNotes };

// An empty or invalid date field gives 0, this window's value for "no day"; SuspensionSetDay turns
// 0 back into an empty field.
TDateTime SuspensionEditDay(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

void SuspensionSetDay(TDateEdit* AEdit, TDateTime ADay)
{
    AEdit->SetDate(ADay != 0 ? ToQDate(ADay) : QDate());
}

} // namespace

// Only the months of the two days count, not the days themselves: 15 March to 10 June gives April
// to June, and 15 March to 2 April gives April alone.
QString NoDepreciationMonthsText(const TBusinessSuspension& APeriod)
{
    const QDate from = ToQDate(APeriod.SuspendedFrom);
    // Stepping from the first of the month avoids month-length trouble and carries December over
    // into January of the next year.
    const QDate first = QDate(from.year(), from.month(), 1).addMonths(1);
    const QString firstText = MonthYearToText(first.year(), first.month());
    if (APeriod.IsOpen())
        return QStringLiteral("od ") + firstText + QStringLiteral(" (trwa)");
    const QDate to = ToQDate(APeriod.ResumedOn);
    const QDate last(to.year(), to.month(), 1);
    // Suspended and resumed within one month, say on 3 and 20 March: first is 1 April and last is
    // 1 March, so no month drops out.
    if (last < first)
        return QString::fromUtf8("(żaden miesiąc)");
    if (last == first)
        return firstText;
    return firstText + QStringLiteral(" - ") + MonthYearToText(last.year(), last.month());
}

TfrmBusinessSuspensions::TfrmBusinessSuspensions(QWidget* AOwner, TBusinessSuspensionRepository* ARepository,
                                                 const TCompany& ACompany, const QString& ALogin, bool ACanEdit)
    : TAppCodeForm(AOwner, SuspensionsTitle), FRepository(ARepository), FCompany(ACompany), FLogin(ALogin), FCanEdit(ACanEdit)
{
    // Tested before any control is built, because LoadItems at the end of the constructor already
    // reads through the pointer.
    if (!FRepository)
        throw EArgumentNilException(QString::fromUtf8("Okno okresów zawieszenia wymaga repozytorium okresów."));
    SetTitle(SuspensionsTitle, Format(QStringLiteral("%s (NIP %s)"), FCompany.ShortName, FCompany.NipText()));
    resize(860, 560);

    QLabel* info = AddLabel(Body(),
                            QString::fromUtf8("Odpisów amortyzacyjnych nie dokonuje się od miesiąca następującego po miesiącu "
                                              "zawieszenia działalności do końca miesiąca jej wznowienia (art. 22h ust. 1 pkt 1 "
                                              "ustawy o PIT) - okres amortyzacji się wydłuża."),
                            true);
    info->setWordWrap(true);

    FView = AddGrid(Body(), 200);
    Body()->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    // Carries the key by which LoadItems finds a row again and SelectedIndex finds the period
    // behind a row.
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FView, QStringLiteral("Zawieszenie"), 100);
    AddGridDateColumn(FView, QStringLiteral("Wznowienie"), 100);
    AddGridColumn(FView, QStringLiteral("Bez odpisów"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Uwagi"), TGridValueType::String, 300);
    SetGridStretchColumn(FView, bscNotes);
    connect(FView->Table(), &QAbstractItemView::doubleClicked, this, [this] { EditPeriod(SelectedIndex()); });

    TLayoutGroup* days = AddPanel(Body(), TLayoutDirection::Horizontal);
    FFrom = AddDate(days, QString::fromUtf8("Dzień zawieszenia:"));
    FTo = AddDate(days, QString::fromUtf8("Dzień wznowienia (puste - trwa):"));
    FNotes = AddText(Body(), QStringLiteral("Uwagi (np. wpis CEIDG):"), BusinessSuspensionMaxNotesLength);

    TLayoutGroup* buttons = AddPanel(Body(), TLayoutDirection::Horizontal);
    FNewButton = AddButton(buttons, QStringLiteral("Nowy okres"), TAppIcon::aiAdd, [this] {
        NewPeriod();
        SetStatus(QString::fromUtf8("Podaj dzień zawieszenia i (gdy znany) dzień wznowienia."));
    });
    FEditButton = AddButton(buttons, QStringLiteral("Edytuj zaznaczony"), TAppIcon::aiEdit, [this] {
        if (!EditPeriod(SelectedIndex()))
            SetStatus(QString::fromUtf8("Zaznacz okres na liście."), true);
    });
    FSaveButton = AddButton(buttons, QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { SavePeriod(); });
    FDeleteButton = AddButton(buttons, QString::fromUtf8("Usuń zaznaczony"), TAppIcon::aiDelete, [this] { DeleteSelected(); });

    // The edit button and the double click stay usable without the right to change, since they
    // only fill the fields; SavePeriod and DeletePeriod test FCanEdit again themselves.
    for (QWidget* w : {static_cast<QWidget*>(FFrom), static_cast<QWidget*>(FTo), static_cast<QWidget*>(FNotes),
                       static_cast<QWidget*>(FNewButton), static_cast<QWidget*>(FSaveButton), static_cast<QWidget*>(FDeleteButton)})
        SetControlEnabled(w, FCanEdit);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { close(); });
    // Kept in a member that ConfirmFunc exposes, so the question can be answered by something
    // other than a dialog.
    FConfirm = [](const QString& AQuestion) { return Confirm(AQuestion, SuspensionsTitle, false, QString::fromUtf8("Usuń")); };

    LoadItems(0);
    NewPeriod();
}

bool TfrmBusinessSuspensions::Execute(TBusinessSuspensionRepository* ARepository, const TCompany& ACompany,
                                      const QString& ALogin, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmBusinessSuspensions form(nullptr, ARepository, ACompany, ALogin, ACanEdit);
    form.exec();
    // Nothing sets FChanged back to false, so one successful write is enough even if later ones
    // are refused.
    return form.PeriodsChanged();
}

// Replaces FItems as a whole, so indexes and references into the old list must not be used after
// this call.
void TfrmBusinessSuspensions::LoadItems(int ASelectId)
{
    FLoading = true;
    FItems = FRepository->GetSuspensions(FCompany.Id);
    SetGridRowCount(FView, static_cast<int>(FItems.size()));
    for (int i = 0; i < FItems.size(); ++i) {
        const TBusinessSuspension& p = FItems[i];
        SetGridValue(FView, i, bscId, p.Id);
        SetGridDate(FView, i, bscFrom, p.SuspendedFrom);
        SetGridDate(FView, i, bscTo, p.ResumedOn);
        SetGridValue(FView, i, bscMonths, NoDepreciationMonthsText(p));
        SetGridValue(FView, i, bscNotes, p.Notes);
    }
    if (ASelectId != 0)
        LocateGridRow(FView, ASelectId, bscId);
    FLoading = false;
}

// Returns an index into FItems, not a grid row: the row's Id is looked up in the list, so the
// result doesn't depend on both having the same order. Without a usable row, or with an unknown
// Id, it is -1.
int TfrmBusinessSuspensions::SelectedIndex() const
{
    const int row = FocusedGridRow(FView);
    if (row < 0 || row >= FItems.size())
        return -1;
    const int id = GetGridValue(FView, row, bscId).toInt();
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].Id == id)
            return i;
    return -1;
}

void TfrmBusinessSuspensions::NewPeriod()
{
    FEditId = 0;
    SuspensionSetDay(FFrom, 0);
    SuspensionSetDay(FTo, 0);
    FNotes->clear();
}

// Changes nothing in the repository; it copies the period into the fields and remembers its Id for
// SavePeriod. An index outside the list, such as the -1 of SelectedIndex, gives False and leaves
// the fields alone.
bool TfrmBusinessSuspensions::EditPeriod(int AIndex)
{
    if (AIndex < 0 || AIndex >= FItems.size())
        return false;
    const TBusinessSuspension& p = FItems[AIndex];
    FEditId = p.Id;
    SuspensionSetDay(FFrom, p.SuspendedFrom);
    SuspensionSetDay(FTo, p.ResumedOn);
    FNotes->setText(p.Notes);
    SetStatus(QString::fromUtf8("Zmień dane okresu ") + p.Text() + QString::fromUtf8(" i zapisz."));
    return true;
}

bool TfrmBusinessSuspensions::SavePeriod()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian."), true);
        return false;
    }
    if (!CheckDateFields())
        return false;
    TBusinessSuspension period;
    period.Id = FEditId;
    period.CompanyId = FCompany.Id;
    // The floor drops any time of day, and an empty field stays 0, which for the resumption day
    // means a suspension still running.
    period.SuspendedFrom = std::floor(SuspensionEditDay(FFrom));
    period.ResumedOn = std::floor(SuspensionEditDay(FTo));
    period.Notes = FNotes->text();
    try {
        // Only the repository's own refusal is handled here; any other exception passes on to the
        // caller.
        FRepository->Save(period, FLogin);
    } catch (const EBusinessSuspensionError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FChanged = true;
    LoadItems(period.Id);
    // Leaves edit mode, so that pressing save again doesn't write to the period just stored.
    NewPeriod();
    SetStatus(Format(QString::fromUtf8("Zapisano zawieszenie %s - bez odpisów: %s."), period.Text(), NoDepreciationMonthsText(period)));
    return true;
}

bool TfrmBusinessSuspensions::DeleteSelected()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QString::fromUtf8("Zaznacz okres na liście."), true);
        return false;
    }
    // An empty confirm function counts as a "no", so nothing is deleted unasked through this path.
    if (!FConfirm || !FConfirm(Format(QString::fromUtf8("Usunąć zawieszenie %s? Odpisy „do zaksięgowania” zostaną przeliczone."),
                                      FItems[index].Text())))
        return false;
    return DeletePeriod(index);
}

// Deletes without asking; the question belongs to DeleteSelected.
bool TfrmBusinessSuspensions::DeletePeriod(int AIndex)
{
    if (!FCanEdit || AIndex < 0 || AIndex >= FItems.size())
        return false;
    // A copy, not a reference: LoadItems replaces FItems below, and the status text still needs
    // the period afterwards.
    const TBusinessSuspension period = FItems[AIndex];
    try {
        FRepository->Delete(FCompany.Id, period.Id);
    } catch (const EBusinessSuspensionError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FChanged = true;
    LoadItems(0);
    NewPeriod();
    SetStatus(QString::fromUtf8("Usunięto zawieszenie ") + period.Text() + u'.');
    return true;
}
