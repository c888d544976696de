/*
 * Checks the second sign-in factor against a migrated test database: set-up, code checks, the lock
 * after wrong codes, recovery codes and trusted computers. Set-up runs in two steps, BeginSetup()
 * giving a pending secret and ConfirmSetup() activating it with a first code; only then does
 * Verify() accept codes. Time comes from a fake clock that tests move by hand, because a time step
 * can be spent only once and locks and trusts expire. Forked processes test simultaneous checks,
 * and further cases cover who may switch the factor off and how older stored forms of recovery
 * codes are upgraded.
 */
#include "db/testing/TestDatabase.h"
#include "db/testing/FixedSessionUser.h"
#include "db/uDbMigrations.h"
#include "platform/crypto/DataProtection.h"
#include "platform/data/DbQuery.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/FakeClock.h"
#include "users/uRememberedLogin.h"
#include "users/uTotp.h"
#include "users/uTwoFactorLogin.h"
#include "users/uUserRepository.h"
#include "users/uUserSchema.h"
#include "users/uUserTwoFactor.h"
#include "users/uPasswordHash.h"
#include "db/uFileEncryption.h"

#include <QSet>
#include <sys/wait.h>
#include <unistd.h>
#include "platform/testing/MessageOf.h"
#include "platform/testing/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class UserTwoFactorTest : public TTestDatabaseTest {
protected:
    // Disable() and NewRecoveryCodes() refuse unless the session belongs to the user concerned or
    // to an administrator, so tests that call them need a session in place before their body runs.
    TSignedInAdmin SignedIn;
    void SetUp() override
    {
        // The iteration count is a global, so it is saved here and put back in TearDown();
        // otherwise the low value would leak into later tests. Every set-up derives ten code
        // hashes, which 1000 iterations keep quick.
        FSavedIterations = RecoveryCodeHashIterations;
        RecoveryCodeHashIterations = 1000;
        RegisterUserMigrations();
        QString error;
        ASSERT_TRUE(TDbMigrator::Global().MigrateModule(Db.Connection(), UserMigrationModule, error)) << error.toStdString();
        for (int id : {1, 2})
            Exec(QStringLiteral("INSERT INTO uzytkownik (id, login, skrot_hasla) VALUES (%1, 'u%1', 'x')").arg(id));
        // The registry file and the data protection key go to the test's temporary directory, so
        // trusts and keys neither come from nor reach the files used elsewhere.
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        SetUserDataKeyFilePath(Temp.FilePath(QStringLiteral("OchronaDanych.key")));
    }
    void TearDown() override
    {
        RecoveryCodeHashIterations = FSavedIterations;
        TUserRegistry::SetFilePath(TestRegistryFilePath());
        SetUserDataKeyFilePath(QString());
    }
    void Exec(const QString& ASql) { Db.Connection().ExecSQL(ASql); }
    // Returns the first field of the first row as text. A query without rows gives <brak>, so a
    // missing row cannot pass for an empty value.
    QString Column(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Eof() ? QStringLiteral("<brak>") : q.Fields(0).AsString();
    }
    // Steps are counted in UTC, hence the conversion of the local Now(). The offset picks a
    // neighbouring step: 5 gives the code due 150 seconds from now, with steps of 30 seconds.
    static QString CodeNow(const QString& ASecret, int AStepOffset = 0)
    {
        return TotpCode(ASecret, TotpTimeStep(LocalToUtcDateTime(Now())) + AStepOffset);
    }
    // Enables the factor for the user; the plain secret and the recovery codes come back.
    QString Enable(TUserTwoFactor& ATf, qint32 AUserId, QStringList& ACodes)
    {
        // The code needed to confirm is computed from the secret just returned, as the user's
        // authenticator would do it.
        const QString secret = ATf.BeginSetup(AUserId);
        EXPECT_EQ(ATf.ConfirmSetup(AUserId, CodeNow(secret), ACodes), tfcOk);
        // From 9:00:05 this leads to 9:00:35, which lies in the next step, so the caller's first
        // CodeNow() is a code not yet used.
        Clock.AdvanceSeconds(30); // the set-up's step is used
        return secret;
    }

    // Runs AWork in ACount forked processes at once, each on its own connection to the database, and
    // returns their answers.
    QList<TTwoFactorCheck> RaceInProcesses(int ACount, const std::function<TTwoFactorCheck(TUserTwoFactor&, int)>& AWork)
    {
        // Two pipes coordinate the processes: go holds the children back until all have been
        // forked, and answers brings one result byte from each.
        int go[2];
        int answers[2];
        EXPECT_EQ(pipe(go), 0);
        EXPECT_EQ(pipe(answers), 0);
        QList<pid_t> children;
        for (int i = 0; i < ACount; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(go[1]);
                char start = 0;
                // 9 stands for a child that never got its start byte and 8 for one that threw.
                // Both are meant to lie above the genuine results, so the parent can tell them
                // apart.
                int code = 9;
                // The read blocks until the parent writes, so no child starts while others are
                // still being forked. Each takes exactly one byte.
                if (read(go[0], &start, 1) == 1) {
                    try {
                        // The connection is opened after the fork, so no process works through one
                        // inherited from the parent.
                        auto connection = Db.OpenConnection();
                        TUserTwoFactor tf(connection.get());
                        code = static_cast<int>(AWork(tf, i));
                    } catch (const Exception& e) {
                        fprintf(stderr, "proces %d: %s\n", i, qPrintable(e.Message()));
                        code = 8;
                    } catch (...) {
                        code = 8;
                    }
                }
                const char out = static_cast<char>(code);
                // _exit() ends the child on the spot. Returning would carry on with the test in a
                // second process and run TearDown() and the destructors on files the parent still
                // uses.
                _exit(write(answers[1], &out, 1) == 1 ? 0 : 1);
            }
            children.append(pid);
        }
        close(go[0]);
        // The parent has to give up its own write end, or the read loop below would never see the
        // end of the pipe once the children are gone.
        close(answers[1]);
        const QByteArray starts(ACount, 'x');
        EXPECT_EQ(write(go[1], starts.constData(), static_cast<size_t>(ACount)), ACount);
        close(go[1]);
        QList<TTwoFactorCheck> results;
        char c = 0;
        // Answers arrive in the order the children finish, not by index, so callers may only count
        // them.
        while (read(answers[0], &c, 1) == 1) {
            EXPECT_LE(c, static_cast<char>(tfcNotEnabled)) << "a process failed: " << int(c);
            results.append(static_cast<TTwoFactorCheck>(c));
        }
        close(answers[0]);
        // Collects the ended children so that none is left as a zombie process.
        for (pid_t pid : children)
            waitpid(pid, nullptr, 0);
        return results;
    }

    // Starting five seconds into a step keeps moves of whole 30-second steps clear of the step
    // boundary.
    TFakeClock Clock{QDateTime(QDate(2026, 4, 10), QTime(9, 0, 5))};
    TTempDir Temp;
    qint32 FSavedIterations = 0;
};

} // namespace

