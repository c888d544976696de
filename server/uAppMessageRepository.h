#pragma once
// The downloaded news messages of one product, with the revision reached, the last check and the read marks
// of each user (tables wiadomosc, wiadomosc_stan, wiadomosc_przeczytana).

#include "server/uAppMessageServer.h"

#include <QString>
#include <functional>

class TDbConnection;

struct TAppMessageFilter {
    QString Query;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    bool UnreadOnly = false;
};

struct TAppMessageApplyResult {
    qint32 Added = 0;
    qint32 Updated = 0;
    qint32 Removed = 0;
    bool Changed() const { return Added + Updated + Removed > 0; }
};

struct TAppMessageUpdateResult {
    TAppMessageApplyResult Applied;
    QString Error;
    QString Summary() const;
};

// The state row of a product in a content table (revision reached, last check), shared by the stores.
class TAppContentState {
public:
    TAppContentState(TDbConnection& AConnection, QString ATable, QString AProduct)
        : FConnection(AConnection), FTable(std::move(ATable)), FProduct(std::move(AProduct)) {}
    qint64 Revision() const;
    TDateTime LastCheck() const;
    void Write(qint64 ARevision) const; // revision and the moment now, inserted when missing

private:
    TDbConnection& FConnection;
    QString FTable, FProduct;
};

// A content table of one product (messages, the catalogue) as the shared batch writer sees it.
struct TAppContentTable {
    QString Table;         // wiadomosc, pytanie_odpowiedz
    QString TitleColumn;   // tytul, pytanie
    bool KeepsImportant;   // column wazna
    QString NoTitle;       // the error of an entry without a title, %1 the id
    int TitleLength = 200; // stored cut to these, so one long text cannot fail every later download
    int CategoryLength = 50;
};
// One batch in one transaction: withdrawn rows deleted (AOnRemoved after each), the others updated or
// inserted, then the state row; a failure rolls it all back.
TAppMessageApplyResult ApplyAppContent(TDbConnection& AConnection, const QString& AProduct, const TAppContentTable& ATable,
                                       const TAppContentState& AState, const TAppMessages& AItems, qint64 ARevision,
                                       const std::function<void(qint32 AId)>& AOnRemoved = {});
// A finished download stored: nothing after a failed one, only the check after a stale one (another
// workstation stored a newer state), else the batch; a storing failure reads AStoreError and its text.
TAppMessageUpdateResult ApplyAppContentDownload(const TAppMessageDownload& ADownload, const std::function<qint64()>& AStoredRevision,
                                                const std::function<void()>& AMarkChecked,
                                                const std::function<TAppMessageApplyResult()>& AApply, const QString& AStoreError);

// Checks a store's arguments (texts of the store) and gives the product code trimmed and upper-cased.
struct TAppStoreTexts {
    QString NoConnection, Provider, NoProduct;
};
QString AppStoreProduct(TDbConnection* AConnection, const QString& AProduct, const TAppStoreTexts& ATexts);
// Runs a module's steps; a failure raises EAppMessageError with the migrator's text.
void AppStoreMigrate(TDbConnection& AConnection, const QString& AModule);

// What the product's content stores share: the connection, the product code, the module's steps and the
// state row.
class TAppContentStore {
public:
    static bool IsSupportedProvider(const QString& AProvider);

    TDbConnection& Connection() const { return *FConnection; }
    const QString& Product() const { return FProduct; }

    void CreateSchema();
    qint64 Revision() const;
    TDateTime LastCheck() const;
    void MarkChecked();

    static constexpr int TitleLength = 200;
    static constexpr int CategoryLength = 50;

protected:
    TAppContentStore(TDbConnection* AConnection, const QString& AProduct, const TAppStoreTexts& ATexts, QString AModule,
                     QString AStateTable);
    TAppContentState State() const { return {*FConnection, FStateTable, FProduct}; }
    TDbConnection* FConnection;
    QString FProduct;

private:
    QString FModule, FStateTable;
};

class TAppMessageRepository : public TAppContentStore {
public:
    TAppMessageRepository(TDbConnection* AConnection, const QString& AProduct);

    TAppMessageApplyResult Apply(const TAppMessages& AMessages, qint64 ARevision);
    TAppMessages List(const TAppMessageFilter& AFilter, qint32 AUserId) const;
    bool Find(qint32 AId, qint32 AUserId, TAppMessage& AMessage) const;
    TAppMessages UnreadImportant(qint32 AUserId) const;
    qint32 UnreadCount(qint32 AUserId) const;
    qint32 Count() const;
    void SetRead(qint32 AId, qint32 AUserId, bool ARead);
};
