// The life of an invoice: issue, cancel, delete, the correction draft, the default place of issue, the
// state hooks, and the invoices that come from outside the program (external drafts, the previous
// program's archive, KSeF) with the link of their buyers to the contractor register.

#include "invoices/storage/uInvoiceIssueNotice.h"
#include "invoices/storage/uInvoiceRepository.h"

#include "contractors/register/uContractorRepository.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uLogger.h"
#include "invoices/model/uInvoiceValidator.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace {

// Two independent slots for the whole process, both guarded by Lock. State is told of issuing,
// registration, cancelling and deletion; Issue is told only when Issue() has finished.
struct TInvoiceHooks {
    QMutex Lock;
    std::shared_ptr<TInvoiceStateHook> State;
    std::shared_ptr<TInvoiceStateHook> Issue;
};

TInvoiceHooks& InvoiceHooks()
{
    static TInvoiceHooks hooks;
    return hooks;
}

// The operation has already succeeded when a hook runs: its failure is logged, never passed on.
void CallInvoiceHook(const std::shared_ptr<TInvoiceStateHook>& AHook, TInvoiceRepository& ARepository, const TInvoice& AInvoice,
                     bool ARemoved, const QString& AUser)
{
    if (!AHook)
        return;
    try {
        AHook->InvoiceStateChanged(ARepository, AInvoice, ARemoved, AUser);
    } catch (const std::exception& e) {
        // The program's own Exception carries its text as a QString; other standard exceptions
        // give bytes, read here as UTF-8.
        const auto* ex = dynamic_cast<const Exception*>(&e);
        LogWarningFmt(QStringLiteral("Obsługa zmiany stanu faktury %s zgłosiła błąd: %s"), AInvoice.Number,
                      ex ? ex->Message() : QString::fromUtf8(e.what()));
    } catch (...) {
        LogWarningFmt(QStringLiteral("Obsługa zmiany stanu faktury %s zgłosiła nieznany błąd."), AInvoice.Number);
    }
}

const QString kKsefFormat = QStringLiteral("Numer KSeF „%s” ma niepoprawny zapis.");
const QString kNumberUsed = QStringLiteral("Faktura o numerze %s jest już w programie.");
const QString kKsefUsed = QStringLiteral("Faktura o numerze KSeF %s jest już w programie.");

} // namespace

namespace {

using THookSlot = std::shared_ptr<TInvoiceStateHook> TInvoiceHooks::*;

// The member pointer picks the slot, so both setters share one locked path. A null hook switches
// the slot off, since CallInvoiceHook skips an empty pointer.
void SetHook(THookSlot ASlot, std::shared_ptr<TInvoiceStateHook> AHook)
{
    QMutexLocker lock(&InvoiceHooks().Lock);
    InvoiceHooks().*ASlot = std::move(AHook);
}

// Returns a shared copy taken under the lock. The caller runs the hook after the lock is released,
// and the copy keeps the hook alive even if SetHook replaces it meanwhile.
std::shared_ptr<TInvoiceStateHook> GetHook(THookSlot ASlot)
{
    QMutexLocker lock(&InvoiceHooks().Lock);
    return InvoiceHooks().*ASlot;
}

} // namespace

void SetInvoiceStateHook(std::shared_ptr<TInvoiceStateHook> AHook) { SetHook(&TInvoiceHooks::State, std::move(AHook)); }
std::shared_ptr<TInvoiceStateHook> InvoiceStateHook() { return GetHook(&TInvoiceHooks::State); }
void SetInvoiceIssueHook(std::shared_ptr<TInvoiceStateHook> AHook) { SetHook(&TInvoiceHooks::Issue, std::move(AHook)); }
std::shared_ptr<TInvoiceStateHook> InvoiceIssueHook() { return GetHook(&TInvoiceHooks::Issue); }

void TInvoiceRepository::NotifyStateHook(const TInvoice& AInvoice, bool ARemoved, const QString& AUser)
{
    CallInvoiceHook(InvoiceStateHook(), *this, AInvoice, ARemoved, AUser);
}

// ---- small lookups ------------------------------------------------------------------------------------------

bool TInvoiceRepository::HasKsefRecord(int AId)
{
    // Rows are counted without looking at their contents, so one record of whatever status is
    // enough to block Cancel and Delete.
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM faktura_ksef WHERE id_faktura = :id_faktura"));
    SetParamInt(q, QStringLiteral("id_faktura"), AId);
    q.Open();
    return q.Fields(0).AsInt64() > 0;
}

