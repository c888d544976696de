#pragma once
// The archived files: one shared folder for every workstation and company, files laid out by the company's
// NIP, year and month of adding, each written once, verified by its SHA-256 and kept read-only. Paths
// below the root use "/" ("\" of another installation is read as "/"). Nothing is ever written, deleted or
// re-permissioned through a symbolic link or outside the root, and a copy becomes visible under its name only
// once verified.

#include "archive/store/uDocument.h"

#include <QString>

enum class TDocumentFileCheck { dfcOk, dfcMissing, dfcChanged };
// A file's name as it is stored (the row's name and the file's): without the bidirectional controls that
// would show it reordered.
QString DocumentStoredName(const QString& AName);
QString DocumentFileCheckText(TDocumentFileCheck ACheck);

class TDocumentStore {
public:
    // Raises EDocumentError "Nie ustawiono folderu dokumentów." for an empty root; does not look at the disk.
    explicit TDocumentStore(const QString& ARoot);
    const QString& Root() const { return FRoot; }

    static QString FileSha256(const QString& APath);
    static bool CheckFolder(const QString& AFolder, QString& AReason);
    static QString SafeFileName(const QString& AFileName);
    static void SetReadOnly(const QString& APath, bool AReadOnly);
    static bool IsReadOnly(const QString& APath);
    static QString RelativePathFor(const QString& ANip, TDateTime AAddedAt, const QString& ASha256, const QString& AFileName);

    QString FullPath(const QString& ARelativePath) const;
    TDocumentFileCheck Check(const QString& ARelativePath, const QString& ASha256) const;
    // The files of the documents and the index "dokumenty.csv" in a private ZIP; an earlier file of that
    // name stays when the export fails. Returns the files put in; AMissing counts those not found.
    int ExportZip(const TArchiveDocuments& ADocuments, const QString& AZipFile, int& AMissing) const;

private:
    // Only the archive service writes, after its rights checks; the store's own tests reach the writes
    // through TDocumentStoreWrites.
    friend class TDocumentService;
    friend struct TDocumentStoreWrites;

    // Stores a verified read-only copy; true when this call created it, false when identical content was
    // already there (nothing is touched then).
    bool Put(const QString& ASourceFile, const QString& ARelativePath, const QString& ASha256);
    void Remove(const QString& ARelativePath);

    QString CanonicalRoot() const;
    void MakeFolders(const QString& AFolder) const;
    QString FRoot;
};
