// TnmqDatasource: running numbers and tree records (placeholder bodies).
#include "data/datasource.h"

bool TnmqDatasource::LfdNrActive() const { return false; }
int TnmqDatasource::MoveFromTo(const QString &, const QString &, bool, const QString &) { return -2; }
int TnmqDatasource::Reorg(int) { return -1; }
void TnmqDatasource::appendnmqTree(int, int) {}
void TnmqDatasource::appendnmqTree2(int, int) {}
int TnmqDatasource::FindMaxTVPos(int, int) { return 1; }
bool TnmqDatasource::TvImgIsZero() { return false; }
bool TnmqDatasource::TvImgClear() { return false; }
bool TnmqDatasource::TvImgSet() { return false; }
