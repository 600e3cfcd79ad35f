# Runs the program on the shipped sample text in a fresh folder and compares
# output.txt byte for byte with the recorded transcription.
# Expects -DPROGRAM=<scribora> -DSAMPLE_DIR=<examples> -DWORK_DIR=<scratch folder>.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(COPY "${SAMPLE_DIR}/input.txt" DESTINATION "${WORK_DIR}")
execute_process(
  COMMAND "${PROGRAM}"
  WORKING_DIRECTORY "${WORK_DIR}"
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE console
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}:\n${console}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/output.txt" "${SAMPLE_DIR}/expected-output.txt"
  RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "output.txt differs from ${SAMPLE_DIR}/expected-output.txt")
endif()
