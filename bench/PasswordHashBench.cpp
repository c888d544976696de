// Times one password hash (PBKDF2-HMAC-SHA-256, 600,000 iterations) and the same derivation by
// `openssl kdf` on this machine, and checks that both give the same key.

#include "bench/BenchReference.h"
#include "bench/BenchMedian.h"
#include "users/uPasswordHash.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <vector>

// Hashes a fixed password five times, then derives the key once more from a known salt, so that it
// can be compared byte for byte with the key the openssl program prints for the same password,
// salt and iteration count. Both sides are reported as medians in milliseconds. Without openssl
// the run ends after its own figure; with it, differing keys give exit value 1 to BenchExitCode.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = 5;
    const QString password = QStringLiteral("tajne");
    QByteArray salt;
    // The salt is the sixteen bytes 0x00 to 0x0f, so both sides can be given the same one.
    for (int i = 0; i < 16; ++i) salt.append(static_cast<char>(i));

    std::vector<double> ours;
    QByteArray ourKey;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        const QString hash = HashPassword(password);
        ours.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        if (i == 0) std::printf("HashPassword form: %s\n", qPrintable(hash.section(QLatin1Char('$'), 0, 1)));
    }
    // HashPassword is not given this salt, so the key to compare comes from a separate derivation
    // outside the timed loop.
    ourKey = DerivePasswordKey(password, salt, PasswordHashIterations);
    std::printf("HashPassword (%d iterations): median %.1f ms over %d runs\n", PasswordHashIterations, BenchMedian(ours),
                rounds);

    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        std::printf("openssl kdf: the openssl program is not installed, no reference figure\n");
        return BenchExitCode();
    }
    // The digest, length, salt and iteration count must match the derivation above, or the
    // comparison at the end fails.
    const QStringList args{QStringLiteral("kdf"),
                           QStringLiteral("-keylen"),
                           QStringLiteral("32"),
                           QStringLiteral("-kdfopt"),
                           QStringLiteral("digest:SHA256"),
                           QStringLiteral("-kdfopt"),
                           QStringLiteral("pass:") + password,
                           QStringLiteral("-kdfopt"),
                           QStringLiteral("hexsalt:") + QString::fromLatin1(salt.toHex()),
                           QStringLiteral("-kdfopt"),
                           QStringLiteral("iter:%1").arg(PasswordHashIterations),
                           QStringLiteral("PBKDF2")};
    std::vector<double> theirs;
    QByteArray theirKey;
    for (int i = 0; i < rounds; ++i) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(openssl, args);
        if (!BenchProcessFinished(p, QStringLiteral("openssl kdf"), 0, 60000))
            return 1;
        theirs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        // The key arrives as hex pairs with colons: "0A:1B" becomes the two bytes 0x0A and 0x1B.
        theirKey = QByteArray::fromHex(p.readAllStandardOutput().trimmed().replace(':', ""));
    }
    std::printf("openssl kdf PBKDF2 SHA256 (%d iterations, process start included): median %.1f ms over %d runs\n",
                PasswordHashIterations, BenchMedian(theirs), rounds);
    std::printf("same key: %s\n", theirKey == ourKey ? "yes" : "NO");
    return BenchExitCode(theirKey == ourKey ? 0 : 1);
}
