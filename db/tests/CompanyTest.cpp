/*
 * Tests the rules of a single company without a database: checksums of identifiers, texts for
 * display, cleaning of typed values and validation. Most cases stand in tables, where each row
 * changes or supplies one input and names the expected answer. Validation reports one field with
 * one message, so the order of its checks is part of what is tested. Its date limits depend on
 * today, which a fake clock fixes at 15 January 2026.
 */
#include "db/uCompany.h"
#include "platform/testing/FakeClock.h"

#include <gtest/gtest.h>

TEST(Company, IdentifierChecks)
{
    // One text is put to all three checks, since a number valid as one identifier may fail as
    // another. For NIP 5260250274 the weights 6, 5, 7, 2, 3, 4, 5, 6, 7 give 169, and 169 mod 11
    // is 4, the last digit. REGON 123456785 gives 192 with the weights 8, 9, 2, 3, 4, 5, 6, 7, and
    // 192 mod 11 is 5. BDO asks just for nine digits, so 123456786 passes there although its REGON
    // checksum is wrong.
    const struct {
        const char* Text;
        bool Nip, Regon, Bdo;
    } cases[] = {
        {"5260250274", true, false, false},
        {"5260250275", false, false, false},
        {"0260250274", false, false, false}, // first digit 0
        {"1000000000", false, false, false}, // second and third both 0
        {"1233000000", false, false, false}, // weighted remainder 10
        {"123456785", false, true, true},
        {"123456786", false, false, true},
        {"000000030", false, true, true},    // remainder 10 counts as 0 only with 0 as the ninth digit
        {"000000031", false, false, true},
        {"12345678512347", false, true, false},
        {"12345678512348", false, false, false},
        {"00001234A", false, false, false},
    };
    for (const auto& c : cases) {
        const QString t = QString::fromLatin1(c.Text);
        // For 1233000000 the sum is 6 + 10 + 21 + 6 = 43 and the remainder 10, which no single
        // digit can equal, so a NIP with these first nine digits is never valid. REGON treats 10
        // as 0: 000000030 gives 3 * 7 = 21, remainder 10, and ends in 0.
        EXPECT_EQ(IsValidNip(t), c.Nip) << c.Text;
        EXPECT_EQ(IsValidRegon(t), c.Regon) << c.Text;
        EXPECT_EQ(IsValidBdo(t), c.Bdo) << c.Text;
    }
    EXPECT_TRUE(IsValidEmail(QStringLiteral("a@b.pl")));
    EXPECT_FALSE(IsValidEmail(QStringLiteral("a b@c.pl")));
    EXPECT_FALSE(IsValidEmail(QString(251, u'a') + QStringLiteral("@b.pl"))); // 256 characters
}

TEST(Company, KindsAndTexts)
{
    EXPECT_EQ(CompanyKindFromCode(2), TCompanyKind::ckRevenueRecords);
    // An unknown code raises an exception that names it and does not fall back to some default
    // kind.
    for (int code : {0, 3}) {
        try {
            CompanyKindFromCode(code);
            ADD_FAILURE();
        } catch (const EArgumentOutOfRange& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Nieznany rodzaj firmy: %1.").arg(code));
        }
    }
    TCompany c;
    InitCompany(c, TCompanyKind::ckRevenueRecords);
    EXPECT_FALSE(c.IsBusiness());
    c.Nip = QStringLiteral("PL 526-025-02-74");
    // The text is built from the digits, so a NIP that was never normalised still shows properly.
    EXPECT_EQ(c.NipText(), QStringLiteral("526-025-02-74"));
    c.ShortName = QStringLiteral(" Firma ");
    // While no separate ZUS name is filled in, the short name stands in for it; both are shown
    // without the blanks around them.
    EXPECT_EQ(c.ZusDisplayName(), QStringLiteral("Firma"));
    c.ZusShortName = QStringLiteral(" ZUS ");
    EXPECT_EQ(c.ZusDisplayName(), QStringLiteral("ZUS"));
    EXPECT_EQ(CompanyKindText(TCompanyKind::ckBusiness), QStringLiteral("Działalność gospodarcza"));
}

