/*
 * Turns rows of dokument_wzorzec into TDocumentTemplate values and back. Queries for whole rows
 * start from one column list and end in ReadTemplateRow, while INSERT and UPDATE share
 * BindTemplate, so a new column has to be added to the list, the reader, the binder and both write
 * statements. The supplier's identifier passes through NormalizeTaxId on saving and on lookup
 * alike; without that on both sides a stored template would not be found again.
 */
#include "ocr/uDocumentTemplateRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/rtl/Format.h"

namespace {

// Ends before WHERE: callers append their own condition, which therefore has to begin with a
// space. The names must match those ReadTemplateRow asks for; their order does not matter.
const QString TemplateColumns = QStringLiteral(
    "SELECT id, id_firma, nip_dostawcy, nazwa, dane, liczba_uzyc, liczba_trafien, data_uzycia, utworzyl, data_utworzenia, zmienil, "
    "data_modyfikacji FROM dokument_wzorzec");

QString TemplateMissingMessage(int32_t AId)
{
    return Format(QStringLiteral("Wzorzec dostawcy o identyfikatorze %d nie istnieje."), AId);
}

// Expects the query to stand on a row, so callers test Eof first.
TDocumentTemplate ReadTemplateRow(const TDbQuery& Q)
{
    const auto f = [&Q](const char* AName) -> const TDbField& { return Q.FieldByName(QString::fromLatin1(AName)); };
    TDocumentTemplate t;
    t.Id = f("id").AsInteger();
    t.CompanyId = f("id_firma").AsInteger();
    t.Nip = f("nip_dostawcy").AsString();
    t.Name = f("nazwa").AsString();
    // A NULL dane is handed over as an empty text.
    TemplateFromJson(t, f("dane").IsNull() ? QString() : f("dane").AsString());
    t.UseCount = f("liczba_uzyc").AsInteger();
    t.HitCount = f("liczba_trafien").AsInteger();
    // 0 stands for "no date" here and in ModifiedAt, which SaveTemplate tests for 0 before filling
    // it in.
    t.LastUsedAt = f("data_uzycia").IsNull() ? 0 : f("data_uzycia").AsDateTime();
    t.CreatedBy = f("utworzyl").AsString();
    t.CreatedAt = f("data_utworzenia").AsDateTime();
    t.ModifiedBy = f("zmienil").AsString();
    t.ModifiedAt = f("data_modyfikacji").IsNull() ? 0 : f("data_modyfikacji").AsDateTime();
    return t;
}

// Binds what INSERT and UPDATE have in common; id, utworzyl and data_utworzenia occur in just one
// of them and are bound by SaveTemplate.
void BindTemplate(TDbQuery& Q, const TDocumentTemplate& T)
{
    SetParamInt(Q, QStringLiteral("id_firma"), T.CompanyId);
    SetParamText(Q, QStringLiteral("nip_dostawcy"), T.Nip);
    // Trimmed before the cut, so leading blanks use up none of the 200 characters: 5 blanks and
    // 200 letters keep all the letters.
    SetParamText(Q, QStringLiteral("nazwa"), OcrTrimText(T.Name).left(200));
    SetParamMemo(Q, QStringLiteral("dane"), TemplateToJson(T));
    SetParamInt(Q, QStringLiteral("liczba_uzyc"), T.UseCount);
    SetParamInt(Q, QStringLiteral("liczba_trafien"), T.HitCount);
    SetParamDate(Q, QStringLiteral("data_uzycia"), T.LastUsedAt);
    SetParamText(Q, QStringLiteral("zmienil"), T.ModifiedBy.left(100));
    SetParamDate(Q, QStringLiteral("data_modyfikacji"), T.ModifiedAt);
}

} // namespace

TDocumentTemplateRepository::TDocumentTemplateRepository(TDocumentRepository* ARepository)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Wzorce dostawców wymagają repozytorium dokumentów."));
    // The address is kept without ownership, so the connection has to outlive this object.
    FConnection = &ARepository->Connection();
}

// Asked again by each read instead of being remembered in the object.
bool TDocumentTemplateRepository::HasTable()
{
    return TableExists(*FConnection, QStringLiteral("dokument_wzorzec"));
}

