// Payments, attachments and the original FA(3) file of a stored purchase; none of them changes its version.

#include "purchases/storage/uPurchaseRepository.h"

#include "db/uCompany.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

#include <QFileInfo>

namespace {

// Turns the current row of Q into a payment. With AWithStamps false the author and creation time
// stay at their defaults, because GetPaymentsInPeriod does not select those two columns.
TPurchasePayment ReadPurchasePaymentRow(const TDbQuery& Q, bool AWithStamps)
{
    TPurchasePayment p;
    p.Id = Q.FieldByName(QStringLiteral("id")).AsInteger();
    p.PurchaseId = Q.FieldByName(QStringLiteral("id_faktura_zakupu")).AsInteger();
    p.PaymentDate = DateOf(Q.FieldByName(QStringLiteral("data_zaplaty")).AsDateTime());
    p.Amount = Currency::FromDouble(Q.FieldByName(QStringLiteral("kwota")).AsFloat()).Round(2);
    p.PaymentForm = PaymentFormFromDb(Q.FieldByName(QStringLiteral("forma_platnosci")).AsInteger());
    p.Notes = Q.FieldByName(QStringLiteral("opis")).AsString();
    if (AWithStamps) {
        p.CreatedBy = Q.FieldByName(QStringLiteral("utworzyl")).AsString();
        p.CreatedAt = Q.FieldByName(QStringLiteral("data_utworzenia")).AsDateTime();
    }
    return p;
}

} // namespace

// Reduces a path to its bare file name, whichever slash it uses: "C:\scans\fv 12.pdf" gives "fv
// 12.pdf". Without a slash lastIndexOf gives -1, so the text is taken from position 0. A path that
// ends in a slash gives an empty name, which AddAttachment refuses.
QString PurchaseAttachmentName(const QString& AFileName)
{
    QString name = AFileName;
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1).trimmed();
    return name.size() > 260 ? name.left(260) : name;
}

// Shows the size in units of 1024 * 1024 bytes with one decimal, so 12582912 bytes read as 12.0.
// The limit in the text is a literal of its own and does not follow PurchaseAttachmentMaxBytes.
QString PurchaseAttachmentTooLargeMessage(const QString& AName, qint64 ASize)
{
    return Format(QStringLiteral("Plik %s ma %s MB - załącznik może mieć najwyżej %d MB."), AName,
                  FormatFloat(QStringLiteral("0.0"), static_cast<double>(ASize) / 1048576.0), 10);
}

QList<TPurchasePayment> TPurchaseRepository::GetPayments(int AInvoiceId)
{
    // The query below filters by purchase only, so this check is what keeps out another company's
    // payments and turns an unknown id into an error instead of an empty list.
    RequireExists(AInvoiceId);
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM faktura_zakupu_zaplata WHERE id_faktura_zakupu = :id ORDER BY data_zaplaty, id"));
    SetParamInt(q, QStringLiteral("id"), AInvoiceId);
    QList<TPurchasePayment> r;
    for (q.Open(); !q.Eof(); q.Next())
        r.append(ReadPurchasePaymentRow(q, true));
    return r;
}

// Payments of the whole company by day of payment, both days included. The company is known only
// to the purchase, hence the join.
QList<TPurchasePayment> TPurchaseRepository::GetPaymentsInPeriod(TDateTime AFrom, TDateTime ATo)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT z.id, z.id_faktura_zakupu, z.data_zaplaty, z.kwota, z.forma_platnosci, z.opis FROM "
                                            "faktura_zakupu_zaplata z JOIN faktura_zakupu f ON f.id = z.id_faktura_zakupu WHERE f.id_firma = "
                                            ":id_firma AND z.data_zaplaty >= :od AND z.data_zaplaty < :do ORDER BY z.data_zaplaty, z.id"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamDate(q, QStringLiteral("od"), DateOf(AFrom));
    // The end is exclusive and one day later: for 31 March the condition is "before 1 April",
    // which also takes in a payment stored with a time on the last day.
    SetParamDate(q, QStringLiteral("do"), DateOf(ATo) + 1);
    QList<TPurchasePayment> r;
    for (q.Open(); !q.Eof(); q.Next())
        r.append(ReadPurchasePaymentRow(q, false));
    return r;
}

