// The frame's own windows in the window checks: the message dialog, the document view and the
// background work window.

#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppDocumentView.h"

namespace {

// The dialog is prepared but not run, and ownership passes to the caller, so the check can show it
// without waiting for an answer.
std::unique_ptr<QWidget> AppWindowCatalogDialog()
{
    auto dialog = std::make_unique<TfrmAppDialog>();
    TAppDialogOptions o = AppDialogOptions(TAppDialogKind::dkConfirmation,
                                           QStringLiteral("Zamknąć program Ardeno? Niezapisane zmiany w otwartych oknach przepadną."));
    o.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbCancel};
    // Captions is indexed by the button's enum value. Only the Yes button gets its own text here;
    // a caption this long shows how the button row copes with width.
    o.Captions[static_cast<size_t>(TAppDialogButton::dbYes)] = QStringLiteral("Utwórz kopię bazy i zamknij");
    o.Details = QStringLiteral("Ostatnia kopia bazy danych: 2025-03-01 12:00 (14 dni temu).");
    dialog->Prepare(o);
    return dialog;
}

} // namespace

ARDENO_APP_WINDOW(AppDialog, [] { return AppWindowSample(AppWindowCatalogDialog()); });
// The empty third argument leaves the subtitle out; the content is passed as HTML text together
// with a file name.
ARDENO_APP_WINDOW(AppDocumentView, [] {
    return AppWindowSample(std::make_unique<TfrmAppDocumentView>(nullptr, QStringLiteral("Podgląd dokumentu"), QString(),
                                                                 QStringLiteral("<h1>Faktura VAT</h1><p>Treść dokumentu.</p>"),
                                                                 QStringLiteral("faktura.html")));
});
// Without a token the window hides its footer, so this sample shows the bar and the step alone.
ARDENO_APP_WINDOW(AppBackgroundWork, [] {
    return AppWindowSample(std::make_unique<TfrmAppBackgroundWork>(QStringLiteral("Kopia bazy danych"), QString(),
                                                                   QStringLiteral("Kopiowanie pliku bazy danych...")));
});
// A default-made token is enough for the footer with "Przerwij" to appear; no work runs behind it.
ARDENO_APP_WINDOW(AppBackgroundWorkWithCancel, [] {
    return AppWindowSample(std::make_unique<TfrmAppBackgroundWork>(
        QStringLiteral("Kursy walut NBP"), QStringLiteral("Pobieranie tabel A z serwisu NBP"),
        QStringLiteral("Pobieranie kursów walut NBP z roku 2024 - „Przerwij” kończy pobieranie bez zapisu."), TWorkCancelToken()));
});
