#pragma once
// Quick search of lists: a "Szukaj:" box that narrows its grids to the rows holding the typed fragment,
// 300 ms after the last keystroke, at once on Enter; Esc clears it. The first found row becomes the current
// one when the current row is filtered out; Up, Down and the page keys in the box walk the first shown grid.

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <vector>

class QTimer;
#include "platform/widgets/GridView.h"
class TLayoutGroup;

class TAppGridSearch : public QObject {
    Q_OBJECT
public:
    TAppGridSearch(QObject* AOwner, TLayoutGroup* AParent, const std::vector<TGridTableView*>& AViews, int AWidth = 250);
    ~TAppGridSearch() override;
    void AddView(TGridTableView* AView);
    void Apply();
    static TAppGridSearch* Find(const QObject* AOwner);
    QString SearchText() const;
    void SetSearchText(const QString& AText);
    QLineEdit* Edit() const { return FEdit; }
    bool Pending() const;
    int ViewCount() const { return static_cast<int>(FViews.size()); }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TGridTableView* FirstShownView() const;
    QPointer<QLineEdit> FEdit;
    std::vector<QPointer<TGridTableView>> FViews;
    QTimer* FTimer;
};
