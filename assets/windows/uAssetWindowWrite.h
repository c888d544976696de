#pragma once
// A write of the register from a window: a refusal of the register or of the company goes to the window's
// status line in the error colour and answers False; what the user typed stays in the window.

#include "assets/register/uFixedAsset.h"
#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"

#include <functional>

inline bool AssetWriteDone(TAppCodeForm& AForm, const std::function<void()>& AWrite)
{
    try {
        AWrite();
        return true;
    } catch (const EFixedAssetError& E) {
        AForm.SetStatus(E.Message(), true);
    } catch (const ECompanyError& E) {
        AForm.SetStatus(E.Message(), true);
    }
    return false;
}
