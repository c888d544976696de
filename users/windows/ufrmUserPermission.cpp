/*
 * Shows one check box per right of a program function and keeps the chosen set in FPermissions,
 * which is the single source of truth. A click goes through SetPermission, which lets
 * ChangePermission work out the new set, and ShowState then copies that set back to the boxes.
 * FUpdating stops this copying from being taken for further clicks. Execute runs the window
 * modally and hands the set to the caller only after confirmation.
 */
#include "users/windows/ufrmUserPermission.h"

#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

TfrmUserPermission::TfrmUserPermission(QWidget* AOwner) : TUserCodeForm(AOwner, QStringLiteral("Uprawnienia"))
{
    resize(480, 400);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Uprawnienia do funkcji"));
    for (int i = 0; i < UserPermissionCount; ++i) {
        const auto right = static_cast<TUserPermission>(i);
        // These two are added below the hint but still land in FChecks at their own enum value, so
        // the array is complete before the loops that dereference every entry.
        if (right == upSend || right == upReceive)
            continue; // appended after the hint
        FChecks[static_cast<size_t>(i)] = AddCheck(group, PermissionCaption(right));
    }
    TLayoutGroup* buttons = AddPanel(group, TLayoutDirection::Horizontal);
    FAllButton = AddButton(buttons, QStringLiteral("Wszystkie"), TAppIcon::aiAdd, [this] {
        // Takes exactly what the function offers, so a right it lacks cannot slip in.
        FPermissions = FFunction.Available;
        ShowState();
    }, 120);
    FNoneButton = AddButton(buttons, QStringLiteral("Brak"), TAppIcon::aiDelete, [this] {
        FPermissions = TUserPermissions();
        ShowState();
    }, 120);
    FHint = AddLabel(group, QString(), true);
    FHint->setWordWrap(true);
    FChecks[static_cast<size_t>(upSend)] = AddCheck(group, PermissionCaption(upSend));
    FChecks[static_cast<size_t>(upReceive)] = AddCheck(group, PermissionCaption(upReceive));
    for (int i = 0; i < UserPermissionCount; ++i) {
        const auto right = static_cast<TUserPermission>(i);
        // Connected only after all boxes exist, because a single toggle leads to ShowState, which
        // touches the whole array and both buttons.
        connect(FChecks[static_cast<size_t>(i)], &QCheckBox::toggled, this, [this, right](bool AChecked) {
            if (!FUpdating)
                SetPermission(right, AChecked);
        });
    }
    FOkButton = AddFooterButton(QStringLiteral("Zatwierdź"), TAppIcon::aiOk, nullptr, QDialog::Accepted);
    FOkButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    TAppFunction unnamed;
    // Gives the window a usable state before a real function is loaded. Sending and receiving are
    // left out, so their boxes start hidden.
    unnamed.Available = TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint};
    LoadPermissions(unnamed, TUserPermissions(), QString(), false);
}

bool TfrmUserPermission::Execute(const TAppFunction& AFunction, TUserPermissions& APermissions, const QString& AUserName, bool AForRole)
{
    EnsureAppTheme();
    TfrmUserPermission form(QApplication::activeWindow());
    form.LoadPermissions(AFunction, APermissions, AUserName, AForRole);
    if (form.exec() != QDialog::Accepted)
        return false;
    // The caller's set is written only here, so cancelling leaves it untouched.
    APermissions = form.Permissions();
    return true;
}

void TfrmUserPermission::LoadPermissions(const TAppFunction& AFunction, TUserPermissions APermissions, const QString& AUserName, bool AForRole)
{
    FFunction = AFunction;
    // Stored rights the function does not offer are dropped on loading. With view and print stored
    // but only view offered, the window starts with view alone.
    FPermissions = LimitPermissions(APermissions, AFunction.Available);
    const QString title = AFunction.Caption.isEmpty() ? AFunction.Code : AFunction.Caption;
    QStringList parts;
    if (!AFunction.Group.isEmpty())
        parts << QStringLiteral("Grupa: ") + AFunction.Group;
    if (!AUserName.isEmpty())
        parts << (AForRole ? QStringLiteral("Rola: ") : QStringLiteral("Użytkownik: ")) + AUserName;
    SetTitle(title, parts.join(QStringLiteral(" · ")));
    SubtitleLabel()->setText(parts.join(QStringLiteral(" · ")));
    setWindowTitle(QStringLiteral("Uprawnienia - ") + title);
    FHint->setText(QStringLiteral("Podgląd udostępnia funkcję w menu. Pozostałe uprawnienia wymagają podglądu - zaznaczenie "
                                  "dowolnego z nich zaznacza podgląd, odznaczenie podglądu czyści pozostałe. ")
                   + (AForRole ? QStringLiteral("Zmiany zostaną zapisane razem z rolą.")
                               : QStringLiteral("Zmiany zostaną zapisane razem z użytkownikiem.")));
    for (int i = 0; i < UserPermissionCount; ++i) {
        QCheckBox* box = FChecks[static_cast<size_t>(i)];
        const bool offered = AFunction.Available.Contains(static_cast<TUserPermission>(i));
        box->setEnabled(offered);
        box->setToolTip(offered ? QString() : QStringLiteral("Uprawnienie niedostępne dla tej funkcji."));
    }
    SetControlVisible(FChecks[static_cast<size_t>(upSend)], AFunction.Available.Contains(upSend));
    SetControlVisible(FChecks[static_cast<size_t>(upReceive)], AFunction.Available.Contains(upReceive));
    ShowState();
}

void TfrmUserPermission::SetPermission(TUserPermission APermission, bool AChecked)
{
    if (!FFunction.Available.Contains(APermission))
        return;
    // One click can change several rights, as the hint tells the user, so the whole state is
    // redrawn instead of the clicked box.
    FPermissions = ChangePermission(FPermissions, APermission, AChecked, FFunction.Available);
    ShowState();
}

QCheckBox* TfrmUserPermission::CheckBox(TUserPermission APermission) const
{
    const int i = static_cast<int>(APermission);
    return i >= 0 && i < UserPermissionCount ? FChecks[static_cast<size_t>(i)] : nullptr;
}

void TfrmUserPermission::ShowState()
{
    // setChecked emits toggled when a box changes. Without the flag each change would re-enter
    // SetPermission with a half-updated display.
    FUpdating = true;
    for (int i = 0; i < UserPermissionCount; ++i)
        FChecks[static_cast<size_t>(i)]->setChecked(FPermissions.Contains(static_cast<TUserPermission>(i)));
    FUpdating = false;
    FAllButton->setEnabled(FPermissions != FFunction.Available);
    FNoneButton->setEnabled(!FPermissions.IsEmpty());
    ShowStatus(QStringLiteral("Uprawnienia: ") + PermissionsText(FPermissions),
               FPermissions.IsEmpty() ? TUserStatusKind::skWarning : TUserStatusKind::skNormal);
}

void TfrmUserPermission::ApplyTheme()
{
    TUserCodeForm::ApplyTheme();
    // FAllButton is null until the constructor creates it, and ShowState dereferences it, so an
    // earlier call stops after the base class part.
    if (FAllButton)
        ShowState();
}
