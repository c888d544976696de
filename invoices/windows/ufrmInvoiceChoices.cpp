// The invoice window's choices from other registers: the buyer, the seller's bank account, the suggested
// exchange rate, the numbering series and the project.

#include "invoices/windows/ufrmInvoice.h"

#include "contractors/register/uContractorRepository.h"
#include "contractors/windows/uContractorForm.h"
#include "db/uCompanyRepository.h"
#include "finance/transfers/uTransferRepository.h"
#include "invoices/model/uInvoiceParty.h"
#include "invoices/storage/uInvoiceDraftDefinition.h"
#include "invoices/storage/uProjectRevenues.h"
#include "invoices/windows/uInvoiceFormCommon.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

// Makes two spellings of one account number compare equal: " pl 61-1090 1014" becomes
// "PL6110901014". A country prefix is kept, so a number with it and the same number without it
// give different keys.
QString InvoiceAccountKey(QString ANumber)
{
    return ANumber.trimmed().remove(QLatin1Char(' ')).remove(QLatin1Char('-')).toUpper();
}

// Sets the index with the change handlers quiet.
struct TInvoiceQuietScope {
    bool& Flag;
    bool Old;
    // Remembers the previous value instead of assuming false, so scopes can nest: AddContractor
    // holds one while RefreshBuyerItems opens another, and the inner one must leave the flag set
    // when it ends.
    explicit TInvoiceQuietScope(bool& AFlag) : Flag(AFlag), Old(AFlag) { Flag = true; }
    ~TInvoiceQuietScope() { Flag = Old; }
};

int IndexOfInvoiceSeries(const TInvoiceSeriesList& ASeries, int AId)
{
    for (int i = 0; i < ASeries.size(); ++i)
        if (ASeries[i].Id == AId)
            return i;
    return -1;
}

} // namespace

// ---- buyer ----------------------------------------------------------------------------------------------

void TfrmInvoice::LoadContractors(bool ACheckStamp)
{
    // Without a repository the stamp and its source are dropped together with the list, so a
    // repository set later is read afresh.
    if (!FContractors) {
        FContractorList.clear();
        FContractorStamp.clear();
        FStampSource = nullptr;
        return;
    }
    QString stamp;
    try {
        // The stamp is taken before the list is read. A change landing between the two is then
        // stored under the older stamp, and the next check reads again; in the reverse order it
        // could go unnoticed.
        stamp = FContractors->ChangeStamp();
    } catch (const Exception&) {
        stamp.clear(); // an unknown stamp: the list is read again
    }
    // The source is compared too, because equal stamps from two different repositories say nothing
    // about their lists. An empty stamp forces a read.
    if (ACheckStamp && !stamp.isEmpty() && stamp == FContractorStamp && FStampSource == FContractors)
        return;
    FContractorList = FContractors->GetContractors(true);
    ++FContractorLoads;
    FContractorStamp = stamp;
    FStampSource = FContractors;
}

// Entry i of the combo stands for FContractorList[i], which is what lets SelectBuyer take a combo
// index. The texts are compared first and the combo is rebuilt only on a difference; a rebuild
// loses the selection, so callers set the index afterwards.
void TfrmInvoice::RefreshBuyerItems()
{
    QStringList items;
    for (const TContractor& c : FContractorList)
        items << ContractorNameWithTaxId(c);
    bool same = items.size() == FBuyer->count();
    for (int i = 0; same && i < items.size(); ++i)
        same = FBuyer->itemText(i) == items[i];
    if (same)
        return;
    TInvoiceQuietScope quiet(FLoading);
    FBuyer->clear();
    FBuyer->addItems(items);
}

