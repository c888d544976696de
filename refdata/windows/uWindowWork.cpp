/*
 * Turns the text and error flag into a status colour and passes both on to ShowFormStatus; the
 * error colour wins even for an empty text.
 */
#include "refdata/windows/uWindowWork.h"

#include "db/windows/uDbFormWork.h"

void ShowRefDataStatus(TAppCodeForm* AForm, const QString& AText, bool AIsError)
{
    ShowFormStatus(AForm, AText,
                   AIsError ? TFormStatusColour::Error : AText.isEmpty() ? TFormStatusColour::Normal : TFormStatusColour::Success);
}
