/*
 * Runs a module's migration steps once and keeps a nesting count for its hooks. Every public
 * method takes the same lock, so the flag and the count are read and changed together with the
 * callbacks they guard.
 */
#include "db/uDbModuleRegistration.h"

#include <utility>

TDbModuleRegistration::TDbModuleRegistration(TStep AMigrations, TStep AInstallHooks, TStep ARemoveHooks)
    : FMigrations(std::move(AMigrations)), FInstallHooks(std::move(AInstallHooks)), FRemoveHooks(std::move(ARemoveHooks))
{
}

void TDbModuleRegistration::RegisterMigrations()
{
    const std::lock_guard<std::recursive_mutex> guard(FLock);
    if (FMigrationsRegistered)
        return;
    // Marked only once the steps went in: a step that raised leaves the module to be registered again.
    if (FMigrations)
        FMigrations();
    FMigrationsRegistered = true;
}

void TDbModuleRegistration::Register()
{
    // The mutex must be recursive: RegisterMigrations locks it again while this call holds it.
    const std::lock_guard<std::recursive_mutex> guard(FLock);
    RegisterMigrations();
    if (FHooks++ > 0)
        return;
    if (FInstallHooks) {
        try {
            FInstallHooks();
        } catch (...) {
            // The count was raised before the install, so it returns to zero and the next Register
            // tries the hooks again.
            FHooks = 0;
            throw;
        }
    }
}

void TDbModuleRegistration::Unregister()
{
    const std::lock_guard<std::recursive_mutex> guard(FLock);
    // With a count of 2 the first call leaves 1 and keeps the hooks, the second reaches 0 and
    // removes them.
    if (FHooks == 0 || --FHooks > 0)
        return;
    if (FRemoveHooks)
        FRemoveHooks();
}

bool TDbModuleRegistration::MigrationsRegistered() const
{
    const std::lock_guard<std::recursive_mutex> guard(FLock);
    return FMigrationsRegistered;
}

int TDbModuleRegistration::HookCount() const
{
    const std::lock_guard<std::recursive_mutex> guard(FLock);
    return FHooks;
}