// Answers False also for an id that does not exist or belongs to another company. The test is "not
// zero" because SetSettledByPreviousProgram stores 1 or 2, and both mean an external invoice.
bool TInvoiceRepository::IsStoredExternal(int AId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT spoza_programu FROM faktura WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    return !q.Eof() && q.Fields(0).AsInteger() != 0;
}

// Returns 0 when there is no such correction. The id breaks ties within a day: of corrections 7
// and 9 with the same issue date, 9 is returned.
int TInvoiceRepository::LatestIssuedCorrection(int AId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT f.id FROM faktura_korygowana k JOIN faktura f ON f.id = k.id_faktura WHERE "
                                            "k.id_faktura_korygowana = :id AND f.stan = 2 ORDER BY f.data_wystawienia DESC, f.id DESC"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}

// The company is read before the seller is looked for, so a missing company record raises even
// when the invoice already has a seller. An existing seller is left as it is.
void TInvoiceRepository::AddSellerFromCompany(TInvoice& AInvoice)
{
    TCompany company;
    if (!FCompanies->FindById(FCompanyId, company))
        throw EInvoiceError(QStringLiteral("Nie znaleziono danych firmy wystawiającej fakturę."));
    if (!AInvoice.HasParty(TInvoicePartyKind::ipkSeller))
        AInvoice.Parties.prepend(SellerFromCompany(company));
}

// Acts only on transfers that have no seller account yet. When DefaultBankAccount finds nothing
// for the invoice's currency, the list stays unchanged and no error is raised.
void TInvoiceRepository::AddDefaultBankAccount(TInvoice& AInvoice)
{
    if (AInvoice.PaymentForm != TPaymentForm::pfTransfer || HasSellerBankAccount(AInvoice.BankAccounts))
        return;
    TInvoiceBankAccount account;
    if (DefaultBankAccount(AInvoice.CurrencyCode, account))
        AInvoice.BankAccounts.prepend(account);
}

// ---- issue, cancel, delete -------------------------------------------------------------------------------------

TInvoice TInvoiceRepository::Issue(int AId, const QString& AUser)
{
    // The draft is completed, calculated and validated before the transaction, so a rejected draft
    // never asks for a number. Numbering and storing then share one transaction, and the hooks and
    // the notice follow only when it has returned.
    RequireEditRight();
    const QString user = AUser.trimmed();
    TInvoice inv = Load(AId);
    if (inv.External)
        throw EInvoiceError(
            QStringLiteral("Faktura spoza programu nie jest wystawiana - zarejestruj ją z numerem nadanym w dotychczasowym programie."));
    if (inv.State != TInvoiceState::isDraft)
        throw EInvoiceError(Format(QStringLiteral("Faktura %s jest już wystawiona albo anulowana."), inv.Number));

    const int seller = PartyEntryIndex(inv.Parties, TInvoicePartyKind::ipkSeller);
    // The company record is needed only when the seller or the BDO is missing; a draft that has
    // both keeps its own data even if the company has changed since.
    if (seller < 0 || inv.Bdo.trimmed().isEmpty()) {
        TCompany company;
        if (!FCompanies->FindById(FCompanyId, company))
            throw EInvoiceError(QStringLiteral("Nie znaleziono danych firmy wystawiającej fakturę."));
        if (seller < 0)
            inv.Parties.prepend(SellerFromCompany(company));
        if (inv.Bdo.trimmed().isEmpty())
            inv.Bdo = company.Bdo;
    }
    const TInvoiceFooterSettings footer = FooterSettings();
    // Both footers are overwritten with the current settings, whatever the draft held.
    inv.Footer = footer.Text1;
    inv.Footer2 = footer.Text2;
    AddDefaultBankAccount(inv);
    // The order matters: the bank account is added and the cash method applied before validation,
    // so ValidateInvoice judges the content that will be stored. Only the number, series and issue
    // data are still to come.
    Calculate(inv);
    ApplyCashMethod(inv);
    const TInvoiceIssues issues = ValidateInvoice(inv, false);
    if (InvoiceHasErrors(issues))
        throw EInvoiceValidation(issues, QStringLiteral("Faktury nie można wystawić:"));

    RunInTransaction([&] {
        // A number already on the draft is kept, and its series fields are then left alone. Only a
        // blank number draws a new one.
        if (inv.Number.trimmed().isEmpty()) {
            TInvoiceSeries series;
            bool found = false;
            // The draft's series is used only if it is still listed and serves the invoice's kind.
            // A draft with series 4 whose kind was later changed to one that series 4 does not
            // serve falls back to the default series of the new kind.
            if (inv.SeriesId != 0)
                for (const TInvoiceSeries& s : GetSeries(true))
                    if (s.Id == inv.SeriesId && s.ServesKind(inv.Kind)) {
                        series = s;
                        found = true;
                        break;
                    }
            if (!found && !FindDefaultSeries(inv.Kind, series))
                throw EInvoiceError(Format(QStringLiteral("Brak serii numeracji dla rodzaju „%s” - dodaj serię w ustawieniach faktur."),
                                           InvoiceKindName(inv.Kind)));
            int numberInSeries = 0;
            // The number is drawn for the invoice's issue date, not for today. The series actually
            // used is written back, as it may differ from the one chosen in the draft.
            inv.Number = NextNumber(series, inv.IssueDate, numberInSeries);
            inv.NumberInSeries = numberInSeries;
            inv.SeriesId = series.Id;
        }
        inv.State = TInvoiceState::isIssued;
        inv.IssuedBy = user;
        inv.IssuedAt = Now();
        StoreInvoice(inv, user);
    });
    // Read back so that the hooks and the caller get the invoice as stored. The state hook runs
    // first, then the issue hook, both at once in this thread; the listeners' notice is only
    // queued.
    const TInvoice result = Load(AId);
    NotifyStateHook(result, false, user);
    CallInvoiceHook(InvoiceIssueHook(), *this, result, false, user);
    NotifyInvoiceIssued(result.Id);
    return result;
}

