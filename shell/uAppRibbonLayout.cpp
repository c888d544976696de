#include "shell/uAppRibbonLayout.h"

#include "platform/rtl/Exception.h"
#include "shell/uAppRibbonKeys.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const RibbonRoleProperty = "ardenoRibbonRole";
const char* const RibbonGroupProperty = "ardenoRibbonGroup";

// The frame of a group: the bar over its caption; hidden with the bar (rights, empty groups).
class TAppRibbonGroupFrame : public QWidget {
public:
    TAppRibbonGroupFrame(QToolBar* ABar, QWidget* AParent) : QWidget(AParent), FBar(ABar)
    {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(4, 2, 4, 2);
        box->setSpacing(0);
        box->addWidget(ABar, 1);
        FCaption = new QLabel(ABar->windowTitle(), this);
        FCaption->setAlignment(Qt::AlignCenter);
        FCaption->setEnabled(false);
        box->addWidget(FCaption);
        ABar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched == FBar) {
            if (AEvent->type() == QEvent::HideToParent) setVisible(false);
            else if (AEvent->type() == QEvent::ShowToParent) setVisible(true);
            else if (AEvent->type() == QEvent::WindowTitleChange) FCaption->setText(FBar->windowTitle());
        }
        return QWidget::eventFilter(AWatched, AEvent);
    }

private:
    QToolBar* FBar;
    QLabel* FCaption;
};

// A button that tells the ribbon of a click before its action runs.
class TAppRibbonButton : public QToolButton {
public:
    TAppRibbonButton(TAppRibbon* ARibbon, QWidget* AParent) : QToolButton(AParent), FRibbon(ARibbon) {}

protected:
    void nextCheckState() override
    {
        if (FRibbon && defaultAction()) emit FRibbon->ItemClicking(defaultAction());
        QToolButton::nextCheckState();
    }

private:
    QPointer<TAppRibbon> FRibbon;
};

QWidget* RibbonGroupFrameOf(QToolBar* ABar)
{
    return ABar ? qobject_cast<QWidget*>(ABar->property(RibbonGroupProperty).value<QObject*>()) : nullptr;
}

const char* const RibbonStageProperty = "ardenoRibbonStage";
// Also read by the rights of the menus, which count the drop-down as no item of its own.
const char* const RibbonDropDownProperty = "ardenoStandsForItems";
const char* const RibbonMenuItemProperty = "ardenoRibbonMenuItem";

bool IsRibbonDropDownAction(const QToolBar* ABar, QAction* AAction)
{
    return ABar->widgetForAction(AAction) && ABar->widgetForAction(AAction)->property(RibbonDropDownProperty).toBool();
}

// A tab page lays out its groups again when its width or the ribbon's font changes.
class TAppRibbonFitter : public QObject {
public:
    explicit TAppRibbonFitter(QWidget* APage) : QObject(APage), FPage(APage)
    {
        setObjectName(QStringLiteral("AppRibbonFitter"));
        APage->installEventFilter(this);
    }
    // Not a class of its own to Qt's casts: found by its name.
    static TAppRibbonFitter* Of(QWidget* APage)
    {
        QObject* o = APage ? APage->findChild<QObject*>(QStringLiteral("AppRibbonFitter"), Qt::FindDirectChildrenOnly) : nullptr;
        return static_cast<TAppRibbonFitter*>(o);
    }

    void Queue()
    {
        if (FQueued)
            return;
        FQueued = true;
        QTimer::singleShot(0, this, [this] {
            FQueued = false;
            TAppRibbonLayout::FitTab(FPage);
        });
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched == FPage && (AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::FontChange || AEvent->type() == QEvent::Show))
            Queue();
        return false;
    }

private:
    QWidget* FPage;
    bool FQueued = false;
};

} // namespace

