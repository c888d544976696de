#pragma once
// The accounting-policy documentation of each fiscal year as numbered versions with one text per section
// (tables kr_dokumentacja and kr_dokumentacja_sekcja, migration module "VerbilDokumentacja"). A version is
// a draft until it is adopted; an adopted version never changes; a year has at most one draft.

#include "ledger/core/uKrPolicy.h"
#include "ledger/core/uKrPolicyTemplates.h"
#include "ledger/core/uKrRepository.h"

#include <QString>
#include <memory>

class TKrPolicyRepository {
public:
    // Raises EArgumentNilException without a ledger core repository, which is not owned.
    explicit TKrPolicyRepository(TKrRepository* ABooks);

    // The ledger core repository the documentation belongs to.
    TKrRepository& Books() const { return *FBooks; }

    // The ledger core tables first, then the pending steps of "VerbilDokumentacja".
    void CreateSchema();
    // The name of the database engine for the texts.
    QString DatabaseCaption() const;
    TKrPolicySystemInfo DetectSystem(const QString& AProgramName) const;

    // Finders return false and an empty record when nothing matches.
    TKrPolicyVersions GetVersions(qint32 AYearId);
    bool FindVersion(qint32 AId, TKrPolicyVersion& AVersion);
    bool FindDraft(qint32 AYearId, TKrPolicyVersion& AVersion);
    bool FindLatestAdopted(qint32 AYearId, TKrPolicyVersion& AVersion);
    // The draft when there is one, else the latest adopted version.
    bool FindCurrent(qint32 AYearId, TKrPolicyVersion& AVersion);

    // The stored texts of the version, by section.
    TKrPolicyTexts GetTexts(qint32 AVersionId);
    // The stored texts plus templates (id 0) for the sections without a row; writes nothing.
    TKrPolicyTexts FullTexts(const TKrPolicyVersion& AVersion, const TKrPolicySystemInfo& ASystem);
    // The templates of all sections under the year's default options; writes nothing.
    TKrPolicyTexts TemplateTexts(qint32 AYearId, const TKrPolicySystemInfo& ASystem);
    // The board members holding the function on the date: "Name (prezes zarządu), Name (członek zarządu)".
    QString BoardNames(qint32 ACompanyId, TDateTime ADate);
    TKrPolicyContext Context(qint32 AYearId, const TKrPolicyOptions& AOptions, const TKrPolicySystemInfo& ASystem);

    // A new draft with all 25 texts: options and the user's own texts come from the latest adopted version
    // of the year, else of the previous year; the other texts from the templates.
    TKrPolicyVersion CreateDraft(qint32 AYearId, const TKrPolicySystemInfo& ASystem, const QString& AUser);
    void SaveText(TKrPolicyText& AText, const TKrPolicySystemInfo& ASystem, const QString& AUser);
    void RestoreTemplate(TKrPolicyText& AText, const TKrPolicySystemInfo& ASystem, const QString& AUser);
    // Stores the options of a draft and refreshes its template texts; returns the number of sections
    // written. The user's own texts stay.
    int SaveOptions(TKrPolicyVersion& AVersion, const TKrPolicySystemInfo& ASystem, const QString& AUser);
    void Adopt(TKrPolicyVersion& AVersion, const TKrPolicyAdoption& AAdoption, const QString& AUser);
    void DeleteDraft(qint32 AId);

    // The adopted version that precedes it: of its own year, else the latest adopted of the previous year.
    bool PreviousVersion(const TKrPolicyVersion& AVersion, TKrPolicyVersion& APrevious);
    TKrPolicySections ChangedSections(const TKrPolicyVersion& AVersion);
    TKrPolicyHistoryItems History(qint32 AYearId);

private:
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql) const;
    TDateTime CurrentTime() const;
    TKrPolicyVersion ReadVersion(const TDbQuery& AQuery) const;
    bool ReadText(const TDbQuery& AQuery, TKrPolicyText& AText) const;
    TKrYear RequireYear(qint32 AYearId);
    TKrPolicyVersion RequireVersion(qint32 AId);
    TKrPolicyVersion RequireDraft(qint32 AId);
    int LastNumber(qint32 AYearId);
    bool FindLast(const QString& ACondition, qint32 AYearId, TKrPolicyVersion& AVersion);
    bool FindText(qint32 AId, TKrPolicyText& AText);
    TDateTime ReferenceDate(const TKrYear& AYear) const;
    void InsertVersion(TKrPolicyVersion& AVersion, const QString& AUser);
    void InsertText(TKrPolicyText& AText, const QString& AUser);
    // Updates the row read with AText.Version; raises the section's conflict text when it changed since.
    void UpdateText(TKrPolicyText& AText, const QString& AUser);
    // The stored row of the text: it must exist, belong to the version and carry the text's version.
    void CheckStoredText(const TKrPolicyText& AText);

    TKrRepository* FBooks;
    TDbConnection* FConnection;
    bool FIsSqlServer;
};

// The year usage check of the documentation: empty when the year has no version.
QString KrPolicyYearUsage(TDbConnection& AConnection, qint32 AYearId);
// Registers module "VerbilDokumentacja" with the global migrator (once) and the year usage check.
bool RegisterKrPolicyModule();
// Removes the year usage check (the migration steps stay registered).
void UnregisterKrPolicyModule();
// Step 1 of "VerbilDokumentacja": the versions and the section texts.
void CreateKrPolicyTablesV1(TDbConnection& AConnection);
