// CallStdForm, the one routine through which a module opens a standard
// form: it creates the form (or takes a modal one from the form cache),
// initialises it from the call record, runs its initialisation events,
// shows it modally or leaves it open, writes the result back into the
// record, and frees, caches or hands back the form.
#pragma once

#include <QString>
#include <functional>

#include "forms/std_form.h"

// A form class: its class name and how to construct it (container: the
// CreateContainer constructor).
struct TFormClass {
  QString className;
  std::function<TfrmnmqStdForm *(bool container, QWidget *owner)> create;
};

template <class Form>
TFormClass formClassOf() {
  return {QString::fromLatin1(Form::staticMetaObject.className()), [](bool container, QWidget *owner) {
            TfrmnmqStdForm *form = container ? new Form(CreateContainer, owner) : new Form(owner);
            form->AfterConstruction();
            return form;
          }};
}

// Opens the form. On return the reference is the form (null when it was
// freed), and for a modal run the record's Result, ResultString and Form
// are written. A form whose initialisation fails is freed with result code
// -1 and the record's Result is left untouched. An exception from the
// constructor leaves the reference null and propagates.
void CallStdForm(const TFormClass &formClass, TfrmnmqStdForm *&form, TnmqCallParams &record);

// The process-wide form cache (one form per class name). It exists only
// when the hosting program creates it; this system never does, so every
// form is created anew.
void CreateFormCache();
// Frees the cache and the forms it keeps.
void FreeFormCache();
bool FormCacheExists();
bool FormCacheHolds(const TfrmnmqStdForm *form);
