#pragma once
// The footer of the invoice module's edit dialogs: "Zapisz" closes with OK when the save succeeds; the
// second button is "Anuluj" for a user who may edit, "Zamknij" (the default button) for one who may not.

#include "ui/uAppCodeForm.h"

#include <functional>

class QPushButton;

struct TEditFooterButtons {
    QPushButton* Save = nullptr;
    QPushButton* Close = nullptr;
};

TEditFooterButtons AddEditFooter(TAppCodeForm* AForm, bool ACanEdit, const std::function<bool()>& ASave);
