/*
 * Decides which unpaid items get a payment reminder on a given day and turns message templates
 * into subject and body. TPaymentReminderPlanner::Build picks a stage for each item through
 * TryStageFor and leaves out stages the history shows as sent; ApplyTemplates then fills the texts
 * of each planned reminder. SentEntryFor makes the history entry that a later Build compares
 * against, which is how one stage goes out once for one due date. Settings are checked apart from
 * this path, by TryParseStageDays for typed days and SettingsError for the whole set. The template
 * check and the filler share one list of field names.
 */
#include "finance/settlements/uPaymentReminder.h"

#include "platform/rtl/Format.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

const QString CrLf = QStringLiteral("\r\n");

TDateTime ReminderWholeDay(TDateTime AValue) { return std::floor(AValue); }

int ReminderDayDiff(TDateTime ALater, TDateTime AEarlier)
{
    // Counts calendar days, not spans of 24 hours: from 23:00 to 01:00 the next day is 1. The
    // result is negative when ALater comes first, which TryStageFor relies on.
    return static_cast<int>(ReminderWholeDay(ALater) - ReminderWholeDay(AEarlier));
}

QString ReminderBodyText(TPaymentReminderStageKind AKind)
{
    const bool after = AKind == TPaymentReminderStageKind::rskAfterDue;
    // Fields that may have no value, such as the account, stand on lines of their own, because
    // FillTemplate drops the whole line of an empty field from a body.
    const QStringList lines{
        QStringLiteral("Dzień dobry,"),
        QString(),
        after ? QStringLiteral("uprzejmie informujemy, że termin płatności faktury {numer} z dnia {data} upłynął {termin} (dni po terminie: "
                               "{dni_po_terminie}).")
              : QStringLiteral("uprzejmie przypominamy, że termin płatności faktury {numer} z dnia {data} upływa {termin}."),
        after ? QStringLiteral("Do zapłaty pozostało: {pozostało} {waluta}.") : QStringLiteral("Kwota do zapłaty: {pozostało} {waluta}."),
        QStringLiteral("Numer rachunku: {rachunek}"),
        QString(),
        after ? QStringLiteral("Jeżeli należność została już uregulowana, prosimy uznać tę wiadomość za nieaktualną.")
              : QStringLiteral("Jeżeli płatność została już zlecona, prosimy uznać tę wiadomość za nieaktualną."),
        QString(),
        QStringLiteral("Pozdrawiamy"),
        QStringLiteral("{firma}"),
    };
    return lines.join(CrLf);
}

// The field of a reference's text ("{ Numer }" names numer); empty for none.
QString ReminderFieldKey(const QString& AReference)
{
    // Case and outer spaces don't matter, and the spelling without the Polish letter is accepted
    // for one field. The template check and the filler both resolve names here, so they agree on
    // what counts as a field.
    const QString key = AReference.trimmed().toLower();
    if (key == QStringLiteral("pozostalo"))
        return QStringLiteral("pozostało");
    for (const TPaymentReminderField& f : PaymentReminderFields())
        if (f.Name == key)
            return key;
    return {};
}

int CompareReminderText(const QString& A, const QString& B) { return QString::compare(A, B, Qt::CaseInsensitive); }

} // namespace

int StageKindToCode(TPaymentReminderStageKind AKind) { return AKind == TPaymentReminderStageKind::rskAfterDue ? 2 : 1; }

// Any code other than 2 reads as before due, so an unknown stored value doesn't fail.
TPaymentReminderStageKind StageKindFromCode(int ACode)
{
    return ACode == 2 ? TPaymentReminderStageKind::rskAfterDue : TPaymentReminderStageKind::rskBeforeDue;
}

bool SameStage(const TPaymentReminderStage& A, const TPaymentReminderStage& B) { return A.Kind == B.Kind && A.Days == B.Days; }

const QString& TPaymentReminderSettings::SubjectFor(TPaymentReminderStageKind AKind) const
{
    return AKind == TPaymentReminderStageKind::rskAfterDue ? SubjectAfter : SubjectBefore;
}

const QString& TPaymentReminderSettings::BodyFor(TPaymentReminderStageKind AKind) const
{
    return AKind == TPaymentReminderStageKind::rskAfterDue ? BodyAfter : BodyBefore;
}

