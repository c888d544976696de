/*
 * The common base of the VAT register tests, with helpers that build valid entries and put rows
 * straight into the database. Each test gets its own fixture object, and its members are set up in
 * the order they are declared, which matters because later ones use the earlier ones. Entries from
 * the builders are only in memory until a test passes them to Reg.Save, while AddJpkFile and
 * AddInvoice write at once. Scalar and Count read the tables past the repository, so a test can
 * check what was really stored.
 */
#pragma once
// A temporary database with the VAT register's module, an administrator signed in, one company and the store.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/register/uVatSettingsRepository.h"

#include <gtest/gtest.h>

#include <functional>

// The company's VAT settings from their store, as the books give them to the register.
class TStoredVatSettingsData : public TNoVatCompanyData {
public:
    explicit TStoredVatSettingsData(TDbConnection* AConnection) : FSettings(AConnection) {}
    bool HasVatSettings() override { return FSettings.SchemaExists(); }
    TVatSettingsList GetVatSettings(qint32 ACompanyId) override { return FSettings.GetVatSettings(ACompanyId); }
    bool FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings) override
    {
        return FSettings.FindVatAt(ACompanyId, ADate, ASettings);
    }

private:
    TVatSettingsRepository FSettings;
};

class VatRegisterFixture : public ::testing::Test {
protected:
    // A member only so that the registration runs first: members are initialised in declaration
    // order, and the migrations have to be known before Db is made.
    bool FRegistered = RegisterVatRegisterMigrations();
    TTestDatabase Db;
    TSignedInAdmin Admin;
    int Company = Db.AddCompany();
    TVatRegisterRepository Reg{&Db.Connection()};

    // Gives the first column of the first row, and an invalid QVariant when the query returns no
    // row.
    QVariant Scalar(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Eof() ? QVariant() : q.Fields(0).Value();
    }
    // The text is pasted after FROM, so a condition can follow the table name, as in "rejestr_vat
    // WHERE uwagi IS NULL".
    int Count(const QString& ATableAndWhere) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + ATableAndWhere).toInt(); }

    // A sales entry of the company that passes validation.
    TVatRegisterEntry SalesEntry(int AYear = 2026, int AMonth = 3, const QString& ANumber = QStringLiteral("FV/1/2026"))
    {
        TVatRegisterEntry e;
        InitVatRegisterEntry(e, Company, TVatRegisterKind::vrkSales, AYear, AMonth);
        e.DocumentNumber = ANumber;
        e.IssueDate = EncodeDate(AYear, AMonth, 5);
        e.CounterpartyName = QStringLiteral("Nabywca sp. z o.o.");
        e.CounterpartyTaxId = QStringLiteral("5265877635");
        // Net 100 and VAT 23, so a saved entry has two rows in rejestr_vat_kwota. Tests that count
        // those rows rely on it.
        e.Amounts.SetValue(TJpkField::jf19, Currency::FromInt(100));
        e.Amounts.SetValue(TJpkField::jf20, Currency::FromInt(23));
        return e;
    }

    TVatRegisterEntry PurchaseEntry(int AYear = 2026, int AMonth = 3, const QString& ANumber = QStringLiteral("Z/7/2026"))
    {
        // Starts from the sales entry and swaps what differs. The sales amounts are cleared first
        // so that only jf42 and jf43 remain.
        TVatRegisterEntry e = SalesEntry(AYear, AMonth, ANumber);
        e.Kind = TVatRegisterKind::vrkPurchase;
        e.Amounts.Clear();
        e.Amounts.SetValue(TJpkField::jf42, Currency::FromInt(200));
        e.Amounts.SetValue(TJpkField::jf43, Currency::FromInt(46));
        return e;
    }

    // One stored JPK_VAT file of the company's month.
    void AddJpkFile(int AYear, int AMonth, const char* AEnvironment, int AStatus, const char* AReference, int ACorrectionOpen = 0,
                    TDbConnection* AConnection = nullptr)
    {
        // Another connection may be passed to act as a second workstation. The creation time is
        // the same for each file, so files of one month differ in age only by the order in which
        // they are added.
        TDbQuery q(AConnection ? *AConnection : Db.Connection(),
                   QStringLiteral("INSERT INTO rejestr_vat_jpk (id_firma, rok, miesiac, wariant, cel, srodowisko, nazwa_pliku, plik_xml, "
                                  "skrot_pliku, numer_referencyjny, kod_statusu, data_utworzenia, korekta_otwarta) VALUES (:f, :r, :m, 1, "
                                  "1, :s, 'JPK.xml', '<JPK/>', 'skrot', :n, :k, '2026-04-10 10:00:00.000', :o)"));
        q.ParamByName(QStringLiteral("f")).SetAsInteger(Company);
        q.ParamByName(QStringLiteral("r")).SetAsInteger(AYear);
        q.ParamByName(QStringLiteral("m")).SetAsInteger(AMonth);
        q.ParamByName(QStringLiteral("s")).SetAsString(QString::fromLatin1(AEnvironment));
        // A null reference is stored as NULL and a blank one as blanks, so that both forms of "not
        // sent" can be tested.
        if (AReference)
            q.ParamByName(QStringLiteral("n")).SetAsString(QString::fromLatin1(AReference));
        else
            q.ParamByName(QStringLiteral("n")).SetNull(TFieldType::WideString);
        q.ParamByName(QStringLiteral("k")).SetAsInteger(AStatus);
        q.ParamByName(QStringLiteral("o")).SetAsInteger(ACorrectionOpen);
        q.ExecSQL();
    }

    // A draft sales invoice of the company, for rows that reference "faktura".
    int AddInvoice()
    {
        // The number is NULL as this is a draft; the row serves only as the target of an entry's
        // InvoiceId.
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia) VALUES (%1, "
                                               "'VAT', 1, NULL, '2026-03-02')")
                                    .arg(Company));
        return static_cast<int>(Db.Connection().LastInsertId());
    }
};

// Takes text and not a double, so that amounts such as "0.10" are exact. It is inline because
// several source files include this header.
inline Currency Money(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }
