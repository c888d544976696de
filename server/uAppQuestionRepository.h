#pragma once
// The program's copy of the users' questions to the maker's support: threads and entries as the server last
// sent them, each user's read revision, the product's download state with the question limit and retention,
// the database's own identifier and who has seen the privacy note. Whose threads are visible, and whose
// marks are written, comes from the signed-in user (ISessionUser), never from the caller.

#include "server/uAppQuestion.h"

#include <QString>
#include <functional>

class TDbConnection;
class TDbQuery;

struct TAppQuestionFilter {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
};

struct TAppQuestionApplyResult {
    qint32 Added = 0;
    qint32 Updated = 0;
    qint32 Removed = 0;
    bool Changed() const { return Added + Updated + Removed > 0; }
};

class TAppQuestionRepository {
public:
    static bool IsSupportedProvider(const QString& AProvider);
    TAppQuestionRepository(TDbConnection* AConnection, const QString& AProduct);

    TDbConnection& Connection() const { return *FConnection; }
    const QString& Product() const { return FProduct; }

    void CreateSchema();
    QString DatabaseId();
    qint64 Revision() const;
    TDateTime LastCheck() const;
    TAppQuestionLimit Limit() const;
    int RetentionDays() const;
    void MarkChecked();
    void SaveLimit(const TAppQuestionLimit& ALimit);
    TAppQuestionApplyResult Apply(const TAppQuestionThreads& AThreads, qint64 ARevision, const TAppQuestionLimit& ALimit,
                                  int ARetentionDays);
    int RemoveExpired(TDateTime ANow);

    // The signed-in user's view: his own threads, an administrator's every thread; nobody signed in sees none.
    TAppQuestionThreads List(const TAppQuestionFilter& AFilter) const;
    bool Find(qint32 AId, TAppQuestionThread& AThread) const;
    int UnreadAnswers() const;
    // The signed-in user's marks; nobody signed in writes none.
    void MarkRead(qint32 AId);
    bool PrivacyShown() const;
    void SetPrivacyShown();

    bool HasWaiting() const;
    int Count() const;

private:
    void SaveState(qint64 ARevision, bool AMarkChecked, const TAppQuestionLimit& ALimit, int ARetentionDays);
    bool ThreadExists(qint32 AId) const;
    void SaveThread(const TAppQuestionThread& AThread, bool AExists);
    void SaveEntries(const TAppQuestionThread& AThread);
    void DeleteThread(qint32 AId);
    TAppQuestionThreads SelectThreads(const QString& ACondition, const std::function<void(TDbQuery&)>& ABind,
                                      const QString& AOrder = {}) const;
    std::vector<TAppQuestionEntry> LoadEntries(qint32 AId) const;

    TDbConnection* FConnection;
    QString FProduct;
    QString FDatabaseId;
};
