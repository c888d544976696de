/*
 * Lists one company's supplier templates in a read-only grid and lets a user with edit rights
 * delete them one at a time. LoadTemplates puts the service's list into both FTemplates and the
 * grid, and the focused row's id leads back to the record, so the two must be filled together. The
 * button and the Delete key both go through DeleteAction, which asks, and then DeleteSelected,
 * which deletes, reloads and reports. FDeletedCount lasts across the reloads, and Execute turns it
 * into its result once the window is closed.
 */
#include "archive/windows/uDocumentTemplatesForm.h"

#include "archive/windows/uDocumentService.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The values serve as column indexes, so their order must match the column calls in the
// constructor; a column added in one place only would put values under the wrong headings.
enum TDtColumn { dtcId, dtcName, dtcNip, dtcFields, dtcUses, dtcHits, dtcLastUsed, dtcModified, dtcModifiedBy };

} // namespace

// Supplies the default FConfirm; SetConfirm can put another function in its place, so the question
// can be answered without a dialog.
TDocumentConfirmFunc StandardDocumentConfirm()
{
    return [](const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYesCaption) {
        return Confirm(AMessage, ATitle, ADefaultYes, AYesCaption);
    };
}

TfrmDocumentTemplates::TfrmDocumentTemplates(QWidget* AOwner, TDocumentService* AService, const TCompany& ACompany, bool ACanEdit)
    : TAppCodeForm(AOwner, QStringLiteral("Wzorce dostawców"), ACompany.ShortName)
    , FService(AService)
    , FCompany(ACompany)
    , FCanEdit(ACanEdit)
    , FConfirm(StandardDocumentConfirm())
{
    // Checked before any control is built, because LoadTemplates further down uses FService
    // without a test.
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Okno wzorców dostawców wymaga archiwum dokumentów."));
    setObjectName(QStringLiteral("frmDocumentTemplates"));
    resize(980, 460);
    TLayoutGroup* row = AddPanel(Body(), TLayoutDirection::Flow);
    FDeleteButton = AddButton(row, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteAction(); });
    FDeleteButton->setToolTip(QStringLiteral("Usunięcie wzorca - kolejny opisany dokument dostawcy zapisze wzorzec od nowa"));
    FSummary = AddLabel(row, QString(), true);

    FView = AddGrid(Body(), 260);
    Body()->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Dostawca"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("NIP / VAT UE"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Pola wzorca"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("Liczba użyć"), TGridValueType::Integer, 70);
    AddGridColumn(FView, QStringLiteral("Liczba trafień"), TGridValueType::Integer, 80);
    AddGridDateTimeColumn(FView, QStringLiteral("Ostatnie użycie"), 120);
    AddGridDateTimeColumn(FView, QStringLiteral("Zmieniono"), 120);
    AddGridColumn(FView, QStringLiteral("Zmienił"), TGridValueType::String, 80);
    SetGridStretchColumn(FView, dtcFields);
    // Plain Delete only: with Shift, Ctrl or Alt the key goes on to the grid.
    BindGridActions(FView, {nullptr, [this] { DeleteAction(); }, nullptr});
    // Set after FDeleteButton exists, since UpdateButtons uses the button without a check.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // Needs the grid columns, FSummary and FDeleteButton, so it has to follow all of them.
    LoadTemplates();
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - brak prawa zmian dokumentów."));
}

bool TfrmDocumentTemplates::Execute(TDocumentService* AService, const TCompany& ACompany, bool ACanEdit)
{
    // The result comes from the count and not from exec(), because the footer button closes with
    // mrCancel even after deletions.
    TfrmDocumentTemplates window(nullptr, AService, ACompany, ACanEdit);
    window.exec();
    return window.DeletedCount() > 0;
}

QWidget* TfrmDocumentTemplates::InitialFocus() { return FView; }

