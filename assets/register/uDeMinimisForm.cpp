/*
 * Shows a company's de minimis aids in a grid with a summary of the three-year limit, and starts
 * adding, editing, deleting and printing from there. FAids is the shared state: ReadAids fills it,
 * rows match it by index, and the totals, the candidates and the printouts are worked out from it.
 * After a change, LoadAids reads the register again and rebuilds the summary and the buttons.
 * Dialogs, questions and printing go through function members set in the constructor, and the
 * actions that change the register check FCanEdit themselves.
 */
#include "assets/register/uDeMinimisForm.h"

#include "assets/register/uDeMinimisAidForm.h"
#include "assets/register/uDeMinimisPrint.h"
#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Except for dmcId, which holds the record's Id for SelectAid, the values must follow the order in
// which the constructor adds the columns. Otherwise LoadRecords would write values under the wrong
// headings.
enum TDeMinimisColumn { dmcId, dmcGrantDate, dmcKind, dmcDescription, dmcGrantor, dmcValuePln, dmcValueEur, dmcState, dmcCertificate };

const QString DeMinimisTitle = QStringLiteral("Rejestr pomocy de minimis");
// Kept apart from the button because LoadAids rebuilds the caption with a count, for example
// "(3)", and needs the bare text each time.
const QString FromAssetsCaption = QStringLiteral("Z jednorazowej amortyzacji");

} // namespace

TfrmDeMinimis::TfrmDeMinimis(QWidget* AOwner, TDeMinimisRepository* ARepository, TFixedAssetRepository* AAssets, const TCompany& ACompany,
                             const QString& AUser, bool ACanEdit)
    : TAppRecordListForm(AOwner, DeMinimisTitle, ACompany.ShortName), FRepository(ARepository), FAssets(AAssets), FCompany(ACompany),
      FUser(AUser), FCanEdit(ACanEdit)
{
    // The aid repository is required, while the one for assets may be null: the register then
    // works without cards and hides the button that adds from them.
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Rejestr pomocy de minimis wymaga repozytorium pomocy."));
    resize(1100, 560);
    FFromAssets = AddButton(Tools(), FromAssetsCaption, TAppIcon::aiAdd, [this] { AddFromAssets(); });
    FFromAssets->setVisible(FAssets != nullptr);
    FAddOther = AddButton(Tools(), QString::fromUtf8("Dodaj inną pomoc"), TAppIcon::aiAdd, [this] { AddOther(); });
    FEdit = AddButton(Tools(), QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditAid(); });
    FDelete = AddButton(Tools(), QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteAid(); });
    FRequest = AddButton(Tools(), QString::fromUtf8("Wniosek o zaświadczenie"), TAppIcon::aiPrint, [this] { PrintRequest(); });
    FInformationForm = AddButton(Tools(), QStringLiteral("Formularz informacji"), TAppIcon::aiPrint, [this] { PrintInformationForm(); });
    AddButton(Tools(), QStringLiteral("Rejestr"), TAppIcon::aiPrint, [this] { PrintRegister(); });

    TGridTableView* view = AddListGrid(300);
    AddGridDateColumn(view, QString::fromUtf8("Dzień udzielenia"), 90);
    AddGridColumn(view, QStringLiteral("Rodzaj"), TGridValueType::String, 170);
    AddGridColumn(view, QString::fromUtf8("Środek trwały / opis"), TGridValueType::String, 220);
    AddGridColumn(view, QString::fromUtf8("Podmiot udzielający"), TGridValueType::String, 180);
    AddGridAmountColumn(view, QString::fromUtf8("Wartość (zł)"), 100);
    AddGridAmountColumn(view, QStringLiteral("Wartość (euro)"), 100);
    AddGridColumn(view, QStringLiteral("Stan"), TGridValueType::String, 150);
    AddGridColumn(view, QString::fromUtf8("Zaświadczenie"), TGridValueType::String, 110);
    AddListSummary();
    FinishList(dmcDescription, [this] { EditAid(); });

    // Runs when an editor is opened, so it passes on the FAids and the FEuroRate of that moment.
    // Cards are read only for sources that let the user choose one; a one-off depreciation already
    // has its card.
    FEditor = [this](TDeMinimisAid& AAid) {
        const TFixedAssets assets = AAid.Source != dmsOneOffDepreciation ? CompanyAssets() : TFixedAssets();
        return TfrmDeMinimisAid::Execute(FRepository, AAid, FAids, FUser, FEuroRate, assets);
    };
    FApplicantEditor = [this](TDeMinimisApplicant& AApplicant) { return TfrmDeMinimisApplicant::Execute(FRepository, AApplicant, FCompany); };
    FConfirm = [this](const QString& AQuestion) { return ConfirmFunc()(AQuestion, DeMinimisTitle, QString::fromUtf8("Usuń"), false); };
    FNextAssetConfirm = [this](const QString& AQuestion) {
        return ConfirmFunc()(AQuestion, DeMinimisTitle, QString::fromUtf8("Następna karta"), true);
    };
    FPrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    // Cleared before the first load, so that an error message from ReadAids stays visible.
    SetStatus(QString());
    LoadAids(0);
}

