# Installs the build into a fresh prefix and runs the installed program on the installed
# sample text, which must give the installed recorded transcription.
# Expects -DBUILD_DIR=<build folder> -DWORK_DIR=<scratch folder>.
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix"
  OUTPUT_VARIABLE installed
  ERROR_VARIABLE installed
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed with status ${status}:\n${installed}")
endif()
set(PROGRAM "${WORK_DIR}/prefix/bin/scribora")
set(SAMPLE_DIR "${WORK_DIR}/prefix/share/doc/scribora/examples")
foreach(file "${PROGRAM}" "${WORK_DIR}/prefix/share/doc/scribora/README.md")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}\n${installed}")
  endif()
endforeach()
set(WORK_DIR "${WORK_DIR}/run")
include("${CMAKE_CURRENT_LIST_DIR}/sample_text.cmake")