TEST_F(UserTwoFactorTest, SetupStoresAnEncryptedSecretAndGivesTenRecoveryCodes)
{
    TUserTwoFactor tf(&Db.Connection());
    EXPECT_TRUE(tf.SchemaExists());
    // The two empty arguments are the selector and secret of a trust token, so this is a sign-in
    // from a computer that is not trusted.
    EXPECT_EQ(tf.LoginNeed(1, {}, {}), tfnNone);
    EXPECT_EQ(tf.State(1).Text(), QStringLiteral("Wyłączone"));
    tf.SetRequired(1, true);
    EXPECT_TRUE(tf.State(1).NeedsSetup());
    EXPECT_EQ(tf.LoginNeed(1, {}, {}), tfnSetup);
    EXPECT_EQ(tf.State(1).Text(), QStringLiteral("Wymagane przez administratora - do włączenia przy następnym logowaniu"));

    QStringList codes;
    // Without a pending secret there is nothing to confirm, so the answer is tfcNotEnabled and not
    // a wrong code.
    EXPECT_EQ(tf.ConfirmSetup(1, QStringLiteral("123456"), codes), tfcNotEnabled);
    const QString secret = tf.BeginSetup(1);
    EXPECT_EQ(secret.size(), 32);
    const QString stored = Column(QStringLiteral("SELECT sekret_nowy FROM uzytkownik_totp WHERE id_uzytkownik = 1"));
    EXPECT_GT(stored.size(), 64) << "the long-text column holds the whole encrypted form";
    EXPECT_FALSE(stored.contains(secret));
    EXPECT_EQ(tf.PendingSecret(1), secret);

    // A code five steps ahead is outside the accepted range. During set-up such a failure is not
    // added to bledy, so mistyping the first code cannot lock the user out.
    EXPECT_EQ(tf.ConfirmSetup(1, CodeNow(secret, 5), codes), tfcWrongCode);
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_EQ(tf.PendingSecret(1), secret) << "a wrong first code leaves the set-up pending";
    EXPECT_EQ(Column(QStringLiteral("SELECT bledy FROM uzytkownik_totp WHERE id_uzytkownik = 1")), QStringLiteral("0"));

    EXPECT_EQ(tf.ConfirmSetup(1, CodeNow(secret), codes), tfcOk);
    ASSERT_EQ(codes.size(), 10);
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), 10);
    EXPECT_TRUE(tf.PendingSecret(1).isEmpty());
    const TTwoFactorState s = tf.State(1);
    EXPECT_TRUE(s.Enabled);
    EXPECT_EQ(s.RecoveryCodesLeft, 10);
    EXPECT_NEAR(s.EnabledAt, Now(), 1e-6);
    EXPECT_EQ(s.Text(), QStringLiteral("Włączone od 10.04.2026 - kody zapasowe: 10, zaufane komputery: 0"));
    EXPECT_EQ(tf.LoginNeed(1, {}, {}), tfnCode);
    // Taking the lowest id relies on the codes being stored in the order they were returned, since
    // the row is compared with codes[0].
    const QString storedCode = Column(QStringLiteral("SELECT skrot_kodu FROM uzytkownik_totp_kod WHERE id_uzytkownik = 1 ORDER BY id LIMIT 1"));
    EXPECT_TRUE(storedCode.startsWith(QStringLiteral("hmac:pbkdf2-sha256$"))) << "keyed and salted, not a bare digest";
    EXPECT_TRUE(RecoveryCodeMatches(codes[0], storedCode));
    // The database alone does not tell a right guess: the derivation needs the installation's key.
    EXPECT_FALSE(VerifyPassword(TotpDigitsOnly(codes[0]), storedCode.mid(5)));
    // The last argument replaces the installation's key. The right code under another key must
    // fail, which shows that the key takes part in the match.
    EXPECT_FALSE(RecoveryCodeMatches(codes[0], storedCode, QByteArray(32, 'k')));
    EXPECT_NE(SealRecoveryCode(codes[0]), SealRecoveryCode(codes[0])) << "each code has its own salt";

    // A set-up begun again keeps the active secret until it is confirmed.
    tf.BeginSetup(1);
    // The confirmation already used up the current step, so the clock must move on before the old
    // secret can verify again.
    Clock.AdvanceSeconds(30);
    EXPECT_EQ(tf.Verify(1, CodeNow(secret)), tfcOk);
    EXPECT_THROW(tf.SetRequired(0, true), ETwoFactorError);
    EXPECT_THROW(TUserTwoFactor(nullptr), EArgumentException);
}