// Checks and stores one payment, then reports the change to the correction hook. AddPayments calls
// it for its items too, and FPaymentBatch tells the two uses apart.
void TPurchaseRepository::AddPayment(TPurchasePayment& APayment, const QString& AUser)
{
    RequireEditRightOf(APayment.PurchaseId);
    // Within a batch the notes were cleared once by AddPayments; clearing them here again for each
    // item would belong to the single call only.
    if (FPaymentBatch == 0)
        FCorrectionNotes.clear();
    RequireExists(APayment.PurchaseId);
    if (APayment.PaymentDate == 0)
        throw EPurchaseError(QStringLiteral("Podaj datę zapłaty."));
    // Rounded before the test for zero, so 0.004 is refused like 0. A negative amount passes: it
    // is a refund from the supplier.
    const Currency amount = APayment.Amount.Round(2);
    if (amount.IsZero())
        throw EPurchaseError(QStringLiteral("Podaj kwotę zapłaty (ujemna - zwrot od dostawcy)."));
    // The work is done on a copy, so a failed insert leaves the caller's payment without an id or
    // stamps.
    TPurchasePayment p = APayment;
    p.CreatedBy = AUser.trimmed();
    p.CreatedAt = Now();
    p.Id = DbInsertReturningId(*FConnection, QStringLiteral("faktura_zakupu_zaplata"), DbColumnList(QStringLiteral("id_faktura_zakupu, data_zaplaty, kwota, forma_platnosci, opis, utworzyl, data_utworzenia")),
                             [&](TDbQuery& Q) {
                                 SetParamInt(Q, QStringLiteral("id_faktura_zakupu"), p.PurchaseId);
                                 SetParamDate(Q, QStringLiteral("data_zaplaty"), DateOf(p.PaymentDate));
                                 SetParamCurrency(Q, QStringLiteral("kwota"), amount);
                                 SetParamInt(Q, QStringLiteral("forma_platnosci"), PaymentFormToDb(p.PaymentForm), true);
                                 SetParamNonBlankText(Q, QStringLiteral("opis"), p.Notes);
                                 SetParamText(Q, QStringLiteral("utworzyl"), p.CreatedBy);
                                 SetParamDateTime(Q, QStringLiteral("data_utworzenia"), p.CreatedAt);
                             });
    APayment = p;
    NotePaymentChange(p.PurchaseId, AUser);
}

// Stores all the payments or none. The hook waits until the transaction is over and then runs once
// per purchase, not once per payment.
void TPurchaseRepository::AddPayments(QList<TPurchasePayment>& APayments, const QString& AUser)
{
    // With no payments the loop below checks nothing, so the general right is asked for here.
    if (APayments.isEmpty())
        RequireEditRight();
    // Rights to all the purchases are checked before the first write.
    for (const TPurchasePayment& p : APayments)
        RequireEditRightOf(p.PurchaseId);
    FCorrectionNotes.clear();
    FBatchInvoiceIds.clear();
    // AddPayment writes ids and stamps into its argument. Filling a copy keeps the caller's list
    // untouched when the transaction is rolled back.
    QList<TPurchasePayment> work = APayments;
    // While the counter is above zero NotePaymentChange only collects purchase ids. It has to come
    // down on both ways out, or later single payments would be queued and never reported.
    ++FPaymentBatch;
    try {
        RunInTransaction([&] {
            for (TPurchasePayment& p : work)
                AddPayment(p, AUser);
        });
    } catch (...) {
        --FPaymentBatch;
        FBatchInvoiceIds.clear();
        throw;
    }
    --FPaymentBatch;
    APayments = work;
    // The counter is already down here, so NotePaymentChange now does the real work. Three
    // payments of purchase 7 and one of purchase 9 give the ids 7 and 9, hence two calls.
    const QList<int> ids = FBatchInvoiceIds;
    FBatchInvoiceIds.clear();
    for (int id : ids)
        NotePaymentChange(id, AUser);
}

void TPurchaseRepository::DeletePayment(int APaymentId)
{
    DeletePayment(APaymentId, QString());
}

