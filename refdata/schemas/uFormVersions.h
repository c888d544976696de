#pragma once
// Which version of an official form applies to a file's period, and whether this program supports it.
// The register of main schema rows lives in memory under one lock; the schema store replaces it after
// every change, and until then it holds the built-in main entries.

#include "refdata/schemas/uXmlSchema.h"

enum class TFormPeriodKind { fpkDay, fpkMonth, fpkYear };
enum class TFormVersionStatus { fvsCurrent, fvsNoForm, fvsNewerForm, fvsExpired };

ARDENO_DECLARE_EXCEPTION(EFormVersionError, Exception);

struct TFormVersionCheck {
    QString Structure;
    TDateTime Date = 0;
    TFormPeriodKind PeriodKind = TFormPeriodKind::fpkDay;
    TFormVersionStatus Status = TFormVersionStatus::fvsNoForm;
    QString Code;
    QString FileName;
    TDateTime ValidFrom = 0;
    TDateTime ValidTo = 0;
    QString ExpiredCode;
    TDateTime ExpiredTo = 0;
    TDateTime FirstValidFrom = 0;

    bool IsCurrent() const { return Status == TFormVersionStatus::fvsCurrent; }
    bool CanGenerate() const { return IsCurrent(); }
    bool CanSend() const { return IsCurrent(); }
    QString PeriodCaption() const;
    QString Message() const;
    QString SendBlockedMessage() const;
};

QString FormPeriodText(TFormPeriodKind AKind, TDateTime ADate);
TXmlSchemaFiles LatestMainFiles(const TXmlSchemaFiles& AFiles);

TFormVersionCheck CheckFormVersion(const QString& AStructure, TDateTime ADate, const QStringList& ASupported,
                                   TFormPeriodKind AKind);
TFormVersionCheck CheckFormVersionForYear(const QString& AStructure, int AYear, const QStringList& ASupported);
TFormVersionCheck CheckFormVersionForMonth(const QString& AStructure, int AYear, int AMonth, const QStringList& ASupported);
void CheckStoredFormVersion(const QString& AStructure, TDateTime ADate, const QString& AStoredCode, TFormPeriodKind AKind);

void SetFormVersionRegister(const TXmlSchemaFiles& AFiles);
TXmlSchemaFiles FormVersionRegister();
TXmlSchemaFiles FormVersionsOf(const QString& AStructure);