void TfrmDocumentTemplates::LoadTemplates()
{
    // Taken before the rows are rewritten, so the same template can be focused again afterwards; 0
    // stands for none.
    const int focusedId = FocusedGridInt(FView, dtcId);
    try {
        FTemplates = FService->GetTemplates(FCompany.Id);
    } catch (const Exception& e) {
        // A failed read empties the list and carries on, so the grid, the totals and the button
        // agree on zero templates instead of showing the previous ones.
        FTemplates.clear();
        SetStatus(QStringLiteral("Nie można odczytać wzorców dostawców: ") + e.Message(), true);
    } catch (const std::exception& e) {
        FTemplates.clear();
        SetStatus(QStringLiteral("Nie można odczytać wzorców dostawców: ") + QString::fromLocal8Bit(e.what()), true);
    }
    int uses = 0, hits = 0;
    FView->BeginUpdate();
    {
        SetGridRowCount(FView, static_cast<int>(FTemplates.size()));
        for (int i = 0; i < FTemplates.size(); ++i) {
            const TDocumentTemplate& t = FTemplates[i];
            SetGridValue(FView, i, dtcId, t.Id);
            SetGridValue(FView, i, dtcName, t.Name);
            SetGridValue(FView, i, dtcNip, t.Nip);
            SetGridValue(FView, i, dtcFields, t.FieldsText());
            SetGridValue(FView, i, dtcUses, t.UseCount);
            SetGridValue(FView, i, dtcHits, t.HitCount);
            SetGridDate(FView, i, dtcLastUsed, t.LastUsedAt);
            SetGridDate(FView, i, dtcModified, t.ModifiedAt);
            SetGridValue(FView, i, dtcModifiedBy, t.ModifiedBy);
            uses += t.UseCount;
            hits += t.HitCount;
        }
    }
    FView->EndUpdate();
    // LocateGridRow is called here for its effect of moving the focus. If the old id is gone, the
    // first template takes over: deleting 7 from 5, 7, 9 focuses 5. An empty list skips this, as
    // first() needs an element.
    if ((focusedId == 0 || !LocateGridRow(FView, focusedId, dtcId)) && !FTemplates.isEmpty())
        LocateGridRow(FView, FTemplates.first().Id, dtcId);
    const QString summary = Format(QStringLiteral("Wzorców dostawców: %d, użycia: %d, trafienia pól: %d."),
                                   static_cast<int>(FTemplates.size()), uses, hits);
    FSummary->setText(summary);
    FSummary->setToolTip(summary + QStringLiteral(" Wzorzec zapisuje program przy zapisie opisu rozpoznanego dokumentu z NIP-em dostawcy; ")
                         + QStringLiteral("użycie - kolejny opisany dokument dostawcy, trafienia - pola, w których propozycja według wzorca zgadzała się ")
                         + QStringLiteral("z opisem."));
    UpdateButtons();
}

// Finds the record by id, so the grid's row order need not match FTemplates. The output is reset
// first, so a caller that gets false holds an empty template.
bool TfrmDocumentTemplates::SelectedTemplate(TDocumentTemplate& ATemplate) const
{
    ATemplate = TDocumentTemplate();
    if (FocusedGridRow(FView) < 0)
        return false;
    const int id = FocusedGridInt(FView, dtcId);
    for (const TDocumentTemplate& t : FTemplates)
        if (t.Id == id) {
            ATemplate = t;
            return true;
        }
    return false;
}

void TfrmDocumentTemplates::UpdateButtons()
{
    TDocumentTemplate t;
    FDeleteButton->setEnabled(FCanEdit && SelectedTemplate(t));
}

bool TfrmDocumentTemplates::DeleteAction()
{
    TDocumentTemplate t;
    if (!FCanEdit || !SelectedTemplate(t))
        return false;
    // An empty FConfirm counts as a refusal, so nothing is deleted unasked; the false makes No the
    // default answer.
    if (!FConfirm || !FConfirm(Format(QStringLiteral("Usunąć wzorzec dostawcy %s? Kolejny opisany dokument tego dostawcy zapisze wzorzec od nowa."),
                                      TemplateCaption(t)),
                               QStringLiteral("Wzorce dostawców"), false, QStringLiteral("Usuń")))
        return false;
    return DeleteSelected();
}

// Repeats the checks of DeleteAction because it is public and can be called without it.
bool TfrmDocumentTemplates::DeleteSelected()
{
    TDocumentTemplate t;
    if (!FCanEdit || !SelectedTemplate(t))
        return false;
    try {
        FService->DeleteTemplate(t.Id);
    } catch (const EDocumentError& e) {
        // Reloads after a refusal too, and before the message, because LoadTemplates can set a
        // status of its own that would replace it.
        LoadTemplates();
        SetStatus(e.Message(), true);
        return false;
    }
    ++FDeletedCount;
    LoadTemplates();
    // t is a copy, so its caption is still usable after LoadTemplates has replaced FTemplates.
    SetStatus(Format(QStringLiteral("Usunięto wzorzec dostawcy %s."), TemplateCaption(t)));
    return true;
}