QList<TDocumentTemplate> TDocumentTemplateRepository::GetTemplates(int32_t ACompanyId)
{
    QList<TDocumentTemplate> templates;
    if (!HasTable())
        return templates;
    // The identifier settles the order of templates with equal names.
    TDbQuery q(*FConnection, TemplateColumns + QStringLiteral(" WHERE id_firma = :id_firma ORDER BY nazwa, nip_dostawcy"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    for (q.Open(); !q.Eof(); q.Next())
        templates << ReadTemplateRow(q);
    return templates;
}

// ACondition becomes part of the SQL text, so it has to be fixed text; values come in through
// ABind, which must set every parameter the condition names before the query opens. The first row
// found is taken, and on false ATemplate holds defaults instead of the caller's earlier content.
bool TDocumentTemplateRepository::FindOne(const QString& ACondition, const std::function<void(TDbQuery&)>& ABind,
                                          TDocumentTemplate& ATemplate)
{
    ATemplate = TDocumentTemplate();
    if (!HasTable())
        return false;
    TDbQuery q(*FConnection, TemplateColumns + ACondition);
    ABind(q);
    q.Open();
    if (q.Eof())
        return false;
    ATemplate = ReadTemplateRow(q);
    return true;
}

bool TDocumentTemplateRepository::FindTemplate(int32_t ACompanyId, const QString& ANip, TDocumentTemplate& ATemplate)
{
    // Needed although FindOne resets it too: the return for an empty identifier below does not
    // reach FindOne.
    ATemplate = TDocumentTemplate();
    const QString nip = NormalizeTaxId(ANip);
    if (nip.isEmpty())
        return false;
    return FindOne(QStringLiteral(" WHERE id_firma = :id_firma AND nip_dostawcy = :nip_dostawcy"),
                   [&](TDbQuery& Q) {
                       SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
                       SetParamText(Q, QStringLiteral("nip_dostawcy"), nip);
                   },
                   ATemplate);
}

bool TDocumentTemplateRepository::FindById(int32_t AId, TDocumentTemplate& ATemplate)
{
    return FindOne(QStringLiteral(" WHERE id = :id"), [&](TDbQuery& Q) { SetParamInt(Q, QStringLiteral("id"), AId); }, ATemplate);
}

int TDocumentTemplateRepository::TemplateCount(int32_t ACompanyId)
{
    if (!HasTable())
        return 0;
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM dokument_wzorzec WHERE id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    q.Open();
    // COUNT(*) yields one row even when nothing matches, so Eof needs no test.
    return q.Fields(0).AsInteger();
}

// Works on a copy and assigns it back at the very end, so an exception leaves the caller's
// template as it was. Id 0 means a new row; other values mean an update of that row.
void TDocumentTemplateRepository::SaveTemplate(TDocumentTemplate& ATemplate)
{
    RequireDocumentRight(ATemplate.Id != 0 ? TUserPermission::upEdit : TUserPermission::upAdd);
    TDocumentTemplate t = ATemplate;
    t.Nip = NormalizeTaxId(t.Nip);
    if (t.Nip.isEmpty())
        throw EDocumentError(QStringLiteral("Wzorzec dostawcy wymaga NIP-u albo numeru VAT UE dostawcy."));
    // Measured after normalisation, on the text that is stored: 20 characters pass, 21 are
    // refused.
    if (t.Nip.size() > 20)
        throw EDocumentError(Format(QStringLiteral("Identyfikator dostawcy może mieć najwyżej %d znaków."), 20));
    // Has to come before the insert branch, where a missing creation date takes this value, so
    // that a new row shows the same moment in both.
    if (t.ModifiedAt == 0)
        t.ModifiedAt = Now();
    if (t.Id == 0) {
        if (t.CreatedAt == 0)
            t.CreatedAt = t.ModifiedAt;
        if (t.CreatedBy.isEmpty())
            t.CreatedBy = t.ModifiedBy;
        // The new id goes into the copy and from there to the caller, so saving the same object
        // again updates the row instead of inserting a second one.
        t.Id = DbInsertReturningId(*FConnection, QStringLiteral("dokument_wzorzec"),
                                   DbColumnList(QStringLiteral("id_firma, nip_dostawcy, nazwa, dane, liczba_uzyc, liczba_trafien, "
                                                               "data_uzycia, utworzyl, data_utworzenia, zmienil, data_modyfikacji")),
                                   [&](TDbQuery& q) {
                                       BindTemplate(q, t);
                                       SetParamText(q, QStringLiteral("utworzyl"), t.CreatedBy.left(100));
                                       SetParamDate(q, QStringLiteral("data_utworzenia"), t.CreatedAt);
                                   });
    } else {
        // The author and date of creation are left out and stay as first stored. The id_firma
        // bound by BindTemplate serves here as a condition, so a template cannot be moved to
        // another company: with a different CompanyId no row matches and the error below follows.
        TDbQuery q(*FConnection, QStringLiteral(
                                     "UPDATE dokument_wzorzec SET nip_dostawcy = :nip_dostawcy, nazwa = :nazwa, dane = :dane, liczba_uzyc = "
                                     ":liczba_uzyc, liczba_trafien = :liczba_trafien, data_uzycia = :data_uzycia, zmienil = :zmienil, "
                                     "data_modyfikacji = :data_modyfikacji WHERE id = :id AND id_firma = :id_firma"));
        BindTemplate(q, t);
        SetParamInt(q, QStringLiteral("id"), t.Id);
        q.ExecSQL();
        if (q.RowsAffected() == 0)
            throw EDocumentError(TemplateMissingMessage(t.Id));
    }
    ATemplate = t;
}

void TDocumentTemplateRepository::DeleteTemplate(int32_t AId)
{
    RequireDocumentRight(TUserPermission::upDelete);
    TDocumentTemplate existing;
    // Looked up first so that an unknown id raises an error; a DELETE matching nothing would pass
    // unnoticed. A missing table ends in the same message, because FindOne then answers false.
    if (!FindById(AId, existing))
        throw EDocumentError(TemplateMissingMessage(AId));
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM dokument_wzorzec WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}
