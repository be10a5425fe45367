# Precompiled headers for the test programs: their sources are large and
# each includes GoogleTest, GoogleMock and most of the Qt headers below, so
# these are parsed once per program instead of once per source. The
# libraries' sources include few of them: there, loading the large header
# image measured slower than parsing what each source includes.
# ccache caches compilations that use them only with the sloppiness that
# the top-level file sets for its launcher.

set(NMQ_PCH_CORE <QString> <QStringList> <QByteArray> <QList> <QHash> <QMap> <QSet>
    <QVariant> <QDateTime> <QFile> <QFileInfo> <QDir> <QRegularExpression> <QObject>
    <QCoreApplication> <QPointer>)
set(NMQ_PCH_WIDGETS ${NMQ_PCH_CORE} <QWidget> <QApplication> <QDialog> <QLineEdit> <QLabel>
    <QPushButton> <QTreeView> <QHeaderView> <QMenu> <QAction> <QKeyEvent> <QMouseEvent>
    <QPlainTextEdit> <QVBoxLayout> <QHBoxLayout> <QCheckBox> <QScrollBar> <QPainter>)

# _nmq_reaches(OUT TARGET LIB): whether LIB is in TARGET's link closure.
function(_nmq_reaches out target lib)
  set(queue ${target})
  set(seen ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current STREQUAL lib)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${current})
      continue()
    endif()
    nmq_linked_targets(linked ${current})
    foreach(next IN LISTS linked)
      if(NOT next IN_LIST seen)
        list(APPEND seen ${next})
        list(APPEND queue ${next})
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# _nmq_targets_below(OUT DIR): the targets defined in DIR and its subfolders.
function(_nmq_targets_below out dir)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _nmq_targets_below(more ${sub})
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(nmq_precompile_headers)
  _nmq_targets_below(targets ${CMAKE_SOURCE_DIR})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    _nmq_reaches(mock ${target} GTest::gmock)
    if(NOT mock)
      continue()
    endif()
    _nmq_reaches(widgets ${target} Qt6::Widgets)
    if(widgets)
      target_precompile_headers(${target} PRIVATE ${NMQ_PCH_WIDGETS} <gtest/gtest.h> <gmock/gmock.h>)
    else()
      target_precompile_headers(${target} PRIVATE ${NMQ_PCH_CORE} <gtest/gtest.h> <gmock/gmock.h>)
    endif()
  endforeach()
endfunction()
