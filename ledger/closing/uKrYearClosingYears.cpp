// Closing and reopening a fiscal year, opening the next one, its opening balance and the result distribution.

#include "ledger/closing/uKrYearClosingRepository.h"

#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "db/uDbParams.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <QMap>
#include <cmath>

namespace {

// |A| / |B| to eight decimal places, 1 without a currency amount.
double KrClyRate(Currency AAmount, Currency ACurrencyAmount)
{
    const Currency zero;
    // Avoids a division by zero. Signs are dropped below because the side of an entry carries
    // them: -430 against -100 gives a rate of 4.3.
    if (ACurrencyAmount == zero)
        return 1;
    return KrRoundRate(std::abs(AAmount.ToDouble()) / std::abs(ACurrencyAmount.ToDouble()));
}

Currency KrClyAbs(Currency A) { return A < Currency() ? -A : A; }

} // namespace

// ---- Closing, reopening, the next year ----

TKrDocument TKrYearClosingRepository::CloseYear(qint32 AYearId, const QString& AUser)
{
    const TCausedWriteScope closing = ClosingWrite();
    TKrClosingStatus status;
    TKrDocument opening;
    Core().InTransaction([&] {
        LockYear(AYearId);
        // Read once and used for both the status and the opening balance; the state change and the
        // history row between them post nothing, so the figures still hold.
        const TKrTurnovers turnovers = YearTurnovers(AYearId);
        status = StatusOf(AYearId, turnovers);
        const TKrYear& year = status.Year;
        if (year.IsClosed())
            throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest już zamknięty."), year.DisplayName()));
        TKrClosingStep open = kcsCloseYear;
        if (status.FirstOpenStepBefore(kcsCloseYear, open))
            throw EKrError(Format(QStringLiteral("Nie można zamknąć roku %s - krok „%s” nie jest wykonany (%s)."), year.DisplayName(),
                                  KrClosingStepCaption(open), status.StepState(open).Info));
        Core().SetYearState(AYearId, kysClosed, AUser);
        AddHistory(AYearId, kyaClose, QString(), AUser);
        // The return leaves only the lambda, so the closing is still committed. No opening balance
        // was generated before, so there is none to refresh, and the first one is left to
        // GenerateOpeningBalance.
        if (status.OpeningBalanceCount <= 0)
            return;
        // In the closing's transaction: a regeneration that fails leaves the year open with the opening
        // balance it had, never closed beside a stale one.
        try {
            // Only EKrError gets the added explanation; other exceptions pass through unchanged.
            // Both end the transaction.
            opening = WriteOpeningBalance(LoadYear(AYearId), AUser, &turnovers);
        } catch (const EKrError& e) {
            throw EKrError(Format(QStringLiteral("Nie zamknięto roku obrotowego %s - nie można zaktualizować bilansu otwarcia roku następnego: %s"),
                                  year.DisplayName(), e.Message()));
        }
    });
    const TKrYear& year = status.Year;
    LogInfoFmt(QStringLiteral("Księgi rachunkowe: zamknięto rok obrotowy %s (firma id %d), wynik netto %s, %s."), year.DisplayName(),
               year.CompanyId, FormatAmount(status.NetResult()), AUser);
    LogOpeningBalance(year, opening, AUser);
    return opening;
}