void TfrmDeMinimis::Execute(TDeMinimisRepository* ARepository, TFixedAssetRepository* AAssets, const TCompany& ACompany,
                            const QString& AUser, bool ACanEdit, TEuroRateFunc AEuroRate, const QString& ATaxOffice)
{
    EnsureAppTheme();
    TfrmDeMinimis form(nullptr, ARepository, AAssets, ACompany, AUser, ACanEdit);
    // The list is already loaded at this point. That is fine because the rate function and the tax
    // office are first used when the user starts an action.
    form.EuroRate() = std::move(AEuroRate);
    form.TaxOffice() = ATaxOffice;
    form.exec();
}

// On failure the list is emptied, so that rows, totals and printouts do not go on showing data
// from an earlier read.
bool TfrmDeMinimis::ReadAids()
{
    try {
        FAids = FRepository->GetAids(FCompany.Id);
        return true;
    } catch (const Exception& e) {
        FAids.clear();
        SetStatus(QString::fromUtf8("Nie można odczytać rejestru pomocy de minimis: ") + e.Message(), true);
        return false;
    }
}

void TfrmDeMinimis::LoadRecords(int)
{
    ReadAids();
    // Row number and index in FAids are the same, which is why the actions can use the selected
    // index directly on FAids.
    FillRows([this](int ARow) {
        const TDeMinimisAid& a = FAids.at(ARow);
        TGridTableView* v = View();
        SetGridDate(v, ARow, dmcGrantDate, a.GrantDate);
        SetGridValue(v, ARow, dmcKind, DeMinimisSourceText(a.Source));
        SetGridValue(v, ARow, dmcDescription, a.AssetName);
        SetGridValue(v, ARow, dmcGrantor, a.Grantor);
        SetGridValue(v, ARow, dmcValuePln, QVariant::fromValue(a.ValuePln));
        SetGridValue(v, ARow, dmcValueEur, QVariant::fromValue(TDeMinimisRules::ValueEur(a)));
        SetGridValue(v, ARow, dmcState, DeMinimisStateText(a.State));
        SetGridValue(v, ARow, dmcCertificate, a.CertificateNo);
    });
}

// Reload has to come first, because the total, the reminders and the number of candidates are all
// derived from FAids. Pass the Id to select, or 0 for none.
void TfrmDeMinimis::LoadAids(int ASelectId)
{
    Reload(ASelectId);
    const Currency used = UsedEur();
    const Currency limit = Currency::FromDouble(TDeMinimisRules::LimitEur);
    // The remainder is simply limit minus used: with 120 000 of 300 000 used, 180 000 is left.
    QString summary = Format(QString::fromUtf8("Pomoc de minimis w okresie 3 lat (do dziś): %s euro z %s euro - pozostało %s euro. Pomoc "
                                               "anulowana (np. zwrot środka trwałego) i pomoc inna niż de minimis nie liczą się do "
                                               "limitu."),
                             EuroAmountText(used), EuroAmountText(limit), EuroAmountText(limit - used));
    const TDeMinimisReminders reminders = TDeMinimisRules::Reminders(FAids, Today());
    if (reminders.Count() > 0)
        summary += QStringLiteral("\nDo zrobienia:\n") + reminders.Text;
    SummaryLabel()->setText(summary);
    // Counted again after each load, since a new or deleted aid changes which cards still lack an
    // entry.
    const int candidates = static_cast<int>(Candidates().size());
    FFromAssets->setText(candidates > 0 ? Format(QStringLiteral("%s (%d)"), FromAssetsCaption, candidates) : FromAssetsCaption);
    UpdateActions();
}

QString TfrmDeMinimis::SummaryText() const
{
    return SummaryLabel()->text();
}

// Measures the three years back from today, whereas the aid dialog measures from the grant date,
// so the two totals can differ. The 0 means that no record is singled out.
Currency TfrmDeMinimis::UsedEur() const
{
    return TDeMinimisRules::UsedEurInThreeYears(FAids, Today(), 0);
}

// The buttons are refreshed whether or not the row was found, as they depend on the selection.
bool TfrmDeMinimis::SelectAid(int AId)
{
    const bool found = LocateGridRow(View(), AId, dmcId);
    UpdateActions();
    return found;
}

