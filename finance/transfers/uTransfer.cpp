/*
 * Prepares, checks and words domestic bank transfers and the company accounts that pay them.
 * InitTransfer gives a blank draft, ApplyTransferRecipient fills in the other party, and
 * NormalizeTransfer brings the fields to one form and empties those the transfer's kind does not
 * use. ValidateTransfer normalises a copy of its own and reports the first failing field, so a
 * caller that needs the cleaned values must call NormalizeTransfer itself. BankTitle composes the
 * title by kind, and the remaining helpers convert codes, add up lists and format or wrap text.
 */
#include "finance/transfers/uTransfer.h"
#include "contractors/uWhiteList.h"
#include "platform/rtl/Format.h"

#include <QLocale>
#include <algorithm>

namespace {

const Currency kWhiteListThreshold = Currency::FromInt(15000);
// The raw value counts ten-thousandths of a zloty, so the last two zeros are below one grosz.
const Currency kMaxTransferAmount = Currency::FromRaw(99999999999900LL); // 9 999 999 999.99

// Control characters (below U+0020 and U+007F) become blanks, so no text can break a bank file's line.
QString TransferBlankControls(const QString& AText)
{
    // Each character is replaced one for one, so the text keeps its length and the words around a
    // line break stay apart.
    QString r = AText;
    for (QChar& c : r)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return r;
}

// Blanking comes first so that control characters which are not whitespace are also trimmed from
// the ends.
QString TransferCleanText(const QString& AText) { return TransferBlankControls(AText).trimmed(); }

QString TransferCleanUpper(const QString& AText) { return TransferCleanText(AText).toUpper(); }

TTransferValidationResult TransferInvalid(TTransferField AField, const QString& AMessage) { return {AField, AMessage}; }

} // namespace

// Company accounts ---------------------------------------------------------------------------------------

void NewCompanyAccount(TCompanyBankAccount& AAccount, int ACompanyId)
{
    // Assigning a fresh object clears whatever the caller's variable held, the Id included, before
    // the defaults are set.
    AAccount = TCompanyBankAccount();
    AAccount.CompanyId = ACompanyId;
    AAccount.CurrencyCode = QStringLiteral("PLN");
    AAccount.Active = true;
}

TCompanyBankAccount NormalizeCompanyAccount(const TCompanyBankAccount& AAccount)
{
    TCompanyBankAccount r = AAccount;
    r.Name = AAccount.Name.trimmed();
    r.AccountNumber = NormalizeWhiteListAccount(AAccount.AccountNumber);
    r.CurrencyCode = AAccount.CurrencyCode.trimmed().toUpper();
    // Tested after trimming, so a code made of blanks also becomes PLN.
    if (r.CurrencyCode.isEmpty())
        r.CurrencyCode = QStringLiteral("PLN");
    return r;
}

QString TCompanyBankAccount::Validate() const
{
    // The checks see the normalised copy and the object itself stays as it was. Spaces in the
    // number or a lower-case currency therefore do not fail, but they remain in the fields until
    // the caller normalises them. The first failed check decides the message, and an empty string
    // means the account is valid.
    const TCompanyBankAccount n = NormalizeCompanyAccount(*this);
    if (n.CompanyId == 0)
        return QStringLiteral("Rachunek musi należeć do firmy.");
    if (!IsValidNrbChecksum(n.AccountNumber))
        return QStringLiteral("Podaj polski numer rachunku NRB (26 cyfr) z poprawną sumą kontrolną.");
    // Only the length is limited; an account without a description is valid and DisplayText then
    // shows the number alone.
    if (n.Name.size() > 100)
        return QStringLiteral("Opis rachunku może mieć najwyżej 100 znaków.");
    if (n.CurrencyCode.size() != 3 || n.CurrencyCode[0] < u'A' || n.CurrencyCode[0] > u'Z')
        return QStringLiteral("Podaj kod waluty ISO 4217, np. PLN.");
    return {};
}