// Finds the buyer's entry by contractor id or, when the invoice has none, by the tax id of its
// buyer party. If neither leads to a listed contractor, the index stays -1 and nothing is
// selected.
void TfrmInvoice::ShowBuyerSelection()
{
    RefreshBuyerItems();
    int index = -1;
    if (FInvoice.ContractorId != 0)
        index = IndexOfContractor(FContractorList, FInvoice.ContractorId);
    // Only an invoice with contractor id 0 gets here. One whose id is set but not listed stays
    // unselected instead of being matched to another contractor by tax id.
    if (index < 0 && FInvoice.ContractorId == 0 && FContractors && FInvoice.HasParty(TInvoicePartyKind::ipkBuyer)) {
        const TInvoiceParty buyer = FInvoice.Party(TInvoicePartyKind::ipkBuyer);
        TContractor found;
        if (buyer.TaxIdType != TTaxIdType::tiNone && !buyer.TaxId.trimmed().isEmpty()
            && FContractors->FindByTaxId(buyer.TaxIdType, buyer.TaxIdCountry, buyer.TaxId.trimmed(), found))
            index = IndexOfContractor(FContractorList, found.Id);
    }
    // With no register to choose from, a read-only window shows one entry built from the invoice's
    // own buyer data, such as "Alfa (DE 123)" for a tax id that is not a NIP. This entry has no
    // contractor behind it in FContractorList.
    if (FReadOnly && FContractorList.isEmpty() && FInvoice.HasParty(TInvoicePartyKind::ipkBuyer)) {
        const TInvoiceParty buyer = FInvoice.Party(TInvoicePartyKind::ipkBuyer);
        QString text = buyer.Name.trimmed();
        const QString taxId = buyer.TaxId.trimmed();
        if (!taxId.isEmpty())
            text += QStringLiteral(" (")
                + (buyer.TaxIdType == TTaxIdType::tiNip ? QStringLiteral("NIP ") + NormalizeNip(taxId)
                                                          : buyer.TaxIdCountry.trimmed() + u' ' + taxId)
                + u')';
        FBuyer->clear();
        FBuyer->addItem(text);
        index = 0;
    }
    FBuyer->setCurrentIndex(index);
    if (QLineEdit* edit = FBuyer->lineEdit())
        edit->setCursorPosition(0); // a long name shows its beginning
}

// Copies the contractor's data into the invoice as parties, refreshes the info text and stores the
// draft. Returns false for a read-only window or an index outside the list, with nothing changed,
// and otherwise the result of StoreDraft.
bool TfrmInvoice::SelectBuyer(int AIndex)
{
    if (FReadOnly || AIndex < 0 || AIndex >= FContractorList.size())
        return false;
    const TContractor contractor = FContractorList[AIndex];
    TContractorLookup resolver;
    if (FContractors)
        resolver = [this](int AId, TContractor& AContractor) { return FContractors->ResolveContractor(AId, AContractor); };
    const TInvoiceParties parties = InvoicePartiesFromContractor(contractor, resolver);
    FInvoice.ContractorId = contractor.Id;
    FInvoice.SetParty(TInvoicePartyKind::ipkBuyer, parties.Buyer);
    // The third parties come from the contractor, so those already on the invoice are replaced as
    // a group: all other kinds keep their order, then the new ones follow. Simply appending would
    // leave the previous buyer's third parties on the invoice.
    TInvoicePartyEntries entries;
    for (const TInvoicePartyEntry& e : FInvoice.Parties)
        if (e.Kind != TInvoicePartyKind::ipkThirdParty)
            entries.append(e);
    for (const TInvoiceParty& third : parties.ThirdParties)
        entries.append(MakePartyEntry(TInvoicePartyKind::ipkThirdParty, third));
    FInvoice.Parties = entries;
    if (FBuyer->currentIndex() != AIndex) {
        TInvoiceQuietScope quiet(FLoading);
        FBuyer->setCurrentIndex(AIndex);
    }
    ShowBuyerInfo();
    return StoreDraft();
}