void TPurchaseRepository::DeletePayment(int APaymentId, const QString& AUser)
{
    RequireEditRight();
    FCorrectionNotes.clear();
    // The purchase id has to be read before the row is gone. It is needed just for the hook;
    // without one it stays 0 and NotePaymentChange returns at once.
    int invoiceId = 0;
    if (CorrectionHookActive()) {
        TDbQuery q(*FConnection, QStringLiteral("SELECT id_faktura_zakupu FROM faktura_zakupu_zaplata WHERE id = :id"));
        SetParamInt(q, QStringLiteral("id"), APaymentId);
        q.Open();
        if (!q.Eof())
            invoiceId = q.Fields(0).AsInteger();
    }
    // The company is part of the condition, so another company's payment deletes no row and ends
    // in the same error as an unknown id.
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM faktura_zakupu_zaplata WHERE id = :id AND id_faktura_zakupu IN "
                                            "(SELECT id FROM faktura_zakupu WHERE id_firma = :id_firma)"));
    SetParamInt(q, QStringLiteral("id"), APaymentId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
    if (q.RowsAffected() == 0)
        throw EPurchaseError(Format(QStringLiteral("Zapłata o identyfikatorze %d nie istnieje."), APaymentId));
    NotePaymentChange(invoiceId, AUser);
}

// Lets the correction hook look at a purchase whose payments have changed. Only purchases approved
// for the books reach it.
void TPurchaseRepository::NotePaymentChange(int AInvoiceId, const QString& AUser)
{
    if (AInvoiceId <= 0 || !CorrectionHookActive())
        return;
    if (FPaymentBatch > 0) {
        // A purchase is queued once, however many of its payments are in the batch.
        if (!FBatchInvoiceIds.contains(AInvoiceId))
            FBatchInvoiceIds.append(AInvoiceId);
        return;
    }
    TPurchaseInvoice invoice;
    // The payment is already stored at this point, so a purchase that cannot be checked or loaded
    // leaves a note for the user instead of failing the call.
    try {
        if (!IsApprovedForBooks(AInvoiceId, false))
            return;
        invoice = Load(AInvoiceId);
    } catch (const EPurchaseError& e) {
        FCorrectionNotes.append(Format(QStringLiteral("Nie sprawdzono korekt do zrobienia: %s"), e.Message()));
        return;
    } catch (const ECompanyError& e) {
        FCorrectionNotes.append(Format(QStringLiteral("Nie sprawdzono korekt do zrobienia: %s"), e.Message()));
        return;
    }
    RunCorrectionHook(invoice, AUser);
}

// Lists the attachments without their contents; AttachmentData reads those one at a time. The
// values are placed by position, so the column order must match the field order of
// TPurchaseAttachment.
QList<TPurchaseAttachment> TPurchaseRepository::GetAttachments(int AInvoiceId)
{
    RequireExists(AInvoiceId);
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, id_faktura_zakupu, nazwa_pliku, opis, rozmiar, utworzyl, data_utworzenia FROM "
                                            "faktura_zakupu_zalacznik WHERE id_faktura_zakupu = :id ORDER BY id"));
    SetParamInt(q, QStringLiteral("id"), AInvoiceId);
    QList<TPurchaseAttachment> r;
    for (q.Open(); !q.Eof(); q.Next())
        r.append({q.Fields(0).AsInteger(), q.Fields(1).AsInteger(), q.Fields(2).AsString(), q.Fields(3).AsString(), q.Fields(4).AsInteger(),
                  q.Fields(5).AsString(), q.Fields(6).AsDateTime()});
    return r;
}

TPurchaseAttachment TPurchaseRepository::AddAttachment(int AInvoiceId, const QString& AFileName, const QString& ADescription,
                                                       const QByteArray& AData, const QString& AUser)
{
    // The checks run before anything is written, and the name is cleaned first because the later
    // messages quote it.
    RequireEditRight();
    RequireExists(AInvoiceId);
    const QString name = PurchaseAttachmentName(AFileName);
    if (name.isEmpty())
        throw EPurchaseError(QStringLiteral("Podaj nazwę pliku załącznika."));
    if (AData.isEmpty())
        throw EPurchaseError(Format(QStringLiteral("Plik %s jest pusty."), name));
    if (AData.size() > PurchaseAttachmentMaxBytes)
        throw EPurchaseError(PurchaseAttachmentTooLargeMessage(name, AData.size()));
    TPurchaseAttachment r;
    r.PurchaseId = AInvoiceId;
    r.FileName = name;
    r.Description = ADescription.trimmed().left(256);
    r.Size = static_cast<int>(AData.size());
    r.CreatedBy = AUser.trimmed();
    r.CreatedAt = Now();
    // The contents are kept as base64 text, about a third longer than the file: 3000 bytes become
    // 4000 characters. The size column holds the length before encoding.
    const QString data = QString::fromLatin1(AData.toBase64());
    r.Id = DbInsertReturningId(*FConnection, QStringLiteral("faktura_zakupu_zalacznik"), DbColumnList(QStringLiteral("id_faktura_zakupu, nazwa_pliku, opis, rozmiar, dane, utworzyl, data_utworzenia")), [&](TDbQuery& Q) {
                                 SetParamInt(Q, QStringLiteral("id_faktura_zakupu"), r.PurchaseId);
                                 SetParamText(Q, QStringLiteral("nazwa_pliku"), r.FileName);
                                 SetParamText(Q, QStringLiteral("opis"), r.Description);
                                 SetParamInt(Q, QStringLiteral("rozmiar"), r.Size);
                                 SetParamMemo(Q, QStringLiteral("dane"), data);
                                 SetParamText(Q, QStringLiteral("utworzyl"), r.CreatedBy);
                                 SetParamDateTime(Q, QStringLiteral("data_utworzenia"), r.CreatedAt);
                             });
    return r;
}

