#pragma once
// One module's registration at program start: its migration steps once per process (the migrator refuses a
// step twice and never forgets one) and its hooks on the first of nested registrations; the matching
// unregistration removes the hooks after as many calls as there were registrations, so that tests can
// register and unregister in any nesting.

#include <functional>
#include <mutex>

class TDbModuleRegistration {
public:
    using TStep = std::function<void()>;

    // AMigrations registers the module's steps with TDbMigrator::Global(); AInstallHooks and ARemoveHooks set
    // and clear the module's hooks in the lower layers. Any of them may be empty.
    TDbModuleRegistration(TStep AMigrations, TStep AInstallHooks = {}, TStep ARemoveHooks = {});
    TDbModuleRegistration(const TDbModuleRegistration&) = delete;
    TDbModuleRegistration& operator=(const TDbModuleRegistration&) = delete;

    // The steps only, for a caller that needs the tables and none of the hooks.
    void RegisterMigrations();
    void Register();
    // An unregistration without a registration does nothing.
    void Unregister();
    bool MigrationsRegistered() const;
    int HookCount() const;

private:
    TStep FMigrations;
    TStep FInstallHooks;
    TStep FRemoveHooks;
    mutable std::recursive_mutex FLock;
    bool FMigrationsRegistered = false;
    int FHooks = 0;
};
