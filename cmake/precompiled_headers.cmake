# Precompiled headers: the Qt headers most of the sources include, parsed
# once per library or program instead of once per source file. Targets that
# reach Qt Widgets get the widget set, the other Qt targets the core set,
# the test programs GoogleTest and GoogleMock besides.
# Only C++ targets take them (the C sources are test plugins, built as
# modules). ccache caches compilations that use them only with the
# sloppiness that the top-level file sets for its launcher.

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
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    # A header parsed once pays only where several sources share it.
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$" OR count LESS 3)
      continue()
    endif()
    _nmq_reaches(widgets ${target} Qt6::Widgets)
    _nmq_reaches(core ${target} Qt6::Core)
    _nmq_reaches(mock ${target} GTest::gmock)
    set(headers)
    if(widgets)
      set(headers ${NMQ_PCH_WIDGETS})
    elseif(core)
      set(headers ${NMQ_PCH_CORE})
    endif()
    if(mock)
      list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    if(headers)
      target_precompile_headers(${target} PRIVATE ${headers})
      if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # Without the included files' times in it, ccache can share it.
        target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
      endif()
    endif()
  endforeach()
endfunction()