void TfrmDeMinimis::UpdateActions()
{
    const int index = SelectedIndex();
    const bool selected = ValidIndex(index);
    // The value for an empty selection is only a filler: the buttons that look at the source also
    // require a selected row.
    const TDeMinimisSource source = selected ? FAids.at(index).Source : dmsOther;
    FFromAssets->setEnabled(FCanEdit && FAssets);
    FAddOther->setEnabled(FCanEdit);
    FEdit->setEnabled(selected);
    // Holiday entries cannot be deleted here; DeleteAid refuses them as well and explains why.
    FDelete->setEnabled(selected && FCanEdit && source != dmsContributionHoliday);
    FRequest->setEnabled(selected && source != dmsNonDeMinimis);
    FInformationForm->setEnabled(selected && source != dmsNonDeMinimis);
}

// Gives an empty list both when there is no asset repository and when reading fails, so callers
// need no error handling but cannot tell the two apart.
TFixedAssets TfrmDeMinimis::CompanyAssets() const
{
    if (!FAssets)
        return {};
    try {
        return FAssets->GetAssets(FCompany.Id);
    } catch (const Exception&) {
        // Without the cards the register still works: there are just no cards to offer.
        return {};
    }
}

// Offers cards written off under the one-off de minimis method that were not returned and have no
// aid yet. The state of an existing aid is not looked at, so a card whose aid was cancelled is not
// offered again.
TFixedAssets TfrmDeMinimis::Candidates() const
{
    TFixedAssets r;
    for (const TFixedAsset& asset : CompanyAssets()) {
        if (asset.Method != dmOneOffDeMinimis || asset.DisposalKind == dkReturn)
            continue;
        bool registered = false;
        for (const TDeMinimisAid& a : FAids)
            registered = registered || (a.Source == dmsOneOffDepreciation && a.AssetId == asset.Id);
        if (!registered)
            r.append(asset);
    }
    return r;
}

TDeMinimisAid TfrmDeMinimis::AidFromAsset(const TFixedAsset& AAsset) const
{
    // The first positive discount rate among the one-off aids, in list order, serves as the
    // fallback: rates of 0, 6.5 and 7 give 6.5. With none it stays 0.
    double fallback = 0;
    for (const TDeMinimisAid& a : FAids)
        if (a.Source == dmsOneOffDepreciation && a.DiscountRate > Currency()) {
            fallback = a.DiscountRate.ToDouble();
            break;
        }
    TDeMinimisAid aid = TDeMinimisRules::AidFromAsset(AAsset, fallback);
    aid.CompanyId = FCompany.Id;
    // Must follow the call above, because the rate is looked up for the grant date which that call
    // has set.
    if (FEuroRate)
        aid.EuroRate = FEuroRate(aid.GrantDate);
    return aid;
}

// Opens the editor for one candidate after another and returns how many were saved. Cancelling a
// card does not end the run: the user is asked whether to go on to the next one.
int TfrmDeMinimis::AddFromAssets()
{
    if (!FCanEdit)
        return 0;
    // A local copy, so the indices stay valid while ReadAids replaces FAids inside the loop.
    const TFixedAssets candidates = Candidates();
    if (candidates.isEmpty()) {
        SetStatus(QString::fromUtf8("Wszystkie karty z jednorazową amortyzacją de minimis mają już wpis w rejestrze."));
        return 0;
    }
    int added = 0, skipped = 0, lastId = 0;
    for (int i = 0; i < candidates.size(); ++i) {
        TDeMinimisAid aid = AidFromAsset(candidates[i]);
        if (FEditor && FEditor(aid)) {
            ++added;
            lastId = aid.Id;
            // The next proposal's limit line sees this aid.
            ReadAids();
            continue;
        }
        ++skipped;
        // After the last card there is nothing left to ask about.
        if (i + 1 >= candidates.size())
            break;
        // The count covers the cards after the current one: with 5 candidates and i = 1 it is 5 -
        // 1 - 1 = 3.
        const QString question = Format(QString::fromUtf8("Pominięto kartę %s. Dodać pomoc z następnej karty: %s (zostało kart: %d)?"),
                                        candidates[i].Caption(), candidates[i + 1].Caption(),
                                        static_cast<int>(candidates.size()) - i - 1);
        // Cards not reached after a "no" are not counted as skipped: declining after the first of
        // three gives skipped = 1.
        if (!FNextAssetConfirm || !FNextAssetConfirm(question))
            break;
    }
    // Selects the aid added last; lastId is still 0 when none was saved.
    LoadAids(lastId);
    QString status;
    if (added > 0)
        status = Format(QString::fromUtf8("Dodano do rejestru pomoc z jednorazowej amortyzacji: %d."), added);
    else if (skipped > 0)
        status = QStringLiteral("Bez zmian w rejestrze.");
    if (skipped > 0)
        status += Format(QString::fromUtf8(" Pominięto kart: %d."), skipped);
    SetStatus(status);
    return added;
}