TAppRibbon::TAppRibbon(QWidget* AParent) : QTabWidget(AParent)
{
    setObjectName(QStringLiteral("AppRibbon"));
    setDocumentMode(true);
    FFileButton = new QToolButton(this);
    FFileButton->setText(QStringLiteral("Plik"));
    FFileButton->setPopupMode(QToolButton::InstantPopup);
    FFileButton->setMenu(new TAppRibbonMenu(FFileButton));
    FFileButton->setAutoRaise(true);
    // An instant-popup button gets no room for its arrow, which the style would draw over the caption.
    FFileButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    setCornerWidget(FFileButton, Qt::TopLeftCorner);
    FQuickAccess = new QToolBar(QStringLiteral("Pasek szybkiego dostępu"), this);
    FQuickAccess->setIconSize(QSize(16, 16));
    FQuickAccess->setToolButtonStyle(Qt::ToolButtonIconOnly);
    setCornerWidget(FQuickAccess, Qt::TopRightCorner);
    FHolder = new QWidget(this);
    FHolder->hide();
    FKeys = new TAppRibbonKeys(this);
}

QList<QAction*> TAppRibbon::Items() const
{
    QList<QAction*> result;
    auto add = [&](QAction* AItem) {
        if (AItem && !result.contains(AItem)) result.append(AItem);
    };
    for (int i = 0; i < count(); ++i)
        for (QToolBar* bar : TAppRibbonLayout::GroupBars(widget(i)))
            for (QAction* a : TAppRibbonLayout::ItemsOf(bar)) add(a);
    for (QAction* a : FQuickAccess->actions()) add(a);
    return result;
}

TAppRibbonLayout::TAppRibbonLayout(TAppRibbon* ARibbon) : FRibbon(ARibbon)
{
    if (!ARibbon) throw EArgumentNilException(QStringLiteral("Nie podano wstążki."));
}

QWidget* TAppRibbonLayout::AddTab(const QString& ACaption, int AIndex)
{
    auto* page = new QWidget();
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    row->addStretch(1);
    const int count = FRibbon->count();
    const int index = AIndex < 0 || AIndex > count ? count : AIndex;
    FRibbon->insertTab(index, page, ACaption);
    new TAppRibbonFitter(page);
    return page;
}

QToolBar* TAppRibbonLayout::AddBar(const QString& ACaption)
{
    auto* bar = new QToolBar(ACaption);
    bar->setFont(FRibbon->font());
    bar->setMovable(false);
    bar->setFloatable(false);
    auto* frame = new TAppRibbonGroupFrame(bar, FRibbon->Holder());
    bar->setProperty(RibbonGroupProperty, QVariant::fromValue<QObject*>(frame));
    return bar;
}

QHBoxLayout* TAppRibbonLayout::TabLayout(QWidget* ATab)
{
    return ATab ? qobject_cast<QHBoxLayout*>(ATab->layout()) : nullptr;
}

void TAppRibbonLayout::SetGroups(QWidget* ATab, const QList<QToolBar*>& ABars)
{
    QHBoxLayout* row = TabLayout(ATab);
    if (!row) throw EArgumentNilException(QStringLiteral("Nie podano zakładki wstążki."));
    for (int i = 0; i < ABars.size(); ++i) {
        QToolBar* bar = ABars[i];
        if (!bar)
            throw EArgumentNilException(QStringLiteral("Nie podano paska %1. grupy zakładki „%2”.")
                                            .arg(i + 1)
                                            .arg(FRibbon->tabText(FRibbon->indexOf(ATab))));
        QWidget* frame = RibbonGroupFrameOf(bar);
        if (!frame) continue;
        if (frame->parentWidget() != ATab) {
            RemoveGroup(bar);
            frame->setParent(ATab);
        } else {
            row->removeWidget(frame);
        }
        const int groups = row->count() - 1; // the stretch stays last
        row->insertWidget(std::min(i, groups), frame);
        frame->setVisible(!bar->isHidden());
    }
    if (TAppRibbonFitter* fitter = TAppRibbonFitter::Of(ATab)) fitter->Queue();
}

void TAppRibbonLayout::RemoveGroup(QToolBar* ABar)
{
    QWidget* frame = RibbonGroupFrameOf(ABar);
    if (!frame || frame->parentWidget() == FRibbon->Holder()) return;
    if (QHBoxLayout* row = TabLayout(frame->parentWidget())) row->removeWidget(frame);
    frame->setParent(FRibbon->Holder());
}

