// Owning wrapper of one ODBC handle (environment, connection or statement):
// frees the handle when it goes out of scope.
#pragma once

#include <sql.h>

class OdbcHandle {
 public:
  OdbcHandle() = default;
  explicit OdbcHandle(SQLSMALLINT type) : type_(type) {}
  ~OdbcHandle() { reset(); }
  OdbcHandle(const OdbcHandle &) = delete;
  OdbcHandle &operator=(const OdbcHandle &) = delete;
  OdbcHandle(OdbcHandle &&other) noexcept : type_(other.type_), handle_(other.handle_) {
    other.handle_ = SQL_NULL_HANDLE;
  }

  // Allocates a new handle of this wrapper's type under parent (none for an
  // environment). False when the driver manager refuses; the wrapper is then empty.
  bool allocate(SQLHANDLE parent) {
    reset();
    const SQLRETURN rc = SQLAllocHandle(type_, parent, &handle_);
    if (!SQL_SUCCEEDED(rc)) handle_ = SQL_NULL_HANDLE;
    return handle_ != SQL_NULL_HANDLE;
  }

  void reset() {
    if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
    handle_ = SQL_NULL_HANDLE;
  }

  SQLHANDLE get() const { return handle_; }
  SQLSMALLINT type() const { return type_; }
  explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }

 private:
  SQLSMALLINT type_ = SQL_HANDLE_STMT;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};
