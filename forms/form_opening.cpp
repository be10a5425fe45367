// Form opening and the form cache.
#include "forms/form_opening.h"

#include <QApplication>
#include <QMap>
#include <QPointer>
#include <memory>

#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/ui/form_placement.h"
#include "foundation/message_output.h"
#include "platform/ui/screen_focus.h"
#include "platform/ui_service.h"

namespace {

using TFormCache = QMap<QString, QPointer<TfrmnmqStdForm>>;

// The cache sits behind a function-local static pointer. It stays null until CreateFormCache runs
// and becomes null again after FreeFormCache, so every user checks it before dereferencing.
std::unique_ptr<TFormCache> &formCache() {
  static std::unique_ptr<TFormCache> cache;
  return cache;
}

// Forms of these three class names are never taken from or put into the cache, even with
// GloCacheForms on and form style "4". Every other class name can be cached.
bool cacheable(const QString &className) {
  return className != QLatin1String("TfrmS17") && className != QLatin1String("TfrmD0307_01") &&
         className != QLatin1String("TfrmSqlWork");
}

// Erases each entry that points to form, and also each entry whose QPointer went null because its
// form was destroyed. Without a cache it does nothing.
void uncache(TfrmnmqStdForm *form) {
  if (!formCache()) return;
  for (auto it = formCache()->begin(); it != formCache()->end();) {
    if (it.value() == form || !it.value()) it = formCache()->erase(it);
    else ++it;
  }
}

// The wait cursor goes back to normal however the routine is left.
struct HourGlassScope {
  HourGlassScope() { hourGlassOn(); }
  ~HourGlassScope() { hourGlassReset(); }
};

// Builds a fresh form that does not come from the cache. With no context, or in stand-alone mode,
// the plain constructor is always used. Otherwise the container constructor is chosen only when
// the record's FormStyle is "0"; for example, FormStyle "4" under a context gives create(false,
// nullptr).
TfrmnmqStdForm *createForm(const TFormClass &formClass, TfrmnmqStdForm *&form, const TnmqCallParams &record) {
  form = nullptr;
  if (!nmqContext() || gloParamBool(QStringLiteral("GloStandAlone"), false)) {
    form = formClass.create(false, nullptr);
  } else {
    try {
      form = formClass.create(record.FormStyle == QLatin1String("0"), nullptr);
    } catch (...) {
      // The caller's reference is cleared before the exception is rethrown, so it stays null when
      // the constructor throws.
      form = nullptr;
      throw;
    }
  }
  return form;
}

// Ends an opening whose initialisation failed. The form gets code -1, leaves the cache, is
// deleted, and the caller's reference becomes null. Precondition: form is not null.
void failForm(TfrmnmqStdForm *&form) {
  form->SetResultCode(-1);
  uncache(form);
  delete form;
  QApplication::processEvents();
  form = nullptr;
  QApplication::processEvents();
}

// The name of the form to activate again after a modal run.
QString previousFormName() {
  QWidget *active = screenActiveForm();
  if (!active) return QString();
  // Any active form other than the main one gives its own object name. The comparison ignores case
  // and surrounding blanks.
  if (active->objectName().trimmed().compare(QLatin1String("frmMain"), Qt::CaseInsensitive) != 0)
    return active->objectName();
  auto *main = dynamic_cast<TfrmnmqStdForm *>(active);
  if (!main) return active->objectName();
  // For the main form, the name is whatever callback 66 leaves in the first parameter, which
  // starts as an empty string.
  TnmqParams params{QString()};
  main->SendCallBack(66, params);
  return params.value(0).ToString();
}

// The name of the active form is read before the run, so that form can be activated again
// afterwards whatever became of this one.
void runModal(TfrmnmqStdForm *&form, TnmqCallParams &record) {
  QString previous;
  // A form that cancelled itself during initialisation is not shown; it reports code 99 and
  // "mrCancel".
  if (form->CancelFlag()) {
    form->SetResultCode(99);
    form->SetResultText(QStringLiteral("mrCancel"));
  } else {
    form->nmqStdFormParamsObj().Localmessage = true;
    previous = previousFormName();
    // In benchmark mode the form is only shown and closed, so no input is awaited and the result
    // stays as initialisation set it.
    if (gloParamBool(QStringLiteral("GloBenchmark"), false)) {
      form->show();
      form->close();
    } else {
      form->setModal(true);
      const int result = uiService().execDialog(*form);
      if (result == mrOk && form->ResultText().isEmpty()) form->SetResultText(QStringLiteral("mrOk"));
    }
  }
  record.ResultString = form->ResultText();
  record.Result = form->ResultCode();
  // There are three outcomes. With KeepForm the form goes back through record.Form. A form the
  // cache holds is only hidden, so it can be reused. Any other form is deleted and the reference
  // nulled.
  if (record.KeepForm) {
    record.Form = form;
  } else if (formCache() && gloParamBool(QStringLiteral("GloCacheForms"), true) && FormCacheHolds(form)) {
    form->hide();
  } else {
    delete form;
    form = nullptr;
  }
  // The previous form is reactivated only when a form of that name is found and it is a standard
  // form.
  if (auto *again = dynamic_cast<TfrmnmqStdForm *>(findFormByName(previous))) again->ActivateFormContext();
}

}  // namespace

