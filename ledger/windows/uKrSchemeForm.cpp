/*
 * Edits the header of one posting scheme and saves it through the scheme repository, along with
 * helpers for the footer, the read-only text and the saving that take any form. The constructor
 * copies the scheme into the editors, Save builds a changed copy, validates it and stores it, and
 * Execute hands the result back to the caller only after an accepted dialog. The source combo and
 * FSources share one order, so an index in one is valid in the other.
 */
#include "ledger/windows/uKrSchemeForm.h"

#include "ledger/posting/uKrSchemeRepository.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

QString KrSchemeReadOnlyText()
{
    return QStringLiteral("Tylko podgląd - zmiany schematów wymagają prawa „Księgi rachunkowe - plan kont, lata obrotowe, "
                          "schematy, ustawienia”.");
}

// Gives a dialog either "Zapisz" and "Anuluj" or, without the right to edit, a single "Zamknij"
// with the editors disabled. Only AGroup is disabled, so editors placed outside it would stay
// usable.
void AddKrSchemeDialogFooter(TAppCodeForm* AForm, TLayoutGroup* AGroup, bool ACanEdit, const std::function<bool()>& ASave)
{
    if (ACanEdit) {
        // ASave is captured by value because the click comes long after this function has
        // returned. The dialog closes only when it returns True, so a failed save leaves the
        // user's input on screen.
        QPushButton* save = AForm->AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [AForm, ASave] {
            if (ASave())
                AForm->accept();
        });
        save->setDefault(true);
        AForm->AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
        return;
    }
    AGroup->setEnabled(false);
    QPushButton* close = AForm->AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    close->setDefault(true);
    AForm->SetStatus(KrSchemeReadOnlyText(), false);
}

// Turns an EKrError into a status message and False. Other exceptions pass through to the caller.
bool SaveKrSchemeShowingError(TAppCodeForm* AForm, TKrSchemeRepository* ASchemes, TKrScheme& AScheme, const QString& AUser)
{
    try {
        ASchemes->SaveScheme(AScheme, AUser);
    } catch (const EKrError& e) {
        AForm->SetStatus(e.Message(), true);
        return false;
    }
    return true;
}

// ---- TfrmKrScheme ----

TfrmKrScheme::TfrmKrScheme(QWidget* AOwner, TKrSchemeRepository* ASchemes, const TKrScheme& AScheme,
                           const QString& AUserName, bool ACanEdit)
    : TAppCodeForm(AOwner, QString()), FSchemes(ASchemes), FScheme(AScheme), FUserName(AUserName), FCanEdit(ACanEdit),
      FSources(SchemeSources())
{
    if (!ASchemes)
        throw EArgumentNilException(QStringLiteral("Okno schematu wymaga repozytorium schematów."));
    SetTitle(AScheme.Id != 0 ? QStringLiteral("Schemat ") + AScheme.Name : QStringLiteral("Nowy schemat księgowania"),
             KrSourceKindCaption(AScheme.Source));
    QStringList captions;
    for (TKrSourceKind k : FSources)
        captions << KrSourceKindCaption(k);
    FGroup = AddGroup(Body(), QStringLiteral("Schemat"));
    FSource = AddCombo(FGroup, QStringLiteral("Źródło:"), captions, 260);
    FName = AddText(FGroup, QStringLiteral("Nazwa:"), 100);
    FCondition = AddText(FGroup, QStringLiteral("Warunek:"), 500);
    AddLabel(FGroup,
             QStringLiteral("Warunek wyboru schematu, np. RODZAJ=KOR albo KRAJ<>PL; WALUTA<>PLN (pusty - zawsze). Schematy "
                            "źródła sprawdzane według kolejności, pierwszy ze spełnionym warunkiem dekretuje dokument; "
                            "schemat domyślny - gdy żaden inny nie pasuje."),
             true);
    TLayoutGroup* row = AddPanel(FGroup, TLayoutDirection::Horizontal);
    FJournal = AddText(row, QStringLiteral("Dziennik (skrót):"), 10, 90);
    FOrder = AddNumber(row, QStringLiteral("Kolejność:"), 0, 80);
    FDefault = AddCheck(FGroup, QStringLiteral("Schemat domyślny źródła"));
    FActive = AddCheck(FGroup, QStringLiteral("Aktywny"));
    FDescription = AddText(FGroup, QStringLiteral("Opis:"), 500);
    StatusLabel()->setWordWrap(true);

    SelectSource(AScheme.Source);
    FName->setText(AScheme.Name);
    FCondition->setText(AScheme.Condition);
    FJournal->setText(AScheme.JournalCode);
    FOrder->SetValue(AScheme.Order);
    FDefault->setChecked(AScheme.IsDefault);
    FActive->setChecked(AScheme.Active);
    FDescription->setText(AScheme.Description);

    AddKrSchemeDialogFooter(this, FGroup, FCanEdit, [this] { return Save(); });
    resize(680, height());
}

