/*
 * Checks that the white-list settings and the CEIDG token are validated, stored in the program
 * parameters and read back. The fixture supplies a database and a parameters object on its
 * connection, so a value saved through one function is read through another, or straight from the
 * parameters by its key. The folder rules are tried on their own, then through saving and the
 * directory test, which give the same refusal text. The token tests follow a secret from sealing
 * through failed opening to removal, and count connections and key derivations.
 */
#include "contractors/whitelist/uCeidgSettings.h"
#include "db/testing/FixedSessionUser.h"
#include "contractors/whitelist/uWhiteListSettings.h"
#include "WhiteListTestSupport.h"

#include "db/testing/InstallationKeyTest.h"
#include "db/testing/TestDatabase.h"
#include "db/uProgramParameters.h"
#include "platform/testing/MessageOf.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Db is declared before Parameters because members are built in that order and Parameters takes
// the address of Db's connection. Temp, used for the folders below, comes from the base class.
class WhiteListSettingsTest : public TInstallationKeyTest {
protected:
    TSignedInAdmin SignedIn;
    TTestDatabase Db;
    TProgramParameters Parameters{&Db.Connection()};
};

TEST_F(WhiteListSettingsTest, FolderRules)
{
    const QString full = QStringLiteral("Podaj pełną ścieżkę katalogu danych białej listy (np. \\\\SERWER\\QEV\\BialaLista lub "
                                        "D:\\QEV\\BialaLista).");
    const QString forbidden = QStringLiteral("Katalog danych białej listy zawiera niedozwolone znaki.");
    const QString tooLong = QStringLiteral("Katalog danych białej listy może mieć najwyżej 240 znaków.");
    // An empty Message marks a folder that must be accepted. A slash and 239 letters make 240
    // characters and pass; one letter more makes 241 and fails. The padded case is 244 characters
    // long yet passes, so the length is measured after trimming.
    const struct {
        QString Folder;
        QString Message;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("   "), QString()},
        {u'/' + QString(239, u'a'), QString()},
        {QStringLiteral("  /") + QString(239, u'a') + QStringLiteral("  "), QString()},
        {u'/' + QString(240, u'a'), tooLong},
        {QStringLiteral("/srv/qev/BialaLista"), QString()},
        {QStringLiteral("BialaLista"), full},
        {QStringLiteral("\\\\SERWER\\dane"), full}, // shares and drive letters cannot be opened on this system
        {QStringLiteral("D:\\dane"), full},
        {QStringLiteral("/srv/<dane>"), forbidden},
        {QStringLiteral("/srv/a|b"), forbidden},
    };
    for (const auto& c : cases) {
        TWhiteListSettings s;
        s.DataDirectory = c.Folder;
        // An accepted folder must clear the text left from before, which an initially empty string
        // could not show.
        QString message = QStringLiteral("(poprzedni)");
        EXPECT_EQ(ValidateWhiteListSettings(s, message), c.Message.isEmpty()) << c.Folder.toStdString();
        EXPECT_EQ(message, c.Message) << c.Folder.toStdString();
    }
}

TEST_F(WhiteListSettingsTest, SettingsRoundTripThroughTheParameters)
{
    const TWhiteListSettings defaults = LoadWhiteListSettings(&Parameters);
    EXPECT_TRUE(defaults.DataDirectory.isEmpty());
    EXPECT_TRUE(defaults.AutoDownload);
    EXPECT_TRUE(LoadWhiteListSettings(nullptr).AutoDownload);

    TWhiteListSettings s;
    s.DataDirectory = QStringLiteral("  /srv/qev/BialaLista ");
    s.AutoDownload = false;
    SaveWhiteListSettings(&Parameters, s);
    EXPECT_EQ(Parameters.GetString(QStringLiteral("biala_lista_katalog")), QStringLiteral("/srv/qev/BialaLista"));
    const TWhiteListSettings loaded = LoadWhiteListSettings(&Parameters);
    EXPECT_EQ(loaded.DataDirectory, QStringLiteral("/srv/qev/BialaLista"));
    EXPECT_FALSE(loaded.AutoDownload);

    // s still holds this relative folder in the null case below, so the complaint about missing
    // parameters shows that they are checked before the folder.
    s.DataDirectory = QStringLiteral("BialaLista");
    EXPECT_TRUE(MessageOf<EProgramParameterError>([&] { SaveWhiteListSettings(&Parameters, s); }).startsWith(
        QStringLiteral("Podaj pełną ścieżkę")));
    EXPECT_EQ(LoadWhiteListSettings(&Parameters).DataDirectory, QStringLiteral("/srv/qev/BialaLista")) << "nothing written";
    EXPECT_EQ(MessageOf<EProgramParameterError>([&] { SaveWhiteListSettings(nullptr, s); }),
              QStringLiteral("Ustawienia białej listy: brak parametrów programu."));
}

