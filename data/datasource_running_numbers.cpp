// TnmqDatasource: running numbers (moving a record, renumbering) and tree
// records (new nodes, the next free position, the TV_IMG switches).
#include "data/datasource.h"

#include <utility>

#include "data/client_dataset.h"
#include "data/running_number_writes.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/token_routines.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

namespace {

const QString kTvImg = QStringLiteral("tv_img");

// Where a new tree node goes and the code it is derived from.
struct TreePlace {
  int level = 1;
  int owner = -1;
  int position = 1;
  QString referenceCode;
};

}  // namespace

bool TnmqDatasource::LfdNrActive() const {
  const TnmqStandardFieldParams *params = nmqStandardFieldParams();
  return params->Enabled && params->HasFieldLfdNr && params->LfdNrActive && isActive() &&
         FindField(params->FieldNameLfdNr) && nmqClientDataSet();
}

// ---- Running numbers ---------------------------------------------------------

int TnmqDatasource::MoveFromTo(const QString &keyField, const QString &movedKey,
                               bool towardsEnd, const QString &targetKey) {
  const QString lfdNr = nmqStandardFieldParams()->FieldNameLfdNr;
  if (asString(keyField) != targetKey && !locate(keyField, targetKey)) {
    LogInternalWarning(QStringLiteral("TnmqDatasource.MoveFromTo : Ausgangssatz konnte nicht gefunden werden"));
    return -4;
  }
  const int targetNumber = AsInteger(lfdNr);
  // Each record from the target on takes the number of its neighbour in
  // walking direction.
  std::vector<std::pair<QString, int>> shifted;
  // A move that fails (reported) ends the walk, which would never end.
  bool moved = true;
  do {
    shifted.emplace_back(asString(keyField), 0);
    moved = towardsEnd ? next() : prior();
    shifted.back().second = AsInteger(lfdNr);
  } while (moved && asString(keyField) != movedKey && !eof() && !bof());

  const QString lostText = QStringLiteral("MoveFromTo : Locate auf Datensatz scheiterte");
  if (!locate(keyField, movedKey)) {
    LogInternalWarning(lostText);
    return -2;
  }
  // A record lost or refused on the way takes back the numbers written
  // before it: the order stays as it was.
  TRunningNumberWrites writes(*this, keyField, lfdNr);
  if (!writes.Write(targetNumber)) return -5;
  for (const auto &[key, number] : shifted) {
    if (!locate(keyField, key)) {
      LogInternalWarning(lostText);
      writes.Undo();
      return -3;
    }
    if (!writes.Write(number)) return -5;
  }
  locate(keyField, movedKey);
  return 0;
}

int TnmqDatasource::Reorg(int start) {
  if (!LfdNrActive()) return -1;
  if (!FindField(QStringLiteral("ID"))) {
    showInfo(QStringLiteral("Reorg nicht möglich, Feld ID nicht gefunden"));
    return -2;
  }
  const QString lfdNr = nmqStandardFieldParams()->FieldNameLfdNr;
  saveRecno();
  disableControls();
  struct Restore {
    TnmqDatasource *ds;
    ~Restore() {
      ds->enableControls();
      ds->resetRecno();
    }
  } restore{this};

  first();
  int number = 1;
  if (start > 0 && locate(lfdNr, start)) number = AsInteger(lfdNr);
  QStringList ids;
  while (!eof()) {
    ids.append(asString(QStringLiteral("ID")));
    if (!next()) break;  // reported; the loop would never end
  }
  TRunningNumberWrites writes(*this, QStringLiteral("ID"), lfdNr);
  for (const QString &id : ids) {
    if (!locate(QStringLiteral("ID"), id)) {
      writes.Undo();
      return -3;
    }
    if (!writes.Write(number++)) return -5;
  }
  return 0;
}

// ---- Tree records --------------------------------------------------------------

