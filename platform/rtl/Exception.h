#pragma once
// Base of every exception of the program: carries the Polish message shown to the user unchanged.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(const QString& AMessage);
    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Declares an exception class Name deriving from Base with the same constructors.
#define ARDENO_DECLARE_EXCEPTION(Name, Base)  \
    class Name : public Base {                \
    public:                                   \
        using Base::Base;                     \
    }

ARDENO_DECLARE_EXCEPTION(EConvertError, Exception);
ARDENO_DECLARE_EXCEPTION(EOverflow, Exception);
ARDENO_DECLARE_EXCEPTION(EZeroDivide, Exception);
ARDENO_DECLARE_EXCEPTION(EArgumentOutOfRange, Exception);
ARDENO_DECLARE_EXCEPTION(EArgumentException, Exception);
ARDENO_DECLARE_EXCEPTION(EArgumentNilException, EArgumentException);
ARDENO_DECLARE_EXCEPTION(ERangeError, Exception);