QString DefaultReminderSubject(TPaymentReminderStageKind AKind)
{
    return AKind == TPaymentReminderStageKind::rskAfterDue ? QStringLiteral("Przypomnienie o zaległej płatności - faktura {numer}")
                                                           : QStringLiteral("Przypomnienie o terminie płatności - faktura {numer}");
}

QString DefaultReminderBody(TPaymentReminderStageKind AKind) { return ReminderBodyText(AKind); }

TPaymentReminderSettings DefaultReminderSettings()
{
    TPaymentReminderSettings s;
    // Sending starts switched off, yet both templates are filled in: SettingsError checks the
    // template of each stage in use whether or not Enabled is set.
    s.Enabled = false;
    s.BeforeDue = true;
    s.DaysBeforeDue = 3;
    s.AfterDueDays = {7, 14};
    s.SubjectBefore = DefaultReminderSubject(TPaymentReminderStageKind::rskBeforeDue);
    s.BodyBefore = DefaultReminderBody(TPaymentReminderStageKind::rskBeforeDue);
    s.SubjectAfter = DefaultReminderSubject(TPaymentReminderStageKind::rskAfterDue);
    s.BodyAfter = DefaultReminderBody(TPaymentReminderStageKind::rskAfterDue);
    s.AttachInvoicePdf = false;
    return s;
}

QString TPaymentReminderItem::Currency() const
{
    const QString code = CurrencyCode.trimmed().toUpper();
    // An item with a blank currency code counts as PLN.
    return code.isEmpty() ? QStringLiteral("PLN") : code;
}

QString TPaymentReminder::StatusText() const
{
    // The first text present wins: the outcome of sending hides a problem, and a problem hides a
    // warning.
    if (!ResultText.isEmpty())
        return ResultText;
    if (!Problem.isEmpty())
        return Problem;
    if (!Warning.isEmpty())
        return Warning;
    return QStringLiteral("do wysłania");
}

QString TPaymentReminder::PreviewText() const
{
    QStringList lines;
    lines << QStringLiteral("Do: ") + (Email.isEmpty() ? QStringLiteral("(brak adresu e-mail)") : Email);
    lines << QStringLiteral("Temat: ") + Subject;
    // The same condition as in ApplyTemplates: without an invoice id there is no attachment to
    // announce.
    if (AttachInvoicePdf && Item.InvoiceId > 0)
        lines << QStringLiteral("Załącznik: ") + AttachmentName();
    if (!Problem.isEmpty())
        lines << QStringLiteral("Uwaga: ") + Problem;
    if (!Warning.isEmpty())
        lines << QStringLiteral("Uwaga: ") + Warning;
    lines << QString() << Body;
    return lines.join(CrLf);
}

// Reduces the document number to ASCII letters, digits, '-' and '_', so no path separator gets
// into the file name. Spaces, dots and slashes become '-', and other characters, Polish letters
// included, become '_': "FV 12/2024" gives "Faktura_FV-12-2024.pdf".
QString TPaymentReminder::AttachmentName() const
{
    QString name;
    for (const QChar ch : Item.Number.trimmed()) {
        const char16_t c = ch.unicode();
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_')
            name += ch;
        else if (c == u' ' || c == u'.' || c == u'/' || c == u'\\')
            name += QLatin1Char('-');
        else
            name += QLatin1Char('_');
    }
    // A blank number falls back to the invoice id, so the name still points to a document.
    if (name.isEmpty())
        name = QString::number(Item.InvoiceId);
    return QStringLiteral("Faktura_") + name + QStringLiteral(".pdf");
}

QString TPaymentReminderSent::ResultLabel() const { return Success ? QStringLiteral("wysłano") : QStringLiteral("błąd"); }

