/*
 * Lets the user pick a position of the return and type its value or give it back to the
 * calculation. The two combo indexes lead through the part codes and the form definition to a
 * position, whose caption, kind and stored value ShowPosition displays. The return is only read:
 * Apply and RestoreCalculated describe the change in FEditResult, which Execute passes on after
 * mrOk. FLoading mutes the combo handlers while the lists are being refilled.
 */
#include "ledger/cit/uKrCit8ValueForm.h"

#include "ledger/cit/uKrCit8Print.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Part codes are compared without regard to case. The -1 for an unknown code may go straight to
// PartAt, which answers it with null.
int IndexOfPartCode(const QStringList& ACodes, const QString& ACode)
{
    for (int i = 0; i < ACodes.size(); ++i)
        if (ACodes[i].compare(ACode, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QString KrCit8DialogReadOnlyNotice()
{
    return QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa edycji funkcji CIT i zeznania, które nie zostało jeszcze wysłane.");
}

TfrmKrCit8Value::TfrmKrCit8Value(QWidget* AOwner, const TKrCit8Form& AForm, const QStringList& APartCodes, const TKrCit8Return& AReturn,
                                 const QString& AKey, bool ACanEdit)
    : TAppCodeForm(AOwner, QStringLiteral("Pozycja zeznania"), AReturn.Caption()),
      FForm(AForm), FPartCodes(APartCodes), FReturn(AReturn), FCanEdit(ACanEdit)
{
    // The dialog works on a current part, so an empty list is refused before any control is built.
    if (APartCodes.isEmpty())
        throw EArgumentException(QString::fromUtf8("Okno pozycji zeznania wymaga części zeznania."));
    resize(760, height());
    FLoading = true;

    QStringList parts;
    for (int i = 0; i < FPartCodes.size(); ++i) {
        const TKrCit8Part* part = PartAt(i);
        // A code the form does not know still gets an entry, captioned with the code itself. This
        // keeps the combo index equal to the index in FPartCodes, on which PartAt relies.
        parts << (part ? part->Caption : FPartCodes[i]);
    }
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Pozycja"));
    FPart = AddCombo(group, QString::fromUtf8("Część:"), parts, 420);
    FPosition = AddSearchCombo(group, QStringLiteral("Pozycja:"), QStringList(), 600);
    FCaption = AddLabel(group, QString(), true);
    FKind = AddLabel(group, QString(), true);
    FValue = AddText(group, QString::fromUtf8("Wartość:"), 3500, 300);
    AddLabel(Body(),
             QString::fromUtf8("Wartość wpisana ręcznie zostaje przy przeliczeniu zeznania i jest uwzględniana w sumach. Kwoty w złotych i "
                               "groszach (np. 1 234,56), pola wyboru - numer odpowiedzi (np. 1 - tak, 2 - nie). Pusta wartość usuwa pozycję."),
             true);

    if (FCanEdit) {
        FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
            // The dialog closes only when the value was accepted; after a refusal it stays open
            // with the message.
            if (Apply())
                accept();
        });
        FSaveButton->setDefault(true);
        FRestoreButton = AddFooterButton(QString::fromUtf8("Przywróć wyliczenie"), TAppIcon::aiRefresh, [this] {
            if (RestoreCalculated())
                accept();
        });
        AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    } else {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    }

    // The part of the key when it is offered, else the first one.
    int start = 0;
    QString code, name;
    if (KrCit8SplitKey(AKey, code, name)) {
        const int i = IndexOfPartCode(FPartCodes, code);
        if (i >= 0)
            start = i;
    }
    FPart->setCurrentIndex(start);
    FillPositions();
    FLoading = false;
    // SelectKey refreshes the display itself when it succeeds. For an empty or unknown key the
    // first position of the starting part is shown instead, and a part without positions gets
    // cleared fields.
    if (!SelectKey(AKey) && FPosition->count() > 0) {
        FLoading = true;
        FPosition->setCurrentIndex(0);
        FLoading = false;
        ShowPosition();
    } else if (FPosition->count() == 0) {
        ShowPosition();
    }

    SetControlEnabled(FValue, FCanEdit);
    // With a single part there is nothing to choose. The position list stays enabled even in
    // read-only mode, so the positions can still be browsed.
    SetControlEnabled(FPart, FPartCodes.size() > 1);
    if (!FCanEdit)
        SetStatus(KrCit8DialogReadOnlyNotice(), false);

    // The handlers are connected last, so the index changes made above do not trigger them.
    connect(FPart, &QComboBox::currentIndexChanged, this, [this] {
        if (FLoading)
            return;
        // Refilling the list and selecting its first entry would each fire the position handler;
        // muted, they lead to one refresh at the end.
        FLoading = true;
        FillPositions();
        if (FPosition->count() > 0)
            FPosition->setCurrentIndex(0);
        FLoading = false;
        ShowPosition();
    });
    connect(FPosition, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            ShowPosition();
    });
}

bool TfrmKrCit8Value::Execute(const TKrCit8Form& AForm, const QStringList& APartCodes, const TKrCit8Return& AReturn, const QString& AKey,
                              bool ACanEdit, TKrCit8ValueEdit& AEdit)
{
    // Cleared first, so a cancelled dialog leaves an empty edit and not whatever the caller passed
    // in.
    AEdit = TKrCit8ValueEdit();
    EnsureAppTheme();
    TfrmKrCit8Value form(nullptr, AForm, APartCodes, AReturn, AKey, ACanEdit);
    if (form.exec() != mrOk)
        return false;
    AEdit = form.EditResult();
    return true;
}

