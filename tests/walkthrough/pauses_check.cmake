# walkthrough-pauses on a small crew's traces: a stage's two chimes a second apart after its voice,
# and two chimes two seconds apart elsewhere. A device that hears the stage's end chime at once
# after the first must fail the check, though the pair of chimes alone is heard after different
# pauses; a device that hears it a little early, within the link's delay, passes. A device that
# entered the stage behind the first device, or heard its first chime late, may hear it early by
# as much as it runs behind (the first device's end of the stage ends its own), and no more; a
# device on time beside it may not.
#
#   cmake -DPAUSES=bin/walkthrough-pauses -DWORK=dir -P pauses_check.cmake
foreach(v PAUSES WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "pauses_check.cmake needs -D${v}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# SECONDS DEVICE KIND NAME: the stage entered with its voice at `start` s, its first chime at
# `select` s (after which the skill that selected returns, its name a row of its own but no deed)
# and its end chime at `end` s, where the next stage is entered.
function(trace file device start select end)
  set(d ${device})
  file(WRITE "${WORK}/${file}"
       "0 ${d} step Tour\n0 ${d} internal 0 -1\n${start} ${d} internal 0 0\n${start} ${d} voice Stage_a\n"
       "${select} ${d} effect Chime\n${select} ${d} act SelectGlowing\n${end} ${d} effect Chime\n${end} ${d} internal 0 1\n"
       "6 ${d} act select Part\n"
       "7 ${d} effect Chime\n9 ${d} effect Chime\n10 ${d} voice Stage_b\n")
endfunction()
trace(careful.tsv 0 1 2 3.02)
trace(hasty.tsv 0 1 2 3.02)

# The check on the lone traces and a session's, whose exit and output must be as expected.
function(expect_exit session expect_rc expect)
  execute_process(COMMAND "${PAUSES}" "${WORK}/careful.tsv" "${WORK}/hasty.tsv" "${WORK}/${session}.tsv" --delay 150
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL expect_rc OR NOT out MATCHES "${expect}")
    message(FATAL_ERROR "${session}: expected exit ${expect_rc} and \"${expect}\", got exit ${rc}:\n${out}")
  endif()
endfunction()

# Each argument after `expect`: a device's "start select end", the first device first.
function(check session expect_rc expect)
  set(d 0)
  foreach(times IN LISTS ARGN)
    separate_arguments(times)
    set(file ${session}.tsv)
    if(d GREATER 0)
      set(file ${session}.tsv.${d})
    endif()
    trace(${file} ${d} ${times})
    math(EXPR d "${d} + 1")
  endforeach()
  expect_exit(${session} ${expect_rc} "${expect}")
endfunction()
check(early 1 "device 0 at 2.00 s in Tour: Chime to Chime after 0.00 s, alone after 1.02 s \\(after Stage_a\\)" "1 2 2")
check(within 0 "0 shorter than alone" "1 2 2.9")
# 1.5 s behind, the late device's stage ends 0.4 s after its first chime.
check(late 0 "on 2 devices, 0 shorter than alone" "1 2 3.02" "2.5 3.5 3.9")
# In the stage with the first device, its first chime (a peer's selection) 0.6 s late over a lossy link.
check(first_sound_late 0 "on 2 devices, 0 shorter than alone" "1 2 3.02" "1 2.6 3.1")
check(later_than_behind 1 "device 1 at 2.40 s in Tour: Chime to Chime after 0.10 s, alone after 1.02 s \\(after Stage_a\\), 0.30 s behind the first device"
      "1 2 3.02" "1.3 2.3 2.4")
check(on_time_beside_late 1 "device 0 at 2.40 s in Tour: Chime to Chime after 0.40 s, alone after 1.02 s \\(after Stage_a\\)\nwalkthrough-pauses: [^\n]*1 shorter than alone"
      "1 2 2.4" "2.5 3.5 3.9")

# A row of two alike stages, a blink and an effect each, whose waits differ: 2.5 s in the first,
# 2.0 s in the second. Both lone trainees pressed something between the second's sounds, so its
# pause was never heard alone; a device that did nothing then hears its own 2.0 s there, which is
# not the first stage's 2.5 s come early, and passes. Alone, the first is still held to.
function(rows file acted second)
  set(a "")
  if(acted)
    set(a "8 0 act press Switch\n")
  endif()
  file(WRITE "${WORK}/${file}" "0 0 step Rows\n0 0 internal 0 0\n1 0 effect Blink\n2 0 effect Intro\n"
                               "${second} 0 effect Blink\n7 0 effect Intro\n${a}9 0 effect Blink\n")
endfunction()
rows(careful.tsv TRUE 4.5)
rows(hasty.tsv TRUE 4.5)
function(check_rows session expect_rc expect second)
  rows(${session}.tsv FALSE ${second})
  expect_exit(${session} ${expect_rc} "${expect}")
endfunction()
check_rows(rows_unheard_alone 0 "0 shorter than alone" 4.5)
check_rows(rows_first_early 1 "device 0 at 3.00 s in Rows: Intro to Blink after 1.00 s, alone after 2.50 s \\(after Blink\\)" 3)

# A reminder the stage repeats every 3 s while it waits, and a grab's pop: both lone trainees
# grabbed 1.5 s before a reminder, but the reminder keeps its own round, so a device that hears a
# peer's pop 0.5 s before one passes; the round itself is still held to.
function(rounds file second pop act)
  file(WRITE "${WORK}/${file}" "0 0 step Rounds\n0 0 internal 0 0\n3 0 voice Reminder\n${second} 0 voice Reminder\n${act}"
                               "${pop} 0 effect Pop\n9 0 voice Reminder\n10 0 internal 0 1\n")
endfunction()
rounds(careful.tsv 6 7.5 "7.5 0 act grab\n")
rounds(hasty.tsv 6 7.5 "7.5 0 act grab\n")
rounds(peer_pop.tsv 6 8.5 "")
expect_exit(peer_pop 0 "0 shorter than alone")
rounds(round_early.tsv 4 7.5 "7.5 0 act grab\n")
expect_exit(round_early 1 "device 0 at 4.00 s in Rounds: Reminder to Reminder after 1.00 s, alone after 3.00 s")
file(REMOVE_RECURSE "${WORK}")
