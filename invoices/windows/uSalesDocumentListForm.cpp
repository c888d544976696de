/*
 * Runs the actions that lists of sales documents share, from buttons and columns to printing, PDF,
 * viewing and mail. A row index is checked, turned into a record id and loaded in full through the
 * subclass, and the document then goes to a replaceable function or, when that is empty, to the
 * registered one. Printing, PDF and e-mail turn exceptions into a failure report and a bool, while
 * showing a document lets them out. Subclasses add the document columns before writing cells,
 * because the cells are placed from the column position remembered there. The working copies are
 * shared with the base form by plain pointer, so the order of teardown matters.
 */
#include "invoices/windows/uSalesDocumentListForm.h"

#include "contractors/uContractor.h"
#include "invoices/windows/uInvoiceListDialogs.h"
#include "platform/rtl/Format.h"
#include "ui/drafts/uDocumentDrafts.h"

#include <QPushButton>

TSalesDocumentListForm::TSalesDocumentListForm(QWidget* AOwner, const QString& ATitle, const QString& AMissingRepository,
                                               TInvoiceRepository* ARepository, TContractorRepository* AContractors,
                                               const TDocumentDraftOwner& ADraftOwner, const TCompany& ACompany, bool ACanEdit)
    : TAppRecordListForm(AOwner, ATitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FInvoices(ARepository), FContractors(AContractors), FDraftOwner(ADraftOwner), FCompany(ACompany), FCanEdit(ACanEdit)
{
    // MakeDrafts takes the repository's connection without a check, so a null one is refused here,
    // with the message the subclass chose. The contractor repository is stored unchecked.
    if (!ARepository)
        throw EArgumentNilException(AMissingRepository);
    ConfirmFunc() = &ConfirmListAction;
    PendingDrafts() = &ShowListPendingDrafts;
    resize(1000, 560);
}

TSalesDocumentListForm::~TSalesDocumentListForm()
{
    // The base form still holds the plain pointer given by MakeDrafts and outlives this class's
    // members, so it is detached before the working copies are freed.
    SetDrafts(nullptr);
    FDrafts.reset();
}

void TSalesDocumentListForm::MakeDrafts(TDocumentDefinition* ADefinition)
{
    // Needs FInvoices and the draft owner from the constructor. FDrafts owns the object, and the
    // base gets a plain pointer to it on the next line.
    FDrafts = std::make_unique<TDocumentDrafts>(&FInvoices->Connection(), ADefinition, FDraftOwner);
    SetDrafts(FDrafts.get());
}

void TSalesDocumentListForm::AddPrintButtons(const QString& APdfHint)
{
    // The selected row is read at the click, not when the button is made, so the action follows
    // the current selection.
    FPrintButton = AddButton(Tools(), QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintDocument(SelectedIndex()); });
    // The empty file name makes SaveDocumentPdf ask FPdfFile for one.
    FPdfButton = AddButton(Tools(), QStringLiteral("PDF"), TAppIcon::aiSave, [this] { SaveDocumentPdf(SelectedIndex(), QString()); });
    FPdfButton->setToolTip(APdfHint);
}

void TSalesDocumentListForm::AddEmailButtons(std::function<void()> AEmail, const QString& AEmailHint)
{
    FEmailButton = AddButton(Tools(), QStringLiteral("Wyślij e-mailem"), TAppIcon::aiMail, std::move(AEmail));
    FEmailButton->setToolTip(AEmailHint);
    FMailSettingsButton = AddButton(Tools(), QStringLiteral("Poczta..."), TAppIcon::aiSettings, [this] { MailSettingsClick(); });
    FMailSettingsButton->setToolTip(QStringLiteral("Ustawienia poczty e-mail firmy (serwer SMTP, nadawca)"));
}

int TSalesDocumentListForm::AddDocumentColumns(const QString& AGrossCaption)
{
    TGridTableView* view = View();
    // Taken before anything is added, so columns the subclass made earlier keep their places. With
    // 2 columns present the date goes to column 2, the buyer to 3 and the currency to 8, and the
    // method returns 3.
    FFirstDocumentColumn = view->ColumnCount();
    const auto money = [view](const QString& ACaption, int AWidth) {
        AddGridAmountColumn(view, ACaption, AWidth);
    };
    AddGridDateColumn(view, QStringLiteral("Data wystawienia"), 115); // wide enough for the caption
    AddGridColumn(view, QStringLiteral("Nabywca"), TGridValueType::String, 230);
    AddGridColumn(view, QStringLiteral("NIP / VAT UE"), TGridValueType::String, 110);
    money(QStringLiteral("Netto"), 90);
    money(QStringLiteral("VAT"), 80);
    money(AGrossCaption, 100);
    AddGridColumn(view, QStringLiteral("Waluta"), TGridValueType::String, 50);
    return FFirstDocumentColumn + 1;
}

