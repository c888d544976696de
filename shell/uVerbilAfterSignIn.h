#pragma once
// Registrations the start-up and the sign-in window do not need: set before the program starts, made once
// by the start-up right after the first sign-in, before anything of the signed-in session runs.

#include <functional>

std::function<void()>& VerbilAfterSignInWiring();
