// Exception classes of the class library: every exception carries its
// class name and a message, because reports of caught exceptions name both.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
 public:
  explicit Exception(const QString &message);
  const QString &Message() const { return message_; }
  virtual const char *ClassName() const { return "Exception"; }
  const char *what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};

// Declares an exception class that derives from Base and names itself.
#define NMQ_DECLARE_EXCEPTION(Name, Base)                              \
  class Name : public Base {                                           \
   public:                                                             \
    using Base::Base;                                                  \
    const char *ClassName() const override { return #Name; }           \
  };

// A silent abort: reports of caught exceptions never show it.
NMQ_DECLARE_EXCEPTION(EAbort, Exception)
// A text that is not a valid number or date.
NMQ_DECLARE_EXCEPTION(EConvertError, Exception)
// Misuse of a string list (index out of range, duplicates, sorted insert).
NMQ_DECLARE_EXCEPTION(EStringListError, Exception)
// A failed file operation.
NMQ_DECLARE_EXCEPTION(EInOutError, Exception)
// A value outside its allowed range.
NMQ_DECLARE_EXCEPTION(ERangeError, Exception)
