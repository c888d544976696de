/*
 * Turns a stored CIT-8 return into a print document, reading the return without changing it. A
 * header section carries the taxpayer's data, the state and the main amounts, then the form
 * definition sets the order of the parts and positions while the return's values decide which rows
 * appear. Each value passes through the amount formatting on its way into a row, and a part left
 * without rows is dropped.
 */
#include "ledger/cit/uKrCit8Print.h"

#include "platform/rtl/Format.h"

#include <QRegularExpression>

// The pattern runs before the conversion, so the currency parser never sees grouping spaces or a
// decimal comma: "1234.5", "-.5" and "12." go on to it, "1 234,50" and an empty text are refused
// with AAmount untouched.
bool KrCit8StoredAmount(const QString& AText, Currency& AAmount)
{
    static const QRegularExpression invariant(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString text = AText.trimmed();
    return invariant.match(text).hasMatch() && Currency::TryFromString(text, AAmount);
}

QString Cit8PrintValue(const TKrCit8Position& APosition, const QString& AValue)
{
    Currency amount;
    if (KrCit8IsAmountKind(APosition.Kind) && KrCit8StoredAmount(AValue, amount))
        return PrintAmount(amount);
    // An amount whose text does not parse also ends here, so odd data stays visible on paper
    // instead of turning into a zero.
    return AValue;
}

namespace {

// Joins the seat's address into one line: "Polna", "5", "2", "00-001" and "Warszawa" give "Polna
// 5/2, 00-001 Warszawa". Without a flat number the slash is left out too, and the final trim
// removes the leading space that a missing street leaves.
QString Cit8PrintAddress(const TKrCit8Values& AValues)
{
    auto value = [&AValues](const char* AKey) { return KrCit8ValueOf(AValues, QString::fromLatin1(AKey)).trimmed(); };
    QString text = value("Podmiot.Ulica") + QLatin1Char(' ') + value("Podmiot.NrDomu");
    const QString flat = value("Podmiot.NrLokalu");
    if (!flat.isEmpty())
        text += QLatin1Char('/') + flat;
    text += QStringLiteral(", ") + value("Podmiot.KodPocztowy") + QLatin1Char(' ') + value("Podmiot.Miejscowosc");
    return text.trimmed();
}

} // namespace

TPrintDocument Cit8PrintDocument(const TKrCit8Form& AForm, const TKrCit8Return& AReturn)
{
    const QString formName = AForm.Name.isEmpty() ? AReturn.FormName : AForm.Name;
    const QString name = KrCit8ValueOf(AReturn.Values, QStringLiteral("Podmiot.PelnaNazwa"));
    const QString nip = KrCit8ValueOf(AReturn.Values, QStringLiteral("Podmiot.NIP"));
    TPrintDocument doc = TPrintDocument::Make(
        Format(QStringLiteral("Zeznanie %s"), formName),
        Format(QStringLiteral("%s, NIP %s, rok podatkowy %s - %s"), name, nip, PrintDate(AReturn.DateFrom), PrintDate(AReturn.DateTo)), false);
    doc.Footer = QString::fromUtf8("Zeznanie CIT-8 - księgi rachunkowe");

    TPrintSection head = TPrintSection::Make(QStringLiteral("Dane zeznania"));
    head.AddPair(QString::fromUtf8("Cel złożenia"), KrCit8PurposeCaption(AReturn.Purpose));
    head.AddPair(QString::fromUtf8("Wzór"), formName);
    head.AddPair(QStringLiteral("Rok podatkowy"), PrintDate(AReturn.DateFrom) + QStringLiteral(" - ") + PrintDate(AReturn.DateTo));
    head.AddPair(QStringLiteral("Podatnik"), name);
    head.AddPair(QStringLiteral("NIP"), nip);
    head.AddPair(QStringLiteral("Adres siedziby"), Cit8PrintAddress(AReturn.Values));
    head.AddPair(QString::fromUtf8("Urząd skarbowy (kod)"), KrCit8ValueOf(AReturn.Values, QStringLiteral("Naglowek.KodUrzedu")));
    head.AddPair(QStringLiteral("Stan"), KrCit8StateCaption(AReturn.State));
    // The reference and the sending time get a row only when they are set; a SentAt of 0 counts as
    // no time.
    if (!AReturn.Reference.isEmpty())
        head.AddPair(QStringLiteral("Numer referencyjny"), AReturn.Reference);
    if (AReturn.SentAt != 0)
        head.AddPair(QString::fromUtf8("Wysłano"), PrintDateTime(AReturn.SentAt));
    head.AddPair(QString::fromUtf8("Podatek należny (poz. 148)"), PrintAmount(AReturn.TaxDue()));
    head.AddPair(QString::fromUtf8("Do zapłaty (poz. 259)"), PrintAmount(AReturn.TaxToPay()));
    head.AddPair(QString::fromUtf8("Nadpłata (poz. 260)"), PrintAmount(AReturn.Overpayment()));
    AddPrintSection(doc, head);

    // The note explains the bold rows wherever they may be, so every printed part carries it.
    const bool anyManual = !AReturn.Manual.isEmpty();
    for (const TKrCit8Part& part : AForm.Parts) {
        TPrintSection section = TPrintSection::Make(part.Caption);
        section.AddColumn(QStringLiteral("Poz."), 10, TPrintAlign::paLeft);
        section.AddColumn(QStringLiteral("Opis"), 70, TPrintAlign::paLeft);
        section.AddColumn(QString::fromUtf8("Wartość"), 20, TPrintAlign::paRight);
        for (const TKrCit8Position& position : part.Positions) {
            const QString key = KrCit8ValueKey(part.Code, position.Name);
            const int i = IndexOfKrCit8Value(AReturn.Values, key);
            // Presence of the key decides, not its text. A stored value whose key belongs to no
            // part of AForm is not printed at all.
            if (i < 0)
                continue;
            // The printed number is the name without its prefix, so "P_148" becomes "148"; a name
            // without "P_" is printed whole.
            QString number = position.Name;
            number.remove(QStringLiteral("P_"));
            section.AddRow({number, position.Caption, Cit8PrintValue(position, AReturn.Values[i].Value)}, AReturn.IsManual(key));
        }
        if (section.Rows.isEmpty())
            continue;
        if (anyManual)
            section.Notes = QString::fromUtf8("Wiersze pogrubione - wartości wpisane ręcznie.");
        AddPrintSection(doc, section);
    }
    return doc;
}
