// The FA(3) rules of the contractor checks against the official schema itself: its list of EU country
// codes, and its patterns run by libxml2's own XSD regular-expression engine over one table of samples.

#include "contractors/uContractor.h"
#include "contractors/uContractorValidation.h"
#include "contractors/OfficialSchemas.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <libxml/xmlregexp.h>

#include <memory>

namespace {

struct Fa3SimpleTypes {
    QHash<QString, QStringList> Enumerations;
    QHash<QString, QString> Patterns;
};

// The enumerations and the patterns of the named simple types of the schema.
Fa3SimpleTypes ReadSimpleTypes(const QString& APath)
{
    Fa3SimpleTypes types;
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << APath.toStdString();
        return types;
    }
    QXmlStreamReader xml(&file);
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == u"simpleType")
                current = xml.attributes().value(QLatin1String("name")).toString();
            else if (!current.isEmpty() && name == u"enumeration")
                types.Enumerations[current] += xml.attributes().value(QLatin1String("value")).toString();
            else if (!current.isEmpty() && name == u"pattern")
                types.Patterns[current] = xml.attributes().value(QLatin1String("value")).toString();
        } else if (xml.isEndElement() && xml.name() == u"simpleType") {
            current.clear();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return types;
}

const Fa3SimpleTypes& Fa3()
{
    static const Fa3SimpleTypes types =
        ReadSimpleTypes(QStringLiteral(ARDENO_OFFICIAL_SCHEMAS_DIR "/fa3-crd/schemat_FA(3)_v1-0E.xsd"));
    return types;
}

// True when the whole text matches the XSD pattern (XSD patterns are anchored at both ends).
class XsdPattern {
public:
    explicit XsdPattern(const QString& APattern)
        : FRegexp(xmlRegexpCompile(reinterpret_cast<const xmlChar*>(APattern.toUtf8().constData())), xmlRegFreeRegexp)
    {
    }
    bool IsValid() const { return FRegexp != nullptr; }
    bool Matches(const QString& AText) const
    {
        const QByteArray utf8 = AText.toUtf8();
        return xmlRegexpExec(FRegexp.get(), reinterpret_cast<const xmlChar*>(utf8.constData())) == 1;
    }

private:
    std::unique_ptr<xmlRegexp, void (*)(xmlRegexpPtr)> FRegexp;
};

} // namespace

TEST(Fa3SchemaRules, EuCountryTableIsTheSchemaEnumeration)
{
    const QStringList schemaCodes = Fa3().Enumerations.value(QStringLiteral("TKodyKrajowUE"));
    ASSERT_EQ(schemaCodes.size(), 28);
    QSet<QString> ours;
    for (const TCountryInfo& c : EuCountryTable())
        ours.insert(c.Code);
    EXPECT_EQ(ours.size(), 28);
    EXPECT_EQ(ours, QSet<QString>(schemaCodes.begin(), schemaCodes.end()));
    EXPECT_TRUE(ours.contains(QStringLiteral("EL")));
    EXPECT_TRUE(ours.contains(QStringLiteral("XI")));
    EXPECT_FALSE(ours.contains(QStringLiteral("GR")));
}

TEST(Fa3SchemaRules, ChecksAgreeWithTheSchemaPatterns)
{
    const XsdPattern vat(Fa3().Patterns.value(QStringLiteral("TNrVatUE")));
    const XsdPattern internalId(Fa3().Patterns.value(QStringLiteral("TNIPIdWew")));
    const XsdPattern swift(Fa3().Patterns.value(QStringLiteral("SWIFT_Type")));
    ASSERT_TRUE(vat.IsValid() && internalId.IsValid() && swift.IsValid());

    const char* const samples[] = {
        "1", "123456789", "123456789012", "1234567890123", "AB+*12", "ab12", "12-3", "12 3", "",
        "1234563218-00001", "1234563217-00001", "0234563218-00001", "1004563218-00001", "1234563218-0001",
        "1234563218-000011", "1234563218_00001", "WBKPPLPP", "WBKPPLPPXXX", "WBKPPL12", "WBKPPLP", "WBKPPLPPXX",
        "WBK1PLPP", "wbkpplpp", "DEUTDEFF500", "FRANCE",
    };
    for (const char* sample : samples) {
        const QString s = QString::fromLatin1(sample);
        EXPECT_EQ(IsEuVatNumberValid(s), vat.Matches(s)) << sample;
        EXPECT_EQ(IsSwiftValid(s), swift.Matches(s)) << sample;
        // The schema checks the form; the program also checks the NIP's check digit.
        EXPECT_EQ(IsInternalIdValid(s), internalId.Matches(s) && IsNipValid(s.left(10))) << sample;
    }
    EXPECT_TRUE(internalId.Matches(QStringLiteral("1234563217-00001"))); // the form alone passes the schema
}
