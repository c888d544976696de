/*
 * Checks the parties of an invoice: how their fields are cleaned, which sets of parties are
 * refused and with what message, and how parties are built from a contractor card and back. Buyer
 * gives a party that passes validation, and the tests spoil chosen fields of it, so the message
 * can be traced to that change. PartiesMessage runs the validation for the checks and returns its
 * text, empty when the parties are accepted.
 */
#include "invoices/model/uInvoiceParty.h"
#include "InvoiceTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString KValidNip = QStringLiteral("5265877635");

TInvoiceParty Buyer()
{
    TInvoiceParty p;
    p.Name = QStringLiteral("Firma");
    p.TaxId = KValidNip;
    return p;
}

TInvoiceParty AdditionalBuyer(double AShare)
{
    TInvoiceParty p = Buyer();
    p.Role = TPartyRole::rlAdditionalBuyer;
    p.HasShare = true;
    p.Share = AShare;
    return p;
}

QString PartiesMessage(const TInvoiceParties& AParties)
{
    QString message;
    const bool ok = ValidateInvoiceParties(AParties, message);
    // Each call also checks that the result and the text agree: accepted means no message, refused
    // means there is one.
    EXPECT_EQ(ok, message.isEmpty());
    return message;
}

TEST(InvoiceParty, Cleaning)
{
    TInvoiceParty p = Buyer();
    // The country prefix, spaces and dashes all go, leaving the ten digits of KValidNip, and the
    // separate country PL is emptied as well.
    p.TaxId = QStringLiteral("PL 526-587-76 35");
    p.TaxIdCountry = QStringLiteral("PL");
    p.Name = QStringLiteral("  Firma \t  ABC ");
    p.Eori = QStringLiteral(" pl 123 ");
    // The first contact is blank once trimmed, so it is dropped and the second moves to index 0.
    p.Contacts << TPartyContact{QStringLiteral(" "), QStringLiteral("\t")}
               << TPartyContact{QStringLiteral(" a@b.pl "), QStringLiteral("600 100 200")};
    // A recipient uses neither a role description nor a share, so the values set below must be
    // cleared rather than carried along.
    p.Role = TPartyRole::rlRecipient;
    p.OtherRoleDescription = QStringLiteral("resztka");
    p.HasShare = true;
    p.Share = 20;
    p.CorrespondenceAddress.Line1 = QStringLiteral("ul. Stara");
    const TInvoiceParty n = p.Normalized();
    EXPECT_EQ(n.TaxId, KValidNip);
    EXPECT_EQ(n.TaxIdCountry, QString());
    EXPECT_EQ(n.Name, QStringLiteral("Firma ABC"));
    EXPECT_EQ(n.Eori, QStringLiteral("PL123"));
    ASSERT_EQ(n.Contacts.size(), 1);
    EXPECT_EQ(n.Contacts[0].Phone, QStringLiteral("600100200"));
    EXPECT_EQ(n.OtherRoleDescription, QString());
    EXPECT_FALSE(n.HasShare);
    EXPECT_EQ(n.Share, 0);
    EXPECT_TRUE(n.CorrespondenceAddress.IsEmpty());

    // Shares keep six decimals: 33.3333333 becomes 33.333333, and the role text shows it with a
    // decimal comma.
    const TInvoiceParty share = AdditionalBuyer(33.3333333).Normalized();
    EXPECT_DOUBLE_EQ(share.Share, 33.333333);
    EXPECT_EQ(share.RoleText(), Utf8("Dodatkowy nabywca (rola 4), udział 33,333333%"));
}

TEST(InvoiceParty, PartiesChecks)
{
    TInvoiceParties parties;
    parties.Buyer = Buyer();
    // The sum of 100.0000001 still passes, so a trace above the limit is tolerated; 60 + 41 = 101
    // is refused.
    parties.ThirdParties << AdditionalBuyer(60) << AdditionalBuyer(40.0000001);
    EXPECT_EQ(PartiesMessage(parties), QString());
    parties.ThirdParties[1].Share = 41;
    EXPECT_EQ(PartiesMessage(parties), Utf8("Suma udziałów dodatkowych nabywców (101%) przekracza 100%."));

    TInvoiceParties noName;
    // This buyer has two faults, no name and a wrong NIP. One is reported at a time, the name
    // first, and the NIP shows up once the name is filled in.
    noName.Buyer.TaxId = QStringLiteral("123");
    EXPECT_EQ(PartiesMessage(noName), Utf8("Nabywca: podaj nazwę."));
    noName.Buyer.Name = QStringLiteral("X");
    EXPECT_EQ(PartiesMessage(noName), Utf8("Nabywca: NIP 123 jest niepoprawny."));

    TInvoiceParties many;
    many.Buyer = Buyer();
    TInvoiceParty recipient = Buyer();
    recipient.Role = TPartyRole::rlRecipient;
    // The hundred entries are identical and still pass, so the limit is on their number and
    // repeated parties are not refused.
    for (int i = 0; i < 100; ++i)
        many.ThirdParties << recipient;
    EXPECT_EQ(PartiesMessage(many), QString());
    many.ThirdParties << recipient;
    EXPECT_EQ(PartiesMessage(many), Utf8("Faktura może mieć najwyżej 100 podmiotów trzecich (jest 101)."));

    struct Case { TInvoiceParty party; const char* message; };
    // The role is left at its default, which the message shows as Inna; that role needs a
    // description.
    TInvoiceParty other = Buyer();
    TInvoiceParty jst = Buyer();
    jst.Role = TPartyRole::rlJstRecipient;
    // The NIP itself is still filled in. The identifier type alone makes the role's requirement
    // fail.
    jst.TaxIdType = TTaxIdType::tiNone;
    TInvoiceParty mail = recipient;
    mail.Contacts << TPartyContact{QString(251, u'a') + QStringLiteral("@b.pl"), {}};   // 256 characters
    const Case cases[] = {
        {other, "Podmiot trzeci nr 1 (Inna: (bez opisu)): opisz rolę podmiotu (OpisRoli)."},
        {jst, "Podmiot trzeci nr 1 (JST - odbiorca (rola 8)): rola wymaga "
              "identyfikatora NIP lub IDWew."},
        {mail, nullptr},
    };
    for (const Case& c : cases) {
        TInvoiceParties one;
        one.Buyer = Buyer();
        one.ThirdParties << c.party;
        const QString message = PartiesMessage(one);
        // A null message marks the case where just the mention of the e-mail address is checked,
        // not the full wording.
        if (c.message)
            EXPECT_EQ(message, Utf8(c.message));
        else
            EXPECT_TRUE(message.contains(Utf8("adres e-mail"))) << message.toStdString();
    }

    TInvoiceParties internalBuyer;
    internalBuyer.Buyer = Buyer();
    // The internal identifier that a JST recipient may carry is refused for the buyer.
    internalBuyer.Buyer.TaxIdType = TTaxIdType::tiInternal;
    EXPECT_TRUE(PartiesMessage(internalBuyer).startsWith(Utf8("Nabywca: identyfikator wewnętrzny (IDWew)")));
}

