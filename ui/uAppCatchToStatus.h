#pragma once

// Runs a window's action and puts the message of any of the listed errors on its status line as an error.
// Errors not listed pass through. ui/ knows no module's errors, hence the template parameters. The same for
// a module's validation result.

#include <type_traits>

namespace AppCatchToStatusDetail {

template <class TAction>
bool RunAction(TAction& AAction)
{
    if constexpr (std::is_void_v<std::invoke_result_t<TAction&>>) {
        AAction();
        return true;
    } else {
        return AAction();
    }
}

template <class TAction, class TForm>
bool Run(TAction& AAction, TForm&)
{
    return RunAction(AAction);
}

// The first listed error is caught innermost, so the list reads as the chain of catches it replaces.
template <class TFirst, class... TRest, class TAction, class TForm>
bool Run(TAction& AAction, TForm& AForm)
{
    auto first = [&AAction, &AForm]() -> bool {
        try {
            return RunAction(AAction);
        } catch (const TFirst& e) {
            AForm.SetStatus(e.Message(), true);
            return false;
        }
    };
    return Run<TRest...>(first, AForm);
}

} // namespace AppCatchToStatusDetail

// True when AAction succeeded (for a bool action: what it returned), false when a listed error was shown.
// The message goes through AForm's own SetStatus, so a window that colours its status line keeps doing so.
template <class... TErrors, class TForm, class TAction>
bool CatchToStatus(TForm& AForm, TAction&& AAction)
{
    static_assert(sizeof...(TErrors) > 0, "list the errors to show");
    return AppCatchToStatusDetail::Run<TErrors...>(AAction, AForm);
}

// True when ACheck (a validation result with Valid and Message) passed; else its message goes to AForm's
// status line as an error.
template <class TForm, class TCheck>
bool ValidToStatus(TForm& AForm, const TCheck& ACheck)
{
    if (!ACheck.Valid)
        AForm.SetStatus(ACheck.Message, true);
    return ACheck.Valid;
}

// A dialog's save: ACheck (the record's validation) passes, then AStore(record) runs without one of the listed
// errors, and only then the record as stored becomes AStored. Otherwise the message is on AForm's status line
// and AStored keeps what it held.
template <class... TErrors, class TForm, class TRecord, class TCheck, class TStore>
bool StoreValidated(TForm& AForm, const TRecord& ARecord, TRecord& AStored, const TCheck& ACheck, TStore AStore)
{
    if (!ValidToStatus(AForm, ACheck))
        return false;
    TRecord record = ARecord;
    if (!CatchToStatus<TErrors...>(AForm, [&] { AStore(record); }))
        return false;
    AStored = record;
    return true;
}
