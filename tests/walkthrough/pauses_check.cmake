# walkthrough-pauses on a small crew's traces: a stage's two chimes a second apart after its voice,
# and two chimes two seconds apart elsewhere. A device that hears the stage's end chime at once
# after the first must fail the check, though the pair of chimes alone is heard after different
# pauses; a device that hears it a little early, within the link's delay, passes.
#
#   cmake -DPAUSES=bin/walkthrough-pauses -DWORK=dir -P pauses_check.cmake
foreach(v PAUSES WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "pauses_check.cmake needs -D${v}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# SECONDS DEVICE KIND NAME, the stage's end chime at `end` s.
function(trace file end)
  file(WRITE "${WORK}/${file}"
       "0 0 step Tour\n1 0 voice Stage_a\n2 0 effect Chime\n${end} 0 effect Chime\n4 0 act select Part\n"
       "5 0 effect Chime\n7 0 effect Chime\n8 0 voice Stage_b\n")
endfunction()
trace(careful.tsv 3.02)
trace(hasty.tsv 3.02)

function(check session expect_rc expect)
  trace(${session}.tsv ${ARGN})
  execute_process(COMMAND "${PAUSES}" "${WORK}/careful.tsv" "${WORK}/hasty.tsv" "${WORK}/${session}.tsv" --delay 150
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL expect_rc OR NOT out MATCHES "${expect}")
    message(FATAL_ERROR "${session}: expected exit ${expect_rc} and \"${expect}\", got exit ${rc}:\n${out}")
  endif()
endfunction()
check(early 1 "device 0 at 2.00 s in Tour: Chime to Chime after 0.00 s, alone after 1.02 s \\(after Stage_a\\)" 2.00)
check(within 0 "0 shorter than alone" 2.9)
file(REMOVE_RECURSE "${WORK}")
