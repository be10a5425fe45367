# nmq_core_library(NAME SOURCES files... LIBS libs...): a static library from
# the listed sources of the folder, for parts that must link Qt Core and
# nothing more. The folder's nmq_subsystem leaves these sources out.
function(nmq_core_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS")
  list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PUBLIC ${arg_LIBS})
  set_property(DIRECTORY APPEND PROPERTY NMQ_CORE_SOURCES ${arg_SOURCES})
endfunction()

# nmq_subsystem(NAME LIBS...): a static library from every source below the
# folder that no core library of the folder holds, warnings on, linking the
# libraries it builds on.
function(nmq_subsystem name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  get_property(claimed DIRECTORY PROPERTY NMQ_CORE_SOURCES)
  if(claimed)
    list(REMOVE_ITEM sources ${claimed})
  endif()
  if(NOT sources)
    # A folder that has only headers so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# nmq_test_suite(NAME LIBS...): one GoogleTest program from the sources of
# the current folder; each test becomes a CTest entry.
function(nmq_test_suite name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_compile_definitions(${name} PRIVATE
    NMQ_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    NMQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock nmq_test_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# nmq_headless(NAME): the static library NAME links no UI library and uses no
# symbol of Qt Widgets; the build fails otherwise (the check runs after each
# build of the library).
function(nmq_headless name)
  get_target_property(libs ${name} LINK_LIBRARIES)
  foreach(ui Qt6::Widgets Qt6::PrintSupport nmq_forms nmq_replication_ui)
    if(ui IN_LIST libs)
      message(FATAL_ERROR "${name} is headless but links ${ui}")
    endif()
  endforeach()
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/check_no_widgets.sh $<TARGET_FILE:${name}> $<TARGET_FILE:Qt6::Widgets>
    VERBATIM)
endfunction()