TfrmKrScheme::~TfrmKrScheme() = default;

// AScheme is changed only when the dialog was accepted; after a cancel it keeps its old values.
bool TfrmKrScheme::Execute(TKrSchemeRepository* ASchemes, TKrScheme& AScheme, const QString& AUserName, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmKrScheme form(nullptr, ASchemes, AScheme, AUserName, ACanEdit);
    if (form.exec() != QDialog::Accepted)
        return false;
    AScheme = form.Scheme();
    return true;
}

QList<TKrSourceKind> TfrmKrScheme::SchemeSources()
{
    QList<TKrSourceKind> r;
    // Walks the numeric range of the enum, so it relies on consecutive values. A kind added after
    // kskBusinessTrip is not offered until this upper bound moves, and one added inside the range
    // is offered unless it is excluded below.
    for (int k = static_cast<int>(kskManual); k <= static_cast<int>(kskBusinessTrip); ++k) {
        const auto kind = static_cast<TKrSourceKind>(k);
        if (kind != kskManual && kind != kskOpeningBalance && kind != kskClosing && kind != kskImport)
            r << kind;
    }
    return r;
}

void TfrmKrScheme::SelectSource(TKrSourceKind AKind)
{
    // Cleared first, so that a kind missing from the list leaves nothing selected instead of the
    // first source. Save then asks for a choice.
    FSource->setCurrentIndex(-1);
    const int i = FSources.indexOf(AKind);
    if (i >= 0)
        FSource->setCurrentIndex(i);
}

bool TfrmKrScheme::Save()
{
    if (!FCanEdit)
        return false;
    const int source = FSource->currentIndex();
    if (source < 0 || source >= FSources.size()) {
        SetStatus(QStringLiteral("Wybierz źródło dokumentów."), true);
        return false;
    }
    // Starting from FScheme keeps the id and whatever has no editor here. Working on a copy means
    // that a failed validation or save leaves FScheme unchanged.
    TKrScheme s = FScheme;
    s.Source = FSources.at(source);
    s.Name = FName->text().trimmed();
    s.Condition = FCondition->text().trimmed();
    s.JournalCode = FJournal->text().trimmed().toUpper();
    const QVariant order = FOrder->Value();
    // An empty field counts as 0, and a fraction is rounded to the nearest whole number, so 2.6
    // becomes 3.
    s.Order = order.isNull() ? 0 : static_cast<int>(std::lround(order.toDouble()));
    s.IsDefault = FDefault->isChecked();
    s.Active = FActive->isChecked();
    s.Description = FDescription->text().trimmed();
    const QString fault = s.Validate();
    if (!fault.isEmpty()) {
        SetStatus(fault, true);
        return false;
    }
    if (!SaveKrSchemeShowingError(this, FSchemes, s, FUserName))
        return false;
    // Taken over only after the repository call, so Scheme() also returns what that call wrote
    // into the copy.
    FScheme = s;
    return true;
}

// In read-only mode the combo sits in a disabled group and could not take the focus, so none is
// named.
QWidget* TfrmKrScheme::InitialFocus() { return FCanEdit ? static_cast<QWidget*>(FSource) : nullptr; }
