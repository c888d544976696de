#pragma once
// The databases whose archives are one folder (a training copy restored beside the real one, two companies'
// databases on one share) each put their name in a list kept in the folder, so that none of them deletes a
// file that another one still names.

#include <QString>
#include <QStringList>

class TDbConnection;

class TDocumentFolderUsers {
public:
    TDocumentFolderUsers(const QString& ARoot, TDbConnection& AConnection);

    static QString ListFileName() { return QStringLiteral(".bazy-archiwum.txt"); }
    // How the database of a connection is named in the list: its SQLite file, else its engine, server and name.
    static QString DatabaseName(const TDbConnection& AConnection);

    // Puts this database on the folder's list, once; false when the list cannot be written (the folder is
    // read-only), which the caller may pass over when it only reads.
    bool Register();
    // The databases on the list, this one too.
    QStringList Users() const;
    // Whether a document row of another database on the list names the file ("\" read as "/"). A database that
    // cannot be looked into from here (another engine, a file that cannot be read) counts as naming it; one
    // whose file is gone names nothing.
    bool NamedElsewhere(const QString& ARelativePath) const;

private:
    QString FRoot;
    TDbConnection& FConnection;
};
