// The invoice window: modes, the ways callers open it, pooled reuse, and storing, saving, issuing,
// discarding and closing. The fields, the choices and the lines are in the files beside this one.

#include "invoices/windows/ufrmInvoice.h"

#include "contractors/windows/uContractorForm.h"
#include "db/accounts/uCompanyAccountsForm.h"
#include "db/uCompany.h"
#include "invoices/model/uInvoiceValidator.h"
#include "invoices/storage/uInvoiceDraftDefinition.h"
#include "invoices/windows/uInvoiceFormCommon.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppListFilters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Kept as UTF-8 bytes and converted with fromUtf8 where it is raised, in the edit constructor and
// in Reuse.
const char* const KInvoiceWindowNeedsDrafts = "Okno faktury wymaga definicji i wersji roboczych faktur.";

} // namespace

TInvoiceVatDefaultsLookupFunc& InvoiceVatDefaultsLookup()
{
    // A static inside the function exists from its first use, so a module can install its hook at
    // start-up whatever the order of static initialisation. Callers get a reference, and assigning
    // to it installs the hook.
    static TInvoiceVatDefaultsLookupFunc hook;
    return hook;
}

TInvoiceRateLookup& InvoiceRateLookup()
{
    static TInvoiceRateLookup hook;
    return hook;
}

TInvoiceCompanyAccountsFunc& InvoiceCompanyAccountsWindow()
{
    // Starts with the real window, unlike the two hooks above, which start empty.
    static TInvoiceCompanyAccountsFunc window = &TfrmCompanyAccounts::Execute;
    return window;
}

void InstallInvoiceWindow()
{
    // The lambdas capture nothing, so they can stay registered for the life of the program.
    // Calling this again just assigns the same functions.
    TInvoiceWindowServices& services = InvoiceWindowServices();
    // The KSeF note of the pro forma list has no place in this window; the list shows it itself.
    services.ExecuteDraft = [](TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts, TDocumentDraftInfo& AInfo,
                               TContractorRepository* AContractors, const QString& AUserName, bool ARestored, int& ASavedId,
                               const QString&, TAppFormPool* APool) {
        return TfrmInvoice::ExecuteDraft(ADefinition, ADrafts, AInfo, AContractors, AUserName, ARestored, ASavedId, APool);
    };
    services.ExecuteProformaView = [](const TInvoice& AProforma) { TfrmInvoice::ExecuteProformaView(AProforma); };
}

// ---- construction -------------------------------------------------------------------------------------

TfrmInvoice::TfrmInvoice(QWidget* AOwner, TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts,
                         const TDocumentDraftInfo& AInfo, TContractorRepository* AContractors, const QString& AUserName)
    : TAppCodeForm(AOwner, QStringLiteral("Faktura"))
{
    // Both pointers are used further down, the definition at once for the pro forma flag and the
    // repository. An exception here leaves no window behind.
    if (!ADefinition || !ADrafts)
        throw EArgumentNilException(QString::fromUtf8(KInvoiceWindowNeedsDrafts));
    FDefinition = ADefinition;
    FDrafts = ADrafts;
    FInfo = AInfo;
    // CanCloseForm asks this window's own question with four answers.
    SetAsksBeforeDiscard(false);
    FProforma = ADefinition->IsProforma();
    FContractors = AContractors;
    FUserName = AUserName;
    // The default editor opens the line window. It captures this window, and LineEditor() lets a
    // caller put another function in its place.
    FLineEditor = [this](TInvoiceLine& ALine, TInvoiceCalculation ACalculation) { return EditLineInWindow(ALine, ACalculation); };
    LoadContractors(false);
    // Repository() goes through FDefinition, so this has to come after FDefinition is set. The
    // document is not shown here; AcquireDraft does that once the window exists.
    FCompanyAccounts = Repository()->CompanyBankAccounts();
    BuildLayout();
}