TEST(Company, NormalizeCleansWhatWasTyped)
{
    TCompany c;
    c.Nip = QStringLiteral("PL 526-025-02-74");
    c.Regon = QStringLiteral(" 123 456-785 ");
    // The identifier is text, so its leading zeros must survive when dashes and blanks go.
    c.Bdo = QStringLiteral("000-012 345");
    c.Email = QStringLiteral(" Biuro@Firma.PL ");
    c.Phone = QStringLiteral(" 600 100 200 ");
    // The whole part of a date value is the day and the fraction the time: 0.75 is 18:00 and is
    // cut off.
    c.BirthDate = 30000.75;
    const TCompany n = NormalizeCompany(c);
    EXPECT_EQ(n.Nip, QStringLiteral("5260250274"));
    EXPECT_EQ(n.Regon, QStringLiteral("123456785"));
    EXPECT_EQ(n.Bdo, QStringLiteral("000012345"));
    EXPECT_EQ(n.Email, QStringLiteral("biuro@firma.pl"));
    EXPECT_EQ(n.Phone, QStringLiteral("600100200"));
    EXPECT_EQ(n.BirthDate, 30000.0);
}

TEST(Company, ValidationNamesTheFirstFaultyField)
{
    // Must be in place before the first validation, or the limits for dates would follow the real
    // calendar and the expected answers would change from day to day.
    TFakeClock clock(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    // Gives a fresh, valid company for each case, so the one change made to it is the sole cause
    // of the result.
    auto business = [] {
        TCompany c;
        InitCompany(c, TCompanyKind::ckBusiness);
        c.ShortName = QStringLiteral("Firma");
        c.Name = QStringLiteral("Firma sp. z o.o.");
        c.Nip = QStringLiteral("5260250274");
        return c;
    };
    // Makes sure the starting point is valid; otherwise the cases below could fail for a reason of
    // their own base.
    EXPECT_FALSE(ValidateCompany(business()).HasError());
    const TDateTime today = EncodeDate(2026, 1, 15);
    // Message has three meanings: a text must match exactly, an empty text means the company is
    // valid, and a null pointer asks for some message without fixing its wording. The first case
    // spoils both the short name and the name and expects just the former to be reported.
    const struct {
        // Most cases sit right at a limit. A birth date of today passes and tomorrow fails; a
        // start date 366 days ahead passes and 367 fails. The phone has 8 + 9 = 17 digits once the
        // space is removed, one over the 16 allowed, and 31 December 1899 lies a day before the
        // earliest year.
        std::function<void(TCompany&)> Change;
        TCompanyField Field;
        const char* Message; // empty: valid
    } cases[] = {
        {[](TCompany& c) { c.ShortName = QStringLiteral("  "); c.Name.clear(); }, TCompanyField::cpfShortName, "Podaj skróconą nazwę firmy - pokazywana na liście firm."},
        {[](TCompany& c) { c.ShortName = QString(101, u'a'); }, TCompanyField::cpfShortName, "Skrócona nazwa może mieć najwyżej 100 znaków."},
        {[](TCompany& c) { c.Nip.clear(); c.Email = QStringLiteral("a@b.pl"); }, TCompanyField::cpfNip, nullptr},
        {[](TCompany& c) { c.Nip = QStringLiteral("5260250275"); }, TCompanyField::cpfNip, "NIP 526-025-02-75 jest niepoprawny - sprawdź cyfry."},
        {[](TCompany& c) { c.Regon = QStringLiteral("12345678"); }, TCompanyField::cpfRegon, "REGON 12345678 jest niepoprawny - ma 9 albo 14 cyfr z sumą kontrolną, sprawdź cyfry."},
        {[](TCompany& c) { c.Bdo = QStringLiteral("12A456789"); }, TCompanyField::cpfBdo, "Numer rejestrowy BDO 12A456789 jest niepoprawny - ma 9 cyfr (np. 000012345)."},
        {[](TCompany& c) { c.Email = QStringLiteral("zly"); }, TCompanyField::cpfEmail, "Adres e-mail jest niepoprawny."},
        {[today](TCompany& c) { c.BirthDate = today + 1; }, TCompanyField::cpfBirthDate, "Data urodzenia jest niepoprawna."},
        {[today](TCompany& c) { c.BirthDate = today; }, TCompanyField::cpfNone, ""},
        {[](TCompany& c) { c.BirthDate = EncodeDate(1899, 12, 31); }, TCompanyField::cpfBirthDate, "Data urodzenia jest niepoprawna."},
        {[](TCompany& c) { c.Phone = QStringLiteral("12345678 901234567"); }, TCompanyField::cpfPhone, "Telefon bez spacji może mieć najwyżej 16 znaków."},
        {[](TCompany& c) { c.CorrAddressLine2 = QStringLiteral("00-001 Warszawa"); }, TCompanyField::cpfCorrAddressLine1,
         "Uzupełnij pierwszą linię adresu do korespondencji (ulica i numer) albo usuń drugą."},
        {[](TCompany& c) { c.County = QString(37, u'p'); }, TCompanyField::cpfCounty, "Powiat może mieć najwyżej 36 znaków."},
        {[today](TCompany& c) { c.StartDate = today + 366; }, TCompanyField::cpfNone, ""},
        {[today](TCompany& c) { c.StartDate = today + 367; }, TCompanyField::cpfStartDate,
         "Data rozpoczęcia działalności jest niepoprawna (od 1900 roku do roku naprzód)."},
        {[](TCompany& c) { c.ZusShortName = QString(32, u'z'); }, TCompanyField::cpfZusShortName,
         "Nazwa skrócona w ZUS może mieć najwyżej 31 znaków - wpisz ją tak jak w ZUS (PUE/eZUS, dane płatnika)."},
        {[](TCompany& c) { c.Kind = TCompanyKind::ckRevenueRecords; c.Nip.clear(); c.Email = QStringLiteral("a@b.pl"); }, TCompanyField::cpfNone, ""},
        {[](TCompany& c) { c.Kind = TCompanyKind::ckRevenueRecords; c.Nip.clear(); }, TCompanyField::cpfEmail, nullptr},
        // One-line fields refuse a line break inside (the ends are trimmed) and other control characters.
        {[](TCompany& c) { c.Name = QStringLiteral("Firma\r\nsp. z o.o."); }, TCompanyField::cpfName,
         "Pole „Nazwa” nie może zawierać znaków końca wiersza ani innych znaków sterujących - wpisz wartość w jednym wierszu."},
        {[](TCompany& c) { c.AddressLine1 = QStringLiteral("ul. Polna 1\n00-001 Warszawa"); }, TCompanyField::cpfAddressLine1,
         "Pole „Linia adresu” nie może zawierać znaków końca wiersza ani innych znaków sterujących - wpisz wartość w jednym wierszu."},
        {[](TCompany& c) { c.CorrAddressLine2 = QStringLiteral("00-001\rWarszawa"); c.CorrAddressLine1 = QStringLiteral("ul. A 1"); },
         TCompanyField::cpfCorrAddressLine2, nullptr},
        {[](TCompany& c) { c.Commune = QStringLiteral("Gmina\tWiejska"); }, TCompanyField::cpfCommune, nullptr},
        {[](TCompany& c) { c.ShortName = QStringLiteral("Firma\r\n"); c.Name = QStringLiteral("\nFirma sp. z o.o."); }, TCompanyField::cpfNone, ""},
    };
    // The cases have no names, so a failure is found by its position in the table, counted from 0.
    int i = 0;
    for (const auto& c : cases) {
        TCompany company = business();
        c.Change(company);
        // Line breaks at the ends of a name pass and those inside it fail, so validation judges
        // trimmed values even though the company was not normalised beforehand.
        const TCompanyValidationResult r = ValidateCompany(company);
        EXPECT_EQ(r.Field, c.Field) << "case " << i;
        // Streaming a null pointer or comparing with it would say nothing useful, so such cases
        // check just that some message is present.
        if (c.Message)
            EXPECT_EQ(r.Message, QString::fromUtf8(c.Message)) << "case " << i;
        else
            EXPECT_FALSE(r.Message.isEmpty()) << "case " << i;
        ++i;
    }
}