bool TfrmDeMinimis::AddOther()
{
    if (!FCanEdit)
        return false;
    // The new aid starts as confirmed and granted today; the user can change both in the editor
    // before saving.
    TDeMinimisAid aid;
    aid.CompanyId = FCompany.Id;
    aid.Source = dmsOther;
    aid.State = dmtConfirmed;
    aid.GrantDate = Today();
    if (!FEditor || !FEditor(aid))
        return false;
    LoadAids(aid.Id);
    SetStatus(QStringLiteral("Dodano pomoc de minimis do rejestru."));
    return true;
}

bool TfrmDeMinimis::EditAid()
{
    const int index = SelectedIndex();
    if (!ValidIndex(index) || !FCanEdit)
        return false;
    // Edits a copy, so a cancelled dialog leaves the list as it was.
    TDeMinimisAid aid = FAids.at(index);
    if (!FEditor || !FEditor(aid))
        return false;
    LoadAids(aid.Id);
    SetStatus(QStringLiteral("Zapisano pomoc de minimis."));
    return true;
}

bool TfrmDeMinimis::DeleteAid()
{
    const int index = SelectedIndex();
    if (!FCanEdit || !ValidIndex(index))
        return false;
    // The copy keeps the Id and the texts available through the question and the deletion.
    const TDeMinimisAid aid = FAids.at(index);
    // Repeats the button's rule for callers that reach this method another way, and tells the user
    // to change the ZUS declaration or cancel the aid instead.
    if (aid.Source == dmsContributionHoliday) {
        SetStatus(QString::fromUtf8("Wakacje składkowe wpisuje program z deklaracji ZUS - usuń zaznaczenie wakacji składkowych w "
                                    "deklaracji za ten miesiąc albo oznacz pomoc stanem „anulowana”."),
                  true);
        return false;
    }
    const QString question = Format(QString::fromUtf8("Usunąć z rejestru pomoc „%s” z dnia %s? Zwrot środka trwałego lub korektę lepiej "
                                                      "oznaczyć stanem „anulowana” - zostaje ślad w rejestrze."),
                                    aid.AssetName, DateToText(aid.GrantDate));
    if (!FConfirm || !FConfirm(question))
        return false;
    // A refusal by the register ends in Failed, and the list is not loaded again.
    try {
        FRepository->Delete(aid.Id);
    } catch (const EDeMinimisError& e) {
        return Failed(e);
    }
    LoadAids(0);
    SetStatus(QString::fromUtf8("Usunięto pomoc z rejestru."));
    return true;
}

// Passes the whole list along with the selected aid, so the document can also draw on the other
// entries.
bool TfrmDeMinimis::PrintRequest()
{
    const int index = SelectedIndex();
    if (!ValidIndex(index)) {
        SetStatus(QString::fromUtf8("Zaznacz pomoc na liście."), true);
        return false;
    }
    if (FPrintProc)
        FPrintProc(DeMinimisRequestDocument(FCompany, FAids.at(index), FAids, FTaxOffice));
    return true;
}

bool TfrmDeMinimis::PrintInformationForm()
{
    const int index = SelectedIndex();
    if (!ValidIndex(index)) {
        SetStatus(QString::fromUtf8("Zaznacz pomoc na liście."), true);
        return false;
    }
    TDeMinimisApplicant applicant;
    // A company without stored applicant data starts from defaults built from its own record. A
    // read error stops the printing, so defaults are not printed in place of data that exists but
    // could not be read.
    try {
        if (!FRepository->FindApplicant(FCompany.Id, applicant))
            applicant = TDeMinimisApplicant::Defaults(FCompany);
    } catch (const Exception& e) {
        SetStatus(QString::fromUtf8("Nie można odczytać danych podmiotu: ") + e.Message(), true);
        return false;
    }
    // With the right to edit, the user goes through the applicant dialog first, and cancelling it
    // cancels the printout. Without that right the form is printed straight from the stored or
    // default data.
    if (FCanEdit && FApplicantEditor && !FApplicantEditor(applicant))
        return false;
    if (FPrintProc)
        FPrintProc(DeMinimisInformationFormDocument(FCompany, applicant, FAids.at(index), FAids, Today()));
    return true;
}

// Needs no selection, as the whole list is printed with today's date.
void TfrmDeMinimis::PrintRegister()
{
    if (FPrintProc)
        FPrintProc(DeMinimisRegisterDocument(FCompany, FAids, Today()));
}