// Lets the user create a contractor and makes it the buyer. A cancelled creator or an id still at
// 0 ends the method before the list or the invoice is touched.
bool TfrmInvoice::AddContractor()
{
    const TContractorCreator creator = ContractorCreator();
    if (FReadOnly || !creator)
        return false;
    TContractor contractor;
    InitContractor(contractor);
    if (!creator(contractor) || contractor.Id == 0)
        return false;
    // False skips the stamp check, so the list is read again in any case. Should the new
    // contractor still be absent, it is appended by hand, because SelectBuyer can only take a
    // position in this list.
    LoadContractors(false);
    if (IndexOfContractor(FContractorList, contractor.Id) < 0)
        AppendContractor(FContractorList, contractor);
    {
        // The longer list may have caused a rebuild, so the combo first goes back to the invoice's
        // present buyer. SelectBuyer below then makes the actual change, in the combo and in the
        // invoice.
        TInvoiceQuietScope quiet(FLoading);
        RefreshBuyerItems();
        FBuyer->setCurrentIndex(IndexOfContractor(FContractorList, FInvoice.ContractorId));
    }
    if (!SelectBuyer(IndexOfContractor(FContractorList, contractor.Id)))
        return false;
    SetStatus(Format(QStringLiteral("Dodano kontrahenta %s do kartoteki - nabywca faktury."), contractor.ShortName));
    return true;
}

// Reads the party stored in the invoice, not the register, so the text shows the data the invoice
// carries even if the contractor's entry differs.
void TfrmInvoice::ShowBuyerInfo()
{
    QString text;
    if (!FInvoice.HasParty(TInvoicePartyKind::ipkBuyer)) {
        text = QStringLiteral("Wybierz nabywcę z kartoteki kontrahentów.");
    } else {
        const TInvoiceParty buyer = FInvoice.Party(TInvoicePartyKind::ipkBuyer);
        text = buyer.Name;
        if (!buyer.TaxId.isEmpty())
            text += QStringLiteral("\nNIP / identyfikator: ") + buyer.TaxId;
        QString address = buyer.Address.Line1.trimmed();
        if (!buyer.Address.Line2.trimmed().isEmpty())
            address += QStringLiteral(", ") + buyer.Address.Line2.trimmed();
        if (!address.isEmpty())
            text += u'\n' + address;
    }
    FBuyerInfo->setText(text);
    FBuyerInfo->setToolTip(text);
}

// ---- bank accounts --------------------------------------------------------------------------------------

void TfrmInvoice::ReloadBankAccounts()
{
    if (!FDefinition)
        return;
    FCompanyAccounts = Repository()->CompanyBankAccounts();
    ShowBankAccounts();
}

// Returns 0, the "(brak)" entry, when the invoice has no seller account, the position of the
// matching choice when there is one, and -1 when the invoice's account is not among the choices.
// FAccountChoices must be filled first; the search starts at 1 because entry 0 is the blank
// account.
int TfrmInvoice::SellerAccountEntry() const
{
    const int seller = SellerBankAccountIndex(FInvoice.BankAccounts);
    if (seller < 0)
        return 0;
    const QString key = InvoiceAccountKey(FInvoice.BankAccounts[seller].Number);
    for (int i = 1; i < FAccountChoices.size(); ++i)
        if (InvoiceAccountKey(FAccountChoices[i].Number) == key)
            return i;
    return -1;
}

