#pragma once
// The steps a payroll road takes before its own: the company with its address, its books of 2026 and a
// current account, the payer's settings saved in their window, the road's employees hired through "Osoby"
// and "Umowy o pracę", one enrolled in PPK, a sick leave read from an e-ZLA archive, a contractor's contract
// and bill in "Umowy cywilnoprawne", and a month's payroll list made, calculated and approved in "Listy
// płac". Only the ribbon, the windows' buttons and their fields drive them.

#include "AppTestSupport.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrRepository.h"
#include "payroll/additions/windows/uPpkForm.h"
#include "payroll/contracts/windows/uCivilContractsForm.h"
#include "payroll/contracts/windows/uContractBillForm.h"
#include "payroll/contracts/windows/uContractPayerSettingsForm.h"
#include "payroll/contracts/windows/uContractPersonsForm.h"
#include "payroll/import/windows/uEzlaImportForm.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uEmploymentContractForm.h"
#include "payroll/windows/uEmploymentContractsForm.h"
#include "payroll/windows/uPayrollsForm.h"
#include "platform/testing/FakeClock.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowParts.h"
#include "platform/widgets/NumberEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <zip.h>

inline Currency RoadAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// A person as the road hires it: the card's data and the contract's terms.
struct TRoadHire {
    QString FirstName;
    QString LastName;
    QString Pesel;
    QString ContractNumber;
    QString Position;
    QDate Start;
    const char* Salary = "0.00";
    // Insured elsewhere up to the day before: no waiting period for sickness.
    bool NoWaitingPeriod = false;
    // Where the net pay is sent; empty: paid in cash.
    QString BankAccount;
};

// A: 6 000,00 zł, saves in PPK; B: the minimum wage, 22 years old; C: 8 000,00 zł, insured elsewhere till
// February. All from the first of March, none filed PIT-2.
inline const TRoadHire kHireA{QStringLiteral("Adam"), QStringLiteral("Adamski"), QStringLiteral("85041212337"), QStringLiteral("UP/1/2026"),
                       QStringLiteral("Księgowy"), QDate(2026, 3, 1), "6000.00", false,
                       QStringLiteral("45109010140000000712190001")};
inline const TRoadHire kHireB{QStringLiteral("Bartosz"), QStringLiteral("Borowy"), QStringLiteral("03251023451"), QStringLiteral("UP/2/2026"),
                       QStringLiteral("Magazynier"), QDate(2026, 3, 1), "4806.00", false,
                       QStringLiteral("18109010140000000712190002")};
inline const TRoadHire kHireC{QStringLiteral("Cezary"), QStringLiteral("Cichy"), QStringLiteral("80090334579"), QStringLiteral("UP/3/2026"),
                       QStringLiteral("Kierownik"), QDate(2026, 3, 1), "8000.00", true,
                       QStringLiteral("88109010140000000712190003")};
// D works on civil contracts only: the card's data, no employment.
inline const TRoadHire kPersonD{QStringLiteral("Dariusz"), QStringLiteral("Dudek"), QStringLiteral("90012545675"), QString(), QString(),
                                QDate(), "0.00", false, QStringLiteral("61109010140000000712190004")};

// The tax office of the road's people, Warszawa-Śródmieście: the payer's 1471 is a specialised office for
// large taxpayers, which the PIT-11 schema refuses as a person's.
inline const QString kPersonTaxOffice = QStringLiteral("1435");

// One of D's bills as worked out by hand.
struct TRoadBill {
    TContractKind Kind;
    const char* Gross;
    const char* PensionInsured;
    const char* DisabilityInsured;
    const char* PensionPayer;
    const char* DisabilityPayer;
    const char* Accident;
    const char* LaborFund;
    const char* Fgsp;
    const char* Health;
    const char* Costs;
    const char* TaxBase;
    const char* Tax;
    const char* Net;
};

