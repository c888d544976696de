/*
 * Picks one counterparty's items out of a settlement list and turns them into a printable letter.
 * The items fill one table, while their outstanding amounts are summed per currency in two maps,
 * receivable and payable. The union of the map keys then yields one total row and one sentence per
 * currency, and the closing text and the return form are appended to the same notes string.
 * Nothing is kept between calls.
 */
#include "finance/settlements/uBalanceConfirmation.h"

#include "db/uCompany.h"
#include "platform/rtl/Format.h"

#include <QMap>
#include <algorithm>

namespace {

const QString ConfirmationCrLf = QStringLiteral("\r\n");

} // namespace

// The result keeps the order of the input and may be empty, which BalanceConfirmationDocument
// rejects with an exception.
TSettlementItems ConfirmationItemsOf(const TSettlementItems& AItems, const QString& ATaxId, const QString& AName)
{
    const QString key = SettlementTaxKey(ATaxId);
    TSettlementItems result;
    for (const TSettlementItem& item : AItems) {
        const QString own = SettlementTaxKey(item.TaxId);
        // Once a key is given the name no longer counts: an item with the same name but no tax
        // identifier is left out. Without a key, an item that has an identifier is left out even
        // if its name matches, so it cannot land in the letter of a namesake.
        const bool belongs = !key.isEmpty() ? own == key : own.isEmpty() && item.Counterparty.compare(AName, Qt::CaseInsensitive) == 0;
        if (belongs)
            result.append(item);
    }
    return result;
}

TPrintDocument BalanceConfirmationDocument(const TSettlementItems& AItems, const TCompany& ACompany, const QString& ACounterparty,
                                           const QString& ACounterpartyTaxId, TDateTime ADay, const QString& ABankAccount,
                                           const QString& ANumber)
{
    if (AItems.isEmpty())
        throw EBalanceConfirmationError(Format(QStringLiteral("%s nie ma nierozliczonych faktur na dzień %s."), ACounterparty, PrintDate(ADay)));
    const QString number = ANumber.trimmed();
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Potwierdzenie salda") + (number.isEmpty() ? QString() : QStringLiteral(" nr ") + number),
                                              QStringLiteral("na dzień ") + PrintDate(ADay), false);
    // One surplus is enough to change both the section heading and the closing sentence about
    // negative amounts.
    const bool surplus = std::any_of(AItems.begin(), AItems.end(), [](const TSettlementItem& i) { return i.Surplus; });
    TPrintSection s = TPrintSection::Make(surplus ? QStringLiteral("Nierozliczone faktury i nadpłaty") : QStringLiteral("Nierozliczone faktury"));
    s.AddPair(QStringLiteral("Wystawca"), ACompany.Name.trimmed().isEmpty() ? ACompany.ShortName : ACompany.Name);
    // Trimming after the join removes the space left over when either address line is empty.
    const QString address = (ACompany.AddressLine1 + QLatin1Char(' ') + ACompany.AddressLine2).trimmed();
    if (!address.isEmpty())
        s.AddPair(QStringLiteral("Adres"), address);
    s.AddPair(QStringLiteral("NIP"), ACompany.NipText());
    s.AddPair(QStringLiteral("Kontrahent"), ACounterparty);
    if (!ACounterpartyTaxId.trimmed().isEmpty())
        s.AddPair(QStringLiteral("NIP kontrahenta"), ACounterpartyTaxId);
    s.AddColumn(QStringLiteral("Rodzaj"), 13, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Dokument"), 18, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Data"), 11, TPrintAlign::paCenter);
    s.AddColumn(QStringLiteral("Termin"), 11, TPrintAlign::paCenter);
    s.AddColumn(QStringLiteral("Kwota"), 14, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Pozostało"), 14, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Waluta"), 7, TPrintAlign::paCenter);
    // Outstanding amounts are added with their sign, and a surplus goes to the side it belongs to.
    // A receivable of 1000.00 and a receivable surplus of -200.00 in one currency give 800.00.
    QMap<QString, Currency> receivable;
    QMap<QString, Currency> payable;
    for (const TSettlementItem& i : AItems) {
        const bool isReceivable = i.Side == TSettlementSide::ssReceivable;
        // The surplus test comes first, so a surplus on either side is labelled as such; its side
        // still decides which map it is added to.
        s.AddRow({i.Surplus ? QStringLiteral("nadpłata") : isReceivable ? QStringLiteral("należność") : QStringLiteral("zobowiązanie"), i.Number,
                  PrintDate(i.IssueDate), i.DueDate > 0 ? PrintDate(i.DueDate) : QString(), PrintAmount(i.Gross), PrintAmount(i.Outstanding),
                  i.CurrencyCode});
        (isReceivable ? receivable : payable)[i.CurrencyCode] += i.Outstanding;
    }
    // QMap keeps its keys in ordinal order: the union of both sides, ascending.
    QMap<QString, bool> codes;
    for (auto it = receivable.cbegin(); it != receivable.cend(); ++it)
        codes.insert(it.key(), true);
    for (auto it = payable.cbegin(); it != payable.cend(); ++it)
        codes.insert(it.key(), true);
    QString notes;
    for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
        const QString& code = it.key();
        // value() gives a zero amount for a currency found on one side only, and unlike operator[]
        // it adds no entry to the map.
        const Currency r = receivable.value(code);
        const Currency p = payable.value(code);
        const Currency net = r - p;
        s.AddTotal({QStringLiteral("Saldo ") + code, QString(), QString(), QString(), QStringLiteral("należności ") + PrintAmount(r),
                    QStringLiteral("zobowiązania ") + PrintAmount(p), PrintAmount(net)});
        // The total row shows the signed balance, while the sentence shows the absolute amount and
        // leaves the sign to this wording. Receivables of 300.00 against payables of 450.00 give
        // -150.00 in the row and 150.00 in the counterparty's favour in the sentence.
        const QString direction = net > Currency()   ? QStringLiteral("na naszą korzyść")
                                  : net < Currency() ? QStringLiteral("na Państwa korzyść")
                                                     : QStringLiteral("zerowe");
        notes += Format(QStringLiteral("Saldo w %s: %s (%s)."), code, PrintAmount(net.Abs()), direction) + ConfirmationCrLf;
    }
    notes += QStringLiteral("Według naszych ksiąg na dzień ") + PrintDate(ADay) + QStringLiteral(" powyższe faktury ")
             + (surplus ? QStringLiteral("i nadpłaty (kwoty ujemne) ") : QString())
             + QStringLiteral("nie zostały rozliczone. Prosimy o potwierdzenie zgodności salda albo podanie przyczyn niezgodności i odesłanie ")
             + QStringLiteral("podpisanego potwierdzenia w ciągu 14 dni.");
    const QString account = ABankAccount.trimmed();
    if (!account.isEmpty())
        notes += QStringLiteral(" Wpłaty prosimy kierować na rachunek ") + account + QLatin1Char('.');
    // Each entry is written after a line break, so the empty first entry ends the paragraph above
    // and leaves one blank line before the signature dots.
    const QStringList form = {QString(),
                              QString(46, QLatin1Char('.')),
                              QStringLiteral("podpis wystawcy"),
                              QString(),
                              QString(100, QLatin1Char('-')),
                              QStringLiteral("Wypełnia kontrahent:"),
                              QStringLiteral("[  ] Potwierdzamy zgodność salda na dzień ") + PrintDate(ADay) + QLatin1Char('.'),
                              QStringLiteral("[  ] Nie potwierdzamy salda - przyczyny niezgodności: ") + QString(42, QLatin1Char('.')),
                              QString(),
                              QString(46, QLatin1Char('.')),
                              QStringLiteral("data, pieczęć i podpis kontrahenta")};
    for (const QString& line : form)
        notes += ConfirmationCrLf + line;
    s.Notes = notes;
    AddPrintSection(doc, s);
    return doc;
}