// Builds the combo items, FAccountChoices and FChoiceCurrencies in step, so one index serves all
// three. Entry 0 is "(brak)", company account k sits at k + 1, and an account found only on the
// invoice comes last.
void TfrmInvoice::ShowBankAccounts()
{
    FAccountChoices.clear();
    FChoiceCurrencies.clear();
    QStringList items{QStringLiteral("(brak)")};
    FAccountChoices.append(TInvoiceBankAccount());
    FChoiceCurrencies.append(QString());
    for (const TCompanyBankAccount& account : FCompanyAccounts) {
        const TCompanyBankAccount normal = NormalizeCompanyAccount(account);
        items << account.DisplayText();
        FAccountChoices.append(Repository()->BankAccountFromCompany(account)); // view windows have no company accounts
        FChoiceCurrencies.append(normal.CurrencyCode);
    }
    int entry = SellerAccountEntry();
    // -1 is returned only after SellerBankAccountIndex has found an account, so the index used
    // here is valid. The added entry has an empty currency, which SelectDefaultBankAccount takes
    // as fitting any currency, so it does not replace the invoice's own account.
    if (entry < 0) {
        const TInvoiceBankAccount own = FInvoice.BankAccounts[SellerBankAccountIndex(FInvoice.BankAccounts)];
        items << own.Number.trimmed() + (own.BankName.trimmed().isEmpty() ? QString() : QStringLiteral(" (") + own.BankName.trimmed() + u')');
        FAccountChoices.append(own);
        FChoiceCurrencies.append(QString());
        entry = static_cast<int>(FAccountChoices.size()) - 1;
    }
    TInvoiceQuietScope quiet(FLoading);
    FBankAccount->clear();
    FBankAccount->addItems(items);
    FBankAccount->setCurrentIndex(entry);
}

// Unlike SelectBuyer, this writes nothing to FInvoice itself: it moves the combo and leaves the
// rest to StoreDraft.
bool TfrmInvoice::SelectBankAccount(int AIndex)
{
    if (FReadOnly || AIndex < 0 || AIndex >= FBankAccount->count())
        return false;
    {
        TInvoiceQuietScope quiet(FLoading);
        FBankAccount->setCurrentIndex(AIndex);
    }
    return StoreDraft();
}

// Chooses an account in the invoice currency when the payment form is a transfer. It only moves
// the combo; storing the draft is left to the caller, as in EditCompanyAccounts.
void TfrmInvoice::SelectDefaultBankAccount()
{
    if (FReadOnly || FPaymentForm->currentIndex() != PaymentFormToDb(TPaymentForm::pfTransfer))
        return;
    const QString currency = CurrencyText();
    const int selected = FBankAccount->currentIndex();
    // A chosen account stays if its currency matches or is unknown. Entry 0 does not count as a
    // choice, so "(brak)" leads to the search below.
    if (selected >= 1 && selected < FChoiceCurrencies.size()
        && (FChoiceCurrencies[selected].isEmpty() || FChoiceCurrencies[selected].compare(currency, Qt::CaseInsensitive) == 0))
        return;
    // The company's default account of the currency first, else its first account in it.
    for (bool defaultOnly : {true, false})
        for (int i = 1; i < FChoiceCurrencies.size(); ++i) {
            // Choice i belongs to company account i - 1; the bound covers the invoice's own
            // account appended past them. For EUR with accounts 1 PLN default, 2 EUR and 3 EUR
            // default, the first pass takes 3. If 3 were not a default, the second pass would take
            // 2. With no EUR account the selection stays.
            const bool isDefault = i - 1 < static_cast<int>(FCompanyAccounts.size()) && FCompanyAccounts[static_cast<size_t>(i - 1)].IsDefault;
            if ((isDefault || !defaultOnly) && FChoiceCurrencies[i].compare(currency, Qt::CaseInsensitive) == 0) {
                TInvoiceQuietScope quiet(FLoading);
                FBankAccount->setCurrentIndex(i);
                return;
            }
        }
}

void TfrmInvoice::EditCompanyAccounts()
{
    if (FReadOnly || !FDefinition)
        return;
    TInvoiceRepository* repository = Repository();
    TCompany company;
    TCompanyRepository(&repository->Connection()).FindById(repository->CompanyId(), company);
    TTransferRepository transfers(&repository->Connection());
    if (const TInvoiceCompanyAccountsFunc window = InvoiceCompanyAccountsWindow())
        window(&transfers, repository->CompanyId(), company.Name, !FReadOnly);
    // The choices must be rebuilt before a default is sought among them, since the accounts may
    // have been edited. The draft is then stored only if the controls differ from it.
    ReloadBankAccounts();
    SelectDefaultBankAccount();
    if (ControlsChanged())
        StoreDraft();
}