QString TCompanyBankAccount::DisplayText() const
{
    const QString number = FormatNrb(NormalizeWhiteListAccount(AccountNumber));
    const QString name = Name.trimmed();
    QString r = name.isEmpty() ? number : name + QStringLiteral(" - ") + number;
    // The currency is added only when it differs from PLN, as in "Name - number (EUR)".
    if (!CurrencyCode.isEmpty() && CurrencyCode != QLatin1String("PLN"))
        r += QStringLiteral(" (") + CurrencyCode + u')';
    return r;
}

void AddCompanyAccount(TCompanyBankAccountList& AList, const TCompanyBankAccount& AAccount) { AList.push_back(AAccount); }

int IndexOfCompanyAccount(const TCompanyBankAccountList& AList, int AId)
{
    // Returns the position of the first match, or -1, which the caller must test before using it
    // as an index.
    for (size_t i = 0; i < AList.size(); ++i)
        if (AList[i].Id == AId)
            return static_cast<int>(i);
    return -1;
}

// Codes and texts ----------------------------------------------------------------------------------------

int TransferKindCode(TTransferKind AKind) { return static_cast<int>(AKind) + 1; }
// Codes of kinds and statuses are the enumerator's position plus one, while white list codes start
// at zero. TransferStatusOfKey compares the status codes with the "stan" column, so reordering the
// enumerators or inserting one in the middle would change the meaning of rows already stored.
int TransferStatusCode(TTransferStatus AStatus) { return static_cast<int>(AStatus) + 1; }
int TransferWhiteListCode(TTransferWhiteListStatus AStatus) { return static_cast<int>(AStatus); }

TTransferKind TransferKindFromCode(int ACode)
{
    // The range is checked before the cast, because casting any other number would give a value
    // that no switch below handles. Code 1 becomes the enumerator at position 0. The bounds must
    // grow together with the enum.
    if (ACode < 1 || ACode > 3)
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany rodzaj przelewu: %d."), ACode));
    return static_cast<TTransferKind>(ACode - 1);
}

TTransferStatus TransferStatusFromCode(int ACode)
{
    if (ACode < 1 || ACode > 4)
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany stan przelewu: %d."), ACode));
    return static_cast<TTransferStatus>(ACode - 1);
}

TTransferWhiteListStatus TransferWhiteListFromCode(int ACode)
{
    // Zero is a valid code here, unlike in the two functions above, so nothing is subtracted.
    if (ACode < 0 || ACode > 3)
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany status białej listy przelewu: %d."), ACode));
    return static_cast<TTransferWhiteListStatus>(ACode);
}

QString TransferKindText(TTransferKind AKind)
{
    switch (AKind) {
    case TTransferKind::tkStandard: return QStringLiteral("Przelew zwykły");
    case TTransferKind::tkSplitPayment: return QStringLiteral("Podzielona płatność (MPP)");
    case TTransferKind::tkTax: return QStringLiteral("Przelew podatkowy (US)");
    }
    // Reached only by a value outside the enum, such as a bad cast. The switch has no default,
    // which lets a compiler warn when a new enumerator lacks a text.
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany rodzaj przelewu: %d."), static_cast<int>(AKind) + 1));
}

QString TransferStatusText(TTransferStatus AStatus)
{
    switch (AStatus) {
    case TTransferStatus::tsDraft: return QStringLiteral("roboczy");
    case TTransferStatus::tsApproved: return QStringLiteral("do wysłania");
    case TTransferStatus::tsExported: return QStringLiteral("wyeksportowany");
    case TTransferStatus::tsCancelled: return QStringLiteral("anulowany");
    }
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany stan przelewu: %d."), static_cast<int>(AStatus) + 1));
}

QString TransferWhiteListText(TTransferWhiteListStatus AStatus)
{
    switch (AStatus) {
    case TTransferWhiteListStatus::twsNotRequired: return QStringLiteral("nie dotyczy");
    case TTransferWhiteListStatus::twsNotChecked: return QStringLiteral("nie sprawdzono");
    case TTransferWhiteListStatus::twsListed: return QStringLiteral("rachunek na wykazie");
    case TTransferWhiteListStatus::twsNotListed: return QStringLiteral("rachunek spoza wykazu");
    }
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany status białej listy przelewu: %d."), static_cast<int>(AStatus)));
}

