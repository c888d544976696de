#pragma once
// A statement on a connection with ":name" parameters and typed access to the current row.
//   TDbQuery q(conn, "SELECT id, nazwa FROM firma WHERE nip = :nip");
//   q.ParamByName("nip").SetAsString(nip);
//   for (q.Open(); !q.Eof(); q.Next()) use(q.FieldByName("nazwa").AsString());

#include "platform/data/DbConnection.h"
#include "platform/data/DbTypes.h"
#include "platform/data/SqlText.h"

#include <QString>
#include <memory>
#include <vector>

class TDbField {
public:
    TDbField(const QString& AName, TFieldType AType, int AScale) : FName(AName), FDataType(AType), FScale(AScale) {}

    const QString& FieldName() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    int Scale() const { return FScale; } // decimals of an exact decimal column, -1 when not known
    const QVariant& Value() const { return FValue; }
    bool IsNull() const { return !FValue.isValid() || FValue.isNull(); }

    // NULL gives the empty text, zero, False or the zero date.
    QString AsString() const;
    qint32 AsInteger() const;
    qint64 AsInt64() const;
    double AsFloat() const;
    Currency AsCurrency() const; // REAL values rounded to four places (never truncated)
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;

    void SetValueInternal(QVariant AValue) { FValue = std::move(AValue); }

private:
    QString FName;
    TFieldType FDataType;
    int FScale;
    QVariant FValue;
};

class TDbQuery {
public:
    explicit TDbQuery(TDbConnection& AConnection, const QString& ASql = {});
    ~TDbQuery();
    TDbQuery(const TDbQuery&) = delete;
    TDbQuery& operator=(const TDbQuery&) = delete;

    TDbConnection& Connection() const { return FConnection; }
    const QString& SQL() const { return FSql; }
    // New text: parameters are found again (values of the old ones are dropped).
    void SetSQL(const QString& ASql);

    TDbParams& Params() { return FParams; }
    const TDbParams& Params() const { return FParams; }
    TDbParam* FindParam(const QString& AName) { return FParams.FindParam(AName); }
    TDbParam& ParamByName(const QString& AName) { return FParams.ParamByName(AName); }

    // Runs a statement that returns rows and stands on the first one.
    void Open();
    // Runs a statement; rows are not read.
    void ExecSQL();
    void Close();
    bool Active() const { return FActive; }
    bool Eof() const { return FEof; }
    bool IsEmpty() const { return FActive && FEof && FRowNumber == 0; }
    void Next();

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    const TDbField& Fields(int AIndex) const { return FFields.at(static_cast<size_t>(AIndex)); }
    const TDbField* FindField(const QString& AName) const;
    const TDbField& FieldByName(const QString& AName) const; // raises EDatabaseError when missing

    qint64 RowsAffected() const { return FRowsAffected; }
    // Changes whenever the fields are made anew (a statement of other columns opened): a reader that keeps
    // pointers to fields, as TDbRow does, finds them again then.
    quint64 FieldsVersion() const { return FFieldsVersion; }

private:
    void Run(bool AWantRows);
    void ReadRow();

    TDbConnection& FConnection;
    QString FSql;
    TSqlParamLayout FLayout;
    TDbParams FParams;
    std::unique_ptr<IDbStatement> FStatement;
    std::vector<TDbField> FFields;
    std::vector<QVariant> FRow;
    bool FActive = false;
    bool FEof = true;
    qint64 FRowNumber = 0;
    qint64 FRowsAffected = -1;
    quint64 FFieldsVersion = 0;
    int FListenerId = 0;
    bool FConnectionGone = false;
};
