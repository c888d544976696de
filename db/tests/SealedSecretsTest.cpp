// Secrets sealed under the built-in key of earlier versions are sealed again under the installation key the
// first time a database is opened, once; afterwards only the installation key opens them.

#include "db/testing/InstallationKeyTest.h"
#include "db/testing/TestDatabase.h"
#include "db/uFileEncryption.h"
#include "db/uProgramParameters.h"
#include "db/uSealedSecrets.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>

namespace {

class SealedSecretsTest : public TInstallationKeyTest {
protected:
    // An empty AKey picks the one-argument Encrypt, the counterpart of the one-argument Decrypt in
    // Open; any other key seals the text under that key. Base64 keeps the binary block intact in a
    // text column or parameter.
    QString Sealed(const QByteArray& APlain, const QByteArray& AKey) const
    {
        return QString::fromLatin1((AKey.isEmpty() ? TFileEncryption::Encrypt(APlain) : TFileEncryption::Encrypt(APlain, AKey)).toBase64());
    }
    // Reads the first field of the first row, so the query must select one column of one row.
    QString Stored(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsString();
    }
    QByteArray Open(const QString& AStored) { return TFileEncryption::Decrypt(QByteArray::fromBase64(AStored.toLatin1())); }
    TTestDatabase Db;
};

TEST_F(SealedSecretsTest, BuiltInKeySecretsAreSealedAgainOnceAndOthersLeftAlone)
{
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE test_sejf (id INTEGER PRIMARY KEY, sekret TEXT)"));
    RegisterSealedSecretColumn({QStringLiteral("test_sejf"), QStringLiteral("id"), QStringLiteral("sekret")});
    // This table is never created: the later call has to pass over a registered column without a
    // table and still count the others.
    RegisterSealedSecretColumn({QStringLiteral("test_brak_tabeli"), QStringLiteral("id"), QStringLiteral("sekret")});
    const QString current = Sealed("obecny", {});
    // Row 1 is the one to change. Row 2 is already under the installation key, row 3 is text that
    // did not come from Sealed, and row 4, an empty QString, is inserted as NULL below.
    const struct {
        int Id;
        QString Value;
    } rows[] = {{1, Sealed("stary", BuiltInKey())}, {2, current}, {3, QStringLiteral("JBSWY3DPEHPK3PXP")}, {4, QString()}};
    for (const auto& r : rows) {
        TDbQuery ins(Db.Connection(), QStringLiteral("INSERT INTO test_sejf (id, sekret) VALUES (:id, :sekret)"));
        ins.ParamByName(QStringLiteral("id")).SetAsInteger(r.Id);
        if (r.Value.isEmpty())
            ins.ParamByName(QStringLiteral("sekret")).SetNull(TFieldType::WideString);
        else
            ins.ParamByName(QStringLiteral("sekret")).SetAsString(r.Value);
        ins.ExecSQL();
    }
    TProgramParameters parameters(&Db.Connection());
    parameters.SetString(QStringLiteral("ceidg_token"), Sealed("token", BuiltInKey()));
    parameters.SetString(QStringLiteral("nazwa_firmy"), QStringLiteral("Zwykły tekst"));

    // 2 is row 1 of the table plus the ceidg_token parameter; the other rows and nazwa_firmy do
    // not count.
    EXPECT_EQ(ResealBuiltInKeySecrets(Db.Connection()), 2);
    EXPECT_EQ(Open(Stored(QStringLiteral("SELECT sekret FROM test_sejf WHERE id = 1"))), QByteArray("stary"));
    // The parameters object was built before the call, so it must return the new value and not the
    // one it wrote itself.
    EXPECT_EQ(Open(parameters.GetString(QStringLiteral("ceidg_token"))), QByteArray("token"));
    EXPECT_EQ(Stored(QStringLiteral("SELECT sekret FROM test_sejf WHERE id = 2")), current) << "already under the installation key";
    EXPECT_EQ(Stored(QStringLiteral("SELECT sekret FROM test_sejf WHERE id = 3")), QStringLiteral("JBSWY3DPEHPK3PXP"));
    EXPECT_EQ(parameters.GetString(QStringLiteral("nazwa_firmy")), QStringLiteral("Zwykły tekst"));
    // Row 3 stays as it was, yet it does not hold back the mark, unlike the foreign block in the
    // next test.
    EXPECT_EQ(parameters.GetString(BuiltInKeyRetiredParam), QStringLiteral("1"));

    // A marked database is not searched again: a block of the built-in key found later stays unreadable.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE test_sejf SET sekret = '") + Sealed("późny", BuiltInKey())
                            + QStringLiteral("' WHERE id = 3"));
    EXPECT_EQ(ResealBuiltInKeySecrets(Db.Connection()), 0);
    EXPECT_THROW(Open(Stored(QStringLiteral("SELECT sekret FROM test_sejf WHERE id = 3"))), EFileEncryption);
}

TEST_F(SealedSecretsTest, ASecretOfAnotherKeyLeavesTheDatabaseUnmarked)
{
    TProgramParameters parameters(&Db.Connection());
    // A 32-byte key that is neither the built-in nor the installation key, so the call can neither
    // open this block nor seal it again.
    const QString foreign = Sealed("obcy", QByteArray(32, 'x'));
    parameters.SetString(QStringLiteral("ceidg_token"), foreign);
    parameters.SetString(QStringLiteral("gus_klucz_uzytkownika"), Sealed("klucz", BuiltInKey()));
    // One unreadable secret does not stop the work: gus_klucz_uzytkownika is sealed again and
    // counted, the foreign text stays unchanged, and only the mark is withheld.
    EXPECT_EQ(ResealBuiltInKeySecrets(Db.Connection()), 1);
    EXPECT_EQ(parameters.GetString(QStringLiteral("ceidg_token")), foreign);
    EXPECT_EQ(parameters.GetString(BuiltInKeyRetiredParam), QString()) << "the next start tries again";
    EXPECT_EQ(Open(parameters.GetString(QStringLiteral("gus_klucz_uzytkownika"))), QByteArray("klucz"));
}

} // namespace