// ---- exchange rate --------------------------------------------------------------------------------------

bool TfrmInvoice::SuggestRate(bool AForce)
{
    // Looks up a rate for the invoice currency and puts it in the rate control, with its date and
    // table number in the invoice. Returns true only if one of these changed. The message is left
    // for ShowRateMessage, and storing the draft is left to the caller.
    FRateMessage.clear();
    FRateMessageError = false;
    const TInvoiceRateLookup lookup = InvoiceRateLookup();
    if (FReadOnly || !lookup || IsCorrection())
        return false;
    const QString currency = CurrencyText();
    if (currency.compare(QStringLiteral("PLN"), Qt::CaseInsensitive) == 0)
        return false;
    // A non-zero rate without a rate date is how a typed rate is recognised; a suggested one
    // carries its date and may be replaced. AForce overrides this.
    if (!AForce && FRate->AsDouble() != 0 && FInvoice.ExchangeRateDate == 0)
        return false; // a rate typed by hand stays
    const TDateTime issue = InvoiceFormDateOf(FIssueDate);
    const TDateTime sale = InvoiceFormDateOf(FSaleDate);
    // Takes the earlier of the two dates: sale on the 10th and issue on the 14th give the 10th,
    // sale on the 20th gives the 14th. A value below 1 means no date, and then the other one is
    // used.
    const TDateTime day = sale >= 1 && (issue < 1 || sale < issue) ? sale : issue;
    if (day < 1)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TInvoiceRate rate;
    try {
        rate = lookup(currency, day);
    } catch (...) {
        // Qt stacks override cursors, so each set needs its restore; without this one an exception
        // would leave the wait cursor on.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (rate.Rate > 0) {
        FRateMessage = rate.SuggestionText(currency, day);
        FRateMessageError = !rate.Warning.trimmed().isEmpty();
    } else {
        FRateMessage = !rate.Warning.trimmed().isEmpty() ? rate.Warning.trimmed()
                                                          : Format(QStringLiteral("Brak kursu %s - wpisz kurs ręcznie."), currency);
        FRateMessageError = true;
        // The empty rate goes on to replace the old rate, date and table number below, so a rate
        // for another currency or day does not stay on the invoice.
        rate = TInvoiceRate();
    }
    // Rates are compared with a tolerance, as doubles rarely match exactly: 4.3215 against 4.3216
    // is a change, a difference of 0.00000001 is not. The date and table number count as well.
    const bool changed = !(std::fabs(FRate->AsDouble() - rate.Rate) <= 0.0000001 && FInvoice.ExchangeRateDate == rate.RateDate
                           && FInvoice.ExchangeTableNo == rate.TableNo);
    // An unchanged suggestion is not announced again, but a warning or a missing rate is.
    if (!changed && !FRateMessageError)
        FRateMessage.clear();
    {
        TInvoiceQuietScope quiet(FLoading);
        FRate->SetValue(rate.Rate);
    }
    FInvoice.ExchangeRateDate = rate.RateDate;
    FInvoice.ExchangeTableNo = rate.TableNo;
    return changed;
}

// Shows the message left by SuggestRate unless an error already stands in the status. It is
// cleared either way, so a suppressed message does not turn up later.
void TfrmInvoice::ShowRateMessage()
{
    if (!FRateMessage.isEmpty() && !StatusIsError())
        SetStatus(FRateMessage, FRateMessageError);
    FRateMessage.clear();
}

// ---- numbering series -----------------------------------------------------------------------------------

