# Precompiled headers: the Qt, standard and GoogleTest headers that nearly
# every source includes make up most of its compile time (a library source
# parses about 135,000 lines, 100,000 of them Qt's, before its own code).
# They are parsed once per family of targets that compile alike, into one
# header image each family reuses, and loaded by each source of it:
#
# - core: the static libraries that link no Qt Widgets (image of
#   nmq_platform_core);
# - widgets: the static libraries that reach Qt Widgets (image of
#   nmq_platform_ui);
# - tests: the test programs (image of nmq_test_main). Their sources compile
#   alike in every configuration (see tests/), so the sanitizer build takes
#   the image and then the sources from the compiler cache.
#
# GCC's images differ from compile to compile: a source that uses one hits
# the compiler cache only where the image came from the cache too, which
# ccache does with the sloppiness the top-level file sets. The programs'
# single sources, the shared libraries and the benchmarks compile without.
# Only our own project's headers stay out: they change often, and each
# change of an image compiles its family anew.

set(NMQ_PCH_CORE <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
    <QList> <QMap> <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList>
    <QVariant> <algorithm> <functional> <memory> <optional> <utility> <vector>)
set(NMQ_PCH_WIDGETS ${NMQ_PCH_CORE} <QAction> <QApplication> <QCheckBox> <QDialog> <QHBoxLayout>
    <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QMouseEvent> <QPainter>
    <QPlainTextEdit> <QPushButton> <QScrollBar> <QTreeView> <QVBoxLayout> <QWidget>)
set(NMQ_PCH_TESTS ${NMQ_PCH_WIDGETS} <QTemporaryDir> <gtest/gtest.h> <gmock/gmock.h>)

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

# _nmq_use_image(TARGET CARRIER HEADERS...): TARGET's sources start from the
# image of CARRIER, which CARRIER itself precompiles from the headers.
function(_nmq_use_image target carrier)
  if(NOT TARGET ${carrier})
    return()
  endif()
  if(target STREQUAL carrier)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  else()
    target_precompile_headers(${target} REUSE_FROM ${carrier})
  endif()
endfunction()

# nmq_precompile_headers(): gives every static library of ours and every
# test program its family's image; called once every target is defined.
function(nmq_precompile_headers)
  _nmq_targets_below(targets ${CMAKE_SOURCE_DIR})
  # The carriers first: a reusing target needs its carrier's image set.
  list(REMOVE_ITEM targets nmq_platform_core nmq_platform_ui nmq_test_main)
  foreach(target IN ITEMS nmq_platform_core nmq_platform_ui nmq_test_main LISTS targets)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    get_target_property(test_program ${target} NMQ_TEST_PROGRAM)
    if(test_program OR target STREQUAL "nmq_test_main")
      _nmq_use_image(${target} nmq_test_main ${NMQ_PCH_TESTS})
    elseif(NOT type STREQUAL "STATIC_LIBRARY" OR NOT target MATCHES "^nmq_")
      continue()
    else()
      _nmq_reaches(widgets ${target} Qt6::Widgets)
      if(widgets)
        _nmq_use_image(${target} nmq_platform_ui ${NMQ_PCH_WIDGETS})
      else()
        _nmq_use_image(${target} nmq_platform_core ${NMQ_PCH_CORE})
      endif()
    endif()
  endforeach()
endfunction()