TEST_F(UserTwoFactorTest, FifthWrongCodeLocksForFifteenMinutes)
{
    TUserTwoFactor tf(&Db.Connection());
    QStringList codes;
    const QString secret = Enable(tf, 1, codes);
    const QString good = CodeNow(secret);
    EXPECT_EQ(tf.Verify(1, good), tfcOk);
    // Reusing a spent code counts as the first failure. The three zero codes make four, and the
    // malformed code after them is the fifth, which locks.
    EXPECT_EQ(tf.Verify(1, good), tfcWrongCode) << "the same step twice";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tf.Verify(1, QStringLiteral("000000")), tfcWrongCode);
    EXPECT_EQ(tf.Verify(1, QStringLiteral("12a456")), tfcLocked) << "the fifth wrong code in a row";
    EXPECT_EQ(TwoFactorCheckText(tfcLocked), QStringLiteral("Zbyt wiele błędnych kodów - logowanie dwuetapowe zablokowane na 15 minut."));
    // Times are in days, so 900 seconds are 900 / 86400 of a day.
    EXPECT_NEAR(tf.State(1).LockedUntil, Now() + 900.0 / 86400.0, 1e-6);

    Clock.AdvanceSeconds(899);
    EXPECT_EQ(tf.Verify(1, CodeNow(secret)), tfcLocked) << "a correct code within the lock";
    // The counter is back at 0 once the lock is set, and attempts made during the lock do not
    // raise it.
    EXPECT_EQ(Column(QStringLiteral("SELECT bledy FROM uzytkownik_totp WHERE id_uzytkownik = 1")), QStringLiteral("0"));
    // At exactly 900 seconds the lock is over. The next wrong code counts as 1, not 6, and a
    // correct one returns the counter to 0.
    Clock.AdvanceSeconds(1);
    EXPECT_EQ(tf.State(1).LockedUntil, 0);
    EXPECT_EQ(tf.Verify(1, QStringLiteral("1234567")), tfcWrongCode);
    EXPECT_EQ(Column(QStringLiteral("SELECT bledy FROM uzytkownik_totp WHERE id_uzytkownik = 1")), QStringLiteral("1"));
    EXPECT_EQ(tf.Verify(1, CodeNow(secret)), tfcOk);
    EXPECT_EQ(Column(QStringLiteral("SELECT bledy FROM uzytkownik_totp WHERE id_uzytkownik = 1")), QStringLiteral("0"));
    EXPECT_EQ(tf.Verify(2, CodeNow(secret)), tfcNotEnabled);
}