void CreateFormCache() {
  // A second call keeps the existing cache and the forms in it.
  if (!formCache()) formCache() = std::make_unique<TFormCache>();
}

// The cache owns the forms it keeps.
void FreeFormCache() {
  if (!formCache()) return;
  // The entries are copied and the cache reset before anything is deleted, so lookups made while
  // forms are destroyed see no cache. Entries whose forms are already gone hold null, and deleting
  // null does nothing.
  const TFormCache forms = *formCache();
  formCache().reset();
  for (const QPointer<TfrmnmqStdForm> &form : forms) delete form.data();
}
bool FormCacheExists() { return bool(formCache()); }

bool FormCacheHolds(const TfrmnmqStdForm *form) {
  if (!formCache() || !form) return false;
  for (const QPointer<TfrmnmqStdForm> &cached : *formCache())
    if (cached == form) return true;
  return false;
}

void CallStdForm(const TFormClass &formClass, TfrmnmqStdForm *&form, TnmqCallParams &record) {
  HourGlassScope wait;
  bool reused = false;
  bool added = false;
  if (nmqContext()) {
    // Without a cache the global switch is turned off, so this check and the later one in runModal
    // agree.
    if (!formCache()) nmqContext()->SetGloParamBool(QStringLiteral("GloCacheForms"), false);
    // Only style "4" forms of a cacheable class use the cache. A hidden cached form is reused, and
    // a missing one is created and stored. A visible cached form falls through to createForm, so a
    // second opening gets its own uncached form.
    if (gloParamBool(QStringLiteral("GloCacheForms"), true) && record.FormStyle == QLatin1String("4") &&
        cacheable(formClass.className)) {
      QPointer<TfrmnmqStdForm> cached = formCache()->value(formClass.className);
      if (cached && !cached->isVisible()) {
        form = cached;
        reused = true;
      } else if (!cached) {
        form = formClass.create(false, nullptr);
        formCache()->insert(formClass.className, form);
        added = true;
      }
    }
  }
  if (!reused && !added) createForm(formClass, form, record);
  // Forms from the cache, whether reused or just added, are reset to design values before the
  // record is applied.
  if (reused || added) form->ResetToDesignValues();
  if (form->CancelFlag()) return failForm(form);
  form->CheckRights = !reused;
  // Each initialisation step must return 0. Any other value, or a cancel flag set during
  // construction, ends in failForm with the reference null.
  if (form->InitFromCallRecord(record) != 0) return failForm(form);
  form->Maximized = record.Maximized;
  form->ShowNormal = record.ShowNormal;
  if (form->DoForminit() != 0 || form->DoForminitAfter() != 0) return failForm(form);
  form->adjustSize();
  // Modal forms finish in runModal. A non-modal form stays open through the reference, and only a
  // cancel flag set during initialisation gives it code 99.
  if (form->IsModalStyle()) return runModal(form, record);
  if (form->CancelFlag()) {
    form->SetResultCode(99);
    form->SetResultText(QStringLiteral("mrCancel"));
  }
}
