# A sim's crew of four over a slow, lossy network, the last device late: the walkthrough must end
# on every device, and every device must hear the sim's own pauses no shorter than a trainee alone
# does, less the link's delay or the time the device runs behind its peers (walkthrough-pauses).
#
#   cmake -DWALKTHROUGH=bin/walkthrough -DPAUSES=bin/walkthrough-pauses -DCONTENT=content -DWORK=dir
#         -DSIM=module03 -DLATENCY=150 -DLOSS=10 -DLAG=8000 [-DREACH=STEP] -P session.cmake
#
# With REACH, for a sim whose session does not end yet: every device must have begun that step.
foreach(v WALKTHROUGH PAUSES CONTENT WORK SIM LATENCY LOSS LAG)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "session.cmake needs -D${v}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(walk name)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "MW_CONTENT=${CONTENT}" "${WALKTHROUGH}" ${SIM} ${ARGN} --trace "${WORK}/${name}.tsv"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out
    TIMEOUT 1500)
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Alone, the sim's own pauses; a lone run that stops early still heard what came before.
walk(careful --style careful)
walk(hasty --style hasty)

set(reach "")
if(DEFINED REACH)
  set(reach --reach ${REACH})
endif()
walk(session --devices 4 --latency ${LATENCY} --loss ${LOSS} --lag ${LAG} ${reach})
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the session did not end on every device (exit ${rc})")
endif()

execute_process(
  COMMAND "${PAUSES}" "${WORK}/careful.tsv" "${WORK}/hasty.tsv" "${WORK}/session.tsv" --delay ${LATENCY}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0 AND DEFINED REACH AND out MATCHES "nothing compared")
  # Not finished yet: the session may stop before any pause of the sim's own comes.
elseif(NOT rc EQUAL 0)
  message(FATAL_ERROR "the sim's own pauses could not be checked, or a device heard one shorter than alone")
endif()
file(REMOVE_RECURSE "${WORK}")