void SetSalesDocumentCells(TGridTableView* AView, int ARow, int AFirstColumn, TDateTime AIssueDate, const QString& ABuyer,
                           const QString& ATaxId, Currency ANet, Currency AVat, Currency AGross, const QString& ACurrency)
{
    // A date part of 0 stands for no date; the cell is then emptied with a null QVariant instead
    // of showing day zero.
    if (DateOf(AIssueDate) != 0)
        SetGridDate(AView, ARow, AFirstColumn, DateOf(AIssueDate));
    else
        SetGridValue(AView, ARow, AFirstColumn, QVariant());
    // Offsets 1 to 6 repeat the order in which AddDocumentColumns adds the columns. A column
    // inserted or moved there has to be matched here, or values land under the wrong captions.
    SetGridValue(AView, ARow, AFirstColumn + 1, ABuyer);
    SetGridValue(AView, ARow, AFirstColumn + 2, ATaxId);
    SetGridValue(AView, ARow, AFirstColumn + 3, QVariant::fromValue(ANet));
    SetGridValue(AView, ARow, AFirstColumn + 4, QVariant::fromValue(AVat));
    SetGridValue(AView, ARow, AFirstColumn + 5, QVariant::fromValue(AGross));
    SetGridValue(AView, ARow, AFirstColumn + 6, ACurrency);
}

QString SalesDocumentTaxId(const TViesNipSnapshot& AVies, const QString& ACountry, const QString& ATaxId)
{
    // The header's SetDocumentCells template reaches DisplayTaxId through this function, so the
    // header gets by with a forward declaration of the snapshot class.
    return DisplayTaxId(AVies, ACountry, ATaxId);
}

void TSalesDocumentListForm::EnableEmail(std::shared_ptr<IInvoiceEmail> AEmail)
{
    // Null is accepted and makes MailSettingsClick do nothing. The actions are refreshed
    // afterwards because they may depend on the new value.
    FEmail = std::move(AEmail);
    UpdateActions();
}

void TSalesDocumentListForm::MailSettingsClick()
{
    if (!FEmail || !MayEditMailSettings())
        return;
    try {
        FEmail->EditSettings();
    } catch (const std::exception& e) {
        Failed(e);
    }
    // Passing the same object again runs the virtual EnableEmail, so a subclass override and the
    // actions see the edited settings. This happens after a failed edit too.
    EnableEmail(FEmail);
}

void TSalesDocumentListForm::ShowDocument(const TInvoice& ADocument)
{
    // The list's own viewer wins over the registered one. Without either the error leaves this
    // method, so the caller has to handle it.
    if (FViewer)
        FViewer(ADocument);
    else if (const TInvoiceShowProc view = RegisteredViewer())
        view(ADocument);
    else
        throw EInvoiceError(InvoiceWindowUnavailableText());
}

bool TSalesDocumentListForm::PrintDocument(int AIndex)
{
    if (!ValidIndex(AIndex))
        return false;
    try {
        // The document is loaded afresh by its id, so the printout doesn't depend on what the grid
        // row holds. A failed load ends in the catch below like a failed print.
        const TInvoice document = LoadDocument(RecordId(AIndex));
        if (FPrinter)
            FPrinter(document);
        else if (const TInvoiceShowProc show = RegisteredPrinter())
            show(document);
        else
            throw EInvoiceError(InvoicePrintUnavailableText());
        return true;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

bool TSalesDocumentListForm::SaveDocumentPdf(int AIndex, const QString& AFileName)
{
    if (!ValidIndex(AIndex))
        return false;
    try {
        // Checked before the document is loaded and a file name is asked for, so the user isn't
        // made to choose a file that nothing can write.
        const TInvoicePdfWriteProc writer = EffectivePdfWriter();
        if (!writer)
            throw EInvoiceError(InvoicePrintUnavailableText());
        const TInvoice document = LoadDocument(RecordId(AIndex));
        // A name given by the caller is used as it is. FPdfFile is asked just when the name is
        // empty; with neither, the name stays empty and nothing is written.
        const QString fileName = AFileName.isEmpty() && FPdfFile ? FPdfFile(document) : AFileName;
        // Giving up the file choice is not an error: the result is False and the status line stays
        // as it was.
        if (fileName.isEmpty())
            return false;
        writer(document, fileName);
        SetStatus(Format(PdfSavedFormat(), document.Number, fileName));
        return true;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

bool TSalesDocumentListForm::SendByEmail(const std::function<bool(QString& AStatus, bool& AIsError)>& ASend)
{
    try {
        QString status;
        bool isError = false;
        const bool sent = ASend(status, isError);
        // An empty status from ASend leaves the current status line in place.
        if (!status.isEmpty())
            SetStatus(status, isError);
        // False without the error flag, such as a cancelled message, stays quiet. The text is read
        // back after SetStatus, so the message repeats the status line.
        if (!sent && isError)
            ShowListEmailFailure(StatusText());
        return sent;
    } catch (const std::exception& e) {
        Failed(e);
        ShowListEmailFailure(StatusText());
        return false;
    }
}
