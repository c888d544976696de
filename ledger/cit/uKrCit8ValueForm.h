#pragma once
// The dialog of one CIT-8 position: chosen by part and position, its value typed by hand (checked by the
// position's kind) or given back to the calculation. It works on a copy of the return and only hands its
// answer back; the return window stores it and recalculates.

#include "ledger/cit/uKrCit8.h"
#include "ui/uAppCodeForm.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class TFilterComboBox;

// What the value dialog hands back: the position's key, its normalised value (empty: remove it), or the
// position given back to the calculation.
struct TKrCit8ValueEdit {
    QString Key;
    QString Value;
    bool Restore = false;
};

// The footer notice of both CIT-8 dialogs opened without the right to change the return.
QString KrCit8DialogReadOnlyNotice();

class TfrmKrCit8Value : public TAppCodeForm {
    Q_OBJECT
public:
    // EArgumentException without part codes.
    TfrmKrCit8Value(QWidget* AOwner, const TKrCit8Form& AForm, const QStringList& APartCodes, const TKrCit8Return& AReturn,
                    const QString& AKey, bool ACanEdit);
    static bool Execute(const TKrCit8Form& AForm, const QStringList& APartCodes, const TKrCit8Return& AReturn, const QString& AKey,
                        bool ACanEdit, TKrCit8ValueEdit& AEdit);

    bool SelectKey(const QString& AKey);
    bool Apply();
    bool RestoreCalculated();
    // The key of the chosen position; empty when none is chosen.
    QString SelectedKey() const;
    QWidget* InitialFocus() override;

    const TKrCit8ValueEdit& EditResult() const { return FEditResult; }
    TFilterComboBox* PartCombo() const { return FPart; }
    TFilterComboBox* PositionCombo() const { return FPosition; }
    QLabel* CaptionLabel() const { return FCaption; }
    QLabel* KindLabel() const { return FKind; }
    QLineEdit* ValueEdit() const { return FValue; }
    QPushButton* RestoreButton() const { return FRestoreButton; }
    QPushButton* SaveButton() const { return FSaveButton; }

private:
    const TKrCit8Part* PartAt(int AIndex) const;
    const TKrCit8Position* ChosenPosition() const;
    void FillPositions();
    void ShowPosition();

    TKrCit8Form FForm;
    QStringList FPartCodes;
    TKrCit8Return FReturn;
    bool FCanEdit = false;
    TKrCit8ValueEdit FEditResult;
    bool FLoading = false;
    TFilterComboBox* FPart = nullptr;
    TFilterComboBox* FPosition = nullptr;
    QLabel* FCaption = nullptr;
    QLabel* FKind = nullptr;
    QLineEdit* FValue = nullptr;
    QPushButton* FRestoreButton = nullptr;
    QPushButton* FSaveButton = nullptr;
};
