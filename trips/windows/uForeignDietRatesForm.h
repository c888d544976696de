#pragma once
// The table of foreign per diems as of a day, with the user's own rates of newer regulations: the built-in
// rates stay as they are, a change of the law is a new manual rate from a later day.

#include "trips/windows/uBusinessTripItemForms.h"

class QCheckBox;
class TGridTableView;
class TNumberEdit;

using TForeignRateEditorFunc = std::function<bool(TForeignDietRate& ARate)>;
using TForeignRateConfirmFunc = std::function<bool(const QString& AMessage)>;

class TfrmForeignDietRates : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmForeignDietRates(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser);
    static void Execute(TBusinessTripRepository* ARepository, const TUser& AUser);

    void LoadRates(qint32 ASelectId);
    bool SelectedRate(TForeignDietRate& ARate) const;
    bool AddRate();
    bool EditSelected();
    bool DeleteSelected();
    void Refresh();

    bool CanEdit() const { return FCanEdit; }
    const TForeignDietRates& Items() const { return FItems; }
    TGridTableView* View() const { return FView; }

    TForeignRateEditorFunc Editor;
    TForeignRateConfirmFunc Confirm;

private:
    void UpdateButtons();
    TDateTime Today() const;

    TBusinessTripRepository* FRepository;
    TUser FUser;
    bool FCanEdit = false;
    TForeignDietRates FAll;
    TForeignDietRates FItems;
    TDateEdit* FDate = nullptr;
    QCheckBox* FValidOnly = nullptr;
    TGridTableView* FView = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    bool FLoading = false;
};

class TfrmForeignDietRate : public TAppRecordDialogOf<TfrmForeignDietRate, TForeignDietRate, TTripItemForm> {
    Q_OBJECT
public:
    TfrmForeignDietRate(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, const TForeignDietRate& ARate);

    bool DoSave() override;

private:
    QLineEdit* FCode;
    QLineEdit* FCountryName;
    QLineEdit* FCurrency;
    TNumberEdit* FDiet;
    TNumberEdit* FLodging;
    TDateEdit* FValidFrom;
    QLineEdit* FBasis;
};
