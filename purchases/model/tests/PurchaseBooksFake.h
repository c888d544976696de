// Books of account for tests: the company keeps them on the days the rule says (every day by default).
#pragma once

#include "purchases/model/uPurchaseLinks.h"

#include <functional>
#include <utility>

class TPurchaseBooksFake : public IPurchaseAccounts {
public:
    using TRule = std::function<bool(int ACompanyId, TDateTime ADay)>;
    explicit TPurchaseBooksFake(TRule ARule = [](int, TDateTime) { return true; }) : FRule(std::move(ARule)) {}

    // The last day asked about.
    TDateTime Asked = 0;

    bool HasBooks(int ACompanyId, TDateTime ADay) override
    {
        Asked = ADay;
        return FRule(ACompanyId, ADay);
    }
    QString CheckAccount(int, TDateTime, const QString&, TPurchaseAccount&) override { return QString(); }
    bool PickAccount(int, TDateTime, TPurchaseAccount&) override { return false; }

private:
    TRule FRule;
};