void TfrmInvoice::ShowSeries()
{
    FSeriesChoices.clear();
    FSeries->clear();
    // Series are offered only while the number is still to be given: in an editable invoice that
    // is not a proforma, not external and has no number.
    if (!FReadOnly && !FProforma && !FInvoice.External && FDefinition && FInvoice.Number.trimmed().isEmpty()) {
        try {
            FSeriesChoices = Repository()->SeriesChoices(FInvoice.Kind);
        } catch (const EInvoiceError&) {
            FSeriesChoices.clear(); // no series offered; the issue picks the default one
        }
    }
    for (const TInvoiceSeries& s : FSeriesChoices)
        FSeries->addItem(s.DisplayText());
    // An invoice without an offered series shows the first one, but its SeriesId is not changed
    // here. With no series the index is -1, and with fewer than two the group is hidden, as there
    // is nothing to choose.
    int index = IndexOfInvoiceSeries(FSeriesChoices, FInvoice.SeriesId);
    if (index < 0 && !FSeriesChoices.isEmpty())
        index = 0;
    FSeries->setCurrentIndex(index);
    SetControlVisible(FSeriesGroup, FSeriesChoices.size() > 1);
}

bool TfrmInvoice::SelectSeries(int AIndex)
{
    if (FReadOnly || AIndex < 0 || AIndex >= FSeriesChoices.size())
        return false;
    {
        TInvoiceQuietScope quiet(FLoading);
        FSeries->setCurrentIndex(AIndex);
    }
    // Marks the series as the user's choice, which stops ApplyProductSeries from changing it
    // afterwards. The mark stays even if StoreDraft fails.
    FSeriesManual = true;
    FSeriesAutoId = 0;
    if (!StoreDraft())
        return false;
    SetStatus(Format(QStringLiteral("Seria numeracji: %s - numer zostanie nadany przy wystawieniu faktury."), FSeriesChoices[AIndex].Symbol));
    return true;
}

// Lets the products on the lines decide the series until the user picks one. One assigned series
// is selected, several only give an error message, and none brings back the first series if the
// present one was set here.
void TfrmInvoice::ApplyProductSeries()
{
    if (FReadOnly || FSeriesManual || FSeriesChoices.size() <= 1 || !FDefinition)
        return;
    QList<int> products;
    // Skips lines marked Before and lines without a product, and asks for each product once.
    for (const TInvoiceLine& line : FInvoice.Lines)
        if (!line.Before && line.ProductId > 0 && !products.contains(line.ProductId))
            products.append(line.ProductId);
    TInvoiceSeriesList assigned;
    try {
        assigned = Repository()->ProductSeries(products, FInvoice.Kind);
    } catch (const EInvoiceError&) {
        return; // the series stays as it is
    }
    int target = 0;
    QString description;
    if (assigned.size() == 1) {
        target = assigned.first().Id;
        description = QStringLiteral("przypisana do towaru / usługi z pozycji faktury");
    } else if (assigned.size() > 1) {
        QStringList symbols;
        for (const TInvoiceSeries& s : assigned)
            symbols << s.Symbol;
        SetStatus(Format(QStringLiteral("Pozycje faktury mają przypisane różne serie numeracji (%s) - wybierz serię w danych faktury."),
                         symbols.join(QStringLiteral(", "))),
                  true);
        return;
    } else if (FSeriesAutoId != 0 && FSeriesAutoId == FInvoice.SeriesId) {
        target = FSeriesChoices.first().Id;
        description = QStringLiteral("domyślna");
    } else {
        return;
    }
    const int index = IndexOfInvoiceSeries(FSeriesChoices, target);
    // When the assigned series is already set, FSeriesAutoId is left alone. A series the invoice
    // had before is therefore not marked as automatic and is not reset when the product is
    // removed.
    if (index < 0 || target == FInvoice.SeriesId)
        return;
    {
        TInvoiceQuietScope quiet(FLoading);
        FSeries->setCurrentIndex(index);
    }
    // Remembers which series was set automatically. With series 1 first and a product assigned to
    // 5, this becomes 5; once that line is gone and the invoice still has 5, the branch above
    // returns to 1 and this becomes 0.
    FSeriesAutoId = assigned.size() == 1 ? target : 0;
    if (StoreDraft())
        SetStatus(Format(QStringLiteral("Seria numeracji: %s - %s."), FSeriesChoices[index].Symbol, description));
}