// Changes only the state and the history. The steps and their documents stay, and so does the next
// year's opening balance, which CloseYear refreshes when the year is closed again. An open year is
// what UndoStep needs before it can reverse a step.
void TKrYearClosingRepository::ReopenYear(qint32 AYearId, const QString& AReason, const QString& AUser, bool AIsAdmin)
{
    const TCausedWriteScope closing = ClosingWrite();
    // The caller's flag may be stale or wrong: the signed-in user as stored now decides.
    if (!AIsAdmin || !SessionIsAdmin())
        throw EKrError(QStringLiteral("Zamknięty rok obrotowy może otworzyć tylko administrator."));
    const QString reason = AReason.trimmed();
    if (reason.isEmpty())
        throw EKrError(QStringLiteral("Podaj powód otwarcia roku obrotowego."));
    if (reason.size() > 500)
        throw EKrError(QStringLiteral("Powód może mieć najwyżej 500 znaków."));
    const TKrYear year = LoadYear(AYearId);
    if (!year.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest otwarty."), year.DisplayName()));
    // State and history row are written together, so the year cannot become open without its
    // reason on record.
    Core().InTransaction([&] {
        Core().SetYearState(AYearId, kysOpen, AUser);
        AddHistory(AYearId, kyaReopen, reason, AUser);
    });
    LogWarning(Format(QStringLiteral("Księgi rachunkowe: otwarto zamknięty rok obrotowy %s (firma id %d), powód: %s, %s."), year.DisplayName(),
                      year.CompanyId, reason, AUser));
}

// Safe to repeat: when the next year exists it is returned, after getting a chart of accounts if
// it has none, and AMonths is then ignored. Otherwise the year is created from the day after this
// one ends, with this year's settings and accounts.
TKrYear TKrYearClosingRepository::OpenNextYear(qint32 AYearId, const QString& AUser, int AMonths)
{
    const TCausedWriteScope closing = ClosingWrite();
    const TKrYear year = LoadYear(AYearId);
    TKrYear next;
    if (FindNextYear(AYearId, next)) {
        if (Core().GetAccounts(next.Id).isEmpty())
            Core().CopyAccounts(year.Id, next.Id, AUser);
        return next;
    }
    if (AMonths < 1 || AMonths > 23)
        throw EKrError(Format(QStringLiteral("Rok obrotowy może mieć od 1 do %d miesięcy."), 23));
    const TDateTime from = DateOf(year.DateTo) + 1;
    // AMonths counts the starting month, hence the minus one. After a year ending on 31 December,
    // 12 months give a start on 1 January, then 1 December, which the next line extends to 31
    // December.
    const QDate last = ToQDate(from).addMonths(AMonths - 1);
    const TDateTime to = DateTimeFromQDate(QDate(last.year(), last.month(), last.daysInMonth()));
    InitKrYear(next, year.CompanyId, from, to);
    next.State = kysOpen;
    // DistributeResult follows this link to name the year whose result is being distributed.
    next.PreviousYearId = year.Id;
    next.UnitType = year.UnitType;
    next.IncomeVariant = year.IncomeVariant;
    next.CostVariant = year.CostVariant;
    next.FxTaxMethod = year.FxTaxMethod;
    next.InThousands = year.InThousands;
    // One transaction, so a failed copy does not leave a year without accounts. CreateYear has to
    // come first, as the copy needs the Id it sets in next.
    Core().InTransaction([&] {
        Core().CreateYear(next, AUser);
        Core().CopyAccounts(year.Id, next.Id, AUser);
    });
    LogInfoFmt(QStringLiteral("Księgi rachunkowe: otwarto rok obrotowy %s (firma id %d) z planem kont roku %s, %s."), next.DisplayName(),
               next.CompanyId, year.DisplayName(), AUser);
    return next;
}

// ---- Opening balance ----

Currency TKrYearClosingRepository::CurrencyBalance(qint32 AAccountId)
{
    auto q = NewQuery(QStringLiteral("SELECT z.strona, (COALESCE(SUM(z.kwota_waluta), 0) + 0.0) AS suma FROM kr_zapis z "
                                     "JOIN kr_dokument d ON d.id = z.id_kr_dokument WHERE z.id_kr_konto = :konto AND d.stan = 2 "
                                     "GROUP BY z.strona"));
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("konto"), AAccountId);
    Currency sum;
    for (q->Open(); !q->Eof(); q->Next()) {
        const Currency part = KrFieldAsCurrency(row.Field("suma"));
        sum += KrSideFromDb(row.Int("strona")) == ksDebit ? part : -part;
    }
    return RoundAmount(sum);
}

// Finds the account with the same number in the target year or copies it there, parents first. If
// 201 exists but 201-1 does not, a call for 201-1-5 recurses to 201-1, which finds 201, and the
// two missing levels are then saved from the top down. An account that is found is returned as it
// stands, without taking over settings from ASource.
TKrAccount TKrYearClosingRepository::EnsureAccount(const TKrYear& ATarget, const TKrAccount& ASource, const QString& AUser)
{
    TKrAccount found;
    if (Core().FindAccountByNumber(ATarget.Id, ASource.Number, found))
        return found;
    qint32 parentId = 0;
    if (ASource.ParentId != 0) {
        TKrAccount parent;
        if (!Core().FindAccount(ASource.ParentId, parent))
            throw EKrError(Format(QStringLiteral("Nie znaleziono konta nadrzędnego konta %s."), ASource.Number));
        // Parent ids differ between years, so the parent's Id in the target year is needed and not
        // the one in ASource.
        parentId = EnsureAccount(ATarget, parent, AUser).Id;
    }
    TKrAccount copy = ASource;
    // Id and Version of zero make the copy a new record; keeping the old ones would point it at
    // the source year's account.
    copy.Id = 0;
    copy.YearId = ATarget.Id;
    copy.ParentId = parentId;
    copy.Version = 0;
    Core().SaveAccount(copy, AUser);
    return copy;
}

