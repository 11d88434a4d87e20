# Helpers that give every library and test the same shape: include root,
# warnings, alias, labels and the offscreen test environment.

set(QUON_INCLUDE_ROOT "${PROJECT_SOURCE_DIR}")

function(quon_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# With Ninja, automoc's step depends only on the files it saw last time, so a
# file added to a globbed folder would never be scanned and its
# "#include \"x.moc\"" not found. When a target's file list changes, drop the
# step's stamp so that it runs again.
function(quon_autogen_on_new_sources target)
  set(list_var "QUON_SOURCES_OF_${target}")
  if(DEFINED CACHE{${list_var}} AND NOT "$CACHE{${list_var}}" STREQUAL "${ARGN}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
  set(${list_var} "${ARGN}" CACHE INTERNAL "")
endfunction()

# Qt headers nearly every source of a library includes; a library of many
# sources parses them once (precompiled), see quon_add_library.
set(QUON_PCH_CORE_HEADERS
  <QObject> <QString> <QStringList> <QVariant> <QHash> <QMap> <QList> <QVector>
  <QDateTime> <QFile> <QDir> <QByteArray> <functional> <memory> <vector> <map>)
set(QUON_PCH_WIDGET_HEADERS
  <QWidget> <QDialog> <QLabel> <QPushButton> <QLineEdit> <QAction> <QMenu>
  <QLayout> <QBoxLayout>)
set(QUON_PCH_MIN_SOURCES 15)

# quon_add_library(<name> [SOURCES ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...]
#                  [PCH_HEADERS ...])
# Without SOURCES, every *.cpp / *.h / *.qrc in the calling folder belongs to it.
# A Qt library of QUON_PCH_MIN_SOURCES sources or more gets precompiled
# headers: Qt's core headers, the widget headers when it links widgets, and
# PCH_HEADERS (say the library's own header most of its sources include).
# Each set costs about 100 MB in the build folder, so small libraries go
# without.
# quon_glob_sources(<var> [FOLDER <dir>])
# The *.cpp / *.h / *.hpp / *.qrc / *.ui of the calling folder, or of dir
# (relative to it).
function(quon_glob_sources var)
  cmake_parse_arguments(ARG "" "FOLDER" "" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_FOLDER)
    get_filename_component(dir "${dir}/${ARG_FOLDER}" ABSOLUTE)
  endif()
  file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.hpp" "${dir}/*.qrc" "${dir}/*.ui")
  set(${var} ${found} PARENT_SCOPE)
endfunction()

function(quon_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;PCH_HEADERS" ${ARGN})
  if(NOT ARG_SOURCES)
    quon_glob_sources(ARG_SOURCES)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  add_library(quon::${name} ALIAS ${name})
  quon_autogen_on_new_sources(${name} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${QUON_INCLUDE_ROOT}")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  quon_warnings(${name})
  set(cpp_sources ${ARG_SOURCES})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH cpp_sources cpp_count)
  set(libs ${ARG_PUBLIC_LIBS} ${ARG_PRIVATE_LIBS})
  list(FILTER libs INCLUDE REGEX "^(Qt5::|platform_|services_|mainapp)")
  if(cpp_count GREATER_EQUAL QUON_PCH_MIN_SOURCES AND libs)
    set(headers ${QUON_PCH_CORE_HEADERS})
    set(widget_libs ${libs})
    list(FILTER widget_libs INCLUDE REGEX "^(Qt5::Widgets|platform_widgets|platform_gui|platform_elster|services_)")
    if(widget_libs)
      list(APPEND headers ${QUON_PCH_WIDGET_HEADERS})
    endif()
    target_precompile_headers(${name} PRIVATE ${headers} ${ARG_PCH_HEADERS})
  endif()
endfunction()

# quon_add_test(<name> LABEL <label> [SOURCES ...] [LIBS ...] [ENV ...])
# One executable per area; without SOURCES, every *.cpp in the calling folder.
# The test classes register themselves with QUON_TEST (tests/support/testmain.h).
function(quon_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
      "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  quon_autogen_on_new_sources(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quon_test_support ${ARG_LIBS})
  # The shared precompiled headers of tests/CMakeLists.txt.
  if(mainapp IN_LIST ARG_LIBS AND TARGET quon_test_mainapp_pch)
    target_precompile_headers(${name} REUSE_FROM quon_test_mainapp_pch)
  else()
    target_precompile_headers(${name} REUSE_FROM quon_test_support)
  endif()
  quon_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABEL}"
    TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=Europe/Berlin;QUON_SOURCE_DIR=${PROJECT_SOURCE_DIR};QUON_MODULE_DIR=${QUON_MODULE_DIR};${ARG_ENV}")
endfunction()

# quon_add_bench(<name> SOURCES ... LIBS ...): built with the project, run by hand.
function(quon_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE "${QUON_INCLUDE_ROOT}")
  quon_warnings(${name})
endfunction()

# quon_copy_sample_configs(<folder>): the sample-case generator configurations
# and the master copies of the modes' sample cases ("muster.<extension>") of
# resources/samples into <folder>/resources, where the program looks for
# them beside its executable. A changed or added file is copied on the next
# build (configure_file and the globbing re-run CMake).
function(quon_copy_sample_configs folder)
  file(GLOB configs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/samples/*.conf[0-9][0-9][0-9][0-9]"
       "${PROJECT_SOURCE_DIR}/resources/samples/muster.*")
  foreach(config IN LISTS configs)
    get_filename_component(name "${config}" NAME)
    configure_file("${config}" "${folder}/resources/${name}" COPYONLY)
  endforeach()
  set(QUON_SAMPLE_CONFIGS "${configs}" PARENT_SCOPE)
endfunction()

# quon_resource_files_beside(<target>): the resource files of the build
# (QUON_RESOURCE_FILES, made in platform/resources) are copied into
# "resources/" beside the target's executable, where the program looks for
# them, after each build of the target.
function(quon_resource_files_beside target)
  add_dependencies(${target} quon_resource_files)
  foreach(file IN LISTS QUON_RESOURCE_FILES)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory "$<TARGET_FILE_DIR:${target}>/resources"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${file}" "$<TARGET_FILE_DIR:${target}>/resources/"
      VERBATIM)
  endforeach()
endfunction()

# quon_add_module(<name> SOURCES ... LIBS ...): a module the program loads at
# its first use (see platform/system/lazymodule.h) instead of linking it, so
# that the libraries it wraps are not loaded at start. It lands in
# QUON_MODULE_DIR (the tests name it in QUON_MODULE_DIR of their
# environment) and is installed into lib/quon. It may use Qt and the
# libraries it wraps, never the program's own libraries (they would be a
# second copy); only its entry functions are exported.
function(quon_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE "${QUON_INCLUDE_ROOT}")
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${QUON_MODULE_DIR}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  quon_warnings(${name})
  install(TARGETS ${name} LIBRARY DESTINATION lib/quon)
endfunction()
