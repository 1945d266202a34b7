# quavelin_pkg_targets(<out-var> modules...) sets <out-var> to the imported
# targets of those pkg-config modules.
function(quavelin_pkg_targets out)
  set(targets)
  foreach(mod IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "${mod}" modid)
    # Global, so that one module found by two folders is one target.
    if(NOT TARGET PkgConfig::PKG_${modid})
      pkg_check_modules(PKG_${modid} REQUIRED IMPORTED_TARGET GLOBAL ${mod})
    endif()
    list(APPEND targets PkgConfig::PKG_${modid})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# quavelin_library(<folder> [DEPENDS targets...] [PKG modules...])
# Builds src/<folder> (all .cpp below it, views/ included) into quavelin_<folder>.
function(quavelin_library folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PKG" ${ARGN})
  string(REPLACE "-" "_" name "${folder}")
  set(target quavelin_${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  # entry/ holds program entry points, built as executables of their own;
  # backends/ is a module loaded at run time.
  list(FILTER sources EXCLUDE REGEX "/(entry|backends)/")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  quavelin_pkg_targets(pkgs ${ARG_PKG})
  target_link_libraries(${target} PUBLIC ${pkgs})
  set(QUAVELIN_LIBRARY_TARGET ${target} PARENT_SCOPE)
endfunction()

# quavelin_test(<folder>) builds every tests/<folder>/*Test.cpp into one
# GoogleTest binary linked with the given libraries, and registers its cases.
function(quavelin_test folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  string(REPLACE "-" "_" name "${folder}")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources})
  # Media calls load the module from the build tree when they run.
  add_dependencies(test_${name} quavelin-media-backends)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPENDS} quavelin_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DBUS_SESSION_BUS_ADDRESS=disabled:;QUAVELIN_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
               TIMEOUT 300)
endfunction()
