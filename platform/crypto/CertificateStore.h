#pragma once
// The current user's personal certificate store: a folder of the user's configuration folder (0700) holding,
// for each imported certificate, its DER ("<SHA-1>.cer") and the PKCS#12 file it came from ("<SHA-1>.p12",
// 0600, still under the password it was made with). Listing reads only the certificates; the private key is
// opened with its password when it is first needed.

#include "platform/crypto/PrivateKey.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct TStoredCertificate {
    QByteArray CertificateDer;
    bool HasPrivateKey = false;
};

class TUserCertificateStore {
public:
    // "<config>/QEV Software/Certyfikaty"; tests point it elsewhere (empty = the user's default folder).
    static QString Folder();
    static void SetFolder(const QString& APath);

    // Every certificate of the store in the order of its file names; an absent folder is an empty store.
    static QList<TStoredCertificate> List();
    // Reads a PKCS#12 file with its password and keeps it; gives the certificate's DER. A wrong password or
    // a file without a key raises ECryptoError with a Polish message; nothing is written then.
    static QByteArray Import(const QString& AFileName, const QString& APassword);
    // Opens the key of a stored certificate. False for a wrong password; ECryptoError when the certificate
    // has no key file in the store.
    static bool OpenPrivateKey(const QByteArray& ACertificateDer, const QString& APassword, TPrivateKey& AKey);
    // Removes a certificate and its key file; false when it was not there.
    static bool Remove(const QByteArray& ACertificateDer);
};