TEST_F(WhiteListSettingsTest, DirectoryTestWritesAndRemovesItsFile)
{
    QString message;
    EXPECT_TRUE(TestWhiteListDirectory(QStringLiteral("  "), message));
    const QString folder = Temp.FilePath(QStringLiteral("dane/BialaLista"));
    EXPECT_TRUE(TestWhiteListDirectory(folder, message)) << message.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "created with its parents";
    // Hidden entries are listed too, so a probe file left behind under a dotted name would also
    // fail here.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(TestWhiteListDirectory(QStringLiteral("BialaLista"), message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Podaj pełną ścieżkę")));

    // A folder that cannot be created (its parent is a file, which stops root as well).
    QFile file(Temp.FilePath(QStringLiteral("plik")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString blocked = Temp.FilePath(QStringLiteral("plik/BialaLista"));
    EXPECT_FALSE(TestWhiteListDirectory(blocked, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Katalog danych białej listy ") + blocked
                                   + QStringLiteral(" jest niedostępny z tego komputera: ")))
        << message.toStdString();
}

TEST_F(WhiteListSettingsTest, CeidgTokenIsStoredSealed)
{
    const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.tajny-token-ceidg");
    SaveCeidgToken(&Parameters, QStringLiteral("  ") + token + QStringLiteral(" "));
    const QString stored = Parameters.GetString(QStringLiteral("ceidg_token"));
    EXPECT_FALSE(stored.isEmpty());
    // The stored text alone is not enough to look at: a token merely encoded as Base64 would pass
    // here, so the next check decodes it and looks again.
    EXPECT_FALSE(stored.contains(QStringLiteral("tajny")));
    EXPECT_FALSE(QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1())).contains(QStringLiteral("tajny")));
    QString error = QStringLiteral("(poprzedni)");
    // The spaces around the token given to SaveCeidgToken are gone, and a successful load clears
    // the earlier error.
    EXPECT_EQ(LoadCeidgToken(&Parameters, error), token);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(ReadCeidgToken(nullptr), QString());

    // Sealed under another installation's key: empty, with the reason.
    Parameters.SetString(QStringLiteral("ceidg_token"),
                         QString::fromLatin1(TFileEncryption::Encrypt(token.toUtf8(), QByteArray(32, '\x07')).toBase64()));
    EXPECT_EQ(LoadCeidgToken(&Parameters, error), QString());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Nie można odczytać zapisanego tokenu CEIDG"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("tajny")));
    Parameters.SetString(QStringLiteral("ceidg_token"), QStringLiteral("to nie jest base64!"));
    EXPECT_EQ(LoadCeidgToken(&Parameters, error), QString());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Nie można odczytać zapisanego tokenu CEIDG")));

    EXPECT_EQ(MessageOf<EProgramParameterError>([&] { SaveCeidgToken(&Parameters, QString(2001, u't')); }),
              QStringLiteral("Token CEIDG może mieć najwyżej 2000 znaków."));
    EXPECT_EQ(MessageOf<EProgramParameterError>([&] { SaveCeidgToken(nullptr, token); }),
              QStringLiteral("Parametry programu: brak połączenia z bazą danych."));
    // Saving a blank token deletes the parameter instead of storing an empty one, hence Exists and
    // not a comparison of the text.
    SaveCeidgToken(&Parameters, QStringLiteral("   "));
    EXPECT_FALSE(Parameters.Exists(QStringLiteral("ceidg_token")));
    SaveCeidgToken(&Parameters, QString()); // nothing stored, nothing to remove
    EXPECT_FALSE(Parameters.Exists(QStringLiteral("ceidg_token")));
}

TEST_F(WhiteListSettingsTest, TokenFunctionReadsAFreshConnectionAndOpensEachStoredTextOnce)
{
    int connections = 0;
    const std::function<QString()> read = CeidgTokenFromParameters([&] {
        ++connections;
        return Db.OpenConnection();
    });
    EXPECT_EQ(read(), QString());
    SaveCeidgToken(&Parameters, QStringLiteral("pierwszy"));
    // Taken after the save, so a derivation done while sealing is not counted. Two reads of the
    // same stored text then add one.
    const std::uint64_t before = TFileEncryption::DerivationCount();
    EXPECT_EQ(read(), QStringLiteral("pierwszy"));
    EXPECT_EQ(read(), QStringLiteral("pierwszy"));
    EXPECT_EQ(TFileEncryption::DerivationCount() - before, 1u);
    SaveCeidgToken(&Parameters, QStringLiteral("drugi"));
    EXPECT_EQ(read(), QStringLiteral("drugi"));
    // One connection for each of the four reads above, the empty and the repeated one included,
    // and none for creating the function. A changed token is therefore seen by the next read.
    EXPECT_EQ(connections, 4);
    // A failure to connect gives an empty token; the exception does not reach the caller.
    EXPECT_EQ(CeidgTokenFromParameters([]() -> std::unique_ptr<TDbConnection> { throw EProgramParameterError(QStringLiteral("x")); })(),
              QString());
}

} // namespace
