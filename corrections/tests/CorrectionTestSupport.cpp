#include "corrections/uCorrectionRepository.h"
#include "users/uUserSchema.h"

namespace {

// Before any fixture builds its database: the permission tables and "Korekty" are migrated with the rest.
[[maybe_unused]] const bool CorrectionTestStepsRegistered = [] {
    RegisterUserMigrations();
    return RegisterCorrectionMigrations();
}();

} // namespace