TEST_F(UserTwoFactorTest, RecoveryCodesWorkOnceAndPlainSecretsStillVerify)
{
    TUserTwoFactor tf(&Db.Connection());
    QStringList codes;
    // Recovery codes belong to an enabled factor, so asking for new ones before the set-up throws.
    EXPECT_THROW(tf.NewRecoveryCodes(1), ETwoFactorError);
    Enable(tf, 1, codes);
    EXPECT_EQ(tf.Verify(1, codes[0]), tfcOk);
    EXPECT_EQ(tf.Verify(1, codes[0]), tfcWrongCode);
    // The dash is only for reading: the code is accepted without it. Two of the ten codes are now
    // spent, which leaves 8.
    EXPECT_EQ(tf.Verify(1, QString(codes[1]).remove(QLatin1Char('-'))), tfcOk);
    EXPECT_EQ(tf.State(1).RecoveryCodesLeft, 8);
    const QStringList fresh = tf.NewRecoveryCodes(1);
    EXPECT_EQ(tf.State(1).RecoveryCodesLeft, 10);
    EXPECT_EQ(tf.Verify(1, codes[2]), tfcWrongCode) << "earlier codes stop working";
    EXPECT_EQ(tf.Verify(1, fresh[2]), tfcOk);

    // A row written with the plain Base32 secret verifies the same.
    tf.SetRequired(2, false);
    // An UPDATE needs an existing row, which the SetRequired() call before it provides even though
    // it requires nothing.
    Exec(QStringLiteral("UPDATE uzytkownik_totp SET sekret = 'GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ', wlaczone = 1 WHERE id_uzytkownik = 2"));
    EXPECT_EQ(tf.Verify(2, CodeNow(QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"))), tfcOk);

    // Disabling keeps the requirement and drops secret, codes and trusts.
    tf.SetRequired(1, true);
    QString selector, secret;
    TDateTime validTo = 0;
    // Adds a trust so that Disable() has one to delete; the zero TrustedCount below would
    // otherwise prove nothing.
    tf.Trust(1, QStringLiteral("PC"), selector, secret, validTo);
    tf.Disable(1);
    const TTwoFactorState s = tf.State(1);
    EXPECT_TRUE(s.NeedsSetup());
    EXPECT_EQ(s.RecoveryCodesLeft, 0);
    EXPECT_EQ(s.TrustedCount, 0);
    // COALESCE turns NULL into a visible word. Getting it, and not <brak>, shows that the row
    // survives with only its secret removed, as the requirement is kept there.
    EXPECT_EQ(Column(QStringLiteral("SELECT COALESCE(sekret, 'pusty') FROM uzytkownik_totp WHERE id_uzytkownik = 1")), QStringLiteral("pusty"));
    EXPECT_EQ(tf.Verify(1, fresh[3]), tfcNotEnabled);
}

// Switching the second factor off is the user's own act or an administrator's; nobody signed in switches off nothing.
TEST_F(UserTwoFactorTest, OnlyTheUserHimselfOrAnAdministratorSwitchesItOff)
{
    TUserTwoFactor tf(&Db.Connection());
    QStringList codes;
    for (int id : {1, 2})
        Enable(tf, id, codes);
    const QString refused = QStringLiteral("Logowanie dwuetapowe innego użytkownika może wyłączyć tylko administrator.");
    const struct {
        const char* Case;
        std::shared_ptr<ISessionUser> User;
    } others[] = {
        {"nobody", nullptr},
        {"another user", std::make_shared<TFixedSessionUser>(QStringLiteral("u2"), false, 2)},
        {"the system's user id 0 as no administrator", std::make_shared<TFixedSessionUser>(QStringLiteral("zero"), false, 0)},
    };
    const QString codesRefused = QStringLiteral("Kody zapasowe innego użytkownika może utworzyć tylko administrator.");
    // The joined row ids serve as a fingerprint: deleting or replacing the codes would change it,
    // even if their number stayed at ten.
    const QString recoveryCodes = QStringLiteral("SELECT group_concat(id) FROM uzytkownik_totp_kod WHERE id_uzytkownik = 1");
    const QString codesBefore = Column(recoveryCodes);
    for (const auto& o : others) {
        SetSessionUser(o.User);
        EXPECT_EQ(MessageOf([&] { tf.Disable(1); }), refused) << o.Case;
        EXPECT_EQ(MessageOf([&] { tf.NewRecoveryCodes(1); }), codesRefused) << o.Case;
        // A refusal must also leave no trace, so the state and the codes are checked after each
        // call and not only the message.
        EXPECT_TRUE(tf.State(1).Enabled) << o.Case;
        EXPECT_EQ(Column(recoveryCodes), codesBefore) << o.Case;
    }
    // First the user's own session without administrator rights, then an administrator with a
    // different id: either is enough by itself.
    TFixedSessionUser::Install(QStringLiteral("u1"), false, 1);
    tf.Disable(1);
    EXPECT_FALSE(tf.State(1).Enabled);
    TFixedSessionUser::Install(QStringLiteral("admin"), true, 9);
    tf.Disable(2);
    EXPECT_FALSE(tf.State(2).Enabled);
}

TEST_F(UserTwoFactorTest, TrustedComputersLastThirtyDays)
{
    TUserTwoFactor tf(&Db.Connection());
    QStringList codes;
    Enable(tf, 1, codes);
    QString selector, secret;
    TDateTime validTo = 0;
    // The computer name is trimmed before it is cut to 100 characters, so the two leading spaces
    // take nothing from it.
    tf.Trust(1, QStringLiteral("  ") + QString(120, QLatin1Char('S')), selector, secret, validTo);
    EXPECT_EQ(selector.size(), 32);
    EXPECT_EQ(secret.size(), 64);
    EXPECT_NEAR(validTo, Now() + 30, 1e-6);
    EXPECT_EQ(Column(QStringLiteral("SELECT stanowisko FROM uzytkownik_totp_zaufane")), QString(100, QLatin1Char('S')));
    // The database keeps only a digest of the secret. The plain value is returned once, for the
    // workstation to store.
    EXPECT_EQ(Column(QStringLiteral("SELECT skrot_klucza FROM uzytkownik_totp_zaufane")), Sha256Hex(secret));
    EXPECT_TRUE(tf.IsTrusted(1, selector, QStringLiteral(" ") + secret));
    EXPECT_EQ(tf.LoginNeed(1, selector, secret), tfnNone);
    // A token is tied to its user: the same selector and secret mean nothing for user 2.
    EXPECT_FALSE(tf.IsTrusted(2, selector, secret));
    EXPECT_FALSE(tf.IsTrusted(1, selector, RandomHex(32)));
    EXPECT_EQ(tf.State(1).TrustedCount, 1);
    // The end of the period is exclusive: after exactly 30 days the trust no longer holds and a
    // code is asked for again.
    Clock.AdvanceDays(30);
    EXPECT_FALSE(tf.IsTrusted(1, selector, secret));
    EXPECT_EQ(tf.LoginNeed(1, selector, secret), tfnCode);
    EXPECT_EQ(tf.State(1).TrustedCount, 0);
    QString s2, k2;
    tf.Trust(1, QStringLiteral("PC"), s2, k2, validTo);
    // Trust() clears out expired rows as it adds its own, so one row remains instead of two.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM uzytkownik_totp_zaufane")), QStringLiteral("1")) << "expired trusts go";
    tf.DeleteTrusted(QStringLiteral(" ") + s2);
    EXPECT_FALSE(tf.IsTrusted(1, s2, k2));
}

TEST_F(UserTwoFactorTest, WorkstationStoreKeepsOneTrustPerDatabaseAndUser)
{
    TUserTwoFactor tf(&Db.Connection());
    QStringList codes;
    Enable(tf, 1, codes);
    EXPECT_EQ(TrustedUntil(tf, &Db.Connection(), 1), 0);
    // Creates the token in the database and also saves it on the workstation, where LoadTrust()
    // finds it again. Before this, TrustedUntil() answers 0 for no trust.
    const TDateTime until = TrustThisComputer(tf, &Db.Connection(), 1);
    EXPECT_NEAR(until, Now() + 30, 1e-6);
    EXPECT_EQ(TrustedUntil(tf, &Db.Connection(), 1), until);
    const TTrustedComputer first = LoadTrust(&Db.Connection(), 1);
    EXPECT_FALSE(first.IsEmpty());
    EXPECT_EQ(tf.LoginNeed(1, first.Selector, first.Secret), tfnNone);

    Clock.AdvanceSeconds(60);
    TrustThisComputer(tf, &Db.Connection(), 1);
    EXPECT_FALSE(tf.IsTrusted(1, first.Selector, first.Secret)) << "a new trust withdraws the previous token";
    // Replacing the trust removes the old row, so repeated use on one computer does not pile up
    // tokens.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM uzytkownik_totp_zaufane")), QStringLiteral("1"));

    // An entry of another user id under this user's name is emptied and deleted.
    const TTrustedComputerStore store = TrustStoreFor(&Db.Connection(), 1);
    // The entry sits under user 1's name but names user 2 inside. Load() compares the two, and on
    // a mismatch returns an empty result and deletes the entry.
    store.FValue.SaveText(QStringLiteral("{\"v\":1,\"selector\":\"a\",\"secret\":\"b\",\"userId\":2,\"validTo\":1}"));
    TTrustedComputer entry;
    EXPECT_FALSE(store.Load(entry));
    EXPECT_TRUE(entry.IsEmpty());
    EXPECT_FALSE(store.FValue.Exists());
    EXPECT_EQ(TrustedUntil(tf, &Db.Connection(), 1), 0);

    try {
        store.Save(TTrustedComputer());
        FAIL();
    } catch (const ETwoFactorError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Brak klucza zaufanego komputera."));
    }
    TrustThisComputer(tf, &Db.Connection(), 1);
    EXPECT_TRUE(store.FValue.Exists());
    // The value name depends on the user, so two people sharing a workstation do not overwrite
    // each other's trust.
    EXPECT_NE(store.FValue.FValueName, TrustStoreFor(&Db.Connection(), 2).FValue.FValueName);
    ClearTrust(&Db.Connection(), 1);
    EXPECT_FALSE(store.FValue.Exists());
}

TEST_F(UserTwoFactorTest, WorkstationsCheckingAtOnceSpendOneCodeOnceAndCannotOutrunTheLock)
{
    TUserTwoFactor tf(&Db.Connection());
    QStringList codes;
    const QString secret = Enable(tf, 1, codes);
    const QString good = CodeNow(secret);
    // The code is computed before the fork, so all six processes submit the same one. Checking and
    // spending the step must be a single action across connections, or two of them could both
    // succeed.
    const QList<TTwoFactorCheck> same = RaceInProcesses(6, [&](TUserTwoFactor& ATf, int) { return ATf.Verify(1, good); });
    ASSERT_EQ(same.size(), 6);
    EXPECT_EQ(same.count(tfcOk), 1) << "one valid code, six workstations";

    // The five processes that lost the race count as five wrong codes, which sets the lock. It
    // must run out before the next part.
    Clock.AdvanceSeconds(900);
    EXPECT_EQ(tf.Verify(1, CodeNow(secret)), tfcOk); // a clean start: no failures counted, no lock
    const QList<TTwoFactorCheck> wrong =
        RaceInProcesses(17, [](TUserTwoFactor& ATf, int AIndex) { return ATf.Verify(1, QStringLiteral("%1").arg(100000 + AIndex)); });
    ASSERT_EQ(wrong.size(), 17);
    // The first four failures answer wrong code. The fifth sets the lock and the twelve after it
    // run into it, which makes 13 answers of tfcLocked.
    EXPECT_EQ(wrong.count(tfcWrongCode), 4);
    EXPECT_EQ(wrong.count(tfcLocked), 13) << "locked at the fifth; the rest find the lock and are not counted";
    EXPECT_GT(tf.State(1).LockedUntil, Now());
    // The current step was spent above, so the next step's code is used: the refusal then comes
    // from the lock and not from reuse.
    EXPECT_EQ(tf.Verify(1, CodeNow(secret, 1)), tfcLocked);
}

TEST_F(UserTwoFactorTest, RecoveryCodesStoredAsBareDigestsStillWorkAndAreSealed)
{
    TUserTwoFactor tf(&Db.Connection());
    QStringList codes;
    Enable(tf, 1, codes);
    // Removes the codes from the set-up, so that only the rows inserted below in the old form can
    // match.
    Exec(QStringLiteral("DELETE FROM uzytkownik_totp_kod"));
    for (const QString& code : {QStringLiteral("1111-2222"), QStringLiteral("3333-4444")})
        Exec(QStringLiteral("INSERT INTO uzytkownik_totp_kod (id_uzytkownik, skrot_kodu) VALUES (1, '%1')").arg(HashRecoveryCode(code)));
    EXPECT_EQ(tf.Verify(1, QStringLiteral("33334444")), tfcOk);
    EXPECT_EQ(tf.Verify(1, QStringLiteral("33334444")), tfcWrongCode) << "once only";
    // A used code keeps its row and gets a value in uzyty, so this query finds the one code not
    // entered yet. It was sealed while the other was being checked.
    const QString other = Column(QStringLiteral("SELECT skrot_kodu FROM uzytkownik_totp_kod WHERE uzyty IS NULL"));
    // Only the digest of the old code is known at this point, so the derivation is run over that
    // digest, and the sha256: part of the prefix records it.
    EXPECT_TRUE(other.startsWith(QStringLiteral("keyed:sha256:pbkdf2-sha256$"))) << other.toStdString();
    EXPECT_EQ(tf.Verify(1, QStringLiteral("1111 2222")), tfcOk) << "the sealed old code still works";
}

TEST_F(UserTwoFactorTest, RecoveryCodesOfEveryOlderFormAreKeyedAtTheNextCheckAndKeepWorking)
{
    TUserTwoFactor tf(&Db.Connection());
    QStringList codes;
    Enable(tf, 1, codes);
    Exec(QStringLiteral("DELETE FROM uzytkownik_totp_kod"));
    // Gives a new random salt on each call, so the two salted entries below do not share one.
    const auto salt = [] { return TFileEncryption::RandomBytes(PasswordHashSaltSize); };
    // Three stored forms of a code: a plain digest, a salted derivation over that digest, and a
    // salted derivation over the digits themselves. The wrapped one carries the sha256: prefix,
    // which tells it from the last.
    const struct {
        const char* Name;
        QString Code;
        QString Stored;
    } older[] = {
        {"bare digest", QStringLiteral("1111-2222"), HashRecoveryCode(QStringLiteral("11112222"))},
        {"wrapped digest", QStringLiteral("3333-4444"),
         QStringLiteral("sha256:") + FormatPasswordHash(HashRecoveryCode(QStringLiteral("33334444")), salt(), 1000)},
        {"salted digits", QStringLiteral("5555-6666"), FormatPasswordHash(QStringLiteral("55556666"), salt(), 1000)},
    };
    for (const auto& c : older)
        Exec(QStringLiteral("INSERT INTO uzytkownik_totp_kod (id_uzytkownik, skrot_kodu) VALUES (1, '%1')").arg(c.Stored));

    // A wrong code is enough to key them all.
    EXPECT_EQ(tf.Verify(1, QStringLiteral("9999-0000")), tfcWrongCode);
    // Reading by id returns the rows in the order they were inserted, so row can serve as the
    // index into older.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT skrot_kodu FROM uzytkownik_totp_kod ORDER BY id"));
    int row = 0;
    for (q.Open(); !q.Eof(); q.Next(), ++row) {
        const QString stored = q.Fields(0).AsString();
        EXPECT_TRUE(stored.startsWith(QStringLiteral("keyed:"))) << older[row].Name << ": " << stored.toStdString();
        EXPECT_TRUE(RecoveryCodeMatches(older[row].Code, stored)) << older[row].Name;
        EXPECT_FALSE(RecoveryCodeMatches(older[row].Code, stored, QByteArray(32, 'k'))) << older[row].Name;
        // An empty result means there is nothing to do: a hash that already has a key is not keyed
        // again, which would make the code unusable.
        EXPECT_EQ(KeyRecoveryCodeHash(stored, QByteArray(32, 'k')), QString()) << "keyed once: " << older[row].Name;
    }
    // Without this, the loop would pass unnoticed if the query returned no rows.
    EXPECT_EQ(row, 3);
    // The earlier checks matched the stored text directly; here the codes go through Verify(), as
    // at a real sign-in.
    for (const auto& c : older)
        EXPECT_EQ(tf.Verify(1, c.Code), tfcOk) << c.Name;
}
