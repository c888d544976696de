#pragma once
// A company's payment reminder settings (one row) and the history of every reminder e-mail attempted. The
// two tables are step 3 of the module "Windykacja", registered with the debt letters' steps 1 and 2.

#include "finance/settlements/uPaymentReminder.h"

class TDbConnection;
class TDbQuery;

class TPaymentReminderRepository {
public:
    // EArgumentNilException without a connection; EPaymentReminderError for a company id below 1.
    TPaymentReminderRepository(TDbConnection* AConnection, int ACompanyId);

    TDbConnection* Connection() const { return FConnection; }
    int CompanyId() const { return FCompanyId; }

    void CreateSchema();
    bool HasSettings();
    TPaymentReminderSettings LoadSettings();
    // Needs "edycja" on "SETTLEMENTS"; raises the first problem of the settings and writes nothing then.
    void SaveSettings(const TPaymentReminderSettings& ASettings, const QString& AUser);
    // Needs "edycja" on "SETTLEMENTS".
    void AddSent(const TPaymentReminderSent& AEntry);
    // With bodies, newest first; a zero date is an open end, the last day counts whole.
    TPaymentReminderHistory History(TDateTime ADateFrom, TDateTime ADateTo);
    // The successful entries, without bodies, newest first.
    TPaymentReminderHistory SentHistory();

private:
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql);
    TPaymentReminderHistory ReadHistory(const QString& ASql, TDateTime ADateFrom, TDateTime ADateTo, bool AWithBody);

    TDbConnection* FConnection;
    int FCompanyId;
};

// The rights the reminders' writes need: "edycja" on "SETTLEMENTS".
void RequirePaymentReminderRight();
// Step 3 of "Windykacja".
void CreatePaymentReminderTablesV3(TDbConnection& AConnection);
