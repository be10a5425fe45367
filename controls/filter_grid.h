// The filter grid: a small TnmqDBGrid above a master TnmqDBGrid or
// TnmqDBTreeList, one column per master column. Each of its rows is one
// condition on the master's datasource: the typed cells become a filter
// item of kind 5 ("Filterzeile") whose ID is the row's NMQ_FILTER_GRID_ID,
// and the datasource joins the rows' items by OR.
//
// The filter dataset is an in-memory TnmqClientDataSet: the string field
// NMQ_FILTER_GRID_ID (32, a GUID per row) first, then a string field of 250
// for every field of the master's dataset, under the same names. It holds
// at least one (possibly empty) row after every command.
//
// The grid's own members (InitAsFilterGrid, the row commands, the dataset
// hooks, SyncFilterColumns, FitHeightToRows) are declared in db_grid.h and
// defined in filter_grid.cpp with the routines below.
#pragma once

#include <QString>

class QWidget;
class TField;
class TnmqDBGrid;
class TnmqDBTreeList;
class TnmqDatasource;

// The filter dataset's key field.
QString filterGridIdField();

// Redefines filterGrid's dataset and columns after master's columns and
// records the filter grid on the master. Answers 0, or, with an internal
// warning naming master and filter grid, and the filter grid left as it
// was: -1 the filter grid has no datasource, -2 its datasource no dataset,
// -4 the dataset is no TnmqClientDataSet, -5 masterDatasource is not
// active, -6 master is neither a TnmqDBGrid nor a TnmqDBTreeList, -7 master
// is a banded grid.
int SetFilterGrid(QWidget *master, TnmqDBGrid *filterGrid, TnmqDatasource *masterDatasource);

// Column copies by position (the smaller column count): visibility, width
// and caption, and the fit-to-width option.
void ResizeFilterColsToGrid(TnmqDBGrid *source, TnmqDBGrid *target);
// Grid to tree; a tree that is not a TnmqDBTreeList draws the internal
// warning "ResizeFilterColsToTree : ungueltiges Objekt".
void ResizeFilterColsToTree(TnmqDBGrid *grid, QWidget *tree);
// Tree to grid; a grid that is not a usable, unbanded TnmqDBGrid draws the
// same warning.
void ResizeFilterColsFromTree(TnmqDBTreeList *tree, QWidget *grid);

// The current filter row's condition (after field changed) goes into the
// master datasource's filter items under the row's ID and is applied; an
// empty condition removes the row's item. Wrong numbers and dates show
// their information box. Nothing happens without a field.
void BuildFilterRowCondition(TnmqDatasource *masterDatasource, TnmqDatasource *filterDatasource,
                             TnmqDBGrid *filterGrid, TField *field);
// With more than one filter row: a current row without any typed cell is
// deleted without a question, and its filter item with it.
void SyncFilterRowDelete(TnmqDatasource *masterDatasource, TnmqDatasource *filterDatasource);