TfrmInvoice::TfrmInvoice(QWidget* AOwner, const TInvoice& AInvoice, bool AProforma)
    : TAppCodeForm(AOwner, AProforma ? QStringLiteral("Faktura pro forma") : QStringLiteral("Faktura"))
{
    // Set before the layout is built. FDefinition and FDrafts stay null in this mode, so
    // Repository() returns null and nothing is stored or committed.
    FReadOnly = true;
    FProforma = AProforma;
    FInvoice = AInvoice;
    FLineEditor = [this](TInvoiceLine& ALine, TInvoiceCalculation ACalculation) { return EditLineInWindow(ALine, ACalculation); };
    BuildLayout();
    ShowInvoice();
}

TfrmInvoice::~TfrmInvoice()
{
    // The window owns its pool of line windows; deleting a null pointer is harmless when none was
    // made.
    delete FLinePool;
}

TInvoiceRepository* TfrmInvoice::Repository() const
{
    return FDefinition ? FDefinition->Repository() : nullptr;
}

bool TfrmInvoice::IsCorrection() const
{
    return IsCorrectionKind(FInvoice.Kind);
}

// ---- the ways in ----------------------------------------------------------------------------------------

TInvoiceFormOutcome TfrmInvoice::ExecuteDraft(TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts, TDocumentDraftInfo& AInfo,
                                              TContractorRepository* AContractors, const QString& AUserName, bool ARestored,
                                              int& ASavedId, TAppFormPool* APool)
{
    TfrmInvoice* form = AcquireDraft(APool, ADefinition, ADrafts, AInfo, AContractors, AUserName);
    try {
        // AcquireDraft has already shown the document and set the default status, so the restore
        // message replaces that text.
        if (ARestored)
            form->ShowRestoreWarnings();
        form->exec();
    } catch (...) {
        // A window that failed in the middle of work is handed back as not to be kept.
        form->ReleaseTo(APool, false);
        throw;
    }
    // The results are copied out before ReleaseTo, which deletes the window when there is no pool.
    // FInfo is returned as well because a refused issue moves the window to a new working copy
    // with other draft data.
    const TInvoiceFormOutcome outcome = form->FOutcome;
    ASavedId = form->FSavedId;
    AInfo = form->FInfo;
    form->ReleaseTo(APool, true);
    return outcome;
}

void TfrmInvoice::ExecuteView(const TInvoice& AInvoice, TAppFormPool* APool)
{
    TfrmInvoice* form = AcquireView(APool, AInvoice, false);
    try {
        form->exec();
    } catch (...) {
        form->ReleaseTo(APool, false);
        throw;
    }
    form->ReleaseTo(APool, true);
}

void TfrmInvoice::ExecuteProformaView(const TInvoice& AProforma)
{
    // This view takes no pool: the window lives on the stack and goes away when the dialog ends.
    TfrmInvoice form(nullptr, AProforma, true);
    form.exec();
}

TfrmInvoice* TfrmInvoice::AcquireDraft(TAppFormPool* APool, TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts,
                                       const TDocumentDraftInfo& AInfo, TContractorRepository* AContractors, const QString& AUserName)
{
    TfrmInvoice* form = nullptr;
    bool loaded = false;
    TInvoice document;
    // The document is loaded before a window is chosen, since the filter must know whether it is a
    // correction. Without a pool any layout will do, and LoadInvoice reads the document later.
    if (APool && ADefinition && ADrafts) {
        document = ADefinition->Load(*ADrafts, AInfo);
        loaded = true;
        form = static_cast<TfrmInvoice*>(APool->Acquire(ReuseFilter(ADefinition, IsCorrectionKind(document.Kind))));
        if (form) {
            try {
                form->Reuse(ADefinition, ADrafts, AInfo, AContractors, AUserName);
            } catch (...) {
                // The window may be half prepared, so it goes back as not to be kept.
                APool->Release(form, false);
                throw;
            }
        }
    }
    if (!form) {
        // Null definition or drafts skip the block above and arrive here, where the constructor
        // raises the error.
        form = new TfrmInvoice(nullptr, ADefinition, ADrafts, AInfo, AContractors, AUserName);
        if (APool)
            APool->Adopt(form);
    }
    try {
        // The document read for the filter is shown directly, which saves a second load of the
        // same working copy.
        if (loaded)
            form->ShowLoaded(document);
        else
            form->LoadInvoice();
    } catch (...) {
        form->ReleaseTo(APool, false);
        throw;
    }
    return form;
}

