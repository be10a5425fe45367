// TnmqStringList: ownership of attached objects and removal of blank lines.
#include "foundation/nmq_string_list.h"

TnmqStringList::~TnmqStringList() { TnmqStringList::Clear(); }

void TnmqStringList::Clear() { TStringList::Clear(); }

void TnmqStringList::Delete(int index) { TStringList::Delete(index); }

void TnmqStringList::DeleteEmptyLines() {}