// Names must be lower case, since ReminderFieldKey lowers the reference before comparing. A field
// added here also needs a branch in TemplateFieldValue; without one the check would accept it
// while the message kept the braces as typed.
const QList<TPaymentReminderField>& PaymentReminderFields()
{
    static const QList<TPaymentReminderField> fields{
        {QStringLiteral("numer"), QStringLiteral("numer faktury (dokumentu)")},
        {QStringLiteral("data"), QStringLiteral("data wystawienia")},
        {QStringLiteral("kwota"), QStringLiteral("kwota dokumentu do zapłaty (brutto)")},
        {QStringLiteral("pozostało"), QStringLiteral("kwota pozostała do zapłaty")},
        {QStringLiteral("waluta"), QStringLiteral("waluta, np. PLN")},
        {QStringLiteral("termin"), QStringLiteral("termin płatności")},
        {QStringLiteral("dni_po_terminie"), QStringLiteral("liczba dni po terminie (przed terminem - 0)")},
        {QStringLiteral("dni_do_terminu"), QStringLiteral("liczba dni do terminu (po terminie - 0)")},
        {QStringLiteral("rachunek"), QStringLiteral("numer rachunku do wpłaty (z faktury, a bez niego rachunek firmy)")},
        {QStringLiteral("kontrahent"), QStringLiteral("nazwa kontrahenta (dłużnika)")},
        {QStringLiteral("firma"), QStringLiteral("nazwa firmy (wierzyciela)")},
    };
    return fields;
}

QString PaymentReminderDaysText(int ADays)
{
    return ADays == 1 ? QStringLiteral("1 dzień") : Format(QStringLiteral("%d dni"), ADays);
}

QString StageKindText(TPaymentReminderStageKind AKind)
{
    return AKind == TPaymentReminderStageKind::rskAfterDue ? QStringLiteral("po terminie") : QStringLiteral("przed terminem");
}

QString StageText(const TPaymentReminderStage& AStage)
{
    // Zero days before due is the due day itself and gets its own wording.
    if (AStage.Kind == TPaymentReminderStageKind::rskBeforeDue && AStage.Days == 0)
        return QStringLiteral("w dniu terminu");
    return PaymentReminderDaysText(AStage.Days) + QLatin1Char(' ') + StageKindText(AStage.Kind);
}

// Writes the list as "7; 14", a form TryParseStageDays reads back.
QString StageDaysText(const TPaymentReminderDays& ADays)
{
    QStringList parts;
    for (const int d : ADays)
        parts << QString::number(d);
    return parts.join(QStringLiteral("; "));
}

QString ReminderDateText(TDateTime ADate)
{
    // A missing date gives an empty text, which lets FillTemplate drop the body line that refers
    // to it.
    if (ADate == 0)
        return {};
    return FormatDateTime(QStringLiteral("yyyy.mm.dd"), ADate);
}

QString ReminderAmountText(Currency AAmount)
{
    // Separators are set here and not taken from the default settings, so 1234.5 reads "1 234,50"
    // on each machine.
    TFormatSettings s = DefaultFormatSettings();
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u' ';
    return FormatCurr(QStringLiteral("#,##0.00"), AAmount, s);
}

// Groups a 26-digit account number as two digits and then six fours, with "PL" kept in front if it
// was given: 12345678901234567890123456 becomes "12 3456 7890 1234 5678 9012 3456". Only length
// and digits are looked at, not the check digits. Anything else comes back as typed, merely
// trimmed.
QString FormatBankAccount(const QString& AText)
{
    QString compact = AText.toUpper();
    compact.remove(QLatin1Char('\t')).remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    QString prefix;
    if (compact.size() == 28 && compact.startsWith(QStringLiteral("PL"))) {
        prefix = QStringLiteral("PL");
        compact = compact.mid(2);
    }
    static const QRegularExpression digits(QStringLiteral("^[0-9]{26}$"));
    if (!digits.match(compact).hasMatch())
        return AText.trimmed();
    QString result = prefix + compact.left(2);
    for (int i = 2; i < 26; i += 4)
        result += QLatin1Char(' ') + compact.mid(i, 4);
    return result;
}

void AddStageDay(TPaymentReminderDays& ADays, int AValue) { ADays.append(AValue); }

void SortStageDays(TPaymentReminderDays& ADays)
{
    // Insertion sort: larger values move one place right until the gap fits the current one. It is
    // quadratic, which is fine for a list as short as the stage limit allows.
    for (int i = 1; i < ADays.size(); ++i) {
        const int value = ADays.at(i);
        int j = i - 1;
        while (j >= 0 && ADays.at(j) > value) {
            ADays[j + 1] = ADays.at(j);
            --j;
        }
        ADays[j + 1] = value;
    }
}