TfrmInvoice* TfrmInvoice::AcquireView(TAppFormPool* APool, const TInvoice& AInvoice, bool AProforma)
{
    TfrmInvoice* form = nullptr;
    if (APool) {
        // The static_cast relies on the filter, which has already checked the class with
        // qobject_cast.
        form = static_cast<TfrmInvoice*>(APool->Acquire(ViewFilter(AProforma, IsCorrectionKind(AInvoice.Kind))));
        if (form) {
            try {
                form->ReuseView(AInvoice);
            } catch (...) {
                APool->Release(form, false);
                throw;
            }
            // ReuseView has already shown the invoice, as the view constructor does for a new
            // window, so neither path loads anything more.
            return form;
        }
    }
    form = new TfrmInvoice(nullptr, AInvoice, AProforma);
    if (APool) {
        try {
            APool->Adopt(form);
        } catch (...) {
            form->ReleaseTo(APool, false);
            throw;
        }
    }
    return form;
}

TAppFormAccept TfrmInvoice::ReuseFilter(TInvoiceDraftDefinition* ADefinition, bool ACorrection)
{
    return [ADefinition, ACorrection](QWidget* AForm) {
        // The pool may hold windows of other classes; the cast gives null for them and the filter
        // refuses them.
        auto* form = qobject_cast<TfrmInvoice*>(AForm);
        return form && form->CanReuse(ADefinition, ACorrection);
    };
}

TAppFormAccept TfrmInvoice::ViewFilter(bool AProforma, bool ACorrection)
{
    return [AProforma, ACorrection](QWidget* AForm) {
        auto* form = qobject_cast<TfrmInvoice*>(AForm);
        return form && form->CanReuseView(AProforma, ACorrection);
    };
}

// ---- pooled reuse ---------------------------------------------------------------------------------------

void TfrmInvoice::Reuse(TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts, const TDocumentDraftInfo& AInfo,
                        TContractorRepository* AContractors, const QString& AUserName)
{
    if (!ADefinition || !ADrafts)
        throw EArgumentNilException(QString::fromUtf8(KInvoiceWindowNeedsDrafts));
    // The checks come before the first assignment, so a refused window keeps its state. The mode
    // is fixed because the layout was built for it, and a visible window is still in use.
    if (FReadOnly || ADefinition->IsProforma() != FProforma || isVisible())
        throw EInvalidOperation(QStringLiteral("Tego okna faktury nie można użyć ponownie (inny tryb okna albo okno otwarte)."));
    FDefinition = ADefinition;
    FDrafts = ADrafts;
    FInfo = AInfo;
    FContractors = AContractors;
    FUserName = AUserName;
    ResetState();
    // True asks for the stamp check, because a reused window may already have a contractor list;
    // the constructor passes False as it has none.
    LoadContractors(true);
    // Read again at each reuse, as the accounts may have changed while the window was idle.
    // FDefinition must already be the new one.
    FCompanyAccounts = Repository()->CompanyBankAccounts();
    // While FLoading is set StoreDraft does nothing, so signals from refilling the buyer list
    // can't write the previous buyer into the new working copy.
    FLoading = true;
    RefreshBuyerItems();
    FBuyer->setCurrentIndex(-1);
    FLoading = false;
    // The button is shown just when a function for creating contractors is registered, which may
    // have changed since the last use.
    SetControlVisible(FAddBuyerButton, static_cast<bool>(ContractorCreator()));
    SetEditable(true);
}

void TfrmInvoice::ReuseView(const TInvoice& AInvoice)
{
    if (!FReadOnly || isVisible())
        throw EInvalidOperation(QStringLiteral("Tego okna faktury nie można użyć ponownie jako podglądu (okno edycji albo otwarte)."));
    // The state is cleared first because ResetState empties FInvoice; the new invoice is assigned
    // after it.
    ResetState();
    FInvoice = AInvoice;
    FLoading = true;
    FBuyer->clear();
    FBuyer->setCurrentIndex(-1);
    FLoading = false;
    SetControlVisible(FExternalKsef, true);
    ShowInvoice();
}

