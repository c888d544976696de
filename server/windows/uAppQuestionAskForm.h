#pragma once
// The dialog in which the user writes to the maker's support: a new question or one more entry of a thread.
// It suggests catalogue entries while the user types, states what data leaves the workstation, counts the
// content against its limit and sends in the background; it stores no question itself.

#include "server/uAppQuestionUpdate.h"
#include "ui/uAppCodeForm.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TDbConnection;
class TFilterComboBox;
class TGridTableView;

enum class TAppQuestionAskMode { aqmAsk = 0, aqmReply = 1 };

// The data controller ("name, address") and the contact e-mail for the privacy note; both empty when unknown.
void AppQuestionDataController(TDbConnection* AConnection, QString& AController, QString& AContact);

class TfrmAppQuestionAsk : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmAppQuestionAsk(QWidget* AOwner, const TAppQuestionSettings& ASettings, TAppQuestionRepository* ARepository,
                       TAppFaqRepository* AFaqRepository, TAppQuestionAskMode AMode, const TAppQuestionThread& AThread);
    ~TfrmAppQuestionAsk() override;

    // True after an accepted send, or when closed while a send still ran (the text may have reached the server).
    static bool Execute(const TAppQuestionSettings& ASettings, TAppQuestionRepository* ARepository, TAppFaqRepository* AFaqRepository,
                        TAppQuestionAskMode AMode, const TAppQuestionThread& AThread, qint32& ASentId);

    void UpdateCounter();
    void UpdateSuggestions();
    void OpenSuggestion(qint32 AId);
    TAppQuestionRequest Request() const;
    QString Validate() const;
    void Send();

    TAppQuestionAskMode Mode() const { return FMode; }
    bool Sending() const { return FSending; }
    qint32 SentId() const { return FSentId; }
    bool PrivacyFull() const { return FPrivacyFull; }
    const TAppMessages& Suggestions() const { return FSuggestions; }
    const TAppQuestionSendResult& LastResult() const { return FLastResult; }

    // Shows a suggested entry's page over the window (window-modal); tests replace it.
    using TDocumentShower = std::function<void(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle, const QString& AHtml,
                                               const QString& AFileName)>;
    static TDocumentShower& DocumentShower();

protected:
    QWidget* InitialFocus() override;
    void ApplyTheme() override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    void UpdateButtons();
    void SendDone(const TAppQuestionSendResult& AResult);
    void Edited(bool AContent);
    qint32 FocusedSuggestion() const;

    TAppQuestionSettings FSettings;
    TAppQuestionRepository* FRepository;
    TAppFaqRepository* FFaqRepository;
    TAppQuestionAskMode FMode;
    TAppQuestionThread FThread;
    QLineEdit* FSubject = nullptr;
    TFilterComboBox* FArea = nullptr;
    QPlainTextEdit* FContent = nullptr;
    QLabel* FCounter = nullptr;
    TGridTableView* FSuggestView = nullptr;
    TAppMessages FSuggestions;
    TAppQuestionTechnical FTechnicalInfo;
    QLabel* FTechnical = nullptr;
    QLabel* FPrivacy = nullptr;
    bool FPrivacyFull = false;
    QPushButton* FPrivacyButton = nullptr;
    QPushButton* FSendButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QTimer* FSuggestTimer = nullptr;
    bool FSending = false;
    std::shared_ptr<IAppMessageCancel> FCancel;
    qint32 FSentId = 0;
    TAppQuestionSendResult FLastResult;
};