QString TransferKindClassification(TTransferKind AKind)
{
    switch (AKind) {
    case TTransferKind::tkStandard: return QStringLiteral("51");
    case TTransferKind::tkSplitPayment: return QStringLiteral("53");
    case TTransferKind::tkTax: return QStringLiteral("71");
    }
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany rodzaj przelewu: %d."), static_cast<int>(AKind) + 1));
}

bool IsEditableTransferStatus(TTransferStatus AStatus)
{
    // Once exported or cancelled, a transfer is closed to editing; CanEdit relies on this test.
    return AStatus == TTransferStatus::tsDraft || AStatus == TTransferStatus::tsApproved;
}

QStringList TaxIdentifierTypes()
{
    // The order is tied to the texts in TaxIdentifierTypeText, which are looked up by position in
    // this list. A new type must be added at the same place in both.
    return {QStringLiteral("N"), QStringLiteral("R"), QStringLiteral("P"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
}

// A lower-case "n" is refused here; NormalizeTransfer upper-cases the type before ValidateTransfer
// asks.
bool IsTaxIdentifierType(const QString& ACode) { return TaxIdentifierTypes().contains(ACode, Qt::CaseSensitive); }

QString TaxIdentifierTypeText(const QString& ACode)
{
    static const QStringList texts = {QStringLiteral("N - NIP"),          QStringLiteral("R - REGON"),
                                      QStringLiteral("P - PESEL"),        QStringLiteral("1 - dowód osobisty"),
                                      QStringLiteral("2 - paszport"),     QStringLiteral("3 - inny dokument tożsamości")};
    const int i = static_cast<int>(TaxIdentifierTypes().indexOf(ACode));
    // An unknown code is shown as it is instead of failing, since this text is for display.
    return i >= 0 ? texts[i] : ACode;
}

// Transfers ----------------------------------------------------------------------------------------------

void InitTransfer(TTransfer& ATransfer, int ACompanyId, TDateTime ADate)
{
    // Everything from an earlier use of the variable is dropped, documents and amounts included.
    ATransfer = TTransfer();
    ATransfer.CompanyId = ACompanyId;
    ATransfer.Kind = TTransferKind::tkStandard;
    ATransfer.Status = TTransferStatus::tsDraft;
    ATransfer.CurrencyCode = QStringLiteral("PLN");
    ATransfer.ExecutionDate = DateOf(ADate);
    // The type is preset although a standard transfer does not use it, so a draft switched to a
    // tax transfer starts with the NIP. Normalising while the kind is still standard clears it.
    ATransfer.TaxIdentifierType = QStringLiteral("N");
    ATransfer.WhiteListStatus = TTransferWhiteListStatus::twsNotRequired;
}

TTransfer NormalizeTransfer(const TTransfer& ATransfer)
{
    // All changes go to a copy. The fields are cleaned first and the kind-dependent clearing comes
    // last, so the result holds only what that kind of transfer uses.
    TTransfer t = ATransfer;
    t.PayerAccount = NormalizeWhiteListAccount(ATransfer.PayerAccount);
    t.RecipientAccount = NormalizeWhiteListAccount(ATransfer.RecipientAccount);
    t.RecipientNip = NormalizeWhiteListNip(ATransfer.RecipientNip);
    t.RecipientName = TransferCleanText(ATransfer.RecipientName);
    t.RecipientAddress1 = TransferCleanText(ATransfer.RecipientAddress1);
    t.RecipientAddress2 = TransferCleanText(ATransfer.RecipientAddress2);
    t.Title = TransferCleanText(ATransfer.Title);
    t.InvoiceNumber = TransferCleanText(ATransfer.InvoiceNumber);
    t.TaxObligationId = TransferCleanText(ATransfer.TaxObligationId);
    t.Notes = TransferCleanText(ATransfer.Notes);
    t.CurrencyCode = TransferCleanUpper(ATransfer.CurrencyCode);
    if (t.CurrencyCode.isEmpty())
        t.CurrencyCode = QStringLiteral("PLN");
    // The time of day is cut off, leaving a whole day.
    t.ExecutionDate = DateOf(ATransfer.ExecutionDate);
    t.TaxIdentifierType = TransferCleanUpper(ATransfer.TaxIdentifierType);
    t.TaxPeriod = TransferCleanUpper(ATransfer.TaxPeriod);
    t.TaxForm = TransferCleanUpper(ATransfer.TaxForm);
    t.CollectiveId = TransferCleanUpper(ATransfer.CollectiveId);
    // Blanks and dashes inside the identifier go as well, so "AB-12 34" becomes "AB1234" and the
    // length and checksum tests see only its characters.
    t.TaxIdentifier = TransferCleanUpper(ATransfer.TaxIdentifier).remove(u' ').remove(u'-');
    // These two are only stripped of control characters; blanks at their ends are kept.
    t.WhiteListEvidence = TransferBlankControls(ATransfer.WhiteListEvidence);
    t.CreatedBy = TransferBlankControls(ATransfer.CreatedBy);
    const bool split = t.Kind == TTransferKind::tkSplitPayment;
    for (TTransferDocument& d : t.Documents) {
        d.Number = TransferCleanText(d.Number);
        d.KsefNumber = TransferCleanUpper(d.KsefNumber);
        // VAT per document has a meaning only in a split payment; clearing it keeps a leftover
        // from an earlier kind out of the result.
        if (!split)
            d.VatAmount = Currency();
    }
    // With a single document the transfer's amount wins: paying 100.00 towards an invoice entered
    // as 250.00 leaves 100.00 on the document. With several there is no telling how to divide a
    // difference, so their amounts stay and ValidateTransfer compares the sum.
    if (t.Documents.size() == 1) {
        t.Documents[0].Amount = t.Amount;
        if (split)
            t.Documents[0].VatAmount = t.VatAmount;
    }
    if (!split) {
        t.InvoiceNumber.clear();
        t.VatAmount = Currency();
    }
    // The two branches are opposites: a tax transfer pays no invoices and loses its documents and
    // collective identifier, while the other kinds lose all the tax fields. Changing the kind and
    // normalising therefore discards the data of the former kind for good.
    if (t.Kind == TTransferKind::tkTax) {
        t.CollectiveId.clear();
        t.Documents.clear();
    } else {
        t.TaxIdentifierType.clear();
        t.TaxIdentifier.clear();
        t.TaxPeriod.clear();
        t.TaxForm.clear();
        t.TaxObligationId.clear();
    }
    return t;
}

TTransferValidationResult ValidateTransfer(const TTransfer& ATransfer)
{
    using F = TTransferField;
    // From here on only the copy is read, so the comparisons below may assume trimmed texts,
    // upper-case codes and cleared foreign fields. Checks common to all kinds come first, then
    // those of the kind, and the length of the composed title last.
    const TTransfer t = NormalizeTransfer(ATransfer);
    if (!IsValidNrbChecksum(t.PayerAccount))
        return TransferInvalid(F::tfPayerAccount, QStringLiteral("Wybierz rachunek firmy, z którego ma być wykonany przelew."));
    if (t.RecipientName.isEmpty())
        return TransferInvalid(F::tfRecipientName, QStringLiteral("Podaj nazwę odbiorcy."));
    if (t.RecipientName.size() > TransferNameMaxLength)
        return TransferInvalid(F::tfRecipientName, Format(QStringLiteral("Nazwa odbiorcy może mieć najwyżej %d znaków (2 wiersze po %d)."),
                                                          TransferNameMaxLength, TransferLineLength));
    if (t.RecipientAddress1.size() > TransferLineLength || t.RecipientAddress2.size() > TransferLineLength)
        return TransferInvalid(F::tfRecipientAddress,
                               Format(QStringLiteral("Wiersz adresu odbiorcy może mieć najwyżej %d znaków."), TransferLineLength));
    if (!IsValidNrbChecksum(t.RecipientAccount))
        return TransferInvalid(F::tfRecipientAccount,
                               QStringLiteral("Podaj polski numer rachunku odbiorcy NRB (26 cyfr) z poprawną sumą kontrolną."));
    // Plain equality is enough because both numbers went through the same normalisation.
    if (t.RecipientAccount == t.PayerAccount)
        return TransferInvalid(F::tfRecipientAccount, QStringLiteral("Rachunek odbiorcy jest taki sam jak rachunek firmy."));
    // The NIP is optional at this point; a split payment demands it further down.
    if (!t.RecipientNip.isEmpty() && !IsValidNipChecksum(t.RecipientNip))
        return TransferInvalid(F::tfRecipientNip, QStringLiteral("Nieprawidłowy NIP odbiorcy."));
    if (t.Amount <= Currency())
        return TransferInvalid(F::tfAmount, QStringLiteral("Podaj kwotę przelewu większą od zera."));
    if (t.Amount > kMaxTransferAmount)
        return TransferInvalid(F::tfAmount, QStringLiteral("Kwota przelewu jest za duża."));
    if (t.CurrencyCode != QLatin1String("PLN"))
        return TransferInvalid(F::tfCurrency, QStringLiteral("Przelew krajowy wykonuje się w złotych (PLN)."));
    if (t.ExecutionDate <= 0)
        return TransferInvalid(F::tfExecutionDate, QStringLiteral("Podaj datę realizacji przelewu."));
    // One document needs no test, as normalising has already given it the transfer's amount, and a
    // transfer without documents has nothing to compare. Two invoices of 100.00 and 50.00 require
    // exactly 150.00.
    if (t.Documents.size() > 1 && DocumentsTotal(t.Documents) != t.Amount)
        return TransferInvalid(F::tfAmount,
                               Format(QStringLiteral("Kwota przelewu za kilka faktur (%s) musi być równa sumie kwot faktur (%s) - "
                                                     "inną kwotę zapłać przelewem za jedną fakturę."),
                                      FormatTransferAmount(t.Amount), FormatTransferAmount(DocumentsTotal(t.Documents))));
    if (t.CollectiveId.size() > TransferLineLength)
        return TransferInvalid(F::tfTitle,
                               Format(QStringLiteral("Identyfikator zbiorczy KSeF może mieć najwyżej %d znaków."), TransferLineLength));
    switch (t.Kind) {
    case TTransferKind::tkStandard:
        if (t.Title.isEmpty())
            return TransferInvalid(F::tfTitle, QStringLiteral("Podaj tytuł przelewu."));
        // Case is ignored because the identifier was upper-cased by normalising while the title
        // kept its letters. Text may follow the identifier.
        if (!t.CollectiveId.isEmpty() && !t.Title.startsWith(t.CollectiveId, Qt::CaseInsensitive))
            return TransferInvalid(F::tfTitle,
                                   Format(QStringLiteral("Tytuł przelewu za kilka faktur z KSeF musi zaczynać się od identyfikatora "
                                                         "zbiorczego KSeF %s."),
                                          t.CollectiveId));
        break;
    case TTransferKind::tkSplitPayment:
        // Tested ahead of the empty-number check below, so that a blank field gets the message
        // naming the identifier it must hold. Here the whole number has to match, not just its
        // beginning.
        if (!t.CollectiveId.isEmpty() && t.InvoiceNumber.compare(t.CollectiveId, Qt::CaseInsensitive) != 0)
            return TransferInvalid(F::tfInvoiceNumber,
                                   Format(QStringLiteral("W podzielonej płatności za kilka faktur z KSeF pole INV musi zawierać "
                                                         "identyfikator zbiorczy KSeF %s."),
                                          t.CollectiveId));
        if (!IsValidNipChecksum(t.RecipientNip))
            return TransferInvalid(F::tfRecipientNip, QStringLiteral("Podzielona płatność wymaga NIP dostawcy (odbiorcy przelewu)."));
        if (t.InvoiceNumber.isEmpty())
            return TransferInvalid(F::tfInvoiceNumber, QStringLiteral("Podaj numer KSeF faktury albo numer faktury spoza KSeF (INV)."));
        if (t.InvoiceNumber.size() > TransferLineLength)
            return TransferInvalid(F::tfInvoiceNumber,
                                   Format(QStringLiteral("Numer KSeF / faktury może mieć najwyżej %d znaków."), TransferLineLength));
        if (t.VatAmount <= Currency())
            return TransferInvalid(F::tfVatAmount, QStringLiteral("Podaj kwotę VAT większą od zera."));
        // Equal amounts are allowed, so a transfer may consist of VAT alone.
        if (t.VatAmount > t.Amount)
            return TransferInvalid(F::tfVatAmount, QStringLiteral("Kwota VAT nie może być większa od kwoty przelewu."));
        break;
    case TTransferKind::tkTax:
        if (!IsTaxIdentifierType(t.TaxIdentifierType))
            return TransferInvalid(F::tfTaxIdentifier, QStringLiteral("Wybierz typ identyfikatora zobowiązanego."));
        if (t.TaxIdentifier.isEmpty())
            return TransferInvalid(F::tfTaxIdentifier, QStringLiteral("Podaj identyfikator zobowiązanego (np. NIP)."));
        // Only the NIP type is tested by checksum; the other types are limited by length alone.
        if (t.TaxIdentifierType == QLatin1String("N") && !IsValidNipChecksum(t.TaxIdentifier))
            return TransferInvalid(F::tfTaxIdentifier, QStringLiteral("Nieprawidłowy NIP zobowiązanego."));
        if (t.TaxIdentifier.size() > 14)
            return TransferInvalid(F::tfTaxIdentifier, QStringLiteral("Identyfikator może mieć najwyżej 14 znaków."));
        // The shortest form is a year such as "26R" with 3 characters; months and quarters from
        // TaxPeriodCode have 5. Only the length is tested, not the pattern.
        if (t.TaxPeriod.size() < 3 || t.TaxPeriod.size() > 7)
            return TransferInvalid(F::tfTaxPeriod, QStringLiteral("Podaj okres w formacie przelewu podatkowego, np. 26M10, 26K03, 26R."));
        if (t.TaxForm.isEmpty() || t.TaxForm.size() > 7)
            return TransferInvalid(F::tfTaxForm,
                                   QStringLiteral("Podaj symbol formularza lub płatności (do 7 znaków), np. VAT-7, PIT-5L, PPL."));
        break;
    }
    // The message fields share the limit with the description. For VAT 23.00 and the invoice
    // "FV1", "/VAT/23,00/IDC/", ten digits of the NIP and "/INV/FV1" already take 33 characters
    // before any "/TXT/". The copy is used, so the blanks trimmed from the fields are not counted.
    if (t.BankTitle().size() > TransferTitleMaxLength)
        return TransferInvalid(F::tfTitle,
                               Format(QStringLiteral("Tytuł przelewu (razem z polami komunikatu) może mieć najwyżej %d znaków - skróć opis."),
                                      TransferTitleMaxLength));
    return {};
}

bool TTransfer::CanEdit() const { return IsEditableTransferStatus(Status); }

QString TTransfer::BankTitle() const
{
    switch (Kind) {
    case TTransferKind::tkSplitPayment: return SplitPaymentTitle(*this);
    case TTransferKind::tkTax: return TaxTransferTitle(*this);
    case TTransferKind::tkStandard: break;
    }
    // The standard kind leaves the switch and uses the title alone, with no message fields.
    return Title.trimmed();
}

bool TTransfer::RequiresWhiteListCheck() const
{
    // The comparison is strict: 15 000.00 needs no check and 15 000.01 does. Case is ignored
    // because this may be asked of a transfer that has not been normalised, where the code can
    // still be "pln".
    return Kind != TTransferKind::tkTax && Amount > kWhiteListThreshold
           && CurrencyCode.compare(QLatin1String("PLN"), Qt::CaseInsensitive) == 0;
}

QString TTransfer::DisplayText() const
{
    // An empty currency is shown as PLN, the same default that NormalizeTransfer applies.
    QString r = FormatTransferAmount(Amount) + u' ' + (CurrencyCode.isEmpty() ? QStringLiteral("PLN") : CurrencyCode);
    const QString name = RecipientName.trimmed();
    if (!name.isEmpty())
        r += QStringLiteral(" - ") + name;
    return r;
}

QString FormatTransferAmount(Currency AAmount)
{
    // "#,##0.00": every three digits grouped with the Polish locale's separator (a no-break space). Qt's own
    // grouping of pl-PL leaves 1230 ungrouped and writes 1234567 as "1234 567", so the groups are made here,
    // from the integer grosze, and no amount goes through floating point.
    static const QLocale polish(QLocale::Polish, QLocale::Poland);
    // Rounding to two places comes before the division, so the last two digits of the raw value
    // are zero and dividing by 100 loses nothing.
    const std::int64_t grosze = AAmount.Round(2).Raw() / 100;
    // The sign is set aside and put back at the end. For -0.05 the whole part is 0, which cannot
    // carry a minus, yet the result must read "-0,05".
    const std::int64_t magnitude = grosze < 0 ? -grosze : grosze;
    const QString digits = QString::number(magnitude / 100);
    QString whole;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever the digits left are a multiple of three, except at the
        // start. In "1234567" that is before the 2 (6 left) and before the 5 (3 left), giving 1
        // 234 567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            whole += polish.groupSeparator();
        whole += digits.at(i);
    }
    // Padding to two digits keeps 5 grosze as "05" instead of "5".
    const QString r = whole + polish.decimalPoint() + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QChar(u'0'));
    return grosze < 0 ? QStringLiteral("-") + r : r;
}

