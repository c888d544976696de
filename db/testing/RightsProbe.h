#pragma once
// The users a write guarded by one program function must refuse, and the check that each of them is
// refused with nothing written.

#include "db/testing/FixedSessionUser.h"
#include "platform/rtl/Exception.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

struct TRightsProbeUser {
    const char* Case;
    std::shared_ptr<ISessionUser> User;
};

// Nobody, a user who may only view AFunction, and one holding every right but AFunction's.
inline std::vector<TRightsProbeUser> RefusedUsersOf(const QString& AFunction)
{
    return {
        {"nobody", nullptr},
        {"view only", std::make_shared<TFixedSessionUser>(QStringLiteral("podglad"), QStringList{AFunction + QStringLiteral(":podglad")}, 41)},
        {"every other module's rights", TFixedSessionUser::EveryRightBut(QStringLiteral("inny"), AFunction)},
    };
}

// AWrite as each user of RefusedUsersOf(AFunction): refused with AMessage (by the module's exception) and
// AState unchanged. Leaves nobody signed in.
inline void ExpectRefusedWithNothingWritten(const QString& AFunction, const char* AWrite, const std::function<void()>& ACall,
                                            const std::function<QString()>& AState, const QString& AMessage)
{
    const QString before = AState();
    for (const TRightsProbeUser& u : RefusedUsersOf(AFunction)) {
        SetSessionUser(u.User);
        EXPECT_EQ(MessageOf(ACall), AMessage) << AWrite << " as " << u.Case;
        EXPECT_EQ(AState(), before) << AWrite << " as " << u.Case << " wrote";
    }
    SetSessionUser(nullptr);
}
