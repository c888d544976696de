#pragma once
// What is new from the maker's server, shown from the taskbar badge on the status bar and on the start
// page; a click opens the window of the first source with something new.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStatusBar>
#include <QLabel>

class QLabel;
class QStatusBar;
class QWidget;

class TAppNoticePanel : public QObject {
    Q_OBJECT
public:
    // The bar's notice panel, made on the first call.
    static TAppNoticePanel* Attach(QStatusBar* ABar);
    static TAppNoticePanel* Find(QStatusBar* ABar);
    ~TAppNoticePanel() override;

    static QString PanelText(int ACount);
    void Refresh();
    void Click();
    QStatusBar* Bar() const { return qobject_cast<QStatusBar*>(FBar.data()); }

    static inline const QString ComponentName = QStringLiteral("AppNoticePanel");

private:
    explicit TAppNoticePanel(QStatusBar* ABar);
    // Kept as a widget: the notice is destroyed among the bar's children, when the bar is no longer a QStatusBar.
    QPointer<QWidget> FBar;
    QPointer<QLabel> FPanel;
    int FSubscription = 0;
};

class TAppNoticeLabel : public QObject {
    Q_OBJECT
public:
    // A new label at the end of the start page's text column.
    static TAppNoticeLabel* Attach(QObject* AOwner, QWidget* AGroup);
    ~TAppNoticeLabel() override;

    static QString LabelText(int ACount, const QString& AHint, bool ACanOpen);
    void Refresh();
    void Click();

private:
    TAppNoticeLabel(QObject* AOwner, QWidget* AGroup);
    QPointer<QLabel> FLabel;
    int FSubscription = 0;
};