void ApplyTransferRecipient(TTransfer& ATransfer, const TTransferRecipient& ARecipient)
{
    // Replaces all the recipient fields together, so nothing of a previous recipient remains.
    // Amount, title and documents are not touched.
    ATransfer.ContractorId = ARecipient.ContractorId;
    // Cut to the limits that ValidateTransfer enforces, so a long name or address from the
    // recipient's data does not block the transfer; the excess is lost.
    ATransfer.RecipientName = ARecipient.Name.trimmed().left(TransferNameMaxLength);
    ATransfer.RecipientAddress1 = ARecipient.Address1.trimmed().left(TransferLineLength);
    ATransfer.RecipientAddress2 = ARecipient.Address2.trimmed().left(TransferLineLength);
    ATransfer.RecipientNip = NormalizeWhiteListNip(ARecipient.Nip);
    ATransfer.RecipientAccount = NormalizeWhiteListAccount(ARecipient.AccountNumber);
}

TTransferDocument NewTransferDocument(int APurchaseId, const QString& ANumber, const QString& AKsefNumber, Currency AAmount,
                                      Currency AVatAmount)
{
    TTransferDocument d;
    d.PurchaseId = APurchaseId;
    d.Number = ANumber.trimmed();
    // Trimmed and upper-cased as NormalizeTransfer does, so a new document's number already
    // matches a normalised one.
    d.KsefNumber = AKsefNumber.trimmed().toUpper();
    d.Amount = AAmount;
    d.VatAmount = AVatAmount;
    return d;
}

