#pragma once
// A record dialog of the frame's tests: a name and an amount written to a store that refuses a negative amount.

#include "ui/uAppRecordDialog.h"

#include "platform/rtl/Exception.h"
#include "platform/widgets/NumberEdit.h"

#include <QLineEdit>

struct TProbeRecord {
    int Id = 0;
    QString Name;
    int Amount = 0;
    QString ChangedBy;
};

// The store a probe dialog writes to: it refuses an empty name, raises on a negative amount.
struct TProbeStore {
    int Writes = 0;
    void Save(TProbeRecord& ARecord, const QString& AUser)
    {
        if (ARecord.Amount < 0)
            throw Exception(QStringLiteral("Kwota nie może być ujemna."));
        ++Writes;
        ARecord.Id = 7;
        ARecord.ChangedBy = AUser;
    }
};

class TfrmProbeRecord : public TAppRecordDialogOf<TfrmProbeRecord, TProbeRecord> {
    Q_OBJECT
public:
    TfrmProbeRecord(QWidget* AOwner, TProbeStore* AStore, const TProbeRecord& ARecord, const QString& AUserName, bool ACanEdit)
        : TAppRecordDialogOf(AOwner, QStringLiteral("Zapis"), QStringLiteral("Próba"), ARecord, AUserName, ACanEdit,
                             QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian.")),
          FStore(AStore)
    {
        TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Zapis"));
        FName = AddText(group, QStringLiteral("&Nazwa:"), 40);
        FAmount = AddNumber(group, QStringLiteral("&Kwota:"), 0);
        FName->setText(ARecord.Name);
        FAmount->SetValue(ARecord.Amount);
        FinishRecordDialog({FName, FAmount});
    }

protected:
    bool DoSave() override
    {
        TProbeRecord r = FRecord;
        r.Name = FName->text().trimmed();
        r.Amount = FAmount->Value().toInt();
        if (r.Name.isEmpty()) {
            SetStatus(QStringLiteral("Podaj nazwę."), true);
            return false;
        }
        FStore->Save(r, UserName());
        FRecord = r;
        return true;
    }

private:
    TProbeStore* FStore;
    QLineEdit* FName;
    TNumberEdit* FAmount;
};

