#pragma once
// The text of a caught failure, for the places that must never let one through (hooks, outside objects).

#include <QString>
#include <exception>

// The program's message, the standard library's text, or "nieznany błąd".
QString CaughtErrorText(std::exception_ptr AError);