// The row and its number stay; only the state, the change stamp and the version are updated. The
// state is checked first, so a draft is refused with the advice to delete it before the external
// and KSeF checks are made.
void TInvoiceRepository::Cancel(int AId, const QString& AUser)
{
    RequireDeleteRight();
    if (GetState(AId) != TInvoiceState::isIssued)
        throw EInvoiceError(QStringLiteral("Anulować można tylko wystawioną fakturę (roboczą - usunąć)."));
    if (IsStoredExternal(AId))
        throw EInvoiceError(QStringLiteral("Faktury spoza programu nie anuluje się w programie - błędną rejestrację usuń."));
    if (HasKsefRecord(AId))
        throw EInvoiceError(QStringLiteral("Faktura została przesłana do KSeF - nie można jej anulować, wystaw fakturę korygującą."));
    // COALESCE makes a null version count as 0, so the first change stores 1 instead of leaving it
    // null.
    TDbQuery q(*FConnection, QStringLiteral("UPDATE faktura SET stan = :stan, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
                                            "wersja = COALESCE(wersja, 0) + 1 WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("stan"), InvoiceStateToDb(TInvoiceState::isCancelled));
    SetParamNonBlankText(q, QStringLiteral("zmienil"), AUser.trimmed());
    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), Now());
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
    // The full load is spared when no hook is set. It comes after the update, so the hook sees the
    // cancelled state, and ARemoved tells it that the invoice no longer counts.
    if (InvoiceStateHook())
        NotifyStateHook(Load(AId), true, AUser);
}

// A draft may be deleted, and so may a registered external invoice. An issued invoice of the
// program and a cancelled one are refused.
void TInvoiceRepository::Delete(int AId)
{
    RequireDeleteRight();
    const TInvoiceState state = GetState(AId);
    const bool external = IsStoredExternal(AId);
    const bool issuedExternal = state == TInvoiceState::isIssued && external;
    if (state != TInvoiceState::isDraft && !issuedExternal)
        throw EInvoiceError(QStringLiteral("Usunąć można tylko fakturę roboczą - wystawioną można anulować albo skorygować."));
    if (HasKsefRecord(AId))
        throw EInvoiceError(QStringLiteral("Faktura została przesłana do KSeF - nie można jej usunąć."));
    TInvoice loaded;
    // The hook needs the whole invoice, which can't be read once the row is gone, so it is loaded
    // before the DELETE. Drafts are deleted without a call.
    const bool notify = InvoiceStateHook() && state == TInvoiceState::isIssued;
    if (notify)
        loaded = Load(AId);
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM faktura WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    try {
        q.ExecSQL();
    } catch (const EDatabaseError&) {
        // For a registered external invoice a database error is reported as a reference from other
        // data, such as a correction or a payment. For a draft the original error goes on
        // unchanged.
        if (issuedExternal)
            throw EInvoiceError(QStringLiteral("Nie można usunąć faktury spoza programu, do której odwołują się inne dane (korekty, "
                                               "rozliczenie zaliczki, zapłaty, ewidencja VAT)."));
        throw;
    }
    // Delete receives no user name, so the hook gets an empty one.
    if (notify)
        NotifyStateHook(loaded, true, QString());
}