// ---- project --------------------------------------------------------------------------------------------

void TfrmInvoice::ShowProjects()
{
    if (!HasProjectRevenues() || FProforma) {
        SetControlVisible(FProject, false);
        return;
    }
    // The link is read once, so showing the projects again does not overwrite a choice not yet
    // saved. FProjectId is the choice, FSavedProjectId the last known stored link.
    if (!FProjectLoaded) {
        FProjectId = FSavedProjectId = InvoiceProjectId(FInvoice.Id);
        FProjectLoaded = true;
    }
    FProjectChoices = InvoiceProjectChoices(ProjectChoices(FInvoice.CompanyId, FProjectId != 0 ? QList<int>{FProjectId} : QList<int>()),
                                            FProjectId);
    if (FProjectChoices.isEmpty() && FProjectId == 0) {
        SetControlVisible(FProject, false);
        return;
    }
    FProject->clear();
    FProject->addItem(QStringLiteral("(bez projektu)"));
    for (const TProjectChoice& c : FProjectChoices)
        FProject->addItem(c.Caption());
    // Entry 0 is "(bez projektu)", so choice k is shown at k + 1.
    FProject->setCurrentIndex(IndexOfProjectChoice(FProjectChoices, FProjectId) + 1);
    SetControlVisible(FProject, true);
    // The project of a read-only invoice can still be changed if the program allows it and the
    // invoice has an id to link to.
    SetControlEnabled(FProject, !FReadOnly || (IssuedInvoiceProjectEditable() && FInvoice.Id != 0));
}

bool TfrmInvoice::SelectProject(int AIndex)
{
    // AIndex counts the "(bez projektu)" entry, so the size itself is still valid: with 3 choices,
    // 0 to 3 are accepted. isVisibleTo also works before the window is on screen.
    if (!FProject->isVisibleTo(this) || !HasProjectRevenues() || AIndex < 0 || AIndex > FProjectChoices.size())
        return false;
    if (FReadOnly && (!IssuedInvoiceProjectEditable() || FInvoice.Id == 0))
        return false;
    {
        TInvoiceQuietScope quiet(FLoading);
        FProject->setCurrentIndex(AIndex);
    }
    FProjectId = AIndex == 0 ? 0 : FProjectChoices[AIndex - 1].Id;
    if (!FReadOnly)
        return true; // stored with the invoice (SaveProjectLink)
    if (FProjectId == FSavedProjectId)
        return true;
    try {
        // A read-only invoice will not be saved again, so the link is written at once. After a
        // failure FSavedProjectId keeps its old value, and choosing the same project again repeats
        // the attempt.
        SaveInvoiceProject(FInvoice.CompanyId, FInvoice.Id, FProjectId, InvoiceProjectUser());
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FSavedProjectId = FProjectId;
    SetStatus(AIndex == 0 ? QStringLiteral("Faktura bez projektu.")
                          : QStringLiteral("Zapisano projekt faktury: ") + FProjectChoices[AIndex - 1].Caption() + u'.');
    return true;
}

// Writes the project link once the invoice has an id, and only if the choice differs from the
// stored link. A failure is reported, not thrown, because the invoice itself is already saved; the
// difference remains, so the next call tries again.
void TfrmInvoice::SaveProjectLink(int ASavedId)
{
    if (FProforma || !HasProjectRevenues() || ASavedId == 0 || FProjectId == FSavedProjectId)
        return;
    try {
        SaveInvoiceProject(FInvoice.CompanyId, ASavedId, FProjectId, FUserName);
        FSavedProjectId = FProjectId;
    } catch (const Exception& e) {
        SetStatus(QStringLiteral("Faktura zapisana, ale nie zapisano projektu: ") + e.Message(), true);
    }
}
