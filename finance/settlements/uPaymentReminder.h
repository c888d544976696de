#pragma once
// E-mail payment reminders as values: a company's settings (a stage before the due date, up to ten after it,
// the message templates), the stage a receivable is at on a day, the templates with their {fields} and how
// they are filled, the checks of the settings, and the planner that turns open receivables into the list
// of reminders due on a day. No storage and no windows here.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

ARDENO_DECLARE_EXCEPTION(EPaymentReminderError, Exception);

enum class TPaymentReminderStageKind : quint8 { rskBeforeDue, rskAfterDue };

// Stored codes: 1 before, 2 after the due date; every other code reads as before.
int StageKindToCode(TPaymentReminderStageKind AKind);
TPaymentReminderStageKind StageKindFromCode(int ACode);

struct TPaymentReminderStage {
    TPaymentReminderStageKind Kind = TPaymentReminderStageKind::rskBeforeDue;
    // Before the due date: the configured days before it (0 = the day itself); after it: the stage's days.
    int Days = 0;
};
bool SameStage(const TPaymentReminderStage& A, const TPaymentReminderStage& B);

using TPaymentReminderDays = QList<int>;

inline constexpr int MaxDaysBeforeDue = 60;
inline constexpr int MaxAfterDueStages = 10;
inline constexpr int MaxStageDays = 365;
inline constexpr int MaxReminderSubjectLength = 300;

struct TPaymentReminderSettings {
    bool Enabled = false;
    bool BeforeDue = true;
    int DaysBeforeDue = 3;
    TPaymentReminderDays AfterDueDays;
    QString SubjectBefore;
    QString BodyBefore;
    QString SubjectAfter;
    QString BodyAfter;
    bool AttachInvoicePdf = false;

    const QString& SubjectFor(TPaymentReminderStageKind AKind) const;
    const QString& BodyFor(TPaymentReminderStageKind AKind) const;
};

QString DefaultReminderSubject(TPaymentReminderStageKind AKind);
QString DefaultReminderBody(TPaymentReminderStageKind AKind);
TPaymentReminderSettings DefaultReminderSettings();

struct TPaymentReminderItem {
    int InvoiceId = 0;
    int SettlementId = 0;
    int ContractorId = 0;
    QString Number;
    QString Counterparty;
    QString TaxId;
    TDateTime IssueDate = 0;
    TDateTime DueDate = 0;
    ::Currency Gross;
    ::Currency Outstanding;
    QString CurrencyCode;

    // Trimmed, upper case; "PLN" when empty.
    QString Currency() const;
};
using TPaymentReminderItems = QList<TPaymentReminderItem>;

struct TPaymentReminder {
    TPaymentReminderItem Item;
    TPaymentReminderStage Stage;
    TDateTime ReminderDate = 0;
    int DaysOverdue = 0; // negative before the due date
    QString Email;
    QString BankAccount;
    QString Subject;
    QString Body;
    bool AttachInvoicePdf = false;
    QString Problem; // blocks sending
    QString Warning; // does not block sending
    bool Sent = false;
    QString ResultText;

    bool CanSend() const { return Problem.isEmpty() && !Sent; }
    int DaysAfterDue() const { return DaysOverdue > 0 ? DaysOverdue : 0; }
    int DaysToDue() const { return DaysOverdue < 0 ? -DaysOverdue : 0; }
    QString StatusText() const;
    QString PreviewText() const;
    QString AttachmentName() const;
};
using TPaymentReminders = QList<TPaymentReminder>;

struct TPaymentReminderSent {
    int Id = 0;
    int InvoiceId = 0;
    int SettlementId = 0;
    int ContractorId = 0;
    QString Number;
    QString Counterparty;
    QString TaxId;
    TDateTime DueDate = 0;
    Currency Outstanding;
    QString CurrencyCode;
    TPaymentReminderStage Stage;
    TDateTime ReminderDate = 0;
    TDateTime SentAt = 0;
    QString Address;
    QString Subject;
    QString Body;
    bool Success = false;
    QString Message;
    QString UserName;

    QString ResultLabel() const;
};
using TPaymentReminderHistory = QList<TPaymentReminderSent>;

struct TPaymentReminderField {
    QString Name;
    QString Description;
};
// The eleven fields a template may name in braces, in the order the settings dialog lists them.
const QList<TPaymentReminderField>& PaymentReminderFields();

QString PaymentReminderDaysText(int ADays);
QString StageKindText(TPaymentReminderStageKind AKind);
QString StageText(const TPaymentReminderStage& AStage);
QString StageDaysText(const TPaymentReminderDays& ADays);
QString ReminderDateText(TDateTime ADate);
QString ReminderAmountText(Currency AAmount);
QString FormatBankAccount(const QString& AText);

bool TryParseStageDays(const QString& AText, TPaymentReminderDays& ADays, QString& AError);
void AddStageDay(TPaymentReminderDays& ADays, int AValue);
void SortStageDays(TPaymentReminderDays& ADays);
QString SettingsError(const TPaymentReminderSettings& ASettings);
QString TemplateError(const TPaymentReminderSettings& ASettings, TPaymentReminderStageKind AKind);

bool TryStageFor(const TPaymentReminderSettings& ASettings, TDateTime ADueDate, TDateTime ADay, TPaymentReminderStage& AStage);
bool SentMatchesItem(const TPaymentReminderSent& AEntry, const TPaymentReminderItem& AItem);
bool WasStageSent(const TPaymentReminderHistory& AHistory, const TPaymentReminderItem& AItem, const TPaymentReminderStage& AStage);

struct TPaymentReminderPlanner {
    // AHistory: the company's successful entries. Most overdue first, then by debtor and number.
    static TPaymentReminders Build(const TPaymentReminderItems& AItems, const TPaymentReminderSettings& ASettings, TDateTime ADay,
                                   const TPaymentReminderHistory& AHistory);
};

bool TemplateFieldValue(const QString& AName, const TPaymentReminder& AReminder, const QString& ACompanyName, QString& AValue);
QString FillTemplateLine(const QString& ALine, const TPaymentReminder& AReminder, const QString& ACompanyName, bool& AHasEmptyField);
QString FillTemplate(const QString& AText, const TPaymentReminder& AReminder, const QString& ACompanyName, bool ADropEmptyLines);
// The references whose names are no field, as written between the braces.
QStringList UnknownTemplateFields(const QString& AText);
void ApplyTemplates(TPaymentReminder& AReminder, const TPaymentReminderSettings& ASettings, const QString& ACompanyName);

int PendingReminderCount(const TPaymentReminders& AReminders);
TPaymentReminderSent SentEntryFor(const TPaymentReminder& AReminder, TDateTime ASentAt, const QString& AUserName);
