# The parts of the Windows build that differ from the POSIX one: the unit
# tests (run by the emulator, Wine, when cross-building), the manuals as
# text, and the ZIP package. Included by the top-level CMakeLists.txt.

if(GTest_FOUND)
  # Every system-independent unit test and the Win32 platform's own tests,
  # one binary.
  prtupg_glob_sources(PRTUPG_TEST_SOURCES *_test.cc)
  file(GLOB PRTUPG_UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cc)
  list(APPEND PRTUPG_TEST_SOURCES ${PRTUPG_UNIT_TESTS})
  # Runs the benchmark's generator through a POSIX shell.
  list(FILTER PRTUPG_TEST_SOURCES EXCLUDE REGEX "/index_equivalence_test\\.cc$")
  file(GLOB PRTUPG_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cc)
  list(FILTER PRTUPG_TEST_SUPPORT EXCLUDE REGEX "/platform_demo\\.cc$")
  add_executable(prtupg_tests ${PRTUPG_TEST_SOURCES} ${PRTUPG_TEST_SUPPORT})
  target_include_directories(prtupg_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(prtupg_tests PRIVATE prtupg_core GTest::gtest GTest::gtest_main)
  target_compile_definitions(prtupg_tests PRIVATE
    PKXARC_BINARY="${PRTUPG_TARGET_ROOT}${CMAKE_BINARY_DIR}/pkxarc.exe"
    PRTUPG_SOURCE_DIR="${PRTUPG_TARGET_ROOT}${CMAKE_SOURCE_DIR}")
  set_target_properties(prtupg_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  if(TARGET pkxarc)
    add_dependencies(prtupg_tests pkxarc)
  endif()
  add_test(NAME prtupg_tests COMMAND prtupg_tests)
  set_tests_properties(prtupg_tests PROPERTIES TIMEOUT 600)
endif()

# The manuals as plain text, for the package.
find_program(PRTUPG_GROFF groff)
set(PRTUPG_MANUALS)
foreach(page prtupg pkxarc)
  set(text ${CMAKE_BINARY_DIR}/${page}.txt)
  if(PRTUPG_GROFF)
    add_custom_command(OUTPUT ${text}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${PRTUPG_GROFF} -DPAGE=${CMAKE_SOURCE_DIR}/man/${page}.1
        -DTEXT=${text} -P ${CMAKE_SOURCE_DIR}/cmake/man_to_text.cmake
      DEPENDS ${CMAKE_SOURCE_DIR}/man/${page}.1 ${CMAKE_SOURCE_DIR}/cmake/man_to_text.cmake
      COMMENT "Rendering the manual ${page}.1 as text")
    list(APPEND PRTUPG_MANUALS ${text})
  endif()
endforeach()
if(PRTUPG_MANUALS)
  add_custom_target(manuals ALL DEPENDS ${PRTUPG_MANUALS})
else()
  message(STATUS "groff not found: the package holds no manuals")
endif()

# A short README.txt for the package: how to start the program and where
# pkxarc.exe must stand, with CR LF line ends.
set(PRTUPG_README_SOURCE ${CMAKE_SOURCE_DIR}/packaging/windows-readme.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PRTUPG_README_SOURCE})
file(READ ${PRTUPG_README_SOURCE} PRTUPG_README)
string(REPLACE "\n" "\r\n" PRTUPG_README "${PRTUPG_README}")
file(WRITE ${CMAKE_BINARY_DIR}/README.txt "${PRTUPG_README}")
install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)

install(TARGETS prtupg RUNTIME DESTINATION .)
if(TARGET pkxarc)
  install(TARGETS pkxarc RUNTIME DESTINATION .)
endif()
if(PRTUPG_MANUALS)
  install(FILES ${PRTUPG_MANUALS} DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME prtupg)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_STRIP_FILES ON)
include(CPack)
