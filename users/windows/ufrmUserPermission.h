#pragma once
// The rights of one program function for a user or a role, chosen with one check box per right.
// Stores nothing: the calling window keeps the chosen set until it saves its record.

#include "users/windows/uUserWindowsCommon.h"

#include <array>

class QCheckBox;
class QPushButton;

class TfrmUserPermission : public TUserCodeForm {
    Q_OBJECT
public:
    explicit TfrmUserPermission(QWidget* AOwner = nullptr);

    static bool Execute(const TAppFunction& AFunction, TUserPermissions& APermissions, const QString& AUserName, bool AForRole);

    void LoadPermissions(const TAppFunction& AFunction, TUserPermissions APermissions, const QString& AUserName, bool AForRole);
    void SetPermission(TUserPermission APermission, bool AChecked);
    QCheckBox* CheckBox(TUserPermission APermission) const;

    TUserPermissions Permissions() const { return FPermissions; }
    const TAppFunction& AppFunction() const { return FFunction; }
    QPushButton* AllButton() const { return FAllButton; }
    QPushButton* NoneButton() const { return FNoneButton; }
    QPushButton* OkButton() const { return FOkButton; }
    QLabel* HintLabel() const { return FHint; }
    void ApplyTheme() override;

private:
    void ShowState();

    TAppFunction FFunction;
    TUserPermissions FPermissions;
    bool FUpdating = false;
    std::array<QCheckBox*, UserPermissionCount> FChecks{};
    QPushButton* FAllButton = nullptr;
    QPushButton* FNoneButton = nullptr;
    QPushButton* FOkButton = nullptr;
    QLabel* FHint = nullptr;
};