// Builds the correction in memory and stores nothing. Header terms come from the corrected
// invoice, but parties and lines come from its latest issued correction if there is one. If
// invoice 100 sold 10 pieces and correction 120 made it 8, the next correction of 100 starts from
// 8.
TInvoice TInvoiceRepository::NewCorrection(int AInvoiceId)
{
    RequireEditRight();
    const TInvoice corrected = Load(AInvoiceId);
    if (corrected.State != TInvoiceState::isIssued)
        throw EInvoiceError(QStringLiteral("Korygować można tylko wystawioną fakturę."));
    const int latest = LatestIssuedCorrection(AInvoiceId);
    const TInvoice base = latest != 0 ? Load(latest) : corrected;

    TInvoice r = NewInvoice(FCompanyId, CorrectionKindFor(corrected.Kind), Date());
    r.ContractorId = corrected.ContractorId;
    r.CurrencyCode = corrected.CurrencyCode;
    r.ExchangeRate = corrected.ExchangeRate;
    r.ExchangeRateDate = corrected.ExchangeRateDate;
    r.ExchangeTableNo = corrected.ExchangeTableNo;
    r.Calculation = corrected.Calculation;
    r.CashMethod = corrected.CashMethod;
    r.SelfBilling = corrected.SelfBilling;
    r.ReverseCharge = corrected.ReverseCharge;
    r.SplitPayment = corrected.SplitPayment;
    r.Exemption = corrected.Exemption;
    r.ExemptionText = corrected.ExemptionText;
    r.TriangularProcedure = corrected.TriangularProcedure;
    r.Margin = corrected.Margin;
    // The sale date and period stay those of the corrected invoice, while the correction itself is
    // dated today through NewInvoice.
    r.SaleDate = corrected.SaleDate;
    r.PeriodFrom = corrected.PeriodFrom;
    r.PeriodTo = corrected.PeriodTo;
    r.Advances = corrected.Advances;
    r.BankAccounts = corrected.BankAccounts;
    r.IssuePlace = corrected.IssuePlace.trimmed();
    // A blank place on the corrected invoice is replaced by the default one, so the correction
    // does not inherit the gap.
    if (r.IssuePlace.isEmpty())
        r.IssuePlace = DefaultIssuePlace();
    // Only these four kinds of party are carried over; entries of other kinds in the base are left
    // out.
    for (const TInvoicePartyEntry& e : base.Parties)
        if (e.Kind == TInvoicePartyKind::ipkSeller || e.Kind == TInvoicePartyKind::ipkBuyer || e.Kind == TInvoicePartyKind::ipkThirdParty
            || e.Kind == TInvoicePartyKind::ipkAuthorized)
            r.Parties.append(e);
    // Refers to the corrected invoice even when the content was taken from a later correction, so
    // successive corrections all point to the same document. LatestIssuedCorrection finds them by
    // this link.
    r.Corrected.append({corrected.Id, corrected.Number, corrected.IssueDate, corrected.EffectiveKsefNumber()});
    // Turns each current line into a "before" line followed by an equal "after" line, so an
    // untouched correction changes nothing. Lines marked Before in the source are skipped: when
    // the base is itself a correction, only its resulting state is taken. Three current lines give
    // six.
    const auto pairs = [](const TInvoiceLines& ASource, TInvoiceLines& ATarget, bool AKeepLink) {
        for (const TInvoiceLine& l : ASource) {
            if (l.Before)
                continue;
            TInvoiceLine before = l;
            // A zero Id marks the line as new, so it does not claim the row of the source line.
            // The "after" line is copied from this one and so inherits the zero Id and the link.
            before.Id = 0;
            before.Before = true;
            before.CorrectedLineId = AKeepLink ? l.Id : 0;
            TInvoiceLine after = before;
            after.Before = false;
            ATarget.append(before);
            ATarget.append(after);
        }
    };
    // Invoice lines keep the id of the line they came from, which belongs to the latest correction
    // when that was the base. Order lines get no link.
    pairs(base.Lines, r.Lines, true);
    pairs(base.OrderLines, r.OrderLines, false);
    // For advance invoices the amount before correction and the amount due start equal. With 500
    // due on the base both are 500, and the difference stays zero until the amount due is edited.
    if (IsAdvanceKind(corrected.Kind)) {
        r.AmountBeforeCorrection = base.AmountDue;
        r.AmountDue = base.AmountDue;
        r.RateBeforeCorrection = base.ExchangeRate;
    }
    return r;
}

// ---- place of issue ---------------------------------------------------------------------------------------------

