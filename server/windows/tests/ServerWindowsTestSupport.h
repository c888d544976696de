#pragma once
// Shared pieces of the news window tests: a temporary database with a message store, settings pointed at it
// (and at the fake server when given), waiting as the server tests do.

#include "db/testing/TestDatabase.h"
#include "server/testing/uMakerServerFake.h"
#include "server/tests/ServerTestSupport.h"
#include "server/uAppMessageRepository.h"

#include <functional>

inline TAppMessage SwMessage(qint32 AId, const QString& ATitle, const QString& ACategory = {}, bool AImportant = false,
                             TDateTime APublished = 46083.4, const QString& AContent = QStringLiteral("Treść wiadomości."))
{
    TAppMessage m;
    m.Id = AId;
    m.Revision = AId;
    m.Title = ATitle;
    m.Category = ACategory;
    m.Important = AImportant;
    m.PublishedAt = APublished;
    m.Content = AContent;
    return m;
}

struct TSwStore {
    TTestDatabase Db;
    TAppMessageRepository Store{&Db.Connection(), QStringLiteral("VERBIL")};
    TSwStore() { Store.CreateSchema(); }
    TAppMessageSettings Settings(qint32 AUserId = 1, const TMakerServerFake* AFake = nullptr)
    {
        TAppMessageSettings s;
        s.Product = QStringLiteral("VERBIL");
        s.ProgramTitle = QStringLiteral("Ardeno");
        s.UserId = AUserId;
        s.Connection = [this]() { return &Db.Connection(); };
        if (AFake) {
            s.BaseUrl = AFake->BaseUrl();
            s.PublicKey = TMakerServerFake::PublicKey();
        }
        return s;
    }
};

inline QJsonObject SwImportant(QJsonObject AElement)
{
    AElement.insert(QStringLiteral("important"), true);
    return AElement;
}
