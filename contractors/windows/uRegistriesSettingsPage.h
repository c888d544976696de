#pragma once
// The page "Rejestry" of "Parametry programu": the white-list data folder and its automatic download, the
// CEIDG token and the GUS REGON user key (both stored sealed). Registered with the shell by the module.

#include "shell/uProgramSettingsPages.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TWhiteListService;

class TRegistriesSettingsPage : public TProgramSettingsPage {
public:
    explicit TRegistriesSettingsPage(const TProgramSettingsPageContext& AContext);

    void Build(TLayoutGroup* APage) override;
    QString Load() override;
    bool Check(QString& AMessage, QWidget*& AField) override;
    void Save() override;
    QList<QLabel*> Hints() const override;
    bool TestWhiteListFolder();

    QLineEdit* edWhiteListDirectory = nullptr;
    QPushButton* btnWhiteListTest = nullptr;
    QCheckBox* chkWhiteListAuto = nullptr;
    QLineEdit* edCeidgToken = nullptr;
    QCheckBox* chkCeidgTokenClear = nullptr;
    QLineEdit* edGusUserKey = nullptr;
    QCheckBox* chkGusUserKeyClear = nullptr;
    QLabel* lblRegistriesHint = nullptr;

private:
    TWhiteListService* WhiteList() const;

    const TProgramSettingsPageContext& FContext;
    QString FStoredWhiteListDirectory;
    bool FCeidgTokenStored = false;
    bool FGusUserKeyStored = false;
};

inline const QString RegistriesSettingsCaption = QStringLiteral("Rejestry");

// Called once by the program's entry.
void RegisterRegistriesSettingsPage();
