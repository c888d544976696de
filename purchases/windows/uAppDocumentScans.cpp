/*
 * Adds a scan button to the footer of a document window and keeps it visible while the bound
 * archive reports a scan. Bind sets the archive and the document's id, which the later calls use;
 * Saved replaces the id once the document is stored. Exceptions from the archive are caught here
 * and turn into a hidden button, a status line or a warning.
 */
#include "purchases/windows/uAppDocumentScans.h"

#include "platform/rtl/Exception.h"
#include "purchases/windows/uCaughtError.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialogs.h"

#include <QPushButton>
#include <QTimer>

TAppDocumentScanButton::TAppDocumentScanButton(TAppCodeForm* AForm) : QObject(AForm), FForm(AForm), FButton(nullptr)
{
    if (!AForm)
        throw EArgumentNilException(QStringLiteral("Przycisk skanu wymaga okna dokumentu."));
    FButton = FForm->AddFooterButton(QStringLiteral("Skan"), TAppIcon::aiSearch, [this] { ShowScan(); });
    FButton->setToolTip(QStringLiteral("Podgląd skanu dokumentu z archiwum dokumentów - okno obok, można przewijać strony przy wpisywaniu"));
    FForm->SetControlVisible(FButton, false);
}

void TAppDocumentScanButton::Bind(std::shared_ptr<IAppDocumentScans> AScans, int AId)
{
    FScans = std::move(AScans);
    FId = AId;
    UpdateButton();
}

bool TAppDocumentScanButton::HasScan()
{
    if (!FScans)
        return false;
    try {
        return FScans->HasScan(FId);
    } catch (...) {
        // Without an answer the scan counts as absent: the button stays hidden.
        return false;
    }
}

bool TAppDocumentScanButton::ShowScan()
{
    if (!HasScan())
        return false;
    try {
        FScans->ShowScan(FForm, FId);
        return true;
    } catch (...) {
        FForm->SetStatus(QStringLiteral("Nie można pokazać skanu dokumentu: ") + CaughtErrorText(std::current_exception()), true);
        return false;
    }
}

void TAppDocumentScanButton::ShowPending()
{
    // Only a document not yet stored, with id 0, opens its scan unasked.
    if (FId != 0 || !HasScan())
        return;
    // One timer is reused, so repeated calls within 50 ms restart it and open the scan once.
    if (!FTimer) {
        FTimer = new QTimer(this);
        FTimer->setInterval(50);
        FTimer->setSingleShot(true);
        connect(FTimer, &QTimer::timeout, this, [this] {
            // The window may have been closed or not yet shown when the time is up.
            if (FForm->isVisible())
                ShowScan();
        });
    }
    FTimer->start();
}

bool TAppDocumentScanButton::Saved(int AId)
{
    bool linked = true;
    if (FScans) {
        try {
            FScans->Saved(AId);
        } catch (...) {
            // The document is already stored, so a failed link is a warning and the new id is
            // taken over regardless.
            ShowWarning(QStringLiteral("Dokument zapisano, ale skanu z archiwum nie powiązano z dokumentem: ") + CaughtErrorText(std::current_exception()),
                        QStringLiteral("Skan dokumentu"));
            linked = false;
        }
    }
    FId = AId;
    UpdateButton();
    return linked;
}

void TAppDocumentScanButton::UpdateButton()
{
    FForm->SetControlVisible(FButton, HasScan());
}