Currency DocumentsTotal(const TTransferDocuments& ADocuments)
{
    // Starts at zero, which is also the total of an empty list.
    Currency total;
    for (const TTransferDocument& d : ADocuments)
        total += d.Amount;
    return total;
}

QString DocumentNumbers(const TTransferDocuments& ADocuments, const QString& ASeparator)
{
    QString r;
    for (const TTransferDocument& d : ADocuments) {
        // The separator is written before a number and only once there is text, so the result does
        // not begin or end with one when the numbers are filled in.
        if (!r.isEmpty())
            r += ASeparator;
        r += d.Number.trimmed();
    }
    return r;
}

void AddTransfer(TTransfers& AList, const TTransfer& ATransfer) { AList.push_back(ATransfer); }
void AddTransferDocument(TTransferDocuments& AList, const TTransferDocument& ADocument) { AList.push_back(ADocument); }
void AddTransferRecipient(TTransferRecipients& AList, const TTransferRecipient& ARecipient) { AList.push_back(ARecipient); }
void AddId(TTransferIds& AList, int AId) { AList.push_back(AId); }

int IndexOfTransfer(const TTransfers& AList, int AId)
{
    for (size_t i = 0; i < AList.size(); ++i)
        if (AList[i].Id == AId)
            return static_cast<int>(i);
    return -1;
}