// Reads days separated by semicolons, commas or spaces and returns them ascending. On failure
// ADays is left empty and AError names the first bad piece. A blank text succeeds with an empty
// list, meaning no reminders after the due date.
bool TryParseStageDays(const QString& AText, TPaymentReminderDays& ADays, QString& AError)
{
    ADays.clear();
    AError.clear();
    QString text = AText;
    text.replace(QLatin1Char(','), QLatin1Char(';')).replace(QLatin1Char(' '), QLatin1Char(';'));
    // At most nine digits, so the conversion to int can't overflow. Text that doesn't match
    // becomes 0 and is refused by the range test below, with the same message as a number out of
    // range.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    TPaymentReminderDays days;
    for (const QString& raw : text.split(QLatin1Char(';'))) {
        const QString piece = raw.trimmed();
        // Mixed separators leave empty pieces, as "7, 14" turns into "7;;14"; they are not errors.
        if (piece.isEmpty())
            continue;
        const int value = wholeNumber.match(piece).hasMatch() ? piece.toInt() : 0;
        if (value < 1 || value > MaxStageDays) {
            AError = Format(QStringLiteral("Etapy po terminie: „%s” nie jest liczbą dni od 1 do %d."), piece, MaxStageDays);
            return false;
        }
        // Values are compared, not texts, so "7; 07" counts as the same day given twice.
        if (days.contains(value)) {
            AError = Format(QStringLiteral("Etapy po terminie: %d dni podano dwa razy."), value);
            return false;
        }
        AddStageDay(days, value);
    }
    if (days.size() > MaxAfterDueStages) {
        AError = Format(QStringLiteral("Etapy po terminie: najwyżej %d etapów."), MaxAfterDueStages);
        return false;
    }
    SortStageDays(days);
    // The caller's list is filled only here, after all checks have passed.
    ADays = days;
    return true;
}

QString TemplateError(const TPaymentReminderSettings& ASettings, TPaymentReminderStageKind AKind)
{
    const QString kind = StageKindText(AKind);
    const QString subject = ASettings.SubjectFor(AKind).trimmed();
    const QString body = ASettings.BodyFor(AKind).trimmed();
    if (subject.isEmpty())
        return Format(QStringLiteral("Podaj temat wiadomości %s."), kind);
    if (subject.size() > MaxReminderSubjectLength)
        return Format(QStringLiteral("Temat wiadomości %s może mieć najwyżej %d znaków."), kind, MaxReminderSubjectLength);
    if (body.isEmpty())
        return Format(QStringLiteral("Podaj treść wiadomości %s."), kind);
    // The untrimmed texts are joined by a line break, so a brace left open in the subject isn't
    // reported as a field name together with text of the body. Only the first unknown field is
    // named in the message.
    const QStringList unknown = UnknownTemplateFields(ASettings.SubjectFor(AKind) + CrLf + ASettings.BodyFor(AKind));
    if (!unknown.isEmpty())
        return Format(QStringLiteral("Nieznane pole {%s} w wiadomości %s - pola do wstawienia są na liście „Pola”."), unknown.first(), kind);
    return {};
}

// Returns the first problem found, or an empty text for valid settings. It repeats the limits of
// TryParseStageDays because settings can also be filled directly, as DefaultReminderSettings does.
QString SettingsError(const TPaymentReminderSettings& ASettings)
{
    if (ASettings.BeforeDue && (ASettings.DaysBeforeDue < 0 || ASettings.DaysBeforeDue > MaxDaysBeforeDue))
        return Format(QStringLiteral("Przypomnienie przed terminem: od 0 do %d dni przed terminem."), MaxDaysBeforeDue);
    if (ASettings.AfterDueDays.size() > MaxAfterDueStages)
        return Format(QStringLiteral("Etapy po terminie: najwyżej %d etapów."), MaxAfterDueStages);
    for (int i = 0; i < ASettings.AfterDueDays.size(); ++i) {
        const int d = ASettings.AfterDueDays.at(i);
        if (d < 1 || d > MaxStageDays)
            return Format(QStringLiteral("Etapy po terminie: liczba dni od 1 do %d."), MaxStageDays);
        // Looks only at the days before this one, so the second of two equal days is the one
        // reported.
        if (ASettings.AfterDueDays.mid(0, i).contains(d))
            return Format(QStringLiteral("Etapy po terminie: %d dni podano dwa razy."), d);
    }
    if (ASettings.Enabled && !ASettings.BeforeDue && ASettings.AfterDueDays.isEmpty())
        return QStringLiteral("Włącz przypomnienie przed terminem albo podaj etapy po terminie (np. 7; 14).");
    QString error;
    // A template is checked only if its kind of stage is in use; an empty subject for an unused
    // kind is no error.
    if (ASettings.BeforeDue)
        error = TemplateError(ASettings, TPaymentReminderStageKind::rskBeforeDue);
    if (error.isEmpty() && !ASettings.AfterDueDays.isEmpty())
        error = TemplateError(ASettings, TPaymentReminderStageKind::rskAfterDue);
    return error;
}

