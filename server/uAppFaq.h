/*
 * Keeps fetching the question catalogue apart from storing it, so that each can be used without
 * the other. An IAppFaqServer supplies reply texts for a product and a starting revision, and the
 * updater collects them into one TAppMessageDownload. ApplyDownload takes that result together
 * with a TAppFaqRepository, which inherits its connection, product code and state row from
 * TAppContentStore. The revision kept in that row is what links one download to the next.
 */
#pragma once
// The maker's question-and-answer catalogue: its client ("messages" with "kind" "faq"), its store and search
// (tables pytanie_odpowiedz, pytanie_odpowiedz_stan) and its paged download.

#include "server/uAppMessageRepository.h"
#include "server/uAppMessageServer.h"

#include <QStringList>

class IAppFaqServer {
public:
    // Virtual, so that an implementation can be destroyed through a pointer to this interface.
    virtual ~IAppFaqServer() = default;
    virtual QString Faq(const QString& AProduct, qint64 ASince) = 0;
};

class TAppFaqHttpServer : public IAppFaqServer {
public:
    explicit TAppFaqHttpServer(const QString& ABaseUrl) : FBaseUrl(ABaseUrl) {}
    const QString& BaseUrl() const { return FBaseUrl; }
    static QByteArray RequestBody(const QString& AProduct, qint64 ASince);
    QString Faq(const QString& AProduct, qint64 ASince) override;
    static QString ParseResponse(int AStatusCode, const QString& ABody);

private:
    QString FBaseUrl;
};

class TAppFaqRepository : public TAppContentStore {
public:
    TAppFaqRepository(TDbConnection* AConnection, const QString& AProduct);

    TAppMessageApplyResult Apply(const TAppMessages& AItems, qint64 ARevision);
    // Entries without answers; every word must occur in question, category or answer.
    TAppMessages List(const QString& AQuery) const;
    bool Find(qint32 AId, TAppMessage& AItem) const;
    qint32 Count() const;
    static QStringList SuggestWords(const QString& AText);
    TAppMessages Suggest(const QString& AText, int AMax) const;
    static void SortByCategory(TAppMessages& AItems);
};

class TAppFaqUpdater {
public:
    static TAppMessagePage ParsePage(const QString& AToken, const QByteArray& APublicKey, const QString& AProduct, qint64 ASince);
    static TDateTime ParseDate(const QString& AText);
    static TAppMessageDownload Download(IAppFaqServer* AServer, const QByteArray& APublicKey, const QString& AProduct, qint64 ASince);
    // Takes a share in the server, where Download only borrows a plain pointer for the length of
    // the call.
    static void StartDownload(std::shared_ptr<IAppFaqServer> AServer, const QByteArray& APublicKey, const QString& AProduct,
                              qint64 ASince, std::shared_ptr<IAppMessageCancel> ACancel, TAppMessageDownloadDoneProc AOnDone);
    static TAppMessageUpdateResult ApplyDownload(TAppFaqRepository& ARepository, const TAppMessageDownload& ADownload);
    static QString Summary(const TAppMessageUpdateResult& AResult);
};
