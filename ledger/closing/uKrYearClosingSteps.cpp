// The closing steps of a fiscal year: confirmations, the four document steps and their undo.

#include "ledger/closing/uKrYearClosingRepository.h"

#include "db/uLogger.h"
#include "platform/rtl/Format.h"

#include <QSet>

namespace {

// AFormat must hold one %s, which takes the caption of the step; the refusals below that name a
// step share this helper.
QString KrClsStepText(const QString& AFormat, TKrClosingStep AStep) { return Format(AFormat, KrClosingStepCaption(AStep)); }

} // namespace

// Reads the turnovers first and computes the status from that same list, so the checks made here
// and the document the caller then builds from ATurnovers rest on the same figures. A closed year
// is refused, and so is a step with an earlier step still open. Whether AStep itself was already
// done is not tested here: a repeated transfer is stopped by its builder, which finds no balances
// left to move.
TKrClosingStatus TKrYearClosingRepository::RequireStepReady(qint32 AYearId, TKrClosingStep AStep, TKrTurnovers& ATurnovers)
{
    ATurnovers = YearTurnovers(AYearId);
    TKrClosingStatus status = StatusOf(AYearId, ATurnovers);
    if (status.Year.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty - najpierw go otwórz."), status.Year.DisplayName()));
    // Receives the earlier step that blocks this one; the value set here only matters as a
    // starting value, since the message is built when the call returns true.
    TKrClosingStep open = AStep;
    if (status.FirstOpenStepBefore(AStep, open))
        throw EKrError(Format(QStringLiteral("Najpierw wykonaj krok „%s” (%s)."), KrClosingStepCaption(open), status.StepState(open).Info));
    return status;
}

// Fills the head shared by the closing steps' documents and leaves the entries to the caller, so
// the result has no entries yet and must not be posted as it is.
TKrDocument TKrYearClosingRepository::NewClosingDocument(const TKrYear& AYear, const QString& ADescription)
{
    TKrDocument d;
    InitKrDocument(d, AYear.CompanyId, AYear.Id);
    // UndoStep searches by this source and year id to learn which documents were already reversed,
    // so both must stay in step with that search.
    d.Source = kskClosing;
    d.SourceId = AYear.Id;
    // The last day of the year keeps the posting inside the year being closed.
    d.PostingDate = DateOf(AYear.DateTo);
    d.DocumentKind = QStringLiteral("PK");
    d.DocumentNumber = QStringLiteral("ZAMKNIĘCIE ") + AYear.DisplayName();
    d.Description = ADescription;
    return d;
}

// Empties the accounts AFilter accepts by posting their balances on the opposite side, then puts
// the counterpart on ATargetId. With balances of 700 and -1000 the rows become a credit of 700 and
// a debit of 1000. ASeparate then gives the target a debit of 700 and a credit of 1000; without it
// the target gets one credit of 300. When no row qualifies, the document comes back without
// entries and the callers must refuse it.
TKrDocument TKrYearClosingRepository::BuildTransferDocument(const TKrYear& AYear, const TKrTurnovers& ATurnovers, const TRowFilter& AFilter,
                                                            qint32 ATargetId, const QString& ADescription, bool ASeparate)
{
    TKrDocument d = NewClosingDocument(AYear, ADescription);
    const Currency zero;
    Currency debits, credits;
    for (const TKrTurnover& t : ATurnovers) {
        // A positive balance is a debit balance and a negative one a credit balance; entry amounts
        // are positive, so the sign is turned into a side.
        const Currency b = t.Balance();
        if (b == zero || !AFilter(t))
            continue;
        if (b > zero) {
            d.AddEntry(ksCredit, t.AccountId, b, t.AccountName);
            debits += b;
        } else {
            d.AddEntry(ksDebit, t.AccountId, -b, t.AccountName);
            credits += -b;
        }
    }
    if (d.Entries.isEmpty())
        return d;
    // Two entries keep the gross totals visible on the target account, such as revenues and costs
    // apart, instead of only their difference.
    if (ASeparate) {
        if (debits != zero)
            d.AddEntry(ksDebit, ATargetId, debits, ADescription);
        if (credits != zero)
            d.AddEntry(ksCredit, ATargetId, credits, ADescription);
    } else {
        // A net of zero adds no target entry: the rows moved already balance each other.
        const Currency net = debits - credits;
        if (net > zero)
            d.AddEntry(ksDebit, ATargetId, net, ADescription);
        else if (net < zero)
            d.AddEntry(ksCredit, ATargetId, -net, ADescription);
    }
    return d;
}

// Approve and AddStepDocument need the Id that Save puts into ADocument, hence the order. The
// registration is what UndoStep later reads to find the documents of the step, so a document
// posted without it could not be undone from here.
qint32 TKrYearClosingRepository::PostClosingDocument(const TKrYear& AYear, TKrClosingStep AStep, TKrDocument& ADocument,
                                                     const QString& AUser)
{
    Core().InTransaction([&] {
        FJournals->Save(ADocument, AUser);
        FJournals->Approve(ADocument.Id, AUser);
        AddStepDocument(AYear.Id, AStep, ADocument.Id, AUser);
    });
    return ADocument.Id;
}

// Called after the transaction has ended, so the log does not report a document whose posting was
// rolled back.
TKrDocument TKrYearClosingRepository::ReadPosted(const TKrYear& AYear, TKrClosingStep AStep, qint32 AId, const QString& AUser)
{
    const TKrDocument d = FJournals->GetDocument(AId);
    LogInfoFmt(QStringLiteral("Księgi rachunkowe: zamknięcie roku %s (firma id %d) - %s, dokument %s, %s."), AYear.DisplayName(),
               AYear.CompanyId, KrClosingStepCaption(AStep), d.Number, AUser);
    return d;
}

// The shared path of the steps that must produce a document: take the write scope, lock the year,
// check the step, let ABuild make the document, post it, and read it back after the transaction.
// ABuild refuses by throwing, which ends the transaction before anything is posted; it must not
// return a document without entries.
TKrDocument TKrYearClosingRepository::RunDocumentStep(qint32 AYearId, TKrClosingStep AStep, const TStepBuilder& ABuild,
                                                      const QString& AUser)
{
    // Not used by name, but it has to live until the method returns, because the writes below run
    // under this scope.
    const TCausedWriteScope closing = ClosingWrite();
    TKrYear year;
    qint32 id = 0;
    // The status and the balances are read under the write lock: a second workstation running the same
    // step waits and then finds the first one's document.
    Core().InTransaction([&] {
        // Must come before the status is read; otherwise two runs could both see the same balances
        // and both post them.
        LockYear(AYearId);
        TKrTurnovers turnovers;
        const TKrClosingStatus status = RequireStepReady(AYearId, AStep, turnovers);
        year = status.Year;
        TKrDocument d = ABuild(status, turnovers);
        id = PostClosingDocument(year, AStep, d, AUser);
    });
    return ReadPosted(year, AStep, id, AUser);
}

// Stores a row for a step that rests on the user's word. Unlike the document steps it does not go
// through RequireStepReady, so the confirmations can be given in whatever order the work is
// finished.
void TKrYearClosingRepository::ConfirmStep(qint32 AYearId, TKrClosingStep AStep, const QString& ANote, const QString& AUser)
{
    const TCausedWriteScope closing = ClosingWrite();
    if (KrClosingStepKindOf(AStep) != kckConfirmation)
        throw EKrError(KrClsStepText(QStringLiteral("Krok „%s” nie jest potwierdzany przez użytkownika."), AStep));
    const TKrYear year = LoadYear(AYearId);
    if (year.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty."), year.DisplayName()));
    // Trimmed before the length check, so surrounding spaces do not count towards the limit.
    const QString note = ANote.trimmed();
    if (note.size() > 500)
        throw EKrError(QStringLiteral("Adnotacja może mieć najwyżej 500 znaków."));
    // A confirmation has no amount, so zero is stored; the income tax step uses the same row to
    // keep its amount.
    SaveStepRow(AYearId, AStep, note, Currency(), AUser);
}

// Accepts the same steps as ConfirmStep and also only in an open year; removing the row takes the
// confirmation away together with its note.
void TKrYearClosingRepository::CancelConfirmation(qint32 AYearId, TKrClosingStep AStep)
{
    const TCausedWriteScope closing = ClosingWrite();
    if (KrClosingStepKindOf(AStep) != kckConfirmation)
        throw EKrError(KrClsStepText(QStringLiteral("Krok „%s” nie jest potwierdzany przez użytkownika."), AStep));
    const TKrYear year = LoadYear(AYearId);
    if (year.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty."), year.DisplayName()));
    DeleteStepRow(AYearId, AStep);
}

// Moves the type costs of group 4 onto the settlement account as one net entry. Debit balances of
// 900 and 100 give two credits and a single debit of 1000 on the target. It applies only where
// costs are kept in both groups 4 and 5.
TKrDocument TKrYearClosingRepository::ExecuteCostSettlement(qint32 AYearId, const QString& AUser)
{
    return RunDocumentStep(
        AYearId, kcsCostSettlement,
        [&](const TKrClosingStatus& AStatus, const TKrTurnovers& ATurnovers) {
            const TKrYear& year = AStatus.Year;
            if (year.CostVariant != kcvBoth)
                throw EKrError(QStringLiteral("Rozliczenie kosztów dotyczy ewidencji kosztów w zespołach 4 i 5."));
            const TKrClosingSettings settings = GetSettings(year.CompanyId);
            const TKrAccount target = RequireAccount(year, settings.CostSettlementAccount, QStringLiteral("rozliczenie kosztów"));
            TKrDocument d = BuildTransferDocument(
                year, ATurnovers,
                [&](const TKrTurnover& T) {
                    // The settlement account may itself lie in group 4; without the last condition
                    // its own balance would be posted from it and back onto it.
                    return AccountGroup(T.AccountNumber) == 4 && T.Kind == kakCost && !AccountIsUnder(T.AccountNumber, settings.CostSettlementAccount);
                },
                target.Id, QStringLiteral("Rozliczenie kosztów rodzajowych (zespół 4) - konto ") + target.Number, false);
            if (d.Entries.isEmpty())
                throw EKrError(QStringLiteral("Konta zespołu 4 nie mają sald - nie ma czego rozliczać."));
            return d;
        },
        AUser);
}

// Moves revenues and costs onto the result account with separate debit and credit totals.
TKrDocument TKrYearClosingRepository::ExecuteResultTransfer(qint32 AYearId, const QString& AUser)
{
    return RunDocumentStep(
        AYearId, kcsResultTransfer,
        [&](const TKrClosingStatus& AStatus, const TKrTurnovers& ATurnovers) {
            const TKrYear& year = AStatus.Year;
            const TKrClosingSettings settings = GetSettings(year.CompanyId);
            const TKrAccount target = RequireAccount(year, settings.ResultAccount, QStringLiteral("wynik finansowy"));
            // The tax account is a result account too, but its balance is left in place here,
            // because ExecuteTaxTransfer moves it after the tax has been booked.
            TKrDocument d = BuildTransferDocument(
                year, ATurnovers,
                [&](const TKrTurnover& T) { return KrAccountKindIsResult(T.Kind) && !AccountIsUnder(T.AccountNumber, settings.IncomeTaxAccount); },
                target.Id, QStringLiteral("Przeksięgowanie przychodów i kosztów na wynik finansowy"), true);
            if (d.Entries.isEmpty())
                throw EKrError(QStringLiteral("Konta przychodów i kosztów nie mają sald - nie ma czego przeksięgować."));
            return d;
        },
        AUser);
}

// Only proposes an amount and posts nothing; the caller passes the chosen figure to
// ExecuteIncomeTax. On false, AInfo tells the user why when there is no source, and otherwise
// holds what the source put there.
bool TKrYearClosingRepository::IncomeTaxFromSource(qint32 AYearId, Currency& AAmount, QString& AInfo)
{
    AAmount = Currency();
    AInfo.clear();
    const TKrYear year = LoadYear(AYearId);
    if (!FIncomeTaxSource) {
        AInfo = QStringLiteral("Moduł CIT nie jest dostępny - podaj kwotę podatku.");
        return false;
    }
    const bool found = FIncomeTaxSource->AnnualIncomeTax(year.CompanyId, year.Id, AAmount, AInfo);
    if (found)
        AAmount = RoundAmount(AAmount);
    return found;
}

// Books only the difference between the annual tax and the tax already booked. For a tax of 19000
// with 15000 booked it debits the tax account and credits the liability with 4000; for a tax of
// 12000 it posts 3000 the other way round. It does not use RunDocumentStep, because here a step
// without a document is a valid outcome.
TKrDocument TKrYearClosingRepository::ExecuteIncomeTax(qint32 AYearId, Currency AAmount, const QString& AUser)
{
    const TCausedWriteScope closing = ClosingWrite();
    TKrYear year;
    qint32 id = 0;
    // The posting and the step row that makes the step done are one unit of work.
    Core().InTransaction([&] {
        LockYear(AYearId);
        TKrTurnovers turnovers;
        const TKrClosingStatus status = RequireStepReady(AYearId, kcsIncomeTax, turnovers);
        year = status.Year;
        // Rounded before the comparison, so a fraction below the rounding does not lead to a
        // document.
        const Currency amount = RoundAmount(AAmount);
        const Currency zero;
        if (amount < zero)
            throw EKrError(QStringLiteral("Podatek dochodowy nie może być ujemny (strata - podatek 0,00)."));
        const TKrClosingSettings settings = GetSettings(year.CompanyId);
        const Currency booked = status.IncomeTax;
        // With equal amounts the two accounts are not even looked up, so the step can be completed
        // without them in the chart.
        if (amount != booked) {
            const TKrAccount tax = RequireAccount(year, settings.IncomeTaxAccount, QStringLiteral("podatek dochodowy"));
            const TKrAccount liability = RequireAccount(year, settings.TaxLiabilityAccount, QStringLiteral("zobowiązanie z tytułu podatku"));
            TKrDocument d = NewClosingDocument(year, Format(QStringLiteral("Podatek dochodowy za rok %s: %s (zaksięgowano wcześniej %s)"),
                                                            year.DisplayName(), FormatAmount(amount),
                                                            FormatAmount(booked)));
            const Currency delta = amount - booked;
            if (delta > zero) {
                d.AddEntry(ksDebit, tax.Id, delta, QStringLiteral("Podatek dochodowy"));
                d.AddEntry(ksCredit, liability.Id, delta, QStringLiteral("Podatek dochodowy"));
            } else {
                d.AddEntry(ksDebit, liability.Id, -delta, QStringLiteral("Korekta podatku dochodowego"));
                d.AddEntry(ksCredit, tax.Id, -delta, QStringLiteral("Korekta podatku dochodowego"));
            }
            id = PostClosingDocument(year, kcsIncomeTax, d, AUser);
        }
        // Written also when nothing was posted, for example with a tax of 0 and none booked.
        // UndoStep has to look for this row as well as for documents.
        SaveStepRow(AYearId, kcsIncomeTax, QString(), amount, AUser);
    });
    return id != 0 ? ReadPosted(year, kcsIncomeTax, id, AUser) : TKrDocument();
}

// Moves whatever stands under the income tax account onto the result account as one net entry,
// completing the result started by ExecuteResultTransfer.
TKrDocument TKrYearClosingRepository::ExecuteTaxTransfer(qint32 AYearId, const QString& AUser)
{
    return RunDocumentStep(
        AYearId, kcsTaxTransfer,
        [&](const TKrClosingStatus& AStatus, const TKrTurnovers& ATurnovers) {
            const TKrYear& year = AStatus.Year;
            const TKrClosingSettings settings = GetSettings(year.CompanyId);
            const TKrAccount target = RequireAccount(year, settings.ResultAccount, QStringLiteral("wynik finansowy"));
            TKrDocument d = BuildTransferDocument(
                year, ATurnovers, [&](const TKrTurnover& T) { return AccountIsUnder(T.AccountNumber, settings.IncomeTaxAccount); },
                target.Id, QStringLiteral("Przeksięgowanie podatku dochodowego na wynik finansowy"), false);
            if (d.Entries.isEmpty())
                throw EKrError(Format(QStringLiteral("Konto %s nie ma salda - nie ma czego przeksięgować."), settings.IncomeTaxAccount));
            return d;
        },
        AUser);
}

// Reverses the step's documents by stornos and then removes its registrations and row, so the step
// counts as not done. The original documents stay in the books. The result may be 0: an income tax
// step that posted nothing has only a row to delete.
int TKrYearClosingRepository::UndoStep(qint32 AYearId, TKrClosingStep AStep, const QString& AUser)
{
    const TCausedWriteScope closing = ClosingWrite();
    if (KrClosingStepKindOf(AStep) != kckDocument)
        throw EKrError(KrClsStepText(QStringLiteral("Krok „%s” nie tworzy dokumentów."), AStep));
    TKrYear year;
    int count = 0;
    Core().InTransaction([&] {
        LockYear(AYearId);
        // Read under the lock, so a closing finished by another workstation in the meantime is
        // seen here.
        year = LoadYear(AYearId);
        if (year.IsClosed())
            throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty - najpierw go otwórz."), year.DisplayName()));
        TKrClosingStepState row;
        // Steps are undone from the last to the first, since a later transfer was computed from
        // the balances this one left. The loop relies on the enum values following the order of
        // the work, with kcsTaxTransfer as the last one examined. Income tax is also checked by
        // its row, because it may have been done without a document.
        for (int i = static_cast<int>(AStep) + 1; i <= static_cast<int>(kcsTaxTransfer); ++i) {
            const auto later = static_cast<TKrClosingStep>(i);
            if (!StepDocumentIds(AYearId, later).isEmpty() || (later == kcsIncomeTax && LoadStepRow(AYearId, later, row)))
                throw EKrError(KrClsStepText(QStringLiteral("Najpierw cofnij krok „%s”."), later));
        }
        const QList<qint32> documents = StepDocumentIds(AYearId, AStep);
        if (documents.isEmpty() && !LoadStepRow(AYearId, AStep, row))
            throw EKrError(KrClsStepText(QStringLiteral("Krok „%s” nie ma dokumentów do cofnięcia."), AStep));
        // Documents that already have a storno, recognised by CorrectedDocumentId pointing back at
        // them; a second storno would reverse the amounts twice.
        QSet<qint32> reversed;
        for (const TKrDocument& d : FJournals->FindDocumentsBySource(year.CompanyId, kskClosing, year.Id))
            if (d.CorrectedDocumentId != 0)
                reversed.insert(d.CorrectedDocumentId);
        for (auto it = documents.crbegin(); it != documents.crend(); ++it) {
            if (reversed.contains(*it))
                continue;
            // Dated at the year's end, like the document it reverses, so both fall in the same
            // year.
            const TKrDocument storno = FJournals->Storno(*it, krkRed, AUser, DateOf(year.DateTo));
            FJournals->Approve(storno.Id, AUser);
            ++count;
        }
        DeleteStepDocuments(AYearId, AStep);
        DeleteStepRow(AYearId, AStep);
    });
    LogInfoFmt(QStringLiteral("Księgi rachunkowe: zamknięcie roku %s (firma id %d) - cofnięto krok „%s” (storna: %d), %s."), year.DisplayName(),
               year.CompanyId, KrClosingStepCaption(AStep), count, AUser);
    return count;
}