int TnmqDatasource::FindMaxTVPos(int level, int owner) {
  saveRecno();
  disableControls();
  struct Restore {
    TnmqDatasource *ds;
    ~Restore() {
      ds->resetRecno();
      ds->enableControls();
    }
  } restore{this};
  try {
    setFilter(QStringLiteral("TV_OWN = ") + QString::number(owner) + QStringLiteral(" and TV_LVL = ") +
                  QString::number(level),
              true);
    setIndex(QStringLiteral("TV_POS"));
    last();
    const int position = DataSet()->IsEmpty() ? 1 : AsInteger(QStringLiteral("TV_POS")) + 1;
    resetIndex();
    resetFilter();
    return position;
  } catch (const Exception &e) {
    ReportException(e, this, QStringLiteral("TnmqDatasource.FindMaxTVPos"));
    throw;
  }
}

namespace {

// The place of a new node: 0 child of the current record, 1 its sibling,
// 2 a new root.
TreePlace treePlace(TnmqDatasource *ds, int mode) {
  TreePlace place;
  const bool hasCode = ds->FindField(QStringLiteral("CODE"));
  switch (mode) {
    case 0:
      place.level = ds->AsInteger(QStringLiteral("TV_LVL")) + 1;
      place.owner = ds->AsInteger(QStringLiteral("SID"));
      break;
    case 1:
      place.level = ds->AsInteger(QStringLiteral("TV_LVL"));
      place.owner = ds->AsInteger(QStringLiteral("TV_OWN"));
      break;
    case 2:
      place.position = ds->FindMaxTVPos(1, -1);
      return place;
    default:
      LogInternalError(QStringLiteral("TnmqDatasource.appendnmqTree : AppendMode not found"));
      return place;
  }
  if (hasCode) place.referenceCode = ds->asString(QStringLiteral("CODE"));
  place.position = ds->FindMaxTVPos(place.level, place.owner);
  return place;
}

// Appends the node with its place and the tree columns of a new node.
void appendTreeRecord(TnmqDatasource *ds, const TreePlace &place) {
  ds->appendNmq(false);
  ds->asInteger(QStringLiteral("tv_own"), place.owner);
  ds->asInteger(QStringLiteral("tv_lvl"), place.level);
  ds->asInteger(QStringLiteral("tv_pos"), place.position);
  ds->asInteger(QStringLiteral("tv_hc"), 0);
  ds->asString(QStringLiteral("bez"), QStringLiteral("Neuer Eintrag ..."));
}

// The new node's CODE: from its position (codeMode 1) or from its SID.
QString treeCode(TnmqDatasource *ds, const QString &referenceCode, int codeMode) {
  if (codeMode == 1) return referenceCode + QLatin1Char('-') + ds->asString(QStringLiteral("tv_pos"));
  const QString sid = ds->asString(QStringLiteral("SID"));
  return referenceCode.isEmpty() ? sid : referenceCode + QLatin1Char('-') + sid;
}

}  // namespace

void TnmqDatasource::appendnmqTree(int mode, int codeMode) {
  const TreePlace place = treePlace(this, mode);
  appendTreeRecord(this, place);
  asInteger(QStringLiteral("TV_IMG"), 1);
  if (FindField(QStringLiteral("CODE")))
    asString(QStringLiteral("CODE"), treeCode(this, place.referenceCode, codeMode));
  post();
}

void TnmqDatasource::appendnmqTree2(int mode, int codeMode) {
  const TreePlace place = treePlace(this, mode);
  disableControls();
  struct Enable {
    TnmqDatasource *ds;
    ~Enable() { ds->enableControls(); }
  } enable{this};
  appendTreeRecord(this, place);
  if (FindField(QStringLiteral("CODE"))) {
    // A sibling's code is built from the parent's code.
    const QString reference = codeMode == 1 && mode == 1
                                  ? removeLastToken(place.referenceCode, QStringLiteral("-"))
                                  : place.referenceCode;
    asString(QStringLiteral("CODE"), treeCode(this, reference, codeMode));
  }
  post();
}

bool TnmqDatasource::TvImgIsZero() {
  const TField *field = FindField(kTvImg);
  return field && field->AsInteger() == 0;
}

bool TnmqDatasource::TvImgClear() {
  if (!FindField(kTvImg)) return false;
  asInteger(kTvImg, 0);
  return FindField(kTvImg)->AsInteger() == 0;
}

bool TnmqDatasource::TvImgSet() {
  if (!FindField(kTvImg)) return false;
  asInteger(kTvImg, 1);
  return FindField(kTvImg)->AsInteger() == 1;
}
