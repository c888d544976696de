#pragma once
// Ready-made building blocks for list windows: the date-range filter with presets computed from a given day, the
// multi-select filter on a check combo box, and the check list that turns an unbound grid view into a
// list of texts with a tick column. Each raises one change notification per change, none while set up.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class TDateEdit;
class QStandardItemModel;
class TGridTableView;
class TLayoutGroup;

ARDENO_DECLARE_EXCEPTION(EInvalidOperation, Exception);

enum class TAppDateRangePreset {
    drpAll, drpThisMonth, drpLastMonth, drpThisQuarter, drpLastQuarter, drpThisYear, drpLastYear, drpCustom
};
using enum TAppDateRangePreset;

QString DateRangePresetCaption(TAppDateRangePreset APreset);

struct TAppDateRange {
    TDateTime DateFrom = 0; // 0: no lower bound
    TDateTime DateTo = 0;   // 0: no upper bound

    static TAppDateRange All() { return {}; }
    static TAppDateRange Make(TDateTime ADateFrom, TDateTime ADateTo);
    static TAppDateRange ForPreset(TAppDateRangePreset APreset, TDateTime AToday);
    bool IsAll() const { return DateFrom == 0 && DateTo == 0; }
    bool Contains(TDateTime ADate) const;
    QString Text() const;
    bool operator==(const TAppDateRange&) const = default;
};

using TAppNotify = std::function<void()>;

class TAppDateRangeFilter : public QObject {
    Q_OBJECT
public:
    // The controls are owned by AOwner's widget tree (the group's window); ADateKinds with more than
    // one entry adds the "Data:" choice. AToday 0: the current date.
    TAppDateRangeFilter(QObject* AOwner, TLayoutGroup* AParent, const QString& ACaption, TAppDateRangePreset APreset,
                        const QStringList& ADateKinds = {}, TDateTime AToday = 0);
    // A borderless one-row group in AParent at AIndex (appended when negative).
    static TLayoutGroup* AddPanel(TLayoutGroup* AParent, int AIndex = -1);

    TAppDateRange Range() const;
    void SetRange(const TAppDateRange& AValue);
    TAppDateRangePreset Preset() const;
    void SetPreset(TAppDateRangePreset AValue);
    int DateKind() const;
    void SetDateKind(int AValue);
    TDateTime Today() const { return FToday; }
    void SetToday(TDateTime AValue) { FToday = DateOf(AValue); }
    void SetDateFrom(TDateTime ADate);
    void SetDateTo(TDateTime ADate);

    QComboBox* KindCombo() const { return FKind; }
    QComboBox* PresetCombo() const { return FPreset; }
    TDateEdit* FromEdit() const { return FFrom; }
    TDateEdit* ToEdit() const { return FTo; }
    TAppNotify OnChange;

private:
    void Notify();
    void PresetSelected(int AIndex);
    void EditorChanged(bool AFromEdited);
    void ApplyPreset(TAppDateRangePreset AValue);
    QComboBox* FKind = nullptr;
    QComboBox* FPreset = nullptr;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    TDateTime FToday = 0;
    int FUpdating = 0;
};

class TAppCheckFilter : public QObject {
    Q_OBJECT
public:
    TAppCheckFilter(QObject* AOwner, TLayoutGroup* AParent, const QString& ACaption, const QStringList& AItems,
                    int AWidth);
    QComboBox* Combo() const { return FCombo; }
    int Count() const;
    bool Checked(int AIndex) const;
    int CheckedCount() const;
    bool AllChecked() const { return CheckedCount() == Count(); }
    void SetChecked(int AIndex, bool AValue);
    void SetAll(bool AValue);
    // The combo's text: the ticked items joined by ", ", or "brak - pusta lista" (the box shows it cut with
    // "…" where it is longer than the box, its hint the whole of it).
    QString DisplayText() const;
    TAppNotify OnChange;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Refresh();
    QComboBox* FCombo = nullptr;
    QObject* FEdit = nullptr; // the box's field, compared by address only
    QStandardItemModel* FModel = nullptr;
    int FUpdating = 0;
};

using TAppCheckListChange = std::function<void(int ARow, bool AChecked)>;

// Found among the children of the view it serves.
class TAppCheckListHandler : public QObject {
    Q_OBJECT
public:
    explicit TAppCheckListHandler(TGridTableView* AView);
    static TAppCheckListHandler* Find(const TGridTableView* AView);
    TAppCheckListChange OnChange;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TGridTableView* FView;
};

class TAppCheckList {
public:
    static void Configure(TGridTableView* AView, const QString& ACaption);
    static void SetItems(TGridTableView* AView, const QStringList& ATexts);
    static int Count(const TGridTableView* AView);
    static bool IsChecked(const TGridTableView* AView, int ARow);
    static void SetChecked(TGridTableView* AView, int ARow, bool AValue);
    static bool Toggle(TGridTableView* AView, int ARow);
    static void SetOnChange(TGridTableView* AView, TAppCheckListChange ACallback);
    static void SetEnabled(TGridTableView* AView, bool AEnabled);
};