// Collects one signed line, debit as plus and credit as minus; WriteOpeningBalance turns the sign
// into a side. An AAmount of zero adds nothing, so callers can pass a remainder without testing
// it.
void TKrYearClosingRepository::AddOpeningLine(TOpeningLines& ALines, const TKrAccount& AAccount, Currency AAmount, const QString& ACurrencyCode,
                                              Currency ACurrencyAmount, qint32 ASettlementId, const QString& ADescription)
{
    const Currency zero;
    if (AAmount == zero)
        return;
    TOpeningLine line;
    line.Account = AAccount;
    line.Amount = AAmount;
    if (ACurrencyAmount != zero) {
        line.CurrencyCode = ACurrencyCode;
        line.CurrencyAmount = ACurrencyAmount;
    }
    // On a currency account the account's own code replaces the one passed in, and it is set even
    // when the line has no currency amount.
    if (AAccount.IsCurrency())
        line.CurrencyCode = AAccount.CurrencyCode;
    line.SettlementId = ASettlementId;
    line.Description = ADescription.left(500);
    ALines.append(line);
}

// Does not ask for the year to be closed: WriteOpeningBalance only needs the result accounts to be
// empty. While the year is open, the opening balance can therefore be made early, and CloseYear
// then brings it up to date.
TKrDocument TKrYearClosingRepository::GenerateOpeningBalance(qint32 AYearId, const QString& AUser)
{
    const TCausedWriteScope closing = ClosingWrite();
    TKrYear year;
    TKrDocument d;
    // Accounts added to the next year, stray buffer documents removed and the document itself: all or nothing.
    Core().InTransaction([&] {
        LockYear(AYearId);
        year = LoadYear(AYearId);
        d = WriteOpeningBalance(year, AUser);
    });
    LogOpeningBalance(year, d, AUser);
    return d;
}

// An Id of 0 is the sign that no document was written; then there is nothing to log.
void TKrYearClosingRepository::LogOpeningBalance(const TKrYear& AYear, const TKrDocument& ADocument, const QString& AUser)
{
    if (ADocument.Id == 0)
        return;
    TKrYear next;
    Core().FindYear(ADocument.YearId, next);
    LogInfoFmt(QStringLiteral("Księgi rachunkowe: bilans otwarcia roku %s z zamknięcia roku %s (firma id %d) - dokument %s, %s."),
               next.DisplayName(), AYear.DisplayName(), AYear.CompanyId, ADocument.Number, AUser);
}

