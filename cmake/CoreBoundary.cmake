# The core library must stay free of widgets, the web engine and the editor
# component.  Two checks keep it so:
#  - at configure time, every library the core links (followed through
#    imported targets) is compared with the forbidden list;
#  - after building doxtera-cli, which links only the core, its dynamic
#    dependencies are read and the build fails on a forbidden one.
set(DOXTERA_FORBIDDEN_CORE_LINKS
    "Qt6::Widgets;Qt6::WebEngineWidgets;Qt6::WebEngineCore;Qt6::Gui;qscintilla")

function(_doxtera_collect_links target out)
  set(seen "${${out}}")
  foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libs ${target} ${prop})
    if(NOT libs)
      continue()
    endif()
    foreach(lib IN LISTS libs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(lib IN_LIST seen)
        continue()
      endif()
      list(APPEND seen "${lib}")
      if(TARGET ${lib})
        _doxtera_collect_links(${lib} seen)
      endif()
    endforeach()
  endforeach()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

function(doxtera_check_core_boundary target)
  set(links "")
  _doxtera_collect_links(${target} links)
  foreach(lib IN LISTS links)
    foreach(bad IN LISTS DOXTERA_FORBIDDEN_CORE_LINKS)
      string(FIND "${lib}" "${bad}" pos)
      if(NOT pos EQUAL -1)
        message(FATAL_ERROR "${target} must not link ${lib}")
      endif()
    endforeach()
  endforeach()
endfunction()