// Picks the one stage that applies on ADay, or returns false and leaves AStage alone. With 3 days
// before and 7; 14 after: from 3 days before up to the due day it is the before-due stage, days 1
// to 6 after give none, day 10 gives stage 7 and day 20 gives stage 14.
bool TryStageFor(const TPaymentReminderSettings& ASettings, TDateTime ADueDate, TDateTime ADay, TPaymentReminderStage& AStage)
{
    if (ADueDate == 0)
        return false;
    const int d = ReminderDayDiff(ADay, ADueDate);
    // The due day itself still belongs to the before-due stage.
    if (d <= 0) {
        if (!ASettings.BeforeDue || -d > ASettings.DaysBeforeDue)
            return false;
        // The stage carries the configured number of days, not the days really left, so each day
        // of the window yields the same stage and WasStageSent recognises it. Changing the setting
        // from 3 to 5 therefore makes a different stage.
        AStage = {TPaymentReminderStageKind::rskBeforeDue, ASettings.DaysBeforeDue};
        return true;
    }
    // Takes the largest threshold already reached. If no run happened between days 7 and 13, the
    // item goes straight to stage 14 and the earlier one is not made up. Zero can mean "none"
    // because valid days start at 1.
    int best = 0;
    for (const int s : ASettings.AfterDueDays)
        if (s <= d && s > best)
            best = s;
    if (best == 0)
        return false;
    AStage = {TPaymentReminderStageKind::rskAfterDue, best};
    return true;
}

// Finds out whether a history entry concerns this item, by the strongest key the item has: invoice
// id, then settlement id, then number with tax id. The weaker keys match only entries that lack
// the stronger ids, so a document without an invoice isn't taken for an invoice with the same
// number.
bool SentMatchesItem(const TPaymentReminderSent& AEntry, const TPaymentReminderItem& AItem)
{
    // The due date is part of the identity: once it is moved, earlier entries no longer match and
    // the stages start again.
    if (ReminderWholeDay(AEntry.DueDate) != ReminderWholeDay(AItem.DueDate))
        return false;
    if (AItem.InvoiceId >= 1)
        return AEntry.InvoiceId == AItem.InvoiceId;
    if (AItem.SettlementId >= 1)
        return AEntry.InvoiceId == 0 && AEntry.SettlementId == AItem.SettlementId;
    return AEntry.InvoiceId == 0 && AEntry.SettlementId == 0 && CompareReminderText(AEntry.Number.trimmed(), AItem.Number.trimmed()) == 0
           && CompareReminderText(AEntry.TaxId.trimmed(), AItem.TaxId.trimmed()) == 0;
}

bool WasStageSent(const TPaymentReminderHistory& AHistory, const TPaymentReminderItem& AItem, const TPaymentReminderStage& AStage)
{
    for (const TPaymentReminderSent& e : AHistory)
        if (e.Success && SameStage(e.Stage, AStage) && SentMatchesItem(e, AItem))
            return true;
    return false;
}