Currency TransfersTotal(const TTransfers& AList)
{
    Currency total;
    // Adds every transfer in the list whatever its status or currency; the caller chooses which
    // ones belong in the sum.
    for (const TTransfer& t : AList)
        total += t.Amount;
    return total;
}

bool ContainsId(const TTransferIds& AList, int AId) { return std::find(AList.begin(), AList.end(), AId) != AList.end(); }

// The title's VAT field takes a comma as the decimal mark. FormatTransferAmount would not do here,
// as it puts separators between the thousands.
QString FormatSplitPaymentVat(Currency AAmount) { return AAmount.ToPlainString(2).replace(u'.', u','); }

QString SplitPaymentTitle(const TTransfer& ATransfer)
{
    // The order of the fields is fixed: VAT amount, supplier's NIP, invoice number. The values are
    // cleaned again here because the title can be asked for before normalising.
    QString r = QStringLiteral("/VAT/") + FormatSplitPaymentVat(ATransfer.VatAmount) + QStringLiteral("/IDC/")
                + NormalizeWhiteListNip(ATransfer.RecipientNip) + QStringLiteral("/INV/") + ATransfer.InvoiceNumber.trimmed();
    const QString title = ATransfer.Title.trimmed();
    // The "/TXT/" field is left out altogether when there is no description, instead of standing
    // empty at the end.
    if (!title.isEmpty())
        r += QStringLiteral("/TXT/") + title;
    return r;
}