// Gives back the original bytes by undoing the base64 of AddAttachment. The join limits the read
// to the company's own purchases.
QByteArray TPurchaseRepository::AttachmentData(int AAttachmentId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT z.dane FROM faktura_zakupu_zalacznik z INNER JOIN faktura_zakupu f ON f.id = z.id_faktura_zakupu "
                                            "WHERE z.id = :id AND f.id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AAttachmentId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    if (q.Eof())
        throw EPurchaseError(Format(QStringLiteral("Załącznik o identyfikatorze %d nie istnieje."), AAttachmentId));
    return QByteArray::fromBase64(q.Fields(0).AsString().toLatin1());
}

void TPurchaseRepository::DeleteAttachment(int AAttachmentId)
{
    RequireEditRight();
    // Ownership is checked by the statement itself, so no separate read is needed; zero rows
    // affected means unknown or another company's.
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM faktura_zakupu_zalacznik WHERE id = :id AND id_faktura_zakupu IN "
                                            "(SELECT id FROM faktura_zakupu WHERE id_firma = :id_firma)"));
    SetParamInt(q, QStringLiteral("id"), AAttachmentId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
    if (q.RowsAffected() == 0)
        throw EPurchaseError(Format(QStringLiteral("Załącznik o identyfikatorze %d nie istnieje."), AAttachmentId));
}

QString TPurchaseRepository::LoadXml(int AInvoiceId)
{
    // StoredXml looks by purchase id alone, so the company is checked here first. An existing
    // purchase without a file gives an empty text.
    RequireExists(AInvoiceId);
    return StoredXml(AInvoiceId);
}

// Replaces the stored file of a purchase together with its SHA-256 fingerprint in base64, 44
// characters for the 32 bytes.
void TPurchaseRepository::SaveXml(int AInvoiceId, const QString& AXml, const QString& ASource)
{
    RequireEditRightOf(AInvoiceId);
    RequireExists(AInvoiceId);
    if (AXml.trimmed().isEmpty())
        throw EPurchaseError(QStringLiteral("Plik faktury jest pusty."));
    // QString::toUtf8 writes no byte-order mark; a text that begins with one keeps it as a character.
    const QString fingerprint = KsefBase64Encode(KsefSha256(AXml.toUtf8()));
    // Delete and insert share a transaction: if the insert fails, the earlier file stays. Deleting
    // first keeps one file per purchase, which LoadChildren and StoredXml count on.
    RunInTransaction([&] {
        TDbQuery del(*FConnection, QStringLiteral("DELETE FROM faktura_zakupu_plik WHERE id_faktura_zakupu = :id"));
        SetParamInt(del, QStringLiteral("id"), AInvoiceId);
        del.ExecSQL();
        DbInsertReturningId(*FConnection, QStringLiteral("faktura_zakupu_plik"), DbColumnList(QStringLiteral("id_faktura_zakupu, plik_xml, skrot_pliku, zrodlo, data_zapisu")),
                          [&](TDbQuery& Q) {
                              SetParamInt(Q, QStringLiteral("id_faktura_zakupu"), AInvoiceId);
                              // The text goes in unchanged, since the fingerprint was taken from
                              // exactly these characters; trimming served only the test for
                              // emptiness.
                              SetParamMemoAsIs(Q, QStringLiteral("plik_xml"), AXml);
                              SetParamText(Q, QStringLiteral("skrot_pliku"), fingerprint);
                              SetParamNonBlankText(Q, QStringLiteral("zrodlo"), ASource);
                              SetParamDateTime(Q, QStringLiteral("data_zapisu"), Now());
                          });
    });
}
