#pragma once
// Search combos that always highlight the first match, and the mouse wheel over grids: one row per
// notch on the grid under the pointer, with the window's reaction to the changed row held back until
// 250 ms after the wheel, key or click navigation stops.

#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractItemView;
class QLineEdit;
class QTimer;
class QWidget;
class TFilterComboBox;
class TGridTableView;

class TAppSearchCombo : public QObject {
    Q_OBJECT
public:
    // Attaches once, and only to a combo whose incremental filtering is on.
    static TAppSearchCombo* Attach(TFilterComboBox* ACombo);
    // Attach for every combo of the window.
    static void AttachAll(QWidget* AForm);
    static TAppSearchCombo* Find(const TFilterComboBox* ACombo);
    bool SelectFirst(bool AOnlyWhenHidden);
    // The highlighted item of the drop-down as an index of the combo's list, -1 for none.
    int HighlightedIndex() const;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    explicit TAppSearchCombo(TFilterComboBox* ACombo);
    void Popup();
    TFilterComboBox* FCombo;
    const QObject* FList = nullptr; // the watched drop-down list, only compared
    QPointer<QLineEdit> FSearchEdit;
};

class TAppWheelFocusDefer : public QObject {
    Q_OBJECT
public:
    static TAppWheelFocusDefer* Instance();
    void Start(TGridTableView* AView);
    void Flush();
    bool Pending() const { return !FView.isNull(); }
    TGridTableView* View() const;

private:
    TAppWheelFocusDefer();
    void OwnHandler(TGridTableView* AView, int APrevious, int AFocused, bool ANewItem);
    void Forget();
    friend struct TAppWheelDeferHandler;
    QPointer<TGridTableView> FView;
    std::function<void(TGridTableView*, int, int, bool)> FHandler;
    bool FChanged = false;
    QTimer* FTimer;
};

class TAppMouseWheelEvents : public QObject {
    Q_OBJECT
public:
    TAppMouseWheelEvents();
    ~TAppMouseWheelEvents() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
};

// Created by the appearance set-up, freed at program end together with the deferral.
void InstallAppMouseWheel();
void RemoveAppMouseWheel();
// Moves the grid's focused row by wheel units (120 per notch; the remainder is kept per grid).
void AppWheelOnGrid(TGridTableView* AView, int ADelta);
