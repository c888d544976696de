#pragma once
// The ribbon by keyboard. F10, or Alt pressed and let go alone, enters the ribbon: key tips (letters) stand
// over "Plik" and the tabs; a tab's letter opens its items with their own tips, an item's letter runs it.
// Left and Right move between tabs, Down or Enter goes to the items, arrows and Tab move between items,
// Up goes back to the tabs, Enter or Space runs the focused item, Esc or F10 leaves and gives the focus
// back; a collapsed group's drop-down opens its menu. The "Plik" menu and those drop-downs underline a
// letter of each item and run the item of a typed letter.

#include <QHash>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QToolButton;
class TAppRibbon;

// One tip per caption: a letter of it (word starts first), upper case, no two alike; captions left without
// a free letter get a free character followed by a digit.
QStringList RibbonKeyTips(const QStringList& ACaptions);

enum class TAppRibbonKeyLevel { rklNone, rklTabs, rklItems };
using enum TAppRibbonKeyLevel;

class TAppRibbonKeys : public QObject {
    Q_OBJECT
public:
    explicit TAppRibbonKeys(TAppRibbon* ARibbon);
    ~TAppRibbonKeys() override;

    TAppRibbonKeyLevel Level() const { return FLevel; }
    void Enter();
    void Leave(bool ARestoreFocus);
    // The tip shown now over a tab (by caption), over "Plik" and over an item; empty when none is shown.
    QString TabTip(const QString& ACaption) const;
    QString FileTip() const;
    QString ItemTip(const QAction* AItem) const;
    // The tip over a button of the items' level (a collapsed group's drop-down).
    QString ButtonTip(const QToolButton* AButton) const;
    // The tip labels shown now (visible ones only).
    QList<QLabel*> ShownTips() const;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TTip {
        QString Text;
        QLabel* Label = nullptr;
        int Tab = -1;                   // a tab of the ribbon
        QToolButton* Button = nullptr;  // an item, or the "Plik" button
        QWidget* Over = nullptr;        // what the tip stands over when it is not a tab
        bool Below = false;             // on the lower edge of what it stands over
    };
    bool HandleKey(QKeyEvent* AEvent);
    void ShowTabTips();
    void ShowItemTips();
    void ClearTips();
    void AddTip(const QString& AText, QWidget* AOver, bool ABelow, int ATab, QToolButton* AButton);
    void PlaceTip(const TTip& ATip) const;
    // The items' tips follow a layout that changes under them (a group fitted again, another scale).
    void QueueItemTipsUpdate();
    void UpdateItemTips();
    void TypeTip(const QString& AText);
    void RunTip(const TTip& ATip);
    void Run(QToolButton* AButton);
    QList<QToolButton*> ItemButtons() const;
    void MoveItem(int ADelta);
    bool InRibbon(const QWidget* AWidget) const;

    TAppRibbon* FRibbon;
    TAppRibbonKeyLevel FLevel = rklNone;
    QPointer<QWidget> FReturnFocus;
    bool FAltAlone = false;
    QString FTyped;
    std::vector<TTip> FTips;
    bool FUpdateQueued = false;
};

// The menu of "Plik": the letter of each item is underlined and typing it runs the item; the items' own
// texts stay as they are (they stand on the ribbon and the quick access bar too).
class TAppRibbonMenu : public QMenu {
    Q_OBJECT
public:
    explicit TAppRibbonMenu(QWidget* AParent = nullptr);
    // The letter (lower case) of an item while the menu is built as now, a null character when none.
    QChar LetterOf(const QAction* AItem) const;
    // The item's text as the menu draws it, "&" before its letter.
    QString ShownText(const QAction* AItem) const;
    // Runs as the menu is about to show, before the letters are given (a menu filled as it opens).
    void SetBeforeShow(std::function<void()> AFill) { FBeforeShow = std::move(AFill); }

protected:
    void initStyleOption(QStyleOptionMenuItem* AOption, const QAction* AAction) const override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void AssignLetters();
    QHash<const QAction*, QString> FMarked;
    std::function<void()> FBeforeShow;
};
