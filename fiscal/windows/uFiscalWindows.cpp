#include "fiscal/windows/uFiscalWindows.h"

#include "fiscal/windows/uFiscalObligationForm.h"

bool RegisterFiscalWindows()
{
    return RegisterFiscalObligationWindow();
}
