/*
 * Lets the user edit a company's two invoice footer texts and stores them through the invoice
 * repository. The constructor builds the window and loads the saved texts; Settings reads the
 * memos back, and Save hands the result to the repository. The repository is kept as a plain
 * pointer, so it has to outlive the window.
 */
#include "invoices/windows/ufrmInvoiceFooter.h"

#include "db/uLogger.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/windows/uInvoiceFormFooter.h"
#include "ksef/uInvoiceXml.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmInvoiceFooter::TfrmInvoiceFooter(QWidget* AOwner, TInvoiceRepository* ARepository, const TCompany& ACompany, bool ACanEdit)
    : TAppCodeForm(AOwner, QStringLiteral("Stopka faktury"), ACompany.ShortName), FRepository(ARepository),
      FCompanyName(ACompany.ShortName), FCanEdit(ACanEdit)
{
    // This check comes before the first use of the repository, which is loading the texts below.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Stopka faktur wymaga repozytorium faktur."));
    resize(640, height());
    TLayoutGroup* own = AddGroup(Body(), QStringLiteral("Teksty firmy"));
    FText1Memo = AddMemo(own, QStringLiteral("Tekst 1:"), 70);
    FText2Memo = AddMemo(own, QStringLiteral("Tekst 2:"), 70);
    AddLabel(own,
             QStringLiteral("Np. podziękowanie, kapitał zakładowy, zasady reklamacji. Teksty trafiają do faktur wystawianych po zapisie "
                            "(plik KSeF i wydruk) - faktury wystawione wcześniej się nie zmieniają."),
             true);
    TLayoutGroup* program = AddGroup(Body(), QStringLiteral("Tekst 3 - informacja o programie (dodawana do każdej faktury)"));
    FGeneratedLine = AddLabel(program, GeneratedFooterLine(), true);
    FSaveButton = AddEditFooter(this, FCanEdit, [this] { return Save(); }).Save;

    const TInvoiceFooterSettings settings = FRepository->FooterSettings();
    FText1Memo->setPlainText(settings.Text1);
    FText2Memo->setPlainText(settings.Text2);
    // Without the edit right the memos are locked, and Save refuses as well, so the rule does not
    // rest on the controls alone.
    FText1Memo->setReadOnly(!FCanEdit);
    FText2Memo->setReadOnly(!FCanEdit);
    SetControlEnabled(FText1Memo, FCanEdit);
    SetControlEnabled(FText2Memo, FCanEdit);
}

bool TfrmInvoiceFooter::Execute(TInvoiceRepository* ARepository, const TCompany& ACompany, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmInvoiceFooter form(nullptr, ARepository, ACompany, ACanEdit);
    return form.exec() == QDialog::Accepted;
}

// Both texts are trimmed, so a memo with nothing but spaces or empty lines is saved as empty.
TInvoiceFooterSettings TfrmInvoiceFooter::Settings() const
{
    TInvoiceFooterSettings s;
    s.Text1 = FText1Memo->toPlainText().trimmed();
    s.Text2 = FText2Memo->toPlainText().trimmed();
    return s;
}

QString TfrmInvoiceFooter::GeneratedLineText() const
{
    return FGeneratedLine->text();
}

// Returns True after a successful store. A failure shows its message in the status line and gives
// False, with the typed texts still in the memos.
bool TfrmInvoiceFooter::Save()
{
    if (!FCanEdit)
        return false;
    try {
        FRepository->SaveFooterSettings(Settings());
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    LogInfoFmt(QStringLiteral("Zapisano stopkę faktur firmy %s."), FCompanyName);
    return true;
}

QWidget* TfrmInvoiceFooter::InitialFocus()
{
    return FText1Memo;
}
