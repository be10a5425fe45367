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
# the current folder; each test becomes a CTest entry, or with
# NMQ_TEST_GROUPED each group of tests (see nmq_test_groups).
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
  # Each test starts the program anew: linked at a fixed address, the loader
  # has no relocations to apply to it (a tenth of the sanitizer run's time).
  target_link_options(${name} PRIVATE -no-pie)
  # NMQ_TEST_COST, set by a folder whose tests run long, starts them first.
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(NMQ_TEST_COST)
    list(APPEND properties COST ${NMQ_TEST_COST})
  endif()
  if(NMQ_TEST_GROUPED)
    nmq_test_groups(${name} ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
  endif()
  # Qt Test defines its build folder for every source of a program that
  # links it; no test finds data through it, and a value that is the same
  # in every configuration keeps the objects shareable (see tests/).
  set_target_properties(${name} PROPERTIES QT_TESTCASE_BUILDDIR ${CMAKE_CURRENT_SOURCE_DIR})
  # Its sources start from the test programs' precompiled headers.
  set_target_properties(${name} PROPERTIES NMQ_TEST_PROGRAM ON)
endfunction()

# nmq_test_groups(NAME PROPERTIES...): the tests of program NAME as
# NMQ_TEST_GROUPS CTest entries (2 unless the folder sets it), each a
# process running every Nth test, where starting a process per test costs
# more than the tests (under the sanitizers, about a second each). The
# tests a folder names in NMQ_OWN_PROCESS_TESTS run alone and the groups
# leave them out: those that need a fresh process, and long ones that
# would hold up a group. Only failures are printed.
function(nmq_test_groups name)
  set(groups 2)
  if(NMQ_TEST_GROUPS)
    set(groups ${NMQ_TEST_GROUPS})
  endif()
  set(filter "")
  foreach(test IN LISTS NMQ_OWN_PROCESS_TESTS)
    add_test(NAME ${name}.${test} COMMAND ${name} --gtest_filter=${test} --gtest_brief=1)
    # A name that matches no test (misspelt, or the test renamed) fails.
    set_tests_properties(${name}.${test} PROPERTIES ${ARGN}
                         FAIL_REGULAR_EXPRESSION "\\] 0 tests from 0 test suites ran")
  endforeach()
  if(NMQ_OWN_PROCESS_TESTS)
    list(JOIN NMQ_OWN_PROCESS_TESTS ":" own)
    set(filter --gtest_filter=-${own})
  endif()
  math(EXPR last "${groups} - 1")
  foreach(index RANGE ${last})
    set(test ${name}.group${index})
    add_test(NAME ${test} COMMAND ${name} ${filter} --gtest_brief=1)
    set_tests_properties(${test} PROPERTIES ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
                 GTEST_TOTAL_SHARDS=${groups} GTEST_SHARD_INDEX=${index})
  endforeach()
endfunction()

# nmq_build_paths(FILES sources... DEFINITIONS definitions...): definitions
# that name a path of this build, given only to the sources that use them,
# so that the other sources of a test program compile alike in every
# configuration (see tests/).
function(nmq_build_paths)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "FILES;DEFINITIONS")
  set_property(SOURCE ${arg_FILES} APPEND PROPERTY COMPILE_DEFINITIONS ${arg_DEFINITIONS})
endfunction()

# nmq_headless(NAME): the static library NAME is headless. Neither it nor
# any library it reaches through the link libraries of the targets it links
# is Qt Widgets or a UI library (checked once the whole tree is configured,
# so later links count too), and its archive uses no symbol of Qt Widgets
# (checked after each build of the library). The build fails otherwise.
function(nmq_headless name)
  set_property(GLOBAL APPEND PROPERTY NMQ_HEADLESS_TARGETS ${name})
  get_property(scheduled GLOBAL PROPERTY NMQ_HEADLESS_SCHEDULED)
  if(NOT scheduled)
    set_property(GLOBAL PROPERTY NMQ_HEADLESS_SCHEDULED ON)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL nmq_check_headless_targets)
  endif()
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/check_no_widgets.sh $<TARGET_FILE:${name}> $<TARGET_FILE:Qt6::Widgets>
    VERBATIM)
endfunction()

# nmq_includes_nothing_of(NAME FOLDERS...): no source or header of the
# folder that builds NAME includes a header of the named folders (checked
# after each build of NAME); the build fails otherwise.
function(nmq_includes_nothing_of name)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/check_includes.sh ${CMAKE_CURRENT_SOURCE_DIR} ${ARGN}
    VERBATIM)
endfunction()

# nmq_linked_targets(OUT TARGET): the libraries that TARGET links directly,
# its private and its interface links alike; a library linked only at link
# time ($<LINK_ONLY:...>) counts, other generator expressions do not.
function(nmq_linked_targets out target)
  set(found)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libs ${target} ${property})
    foreach(lib IN LISTS libs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" lib "${lib}")
      if(lib AND NOT lib MATCHES "NOTFOUND$" AND NOT lib MATCHES "^\\$<")
        list(APPEND found ${lib})
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# nmq_check_headless(NAME): walks the link closure of NAME breadth first and
# fails at the first library that shows windows, naming the chain to it.
function(nmq_check_headless name)
  set(ui_libraries Qt6::Widgets nmq_platform_ui nmq_foundation_ui nmq_controls nmq_forms
      nmq_replication_ui nmq_manager)
  set(queue ${name})
  set(seen ${name})
  set(chain_${name} ${name})
  while(queue)
    list(POP_FRONT queue current)
    if(NOT TARGET ${current})
      continue()
    endif()
    nmq_linked_targets(linked ${current})
    foreach(lib IN LISTS linked)
      if(lib IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${lib})
      list(APPEND queue ${lib})
      set(chain_${lib} "${chain_${current}} -> ${lib}")
      if(lib IN_LIST ui_libraries)
        message(FATAL_ERROR "${name} is headless but reaches ${lib}: ${chain_${lib}}")
      endif()
    endforeach()
  endwhile()
endfunction()

function(nmq_check_headless_targets)
  get_property(targets GLOBAL PROPERTY NMQ_HEADLESS_TARGETS)
  foreach(name IN LISTS targets)
    nmq_check_headless(${name})
  endforeach()
endfunction()
