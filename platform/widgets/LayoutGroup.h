#pragma once
// Layout groups for windows built in code: a group lays its items out vertically (captions in one
// column, editors in the next), horizontally, in rows that wrap (Flow: items that do not fit beside the
// others move to the next row, a caption always with its control), or as tabs; an item is a control with
// an optional caption.

#include <QLabel>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QSpacerItem;
class QTabWidget;
class TFlowLayout;
class TLayoutGroup;

enum class TLayoutDirection { Horizontal, Vertical, Tabbed, Flow };
enum class TLayoutAlign { Left, Center, Right, Client };

class TLayoutItem : public QObject {
    Q_OBJECT
public:
    TLayoutItem(TLayoutGroup* AGroup, QWidget* AControl, QLabel* ACaption);
    // The item of a control placed into a group, or nullptr.
    static TLayoutItem* Of(const QWidget* AControl);
    QWidget* Control() const { return FControl; }
    QLabel* CaptionLabel() const { return FCaption; }
    TLayoutGroup* Group() const { return FGroup; }
    void SetVisible(bool AVisible);
    bool Visible() const;
    void SetEnabled(bool AEnabled);

private:
    TLayoutGroup* FGroup;
    QPointer<QWidget> FControl;
    QPointer<QLabel> FCaption;
};

class TLayoutGroup : public QWidget {
    Q_OBJECT
public:
    // APanel: an arrangement only, without caption and border.
    TLayoutGroup(QWidget* AParent, const QString& ACaption, TLayoutDirection ADirection, bool APanel = false);
    TLayoutDirection Direction() const { return FDirection; }
    QString Caption() const { return FCaption; }
    TLayoutItem* AddItem(QWidget* AControl, const QString& ACaption, TLayoutAlign AAlignHorz,
                         Qt::Alignment AAlignVert = Qt::AlignTop);
    TLayoutGroup* AddGroup(const QString& ACaption, TLayoutDirection ADirection, bool APanel = false);
    // The item takes the free height of the group.
    void SetItemStretch(QWidget* AControl, int AStretch);
    QWidget* Content() const { return FContent; }

private:
    TLayoutDirection FDirection;
    QString FCaption;
    QWidget* FContent;
    QGridLayout* FGrid = nullptr;
    QHBoxLayout* FRow = nullptr;
    QTabWidget* FTabs = nullptr;
    TFlowLayout* FFlow = nullptr;
    // The row's free width: left items stand before it, right items after it. It takes the free width
    // only while no item stretches, so a row of fixed controls stays packed at its start.
    QSpacerItem* FRowGap = nullptr;
    void UpdateRowGap();
};