// D: a contract of mandate for March, 3 000,00 zł with the obligatory insurance (no other title, no
// voluntary sickness insurance), and a contract for specific work, 1 000,00 zł; both bills paid on 31 March.
//  Mandate: social 292,80 + 45,00 = 337,80; the Labour Fund not due below the minimum wage (3 000,00 < 4 806,00),
//  the FGŚP is; health (3 000,00 - 337,80) × 9 % = 239,598 -> 239,60; costs 20 % of 2 662,20 = 532,44;
//  base 2 129,76 -> 2 130; 12 % = 255,60 -> 256; net 3 000,00 - 337,80 - 239,60 - 256,00 = 2 166,60.
//  Specific work for a person who is not the company's employee: no insurance; costs 20 % = 200,00;
//  base 800; 12 % = 96,00; net 904,00.
inline const TRoadBill kBills[] = {
    {ckMandate, "3000.00", "292.80", "45.00", "292.80", "195.00", "50.10", "0.00", "3.00", "239.60", "532.44", "2130.00", "256.00", "2166.60"},
    {ckSpecificWork, "1000.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "200.00", "800.00", "96.00", "904.00"},
};

class PayrollRoadFixture : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (HasFatalFailure())
            return;
        TDbConnection& connection = Session.Database->UniConnection();
        SaveCompanyAddress();
        const TCompany company = Session.Company;

        SessionSyncBooks(Session);
        ASSERT_TRUE(Session.Books);
        Year2026 = TKrBooksSetup::Execute(Session.Books.get(), TKrBooksSetup::DefaultOptions(company.Id, EncodeDate(2026, 1, 1)),
                                          Session.User.Login)
                       .Year;
        ASSERT_NE(Year2026.Id, 0);

        // The current account the payments of the payroll are drawn on.
        TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&connection, Session.User.Id, Session.User.Login));
        AddCurrentAccount();
    }

    // Picks the item of a combo whose text holds AText; false when none does.
    static bool Pick(QComboBox* ACombo, const QString& AText)
    {
        for (int i = 0; i < ACombo->count(); ++i)
            if (ACombo->itemText(i).contains(AText)) {
                ACombo->setCurrentIndex(i);
                return true;
            }
        return false;
    }

    static void Type(QLineEdit* AEdit, const QString& AText)
    {
        AEdit->setFocus();
        AEdit->selectAll();
        // QTest has keys for ASCII only; a Polish letter comes as its text.
        for (QChar c : AText) {
            if (c.unicode() < 128)
                QTest::keyClicks(AEdit, QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, AEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // "Ustawienia płatnika": the payer's tax office, the ZUS account and the pay day (the 10th of the next month).
    void SavePayerSettings()
    {
        QString status;
        const auto seen = OnModal<TfrmContractPayerSettings>([&status](TfrmContractPayerSettings* AForm) {
            ASSERT_TRUE(Pick(WindowPart<QComboBox>(AForm, "Urząd skarbowy płatnika (PIT-4R, PIT-8AR):"), QStringLiteral("1471")));
            Type(WindowPart<QLineEdit>(AForm, "Numer rachunku składkowego ZUS (NRS - przelew składek):"),
                 QStringLiteral("49600000026526025027400000"));
            WindowPart<TFilterComboBox>(AForm, "Dzień wypłaty:")->setCurrentIndex(10);
            WindowPart<QCheckBox>(AForm, "W następnym miesiącu (najpóźniej 10. dnia)")->setChecked(true);
            ClickButton(AForm, QStringLiteral("Zapisz"));
            // The settings say they were saved and stay until "Zamknij".
            status = AForm->StatusText();
            ClickButton(AForm, QStringLiteral("Zamknij"));
        });
        Click(QStringLiteral("PELVAN_USTAWIENIA_PLATNIKA"));
        ASSERT_TRUE(*seen);
        ASSERT_EQ(status, QString::fromUtf8("Zapisano ustawienia płatnika."));
        const TContractPayerSettings stored = Session.Payroll->Persons().GetPayerSettings(Session.Company.Id);
        EXPECT_EQ(stored.TaxOfficeCode, QStringLiteral("1471"));
        EXPECT_EQ(stored.PayDay, 10);
        EXPECT_TRUE(stored.PayNextMonth);
    }

    // A new card in "Osoby": name, PESEL, the address, the person's tax office and the bank account if given; the
    // person's id, 0 when not saved.
    qint32 AddPerson(const QString& AFirstName, const QString& ALastName, const QString& APesel, const QString& ABankAccount = QString())
    {
        auto* persons = Open<TfrmContractPersons>(QStringLiteral("PELVAN_OSOBY"));
        if (!persons)
            return 0;
        QString status;
        const auto seen = OnModal<TfrmContractPerson>([&](TfrmContractPerson* AForm) {
            Type(WindowPart<QLineEdit>(AForm, "Imię:"), AFirstName);
            Type(WindowPart<QLineEdit>(AForm, "Nazwisko:"), ALastName);
            Type(WindowPart<QLineEdit>(AForm, "PESEL:"), APesel);
            Type(AForm->HouseEdit(), QStringLiteral("5"));
            Type(WindowPart<QLineEdit>(AForm, "edtPostalCode"), QStringLiteral("00-950"));
            Type(AForm->CityEdit(), QStringLiteral("Warszawa"));
            EXPECT_TRUE(Pick(WindowPart<QComboBox>(AForm, "Urząd skarbowy (PIT-11):"), kPersonTaxOffice));
            if (!ABankAccount.isEmpty())
                Type(WindowPart<QLineEdit>(AForm, "Rachunek bankowy (wypłata):"), ABankAccount);
            ClickButton(AForm, QStringLiteral("Zapisz"));
            if (AForm->isVisible())
                status = AForm->StatusText();
        });
        QTest::mouseClick(WindowPart<QPushButton>(persons, "Dodaj"), Qt::LeftButton);
        EXPECT_TRUE(*seen) << "no person window";
        EXPECT_EQ(status, QString());
        for (const TContractPerson& p : persons->AllPersons())
            if (p.Pesel == APesel)
                return p.Id;
        ADD_FAILURE() << "the person " << APesel.toStdString() << " was not saved: " << persons->StatusText().toStdString();
        return 0;
    }

    // The person's card and a monthly full-time contract for an indefinite period from AHire.Start in "Umowy o pracę".
    TEmploymentContract Hire(const TRoadHire& AHire)
    {
        TEmploymentContract hired;
        const qint32 person = AddPerson(AHire.FirstName, AHire.LastName, AHire.Pesel, AHire.BankAccount);
        if (person == 0)
            return hired;
        auto* contracts = Open<TfrmEmploymentContracts>(QStringLiteral("PELVAN_UMOWY_O_PRACE"));
        if (!contracts)
            return hired;
        QString status;
        const auto seen = OnModal<TfrmEmploymentContract>([&](TfrmEmploymentContract* AForm) {
            EXPECT_TRUE(Pick(WindowPart<TFilterComboBox>(AForm, "Pracownik:"), AHire.LastName));
            Type(WindowPart<QLineEdit>(AForm, "Numer:"), AHire.ContractNumber);
            WindowPart<TDateEdit>(AForm, "Zawarta:")->SetDate(AHire.Start.addDays(-7));
            WindowPart<TDateEdit>(AForm, "Rozpoczęcie pracy:")->SetDate(AHire.Start);
            Type(WindowPart<QLineEdit>(AForm, "Stanowisko:"), AHire.Position);
            WindowPart<TNumberEdit>(AForm, "Etat:")->SetValue(1);
            WindowPart<TNumberEdit>(AForm, "/")->SetValue(1);
            WindowPart<TNumberEdit>(AForm, "Miesięcznie:")->SetValue(RoadAmount(AHire.Salary).ToDouble());
            WindowPart<QCheckBox>(AForm, "chkNoWaiting")->setChecked(AHire.NoWaitingPeriod);
            ClickButton(AForm, QStringLiteral("Zapisz"));
            if (AForm->isVisible())
                status = AForm->StatusText();
        });
        QTest::mouseClick(WindowPart<QPushButton>(contracts, "Nowa umowa"), Qt::LeftButton);
        EXPECT_TRUE(*seen) << "no contract window";
        EXPECT_EQ(status, QString());
        for (const TEmploymentContract& c : contracts->Items())
            if (c.PersonId == person)
                hired = c;
        EXPECT_NE(hired.Id, 0) << "the contract " << AHire.ContractNumber.toStdString()
                               << " was not saved: " << contracts->StatusText().toStdString();
        return hired;
    }

    // "Nowa lista" in "Listy płac" for the month: the list saved with the payer's pay day of the month,
    // "Dodaj pracowników", "Przelicz" and "Zatwierdź listę"; the approved list as stored.
    TPayroll MakeMonthPayroll(int AYear, int AMonth, const QString& ANumber)
    {
        TPayroll made;
        auto* payrolls = Open<TfrmPayrolls>(QStringLiteral("PELVAN_LISTY_PLAC"));
        if (!payrolls)
            return made;
        QStringList statuses;
        const TDateTime payDay = Session.Payroll->Persons().GetPayerSettings(Session.Company.Id).PayDateFor(AYear, AMonth);
        const auto seen = OnModal<TfrmPayroll>([&](TfrmPayroll* AForm) {
            Type(WindowPart<QLineEdit>(AForm, "Numer:"), ANumber);
            WindowPart<TFilterComboBox>(AForm, "Za miesiąc:")
                ->setCurrentIndex(WindowPart<TFilterComboBox>(AForm, "Za miesiąc:")->findText(QString::number(AYear)));
            WindowPart<TFilterComboBox>(AForm, "cmbMonth")->setCurrentIndex(AMonth - 1);
            // The day suggested is of the month the list was opened for; the payer's pay day of the chosen month.
            WindowPart<TDateEdit>(AForm, "Dzień wypłaty:")->SetDate(ToQDate(payDay));
            for (QPushButton* b : {WindowPart<QPushButton>(AForm, "Dodaj pracowników"), WindowPart<QPushButton>(AForm, "Przelicz"),
                                   WindowPart<QPushButton>(AForm, "Zatwierdź listę")}) {
                if (!b->isEnabled()) {
                    statuses << b->text() + QStringLiteral(": wyłączony");
                    return;
                }
                QTest::mouseClick(b, Qt::LeftButton);
                if (AForm->StatusIsError()) {
                    statuses << AForm->StatusText();
                    return;
                }
            }
            made = AForm->Payroll();
            ClickButton(AForm, QStringLiteral("Zamknij"));
        });
        QTest::mouseClick(WindowPart<QPushButton>(payrolls, "Nowa lista"), Qt::LeftButton);
        EXPECT_TRUE(*seen) << "no payroll list window";
        EXPECT_TRUE(statuses.isEmpty()) << statuses.join(u'\n').toStdString();
        if (made.Id != 0)
            Session.Payroll->FindPayroll(made.Id, made);
        EXPECT_EQ(made.Status, TPayrollStatus::prsApproved);
        return made;
    }

    // "Umowy cywilnoprawne": a new contract of the kind for D, then its bill saved and approved.
    void ContractWithBill(const TRoadBill& ABill)
    {
        auto* contracts = Open<TfrmCivilContracts>(QStringLiteral("PELVAN_UMOWY"));
        ASSERT_TRUE(contracts);
        QString status;
        auto seen = OnModal<TfrmCivilContract>([&](TfrmCivilContract* AForm) {
            EXPECT_TRUE(Pick(WindowPart<TFilterComboBox>(AForm, "Wykonawca:"), kPersonD.LastName));
            WindowPart<TDateEdit>(AForm, "Od:")->SetDate(QDate(2026, 3, 1));
            WindowPart<TDateEdit>(AForm, "Do:")->SetDate(QDate(2026, 3, 31));
            WindowPart<QPlainTextEdit>(AForm, "Przedmiot umowy:")->setFocus();
            QTest::keyClicks(WindowPart<QPlainTextEdit>(AForm, "Przedmiot umowy:"), ABill.Kind == ckMandate
                                                                                        ? QStringLiteral("Obsluga magazynu w marcu 2026")
                                                                                        : QStringLiteral("Projekt logo firmy"));
            WindowPart<TNumberEdit>(AForm, "Kwota:")->SetValue(RoadAmount(ABill.Gross).ToDouble());
            ClickButton(AForm, QStringLiteral("Zapisz"));
            if (AForm->isVisible())
                status = AForm->StatusText();
        });
        QTest::mouseClick(ABill.Kind == ckMandate ? WindowPart<QPushButton>(contracts, "Nowe zlecenie")
                                                  : WindowPart<QPushButton>(contracts, "Nowe dzieło"),
                          Qt::LeftButton);
        ASSERT_TRUE(*seen);
        ASSERT_EQ(status, QString());
        seen = OnModal<TfrmContractBill>([&](TfrmContractBill* AForm) {
            WindowPart<TDateEdit>(AForm, "Dzień wypłaty:")->SetDate(QDate(2026, 3, 31));
            WindowPart<TNumberEdit>(AForm, "Kwota brutto (przychód):")->SetValue(RoadAmount(ABill.Gross).ToDouble());
            ClickButton(AForm, QString::fromUtf8("Zapisz i zatwierdź"));
            if (AForm->isVisible())
                status = AForm->StatusText();
        });
        QTest::mouseClick(WindowPart<QPushButton>(contracts, "Nowy rachunek"), Qt::LeftButton);
        ASSERT_TRUE(*seen);
        ASSERT_EQ(status, QString());
    }

    // "PPK": the company's agreement with its fund from March, and A saving from the first of March.
    void EnrolInPpk(const TRoadHire& AHire)
    {
        auto* ppk = Open<TfrmPpk>(QStringLiteral("PELVAN_PPK"));
        ASSERT_TRUE(ppk);
        QString status;
        auto seen = OnModal<TfrmPpkSettings>([&status](TfrmPpkSettings* AForm) {
            WindowPart<TDateEdit>(AForm, "Obowiązuje od:")->SetDate(QDate(2026, 3, 1));
            Type(WindowPart<QLineEdit>(AForm, "Instytucja finansowa"), QStringLiteral("Fundusz PPK S.A."));
            Type(WindowPart<QLineEdit>(AForm, "Rachunek do wpłat (NRB):"), QStringLiteral("60102010260000042270201111"));
            ClickButton(AForm, QStringLiteral("Zapisz"));
            if (AForm->isVisible())
                status = AForm->StatusText();
        });
        WindowPart<QPushButton>(ppk, "btnAddSettings")->click();
        ASSERT_TRUE(*seen);
        ASSERT_EQ(status, QString());
        seen = OnModal<TfrmPpkMember>([&status, &AHire](TfrmPpkMember* AForm) {
            EXPECT_TRUE(Pick(WindowPart<TFilterComboBox>(AForm, "Pracownik:"), AHire.LastName));
            WindowPart<TDateEdit>(AForm, "Od dnia:")->SetDate(QDate(2026, 3, 1));
            WindowPart<TNumberEdit>(AForm, "Podstawowa pracownika (2 albo obniżona 0,5-2):")->SetValue(2);
            ClickButton(AForm, QStringLiteral("Zapisz"));
            if (AForm->isVisible())
                status = AForm->StatusText();
        });
        WindowPart<QPushButton>(ppk, "btnAddMember")->click();
        ASSERT_TRUE(*seen);
        ASSERT_EQ(status, QString());
    }

    // The e-ZLA certificate of a sickness from AFrom to ATo as the ZUS service sends it: the form in a ZIP
    // encrypted with WinZip AES-256.
    QString SickLeaveArchive(const TRoadHire& AHire, const QString& APassword, const QDate& AFrom, const QDate& ATo)
    {
        const QByteArray xml = QStringLiteral(
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<Dokument xmlns=\"http://www.zus.pl/2019/ZLA\"><TrescDokumentu>"
                                   "<I><p1><p1>ZA</p1><p2>7654321</p2></p1></I>"
                                   "<II><p1>%1</p1><p2>%2</p2><p3>%3</p3></II>"
                                   "<IV><p1><p1>%4</p1><p2>%5</p2></p1><p3>1</p3></IV>"
                                   "<V><p1>1</p1><p2>526-025-02-74</p2></V>"
                                   "<VIII><p1>%4</p1></VIII>"
                                   "</TrescDokumentu></Dokument>\n")
                                   .arg(AHire.Pesel, AHire.FirstName, AHire.LastName, AFrom.toString(Qt::ISODate), ATo.toString(Qt::ISODate))
                                   .toUtf8();
        const QString path = Temp.FilePath(QStringLiteral("e-ZLA.zip"));
        int code = 0;
        zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        EXPECT_TRUE(archive) << code;
        if (!archive)
            return QString();
        // libzip takes the buffer when the archive closes; it must live till then.
        zip_source_t* source = zip_source_buffer(archive, xml.constData(), static_cast<zip_uint64_t>(xml.size()), 0);
        const zip_int64_t index = zip_file_add(archive, "ZA7654321.xml", source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << zip_strerror(archive);
        EXPECT_EQ(zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, APassword.toUtf8().constData()), 0)
            << zip_strerror(archive);
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }

    // "Nieobecności" → "Import": the archive chosen, its password typed, the certificate read in.
    void ImportSickLeave(const TRoadHire& AHire, const QDate& AFrom = QDate(2026, 3, 16), const QDate& ATo = QDate(2026, 3, 20))
    {
        const QString password = QStringLiteral("Zus2026!");
        const QString file = SickLeaveArchive(AHire, password, AFrom, ATo);
        ASSERT_FALSE(file.isEmpty());
        auto* absences = Open<TfrmAbsences>(QStringLiteral("PELVAN_NIEOBECNOSCI"));
        ASSERT_TRUE(absences);
        int saved = 0;
        QString status;
        bool asked = false;
        const auto seen = OnModal<TfrmEzlaImport>([&](TfrmEzlaImport* AForm) {
            AForm->OpenFileFunc = [file] { return file; };
            const auto typed = OnModal<TfrmEzlaPassword>([&password](TfrmEzlaPassword* APrompt) {
                Type(WindowPart<QLineEdit>(APrompt, "Hasło:"), password);
                ClickButton(APrompt, QStringLiteral("OK"));
            });
            ClickButton(AForm, QStringLiteral("Wybierz plik..."));
            asked = *typed;
            ClickButton(AForm, QStringLiteral("Wczytaj zaznaczone"));
            saved = AForm->SavedCount();
            status = AForm->StatusText();
            ClickButton(AForm, QStringLiteral("Zamknij"));
        });
        WindowPart<QPushButton>(absences, "Import e-ZLA z ZUS...")->click();
        ASSERT_TRUE(*seen);
        EXPECT_TRUE(asked) << "the archive's password was asked";
        ASSERT_EQ(saved, 1) << status.toStdString();
    }

    // The items of a stored list, by the person's PESEL.
    QMap<QString, TPayrollItem> ItemsByPesel(qint32 APayrollId)
    {
        QMap<QString, TPayrollItem> result;
        const TContractPersons persons = Session.Payroll->Persons().GetPersons(Session.Company.Id, true);
        for (const TPayrollItem& item : Session.Payroll->GetItems(APayrollId))
            for (const TContractPerson& p : persons)
                if (p.Id == item.PersonId)
                    result.insert(p.Pesel, item);
        return result;
    }

    // An account's turnovers over months of 2026's books; amounts as exact decimals.
    struct TPayrollTurnover {
        QString Account;
        Currency Debit;
        Currency Credit;
    };

    void ExpectTurnovers(int AFrom, int ATo, const QList<TPayrollTurnover>& AExpected)
    {
        const TKrTurnovers turnovers = Session.Books->Journals().GetTurnovers(Session.Company.Id, Year2026.Id, AFrom, ATo, false);
        for (const TPayrollTurnover& e : AExpected) {
            TKrTurnover found;
            for (const TKrTurnover& t : turnovers)
                if (t.AccountNumber == e.Account)
                    found = t;
            EXPECT_EQ(found.PeriodDebit, e.Debit) << e.Account.toStdString() << " months " << AFrom << "-" << ATo << ": "
                                                  << found.PeriodDebit.ToDouble();
            EXPECT_EQ(found.PeriodCredit, e.Credit) << e.Account.toStdString() << " months " << AFrom << "-" << ATo << ": "
                                                    << found.PeriodCredit.ToDouble();
        }
    }

    TFakeClock Clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0))};
    TKrYear Year2026;
};