// Sets only the item, stage, day and days overdue; the texts come later from ApplyTemplates. Items
// without a due date or with nothing outstanding are left out, and so are stages already sent.
TPaymentReminders TPaymentReminderPlanner::Build(const TPaymentReminderItems& AItems, const TPaymentReminderSettings& ASettings,
                                                 TDateTime ADay, const TPaymentReminderHistory& AHistory)
{
    TPaymentReminders result;
    if (!ASettings.Enabled)
        return result;
    const TDateTime day = ReminderWholeDay(ADay);
    for (const TPaymentReminderItem& item : AItems) {
        TPaymentReminderStage stage;
        // The order of these tests matters: TryStageFor fills the stage that WasStageSent then
        // looks up.
        if (item.DueDate == 0 || item.Outstanding <= Currency() || !TryStageFor(ASettings, item.DueDate, day, stage)
            || WasStageSent(AHistory, item, stage))
            continue;
        TPaymentReminder r;
        r.Item = item;
        r.Stage = stage;
        r.ReminderDate = day;
        // Negative before the due date: 3 days ahead gives -3.
        r.DaysOverdue = ReminderDayDiff(day, item.DueDate);
        result.append(r);
    }
    // The longest overdue come first, so 14 stands before 7 and 7 before -3; ties go by
    // counterparty and then number, ignoring case. Items equal in all three keep their input
    // order.
    std::stable_sort(result.begin(), result.end(), [](const TPaymentReminder& A, const TPaymentReminder& B) {
        if (A.DaysOverdue != B.DaysOverdue)
            return A.DaysOverdue > B.DaysOverdue;
        if (const int c = CompareReminderText(A.Item.Counterparty, B.Item.Counterparty))
            return c < 0;
        return CompareReminderText(A.Item.Number, B.Item.Number) < 0;
    });
    return result;
}

// Takes the text between the braces as typed. An unknown name returns false and leaves AValue
// untouched; a known field without a value returns true with an empty text, and FillTemplateLine
// treats the two differently.
bool TemplateFieldValue(const QString& AName, const TPaymentReminder& AReminder, const QString& ACompanyName, QString& AValue)
{
    const QString key = ReminderFieldKey(AName);
    const TPaymentReminderItem& i = AReminder.Item;
    if (key == QStringLiteral("numer"))
        AValue = i.Number;
    else if (key == QStringLiteral("data"))
        AValue = ReminderDateText(i.IssueDate);
    else if (key == QStringLiteral("kwota"))
        AValue = ReminderAmountText(i.Gross);
    else if (key == QStringLiteral("pozostało"))
        AValue = ReminderAmountText(i.Outstanding);
    else if (key == QStringLiteral("waluta"))
        AValue = i.Currency();
    else if (key == QStringLiteral("termin"))
        AValue = ReminderDateText(i.DueDate);
    else if (key == QStringLiteral("dni_po_terminie"))
        AValue = QString::number(AReminder.DaysAfterDue());
    else if (key == QStringLiteral("dni_do_terminu"))
        AValue = QString::number(AReminder.DaysToDue());
    else if (key == QStringLiteral("rachunek"))
        AValue = AReminder.BankAccount;
    else if (key == QStringLiteral("kontrahent"))
        AValue = i.Counterparty;
    else if (key == QStringLiteral("firma"))
        AValue = ACompanyName;
    else
        return false;
    return true;
}

// Replaces the known fields of one line and reports whether any of them came out blank. Inserted
// values are not scanned again, so a counterparty name that contains "{firma}" stays as it is.
QString FillTemplateLine(const QString& ALine, const TPaymentReminder& AReminder, const QString& ACompanyName, bool& AHasEmptyField)
{
    AHasEmptyField = false;
    QString out;
    qsizetype i = 0;
    while (i < ALine.size()) {
        const QChar ch = ALine.at(i);
        if (ch == QLatin1Char('{')) {
            const qsizetype close = ALine.indexOf(QLatin1Char('}'), i + 1);
            QString value;
            // For an unknown or unclosed brace only the '{' is copied and the scan moves on by one
            // character. In "{x {numer}" the first brace therefore stays as text and {numer} is
            // still filled.
            if (close >= 0 && TemplateFieldValue(ALine.mid(i + 1, close - i - 1), AReminder, ACompanyName, value)) {
                out += value;
                if (value.trimmed().isEmpty())
                    AHasEmptyField = true;
                i = close + 1;
                continue;
            }
        }
        out += ch;
        ++i;
    }
    return out;
}

QString FillTemplate(const QString& AText, const TPaymentReminder& AReminder, const QString& ACompanyName, bool ADropEmptyLines)
{
    QString text = AText;
    // CRLF must go first; otherwise its two characters would turn into two line breaks.
    text.replace(CrLf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        bool empty = false;
        const QString filled = FillTemplateLine(line, AReminder, ACompanyName, empty);
        // Only a line with a blank field is dropped, even if its other fields have values. Lines
        // left empty in the template contain no field and stay as spacing.
        if (ADropEmptyLines && empty)
            continue;
        lines << filled;
    }
    return lines.join(CrLf);
}

QStringList UnknownTemplateFields(const QString& AText)
{
    QStringList unknown;
    qsizetype i = 0;
    while (true) {
        const qsizetype open = AText.indexOf(QLatin1Char('{'), i);
        if (open < 0)
            break;
        const qsizetype close = AText.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0)
            break;
        const QString inner = AText.mid(open + 1, close - open - 1);
        // Braces that are blank, span lines or hold another '{' are taken as ordinary text, not as
        // a mistyped field. Other names are returned as written, in order of appearance and with
        // repeats.
        if (!inner.trimmed().isEmpty() && !inner.contains(QLatin1Char('\n')) && !inner.contains(QLatin1Char('{'))
            && ReminderFieldKey(inner).isEmpty())
            unknown << inner;
        i = close + 1;
    }
    return unknown;
}

void ApplyTemplates(TPaymentReminder& AReminder, const TPaymentReminderSettings& ASettings, const QString& ACompanyName)
{
    // Needs the item, stage and bank account set beforehand, since the fields read them. Lines
    // with blank fields are kept here, because dropping the only line would leave no subject.
    // Breaks turn into spaces before control characters are removed; in the other order the words
    // on both sides would run together.
    QString subject = FillTemplate(ASettings.SubjectFor(AReminder.Stage.Kind), AReminder, ACompanyName, false);
    // Also the lone breaks a filled value brings (a number or a name from KSeF): a header holds one line.
    subject.replace(CrLf, QStringLiteral(" ")).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Other control characters (C0, DEL, C1) of a filled name are dropped: no mail reader shows them sensibly.
    subject.removeIf([](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); });
    AReminder.Subject = subject.trimmed();
    AReminder.Body = FillTemplate(ASettings.BodyFor(AReminder.Stage.Kind), AReminder, ACompanyName, true);
    // The setting alone isn't enough: an item that has no invoice id gets no attachment.
    AReminder.AttachInvoicePdf = ASettings.AttachInvoicePdf && AReminder.Item.InvoiceId > 0;
}

int PendingReminderCount(const TPaymentReminders& AReminders)
{
    // Reminders with a warning are left out of the count even when CanSend holds.
    return static_cast<int>(std::count_if(AReminders.begin(), AReminders.end(),
                                          [](const TPaymentReminder& r) { return r.CanSend() && r.Warning.isEmpty(); }));
}

// Copies what was sent, so the history keeps the text and amount even if the item changes later.
// The ids, number, tax id, due date and stage are what SentMatchesItem and WasStageSent compare.
// Success isn't set here, though WasStageSent depends on it, so the caller has to record the
// outcome.
TPaymentReminderSent SentEntryFor(const TPaymentReminder& AReminder, TDateTime ASentAt, const QString& AUserName)
{
    TPaymentReminderSent e;
    const TPaymentReminderItem& i = AReminder.Item;
    e.InvoiceId = i.InvoiceId;
    e.SettlementId = i.SettlementId;
    e.ContractorId = i.ContractorId;
    e.Number = i.Number;
    e.Counterparty = i.Counterparty;
    e.TaxId = i.TaxId;
    e.DueDate = ReminderWholeDay(i.DueDate);
    e.Outstanding = i.Outstanding;
    e.CurrencyCode = i.Currency();
    e.Stage = AReminder.Stage;
    e.ReminderDate = ReminderWholeDay(AReminder.ReminderDate);
    e.SentAt = ASentAt;
    e.Address = AReminder.Email;
    e.Subject = AReminder.Subject;
    e.Body = AReminder.Body;
    e.UserName = AUserName;
    return e;
}