bool TfrmInvoice::CanReuse(TInvoiceDraftDefinition* ADefinition, bool ACorrection) const
{
    if (FReadOnly || !ADefinition)
        return false;
    // A window that has not yet been laid out for a kind takes either one. After that the classes
    // must match: one laid out for a correction (FLayoutCorrection true) refuses an ordinary
    // invoice (ACorrection false).
    return ADefinition->IsProforma() == FProforma && (!FLayoutKindSet || FLayoutCorrection == ACorrection) && !isVisible();
}

bool TfrmInvoice::CanReuseView(bool AProforma, bool ACorrection) const
{
    return FReadOnly && FProforma == AProforma && (!FLayoutKindSet || FLayoutCorrection == ACorrection) && !isVisible();
}

bool TfrmInvoice::CanReturnToPool() const
{
    if (isVisible())
        return false;
    // A view needs no definition. An edit window without definition and drafts was not set up
    // fully, or has been released already, and is not kept.
    return FReadOnly || (FDefinition && FDrafts);
}

void TfrmInvoice::ReleaseTo(TAppFormPool* APool, bool AKeep)
{
    if (!APool) {
        // Without a pool the window deletes itself, so a caller must not touch it after this
        // method.
        delete this;
        return;
    }
    // Decided before the pointers are cleared: CanReturnToPool looks at FDefinition and FDrafts,
    // and an edit window would fail the test afterwards.
    const bool keep = AKeep && CanReturnToPool();
    if (keep) {
        // An idle window keeps no pointers to objects its last caller may free, no document and no
        // line editor that could capture the caller's data. Reuse or ReuseView sets up what the
        // next use needs.
        FDefinition = nullptr;
        FDrafts = nullptr;
        FContractors = nullptr;
        FInvoice = TInvoice();
        FLineEditor = nullptr;
    }
    APool->Release(this, keep);
}

void TfrmInvoice::ResetState()
{
    // Clears what belongs to one document or one run. FReadOnly, FProforma and the two layout
    // flags stay, since they describe the window itself and decide whether it can be reused.
    FInvoice = TInvoice();
    FOutcome = TInvoiceFormOutcome::ifoNone;
    FSavedId = 0;
    FRateMessage.clear();
    FRateMessageError = false;
    FProjectChoices.clear();
    FProjectId = 0;
    FSavedProjectId = 0;
    FProjectLoaded = false;
    FSeriesChoices.clear();
    FSeriesManual = false;
    FSeriesAutoId = 0;
    // ReleaseTo cleared the editor, so the default one is put back; a replacement set by an
    // earlier caller does not carry over.
    FLineEditor = [this](TInvoiceLine& ALine, TInvoiceCalculation ACalculation) { return EditLineInWindow(ALine, ACalculation); };
    setResult(0);
    // Refilling the currencies can fire change signals, which must not be taken for edits by the
    // user.
    FLoading = true;
    if (FCurrency->count() != 13)
        RefillCurrencies();
    FLoading = false;
    SetGridRowCount(FLinesView, 0);
    SetControlVisible(FExternalGroup, false);
    SetControlVisible(FKsefGroup, false);
    SetControlVisible(FSeriesGroup, false);
    // Runs on the empty invoice, so the note of the previous document does not stay on screen.
    ShowCashMethodInfo();
    SetStatus(QString());
}

// ---- showing a working copy -----------------------------------------------------------------------------

void TfrmInvoice::LoadInvoice()
{
    ShowLoaded(FDefinition->Load(*FDrafts, FInfo));
}