TEST(InvoiceParty, PartiesFromAContractor)
{
    TContractor unit;
    InitContractor(unit);
    unit.Id = 7;
    unit.Name = QStringLiteral("Szkoła Podstawowa nr 1");
    unit.TaxId = QStringLiteral("526-587-76-35");
    unit.Email = QStringLiteral("szkola@gmina.pl");
    // For a unit of a JST the parent becomes the buyer, the unit itself the first third party with
    // the JST recipient role, and the linked contractors follow it. The order matters to the index
    // checks below.
    unit.Relation = TContractorRelation::crJstUnit;
    unit.Parent.Id = 3;
    unit.Parent.Name = QStringLiteral("Gmina");
    unit.Parent.TaxId = QStringLiteral("7740001454");
    TContractorLink payer;
    payer.Related.Id = 9;
    payer.Related.Name = QStringLiteral("Płatnik");
    payer.Related.TaxIdType = TTaxIdType::tiNone;
    payer.Role = TPartyRole::rlPayer;
    unit.Links << payer;

    TInvoiceParties parties = InvoicePartiesFromContractor(unit);
    EXPECT_EQ(parties.Buyer.ContractorId, 3);
    EXPECT_EQ(parties.Buyer.Name, QStringLiteral("Gmina"));
    ASSERT_EQ(parties.ThirdParties.size(), 2);
    EXPECT_EQ(parties.ThirdParties[0].ContractorId, 7);
    EXPECT_EQ(parties.ThirdParties[0].Role, TPartyRole::rlJstRecipient);
    EXPECT_EQ(parties.ThirdParties[0].TaxId, KValidNip);
    EXPECT_EQ(parties.ThirdParties[0].Contacts.size(), 1);
    EXPECT_EQ(parties.ThirdParties[1].Role, TPartyRole::rlPayer);
    // The flags use 1 for yes and 2 for no: there is a JST recipient here, but no party of the
    // kind GvFlag looks for.
    EXPECT_EQ(JstFlag(parties), 1);
    EXPECT_EQ(GvFlag(parties), 2);

    // The lookup gives the full parent record.
    parties = InvoicePartiesFromContractor(unit, [](int AId, TContractor& AContractor) {
        // The lookup knows just the parent. For another id it returns false, and the data held in
        // the link has to stay, which the payer's name checks below.
        if (AId != 3)
            return false;
        InitContractor(AContractor);
        AContractor.Id = 3;
        AContractor.Name = QStringLiteral("Gmina Pełna");
        AContractor.CustomerNo = QStringLiteral("K-1");
        return true;
    });
    EXPECT_EQ(parties.Buyer.Name, Utf8("Gmina Pełna"));
    EXPECT_EQ(parties.Buyer.CustomerNo, QStringLiteral("K-1"));
    EXPECT_EQ(parties.ThirdParties[1].Name, Utf8("Płatnik"));

    unit.Parent.Id = 0;   // relation set but no parent: its own buyer
    parties = InvoicePartiesFromContractor(unit);
    EXPECT_EQ(parties.Buyer.ContractorId, 7);
    EXPECT_EQ(JstFlag(parties), 2);
}

TEST(InvoiceParty, ContractorFromTheBuyer)
{
    TInvoiceParties parties;
    parties.Buyer = Buyer();
    // The short name holds at most 100 characters, so a buyer's name of 120 must be cut, not
    // refused.
    parties.Buyer.Name = QString(120, u'N');
    parties.Buyer.Address.Line1 = QStringLiteral("ul. Nowa 1");
    parties.Buyer.Contacts << TPartyContact{QStringLiteral("a@b.pl"), QStringLiteral("600")};
    const TContractor c = parties.ToContractor();
    EXPECT_EQ(c.ShortName.size(), 100);
    EXPECT_EQ(c.TaxId, KValidNip);
    EXPECT_EQ(c.Address.Line1, QStringLiteral("ul. Nowa 1"));
    EXPECT_EQ(c.Email, QStringLiteral("a@b.pl"));
    EXPECT_EQ(c.Source, TContractorSource::csKsef);
}

} // namespace
