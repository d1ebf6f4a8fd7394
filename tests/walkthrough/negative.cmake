# A change to a copy of the content that a person could not get past: the walkthrough of SIM must
# fail (exit 1) and say why, in words that match EXPECT.
#
#   cmake -DWALKTHROUGH=bin/walkthrough -DCONTENT=content -DWORK=dir -DSIM=energy-isolation
#         -DFILE=templates/energy_isolation.yaml -DENTRY="  - name: FusePuller"
#         -DFROM="..." -DTO="..." [-DFROM2=... -DTO2=...] [-DSTYLE=clumsy] [-DSEED=2]
#         -DEXPECT=regex -P negative.cmake
#
# The change is made within one entry of FILE: from the line ENTRY to the next entry of the same
# depth. Every FROM in it becomes TO (and FROM2 TO2); the test stops if there is none, so that it
# cannot pass on content that has moved on.
foreach(v WALKTHROUGH CONTENT WORK SIM FILE ENTRY FROM EXPECT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "negative.cmake needs -D${v}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${CONTENT}/" DESTINATION "${WORK}/content")
set(path "${WORK}/content/${FILE}")
file(READ "${path}" text)

string(FIND "${text}" "${ENTRY}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${FILE} has no entry \"${ENTRY}\"")
endif()
string(REGEX MATCH "^ *" indent "${ENTRY}")
string(LENGTH "${ENTRY}\n" entryLength)
math(EXPR bodyAt "${at} + ${entryLength}")
string(SUBSTRING "${text}" 0 ${bodyAt} head)
string(SUBSTRING "${text}" ${bodyAt} -1 rest)
string(FIND "${rest}" "\n${indent}- " end)
if(end EQUAL -1)
  set(region "${rest}")
  set(tail "")
else()
  string(SUBSTRING "${rest}" 0 ${end} region)
  string(SUBSTRING "${rest}" ${end} -1 tail)
endif()

foreach(pair "" 2)
  if(NOT DEFINED FROM${pair})
    continue()
  endif()
  string(FIND "${region}" "${FROM${pair}}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "\"${ENTRY}\" in ${FILE} has no \"${FROM${pair}}\"")
  endif()
  string(REPLACE "${FROM${pair}}" "${TO${pair}}" region "${region}")
endforeach()
file(WRITE "${path}" "${head}${region}${tail}")

if(NOT DEFINED STYLE)
  set(STYLE careful)
endif()
if(NOT DEFINED SEED)
  set(SEED 1)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "MW_CONTENT=${WORK}/content" "${WALKTHROUGH}" ${SIM} --style ${STYLE} --seed ${SEED}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out
  TIMEOUT 800)
file(REMOVE_RECURSE "${WORK}")
string(REGEX MATCH "walkthrough: [^\n]*" said "${out}")
if(NOT rc STREQUAL "1")
  message(FATAL_ERROR "the walkthrough of ${SIM} (${STYLE}, seed ${SEED}) with the change exited ${rc}, not 1:\n${out}")
endif()
if(NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "the walkthrough of ${SIM} failed, but not with \"${EXPECT}\":\n${out}")
endif()
message(STATUS "${said}")