void TfrmInvoice::ShowLoaded(const TInvoice& AInvoice)
{
    FInvoice = AInvoice;
    // Pro formas skip the cash-method rule. FInvoice is assigned before it, so a failure leaves
    // the loaded document to show.
    if (!FProforma) {
        try {
            Repository()->ApplyCashMethod(FInvoice);
        } catch (const Exception&) {
            // The cash-method rule is applied again by every store; the window opens without it.
        }
    }
    ShowInvoice();
    // The default text comes first, so that a message about the rate can take its place below.
    SetStatus(DefaultStatusText());
    if (!FInvoice.External) {
        // A suggested rate is stored at once, so the working copy agrees with the screen before
        // the user touches anything. External invoices keep the rate they came with.
        if (SuggestRate(false))
            StoreDraft();
        ShowRateMessage();
    }
}

QString TfrmInvoice::DefaultStatusText() const
{
    // Tested before the pro forma flag, as an external invoice needs its own explanation of what
    // it is used for.
    if (FInvoice.External)
        return QStringLiteral("Faktura z dotychczasowego programu - po rejestracji służy do korekt, rozliczenia zaliczek i zapłat; nie jest "
                              "wysyłana do KSeF, a jej VAT ujmuje ewidencja tylko przy metodzie kasowej.");
    if (FProforma)
        return QStringLiteral("Zmiany zapisują się na bieżąco w wersji roboczej - „Zapisz” przenosi je do pro formy.");
    return QStringLiteral("Zmiany zapisują się na bieżąco w wersji roboczej - „Zapisz” przenosi je do faktury.");
}

void TfrmInvoice::ShowRestoreWarnings()
{
    QStringList warnings;
    FDrafts->RestoreWarnings(FInfo.Id, warnings);
    if (warnings.isEmpty())
        SetStatus(QStringLiteral("Przywrócono niezakończoną edycję faktury."));
    else
        SetStatus(QStringLiteral("Przywrócono niezakończoną edycję. ") + InvoiceFormOneLine(warnings.join(QLatin1Char('\n'))).trimmed(), true);
}

void TfrmInvoice::ShowTitle()
{
    QString number = FInvoice.Number.trimmed();
    // Without a number the id decides: an invoice with Id 57 was saved before and is titled
    // "robocza", one with Id 0 is "nowa".
    if (number.isEmpty())
        number = FInvoice.Id != 0 ? QStringLiteral("robocza") : QStringLiteral("nowa");
    if (FProforma) {
        SetTitle(QStringLiteral("Faktura pro forma ") + number, FReadOnly ? QStringLiteral("Podgląd pro formy") : QStringLiteral("Edycja pro formy"));
        return;
    }
    QString subtitle = FReadOnly ? QStringLiteral("Podgląd - ") + InvoiceStateName(FInvoice.State) : QStringLiteral("Edycja faktury");
    if (FInvoice.External)
        subtitle += QStringLiteral(" (spoza programu)");
    SetTitle(Format(QStringLiteral("%s %s"), InvoiceKindName(FInvoice.Kind), number), subtitle);
}

// ---- storing, saving, issuing, discarding -----------------------------------------------------------------

bool TfrmInvoice::ReportedStep(const std::function<void()>& AStep)
{
    // Errors of the drafts, of the invoice model and of the company register are the user's to act on:
    // they go to the status line and the window stays open. Anything else is a fault and passes on.
    try {
        AStep();
        return true;
    } catch (const EDocumentDraftError& e) {
        SetStatus(InvoiceFormOneLine(e.Message()), true);
    } catch (const EInvoiceError& e) {
        SetStatus(InvoiceFormOneLine(e.Message()), true);
    } catch (const ECompanyError& e) {
        SetStatus(InvoiceFormOneLine(e.Message()), true);
    }
    return false;
}

