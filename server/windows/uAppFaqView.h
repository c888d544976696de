#pragma once
// The stored question-and-answer catalogue as one control: a search box, the questions grouped by category
// and the answer of the selected one as a page. The view only reads the store.

#include "server/uAppFaq.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLineEdit;
class QTimer;
class TAppHtmlView;
class TGridTableView;

class TAppFaqView : public QWidget {
    Q_OBJECT
public:
    explicit TAppFaqView(QWidget* AParent = nullptr);
    ~TAppFaqView() override;

    void Load(TAppFaqRepository* ARepository);
    void Reload();
    void Search(const QString& AText);
    // True when the entry is then the shown one.
    bool Focus(qint32 AId);
    qint32 Count() const { return FTotal < 1 ? 0 : FTotal; }
    qint32 ShownCount() const { return AppMessageCount(FItems); }
    void CreateBrowser();

    TAppFaqRepository* Repository() const { return FRepository; }
    QLineEdit* SearchEdit() const { return FSearch; }
    TGridTableView* View() const { return FView; }
    const TAppMessages& Items() const { return FItems; }
    const TAppMessage& Current() const { return FCurrent; }
    const QString& Html() const { return FHtml; }
    TAppHtmlView* Browser() const { return FBrowser; }
    const QString& Error() const { return FError; }
    bool SearchPending() const;

    std::function<void(TAppFaqView*)> OnCountChanged;

    static const QString ListEmptyText;
    static const QString PaneEmptyText;
    static inline const QString FilePrefix = QStringLiteral("QEV-pytanie-");

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    void Fill(qint32 AFocusId);
    void ShowEntry(qint32 AId);
    void ShowPage();
    QString EmptyPaneText() const;
    void SetSearchText(const QString& AText);

    TAppFaqRepository* FRepository = nullptr;
    TAppMessages FItems;
    TAppMessage FCurrent;
    QString FHtml;
    qint32 FTotal = 0;
    QString FError;
    QLineEdit* FSearch = nullptr;
    QTimer* FSearchTimer = nullptr;
    TGridTableView* FView = nullptr;
    QWidget* FHost = nullptr;
    TAppHtmlView* FBrowser = nullptr;
    bool FLoading = false;
    bool FSettingText = false;
    bool FBrowserQueued = false;
};
