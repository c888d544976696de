#include "platform/widgets/LayoutGroup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

int LayoutCaptionHeight(const QLabel* ACaption)
{
    return ACaption ? ACaption->fontMetrics().height() + 8 : 24;
}

} // namespace

TLayoutItem::TLayoutItem(TLayoutGroup* AGroup, QWidget* AControl, QLabel* ACaption)
    : QObject(AControl), FGroup(AGroup), FControl(AControl), FCaption(ACaption)
{
    setObjectName(QStringLiteral("LayoutItem"));
}

TLayoutItem* TLayoutItem::Of(const QWidget* AControl)
{
    return AControl ? AControl->findChild<TLayoutItem*>(QStringLiteral("LayoutItem"), Qt::FindDirectChildrenOnly) : nullptr;
}

void TLayoutItem::SetVisible(bool AVisible)
{
    if (FControl)
        FControl->setVisible(AVisible);
    if (FCaption)
        FCaption->setVisible(AVisible);
}

bool TLayoutItem::Visible() const { return FControl && !FControl->isHidden(); }

void TLayoutItem::SetEnabled(bool AEnabled)
{
    if (FCaption)
        FCaption->setEnabled(AEnabled);
}

TLayoutGroup::TLayoutGroup(QWidget* AParent, const QString& ACaption, TLayoutDirection ADirection, bool APanel)
    : QWidget(AParent), FDirection(ADirection), FCaption(ACaption)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (ADirection == TLayoutDirection::Tabbed) {
        FTabs = new QTabWidget(this);
        FTabs->setDocumentMode(ACaption.isEmpty());
        FContent = FTabs;
        if (!ACaption.isEmpty() && !APanel) {
            auto* box = new QGroupBox(ACaption, this);
            auto* inner = new QVBoxLayout(box);
            FTabs->setParent(box);
            inner->addWidget(FTabs);
            outer->addWidget(box);
        } else {
            outer->addWidget(FTabs);
        }
        return;
    }
    QWidget* host = this;
    if (!APanel && !ACaption.isEmpty()) {
        auto* box = new QGroupBox(ACaption, this);
        outer->addWidget(box);
        host = box;
    } else if (!APanel) {
        auto* frame = new QGroupBox(this);
        outer->addWidget(frame);
        host = frame;
    }
    FContent = host;
    if (ADirection == TLayoutDirection::Vertical) {
        FGrid = new QGridLayout();
        FGrid->setColumnStretch(1, 1);
        if (host == this)
            outer->addLayout(FGrid);
        else
            host->setLayout(FGrid);
        if (APanel)
            FGrid->setContentsMargins(0, 0, 0, 0);
    } else {
        FRow = new QHBoxLayout();
        if (host == this)
            outer->addLayout(FRow);
        else
            host->setLayout(FRow);
        if (APanel)
            FRow->setContentsMargins(0, 0, 0, 0);
    }
}

TLayoutItem* TLayoutGroup::AddItem(QWidget* AControl, const QString& ACaption, TLayoutAlign AAlignHorz, Qt::Alignment AAlignVert)
{
    QLabel* caption = nullptr;
    if (!ACaption.isEmpty()) {
        caption = new QLabel(ACaption, FContent);
        caption->setBuddy(AControl);
    }
    Qt::Alignment horz;
    switch (AAlignHorz) {
    case TLayoutAlign::Left: horz = Qt::AlignLeft; break;
    case TLayoutAlign::Center: horz = Qt::AlignHCenter; break;
    case TLayoutAlign::Right: horz = Qt::AlignRight; break;
    case TLayoutAlign::Client: horz = {}; break;
    }
    const Qt::Alignment vert = AAlignVert & Qt::AlignVertical_Mask;
    if (FTabs) {
        AControl->setParent(FTabs);
        FTabs->addTab(AControl, ACaption);
        delete caption;
        return new TLayoutItem(this, AControl, nullptr);
    }
    AControl->setParent(FContent);
    if (FGrid) {
        const int row = FGrid->rowCount();
        // Captions of one-line editors are centred on them; those of taller controls sit at their top.
        const bool tall = AControl->sizeHint().height() > 2 * LayoutCaptionHeight(caption);
        if (caption) {
            FGrid->addWidget(caption, row, 0, Qt::AlignLeft | (tall ? Qt::AlignTop : Qt::AlignVCenter));
            if (tall)
                caption->setContentsMargins(0, 4, 0, 0);
            FGrid->addWidget(AControl, row, 1, horz | (vert == Qt::AlignTop ? Qt::Alignment() : vert));
        } else {
            FGrid->addWidget(AControl, row, 0, 1, 2, horz | (vert == Qt::AlignTop ? Qt::Alignment() : vert));
        }
    } else {
        // Right-aligned items gather at the right end of the row; an item that takes the free width
        // (a status line) already pushes them there.
        if (AAlignHorz == TLayoutAlign::Right && FRightStart < 0) {
            bool stretching = false;
            for (int i = 0; i < FRow->count(); ++i)
                stretching = stretching || FRow->stretch(i) > 0;
            if (!stretching)
                FRow->addStretch(1);
            FRightStart = FRow->count();
        }
        if (caption)
            FRow->addWidget(caption, 0, Qt::AlignVCenter);
        const int stretch = AAlignHorz == TLayoutAlign::Client ? 1 : 0;
        FRow->addWidget(AControl, stretch, vert == Qt::AlignTop ? Qt::Alignment() : vert);
    }
    return new TLayoutItem(this, AControl, caption);
}

TLayoutGroup* TLayoutGroup::AddGroup(const QString& ACaption, TLayoutDirection ADirection, bool APanel)
{
    auto* group = new TLayoutGroup(FContent, FTabs ? QString() : ACaption, ADirection, APanel || FTabs);
    if (FTabs) {
        FTabs->addTab(group, ACaption);
        new TLayoutItem(this, group, nullptr);
        return group;
    }
    AddItem(group, QString(), TLayoutAlign::Client);
    return group;
}

void TLayoutGroup::SetItemStretch(QWidget* AControl, int AStretch)
{
    if (FGrid) {
        const int index = FGrid->indexOf(AControl);
        if (index >= 0) {
            int row, col, rowSpan, colSpan;
            FGrid->getItemPosition(index, &row, &col, &rowSpan, &colSpan);
            FGrid->setRowStretch(row, AStretch);
        }
    } else if (FRow) {
        FRow->setStretchFactor(AControl, AStretch);
    }
}
