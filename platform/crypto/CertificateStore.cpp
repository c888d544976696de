/*
 * Keeps certificates as pairs of files in one folder, both named by the SHA-1 of the certificate's
 * DER, so the DER alone is enough to find them again. Import checks a PKCS#12 file completely
 * before it writes the pair; List goes by the .cer files, and OpenPrivateKey decrypts the .p12.
 * The mutex covers the folder override, while the file operations run outside it.
 */
#include "platform/crypto/CertificateStore.h"
#include "platform/rtl/LibraryText.h"

#include "platform/rtl/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QMutex gStoreLock;
QString gStoreFolderOverride;

// The caller holds gStoreLock. QMutex is not recursive, so taking it here as well would deadlock
// Folder().
QString StoreFolderUnlocked()
{
    if (!gStoreFolderOverride.isEmpty())
        return gStoreFolderOverride;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QEV Software/Certyfikaty");
}

// Files already stored are found by this exact spelling, 40 upper-case hex digits; another form
// would orphan them.
QString StoreBaseName(const QByteArray& ACertificateDer)
{
    return QString::fromLatin1(Sha1(ACertificateDer).toHex().toUpper());
}

void StoreWrite(const QString& APath, const QByteArray& AData)
{
    // QSaveFile writes to a temporary file that replaces the target at commit(), so a failed write
    // keeps the old file. Permissions are narrowed before the first byte goes in, so key data is
    // not on disk under wider ones.
    QSaveFile file(APath);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(AData) != AData.size() || !file.commit())
        throw ECryptoError(QStringLiteral("Nie można zapisać pliku magazynu certyfikatów „%1”: %2").arg(APath, DeviceErrorText(file)));
}

} // namespace

QString TUserCertificateStore::Folder()
{
    QMutexLocker lock(&gStoreLock);
    return StoreFolderUnlocked();
}

void TUserCertificateStore::SetFolder(const QString& APath)
{
    QMutexLocker lock(&gStoreLock);
    gStoreFolderOverride = APath;
}

QList<TStoredCertificate> TUserCertificateStore::List()
{
    const QDir dir(Folder());
    QList<TStoredCertificate> out;
    if (!dir.exists())
        return out;
    for (const QString& name : dir.entryList({QStringLiteral("*.cer")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue; // a file another program holds is left out, as an unreadable store entry
        TStoredCertificate item;
        item.CertificateDer = file.readAll();
        // Tells that the key file exists, not that it can be opened.
        item.HasPrivateKey = QFile::exists(dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".p12")));
        out.append(item);
    }
    return out;
}

QByteArray TUserCertificateStore::Import(const QString& AFileName, const QString& APassword)
{
    QByteArray pfx;
    try {
        // A certificate file with its key and chain takes a few kilobytes.
        pfx = ReadOutsideFile(AFileName, qint64(1024) * 1024);
    } catch (const EOutsideFileError& e) {
        throw ECryptoError(QStringLiteral("Nie można odczytać pliku certyfikatu „%1”: %2").arg(AFileName, e.Reason()));
    }
    QByteArray der;
    TPrivateKey key;
    // Both checks come before the folder is created, so a refused file leaves the store as it was.
    if (!ReadPkcs12(pfx, APassword, der, key))
        throw ECryptoError(QStringLiteral("Nieprawidłowe hasło pliku certyfikatu „%1”.").arg(AFileName));
    if (!key.MatchesCertificate(der))
        throw ECryptoError(QStringLiteral("Klucz prywatny w pliku „%1” nie pasuje do certyfikatu.").arg(AFileName));
    const QString folder = Folder();
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw ECryptoError(QStringLiteral("Nie można utworzyć folderu magazynu certyfikatów „%1”.").arg(folder));
    const QString base = QDir(folder).filePath(StoreBaseName(der));
    // The key file first: a certificate is never listed with a key that is not there.
    StoreWrite(base + QStringLiteral(".p12"), pfx);
    StoreWrite(base + QStringLiteral(".cer"), der);
    return der;
}

bool TUserCertificateStore::OpenPrivateKey(const QByteArray& ACertificateDer, const QString& APassword, TPrivateKey& AKey)
{
    QFile file(QDir(Folder()).filePath(StoreBaseName(ACertificateDer) + QStringLiteral(".p12")));
    if (!file.open(QIODevice::ReadOnly))
        throw ECryptoError(QStringLiteral("Certyfikat nie ma klucza prywatnego w magazynie certyfikatów."));
    QByteArray der;
    TPrivateKey key;
    if (!ReadPkcs12(file.readAll(), APassword, der, key))
        return false;
    // Compared with the certificate asked for, not with the one inside the file. AKey is assigned
    // after this check, so it is unchanged on false or an exception.
    if (!key.MatchesCertificate(ACertificateDer))
        throw ECryptoError(QStringLiteral("Klucz prywatny w magazynie certyfikatów nie pasuje do certyfikatu."));
    AKey = std::move(key);
    return true;
}

bool TUserCertificateStore::Remove(const QByteArray& ACertificateDer)
{
    const QString base = QDir(Folder()).filePath(StoreBaseName(ACertificateDer));
    // The result speaks for the .cer alone; a certificate stored without a key file still counts
    // as removed.
    const bool removed = QFile::remove(base + QStringLiteral(".cer"));
    QFile::remove(base + QStringLiteral(".p12"));
    return removed;
}