// Builds the next year's opening balance from this year's closing balances and saves it without
// approving it. First it collects signed lines per account, then reads what earlier opening
// documents from the same closing hold. Without an approved one it writes the full balance; with
// one it writes only the differences. It opens no transaction, so its callers must hold one around
// the accounts, deletions and document it writes.
TKrDocument TKrYearClosingRepository::WriteOpeningBalance(const TKrYear& Y, const QString& AUser, const TKrTurnovers* ATurnovers)
{
    const TKrClosingSettings settings = GetSettings(Y.CompanyId);
    TKrYear N;
    if (!FindNextYear(Y.Id, N))
        throw EKrError(Format(QStringLiteral("Brak roku obrotowego po roku %s - najpierw otwórz rok następny."), Y.DisplayName()));
    if (N.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty - bilansu otwarcia nie można zmienić."), N.DisplayName()));

    const Currency zero;
    const TKrTurnovers turnovers = ATurnovers ? *ATurnovers : YearTurnovers(Y.Id);
    // Result accounts are not carried into a new year, so a balance left on one would be missing
    // from the opening balance.
    for (const TKrTurnover& t : turnovers)
        if (KrAccountKindIsResult(t.Kind) && t.Balance() != zero)
            throw EKrError(Format(QStringLiteral("Konto wynikowe %s ma saldo %s - najpierw przeksięguj przychody, koszty i podatek na wynik "
                                                 "finansowy (kroki zamknięcia roku %s)."),
                                  t.AccountNumber, FormatCurr(QStringLiteral(",0.00"), t.Balance()), Y.DisplayName()));

    const TKrAccounts accounts = Core().GetAccounts(Y.Id);
    // Either year may supply the account: one found in this year is copied to the next by
    // EnsureAccount, and one found only in the next year is matched there by its number.
    TKrAccount retained;
    if (!Core().FindAccountByNumber(Y.Id, settings.RetainedResultAccount, retained)
        && !Core().FindAccountByNumber(N.Id, settings.RetainedResultAccount, retained))
        throw EKrError(Format(QStringLiteral("Brak konta %s (wynik finansowy w zatwierdzeniu) - dodaj je albo zmień ustawienia zamknięcia roku."),
                              settings.RetainedResultAccount));

    TOpeningLines lines;
    for (const TKrTurnover& t : turnovers) {
        if (!KrAccountKindIsBalance(t.Kind))
            continue;
        const int index = TKrAccountArrayHelper::IndexOfId(accounts, t.AccountId);
        if (index < 0)
            continue;
        const TKrAccount& account = accounts.at(index);
        const Currency balance = t.Balance();
        const Currency currencyBalance = account.IsCurrency() ? CurrencyBalance(account.Id) : zero;
        if (balance == zero && currencyBalance == zero)
            continue;
        // The year's result moves to the retained result account: a profit standing as a credit of
        // 5000 opens there as a credit of 5000. Several accounts under the result account give
        // several lines on that one target.
        if (AccountIsUnder(account.Number, settings.ResultAccount)) {
            AddOpeningLine(lines, EnsureAccount(N, retained, AUser), balance, QString(), zero, 0,
                           QStringLiteral("Wynik finansowy roku ") + Y.DisplayName());
            continue;
        }
        const TKrAccount target = EnsureAccount(N, account, AUser);
        // What the open items do not explain. A balance of 1000 with open items of 600 and 300
        // gives lines of 600, 300 and 100; with items totalling 1200 the last line is -200, a
        // credit. The lines thus add up to the balance whatever the items say.
        Currency remaining = balance;
        Currency remainingCurrency = currencyBalance;
        if (account.Settlement && FOpenItems) {
            for (const TKrOpenItem& item : FOpenItems(account.Id, DateOf(Y.DateTo))) {
                const Currency e = item.Side == ksDebit ? item.Amount : -item.Amount;
                const Currency f = item.Side == ksDebit ? item.CurrencyAmount : -item.CurrencyAmount;
                if (e == zero)
                    continue;
                // One line per item keeps its SettlementId, so the settlement goes on in the next
                // year instead of being merged into one sum.
                AddOpeningLine(lines, target, e, item.CurrencyCode, f, item.SettlementId, item.DocumentNumber);
                remaining -= e;
                // Other accounts start with a currency remainder of zero; subtracting an item's
                // foreign amount would leave them one that does not exist.
                if (account.IsCurrency())
                    remainingCurrency -= f;
            }
        }
        AddOpeningLine(lines, target, remaining, account.CurrencyCode, remainingCurrency, 0, account.Name);
    }

    // What approved opening balances of this closing already carry, per account number.
    bool approvedExists = false;
    // Signed like the lines, so the two can be subtracted directly. The key is the account number,
    // because the ids of the two years differ.
    QMap<QString, Currency> posted, postedCurrency;
    TKrDocument taken;
    for (const TKrDocument& existing : FJournals->FindDocumentsBySource(Y.CompanyId, kskOpeningBalance, Y.Id)) {
        if (existing.YearId != N.Id)
            continue;
        // Approved documents are left untouched and only summed up. Of the unapproved ones the
        // first is kept to be rewritten and the others are deleted, so that the balance is not
        // entered twice once they are approved.
        if (existing.IsApproved()) {
            approvedExists = true;
            for (const TKrEntry& e : existing.Entries) {
                posted[e.AccountNumber] += e.Side == ksDebit ? e.Amount : -e.Amount;
                postedCurrency[e.AccountNumber] += e.Side == ksDebit ? e.CurrencyAmount : -e.CurrencyAmount;
            }
        } else if (taken.Id == 0) {
            taken = existing;
        } else {
            FJournals->Delete(existing.Id, 0);
        }
    }

    // Reusing the unapproved document keeps its Id, so saving updates it. Its old entries are
    // cleared below and built anew.
    TKrDocument d = taken;
    if (d.Id == 0)
        InitKrDocument(d, N.CompanyId, N.Id);
    d.Source = kskOpeningBalance;
    d.SourceId = Y.Id;
    d.PostingDate = DateOf(N.DateFrom);
    d.DocumentKind = QStringLiteral("BO");
    d.DocumentNumber = QStringLiteral("BO ") + N.DisplayName();
    d.Entries.clear();

    if (!approvedExists) {
        d.Description = Format(QStringLiteral("Bilans otwarcia z zamknięcia roku %s"), Y.DisplayName());
        for (const TOpeningLine& line : lines) {
            // The side comes from the sign of the base amount, and both amounts are stored without
            // a sign.
            const int i = d.AddEntry(line.Amount > zero ? ksDebit : ksCredit, line.Account.Id, KrClyAbs(line.Amount), line.Description);
            TKrEntry& e = d.Entries[i];
            e.AccountNumber = line.Account.Number;
            e.CurrencyCode = line.CurrencyCode;
            e.CurrencyAmount = KrClyAbs(line.CurrencyAmount);
            if (!e.CurrencyCode.isEmpty())
                e.Rate = KrClyRate(line.Amount, line.CurrencyAmount);
            e.SettlementId = line.SettlementId;
        }
    } else {
        d.Description = Format(QStringLiteral("Aktualizacja bilansu otwarcia po zmianach w roku %s"), Y.DisplayName());
        struct TTarget {
            Currency Amount;
            Currency CurrencyAmount;
            TKrAccount Account;
        };
        // QMap orders the numbers by their code units.
        QMap<QString, TTarget> targets;
        // Several lines may share an account, such as one per open item, and are added up before
        // being compared with the approved total.
        for (const TOpeningLine& line : lines) {
            TTarget& t = targets[line.Account.Number];
            t.Amount += line.Amount;
            t.CurrencyAmount += line.CurrencyAmount;
            t.Account = line.Account;
        }
        // An account that was opened before but has no balance now joins with zero, so its posted
        // amount is taken back: an approved debit of 1000 yields a credit of 1000.
        for (auto it = posted.cbegin(); it != posted.cend(); ++it) {
            if (targets.contains(it.key()))
                continue;
            TKrAccount account;
            if (Core().FindAccountByNumber(N.Id, it.key(), account))
                targets[it.key()].Account = account;
        }
        for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
            // With 1000 approved and 1200 now, only a debit of 200 is added.
            const Currency delta = it->Amount - posted.value(it.key());
            if (delta == zero)
                continue;
            const int i = d.AddEntry(delta > zero ? ksDebit : ksCredit, it->Account.Id, KrClyAbs(delta), QStringLiteral("Zmiana salda ") + it.key());
            TKrEntry& e = d.Entries[i];
            e.AccountNumber = it->Account.Number;
            if (it->Account.IsCurrency()) {
                const Currency deltaCurrency = it->CurrencyAmount - postedCurrency.value(it.key());
                e.CurrencyCode = it->Account.CurrencyCode;
                // An entry has one side for both amounts, so the currency change is kept only if
                // it goes the same way as delta. Changes of +430 and +100 give 100 at a rate of
                // 4.3; +50 and -10 give a currency amount of zero and a rate of 1.
                e.CurrencyAmount = (deltaCurrency > zero) == (delta > zero) ? KrClyAbs(deltaCurrency) : zero;
                e.Rate = KrClyRate(delta, e.CurrencyAmount);
            }
        }
    }

    if (!d.Entries.isEmpty()) {
        FJournals->Save(d, AUser);
        return d;
    }
    // Nothing is left to post, so the unapproved document found earlier is out of date and is
    // removed. The empty result tells the callers that nothing was written.
    if (taken.Id != 0)
        FJournals->Delete(taken.Id, 0);
    return {};
}

