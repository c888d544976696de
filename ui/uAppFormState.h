#pragma once
// Window and grid layout store: window placements, grid column layouts and single values per user
// under "Software\QEV Software", and the header menu of every grid.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QMenu;
class QWidget;
class TGridColumn;
class TGridTableView;

// Bob Jenkins' lookup3 hash, little-endian variant (hashlittle).
std::uint32_t HashLittle(const void* AKey, size_t ALength, std::uint32_t AInitVal);

class TAppFormState {
public:
    static QString KeyPath(const QString& ARelative);
    static void SavePlacement(QWidget* AForm, const QString& AKey);
    static bool LoadPlacement(QWidget* AForm, const QString& AKey, QRect& ABounds, bool& AMaximized);
    static void PostMaximize(QWidget* AForm);
    static void SaveGrid(TGridTableView* AView, const QString& AKey, const QString& AName);
    static bool RestoreGrid(TGridTableView* AView, const QString& AKey, const QString& AName);
    static void WriteInteger(const QString& AKey, const QString& AName, int AValue);
    static int ReadInteger(const QString& AKey, const QString& AName, int ADefault);
    static void WriteString(const QString& AKey, const QString& AName, const QString& AValue);
    static QString ReadString(const QString& AKey, const QString& AName, const QString& ADefault);
    static void DeleteKey(const QString& AKey);
    // Layouts are read and written only in the windowed program.
    static bool LayoutsEnabled();
    static void SetLayoutsEnabled(bool AEnabled);
};

bool LayoutDpiMatches(const TGridTableView* AView, int ASourceDpi);
// The name of the running executable without extension, and the class name of a window.
QString AppProgramName();
QString FormClassName(const QWidget* AForm);

class TAppGridLayoutEntry {
public:
    QPointer<TGridTableView> View;
    QPointer<TGridTableView> Grid;
    QString Key;
    QString Name;
    QString Columns;
    QList<int> Offered;
    QByteArray Default;
    double DefaultScale = 1.0;
    void Capture();
    bool SaveAllowed() const;
};

class TAppGridLayoutSaver : public QObject {
    Q_OBJECT
public:
    explicit TAppGridLayoutSaver(QWidget* AForm);
    static TAppGridLayoutSaver* Find(const QWidget* AForm);
    static TAppGridLayoutSaver* Ensure(QWidget* AForm);
    std::shared_ptr<TAppGridLayoutEntry> EntryOf(const TGridTableView* AView) const;
    std::shared_ptr<TAppGridLayoutEntry> Add(TGridTableView* AView);
    void SaveAll();

private:
    std::vector<std::shared_ptr<TAppGridLayoutEntry>> FEntries;
};

void AttachGridLayouts(QWidget* AForm);
void SaveGridLayouts(QWidget* AForm);

class TAppGridLayout {
public:
    static bool Reset(TGridTableView* AView);
};

QString ColumnsText(const TGridTableView* AView);
int VisibleColumnCount(const TGridTableView* AView);
bool SetColumnShown(TGridColumn* AColumn, bool AShow);

class TAppGridHeaderMenu : public QObject {
    Q_OBJECT
public:
    static TAppGridHeaderMenu* Attach(TGridTableView* AView);
    static TAppGridHeaderMenu* Find(const TGridTableView* AView);
    // The menu for a column, rebuilt on every call; owned by the header menu.
    QMenu* Build(TGridColumn* AColumn);

private:
    explicit TAppGridHeaderMenu(TGridTableView* AView);
    TGridTableView* FView;
    QPointer<QMenu> FMenu;
};
