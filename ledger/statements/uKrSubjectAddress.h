#pragma once
// The tax office and the seat's address of a filed document's subject, as the JPK_KR_PD and CIT-8 dialogs
// type them: built into a form, filled from the document's keys ("Naglowek.KodUrzedu", "Podmiot.KodKraju",
// …), checked field by field with one message each, and written back.

#include <QList>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;
class TAppCodeForm;
class TFilterComboBox;
class TLayoutGroup;

using TKrSubjectGetFunc = std::function<QString(const QString& AKey)>;
using TKrSubjectSetFunc = std::function<void(const QString& AKey, const QString& AValue)>;

class TKrSubjectAddress {
public:
    // The office picker, a search list of every tax office.
    void BuildOffice(TAppCodeForm& AForm, TLayoutGroup* AParent);
    // The address in three rows of AParent.
    void BuildAddress(TAppCodeForm& AForm, TLayoutGroup* AParent);
    // Country "PL" when none is stored.
    void Fill(const TKrSubjectGetFunc& AGet);
    QList<QWidget*> Controls() const;
    // Empty when every field is right; else the message, with the field to correct in AField.
    QString Check(QWidget*& AField) const;
    // Writes what Check accepted; a foreign seat stores no province, district or commune.
    void Store(const TKrSubjectSetFunc& ASet) const;

    TFilterComboBox* TaxOffice = nullptr;
    QLineEdit* Country = nullptr;
    QLineEdit* Province = nullptr;
    QLineEdit* District = nullptr;
    QLineEdit* Commune = nullptr;
    QLineEdit* Street = nullptr;
    QLineEdit* House = nullptr;
    QLineEdit* Flat = nullptr;
    QLineEdit* City = nullptr;
    QLineEdit* PostCode = nullptr;

private:
    QString CountryCode() const;
};