// ---- Result distribution ----

Currency TKrYearClosingRepository::AvailableResult(qint32 AYearId)
{
    const TKrYear year = LoadYear(AYearId);
    const TKrClosingSettings settings = GetSettings(year.CompanyId);
    return -BalanceUnder(YearTurnovers(AYearId), settings.RetainedResultAccount);
}

// Checks the amounts against AvailableResult and saves one document dated in AYearId. The document
// is not approved here and is not registered as a closing step, so UndoStep does not reverse it.
TKrDocument TKrYearClosingRepository::DistributeResult(qint32 AYearId, TDateTime APostingDate, const TKrDistributionLines& ALines,
                                                       const QString& AUser)
{
    const TCausedWriteScope closing = ClosingWrite();
    const TKrYear year = LoadYear(AYearId);
    if (year.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty."), year.DisplayName()));
    if (!year.Contains(APostingDate))
        throw EKrError(Format(QStringLiteral("Data dokumentu musi należeć do roku obrotowego %s."), year.DisplayName()));
    const TKrClosingSettings settings = GetSettings(year.CompanyId);
    const Currency zero;
    // Profit and loss lines are summed apart. The checks below require a positive available result
    // for one and a negative one for the other, so a mixture of both is refused.
    Currency profit, loss;
    for (const TKrDistributionLine& line : ALines) {
        if (line.Amount < zero)
            throw EKrError(Format(QStringLiteral("%s: kwota nie może być ujemna."), KrDistributionKindCaption(line.Kind)));
        (line.IsLossCoverage() ? loss : profit) += RoundAmount(line.Amount);
    }
    if (profit == zero && loss == zero)
        throw EKrError(QStringLiteral("Podaj kwoty podziału wyniku."));
    const Currency available = AvailableResult(AYearId);
    if (profit > zero && available <= zero)
        throw EKrError(Format(QStringLiteral("Na koncie %s nie ma zysku do podziału (saldo %s) - zatwierdź bilans otwarcia roku."),
                              settings.RetainedResultAccount, FormatCurr(QStringLiteral(",0.00"), -available)));
    // Less than the full profit may be distributed; the rest stays on the account for a later
    // document.
    if (profit > zero && available < profit)
        throw EKrError(Format(QStringLiteral("Kwota podziału zysku (%s) przekracza zysk do podziału (%s)."), FormatCurr(QStringLiteral(",0.00"), profit),
                              FormatCurr(QStringLiteral(",0.00"), available)));
    if (loss > zero && available >= zero)
        throw EKrError(Format(QStringLiteral("Na koncie %s nie ma straty do pokrycia."), settings.RetainedResultAccount));
    if (loss > zero && -available < loss)
        throw EKrError(Format(QStringLiteral("Kwota pokrycia straty (%s) przekracza stratę (%s)."), FormatCurr(QStringLiteral(",0.00"), loss),
                              FormatCurr(QStringLiteral(",0.00"), -available)));
    const TKrAccount retained = RequireAccount(year, settings.RetainedResultAccount, QStringLiteral("wynik finansowy w zatwierdzeniu"));

    // The result belongs to the previous year, so the document names that year although it is
    // posted in this one. Without a previous year on record this year stands in for it.
    TKrYear distributed;
    if (year.PreviousYearId == 0 || !Core().FindYear(year.PreviousYearId, distributed))
        distributed = year;
    const QString caption = distributed.DisplayName();

    TKrDocument d;
    InitKrDocument(d, year.CompanyId, year.Id);
    // Called before the lookup so that the general journal can be found; if it still is not, the
    // document keeps the journal it was initialised with.
    FJournals->EnsureDefaultJournals(year.CompanyId, AUser);
    TKrJournal general;
    if (FJournals->FindJournalByKind(year.CompanyId, kjkGeneral, general))
        d.JournalId = general.Id;
    d.Source = kskClosing;
    d.SourceId = distributed.Id;
    d.PostingDate = DateOf(APostingDate);
    d.DocumentKind = QStringLiteral("PK");
    d.DocumentNumber = QStringLiteral("PODZIAŁ WYNIKU ") + caption;
    d.Description = Format(QStringLiteral("Podział wyniku finansowego za rok %s (uchwała zatwierdzająca sprawozdanie finansowe)"), caption);
    // A pair of entries per line keeps the document balanced whichever lines are skipped. A profit
    // line of 3000 debits the retained result and credits the line's account with 3000; covering a
    // loss posts the reverse.
    for (const TKrDistributionLine& line : ALines) {
        const Currency amount = RoundAmount(line.Amount);
        if (amount == zero)
            continue;
        const QString kindCaption = KrDistributionKindCaption(line.Kind);
        const TKrAccount account = RequireAccount(year, NormalizeAccountNumber(line.AccountNumber), kindCaption);
        if (line.IsLossCoverage()) {
            d.AddEntry(ksDebit, account.Id, amount, kindCaption);
            d.AddEntry(ksCredit, retained.Id, amount, kindCaption);
        } else {
            d.AddEntry(ksDebit, retained.Id, amount, kindCaption);
            d.AddEntry(ksCredit, account.Id, amount, kindCaption);
        }
    }
    FJournals->Save(d, AUser);
    return d;
}