bool TfrmInvoice::StoreDraft()
{
    // Having nothing to store counts as success. During loading the controls are only partly
    // filled, and reading them would overwrite FInvoice with a mixture of two states.
    if (FReadOnly || FLoading)
        return true;
    ApplyControls();
    // On failure the values typed by the user stay in FInvoice and in the controls, so they can be
    // corrected and stored again.
    if (!ReportedStep([this] { FDefinition->Store(*FDrafts, FInfo, FInvoice); }))
        return false;
    SetControlEnabled(FRate, FInvoice.IsForeignCurrency());
    // Storing applies the cash-method rule and works on FInvoice itself, so lines, totals and the
    // note are drawn again from it.
    ShowLines();
    ShowTotals();
    ShowCashMethodInfo();
    // Only an error text is removed, since this store has succeeded; an ordinary hint stays.
    if (StatusIsError())
        SetStatus(QString());
    return true;
}

bool TfrmInvoice::CommitDraft()
{
    // Once an outcome is set the working copy is finished, so a second commit is refused.
    if (FReadOnly || FOutcome != TInvoiceFormOutcome::ifoNone)
        return false;
    if (!StoreDraft())
        return false;
    if (!ReportedStep([this] { FSavedId = FDrafts->Commit(FInfo.Id); }))
        return false;
    // Recorded as soon as the commit succeeds, before the project link is written, because from
    // here on there is no working copy to commit or discard. The link needs the id the commit
    // returned.
    FOutcome = TInvoiceFormOutcome::ifoSaved;
    SaveProjectLink(FSavedId);
    return true;
}

bool TfrmInvoice::Save()
{
    if (!CommitDraft())
        return false;
    // done() asks CanCloseForm, which agrees without a question because the outcome is already
    // ifoSaved.
    done(QDialog::Accepted);
    return true;
}

bool TfrmInvoice::Issue()
{
    if (FProforma) {
        SetStatus(QStringLiteral("Pro formy się nie wystawia - zapisz ją, a fakturę wystaw na liście pro form."), true);
        return false;
    }
    const bool external = FInvoice.External;
    // The commit comes first because registering and issuing both work on the saved invoice's id.
    // If it fails, its error is already in the status line.
    if (!CommitDraft())
        return false;
    QString reason;
    try {
        if (external)
            Repository()->RegisterExternal(FSavedId, FUserName);
        else
            Repository()->Issue(FSavedId, FUserName);
        // Replaces ifoSaved before done(), so the caller learns that the invoice was issued and
        // not just saved.
        FOutcome = TInvoiceFormOutcome::ifoIssued;
        done(QDialog::Accepted);
        return true;
    } catch (const EInvoiceValidation& e) {
        reason = InvoiceIssuesText(e.Issues(), true);
    } catch (const EInvoiceError& e) {
        reason = e.Message();
    }
    // The invoice stays saved as a draft; the editing goes on in a fresh working copy of it.
    QString message = QStringLiteral("Zapisano fakturę roboczą, ale nie można jej ")
        + (external ? QStringLiteral("zarejestrować: ") : QStringLiteral("wystawić: ")) + reason;
    // Back to undecided: with ifoSaved left in place, later saves and discards would be refused
    // and the window would close without asking.
    FOutcome = TInvoiceFormOutcome::ifoNone;
    try {
        // The commit used up the old working copy, so a new one is opened on the saved invoice and
        // FInfo points to it. If that fails, its reason is added to the message.
        FInfo = FDrafts->BeginEdit(FSavedId);
        LoadInvoice();
    } catch (const EDocumentDraftError& e) {
        message += QLatin1Char(' ') + e.Message();
    }
    // Set last, because LoadInvoice writes its own status text and would cover the reason for the
    // refusal.
    SetStatus(InvoiceFormOneLine(message), true);
    return false;
}

bool TfrmInvoice::DiscardDraft()
{
    if (FReadOnly || FOutcome != TInvoiceFormOutcome::ifoNone)
        return false;
    try {
        // Ends the working copy but leaves the window open, so that CanCloseForm can use this
        // method from inside done() without calling done() again. DiscardChanges adds the closing.
        FDrafts->Discard(FInfo.Id);
    } catch (const EDocumentDraftError& e) {
        SetStatus(InvoiceFormOneLine(e.Message()), true);
        return false;
    }
    FOutcome = TInvoiceFormOutcome::ifoDiscarded;
    return true;
}

bool TfrmInvoice::DiscardChanges()
{
    if (!DiscardDraft())
        return false;
    done(QDialog::Rejected);
    return true;
}

