# cmake -DROOT=<source tree> -P CheckLayers.cmake
# Fails when an include crosses a layer the wrong way:
#  - logic (anything but the composition roots — vesk/app and each tool's main.cpp — and the
#    backends) includes a backend;
#  - the in-memory backends (vesk/platform/sim) are included outside tests;
#  - logic (vesk/core, the ports in vesk/platform) includes a view or a QtWidgets header;
#  - a sub-folder of vesk/island includes one that comes after it in
#    motion → model → drawing → views → layout → surfaces | shell (surfaces and shell never meet).
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(island_order motion model drawing views layout surfaces shell)
set(faults 0)

function(fault file text)
  message("${file}: ${text}")
  math(EXPR n "${faults} + 1")
  set(faults ${n} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/vesk/*.h ${ROOT}/vesk/*.cpp ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp)
foreach(file IN LISTS files)
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  string(REGEX MATCH "^vesk/platform/(sim|linux)/" in_backend "${file}")
  string(REGEX MATCH "^vesk/platform/sim/" in_sim "${file}")
  string(REGEX MATCH "^(vesk/app/|tools/[^/]+/main\\.cpp$)" in_app "${file}")
  string(REGEX MATCH "^(vesk/core/|vesk/platform/[^/]+$)" in_logic_core "${file}")
  string(REGEX MATCH "^vesk/island/([a-z]+)/" in_island "${file}")
  set(own_folder "${CMAKE_MATCH_1}")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" target "${line}")
    if(target MATCHES "^vesk/platform/(sim|linux)/" AND NOT in_backend AND NOT in_app)
      fault(${file} "logic includes a backend (${target})")
    endif()
    if(target MATCHES "^vesk/platform/sim/" AND NOT in_sim)
      fault(${file} "the in-memory backend is included outside tests (${target})")
    endif()
    if(in_logic_core AND (target MATCHES "^vesk/(island|app|notifications|calls|music|home|system|onboarding|settings)/"
                          OR target MATCHES "^(QtWidgets/|QWidget|QApplication|QGraphics|QAbstractButton|QPushButton|QMenu|QDialog|QLabel)"))
      fault(${file} "logic includes a view (${target})")
    endif()
    if(own_folder AND target MATCHES "^vesk/island/([a-z]+)/")
      set(to "${CMAKE_MATCH_1}")
      list(FIND island_order "${own_folder}" from_index)
      list(FIND island_order "${to}" to_index)
      if(NOT to STREQUAL own_folder AND (to_index GREATER from_index OR to_index LESS 0
                                         OR (from_index GREATER_EQUAL 5 AND to_index GREATER_EQUAL 5)))
        fault(${file} "island/${own_folder} includes island/${to} (${target})")
      endif()
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} layering faults")
endif()
message("no layering faults")