QString TInvoiceRepository::DefaultIssuePlace()
{
    // Takes the place from the row with the highest id, not the latest issue date. Drafts count
    // too, but external, cancelled and self-billed invoices don't, nor do rows with a blank place.
    TDbQuery q(*FConnection, QStringLiteral("SELECT miejsce_wystawienia FROM faktura WHERE id = (SELECT MAX(id) FROM faktura WHERE "
                                            "id_firma = :id_firma AND spoza_programu = 0 AND stan <> :stan_anulowana AND "
                                            "samofakturowanie = 0 AND miejsce_wystawienia IS NOT NULL AND "
                                            "LTRIM(RTRIM(miejsce_wystawienia)) <> '')"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamInt(q, QStringLiteral("stan_anulowana"), InvoiceStateToDb(TInvoiceState::isCancelled));
    q.Open();
    if (!q.Eof()) {
        const QString place = q.Fields(0).AsString().trimmed();
        // SQL trimming removes spaces, while trimmed() also removes tabs and line breaks. A place
        // made only of those gets past the query and is caught here, and the company address is
        // used instead.
        if (!place.isEmpty())
            return place;
    }
    q.Close();
    TCompany company;
    if (!FCompanies->FindById(FCompanyId, company))
        return {};
    return CityFromAddress(company.AddressLine1, company.AddressLine2);
}

// The second address line is searched first, and in each line a city after the postal code is
// preferred to one before it. "ul. Długa 5, 00-950 Warszawa" gives "Warszawa". Without a postal
// code in either line the result is empty.
QString TInvoiceRepository::CityFromAddress(const QString& ALine1, const QString& ALine2)
{
    // The look-ahead rejects a word followed by a dot, digit or hyphen, so "ul." is no part of a
    // city. It also rejects a following letter, which stops the match from shrinking to "u".
    static const QString word = QStringLiteral("\\p{L}+(?:-\\p{L}+)*(?![\\p{L}\\d.-])");
    static const QString city = QStringLiteral("(") + word + QStringLiteral("(?:(?:[ \\t]+|[ \\t]*-[ \\t]*)") + word + QStringLiteral(")*)");
    // The look-arounds keep the code from being cut out of a longer number: neither "100-950" nor
    // "00-9501" matches.
    static const QString postal = QStringLiteral("(?<![\\p{L}\\d-])\\d{2}-\\d{3}(?![\\d-])");
    static const QRegularExpression afterCode(postal + QStringLiteral("[ \\t]+") + city);
    // Here the city must start the line or follow a comma or semicolon, and the code must end the
    // line. In "Długa 5, Kraków 30-001" the house number rules out "Długa", and "Kraków" is found.
    static const QRegularExpression beforeCode(QStringLiteral("(?:^|[,;])[ \\t]*") + city + QStringLiteral("[ \\t]*[,;]?[ \\t]*") + postal
                                               + QStringLiteral("[ \\t]*$"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const auto find = [&](const QString& ALine) -> QString {
        for (const QRegularExpression* re : {&afterCode, &beforeCode}) {
            const auto m = re->match(ALine);
            if (m.hasMatch())
                return m.captured(1).replace(spaces, QStringLiteral(" ")).trimmed();
        }
        return {};
    };
    const QString second = find(ALine2);
    return second.isEmpty() ? find(ALine1) : second;
}

// ---- invoices from outside the program ----------------------------------------------------------------------------

TInvoice TInvoiceRepository::RegisterExternal(int AId, const QString& AUser)
{
    // The counterpart of Issue for invoices numbered elsewhere: the number must already be there
    // and no series is asked for one. The footers and the cash method are not touched either.
    RequireEditRight();
    const QString user = AUser.trimmed();
    TInvoice inv = Load(AId);
    if (!inv.External)
        throw EInvoiceError(QStringLiteral("Rejestruje się tylko faktury spoza programu - fakturę z programu wystaw."));
    if (inv.State != TInvoiceState::isDraft)
        throw EInvoiceError(Format(QStringLiteral("Faktura %s jest już zarejestrowana."), inv.Number));
    inv.Number = inv.Number.trimmed();
    if (inv.Number.isEmpty())
        throw EInvoiceError(QStringLiteral("Podaj numer faktury nadany w dotychczasowym programie."));
    // The draft's own id is passed along, so that its stored number is not taken for a duplicate.
    if (NumberExists(inv.Number, inv.Id))
        throw EInvoiceError(Format(kNumberUsed, inv.Number));
    // A blank KSeF number is accepted, as the invoice may never have been in KSeF.
    const QString ksef = inv.ExternalKsefNumber.trimmed();
    if (!ksef.isEmpty() && !IsKsefNumberFormat(ksef))
        throw EInvoiceError(Format(QStringLiteral("Numer KSeF „%s” ma niepoprawny zapis (NIP-RRRRMMDD-12 znaków-2 znaki, 35 znaków) - "
                                                  "zostaw pole puste dla faktury spoza KSeF."),
                                   ksef));
    AddSellerFromCompany(inv);
    AddDefaultBankAccount(inv);
    Calculate(inv);
    const TInvoiceIssues issues = ValidateInvoice(inv, true);
    if (InvoiceHasErrors(issues))
        throw EInvoiceValidation(issues, QStringLiteral("Faktury nie można zarejestrować:"));
    // The number came from another program, so the invoice is tied to no series, even if the draft
    // had one.
    inv.SeriesId = 0;
    inv.NumberInSeries = 0;
    inv.State = TInvoiceState::isIssued;
    inv.IssuedBy = user;
    inv.IssuedAt = Now();
    StoreInvoice(inv, user);
    // Only the state hook is called here; the issue hook and the listeners of issued invoices are
    // not.
    const TInvoice result = Load(AId);
    NotifyStateHook(result, false, user);
    return result;
}

// Stores an archived invoice with the amounts it brings: nothing is recalculated or validated
// beyond the numbers, and no hook is called. The work is done on a copy and AInvoice is assigned
// last, so the caller's object is unchanged if an exception is raised.
void TInvoiceRepository::SaveArchived(TInvoice& AInvoice, const QString& AUser)
{
    RequireEditRight();
    const QString user = AUser.trimmed();
    TInvoice inv = AInvoice;
    // A nonzero Id means replacing a stored invoice. That is allowed only for external ones that
    // did not come from KSeF, so an import can't overwrite the program's own invoices.
    if (inv.Id != 0) {
        const TInvoice stored = Load(inv.Id);
        if (!stored.External || stored.ExternalFromKsef)
            throw EInvoiceError(Format(QStringLiteral("Faktura %s nie pochodzi z archiwum poprzedniego programu - nie można jej zastąpić."),
                                       stored.Number));
    }
    inv.Number = inv.Number.trimmed();
    if (inv.Number.isEmpty())
        throw EInvoiceError(QStringLiteral("Faktura z poprzedniego programu nie ma numeru."));
    if (NumberExists(inv.Number, inv.Id))
        throw EInvoiceError(Format(kNumberUsed, inv.Number));
    inv.ExternalKsefNumber = inv.ExternalKsefNumber.trimmed().toUpper();
    if (!inv.ExternalKsefNumber.isEmpty()) {
        if (!IsKsefNumberFormat(inv.ExternalKsefNumber))
            throw EInvoiceError(Format(kKsefFormat, inv.ExternalKsefNumber));
        int other = 0;
        // Finding the invoice itself is no conflict, so the same archive entry can be saved again
        // under its KSeF number.
        if (FindByKsefNumber(inv.ExternalKsefNumber, other) && other != inv.Id)
            throw EInvoiceError(Format(kKsefUsed, inv.ExternalKsefNumber));
    }
    AddSellerFromCompany(inv);
    inv.External = true;
    inv.ExternalFromKsef = false;
    inv.State = TInvoiceState::isIssued;
    inv.SeriesId = 0;
    inv.NumberInSeries = 0;
    LinkBuyerContractor(inv);
    // The issuer and the time are set together or not at all; an issuer named in the archive keeps
    // the time that came with it.
    if (inv.IssuedBy.trimmed().isEmpty()) {
        inv.IssuedBy = user;
        inv.IssuedAt = Now();
    }
    StoreInvoice(inv, user);
    // For a new invoice this relies on StoreInvoice having put the new id into inv.
    AInvoice = Load(inv.Id);
}

// Switches an external invoice between 1, settled by the previous program, and 2, settled in this
// one. Both are nonzero, so it stays external either way; invoices issued in the program are
// refused.
void TInvoiceRepository::SetSettledByPreviousProgram(int AId, bool AValue, const QString& AUser)
{
    RequireEditRight();
    const TInvoice inv = Load(AId);
    if (!inv.External)
        throw EInvoiceError(Format(QStringLiteral("Faktura %s jest wystawiona w programie - VAT i przychód rozlicza ten program."), inv.Number));
    // Only marking as settled elsewhere needs the check: an invoice already in this program's
    // books would otherwise be settled twice. Going back to 2 carries no such risk.
    if (AValue) {
        const struct {
            const char* Table;
            const char* Sql;
        } books[] = {{"rejestr_vat", "SELECT COUNT(*) FROM rejestr_vat WHERE id_faktura = :id"},
                     {"ksiega_zapis", "SELECT COUNT(*) FROM ksiega_zapis WHERE zrodlo = 1 AND id_zrodla = :id"}};
        for (const auto& b : books) {
            // The books' tables may be absent from a database; a missing table can't hold entries,
            // so it is skipped rather than queried.
            if (!TableExists(*FConnection, QString::fromLatin1(b.Table)))
                continue;
            TDbQuery q(*FConnection, QString::fromLatin1(b.Sql));
            SetParamInt(q, QStringLiteral("id"), AId);
            q.Open();
            if (q.Fields(0).AsInt64() > 0)
                throw EInvoiceError(Format(QStringLiteral("Faktura %s jest ujęta w ewidencji VAT albo KPiR programu - nie można jej oznaczyć "
                                                          "jako rozliczonej w poprzednim programie."),
                                           inv.Number));
        }
    }
    TDbQuery q(*FConnection, QStringLiteral("UPDATE faktura SET spoza_programu = :spoza_programu, zmienil = :zmienil, data_modyfikacji = "
                                            ":data_modyfikacji, wersja = COALESCE(wersja, 0) + 1 WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("spoza_programu"), AValue ? 1 : 2);
    SetParamNonBlankText(q, QStringLiteral("zmienil"), AUser.trimmed());
    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), Now());
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
}

// Adds a KSeF invoice as already issued. Unlike SaveArchived it never replaces one: a known KSeF
// number or invoice number raises. Parties and amounts are taken from AInvoice without
// recalculation, apart from the contractor link of the buyer.
TInvoice TInvoiceRepository::RegisterFromKsef(const TInvoice& AInvoice, const QString& AKsefNumber, const QString& AUser)
{
    RequireEditRight();
    const QString user = AUser.trimmed();
    const QString ksef = AKsefNumber.trimmed().toUpper();
    if (!IsKsefNumberFormat(ksef))
        throw EInvoiceError(Format(kKsefFormat, ksef));
    int existing = 0;
    if (FindByKsefNumber(ksef, existing))
        throw EInvoiceError(Format(kKsefUsed, ksef));
    TInvoice inv = AInvoice;
    inv.Number = inv.Number.trimmed();
    if (inv.Number.isEmpty())
        throw EInvoiceError(Format(QStringLiteral("Faktura %s z KSeF nie ma numeru (P_2)."), ksef));
    if (NumberExists(inv.Number, 0))
        throw EInvoiceError(Format(kNumberUsed, inv.Number));
    // The id and version AInvoice may carry are dropped, so that it is stored as a new invoice and
    // not over an existing one.
    inv.Id = 0;
    inv.Version = 0;
    inv.External = true;
    inv.ExternalFromKsef = true;
    inv.ExternalKsefNumber = ksef;
    inv.State = TInvoiceState::isIssued;
    inv.SeriesId = 0;
    inv.NumberInSeries = 0;
    inv.IssuedBy = user;
    inv.IssuedAt = Now();
    LinkBuyerContractor(inv);
    StoreInvoice(inv, user);
    const TInvoice result = Load(inv.Id);
    NotifyStateHook(result, false, user);
    return result;
}

// Fills a missing link only, and gives up silently when there is no buyer, tax id, contractor
// table or match: an unlinked buyer does not stop the invoice from being stored.
void TInvoiceRepository::LinkBuyerContractor(TInvoice& AInvoice)
{
    if (AInvoice.ContractorId != 0 || !AInvoice.HasParty(TInvoicePartyKind::ipkBuyer)
        || !TableExists(*FConnection, QStringLiteral("kontrahent")))
        return;
    const TInvoiceParty buyer = AInvoice.Party(TInvoicePartyKind::ipkBuyer);
    if (buyer.TaxIdType == TTaxIdType::tiNone || buyer.TaxId.trimmed().isEmpty())
        return;
    TContractorRepository contractors(FConnection, FCompanyId);
    TContractor found;
    if (!contractors.FindByTaxId(buyer.TaxIdType, buyer.TaxIdCountry, buyer.TaxId.trimmed(), found))
        return;
    AInvoice.ContractorId = found.Id;
    // The header and the buyer entries each hold the contractor id, so both are set to keep them
    // in agreement.
    for (TInvoicePartyEntry& e : AInvoice.Parties)
        if (e.Kind == TInvoicePartyKind::ipkBuyer)
            e.Party.ContractorId = found.Id;
}

// Links stored invoices in two steps: it collects those without a contractor, then updates them in
// one transaction. Returns the number of invoices linked, and 0 when there is no contractor table
// or nothing to link.
int TInvoiceRepository::LinkBuyersByTaxId()
{
    RequireEditRight();
    if (!TableExists(*FConnection, QStringLiteral("kontrahent")))
        return 0;
    QList<TUnlinkedBuyer> buyers;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT f.id, p.id AS id_podmiot, p.rodzaj_identyfikatora, p.kraj_identyfikatora, "
                                                "p.identyfikator_podatkowy FROM faktura f JOIN faktura_podmiot p ON p.id_faktura = f.id AND "
                                                "p.rodzaj = :rodzaj WHERE f.id_firma = :id_firma AND (f.id_kontrahent IS NULL OR "
                                                "f.id_kontrahent = 0) AND p.identyfikator_podatkowy IS NOT NULL ORDER BY f.id, p.kolejnosc"));
        const TDbRow qRow(q);
        SetParamInt(q, QStringLiteral("rodzaj"), PartyKindToDb(TInvoicePartyKind::ipkBuyer));
        SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
        for (q.Open(); !q.Eof(); q.Next()) {
            const int invoiceId = qRow.Int("id");
            // Rows come ordered by invoice, so comparing with the last entry is enough to keep one
            // buyer per invoice. A buyer without a tax id is not appended, so if the first buyer
            // of invoice 12 has none, the second still gets its turn.
            if (!buyers.isEmpty() && buyers.last().InvoiceId == invoiceId)
                continue;
            const int typeCode = qRow.Int("rodzaj_identyfikatora");
            TUnlinkedBuyer b;
            b.InvoiceId = invoiceId;
            b.PartyId = qRow.Int("id_podmiot");
            // A stored code of 0 is treated as a NIP here, before TaxIdTypeFromDb is asked, so
            // such rows are not dropped as having no identifier.
            b.TaxIdType = typeCode == 0 ? TTaxIdType::tiNip : TaxIdTypeFromDb(typeCode);
            b.TaxIdCountry = qRow.Text("kraj_identyfikatora");
            b.TaxId = qRow.Text("identyfikator_podatkowy").trimmed();
            if (b.TaxIdType == TTaxIdType::tiNone || b.TaxId.isEmpty())
                continue;
            buyers.append(b);
        }
    }
    if (buyers.isEmpty())
        return 0;
    TContractorRepository contractors(FConnection, FCompanyId);
    // Remembers the contractor found for each tax id, with 0 for "not found". Misses are kept too,
    // so 300 invoices of one unknown buyer cost a single search.
    QHash<QString, int> known;
    int count = 0;
    RunInTransaction([&] {
        // The condition on an empty link is repeated in the update, so an invoice linked since the
        // list was read keeps its contractor.
        TDbQuery header(*FConnection, QStringLiteral("UPDATE faktura SET id_kontrahent = :id_kontrahent WHERE id = :id AND id_firma = "
                                                     ":id_firma AND (id_kontrahent IS NULL OR id_kontrahent = 0)"));
        TDbQuery party(*FConnection, QStringLiteral("UPDATE faktura_podmiot SET id_kontrahent = :id_kontrahent WHERE id = :id AND "
                                                    "(id_kontrahent IS NULL OR id_kontrahent = 0)"));
        for (const TUnlinkedBuyer& b : buyers) {
            // The country is upper-cased so that "pl" and "PL" share one entry. The type is part
            // of the key because equal text may be a different identifier under another type.
            const QString key = Format(QStringLiteral("%d|%s|%s"), TaxIdTypeToDb(b.TaxIdType), b.TaxIdCountry.toUpper(), b.TaxId);
            auto it = known.find(key);
            if (it == known.end()) {
                TContractor c;
                it = known.insert(key, contractors.FindByTaxId(b.TaxIdType, b.TaxIdCountry, b.TaxId, c) ? c.Id : 0);
            }
            if (it.value() == 0)
                continue;
            SetParamInt(header, QStringLiteral("id_kontrahent"), it.value());
            SetParamInt(header, QStringLiteral("id"), b.InvoiceId);
            SetParamInt(header, QStringLiteral("id_firma"), FCompanyId);
            header.ExecSQL();
            // No row changed means the header already has a contractor, so its buyer entry is left
            // alone and the invoice is not counted.
            if (header.RowsAffected() == 0)
                continue;
            // A buyer entry that already has a contractor is not overwritten. The invoice is
            // counted all the same, since its header was linked.
            SetParamInt(party, QStringLiteral("id_kontrahent"), it.value());
            SetParamInt(party, QStringLiteral("id"), b.PartyId);
            party.ExecSQL();
            ++count;
        }
    });
    return count;
}