QString TaxTransferTitle(const TTransfer& ATransfer)
{
    // The type stands directly before the identifier with nothing between them: type "3",
    // identifier "AB123", period "26M10" and form "VAT-7" give "/TI/3AB123/OKR/26M10/SFP/VAT-7".
    QString r = QStringLiteral("/TI/") + ATransfer.TaxIdentifierType.trimmed().toUpper() + ATransfer.TaxIdentifier.trimmed().toUpper()
                + QStringLiteral("/OKR/") + ATransfer.TaxPeriod.trimmed().toUpper() + QStringLiteral("/SFP/")
                + ATransfer.TaxForm.trimmed().toUpper();
    QString text = ATransfer.TaxObligationId.trimmed();
    if (!ATransfer.Title.trimmed().isEmpty())
        text += u' ' + ATransfer.Title.trimmed();
    // Removes the blank put before the title when there is no obligation identifier.
    text = text.trimmed();
    if (!text.isEmpty())
        r += QStringLiteral("/TXT/") + text;
    return r;
}

QStringList SplitTransferLines(const QString& AText, int AWidth)
{
    // A width below 1 falls back to the standard line length; with zero the loop below would cut
    // nothing off and not end.
    const int width = AWidth < 1 ? TransferLineLength : AWidth;
    QString text = AText;
    // All three kinds of line ending become "\n". The pair is replaced first so that it counts as
    // one break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList result;
    for (const QString& raw : text.split(u'\n')) {
        QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        while (line.size() > width) {
            // The search starts at position width, one past the last character that fits, so a
            // word ending exactly at the limit stays whole: "abcde fgh" at width 5 gives "abcde"
            // and "fgh".
            qsizetype cut = line.lastIndexOf(u' ', width);
            // Without a blank in reach the word itself is cut: "abcdefgh" at width 5 gives "abcde"
            // and "fgh". The cut is thus at least 1, so the line shrinks each time and the loop
            // ends.
            if (cut < 1)
                cut = width;
            QString part = line.left(cut);
            while (part.endsWith(u' '))
                part.chop(1);
            result << part;
            // The rest begins with the blank at the cut, if there was one. Removing it and any
            // that follow keeps the next line from starting with blanks.
            line = line.mid(cut);
            while (line.startsWith(u' '))
                line.remove(0, 1);
        }
        if (!line.isEmpty())
            result << line;
    }
    return result;
}

void AddTransferText(TTransferTexts& ATexts, const QString& AText) { ATexts.append(AText); }

// Joined with CR LF, an ending that SplitTransferLines takes apart again.
QString JoinTransferTexts(const TTransferTexts& ATexts) { return ATexts.join(QStringLiteral("\r\n")); }
