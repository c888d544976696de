/*
 * Checks a registration object that runs one callback for migration steps and a pair of callbacks
 * for hooks, with counters showing how often each ran. The steps run at the first Register or
 * RegisterMigrations and not again once they succeeded, while hooks are installed at the outermost
 * Register and removed at the Unregister that matches it. A step callback that throws leaves the
 * steps unregistered, so the next call runs it again.
 */
#include "db/uDbModuleRegistration.h"

#include "db/uDbMigrations.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A module whose steps go into a migrator of its own and whose hooks are counted.
struct TCountedModule {
    TDbMigrator Migrator;
    int Installs = 0;
    int Removals = 0;
    bool Hooked = false;
    // Declared last because its lambdas use the members above through the captured this: those are
    // built before it and destroyed after it.
    TDbModuleRegistration Registration{
        [this] { Migrator.AddCommon(QStringLiteral("Proba"), 1, QStringLiteral("tabela"), {QStringLiteral("CREATE TABLE proba (id INTEGER)")}); },
        [this] { ++Installs; Hooked = true; },
        [this] { ++Removals; Hooked = false; }};
};

TEST(DbModuleRegistrationTest, StepsOncePerProcessHooksOncePerNesting)
{
    TCountedModule m;
    m.Registration.Register();
    m.Registration.Register();
    EXPECT_EQ(m.Migrator.Count(), 1) << "the migrator would raise on the step registered twice";
    EXPECT_EQ(m.Installs, 1);
    // This is the nesting depth, not the number of installs: two Register calls give 2 while the
    // install callback ran once.
    EXPECT_EQ(m.Registration.HookCount(), 2);

    m.Registration.Unregister();
    EXPECT_TRUE(m.Hooked) << "an inner unregistration keeps the outer registration's hooks";
    m.Registration.Unregister();
    EXPECT_FALSE(m.Hooked);
    EXPECT_EQ(m.Removals, 1);
    m.Registration.Unregister();
    EXPECT_EQ(m.Removals, 1) << "an unregistration without a registration does nothing";

    // Registered again (a later test): the hooks come back, the steps stay registered once.
    m.Registration.Register();
    EXPECT_EQ(m.Installs, 2);
    EXPECT_EQ(m.Migrator.Count(), 1);
    EXPECT_TRUE(m.Registration.MigrationsRegistered());
}

TEST(DbModuleRegistrationTest, StepsAloneAndFailuresLeaveItToBeDoneAgain)
{
    TCountedModule m;
    m.Registration.RegisterMigrations();
    EXPECT_EQ(m.Migrator.Count(), 1);
    EXPECT_EQ(m.Installs, 0);

    int attempts = 0;
    TDbModuleRegistration failing([&] {
        if (++attempts == 1)
            throw std::runtime_error("krok");
    },
                                  [&] { throw std::runtime_error("haki"); });
    EXPECT_THROW(failing.RegisterMigrations(), std::runtime_error);
    EXPECT_FALSE(failing.MigrationsRegistered());
    // The second attempt gets past the step callback, so this exception comes from the hooks. Both
    // callbacks throw the same type; the attempt count and MigrationsRegistered tell them apart.
    EXPECT_THROW(failing.Register(), std::runtime_error);
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(failing.MigrationsRegistered());
    EXPECT_EQ(failing.HookCount(), 0) << "hooks that failed to install are not counted as installed";
}

} // namespace
