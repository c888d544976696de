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
        else if (!a->isSeparator())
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
