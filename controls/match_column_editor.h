// The lookup as a column editor: the properties a grid column names to
// edit its cells with a lookup edit on a stored definition, and the
// edit-repository item that carries them.
#pragma once

#include <QString>

#include "controls/edit_repository.h"
#include "data/match_control.h"

class QWidget;
class TnmqMatchEdit;

class TnmqMatchEditProperties {
 public:
  QString MatchDefCode;  // CODE of the stored definition in kvd_s0104
  TMatchFilterEvent OnBeforeMatch;
  TMatchFilterEvent OnAfterMatch;

  // The edit class of these properties: a lookup edit on the stored
  // definition, with the two events.
  TnmqMatchEdit *CreateEdit(QWidget *parent) const;
};

class TnmqEditRepositoryMatchItem : public TnmqEditRepositoryItem {
  Q_OBJECT

 public:
  explicit TnmqEditRepositoryMatchItem(QObject *owner = nullptr, const QString &name = {})
      : TnmqEditRepositoryItem(cekLookup, owner, name) {}
  TnmqMatchEditProperties &Properties() { return properties_; }
  const TnmqMatchEditProperties &Properties() const { return properties_; }

 private:
  TnmqMatchEditProperties properties_;
};
