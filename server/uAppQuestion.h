#pragma once
// Questions to the maker's support: the records of a thread, its states and senders with their texts, the
// thread and limit rules, the cleaning and checking of what the user types, the areas, the privacy texts,
// the database identifier and the description of the workstation. Nothing here touches the database or
// the network.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <vector>

class EAppQuestionError : public Exception {
public:
    EAppQuestionError(const QString& AMessage, const QString& ACode = {}) : Exception(AMessage), FCode(ACode) {}
    const QString& Code() const noexcept { return FCode; }

private:
    QString FCode;
};

enum class TAppQuestionStatus { aqsNew, aqsInProgress, aqsAnswered, aqsClosed };
enum class TAppQuestionSender { aqfClient, aqfQev };

QString AppQuestionStatusApiText(TAppQuestionStatus AStatus);
QString AppQuestionStatusDbCode(TAppQuestionStatus AStatus);
QString AppQuestionStatusText(TAppQuestionStatus AStatus);
QString AppQuestionSenderApiText(TAppQuestionSender ASender);
QString AppQuestionSenderDbCode(TAppQuestionSender ASender);
bool TryAppQuestionStatusFromApi(const QString& AText, TAppQuestionStatus& AStatus);
bool TryAppQuestionStatusFromDb(const QString& AText, TAppQuestionStatus& AStatus);
bool TryAppQuestionSenderFromApi(const QString& AText, TAppQuestionSender& ASender);
bool TryAppQuestionSenderFromDb(const QString& AText, TAppQuestionSender& ASender);
bool AppQuestionStatusIsOpen(TAppQuestionStatus AStatus);

struct TAppQuestionEntry {
    qint32 Id = 0;
    TAppQuestionSender From = TAppQuestionSender::aqfClient;
    QString Author;
    TDateTime CreatedAt = 0;
    QString Content;
};

struct TAppQuestionThread {
    qint32 Id = 0;
    qint64 Revision = 0;
    bool Deleted = false;
    QString Subject;
    QString Area;
    TAppQuestionStatus Status = TAppQuestionStatus::aqsNew;
    qint32 AuthorId = 0;
    QString AuthorName;
    TDateTime CreatedAt = 0;
    TDateTime LastEntryAt = 0;
    TAppQuestionSender LastFrom = TAppQuestionSender::aqfClient;
    TDateTime DeleteAt = 0;
    std::vector<TAppQuestionEntry> Entries;
    qint64 ReadRevision = 0;

    bool HasUnreadAnswer() const;
    int PendingClientEntries() const;
    bool CanReply() const;
    bool CanClose() const;
};
using TAppQuestionThreads = std::vector<TAppQuestionThread>;
int AppQuestionIndexOf(const TAppQuestionThreads& AThreads, qint32 AId);

struct TAppQuestionLimit {
    qint32 Max = 0;
    qint32 Days = 0;
    qint32 Used = 0;
    TDateTime NextAt = 0;

    bool IsKnown() const { return Max > 0; }
    bool IsExhausted(TDateTime ANow) const;
    int Remaining(TDateTime ANow) const;
    QString Text(TDateTime ANow) const;
};

struct TAppQuestionTechnical {
    QString AppVersion;
    QString Os;
    QString Database;
    TAppQuestionTechnical Sanitized() const;
    QString Text() const;
};

struct TAppQuestionRequest {
    QString Subject;
    QString Area;
    QString Content;
    qint32 AuthorId = 0;
    QString AuthorName;
    TAppQuestionTechnical Technical;
    QString Validate() const;
    TAppQuestionRequest Sanitized() const;
};

constexpr int AppQuestionMaxSubject = 150;
constexpr int AppQuestionMaxArea = 50;
constexpr int AppQuestionMaxContent = 1000;
constexpr int AppQuestionMaxAuthor = 100;

QString AppQuestionCleanLine(const QString& AText);
QString AppQuestionCleanText(const QString& AText);
QString AppQuestionCut(const QString& AText, int ACount);
int AppQuestionContentLength(const QString& AText);
QString ValidateAppQuestionSubject(const QString& AText);
QString ValidateAppQuestionArea(const QString& AText);
QString ValidateAppQuestionContent(const QString& AText);

QStringList DefaultAppQuestionAreas();
QStringList NormalizeAppQuestionAreas(const QStringList& AAreas);

// The full note before the first question; AContact empty: the maker's privacy page (APrivacyUrl, a program
// parameter; without it the sentence names no address).
QString AppQuestionPrivacyText(int ARetentionDays, const QString& AController, const QString& AContact,
                               const QString& APrivacyUrl = {});
QString AppQuestionPrivacyNote(int ARetentionDays);
// The program parameter naming the maker's privacy page.
inline const char* const AppQuestionPrivacyUrlParam = "pytania.polityka_prywatnosci";

QString NewAppQuestionDatabaseId();
bool IsValidAppQuestionDatabaseId(const QString& AText);

QString AppQuestionProgramVersion();
// The system description from what the system says of itself: a Windows 10 name from build 22000 on is
// Windows 11; then " (32-bit)" or " (64-bit)"; cut to 100.
QString AppQuestionOsText(const QString& AProductName, int ABuild, const QString& AVersion, bool A32Bit);
// This computer: /etc/os-release (NAME, VERSION_ID), else Qt's description of the system.
QString AppQuestionOsText();