void TfrmInvoice::IssueClicked()
{
    // Brings FInvoice up to date with the screen, so the exemption warning judges what the user
    // sees. Nothing is stored until the answer is yes.
    ApplyControls();
    const QString warning = ExemptSellerWarning();
    QString text = warning.isEmpty() ? QString() : warning + QStringLiteral("\n\n");
    text += QStringLiteral("Zapisać i wystawić fakturę? Wystawionej faktury nie można zmieniać - błędy poprawia się korektą.");
    if (Confirm(text, QStringLiteral("Wystawienie faktury"), warning.isEmpty(), QStringLiteral("Wystaw")))
        Issue();
}

void TfrmInvoice::DiscardClicked()
{
    if (Confirm(QStringLiteral("Odrzucić wszystkie niezapisane zmiany? Faktura zostanie bez zmian."), QStringLiteral("Odrzucenie zmian"), false,
                QStringLiteral("Odrzuć zmiany")))
        DiscardChanges();
}

bool TfrmInvoice::CanCloseForm()
{
    // Views, windows whose outcome is settled and windows without drafts have nothing to decide.
    // This is what lets Save, Issue and DiscardChanges close through done() without a question.
    if (FReadOnly || FOutcome != TInvoiceFormOutcome::ifoNone || !FDrafts)
        return true;
    // An edit still sitting in a control has to reach the working copy before its Changed flag is
    // read below.
    if (ControlsChanged())
        StoreDraft();
    TDocumentDraftInfo info;
    try {
        info = FDrafts->Get(FInfo.Id);
    } catch (const EDocumentDraftError&) {
        return true; // the working copy is gone: nothing is left to decide
    }
    if (!info.Changed) {
        // A working copy without changes is of no use later, so it is dropped quietly and doesn't
        // show up among the unfinished documents.
        DiscardDraft();
        return true;
    }
    TAppDialogOptions options = AppDialogOptions(TAppDialogKind::dkConfirmation,
                                                 (FProforma ? QStringLiteral("Pro forma") : QStringLiteral("Faktura"))
                                                     + QStringLiteral(" ma zmiany, których nie zapisano.\n\n„Dokończ później” - zmiany zostają "
                                                                      "w wersji roboczej (lista „Niezakończone dokumenty”)."),
                                                 QStringLiteral("Niezapisane zmiany"));
    options.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbOk, TAppDialogButton::dbCancel};
    options.DefaultButton = TAppDialogButton::dbYes;
    // Captions are paired with Buttons by position, and the results below follow the buttons: dbOk
    // reads "Dokończ później" and gives mrOk. Changing the order of one list means changing the
    // other.
    options.Captions = {QStringLiteral("Zapisz"), QStringLiteral("Odrzuć zmiany"), QStringLiteral("Dokończ później"), QStringLiteral("Wróć do edycji")};
    switch (ShowAppDialog(options)) {
    // A failed commit returns False, so the window stays open with the reason in the status line.
    // Discarding on the next line works the same way.
    case mrYes: return CommitDraft();
    case mrNo: return DiscardDraft();
    // The changes are already in the working copy, so leaving it for later needs no more than the
    // outcome.
    case mrOk: FOutcome = TInvoiceFormOutcome::ifoKeptDraft; return true;
    default: return false;
    }
}

void TfrmInvoice::done(int AResult)
{
    // QDialog's accept, reject and the window's close button all end in done(), so this one test
    // covers every way out. When it says no, the base is not called and the dialog goes on
    // running.
    if (CanCloseForm())
        TAppCodeForm::done(AResult);
}

QWidget* TfrmInvoice::InitialFocus()
{
    // A view has nothing to type in, so it names no control to focus.
    return FReadOnly ? nullptr : FIssueDate;
}

void TfrmInvoice::showEvent(QShowEvent* AEvent)
{
    // Fitted before the base shows the window, so that it appears at the right height.
    FitBuyerInfoHeight();
    TAppCodeForm::showEvent(AEvent);
}
