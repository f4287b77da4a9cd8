# Run after linking a core-only program: fails when the program needs a
# widget, web engine or editor library at run time.
execute_process(COMMAND readelf -d "${BINARY}" OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${BINARY}")
endif()
foreach(bad libQt6Widgets libQt6Gui libQt6WebEngine libqscintilla2)
  string(FIND "${dyn}" "${bad}" pos)
  if(NOT pos EQUAL -1)
    message(FATAL_ERROR "${BINARY} depends on ${bad}: the core must not link it")
  endif()
endforeach()
