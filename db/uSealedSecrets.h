#pragma once
// Secrets sealed by earlier versions under their built-in key are sealed again under the installation key
// the first time a database is opened by this version; afterwards only the installation key opens anything
// (TFileEncryption::Decrypt refuses the built-in key). Each module names the columns where it keeps sealed
// secrets as Base64 text; the pass runs once per database, after the migrations, and leaves a marker.

#include "platform/data/DbConnection.h"

#include <QString>

struct TSealedSecretColumn {
    QString Table;    // names from the module's own schema, never from outside input
    QString IdColumn; // identifies the row (text or number)
    QString Column;   // Base64 of a sealed block; other texts are left alone
};

// Idempotent: a column registered twice is kept once.
void RegisterSealedSecretColumn(const TSealedSecretColumn& AColumn);

inline const QString BuiltInKeyRetiredParam = QStringLiteral("szyfrowanie_klucz_wbudowany_wycofany");

// Seals again every registered secret that opens only under the built-in key and marks the database; does
// nothing on a marked database. Gives the number of secrets sealed again. A secret that opens under neither
// key is left as it is (the module reports it when it reads it) and the database stays unmarked.
int ResealBuiltInKeySecrets(TDbConnection& AConnection);
