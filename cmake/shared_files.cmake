# What prtupg and the extractor pkxarc share, as one library both link: the
# rules of DOS names and the steps of replacing a file atomically on the
# system built for. Included by the top-level CMakeLists.txt and by
# pkxarc's when it is built on its own.
if(TARGET prtupg_shared)
  return()
endif()

get_filename_component(PRTUPG_SHARED_ROOT ${CMAKE_CURRENT_LIST_DIR}/../src ABSOLUTE)
if(WIN32)
  set(PRTUPG_SHARED_SYSTEM win32)
else()
  set(PRTUPG_SHARED_SYSTEM posix)
endif()
# The shared sources, for the program's own library to leave out.
set(PRTUPG_SHARED_SOURCES
  ${PRTUPG_SHARED_ROOT}/platform/dos_names.cc
  ${PRTUPG_SHARED_ROOT}/platform/${PRTUPG_SHARED_SYSTEM}/atomic_file.cc)
add_library(prtupg_shared STATIC ${PRTUPG_SHARED_SOURCES})
target_include_directories(prtupg_shared PUBLIC ${PRTUPG_SHARED_ROOT})
target_compile_features(prtupg_shared PUBLIC cxx_std_20)
if(WIN32)
  target_compile_definitions(prtupg_shared PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
endif()
