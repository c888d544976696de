#pragma once
// What the register needs to know of a company that only the books know (the day it keeps its register in the
// program from, the owners' line of the write-off list), asked through an interface the books register, and the
// request to undo the posting of a month's write-offs.

#include "assets/register/uDepreciation.h"

#include <functional>
#include <memory>

class TDbConnection;

class IFixedAssetCompanyData {
public:
    virtual ~IFixedAssetCompanyData() = default;
    virtual void CreateSchema() = 0;
    // 0 when the program holds the company's whole history.
    virtual TDateTime TransitionDate(qint32 ACompanyId) = 0;
    virtual QString OwnersText(qint32 ACompanyId, const TDepreciationEntries& AEntries) = 0;
};
using IFixedAssetCompanyDataPtr = std::shared_ptr<IFixedAssetCompanyData>;

class TNoFixedAssetCompanyData : public IFixedAssetCompanyData {
public:
    void CreateSchema() override {}
    TDateTime TransitionDate(qint32) override { return 0; }
    QString OwnersText(qint32, const TDepreciationEntries&) override { return QString(); }
};

using TFixedAssetCompanyDataFactory = std::function<IFixedAssetCompanyDataPtr(TDbConnection*)>;

// A later registration replaces an earlier one.
void RegisterFixedAssetCompanyData(TFixedAssetCompanyDataFactory AFactory);
void UnregisterFixedAssetCompanyData();
// The registered factory's object, else a TNoFixedAssetCompanyData.
IFixedAssetCompanyDataPtr CreateFixedAssetCompanyData(TDbConnection* AConnection);

struct TFixedAssetUnlock {
    QString UserLogin;
    bool IsAdmin = false;
    QString Reason;

    bool HasReason() const { return !Reason.trimmed().isEmpty(); }
};

// The request of the signed-in user as stored (nobody signed in: no login, no administrator): a caller
// cannot claim to be an administrator.
TFixedAssetUnlock FixedAssetUnlock(const QString& AReason);