void TAppRibbonLayout::UnlinkFromGroupBars(QAction* AItem)
{
    for (QToolBar* bar : FRibbon->findChildren<QToolBar*>()) {
        if (!IsGroupBar(bar)) continue;
        const auto actions = bar->actions();
        for (int i = actions.size() - 1; i >= 0; --i) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(actions[i]));
            if (actions[i] == AItem || (button && button->defaultAction() == AItem)) {
                bar->removeAction(actions[i]);
                if (button) button->deleteLater();
            }
        }
    }
}

void TAppRibbonLayout::SetItems(QToolBar* ABar, const QList<QAction*>& AMain, const QList<QAction*>& ASecondary)
{
    if (!ABar) throw EArgumentNilException(QStringLiteral("Nie podano paska grupy wstążki."));
    int position = 0;
    auto place = [&](QAction* AItem, TAppRibbonItemRole ARole) {
        if (!AItem) return;
        UnlinkFromGroupBars(AItem);
        auto* button = new TAppRibbonButton(FRibbon, ABar);
        button->setDefaultAction(AItem);
        button->setAutoRaise(true);
        button->setProperty(RibbonRoleProperty, static_cast<int>(ARole));
        const bool main = ARole == rirMain;
        button->setToolButtonStyle(main ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
        button->setIconSize(main ? QSize(32, 32) : QSize(16, 16));
        const auto actions = ABar->actions();
        QAction* before = position < actions.size() ? actions[position] : nullptr;
        ABar->insertWidget(before, button);
        ++position;
    };
    for (QAction* a : AMain) place(a, rirMain);
    for (QAction* a : ASecondary) place(a, rirSecondary);
    // New buttons take the group's present shape; the tab then finds its shapes again.
    SetStage(ABar, ABar->property(RibbonStageProperty).toInt());
    if (QWidget* tab = TabOf(FRibbon, ABar))
        if (TAppRibbonFitter* fitter = TAppRibbonFitter::Of(tab)) fitter->Queue();
}

QWidget* TAppRibbonLayout::TabOf(QTabWidget* ARibbon, QToolBar* ABar)
{
    if (!ARibbon || !ABar) return nullptr;
    for (int i = 0; i < ARibbon->count(); ++i)
        if (GroupBars(ARibbon->widget(i)).contains(ABar)) return ARibbon->widget(i);
    return nullptr;
}

QToolBar* TAppRibbonLayout::BarOf(QTabWidget* ARibbon, QAction* AItem)
{
    if (!ARibbon || !AItem) return nullptr;
    for (int i = 0; i < ARibbon->count(); ++i)
        for (QToolBar* bar : GroupBars(ARibbon->widget(i)))
            if (ItemsOf(bar).contains(AItem)) return bar;
    return nullptr;
}

QList<QToolBar*> TAppRibbonLayout::GroupBars(QWidget* ATab)
{
    QList<QToolBar*> result;
    QHBoxLayout* row = TabLayout(ATab);
    if (!row) return result;
    for (int i = 0; i < row->count(); ++i) {
        QWidget* frame = row->itemAt(i)->widget();
        if (!frame) continue;
        if (auto* bar = frame->findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) result.append(bar);
    }
    return result;
}

QList<QAction*> TAppRibbonLayout::ItemsOf(QToolBar* ABar)
{
    QList<QAction*> result;
    if (!ABar) return result;
    for (QAction* a : ABar->actions()) {
        if (auto* button = qobject_cast<QToolButton*>(ABar->widgetForAction(a)); button && button->defaultAction())
            result.append(button->defaultAction());
        else if (!a->isSeparator() && !IsRibbonDropDownAction(ABar, a))
            result.append(a);
    }
    return result;
}

QToolButton* TAppRibbonLayout::ButtonOf(QToolBar* ABar, QAction* AItem)
{
    if (!ABar || !AItem) return nullptr;
    for (QAction* a : ABar->actions())
        if (auto* button = qobject_cast<QToolButton*>(ABar->widgetForAction(a)); button && button->defaultAction() == AItem)
            return button;
    return nullptr;
}

TAppRibbonItemRole TAppRibbonLayout::RoleOf(QToolBar* ABar, QAction* AItem)
{
    QToolButton* button = ButtonOf(ABar, AItem);
    return button ? static_cast<TAppRibbonItemRole>(button->property(RibbonRoleProperty).toInt()) : rirNone;
}

bool TAppRibbonLayout::IsGroupBar(QToolBar* ABar)
{
    return RibbonGroupFrameOf(ABar) != nullptr;
}

// ---------------------------------------------------------------- fitting the groups to the tab's width

namespace {

// The drop-down that stands for a collapsed group: the group's caption with an arrow; its menu offers every
// shown item of the group, telling the ribbon of the click first as the buttons do.
class TAppRibbonDropDown : public QToolButton {
public:
    TAppRibbonDropDown(TAppRibbon* ARibbon, QToolBar* ABar) : QToolButton(ABar), FRibbon(ARibbon), FBar(ABar)
    {
        setObjectName(QStringLiteral("AppRibbonDropDown"));
        setProperty(RibbonDropDownProperty, true);
        setAutoRaise(true);
        setPopupMode(QToolButton::InstantPopup);
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setIconSize(QSize(32, 32));
        setText(ABar->windowTitle());
        auto* menu = new TAppRibbonMenu(this);
        setMenu(menu);
        // Filled anew as it opens (items come and go with rights), before the menu gives its letters.
        menu->SetBeforeShow([this] { Fill(); });
    }

    void Fill()
    {
        QMenu* box = menu();
        for (QAction* a : box->actions())
            if (a->parent() == this) delete a;
        box->clear();
        for (QAction* item : TAppRibbonLayout::ItemsOf(FBar)) {
            auto* entry = new QAction(item->icon(), item->iconText(), this);
            entry->setProperty(RibbonMenuItemProperty, QVariant::fromValue<QObject*>(item));
            entry->setToolTip(item->toolTip());
            entry->setEnabled(item->isEnabled());
            entry->setVisible(item->isVisible());
            entry->setCheckable(item->isCheckable());
            entry->setChecked(item->isChecked());
            QPointer<QAction> target = item;
            connect(entry, &QAction::triggered, this, [this, target] {
                if (!target) return;
                if (FRibbon) emit FRibbon->ItemClicking(target);
                target->trigger();
            });
            box->addAction(entry);
        }
        if (QAction* first = box->actions().isEmpty() ? nullptr : box->actions().first()) setIcon(first->icon());
    }

private:
    QPointer<TAppRibbon> FRibbon;
    QToolBar* FBar;
};

TAppRibbonDropDown* RibbonDropDownOf(QToolBar* ABar)
{
    if (!ABar) return nullptr;
    // Not a class of its own to Qt's casts: found by its mark.
    for (QToolButton* b : ABar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (b->property(RibbonDropDownProperty).toBool()) return static_cast<TAppRibbonDropDown*>(b);
    return nullptr;
}

// The layouts keep the sizes they last measured, which may be of a shape tried and given up: a group's
// frame would keep the width of its captions after it went back to small buttons.
void RibbonForgetSizes(const QList<QToolBar*>& ABars)
{
    for (QToolBar* bar : ABars) {
        QWidget* frame = RibbonGroupFrameOf(bar);
        if (!frame) continue;
        bar->layout()->invalidate();
        bar->updateGeometry();
        frame->layout()->invalidate();
        frame->updateGeometry();
    }
}

int RibbonNeededWidth(QWidget* ATab, const QList<QToolBar*>& ABars)
{
    QHBoxLayout* row = qobject_cast<QHBoxLayout*>(ATab->layout());
    // Measured now, not at the next layout pass.
    RibbonForgetSizes(ABars);
    int width = 0, shown = 0;
    for (QToolBar* bar : ABars) {
        QWidget* frame = RibbonGroupFrameOf(bar);
        if (!frame || frame->isHidden()) continue;
        width += frame->sizeHint().width();
        ++shown;
    }
    if (row) {
        const QMargins m = row->contentsMargins();
        width += m.left() + m.right() + std::max(0, shown - 1) * row->spacing();
        // The row itself knows what it puts between and around the groups (the stretch's spacing among it).
        row->invalidate();
        width = std::max(width, row->sizeHint().width());
    }
    return width;
}

} // namespace

void TAppRibbonLayout::SetStage(QToolBar* ABar, int AStage)
{
    if (!ABar || !IsGroupBar(ABar)) return;
    ABar->setProperty(RibbonStageProperty, AStage);
    TAppRibbonDropDown* dropDown = RibbonDropDownOf(ABar);
    if (AStage == rsCollapsed && !dropDown) {
        TAppRibbon* owner = nullptr;
        for (QObject* o = ABar; o && !owner; o = o->parent()) owner = qobject_cast<TAppRibbon*>(o);
        dropDown = new TAppRibbonDropDown(owner, ABar);
        const auto actions = ABar->actions();
        ABar->insertWidget(actions.isEmpty() ? nullptr : actions.first(), dropDown);
    }
    for (QAction* a : ABar->actions()) {
        auto* button = qobject_cast<QToolButton*>(ABar->widgetForAction(a));
        if (!button) continue;
        if (button == dropDown) {
            a->setVisible(AStage == rsCollapsed);
            continue;
        }
        if (!button->defaultAction()) continue;
        // A collapsed group shows its drop-down only.
        a->setVisible(AStage != rsCollapsed);
        const bool main = button->property(RibbonRoleProperty).toInt() == static_cast<int>(rirMain);
        if (AStage == rsFull) {
            button->setToolButtonStyle(main ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
            button->setIconSize(main ? QSize(32, 32) : QSize(16, 16));
        } else {
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            button->setIconSize(QSize(16, 16));
        }
    }
    if (dropDown) dropDown->Fill();
}

int TAppRibbonLayout::StageOf(QToolBar* ABar)
{
    return ABar ? ABar->property(RibbonStageProperty).toInt() : rsFull;
}

QToolButton* TAppRibbonLayout::DropDownOf(QToolBar* ABar)
{
    TAppRibbonDropDown* dropDown = RibbonDropDownOf(ABar);
    if (!dropDown || StageOf(ABar) != rsCollapsed) return nullptr;
    return dropDown;
}

QAction* TAppRibbonLayout::MenuEntryOf(QToolButton* ADropDown, QAction* AItem)
{
    if (!ADropDown || !ADropDown->menu()) return nullptr;
    for (QAction* a : ADropDown->menu()->actions())
        if (a->property(RibbonMenuItemProperty).value<QObject*>() == AItem) return a;
    return nullptr;
}

void TAppRibbonLayout::FitTab(QWidget* ATab)
{
    QHBoxLayout* row = TabLayout(ATab);
    if (!row) return;
    const QList<QToolBar*> bars = GroupBars(ATab);
    for (QToolBar* bar : bars)
        if (StageOf(bar) != rsFull) SetStage(bar, rsFull);
    const int room = ATab->width();
    // Groups shrink from the right: first to small buttons, then each to a drop-down, so the bars never
    // need their own overflow button (it opens nothing outside a main window's tool bar area).
    bool fits = RibbonNeededWidth(ATab, bars) <= room;
    for (int stage : {rsSmall, rsCollapsed})
        for (int i = bars.size() - 1; i >= 0 && !fits; --i) {
            SetStage(bars[i], stage);
            fits = RibbonNeededWidth(ATab, bars) <= room;
        }
    // A wide group that had to shrink may leave room for the groups shrunk before it: each takes back its
    // captions, from the left, where the row still fits.
    for (bool grown = fits; grown;) {
        grown = false;
        for (QToolBar* bar : bars) {
            const int stage = StageOf(bar);
            if (stage == rsFull) continue;
            SetStage(bar, stage - 1);
            if (RibbonNeededWidth(ATab, bars) <= room)
                grown = true;
            else
                SetStage(bar, stage);
        }
    }
    // Laid out at once, so that the buttons shown now are those the key tips find. The groups first drop the
    // sizes measured last (the row's as well), some of them of a shape given up.
    RibbonForgetSizes(bars);
    row->activate();
    for (QToolBar* bar : bars)
        if (bar->layout()) bar->layout()->activate();
}
