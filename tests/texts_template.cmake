# Fails when ART/lang/sixrooms.pot is not what `sixrooms --texts-template` writes now.
execute_process(COMMAND ${BINARY} --texts-template --art ${ART} RESULT_VARIABLE rc
  OUTPUT_VARIABLE made ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--texts-template failed (${rc}): ${err}")
endif()
file(READ ${ART}/lang/sixrooms.pot committed)
if(NOT made STREQUAL committed)
  message(FATAL_ERROR "art/lang/sixrooms.pot is out of date: run\n"
    "  ./build/sixrooms --texts-template > art/lang/sixrooms.pot\n"
    "then `sixrooms --catalogue-status` on each catalogue for what changed")
endif()
