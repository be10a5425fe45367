// TMethodPointer: a callback made of an object and one of its member
// functions, comparable by its code (the member function) the way the
// framework's callback lists remove an entry: two pointers with the same
// code are the same callback for DelAfterOpen and DelCallBack, whatever
// their objects.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <typeinfo>

template <class... Args>
class TMethodPointer {
 public:
  TMethodPointer() = default;

  template <class Object>
  TMethodPointer(Object *object, void (Object::*method)(Args...))
      : object_(object), type_(&typeid(method)), call_([object, method](Args... args) {
          (object->*method)(args...);
        }) {
    static_assert(sizeof(method) <= sizeof(Code), "member function pointer too wide");
    std::memcpy(code_.data(), &method, sizeof(method));
  }

  // A pointer with a code; an empty or cleared one is skipped by callers.
  bool Assigned() const { return type_ != nullptr; }
  const void *Object() const { return object_; }
  // Same member function (of the same class), objects not compared.
  bool SameCode(const TMethodPointer &other) const {
    return type_ && other.type_ && *type_ == *other.type_ && code_ == other.code_;
  }
  // Code and object both set to nothing.
  void Clear() { *this = TMethodPointer(); }
  void operator()(Args... args) const {
    if (call_) call_(args...);
  }

 private:
  using Code = std::array<unsigned char, 2 * sizeof(void *)>;

  const void *object_ = nullptr;
  const std::type_info *type_ = nullptr;
  Code code_{};
  std::function<void(Args...)> call_;
};

class QObject;

// A notification with its sender.
using TNotifyEvent = TMethodPointer<QObject *>;