QWidget* TfrmKrCit8Value::InitialFocus()
{
    return FCanEdit ? static_cast<QWidget*>(FValue) : FPosition;
}

// The pointer leads into FForm.Parts, so it holds only while that list is unchanged. Null means an
// index out of range or a code the form lacks.
const TKrCit8Part* TfrmKrCit8Value::PartAt(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FPartCodes.size())
        return nullptr;
    const int i = FForm.IndexOfPart(FPartCodes[AIndex]);
    return i >= 0 ? &FForm.Parts[i] : nullptr;
}

const TKrCit8Position* TfrmKrCit8Value::ChosenPosition() const
{
    const TKrCit8Part* part = PartAt(FPart->currentIndex());
    const int i = FPosition->currentIndex();
    // The combo index can serve as the position index because FillPositions adds one entry per
    // position in the part's order.
    return part && i >= 0 && i < part->Positions.size() ? &part->Positions[i] : nullptr;
}

QString TfrmKrCit8Value::SelectedKey() const
{
    const TKrCit8Position* position = ChosenPosition();
    // A chosen position implies a known part, so the second PartAt call cannot give null here.
    return position ? KrCit8ValueKey(PartAt(FPart->currentIndex())->Code, position->Name) : QString();
}

void TfrmKrCit8Value::FillPositions()
{
    QStringList items;
    if (const TKrCit8Part* part = PartAt(FPart->currentIndex()))
        for (const TKrCit8Position& p : part->Positions)
            items << p.Name + QStringLiteral(" - ") + p.Caption;
    // The earlier flag is restored, not simply cleared, because callers may already be loading and
    // still have changes to make under it.
    const bool loading = FLoading;
    FLoading = true;
    FPosition->clear();
    FPosition->addItems(items);
    // Filling an empty combo can select its first entry by itself, so the selection is removed and
    // the caller decides which position to show.
    FPosition->setCurrentIndex(-1);
    FLoading = loading;
}

// Finds both indexes before touching a control, so a false result leaves the selection as it was.
// The part must be set and its positions listed before the position index means anything.
bool TfrmKrCit8Value::SelectKey(const QString& AKey)
{
    QString code, name;
    if (!KrCit8SplitKey(AKey, code, name))
        return false;
    const int partIndex = IndexOfPartCode(FPartCodes, code);
    const TKrCit8Part* part = PartAt(partIndex);
    if (!part)
        return false;
    const int positionIndex = IndexOfKrCit8Position(part->Positions, name);
    if (positionIndex < 0)
        return false;
    const bool loading = FLoading;
    FLoading = true;
    if (FPart->currentIndex() != partIndex) {
        FPart->setCurrentIndex(partIndex);
        FillPositions();
    }
    FPosition->setCurrentIndex(positionIndex);
    FLoading = loading;
    ShowPosition();
    return true;
}

void TfrmKrCit8Value::ShowPosition()
{
    const TKrCit8Position* position = ChosenPosition();
    if (!position) {
        FCaption->clear();
        FKind->clear();
        FValue->clear();
        if (FRestoreButton)
            SetControlEnabled(FRestoreButton, false);
        return;
    }
    const QString key = SelectedKey();
    const bool manual = FReturn.IsManual(key);
    const QString value = KrCit8ValueOf(FReturn.Values, key);
    // The manual mark is tested first, so a position marked as manual is described that way even
    // when its value is empty.
    const QString source = manual              ? QString::fromUtf8("Wartość wpisana ręcznie.")
                           : !value.isEmpty() ? QString::fromUtf8("Wartość wyliczona.")
                                              : QString::fromUtf8("Pozycja bez wartości.");
    FCaption->setText(position->Caption);
    FKind->setText(Format(QStringLiteral("Rodzaj: %s. %s"), KrCit8PositionKindCaption(position->Kind), source));
    QString shown = value;
    Currency amount;
    // For editing, a stored "1234.5" gets two decimals, and a position of the whole kind gets
    // none. Text that does not parse as an amount is shown as stored, so the user can correct it.
    if (KrCit8IsAmountKind(position->Kind) && KrCit8StoredAmount(value, amount))
        shown = FormatCurr(position->Kind == c8kWhole ? QStringLiteral("0") : QStringLiteral("0.00"), amount);
    FValue->setText(shown);
    if (FRestoreButton)
        SetControlEnabled(FRestoreButton, manual);
}

bool TfrmKrCit8Value::Apply()
{
    if (!FCanEdit)
        return false;
    const TKrCit8Position* position = ChosenPosition();
    if (!position) {
        SetStatus(QString::fromUtf8("Wybierz pozycję zeznania."), true);
        return false;
    }
    QString value, error;
    // The position's kind decides which text is valid and how it is stored. On an error the
    // message names the position and FEditResult keeps its earlier content.
    if (!KrCit8ParseValue(position->Kind, FValue->text(), value, error)) {
        SetStatus(Format(QStringLiteral("Pozycja %s: %s"), position->Name, error), true);
        FocusControl(FValue);
        return false;
    }
    // The last member tells the two outcomes apart: false for a typed value, even an empty one,
    // and true when RestoreCalculated asks for the calculated value.
    FEditResult = {SelectedKey(), value, false};
    return true;
}

bool TfrmKrCit8Value::RestoreCalculated()
{
    if (!FCanEdit || !ChosenPosition())
        return false;
    const QString key = SelectedKey();
    // Only a manual value can be given back; a calculated one has nothing to restore. ShowPosition
    // enables the button by the same rule.
    if (!FReturn.IsManual(key))
        return false;
    FEditResult = {key, QString(), true};
    return true;
}
